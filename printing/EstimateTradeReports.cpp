// The two trade appendices of the estimate report: the trades left out of overhead and
// profit, and the detailed or summary trade (category) breakdown. Amounts come from the
// current estimate totals, names from the selected cost database.

#include "printing/EstimatePrint.h"
#include "printing/EstimateSections.h"
#include "printing/PrintFields.h"

#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/ReportCanvas.h"

#include <QCheckBox>

#include <cmath>
#include <optional>
#include <vector>

using namespace orv::printing;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {


QString costDatabaseDir()
{
    return DBRegistry ? DBRegistry->GetDatabaseDir() : QString();
}

// The figures of one printed row. cellAmounts and tradeAmounts fill it by position, so the field
// order is part of their contract: swapping two would move a figure to another column and still
// compile.
struct Amounts {
    double rcv = 0, rec = 0, non = 0, acv = 0;
    double dep() const { return rec + non; }
    Amounts &operator+=(const Amounts &o)
    {
        rcv += o.rcv, rec += o.rec, non += o.non, acv += o.acv;
        return *this;
    }
};

Amounts cellAmounts(const TKVWTotals &totals, int t, int s)
{
    return {totals.GetCellRCV(ckAll, t, s), totals.GetCellRecDep(ckAll, t, s), totals.GetCellNonRecDep(ckAll, t, s),
            totals.GetCellACV(ckAll, t, s)};
}

Amounts tradeAmounts(const TKVWTotals &totals, int t)
{
    return {totals.GetTradeRCV(ckAll, t), totals.GetTradeRecDep(ckAll, t), totals.GetTradeNonRecDep(ckAll, t),
            totals.GetTradeACV(ckAll, t)};
}

bool zeroish(double value)
{
    // Sums in binary floating point can leave a residue: 0.1 + 0.2 - 0.3 is about 5.6e-17 and
    // counts as zero here, while a single cent, 0.01, does not.
    return std::fabs(value) < 0.001;
}

// The names of trades and subtrades in the cost database, with the texts for a missing row.
class TradeNames {
public:
    // With `breakdown` set, trade 0 reads UNCLASSIFIED without a lookup; the excluded list passes
    // false, so there trade 0 is looked up like the others. `contents` only words the texts for a
    // missing row.
    TradeNames(const QString &dbDir, bool contents, bool breakdown)
        : trades(dbDir, QStringLiteral("trades.db")), subtrades(dbDir, QStringLiteral("subtrade.db")),
          m_contents(contents), m_breakdown(breakdown)
    {
    }
    QString trade(int t)
    {
        if (m_breakdown && t == 0)
            return QStringLiteral("UNCLASSIFIED");
        if (trades->locate(QStringLiteral("Trade"), {t}))
            return fieldText(*trades, "Name").left(40);
        return (m_contents ? QStringLiteral("Unknown Classification (%1)") : QStringLiteral("Unknown Trade (%1)")).arg(t);
    }
    QString subtrade(int t, int s)
    {
        if (m_breakdown && t == 0)
            return QStringLiteral("UNCLASSIFIED");
        // The key is the pair of numbers, but a missing pair (12, 5) reads "Unknown Subtrade (5)",
        // with the subtrade number alone.
        if (subtrades->locate(QStringLiteral("Trade;Subtrade"), {t, s}))
            return fieldText(*subtrades, "Name").left(40);
        return (m_contents ? QStringLiteral("Unknown Subclassification (%1)") : QStringLiteral("Unknown Subtrade (%1)"))
            .arg(s);
    }
    // Public because PrintTradeBreakdown also walks them row by row. trade() and subtrade() move
    // their cursors with locate, so a name must not be asked for inside such a walk.
    OpenTable trades, subtrades;

private:
    bool m_contents, m_breakdown;
};

enum class Report { Excluded, Detailed, Summary };

// Lays out one report over as many pages as it needs. The caller prints the title first, asks for
// room before each row and ends with totalLine. Sums are kept by the caller, not here.
class TradeReport {
public:
    TradeReport(TForm_EstimatePrint &form, ReportCanvas &report, Report kind)
        : m_form(form), m_report(report), m_kind(kind)
    {
    }

    void printTitle(bool continued)
    {
        ReportCanvas &r = m_report;
        const bool contents = m_form.ContentsEstimate;
        r.setFontName(QStringLiteral("Arial"));
        r.setFontSize(10);
        r.home();
        if (m_kind == Report::Excluded)
            r.newLine();
        r.pushFont();
        r.setFontSize(20);
        r.setBold(true);
        r.adjustLine();
        const QString suffix = continued ? QStringLiteral(" (Continued)") : QString();
        const double centre = r.pageWidth() / 2;
        switch (m_kind) {
        case Report::Excluded:
            r.printCenter(QStringLiteral("TRADES NOT INCLUDED IN CONTRACTOR"), centre);
            r.newLine();
            r.printCenter(QStringLiteral("OVERHEAD AND PROFIT CALCULATIONS") + suffix, centre);
            EstimatePageKind = 5;
            break;
        case Report::Detailed:
            r.printCenter((contents ? QStringLiteral("DETAILED CONTENTS SUMMARY") : QStringLiteral("DETAILED TRADE BREAKDOWN")) +
                              suffix,
                          centre);
            EstimatePageKind = 6;
            break;
        case Report::Summary:
            r.printCenter((contents ? QStringLiteral("CONTENTS SUMMARY") : QStringLiteral("TRADE BREAKDOWN SUMMARY")) + suffix,
                          centre);
            EstimatePageKind = 6;
            break;
        }
        m_form.PageBlank = false;
        r.setBold(false);
        r.popFont();
        r.adjustLine();
        for (int i = m_kind == Report::Excluded ? 3 : 2; i > 0; --i)
            r.newLine();
        headingColumns(true);
        r.setBold(true);
        r.printTab(contents ? QStringLiteral("CATEGORY CLASSIFICATION") : QStringLiteral("TRADE/SUBTRADE CLASSIFICATION"));
        r.printTab(QStringLiteral("RCV"));
        // The check box changes these two headings alone; the figures under them are dep() and acv
        // in either case.
        const bool fmv = m_form.CB_FMV->isChecked();
        r.printTab(fmv ? QStringLiteral("ADJ") : QStringLiteral("DEP"));
        r.printTab(fmv ? QStringLiteral("FMV") : QStringLiteral("ACV"));
        r.newLine();
        r.newLine();
        r.setBold(false);
        r.setFontSize(10);
        r.adjustLine();
        // Excluded rows share one plain layout, set here once a page. Breakdown rows set their own
        // through breakdownColumns, as their trade and subtrade lines differ.
        if (m_kind == Report::Excluded)
            headingColumns(false);
    }

    // The heading band's columns, boxed and shaded, or plain for the rows.
    void headingColumns(bool boxed) { SetAmountColumns(m_report, m_kind == Report::Excluded ? 1.5 : 1.25, boxed); }

    // In the two breakdowns this leaves the boxed heading columns in force, so a row must set its
    // columns after a page break, not before it.
    void newPage()
    {
        m_report.newPage();
        printTitle(true);
    }

    // Makes room for a row of trade `t`: 3 lines, or 4 when the trade's own line must
    // come first, which a continued page always repeats. True when that line is due.
    bool makeRoom(int t)
    {
        // The empty optional makes the first row a new trade even when its number is 0. Just the
        // previous row is compared, so rows of one trade must stand together or its line prints
        // again.
        bool newTrade = !m_lastTrade || *m_lastTrade != t;
        if (m_report.linesLeft() < (newTrade ? 4 : 3)) {
            newPage();
            newTrade = true;
        }
        m_lastTrade = t;
        return newTrade;
    }

    // Fills four columns in tab order, which the caller has set. breakdownLine relies on this to
    // fill the last four of its six.
    void amounts(const QString &label, const Amounts &a)
    {
        m_report.printTab(label);
        m_report.printTab(money(a.rcv));
        m_report.printTab(money(a.dep()));
        m_report.printTab(money(a.acv));
        m_report.newLine();
    }

    void totalLine(const Amounts &sums)
    {
        // The total goes to a continued page, with its title, rather than alone on a bare one.
        if (m_report.linesLeft() < 2)
            newPage();
        m_report.newLine();
        headingColumns(true);
        m_report.setBold(true);
        amounts(m_form.ContentsEstimate ? QStringLiteral("ALL CLASSIFICATIONS TOTAL") : QStringLiteral("ALL TRADES TOTAL"),
                sums);
        m_report.setBold(false);
    }

    // The breakdown's row columns: a number column `numberWidth` wide, a spacer, the name.
    void breakdownColumns(double numberWidth)
    {
        ReportCanvas &r = m_report;
        const double L = r.leftMargin();
        const double W = r.pageWidth() - L - r.rightMargin();
        r.clearTabs();
        r.setTab(L, Justify::Right, numberWidth, 3);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 0.25, 0);
        // The name gets what the other columns leave: 3.75 is three amounts of 1.25, and 0.25 the
        // spacer. With W at 7.5 it is 3.0 wide beside a 0.5 number column and 2.25 beside a 1.25
        // one, so the amounts line up on both kinds of line.
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, W - 3.75 - 0.25 - numberWidth, 3);
        for (int i = 0; i < 3; ++i)
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.25, 3);
    }

    void breakdownLine(const QString &number, const QString &name, const Amounts &a)
    {
        m_report.printTab(number);
        // The empty cell uses up the spacer column; without it the name and the amounts would each
        // land one column too far left.
        m_report.printTab(QString());
        amounts(name, a);
    }

    // Takes three lines: a blank, the bold row and another blank. The summary asks for those 3,
    // and makeRoom for 4 so that a subtrade row still fits below. It leaves the 0.5 number column
    // set.
    void tradeLine(TradeNames &names, const TKVWTotals &totals, int t)
    {
        breakdownColumns(0.5);
        m_report.newLine();
        m_report.setBold(true);
        breakdownLine(QString::number(t) + QStringLiteral(".0"), names.trade(t), tradeAmounts(totals, t));
        m_report.setBold(false);
        m_report.newLine();
    }

