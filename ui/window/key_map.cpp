#include "ui/window/key_map.h"

#include <algorithm>
#include <array>

namespace yomiban {

namespace {

// A clicker sends PageDown/PageUp (some send Right/Left or Space) and B for
// the blank screen. The paired phone's buttons are a clicker's: each runs the
// binding that names it.
const std::array bindings = {
    KeyBinding{QKeyCombination(Qt::Key_F1), Command::Start, KeyReach::Menu},
    KeyBinding{QKeyCombination(Qt::Key_F2), Command::Next, KeyReach::Menu},
    KeyBinding{QKeyCombination(Qt::Key_F7), Command::Again, KeyReach::Menu},
    KeyBinding{QKeyCombination(Qt::Key_F12), Command::Shuffle, KeyReach::Menu},
    KeyBinding{QKeyCombination(Qt::SHIFT, Qt::Key_F9), Command::Pause, KeyReach::Menu,
               ControllerButton::Pause},
    KeyBinding{QKeyCombination(Qt::Key_Return), Command::Next, KeyReach::Window},
    KeyBinding{QKeyCombination(Qt::Key_Enter), Command::Next, KeyReach::Window},
    KeyBinding{QKeyCombination(Qt::Key_PageDown), Command::Next, KeyReach::Everywhere,
               ControllerButton::Next},
    KeyBinding{QKeyCombination(Qt::Key_Space), Command::Next, KeyReach::Clicker},
    KeyBinding{QKeyCombination(Qt::Key_Right), Command::Next, KeyReach::Clicker},
    KeyBinding{QKeyCombination(Qt::Key_PageUp), Command::Again, KeyReach::Everywhere,
               ControllerButton::Again},
    KeyBinding{QKeyCombination(Qt::Key_Left), Command::Again, KeyReach::Clicker},
    KeyBinding{QKeyCombination(Qt::Key_B), std::nullopt, KeyReach::Clicker,
               ControllerButton::Blank},
};

template <typename Matches> std::optional<KeyBinding> firstBinding(Matches matches)
{
    const auto* const found = std::find_if(bindings.begin(), bindings.end(), matches);
    if (found == bindings.end())
        return std::nullopt;
    return *found;
}

} // namespace

std::span<const KeyBinding> keyBindings()
{
    return bindings;
}

std::optional<KeyBinding> bindingFor(QKeyCombination key)
{
    // The keypad's Enter comes with the keypad modifier.
    const QKeyCombination plain(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
    return firstBinding([&](const KeyBinding& binding) { return binding.key == plain; });
}

std::optional<KeyBinding> bindingFor(ControllerButton button)
{
    return firstBinding([&](const KeyBinding& binding) { return binding.button == button; });
}

QKeySequence menuShortcut(Command command)
{
    for (const KeyBinding& binding : bindings) {
        if (binding.reach == KeyReach::Menu && binding.command == command)
            return QKeySequence(binding.key);
    }
    return {};
}

} // namespace yomiban
