#include "ui/system/fonts.h"

#include <QStringList>

namespace yomiban {

namespace {

// Japanese gothic faces that have a true bold weight come first: a bold drawn
// by thickening a regular face blurs the 48-point count and the captions. The
// pictures are drawn from Noto Sans CJK JP Bold as well.
QFont japaneseGothic()
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP"),
                      QStringLiteral("Yu Gothic"), QStringLiteral("Meiryo"),
                      QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")});
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

QFont gothicFont(qreal points)
{
    QFont font = japaneseGothic();
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

QFont uiFont()
{
    QFont font = japaneseGothic();
    font.setPointSizeF(QFont().pointSizeF());
    font.setBold(true); // one face for the whole window: see fonts.h
    return font;
}

} // namespace yomiban
