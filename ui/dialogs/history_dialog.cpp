#include "ui/dialogs/history_dialog.h"

#include "ui/system/object_names.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace yomiban {

namespace {

const QString currentMark = QStringLiteral("▶ ");
// An empty line of a deck is a card too: named, so that its line does not
// look like a fault of the list.
const QString emptyCard = QStringLiteral("（空の札）");

} // namespace

HistoryDialog::HistoryDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(objectName::historyDialog));
    setWindowTitle(QStringLiteral("読んだ札"));
    setModal(false);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstHistory"));
    auto* copy = new QPushButton(QStringLiteral("コピー(&C)"), this);
    copy->setObjectName(QStringLiteral("cmdCopy"));
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, &HistoryDialog::copyToClipboard);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* shortcut = new QShortcut(QKeySequence::Copy, this);
    connect(shortcut, &QShortcut::activated, this, &HistoryDialog::copyToClipboard);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(420, 480);
}

void HistoryDialog::setHistory(const std::vector<std::string>& cards, bool lastIsCurrent)
{
    m_list->clear();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const bool current = lastIsCurrent && i + 1 == cards.size();
        const QString card = cards[i].empty() ? emptyCard : QString::fromStdString(cards[i]);
        auto* item = new QListWidgetItem((current ? currentMark : QString()) +
                                             QStringLiteral("%1. %2").arg(i + 1).arg(card),
                                         m_list);
        if (current) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    if (m_list->count() > 0)
        m_list->scrollToItem(m_list->item(m_list->count() - 1));
}

QString HistoryDialog::text() const
{
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i) {
        QString line = m_list->item(i)->text();
        if (line.startsWith(currentMark))
            line.remove(0, currentMark.size());
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void HistoryDialog::copyToClipboard() const
{
    QGuiApplication::clipboard()->setText(text());
}

} // namespace yomiban
