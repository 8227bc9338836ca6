/*
 * Edits a claim's photo log entries in a modal dialog and prints them through a separate printer
 * object. The dialog owns the open table; its linked controls work on the current row, and its
 * buttons add, delete, reorder and print rows. Adding, reordering and printing first post a
 * pending edit, because they move the cursor or open the same file a second time. However the
 * dialog ends, one closing routine posts and closes the table.
 */
#include "photos/BlankPhotoSheets.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/NewDocumentRecords.h"
#include "appcore/ProgInfo.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "photos/Imager.h"
#include "photos/PhotosPrint.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "printing/Mtprtq.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;

// Gives an empty string when the folder table is absent or closed, or lacks the column, so a
// caller can build a title without checking first.
QString claimNumber()
{
    if (!FolderTable || !FolderTable->active())
        return {};
    orv::db::Field *f = FolderTable->findField(QStringLiteral("ClaimNumber"));
    return f ? f->asString() : QString();
}

} // namespace

// ---------------------------------------------------------------- the printer

TMTPrtImgForm::TMTPrtImgForm(const QString &tableName, const QString &claimDir)
    : m_table(std::make_unique<orv::db::Table>(claimDir, tableName))
{
    // The printer has its own Table object and so its own cursor; an edit still pending in the
    // dialog's table is not visible here.
    AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
}

TMTPrtImgForm::~TMTPrtImgForm()
{
    QDir::setCurrent(DataRoot());
    SafeClose(m_table.get(), kMsgId);
}

// The callback captures this object, so the printer must stay alive until the job has run. Without
// a claim number the job name is just " - Photos".
void TMTPrtImgForm::PrepareReport(TDBReportSystem &system)
{
    system.DefaultName = claimNumber() + QStringLiteral(" - Photos");
    system.Report.onPrint = [this](ReportCanvas &report) { Print(report); };
}

// Works in two passes: the first collects the ids, the second finds each row again and draws it,
// so the count is known when page breaks are decided. Rows with a negative id are left out and
// take no number.
void TMTPrtImgForm::Print(ReportCanvas &r)
{
    std::vector<int> ids;
    for (m_table->first(); !m_table->eof(); m_table->next()) {
        const int id = m_table->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        if (id >= 0)
            ids.push_back(id);
    }
    int page = 0;
    for (int i = 0; i < int(ids.size()); ++i) {
        // An even index opens a page, so the margins, header and footer come before its upper
        // entry. With three entries, index 0 gives page 1 and index 2 gives page 2.
        if (i % 2 == 0) {
            SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
            PrintReportHeader(r, GetEstimateDateText(nullptr));
            ++page;
            PrintReportFooter(r, QStringLiteral("page ") + QString::number(page),
                              QStringLiteral("PHOTO-1/") + GetVersionString());
        }
        const double y = i % 2 == 0 ? 1.8 : 6.05;
        // A row that cannot be located leaves its half of the page empty; later entries keep their
        // numbers, which come from the index.
        if (m_table->locate(QStringLiteral("UniqueTransaction"), {ids[size_t(i)]})) {
            const double ml = r.leftMargin();
            r.setFontName(QStringLiteral("Arial"));
            r.setFontSize(10);
            r.setBold(false);
            r.gotoXY(0, y);
            r.newLine();
            PrintPhotoLog(r, ml, i + 1, PhotoDateText(m_table->fieldByName(QStringLiteral("Date"))->asDate()),
                          m_table->fieldByName(QStringLiteral("TakenBy"))->asString(),
                          m_table->fieldByName(QStringLiteral("Comment"))->asString());
            PrintCornerMarks(r, ml, y < 5 ? 1.9 : 6.15, 6, 4, 1);
        }
        // Breaks after a lower entry when another follows. Four entries break once, after the
        // second; a break after the fourth would add an empty page.
        if (i % 2 == 1 && i + 1 < int(ids.size()))
            r.newPage();
    }
}

