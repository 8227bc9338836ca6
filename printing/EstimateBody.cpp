// The body of the estimate report: the tab layouts, the walk over the estimate's areas
// with their headers and sub-totals, and the line-item rows of each area.

#include "printing/EstimatePrint.h"
#include "printing/PrintFields.h"

#include "estimate/CostDbTree.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateTotals.h"
#include "foundation/Formatting.h"
#include "foundation/ProductHooks.h"
#include "platform/core/MessageService.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>

#include <cmath>

using namespace orv::printing;
using orv::report::BoxAll;
using orv::report::BoxLeft;
using orv::report::BoxNone;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::MemoBuffer;
using orv::report::ReportCanvas;
using orv::report::RowPrint;

namespace {

// A stop given this as its left edge starts where the stop before it ends, so a changed width
// moves every later column of the same set.
constexpr double kAfter = ReportCanvas::kAfterPrevious;
// Levels index GroupNames and GroupNotes directly, from 1 to 15. Slot 0 is not used here, and each
// access is guarded by this bound.
constexpr int kMaxGroupLevel = 15;

// Gives blank text for a percentage of exactly zero, and a zero RCV counts as zero percent, which
// keeps the division away from it. A depreciation of 25 on an RCV of 200 gives "12.5%"; a tiny
// ratio that is not zero still prints as "0.0%".
QString percentText(double dep, double rcv)
{
    const double percent = rcv == 0 ? 0 : dep / rcv * 100.0;
    return percent == 0 ? QString() : QString::asprintf("%1.1f%%", percent);
}

// Stands in the amount cells when CostsIndex() is 2, as a rule to write on by hand.
const QString kLine = QStringLiteral("______________");

// One description line the memo left unprinted.
void printRestOfMemo(ReportCanvas &report, MemoBuffer &memo)
{
    // The cells of this line are already printed when this is called, so the text joins the line
    // that carries the amounts.
    report.printMemo(memo, 1, false);
}

} // namespace

// ---------------------------------------------------------------- layout

bool TForm_EstimatePrint::ConditionD() const
{
    // Decides whether the percentage column exists. BuildTabSets gives it a stop under this
    // condition, and the titles, item rows and area totals print a cell for it under the same one;
    // if one of them differed, the later cells would shift by a column.
    return CBDep && !ExportDataMode;
}

bool TForm_EstimatePrint::ConditionO() const
{
    // Export mode has the marker column whatever the options say, while the percentage and number
    // columns are both off there. The titles, rows and totals must test this same condition to
    // stay in line with the stops.
    return ExportDataMode || CBOr || CBCustItem || CBGMT->isChecked();
}

bool TForm_EstimatePrint::NumberColumn() const
{
    return CBTrackNum && !ExportDataMode;
}

double TForm_EstimatePrint::NumberWidth() const
{
    // Zero when the column is absent, so the width formulas can subtract it without a test of
    // their own.
    return NumberColumn() ? 0.35 : 0.0;
}

