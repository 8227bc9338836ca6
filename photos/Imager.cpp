/*
 * Shows one photo row as a still picture, a playable clip or a caption, and lets the user import,
 * export, scan and annotate it. The row's ImageData bytes are the single source: an action that
 * replaces them stores the new bytes and then calls UpdateImageInfo, which works out the type and
 * refreshes the labels, image area and player. TImageArea draws the decoded picture and keeps its
 * own zoom. The free functions before it hold the type, size and file name rules and the edit-mode
 * wrapper, some of them shared with the blank photo screen.
 */
#include "photos/Imager.h"

#include "photos/BlankPhotoSheets.h"
#include "photos/PhotosPrint.h"
#include "photos/ScanDoc.h"
#include "photos/Scanning.h"
#include "photos/ThumbnailBrowser.h"

#include "appcore/DocumentForms.h"
#include "areas/MTCom1.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/EnvironmentChecks.h"
#include "foundation/RuntimeDialogs.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/imaging/PictureLoader.h"
#include "platform/imaging/PictureWriter.h"
#include "platform/media/MediaBar.h"
#include "platform/media/MediaView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;

const QString kImageData = QStringLiteral("ImageData");

struct TypeLabel {
    const char *code;
    const char *label;
    bool picture;
};

// CMS and SCM are neither pictures nor clips, so their bytes are kept in the row and shown by
// label alone. A code missing from this table has no label and counts as not a picture.
constexpr TypeLabel kTypeLabels[] = {
    {"BMP", "Bitmap", true},          {"CMS", "Credit Message", false}, {"GIF", "GIF Image", true},
    {"ICO", "Icon", true},            {"JPG", "JPEG Image", true},      {"JPEG", "JPEG Image", true},
    {"PCX", "PCX Image", true},       {"PNG", "PNG Image", true},       {"SCM", "Scroll Message", false},
    {"THB", "Thumbnail", true},       {"TIF", "TIF Image", true},       {"TIFF", "", true},
    {"WMF", "Windows Meta File", true}, {"AVI", "AVI Clip", false},     {"MOV", "MOV Movie", false},
    {"MID", "MIDI Sample", false},    {"WAV", "WAV Sound Bite", false}, {"RMI", "RMI Sample", false},
};

// Compares whole codes without regard to case, so "jpg" finds "JPG" but not "JPEG". The result
// points into the static table and is null for an unknown code; both callers test for that.
const TypeLabel *typeLabelOf(const QString &code)
{
    for (const TypeLabel &t : kTypeLabels)
        if (code.compare(QLatin1String(t.code), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString imageDir()
{
    return ReadUserPrefString(QStringLiteral("Image-Dir"), QDir::homePath());
}

QString dataRootFile(const QString &relative)
{
    return ResolvePath(GetAliasDir(QLatin1String(kDataRootAlias)), relative);
}

} // namespace

QString ImageTypeLabel(const QString &typeCode)
{
    const TypeLabel *t = typeLabelOf(typeCode);
    return t ? QString::fromLatin1(t->label) : QString();
}

bool IsPictureType(const QString &typeCode)
{
    const TypeLabel *t = typeLabelOf(typeCode);
    return t && t->picture;
}

bool IsClipType(const QString &typeCode)
{
    static const QStringList clips = {"AVI", "MOV", "MID", "WAV", "RMI"};
    return clips.contains(typeCode.toUpper());
}

// Up to and including 1024 the size is in whole bytes: 1024 gives "1,024 Bytes" and 1536 gives
// "1.5 KBytes". The fixed US English locale keeps the text independent of the user's system
// settings.
QString ImageSizeText(qint64 bytes)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (bytes <= 1024)
        return english.toString(double(bytes), 'f', 0) + QStringLiteral(" Bytes");
    return english.toString(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KBytes");
}

// Adds the type where the name has none: with JPG, "roof" and "roof." both become "roof.JPG",
// while "roof.png" stays as typed. Just the file name is tested, so a dot in a folder name does
// not pass for an extension.
QString SaveFileNameWithType(const QString &path, const QString &typeCode)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.endsWith(QLatin1Char('.')))
        return path + typeCode;
    if (!name.contains(QLatin1Char('.')))
        return path + QLatin1Char('.') + typeCode;
    return path;
}

