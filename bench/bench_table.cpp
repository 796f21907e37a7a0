#include "bench/bench_table.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

void printRow(const BenchRow& row)
{
    std::printf("| %s | %s | %s | %s | %s | %s |\n", row.figure.c_str(), row.measured.c_str(),
                row.reference.c_str(), row.ratio.c_str(), row.target.c_str(),
                row.met ? "yes" : "NO");
    std::fflush(stdout);
}

std::string formatNumber(double value, int decimals)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(decimals) << value;
    return out.str();
}

std::int64_t monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}
