/*
 * Checks the Paradox reader, writer and take-in against each other and against outside witnesses:
 * a table laid out byte by byte, pxlib's own reader and SQLite read from Python. Sample rows go
 * into an engine table or straight into a ParadoxWriter, come back through ParadoxReader or a
 * converted engine table, and are compared by position with expectSameRows(), which treats blanks
 * and zoneless timestamps as the engine does. The second half damages good files, by chosen edits
 * and by random ones, and expects either a normal read or an EParadoxError naming the file. Each
 * test works in a temporary folder of its own, and folder listings include hidden entries, so that
 * a leftover work folder would show.
 */
#include "platform/paradox/CodePage.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/paradox/TakeIn.h"

#include "platform/db/Field.h"
#include "platform/db/tests/DbFixtures.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/ScopedEnv.h"
#include "platform/testsupport/TestSupport.h"

#include "platform/paradox/PxLib.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace orv::paradox;
using orv::db::FieldDef;
using orv::dbtest::field;
using orv::db::FieldType;
using orv::db::IndexDef;
using orv::db::Table;
using orv::db::TableDef;
using orv::test::readFile;
using orv::test::writeFile;

namespace {

// A table of every field type, keyed on its leading field.
TableDef everyType()
{
    // The order of the fields is relied on elsewhere: everyTypeRows() gives its values by
    // position, the pxlib check finds Name at byte 4 behind the ID, and the BCD case patches the
    // type of the ninth field, Rate.
    TableDef def;
    def.fields << field("ID", FieldType::Autoinc) << field("Name", FieldType::Alpha, 30)
               << field("When", FieldType::Date) << field("At", FieldType::Time)
               << field("Stamp", FieldType::Timestamp) << field("Paid", FieldType::Logical)
               << field("Count", FieldType::Short) << field("Big", FieldType::Long)
               << field("Rate", FieldType::Number) << field("Amount", FieldType::Money)
               << field("Notes", FieldType::Memo, 20) << field("Picture", FieldType::Binary, 0)
               << field("Small Blob", FieldType::Binary, 8);
    IndexDef primary;
    primary.primary = primary.unique = true;
    primary.fields << QStringLiteral("ID");
    def.indexes << primary;
    return def;
}

// Makes a repeatable pattern. As 31 is odd, all 256 byte values occur before the pattern repeats,
// zero bytes among them; someBytes(3, 1) gives 1, 32, 63.
QByteArray someBytes(int n, int seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 31 + seed) % 256);
    return b;
}

// Rows with blanks, code-page characters, long memos and binary values of every length
// that matters (empty, within the record's part, beyond it, many kB).
std::vector<std::vector<QVariant>> everyTypeRows()
{
    std::vector<std::vector<QVariant>> rows;
    // The first value of each row is the number the engine gives by itself, since
    // makeEngineTable() skips autoincrement fields. The IDs must therefore run 1, 2, 3, 4 in the
    // order of the rows. Small Blob holds exactly the 8 bytes its record part has room for.
    rows.push_back({1, QStringLiteral("Müller & Søn – “façade” €5"), QDate(2003, 7, 14), QTime(13, 45, 7, 250),
                    QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)), true, -1234, 2000000000, 3.25, -1234.56,
                    QStringLiteral("short memo"), someBytes(3, 1), someBytes(8, 2)});
    // All fields but the ID are blank, so each type's blank is carried through the whole chain.
    rows.push_back({2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                    QVariant(), QVariant(), QVariant(), QVariant()});
    QString longMemo;
    // Both %1 take the line number. The memo comes to 23,580 characters, far beyond the 20 bytes
    // the record keeps, so its text has to come from the blob file.
    for (int i = 0; i < 700; ++i)
        longMemo += QStringLiteral("Line %1 of the memo, Größe ±%1\r\n").arg(i);
    // The lowest Long used is -2147483647 and not one less: with the sign bit flipped, as
    // handMadeTable() stores it, -2147483648 would be four zero bytes, which is the form of a
    // blank. The same holds for -32767 in the Short field of the next row. Small Blob gets 9
    // bytes, one more than the record keeps.
    rows.push_back({3, QStringLiteral("x"), QDate(1, 1, 1), QTime(0, 0, 0, 1), QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
                    false, 32767, -2147483647, -0.001, 0.0, longMemo, someBytes(20000, 3), someBytes(9, 4)});
    // Name and Notes fill their sizes of 30 and 20 exactly. The single zero byte in Picture must
    // stay a value of length one, while the empty byte string beside it may come back as a blank.
    rows.push_back({4, QStringLiteral("Exactly thirty characters long"), QDate(9999, 12, 31), QTime(23, 59, 59, 999),
                    QDateTime(QDate(1, 1, 1), QTime(0, 0, 1)), true, -32767, 0, 1e300, 99999999.99,
                    QString(20, QLatin1Char('m')), QByteArray(1, '\0'), QByteArray()});
    return rows;
}

// Fills the table through the engine's own append and post, so that exports start from a table
// made the usual way. Values are taken by field position, so a row needs as many values as the
// definition has fields.
void makeEngineTable(const QString &folder, const QString &name, const TableDef &def,
                     const std::vector<std::vector<QVariant>> &rows)
{
    orv::db::createTable(folder, name, def);
    Table t(folder, name);
    t.open();
    for (const auto &row : rows) {
        t.append();
        // An autoincrement field is left to the engine, which numbers the rows as they are posted;
        // the ID in `row` serves only as the expected value later.
        for (int f = 0; f < def.fields.size(); ++f)
            if (def.fields[f].type != FieldType::Autoinc)
                t.fieldByName(def.fields[f].name)->setValue(row[size_t(f)]);
        t.post();
    }
    t.close();
}

