#pragma once
// Shows stored graphic data: a picture of a format the picture loader knows, stretched over
// the view (a damaged one shows nothing), or else a media clip. A clip is played from a
// temporary file in the folder the owner names; the file is removed when the data changes
// and when the view goes. By default a clip plays at once and is replayed when it ends;
// with auto-play off it waits for the controls of a media bar (MediaBar.h).
//
// A clip that the installed media back end cannot play (an unknown or damaged clip, or a
// back end without any decoders) is kept but never playable: the view then has nothing to
// show and its media bar stays idle.
#include <QByteArray>
#include <QString>
#include <QWidget>

class QLabel;
class QMediaPlayer;
class QStackedLayout;
class QVideoWidget;

namespace orv {

class MediaView : public QWidget {
    Q_OBJECT
public:
    explicit MediaView(QWidget *parent = nullptr);
    ~MediaView() override;

    // The folder for the temporary clip files (it must exist).
    void setTempFolder(const QString &folder) { m_tempFolder = folder; }
    const QString &tempFolder() const { return m_tempFolder; }
    // Whether a clip starts (and loops) as soon as it is shown; true by default.
    void setAutoPlay(bool on) { m_autoPlay = on; }

    // Shows `data`; empty data shows nothing.
    void setData(const QByteArray &data);
    void clear() { setData(QByteArray()); }
    // Plays the clip shown from its start (nothing for a picture).
    void replay();

    bool isPicture() const { return m_kind == Picture; }
    bool isClip() const { return m_kind == Clip; }
    // The clip's temporary file; empty for a picture or nothing.
    const QString &clipFile() const { return m_clipFile; }
    QLabel *pictureLabel() const { return m_picture; }

    // True once the back end has loaded the clip without error.
    bool isPlayable() const { return m_playable; }
    bool isPlaying() const;
    bool isPaused() const;
    qint64 position() const;
    qint64 duration() const;
    // The media bar's commands; nothing happens while the clip is not playable.
    void play();
    void pause();
    void stop();
    void next();     // to the end of the clip
    void previous(); // to its start
    void step();     // one frame forward
    void back();     // one frame back
    // The length of one frame in milliseconds (from the clip's frame rate; 40 without one).
    qint64 frameLength() const;

    // True when the installed media back end can decode any kind of clip at all.
    static bool backEndDecodes();

signals:
    // The clip became playable, or stopped being so (new data, a load error).
    void playableChanged(bool playable);
    // Playing, paused or stopped.
    void stateChanged();

private:
    enum Kind { Nothing, Picture, Clip };
    void removeClipFile();
    void setPlayable(bool playable);
    void seekBy(qint64 delta);

    QStackedLayout *m_stack;
    QLabel *m_picture;
    QVideoWidget *m_video = nullptr;
    QMediaPlayer *m_player = nullptr;
    QString m_tempFolder;
    QString m_clipFile;
    Kind m_kind = Nothing;
    bool m_autoPlay = true;
    bool m_playable = false;
};

} // namespace orv
