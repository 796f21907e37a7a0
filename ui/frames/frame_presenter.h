#pragma once

#include "core/countdown.h"
#include "core/frame.h"

#include <memory>
#include <optional>
#include <vector>

namespace yomiban {

class FrameTimer;
class FrameView;
class RhythmLog;

// The one path of a frame from the reader to the screens. It holds the frame
// the next tick shows, makes it ready in every view from one reading of its
// picture, shows it in all of them in the tick, and tells the frame timer when
// it was shown (the schedule judges lateness by it) and the rhythm log what
// happened. A view added later (the display window, opened mid-game) gets
// what the others show.
class FramePresenter
{
public:
    explicit FramePresenter(FrameTimer& timer);
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    void addView(FrameView& view);
    void removeView(FrameView& view);

    // The frame the next tick shows; the empty frame for none.
    void prepare(const Frame& frame);
    // The frames after it, for the views that time frames ahead.
    void prepareAfter(const std::vector<Frame>& frames, int intervalMs);
    // Shows `frame` in every view: the prepared one when it is that frame,
    // else read now, once for all, and made ready in each before any shows it,
    // so that no view waits for another's scaling.
    void show(const Frame& frame);
    void showCountdown(const Countdown::View& view);
    // The reading paused (中断) or going on again, in every view.
    void showPaused(bool paused);
    // The timer stopped: nothing is shown until it runs again, so no view
    // holds a prepared frame.
    void timerStopped();
    // The timer runs again (resuming a pause): the frame due next is prepared
    // anew.
    void timerStarted();

    const Frame& nextFrame() const { return m_next; }

private:
    FrameTimer& m_timer;
    std::vector<FrameView*> m_views;
    std::unique_ptr<RhythmLog> m_rhythmLog;
    // The frame the next tick shows, kept while paused.
    Frame m_next;
    std::vector<Frame> m_nextAfter;
    int m_nextInterval = 0;
    // What every view shows now, for a view added later.
    Frame m_shown;
    std::optional<Countdown::View> m_countdown;
    bool m_paused = false;
};

} // namespace yomiban
