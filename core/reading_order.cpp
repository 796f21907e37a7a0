#include "core/reading_order.h"

#include <algorithm>

namespace yomiban {

std::int32_t blankCardsAvailable(std::int32_t deckSize, const CardNumbers& chosen)
{
    const auto inDeck = splitByDeck(normalised(chosen), deckSize).inDeck;
    return std::max<std::int32_t>(0, deckSize - static_cast<std::int32_t>(inDeck.size()));
}

ReadingOrder drawReadingOrder(std::int32_t deckSize, const CardNumbers& chosen, int blankCards,
                              std::mt19937_64& random)
{
    const CardNumbers inDeck = splitByDeck(normalised(chosen), deckSize).inDeck;
    ReadingOrder order;
    for (const std::int32_t number : inDeck)
        order.push_back({number, false});

    // The rest of the deck, of which the first `blanks` end up drawn at random.
    CardNumbers rest;
    std::size_t next = 0;
    for (std::int32_t number = 1; number <= deckSize; ++number) {
        if (next < inDeck.size() && inDeck[next] == number)
            ++next;
        else
            rest.push_back(number);
    }
    const std::size_t blanks =
        std::min(rest.size(), static_cast<std::size_t>(std::max(0, blankCards)));
    for (std::size_t i = 0; i < blanks; ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, rest.size() - 1);
        std::swap(rest[i], rest[pick(random)]);
        order.push_back({rest[i], true});
    }
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

} // namespace yomiban
