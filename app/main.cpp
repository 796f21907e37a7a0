#include "ui/main_window.h"
#include "ui/translations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yomiban"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    yomiban::installJapaneseTranslations(app);

    yomiban::MainWindow window;
    window.show();
    return QApplication::exec();
}
