#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace yomiban {

struct KeyBinding;

// The keys of the key map that no control may take from the game, caught
// before the focused control sees them: the clicker's page keys in every
// window of the program (the main window, the display window, 読んだ札 and
// the hall dialog),
// and in 読んだ札, which has nothing to type into, every key of the map, so
// that the clicker, F2 and Enter work there as in the main window. The other
// keys reach the windows as usual. No key acts while a modal dialog is open.
class ProgramKeys : public QObject
{
public:
    using Run = std::function<void(const KeyBinding&)>;

    // Watches every key of the application for the windows of `mainWindow`;
    // `run` does what a key's binding says.
    ProgramKeys(QWidget& mainWindow, Run run);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_mainWindow;
    Run m_run;
};

} // namespace yomiban
