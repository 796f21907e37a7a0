#include "ui/window/fitting_line_edit.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

namespace yomiban {

namespace {

// QLineEdit keeps this many pixels free on either side of its text.
constexpr int lineEditMargin = 2;

} // namespace

FittingLineEdit::FittingLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &FittingLineEdit::fitText);
}

void FittingLineEdit::setDesignPointSize(qreal points)
{
    m_designPoints = points;
    fitText();
}

int FittingLineEdit::textRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * lineEditMargin;
}

void FittingLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    fitText();
}

void FittingLineEdit::fitText()
{
    if (m_designPoints <= 0)
        return;
    QFont fitted = font();
    // Two pixels on either side keep the digits off the frame.
    const int room = textRoom() - 4;
    for (qreal points = m_designPoints; points > 6; points -= 0.25) {
        fitted.setPointSizeF(points);
        if (QFontMetrics(fitted).horizontalAdvance(text()) <= room)
            break;
    }
    if (fitted != font())
        setFont(fitted);
}

} // namespace yomiban
