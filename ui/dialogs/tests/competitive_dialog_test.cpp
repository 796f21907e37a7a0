#include "ui/dialogs/competitive_dialog.h"
#include "ui/dialogs/dialogs.h"
#include "ui/system/fonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace yomiban;

class CompetitiveDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Dialogs::answerMessagesAutomatically(true); }
    void competitiveDialogRefusesBadValuesAndKeepsTheOld();
    void durationsAndTheChosenSpeedAreShownWhole();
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

void CompetitiveDialogTest::durationsAndTheChosenSpeedAreShownWhole()
{
    // The Hyakunin Isshu's averages: three lines once a timing is chosen.
    CompetitiveDialog dialog(CompetitiveSettings{}, VerseLengths{17.2, 14.4}, 500);
    dialog.setFont(uiFont()); // as the main window gives it
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* durations = dialog.findChild<QLabel*>("lblDurations");
    for (const char* preset : {"cmdPreset5316", "cmdPreset4315"}) {
        dialog.findChild<QPushButton*>(preset)->click();
        QVERIFY(durations->text().contains("読み上げ速度を"));
        QCoreApplication::processEvents();
        // Every line of the text, wrapped as the label wraps it, inside the label.
        const QRect room = durations->contentsRect();
        const QRect needed = QFontMetrics(durations->font())
                                 .boundingRect(room, int(durations->alignment()) | Qt::TextWordWrap,
                                               durations->text());
        QVERIFY2(needed.height() <= room.height() && needed.width() <= room.width(),
                 qPrintable(QStringLiteral("%1: %2x%3 in %4x%5")
                                .arg(preset)
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height())));
        QVERIFY(dialog.rect().contains(durations->geometry()));
    }
}

QTEST_MAIN(CompetitiveDialogTest)
#include "competitive_dialog_test.moc"
