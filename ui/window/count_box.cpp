#include "ui/window/count_box.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

namespace yomiban {

namespace {

// QLineEdit keeps this many pixels free on either side of its text.
constexpr int lineEditMargin = 2;

} // namespace

CountBox::CountBox(QWidget* parent) : QLineEdit(parent)
{
    // textEdited comes only from the user, never from setText().
    connect(this, &QLineEdit::textEdited, this, &CountBox::keepTypedTextShort);
    connect(this, &QLineEdit::textChanged, this, &CountBox::fitText);
}

void CountBox::setCount(const QString& text)
{
    m_accepted = text;
    setText(text);
}

void CountBox::setDesignPointSize(qreal points)
{
    m_designPoints = points;
    fitText();
}

int CountBox::textRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * lineEditMargin;
}

void CountBox::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    fitText();
}

void CountBox::fitText()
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

void CountBox::keepTypedTextShort(const QString& text)
{
    // Deleting from a longer value the program wrote is always allowed.
    if (text.size() <= maxTypedLength || text.size() < m_accepted.size()) {
        m_accepted = text;
        return;
    }
    const int cursor = std::min<int>(cursorPosition() - 1, static_cast<int>(m_accepted.size()));
    setText(m_accepted);
    setCursorPosition(std::max(0, cursor));
}

} // namespace yomiban