QString ImageOpenFilter(bool video)
{
    if (video)
        return QStringLiteral(
            "All Media (*.BMP *.CMS *.GIF *.JPG *.JPEG *.PCX *.PNG *.RTF *.SCM *.TIF *.TIFF *.WAV *.MID *.RMI *.AVI "
            "*.WMF);;BMP (*.BMP);;CMS (*.CMS);;GIF (*.GIF);;JPG (*.JPG *.JPEG);;PCX (*.PCX);;PNG (*.PNG);;SCM "
            "(*.SCM);;TIF (*.TIF *.TIFF);;Wav (*.WAV);;Mid (*.MID);;RMI (*.RMI);;AVI (*.AVI)");
    return QStringLiteral("All Images (*.BMP *.GIF *.JPG *.JPEG *.PCX *.PNG *.TIF *.TIFF *.WMF);;BMP (*.BMP);;GIF "
                          "(*.GIF);;JPG (*.JPG *.JPEG);;PCX (*.PCX);;PNG (*.PNG);;TIF (*.TIF *.TIFF)");
}

// Puts the comment and a space before the first line and keeps the other lines. split() returns
// one element even for an empty memo, so lines[0] exists. "Hail" added to "leak" gives "Hail
// leak".
QString InsertStockComment(const QString &memo, const QString &comment)
{
    QStringList lines = memo.split(QLatin1Char('\n'));
    lines[0] = comment + QLatin1Char(' ') + lines.at(0);
    return lines.join(QLatin1Char('\n'));
}

// Posts only an edit that it began itself; one already open stays open for whoever began it, which
// in the photo screen is usually OpenRow. If `change` throws, the post is skipped.
void RunInEditMode(orv::db::DataSet *table, const std::function<void()> &change)
{
    const bool entered = !IsInEditMode(table);
    if (entered)
        AbortIfFailed(SafeEdit(table, kMsgId));
    change();
    if (entered)
        AbortIfFailed(SafePost(table, kMsgId));
}

QByteArray PhotoPlaceholderBytes()
{
    QFile blank(dataRootFile(QStringLiteral("GRAPHICS/MTBlank.bmp")));
    return blank.open(QIODevice::ReadOnly) ? blank.readAll() : QByteArray();
}

void SpellCheckComment(QWidget *owner, QPlainTextEdit *memo)
{
    SpellCheckMemo(owner, memo);
}

// A dialog that could not be made and a cancelled one both give an empty string, which callers
// take as nothing to insert. The picker is owned here, so the choice is read before it is
// destroyed.
QString PickStockComment(QWidget *owner)
{
    std::unique_ptr<TCommentPickerDialog> picker(
        CreateCommentPickerDialog(owner, dataRootFile(QStringLiteral("PhotoComments.txt"))));
    if (!picker || orv::controls::ShowModal(*picker) != QDialog::Accepted)
        return {};
    return picker->selectedComment();
}

// ---------------------------------------------------------------- image area

TImageArea::TImageArea(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(ScaledSize(200, 150));
    setAutoFillBackground(true);
}

// A new image drops the zoom, because the old view rectangle was measured in the pixels of the
// previous image.
void TImageArea::setImage(const QImage &image, bool keepAspect, const QString &caption)
{
    m_image = image;
    m_keepAspect = keepAspect;
    m_caption = caption;
    resetView();
}

// m_view is the part of the image on show, in image pixels; the full image rectangle means no
// zoom.
void TImageArea::resetView()
{
    m_view = QRectF(m_image.rect());
    update();
}

