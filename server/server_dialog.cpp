#include "server/server_dialog.h"

#include "core/number_text.h"
#include "server/hall_service.h"
#include "server/qr_image.h"
#include "ui/dialogs/dialogs.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace yomiban {

ServerDialog::ServerDialog(HallService& service, QWidget* parent)
    : QDialog(parent), m_service(service)
{
    setObjectName(QStringLiteral("frmServer"));
    setWindowTitle(QStringLiteral("会場の端末に表示"));
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("会")) * 30);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("会場の携帯電話・タブレット・パソコンのブラウザで、次のアドレスを開いて"
                       "ください（この PC と同じネットワークにつないでください）。"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_addresses = new QLabel(this);
    m_addresses->setObjectName(QStringLiteral("lblAddresses"));
    m_addresses->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont large = m_addresses->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    m_addresses->setFont(large);
    layout->addWidget(m_addresses);

    m_qrCode = new QLabel(this);
    m_qrCode->setObjectName(QStringLiteral("lblQrCode"));
    m_qrCode->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_qrCode);

    m_viewers = new QLabel(this);
    m_viewers->setObjectName(QStringLiteral("lblViewers"));
    layout->addWidget(m_viewers);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("ポート番号"), this));
    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("txtPort"));
    m_port->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    portRow->addWidget(m_port);
    auto* restart = new QPushButton(QStringLiteral("このポートで開き直す"), this);
    restart->setObjectName(QStringLiteral("cmdRestart"));
    portRow->addWidget(restart);
    portRow->addStretch();
    layout->addLayout(portRow);
    connect(restart, &QPushButton::clicked, this, [this] {
        const auto port = parseWholeNumber(m_port->text().trimmed().toStdString());
        if (!port || *port < 1024 || *port > 65535) {
            Dialogs::showMessage(
                this, windowTitle(),
                QStringLiteral("ポート番号は 1024～65535 の数で指定してください。"));
            m_port->setText(QString::number(m_service.port()));
            return;
        }
        emit portChosen(static_cast<quint16>(*port));
    });

    // 先読み: a hall whose phones save power, or whose Wi-Fi is busy, needs
    // more; every page learns each sound that much before the hall sees it.
    auto* leadRow = new QHBoxLayout;
    auto* leadLabel = new QLabel(QStringLiteral("先読み(&L)"), this);
    leadRow->addWidget(leadLabel);
    m_lead = new QSpinBox(this);
    m_lead->setObjectName(QStringLiteral("spnLead"));
    m_lead->setRange(0, 500);
    m_lead->setSingleStep(50);
    m_lead->setSuffix(QStringLiteral(" ミリ秒"));
    m_lead->setValue(m_service.leadMs());
    leadLabel->setBuddy(m_lead);
    leadRow->addWidget(m_lead);
    leadRow->addWidget(
        new QLabel(QStringLiteral("（遅れて表示される端末があれば増やします）"), this));
    leadRow->addStretch();
    layout->addLayout(leadRow);
    connect(m_lead, &QSpinBox::valueChanged, this, &ServerDialog::leadChosen);

    auto* pairingIntro = new QLabel(
        QStringLiteral(
            "進行役の携帯電話を操作用にするには、そのページの「操作する」を押し、次のコード"
            "を入力してください（一度だけ、10分間使えます）。"),
        this);
    pairingIntro->setWordWrap(true);
    layout->addWidget(pairingIntro);
    auto* codeRow = new QHBoxLayout;
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("lblPairingCode"));
    QFont codeFont = m_code->font();
    codeFont.setPointSizeF(codeFont.pointSizeF() * 2.5);
    codeFont.setBold(true);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_code->setFont(codeFont);
    codeRow->addWidget(m_code);
    auto* newCode = new QPushButton(QStringLiteral("新しいコード"), this);
    newCode->setObjectName(QStringLiteral("cmdNewCode"));
    codeRow->addWidget(newCode);
    // To hand the code on without reading it out in the hall.
    auto* copyCode = new QPushButton(QStringLiteral("コードをコピー(&K)"), this);
    copyCode->setObjectName(QStringLiteral("cmdCopyCode"));
    codeRow->addWidget(copyCode);
    codeRow->addStretch();
    layout->addLayout(codeRow);
    connect(newCode, &QPushButton::clicked, this, [this] { m_service.newPairingCode(); });
    connect(copyCode, &QPushButton::clicked, this, [this] {
        const QString code = m_service.pairingCode();
        if (!code.isEmpty())
            QGuiApplication::clipboard()->setText(code);
    });

    layout->addWidget(new QLabel(QStringLiteral("操作用の端末"), this));
    m_controllers = new QListWidget(this);
    m_controllers->setObjectName(QStringLiteral("lstControllers"));
    m_controllers->setMaximumHeight(fontMetrics().height() * 5);
    layout->addWidget(m_controllers);
    auto* remove = new QPushButton(QStringLiteral("選んだ端末を外す"), this);
    remove->setObjectName(QStringLiteral("cmdRemoveController"));
    layout->addWidget(remove, 0, Qt::AlignLeft);
    connect(remove, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = m_controllers->currentItem())
            m_service.removeController(item->data(Qt::UserRole).toString());
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);

    connect(&m_service, &HallLink::viewersChanged, this, &ServerDialog::refresh);
    connect(&m_service, &HallLink::runningChanged, this, &ServerDialog::refresh);
    connect(&m_service, &HallService::pairingChanged, this, &ServerDialog::refresh);
    // The code expires by itself after ten minutes.
    auto* expiry = new QTimer(this);
    connect(expiry, &QTimer::timeout, this, &ServerDialog::refresh);
    expiry->start(10'000);
    refresh();
}

void ServerDialog::refresh()
{
    if (!m_lead->hasFocus()) {
        const QSignalBlocker quiet(m_lead);
        m_lead->setValue(m_service.leadMs());
    }
    const QString code = m_service.isRunning() ? m_service.pairingCode() : QString();
    m_code->setText(code.isEmpty() ? QStringLiteral("――――――") : code);
    // The code stays out of the title: taskbars, window lists and a projector
    // show titles to the whole hall.
    m_controllers->clear();
    for (const auto& controller : m_service.controllers()) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1（%2、%3 から）")
                .arg(QString::fromStdString(controller.deviceName),
                     QString::fromStdString(controller.address),
                     m_service.pairedAt(controller.token).toString(QStringLiteral("HH:mm"))),
            m_controllers);
        item->setData(Qt::UserRole, QString::fromStdString(controller.token));
    }
    if (!m_service.isRunning()) {
        m_addresses->setText(QStringLiteral("（止まっています）"));
        m_qrCode->clear();
        m_viewers->clear();
        // The port it could not open, for the organiser to change.
        if (!m_port->hasFocus() && m_service.lastPort() != 0)
            m_port->setText(QString::number(m_service.lastPort()));
        return;
    }
    const QStringList pages = m_service.pageAddresses();
    m_addresses->setText(pages.join(QLatin1Char('\n')));
    const QImage qr = qrImage(pages.value(0), 6);
    m_qrCode->setPixmap(QPixmap::fromImage(qr));
    m_viewers->setText(QStringLiteral("見ている端末: %1 台").arg(m_service.viewerCount()));
    if (!m_port->hasFocus())
        m_port->setText(QString::number(m_service.port()));
}

} // namespace yomiban
