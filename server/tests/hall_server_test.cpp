// The hall server and its network view on a real socket on 127.0.0.1: what a
// page is sent, what the server refuses, and that it works without the
// program's thread.

#include "server/hall_server.h"
#include "server/hall_service.h"
#include "server/network_view.h"
#include "server/picture_store.h"
#include "server/protocol/message_budget.h"
#include "server/protocol/routes.h"
#include "ui/frames/frame_presenter.h"
#include "ui/frames/frame_source.h"
#include "ui/timing/frame_timer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWebSocket>
#include <chrono>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace yomiban;

namespace {

QJsonObject parsed(const QByteArray& message)
{
    return QJsonDocument::fromJson(message).object();
}

// The status line's code of the answer to `request`, or 0 when the
// connection closed with no answer.
int statusOf(quint16 port, const QByteArray& request, int waitMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(waitMs))
        return -1;
    socket.write(request);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (!answer.contains("\r\n") && clock.elapsed() < waitMs &&
           socket.state() == QAbstractSocket::ConnectedState) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        socket.waitForReadyRead(20);
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

} // namespace

class HallServerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aPreparedFrameIsAnnouncedWithItsDueTimeAndCorrectedWhenLate();
    void pagesAreToldTheDecksPicturesFirst();
    void theDeckLoadedBeforeTheServerStartsIsToldToo();
    void aFrameIsAnnouncedNoEarlierThanTheLead();
    void framesAreAnnouncedSeveralAheadWithinTheLead();
    void requestsOutsideTheRoutesAreRefused() const;
    void aSlowOrIdleRequestIsClosedAndTooManyConnectionsAreTurnedAway();
    void aPageThatBreaksTheProtocolIsDroppedAndTheOthersGoOn();
    void aViewerThatStopsReadingIsDropped();
    void aViewerThatFloodsOrFallsSilentIsClosed();
    void oneAddressHoldsOnlyAFewConnections();
    void pagesAreAnsweredWhileTheProgramsThreadIsBusy();
    void theServersThreadYieldsToTheFrames() const;
    void aPortInUseSaysSo();

private:
    QWebSocket* openViewer(const QString& origin = {});

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<PictureStore> m_pictures;
    std::unique_ptr<HallServer> m_server;
    std::vector<std::unique_ptr<QWebSocket>> m_viewers;
    quint16 m_port = 0;
};

void HallServerTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("50")));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_folder->filePath(QStringLiteral("50/あ.bmp")), "BMP"));
    m_pictures = std::make_unique<PictureStore>(m_folder->path().toStdString());
    m_server = std::make_unique<HallServer>(*m_pictures);
    QString error;
    QVERIFY2(m_server->start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    m_port = m_server->port();
}

void HallServerTest::cleanup()
{
    m_viewers.clear();
    m_server.reset();
    m_pictures.reset();
    m_folder.reset();
}

QWebSocket* HallServerTest::openViewer(const QString& origin)
{
    auto viewer = std::make_unique<QWebSocket>(origin);
    QSignalSpy connected(viewer.get(), &QWebSocket::connected);
    viewer->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_port)));
    if (!connected.wait(5000))
        return nullptr;
    m_viewers.push_back(std::move(viewer));
    return m_viewers.back().get();
}

void HallServerTest::aPreparedFrameIsAnnouncedWithItsDueTimeAndCorrectedWhenLate()
{
    FrameTimer timer;
    timer.setInterval(300);
    QList<QByteArray> sent;
    NetworkView view(
        timer, [&sent](const QByteArray& message) { sent << message; },
        [](const Frame&) { return false; });
    const Frame mora{"あ", std::nullopt, 0};

    // 始 was never announced: it goes out at once, due now.
    const double before = NetworkView::nowMs();
    view.showSource(FrameSource(Frame{"始", std::nullopt, 0}));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(parsed(sent[0])["name"].toString(), QStringLiteral("始"));
    QVERIFY(parsed(sent[0])["due"].toDouble() >= before);

    // Announced once the event that prepared it is over, due when the timer says.
    timer.start();
    view.prepare(FrameSource(mora));
    QCOMPARE(sent.size(), 1);
    QTRY_COMPARE(sent.size(), 2);
    const QJsonObject announced = parsed(sent[1]);
    QCOMPARE(announced["t"].toString(), QStringLiteral("frame"));
    QCOMPARE(announced["due"].toDouble(), static_cast<double>(timer.nextDue()) / 1e6);
    QVERIFY(announced["src"].isNull()); // no picture: the page draws the name

    // Shown now, 300 ms before its time: a correction with the real moment.
    view.showPrepared(mora);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(parsed(sent[2])["t"].toString(), QStringLiteral("shown"));
    QCOMPARE(parsed(sent[2])["seq"], announced["seq"]);

    // A pause lets the next frame go: withdrawn.
    view.prepare(FrameSource(Frame{"い", std::nullopt, 0}));
    QTRY_COMPARE(sent.size(), 4);
    view.dropPrepared();
    QCOMPARE(parsed(sent[4])["t"].toString(), QStringLiteral("drop"));

    // A page that comes now sees what the others see.
    const QList<QByteArray> state = view.stateForNewPage();
    QCOMPARE(parsed(state.first())["name"].toString(), QStringLiteral("あ"));

    // During the countdown, only the countdown: the frame under it would
    // cover it on a page that has just come.
    view.showCountdown(Countdown::View{"始め", true, true});
    QStringList kinds;
    for (const QByteArray& message : view.stateForNewPage())
        kinds << parsed(message)["t"].toString();
    QCOMPARE(kinds, QStringList({"countdown", "blank", "paused"}));
}

