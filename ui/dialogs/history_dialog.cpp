#include "ui/dialogs/history_dialog.h"

#include "core/history.h"
#include "ui/system/object_names.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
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

const QString replayLine = QStringLiteral("感想戦");

// "3. 空札 45番 あわれとも…（決まり字 あわれ）"
QString lineFor(std::size_t position, const HistoryEntry& entry)
{
    QString line = QStringLiteral("%1. ").arg(position);
    if (entry.blank)
        line += QStringLiteral("空札 ");
    if (entry.number > 0)
        line += QStringLiteral("%1番 ").arg(entry.number);
    line += entry.text.empty() ? emptyCard : QString::fromStdString(entry.text);
    line += entry.kimariji.empty()
                ? QStringLiteral("（決まり字なし）")
                : QStringLiteral("（決まり字 %1）").arg(QString::fromStdString(entry.kimariji));
    return line;
}

} // namespace

HistoryDialog::HistoryDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(objectName::historyDialog));
    setWindowTitle(QStringLiteral("読んだ札"));
    setModal(false);
    m_replay =
        new QLabel(replayLine + QStringLiteral("：前の試合の札を、同じ順に読んでいます。"), this);
    m_replay->setObjectName(QStringLiteral("lblReplay"));
    m_replay->hide();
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
    layout->addWidget(m_replay);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(520, 480);
}

void HistoryDialog::setHistory(const History& history)
{
    m_replay->setVisible(history.replay());
    m_list->clear();
    const std::vector<HistoryEntry>& entries = history.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool current = history.hasCurrent() && i + 1 == entries.size();
        auto* item = new QListWidgetItem(
            (current ? currentMark : QString()) + lineFor(i + 1, entries[i]), m_list);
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
    if (!m_replay->isHidden())
        lines << replayLine;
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
