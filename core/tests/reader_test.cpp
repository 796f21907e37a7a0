/*
 * Drives a Reader with commands and simulated time and checks what a fake view has recorded. Each
 * test gets a fresh fixture: a temporary folder holding the test deck, the view, and a reader that
 * has already started up. Decks are written to that folder as Shift_JIS bytes and loaded from
 * there, commands go through run, and advance or playToEnd moves the clock so that frames fall
 * due. A game needs Load, Shuffle and Start in that order. Where a result depends on the shuffle,
 * the checks compare unordered sets or ask the reader for its order.
 */
#include "core/reader.h"
#include "core/tests/fake_view.h"
#include "core/tests/temp_folder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace yomiban;
using Strings = std::vector<std::string>;

namespace {

// Shift_JIS: "てすと" for the test deck, "あ", "いう", "えお" for the game deck.
const char* const testDeckBytes = "\x82\xC4\x82\xB7\x82\xC6\r\n";
// One card per CRLF line, with one kana, two and two. The length of the first card read therefore
// depends on the shuffle.
const char* const threeCards = "\x82\xA0\r\n\x82\xA2\x82\xA4\r\n\x82\xA6\x82\xA8\r\n";

class ReaderTest : public testing::Test
{
protected:
    // The test deck goes to the 50 subfolder, where the reader looks for it when Test is run. The
    // view is attached before startUp, so it already knows the reader when the first frame and
    // availability arrive.
    ReaderTest()
    {
        folder.write("50/TEST.krt", testDeckBytes);
        window.attach(reader);
        reader.startUp();
    }

    // Calls that keep the default name write the same file again, so a test needs its own name
    // only where the name matters, as in an error message.
    void loadDeck(std::string_view bytes, const char* name = "deck.krt")
    {
        reader.loadDeck(folder.write(name, bytes));
    }

    // Shuffle cannot be left out: a freshly loaded deck has no reading order, and Start is not
    // offered until it has one.
    void startGame(std::string_view bytes = threeCards)
    {
        loadDeck(bytes);
        reader.run(Command::Shuffle);
        reader.run(Command::Start);
    }

    // The morae shown since the last count-in, without blanks, beats and "次".
    Strings moraeOfLastCard() const
    {
        // Clearing at each "壱" drops the earlier cards along with the title and "始". "終" is not
        // filtered out, so this has to be called while the card is over, before a Next that ends
        // the game.
        Strings morae;
        for (const auto& shown : window.shown) {
            if (shown.frame == "壱")
                morae.clear();
            else if (shown.frame != "、" && shown.frame != "弐" && shown.frame != "次")
                morae.push_back(shown.frame);
        }
        return morae;
    }

    TempFolder folder;
    FakeView window;
    // Declared last because it is built from the window and the folder: members are constructed in
    // this order and destroyed in reverse, so both outlive the reader.
    Reader reader{window, folder.path()};
};

} // namespace

TEST_F(ReaderTest, StartUpOffersTestLoadAndResetAndShowsTheTitle)
{
    EXPECT_EQ(window.availability(), "Test Load Reset");
    EXPECT_EQ(window.count, "0");
    EXPECT_EQ(window.shownFrame(), "題");
    EXPECT_EQ(window.speed, "500");
    EXPECT_EQ(window.interval, 500);
    EXPECT_FALSE(window.running);
}

