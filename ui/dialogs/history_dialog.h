#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

namespace yomiban {

// 読んだ札: the cards read in this game, in order and numbered, the card being
// read marked, so that "was that card read already?" has an answer at a
// glance; an empty card shows as （空の札）. It stays open beside the main window and follows the
// game.
class HistoryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HistoryDialog(QWidget* parent = nullptr);

    void setHistory(const std::vector<std::string>& cards, bool lastIsCurrent);
    // The list as text, one numbered card a line.
    QString text() const;
    void copyToClipboard() const;

private:
    QListWidget* m_list = nullptr;
};

} // namespace yomiban
