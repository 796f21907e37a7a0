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

QScreen* DisplayScreens::chosenScreen() const
{
    const QString& name = m_saved.displayScreen;
    if (name.isEmpty())
        return nullptr;
    QList<QScreen*> named;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            named << screen;
    }
    if (named.isEmpty())
        return nullptr;
    const QRect& geometry = m_saved.displayScreenGeometry;
    if (geometry.isValid()) {
        for (QScreen* screen : named) {
            if (screen->geometry() == geometry)
                return screen;
        }
        return named.size() == 1 ? named.constFirst() : nullptr;
    }
    // Known by name alone: rather a screen that is not the main window's.
    for (QScreen* screen : named) {
        if (screen != m_mainWindow.screen())
            return screen;
    }
    return named.constFirst();
}

QScreen* DisplayScreens::targetScreen() const
{
    // A chosen screen that is the main window's own keeps the window there.
    if (QScreen* chosen = chosenScreen())
        return chosen;
    QScreen* const mainScreen = m_mainWindow.screen();
    for (QScreen* screen : QGuiApplication::screens()) {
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

void DisplayScreens::chooseScreen(const QString& name, const QRect& geometry)
{
    m_saved.displayScreen = name;
    m_saved.displayScreenGeometry = geometry;
    m_save();
    place();
}

void DisplayScreens::rebuildScreenMenu()
{
    for (QAction* action : m_screenGroup->actions())
        delete action;
    // Numbered, with the size and the place: two screens of one model have
    // the same name.
    QScreen* const target = targetScreen();
    int index = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        QAction* item = m_screenMenu->addAction(QStringLiteral("&%1 %2（%3×%4、位置 %5,%6）")
                                                    .arg(index + 1)
                                                    .arg(screen->name())
                                                    .arg(geometry.width())
                                                    .arg(geometry.height())
                                                    .arg(geometry.x())
                                                    .arg(geometry.y()));
        item->setObjectName(QStringLiteral("mnuScreen%1").arg(index++));
        item->setCheckable(true);
        item->setChecked(screen == target);
        m_screenGroup->addAction(item);
        const QString name = screen->name();
        connect(item, &QAction::triggered, this,
                [this, name, geometry] { chooseScreen(name, geometry); });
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