void HallServerTest::pagesAreToldTheDecksPicturesFirst()
{
    FrameTimer timer;
    QList<QByteArray> sent;
    NetworkView view(
        timer, [&sent](const QByteArray& message) { sent << message; },
        [](const Frame& frame) { return frame.name == "あ" || frame.name == "題"; });
    view.showSource(FrameSource(Frame{"題", std::nullopt, 0}));

    // Only the pictures there are: the others are drawn as their names.
    view.showDeckFrames({"題", "あ", "い", "../x"});
    const QJsonObject told = parsed(sent.last());
    QCOMPARE(told["t"].toString(), QStringLiteral("pictures"));
    QStringList sources;
    for (const QJsonValue& source : told["src"].toArray())
        sources << source.toString();
    QCOMPARE(sources, QStringList({QString::fromStdString(*hall::picturePathFor("題")),
                                   QString::fromStdString(*hall::picturePathFor("あ"))}));
    // A page that comes later learns them before anything else.
    QCOMPARE(view.stateForNewPage().first(), sent.last());
}

void HallServerTest::theDeckLoadedBeforeTheServerStartsIsToldToo()
{
    // The usual evening: the deck is loaded, then the hall display switched
    // on; the pictures are known only once the server has read its folder.
    FrameTimer timer;
    FramePresenter presenter(timer);
    HallService service(presenter, timer, m_folder->path().toStdString());
    service.showDeckFrames({"あ", "い"});
    QString error;
    QVERIFY2(service.start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    QWebSocket viewer;
    QSignalSpy messages(&viewer, &QWebSocket::textMessageReceived);
    viewer.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(service.port())));
    QVERIFY(messages.wait(5000));
    const QJsonObject told = parsed(messages.first().first().toString().toUtf8());
    QCOMPARE(told["t"].toString(), QStringLiteral("pictures"));
    QCOMPARE(told["src"].toArray(),
             QJsonArray({QString::fromStdString(*hall::picturePathFor("あ"))}));
}

void HallServerTest::aFrameIsAnnouncedNoEarlierThanTheLead()
{
    // A slow speed (or a competitive hold): the frame is prepared a second
    // before its time, and a page learns it only the lead before.
    FrameTimer timer;
    timer.setInterval(1000);
    QList<QByteArray> sent;
    QList<double> sentAt;
    NetworkView view(
        timer,
        [&](const QByteArray& message) {
            sent << message;
            sentAt << NetworkView::nowMs();
        },
        [](const Frame&) { return false; });
    view.setLead(200);
    timer.start();
    view.prepare(FrameSource(Frame{"あ", std::nullopt, 0}));
    QTest::qWait(300);
    QVERIFY(sent.isEmpty());
    QTRY_COMPARE(sent.size(), 1);
    const double due = parsed(sent[0])["due"].toDouble();
    QCOMPARE(due, static_cast<double>(timer.nextDue()) / 1e6);
    QVERIFY2(due - sentAt[0] <= 200 + 1, qPrintable(QString::number(due - sentAt[0])));

    // Let go while it waits for its announcement: nothing is announced.
    view.showSource(FrameSource(Frame{"始", std::nullopt, 0}));
    timer.stop();
    timer.start();
    sent.clear();
    view.prepare(FrameSource(Frame{"い", std::nullopt, 0}));
    QCoreApplication::processEvents(); // the announcement waits for its time
    view.dropPrepared();
    QTest::qWait(1200);
    QVERIFY(sent.isEmpty());
}

