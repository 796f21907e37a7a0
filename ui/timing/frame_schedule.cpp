#include "ui/timing/frame_schedule.h"

namespace yomiban {

void FrameSchedule::start(Nanoseconds now)
{
    m_running = true;
    m_nextDue = anchor(now) + intervalNanoseconds();
}

void FrameSchedule::setInterval(int milliseconds, Nanoseconds now)
{
    m_interval = milliseconds;
    if (m_running)
        m_nextDue = anchor(now) + intervalNanoseconds();
}

void FrameSchedule::beginTick(Nanoseconds woke)
{
    m_inTick = true;
    m_tickDue = m_nextDue;
    m_tickShown = woke;
    m_nextDue = tickAnchor() + intervalNanoseconds();
}

void FrameSchedule::frameShown(Nanoseconds at)
{
    if (!m_inTick)
        return;
    m_tickShown = at;
    if (m_running)
        m_nextDue = tickAnchor() + intervalNanoseconds();
}

void FrameSchedule::endTick()
{
    // The interval may have changed inside the tick (a hold, the next card):
    // whether the tick was late is judged by the frame's own interval.
    m_reanchored = m_running && tickAnchor() != m_tickDue;
    if (m_running)
        m_nextDue = tickAnchor() + intervalNanoseconds();
    m_inTick = false;
}

FrameSchedule::Nanoseconds FrameSchedule::tickAnchor() const
{
    // Late by more than half an interval: kept to its due time, the frame
    // would be on screen for less than half its interval.
    const Nanoseconds lateness = m_tickShown - m_tickDue;
    return 2 * lateness > intervalNanoseconds() ? m_tickShown : m_tickDue;
}

} // namespace yomiban