TEST_F(ReaderTest, AWholeGameOfThreeCards)
{
    loadDeck(threeCards);
    EXPECT_EQ(window.count, "3");
    EXPECT_TRUE(window.isAvailable(Command::Shuffle));
    reader.run(Command::Shuffle);
    EXPECT_TRUE(window.isAvailable(Command::Start));
    EXPECT_FALSE(window.isAvailable(Command::Test));
    reader.run(Command::Start);
    EXPECT_EQ(window.shownFrame(), "始");
    EXPECT_EQ(window.count, "3");

    // The shuffle decides which card comes when, so the cards are collected without order. A
    // multiset would also reveal a card read twice in place of another.
    std::multiset<std::string> cardsRead;
    // Only two rounds: the Next after the third card ends the game and brings the count to 0, so
    // that card is collected separately below.
    for (const char* countAfter : {"2", "1"}) {
        window.playToEnd();
        EXPECT_EQ(window.shownFrame(), "次");
        std::string card;
        for (const auto& mora : moraeOfLastCard())
            card += mora;
        cardsRead.insert(card);
        reader.run(Command::Next);
        EXPECT_EQ(window.count, countAfter);
    }
    window.playToEnd();
    std::string card;
    for (const auto& mora : moraeOfLastCard())
        card += mora;
    cardsRead.insert(card);
    reader.run(Command::Next);

    EXPECT_EQ(cardsRead, (std::multiset<std::string>{"あ", "いう", "えお"}));
    EXPECT_EQ(window.count, "0");
    EXPECT_EQ(window.shownFrame(), "終");
    EXPECT_FALSE(window.running);
    EXPECT_EQ(window.availability(), "Shuffle Test Load Reset Replay");
}

TEST_F(ReaderTest, AvailabilityAfterEveryEvent)
{
    struct Step
    {
        const char* event;
        std::function<void()> run;
        const char* expected;
    };
    // The steps form one continuous session, and each expectation depends on the state left by the
    // steps before it. After the test run Shuffle stays withdrawn until Reset brings the loaded
    // deck back.
    const std::vector<Step> steps = {
        {"load", [&] { loadDeck("\x82\xA0\r\n\x82\xA2\r\n"); }, "Shuffle Test Load Reset"},
        {"shuffle", [&] { reader.run(Command::Shuffle); }, "Start Shuffle Load Reset"},
        {"start", [&] { reader.run(Command::Start); }, "Reset Pause"},
        {"card over", [&] { window.playToEnd(); }, "Next Again Reset"},
        {"again", [&] { reader.run(Command::Again); }, "Reset Pause"},
        {"card over", [&] { window.playToEnd(); }, "Next Again Reset"},
        {"next, a card remains", [&] { reader.run(Command::Next); }, "Reset Pause"},
        {"card over", [&] { window.playToEnd(); }, "Next Again Reset"},
        {"next, deck finished", [&] { reader.run(Command::Next); },
         "Shuffle Test Load Reset Replay"},
        {"test", [&] { reader.run(Command::Test); }, "Pause"},
        {"card over", [&] { window.playToEnd(); }, "Next Again"},
        {"next, test run finished", [&] { reader.run(Command::Next); }, "Test Load Reset"},
        {"reset", [&] { reader.run(Command::Reset); }, "Shuffle Test Load Reset Replay"},
        {"shuffle", [&] { reader.run(Command::Shuffle); }, "Start Shuffle Load Reset"},
        {"start", [&] { reader.run(Command::Start); }, "Reset Pause"},
        {"reset mid-card", [&] { reader.run(Command::Reset); }, "Shuffle Test Load Reset Replay"},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(window.availability(), step.expected) << step.event;
    }
}

TEST_F(ReaderTest, CardOfTwoMoraeEndsNineIntervalsAfterShowChar)
{
    startGame("\x82\xA2\x82\xA4\r\n");
    // At 500 ms a frame, frames fall due at 500, 1000 and so on up to 4000, which makes eight by
    // 4499. The ninth interval ends at 4500 with "次", and only then does the timer stop and Next
    // become available.
    window.advance(4499);
    EXPECT_EQ(window.shown.size(), 1u + 1u + 8u); // title, start, eight frames
    EXPECT_FALSE(window.isAvailable(Command::Next));
    window.advance(1);
    EXPECT_EQ(window.shownFrame(), "次");
    EXPECT_EQ(window.shown.back().at, 4500);
    EXPECT_TRUE(window.isAvailable(Command::Next));
    EXPECT_TRUE(window.isAvailable(Command::Again));
    EXPECT_FALSE(window.running);
}

