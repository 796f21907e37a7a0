#include "core/shuffle.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace yomiban {

std::mt19937_64 freshGenerator()
{
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::random_device entropy;
    std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32),
                       entropy(), entropy()};
    return std::mt19937_64(seed);
}

void shuffleDeck(const TextList& lstKrt, TextList& lstShuffle,
                 std::vector<std::int32_t>& shuffleOrder, std::int32_t n)
{
    lstShuffle.clear();
    n = std::clamp<std::int32_t>(n, 0, TextList::maxSize);
    if (shuffleOrder.size() < static_cast<std::size_t>(n) + 1)
        shuffleOrder.resize(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 1; i <= n; ++i)
        shuffleOrder[static_cast<std::size_t>(i)] = i;

    std::mt19937_64 generator = freshGenerator();
    for (std::int32_t i = 1; i < n; ++i) {
        std::uniform_int_distribution<std::int32_t> partner(i, n);
        std::swap(shuffleOrder[static_cast<std::size_t>(i)],
                  shuffleOrder[static_cast<std::size_t>(partner(generator))]);
    }

    for (std::int32_t i = 1; i <= n; ++i)
        lstShuffle.append(lstKrt.at(shuffleOrder[static_cast<std::size_t>(i)] - 1));
}

} // namespace yomiban
