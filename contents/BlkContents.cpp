/*
 * Prints the blank inventory sheet through two nested report shells whose behaviour is set by
 * callbacks. FormActivate resets the counters and starts the report system, which calls back for
 * header, body and footer. MasterBodyStart measures the body and saves the tab sets and fonts,
 * MasterRowPrint writes the grouping and notes block, and DetailRowPrint then adds numbered rows.
 * No data set drives the rows: m_linesAtStart, m_linesUsed and m_closed decide when the sheet is
 * full, so both row printers must keep the line count current.
 */
#include "contents/BlkContents.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/ProgInfo.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CurrentUser.h"
#include "foundation/ReportHeader.h"
#include "printing/Mtprtq.h"

using orv::report::BoxAll;
using orv::report::BoxLeft;
using orv::report::BoxNone;
using orv::report::BoxRight;
using orv::report::Justify;
using orv::report::ReportCanvas;
using orv::report::RowPrint;

namespace {

// Saved tab sets and fonts of the sheet.
enum Tabs { tsRows = 1, tsHeadings = 2, tsNotes = 3, tsGrouping = 4 };
// The numbers are the slots used by saveFont and restoreFont. A slot holds nothing useful until
// MasterBodyStart has filled it, so no row may be printed before that.
enum Fonts { ftArial12 = 1, ftArial10 = 2, ftArial18 = 3, ftArial10Bold = 4 };

// Sets name, size and weight together, so a bold left by an earlier call does not carry over:
// without the third argument bold is switched off.
void setArial(ReportCanvas &report, double size, bool bold = false)
{
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(size);
    report.setBold(bold);
}

// A thin line between sections or rows, boxed as the current tabs are.
void spacer(ReportCanvas &report, double size, int tabSet)
{
    // The font is pushed and popped, so the caller's font survives, but the tab set stays switched
    // to tabSet. Callers that go on with another set must restore it themselves.
    report.pushFont();
    setArial(report, size);
    report.restoreTabs(tabSet);
    // One empty tab for each column carries the vertical box lines through the gap; a bare newLine
    // would break them.
    for (int i = 0; i < report.tabCount(); ++i)
        report.printTab(QString());
    report.newLine();
    report.popFont();
}

QString underscores(int count) { return QString(count, QLatin1Char('_')); }

} // namespace

// Only wires the callbacks; nothing prints until FormActivate. The lambdas hold this, so the form
// must outlive the report run.
TBlkContentsForm::TBlkContentsForm(QWidget *parent) : QWidget(parent), DBReportSystem1(std::make_unique<TDBReportSystem>())
{
    setObjectName(QStringLiteral("BlkContentsForm"));
    setWindowTitle(QStringLiteral("Blank Contents Inventory Control Form"));
    DBReportSystem1->TitleSetup = QStringLiteral("Estimate Setup");
    DBReportSystem1->TitleStatus = QStringLiteral("Estimate  Status");
    DBReportSystem1->TitlePreview = QStringLiteral("Estimate Preview");
    DBReportSystem1->StatusFormat = QStringLiteral("Generating page %p");
    DBReportSystem1->PrinterStatusFormat = QStringLiteral("Printing page %p");
    DBReportSystem1->Report.onPrint = [this](ReportCanvas &r) { ReportPrint(r); };
    DBReportSystem1->Report.onPrintHeader = [this](ReportCanvas &r) { ReportPrintHeader(r); };
    DBReportSystem1->Report.onPrintFooter = [this](ReportCanvas &r) { ReportPrintFooter(r); };

    MasterShell1.detailShell = &DetailShell2;
    MasterShell1.reprintRow = true;
    MasterShell1.reportBefore = [this](ReportCanvas &r) { MasterBodyStart(r); };
    // The master row asks for free lines, the detail row below only whether the sheet has been
    // closed. The detail therefore gets one more call after the room has run out, in which it
    // draws the closing line.
    MasterShell1.rowBefore = [this](ReportCanvas &) { return roomLeft(); };
    MasterShell1.rowPrint = [this](ReportCanvas &r, RowPrint &row) {
        // A master row carried on to another page is not printed again. MasterRowPrint would also
        // clear m_closed and m_headingsPrinted, and the detail would start over.
        if (row.continued)
            return;
        MasterRowPrint(r);
    };
    MasterShell1.rowAfter = [this](ReportCanvas &) { return roomLeft(); };
    DetailShell2.rowBefore = [this](ReportCanvas &) { return !m_closed; };
    DetailShell2.rowPrint = [this](ReportCanvas &r, RowPrint &) { DetailRowPrint(r); };
    DetailShell2.rowAfter = [this](ReportCanvas &) { return !m_closed; };
}

