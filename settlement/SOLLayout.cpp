/*
 * Prints the statement of loss onto a report canvas: policy details, one section per coverage kind
 * that has figures, then the recap. Each section first puts the shared table m_sol on its kind's
 * row, and the money readers and block printers below work on that current row. Amounts are
 * printed as stored; nothing is recalculated here. SectionHeading links body and page header, so
 * that a page begun inside a section repeats its title, and HeaderJustPrinted controls the blank
 * line before a section heading. Blocks count their lines before printing so that they can start
 * on a new page.
 */
#include "settlement/SOLLayout.h"

#include "appcore/ProgInfo.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/ReportHeader.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "settlement/SOLFigures.h"

using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr int kCellMargin = 2;

// Numbers under which defineTabSets saves the column layouts and restoreTabs brings them back: a
// boxed full-width heading, a label and value pair, and the four columns of a figure row.
enum TabSet { kHeadingTabs = 1, kPairTabs = 2, kFigureTabs = 3 };

// The lines of the estimate block beyond its five fixed rows for one row's figures.
struct BlockFigures {
    double salvage, remprot, excess, advance1, advance2;
};

// Needs the margins set beforehand, since W is the width between them. On a page 8.5 wide with
// margins of 0.5, W is 7.5: the pair columns take 2 + 3.5 + 2 and the figure columns 2 + 2 + 1.5 +
// 2. Only the pair set's middle column follows W; the figure columns are fixed.
void defineTabSets(ReportCanvas &r)
{
    const double W = r.pageWidth() - r.leftMargin() - r.rightMargin();
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Center, W, kCellMargin, orv::report::BoxAll, 5);
    r.saveTabs(kHeadingTabs);
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Left, 2, kCellMargin);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, W - 4, kCellMargin);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 2, kCellMargin);
    r.saveTabs(kPairTabs);
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Left, 2, kCellMargin);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 2, kCellMargin);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5, kCellMargin);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 2, kCellMargin);
    r.saveTabs(kFigureTabs);
}

void boldTab(ReportCanvas &r, const QString &text)
{
    r.setBold(true);
    r.printTab(text);
    r.setBold(false);
}

// One row of a figure block: the bold first column, the label, the amount, an empty column.
void figureRow(ReportCanvas &r, const QString &first, const QString &label, const QString &amount)
{
    // Printed even when empty, because each printTab fills one column and the label has to land in
    // the second.
    boldTab(r, first);
    r.printTab(label);
    r.printTab(amount);
    r.printTab(QString());
    r.newLine();
}

// A label and value pair of tab set 2.
void pairRow(ReportCanvas &r, const QString &label, const QString &value)
{
    boldTab(r, label);
    r.printTab(value);
    r.newLine();
}

} // namespace

// Must succeed before money, isYes or the block printers are used, as they read whatever row is
// current. Going to the first filtered row follows the rule that a kind's row is the first with
// its EstimateType. The filter stays on afterwards; false means the kind has no row.
bool TSOLPrintLayout::selectKind(int kind)
{
    m_sol->setFilter(QStringLiteral("EstimateType = %1").arg(kind));
    m_sol->setFiltered(true);
    m_sol->first();
    return !m_sol->eof();
}

double TSOLPrintLayout::money(const char *field) const
{
    return m_sol->fieldByName(QLatin1String(field))->asFloat();
}

QString TSOLPrintLayout::moneyText(const char *field) const
{
    return FormatMoneyText(money(field));
}

// Ignores case but not surrounding blanks: "Yes" counts, "Not Applicable" and an empty text do
// not. The answer decides both the depreciation split and the lines reserved for it.
bool TSOLPrintLayout::isYes() const
{
    return m_sol->fieldByName(QStringLiteral("Replacement"))->asString().toUpper() == QLatin1String("YES");
}

