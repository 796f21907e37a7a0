/*
 * Drives a live main window through its buttons, menu items and key events, then checks what the
 * controls, the reader, the picture box and the settings store hold. The window and its program
 * folder are built anew before a test function and torn down after it. The usual path through a
 * game is loadDeck(), a shuffle, which makes Start available, a small number of milliseconds in
 * Text1 to keep cards short, Start, and then playCard() to wait for the card's end. Modal dialogs
 * block the line that opens them, so their answers are set up beforehand. The hall is either the
 * real service or a fake that records what it is told.
 */
#include "core/frames.h"
#include "core/history.h"
#include "server/hall_service.h"
#include "ui/dialogs/competitive_dialog.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/history_dialog.h"
#include "ui/dialogs/version_dialog.h"
#include "ui/frames/frame_painting.h"
#include "ui/frames/palette_scaling.h"
#include "ui/frames/picture_box.h"
#include "ui/frames/prepared_frame.h"
#include "ui/system/fonts.h"
#include "ui/system/translations.h"
#include "ui/system/twips.h"
#include "ui/test_support/program_folder.h"
#include "ui/timing/frame_timer.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QBackingStore>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <QWindow>
#include <functional>

using namespace yomiban;

namespace {

// The hall as the window sees it, for a test to press the phone's buttons
// and read what the phone is offered.
class FakeHallLink : public HallLink
{
public:
    using HallLink::HallLink;
    // Records the request and reports success without opening a socket. The error text is never
    // filled in, because this start cannot fail.
    bool start(const QHostAddress& address, quint16 port, QString*) override
    {
        started << qMakePair(address, port);
        // The assignment is the signal's argument, so m_running is already true when the receivers
        // run. One that asks isRunning() from its slot gets the new state.
        emit runningChanged(m_running = true);
        return true;
    }
    void stop() override { emit runningChanged(m_running = false); }
    bool isRunning() const override { return m_running; }
    int viewerCount() const override { return viewers; }
    int leadMs() const override { return lead; }
    void setLead(int milliseconds) override { lead = milliseconds; }
    // The port last asked for, not one that was really opened: after a start on port 0 it still
    // says 0, and before any start it is 0 too.
    quint16 port() const override { return started.isEmpty() ? 0 : started.last().second; }
    void showBlank(bool) override {}
    void showDeckFrames(const std::vector<std::string>& names) override { deckFrames = names; }
    // Keeps only the latest offer. A test that needs the offer at a given moment, such as while a
    // dialog is open, has to copy it then.
    void showControls(const Controls& controls) override { offered = controls; }
    void showDialog(QWidget*) override {}
    void closeDialog() override {}

    // Public, so that tests can read and set these directly. Setting `viewers` tells nobody: a
    // test must also emit viewersChanged() itself. `started` keeps every start in order, and its
    // last entry is where the hall was opened most recently.
    Controls offered;
    std::vector<std::string> deckFrames;
    QList<QPair<QHostAddress, quint16>> started;
    int viewers = 0;
    int lead = 0;

private:
    bool m_running = false;
};

// Shift_JIS "あ", "い".
const char* const twoCards = "\x82\xA0\r\n\x82\xA2\r\n";

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each and once for each row of a matching _data function. Helpers therefore belong under
// `private:`; a helper without parameters among the slots would be run as a test.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsSitAtTheirPlaces();
    void windowKeepsItsPresetSize();
    void captionsAndFonts();
    void menusAndShortcutKeys();
    void availabilityIsMirroredOnButtonAndMenuItem();
    void enterRunsNextOnlyWhileAvailable();
    void countBoxTakesThreeTypedCharacters();
    void wholeGameWithShortcutKeys();
    void missingPictureIsDrawnAsItsName();
    void refusedSpeedShowsTheMessage();
    void autoItemKeepsItsOwnCheckMark();
    void versionDialogIsOneModelessInstance();
    void closeEndsBothWindows();
    void shippedDecksPlayWithTheirPictures();
    void noCommandLeavesTheFocusInAValueBox_data();
    void noCommandLeavesTheFocusInAValueBox();
    void tabReachesEveryAvailableControlInOrder();
    void clickerKeysAreNotTakenByTheSlider();
    void clickerAndGameKeysWorkInTheHistoryList();
    void clickerKeysWorkInTheHallDialog();
    void thePhonesButtonsAreTheClickersAndWaitForAModalDialog();
    void thePagesAreToldTheDecksPictures();
    void theHallReopensWhereItLastListened();
    void whilePagesWatchTheCardWaitsTheLead();
    void thePairedPhonesAreListedWithNameAddressAndTime();
    void noKeyActsWhileAModalDialogIsOpen();
    void versionDialogOutlivesTheMainWindowClosedByTheWindowManager();
    void countShowsThreeDigitsWholeAtBothPresets();
    void speedShowsFourDigitsWholeAtBothPresets();
    void captionsUseATrueBoldFaceAndFitTheirButtons();
    void standardDialogsSpeakJapanese();
    void deckDialogChangesNoFile();
    void competitiveReadingAndItsSettingsAreKept();
    void presetsSetTheSpeedFromTheDeck();
    void historyListsTheCardsReadInOrder();
    void cardChoicesReachTheGameAndAreKept();
    void historyNamesAnEmptyCard();
    void memorisationCountdownTakesThePictureBox();
    void pauseIsMarkedUntilResumed();
    void eachTickPaintsTheFramePreparedBeforeIt_data();
    void eachTickPaintsTheFramePreparedBeforeIt();

private:
    static QSettings settingsStore()
    {
        // QSettings can be neither copied nor moved. Returning it straight from its constructor
        // works because the object is then built in the caller's place; naming it in a local
        // variable first would not compile.
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, "yomiban", "yomiban");
    }
    // Looks through all the window's descendants by object name. A name that does not exist gives
    // null, which the callers dereference without a check, so renaming a control shows up here as
    // a crash and not as a failed comparison.
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(name); }
    template <typename T = QWidget> T* widget(const char* name) const
    {
        return m_window->findChild<T*>(name);
    }
    PictureBox* image() const { return widget<PictureBox>("Image1"); }
    QString shownFrame() const { return image()->frameName(); }
    void loadDeck(const QByteArray& bytes);
    void playCard();
    // Runs `act` once a modal dialog is up: the next one the test opens.
    void onModalDialog(std::function<void(QDialog*)> act);

    // Declared before the window so that, should cleanup() not have run, the window is still
    // destroyed first: members go in reverse order.
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    // One timer for every awaited dialog. Only one callback can be waiting at a time; a new call
    // of onModalDialog() replaces the one before.
    QTimer m_modalPoll;
};

void MainWindowTest::initTestCase()
{
    // Must come before the first window or settings store is made. It sends the standard locations
    // to a test folder, and competitiveReadingAndItsSettingsAreKept() checks the store's file name
    // to make sure that the user's own settings are not touched.
    QStandardPaths::setTestModeEnabled(true);
}

void MainWindowTest::init()
{
    m_folder = std::make_unique<testing::ProgramFolder>();
    // A message box waiting for somebody to press OK would hang the run. The texts are collected
    // instead, and a test reads them with takeMessages().
    Dialogs::answerMessagesAutomatically(true);
    // The result is dropped on purpose: messages left from an earlier test would otherwise turn up
    // in refusedSpeedShowsTheMessage(), which compares the whole list.
    Dialogs::takeMessages();
    m_window = std::make_unique<MainWindow>(m_folder->programFolder());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    // Being visible is not enough. QApplication::focusWidget() is null while no window of the
    // program is active, and many tests send their keys to that widget.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void MainWindowTest::cleanup()
{
    // A test may end with its awaited dialog never shown. Without this the poll would go on into
    // the next test and run a callback whose captured locals are gone.
    m_modalPoll.stop();
    // The window goes before the folder it was started from. Resetting an empty pointer does
    // nothing, so a test may already have dropped the window itself to look at what was saved.
    m_window.reset();
    m_folder.reset();
}

void MainWindowTest::loadDeck(const QByteArray& bytes)
{
    // The file name has to be in place first: trigger() runs the whole load, question included,
    // before it returns.
    Dialogs::setNextFileName(m_folder->writeDeck(bytes));
    action("mnuLoad")->trigger();
}

// A modal dialog runs its own event loop inside the call that opens it, so the test's next line is
// not reached until it closes. The timer keeps firing in that inner loop and gives `act` its turn
// there. Call this before the action that opens the dialog, and let `act` close the dialog, or the
// test never goes on.
void MainWindowTest::onModalDialog(std::function<void(QDialog*)> act)
{
    // Takes away the callback of an earlier call; otherwise both would run on the next dialog.
    m_modalPoll.disconnect();
    connect(&m_modalPoll, &QTimer::timeout, this, [this, act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The dialog can be the active modal widget before it is on the screen. Returning leaves
        // the timer running, so it is looked at again 10 ms later.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before `act` runs, not after: `act` may itself process events, and another
        // timeout in there would run it a second time inside the first.
        m_modalPoll.stop();
        act(dialog);
    });
    m_modalPoll.start(10);
}

void MainWindowTest::playCard()
{
    // Again is off while a card is being read and comes on when it ends. It is already on between
    // cards, so this only waits if a card has just been started. On a timeout the macro records
    // the failure and returns from this helper only; the calling test goes on.
    QTRY_VERIFY_WITH_TIMEOUT(widget<QPushButton>("cmdAgain")->isEnabled(), 5000);
}

namespace {

// The layout in twips: each control's top, width and height, and its left edge
// at the 800×600 and the 1024×768 preset; the picture box's size is the preset's.
const struct
{
    // The measures are in twips, 1440 to the inch, so 15 make one pixel at 96 dots per inch. A
    // width of 0 marks the picture box, whose size comes from `presets`. In the wider preset the
    // right-hand column moves as one block: each left edge there is 3250 greater, as in 7800 and
    // 11050.
    const char* name;
    int top;
    int width;
    int height;
    int left800;
    int left1024;
} layout[] = {
    {"Image1", 120, 0, 0, 120, 120},
    {"Label2", 120, 375, 375, 7680, 10930},
    {"txtCount", 120, 1695, 1050, 8040, 11290},
    {"Label1", 1440, 1935, 375, 7800, 11050},
    {"cmdTest", 1920, 855, 495, 7800, 11050},
    {"Text1", 1920, 975, 525, 8760, 12010},
    {"HScroll1", 2520, 1935, 375, 7800, 11050},
    {"cmdStart", 3000, 1935, 1095, 7800, 11050},
    {"cmdNext", 4200, 1935, 1095, 7800, 11050},
    {"cmdShuffle", 5400, 1935, 1095, 7800, 11050},
    {"cmdAgain", 6600, 1935, 1095, 7800, 11050},
};
// Indexed by preset, 0 for 800×600 and 1 for 1024×768. `window` is the outer size with title bar
// and borders, which is why it is compared with frameGeometry(); `image` is the size of the
// picture box alone.
const struct
{
    QSize window;
    QSize image;
} presets[] = {{{9945, 8610}, {7545, 7680}}, {{13250, 11025}, {10825, 10095}}};

} // namespace

void MainWindowTest::controlsSitAtTheirPlaces()
{
    // `preset` is used both as an index and as a truth value, so only 0 and 1 are possible. A
    // failed comparison leaves the lambda, not the test.
    const auto checkLayout = [this](int preset) {
        for (const auto& control : layout) {
            const QSize size =
                control.width ? QSize(control.width, control.height) : presets[preset].image;
            QCOMPARE(widget(control.name)->geometry(),
                     rectFromTwips(preset ? control.left1024 : control.left800, control.top,
                                   size.width(), size.height()));
        }
    };
    checkLayout(0);
    // The inside of the window is smaller than its outer size in `presets`: 9825 by 7920 twips
    // against 9945 by 8610. The rest is for the frame, the title bar and the menu bar.
    QCOMPARE(m_window->centralWidget()->size(), sizeFromTwips(9825, 7920));

    auto* slider = widget<QScrollBar>("HScroll1");
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 3000);
    QCOMPARE(slider->value(), 500);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->pageStep(), 1);
    auto* timer = m_window->findChild<FrameTimer*>("TimerA");
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QVERIFY(!timer->isActive());
    QCOMPARE(QApplication::focusWidget(), widget("Text1"));

    const QSize startSize = m_window->size();
    // A checkable item on its own would lose its mark on a second trigger. The two presets must
    // act as a pair in which the chosen one stays chosen.
    action("mnu800")->trigger(); // already chosen: nothing changes
    QCOMPARE(m_window->size(), startSize);
    QVERIFY(action("mnu800")->isChecked());

    action("mnu1024")->trigger();
    QVERIFY(action("mnu1024")->isChecked());
    QVERIFY(!action("mnu800")->isChecked());
    // The outer size is what a preset fixes. The inside follows from it, and checkLayout() then
    // confirms that the controls have moved along.
    QCOMPARE(m_window->frameGeometry().size(),
             sizeFromTwips(presets[1].window.width(), presets[1].window.height()));
    checkLayout(1);

    action("mnu800")->trigger();
    QVERIFY(action("mnu800")->isChecked());
    QVERIFY(!action("mnu1024")->isChecked());
    QCOMPARE(m_window->frameGeometry().size(),
             sizeFromTwips(presets[0].window.width(), presets[0].window.height()));
    checkLayout(0);
}

