#include "server/hall_service.h"

#include "server/hall_server.h"
#include "server/network_view.h"
#include "server/picture_store.h"
#include "server/server_dialog.h"
#include "ui/frames/frame_presenter.h"
#include "ui/hall/beside_place.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRandomGenerator>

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
    : HallLink(parent), m_presenter(presenter), m_pairing(&systemRandom),
      m_pictures(std::make_unique<PictureStore>(std::move(programFolder)))
{
    qRegisterMetaType<ControllerButton>();
    m_server = new HallServer(*m_pictures, this);
    // Every message carries what a page that connects after it is sent first.
    m_view = new NetworkView(
        timer,
        [this](const QByteArray& message) {
            m_server->broadcast(message, m_view->stateForNewPage());
        },
        [this](const Frame& frame) { return m_pictures->has(frame.name); }, this);
    m_server->setClock(&NetworkView::nowMs);
    m_server->setPageHandler(
        [this](ViewerId viewer, const QString& address, const hall::PageMessage& message) {
            pageMessage(viewer, address, message);
        });
    connect(m_server, &HallServer::viewersChanged, this, &HallLink::viewersChanged);
    connect(
        m_server, &HallServer::viewerLeft, this,
        [this](ViewerId viewer) {
            const std::lock_guard lock(m_mutex);
            m_controllerConnections.remove(viewer);
        },
        Qt::DirectConnection);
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
    // No page message is judged once this is gone.
    m_server->stop();
    m_server->setPageHandler({});
}

bool HallService::start(const QHostAddress& address, quint16 port, QString* error)
{
    m_presenter.removeView(*m_view);
    m_lastPort = port;
    if (!m_server->start(address, port, error)) {
        emit runningChanged(false);
        return false;
    }
    m_presenter.addView(*m_view);
    // The server has read the picture folder only now: a deck loaded before
    // it started is told again, with the pictures it has.
    m_view->showDeckFrames(m_deckFrames);
    {
        // A code of this run of the server; the pairings of an earlier run
        // stay with the program.
        const std::lock_guard lock(m_mutex);
        m_pairing.newCode(nowMs());
    }
    emit pairingChanged();
    emit runningChanged(true);
    return true;
}

