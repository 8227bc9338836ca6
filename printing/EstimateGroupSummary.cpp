// The group/area summary of the estimate report: every area and group of the estimate as
// an indented tree with its tree lines, and the sum of the top-level rows.

#include "printing/EstimatePrint.h"
#include "printing/EstimateSections.h"
#include "printing/PrintFields.h"

#include "estimate/DepreciationRules.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "platform/db/TableOps.h"
#include "platform/report/ReportCanvas.h"

#include <QCheckBox>

#include <array>
#include <memory>
#include <optional>

using namespace orv::printing;
using orv::report::BoxBottom;
using orv::report::BoxLeft;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

// Deepest Level value that gets tree lines. The levels array has one slot more, so a level can be
// its own index and slot 0 stays unused.
constexpr int kMaxLevel = 20;
constexpr double kIndent = 0.075;

void summaryColumns(ReportCanvas &r, bool heading)
{
    const double W = r.pageWidth() - r.leftMargin() - r.rightMargin();
    const int shade = heading ? ShadePercent : 0;
    const Justify amount = heading ? Justify::Center : Justify::Right;
    r.clearTabs();
    r.setTab(r.leftMargin(), heading ? Justify::Center : Justify::Left, W - 3.0, 3,
             heading ? BoxLeft | BoxTop | BoxBottom : BoxLeft, shade);
    for (int i = 0; i < 3; ++i) {
        int lines = heading ? BoxTop | BoxBottom : BoxLeft;
        if (i == 2)
            lines |= BoxRight;
        r.setTab(ReportCanvas::kAfterPrevious, amount, 1.0, 3, lines, shade);
    }
}

// Starts a page of the summary, first or continued. It prints the heading row with the heading
// columns and then leaves the canvas ready for body rows: body columns, Arial 10, not bold.
void summaryTitle(TForm_EstimatePrint &form, ReportCanvas &r, bool continued)
{
    r.setBold(true);
    summaryColumns(r, true);
    r.home();
    PrintPageTitle(r, QStringLiteral("ESTIMATE SUMMARY TOTALS") + (continued ? QStringLiteral(" (Continued)") : QString()));
    EstimatePageKind = 11;
    // The page now has content, so a section that tests PageBlank before printing will begin on a
    // new page.
    form.PageBlank = false;
    r.newLine();
    r.newLine();
    const bool fmv = form.CB_FMV->isChecked();
    r.printTab(QStringLiteral("AREA/GROUP DESCRIPTION"));
    r.printTab(QStringLiteral("RCV"));
    r.printTab(fmv ? QStringLiteral("ADJ") : QStringLiteral("DEP"));
    r.printTab(fmv ? QStringLiteral("FMV") : QStringLiteral("ACV"));
    r.newLine();
    r.setBold(false);
    // The body columns may replace the heading columns only now, because the heading cells above
    // are printed through the tab stops then in force.
    summaryColumns(r, false);
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    r.adjustLine();
}

// An empty row in Arial 4 that draws only the column lines.
void spacerRow(ReportCanvas &r)
{
    r.pushFont();
    r.setFontSize(4);
    r.adjustLine();
    r.drawTabCells();
    r.newLine();
    // The caller's font comes back here, and the following adjustLine fits the line height to it
    // again; otherwise later rows would keep the height of the small font.
    r.popFont();
    r.adjustLine();
}

struct LevelState {
    // Height at which the vertical line for the level's latest row starts. It stays empty until a
    // row of that level has been met, which tells a first row from a later one.
    std::optional<double> top;
    // Top edge of the latest row at this level, or the top of the continued page's first row after
    // a page break.
    double base = 0;
};

} // namespace