void MainWindowTest::windowKeepsItsPresetSize()
{
    // The layout is fixed: the presets are how the size is chosen, and the
    // window can be made neither larger nor smaller.
    for (const char* preset : {"mnu1024", "mnu800"}) {
        action(preset)->trigger();
        const QSize size = m_window->size();
        for (const QSize& asked : {QSize(400, 300), QSize(2000, 1500)}) {
            // QWidget::resize() keeps the size within the window's minimum and maximum. With both
            // equal to the preset's size, the request for 400×300 and the one for 2000×1500 each
            // leave it as it was.
            m_window->resize(asked);
            QCOMPARE(m_window->size(), size);
        }
        // What the window manager is told.
        QCOMPARE(m_window->windowHandle()->minimumSize(), size);
        // resize() above tests only the widget's own limits. A user dragging the border is held
        // back by the limits on the native window, so these must be the same size as well.
        QCOMPARE(m_window->windowHandle()->maximumSize(), size);
    }
}

void MainWindowTest::captionsAndFonts()
{
    const struct
    {
        const char* name;
        const char* text;
        qreal points;
    } captions[] = {
        {"Label2", "残", 15.75},           {"txtCount", "0", 48},
        {"Label1", "読み上げ速度", 14.25}, {"cmdTest", "テスト", 12},
        {"Text1", "500", 20.25},           {"cmdStart", "開始", 27.75},
        {"cmdNext", "次の札", 27.75},      {"cmdShuffle", "札をきる", 24},
        {"cmdAgain", "もう一度", 24},
    };
    for (const auto& caption : captions) {
        QWidget* control = widget(caption.name);
        // Labels, line edits and push buttons each have a `text` property, so one read through the
        // property system serves all three without a cast.
        const QString text = control->property("text").toString();
        QCOMPARE(text, QString::fromUtf8(caption.text));
        QVERIFY(control->font().bold());
        QCOMPARE(control->font().pointSizeF(), caption.points);
        // font() tells what was asked for, QFontInfo what the system really supplied. The family
        // differs from one machine to another, so any Japanese gothic face is accepted.
        const QString family = QFontInfo(control->font()).family();
        QVERIFY2(family.contains("Gothic", Qt::CaseInsensitive) || family.contains("ゴシック") ||
                     family.contains("CJK"),
                 qPrintable(family));
    }
    QCOMPARE(m_window->windowTitle(), QStringLiteral("よみばん（日本語版） for Windows"));
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(widget<QLineEdit>("txtCount")->alignment() & Qt::AlignRight, Qt::AlignRight);
    QCOMPARE(widget<QLineEdit>("Text1")->alignment() & Qt::AlignRight, Qt::AlignRight);
}

void MainWindowTest::menusAndShortcutKeys()
{
    QStringList bar;
    for (QAction* item : m_window->menuBar()->actions())
        bar << item->objectName() + " " + item->text();
    QCOMPARE(bar, QStringList({"mnuFile ファイル(&F)", "mnuEdit 設定(&E)", "mnuControl 操作(&C)",
                               "mnuHelp ヘルプ(&H)"}));

    // Flattens a menu into lines of object name, caption and shortcut, with a dash for a
    // separator. A changed order, caption or key, or a shortcut that appears where none is
    // expected, therefore makes the list differ.
    const auto items = [this](const char* menu) {
        QStringList list;
        for (QAction* item : m_window->findChild<QMenu*>(menu)->actions()) {
            QString entry = item->objectName() + " " + (item->isSeparator() ? "-" : item->text());
            if (!item->shortcut().isEmpty())
                entry += " " + item->shortcut().toString();
            list << entry;
        }
        return list;
    };
    QCOMPARE(items("mnuFile"),
             QStringList({"mnuLoad かるたファイルの読み込み(&L)...", "sep00 -",
                          "mnuReset リセット(&R)", "sep01 -", "mnuExit 閉じる(&X)"}));
    QCOMPARE(items("mnuEdit"),
             QStringList({"mnuAuto 自動で次の札(&A)", "mnuCompetitive 競技の読み方(&K)",
                          "mnuCompetitiveSettings 競技の読み方の設定(&T)...",
                          "mnuHallServer 会場の端末に表示(&W)",
                          "mnuHallServerInfo 会場の端末の接続先と操作用コード(&Q)...",
                          "mnuCardSelection 札の選択(&F)...", "mnuView 画面表示(&V)"}));
    // Only the first five entries are compared, so entries added after them do not fail this test.
    QCOMPARE(items("mnuView").mid(0, 5),
             QStringList({"mnu800 ８００＊６００(&S)", "mnu1024 １０２４＊７６８(&X)", "sep31 -",
                          "mnuDisplay 表示画面(&D)", "mnuDisplayScreen 表示画面を出す画面(&O)"}));
    QCOMPARE(items("mnuControl"),
             QStringList({"mnuStart 開始(&G) F1", "mnuNext 次の札(&N) F2",
                          "mnuAgain もう一度(&A) F7", "mnuShuffle 札をきる(&S) F12",
                          "mnuReplay 感想戦(&R)", "sep21 -", "mnuPause 中断(&P) Shift+F9",
                          "sep22 -", "mnuMemorise 暗記時間(&M)", "mnuHistory 読んだ札(&H)..."}));
    QCOMPARE(items("mnuHelp"), QStringList({"mnuVar バージョン情報(&A)..."}));
    QVERIFY(action("mnuAuto")->isCheckable() && !action("mnuAuto")->isChecked());
    QVERIFY(action("mnuCompetitive")->isCheckable() && !action("mnuCompetitive")->isChecked());
    QVERIFY(action("mnu800")->isChecked() && !action("mnu1024")->isChecked());
}

void MainWindowTest::availabilityIsMirroredOnButtonAndMenuItem()
{
    // Eight digits, 1 for available, in the order Start, Next, Again, Shuffle, Test, Load, Reset,
    // Pause. The first four are read from the button after the comparison with its menu item, so
    // one digit stands for both. "00001110" at start-up means that Test, Load and Reset are on.
    const auto check = [this](const char* expected) {
        const char* pairs[][2] = {{"cmdStart", "mnuStart"},
                                  {"cmdNext", "mnuNext"},
                                  {"cmdAgain", "mnuAgain"},
                                  {"cmdShuffle", "mnuShuffle"}};
        QString actual;
        for (const auto& [button, item] : pairs) {
            QCOMPARE(widget(button)->isEnabled(), action(item)->isEnabled());
            actual += widget(button)->isEnabled() ? '1' : '0';
        }
        actual += widget("cmdTest")->isEnabled() ? '1' : '0';
        for (const char* item : {"mnuLoad", "mnuReset", "mnuPause"})
            actual += action(item)->isEnabled() ? '1' : '0';
        QCOMPARE(actual, QString::fromLatin1(expected));
    };
    check("00001110");
    loadDeck(twoCards);
    check("00011110");
    QCOMPARE(widget<QLineEdit>("txtCount")->text(), QStringLiteral("2"));
    widget<QPushButton>("cmdShuffle")->click();
    // Shuffling turns Start on and Test off, while a new shuffle and another deck are still
    // possible. Once a card is being read only Reset and Pause remain, and after it Next, Again
    // and Reset.
    check("10010110");
    widget<QLineEdit>("Text1")->setText("5");
    widget<QPushButton>("cmdStart")->click();
    check("00000011");
    playCard();
    check("01100010");
}