void HallService::stop()
{
    m_presenter.removeView(*m_view);
    m_server->stop();
    {
        const std::lock_guard lock(m_mutex);
        m_controllerConnections.clear();
    }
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

void HallService::setLead(int milliseconds)
{
    m_leadMs = milliseconds;
    m_view->setLead(milliseconds);
    if (m_dialog)
        m_dialog->refresh();
}

void HallService::showDeckFrames(const std::vector<std::string>& names)
{
    m_deckFrames = names;
    m_view->showDeckFrames(names);
}

void HallService::showBlank(bool on)
{
    m_view->showBlank(on);
}

void HallService::showDialog(QWidget* parent)
{
    if (!m_dialog) {
        m_dialog = new ServerDialog(*this, parent);
        connect(m_dialog, &ServerDialog::portChosen, this, &HallLink::portChosen);
        connect(m_dialog, &ServerDialog::leadChosen, this, &HallLink::leadChosen);
        // Opened during a game, it stays off the picture box; moved, it stays
        // where the organiser put it.
        if (parent)
            placeBeside(*m_dialog, *parent->window());
    }
    m_dialog->refresh();
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void HallService::closeDialog()
{
    if (m_dialog)
        m_dialog->close();
}

} // namespace yomiban

namespace yomiban {

QString HallService::pairingCode() const
{
    const std::lock_guard lock(m_mutex);
    const auto code = m_pairing.code(nowMs());
    return code ? QString::fromStdString(*code) : QString();
}

void HallService::newPairingCode()
{
    {
        const std::lock_guard lock(m_mutex);
        m_pairing.newCode(nowMs());
    }
    emit pairingChanged();
}

std::vector<hall::Pairing::Controller> HallService::controllers() const
{
    const std::lock_guard lock(m_mutex);
    return m_pairing.controllers();
}

QTime HallService::pairedAt(const std::string& token) const
{
    const std::lock_guard lock(m_mutex);
    return m_pairedAt.value(token);
}

void HallService::removeController(const QString& token)
{
    {
        const std::string removed = token.toStdString();
        const std::lock_guard lock(m_mutex);
        m_pairing.remove(removed);
        m_pairedAt.remove(removed);
        for (auto connection = m_controllerConnections.begin();
             connection != m_controllerConnections.end();) {
            if (connection.value().token == removed) {
                m_server->send(connection.key(), json({{"t", "unpaired"}}));
                connection = m_controllerConnections.erase(connection);
            } else {
                ++connection;
            }
        }
    }
    emit pairingChanged();
}

void HallService::showControls(const Controls& controls)
{
    const std::lock_guard lock(m_mutex);
    if (controls == m_controls)
        return;
    m_controls = controls;
    for (auto connection = m_controllerConnections.cbegin();
         connection != m_controllerConnections.cend(); ++connection)
        sendControls(connection.key());
}

void HallService::sendControls(ViewerId viewer)
{
    m_server->send(viewer, json({{"t", "controls"},
                                 {"next", m_controls.next},
                                 {"again", m_controls.again},
                                 {"pause", m_controls.pause},
                                 {"paused", m_controls.paused},
                                 {"blank", m_controls.blank},
                                 {"count", m_controls.count},
                                 {"waiting", m_controls.waiting}}));
}

void HallService::pageMessage(ViewerId viewer, const QString& address,
                              const hall::PageMessage& message)
{
    std::unique_lock lock(m_mutex);
    if (const auto* pair = std::get_if<hall::PairRequest>(&message)) {
        const auto attempt =
            m_pairing.pair(address.toStdString(), pair->code, pair->deviceName, nowMs());
        switch (attempt.outcome) {
        case hall::Pairing::Outcome::Paired:
            m_controllerConnections.insert(viewer, {attempt.token, {}});
            m_pairedAt.insert(attempt.token, QTime::currentTime());
            m_server->send(
                viewer, json({{"t", "paired"}, {"token", QString::fromStdString(attempt.token)}}));
            sendControls(viewer);
            lock.unlock();
            emit pairingChanged();
            return;
        case hall::Pairing::Outcome::WrongCode:
            m_server->send(viewer, json({{"t", "wrong"}, {"left", attempt.triesLeft}}));
            return;
        case hall::Pairing::Outcome::LockedOut:
            m_server->send(
                viewer,
                json({{"t", "locked"}, {"seconds", static_cast<int>(attempt.lockedForMs / 1000)}}));
            return;
        }
    }
    if (const auto* resume = std::get_if<hall::ResumeRequest>(&message)) {
        if (m_pairing.controllerFor(resume->token)) {
            m_controllerConnections.insert(viewer, {resume->token, {}});
            m_server->send(viewer, json({{"t", "paired"}}));
            sendControls(viewer);
        } else {
            m_server->send(viewer, json({{"t", "unpaired"}}));
        }
        return;
    }
    if (const auto* command = std::get_if<hall::CommandRequest>(&message)) {
        const auto connection = m_controllerConnections.find(viewer);
        // A page that is not paired sends nothing that is obeyed.
        if (connection == m_controllerConnections.end() ||
            !m_pairing.controllerFor(connection->token)) {
            m_server->send(viewer, json({{"t", "unpaired"}}));
            return;
        }
        const bool fresh = connection->presses.accept(command->sequence);
        m_server->send(
            viewer,
            json({{"t", "ack"}, {"seq", static_cast<double>(command->sequence)}, {"run", fresh}}));
        lock.unlock();
        // Run on the program's thread, in the order pressed.
        if (fresh)
            emit pressed(command->button);
    }
}

} // namespace yomiban
