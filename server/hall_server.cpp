#include "server/hall_server.h"

#include "server/picture_store.h"
#include "server/protocol/http_request.h"
#include "server/protocol/routes.h"

#include <QFile>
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

HallServer::HallServer(PictureStore& pictures, QObject* parent)
    : QObject(parent), m_pictures(pictures)
{
}

HallServer::~HallServer()
{
    stop();
}

bool HallServer::start(const QHostAddress& address, quint16 port, QString* error)
{
    stop();
    m_tcp = new QTcpServer(this);
    m_tcp->setMaxPendingConnections(m_limits.connections);
    if (!m_tcp->listen(address, port)) {
        if (error) {
            *error = m_tcp->serverError() == QAbstractSocket::AddressInUseError
                         ? QStringLiteral("ポート %1 は他のプログラムが使っています。").arg(port)
                         : QStringLiteral("%1:%2 で待ち受けられません（%3）。")
                               .arg(address.toString())
                               .arg(port)
                               .arg(m_tcp->errorString());
        }
        delete m_tcp;
        m_tcp = nullptr;
        return false;
    }
    connect(m_tcp, &QTcpServer::newConnection, this, &HallServer::acceptConnections);
    m_webSockets =
        new QWebSocketServer(QStringLiteral("yomiban"), QWebSocketServer::NonSecureMode, this);
    m_webSockets->setHandshakeTimeout(m_limits.requestTimeoutMs);
    connect(m_webSockets, &QWebSocketServer::newConnection, this, [this] {
        while (m_webSockets->hasPendingConnections())
            addViewer(m_webSockets->nextPendingConnection());
    });
    m_pictures.convertAll();
    return true;
}

void HallServer::stop()
{
    for (QWebSocket* viewer : std::exchange(m_viewers, {})) {
        viewer->disconnect(this);
        viewer->abort();
        viewer->deleteLater();
    }
    m_pending.clear();
    for (QTcpSocket* socket : std::exchange(m_requests, {})) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    delete m_webSockets;
    m_webSockets = nullptr;
    delete m_tcp;
    m_tcp = nullptr;
    emit viewersChanged(0);
}

bool HallServer::isRunning() const
{
    return m_tcp && m_tcp->isListening();
}

quint16 HallServer::port() const
{
    return m_tcp ? m_tcp->serverPort() : 0;
}

QHostAddress HallServer::address() const
{
    return m_tcp ? m_tcp->serverAddress() : QHostAddress();
}

int HallServer::openConnections() const
{
    return static_cast<int>(m_requests.size() + m_viewers.size());
}

