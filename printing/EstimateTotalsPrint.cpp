// The totals block that ends the body of the estimate report (ordinary run, mold pass and
// non-mold pass), the line counts the body places it by, the sign-off box that follows it,
// and the row formats of the total page.

#include "printing/EstimatePrint.h"
#include "printing/EstimateSections.h"
#include "printing/PrintFields.h"

#include "estimate/ClaimFigures.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportCanvas.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QColor>
#include <QRegularExpression>

#include <array>
#include <optional>

using namespace orv::printing;
using orv::report::BoxBottom;
using orv::report::BoxLeft;
using orv::report::BoxNone;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

// Turns the stored money figures of an estimate into the rows of its totals blocks and its total
// page. Each block first gathers its input in blockFigures, then carries a running total down the
// rows, adding and subtracting in the order they appear on paper. The line counts start from the
// same gathered figures but draw nothing, so the body can place a block before printing it.
// Without an active EstimateTable a block prints nothing and counts zero lines. The sign-off box
// can close either a block or the total page, and the registration at the end hands the routines
// to the report.
constexpr int kMsgId = 999;

// The pass selects the source row, the shading and the labels. Ordinary reads the estimate itself,
// while Mold and NonMold read a SubEst.db row of that estimate.
enum class Run { Ordinary, Mold, NonMold };

// One row's amounts. Brace initialisation is used throughout the file, so the member order RCV,
// recoverable, non-recoverable, ACV must stay as it is. Depreciation is not stored but summed by
// dep(): with rec 300 and non 50 the middle column shows 350.
struct Figures {
    double rcv = 0, rec = 0, non = 0, acv = 0;
    double dep() const { return rec + non; }
    // Tests each part against exact zero, so a negative amount also counts as something to print.
    bool any() const { return rcv != 0 || rec != 0 || non != 0 || acv != 0; }
    Figures &operator+=(const Figures &o)
    {
        rcv += o.rcv, rec += o.rec, non += o.non, acv += o.acv;
        return *this;
    }
};

Figures readGroup(orv::db::DataSet &row, const char *prefix)
{
    // Joins prefix and suffix into a field name, for instance "O_" and "RCV" into "O_RCV". The
    // temporary byte array lives until the end of the full expression, so the pointer stays valid
    // during the fieldFloat call.
    auto f = [&](const char *suffix) { return fieldFloat(row, (QByteArray(prefix) + suffix).constData()); };
    return {f("RCV"), f("REC"), f("NON"), f("ACV")};
}

// What one block prints from: the source row's figures, the non-OHP trades and, in the
// ordinary run, salvage, deductible and non-deductible items.
struct BlockFigures {
    Figures items, overhead, profit, addons, salesTax, excluded;
    double salvage = 0, deductible = 0, nonDeductible = 0;
    // Only RCV is looked at here, so overhead and profit that carry nothing but depreciation or
    // ACV do not open the overhead and profit rows of a block.
    bool hasOP() const { return overhead.rcv != 0 || profit.rcv != 0; }
};

// Totals of the trades that take no overhead and profit, written by SumTradeTotals straight into
// the four members. Without a totals object the result stays all zero, which later suppresses the
// rows for these trades.
Figures excludedTrades(const TKVWTotals *totals, orv::db::DataSet *trades)
{
    Figures x;
    if (totals)
        SumTradeTotals(x.rcv, x.rec, x.non, x.acv, true, trades, -1, totals);
    return x;
}

// The figures of the run; nothing for a pass without its SubEst.db row.
std::optional<BlockFigures> blockFigures(TForm_EstimatePrint &form, Run run)
{
    // The checks come before any field is read. The callers treat an empty result as "no block":
    // printBlock returns without a row and countBlock returns 0.
    orv::db::Table *estimate = EstimateTable;
    if (!estimate || !estimate->active())
        return std::nullopt;
    const QString folder = estimate->databaseName();
    std::unique_ptr<orv::db::Table> subEstimate;
    // Points either at the estimate or at the sub-estimate opened below, so the field reads that
    // follow are the same for the three passes.
    orv::db::DataSet *source = estimate;
    if (run != Run::Ordinary) {
        if (!orv::db::tableExists(folder, QStringLiteral("SubEst.db")))
            return std::nullopt;
        subEstimate = std::make_unique<orv::db::Table>(folder, QStringLiteral("SubEst.db"));
        // Ties the row to this estimate and pass: type 1 is the mold part and type 2 the rest. If
        // several rows match, only the first one is read.
        subEstimate->setFilter(QStringLiteral("(EstimateID = %1) and (SubEstimateType = %2 )")
                                   .arg(fieldInt(*estimate, "UniqueTransaction"))
                                   .arg(run == Run::Mold ? 1 : 2));
        subEstimate->setFiltered(true);
        AbortIfFailed(SafeOpen(subEstimate.get(), kMsgId));
        // An empty filter result means the estimate has no such part. The table is closed here
        // because the normal close further down is not reached on this path.
        if (subEstimate->isEmpty()) {
            AbortIfFailed(SafeClose(subEstimate.get(), kMsgId));
            return std::nullopt;
        }
        subEstimate->first();
        source = subEstimate.get();
    }
    BlockFigures b;
    // Repair or inventory items use the plain field names, unlike the prefixed groups below, so
    // they are read one by one in the member order of Figures.
    b.items = {fieldFloat(*source, "RCV"), fieldFloat(*source, "Recoverable"), fieldFloat(*source, "Nonrecoverable"),
               fieldFloat(*source, "ACV")};
    b.overhead = readGroup(*source, "O_");
    b.profit = readGroup(*source, "P_");
    b.addons = readGroup(*source, "ADD_");
    b.salesTax = readGroup(*source, "ST_");
    // The close has to wait until this point, since source refers to this table during all the
    // reads above.
    if (subEstimate)
        AbortIfFailed(SafeClose(subEstimate.get(), kMsgId));

    // A claim folder without Trades.db is accepted: the excluded figures stay zero and the block
    // simply has no rows for those trades.
    if (orv::db::tableExists(folder, QStringLiteral("Trades.db"))) {
        orv::db::Table trades(folder, QStringLiteral("Trades.db"));
        AbortIfFailed(SafeOpen(&trades, kMsgId));
        try {
            switch (run) {
            case Run::Ordinary: b.excluded = excludedTrades(CurrentEstimate, &trades); break;
            case Run::Mold: b.excluded = excludedTrades(form.PassEstimate.get(), &trades); break;
            // The non-mold share is not summed directly but found as the whole estimate less the
            // mold pass. With excluded trades of 1000 RCV in all and 300 in the mold pass, 700
            // remain. PassEstimate therefore has to hold the mold totals during this pass too;
            // when it is null, nothing is subtracted.
            case Run::NonMold: {
                const Figures all = excludedTrades(CurrentEstimate, &trades);
                const Figures mold = excludedTrades(form.PassEstimate.get(), &trades);
                b.excluded = {all.rcv - mold.rcv, all.rec - mold.rec, all.non - mold.non, all.acv - mold.acv};
                break;
            }
            }
        } catch (...) {
            // The result of this close is deliberately left unchecked, so that the exception
            // already under way is the one the caller sees.
            SafeClose(&trades, kMsgId);
            throw;
        }
        AbortIfFailed(SafeClose(&trades, kMsgId));
    }
    // Salvage, deductible and non-deductible items belong to the whole estimate. In the two
    // partial passes they stay zero.
    if (run == Run::Ordinary) {
        // The OR fields switch between a figure entered by the user and the computed one. The
        // deductible below follows the same pattern.
        b.salvage = fieldBool(*estimate, "ORSalvage") ? fieldFloat(*estimate, "UserSalvage")
                                                        : fieldFloat(*estimate, "Salvage");
        if (fieldBool(*estimate, "ORDeductible")) {
            b.deductible = fieldFloat(*estimate, "UserDeductible");
        } else {
            bool applies = false;
            double limit = 0;
            // Only the deductible is wanted. The other two outputs are required by the call and
            // dropped afterwards.
            GetCoverageTerms(estimate, applies, limit, b.deductible);
        }
        b.nonDeductible = fieldFloat(*estimate, "RemovalProtection");
    }
    return b;
}