void HallServerTest::framesAreAnnouncedSeveralAheadWithinTheLead()
{
    // The next tick three seconds away; a lead long enough to reach past it.
    FrameTimer timer;
    timer.setInterval(3000);
    QList<QJsonObject> sent;
    QList<double> sentAt;
    NetworkView view(
        timer,
        [&](const QByteArray& message) {
            sent << parsed(message);
            sentAt << NetworkView::nowMs();
        },
        [](const Frame&) { return false; });
    view.setLead(2500);
    timer.start();
    const Frame a{"あ", std::nullopt, 0};
    view.prepare(FrameSource(a));
    view.prepareAfter({{"い", std::nullopt, 0}, {"う", std::nullopt, 500}, {"え", std::nullopt, 0}},
                      100);
    QTRY_COMPARE(sent.size(), 4);
    QStringList names;
    QList<double> dues;
    for (int i = 0; i < sent.size(); ++i) {
        names << sent[i]["name"].toString();
        dues << sent[i]["due"].toDouble();
        QVERIFY2(dues[i] - sentAt[i] <= 2500 + 1, qPrintable(QString::number(dues[i] - sentAt[i])));
    }
    QCOMPARE(names, QStringList({"あ", "い", "う", "え"}));
    QCOMPARE(dues[0], static_cast<double>(timer.nextDue()) / 1e6);
    // Each due when the one before has stayed its time: う holds 500 ms.
    QCOMPARE(QList<double>({dues[1] - dues[0], dues[2] - dues[1], dues[3] - dues[2]}),
             QList<double>({100, 100, 500}));
    QCOMPARE(view.stateForNewPage().size(), 4 + 2); // the four, the blank, the pause

    // A slower speed: the frames after the next are told again, due later.
    sent.clear();
    view.prepareAfter({{"い", std::nullopt, 0}, {"う", std::nullopt, 500}, {"え", std::nullopt, 0}},
                      200);
    QTRY_COMPARE(sent.size(), 3);
    QList<double> later;
    for (const QJsonObject& message : sent)
        later << message["due"].toDouble() - dues[0];
    QCOMPARE(later, QList<double>({200, 400, 900}));
    QCOMPARE(sent.last()["seq"].toInt(), 4); // the same frames, corrected

    // あ shows early; the others stay announced, and a stop withdraws them,
    // the last first.
    view.showPrepared(a);
    QCOMPARE(sent.last()["t"].toString(), QStringLiteral("shown"));
    sent.clear();
    view.dropPrepared();
    QStringList dropped;
    for (const QJsonObject& message : sent)
        dropped << message["t"].toString() + " " + QString::number(message["seq"].toInt());
    QCOMPARE(dropped, QStringList({"drop 4", "drop 3", "drop 2"}));
}

