#pragma once
// The media-player bar under a media view: play, pause, stop, next (to the end), previous
// (to the start), step and back (one frame). Its buttons answer only while the view holds
// a clip that the back end can play; otherwise the bar stays idle.
#include <QWidget>

class QToolButton;

namespace orv {

class MediaView;

class MediaBar : public QWidget {
    Q_OBJECT
public:
    explicit MediaBar(QWidget *parent = nullptr);
    // The view the buttons work on (null detaches the bar).
    void attach(MediaView *view);
    MediaView *view() const { return m_view; }
    // True while any button answers.
    bool isActive() const;

private:
    void refresh();

    MediaView *m_view = nullptr;
    QToolButton *m_play, *m_pause, *m_stop, *m_next, *m_previous, *m_step, *m_back;
};

} // namespace orv
