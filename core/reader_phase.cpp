#include "core/reader_phase.h"

namespace yomiban {

Availability availabilityIn(Phase phase, bool testRun)
{
    Availability on{};
    const auto offer = [&on](std::initializer_list<Command> commands) {
        for (const Command command : commands)
            on[indexOf(command)] = true;
    };
    switch (phase) {
    case Phase::Opened:
        offer({Command::Test, Command::Load, Command::Reset});
        break;
    case Phase::Unshuffled:
        offer({Command::Shuffle, Command::Test, Command::Load, Command::Reset});
        break;
    case Phase::AfterGame:
        offer({Command::Shuffle, Command::Test, Command::Load, Command::Reset, Command::Replay});
        break;
    case Phase::ReloadedAfterShuffle:
        offer({Command::Shuffle, Command::Load, Command::Reset});
        break;
    case Phase::Shuffled:
        offer({Command::Start, Command::Shuffle, Command::Load, Command::Reset});
        break;
    case Phase::Reading:
    case Phase::Paused:
        offer({Command::Pause});
        break;
    case Phase::CardRead:
        offer({Command::Next, Command::Again});
        break;
    }
    // A test run is ended by reading it out, never by Reset; Reset outside
    // one may stop a game at any moment.
    const bool playing =
        phase == Phase::Reading || phase == Phase::Paused || phase == Phase::CardRead;
    if (playing && !testRun)
        offer({Command::Reset});
    return on;
}

} // namespace yomiban
