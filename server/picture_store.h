#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace yomiban {

// The pictures as the page shows them: PNG, which every browser shows,
// converted once from the picture folder and kept. A thread of its own
// converts the whole folder when the server starts, so that no page's request
// costs the frame timer's thread a conversion.
class PictureStore
{
public:
    explicit PictureStore(std::filesystem::path programFolder);
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // Starts converting every picture of the folder, if not yet done.
    void convertAll();
    // The PNG of the frame's picture; nothing when the frame has none (its
    // name is unsafe, or the file is missing or unreadable).
    std::optional<QByteArray> png(const std::string& frameName);

private:
    std::optional<QByteArray> convert(const std::string& frameName) const;

    std::filesystem::path m_programFolder;
    std::mutex m_mutex;
    // Frame name (UTF-8) → PNG; an empty array for a frame without a picture.
    QHash<QByteArray, QByteArray> m_converted;
    std::thread m_worker;
};

} // namespace yomiban
