/*
 * Edits one scanned document of a claim and prints a chosen set of them. On the screen an image
 * arrives from a file or a scanner, storeDocument writes it to the row, and RefreshInfo reads it
 * back to set the type, size and page count before showPage draws a page. The screen holds no copy
 * of the image between calls, so the row is the one source for what is shown. The print item lists
 * the table's documents in a TPrintOrderLists and, when printing, looks each chosen id up again.
 * Both parts treat TIFF as the one kind with several pages.
 */
#include "photos/ScanDoc.h"

#include "appcore/DocumentForms.h"
#include "appcore/ProgInfo.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/EnvironmentChecks.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "photos/Imager.h"
#include "photos/PrintOrderLists.h"
#include "photos/Scanning.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/imaging/PictureLoader.h"
#include "platform/imaging/PictureWriter.h"
#include "platform/report/ReportCanvas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
const QString kImageData = QStringLiteral("ImageData");

// Decides between page-by-page decoding and loading a single picture, for the screen as well as
// for printing. The comparison is case-sensitive and accepts both spellings of the code.
bool isTiff(const QString &code)
{
    return code == QLatin1String("TIF") || code == QLatin1String("TIFF");
}

// Open and Save share this remembered folder; until one of them has stored a path, the home folder
// is used.
QString scanDocDir()
{
    return ReadUserPrefString(QStringLiteral("ScanDoc-Dir"), QDir::homePath());
}

const QString kOpenFilter = QStringLiteral(
    "All Image Types (*.BMP *.GIF *.JPG *.PCD *.PCX *.PNG *.TIF *.TIFF *.WMF);;BMP (*.BMP);;GIF (*.GIF);;JPG (*.JPG "
    "*.JPEG);;PCD (*.PCD);;PCX (*.PCX);;PNG (*.PNG);;TIF (*.TIF *.TIFF)");

} // namespace

// Matches the upper-case code exactly and returns an empty string for a code outside the table,
// which callers must be ready for.
QString ScanDocTypeLabel(const QString &typeCode)
{
    static const std::pair<const char *, const char *> labels[] = {
        {"BMP", "Bitmap"},    {"GIF", "GIF Image"}, {"JPG", "JPEG Image"}, {"JPEG", "JPEG Image"}, {"PCD", "PCD Image"},
        {"PNG", "PNG Image"}, {"DXF", "DXF Image"}, {"TGA", "TGA Image"},  {"TIF", "TIF Image"},   {"TIFF", "TIF Image"},
        {"WMF", "Windows Meta File"},
    };
    for (const auto &[code, label] : labels)
        if (typeCode == QLatin1String(code))
            return QString::fromLatin1(label);
    return {};
}

// ---------------------------------------------------------------- the screen

TScanDoc *TScanDoc::CreateForDocument(QWidget *owner, QTreeWidget *outline, int recordId, const QString &tableName,
                                      const QString &databaseName)
{
    return new TScanDoc(owner, outline, recordId, tableName, databaseName);
}

