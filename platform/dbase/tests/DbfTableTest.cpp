/*
 * Checks dBase tables from both sides: what DbfWriter writes is read back through DbfTable and, in
 * several tests, through the XBase reader behind xbase(), while tables made by xbaseCreate are
 * read through DbfTable. Two helpers turn the shared rows into what DbfTable should return and
 * into XBase's JSON. The refusal tests expect an EDbaseError and then look at the folder for
 * leftovers. A writer puts its table in place at finish(), so a table must be finished before it
 * is opened. Files live in a temporary folder made by the test that uses them.
 */
#include "platform/dbase/tests/DbaseFixtures.h"

#include "platform/dbase/CodePage.h"
#include "platform/dbase/DbfTable.h"
#include "platform/testsupport/TestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace orv::dbase;
using namespace orv::dbasetest;
using orv::test::readFile;
using orv::test::TempDir;

namespace {

// Every field kind, blanks, signs, decimals and the code page's upper half.
QList<DbfField> everyKind()
{
    return {field("NAME", 'C', 30), field("COUNT", 'N', 10), field("AMOUNT", 'N', 12, 2), field("RATE", 'N', 10, 4),
            field("WHEN", 'D', 8), field("DONE", 'L', 1), field("CODE", 'C', 2)};
}

// The third row fills its fields to the brim: -999999999 takes all 10 characters of COUNT and
// -99999999.99 all 12 of AMOUNT. The last row's 9999999999 also fills COUNT and is past 32 bits,
// hence the LL. The second row is null throughout, which gives a blank for each field kind.
std::vector<std::vector<QVariant>> everyKindRows()
{
    return {
        {QStringLiteral("Müller & Søn “façade” €5"), 42, 1234.5, 0.125, QDate(2024, 2, 29), true, QStringLiteral("GA")},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QStringLiteral("  leading blanks kept"), -999999999, -99999999.99, -0.0001, QDate(1, 1, 1), false, QStringLiteral("X")},
        {QStringLiteral("x"), 9999999999LL, 0.0, 3.0, QDate(9999, 12, 31), true, QStringLiteral("Z")},
    };
}

// The values as the table gives them back: numbers without decimals as whole numbers.
QVariant expected(const QVariant &v, const DbfField &f)
{
    if (v.isNull())
        return QVariant();
    // COUNT's 42 is expected as a whole number, but RATE's 3.0 stays a double because that field
    // has four decimals.
    if (f.type == 'N')
        return f.decimals == 0 ? QVariant(v.toLongLong()) : QVariant(v.toDouble());
    return v;
}

// A value as XBase gives it in JSON.
QJsonValue asXBase(const QVariant &v, const DbfField &f)
{
    if (v.isNull())
        return QJsonValue::Null;
    // Dates travel as eight digits, 2024-02-29 as "20240229", and logicals as 1 or 0. Numbers take
    // the default branch as doubles, which hold 9999999999 exactly.
    switch (f.type) {
    case 'C': return v.toString();
    case 'D': return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    case 'L': return v.toBool() ? 1 : 0;
    default: return v.toDouble();
    }
}

void writeTable(const QString &path, const QList<DbfField> &fields, const std::vector<std::vector<QVariant>> &rows,
                int languageDriver = kAnsiLanguageDriver)
{
    DbfWriter w(path, fields, languageDriver);
    for (const auto &row : rows)
        w.append(row);
    // A writer destroyed before finish() leaves no table, so the helper would produce nothing
    // without this call.
    w.finish();
}

} // namespace