// One block's row state and its rows.
class TotalsBlock {
public:
    // Keeps references only, so form and canvas must outlive the block. It sets no tab stops: the
    // rows fall into the columns that are current when printing starts, and those must match the
    // cells PrintTotalsRow emits.
    TotalsBlock(TForm_EstimatePrint &form, ReportCanvas &report) : m_form(form), m_report(report) {}

    // Where the next row draws its rule: 0 on top, 2 at the bottom, any other value none.
    // printBlock starts at 0 for the first row, moves to 1 for the middle rows and sets 2 just
    // before the last row, so the block is closed above and below.
    int RowRule = 0;
    // Blanks zero RCV and ACV cells as well. Zero depreciation is left blank whatever this says.
    bool BlankZeros = false;
    // Shows amounts as deductions. It changes the text only, not the value, and stays on until it
    // is cleared, so it is switched off again right after the row that needs it.
    bool Parenthesize = false;

    // Prints one cell for each column of the current layout. The cells for ConditionO and
    // ConditionD are empty but must be printed under exactly those conditions, or the amounts
    // after them slide into the wrong column.
    void PrintTotalsRow(const QString &label, double rcv, double dep, double acv)
    {
        const int rule = RowRule == 0 ? BoxTop : (RowRule == 2 ? BoxBottom : BoxNone);
        // With another costs setting than 0 the label and amounts are blanked but the cells, rules
        // and line feed remain, so the block takes the same space.
        const bool blank = m_form.CostsIndex() != 0;
        auto amount = [&](double value, bool blankZero) {
            // The zero test runs before the parentheses are added, so a blanked zero gives an
            // empty cell and not an empty pair of brackets.
            if (blank || (blankZero && value == 0))
                return QString();
            const QString text = money(value);
            return Parenthesize ? QStringLiteral("(") + text + QStringLiteral(")") : text;
        };
        m_report.printTab(blank ? QString() : label, rule);
        m_report.printTab(QString(), rule);
        if (m_form.ConditionO())
            m_report.printTab(QString(), rule);
        m_report.printTab(amount(rcv, BlankZeros), rule);
        m_report.printTab(amount(dep, true), rule);
        if (m_form.ConditionD())
            m_report.printTab(QString(), rule);
        m_report.printTab(amount(acv, BlankZeros), rule);
        m_report.newLine();
    }
    void row(const QString &label, const Figures &f) { PrintTotalsRow(label, f.rcv, f.dep(), f.acv); }
    void boldRow(const QString &label, double rcv, double dep, double acv)
    {
        // Bold is switched off afterwards rather than restored, so a caller that was already
        // printing bold has to set it again.
        m_report.setBold(true);
        PrintTotalsRow(label, rcv, dep, acv);
        m_report.setBold(false);
    }

private:
    TForm_EstimatePrint &m_form;
    ReportCanvas &m_report;
};

// Adds the percentage only when IsOPVariable is set on the estimate; otherwise the words stand
// alone. PrintTotalPage labels its overhead and profit rows through this too.
QString percentLabel(const QString &words, const char *field)
{
    if (!EstimateTable || !fieldBool(*EstimateTable, "IsOPVariable"))
        return words;
    return words + QStringLiteral(" (") + FloatToText(1, 1, fieldFloat(*EstimateTable, field)) + QStringLiteral("%)");
}

// The tab shading of a pass, restored however the block ends.
class ShadeGuard {
public:
    // Saves the current colour in the initialiser list, before the body replaces it. An ordinary
    // run keeps the colour it finds.
    ShadeGuard(ReportCanvas &report, Run run) : m_report(report), m_saved(report.tabShadeColor())
    {
        if (run == Run::Mold)
            report.setTabShadeColor(QColor(0, 128, 0));
        else if (run == Run::NonMold)
            report.setTabShadeColor(QColor(0, 255, 255));
    }
    ~ShadeGuard() { m_report.setTabShadeColor(m_saved); }
    ShadeGuard(const ShadeGuard &) = delete;
    ShadeGuard &operator=(const ShadeGuard &) = delete;

private:
    ReportCanvas &m_report;
    QColor m_saved;
};

