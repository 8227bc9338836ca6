#include "platform/media/MediaView.h"

#include "platform/imaging/PictureLoader.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QPixmap>
#include <QStackedLayout>
#include <QTemporaryFile>
#include <QUrl>
#include <QVideoWidget>

namespace orv {

MediaView::MediaView(QWidget *parent) : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Picture"));
    m_picture->setScaledContents(true);
    m_video = new QVideoWidget(this);
    m_video->setObjectName(QStringLiteral("Video"));
    m_stack->addWidget(m_picture);
    m_stack->addWidget(m_video);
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
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_player->setVideoOutput(m_video);
        m_player->setLoops(QMediaPlayer::Infinite);
    }
    m_stack->setCurrentWidget(m_video);
    m_player->setSource(QUrl::fromLocalFile(m_clipFile));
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

} // namespace orv
