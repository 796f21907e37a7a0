#include "server/hall_service.h"

#include "server/hall_server.h"
#include "server/network_view.h"
#include "server/picture_store.h"
#include "ui/frames/frame_presenter.h"

#include <QNetworkInterface>

namespace yomiban {

HallService::HallService(FramePresenter& presenter, FrameTimer& timer,
                         std::filesystem::path programFolder, QObject* parent)
    : QObject(parent), m_presenter(presenter),
      m_pictures(std::make_unique<PictureStore>(std::move(programFolder)))
{
    m_server = new HallServer(*m_pictures, this);
    m_view = new NetworkView(
        timer, [this](const QByteArray& message) { m_server->broadcast(message); },
        [this](const Frame& frame) { return m_pictures->png(frame.name).has_value(); }, this);
    m_server->setWelcome([this] { return m_view->stateForNewPage(); });
    m_server->setClock(&NetworkView::nowMs);
    connect(m_server, &HallServer::viewersChanged, this, &HallService::viewersChanged);
}

HallService::~HallService()
{
    m_presenter.removeView(*m_view);
}

bool HallService::start(const QHostAddress& address, quint16 port, QString* error)
{
    m_presenter.removeView(*m_view);
    if (!m_server->start(address, port, error)) {
        emit runningChanged(false);
        return false;
    }
    m_presenter.addView(*m_view);
    emit runningChanged(true);
    return true;
}

void HallService::stop()
{
    m_presenter.removeView(*m_view);
    m_server->stop();
    emit runningChanged(false);
}

bool HallService::isRunning() const
{
    return m_server->isRunning();
}

quint16 HallService::port() const
{
    return m_server->port();
}

int HallService::viewerCount() const
{
    return m_server->viewerCount();
}

QStringList HallService::pageAddresses() const
{
    const auto page = [this](const QHostAddress& address) {
        const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QStringLiteral("[%1]").arg(address.toString())
                                 : address.toString();
        return QStringLiteral("http://%1:%2/").arg(host).arg(port());
    };
    const QHostAddress listened = m_server->address();
    if (listened != QHostAddress::Any && listened != QHostAddress::AnyIPv4 &&
        listened != QHostAddress::AnyIPv6)
        return {page(listened)};
    QStringList pages;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                pages << page(entry.ip());
        }
    }
    if (pages.isEmpty())
        pages << page(QHostAddress::LocalHost);
    return pages;
}

void HallService::showBlank(bool on)
{
    m_view->showBlank(on);
}

void HallService::showPaused(bool on)
{
    m_view->showPaused(on);
}

} // namespace yomiban