void MainWindowTest::enterRunsNextOnlyWhileAvailable()
{
    loadDeck(twoCards);
    QTest::keyClick(m_window.get(), Qt::Key_F12);
    widget<QLineEdit>("Text1")->setText("5");
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    // Enter is sent to a text box, where it could be taken as the end of typing. It has to reach
    // the game from there as well.
    widget("Text1")->setFocus();
    QTest::keyClick(QApplication::focusWidget(),
                    Qt::Key_Return); // Next is off while the card plays
    QCOMPARE(widget<QLineEdit>("txtCount")->text(), QStringLiteral("2"));
    playCard();
    // With two cards, the first Enter takes the second card and the count goes from 2 to 1. The
    // Enter after that card has nothing left to read and brings up 終.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(widget<QLineEdit>("txtCount")->text(), QStringLiteral("1"));
    playCard();
    widget("cmdShuffle")->setFocus(); // a focused button does not swallow Enter either
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCOMPARE(shownFrame(), QStringLiteral("終"));
}

void MainWindowTest::countBoxTakesThreeTypedCharacters()
{
    auto* count = widget<QLineEdit>("txtCount");
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, "12345");
    // Only typing is limited: the fourth and fifth characters are dropped. Text set by the program
    // goes in whole, as "12345" below shows.
    QCOMPARE(count->text(), QStringLiteral("123"));
    m_window->showCount("-10");
    QCOMPARE(count->text(), QStringLiteral("-10"));
    m_window->showCount("12345");
    QCOMPARE(count->text(), QStringLiteral("12345"));
    // Moves the cursor to the end without selecting anything, so Backspace removes one character.
    // The four that stay show that an edit does not cut a longer text down to three.
    count->end(false);
    QTest::keyClick(count, Qt::Key_Backspace);
    QCOMPARE(count->text(), QStringLiteral("1234"));
}

void MainWindowTest::wholeGameWithShortcutKeys()
{
    QCOMPARE(shownFrame(), QStringLiteral("題"));
    QVERIFY(image()->showsPicture());
    loadDeck(twoCards);
    QTest::keyClick(m_window.get(), Qt::Key_F1); // Start is off before a shuffle
    // F1 leaves the title where it was: the key goes by the command's availability, just as the
    // disabled button does.
    QCOMPARE(shownFrame(), QStringLiteral("題"));
    QTest::keyClick(m_window.get(), Qt::Key_F12);
    widget<QLineEdit>("Text1")->setText("20");
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    QCOMPARE(shownFrame(), QStringLiteral("始"));
    // The speed is typed as text only. Starting hands it on, so the timer's interval and the
    // slider must both have followed.
    QCOMPARE(m_window->findChild<FrameTimer*>("TimerA")->interval(), 20);
    QCOMPARE(widget<QScrollBar>("HScroll1")->value(), 20);

    // Shift+F9 pauses and resumes.
    QTRY_VERIFY(shownFrame() != QStringLiteral("始"));
    QTest::keyClick(m_window.get(), Qt::Key_F9, Qt::ShiftModifier);
    QCOMPARE(action("mnuPause")->text(), QStringLiteral("再開(&P)"));
    const QString paused = shownFrame();
    // Five intervals of 20 ms. Had the pause not stopped the timer, the frame would have changed
    // by now.
    QTest::qWait(100);
    QCOMPARE(shownFrame(), paused);
    QTest::keyClick(m_window.get(), Qt::Key_F9, Qt::ShiftModifier);
    QCOMPARE(action("mnuPause")->text(), QStringLiteral("中断(&P)"));
    playCard();
    QCOMPARE(shownFrame(), QStringLiteral("次"));
    QVERIFY(image()->picturePath().endsWith(QStringLiteral("/50/次.bmp")));

    // Again reads the same card once more, so the count stays at 2. Only a step to the next card
    // lowers it, to 1 and then to 0 together with 終.
    QTest::keyClick(m_window.get(), Qt::Key_F7); // again: the count stays
    QCOMPARE(widget<QLineEdit>("txtCount")->text(), QStringLiteral("2"));
    playCard();
    QTest::keyClick(m_window.get(), Qt::Key_F2);
    QCOMPARE(widget<QLineEdit>("txtCount")->text(), QStringLiteral("1"));
    playCard();
    QTest::keyClick(m_window.get(), Qt::Key_F2);
    QCOMPARE(widget<QLineEdit>("txtCount")->text(), QStringLiteral("0"));
    QCOMPARE(shownFrame(), QStringLiteral("終"));
    QVERIFY(image()->showsPicture());
    QVERIFY(widget("cmdShuffle")->isEnabled());
    QVERIFY(action("mnuLoad")->isEnabled());
}

void MainWindowTest::missingPictureIsDrawnAsItsName()
{
    loadDeck("\x83\x41\r\n"); // ア has no picture here
    widget<QPushButton>("cmdShuffle")->click();
    // QTRY_COMPARE looks only from time to time. At 300 ms the frame stays up long enough to be
    // seen; at the usual 5 ms it could come and go between two looks.
    widget<QLineEdit>("Text1")->setText("300");
    widget<QPushButton>("cmdStart")->click();
    QTRY_COMPARE(shownFrame(), QStringLiteral("ア"));
    QVERIFY(!image()->showsPicture());
    const QImage grab = image()->grab().toImage();
    QCOMPARE(grab.pixelColor(5, 5), QColor(Qt::white));
    bool hasInk = false;
    // Looks at every second pixel for pure black, leaving out three pixels along each edge so that
    // a border is not taken for the letter. White at (5, 5) and ink inside together mean a name
    // drawn on white paper.
    for (int y = 0; y < grab.height() && !hasInk; y += 2)
        for (int x = 0; x < grab.width() && !hasInk; x += 2)
            hasInk = grab.pixelColor(x, y) == QColor(Qt::black) && x > 2 && y > 2 &&
                     x < grab.width() - 3 && y < grab.height() - 3;
    QVERIFY(hasInk);
    playCard(); // playback goes on
}

void MainWindowTest::refusedSpeedShowsTheMessage()
{
    loadDeck(twoCards);
    widget<QPushButton>("cmdShuffle")->click();
    // 0 is just below the accepted range of 1 to 3000. The refusal must give exactly one message,
    // put 500 back into the box and leave the timer stopped, so that no card begins at a speed
    // that was refused.
    widget<QLineEdit>("Text1")->setText("0");
    widget<QPushButton>("cmdStart")->click();
    QCOMPARE(Dialogs::takeMessages(),
             QStringList{QStringLiteral("数値を入力して下さい\n（1～3000 ミリ秒）")});
    QCOMPARE(widget<QLineEdit>("Text1")->text(), QStringLiteral("500"));
    QVERIFY(!m_window->findChild<FrameTimer*>("TimerA")->isActive());
}

void MainWindowTest::autoItemKeepsItsOwnCheckMark()
{
    action("mnuAuto")->trigger();
    QVERIFY(action("mnuAuto")->isChecked());
    // The button and the menu item run the same command but do not share a caption: only the
    // button changes to 自動.
    QCOMPARE(widget<QPushButton>("cmdNext")->text(), QStringLiteral("自動"));
    QCOMPARE(action("mnuNext")->text(), QStringLiteral("次の札(&N)"));
    loadDeck(twoCards);
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("5");
    widget<QPushButton>("cmdStart")->click();
    // Nobody presses Next here. The end of the first card must start the second, and the end of
    // the second must lead to 終.
    QTRY_COMPARE_WITH_TIMEOUT(shownFrame(), QStringLiteral("終"), 5000);
    action("mnuAuto")->trigger();
    QVERIFY(!action("mnuAuto")->isChecked());
    QCOMPARE(widget<QPushButton>("cmdNext")->text(), QStringLiteral("次の札"));
}

void MainWindowTest::versionDialogIsOneModelessInstance()
{
    action("mnuVar")->trigger();
    VersionDialog* dialog = m_window->versionDialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->windowFlags() & Qt::Tool);
    QCOMPARE(dialog->objectName(), QStringLiteral("frmVar"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("バージョン情報"));
    QCOMPARE(dialog->size(), sizeFromTwips(4680, 2535));
    QCOMPARE(dialog->findChild<QLabel*>("Label1")->text(), QStringLiteral("よみばん（日本語版）"));
    QCOMPARE(dialog->findChild<QLabel*>("Label4")->text(),
             QStringLiteral("　　　　 For Windows Var 1.00")); // version 1.0.0 of the build
    QCOMPARE(dialog->findChild<QPushButton*>("cmdOk")->geometry(),
             rectFromTwips(1080, 1800, 2775, 495));

    action("mnuVar")->trigger();
    QCOMPARE(m_window->versionDialog(), dialog);
    // The same pointer twice is not proof enough, since a second dialog could have been made and
    // left lying about. Counting the top-level windows by name rules that out.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget* w) { return w->objectName() == "frmVar"; }),
             1);

    // The game goes on while it is open.
    loadDeck(twoCards);
    QVERIFY(widget("cmdShuffle")->isEnabled());

    dialog->findChild<QPushButton*>("cmdOk")->click();
    QVERIFY(!dialog->isVisible());
}

void MainWindowTest::closeEndsBothWindows()
{
    action("mnuVar")->trigger();
    loadDeck(twoCards);
    widget<QPushButton>("cmdShuffle")->click();
    // Started at the default speed of 500 ms, the card is still under way when the window is
    // closed. The running timer is what makes the last check worth something.
    widget<QPushButton>("cmdStart")->click();
    action("mnuExit")->trigger();
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_window->versionDialog()->isVisible());
    QVERIFY(!m_window->findChild<FrameTimer*>("TimerA")->isActive());
}

