/*
 * Accepts TCP connections on one port and either answers each with a single HTTP response or turns
 * it into a WebSocket viewer. A socket waits in m_requests until its request head is complete,
 * then leaves it to be answered, or to be handed to Qt's WebSocket server and come back through
 * addViewer() into m_viewers. m_perAddress counts sockets in both containers, so whatever adds or
 * removes one must adjust the count as well. Times are milliseconds of m_uptime. Viewers are known
 * by id, and methods look the id up again because a viewer may vanish during a call.
 */
#include "server/hall_connections.h"

#include "server/picture_store.h"
#include "server/protocol/http_request.h"
#include "server/protocol/origin_check.h"
#include "server/protocol/routes.h"

#include <QFile>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace yomiban {

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

// Only 503 gets a sentence for the audience; other statuses show the number and reason, such as
// "404 Not Found".
QByteArray errorPage(int status)
{
    const QByteArray text =
        status == 503
            ? QStringLiteral("接続している端末が多すぎます。しばらくしてから開き直してください。")
                  .toUtf8()
            : QByteArray::number(status) + ' ' + reason(status);
    return "<!DOCTYPE html><html lang=\"ja\"><meta charset=\"utf-8\"><title>よみばん</title><p>" +
           text + "</p></html>";
}

QByteArray resourceBytes(const QString& name)
{
    QFile file(QStringLiteral(":/yomiban/page/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

HallConnections::HallConnections(PictureStore& pictures, std::atomic<int>& viewerCount)
    : m_pictures(pictures), m_viewerCount(viewerCount)
{
    // Started once and not restarted by start(), so every stored time stays comparable when the
    // server is reopened.
    m_uptime.start();
}

HallConnections::~HallConnections()
{
    // Closes the sockets while the containers their handlers use still exist.
    stop();
}

QString HallConnections::displayAddress(const QHostAddress& address)
{
    // An IPv4-mapped IPv6 address converts as well, so a device has the same key in the counts and
    // cool-downs whichever way it connected.
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QHostAddress(ipv4).toString();
    // Works on a copy without the scope, so fe80::1%eth0 becomes fe80::1.
    QHostAddress plain = address;
    plain.setScopeId({});
    return plain.toString();
}

bool HallConnections::start(const QHostAddress& address, quint16 port, QString* error)
{
    // Makes a restart possible, at a price: the present viewers are dropped even if listening on
    // the new port then fails.
    stop();
    m_tcp = new QTcpServer(this);
    m_tcp->setMaxPendingConnections(m_limits.connections);
    if (!m_tcp->listen(address, port)) {
        if (error) {
            *error =
                m_tcp->serverError() == QAbstractSocket::AddressInUseError
                    ? QStringLiteral("ポート %1 は他のプログラムが使っています。\n"
                                     "「会場の端末に表示」の画面の「ポート番号」に 1024～65535 "
                                     "の別の番号を入れ、「このポートで開き直す」を押して"
                                     "ください。")
                          .arg(port)
                    : QStringLiteral("%1:%2 で待ち受けられません（%3）。")
                          .arg(address.toString())
                          .arg(port)
                          .arg(m_tcp->errorString());
        }
        // Deleted only after the message was built from its error; with m_tcp null, isRunning() is
        // false and port() is 0.
        delete m_tcp;
        m_tcp = nullptr;
        return false;
    }
    connect(m_tcp, &QTcpServer::newConnection, this, &HallConnections::acceptConnections);
    // Never listens itself: readRequest() passes it sockets that m_tcp accepted, so pages and
    // WebSockets share one port.
    m_webSockets =
        new QWebSocketServer(QStringLiteral("yomiban"), QWebSocketServer::NonSecureMode, this);
    m_webSockets->setHandshakeTimeout(m_limits.requestTimeoutMs);
    connect(m_webSockets, &QWebSocketServer::newConnection, this, [this] {
        while (m_webSockets->hasPendingConnections())
            addViewer(m_webSockets->nextPendingConnection());
    });
    m_idleCheck = new QTimer(this);
    connect(m_idleCheck, &QTimer::timeout, this, &HallConnections::closeIdleViewers);
    // With the default 30,000 ms the check runs every 5,000 ms, so a silent viewer goes after
    // roughly 30 to 35 s. The floor of 100 ms keeps a very small limit from making the timer spin.
    m_idleCheck->start(std::max(100, m_limits.idleViewerMs / 6));
    // Makes the next isOwnHost() call read the machine's addresses afresh.
    m_ownHostsReadMs = -1;
    m_pictures.convertAll();
    return true;
}

void HallConnections::stop()
{
    // The member is emptied and the signals are cut before abort(), so no handler comes back to
    // remove the same viewer. For that reason viewerLeft is not emitted here, only
    // viewersChanged(0) at the end.
    for (const Viewer& viewer : std::exchange(m_viewers, {})) {
        viewer.socket->disconnect(this);
        viewer.socket->abort();
        viewer.socket->deleteLater();
    }
    for (QTcpSocket* socket : std::exchange(m_requests, {})) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    // Cleared as a whole, since the loops above do not count their sockets out. m_lastId stays as
    // it is, so an old id can't name a viewer of the next run.
    m_perAddress.clear();
    m_coolingUntil.clear();
    delete m_idleCheck;
    m_idleCheck = nullptr;
    delete m_webSockets;
    m_webSockets = nullptr;
    // Takes with it accepted sockets that are still its children, such as one whose answer is
    // still being written.
    delete m_tcp;
    m_tcp = nullptr;
    m_viewerCount = 0;
    emit viewersChanged(0);
}

bool HallConnections::isRunning() const
{
    return m_tcp && m_tcp->isListening();
}

quint16 HallConnections::port() const
{
    return m_tcp ? m_tcp->serverPort() : 0;
}

QHostAddress HallConnections::address() const
{
    return m_tcp ? m_tcp->serverAddress() : QHostAddress();
}

int HallConnections::openConnections() const
{
    return static_cast<int>(m_requests.size() + m_viewers.size());
}

bool HallConnections::takesConnection(const QHostAddress& address) const
{
    // The total holds for this machine's own connections too; only the limit per address below
    // spares them.
    if (openConnections() >= m_limits.connections)
        return false;
    if (m_limits.localhostUnlimited && isLocalhost(address))
        return true;
    // An address without an entry counts as 0. With a limit of 8, the eighth connection is taken
    // at a count of 7 and the ninth is refused.
    return m_perAddress.value(displayAddress(address)) < m_limits.perAddress;
}

bool HallConnections::isLocalhost(const QHostAddress& address)
{
    const QString shown = displayAddress(address);
    return shown == QLatin1String("127.0.0.1") || shown == QLatin1String("::1");
}

void HallConnections::countIn(const QHostAddress& address, int change)
{
    const QString key = displayAddress(address);
    // Entries that reach zero are removed, so the hash holds only addresses with counted
    // connections and doesn't grow with every visitor.
    const int count = m_perAddress.value(key) + change;
    if (count > 0)
        m_perAddress.insert(key, count);
    else
        m_perAddress.remove(key);
}

void HallConnections::acceptConnections()
{
    while (m_tcp && m_tcp->hasPendingConnections()) {
        QTcpSocket* socket = m_tcp->nextPendingConnection();
        // Qt leaves Nagle's algorithm on: a frame's message would wait for
        // the acknowledgement of the last.
        const auto cooling = m_coolingUntil.constFind(displayAddress(socket->peerAddress()));
        // Comes before anything is counted or answered: a flooding address gets no response, just
        // a closed connection.
        if (cooling != m_coolingUntil.constEnd() && m_uptime.elapsed() < *cooling) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // This is the call that the note on Nagle's algorithm is about. It is made before the
        // socket can become a viewer's, which keeps the setting.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!takesConnection(socket->peerAddress())) {
            // The socket was never put in m_requests or counted, so respond() may take it over as
            // it is.
            respond(socket, 503, "text/html; charset=utf-8", errorPage(503));
            continue;
        }
        // List and count change together here, and forgetRequest() undoes both.
        m_requests.append(socket);
        countIn(socket->peerAddress(), +1);
        // As a child of the socket it dies with it, and readRequest() can find it there. Arriving
        // data does not restart it, so sending the head byte by byte gains no time.
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [this, socket] {
            // Must come before abort(), which emits disconnected: the handler below then no longer
            // finds the socket and leaves it alone.
            forgetRequest(socket);
            socket->abort();
            socket->deleteLater();
        });
        timeout->start(m_limits.requestTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_requests.contains(socket)) {
                forgetRequest(socket);
                socket->deleteLater();
            }
        });
        // Bytes that arrived before readyRead was connected might not be signalled again, so they
        // are read at once.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void HallConnections::forgetRequest(QTcpSocket* socket)
{
    // Counts down only if the socket was still listed, so a second call can't lower the count
    // twice.
    if (m_requests.removeAll(socket) > 0)
        countIn(socket->peerAddress(), -1);
}

bool HallConnections::isOwnHost(std::string_view host)
{
    const QString name = QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()));
    const auto read = [this] {
        m_ownHosts = {QStringLiteral("localhost")};
        for (const QHostAddress& address : QNetworkInterface::allAddresses())
            m_ownHosts.insert(displayAddress(address).toLower());
        m_ownHostsReadMs = m_uptime.elapsed();
    };
    if (m_ownHostsReadMs < 0)
        read();
    // The lookup is exact and the stored names are lower case, so the host must be too. A name
    // that is no IP address gives a null QHostAddress, which isn't loopback.
    if (m_ownHosts.contains(name) || QHostAddress(name).isLoopback())
        return true;
    // The machine may have joined another network since.
    if (m_uptime.elapsed() - m_ownHostsReadMs < 10'000)
        return false;
    // If the list was read at 2,000 ms, an unknown name at 9,000 is refused from the old list, and
    // one at 12,000 causes a new reading. Made-up names therefore can't force a query of the
    // interfaces with each request.
    read();
    return m_ownHosts.contains(name);
}

