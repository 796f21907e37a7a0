#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yomiban {

// 決まり字: the shortest beginning of a card's upper verse (its text before the
// first 、, or the whole card) that no other card begins with. Once it has been
// read, the players know which card it is.
//
// Lengths count the characters of the card as written. Sounds that are heard
// alike compare equal: katakana and hiragana, を and お, ゐ and い, ゑ and え,
// and a う after an お-sound (おう, こう, きょう) with お, so that おうこと and
// おおえやま share their first two sounds.

// The 決まり字 length of cards[which] among cards[from] to the end (the cards
// that may still come, itself among them); nothing when no beginning of its
// upper verse tells it apart: another of them has the same upper verse, or
// begins with the whole of it, or the upper verse is empty.
std::optional<std::size_t> kimarijiLength(const std::vector<std::string>& cards, std::size_t which,
                                          std::size_t from = 0);

// A card's 決まり字 among a whole deck.
struct DeckKimariji
{
    std::optional<std::size_t> length;
    // Another card of the deck has the same upper verse: neither has a 決まり字.
    bool sameUpperVerse = false;

    friend bool operator==(const DeckKimariji&, const DeckKimariji&) = default;
};

// Every card's 決まり字 among the deck, by sorting the cards by their sounds
// once rather than comparing every pair, so that the largest deck takes no
// time to list. Sounds are compared where they are, never copied, so that a
// huge card costs no memory.
std::vector<DeckKimariji> deckKimariji(const std::vector<std::string>& cards);

// The first `length` characters of `card`.
std::string_view firstCharacters(std::string_view card, std::size_t length);

} // namespace yomiban
