// The money sections of the estimate audit: sales tax, contractor overhead and profit, the
// depreciation taken or missing on roofs and elevations, non-recoverable depreciation, and
// the coverage limit and deductible.

#include "audit/DataMine.h"
#include "audit/DataMineFields.h"

#include "platform/db/MemTable.h"
#include "platform/db/Table.h"

#include <cmath>
#include <map>

using orv::db::Table;

namespace orv::audit {

using namespace fields;

namespace {

// The rate is taken as a percentage already and is not multiplied by 100: 8.25 gives "8.25%" and
// 7.5 gives "7.50%".
QString rateText(double rate)
{
    return QString::asprintf("%4.2f", rate) + QLatin1Char('%');
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Splits the scopes for AuditDepreciatedScopes: an item in one of these scopes is reported when it
// has no depreciation, an item in another non-zero scope when it has some.
bool isReplacedDepreciableScope(int scope)
{
    return scope == 2 || scope == 3 || scope == 7 || scope == 9;
}

// Works on the size, so a negative depreciation counts as well, while rounding noise below
// 0.000001 counts as none.
bool hasDepreciation(const AuditItem &i)
{
    return std::fabs(i.depreciation) >= 0.000001;
}

} // namespace

// Must run before AuditOverheadAndProfit, which reads the row positioned here without opening the
// table itself. Nothing may reuse ATable between the two calls.
void TForm_DataMine::AuditSalesTax(int estimateType, int estimateId)
{
    // The estimate's row stays open on ATable for the overhead and profit section.
    Table &e = *ATable;
    if (e.active())
        e.close();
    e.setTableName(QStringLiteral("Estimate.db"));
    e.setReadOnly(true);
    // The old filter is switched off before its text is replaced. The new one is in force before
    // the table opens, so first() looks among the rows of this estimate.
    e.setFiltered(false);
    e.setFilter(QStringLiteral("UniqueTransaction = ") + QString::number(estimateId));
    e.setFiltered(true);
    e.open();
    e.first();
    const bool applied = flag(e, "UseRate");
    SetAudit("Sales_Tax_Applied", applied);
    if (MakeStatistics)
        AddStat(form(estimateType, "Was Sales Tax Applied To Content Items", "Was Sales Tax Applied To Repair Items"), 4,
                yesNo(applied));
    // ATable stays open on this return too, since overhead and profit are audited whether or not
    // sales tax was applied. The audit then holds the "applied" flag from this section, but no
    // rate or amounts.
    if (!applied)
        return;
    const double rate = num(e, "SalesTaxRate");
    // The order RCV, REC, NON, ACV is shared by index with the field names and captions below, so
    // all three lists must change together.
    const double amounts[4] = {num(e, "ST_RCV"), num(e, "ST_REC"), num(e, "ST_NON"), num(e, "ST_ACV")};
    SetAudit("Sales_Tax_Rate", rate);
    const char *const fieldsOf[4] = {"RCV_Sales_Tax", "Amt_Rec_Sales_Tax", "Amt_NonRec_Sales_Tax", "ACV_Sales_Tax"};
    for (int i = 0; i < 4; ++i)
        SetAudit(fieldsOf[i], amounts[i]);
    if (!MakeStatistics)
        return;
    AddStat(QStringLiteral("Sales Tax Rate"), 2, rateText(rate));
    const char *const captions[4] = {"Amount of RCV Sales Tax", "Amount of REC Sales Tax", "Amount of NON-REC Sales Tax",
                                     "Amount of ACV Sales Tax"};
    AddAmountStats(captions, amounts);
}

void TForm_DataMine::AuditOverheadAndProfit(int estimateType, int estimateId)
{
    Q_UNUSED(estimateId);
    Table &e = *ATable;
    // Tied to the whole method, so the cleanup of ATable comes after the last read of the row,
    // whichever return is taken.
    const ClosedAndUnfiltered close(e);
    const double overhead[4] = {num(e, "O_RCV"), num(e, "O_REC"), num(e, "O_NON"), num(e, "O_ACV")};
    const double profit[4] = {num(e, "P_RCV"), num(e, "P_REC"), num(e, "P_NON"), num(e, "P_ACV")};
    const bool variable = flag(e, "IsOpVariable");
    const bool applied = overhead[0] > 0 || profit[0] > 0;
    SetAudit("O_And_P_Applied", applied);
    // The percent columns are read only when IsOpVariable is set. Otherwise a rate of 0 is
    // recorded and the rate statistics are left out, while the amounts are still recorded.
    SetAudit("Contractor_Overhead_Rate", variable ? num(e, "O_Percent") : 0.0);
    SetAudit("Contractor_Profit_Rate", variable ? num(e, "P_Percent") : 0.0);
    const char *const overheadFields[4] = {"Amt_Cont_Overhead_RCV", "Amt_Cont_Overhead_Rec", "Amt_Cont_Overhead_NonRec",
                                           "Amt_Cont_Overhead_ACV"};
    const char *const profitFields[4] = {"Amt_Cont_Profit_RCV", "Amt_Cont_Profit_Rec", "Amt_Cont_Profit_NonRec",
                                         "Amt_Cont_Profit_ACV"};
    for (int i = 0; i < 4; ++i) {
        SetAudit(overheadFields[i], overhead[i]);
        SetAudit(profitFields[i], profit[i]);
    }
    if (!MakeStatistics)
        return;
    AddStat(form(estimateType, "Was Overhead and Profit Applied To Content Items",
                 "Was Overhead and Profit Applied To Repair Items"),
            4, yesNo(applied));
    // The amount statistics are skipped when both RCV amounts lie within 0.001 of zero. One of
    // them is enough to bring out all eight, so an overhead of 200 with no profit also lists the
    // profit amounts.
    if (IsWithin(0.001, overhead[0], 0) && IsWithin(0.001, profit[0], 0))
        return;
    if (variable)
        AddStat(QStringLiteral("Contractor Overhead Rate"), 4, rateText(num(e, "O_Percent")));
    const char *const overheadCaptions[4] = {"Amount of RCV Contractor Overhead", "Amount of REC Contractor Overhead",
                                             "Amount of NonREC Contractor Overhead",
                                             "Amount of ACV Contractor Overhead"};
    AddAmountStats(overheadCaptions, overhead);
    if (variable)
        AddStat(QStringLiteral("Contractor Profit Rate"), 4, rateText(num(e, "P_Percent")));
    const char *const profitCaptions[4] = {"Amount of RCV Contractor Profit", "Amount of REC Contractor Profit",
                                           "Amount of NonREC Contractor Profit", "Amount of ACV Contractor Profit"};
    AddAmountStats(profitCaptions, profit);
}

void TForm_DataMine::AuditDepreciatedScopes(int estimateType, int estimateId)
{
    // These are pointers into the list that LoadItems gives back, so that list must not be
    // reloaded or changed until both detail tables are filled.
    std::vector<const AuditItem *> missing, taken;
    // Counted per scope number, whatever the number.
    std::map<int, int> perScope;
    for (const AuditItem &i : LoadItems(estimateId)) {
        if (!(i.isRoof || i.isElevation) || i.scope == 0)
            continue;
        // The answer depends on the scope number alone, so a number can end up in just one of the
        // two lists. That is why a single perScope map can serve both without mixing their counts.
        const bool replaced = isReplacedDepreciableScope(i.scope);
        if (replaced && !hasDepreciation(i)) {
            missing.push_back(&i);
            ++perScope[i.scope];
        } else if (!replaced && hasDepreciation(i)) {
            taken.push_back(&i);
            ++perScope[i.scope];
        }
    }
    if (MakeStatistics) {
        // Runs after the counting loop because NumItems needs the final count: three scope 3 items
        // without depreciation give three rows, each with NumItems 3.
        const auto fill = [&perScope](orv::db::MemTable &t, int bType, const std::vector<const AuditItem *> &items) {
            DefineDetailTable(t, bType);
            for (const AuditItem *i : items)
                appendDetail(t, {{"Detail", QString::asprintf("Scope %d", i->scope)},
                                 {"Scope", i->scope},
                                 {"NumItems", perScope[i->scope]},
                                 {"Location", i->location},
                                 {"Item", i->name},
                                 {"RCV", i->rcv}});
        };
        // Both lists are held at the same time until their statistics are added below, hence two
        // separate tables.
        fill(*SummaryTable, 10, missing);
        fill(*SummaryTable2, 11, taken);
    }
    const int r = int(missing.size()), s = int(taken.size());
    if (r > 0) {
        SetAudit("Num_Non_Depr_Scope_Items", r);
        if (MakeStatistics)
            AddStat(form(estimateType, "# Of Replaced Depreciable Contents Items with No Depreciation Applied",
                         "# Of Replaced Depreciable Repair Items with No Depreciation Applied"),
                    1, QString::number(r), 10, SummaryTable);
    }
    if (s > 0) {
        SetAudit("Num_Depr_Scope_Items", s);
        if (MakeStatistics)
            AddStat(QStringLiteral("Number Of Scopes where Depreciation Was Taken"), 1, QString::number(s), 11,
                    SummaryTable2);
    }
    // Both tables are defined above even when their list is empty, so closing does not depend on
    // the counts. Without statistics they may not be open at all.
    for (orv::db::MemTable *t : {SummaryTable, SummaryTable2})
        if (t->active())
            t->close();
}

void TForm_DataMine::AuditNonRecoverableDepreciation(int estimateType, int estimateId)
{
    std::vector<const AuditItem *> items;
    // The depreciation amount is not tested: an item marked as not recoverable counts even when
    // its depreciation is 0.
    for (const AuditItem &i : LoadItems(estimateId))
        if (!i.isGroup && !i.recoverable)
            items.push_back(&i);
    if (items.empty())
        return;
    const int n = int(items.size());
    SetAudit("Num_Non_Rec_Depr_Items", n);
    if (!MakeStatistics)
        return;
    DefineDetailTable(*SummaryTable, 12);
    for (const AuditItem *i : items)
        appendDetail(*SummaryTable, {{"Location", i->location}, {"Item", i->name}, {"Depreciation", i->depreciation}});
    AddStat(form(estimateType, "Number Of Non Recoverable Depreciation Contents Items",
                 "Number Of Non Recoverable Depreciation Repair Items"),
            1, QString::number(n), 12, SummaryTable);
    SummaryTable->close();
}

void TForm_DataMine::AuditLimits(int estimateType, int estimateId)
{
    Q_UNUSED(estimateId);
    if (!MakeScores || !flag(*EstTable, "ApplyCoverage"))
        return;
    const EstimateClaimFigures f = GetEstimateClaimFigures(*EstTable, ClaimDir);
    double paid = f.payable - num(*EstTable, "RemovalProtection");
    // With a limit of 100000, a payable of 100000, 5000 over the limit and no removal protection,
    // 105000 exceeds the limit and the row is scored. The 5000 is then added to paid for the
    // deductible check.
    if (paid + f.overLimit > f.actualLimit) {
        ScoreRow row{estimateType, 16, 0, QStringLiteral("Limits"), true, QStringLiteral("Estimate Exceeds Limits")};
        row.name = QStringLiteral("N/A");
        row.location = money(f.actualLimit) + QStringLiteral("  Limit;  ") + money(f.overLimit) +
                       QStringLiteral("  over coverage limit");
        AddScored(row, QStringLiteral("Yes"), 100);
        paid += f.overLimit;
    }
    // Compares what is paid with ACV less deductible and salvage, a cent of rounding aside.
    // Continuing the example, an ACV of 106000 with a deductible of 1000 and no salvage gives
    // 105000 and no row. Had the overrun not been added back, 100000 would differ and score a
    // deductible that was in fact taken.
    if (!IsWithin(0.01, paid, f.acv - (f.deductible + f.salvage)))
        AddScored({estimateType, 15, 0, QStringLiteral("Deductible"), false, QStringLiteral("Deductible not taken")},
                  QStringLiteral("Yes"), 100);
}

} // namespace orv::audit
