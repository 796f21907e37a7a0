// The icons installed for the desktop are the window's own drawing: every
// bitmap the window icon holds is, pixel for pixel, the installed bitmap of
// that size, and the scalable icon renders as the largest bitmap.

#include "ui/system/program_icon.h"

#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>
#include <algorithm>
#include <cstdlib>

namespace {

QString iconFile(const QString& name)
{
    return QStringLiteral(YOMIBAN_ICONS_DIR "/") + name;
}

} // namespace

class ProgramIconTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void bitmapsAreTheWindowIcon_data();
    void bitmapsAreTheWindowIcon();
    void scalableIconIsTheSameDrawing();
};

void ProgramIconTest::bitmapsAreTheWindowIcon_data()
{
    QTest::addColumn<int>("side");
    for (const int side : {16, 32, 48, 64})
        QTest::addRow("%d px", side) << side;
}

void ProgramIconTest::bitmapsAreTheWindowIcon()
{
    QFETCH(int, side);
    const QImage installed(iconFile(QStringLiteral("%1.png").arg(side)));
    QCOMPARE(installed.size(), QSize(side, side));
    // Straight alpha on both sides, as PNG stores it.
    const QImage window = yomiban::programIcon()
                              .pixmap(QSize(side, side))
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(window, installed.convertToFormat(QImage::Format_ARGB32));
}

void ProgramIconTest::scalableIconIsTheSameDrawing()
{
    QSvgRenderer svg(iconFile(QStringLiteral("scalable.svg")));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBox(), QRect(0, 0, 256, 256));

    QImage rendered(256, 256, QImage::Format_ARGB32);
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    svg.render(&painter);
    painter.end();
    const QImage bitmap =
        QImage(iconFile(QStringLiteral("256.png"))).convertToFormat(QImage::Format_ARGB32);

    // The two renderers may smooth an edge differently, nothing more.
    int differing = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb a = rendered.pixel(x, y);
            const QRgb b = bitmap.pixel(x, y);
            const int difference =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (difference > 48)
                ++differing;
        }
    }
    qInfo("%d of 65536 pixels differ", differing);
    QVERIFY2(differing < 256 * 256 / 100, qPrintable(QString::number(differing)));
}

QTEST_MAIN(ProgramIconTest)
#include "program_icon_test.moc"