void MainWindowTest::shippedDecksPlayWithTheirPictures()
{
    // The folder is built into the test at compile time. This is the one test that plays with the
    // program's own pictures and decks in place of the small test folder.
    const QString programDir = QString::fromUtf8(YOMIBAN_PROGRAM_DIR);
    MainWindow window(programDir.toStdString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* box = window.findChild<PictureBox*>("Image1");
    QVERIFY(box->showsPicture());

    QStringList withoutPicture;
    // Qt calls the receivers of a signal in the order they were connected. This one is added after
    // the window was built, so it sees the frame that the tick has just put up.
    QObject::connect(window.findChild<FrameTimer*>("TimerA"), &FrameTimer::timeout, &window, [&] {
        if (!box->showsPicture())
            withoutPicture << box->frameName();
    });
    const auto playOneCard = [&](QPushButton* button) {
        window.findChild<QLineEdit*>("Text1")->setText("1");
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QPushButton*>("cmdAgain")->isEnabled(), 10000);
        QCOMPARE(box->frameName(), QStringLiteral("次"));
    };

    window.findChild<QLineEdit*>("Text1")->setText("1");
    // The test card needs no deck and stands alone: after it, Next has no further card and shows
    // 終.
    window.findChild<QPushButton*>("cmdTest")->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QPushButton*>("cmdAgain")->isEnabled(), 10000);
    window.findChild<QPushButton*>("cmdNext")->click();
    QCOMPARE(box->frameName(), QStringLiteral("終"));

    const struct
    {
        const char* file;
        const char* cards;
    } decks[] = {{"hyakunin-isshu.krt", "100"}, {"iroha-edo.krt", "48"}};
    for (const auto& deck : decks) {
        // Load is off once a card has been read, so the second deck could not be loaded without a
        // reset first.
        window.findChild<QAction*>("mnuReset")->trigger();
        Dialogs::setNextFileName(programDir + "/decks/" + deck.file);
        window.findChild<QAction*>("mnuLoad")->trigger();
        QCOMPARE(Dialogs::lastFolder(), programDir + "/decks");
        QCOMPARE(window.findChild<QLineEdit*>("txtCount")->text(), QString::fromLatin1(deck.cards));
        window.findChild<QPushButton*>("cmdShuffle")->click();
        playOneCard(window.findChild<QPushButton*>("cmdStart"));
    }
    // The names are gathered over all the cards and reported together, so that one run lists every
    // missing picture.
    QVERIFY2(withoutPicture.isEmpty(), qPrintable(withoutPicture.join(' ')));
}

void MainWindowTest::noCommandLeavesTheFocusInAValueBox_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("autoNext");
    QTest::addColumn<QString>("focusAfter");
    // Each row gives the button to press, whether Auto is on, and the control that must have the
    // focus afterwards. Each of these buttons goes off when pressed, which is when Qt hands the
    // focus on.
    QTest::newRow("開始") << "cmdStart" << false << "Image1";
    QTest::newRow("テスト") << "cmdTest" << false << "Image1";
    QTest::newRow("次の札") << "cmdNext" << false << "Image1";
    // With Auto, Next runs from the tick that ends a card.
    QTest::newRow("次の札, auto") << "cmdNext" << true << "Image1";
}

void MainWindowTest::noCommandLeavesTheFocusInAValueBox()
{
    QFETCH(QString, button);
    QFETCH(bool, autoNext);
    QFETCH(QString, focusAfter);
    auto* count = widget<QLineEdit>("txtCount");
    auto* speed = widget<QLineEdit>("Text1");
    // Test is off once a deck has been shuffled, so its row has to leave the deck out.
    if (button != "cmdTest") {
        loadDeck("\x82\xA0\r\n\x82\xA2\r\n\x82\xA0\r\n");
        QTest::mouseClick(widget("cmdShuffle"), Qt::LeftButton);
    }
    speed->setText("5");
    if (button == "cmdNext") {
        QTest::mouseClick(widget("cmdStart"), Qt::LeftButton);
        playCard();
        if (autoNext)
            action("mnuAuto")->trigger();
    }
    const QString countBefore = count->text();
    // A real mouse click and not click(): pressing with the mouse first gives the button the
    // focus, and it is losing that focus which this test is about.
    QTest::mouseClick(widget(button.toLatin1().constData()), Qt::LeftButton);
    if (autoNext) // the tick that ends each card runs Next
        QTRY_COMPARE_WITH_TIMEOUT(shownFrame(), QStringLiteral("終"), 5000);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QCOMPARE(focus->objectName(), focusAfter);
    // The stray key. In the speed box it would turn 5 into another number, in the count it would
    // change how many cards are left; in the picture box it must do nothing.
    QTest::keyClicks(focus, "1");
    QCOMPARE(speed->text(), QStringLiteral("5"));
    // The count after the key: Next has taken one card of three, so 2; Start leaves 3; the test
    // card counts as 1. A typed "1" in the box would have shown up as a different number.
    if (!autoNext)
        QCOMPARE(count->text(), button == "cmdNext" ? QString::number(countBefore.toInt() - 1)
                                                    : (button == "cmdTest" ? "1" : "3"));
    else
        QCOMPARE(count->text(), QStringLiteral("0"));

    // Once the card is over, the focus may go to 次の札.
    if (!autoNext && button != "cmdTest") {
        playCard();
        QTest::mouseClick(widget("cmdNext"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Image1"));
    }
}

void MainWindowTest::tabReachesEveryAvailableControlInOrder()
{
    // Returns `steps` + 1 names, the first being the control it started from. Ending on that same
    // name shows that the ring is closed and that no other control lies in it.
    const auto chainFrom = [this](const char* first, int steps) {
        widget(first)->setFocus();
        QStringList chain{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << QApplication::focusWidget()->objectName();
        }
        return chain;
    };
    // At start-up Start, Next, Shuffle and Again are off and skipped.
    QCOMPARE(chainFrom("Text1", 4),
             QStringList({"Text1", "HScroll1", "txtCount", "cmdTest", "Text1"}));

    // Given straight to the window, past the reader, because a game does not offer these five
    // commands all at once. Everything not set here is off.
    Availability on{};
    for (Command command :
         {Command::Start, Command::Next, Command::Again, Command::Shuffle, Command::Test})
        on[indexOf(command)] = true;
    m_window->showAvailability(on);
    QCOMPARE(chainFrom("cmdStart", 8),
             QStringList({"cmdStart", "Text1", "HScroll1", "cmdNext", "cmdShuffle", "txtCount",
                          "cmdTest", "cmdAgain", "cmdStart"}));

    // The slider takes the arrow keys once it has the focus.
    widget("HScroll1")->setFocus();
    // One single step: 500 becomes 501, and the speed box follows the slider.
    QTest::keyClick(widget("HScroll1"), Qt::Key_Right);
    QCOMPARE(widget<QLineEdit>("Text1")->text(), QStringLiteral("501"));
}

void MainWindowTest::clickerKeysAreNotTakenByTheSlider()
{
    auto* count = widget<QLineEdit>("txtCount");
    auto* slider = widget<QScrollBar>("HScroll1");
    loadDeck("\x82\xA0\r\n\x82\xA2\r\n\x82\xA4\r\n\x82\xA6\r\n\x82\xA8\r\n"); // あいうえお
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("5");
    widget<QPushButton>("cmdStart")->click();
    playCard();

    // The pace set with the mouse on the slider's arrow leaves the keyboard
    // focus where it was.
    QTest::mouseClick(slider, Qt::LeftButton, {},
                      QPoint(slider->width() - 4, slider->height() / 2));
    // The click lands four pixels from the right end, on the arrow button, so it makes a single
    // step from 5 to 6.
    QCOMPARE(slider->value(), 6);
    QVERIFY(QApplication::focusWidget() != slider);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(count->text(), QStringLiteral("4"));
    playCard();

    // Reached with Tab, the slider keeps its arrow keys, and PageDown and
    // PageUp stay the clicker's.
    slider->setFocus(Qt::TabFocusReason);
    // The arrow key still belongs to the slider, from 6 to 7. The page keys that follow must not
    // reach it: its page step is 1, so a PageDown it had taken would show as a changed value.
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), 7);
    QTest::keyClick(slider, Qt::Key_PageUp); // the same card again
    QCOMPARE(count->text(), QStringLiteral("4"));
    // Again being off is the sign that the card is being read once more; the count alone, which
    // stays at 4, could not tell this from a key that did nothing.
    QVERIFY(!widget("cmdAgain")->isEnabled());
    playCard();
    QTest::keyClick(slider, Qt::Key_PageDown);
    QCOMPARE(count->text(), QStringLiteral("3"));
    QCOMPARE(slider->value(), 7);
    playCard();

    // So do the text boxes.
    for (const char* box : {"Text1", "txtCount"}) {
        widget(box)->setFocus();
        // Read afresh in each round, because the round before has already taken a card: 3 becomes
        // 2 for the speed box, then 2 becomes 1 for the count box.
        const int before = count->text().toInt();
        QTest::keyClick(widget(box), Qt::Key_PageDown);
        QCOMPARE(count->text(), QString::number(before - 1));
        playCard();
    }
    QCOMPARE(widget<QLineEdit>("Text1")->text(), QStringLiteral("7"));
}

void MainWindowTest::clickerAndGameKeysWorkInTheHistoryList()
{
    auto* count = widget<QLineEdit>("txtCount");
    loadDeck("\x82\xA0\r\n\x82\xA2\r\n\x82\xA4\r\n\x82\xA6\r\n"); // あ, い, う, え
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("5");
    widget<QPushButton>("cmdStart")->click();
    playCard();
    action("mnuHistory")->trigger();
    HistoryDialog* history = m_window->historyDialog();
    // The list is a window of its own, and keys reach it as they would for a user only when it is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(history));
    auto* list = history->findChild<QListWidget*>("lstHistory");
    list->setFocus();

    QTest::keyClick(list, Qt::Key_PageDown);
    QCOMPARE(count->text(), QStringLiteral("3"));
    playCard();
    QTest::keyClick(list, Qt::Key_PageUp);
    QVERIFY(!widget("cmdAgain")->isEnabled());
    playCard();
    QTest::keyClick(list, Qt::Key_F2);
    QCOMPARE(count->text(), QStringLiteral("2"));
    playCard();
    QTest::keyClick(list, Qt::Key_Return); // 次の札, as in the main window
    QCOMPARE(count->text(), QStringLiteral("1"));
    QVERIFY(history->isVisible());
    // Four readings: the first card and the three that followed by PageDown, F2 and Enter. The
    // PageUp in between read a card again and added no line.
    QCOMPARE(list->count(), 4);

    // The list's own keys stay its own.
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C is not in the key map's hands here, so it passes through to the list and copies its
    // whole text.
    QCOMPARE(QGuiApplication::clipboard()->text(), history->text());
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!history->isVisible());
}

