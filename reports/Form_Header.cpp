/*
 * Lets a user edit a page header of their own, kept as RTF in a row of HEADER.DB, and prints it at
 * the top of report pages. The form finds or makes the row, loads it into m_document, which the
 * editor shows, and writes changes back through storeDocument or, at the latest, in its
 * destructor. Between operations the row is kept in edit state. Printing works on a merged copy,
 * which RenderMergedHeader turns into a picture and PlayCustomHeader places on the page.
 * PrintCachedCustomHeader keeps that picture for the pages of one run, and RegisterCustomHeader
 * connects editor and printing to the rest of the program.
 */
#include "reports/Form_Header.h"

#include "appcore/Edition.h"
#include "appcore/PreferenceServices.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/PictureReplay.h"
#include "platform/report/ReportCanvas.h"
#include "platform/richtext/PagedRenderer.h"
#include "platform/richtext/RichTextEditor.h"
#include "platform/richtext/Rtf.h"
#include "printing/EstimatePrint.h"
#include "printing/Mtprtq.h"
#include "reports/ReportEditorDialogs.h"
#include "reports/ReportForm02.h"
#include "reports/WordProcessorTools.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace orv::richtext;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
// The same width as the page below, 10440 / 1440 = 7.25. It is used only to centre the picture.
constexpr double kHeaderWidthInches = 7.25;
const QString kNotice = QStringLiteral("Please note that your header can only be one inch tall.  If it is larger than one inch you "
                                       "MUST reduce the size before exiting.");

QString helpKey()
{
    return CurrentEdition() == Edition::Contractor ? QStringLiteral("Report Template Contractor")
                                                   : QStringLiteral("Report Template KVW");
}

// Freezes the editor and shows the hourglass while the header is printed.
class PrintBusy {
public:
    explicit PrintBusy(QWidget *editor) : m_editor(editor)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_editor->setUpdatesEnabled(false);
    }
    // Runs on an exception as well, so a failed print leaves neither a frozen editor nor the
    // hourglass behind. Each override cursor set must be restored once, as Qt keeps them on a
    // stack.
    ~PrintBusy()
    {
        m_editor->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    }

private:
    QWidget *m_editor;
};

} // namespace

// Sizes are in twips, 1440 to the inch, which makes the page 7.25 wide and about 1.02 high.
// Without margins the text fills the picture up to its edges.
PageSetup CustomHeaderPage()
{
    PageSetup page;
    page.paperWidth = 10440;
    page.paperHeight = 1469;
    page.marginLeft = page.marginRight = page.marginTop = page.marginBottom = 0;
    page.headerMargin = page.footerMargin = 0;
    return page;
}

// Returns the height at which the page body may begin. With a top margin of 0.5 and the standard
// height of 1.02 that is 0.5 + 1.02 + 0.05 = 1.57.
double PlayCustomHeader(orv::report::ReportCanvas &report, const TCustomHeaderPicture &header)
{
    // On a page 8.5 wide the picture starts at 0.625. The fixed width is used even when the
    // header's own page has another one.
    const double x = (report.pageWidth() - kHeaderWidthInches) / 2;
    const double top = report.topMargin();
    try {
        orv::report::playPictureOnReport(report, header.picture, QRectF(x, top + 0.02, header.width, header.height));
    } catch (const orv::Exception &e) {
        // A picture that cannot be drawn is reported and the header's space is still counted, so
        // the body below does not move.
        orv::Messages().messageDlg(e.message() + QStringLiteral(" ReportPrint RSOnPrint Error"), orv::MsgDlgType::Information,
                                   orv::mbOK, 0);
    }
    return top + header.height + 0.05;
}

// ---------------------------------------------------------------- the screen

