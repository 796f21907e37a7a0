#include "ui/hall/display_screens.h"

#include "ui/frames/frame_presenter.h"
#include "ui/hall/display_window.h"
#include "ui/system/object_names.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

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
        auto* window = new DisplayWindow(&m_mainWindow);
        m_window = window;
        window->addActions(m_shortcuts);
        connect(window, &DisplayWindow::closed, this, [this, window] {
            if (!window->isFullScreen() && window->screen() == m_mainWindow.screen())
                m_lastPlace = window->geometry();
            m_toggle->setChecked(false);
            m_presenter.removeView(*window);
            window->deleteLater();
            // Opened again, it is a new window.
            if (m_window == window)
                m_window = nullptr;
        });
        emit windowOpened(window);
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
        // One screen only: a window the operator drags to where it is needed;
        // one already there stays where it is.
        const bool there = m_window->isVisible() && !m_window->isFullScreen() &&
                           screen->availableGeometry().contains(m_window->geometry().center());
        m_window->showNormal();
        if (!there)
            m_window->setGeometry(windowPlace(screen));
    }
    m_window->raise();
}

QRect DisplayScreens::windowPlace(QScreen* screen) const
{
    const QRect available = screen->availableGeometry();
    if (m_lastPlace && available.contains(*m_lastPlace))
        return *m_lastPlace;

    // The window manager's frame, as it draws the main window's, stays out
    // of the way too.
    const QRect main = m_mainWindow.frameGeometry();
    const QRect inside = m_mainWindow.geometry();
    const QMargins frame(inside.left() - main.left(), inside.top() - main.top(),
                         main.right() - inside.right(), main.bottom() - inside.bottom());
    // The picture box's proportions, at most half the screen each way.
    const auto* pictureBox =
        m_mainWindow.findChild<QWidget*>(QLatin1String(objectName::pictureBox));
    const QSize shape = pictureBox ? pictureBox->size() : QSize(4, 3);
    constexpr int gap = 8;
    constexpr int smallest = 240;

    // The room right of, left of, below and above the main window: the largest
    // window of the picture's proportions that fits one of them, level with
    // the main window's top or left edge where the room allows.
    const struct
    {
        QRect room;
        bool beside;
    } sides[] = {
        {QRect(QPoint(main.right() + 1 + gap, available.top()), available.bottomRight()), true},
        {QRect(available.topLeft(), QPoint(main.left() - 1 - gap, available.bottom())), true},
        {QRect(QPoint(available.left(), main.bottom() + 1 + gap), available.bottomRight()), false},
        {QRect(available.topLeft(), QPoint(available.right(), main.top() - 1 - gap)), false},
    };
    QRect best;
    for (const auto& side : sides) {
        const QRect room = side.room.intersected(available).marginsRemoved(frame);
        if (room.width() < smallest || room.height() < smallest)
            continue;
        const QSize size =
            shape.scaled(room.size().boundedTo(available.size() / 2), Qt::KeepAspectRatio);
        if (size.width() * size.height() <= best.width() * best.height())
            continue;
        QRect placed(room.topLeft(), size);
        if (side.beside)
            placed.moveTop(std::clamp(inside.top(), room.top(), room.bottom() + 1 - size.height()));
        else
            placed.moveLeft(
                std::clamp(inside.left(), room.left(), room.right() + 1 - size.width()));
        best = placed;
    }
    if (!best.isEmpty())
        return best;

    // No room beside it: over the picture box, which shows the same frame,
    // a little inside it.
    if (pictureBox) {
        const QRect box(pictureBox->mapToGlobal(QPoint(0, 0)), pictureBox->size());
        const QRect over =
            box.intersected(available).marginsRemoved(frame + QMargins(gap, gap, gap, gap));
        if (!over.isEmpty())
            return over;
    }
    return QRect(available.topLeft(), available.size() / 2);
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
    // A window cannot move to a screen outside its own desktop, such as
    // another screen of an X server: it opens anew there.
    QScreen* const shownOn = m_window ? m_window->screen() : nullptr;
    if (shownOn && !shownOn->virtualSiblings().contains(targetScreen())) {
        close();
        open();
        return;
    }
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
            m_window->setGeometry(windowPlace(mainScreen));
        }
    }
    // The list is rebuilt once Qt has let go of the screen.
    QMetaObject::invokeMethod(this, &DisplayScreens::rebuildScreenMenu, Qt::QueuedConnection);
}

} // namespace yomiban
