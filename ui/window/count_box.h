#pragma once

#include <QLineEdit>

namespace yomiban {

// The remaining-count box: the user may type at most three characters, while
// longer values written by the program (such as -10) are shown whole. A count
// too wide for the box at its font size is drawn smaller until it fits, so that
// no digit is ever cut off.
class CountBox : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int maxTypedLength = 3;

    explicit CountBox(QWidget* parent = nullptr);

    void setCount(const QString& text);
    // The point size the box is drawn at when its text fits.
    void setDesignPointSize(qreal points);
    // Room for the text inside the frame and the line edit's own margins.
    int textRoom() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void keepTypedTextShort(const QString& text);
    void fitText();

    QString m_accepted;
    qreal m_designPoints = 0;
};

} // namespace yomiban
