#pragma once

#include "core/reader_view.h"

#include <emscripten/bind.h>

namespace yomiban {

// A ReaderView written in the page's JavaScript, as
// Module.ReaderView.implement({showFrame(frame) {…}, …}) with every method of
// ReaderView. The page gets plain values: a frame is {name, picture, hold,
// certainMark} (picture a path or null), the availability an array of
// booleans indexed by Module.Command, times in milliseconds as numbers.
class JsReaderView : public emscripten::wrapper<ReaderView>
{
public:
    EMSCRIPTEN_WRAPPER(JsReaderView);

    void showFrame(const Frame& frame) override;
    void prepareFrame(const Frame& frame) override;
    void prepareFramesAfter(const std::vector<Frame>& frames, int intervalMs) override;
    void showAvailability(const Availability& available) override;
    void showCount(const std::string& text) override;
    void showSpeed(const std::string& text) override;
    void showSlider(int value) override;
    void showAuto(bool on) override;
    void showPaused(bool paused) override;
    void startTimer() override;
    void stopTimer() override;
    void setTimerInterval(int milliseconds) override;
    void showCountdown(const Countdown::View& view) override;
    void setCountdownTimer(std::optional<std::int64_t> atMs) override;
    void historyChanged() override;
    void deckChanged() override;
    void showMessage(const std::string& text) override;
};

} // namespace yomiban
