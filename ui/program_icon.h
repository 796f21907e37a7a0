#pragma once

#include <QIcon>

namespace yomiban {

// A karuta card with よ on it, drawn rather than shipped as a file.
QIcon programIcon();

} // namespace yomiban
