#include "ui/timing/frame_schedule.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using yomiban::FrameSchedule;

namespace {

// Times in these cases are in microseconds of a fake clock; the interval is
// 100 ms unless a case sets another.
constexpr FrameSchedule::Nanoseconds us = 1000;

enum class Op
{
    Start,    // the timer is started at `at`
    Stop,     // the timer is stopped
    Interval, // the interval is set to `value` ms at `at`
    Wake,     // the timer wakes at `at` and runs the tick if one is due
    Shown,    // the tick's frame reaches the window system at `at`
    EndTick,  // the tick being run returns
};

struct Step
{
    Op op;
    FrameSchedule::Nanoseconds at = 0;
    int value = 0;
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
    // The due time of every tick that ran, then when the next one is due.
    std::vector<FrameSchedule::Nanoseconds> ticks;
    FrameSchedule::Nanoseconds nextDue;
    bool running = true;
    // How many of the ticks re-anchored the schedule.
    int reanchored = 0;
};

// A tick of 100 ms that wakes and shows its frame `late` µs after its due time
// of 100 ms.
std::vector<Step> lateTick(FrameSchedule::Nanoseconds late)
{
    return {{Op::Start, 0}, {Op::Wake, 100'000 + late}, {Op::EndTick}};
}

const Case cases[] = {
    {"the first tick is due one interval after the start", {{Op::Start, 1'000}}, {}, 101'000},
    {"an early wake runs no tick", {{Op::Start, 0}, {Op::Wake, 99'999}}, {}, 100'000},

    // Lateness in intervals: up to a half keeps the schedule, beyond it the
    // frame gets its whole interval from its showing.
    {"on time", lateTick(0), {100'000}, 200'000},
    {"0.4 intervals late keeps the schedule", lateTick(40'000), {100'000}, 200'000},
    {"0.5 intervals late keeps the schedule", lateTick(50'000), {100'000}, 200'000},
    {"0.6 intervals late re-anchors", lateTick(60'000), {100'000}, 260'000, true, 1},
    {"3.5 intervals late re-anchors, paying nothing out",
     lateTick(350'000),
     {100'000},
     550'000,
     true,
     1},
    {"a stall longer than the card goes on frame by frame",
     {{Op::Start, 0},
      {Op::Wake, 5'100'000},
      {Op::EndTick},
      {Op::Wake, 5'200'000},
      {Op::EndTick},
      {Op::Wake, 5'300'300},
      {Op::EndTick}},
     {100'000, 5'200'000, 5'300'000},
     5'400'000,
     true,
     1},
    {"a tick on time whose paint ends late is judged by its showing",
     {{Op::Start, 0}, {Op::Wake, 100'100}, {Op::Shown, 170'000}, {Op::EndTick}},
     {100'000},
     270'000,
     true,
     1},

    // Holds and new intervals set inside a tick.
    {"a new interval set inside a slightly late tick anchors at its due time",
     {{Op::Start, 0},
      {Op::Wake, 100'000},
      {Op::EndTick},
      {Op::Wake, 200'700},
      {Op::Interval, 200'900, 300},
      {Op::EndTick}},
     {100'000, 200'000},
     500'000},
    {"a held frame is judged by its hold, not by the speed",
     {{Op::Start, 0}, {Op::Wake, 300'000}, {Op::Interval, 300'100, 3000}, {Op::EndTick}},
     {100'000},
     3'100'000},
    {"a stall inside a 3-second hold that ends before it changes nothing",
     {{Op::Start, 0},
      {Op::Wake, 100'000},
      {Op::Interval, 100'100, 3000},
      {Op::EndTick},
      {Op::Wake, 3'100'200},
      {Op::Interval, 3'100'300, 100},
      {Op::EndTick}},
     {100'000, 3'100'000},
     3'200'000},
    {"a stall past the end of a hold re-anchors the frame after it",
     {{Op::Start, 0},
      {Op::Wake, 100'000},
      {Op::Interval, 100'100, 3000},
      {Op::EndTick},
      {Op::Wake, 4'000'000},
      {Op::Interval, 4'000'100, 100},
      {Op::EndTick}},
     {100'000, 3'100'000},
     4'100'000,
     true,
     1},
    {"stopped and started inside a tick, the next card keeps the tick's due time",
     {{Op::Start, 0},
      {Op::Wake, 100'800},
      {Op::Stop},
      {Op::Start, 101'500},
      {Op::Interval, 101'600, 20},
      {Op::EndTick}},
     {100'000},
     120'000},
    {"the next card started from a late tick gets its whole first interval",
     {{Op::Start, 0},
      {Op::Wake, 400'000},
      {Op::Stop},
      {Op::Start, 400'100},
      {Op::Interval, 400'200, 20},
      {Op::EndTick}},
     {100'000},
     420'000,
     true,
     1},

    // Commands outside a tick start the schedule anew at their moment.
    {"a slider change outside a tick anchors at the change",
     {{Op::Start, 0}, {Op::Wake, 100'300}, {Op::EndTick}, {Op::Interval, 130'000, 50}},
     {100'000},
     180'000},
    {"a slider change right after a stall anchors at the change",
     {{Op::Start, 0}, {Op::Wake, 450'000}, {Op::EndTick}, {Op::Interval, 460'000, 50}},
     {100'000},
     510'000,
     true,
     1},
    {"pause during a stall-delayed frame, then resume",
     {{Op::Start, 0}, {Op::Wake, 450'000}, {Op::EndTick}, {Op::Stop}, {Op::Start, 900'000}},
     {100'000},
     1'000'000,
     true,
     1},
    {"again right after a stall starts the card anew",
     {{Op::Start, 0},
      {Op::Wake, 450'000},
      {Op::EndTick},
      {Op::Stop},
      {Op::Start, 455'000},
      {Op::Interval, 455'000, 100}},
     {100'000},
     555'000,
     true,
     1},
    {"reset right after a stall stops it",
     {{Op::Start, 0}, {Op::Wake, 450'000}, {Op::EndTick}, {Op::Stop}, {Op::Wake, 600'000}},
     {100'000},
     0,
     false,
     1},
    {"after the tick, a start anchors at the moment again",
     {{Op::Start, 0}, {Op::Wake, 100'200}, {Op::EndTick}, {Op::Start, 150'000}},
     {100'000},
     250'000},
    {"a stopped timer takes an interval without starting",
     {{Op::Stop}, {Op::Interval, 5'000, 40}, {Op::Wake, 1'000'000}},
     {},
     0,
     false},

    // At speeds shorter than a display refresh the rule still holds on the clock.
    {"at 2 ms, a tick 1.2 ms late re-anchors",
     {{Op::Interval, 0, 2}, {Op::Start, 0}, {Op::Wake, 3'200}, {Op::EndTick}},
     {2'000},
     5'200,
     true,
     1},
};

} // namespace

TEST(FrameScheduleTest, KeepsTicksOnScheduleAndNeverCutsAFrameBelowHalfItsInterval)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSchedule schedule;
        schedule.setInterval(100, 0);
        std::vector<FrameSchedule::Nanoseconds> ticks;
        int reanchored = 0;
        for (const Step& step : c.steps) {
            const FrameSchedule::Nanoseconds at = step.at * us;
            switch (step.op) {
            case Op::Start:
                schedule.start(at);
                break;
            case Op::Stop:
                schedule.stop();
                break;
            case Op::Interval:
                schedule.setInterval(step.value, at);
                break;
            case Op::Wake:
                if (schedule.isDue(at)) {
                    schedule.beginTick(at);
                    ticks.push_back(schedule.tickDue() / us);
                }
                break;
            case Op::Shown:
                schedule.frameShown(at);
                break;
            case Op::EndTick:
                schedule.endTick();
                reanchored += schedule.reanchored() ? 1 : 0;
                break;
            }
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(schedule.running(), c.running);
        EXPECT_EQ(reanchored, c.reanchored);
        if (c.running) {
            EXPECT_EQ(schedule.nextDue() / us, c.nextDue);
        }
    }
}

// Whatever the stalls, each frame stays at least half its interval between
// its showing and the next tick's due time.
TEST(FrameScheduleTest, NoFrameIsShownForLessThanHalfItsIntervalAfterStalls)
{
    const FrameSchedule::Nanoseconds stalls[] = {0,       20'000,  49'000,  51'000,
                                                 150'000, 450'000, 700'000, 5'000'000};
    for (const FrameSchedule::Nanoseconds stall : stalls) {
        SCOPED_TRACE(stall);
        FrameSchedule schedule;
        schedule.setInterval(100, 0);
        schedule.start(0);
        FrameSchedule::Nanoseconds clock = 0;
        FrameSchedule::Nanoseconds lastShown = -1;
        for (int frame = 0; frame < 20; ++frame) {
            clock = std::max(clock, schedule.nextDue() / us);
            // The machine stops just before the tick of the seventh frame.
            if (frame == 7)
                clock += stall;
            if (lastShown >= 0) {
                EXPECT_GE(clock - lastShown, 50'000) << "frame " << frame - 1;
            }
            schedule.beginTick(clock * us);
            schedule.endTick();
            lastShown = clock;
        }
    }
}
