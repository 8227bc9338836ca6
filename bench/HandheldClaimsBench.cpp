// Claims between the desktop and the handheld with a claim whose building estimate holds
// 5,000 line items (areas each holding every item of the demonstration building
// database once, two sections an area):
//   - sending it to the handheld's local claim tables (the claim row and the estimate, its
//     areas, sections and line items in the handheld's numbering); the estimate sent
//     again replaces the one sent before;
//   - taking the handheld's copy back into the desktop claim: the desktop estimate
//     cleared and every line item added from the loaded cost database.
// The connection's own file copies are measured by the handheld tables' benchmark.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "appcore/NewDocumentRecords.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "handheld/CEIO.h"
#include "handheld/MainPDA.h"
#include "handheld/PDATransfer.h"
#include "handheld/SyncDialog.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

void add(orv::db::Table &t, std::initializer_list<std::pair<const char *, QVariant>> values)
{
    t.append();
    for (const auto &[name, value] : values)
        t.fieldByName(QLatin1String(name))->setValue(value);
    t.post();
}

// A data root with the demonstration databases, one drawer and claim 1 holding the
// estimate, the transfer window's claim tables open in the work folder.
class Stage {
public:
    explicit Stage(int lineItems)
    {
        orv::setMessageService(std::make_unique<orv::RecordingMessageService>());
        qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
        const QString root = m_dir.filePath(QStringLiteral("root"));
        NewDataRoot made;
        made.folder = root;
        made.demoCostDatabase = true;
        MakeNewDataRoot(made);
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        GetAliasDir(QStringLiteral("none"));
        m_registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        DBRegistry = m_registry.get();
        KVWSetupPropertyEnvironment(&m_owner);
        RegisterEstimatingServices();
        CurrentUserID = 1;
        CurrentUserRecNo = 1;
        CurrentAccessLevel = 10;

        const QString drawer = ResolvePath(root, QStringLiteral("KVWUSER")) + QStringLiteral("/D1.KVD");
        m_claimDir = drawer + QStringLiteral("/C1.KVW");
        QDir().mkpath(m_claimDir);
        {
            orv::db::Table boxes(root, QStringLiteral("Boxes.db"));
            boxes.open();
            add(boxes, {{"BoxID", 1}, {"BoxName", QStringLiteral("Mine")}, {"UserID", 1}, {"DataPath", QStringLiteral("D1.KVD")}});
        }
        m_claims = std::make_unique<orv::db::Table>(root, QStringLiteral("Claims.db"));
        m_claims->open();
        add(*m_claims, {{"ClaimID", 1}, {"BoxID", 1}, {"UserID", 1}, {"ClaimNumber", QStringLiteral("F-1")},
                        {"ClaimDir", QStringLiteral("KVWUSER/D1.KVD")}, {"ClaimSubDir", QStringLiteral("C1.KVW")},
                        {"DateOfLoss", QDate(2024, 3, 4)}});
        FolderTable = m_claims.get();
        FolderTable->first();
        EnsureClaimTables(m_claimDir);
        EnsureEstimateTables(m_claimDir);
        {
            orv::db::Table estimate(m_claimDir, QStringLiteral("Estimate.db"));
            estimate.open();
            add(estimate, {{"UniqueTransaction", 50}, {"EstimateType", 2}, {"Description", QStringLiteral("House")},
                           {"DatabaseName", QLatin1String(kDemoCostDbName)}, {"GMTName", QLatin1String(kDemoGmtName)},
                           {"DateOfEstimate", QDate(2024, 3, 5)}});
            orv::db::Table areas(m_claimDir, QStringLiteral("Areas.db"));
            orv::db::Table roofs(m_claimDir, QStringLiteral("Roofs.db"));
            orv::db::Table repairs(m_claimDir, QStringLiteral("Repairs.db"));
            areas.open();
            roofs.open();
            repairs.open();
            // An area holds a database item once per scope: the catalogue's items of
            // level 2 with their Replace scope, as many areas as the lines need.
            std::vector<int> uniques;
            {
                DBRegistry->Select(QLatin1String(kDemoCostDbName), QLatin1String(kDemoGmtName));
                orv::db::Table reps(DBRegistry->GetDatabaseDir(), QStringLiteral("REPS.DB"));
                reps.open();
                for (reps.first(); !reps.eof(); reps.next())
                    if (reps.fieldByName(QStringLiteral("Level"))->asInteger() == 2)
                        uniques.push_back(reps.fieldByName(QStringLiteral("Unique"))->asInteger());
            }
            const int perArea = int(uniques.size());
            const int areaCount = std::max(1, (lineItems + perArea - 1) / perArea);
            int made = 0;
            for (int a = 0; a < areaCount; ++a) {
                add(areas, {{"UniqueTransaction", 1000 + a}, {"EstimateID", 50}, {"Description", QStringLiteral("Room %1").arg(a)},
                            {"HighestCustom", 100000}, {"HighestSplit", 200000}, {"Height", 8.0}, {"WallSQFT", 320.0}});
                for (int s = 0; s < 2; ++s)
                    add(roofs, {{"Sequence", 5000 + a * 2 + s}, {"Area", 1000 + a}, {"M1", 10.0}});
                for (int i = 0; i < perArea && made < lineItems; ++i, ++made)
                    add(repairs, {{"Estimate", 50}, {"Area", 1000 + a}, {"Unique", uniques[size_t(i)]}, {"Scope", 2},
                                  {"Quantity", 10.0 + i}, {"Trade", 1}, {"SubTrade", 1}, {"OrderPicked", double(i)}});
            }
        }

        RegisterHandheldTransferWindow();
        m_main = std::make_unique<QWidget>();
        m_window = TCEIO::CreateForMainForm(m_main.get());
        EnsureHandheldWorkFolder();
        MakeEmptyClaimTables(HandheldWorkFolder());
        m_window->SetTableFolder(HandheldWorkFolder());
        m_window->OpenTables();
        m_window->Hooks->OnRefresh = {};
        orv::controls::SetModalRunner([](QDialog &d) {
            if (auto *sync = qobject_cast<TsyncDialog *>(&d)) {
                sync->show();
                sync->btnOK->click();
                sync->hide();
                return sync->result();
            }
            return int(QDialog::Rejected);
        });
    }
    ~Stage()
    {
        orv::controls::SetModalRunner({});
        delete m_window;
        FolderTable = nullptr;
        m_claims.reset();
        KVWShutDownPropertyEnvironment();
        DBRegistry = nullptr;
    }

