// The item appendices of the estimate report: the additional items, the non-deductible
// (flood protection) items and the salvage items of a contents estimate.

#include "printing/EstimatePrint.h"
#include "printing/EstimateSections.h"
#include "printing/PrintFields.h"

#include "estimate/EstimatingEnvironment.h"
#include "platform/db/TableOps.h"
#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportCanvas.h"

#include <QCheckBox>

using namespace orv::printing;
using orv::report::BoxAll;
using orv::report::BoxLeft;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

// Width between the margins. The tables subtract their fixed columns from it and give the rest to
// the description.
double contentWidth(ReportCanvas &r)
{
    return r.pageWidth() - r.leftMargin() - r.rightMargin();
}

// ---- additional and non-deductible items

struct AddonReport {
    // Chooses the records by their remprot value, and also the page kind, the wording and whether
    // rows show a number.
    bool nonDeductible = false;
    // Changes the wording only, and only when nonDeductible is set.
    bool flood = false;
    QString title() const
    {
        if (!nonDeductible)
            return QStringLiteral("ESTIMATE ADDITIONAL ITEMS");
        return flood ? QStringLiteral("FLOOD PROTECTION ITEMS") : QStringLiteral("NON-DEDUCTIBLE ITEMS");
    }
    QString heading() const
    {
        if (!nonDeductible)
            return QStringLiteral("ADDITIONAL ITEM DESCRIPTION");
        return flood ? QStringLiteral("FLOOD PROTECTION ITEMS") : QStringLiteral("NON-DEDUCTIBLE ITEM DESCRIPTION");
    }
    // Drops the "ESTIMATE " prefix where there is one: "ESTIMATE ADDITIONAL ITEMS" becomes
    // "ADDITIONAL ITEMS TOTAL", while "NON-DEDUCTIBLE ITEMS" just gains the last word.
    QString totalLabel() const { return title().remove(QStringLiteral("ESTIMATE ")) + QStringLiteral(" TOTAL"); }
};

// Columns of an item row: number, description and three amounts. The widths add up to the content
// width, 0.5 + (W - 5.0) + 3 * 1.5 = W, so with W = 7.5 the description gets 2.5.
void addonRowColumns(ReportCanvas &r)
{
    const double W = contentWidth(r);
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Right, 0.5, 3);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, W - 5.0, 3);
    for (int i = 0; i < 3; ++i)
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5, 3);
}

// Prints the page title and the heading row, then switches to the item columns and Arial 10. Item
// rows rely on that state, so this has to run after each page change within the list.
void addonTitle(TForm_EstimatePrint &form, ReportCanvas &r, const AddonReport &kind, bool continued)
{
    r.setBold(true);
    SetAmountColumns(r, 1.5, true);
    r.home();
    PrintPageTitle(r, kind.title() + (continued ? QStringLiteral(" (Continued)") : QString()));
    EstimatePageKind = kind.nonDeductible ? 9 : 4;
    form.PageBlank = false;
    r.newLine();
    r.newLine();
    const bool fmv = form.CB_FMV->isChecked();
    r.printTab(kind.heading());
    r.printTab(QStringLiteral("RCV"));
    r.printTab(fmv ? QStringLiteral("ADJ") : QStringLiteral("DEP"));
    r.printTab(fmv ? QStringLiteral("FMV") : QStringLiteral("ACV"));
    r.newLine();
    r.newLine();
    r.setBold(false);
    addonRowColumns(r);
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    r.adjustLine();
}