void printBlock(TForm_EstimatePrint &form, ReportCanvas &report, Run run)
{
    // Declared before the figures are read, so the early return and an exception restore the
    // colour as well. It lives to the end of the function, which means a sign-off printed from
    // here still uses the pass colour.
    const ShadeGuard shade(report, run);
    const std::optional<BlockFigures> figures = blockFigures(form, run);
    if (!figures)
        return;
    const BlockFigures &b = *figures;
    const bool contents = form.ContentsEstimate;
    const bool aps = !contents && IsAPSEstimate();
    const bool fmv = form.CB_FMV->isChecked();
    const QString brk = form.ClmBrkOut;
    const bool mold = run == Run::Mold;
    TotalsBlock block(form, report);
    // The running total. It is a copy, so b.items keeps its values while T grows. Example for RCV:
    // items 10000, overhead 1000, profit 1000 and tax 500 give a grand total of 12500; salvage 200
    // and deductible 1000 bring it to 11300; non-deductible items of 300 end it at 11600.
    Figures T = b.items;
    const Figures &X = b.excluded;
    const bool xNonZero = X.rcv != 0 || X.acv != 0 || X.rec + X.non != 0;

    block.boldRow(contents ? QStringLiteral("Inventory Item Totals") : QStringLiteral("Repair Item Totals"), T.rcv,
                  T.dep(), T.acv);
    block.RowRule = 1;
    if (b.hasOP()) {
        if (xNonZero) {
            block.Parenthesize = true;
            block.row(QStringLiteral("Less Non-OHP Trades"), X);
            block.Parenthesize = false;
            // Shows the base for overhead and profit without touching T. The excluded trades are
            // still inside T, so the "Plus Non-OHP Trades" row below is for the reader and must
            // not be added a second time.
            block.PrintTotalsRow(QStringLiteral("SubTotal For OHP"), T.rcv - X.rcv, T.dep() - X.dep(), T.acv - X.acv);
        }
        block.row(percentLabel(QStringLiteral("General Contractor's Overhead"), "O_Percent"), b.overhead);
        block.row(percentLabel(QStringLiteral("General Contractor's Profit"), "P_Percent"), b.profit);
        // A contents estimate prints this row even when the excluded trades are zero.
        if (xNonZero || contents)
            block.row(QStringLiteral("Plus Non-OHP Trades"), X);
        T += b.overhead;
        T += b.profit;
        block.row(QStringLiteral("Estimate Totals With OHP"), T);
    }
    // Additional items are neither shown nor added on a contents estimate.
    if (!contents && b.addons.any()) {
        block.row(QStringLiteral("Additional Items Total"), b.addons);
        T += b.addons;
    }
    if (b.salesTax.any()) {
        block.row(QStringLiteral("Applicable Sales Tax"), b.salesTax);
        T += b.salesTax;
    }
    // The partial passes build their title around ClmBrkOut. If that text were "Mold", the
    // building titles would read "Mold Grand Totals" and "Non-Mold Grand Totals".
    QString grand;
    if (run == Run::Ordinary)
        grand = contents ? QStringLiteral("Gross Contents Loss") : QStringLiteral("Estimate Grand Totals");
    else if (contents)
        grand = mold ? QStringLiteral("Gross ") + brk + QStringLiteral(" Loss")
                     : QStringLiteral("Gross Non-") + brk + QStringLiteral(" Loss");
    else
        grand = mold ? brk + QStringLiteral(" Grand Totals") : QStringLiteral("Non-") + brk + QStringLiteral(" Grand Totals");
    block.row(grand, T);
    if (run == Run::Ordinary) {
        if (b.salvage != 0) {
            block.Parenthesize = true;
            // Salvage reduces RCV and ACV by the same amount and has no depreciation, so the
            // middle cell is passed as 0 and stays blank.
            block.PrintTotalsRow(QStringLiteral("Less Salvage"), b.salvage, 0, b.salvage);
            block.Parenthesize = false;
            T.rcv -= b.salvage;
            T.acv -= b.salvage;
        }
        if (b.deductible != 0) {
            block.Parenthesize = true;
            block.PrintTotalsRow(contents ? QStringLiteral("Less Deductible/Participation")
                                          : QStringLiteral("Policy Deductible"),
                                 b.deductible, 0, b.deductible);
            block.Parenthesize = false;
            T.rcv -= b.deductible;
            T.acv -= b.deductible;
        }
    }
    // Clamping comes after the deductions and before the non-deductible items, and the order
    // matters. With 300 of loss, a 500 deductible and 200 of non-deductible items the result is
    // 200; clamping last would give 0 and lose those items.
    T.rcv = std::max(0.0, T.rcv);
    T.acv = std::max(0.0, T.acv);
    if (run == Run::Ordinary && b.nonDeductible != 0) {
        QString label;
        if (contents)
            label = form.FloodPolicy ? QStringLiteral("Plus Removal/Protection") : QStringLiteral("Plus Non-Deductible Items");
        else
            label = form.FloodPolicy ? QStringLiteral("Flood Protection") : QStringLiteral("Non-Deductible Items");
        block.PrintTotalsRow(label, b.nonDeductible, 0, b.nonDeductible);
        T.rcv += b.nonDeductible;
        T.acv += b.nonDeductible;
    }
    // Decides which row is the last one. Without the depreciation rows the final totals take the
    // bottom rule; with them the non-recoverable row does.
    const bool rec = form.CBrec->isChecked();
    if (!rec)
        block.RowRule = 2;
    QString final;
    const QString kind = contents ? QStringLiteral("INVENTORY") : (aps ? QStringLiteral("APS") : QStringLiteral("BUILDING"));
    if (run == Run::Ordinary)
        final = kind + QStringLiteral(" FINAL TOTALS");
    else
        final = kind + (mold ? QStringLiteral(" ") : QStringLiteral(" NON-")) + brk + QStringLiteral(" TOTALS");
    // Depreciation is passed as 0, so its cell is blank here. The amounts are given by the two
    // rows below when they are asked for.
    block.boldRow(final, T.rcv, 0, T.acv);
    if (rec) {
        // Only the depreciation column carries a value in these two rows, so the zero RCV and ACV
        // are blanked. If the depreciation itself is zero, the row shows its label alone.
        block.BlankZeros = true;
        block.PrintTotalsRow(fmv ? QStringLiteral("Recoverable Adjustment") : QStringLiteral("Recoverable Depreciation"),
                             0, T.rec, 0);
        block.RowRule = 2;
        block.PrintTotalsRow(fmv ? QStringLiteral("Non-Recoverable Adjustment")
                                 : QStringLiteral("Non-Recoverable Depreciation"),
                             0, T.non, 0);
        block.BlankZeros = false;
    }
    if (form.CBSOff->isChecked())
        PrintSignOff(form, report);
}