TForm_Header::TForm_Header(QWidget *owner, bool printMode)
    : TOrvaneReportForm(owner), m_printMode(printMode),
      m_header(std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("HEADER.DB")))
{
    setObjectName(QStringLiteral("Form_Header"));
    setWindowTitle(QStringLiteral("Estimate Pages Custom Header Template"));
    setProperty("HelpContext", ScreenHelpTopic(helpKey()));
    // Creates the editor, so it has to come before the document is handed to it.
    buildScreen();
    m_document.setPage(CustomHeaderPage());
    DBWP1->setRichDocument(&m_document);
    RunGuarded([&] {
        AbortIfFailed(SafeOpen(m_header.get(), kMsgId));
        // Set only once the table is open. Most of the actions below test it and do nothing
        // without it.
        m_open = true;
        // Both ways end with the row in edit state: CreateHeaderRecord puts a new row there
        // itself, and an existing one is switched here.
        if (!findUserRow())
            CreateHeaderRecord();
        else if (m_header->state() != orv::db::DataSetState::Edit)
            AbortIfFailed(SafeEdit(m_header.get(), kMsgId));
        loadDocument();
    });
}

TForm_Header::~TForm_Header()
{
    if (!m_open)
        return;
    // A failing post or close says which of the two it was and leaves the table as it is.
    bool failed = false;
    RunGuarded([&] {
        // The document is written only when it has changed. When the stored header could not be
        // read, m_document is empty, and writing it would destroy the contents that are still in
        // the row.
        if (m_header->state() == orv::db::DataSetState::Edit && m_document.isModified() && !m_unreadable)
            m_header->fieldByName(QStringLiteral("Contents"))->setAsBytes(WriteRtf(m_document));
        // Posted even when nothing was written, to end the edit the row has been kept in.
        failed = SafePost(m_header.get(), kMsgId);
    });
    if (failed) {
        orv::Messages().showMessage(QStringLiteral("1"));
        return;
    }
    if (SafeClose(m_header.get(), kMsgId))
        orv::Messages().showMessage(QStringLiteral("2"));
}

bool TForm_Header::findUserRow()
{
    // The user's header is the first row of the user's id (the key's first field).
    return m_header->findKey({CurrentUserID});
}

// Ends with the new row stored and back in edit state, as the other methods expect it. Both the
// first use by a user and the deletion of a header come through here.
void TForm_Header::CreateHeaderRecord()
{
    // Ends a pending edit or insert before another row is appended.
    if (m_header->state() == orv::db::DataSetState::Edit || m_header->state() == orv::db::DataSetState::Insert)
        SafePostOrAbort(m_header.get(), kMsgId);
    m_header->append();
    m_header->fieldByName(QStringLiteral("UserID"))->setAsInteger(CurrentUserID);
    m_document.clear();
    m_document.setPage(CustomHeaderPage());
    // Even an empty header is stored as complete RTF, so that loadDocument finds something it can
    // read.
    m_header->fieldByName(QStringLiteral("Contents"))->setAsBytes(WriteRtf(m_document));
    // The new row replaces one that may have been unreadable, so storing and typing are allowed
    // again.
    m_unreadable = false;
    DBWP1->setRichDocument(&m_document);
    DBWP1->setLocked(false);
    SafePostOrAbort(m_header.get(), kMsgId);
    AbortIfFailed(SafeEdit(m_header.get(), kMsgId));
    // Clearing the document and setting its page are not the user's changes and must not count as
    // such.
    m_document.setModified(false);
}

void TForm_Header::loadDocument()
{
    RtfPageWords words;
    try {
        LoadRtf(m_header->fieldByName(QStringLiteral("Contents"))->asBytes(), m_document, QStringLiteral("The custom header"), &words);
    } catch (const orv::EFileError &) {
        // A stored header that cannot be read prints empty and is shown read-only, never
        // written over, so that nothing of it is lost.
        m_unreadable = true;
        m_document.clear();
        m_document.setPage(CustomHeaderPage());
        DBWP1->setRichDocument(&m_document);
        DBWP1->setLocked(true);
        // Passed on after the form has been made harmless, so that the caller stops and the error
        // is not lost.
        throw;
    }
    // A header keeps the page it was given; what it does not say is the header's own page.
    m_document.setPage(words.appliedTo(CustomHeaderPage()));
    DBWP1->setRichDocument(&m_document);
    // Loading is not an edit. Without this the row would be rewritten each time the form closes.
    m_document.setModified(false);
}

