/*
 * Checks the index side of the dBase code: how a tag's expression becomes a key, how numbers are
 * packed into keys, and how writeIndex, readIndex and packTable deal with whole index files.
 * Expressions are tested on the raw bytes of a single record. For files, the expected entries are
 * worked out from the row values and compared with what readIndex returns and with what the XBase
 * reader sees. The table must be finished before its index is written, since the index is built
 * from the table file. Later tests also check bytes of the file's layout and what is left after a
 * refusal.
 */
#include "platform/dbase/tests/DbaseFixtures.h"

#include "platform/dbase/KeyExpression.h"
#include "platform/dbase/MdxIndex.h"
#include "platform/testsupport/TestSupport.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>

#include <gtest/gtest.h>

using namespace orv::dbase;
using namespace orv::dbasetest;
using orv::test::readFile;
using orv::test::TempDir;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The record bytes of one row of `fields`, as a table holds them.
QByteArray recordOf(const QString &folder, const QList<DbfField> &fields, const std::vector<QVariant> &values)
{
    // finish() is not called, so ONE.dbf serves as a name for the writer and no table is left
    // under it. The next call can use the same path again.
    const QString path = QDir(folder).filePath(QStringLiteral("ONE.dbf"));
    DbfWriter w(path, fields);
    w.append(values);
    // QByteArray copies the bytes here, while the writer still exists, so the result does not
    // depend on a pointer obtained from it.
    const QByteArray record(w.lastRecord(), w.recordLength());
    return record;
}

} // namespace

