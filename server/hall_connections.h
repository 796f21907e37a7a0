#pragma once

#include "server/protocol/message_budget.h"
#include "server/protocol/page_message.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace yomiban {

class PictureStore;

// Which viewer a page's message came from, or a message goes to.
using ViewerId = quint64;

// The hall server's network work, on the server's own thread (HallServer
// starts it there): the page, its pictures and a WebSocket to every device
// that watches. Nothing here runs on the thread that shows the frames.
//
// Limits, so that no one device can hold up the others: a request is read
// only up to its head (8 KiB), within 10 s; a viewer that stops reading (a
// phone asleep, or one that sends pings and reads no answer) is dropped once
// 256 KiB wait for it; a viewer that sends
// more than its message budget, or nothing for 30 s (a page asks the time
// every few seconds), is closed, and an address that flooded is turned away
// for 10 s; one address holds at most a few connections
// at once (this machine's own, 127.0.0.1 and ::1, as many as it likes), and
// the server 512 in all. An IPv6 address counts alone here, not by its /64 as
// pairing counts it: the devices of a hall's network share one /64.
class HallConnections : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxConnections = 512;
    static constexpr int maxPerAddress = 8;
    static constexpr qint64 maxPendingBytes = 256 * 1024;
    static constexpr int requestTimeoutMs = 10'000;
    static constexpr int idleViewerMs = 30'000;
    static constexpr int floodCoolDownMs = 10'000;

    struct Limits
    {
        int connections = maxConnections;
        int perAddress = maxPerAddress;
        // This machine's own connections (127.0.0.1, ::1) are not counted
        // per address; the rest of 127.0.0.0/8 is, like any other address.
        bool localhostUnlimited = true;
        qint64 pendingBytes = maxPendingBytes;
        int requestTimeoutMs = HallConnections::requestTimeoutMs;
        int idleViewerMs = HallConnections::idleViewerMs;
        // An address whose connection went over its message budget is turned
        // away at once for this long, however it connects: reconnecting to
        // flood again costs it nothing, the server a handshake each time.
        int floodCoolDownMs = HallConnections::floodCoolDownMs;
    };

    using PageHandler =
        std::function<void(ViewerId, const QString& address, const hall::PageMessage&)>;

    // `viewerCount` is kept up to date for other threads to read.
    HallConnections(PictureStore& pictures, std::atomic<int>& viewerCount);
    ~HallConnections() override;

    void setLimits(const Limits& limits) { m_limits = limits; }
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }
    void setPageHandler(PageHandler handler) { m_pageHandler = std::move(handler); }

    bool start(const QHostAddress& address, quint16 port, QString* error);
    void stop();
    bool isRunning() const;
    quint16 port() const;
    QHostAddress address() const;

    // Sends a message to every viewer; `welcome` is what a viewer that
    // connects from now on is sent first (the state of the reading).
    void broadcast(const QByteArray& message, const QList<QByteArray>& welcome);
    void send(ViewerId id, const QByteArray& message);

    // An address as people write it: IPv4 in its dotted form, never as
    // ::ffff:10.0.0.5.
    static QString displayAddress(const QHostAddress& address);
    static bool isLocalhost(const QHostAddress& address);

signals:
    void viewersChanged(int count);
    void viewerLeft(yomiban::ViewerId viewer);

private:
    struct Viewer
    {
        QWebSocket* socket = nullptr;
        QString address;
        hall::MessageBudget budget;
        qint64 lastHeardMs = 0;
    };

    void acceptConnections();
    void readRequest(QTcpSocket* socket);
    void respond(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body);
    void forgetRequest(QTcpSocket* socket);
    void addViewer(QWebSocket* socket);
    void removeViewer(ViewerId id);
    void heard(ViewerId id);
    void pageText(ViewerId id, const QString& text);
    void sendText(ViewerId id, const QString& message);
    // Whether so much waits to be written to it that it is no longer reading.
    bool isBehind(const Viewer& viewer) const;
    void closeIdleViewers();
    int openConnections() const;
    bool takesConnection(const QHostAddress& address) const;
    void countIn(const QHostAddress& address, int change);
    bool isOwnHost(std::string_view host);

    PictureStore& m_pictures;
    std::atomic<int>& m_viewerCount;
    Limits m_limits;
    QTcpServer* m_tcp = nullptr;
    QWebSocketServer* m_webSockets = nullptr;
    QTimer* m_idleCheck = nullptr;
    QList<QTcpSocket*> m_requests;
    QHash<ViewerId, Viewer> m_viewers;
    ViewerId m_lastId = 0;
    // Open connections by address (as displayAddress() writes it), where counted.
    QHash<QString, int> m_perAddress;
    // Addresses turned away after a flood, and until when (m_uptime's ms).
    QHash<QString, qint64> m_coolingUntil;
    QList<QByteArray> m_welcome;
    std::function<double()> m_clock;
    PageHandler m_pageHandler;
    QElapsedTimer m_uptime;
    // The names a page may be opened at: this machine's addresses and
    // localhost, read again when a request names another (at most every 10 s).
    QSet<QString> m_ownHosts;
    qint64 m_ownHostsReadMs = -1;
};

} // namespace yomiban
