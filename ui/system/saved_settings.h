#pragma once

#include "core/countdown.h"
#include "core/turns.h"

#include <QList>
#include <QRect>
#include <QString>

class QSettings;

namespace yomiban {

// A set of cards kept under a name (札の選択), by number.
struct NamedCardSet
{
    QString name;
    // As the range box writes them: "1-20, 51-60".
    QString cards;

    friend bool operator==(const NamedCardSet&, const NamedCardSet&) = default;
};

// What よみばん keeps between runs: the competitive reading and its timings,
// the screen of the display window, the named card sets and the practice
// mark. The speed, the size preset, Auto and the cards chosen for the next
// game start from their defaults at every run.
struct SavedSettings
{
    bool competitive = false;
    CompetitiveSettings timings;
    // The screen chosen for the display window: its name (empty for none) and
    // its place on the desktop, which tells apart two screens of one model.
    // An empty place: known by name alone, as earlier versions kept it.
    QString displayScreen;
    // The port of 会場の端末に表示, the same from run to run so that a printed
    // QR code keeps working.
    int hallPort = defaultHallPort;

    static constexpr int defaultHallPort = 8360;
    static constexpr int lowestHallPort = 1024;
    static constexpr int highestHallPort = 65535;
    // How long before its time a page in the hall is told a frame (先読み).
    int hallLeadMs = defaultHallLeadMs;
    static constexpr int defaultHallLeadMs = 150;
    static constexpr int longestHallLeadMs = 500;
    // Each name once; a set whose numbers cannot be read is left out.
    QList<NamedCardSet> cardSets;
    // The thin mark under the picture from the frame at which the card is certain.
    bool certainMark = false;
    QRect displayScreenGeometry;

    friend bool operator==(const SavedSettings&, const SavedSettings&) = default;
};

// A missing, unreadable or nonsensical value gives its default; reading never fails.
SavedSettings loadSettings(QSettings& store);
void saveSettings(QSettings& store, const SavedSettings& settings);

} // namespace yomiban
