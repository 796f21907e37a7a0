#include "ui/window/program_keys.h"

#include "ui/dialogs/history_dialog.h"
#include "ui/hall/display_window.h"
#include "ui/window/key_map.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace yomiban {

ProgramKeys::ProgramKeys(QWidget& mainWindow, Run run)
    : QObject(&mainWindow), m_mainWindow(mainWindow), m_run(std::move(run))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool ProgramKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A key comes to the window first, then to its focused widget: the widget
    // decides.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        QApplication::activeModalWidget() != nullptr)
        return false;
    const auto binding = bindingFor(static_cast<QKeyEvent*>(event)->keyCombination());
    if (!binding)
        return false;
    QWidget* const window = static_cast<QWidget*>(watched)->window();
    const bool ownWindow = window->parentWidget() == &m_mainWindow;
    const bool list = ownWindow && qobject_cast<HistoryDialog*>(window) != nullptr;
    const bool display = ownWindow && qobject_cast<DisplayWindow*>(window) != nullptr;
    // The hall's dialog comes from the hall's link; it is known by its name.
    const bool hall = ownWindow && window->objectName() == QLatin1String("frmServer");
    // The hall dialog stays open through a game: the clicker's page keys, and
    // its B where no text box takes it, work there too. Its buttons keep Space.
    if (hall && binding->reach != KeyReach::Everywhere) {
        if (binding->command || qobject_cast<QLineEdit*>(watched) != nullptr)
            return false;
        m_run(*binding);
        return true;
    }
    if (window != &m_mainWindow && !list && !display && !hall)
        return false;
    if (binding->reach != KeyReach::Everywhere && !list)
        return false;
    m_run(*binding);
    return true;
}

} // namespace yomiban
