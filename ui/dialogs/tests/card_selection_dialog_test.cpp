#include "ui/dialogs/card_selection_dialog.h"
#include "ui/dialogs/dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextStream>
#include <QTreeWidget>

using namespace yomiban;

namespace {

// The shipped Hyakunin Isshu, as the deck reads it.
std::vector<std::string> hyakuninIsshu()
{
    QFile file(QStringLiteral(YOMIBAN_DECK_DATA_DIR "/hyakunin-isshu.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextStream in(&file);
    in.readLine();
    std::vector<std::string> cards;
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() > 5) {
            QString card = fields[4] + QStringLiteral("、") + fields[5];
            cards.push_back(card.remove(QLatin1Char(' ')).toStdString());
        }
    }
    return cards;
}

CardNumbers range(std::int32_t first, std::int32_t last)
{
    CardNumbers numbers;
    for (std::int32_t number = first; number <= last; ++number)
        numbers.push_back(number);
    return numbers;
}

void click(QDialog& dialog, const char* button)
{
    auto* found = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY2(found != nullptr, button);
    QVERIFY2(found->isEnabled(), button);
    found->click();
}

QString ranges(QDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("txtRanges"))->text();
}

} // namespace

class CardSelectionDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Dialogs::answerMessagesAutomatically(true);
        QVERIFY(m_deck.size() == 100);
    }
    void init() { Dialogs::takeMessages(); }

    void quickChoicesAddTheirCardsAndTakeThemAwayAgain();
    void typedRangesAreTakenOrRefusedWithAMessage();
    void blankCardsAreOfferedFromTheCardsNotChosen();
    void aDeckWithTwoCardsOfTheSameUpperVerseSaysSoInTheList();
    void namedSetsAreUsedSavedAndDeleted();

private:
    const std::vector<std::string> m_deck = hyakuninIsshu();
};

void CardSelectionDialogTest::quickChoicesAddTheirCardsAndTakeThemAwayAgain()
{
    CardSelectionDialog dialog(m_deck, CardSelection{CardNumbers{}, 0}, {}, false);
    QCOMPARE(ranges(dialog), QString());
    click(dialog, "cmdColourBlue");
    QCOMPARE(ranges(dialog), QStringLiteral("3, 5-6, 12, 14, 24, 30-31, 50, 57, 61-62, 69-70, "
                                            "74-76, 82, 91, 100"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblChosen"))->text(),
             QStringLiteral("20 / 100 枚"));
    click(dialog, "cmdTens0"); // 1–10 added to it
    QCOMPARE(ranges(dialog).left(5), QStringLiteral("1-10,"));
    click(dialog, "cmdColourBlue"); // all of 青 chosen: taken away again
    QCOMPARE(ranges(dialog), QStringLiteral("1-2, 4, 7-10"));
    click(dialog, "cmdNone");
    click(dialog, "cmdUnits0");
    QCOMPARE(ranges(dialog), QStringLiteral("10, 20, 30, 40, 50, 60, 70, 80, 90, 100"));
    click(dialog, "cmdNone");
    click(dialog, "cmdKimariji1"); // むすめふさほせ
    QCOMPARE(*dialog.selection().cards, (CardNumbers{18, 22, 57, 70, 77, 81, 87}));
    click(dialog, "cmdAll");
    QVERIFY(!dialog.selection().cards); // every card is no selection

    // Ticked one by one in the list.
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lstCards"));
    QCOMPARE(list->topLevelItemCount(), 100);
    QCOMPARE(list->topLevelItem(43)->text(1), QStringLiteral("おうこ"));
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(ranges(dialog), QStringLiteral("2-100"));

    // Another deck has no colour groups, and says why.
    std::vector<std::string> other(m_deck.begin(), m_deck.end() - 1);
    CardSelectionDialog short99(other, {}, {}, false);
    QVERIFY(!short99.findChild<QPushButton*>(QStringLiteral("cmdColourBlue"))->isEnabled());
    QVERIFY(short99.findChild<QLabel*>(QStringLiteral("lblColours")) != nullptr);
}

void CardSelectionDialogTest::typedRangesAreTakenOrRefusedWithAMessage()
{
    CardSelectionDialog dialog(m_deck, {}, {}, false);
    QCOMPARE(ranges(dialog), QStringLiteral("1-100"));
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("txtRanges"));
    for (const char* bad : {"0", "101", "5-3", "1--3", "abc"}) {
        box->setText(QString::fromUtf8(bad));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        const QStringList messages = Dialogs::takeMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QString::fromUtf8(bad)), qPrintable(messages[0]));
        QVERIFY(!dialog.selection().cards); // still every card
    }
    box->setText(QStringLiteral("１－２０、５１〜６０"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    CardNumbers expected = range(1, 20);
    for (const std::int32_t number : range(51, 60))
        expected.push_back(number);
    QCOMPARE(*dialog.selection().cards, expected);
    QCOMPARE(ranges(dialog), QStringLiteral("1-20, 51-60"));
}

void CardSelectionDialogTest::blankCardsAreOfferedFromTheCardsNotChosen()
{
    CardSelectionDialog dialog(m_deck, CardSelection{std::nullopt, 3}, {}, true);
    auto* blank = dialog.findChild<QSpinBox*>(QStringLiteral("spnBlank"));
    // Every card chosen: none can be added, and the dialog says so.
    QVERIFY(!blank->isEnabled());
    QVERIFY(
        dialog.findChild<QLabel*>(QStringLiteral("lblBlank"))->text().contains("加えられません"));
    QCOMPARE(dialog.selection().blankCards, 0);
    QVERIFY(dialog.certainMark());

    click(dialog, "cmdNone");
    click(dialog, "cmdColourGreen");
    QVERIFY(blank->isEnabled());
    QCOMPARE(blank->maximum(), 80);
    blank->setValue(2);
    QCOMPARE(dialog.selection().blankCards, 2);
    QCOMPARE(dialog.selection().cards->size(), 20u);
    click(dialog, "cmdAll");
    QCOMPARE(dialog.selection().blankCards, 0);
}

void CardSelectionDialogTest::aDeckWithTwoCardsOfTheSameUpperVerseSaysSoInTheList()
{
    CardSelectionDialog dialog({"あい、う", "あい、え", "か、き", "あいう、お"}, {}, {}, false);
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lstCards"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("なし（同じ上の句の札があります）"));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("なし（同じ上の句の札があります）"));
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("か"));
    QCOMPARE(list->topLevelItem(3)->text(1), QStringLiteral("あいう"));
    // Neither counts for a length; the one of three sounds does.
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("cmdKimariji2"))->isEnabled());
    click(dialog, "cmdNone");
    click(dialog, "cmdKimariji3");
    QCOMPARE(*dialog.selection().cards, CardNumbers{4});
}