std::vector<std::vector<QVariant>> readParadox(const QString &path)
{
    ParadoxReader reader(path);
    std::vector<std::vector<QVariant>> rows;
    reader.readRows([&](const std::vector<QVariant> &values) { rows.push_back(values); });
    return rows;
}

// Collects the rows in the order in which first() and next() walk the table. expectSameRows()
// compares by position, so a change of that order would show up as differing values.
std::vector<std::vector<QVariant>> readEngine(const QString &folder, const QString &name)
{
    Table t(folder, name);
    t.open();
    std::vector<std::vector<QVariant>> rows;
    const TableDef def = t.definition();
    for (t.first(); !t.eof(); t.next()) {
        std::vector<QVariant> row;
        for (const FieldDef &f : def.fields)
            row.push_back(t.fieldByName(f.name)->value());
        rows.push_back(row);
    }
    t.close();
    return rows;
}

// Equal as the engine sees values: a blank is a blank, an empty text or byte string too.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // A null, an empty text and an empty byte string count as the same blank. Zero and false do
    // not, so a 0 that comes back as a null is a difference.
    const auto blank = [](const QVariant &v) {
        return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())
               || (v.typeId() == QMetaType::QByteArray && v.toByteArray().isEmpty());
    };
    if (blank(a) || blank(b))
        return blank(a) && blank(b);
    // Byte strings are compared before the text comparison at the end, because turning them into
    // text would decode them as UTF-8, where different invalid bytes can become the same
    // character.
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    // QDateTime's own comparison goes by the instant. The samples are in local time and the reader
    // answers in UTC, so 23:59:58 on both sides would differ in most zones; date and time are
    // therefore compared apart.
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) // a date and time of no zone
        return a.toDateTime().date() == b.toDateTime().date() && a.toDateTime().time() == b.toDateTime().time();
    // No tolerance is allowed: a Number or Money value has to come back as exactly the same
    // double.
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    // What is left is compared as text, so that an int and a 64-bit integer of the same value are
    // equal although their types differ.
    return a.toString() == b.toString();
}

void expectSameRows(const std::vector<std::vector<QVariant>> &expected, const std::vector<std::vector<QVariant>> &actual)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The two size checks
    // keep the indexing below within both vectors.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(expected[r].size(), actual[r].size()) << "row " << r;
        for (size_t f = 0; f < expected[r].size(); ++f)
            EXPECT_TRUE(sameValue(expected[r][f], actual[r][f]))
                << "row " << r << " field " << f << ": " << expected[r][f].toString().left(60).toStdString()
                << " != " << actual[r][f].toString().left(60).toStdString();
    }
}

// Hidden files and folders are listed too, since the take-in works in a folder whose name starts
// with a dot; one left behind would make the comparison fail. The sorting lets lists taken at
// different times be compared directly.
QStringList filesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// ---------------------------------------------------------------- a table built by hand

void put16(QByteArray &b, int at, quint16 v) { b[at] = char(v); b[at + 1] = char(v >> 8); }
// Least significant byte first, as the numbers of the header are stored: 2 becomes 02 00 00 00.
void put32(QByteArray &b, int at, quint32 v) { for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i)); }
// Most significant byte first, as the values within a record are stored: 0x8000002A becomes 80 00
// 00 2A.
void putBe32(QByteArray &b, int at, quint32 v) { for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * (3 - i))); }