void TMTPrtImgForm::Execute()
{
    TDBReportSystem system;
    PrepareReport(system);
    system.ExecuteForUser(CurrentUserName, CurrentUserID);
}

// ---------------------------------------------------------------- the screen

TForm_BlkPhoto::TForm_BlkPhoto(QWidget *owner, const QString &claimDir)
    : QDialog(owner), m_claimDir(claimDir), m_table(std::make_unique<orv::db::Table>(claimDir, QStringLiteral("BlkPhoto.db"))),
      m_source(new orv::dataui::DataSource(this)), m_grid(new orv::dataui::DataGrid(this)), m_date(new QDateEdit(this)),
      m_comment(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TForm_BlkPhoto"));
    setWindowTitle(QStringLiteral("Blank Photo Sheets"));
    const int helpTopic = ScreenHelpTopic(QStringLiteral("Blank Photo Sheet KVW"));
    setProperty("HelpContext", helpTopic);
    auto button = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // could then click one, such as Delete Photo.
        b->setAutoDefault(false);
        return b;
    };
    auto *del = button("DeleteBtn", QStringLiteral("Delete Photo"), QStringLiteral("Delete current Blank Photo"));
    auto *add = button("NewBtn", QStringLiteral("New Photo"), QStringLiteral("Create a new Blank Photo"));
    auto *doneButton = button("DoneBtn", QStringLiteral("Done"), QStringLiteral("Done"));
    auto *print = button("PrintBtn", QStringLiteral("Print"), QStringLiteral("Print Blank Photos"));
    auto *help = button("HelpBtn", QStringLiteral("Help"), QStringLiteral("Display Screen Help"));
    auto *takenBy = new QComboBox(this);
    takenBy->setObjectName(QStringLiteral("DBComboBox1"));
    takenBy->setEditable(true);
    takenBy->addItems({QStringLiteral("Adjuster"), QStringLiteral("Contractor"), QStringLiteral("Insured")});
    m_date->setObjectName(QStringLiteral("DateEdit1"));
    m_date->setCalendarPopup(true);
    m_date->setProperty("HelpContext", ScreenHelpTopic(QStringLiteral("Calendar")));
    m_comment->setObjectName(QStringLiteral("DBMemo1"));
    m_comment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto tool = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        return b;
    };
    auto *spell = tool("SpellBtn", QStringLiteral("ABC"), QStringLiteral("Spell Check"));
    auto *insert = tool("CommentBtn", QStringLiteral("..."), QStringLiteral("Insert Comments"));
    auto *up = tool("UpBtn", QStringLiteral("Up"), QStringLiteral("Move Highlighted Photo Comments Up in Listing/Printout Order"));
    auto *down =
        tool("DownBtn", QStringLiteral("Down"), QStringLiteral("Move Highlighted Photo Comments Down in Listing/Printout Order"));
    m_grid->setObjectName(QStringLiteral("DBGrid1"));

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Taken By:"), this), 0, 0);
    fields->addWidget(takenBy, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Date Taken:"), this), 1, 0);
    fields->addWidget(m_date, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Comment:"), this), 2, 0);
    fields->addWidget(m_comment, 3, 0, 2, 2);
    fields->addWidget(spell, 3, 2);
    fields->addWidget(insert, 4, 2);
    auto *order = new QGridLayout;
    order->addWidget(new QLabel(QStringLiteral("Photo Printing Order"), this), 0, 0);
    order->addWidget(m_grid, 1, 0, 2, 1);
    order->addWidget(up, 1, 1);
    order->addWidget(down, 2, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {del, add, doneButton, print, help})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(order, 1);
    layout->addLayout(buttons);

    // Has to be set before the table is opened, since appendEntry reads it when a first entry is
    // made.
    m_workingDate = QDate::currentDate();
    // Must be in place before the first append, so that the new row is initialised before
    // appendEntry fills in its fields.
    m_table->onNewRecord = [](orv::db::DataSet &row) { InitBlankPhotoRecord(&row); };
    CopyEmptyClaimComponent(claimDir, QStringLiteral("BlkPhoto.*"));
    RunGuarded([this] {
        AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
        // An empty table gets one entry with no order value, so the controls linked below have a
        // row to show.
        if (m_table->isEmpty())
            appendEntry(QVariant());
    });
    m_source->setDataSet(m_table.get());
    orv::dataui::linkComboBox(takenBy, m_source, QStringLiteral("TakenBy"));
    orv::dataui::linkDateEdit(m_date, m_source, QStringLiteral("Date"));
    orv::dataui::linkMemo(m_comment, m_source, QStringLiteral("Comment"));
    m_grid->setDataSource(m_source);
    orv::dataui::GridColumn dateColumn = orv::dataui::makeColumn(QStringLiteral("Date"), QStringLiteral("Date Taken"), 11);
    orv::dataui::GridColumn takerColumn =
        orv::dataui::makeColumn(QStringLiteral("TakenBy"), QStringLiteral("Taken By"), 11);
    orv::dataui::GridColumn commentColumn =
        orv::dataui::makeColumn(QStringLiteral("Comment"), QStringLiteral("Comment"), 39);
    // The loop goes through pointers so that the flag reaches the column objects themselves before
    // setColumns takes them. Rows are edited in the fields above the grid.
    for (auto *c : {&dateColumn, &takerColumn, &commentColumn})
        c->readOnly = true;
    m_grid->setColumns({dateColumn, takerColumn, commentColumn});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setWordWrap(true);

    connect(del, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeletePhotoClick(); }); });
    connect(add, &QPushButton::clicked, this, [this] { RunGuarded([this] { NewPhotoClick(); }); });
    connect(doneButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(print, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintClick(); }); });
    connect(help, &QPushButton::clicked, this, [helpTopic] { ShowHelpTopic(helpTopic); });
    connect(spell, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpellCheckClick(); }); });
    connect(insert, &QToolButton::clicked, this, [this] { RunGuarded([this] { InsertCommentClick(); }); });
    connect(up, &QToolButton::clicked, this, [this] { RunGuarded([this] { MoveUpClick(); }); });
    connect(down, &QToolButton::clicked, this, [this] { RunGuarded([this] { MoveDownClick(); }); });
}

