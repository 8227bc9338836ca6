// A row found by key is converted field by field when read; these tests hold it to the
// values that reading the same row in order gives, for every field type and for stored
// values of another kind than the field's (written by older versions or other programs).

#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"
#include "platform/db/tests/DbFixtures.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace orv::db;
using orv::dbtest::field;

namespace {

// Pairs the type a field is declared with and the literal put in its column. The two may disagree,
// as when a Long field holds '12abc'.
struct StoredCase {
    FieldType type;
    const char *stored; // an SQL literal
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// shown as the struct's raw bytes.
void PrintTo(const StoredCase &c, std::ostream *os)
{
    *os << int(c.type) << " " << c.stored;
}

// Spells out what == between two QVariants can pass over. Date-times have a branch of their own
// because two QDateTime values for the same instant compare equal even when one is in UTC and the
// other in local time; the time spec in the text shows that difference.
QString describe(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODateWithMs) + QStringLiteral(" spec %1").arg(int(v.toDateTime().timeSpec()));
    return QStringLiteral("%1 null=%2 %3").arg(v.typeId()).arg(v.isNull()).arg(orv::dbtest::render(v));
}

class FoundRowValue : public ::testing::TestWithParam<StoredCase> {
protected:
    orv::test::TempDir dir;
};

TEST_P(FoundRowValue, IsTheValueAnOrderedReadGives)
{
    const StoredCase c = GetParam();
    TableDef def;
    // Only Alpha and Memo get a size. After stands behind V, so the last check can tell whether an
    // odd value in V disturbs the field that follows it.
    def.fields << field("ID", FieldType::Long) << field("V", c.type, c.type == FieldType::Alpha || c.type == FieldType::Memo ? 20 : 0) << field("After", FieldType::Alpha, 10);
    def.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
    // V starts null and is overwritten below. Row 2 gives only its ID; it is there to be found
    // before row 1.
    orv::dbtest::makeTable(dir.path(), "T.DB", def, {{1, QVariant(), QStringLiteral("kept")}, {2}});
    {
        auto conn = SqliteConnection::open(dir.file("T.DB"));
        const QString inner = quoteIdent(readTableFile(*conn).innerName);
        // Plain SQL goes past the setters of Table's fields. The literal is pasted in, not bound,
        // so that each case can choose between text, number, blob and NULL.
        conn->exec(QStringLiteral("UPDATE %1 SET \"V\" = %2 WHERE \"ID\" = 1").arg(inner, QString::fromLatin1(c.stored)));
    }
    releaseConnections(dir.path());

    Table ordered(dir.path(), "T.DB");
    ordered.open();
    // Key 1 is the lowest, so this is the row just changed. Its value becomes the expected one,
    // whatever the conversion makes of the literal.
    ordered.first();
    const QVariant want = ordered.fieldByName("V")->value();
    ordered.close();

    Table found(dir.path(), "T.DB");
    found.open();
    // Finding row 2 first means that row 1 replaces an earlier found row and must show nothing
    // kept from it.
    ASSERT_TRUE(found.findKey({2}));
    ASSERT_TRUE(found.findKey({1}));
    const QVariant got = found.fieldByName("V")->value();
    // Type and nullness are compared apart from the value, since QVariant's == converts between
    // numeric types: an int 4 equals a double 4.0.
    EXPECT_EQ(got.typeId(), want.typeId());
    EXPECT_EQ(got.isNull(), want.isNull());
    EXPECT_EQ(got, want);
    EXPECT_EQ(describe(got), describe(want));
    EXPECT_EQ(found.fieldByName("After")->asString(), QStringLiteral("kept"));
}

// No case names an expected value. For example, 02:30 on 2024-03-10 falls in the hour skipped by
// US zones that began daylight time that day, so its reading may depend on the local zone, yet
// both ways of reading must agree.
INSTANTIATE_TEST_SUITE_P(
    StoredForms, FoundRowValue,
    ::testing::Values(StoredCase{FieldType::Alpha, "'Baker'"}, StoredCase{FieldType::Alpha, "''"},
                      StoredCase{FieldType::Alpha, "42"}, StoredCase{FieldType::Alpha, "1.5"},
                      StoredCase{FieldType::Alpha, "X'414243'"}, StoredCase{FieldType::Alpha, "X''"},
                      StoredCase{FieldType::Alpha, "NULL"}, StoredCase{FieldType::Memo, "'a longer note'"},
                      StoredCase{FieldType::Long, "7"}, StoredCase{FieldType::Long, "'12abc'"},
                      StoredCase{FieldType::Long, "2.9"}, StoredCase{FieldType::Short, "3"},
                      StoredCase{FieldType::Autoinc, "9"}, StoredCase{FieldType::Money, "12.25"},
                      StoredCase{FieldType::Money, "'3.5'"}, StoredCase{FieldType::Number, "4"},
                      StoredCase{FieldType::Logical, "1"}, StoredCase{FieldType::Logical, "0"},
                      StoredCase{FieldType::Logical, "'x'"}, StoredCase{FieldType::Date, "'2024-02-29'"},
                      StoredCase{FieldType::Date, "'2024-02-29 10:00:00'"}, StoredCase{FieldType::Date, "'garbage'"},
                      StoredCase{FieldType::Date, "20240229"}, StoredCase{FieldType::Date, "''"},
                      StoredCase{FieldType::Time, "'09:15:00.250'"}, StoredCase{FieldType::Time, "'09:15:00'"},
                      StoredCase{FieldType::Time, "'09:15'"}, StoredCase{FieldType::Time, "915"},
                      StoredCase{FieldType::Timestamp, "'2024-03-10 14:23:05.250'"},
                      StoredCase{FieldType::Timestamp, "'2024-03-10 14:23:05'"},
                      StoredCase{FieldType::Timestamp, "'2024-03-10 02:30:00'"},
                      StoredCase{FieldType::Timestamp, "'2024-03-10'"}, StoredCase{FieldType::Timestamp, "'late'"},
                      StoredCase{FieldType::Timestamp, "5"}, StoredCase{FieldType::Binary, "X'00FF41'"},
                      StoredCase{FieldType::Binary, "X''"}, StoredCase{FieldType::Binary, "'text'"},
                      StoredCase{FieldType::Binary, "5"}, StoredCase{FieldType::Binary, "NULL"}));

class FoundRowTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;

