// The estimate audit on a claim whose building estimate holds 5,000 line items in 200 areas
// (half of them with waste, 300 with changed unit costs, 50 minimum charges) and whose
// contents estimate holds 2,000 more (with two supplements): the score table and the
// statistics built, and all three audit files with a cost database's trade tables; and the Estimate Evaluation window over a score file of 10,000
// rows, loaded and shown as its tree.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "audit/ClaimScore.h"
#include "audit/DataMine.h"
#include "audit/tests/ScoreFile.h"
#include "foundation/DemoClaim.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "platform/core/MessageService.h"
#include "platform/db/MemTable.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

// Times the audit build and the score window on data made once per benchmark. Two benchmarks each
// keep an AuditedClaim of their own, whose constructor writes the contents estimate, then alters
// the building items, then makes a small cost database. They run a new TForm_DataMine over the
// claim folder in each pass, one with the cost database folders and one without. The third
// benchmark needs no claim: it writes a score file straight away and loads it into a new
// TForm_ClaimScore each time.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

struct AuditedClaim {
    QTemporaryDir dir;
    orv::ScopedMessageRecorder messages;

    AuditedClaim()
    {
        MakeDemoEstimateClaim(dir.path(), 200, 25);
        const QString folder = dir.path();
        const TemplateTable *history = findTemplateTable(TemplatePlace::Empty, QStringLiteral("History.db"));
        // The demo claim may already hold this table, and then it is left as it is.
        if (!orv::db::tableExists(folder, QStringLiteral("History.db")))
            orv::db::createTable(folder, QStringLiteral("History.db"), templateLayout(*history));

        // The contents estimate: 2,000 items in 20 rooms, replacing two earlier versions.
        orv::db::Table areas(folder, QStringLiteral("Areas.db"));
        areas.open();
        for (int a = 0; a < 20; ++a) {
            areas.append();
            // The ids 90000 to 90019 are the ones the contents items below use as their Area,
            // which puts 100 items in each room.
            areas.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(90000 + a);
            areas.fieldByName(QStringLiteral("OrderID"))->setAsInteger(90000 + a);
            areas.fieldByName(QStringLiteral("EstimateID"))->setAsInteger(kDemoContentsEstimateId);
            areas.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Contents room %1").arg(a));
            areas.post();
        }
        areas.close();
        orv::db::Table repairs(folder, QStringLiteral("Repairs.db"));
        repairs.open();
        {
            // The inner block ends the batch before the table is closed; the batch must not
            // outlive the open table.
            orv::db::BulkWrite batch(repairs);
            // A third of the items have no original: item 3 gets Unique 100003 and OrigUnique 0,
            // while item 4 gets 200004 and 504. Every seventh, starting with item 0, has a
            // DBQuantity of 3 against a Quantity of 2, so 286 items differ from their database
            // quantity.
            for (int i = 0; i < 2000; ++i) {
                repairs.append();
                const auto set = [&repairs](const char *f, const QVariant &v) {
                    repairs.fieldByName(QLatin1String(f))->setValue(v);
                };
                set("Estimate", kDemoContentsEstimateId);
                set("Unique", i % 3 == 0 ? 100000 + i : 200000 + i);
                set("OrigUnique", i % 3 == 0 ? 0 : 500 + i);
                set("Area", 90000 + i % 20);
                set("Scope", 4 + i % 4);
                set("RCV", 25.0 + i);
                set("Quantity", 2.0);
                set("DBQuantity", i % 7 == 0 ? 3.0 : 2.0);
                set("Depreciation", i % 2 ? 5.0 : 0.0);
                set("UOM", QStringLiteral("SF"));
                set("Name", QStringLiteral("Contents item %1").arg(i));
                set("OrderPicked", double(i));
                repairs.post();
                // Called after the post, so the batch counts a row only once it is written.
                batch.rowDone();
            }
        }
        repairs.close();
        orv::db::Table estimates(folder, QStringLiteral("Estimate.db"));
        estimates.open();
        // The second version has the first as its parent. The RCV comes from the id: 1000 for 9001
        // and 2000 for 9002.
        for (const auto &[id, parent] : {std::pair{9001, 0}, {9002, 9001}}) {
            estimates.append();
            estimates.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(id);
            estimates.fieldByName(QStringLiteral("EstimateType"))->setAsInteger(1000);
            estimates.fieldByName(QStringLiteral("ParentID"))->setAsInteger(parent);
            estimates.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Contents"));
            estimates.fieldByName(QStringLiteral("RCV"))->setAsFloat(1000.0 * (id - 9000));
            estimates.post();
        }
        // Completes the chain from the contents estimate to 9002 to 9001, whose ParentID 0 ends
        // it. The link is made only when the demo claim's contents estimate is found.
        if (estimates.locate(QStringLiteral("UniqueTransaction"), {kDemoContentsEstimateId})) {
            estimates.edit();
            estimates.fieldByName(QStringLiteral("ParentID"))->setAsInteger(9002);
            estimates.post();
        }
        estimates.close();

        // The building estimate's items: half with waste, 300 with changed unit costs, 50
        // minimum charges spread over five trades.
        repairs.open();
        {
            orv::db::BulkWrite batch(repairs);
            // k counts building items alone, because the contents items are passed over before it
            // is raised. The patterns below therefore don't depend on how the two estimates are
            // mixed in the table.
            int k = 0, overridden = 0;
            for (repairs.first(); !repairs.eof(); repairs.next()) {
                if (repairs.fieldByName(QStringLiteral("Estimate"))->asInteger() != kDemoBuildingEstimateId)
                    continue;
                repairs.edit();
                const auto set = [&repairs](const char *f, const QVariant &v) {
                    repairs.fieldByName(QLatin1String(f))->setValue(v);
                };
                // Even items get one of 20 waste values, from 0.1 at k = 0 to 2.0 at k = 38, and
                // then the values repeat.
                if (k % 2 == 0)
                    set("Waste", 0.1 + (k % 40) * 0.05);
                // Of 5,000 items, 313 have a k divisible by 16, so the cap is what holds the
                // number to 300; the last one changed is k = 4784. All of these are even and so
                // have waste too.
                if (k % 16 == 0 && overridden < 300) {
                    ++overridden;
                    set("DBUCMaterial", 10.0);
                    set("UCMaterial", 12.5);
                }
                // Picks k = 50, 150 and so on up to 4950, which is 50 items. None of these is
                // divisible by 4, so none of them is also among the items with changed unit costs.
                if (k % 100 == 50) {
                    set("Scope", 8);
                    set("Trade", 1 + k % 5);
                    set("SubTrade", k % 3);
                }
                repairs.post();
                batch.rowDone();
                ++k;
            }
        }
        repairs.close();

        // Both tables are created from the current layouts, but only TRADES.DB gets rows;
        // SUBTRADE.DB stays empty.
        for (const char *name : {"TRADES.DB", "SUBTRADE.DB"})
            orv::db::createTable(costDb.path(), QLatin1String(name),
                                 currentLayout(SchemaGroup::CostDb, *findSchema(SchemaGroup::CostDb, QLatin1String(name))));
        orv::db::Table trades(costDb.path(), QStringLiteral("TRADES.DB"));
        trades.open();
        for (int t = 1; t <= 5; ++t) {
            trades.append();
            trades.fieldByName(QStringLiteral("Trade"))->setAsInteger(t);
            trades.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Trade %1").arg(t));
            trades.post();
        }
        trades.close();
    }
    // Although declared below the constructor, this member is initialised before the constructor's
    // body runs, so the folder exists when the tables are put into it.
    QTemporaryDir costDb;
};

