#include "ui/system/saved_settings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace yomiban;

class SavedSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void nonsenseInTheSettingsFileGivesTheDefaults();
    void whatIsSavedIsReadBack();
    void aScreenKeptByNameAloneIsReadByName();
};

void SavedSettingsTest::nonsenseInTheSettingsFileGivesTheDefaults()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("yomiban.conf"));
    for (const QByteArray& contents :
         {QByteArray("[competitive]\nenabled=maybe\nlingerMs=-5\npauseMs=abc\nturnGapMs=99999\n"
                     "openingPoem=2\nmemoriseSeconds=0\n"),
          QByteArray("\xFF\xFE\x00[[[\n=\n\x01\x02garbage"), QByteArray()}) {
        QFile settings(file);
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(contents);
        settings.close();
        QSettings store(file, QSettings::IniFormat);
        QCOMPARE(loadSettings(store), SavedSettings{});
    }
}

void SavedSettingsTest::whatIsSavedIsReadBack()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("yomiban.conf"));
    SavedSettings saved;
    saved.competitive = true;
    saved.timings = CompetitiveSettings{40, 20, 0, false, 60};
    saved.displayScreen = QStringLiteral("PROJECTOR");
    saved.displayScreenGeometry = QRect(1024, 0, 800, 600);
    {
        QSettings store(file, QSettings::IniFormat);
        saveSettings(store, saved);
    }
    QSettings store(file, QSettings::IniFormat);
    QCOMPARE(loadSettings(store), saved);
}

void SavedSettingsTest::aScreenKeptByNameAloneIsReadByName()
{
    // As earlier versions kept it, and with a place that makes no sense.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("yomiban.conf"));
    for (const char* place :
         {"", "screenGeometry=nonsense\n", "screenGeometry=@Rect(0 0 -5 0)\n"}) {
        QFile settings(file);
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QByteArray("[display]\nscreen=PROJECTOR\n") + place);
        settings.close();
        QSettings store(file, QSettings::IniFormat);
        const SavedSettings read = loadSettings(store);
        QCOMPARE(read.displayScreen, QStringLiteral("PROJECTOR"));
        QCOMPARE(read.displayScreenGeometry, QRect());
    }
}

QTEST_MAIN(SavedSettingsTest)
#include "saved_settings_test.moc"