TEST(KeyExpression, TheTagExpressionsGiveDBaseKeys)
{
    TempDir dir;
    // The fields the handheld's tags name.
    const QList<DbfField> fields{field("CLAIMID", 'N', 10), field("CLAIMNO", 'C', 24), field("ESTID", 'N', 10),
                                 field("ID", 'N', 10), field("AREA", 'N', 10), field("UNIQUE", 'N', 10),
                                 field("SCOPE", 'N', 10), field("UserNAME", 'C', 50), field("STATE", 'C', 2),
                                 field("ZIP", 'C', 5), field("YEARQTR", 'C', 3), field("DBID", 'N', 10),
                                 field("CODE", 'N', 10), field("WASTE", 'N', 13, 2)};
    CodePage cp("WINDOWS-1252");
    // An empty text marks a case as numeric, and number is then what gets compared; in text cases
    // number is not looked at. The values must stand in the order of the fields above, because the
    // record is built by position.
    const struct Case {
        std::vector<QVariant> values; // CLAIMID CLAIMNO ESTID ID AREA UNIQUE SCOPE UserNAME STATE ZIP YEARQTR DBID CODE WASTE
        const char *expression;
        QByteArray text; // the key of a text tag, blanks included
        // A blank number counts as 0, both as a key of its own and inside a sum: with CODE blank,
        // STR(100+CODE,10,0) still gives 100.
        double number;   // the key of a numeric tag
    } cases[] = {
        {{17, "A-1", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 0}, "CLAIMID", {}, 17},
        {{-42, "", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 0}, "claimid", {}, -42},
        {{QVariant(), "", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 0}, "CLAIMID", {}, 0},
        {{0, "", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 2.25}, "WASTE", {}, 2.25},
        {{0, "A-1", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 0}, "CLAIMNO", "A-1" + QByteArray(21, ' '), 0},
        {{0, "", 0, 0, 0, 0, 0, "  Bob Smith ", "", "", "", 0, 0, 0}, "ALLTRIM(UserNAME)", "Bob Smith" + QByteArray(41, ' '), 0},
        {{0, "", 0, 0, 0, 0, 0, QVariant(), "", "", "", 0, 0, 0}, "ALLTRIM(UserNAME)", QByteArray(50, ' '), 0},
        {{0, "", 12, 7, 0, 0, 0, "", "", "", "", 0, 0, 0},
         "ALLTRIM( STR(1000000+ESTID,10,0) )+' '+ALLTRIM(STR(1000000+ID,10,0))", "1000012 1000007" + QByteArray(6, ' '), 0},
        {{0, "", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 0},
         "ALLTRIM( STR(1000000+ESTID,10,0) )+' '+ALLTRIM(STR(1000000+ID,10,0))", "1000000 1000000" + QByteArray(6, ' '), 0},
        {{0, "", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 0}, "STR(ESTID-5)", {}, 0}, // refused below
        {{0, "", 0, 5, 3, 123, 2, "", "", "", "", 0, 0, 0},
         "ALLTRIM(STR(1000000+AREA,10,0))+' '+ALLTRIM(STR(10000000+UNIQUE,10,0))+' '+ALLTRIM(STR(100+SCOPE,10,0))",
         "1000003 10000123 102" + QByteArray(12, ' '), 0},
        {{0, "", 0, 5, 3, 0, 0, "", "", "", "", 0, 0, 0}, "ALLTRIM(STR(1000000+AREA,10,0))+' '+ALLTRIM(STR(1000+ID,10,0))",
         "1000003 1005" + QByteArray(9, ' '), 0},
        // Negative numbers and STR's padding and rounding.
        {{0, "", -5, 0, 0, 0, 0, "", "", "", "", 0, 0, 0}, "STR(ESTID,10,0)", "        -5", 0},
        {{0, "", -5, 0, 0, 0, 0, "", "", "", "", 0, 0, 0}, "STR(ESTID,5,2)", "-5.00", 0},
        {{0, "", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 2.5}, "STR(WASTE,3,0)", "  3", 0},
        {{0, "", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, -2.5}, "STR(WASTE,3,0)", " -3", 0},
        {{0, "", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 1234.56}, "STR(WASTE,3,0)", "***", 0},
        {{0, "", 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 1234.56}, "STR(WASTE)", "      1235", 0},
        {{0, "", -1000001, 0, 0, 0, 0, "", "", "", "", 0, 0, 0}, "ALLTRIM(STR(1000000+ESTID,10,0))", "-1" + QByteArray(8, ' '), 0},
        {{0, "", 0, 0, 0, 0, 0, "", "", "", "", 0, QVariant(), 0}, "ALLTRIM(STR(100+CODE,10,0))", "100" + QByteArray(7, ' '), 0},
        // Texts joined with their blanks, and quoted literals of both kinds.
        {{0, "", 0, 0, 0, 0, 0, "", "GA", "303", "", 0, 0, 0}, "ALLTRIM(STATE)+' '+ALLTRIM(ZIP)", "GA 303" + QByteArray(2, ' '), 0},
        {{0, "", 0, 0, 0, 0, 0, "", "G", "303", "", 0, 0, 0}, "STATE+ZIP+\"!\"", "G 303  !", 0},
        {{0, "", 0, 0, 0, 0, 0, "", "", "", "041", 2, 0, 0}, "ALLTRIM(STR(100+DBID,10,0))+' '+ALLTRIM(YEARQTR)",
         "102 041" + QByteArray(7, ' '), 0},
    };
    for (const Case &c : cases) {
        const QString expression = QLatin1String(c.expression);
        // Subtraction is not part of the expressions understood here. The constructor must refuse
        // it, so no record is built for this case.
        if (expression == QLatin1String("STR(ESTID-5)")) {
            EXPECT_THROW(KeyExpression(expression, fields, cp), EDbaseError);
            continue;
        }
        const QByteArray record = recordOf(dir.path(), fields, c.values);
        const KeyExpression key(expression, fields, cp);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(key.isNumeric()) << c.expression;
            EXPECT_EQ(key.numericKey(record.constData()), c.number) << c.expression;
        } else {
            EXPECT_FALSE(key.isNumeric()) << c.expression;
            // The length comes from the expression and the field widths, not from the values. Two
            // STR of 10 with a blank between them make 21, so "1000012 1000007", 15 characters
            // long, is followed by six blanks. ALLTRIM shortens the text but not the key.
            EXPECT_EQ(key.textLength(), c.text.size()) << c.expression;
            // STR pads on the left and rounds halves away from zero, so 2.5 at width 3 gives "  3"
            // and -2.5 gives " -3". A number too wide for its width becomes asterisks. With no
            // width given, it takes ten characters and no decimals.
            EXPECT_EQ(key.textKey(record.constData()), c.text) << c.expression;
        }
    }
}

