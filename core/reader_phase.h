#pragma once

#include "core/command.h"

namespace yomiban {

// Where a game stands between two events. Together with whether a test run is
// on, the phase alone decides which commands are offered.
enum class Phase
{
    // At start-up, and when a test run is over: there is no reading order to
    // shuffle yet. Test, Load and Reset.
    Opened,
    // A deck was loaded, or a game ended or was reset: the reading order waits
    // for 札をきる. Shuffle, Test, Load and Reset.
    Unshuffled,
    // A game in which at least one card was read ended or was reset: as
    // Unshuffled, and 感想戦 reads its cards again. 札をきる and Load end it.
    AfterGame,
    // A deck loaded after a shuffle: as Unshuffled, but テスト comes back only
    // with Reset or the end of a game, since a shuffle took it away.
    ReloadedAfterShuffle,
    // The reading order is shuffled: Start, Shuffle, Load and Reset.
    Shuffled,
    // A card (or a competitive turn) is read frame by frame: Pause, and Reset
    // unless it is a test run.
    Reading,
    // The reading stopped by 中断: as Reading.
    Paused,
    // The card is over and its 次 is on screen: Next and Again, and Reset
    // unless it is a test run.
    CardRead,
};

// The one rule of which commands are offered.
Availability availabilityIn(Phase phase, bool testRun);

} // namespace yomiban