void MainWindowTest::clickerKeysWorkInTheHallDialog()
{
    auto* count = widget<QLineEdit>("txtCount");
    loadDeck("\x82\xA0\r\n\x82\xA2\r\n\x82\xA4\r\n"); // あ, い, う
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("5");
    widget<QPushButton>("cmdStart")->click();
    playCard();
    // Put together as the program does.
    m_window->setHallLinkMaker(
        [](FramePresenter& presenter, FrameTimer& timer, const std::filesystem::path& folder,
           QObject* parent) { return new HallService(presenter, timer, folder, parent); });
    // Port 0 lets the system pick a free one, so the test does not depend on a particular port
    // being unused.
    QVERIFY(m_window->startHallServer(QHostAddress::LocalHost, 0));
    action("mnuHallServerInfo")->trigger();
    // ProgramKeys knows this dialog by the same object name. Renaming it would make the clicker's
    // keys stop working in it.
    auto* dialog = m_window->findChild<QDialog*>("frmServer");
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));

    // The organiser keeps the dialog open through the game: the clicker
    // still reads the next card, from a button and from the port's box.
    auto* newCode = dialog->findChild<QPushButton*>("cmdNewCode");
    newCode->setFocus();
    const QString left = count->text();
    QTest::keyClick(newCode, Qt::Key_PageDown);
    QCOMPARE(count->text(), QString::number(left.toInt() - 1));
    playCard();
    auto* port = dialog->findChild<QLineEdit*>("txtPort");
    QVERIFY(port);
    port->setFocus();
    // A line edit with the focus sees the key only if the program's filter lets it through. Again
    // going off shows that the page key was caught before it got there.
    QTest::keyClick(port, Qt::Key_PageUp); // the same card again
    QVERIFY(!widget("cmdAgain")->isEnabled());
    playCard();

    // The lead is the organiser's to choose, and kept.
    auto* lead = dialog->findChild<QSpinBox*>("spnLead");
    QVERIFY(lead);
    QCOMPARE(lead->value(), SavedSettings::defaultHallLeadMs);
    // A change takes effect at once, without an OK: it must be both in the store and in the
    // running link by the next line.
    lead->setValue(350);
    QCOMPARE(settingsStore().value("hall/leadMs").toInt(), 350);
    QCOMPARE(m_window->hallLink()->leadMs(), 350);

    // The dialog's own keys stay its own: Space presses the focused button.
    auto* code = dialog->findChild<QLabel*>("lblPairingCode");
    const QString before = code->text();
    newCode->setFocus();
    // Pressed up to five times, so that a new code that happens to equal the old one does not fail
    // the test. The loop ends at the first change.
    for (int i = 0; i < 5 && code->text() == before; ++i)
        QTest::keyClick(newCode, Qt::Key_Space);
    QVERIFY(code->text() != before);
    // Space must press the button and do nothing more. A card taken by it would have lowered the
    // count once more.
    QCOMPARE(count->text(), QString::number(left.toInt() - 1));
    // The code is not in the title, which a projector shows to the hall.
    QVERIFY(!dialog->windowTitle().contains(code->text()));
}

void MainWindowTest::thePhonesButtonsAreTheClickersAndWaitForAModalDialog()
{
    FakeHallLink* hall = nullptr;
    m_window->setHallLinkMaker(
        [&hall](FramePresenter&, FrameTimer&, const std::filesystem::path&, QObject* parent) {
            // Returns the fake and keeps a pointer to it for the test. The parent given here owns
            // it, so the test must not delete it.
            return hall = new FakeHallLink(parent);
        });
    auto* count = widget<QLineEdit>("txtCount");
    loadDeck("\x82\xA0\r\n\x82\xA2\r\n\x82\xA4\r\n"); // あ, い, う
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("5");
    widget<QPushButton>("cmdStart")->click();
    playCard();
    QVERIFY(m_window->startHallServer(QHostAddress::LocalHost, 0));
    QVERIFY(hall);
    QVERIFY(hall->offered.next);

    QVERIFY(!hall->offered.waiting);

    const QString left = count->text();
    emit hall->pressed(ControllerButton::Next);
    QCOMPARE(count->text(), QString::number(left.toInt() - 1));
    playCard();

    // While a dialog waits for an answer the phone is offered nothing, and a
    // press that was already on its way does nothing.
    HallLink::Controls offered;
    QString countWhileOpen;
    // Runs inside the dialog's event loop. What it sees is stored in the two variables above and
    // checked only after the dialog has closed.
    onModalDialog([&](QDialog* dialog) {
        // The new offer may be sent by way of the event loop, so pending events are run before it
        // is read.
        QApplication::processEvents();
        offered = hall->offered;
        emit hall->pressed(ControllerButton::Next);
        emit hall->pressed(ControllerButton::Again);
        // Taken after both presses. Had the Next press been obeyed, the count would be one lower
        // than the `left` - 1 it is compared with.
        countWhileOpen = count->text();
        dialog->reject();
    });
    action("mnuCompetitiveSettings")->trigger();
    QVERIFY(offered.waiting);
    QVERIFY(!offered.next && !offered.again && !offered.pause);
    QCOMPARE(countWhileOpen, QString::number(left.toInt() - 1));
    // Waits, since the offer comes back only some time after the dialog has closed.
    QTRY_VERIFY(!hall->offered.waiting);
    QVERIFY(hall->offered.next);
}

void MainWindowTest::thePagesAreToldTheDecksPictures()
{
    FakeHallLink* hall = nullptr;
    m_window->setHallLinkMaker(
        [&hall](FramePresenter&, FrameTimer&, const std::filesystem::path&, QObject* parent) {
            return hall = new FakeHallLink(parent);
        });
    loadDeck("\x82\xA0\r\n\x82\xA2\r\n"); // あ, い
    QVERIFY(m_window->startHallServer(QHostAddress::LocalHost, 0));
    QVERIFY(hall);
    QCOMPARE(hall->deckFrames, m_window->reader().frameNames());
    // The deck's morae, then テスト's card's (て).
    const auto lastTwo = [hall] {
        // Steps two back from the end, so the list must hold at least two names. Here it does: the
        // deck's last sound and the test card's て.
        return std::vector(hall->deckFrames.end() - 2, hall->deckFrames.end());
    };
    QCOMPARE(lastTwo(), (std::vector<std::string>{"い", "て"}));
    // Loaded while the hall is already being served: the pages must be told the new deck's
    // pictures without a restart.
    loadDeck("\x82\xA6\r\n"); // え
    QCOMPARE(lastTwo(), (std::vector<std::string>{"え", "て"}));
}

void MainWindowTest::theHallReopensWhereItLastListened()
{
    FakeHallLink* hall = nullptr;
    m_window->setHallLinkMaker(
        [&hall](FramePresenter&, FrameTimer&, const std::filesystem::path&, QObject* parent) {
            return hall = new FakeHallLink(parent);
        });
    const auto savedPort = [] { return settingsStore().value("hall/port"); };
    // May well be an empty value when no port was ever saved. Only that it stays the same matters,
    // so it is compared with itself and not with a number.
    const QVariant before = savedPort();
    // As --serve 127.0.0.1:18360 starts it.
    QVERIFY(m_window->startHallServer(QHostAddress::LocalHost, 18360));
    QAction* item = action("mnuHallServer");
    QVERIFY(item->isChecked());
    item->trigger(); // off
    item->trigger(); // on again: the pages already open find it where it was
    // The second start must ask for the address and port of the first, though neither came from
    // the settings. The window has remembered them for this run.
    QCOMPARE(hall->started.last(),
             qMakePair(QHostAddress(QHostAddress::LocalHost), quint16(18360)));
    QCOMPARE(savedPort(), before); // the command line's port is this run's only

    // A port chosen in the dialog is the user's own: kept, and reopened.
    emit hall->portChosen(18400);
    // Choosing a port opens the hall anew at once, and on every address of the machine, even
    // though it was on the local address until now.
    QCOMPARE(hall->started.last(), qMakePair(QHostAddress(QHostAddress::Any), quint16(18400)));
    QCOMPARE(savedPort().toInt(), 18400);
    item->trigger();
    item->trigger();
    QCOMPARE(hall->started.last(), qMakePair(QHostAddress(QHostAddress::Any), quint16(18400)));
}

void MainWindowTest::whilePagesWatchTheCardWaitsTheLead()
{
    FakeHallLink* hall = nullptr;
    m_window->setHallLinkMaker(
        [&hall](FramePresenter&, FrameTimer&, const std::filesystem::path&, QObject* parent) {
            return hall = new FakeHallLink(parent);
        });
    QVERIFY(m_window->startHallServer(QHostAddress::LocalHost, 0));
    auto* box = widget("Image1");
    loadDeck(twoCards);
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("400"); // 始 stays long enough to be seen

    // A page came: 始 waits the lead, then shows.
    hall->viewers = 1;
    // The fake's number alone tells the window nothing; the signal is what a page arriving would
    // send.
    emit hall->viewersChanged(1);
    widget<QPushButton>("cmdStart")->click();
    // Without a viewer 始 is up as soon as Start has been pressed, as wholeGameWithShortcutKeys()
    // checks. With one watching, the title must still be there at this point.
    QCOMPARE(box->property("frameName").toString(), QStringLiteral("題"));
    QTRY_COMPARE(box->property("frameName").toString(), QStringLiteral("始"));
}