TForm_BlkPhoto::~TForm_BlkPhoto()
{
    finish();
}

// Shared by done() and the destructor. The flag is raised before any work, so a second call does
// nothing. The post comes before the close, while the table can still take the open edit.
void TForm_BlkPhoto::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    QDir::setCurrent(DataRoot());
    if (m_table->active() && IsInEditMode(m_table.get()))
        SafePost(m_table.get(), kMsgId);
    SafeClose(m_table.get(), kMsgId);
}

// QDialog sends accept, reject, Esc and the window's close button through here, so leaving by any
// of them posts the open edit; there is no cancel that discards it.
void TForm_BlkPhoto::done(int result)
{
    finish();
    QDialog::done(result);
}

void TForm_BlkPhoto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_comment->setFocus();
}

// Adds and posts one entry. An empty QVariant as `order` leaves the order unset, and the date
// comes from m_workingDate, which must be set beforehand.
void TForm_BlkPhoto::appendEntry(const QVariant &order)
{
    AbortIfFailed(SafeAppend(m_table.get(), kMsgId));
    m_table->fieldByName(QStringLiteral("Order"))->setValue(order);
    const QByteArray blank = PhotoPlaceholderBytes();
    if (!blank.isEmpty())
        m_table->fieldByName(QStringLiteral("ImageData"))->setAsBytes(blank);
    // An entry without a date passes on an empty date rather than a made-up one.
    if (m_workingDate.isValid())
        m_table->fieldByName(QStringLiteral("Date"))->setValue(m_workingDate);
    else
        m_table->fieldByName(QStringLiteral("Date"))->clear();
    AbortIfFailed(SafePost(m_table.get(), kMsgId));
}