QString TSOLPrintLayout::SectionTitle(int kind) const
{
    // The sections read the headings while the statement's table is filtered; the estimate
    // table is a table of its own.
    const QString heading = m_estimates ? m_estimates->CoverageHeading(kind) : QString();
    if (!heading.isEmpty())
        return heading;
    // Reached without an estimates object or when the estimate yields no heading. A.L.E. takes the
    // default branch; the recap sets its own title and does not come here.
    switch (kind) {
    case solBuilding: return QStringLiteral("Coverage A");
    case solAPS: return QStringLiteral("Coverage B");
    case solContents: return QStringLiteral("Coverage C");
    default: return QStringLiteral("Coverage D");
    }
}

// ---------------------------------------------------------------- page events

void TSOLPrintLayout::PrintHeader(ReportCanvas &r)
{
    // Comes first for two reasons: the end of this method moves the top margin below the header,
    // so each page has to start from the plain margins again, and defineTabSets measures the width
    // between them.
    SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
    defineTabSets(r);
    PrintReportHeader(r, GetEstimateDateText(nullptr));
    r.newLine();
    // The large bold title font is kept between pushFont and popFont so that it does not carry
    // over into the heading and the body.
    r.pushFont();
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(20);
    r.setBold(true);
    r.adjustLine();
    r.printCenter(QStringLiteral("STATEMENT OF LOSS"), r.pageWidth() / 2);
    r.newLine();
    r.printCenter(QStringLiteral("CLAIM RECAPITULATION"), r.pageWidth() / 2);
    r.newLine();
    r.popFont();
    r.adjustLine();
    r.newLine();
    QString heading;
    // Later pages show a heading only while a section is open, such as "Coverage A (continued)".
    // When a section is about to start on the new page, SectionHeading is still empty and
    // openSection prints the title itself.
    if (r.currentPage() == 1)
        heading = QStringLiteral("Policy Information");
    else if (!SectionHeading.isEmpty())
        heading = SectionHeading + QStringLiteral(" (continued)");
    if (!heading.isEmpty()) {
        r.restoreTabs(kHeadingTabs);
        boldTab(r, heading);
        r.newLine();
        r.newLine();
    }
    // The body starts below what the header printed.
    r.setTopMargin(r.lineTop());
    HeaderJustPrinted = true;
}

void TSOLPrintLayout::PrintFooter(ReportCanvas &r)
{
    PrintReportFooter(r, QStringLiteral("Page: ") + QString::number(r.currentPage()),
                      QStringLiteral("SOL-1/") + GetVersionString());
}

void TSOLPrintLayout::PrintBody(ReportCanvas &r)
{
    r.restoreTabs(kPairTabs);
    boldTab(r, QStringLiteral("Policy Type:"));
    // Text now stands below the header, so the next openSection has to put a blank line before its
    // heading.
    HeaderJustPrinted = false;
    r.printTab(ClaimFieldText("typeofpolicy"));
    r.newLine();
    const QString number = ClaimFieldText("policyNumber");
    if (!number.isEmpty())
        pairRow(r, QStringLiteral("Policy Number:"), number);
    const QString from = ClaimFieldText("policyfrom");
    if (!from.isEmpty())
        pairRow(r, QStringLiteral("Policy Term:"), from + QStringLiteral(" to ") + ClaimFieldText("policyto"));
    // The heading is cleared before each section because a section may break the page before it
    // opens; the header would otherwise announce the previous coverage as continued.
    for (int kind : {solBuilding, solAPS, solContents}) {
        SectionHeading.clear();
        PrintCoverageSection(r, kind);
    }
    SectionHeading.clear();
    PrintAleSection(r);
    SectionHeading.clear();
    PrintRecapSection(r);
    SectionHeading.clear();
}

// ---------------------------------------------------------------- blocks

void TSOLPrintLayout::newPage(ReportCanvas &r)
{
    r.newPage();
    HeaderJustPrinted = false;
}

