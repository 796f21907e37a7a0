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
    const double due = static_cast<double>(m_timer.nextDue()) / nanosecondsPerMs;
    // Not before the lead: woken again then, when the due time is looked up
    // afresh (a changed speed moves it).
    const double early = due - nowMs() - m_leadMs;
    if (early >= 1) {
        m_announceTimer->start(static_cast<int>(std::ceil(early)));
        return;
    }
    const Frame frame = *std::exchange(m_pending, std::nullopt);
    m_announced = Announced{++m_sequence, frame, due};
    m_send(frameMessage(m_announced->sequence, frame, due));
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
    if (m_announced && m_announced->frame == frame) {
        const Announced announced = *std::exchange(m_announced, std::nullopt);
        m_shownMessage = frameMessage(announced.sequence, frame, now);
        if (std::abs(now - announced.dueMs) > correctionMs) {
            m_send(json(
                {{"t", "shown"}, {"seq", static_cast<double>(announced.sequence)}, {"at", now}}));
        }
        return;
    }
    // A frame nobody knew was coming (始, 終, the title): now.
    const std::optional<Announced> withdrawn = std::exchange(m_announced, std::nullopt);
    if (m_pending && *m_pending == frame) {
        m_pending.reset();
        m_announceTimer->stop();
    }
    m_shownMessage = frameMessage(++m_sequence, frame, now);
    if (withdrawn)
        m_send(json({{"t", "drop"}, {"seq", static_cast<double>(withdrawn->sequence)}}));
    m_send(m_shownMessage);
}

void NetworkView::dropPrepared()
{
    m_pending.reset();
    m_announceTimer->stop();
    if (const std::optional<Announced> withdrawn = std::exchange(m_announced, std::nullopt))
        m_send(json({{"t", "drop"}, {"seq", static_cast<double>(withdrawn->sequence)}}));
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
    if (m_announced)
        messages << frameMessage(m_announced->sequence, m_announced->frame, m_announced->dueMs);
    messages << json({{"t", "blank"}, {"on", m_blank}})
             << json({{"t", "paused"}, {"on", m_paused}});
    return messages;
}

} // namespace yomiban