// Places the entry right after the current one by giving it an order between the two neighbours,
// so no other row needs renumbering. Between 10 and 20 it gets 15; after a last row at 20 it gets
// 30. The current row's date is carried over.
void TForm_BlkPhoto::NewPhotoClick()
{
    if (IsInEditMode(m_table.get()))
        AbortIfFailed(SafePost(m_table.get(), kMsgId));
    m_workingDate = m_table->fieldByName(QStringLiteral("Date"))->asDate();
    const double current = m_table->fieldByName(QStringLiteral("Order"))->asFloat();
    const int id = m_table->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    m_table->next();
    double order = current + 10;
    // The id test catches a cursor that did not move: without a different row after the current
    // one, the step of 10 stands.
    if (!m_table->eof() && m_table->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() != id)
        order = (current + m_table->fieldByName(QStringLiteral("Order"))->asFloat()) / 2;
    appendEntry(order);
    m_date->setFocus();
    m_comment->setFocus();
}

// The last remaining row stays, because the linked controls and NewPhotoClick work on a current
// row.
void TForm_BlkPhoto::DeletePhotoClick()
{
    if (m_table->recordCount() > 1)
        AbortIfFailed(SafeDelete(m_table.get(), kMsgId));
}

// Exchanges the order values of the current row and the one `step` rows away, and ends on the row
// that was moved. With A at 10, B at 20 and B current, a step of -1 writes 20 to A, then 10 to B.
void TForm_BlkPhoto::swapWithNeighbour(int step)
{
    if (m_table->isEmpty() || m_table->recNo() == 0)
        return;
    if (IsInEditMode(m_table.get()))
        AbortIfFailed(SafePost(m_table.get(), kMsgId));
    const QString orderField = QStringLiteral("Order"), idField = QStringLiteral("UniqueTransaction");
    const int id = m_table->fieldByName(idField)->asInteger();
    const QVariant order = m_table->fieldByName(orderField)->value();
    if (m_table->moveBy(step) == 0)
        return;
    const QVariant otherOrder = m_table->fieldByName(orderField)->value();
    AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
    m_table->fieldByName(orderField)->setValue(order);
    AbortIfFailed(SafePost(m_table.get(), kMsgId));
    // Goes back by id, not by stepping, because posting a new order can change where the rows
    // stand, and at this point both rows hold the same value.
    m_table->locate(idField, {id});
    AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
    m_table->fieldByName(orderField)->setValue(otherOrder);
    AbortIfFailed(SafePost(m_table.get(), kMsgId));
    m_table->locate(idField, {id});
}

void TForm_BlkPhoto::MoveUpClick()
{
    swapWithNeighbour(-1);
}

void TForm_BlkPhoto::MoveDownClick()
{
    swapWithNeighbour(1);
}

// An edit that RunInEditMode has to open is posted right after the check; one already begun by
// typing stays open.
void TForm_BlkPhoto::SpellCheckClick()
{
    RunInEditMode(m_table.get(), [this] { SpellCheckComment(this, m_comment); });
}

// The picker runs before edit mode is entered, so a cancelled pick leaves the row untouched.
void TForm_BlkPhoto::InsertCommentClick()
{
    const QString comment = PickStockComment(this);
    if (!comment.isEmpty())
        RunInEditMode(m_table.get(), [&] { m_comment->setPlainText(InsertStockComment(m_comment->toPlainText(), comment)); });
}

void TForm_BlkPhoto::PrintClick()
{
    if (IsInEditMode(m_table.get()))
        AbortIfFailed(SafePost(m_table.get(), kMsgId));
    TMTPrtImgForm printer(QStringLiteral("BlkPhoto.db"), m_claimDir);
    printer.Execute();
}

// Reads the whole set of services, replaces one entry and writes the set back, so the other
// commands stay in place. The claim folder is asked for when the command runs, not at
// registration.
void RegisterBlankPhotoSheets()
{
    ClaimCommandServices services = GetClaimCommandServices();
    services.printBlankPhotoSheet = [](QWidget *owner) {
        TForm_BlkPhoto form(owner, GetClaimDir());
        orv::controls::ShowModal(form);
    };
    SetClaimCommandServices(services);
}
