#pragma once

#include "core/text_list.h"

#include <cstdint>
#include <filesystem>

namespace yomiban {

// テスト reads the test deck's card as a one-card game: its lines are written
// into the reading order at the line cursor.
struct TestOrder
{
    TextList order;
    std::int16_t lineCursor = 0;
};

// The reading order with the test deck written into it at `lineCursor`, or at
// its end when the cursor points past it, so that a test after the largest
// deck still has room. The order given is left as it is, so that a test deck
// that cannot be read changes nothing. Throws DeckError and std::bad_alloc.
TestOrder withTestDeck(const TextList& order, std::int16_t lineCursor,
                       const std::filesystem::path& testDeck);

} // namespace yomiban
