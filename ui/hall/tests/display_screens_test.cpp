// The display window on a machine with two screens: Qt's offscreen platform,
// configured with a laptop screen and a projector (two_screens.json).

#include "server/hall_service.h"
#include "ui/dialogs/dialogs.h"
#include "ui/frames/paint_ahead.h"
#include "ui/frames/picture_box.h"
#include "ui/hall/beside_place.h"
#include "ui/hall/display_screens.h"
#include "ui/hall/display_window.h"
#include "ui/test_support/program_folder.h"
#include "ui/timing/frame_timer.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QBackingStore>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

using namespace yomiban;

namespace {

// Replaces the offscreen platform's screens, as plugging a screen in or out does.
void setScreens(const QJsonArray& screens)
{
    auto* native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    // The offscreen platform hands its function out as a plain pointer.
    auto setConfiguration = reinterpret_cast<SetConfiguration>(
        native->nativeResourceForIntegration("setConfiguration"));
    QVERIFY(setConfiguration);
    QJsonObject configuration = QJsonObject{{"synchronousWindowSystemEvents", true},
                                            {"windowFrameMargins", false},
                                            {"screens", screens}};
    setConfiguration(configuration, native);
}

QJsonObject screen(const char* name, int x, int width, int height)
{
    return {{"name", name},         {"x", x},           {"y", 0},
            {"width", width},       {"height", height}, {"logicalDpi", 96},
            {"logicalBaseDpi", 96}, {"dpr", 1}};
}

// A screen of the test's own. The offscreen platform tells its screens apart
// by name and gives a second screen of one name the first one's place, so the
// second screen of a name comes from here.
class ScreenOfTheTest : public QPlatformScreen
{
public:
    ScreenOfTheTest(QString name, const QRect& geometry)
        : m_name(std::move(name)), m_geometry(geometry)
    {
    }
    QRect geometry() const override { return m_geometry; }
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_RGB32; }
    QString name() const override { return m_name; }
    QDpi logicalDpi() const override { return {96, 96}; }
    QDpi logicalBaseDpi() const override { return {96, 96}; }

private:
    QString m_name;
    QRect m_geometry;
};

} // namespace

class DisplayScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensFullScreenOnTheSecondScreenAndShowsTheSameFrames();
    void clickerKeysDriveAGameFromTheDisplayWindow();
    void pauseIsMarkedOnTheDisplayWindow();
    void theChosenScreenIsKeptByName();
    void screensOfTheSameNameAreToldApart();
    void aScreenThatGoesAwaySendsTheWindowBack();
    void onOneScreenTheWindowOpensBesideTheMainWindow();
    void withNoRoomBesideTheWindowCoversOnlyThePictureBox();
    void aDialogGoesBesideTheWindowElseClearOfThePictureBox_data();
    void aDialogGoesBesideTheWindowElseClearOfThePictureBox();
    void theHallDialogOpensClearOfThePictureBox();
    void nothingIsPaintedAheadBeforeTheWindowsFirstPaint();

private:
    DisplayWindow* display() const { return m_window->displayScreens()->window(); }
    QColor displayCentre() const
    {
        const QImage shot = display()->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    }
    void startGame();
    // The main window's controls, the column right of the picture box, on the desktop.
    QRect controlsOnTheDesktop() const;

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    // Removed (and deleted by Qt) after each test.
    QPlatformScreen* m_secondScreen = nullptr;
};

void DisplayScreensTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCOMPARE(QGuiApplication::screens().size(), 2);
}

