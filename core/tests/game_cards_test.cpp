// Which cards a game reads, through the reader: the selection and its 空札 at
// 札をきる, the history of each card read with its 決まり字 at that moment, the
// practice mark and 感想戦.

#include "core/kimariji.h"
#include "core/reader.h"
#include "core/tests/fake_view.h"
#include "core/tests/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace yomiban;
using Strings = std::vector<std::string>;

namespace {

// Ten cards, written in UTF-8; each card's number is its line.
const char* const tenCards = "あさぼらけあ、り\nあさぼらけう、じ\nあさじ、う\nむら、さめ\n"
                             "きょうは、よ\nきよ、み\nおうこ、と\nおおえ、や\nおおけ、な\nか、き\n";

class GameCards : public testing::Test
{
protected:
    GameCards()
    {
        folder.write("50/TEST.krt", "\x82\xC4\r\n"); // て
        window.attach(reader);
        reader.startUp();
        window.typeSpeed("10");
        load(tenCards);
    }

    void load(const std::string& deck) { reader.loadDeck(folder.write("deck.krt", deck)); }

    void choose(std::optional<CardNumbers> cards, int blankCards = 0)
    {
        reader.setSelection({std::move(cards), blankCards});
    }

    // Reads every card of the game to its end.
    void playGame()
    {
        reader.run(Command::Start);
        while (window.shownFrame() != "終") {
            window.playToEnd();
            reader.run(Command::Next);
        }
    }

    std::vector<std::int32_t> orderNumbers() const
    {
        std::vector<std::int32_t> numbers;
        for (const OrderedCard& card : reader.orderCards())
            numbers.push_back(card.number);
        return numbers;
    }

    // The numbers of the frames of the card being read that carry the mark.
    std::vector<std::int32_t> markedFrames() const
    {
        std::vector<std::int32_t> marked;
        for (std::int32_t i = 0; i < reader.cardFrames().size(); ++i) {
            if (reader.cardFrames().at(i).certainMark)
                marked.push_back(i);
        }
        return marked;
    }