void HallServer::acceptConnections()
{
    while (m_tcp && m_tcp->hasPendingConnections()) {
        QTcpSocket* socket = m_tcp->nextPendingConnection();
        // Qt leaves Nagle's algorithm on: a frame's message would wait for
        // the acknowledgement of the last.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (openConnections() >= m_limits.connections) {
            respond(socket, 503, "text/html; charset=utf-8", errorPage(503));
            continue;
        }
        m_requests.append(socket);
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [this, socket] {
            m_requests.removeAll(socket);
            socket->abort();
            socket->deleteLater();
        });
        timeout->start(m_limits.requestTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_requests.removeAll(socket) > 0)
                socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void HallServer::readRequest(QTcpSocket* socket)
{
    // Only looked at: a WebSocket's handshake is read again by Qt's server.
    const QByteArray received = socket->peek(static_cast<qint64>(hall::maxHeadBytes) + 1);
    const hall::HeadParse head =
        hall::parseRequestHead(std::string_view(received.constData(), received.size()));
    if (head.state == hall::HeadParse::State::Incomplete)
        return;
    m_requests.removeAll(socket);
    socket->disconnect(this);
    if (auto* timeout = socket->findChild<QTimer*>())
        timeout->deleteLater();
    if (head.state == hall::HeadParse::State::Failed) {
        respond(socket, head.status, "text/html; charset=utf-8", errorPage(head.status));
        return;
    }
    const hall::Route route = hall::routeFor(head.request);
    if (route.status != 200) {
        respond(socket, route.status, "text/html; charset=utf-8", errorPage(route.status));
        return;
    }
    switch (route.resource) {
    case hall::Resource::WebSocket:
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

void HallServer::respond(QTcpSocket* socket, int status, const QByteArray& type,
                         const QByteArray& body)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                          "\r\nContent-Type: " + type +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nCache-Control: no-cache\r\nConnection: close\r\n";
    if (status == 405)
        response += "Allow: GET\r\n";
    response += "\r\n" + body;
    socket->write(response);
    // One request a connection: closed once the answer is out.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

void HallServer::addViewer(QWebSocket* viewer)
{
    if (openConnections() >= m_limits.connections) {
        viewer->abort();
        viewer->deleteLater();
        return;
    }
    viewer->setMaxAllowedIncomingMessageSize(hall::maxPageMessageBytes);
    viewer->setMaxAllowedIncomingFrameSize(hall::maxPageMessageBytes);
    m_viewers.append(viewer);
    m_pending.insert(viewer, 0);
    connect(viewer, &QWebSocket::textMessageReceived, this,
            [this, viewer](const QString& text) { pageText(viewer, text); });
    // Pages send only text.
    connect(viewer, &QWebSocket::binaryMessageReceived, this,
            [this, viewer] { removeViewer(viewer); });
    connect(viewer, &QWebSocket::bytesWritten, this, [this, viewer](qint64 bytes) {
        if (m_pending.contains(viewer))
            m_pending[viewer] = std::max<qint64>(0, m_pending[viewer] - bytes);
    });
    connect(viewer, &QWebSocket::disconnected, this, [this, viewer] { removeViewer(viewer); });
    if (m_welcome) {
        for (const QByteArray& message : m_welcome())
            send(*viewer, message);
    }
    emit viewersChanged(viewerCount());
}

void HallServer::removeViewer(QWebSocket* viewer)
{
    if (!m_viewers.removeAll(viewer))
        return;
    m_pending.remove(viewer);
    viewer->disconnect(this);
    viewer->abort();
    viewer->deleteLater();
    emit viewerLeft(viewer);
    emit viewersChanged(viewerCount());
}

void HallServer::send(QWebSocket& viewer, const QByteArray& message)
{
    sendText(viewer, QString::fromUtf8(message));
}

void HallServer::sendText(QWebSocket& viewer, const QString& message)
{
    auto pending = m_pending.find(&viewer);
    if (pending == m_pending.end())
        return;
    *pending += viewer.sendTextMessage(message);
    if (*pending > m_limits.pendingBytes) {
        QMetaObject::invokeMethod(
            this,
            [this, gone = QPointer<QWebSocket>(&viewer)] {
                if (gone)
                    removeViewer(gone);
            },
            Qt::QueuedConnection);
    }
}

void HallServer::broadcast(const QByteArray& message)
{
    // Converted once for every viewer.
    const QString text = QString::fromUtf8(message);
    for (QWebSocket* viewer : m_viewers)
        sendText(*viewer, text);
}

void HallServer::pageText(QWebSocket* viewer, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const auto message = hall::parsePageMessage(std::string_view(bytes.constData(), bytes.size()));
    if (!message) {
        // Not in the protocol: that page goes, the others go on.
        removeViewer(viewer);
        return;
    }
    if (const auto* time = std::get_if<hall::TimeRequest>(&*message)) {
        const double now = m_clock ? m_clock() : 0;
        send(*viewer, QByteArray("{\"t\":\"time\",\"c\":") +
                          QByteArray::number(time->clientMs, 'f', 3) +
                          ",\"s\":" + QByteArray::number(now, 'f', 3) + '}');
        return;
    }
    emit pageMessage(viewer, *message);
}

} // namespace yomiban