private:
    TForm_EstimatePrint &m_form;
    ReportCanvas &m_report;
    Report m_kind;
    std::optional<int> m_lastTrade; // none at the start and on each new page
};

} // namespace

void PrintExcludedTrades(TForm_EstimatePrint &form, ReportCanvas &report)
{
    const QString dbDir = costDatabaseDir();
    if (dbDir.isEmpty() || !CurrentEstimate || !EstimateTable)
        return;
    const QString folder = EstimateTable->databaseName();
    if (!orv::db::tableExists(folder, QStringLiteral("Trades.db")))
        return;
    const TKVWTotals &totals = *CurrentEstimate;
    TradeNames names(dbDir, form.ContentsEstimate, false);
    OpenTable claimTrades(folder, QStringLiteral("Trades.db"),
                          QStringLiteral("(EstimateID = %1) and (IsExcluded = True)")
                              .arg(fieldInt(*EstimateTable, "UniqueTransaction")));
    // Rows are collected before anything prints. An empty list can then return without starting a
    // page, and the printing loop does not depend on the cursor of claimTrades, which is handed to
    // SumTradeTotals meanwhile.
    std::vector<std::pair<int, int>> rows;
    for (claimTrades->first(); !claimTrades->eof(); claimTrades->next()) {
        const int t = fieldInt(*claimTrades, "Trade"), s = fieldInt(*claimTrades, "Subtrade");
        if (totals.GetCellRCV(ckAll, t, s) != 0)
            rows.emplace_back(t, s);
    }
    if (rows.empty())
        return;
    TradeReport page(form, report, Report::Excluded);
    // A page that nothing has used yet takes the report; printTitle then clears PageBlank.
    if (!form.PageBlank)
        report.newPage();
    page.printTitle(false);
    Amounts sums;
    for (const auto &[t, s] : rows) {
        if (page.makeRoom(t)) {
            Amounts trade;
            // The trade line is summed with the filtered table, not read through tradeAmounts as
            // in the breakdown. It stays out of `sums`, which adds the cells, so no amount counts
            // twice.
            SumTradeTotals(trade.rcv, trade.rec, trade.non, trade.acv, true, &*claimTrades, t, &totals);
            report.setBold(true);
            page.amounts(names.trade(t), trade);
            report.setBold(false);
        }
        const Amounts cell = cellAmounts(totals, t, s);
        page.amounts(QStringLiteral("    ") + names.subtrade(t, s).left(44), cell);
        sums += cell;
    }
    page.totalLine(sums);
}

