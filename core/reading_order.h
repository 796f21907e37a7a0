#pragma once

#include "core/card_selection.h"

#include <cstdint>
#include <random>
#include <vector>

namespace yomiban {

// One card of a game's reading order.
struct OrderedCard
{
    // Its line in the deck, from 1; 0 for an empty card read past the end of
    // the order (a count typed larger than the game).
    std::int32_t number = 0;
    // 空札: a card from outside the selection, read like any other, that the
    // players know is not on the field.
    bool blank = false;

    friend bool operator==(const OrderedCard&, const OrderedCard&) = default;
};
using ReadingOrder = std::vector<OrderedCard>;

// How many 空札 a selection leaves room for: the cards of the deck outside it.
std::int32_t blankCardsAvailable(std::int32_t deckSize, const CardNumbers& chosen);

// The chosen cards of the deck and `blankCards` others drawn at random from
// outside them (no more than there are), all shuffled together, so that no
// card comes twice. Chosen numbers outside the deck are left out.
ReadingOrder drawReadingOrder(std::int32_t deckSize, const CardNumbers& chosen, int blankCards,
                              std::mt19937_64& random);

} // namespace yomiban