void DisplayScreensTest::init()
{
    setScreens({screen("LAPTOP", 0, 1024, 768), screen("PROJECTOR", 1024, 800, 600)});
    m_folder = std::make_unique<testing::ProgramFolder>();
    Dialogs::answerMessagesAutomatically(true);
    m_window = std::make_unique<MainWindow>(m_folder->programFolder());
    m_window->setScreen(QGuiApplication::screens().at(0));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void DisplayScreensTest::cleanup()
{
    m_window.reset();
    m_folder.reset();
    if (m_secondScreen)
        QWindowSystemInterface::handleScreenRemoved(std::exchange(m_secondScreen, nullptr));
}

void DisplayScreensTest::startGame()
{
    Dialogs::setNextFileName(m_folder->writeDeck("\x82\xA0\r\n\x82\xA2\r\n")); // あ, い
    m_window->findChild<QAction*>("mnuLoad")->trigger();
    m_window->findChild<QPushButton*>("cmdShuffle")->click();
    m_window->findChild<QLineEdit*>("Text1")->setText("20");
    m_window->findChild<QPushButton*>("cmdStart")->click();
}

void DisplayScreensTest::opensFullScreenOnTheSecondScreenAndShowsTheSameFrames()
{
    m_window->findChild<QAction*>("mnuDisplay")->trigger();
    QVERIFY(display());
    QVERIFY(QTest::qWaitForWindowExposed(display()));
    QCOMPARE(display()->screen()->name(), QStringLiteral("PROJECTOR"));
    QVERIFY(display()->isFullScreen());
    QCOMPARE(display()->geometry(), QRect(1024, 0, 800, 600));
    QCOMPARE(displayCentre(), QColor(0xff101010)); // the title, as in the main window

    // Every frame the picture box shows, the display window shows in the same tick.
    auto* box = m_window->findChild<PictureBox*>("Image1");
    QStringList mismatches;
    connect(m_window->findChild<FrameTimer*>("TimerA"), &FrameTimer::timeout, this, [&] {
        const QImage shot = display()->grab().toImage();
        const QImage inBox = box->grab().toImage();
        if (shot.pixelColor(shot.width() / 2, shot.height() / 2) !=
            inBox.pixelColor(inBox.width() / 2, inBox.height() / 2))
            mismatches << box->frameName();
    });
    startGame();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<QPushButton*>("cmdAgain")->isEnabled(), 5000);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(' ')));
    QCOMPARE(displayCentre(), QColor(0xffaaaa00)); // 次

    // Letterboxed: the picture keeps its proportions, black beside it.
    const QImage shot = display()->grab().toImage();
    QCOMPARE(shot.pixelColor(2, shot.height() / 2), QColor(Qt::black));

    // Closing it clears the check mark.
    display()->close();
    QTRY_VERIFY(!m_window->findChild<QAction*>("mnuDisplay")->isChecked());
}