// Runs the same queries as printing, so it opens and closes the tables each time it is called.
// Example for a contents estimate with sales tax and depreciation rows, but no overhead, profit,
// ordinary deductions or sign-off: 1 + 0 + 1 + 1 + 0 + 2 + 1 + 1 = 7.
int countBlock(TForm_EstimatePrint &form, Run run)
{
    const std::optional<BlockFigures> figures = blockFigures(form, run);
    if (!figures)
        return 0;
    const BlockFigures &b = *figures;
    const Figures &X = b.excluded;
    const bool xNonZero = X.rcv != 0 || X.acv != 0 || X.rec + X.non != 0;
    const int OPL = !b.hasOP() ? 0
                               : (xNonZero ? 3 : 0) + (b.overhead.rcv != 0 ? 1 : 0) + (b.profit.rcv != 0 ? 1 : 0) + 1;
    const int ADD = b.addons.any() ? 1 : 0, ST = b.salesTax.any() ? 1 : 0;
    const int R = form.CBrec->isChecked() ? 1 : 0;
    const int SO = form.CBSOff->isChecked() ? 12 : 1;
    const int ordinaryRows =
        run == Run::Ordinary ? (b.salvage != 0) + (b.deductible != 0) + (b.nonDeductible != 0) : 0;
    if (form.ContentsEstimate)
        return 1 + OPL + ST + 1 + ordinaryRows + 2 * R + 1 + SO;
    return 1 + OPL + ADD + ST + ordinaryRows + 3 * R + 1 + SO;
}

// ---- sign-off

void signOffColumns(ReportCanvas &report, bool shadePanel)
{
    const double L = report.leftMargin();
    const double W = report.pageWidth() - L - report.rightMargin();
    report.clearTabs();
    report.setTab(L, Justify::Right, 0.2, 3, BoxLeft, 0);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, W - 4.2, 3, shadePanel ? BoxLeft | BoxRight : BoxNone,
                  shadePanel ? ShadePercent : 0);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 0.2, 3, BoxNone, 0);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 2.8, 3, BoxNone, 0);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 0.2, 3, BoxNone, 0);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 0.8, 3, BoxRight, 0);
}

// One line of the box: all six cells, `text` in column `column` (1-based), `lines` added.
void signOffLine(ReportCanvas &report, int column = 0, const QString &text = QString(), int lines = BoxNone)
{
    for (int c = 1; c <= 6; ++c)
        report.printTab(c == column ? text : QString(), lines);
}

struct Party {
    QString name, address, cityLine, phone;
};

// Finds the name and address for the box in the claim's LocalPB.db. Role 0 is the carrier, 1 the
// adjusting company, 2 the adjuster; another number applies no filter and takes the first entry of
// the book. Without a table or a matching entry only the separators of the city line remain, so
// the printed row still has its comma.
Party signOffParty(int role)
{
    Party party;
    party.cityLine = QStringLiteral(",  ");
    if (!EstimateTable)
        return party;
    const QString folder = EstimateTable->databaseName();
    if (!orv::db::tableExists(folder, QStringLiteral("LocalPB.db")))
        return party;
    orv::db::Table book(folder, QStringLiteral("LocalPB.db"));
    static const char *const roles[] = {"Carrier = TRUE", "AdjCompany = TRUE", "Adjuster = TRUE"};
    if (role >= 0 && role <= 2) {
        book.setFilter(QLatin1String(roles[role]));
        book.setFiltered(true);
    }
    AbortIfFailed(SafeOpen(&book, kMsgId));
    book.first();
    if (!book.eof()) {
        // The adjuster is a person and is printed by personal name, while the other roles use the
        // company field.
        party.name = role == 2 ? FormatPersonName(fieldText(book, "First Name"), fieldText(book, "MI"),
                                                  fieldText(book, "Last Name"), false)
                               : fieldText(book, "Company");
        // The box has one row for the address, so only the text before the first line break is
        // kept: "12 Main St" out of "12 Main St" and "Unit 4" on two lines.
        party.address = fieldText(book, "Address 2").section(QRegularExpression(QStringLiteral("\r\n|\n|\r")), 0, 0);
        party.cityLine = fieldText(book, "City 2") + QStringLiteral(", ") + fieldText(book, "State 2") +
                         QStringLiteral(" ") + fieldText(book, "Zip 2");
        party.phone = fieldText(book, "Phone 1");
    } else {
        party.cityLine = QStringLiteral(",  ");
    }
    AbortIfFailed(SafeClose(&book, kMsgId));
    return party;
}

} // namespace

