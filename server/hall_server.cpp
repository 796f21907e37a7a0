#include "server/hall_server.h"

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace yomiban {

namespace {

// Lowers the calling thread's priority by HallServer::niceness steps. A waking
// frames' thread then takes a core from the server at once, while the server
// still gets about a tenth of a core against a thread that never sleeps: far
// more than the pages need (a fraction of a millisecond a frame), and a flood
// of connections is refused more slowly instead of delaying the frames.
void yieldToTheFrames()
{
#ifdef Q_OS_LINUX
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(19, current + HallServer::niceness));
#endif
}

} // namespace

HallServer::HallServer(PictureStore& pictures, QObject* parent) : QObject(parent)
{
    m_connections = new HallConnections(pictures, m_viewerCount);
    m_connections->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_connections, &QObject::deleteLater);
    connect(m_connections, &HallConnections::viewersChanged, this, &HallServer::viewersChanged);
    connect(m_connections, &HallConnections::viewerLeft, this, &HallServer::viewerLeft,
            Qt::DirectConnection);
    m_thread.setObjectName(QStringLiteral("hall server"));
    m_thread.start();
    onServerThread(yieldToTheFrames);
}

HallServer::~HallServer()
{
    stop();
    m_thread.quit();
    m_thread.wait();
}

void HallServer::onServerThread(const std::function<void()>& work)
{
    QMetaObject::invokeMethod(m_connections, work, Qt::BlockingQueuedConnection);
}

void HallServer::setLimits(const Limits& limits)
{
    onServerThread([this, limits] { m_connections->setLimits(limits); });
}

void HallServer::setClock(std::function<double()> clock)
{
    onServerThread([this, &clock] { m_connections->setClock(std::move(clock)); });
}

void HallServer::setPageHandler(HallConnections::PageHandler handler)
{
    onServerThread([this, &handler] { m_connections->setPageHandler(std::move(handler)); });
}

bool HallServer::start(const QHostAddress& address, quint16 port, QString* error)
{
    bool started = false;
    QString message;
    onServerThread([&] {
        started = m_connections->start(address, port, &message);
        m_port = m_connections->port();
        m_address = m_connections->address();
    });
    m_running = started;
    if (!started && error)
        *error = message;
    return started;
}

void HallServer::stop()
{
    onServerThread([this] { m_connections->stop(); });
    m_running = false;
    m_port = 0;
    m_address = QHostAddress();
}

void HallServer::broadcast(const QByteArray& message, const QList<QByteArray>& welcome)
{
    QMetaObject::invokeMethod(
        m_connections, [this, message, welcome] { m_connections->broadcast(message, welcome); },
        Qt::QueuedConnection);
}

void HallServer::send(ViewerId viewer, const QByteArray& message)
{
    QMetaObject::invokeMethod(
        m_connections, [this, viewer, message] { m_connections->send(viewer, message); },
        Qt::QueuedConnection);
}

} // namespace yomiban
