#pragma once

#include "server/protocol/page_message.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace yomiban {

class PictureStore;

// The hall server: the page, its pictures and a WebSocket to every device
// that watches, on the local network. It runs on the GUI thread's event loop:
// its work at a tick is one short message per viewer, written by the kernel.
// A request is read only up to its head (8 KiB), within 10 s; only the fixed
// routes and pictures by frame name are served (server/protocol/routes.h).
// A viewer that stops reading (a phone asleep) is dropped once 256 KiB wait
// for it, so that it never grows the program's memory or holds the others up.
class HallServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxConnections = 512;
    static constexpr qint64 maxPendingBytes = 256 * 1024;
    static constexpr int requestTimeoutMs = 10'000;

    HallServer(PictureStore& pictures, QObject* parent = nullptr);

    struct Limits
    {
        int connections = maxConnections;
        qint64 pendingBytes = maxPendingBytes;
        int requestTimeoutMs = HallServer::requestTimeoutMs;
    };
    // Smaller limits, for tests that reach them.
    void setLimits(const Limits& limits) { m_limits = limits; }
    ~HallServer() override;

    // Listens on `address`:`port`; false, with a message in Japanese, when
    // it cannot (the port is in use, say).
    bool start(const QHostAddress& address, quint16 port, QString* error);
    // Closes every connection.
    void stop();
    bool isRunning() const;
    quint16 port() const;
    QHostAddress address() const;
    int viewerCount() const { return static_cast<int>(m_viewers.size()); }

    // Sends a message to every viewer.
    void broadcast(const QByteArray& message);
    void send(QWebSocket& viewer, const QByteArray& message);
    // What a viewer that connects is sent first: the state of the reading.
    void setWelcome(std::function<QList<QByteArray>()> welcome) { m_welcome = std::move(welcome); }
    // The program's monotonic clock, in ms, for the pages' clock estimates.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

signals:
    void viewersChanged(int count);
    // A page's message other than the clock's, for the pairing.
    void pageMessage(QWebSocket* viewer, const yomiban::hall::PageMessage& message);
    void viewerLeft(QWebSocket* viewer);

private:
    void acceptConnections();
    void readRequest(QTcpSocket* socket);
    void respond(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body);
    void addViewer(QWebSocket* viewer);
    void removeViewer(QWebSocket* viewer);
    void pageText(QWebSocket* viewer, const QString& text);
    void sendText(QWebSocket& viewer, const QString& message);
    int openConnections() const;

    PictureStore& m_pictures;
    Limits m_limits;
    QTcpServer* m_tcp = nullptr;
    QWebSocketServer* m_webSockets = nullptr;
    QList<QTcpSocket*> m_requests;
    QList<QWebSocket*> m_viewers;
    QHash<QWebSocket*, qint64> m_pending;
    std::function<QList<QByteArray>()> m_welcome;
    std::function<double()> m_clock;
};

} // namespace yomiban