// Lays out every numbered tab set and saved font used by the body. It reads the options once, at
// the start of the report, while the row printers ask ConditionD, ConditionO and NumberColumn
// again for each row. The options therefore have to stay unchanged until printing ends, or the
// cells no longer match the stops.
void TForm_EstimatePrint::BuildTabSets(ReportCanvas &report)
{
    // Each step of the shading choice is 5 percent, so index 3 shades at 15. A negative index,
    // meaning no choice, gives no shading.
    ShadePercent = ShadingIndex() < 0 ? 0 : ShadingIndex() * 5;
    const int S = ShadePercent;
    const double W = report.pageWidth() - report.leftMargin() - report.rightMargin();
    const double L = report.leftMargin();
    const bool D = ConditionD(), O = ConditionO();
    const double N = NumberWidth();
    const int side = BoxLeft | BoxRight;
    // What is left of the width for a column after fixed stops of `fixed` inches and the
    // optional percentage (0.6) and marker (0.15) columns.
    auto rest = [&](double fixed) { return W - fixed - (D ? 0.6 : 0) - (O ? 0.15 : 0); };

    // Set 1: the area row.
    report.clearTabs();
    report.setTab(L, Justify::Left, W, 2, BoxAll, S);
    report.saveTabs(1);

    // The money columns that follow the unit cost.
    auto moneyStops = [&](Justify j, int lines, int shade, bool exportWidths) {
        // Three of these columns make 2.7 inches on paper, the amount contained in the fixed
        // widths passed to rest(); a change here has to be carried over to 3.45, 4.2 and 5 below.
        const double w = exportWidths ? 0.75 : 0.9;
        if (O)
            report.setTab(kAfter, Justify::Center, 0.15, 2, lines, shade);
        report.setTab(kAfter, j, w, 2, lines, shade);
        report.setTab(kAfter, j, w, 2, lines, shade);
        if (D)
            report.setTab(kAfter, j, 0.6, 2, lines, shade);
        report.setTab(kAfter, j, w, 2, lines, shade);
    };
    // Sets 3 and 10: the label over everything up to the unit cost.
    auto totalsSet = [&](int slot, bool outsideOnly) {
        // 3.45 is the unit cost (0.75) plus three money columns (2.7). On a printable width of 7.5
        // with both optional columns, the label gets 7.5 - 3.45 - 0.75 = 3.3 inches, and its right
        // edge falls where the unit cost column of the item rows begins.
        double label = rest(3.45);
        if (ExportDataMode)
            label = ContentsEstimate ? 3.45 : 2.75;
        // The stops are added in the order the cells are printed: label, unit cost, marker, RCV,
        // depreciation, percentage, ACV.
        report.clearTabs();
        report.setTab(L, Justify::Right, label, 5, outsideOnly ? BoxLeft : BoxAll, S);
        report.setTab(kAfter, Justify::Right, ExportDataMode ? 0.75 : 0.75, 2, outsideOnly ? BoxNone : BoxAll, S);
        moneyStops(Justify::Right, outsideOnly ? BoxNone : BoxAll, S, ExportDataMode);
        if (outsideOnly) {
            // Only the outside lines: the last stop closes the box on the right.
            std::vector<orv::report::TabStop> stops = report.tabs();
            // The stops were copied first because clearing the tabs discards them. Setting them
            // again from their own left edges and widths keeps the columns in place while only the
            // borders change.
            report.clearTabs();
            for (size_t i = 0; i < stops.size(); ++i)
                report.setTab(stops[i].left, stops[i].justify, stops[i].width, stops[i].margin,
                              i == 0 ? BoxLeft : (i + 1 == stops.size() ? BoxRight : BoxNone), S);
        }
        report.saveTabs(slot);
    };

    if (!ContentsEstimate) {
        // The fixed part is quantity 0.75, unit cost 0.75 and money 2.7, together 4.2. The number
        // column is taken from the description alone, so the amounts keep their place whether or
        // not numbers are printed.
        const double E = rest(4.2) - N;
        // Set 2: the line-item rows; set 6: their titles.
        for (int slot : {2, 6}) {
            const bool titles = slot == 6;
            const int lines = titles ? BoxAll : side;
            const Justify j = titles ? Justify::Center : Justify::Right;
            report.clearTabs();
            if (NumberColumn())
                report.setTab(L, Justify::Center, N, 2, lines, 0);
            const Justify quantity = titles && NumberColumn() ? Justify::Right : j;
            // NumberColumn() is false in export mode, so the quantity can start at the left margin
            // here without landing on a number column.
            if (ExportDataMode) {
                report.setTab(L, titles ? Justify::Center : Justify::Right, 0.75, 2, lines, 0);
                report.setTab(kAfter, titles ? Justify::Center : Justify::Left, titles ? 2.2 : 2, 2, lines, 0);
                report.setTab(kAfter, j, 0.75, 2, lines, 0);
            } else {
                report.setTab(NumberColumn() ? kAfter : L, quantity, 0.75, 2, lines, 0);
                report.setTab(kAfter, titles ? Justify::Center : Justify::Left, E, 2, lines, 0);
                report.setTab(kAfter, j, 0.75, 2, lines, 0);
            }
            moneyStops(j, lines, 0, ExportDataMode);
            report.saveTabs(slot);
        }
        totalsSet(3, false);
        totalsSet(10, true);
    } else {
        // The fixed part is counter 0.35, age 0.45, quantity 0.75, unit cost 0.75 and money 2.7,
        // together 5. As in the building layout, the description gives up the room for the number
        // column.
        const double F = ExportDataMode ? 2 : rest(5) - N;
        // Set 2: the rows; 11: their detail lines; 6: the titles.
        for (int slot : {2, 11, 6}) {
            const bool titles = slot == 6;
            const int lines = titles ? BoxAll : side;
            const Justify j = titles ? Justify::Center : Justify::Right;
            report.clearTabs();
            report.setTab(L, Justify::Center, 0.35, 2, lines, 0);
            if (NumberColumn())
                report.setTab(kAfter, Justify::Center, N, 2, lines, 0);
            // Set 11 splits the description column into 0.05, 0.7 and the rest, which add up to F
            // again, so the column lines run on from the rows of set 2. It has two stops more than
            // set 2, which is why PrintContentsRow finds the wide stop at descStop + 2.
            if (slot == 11) {
                report.setTab(kAfter, Justify::Left, 0.05, 2, BoxLeft, 0);
                report.setTab(kAfter, Justify::Left, 0.7, 2, BoxNone, 0);
                report.setTab(kAfter, Justify::Left, F - 0.75, 2, BoxRight, 0);
            } else if (titles) {
                report.setTab(kAfter, ExportDataMode ? Justify::Left : Justify::Center, ExportDataMode ? 2.1 : F, 2,
                              BoxAll, 0);
            } else {
                report.setTab(kAfter, Justify::Left, F, 2, BoxRight, 0);
            }
            report.setTab(kAfter, j, 0.45, 2, lines, 0);
            report.setTab(kAfter, j, ExportDataMode ? 0.65 : 0.75, 2, lines, 0);
            report.setTab(kAfter, j, 0.75, 2, lines, 0);
            moneyStops(j, lines, 0, ExportDataMode);
            report.saveTabs(slot);
        }
        totalsSet(3, false);
        totalsSet(10, true);
    }

    // Set 7: the area quantity lines.
    report.clearTabs();
    // Three groups of three stops, each group 2.5 inches wide. The total is a fixed 7.5 inches and
    // does not follow the page width as the other sets do on paper.
    const struct {
        Justify j;
        double w;
        int lines;
    } quantity[] = {{Justify::Right, 1.1, BoxLeft}, {Justify::Right, 0.75, 0}, {Justify::Left, 0.65, 0},
                    {Justify::Right, 1, 0},         {Justify::Right, 0.75, 0}, {Justify::Left, 0.75, 0},
                    {Justify::Right, 1, 0},         {Justify::Right, 0.75, 0}, {Justify::Left, 0.75, BoxRight}};
    for (size_t i = 0; i < std::size(quantity); ++i)
        report.setTab(i == 0 ? L : kAfter, quantity[i].j, quantity[i].w, 2, quantity[i].lines, 0);
    report.saveTabs(7);
    // Set 8: main dimensions of a room area.
    report.clearTabs();
    report.setTab(L, Justify::Left, 2.9, 2, BoxLeft, 0);
    report.setTab(kAfter, Justify::Left, ExportDataMode ? 4.6 : W - 2.9, 2, BoxRight, 0);
    report.saveTabs(8);
    // Set 9: header band lines, roof and elevation sections.
    report.clearTabs();
    // The first three stops take 2 + 1.5 + 0.32 = 3.82 inches, the figure subtracted from the
    // width for the last one.
    report.setTab(L, Justify::Left, 2, 2, BoxLeft, 0);
    report.setTab(kAfter, Justify::Right, 1.5, 2, 0, 0);
    report.setTab(kAfter, Justify::Left, 0.32, 2, 0, 0);
    report.setTab(kAfter, Justify::Left, ExportDataMode ? 1.5 : W - 3.82, 2, BoxRight, 0);
    report.saveTabs(9);
    // Set 12: header captions.
    report.clearTabs();
    report.setTab(L, Justify::Left, 1.4, 2, BoxLeft, S);
    report.setTab(kAfter, Justify::Left, ExportDataMode ? 2 : W - 1.4, 2, BoxRight, S);
    report.saveTabs(12);

    // Font 2 is the plain 10 point text, font 4 the same in bold for the column titles, and font 5
    // plain 8 point for the detail lines of contents items. Each is derived from the one before,
    // so the order of the changes matters. Font 2 is left current.
    orv::report::ReportFont font = report.font();
    font.family = QStringLiteral("Arial");
    font.size = 10;
    font.bold = false;
    font.italic = false;
    font.underline = false;
    report.setFont(font);
    report.saveFont(2);
    report.setBold(true);
    report.saveFont(4);
    report.setBold(false);
    report.setFontSize(8);
    report.saveFont(5);
    report.restoreFont(2);
}

// Prints one line of empty cells in a small font, so that the borders of the current tab set run
// on through the gap. A negative `cells` fills every stop of the set. The caller's font is put
// back, and adjustLine follows each font change so the line height belongs to the font in use.
void TForm_EstimatePrint::PrintGapLine(ReportCanvas &report, double points, int cells)
{
    report.pushFont();
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(points);
    report.adjustLine();
    for (int i = 0; i < (cells < 0 ? report.tabCount() : cells); ++i)
        report.printTab(QString());
    report.newLine();
    report.popFont();
    report.adjustLine();
}

// ---------------------------------------------------------------- the shells

void TForm_EstimatePrint::wireShells()
{
    // The master shell walks the areas and DetailShell2 the items of the current area. Several
    // handlers carry another shell's name: ReportShell1GroupAfter is the master's rowAfter, and
    // DetailShell1RowPrint prints the rows of DetailShell2. The handlers capture `this`, so the
    // shells must not run after the form is gone.
    MasterShell1.rowBand = {1, 2, 1, 0};
    MasterShell1.groupFooterBand = {3, 4, 1, 0};
    MasterShell1.reprintRow = true;
    MasterShell1.detailShell = &DetailShell2;
    MasterShell1.reportBefore = [this](ReportCanvas &r) { ReportShell1ReportBefore(r); };
    MasterShell1.rowBefore = [this](ReportCanvas &) { return AreaTableDS && !AreaTableDS->eof(); };
    // The footer below reads the area the table stands on, and only rowAfter moves the table, so
    // nothing that runs earlier for an area may advance it.
    MasterShell1.rowPrint = [this](ReportCanvas &r, RowPrint &row) { MasterShell1RowPrint(r, row); };
    MasterShell1.groupFooter = [this](ReportCanvas &r) { DetailShell1BodyFooter(r); };
    MasterShell1.rowAfter = [this](ReportCanvas &r) { return ReportShell1GroupAfter(r); };
    MasterShell1.groupAfterLast = [this](ReportCanvas &r) { MasterShell1GroupAfterLast(r); };
    MasterShell1.reportAfter = [this](ReportCanvas &r) { ReportShell1ReportAfter(r); };

    DetailShell2.rowBand = {2, 2, 2, 0};
    DetailShell2.reportBefore = [this](ReportCanvas &r) { DetailShell2BodyBefore(r); };
    DetailShell2.rowBefore = [this](ReportCanvas &r) { return DetailShell2RowBefore(r); };
    DetailShell2.rowPrint = [this](ReportCanvas &r, RowPrint &row) { DetailShell1RowPrint(r, row); };
    DetailShell2.rowAfter = [this](ReportCanvas &r) { return DetailShell1RowAfter(r); };
}