// Prints a heading, a root row, one row per area record and a total row. The tree is drawn in a
// single pass, so it relies on a group's record coming before those of its children. Nothing is
// printed without an estimate table, or when neither the form nor the folder supplies an area
// table.
void PrintGroupAreaSummary(TForm_EstimatePrint &form, ReportCanvas &r)
{
    if (!EstimateTable)
        return;
    const QString folder = EstimateTable->databaseName();
    // The body's area table while the report runs; on its own, the estimate's areas.
    std::unique_ptr<OpenTable> ownAreas;
    orv::db::DataSet *areas = form.AreaTableDS;
    if (!areas) {
        if (!orv::db::tableExists(folder, QStringLiteral("Areas.db")))
            return;
        // ownAreas keeps the opened table alive to the end of the function, because areas is only
        // a plain pointer into it.
        ownAreas = std::make_unique<OpenTable>(
            folder, QStringLiteral("Areas.db"),
            QStringLiteral("EstimateID = %1").arg(fieldInt(*EstimateTable, "UniqueTransaction")));
        AbortIfFailed(SafeSetIndex(&**ownAreas, QStringLiteral("UserOrder"), 999));
        areas = &**ownAreas;
    }
    if (!form.PageBlank)
        r.newPage();
    summaryTitle(form, r, false);
    double rcvSum = 0, acvSum = 0;
    // A table borrowed from the form may stand on any record, so it is rewound. The loop leaves it
    // at its end, and a caller that needs a certain record must position it again.
    areas->first();
    std::unique_ptr<OpenTable> roofs;
    if (orv::db::tableExists(folder, QStringLiteral("Roofs.db"))) {
        roofs = std::make_unique<OpenTable>(folder, QStringLiteral("Roofs.db"));
        AbortIfFailed(SafeSetIndex(&**roofs, QStringLiteral("ByOrder"), 999));
    }
    spacerRow(r);
    r.setBold(true);
    r.printTab(form.ContentsEstimate ? QStringLiteral("Contents Estimate")
                                     : (IsAPSEstimate() ? QStringLiteral("A.P.S Estimate") : QStringLiteral("Building Estimate")));
    // The root row has no amounts, but its empty cells still have to be printed to carry the
    // column lines down.
    for (int i = 0; i < 3; ++i)
        r.printTab(QString());
    r.newLine();
    r.setBold(false);

    const QColor savedPen = r.penColor();
    const double savedWidth = r.penWidth();
    const orv::report::PenStyle savedStyle = r.penStyle();
    r.setPen(Qt::black, 2);
    std::array<LevelState, kMaxLevel + 1> levels; // [1..20]
    bool previousWasGroup = false;
    const double L0 = r.leftMargin();
    auto x = [&](int level) { return L0 + level * kIndent; };
    for (; !areas->eof(); areas->next()) {
        // Fewer than three lines left closes the table with a bottom rule and continues it under a
        // new heading.
        if (r.linesLeft() < 3) {
            spacerRow(r);
            r.drawTabRule(BoxTop);
            r.newPage();
            summaryTitle(form, r, true);
            spacerRow(r);
            r.setPen(Qt::black, 2);
            // Heights from the old page mean nothing on the new one. Levels already begun are
            // moved to the top of the first row here, so their vertical lines run on from there.
            const double carried = r.lineBottom() - r.lineHeight();
            for (LevelState &state : levels)
                if (state.top)
                    state.top = state.base = carried;
        }
        const bool group = fieldBool(*areas, "IsGroup");
        const int level = fieldInt(*areas, "Level");
        // A level outside the tree's slots prints without tree lines.
        const bool drawn = level >= 1 && level <= kMaxLevel;
        const double h = r.lineHeight();
        const double y = r.lineBottom();
        double textX = r.leftMargin() + 2 * kIndent + 0.05;
        double connector = y - h / 3;
        if (drawn) {
            LevelState &state = levels[size_t(level)];
            // A first row starts its line at its own top; a later one starts at the top of the
            // previous row of its level. With rows of that level topped at 2.0 and 2.6, the second
            // gets top 2.0 and base 2.6.
            state.top = state.top ? state.base : y - h;
            state.base = y - h;
            textX = x(level) + 2 * kIndent + 0.05;
        }
        // A row without area totals prints zero amounts.
        const TKVWAreaTotals *totals =
            CurrentEstimate ? CurrentEstimate->FindArea(fieldInt(*areas, "UniqueTransaction")) : nullptr;
        const double rcv = totals ? totals->GetRCV(ckAll) : 0, acv = totals ? totals->GetACV(ckAll) : 0;
        // Only level 1 rows enter the totals. A row at level 2 prints its amounts but is not added
        // by itself.
        if (level == 1) {
            rcvSum += rcv;
            acvSum += acv;
        }
        r.setBold(group);
        // The first cell is printed empty for its lines. The description follows through
        // printLeft, which can start at the indented position and is shortened to end 0.03 before
        // the column's right edge.
        r.printTab(QString());
        r.printTab(money(rcv));
        r.printTab(money(rcv - acv));
        r.printTab(money(acv));
        r.printLeft(r.fitText(fieldText(*areas, "Description"), r.tabStop(0).right() - textX - 0.03), textX);
        r.setBold(false);
        if (drawn) {
            const LevelState &state = levels[size_t(level)];
            r.drawLine(x(level) + 2 * kIndent, connector, x(level), connector);
            // The first row after a group hangs from that group: base + 2h/3 is the height of the
            // parent's own connector. With h = 0.15 and a parent topped at 1.0, the line ends at
            // 1.1, just where the parent's y - h/3 lies.
            if (previousWasGroup && level > 1)
                r.drawLine(x(level), connector, x(level), levels[size_t(level - 1)].base + 2 * h / 3);
            else
                r.drawLine(x(level), connector, x(level), *state.top);
        }
        r.newLine();
        previousWasGroup = group;
    }
    // Puts back the pen saved before the tree, so that the closing rules and later sections are
    // not drawn with the tree's pen.
    r.setPen(savedPen, savedWidth, savedStyle);
    spacerRow(r);
    r.drawTabRule(BoxTop);
    r.setBold(true);
    const double W = r.pageWidth() - r.leftMargin() - r.rightMargin();
    // The total row needs its own shaded columns, with the same widths as the body so that the
    // amounts stay in line.
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Left, W - 3.0, 3, BoxLeft, ShadePercent);
    for (int i = 0; i < 3; ++i)
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.0, 3, i == 2 ? BoxLeft | BoxRight : BoxLeft,
                 ShadePercent);
    r.printTab(QStringLiteral("ESTIMATE TOTALS:  "));
    r.printTab(money(rcvSum));
    r.printTab(money(rcvSum - acvSum));
    r.printTab(money(acvSum));
    r.newLine();
    r.drawTabRule(BoxTop);
    r.setBold(false);
    form.PageBlank = false;
}
