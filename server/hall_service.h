#pragma once

#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <filesystem>
#include <memory>

namespace yomiban {

class FramePresenter;
class FrameTimer;
class HallServer;
class NetworkView;
class PictureStore;

// 会場の端末に表示: the reading served to the phones, tablets and PCs in the
// hall. While it runs, its network view is one of the presenter's views, so
// every frame reaches the pages as it reaches the picture box.
class HallService : public QObject
{
    Q_OBJECT

public:
    HallService(FramePresenter& presenter, FrameTimer& timer, std::filesystem::path programFolder,
                QObject* parent = nullptr);
    ~HallService() override;

    // False, with a message in Japanese, when the server cannot listen.
    bool start(const QHostAddress& address, quint16 port, QString* error);
    void stop();
    bool isRunning() const;
    quint16 port() const;
    int viewerCount() const;
    // The addresses a page is opened at: http://ADDRESS:PORT/ for every
    // address of this machine on the local network, or the one listened on.
    QStringList pageAddresses() const;

    // The display window's blank (B) on the pages too.
    void showBlank(bool on);
    void showPaused(bool on);

    HallServer& server() const { return *m_server; }

signals:
    void viewersChanged(int count);
    void runningChanged(bool running);

private:
    FramePresenter& m_presenter;
    std::unique_ptr<PictureStore> m_pictures;
    HallServer* m_server = nullptr;
    NetworkView* m_view = nullptr;
};

} // namespace yomiban