TScanDoc::TScanDoc(QWidget *owner, QTreeWidget *outline, int recordId, const QString &tableName,
                   const QString &databaseName)
    : TImageRowForm(owner, outline, tableName, databaseName)
{
    setObjectName(QStringLiteral("TScanDoc"));
    setWindowTitle(QStringLiteral("Scanned Document (untitled)"));
    const int helpTopic = ScreenHelpTopic(QStringLiteral("Scanned_Documents"));
    setProperty("HelpContext", helpTopic);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->addWidget(AddButton(bar, "ScanBtn", QStringLiteral("Scan"), QStringLiteral("Scan Document From Selcted Device"),
                             [this] { ScanClick(); }));
    bar->addWidget(AddButton(bar, "PickBtn", QStringLiteral("Pick Scanner"), QStringLiteral("Select Scanner"),
                             [this] { PickScannerClick(); }));
    bar->addWidget(AddButton(bar, "SaveBtn", QStringLiteral("Save File"), QStringLiteral("Export Document To a File"),
                             [this] { SaveFileClick(); }));
    bar->addWidget(AddButton(bar, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help On Scanned Document"),
                             [helpTopic] { ShowHelpTopic(helpTopic); }));
    bar->addWidget(AddButton(bar, "OpenBtn", QStringLiteral("Open File"),
                             QStringLiteral("Import Scanned Document From a File"), [this] { OpenFileClick(); }));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    m_typeLabel = new QLabel(this);
    m_typeLabel->setObjectName(QStringLiteral("TypeLabel"));
    m_pageCaption = new QLabel(QStringLiteral("Page:"), this);
    m_pageLabel = new QLabel(QStringLiteral("1 of 1"), this);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    m_area = new TImageArea(this);
    m_area->setObjectName(QStringLiteral("ImageArea"));
    auto *pages = new QHBoxLayout;
    pages->addWidget(AddButton(this, "FirstBtn", QStringLiteral("|<"), QString(), [this] { FirstPageClick(); }));
    pages->addWidget(AddButton(this, "PriorBtn", QStringLiteral("<"), QString(), [this] { PriorPageClick(); }));
    pages->addWidget(AddButton(this, "NextBtn", QStringLiteral(">"), QString(), [this] { NextPageClick(); }));
    pages->addWidget(AddButton(this, "LastBtn", QStringLiteral(">|"), QString(), [this] { LastPageClick(); }));
    pages->addStretch();

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Scanned Document Name:"), this), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Document Size:"), this), 1, 0);
    fields->addWidget(m_sizeLabel, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Image Type:"), this), 2, 0);
    fields->addWidget(m_typeLabel, 2, 1);
    fields->addWidget(m_pageCaption, 3, 0);
    fields->addWidget(m_pageLabel, 3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(fields);
    layout->addWidget(m_area, 1);
    layout->addLayout(pages);

    // Comes after the widgets are built, since RefreshInfo writes to the labels and the image
    // area, and before RefreshInfo, which reads the row's image.
    OpenRow(recordId, QStringLiteral("Loading Scanned Document..."));
    LinkName(m_name);
    connect(m_area, &TImageArea::rightClicked, this, [this] { RefreshInfo(); });
    RefreshInfo();
}

// Reads the row again each time the window is shown, which also returns a multi-page document to
// its first page. The name ends up focused and selected, so typing replaces it.
void TScanDoc::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    RefreshInfo();
    m_name->setFocus();
    m_name->selectAll();
}

// Puts the row into edit mode unless it already is, sets the image and posts. If the user was in
// the middle of an edit, that edit is posted together with the image. Callers run RefreshInfo
// afterwards, as the display is not touched here.
void TScanDoc::storeDocument(const QByteArray &bytes)
{
    // Every load into the document posts the row at once.
    if (!IsInEditMode(m_table.get()))
        AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
    m_table->fieldByName(kImageData)->setAsBytes(bytes);
    AbortIfFailed(SafePost(m_table.get(), kMsgId));
}

// Shows a page counted from 0; other kinds than TIFF ignore the number when loading. It relies on
// m_typeCode and m_pageCount being set by RefreshInfo, and the callers keep `page` in range.
void TScanDoc::showPage(int page)
{
    const QByteArray bytes = RowImageBytes();
    m_page = page;
    const QImage image = isTiff(m_typeCode) ? orv::imaging::decodeTiffPage(bytes, page) : orv::imaging::loadPicture(bytes);
    // The type text goes along just when there are bytes that could not be decoded; for a picture
    // that loads, or for no document, the text is empty.
    m_area->setImage(image, true, image.isNull() && !bytes.isEmpty() ? m_typeLabel->text() : QString());
    // The label counts from 1: m_page 1 of a three-page document reads "2 of 3".
    m_pageLabel->setText(QStringLiteral("%1 of %2").arg(m_page + 1).arg(m_pageCount));
}

void TScanDoc::RefreshInfo()
{
    const QByteArray bytes = RowImageBytes();
    if (bytes.isEmpty()) {
        // An empty code also switches off the four page buttons, because each of them tests isTiff
        // first.
        m_typeCode.clear();
        m_typeLabel->setText(QStringLiteral("Unknown"));
        m_sizeLabel->setText(QStringLiteral("0 Bytes"));
        m_pageCaption->hide();
        m_pageLabel->hide();
        m_area->setImage(QImage(), true, QString());
        return;
    }
    m_typeCode = orv::imaging::pictureTypeCode(bytes);
    const QString label = ScanDocTypeLabel(m_typeCode);
    if (!label.isEmpty())
        m_typeLabel->setText(label);
    m_sizeLabel->setText(ImageSizeText(bytes.size()));
    const bool tiff = isTiff(m_typeCode);
    // At least 1, so a TIFF whose page count comes back as 0 still shows "1 of 1" and
    // LastPageClick does not ask for page -1.
    m_pageCount = tiff ? std::max(1, orv::imaging::tiffPageInfo(bytes).pageCount) : 1;
    m_pageCaption->setVisible(tiff);
    m_pageLabel->setVisible(tiff);
    // Must follow the type and page count above, which showPage uses for decoding and for the
    // label.
    showPage(0);
}

