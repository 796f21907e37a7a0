#pragma once

#include "core/countdown.h"
#include "core/turns.h"

#include <QString>

class QSettings;

namespace yomiban {

// What よみばん keeps between runs: the competitive reading and its timings,
// and the screen of the display window. The speed, the size preset and Auto
// start from their defaults at every run.
struct SavedSettings
{
    bool competitive = false;
    CompetitiveSettings timings;
    // The name of the screen chosen for the display window; empty for none.
    QString displayScreen;
    // The port of 会場の端末に表示, the same from run to run so that a printed
    // QR code keeps working.
    int hallPort = defaultHallPort;

    static constexpr int defaultHallPort = 8360;
    static constexpr int lowestHallPort = 1024;
    static constexpr int highestHallPort = 65535;

    friend bool operator==(const SavedSettings&, const SavedSettings&) = default;
};

// A missing, unreadable or nonsensical value gives its default; reading never fails.
SavedSettings loadSettings(QSettings& store);
void saveSettings(QSettings& store, const SavedSettings& settings);

} // namespace yomiban
