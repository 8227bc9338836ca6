/*
 * Prints a claim's activity log as a ruled table and, in the ten-column layout, closes it with a
 * box of priced totals. BeginPrint opens the log and the invoice table, Print walks the log, and
 * EndPrint closes both, so Print does nothing until the log table exists. While Print lays out the
 * rows it adds up the eight charges, starts a new page whenever a row does not fit, and at the end
 * hands the sums to PrintActivityTotals, which takes the rates from the invoice row. The page
 * header sets m_width and the date tab that the rows then rely on, so it has to come first on each
 * page.
 */
#include "reports/ActLogPrint.h"

#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "reports/InvoicePrint.h"
#include "reports/NumberText.h"
#include "reports/PrintItemOptions.h"

#include <QCheckBox>
#include <QVBoxLayout>

using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;

// The eight charge columns: field, decimal-point position right of (u - 5.2), number text.
struct Charge {
    const char *field;
    // Measured from left + (u - 5.2), not from the page edge. With u = 7.5 and a left margin of
    // 0.5 the decimal point of Hours falls at 0.5 + 2.3 + 1.05 = 3.85, between that column's rules
    // at 3.4 and 4.05.
    double x;
    NumberTextKind kind;
    int precision, digits;
};
// The order here is the order of the columns, of the titles in the page header and of the sums
// array. The strings are field names of the log table, which is why "Official Reports" stands here
// while the column is titled "Reports".
constexpr Charge kCharges[] = {
    {"Hours", 1.05, NumberTextKind::Fixed, 7, 2},          {"Miles", 1.5, NumberTextKind::Fixed, 4, 2},
    {"Photos", 2.05, NumberTextKind::Number, 4, 0},        {"Phone", 2.41, NumberTextKind::Number, 4, 2},
    {"Tolls", 2.95, NumberTextKind::Number, 5, 2},         {"Parking", 3.5, NumberTextKind::Number, 5, 2},
    {"Official Reports", 4.25, NumberTextKind::Number, 6, 2}, {"Other", 4.99, NumberTextKind::Number, 7, 2},
};
// Indexes into the sums that Print fills by position in kCharges. A charge moved or added in one
// list has to move in the other, or the totals box prices the wrong column.
enum Sum { Hours, Miles, Photos, Phone, Tolls, Parking, Reports, Other };

QString title(bool totals)
{
    QString text = CurrentEdition() == Edition::Contractor ? QStringLiteral("Technician Activity / Time Sheet")
                                                           : QStringLiteral("Adjuster Activity / Time Sheet");
    if (totals)
        text += QStringLiteral(" Totals");
    return text;
}

// The rate is rounded to two decimals before it is multiplied, so that the product agrees with the
// price printed after the "@".
double rate(orv::db::Table &invoice, const char *field)
{
    return ParseMoneyRounded(invoice.fieldByName(QLatin1String(field))->asString(), 2);
}

} // namespace

// Leaves the table open for the caller, who owns it. A row that already exists is left untouched:
// the preference and the note only fill a newly made one.
void OpenClaimInvoice(orv::db::Table &invoice, const QString &claimDir)
{
    CopyEmptyClaimComponent(claimDir, QStringLiteral("mtinv.*"));
    invoice.setDatabaseName(claimDir);
    invoice.setTableName(QStringLiteral("MTINV.DB"));
    AbortIfFailed(SafeOpen(&invoice, kMsgId));
    if (!invoice.isEmpty())
        return;
    AbortIfFailed(SafeAppend(&invoice, kMsgId));
    invoice.fieldByName(QStringLiteral("TandE Boolean"))->setAsBoolean(ReadUserPrefBool(QStringLiteral("R-Basis"), true));
    QByteArray note;
    // The note arrives as bytes in the system's local 8-bit encoding and is decoded before it goes
    // into the text field.
    LoadUserInvoiceNote(note);
    invoice.fieldByName(QStringLiteral("Comment"))->setAsString(QString::fromLocal8Bit(note));
    // Posting here gives the caller a stored row and not a pending insert.
    SafePostOrAbort(&invoice, kMsgId);
}

