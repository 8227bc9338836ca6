/*
 * Builds a claim on disk from fixed formulas, so each run measures the same rows, and leaves it
 * open and retotalled. The constructor creates the tables, fills them, opens those that stay open,
 * points the global table and estimate pointers at its own members and then retotals. Those
 * pointers do not own anything, so the object has to outlive the code that uses them. Benchmarks
 * normally share one instance through largeEstimate(), and what one of them changes stays for the
 * next. Screens that find the claim through the data root need placeInDataRoot() called after
 * construction.
 */
#pragma once
// The estimate of the estimate benchmarks: 5,000 line items in 200 areas (ten groups of
// nineteen rooms, and ten rooms at the top), with excluded trades, add-ons and coverages,
// made in a temporary claim folder; CurrentEstimate and EstimateTable stand on it. The
// edited room may be given more of the line items than the others.

#include "BenchTables.h"

#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/TemplateTables.h"
#include "foundation/Schemas.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace bench {

constexpr int kAreas = 200;
constexpr int kGroups = 10;
// With 200 areas this gives 5,000 line items, the total that is kept even when one room is given a
// larger share.
constexpr int kItemsPerArea = 25;
constexpr int kCoverages = 6;

// The result of findSchema is dereferenced directly, so the name must be one that exists in the
// given group: Claims.db, for example, has to be asked for with SchemaGroup::Root, not with the
// default.
inline void makeTable(const QString &folder, const char *name, SchemaGroup group = SchemaGroup::Claim)
{
    orv::db::createTable(folder, QLatin1String(name),
                         currentLayout(group, *findSchema(group, QLatin1String(name))));
}

using orv::bench::set;

// The order of the members matters. They are destroyed from last to first, so the totals go before
// the tables they were given, and the tables go before the temporary folder, which removes its
// files when it is destroyed.
struct LargeEstimate {
    QTemporaryDir dir;
    QString claimDir;
    orv::db::Table estimate, claims, repairs;
    std::unique_ptr<TKVWEstimate> totals;
    // Area 100. It is set before the constructor body runs, which uses it both to share out the
    // line items and to limit the open repairs table.
    int editedArea = kAreas / 2;

