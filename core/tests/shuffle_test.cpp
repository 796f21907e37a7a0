#include "core/shuffle.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using yomiban::shuffleDeck;
using yomiban::TextList;
using Strings = std::vector<std::string>;

namespace {

TextList deckOf(const Strings& cards)
{
    TextList deck;
    for (const std::string& card : cards)
        deck.append(card);
    return deck;
}

Strings sorted(Strings cards)
{
    std::sort(cards.begin(), cards.end());
    return cards;
}

} // namespace

TEST(Shuffle, CopiesTheFirstNDeckPositionsOnceEach)
{
    const Strings cards = {"あ", "い", "あ", "う", ""};
    const TextList deck = deckOf(cards);
    std::vector<std::int32_t> order(257);
    TextList lstShuffle;
    lstShuffle.append("left over from before");

    shuffleDeck(deck, lstShuffle, order, 0);
    EXPECT_EQ(lstShuffle.size(), 0);

    shuffleDeck(deck, lstShuffle, order, 1);
    EXPECT_EQ(lstShuffle.entries(), Strings{"あ"});

    // Every shuffle starts again from the deck, duplicates included.
    for (int round = 0; round < 3; ++round) {
        shuffleDeck(deck, lstShuffle, order, 5);
        EXPECT_EQ(sorted(lstShuffle.entries()), sorted(cards));
    }
}

TEST(Shuffle, PositionsPastTheDeckGiveEmptyCards)
{
    // After a load whose dialog was cancelled the deck is empty but the count stays.
    std::vector<std::int32_t> order(257);
    TextList lstShuffle;
    shuffleDeck(TextList{}, lstShuffle, order, 3);
    EXPECT_EQ(lstShuffle.entries(), (Strings{"", "", ""}));
}

TEST(Shuffle, DecksLargerThanTheInitialSlotsWork)
{
    Strings cards;
    for (int i = 0; i < 1000; ++i)
        cards.push_back(std::to_string(i));
    std::vector<std::int32_t> order(257);
    TextList lstShuffle;
    shuffleDeck(deckOf(cards), lstShuffle, order, 1000);
    EXPECT_EQ(sorted(lstShuffle.entries()), sorted(cards));
    EXPECT_GE(order.size(), 1001u);
}

TEST(Shuffle, EveryOrderIsEquallyLikely)
{
    // A swap partner drawn from the whole deck would give three of the six
    // orders of 3 cards a probability of 5/27 (11111 of 60000) and three 4/27.
    const TextList deck = deckOf({"a", "b", "c"});
    std::vector<std::int32_t> order(257);
    TextList lstShuffle;
    std::map<Strings, int> counts;
    constexpr int rounds = 60000;
    for (int i = 0; i < rounds; ++i) {
        shuffleDeck(deck, lstShuffle, order, 3);
        ++counts[lstShuffle.entries()];
    }
    ASSERT_EQ(counts.size(), 6u);
    for (const auto& [cards, count] : counts)
        EXPECT_NEAR(count, rounds / 6.0, 500) << cards[0] << cards[1] << cards[2];
}