void HallConnections::readRequest(QTcpSocket* socket)
{
    // Only looked at: a WebSocket's handshake is read again by Qt's server.
    const QByteArray received = socket->peek(static_cast<qint64>(hall::maxHeadBytes) + 1);
    // The peek takes one byte more than maxHeadBytes, so that a head over the limit reaches the
    // parser as longer than the limit.
    const hall::HeadParse head =
        hall::parseRequestHead(std::string_view(received.constData(), received.size()));
    // Nothing was consumed, so the next readyRead parses the head again from its start, with the
    // new bytes added.
    if (head.state == hall::HeadParse::State::Incomplete)
        return;
    // From here the socket is no longer a waiting request, whatever the answer. Its signals are
    // cut too, so further data can't start a second answer; a WebSocket is counted again in
    // addViewer().
    forgetRequest(socket);
    socket->disconnect(this);
    // Left running, the timer would abort the socket in the middle of a slow answer, or after it
    // had become a viewer's.
    if (auto* timeout = socket->findChild<QTimer*>())
        timeout->deleteLater();
    if (head.state == hall::HeadParse::State::Failed) {
        respond(socket, head.status, "text/html; charset=utf-8", errorPage(head.status));
        return;
    }
    // Comes before routing, so a request refused here gets 403 whatever path it asked for.
    if (!hall::isOwnPageRequest(head.request,
                                [this](std::string_view host) { return isOwnHost(host); })) {
        respond(socket, 403, "text/html; charset=utf-8", errorPage(403));
        return;
    }
    const hall::Route route = hall::routeFor(head.request);
    if (route.status != 200) {
        respond(socket, route.status, "text/html; charset=utf-8", errorPage(route.status));
        return;
    }
    switch (route.resource) {
    case hall::Resource::WebSocket:
        // The handshake's bytes are still in the socket because they were only peeked at. When it
        // succeeds, newConnection leads to addViewer().
        m_webSockets->handleConnection(socket);
        return;
    case hall::Resource::Page:
        respond(socket, 200, "text/html; charset=utf-8",
                resourceBytes(QStringLiteral("index.html")));
        return;
    case hall::Resource::Script:
        respond(socket, 200, "text/javascript; charset=utf-8",
                resourceBytes(QStringLiteral("page.js")));
        return;
    case hall::Resource::ScreenScript:
        respond(socket, 200, "text/javascript; charset=utf-8",
                resourceBytes(QStringLiteral("screen.js")));
        return;
    case hall::Resource::Style:
        respond(socket, 200, "text/css; charset=utf-8", resourceBytes(QStringLiteral("page.css")));
        return;
    case hall::Resource::KeepAwakeVideo:
        respond(socket, 200, "video/webm", resourceBytes(QStringLiteral("awake.webm")));
        return;
    case hall::Resource::Picture:
        if (const auto png = m_pictures.png(route.frameName))
            respond(socket, 200, "image/png", *png);
        else
            respond(socket, 404, "text/html; charset=utf-8", errorPage(404));
        return;
    }
}

