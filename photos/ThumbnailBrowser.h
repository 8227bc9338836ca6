#pragma once
// The photo thumbnail browser: lists a folder's image files with a thumbnail of each and
// lets the user tick the photos to bring into the claim, each with a name, a date taken
// and a comment. Thumbnails are decoded at thumbnail size on worker threads and kept as
// .THB files in the work folder, registered in thumb.dat with the picture's size and
// modification time, so that an unchanged picture is never decoded again.

#include "appcore/ClaimCommandServices.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The thumbnails of the work folder and their registry.
class TThumbnailStore {
public:
    TThumbnailStore(const QString &workFolder, const QString &registryName);
    // The stored thumbnail of `path` when it was made from the picture as it is now, at
    // `size`; null otherwise.
    QImage current(const QString &path, const QSize &size) const;
    // The same for pictures of one folder, by path (those without a current thumbnail
    // left out).
    QHash<QString, QImage> currentOf(const QStringList &paths, const QSize &size) const;
    // Stores a new thumbnail of `path` (deleting its previous file) and registers it;
    // returns the thumbnail file's path.
    QString store(const QString &path, const QImage &thumbnail, const QSize &size);
    // The free thumbnail file name for `path`: the lower-case file name with "THB" as
    // extension, else "Thm0.THB", "Thm1.THB", ...
    QString freeName(const QString &path) const;
    QString registryFile() const { return m_registry; }

    // Thumbnails stored together: each thumbnail file is written at once, the registry in
    // one replacement at commit(), and the registry and files end as storing them one at a
    // time leaves them. Until then the registry on disk is the one from before and names
    // no file that is gone: a file it names is removed only after the commit, and taken
    // for another picture's thumbnail only after the registry has been written first.
    // Thumbnails not committed stay unregistered.
    class Batch {
    public:
        explicit Batch(TThumbnailStore &store) : m_store(store) {}
        QString store(const QString &path, const QImage &thumbnail, const QSize &size);
        void commit();

    private:
        struct Pending {
            QString section, path, file, stamp;
        };
        void loadRegistry();
        QString registered(const QString &section, const QString &path) const;

        TThumbnailStore &m_store;
        bool m_loaded = false;
        QHash<QString, QString> m_onDisk;  // the registry on disk, by lower-case section and key
        QSet<QString> m_namedOnDisk;       // the thumbnail files the registry on disk names
        std::vector<Pending> m_pending;
        QHash<QString, int> m_pendingIndex; // m_pending's entry by lower-case section and path
        QSet<QString> m_released;           // files to remove once the registry no longer names them
    };

private:
    QString freeNameBesides(const QString &path, const QSet<QString> &gone) const;

    QString m_folder;
    QString m_registry;
};

// Makes a thumbnail of a picture file: decoded at most `size` (scaled decoding where the
// format has it) and stretched to fill it. Null when the file cannot be decoded.
QImage MakeThumbnail(const QString &path, const QSize &size);

// `picture` with every pixel of the colour of its top-left pixel replaced by `replacement`.
QImage RemoveTransColor(const QImage &picture, const QColor &replacement);

// "Image Information": a photo's name, date taken and comment.
class TForm_PhotoInfo : public QDialog {
    Q_OBJECT
public:
    explicit TForm_PhotoInfo(QWidget *owner = nullptr);
    QLineEdit *NameEdit;
    QLineEdit *DateEdit;
    QPlainTextEdit *CommentMemo;
    QPushButton *UnselectBtn;
    bool Unselected = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TPreview_ThumbForm : public QDialog {
    Q_OBJECT
public:
    TPreview_ThumbForm(QWidget *owner, const QString &caption, const QString &registryName, const QString &workFolder);
    ~TPreview_ThumbForm() override;

    // Shows the folder (refused with the message when it is no folder); true when shown.
    bool OpenFolder(const QString &folder);
    // Makes (or takes from the store) every file's thumbnail.
    void ShowPics();
    void Stop() { m_stop = true; }
    void SetZoom(const QString &zoom);
    // Ticks or unticks a row as its tick box does (the entry dialog included).
    void SetTicked(int row, bool ticked);
    void MarkAll(bool ticked);
    void MarkSelected(bool ticked);
    // A double click on the thumbnail of the file.
    void ThumbnailDoubleClicked(const QString &fileName);
    // Enter in the "File" column: the entry dialog for an unticked row (with "Show
    // Comments"), or the entry reset for a ticked one.
    void EnterOnFile(int row);
    // The photo list's own keys (Enter, Insert and the moves); true when the key was one.
    bool PhotoListKey(const QKeyEvent &key);
    void Done() { accept(); }
    // Redraws the decoration picture with its transparent colour as the form's colour.
    void RemoveTransColorBitmap();

    QString folder() const { return m_folder; }
    QStringList files() const { return m_files; }
    QList<ThumbnailPhoto> tickedPhotos() const;
    QTableWidget *photoList() const { return m_list; }
    QTableWidget *grid() const { return m_grid; }
    QImage thumbnailOf(const QString &fileName) const { return m_thumbs.value(fileName.toLower()); }
    QString statusText() const;
    // The decoded files of the last Show Pics (those not taken from the store).
    int decodedCount() const { return m_decoded; }
    static QSize ThumbnailSize();
    // False while thumbnails are made: the title bar then has no buttons.
    bool titleButtonsShown() const;

    // The image information dialog's answer; tests replace it.
    static std::function<int(TForm_PhotoInfo &)> &InfoRunner();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutGrid();
    QStringList filePaths() const;
    void placeThumbnail(const QString &fileName, const QImage &image);
    bool runInfo(int row, bool showUnselect);
    void setRowTicked(int row, bool ticked);
    void setLoading(bool loading);
    void setTitleButtons(bool shown);
    void moveInList(int key);
    QString defaultDate() const;

    TThumbnailStore m_store;
    QString m_folder;
    QStringList m_files;
    QHash<QString, QImage> m_thumbs; // by lower-case file name
    QLabel *m_decoration = nullptr;
    QLineEdit *m_folderEdit;
    QPushButton *m_showPics;
    QComboBox *m_zoom;
    QLineEdit *m_dateTaken;
    QCheckBox *m_showComments;
    QPushButton *m_done;
    QPushButton *m_help;
    QPushButton *m_stopButton;
    QTableWidget *m_list;
    QTableWidget *m_grid;
    QLabel *m_status;
    QProgressBar *m_progress;
    std::atomic<bool> m_stop{false};
    bool m_updating = false;
    int m_decoded = 0;
};

// Registers the claim commands' "Thumbnails".
void RegisterThumbnailBrowser();
