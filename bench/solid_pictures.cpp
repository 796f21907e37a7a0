#include "bench/solid_pictures.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdio>

namespace {

constexpr int width = 720;
constexpr int height = 671;

// A one-colour 8-bit bitmap with BI_RLE8 compression, as pictures/make_pictures
// writes them: each row runs of at most 255 pixels and an end-of-line mark.
QByteArray solidBitmap(quint32 rgb)
{
    QByteArray pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 255) {
            pixels.append(static_cast<char>(std::min(255, width - x)));
            pixels.append('\0');
        }
        pixels.append('\0').append('\0');
    }
    pixels.append('\0').append('\1');

    QByteArray palette(256 * 4, '\0');
    palette[0] = static_cast<char>(rgb & 0xffU);
    palette[1] = static_cast<char>((rgb >> 8) & 0xffU);
    palette[2] = static_cast<char>((rgb >> 16) & 0xffU);

    const auto le32 = [](QByteArray& out, quint32 value) {
        out.append(reinterpret_cast<const char*>(&(value = qToLittleEndian(value))), 4);
    };
    const auto le16 = [](QByteArray& out, quint16 value) {
        out.append(reinterpret_cast<const char*>(&(value = qToLittleEndian(value))), 2);
    };
    const auto offset = static_cast<quint32>(14 + 40 + palette.size());
    QByteArray file("BM");
    le32(file, offset + static_cast<quint32>(pixels.size()));
    le32(file, 0);
    le32(file, offset);
    le32(file, 40);
    le32(file, width);
    le32(file, height);
    le16(file, 1);
    le16(file, 8);
    le32(file, 1); // BI_RLE8
    le32(file, static_cast<quint32>(pixels.size()));
    le32(file, 3780);
    le32(file, 3780);
    le32(file, 256);
    le32(file, 0);
    return file + palette + pixels;
}

} // namespace

QString benchmarkCard()
{
    QString card;
    for (int i = 0; i < 5; ++i)
        card += QStringLiteral("あいうえおかきくけこ");
    return card;
}

bool writeSolidPictures(const QString& folder)
{
    QDir().mkpath(folder);
    for (const SolidPicture& picture : solidPictures) {
        QFile file(folder + "/" + QString::fromUtf8(picture.name) + ".bmp");
        if (!file.open(QIODevice::WriteOnly) || file.write(solidBitmap(picture.rgb)) < 0)
            return false;
    }
    QFile deck(folder + "/TEST.krt");
    return deck.open(QIODevice::WriteOnly) && deck.write(benchmarkCard().toUtf8() + "\r\n") > 0;
}

int printSolidColours()
{
    for (const SolidPicture& picture : solidPictures)
        std::printf("%06X %s\n", static_cast<unsigned>(picture.rgb), picture.name);
    return 0;
}
