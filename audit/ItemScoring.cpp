// The scoring of an estimate's line items: the findings an auditor would question item by
// item (zero costs and quantities, square feet of 1, one item at several prices, areas in
// whole or half feet, overhead and profit, sales tax, waste, contents scopes, whole-dollar
// prices), and the salvage columns of the estimate audit table.

#include "audit/DataMine.h"
#include "audit/DataMineFields.h"

#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace orv::audit {

using namespace fields;

bool IsEvenDimension(double length, double width)
{
    const auto even = [](double v) {
        // The whole feet are cut off first, so one pair of tests serves dimensions of any size.
        // The tolerance is needed because a double seldom holds a computed fraction exactly.
        const double fraction = v - std::trunc(v);
        return IsWithin(0.001, fraction, 0) || IsWithin(0.001, fraction, 0.5);
    };
    return even(length) || even(width);
}

// The whole feet are truncated off and the rest is multiplied by 12. For 10.25 that leaves 0.25,
// which is 3 inches, and the text is 10' 3.000000".
QString DimensionText(double feet)
{
    const int whole = int(std::trunc(feet));
    return QString::asprintf("%d' %f", whole, (feet - whole) * 12) + QLatin1Char('"');
}

namespace {

// The averages of `Waste` / `Quantity` x 100 over the groups of consecutive items that
// `sameGroup` joins; an item of no quantity counts in the group but adds nothing.
template <typename Same, typename Make>
void averageWaste(const std::vector<const AuditItem *> &sorted, Same sameGroup, Make make,
                  std::vector<WastePercentItem> &out)
{
    // Needs a list already sorted by the keys that `sameGroup` compares, because only neighbours
    // are joined; an unsorted list would give several entries for one group. `first` stays on the
    // group's opening item while `end` runs to the item after its last.
    for (size_t first = 0; first < sorted.size();) {
        size_t end = first;
        double sum = 0;
        while (end < sorted.size() && sameGroup(*sorted[first], *sorted[end])) {
            const AuditItem &i = *sorted[end];
            // Leaving out items of no quantity avoids a division by zero. They still lower the
            // average: wastes of 1 on 10 and 4 on 20 sum to 0.3 and average 15 percent, and a
            // third item of quantity 0 makes it 10 percent.
            if (!IsWithin(0.001, i.quantity, 0))
                sum += i.waste / i.quantity;
            ++end;
        }
        const size_t k = end - first;
        // The entry takes its identity from the last item of the group. Both callers' tests match
        // an item with itself, so a group holds at least one item and `end - 1` is a valid index.
        WastePercentItem entry = make(*sorted[end - 1]);
        // This is the plain mean of the items' own ratios, not total waste over total quantity, so
        // a small item weighs as much as a large one.
        entry.WastePercent = k == 0 ? 0 : sum / double(k) * 100;
        out.push_back(std::move(entry));
        first = end;
    }
}

} // namespace

// Replaces the content of the shared `WasteItems` with one average per scope and item number.
// BuildTradeWastePercents fills the same list, so a caller must finish with one result before
// asking for the other.
void TForm_DataMine::BuildItemWastePercents(int estimateId)
{
    WasteItems.clear();
    // The pointers lead into the list that LoadItems returns, so sorting moves no items, but they
    // hold only while that list stays unchanged.
    std::vector<const AuditItem *> items;
    for (const AuditItem &i : LoadItems(estimateId))
        if (!i.isGroup && i.waste > 0)
            items.push_back(&i);
    // Sorting on the grouping keys brings equal items together. The stable sort keeps the reading
    // order within a group, which settles whose name the entry carries when the names differ.
    std::stable_sort(items.begin(), items.end(), [](const AuditItem *a, const AuditItem *b) {
        return std::tie(a->scope, a->unique) < std::tie(b->scope, b->unique);
    });
    averageWaste(
        items, [](const AuditItem &a, const AuditItem &b) { return a.scope == b.scope && a.unique == b.unique; },
        [](const AuditItem &last) {
            WastePercentItem e;
            e.Scope = last.scope;
            e.Name = last.name;
            return e;
        },
        WasteItems);
}

