// Watches one pixel of an X screen from outside the program that draws it and
// prints, when it ends (SIGTERM or SIGINT), every change of its colour with
// the time it was seen: "nanoseconds RRGGBB earliest latest", nanoseconds of
// the monotonic clock. Each look is one XGetImage of the pixel, every `period`
// microseconds; the time seen is the middle of the look that saw the new
// colour, and the change happened between the start of the look before it
// (earliest) and the end of that look (latest). On a busy machine a look can
// take milliseconds: the bounds say how far the time seen can be trusted.
//
// Usage: screen_probe X Y PERIOD_MICROSECONDS

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int /*signal*/)
{
    stopping = 1;
}

std::int64_t nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now);
}

struct Change
{
    std::int64_t at;
    unsigned long pixel;
    std::int64_t earliest;
    std::int64_t latest;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: screen_probe X Y PERIOD_MICROSECONDS\n");
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const std::int64_t period = std::atoll(argv[3]) * 1000;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_probe: cannot open the display\n");
        return 1;
    }
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    const Window root = DefaultRootWindow(display);

    std::vector<Change> changes;
    changes.reserve(100000);
    unsigned long last = ~0UL;
    std::int64_t next = monotonicNow();
    std::int64_t lastLook = next;
    while (!stopping) {
        const std::int64_t before = monotonicNow();
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        const std::int64_t after = monotonicNow();
        if (image) {
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffffUL;
            XDestroyImage(image);
            // The server read the pixel between the request and the reply.
            if (pixel != last)
                changes.push_back({before + (after - before) / 2, pixel, lastLook, after});
            last = pixel;
            lastLook = before;
        }
        next += period;
        if (next < after)
            next = after;
        const timespec wake{static_cast<time_t>(next / 1'000'000'000),
                            static_cast<long>(next % 1'000'000'000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    }
    for (const Change& change : changes)
        std::printf("%lld %06lX %lld %lld\n", static_cast<long long>(change.at), change.pixel,
                    static_cast<long long>(change.earliest), static_cast<long long>(change.latest));
    XCloseDisplay(display);
    return 0;
}