// Defined here because the header only forward declares TDBReportSystem, and unique_ptr needs the
// complete type to delete it.
TBlkContentsForm::~TBlkContentsForm() = default;

void TBlkContentsForm::FormActivate()
{
    hide();
    ReportBeforePrint();
    DBReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

// Puts all counters except m_linesAtStart back to their start; MasterBodyStart measures that one.
// m_linesUsed starts at 1, so roomLeft first holds with at least 6 lines: 6 - 1 = 5, which is more
// than 4.
void TBlkContentsForm::ReportBeforePrint()
{
    m_page = 1;
    m_row = 1;
    m_linesUsed = 1;
    m_closed = false;
    m_headingsPrinted = false;
}

void TBlkContentsForm::ReportPrint(ReportCanvas &report)
{
    // Reset again here, since the report system may call for the body after FormActivate's reset
    // has been used up; page and row numbers then start from 1 in each run.
    ReportBeforePrint();
    MasterShell1.execute(report);
}

void TBlkContentsForm::ReportPrintHeader(ReportCanvas &report)
{
    // The margins are set anew for each header, so the 0.25 added below does not pile up from page
    // to page. home() then moves the print position to the lowered margin.
    SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    PrintReportHeaderEx(report, 0, GetEstimateDateText(nullptr));
    report.setTopMargin(report.topMargin() + 0.25);
    report.home();
}

void TBlkContentsForm::ReportPrintFooter(ReportCanvas &report)
{
    PrintReportFooter(report, QStringLiteral("Page: ") + QString::number(m_page),
                      QStringLiteral("Form Blnk CEST-1/") + GetVersionString());
    // Counted up only after the footer has used the number, so the first page reads "Page: 1".
    ++m_page;
}

void TBlkContentsForm::MasterBodyStart(ReportCanvas &report)
{
    // Taken before anything of the body is printed. Every later line count is this value minus
    // linesLeft().
    m_linesAtStart = report.linesLeft();
    const double left = report.leftMargin();
    const double w = report.pageWidth() - report.leftMargin() - report.rightMargin();
    const double after = ReportCanvas::kAfterPrevious;
    struct Column {
        double width;
        int sides;
        int shade;
    };
    // The seven fixed widths add up to 5.0, and the Description column takes the rest, so the
    // table fills w exactly. On a page 8.5 wide with side margins of 0.5, w is 7.5 and Description
    // gets 2.5. A changed width needs the same change in the 5.0. The last three columns, RCV, DEP
    // and ACV, are shaded.
    const Column columns[] = {{0.35, BoxLeft | BoxRight, 0}, {w - 5.0, BoxRight, 0}, {0.45, BoxLeft | BoxRight, 0},
                              {0.75, BoxLeft | BoxRight, 0}, {0.75, BoxLeft | BoxRight, 0}, {0.9, BoxLeft | BoxRight, 10},
                              {0.9, BoxLeft | BoxRight, 10}, {0.9, BoxLeft | BoxRight, 10}};
    report.clearTabs();
    for (size_t i = 0; i < std::size(columns); ++i)
        report.setTab(i == 0 ? left : after, Justify::Center, columns[i].width, 0, columns[i].sides, columns[i].shade);
    report.saveTabs(tsRows);
    report.clearTabs();
    // The headings use the same widths, so they stand over their columns, but are boxed on all
    // sides and not shaded.
    for (size_t i = 0; i < std::size(columns); ++i)
        report.setTab(i == 0 ? left : after, Justify::Center, columns[i].width, 0, BoxAll);
    report.saveTabs(tsHeadings);
    report.clearTabs();
    report.setTab(left, Justify::Left, 1.0, 0, BoxLeft);
    report.setTab(after, Justify::Left, w - 1.0, 0, BoxRight);
    report.saveTabs(tsNotes);
    report.clearTabs();
    report.setTab(left, Justify::Left, 2.0, 0, BoxLeft, 10);
    report.setTab(after, Justify::Left, w - 2.0, 0, BoxRight, 10);
    report.saveTabs(tsGrouping);
    setArial(report, 12);
    report.saveFont(ftArial12);
    setArial(report, 10);
    report.saveFont(ftArial10);
    setArial(report, 18);
    report.saveFont(ftArial18);
    setArial(report, 10, true);
    report.saveFont(ftArial10Bold);
    report.restoreFont(ftArial10);
    MasterShell1.rowBand = {tsGrouping, ftArial10, 0, 0};
    DetailShell2.rowBand = {tsRows, 0, 0, 0};
}

void TBlkContentsForm::MasterRowPrint(ReportCanvas &report)
{
    report.restoreFont(ftArial10Bold);
    report.restoreTabs(tsGrouping);
    report.printTab(QStringLiteral("Area/Inventory Grouping:"));
    report.printTab(underscores(71));
    report.newLine();
    spacer(report, 4, tsGrouping);
    report.restoreTabs(tsNotes);
    report.printTab(QStringLiteral("Notes:"));
    report.printTab(underscores(94));
    report.newLine();
    report.printTab(QString());
    report.printTab(underscores(94));
    report.newLine();
    spacer(report, 4, tsNotes);
    report.restoreFont(ftArial10);
    // Counts what the block took, which DetailRowPrint builds on. Clearing both flags lets the
    // detail print its headings and rows below this block.
    m_linesUsed = m_linesAtStart - report.linesLeft();
    m_headingsPrinted = false;
    m_closed = false;
}

// One call prints one numbered row, with the headings before it the first time. When 4 or fewer
// lines remain it prints a closing line instead and sets m_closed, which makes the detail
// callbacks answer false.
void TBlkContentsForm::DetailRowPrint(ReportCanvas &report)
{
    if (!m_headingsPrinted) {
        m_headingsPrinted = true;
        report.restoreFont(ftArial10Bold);
        report.restoreTabs(tsHeadings);
        for (const char *heading : {"#", "Description", "Age", "Quantity", "Unit Cost", "RCV", "DEP", "ACV"})
            report.printTab(QLatin1String(heading));
        report.newLine();
        spacer(report, 4, tsHeadings);
    }
    // Counted again before the test, because the headings may just have used lines. With 50 lines
    // at the start and 45 used, 5 remain and a row is printed; with 46 used, 4 remain and the
    // sheet is closed.
    m_linesUsed = m_linesAtStart - report.linesLeft();
    if (roomLeft()) {
        setArial(report, 8);
        // Needed in each call, as the heading spacer leaves the heading tabs in force.
        report.restoreTabs(tsRows);
        report.printTab(QString::number(m_row));
        // One run of underscores for each of the seven columns after the number, in the order of
        // the headings. A column added to the tab sets needs an entry here and in the headings.
        for (int count : {41, 8, 16, 16, 15, 15, 15})
            report.printTab(underscores(count));
        report.newLine();
        spacer(report, 8, tsRows);
        spacer(report, 8, tsRows);
        ++m_row;
    } else if (!m_closed) {
        spacer(report, 4, tsRows);
        m_closed = true;
    }
    m_linesUsed = m_linesAtStart - report.linesLeft();
}

void RegisterBlankContentsSheet()
{
    // The services are read, changed in one member and written back, so entries registered by
    // others are kept.
    ClaimCommandServices services = GetClaimCommandServices();
    services.printBlankContentsSheet = [](QWidget *owner) {
        TBlkContentsForm form(owner);
        form.FormActivate();
    };
    SetClaimCommandServices(services);
}