// Shared body of the two add-on reports; kind decides the filter and the texts. Items are printed
// in one pass while the RCV and depreciation sums build up for the closing row.
void printAddons(TForm_EstimatePrint &form, ReportCanvas &r, const AddonReport &kind)
{
    if (!EstimateTable)
        return;
    const QString folder = EstimateTable->databaseName();
    if (!orv::db::tableExists(folder, QStringLiteral("addons.db")))
        return;
    // Limits the table to this estimate and to one value of remprot, so a record appears in one of
    // the two reports and not in both.
    OpenTable addons(folder, QStringLiteral("addons.db"),
                     QStringLiteral("(EstimateID = %1) and (remprot = %2)")
                         .arg(fieldInt(*EstimateTable, "UniqueTransaction"))
                         .arg(kind.nonDeductible ? QStringLiteral("true") : QStringLiteral("false")));
    addons->first();
    // Tested before any page is started, so an empty list leaves neither a heading nor a blank
    // page.
    if (addons->eof())
        return;
    if (!form.PageBlank)
        r.newPage();
    addonTitle(form, r, kind, false);
    double rcvSum = 0, depSum = 0;
    int number = 0;
    for (; !addons->eof(); addons->next()) {
        const bool withNotes = fieldBool(*addons, "IncludeNotes");
        orv::report::MemoBuffer notes(fieldText(*addons, "Notes"));
        // Stop 1 is the description column, after the number in stop 0. The note is wrapped inside
        // it with 0.1 free on both sides, and these limits must be set before its lines are
        // counted.
        const orv::report::TabStop &description = r.tabStop(1);
        notes.setPrintStart(description.left + 0.1);
        notes.setPrintEnd(description.right() - 0.1);
        // Lines taken by the note plus the blank line after it. A note of four lines gives k = 5,
        // so the item moves to a new page unless eight lines are left, which keeps it together
        // with its note.
        const int k = withNotes ? r.memoLines(notes) + 1 : 0;
        if (r.linesLeft() < 3 + k) {
            r.newPage();
            addonTitle(form, r, kind, true);
        }
        const double rcv = fieldFloat(*addons, "RCV"), dep = fieldFloat(*addons, "Depreciation");
        ++number;
        // Non-deductible items leave the number cell empty; the cell must still be printed so that
        // the description lands in the second column.
        r.printTab(kind.nonDeductible ? QString() : QString::number(number));
        r.printTab(fieldText(*addons, "Description"));
        r.printTab(money(rcv));
        r.printTab(money(dep));
        // The last column is not read from the record but worked out: an RCV of 500 with
        // depreciation of 120 prints 380.
        r.printTab(money(rcv - dep));
        r.newLine();
        if (withNotes) {
            r.printMemo(notes);
            r.newLine();
        }
        rcvSum += rcv;
        depSum += dep;
    }
    r.setBold(true);
    // The total row has no number cell, so it goes back to the four columns of the heading.
    SetAmountColumns(r, 1.5, true);
    r.drawTabCells();
    r.newLine();
    r.printTab(kind.totalLabel());
    r.printTab(money(rcvSum));
    r.printTab(money(depSum));
    r.printTab(money(rcvSum - depSum));
    r.newLine();
    r.setBold(false);
}

// ---- salvage items

double trackWidth(TForm_EstimatePrint &form)
{
    // Combined width of the columns other than the description: 0.4 for the number and 1.0 for the
    // amount, plus 0.4 when the tracking number is shown.
    return form.CBTrackNum ? 1.8 : 1.4;
}

// Columns of the salvage table for its heading or its items. The tracking column exists only when
// CBTrackNum is set, so code that prints a row must test the same flag or its cells shift by one.
void salvageColumns(TForm_EstimatePrint &form, ReportCanvas &r, bool heading)
{
    const double W = contentWidth(r);
    const int lines = heading ? BoxAll : BoxLeft | BoxRight;
    const int shade = heading ? ShadePercent : 0;
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Center, 0.4, 3, lines, shade);
    if (form.CBTrackNum)
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 0.4, 3, lines, shade);
    r.setTab(ReportCanvas::kAfterPrevious, heading && form.CBTrackNum ? Justify::Center : Justify::Left,
             W - trackWidth(form), 3, lines, shade);
    r.setTab(ReportCanvas::kAfterPrevious, heading ? Justify::Center : Justify::Right, 1.0, 3, lines, shade);
}