// Posts the row and opens it for editing again at once, whether or not the text has changed. The
// modified mark is cleared last, so that after a failure the document still counts as unsaved and
// is tried again later.
void TForm_Header::storeDocument()
{
    if (m_header->state() != orv::db::DataSetState::Edit)
        AbortIfFailed(SafeEdit(m_header.get(), kMsgId));
    if (m_document.isModified() && !m_unreadable)
        m_header->fieldByName(QStringLiteral("Contents"))->setAsBytes(WriteRtf(m_document));
    SafePostOrAbort(m_header.get(), kMsgId);
    AbortIfFailed(SafeEdit(m_header.get(), kMsgId));
    m_document.setModified(false);
}

void TForm_Header::buildScreen()
{
    auto *layout = new QVBoxLayout(this);
    DBWP1 = new RichTextEditor(this);
    DBWP1->setObjectName(QStringLiteral("DBWP1"));
    // For printing only the editor is needed. The menu bar, the zoom box and the notice label are
    // not created in this mode, so code that can run then must not touch them.
    if (m_printMode) {
        layout->addWidget(DBWP1);
        return;
    }
    // Needs the editor, which the clipboard and search items are tied to, and creates the menu bar
    // that the next line uses.
    buildMenus();
    layout->setMenuBar(MainMenu);

    auto *tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("ToolPanel"));
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    // "Create Template" has nothing to do here: each user has one header.
    AddTemplateToolButtons(tools, row,
                           {{}, [this] { DeleteTemplateClick(); }, [this] { ImportClick(); }, [this] { ExportClick(); },
                            [this] { InsertGraphicClick(); }, [this] { HelpClick(); }, [this] { InsertMergeFieldClick(); },
                            [this] { SaveCurrentEditsClick(); }});
    connect(AddToolButton(tools, row, "BordersBtn", QStringLiteral("Borders"), QStringLiteral("Borders")), &QPushButton::clicked, this,
            [this] { EditBorders(this, DBWP1); });
    connect(AddToolButton(tools, row, "SymbolBtn", QStringLiteral("Symbol"), QStringLiteral("Insert Symbol")), &QPushButton::clicked,
            this, [this] { InsertSymbol(this, DBWP1); });
    connect(AddToolButton(tools, row, "TableBtn", QStringLiteral("Table"), QStringLiteral("Insert Table")), &QPushButton::clicked, this,
            [this] { InsertTable(this, DBWP1, m_document.page()); });
    ZoomBox = MakeZoomBox(tools, DBWP1);
    row->addWidget(ZoomBox);
    connect(AddToolButton(tools, row, "ExitBtn", QStringLiteral("Exit"), QStringLiteral("Exit System")), &QPushButton::clicked, this,
            &TForm_Header::ExitClick);
    row->addStretch();
    layout->addWidget(tools);

    NoticeLabel = new QLabel(kNotice, this);
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));
    NoticeLabel->setWordWrap(true);
    layout->addWidget(NoticeLabel);
    layout->addWidget(DBWP1, 1);
    // A request that comes from the editor itself ends in the same handler as the tool button.
    connect(DBWP1, &RichTextEditor::mergeFieldRequested, this, &TForm_Header::InsertMergeFieldClick);
}