TForm_ActLogPrint::TForm_ActLogPrint(QWidget *parent) : TForm_ORVPrint(parent)
{
    setObjectName(QStringLiteral("Form_ActLogPrint"));
    setWindowTitle(QStringLiteral("Activity Log Summary"));
    // The layout and both check boxes have the form as their parent, so Qt deletes them with it
    // and the raw pointers need no clean-up.
    auto *layout = new QVBoxLayout(this);
    AddOptionsTitle(this, layout, QStringLiteral("Options for Activity Log Summary Printing"));
    CB_Print = new QCheckBox(QStringLiteral("Print All Selected Additional Comments"), this);
    CB_Print->setObjectName(QStringLiteral("CB_Print"));
    // Comments start switched on and the two-column box is left off, so the form begins with the
    // ten-column report and its totals until LoadOptions sets the boxes.
    CB_Print->setChecked(true);
    CB_2Col = new QCheckBox(QStringLiteral("Only Print Dates and Activity Descriptions (2 Column Report)"), this);
    CB_2Col->setObjectName(QStringLiteral("CB_2Col"));
    layout->addWidget(CB_Print);
    layout->addWidget(CB_2Col);
    layout->addStretch();
}

// EndPrint raises an error when a table does not close. An exception that leaves a destructor ends
// the program, so it is swallowed here. After a normal EndPrint both pointers are already empty
// and the call does nothing.
TForm_ActLogPrint::~TForm_ActLogPrint()
{
    try {
        EndPrint();
    } catch (const orv::Exception &) {
    }
}

void TForm_ActLogPrint::SaveOptions(orv::db::Field &field)
{
    // LoadOptions names the same boxes in the same order; a box added to one list belongs in the
    // other too.
    SaveCheckBoxOptions(field, {CB_Print, CB_2Col});
}

void TForm_ActLogPrint::LoadOptions(orv::db::Field &field)
{
    LoadCheckBoxOptions(field, {CB_Print, CB_2Col});
}

// The invoice comes first. If it cannot be opened, the log table is not made and Print has nothing
// to walk; whatever was created before a failure stays in its member for EndPrint to close.
void TForm_ActLogPrint::BeginPrint()
{
    const QString claimDir = GetClaimDir();
    Table_MTInv = std::make_unique<orv::db::Table>();
    OpenClaimInvoice(*Table_MTInv, claimDir);
    CopyEmptyClaimComponent(claimDir, QStringLiteral("mtts.*"));
    Table_TS = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("MTTS.DB"));
    AbortIfFailed(SafeOpen(Table_TS.get(), kMsgId));
    // Print reads the rows from first to last in the order of this index and does no sorting of
    // its own.
    AbortIfFailed(SafeSetIndex(Table_TS.get(), QStringLiteral("MtDate"), kMsgId));
}

void TForm_ActLogPrint::EndPrint()
{
    bool failed = false;
    for (auto *table : {&Table_TS, &Table_MTInv}) {
        // SafeClose stands to the left of the || so that it runs even when the table before it
        // failed to close. The other way round, the second table would be skipped.
        if (*table)
            failed = SafeClose(table->get(), kMsgId) || failed;
        table->reset();
    }
    // Reported only after both tables have been released, so a repeated call cannot close them
    // twice.
    AbortIfFailed(failed);
}

// ---------------------------------------------------------------- pages

