// The dBase layer at the sizes the handheld and the vendor deliver:
//   - writing the handheld's claim table of 50,000 rows and its index of four tags;
//   - taking a vendor model table of 200,000 rows (57 fields) into an engine table;
//   - packing and re-indexing the five handheld claim tables, 20,000 rows together with
//     one in ten deleted, with their twenty tags.

#include "QtBenchMain.h"

#include "platform/dbase/DbfTable.h"
#include "platform/dbase/DbfTakeIn.h"
#include "platform/dbase/MdxIndex.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orv::dbase;

namespace {

// Measures writing, taking in and packing dBase files, with tables generated here. Field lists are
// put together from short descriptions, rowFor derives each value from the row and column number,
// and writeTable turns both into a file, so every run works on the same data. The write benchmark
// times that generation too, while the other two prepare their source files once, in
// function-local statics, outside the measured loop. Packing changes its input and therefore works
// on fresh copies.
DbfField f(const char *name, char type, int width, int decimals = 0)
{
    return DbfField{QLatin1String(name), type, width, decimals};
}

// A row for `fields` that differs from row to row in every field.
std::vector<QVariant> rowFor(const QList<DbfField> &fields, int i)
{
    static const QStringList words{"Smith", "Jones", "Brown", "Müller", "Garcia", "Olsen", "Nguyen", "Kowalski"};
    std::vector<QVariant> row;
    row.reserve(size_t(fields.size()));
    for (int k = 0; k < fields.size(); ++k) {
        const DbfField &d = fields[k];
        switch (d.type) {
        // For row 5, column 1 this is words[6] and 5 * 31, "Nguyen 155". The text is cut to the
        // field width, so a one-character field keeps just "N".
        case 'C': row.emplace_back(QStringLiteral("%1 %2").arg(words[(i + k) % words.size()]).arg(i * 31 % 100000).left(d.width)); break;
        case 'L': row.emplace_back((i + k) % 2 == 0); break;
        // Dates repeat after 5,000 rows, which keeps them within about fourteen years of the
        // start.
        case 'D': row.emplace_back(QDate(2001, 1, 1).addDays(i % 5000)); break;
        default:
            // Values with decimals stay at or below 99,999 * 0.25 = 24999.75. That takes eight
            // characters, the width of the narrowest decimal field used here, DEPR.
            if (d.decimals > 0)
                row.emplace_back((i * 7 + k) % 100000 * 0.25);
            else
                row.emplace_back((i * 13 + k) % (d.width >= 10 ? 1000000 : 1000));
        }
    }
    return row;
}

// Writes `rows` generated records, numbering the first field from firstId upwards. A field list
// must therefore not be empty, and the claim tables all begin with their ID or CLAIMID. The file
// is complete only after finish(), so indexing, copying or reopening it has to wait until this
// returns.
void writeTable(const QString &path, const QList<DbfField> &fields, int rows, int firstId = 1)
{
    DbfWriter w(path, fields);
    for (int i = 0; i < rows; ++i) {
        std::vector<QVariant> row = rowFor(fields, i);
        row[0] = firstId + i; // ID or CLAIMID: unique
        w.append(row);
    }
    w.finish();
}

// Each pair is a tag name and its key expression, which may be a bare field name or a dBase
// formula.
QList<MdxTag> tags(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<MdxTag> out;
    for (const auto &[name, expression] : list)
        out << MdxTag{QLatin1String(name), QLatin1String(expression)};
    return out;
}

// The widths add up to 673, and with the deletion flag byte of a dBase record one row takes 674
// bytes: about 33.7 MB for 50,000 rows. The names used as keys in claimTags() must stay in this
// list.
QList<DbfField> claimFields()
{
    return {f("CLAIMID", 'N', 10), f("VERSION", 'N', 10), f("BOXID", 'N', 10), f("CLAIMNO", 'C', 24), f("USRCLAIM", 'C', 24),
            f("POLICYNO", 'C', 30), f("LOSSTYPE", 'C', 24), f("TYPEPOL", 'C', 24), f("LSTREET", 'C', 100), f("LCITY", 'C', 30),
            f("LSTATE", 'C', 2), f("LZIP", 'C', 10), f("LDATE", 'C', 40), f("PLASTNM", 'C', 40), f("PFIRSTNM", 'C', 18),
            f("PINIT", 'C', 1), f("PTYPE", 'C', 14), f("PPREFIX", 'C', 4), f("PSTREET", 'C', 100), f("PCITY", 'C', 30),
            f("PSTATE", 'C', 10), f("PZIP", 'C', 10), f("PCOUNTY", 'C', 24), f("PHOMEPH", 'C', 16), f("PWORKPH", 'C', 16),
            f("PWORKEXT", 'C', 6), f("PFAX", 'C', 16), f("COMPID", 'N', 10), f("KVACLAIM", 'N', 10), f("USERID", 'N', 10)};
}

// Built once and shared by the write benchmark and the handheld claim table, so a tag added here
// changes the figures of both.
const QList<MdxTag> &claimTags()
{
    static const QList<MdxTag> t = tags({{"TAG_CID", "CLAIMID"}, {"TAG_CNO", "CLAIMNO"}, {"TAG_PNO", "POLICYNO"}, {"TAG_PLST", "PLASTNM"}});
    return t;
}

void BM_WriteClaimTableWithFourTags(benchmark::State &state)
{
    constexpr int kRows = 50000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CB_Claims.dbf"));
    for (auto _ : state) {
        // Each round writes the same path again. The index comes second because its keys are taken
        // from the finished table.
        writeTable(path, claimFields(), kRows);
        writeIndex(path, claimTags());
    }
    state.counters["rows"] = kRows;
    state.counters["dbf_MB"] = double(QFileInfo(path).size()) / 1e6;
    // The index is expected beside the table under the same base name; if it were missing, the
    // size would read as 0.
    state.counters["mdx_MB"] = double(QFileInfo(dir.filePath(QStringLiteral("CB_Claims.mdx"))).size()) / 1e6;
}
BENCHMARK(BM_WriteClaimTableWithFourTags)->Unit(benchmark::kMillisecond)->Iterations(3);

// The vendor's electronics table: its named columns and twenty feature code/choice pairs.
QList<DbfField> vendorFields()
{
    QList<DbfField> fields{f("CAT", 'C', 1), f("TYPE", 'C', 4), f("MFG", 'C', 5), f("MFGDESC", 'C', 30), f("TYPEDESC", 'C', 30),
                           f("MODEL", 'C', 20), f("YR", 'C', 4), f("LIST", 'N', 10, 2), f("QCOST", 'N', 10, 2),
                           f("REPL", 'C', 20), f("NDR", 'C', 1), f("UPDATED", 'D', 8), f("ACTIVE", 'L', 1),
                           f("ROWID", 'N', 10), f("SCNX", 'C', 3), f("CODE", 'C', 4), f("NOTES", 'C', 60)};
    // Adds C1, F1, C2, F2 and so on up to F20: 17 named columns + 40 = 57 fields. A record is 362
    // bytes long with its deletion flag, about 72 MB for 200,000 rows.
    for (int n = 1; n <= 20; ++n) {
        fields << DbfField{QStringLiteral("C%1").arg(n), 'C', 4, 0};
        fields << DbfField{QStringLiteral("F%1").arg(n), 'C', 3, 0};
    }
    return fields;
}

void BM_TakeInVendorTable(benchmark::State &state)
{
    constexpr int kRows = 200000;
    // Declared before dbf, whose initialiser writes into this folder. Both are static, so the
    // large table is written once however often the benchmark is entered, and the file lasts until
    // the program ends.
    static QTemporaryDir source;
    static const QString dbf = [] {
        const QString path = source.filePath(QStringLiteral("Query.dbf"));
        writeTable(path, vendorFields(), kRows);
        return path;
    }();
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each round, so the engine table is always created from nothing and
        // never meets the one of the round before.
        QTemporaryDir work;
        state.ResumeTiming();
        const DbfTakenIn taken = takeInDbf(dbf, work.path(), QStringLiteral("Query"));
        // A short count would make the time look better than it is, so the result is marked as an
        // error.
        if (taken.rows != kRows)
            state.SkipWithError("the table was not taken in whole");
    }
    state.counters["rows"] = kRows;
    state.counters["dbf_MB"] = double(QFileInfo(dbf).size()) / 1e6;
}
BENCHMARK(BM_TakeInVendorTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// One table of the packing benchmark: its file name without extension, its fields, the tags to
// rebuild and the number of rows before packing.
struct HandheldTable {
    const char *name;
    QList<DbfField> fields;
    QList<MdxTag> tags;
    int rows;
};

// The field that writeTable numbers stands first in each list. Every plain tag key and every name
// inside a key formula has to match a field of its own table.
std::vector<HandheldTable> handheldTables()
{
    QList<DbfField> estimates{f("ID", 'N', 10), f("CLAIMID", 'N', 10), f("TYPE", 'N', 10), f("DESCR", 'C', 40),
                              f("REPAIRDB", 'C', 30), f("PRICETB", 'C', 30), f("AGE", 'N', 10), f("ECOAGE", 'N', 10),
                              f("ROOFAGE", 'N', 10), f("EDATE", 'C', 10), f("LOCSTATE", 'C', 2), f("LOCZIP3", 'C', 5),
                              f("LFMAT", 'N', 10, 2), f("LFLABOR", 'N', 10, 2), f("LFEQUIP", 'N', 10, 2)};
    QList<DbfField> areas{f("ID", 'N', 10), f("ESTID", 'N', 10), f("ORDERID", 'N', 10), f("PARENTID", 'N', 10), f("LEVEL", 'N', 10)};
    // Fields are appended in file order, so the flags, the description and the measures below
    // follow the five numeric keys.
    for (const char *flag : {"ISGROUP", "ISROOF", "ISBASE", "ISELEV", "ISLVATED", "ISVAULT", "DRAWME"})
        areas << f(flag, 'L', 1);
    areas << f("DESCR", 'C', 40);
    for (const char *n : {"LOWERPER", "UPPERPER", "FLOORSQ", "WALLSQ", "CEILSQ", "ROOFSQ", "ROOFWST", "LENGTH", "WIDTH",
                          "HEIGHT", "VAULTHT", "VAULTLOC"})
        areas << f(n, 'N', 12, 2);
    areas << f("PIC1", 'N', 10) << f("PIC2", 'N', 10);
    QList<DbfField> roofs{f("ID", 'N', 10), f("AREA", 'N', 10), f("ESTID", 'N', 10), f("CLAIMID", 'N', 10), f("ORDERID", 'N', 10),
                          f("PARENTID", 'N', 10), f("LEVEL", 'N', 10), f("DESCR", 'C', 40), f("SECTION", 'N', 10)};
    for (const char *n : {"M1", "M2", "M3", "M4", "M5", "M6"})
        roofs << f(n, 'N', 12, 2);
    roofs << f("ISVAULT", 'L', 1);
    for (const char *n : {"ROOFSQ", "WALLSQ", "CEILSQ", "FLOORSQ", "UPPERPER", "LOWERPER"})
        roofs << f(n, 'N', 12, 2);
    roofs << f("QUADRANT", 'N', 10) << f("DOORTYPE", 'N', 10) << f("HINGED", 'N', 10) << f("SWINGS", 'N', 10)
          << f("OFFSET", 'N', 12, 2);
    QList<DbfField> repairs{f("ID", 'N', 10), f("UNIQUE", 'N', 10), f("AREA", 'N', 10), f("ESTIMATE", 'N', 10),
                            f("SCOPE", 'N', 10), f("DBLINK", 'L', 1), f("RAWUNITS", 'N', 12, 2), f("WALLS", 'N', 12, 2),
                            f("HEIGHT", 'N', 12, 2), f("QUANTITY", 'N', 12, 2), f("UOM", 'C', 2), f("NAME", 'C', 60),
                            f("DEPR", 'N', 8, 2), f("SALVAGE", 'N', 12, 2), f("AGE", 'N', 10), f("ORDERPCK", 'N', 10),
                            f("NOTES", 'C', 100), f("PRTNOTES", 'L', 1), f("RECOVER", 'L', 1), f("SOURCE", 'C', 30),
                            f("MAKE", 'C', 30), f("MODEL", 'C', 30), f("SERIAL", 'C', 30), f("UCTOTAL", 'N', 12, 2),
                            f("UCLABOR", 'N', 12, 2), f("UCMAT", 'N', 12, 2), f("UCEQUIP", 'N', 12, 2), f("TRADE", 'N', 10),
                            f("SUBTRADE", 'N', 10)};
    // The five tables hold 1,000 + 2,000 + 4,000 + 5,000 + 8,000 = 20,000 rows and 4 + 2 + 4 + 4 +
    // 6 = 20 tags. The formulas add a large constant to a number so that its text keeps one length
    // and sorts as the number does: ESTID 42 becomes "1000042" and comes before 1000's "1001000".
    return {
        {"CB_Claims", claimFields(), claimTags(), 1000},
        {"CB_Estimates", estimates, tags({{"TAG_ID", "ID"}, {"TAG_CLM", "CLAIMID"}}), 2000},
        {"CB_Areas", areas,
         tags({{"TAG_ID", "ID"}, {"TAG_PAR", "PARENTID"}, {"TAG_EST", "ESTID"},
               {"TAG_EID", "ALLTRIM( STR(1000000+ESTID,10,0) )+' '+ALLTRIM(STR(1000000+ID,10,0))"}}),
         4000},
        {"CB_Roofs", roofs, tags({{"TAG_ID", "ID"}, {"TAG_PAR", "PARENTID"}, {"TAG_AREA", "AREA"}, {"TAG_CLM", "CLAIMID"}}), 5000},
        {"CB_RepairTrx", repairs,
         tags({{"TAG_ID", "ID"}, {"TAG_UNI", "UNIQUE"}, {"TAG_AREA", "AREA"}, {"TAG_EST", "ESTIMATE"},
               {"TAG_AUS", "ALLTRIM(STR(1000000+AREA,10,0))+' '+ALLTRIM(STR(10000000+UNIQUE,10,0))+' '+ALLTRIM(STR(100+SCOPE,10,0))"},
               {"TAG_AID", "ALLTRIM(STR(1000000+AREA,10,0))+' '+ALLTRIM(STR(1000+ID,10,0))"}}),
         8000},
    };
}

void BM_PackAndReindexHandheldTables(benchmark::State &state)
{
    static QTemporaryDir source;
    // Prepared once: each table is written and then marked, and these source files are only copied
    // from afterwards.
    static const std::vector<HandheldTable> tables = [] {
        std::vector<HandheldTable> t = handheldTables();
        for (const HandheldTable &table : t) {
            const QString path = source.filePath(QLatin1String(table.name) + QStringLiteral(".dbf"));
            writeTable(path, table.fields, table.rows);
            // Opened anew in each turn of the loop, after writeTable has finished the file, and
            // gone again at the end of the turn, before any copy is made.
            DbfTable changes(path, DbfTable::Mode::ReadWrite);
            // Record numbers count from 1, so records 10, 20, 30 up to the last are marked: 2,000
            // in all five tables. Marked records stay in the file until it is packed.
            for (int recno = 10; recno <= table.rows; recno += 10)
                changes.setDeleted(recno, true);
        }
        return t;
    }();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // packTable rewrites its file, so each round needs copies that still hold the deleted
        // records. QFile::copy does not overwrite, which a new empty folder makes unnecessary.
        QTemporaryDir work;
        for (const HandheldTable &table : tables) {
            const QString name = QLatin1String(table.name) + QStringLiteral(".dbf");
            QFile::copy(source.filePath(name), work.filePath(name));
        }
        // Reset in each round so that the counter shows one round and not the sum: 20,000 - 2,000
        // = 18,000 rows.
        rows = 0;
        state.ResumeTiming();
        for (const HandheldTable &table : tables)
            rows += packTable(work.filePath(QLatin1String(table.name) + QStringLiteral(".dbf")), table.tags);
    }
    state.counters["rows_kept"] = rows;
}
BENCHMARK(BM_PackAndReindexHandheldTables)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // No widgets are used here, so the core application is enough.
    return runQtBenchmarks<QCoreApplication>(argc, argv);
}
