#pragma once

#include "core/command.h"
#include "core/countdown.h"
#include "core/frame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yomiban {

// Everything the reader shows: the window (and the tests' fake one) receives
// its output here and sends its input to the Reader as events. All texts are
// UTF-8.
class ReaderView
{
public:
    virtual ~ReaderView() = default;

    // Shows the frame's picture; a frame without a picture is drawn as its
    // name, and the empty frame clears the picture.
    virtual void showFrame(const Frame& frame) = 0;
    // The frame the next tick will show, so that it can be made ready ahead of
    // its time; the empty frame when no tick is to show one.
    virtual void prepareFrame(const Frame& frame) = 0;
    // The frames after the one prepared, as far as a second ahead, and how
    // long a frame without a hold stays: for a view that times frames ahead of
    // the ticks (the pages in the hall). Comes after each prepareFrame() of a
    // card's frame.
    virtual void prepareFramesAfter(const std::vector<Frame>& frames, int intervalMs) = 0;
    // Which commands are offered now; sent whenever that changes.
    virtual void showAvailability(const Availability& available) = 0;

    virtual void showCount(const std::string& text) = 0;
    virtual void showSpeed(const std::string& text) = 0;
    virtual void showSlider(int value) = 0;
    // Auto (自動で次の札) switched on or off.
    virtual void showAuto(bool on) = 0;
    // The reading paused by 中断, or going on again.
    virtual void showPaused(bool paused) = 0;

    // While running, the timer calls Reader::frameTick() once per interval, the
    // first time one interval after it was started or its interval was set.
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
    virtual void setTimerInterval(int milliseconds) = 0;

    // Shows the memorisation countdown where the frames are shown, until the
    // next frame.
    virtual void showCountdown(const Countdown::View& view) = 0;
    // Calls Reader::countdownTick() once the monotonic clock reaches `atMs`;
    // nothing cancels the call.
    virtual void setCountdownTimer(std::optional<std::int64_t> atMs) = 0;
    // The cards read in this game (Reader::history()) changed.
    virtual void historyChanged() = 0;
    // A deck was loaded: Reader::deck() holds it.
    virtual void deckChanged() = 0;

    // A modal box with one OK button.
    virtual void showMessage(const std::string& text) = 0;
};

} // namespace yomiban
