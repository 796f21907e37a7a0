// The reader in the competitive reading, against the fake window's clock.

#include "core/reader.h"
#include "core/tests/fake_view.h"
#include "core/tests/temp_folder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace yomiban;
using Strings = std::vector<std::string>;

namespace {

// Shift_JIS: "あい、う" and "かき、く".
const char* const twoCards =
    "\x82\xA0\x82\xA2\x81\x41\x82\xA4\r\n\x82\xA9\x82\xAB\x81\x41\x82\xAD\r\n";

class CompetitiveReader : public testing::Test
{
protected:
    CompetitiveReader()
    {
        folder.write("50/TEST.krt", "\x82\xC4\x81\x41\x82\xB7\r\n"); // て、す
        window.attach(reader);
        reader.startUp();
        window.setCompetitive(true);
        window.settings.openingPoem = false;
        window.setSettings(window.settings);
        window.typeSpeed("10");
    }

    void startGame(const std::string& deck = twoCards)
    {
        reader.loadDeck(folder.write("deck.krt", deck));
        reader.run(Command::Shuffle);
        reader.run(Command::Start);
    }

    // The frames shown since the index `from`, as names.
    Strings shownSince(std::size_t from) const
    {
        Strings names;
        for (std::size_t i = from; i < window.shown.size(); ++i)
            names.push_back(window.shown[i].frame);
        return names;
    }

    // The first card read, by its upper verse.
    std::string firstUpper() const { return reader.readingOrder().at(0).substr(0, 6); }

    TempFolder folder;
    FakeView window;
    Reader reader{window, folder.path()};
};

} // namespace

TEST_F(CompetitiveReader, AGameReadsLowerVerseThenUpperVerseTurnByTurn)
{
    startGame();
    const bool aiFirst = reader.readingOrder().at(0).starts_with("あ");
    const Strings first = aiFirst ? Strings{"あ", "い"} : Strings{"か", "き"};
    const Strings second = aiFirst ? Strings{"か", "き"} : Strings{"あ", "い"};
    const std::string lowerOfFirst = aiFirst ? "う" : "く";
    const std::string lowerOfSecond = aiFirst ? "く" : "う";

    std::size_t mark = window.shown.size();
    window.playToEnd();
    EXPECT_EQ(shownSince(mark),
              (Strings{"、", "壱", "弐", "、", first[0], "、", first[1], "、", "次"}));
    EXPECT_EQ(window.availability(), "Next Again Reset");
    EXPECT_EQ(window.count, "2");

    mark = window.shown.size();
    reader.run(Command::Next);
    EXPECT_EQ(window.count, "1");
    window.playToEnd();
    EXPECT_EQ(shownSince(mark),
              (Strings{"、", lowerOfFirst, "、", "、", second[0], "、", second[1], "、", "次"}));

    // Again reads the same turn from its beginning.
    mark = window.shown.size();
    reader.run(Command::Again);
    window.playToEnd();
    EXPECT_EQ(shownSince(mark)[1], lowerOfFirst);
    EXPECT_EQ(window.count, "1");

    // The last turn: the last lower verse, its 余韻, then "終" and a new game.
    mark = window.shown.size();
    reader.run(Command::Next);
    EXPECT_EQ(window.count, "0");
    EXPECT_EQ(window.availability(), "Reset Pause");
    window.playToEnd();
    EXPECT_EQ(shownSince(mark), (Strings{"、", lowerOfSecond, "終"}));
    EXPECT_EQ(window.availability(), "Shuffle Test Load Reset Replay");
    EXPECT_FALSE(window.running);
}

TEST_F(CompetitiveReader, HoldsLastTheirTimeAndPauseOrASliderChangeKeepsThem)
{
    window.settings.lingerMs = 3000;
    window.setSettings(window.settings);
    window.settings.pauseMs = 1000;
    window.setSettings(window.settings);
    startGame();
    window.playToEnd();
    reader.run(Command::Next);
    // The lower verse is one mora: a blank, then the mora held for the 余韻.
    window.advance(40);
    EXPECT_EQ(window.shown.back().frame,
              reader.readingOrder().at(0).starts_with("あ") ? "う" : "く");
    EXPECT_EQ(window.interval, 3000);
    window.advance(1000);
    reader.run(Command::Pause);
    window.advance(10000);
    reader.run(Command::Pause);
    window.moveSlider(20); // the new speed applies after the hold
    const std::int64_t resumed = window.now;
    const std::size_t before = window.shown.size();
    window.advance(2999);
    EXPECT_EQ(window.shown.size(), before);
    window.advance(1);
    EXPECT_EQ(window.shown.back().frame, "、");
    EXPECT_EQ(window.shown.back().at, resumed + 3000); // a whole 余韻 after resuming
    window.advance(1000);
    EXPECT_EQ(window.shown.back().at, resumed + 4000); // then the 間
    window.advance(20);
    EXPECT_EQ(window.shown.back().at, resumed + 4020); // then the new speed
    EXPECT_EQ(window.interval, 20);
}

