#pragma once

#include "server/hall_connections.h"
#include "server/network_view.h"
#include "server/protocol/command_sequence.h"
#include "server/protocol/page_message.h"
#include "server/protocol/pairing.h"
#include "ui/hall/hall_link.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace yomiban {

class FramePresenter;
class FrameTimer;
class HallServer;
class NetworkView;
class PictureStore;
class ServerDialog;

// 会場の端末に表示: the reading served to the phones, tablets and PCs in the
// hall. While it runs, its network view is one of the presenter's views, so
// every frame reaches the pages as it reaches the picture box. The pages'
// messages, the pairing included, are judged on the server's thread; what
// the program's thread reads of the pairing is guarded by a lock.
class HallService : public HallLink
{
    Q_OBJECT

public:
    HallService(FramePresenter& presenter, FrameTimer& timer, std::filesystem::path programFolder,
                QObject* parent = nullptr);
    ~HallService() override;

    bool start(const QHostAddress& address, quint16 port, QString* error) override;
    void stop() override;
    bool isRunning() const override;
    quint16 port() const override;
    // The port it was last asked to open, whether or not it could.
    quint16 lastPort() const { return m_lastPort; }
    int viewerCount() const override;
    int leadMs() const override { return m_leadMs; }
    void setLead(int milliseconds) override;
    // The addresses a page is opened at: http://ADDRESS:PORT/ for every
    // address of this machine on the local network, or the one listened on.
    QStringList pageAddresses() const;

    void showBlank(bool on) override;
    void showDeckFrames(const std::vector<std::string>& names) override;
    void showControls(const Controls& controls) override;
    void showDialog(QWidget* parent) override;
    void closeDialog() override;

    // The pairing code to show the operator, or an empty text once it was
    // used or expired; a new one on demand.
    QString pairingCode() const;
    void newPairingCode();
    std::vector<hall::Pairing::Controller> controllers() const;
    // When a controller was paired, on the wall clock.
    QTime pairedAt(const std::string& token) const;
    // The controller is a viewer again.
    void removeController(const QString& token);

    HallServer& server() const { return *m_server; }

signals:
    // The code was used, made anew, or the list of controllers changed.
    void pairingChanged();

private:
    // On the server's thread.
    void pageMessage(ViewerId viewer, const QString& address, const hall::PageMessage& message);
    // With m_mutex held.
    void sendControls(ViewerId viewer);
    static qint64 nowMs();

    FramePresenter& m_presenter;
    mutable std::mutex m_mutex;
    hall::Pairing m_pairing;
    // The connections of paired pages: their tokens, and the presses each
    // connection has run.
    struct PairedConnection
    {
        std::string token;
        hall::CommandSequence presses;
    };
    QHash<ViewerId, PairedConnection> m_controllerConnections;
    Controls m_controls;
    QHash<std::string, QTime> m_pairedAt;
    std::unique_ptr<PictureStore> m_pictures;
    HallServer* m_server = nullptr;
    NetworkView* m_view = nullptr;
    QPointer<ServerDialog> m_dialog;
    quint16 m_lastPort = 0;
    int m_leadMs = NetworkView::defaultLeadMs;
    // What the deck can show, by frame name, for pages that connect later.
    std::vector<std::string> m_deckFrames;
};

} // namespace yomiban
