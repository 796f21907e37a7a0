#include "server/qr_image.h"

#include <QPainter>
#include <qrcodegen/qrcodegen.hpp>

namespace yomiban {

QImage qrImage(const QString& text, int moduleSize)
{
    // The quiet zone that scanners need: four modules on every side.
    constexpr int quietZone = 4;
    try {
        const auto code = qrcodegen::QrCode::encodeText(text.toUtf8().constData(),
                                                        qrcodegen::QrCode::Ecc::MEDIUM);
        const int side = (code.getSize() + 2 * quietZone) * moduleSize;
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int y = 0; y < code.getSize(); ++y) {
            for (int x = 0; x < code.getSize(); ++x) {
                if (code.getModule(x, y))
                    painter.fillRect((x + quietZone) * moduleSize, (y + quietZone) * moduleSize,
                                     moduleSize, moduleSize, Qt::black);
            }
        }
        return image;
    } catch (const qrcodegen::data_too_long&) {
        return {};
    }
}

} // namespace yomiban