// Gives the place where the view is drawn, in widget pixels. With the aspect kept, a 400x300 view
// in a 200x200 area gets 200x150; otherwise, or with an empty view, it is the whole area. Painting
// and zooming both use it, so a dragged frame matches what is on screen.
QRectF TImageArea::targetRect() const
{
    const QRectF area(rect());
    if (m_view.isEmpty())
        return area;
    if (!m_keepAspect)
        return area;
    QSizeF size = m_view.size();
    size.scale(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.topLeft(), size); // the picture starts at the area's top-left corner
}

// Turns a dragged frame into the new view. What lies outside the drawn picture is cut off, and a
// frame under 2 pixels in either direction, such as a plain click, is ignored.
void TImageArea::zoomTo(const QRect &widgetRect)
{
    const QRectF target = targetRect();
    if (m_image.isNull() || target.isEmpty())
        return;
    const QRectF picked = QRectF(widgetRect.normalized()).intersected(target);
    if (picked.width() < 2 || picked.height() < 2)
        return;
    // Image pixels per widget pixel. A 400x300 view drawn at 200x150 gives 2 for both, so a frame
    // at (50,30) of 100x60 selects (100,60) of 200x120. Starting from the old view's corner lets
    // repeated zooms build on each other.
    const double sx = m_view.width() / target.width(), sy = m_view.height() / target.height();
    m_view = QRectF(m_view.left() + (picked.left() - target.left()) * sx, m_view.top() + (picked.top() - target.top()) * sy,
                    picked.width() * sx, picked.height() * sy);
    update();
}

void TImageArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(targetRect(), m_image, m_view);
    }
    if (!m_caption.isEmpty())
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_caption);
    if (m_dragging)
        painter.drawRect(m_rubber);
}

// A right click just sends a signal; TImager answers it with UpdateImageInfo, whose setImage call
// undoes the zoom.
void TImageArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit rightClicked();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragStart = event->position().toPoint();
        m_rubber = QRect(m_dragStart, m_dragStart);
    }
}

void TImageArea::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        m_rubber = QRect(m_dragStart, event->position().toPoint()).normalized();
        update();
    }
}

// The drag ends before zoomTo, so the next paint has no frame. The extra update() is needed when
// zoomTo ignores the frame and returns without repainting.
void TImageArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        zoomTo(QRect(m_dragStart, event->position().toPoint()));
        update();
    }
}

// ---------------------------------------------------------------- photo document

TImager *TImager::CreateForPhoto(QWidget *owner, QTreeWidget *outline, int recordId, const QString &tableName,
                                 const QString &databaseName)
{
    return new TImager(owner, outline, recordId, tableName, databaseName);
}

