#include "ui/dialogs/card_selection_dialog.h"

#include "core/colour_groups.h"
#include "core/kimariji.h"
#include "core/reading_order.h"
#include "core/text_list.h"
#include "ui/dialogs/dialogs.h"
#include "ui/system/object_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace yomiban {

namespace {

// The colour buttons' keys, in the order of allColours: 青 B, 桃 P, 黄 Y, 緑 G, 橙 O.
constexpr struct
{
    const char* name;
    char key;
} colourButtons[] = {
    {"cmdColourBlue", 'B'},  {"cmdColourPink", 'P'},   {"cmdColourYellow", 'Y'},
    {"cmdColourGreen", 'G'}, {"cmdColourOrange", 'O'},
};
static_assert(std::size(colourButtons) == allColours.size());

// The 決まり字 lengths offered as quick choices.
constexpr int longestKimarijiChoice = 6;

enum Column
{
    numberColumn,
    kimarijiColumn,
    cardColumn,
};

QString kimarijiText(const std::string& card, const DeckKimariji& kimariji)
{
    if (kimariji.length)
        return QString::fromStdString(std::string(firstCharacters(card, *kimariji.length)));
    return kimariji.sameUpperVerse ? QStringLiteral("なし（同じ上の句の札があります）")
                                   : QStringLiteral("なし");
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

CardSelectionDialog::CardSelectionDialog(const std::vector<std::string>& deck,
                                         const CardSelection& selection,
                                         const QList<NamedCardSet>& savedSets, bool certainMark,
                                         QWidget* parent)
    : QDialog(parent), m_deckSize(static_cast<std::int32_t>(deck.size())), m_savedSets(savedSets)
{
    setObjectName(QLatin1String(objectName::cardSelectionDialog));
    setWindowTitle(QStringLiteral("札の選択"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    // The range box, and how many cards are chosen.
    auto* rangeRow = new QHBoxLayout;
    m_ranges = new QLineEdit(this);
    m_ranges->setObjectName(QStringLiteral("txtRanges"));
    m_ranges->setPlaceholderText(QStringLiteral("例: 1-20, 51-60"));
    auto* rangeLabel = new QLabel(QStringLiteral("番号(&R):"), this);
    rangeLabel->setBuddy(m_ranges);
    auto* applyRanges = new QPushButton(QStringLiteral("選ぶ"), this);
    applyRanges->setObjectName(QStringLiteral("cmdApplyRanges"));
    applyRanges->setAutoDefault(false);
    connect(applyRanges, &QPushButton::clicked, this, [this] { this->applyRanges(); });
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblChosen"));
    rangeRow->addWidget(rangeLabel);
    rangeRow->addWidget(m_ranges, 1);
    rangeRow->addWidget(applyRanges);
    rangeRow->addWidget(m_count);
    layout->addLayout(rangeRow);

    auto* quick = new QGroupBox(QStringLiteral("まとめて選ぶ（もう一度押すと外す）"), this);
    auto* grid = new QGridLayout(quick);
    layout->addWidget(quick);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstCards"));
    m_list->setHeaderLabels(
        {QStringLiteral("番号"), QStringLiteral("決まり字"), QStringLiteral("札")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    const std::vector<DeckKimariji> kimariji = deckKimariji(deck);
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < deck.size(); ++i) {
        auto* item = new QTreeWidgetItem;
        item->setData(numberColumn, Qt::DisplayRole, static_cast<int>(i + 1));
        item->setText(kimarijiColumn, kimarijiText(deck[i], kimariji[i]));
        item->setText(cardColumn, fromUtf8(deck[i]));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(numberColumn, Qt::Unchecked);
        // The length, for the quick choice by 決まり字.
        item->setData(kimarijiColumn, Qt::UserRole,
                      kimariji[i].length ? static_cast<int>(*kimariji[i].length) : 0);
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    m_list->header()->setSectionResizeMode(numberColumn, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(kimarijiColumn, QHeaderView::ResizeToContents);
    connect(m_list, &QTreeWidget::itemChanged, this, [this] {
        if (!m_changing)
            chosenChanged();
    });
    layout->addWidget(m_list, 1);
    addQuickChoices(grid);

    if (deck.empty()) {
        auto* none = new QLabel(QStringLiteral("札が読み込まれていません。"), this);
        none->setObjectName(QStringLiteral("lblNoDeck"));
        layout->insertWidget(0, none);
        quick->setEnabled(false);
        m_ranges->setEnabled(false);
        applyRanges->setEnabled(false);
    }

    // Named sets.
    auto* setRow = new QHBoxLayout;
    m_sets = new QComboBox(this);
    m_sets->setObjectName(QStringLiteral("cboSets"));
    m_sets->setEditable(true);
    m_sets->setInsertPolicy(QComboBox::NoInsert);
    m_sets->lineEdit()->setPlaceholderText(QStringLiteral("名前"));
    auto* setLabel = new QLabel(QStringLiteral("保存した組(&S):"), this);
    setLabel->setBuddy(m_sets);
    setRow->addWidget(setLabel);
    setRow->addWidget(m_sets, 1);
    const struct
    {
        const char* name;
        const char* caption;
        void (CardSelectionDialog::*run)();
    } setButtons[] = {
        {"cmdUseSet", "呼び出す(&U)", &CardSelectionDialog::useSavedSet},
        {"cmdSaveSet", "保存(&V)", &CardSelectionDialog::saveSet},
        {"cmdDeleteSet", "削除(&D)", &CardSelectionDialog::deleteSet},
    };
    for (const auto& setButton : setButtons) {
        auto* button = new QPushButton(QString::fromUtf8(setButton.caption), this);
        button->setObjectName(QString::fromLatin1(setButton.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, setButton.run);
        setRow->addWidget(button);
    }
    layout->addLayout(setRow);
    showSavedSets(QString());

    // 空札 and the practice mark.
    auto* blankRow = new QHBoxLayout;
    m_blank = new QSpinBox(this);
    m_blank->setObjectName(QStringLiteral("spnBlank"));
    auto* blankLabel = new QLabel(QStringLiteral("空札を加える(&K):"), this);
    blankLabel->setBuddy(m_blank);
    m_blankNote = new QLabel(this);
    m_blankNote->setObjectName(QStringLiteral("lblBlank"));
    blankRow->addWidget(blankLabel);
    blankRow->addWidget(m_blank);
    blankRow->addWidget(new QLabel(QStringLiteral("枚"), this));
    blankRow->addWidget(m_blankNote, 1);
    layout->addLayout(blankRow);
    m_certainMark = new QCheckBox(
        QStringLiteral("決まり字が決まった所から、絵の下に細い印を出す（練習用）(&M)"), this);
    m_certainMark->setObjectName(QStringLiteral("chkCertainMark"));
    m_certainMark->setChecked(certainMark);
    layout->addWidget(m_certainMark);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CardSelectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CardSelectionDialog::reject);
    layout->addWidget(buttons);

    // What is chosen now: every card, or the selection of the deck.
    CardNumbers current;
    if (selection.cards) {
        current = splitByDeck(*selection.cards, m_deckSize).inDeck;
    } else {
        for (std::int32_t number = 1; number <= m_deckSize; ++number)
            current.push_back(number);
    }
    choose(current);
    m_blank->setValue(selection.blankCards);
    resize(720, 640);
}

void CardSelectionDialog::addQuickChoices(QGridLayout* grid)
{
    int row = 0;
    const auto addRow = [this, grid, &row](const QString& caption) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        return row++;
    };
    const auto addButton = [this, grid](int at, int column, const QString& caption,
                                        const QString& name, CardNumbers numbers) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        button->setEnabled(!numbers.empty());
        connect(button, &QPushButton::clicked, this,
                [this, numbers = std::move(numbers)] { toggle(numbers); });
        grid->addWidget(button, at, column + 1);
        return button;
    };

    // By tens, as far as 100; a larger deck takes the range box beyond.
    const int tensRow = addRow(QStringLiteral("十枚ずつ"));
    for (int tens = 0; tens < 10; ++tens)
        addButton(tensRow, tens, QStringLiteral("%1–%2").arg(tens * 10 + 1).arg(tens * 10 + 10),
                  QStringLiteral("cmdTens%1").arg(tens), numbersOfTens(tens, m_deckSize));
    const int unitsRow = addRow(QStringLiteral("一の位"));
    for (int digit = 0; digit < 10; ++digit) {
        const int units = (digit + 1) % 10; // 1 … 9, then 0
        addButton(unitsRow, digit, QString::number(units), QStringLiteral("cmdUnits%1").arg(units),
                  numbersEndingIn(units, m_deckSize));
    }

    const int colourRow = addRow(QStringLiteral("色"));
    std::vector<std::string> cards;
    cards.reserve(static_cast<std::size_t>(m_list->topLevelItemCount()));
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        cards.push_back(m_list->topLevelItem(i)->text(cardColumn).toStdString());
    const auto groups = colourGroupsOf(cards);
    for (std::size_t i = 0; i < allColours.size(); ++i) {
        addButton(
            colourRow, static_cast<int>(i),
            QStringLiteral("%1(&%2)")
                .arg(QString::fromUtf8(colourName(allColours[i]).data(),
                                       static_cast<qsizetype>(colourName(allColours[i]).size())))
                .arg(QLatin1Char(colourButtons[i].key)),
            QString::fromLatin1(colourButtons[i].name), groups ? (*groups)[i] : CardNumbers{});
    }
    if (!groups) {
        auto* note = new QLabel(QStringLiteral("色は百人一首（100首）の札で選べます。"), this);
        note->setObjectName(QStringLiteral("lblColours"));
        grid->addWidget(note, colourRow, 6, 1, 5);
    }

    const int lengthRow = addRow(QStringLiteral("決まり字"));
    for (int length = 1; length <= longestKimarijiChoice; ++length) {
        CardNumbers numbers;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            if (m_list->topLevelItem(i)->data(kimarijiColumn, Qt::UserRole).toInt() == length)
                numbers.push_back(i + 1);
        }
        addButton(lengthRow, length - 1, QStringLiteral("%1字").arg(length),
                  QStringLiteral("cmdKimariji%1").arg(length), numbers);
    }

    CardNumbers every;
    for (std::int32_t number = 1; number <= m_deckSize; ++number)
        every.push_back(number);
    const int allRow = addRow(QString());
    auto* all = new QPushButton(QStringLiteral("すべて(&A)"), this);
    all->setObjectName(QStringLiteral("cmdAll"));
    all->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [this, every] { choose(every); });
    grid->addWidget(all, allRow, 1);
    auto* none = new QPushButton(QStringLiteral("なし(&N)"), this);
    none->setObjectName(QStringLiteral("cmdNone"));
    none->setAutoDefault(false);
    connect(none, &QPushButton::clicked, this, [this] { choose({}); });
    grid->addWidget(none, allRow, 2);
}

void CardSelectionDialog::toggle(const CardNumbers& numbers)
{
    const CardNumbers now = chosen();
    const bool allChosen = std::includes(now.begin(), now.end(), numbers.begin(), numbers.end());
    CardNumbers next;
    if (allChosen)
        std::set_difference(now.begin(), now.end(), numbers.begin(), numbers.end(),
                            std::back_inserter(next));
    else
        std::set_union(now.begin(), now.end(), numbers.begin(), numbers.end(),
                       std::back_inserter(next));
    choose(next);
}

void CardSelectionDialog::choose(const CardNumbers& numbers)
{
    m_changing = true;
    auto wanted = numbers.begin();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const std::int32_t number = i + 1;
        while (wanted != numbers.end() && *wanted < number)
            ++wanted;
        const bool on = wanted != numbers.end() && *wanted == number;
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        const Qt::CheckState state = on ? Qt::Checked : Qt::Unchecked;
        if (item->checkState(numberColumn) != state)
            item->setCheckState(numberColumn, state);
    }
    m_changing = false;
    chosenChanged();
}

CardNumbers CardSelectionDialog::chosen() const
{
    CardNumbers numbers;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->checkState(numberColumn) == Qt::Checked)
            numbers.push_back(i + 1);
    }
    return numbers;
}

