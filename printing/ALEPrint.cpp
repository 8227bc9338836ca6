/*
 * Prints the A.L.E. worksheet of one estimate: its facts, its expense categories with normal and
 * actual amounts, and the claim amount. BeginPrint must come first, as it creates the tables, puts
 * the estimate's row in edit and recalculates its totals; Print then runs the report, and EndPrint
 * posts and closes. The outer shell walks the categories and the inner one the items of the
 * current category. The two are tied by m_catId and the filter that filterItems builds from it, so
 * a change of category needs a new filter.
 */
#include "printing/ALEPrint.h"

#include "estimate/ClaimFigures.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/ProductHooks.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportCanvas.h"

#include <QDate>
#include <QLabel>
#include <QVBoxLayout>

using orv::report::BoxAll;
using orv::report::BoxBottom;
using orv::report::BoxLeft;
using orv::report::BoxNone;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::ReportCanvas;
using orv::report::RowPrint;

namespace {

constexpr int kMsgId = 999;

QString money(double value)
{
    return FormatMoneyText(value);
}

double fieldFloat(const orv::db::DataSet &row, const char *name)
{
    return row.fieldByName(QLatin1String(name))->asFloat();
}

} // namespace

// The factory ignores the source it is given and makes a new form on each call, owned by the
// unique_ptr it returns.
void RegisterALEPrintItem()
{
    RegisterPrintItemClass(ptALE, {QStringLiteral("TForm_ALEPrint"),
                                   [](const TSourceIdent &) { return std::make_unique<TForm_ALEPrint>(); }, {}});
}

