#pragma once

#include "core/countdown.h"
#include "core/frame.h"
#include "ui/display_window.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class QScreen;
class QSettings;
class QWidget;

namespace yomiban {

class FrameSource;

// Looks after the display window (表示画面) for the main window: the check item
// that opens and closes it, the submenu of screens, the screen it goes to (a
// second screen, full screen, when there is one; the choice is kept by screen
// name), and a screen that goes away while the window is on it.
class HallDisplay : public QObject
{
    Q_OBJECT

public:
    // Adds its items to `viewMenu`; `shortcuts` keep working in the display window.
    HallDisplay(QWidget& mainWindow, QSettings& store, QMenu& viewMenu);
    ~HallDisplay() override;

    DisplayWindow* window() const { return m_window; }
    void setShortcuts(const QList<QAction*>& shortcuts) { m_shortcuts = shortcuts; }

    void open();
    void close();
    // The display window's side of the picture box's frames: prepared from
    // the same picture before the tick, shown in the same tick.
    void prepare(const FrameSource& source);
    void dropPrepared();
    void showPrepared(const Frame& frame);
    void showCountdown(const Countdown::View& view);
    void toggleBlank();
    // The screen the display window goes to: the chosen one if it is there,
    // else one that is not the main window's, else the main window's.
    QScreen* targetScreen() const;

signals:
    void nextRequested();
    void againRequested();

private:
    void place();
    void chooseScreen(const QString& name);
    void rebuildScreenMenu();
    void screenRemoved(QScreen* screen);

    QWidget& m_mainWindow;
    QSettings& m_store;
    QAction* m_toggle = nullptr;
    QMenu* m_screenMenu = nullptr;
    QActionGroup* m_screenGroup = nullptr;
    QPointer<DisplayWindow> m_window;
    QList<QAction*> m_shortcuts;
    // What the display window shows when it opens: what the picture box shows.
    Frame m_lastFrame;
    std::optional<Countdown::View> m_lastCountdown;
};

} // namespace yomiban