TEST(KeyExpression, WhatCannotBeAKeyIsRefusedByName)
{
    // LONG is there for the length limit: one such field is 90 characters, and joining two makes a
    // key of 180, which is refused. WHEN is there because a date field is not accepted as a key.
    const QList<DbfField> fields{field("NAME", 'C', 10), field("N", 'N', 5), field("WHEN", 'D', 8), field("LONG", 'C', 90)};
    CodePage cp("WINDOWS-1252");
    const struct {
        // The lower-case alltrim in the second case must get through, so that the message names
        // SUBSTR: function names are matched without regard to case.
        const char *expression;
        const char *needle;
    } cases[] = {
        {"UPPER(NAME)", "UPPER"},
        {"alltrim(NAME)+SUBSTR(NAME,1,2)", "SUBSTR"},
        {"NOSUCH", "NOSUCH"},
        {"NAME+N", "text and a number"},
        {"STR(NAME)", "STR"},
        {"ALLTRIM(N)", "ALLTRIM"},
        {"STR(N,WIDTH)", "WIDTH"},
        {"STR(N,4,2.5)", "whole number"},
        {"WHEN", "WHEN"},
        {"NAME+'open", "no end"},
        {"(NAME", "\")\""},
        {"NAME NAME", "not understood"},
        {"", "ends too early"},
        {"LONG+LONG", "180"},
    };
    for (const auto &c : cases) {
        try {
            // The object is made and dropped at once. Errors must show when the expression is
            // parsed, without a record to apply it to.
            KeyExpression(QLatin1String(c.expression), fields, cp);
            ADD_FAILURE() << c.expression;
        } catch (const EDbaseError &e) {
            // The message has to name the part at fault and, in the next check, quote the whole
            // expression, so that a bad tag can be found among several.
            EXPECT_TRUE(e.message().contains(QLatin1String(c.needle))) << c.expression << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expression))) << e.message().toStdString();
        }
    }
}

TEST(MdxIndex, NumericKeysAreDBaseIVDecimals)
{
    const struct {
        double value;
        const char *key;
    } cases[] = {
        {0, "340100000000000000000000"},
        {1, "350510000000000000000000"},
        {10, "360510000000000000000000"},
        {100, "370510000000000000000000"},
        {123.45, "371512345000000000000000"},
        {-5, "358550000000000000000000"},
        {-1000007, "3B9D10000070000000000000"},
        {0.05, "330550000000000000000000"},
        {0.125, "340D12500000000000000000"},
        {9999999999, "3E2999999999990000000000"},
    };
    for (const auto &c : cases) {
        // Both directions are checked against the same bytes. Keys of 1, 10 and 100 differ in
        // their first byte alone, 35, 36 and 37, so a slip in the scale shows up there while the
        // digits stay the same.
        EXPECT_EQ(numericKeyBytes(c.value).toHex().toUpper(), QByteArray(c.key)) << c.value;
        // The comparison is exact: decoding must give the very double that the literal stands for,
        // also for 0.05, which has no exact binary form.
        EXPECT_EQ(numericKeyValue(hex(c.key)), c.value) << c.key;
    }
}

namespace {

// Claims with duplicates, negative ids, blank and non-ASCII names and deleted records.
std::vector<std::vector<QVariant>> manyClaims(int n)
{
    // The fixed seed gives the same rows on each run, so a failure can be repeated.
    QRandomGenerator random(79);
    // The names are picked for the sort order: Smith and smith differ in case alone, " Lead"
    // begins with a blank, the empty name gives a key of blanks, and the accented ones have bytes
    // above 0x7F.
    const QStringList names{"Smith", "Jones", "Ängström", "O'Brien", "", "smith", "Zoë", "Brown", " Lead", "Müller"};
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < n; ++i) {
        // The ids run from -50 to 1999, which is 2050 values, so 3000 rows are bound to repeat
        // some.
        const int id = int(random.bounded(-50, 2000));
        rows.push_back(claimRow(id, -600, QStringLiteral("C-%1").arg(random.bounded(500)),
                                QStringLiteral("P%1").arg(random.bounded(100000)), names[int(random.bounded(10))]));
    }
    return rows;
}