void MainWindowTest::thePairedPhonesAreListedWithNameAddressAndTime()
{
    m_window->setHallLinkMaker(
        [](FramePresenter& presenter, FrameTimer& timer, const std::filesystem::path& folder,
           QObject* parent) { return new HallService(presenter, timer, folder, parent); });
    // On every address, as by default: IPv4 arrives as ::ffff:127.0.0.1.
    QVERIFY(m_window->startHallServer(QHostAddress::Any, 0));
    action("mnuHallServerInfo")->trigger();
    auto* dialog = m_window->findChild<QDialog*>("frmServer");
    QVERIFY(dialog);
    const QString code = dialog->findChild<QLabel*>("lblPairingCode")->text();
    const quint16 port = m_window->hallLink()->port();
    // The argument is the origin the socket declares. It names the server's own address, as a page
    // served from there would.
    QWebSocket phone(QStringLiteral("http://127.0.0.1:%1").arg(port));
    // Made before open(), so that the signal cannot be missed.
    QSignalSpy connected(&phone, &QWebSocket::connected);
    phone.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    QVERIFY(connected.wait(5000));
    // The message is the word "pair", the code shown in the dialog, and a name for the phone, with
    // a space between them.
    phone.sendTextMessage(QStringLiteral("pair %1 係の電話").arg(code));
    auto* list = dialog->findChild<QListWidget*>("lstControllers");
    QTRY_COMPARE(list->count(), 1);
    const QString shown = list->item(0)->text();
    // The list must show the plain IPv4 address without its ::ffff: prefix. The time depends on
    // when the test runs, so only its form of two digits, colon and two digits is checked.
    QVERIFY2(QRegularExpression(QStringLiteral("^係の電話（127\\.0\\.0\\.1、\\d\\d:\\d\\d から）$"))
                 .match(shown)
                 .hasMatch(),
             qPrintable(shown));
}

void MainWindowTest::noKeyActsWhileAModalDialogIsOpen()
{
    auto* count = widget<QLineEdit>("txtCount");
    loadDeck(twoCards);
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("5");
    widget<QPushButton>("cmdStart")->click();
    playCard();

    QStringList pressed;
    onModalDialog([&](QDialog* dialog) {
        for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_F2, Qt::Key_F7}) {
            // A dialog may have no focused control yet; the key then goes to the dialog itself.
            QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            QTest::keyClick(focus, key);
            // Notes the count and, when Again is off, that a card is being read. The keys for Next
            // would give "1 reading" and those for Again "2 reading", so a plain "2" means that
            // nothing has happened.
            pressed << count->text() + (widget("cmdAgain")->isEnabled() ? "" : " reading");
        }
        dialog->reject();
    });
    action("mnuCompetitiveSettings")->trigger();
    QCOMPARE(pressed, QStringList({"2", "2", "2", "2"}));
}

void MainWindowTest::versionDialogOutlivesTheMainWindowClosedByTheWindowManager()
{
    action("mnuVar")->trigger();
    VersionDialog* dialog = m_window->versionDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // Qt decides that the last window has closed only inside its event loop.
    // The close requests are what the window manager sends for a close box.
    bool dialogOpenAfterMainClosed = false;
    bool dialogClosed = false;
    // Runs once exec() below has started. Closing the window outside the loop would not put Qt's
    // rule about the last window to the test.
    QTimer::singleShot(0, m_window.get(), [&] { m_window->windowHandle()->close(); });
    // If closing the main window had ended the loop, this would never run and both flags would
    // stay false. The 300 ms give the loop time to end wrongly.
    QTimer::singleShot(300, dialog, [&] {
        dialogOpenAfterMainClosed = dialog->isVisible() && !m_window->isVisible();
        dialog->windowHandle()->close();
        dialogClosed = true;
    });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
    // A limit of five seconds, so that a program that does not end by itself fails or finishes the
    // test and does not hang it.
    guard.start(5000);
    QApplication::exec();
    guard.stop();
    QVERIFY(dialogOpenAfterMainClosed);
    QVERIFY(dialogClosed); // the program ended only once both were closed
}

void MainWindowTest::countShowsThreeDigitsWholeAtBothPresets()
{
    auto* count = widget<QLineEdit>("txtCount");
    widget("Image1")->setFocus(); // no cursor and no selection in the box
    for (const char* preset : {"mnu800", "mnu1024"}) {
        action(preset)->trigger();
        for (const char* text : {"0", "100", "300", "888", "-10", "-99"}) {
            m_window->showCount(text);
            const QImage box = count->grab().toImage();
            // Columns of the box's inside that hold ink of the digits.
            int firstInk = -1;
            int lastInk = -1;
            // Goes over the columns from left to right, leaving out the three pixels of the frame.
            // The first column with a dark pixel and the last one give the extent of the digits;
            // one dark pixel settles a column, so the inner loop stops there.
            for (int x = 3; x < box.width() - 3; ++x) {
                for (int y = 3; y < box.height() - 3; ++y) {
                    if (qGray(box.pixel(x, y)) < 100) {
                        if (firstInk < 0)
                            firstInk = x;
                        lastInk = x;
                        break;
                    }
                }
            }
            const QString where = QStringLiteral("%1 at %2").arg(text, preset);
            // There must be a clear gap at both sides, or a digit has been cut off. An empty box
            // fails as well, since `firstInk` is then still -1.
            QVERIFY2(firstInk > 4 && lastInk < box.width() - 5, qPrintable(where));
            QVERIFY2(QFontMetrics(count->font()).horizontalAdvance(QString::fromLatin1(text)) <
                         count->width() - 9,
                     qPrintable(where));
            // The count stays large: at least 36 points for three characters.
            QVERIFY2(count->font().pointSizeF() >= 36, qPrintable(where));
        }
        QCOMPARE(count->text(), QStringLiteral("-99"));
    }
    m_window->showCount("7");
    // A single digit gets the full size back. The font is fitted to each text anew and does not
    // stay at the size that the longer ones needed.
    QCOMPARE(count->font().pointSizeF(), 48.0);
}

void MainWindowTest::speedShowsFourDigitsWholeAtBothPresets()
{
    auto* speed = widget<QLineEdit>("Text1");
    widget("Image1")->setFocus(); // no cursor and no selection in the box
    for (const char* preset : {"mnu800", "mnu1024"}) {
        action(preset)->trigger();
        // The widest values are those with four digits, up to the upper limit of 3000; the shorter
        // ones make sure that the fitting does not upset them.
        for (const char* text : {"1", "500", "999", "1000", "2999", "3000"}) {
            speed->setText(QString::fromLatin1(text));
            const QImage box = speed->grab().toImage();
            int firstInk = -1;
            int lastInk = -1;
            for (int x = 3; x < box.width() - 3; ++x) {
                for (int y = 3; y < box.height() - 3; ++y) {
                    if (qGray(box.pixel(x, y)) < 100) {
                        if (firstInk < 0)
                            firstInk = x;
                        lastInk = x;
                        break;
                    }
                }
            }
            const QString where = QStringLiteral("%1 at %2").arg(text, preset);
            QVERIFY2(firstInk > 4 && lastInk < box.width() - 5, qPrintable(where));
            QVERIFY2(QFontMetrics(speed->font()).horizontalAdvance(QString::fromLatin1(text)) <
                         speed->width() - 9,
                     qPrintable(where));
            // Still the large digits of the box, read from across the table.
            QVERIFY2(speed->font().pointSizeF() >= 15, qPrintable(where));
        }
    }
    speed->setText(QStringLiteral("500"));
    // After the four-digit values, three digits must again have their normal size.
    QCOMPARE(speed->font().pointSizeF(), 20.25);
}

void MainWindowTest::captionsUseATrueBoldFaceAndFitTheirButtons()
{
    // A face without a bold weight is thickened by the font engine and reports
    // its regular style; a true bold face reports "Bold".
    for (const char* name : {"Label2", "txtCount", "Label1", "cmdTest", "Text1", "cmdStart",
                             "cmdNext", "cmdShuffle", "cmdAgain"}) {
        const QFontInfo info(widget(name)->font());
        QVERIFY2(
            info.bold() && info.styleName().contains("Bold", Qt::CaseInsensitive),
            qPrintable(QStringLiteral("%1: %2 %3").arg(name, info.family(), info.styleName())));
        // Only the push buttons have a caption that must fit; for a label or a text box the cast
        // gives null. Eight pixels of the width are kept free for the button's edges.
        if (auto* button = qobject_cast<QPushButton*>(widget(name))) {
            const int needed = QFontMetrics(button->font()).horizontalAdvance(button->text());
            QVERIFY2(needed <= button->width() - 8, qPrintable(button->text()));
        }
    }
    // The face the picture box draws the names of frames without a picture in.
    QVERIFY(QFontInfo(gothicFont(12)).styleName().contains("Bold", Qt::CaseInsensitive));
}

void MainWindowTest::standardDialogsSpeakJapanese()
{
    QVERIFY(installJapaneseTranslations(*qApp));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    // Checks only that some translation was found, by comparing with the English source text. The
    // exact Japanese words are left to Qt.
    QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"));
}

void MainWindowTest::deckDialogChangesNoFile()
{
    bool readOnly = false;
    // The answer is run on the dialog when it comes up. Anything other than a file dialog leaves
    // `readOnly` false, so a different kind of dialog fails the test too.
    Dialogs::setModalAnswer([&readOnly](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        // With this option Qt's dialog offers no renaming, deleting or making of folders: choosing
        // a deck must not alter the disk.
        readOnly = files != nullptr && files->testOption(QFileDialog::ReadOnly);
        dialog.reject();
    });
    action("mnuLoad")->trigger();
    QVERIFY(readOnly);
}

void MainWindowTest::competitiveReadingAndItsSettingsAreKept()
{
    QVERIFY(settingsStore().fileName().contains(".qttest")); // never the user's own file
    action("mnuCompetitive")->trigger();
    QVERIFY(action("mnuCompetitive")->isChecked());
    Dialogs::setModalAnswer([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("txtLinger")->setText("40");
        dialog.findChild<QLineEdit*>("txtPause")->setText("２０"); // full-width digits too
        dialog.findChild<QLineEdit*>("txtTurnGap")->setText("0");
        dialog.findChild<QCheckBox*>("chkOpeningPoem")->setChecked(false);
        dialog.accept();
    });
    action("mnuCompetitiveSettings")->trigger();
    // In the order of the boxes filled in above: 40, 20, 0 and the opening poem switched off. The
    // 20 was typed in full-width digits and must come out as an ordinary number.
    const CompetitiveSettings expected{40, 20, 0, false};
    QCOMPARE(m_window->reader().competitiveSettings(), expected);

    // The next run starts with them; the speed, the preset and Auto do not change.
    m_window.reset();
    // A second window stands for the next run of the program. The first is gone by now, so what
    // this one knows can only have come from the store.
    MainWindow next(m_folder->path().toStdString());
    const auto checked = [&next](const char* item) {
        return next.findChild<QAction*>(item)->isChecked();
    };
    QVERIFY(checked("mnuCompetitive"));
    QVERIFY(next.reader().competitiveOn());
    QCOMPARE(next.reader().competitiveSettings(), expected);
    QCOMPARE(next.findChild<QLineEdit*>("Text1")->text(), QStringLiteral("500"));
    QVERIFY(checked("mnu800") && !checked("mnuAuto"));
}

