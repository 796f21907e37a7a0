#include "ui/hall/display_screens.h"

#include "ui/frames/frame_presenter.h"
#include "ui/hall/display_window.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace yomiban {

DisplayScreens::DisplayScreens(QWidget& mainWindow, FramePresenter& presenter, SavedSettings& saved,
                               std::function<void()> save, QMenu& viewMenu)
    : QObject(&mainWindow), m_mainWindow(mainWindow), m_presenter(presenter), m_saved(saved),
      m_save(std::move(save))
{
    viewMenu.addSeparator()->setObjectName(QStringLiteral("sep31"));
    m_toggle = viewMenu.addAction(QStringLiteral("表示画面(&D)"));
    m_toggle->setObjectName(QStringLiteral("mnuDisplay"));
    m_toggle->setCheckable(true);
    connect(m_toggle, &QAction::triggered, this, [this](bool on) { on ? open() : close(); });

    m_screenMenu = viewMenu.addMenu(QStringLiteral("表示画面を出す画面(&O)"));
    m_screenMenu->setObjectName(QStringLiteral("mnuDisplayScreen"));
    m_screenMenu->menuAction()->setObjectName(QStringLiteral("mnuDisplayScreen"));
    m_screenGroup = new QActionGroup(this);
    m_screenGroup->setExclusive(true);
    rebuildScreenMenu();
    connect(qApp, &QGuiApplication::screenAdded, this, &DisplayScreens::rebuildScreenMenu);
    connect(qApp, &QGuiApplication::screenRemoved, this, &DisplayScreens::screenRemoved);
}

DisplayScreens::~DisplayScreens()
{
    delete m_window;
}

QScreen* DisplayScreens::targetScreen() const
{
    QScreen* const mainScreen = m_mainWindow.screen();
    const QString& chosen = m_saved.displayScreen;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (!chosen.isEmpty() && screen->name() == chosen && screen != mainScreen)
            return screen;
    }
    // A chosen screen that is the main window's own keeps the window there.
    if (!chosen.isEmpty() && mainScreen && mainScreen->name() == chosen)
        return mainScreen;
    for (QScreen* screen : screens) {
        if (screen != mainScreen)
            return screen;
    }
    return mainScreen;
}

void DisplayScreens::open()
{
    if (!m_window) {
        m_window = new DisplayWindow(&m_mainWindow);
        m_window->addActions(m_shortcuts);
        connect(m_window, &DisplayWindow::closed, this, [this] {
            m_toggle->setChecked(false);
            m_presenter.removeView(*m_window);
            m_window->deleteLater();
        });
        emit windowOpened(m_window);
    }
    m_toggle->setChecked(true);
    place();
    m_presenter.addView(*m_window);
}

void DisplayScreens::close()
{
    m_toggle->setChecked(false);
    if (m_window)
        m_window->close();
}

void DisplayScreens::place()
{
    if (!m_window)
        return;
    QScreen* const screen = targetScreen();
    m_window->setScreen(screen);
    if (screen != m_mainWindow.screen()) {
        // A projector or a second screen: all of it.
        m_window->setGeometry(screen->geometry());
        m_window->showFullScreen();
    } else {
        // One screen only: a window the operator drags to where it is needed.
        m_window->showNormal();
        const QRect available = screen->availableGeometry();
        m_window->resize(available.size() / 2);
        m_window->move(available.center() - m_window->rect().center());
    }
    m_window->raise();
}

void DisplayScreens::toggleBlank()
{
    if (m_window)
        m_window->setBlanked(!m_window->isBlanked());
}

void DisplayScreens::chooseScreen(const QString& name)
{
    m_saved.displayScreen = name;
    m_save();
    place();
}

void DisplayScreens::rebuildScreenMenu()
{
    for (QAction* action : m_screenGroup->actions())
        delete action;
    const QString chosen = targetScreen() ? targetScreen()->name() : QString();
    int index = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        QAction* item = m_screenMenu->addAction(QStringLiteral("%1（%2×%3）")
                                                    .arg(screen->name())
                                                    .arg(geometry.width())
                                                    .arg(geometry.height()));
        item->setObjectName(QStringLiteral("mnuScreen%1").arg(index++));
        item->setCheckable(true);
        item->setChecked(screen->name() == chosen);
        m_screenGroup->addAction(item);
        const QString name = screen->name();
        connect(item, &QAction::triggered, this, [this, name] { chooseScreen(name); });
    }
}

void DisplayScreens::screenRemoved(QScreen* screen)
{
    // Back to the main window's screen, as a window: the game goes on, and the
    // operator sees where the picture went.
    if (m_window && m_window->windowHandle() && m_window->windowHandle()->screen() == screen) {
        QScreen* const mainScreen = m_mainWindow.screen();
        m_window->showNormal();
        if (mainScreen && mainScreen != screen) {
            m_window->setScreen(mainScreen);
            const QRect available = mainScreen->availableGeometry();
            m_window->setGeometry(QRect(available.topLeft(), available.size() / 2));
        }
    }
    // The list is rebuilt once Qt has let go of the screen.
    QMetaObject::invokeMethod(this, &DisplayScreens::rebuildScreenMenu, Qt::QueuedConnection);
}

} // namespace yomiban
