#include "server/hall_service.h"

#include "server/hall_server.h"
#include "server/network_view.h"
#include "server/picture_store.h"
#include "ui/frames/frame_presenter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QWebSocket>

namespace yomiban {

namespace {

// The operating system's random source.
void systemRandom(std::uint8_t* bytes, std::size_t count)
{
    QRandomGenerator* random = QRandomGenerator::system();
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(random->bounded(256));
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

HallService::HallService(FramePresenter& presenter, FrameTimer& timer,
                         std::filesystem::path programFolder, QObject* parent)
    : QObject(parent), m_presenter(presenter), m_pairing(&systemRandom),
      m_pictures(std::make_unique<PictureStore>(std::move(programFolder)))
{
    m_server = new HallServer(*m_pictures, this);
    m_view = new NetworkView(
        timer, [this](const QByteArray& message) { m_server->broadcast(message); },
        [this](const Frame& frame) { return m_pictures->png(frame.name).has_value(); }, this);
    m_server->setWelcome([this] { return m_view->stateForNewPage(); });
    m_server->setClock(&NetworkView::nowMs);
    connect(m_server, &HallServer::viewersChanged, this, &HallService::viewersChanged);
    connect(m_server, &HallServer::pageMessage, this, &HallService::pageMessage);
    connect(m_server, &HallServer::viewerLeft, this,
            [this](QWebSocket* viewer) { m_controllerConnections.remove(viewer); });
}

qint64 HallService::nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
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
    // A code of this run of the server; the pairings of an earlier run stay
    // with the program.
    m_pairing.newCode(nowMs());
    emit pairingChanged();
    emit runningChanged(true);
    return true;
}

void HallService::stop()
{
    m_controllerConnections.clear();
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

} // namespace yomiban

namespace yomiban {

QString HallService::pairingCode() const
{
    const auto code = m_pairing.code(nowMs());
    return code ? QString::fromStdString(*code) : QString();
}

void HallService::newPairingCode()
{
    m_pairing.newCode(nowMs());
    emit pairingChanged();
}

void HallService::removeController(const QString& token)
{
    const std::string removed = token.toStdString();
    m_pairing.remove(removed);
    for (auto connection = m_controllerConnections.begin();
         connection != m_controllerConnections.end();) {
        if (connection.value() == removed) {
            m_server->send(*connection.key(), json({{"t", "unpaired"}}));
            connection = m_controllerConnections.erase(connection);
        } else {
            ++connection;
        }
    }
    emit pairingChanged();
}

void HallService::showControls(const Controls& controls)
{
    if (controls == m_controls)
        return;
    m_controls = controls;
    for (auto connection = m_controllerConnections.cbegin();
         connection != m_controllerConnections.cend(); ++connection)
        sendControls(*connection.key());
}

void HallService::sendControls(QWebSocket& viewer)
{
    m_server->send(viewer, json({{"t", "controls"},
                                 {"next", m_controls.next},
                                 {"again", m_controls.again},
                                 {"pause", m_controls.pause},
                                 {"paused", m_controls.paused},
                                 {"blank", m_controls.blank},
                                 {"count", m_controls.count}}));
}

void HallService::pageMessage(QWebSocket* viewer, const hall::PageMessage& message)
{
    if (const auto* pair = std::get_if<hall::PairRequest>(&message)) {
        const auto attempt = m_pairing.pair(viewer->peerAddress().toString().toStdString(),
                                            pair->code, pair->deviceName, nowMs());
        switch (attempt.outcome) {
        case hall::Pairing::Outcome::Paired:
            m_controllerConnections.insert(viewer, attempt.token);
            m_server->send(
                *viewer, json({{"t", "paired"}, {"token", QString::fromStdString(attempt.token)}}));
            sendControls(*viewer);
            emit pairingChanged();
            return;
        case hall::Pairing::Outcome::WrongCode:
            m_server->send(*viewer, json({{"t", "wrong"}, {"left", attempt.triesLeft}}));
            return;
        case hall::Pairing::Outcome::LockedOut:
            m_server->send(
                *viewer,
                json({{"t", "locked"}, {"seconds", static_cast<int>(attempt.lockedForMs / 1000)}}));
            return;
        }
    }
    if (const auto* resume = std::get_if<hall::ResumeRequest>(&message)) {
        if (m_pairing.controllerFor(resume->token)) {
            m_controllerConnections.insert(viewer, resume->token);
            m_server->send(*viewer, json({{"t", "paired"}}));
            sendControls(*viewer);
        } else {
            m_server->send(*viewer, json({{"t", "unpaired"}}));
        }
        return;
    }
    if (const auto* command = std::get_if<hall::CommandRequest>(&message)) {
        const auto token = m_controllerConnections.constFind(viewer);
        // A page that is not paired sends nothing that is obeyed.
        if (token == m_controllerConnections.constEnd() || !m_pairing.controllerFor(*token)) {
            m_server->send(*viewer, json({{"t", "unpaired"}}));
            return;
        }
        const bool fresh = m_pairing.acceptSequence(*token, command->sequence);
        if (fresh)
            emit controllerPressed(command->button);
        m_server->send(
            *viewer,
            json({{"t", "ack"}, {"seq", static_cast<double>(command->sequence)}, {"run", fresh}}));
    }
}

} // namespace yomiban
