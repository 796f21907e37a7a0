#pragma once

#include "core/countdown.h"
#include "core/frame.h"
#include "core/turns.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace yomiban {

// The commands that can be switched on and off. A command's button and menu
// item always switch together.
enum class Command
{
    Start,
    Next,
    Again,
    Shuffle,
    Test,
    Load,
    Reset,
    Pause,
};
inline constexpr std::size_t commandCount = static_cast<std::size_t>(Command::Pause) + 1;

enum class CheckMark
{
    Auto,
    Preset800,
    Preset1024,
    // 競技の読み方: games follow the turns of the competitive reading.
    Competitive,
};

enum class Caption
{
    NextButton,
    PauseItem,
};

// Everything the reader asks of its window. All texts are UTF-8.
class WindowOps
{
public:
    virtual ~WindowOps() = default;

    // Shows the frame's picture scaled to the picture box; a frame without a
    // picture is drawn as its name, and the empty frame clears the box.
    virtual void showPicture(const Frame& frame) = 0;
    // The frame the next tick will show, so that the window can load it ahead
    // of its time; the empty frame when no tick is to show one.
    virtual void prepareFrame(const Frame& frame) = 0;
    virtual void setAvailable(Command command, bool available) = 0;

    virtual std::string countText() const = 0;
    virtual void setCountText(const std::string& text) = 0;
    virtual std::string speedText() const = 0;
    virtual void setSpeedText(const std::string& text) = 0;

    virtual int sliderValue() const = 0;
    // Setting a value other than the current one runs Reader::sliderChange()
    // before returning; setting the same value does nothing.
    virtual void setSliderValue(int value) = 0;

    // While running, the timer calls Reader::frameTick() once per interval, the
    // first time one interval after it was started or its interval was set.
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
    virtual bool timerRunning() const = 0;
    virtual void setTimerInterval(int milliseconds) = 0;

    virtual bool isChecked(CheckMark mark) const = 0;
    virtual void setChecked(CheckMark mark, bool checked) = 0;
    virtual void setCaption(Caption caption, const std::string& text) = 0;
    // The timings of the competitive reading, as the user set them.
    virtual CompetitiveSettings competitiveSettings() const = 0;

    // Milliseconds of a monotonic clock: never set back, never adjusted.
    virtual std::int64_t monotonicMs() const = 0;
    // Shows the memorisation countdown where the pictures are shown, until the
    // next picture.
    virtual void showCountdown(const Countdown::View& view) = 0;
    // Calls Reader::countdownTick() once the monotonic clock reaches `atMs`;
    // nothing cancels the call.
    virtual void setCountdownTimer(std::optional<std::int64_t> atMs) = 0;
    // The cards read in this game (Reader::history()) changed.
    virtual void historyChanged() = 0;

    // A modal box with one OK button.
    virtual void showMessage(const std::string& text) = 0;
    // The file-open dialog for a deck; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> askDeckFile() = 0;
    // The folder that holds the program; the picture folder lies inside it.
    virtual std::filesystem::path programFolder() const = 0;
    virtual void endProgram() = 0;
};

} // namespace yomiban
