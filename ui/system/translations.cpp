#include "ui/system/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace yomiban {

bool installJapaneseTranslations(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    // qt_ja covers every module's dialogs; qtbase_ja alone is enough for ours.
    for (const char* catalogue : {"qt", "qtbase"}) {
        if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan),
                             QString::fromLatin1(catalogue), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

} // namespace yomiban