void TForm_ActLogPrint::PrintActivityPageHeader(ReportCanvas &r, int page)
{
    const bool tenColumns = !CB_2Col->isChecked();
    SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
    // Kept in the member because Print works out the charge positions and the wrap width from it.
    m_width = r.pageWidth() - r.leftMargin() - r.rightMargin();
    const double u = m_width;
    PrintReportHeader(r, GetEstimateDateText(nullptr));
    PrintReportFooter(r, QStringLiteral("page ") + QString::number(page), QStringLiteral("ACT-1/") + GetVersionString());
    const double top = r.topMargin();
    const double left = r.leftMargin();

    r.setFontName(QStringLiteral("Arial"));
    r.setBold(false);
    r.setFontSize(12);
    r.setLineHeightFromFont();
    r.setYPos(top + 0.2);
    r.printCenter(title(false), r.pageWidth() / 2);

    r.setFontSize(7);
    r.setBold(true);
    r.setYPos(top + 0.45);
    r.clearTabs();
    auto cell = [&r](double width) {
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, width, 0, orv::report::BoxAll, 20);
    };
    cell(0.8);
    if (tenColumns) {
        // The ten cells fill the width exactly: 0.8 for the date, u - 5.4 for the description and
        // 4.6 for the eight charges together. With u = 7.5 the description gets 2.1.
        cell(u - 5.4);
        for (double w : {0.65, 0.45, 0.35, 0.55, 0.55, 0.55, 0.75, 0.75})
            cell(w);
    } else {
        cell(u - 0.8);
    }
    // Each printTab moves on to the next cell, so the titles have to follow in the order in which
    // the cells were set.
    r.setCurrentTab(0);
    r.printTab(QStringLiteral("Date"));
    r.printTab(QStringLiteral("Description of Activity"));
    if (tenColumns) {
        for (const char *t : {"Hours", "Miles", "Photos", "Phone", "Tolls", "Parking", "Reports", "Other"})
            r.printTab(QLatin1String(t));
    }

    r.setBold(false);
    r.setFontSize(10);
    const double boxTop = top + 0.5;
    const double boxBottom = r.pageHeight() - r.bottomMargin() - 0.1;
    // A clear brush draws the frame without filling it, so nothing inside is covered.
    r.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    r.drawRect(left, boxTop, r.pageWidth() - r.rightMargin(), boxBottom);
    r.drawLine(left + 0.8, boxTop, left + 0.8, boxBottom);
    if (tenColumns) {
        // These offsets are the cell edges of the title row. The first, 0.6, is where the
        // description ends (u - 4.6 from the left), and each later one adds a cell width, as in
        // 0.6 + 0.65 = 1.25. The last column ends at 5.2, on the frame itself, and needs no rule.
        // A changed cell width has to be carried through here and into the x values of kCharges.
        for (double x : {0.6, 1.25, 1.7, 2.05, 2.6, 3.15, 3.7, 4.45})
            r.drawLine(left + (u - 5.2) + x, boxTop, left + (u - 5.2) + x, boxBottom);
    }
    r.adjustLine();
    // The title cells are dropped and only the date cell remains for the body. Charges and
    // descriptions are placed by position, not by tab.
    r.clearTabs();
    r.setTab(left, Justify::Center, 0.8);
}

// The two line feeds match the one Print makes after its first header plus the one at the top of
// its loop, so rows begin at the same height on every page.
void TForm_ActLogPrint::newBodyPage(ReportCanvas &r)
{
    r.newPage();
    ++m_page;
    PrintActivityPageHeader(r, m_page);
    r.newLine();
    r.newLine();
}

// Reads the row the log table stands on, so the caller must first know that it is not at the end.
// It needs the tab that the page header has set.
void TForm_ActLogPrint::printDate(ReportCanvas &r)
{
    r.setCurrentTab(0);
    r.printTab(Table_TS->fieldByName(QStringLiteral("Date"))->asString());
}