// Prepares the layout and the starting position of the area table. For a single area or group it
// walks down to the row with AreaID and picks up the group captions it passes, because
// MasterShell1RowPrint will not see those rows and still prints them above the area.
void TForm_EstimatePrint::ReportShell1ReportBefore(ReportCanvas &report)
{
    BuildTabSets(report);
    if (CBCover->isChecked() && !MoldPass && !NonMoldPass) {
        if (EstimateReportSections().PrintCoverPage)
            EstimateReportSections().PrintCoverPage(*this, report);
        // The page break after the cover is made only when another section is chosen; otherwise
        // the report would end in an empty page.
        bool more = false;
        for (QCheckBox *box : {CBEst, CBTPage, CBAddons, CBRemprot, CBLessTrades, CBTrades, CBAST, CBMold, CBNonmold})
            more = more || box->isChecked();
        if (more)
            report.newPage();
    }
    orv::db::DataSet &areas = *AreaTableDS;
    areas.first();
    if (SingleArea) {
        while (!areas.eof() && fieldInt(areas, "UniqueTransaction") != AreaID) {
            if (fieldBool(areas, "IsGroup")) {
                const int level = fieldInt(areas, "Level");
                if (level >= 1 && level <= kMaxGroupLevel) {
                    // A later group at the same level overwrites the earlier one. Captions left
                    // over from a deeper level do no harm, since an area reads only the levels
                    // above its own.
                    GroupNames[size_t(level)] = fieldText(areas, "Description").left(24);
                    GroupNotes[size_t(level)].setText(fieldText(areas, "Notes"));
                }
            }
            areas.next();
        }
        // For a group its level is kept, and ReportShell1GroupAfter goes on as long as the rows
        // lie deeper. When AreaID is not found, the table is at its end and the master's rowBefore
        // starts no row.
        if (!areas.eof() && fieldBool(areas, "IsGroup")) {
            SingleIsArea = false;
            SingleGroupLevel = fieldInt(areas, "Level");
        } else {
            SingleIsArea = true;
        }
    }
}

// Joins the captions of the groups above the area with its own description: an area at level 3
// gives "first : second : area", one at level 1 just its description. The captions are those
// stored as the walk passed the group rows, so the result holds only for the current row.
QString TForm_EstimatePrint::SectionPath() const
{
    QString path;
    const int level = fieldInt(*AreaTableDS, "Level");
    for (int j = 1; j < level && j <= kMaxGroupLevel; ++j)
        path += GroupNames[size_t(j)] + QStringLiteral(" : ");
    return path + fieldText(*AreaTableDS, "Description");
}

// Empty on the ordinary pass, so callers can append it without a test.
QString TForm_EstimatePrint::PassSuffix() const
{
    if (MoldPass)
        return QStringLiteral(" ( ") + ClmBrkOut + QStringLiteral(" Related Items )");
    if (NonMoldPass)
        return QStringLiteral(" ( Non-") + ClmBrkOut + QStringLiteral(" Related Items )");
    return QString();
}

// Works out in advance how many lines the area header will take, so that MasterShell1RowPrint can
// decide on a page break before printing any of it. Each block added to or removed from the header
// there needs the same change here. It also sets m_dimensionLines for the measurements hook and
// moves the roof table to its end.
int TForm_EstimatePrint::HeaderLineCount(ReportCanvas &report)
{
    orv::db::DataSet &areas = *AreaTableDS;
    const bool roof = fieldBool(areas, "IsRoof");
    const bool elevation = roof && fieldBool(areas, "IsElevated");
    const int level = fieldInt(areas, "Level");
    report.pushTabs();
    // Notes wrap according to the tabs and print limits in force, so they are measured with the
    // set they are later printed in.
    report.restoreTabs(12);
    int lines = 1;
    // An area at level 3 with no notes and no measurements counts 1 + 2 + 1 = 4 lines: two for its
    // groups, one for its own caption and one for the gaps.
    for (int j = std::min(level - 1, kMaxGroupLevel); j >= 1; --j) {
        lines += 1;
        MemoBuffer &notes = GroupNotes[size_t(j)];
        if (CBGnotes->isChecked() && !notes.isEmpty()) {
            notes.setPrintStart(report.leftMargin() + 0.2);
            notes.setPrintEnd(report.pageWidth() - report.rightMargin() - 0.05);
            lines += report.memoLines(notes) + 1;
        }
    }
    lines += 1;
    const QString areaNotes = fieldText(areas, "Notes");
    if (CBNotes->isChecked() && !areaNotes.isEmpty()) {
        MemoBuffer memo(areaNotes);
        report.setMemoTabs(memo, 0, 1);
        lines += report.memoLines(memo) + 1;
    }
    report.popTabs();
    m_dimensionLines = 0;
    if (CBMain->isChecked()) {
        int sections = 0, t = 0;
        // The caller has already filtered this table to the area; without that filter, the
        // sections of other areas would be counted too.
        if (RoofTable && RoofTable->active()) {
            for (RoofTable->first(); !RoofTable->eof(); RoofTable->next()) {
                ++sections;
                if (EstimateReportSections().SectionLineCount)
                    t += EstimateReportSections().SectionLineCount(*this, report, *RoofTable);
            }
        }
        // Roofs count one line for each section. Other areas take the larger of the section text
        // and, if `drawme` is set, the height of a 1.5 inch drawing: at a line height of 0.16 that
        // is int(9.375) + 1 = 10 lines.
        if (roof) {
            lines += sections + 1;
        } else {
            const int g = int(1.5 / report.lineHeight()) + 1;
            m_dimensionLines = fieldBool(areas, "drawme") ? std::max(t, g) : t;
            lines += m_dimensionLines + 1;
        }
    }
    if (CBUOMs->isChecked()) {
        if (roof && !elevation && fieldFloat(areas, "RoofingSquares") > 0)
            lines += 2;
        else if (elevation && fieldFloat(areas, "WallSQFT") > 0)
            lines += 2;
        else if (!roof && fieldFloat(areas, "FloorSQFT") > 0)
            lines += 3;
    }
    // One band of 1.7 inches is reserved, whether one picture or both can be printed. At a line
    // height of 0.16 it takes int(10.625) + 1 = 11 lines. Without the hook no picture is counted.
    if (CBAreaPics->isChecked() && EstimateReportSections().IsPrintableAreaPicture &&
        (EstimateReportSections().IsPrintableAreaPicture(*this, fieldInt(areas, "pic1")) ||
         EstimateReportSections().IsPrintableAreaPicture(*this, fieldInt(areas, "pic2"))))
        lines += int(1.7 / report.lineHeight()) + 1;
    return lines;
}