void HallConnections::respond(QTcpSocket* socket, int status, const QByteArray& type,
                              const QByteArray& body)
{
    // Content-Length counts bytes, which is why bodies arrive here already encoded: one Japanese
    // character takes three in UTF-8.
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                          "\r\nContent-Type: " + type +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nCache-Control: no-cache\r\nConnection: close\r\n";
    // HTTP requires a 405 answer to name the methods that are allowed.
    if (status == 405)
        response += "Allow: GET\r\n";
    response += "\r\n" + body;
    socket->write(response);
    // One request a connection: closed once the answer is out.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Closes only after the written bytes have gone out; abort() would throw them away.
    socket->disconnectFromHost();
}

void HallConnections::addViewer(QWebSocket* socket)
{
    // Checked a second time because the socket gave up its place in readRequest(), and others may
    // have filled the limit during the handshake.
    if (!takesConnection(socket->peerAddress())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setMaxAllowedIncomingMessageSize(hall::maxPageMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(hall::maxPageMessageBytes);
    // Ids start at 1 and are not reused. The handlers below capture the id, not the socket, so a
    // late signal for a removed viewer finds nothing.
    const ViewerId id = ++m_lastId;
    m_viewers.insert(id, {socket, displayAddress(socket->peerAddress()), {}, m_uptime.elapsed()});
    countIn(socket->peerAddress(), +1);
    m_viewerCount = static_cast<int>(m_viewers.size());
    connect(socket, &QWebSocket::textMessageReceived, this, [this, id](const QString& text) {
        // May remove the viewer for flooding; pageText() then doesn't find the id and drops the
        // message.
        heard(id);
        pageText(id, text);
    });
    // Pages send only text.
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, id] { removeViewer(id); });
    connect(socket, &QWebSocket::disconnected, this, [this, id] { removeViewer(id); });
    // Sent after the handlers are connected, so a connection that fails during the welcome is
    // still cleaned up.
    for (const QByteArray& message : m_welcome)
        send(id, message);
    emit viewersChanged(static_cast<int>(m_viewers.size()));
}