void TForm_ActLogPrint::Print(ReportCanvas &r)
{
    if (!Table_TS)
        return;
    const bool tenColumns = !CB_2Col->isChecked();
    // The item starts every page itself, with its own header.
    const bool autoBreak = r.autoPageBreak();
    r.setAutoPageBreak(false);
    // The destructor puts the canvas setting back on every way out of Print, the early return for
    // two columns and an exception included.
    struct RestoreBreaks {
        ReportCanvas &r;
        bool on;
        ~RestoreBreaks() { r.setAutoPageBreak(on); }
    } restore{r, autoBreak};

    m_page = 1;
    std::array<double, 8> sums{};
    PrintActivityPageHeader(r, m_page);
    r.newLine();
    const double left = r.leftMargin();
    Table_TS->first();
    // The test stands at the end so that an empty log still prints one blank ruled row, with all
    // sums at zero.
    do {
        r.newLine();
        // A row needs 0.3 above the bottom margin to start. On an 11 inch page with a 0.5 margin
        // the last start is at 10.2.
        if (r.yPos() > r.pageHeight() - r.bottomMargin() - 0.3)
            newBodyPage(r);
        const bool activity = !Table_TS->eof();
        if (activity)
            printDate(r);
        else
            r.printTab(QString());
        if (tenColumns) {
            for (size_t i = 0; i < std::size(kCharges); ++i) {
                const Charge &c = kCharges[i];
                const double value = activity ? Table_TS->fieldByName(QLatin1String(c.field))->asFloat() : 0;
                sums[i] += value;
                // A charge of zero leaves its cell blank. The value has been added before this
                // test, so the sums do not depend on what is shown.
                if (value > 0)
                    r.printDecimal(FormatNumberText(value, c.kind, c.precision, c.digits),
                                   left + (m_width - 5.2) + c.x);
            }
        }
        QString text;
        if (activity) {
            text = Table_TS->fieldByName(QStringLiteral("Description"))->asString();
            const QString comments = Table_TS->fieldByName(QStringLiteral("Comments"))->asString();
            // The check box is a switch over the whole report; a comment still needs its own row's
            // flag and some text.
            if (CB_Print->isChecked() && Table_TS->fieldByName(QStringLiteral("Print in Notes"))->asBoolean() &&
                !comments.isEmpty())
                text += QStringLiteral("\n\n") + comments;
        }
        orv::report::MemoBuffer memo(text);
        memo.setPrintStart(left + 0.82);
        // In ten columns the text wraps at u - 5.4, the width of the description cell; in two
        // columns it runs to the right margin.
        memo.setPrintEnd(tenColumns ? left + 0.82 + (m_width - 5.2) - 0.2 : r.pageWidth() - r.rightMargin());
        // Text that does not fit in the rest of the page starts on a fresh one, with the date
        // printed again. The charges stay where the row began.
        if (r.linesLeft() < r.memoLines(memo)) {
            newBodyPage(r);
            if (activity)
                printDate(r);
        }
        // A description longer than a page goes on over the next pages, each with its date.
        while (r.memoLines(memo) > r.linesLeft() && r.linesLeft() > 0) {
            // The loop relies on printMemo taking the printed lines out of the memo. With 130
            // lines and room for 50 on a page, two passes print 50 each and the last 30 are
            // printed after the loop.
            r.printMemo(memo, r.linesLeft());
            newBodyPage(r);
            if (activity)
                printDate(r);
        }
        if (!memo.isEmpty())
            r.printMemo(memo);
        const double ruleY = r.lineTop() + 0.02;
        r.drawLine(left, ruleY, r.pageWidth() - r.rightMargin(), ruleY);
        if (activity)
            Table_TS->next();
    } while (!Table_TS->eof());

    if (!tenColumns)
        return;
    const double limit = r.pageHeight() - r.bottomMargin();
    // The totals box is 2.0 high and wants 0.1 to spare. With the limit at 10.5 it goes under the
    // last row down to 8.4; below that it moves to a page of its own.
    if (r.yPos() <= limit - 2.1) {
        PrintActivityTotals(r, r.yPos(), sums);
        return;
    }
    if (r.yPos() < limit - 0.1) {
        r.setBold(true);
        r.printXY(left + 0.82, r.yPos() + 0.25, QStringLiteral("Total On Next Page"));
        r.setBold(false);
    }
    r.newPage();
    ++m_page;
    PrintActivityPageHeader(r, m_page);
    PrintActivityTotals(r, r.topMargin() + 1.45, sums);
}

