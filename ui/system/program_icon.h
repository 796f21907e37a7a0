#pragma once

#include <QIcon>

class QPainter;

namespace yomiban {

// A karuta card with a red disc and two lines of text on it, drawn rather than
// shipped as a file: the window's icon and the icons installed for the desktop
// (yomiban_make_icons) all come from drawProgramIcon().

// Draws the icon into the square (0, 0, side, side) of `painter`, whose
// background is left as it is.
void drawProgramIcon(QPainter& painter, int side);

// The window's icon, at the sizes a title bar and a task bar ask for.
QIcon programIcon();

} // namespace yomiban
