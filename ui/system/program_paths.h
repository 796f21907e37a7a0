#pragma once

#include <QString>
#include <filesystem>

namespace yomiban {

// Where the program finds its files. The install rules put them there:
// app/CMakeLists.txt installs the program in <prefix>/lib/yomiban/ (with a link
// in <prefix>/bin/), pictures/CMakeLists.txt its picture folder "50" beside it,
// decks/CMakeLists.txt the decks in <prefix>/share/yomiban/decks/. In the build
// tree the program, "50" and "decks" all lie in build/<preset>/app/.

// The folder that holds the running executable, links resolved.
std::filesystem::path executableFolder();

// The decks that come with the program, in the build tree or installed; an
// empty text when neither exists.
QString shippedDecksFolder(const std::filesystem::path& programFolder);

std::filesystem::path toPath(const QString& text);
QString toQString(const std::filesystem::path& path);

} // namespace yomiban