    TempFolder folder;
    FakeView window;
    Reader reader{window, folder.path()};
};

std::vector<std::int32_t> sorted(std::vector<std::int32_t> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::vector<std::int32_t> fromTo(std::int32_t first, std::int32_t last)
{
    std::vector<std::int32_t> numbers;
    for (std::int32_t number = first; number <= last; ++number)
        numbers.push_back(number);
    return numbers;
}

} // namespace

TEST_F(GameCards, TheSelectionTakesEffectAtTheNextShuffleAndTheCountCountsIt)
{
    reader.run(Command::Shuffle);
    choose(CardNumbers{2, 4, 6});
    EXPECT_EQ(reader.readingOrder().size(), 10); // the game shuffled before keeps its cards
    reader.run(Command::Shuffle);
    EXPECT_EQ(sorted(orderNumbers()), (std::vector<std::int32_t>{2, 4, 6}));
    EXPECT_EQ(window.count, "3");
    for (std::size_t i = 0; i < reader.orderCards().size(); ++i) {
        const OrderedCard& card = reader.orderCards()[i];
        EXPECT_FALSE(card.blank);
        EXPECT_EQ(reader.readingOrder().at(static_cast<std::int32_t>(i)),
                  reader.deck().at(card.number - 1));
    }
    playGame();
    std::vector<std::int32_t> read;
    for (const HistoryEntry& entry : reader.history().entries())
        read.push_back(entry.number);
    EXPECT_EQ(read, orderNumbers());
    EXPECT_EQ(window.shownFrame(), "終");
}

TEST_F(GameCards, BlankCardsComeFromOutsideTheSelectionAndTheHistoryMarksThem)
{
    choose(CardNumbers{1, 2, 3}, 2);
    reader.run(Command::Shuffle);
    EXPECT_EQ(window.count, "5");
    std::set<std::int32_t> blanks;
    for (const OrderedCard& card : reader.orderCards()) {
        EXPECT_EQ(card.blank, card.number > 3) << card.number;
        if (card.blank)
            blanks.insert(card.number);
    }
    EXPECT_EQ(blanks.size(), 2u);
    playGame();
    ASSERT_EQ(reader.history().entries().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(reader.history().entries()[i].number, reader.orderCards()[i].number);
        EXPECT_EQ(reader.history().entries()[i].blank, reader.orderCards()[i].blank);
    }
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(GameCards, AnEmptySelectionIsRefusedAtShuffleAndChangesNothing)
{
    reader.run(Command::Shuffle);
    const Strings order = reader.readingOrder().entries();
    const std::string availability = window.availability();
    choose(CardNumbers{});
    reader.run(Command::Shuffle);
    EXPECT_EQ(window.messages, Strings{std::string(noCardChosenMessage)});
    EXPECT_EQ(reader.readingOrder().entries(), order);
    EXPECT_EQ(window.availability(), availability);
    EXPECT_EQ(window.count, "10");
}

TEST_F(GameCards, BlankCardsBeyondThoseThereAreSaySo)
{
    // Every card: no card is left to be a 空札.
    choose(std::nullopt, 2);
    reader.run(Command::Shuffle);
    EXPECT_EQ(window.messages, Strings{std::string(noBlankCardsMessage)});
    EXPECT_EQ(sorted(orderNumbers()), fromTo(1, 10));
    EXPECT_TRUE(std::none_of(reader.orderCards().begin(), reader.orderCards().end(),
                             [](const OrderedCard& card) { return card.blank; }));

    // Nine chosen, three 空札 asked: the one card left is added.
    window.messages.clear();
    choose(fromTo(1, 9), 3);
    reader.run(Command::Shuffle);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_NE(window.messages[0].find("1 枚"), std::string::npos);
    EXPECT_EQ(sorted(orderNumbers()), fromTo(1, 10));
    EXPECT_EQ(std::count_if(reader.orderCards().begin(), reader.orderCards().end(),
                            [](const OrderedCard& card) { return card.blank; }),
              1);
}

TEST_F(GameCards, NumbersBeyondTheDeckAreLeftOutAndEveryCardCountsAsNone)
{
    choose(CardNumbers{50, 3, 1, 3});
    EXPECT_EQ(reader.selection().cards, (CardNumbers{1, 3}));
    choose(fromTo(1, 12), 1);
    EXPECT_FALSE(reader.selection().cards);
    EXPECT_EQ(reader.selection().blankCards, 1);
    choose(fromTo(1, 10), -4);
    EXPECT_TRUE(reader.selection().everyCard());
}

TEST_F(GameCards, LoadingADeckResetsTheSelectionAndSaysSo)
{
    load(tenCards);
    EXPECT_TRUE(window.messages.empty()); // nothing to reset
    choose(CardNumbers{1, 2}, 1);
    load("あ\nい\n");
    EXPECT_EQ(window.messages, Strings{std::string(selectionResetMessage)});
    EXPECT_TRUE(reader.selection().everyCard());
    reader.run(Command::Shuffle);
    EXPECT_EQ(sorted(orderNumbers()), fromTo(1, 2));

    // A deck that cannot be read changes nothing, the selection included.
    window.messages.clear();
    choose(CardNumbers{2});
    reader.loadDeck(folder.path() / "missing.krt");
    EXPECT_EQ(reader.selection().cards, CardNumbers{2});
}

TEST_F(GameCards, TheHistoryKeepsTheKimarijiEachCardHadWhenItWasRead)
{
    // Read first, あさぼらけ… needs six sounds; read last, one.
    choose(CardNumbers{1, 2});
    reader.run(Command::Shuffle);
    playGame();
    const auto& entries = reader.history().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kimariji, entries[0].number == 1 ? "あさぼらけあ" : "あさぼらけう");
    EXPECT_EQ(entries[1].kimariji, "あ");
    EXPECT_EQ(entries[0].text, reader.deck().at(entries[0].number - 1));

    // The whole deck: each among the cards not yet read.
    choose(std::nullopt);
    reader.run(Command::Shuffle);
    playGame();
    const Strings order = reader.readingOrder().entries();
    ASSERT_EQ(reader.history().entries().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto length = kimarijiLength(order, i, i);
        EXPECT_EQ(reader.history().entries()[i].kimariji,
                  length ? firstCharacters(order[i], *length) : "")
            << order[i];
    }
}

TEST_F(GameCards, TwoCardsWithTheSameUpperVerseHaveNoKimarijiUntilOneIsRead)
{
    load("あい、う\nあい、え\n");
    reader.run(Command::Shuffle);
    playGame();
    ASSERT_EQ(reader.history().entries().size(), 2u);
    EXPECT_EQ(reader.history().entries()[0].kimariji, "");
    EXPECT_EQ(reader.history().entries()[1].kimariji, "あ");
}

TEST_F(GameCards, TheMarkStartsAtTheFrameOfTheKimarijisLastSound)
{
    reader.setCertainMark(true);
    // Classic: the count-in's three frames, then a blank and a picture per
    // mora. Which card comes first is the shuffle's; each has its own frame.
    const struct
    {
        CardNumbers cards;
        std::int32_t first;       // the card read first
        std::int32_t firstMarked; // its first frame with the mark
        const char* frame;
    } cases[] = {
        {{1, 2}, 1, 4 + 2 * 5, "あ"}, // あさぼらけあ beside あさぼらけう: the sixth sound
        {{1, 2}, 2, 4 + 2 * 5, "う"},
        {{5, 6}, 5, 4, "きょ"}, // きょうは beside きよ: きょ is one frame, the first
        {{5, 6}, 6, 4 + 2, "よ"},
        {{4}, 4, 4, "む"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        choose(c.cards);
        // Shuffled until the card wanted comes first.
        do {
            reader.run(Command::Shuffle);
        } while (reader.orderCards().front().number != c.first);
        reader.run(Command::Start);
        const std::vector<std::int32_t> marked = markedFrames();
        ASSERT_FALSE(marked.empty());
        EXPECT_EQ(marked.front(), c.firstMarked);
        EXPECT_EQ(reader.cardFrames().at(c.firstMarked).name, c.frame);
        // Every frame from there to the card's 次.
        EXPECT_EQ(marked.size(),
                  static_cast<std::size_t>(reader.cardFrames().size() - c.firstMarked));
        window.playToEnd();
        reader.run(Command::Again); // the same card again: the same mark
        EXPECT_EQ(markedFrames(), marked);
        reader.run(Command::Reset);
    }

    // The competitive reading: in the turn's upper verse, before its blank and 次.
    window.setCompetitive(true);
    window.settings.openingPoem = false;
    window.setSettings(window.settings);
    choose(CardNumbers{1, 2});
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    const std::int32_t size = reader.cardFrames().size();
    // Count-in, the six sounds of the upper verse, blank and 次.
    ASSERT_EQ(size, 3 + 2 * 6 + 2);
    EXPECT_EQ(markedFrames().front(), 3 + 2 * 5 + 1);
    window.playToEnd();
    reader.run(Command::Next); // the last card: its first sound, after the lower verse before it
    const std::vector<std::int32_t> marked = markedFrames();
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(reader.cardFrames().at(marked.front()).name, "あ");
    EXPECT_EQ(marked.front(), reader.cardFrames().size() - 2 - 2 * 6 + 1);

    // Off: no frame carries it; nor does a test run.
    reader.run(Command::Reset);
    reader.setCertainMark(false);
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    EXPECT_TRUE(markedFrames().empty());
    reader.run(Command::Reset);
    reader.setCertainMark(true);
    reader.run(Command::Test);
    EXPECT_TRUE(markedFrames().empty());
}

TEST_F(GameCards, ReplayReadsTheLastGamesCardsAgainInTheSameOrder)
{
    EXPECT_FALSE(window.isAvailable(Command::Replay)); // no game yet
    choose(CardNumbers{1, 4, 7, 10}, 2);
    reader.run(Command::Shuffle);
    EXPECT_FALSE(window.isAvailable(Command::Replay));
    playGame();
    const ReadingOrder game = reader.orderCards();
    const Strings texts = reader.readingOrder().entries();
    EXPECT_EQ(reader.lastGame(), game);
    EXPECT_EQ(window.availability(), "Shuffle Test Load Reset Replay");

    reader.run(Command::Replay);
    EXPECT_EQ(window.shownFrame(), "始");
    EXPECT_EQ(window.count, "6");
    EXPECT_TRUE(reader.history().replay());
    while (window.shownFrame() != "終") {
        window.playToEnd();
        reader.run(Command::Next);
    }
    EXPECT_EQ(reader.readingOrder().entries(), texts);
    ASSERT_EQ(reader.history().entries().size(), game.size());
    for (std::size_t i = 0; i < game.size(); ++i) {
        EXPECT_EQ(reader.history().entries()[i].number, game[i].number);
        EXPECT_EQ(reader.history().entries()[i].blank, game[i].blank);
    }
    // Again, and after a 感想戦 stopped half-way: still the whole game.
    EXPECT_TRUE(window.isAvailable(Command::Replay));
    reader.run(Command::Replay);
    window.playToEnd();
    reader.run(Command::Reset);
    EXPECT_EQ(reader.lastGame(), game);
    EXPECT_TRUE(window.isAvailable(Command::Replay));

    // 札をきる ends it.
    reader.run(Command::Shuffle);
    EXPECT_FALSE(window.isAvailable(Command::Replay));
    reader.run(Command::Reset);
    EXPECT_FALSE(window.isAvailable(Command::Replay));
}

TEST_F(GameCards, ReplayAfterAGameResetHalfWayReadsTheCardsThatWereRead)
{
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    window.playToEnd();
    reader.run(Command::Next);
    window.advance(20);
    const Strings firstTwo = reader.history().cards();
    reader.run(Command::Reset);
    ASSERT_TRUE(window.isAvailable(Command::Replay));
    ASSERT_EQ(reader.lastGame().size(), 2u);

    // A test run keeps it; Load ends it.
    reader.run(Command::Test);
    window.playToEnd();
    reader.run(Command::Next);
    EXPECT_FALSE(window.isAvailable(Command::Replay));
    reader.run(Command::Reset);
    EXPECT_TRUE(window.isAvailable(Command::Replay));
    reader.run(Command::Replay);
    EXPECT_EQ(window.count, "2");
    EXPECT_EQ(reader.readingOrder().entries(), firstTwo);
    reader.run(Command::Reset);
    load(tenCards);
    EXPECT_FALSE(window.isAvailable(Command::Replay));
    EXPECT_TRUE(reader.lastGame().empty());
}