void TScanDoc::FirstPageClick()
{
    if (isTiff(m_typeCode))
        showPage(0);
}

void TScanDoc::PriorPageClick()
{
    if (isTiff(m_typeCode) && m_page > 0)
        showPage(m_page - 1);
}

void TScanDoc::NextPageClick()
{
    // With three pages the last is m_page 2; 2 + 1 < 3 fails and the click does nothing.
    if (isTiff(m_typeCode) && m_page + 1 < m_pageCount)
        showPage(m_page + 1);
}

void TScanDoc::LastPageClick()
{
    if (isTiff(m_typeCode))
        showPage(m_pageCount - 1);
}

void TScanDoc::OpenFileClick()
{
    if (!m_found)
        return;
    const QString path = orv::Messages().getOpenFileName(QStringLiteral("Open Image"), scanDocDir(), kOpenFilter);
    if (path.isEmpty())
        return;
    // Created after the file dialog has closed, so the busy cursor covers just the reading and
    // storing.
    const BusyCursor busy;
    const QByteArray bytes = ReadImageFile(path, QStringLiteral("\"%1\" is not a document image of a known kind."));
    storeDocument(bytes);
    RefreshInfo();
    // Written last, so that an exception while reading or storing leaves the remembered folder as
    // it was.
    WriteUserPrefString(QStringLiteral("ScanDoc-Dir"), QFileInfo(path).absolutePath());
}

void TScanDoc::SaveFileClick()
{
    if (!m_found)
        return;
    const QString path = SaveRowImage(QStringLiteral("Save Document"), scanDocDir(), m_typeCode,
                                      QStringLiteral("There is no document to save."));
    // An empty path means no file was written, so the remembered folder stays.
    if (path.isEmpty())
        return;
    RefreshInfo();
    WriteUserPrefString(QStringLiteral("ScanDoc-Dir"), QFileInfo(path).absolutePath());
}

// ---------------------------------------------------------------- scanning

TPageCountDialog::TPageCountDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TPageCountDialog"));
    setWindowTitle(QStringLiteral("Enter # of pages to scan"));
    m_edit = new QLineEdit(QStringLiteral("1"), this);
    m_edit->setObjectName(QStringLiteral("PageCountEdit"));
    m_edit->setFixedWidth(ScaleX(50));
    // Sends the edit's key presses through eventFilter below before the edit sees them.
    m_edit->installEventFilter(this);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    // Uses the layout's own minimum when that is taller than the scaled 100, so large fonts are
    // not cut off; hence it comes after the widgets are added.
    setFixedHeight(std::max(ScaleY(100), minimumSizeHint().height()));
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TPageCountDialog::text() const
{
    return m_edit->text();
}

// Swallows a key by returning true. Keys without text, such as the arrows, and control characters,
// such as Backspace and Enter, pass through. This filters single keys and not the finished text:
// "2.5" or "1-" can still be typed, and ScanPageCount rejects them.
bool TPageCountDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        const QChar decimal = QLocale().decimalPoint().at(0);
        const bool control = typed.isEmpty() || typed.at(0).category() == QChar::Other_Control;
        if (!control && !typed.at(0).isDigit() && typed.at(0) != QLatin1Char('+') && typed.at(0) != QLatin1Char('-') &&
            typed.at(0) != decimal) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Ignores blanks around the number: " 3 " and "+3" both give 3, while an empty text or "2.5"
// throws. Just the form is checked, so zero and negative numbers are returned as typed.
int ScanPageCount(const QString &text)
{
    bool ok = false;
    const int pages = text.trimmed().toInt(&ok);
    if (!ok)
        throw orv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return pages;
}

