#include "core/countdown.h"
#include "core/reader.h"
#include "core/tests/fake_view.h"
#include "core/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace yomiban;
using View = Countdown::View;

TEST(Countdown, TheTimeTheCallsAndTheEnd)
{
    Countdown countdown;
    constexpr std::int64_t t0 = 5000;
    countdown.start(t0, std::int64_t{15} * 60 * 1000);
    const struct
    {
        std::int64_t at; // after the start
        std::optional<View> view;
        std::optional<std::int64_t> nextChange;
    } cases[] = {
        {0, View{"15:00", false, false}, 1000},
        {1, View{"15:00", false, false}, 1000}, // whole seconds left, rounded up
        {1000, View{"14:59", false, false}, 2000},
        {779'999, View{"02:01", false, false}, 780'000},
        {780'000, View{"あと2分", true, true}, 785'000}, // two minutes left
        {784'999, View{"あと2分", true, true}, 785'000},
        {785'000, View{"01:55", true, false}, 786'000}, // then the time in the warning colour
        {899'999, View{"00:01", true, false}, 900'000},
        {900'000, View{"始め", true, true}, 903'000},
        {902'999, View{"始め", true, true}, 903'000},
        {903'000, std::nullopt, std::nullopt}, // over
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countdown.viewAt(t0 + c.at), c.view) << c.at;
        EXPECT_EQ(countdown.nextChangeAfter(t0 + c.at),
                  c.nextChange ? std::optional(t0 + *c.nextChange) : std::nullopt)
            << c.at;
    }
    countdown.cancel();
    EXPECT_EQ(countdown.viewAt(t0), std::nullopt);
}

