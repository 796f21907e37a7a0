// Watches one pixel on each of two X screens in turn, with one clock, and
// prints every change of colour: "SCREEN NANOSECONDS RRGGBB" (SCREEN 0 or 1,
// nanoseconds of the monotonic clock). Stops once both screens have shown
// COLOUR after showing something else, or after SECONDS; then prints
// "# looks COUNT NANOSECONDS", how many looks at both screens it took and how long.
//
// Usage: two_screen_probe DISPLAY0 X0 Y0 DISPLAY1 X1 Y1 SECONDS COLOUR

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

std::int64_t monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Watched
{
    Display* display = nullptr;
    int x = 0;
    int y = 0;
    unsigned long last = ~0UL;
    int changes = 0;
    bool done = false;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 9) {
        std::fprintf(stderr,
                     "usage: two_screen_probe DISPLAY0 X0 Y0 DISPLAY1 X1 Y1 SECONDS COLOUR\n");
        return 2;
    }
    std::array<Watched, 2> screens;
    for (int i = 0; i < 2; ++i) {
        screens[i].display = XOpenDisplay(argv[1 + 3 * i]);
        if (screens[i].display == nullptr) {
            std::fprintf(stderr, "two_screen_probe: cannot open %s\n", argv[1 + 3 * i]);
            return 1;
        }
        screens[i].x = std::atoi(argv[2 + 3 * i]);
        screens[i].y = std::atoi(argv[3 + 3 * i]);
    }
    const std::int64_t deadline = monotonicNow() + std::atoll(argv[7]) * 1'000'000'000;
    const unsigned long until = std::stoul(argv[8], nullptr, 16);
    const std::int64_t started = monotonicNow();
    long looks = 0;
    while (monotonicNow() < deadline && !(screens[0].done && screens[1].done)) {
        ++looks;
        for (int i = 0; i < 2; ++i) {
            Watched& screen = screens[i];
            XImage* image = XGetImage(screen.display, DefaultRootWindow(screen.display), screen.x,
                                      screen.y, 1, 1, AllPlanes, ZPixmap);
            if (image == nullptr)
                return 1;
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFUL;
            const std::int64_t seen = monotonicNow();
            XDestroyImage(image);
            if (pixel != screen.last) {
                screen.last = pixel;
                ++screen.changes;
                std::printf("%d %lld %06lX\n", i, static_cast<long long>(seen), pixel);
                if (pixel == until && screen.changes > 1)
                    screen.done = true;
            }
        }
    }
    // How long one look at both screens took, on average.
    std::printf("# looks %ld %lld\n", looks, static_cast<long long>(monotonicNow() - started));
    return screens[0].done && screens[1].done ? 0 : 1;
}