TForm_ALEPrint::TForm_ALEPrint(QWidget *owner) : TForm_ORVPrint(owner)
{
    setObjectName(QStringLiteral("Form_ALEPrint"));
    setWindowTitle(QStringLiteral("A.L.E.Worksheet"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("No Options for ALE Estimate Printing"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);
    Label1->setStyleSheet(QStringLiteral("QLabel { background: highlight; color: highlightedtext; }"));
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    layout->addStretch(1);

    // Nests the item walk in the category walk. The handlers capture this, so they are valid only
    // as long as the form lives.
    ReportShell1.detailShell = &DetailShell1;
    ReportShell1.reprintRow = true;
    ReportShell1.reportBefore = [this](ReportCanvas &r) { ReportShell1ReportBefore(r); };
    ReportShell1.pageBefore = [this](ReportCanvas &r) { ReportShell1PageBefore(r); };
    ReportShell1.groupBeforeFirst = [this](ReportCanvas &r) { ReportShell1GroupBeforeFirst(r); };
    ReportShell1.rowBefore = [this](ReportCanvas &) { return categoriesLeft(); };
    ReportShell1.rowPrint = [this](ReportCanvas &r, RowPrint &row) { ReportShell1RowPrint(r, row); };
    // Despite its name, the handler runs after each category row: it moves to the next category
    // with something to print and returns whether there is one.
    ReportShell1.rowAfter = [this](ReportCanvas &r) { return ReportShell1GroupAfter(r); };
    ReportShell1.groupAfterLast = [this](ReportCanvas &r) { ReportShell1GroupAfterLast(r); };
    ReportShell1.reportAfter = [this](ReportCanvas &r) { ReportShell1ReportAfter(r); };
    // The null test covers the time before BeginPrint has created the tables.
    DetailShell1.rowBefore = [this](ReportCanvas &) { return TblAleItems && !TblAleItems->eof(); };
    DetailShell1.rowPrint = [this](ReportCanvas &r, RowPrint &row) { DetailShell1RowPrint(r, row); };
    DetailShell1.rowAfter = [this](ReportCanvas &r) { return DetailShell1RowAfter(r); };
}

// Defined here, where Table is a complete type, as unique_ptr needs in order to delete the tables.
TForm_ALEPrint::~TForm_ALEPrint() = default;

// The row that supplies the date and the opening facts: the shared EstimateTable if BeginPrint
// could place it on RecordID, else the form's own table. The shared cursor must therefore stay on
// that row until printing is over.
orv::db::DataSet &TForm_ALEPrint::facts() const
{
    if (m_sharedOnEstimate)
        return *EstimateTable;
    return *TblALE;
}

double TForm_ALEPrint::printableWidth(ReportCanvas &report) const
{
    return report.pageWidth() - report.leftMargin() - report.rightMargin();
}

// ---------------------------------------------------------------- the run

void TForm_ALEPrint::BeginPrint()
{
    // The flags are reset before any step that can abort, so that EndPrint posts only what this
    // run has put in edit.
    PageCounter = 1;
    m_estimateFound = false;
    m_claimEdited = false;
    // A successful locate also moves the cursor of the shared table.
    m_sharedOnEstimate = EstimateTable && EstimateTable->active() &&
                         EstimateTable->locate(QStringLiteral("UniqueTransaction"), {RecordID});
    m_claimDir = GetClaimDir();

    // New table objects for each run, so no filter or position is carried over from an earlier
    // one.
    TblALE = std::make_unique<orv::db::Table>(m_claimDir, QStringLiteral("Estimate.db"));
    TblAleCats = std::make_unique<orv::db::Table>(m_claimDir, QStringLiteral("ALECATS.DB"));
    TblAleItems = std::make_unique<orv::db::Table>(m_claimDir, QStringLiteral("ALEITEMS.DB"));
    wwCoverageTable = std::make_unique<orv::db::Table>(m_claimDir, QStringLiteral("Coverage.db"));

    // The claim's record is put in edit only if its table is open, and the flag is set only after
    // that succeeded; EndPrint relies on it to know whether there is something to post.
    if (FolderTable && FolderTable->active()) {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        m_claimEdited = true;
    }
    AbortIfFailed(SafeOpen(TblALE.get(), kMsgId));
    AbortIfFailed(SafeOpen(TblAleCats.get(), kMsgId));
    AbortIfFailed(SafeOpen(TblAleItems.get(), kMsgId));
    AbortIfFailed(SafeOpen(wwCoverageTable.get(), kMsgId));

    if (!TblALE->locate(QStringLiteral("UniqueTransaction"), {RecordID})) {
        // Without its row the worksheet prints, but no other estimate's row is written.
        orv::Messages().messageDlg(QStringLiteral("Can not find ALE %1").arg(RecordID), orv::MsgDlgType::Error,
                                   orv::mbOK);
    } else {
        // Edit comes before markCoverageInUse, which may write ApplyCoverage into this same row.
        // The found flag is set only once the row is in edit, because EndPrint posts on the
        // strength of it.
        AbortIfFailed(SafeEdit(TblALE.get(), kMsgId));
        m_estimateFound = true;
        markCoverageInUse(false);
    }
    TblAleCats->first();
    m_catId = TblAleCats->eof() ? 0 : TblAleCats->fieldByName(QStringLiteral("Catid"))->asInteger();
    // Items with zero amounts stay in view here; the report sets a stricter filter when its own
    // walk starts.
    filterItems(false);
    setProperty("helpTopic", GetHelpTopic(QStringLiteral("ALE Overview")));
    // The totals are written into TblALE, which is in edit only when the row was found.
    if (m_estimateFound)
        RecalcALETotals();
}

// Sets InUse on the coverage that the estimate is charged to; BeginPrint clears it and EndPrint
// sets it again. TblALE must be in edit, because a coverage that no longer exists clears
// ApplyCoverage there. The coverage row is posted at once, the estimate's change only by EndPrint.
void TForm_ALEPrint::markCoverageInUse(bool inUse)
{
    if (!TblALE->fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean())
        return;
    const qint32 coverage = TblALE->fieldByName(QStringLiteral("Coverage"))->asInteger();
    if (wwCoverageTable->locate(QStringLiteral("UniqueTransaction"), {coverage})) {
        AbortIfFailed(SafeEdit(wwCoverageTable.get(), kMsgId));
        wwCoverageTable->fieldByName(QStringLiteral("InUse"))->setAsBoolean(inUse);
        SafePostOrAbort(wwCoverageTable.get(), kMsgId);
    } else {
        // The coverage is gone: the estimate is no longer charged to it.
        TblALE->fieldByName(QStringLiteral("ApplyCoverage"))->setAsBoolean(false);
    }
}

// Sums the items of all categories of this estimate: Actual into RCV, Normal into Nonrecoverable,
// and the difference into ACV. Items with Actual 500 and 150 and Normal 200 and 100 give 650, 300
// and 350. The values stay unposted in TblALE until EndPrint.
void TForm_ALEPrint::RecalcALETotals()
{
    if (!m_estimateFound)
        return;
    // A separate table, so that the filter and position of TblAleItems are not disturbed; the
    // scope object closes it on return.
    orv::db::Table items(m_claimDir, QStringLiteral("ALEITEMS.DB"));
    AbortIfFailed(SafeOpen(&items, kMsgId));
    SafeCloseScope close(&items);
    const qint32 id = RecordID;
    items.setFilterRecord([id](orv::db::DataSet &row) { return row.fieldByName(QStringLiteral("EstID"))->asInteger() == id; });
    items.setFiltered(true);
    double rcv = 0, nonrecoverable = 0;
    for (items.first(); !items.eof(); items.next()) {
        rcv += fieldFloat(items, "Actual");
        nonrecoverable += fieldFloat(items, "Normal");
    }
    TblALE->fieldByName(QStringLiteral("RCV"))->setAsFloat(rcv);
    TblALE->fieldByName(QStringLiteral("Nonrecoverable"))->setAsFloat(nonrecoverable);
    // May be negative when normal expenses exceed actual ones; only the printed total is held at
    // zero.
    TblALE->fieldByName(QStringLiteral("ACV"))->setAsFloat(rcv - nonrecoverable);
}

void TForm_ALEPrint::EndPrint()
{
    // Without a table there was no BeginPrint to finish.
    if (!TblALE)
        return;
    // The state is checked as well as the flag, since the shared record may have left edit during
    // the run and would then have nothing to post.
    if (m_claimEdited && FolderTable && FolderTable->active() && FolderTable->state() != orv::db::DataSetState::Browse)
        SafePostOrAbort(FolderTable, kMsgId);
    m_claimEdited = false;
    if (m_estimateFound) {
        // Before the post, because it may still change ApplyCoverage in the estimate's row.
        markCoverageInUse(true);
        SafePostOrAbort(TblALE.get(), kMsgId);
        // Cleared so that a second call does not post the row again.
        m_estimateFound = false;
    }
    AbortIfFailed(SafeClose(TblAleItems.get(), kMsgId));
    AbortIfFailed(SafeClose(TblAleCats.get(), kMsgId));
    AbortIfFailed(SafeClose(TblALE.get(), kMsgId));
    AbortIfFailed(SafeClose(wwCoverageTable.get(), kMsgId));
}

// Needs a BeginPrint before it: the report's first handler uses the category and item tables
// without testing for null.
void TForm_ALEPrint::Print(ReportCanvas &report)
{
    ReportShell1.execute(report);
}

// ---------------------------------------------------------------- walking

void TForm_ALEPrint::filterItems(bool nonZero)
{
    // Copied into the filter, which therefore keeps to this category even after m_catId changes.
    // Call this method again after each change.
    const qint32 cat = m_catId, id = RecordID;
    TblAleItems->setFilterRecord([cat, id, nonZero](orv::db::DataSet &row) {
        if (row.fieldByName(QStringLiteral("CatID"))->asInteger() != cat ||
            row.fieldByName(QStringLiteral("EstID"))->asInteger() != id)
            return false;
        // With nonZero set, one amount is enough to keep an item: Normal 0 with Actual 40 stays, 0
        // with 0 is left out.
        return !nonZero || fieldFloat(row, "Normal") != 0.0 || fieldFloat(row, "Actual") != 0.0;
    });
    TblAleItems->setFiltered(true);
    // Puts the cursor on the first item that passes, so a caller can test eof() at once to see
    // whether there is any.
    TblAleItems->first();
}

bool TForm_ALEPrint::categoriesLeft() const
{
    return TblAleCats && !TblAleCats->eof();
}

// Tests the current category first and moves on only if it has no item with an amount, so a caller
// that is done with a category must step past it before calling. If only the third of three
// categories has amounts, a call on the first stops at the third. When none is left, the table
// ends at eof, which categoriesLeft reports.
void TForm_ALEPrint::skipEmptyCategories()
{
    while (!TblAleCats->eof()) {
        m_catId = TblAleCats->fieldByName(QStringLiteral("Catid"))->asInteger();
        filterItems(true);
        if (!TblAleItems->eof())
            return;
        TblAleCats->next();
    }
}

void TForm_ALEPrint::ReportShell1ReportBefore(ReportCanvas &)
{
    // Keeps attached controls from following the cursor through the report;
    // ReportShell1ReportAfter turns them on again.
    TblAleCats->disableControls();
    TblAleItems->disableControls();
    TblAleCats->first();
    // Done before the first row, so that the report does not open with the heading of an empty
    // category.
    skipEmptyCategories();
}

bool TForm_ALEPrint::ReportShell1GroupAfter(ReportCanvas &)
{
    // A table already at its end is not moved again; the return value then ends the walk.
    if (!TblAleCats->eof()) {
        TblAleCats->next();
        skipEmptyCategories();
    }
    return categoriesLeft();
}

bool TForm_ALEPrint::DetailShell1RowAfter(ReportCanvas &)
{
    // The filter limits the walk to one category, so eof here means the end of that category and
    // not of the table.
    TblAleItems->next();
    return !TblAleItems->eof();
}

void TForm_ALEPrint::ReportShell1ReportAfter(ReportCanvas &)
{
    // Returns to the first category with its zero items in view, as BeginPrint left it, before the
    // controls are turned on, so that they do not show the report's last position.
    TblAleCats->first();
    m_catId = TblAleCats->eof() ? 0 : TblAleCats->fieldByName(QStringLiteral("Catid"))->asInteger();
    filterItems(false);
    TblAleCats->enableControls();
    TblAleItems->enableControls();
}

// ---------------------------------------------------------------- printing

void TForm_ALEPrint::ReportShell1PageBefore(ReportCanvas &report)
{
    // Margins come first, because home() and the header and footer that follow are placed by them.
    if (ExportDataMode)
        SetReportMargins(report, 1, 0, 0.5, 0.5);
    else
        SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    report.home();
    PrintReportHeader(report, GetEstimateDateText(&facts()));
    PrintReportFooter(report, QStringLiteral("Page: %1").arg(PageCounter),
                      QStringLiteral("ALE-1/") + ProductVersionText());
    // Raised after the footer has used it, so the first page is numbered 1.
    ++PageCounter;
    // The header and footer have moved the position; the body has to start from the top again.
    report.home();
}

void TForm_ALEPrint::ReportShell1GroupBeforeFirst(ReportCanvas &report)
{
    const orv::db::DataSet &row = facts();
    const double W = printableWidth(report);
    report.gotoXY(report.leftMargin(), report.topMargin() + 0.4);
    orv::report::ReportFont title;
    title.family = QStringLiteral("Arial");
    title.size = 20;
    title.bold = true;
    report.setFont(title);
    report.printCenter(row.fieldByName(QStringLiteral("Description"))->asString(), report.pageWidth() / 2);

    orv::report::ReportFont body;
    body.family = QStringLiteral("Arial");
    body.size = 10;
    report.setFont(body);
    report.setTextAlign(orv::report::TextAlign::Bottom);
    report.setLineTop(report.topMargin() + 0.8);

    report.clearTabs();
    report.setTab(report.leftMargin(), Justify::Left, 2.5);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 0.1);
    // The value column takes what the 2.5 label and the 0.1 colon leave: with a printable width of
    // 7.5 it is 4.9 wide.
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, ExportDataMode ? 2.5 : W - 2.6, 10);
    // Fills the three tab stops set above in their order, so a change to the stops needs the same
    // change here.
    auto line = [&report](const QString &label, const QString &value) {
        report.printTab(label);
        report.printTab(QStringLiteral(":"));
        report.printTab(value);
        report.newLine();
    };
    line(QStringLiteral("Insured Annual Income"), money(fieldFloat(row, "InsuredIncome")));
    line(QStringLiteral("Family Members Residing at Location"), row.fieldByName(QStringLiteral("Residents"))->asString());
    line(QStringLiteral("Estimated Cost of Repairs to Risk"), money(fieldFloat(row, "CostOfRepairs")));
    line(QStringLiteral("Estimate Time to Restore Risk"), row.fieldByName(QStringLiteral("TimeToRepair"))->asString());
    line(QStringLiteral("Time To Repair Agreed With"), row.fieldByName(QStringLiteral("TimeAgreedWith"))->asString());
    // The three rental lines appear together, and only for an amount above zero.
    if (fieldFloat(row, "MonthlyFRV") > 0) {
        line(QStringLiteral("Monthly Fair Rental Value"), money(fieldFloat(row, "MonthlyFRV")));
        line(QStringLiteral("Basis of Fair Rental Value"), row.fieldByName(QStringLiteral("FRVBasis"))->asString());
        line(QStringLiteral("Source of Fair Rental Value"), row.fieldByName(QStringLiteral("FRVSource"))->asString());
    }
    report.newLine();
}

