#pragma once

#include "server/hall_connections.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

namespace yomiban {

class PictureStore;

// The hall server, on a thread of its own: HTTP, the WebSockets, the
// pictures and the pages' messages are handled there (HallConnections), so
// that no page, however busy or hostile, takes time from the thread that
// shows the frames. The program's thread only hands it messages to send, a
// queued call of a few hundred bytes each. Where the two compete for a core,
// the frames' thread wins: the server's runs at a lower priority.
class HallServer : public QObject
{
    Q_OBJECT

public:
    using Limits = HallConnections::Limits;
    static constexpr int maxConnections = HallConnections::maxConnections;
    static constexpr qint64 maxPendingBytes = HallConnections::maxPendingBytes;
    static constexpr int requestTimeoutMs = HallConnections::requestTimeoutMs;
    // How much lower the server's thread runs than the frames' (nice steps).
    static constexpr int niceness = 10;

    explicit HallServer(PictureStore& pictures, QObject* parent = nullptr);
    ~HallServer() override;

    // Smaller limits, for tests that reach them; used from the next start.
    void setLimits(const Limits& limits);
    // The program's monotonic clock, in ms, for the pages' clock estimates;
    // called on the server's thread.
    void setClock(std::function<double()> clock);
    // Gets every page message other than the clock's, on the server's thread.
    void setPageHandler(HallConnections::PageHandler handler);

    // Listens on `address`:`port`; false, with a message in Japanese, when
    // it cannot (the port is in use, say). Waits for the server's thread.
    bool start(const QHostAddress& address, quint16 port, QString* error);
    // Closes every connection; waits for the server's thread.
    void stop();
    bool isRunning() const { return m_running; }
    quint16 port() const { return m_port; }
    QHostAddress address() const { return m_address; }
    int viewerCount() const { return m_viewerCount; }

    // Sends a message to every viewer, and sets what a viewer that connects
    // from now on is sent first. Returns at once.
    void broadcast(const QByteArray& message, const QList<QByteArray>& welcome);
    // Sends a message to one viewer. Returns at once; from any thread.
    void send(ViewerId viewer, const QByteArray& message);

signals:
    void viewersChanged(int count);
    // Emitted on the server's thread.
    void viewerLeft(yomiban::ViewerId viewer);

private:
    // Runs `work` on the server's thread and waits for it.
    void onServerThread(const std::function<void()>& work);

    QThread m_thread;
    HallConnections* m_connections = nullptr;
    std::atomic<int> m_viewerCount = 0;
    bool m_running = false;
    quint16 m_port = 0;
    QHostAddress m_address;
};

} // namespace yomiban
