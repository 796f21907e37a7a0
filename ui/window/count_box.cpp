#include "ui/window/count_box.h"

#include <algorithm>

namespace yomiban {

CountBox::CountBox(QWidget* parent) : FittingLineEdit(parent)
{
    // textEdited comes only from the user, never from setText().
    connect(this, &QLineEdit::textEdited, this, &CountBox::keepTypedTextShort);
}

void CountBox::setCount(const QString& text)
{
    m_accepted = text;
    setText(text);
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
