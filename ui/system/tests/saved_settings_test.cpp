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
    void aCardSetNamedTwiceKeepsTheFirst();
    void aScreenKeptByNameAloneIsReadByName();
};

void SavedSettingsTest::nonsenseInTheSettingsFileGivesTheDefaults()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("yomiban.conf"));
    for (const QByteArray& contents :
         {QByteArray("[competitive]\nenabled=maybe\nlingerMs=-5\npauseMs=abc\nturnGapMs=99999\n"
                     "openingPoem=2\nmemoriseSeconds=0\n[hall]\nleadMs=501\n"),
          QByteArray("\xFF\xFE\x00[[[\n=\n\x01\x02garbage"),
          // Card sets without a name, or with numbers that are no numbers.
          QByteArray("[practice]\ncertainMark=yes\n[cardSets]\nsize=3\n1\\name=\n1\\cards=1-20\n"
                     "2\\name=x\n2\\cards=5-3\n3\\name=y\n3\\cards=1--3\n"),
          QByteArray()}) {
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
    saved.cardSets = {{QStringLiteral("初めの二十枚"), QStringLiteral("1-20")},
                      {QStringLiteral("青と十の位"), QStringLiteral("3, 5-6, 91-100")},
                      {QStringLiteral("empty"), QString()}};
    saved.certainMark = true;
    saved.hallLeadMs = 0;
    {
        QSettings store(file, QSettings::IniFormat);
        saveSettings(store, saved);
    }
    {
        QSettings store(file, QSettings::IniFormat);
        QCOMPARE(loadSettings(store), saved);
    }

    // A set deleted is gone from the file, not left behind in it.
    saved.cardSets.removeFirst();
    {
        QSettings store(file, QSettings::IniFormat);
        saveSettings(store, saved);
    }
    QSettings store(file, QSettings::IniFormat);
    QCOMPARE(loadSettings(store), saved);
    QVERIFY(!store.allKeys().contains(QStringLiteral("cardSets/3/name")));
}

void SavedSettingsTest::aCardSetNamedTwiceKeepsTheFirst()
{
    QTemporaryDir folder;
    QSettings store(folder.filePath(QStringLiteral("yomiban.conf")), QSettings::IniFormat);
    store.beginWriteArray(QStringLiteral("cardSets"));
    const char* const rows[][2] = {{"a", "1-3"}, {"a", "4"}, {" b ", " 7 "}, {"c", "0"}};
    for (int i = 0; i < 4; ++i) {
        store.setArrayIndex(i);
        store.setValue(QStringLiteral("name"), QString::fromUtf8(rows[i][0]));
        store.setValue(QStringLiteral("cards"), QString::fromUtf8(rows[i][1]));
    }
    store.endArray();
    // 0 is no card of any deck; a name and numbers are kept trimmed.
    const QList<NamedCardSet> expected = {{"a", "1-3"}, {"b", "7"}};
    QCOMPARE(loadSettings(store).cardSets, expected);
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