// The keys the tags must hold, made here from the values: record numbers in key order.
struct Expected {
    // Pairs of key bytes and record number, in the order in which a walk through the tag should
    // meet them.
    std::vector<std::pair<QByteArray, quint32>> entries;
};

Expected expectedText(const std::vector<std::vector<QVariant>> &rows, int field, int width)
{
    CodePage cp("WINDOWS-1252");
    Expected e;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Encoding comes first, so the width counts bytes of the code page. The last argument also
        // cuts a text longer than the width, which keeps all keys the same length.
        QByteArray key = cp.encode(rows[i][size_t(field)].toString()).leftJustified(width, ' ', true);
        e.entries.emplace_back(key, quint32(i + 1));
    }
    // Equal keys must stay in record order, hence the stable sort. The comparison goes by unsigned
    // bytes, with no regard to language: Smith comes before smith, and Ängström after both.
    std::stable_sort(e.entries.begin(), e.entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return e;
}

Expected expectedNumber(const std::vector<std::vector<QVariant>> &rows, int field)
{
    // Sorted by value, not by key, because the packed bytes do not sort as numbers do: the key of
    // -5 begins 3585 and that of 1 begins 3505, so a byte order would put -5 last. The keys are
    // made once the order is settled.
    std::vector<std::pair<double, quint32>> byValue;
    for (size_t i = 0; i < rows.size(); ++i)
        byValue.emplace_back(rows[i][size_t(field)].toDouble(), quint32(i + 1));
    std::stable_sort(byValue.begin(), byValue.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Expected e;
    for (const auto &[v, r] : byValue)
        e.entries.emplace_back(numericKeyBytes(v), r);
    return e;
}

void expectEntries(const QJsonArray &perl, const std::vector<MdxEntry> &ours, const Expected &want, const char *tag)
{
    // Both sizes are checked before the loop indexes either list. A fatal check leaves this helper
    // but not the test that called it.
    ASSERT_EQ(size_t(perl.size()), want.entries.size()) << tag;
    ASSERT_EQ(ours.size(), want.entries.size()) << tag;
    for (size_t i = 0; i < want.entries.size(); ++i) {
        // An entry from the XBase reader is an array of two: the key in hex and the record number.
        const QJsonArray p = perl[qsizetype(i)].toArray();
        EXPECT_EQ(QByteArray::fromHex(p[0].toString().toLatin1()), want.entries[i].first) << tag << " entry " << i;
        EXPECT_EQ(quint32(p[1].toInt()), want.entries[i].second) << tag << " entry " << i;
        EXPECT_EQ(ours[i].key, want.entries[i].first) << tag << " entry " << i;
        EXPECT_EQ(ours[i].recno, want.entries[i].second) << tag << " entry " << i;
    }
}

QJsonArray perlTag(const QJsonObject &index, const QString &name)
{
    for (const QJsonValue &t : index[QStringLiteral("tags")].toArray())
        if (t.toObject()[QStringLiteral("name")].toString() == name)
            return t.toObject()[QStringLiteral("entries")].toArray();
    // A fatal check cannot be used in a function that returns a value, so the failure is recorded
    // and an empty list goes back to the caller.
    ADD_FAILURE() << "no tag " << name.toStdString();
    return {};
}

void writeClaims(const QString &path, const std::vector<std::vector<QVariant>> &rows)
{
    DbfWriter w(path, claimFields());
    for (const auto &row : rows)
        w.append(row);
    w.finish();
}

} // namespace

