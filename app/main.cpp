#include "frm_yomiban.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yomiban"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    yomiban::FrmYomiban window;
    window.show();
    return QApplication::exec();
}
