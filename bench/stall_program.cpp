// Stops a program for a while, a few times, as a laptop does when another
// program, the disk or the power manager takes it for a moment: SIGSTOP, then
// SIGCONT. Prints, for every stop, when it began and when the program went on
// ("nanoseconds nanoseconds", the monotonic clock the rhythm log and the
// screen probe use), so that the frames it held up can be told apart.
//
// Usage: stall_program PID PAUSE_MS STOP_MS [PAUSE_MS STOP_MS...]

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <signal.h>
#include <sys/types.h>
#include <vector>

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int /*signal*/)
{
    stopping = 1;
}

std::int64_t monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Sleeps `milliseconds`, or less when asked to end.
void sleepFor(long milliseconds)
{
    const std::int64_t end = monotonicNow() + static_cast<std::int64_t>(milliseconds) * 1'000'000;
    const timespec wake{static_cast<time_t>(end / 1'000'000'000),
                        static_cast<long>(end % 1'000'000'000)};
    while (!stopping && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
}

struct Stop
{
    std::int64_t began;
    std::int64_t ended;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: stall_program PID PAUSE_MS STOP_MS [PAUSE_MS STOP_MS...]\n");
        return 2;
    }
    const auto pid = static_cast<pid_t>(std::atol(argv[1]));
    // Ended early, it still lets the program go on.
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);

    std::vector<Stop> stops;
    for (int i = 2; i + 1 < argc && !stopping; i += 2) {
        sleepFor(std::atol(argv[i]));
        if (stopping)
            break;
        const std::int64_t began = monotonicNow();
        if (kill(pid, SIGSTOP) != 0) {
            std::perror("stall_program: SIGSTOP");
            return 1;
        }
        sleepFor(std::atol(argv[i + 1]));
        kill(pid, SIGCONT);
        stops.push_back({began, monotonicNow()});
    }
    for (const Stop& s : stops)
        std::printf("%lld %lld\n", static_cast<long long>(s.began),
                    static_cast<long long>(s.ended));
    return 0;
}