TEST(MdxIndex, ClaimTagsReadInKeyOrderByXBaseAndHere)
{
    TempDir dir;
    const QString path = dir.file("CB_Claims.dbf");
    // Enough rows for trees of three levels (23 names of 40 bytes to a block).
    const std::vector<std::vector<QVariant>> rows = manyClaims(3000);
    writeClaims(path, rows);
    // Given no name, the index goes beside the table under the table's own name, here
    // CB_Claims.mdx.
    writeIndex(path, claimTags());
    // Writing the index also sets the mark in the table's header, which DbfWriter alone leaves
    // off.
    EXPECT_TRUE(DbfTable(path).productionIndex());

    const QJsonObject perl = xbase({QStringLiteral("index"), dir.file("CB_Claims.mdx")});
    const MdxFile ours = readIndex(dir.file("CB_Claims.mdx"));
    // The index records the table's name in capitals and without its extension, whatever the
    // spelling on disk.
    EXPECT_EQ(ours.dataName, QStringLiteral("CB_CLAIMS"));
    EXPECT_TRUE(ours.production);
    ASSERT_EQ(ours.tags.size(), 4u);
    const char *names[] = {"TAG_CID", "TAG_CNO", "TAG_PNO", "TAG_PLST"};
    const char *expressions[] = {"CLAIMID", "CLAIMNO", "POLICYNO", "PLASTNM"};
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(ours.tags[size_t(t)].name, QLatin1String(names[t]));
        EXPECT_EQ(ours.tags[size_t(t)].expression, QLatin1String(expressions[t]));
        EXPECT_FALSE(ours.tags[size_t(t)].unique);
        EXPECT_FALSE(ours.tags[size_t(t)].descending);
    }
    EXPECT_EQ(ours.tags[0].keyType, 'N');
    EXPECT_EQ(ours.tags[3].keyType, 'C');
    EXPECT_EQ(ours.tags[3].keyLength, 40);
    // The last numbers are the field's position in a claim row and, for text, its width: claim
    // number 3 and 24, policy number 5 and 30, last name 8 and 40. They have to follow
    // claimFields().
    expectEntries(perlTag(perl, QStringLiteral("TAG_CID")), ours.tags[0].entries, expectedNumber(rows, 0), "TAG_CID");
    expectEntries(perlTag(perl, QStringLiteral("TAG_CNO")), ours.tags[1].entries, expectedText(rows, 3, 24), "TAG_CNO");
    expectEntries(perlTag(perl, QStringLiteral("TAG_PNO")), ours.tags[2].entries, expectedText(rows, 5, 30), "TAG_PNO");
    expectEntries(perlTag(perl, QStringLiteral("TAG_PLST")), ours.tags[3].entries, expectedText(rows, 8, 40), "TAG_PLST");
}