void CardSelectionDialog::chosenChanged()
{
    const CardNumbers numbers = chosen();
    m_ranges->setText(QString::fromStdString(describeCardNumbers(numbers)));
    m_count->setText(QStringLiteral("%1 / %2 枚").arg(numbers.size()).arg(m_deckSize));
    const std::int32_t available = blankCardsAvailable(m_deckSize, numbers);
    m_blank->setMaximum(available);
    m_blank->setEnabled(available > 0);
    if (m_deckSize == 0)
        m_blankNote->setText(QString());
    else if (available == 0)
        m_blankNote->setText(QStringLiteral("すべての札を選んでいるため、空札は加えられません。"));
    else
        m_blankNote->setText(
            QStringLiteral("選んでいない %1 枚から、札をきるたびに選びます。").arg(available));
}

CardSelection CardSelectionDialog::selection() const
{
    CardSelection result;
    const CardNumbers numbers = chosen();
    if (numbers.size() != static_cast<std::size_t>(m_deckSize))
        result.cards = numbers;
    result.blankCards = m_blank->isEnabled() ? m_blank->value() : 0;
    return result;
}

bool CardSelectionDialog::certainMark() const
{
    return m_certainMark->isChecked();
}

bool CardSelectionDialog::applyRanges()
{
    const ParsedNumbers parsed = parseCardNumbers(m_ranges->text().toStdString(), m_deckSize);
    if (!parsed.error.empty()) {
        tell(QStringLiteral("札の番号を読み取れませんでした。\n") + fromUtf8(parsed.error));
        m_ranges->setFocus();
        return false;
    }
    choose(parsed.numbers);
    return true;
}

