#pragma once

#include "core/countdown.h"
#include "core/text_list.h"
#include "core/window_ops.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yomiban {

inline constexpr std::string_view speedMessage = "数値を入力して下さい";
inline constexpr std::string_view loadFailedMessage = "かるたファイルを読み込めませんでした。";
inline constexpr std::string_view testDeckFailedMessage =
    "テスト用のかるたファイルを読み込めませんでした。";
inline constexpr std::string_view outOfMemoryReason = "メモリが足りません。";
inline constexpr std::string_view pauseCaption = "中断(&P)";
inline constexpr std::string_view resumeCaption = "再開(&P)";
inline constexpr std::string_view nextCaption = "次の札";
inline constexpr std::string_view autoNextCaption = "自動";

inline constexpr int defaultSpeed = 500;
inline constexpr int minimumSpeed = 1;
inline constexpr int maximumSpeed = 3000;

// The one reader of a main window: the deck, the reading order, the card being
// shown and every command. It reaches the window only through WindowOps, and
// each member runs one event of the window to completion.
class Reader
{
public:
    explicit Reader(WindowOps& window);

    void startUp();
    void load();
    // Load without the file dialog: reads `file` as Load reads the file the user
    // chose. Used for a deck named on the command line.
    void loadFile(const std::filesystem::path& file);
    void shuffle();
    void start();
    void next();
    void again();
    void test();
    void reset();
    void toggleAuto();
    void close();
    void pause();
    void sliderChange();
    void frameTick();
    // 暗記時間: starts the memorisation countdown, or starts it anew.
    void memorise();
    void countdownTick();

    // What the window and the tests may look at.
    std::int16_t cardIndex() const { return m_cardIndex; }
    std::int16_t frameIndex() const { return m_frameIndex; }
    std::int16_t lineCursor() const { return m_lineCursor; }
    std::int32_t cardCount() const { return m_cardCount; }
    bool testRun() const { return m_testRun; }
    const TextList& lstKrt() const { return m_lstKrt; }
    const TextList& lstShuffle() const { return m_lstShuffle; }
    const FrameList& lstCard() const { return m_lstCard; }
    const std::string& txtCard() const { return m_txtCard; }
    // The cards read in this game, in order; Again adds nothing. A card longer
    // than any real one is kept by its first 240 bytes and "…".
    const std::vector<std::string>& history() const { return m_history; }
    // Whether the last card of the history is the one being read now.
    bool historyHasCurrent() const { return m_historyHasCurrent; }
    bool countdownRunning() const { return m_countdown.running(); }

private:
    // A card's frame list and mora buffer, built before anything of the game
    // changes, so that a card that cannot be built leaves everything as it was.
    struct CardFrames
    {
        FrameList frames;
        std::string morae;
    };

    // Reads the card at cardIndex, or in the competitive reading its turn:
    // builds the frames and starts the frame timer.
    void showChar();
    // Applies the typed speed to the slider; refuses, with a message, a text that
    // is not a speed of 1 to 3000 milliseconds.
    bool checkAndApplySpeed();
    // Whether games follow the competitive turns; a test run never does.
    bool competitive() const;
    // Nothing, after the load-failure message, when the memory runs out.
    std::optional<CardFrames> buildCard(const std::string& cardText);
    std::optional<CardFrames> buildTurn(const Turn& turn);
    // The classic card, or the competitive turn, at cardIndex.
    std::optional<CardFrames> buildCard();
    // Shows "終" unless the last turn already did, and offers a new game.
    void finishDeck(bool showEnd);
    void showCountdown();
    // Reading a card or turn, and Reset, end the countdown and show the title
    // again; Load leaves it running.
    void cancelCountdown();
    void setHistory(std::vector<std::string> history, bool hasCurrent);
    static std::string historyEntry(std::string_view card);
    // Reads a built card or turn: ends the countdown, shows `firstPicture` (if
    // any) until the first tick and starts the frame timer.
    void playCard(CardFrames card, std::string_view firstPicture = {});
    void showLoadFailure(const std::string& detail);
    // Switches commands in the order given.
    void switchCommands(std::initializer_list<std::pair<Command, bool>> switches);
    void showFixedPicture(std::string_view frameName);
    void setCount(std::int64_t count);
    // The interval for the typed speed, or the slider's when the text is no speed.
    int typedInterval() const;
    void startFrameTimer();
    void finishCard();

    WindowOps& m_window;
    std::int16_t m_cardIndex = 0;
    std::int16_t m_frameIndex = 0;
    std::int16_t m_lineCursor = 0;
    std::int32_t m_cardCount = 0;
    bool m_testRun = false;
    // The turn being read ends the game with "終".
    bool m_lastTurn = false;
    // The timer runs at a frame's hold (or Auto's turn gap), not at the speed.
    bool m_holding = false;
    std::vector<std::int32_t> m_shuffleOrder = std::vector<std::int32_t>(257, 0);
    TextList m_lstKrt;
    TextList m_lstShuffle;
    FrameList m_lstCard;
    std::string m_txtCard;
    Countdown m_countdown;
    std::vector<std::string> m_history;
    bool m_historyHasCurrent = false;
};

} // namespace yomiban