void BM_BuildScoresAndStatistics(benchmark::State &state)
{
    // Built on the first call only and outside the loop, so neither making the claim nor later
    // calls by the library add to the measured time.
    static AuditedClaim claim;
    for (auto _ : state) {
        // A new engine in each pass, so no state in the object carries over and making it is timed
        // as well.
        orv::audit::TForm_DataMine engine;
        if (engine.Build_DataMine_File(1, QStringLiteral("Audit"), claim.dir.path(), {QString(), QString(), QString()},
                                       false, true, true))
            state.SkipWithError("the build failed");
    }
}
BENCHMARK(BM_BuildScoresAndStatistics)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_BuildAllThreeAuditFiles(benchmark::State &state)
{
    static AuditedClaim claim;
    for (auto _ : state) {
        orv::audit::TForm_DataMine engine;
        // Unlike the benchmark above, this gives the cost database as the first and third folder
        // and sets the first flag. A true result counts as failure.
        if (engine.Build_DataMine_File(1, QStringLiteral("Audit"), claim.dir.path(),
                                       {claim.costDb.path(), QString(), claim.costDb.path()}, true, true, true))
            state.SkipWithError("the build failed");
        // The recorder keeps its texts from pass to pass, so a message shown at any point since
        // the claim was made fails the run.
        if (!claim.messages->texts().isEmpty())
            state.SkipWithError("the build showed a message");
    }
}
BENCHMARK(BM_BuildAllThreeAuditFiles)->Unit(benchmark::kMillisecond)->MinTime(3);

// A score file of 10,000 rows: groups of 25 detailed rows under the three estimate types.
QString scoreFileOf10000Rows(QTemporaryDir &dir)
{
    orv::test::writeScoreFile(dir.path(), [](orv::db::MemTable &t) {
        const auto set = [&t](const char *f, const QVariant &v) { orv::test::setScoreField(t, f, v); };
        // EstType goes round 2, 9, 8 row by row, while SubCatID and Item change together every 25
        // rows. Rows 0 to 24 are SubCatID 21 with Finding 0, rows 25 to 49 are 22 with Finding 1,
        // and row 175 starts again at 21.
        for (int i = 0; i < 10000; ++i) {
            t.append();
            set("EstType", i % 3 == 0 ? 2 : i % 3 == 1 ? 9 : 8);
            set("CategoryID", 10);
            set("SubCatID", 21 + (i / 25) % 7);
            set("Category", QStringLiteral("Scoping"));
            set("DetailedItem", true);
            set("Item", QStringLiteral("Finding %1").arg((i / 25) % 7));
            set("Location", QStringLiteral("Room %1").arg(i % 200));
            set("Name", QStringLiteral("Line item %1").arg(i));
            set("Value", 10.0 + i);
            set("ScoreParam", QStringLiteral("Per Occurrence"));
            set("Score", 10);
            t.post();
        }
    });
    return dir.path();
}

void BM_ScoreTreeOf10000Rows(benchmark::State &state)
{
    static QTemporaryDir dir;
    // Must follow dir, whose folder it writes to. As a static it writes the 10,000 rows once,
    // however often the function is called.
    static const QString folder = scoreFileOf10000Rows(dir);
    for (auto _ : state) {
        auto form = TForm_ClaimScore::CreateForClaim(nullptr, QStringLiteral("Insured"), QStringLiteral("Policy"),
                                                     QStringLiteral("Claim"), folder);
        // FormShow is called directly, and the tree is read right after it without events being
        // processed in between.
        form->FormShow();
        benchmark::DoNotOptimize(form->Tree->topLevelItemCount());
    }
}
BENCHMARK(BM_ScoreTreeOf10000Rows)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    // The score window is made of widgets, which need a QApplication.
    return runQtBenchmarks<QApplication>(argc, argv);
}
