// Draws the picture folder "50": one Windows bitmap for every frame name a deck
// can produce, named <frame name>.bmp. Kana are large black bold glyphs on
// white; the fixed pictures have calm backgrounds of their own.
//
// Usage: yomiban_make_pictures OUTPUT_FOLDER [FONT_FILE]
//        yomiban_make_pictures --png BITMAP_FOLDER PNG_FOLDER
//
// The second form copies a folder's bitmaps as PNG for the reader in a
// browser, each named by its frame name's UTF-8 bytes in hexadecimal
// (E38182.png for あ): a name every file system and zip tool keeps as it is.
//
// Each picture is drawn as an ink coverage mask and written as an 8-bit indexed
// bitmap, run-length encoded, whose palette blends the background into the ink
// colour. The same font file always gives the same bytes.

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The inside of the picture box at the 1024×768 preset (722×673 less its
// border), so that the large layout shows every picture pixel for pixel.
constexpr int pictureWidth = 720;
constexpr int pictureHeight = 671;

struct Look
{
    QRgb background;
    QRgb ink;
};

constexpr Look kanaLook{0xffffffff, 0xff000000};
constexpr Look titleLook{0xff1e3a5f, 0xfffdf6e3};
constexpr Look startLook{0xffdcefe0, 0xff1b5e20};
constexpr Look endLook{0xffe3e7f1, 0xff1a237e};
constexpr Look beatLook{0xfffff3d6, 0xffb25b00};
constexpr Look nextLook{0xfff7e1e1, 0xff8e1b1b};

QString g_family;

using Drawing = std::function<void(QPainter&, const QRect&)>;

// Largest font that fits `text` into `area`.
QFont fittedFont(const QString& text, const QRect& area)
{
    QFont font(g_family);
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    int pixels = area.height();
    for (; pixels > 8; pixels -= 4) {
        font.setPixelSize(pixels);
        const QRectF bounds = QFontMetricsF(font).tightBoundingRect(text);
        if (bounds.width() <= area.width() && bounds.height() <= area.height())
            break;
    }
    font.setPixelSize(pixels);
    return font;
}

// Draws `text` centred on its ink, not on the font's line box.
void drawCentred(QPainter& painter, const QString& text, const QRect& area)
{
    const QFont font = fittedFont(text, area);
    painter.setFont(font);
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    const QPointF origin = QPointF(area.center()) + QPointF(0.5, 0.5) - ink.center();
    painter.drawText(origin, text);
}

Drawing glyph(const QString& text, double share = 0.82)
{
    return [text, share](QPainter& painter, const QRect& full) {
        const int side = static_cast<int>(std::min(full.width(), full.height()) * share);
        QRect area(0, 0, text.size() > 1 ? static_cast<int>(full.width() * 0.92) : side, side);
        area.moveCenter(full.center());
        drawCentred(painter, text, area);
    };
}

Drawing beats(int count)
{
    return [count](QPainter& painter, const QRect& full) {
        const double radius = full.height() * 0.16;
        const double gap = radius * 3.2;
        const double firstX = full.center().x() + 0.5 - gap * (count - 1) / 2.0;
        for (int i = 0; i < count; ++i)
            painter.drawEllipse(QPointF(firstX + gap * i, full.center().y() + 0.5), radius, radius);
    };
}

Drawing title()
{
    return [](QPainter& painter, const QRect& full) {
        QRect area(0, 0, static_cast<int>(full.width() * 0.84), full.height() / 4);
        area.moveCenter(full.center());
        drawCentred(painter, QStringLiteral("よみばん"), area);
    };
}

// An 8-bit bitmap with BI_RLE8 compression: rows bottom-up, each a list of
// (count, index) runs closed by an end-of-line mark.
QByteArray rle8Bitmap(const QImage& coverage, const Look& look)
{
    QByteArray pixels;
    for (int y = coverage.height() - 1; y >= 0; --y) {
        const uchar* row = coverage.constScanLine(y);
        for (int x = 0; x < coverage.width();) {
            int run = 1;
            while (x + run < coverage.width() && run < 255 && row[x + run] == row[x])
                ++run;
            pixels.append(static_cast<char>(run));
            pixels.append(static_cast<char>(row[x]));
            x += run;
        }
        pixels.append('\0').append('\0');
    }
    pixels.append('\0').append('\1');

    const auto blend = [&](int level, int shift) {
        const auto from = static_cast<int>((look.background >> shift) & 0xffU);
        const auto to = static_cast<int>((look.ink >> shift) & 0xffU);
        return static_cast<char>(from + (to - from) * level / 255);
    };
    QByteArray palette;
    for (int level = 0; level < 256; ++level)
        palette.append(blend(level, 0))
            .append(blend(level, 8))
            .append(blend(level, 16))
            .append('\0');

    const auto le32 = [](QByteArray& out, quint32 value) {
        out.append(reinterpret_cast<const char*>(&(value = qToLittleEndian(value))), 4);
    };
    const auto le16 = [](QByteArray& out, quint16 value) {
        out.append(reinterpret_cast<const char*>(&(value = qToLittleEndian(value))), 2);
    };
    const quint32 offset = 14 + 40 + palette.size();
    QByteArray file("BM");
    le32(file, offset + pixels.size());
    le32(file, 0);
    le32(file, offset);
    le32(file, 40);
    le32(file, static_cast<quint32>(coverage.width()));
    le32(file, static_cast<quint32>(coverage.height()));
    le16(file, 1);
    le16(file, 8);
    le32(file, 1); // BI_RLE8
    le32(file, static_cast<quint32>(pixels.size()));
    le32(file, 3780); // 96 dpi
    le32(file, 3780);
    le32(file, 256);
    le32(file, 0);
    return file + palette + pixels;
}

bool writePicture(const QDir& folder, const QString& name, const Look& look, const Drawing& draw)
{
    QImage canvas(pictureWidth, pictureHeight, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        QPen pen(Qt::white);
        painter.setPen(pen);
        if (draw)
            draw(painter, canvas.rect());
    }
    QImage coverage = canvas.convertToFormat(QImage::Format_Grayscale8);
    QFile file(folder.filePath(name + QStringLiteral(".bmp")));
    if (!file.open(QIODevice::WriteOnly) || file.write(rle8Bitmap(coverage, look)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

QStringList kanaFrameNames()
{
    QStringList names;
    const auto addRange = [&](char16_t first, char16_t last) {
        for (char16_t c = first; c <= last; ++c)
            names << QString(QChar(c));
    };
    addRange(u'ぁ', u'ゖ');
    addRange(u'ゝ', u'ゞ');
    addRange(u'ァ', u'ヺ');
    addRange(u'ー', u'ヾ');
    names << QStringLiteral("。");

    // Morae of a kana and the small kana Japanese writes after it.
    const QStringList combinations = {
        QStringLiteral("きぎしじちぢにひびぴみりてでふゔ|ゃゅょ"),
        QStringLiteral("いうゔしじちぢきふ|ぇ"),
        QStringLiteral("うゔてでふすず|ぃ"),
        QStringLiteral("とど|ぅ"),
        QStringLiteral("うゔふくぐ|ぁ"),
        QStringLiteral("うゔふくぐ|ぉ"),
    };
    const auto toKatakana = [](QChar c) { return QChar(c.unicode() + (u'ア' - u'あ')); };
    for (const QString& line : combinations) {
        const QStringList parts = line.split(u'|');
        for (const QChar base : parts[0]) {
            for (const QChar small : parts[1]) {
                names << QString(base) + small;
                // The same morae after katakana: キゃ is one mora, since only
                // the hiragana small kana join.
                names << QString(toKatakana(base)) + small;
            }
        }
    }
    names.removeDuplicates();
    return names;
}

int writePngCopies(const QString& from, const QString& to)
{
    const QDir source(from);
    QDir target(to);
    if (!target.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(to));
        return 1;
    }
    const QStringList bitmaps = source.entryList({QStringLiteral("*.bmp")}, QDir::Files);
    if (bitmaps.isEmpty()) {
        std::fprintf(stderr, "no bitmaps in %s\n", qPrintable(from));
        return 1;
    }
    for (const QString& file : bitmaps) {
        const QImage picture(source.filePath(file));
        const QString name = file.chopped(4);
        const QString png = QString::fromLatin1(name.toUtf8().toHex().toUpper()) + ".png";
        if (picture.isNull() || !picture.save(target.filePath(png), "PNG")) {
            std::fprintf(stderr, "cannot convert %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--png"))
        return writePngCopies(args[2], args[3]);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [FONT_FILE]\n", argv[0]);
        return 2;
    }

    g_family = QStringLiteral("Noto Sans CJK JP");
    if (args.size() > 2) {
        const int id = QFontDatabase::addApplicationFont(args[2]);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            std::fprintf(stderr, "cannot load the font %s\n", qPrintable(args[2]));
            return 1;
        }
        g_family = families.first();
        for (const QString& family : families) {
            if (family.contains(QStringLiteral("JP")))
                g_family = family;
        }
    }

    QDir folder(args[1]);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args[1]));
        return 1;
    }

    bool ok = true;
    for (const QString& name : kanaFrameNames()) {
        // 、 is the blank between morae and doubles as the comma: plain white.
        ok = writePicture(folder, name, kanaLook, glyph(name)) && ok;
    }
    ok = writePicture(folder, QStringLiteral("、"), kanaLook, nullptr) && ok;
    ok = writePicture(folder, QStringLiteral("題"), titleLook, title()) && ok;
    ok = writePicture(folder, QStringLiteral("始"), startLook, glyph(QStringLiteral("始"), 0.7)) &&
         ok;
    ok =
        writePicture(folder, QStringLiteral("終"), endLook, glyph(QStringLiteral("終"), 0.7)) && ok;
    ok = writePicture(folder, QStringLiteral("壱"), beatLook, beats(1)) && ok;
    ok = writePicture(folder, QStringLiteral("弐"), beatLook, beats(2)) && ok;
    ok = writePicture(folder, QStringLiteral("次"), nextLook, glyph(QStringLiteral("次"), 0.7)) &&
         ok;
    return ok ? 0 : 1;
}