// Prints the header of an area, or only stores the caption and notes of a group for the areas
// below it. The shell calls it again with `continued` set when the area runs on to another page,
// and then a short band replaces the header. A header that does not fit gets a new page first and
// a condensed form if that is not enough.
void TForm_EstimatePrint::MasterShell1RowPrint(ReportCanvas &report, RowPrint &row)
{
    orv::db::DataSet &areas = *AreaTableDS;
    const bool pass = MoldPass || NonMoldPass;
    if (!CBEst->isChecked() && !pass) {
        row.valid = false;
        return;
    }
    // The large title of a split pass is printed only while PageBlank is set, and it clears the
    // flag itself. The second call, after a page break, therefore adds a title only if the flag
    // has been set again in the meantime.
    auto passTitle = [&] {
        if (!pass || !PageBlank)
            return;
        report.newLine();
        report.pushFont();
        report.setFontName(QStringLiteral("Arial"));
        report.setFontSize(20);
        report.setBold(true);
        report.adjustLine();
        report.printCenter(MoldPass ? QStringLiteral("Estimate - ") + ClmBrkOut + QStringLiteral(" Related Items")
                                    : QStringLiteral("Estimate - Non-") + ClmBrkOut + QStringLiteral(" Related Items"),
                           report.leftMargin() + (report.pageWidth() - report.leftMargin() - report.rightMargin()) / 2);
        report.popFont();
        report.adjustLine();
        report.newLine();
        report.newLine();
        PageBlank = false;
    };
    if (!row.continued)
        passTitle();

    const int level = fieldInt(areas, "Level");
    // Groups print nothing of their own and leave here before the sums are touched; the footer
    // skips them as well.
    if (fieldBool(areas, "IsGroup")) {
        // A level outside the slots keeps no caption.
        if (level >= 1 && level <= kMaxGroupLevel) {
            GroupNames[size_t(level)] = fieldText(areas, "Description").left(24);
            GroupNotes[size_t(level)].setText(fieldText(areas, "Notes"));
        }
        return;
    }

    const bool roof = fieldBool(areas, "IsRoof");
    m_areaIsElevation = roof && fieldBool(areas, "IsElevated");
    // A continued area is left out because it is already at the top of a new page, and PageHasBody
    // prevents an empty page before the first area.
    if (CBBreak->isChecked() && PageHasBody && !pass && !row.continued)
        report.newPage();
    CurrentPagePrefix = fieldInt(areas, "PagePrefix");
    if (!row.continued) {
        // Numbering starts again at 1 when the page prefix changes between areas, for example from
        // 1 to 2; areas that share a prefix count on. LastPagePrefix is updated for each new area,
        // so the comparison is with the area just before.
        if (CBBreak->isChecked() && CurrentPagePrefix != LastPagePrefix)
            BodyPage = ItemCounter = ContentsItemCounter = 1;
        LastPagePrefix = CurrentPagePrefix;
    }
    report.restoreTabs(1);
    report.restoreFont(2);
    report.adjustLine();
    const QColor savedShade = report.tabShadeColor();
    if (MoldPass) {
        EstimatePageKind = 12;
        report.setTabShadeColor(QColor(0, 128, 0));
    } else if (NonMoldPass) {
        EstimatePageKind = 13;
        report.setTabShadeColor(QColor(0, 255, 255));
    } else {
        EstimatePageKind = FormatIndex() == 1 ? 2 : 10;
    }
    const QString path = SectionPath();
    // Has to run on every way out from here on; otherwise the colour of the split pass would carry
    // over to whatever is shaded next.
    auto restoreShade = [&] {
        if (pass)
            report.setTabShadeColor(savedShade);
    };

    // This branch returns before the area sums are cleared. They are still adding up across the
    // page break, and clearing them here would lose the items of the earlier pages and make the
    // footer report a mismatch.
    if (row.continued) {
        report.restoreTabs(12);
        report.drawTabRule(BoxTop);
        PrintGapLine(report);
        report.setBold(true);
        report.printTab(QStringLiteral("Estimate Section:"));
        report.printTab(path + QStringLiteral(" - Continued..."));
        report.newLine();
        report.setBold(false);
        PrintGapLine(report);
        restoreShade();
        return;
    }

    // The filter must be in place before HeaderLineCount, which walks this table.
    if (RoofTable && RoofTable->active()) {
        RoofTable->setFilter(QStringLiteral("Area = %1").arg(fieldInt(areas, "UniqueTransaction")));
        RoofTable->setFiltered(true);
    }
    const int lines = HeaderLineCount(report);
    // Three lines are kept free beyond the header, so a header of 4 lines needs 7. A break is made
    // only if the page already has a body, since a fresh page would offer no more room than an
    // unused one.
    if (report.linesLeft() < lines + 3 && PageHasBody) {
        report.newPage();
        report.restoreTabs(1);
        report.restoreFont(2);
        report.adjustLine();
        passTitle();
    }
    if (report.linesLeft() < lines + 3) {
        orv::Messages().messageDlg(
            QStringLiteral("Header Larger Than Printable Area, Printing Condensed Header.\nEstimate Section: ") + path,
            orv::MsgDlgType::Warning, orv::mbOK);
        // The condensed form leaves out the group lines, the notes and the measurements. The group
        // names are not lost, as the path in front of the description contains them.
        report.restoreTabs(12);
        report.drawTabRule(BoxTop);
        report.setBold(true);
        PrintGapLine(report);
        report.printTab(QStringLiteral("Estimate Section:"));
        report.printTab(path + PassSuffix());
        report.newLine();
        PrintGapLine(report);
        report.drawTabRule(BoxTop);
        report.setBold(false);
    } else {
        report.restoreTabs(12);
        report.drawTabRule(BoxTop);
        PrintGapLine(report);
        // For an area at level 3 this prints "Main Grouping:" for level 1 and "Sub-group #1:" for
        // level 2.
        for (int j = 1; j < level && j <= kMaxGroupLevel; ++j) {
            report.setBold(true);
            report.printTab(j == 1 ? QStringLiteral("Main Grouping:") : QStringLiteral("Sub-group #%1:").arg(j - 1));
            report.printTab(GroupNames[size_t(j)]);
            report.setBold(false);
            report.newLine();
            MemoBuffer &notes = GroupNotes[size_t(j)];
            if (CBGnotes->isChecked() && !notes.isEmpty()) {
                PrintGapLine(report);
                notes.setPrintStart(report.leftMargin() + 0.2);
                notes.setPrintEnd(report.pageWidth() - report.rightMargin() - 0.05);
                report.printMemo(notes, -1, true);
                PrintGapLine(report);
                // The buffer is kept for the whole group and printed again above its next area.
                // Without rewinding, it would still stand at its end and that area would show no
                // group notes. The area's own notes use a local buffer and need no such step.
                notes.rewind();
            }
        }
        report.setBold(true);
        report.printTab(QStringLiteral("Estimate Section:"));
        report.printTab(fieldText(areas, "Description") + PassSuffix());
        report.setBold(false);
        report.newLine();
        const QString areaNotes = fieldText(areas, "Notes");
        if (CBNotes->isChecked() && !areaNotes.isEmpty()) {
            PrintGapLine(report);
            MemoBuffer memo(areaNotes);
            report.setMemoTabs(memo, 0, 1);
            report.printMemo(memo, -1, true);
        }
        PrintGapLine(report);
        report.drawTabRule(BoxTop);
        if (CBMain->isChecked() || CBUOMs->isChecked())
            PrintThinGapLine(report);
        report.restoreTabs(9);
        report.drawTabRule(BoxTop);
        // m_dimensionLines was set by HeaderLineCount for this same area, so the space handed to
        // the hook is the space that was reserved.
        if (EstimateReportSections().PrintAreaMeasurements && (CBMain->isChecked() || CBUOMs->isChecked() ||
                                                               CBAreaPics->isChecked()))
            EstimateReportSections().PrintAreaMeasurements(*this, report, m_dimensionLines);
    }
    PageBlank = false;
    // The one place where the body clears the area sums. The row printers add to them and the
    // footer compares and prints them.
    AreaRCV = AreaDEP = AreaACV = 0;
    restoreShade();
}

