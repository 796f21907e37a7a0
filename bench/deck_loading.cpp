// Reading a 32767-line Shift_JIS deck through readDeckLines, against decoding
// the same bytes with iconv alone; once with a poem per line, once at the size
// limit of a deck file (32 MiB).

#include "bench/bench_table.h"
#include "core/deck_file.h"
#include "core/encoding.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

struct BenchDeck
{
    std::filesystem::path file;
    std::string bytes;
};

void readThroughReader(benchmark::State& state, const BenchDeck* deck)
{
    for (auto _ : state) {
        yomiban::TextList list;
        std::int16_t cursor = 0;
        yomiban::readDeckLines(deck->file, list, cursor);
        benchmark::DoNotOptimize(list);
    }
}

// The same bytes decoded into one buffer that iconv fills in a single call.
void decodeWithIconvAlone(benchmark::State& state, const BenchDeck* deck)
{
    for (auto _ : state) {
        yomiban::EncodingConverter converter("UTF-8", "CP932");
        std::size_t decoded = 0;
        converter.convert(
            deck->bytes, [&decoded](std::string_view piece) { decoded += piece.size(); },
            deck->bytes.size() * 2);
        benchmark::DoNotOptimize(decoded);
    }
}

// 32767 lines of `poemsPerLine` poems each, written the way a deck file is:
// Shift_JIS, CR LF.
BenchDeck writeDeck(const std::filesystem::path& file, int poemsPerLine)
{
    const std::string poem = yomiban::convertEncoding(
        "あきのたのかりおのいおのとまをあらみ、わがころもではつゆにぬれつつ", "CP932", "UTF-8");
    std::string line;
    for (int i = 0; i < poemsPerLine; ++i)
        line += poem;
    line += "\r\n";
    BenchDeck deck{file, {}};
    deck.bytes.reserve(line.size() * 32767);
    for (int i = 0; i < 32767; ++i)
        deck.bytes += line;
    std::ofstream(file, std::ios::binary)
        .write(deck.bytes.data(), static_cast<std::streamsize>(deck.bytes.size()));
    return deck;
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
    // A real poem per line, and the largest deck a file may hold: 15 poems a line.
    const BenchDeck poems = writeDeck(folder / "32767.krt", 1);
    const BenchDeck largest = writeDeck(folder / "32MiB.krt", 15);
    if (largest.bytes.size() > yomiban::maxDeckFileBytes)
        return 1;

    benchmark::RegisterBenchmark("readDeckLines", readThroughReader, &poems)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("iconv alone", decodeWithIconvAlone, &poems)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("readDeckLines 32 MiB", readThroughReader, &largest)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("iconv alone 32 MiB", decodeWithIconvAlone, &largest)
        ->Unit(benchmark::kMicrosecond);
    int argc = 2;
    char name[] = "yomiban_bench";
    char plain[] = "--benchmark_color=false";
    char* argv[] = {name, plain, nullptr};
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const auto row = [&](const std::string& figure, const BenchDeck& deck,
                         const std::string& suffix) {
        const double reader = collector.milliseconds["readDeckLines" + suffix];
        const double iconvOnly = collector.milliseconds["iconv alone" + suffix];
        printRow({figure + " (" + formatNumber(deck.bytes.size() / 1e6, 1) + " MB)",
                  formatNumber(reader) + " ms", formatNumber(iconvOnly) + " ms (iconv alone)",
                  formatNumber(reader / iconvOnly) + "×", "≤ 2×", reader <= 2 * iconvOnly});
    };
    row("4. deck of 32767 lines", poems, "");
    row("4. deck of 32767 lines at the size limit", largest, " 32 MiB");
    return 0;
}
