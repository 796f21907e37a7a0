#include "ui/system/termination_requests.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#endif

namespace yomiban {

#ifdef Q_OS_UNIX

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};
// The handler's end of the socket pair, and the end this object reads.
int s_sockets[2] = {-1, -1};

extern "C" void requestTermination(int /*signal*/)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full socket already holds a request: nothing is lost.
    [[maybe_unused]] const auto written = ::write(s_sockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationRequests::TerminationRequests(QObject* parent) : QObject(parent)
{
    if (s_sockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, s_sockets) != 0)
        return;
    for (const int fd : s_sockets) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    m_notifier = new QSocketNotifier(s_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationRequests::drain);
    struct sigaction action = {};
    action.sa_handler = requestTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationRequests::~TerminationRequests()
{
    if (!m_notifier)
        return;
    for (const int signal : handledSignals)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    for (int& fd : s_sockets)
        ::close(std::exchange(fd, -1));
}

void TerminationRequests::drain()
{
    char bytes[16];
    while (::read(s_sockets[1], bytes, sizeof bytes) > 0) {
    }
    emit requested();
}

#else

// Windows ends a program through its windows' close, which the window handles.
TerminationRequests::TerminationRequests(QObject* parent) : QObject(parent) {}
TerminationRequests::~TerminationRequests() = default;
void TerminationRequests::drain() {}

#endif

} // namespace yomiban
