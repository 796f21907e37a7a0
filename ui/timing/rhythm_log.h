#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace yomiban {

// When YOMIBAN_RHYTHM_LOG names a file, the window appends to it, for every
// frame a tick shows, the time the frame was due, the time the tick woke and
// the time its paint was done (nanoseconds of the monotonic clock), and a
// fourth field "R" when the frame came so late that the schedule went on from
// it (one frame a line): what bench/run measures the rhythm from, and what a
// player can send when the pace feels wrong. The lines are kept in memory during a card and written
// when the timer stops, so that the log costs the ticks nothing measurable.
class RhythmLog
{
public:
    explicit RhythmLog(QString path);
    ~RhythmLog();
    RhythmLog(const RhythmLog&) = delete;
    RhythmLog& operator=(const RhythmLog&) = delete;

    // The log the environment asks for, or none.
    static std::unique_ptr<RhythmLog> fromEnvironment();

    struct Entry
    {
        std::int64_t due = 0;
        std::int64_t woke = 0;
        std::int64_t painted = 0;
        bool reanchored = false;
    };

    void frameShown(const Entry& entry);
    void flush();

private:
    QString m_path;
    std::vector<Entry> m_entries;
};

} // namespace yomiban