// Closes an area with its totals line. It first checks the sums of the rows actually printed
// against the calculated totals: the pass estimate for MoldPass, the current estimate less the
// pass estimate for NonMoldPass, and the current estimate otherwise. A difference beyond 0.001 in
// any of the three is counted and reported, but the line still prints, with the printed sums.
void TForm_EstimatePrint::DetailShell1BodyFooter(ReportCanvas &report)
{
    orv::db::DataSet &areas = *AreaTableDS;
    const bool pass = MoldPass || NonMoldPass;
    if (fieldBool(areas, "IsGroup") || (!CBEst->isChecked() && !pass))
        return;
    // The printed sums against the estimate's totals; an area the totals do not know is
    // compared with zeros.
    const int areaId = fieldInt(areas, "UniqueTransaction");
    double rcv = 0, dep = 0, acv = 0;
    // With a sign of -1 the amounts are taken away, so a current RCV of 500 and a pass RCV of 200
    // leave 300, the same split RowValues makes for each item.
    auto add = [&](const TKVWEstimate *totals, double sign) {
        const TKVWAreaTotals *area = totals ? totals->FindArea(areaId) : nullptr;
        if (!area)
            return;
        rcv += sign * area->GetRCV(ckAll);
        dep += sign * area->GetTotalDep(ckAll);
        acv += sign * area->GetACV(ckAll);
    };
    if (MoldPass) {
        add(PassEstimate.get(), 1);
    } else if (NonMoldPass) {
        add(CurrentEstimate, 1);
        add(PassEstimate.get(), -1);
    } else {
        add(CurrentEstimate, 1);
    }
    if (!FloatsEqual(AreaRCV, rcv, 0.001) || !FloatsEqual(AreaDEP, dep, 0.001) || !FloatsEqual(AreaACV, acv, 0.001)) {
        ++ConsistencyErrors;
        orv::Messages().messageDlg(QStringLiteral("An error has been encountered with this Estimate.\nPlease Exit ") +
                                       ProductName() + QStringLiteral(", and reprint estimate."),
                                   orv::MsgDlgType::Error, orv::mbOK);
    }
    const QColor savedShade = report.tabShadeColor();
    if (MoldPass)
        report.setTabShadeColor(QColor(0, 128, 0));
    else if (NonMoldPass)
        report.setTabShadeColor(QColor(0, 255, 255));

    // A narrow gap under the last item keeps the column lines running.
    report.pushTabs();
    report.restoreTabs(2);
    PrintGapLine(report, 4, -1);
    report.popTabs();

    // In the other cost modes the texts are left empty, yet every cell is still printed so that
    // the boxes of the totals line stay complete.
    const bool cost = CostsIndex() == 0;
    const QString description = fieldText(areas, "Description");
    QString label = QStringLiteral("Totals For ") + description;
    if (MoldPass)
        label = ClmBrkOut + QStringLiteral(" Related Totals For ") + description;
    else if (NonMoldPass)
        label = QStringLiteral("Non-") + ClmBrkOut + QStringLiteral(" Related Totals For ") + description;
    report.printTab(cost ? label : QString());
    report.printTab(QString());
    if (ConditionO())
        report.printTab(QString());
    report.printTab(cost ? money(AreaRCV) : QString());
    report.printTab(cost ? money(AreaDEP) : QString());
    if (ConditionD())
        report.printTab(cost ? percentText(AreaDEP, AreaRCV) : QString());
    report.printTab(cost ? money(AreaACV) : QString());
    report.newLine();
    report.newLine();
    PageHasBody = true;
    PageBlank = false;
    if (pass)
        report.setTabShadeColor(savedShade);
}

// Moves to the next area and tells the shell whether to go on. A single chosen area stops at once.
// A chosen group at level 2 continues through rows of level 3 and deeper and ends at the first row
// of level 2 or 1. A full walk runs to the end of the table.
bool TForm_EstimatePrint::ReportShell1GroupAfter(ReportCanvas &)
{
    orv::db::DataSet &areas = *AreaTableDS;
    areas.next();
    if (SingleArea)
        return !SingleIsArea && !areas.eof() && fieldInt(areas, "Level") > SingleGroupLevel;
    return !areas.eof() && (CBEst->isChecked() || MoldPass || NonMoldPass);
}

// Puts the estimate totals at the foot of the page. It asks the matching hook for the number of
// lines, starts a new page if they do not fit, fills the space above with empty boxed lines and
// then prints the section. On the ordinary pass this happens only for format 0 with the estimate
// chosen.
void TForm_EstimatePrint::MasterShell1GroupAfterLast(ReportCanvas &report)
{
    const bool pass = MoldPass || NonMoldPass;
    if (!pass && !(FormatIndex() == 0 && CBEst->isChecked()))
        return;
    TEstimateReportSections &sections = EstimateReportSections();
    const TEstimateReportSections::Count &count =
        MoldPass ? sections.CountMoldTotalsLines
                 : (NonMoldPass ? sections.CountNonMoldTotalsLines : sections.CountEstimateTotalsLines);
    // Without a counting hook the section is taken to need no lines.
    const int b = count ? count(*this, report) : 0;
    if (b >= report.linesLeft())
        report.newPage();
    const double W = report.pageWidth() - report.leftMargin() - report.rightMargin();
    report.clearTabs();
    report.setTab(report.leftMargin(), Justify::Left, W, 2, BoxLeft | BoxRight | BoxTop, 0);
    report.printTab(QString());
    report.newLine();
    report.clearTabs();
    report.setTab(report.leftMargin(), Justify::Left, W, 2, BoxLeft | BoxRight, 0);
    // Stops when b + 1 lines are left. With 30 lines free and 10 needed, the line with the top
    // border leaves 29, and 18 empty ones bring that down to 11.
    while (b + 1 < report.linesLeft()) {
        report.printTab(QString());
        report.newLine();
    }
    report.pushTabs();
    PageBlank = false;
    report.restoreTabs(10);
    const TEstimateReportSections::Section &totals =
        MoldPass ? sections.PrintMoldTotals : (NonMoldPass ? sections.PrintNonMoldTotals : sections.PrintEstimateTotals);
    if (totals)
        totals(*this, report);
    report.popTabs();
}

void TForm_EstimatePrint::ReportShell1ReportAfter(ReportCanvas &report)
{
    afterBody(report);
}