void MainWindowTest::presetsSetTheSpeedFromTheDeck()
{
    // No deck: 余韻 and 間 are set, the speed stays, and the dialog says so.
    Dialogs::setModalAnswer([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("txtLinger")->setText("100");
        dialog.findChild<QPushButton*>("cmdPreset5316")->click();
        QVERIFY(dialog.findChild<QLabel*>("lblDurations")->text().contains("変わりません"));
        dialog.accept();
    });
    action("mnuCompetitiveSettings")->trigger();
    // The preset wins over the 100 typed before it: the button fills in its own value.
    QCOMPARE(m_window->reader().competitiveSettings().lingerMs, 3000);
    QCOMPARE(widget<QLineEdit>("Text1")->text(), QStringLiteral("500"));

    // Upper verses of 3 and 1 morae: 2 on average, 4 pictures; 6 s makes 1500 ms.
    loadDeck("\x82\xA0\x82\xA2\x82\xA4\x81\x41\x82\xA6\r\n\x82\xA9\r\n");
    // The deck has 4 pictures to an average upper verse, so the speeds can be checked by hand: 4 ×
    // 1500 ms is 6 s, and 4 × 1250 ms is 5 s.
    for (const auto& [preset, speed] :
         {std::pair{"cmdPreset5316", "1500"}, std::pair{"cmdPreset4315", "1250"}}) {
        // The lambda keeps its own copy under the same name, because a name from a structured
        // binding cannot be captured directly before C++20.
        Dialogs::setModalAnswer([preset = preset](QDialog& dialog) {
            dialog.findChild<QPushButton*>(preset)->click();
            dialog.accept();
        });
        action("mnuCompetitiveSettings")->trigger();
        QCOMPARE(widget<QLineEdit>("Text1")->text(), QString::fromLatin1(speed));
        QCOMPARE(widget<QScrollBar>("HScroll1")->value(), QString::fromLatin1(speed).toInt());
    }

    // Cancelled: nothing changes.
    Dialogs::setModalAnswer([](QDialog& dialog) {
        // Both kinds of change are made before the cancel: a typed value and a preset that would
        // have set the speed back to 1500. Neither 7 nor 1500 may be found afterwards.
        dialog.findChild<QLineEdit*>("txtLinger")->setText("7");
        dialog.findChild<QPushButton*>("cmdPreset5316")->click();
        dialog.reject();
    });
    action("mnuCompetitiveSettings")->trigger();
    QCOMPARE(m_window->reader().competitiveSettings().lingerMs, 3000);
    QCOMPARE(widget<QLineEdit>("Text1")->text(), QStringLiteral("1250"));
}

void MainWindowTest::historyListsTheCardsReadInOrder()
{
    loadDeck("\x82\xA0\r\n\x82\xA2\r\n\x82\xC4\r\n"); // あ, い, て
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("5");
    // Opened before the first card, so the list has to fill itself while the game goes on.
    action("mnuHistory")->trigger();
    HistoryDialog* history = m_window->historyDialog();
    QVERIFY(history && history->isVisible() && !history->isModal());
    auto* list = history->findChild<QListWidget*>("lstHistory");
    QCOMPARE(list->count(), 0);

    widget<QPushButton>("cmdStart")->click();
    playCard();
    widget<QPushButton>("cmdAgain")->click(); // adds nothing
    playCard();
    widget<QPushButton>("cmdNext")->click();
    // Two lines after three readings, since reading a card again is not a new entry.
    QCOMPARE(list->count(), 2);
    QVERIFY(list->item(1)->text().startsWith("▶ 2. ")); // the card being read
    playCard();
    widget<QPushButton>("cmdNext")->click();
    playCard();
    widget<QPushButton>("cmdNext")->click(); // 終

    // Numbered in the order read, each with its number in the deck and its 決まり字.
    const std::vector<std::string> order = m_window->reader().readingOrder().entries();
    const std::vector<HistoryEntry>& entries = m_window->reader().history().entries();
    QCOMPARE(entries.size(), order.size());
    QStringList expected;
    // QString::arg() fills every place with the lowest number, so the card's text goes into both
    // %3. That is right for this deck only: each card is one sound, different from the others, and
    // so is its own 決まり字.
    for (std::size_t i = 0; i < order.size(); ++i)
        expected << QStringLiteral("%1. %2番 %3（決まり字 %3）")
                        .arg(i + 1)
                        .arg(entries[i].number)
                        .arg(QString::fromStdString(order[i]));
    QCOMPARE(history->text(), expected.join('\n'));
    history->findChild<QPushButton*>("cmdCopy")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected.join('\n'));

    action("mnuReset")->trigger();
    QCOMPARE(list->count(), 0);
}

void MainWindowTest::cardChoicesReachTheGameAndAreKept()
{
    // The shipped Hyakunin Isshu: the 20 cards of 青, two 空札 and the mark.
    Dialogs::setNextFileName(QStringLiteral(YOMIBAN_PROGRAM_DIR "/decks/hyakunin-isshu.krt"));
    action("mnuLoad")->trigger();
    Dialogs::setModalAnswer([](QDialog& dialog) {
        QCOMPARE(dialog.objectName(), QStringLiteral("frmCardSelection"));
        // Cleared first, because all cards are chosen to begin with; the colour button then adds
        // its 20 to nothing.
        dialog.findChild<QPushButton*>("cmdNone")->click();
        dialog.findChild<QPushButton*>("cmdColourBlue")->click();
        dialog.findChild<QSpinBox*>("spnBlank")->setValue(2);
        dialog.findChild<QCheckBox*>("chkCertainMark")->setChecked(true);
        dialog.findChild<QComboBox*>("cboSets")->setEditText(QStringLiteral("青"));
        dialog.findChild<QPushButton*>("cmdSaveSet")->click();
        dialog.accept();
    });
    action("mnuCardSelection")->trigger();
    QCOMPARE(widget<QLineEdit>("txtCount")->text(), QStringLiteral("100")); // from 札をきる on
    widget<QPushButton>("cmdShuffle")->click();
    // 20 chosen cards and 2 blank ones. The choice takes effect with the shuffle, which is why the
    // count was still 100 just before.
    QCOMPARE(widget<QLineEdit>("txtCount")->text(), QStringLiteral("22"));
    const CardNumbers blue = {3,  5,  6,  12, 14, 24, 30, 31, 50, 57,
                              61, 62, 69, 70, 74, 75, 76, 82, 91, 100};
    CardNumbers chosen;
    int blanks = 0;
    for (const OrderedCard& card : m_window->reader().orderCards()) {
        // binary_search needs its list in ascending order, as `blue` is written. A card must be
        // blank exactly when it is not among the chosen ones, so blanks come from outside the
        // selection.
        const bool isBlue = std::binary_search(blue.begin(), blue.end(), card.number);
        QCOMPARE(card.blank, !isBlue);
        if (card.blank)
            ++blanks;
        else
            chosen.push_back(card.number);
    }
    // The cards arrive in the shuffled order of reading and have to be sorted before they can be
    // compared with the list.
    std::sort(chosen.begin(), chosen.end());
    QCOMPARE(chosen, blue);
    QCOMPARE(blanks, 2);

    // One card read: its 次 carries the mark, a bar along the bottom of the box.
    widget<QLineEdit>("Text1")->setText("2");
    widget<QPushButton>("cmdStart")->click();
    playCard();
    QVERIFY(image()->shownFrame().frame().certainMark);
    const QImage box = image()->grab().toImage();
    // Three pixels above the bottom lies the bar; the middle of the box must still have the
    // picture's own colour, so the mark does not cover it.
    QCOMPARE(box.pixel(box.width() / 2, box.height() - 3), certainMarkColour.rgb());
    QCOMPARE(box.pixel(box.width() / 2, box.height() / 2), testing::colourOf("次"));

    // 読んだ札 names it, and a 空札 as one; after Reset 感想戦 reads it again.
    action("mnuHistory")->trigger();
    // A copy and not a reference: Reset and the replay below change the history, and the entry is
    // still needed after them.
    const HistoryEntry first = m_window->reader().history().entries().at(0);
    QString line = QStringLiteral("1. ");
    // The order is random, so the first card may be one of the two blanks among the 22. The
    // expected line is put together for either case.
    if (first.blank)
        line += QStringLiteral("空札 ");
    line += QStringLiteral("%1番 %2（決まり字 %3）")
                .arg(first.number)
                .arg(QString::fromStdString(first.text), QString::fromStdString(first.kimariji));
    QCOMPARE(m_window->historyDialog()->text(), line);
    QVERIFY(!action("mnuReplay")->isEnabled());
    action("mnuReset")->trigger();
    QVERIFY(action("mnuReplay")->isEnabled());
    action("mnuReplay")->trigger();
    // Only one card was read before the reset, so the replay has just that one and not the 22 of
    // the game.
    QCOMPARE(widget<QLineEdit>("txtCount")->text(), QStringLiteral("1"));
    QCOMPARE(m_window->reader().orderCards().at(0).number, first.number);
    // Read last of its game, its 決まり字 is one sound.
    QCOMPARE(m_window->historyDialog()->text(),
             QStringLiteral("感想戦\n") + line.section(QStringLiteral("（"), 0, 0) +
                 QStringLiteral("（決まり字 %1）").arg(QString::fromStdString(first.text).left(1)));
    playCard();

    // The set and the mark are kept for the next run; the selection is not.
    m_window.reset();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "yomiban", "yomiban");
    const SavedSettings saved = loadSettings(store);
    QCOMPARE(saved.cardSets.size(), 1);
    QCOMPARE(saved.cardSets[0].name, QStringLiteral("青"));
    // The set is stored as text and must be the same text that the card numbers give when
    // described.
    QCOMPARE(saved.cardSets[0].cards.toStdString(), describeCardNumbers(blue));
    QVERIFY(saved.certainMark);
    MainWindow next(m_folder->programFolder());
    QVERIFY(next.reader().certainMarkOn());
    // A new run begins with every card, although the set itself is there to be picked again.
    QVERIFY(next.reader().selection().everyCard());
}

