#pragma once

#include "core/text_list.h"

#include <cstdint>
#include <random>
#include <vector>

namespace yomiban {

// A generator seeded afresh from the clock and the system's entropy.
std::mt19937_64 freshGenerator();

// Rebuilds `lstShuffle` as the first `n` deck positions in a uniformly random
// order (Fisher–Yates). `shuffleOrder` holds the permutation in slots 1..n, where
// k stands for deck position k - 1; it grows when n needs more slots. Positions
// past the end of the deck give empty cards. The generator is seeded afresh
// from the clock and the system's entropy at every shuffle.
void shuffleDeck(const TextList& lstKrt, TextList& lstShuffle,
                 std::vector<std::int32_t>& shuffleOrder, std::int32_t n);

} // namespace yomiban
