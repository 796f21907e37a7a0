#include "ui/timing/frame_timer.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace yomiban {

namespace {

#ifdef Q_OS_LINUX
constexpr FrameSchedule::Nanoseconds nanosecondsPerSecond = 1'000'000'000;
#endif

// How long before a tick is due the GUI thread wakes, to wait out the rest on
// the clock: the scheduler may start a woken thread a millisecond late or more
// on a busy machine, but rarely preempts one that is already running. At most
// a tenth of the interval, so that the waiting costs at most a tenth of the CPU.
FrameSchedule::Nanoseconds leadFor(int interval)
{
    return std::min<FrameSchedule::Nanoseconds>(FrameSchedule::nanosecondsPerMillisecond,
                                                interval *
                                                    FrameSchedule::nanosecondsPerMillisecond / 10);
}

} // namespace

FrameTimer::FrameTimer(QObject* parent) : QObject(parent), m_qtTimer(new QTimer(this))
{
    connect(m_qtTimer, &QTimer::timeout, this, &FrameTimer::wake);
#ifdef Q_OS_LINUX
    // steady_clock is CLOCK_MONOTONIC, so the deadlines and now() agree.
    m_deadlineFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_deadlineFd >= 0) {
        m_notifier = new QSocketNotifier(m_deadlineFd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &FrameTimer::wake);
    }
#endif
}

FrameTimer::~FrameTimer()
{
#ifdef Q_OS_LINUX
    delete m_notifier;
    if (m_deadlineFd >= 0)
        ::close(m_deadlineFd);
#endif
}

FrameSchedule::Nanoseconds FrameTimer::now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FrameTimer::start()
{
    m_schedule.start(now());
    arm();
}

void FrameTimer::stop()
{
    m_schedule.stop();
    arm();
}

void FrameTimer::setInterval(int milliseconds)
{
    m_schedule.setInterval(milliseconds, now());
    arm();
}

void FrameTimer::setTimerType(Qt::TimerType type)
{
    if (type == m_type)
        return;
    const bool running = m_schedule.running();
    m_schedule.stop();
    arm();
    m_type = type;
    if (running)
        start();
}

void FrameTimer::arm()
{
    const bool running = m_schedule.running();
    if (!usesDeadline()) {
        // The reference: a periodic timer that starts its interval anew from
        // every call, with Qt's own rounding for the type.
        m_qtTimer->setTimerType(m_type);
        m_qtTimer->setSingleShot(false);
        if (running)
            m_qtTimer->start(m_schedule.interval());
        else
            m_qtTimer->stop();
        return;
    }
#ifdef Q_OS_LINUX
    if (m_deadlineFd >= 0) {
        itimerspec deadline{};
        if (running) {
            // A zero value would disarm the timer: a deadline in the past is at
            // least one nanosecond after the clock's start.
            const FrameSchedule::Nanoseconds due = std::max<FrameSchedule::Nanoseconds>(
                m_schedule.nextDue() - leadFor(m_schedule.interval()), 1);
            deadline.it_value.tv_sec = static_cast<time_t>(due / nanosecondsPerSecond);
            deadline.it_value.tv_nsec = static_cast<long>(due % nanosecondsPerSecond);
        }
        timerfd_settime(m_deadlineFd, TFD_TIMER_ABSTIME, &deadline, nullptr);
        return;
    }
#endif
    // Qt's precise timer waits whole milliseconds: wake at the first one at
    // or after the deadline, never before it.
    m_qtTimer->setTimerType(Qt::PreciseTimer);
    m_qtTimer->setSingleShot(true);
    if (!running) {
        m_qtTimer->stop();
        return;
    }
    const FrameSchedule::Nanoseconds wait =
        std::max<FrameSchedule::Nanoseconds>(m_schedule.nextDue() - now(), 0);
    m_qtTimer->start(static_cast<int>((wait + FrameSchedule::nanosecondsPerMillisecond - 1) /
                                      FrameSchedule::nanosecondsPerMillisecond));
}

void FrameTimer::wake()
{
    const FrameSchedule::Nanoseconds woke = now();
#ifdef Q_OS_LINUX
    if (usesDeadline() && m_deadlineFd >= 0) {
        std::uint64_t expirations = 0;
        // Nothing to read: the deadline was set anew after it had passed.
        if (::read(m_deadlineFd, &expirations, sizeof expirations) !=
            static_cast<ssize_t>(sizeof expirations))
            return;
    }
#endif
    if (!m_schedule.running() || m_schedule.inTick())
        return;
    if (usesDeadline() && m_deadlineFd >= 0) {
        if (woke < m_schedule.nextDue() - leadFor(m_schedule.interval())) {
            arm();
            return;
        }
        FrameSchedule::Nanoseconds clock = woke;
        while (!m_schedule.isDue(clock))
            clock = now();
        m_tickWoke = clock;
    } else if (usesDeadline() && !m_schedule.isDue(woke)) {
        arm();
        return;
    } else {
        m_tickWoke = woke;
    }
    runTick();
}

void FrameTimer::runTick()
{
    // A tick that opens a nested event loop (a message box) does not run again
    // inside it, as Qt's own timers do not: wake() passes over it, and the
    // deadline set below catches up.
    m_schedule.beginTick(m_tickWoke);
    m_tickShowedFrame = false;
    emit timeout();
    m_schedule.endTick();
    if (usesDeadline())
        arm();
    if (m_tickShowedFrame)
        emit frameTimed();
}

void FrameTimer::frameShown()
{
    if (!m_schedule.inTick())
        return;
    m_schedule.frameShown(now());
    m_tickShowedFrame = true;
}

} // namespace yomiban