TEST_F(ReaderTest, SliderChangeSlowsTheRestOfTheCardAtOnce)
{
    startGame();
    window.advance(1000);
    // A frame has just been shown at 1000. The new interval counts from there, so the next one is
    // due at 2000 and no longer at 1500.
    window.moveSlider(1000);
    EXPECT_EQ(window.speed, "1000");
    const std::size_t before = window.shown.size();
    window.advance(999);
    EXPECT_EQ(window.shown.size(), before);
    window.advance(1);
    EXPECT_EQ(window.shown.size(), before + 1);
    EXPECT_EQ(window.shown.back().at, 2000);

    // The same value again changes nothing.
    window.typeSpeed("typed");
    // The text "typed" serves as a marker: it would be overwritten if a move to the value already
    // set still rewrote the speed box.
    window.moveSlider(1000);
    EXPECT_EQ(window.speed, "typed");
}

TEST_F(ReaderTest, PauseKeepsThePictureAndThePauseMarkFollowsTheState)
{
    startGame();
    window.advance(1500);
    const std::string onScreen = window.shownFrame();
    reader.run(Command::Pause);
    EXPECT_TRUE(window.paused);
    // Ten intervals pass while paused, and none may show a frame or be made up for later: after
    // the second Pause, 500 ms bring exactly one new frame.
    window.advance(5000);
    EXPECT_EQ(window.shownFrame(), onScreen);
    reader.run(Command::Pause);
    EXPECT_FALSE(window.paused);
    const std::size_t before = window.shown.size();
    window.advance(500);
    EXPECT_EQ(window.shown.size(), before + 1);

    // Paused, then reset: the next card starts unpaused.
    reader.run(Command::Pause);
    reader.run(Command::Reset);
    EXPECT_FALSE(window.paused);
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    EXPECT_FALSE(window.paused);
    // Pause works as a toggle. If the paused state had survived Reset, this first press would
    // resume the card instead of stopping it.
    reader.run(Command::Pause);
    EXPECT_TRUE(window.paused);
    EXPECT_FALSE(window.running);
}

TEST_F(ReaderTest, TypedSpeedIsCheckedBeforeStart)
{
    struct SpeedCase
    {
        std::string typed;
        bool accepted;
        int slider;
        std::string speedAfter;
        int interval;
    };
    // An accepted speed moves the slider to its whole part, and a slider that really moves
    // rewrites the text. From 500, typing 500.7 leaves the slider and the text alone, so the
    // interval rounds to 501. Typing 501.5 moves the slider to 501, the text becomes "501", and
    // the interval is 501 rather than 502. Refused texts are replaced by the slider's 500.
    const std::vector<SpeedCase> cases = {
        {"750", true, 750, "750", 750},
        {"500.7", true, 500, "500.7", 501},
        {"500.5", true, 500, "500.5", 500},
        {"501.5", true, 501, "501", 501}, // the slider moves and rewrites the text
        {"５００", true, 500, "５００", 500},
        {"1", true, 1, "1", 1},
        {"3000", true, 3000, "3000", 3000},
        {"", false, 500, "500", 500},
        {"0", false, 500, "500", 500},
        {"00", false, 500, "500", 500},
        {"0.9", false, 500, "500", 500},
        {"4000", false, 500, "500", 500},
        {"-5", false, 500, "500", 500},
        {"abc", false, 500, "500", 500},
        {"1e3", false, 500, "500", 500},
        {" 500", false, 500, "500", 500},
    };
    loadDeck(threeCards);
    for (const SpeedCase& c : cases) {
        reader.run(Command::Reset);
        // Every case must begin with the slider at 500, because the expected slider and text after
        // a refusal, and whether the slider moves at all, depend on it.
        window.moveSlider(500);
        reader.run(Command::Shuffle);
        // Cleared for each case, since the check below compares the whole list and an earlier
        // refusal would still be in it.
        window.messages.clear();
        window.typeSpeed(c.typed);
        reader.run(Command::Start);
        EXPECT_EQ(window.running, c.accepted) << c.typed;
        EXPECT_EQ(window.messages,
                  c.accepted ? Strings{} : Strings{"数値を入力して下さい\n（1～3000 ミリ秒）"})
            << c.typed;
        EXPECT_EQ(window.slider, c.slider) << c.typed;
        EXPECT_EQ(window.speed, c.speedAfter) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(window.interval, c.interval) << c.typed;
        } else {
            // A refused speed must stop Start before anything is shown, so the opening frame may
            // not appear.
            EXPECT_NE(window.shownFrame(), "始") << c.typed;
        }
    }
}