TEST(MdxIndex, TheUserListIndexAndEmptyTables)
{
    TempDir dir;
    const QList<DbfField> fields{field("UserName", 'C', 50), field("Password", 'C', 50), field("Level", 'N', 10),
                                 field("UserID", 'N', 10)};
    const QList<MdxTag> tags{{QStringLiteral("TAG_USERNAME"), QStringLiteral("ALLTRIM(UserNAME)")}};
    // No users: an empty table with its index.
    {
        // A writer finished without an append still makes a table, and its index must have the
        // tag, with no entries in it.
        DbfWriter w(dir.file("CB_Control.dbf"), fields);
        w.finish();
    }
    writeIndex(dir.file("CB_Control.dbf"), tags);
    const MdxFile empty = readIndex(dir.file("CB_Control.mdx"));
    ASSERT_EQ(empty.tags.size(), 1u);
    // dBase keeps ten characters of a tag's name.
    EXPECT_EQ(empty.tags[0].name, QStringLiteral("TAG_USERNA"));
    EXPECT_TRUE(empty.tags[0].entries.empty());
    EXPECT_EQ(perlTag(xbase({QStringLiteral("index"), dir.file("CB_Control.mdx")}), QStringLiteral("TAG_USERNA")).size(), 0);

    {
        // The new table takes the place of the empty one. Its index does not follow by itself, so
        // it is written again after finish().
        DbfWriter w(dir.file("CB_Control.dbf"), fields);
        w.append({QStringLiteral("  zed "), QStringLiteral("x"), 1, 10});
        w.append({QStringLiteral("Adam"), QStringLiteral("y"), 3, 11});
        w.append({QVariant(), QVariant(), 0, 12});
        w.finish();
    }
    writeIndex(dir.file("CB_Control.dbf"), tags);
    const QJsonArray perl = perlTag(xbase({QStringLiteral("index"), dir.file("CB_Control.mdx")}), QStringLiteral("TAG_USERNA"));
    ASSERT_EQ(perl.size(), 3);
    // The key is as wide as the field, 50, so Adam is followed by 46 blanks and zed by 47. The
    // blank name, record 3, sorts first because a blank is lower than any letter. Without the
    // trimming, "  zed " would come before Adam.
    const QByteArray blanks(50, ' ');
    EXPECT_EQ(QByteArray::fromHex(perl[0].toArray()[0].toString().toLatin1()), blanks);
    EXPECT_EQ(perl[0].toArray()[1].toInt(), 3);
    EXPECT_EQ(QByteArray::fromHex(perl[1].toArray()[0].toString().toLatin1()), "Adam" + blanks.left(46));
    EXPECT_EQ(QByteArray::fromHex(perl[2].toArray()[0].toString().toLatin1()), "zed" + blanks.left(47));
    EXPECT_EQ(perl[2].toArray()[1].toInt(), 1);

    // An index under another spelling of the table's name is still its production index;
    // one under another name is not.
    {
        DbfWriter w(dir.file("CB_UOM.dbf"), {field("CODE", 'N', 10), field("ABBREV", 'C', 2)});
        w.append({5, QStringLiteral("EA")});
        w.finish();
    }
    // An index named OTHER is written but does not set the table's production mark.
    writeIndex(dir.file("CB_UOM.dbf"), {{QStringLiteral("TAG_ABBREV"), QStringLiteral("ABBREV")}},
               QStringLiteral("OTHER"));
    EXPECT_FALSE(DbfTable(dir.file("CB_UOM.dbf")).productionIndex());
    writeIndex(dir.file("CB_UOM.dbf"), {{QStringLiteral("TAG_CODE"), QStringLiteral("ALLTRIM(STR(100+CODE,10,0))")},
                                        {QStringLiteral("TAG_ABBREV"), QStringLiteral("ABBREV")}},
               QStringLiteral("CB_Uom"));
    EXPECT_TRUE(DbfTable(dir.file("CB_UOM.dbf")).productionIndex());
    EXPECT_TRUE(QFileInfo::exists(dir.file("CB_Uom.mdx")));
    // The name asked for, CB_Uom, is also the spelling of the file on disk. CODE 5 gives 105,
    // padded to the ten characters of STR.
    EXPECT_EQ(readIndex(dir.file("CB_Uom.mdx")).tags[0].entries[0].key, "105" + QByteArray(7, ' '));

    // Tags that cannot be written leave no index.
    const QList<QList<MdxTag>> refused{
        {},
        {{QStringLiteral("TAG_A"), QStringLiteral("UPPER(ABBREV)")}},
        {{QStringLiteral("BAD NAME"), QStringLiteral("ABBREV")}},
        {{QStringLiteral("TAG_LONGNAME1"), QStringLiteral("ABBREV")}, {QStringLiteral("TAG_LONGNAME2"), QStringLiteral("CODE")}},
    };
    // The two long names differ in their last character, but cut to ten both become TAG_LONGNA, so
    // they clash. The other cases have no tags at all, a function that is not known and a blank in
    // a name.
    for (const QList<MdxTag> &t : refused)
        EXPECT_THROW(writeIndex(dir.file("CB_UOM.dbf"), t, QStringLiteral("NEW")), EDbaseError);
    EXPECT_FALSE(QFileInfo::exists(dir.file("NEW.mdx")));
}

