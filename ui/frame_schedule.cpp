#include "ui/frame_schedule.h"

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

void FrameSchedule::beginTick()
{
    m_inTick = true;
    m_tickDue = m_nextDue;
    m_nextDue += intervalNanoseconds();
}

} // namespace yomiban