void DisplayScreensTest::clickerKeysDriveAGameFromTheDisplayWindow()
{
    m_window->findChild<QAction*>("mnuDisplay")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(display()));
    startGame();
    auto* count = m_window->findChild<QLineEdit*>("txtCount");
    auto* again = m_window->findChild<QPushButton*>("cmdAgain");
    QTRY_VERIFY_WITH_TIMEOUT(again->isEnabled(), 5000);

    QTest::keyClick(display(), Qt::Key_PageUp); // the same card again
    QCOMPARE(count->text(), QStringLiteral("2"));
    QVERIFY(!again->isEnabled());
    QTest::keyClick(display(), Qt::Key_PageDown); // not while a card is read
    QCOMPARE(count->text(), QStringLiteral("2"));
    QTRY_VERIFY_WITH_TIMEOUT(again->isEnabled(), 5000);
    QTest::keyClick(display(), Qt::Key_Space);
    QCOMPARE(count->text(), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(again->isEnabled(), 5000);

    QTest::keyClick(display(), Qt::Key_B); // blank, whatever is shown
    QVERIFY(display()->isBlanked());
    QCOMPARE(displayCentre(), QColor(Qt::black));
    QTest::keyClick(display(), Qt::Key_B);
    QCOMPARE(displayCentre(), QColor(0xffaaaa00));

    // The main window's own keys work in the display window as well.
    QTest::keyClick(display(), Qt::Key_F2);
    QCOMPARE(count->text(), QStringLiteral("0"));

    // Esc leaves full screen, F11 goes back.
    QTest::keyClick(display(), Qt::Key_Escape);
    QVERIFY(!display()->isFullScreen());
    QTest::keyClick(display(), Qt::Key_F11);
    QVERIFY(display()->isFullScreen());

    // In the main window the same keys work; a text box keeps the keys it
    // types with, but the clicker's PageDown and PageUp work there too.
    m_window->findChild<QPushButton*>("cmdShuffle")->click();
    m_window->findChild<QPushButton*>("cmdStart")->click();
    QTRY_VERIFY_WITH_TIMEOUT(again->isEnabled(), 5000);
    auto* speed = m_window->findChild<QLineEdit*>("Text1");
    speed->setFocus();
    speed->end(false);
    QTest::keyClick(speed, Qt::Key_Space);
    QCOMPARE(count->text(), QStringLiteral("2"));
    QCOMPARE(speed->text(), QStringLiteral("20 "));
    QTest::keyClick(speed, Qt::Key_PageDown);
    QCOMPARE(count->text(), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(again->isEnabled(), 5000);
    m_window->findChild<QWidget*>("Image1")->setFocus();
    QTest::keyClick(m_window->findChild<QWidget*>("Image1"), Qt::Key_Right);
    QCOMPARE(count->text(), QStringLiteral("0"));
}

void DisplayScreensTest::pauseIsMarkedOnTheDisplayWindow()
{
    // 中断 in white on a dark band across the middle of the picture.
    const auto marked = [this] {
        const QImage shot = display()->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2 - shot.height() / 9) ==
               QColor(0x20, 0x20, 0x20);
    };
    m_window->findChild<QAction*>("mnuDisplay")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(display()));
    startGame();
    QTRY_VERIFY(m_window->findChild<PictureBox*>("Image1")->frameName() != QStringLiteral("始"));
    QVERIFY(!marked());
    m_window->findChild<QAction*>("mnuPause")->trigger();
    QVERIFY(marked());

    // A display window opened during the pause shows it too.
    display()->close();
    QTRY_VERIFY(!display());
    m_window->findChild<QAction*>("mnuDisplay")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(display()));
    QVERIFY(marked());

    m_window->findChild<QAction*>("mnuPause")->trigger();
    QVERIFY(!marked());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<QPushButton*>("cmdAgain")->isEnabled(), 5000);
    QVERIFY(!marked());
}

void DisplayScreensTest::theChosenScreenIsKeptByName()
{
    auto* screens = m_window->findChild<QMenu*>("mnuDisplayScreen");
    QCOMPARE(screens->actions().size(), 2);
    QVERIFY(screens->actions().at(1)->isChecked()); // the projector, by default
    screens->actions().at(0)->trigger();            // the laptop's own screen
    m_window->findChild<QAction*>("mnuDisplay")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(display()));
    QCOMPARE(display()->screen()->name(), QStringLiteral("LAPTOP"));
    QVERIFY(!display()->isFullScreen()); // a window to drag where it is needed

    // The next run remembers it.
    m_window.reset();
    MainWindow next(m_folder->path().toStdString());
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCOMPARE(next.displayScreens()->targetScreen()->name(), QStringLiteral("LAPTOP"));
}