void CardSelectionDialogTest::namedSetsAreUsedSavedAndDeleted()
{
    const QList<NamedCardSet> saved = {{QStringLiteral("遠く"), QStringLiteral("1-3, 99-120")},
                                       {QStringLiteral("十"), QStringLiteral("10")}};
    CardSelectionDialog dialog(m_deck, {}, saved, false);
    auto* sets = dialog.findChild<QComboBox*>(QStringLiteral("cboSets"));
    QCOMPARE(sets->count(), 2);

    // Numbers this deck has not are left out, with a message; the rest applies.
    sets->setEditText(QStringLiteral("遠く"));
    click(dialog, "cmdUseSet");
    QCOMPARE(ranges(dialog), QStringLiteral("1-3, 99-100"));
    const QStringList messages = Dialogs::takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(QStringLiteral("101-120")), qPrintable(messages[0]));

    sets->setEditText(QStringLiteral("ない組"));
    click(dialog, "cmdUseSet");
    QCOMPARE(Dialogs::takeMessages().size(), 1);
    QCOMPARE(ranges(dialog), QStringLiteral("1-3, 99-100"));

    // Saved under a new name, saved again over an old one, deleted.
    click(dialog, "cmdColourOrange");
    sets->setEditText(QStringLiteral(" 橙と "));
    click(dialog, "cmdSaveSet");
    QCOMPARE(dialog.savedSets().size(), 3);
    QCOMPARE(dialog.savedSets().last().name, QStringLiteral("橙と"));
    sets->setEditText(QStringLiteral("十"));
    click(dialog, "cmdSaveSet");
    QCOMPARE(dialog.savedSets().size(), 3);
    QCOMPARE(dialog.savedSets()[1].cards, ranges(dialog));
    sets->setEditText(QStringLiteral("遠く"));
    click(dialog, "cmdDeleteSet");
    QCOMPARE(dialog.savedSets().size(), 2);
    QCOMPARE(sets->count(), 2);
    sets->setEditText(QString());
    click(dialog, "cmdSaveSet");
    QCOMPARE(Dialogs::takeMessages().size(), 1); // a name is needed
    QCOMPARE(dialog.savedSets().size(), 2);
}

QTEST_MAIN(CardSelectionDialogTest)
#include "card_selection_dialog_test.moc"
