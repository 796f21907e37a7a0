// Reading a 32767-line Shift_JIS deck through readDeckLines, against decoding
// the same bytes with iconv alone.

#include "bench/bench_table.h"
#include "core/deck_file.h"
#include "core/encoding.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

std::filesystem::path g_deck;
std::string g_bytes;

void readThroughReader(benchmark::State& state)
{
    for (auto _ : state) {
        yomiban::TextList list;
        std::int16_t cursor = 0;
        yomiban::readDeckLines(g_deck, list, cursor);
        benchmark::DoNotOptimize(list);
    }
}

// The same bytes decoded into one buffer that iconv fills in a single call.
void decodeWithIconvAlone(benchmark::State& state)
{
    for (auto _ : state) {
        yomiban::EncodingConverter converter("UTF-8", "CP932");
        std::size_t decoded = 0;
        converter.convert(
            g_bytes, [&decoded](std::string_view piece) { decoded += piece.size(); },
            g_bytes.size() * 2);
        benchmark::DoNotOptimize(decoded);
    }
}

class Collector : public benchmark::ConsoleReporter
{
public:
    Collector() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3; // reported in µs
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> milliseconds;
};

} // namespace

int benchDeckLoading(const std::filesystem::path& folder)
{
    // A real poem per line, written the way a deck file is: Shift_JIS, CR LF.
    const std::string poem = yomiban::convertEncoding(
        "あきのたのかりおのいおのとまをあらみ、わがころもではつゆにぬれつつ", "CP932", "UTF-8");
    for (int i = 0; i < 32767; ++i)
        g_bytes += poem + "\r\n";
    g_deck = folder / "32767.krt";
    std::ofstream(g_deck, std::ios::binary)
        .write(g_bytes.data(), static_cast<std::streamsize>(g_bytes.size()));

    benchmark::RegisterBenchmark("readDeckLines", readThroughReader)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("iconv alone", decodeWithIconvAlone)
        ->Unit(benchmark::kMicrosecond);
    int argc = 2;
    char name[] = "yomiban_bench";
    char plain[] = "--benchmark_color=false";
    char* argv[] = {name, plain, nullptr};
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const double reader = collector.milliseconds["readDeckLines"];
    const double iconvOnly = collector.milliseconds["iconv alone"];
    printRow({"4. deck of 32767 lines (" + formatNumber(g_bytes.size() / 1e6, 1) + " MB)",
              formatNumber(reader) + " ms", formatNumber(iconvOnly) + " ms (iconv alone)",
              formatNumber(reader / iconvOnly) + "×", "≤ 2×", reader <= 2 * iconvOnly});
    return 0;
}
