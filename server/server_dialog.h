#pragma once

#include <QDialog>
#include <QHostAddress>

class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace yomiban {

class HallService;

// 会場の端末に表示: where the players' devices open the reading (the page's
// addresses and a QR code of the first), how many are watching, and the port,
// which stays the same from run to run so that a printed QR code keeps working.
// It also shows the operator the pairing code that makes a phone the clicker
// (never shown anywhere else), and the phones paired, each of which the
// operator can remove. The code stays out of the title, which taskbars and a
// projector show to the whole hall; コードをコピー copies it.
class ServerDialog : public QDialog
{
    Q_OBJECT

public:
    ServerDialog(HallService& service, QWidget* parent = nullptr);

    // Shows the server's state anew: addresses, code, count.
    void refresh();

signals:
    // The operator asked for the server on another port.
    void portChosen(quint16 port);
    // The operator chose how long before its time a page is told a frame.
    void leadChosen(int milliseconds);

private:
    HallService& m_service;
    QLabel* m_addresses = nullptr;
    QLabel* m_qrCode = nullptr;
    QLabel* m_viewers = nullptr;
    QLineEdit* m_port = nullptr;
    QSpinBox* m_lead = nullptr;
    QLabel* m_code = nullptr;
    QListWidget* m_controllers = nullptr;
};

} // namespace yomiban