// ---------------------------------------------------------------- line items

bool TForm_EstimatePrint::IsPrintableRow(orv::db::DataSet &row) const
{
    if (MoldPass)
        return fieldFloat(row, "MQuantity") > 0;
    if (NonMoldPass)
        return !FloatsEqual(fieldFloat(row, "Quantity"), fieldFloat(row, "MQuantity"), 0.001);
    return true;
}

void TForm_EstimatePrint::DetailShell2BodyBefore(ReportCanvas &)
{
    if (AreaTableDS->eof())
        return;
    orv::db::DataSet &repairs = *RepairsDS;
    // The new range replaces the last area's at once: cancelling it first would select
    // every line item of the estimate only to throw them away.
    const int area = fieldInt(*AreaTableDS, "UniqueTransaction");
    repairs.setRange({area}, {area});
    repairs.first();
    // Moves to the first item of this pass, so that the eof test in DetailShell2RowBefore also
    // covers an area whose items all belong to the other pass.
    while (!repairs.eof() && !IsPrintableRow(repairs))
        repairs.next();
    // The titles are printed by the first row and not here, so an area without printable items
    // gets none.
    TitlesDue = true;
    RowDeferred = false;
}

bool TForm_EstimatePrint::DetailShell2RowBefore(ReportCanvas &)
{
    return !RepairsDS->eof();
}

// Advances to the next item of the pass. If the last row was put off by FitRow, the table stays
// where it is and the same item is offered again on the next page; moving on would drop it from
// the report and from the area sums.
bool TForm_EstimatePrint::DetailShell1RowAfter(ReportCanvas &)
{
    orv::db::DataSet &repairs = *RepairsDS;
    if (RowDeferred) {
        RowDeferred = false;
        return !repairs.eof();
    }
    repairs.next();
    while (!repairs.eof() && (MoldPass || NonMoldPass)) {
        if (MoldPass ? fieldFloat(repairs, "MQuantity") > 0
                     : std::fabs(fieldFloat(repairs, "Quantity") - fieldFloat(repairs, "MQuantity")) >= 0.0001)
            break;
        repairs.next();
    }
    return !repairs.eof();
}

// Gives the share of an item that belongs to the pass. For NonMoldPass every figure is the whole
// less the M part: a Quantity of 10 with MQuantity 4 gives 6, and an RCV of 500 with MRCV 200
// gives 300. The footer splits the calculated totals in the same way, which is what makes the two
// comparable.
void TForm_EstimatePrint::RowValues(orv::db::DataSet &row, double &quantity, double &rcv, double &dep,
                                    double &acv) const
{
    if (MoldPass) {
        quantity = fieldFloat(row, "MQuantity");
        rcv = fieldFloat(row, "MRCV");
        dep = fieldFloat(row, "MDepreciation");
        acv = fieldFloat(row, "MACV");
    } else if (NonMoldPass) {
        quantity = fieldFloat(row, "Quantity") - fieldFloat(row, "MQuantity");
        rcv = fieldFloat(row, "RCV") - fieldFloat(row, "MRCV");
        dep = fieldFloat(row, "Depreciation") - fieldFloat(row, "MDepreciation");
        acv = fieldFloat(row, "ACV") - fieldFloat(row, "MACV");
    } else {
        quantity = fieldFloat(row, "Quantity");
        rcv = fieldFloat(row, "RCV");
        dep = fieldFloat(row, "Depreciation");
        acv = fieldFloat(row, "ACV");
    }
}

// For building items each call uses up a number, so it may be called only once for a row, and only
// after FitRow has let the row through. Contents items show their stored RepUniqueID and leave the
// counter alone.
QString TForm_EstimatePrint::ItemNumberText()
{
    if (!ContentsEstimate)
        return QString::number(ItemCounter++);
    return fieldText(*RepairsDS, "RepUniqueID");
}

QString TForm_EstimatePrint::DescriptionText(orv::db::DataSet &row) const
{
    QString text = fieldText(row, "Name");
    // With the line breaks removed, only wrapping to the column width decides how many lines the
    // description takes.
    for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'\v'), QChar(u'\f')})
        text.remove(c);
    if (!ContentsEstimate) {
        if (CBWall && !IsQuantityOverridden(&row)) {
            const int uom = fieldInt(row, "UOMCode");
            const QString walls = FloatToText(1, 1, fieldFloat(row, "Walls"));
            // These codes add both the wall percentage and the height, as in "(100% / 8')". On an
            // elevation the height is left out and they fall through to the percentage alone.
            // Codes in neither list add nothing, and neither does an item with an overridden
            // quantity.
            const bool heightCode = uom == 3 || uom == 10 || uom == 24 || uom == 58;
            static const int wallCodes[] = {0, 1, 2, 4, 11, 21, 46, 47, 50, 52, 54, 56};
            const bool wallCode = std::find(std::begin(wallCodes), std::end(wallCodes), uom) != std::end(wallCodes);
            if (heightCode && !m_areaIsElevation)
                text += QStringLiteral(" (") + walls + QStringLiteral("% / ") +
                        FloatToText(1, 1, fieldFloat(row, "Height")) + QStringLiteral("')");
            else if (wallCode || heightCode)
                text += QStringLiteral(" (") + walls + QStringLiteral("%)");
        }
    } else if (CBWall && FloatsEqual(fieldFloat(row, "STPercent"), 0, 0.00001)) {
        // In contents estimates the same option marks the items whose STPercent is zero.
        text += QStringLiteral("  *");
    }
    return text;
}

// With the condition rating switched on the text is never empty, so an item without notes still
// gets a notes block if its PrintNotes is set. The rating starts on a new line even when nothing
// stands before it.
QString TForm_EstimatePrint::UserNotesText(orv::db::DataSet &row) const
{
    QString notes = fieldText(row, "Notes");
    if (CBConditionRating) {
        const QString condition = fieldText(row, "Condition");
        notes += condition.isEmpty() ? QStringLiteral("\r\nCondition Rating: \"Not Specified\"")
                                     : QStringLiteral("\r\nCondition Rating: ") + condition;
    }
    return notes;
}

// Picks at most one marker. The cost comparison under CBGMT replaces the other two completely;
// otherwise the override asterisk goes before the "C", so an overridden item in the custom range
// shows only "*".
QString TForm_EstimatePrint::MarkerText(orv::db::DataSet &row) const
{
    if (CBGMT->isChecked()) {
        int treeIndex = fieldInt(row, "LastTreeIndex");
        const TDBRepair *node = CostDbOutline && CostDbOutline->ItemCount() > 0
                                    ? FindDBRepair(fieldInt(row, "Unique"), fieldInt(row, "OrigUnique"), treeIndex)
                                    : nullptr;
        if (!node)
            return QString();
        // The sign tells how the item's own cost compares with the database: 10.00 against 12.00
        // gives "-", 13.00 against 12.00 gives "+". Costs within 0.001 of each other, and items
        // not found in the tree, stay blank.
        const double database = node->GetUnitCost(fieldInt(row, "Scope"));
        const double own = fieldFloat(row, "UCTotal");
        if (FloatsEqual(database, own, 0.001))
            return QString();
        return database > own ? QStringLiteral("-") : QStringLiteral("+");
    }
    if (CBOr && IsUnitCostOverridden(&row) && (!ContentsEstimate || CostsIndex() == 0))
        return QStringLiteral("*");
    const int unique = fieldInt(row, "Unique");
    if (CBCustItem && unique >= 100000 && unique <= 199999)
        return QStringLiteral("C");
    return QString();
}