void TForm_Header::buildMenus()
{
    MainMenu = MakeMenuBar(this);
    const auto item = [this](QMenu *menu, const char *name, const QString &text, const std::function<void()> &run) {
        return AddMenuItem(menu, name, text, this, run);
    };
    QMenu *file = MainMenu->addMenu(QStringLiteral("&File"));
    item(file, "Import1", QStringLiteral("Import"), [this] { ImportClick(); });
    item(file, "Export1", QStringLiteral("Export"), [this] { ExportClick(); });
    item(file, "InsertGraphic1", QStringLiteral("Insert Graphic"), [this] { InsertGraphicClick(); });
    item(file, "PrinterSetup1", QStringLiteral("Printer Setup ..."), [this] { ShowPrinterSetup(this); });
    item(file, "Print1", QStringLiteral("Print"), [this] { PrintDocument(); });
    item(file, "Exit1", QStringLiteral("Exit"), [this] { ExitClick(); });
    QMenu *edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    AddClipboardItems(edit, DBWP1);
    QMenu *search = MainMenu->addMenu(QStringLiteral("&Search"));
    AddSearchMenu(search, this, DBWP1);
    QMenu *format = MainMenu->addMenu(QStringLiteral("F&ormat"));
    item(format, "Character1", QStringLiteral("Character"), [this] { EditCharacter(this, DBWP1); });
    item(format, "Paragraph1", QStringLiteral("Paragraph"), [this] { EditParagraph(this, DBWP1); });
    item(format, "Page1", QStringLiteral("Page"), [this] { PageClick(); });
    item(format, "Borders1", QStringLiteral("Borders"), [this] { EditBorders(this, DBWP1); });
    QAction *help = MainMenu->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    connect(help, &QAction::triggered, this, &TForm_Header::HelpClick);
}

void TForm_Header::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // The editor types in the report font. (Nothing stands for the keystrokes that only
    // marked the document as touched: a header here is stored when it changes.)
    DBWP1->mergeCurrentCharFormat(ReportFont());
    if (DBWP1->isEnabled())
        DBWP1->setFocus();
}

bool TForm_Header::CanClose()
{
    if (m_printMode)
        return true;
    // The header is laid out on its own page; one page may close, and two when the second
    // holds no text (an empty paragraph pushed over the edge).
    const int pages = PageCount(m_document);
    bool fits = pages <= 1;
    if (pages == 2) {
        fits = true;
        const double pageHeight = m_document.body()->pageSize().height();
        QAbstractTextDocumentLayout *layout = m_document.body()->documentLayout();
        // A block is too low when its bottom passes the end of the first page, and that matters
        // only if it holds more than white space. Inline objects count as content, since Qt keeps
        // them in the text as a character of their own. With three pages or more this search is
        // not made and the header does not fit.
        for (QTextBlock block = m_document.body()->begin(); block.isValid() && fits; block = block.next())
            if (!block.text().trimmed().isEmpty() && layout->blockBoundingRect(block).bottom() > pageHeight)
                fits = false;
    }
    DBWP1->refreshLayout();
    if (!fits)
        orv::Messages().messageDlg(kNotice, orv::MsgDlgType::Information, orv::mbOK, 0);
    // The answer only holds the window open; the document is not shortened here.
    return fits;
}

// Fields are replaced in the copy alone. Its own page header and footer are emptied so that only
// the body gets into the picture, and the colour is set after the merge, when the merged text
// exists.
void TForm_Header::makePrintCopy(RichDocument &print)
{
    print.copyFrom(m_document);
    print.header()->clear();
    print.footer()->clear();
    TMergeFieldResolver resolver(FolderTable);
    print.merge([&resolver](const QString &name, const QString &shown) { return resolver.resolve(name, shown); });
    print.setMergedTextColour(Qt::black);
}

