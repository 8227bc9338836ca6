// The electronic audit and the holdback payment schedule on the retotal benchmark's
// estimate (5,000 line items in 200 rooms) with reference tables of 100 excess groups and
// 200 overlap pairs: every detection of the audit (RunChecks in its worst case, when no
// check finds anything before the last), the printed audit with 200 findings to PDF, the
// schedule built and shown, and the summary after one tick.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DemoClaim.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "settlement/AuditReferenceTables.h"
#include "settlement/Est_Checks.h"
#include "settlement/Payments.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

struct ReviewedClaim {
    QTemporaryDir dir;
    QString claimDir, dbFolder;
    orv::db::Table claims, estimate;
    orv::ScopedMessageRecorder messages;
    std::unique_ptr<TKVWDBRegistry> registry;

    ReviewedClaim()
    {
        const QString root = dir.path();
        orv::db::Session::instance().setAlias(kDataRootAlias, root);
        CurrentUserName = QStringLiteral("BENCH");
        claimDir = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD/2.KVW"));
        MakeDemoEstimateClaim(claimDir, 200, 25);
        orv::db::Table claimTable(root, QStringLiteral("CLAIMS.DB"));
        MakeRootTable(claimTable, true);
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("CLAIMS.DB"));
        claims.open();
        claims.append();
        claims.fieldByName(QStringLiteral("Claimdir"))->setValue(QStringLiteral("KVWUSER/1.KVD"));
        claims.fieldByName(QStringLiteral("ClaimSubdir"))->setValue(QStringLiteral("2.KVW"));
        claims.fieldByName(QStringLiteral("ClaimNumber"))->setValue(QStringLiteral("BENCH-1"));
        claims.post();
        FolderTable = &claims;
        estimate.setDatabaseName(claimDir);
        estimate.setTableName(QStringLiteral("Estimate.db"));
        estimate.open();
        estimate.locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId});
        EstimateTable = &estimate;

        dbFolder = MakeDemoCostDatabase(root);
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        registry->Select(QLatin1String(kDemoCostDbName), QLatin1String(kDemoGmtName));
        DBRegistry = registry.get();
        CreateAuditReferenceTables(dbFolder);
        {
            // 100 groups of five items each, over a quantity that no item reaches.
            TableRows names(dbFolder, "Excess_Names.DB");
            TableRows items(dbFolder, "Excess_Items.DB");
            for (int g = 1; g <= 100; ++g) {
                names.add({{"MacroID", g}, {"MacroName", QStringLiteral("Group %1").arg(g)}, {"NumOver", 1000.0}});
                for (int i = 0; i < 5; ++i)
                    items.add({{"MacroID", g}, {"UID", g * 37 + i}});
            }
        }
        {
            // 200 pairs of groups whose items never meet in one room.
            TableRows pairs(dbFolder, "OverLapN.DB");
            TableRows items(dbFolder, "OverLapS.DB");
            for (int p = 1; p <= 200; ++p) {
                pairs.add({{"UID_1", 2 * p}, {"Name_1", QStringLiteral("First %1").arg(p)}, {"UID_2", 2 * p + 1},
                           {"Name_2", QStringLiteral("Second %1").arg(p)}});
                items.add({{"MacroID", 2 * p}, {"UID", p * 25 % 5000 + 1}, {"Scope", 2}});
                items.add({{"MacroID", 2 * p + 1}, {"UID", p * 25 % 5000 + 2}, {"Scope", 9}});
            }
        }
        // Receipts on every fourth item, so that they are marked for payment.
        orv::db::Query update(claimDir, QStringLiteral("UPDATE Repairs SET SpentAmt = 10 WHERE \"Unique\" % 4 = 0"));
        update.execSql();
        ReplaceCurrentEstimate(&estimate);
        CurrentEstimate->Build(claimDir);
    }

    // Sets the quantity of the first `n` items to 0 (the findings of the printed audit) or
    // back to 10.
    void setZeroQuantities(int n, bool zero)
    {
        orv::db::Query update(claimDir, QStringLiteral("UPDATE Repairs SET Quantity = :Q WHERE \"Unique\" <= :N"));
        update.setParam(QStringLiteral("Q"), zero ? 0.0 : 10.0);
        update.setParam(QStringLiteral("N"), n);
        update.execSql();
    }
};

ReviewedClaim &reviewedClaim()
{
    static ReviewedClaim claim;
    return claim;
}

void BM_AllDetections(benchmark::State &state)
{
    reviewedClaim();
    TFrm_Est_Check form;
    bool found = false;
    for (auto _ : state) {
        found = form.HasMissingDimensions() || form.HasZeroQuantities() || form.HasZeroUnitCosts();
        found = form.HasUnexemptZeroDepreciation() || found;
        found = form.HasHighValueItems() || found;
        found = form.HasOverlaps() || found;
        // Every item of the scaled rooms differs from its (zero) computed quantity; this
        // check runs last here so that the ones before it are not skipped.
        found = form.HasComputedQuantityDifferences() || found;
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_AllDetections)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RunChecks(benchmark::State &state)
{
    reviewedClaim();
    TFrm_Est_Check form;
    for (auto _ : state)
        benchmark::DoNotOptimize(form.RunChecks());
}
BENCHMARK(BM_RunChecks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrintedAuditToPdf(benchmark::State &state)
{
    ReviewedClaim &claim = reviewedClaim();
    claim.setZeroQuantities(200, true);
    const QString pdf = QDir(claim.dir.path()).filePath(QStringLiteral("audit.pdf"));
    int pages = 0;
    for (auto _ : state) {
        TFrm_Est_Check form;
        for (QCheckBox *b : form.findChildren<QCheckBox *>())
            b->setChecked(b == form.CB_Zero_Quant);
        form.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
        form.Btn_PrintClick();
        pages = form.PageNumber - 1;
    }
    claim.setZeroQuantities(200, false);
    state.counters["pages"] = pages;
    state.counters["pdf_kb"] = double(QFile(pdf).size()) / 1024;
}
BENCHMARK(BM_PrintedAuditToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScheduleBuiltAndShown(benchmark::State &state)
{
    reviewedClaim();
    int items = 0;
    for (auto _ : state) {
        TForm_Payments form;
        form.show();
        QCoreApplication::processEvents();
        items = int(form.ItemNodes().size());
        form.close();
    }
    state.counters["items"] = items;
}
BENCHMARK(BM_ScheduleBuiltAndShown)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TickSummary(benchmark::State &state)
{
    reviewedClaim();
    TForm_Payments form;
    form.show();
    QCoreApplication::processEvents();
    QTreeWidgetItem *node = nullptr;
    for (QTreeWidgetItem *n : form.ItemNodes())
        if (n->flags() & Qt::ItemIsUserCheckable) {
            node = n;
            break;
        }
    for (auto _ : state) {
        node->setCheckState(pcArea, node->checkState(pcArea) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        QCoreApplication::processEvents();
    }
    state.counters["marked"] = form.MarkedCount;
}
BENCHMARK(BM_TickSummary)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
