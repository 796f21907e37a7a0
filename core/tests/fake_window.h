#pragma once

#include "core/window_ops.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace yomiban {
class Reader;
}

// A window that remembers what the reader told it and whose timer a test moves
// by hand, in milliseconds of a clock of its own.
class FakeWindow : public yomiban::WindowOps
{
public:
    explicit FakeWindow(std::filesystem::path programFolder);
    void attach(yomiban::Reader& reader) { m_reader = &reader; }

    void showPicture(const yomiban::Frame& frame) override;
    void prepareFrame(const yomiban::Frame& frame) override;
    void setAvailable(yomiban::Command command, bool available) override;
    std::string countText() const override { return count; }
    void setCountText(const std::string& text) override { count = text; }
    std::string speedText() const override { return speed; }
    void setSpeedText(const std::string& text) override { speed = text; }
    int sliderValue() const override { return slider; }
    void setSliderValue(int value) override;
    void startTimer() override;
    void stopTimer() override { running = false; }
    bool timerRunning() const override { return running; }
    void setTimerInterval(int milliseconds) override;
    bool isChecked(yomiban::CheckMark mark) const override;
    void setChecked(yomiban::CheckMark mark, bool checked) override;
    void setCaption(yomiban::Caption caption, const std::string& text) override;
    yomiban::CompetitiveSettings competitiveSettings() const override { return settings; }
    std::int64_t monotonicMs() const override { return now; }
    void showCountdown(const yomiban::Countdown::View& view) override;
    void setCountdownTimer(std::optional<std::int64_t> atMs) override { m_countdownAt = atMs; }
    void historyChanged() override { ++historyChanges; }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    std::optional<std::filesystem::path> askDeckFile() override { return nextDeckFile; }
    std::filesystem::path programFolder() const override { return m_programFolder; }
    void endProgram() override { ended = true; }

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
    std::string nextCaption = "次の札";
    std::string pauseCaption = "中断(&P)";
    std::vector<std::string> messages;
    std::optional<std::filesystem::path> nextDeckFile;
    bool ended = false;
    yomiban::CompetitiveSettings settings;
    // The countdown views shown, with the time each appeared.
    std::vector<std::pair<yomiban::Countdown::View, std::int64_t>> countdown;
    int historyChanges = 0;
    std::int64_t now = 0;

private:
    yomiban::Reader* m_reader = nullptr;
    std::filesystem::path m_programFolder;
    std::array<bool, yomiban::commandCount> m_available{};
    std::array<bool, 4> m_checked{false, true, false, false};
    std::int64_t m_nextTickAt = 0;
    bool m_inTick = false;
    std::optional<std::int64_t> m_countdownAt;
};