// Stores pending edits first, so what is printed and what is in the table agree. Without an open
// table the picture comes back as it was constructed, and the callers then look at its height.
TCustomHeaderPicture TForm_Header::RenderMergedHeader()
{
    TCustomHeaderPicture header;
    if (!m_open)
        return header;
    PrintBusy busy(DBWP1);
    storeDocument();
    // The print copy is merged; the stored header keeps its fields.
    RichDocument print;
    makePrintCopy(print);
    // From twips to inches: 10440 gives 7.25. The size is that of the header's own page, which the
    // user may have changed.
    header.width = print.page().paperWidth / 1440.0;
    header.height = print.page().paperHeight / 1440.0;
    // Only the first page is drawn; text beyond it does not appear in print. CanClose is what
    // keeps a header to one page.
    header.picture = RenderPage(print, 0);
    return header;
}

double TForm_Header::PrintOnReport(orv::report::ReportCanvas &report)
{
    TCustomHeaderPicture header;
    // Draws the header anew on every call, unlike PrintCachedCustomHeader. If that fails, the
    // height stays at zero and the standard 1.02 is used below.
    RunGuarded([&] { header = RenderMergedHeader(); });
    if (header.height <= 0)
        header.height = CustomHeaderPage().paperHeight / 1440.0; // the space stays reserved
    return PlayCustomHeader(report, header);
}

void TForm_Header::PrintDocument()
{
    if (!m_open)
        return;
    RunGuarded([&] {
        PrintBusy busy(DBWP1);
        storeDocument();
        RichDocument print;
        makePrintCopy(print);
        RunDocumentPrint(print, windowTitle());
        AbortIfFailed(SafeEdit(m_header.get(), kMsgId));
    });
}

void TForm_Header::DeleteTemplateClick()
{
    if (!m_open)
        return;
    RunGuarded([&] {
        // The edit that is always open has to end before the row can be deleted. A fresh empty row
        // is made right after, so the user is never left without one.
        SafePostOrAbort(m_header.get(), kMsgId);
        AbortIfFailed(SafeDelete(m_header.get(), kMsgId));
        CreateHeaderRecord();
    });
}

void TForm_Header::ImportClick()
{
    RunGuarded([&] { ImportRtfFile(DBWP1, QStringLiteral("Import RTF File to Template"), GetAliasDir(QLatin1String(kDataRootAlias))); });
}

void TForm_Header::ExportClick()
{
    RunGuarded([&] { ExportRtfFile(m_document, QStringLiteral("Export Template to RTF File"), GetAliasDir(QLatin1String(kDataRootAlias))); });
}

void TForm_Header::InsertGraphicClick()
{
    if (!m_open)
        return;
    RunGuarded([&] {
        // The row is posted before the picture is inserted, so that cancelling after a failure
        // drops nothing stored earlier. The second call runs only when the post has worked.
        if (SafePost(m_header.get(), kMsgId) || SafeEdit(m_header.get(), kMsgId)) {
            orv::Messages().showMessage(QStringLiteral("1"));
            return;
        }
        try {
            InsertGraphicFile(this, DBWP1, GetAliasDir(QLatin1String(kDataRootAlias)),
                              QStringLiteral("Window Bitmap (*.bmp);;Windows Metafile (*.wmf);;All Files (*)"));
        } catch (const orv::Exception &) {
            // Takes the row out of its edit and into a new one, so the form can be used further.
            // Only the row is reset; the document in the editor is not touched.
            SafeCancel(m_header.get(), kMsgId);
            SafeEdit(m_header.get(), kMsgId);
            orv::Messages().showMessage(QStringLiteral("An Error occured while placing image."));
        }
    });
}

void TForm_Header::PageClick()
{
    if (!m_open)
        return;
    RunGuarded([&] {
        PageSetup page = m_document.page();
        if (EditPageLayout(this, page)) {
            m_document.setPage(page);
            // A new page size changes no text, so the document has to be marked by hand or
            // storeDocument would not write it.
            m_document.setModified(true);
        }
        DBWP1->refreshLayout();
        if (m_header->state() != orv::db::DataSetState::Edit)
            AbortIfFailed(SafeEdit(m_header.get(), kMsgId));
    });
}