// Works like BuildItemWastePercents but joins by trade and subtrade and leaves Scope and Name
// unset. Waste above 0 is the only condition here, so items with `isGroup` set take part too.
void TForm_DataMine::BuildTradeWastePercents(int estimateId)
{
    WasteItems.clear();
    std::vector<const AuditItem *> items;
    for (const AuditItem &i : LoadItems(estimateId))
        if (i.waste > 0)
            items.push_back(&i);
    std::stable_sort(items.begin(), items.end(), [](const AuditItem *a, const AuditItem *b) {
        return std::tie(a->trade, a->subTrade, a->unique) < std::tie(b->trade, b->subTrade, b->unique);
    });
    averageWaste(
        items, [](const AuditItem &a, const AuditItem &b) { return a.trade == b.trade && a.subTrade == b.subTrade; },
        [](const AuditItem &last) {
            WastePercentItem e;
            e.Trade = last.trade;
            e.SubTrade = last.subTrade;
            return e;
        },
        WasteItems);
}

// Writes one row with the number of items in the scope, then one row per item that names it beside
// the scope's share of the estimate. All these rows carry 0 points, so they inform without raising
// the score.
void TForm_DataMine::ScoreScopeUsage(int estimateId, int estimateType, double estimateTotal, int scope)
{
    std::vector<const AuditItem *> items;
    double sum = 0;
    for (const AuditItem &i : LoadItems(estimateId))
        if (!i.isGroup && i.scope == scope) {
            items.push_back(&i);
            sum += i.rcv;
        }
    // A scope without items leaves no trace in the score table, not even a count of 0.
    if (items.empty())
        return;
    // The order set here is the order in which the item rows are written: by trade, then subtrade,
    // then item number.
    std::stable_sort(items.begin(), items.end(), [](const AuditItem *a, const AuditItem *b) {
        return std::tie(a->trade, a->subTrade, a->unique) < std::tie(b->trade, b->subTrade, b->unique);
    });
    const QString category = QStringLiteral("Scoping");
    AddScored({estimateType, 10, 100, category, false,
               QStringLiteral("Number of Times scope") + QLatin1Char(' ') + QString::number(scope) +
                   QStringLiteral(" used [") + QString::number(items.size()) + QLatin1Char(']')},
              QStringLiteral("Number"), 0);
    // The share belongs to the whole scope, so each item row repeats the same figure: items of 500
    // in an estimate of 2000 all show (25.0%). A total of 0 or less gives 0 instead of a division.
    const double pct = estimateTotal <= 0 ? 0 : sum / estimateTotal * 100;
    const QString item = QStringLiteral("Scope ") + QString::number(scope) + QLatin1Char(' ') +
                         QStringLiteral("items as a percentage of total estimate");
    for (const AuditItem *i : items) {
        ScoreRow row{estimateType, 10, 101, category, true, item};
        row.name = i->name + QStringLiteral(" -- ") + QString::asprintf("(%.1f%%)", pct);
        row.location = i->location;
        AddScored(row, QStringLiteral("Percent"), 0);
    }
}

