#pragma once

#include "ui/timing/frame_schedule.h"

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace yomiban {

// The window's frame timer: while active it emits timeout() once per interval,
// the first time one interval after start() or setInterval(), on the absolute
// schedule of FrameSchedule (a late tick does not delay the ones after it).
// On Linux a precise timer wakes the GUI thread from a timerfd with an absolute
// deadline on the monotonic clock, so no millisecond rounding applies;
// elsewhere it uses Qt's precise timer. Any other timer type is a plain
// periodic QTimer of that type, which restarts its interval from the moment of
// each call: the reference the rhythm is measured against.
class FrameTimer : public QObject
{
    Q_OBJECT

public:
    explicit FrameTimer(QObject* parent = nullptr);
    ~FrameTimer() override;
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    void start();
    void stop();
    bool isActive() const { return m_schedule.running(); }
    void setInterval(int milliseconds);
    int interval() const { return m_schedule.interval(); }
    // Takes effect at once, also on a running timer.
    void setTimerType(Qt::TimerType type);
    Qt::TimerType timerType() const { return m_type; }

    // The frame of the tick being run reached the window system now: a tick
    // that shows its frame too late moves the schedule (see FrameSchedule).
    void frameShown();

    // When the tick being run (or the last) was due on the schedule, in
    // nanoseconds of std::chrono::steady_clock (the monotonic clock).
    FrameSchedule::Nanoseconds tickDue() const { return m_schedule.tickDue(); }
    // When the tick being run woke the GUI thread.
    FrameSchedule::Nanoseconds tickWoke() const { return m_tickWoke; }
    // When its frame was shown.
    FrameSchedule::Nanoseconds tickShown() const { return m_schedule.tickShown(); }
    // When the next tick is due; meaningful while active.
    FrameSchedule::Nanoseconds nextDue() const { return m_schedule.nextDue(); }
    // Whether the last tick re-anchored the schedule.
    bool reanchored() const { return m_schedule.reanchored(); }
    bool inTick() const { return m_schedule.inTick(); }

    static FrameSchedule::Nanoseconds now();

signals:
    void timeout();
    // After a tick whose frame was shown (frameShown()) has returned.
    void frameTimed();

private:
    bool usesDeadline() const { return m_type == Qt::PreciseTimer; }
    // Sets the wake-up for the next due tick, or none when stopped.
    void arm();
    void wake();
    void runTick();

    FrameSchedule m_schedule;
    Qt::TimerType m_type = Qt::PreciseTimer;
    int m_deadlineFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_qtTimer = nullptr;
    FrameSchedule::Nanoseconds m_tickWoke = 0;
    bool m_tickShowedFrame = false;
};

} // namespace yomiban