void HallConnections::removeViewer(ViewerId id)
{
    // Several paths can lead here for one viewer, and only the first finds it, so counts and
    // signals happen once.
    const auto viewer = m_viewers.find(id);
    if (viewer == m_viewers.end())
        return;
    QWebSocket* socket = viewer->socket;
    m_viewers.erase(viewer);
    // The address is read before abort(), after which the socket no longer knows its peer.
    countIn(socket->peerAddress(), -1);
    m_viewerCount = static_cast<int>(m_viewers.size());
    // Without this, abort() would emit disconnected and call this method again. Deletion is
    // deferred because the call may come from one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit viewerLeft(id);
    emit viewersChanged(static_cast<int>(m_viewers.size()));
}

void HallConnections::heard(ViewerId id)
{
    const auto viewer = m_viewers.find(id);
    if (viewer == m_viewers.end())
        return;
    viewer->lastHeardMs = m_uptime.elapsed();
    // Closed at once, before this message is handled: a socket that floods
    // has thousands more waiting behind it, which would each be read and
    // answered before a queued close came round.
    if (!viewer->budget.take(viewer->lastHeardMs)) {
        // A flood at 5,000 ms with the default cool-down bars the address until 15,000. This
        // affects new connections only; its other open viewers stay. It must precede
        // removeViewer(), which invalidates the iterator.
        m_coolingUntil.insert(viewer->address, viewer->lastHeardMs + m_limits.floodCoolDownMs);
        removeViewer(id);
    }
}

