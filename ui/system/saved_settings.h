#pragma once

#include "core/countdown.h"
#include "core/turns.h"

#include <QRect>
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
    // The screen chosen for the display window: its name (empty for none) and
    // its place on the desktop, which tells apart two screens of one model.
    // An empty place: known by name alone, as earlier versions kept it.
    QString displayScreen;
    QRect displayScreenGeometry;

    friend bool operator==(const SavedSettings&, const SavedSettings&) = default;
};

// A missing, unreadable or nonsensical value gives its default; reading never fails.
SavedSettings loadSettings(QSettings& store);
void saveSettings(QSettings& store, const SavedSettings& settings);

} // namespace yomiban