// Draws a box of fixed height from top downwards and does not break the page itself, so the caller
// has to make sure that 2.0 is free.
void TForm_ActLogPrint::PrintActivityTotals(ReportCanvas &r, double top, const std::array<double, 8> &sums)
{
    const double hourly = rate(*Table_MTInv, "Hourly");
    const double mileage = rate(*Table_MTInv, "Mileage");
    const double photo = rate(*Table_MTInv, "Photo");
    const double left = r.leftMargin();
    const double right = r.pageWidth() - r.rightMargin();

    // The solid white fill hides the column rules that the page header has already drawn down to
    // the bottom of the frame. The brush is then set back to clear for what follows.
    r.setBrush(Qt::white, orv::report::BrushStyle::Solid);
    r.drawRect(left, top, right, top + 2.0);
    r.setBrush(Qt::white, orv::report::BrushStyle::Clear);

    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(12);
    r.setBold(false);
    r.setYPos(top + 0.2);
    r.printCenter(title(true), r.pageWidth() / 2);
    r.newLine();
    r.setFontSize(10);
    r.adjustLine();

    // Starts 1.8 to the right of the printer's own left minimum, with a negative minimum taken as
    // zero.
    const double start = (r.minimumMargins().left() > 0 ? r.minimumMargins().left() : 0) + 1.8;
    r.clearTabs();
    r.setTab(start, Justify::Left, 1.1);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 0.2);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 0.75);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 0.25);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 0.75);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 0.25);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.0);
    auto priced = [&r](const char *label, double sum, double price, int productPrecision) {
        // A line appears only when its product is above zero, so hours without a rate are not
        // listed. For 3.5 hours at 45.00 the line ends in 157.50.
        if (!(sum * price > 0))
            return;
        r.printTab(QLatin1String(label));
        r.printTab(QStringLiteral(":"));
        r.printTab(FormatNumberText(sum, NumberTextKind::Number, 7, 2));
        r.printTab(QStringLiteral("@"));
        r.printTab(FormatNumberText(price, NumberTextKind::Currency, 7, 2));
        r.printTab(QStringLiteral("="));
        r.printTab(FormatNumberText(sum * price, NumberTextKind::Currency, productPrecision, 2));
        r.newLine();
    };
    priced("Hours", sums[Hours], hourly, 9);
    priced("Miles", sums[Miles], mileage, 7);
    priced("Photographs", sums[Photos], photo, 7);

    // Three cells replace the seven, with the same total width of 4.3 (1.1 + 0.2 + 3.0), so these
    // amounts end at the same right edge as the priced ones.
    r.clearTabs();
    r.setTab(start, Justify::Left, 1.1);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 0.2);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 3.0);
    const std::pair<const char *, Sum> others[] = {{"Phone Charges", Phone},   {"Tolls", Tolls},
                                                   {"Parking Charges", Parking}, {"Report Charges", Reports},
                                                   {"Other Charges", Other}};
    for (const auto &[label, sum] : others) {
        if (!(sums[sum] > 0))
            continue;
        r.printTab(QLatin1String(label));
        r.printTab(QStringLiteral(":"));
        r.printTab(FormatNumberText(sums[sum], NumberTextKind::Currency, 7, 2));
        r.newLine();
    }

    r.newLine();
    r.clearTabs();
    using orv::report::BoxBottom;
    using orv::report::BoxLeft;
    using orv::report::BoxRight;
    using orv::report::BoxTop;
    // Each cell draws only its outer sides, so the three look like one box around the grand total.
    r.setTab(start, Justify::Left, 1.1, 0, BoxLeft | BoxTop | BoxBottom, 20);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 0.2, 0, BoxTop | BoxBottom, 20);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 3.0, 0, BoxRight | BoxTop | BoxBottom, 20);
    // Added up from the sums and rates themselves, not from the printed lines. For example 3.5
    // hours at 45, 20 miles at 0.50 and 4 in tolls give 157.50 + 10 + 4 = 171.50.
    const double grand = sums[Hours] * hourly + sums[Miles] * mileage + sums[Photos] * photo + sums[Phone] +
                         sums[Tolls] + sums[Parking] + sums[Reports] + sums[Other];
    r.setBold(true);
    r.printTab(QStringLiteral("Grand Totals"));
    r.printTab(QStringLiteral(":"));
    r.printTab(FormatNumberText(grand, NumberTextKind::Currency, 7, 2));
    r.newLine();
    r.setBold(false);
    r.clearTabs();
}

// Each factory makes a new form on every call and hands over its ownership. The source passed in
// is not used, as both prints find their claim by themselves.
void RegisterPracticePrintItems()
{
    RegisterPrintItemClass(ptActivityLog, {QStringLiteral("TForm_ActLogPrint"),
                                           [](const TSourceIdent &) { return std::make_unique<TForm_ActLogPrint>(); },
                                           {}});
    RegisterPrintItemClass(ptInvoice, {QStringLiteral("TForm_InvoicePrint"),
                                       [](const TSourceIdent &) { return std::make_unique<TForm_InvoicePrint>(); },
                                       {}});
}
