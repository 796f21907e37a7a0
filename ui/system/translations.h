#pragma once

class QCoreApplication;

namespace yomiban {

// Qt's own Japanese texts for its standard dialogs and buttons (the file
// dialog, OK, キャンセル), whatever the desktop's language: the program speaks
// only Japanese. Returns false when Qt's translations are not installed.
bool installJapaneseTranslations(QCoreApplication& application);

} // namespace yomiban
