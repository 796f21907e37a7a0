// 決まり字, computed from the deck, and how they shrink as cards are read.

#include "core/kimariji.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace yomiban;

namespace {

struct Poem
{
    std::string card;
    std::string kimariji; // as the table gives it
};

std::vector<Poem> hyakuninIsshu()
{
    std::ifstream file(std::string(YOMIBAN_DECK_DATA_DIR) + "/hyakunin-isshu.tsv");
    std::vector<Poem> poems;
    std::string line;
    std::getline(file, line);
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        std::string card = fields.at(4) + "、" + fields.at(5);
        std::erase(card, ' ');
        poems.push_back({card, fields.at(6)});
    }
    return poems;
}

std::vector<std::string> cardsOf(const std::vector<Poem>& poems)
{
    std::vector<std::string> cards;
    cards.reserve(poems.size());
    for (const Poem& poem : poems)
        cards.push_back(poem.card);
    return cards;
}

std::string kimarijiOf(const std::vector<std::string>& cards, std::size_t which,
                       std::size_t from = 0)
{
    const auto length = kimarijiLength(cards, which, from);
    return length ? std::string(firstCharacters(cards[which], *length)) : "(none)";
}

} // namespace

TEST(Kimariji, TheShippedDeckHasSevenOneSoundCardsAndTheUsualCounts)
{
    const std::vector<Poem> poems = hyakuninIsshu();
    ASSERT_EQ(poems.size(), 100u);
    const std::vector<std::string> cards = cardsOf(poems);
    const std::vector<DeckKimariji> deck = deckKimariji(cards);
    std::map<std::size_t, int> counts;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        ASSERT_TRUE(deck[i].length) << cards[i];
        EXPECT_FALSE(deck[i].sameUpperVerse);
        ++counts[*deck[i].length];
        // The table's own column, and the card-by-card computation, agree.
        EXPECT_EQ(firstCharacters(cards[i], *deck[i].length), poems[i].kimariji) << i + 1;
        EXPECT_EQ(kimarijiLength(cards, i), deck[i].length) << i + 1;
    }
    EXPECT_EQ(counts,
              (std::map<std::size_t, int>{{1, 7}, {2, 42}, {3, 37}, {4, 6}, {5, 2}, {6, 6}}));
}

TEST(Kimariji, ShrinksAsTheCardsThatShareItsSoundsAreRead)
{
    const std::vector<std::string> cards = cardsOf(hyakuninIsshu());
    // Poems by number, as the cards of a reading order from `from` on.
    const auto order = [&cards](std::initializer_list<int> numbers) {
        std::vector<std::string> result;
        for (const int number : numbers)
            result.push_back(cards[static_cast<std::size_t>(number - 1)]);
        return result;
    };
    const struct
    {
        const char* what;
        std::vector<std::string> order; // the cards read, then the one read now, then the rest
        std::size_t now;
        const char* kimariji;
    } cases[] = {
        {"あさぼらけう (64) beside あさぼらけあ (31)", order({64, 31}), 0, "あさぼらけう"},
        {"あさぼらけあ read, あさじ (39) to come", order({31, 64, 39, 52}), 1, "あさぼ"},
        {"あさぼらけあ and あさじ read", order({31, 39, 64, 52}), 2, "あさ"},
        {"the last card needs one sound", order({31, 64}), 1, "あ"},
        {"おうこ (44) among おおえ (60) and おおけ (95)", order({44, 60, 95}), 0, "おうこ"},
        {"おおえ and おおけ read: おうこ is お", order({60, 95, 44, 1}), 2, "お"},
        {"む (87) is one sound among all", order({87, 1, 2, 3}), 0, "む"},
        {"きみがためは (15) beside きみがためお (50)", order({15, 50}), 0, "きみがためは"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kimarijiOf(c.order, c.now, c.now), c.kimariji);
    }
}

TEST(Kimariji, ACardWithTheSameUpperVerseAsAnotherHasNone)
{
    const std::vector<std::string> cards = {"あいう、え", "あいう、お", "あいうえ", "かき",
                                            "",           "カキク",     "をか",     "おき"};
    const std::vector<DeckKimariji> deck = deckKimariji(cards);
    EXPECT_EQ(deck[0], (DeckKimariji{std::nullopt, true}));
    EXPECT_EQ(deck[1], (DeckKimariji{std::nullopt, true}));
    EXPECT_EQ(deck[2], (DeckKimariji{4, false}));            // あいうえ: its 4th sound
    EXPECT_EQ(deck[3], (DeckKimariji{std::nullopt, false})); // かき begins カキク
    EXPECT_EQ(deck[4], (DeckKimariji{std::nullopt, false})); // an empty card
    EXPECT_EQ(deck[5], (DeckKimariji{3, false}));            // katakana sound as hiragana
    EXPECT_EQ(deck[6], (DeckKimariji{2, false}));            // を is お
    EXPECT_EQ(deck[7], (DeckKimariji{2, false}));
    for (std::size_t i = 0; i < cards.size(); ++i)
        EXPECT_EQ(kimarijiLength(cards, i), deck[i].length) << i;
    // Once one of the pair is read, the other has a 決まり字.
    EXPECT_EQ(kimarijiOf({"あいう、え", "あいう、お", "かき"}, 1, 1), "あ");

    // Bytes that are no characters, and one card alone.
    const std::vector<std::string> odd = {"\xFF\xFE", "\xFF\x41", std::string(3, '\x80')};
    EXPECT_EQ(deckKimariji(odd)[0].length, 2u);
    EXPECT_EQ(deckKimariji(odd)[2].length, 1u);
    EXPECT_EQ(deckKimariji({"ひとつ"})[0].length, 1u);
    EXPECT_TRUE(deckKimariji({}).empty());
}

// The sounds heard alike, with README's examples: two cards that differ only
// there share every sound (no 決まり字 tells them apart), and こうし and
// こおり are told apart only at their third sound.
TEST(Kimariji, SoundsHeardAlikeCompareEqual)
{
    const std::vector<std::pair<std::string, std::string>> alike = {
        {"カゼ、あ", "かぜ、い"},         {"をぐら、あ", "おぐら、い"},
        {"ゐなか、あ", "いなか、い"},     {"ゑみ、あ", "えみ、い"},
        {"おうみ、あ", "おおみ、い"},     {"こうみ、あ", "こおみ、い"},
        {"きょうみ、あ", "きょおみ、い"},
    };
    for (const auto& [one, other] : alike) {
        SCOPED_TRACE(one + " / " + other);
        const auto kimariji = deckKimariji({one, other});
        EXPECT_TRUE(kimariji[0].sameUpperVerse);
        EXPECT_FALSE(kimariji[0].length.has_value());
    }
    // Not alike: う after a sound that is not an お-sound.
    EXPECT_EQ(deckKimariji({"かうみ、あ", "かおみ、い"})[0].length, 2U);
    EXPECT_EQ(kimarijiLength({"こうし、あ", "こおり、い"}, 0), 3U);
    EXPECT_EQ(kimarijiLength({"こうし、あ", "こおり、い"}, 1), 3U);
}