void PrintTradeBreakdown(TForm_EstimatePrint &form, ReportCanvas &report, bool detailed)
{
    const QString dbDir = costDatabaseDir();
    if (dbDir.isEmpty() || !CurrentEstimate || !EstimateTable || zeroish(fieldFloat(*EstimateTable, "RCV")))
        return;
    const TKVWTotals &totals = *CurrentEstimate;
    TradeNames names(dbDir, form.ContentsEstimate, true);
    std::vector<std::pair<int, int>> rows;
    if (detailed) {
        for (names.subtrades->first(); !names.subtrades->eof(); names.subtrades->next()) {
            const int t = fieldInt(*names.subtrades, "Trade"), s = fieldInt(*names.subtrades, "Subtrade");
            if (!zeroish(totals.GetCellRCV(ckAll, t, s)))
                rows.emplace_back(t, s);
        }
    } else {
        for (names.trades->first(); !names.trades->eof(); names.trades->next()) {
            const int t = fieldInt(*names.trades, "Trade");
            double rcv = 0;
            for (int s = 0; s < TKVWTotals::kTrades; ++s)
                rcv += totals.GetCellRCV(ckAll, t, s);
            if (!zeroish(rcv))
                rows.emplace_back(t, 0);
        }
    }
    // Trade 0 prints last, on a line of its own, and is enough by itself to make the report
    // appear.
    const bool unclassified = !zeroish(totals.GetTradeRCV(ckAll, 0));
    if (rows.empty() && !unclassified)
        return;
    TradeReport page(form, report, detailed ? Report::Detailed : Report::Summary);
    if (!form.PageBlank)
        report.newPage();
    page.printTitle(false);
    Amounts sums;
    for (const auto &[t, s] : rows) {
        if (detailed) {
            if (page.makeRoom(t))
                page.tradeLine(names, totals, t);
            // Set again for each row, because both tradeLine and a new page's title leave other
            // columns behind.
            page.breakdownColumns(1.25);
            const Amounts cell = cellAmounts(totals, t, s);
            page.breakdownLine(QStringLiteral("%1.%2").arg(t).arg(s), names.subtrade(t, s), cell);
            sums += cell;
        } else {
            if (report.linesLeft() < 3)
                page.newPage();
            page.tradeLine(names, totals, t);
            // The summary has no cell rows, so here the trade amounts themselves make up the
            // total.
            sums += tradeAmounts(totals, t);
        }
    }
    if (unclassified) {
        if (report.linesLeft() < 3)
            page.newPage();
        page.tradeLine(names, totals, 0);
        sums += tradeAmounts(totals, 0);
    }
    page.totalLine(sums);
}