    // With `roomItems`, the edited room holds that many of the line items and the others
    // share the rest; without, every area holds kItemsPerArea.
    explicit LargeEstimate(int roomItems = 0)
    {
        claimDir = QDir(dir.path()).filePath(QStringLiteral("claim"));
        const QString root = QDir(dir.path()).filePath(QStringLiteral("root"));
        QDir().mkpath(claimDir);
        QDir().mkpath(root);
        for (const char *t : {"Estimate.db", "Areas.db", "Repairs.db", "Trades.db", "Addons.db", "Coverage.db"})
            makeTable(claimDir, t);
        makeTable(root, "Claims.db", SchemaGroup::Root);

        // Rows 0 to 2 have parent 0 and rows 3 to 5 parent 1. The limit falls with the row number:
        // 250,000 for row 0, 125,000 for row 1, 62,500 for row 3.
        orv::bench::fill(claimDir, "Coverage.db", kCoverages, [](orv::db::Table &t, int i) {
            set(t, "Parent", i < 3 ? 0 : 1);
            set(t, "LimitType", i < 3 ? 1 : 2);
            set(t, "LimitAmount", 250000.0 / (i + 1));
            set(t, "LimitParent", i < 3 ? 0 : 1);
            set(t, "DeductibleType", i == 0 ? 1 : i < 3 ? 3 : 2);
            set(t, "DeductibleAmount", 1000.0);
            set(t, "DeductibleParent", 1);
        });
        // The one estimate row. Its UniqueTransaction 1 is the EstimateID that the areas, trades
        // and add-ons below carry.
        orv::bench::fill(claimDir, "Estimate.db", 1, [](orv::db::Table &t, int) {
            set(t, "UniqueTransaction", 1);
            set(t, "EstimateType", 2);
            set(t, "OrigEstType", 2);
            set(t, "Description", QStringLiteral("Main house"));
            set(t, "ApplyCoverage", true);
            set(t, "Coverage", 1);
            set(t, "UseOnForms", true);
            set(t, "IsOPVariable", true);
            set(t, "IsOPCumulative", true);
            set(t, "OPBasis", 2);
            set(t, "O_Percent", 10.0);
            set(t, "P_Percent", 10.0);
            set(t, "UseRate", true);
            set(t, "IncMat", true);
            set(t, "IncAddon", true);
            set(t, "SalesTaxRate", 7.25);
        });
        // Areas in tree order: each group is followed by its nineteen rooms, then the
        // rooms at the top.
        orv::bench::fill(claimDir, "Areas.db", kAreas, [](orv::db::Table &t, int i) {
            // (200 - 10) / 10 = 19 rows in a block: the group row itself and the 18 rows after it.
            constexpr int perGroup = (kAreas - 10) / kGroups;
            const int block = i / perGroup;
            const bool inGroups = block < kGroups;
            // The first row of a block is the group and the others take its number as parent. Row
            // i = 19 starts block 1 and gets number 20; row i = 20 gets ParentID 1 * 19 + 1 = 20.
            // From i = 190 the block is 10, so the last ten rows have no parent.
            const bool group = inGroups && i % perGroup == 0;
            set(t, "UniqueTransaction", i + 1);
            set(t, "OrderID", i + 1);
            set(t, "ParentID", inGroups && !group ? block * perGroup + 1 : 0);
            set(t, "IsGroup", group);
            set(t, "EstimateID", 1);
            set(t, "Description", QStringLiteral("Area %1").arg(i + 1));
        });
        constexpr int items = kAreas * kItemsPerArea;
        const int room = editedArea;
        auto areaOf = [roomItems, room](int i) {
            // The even share: items 0 to 24 go to area 1, and item 4999 goes to area 1 + 199 =
            // 200.
            if (roomItems <= 0)
                return 1 + i / kItemsPerArea;
            if (i < roomItems)
                return room;
            // Spreads the remaining items over the numbers 1 to 199; the return below moves those
            // from the room's number upwards by one, so the room gets no more. With 1,000 room
            // items, item 1000 gives 1, and item 4999 gives 199 and so area 200. If the room takes
            // all items, the return above is reached each time and the division by zero never
            // happens.
            const int other = 1 + (i - roomItems) * (kAreas - 1) / (items - roomItems);
            return other >= room ? other + 1 : other;
        };
        orv::bench::fill(claimDir, "Repairs.db", items, [&areaOf](orv::db::Table &t, int i) {
            // Quantities run from 1 to 17, and the amounts below are multiples of them, so an item
            // with quantity 2 has a Mat_RCV of 25.
            const double q = 1 + i % 17;
            set(t, "Unique", 1 + i % 9000);
            set(t, "Area", areaOf(i));
            set(t, "Scope", 1 + i / 9000);
            set(t, "OrderPicked", i);
            set(t, "Name", QStringLiteral("Item %1").arg(i));
            set(t, "Quantity", q);
            set(t, "Mat_RCV", q * 12.5);
            set(t, "Lab_RCV", q * 20.25);
            set(t, "Equip_RCV", q * 1.5);
            set(t, "Mat_DEP", q * 2.5);
            set(t, "Lab_DEP", q * 1.25);
            set(t, "Recoverable", i % 3 != 0);
            set(t, "Trade", i % 25);
            set(t, "SubTrade", (i / 25) % 25);
        });
        // The 40 rows are distinct pairs: trades 0 to 24 with subtrade 0, then 0 to 14 with
        // subtrade 1. One row in four is excluded, ten in all.
        orv::bench::fill(claimDir, "Trades.db", 40, [](orv::db::Table &t, int i) {
            set(t, "EstimateID", 1);
            set(t, "Trade", i % 25);
            set(t, "Subtrade", i / 25);
            set(t, "IsExcluded", i % 4 == 0);
        });
        orv::bench::fill(claimDir, "Addons.db", 6, [](orv::db::Table &t, int i) {
            set(t, "Sequence", i + 1);
            set(t, "EstimateID", 1);
            set(t, "IsVariableCost", i < 3);
            set(t, "Percentage", 2.0 + i);
            set(t, "ApplyTo", 1 + i % 4);
            set(t, "RCV", 150.0);
            set(t, "IsTaxable", i % 2 == 0);
            set(t, "RemProt", i == 5);
        });
        // A local table writes the claim row and is closed before the member table opens the same
        // file.
        orv::db::Table claimRow(root, QStringLiteral("Claims.db"));
        claimRow.open();
        claimRow.append();
        set(claimRow, "ClaimId", 1);
        claimRow.post();
        claimRow.close();

        orv::bench::openTable(claims, root, "Claims.db");
        FolderTable = &claims;
        orv::bench::openTable(estimate, claimDir, "Estimate.db");
        EstimateTable = &estimate;
        totals = std::make_unique<TKVWEstimate>(&estimate);
        CurrentEstimate = totals.get();
        // Takes no arguments and works from the current estimate, so the table and CurrentEstimate
        // have to be set before this call.
        RetotalEstimate();

        repairs.setDatabaseName(claimDir);
        repairs.setTableName(QStringLiteral("Repairs.db"));
        repairs.setIndexName(QStringLiteral("UserOrder"));
        repairs.open();
        // Limits the table to the line items of the edited area, 25 of them with the even share.
        // Code that needs the other areas has to cancel the range first.
        repairs.setRange({editedArea}, {editedArea});
        repairs.first();
    }
};

// Makes the estimate's temporary folder the data root, its claim the current claim, and
// gives it the help-topic table, for the screens that read them.
inline void placeInDataRoot(LargeEstimate &e)
{
    orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), e.dir.path());
    // ClaimDir is stored relative to the data root set above: "claim" under the temporary folder
    // is the claimDir that the constructor filled.
    e.claims.edit();
    set(e.claims, "ClaimDir", QStringLiteral("claim"));
    e.claims.post();
    const QString help = QDir(e.dir.path()).filePath(QStringLiteral("Help"));
    QDir().mkpath(help);
    for (const TemplateTable *t : templateTablesOf(TemplatePlace::Help))
        orv::db::createTable(help, QLatin1String(t->schema.fileName), templateLayout(*t));
}

// One instance for the whole program, built with the even share on the first call. Call it before
// a timed loop, or the first pass also pays for the build.
inline LargeEstimate &largeEstimate()
{
    static LargeEstimate e;
    return e;
}

} // namespace bench
