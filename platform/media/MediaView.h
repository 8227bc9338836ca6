#pragma once
// Shows stored graphic data: a picture of a format the picture loader knows, stretched over
// the view (a damaged one shows nothing), or else a media clip played automatically and replayed when it ends. A clip
// is played from a temporary file in the folder the owner names; the file is removed
// when the data changes and when the view goes.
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

private:
    enum Kind { Nothing, Picture, Clip };
    void removeClipFile();

    QStackedLayout *m_stack;
    QLabel *m_picture;
    QVideoWidget *m_video;
    QMediaPlayer *m_player = nullptr;
    QString m_tempFolder;
    QString m_clipFile;
    Kind m_kind = Nothing;
};

} // namespace orv