    // The handheld's claim, moved to its Open drawer and made the dragged one.
    void DragHandheldClaim()
    {
        TCEIO &w = *m_window;
        w.tblCBClaims->first();
        w.tblCBClaims->edit();
        w.tblCBClaims->fieldByName(QStringLiteral("BOXID"))->setAsInteger(kHandheldOpenBox);
        w.tblCBClaims->post();
        w.xqryCBClaims->setParam(QStringLiteral("SecurityLevel"), 10);
        w.tsPDAChange(0);
        MainPDAHook->NewToDesktop = false;
        MainPDAHook->DesktopDrawerTab = 0;
    }
    // The line items with a unit cost from the database (every one taken back).
    int PricedLines() const
    {
        orv::db::Query q(m_claimDir, QStringLiteral("SELECT COUNT(*) AS N FROM Repairs WHERE UCTotal > 0 AND LinkedToDatabase = TRUE"));
        q.open();
        return q.fieldByName(QStringLiteral("N"))->asInteger();
    }
    int DesktopLines() const
    {
        orv::db::Query q(m_claimDir, QStringLiteral("SELECT COUNT(*) AS N FROM Repairs"));
        q.open();
        return q.fieldByName(QStringLiteral("N"))->asInteger();
    }

private:
    QTemporaryDir m_dir;
    QObject m_owner;
    QString m_claimDir;
    std::unique_ptr<TKVWDBRegistry> m_registry;
    std::unique_ptr<orv::db::Table> m_claims;
    std::unique_ptr<QWidget> m_main;
    TCEIO *m_window = nullptr;
};

void BM_SendClaimToHandheld(benchmark::State &state)
{
    Stage stage(int(state.range(0)));
    for (auto _ : state)
        MainPDAHook->SendClaimsToHandheld();
    state.counters["lines"] = double(CEIO->tblCBRepairTrx->recordCount());
}
BENCHMARK(BM_SendClaimToHandheld)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReceiveClaimFromHandheld(benchmark::State &state)
{
    Stage stage(int(state.range(0)));
    MainPDAHook->SendClaimsToHandheld();
    stage.DragHandheldClaim();
    for (auto _ : state)
        MainPDAHook->ReceiveHandheldClaim(nullptr);
    state.counters["lines"] = double(stage.DesktopLines());
    state.counters["priced"] = double(stage.PricedLines());
}
BENCHMARK(BM_ReceiveClaimFromHandheld)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
