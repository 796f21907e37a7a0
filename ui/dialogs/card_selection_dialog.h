#pragma once

#include "core/card_selection.h"
#include "ui/system/saved_settings.h"

#include <QDialog>
#include <QList>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTreeWidget;

namespace yomiban {

// 札の選択: which cards of the loaded deck the next game reads, chosen by
// number ranges, by tens or by the units digit, by colour group (for the
// Hyakunin Isshu), by 決まり字 length, or one by one in the list of the cards
// with their 決まり字; the 空札 to mix in; named sets kept with the settings;
// and the practice mark. A quick choice adds its cards, or takes them away
// again when all of them are chosen already.
class CardSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    CardSelectionDialog(const std::vector<std::string>& deck, const CardSelection& selection,
                        const QList<NamedCardSet>& savedSets, bool certainMark,
                        QWidget* parent = nullptr);

    // What was chosen: nothing for cards when every card is.
    CardSelection selection() const;
    // The named sets, as saved and deleted in the dialog (whether or not it
    // was accepted: saving a set is done at once).
    const QList<NamedCardSet>& savedSets() const { return m_savedSets; }
    bool certainMark() const;

    // The numbers typed into the range box, unless they are the ones chosen.
    // Refuses, with a message, a text that names no cards of the deck.
    void accept() override;

    // The range box's text put into the list; false, with a message, when it
    // cannot be read.
    bool applyRanges();
    // The saved set of the name shown, put into the list; numbers the deck has
    // not are left out, with a message.
    void useSavedSet();
    void saveSet();
    void deleteSet();

private:
    void addQuickChoices(QGridLayout* grid);
    // Chooses `numbers`, or takes them away when all are chosen already.
    void toggle(const CardNumbers& numbers);
    void choose(const CardNumbers& numbers);
    CardNumbers chosen() const;
    // The range box, the count and the 空札 box follow the list.
    void chosenChanged();
    void showSavedSets(const QString& current);
    void tell(const QString& text);

    std::int32_t m_deckSize = 0;
    QList<NamedCardSet> m_savedSets;
    QLineEdit* m_ranges = nullptr;
    QLabel* m_count = nullptr;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_sets = nullptr;
    QSpinBox* m_blank = nullptr;
    QLabel* m_blankNote = nullptr;
    QCheckBox* m_certainMark = nullptr;
    // The list is being changed as a whole: one update at its end.
    bool m_changing = false;
};

} // namespace yomiban