void HallServerTest::requestsOutsideTheRoutesAreRefused() const
{
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n";
    const QByteArray upgrade = "GET /ws HTTP/1.1\r\n" + host +
                               "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                               "Sec-WebSocket-Version: 13\r\n";
    const struct
    {
        QByteArray request;
        int status;
    } cases[] = {
        {"GET / HTTP/1.1\r\n" + host + "\r\n", 200},
        {"GET /page.js HTTP/1.1\r\n\r\n", 200},
        {"GET /screen.js HTTP/1.1\r\n\r\n", 200},
        {"GET /frame/%E3%81%82.png HTTP/1.1\r\n\r\n", 200},
        {"GET /frame/%E3%81%84.png HTTP/1.1\r\n\r\n", 404}, // no picture in this folder
        {"GET /frame/..%2F..%2Fetc%2Fpasswd.png HTTP/1.1\r\n\r\n", 404},
        {"GET /etc/passwd HTTP/1.1\r\n\r\n", 404},
        {"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a') + "\r\n\r\n", 431},
        {"BREW / HTCPCP/1.0\r\n\r\n", 400},
        // Only the program's own page: a name rebound to this machine, and
        // a WebSocket opened by another site's page, are refused.
        {"GET / HTTP/1.1\r\nHost: evil.example:" + QByteArray::number(m_port) + "\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: localhost:" + QByteArray::number(m_port) + "\r\n\r\n", 200},
        {"GET / HTTP/1.1\r\n" + host + host + "\r\n", 400},
        {upgrade + "Origin: http://evil.example\r\n\r\n", 403},
        {upgrade + "Origin: null\r\n\r\n", 403},
        {upgrade + "Origin: http://127.0.0.1:" + QByteArray::number(m_port) + "\r\n\r\n", 101},
    };
    for (const auto& c : cases)
        QCOMPARE(statusOf(m_port, c.request), c.status);
}

void HallServerTest::aSlowOrIdleRequestIsClosedAndTooManyConnectionsAreTurnedAway()
{
    HallServer::Limits limits;
    limits.connections = 3;
    limits.requestTimeoutMs = 300;
    m_server->setLimits(limits);
    QVERIFY(m_server->start(QHostAddress::LocalHost, m_port, nullptr));
    // Half a request, never finished: closed without an answer.
    QCOMPARE(statusOf(m_port, "GET / HTTP/1.1\r\n", 3000), 0);

    // Three viewers fill the server; the fourth connection is told so.
    for (int i = 0; i < 3; ++i)
        QVERIFY(openViewer());
    QTRY_COMPARE(m_server->viewerCount(), 3);
    QCOMPARE(statusOf(m_port, "GET / HTTP/1.1\r\n\r\n"), 503);
}

void HallServerTest::aPageThatBreaksTheProtocolIsDroppedAndTheOthersGoOn()
{
    m_server->setClock([] { return 1234.5; });
    QWebSocket* polite = openViewer();
    QWebSocket* rude = openViewer();
    QWebSocket* huge = openViewer();
    QVERIFY(polite && rude && huge);
    QTRY_COMPARE(m_server->viewerCount(), 3);

    QSignalSpy rudeGone(rude, &QWebSocket::disconnected);
    QSignalSpy hugeGone(huge, &QWebSocket::disconnected);
    rude->sendTextMessage(QStringLiteral("next please"));
    huge->sendTextMessage(QString(5000, QLatin1Char('1')));
    QVERIFY(rudeGone.wait(5000));
    QVERIFY(hugeGone.count() > 0 || hugeGone.wait(5000));

    // The one that keeps to the protocol is answered, on the program's clock.
    QSignalSpy answers(polite, &QWebSocket::textMessageReceived);
    polite->sendTextMessage(QStringLiteral("time 17.250"));
    QVERIFY(answers.wait(5000));
    const QJsonObject answer = parsed(answers.last().first().toString().toUtf8());
    QCOMPARE(answer["c"].toDouble(), 17.25);
    QCOMPARE(answer["s"].toDouble(), 1234.5);
    QCOMPARE(m_server->viewerCount(), 1);

    // Switching off closes every connection.
    QSignalSpy politeGone(polite, &QWebSocket::disconnected);
    m_server->stop();
    QVERIFY(politeGone.count() > 0 || politeGone.wait(5000));
}

void HallServerTest::aViewerThatStopsReadingIsDropped()
{
    HallServer::Limits limits;
    limits.pendingBytes = qint64{64} * 1024;
    m_server->setLimits(limits);
    QVERIFY(m_server->start(QHostAddress::LocalHost, m_port, nullptr));
    // A WebSocket opened by hand that reads nothing after its handshake: a
    // phone asleep.
    QTcpSocket asleep;
    asleep.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(asleep.waitForConnected(5000));
    asleep.setReadBufferSize(1);
    asleep.write("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                 "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                 "Sec-WebSocket-Version: 13\r\n\r\n");
    QWebSocket* awake = openViewer();
    QVERIFY(awake);
    QTRY_COMPARE(m_server->viewerCount(), 2);

    // Far more than the kernel's buffers hold: the sleeper is let go, the
    // other viewer keeps up and stays.
    int received = 0;
    connect(awake, &QWebSocket::textMessageReceived, this, [&received] { ++received; });
    const QByteArray message(4000, 'x');
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 8000 && m_server->viewerCount() == 2 && clock.elapsed() < 60'000; ++i) {
        m_server->broadcast(message, {});
        // The viewer that is awake reads as it comes, as a page does.
        while (received < i - 8 && m_server->viewerCount() == 2 && clock.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    QTRY_COMPARE(m_server->viewerCount(), 1);
    QTRY_VERIFY(received > 0);
    QCOMPARE(awake->state(), QAbstractSocket::ConnectedState);
}

void HallServerTest::aViewerThatFloodsOrFallsSilentIsClosed()
{
    HallServer::Limits limits;
    limits.idleViewerMs = 1500;
    limits.floodCoolDownMs = 500;
    m_server->setLimits(limits);
    QVERIFY(m_server->start(QHostAddress::LocalHost, m_port, nullptr));

    // A page asks the time every few seconds: one that asks far more often
    // is no page of ours.
    QWebSocket* flood = openViewer();
    QWebSocket* polite = openViewer();
    QVERIFY(flood && polite);
    QSignalSpy floodGone(flood, &QWebSocket::disconnected);
    int answered = 0;
    connect(flood, &QWebSocket::textMessageReceived, this, [&answered](const QString& message) {
        answered += message.contains(QLatin1String("\"t\":\"time\"")) ? 1 : 0;
    });
    // All at once, as a flood arrives: the server reads them in one go.
    for (int i = 0; i < 200; ++i)
        flood->sendTextMessage(QStringLiteral("time 1"));
    flood->flush();
    QVERIFY(floodGone.count() > 0 || floodGone.wait(5000));
    // Closed at the first message over its budget, not after answering the
    // rest that waited behind it.
    QVERIFY2(answered <= static_cast<int>(hall::MessageBudget::burst),
             qPrintable(QString::number(answered)));
    // Its address is turned away for a while, the page included; then served.
    QCOMPARE(statusOf(m_port, "GET / HTTP/1.1\r\n\r\n"), 0);
    QTest::qWait(600);
    QCOMPARE(statusOf(m_port, "GET / HTTP/1.1\r\n\r\n"), 200);

    // A viewer that keeps talking stays; one that says nothing is let go.
    QWebSocket* silent = openViewer();
    QVERIFY(silent);
    QSignalSpy silentGone(silent, &QWebSocket::disconnected);
    QElapsedTimer clock;
    clock.start();
    while (silentGone.isEmpty() && clock.elapsed() < 5000) {
        polite->sendTextMessage(QStringLiteral("time 1"));
        QTest::qWait(150);
    }
    QCOMPARE(silentGone.count(), 1);
    QCOMPARE(polite->state(), QAbstractSocket::ConnectedState);
}

void HallServerTest::oneAddressHoldsOnlyAFewConnections()
{
    HallServer::Limits limits;
    limits.perAddress = 2;
    limits.localhostUnlimited = false;
    m_server->setLimits(limits);
    QVERIFY(m_server->start(QHostAddress::LocalHost, m_port, nullptr));
    QVERIFY(openViewer());
    QVERIFY(openViewer());
    QTRY_COMPARE(m_server->viewerCount(), 2);
    // The address's share is taken: its next request is turned away, the
    // server's other places stay free for other devices.
    QCOMPARE(statusOf(m_port, "GET / HTTP/1.1\r\n\r\n"), 503);
    m_viewers.pop_back();
    QTRY_COMPARE(m_server->viewerCount(), 1);
    QCOMPARE(statusOf(m_port, "GET / HTTP/1.1\r\n\r\n"), 200);
}

void HallServerTest::pagesAreAnsweredWhileTheProgramsThreadIsBusy()
{
    const auto steadyMs = [] {
        return std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    m_server->setClock(steadyMs);
    QWebSocket* viewer = openViewer();
    QVERIFY(viewer);
    QSignalSpy answers(viewer, &QWebSocket::textMessageReceived);
    viewer->sendTextMessage(QStringLiteral("time 1"));
    viewer->flush();
    // This thread, the program's, is busy for a second: the answer is made
    // meanwhile, on the server's own thread.
    QThread::msleep(1000);
    const double busyUntil = steadyMs();
    QVERIFY(answers.count() > 0 || answers.wait(5000));
    QVERIFY(parsed(answers.first().first().toString().toUtf8())["s"].toDouble() < busyUntil);
}

void HallServerTest::theServersThreadYieldsToTheFrames() const
{
#ifdef Q_OS_LINUX
    // Threads are named after their objects; find the server's among this
    // process's threads.
    int serverNice = 100;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "hall server")
            serverNice = getpriority(PRIO_PROCESS, task.toUInt());
    }
    const int framesNice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    QCOMPARE(serverNice, std::min(19, framesNice + HallServer::niceness));
#else
    QSKIP("thread priorities are looked up under Linux only");
#endif
}

void HallServerTest::aPortInUseSaysSo()
{
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    HallServer second(*m_pictures);
    QString error;
    QVERIFY(!second.start(QHostAddress::LocalHost, other.serverPort(), &error));
    QVERIFY2(error.contains(QStringLiteral("他のプログラムが使っています")), qPrintable(error));
    // And what to do about it.
    QVERIFY2(error.contains(QStringLiteral("このポートで開き直す")), qPrintable(error));
    QVERIFY(!second.isRunning());
}

QTEST_MAIN(HallServerTest)
#include "hall_server_test.moc"