TEST(DbfTable, WrittenTableReadsBackHereAndInXBase)
{
    TempDir dir;
    const QString path = dir.file("Every.dbf");
    writeTable(path, everyKind(), everyKindRows());

    DbfTable table(path);
    EXPECT_EQ(table.fields(), everyKind());
    EXPECT_EQ(table.recordCount(), 4);
    EXPECT_FALSE(table.productionIndex());
    EXPECT_EQ(table.languageDriver(), kAnsiLanguageDriver);
    EXPECT_EQ(table.lastUpdate(), QDate::currentDate());
    const auto rows = everyKindRows();
    for (int r = 0; r < 4; ++r) {
        // Record numbers start at 1 while the rows start at 0, so record r + 1 is held against
        // rows[r].
        const std::vector<QVariant> values = table.values(r + 1);
        for (int f = 0; f < everyKind().size(); ++f)
            EXPECT_EQ(values[size_t(f)], expected(rows[size_t(r)][size_t(f)], everyKind()[f])) << "record " << r + 1 << " field " << f;
    }

    const QJsonObject dump = xbase({QStringLiteral("dump"), path});
    const QJsonArray fields = dump[QStringLiteral("fields")].toArray();
    // Fatal, because the loop below uses the same index for the JSON fields and for everyKind().
    ASSERT_EQ(fields.size(), everyKind().size());
    for (int f = 0; f < fields.size(); ++f) {
        const QJsonObject jf = fields[f].toObject();
        EXPECT_EQ(jf[QStringLiteral("name")].toString(), everyKind()[f].name);
        EXPECT_EQ(jf[QStringLiteral("type")].toString(), QString(QLatin1Char(everyKind()[f].type)));
        EXPECT_EQ(jf[QStringLiteral("length")].toInt(), everyKind()[f].width);
        EXPECT_EQ(jf[QStringLiteral("decimals")].toInt(), everyKind()[f].decimals);
    }
    const QJsonArray records = dump[QStringLiteral("records")].toArray();
    ASSERT_EQ(records.size(), 4);
    for (int r = 0; r < 4; ++r) {
        const QJsonObject rec = records[r].toObject();
        EXPECT_FALSE(rec[QStringLiteral("deleted")].toBool());
        const QJsonArray values = rec[QStringLiteral("values")].toArray();
        for (int f = 0; f < everyKind().size(); ++f) {
            const QJsonValue want = asXBase(rows[size_t(r)][size_t(f)], everyKind()[f]);
            // Logicals land here too, since asXBase gives them as 1 or 0. Text, dates and blanks
            // take the other branch, where the JSON type must match as well: a blank has to arrive
            // as null, not as an empty string.
            if (want.isDouble())
                EXPECT_DOUBLE_EQ(values[f].toDouble(), want.toDouble()) << "record " << r + 1 << " field " << f;
            else
                EXPECT_EQ(values[f], want) << "record " << r + 1 << " field " << f << ": "
                                          << values[f].toVariant().toString().toStdString();
        }
    }
    EXPECT_EQ(dump[QStringLiteral("ldid")].toInt(), kAnsiLanguageDriver);
}

