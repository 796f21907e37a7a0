#include "ui/frame_schedule.h"

#include <gtest/gtest.h>
#include <vector>

using yomiban::FrameSchedule;

namespace {

// Times in these cases are in microseconds of a fake clock.
constexpr FrameSchedule::Nanoseconds us = 1000;

enum class Op
{
    Start,    // the timer is started at `at`
    Stop,     // the timer is stopped
    Interval, // the interval is set to `value` ms at `at`
    Wake,     // the timer wakes at `at` and runs the tick if one is due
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
};

const Case cases[] = {
    {"the first tick is due one interval after the start", {{Op::Start, 1'000}}, {}, 101'000},
    {"a late tick does not delay the next",
     {{Op::Start, 0}, {Op::Wake, 100'700}, {Op::EndTick}},
     {100'000},
     200'000},
    {"a tick more than an interval late leaves the next one due at once",
     {{Op::Start, 0}, {Op::Wake, 250'000}, {Op::EndTick}},
     {100'000},
     200'000},
    {"an early wake runs no tick", {{Op::Start, 0}, {Op::Wake, 99'999}}, {}, 100'000},
    {"a slider change outside a tick anchors at the change",
     {{Op::Start, 0}, {Op::Wake, 100'300}, {Op::EndTick}, {Op::Interval, 130'000, 50}},
     {100'000},
     180'000},
    {"a new interval set inside a late tick anchors at its due time",
     {{Op::Start, 0},
      {Op::Wake, 100'000},
      {Op::EndTick},
      {Op::Wake, 200'700},
      {Op::Interval, 200'900, 300},
      {Op::EndTick}},
     {100'000, 200'000},
     500'000},
    {"stopped and started inside a tick, the next card keeps the tick's due time",
     {{Op::Start, 0},
      {Op::Wake, 100'800},
      {Op::Stop},
      {Op::Start, 101'500},
      {Op::Interval, 101'600, 20},
      {Op::EndTick}},
     {100'000},
     120'000},
    {"after the tick, a start anchors at the moment again",
     {{Op::Start, 0}, {Op::Wake, 100'200}, {Op::EndTick}, {Op::Start, 150'000}},
     {100'000},
     250'000},
    {"a stopped timer takes an interval without starting",
     {{Op::Stop}, {Op::Interval, 5'000, 40}, {Op::Wake, 1'000'000}},
     {},
     0,
     false},
};

} // namespace

TEST(FrameScheduleTest, KeepsTicksOnTheirAbsoluteSchedule)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSchedule schedule;
        schedule.setInterval(100, 0);
        std::vector<FrameSchedule::Nanoseconds> ticks;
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
                    schedule.beginTick();
                    ticks.push_back(schedule.tickDue() / us);
                }
                break;
            case Op::EndTick:
                schedule.endTick();
                break;
            }
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(schedule.running(), c.running);
        if (c.running) {
            EXPECT_EQ(schedule.nextDue() / us, c.nextDue);
        }
    }
}
