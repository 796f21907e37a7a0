#pragma once

#include "core/countdown.h"
#include "core/frame.h"
#include "ui/frames/frame_view.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace yomiban {

class FrameTimer;

// The reading as the pages in the hall show it: a view of the presenter like
// the picture box, that paints nothing but tells every page each frame a
// lead before it is due (or as soon as it is known, when that is later;
// several frames ahead at fast speeds), with
// the moment it is due on the program's clock. Never earlier: a page edited
// by a player learns a sound at most the lead before the hall sees it. The
// pages show it at that moment, whenever the message came. A frame that is
// shown later than announced (the program stalled) is corrected by a second
// message; a frame let go (a pause, Reset) is withdrawn.
//
// Messages, as JSON:
//   {"t":"pictures","src":[…]}                              every picture the deck can show
//   {"t":"frame","seq":N,"name":…,"src":…|null,"due":MS}   a frame and when it shows
//   {"t":"shown","seq":N,"at":MS}                            it showed at another time
//   {"t":"drop","seq":N}                                     it will not show
//   {"t":"countdown","text":…,"warned":B,"call":B}           the memorisation countdown
//   {"t":"blank","on":B}                                     the display window's blank
//   {"t":"paused","on":B}                                    the reading paused
class NetworkView : public QObject, public FrameView
{
    Q_OBJECT

public:
    // A shown frame that differs from its announced time by more than this
    // is corrected.
    static constexpr double correctionMs = 2.0;
    // How long before its time a frame is announced, at most: a phone saving
    // power gets its packets at the next beacon, every 102.4 ms, and a hall's
    // Wi-Fi adds a few tens of milliseconds. 150 ms is the smallest lead with
    // which pages behind such a network showed every frame on time (at 100 ms
    // 141 frames of 1575 were announced too late).
    static constexpr int defaultLeadMs = 150;

    // `send` gets every message for every page; `hasPicture` says whether a
    // frame's picture can be served.
    NetworkView(FrameTimer& timer, std::function<void(const QByteArray&)> send,
                std::function<bool(const Frame&)> hasPicture, QObject* parent = nullptr);

    // The program's monotonic clock in milliseconds (the pages' clock).
    static double nowMs();

    void prepare(const FrameSource& source) override;
    void prepareAfter(const std::vector<Frame>& frames, int intervalMs) override;
    // The pages need nothing read ahead: they fetch the picture themselves.
    bool hasPrepared(const Frame& /*frame*/) const override { return true; }
    bool showPrepared(const Frame& frame) override;
    void showSource(const FrameSource& source) override;
    void dropPrepared() override;
    void showCountdown(const Countdown::View& view) override;
    // The pictures of every frame the deck can show, for the pages to fetch
    // now; a page that comes later is told them first.
    void showDeckFrames(const std::vector<std::string>& names);
    void showBlank(bool on);
    void showPaused(bool on) override;
    void setLead(int milliseconds) { m_leadMs = milliseconds; }

    // What a page that connects now is sent: what the others show and the
    // frame to come.
    QList<QByteArray> stateForNewPage() const;

private:
    struct Announced
    {
        std::uint64_t sequence = 0;
        Frame frame;
        double dueMs = 0;
    };

    void queueAnnouncing();
    void announcePending();
    void showNow(const Frame& frame);
    // Withdraws the announced frames from the `first` on.
    void withdrawFrom(std::size_t first);
    QByteArray frameMessage(std::uint64_t sequence, const Frame& frame, double dueMs) const;

    FrameTimer& m_timer;
    std::function<void(const QByteArray&)> m_send;
    std::function<bool(const Frame&)> m_hasPicture;
    std::uint64_t m_sequence = 0;
    // Prepared, to be announced once the event that prepared it is over and
    // the schedule of its tick is final; the frames after it, and how long a
    // frame without a hold stays.
    std::optional<Frame> m_pending;
    std::vector<Frame> m_following;
    int m_intervalMs = 0;
    bool m_announceQueued = false;
    // Wakes announcePending() a lead before the pending frame is due.
    QTimer* m_announceTimer = nullptr;
    int m_leadMs = defaultLeadMs;
    // The frames announced and not yet shown: the first of m_pending and
    // m_following, in order.
    std::deque<Announced> m_announced;
    // What the pages show now.
    QByteArray m_shownMessage;
    std::optional<Countdown::View> m_countdown;
    QByteArray m_picturesMessage;
    bool m_blank = false;
    bool m_paused = false;
};

} // namespace yomiban