// A Paradox 4 table (keyed on its first field when `keyed`) of four fields (Alpha 10 "Name", Long "Qty", Logical "Paid",
// Date "Due") with two rows in one 1 kB data block, code page 1252, laid out byte by byte.
QByteArray handMadeTable(bool keyed = false)
{
    // The record is 19 bytes long, with the fields at 0, 10, 14 and 15. The array starts out
    // zeroed, so header parts not set below, text padding and blank values need no writing.
    constexpr int kHeader = 0x400, kBlock = 0x400, kRecord = 10 + 4 + 1 + 4;
    QByteArray b(kHeader + kBlock, '\0');
    put16(b, 0x00, kRecord);
    put16(b, 0x02, kHeader);
    // A keyed and an unkeyed table differ here and in the count of key fields at 0x23; both come
    // from `keyed`, so that they agree.
    b[0x04] = keyed ? 0 : 2;
    b[0x05] = 1;   // 1 kB blocks
    put32(b, 0x06, 2); // rows
    put16(b, 0x0A, 1); // blocks in use
    put16(b, 0x0C, 1); // blocks in the file
    put16(b, 0x0E, 1); // first block
    put16(b, 0x10, 1); // last block
    put16(b, 0x21, 4); // fields
    put16(b, 0x23, keyed ? 1 : 0); // key fields
    b[0x39] = 5;       // Paradox 4
    put16(b, 0x6A, 1252);
    // One pair of type code and size per field, in the order of the names further down. The sizes
    // add up to kRecord.
    const uchar types[][2] = {{0x01, 10}, {0x04, 4}, {0x09, 1}, {0x02, 4}};
    int at = 0x78;
    for (const auto &t : types) {
        b[at++] = char(t[0]);
        b[at++] = char(t[1]);
    }
    // The pairs end at 0x80; the 99 bytes skipped here put the first field name at 0xE3.
    at += 4 + 4 * 4 + 79; // the pointers and the table name's space
    for (const char *name : {"Name", "Qty", "Paid", "Due"}) {
        const int n = int(qstrlen(name));
        std::memcpy(b.data() + at, name, size_t(n));
        // The extra byte steps over the zero that ends the name, which is already there in the
        // zeroed array.
        at += n + 1;
    }
    // The data block: next 0, previous 0, (rows - 1) * record size, then the rows.
    const int block = kHeader;
    // With two rows this is 1 * 19 = 19, from which a reader gets the rows back as 19 / 19 + 1 =
    // 2, the same number as in the header.
    put16(b, block + 4, kRecord);
    int rec = block + 6;
    std::memcpy(b.data() + rec, "Caf\xE9", 4);  // "Café" in code page 1252
    // Flipping the sign bit makes the stored bytes sort in numeric order and leaves all zeros free
    // for a blank: 42 becomes 80 00 00 2A, and the -7 of the second row 7F FF FF F9.
    putBe32(b, rec + 10, 42u ^ 0x80000000u);
    b[rec + 14] = char(0x81);
    // Days are counted with 1 January of the year 1 as day 1, whose Julian day is 1721426. 4 March
    // 2001 is Julian day 2451973, so day 730548, stored with the sign bit flipped like a Long.
    putBe32(b, rec + 15, quint32(QDate(2001, 3, 4).toJulianDay() - 1721425) ^ 0x80000000u);
    rec += kRecord;
    std::memcpy(b.data() + rec, "\x80uro", 4);  // "€uro"
    putBe32(b, rec + 10, quint32(-7) ^ 0x80000000u);
    // Here 0x80 is false and 0x81 above is true, so false is distinct from an unset byte. The date
    // after it is left as four zeros and must be read as a null.
    b[rec + 14] = char(0x80);
    return b;
}

} // namespace

TEST(ParadoxCodePage, EveryByteComesBackAndForeignCharactersAreRefused)
{
    // Zero is left out because it ends a text. The other 255 bytes must each give one character
    // and come back unchanged, so no two bytes of a page may share a character, not even the
    // positions a page such as 1252 leaves undefined.
    for (int cp : {437, 850, 852, 1250, 1251, 1252}) {
        QByteArray all;
        for (int i = 1; i < 256; ++i)
            all.append(char(i));
        const QString text = decodeText(all.constData(), int(all.size()), cp);
        ASSERT_EQ(text.size(), 255) << cp;
        EXPECT_EQ(encodeText(text, cp), std::optional<QByteArray>(all)) << cp;
    }
    // The same byte 0xE9 is é in 1252 and Θ in 437, which shows that the page passed in is the one
    // applied.
    EXPECT_EQ(decodeText("\x80\xE9", 2, 1252), QStringLiteral("€é"));
    EXPECT_EQ(decodeText("\x82\xE9", 2, 437), QStringLiteral("éΘ"));
    EXPECT_FALSE(encodeText(QStringLiteral("日本"), 1252).has_value());
    EXPECT_FALSE(isKnownCodePage(932));
}

TEST(ParadoxTable, HandMadeTableIsReadFieldByField)
{
    // As these bytes do not come from ParadoxWriter, a mistake that writer and reader had in
    // common could not hide here.
    orv::test::TempDir dir;
    writeFile(dir.file("HAND.DB"), handMadeTable());
    EXPECT_EQ(tableFileKind(dir.file("HAND.DB")), TableFileKind::Paradox);
    ParadoxReader reader(dir.file("HAND.DB"));
    const TableDef &def = reader.definition();
    ASSERT_EQ(def.fields.size(), 4);
    EXPECT_EQ(def.fields[0].name, QStringLiteral("Name"));
    EXPECT_EQ(def.fields[0].type, FieldType::Alpha);
    EXPECT_EQ(def.fields[0].size, 10);
    EXPECT_EQ(def.fields[1].type, FieldType::Long);
    EXPECT_EQ(def.fields[2].type, FieldType::Logical);
    EXPECT_EQ(def.fields[3].name, QStringLiteral("Due"));
    EXPECT_EQ(def.fields[3].type, FieldType::Date);
    EXPECT_TRUE(def.indexes.isEmpty());
    EXPECT_EQ(reader.codePage(), 1252);
    EXPECT_EQ(reader.rowCount(), 2);
    // The blank date of the second row is expected as a null QVariant, whereas its false must stay
    // a value.
    expectSameRows({{QStringLiteral("Café"), 42, true, QDate(2001, 3, 4)}, {QStringLiteral("€uro"), -7, false, QVariant()}},
                   readParadox(dir.file("HAND.DB")));

    // pxlib, read independently, sees the same layout and values.
    pxdoc_t *px = PX_new();
    ASSERT_EQ(PX_open_file(px, QFile::encodeName(dir.file("HAND.DB")).constData()), 0);
    EXPECT_EQ(PX_get_num_records(px), 2);
    EXPECT_EQ(PX_get_num_fields(px), 4);
    // PX_get_record() fills a buffer supplied by the caller, which has to be of the table's full
    // record size.
    QByteArray rec(PX_get_recordsize(px), '\0');
    ASSERT_NE(PX_get_record(px, 0, rec.data()), nullptr);
    long qty = 0;
    // Qty starts at byte 10, behind the Alpha 10 field. The answer 1 means that a value is there;
    // a blank would give 0.
    EXPECT_EQ(PX_get_data_long(px, rec.data() + 10, 4, &qty), 1);
    EXPECT_EQ(qty, 42);
    PX_close(px);
    PX_delete(px);
}