void DisplayScreensTest::screensOfTheSameNameAreToldApart()
{
    // Two monitors of one model, or two screens of one X server.
    setScreens({screen("screen", 0, 1024, 768)});
    m_secondScreen = new ScreenOfTheTest("screen", QRect(1024, 0, 800, 600));
    QWindowSystemInterface::handleScreenAdded(m_secondScreen);
    QTRY_COMPARE(QGuiApplication::screens().size(), 2);
    QScreen* const first = QGuiApplication::screens().at(0);
    QScreen* const second = QGuiApplication::screens().at(1);
    QCOMPARE(first->name(), second->name());
    m_window->setScreen(first);
    auto* menu = m_window->findChild<QMenu*>("mnuDisplayScreen");
    const auto checked = [menu] {
        QStringList marked;
        for (QAction* item : menu->actions()) {
            if (item->isChecked())
                marked << item->text();
        }
        return marked;
    };
    QTRY_COMPARE(menu->actions().size(), 2);
    const QString firstItem = menu->actions().at(0)->text();
    const QString secondItem = menu->actions().at(1)->text();
    QVERIFY2(firstItem.contains("screen") && firstItem.contains("1024×768") &&
                 firstItem.contains("0,0"),
             qPrintable(firstItem));
    QVERIFY2(secondItem.contains("screen") && secondItem.contains("800×600") &&
                 secondItem.contains("1024,0"),
             qPrintable(secondItem));
    QCOMPARE(checked(), QStringList{secondItem}); // by default, not the main window's

    menu->actions().at(0)->trigger(); // the main window's own screen
    QCOMPARE(checked(), QStringList{firstItem});
    m_window->findChild<QAction*>("mnuDisplay")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(display()));
    QCOMPARE(display()->screen(), first);
    QVERIFY(!display()->isFullScreen());

    menu->actions().at(1)->trigger();
    QCOMPARE(checked(), QStringList{secondItem});
    QTRY_COMPARE(display()->screen(), second);
    QVERIFY(display()->isFullScreen());
    QCOMPARE(display()->geometry(), QRect(1024, 0, 800, 600));

    // The next run knows which of the two it was.
    menu->actions().at(0)->trigger();
    m_window.reset();
    MainWindow next(m_folder->path().toStdString());
    next.setScreen(first);
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCOMPARE(next.displayScreens()->targetScreen(), first);
}

void DisplayScreensTest::aScreenThatGoesAwaySendsTheWindowBack()
{
    m_window->findChild<QAction*>("mnuDisplay")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(display()));
    startGame();
    setScreens({screen("LAPTOP", 0, 1024, 768)}); // the projector is unplugged
    QTRY_COMPARE(QGuiApplication::screens().size(), 1);
    QVERIFY(display()->isVisible());
    QCOMPARE(display()->screen()->name(), QStringLiteral("LAPTOP"));
    QVERIFY(!display()->isFullScreen());
    QVERIFY(QRect(0, 0, 1024, 768).contains(display()->geometry()));
    QVERIFY(!display()->frameGeometry().intersects(controlsOnTheDesktop()));
    QTRY_COMPARE(m_window->findChild<QMenu*>("mnuDisplayScreen")->actions().size(), 1);

    // The game goes on.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<QPushButton*>("cmdAgain")->isEnabled(), 5000);
    QCOMPARE(displayCentre(), QColor(0xffaaaa00));
}

QRect DisplayScreensTest::controlsOnTheDesktop() const
{
    QRect column;
    for (const char* name : {"Label2", "txtCount", "Label1", "cmdTest", "Text1", "HScroll1",
                             "cmdStart", "cmdNext", "cmdShuffle", "cmdAgain"}) {
        const auto* control = m_window->findChild<QWidget*>(name);
        column |= QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }
    return column;
}

void DisplayScreensTest::onOneScreenTheWindowOpensBesideTheMainWindow()
{
    setScreens({screen("LAPTOP", 0, 1024, 768)});
    QTRY_COMPARE(QGuiApplication::screens().size(), 1);
    m_window->move(0, 0);
    m_window->findChild<QAction*>("mnuDisplay")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(display()));
    QVERIFY(!display()->isFullScreen());
    const QRect placed = display()->frameGeometry();
    QVERIFY2(!placed.intersects(m_window->frameGeometry()) &&
                 QRect(0, 0, 1024, 768).contains(placed) && placed.width() >= 300,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(placed.height())));

    // Moved by the operator, closed and opened again: where it was last.
    display()->setGeometry(QRect(600, 500, 400, 250));
    display()->close();
    QTRY_VERIFY(!display());
    m_window->findChild<QAction*>("mnuDisplay")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(display()));
    QCOMPARE(display()->geometry(), QRect(600, 500, 400, 250));
}