// Expects `EstTable` to stand on the row of this estimate, since salvage, overhead and profit and
// the tax flags are read from it. Without the Repairs or Areas table nothing is written, the
// salvage columns included.
void TForm_DataMine::ScoreEstimateItems(int estimateType, int estimateId)
{
    if (!HasRepairsTable || !HasAreasTable)
        return;
    const bool repair = isRepairType(estimateType);
    const bool contents = estimateType == kContentsType;
    // Findings need both the score option and a known estimate type. Any other type gets only the
    // salvage section.
    const bool scored = MakeScores && (repair || contents);
    // The reference is used to the end of the routine, so the helpers called on the way must ask
    // LoadItems for this same estimate, as they do.
    const auto &items = LoadItems(estimateId);
    const QString perOccurrence = QStringLiteral("Per Occurrence");
    const QString scoping = QStringLiteral("Scoping");
    // Counting is a separate pass because the total goes into the caption of each row and must be
    // known before the first one is written.
    const auto countOf = [&items](auto keep) {
        return int(std::count_if(items.begin(), items.end(), [&](const AuditItem &i) { return !i.isGroup && keep(i); }));
    };
    const auto eachItem = [&items](auto keep, auto write) {
        for (const AuditItem &i : items)
            if (!i.isGroup && keep(i))
                write(i);
    };

    if (scored) {
        // 1. Zero cost.
        const auto zeroCost = [](const AuditItem &i) { return i.rcv == 0.0; };
        const int zeroCosts = countOf(zeroCost);
        // With three such items, three rows are written, each captioned "[3]" and each worth 25
        // points. Repair estimates file the finding under Scoping, contents estimates under
        // Pricing.
        eachItem(zeroCost, [&](const AuditItem &i) {
            AddScored(repair ? ItemScore(estimateType, 10, 4, scoping, true,
                                         counted(QStringLiteral("Cost equal $0.00"), zeroCosts), i)
                             : ItemScore(estimateType, 17, 10, QStringLiteral("Pricing"), true,
                                         counted(QStringLiteral("Cost = $0.00"), zeroCosts), i),
                      perOccurrence, 25);
        });
        // 2. Zero quantity.
        const auto zeroQuantity = [](const AuditItem &i) { return i.quantity == 0.0; };
        const int zeroQuantities = countOf(zeroQuantity);
        eachItem(zeroQuantity, [&](const AuditItem &i) {
            AddScored(repair ? ItemScore(estimateType, 10, 5, scoping, true,
                                         counted(QStringLiteral("Quantity equal zero"), zeroQuantities), i)
                             : ItemScore(estimateType, 10, 102, scoping, true,
                                         QStringLiteral("Items with Quantity equal to zero"), i),
                      perOccurrence, 25);
        });
    }
    if (scored && repair) {
        // 3. Square foot equal 1.
        const auto squareFoot = [](const AuditItem &i) { return i.uom == QLatin1String("SF"); };
        const int squareFeet = countOf(squareFoot);
        eachItem([&](const AuditItem &i) { return squareFoot(i) && IsWithin(0.001, i.quantity, 1); },
                 [&](const AuditItem &i) {
                     AddScored(ItemScore(estimateType, 10, 6, scoping, false,
                                         counted(QStringLiteral("Square Foot equal 1"), squareFeet), i),
                               perOccurrence, 25);
                 });

        // 4. One item at different prices: the groups of one item number, area and scope of
        // this estimate, in one grouped reading.
        Query2->close();
        // `Unique` is quoted because it is a reserved word in SQL. The smallest and largest unit
        // price tell whether a group's prices differ without reading its items: 4.50 and 5.25
        // differ, two of 4.50 do not.
        Query2->setSql(QStringLiteral("SELECT \"Unique\" AS GUnique, Area, Scope, Estimate, COUNT(*) AS Cnt, "
                                      "MIN(UCTotal) AS MinCost, MAX(UCTotal) AS MaxCost FROM Repairs WHERE Estimate = ") +
                       QString::number(estimateId) +
                       QStringLiteral(" GROUP BY \"Unique\", Area, Scope, Estimate ORDER BY \"Unique\", Scope"));
        Query2->open();
        // The groups are collected first so that the query can be closed before any score row is
        // written.
        std::vector<std::pair<int, int>> priced; // (item number, scope) of each such group, in order
        for (Query2->first(); !Query2->eof(); Query2->next())
            if (integer(*Query2, "Cnt") > 1 && num(*Query2, "MinCost") != num(*Query2, "MaxCost"))
                priced.emplace_back(integer(*Query2, "GUnique"), integer(*Query2, "Scope"));
        Query2->close();
        for (const auto &group : priced)
            eachItem([&](const AuditItem &i) { return i.unique == group.first && i.scope == group.second; },
                     [&](const AuditItem &i) {
                         ScoreRow row = ItemScore(estimateType, 10, 13, scoping, true,
                                                  QStringLiteral("Same Scope with different prices in different in areas"), i);
                         // The unit price is added to the name so that the rows of one item can be
                         // compared. The 'g' format drops trailing zeros, so 12.50 reads (12.5).
                         row.name = TrimSpaces(i.name) + QLatin1Char('(') + QString::number(i.ucTotal, 'g', 15) +
                                    QLatin1Char(')');
                         AddScored(row, perOccurrence, 75);
                     });

        // 5. Areas measured in whole or half feet, each area once in a row.
        QString lastReported;
        for (const AuditItem &i : items) {
            // The comparison is with the last area reported, which works because the reading order
            // keeps an area's items together: items in Kitchen, Kitchen, Bath give at most two
            // rows.
            if (!IsEvenDimension(i.length, i.width) || i.location == lastReported)
                continue;
            ScoreRow row{estimateType, 10, 18, scoping, true,
                         QStringLiteral("Area dimensions in even or half foot increments")};
            row.location = TrimSpaces(i.location);
            row.detail = QStringLiteral("Dim: ") + DimensionText(i.length) + QStringLiteral(" x ") + DimensionText(i.width);
            AddScored(row, perOccurrence, 50);
            // Kept as read, not trimmed, because the next items' untrimmed locations are compared
            // with it.
            lastReported = i.location;
        }
    }

    // 6. Salvage, for every type.
    const QString salvageCategory = QStringLiteral("Salvage");
    const orv::db::Table &e = *EstTable;
    if (repair) {
        // The user's own figure replaces the computed one when the override flag is set.
        const double v = flag(e, "ORSalvage") ? num(e, "UserSalvage") : num(e, "Salvage");
        // The audit columns are set before `MakeScores` is looked at, so the audit table gets them
        // even when no scores are wanted.
        SetAudit("Salvage", v);
        SetAudit("NUM_SALVAGE_ITEMS", 0);
        if (MakeScores && !IsWithin(0.001, v, 0)) {
            ScoreRow row{estimateType, 19, 0, salvageCategory, false, QStringLiteral("Salvage Amount")};
            row.value = v;
            AddScored(row, QStringLiteral("Yes"), 0);
        }
    } else {
        // Every item of the estimate that carries salvage is counted.
        const int n = int(std::count_if(items.begin(), items.end(), [](const AuditItem &i) { return i.salvage > 0; }));
        const double salvage = num(e, "Salvage"), rcv = num(e, "RCV");
        SetAudit("Salvage", salvage);
        SetAudit("NUM_SALVAGE_ITEMS", n);
        if (MakeScores && n > 0) {
            AddScored({estimateType, 19, 0, salvageCategory, false,
                       counted(QStringLiteral("Number of times salvage used"), n)},
                      QStringLiteral("Count"), 0);
            // The total must not be 0 because it divides. Salvage of 50 on a total of 2000 is
            // shown as [2.500000%].
            if (!IsWithin(0.001, salvage, 0) && !IsWithin(0.001, rcv, 0))
                AddScored({estimateType, 19, 1, salvageCategory, false,
                           QStringLiteral("Percentage of Salvage compared to total") + QStringLiteral(" [") +
                               QString::asprintf("%f%%", salvage / rcv * 100) + QLatin1Char(']')},
                          QStringLiteral("Percent"), 0);
        }
    }
    // Past this point the type is a repair or a contents one, so each `else` of a `repair` test
    // below means contents.
    if (!scored)
        return;

    // 7. Overhead and profit.
    const double rcv = num(e, "RCV");
    const bool incO = flag(e, "IncO"), incP = flag(e, "IncP");
    if (repair && !IsWithin(0.001, rcv, 0)) {
        // Overhead and profit of 1100 each on a total of 10000 make 22 percent and score 75
        // points; exactly 21 does not. The test uses the unrounded figure, so 21.04 is reported
        // although its text shows 21.0.
        const double pct = (num(e, "O_RCV") + num(e, "P_RCV")) * 100 / rcv;
        if (pct > 21)
            AddScored({estimateType, 11, 0, QStringLiteral("Overhead and Profit"), false,
                       QStringLiteral("Overhead and Profit > 21% of estimate") + QStringLiteral("[Percent: ") +
                           QString::asprintf("%.1f", pct) + QLatin1Char(']')},
                      QStringLiteral("Yes"), 75);
    }
    if (contents && (incO || incP))
        AddScored({estimateType, 11, 1, QStringLiteral("OH&&P"), false,
                   QStringLiteral("Overhead and Profit included in estimate")},
                  QStringLiteral("Yes"), 75);

    // 8. Sales tax.
    const QString salesTax = QStringLiteral("Sales Tax");
    const QString yes = QStringLiteral("Yes");
    const auto taxRow = [&](int sub, const char *text) {
        AddScored({estimateType, 12, sub, salesTax, false, QLatin1String(text)}, yes, 75);
    };
    if (repair) {
        // The tax conditions are independent of each other, so one estimate can collect several of
        // these rows at 75 points each.
        if (flag(e, "IncLab"))
            taxRow(1, "Sales tax applied to labor");
        if (!flag(e, "IncMat"))
            taxRow(1, "Sales tax not applied to materials");
        if (incO || incP)
            taxRow(3, "Sales tax applied to OH&&P");
    } else {
        for (const AuditItem &i : items) {
            if (i.isGroup)
                continue;
            const bool noTax = IsWithin(0.001, i.stAmount, 0);
            // Scope 2 without tax gives the first finding and scope 5 with tax the second. A scope
            // outside 1 to 8 gives neither.
            if (i.scope >= 1 && i.scope <= 3 && noTax)
                AddScored(ItemScore(estimateType, 12, 1, salesTax, true,
                                    QStringLiteral("Sales tax not applied to scope 1, 2, or 3"), i),
                          yes, 75);
            else if (i.scope >= 4 && i.scope <= 8 && !noTax)
                AddScored(ItemScore(estimateType, 12, 2, salesTax, true,
                                    QStringLiteral("Sales tax applied to scopes 4, 5, 6, 7 or 8"), i),
                          yes, 75);
        }
        if (incO || incP)
            taxRow(3, "Sales tax applied to OH&&P");
        // The method is reported only while the `ORSt` flag is off, and a method other than these
        // three writes no row.
        if (!flag(e, "ORSt")) {
            switch (integer(e, "NewStMethod")) {
            case -2: taxRow(4, "All Sales Tax included in RCV"); break;
            case -3: taxRow(4, "All Sales Tax included in ACV"); break;
            case -5: taxRow(5, "Only Depreciated Sales tax included in Claim total"); break;
            default: break;
            }
        }
    }

    if (repair) {
        // 9. Waste.
        const QString waste = QStringLiteral("Waste");
        // The item averages must be written out before the trade averages are built, because the
        // second build clears the list.
        BuildItemWastePercents(estimateId);
        for (const WastePercentItem &w : WasteItems) {
            ScoreRow row{estimateType, 13, 0, waste, true, QStringLiteral("Average as percent of scope quantity")};
            // The item's name goes into the location column here, since an average over several
            // areas has no single location.
            row.location = TrimSpaces(w.Name);
            row.name = QStringLiteral("N/A");
            // The percentage is cut to a whole number before the band is looked up, so 15.9 is
            // banded as 15.
            AddScoreBand(row, WasteBand(int(std::trunc(w.WastePercent))));
        }
        BuildTradeWastePercents(estimateId);
        // Made once outside the loop so that the trade tables are not opened again for each row.
        TradeNameReader tradeNames(CurrentCostDatabaseDir);
        for (const WastePercentItem &w : WasteItems) {
            ScoreRow row{estimateType, 13, 1, waste, true, QStringLiteral("Average % of waste by trade and subtrade")};
            // Without a cost-database folder there are no names to look up, so the numbers stand
            // in, as in "Trade: 3  SubTrade: 7".
            row.name = CurrentCostDatabaseDir.isEmpty()
                           ? QStringLiteral("Trade: ") + QString::number(w.Trade) + QStringLiteral("  SubTrade: ") +
                                 QString::number(w.SubTrade)
                           : tradeNames.name(w.Trade, w.SubTrade);
            // The average is stored unrounded as the row's value, and the row adds no points.
            row.value = w.WastePercent;
            AddScored(row, perOccurrence, 0);
        }
        eachItem([](const AuditItem &i) { return i.waste > 0.0 && i.scope == 1; }, [&](const AuditItem &i) {
            AddScored(ItemScore(estimateType, 13, 2, waste, true, QStringLiteral("Waste included on Scope 1"), i), yes,
                      50);
        });
    } else {
        // 10. The contents scopes' shares of the estimate.
        for (int scope = 4; scope <= 9; ++scope)
            ScoreScopeUsage(estimateId, estimateType, rcv, scope);
        // 11. Whole-dollar prices.
        eachItem([](const AuditItem &i) { return IsWithin(0.001, i.rcv, std::trunc(i.rcv)); },
                 [&](const AuditItem &i) {
                     // An item at 25.00 is written and one at 25.40 is not. An RCV of 0 is a whole
                     // amount as well, so such an item gets this row in addition to its zero-cost
                     // row.
                     ScoreRow row = ItemScore(estimateType, 17, 6, QStringLiteral("Pricing"), true,
                                              QStringLiteral("Pricing with even dollars (no cents)"), i);
                     row.value = i.rcv;
                     AddScored(row, QStringLiteral("Count"), 10);
                 });
    }
}

} // namespace orv::audit