// Draws the left side down to the bottom edge, then returns to the top for the signature lines on
// the right. It replaces the tab stops and leaves its own in place, so a caller that goes on
// printing in columns must set them again. The left side always has eleven rows, whether or not
// its texts are filled.
void PrintSignOff(TForm_EstimatePrint &, ReportCanvas &report)
{
    std::array<QString, 4> memo;
    QString joined;
    for (int i = 0; i < 4; ++i) {
        memo[size_t(i)] = ReadUserPrefString(QStringLiteral("SOff-Memo%1").arg(i + 1), QString());
        joined += memo[size_t(i)];
    }
    signOffColumns(report, false);
    signOffLine(report, 0, QString(), BoxTop);
    // The shaded panel is drawn first and the position restored, so that the memo texts printed
    // afterwards land on top of it. When the four memo texts are all empty there is no panel.
    if (!joined.isEmpty()) {
        report.pushPos();
        report.newLine();
        signOffColumns(report, true);
        for (int i = 0; i < 4; ++i) {
            report.printTab(QString());
            report.printTab(QString(), i == 0 ? BoxTop : (i == 3 ? BoxBottom : BoxNone));
            report.newLine();
        }
        // Back to the plain columns before the text is printed, otherwise the memo rows would
        // shade and frame the panel again over what is already there.
        signOffColumns(report, false);
        report.popPos();
    }
    // Remembers the top row of the box, the point from which the signature side starts later.
    report.pushPos();
    report.newLine();
    for (const QString &text : memo) {
        signOffLine(report, 2, text);
        report.newLine();
    }
    signOffLine(report);
    report.newLine();
    // The adjuster, role 2, is the default when the user has stored no choice.
    const Party party = signOffParty(ReadUserPrefInt(QStringLiteral("SOff-Addr"), 2));
    signOffLine(report, 2, party.name);
    report.newLine();
    signOffLine(report);
    if (!party.address.isEmpty()) {
        // Tab stops are indexed from 0 here, so 1 is the second column, the one signOffLine calls
        // column 2. The address is placed by position, after the empty row has drawn its cells, so
        // that it can be fitted to the inner width.
        const orv::report::TabStop &column = report.tabStop(1);
        report.printXY(column.innerLeft(), report.yPos(),
                       report.fitText(party.address, column.innerRight() - column.innerLeft()));
    }
    report.newLine();
    signOffLine(report, 2, party.cityLine);
    report.newLine();
    signOffLine(report, 2, party.phone);
    report.newLine();
    signOffLine(report, 0, QString(), BoxBottom);
    // Taken on the bottom row before the position goes back up, since the signature lines may end
    // higher or lower than the box.
    const double boxEnd = report.lineTop();

    report.popPos();
    report.newLine();
    report.newLine();
    // A signature line takes three rows: the rules, the caption with "Date", and a blank one. An
    // empty caption is skipped without using space, so the later ones move up.
    for (int n = 1; n <= 3; ++n) {
        const QString caption = ReadUserPrefString(QStringLiteral("SOff-Line%1").arg(n), QString());
        if (caption.isEmpty())
            continue;
        for (int c = 1; c <= 3; ++c)
            report.skipTab();
        report.printTab(QString(98, QChar('_')));
        report.printTab(QString());
        report.printTab(QString(49, QChar('_')));
        report.newLine();
        for (int c = 1; c <= 3; ++c)
            report.skipTab();
        report.pushFont();
        report.setFontName(QStringLiteral("Arial"));
        report.setFontSize(8);
        report.printTab(caption);
        report.printTab(QString());
        report.printTab(QStringLiteral("Date"));
        report.popFont();
        report.newLine();
        report.newLine();
    }
    // Below the box, whatever the right side used.
    report.setLineTop(boxEnd);
    report.newLine();
}

void PrintEstimateTotals(TForm_EstimatePrint &form, ReportCanvas &report)
{
    printBlock(form, report, Run::Ordinary);
}

void PrintMoldTotals(TForm_EstimatePrint &form, ReportCanvas &report)
{
    printBlock(form, report, Run::Mold);
}

void PrintNonMoldTotals(TForm_EstimatePrint &form, ReportCanvas &report)
{
    printBlock(form, report, Run::NonMold);
}

int CountEstimateTotalsLines(TForm_EstimatePrint &form)
{
    return countBlock(form, Run::Ordinary);
}

int CountMoldTotalsLines(TForm_EstimatePrint &form)
{
    return countBlock(form, Run::Mold);
}

int CountNonMoldTotalsLines(TForm_EstimatePrint &form)
{
    return countBlock(form, Run::NonMold);
}

// ---- the total page's rows

void PrintHalfLine(ReportCanvas &report)
{
    // Prints an empty line at half the font size, truncated to a whole number: size 12 gives 6 and
    // size 9 gives 4. The line is adjusted once for the small font and again after the old font is
    // back, so the following rows keep their normal height.
    report.pushFont();
    report.setFontSize(double(int(report.font().size / 2)));
    report.adjustLine();
    report.newLine();
    report.popFont();
    report.adjustLine();
}

namespace {

QString pageAmount(double value, bool parenthesize)
{
    const QString text = money(value);
    // A zero stays without parentheses, unlike in PrintTotalsRow, where a zero RCV or ACV in a
    // deduction row is bracketed unless BlankZeros is set.
    return parenthesize && value != 0 ? QStringLiteral("(") + text + QStringLiteral(")") : text;
}

} // namespace

void PrintTotalPageAmounts(ReportCanvas &report, const QString &label, double rcv, double dep, double acv,
                           bool parenthesize)
{
    report.printTab(label);
    report.printTab(pageAmount(rcv, parenthesize));
    report.printTab(pageAmount(dep, parenthesize));
    report.printTab(pageAmount(acv, parenthesize));
    report.newLine();
}

void PrintTotalPageDeduction(ReportCanvas &report, const QString &label, double rcv, double acv, bool parenthesize)
{
    report.printTab(label);
    report.printTab(pageAmount(rcv, parenthesize));
    // The depreciation cell is skipped with an empty text; leaving the call out would put the ACV
    // into the depreciation column.
    report.printTab(QString());
    report.printTab(pageAmount(acv, parenthesize));
    report.newLine();
}

// ---- the total page