void DisplayScreensTest::withNoRoomBesideTheWindowCoversOnlyThePictureBox()
{
    // The large preset on a laptop's screen: the main window takes nearly all of it.
    setScreens({screen("LAPTOP", 0, 1024, 768)});
    QTRY_COMPARE(QGuiApplication::screens().size(), 1);
    m_window->findChild<QAction*>("mnu1024")->trigger();
    m_window->move(0, 0);
    m_window->findChild<QAction*>("mnuDisplay")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(display()));
    QVERIFY(!display()->isFullScreen());
    QVERIFY(!display()->frameGeometry().intersects(controlsOnTheDesktop()));
    QVERIFY(QRect(0, 0, 1024, 768).contains(display()->frameGeometry()));
    QVERIFY(display()->width() >= 300);
}

void DisplayScreensTest::aDialogGoesBesideTheWindowElseClearOfThePictureBox_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("expected");
    // The main window's picture box is its left part.
    QTest::newRow("room on the right")
        << QRect(0, 0, 660, 570) << QSize(400, 500) << QRect(668, 0, 400, 500);
    QTest::newRow("room on the left only")
        << QRect(1200, 100, 660, 570) << QSize(400, 500) << QRect(792, 100, 400, 500);
    QTest::newRow("room below only")
        << QRect(0, 0, 1900, 570) << QSize(400, 500) << QRect(0, 578, 400, 500);
    QTest::newRow("no room: over the controls, in the corner above")
        << QRect(0, 200, 1900, 700) << QSize(400, 500) << QRect(1520, 0, 400, 500);
    QTest::newRow("no room: the corner that covers least of the window")
        << QRect(0, 500, 1900, 570) << QSize(400, 700) << QRect(1520, 0, 400, 700);
}

void DisplayScreensTest::aDialogGoesBesideTheWindowElseClearOfThePictureBox()
{
    QFETCH(QRect, window);
    QFETCH(QSize, size);
    QFETCH(QRect, expected);
    const QRect available(0, 0, 1920, 1080);
    const QRect pictureBox(window.topLeft() + QPoint(8, 30), QSize(window.width() * 2 / 3, 500));
    QCOMPARE(besidePlace(window, pictureBox, size, available), expected);
}

void DisplayScreensTest::theHallDialogOpensClearOfThePictureBox()
{
    // A kiosk's screen with no room beside the main window for the dialog.
    setScreens({screen("LAPTOP", 0, 1024, 768)});
    QTRY_COMPARE(QGuiApplication::screens().size(), 1);
    m_window->move(0, 0);
    m_window->setHallLinkMaker(
        [](FramePresenter& presenter, FrameTimer& timer, const std::filesystem::path& folder,
           QObject* parent) { return new HallService(presenter, timer, folder, parent); });
    QVERIFY(m_window->startHallServer(QHostAddress::LocalHost, 0));
    m_window->findChild<QAction*>("mnuHallServerInfo")->trigger();
    auto* dialog = m_window->findChild<QDialog*>("frmServer");
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const auto* box = m_window->findChild<QWidget*>("Image1");
    const QRect boxOnTheDesktop(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QRect placed = dialog->frameGeometry();
    QVERIFY2(!placed.intersects(boxOnTheDesktop) && QRect(0, 0, 1024, 768).contains(placed),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(placed.height())));
}

void DisplayScreensTest::nothingIsPaintedAheadBeforeTheWindowsFirstPaint()
{
    // A window's store takes its size from the window's next paint: until the
    // first one it has none at all (and on X11 no paint device), until the one
    // after a resize the old size. A frame prepared in that moment, as when the
    // display window opens or goes full screen during a reading, waits for the
    // paint instead of painting into a store that cannot hold it.
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.backingStore()->size(), window.size());
    QImage frame(50, 50, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    QVERIFY(paintAhead(window, QRect(140, 10, 50, 50), frame));

    window.resize(400, 100);
    QVERIFY(!paintAhead(window, QRect(300, 10, 50, 50), frame));
    QTRY_COMPARE(window.backingStore()->size(), window.size());
    QVERIFY(paintAhead(window, QRect(300, 10, 50, 50), frame));
}

QTEST_MAIN(DisplayScreensTest)
#include "display_screens_test.moc"
