#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yomiban {

// Card numbers: a card's number is its line in the deck, from 1 (for the
// shipped Hyakunin Isshu, the poem's number). Kept ascending, each once.
using CardNumbers = std::vector<std::int32_t>;

// Which cards a game reads (札の選択), taking effect at the next 札をきる.
struct CardSelection
{
    // Nothing: every card of the deck, as it was loaded.
    std::optional<CardNumbers> cards;
    // 空札: cards from outside the selection mixed into the reading order.
    int blankCards = 0;

    bool everyCard() const { return !cards && blankCards == 0; }
    friend bool operator==(const CardSelection&, const CardSelection&) = default;
};

// The numbers typed into a range box, or why they could not be read.
struct ParsedNumbers
{
    CardNumbers numbers;
    // Empty when the text was understood; else a message in Japanese that
    // quotes the part it could not read.
    std::string error;
};

// Reads "1-20, 51-60": numbers and ranges, separated by commas (also 、 and
// ，) or spaces. Full-width digits, dashes (－ ‐ − 〜 ～) and spaces are taken
// as their ASCII forms. Every number must be a card of the deck (1 to
// `deckSize`) and a range must go upward. An empty text chooses no card.
ParsedNumbers parseCardNumbers(std::string_view text, std::int32_t deckSize);

// The numbers as the range box shows them: "1-20, 51-60"; empty for none.
std::string describeCardNumbers(const CardNumbers& numbers);

// The quick choices: the ten cards from 10 × tens + 1 (tens 0: 1–10), and the
// cards whose number ends in `digit`, as far as the deck goes.
CardNumbers numbersOfTens(int tens, std::int32_t deckSize);
CardNumbers numbersEndingIn(int digit, std::int32_t deckSize);

// A saved set holds numbers the deck may not have: those it has, and the rest.
struct NumbersInDeck
{
    CardNumbers inDeck;
    CardNumbers beyond;
};
NumbersInDeck splitByDeck(const CardNumbers& numbers, std::int32_t deckSize);

// Each number once, in ascending order.
CardNumbers normalised(CardNumbers numbers);

} // namespace yomiban
