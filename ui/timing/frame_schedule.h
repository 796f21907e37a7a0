#pragma once

#include <cstdint>

namespace yomiban {

// When the frame timer's ticks fall due, in nanoseconds of a monotonic clock.
//
// The ticks keep to an absolute schedule: once started at t₀, each tick is due
// one interval after the one before it was due, so small lateness never adds
// up over a card. A tick that shows its frame later than half that frame's
// interval (after the machine stalled, say) re-anchors the schedule at the
// moment the frame was shown: that frame stays for its whole interval and the
// card simply ends later. Paying the missed ticks out at once would flash their
// frames for a few milliseconds, too short for any player to see. So no frame
// is ever on screen for less than half its interval, whatever the stall.
//
// Starting the timer or setting its interval anchors the schedule anew: at the
// moment of the call, or, when the call comes from inside a tick, at that
// tick's anchor, so that the reader can restart the timer from the tick that
// ends a card, or give a held frame its hold, without losing the time the tick
// itself came late. Inside a tick, the interval in force when the tick ends is
// the shown frame's: it decides whether the tick was late.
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
    // Runs the tick that is due, woken at `woke`; until frameShown() says
    // otherwise, its frame counts as shown at that moment.
    void beginTick(Nanoseconds woke);
    // The tick's frame reached the window system at `at`.
    void frameShown(Nanoseconds at);
    // The tick returns: the next tick is due one interval after this tick's
    // anchor, even when that is already past.
    void endTick();

    bool running() const { return m_running; }
    bool inTick() const { return m_inTick; }
    int interval() const { return m_interval; }
    // When the next tick is due; meaningful while running.
    Nanoseconds nextDue() const { return m_nextDue; }
    // When the tick being run (or the last one) was due on the schedule.
    Nanoseconds tickDue() const { return m_tickDue; }
    // When its frame was shown (or the tick woke, for a tick that showed none).
    Nanoseconds tickShown() const { return m_tickShown; }
    // Whether the last tick that ended came so late that the schedule went on
    // from its frame's showing rather than from its due time.
    bool reanchored() const { return m_reanchored; }

private:
    Nanoseconds anchor(Nanoseconds now) const { return m_inTick ? tickAnchor() : now; }
    Nanoseconds tickAnchor() const;
    Nanoseconds intervalNanoseconds() const { return m_interval * nanosecondsPerMillisecond; }

    int m_interval = 0;
    bool m_running = false;
    bool m_inTick = false;
    bool m_reanchored = false;
    Nanoseconds m_nextDue = 0;
    Nanoseconds m_tickDue = 0;
    Nanoseconds m_tickShown = 0;
};

} // namespace yomiban