void TForm_Header::SaveCurrentEditsClick()
{
    if (!m_open || !m_document.isModified())
        return;
    RunGuarded([&] { StoreKeepingCaret(DBWP1, [this] { storeDocument(); }); });
}

void TForm_Header::InsertMergeFieldClick()
{
    if (m_open)
        InsertMergeField(this);
}

void TForm_Header::InsertMergeFieldAtCaret(const QString &fieldName, const QString &displayedText)
{
    PutMergeFieldAtCaret(DBWP1, m_document, fieldName, displayedText);
}

void TForm_Header::HelpClick() { ShowHelpTopic(ScreenHelpTopic(helpKey())); }

void TForm_Header::ExitClick()
{
    // Closes the window around the form, where THeaderEditorDialog asks CanClose. A form that is
    // its own window is left open.
    if (QWidget *w = window(); w != this)
        w->close();
}

// ---------------------------------------------------------------- the modal window

THeaderEditorDialog::THeaderEditorDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HeaderEditorDialog"));
    setWindowTitle(QStringLiteral("Estimate Pages Custom Header Template"));
    // The form is a child of the dialog and is destroyed with it; its destructor then stores what
    // has not been saved.
    Form = TForm_Header::CreateWithMode(this, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Form);
    ResizeScaled(this, 800, 360);
}

// Accepting, rejecting and closing the window all end in done, so this one test covers each way
// out. A header that is too tall keeps the dialog open.
void THeaderEditorDialog::done(int result)
{
    if (Form->CanClose())
        QDialog::done(result);
}

void ShowCustomHeaderEditor(QWidget *owner)
{
    THeaderEditorDialog dialog(owner);
    orv::controls::ShowModal(dialog);
}

// ---------------------------------------------------------------- the estimate page header

namespace {

struct CachedHeader {
    // Kept only to compare addresses; the canvas is not used through it and may be gone by the
    // next run.
    const orv::report::ReportCanvas *report = nullptr;
    int page = 0;
    int user = 0;
    std::shared_ptr<TCustomHeaderPicture> header;
};

} // namespace

double PrintCachedCustomHeader(orv::report::ReportCanvas &report)
{
    static CachedHeader cache;
    // A run is one canvas whose pages only grow; a new canvas, or a page number that went
    // back, is a new run, which draws the header again.
    const bool sameRun = cache.header && cache.report == &report && report.currentPage() > cache.page && cache.user == CurrentUserID;
    // Pages 1, 2 and 3 of one canvas share the picture drawn on page 1. Back at page 1, at the
    // same page again, or with another user, the header is read and drawn anew, so edits made
    // between two runs show up.
    if (!sameRun) {
        auto header = std::make_shared<TCustomHeaderPicture>();
        // Made without an owner and in print mode. It lives only inside this block, and its
        // destructor closes the table again.
        TForm_Header form(nullptr, true);
        RunGuarded([&] { *header = form.RenderMergedHeader(); });
        // A failed drawing is kept as well, with the standard height, so the run goes on with an
        // empty space and does not repeat the attempt on each page.
        if (header->height <= 0)
            header->height = CustomHeaderPage().paperHeight / 1440.0;
        cache.header = header;
        cache.report = &report;
        cache.user = CurrentUserID;
    }
    // Moved on with every call, so that the next page is compared with the last one printed and
    // not with the first.
    cache.page = report.currentPage();
    return PlayCustomHeader(report, *cache.header);
}

// Puts the editor behind the preference screens' service and the cached printing behind the page
// header hook. The editor's number argument is ignored, as the header belongs to the current user.
void RegisterCustomHeader()
{
    PreferenceServicesRegistry().customHeaderEditor = [](QWidget *owner, int) { ShowCustomHeaderEditor(owner); };
    CustomPageHeaderPrinter() = PrintCachedCustomHeader;
}