void TSOLPrintLayout::openSection(ReportCanvas &r, int kind)
{
    r.restoreTabs(kHeadingTabs);
    if (!HeaderJustPrinted)
        r.newLine();
    HeaderJustPrinted = false;
    SectionHeading = SectionTitle(kind);
    boldTab(r, SectionHeading);
    r.newLine();
    r.newLine();
}

// Measures with the pair tabs, the set closingComments prints with, because the wrapping depends
// on the column width. Pushing and popping the tabs leaves the caller's set in place.
int TSOLPrintLayout::memoLineCount(ReportCanvas &r, const QString &text) const
{
    r.pushTabs();
    r.restoreTabs(kPairTabs);
    orv::report::MemoBuffer memo(text);
    r.setMemoTabs(memo, 1, 1);
    const int lines = r.memoLines(memo);
    r.popTabs();
    return lines;
}

// Expects the pair tabs to be current. An empty memo still moves down one line, or to a new page
// when at most one line is left, so the spacing between blocks stays.
void TSOLPrintLayout::commentsBlock(ReportCanvas &r, const char *memoField, const QString &caption)
{
    const QString text = m_sol->fieldByName(QLatin1String(memoField))->asString();
    if (text.isEmpty()) {
        if (r.linesLeft() <= 1)
            newPage(r);
        else
            r.newLine();
        return;
    }
    orv::report::MemoBuffer memo(text);
    r.setMemoTabs(memo, 1, 1);
    // A memo of 10 lines stays on the page with 13 lines left and moves to the next with 12, since
    // 10 + 2 >= 12.
    if (r.memoLines(memo) + 2 >= r.linesLeft())
        newPage(r);
    r.newLine();
    boldTab(r, caption);
    r.printMemo(memo);
    r.newLine();
}

// Has to mirror the conditions of lossBlock, advanceRows, depreciationSplit and closingComments; a
// row added there must be counted here. The five fixed rows are R.C.V., depreciation, A.C.V.,
// deductible and payable. With salvage, one advance, replacement "YES" and four lines of notes the
// count is 5 + 2 + 1 + 3 + 6 = 17.
int TSOLPrintLayout::estimateBlockLines(ReportCanvas &r, bool withReplacement) const
{
    int lines = 5;
    for (const char *field : {"Salvage", "Remprot", "Excess", "Advance1", "Advance2"})
        lines += money(field) > 0 ? 1 : 0;
    // The "CLAIM NOW PAYABLE" row, printed once whether there are one or two advances.
    if (money("Advance1") > 0 || money("Advance2") > 0)
        ++lines;
    // One blank line and the two rows of the depreciation split.
    if (withReplacement && isYes())
        lines += 3;
    const QString notes = m_sol->fieldByName(QStringLiteral("ENotes"))->asString();
    if (!notes.isEmpty())
        lines += memoLineCount(r, notes) + 2;
    return lines;
}

// Without a positive advance nothing is printed, not even the amount now payable. With a payable
// of 4,000 and a first advance of 1,500, the rows are the advance and 2,500 now payable. The recap
// row holds totals, so its captions carry no dates.
void TSOLPrintLayout::advanceRows(ReportCanvas &r, bool recap)
{
    const double a1 = money("Advance1");
    const double a2 = money("Advance2");
    if (a1 <= 0 && a2 <= 0)
        return;
    if (recap) {
        if (a1 > 0)
            figureRow(r, QString(), QStringLiteral("Total Advances:"), moneyText("Advance1"));
        if (a2 > 0)
            figureRow(r, QString(), QStringLiteral("Total Adjustments:"), moneyText("Advance2"));
    } else {
        if (a1 > 0)
            figureRow(r, QString(),
                      QStringLiteral("Less Advance on ") + m_sol->fieldByName(QStringLiteral("AdvanceD1"))->asString() +
                          QStringLiteral(":"),
                      moneyText("Advance1"));
        if (a2 > 0)
            figureRow(r, QString(),
                      QStringLiteral("Less Advance on ") + m_sol->fieldByName(QStringLiteral("AdvanceD2"))->asString() +
                          QStringLiteral(":"),
                      moneyText("Advance2"));
    }
    figureRow(r, QString(), QStringLiteral("CLAIM NOW PAYABLE:"), moneyText("PayableNow"));
}

