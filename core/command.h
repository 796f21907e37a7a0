#pragma once

#include <array>
#include <cstddef>

namespace yomiban {

// The reader's commands that are offered or not, depending on where the game
// is. A command's button, menu item and keys are offered together.
enum class Command
{
    Start,
    Next,
    Again,
    Shuffle,
    Test,
    Load,
    Reset,
    Pause,
    // 感想戦: the cards of the last game read again, in the same order.
    Replay,
};
inline constexpr std::size_t commandCount = static_cast<std::size_t>(Command::Replay) + 1;

inline constexpr std::array<Command, commandCount> allCommands = {
    Command::Start, Command::Next,  Command::Again, Command::Shuffle, Command::Test,
    Command::Load,  Command::Reset, Command::Pause, Command::Replay,
};

// Which commands are offered, one flag per Command.
using Availability = std::array<bool, commandCount>;

// The buttons of the paired phone, which works as a presentation clicker: each
// does what one of the clicker's keys does.
enum class ControllerButton
{
    Next,
    Again,
    Pause,
    Blank,
};

constexpr std::size_t indexOf(Command command)
{
    return static_cast<std::size_t>(command);
}

} // namespace yomiban
