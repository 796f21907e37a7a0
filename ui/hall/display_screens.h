#pragma once

#include "ui/hall/display_window.h"
#include "ui/system/saved_settings.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class QScreen;
class QWidget;

namespace yomiban {

class FramePresenter;

// Looks after the display window (表示画面) for the main window: the check item
// that opens and closes it, the submenu of screens, the screen it goes to (a
// second screen, full screen, when there is one; the choice is kept by the
// screen's name and place, since two screens of one model share a name), and
// a screen that goes away while the window is on it. While open, the window is
// one of the presenter's views.
class DisplayScreens : public QObject
{
    Q_OBJECT

public:
    // Adds its items to `viewMenu`; the chosen screen is kept in `saved`,
    // written by `save`.
    DisplayScreens(QWidget& mainWindow, FramePresenter& presenter, SavedSettings& saved,
                   std::function<void()> save, QMenu& viewMenu);
    ~DisplayScreens() override;

    DisplayWindow* window() const { return m_window; }
    // The menu items whose shortcuts keep working in the display window.
    void setShortcuts(const QList<QAction*>& shortcuts) { m_shortcuts = shortcuts; }

    void open();
    void close();
    void toggleBlank();
    // The screen the display window goes to: the chosen one if it is there,
    // else one that is not the main window's, else the main window's.
    QScreen* targetScreen() const;
    // The chosen screen, if it is there: the one of its name and place; one
    // of its name alone when that name tells it apart (its resolution
    // changed, say) or when only the name was kept.
    QScreen* chosenScreen() const;

signals:
    // The display window was made: its keys can be connected.
    void windowOpened(yomiban::DisplayWindow* window);

private:
    void place();
    // Where the window goes as a window on `screen`, the main window's: where
    // it was last, else beside the main window, else over its picture box,
    // never over its controls.
    QRect windowPlace(QScreen* screen) const;
    void chooseScreen(const QString& name, const QRect& geometry);
    void rebuildScreenMenu();
    void screenRemoved(QScreen* screen);

    QWidget& m_mainWindow;
    FramePresenter& m_presenter;
    SavedSettings& m_saved;
    std::function<void()> m_save;
    QAction* m_toggle = nullptr;
    QMenu* m_screenMenu = nullptr;
    QActionGroup* m_screenGroup = nullptr;
    QPointer<DisplayWindow> m_window;
    QList<QAction*> m_shortcuts;
    // Where the window was when last closed as a window on the main window's
    // screen, for this run.
    std::optional<QRect> m_lastPlace;
};

} // namespace yomiban
