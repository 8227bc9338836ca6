// The pricing sections of the estimate audit: unit costs changed from the price database,
// minimum charges, lump sums, add-ons, expensive items and the value bands of items; and
// the trade tables of the estimate's cost database.

#include "audit/DataMine.h"
#include "audit/DataMineFields.h"

#include "estimate/AreaTable.h"
#include "platform/db/MemTable.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <cmath>
#include <map>
#include <memory>

using orv::db::MemTable;
using orv::db::Table;

namespace orv::audit {

using namespace fields;

namespace {

// One trade table of a cost database, opened for reading in key order.
std::unique_ptr<Table> openTradeTable(const QString &folder, const char *name)
{
    auto table = std::make_unique<Table>(folder, QLatin1String(name));
    table->setReadOnly(true);
    table->open();
    return table;
}

// Currency amounts of the detail tables keep four decimals.
double currency(double value)
{
    // Halves round away from zero: 12.34567 becomes 12.3457.
    return std::round(value * 10000) / 10000;
}

// Can be called whether or not the section defined the table, so the sections end with it without
// testing MakeStatistics again.
void closeDetail(MemTable &t)
{
    if (t.active())
        t.close();
}

} // namespace

// ---------------------------------------------------------------- trade tables

void CountTradesAndSubtrades(const QString &costDatabaseDir, int &tradeBound, int &subtradeBound)
{
    // Each table is read in a block of its own, so the first is released before the second is
    // opened.
    int trades = 0;
    {
        const auto t = openTradeTable(costDatabaseDir, "Trades.db");
        std::optional<int> last;
        for (t->first(); !t->eof(); t->next()) {
            const int trade = integer(*t, "Trade");
            // Relies on key order: a number counts when it is above the one before, so repeated
            // rows of a trade count once. In an unordered table, a lower number after a higher one
            // would be missed.
            if (!last || trade > *last)
                ++trades;
            last = trade;
        }
    }
    int subtrades = 0;
    {
        const auto t = openTradeTable(costDatabaseDir, "SubTrade.db");
        std::optional<std::pair<int, int>> last;
        for (t->first(); !t->eof(); t->next()) {
            const int trade = integer(*t, "Trade");
            const int sub = integer(*t, "SubTrade");
            // The subtrade numbers may start again under the next trade, so a higher trade counts
            // by itself. The keys (1,1), (1,2), (2,1) give 3; comparing subtrades alone would miss
            // the last, as 1 is not above 2.
            if (!last || trade > last->first || sub > last->second)
                ++subtrades;
            last = std::make_pair(trade, sub);
        }
    }
    // The results are one above the counts: three trades give 4, and an empty table gives 1.
    tradeBound = trades + 1;
    subtradeBound = subtrades + 1;
}

// Only the folder is kept here. A table is opened at the first name that needs it and then stays
// open for later lookups.
TradeNameReader::TradeNameReader(const QString &costDatabaseDir) : m_dir(costDatabaseDir) {}
// Defined where Table is a complete type, which deleting the held tables requires.
TradeNameReader::~TradeNameReader() = default;

// A non-zero subtrade decides first: (3,2) is looked up in SubTrade.db, (3,0) in Trades.db, and
// (0,0) needs no table at all. A key that is not found gives an empty name, which is not the same
// as "Uncategorized".
QString TradeNameReader::name(int trade, int subTrade)
{
    if (subTrade != 0) {
        if (!m_subtrades)
            m_subtrades = openTradeTable(m_dir, "SubTrade.db");
        return m_subtrades->findKey({trade, subTrade}) ? text(*m_subtrades, "name") : QString();
    }
    if (trade != 0) {
        if (!m_trades)
            m_trades = openTradeTable(m_dir, "Trades.db");
        return m_trades->findKey({trade}) ? text(*m_trades, "Name") : QString();
    }
    return QStringLiteral("Uncategorized");
}

// Opens a table anew for each call that needs one. A loop over many pairs should keep one
// TradeNameReader instead, as AuditMinimumCharges does.
QString GetTradeName(const QString &costDatabaseDir, int trade, int subTrade)
{
    return TradeNameReader(costDatabaseDir).name(trade, subTrade);
}

// ---------------------------------------------------------------- cost overrides

void TForm_DataMine::AuditCostOverrides(int estimateType, int estimateId)
{
    if (MakeStatistics)
        DefineDetailTable(*SummaryTable, 3);
    const bool repair = isRepairType(estimateType);
    const bool contents = estimateType == kContentsType;
    // n counts all overridden items. k counts the repair items priced above the database, and the
    // two contents counters split the contents items by sign. An override with equal costs is
    // counted in n alone.
    int n = 0, k = 0, contentsPositive = 0, contentsNegative = 0;
    // Only differenceSum adds differences. The other sums add the overriding cost itself, because
    // the shares below compare that cost with the estimate's RCV.
    double differenceSum = 0, overrideSum = 0, positiveSum = 0, contentsPositiveSum = 0, negativeSum = 0;
    for (const AuditItem &i : LoadItems(estimateId)) {
        if (i.isGroup || !IsCostOverridden(i))
            continue;
        double oc = 0, dc = 0;
        GetItemCosts(i, oc, dc);
        // The change in percent of the database cost: from 80 to 100 gives 25, from 80 to 60 gives
        // -25. A database cost near 0 would divide by zero, so the change is then set to 0.
        const double q = std::fabs(dc) < 0.001 ? 0 : (oc - dc) * 100 / dc;
        ++n;
        differenceSum += oc - dc;
        overrideSum += oc;
        if (MakeStatistics) {
            // A unit code without an abbreviation cannot show a changed unit text.
            const bool uomChanged = i.uomCode >= 0 && i.uomCode < kUOMCount && i.uom != UOMNames[size_t(i.uomCode)];
            appendDetail(*SummaryTable, {{"Location", i.location},
                                         {"Item", i.name},
                                         {"ORCost", currency(oc)},
                                         {"DBCost", currency(dc)},
                                         {"PerDiff", q},
                                         {"UOMChanged", uomChanged}});
        }
        const QString detail = QString::asprintf("%s %s %s %s", " Cost: ", qUtf8Printable(money(oc)),
                                                 " Unit Cost: ", qUtf8Printable(money(dc)));
        // A repair item priced at or below the database gets no score row but stays in the totals
        // and the detail table. An item with a database cost of 0 still enters k and positiveSum,
        // although its q of 0 falls in no variance band.
        if (repair && oc - dc > 0) {
            ++k;
            positiveSum += oc;
            const auto band = CostOverrideVarianceBand(q);
            // The band supplies the SubCatID as well as the points, so the row cannot be built
            // until a band is known.
            if (MakeScores && band) {
                ScoreRow row = ItemScore(estimateType, 4, band->first, QStringLiteral("Cost Overrides"), true,
                                         QStringLiteral("Variance of cost override from original unit cost"), i);
                row.detail = detail;
                row.value = q;
                AddScoreBand(row, band->second);
            }
        } else if (contents && oc - dc != 0) {
            // Contents overrides score 0 points whatever their size. The rows record the change in
            // Value, under SubCatID 2 for a rise and 4 for a fall.
            const bool positive = oc - dc > 0;
            if (positive) {
                ++contentsPositive;
                contentsPositiveSum += oc;
            } else {
                ++contentsNegative;
                negativeSum += oc;
            }
            if (MakeScores) {
                ScoreRow row = ItemScore(estimateType, 17, positive ? 2 : 4, QStringLiteral("Pricing"), true,
                                         QLatin1String(positive ? "Variance of positive " : "Variance of negative ") +
                                             QStringLiteral("cost override from original unit cost"),
                                         i);
                row.detail = detail;
                row.value = q;
                AddScored(row, QStringLiteral("Per Occurrence"), 0);
            }
        }
    }
    const double estimateRCV = EstimateRCV();
    if (MakeScores) {
        // The share is weighed by money, not by the number of items, although the text shows the
        // count k: overriding costs of 500 in an estimate of 10000 give 5 %.
        if (k > 0) {
            // Below 1 % the row stands without a band.
            AddScoreBand({estimateType, 4, 0, QStringLiteral("Cost Overrides"), false,
                          counted(QStringLiteral("Percent of line items in estimate with positive cost override"), k)},
                         CostOverrideShareBand(PercentOfEstimate(positiveSum, estimateRCV)));
        }
        if (contents && contentsPositive > 0) {
            ScoreRow row{estimateType, 17, 1, QStringLiteral("Pricing"), false,
                         QStringLiteral("Percentage of line items with positive cost overrides as compared to the total")};
            row.value = PercentOfEstimate(contentsPositiveSum, estimateRCV);
            AddScored(row, QStringLiteral("Percent"), 0);
        }
        // The percentage after the text; a text that leaves `Item` no room for it carries
        // it in `Value`, as row 17/1 does.
        const auto share = [&](int sub, const char *text, double sum) {
            ScoreRow row{estimateType, 17, sub, QStringLiteral("Pricing"), false,
                         QLatin1String(text) + QStringLiteral(" [") + PercentText(sum, estimateRCV) + QLatin1Char(']')};
            // With "12.5%" the suffix adds 8 characters, which makes 86 for the negative text and
            // 77 for the text of all overrides. The length is therefore tested on the finished
            // text, as one may fit where the other does not.
            if (row.item.size() > kScoreItemLength) {
                row.item = QLatin1String(text);
                row.value = PercentOfEstimate(sum, estimateRCV);
            }
            AddScored(row, QStringLiteral("Percent"), 0);
        };
        if (contents && contentsNegative > 0)
            share(3, "Percentage of line items with negative cost overrides as compared to the total", negativeSum);
        if (contents && n > 0)
            share(5, "Percentage of line items with cost overrides as compared to the total", overrideSum);
    }
    // Without overrides neither audit field is set here. The amount is a net figure: one item
    // raised by 20 and another lowered by 20 give 2 items and an amount of 0.
    if (n > 0) {
        SetAudit("Num_Overriden_Items", n);
        SetAudit("Amt_Overriden", differenceSum);
        if (MakeStatistics) {
            AddStat(QStringLiteral("Number of Cost Override Items"), 1, QString::number(n));
            AddStat(QStringLiteral("Overridden Repair Amount Difference"), 3, money(differenceSum), 3, SummaryTable);
        }
    }
    closeDetail(*SummaryTable);
}

// ---------------------------------------------------------------- minimum charges

void TForm_DataMine::AuditMinimumCharges(int estimateType, int estimateId)
{
    // Pointers into the loaded items, used down to the counting of the pairs, so the list must
    // stay as it is until then.
    std::vector<const AuditItem *> minimums;
    double sum = 0;
    for (const AuditItem &i : LoadItems(estimateId))
        if (i.scope == 8) {
            minimums.push_back(&i);
            sum += i.rcv;
        }
    const int n = int(minimums.size());
    // Recorded for an estimate without minimum charges too, as 0, before any of the returns below.
    SetAudit("Num_MinCharge", n);
    SetAudit("Amt_MinCharge", sum);
    const QString category = QStringLiteral("Minimums");
    if (MakeScores) {
        // Three minimums add nothing here; the fourth brings one row of 75 points, and further
        // ones do not raise it.
        if (n > 3)
            AddScored({estimateType, 8, 0, category, false, counted(QStringLiteral("Total number of minimum prices"), n)},
                      QStringLiteral("> 3"), 75);
        for (const AuditItem *i : minimums) {
            const OptionalBand band = MinimumChargeBand(i->rcv);
            // A minimum with no band, which is one with a negative RCV, is passed over here but
            // remains in the count and the sum.
            if (!band)
                continue;
            ScoreRow row = ItemScore(estimateType, 8, 2, category, true, QStringLiteral("Total cost per minimum"), *i);
            row.value = i->rcv;
            AddScoreBand(row, band);
        }
    }
    // Trade names come from the cost database, so without its folder the per-trade rows and the
    // statistic are left out. The scores added above stand.
    if (n == 0 || CurrentCostDatabaseDir.isEmpty())
        return;
    CountTradesAndSubtrades(CurrentCostDatabaseDir, TradeCount, SubtradeCount);
    // Every pair of the estimate is counted, also one beyond the cost database's bounds.
    std::map<std::pair<int, int>, int> pairs;
    // Items under (1,2), (1,2) and (3,0) give a count of 2 for the first pair and 1 for the
    // second. The map also fixes the order of the rows: by trade, then by subtrade.
    for (const AuditItem *i : minimums)
        ++pairs[{i->trade, i->subTrade}];
    if (MakeStatistics)
        DefineDetailTable(*SummaryTable, 5);
    // One reader serves the whole loop, so the trade tables are opened at most once each.
    TradeNameReader tradeNames(CurrentCostDatabaseDir);
    for (const auto &[pair, count] : pairs) {
        const QString trade = tradeNames.name(pair.first, pair.second);
        if (MakeStatistics)
            appendDetail(*SummaryTable, {{"Trade", trade}, {"TrSubTrNum", count}});
        // Scored per pair and not per item: a pair with 2 minimums and one with 5 both give a
        // single row of 100 points. A pair with one minimum appears in the detail table only.
        if (count > 1 && MakeScores) {
            ScoreRow row{estimateType, 8, 1, category, true, counted(QStringLiteral("Minimums per Trade"), count)};
            row.name = QStringLiteral("N/A");
            row.location = trade;
            AddScored(row, QStringLiteral("> 1"), 100);
        }
    }
    if (MakeStatistics)
        AddStat(QStringLiteral("Number of Minimum Charge Repair Items"), 1, QString::number(n), 5, SummaryTable);
    closeDetail(*SummaryTable);
}

// ---------------------------------------------------------------- lump sums

void TForm_DataMine::AuditLumpSums(int estimateType, int estimateId)
{
    std::vector<const AuditItem *> lumps;
    double sum = 0;
    // The unit text must be exactly "LS", in capitals. Items are collected first because the rows
    // below carry the total count in their text.
    for (const AuditItem &i : LoadItems(estimateId))
        if (!i.isGroup && i.uom == QLatin1String("LS")) {
            lumps.push_back(&i);
            sum += i.rcv;
        }
    if (lumps.empty())
        return;
    const int n = int(lumps.size());
    const QString category = QStringLiteral("Lump Sum");
    if (MakeStatistics)
        DefineDetailTable(*SummaryTable, 6);
    for (const AuditItem *i : lumps) {
        if (MakeStatistics)
            appendDetail(*SummaryTable, {{"Location", i->location}, {"Item", i->name}, {"RCV", i->rcv}});
        if (MakeScores) {
            // Three lump sums give three rows of 100 points, each naming the count of 3 and its
            // own RCV.
            ScoreRow row = ItemScore(estimateType, 9, 0, category, true, counted(QStringLiteral("Use of Lump Sums"), n), *i);
            row.value = i->rcv;
            AddScored(row, QStringLiteral("Per Occurrence"), 100);
        }
    }
    SetAudit("Num_LumpSum_Items", n);
    SetAudit("Amt_LumpSum", sum);
    const double estimateRCV = EstimateRCV();
    if (MakeStatistics) {
        AddStat(QStringLiteral("Total Number of Lump Sum Repair Items"), 4, QString::number(n));
        AddStat(QStringLiteral("Total $$ Amount of Lump Sum Repair Items"), 4, money(sum), 6, SummaryTable);
        AddStat(QStringLiteral("Percentage of Lump Sum Items to Total Estimate"), 4, PercentText(sum, estimateRCV));
    }
    // This row weighs the sum of all lump sums against the estimate and comes on top of the rows
    // per item. A sum of 1500 in an estimate of 10000 is judged as 15 %.
    if (MakeScores)
        AddScoreBand({estimateType, 9, 1, category, false, QStringLiteral("Lump Sum as percentage of total estimate")},
                     LumpSumBand(PercentOfEstimate(sum, estimateRCV)));
    closeDetail(*SummaryTable);
}

// ---------------------------------------------------------------- add-ons

void TForm_DataMine::AuditAddons(int estimateType, int estimateId)
{
    if (!HasAddonsTable)
        return;
    // The same table object carries the estimate's row from the sales tax section to the overhead
    // and profit section, so this section must not run between them.
    Table &t = *ATable;
    t.setTableName(QStringLiteral("Addons.db"));
    t.setReadOnly(true);
    t.setFiltered(false);
    t.setFilter(QStringLiteral("EstimateId = ") + QString::number(estimateId));
    t.setFiltered(true);
    // Set up before the table opens, so the cleanup also covers the return for an estimate without
    // add-ons.
    const ClosedAndUnfiltered close(t);
    t.open();
    struct Addon {
        QString description;
        double rcv;
    };
    // The rows are copied out of the table first, so an estimate without add-ons leaves before any
    // detail table is defined.
    std::vector<Addon> addons;
    double sum = 0;
    for (t.first(); !t.eof(); t.next()) {
        addons.push_back({text(t, "Description"), num(t, "RCV")});
        sum += addons.back().rcv;
    }
    if (addons.empty())
        return;
    const int n = int(addons.size());
    if (MakeStatistics)
        DefineDetailTable(*SummaryTable, 8);
    for (const Addon &a : addons) {
        if (MakeStatistics)
            appendDetail(*SummaryTable, {{"Item", a.description}, {"RCV", a.rcv}});
        if (MakeScores) {
            ScoreRow row{estimateType, 14, 0, QStringLiteral("Add-ons"), true, QStringLiteral("Use of Add-ons in estimate")};
            // An add-on is not a line item, so its row is built by hand instead of by ItemScore,
            // and the description goes into the location.
            row.location = a.description; // as stored
            row.value = a.rcv;
            AddScored(row, QStringLiteral("Per Occurrence"), 100);
        }
    }
    SetAudit("Num_Addons", n);
    SetAudit("Amt_Addons", sum);
    if (MakeStatistics) {
        AddStat(form(estimateType, "Number of Add-On Content Items", "Number of Add-On Repair Items"), 1,
                QString::number(n), 8, SummaryTable);
        AddStat(form(estimateType, "Total $$ Amount of Add-On Content Items", "Total $$ Amount of Add-On Repair Items"), 3,
                money(sum));
        AddStat(form(estimateType, "Add-On Content Items as % of Estimate", "Add-On Repair Items as % of Estimate"), 4,
                PercentText(sum, EstimateRCV()));
    }
    closeDetail(*SummaryTable);
}

// ---------------------------------------------------------------- expensive items

void TForm_DataMine::AuditItemsOverAmounts(int estimateType, int estimateId)
{
    if (!MakeEstimateAudit && !MakeStatistics)
        return;
    // The amounts are thresholds and not bands, so an item can count several times: an RCV of 2500
    // counts under 500, 1000 and 2000. The comparison is strict, so exactly 500 does not count.
    static const int amounts[] = {500, 1000, 2000, 3000, 4000, 5000, 10000};
    const auto &items = LoadItems(estimateId);
    for (int x : amounts) {
        int m = 0;
        for (const AuditItem &i : items)
            if (!i.isGroup && i.rcv > x)
                ++m;
        // The amount becomes part of the field name, as in Num_Items_Exceed_500. A count of 0 is
        // recorded too. The name's buffer is a temporary that ends with this statement, so
        // SetAudit must not keep the pointer.
        SetAudit(QStringLiteral("Num_Items_Exceed_%1").arg(x).toLatin1().constData(), m);
        if (!MakeStatistics || m == 0)
            continue;
        // Defined anew for each amount and closed at the end of the round, so the rows of one
        // threshold do not carry over to the next.
        DefineDetailTable(*SummaryTable, 14);
        for (const AuditItem &i : items)
            if (!i.isGroup && i.rcv > x)
                appendDetail(*SummaryTable, {{"Location", i.location}, {"Item", i.name}, {"RCV", i.rcv}});
        const QString what = estimateType == kContentsType ? QStringLiteral("Content") : QStringLiteral("Repair");
        AddStat(QStringLiteral("Number Of %1 Items That Exceed $%2.00").arg(what).arg(x), 1, QString::number(m), 14,
                SummaryTable);
        closeDetail(*SummaryTable);
    }
}

// ---------------------------------------------------------------- value bands

void TForm_DataMine::ScoreItemValueBands(int estimateType, int estimateId)
{
    if (!MakeScores)
        return;
    struct Band {
        int sub;
        double lower;
        std::optional<double> upper, limit;
    };
    // Both ends of a band belong to it, and the next band starts one cent higher: 500.99 lies in
    // the first, 501.00 in the second. An amount in whole cents from 250 up thus falls in exactly
    // one band.
    static const Band contents[] = {
        {9, 250, 500.99, 10000}, {10, 501, 1000, std::nullopt}, {11, 1000.01, std::nullopt, std::nullopt}};
    // As for contents, the first band alone has an estimate limit, so small items are scored in
    // small estimates only.
    static const Band repair[] = {{21, 250, 500.99, 10000},          {22, 501, 1000.99, std::nullopt},
                                  {23, 1001, 2000.99, std::nullopt}, {24, 2001, 3000.99, std::nullopt},
                                  {25, 3001, 4000.99, std::nullopt}, {26, 4001, 5000, std::nullopt},
                                  {27, 5000.01, std::nullopt, std::nullopt}};
    // A type that is neither contents nor repair gets no value rows.
    if (estimateType == kContentsType) {
        for (const Band &b : contents)
            ScoreItemValueBand(estimateType, estimateId, b.sub, b.lower, b.upper, b.limit);
    } else if (isRepairType(estimateType)) {
        for (const Band &b : repair)
            ScoreItemValueBand(estimateType, estimateId, b.sub, b.lower, b.upper, b.limit);
    }
}

void TForm_DataMine::ScoreItemValueBand(int estimateType, int estimateId, int subCatId, double lowerBound,
                                        std::optional<double> upperBound, std::optional<double> estimateLimit)
{
    // The limit itself is excluded: with a limit of 10000, an estimate of 9999.99 is scored and
    // one of 10000 is not.
    if (estimateLimit && EstimateRCV() >= *estimateLimit)
        return;
    // Stands in for a missing upper bound in the comparison only; the text below tests upperBound
    // itself and then says "greater than".
    const double upper = upperBound.value_or(10000000000.0);
    // Collected before any row is written, since the text of each row names the number of items in
    // the band.
    std::vector<const AuditItem *> inBand;
    for (const AuditItem &i : LoadItems(estimateId))
        if (!i.isGroup && lowerBound <= i.rcv && i.rcv <= upper)
            inBand.push_back(&i);
    const int m = int(inBand.size());
    const bool contents = estimateType == kContentsType;
    // The bounds show as whole dollars, the cents cut off.
    const auto bound = [](double v) { return money(std::trunc(v)); };
    QString item = QLatin1String(contents ? "Scope has RCV value " : "Scope has a RCV value ");
    // The text shows truncated bounds, but the selection above used the exact ones: the band from
    // 250 to 500.99 reads as 250 to 500, and the one from 1000.01 reads as greater than 1000.
    if (upperBound)
        item += QStringLiteral(" between ") + bound(lowerBound) + QStringLiteral(" and ") + bound(*upperBound);
    else
        item += QStringLiteral(" greater than ") + bound(lowerBound);
    item = counted(item, m);
    for (const AuditItem *i : inBand) {
        // The SubCatID has meaning only within its category, 17 for contents and 10 for the repair
        // types, so the two band tables and this choice must agree.
        ScoreRow row = ItemScore(estimateType, contents ? 17 : 10, subCatId,
                                 contents ? QStringLiteral("Pricing") : QStringLiteral("Scoping"), true, item, *i);
        row.value = i->rcv;
        // The rows carry 0 points: they list the items with their RCV without adding to the score.
        AddScored(row, QStringLiteral("Per Occurrence"), 0);
    }
}

} // namespace orv::audit