// The asterisks refer back to the depreciation row of lossBlock, which carries them under the same
// isYes condition.
void TSOLPrintLayout::depreciationSplit(ReportCanvas &r)
{
    if (!isYes())
        return;
    r.newLine();
    figureRow(r, QStringLiteral("**Depreciation:"), QStringLiteral("Recoverable:"), moneyText("Rec"));
    figureRow(r, QString(), QStringLiteral("Non-recoverable:"), moneyText("Non"));
}

// The estimate block of a coverage section and of the recap: from the R.C.V. down to the
// amount now payable, and the split of the depreciation where replacement cost is paid.
void TSOLPrintLayout::lossBlock(ReportCanvas &r, const QString &first, bool recap)
{
    r.restoreTabs(kFigureTabs);
    figureRow(r, first, QStringLiteral("R.C.V.:"), moneyText("Rcv"));
    figureRow(r, QString(), isYes() ? QStringLiteral("**Depreciation:") : QStringLiteral("Depreciation:"),
              moneyText("Dep"));
    figureRow(r, QString(), QStringLiteral("A.C.V.:"), moneyText("Acv"));
    if (money("Salvage") > 0)
        figureRow(r, QString(), QStringLiteral("Less Salvage:"), moneyText("Salvage"));
    figureRow(r, QString(), QStringLiteral("Less Deductible:"), moneyText("CoverageDeductible"));
    if (money("Remprot") > 0)
        figureRow(r, QString(), QStringLiteral("Non-Deductible Items:"), moneyText("Remprot"));
    figureRow(r, QString(), QStringLiteral("Claim Payable:"), moneyText("Payable"));
    if (money("Excess") > 0)
        figureRow(r, QString(), QStringLiteral("Excess Over Limit:"), moneyText("Excess"));
    advanceRows(r, recap);
    depreciationSplit(r);
}

// The estimate or recap comments that close a section.
void TSOLPrintLayout::closingComments(ReportCanvas &r, const QString &caption)
{
    r.restoreTabs(kPairTabs);
    // Tested before the extra blank line, so a section without notes ends directly after its
    // figures.
    if (m_sol->fieldByName(QStringLiteral("ENotes"))->asString().isEmpty())
        return;
    r.newLine();
    commentsBlock(r, "ENotes", caption);
}

// ---------------------------------------------------------------- sections

void TSOLPrintLayout::PrintCoverageSection(ReportCanvas &r, int kind)
{
    // The order matters: SOLRowHasFigures looks at the current row, which selectKind has to set
    // first.
    if (!selectKind(kind) || !SOLRowHasFigures(*m_sol))
        return;
    // Keeps the heading from being left at the foot of a page without its first rows.
    if (r.linesLeft() <= 6)
        newPage(r);
    openSection(r, kind);

    r.restoreTabs(kPairTabs);
    pairRow(r, QStringLiteral("Coverage Amount:"), moneyText("CoverageAmount"));
    pairRow(r, QStringLiteral("Coverage Deductible:"), moneyText("CoverageDeductible"));
    const QString replacement = m_sol->fieldByName(QStringLiteral("Replacement"))->asString();
    if (!replacement.isEmpty())
        pairRow(r, QStringLiteral("Replacement Cost:"), replacement);
    commentsBlock(r, "CNotes", QStringLiteral("Coverage Comments:"));

    if (money("Vrcv") > 0) {
        if (r.linesLeft() <= 3)
            newPage(r);
        r.restoreTabs(kFigureTabs);
        figureRow(r, QStringLiteral("Property Valuation"), QStringLiteral("R.C.V.:"), moneyText("Vrcv"));
        figureRow(r, QString(), QStringLiteral("Depreciation:"), moneyText("Vdep"));
        figureRow(r, QString(), QStringLiteral("A.C.V.:"), moneyText("Vacv"));
        r.restoreTabs(kPairTabs);
        commentsBlock(r, "VNotes", QStringLiteral("Valuation Comments:"));
    }

    // The block moves as a whole when it would fill the remaining lines or more. The section is
    // open by now, so the new page carries its title as continued.
    if (estimateBlockLines(r, true) >= r.linesLeft())
        newPage(r);
    lossBlock(r, QStringLiteral("Estimate of Loss:"), false);
    closingComments(r, QStringLiteral("Estimate Comments:"));
}

