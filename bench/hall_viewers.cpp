// Many viewers of the hall server at once, as a hall full of phones would be,
// for the load run (bench/hall_load.sh). Each viewer is a WebSocket to the
// program that does what a page does on the wire: asks the program's clock
// five times on connecting and every 3 s after, and reads every message. It
// counts the frames announced to it (the distinct "seq" of the "frame"
// messages) and nothing else.
//
// Prints "ready N" once every viewer is connected, then runs until
// SECONDS have passed or it is asked to end (SIGTERM, SIGINT), and prints:
//   viewers N             how many were asked for
//   connected N           how many ever connected
//   dropped N             how many the program closed before the end
//   frames MIN MAX        the fewest and most frames announced to one viewer
//   same yes|no           whether every viewer was told the very same frames
//   messages N            messages received by all viewers together
// Exit status 0 when every viewer connected, none was dropped and all were
// told the same frames; 1 otherwise; 2 for a bad command line.
//
// Usage: hall_viewers URL COUNT SECONDS     (URL: ws://127.0.0.1:PORT/ws)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

// Bounds, so that a mistyped command line cannot flood the machine.
constexpr int maxViewers = 1000;
constexpr int maxSeconds = 900;
// One viewer connects every this many milliseconds: a burst of hundreds of
// connections at once would overflow the listen queue and measure only its
// retries.
constexpr int connectEveryMs = 3;
constexpr int timeEveryMs = 3000;

volatile std::sig_atomic_t stopping = 0;

void stop(int /*signal*/)
{
    stopping = 1;
}

// The number after "seq": in a frame message, or nothing.
std::optional<quint64> frameSequence(const QString& text)
{
    if (!text.contains(QLatin1String("\"t\":\"frame\"")))
        return std::nullopt;
    const QLatin1String key("\"seq\":");
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return std::nullopt;
    qsizetype end = at + key.size();
    while (end < text.size() && (text[end].isDigit() || text[end] == u'.'))
        ++end;
    bool ok = false;
    const double value = text.mid(at + key.size(), end - at - key.size()).toDouble(&ok);
    return ok ? std::optional<quint64>(static_cast<quint64>(value)) : std::nullopt;
}

struct Viewer
{
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    std::set<quint64> frames;
    bool connected = false;
    bool dropped = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QUrl url(args.value(1));
    const int count = args.value(2).toInt();
    const int seconds = args.value(3).toInt();
    if (args.size() != 4 || !url.isValid() || count < 1 || count > maxViewers || seconds < 1 ||
        seconds > maxSeconds) {
        std::fprintf(stderr, "usage: hall_viewers URL COUNT SECONDS (COUNT ≤ %d, SECONDS ≤ %d)\n",
                     maxViewers, maxSeconds);
        return 2;
    }
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);

    QElapsedTimer clock;
    clock.start();
    std::vector<Viewer> viewers(static_cast<std::size_t>(count));
    long long messages = 0;
    int connected = 0;
    bool finishing = false;
    const auto askTime = [&clock](QWebSocket& socket) {
        if (socket.state() == QAbstractSocket::ConnectedState)
            socket.sendTextMessage(QStringLiteral("time %1").arg(
                static_cast<double>(clock.nsecsElapsed()) / 1e6, 0, 'f', 3));
    };
    for (Viewer& viewer : viewers) {
        QWebSocket* socket = viewer.socket.get();
        QObject::connect(socket, &QWebSocket::connected, socket, [&, socket, &viewer = viewer] {
            viewer.connected = true;
            if (++connected == count) {
                std::printf("ready %d\n", connected);
                std::fflush(stdout);
            }
            for (int i = 0; i < 5; ++i)
                QTimer::singleShot(i * 100, socket, [&askTime, socket] { askTime(*socket); });
            auto* every = new QTimer(socket);
            QObject::connect(every, &QTimer::timeout, socket,
                             [&askTime, socket] { askTime(*socket); });
            every->start(timeEveryMs);
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [&messages, &viewer = viewer](const QString& text) {
                             ++messages;
                             if (const auto sequence = frameSequence(text))
                                 viewer.frames.insert(*sequence);
                         });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [&finishing, &viewer = viewer] {
            if (!finishing)
                viewer.dropped = true;
        });
    }
    for (std::size_t i = 0; i < viewers.size(); ++i) {
        QTimer::singleShot(static_cast<int>(i) * connectEveryMs, viewers[i].socket.get(),
                           [&viewers, i, url] { viewers[i].socket->open(url); });
    }

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (stopping || clock.elapsed() >= seconds * 1000LL)
            QCoreApplication::quit();
    });
    watch.start(50);
    QCoreApplication::exec();

    finishing = true;
    int ever = 0;
    int dropped = 0;
    std::size_t fewest = SIZE_MAX;
    std::size_t most = 0;
    bool same = true;
    for (const Viewer& viewer : viewers) {
        ever += viewer.connected ? 1 : 0;
        dropped += viewer.dropped ? 1 : 0;
        fewest = std::min(fewest, viewer.frames.size());
        most = std::max(most, viewer.frames.size());
        same = same && viewer.frames == viewers.front().frames;
    }
    for (Viewer& viewer : viewers)
        viewer.socket->abort();
    std::printf("viewers %d\nconnected %d\ndropped %d\nframes %zu %zu\nsame %s\nmessages %lld\n",
                count, ever, dropped, fewest, most, same ? "yes" : "no", messages);
    return ever == count && dropped == 0 && same ? 0 : 1;
}
