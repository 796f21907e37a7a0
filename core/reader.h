#pragma once

#include "core/card_selection.h"
#include "core/command.h"
#include "core/countdown.h"
#include "core/history.h"
#include "core/reader_phase.h"
#include "core/reader_view.h"
#include "core/reading_order.h"
#include "core/speed.h"
#include "core/text_list.h"
#include "core/turns.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yomiban {

// Start and Test refuse a typed text that is no speed with this message, which
// says what a speed is: "数値を入力して下さい" and, on a second line, the range.
std::string speedMessage();

inline constexpr std::string_view loadFailedMessage = "かるたファイルを読み込めませんでした。";
inline constexpr std::string_view testDeckFailedMessage =
    "テスト用のかるたファイルを読み込めませんでした。";
inline constexpr std::string_view outOfMemoryReason = "メモリが足りません。";
inline constexpr std::string_view noCardChosenMessage =
    "読む札が選ばれていません。設定 → 札の選択 で札を選んで下さい。";
inline constexpr std::string_view noBlankCardsMessage =
    "選んだ札のほかに札がないため、空札は加えられません。";
inline constexpr std::string_view selectionResetMessage =
    "新しい札を読み込んだため、札の選択を解除しました。すべての札を読みます（空札なし）。";

// A deck file's lines as read, or why it could not be read (the reason the
// load failure message gives after the file's name).
struct DeckRead
{
    TextList deck;
    std::int16_t cursor = 0;
    std::optional<std::string> failure;
};

// Reads a deck file whole; never throws for a bad file.
DeckRead readDeck(const std::filesystem::path& file);

// The one reader of a main window: the deck, the reading order, the card being
// read and every command. The window sends it events (a command, a typed
// speed, a tick) and it answers through its ReaderView; each event runs to
// completion. Which commands are offered follows from the phase alone
// (availabilityIn), and run() obeys only those.
class Reader
{
public:
    // How far ahead of the ticks the view is told a card's frames.
    static constexpr int framesAheadMs = 1000;

    // `programFolder` holds the picture folder and the test deck.
    Reader(ReaderView& view, std::filesystem::path programFolder);

    // The state the window opens with: the title, a count of 0, Test, Load
    // and Reset offered.
    void startUp();
    // Runs the command if it is offered; Load needs its file: loadDeck().
    void run(Command command);
    // Load with the file the user chose, or one named on the command line;
    // ignored unless Load is offered. A file that cannot be read as a deck
    // loses nothing and says so.
    void loadDeck(const std::filesystem::path& file);
    // The same with a deck read elsewhere, while the window went on (a page
    // reads a large file beside its refreshes): `fileName` as the messages
    // name it.
    void adoptDeck(const std::string& fileName, DeckRead read);
    bool available(Command command) const;

    // Input from the window's controls.
    void speedTyped(std::string text) { m_speedText = std::move(text); }
    void countEdited(std::string text) { m_countText = std::move(text); }
    // The slider moved (by the user, or as the reader set it): the speed box
    // follows, and so does the timer unless a frame is being held.
    void sliderMoved(int value);
    void toggleAuto();
    // 競技の読み方 and its timings.
    void setCompetitive(bool on) { m_competitive = on; }
    void setCompetitiveSettings(const CompetitiveSettings& settings) { m_settings = settings; }
    // 札の選択: the cards the next 札をきる puts into the reading order, and its
    // 空札. Numbers the deck does not have are left out; a selection of every
    // card counts as none. Loading a deck resets it to every card.
    void setSelection(CardSelection selection);
    // The practice mark: each card's frames from the one at which it became
    // certain (its 決まり字 among the cards still to come was read) carry
    // Frame::certainMark. Off at first.
    void setCertainMark(bool on) { m_certainMark = on; }
    // While pages in the hall follow the reading, a card a click starts
    // begins this long after the click (at least one interval), on every
    // view alike, so that its first frame reaches the pages in time; 0 (no
    // page) changes nothing.
    void setStartLead(int milliseconds) { m_startLeadMs = std::max(0, milliseconds); }

    // The frame timer's tick.
    void frameTick();
    // 暗記時間: starts the memorisation countdown, or starts it anew; `nowMs`
    // on the monotonic clock.
    void memorise(std::int64_t nowMs);
    void countdownTick(std::int64_t nowMs);

