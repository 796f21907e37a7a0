// The parts the reader is made of, each on its own: which commands each phase
// offers, the typed speed, the history of a game and the test card.

#include "core/deck_file.h"
#include "core/history.h"
#include "core/reader_phase.h"
#include "core/speed.h"
#include "core/test_card.h"
#include "core/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <string>

using namespace yomiban;

namespace {

// Lists the offered commands in the order of allCommands, separated by single spaces, so a whole
// phase is compared as one string. With just Reset and Pause offered, the result is "Reset Pause".
std::string offered(const Availability& available)
{
    // Looked up with indexOf(command), so these names must stay in the same order as the command
    // indices.
    static constexpr const char* names[] = {"Start", "Next",  "Again", "Shuffle", "Test",
                                            "Load",  "Reset", "Pause", "Replay"};
    std::string on;
    for (const Command command : allCommands) {
        if (!available[indexOf(command)])
            continue;
        // Appended in two steps: GCC 12 at -O3 warns (-Wrestrict) on " " + string.
        if (!on.empty())
            on += ' ';
        on += names[indexOf(command)];
    }
    return on;
}

} // namespace

TEST(ReaderPhase, EachPhaseOffersItsCommands)
{
    // The two columns differ in the last three phases alone: while a card is being read, paused or
    // over, a test run does not offer Reset.
    const struct
    {
        Phase phase;
        const char* game;
        const char* testRun;
    } cases[] = {
        {Phase::Opened, "Test Load Reset", "Test Load Reset"},
        {Phase::Unshuffled, "Shuffle Test Load Reset", "Shuffle Test Load Reset"},
        {Phase::AfterGame, "Shuffle Test Load Reset Replay", "Shuffle Test Load Reset Replay"},
        {Phase::ReloadedAfterShuffle, "Shuffle Load Reset", "Shuffle Load Reset"},
        {Phase::Shuffled, "Start Shuffle Load Reset", "Start Shuffle Load Reset"},
        {Phase::Reading, "Reset Pause", "Pause"},
        {Phase::Paused, "Reset Pause", "Pause"},
        {Phase::CardRead, "Next Again Reset", "Next Again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        EXPECT_EQ(offered(availabilityIn(c.phase, false)), c.game);
        EXPECT_EQ(offered(availabilityIn(c.phase, true)), c.testRun);
    }
}

TEST(Speed, TypedSpeedsAreAcceptedByTheirWholePartAndRoundedForTheTimer)
{
    // The whole part decides acceptance, but the interval is rounded from the full number, with
    // halves going to the even neighbour: 500.5 gives 500 and 501.5 gives 502. 3000.7 is accepted
    // as 3000 and would round to 3001, so the interval is held at 3000. A refused text falls back
    // to the slider's 700.
    const struct
    {
        const char* typed;
        std::optional<int> accepted;
        int interval; // with the slider at 700
    } cases[] = {
        {"750", 750, 750},
        {"500.7", 500, 501},
        {"500.5", 500, 500},
        {"501.5", 501, 502},
        {"５００", 500, 500},
        {"3000.7", 3000, 3000},
        {"1", 1, 1},
        {"0.9", std::nullopt, 700},
        {"0", std::nullopt, 700},
        {"3001", std::nullopt, 700},
        {"-5", std::nullopt, 700},
        {"", std::nullopt, 700},
        {"typed", std::nullopt, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(acceptedSpeed(c.typed), c.accepted);
        EXPECT_EQ(typedInterval(c.typed, 700), c.interval);
    }
}

TEST(History, KeepsTheCardsOfOneGameAndCutsAHugeOneBeforeACharacter)
{
    History history;
    history.startWith(1, "あ", false, "あ");
    history.add(7, "いう", true);
    EXPECT_EQ(history.cards(), (std::vector<std::string>{"あ", "いう"}));
    EXPECT_EQ(history.entries()[1], (HistoryEntry{7, "いう", true, ""}));
    EXPECT_TRUE(history.hasCurrent());
    EXPECT_FALSE(history.replay());
    history.finishCurrent();
    EXPECT_FALSE(history.hasCurrent());
    // Starting again drops both cards of the first game, and the fifth argument marks the new one
    // as a replay.
    history.startWith(3, "え", false, "え", true);
    EXPECT_EQ(history.cards(), std::vector<std::string>{"え"});
    EXPECT_TRUE(history.replay());
    history.clear();
    EXPECT_TRUE(history.cards().empty());
    EXPECT_FALSE(history.replay());

    // 81 three-byte characters: 243 bytes, cut after the 80th.
    std::string huge;
    for (int i = 0; i < 81; ++i)
        huge += "あ";
    // The cut has to fall between characters: 240 bytes hold exactly 80 of the three-byte ones,
    // and the ellipsis comes on top. The 240 letters below sit right at the limit and stay whole.
    const std::string entry = History::entryFor(huge);
    EXPECT_EQ(entry, huge.substr(0, 240) + "…");
    EXPECT_EQ(History::entryFor(std::string(240, 'a')), std::string(240, 'a'));
}

TEST(TestCard, IsWrittenAtTheCursorOrAtTheEndAndLeavesTheOrderGivenAsItWas)
{
    TempFolder folder;
    const auto testDeck = folder.write("TEST.krt", "\x82\xC4\x82\xB7\x82\xC6\r\n"); // てすと
    TextList order;
    for (const char* card : {"あ", "い", "う"})
        order.append(card);

    // Cursor 1 lies inside the order, so the second card is overwritten and the size stays 3.
    // Cursor 9 below lies past the end, so the card is appended. Both work on a copy, as the last
    // check of order shows.
    const TestOrder atCursor = withTestDeck(order, 1, testDeck);
    EXPECT_EQ(atCursor.order.entries(), (std::vector<std::string>{"あ", "てすと", "う"}));
    EXPECT_EQ(atCursor.lineCursor, 2);

    const TestOrder pastTheEnd = withTestDeck(order, 9, testDeck);
    EXPECT_EQ(pastTheEnd.order.entries(), (std::vector<std::string>{"あ", "い", "う", "てすと"}));
    EXPECT_EQ(order.entries(), (std::vector<std::string>{"あ", "い", "う"}));

    // A test deck that cannot be read must throw rather than hand back an order without the test
    // card.
    EXPECT_THROW(withTestDeck(order, 0, folder.path() / "missing.krt"), DeckError);
}