// The order matters: the controls are built first, OpenRow loads the row, the links bind the
// controls to it, and UpdateImageInfo comes last because it writes to the labels, image area and
// clip view.
TImager::TImager(QWidget *owner, QTreeWidget *outline, int recordId, const QString &tableName,
                 const QString &databaseName)
    : TImageRowForm(owner, outline, tableName, databaseName)
{
    setObjectName(QStringLiteral("TImager"));
    setWindowTitle(QStringLiteral("Digital Imager (untitled)"));
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Image Scanner"));
    setProperty("HelpContext", m_helpTopic);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->addWidget(AddButton(bar, "OpenBtn", QStringLiteral("Open File"), QStringLiteral("Import Image From a File"),
                             [this] { OpenFileClick(); }));
    bar->addWidget(AddButton(bar, "SaveBtn", QStringLiteral("Save File"), QStringLiteral("Export Image To a File"),
                             [this] { SaveFileClick(); }));
    bar->addWidget(AddButton(bar, "ScanBtn", QStringLiteral("Scan"), QStringLiteral("Scan Image From Selcted Device"),
                             [this] { ScanClick(); }));
    bar->addWidget(AddButton(bar, "PickBtn", QStringLiteral("Pick Scanner"),
                             QStringLiteral("Select Image Scanner or Camera Device"), [this] { PickScannerClick(); }));
    auto *help = new QToolButton(bar);
    help->setObjectName(QStringLiteral("HelpBtn"));
    help->setText(QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("Help On Imager"));
    bar->addWidget(help);
    connect(help, &QToolButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    auto *takenBy = new QComboBox(this);
    takenBy->setObjectName(QStringLiteral("DBComboBox1"));
    takenBy->setEditable(true);
    takenBy->addItems({QStringLiteral("Adjuster"), QStringLiteral("Contractor"), QStringLiteral("Insured")});
    auto *date = new QDateEdit(this);
    date->setObjectName(QStringLiteral("DateEdit1"));
    date->setCalendarPopup(true);
    date->setProperty("HelpContext", ScreenHelpTopic(QStringLiteral("Calendar")));
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("DBMemo1"));
    m_comment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    m_typeLabel = new QLabel(this);
    m_typeLabel->setObjectName(QStringLiteral("TypeLabel"));
    auto *spell = new QToolButton(this);
    spell->setObjectName(QStringLiteral("SpellBtn"));
    spell->setText(QStringLiteral("ABC"));
    spell->setToolTip(QStringLiteral("Spell Check"));
    auto *insert = new QToolButton(this);
    insert->setObjectName(QStringLiteral("CommentBtn"));
    insert->setText(QStringLiteral("..."));
    insert->setToolTip(QStringLiteral("Insert Comment"));
    m_area = new TImageArea(this);
    m_area->setObjectName(QStringLiteral("ImageArea"));
    // Clips play from a copy in the engine's private folder, removed when the clip goes.
    m_clip = new orv::MediaView(this);
    m_clip->setObjectName(QStringLiteral("ClipView"));
    m_clip->setAutoPlay(false);
    m_clip->setTempFolder(PrivateOrTempDir());
    m_display = new QStackedWidget(this);
    m_display->addWidget(m_area);
    m_display->addWidget(m_clip);
    m_mediaBar = new orv::MediaBar(this);
    m_mediaBar->setObjectName(QStringLiteral("MediaBar"));
    m_mediaBar->attach(m_clip);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Digital Image Name:"), this), 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Taken By:"), this), 1, 0);
    fields->addWidget(takenBy, 1, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Date Taken:"), this), 2, 0);
    fields->addWidget(date, 2, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Image Comments:"), this), 3, 0);
    fields->addWidget(m_comment, 4, 0, 2, 2);
    fields->addWidget(spell, 4, 2);
    fields->addWidget(insert, 5, 2);
    fields->addWidget(new QLabel(QStringLiteral("Image Size:"), this), 6, 0);
    fields->addWidget(m_sizeLabel, 6, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Image Type:"), this), 7, 0);
    fields->addWidget(m_typeLabel, 7, 1, 1, 2);
    auto *picture = new QVBoxLayout;
    picture->addWidget(m_display, 1);
    picture->addWidget(m_mediaBar);
    auto *body = new QHBoxLayout;
    body->addLayout(fields, 1);
    body->addLayout(picture, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    OpenRow(recordId, QStringLiteral("Loading Digital Photo..."), [this] {
        // A photo without a picture gets the placeholder, which is then saved with the row.
        if (RowImageBytes().isEmpty()) {
            // The row is already in edit mode at this point, so the field can be set without
            // RunInEditMode.
            const QByteArray blank = PhotoPlaceholderBytes();
            if (!blank.isEmpty())
                m_table->fieldByName(kImageData)->setAsBytes(blank);
        }
    });
    LinkName(m_name);
    orv::dataui::linkComboBox(takenBy, m_source, QStringLiteral("TakenBy"));
    orv::dataui::linkDateEdit(date, m_source, QStringLiteral("Date"));
    orv::dataui::linkMemo(m_comment, m_source, QStringLiteral("Comment"));
    connect(spell, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpellCheckClick(); }); });
    connect(insert, &QToolButton::clicked, this, [this] { RunGuarded([this] { InsertCommentClick(); }); });
    connect(m_area, &TImageArea::rightClicked, this, [this] { UpdateImageInfo(); });
    // Playability can change after setData has returned, so the choice between player and image
    // area is made again then.
    connect(m_clip, &orv::MediaView::playableChanged, this, [this] { showClipOrPicture(); });
    UpdateImageInfo();
}