void TForm_ALEPrint::ReportShell1RowPrint(ReportCanvas &report, RowPrint &row)
{
    // Tells the shell that there is no row to print, before a field is read from a table at its
    // end.
    if (!categoriesLeft()) {
        row.valid = false;
        return;
    }
    const double W = printableWidth(report);
    report.clearTabs();
    if (ExportDataMode) {
        report.setTab(report.leftMargin(), Justify::Left, 3.5, 0, BoxLeft | BoxTop | BoxBottom, 10);
        report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1, 0, BoxTop | BoxBottom, 10);
        report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1, 0, BoxRight | BoxTop | BoxBottom, 10);
    } else {
        // The name column leaves 3 for the two amount columns of 1.5 each: a width of 7.5 gives
        // 4.5, 1.5 and 1.5. The left cell has the left edge, the right cell the right edge and the
        // middle one neither, so the three look like one box.
        report.setTab(report.leftMargin(), Justify::Left, W - 3, 0, BoxLeft | BoxTop | BoxBottom, 10);
        report.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 1.5, 0, BoxTop | BoxBottom, 10);
        report.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 1.5, 0, BoxRight | BoxTop | BoxBottom, 10);
    }
    report.newLine();
    report.setBold(true);
    QString name = TblAleCats->fieldByName(QStringLiteral("Category"))->asString();
    if (row.continued)
        name += QStringLiteral(" (Continued)");
    report.printTab(name);
    report.printTab(QStringLiteral("NORMAL"));
    report.printTab(QStringLiteral("ACTUAL"));
    report.setBold(false);
    report.newLine();
}

