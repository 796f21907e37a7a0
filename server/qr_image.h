#pragma once

#include <QImage>
#include <QString>

namespace yomiban {

// A QR code of `text` (a page's address) as black modules on white with the
// quiet zone around it, `moduleSize` pixels a module; a null image when the
// text does not fit a QR code.
QImage qrImage(const QString& text, int moduleSize);

} // namespace yomiban
