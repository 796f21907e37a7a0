#include "fonts.h"

#include <QStringList>

namespace yomiban {

namespace {

QFont japaneseGothic()
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic"),
                      QStringLiteral("TakaoPGothic"), QStringLiteral("Yu Gothic"),
                      QStringLiteral("Meiryo")});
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
    return font;
}

} // namespace yomiban