void SetAmountColumns(ReportCanvas &report, double amountWidth, bool boxed)
{
    // The description takes what three amount columns leave. With 7.5 in between the margins and
    // amounts of 1.4 in, that is 3.3 in.
    const double L = report.leftMargin();
    const double W = report.pageWidth() - L - report.rightMargin();
    const int shade = boxed ? ShadePercent : 0;
    report.clearTabs();
    report.setTab(L, Justify::Left, W - 3 * amountWidth, 3, boxed ? BoxLeft | BoxTop | BoxBottom : BoxNone, shade);
    for (int i = 0; i < 3; ++i)
        report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, amountWidth, 3,
                      boxed ? (i == 2 ? BoxRight | BoxTop | BoxBottom : BoxTop | BoxBottom) : BoxNone, shade);
}

void PrintPageTitle(ReportCanvas &report, const QString &title)
{
    report.pushFont();
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(20);
    report.setBold(true);
    report.adjustLine();
    report.printCenter(title, report.pageWidth() / 2);
    report.popFont();
    report.adjustLine();
}

namespace {

// States the rate and what it is applied to, as letters in the fixed order of the table below.
// With IncMat and IncO set the line ends in "(Includes M,O)".
QString salesTaxRateLine(orv::db::DataSet &estimate)
{
    static const std::pair<const char *, const char *> flags[] = {
        {"IncMat", "M"}, {"IncLab", "L"}, {"IncEquip", "E"}, {"IncO", "O"}, {"IncP", "P"}, {"IncAddon", "A"}};
    QStringList included;
    for (const auto &[field, letter] : flags)
        if (fieldBool(estimate, field))
            included << QLatin1String(letter);
    return QStringLiteral("Rate: ") + FloatToText(2, 2, fieldFloat(estimate, "SalesTaxRate")) +
           QStringLiteral("% (Includes ") + included.join(QLatin1Char(',')) + QStringLiteral(")");
}

QString salesTaxMethodNote(orv::db::DataSet &estimate)
{
    // A tax edited by the user takes precedence over the method number, because the method then no
    // longer describes the printed figure.
    if (fieldBool(estimate, "ORST"))
        return QStringLiteral("  <Sales Tax calculation edited by user>");
    switch (fieldInt(estimate, "NewSTMethod")) {
    case 1: return QStringLiteral("  <All Sales Tax included in RCV Totals>");
    case 2: return QStringLiteral("  <All Sales Tax included in ACV Totals>");
    case 3: return QStringLiteral("  <Depreciated Sales Tax included in ACV Totals>");
    case 4: return QStringLiteral("  <Only Depreciated Sales Tax included in Claim Totals>");
    default: return QString();
    }
}

// Counts this estimate's additional items for the label of their total. Rows marked remprot are
// left out. The folder comes from EstimateTable, which must therefore be set; PrintTotalPage
// checks it before it gets here.
int additionalItemCount(orv::db::DataSet &estimate)
{
    const QString folder = EstimateTable->databaseName();
    if (!orv::db::tableExists(folder, QStringLiteral("addons.db")))
        return 0;
    orv::db::Table addons(folder, QStringLiteral("addons.db"));
    addons.setFilter(QStringLiteral("(EstimateID = %1) and (remprot = false)").arg(fieldInt(estimate, "UniqueTransaction")));
    addons.setFiltered(true);
    AbortIfFailed(SafeOpen(&addons, kMsgId));
    const int count = addons.recordCount();
    AbortIfFailed(SafeClose(&addons, kMsgId));
    return count;
}

void depreciationBox(ReportCanvas &report, const Figures &T, bool contents, bool fmv)
{
    report.newLine();
    // The box needs other tab stops than the page, so the page's columns are saved here and come
    // back with popTabs at the end.
    report.pushTabs();
    const double L = report.leftMargin();
    const double W = report.pageWidth() - L - report.rightMargin();
    report.clearTabs();
    report.setTab(L, Justify::Left, W - 4.2, 3, BoxLeft, ShadePercent);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.4, 3, BoxNone, ShadePercent);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.4, 3, BoxNone, ShadePercent);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.4, 3, BoxRight, ShadePercent);
    report.drawTabRule(BoxTop);
    const QString word = fmv ? QStringLiteral("ADJUSTMENT") : QStringLiteral("DEPRECIATION");
    // The amount goes into the third column, under the depreciation heading of the total page,
    // since the three 1.4 in columns match those of SetAmountColumns.
    auto row = [&](const QString &label, double dep) {
        report.printTab(label);
        report.printTab(QString());
        report.printTab(money(dep));
        report.printTab(QString());
        report.newLine();
    };
    // The asterisk refers to the footnote below, which is printed for estimates only, so the
    // contents layout drops both.
    row(QStringLiteral("RECOVERABLE ") + word + (contents ? QString() : QStringLiteral(" *")), T.rec);
    row(QStringLiteral("NON-RECOVERABLE ") + word, T.non);
    if (!contents) {
        for (int c = 0; c < 4; ++c)
            report.printTab(QString());
        report.newLine();
        report.clearTabs();
        report.setTab(L, Justify::Left, W, 3, BoxLeft | BoxRight, ShadePercent);
        report.pushFont();
        report.setFontSize(8);
        report.setBold(false);
        report.adjustLine();
        const QString what = fmv ? QStringLiteral("adjustment") : QStringLiteral("depreciation");
        report.printTab(QStringLiteral("*This amount represents the total recoverable ") + what +
                        QStringLiteral(" for this estimate. Any payable recoverable ") + what +
                        QStringLiteral(" is subject to policy coverage limit."));
        report.newLine();
        report.printTab(QStringLiteral("   Please check policy coverage limit prior to issuing any recoverable ") + what +
                        QStringLiteral(" reimbursements."));
        report.newLine();
        report.popFont();
        // The rows before the footnote were bold on entry, and the state is set again explicitly
        // after the small print.
        report.setBold(true);
        report.adjustLine();
    }
    report.drawTabRule(BoxTop);
    report.popTabs();
}

// Prints at most `lines` lines of `text` between 0.1 in inside the margins; gives the lines
// printed.
int printNoteText(ReportCanvas &report, const QString &text, int lines)
{
    // Callers pass what is left of their line budget, which may already be zero or negative.
    // Returning 0 then leaves their count unchanged.
    if (lines < 1 || text.isEmpty())
        return 0;
    orv::report::MemoBuffer memo(text);
    memo.setPrintStart(report.leftMargin() + 0.1);
    memo.setPrintEnd(report.pageWidth() - report.rightMargin() - 0.1);
    return report.printMemo(memo, lines);
}