void TScanDoc::ScanClick()
{
    if (!m_found)
        return;
    // The pages go to a new file in the private folder, which is loaded into the row and
    // deleted; a cancelled scan or a device failure stores nothing.
    QByteArray scanned;
    {
        // The inner block ends the scan run and the busy cursor before the row is written. Devices
        // are looked for first, so the page count is not asked for when there is nothing to scan
        // with.
        TScanRun run(this);
        if (!run.FindDevices())
            return;
        TPageCountDialog ask(this);
        if (orv::controls::ShowModal(ask) != QDialog::Accepted)
            return;
        const BusyCursor busy;
        // A text that is no whole number throws here, before the device is started and before
        // anything is stored.
        const int pages = ScanPageCount(ask.text());
        int dpi = 0;
        // Acquire fills in dpi, and that value is what goes into the TIFF.
        const std::vector<QImage> images =
            run.Acquire({200, true, QSizeF(8.49, 11)}, pages, &dpi);
        if (!images.empty())
            scanned = WriteScanFile(images, dpi);
    }
    if (!scanned.isEmpty())
        storeDocument(scanned);
    // Also reached when no pages came back; the display then shows the document already in the
    // row.
    RefreshInfo();
}

QByteArray WriteScanFile(const std::vector<QImage> &pages, int dotsPerInch)
{
    const QString folder = PrivateOrTempDir();
    // The run of X's is replaced by characters that make the name unique. The object deletes the
    // file when it is destroyed, which covers the exits by exception below.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("SCANXXXXXX.TIF")));
    if (!file.open())
        throw orv::EFileError(QStringLiteral("Cannot create the scan file in %1. %2").arg(folder, file.errorString()));
    // Closing keeps both the name and the file on disk, so the TIFF writer can open it by name.
    file.close();
    QString error;
    if (!orv::imaging::writeTiffPages(file.fileName(), pages, dotsPerInch, &error))
        throw orv::EFileError(error);
    QFile written(file.fileName());
    if (!written.open(QIODevice::ReadOnly))
        throw orv::EFileError(QStringLiteral("Cannot read the scan file %1. %2").arg(file.fileName(), written.errorString()));
    const QByteArray bytes = written.readAll();
    // Closed before the removal, since Windows refuses to delete a file that is still open this
    // way.
    written.close();
    file.remove();
    return bytes;
}

void TScanDoc::PickScannerClick()
{
    {
        // The block ends the run and restores the cursor before the display is refreshed.
        const BusyCursor busy;
        TScanRun run(this);
        if (run.FindDevices())
            run.PickDevice();
    }
    RefreshInfo();
}

// ---------------------------------------------------------------- the print item

QRectF ScanDocPrintRect(double leftMargin, const QSize &pixels)
{
    // Keeps the divisions below from dividing by zero; the result is then an empty rectangle.
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return {};
    const double w = pixels.width(), h = pixels.height();
    // The second point is the lower right corner, so 7.5 and 10 limit positions on the page and
    // not width and height. For 1700 by 2200 pixels, 10 * w / h is 7.73 and is cut to 7.5, while
    // 7.5 * h / w gives 9.71; with a left margin of 0.3 the image spans 0.3 to 7.5 across and 0.65
    // to 9.71 down.
    return QRectF(QPointF(leftMargin, 0.65), QPointF(std::min(10 * w / h, 7.5), std::min(7.5 * h / w, 10.0)));
}

// Opens the table for the life of the form: the list is filled from it here, Print reads the
// images from it later, and the destructor closes it.
TForm_ScanDocPrint::TForm_ScanDocPrint(QWidget *parent)
    : TForm_ORVPrint(parent), m_table(std::make_unique<orv::db::Table>(GetClaimDir(), QStringLiteral("ScnDoc.db"))),
      m_lists(new TPrintOrderLists(QStringLiteral("Documents Available"), QStringLiteral("Order of Printed Document"),
                                   QStringLiteral("Document"), QStringLiteral("No Documents available for printing"),
                                   this))
{
    setObjectName(QStringLiteral("TForm_ScanDocPrint"));
    setWindowTitle(QStringLiteral("Printing Photos"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lists);
    AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
    std::vector<std::pair<QString, int>> entries;
    for (m_table->first(); !m_table->eof(); m_table->next()) {
        const int id = m_table->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        // Rows with a negative id are not offered for printing.
        if (id >= 0)
            entries.emplace_back(m_table->fieldByName(QStringLiteral("Description"))->asString(), id);
    }
    m_lists->setAvailable(entries);
}

TForm_ScanDocPrint::~TForm_ScanDocPrint()
{
    // This changes the working directory of the whole process, so relative paths used elsewhere
    // resolve from the data root afterwards.
    QDir::setCurrent(DataRoot());
    SafeClose(m_table.get(), kMsgId);
}

void TForm_ScanDocPrint::BeginPrint()
{
    m_table->first();
}

// Has to run before each printHeader, which raises the top and bottom margins from their current
// values; this puts the starting values back.
void TForm_ScanDocPrint::setMargins(ReportCanvas &r)
{
    SetReportMargins(r, 0.3, r.minimumMargins().bottom() + 0.3, 0.3, 0.3);
}

void TForm_ScanDocPrint::printHeader(ReportCanvas &r)
{
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    r.setBold(false);
    const double w = r.pageWidth() - r.leftMargin() - r.rightMargin();
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Left, 1.4, 3);
    // The caption and value columns together fill the left half of the usable width: with w = 7.9
    // they are 1.4 and 2.55 wide.
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, w / 2 - 1.4, 3);
    r.drawRect(r.leftMargin(), r.topMargin(), r.pageWidth() - r.rightMargin(), r.topMargin() + 0.3);
    r.gotoXY(r.leftMargin(), r.topMargin());
    r.newLine();
    r.printTab(QStringLiteral("POLICY NUMBER: "));
    r.printTab(ClaimFieldText("PolicyNumber"));
    // Moves the body below the 0.3 high box, with 0.01 to spare. home() comes after both changes
    // so that it works from the new margins.
    r.setTopMargin(r.topMargin() + 0.31);
    r.setBottomMargin(r.bottomMargin() + 0.3);
    r.home();
}