void TSOLPrintLayout::PrintAleSection(ReportCanvas &r)
{
    if (!selectKind(solALE) || !SOLRowHasFigures(*m_sol))
        return;
    if (r.linesLeft() <= 5)
        newPage(r);
    openSection(r, solALE);

    r.restoreTabs(kPairTabs);
    // Zero means no limit for A.L.E. only, in line with RecalculateSOLFigures, which then pays the
    // whole total less the deductible. For the other kinds a zero amount pays nothing and is
    // printed as a figure.
    pairRow(r, QStringLiteral("Coverage Amount:"),
            money("CoverageAmount") == 0 ? QStringLiteral("Unlimited") : moneyText("CoverageAmount"));
    pairRow(r, QStringLiteral("Coverage Deductible:"), moneyText("CoverageDeductible"));
    commentsBlock(r, "CNotes", QStringLiteral("Coverage Comments:"));

    // Counted separately from estimateBlockLines because this block has three fixed rows: total,
    // deductible and payable. An excess, one advance and two lines of notes give 3 + 2 + 1 + 4 =
    // 10.
    int lines = 3;
    for (const char *field : {"Excess", "Advance1", "Advance2"})
        lines += money(field) > 0 ? 1 : 0;
    if (money("Advance1") > 0 || money("Advance2") > 0)
        ++lines;
    const QString notes = m_sol->fieldByName(QStringLiteral("ENotes"))->asString();
    if (!notes.isEmpty())
        lines += memoLineCount(r, notes) + 2;
    if (lines >= r.linesLeft())
        newPage(r);

    r.restoreTabs(kFigureTabs);
    figureRow(r, QStringLiteral("Estimate of Loss:"), QStringLiteral("A.L.E. Total:"), moneyText("Rcv"));
    figureRow(r, QString(), QStringLiteral("Less Deductible:"), moneyText("CoverageDeductible"));
    figureRow(r, QString(), QStringLiteral("Claim Payable:"), moneyText("Payable"));
    if (money("Excess") > 0)
        figureRow(r, QString(), QStringLiteral("Excess Over Limit:"), moneyText("Excess"));
    advanceRows(r, false);
    closingComments(r, QStringLiteral("Estimate Comments:"));
}

void TSOLPrintLayout::PrintRecapSection(ReportCanvas &r)
{
    // Unlike the other sections, the recap depends on its coverage amount alone; a missing row or
    // an amount of zero leaves it out.
    if (!selectKind(solRecap) || !(money("CoverageAmount") > 0))
        return;
    r.newLine();
    r.newLine();
    // Checked before SectionHeading is set, so a break here does not label the recap as continued
    // on the page where it begins.
    if (estimateBlockLines(r, true) >= r.linesLeft())
        newPage(r);
    r.restoreTabs(kHeadingTabs);
    SectionHeading = QStringLiteral("Recap of Coverages");
    boldTab(r, SectionHeading);
    r.newLine();
    r.newLine();
    HeaderJustPrinted = false;

    lossBlock(r, QString(), true);
    closingComments(r, QStringLiteral("Recap Comments:"));
}
