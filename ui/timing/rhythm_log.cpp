#include "ui/timing/rhythm_log.h"

#include <QFile>

namespace yomiban {

RhythmLog::RhythmLog(QString path) : m_path(std::move(path))
{
    // A card is at most a few hundred frames: no allocation during one.
    m_entries.reserve(1024);
}

RhythmLog::~RhythmLog()
{
    flush();
}

std::unique_ptr<RhythmLog> RhythmLog::fromEnvironment()
{
    const QString path = qEnvironmentVariable("YOMIBAN_RHYTHM_LOG");
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<RhythmLog>(path);
}

void RhythmLog::frameShown(const Entry& entry)
{
    m_entries.push_back(entry);
}

void RhythmLog::flush()
{
    if (m_entries.empty())
        return;
    QFile file(m_path);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        QByteArray lines;
        for (const Entry& entry : m_entries)
            lines += QByteArray::number(entry.due) + ' ' + QByteArray::number(entry.woke) + ' ' +
                     QByteArray::number(entry.painted) + (entry.reanchored ? " R\n" : "\n");
        file.write(lines);
    }
    m_entries.clear();
}

} // namespace yomiban