TEST_F(ReaderTest, AutoReadsTheWholeDeckWithoutAKeyPress)
{
    reader.toggleAuto();
    EXPECT_TRUE(window.autoOn);
    startGame();
    // With auto on the timer keeps running from card to card, so a single playToEnd covers the
    // whole deck instead of stopping at the first "次".
    window.playToEnd();
    EXPECT_EQ(window.count, "0");
    ASSERT_GE(window.shown.size(), 2u);
    // "終" replaces the last "次" within the same tick.
    EXPECT_EQ(window.shown.back().frame, "終");
    EXPECT_EQ(window.shown[window.shown.size() - 2].frame, "次");
    EXPECT_EQ(window.shown.back().at, window.shown[window.shown.size() - 2].at);

    // Each card's first frame comes one interval after the previous card's "次".
    for (std::size_t i = 1; i + 1 < window.shown.size(); ++i) {
        if (window.shown[i - 1].frame == "次" && window.shown[i].frame != "終") {
            EXPECT_EQ(window.shown[i].at - window.shown[i - 1].at, 500);
        }
    }
    reader.toggleAuto();
    EXPECT_FALSE(window.autoOn);
}

TEST_F(ReaderTest, EveryTickShowsTheFrameThatWasPreparedForIt)
{
    startGame();
    window.advance(1200);
    reader.run(Command::Pause);
    window.advance(3000);
    reader.run(Command::Pause);
    window.playToEnd();
    EXPECT_TRUE(window.prepared->isEmpty()); // nothing is due after the card
    reader.run(Command::Again);
    // Rereading begins with the card's own first frame; "始" belongs to the start of a game and is
    // not shown again.
    EXPECT_EQ(window.prepared->name, "、");
    window.moveSlider(20);
    window.playToEnd();
    reader.toggleAuto();
    // Auto was switched on while the card was over, so this one Next carries the reading through
    // the remaining cards to "終".
    reader.run(Command::Next);
    window.playToEnd();
    EXPECT_EQ(window.shownFrame(), "終");
    // Checked once at the end, so it covers the pause, the repeated card, the speed change and the
    // auto run together.
    EXPECT_EQ(window.unpreparedFrames, 0);

    reader.run(Command::Reset);
    EXPECT_TRUE(window.prepared->isEmpty());
}

TEST_F(ReaderTest, TheFramesAfterThePreparedOneAreToldASecondAhead)
{
    startGame();
    // At most `count`, as far as the card goes.
    const auto expectAfter = [&](std::size_t most) {
        const std::int32_t next = reader.frameIndex();
        const std::size_t left = static_cast<std::size_t>(reader.cardFrames().size() - next - 1);
        const std::size_t count = std::min(most, left);
        // A failed ASSERT leaves only this lambda, which is enough to keep the loop below from
        // indexing past the list.
        ASSERT_EQ(window.preparedAfter.size(), count);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(window.preparedAfter[i], reader.cardFrames().at(next + 1 + std::int32_t(i)));
    };
    // At 500 ms a frame: the prepared one stays 500 ms, and one more makes a second.
    EXPECT_EQ(window.preparedInterval, 500);
    expectAfter(1);
    // A new speed mid-card: the frames ahead are told again at once.
    window.moveSlider(100);
    EXPECT_EQ(window.preparedInterval, 100);
    // At 100 ms a frame, the prepared frame and nine more fill the second.
    expectAfter(9);
    window.advance(600);
    expectAfter(9);
    window.playToEnd();
    reader.run(Command::Again);
    expectAfter(9);
}