TEST_F(CompetitiveReader, TheOpeningPoemOpensTheFirstTurnAndAgainRereadsIt)
{
    window.settings.openingPoem = true;
    window.setSettings(window.settings);
    startGame();
    window.playToEnd();
    const Strings firstTurn = shownSince(2); // after the title and "始"
    EXPECT_EQ(firstTurn[1], "な");
    EXPECT_EQ(firstTurn.back(), "次");
    EXPECT_EQ(std::count(firstTurn.begin(), firstTurn.end(), "ふ"), 2); // the lower verse twice

    const std::size_t mark = window.shown.size();
    reader.run(Command::Again);
    window.playToEnd();
    EXPECT_EQ(shownSince(mark), firstTurn);
}

TEST_F(CompetitiveReader, ADeckOfOneCardReadsItsUpperThenItsLowerVerse)
{
    startGame("\x82\xA0\x81\x41\x82\xA2\r\n"); // あ、い
    window.playToEnd();
    const std::size_t mark = window.shown.size();
    reader.run(Command::Next);
    window.playToEnd();
    EXPECT_EQ(shownSince(mark), (Strings{"、", "い", "終"}));

    // A card without a lower verse ends at once, as in the classic reading.
    reader.run(Command::Reset);
    startGame("\x82\xA0\r\n");
    window.playToEnd();
    reader.run(Command::Next);
    EXPECT_EQ(window.shownFrame(), "終");
    EXPECT_FALSE(window.running);
    EXPECT_EQ(window.availability(), "Shuffle Test Load Reset Replay");
}

TEST_F(CompetitiveReader, AutoWaitsTheTurnGapBetweenTurns)
{
    reader.toggleAuto();
    // A settings file may hold any number: the gap never outlasts the longest hold.
    for (const auto& [setting, gap] :
         {std::pair{2500, 2500}, std::pair{2147483647, CompetitiveSettings::maxMilliseconds}}) {
        window.settings.turnGapMs = setting;
        window.setSettings(window.settings);
        const std::size_t mark = window.shown.size();
        startGame();
        window.playToEnd();
        EXPECT_EQ(window.shownFrame(), "終");
        std::vector<std::int64_t> gaps;
        for (std::size_t i = mark + 1; i < window.shown.size(); ++i) {
            if (window.shown[i - 1].frame == "次")
                gaps.push_back(window.shown[i].at - window.shown[i - 1].at);
        }
        // Before the second and the last turn.
        EXPECT_EQ(gaps, (std::vector<std::int64_t>{gap, gap})) << "turn gap " << setting;
    }
    EXPECT_EQ(window.unpreparedFrames, 0);
}

TEST_F(CompetitiveReader, TestStillReadsTheTestCardWhole)
{
    reader.run(Command::Test);
    window.playToEnd();
    EXPECT_EQ(shownSince(1), (Strings{"、", "壱", "弐", "、", "て", "、", "、", "す", "、", "次"}));
    reader.run(Command::Next);
    EXPECT_EQ(window.shownFrame(), "終");
}

TEST_F(CompetitiveReader, ResetDuringTheLastTurnLeavesNoTurnBehind)
{
    startGame("\x82\xA0\x81\x41\x82\xA2\r\n");
    window.playToEnd();
    reader.run(Command::Next);
    window.advance(15);
    reader.run(Command::Reset);
    EXPECT_FALSE(window.running);
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    window.playToEnd();
    EXPECT_EQ(window.shownFrame(), "次");
    EXPECT_EQ(window.availability(), "Next Again Reset");
}

TEST_F(CompetitiveReader, TheLastTurnEndsTheMemorisationCountdown)
{
    startGame("\x82\xA0\x81\x41\x82\xA2\r\n"); // あ、い
    window.playToEnd();
    reader.memorise(window.now);
    const std::size_t countdownViews = window.countdown.size();
    const std::size_t mark = window.shown.size();
    reader.run(Command::Next);
    EXPECT_FALSE(reader.countdownRunning());
    window.playToEnd();
    EXPECT_EQ(shownSince(mark), (Strings{"題", "、", "い", "終"}));
    EXPECT_EQ(window.countdown.size(), countdownViews);
}
