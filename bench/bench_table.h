#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// One row of the table bench/run prints: what was measured, against what, and
// whether the target holds.
struct BenchRow
{
    std::string figure;
    std::string measured;
    std::string reference;
    std::string ratio;
    std::string target;
    bool met = false;
};

void printRow(const BenchRow& row);
std::string formatNumber(double value, int decimals = 2);
std::int64_t monotonicNanoseconds();

// The value below which `share` of the sorted values lie (nearest rank).
double percentile(std::vector<double> values, double share);