TEST_F(ReaderTest, WithPagesACardTheClickStartsBeginsTheLeadAfterIt)
{
    reader.setStartLead(300);
    loadDeck(threeCards);
    reader.run(Command::Shuffle);
    const std::int64_t start = window.now;
    reader.run(Command::Start);
    EXPECT_EQ(window.shownFrame(), "題"); // 始 waits for the lead, prepared
    EXPECT_EQ(window.prepared->name, "始");
    ASSERT_FALSE(window.preparedAfter.empty());
    EXPECT_EQ(window.preparedAfter.front(), reader.cardFrames().at(0));
    window.playToEnd();
    // 始 the lead after the click, then the card at the speed (500 ms).
    std::vector<std::pair<std::string, std::int64_t>> opening;
    // Frames shown up to the click, such as the title, are skipped, and only the first three after
    // it are kept. Their times are relative to the click: 300 for the lead, then 300 + 500 = 800
    // and 800 + 500 = 1300.
    for (const auto& shown : window.shown) {
        if (shown.at > start && opening.size() < 3)
            opening.emplace_back(shown.frame, shown.at - start);
    }
    EXPECT_EQ(opening, (std::vector<std::pair<std::string, std::int64_t>>{
                           {"始", 300}, {"、", 800}, {"壱", 1300}}));
    EXPECT_EQ(window.unpreparedFrames, 0);

    // 次の札 at 100 ms a frame: the first frame the lead after the click, not
    // one interval.
    window.moveSlider(100);
    const std::int64_t click = window.now;
    const std::size_t before = window.shown.size();
    reader.run(Command::Next);
    window.playToEnd();
    // Guards the two index accesses below, which need at least two frames shown since the click.
    ASSERT_GT(window.shown.size(), before + 2);
    EXPECT_EQ(window.shown[before].at - click, 300);
    EXPECT_EQ(window.shown[before + 1].at - window.shown[before].at, 100);

    // Without pages, nothing waits: 始 at the click.
    reader.setStartLead(0);
    reader.run(Command::Reset);
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    EXPECT_EQ(window.shownFrame(), "始");
}

TEST_F(ReaderTest, AgainRereadsTheSameCardAndKeepsTheCount)
{
    startGame();
    window.playToEnd();
    reader.run(Command::Next);
    window.playToEnd();
    // Taken from the second card, so a repeat that fell back to the first card would be caught by
    // the index check, even if both cards had equal text.
    const Strings firstReading = moraeOfLastCard();
    reader.run(Command::Again);
    EXPECT_EQ(window.count, "2");
    EXPECT_EQ(reader.cardIndex(), 1);
    window.playToEnd();
    EXPECT_EQ(moraeOfLastCard(), firstReading);
}

TEST_F(ReaderTest, TestReadsOneCardAndGivesLoadAndResetBack)
{
    reader.run(Command::Test);
    EXPECT_EQ(window.count, "1");
    EXPECT_TRUE(reader.testRun());
    EXPECT_FALSE(window.isAvailable(Command::Load));
    window.playToEnd();
    EXPECT_EQ(moraeOfLastCard(), (Strings{"て", "す", "と"}));
    reader.run(Command::Next);
    EXPECT_EQ(window.count, "0");
    EXPECT_EQ(window.shownFrame(), "終");
    EXPECT_FALSE(reader.testRun());
    EXPECT_FALSE(window.isAvailable(Command::Shuffle));
    EXPECT_TRUE(window.isAvailable(Command::Load));
    EXPECT_TRUE(window.isAvailable(Command::Reset));
}