TEST(ParadoxTable, EveryFieldTypeComesBackFromParadoxAndIntoTheEngine)
{
    // One set of rows makes the whole journey: engine table, export, reading by ParadoxReader and
    // by pxlib, take-in, and reading from the new engine table. The same expected rows are used at
    // each stop, so the first failing comparison tells which step lost something.
    orv::test::TempDir dir;
    const TableDef def = everyType();
    const auto rows = everyTypeRows();
    makeEngineTable(dir.path(), QStringLiteral("source.db"), def, rows);
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    exportParadoxTable(dir.path(), QStringLiteral("source.db"), QDir(out).filePath(QStringLiteral("ITEMS.DB")));
    EXPECT_EQ(filesOf(out), (QStringList{"ITEMS.DB", "ITEMS.MB"}));
    // The blob file consists of whole blocks of 4096 bytes; a part block at the end would mean
    // that its last block was not filled up.
    EXPECT_EQ(readFile(QDir(out).filePath("ITEMS.MB")).size() % 4096, 0);

    ParadoxReader reader(QDir(out).filePath(QStringLiteral("ITEMS.DB")));
    const TableDef &read = reader.definition();
    ASSERT_EQ(read.fields.size(), def.fields.size());
    for (int i = 0; i < def.fields.size(); ++i) {
        EXPECT_EQ(read.fields[i].name, def.fields[i].name);
        EXPECT_EQ(read.fields[i].type, def.fields[i].type) << i;
        // Only these three types have a size worth comparing here; for the others the size in a
        // definition is not checked at this stage.
        if (def.fields[i].type == FieldType::Alpha || def.fields[i].type == FieldType::Memo
            || def.fields[i].type == FieldType::Binary) {
            EXPECT_EQ(read.fields[i].size, def.fields[i].size) << i;
        }
    }
    // The source is keyed on ID, but the writer makes unkeyed tables, so the key does not survive
    // the export.
    EXPECT_EQ(read.primaryIndex(), nullptr);
    EXPECT_EQ(reader.codePage(), 1252);
    // The counter is the last number given, not the next one. The take-in hands it to the new
    // table, which is why the row appended further down gets 5.
    EXPECT_EQ(reader.autoincCounter(), 4);
    expectSameRows(rows, readParadox(QDir(out).filePath(QStringLiteral("ITEMS.DB"))));

    // pxlib, reading independently, sees the same header and record values.
    pxdoc_t *px = PX_new();
    ASSERT_EQ(PX_open_file(px, QFile::encodeName(QDir(out).filePath("ITEMS.DB")).constData()), 0);
    EXPECT_EQ(PX_get_num_records(px), int(rows.size()));
    EXPECT_EQ(PX_get_num_fields(px), int(def.fields.size()));
    QByteArray rec(PX_get_recordsize(px), '\0');
    // pxlib counts records from 0, so record 3 is the row with ID 4.
    ASSERT_NE(PX_get_record(px, 3, rec.data()), nullptr);
    long id = 0;
    EXPECT_EQ(PX_get_data_long(px, rec.data(), 4, &id), 1);
    EXPECT_EQ(id, 4);
    char *name = nullptr;
    // The name follows the 4 bytes of the ID. It fills all 30 bytes, leaving no room for an ending
    // zero in the record, so the length passed here is what bounds it.
    EXPECT_EQ(PX_get_data_alpha(px, rec.data() + 4, 30, &name), 1);
    EXPECT_STREQ(name, "Exactly thirty characters long");
    std::free(name); // pxlib allocates the value with its default allocator
    PX_close(px);
    PX_delete(px);

    // Taken in: an engine table of the same name, the Paradox files gone.
    const std::optional<TakenIn> taken = takeInTableFile(out, QStringLiteral("ITEMS.DB"));
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->rows, int(rows.size()));
    EXPECT_EQ(takenInText(*taken), QStringLiteral("ITEMS.DB: Paradox table converted, 4 rows"));
    // The name alone would not show a conversion, as the new table takes over that of the old one.
    // The missing ".MB" and the file kind checked next do.
    EXPECT_EQ(filesOf(out), QStringList{"ITEMS.DB"});
    EXPECT_EQ(tableFileKind(QDir(out).filePath("ITEMS.DB")), TableFileKind::Engine);
    EXPECT_TRUE(orv::db::verifyTable(out, QStringLiteral("ITEMS.DB")).isEmpty());
    const TableDef engine = orv::db::tableDefinition(out, QStringLiteral("ITEMS.DB"));
    ASSERT_EQ(engine.fields.size(), def.fields.size());
    for (int i = 0; i < def.fields.size(); ++i) {
        EXPECT_EQ(engine.fields[i].type, def.fields[i].type);
        EXPECT_EQ(engine.fields[i].size, def.fields[i].size);
    }
    expectSameRows(rows, readEngine(out, QStringLiteral("ITEMS.DB")));
    // The autoincrement counter goes on after the highest number taken in.
    {
        // The braces close this table before the file is looked at again below.
        Table t(out, QStringLiteral("ITEMS.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("next"));
        t.post();
        // The ID was not set, so 5 can only come from the counter of 4 that was carried over.
        EXPECT_EQ(t.fieldByName(QStringLiteral("ID"))->asInteger(), 5);
        t.close();
    }
    // A second call finds a table of this system: nothing to do.
    EXPECT_FALSE(takeInTableFile(out, QStringLiteral("ITEMS.DB")).has_value());
}

// Dates, times and timestamps taken in from a Paradox table are stored as the texts that a
// local date and time formatted by Qt gave before, in every local zone: the edges of the
// years Paradox keeps, leap days, times of day to the millisecond, the days the clocks
// change. A timestamp in the hour a local clock skips was stored empty that way; it keeps
// the date and time the file holds.
TEST(ParadoxTable, TakenInDatesAndTimesAreStoredAsBeforeAndSkippedLocalTimesAreKept)
{
    // The source table is written once and then taken in once per zone, so any difference between
    // the zones comes from the conversion.
    orv::test::TempDir dir;
    TableDef def;
    def.fields << field("ID", FieldType::Long) << field("D", FieldType::Date) << field("T", FieldType::Time)
               << field("TS", FieldType::Timestamp);
    // The days of clock changes give times that are skipped and times that occur twice. Skipped
    // are, in New York, 02:30 on 31 March 1918, 02:00 and 02:30 on 14 March 2021 and 02:30 on 14
    // March 2100; on Lord Howe, whose clock moves by half an hour, 02:15 on 3 October 2021; and in
    // Dublin 01:30 on 28 March 2021.
    const std::pair<QDate, QTime> values[] = {
        {{1, 1, 1}, {0, 0, 0, 1}},           {{1, 12, 31}, {23, 59, 59, 999}}, {{4, 2, 29}, {12, 0}},
        {{100, 3, 1}, {0, 0}},               {{1600, 2, 29}, {6, 30}},         {{1883, 11, 18}, {12, 3}},
        {{1900, 2, 28}, {23, 59, 59, 999}},  {{1900, 3, 1}, {0, 0}},           {{1918, 3, 31}, {2, 30}},
        {{1969, 12, 31}, {23, 59, 59, 999}}, {{1970, 1, 1}, {0, 0}},           {{2000, 2, 29}, {13, 45, 7, 250}},
        {{2021, 3, 14}, {1, 59, 59, 999}},   {{2021, 3, 14}, {2, 0}},          {{2021, 3, 14}, {2, 30}},
        {{2021, 3, 14}, {3, 0}},             {{2021, 11, 7}, {1, 0}},          {{2021, 11, 7}, {1, 30}},
        {{2021, 11, 7}, {2, 0}},             {{2021, 10, 3}, {2, 15}},         {{2021, 4, 4}, {1, 45}},
        {{2021, 3, 28}, {1, 30}},            {{2021, 10, 31}, {1, 30}},        {{2038, 1, 19}, {3, 14, 8}},
        {{2100, 3, 14}, {2, 30}},            {{9999, 12, 31}, {23, 59, 59, 999}},
    };
    const QString source = dir.file(QStringLiteral("SOURCE.DB"));
    {
        ParadoxWriter w(source, def);
        int id = 0;
        for (const auto &[d, t] : values)
            w.addRow({++id, d, t, QDateTime(d, t, Qt::UTC)});
        w.finish();
    }
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    int skipped = 0;
    for (const char *zone : {"UTC", "America/New_York", "Australia/Lord_Howe", "Europe/Dublin", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        // This has to stay alive for the whole pass: the conversion and the local QDateTime that
        // gives the expected text must both see the same zone.
        const orv::test::ScopedTimeZone inZone(zone);
        const QString work = dir.file(QString::fromLatin1(zone).replace(QLatin1Char('/'), QLatin1Char('_')));
        QDir().mkpath(work);
        // A take-in replaces the file it converts, so each zone needs a fresh copy of the source.
        ASSERT_TRUE(QFile::copy(source, QDir(work).filePath(QStringLiteral("STAMPS.DB"))));
        ASSERT_TRUE(takeInTableFile(work, QStringLiteral("STAMPS.DB")).has_value());
        // The texts as stored, read by SQLite itself (Debian's Python module) from the table
        // of the file that has the fields.
        const QStringList rows =
            orv::test::runInstalledTool(
                QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sqlite3, sys\n"
                                "c = sqlite3.connect(sys.argv[1])\n"
                                "names = [n for (n,) in c.execute(\"SELECT name FROM sqlite_master WHERE type = 'table'\")]\n"
                                "name = [n for n in names if 'TS' in [f[1] for f in c.execute('PRAGMA table_info(\"%s\")' % n)]][0]\n"
                                "for r in c.execute('SELECT \"D\", \"T\", \"TS\" FROM \"%s\" ORDER BY \"ID\"' % name):\n"
                                "    print('|'.join(r))"),
                 QDir(work).filePath(QStringLiteral("STAMPS.DB"))})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // This check keeps rows[row++] within range. The script sorts by ID, so line n belongs to
        // the nth pair of `values`.
        ASSERT_EQ(rows.size(), qsizetype(std::size(values)));
        qsizetype row = 0;
        for (const auto &[d, t] : values) {
            SCOPED_TRACE((d.toString(Qt::ISODate) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss.zzz"))).toStdString());
            const QStringList stored = rows[row++].split(QLatin1Char('|'));
            ASSERT_EQ(stored.size(), 3);
            EXPECT_EQ(stored[0].toStdString(), d.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(stored[1].toStdString(), t.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString());
            const QString before = QDateTime(d, t).toString(format); // what was stored before
            const QString kept = QDateTime(d, t, Qt::UTC).toString(format);
            // For 02:30 on 14 March 2021 in New York `before` is empty, and the stored text must
            // be the 02:30 of the file. For a time that exists in the zone, the local formatting
            // is the measure.
            EXPECT_EQ(stored[2].toStdString(), (before.isEmpty() ? kept : before).toStdString());
            skipped += before.isEmpty();
        }
    }
    // The zones were in force: the skipped hours of New York, Lord Howe and Dublin.
    EXPECT_EQ(skipped, 6);
}

TEST(ParadoxTable, EmptyAndManyBlockTablesComeBack)
{
    orv::test::TempDir dir;
    TableDef def;
    def.fields << field("Code", FieldType::Alpha, 8) << field("Qty", FieldType::Long);
    {
        // finish() without a single addRow() must still leave a complete, readable table.
        ParadoxWriter empty(dir.file("EMPTY.DB"), def);
        empty.finish();
    }
    EXPECT_TRUE(readParadox(dir.file("EMPTY.DB")).empty());
    std::vector<std::vector<QVariant>> rows;
    // A record takes 12 bytes, 8 for the code and 4 for the number, so the rows come to 60,000
    // bytes. They have to be followed from block to block in the right order.
    for (int i = 0; i < 5000; ++i)
        rows.push_back({QStringLiteral("C%1").arg(i), i});
    {
        ParadoxWriter many(dir.file("MANY.DB"), def);
        for (const auto &r : rows)
            many.addRow(r);
        many.finish();
    }
    expectSameRows(rows, readParadox(dir.file("MANY.DB")));
    // The folder is worked through in order of name, so EMPTY.DB comes first and the results can
    // be checked by position.
    const QList<TakenIn> taken = takeInParadoxTables(dir.path());
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[0].table, QStringLiteral("EMPTY.DB"));
    EXPECT_EQ(taken[1].rows, 5000);
    expectSameRows(rows, readEngine(dir.path(), QStringLiteral("MANY.DB")));
}

TEST(ParadoxTable, IndexesComeFromTheBuiltInLayoutElseFromThePrimaryKey)
{
    orv::test::TempDir dir;
    TableDef def;
    def.fields << field("Code", FieldType::Alpha, 8) << field("Name", FieldType::Alpha, 20);
    IndexDef primary;
    primary.primary = primary.unique = true;
    primary.fields << QStringLiteral("Code");
    def.indexes << primary;
    {
        ParadoxWriter w(dir.file("A.DB"), def);
        w.addRow({QStringLiteral("1"), QStringLiteral("one")});
        w.finish();
    }
    // The writer makes no keyed tables, so the case where the index comes from the Paradox key
    // needs the table made by hand. Its key is the first field, Name.
    writeFile(dir.file("B.DB"), handMadeTable(true));
    TableDef layout = def;
    IndexDef byName;
    byName.name = QStringLiteral("ByName");
    // Spelled differently from the table's "Name" on purpose: the converted index must carry the
    // table's own spelling, which is checked below.
    byName.fields << QStringLiteral("NAME");
    byName.caseInsensitive = true;
    IndexDef missing;
    missing.name = QStringLiteral("Gone");
    // The table has no such field, so this index must be dropped as a whole while the other two of
    // the layout are kept.
    missing.fields << QStringLiteral("Absent");
    layout.indexes << byName << missing;
    const LayoutLookup lookup = [&](const QString &file) -> std::optional<TableDef> {
        if (file.compare(QLatin1String("a.db"), Qt::CaseInsensitive) == 0)
            return layout;
        // Without a layout, as for B.DB, the indexes read from the Paradox header stay in force.
        return std::nullopt;
    };
    takeInParadoxTables(dir.path(), lookup);
    const TableDef a = orv::db::tableDefinition(dir.path(), QStringLiteral("A.DB"));
    ASSERT_EQ(a.indexes.size(), 2);
    EXPECT_TRUE(a.indexes[0].primary);
    EXPECT_EQ(a.indexes[1].name, QStringLiteral("ByName"));
    EXPECT_EQ(a.indexes[1].fields, QStringList{"Name"});
    const TableDef b = orv::db::tableDefinition(dir.path(), QStringLiteral("B.DB"));
    ASSERT_EQ(b.indexes.size(), 1);
    EXPECT_TRUE(b.indexes[0].primary);
    EXPECT_EQ(b.indexes[0].fields, QStringList{"Name"});
}

TEST(ParadoxTable, WriterRefusesWhatParadoxCannotHoldAndLeavesNothing)
{
    orv::test::TempDir dir;
    TableDef def;
    def.fields << field("Name", FieldType::Alpha, 5) << field("Notes", FieldType::Memo, 1);
    struct Case {
        const char *what;
        std::vector<QVariant> row;
    } cases[] = {
        {"character outside the code page", {QStringLiteral("日本"), QVariant()}},
        {"text longer than the field", {QStringLiteral("toolong"), QVariant()}},
        {"memo character outside the code page", {QVariant(), QString(300, QChar(0x4E00))}},
    };
    // A good row goes in first, so that the refusal comes in a table already begun. As finish() is
    // not reached, the writer's destructor has to remove the files, which is why the folder is
    // looked at only after the inner block.
    for (const Case &c : cases) {
        {
            ParadoxWriter w(dir.file("T.DB"), def);
            w.addRow({QStringLiteral("ok"), QStringLiteral("fine")});
            try {
                w.addRow(c.row);
                ADD_FAILURE() << c.what;
            } catch (const EParadoxError &e) {
                EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(dir.file("T.DB")))) << c.what;
            }
        }
        EXPECT_TRUE(filesOf(dir.path()).isEmpty()) << c.what;
    }
    TableDef wide;
    wide.fields << field("A name longer than the 25 characters", FieldType::Long);
    // The field name has 36 characters. The constructor itself throws, and then no destructor runs
    // for the object, so the constructor's own clean-up is what keeps the folder empty.
    EXPECT_THROW(ParadoxWriter(dir.file("W.DB"), wide), EParadoxError);
    EXPECT_TRUE(filesOf(dir.path()).isEmpty());
}