    // The two rows differ in every field but Stamp, so a value taken from the wrong row shows in
    // the others.
    void makeClaims()
    {
        TableDef def;
        def.fields << field("ID", FieldType::Long) << field("Name", FieldType::Alpha, 20)
                   << field("Amount", FieldType::Money) << field("DLoss", FieldType::Date)
                   << field("Stamp", FieldType::Timestamp) << field("Notes", FieldType::Memo, 20);
        def.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
        const QDateTime stamp(QDate(2023, 5, 6), QTime(7, 8, 9, 10));
        orv::dbtest::makeTable(dir.path(), "C.DB", def,
                               {{1, QStringLiteral("Adams"), 10.5, QDate(2020, 1, 2), stamp, QStringLiteral("one")},
                                {2, QStringLiteral("Baker"), 20.25, QDate(2021, 3, 4), stamp, QStringLiteral("two")}});
    }
};

// Editing a found row whose other fields were never read writes them back as they were.
TEST_F(FoundRowTest, EditingAFoundRowKeepsTheFieldsNotRead)
{
    makeClaims();
    {
        // This table goes out of scope before the checks, which read through a newly opened one.
        Table t(dir.path(), "C.DB");
        t.open();
        ASSERT_TRUE(t.findKey({2}));
        t.edit();
        t.fieldByName("Name")->setAsString(QStringLiteral("Barker"));
        t.post();
        // Row 1 is made the found row just before the insert, and the new row sets only its ID, so
        // a leftover "Adams" would show in row 3.
        ASSERT_TRUE(t.findKey({1}));
        t.insert();
        t.fieldByName("ID")->setAsInteger(3);
        t.post();
    }
    Table t(dir.path(), "C.DB");
    t.open();
    ASSERT_TRUE(t.findKey({2}));
    EXPECT_EQ(t.fieldByName("Name")->asString(), QStringLiteral("Barker"));
    EXPECT_DOUBLE_EQ(t.fieldByName("Amount")->asFloat(), 20.25);
    EXPECT_EQ(t.fieldByName("DLoss")->value().toDate(), QDate(2021, 3, 4));
    EXPECT_EQ(t.fieldByName("Stamp")->value().toDateTime(), QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9, 10)));
    EXPECT_EQ(t.fieldByName("Notes")->asString(), QStringLiteral("two"));
    // A new row starts blank, whatever row was found before it.
    ASSERT_TRUE(t.findKey({3}));
    EXPECT_TRUE(t.fieldByName("Name")->value().isNull());
    EXPECT_TRUE(t.fieldByName("Notes")->value().isNull());
}

// A record filter and a later find each see their own row, not the fields of the one
// found before.
TEST_F(FoundRowTest, ARecordFilterAndTheNextFindSeeTheirOwnRow)
{
    makeClaims();
    Table t(dir.path(), "C.DB");
    t.open();
    ASSERT_TRUE(t.findKey({1}));
    QStringList seen;
    t.setFilterRecord([&](DataSet &ds) {
        seen << ds.fieldByName("Name")->asString();
        return ds.fieldByName("Amount")->asFloat() > 15;
    });
    t.setFiltered(true);
    t.first();
    // Adams is turned down (10.5 is not above 15) and Baker is taken (20.25), so first() asks the
    // filter exactly once for each row.
    EXPECT_EQ(seen, QStringList({QStringLiteral("Adams"), QStringLiteral("Baker")}));
    EXPECT_EQ(t.fieldByName("Name")->asString(), QStringLiteral("Baker"));
    // The filter turns row 1 down, so it is switched off before that row is looked for.
    t.setFiltered(false);
    ASSERT_TRUE(t.findKey({1}));
    EXPECT_EQ(t.fieldByName("Notes")->asString(), QStringLiteral("one"));
    ASSERT_TRUE(t.findKey({2}));
    EXPECT_EQ(t.fieldByName("Notes")->asString(), QStringLiteral("two"));
    EXPECT_EQ(t.fieldByName("Name")->asString(), QStringLiteral("Baker"));
}

} // namespace