TEST_F(ReaderTest, TestAfterALoadReadsTheTestCard)
{
    loadDeck(threeCards);
    // Three cards leave the cursor at 3, one past the last index. Test must still read its own
    // card from there and not one of the loaded deck.
    EXPECT_EQ(reader.lineCursor(), 3);
    reader.run(Command::Test);
    window.playToEnd();
    EXPECT_EQ(moraeOfLastCard(), (Strings{"て", "す", "と"}));
}

TEST_F(ReaderTest, ResetAfterATestReturnsToTheLoadedDeck)
{
    loadDeck(threeCards);
    reader.run(Command::Test);
    window.playToEnd();
    reader.run(Command::Next);
    EXPECT_EQ(window.shownFrame(), "終");
    EXPECT_FALSE(window.isAvailable(Command::Shuffle));
    reader.run(Command::Reset);
    EXPECT_EQ(window.count, "3");
    EXPECT_EQ(reader.deck().size(), 3);
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    EXPECT_TRUE(window.running);
    // Three and not four: the test card must not linger in the order of the next game.
    EXPECT_EQ(reader.readingOrder().size(), 3);
}

TEST_F(ReaderTest, MissingTestDeckIsRefusedWithAMessage)
{
    // Removed after startUp has run, so the refusal shows that the file is read when Test is
    // pressed and not kept from the start.
    std::filesystem::remove(folder.path() / "50" / "TEST.krt");
    const std::string before = window.availability();
    reader.run(Command::Test);
    ASSERT_EQ(window.messages.size(), 1u);
    // rfind with position 0 matches only at the very beginning, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(window.messages[0].rfind("テスト用のかるたファイルを読み込めませんでした。\n", 0),
              0u);
    EXPECT_NE(window.messages[0].find("TEST.krt"), std::string::npos);
    EXPECT_EQ(window.count, "0");
    EXPECT_FALSE(reader.testRun());
    EXPECT_FALSE(window.running);
    EXPECT_EQ(window.availability(), before);
}

// The pages fetch every picture the reading can show before it is due:
// テスト's card is read from its own file, with or without a deck.
TEST_F(ReaderTest, FrameNamesHoldTheDeckAndTheTestCard)
{
    // Exactly one occurrence is required, so a picture needed by both the deck and the test card
    // must be listed once.
    const auto has = [](const Strings& names, const std::string& name) {
        return std::count(names.begin(), names.end(), name) == 1;
    };
    for (const std::string name : {"題", "始", "終", "次", "て", "す", "と"})
        EXPECT_TRUE(has(reader.frameNames(), name)) << "no deck: " << name;
    loadDeck("\x82\xC4\x82\xA0\r\n"); // てあ: て in both
    for (const std::string name : {"て", "あ", "す", "と"})
        EXPECT_TRUE(has(reader.frameNames(), name)) << "a deck: " << name;
    std::filesystem::remove(folder.path() / "50" / "TEST.krt");
    // "て" also occurs in the loaded deck and so stays listed without the test file, while "す" came
    // from that file alone.
    EXPECT_TRUE(has(reader.frameNames(), "て"));
    EXPECT_FALSE(has(reader.frameNames(), "す")) << "the test card's file is gone";
}

