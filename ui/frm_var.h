#pragma once

#include <QDialog>

namespace yomiban {

// The version dialog: the program's name, version and rights notice. It does
// not block the main window.
class FrmVar : public QDialog
{
    Q_OBJECT

public:
    explicit FrmVar(QWidget* parent = nullptr);
};

} // namespace yomiban