void MainWindowTest::historyNamesAnEmptyCard()
{
    loadDeck("\r\n\r\n"); // two empty lines: two empty cards
    QCOMPARE(widget<QLineEdit>("txtCount")->text(), QStringLiteral("2"));
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("5");
    action("mnuHistory")->trigger();
    widget<QPushButton>("cmdStart")->click();
    playCard();
    widget<QPushButton>("cmdNext")->click();
    playCard();
    widget<QPushButton>("cmdNext")->click(); // 終
    const QStringList lines = m_window->historyDialog()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    // Both lines are checked: an empty card must have a visible name in the list and not just a
    // number.
    for (const QString& line : lines)
        QVERIFY2(line.contains(QStringLiteral("番 （空の札）")), qPrintable(line));
}

void MainWindowTest::memorisationCountdownTakesThePictureBox()
{
    QVERIFY(action("mnuMemorise")->isEnabled());
    action("mnuMemorise")->trigger();
    QCOMPARE(image()->countdownText(), QStringLiteral("15:00"));
    // One second has passed when this is reached; two are allowed for it.
    QTRY_COMPARE_WITH_TIMEOUT(image()->countdownText(), QStringLiteral("14:59"), 2000);
    const QImage box = image()->grab().toImage();
    // A point near the corner, away from the digits. White there means that the countdown has
    // replaced the title picture and is not drawn on top of it.
    QCOMPARE(box.pixelColor(box.width() / 20, box.height() / 20), QColor(Qt::white));

    // Reset ends it and shows the title again; so does a card being read.
    action("mnuReset")->trigger();
    QCOMPARE(image()->countdownText(), QString());
    QCOMPARE(shownFrame(), QStringLiteral("題"));
    loadDeck(twoCards);
    widget<QPushButton>("cmdShuffle")->click();
    // Started a second time to try the other way of ending it: a card that begins must clear it
    // without a reset.
    action("mnuMemorise")->trigger();
    widget<QLineEdit>("Text1")->setText("5");
    widget<QPushButton>("cmdStart")->click();
    QCOMPARE(image()->countdownText(), QString());
    QVERIFY(!action("mnuMemorise")->isEnabled()); // not while a card is read
    playCard();
    QVERIFY(action("mnuMemorise")->isEnabled());
}

void MainWindowTest::pauseIsMarkedUntilResumed()
{
    // The mark: 中断 in white on a dark band across the middle of the picture.
    const auto marked = [this] {
        const QImage box = image()->grab().toImage();
        const int middle = box.height() / 2;
        // Searches the middle row, over the middle half of the width, for a light pixel of the
        // lettering. Light alone could come from the picture, so the band's exact dark colour must
        // also be found a ninth of the height above.
        bool lettered = false;
        for (int x = box.width() / 4; x < box.width() * 3 / 4 && !lettered; ++x)
            lettered = qGray(box.pixel(x, middle)) > 200;
        return box.pixelColor(box.width() / 2, middle - box.height() / 9) ==
                   QColor(0x20, 0x20, 0x20) &&
               lettered;
    };
    loadDeck("\x82\xA0\x82\xA2\x82\xA4\r\n"); // あいう
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("40");
    widget<QPushButton>("cmdStart")->click();
    QTRY_VERIFY(shownFrame() != QStringLiteral("始"));
    QVERIFY(!marked());

    QTest::keyClick(m_window.get(), Qt::Key_F9, Qt::ShiftModifier);
    QVERIFY(marked());
    // More than two intervals of 40 ms: the mark must last and not be painted over by a frame that
    // was due.
    QTest::qWait(100);
    QVERIFY(marked());
    const QString pausedAt = shownFrame();

    // 再開 takes it away before the next frame, which is painted ahead into
    // the window's store before its tick as ever, and the card goes on.
    QTest::keyClick(m_window.get(), Qt::Key_F9, Qt::ShiftModifier);
    QVERIFY(!marked());
    QCOMPARE(shownFrame(), pausedAt);
    // With Qt's raster painting the window's store is a QImage. If it is not, the cast gives null
    // and the check below fails.
    const auto* store = dynamic_cast<const QImage*>(m_window->backingStore()->paintDevice());
    QVERIFY(store && !image()->preparedFrame().isNull());
    const QPoint inBox = image()->mapTo(m_window.get(), image()->contentsRect().center());
    // The screen still shows the paused frame, while the store already holds the next one.
    // Comparing the box's centre with the pixel at (2, 2) works because the picture has one colour
    // in both places.
    QCOMPARE(store->pixelColor(inBox), image()->preparedFrame().image().pixelColor(2, 2));
    QTRY_VERIFY(shownFrame() != pausedAt);
    QVERIFY(!marked());
    playCard();

    // Reset ends a pause, and its mark.
    widget<QPushButton>("cmdAgain")->click();
    // Again has just put a new card under way, as there must be one to pause.
    action("mnuPause")->trigger();
    QVERIFY(marked());
    action("mnuReset")->trigger();
    QVERIFY(!marked());
}

void MainWindowTest::eachTickPaintsTheFramePreparedBeforeIt_data()
{
    // `preset` is the size to begin with. `midCard` names a menu item to trigger during the card,
    // and is empty when nothing is to happen.
    QTest::addColumn<QString>("preset");
    // What happens right after the second tick.
    QTest::addColumn<QString>("midCard");
    QTest::newRow("800×600") << "mnu800"
                             << "";
    QTest::newRow("1024×768") << "mnu1024"
                              << "";
    QTest::newRow("preset changed mid-card") << "mnu800"
                                             << "mnu1024";
    QTest::newRow("paused and resumed mid-card") << "mnu800"
                                                 << "mnuPause";
}

void MainWindowTest::eachTickPaintsTheFramePreparedBeforeIt()
{
    QFETCH(QString, preset);
    QFETCH(QString, midCard);
    action(preset.toLatin1().constData())->trigger();
    loadDeck("\x82\xA0\x82\xA2\r\n"); // あい
    widget<QPushButton>("cmdShuffle")->click();
    widget<QLineEdit>("Text1")->setText("30");

    // A prepared frame is the frame itself, rendered at the box's inside size;
    // the tick must paint those very pixels (the same image, not read again).
    struct Rendered
    {
        // `pixels` is the image's cache key. Copies that share their data have the same key, while
        // a picture drawn again gets another even if it looks the same, so equal keys show that
        // the prepared image itself was painted.
        QString name;
        qint64 pixels = 0;
        QSize size;
        QString describe() const
        {
            return QStringLiteral("%1 %2x%3").arg(name).arg(size.width()).arg(size.height());
        }
    };
    const auto rendered = [](const PreparedFrame& frame) {
        return Rendered{QString::fromStdString(frame.frame().name), frame.image().cacheKey(),
                        frame.size()};
    };
    // What was ready at the end of the previous tick. It is noted after Start, after each tick and
    // after a resume, and the next tick must show exactly this.
    Rendered prepared;
    QStringList faults;
    int ticks = 0;
    connect(m_window->findChild<FrameTimer*>("TimerA"), &FrameTimer::timeout, this, [&] {
        const Rendered shown = rendered(image()->shownFrame());
        // The size is compared with the box as it is now. After a change of preset, a frame
        // prepared for the old size would fail here even if its name were right.
        if (shown.pixels != prepared.pixels || shown.name != prepared.name ||
            shown.size != image()->renderSize())
            faults << QStringLiteral("tick %1 showed %2, prepared was %3")
                          .arg(ticks)
                          .arg(shown.describe(), prepared.describe());
        // The count goes up in the first half of the condition, so it does so in every row. With
        // the two halves exchanged, rows without a `midCard` would never count a tick.
        if (++ticks == 2 && !midCard.isEmpty()) {
            const QSize before = image()->renderSize();
            action(midCard.toLatin1().constData())->trigger();
            if (midCard == "mnu1024") {
                QVERIFY(image()->renderSize() != before);
                // The frame on the screen must be redrawn for the new size at once, without
                // waiting for the next tick.
                QCOMPARE(image()->shownFrame().size(), image()->renderSize());
            } else {
                QVERIFY(image()->preparedFrame().isNull()); // nothing held while paused
                // Resumes after two intervals of 30 ms. Resuming prepares the next frame anew, so
                // the note of what is ready has to be taken again here. The captured locals are
                // still alive, as the test is waiting in playCard() by then.
                QTimer::singleShot(60, this, [&] {
                    action("mnuPause")->trigger();
                    prepared = rendered(image()->preparedFrame());
                });
            }
        }
        // By now the index points to the frame after the one shown. The range check leaves out the
        // end of the card, and the null check the paused state, where nothing is prepared.
        const std::int16_t next = m_window->reader().frameIndex();
        const FrameList& card = m_window->reader().cardFrames();
        prepared = rendered(image()->preparedFrame());
        if (next > 0 && next < card.size() && !image()->preparedFrame().isNull() &&
            image()->preparedFrame().frame() != card.at(next))
            faults << QStringLiteral("after tick %1 the wrong frame was prepared").arg(ticks);
    });
    widget<QPushButton>("cmdStart")->click();
    // Start itself shows 始 and prepares the frame after it. This first note must be taken before
    // the event loop runs again, or the first tick would have nothing to be compared with.
    prepared = rendered(image()->preparedFrame());
    QCOMPARE(prepared.name, QStringLiteral("、"));
    playCard();
    // 始 is not counted, since it is shown by the click and not by a tick. The nine are 、, 壱, 弐, 、,
    // あ, 、, い, 、 and 次.
    QCOMPARE(ticks, 9); // 、壱弐、あ、い、次
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY(image()->preparedFrame().isNull()); // nothing is due after the card
}

// Supplies main() with an application object and runs the slots. The moc output is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