TEST(MdxIndex, APackKeepsLiveRecordsAndWritesTheIndexesAnew)
{
    TempDir dir;
    const QString path = dir.file("CB_Claims.dbf");
    std::vector<std::vector<QVariant>> rows = manyClaims(400);
    writeClaims(path, rows);
    writeIndex(path, claimTags());
    std::vector<std::vector<QVariant>> live;
    {
        // The table is closed at the end of this block, before packTable rewrites the file.
        DbfTable t(path, DbfTable::Mode::ReadWrite);
        // Numbers divisible by three are deleted: 133 of the 400, which leaves 267. The rest are
        // collected in table order, the order the packed table must keep.
        for (int recno = 1; recno <= int(rows.size()); ++recno)
            if (recno % 3 == 0)
                t.setDeleted(recno, true);
            else
                live.push_back(rows[size_t(recno - 1)]);
    }
    // The return value is the number of records kept.
    EXPECT_EQ(packTable(path, claimTags()), int(live.size()));

    const QJsonObject dump = xbase({QStringLiteral("dump"), path});
    const QJsonArray records = dump[QStringLiteral("records")].toArray();
    ASSERT_EQ(size_t(records.size()), live.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        EXPECT_FALSE(records[i].toObject()[QStringLiteral("deleted")].toBool());
        EXPECT_EQ(records[i].toObject()[QStringLiteral("values")].toArray()[0].toInt(), live[size_t(i)][0].toInt());
    }
    EXPECT_TRUE(dump[QStringLiteral("production")].toBool());
    const QJsonObject perl = xbase({QStringLiteral("index"), dir.file("CB_Claims.mdx")});
    const MdxFile ours = readIndex(dir.file("CB_Claims.mdx"));
    // Records are renumbered by their place in the packed table: the old record 4 is now record 3.
    // The expected entries number the live rows the same way, so an index kept from before the
    // pack would fail here.
    expectEntries(perlTag(perl, QStringLiteral("TAG_CID")), ours.tags[0].entries, expectedNumber(live, 0), "TAG_CID");
    expectEntries(perlTag(perl, QStringLiteral("TAG_PLST")), ours.tags[3].entries, expectedText(live, 8, 40), "TAG_PLST");
    // Working files made during the pack must be gone as well.
    EXPECT_EQ(filesOf(dir.path()), (QStringList{QStringLiteral("CB_Claims.dbf"), QStringLiteral("CB_Claims.mdx")}));

    // A pack whose tags cannot be used leaves both files as they were.
    DbfTable(path, DbfTable::Mode::ReadWrite).setDeleted(1, true);
    // Taken after record 1 was marked deleted, so the copy includes that mark. A pack that dropped
    // the record before it noticed the bad tag would make the table differ.
    const QByteArray table = readFile(path), index = readFile(dir.file("CB_Claims.mdx"));
    QList<MdxTag> bad = claimTags();
    // The bad tag comes after the four good ones, so the tags before it must not have been written
    // to the index when the error is raised.
    bad << MdxTag{QStringLiteral("TAG_X"), QStringLiteral("DTOS(LDATE)")};
    try {
        packTable(path, bad);
        ADD_FAILURE() << "packed with an unknown function";
    } catch (const EDbaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("DTOS"))) << e.message().toStdString();
    }
    EXPECT_EQ(readFile(path), table);
    EXPECT_EQ(readFile(dir.file("CB_Claims.mdx")), index);
    EXPECT_EQ(filesOf(dir.path()).size(), 2);

    // A pack without tags keeps the table's mark and leaves its index alone.
    EXPECT_EQ(packTable(path), int(live.size()) - 1);
    EXPECT_TRUE(DbfTable(path).productionIndex());
    // The index is the same byte for byte, so its entries still go by the record numbers from
    // before this pack. Passing the tags is what writes them anew.
    EXPECT_EQ(readFile(dir.file("CB_Claims.mdx")), index);
}

