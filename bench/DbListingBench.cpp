// The line item database listing of a cost database of 50,000 catalogue items (about
// 100,000 priced scopes in 10 trades of 5 subtrades) with all three levels, every scope and
// every trade, to a PDF file: with the dialog's default details (trade names), and with
// every detail.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "controls/ModalRunner.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "platform/report/ReportExport.h"
#include "pricing/DbListing.h"
#include "printing/Mtprtq.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

// Times the line item listing from its options dialog to a finished PDF file, over one generated
// cost database shared by both benchmarks. The database is built on first use, before the timed
// loop, and made the current one through the global DBRegistry. Nobody sits at the screen, so
// listToPdf installs a modal runner that fills in the dialog and takes it off again afterwards.
// The two benchmarks differ only in whether every detail is switched on.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// A value that is not a number reads as 0 and gives a database without items. The sizes named at
// the top hold for the default.
const int kItems = qEnvironmentVariableIsSet("ORV_BENCH_ITEMS") ? qEnvironmentVariableIntValue("ORV_BENCH_ITEMS") : 50000;

struct ListedDatabase {
    QTemporaryDir dir;
    QString root, dbDir, gmtDir;
    QObject owner;

    ListedDatabase()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        // Blocks of 50: a level-1 heading, then 7 level-2 items each followed by 6 level-3
        // items; the level-2 and level-3 items are priced in two scopes.
        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> items;
        int level1 = 0, level2 = 0;
        // With 50,000 rows this makes 1,000 headings, 7,000 level-2 and 42,000 level-3 items,
        // hence 2 * 49,000 = 98,000 price rows.
        for (int i = 0; i < kItems; ++i) {
            const int unique = i + 1, inBlock = i % 50;
            if (inBlock == 0) {
                level1 = unique;
                reps.push_back({double(unique), unique, 1, 0, QStringLiteral("Category %1").arg(unique)});
                continue;
            }
            // True at places 1, 8, 15 up to 43 of a block. Place 1 follows the heading directly,
            // so level2 is always set anew before a level-3 item of the block uses it as parent.
            const bool isLevel2 = (inBlock - 1) % 7 == 0;
            if (isLevel2)
                level2 = unique;
            reps.push_back({double(unique), unique, isLevel2 ? 2 : 3, isLevel2 ? level1 : level2,
                            QStringLiteral("Item %1").arg(unique), 2, 0b110, isLevel2 ? 0x0001 : 0x0081});
            // The trade changes with every row and the subtrade with every ten. For i = 57 the
            // trade is 8 and the subtrade 1 + 5 % 5 = 1.
            const int trade = 1 + i % 10, subtrade = 1 + (i / 10) % 5;
            items.push_back({unique, 1 + i % 3, 0.35, 0, 0.05, QStringLiteral("LAB1"), false, false, false, 4, trade, subtrade});
            // The second value runs from 6 to 9 here and from 1 to 3 in the row above, so the two
            // rows of an item never share it.
            items.push_back({unique, 6 + i % 4, 3.10, 0.05, 0.04, QStringLiteral("CRP1"), false, false, false, 4, trade,
                             subtrade, 0, QStringLiteral("Bench Book")});
        }
        dbDir = orv::test::makeCostDatabase(root, QStringLiteral("db.large"), QStringLiteral("Large"), reps, items,
                                            {{QStringLiteral("LAB1"), 33, 22}, {QStringLiteral("CRP1"), 51.1, 34}});
        gmtDir = QDir(dbDir).filePath(QStringLiteral("gmt.0"));
        orv::bench::fill(dbDir, "TRADES.DB", 10, [](orv::db::Table &t, int i) {
            orv::bench::set(t, "Trade", i + 1);
            orv::bench::set(t, "Name", QStringLiteral("Trade %1").arg(i + 1));
        });
        // Five subtrades to a trade: i = 7 gives trade 2, subtrade 3. Together with the trades
        // above, this names the numbers that the price rows use.
        orv::bench::fill(dbDir, "SUBTRADE.DB", 50, [](orv::db::Table &t, int i) {
            orv::bench::set(t, "Trade", 1 + i / 5);
            orv::bench::set(t, "Subtrade", 1 + i % 5);
            orv::bench::set(t, "Name", QStringLiteral("Subtrade %1").arg(i + 1));
        });
        // The tables are complete by now; the registry must exist before Select, and the database
        // must be selected before it is loaded.
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        DBRegistry->Select(QStringLiteral("Large"), QStringLiteral("Prices"));
        KVWSetupPropertyEnvironment(&owner);
        LoadDatabase(true);
    }
};

ListedDatabase &database()
{
    static ListedDatabase db;
    return db;
}

void listToPdf(benchmark::State &state, bool everyDetail)
{
    ListedDatabase &db = database();
    const QString file = QDir(db.dir.path()).filePath(QStringLiteral("listing.pdf"));
    TDBReportSystem system;
    // Sends the report to the file in place of asking for a printer setup.
    system.setupDialog = TDBReportSystem::pdfFileSetup(file);
    // Called with each dialog that would otherwise wait for the user. The buttons are pressed as a
    // user would press them, and any dialog other than the listing's options is rejected, so an
    // unexpected one cannot hold up the run.
    orv::controls::SetModalRunner([everyDetail](QDialog &d) {
        auto *options = qobject_cast<TToolPrintDLG *>(&d);
        if (!options)
            return int(QDialog::Rejected);
        options->BSelectLevels->click();
        options->BSelectScopes->click();
        if (everyDetail)
            options->BSelectOptions->click();
        options->BitBtn6Click();
        return int(QDialog::Accepted);
    });
    bool ok = true;
    // The call stands before "&& ok" so that the listing runs in every round, even after one has
    // failed, while a failure is still remembered.
    for (auto _ : state)
        ok = RunLineItemListing(nullptr, db.dbDir, db.gmtDir, &system) && ok;
    // The runner is global and would otherwise stay in force for later dialogs.
    orv::controls::SetModalRunner({});
    QFile pdf(file);
    pdf.open(QIODevice::ReadOnly);
    // Counts page objects in the raw file. The character after "Page" must not be an s, which
    // leaves out the "/Type /Pages" nodes of the page tree.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    // Latin-1 turns each byte into one character, so the binary parts of the file do not disturb
    // the search.
    state.counters["pages"] = double(QString::fromLatin1(pdf.readAll()).count(page));
    state.counters["items"] = LoadedDbCount;
    if (!ok)
        state.SkipWithError("the listing did not run");
    QFile::remove(file);
}

void BM_DbListingToPdf(benchmark::State &state)
{
    listToPdf(state, false);
}
BENCHMARK(BM_DbListingToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DbListingEveryDetailToPdf(benchmark::State &state)
{
    listToPdf(state, true);
}
BENCHMARK(BM_DbListingEveryDetailToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
