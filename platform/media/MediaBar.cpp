/*
 * Turns clicks on a row of tool buttons into commands on a MediaView. A click goes out through
 * m_view, and the view's signals come back to refresh(), which sets the enabled state of the
 * buttons. No playback state is stored here.
 */
#include "platform/media/MediaBar.h"

#include "platform/media/MediaView.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace orv {

MediaBar::MediaBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // The click handler reads m_view when it runs, so the buttons need no new connections when
    // attach() changes the view.
    auto button = [&](const char *name, const QString &hint, QStyle::StandardPixmap icon, void (MediaView::*command)()) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        layout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, command] {
            if (m_view)
                (m_view->*command)();
        });
        return b;
    };
    m_play = button("PlayBtn", QStringLiteral("Play"), QStyle::SP_MediaPlay, &MediaView::play);
    m_pause = button("PauseBtn", QStringLiteral("Pause"), QStyle::SP_MediaPause, &MediaView::pause);
    m_stop = button("StopBtn", QStringLiteral("Stop"), QStyle::SP_MediaStop, &MediaView::stop);
    m_next = button("NextBtn", QStringLiteral("Next"), QStyle::SP_MediaSkipForward, &MediaView::next);
    m_previous = button("PrevBtn", QStringLiteral("Previous"), QStyle::SP_MediaSkipBackward, &MediaView::previous);
    m_step = button("StepBtn", QStringLiteral("Step"), QStyle::SP_MediaSeekForward, &MediaView::step);
    m_back = button("BackBtn", QStringLiteral("Back"), QStyle::SP_MediaSeekBackward, &MediaView::back);
    layout->addStretch();
    refresh();
}

void MediaBar::attach(MediaView *view)
{
    // Drops the connections to the old view; attaching the same view twice would otherwise refresh
    // twice per signal.
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view) {
        connect(m_view, &MediaView::playableChanged, this, &MediaBar::refresh);
        connect(m_view, &MediaView::stateChanged, this, &MediaBar::refresh);
        connect(m_view, &QObject::destroyed, this, [this] {
            // Cleared before refresh(), which would otherwise call into an object that is being
            // destroyed.
            m_view = nullptr;
            refresh();
        });
    }
    refresh();
}

bool MediaBar::isActive() const
{
    // These three are enough: a playable clip has either Play or Pause enabled.
    return m_play->isEnabled() || m_pause->isEnabled() || m_stop->isEnabled();
}

void MediaBar::refresh()
{
    const bool playable = m_view && m_view->isPlayable();
    const bool playing = playable && m_view->isPlaying();
    // A playing clip gets Pause and Stop, a paused one Play and Stop, a stopped one Play alone.
    m_play->setEnabled(playable && !playing);
    m_pause->setEnabled(playing);
    m_stop->setEnabled(playable && (playing || m_view->isPaused()));
    for (QToolButton *b : {m_next, m_previous, m_step, m_back})
        b->setEnabled(playable);
}

} // namespace orv
