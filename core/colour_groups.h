#pragma once

#include "core/card_selection.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yomiban {

// The five colour groups of 20 poems each into which schools divide the
// Hyakunin Isshu, named by their colours. The table is decks/data/colour-groups.tsv.
enum class Colour
{
    Blue,
    Pink,
    Yellow,
    Green,
    Orange,
};
inline constexpr std::array<Colour, 5> allColours = {Colour::Blue, Colour::Pink, Colour::Yellow,
                                                     Colour::Green, Colour::Orange};

// 青, 桃, 黄, 緑, 橙.
std::string_view colourName(Colour colour);

// A poem of the Hyakunin Isshu: its number, its upper verse in kana as the
// shipped deck reads it, and its colour.
struct ColouredPoem
{
    int number = 0;
    std::string_view upperVerse;
    Colour colour = Colour::Blue;
};
std::span<const ColouredPoem> colouredPoems();

// The card numbers of each colour group in `deck`, indexed as allColours, when
// the deck's upper verses are the 100 of the Hyakunin Isshu in any order;
// nothing for any other deck. Spaces in a card do not count.
std::optional<std::array<CardNumbers, allColours.size()>>
colourGroupsOf(const std::vector<std::string>& deck);

} // namespace yomiban