// Builds the titles in the order of the stops of set 6, with the optional columns under the same
// conditions as in BuildTabSets. With CB_FMV checked only two captions change, not the columns.
// The caller's tabs and font come back before the thin gap, which therefore follows the column
// lines of the item rows.
void TForm_EstimatePrint::PrintColumnTitles(ReportCanvas &report)
{
    report.pushTabs();
    report.pushFont();
    report.restoreTabs(6);
    report.restoreFont(4);
    report.adjustLine();
    const QString dep = CB_FMV->isChecked() ? QStringLiteral("ADJ") : QStringLiteral("DEP");
    const QString acv = CB_FMV->isChecked() ? QStringLiteral("FMV") : QStringLiteral("ACV");
    QStringList titles;
    if (ContentsEstimate) {
        titles << QStringLiteral("#");
        if (NumberColumn())
            titles << QStringLiteral("T #");
        titles << QStringLiteral("Description") << QStringLiteral("Age") << QStringLiteral("Quantity")
               << QStringLiteral("Unit Cost");
    } else {
        if (NumberColumn())
            titles << QStringLiteral(" #");
        titles << QStringLiteral("Quantity") << QStringLiteral("Description") << QStringLiteral("Unit Cost");
    }
    if (ConditionO())
        titles << QStringLiteral("*");
    titles << QStringLiteral("RCV") << dep;
    if (ConditionD())
        titles << QStringLiteral("%");
    titles << acv;
    for (const QString &title : titles)
        report.printTab(title);
    report.newLine();
    report.popFont();
    report.popTabs();
    report.adjustLine();
    PrintGapLine(report, 4, -1); // a thin gap under the titles
}

// Decides whether a row of `needed` lines can start here. Returns true if the row was put off to
// the next page, in which case the caller must leave without printing or adding anything. Returns
// false if it is to be printed now, possibly with `q`, the lines for its notes, reduced.
bool TForm_EstimatePrint::FitRow(ReportCanvas &report, int needed, int &q)
{
    const int left = report.linesLeft();
    if (left >= needed)
        return false;
    if (PageHasItem) {
        report.drawTabRule(BoxTop);
        // Using up the remaining lines leaves no room on this page, so the row that was put off
        // starts on the next one.
        while (report.linesLeft() > 0)
            report.newLine();
        RowDeferred = true;
        return true;
    }
    // No earlier item shares the page, so putting the row off would gain nothing and could repeat
    // without end. The notes give up the shortfall: 60 lines needed, 50 left and 15 of notes leave
    // 5. The result never goes below zero.
    q = std::max(0, q - (needed - left));
    orv::Messages().messageDlg(QStringLiteral("Notes on a single item too long, truncated."), orv::MsgDlgType::Warning,
                               orv::mbOK);
    return false;
}

// Prints the cells from the unit cost to the ACV, so the caller must have filled every stop before
// them. Cost mode 0 shows amounts, mode 2 lines to write on, and any other mode empty cells. The
// unit cost is the same in a split pass, as only quantities and amounts are divided.
void TForm_EstimatePrint::PrintMoneyCells(ReportCanvas &report, orv::db::DataSet &row)
{
    double quantity, rcv, dep, acv;
    RowValues(row, quantity, rcv, dep, acv);
    const int costs = CostsIndex();
    auto cell = [&](const QString &text, bool bold = false) {
        if (bold)
            report.setBold(true);
        report.printTab(text);
        if (bold)
            report.setBold(false);
    };
    cell(costs == 0 ? money(fieldFloat(row, "UCTotal")) : (costs == 2 ? kLine : QString()));
    if (ConditionO())
        cell(MarkerText(row), true);
    cell(costs == 0 ? money(rcv) : (costs == 2 ? kLine : QString()));
    // A zero depreciation is left blank, while a zero RCV or ACV is printed. With CBrec checked,
    // an amount that is not recoverable stands out in bold.
    cell(costs == 0 ? (dep == 0 ? QString() : money(dep)) : (costs == 2 ? kLine : QString()),
         costs == 0 && CBrec->isChecked() && !fieldBool(row, "Recoverable"));
    if (ConditionD())
        cell(costs == 0 ? percentText(dep, rcv) : (costs == 2 ? QStringLiteral("________") : QString()));
    cell(costs == 0 ? money(acv) : (costs == 2 ? kLine : QString()));
}

// Prints one building item with the amounts beside the last line of its description. It measures
// description and notes, prints the titles if they are due, lets FitRow decide, and only then
// prints and adds to the area sums. That order means a row that is put off uses no item number and
// is summed once.
void TForm_EstimatePrint::PrintBuildingRow(ReportCanvas &report, orv::db::DataSet &row)
{
    const int descStop = NumberColumn() ? 2 : 1;
    MemoBuffer description(DescriptionText(row));
    report.setMemoTabs(description, descStop, descStop);
    // An empty description still counts as one line, because the quantity and the amounts need it.
    const int p = std::max(1, report.memoLines(description));
    MemoBuffer notes(UserNotesText(row));
    const orv::report::TabStop &stop = report.tabStop(descStop);
    notes.setPrintStart(stop.innerLeft() + 0.2);
    notes.setPrintEnd(stop.innerRight() - 0.2);
    int q = CBUNotes && fieldBool(row, "PrintNotes") && !notes.isEmpty() ? report.memoLines(notes) : 0;
    // Done before FitRow, so that the lines taken by the titles are already gone when the room for
    // the row is measured.
    if (TitlesDue) {
        PrintColumnTitles(report);
        TitlesDue = false;
    }
    RowDeferred = false;
    double quantity, rcv, dep, acv;
    RowValues(row, quantity, rcv, dep, acv);
    if (FitRow(report, p + q + 2, q))
        return;
    // Set only once the row is sure to print. From here on FitRow moves a row that does not fit to
    // the next page and no longer shortens its notes.
    PageHasItem = true;
    const QString quantityText = QString::asprintf("%.1f ", quantity) + fieldText(row, "UOM").toUpper();
    if (NumberColumn())
        report.printTab(ItemNumberText());
    report.printTab(quantityText);
    // With a description of 3 lines, two are printed here and the third shares its line with the
    // amounts. The empty cells step over the number and quantity columns of that last line.
    if (p > 1) {
        report.printMemo(description, p - 1, true);
        if (NumberColumn())
            report.printTab(QString());
        report.printTab(QString());
    }
    report.printTab(QString());
    PrintMoneyCells(report, row);
    printRestOfMemo(report, description);
    // A description longer than the page went on over the page break; what is left of it
    // prints on now.
    if (!description.atEnd())
        report.printMemo(description, -1, true);
    if (q > 0)
        report.printMemo(notes, q, true);
    if (report.linesLeft() <= 0)
        report.drawTabRule(BoxTop);
    PageHasBody = true;
    PageBlank = false;
    // Sums the unrounded field values of the printed rows, which the area footer compares with the
    // calculated totals.
    AreaRCV += rcv;
    AreaDEP += dep;
    AreaACV += acv;
}