// Advances the caller's page number, so it must run once for each printed page. Numbers run on
// across documents: a three-page TIFF and then a single picture give 1 to 4.
void TForm_ScanDocPrint::printFooter(ReportCanvas &r, int &page)
{
    PrintReportFooter(r, QStringLiteral("page ") + QString::number(page),
                      QStringLiteral("ScanDoc-1/") + GetVersionString());
    ++page;
}

// Each chosen document starts a page with header and footer before its row is looked up. An id no
// longer in the table, an empty image or a kind outside the list therefore still gives a page with
// just those two. With nothing chosen, nothing is drawn.
void TForm_ScanDocPrint::Print(ReportCanvas &r)
{
    static const QStringList printable = {"PNG", "GIF",  "PCX", "TGA", "EPS", "JPEG", "JPG",
                                          "PCD", "TIF", "DXF", "TIFF", "WMF", "BMP"};
    int page = 1;
    const std::vector<int> ids = m_lists->printIds();
    for (size_t i = 0; i < ids.size(); ++i) {
        setMargins(r);
        printHeader(r);
        printFooter(r, page);
        if (m_table->locate(QStringLiteral("UniqueTransaction"), {ids[i]})) {
            const QByteArray data = m_table->fieldByName(QStringLiteral("ImageData"))->asBytes();
            const QString code = orv::imaging::pictureTypeCode(data);
            if (!data.isEmpty() && printable.contains(code)) {
                const bool tiff = isTiff(code);
                const int pages = tiff ? std::max(1, orv::imaging::tiffPageInfo(data).pageCount) : 1;
                for (int p = 0; p < pages; ++p) {
                    const QImage image = tiff ? orv::imaging::decodeTiffPage(data, p) : orv::imaging::loadPicture(data);
                    // The first page was opened by the outer loop; later pages of a TIFF start
                    // their own and get their footer after the image.
                    if (p > 0) {
                        r.newPage();
                        setMargins(r);
                        printHeader(r);
                    }
                    if (image.isNull()) {
                        // The message appears for the first page alone; a later page that can't be
                        // decoded prints with header and footer and no message.
                        if (p == 0)
                            orv::Messages().messageDlg(QStringLiteral("The scanned document is blank.\r\nThe printed "
                                                                      "page is blank except for the header and footer."),
                                                       orv::MsgDlgType::Information, orv::mbOK, 0);
                    } else {
                        r.drawImage(ScanDocPrintRect(r.leftMargin(), image.size()), image);
                    }
                    if (p > 0)
                        printFooter(r, page);
                }
            }
        }
        // Breaks the page between documents and not after the last, which would add an empty
        // sheet.
        if (i + 1 < ids.size())
            r.newPage();
    }
}

// Hands over factories, so a screen or print form is built when one is asked for. The print
// factory ignores its argument because the form lists the claim's documents itself.
void RegisterScanDocuments()
{
    RegisterDocumentForm(QStringLiteral("TScanDoc"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        return TScanDoc::CreateForDocument(r.owner, r.claimTree, r.documentId, r.tableName, r.claimDir);
    });
    RegisterPrintItemClass(ptScanDoc, {QStringLiteral("TForm_ScanDocPrint"),
                                       [](const TSourceIdent &) { return std::make_unique<TForm_ScanDocPrint>(); },
                                       {}});
}