// Fills the rest of the page with a frame and spends one budget of lines on the notes in order:
// the estimate's own, the flood text, then the reasons for the overrides. Notes that no longer fit
// are cut off rather than carried to another page.
void notesArea(TForm_EstimatePrint &form, ReportCanvas &report, orv::db::DataSet &estimate)
{
    const bool signOff = form.CBSOff->isChecked();
    // Height kept free for the sign-off. With a bottom limit of 10.5 and the frame starting at
    // 6.0, the frame is 2.45 in high with a sign-off and 4.45 in without.
    const double G = signOff ? 2.0 : 0;
    const double top = report.lineTop();
    const double H = report.bottomLimit() - top - (G + 0.05);
    report.pushPos();
    if (H > 0)
        report.drawRect(report.leftMargin(), top, report.pageWidth() - report.rightMargin(), top + H);
    report.popPos();
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(12);
    report.setBold(false);
    report.adjustLine();
    report.newLine();
    report.setFontSize(10);
    report.adjustLine();
    // The budget is counted after the switch to size 10, because it depends on the line height of
    // the text. A frame of 2.45 in with lines of 0.17 in gives 2.40 / 0.17, cut to 14. Where no
    // room is left, the budget falls below 1 and printNoteText prints nothing.
    int L = int((H - 0.05) / report.lineHeight());
    L -= printNoteText(report, fieldText(estimate, "TNotes"), L);
    if (form.FloodPolicy) {
        QFile file(QDir(DataRoot()).filePath(QStringLiteral("fnotes.dat")));
        // The flood text is optional: if the file cannot be opened, the notes go on without it.
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromLocal8Bit(file.readAll());
            report.setFontSize(8);
            report.adjustLine();
            report.newLine();
            L -= printNoteText(report, text, L);
            report.setFontSize(10);
            report.adjustLine();
        }
    }
    auto why = [&](const char *flag, const char *reason, const QString &heading) {
        const QString text = fieldText(estimate, reason);
        // A reason is printed only while its override is in force, so a text left over from an
        // override since switched off does not appear.
        if (!fieldBool(estimate, flag) || text.isEmpty())
            return;
        report.newLine();
        // The blank line and the heading each cost one line of the budget. The heading is left out
        // when nothing remains for it.
        --L;
        if (L > 0) {
            report.setBold(true);
            report.print(heading);
            report.newLine();
        }
        --L;
        report.setBold(false);
        L -= printNoteText(report, text, L);
    };
    why("ORDeductible", "WhyORDeductible", QStringLiteral(" Notes on Deductible"));
    why("ORSalvage", "WhyORSalvage", QStringLiteral(" Notes on Salvage"));
    if (signOff) {
        report.setXPos(report.leftMargin());
        // Measured from the bottom limit with the same 2.0 in that was kept free above. The two
        // values have to change together, or the sign-off runs into the frame or off its place.
        report.setLineTop(report.bottomLimit() - 2.0);
        report.newLine();
        PrintSignOff(form, report);
    }
}

} // namespace