    // What the window and the tests may look at.
    Phase phase() const { return m_phase; }
    std::int16_t cardIndex() const { return m_cardIndex; }
    std::int16_t frameIndex() const { return m_frameIndex; }
    std::int16_t lineCursor() const { return m_lineCursor; }
    std::int32_t cardCount() const { return m_cardCount; }
    bool testRun() const { return m_testRun; }
    const std::string& countText() const { return m_countText; }
    const std::string& speedText() const { return m_speedText; }
    int slider() const { return m_slider; }
    bool autoNext() const { return m_auto; }
    bool competitiveOn() const { return m_competitive; }
    const CompetitiveSettings& competitiveSettings() const { return m_settings; }
    const TextList& deck() const { return m_deck; }
    const TextList& readingOrder() const { return m_order; }
    // Every frame the reading can show until the next deck is loaded: the
    // deck's and those of テスト's card, read from its file now (none of it
    // when the file cannot be read: テスト says so when it is chosen).
    std::vector<std::string> frameNames() const;
    // Each card of the reading order of a game: its number and 空札 mark.
    const ReadingOrder& orderCards() const { return m_orderCards; }
    const CardSelection& selection() const { return m_selection; }
    bool certainMarkOn() const { return m_certainMark; }
    // The cards the last game read, which 感想戦 reads again.
    const ReadingOrder& lastGame() const { return m_lastGame; }
    const FrameList& cardFrames() const { return m_cardFrames; }
    const History& history() const { return m_history; }
    bool countdownRunning() const { return m_countdown.running(); }

private:
    void shuffle();
    void start();
    void next();
    void again();
    void test();
    std::filesystem::path testDeckPath() const;
    void reset();
    void pause();
    void replay();

    void setPhase(Phase phase);
    // Where a game that ended or was reset leaves the reader: 感想戦 is offered
    // once a card was read.
    Phase phaseAfterGame() const;
    // Reads the first card of the reading order as a new game (or a 感想戦).
    void beginGame(bool replay);
    // Adds the card at cardIndex to the history (and to the last game).
    void recordCard(bool first);
    // Marks the card's frames from the one at which it becomes certain.
    void markCertainFrames(FrameList& frames) const;
    void publishAvailability();
    // Reads the card at cardIndex, or in the competitive reading its turn.
    void readCard();
    // Start and Test check the typed speed first: a text that is no speed of
    // 1 to 3000 milliseconds is refused with a message.
    bool checkAndApplySpeed();
    void setSlider(int value);
    void setSpeedText(std::string text);
    void setCount(std::string text);
    // Whether games follow the competitive turns; a test run never does.
    bool competitive() const;
    // A card's or turn's frames, built before anything of the game changes,
    // so that a card that cannot be built leaves everything as it was;
    // nothing, after the load-failure message, when the memory runs out.
    std::optional<FrameList> buildCard(std::string_view cardText);
    std::optional<FrameList> buildTurn(const Turn& turn);
    // The classic card, or the competitive turn, at cardIndex.
    std::optional<FrameList> buildCard();
    // Reads built frames: ends the countdown, shows `firstPicture` (if any)
    // until the first tick and starts the frame timer.
    void playCard(FrameList frames, std::string_view firstPicture = {});
    // The card's next frame to the view, and the frames that follow it.
    void prepareNextFrame();
    // The frames after `next` to the view, at the speed now.
    void tellFramesAfter(const Frame& next);
    void startFrameTimer();
    void finishCard();
    // Shows "終" unless the last turn already did, and ends the game.
    void finishDeck(bool showEnd);
    void showCountdown(std::int64_t nowMs);
    // Reading a card or turn, and Reset, end the countdown and show the title
    // again; Load leaves it running.
    void cancelCountdown();
    void showLoadFailure(const std::string& detail);
    void showFixedPicture(std::string_view frameName);

    ReaderView& m_view;
    std::filesystem::path m_programFolder;
    Phase m_phase = Phase::Opened;
    bool m_testRun = false;
    std::optional<Availability> m_shownAvailability;

    std::int16_t m_cardIndex = 0;
    std::int16_t m_frameIndex = 0;
    std::int16_t m_lineCursor = 0;
    std::int32_t m_cardCount = 0;
    // The turn being read ends the game with "終".
    bool m_lastTurn = false;
    // The timer runs at a frame's hold (or Auto's turn gap), not at the speed.
    bool m_holding = false;
    // The fixed picture (始) a card starts with, while the lead before it runs.
    std::optional<std::string> m_leadPicture;
    int m_startLeadMs = 0;
    std::vector<std::int32_t> m_shuffleOrder = std::vector<std::int32_t>(257, 0);
    TextList m_deck;
    TextList m_order;
    ReadingOrder m_orderCards;
    CardSelection m_selection;
    ReadingOrder m_lastGame;
    // The game being read is a 感想戦, which leaves the last game as it was.
    bool m_replay = false;
    bool m_certainMark = false;
    FrameList m_cardFrames;
    Countdown m_countdown;
    History m_history;

    // What the window's controls hold, as the user or the reader last set it.
    std::string m_countText = "0";
    std::string m_speedText = std::to_string(defaultSpeed);
    int m_slider = defaultSpeed;
    bool m_auto = false;
    bool m_competitive = false;
    CompetitiveSettings m_settings;
};

} // namespace yomiban