// ---------------------------------------------------------------- damaged files

namespace {

// Writes the every-type table as Paradox files into `folder`.
void writeEveryType(const QString &folder, const QString &name)
{
    // Goes straight to the writer without an engine table, so the IDs in the rows are written as
    // given.
    ParadoxWriter w(QDir(folder).filePath(name), everyType());
    for (const auto &row : everyTypeRows())
        w.addRow(row);
    w.finish();
}

// Reads a (maybe damaged) table: either it reads, or it fails with an EParadoxError that
// names one of its files. Nothing else may happen.
void readOrRefuse(const QString &path, const QByteArray &db, const QByteArray &mb, const QString &what)
{
    // Only EParadoxError is caught; another exception would leave the function and fail the test.
    // The base name is what is looked for, because the message may name either the ".DB" or the
    // ".MB" file.
    try {
        ParadoxReader reader(path, db, mb);
        reader.readRows([](const std::vector<QVariant> &) {});
    } catch (const EParadoxError &e) {
        const QString base = QFileInfo(path).completeBaseName();
        EXPECT_TRUE(e.message().contains(base, Qt::CaseInsensitive)) << what.toStdString() << ": "
                                                                      << e.message().toStdString();
    }
}

} // namespace

TEST(ParadoxTable, DamagedFilesAreRefusedByName)
{
    orv::test::TempDir dir;
    writeEveryType(dir.path(), QStringLiteral("T.DB"));
    const QByteArray good = readFile(dir.file("T.DB"));
    const auto expectRefused = [&](const QString &file, const char *what, const QString &needle) {
        try {
            ParadoxReader reader(file);
            // Part of the damage shows only in the data blocks or blobs, so opening the table is
            // not enough; the rows must be read as well.
            reader.readRows([](const std::vector<QVariant> &) {});
            ADD_FAILURE() << what;
        } catch (const EParadoxError &e) {
            EXPECT_TRUE(e.message().contains(needle)) << what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QFileInfo(file).fileName(), Qt::CaseInsensitive))
                << what << ": " << e.message().toStdString();
        }
    };
    // Starts from the good bytes each time, so a variant has just the one defect. It gets a sound
    // blob file under its own name, as otherwise the refusal could be for the missing ".MB"
    // instead.
    const auto variant = [&](const char *name, const std::function<void(QByteArray &)> &change) {
        QByteArray b = good;
        change(b);
        writeFile(dir.file(name), b);
        QFile::copy(dir.file("T.MB"), dir.file(QString::fromLatin1(name).replace(".DB", ".MB")));
        return dir.file(name);
    };
    expectRefused(variant("CUT.DB", [](QByteArray &b) { b.chop(100); }), "truncated", QStringLiteral("cut short"));
    // The field list has two bytes per field from 0x78 on, so this is the type byte of the ninth
    // field, Rate.
    expectRefused(variant("BCD.DB", [](QByteArray &b) { b[0x78 + 2 * 8] = 0x17; }), "BCD field",
                  QStringLiteral("no counterpart"));
    expectRefused(variant("PW.DB", [](QByteArray &b) { b[0x25] = 1; }), "password", QStringLiteral("password"));
    expectRefused(variant("CP.DB", [](QByteArray &b) { put16(b, 0x6A, 932); }), "code page", QStringLiteral("932"));
    // The header now claims 5 rows while the data blocks hold 4; neither number is wrong by
    // itself, only the comparison of the two shows it.
    expectRefused(variant("ROWS.DB", [](QByteArray &b) { put32(b, 0x06, 5); }), "row count", QStringLiteral("rows"));
    writeFile(dir.file("NOMB.DB"), good);
    expectRefused(dir.file("NOMB.DB"), "no memo file", QStringLiteral("missing"));
    // The name ends in ".DB", but the content decides.
    writeFile(dir.file("TEXT.DB"), "just some text that is no table at all, long enough for a header ............");
    expectRefused(dir.file("TEXT.DB"), "no table", QStringLiteral("not a Paradox table"));
}