TEST(DbfTable, XBaseTablesReadWithDeletedRecordsApartAndTheProductionMark)
{
    TempDir dir;
    const QString path = dir.file("FIXTURE.DBF");
    // Records 2 and 4 are deleted and lie between live ones, so a reader that renumbered what it
    // returns would be caught.
    const QJsonArray records{
        QJsonObject{{"deleted", false}, {"values", QJsonArray{"Ärger ½ ™", 7, 12.5, 0.25, "20240315", 1, "AB"}}},
        QJsonObject{{"deleted", true}, {"values", QJsonArray{"gone", 8, 1.0, 0, "19991231", 0, "CD"}}},
        QJsonObject{{"deleted", false}, {"values", QJsonArray{QJsonValue::Null, -3, -0.5, QJsonValue::Null,
                                                             QJsonValue::Null, QJsonValue::Null, QJsonValue::Null}}},
        QJsonObject{{"deleted", true}, {"values", QJsonArray{"also gone", 9, 2.0, 0, "20000101", 1, "EF"}}},
        QJsonObject{{"deleted", false}, {"values", QJsonArray{"last", 1000000, 99999999.99, -9.9999, "20000229", 0, "GH"}}},
    };
    xbaseCreate(path, everyKind(), records, true, kAnsiLanguageDriver);

    DbfTable table(path);
    EXPECT_EQ(table.fields(), everyKind());
    EXPECT_TRUE(table.productionIndex());
    // The count takes in deleted records: three live and two deleted make 5.
    EXPECT_EQ(table.recordCount(), 5);
    std::vector<int> live, deleted;
    std::vector<std::vector<QVariant>> liveValues;
    // The callback gets the record's own number in the table, not its position among the records
    // passed on, so the live ones come as 1, 3 and 5.
    table.readRecords(Records::Live, [&](int recno, const std::vector<QVariant> &values) {
        live.push_back(recno);
        liveValues.push_back(values);
    });
    table.readRecords(Records::Deleted, [&](int recno, const std::vector<QVariant> &) { deleted.push_back(recno); });
    EXPECT_EQ(live, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(deleted, (std::vector<int>{2, 4}));
    EXPECT_TRUE(table.isDeleted(2));
    EXPECT_EQ(liveValues[0],
              (std::vector<QVariant>{QStringLiteral("Ärger ½ ™"), 7LL, 12.5, 0.25, QDate(2024, 3, 15), true, QStringLiteral("AB")}));
    EXPECT_EQ(liveValues[1], (std::vector<QVariant>{QVariant(), -3LL, -0.5, QVariant(), QVariant(), QVariant(), QVariant()}));
    EXPECT_EQ(liveValues[2], (std::vector<QVariant>{QStringLiteral("last"), 1000000LL, 99999999.99, -9.9999,
                                                    QDate(2000, 2, 29), false, QStringLiteral("GH")}));
    // values() reads a record by number even when it is marked deleted; the mark leaves its
    // contents readable.
    EXPECT_EQ(table.values(2)[0], QVariant(QStringLiteral("gone")));
}

TEST(DbfTable, CodePageRoundTripsWindows1252AndMarksWhatItLacks)
{
    TempDir dir;
    // Every character of Windows-1252's upper half.
    QString upper;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = char(b);
        const QString c = CodePage("WINDOWS-1252").decode(&byte, 1);
        // One byte must give one UTF-16 unit, or the cuts at 64 below would no longer part bytes
        // 0x80 to 0xBF from 0xC0 to 0xFF.
        ASSERT_EQ(c.size(), 1);
        upper += c;
    }
    // Byte 0x81 has no character in Windows-1252 and is decoded to the control character of the
    // same value, so that it can be written back as the same byte.
    EXPECT_TRUE(upper.startsWith(QStringLiteral("€\u0081‚ƒ„…†‡")));
    EXPECT_TRUE(upper.endsWith(QStringLiteral("üýþÿ")));
    const QList<DbfField> fields{field("TEXT", 'C', 200)};
    // Five characters in six UTF-16 units. The expected text has five question marks, so the
    // emoji's two units must be replaced together and not one by one.
    const QString outside = QStringLiteral("Ā漢😀ŁЖ"); // Latin Extended-A, CJK, an emoji (two units), Polish, Cyrillic
    writeTable(dir.file("CP.dbf"), fields,
               {{upper.left(64)}, {upper.mid(64)}, {QStringLiteral("a") + outside + QStringLiteral("z")}});

    DbfTable table(dir.file("CP.dbf"));
    EXPECT_EQ(table.values(1)[0].toString(), upper.left(64));
    EXPECT_EQ(table.values(2)[0].toString(), upper.mid(64));
    EXPECT_EQ(table.values(3)[0].toString(), QStringLiteral("a?????z"));
    // The bytes in the file, as Windows-1252 has them.
    const QByteArray raw(table.rawRecord(2) + 1, 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(quint8(raw[i]), 0xC0 + i);

    // Perl's own Windows-1252 reads the same characters (less the five bytes it lacks).
    const QJsonArray records = xbase({QStringLiteral("dump"), dir.file("CP.dbf")})[QStringLiteral("records")].toArray();
    QString perlUpper = records[0].toObject()[QStringLiteral("values")].toArray()[0].toString();
    // The five bytes lie between 0x80 and 0x9F, so the first 32 characters are left out and the
    // comparison covers 0xA0 to 0xBF.
    EXPECT_EQ(perlUpper.mid(0x20), upper.mid(0x20, 32));
    EXPECT_EQ(records[1].toObject()[QStringLiteral("values")].toArray()[0].toString(), upper.mid(64));
    EXPECT_EQ(records[2].toObject()[QStringLiteral("values")].toArray()[0].toString(), QStringLiteral("a?????z"));

    // A table in another code page, named by its language driver.
    xbaseCreate(dir.file("DOS.dbf"), fields, QJsonArray{QJsonObject{{"deleted", false}, {"values", QJsonArray{"x"}}}}, false, 0x01);
    QByteArray dos = readFile(dir.file("DOS.dbf"));
    // The byte is swapped in place, so the table's layout stays as it was. The field name TEXT is
    // in capitals and does not match the search for 'x'. Since the new byte means different
    // characters in the two code pages, the check below shows which one the reader chose.
    dos[qsizetype(dos.indexOf('x'))] = char(0x9B); // "¢" in code page 437, "›" in 1252
    orv::test::writeFile(dir.file("DOS.dbf"), dos);
    EXPECT_EQ(DbfTable(dir.file("DOS.dbf")).values(1)[0].toString(), QStringLiteral("¢"));
}

TEST(DbfTable, TextIsCutToItsFieldAndNumbersMustFit)
{
    TempDir dir;
    const QList<DbfField> fields{field("NAME", 'C', 5), field("N", 'N', 5, 1), field("D", 'D', 8), field("L", 'L', 1)};
    // 999.94 is rounded to 999.9, which just fills the five characters. Text is taken for a number
    // with blanks around it, for a date as eight digits and for a logical as "y"; a QDateTime
    // loses its time.
    writeTable(dir.file("T.dbf"), fields,
               {{QStringLiteral("abcdefgh"), 999.94, QStringLiteral("20240101"), QStringLiteral("y")},
                {QStringLiteral("ab"), QStringLiteral(" 12.25 "), QDateTime(QDate(2023, 5, 6), QTime(7, 8)), 0},
                {QString(), -99.9, QString(), QString()}});
    DbfTable table(dir.file("T.dbf"));
    EXPECT_EQ(table.values(1), (std::vector<QVariant>{QStringLiteral("abcde"), 999.9, QDate(2024, 1, 1), true}));
    // 12.25 is an exact double halfway between two tenths, and the expected 12.3 fixes that halves
    // are rounded away from zero.
    EXPECT_EQ(table.values(2), (std::vector<QVariant>{QStringLiteral("ab"), 12.3, QDate(2023, 5, 6), false}));
    EXPECT_EQ(table.values(3), (std::vector<QVariant>{QVariant(), -99.9, QVariant(), QVariant()}));

    // Values a field cannot hold: nothing is written, the file is not made.
    const struct {
        // The number field has five characters with one decimal: 9999.95 needs at least six and
        // -1000.0 needs seven. A date given as text must have no dashes. QDate(2024, 2, 30) is an
        // invalid date and is refused, not stored as a blank.
        std::vector<QVariant> row;
        const char *needle;
    } refused[] = {
        {{QString(), 9999.95, QVariant(), QVariant()}, "does not fit"},
        {{QString(), -1000.0, QVariant(), QVariant()}, "does not fit"},
        {{QString(), QStringLiteral("12a"), QVariant(), QVariant()}, "not a number"},
        {{QString(), std::nan(""), QVariant(), QVariant()}, "not a number"},
        {{QString(), QVariant(), QStringLiteral("2024-01-01"), QVariant()}, "not a date"},
        {{QString(), QVariant(), QDate(2024, 2, 30), QVariant()}, "not a date"},
        {{QString(), QVariant(), QVariant(), QStringLiteral("maybe")}, "not a logical"},
    };
    for (const auto &c : refused) {
        try {
            // The writer lives inside the try block, so the exception destroys it, unfinished,
            // before the handler runs and before the folder is checked.
            DbfWriter w(dir.file("R.dbf"), fields);
            w.append(c.row);
            w.finish();
            ADD_FAILURE() << c.needle;
        } catch (const EDbaseError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.needle))) << e.message().toStdString();
            // The message must name the table as well as the reason.
            EXPECT_TRUE(e.message().contains(QStringLiteral("R.dbf"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(filesOf(dir.path()), QStringList{QStringLiteral("T.dbf")});
}

TEST(DbfTable, FieldListsThatCannotBeWrittenAreRefused)
{
    TempDir dir;
    // The list pairs limits with values just past them: an 11-character name, text of width 0 or
    // 255, a number 21 wide. N 5,4 leaves no digit before the point, since the point and four
    // decimals use up all five characters. SAME and same count as one name, dates must be 8 wide
    // and logicals 1, and type M is not written.
    const QList<QList<DbfField>> refused{
        {},
        {field("TOOLONGNAME", 'C', 5)},
        {field("1ST", 'C', 5)},
        {field("A B", 'C', 5)},
        {field("SAME", 'C', 5), field("same", 'N', 3)},
        {field("C", 'C', 0)},
        {field("C", 'C', 255)},
        {field("N", 'N', 21)},
        {field("N", 'N', 5, 4)},
        {field("D", 'D', 10)},
        {field("L", 'L', 2)},
        {field("M", 'M', 10)},
    };
    // The constructor itself must throw, before a record is appended. An empty list has no first
    // name to print, hence "none".
    for (const QList<DbfField> &fields : refused)
        EXPECT_THROW(DbfWriter(dir.file("W.dbf"), fields), EDbaseError) << (fields.isEmpty() ? "none" : fields[0].name.toStdString());
    EXPECT_TRUE(filesOf(dir.path()).isEmpty());
}

TEST(DbfTable, AWriterReplacesATableWholeOrNotAtAll)
{
    TempDir dir;
    const QList<DbfField> fields{field("ID", 'N', 3)};
    writeTable(dir.file("CB_CONTROL.DBF"), fields, {{1}, {2}});
    const QByteArray before = readFile(dir.file("CB_CONTROL.DBF"));
    {
        DbfWriter w(dir.file("CB_Control.dbf"), fields);
        w.append({3});
        // 1000 has four digits and ID holds three. The row accepted before it must not reach the
        // table either, because finish() is not called.
        EXPECT_THROW(w.append({1000}), EDbaseError);
        // destroyed unfinished
    }
    EXPECT_EQ(readFile(dir.file("CB_CONTROL.DBF")), before);
    EXPECT_EQ(filesOf(dir.path()), QStringList{QStringLiteral("CB_CONTROL.DBF")});

    // Finished, it takes the place of the table found without regard to case.
    writeTable(dir.file("CB_Control.dbf"), fields, {{4}});
    // The replaced table keeps the spelling it had on disk, CB_CONTROL.DBF, and no second file
    // appears beside it.
    EXPECT_EQ(filesOf(dir.path()), QStringList{QStringLiteral("CB_CONTROL.DBF")});
    EXPECT_EQ(DbfTable(dir.file("CB_CONTROL.DBF")).values(1)[0], QVariant(4LL));

    // An empty table is a table.
    writeTable(dir.file("EMPTY.dbf"), fields, {});
    EXPECT_EQ(DbfTable(dir.file("EMPTY.dbf")).recordCount(), 0);
    EXPECT_EQ(xbase({QStringLiteral("dump"), dir.file("EMPTY.dbf")})[QStringLiteral("records")].toArray().size(), 0);
}

TEST(DbfTable, ChangesInPlaceAreInTheFileAtOnce)
{
    TempDir dir;
    const QString path = dir.file("C.dbf");
    writeTable(path, claimFields(), {claimRow(1, -600, "C1", "P1", "Smith"), claimRow(2, -200, "C2", "P2", "Jones")});
    // Set before the changes, so the check of the mark further down shows that append, update and
    // setDeleted did not reset it.
    setProductionIndexFlag(path, true);
    DbfTable table(path, DbfTable::Mode::ReadWrite);
    EXPECT_EQ(table.append(claimRow(3, -200, "C3", "P3", "Brown")), 3);
    // update() takes a whole row, so the current values are read first and one of them is changed.
    // Position 3 is the claim number.
    std::vector<QVariant> changed = table.values(1);
    changed[3] = QStringLiteral("C1-NEW");
    table.update(1, changed);
    table.setDeleted(2, true);

    // Seen by another reader while the table is still open.
    const QJsonObject dump = xbase({QStringLiteral("dump"), path});
    const QJsonArray records = dump[QStringLiteral("records")].toArray();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].toObject()[QStringLiteral("values")].toArray()[3].toString(), QStringLiteral("C1-NEW"));
    EXPECT_TRUE(records[1].toObject()[QStringLiteral("deleted")].toBool());
    EXPECT_EQ(records[2].toObject()[QStringLiteral("values")].toArray()[8].toString(), QStringLiteral("Brown"));
    EXPECT_TRUE(dump[QStringLiteral("production")].toBool()) << "the header's marks stay";

    // Without a mode the table is opened for reading, and append must throw.
    DbfTable reader(path);
    EXPECT_THROW(reader.append(claimRow(4, 0, "", "", "")), EDbaseError);
    // The table has three records by now, so valid numbers run from 1 to 3, and both neighbours of
    // that range must throw.
    EXPECT_THROW(reader.values(4), EDbaseError);
    EXPECT_THROW(reader.values(0), EDbaseError);
}