void PrintTotalPage(TForm_EstimatePrint &form, ReportCanvas &report)
{
    orv::db::Table *estimate = EstimateTable;
    if (!estimate || !estimate->active())
        return;
    // Always the ordinary figures: the total page covers the whole estimate and has no mold or
    // non-mold form.
    const std::optional<BlockFigures> figures = blockFigures(form, Run::Ordinary);
    if (!figures)
        return;
    const BlockFigures &b = *figures;
    const bool contents = form.ContentsEstimate;
    const bool fmv = form.CB_FMV->isChecked();
    const Figures &X = b.excluded;
    const bool xNonZero = X.rcv != 0 || X.acv != 0 || X.rec + X.non != 0;
    // Tests ACV besides RCV, so the total page can show overhead and profit rows in a case where
    // the block in the body, which goes by hasOP(), does not.
    const bool hasOP = b.overhead.rcv != 0 || b.overhead.acv != 0 || b.profit.rcv != 0 || b.profit.acv != 0;
    bool parenthesize = false;
    // A page that has been started but not printed on is used as it is, which avoids an empty
    // sheet before the totals.
    if (!form.PageBlank)
        report.newPage();

    // The heading band.
    SetAmountColumns(report, 1.4, true);
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(12);
    report.home();
    PrintPageTitle(report, contents ? QStringLiteral("INVENTORY TOTALS") : QStringLiteral("ESTIMATE TOTALS"));
    EstimatePageKind = 3;
    // Cleared once the title is on the page, so that the next section starts a new one.
    form.PageBlank = false;
    report.newLine();
    report.newLine();
    report.setBold(true);
    report.adjustLine();
    report.printTab(contents ? QStringLiteral("INVENTORY SUMMARY ITEMS") : QStringLiteral("ESTIMATE TOTAL PAGE ITEMS"));
    report.printTab(QStringLiteral("RCV"));
    report.printTab(fmv ? QStringLiteral("ADJ") : QStringLiteral("DIFF"));
    report.printTab(fmv ? QStringLiteral("FMV") : QStringLiteral("ACV"));
    // The plain columns are set after the four heading cells are out, so the band keeps its box
    // and the rows below have none.
    SetAmountColumns(report, 1.4, false);
    report.setBold(false);
    report.newLine();
    PrintHalfLine(report);

    // Takes parenthesize by reference, so the row uses the value the flag has at the time of the
    // call.
    auto amounts = [&](const QString &label, const Figures &f) {
        PrintTotalPageAmounts(report, label, f.rcv, f.dep(), f.acv, parenthesize);
    };
    // A gap between groups of rows: a half line on the estimate layout, a line on the
    // inventory layout.
    auto gap = [&] { contents ? report.newLine() : PrintHalfLine(report); };
    Figures T = b.items;
    report.setBold(true);
    amounts(contents ? QStringLiteral("Inventory Item Totals") : QStringLiteral("Repair Item Totals"), T);
    report.setBold(false);
    gap();
    if (hasOP) {
        if (xNonZero) {
            parenthesize = true;
            amounts(contents ? QStringLiteral("Less Excluded O&P Trades") : QStringLiteral("Less Excluded O&P Trade(s)"), X);
            parenthesize = false;
            gap();
            amounts(QStringLiteral("Subtotal For O&P %"),
                    {T.rcv - X.rcv, T.rec - X.rec, T.non - X.non, T.acv - X.acv});
            gap();
        }
        amounts(percentLabel(QStringLiteral("General Contractor Overhead"), "O_Percent"), b.overhead);
        amounts(percentLabel(QStringLiteral("General Contractor Profit"), "P_Percent"), b.profit);
        // As in the body block, these trades never left T, so the row is shown but not added.
        if (xNonZero) {
            amounts(QStringLiteral("Plus Excluded O&P Trades"), X);
            gap();
        }
        T += b.overhead;
        T += b.profit;
        amounts(contents ? QStringLiteral("Contents Estimate with O&P") : QStringLiteral("Estimate Totals With O&P"), T);
        gap();
    }
    if (!contents && b.addons.any()) {
        amounts(QStringLiteral("Additional Items Totals (%1)").arg(additionalItemCount(*estimate)), b.addons);
        T += b.addons;
    }
    if (b.salesTax.any()) {
        amounts(QStringLiteral("Applicable Sales Tax"), b.salesTax);
        if (contents) {
            // The small font is for the tax note only. It is restored before the line feeds, so
            // these advance from the normal font again.
            report.pushFont();
            report.setFontSize(8);
            report.printTab(salesTaxMethodNote(*estimate));
            report.popFont();
            report.newLine();
            report.newLine();
        } else {
            if (fieldBool(*estimate, "UseRate")) {
                report.printTab(salesTaxRateLine(*estimate));
                report.newLine();
            }
            PrintHalfLine(report);
        }
        // Added after the tax rows and before the grand total, which has to include it.
        T += b.salesTax;
    }
    amounts(contents ? QStringLiteral("Gross Contents Loss") : QStringLiteral("Estimate Grand Totals"), T);
    if (contents) {
        report.newLine();
        report.newLine();
    } else {
        PrintHalfLine(report);
    }
    if (b.salvage != 0) {
        PrintTotalPageDeduction(report, QStringLiteral("Less Salvage"), b.salvage, b.salvage, true);
        T.rcv -= b.salvage;
        T.acv -= b.salvage;
    }
    if (b.deductible != 0) {
        PrintTotalPageDeduction(report,
                                contents ? QStringLiteral("Less Deductible/Participation") : QStringLiteral("Less Deductible"),
                                b.deductible, b.deductible, true);
        T.rcv -= b.deductible;
        T.acv -= b.deductible;
    }
    // Negative results become zero before the non-deductible items are added, so a large
    // deductible cannot use up those items.
    T.rcv = std::max(0.0, T.rcv);
    T.acv = std::max(0.0, T.acv);
    if (b.nonDeductible != 0) {
        QString label = QStringLiteral("Plus Non-Deductible Items");
        if (form.FloodPolicy)
            label = contents ? QStringLiteral("Plus Removal") : QStringLiteral("Plus Removal / Protection");
        PrintTotalPageDeduction(report, label, b.nonDeductible, b.nonDeductible, false);
        T.rcv += b.nonDeductible;
        T.acv += b.nonDeductible;
        gap();
    }
    SetAmountColumns(report, 1.4, true);
    report.setBold(true);
    amounts(contents ? QStringLiteral("INVENTORY FINAL TOTALS")
                     : (IsAPSEstimate() ? QStringLiteral("APS FINAL TOTALS") : QStringLiteral("BUILDING FINAL TOTALS")),
            T);
    SetAmountColumns(report, 1.4, false);
    // Runs after the final row and still in bold. It takes the recoverable and non-recoverable
    // parts from T, which include overhead, profit, additional items and tax, not just the repair
    // items.
    if (form.CBrec->isChecked())
        depreciationBox(report, T, contents, fmv);
    report.newLine();
    // Comes last because the frame takes its height from wherever the rows above have ended.
    notesArea(form, report, *estimate);
}

// Fills the shared table of report sections. Routines whose parameters match their slot are
// assigned directly; the counting ones go through lambdas that drop the form or canvas arguments
// they do not use. A new section routine has to be entered here to be reached through that table.
void RegisterEstimateReportSections()
{
    TEstimateReportSections &s = EstimateReportSections();
    s.SectionLineCount = [](TForm_EstimatePrint &, ReportCanvas &, orv::db::DataSet &section) {
        return SectionLineCount(section);
    };
    s.IsPrintableAreaPicture = IsPrintableAreaPicture;
    s.PrintAreaMeasurements = PrintAreaMeasurements;
    s.CountEstimateTotalsLines = [](TForm_EstimatePrint &f, ReportCanvas &) { return CountEstimateTotalsLines(f); };
    s.CountMoldTotalsLines = [](TForm_EstimatePrint &f, ReportCanvas &) { return CountMoldTotalsLines(f); };
    s.CountNonMoldTotalsLines = [](TForm_EstimatePrint &f, ReportCanvas &) { return CountNonMoldTotalsLines(f); };
    s.PrintEstimateTotals = PrintEstimateTotals;
    s.PrintMoldTotals = PrintMoldTotals;
    s.PrintNonMoldTotals = PrintNonMoldTotals;
    s.PrintCoverPage = PrintCoverPage;
    s.PrintTotalPage = PrintTotalPage;
    s.PrintExcludedTrades = PrintExcludedTrades;
    s.PrintTradeBreakdown = PrintTradeBreakdown;
    s.PrintAdditionalItems = PrintAdditionalItems;
    s.PrintNonDeductibleItems = PrintNonDeductibleItems;
    s.PrintSalvageItems = PrintSalvageItems;
    s.PrintGroupAreaSummary = PrintGroupAreaSummary;
}
