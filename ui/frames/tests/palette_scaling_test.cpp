#include "ui/frames/palette_scaling.h"

#include <QImage>
#include <QTest>
#include <algorithm>

using namespace yomiban;

// The small preset's pictures are shrunk straight from their 8-bit pixels.
class PaletteScalingTest : public QObject
{
    Q_OBJECT

private slots:
    void shrinkingFromAPaletteAveragesAsQtDoes_data();
    void shrinkingFromAPaletteAveragesAsQtDoes();
};

void PaletteScalingTest::shrinkingFromAPaletteAveragesAsQtDoes_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("a shipped picture into the 800×600 box") << QSize(720, 671) << QSize(501, 510);
    QTest::newRow("to less than half") << QSize(720, 671) << QSize(300, 200);
    QTest::newRow("one way only") << QSize(33, 17) << QSize(33, 5);
}

void PaletteScalingTest::shrinkingFromAPaletteAveragesAsQtDoes()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    // Stripes and a gradient in a palette of 256 colours.
    QImage picture(from, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette << qRgb(i, 255 - i, (i * 7) % 256);
    picture.setColorTable(palette);
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x)
            picture.setPixel(x, y, static_cast<uint>((x % 3 == 0 ? 255 : x + y) % 256));

    QVERIFY(canShrinkFromPalette(picture, to));
    const QImage shrunk = shrinkFromPalette(picture, to);
    const QImage expected = picture.convertToFormat(QImage::Format_RGB32)
                                .scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(shrunk.size(), to);
    QCOMPARE(shrunk.format(), QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < to.height(); ++y) {
        for (int x = 0; x < to.width(); ++x) {
            const QRgb a = shrunk.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    // Qt rounds its weights to fixed point; the averages agree to a few steps.
    QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));
}

QTEST_MAIN(PaletteScalingTest)
#include "palette_scaling_test.moc"
