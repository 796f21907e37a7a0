#pragma once

#include "ui/window/fitting_line_edit.h"

namespace yomiban {

// The remaining-count box: the user may type at most three characters, while
// longer values written by the program (such as -10) are shown whole, drawn
// smaller when they would not fit.
class CountBox : public FittingLineEdit
{
    Q_OBJECT

public:
    static constexpr int maxTypedLength = 3;

    explicit CountBox(QWidget* parent = nullptr);

    void setCount(const QString& text);

private:
    void keepTypedTextShort(const QString& text);

    QString m_accepted;
};

} // namespace yomiban
