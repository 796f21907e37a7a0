#pragma once

#include <cstdint>

namespace yomiban {

// When the frame timer's ticks fall due, in nanoseconds of a monotonic clock.
// The ticks keep to an absolute schedule: once started at t₀, tick k is due at
// t₀ + k × interval, however late the ticks before it ran, so lateness never
// adds up over a card. Starting the timer or setting its interval anchors the
// schedule anew: at the moment of the call, or, when the call comes from
// inside a tick, at the time that tick was due, so that the reader can restart
// the timer from the tick that ends a card without losing the time the tick
// itself came late.
class FrameSchedule
{
public:
    using Nanoseconds = std::int64_t;

    static constexpr Nanoseconds nanosecondsPerMillisecond = 1'000'000;

    void start(Nanoseconds now);
    void stop() { m_running = false; }
    // A running schedule starts anew from the anchor; a stopped one keeps the
    // interval for its next start.
    void setInterval(int milliseconds, Nanoseconds now);

    // Whether the next tick is due at `now`.
    bool isDue(Nanoseconds now) const { return m_running && now >= m_nextDue; }
    // Runs the tick that is due: until endTick(), starting or setting the
    // interval anchors at this tick's due time. The next tick is due one
    // interval after this one's due time, even when that is already past.
    void beginTick();
    void endTick() { m_inTick = false; }

    bool running() const { return m_running; }
    bool inTick() const { return m_inTick; }
    int interval() const { return m_interval; }
    // When the next tick is due; meaningful while running.
    Nanoseconds nextDue() const { return m_nextDue; }
    // When the tick being run (or the last one) was due.
    Nanoseconds tickDue() const { return m_tickDue; }

private:
    Nanoseconds anchor(Nanoseconds now) const { return m_inTick ? m_tickDue : now; }
    Nanoseconds intervalNanoseconds() const { return m_interval * nanosecondsPerMillisecond; }

    int m_interval = 0;
    bool m_running = false;
    bool m_inTick = false;
    Nanoseconds m_nextDue = 0;
    Nanoseconds m_tickDue = 0;
};

} // namespace yomiban