// Prints the heading and two empty ruled rows, and stops on the second of them without ending it.
// Item rows therefore begin with a line feed instead of finishing with one.
void salvageTitle(TForm_EstimatePrint &form, ReportCanvas &r, bool continued)
{
    r.setBold(true);
    salvageColumns(form, r, true);
    r.home();
    r.newLine();
    PrintPageTitle(r, QStringLiteral("SALVAGE REPORT") + (continued ? QStringLiteral(" (Continued)") : QString()));
    EstimatePageKind = 8;
    form.PageBlank = false;
    r.newLine();
    r.newLine();
    r.printTab(QStringLiteral("#"));
    if (form.CBTrackNum)
        r.printTab(QStringLiteral("T #"));
    r.printTab(QStringLiteral("ITEMS WITH SALVAGE VALUE"));
    r.printTab(QStringLiteral("AMOUNT"));
    r.setBold(false);
    salvageColumns(form, r, false);
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    r.adjustLine();
    for (int i = 0; i < 2; ++i) {
        r.newLine();
        r.drawTabCells();
    }
}

} // namespace

// Passes the flood flag along for completeness of the pair; the additional items' texts do not
// depend on it.
void PrintAdditionalItems(TForm_EstimatePrint &form, ReportCanvas &report)
{
    printAddons(form, report, {false, form.FloodPolicy});
}

// Same list for records with remprot true; a flood policy changes its title, heading and total
// label.
void PrintNonDeductibleItems(TForm_EstimatePrint &form, ReportCanvas &report)
{
    printAddons(form, report, {true, form.FloodPolicy});
}

// Lists the repairs that have a salvage value and adds them up. A name may wrap over several
// lines, and the item is kept whole on one page.
void PrintSalvageItems(TForm_EstimatePrint &form, ReportCanvas &r)
{
    if (!EstimateTable)
        return;
    const QString folder = EstimateTable->databaseName();
    if (!orv::db::tableExists(folder, QStringLiteral("Repairs.db")))
        return;
    // Records with a salvage value of zero or less are left out by the filter, so they neither get
    // a number nor affect the sum.
    OpenTable repairs(folder, QStringLiteral("Repairs.db"),
                      QStringLiteral("(Estimate = %1) and (Salvage > 0.0)").arg(fieldInt(*EstimateTable, "UniqueTransaction")));
    AbortIfFailed(SafeSetIndex(&*repairs, QStringLiteral("ScreenOrder"), 999));
    repairs->first();
    if (repairs->eof())
        return;
    if (!form.PageBlank)
        r.newPage();
    salvageTitle(form, r, false);
    double sum = 0;
    int number = 0;
    for (; !repairs->eof(); repairs->next()) {
        // Index of the description stop, which moves from 1 to 2 when the tracking column stands
        // before it.
        const int nameTab = form.CBTrackNum ? 2 : 1;
        const orv::report::TabStop &description = r.tabStop(nameTab);
        const std::vector<orv::report::WrappedLine> name =
            r.wrap(fieldText(*repairs, "name"), description.width - 0.2);
        // An empty name may wrap to no lines at all, yet the item still needs one row for its
        // number and amount.
        const int lines = std::max<int>(1, int(name.size()));
        // Asks for two lines beyond the item itself: a name of three lines needs five.
        if (r.linesLeft() < lines + 2) {
            r.newPage();
            salvageTitle(form, r, true);
        }
        const double salvage = fieldFloat(*repairs, "Salvage");
        ++number;
        r.newLine();
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                r.newLine();
            const bool first = i == 0, last = i == lines - 1;
            r.printTab(first ? QString::number(number) : QString());
            if (form.CBTrackNum)
                r.printTab(first ? QString::number(fieldInt(*repairs, "RepUniqueID")) : QString());
            r.printTab(name.empty() ? QString() : name[size_t(i)].text);
            r.printTab(last ? money(salvage) : QString());
        }
        sum += salvage;
    }
    // Ends the last item's row, which the loop leaves open, before the rule is drawn.
    r.newLine();
    r.drawTabRule(BoxTop);
    const double W = contentWidth(r);
    r.setBold(true);
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Right, 0.4, 3, BoxLeft | BoxRight, ShadePercent);
    // The label column also covers the place of the tracking column, so the total row has three
    // cells in both layouts: 0.4 + (W - 1.4) + 1.0 = W.
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, W - 1.4, 3, BoxLeft | BoxRight, ShadePercent);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.0, 3, BoxLeft | BoxRight, ShadePercent);
    r.printTab(QString());
    r.printTab(QStringLiteral("SALVAGE TOTAL"));
    r.printTab(money(sum));
    r.newLine();
    r.drawTabRule(BoxTop);
    r.setBold(false);
}
