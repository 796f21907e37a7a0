#pragma once

#include "core/command.h"

#include <QKeyCombination>
#include <QKeySequence>
#include <optional>
#include <span>

namespace yomiban {

// Where a key works.
enum class KeyReach
{
    // The shortcut of the command's menu item: in the main window and the
    // display window, whatever has the focus.
    Menu,
    // A shortcut of the window wherever the focus is, text boxes included:
    // Enter, which acts as 次の札's default button.
    Window,
    // A presentation clicker's page keys (PageDown, PageUp): in every window
    // of the program whatever has the focus, the text boxes, the slider and
    // the list 読んだ札 included, so that no control can take them from the
    // game; never while a modal dialog is open.
    Everywhere,
    // The other keys a clicker may send (Space, Right, Left, B): where the
    // focused control has no use for them. A text box keeps its keys, the
    // slider its arrow keys once it has the focus (it takes it only from Tab).
    Clicker,
};

// One key of the program and what it does: a command, or, without one, the
// blank of the display window (B); and the paired phone's button that does
// the same, if one does.
struct KeyBinding
{
    QKeyCombination key;
    std::optional<Command> command;
    KeyReach reach = KeyReach::Clicker;
    std::optional<ControllerButton> button = std::nullopt;
};

// Every key of the program, in one table.
std::span<const KeyBinding> keyBindings();

// What `key` does, if anything: the one map from a key to a command, for
// every window of the program.
std::optional<KeyBinding> bindingFor(QKeyCombination key);

// What the paired phone's `button` does.
std::optional<KeyBinding> bindingFor(ControllerButton button);

// The menu item's shortcut of `command`, or an empty sequence.
QKeySequence menuShortcut(Command command);

} // namespace yomiban