// The base destructor reaches just the base version of CloseDocument, so the clip has to be
// released here, while this part of the object still exists. The later base call finds the
// document closed and returns.
TImager::~TImager()
{
    CloseDocument();
}

bool TImager::CloseDocument()
{
    // The clip's private copy goes with the screen.
    m_clip->clear();
    m_clipData.clear();
    return TImageRowForm::CloseDocument();
}

// The name is selected so that typing replaces it, which suits a new row called "untitled".
void TImager::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    UpdateImageInfo();
    m_name->setFocus();
    m_name->selectAll();
}

void TImager::storeImageBytes(const QByteArray &bytes)
{
    RunInEditMode(m_table.get(), [&] { m_table->fieldByName(kImageData)->setAsBytes(bytes); });
}

// Rebuilds the display from the row's bytes and can be called without a row: the bytes are then
// empty and the size reads "0 Bytes". The type code found here is kept in m_typeCode, which
// showClipOrPicture and SaveFileClick read later, so it must be refreshed after each change to the
// bytes.
void TImager::UpdateImageInfo()
{
    const QByteArray bytes = RowImageBytes();
    m_typeCode = orv::imaging::pictureTypeCode(bytes);
    const QString label = ImageTypeLabel(m_typeCode);
    if (!label.isEmpty())
        m_typeLabel->setText(label);
    m_sizeLabel->setText(ImageSizeText(bytes.size()));
    const bool picture = IsPictureType(m_typeCode);
    QImage image;
    if (picture) {
        // Showing the screen and a right click refresh the same picture: it is decoded once.
        if (bytes != m_pictureData || m_picture.isNull()) {
            // Decoded for the screen: at most twice its size, which keeps a zoomed part
            // sharp without decoding every pixel of a camera photo.
            const QScreen *screen = QGuiApplication::primaryScreen();
            // A 1920x1080 screen gives a limit of 3840x2160. The device pixel ratio turns logical
            // pixels into physical ones, and the fixed size is used when there is no primary
            // screen.
            const QSize limit = (screen ? screen->size() * screen->devicePixelRatio() : QSize(1920, 1080)) * 2;
            m_picture = orv::imaging::loadPicture(bytes, limit);
            m_pictureData = bytes;
        }
        image = m_picture;
    }
    QString caption;
    // Sounds have nothing to draw, so their label becomes the caption. Other bytes that give no
    // image, such as a picture that fails to decode, also get the label, or the text already in
    // the type label when theirs is empty.
    if (m_typeCode == QLatin1String("MID") || m_typeCode == QLatin1String("WAV") || m_typeCode == QLatin1String("RMI"))
        caption = label;
    else if (image.isNull() && !bytes.isEmpty())
        caption = label.isEmpty() ? m_typeLabel->text() : label; // kept, but not shown
    m_area->setImage(image, picture, caption);
    // The clip's player keeps its place while the same clip stays.
    const QByteArray clip = IsClipType(m_typeCode) ? bytes : QByteArray();
    if (clip != m_clipData || clip.isEmpty()) {
        m_clipData = clip;
        m_clip->setData(clip);
    }
    showClipOrPicture();
}

void TImager::showClipOrPicture()
{
    // A video shows in the player once the back end has it; sounds, and a clip that cannot
    // be played, show their label in the image area.
    const bool video = m_typeCode == QLatin1String("AVI") || m_typeCode == QLatin1String("MOV");
    m_display->setCurrentWidget(video && m_clip->isPlayable() ? static_cast<QWidget *>(m_clip) : m_area);
}