TEST_F(ReaderTest, LoadNeverLosesTheLoadedDeck)
{
    loadDeck(threeCards);
    reader.run(Command::Shuffle);

    EXPECT_EQ(reader.deck().size(), 3);
    EXPECT_EQ(reader.readingOrder().size(), 3);
    EXPECT_EQ(window.count, "3");
    EXPECT_TRUE(window.messages.empty());

    loadDeck("\x82\xA0\r\n\x82\x20\r\n", "broken.krt");
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].rfind("かるたファイルを読み込めませんでした。\nbroken.krt\n", 0),
              0u);
    EXPECT_NE(window.messages[0].find("2行目"), std::string::npos);
    EXPECT_EQ(reader.deck().size(), 3);
    EXPECT_EQ(reader.cardCount(), 3);
    EXPECT_EQ(reader.readingOrder().size(), 3);
    EXPECT_EQ(window.count, "3");
    EXPECT_EQ(window.deckChanges, 1); // the views keep the old deck's pictures

    loadDeck("\x82\xA0\r\n", "one.krt");
    EXPECT_EQ(reader.deck().entries(), Strings{"あ"});
    // A successful load empties the reading order, which belonged to the previous deck.
    EXPECT_EQ(reader.readingOrder().size(), 0);
    EXPECT_EQ(window.count, "1");
    EXPECT_EQ(reader.cardCount(), 1);
    EXPECT_EQ(window.deckChanges, 2);
}

// A page reads a large deck beside its refreshes, and hands the reader what it
// read: the same as a load, and nothing while Load is not offered.
TEST_F(ReaderTest, ADeckReadElsewhereIsAdoptedAsALoadWouldBe)
{
    DeckRead read = readDeck(folder.write("three.krt", threeCards));
    ASSERT_FALSE(read.failure);
    startGame("\x82\xA0\r\n");
    // A card is being read and Load is not offered, so the call is ignored without a message. The
    // same read is handed over again after Reset, so it is moved only in that second call.
    reader.adoptDeck("three.krt", read);
    EXPECT_EQ(reader.deck().size(), 1);
    EXPECT_TRUE(window.messages.empty());

    reader.run(Command::Reset);
    reader.adoptDeck("three.krt", std::move(read));
    EXPECT_EQ(reader.deck().entries(), (Strings{"あ", "いう", "えお"}));
    EXPECT_EQ(window.count, "3");

    DeckRead broken = readDeck(folder.write("broken.krt", "\x82\xA0\r\n\x82\x20"));
    EXPECT_EQ(broken.deck.size(), 0);
    // The message uses the name passed here, not that of the file on disk, which was broken.krt.
    reader.adoptDeck("壊れた札.krt", std::move(broken));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0],
              "かるたファイルを読み込めませんでした。\n壊れた札.krt\n2行目: Shift_JIS "
              "として読み取れない文字があります。");
    EXPECT_EQ(reader.deck().size(), 3);
}

TEST_F(ReaderTest, ALoadedDeckMustBeShuffledBeforeItCanStart)
{
    // Load, Shuffle, Load: the new deck has no reading order yet, so Start
    // would read empty cards to the end.
    loadDeck(threeCards);
    reader.run(Command::Shuffle);
    loadDeck("\x82\xA0\r\n", "one.krt");
    EXPECT_FALSE(window.isAvailable(Command::Start));
    EXPECT_TRUE(window.isAvailable(Command::Shuffle));

    // The same after Reset and Shuffle.
    reader.run(Command::Reset);
    reader.run(Command::Shuffle);
    loadDeck(threeCards);
    EXPECT_FALSE(window.isAvailable(Command::Start));

    // A failed Load changes nothing.
    reader.run(Command::Shuffle);
    loadDeck("\x82\x20", "broken.krt");
    EXPECT_TRUE(window.isAvailable(Command::Start));
    reader.run(Command::Start);
    window.playToEnd();
    // Either card may come first after the shuffle, so the expected number of morae is taken from
    // the first entry of the reading order.
    EXPECT_EQ(moraeOfLastCard().size(), reader.readingOrder().at(0) == "あ" ? 1u : 2u);
}

