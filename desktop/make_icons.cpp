// Writes the program's icon for the desktop's icon theme, from the drawing the
// window uses: SIDE.png for every side given, and scalable.svg.
//
// Usage: yomiban_make_icons OUTPUT_FOLDER SIDE...

#include "ui/system/program_icon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

namespace {

// The side the scalable drawing is laid out at: that of the largest bitmap, so
// that its lines have the weights of the large icons rather than the clamped
// one-pixel lines of the small ones.
constexpr int scalableSide = 256;

bool writePng(const QDir& folder, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    yomiban::drawProgramIcon(painter, side);
    painter.end();
    return image.save(folder.filePath(QStringLiteral("%1.png").arg(side)), "PNG");
}

bool writeSvg(const QDir& folder)
{
    QSvgGenerator svg;
    svg.setFileName(folder.filePath(QStringLiteral("scalable.svg")));
    svg.setSize(QSize(scalableSide, scalableSide));
    svg.setViewBox(QRect(0, 0, scalableSide, scalableSide));
    svg.setTitle(QStringLiteral("よみばん"));
    svg.setDescription(QStringLiteral("A karuta card"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    yomiban::drawProgramIcon(painter, scalableSide);
    return painter.end();
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("Usage: yomiban_make_icons OUTPUT_FOLDER SIDE...\n", stderr);
        return 2;
    }
    const QDir folder(arguments[1]);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(arguments[1]));
        return 1;
    }
    for (const QString& text : arguments.mid(2)) {
        bool number = false;
        const int side = text.toInt(&number);
        if (!number || side < 1 || !writePng(folder, side)) {
            std::fprintf(stderr, "cannot write the %s-pixel icon\n", qPrintable(text));
            return 1;
        }
    }
    if (!writeSvg(folder)) {
        std::fputs("cannot write the scalable icon\n", stderr);
        return 1;
    }
    return 0;
}