void TForm_ALEPrint::DetailShell1RowPrint(ReportCanvas &report, RowPrint &)
{
    const double W = printableWidth(report);
    report.clearTabs();
    // The same column widths as in the category heading, in both modes, so that the amounts stand
    // below NORMAL and ACTUAL. Change them together.
    report.setTab(report.leftMargin(), Justify::Left, ExportDataMode ? 3.5 : W - 3, ExportDataMode ? 2 : 20);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, ExportDataMode ? 1 : 1.5);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, ExportDataMode ? 1 : 1.5);
    report.printTab(TblAleItems->fieldByName(QStringLiteral("Title"))->asString());
    report.printTab(money(fieldFloat(*TblAleItems, "Normal")));
    report.printTab(money(fieldFloat(*TblAleItems, "Actual")));
    report.newLine();
}

void TForm_ALEPrint::ReportShell1GroupAfterLast(ReportCanvas &report)
{
    // Read before the space is measured, because a deductible adds a line to the count.
    GetCoverageTerms(TblALE.get(), CoverageApplies, CoverageLimit, CoverageDeductible);
    const double W = printableWidth(report);
    // Kept as a lambda because the stops are needed twice, before the page check and after it.
    auto stops = [&] {
        report.clearTabs();
        report.setTab(report.leftMargin(), Justify::Right, ExportDataMode ? 3.5 : W - 3);
        report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, ExportDataMode ? 1 : 1.5);
        report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, ExportDataMode ? 1 : 1.5);
    };
    stops();
    const orv::db::DataSet &est = *TblALE;
    // If BeginPrint did not find the estimate, the table stands on some other row or none; zeros
    // and empty notes are printed then, not another estimate's figures.
    const bool rowThere = m_estimateFound;
    const double rcv = rowThere ? fieldFloat(est, "RCV") : 0;
    const double nonrecoverable = rowThere ? fieldFloat(est, "Nonrecoverable") : 0;
    const double payment = rowThere ? fieldFloat(est, "Payment") : 0;
    orv::report::MemoBuffer notes(rowThere ? est.fieldByName(QStringLiteral("Notes"))->asString() : QString());
    // Set before the lines are counted, since the width of the memo decides how its text wraps.
    report.setMemoTabs(notes, 0, 2);
    const int M = notes.isEmpty() ? 0 : report.memoLines(notes);
    // Five lines are fixed: the blank one, the totals, the deduction, the expense total and the
    // claim amount. Each optional line that is printed below adds one, so a new line there must be
    // counted here as well.
    int K = 5;
    if (ExcessOverLimit > 0)
        ++K;
    if (CoverageDeductible > 0)
        ++K;
    if (payment > 0)
        ++K;
    // Keeps the totals, the notes and the signature line together: with 6 lines of totals and 4 of
    // notes, fewer than 19 free lines start a new page.
    if (report.linesLeft() < K + M + 9)
        report.newPage();

    // A new page runs the page handler, whose header and footer may leave other tab stops behind.
    stops();
    report.setBold(true);
    report.newLine();
    auto line = [&report](const QString &label, const QString &normal, const QString &actual) {
        report.printTab(label);
        report.printTab(normal);
        report.printTab(actual);
        report.newLine();
    };
    line(QStringLiteral("Normal vs. Actual Expense Totals:"), money(nonrecoverable), money(rcv));
    line(QStringLiteral("Deduct Normal Expenses:"), QString(), money(-nonrecoverable));
    double A = rcv - nonrecoverable;
    // Normal expenses above the actual ones give no negative total: 500 against 300 prints as
    // zero.
    if (A < 0)
        A = 0;
    line(QStringLiteral("Additional Living Expense Total:"), QString(), money(A));
    if (CoverageDeductible > 0) {
        line(QStringLiteral("Less Deductible:"), QString(), money(-CoverageDeductible));
        A -= CoverageDeductible;
    }
    if (ExcessOverLimit > 0)
        line(QStringLiteral("Less Excess Over Limit of Coverage:"), QString(), money(-ExcessOverLimit));
    if (payment > 0) {
        line(QStringLiteral("Less Previously Paid Advances:"), QString(), money(-payment));
        A -= payment;
    }
    // Deductions can take the amount below zero again: 350 less a deductible of 100 and an advance
    // of 300 would be -50 and prints as zero.
    if (A < 0)
        A = 0;
    report.printTab(QStringLiteral("A.L.E. Claim Amount:"));
    report.printTab(QString());
    report.printTab(money(A));
    report.setBold(false);
    report.newLine();

    // Noted before the notes are printed; the frame is drawn after them, when its lower edge is
    // known.
    const double boxTop = report.lineTop();
    report.newLine();
    report.newLine();
    if (M > 0) {
        report.printMemo(notes);
        report.newLine();
    }
    report.pushPos();
    // A clear brush, because the notes are already on the page and a filled rectangle would cover
    // them.
    report.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    report.drawRect(report.leftMargin(), boxTop, report.pageWidth() - report.rightMargin(), report.lineTop());
    report.popPos();
    // Moves down to the foot of the page, so that the signature line stands there however long the
    // notes are.
    while (report.linesLeft() > 2)
        report.newLine();
    report.printLeft(QStringLiteral("ADJUSTER: ") + QString(35, QLatin1Char('_')), report.leftMargin() + 0.01);
    report.printRight(QStringLiteral("DATE: ") + QString(19, QLatin1Char('_')),
                      report.pageWidth() - report.rightMargin() - 0.01 - (ExportDataMode ? 1 : 0));
}
