#pragma once

#include "core/countdown.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace yomiban {

// What the picture box and the display window draw besides pictures, so that
// both show the same thing the same way.

// A frame without a picture: its name, as large as the area allows, on white.
// The blank "、" is an empty white area.
void paintFrameName(QPainter& painter, const QRect& area, const QString& name);

// The memorisation countdown: the time or a call, as large as the area allows;
// the last two minutes on a colour no picture uses, so that the whole room sees
// them begin.
void paintCountdown(QPainter& painter, const QRect& area, const Countdown::View& view);

// The practice mark (the card's 決まり字 has been read): a thin bar along the
// bottom of the picture, drawn into the frame as it is prepared, so that it
// appears with its frame in every view.
void paintCertainMark(QPainter& painter, const QRect& area);

// The mark of a paused reading (中断): the word in white on a dark band across
// the middle of `area`, over the picture, which stays visible above and below.
void paintPausedMark(QPainter& painter, const QRect& area);

inline const QColor countdownBackground{0xFF, 0xFF, 0xFF};
inline const QColor certainMarkColour{0xE0, 0x60, 0x00};
inline const QColor countdownWarningBackground{0xB0, 0x00, 0x20};
inline const QColor pausedMarkBackground{0x20, 0x20, 0x20};

} // namespace yomiban
