#include "server/picture_store.h"

#include "core/frames.h"
#include "ui/system/program_paths.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>

namespace yomiban {

PictureStore::PictureStore(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder))
{
}

PictureStore::~PictureStore()
{
    if (m_worker.joinable())
        m_worker.join();
}

void PictureStore::convertAll()
{
    if (m_worker.joinable())
        return;
    const QDir folder(toQString(m_programFolder / std::string(pictureFolderName)));
    const QStringList files = folder.entryList({QStringLiteral("*.bmp")}, QDir::Files);
    {
        const std::lock_guard lock(m_mutex);
        for (const QString& file : files)
            m_names.insert(file.chopped(4).toUtf8());
    }
    m_worker = std::thread([this, files] {
        for (const QString& file : files) {
            const std::string name = file.chopped(4).toStdString();
            {
                const std::lock_guard lock(m_mutex);
                if (m_converted.contains(QByteArray::fromStdString(name)))
                    continue;
            }
            const auto png = convert(name);
            const std::lock_guard lock(m_mutex);
            m_converted.insert(QByteArray::fromStdString(name), png.value_or(QByteArray()));
        }
    });
}

bool PictureStore::has(const std::string& frameName) const
{
    const QByteArray key = QByteArray::fromStdString(frameName);
    const std::lock_guard lock(m_mutex);
    const auto converted = m_converted.constFind(key);
    return m_names.contains(key) && (converted == m_converted.constEnd() || !converted->isEmpty());
}

std::optional<QByteArray> PictureStore::png(const std::string& frameName)
{
    const QByteArray key = QByteArray::fromStdString(frameName);
    {
        const std::lock_guard lock(m_mutex);
        if (!m_names.contains(key))
            return std::nullopt;
        const auto found = m_converted.constFind(key);
        if (found != m_converted.constEnd()) {
            if (found->isEmpty())
                return std::nullopt;
            return *found;
        }
    }
    // One of the folder's pictures, not converted yet: at most once a name.
    auto png = convert(frameName);
    const std::lock_guard lock(m_mutex);
    m_converted.insert(key, png.value_or(QByteArray()));
    return png;
}

std::optional<QByteArray> PictureStore::convert(const std::string& frameName) const
{
    // The same guard as the program's own frames: a name that could reach
    // outside the picture folder has no picture.
    const Frame frame = makeFrame(m_programFolder, frameName);
    if (!frame.picture)
        return std::nullopt;
    QImageReader reader(toQString(*frame.picture));
    const QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

} // namespace yomiban
