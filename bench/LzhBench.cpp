// The compressed table container over 10 MB of table text: a memory table of warehouse
// command rows saved as text, then compressed into the container and decompressed from
// it; also the whole save and load of that table through its compression hooks.

#include "platform/db/MemTable.h"
#include "platform/db/TableText.h"
#include "platform/lzh/LhcStream.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

using namespace orv::db;

// Used for the sample and for the table it is loaded back into, so both have the same fields in
// the same order. Both callers run it before they open the table.
void define(MemTable &t)
{
    t.addField(QStringLiteral("ClaimID"), FieldType::Long);
    t.addField(QStringLiteral("Description"), FieldType::Alpha, 60);
    t.addField(QStringLiteral("Trade"), FieldType::Alpha, 3);
    t.addField(QStringLiteral("Quantity"), FieldType::Number);
    t.addField(QStringLiteral("RCV"), FieldType::Money);
    t.addField(QStringLiteral("Entered"), FieldType::Date);
    t.addField(QStringLiteral("Locked"), FieldType::Logical);
    t.addField(QStringLiteral("Notes"), FieldType::Memo);
}

// A table whose text form is about 10 MB (the "text MB" counter says how much).
MemTable &sampleTable()
{
    // Made on the first call and never deleted, so the table stays valid until the process ends,
    // whatever the order in which other statics are destroyed.
    static MemTable *table = [] {
        auto *t = new MemTable;
        define(*t);
        t->open();
        // The fixed seed repeats the same sequence of numbers, so text size and compression can be
        // compared between runs. Adding or reordering a draw below changes the rows that follow.
        QRandomGenerator random(7);
        const char *const items[] = {"Drywall - hung, taped, floated, ready for paint", "R&R Carpet pad",
                                     "Paint the walls - 2 coats", "Baseboard - 3 1/4\"", "Detach & reset toilet",
                                     "Seal the floor (shellac)", "Tear out wet drywall, bag for disposal"};
        const char *const trades[] = {"DRY", "FCC", "PNT", "FNC", "PLM", "CLN", "DMO"};
        const int rows = 87000;
        for (int row = 0; row < rows; ++row) {
            // One draw picks the description and the trade code together, so index 1 always pairs
            // the carpet pad with FCC. The bound 7 has to match the length of both arrays.
            const int pick = int(random.bounded(7u));
            t->append();
            // Forty rows in a row share a claim: rows 0 to 39 get 100000, and the last row, 86999,
            // gets 102174. The repetition is part of what the compressor sees.
            t->fieldByName(QStringLiteral("ClaimID"))->setAsInteger(100000 + row / 40);
            t->fieldByName(QStringLiteral("Description"))->setAsString(QString::fromLatin1(items[pick]));
            t->fieldByName(QStringLiteral("Trade"))->setAsString(QString::fromLatin1(trades[pick]));
            // Drawn in hundredths and then divided, so quantities have two decimals, from 0.00 to
            // 499.99; the amounts below reach 199,999.99 in the same way.
            t->fieldByName(QStringLiteral("Quantity"))->setAsFloat(random.bounded(50000) / 100.0);
            t->fieldByName(QStringLiteral("RCV"))->setAsFloat(random.bounded(20000000) / 100.0);
            t->fieldByName(QStringLiteral("Entered"))->setAsDate(QDate(2024, 1, 1).addDays(random.bounded(365)));
            t->fieldByName(QStringLiteral("Locked"))->setAsBoolean(pick % 2);
            // Rows whose number is a multiple of 3 keep an empty note, so 58,000 of the 87,000
            // rows have one. The line break inside the note makes the saved text handle a value of
            // more than one line.
            if (row % 3)
                t->fieldByName(QStringLiteral("Notes"))
                    ->setAsString(QStringLiteral("Per the adjuster's inspection\r\nsee photo %1").arg(row % 97));
            t->post();
        }
        return t;
    }();
    return *table;
}

// Saved once and kept. The first call has to come while the sample has no compression hook, or the
// kept text would not be plain; main makes that call before the benchmarks run.
QByteArray tableText()
{
    static const QByteArray text = [] {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        saveTableText(sampleTable(), out, mtfSaveData | mtfSaveBlobs);
        return out.data();
    }();
    return text;
}

// Compressed once and kept, so the decompression benchmark does not pay for it when it calls this
// before its loop.
QByteArray container()
{
    static const QByteArray packed = [] {
        // QBuffer needs a pointer to a byte array that can be changed, so it gets this local copy;
        // the copy shares its data with the kept text until one of them is written to.
        QByteArray plain = tableText();
        QBuffer in(&plain);
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        orv::lzh::CompressLHC(in, out);
        return out.data();
    }();
    return packed;
}

void BM_CompressLHC(benchmark::State &state)
{
    QByteArray plain = tableText();
    QBuffer in(&plain);
    in.open(QIODevice::ReadOnly);
    qint64 packed = 0;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        orv::lzh::CompressLHC(in, out);
        packed = out.size();
    }
    // The rate counts bytes of plain text, not of the container, so it can be set beside the
    // decompression rate.
    state.SetBytesProcessed(state.iterations() * plain.size());
    state.counters["text MB"] = double(plain.size()) / 1e6;
    state.counters["container MB"] = double(packed) / 1e6;
}
// Repeats until at least three seconds have been measured, so the number of passes follows from
// the speed of the machine.
BENCHMARK(BM_CompressLHC)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_DecompressLHC(benchmark::State &state)
{
    QByteArray packed = container();
    QBuffer in(&packed);
    in.open(QIODevice::ReadOnly);
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        orv::lzh::DecompressLHC(in, out);
        benchmark::DoNotOptimize(out.size());
    }
    // Uses the size of the text that comes out, not of the packed input, for the same measure as
    // the compression benchmark.
    state.SetBytesProcessed(state.iterations() * tableText().size());
}
BENCHMARK(BM_DecompressLHC)->Unit(benchmark::kMillisecond)->MinTime(3);

// The table saved through its save hook and loaded back into a table with the same fields.
void BM_HookedSaveAndLoad(benchmark::State &state)
{
    MemTable &source = sampleTable();
    // Set on the shared sample table, so it stays in force for other users of that table until it
    // is cleared after the loop.
    source.onCompressSave = orv::lzh::CompressLHC;
    for (auto _ : state) {
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        saveTableText(source, file, mtfSaveData | mtfSaveBlobs);
        // A new table in each pass, so rows do not add up. The load hook, the fields and the open
        // all come before the load.
        MemTable target;
        target.onDecompressLoad = orv::lzh::DecompressLHC;
        define(target);
        target.open();
        // The save leaves the position at the end of the buffer; without going back the load would
        // find nothing to read.
        file.seek(0);
        loadTableText(target, file);
        benchmark::DoNotOptimize(target.recordCount());
    }
    // Gives the shared table back without a hook, so a later save of it writes plain text again.
    source.onCompressSave = nullptr;
}
BENCHMARK(BM_HookedSaveAndLoad)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    // No widgets are used here, so a QCoreApplication is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    tableText(); // the sample is made before the clock runs
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