TEST_F(ReaderTest, TestReadsTheTestCardAfterTheLargestDeck)
{
    std::string full;
    // Fills the deck to TextList::maxSize, 32767 cards, so the test card cannot simply become one
    // more entry. Test must still read it and show no message.
    for (int i = 0; i < TextList::maxSize; ++i)
        full += "\x82\xA0\r\n";
    loadDeck(full);
    EXPECT_EQ(window.count, "32767");
    reader.run(Command::Test);
    EXPECT_TRUE(window.messages.empty());
    window.playToEnd();
    EXPECT_EQ(moraeOfLastCard(), (Strings{"て", "す", "と"}));
}

TEST_F(ReaderTest, TheIntervalNeverPassesTheSlowestSpeed)
{
    loadDeck(threeCards);
    reader.run(Command::Shuffle);
    window.moveSlider(3000);
    // The whole part, 3000, is within range, so Start accepts it. Rounding would give 3001, one
    // more than the slowest speed, and the interval has to stay at 3000.
    window.typeSpeed("3000.7");
    reader.run(Command::Start);
    EXPECT_TRUE(window.running);
    EXPECT_EQ(window.interval, 3000);
}

TEST_F(ReaderTest, TheGameEndsOnceTheCountReachesZeroOrIsNoNumber)
{
    struct CountCase
    {
        const char* deck;
        const char* typed; // written into the count box before the first Next; nullptr keeps it
        int nextsToEnd;
    };
    // Each Next takes one off the number in the count box and ends the game at zero. A typed 2
    // goes to 1 and then 0, which is two presses. The full-width 5 needs five, the last two cards
    // being empty. Text that is no number, or a negative one, ends the game at the first press.
    const std::vector<CountCase> cases = {
        {"", nullptr, 1},     // an empty deck reads one empty card, then ends
        {threeCards, "2", 2}, // a smaller typed count shortens the game
        {threeCards, "", 1},  // an emptied box ends the game
        {threeCards, "abc", 1}, {threeCards, "-4", 1},
        {threeCards, "５", 5}, // a larger count reads empty cards past the deck
    };
    for (const CountCase& c : cases) {
        reader.run(Command::Reset);
        startGame(c.deck);
        window.playToEnd();
        if (c.typed != nullptr)
            window.typeCount(c.typed);
        int nexts = 0;
        // The limit of 10 lies above the largest expected count, so a game that never ends fails
        // the check below instead of looping forever.
        while (window.shownFrame() != "終" && nexts < 10) {
            reader.run(Command::Next);
            ++nexts;
            window.playToEnd();
        }
        EXPECT_EQ(nexts, c.nextsToEnd) << c.typed;
        EXPECT_EQ(window.count, "0") << c.typed;
        EXPECT_EQ(reader.cardIndex(), 0);
    }
}

TEST_F(ReaderTest, ResetMidCardStopsAndKeepsTheDeck)
{
    startGame();
    window.advance(1200);
    reader.run(Command::Reset);
    EXPECT_FALSE(window.running);
    EXPECT_EQ(window.shownFrame(), "題");
    EXPECT_EQ(window.count, "3");
    EXPECT_EQ(reader.cardFrames().size(), 0);
    EXPECT_EQ(reader.frameIndex(), 0);
    // Time goes on after Reset to show that no tick of the interrupted card is still pending and
    // replaces the title.
    window.advance(5000);
    EXPECT_EQ(window.shownFrame(), "題");

    // No load comes before this: the deck kept by Reset must be enough for a new game.
    reader.run(Command::Shuffle);
    reader.run(Command::Start);
    window.playToEnd();
    EXPECT_EQ(window.shownFrame(), "次");
}

TEST_F(ReaderTest, AStrayTickNeverReadsPastTheFrameList)
{
    const std::size_t before = window.shown.size();
    // Called directly with no card started, so the frame list is empty. The tick must neither show
    // a frame nor advance the index.
    reader.frameTick();
    EXPECT_EQ(window.shown.size(), before);
    EXPECT_EQ(reader.frameIndex(), 0);
}
