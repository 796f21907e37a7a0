#include "ui/system/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace yomiban {

std::filesystem::path toPath(const QString& text)
{
    return std::filesystem::path(text.toStdU16String());
}

QString toQString(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

std::filesystem::path executableFolder()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return toPath(canonical.isEmpty() ? folder : canonical);
}

QString shippedDecksFolder(const std::filesystem::path& programFolder)
{
    const QDir programDir(toQString(programFolder));
    for (const QString& candidate :
         {QStringLiteral("decks"), QStringLiteral("../../share/yomiban/decks")}) {
        QString folder = QDir::cleanPath(programDir.filePath(candidate));
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

} // namespace yomiban
