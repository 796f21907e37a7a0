#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace yomiban {

// The pictures as the page shows them: PNG, which every browser shows,
// converted once from the picture folder and kept. The folder's names are
// read once, when the server starts: a picture is looked up only among them,
// so that a made-up name costs no file system call and no memory. A thread of
// its own converts the whole folder, so that a page's request rarely waits
// for a conversion.
class PictureStore
{
public:
    explicit PictureStore(std::filesystem::path programFolder);
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // Reads the folder's names and starts converting its pictures, if not yet done.
    void convertAll();
    // Whether the folder has a picture for the frame (converted or not yet).
    bool has(const std::string& frameName) const;
    // The PNG of the frame's picture; nothing when the frame has none (its
    // name is unsafe, or the file is missing or unreadable).
    std::optional<QByteArray> png(const std::string& frameName);

private:
    std::optional<QByteArray> convert(const std::string& frameName) const;

    std::filesystem::path m_programFolder;
    mutable std::mutex m_mutex;
    // The folder's pictures by frame name (UTF-8).
    QSet<QByteArray> m_names;
    // Frame name → PNG; an empty array for a picture that cannot be read.
    QHash<QByteArray, QByteArray> m_converted;
    std::thread m_worker;
};

} // namespace yomiban
