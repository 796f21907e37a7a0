#include "ui/dialogs/competitive_dialog.h"
#include "ui/dialogs/dialogs.h"

#include <QLineEdit>
#include <QTest>

using namespace yomiban;

class CompetitiveDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Dialogs::answerMessagesAutomatically(true); }
    void competitiveDialogRefusesBadValuesAndKeepsTheOld();
};

void CompetitiveDialogTest::competitiveDialogRefusesBadValuesAndKeepsTheOld()
{
    const CompetitiveSettings before{3000, 1000, 3000, true};
    for (const char* bad : {"10001", "-1", "abc", "", "1.5"}) {
        CompetitiveDialog dialog(before, std::nullopt, 500);
        dialog.findChild<QLineEdit*>("txtPause")->setText(QString::fromLatin1(bad));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.findChild<QLineEdit*>("txtPause")->text(), QStringLiteral("1000"));
        QCOMPARE(Dialogs::takeMessages().size(), 1);
        QCOMPARE(dialog.settings(), before);
    }
    CompetitiveDialog dialog(before, std::nullopt, 500);
    dialog.findChild<QLineEdit*>("txtPause")->setText("10000");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.settings().pauseMs, 10000);
}

QTEST_MAIN(CompetitiveDialogTest)
#include "competitive_dialog_test.moc"
