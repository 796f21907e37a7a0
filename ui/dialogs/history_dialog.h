#pragma once

#include <QDialog>

class QLabel;
class QListWidget;

namespace yomiban {

class History;

// 読んだ札: the cards read in this game, in order and numbered, the card being
// read marked, so that "was that card read already?" has an answer at a
// glance: each with its number in the deck, its text (an empty card shows as
// （空の札）), the 決まり字 it had when it was read, and 空札 for a card not on
// the field. A 感想戦 says so above the list. It stays open beside the main
// window and follows the game.
class HistoryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HistoryDialog(QWidget* parent = nullptr);

    void setHistory(const History& history);
    // The list as text, one numbered card a line, after a line 感想戦 for one.
    QString text() const;
    void copyToClipboard() const;

private:
    QLabel* m_replay = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace yomiban