void CardSelectionDialog::accept()
{
    const bool typed =
        m_ranges->text().trimmed() != QString::fromStdString(describeCardNumbers(chosen()));
    if (typed && m_ranges->isEnabled() && !applyRanges())
        return;
    QDialog::accept();
}

void CardSelectionDialog::useSavedSet()
{
    const QString name = m_sets->currentText().trimmed();
    const auto found = std::find_if(m_savedSets.begin(), m_savedSets.end(),
                                    [&name](const NamedCardSet& set) { return set.name == name; });
    if (found == m_savedSets.end()) {
        tell(QStringLiteral("「%1」という組は保存されていません。").arg(name));
        return;
    }
    const ParsedNumbers parsed = parseCardNumbers(found->cards.toStdString(), TextList::maxSize);
    const NumbersInDeck split = splitByDeck(parsed.numbers, m_deckSize);
    choose(split.inDeck);
    if (!split.beyond.empty())
        tell(QStringLiteral("「%1」の番号のうち、読み込んだ札にない %2 は除きました。")
                 .arg(name, fromUtf8(describeCardNumbers(split.beyond))));
}

void CardSelectionDialog::saveSet()
{
    const QString name = m_sets->currentText().trimmed();
    if (name.isEmpty()) {
        tell(QStringLiteral("保存する組の名前を入力して下さい。"));
        m_sets->setFocus();
        return;
    }
    const NamedCardSet set{name, fromUtf8(describeCardNumbers(chosen()))};
    const auto found =
        std::find_if(m_savedSets.begin(), m_savedSets.end(),
                     [&name](const NamedCardSet& kept) { return kept.name == name; });
    if (found != m_savedSets.end())
        *found = set;
    else
        m_savedSets.append(set);
    showSavedSets(name);
}

void CardSelectionDialog::deleteSet()
{
    const QString name = m_sets->currentText().trimmed();
    m_savedSets.removeIf([&name](const NamedCardSet& set) { return set.name == name; });
    showSavedSets(QString());
}

void CardSelectionDialog::showSavedSets(const QString& current)
{
    const QSignalBlocker blocker(m_sets);
    m_sets->clear();
    for (const NamedCardSet& set : m_savedSets)
        m_sets->addItem(set.name);
    m_sets->setCurrentIndex(m_sets->findText(current));
    m_sets->setEditText(current);
}

void CardSelectionDialog::tell(const QString& text)
{
    Dialogs::showMessage(this, windowTitle(), text);
}

} // namespace yomiban