TEST(ParadoxTable, FuzzedCopiesAreReadOrRefusedNeverMore)
{
    orv::test::TempDir dir;
    writeEveryType(dir.path(), QStringLiteral("T.DB"));
    writeFile(dir.file("HAND.DB"), handMadeTable());
    const QByteArray db = readFile(dir.file("T.DB")), mb = readFile(dir.file("T.MB")), hand = readFile(dir.file("HAND.DB"));
    const QString dbPath = dir.file("F.DB");
    // A fixed seed makes every run draw the same changes, so a failure reported as "flip 123" can
    // be repeated.
    QRandomGenerator random(62);

    struct Source {
        QByteArray db, mb;
    };
    const Source sources[] = {{db, mb}, {hand, {}}};
    int cases = 0;
    for (const Source &s : sources) {
        const auto run = [&](const QByteArray &d, const QByteArray &m, const QString &what) {
            readOrRefuse(dbPath, d, m, what);
            ++cases;
        };
        // Truncations: every length through the header and first blocks, then in steps.
        for (qsizetype n = 0; n < s.db.size(); n += n < 2600 ? 1 : 17)
            run(s.db.left(n), s.mb, QStringLiteral("db cut at %1").arg(n));
        // Single steps reach just past the first block of 4096 bytes, so cuts on either side of
        // its end are tried; after that, steps of 41 keep the number of cases down.
        for (qsizetype n = 0; n < s.mb.size(); n += n < 4200 ? 1 : 41)
            if (!s.mb.isEmpty())
                run(s.db, s.mb.left(n), QStringLiteral("mb cut at %1").arg(n));
        // Byte flips: one to four random bytes set to a random or boundary value.
        const uchar boundary[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
        for (int i = 0; i < 20000; ++i) {
            QByteArray d = s.db, m = s.mb;
            // Every third round damages the blob file, provided the source has one; the table made
            // by hand has none, so there all rounds go to the table.
            QByteArray &target = (!m.isEmpty() && i % 3 == 2) ? m : d;
            const int flips = 1 + int(random.bounded(4));
            for (int k = 0; k < flips; ++k) {
                // Mostly the header and the first blocks, where the counts live.
                const qsizetype limit = std::min<qsizetype>(target.size(), i % 2 ? 0x900 : target.size());
                // In odd rounds the position lies within the first 0x900 bytes, in even ones
                // anywhere in the file.
                const qsizetype at = random.bounded(int(limit));
                // The boundary values are used when i is a multiple of 4. Those rounds are even,
                // so they spread over the whole file.
                target[at] = char(i % 4 == 0 ? boundary[random.bounded(6)] : random.bounded(256));
            }
            run(d, m, QStringLiteral("flip %1").arg(i));
        }
    }
    // The byte flips alone make 2 * 20,000 cases; more than that is reached only if the
    // truncations ran too.
    EXPECT_GT(cases, 40000);
}

TEST(ParadoxTable, ADamagedTableTakenInChangesNothing)
{
    orv::test::TempDir dir;
    writeEveryType(dir.path(), QStringLiteral("T.DB"));
    QByteArray cut = readFile(dir.file("T.DB"));
    cut.chop(1000);
    writeFile(dir.file("T.DB"), cut);
    // A damaged blob: the long memo's block loses its type.
    writeEveryType(dir.path(), QStringLiteral("U.DB"));
    QByteArray mb = readFile(dir.file("U.MB"));
    // This is the first byte of the second 4096-byte block. The header of U.DB is sound, so the
    // failure comes only while rows are already being copied, and the half-made table must vanish
    // with the work folder.
    mb[4096] = 9;
    writeFile(dir.file("U.MB"), mb);
    const QStringList before = filesOf(dir.path());
    for (const char *name : {"T.DB", "U.DB"}) {
        const QByteArray bytes = readFile(dir.file(name));
        EXPECT_THROW(takeInTableFile(dir.path(), QLatin1String(name)), EParadoxError) << name;
        EXPECT_EQ(readFile(dir.file(name)), bytes);
    }
    // Both tables are converted before either takes its place, so the folder must be unchanged
    // here as well.
    EXPECT_THROW(takeInParadoxTables(dir.path()), EParadoxError);
    EXPECT_EQ(filesOf(dir.path()), before);

    // Rows that break the built-in layout's unique index: refused, nothing changed.
    TableDef def;
    def.fields << field("Code", FieldType::Alpha, 8);
    {
        ParadoxWriter w(dir.file("DUP.DB"), def);
        // Two equal codes are fine in a table without a key; only the unique index of the layout
        // given below turns them into an error.
        w.addRow({QStringLiteral("A")});
        w.addRow({QStringLiteral("A")});
        w.finish();
    }
    TableDef layout = def;
    IndexDef primary;
    primary.primary = primary.unique = true;
    primary.fields << QStringLiteral("Code");
    layout.indexes << primary;
    const QByteArray dup = readFile(dir.file("DUP.DB"));
    // This failure comes from the engine while the new table is made, not from the reader.
    // convertInto() wraps it, so that the caller still gets an EParadoxError naming the Paradox
    // table.
    EXPECT_THROW(takeInTableFile(dir.path(), QStringLiteral("DUP.DB"), [&](const QString &) { return layout; }),
                 EParadoxError);
    EXPECT_EQ(readFile(dir.file("DUP.DB")), dup);
    // DUP.DB has no memo or binary field, so it adds a single file and no ".MB". The list is
    // sorted again because filesOf() answers a sorted one.
    QStringList expected = before;
    expected << QStringLiteral("DUP.DB");
    expected.sort();
    EXPECT_EQ(filesOf(dir.path()), expected);
}