// The file is read and its type checked before anything is stored, so a failure there leaves both
// the photo and the remembered folder unchanged. VideoPref equal to 1 widens the filter beyond
// pictures.
void TImager::OpenFileClick()
{
    if (!m_found)
        return;
    const QString path = orv::Messages().getOpenFileName(QStringLiteral("Open Image"), imageDir(),
                                                         ImageOpenFilter(VideoPref == 1));
    if (path.isEmpty())
        return;
    const BusyCursor busy;
    const QByteArray bytes =
        ReadImageFile(path, QStringLiteral("\"%1\" is not an image, sound or video file of a known kind."));
    storeImageBytes(bytes);
    UpdateImageInfo();
    WriteUserPrefString(QStringLiteral("Image-Dir"), QFileInfo(path).absolutePath());
}

// The suggested extension is the type UpdateImageInfo last found. The folder is remembered after a
// file has been written; a cancelled dialog returns an empty path and changes nothing.
void TImager::SaveFileClick()
{
    if (!m_found)
        return;
    const QString path =
        SaveRowImage(QStringLiteral("Save Image"), imageDir(), m_typeCode, QStringLiteral("There is no image to save."));
    if (path.isEmpty())
        return;
    UpdateImageInfo();
    WriteUserPrefString(QStringLiteral("Image-Dir"), QFileInfo(path).absolutePath());
}

void TImager::ScanClick()
{
    // The picture is stored only once it has been acquired whole; a cancelled scan or a
    // device failure leaves the photo as it was.
    QByteArray jpeg;
    {
        // The inner block ends the scan run before the row is written and the screen redrawn.
        TScanRun run(this);
        if (m_found && run.FindDevices()) {
            int dpi = 0;
            const std::vector<QImage> pictures = run.Acquire({}, 1, &dpi);
            if (!pictures.empty()) {
                // The first picture is the one kept, encoded with the `dpi` value that was passed
                // to Acquire. An empty result throws before storeImageBytes is reached.
                jpeg = orv::imaging::encodeJpeg(pictures.front(), 100, 5, dpi);
                if (jpeg.isEmpty())
                    throw orv::Exception(QStringLiteral("The scanned picture cannot be stored as JPEG."));
            }
        }
    }
    if (!jpeg.isEmpty())
        storeImageBytes(jpeg);
    UpdateImageInfo();
}

// The device choice is offered when FindDevices succeeds. The photo's row is not changed, and the
// run ends before the display is refreshed.
void TImager::PickScannerClick()
{
    {
        TScanRun run(this);
        if (run.FindDevices())
            run.PickDevice();
    }
    UpdateImageInfo();
}

void TImager::SpellCheckClick()
{
    if (m_found)
        RunInEditMode(m_table.get(), [this] { SpellCheckComment(this, m_comment); });
}

// The row is checked before the picker opens, so the user is not asked for a comment that has
// nowhere to go.
void TImager::InsertCommentClick()
{
    if (!m_found)
        return;
    const QString comment = PickStockComment(this);
    if (!comment.isEmpty())
        RunInEditMode(m_table.get(), [&] { m_comment->setPlainText(InsertStockComment(m_comment->toPlainText(), comment)); });
}

// documentId becomes the record id, so a request with 0 opens a newly appended photo. The further
// calls register the print item, blank sheets, thumbnail browser and scanned documents, so one
// call covers the whole set.
void RegisterPhotoScreens()
{
    RegisterDocumentForm(QStringLiteral("TImager"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        return TImager::CreateForPhoto(r.owner, r.claimTree, r.documentId, r.tableName, r.claimDir);
    });
    RegisterPhotosPrintItem();
    RegisterBlankPhotoSheets();
    RegisterThumbnailBrowser();
    RegisterScanDocuments();
}
