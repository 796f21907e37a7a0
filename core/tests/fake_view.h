#pragma once

#include "core/reader_view.h"
#include "core/turns.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace yomiban {
class Reader;
}

// A window that remembers what the reader showed it, sends the reader what a
// user would type, and whose timer a test moves by hand, in milliseconds of a
// clock of its own.
class FakeView : public yomiban::ReaderView
{
public:
    void attach(yomiban::Reader& reader) { m_reader = &reader; }

    void showFrame(const yomiban::Frame& frame) override;
    void prepareFrame(const yomiban::Frame& frame) override;
    void showAvailability(const yomiban::Availability& available) override
    {
        m_available = available;
    }
    void showCount(const std::string& text) override { count = text; }
    void showSpeed(const std::string& text) override { speed = text; }
    void showSlider(int value) override { slider = value; }
    void showAuto(bool on) override { autoOn = on; }
    void showPaused(bool on) override { paused = on; }
    void startTimer() override;
    void stopTimer() override { running = false; }
    void setTimerInterval(int milliseconds) override;
    void showCountdown(const yomiban::Countdown::View& view) override;
    void setCountdownTimer(std::optional<std::int64_t> atMs) override { m_countdownAt = atMs; }
    void historyChanged() override { ++historyChanges; }
    void deckChanged() override { ++deckChanges; }
    void prepareFramesAfter(const std::vector<yomiban::Frame>& frames, int intervalMs) override
    {
        preparedAfter = frames;
        preparedInterval = intervalMs;
    }
    void showMessage(const std::string& text) override { messages.push_back(text); }

    // What a user does with the window's controls.
    void typeSpeed(const std::string& text);
    void typeCount(const std::string& text);
    void moveSlider(int value);
    void setCompetitive(bool on);
    void setSettings(const yomiban::CompetitiveSettings& timings);

    // Lets `milliseconds` pass, firing every tick that falls due.
    void advance(std::int64_t milliseconds);
    // Fires ticks until the timer stops; returns how many fired.
    int playToEnd();

    // The names of the commands that are on, in the order of Command, e.g.
    // "Shuffle Test Load Reset".
    std::string availability() const;
    bool isAvailable(yomiban::Command command) const;
    // The name of the frame on screen ("" when cleared).
    std::string shownFrame() const;
    // Frame names shown so far, with the time each appeared.
    struct Shown
    {
        std::string frame;
        std::int64_t at;
    };

    std::vector<Shown> shown;
    // The frame last prepared; the next tick must show exactly this one.
    std::optional<yomiban::Frame> prepared;
    // Ticks that showed a frame other than the one prepared for them.
    int unpreparedFrames = 0;
    std::string count = "0";
    std::string speed = "500";
    int slider = 500;
    bool running = false;
    int interval = 500;
    bool autoOn = false;
    bool paused = false;
    std::vector<std::string> messages;
    yomiban::CompetitiveSettings settings;
    // The countdown views shown, with the time each appeared.
    std::vector<std::pair<yomiban::Countdown::View, std::int64_t>> countdown;
    int historyChanges = 0;
    int deckChanges = 0;
    // The frames told after the prepared one, and the interval then.
    std::vector<yomiban::Frame> preparedAfter;
    int preparedInterval = 0;
    std::int64_t now = 0;

protected:
    yomiban::Reader& reader() const { return *m_reader; }

private:
    yomiban::Reader* m_reader = nullptr;
    yomiban::Availability m_available{};
    std::int64_t m_nextTickAt = 0;
    bool m_inTick = false;
    std::optional<std::int64_t> m_countdownAt;
};
