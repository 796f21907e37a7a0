#include "ui/frames/frame_presenter.h"

#include "ui/frames/frame_source.h"
#include "ui/frames/frame_view.h"
#include "ui/timing/frame_timer.h"
#include "ui/timing/rhythm_log.h"

#include <QObject>
#include <algorithm>

namespace yomiban {

FramePresenter::FramePresenter(FrameTimer& timer)
    : m_timer(timer), m_rhythmLog(RhythmLog::fromEnvironment())
{
    if (m_rhythmLog) {
        QObject::connect(&m_timer, &FrameTimer::frameTimed, &m_timer, [this] {
            m_rhythmLog->frameShown(
                {m_timer.tickDue(), m_timer.tickWoke(), m_timer.tickShown(), m_timer.reanchored()});
            // The card's last frame comes after the stop that wrote the others.
            if (!m_timer.isActive())
                m_rhythmLog->flush();
        });
    }
}

FramePresenter::~FramePresenter() = default;

void FramePresenter::addView(FrameView& view)
{
    if (std::find(m_views.begin(), m_views.end(), &view) != m_views.end())
        return;
    m_views.push_back(&view);
    view.showSource(FrameSource(m_shown));
    if (m_countdown)
        view.showCountdown(*m_countdown);
    if (m_paused)
        view.showPaused(true);
    if (!m_next.isEmpty() && m_timer.isActive()) {
        view.prepare(FrameSource(m_next));
        view.prepareAfter(m_nextAfter, m_nextInterval);
    }
}

void FramePresenter::removeView(FrameView& view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), &view), m_views.end());
}

void FramePresenter::prepare(const Frame& frame)
{
    m_next = frame;
    m_nextAfter.clear();
    if (frame.isEmpty()) {
        for (FrameView* view : m_views)
            view->dropPrepared();
        return;
    }
    // Read once for every view; the source goes once each has its own copy
    // at its own size.
    const FrameSource source(frame);
    for (FrameView* view : m_views)
        view->prepare(source);
}

void FramePresenter::prepareAfter(const std::vector<Frame>& frames, int intervalMs)
{
    m_nextAfter = frames;
    m_nextInterval = intervalMs;
    for (FrameView* view : m_views)
        view->prepareAfter(frames, intervalMs);
}

void FramePresenter::show(const Frame& frame)
{
    m_shown = frame;
    m_countdown.reset();
    // The fixed pictures (始, 終, 題) and any frame not prepared are read
    // now, once for every view, and made ready in all before any shows it.
    std::optional<FrameSource> source;
    for (FrameView* view : m_views) {
        if (view->hasPrepared(frame))
            continue;
        if (!source)
            source.emplace(frame);
        view->prepare(*source);
    }
    for (FrameView* view : m_views) {
        if (!view->showPrepared(frame))
            view->showSource(source ? *source : FrameSource(frame));
    }
    m_timer.frameShown();
}

void FramePresenter::showCountdown(const Countdown::View& view)
{
    m_countdown = view;
    for (FrameView* frameView : m_views)
        frameView->showCountdown(view);
}

void FramePresenter::showPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    for (FrameView* view : m_views)
        view->showPaused(paused);
}

void FramePresenter::timerStopped()
{
    for (FrameView* view : m_views)
        view->dropPrepared();
    if (m_rhythmLog)
        m_rhythmLog->flush();
}

void FramePresenter::timerStarted()
{
    // Resuming after a pause: the frame due next was let go with the pause.
    const bool ready = std::all_of(m_views.begin(), m_views.end(), [this](const FrameView* view) {
        return view->hasPrepared(m_next);
    });
    if (!m_next.isEmpty() && !ready) {
        const std::vector<Frame> after = m_nextAfter;
        prepare(m_next);
        prepareAfter(after, m_nextInterval);
    }
}

} // namespace yomiban
