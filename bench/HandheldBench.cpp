// The handheld's tables at the sizes a desktop gives them:
//   - writing CB_Reps of 50,000 rows with its four tags;
//   - the price database export's database and GMT conversion of the demonstration
//     databases plus a cost database of 50,000 catalogue rows;
//   - packing and re-indexing the five claim tables holding 20,000 line items (one row in
//     ten deleted) with their twenty tags;
//   - the transfer work of "Transfer Claims" and "Done" with a folder device and those
//     tables: the five tables down, packed and re-indexed, and the five with their indexes
//     back up.

#include "QtBenchMain.h"

#include "appcore/Edition.h"

#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "handheld/ExportDBsToPDA.h"
#include "handheld/HandheldPriceTables.h"
#include "handheld/HandheldTables.h"
#include "handheld/MainPDA.h"
#include "handheld/PDATransfer.h"
#include "platform/device/Device.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/dbase/DbfTable.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Times the handheld table code on generated data: writing a table, converting price databases,
// packing after deletions, and a round trip of the claim tables through a folder that acts as the
// device. rowsFor builds rows from a table's own layout for the writing, packing and transfer
// benchmarks; the conversion uses a generated cost catalogue instead. Each benchmark works in its
// own temporary folder. The conversion also sets process-wide state, namely the message service,
// the data root alias and DBRegistry, and clears the last of these at its end.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// Rows for a layout that differ in every field.
HandheldRows rowsFor(const HandheldTableLayout &layout, int count)
{
    HandheldRows rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        std::vector<QVariant> row;
        int k = 0;
        for (const orv::dbase::DbfField &f : layout.fields) {
            // Values come from the row number i and the field number k, so runs repeat exactly.
            // For i = 10 and k = 3, text is "Row 310 3" cut to the field's width, a logical is
            // false, a number with decimals is 73 * 0.25 = 18.25 and a whole number is 133.
            switch (f.type) {
            case 'C': row.emplace_back(QStringLiteral("Row %1 %2").arg(i * 31 % 99991).arg(k).left(f.width)); break;
            case 'L': row.emplace_back((i + k) % 2 == 0); break;
            default: row.emplace_back(f.decimals ? QVariant((i * 7 + k) % 10000 * 0.25) : QVariant((i * 13 + k) % 100000));
            }
            ++k;
        }
        // Replaces the first field with a running number from 1, so it is unique within the table;
        // the layout must have at least one field.
        row[0] = i + 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

void BM_WriteReps(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The rows are made before the loop, so only the writing is timed.
    const HandheldRows rows = rowsFor(RepsTable(), int(state.range(0)));
    for (auto _ : state)
        WriteHandheldTable(folder, RepsTable(), rows, QString());
}
BENCHMARK(BM_WriteReps)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportConversion(benchmark::State &state)
{
    orv::setMessageService(std::make_unique<orv::RecordingMessageService>());
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    NewDataRoot made;
    made.folder = root;
    made.demoCostDatabase = true;
    MakeNewDataRoot(made);
    orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
    GetAliasDir(QStringLiteral("none"));
    std::vector<orv::test::RepRow> reps;
    std::vector<orv::test::ItemRow> items;
    orv::test::generateCatalogue(int(state.range(0)), reps, items);
    orv::test::makeCostDatabase(root, QStringLiteral("DB.0"), QStringLiteral("ORVANE Commercial/Residential"), reps, items, {},
                                QStringLiteral("Pellworth Book Company (PWB) July, 2004"));
    // Ties the catalogue database to its GMT: the section and the value must be the same two names
    // passed to makeCostDatabase above.
    orv::IniFile(QDir(root).filePath(QStringLiteral("GMTNames.ini")))
        .writeString(QStringLiteral("ORVANE Commercial/Residential"), QStringLiteral("GMT"),
                     QStringLiteral("Pellworth Book Company (PWB) July, 2004"));
    // Created after the databases and the ini entry are on disk. DBRegistry only points at this
    // local object, so it has to be reset before the function returns.
    TKVWDBRegistry registry(root, QString(), QString(), QString(), QString());
    DBRegistry = &registry;
    QObject owner;
    KVWSetupPropertyEnvironment(&owner);
    {
        // The inner block destroys the form while the property environment and the registry still
        // exist; both are taken down after it.
        TForm_ExportToPDA form;
        for (auto _ : state) {
            form.ConvertDatabases();
            form.Btn_ConvertGMTsClick();
        }
    }
    KVWShutDownPropertyEnvironment();
    DBRegistry = nullptr;
}
BENCHMARK(BM_ExportConversion)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PackClaimTables(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const int lines = int(state.range(0));
    // Matched by position to the layouts from HandheldTables(), so the order and the number of
    // entries must agree with it. An argument of 20,000 gives 200, 200, 1,000, 2,000 and 20,000
    // rows.
    const int counts[] = {lines / 100, lines / 100, lines / 20, lines / 10, lines}; // claims, estimates, areas, sections, lines
    for (auto _ : state) {
        // Packing removes the deleted rows, so the tables are written and marked afresh for each
        // pass with the timer paused; otherwise later passes would find nothing to remove.
        state.PauseTiming();
        int t = 0;
        for (const HandheldTableLayout *layout : HandheldTables()) {
            WriteHandheldTable(folder, *layout, rowsFor(*layout, counts[t++]), QString());
            orv::dbase::DbfTable table(layout->tablePath(folder), orv::dbase::DbfTable::Mode::ReadWrite);
            // Record numbers start at 1, so a table of 200 rows loses records 1, 11, up to 191,
            // which is 20 of them.
            for (int r = 1; r <= table.recordCount(); r += 10)
                table.setDeleted(r, true);
        }
        state.ResumeTiming();
        for (const HandheldTableLayout *layout : HandheldTables())
            PackHandheldTable(folder, *layout);
    }
}
BENCHMARK(BM_PackClaimTables)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransferClaimsAndDone(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString device = dir.path() + QStringLiteral("/device");
    const QString data = QStringLiteral("\\Orvane\\Data\\");
    // The same folder as data, but as a path on this machine: data is written the device's way and
    // resolved by FolderDevice under its root.
    const QString deviceData = device + QStringLiteral("/Orvane/Data/");
    const QString local = dir.path() + QStringLiteral("/work/");
    QDir().mkpath(deviceData);
    QDir().mkpath(local);
    const int lines = int(state.range(0));
    const int counts[] = {lines / 100, lines / 100, lines / 20, lines / 10, lines};
    int t = 0;
    for (const HandheldTableLayout *layout : HandheldTables())
        WriteHandheldTable(deviceData, *layout, rowsFor(*layout, counts[t++]), QString());
    TPDATransfer transfer(std::make_unique<orv::device::FolderDevice>(device));
    // The third argument of CopyFile gives the direction: 1 brings a file from the device, 0 sends
    // one to it. From the second pass on, the download reads what the previous pass sent back.
    for (auto _ : state) {
        // "Transfer Claims": the tables only.
        for (const HandheldTableLayout *layout : HandheldTables())
            if (!transfer.CopyFile(data, local, 1, layout->name + QStringLiteral(".dbf")))
                state.SkipWithError("download failed");
        // "Done": every table changed, packed, re-indexed and sent with its index.
        ReindexHandheldTables(local);
        // Must follow the re-indexing: only .dbf files were brought down, so the .mdx files sent
        // here are the ones it made locally. That makes ten copies up against five down.
        for (const HandheldTableLayout *layout : HandheldTables())
            for (const char *ext : {".dbf", ".mdx"})
                if (!transfer.CopyFile(local, data, 0, layout->name + QLatin1String(ext)))
                    state.SkipWithError("upload failed");
    }
}
BENCHMARK(BM_TransferClaimsAndDone)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