// Prints one contents item: the row itself, then its details in the smaller font and the stops of
// set 11, then its features. All of it is measured before anything is printed, so the item moves
// to the next page as a whole if it does not fit. Each pushed font or tab set must be popped on
// both the early and the normal way out.
void TForm_EstimatePrint::PrintContentsRow(ReportCanvas &report, orv::db::DataSet &row)
{
    report.pushFont();
    report.restoreFont(2);
    report.adjustLine();
    const int descStop = NumberColumn() ? 2 : 1;
    MemoBuffer description(DescriptionText(row));
    report.setMemoTabs(description, descStop, descStop);
    const int p = std::max(1, report.memoLines(description));

    report.pushTabs();
    report.restoreTabs(11);
    const int wide = descStop + 2; // the wide stop of the detail lines
    MemoBuffer notes(UserNotesText(row));
    notes.setPrintStart(report.tabStop(descStop).innerLeft() + 0.5);
    notes.setPrintEnd(report.tabStop(wide).innerRight() - 0.2);
    MemoBuffer features(fieldText(row, "Features"));
    features.setPrintStart(report.tabStop(descStop).innerLeft() + 0.2);
    features.setPrintEnd(report.tabStop(wide).innerRight() - 0.2);
    report.pushFont();
    report.restoreFont(5);
    // The extra line is the empty one printed before the notes, which is why q - 1 lines of text
    // are printed later. The features below are counted in the same way with their own extra line.
    int q = CBUNotes && fieldBool(row, "PrintNotes") && !notes.isEmpty() ? report.memoLines(notes) + 1 : 0;
    const int r = CBDTIFeatures && fieldBool(row, "PrintFeatures") && !features.isEmpty() ? report.memoLines(features) + 1
                                                                                          : 0;
    report.popFont();
    report.popTabs();

    const QString make = fieldText(row, "Make"), model = fieldText(row, "Model"), serial = fieldText(row, "Serial"),
                  source = fieldText(row, "Source");
    const bool dti = fieldBool(row, "isDTI");
    const int year = fieldInt(row, "Year"), origYear = fieldInt(row, "OrigYear");
    // A year of 0 counts as not given and produces no line.
    const QString yearText = year ? QString::number(year) : QString();
    const QString origYearText = origYear ? QString::number(origYear) : QString();
    const QString origModel = fieldText(row, "OrigModel");
    // The row, its gaps and one line for each detail that is filled in: a description of 2 lines
    // with a make and a model, but no notes or features, needs 2 + 3 + 2 = 7.
    int needed = p + q + r + 3;
    for (const QString &s : {make, model, serial, source})
        needed += s.isEmpty() ? 0 : 1;
    if (dti) {
        needed += yearText.isEmpty() ? 0 : 1;
        // The "REPLACES:" heading takes a line as soon as either original value is present, so a
        // model and a year together add three lines.
        needed += origModel.isEmpty() && origYearText.isEmpty() ? 0 : 1;
        needed += origModel.isEmpty() ? 0 : 1;
        needed += origYearText.isEmpty() ? 0 : 1;
    }
    if (TitlesDue) {
        PrintColumnTitles(report);
        TitlesDue = false;
    }
    RowDeferred = false;
    double quantity, rcv, dep, acv;
    RowValues(row, quantity, rcv, dep, acv);
    if (FitRow(report, needed, q)) {
        // Undoes the pushFont from the start of the method; the tabs have already been restored at
        // this point.
        report.popFont();
        return;
    }
    PageHasItem = true;
    // Counted up only here, after FitRow, so a row that is put off keeps its number for the next
    // page.
    report.printTab(QString::number(ContentsItemCounter++));
    if (NumberColumn())
        report.printTab(ItemNumberText());
    if (p > 1) {
        report.printMemo(description, p - 1, true);
        report.printTab(QString());
        if (NumberColumn())
            report.printTab(QString());
    }
    report.printTab(QString());
    const double age = fieldFloat(row, "Age");
    report.printTab(age == 0 ? QString() : QString::asprintf("%.1f", age));
    report.printTab(QString::asprintf("%.1f ", quantity) + fieldText(row, "UOM").toUpper());
    PrintMoneyCells(report, row);
    printRestOfMemo(report, description);
    if (!description.atEnd())
        report.printMemo(description, -1, true);

    // The detail lines.
    report.pushTabs();
    report.pushFont();
    report.restoreTabs(11);
    report.restoreFont(5);
    report.adjustLine();
    auto emptyRow = [&] {
        // Printing every cell without text keeps the column lines running through the empty line.
        for (int i = 0; i < report.tabCount(); ++i)
            report.printTab(QString());
        report.newLine();
    };
    // Steps over the counter, the optional number and the 0.05 spacer, so that the next cell
    // printed is the caption stop.
    auto lead = [&] {
        report.printTab(QString());
        if (NumberColumn())
            report.printTab(QString());
        report.printTab(QString());
    };
    auto detail = [&](const QString &caption, const QString &value, bool boldCaption = false) {
        lead();
        if (boldCaption)
            report.setBold(true);
        report.printTab(caption);
        report.setBold(false);
        report.printTab(value);
        // Fills the age, quantity and amount columns with empty cells so that their borders reach
        // down beside the detail.
        while (report.currentTab() < report.tabCount())
            report.printTab(QString());
        report.newLine();
    };
    emptyRow();
    if (!make.isEmpty())
        detail(QStringLiteral("MAKE:"), make);
    if (!model.isEmpty())
        detail(QStringLiteral("MODEL #:"), model);
    if (!serial.isEmpty())
        detail(QStringLiteral("SERIAL #:"), serial);
    if (dti && !yearText.isEmpty())
        detail(QStringLiteral("YEAR:"), yearText);
    if (dti && !source.isEmpty())
        detail(QStringLiteral("SOURCE:"), source);
    if (dti && (!origModel.isEmpty() || !origYearText.isEmpty())) {
        detail(QStringLiteral("REPLACES: "), QString(), true);
        if (!origModel.isEmpty())
            detail(QStringLiteral("MODEL #:"), origModel);
        if (!origYearText.isEmpty())
            detail(QStringLiteral("YEAR:"), origYearText);
    }
    if (q > 0) {
        emptyRow();
        lead();
        report.printTab(QStringLiteral("NOTES:"));
        report.printMemo(notes, q - 1, true);
    }
    if (r > 0) {
        emptyRow();
        detail(QStringLiteral("FEATURES:"), QString());
    }
    report.popFont();
    report.popTabs();
    report.adjustLine();
    if (r > 0)
        report.printMemo(features, r - 1, true);
    // A last empty line in the stops of the item row, separating this item from the next.
    for (int i = 0; i < report.tabCount(); ++i)
        report.printTab(QString());
    report.newLine();
    report.popFont();
    report.adjustLine();
    // When the item ends exactly at the foot of the page, this rule closes the box that otherwise
    // stays open at the bottom.
    if (report.linesLeft() <= 0)
        report.drawTabRule(BoxTop);
    PageHasBody = true;
    PageBlank = false;
    AreaRCV += rcv;
    AreaDEP += dep;
    AreaACV += acv;
}

void TForm_EstimatePrint::DetailShell1RowPrint(ReportCanvas &report, RowPrint &)
{
    // The same flag chose the tab sets in BuildTabSets, and each row printer relies on its own
    // layout, so it must not change during a report.
    if (ContentsEstimate)
        PrintContentsRow(report, *RepairsDS);
    else
        PrintBuildingRow(report, *RepairsDS);
}
