#include "server/network_view.h"

#include "server/protocol/routes.h"
#include "ui/frames/frame_source.h"
#include "ui/timing/frame_timer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace yomiban {

namespace {

constexpr double nanosecondsPerMs = 1e6;

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

NetworkView::NetworkView(FrameTimer& timer, std::function<void(const QByteArray&)> send,
                         std::function<bool(const Frame&)> hasPicture, QObject* parent)
    : QObject(parent), m_timer(timer), m_send(std::move(send)), m_hasPicture(std::move(hasPicture)),
      m_announceTimer(new QTimer(this))
{
    m_announceTimer->setSingleShot(true);
    m_announceTimer->setTimerType(Qt::PreciseTimer);
    connect(m_announceTimer, &QTimer::timeout, this, &NetworkView::announcePending);
}

double NetworkView::nowMs()
{
    return static_cast<double>(FrameTimer::now()) / nanosecondsPerMs;
}

QByteArray NetworkView::frameMessage(std::uint64_t sequence, const Frame& frame, double dueMs) const
{
    QJsonObject message{{"t", "frame"},
                        {"seq", static_cast<double>(sequence)},
                        {"name", QString::fromStdString(frame.name)},
                        {"due", dueMs}};
    const auto path = hall::picturePathFor(frame.name);
    message.insert("src", path && m_hasPicture(frame) ? QJsonValue(QString::fromStdString(*path))
                                                      : QJsonValue());
    return json(message);
}

void NetworkView::prepare(const FrameSource& source)
{
    m_pending = source.frame();
    m_following.clear();
    queueAnnouncing();
}

void NetworkView::prepareAfter(const std::vector<Frame>& frames, int intervalMs)
{
    m_following = frames;
    m_intervalMs = intervalMs;
    queueAnnouncing();
}

void NetworkView::queueAnnouncing()
{
    if (std::exchange(m_announceQueued, true))
        return;
    // The tick (or command) that prepared it may still change when its frame
    // is due: a hold, a late tick. Announced once it is over.
    QMetaObject::invokeMethod(this, &NetworkView::announcePending, Qt::QueuedConnection);
}

void NetworkView::announcePending()
{
    m_announceQueued = false;
    if (!m_pending || !m_timer.isActive())
        return;
    // Each frame is due when the one before it has stayed its time; the
    // announced ones are corrected when the schedule moved (a late tick that
    // re-anchored it, a changed speed).
    const double now = nowMs();
    double due = static_cast<double>(m_timer.nextDue()) / nanosecondsPerMs;
    std::vector<const Frame*> upcoming{&*m_pending};
    for (const Frame& frame : m_following)
        upcoming.push_back(&frame);
    for (std::size_t i = 0; i < upcoming.size(); ++i) {
        const Frame& frame = *upcoming[i];
        if (i < m_announced.size() && !(m_announced[i].frame == frame))
            withdrawFrom(i);
        if (i < m_announced.size()) {
            Announced& announced = m_announced[i];
            if (std::abs(announced.dueMs - due) > correctionMs) {
                announced.dueMs = due;
                m_send(frameMessage(announced.sequence, frame, due));
            }
        } else {
            // Not before the lead: woken again then, when the due times are
            // looked up afresh.
            const double early = due - now - m_leadMs;
            if (early >= 1) {
                m_announceTimer->start(static_cast<int>(std::ceil(early)));
                return;
            }
            m_announced.push_back(Announced{++m_sequence, frame, due});
            m_send(frameMessage(m_sequence, frame, due));
        }
        due += frame.hold > 0 ? frame.hold : m_intervalMs;
    }
    withdrawFrom(upcoming.size());
}

void NetworkView::withdrawFrom(std::size_t first)
{
    while (m_announced.size() > first) {
        m_send(json({{"t", "drop"}, {"seq", static_cast<double>(m_announced.back().sequence)}}));
        m_announced.pop_back();
    }
}

bool NetworkView::showPrepared(const Frame& frame)
{
    showNow(frame);
    return true;
}

void NetworkView::showSource(const FrameSource& source)
{
    showNow(source.frame());
}

void NetworkView::showNow(const Frame& frame)
{
    // Each message is sent once the state it leaves is recorded: a page that
    // connects after it is sent that state (stateForNewPage()).
    const double now = nowMs();
    m_countdown.reset();
    // The next frames come with the next prepare().
    if (m_pending && *m_pending == frame) {
        m_pending.reset();
        m_following.clear();
        m_announceTimer->stop();
    }
    if (!m_announced.empty() && m_announced.front().frame == frame) {
        const Announced announced = m_announced.front();
        m_announced.pop_front();
        m_shownMessage = frameMessage(announced.sequence, frame, now);
        if (std::abs(now - announced.dueMs) > correctionMs) {
            m_send(json(
                {{"t", "shown"}, {"seq", static_cast<double>(announced.sequence)}, {"at", now}}));
        }
        return;
    }
    // A frame nobody knew was coming (始, 終, the title): now.
    m_shownMessage = frameMessage(++m_sequence, frame, now);
    withdrawFrom(0);
    m_send(m_shownMessage);
}

void NetworkView::dropPrepared()
{
    m_pending.reset();
    m_following.clear();
    m_announceTimer->stop();
    withdrawFrom(0);
}

void NetworkView::showCountdown(const Countdown::View& view)
{
    m_countdown = view;
    m_send(json({{"t", "countdown"},
                 {"text", QString::fromStdString(view.text)},
                 {"warned", view.warned},
                 {"call", view.call}}));
}

void NetworkView::showDeckFrames(const std::vector<std::string>& names)
{
    QJsonArray sources;
    for (const std::string& name : names) {
        const auto path = hall::picturePathFor(name);
        if (path && m_hasPicture(Frame{name, std::nullopt, 0}))
            sources.append(QString::fromStdString(*path));
    }
    m_picturesMessage = json({{"t", "pictures"}, {"src", sources}});
    m_send(m_picturesMessage);
}

void NetworkView::showBlank(bool on)
{
    m_blank = on;
    m_send(json({{"t", "blank"}, {"on", on}}));
}

void NetworkView::showPaused(bool on)
{
    m_paused = on;
    m_send(json({{"t", "paused"}, {"on", on}}));
}

QList<QByteArray> NetworkView::stateForNewPage() const
{
    QList<QByteArray> messages;
    if (!m_picturesMessage.isEmpty())
        messages << m_picturesMessage;
    // The countdown covers the frame under it, and a page would show that
    // frame, due in the past, over the countdown once it knew the clock: until
    // the countdown's next change, or for the whole of 始め. The frame after
    // the countdown is sent when it comes.
    if (!m_shownMessage.isEmpty() && !m_countdown)
        messages << m_shownMessage;
    if (m_countdown) {
        messages << json({{"t", "countdown"},
                          {"text", QString::fromStdString(m_countdown->text)},
                          {"warned", m_countdown->warned},
                          {"call", m_countdown->call}});
    }
    for (const Announced& announced : m_announced)
        messages << frameMessage(announced.sequence, announced.frame, announced.dueMs);
    messages << json({{"t", "blank"}, {"on", m_blank}})
             << json({{"t", "paused"}, {"on", m_paused}});
    return messages;
}

} // namespace yomiban
