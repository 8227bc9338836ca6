#pragma once
// The photo document: one row of a claim's IMAGE.DB (or of a price database's Gspecs.db,
// which has the same fields) with its picture or clip, name, taker, date and comment. The
// stored bytes are kept exactly as opened; what the picture layer cannot decode is kept
// and saved all the same, and only its type label is shown.

#include "photos/ImageRowForm.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
}
namespace orv {
class MediaBar;
class MediaView;
} // namespace orv

// "Image Type:" text of a type code; empty for a code without a label (the label then
// keeps its previous text).
QString ImageTypeLabel(const QString &typeCode);
// True for the codes shown as pictures (kept in proportion); clips and messages fill.
bool IsPictureType(const QString &typeCode);
// True for the sound and video clips that the media bar plays.
bool IsClipType(const QString &typeCode);
// "Image Size:" text: "512 Bytes" up to 1024 bytes, else "1,234.5 KBytes".
QString ImageSizeText(qint64 bytes);
// The Save File name rule: a name without extension, or ending in ".", gets "." and the
// type code.
QString SaveFileNameWithType(const QString &path, const QString &typeCode);
// Open File's filter list, with sound and video files when `video`.
QString ImageOpenFilter(bool video);
// A stock comment put in front of a comment: the comment, one blank, the old first line;
// the lines after it stay.
QString InsertStockComment(const QString &memo, const QString &comment);

// The comment operations shared by the photo screens: spell check of a comment memo and
// the stock comment picker over the data root's PhotoComments.txt.
void SpellCheckComment(QWidget *owner, QPlainTextEdit *memo);
// The comment chosen in the picker; empty when none was (or the file is missing, which
// the picker says).
QString PickStockComment(QWidget *owner);

// Runs `change` in edit mode: puts the table in edit mode when it is in neither edit nor
// insert mode, and then posts it afterwards.
void RunInEditMode(orv::db::DataSet *table, const std::function<void()> &change);
// The bytes of the data root's GRAPHICS/MTBlank.bmp; empty when it cannot be read.
QByteArray PhotoPlaceholderBytes();

// The image area: a picture drawn kept in proportion or filling the area, a label text for
// what is not shown; a rectangle dragged with the left button zooms in, a right click
// returns to the whole picture.
class TImageArea : public QWidget {
    Q_OBJECT
public:
    explicit TImageArea(QWidget *parent = nullptr);
    void setImage(const QImage &image, bool keepAspect, const QString &caption);
    const QImage &image() const { return m_image; }
    QString caption() const { return m_caption; }
    // The part of the picture shown (its whole rectangle when not zoomed).
    QRectF viewRect() const { return m_view; }
    void resetView();
    void zoomTo(const QRect &widgetRect);
    // Where the shown part of the picture is drawn.
    QRectF targetRect() const;

signals:
    void rightClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    bool m_keepAspect = true;
    QString m_caption;
    QRectF m_view;
    QPoint m_dragStart;
    QRect m_rubber;
    bool m_dragging = false;
};

class TImager : public TImageRowForm {
    Q_OBJECT
public:
    // `outline` is the claim tree (null from the line-item editor); record id 0 appends a
    // row named "untitled".
    static TImager *CreateForPhoto(QWidget *owner, QTreeWidget *outline, int recordId, const QString &tableName,
                                   const QString &databaseName);
    TImager(QWidget *owner, QTreeWidget *outline, int recordId, const QString &tableName,
            const QString &databaseName);
    ~TImager() override;
    bool CloseDocument() override;
    QString typeCode() const { return m_typeCode; }
    // The clip player under the image area and its bar.
    orv::MediaView *mediaView() const { return m_clip; }
    orv::MediaBar *mediaBar() const { return m_mediaBar; }

    void OpenFileClick();
    void SaveFileClick();
    void ScanClick();
    void PickScannerClick();
    void SpellCheckClick();
    void InsertCommentClick();
    void UpdateImageInfo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void storeImageBytes(const QByteArray &bytes);
    void showClipOrPicture();

    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QLabel *m_typeLabel = nullptr;
    TImageArea *m_area = nullptr;
    QStackedWidget *m_display = nullptr;
    orv::MediaView *m_clip = nullptr;
    orv::MediaBar *m_mediaBar = nullptr;
    QByteArray m_clipData;
    QByteArray m_pictureData; // the bytes of the picture decoded last
    QImage m_picture;
    QString m_typeCode;
    int m_helpTopic = 0;
};

// Registers the photo document with the claim view and the photo sheets print item.
void RegisterPhotoScreens();
