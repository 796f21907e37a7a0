#pragma once

#include <QFont>

namespace yomiban {

// The window's bold Japanese gothic at `points`: "ＭＳ Ｐゴシック" where it is
// installed, else IPAPGothic (metric-compatible), else any Japanese gothic face.
QFont gothicFont(qreal points);

// The same face, regular, at the desktop's size: menus and dialogs, so that the
// window needs no second Japanese font.
QFont uiFont();

} // namespace yomiban