bool HallConnections::isBehind(const Viewer& viewer) const
{
    // Everything that waits to be written, Qt's own answers to pings included.
    return viewer.socket->bytesToWrite() > m_limits.pendingBytes;
}

void HallConnections::closeIdleViewers()
{
    const qint64 now = m_uptime.elapsed();
    // Ids are collected first because removeViewer() erases from the hash being walked.
    QList<ViewerId> idle;
    for (auto viewer = m_viewers.cbegin(); viewer != m_viewers.cend(); ++viewer) {
        if (now - viewer->lastHeardMs > m_limits.idleViewerMs || isBehind(*viewer))
            idle << viewer.key();
    }
    for (const ViewerId id : idle)
        removeViewer(id);
    // Only tidies up: acceptConnections() compares the times itself, so an expired entry bars
    // nobody while it waits for this.
    m_coolingUntil.removeIf([now](const auto& until) { return until.value() <= now; });
}

void HallConnections::send(ViewerId id, const QByteArray& message)
{
    sendText(id, QString::fromUtf8(message));
}

void HallConnections::sendText(ViewerId id, const QString& message)
{
    const auto viewer = m_viewers.constFind(id);
    if (viewer == m_viewers.constEnd())
        return;
    QWebSocket* socket = viewer->socket;
    socket->sendTextMessage(message);
    // Out to the kernel now, not at the event loop's next turn: what stays
    // behind is what the viewer has not read. A write that fails closes the
    // viewer here and now.
    socket->flush();
    // Looked up again because flushing may have removed the viewer and left the first iterator
    // invalid. A viewer that lags is removed from the event loop, not in the middle of the
    // caller's work.
    const auto still = m_viewers.constFind(id);
    if (still != m_viewers.constEnd() && isBehind(*still))
        QMetaObject::invokeMethod(
            this, [this, id] { removeViewer(id); }, Qt::QueuedConnection);
}

void HallConnections::broadcast(const QByteArray& message, const QList<QByteArray>& welcome)
{
    // Stored even when nobody is connected, so the first viewer to come still gets the current
    // state.
    m_welcome = welcome;
    // Converted once for every viewer.
    const QString text = QString::fromUtf8(message);
    // A viewer may be closed while the others are sent to.
    for (const ViewerId viewer : m_viewers.keys())
        sendText(viewer, text);
}

void HallConnections::pageText(ViewerId id, const QString& text)
{
    const auto viewer = m_viewers.constFind(id);
    if (viewer == m_viewers.constEnd())
        return;
    const QByteArray bytes = text.toUtf8();
    const auto message = hall::parsePageMessage(std::string_view(bytes.constData(), bytes.size()));
    if (!message) {
        // Not in the protocol: that page goes, the others go on.
        removeViewer(id);
        return;
    }
    if (const auto* time = std::get_if<hall::TimeRequest>(&*message)) {
        const double now = m_clock ? m_clock() : 0;
        // The page's own time goes back beside the server's, so the page can match answer to
        // question. Format 'f' with three decimals writes 1234567.5 as 1234567.500, where the
        // default would give 1.23457e+06 and lose the milliseconds.
        send(id, QByteArray("{\"t\":\"time\",\"c\":") + QByteArray::number(time->clientMs, 'f', 3) +
                     ",\"s\":" + QByteArray::number(now, 'f', 3) + '}');
        return;
    }
    // Time requests and messages that don't parse have returned by now, so the handler sees only
    // the remaining kinds.
    if (m_pageHandler)
        m_pageHandler(id, viewer->address, *message);
}

} // namespace yomiban
