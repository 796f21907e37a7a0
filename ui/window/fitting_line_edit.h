#pragma once

#include <QLineEdit>

namespace yomiban {

// A line edit for a number in large digits: a text too wide for the box at
// its font size is drawn smaller until it fits, so that no digit is ever cut
// off (QLineEdit would scroll it out of sight instead).
class FittingLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit FittingLineEdit(QWidget* parent = nullptr);

    // The point size the box is drawn at when its text fits.
    void setDesignPointSize(qreal points);
    // Room for the text inside the frame and the line edit's own margins.
    int textRoom() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitText();

    qreal m_designPoints = 0;
};

} // namespace yomiban
