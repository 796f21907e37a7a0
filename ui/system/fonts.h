#pragma once

#include <QFont>

namespace yomiban {

// The window's bold Japanese gothic at `points`: a face with a true bold
// weight (Noto Sans CJK JP where installed), else any Japanese gothic face.
QFont gothicFont(qreal points);

// The same bold face at the desktop's size: menus and dialogs, so that the
// window needs no further Japanese font. The regular weight is a font file of
// its own: reading it cost 2.4 MiB of mapped pages and 1.3 MiB of the heap,
// about an eighth of a bare Qt window's memory.
QFont uiFont();

} // namespace yomiban
