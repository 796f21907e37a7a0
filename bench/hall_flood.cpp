// Pages gone wrong, or an attacker on the hall's network, for the load run
// (bench/hall_load.sh, YOMIBAN_HALL_FLOOD): WebSockets to the program that
// send page messages (clock requests) as fast as they can, and open a new
// connection whenever the program closes one.
//
// Runs until SECONDS have passed or it is asked to end (SIGTERM, SIGINT) and
// prints:
//   flooders N      how many connections were kept going at once
//   opened N        connections opened in all
//   closed N        connections the program closed
//   sent N          messages sent in all
//
// Usage: hall_flood URL COUNT SECONDS     (URL: ws://127.0.0.1:PORT/ws)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Bounds, so that a mistyped command line cannot flood the machine itself.
constexpr int maxFlooders = 50;
constexpr int maxSeconds = 900;
// Messages written at each turn of the event loop, per connection.
constexpr int burst = 20;

volatile std::sig_atomic_t stopping = 0;

void stop(int /*signal*/)
{
    stopping = 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QUrl url(args.value(1));
    const int count = args.value(2).toInt();
    const int seconds = args.value(3).toInt();
    if (args.size() != 4 || !url.isValid() || count < 1 || count > maxFlooders || seconds < 1 ||
        seconds > maxSeconds) {
        std::fprintf(stderr, "usage: hall_flood URL COUNT SECONDS (COUNT ≤ %d, SECONDS ≤ %d)\n",
                     maxFlooders, maxSeconds);
        return 2;
    }
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);

    long long opened = 0;
    long long closed = 0;
    long long sent = 0;
    bool finishing = false;
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(std::make_unique<QWebSocket>());
        QWebSocket* socket = sockets.back().get();
        QObject::connect(socket, &QWebSocket::connected, socket, [&opened] { ++opened; });
        // Closed by the program: open again at once, as an attacker would.
        QObject::connect(socket, &QWebSocket::disconnected, socket, [&, socket, url] {
            if (finishing)
                return;
            ++closed;
            QTimer::singleShot(0, socket, [socket, url] { socket->open(url); });
        });
        socket->open(url);
    }
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, &app, [&] {
        for (const auto& socket : sockets) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                continue;
            // Only as fast as the kernel takes it: never a queue in this process.
            if (socket->bytesToWrite() > 64 * 1024)
                continue;
            for (int i = 0; i < burst; ++i) {
                socket->sendTextMessage(QStringLiteral("time 1.000"));
                ++sent;
            }
        }
    });
    flood.start(0);

    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (stopping || clock.elapsed() >= seconds * 1000LL)
            QCoreApplication::quit();
    });
    watch.start(50);
    QCoreApplication::exec();

    finishing = true;
    for (const auto& socket : sockets)
        socket->abort();
    std::printf("flooders %d\nopened %lld\nclosed %lld\nsent %lld\n", count, opened, closed, sent);
    return 0;
}
