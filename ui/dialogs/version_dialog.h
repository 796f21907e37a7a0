#pragma once

#include <QDialog>

namespace yomiban {

// The version dialog: the program's name, version and rights notice. It does
// not block the main window.
class VersionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit VersionDialog(QWidget* parent = nullptr);

    // The second line: the program's version as this build has it.
    static QString versionLine();
};

} // namespace yomiban