TEST(Countdown, ShortCountdownsHaveNoTwoMinuteCall)
{
    for (const std::int64_t minutes : {1, 2}) {
        Countdown countdown;
        countdown.start(0, minutes * 60 * 1000);
        EXPECT_EQ(countdown.viewAt(0)->text, minutes == 1 ? "01:00" : "02:00");
        EXPECT_FALSE(countdown.viewAt(0)->warned);
        EXPECT_FALSE(countdown.viewAt(30'000)->call);
    }
}

TEST(Countdown, LateUpdatesNeitherGainNorLoseTime)
{
    // Updates that come up to 900 ms late: every view shows the time really
    // left, and "始め" comes at the end, not one late update after another.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> lateness(0, 900);
    Countdown countdown;
    countdown.start(0, std::int64_t{15} * 60 * 1000);
    std::int64_t now = 0;
    std::int64_t startCallAt = -1;
    while (const auto next = countdown.nextChangeAfter(now)) {
        ASSERT_GT(*next, now);
        now = *next + lateness(random);
        const auto view = countdown.viewAt(now);
        if (!view)
            break;
        if (!view->call) {
            const std::int64_t left = std::int64_t{15} * 60 * 1000 - now;
            const int seconds =
                std::stoi(view->text.substr(0, 2)) * 60 + std::stoi(view->text.substr(3));
            EXPECT_EQ(seconds, (left + 999) / 1000) << now;
        } else if (view->text == "始め" && startCallAt < 0) {
            startCallAt = now;
        }
    }
    EXPECT_GE(startCallAt, 900'000);
    EXPECT_LE(startCallAt, 900'900);
}

namespace {

class MemorisationAndHistory : public testing::Test
{
protected:
    MemorisationAndHistory()
    {
        folder.write("50/TEST.krt", "\x82\xC4\r\n");
        window.attach(reader);
        reader.startUp();
    }

    std::vector<std::string> countdownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& [view, at] : window.countdown)
            texts.push_back(view.text);
        return texts;
    }

    TempFolder folder;
    FakeView window;
    Reader reader{window, folder.path()};
};

} // namespace

TEST_F(MemorisationAndHistory, TheCountdownRunsOnTheClockAndEndsWithTheTitle)
{
    window.settings.memoriseSeconds = 15 * 60;
    window.setSettings(window.settings);
    window.now = 123;
    reader.memorise(window.now);
    window.advance(15 * 60 * 1000 + 3000);
    // Each second but the five of the call "あと2分", and the two calls.
    ASSERT_EQ(window.countdown.size(), 900u - 5u + 2u);
    EXPECT_EQ(window.countdown.front().first.text, "15:00");
    const auto at = [&](const std::string& text) {
        for (const auto& [view, shownAt] : window.countdown) {
            if (view.text == text)
                return shownAt - 123;
        }
        return std::int64_t{-1};
    };
    EXPECT_EQ(at("14:59"), 1000);
    EXPECT_EQ(at("あと2分"), 780'000);
    EXPECT_EQ(at("01:55"), 785'000);
    EXPECT_EQ(at("始め"), 900'000);
    EXPECT_EQ(window.shown.back().frame, "題");
    EXPECT_EQ(window.shown.back().at - 123, 903'000);
    EXPECT_FALSE(reader.countdownRunning());
}

TEST_F(MemorisationAndHistory, ResetRunningItAgainOrACardEndTheCountdown)
{
    window.settings.memoriseSeconds = 60;
    window.setSettings(window.settings);
    reader.memorise(window.now);
    window.advance(10'000);
    EXPECT_EQ(countdownTexts().back(), "00:50");
    reader.memorise(window.now); // again: from the start
    EXPECT_EQ(countdownTexts().back(), "01:00");
    reader.run(Command::Reset);
    EXPECT_FALSE(reader.countdownRunning());
    EXPECT_EQ(window.shownFrame(), "題");
    const std::size_t shownBefore = window.countdown.size();
    window.advance(120'000);
    EXPECT_EQ(window.countdown.size(), shownBefore);

    reader.loadDeck(folder.write("deck.krt", "\x82\xA0\r\n"));
    reader.run(Command::Shuffle);
    reader.memorise(window.now);
    reader.loadDeck(folder.path() /
                    "deck.krt"); // the players change the deck: the countdown goes on
    EXPECT_TRUE(reader.countdownRunning());
    reader.run(Command::Shuffle);
    reader.run(Command::Start); // the reading begins: the countdown gives way
    EXPECT_FALSE(reader.countdownRunning());
    EXPECT_EQ(window.shownFrame(), "始");
    window.playToEnd();
    EXPECT_EQ(window.shownFrame(), "次");
}

TEST_F(MemorisationAndHistory, TheHistoryFollowsTheReadingOrder)
{
    reader.loadDeck(folder.write("deck.krt", "\x82\xA0\r\n\x82\xA2\r\n\x82\xA4\r\n"));
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    window.playToEnd();
    reader.run(Command::Again);
    window.playToEnd();
    reader.run(Command::Next);
    window.playToEnd();
    reader.run(Command::Again); // Again adds nothing
    window.playToEnd();
    EXPECT_EQ(reader.history().cards(),
              (std::vector<std::string>{reader.readingOrder().at(0), reader.readingOrder().at(1)}));
    EXPECT_TRUE(reader.history().hasCurrent());
    reader.run(Command::Next);
    window.playToEnd();
    reader.run(Command::Next); // the deck is finished: nothing is being read
    EXPECT_EQ(reader.history().cards(), reader.readingOrder().entries());
    EXPECT_FALSE(reader.history().hasCurrent());

    reader.run(Command::Test); // a test run is no game
    window.playToEnd();
    reader.run(Command::Next);
    EXPECT_EQ(reader.history().cards().size(), 3u);

    // Reset and Load empty it; a new game starts a new list.
    reader.run(Command::Reset);
    EXPECT_TRUE(reader.history().cards().empty());
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    for (int card = 0; card < 3; ++card) {
        window.playToEnd();
        reader.run(Command::Next);
    }
    EXPECT_EQ(reader.history().cards().size(), 3u);
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    EXPECT_EQ(reader.history().cards().size(), 1u);
    for (int card = 0; card < 3; ++card) {
        window.playToEnd();
        reader.run(Command::Next);
    }
    EXPECT_FALSE(reader.history().cards().empty());
    reader.loadDeck(folder.path() / "deck.krt");
    EXPECT_TRUE(reader.history().cards().empty());
    EXPECT_GT(window.historyChanges, 0);
}
