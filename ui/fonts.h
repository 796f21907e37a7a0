#pragma once

#include <QFont>

namespace yomiban {

// The window's bold Japanese gothic at `points`: "ＭＳ Ｐゴシック" where it is
// installed, else IPAPGothic (metric-compatible), else any Japanese gothic face.
QFont gothicFont(qreal points);

} // namespace yomiban
