#pragma once

#include <QFont>

namespace yomiban {

// The window's bold Japanese gothic at `points`: a face with a true bold
// weight (Noto Sans CJK JP where installed), else any Japanese gothic face.
QFont gothicFont(qreal points);

// The same face, regular, at the desktop's size: menus and dialogs, so that the
// window needs no further Japanese font.
QFont uiFont();

} // namespace yomiban
