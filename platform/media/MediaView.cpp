#include "platform/media/MediaView.h"

#include "platform/imaging/PictureLoader.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPixmap>
#include <QStackedLayout>
#include <QTemporaryFile>
#include <QUrl>
#include <QVideoWidget>

#include <algorithm>

namespace orv {

namespace {

// Qt's GStreamer back end brings the program down when GStreamer's own plugins are not
// installed, while its FFmpeg back end comes with the same package and decodes through
// the FFmpeg libraries it depends on: prefer that one unless the user chose another.
void chooseBackEnd()
{
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        return true;
    }();
    Q_UNUSED(chosen);
}

} // namespace

bool MediaView::backEndDecodes()
{
    chooseBackEnd();
    static const bool decodes = !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty();
    return decodes;
}

MediaView::MediaView(QWidget *parent) : QWidget(parent)
{
    chooseBackEnd();
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Picture"));
    m_picture->setScaledContents(true);
    m_stack->addWidget(m_picture);
}

MediaView::~MediaView()
{
    if (m_player)
        m_player->stop();
    delete m_player;
    m_player = nullptr;
    removeClipFile();
}

void MediaView::removeClipFile()
{
    setPlayable(false);
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    if (!m_clipFile.isEmpty())
        QFile::remove(m_clipFile);
    m_clipFile.clear();
}

void MediaView::setData(const QByteArray &data)
{
    removeClipFile();
    m_picture->clear();
    m_kind = Nothing;
    if (data.isEmpty())
        return;
    // A picture in a format the picture loader names; a damaged one shows nothing.
    if (!orv::imaging::pictureFormatName(data).isEmpty()) {
        const QImage image = orv::imaging::loadPicture(data);
        if (image.isNull())
            return;
        m_picture->setPixmap(QPixmap::fromImage(image));
        m_stack->setCurrentWidget(m_picture);
        m_kind = Picture;
        return;
    }
    // Not a picture: a clip, played from a file of its own in the temporary folder.
    const QString folder = m_tempFolder.isEmpty() ? QDir::tempPath() : m_tempFolder;
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("gspecXXXXXX.clip")));
    file.setAutoRemove(false);
    if (!file.open() || file.write(data) != data.size()) {
        file.remove();
        return;
    }
    file.close();
    m_clipFile = file.fileName();
    m_kind = Clip;
    // The video surface is made with the first clip: a view that only ever shows pictures
    // does without it.
    if (!m_video) {
        m_video = new QVideoWidget(this);
        m_video->setObjectName(QStringLiteral("Video"));
        m_stack->addWidget(m_video);
    }
    m_stack->setCurrentWidget(m_video);
    // Without any decoder the back end could not load it; making a player then only risks
    // the back end's own failures.
    if (!backEndDecodes())
        return;
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_player->setVideoOutput(m_video);
        // Sound goes to the default device; without one the clip still plays silently.
        if (!QMediaDevices::audioOutputs().isEmpty())
            m_player->setAudioOutput(new QAudioOutput(m_player));
        // Playable once loaded without error with a sound or picture stream to play: a
        // damaged clip may load but has neither.
        auto judge = [this] {
            const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
            const bool loaded = status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia
                                || status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::EndOfMedia;
            setPlayable(loaded && !m_clipFile.isEmpty() && m_player->error() == QMediaPlayer::NoError
                        && (m_player->hasAudio() || m_player->hasVideo()));
        };
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, judge);
        connect(m_player, &QMediaPlayer::hasAudioChanged, this, judge);
        connect(m_player, &QMediaPlayer::hasVideoChanged, this, judge);
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { setPlayable(false); });
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, &MediaView::stateChanged);
    }
    m_player->setLoops(m_autoPlay ? QMediaPlayer::Infinite : 1);
    m_player->setSource(QUrl::fromLocalFile(m_clipFile));
    if (m_autoPlay)
        m_player->play();
}

void MediaView::replay()
{
    if (m_kind != Clip || !m_player)
        return;
    m_player->stop();
    m_player->setPosition(0);
    m_player->play();
}

void MediaView::setPlayable(bool playable)
{
    if (playable && m_player && m_player->error() != QMediaPlayer::NoError)
        playable = false;
    if (playable == m_playable)
        return;
    m_playable = playable;
    emit playableChanged(playable);
}

bool MediaView::isPlaying() const
{
    return m_playable && m_player->playbackState() == QMediaPlayer::PlayingState;
}

bool MediaView::isPaused() const
{
    return m_playable && m_player->playbackState() == QMediaPlayer::PausedState;
}

qint64 MediaView::position() const
{
    return m_playable ? m_player->position() : 0;
}

qint64 MediaView::duration() const
{
    return m_playable ? m_player->duration() : 0;
}

qint64 MediaView::frameLength() const
{
    const double rate = m_player ? m_player->metaData().value(QMediaMetaData::VideoFrameRate).toDouble() : 0;
    return rate > 0 ? std::max<qint64>(1, qRound64(1000.0 / rate)) : 40;
}

void MediaView::play()
{
    if (m_playable)
        m_player->play();
}

void MediaView::pause()
{
    if (m_playable)
        m_player->pause();
}

void MediaView::stop()
{
    if (m_playable)
        m_player->stop();
}

void MediaView::next()
{
    if (m_playable)
        m_player->setPosition(m_player->duration());
}

void MediaView::previous()
{
    if (m_playable)
        m_player->setPosition(0);
}

void MediaView::seekBy(qint64 delta)
{
    if (!m_playable)
        return;
    // A step shows one frame and holds there.
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
    m_player->setPosition(std::clamp<qint64>(m_player->position() + delta, 0, m_player->duration()));
}

void MediaView::step()
{
    seekBy(frameLength());
}

void MediaView::back()
{
    seekBy(-frameLength());
}

} // namespace orv