TEST(MdxIndex, TagsAreThreadedByNameAndEveryTreeBlockIsWhole)
{
    TempDir dir;
    const QString path = dir.file("CB_REPS.dbf");
    const QList<DbfField> fields{field("ID", 'N', 10), field("CATID", 'N', 10), field("UNIQUE", 'N', 10), field("PARENT", 'N', 10)};
    {
        DbfWriter w(path, fields);
        // UNIQUE falls as the record number rises, so its key order is the reverse of the table's
        // order. ID, CATID and PARENT repeat, which puts equal values into the tree.
        for (int i = 0; i < 5000; ++i)
            w.append({i % 7, i % 13, 100000 - i, i / 3});
        w.finish();
    }
    writeIndex(path, {{QStringLiteral("TAG_IDUNIQ"), QStringLiteral("ALLTRIM(STR(100+ID,10,0))+' '+ALLTRIM(STR(1000000+UNIQUE,10,0))")},
                      {QStringLiteral("TAG_KEYUNI"), QStringLiteral("ALLTRIM(STR(100+ID,10,0))+' '+ALLTRIM(STR(1000+CATID,10,0))+' '+ALLTRIM(STR(1000000+UNIQUE,10,0))")},
                      {QStringLiteral("TAG_UNIQUE"), QStringLiteral("UNIQUE")},
                      {QStringLiteral("TAG_PARENT"), QStringLiteral("PARENT")}});
    const QByteArray file = readFile(dir.file("CB_REPS.mdx"));
    // Header: version, block of two 512-byte pages, production, 48 slots of 32 bytes, 4 tags,
    // and a size in pages that is the file's.
    EXPECT_EQ(file[0], 2);
    EXPECT_EQ(file.mid(20, 4), hex("02000004"));
    EXPECT_EQ(file.mid(24, 4), hex("01302000"));
    EXPECT_EQ(file.mid(28, 2), hex("0400"));
    // The size is three bytes with the lowest first. The casts to quint8 keep bytes above 0x7F
    // from turning negative when they are shifted and joined.
    EXPECT_EQ(qsizetype(quint8(file[32]) | (quint8(file[33]) << 8) | (quint8(file[34]) << 16)) * 512, file.size());
    // Slots 1 to 4: binary tree by name (left, right, parent): IDUNIQ is the root, KEYUNI
    // and UNIQUE to its right, PARENT left of UNIQUE.
    const auto slot = [&](int i) { return file.mid(512 + 32 * i, 32); };
    EXPECT_TRUE(slot(0).count('\0') == 32) << "the first slot is not used";
    // The tree follows the order in which the tags were given, without balancing. PARENT comes
    // last: it is greater than IDUNIQ and KEYUNI but less than UNIQUE, so it becomes the left
    // child of slot 3.
    EXPECT_EQ(slot(1).mid(16, 3), hex("000200"));
    EXPECT_EQ(slot(2).mid(16, 3), hex("000301"));
    EXPECT_EQ(slot(3).mid(16, 3), hex("040002"));
    EXPECT_EQ(slot(4).mid(16, 3), hex("000003"));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(slot(i)[15], char(0x10));
        EXPECT_EQ(slot(i)[19], char(0x02));
    }
    EXPECT_EQ(slot(3)[20], 'N');
    EXPECT_EQ(slot(1)[20], 'C');
    // The numeric tag's header: 12-byte keys in 16-byte entries, 63 to a block.
    const qsizetype th = qsizetype(quint8(slot(3)[0]) | (quint8(slot(3)[1]) << 8)) * 512;
    // 63 entries of 16 bytes take 1008 of the block's 1024 bytes, so a 64th would leave no room
    // for anything else in it.
    EXPECT_EQ(file.mid(th + 8, 12), hex("104E00000C003F0000001000"));
    // The length is given so that the closing zero byte is compared too, which shows where the
    // expression ends.
    EXPECT_EQ(file.mid(th + 24, 7), QByteArray("UNIQUE\0", 7));

    const MdxFile ours = readIndex(dir.file("CB_REPS.mdx"));
    ASSERT_EQ(ours.tags.size(), 4u);
    // 5000 keys, UNIQUE from 100000 down: record 5000 first.
    ASSERT_EQ(ours.tags[2].entries.size(), 5000u);
    // Record 5000 holds 100000 - 4999 = 95001, the smallest value, and record 1 holds 100000, the
    // largest.
    EXPECT_EQ(ours.tags[2].entries.front().recno, 5000u);
    EXPECT_EQ(ours.tags[2].entries.back().recno, 1u);
    // ID and CATID are both 0 when i is a multiple of 91. The largest such i below 5000 is 4914,
    // where UNIQUE is 95086, and adding 1000000 gives 1095086. The key is 32 wide, from three STR
    // of 10 and two blanks.
    EXPECT_EQ(ours.tags[1].entries.front().key, "100 1000 1095086" + QByteArray(16, ' '));
    const QJsonObject perl = xbase({QStringLiteral("index"), dir.file("CB_REPS.mdx")});
    for (size_t t = 0; t < 4; ++t) {
        const QJsonArray entries = perlTag(perl, ours.tags[t].name);
        ASSERT_EQ(size_t(entries.size()), ours.tags[t].entries.size()) << t;
        // Fatal, so that one misplaced entry does not report thousands of others after it. PARENT
        // has up to three records to a value, so both readers must also agree on the order of
        // equal keys.
        for (qsizetype i = 0; i < entries.size(); ++i)
            ASSERT_EQ(quint32(entries[i].toArray()[1].toInt()), ours.tags[t].entries[size_t(i)].recno) << t << " " << i;
    }
}
