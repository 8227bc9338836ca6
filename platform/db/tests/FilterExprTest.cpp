/*
 * Checks the filter expression parser by running each filter text two ways over the same nine
 * records and expecting the same IDs from both. The in-memory way hands the field values to
 * evaluate through a callback; the SQL way puts the text from toSql into a query on an in-memory
 * SQLite table filled from the same records. Positions in kFields tie the two together, as they
 * number the callback's fields, the table's columns and the placeholders. Separate tests cover the
 * parameters, the reported field names and the texts that parse must refuse.
 */
#include "platform/db/FilterExpr.h"

#include "platform/core/Errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

using orv::EDatabaseError;
using orv::db::FieldType;
using orv::db::FilterExpr;
using orv::db::FilterField;
using orv::db::FilterOptions;
using ::testing::HasSubstr;

namespace {

// Several names need care in both languages: "MT Bool" has a space, "Index" is an SQL keyword, and
// "Owner's Share" holds a quote character. Keep "ID", since both ways of running a filter report
// rows by it.
const QList<FilterField> kFields = {
    {"ID", FieldType::Autoinc},    {"BoxID", FieldType::Long},       {"UserID", FieldType::Short},
    {"Mortgagee", FieldType::Logical}, {"MTIndex", FieldType::Long},   {"MT Bool", FieldType::Logical},
    {"OptionName", FieldType::Alpha}, {"Estimate", FieldType::Long},  {"Salvage", FieldType::Money},
    {"Name", FieldType::Alpha},    {"A", FieldType::Long},           {"B", FieldType::Number},
    {"Cost %", FieldType::Number}, {"Est#", FieldType::Alpha},       {"Index", FieldType::Long},
    {"Created", FieldType::Date},  {"Start", FieldType::Time},       {"Stamp", FieldType::Timestamp},
    {"Notes", FieldType::Memo},    {"Pic", FieldType::Binary},       {"Owner's Share", FieldType::Number},
};

QDateTime stamp(int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// Records as held in memory; a field that is not named is blank.
const QList<QVariantMap> kRows = {
    {{"ID", 1}, {"BoxID", -400}, {"UserID", 5}, {"Mortgagee", true}, {"MTIndex", -7}, {"MT Bool", true},
     {"OptionName", "x"}, {"Estimate", 3}, {"Salvage", 10.5}, {"Name", "Smith"}, {"A", 1}, {"B", 2.5},
     {"Cost %", 12.0}, {"Est#", "A1"}, {"Index", 3}, {"Created", QDate(2024, 1, 15)}, {"Start", QTime(8, 30)},
     {"Stamp", stamp(2024, 1, 15, 9, 0)}, {"Notes", "long note"}, {"Pic", QByteArray("\x01\x02")},
     {"Owner's Share", 0.5}},
    {{"ID", 2}, {"BoxID", 7}, {"UserID", 5}, {"Mortgagee", false}, {"MTIndex", -7}, {"MT Bool", false},
     {"OptionName", "X"}, {"Estimate", 3}, {"Salvage", 0.0}, {"Name", "smith"}, {"A", 2}, {"B", 150.0},
     {"Cost %", 5.0}, {"Est#", "B2"}, {"Index", 4}, {"Created", QDate(2024, 2, 1)},
     {"Start", QTime(17, 45, 10, 250)}, {"Stamp", stamp(2024, 2, 1, 18, 0)}, {"Notes", "short"}},
    {{"ID", 3}, {"BoxID", -400}, {"UserID", 6}, {"Mortgagee", true}, {"MTIndex", 2}, {"OptionName", "5"},
     {"Estimate", 4}, {"Salvage", 99.0}, {"Name", "O'Brien"}, {"A", 2}, {"B", 1.0}, {"Est#", "say \"hi\""},
     {"Index", 3}, {"Created", QDate(2023, 12, 31)}},
    {{"ID", 4}, {"Name", ""}}, // an empty text is blank
    {{"ID", 5}, {"BoxID", 0}, {"UserID", 5}, {"Mortgagee", false}, {"Estimate", 3}, {"Salvage", -1.0},
     {"Name", "Smithers"}, {"A", 3}, {"B", 2.4999}, {"Created", QDate(2024, 1, 1)}},
    {{"ID", 6}, {"UserID", 6}, {"Name", QString::fromUtf8("émile")}},
    {{"ID", 7}, {"Name", QString::fromUtf8("😀 grin")}},
    {{"ID", 8}, {"Name", QString::fromUtf8("\uFFFD box")}},
    {{"ID", 9}, {"Name", QString::fromUtf8("Émile")}},
};

// The stored form of a memory value, as the table engine keeps it in SQLite.
QVariant stored(const QVariant &v)
{
    // Dates and times become fixed-width texts with the largest unit first, so SQLite's plain text
    // comparison is also order in time: "2023-12-31" sorts before "2024-01-15". The milliseconds
    // are written even when zero, so that "17:45:10.250" compares properly with "17:45:10.000".
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isEmpty() ? QVariant() : v;
    case QMetaType::QDate: return v.toDate().toString("yyyy-MM-dd");
    case QMetaType::QTime: return v.toTime().toString("HH:mm:ss.zzz");
    case QMetaType::QDateTime: return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
    // bind has no case for Booleans and would store them as null, so they become 0 or 1 here.
    case QMetaType::Bool: return qint64(v.toBool());
    default: return v;
    }
}

// Positions count from 1, as SQLite's do. Filter parameters come here without passing through
// stored, so toSql must already give dates as texts and Booleans as integers; a QDate would fall
// to the default and be bound as null.
void bind(sqlite3_stmt *st, int i, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QByteArray u = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because the buffer
        // is gone before the statement is stepped.
        sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::Double: sqlite3_bind_double(st, i, v.toDouble()); break;
    case QMetaType::Int:
    case QMetaType::LongLong: sqlite3_bind_int64(st, i, v.toLongLong()); break;
    default: sqlite3_bind_null(st, i); break;
    }
}

// Also passed to toSql as the callback that names columns, so the WHERE text and CREATE TABLE
// spell them alike.
QString column(int i) { return '"' + QString(kFields[i].name).replace('"', "\"\"") + '"'; }

// The records both in memory and in an in-memory SQLite table, so that every filter can
// be run both ways.
class FilterExprTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        QStringList cols;
        for (int i = 0; i < kFields.size(); ++i)
            cols << column(i) + ' ' + storageType(kFields[i].type);
        exec("CREATE TABLE t (" + cols.join(", ") + ")");
        const QString marks = QStringList(kFields.size(), "?").join(", ");
        for (const QVariantMap &row : kRows) {
            sqlite3_stmt *st = prepare("INSERT INTO t VALUES (" + marks + ")");
            // A field the row does not name gives an invalid QVariant, which bind turns into null,
            // the stored form of a blank.
            for (int i = 0; i < kFields.size(); ++i)
                bind(st, i + 1, stored(row.value(kFields[i].name)));
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
        }
    }

    // sqlite3_close refuses while a statement is still open, so the helpers finalize theirs before
    // they return.
    void TearDown() override { sqlite3_close(m_db); }

    // The types follow what stored produces: Booleans are integers, while dates, times and stamps
    // fall to TEXT with the alpha and memo fields.
    static QString storageType(FieldType t)
    {
        switch (t) {
        case FieldType::Short:
        case FieldType::Long:
        case FieldType::Autoinc:
        case FieldType::Logical: return "INTEGER";
        case FieldType::Number:
        case FieldType::Money: return "REAL";
        case FieldType::Binary: return "BLOB";
        default: return "TEXT";
        }
    }

    // The caller finalizes the result. On an SQL error the test is marked as failed, with the
    // statement in the message, and null is returned; ASSERT_EQ cannot be used here because it
    // returns without a value.
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *st = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(m_db) << " in " << sql.toStdString();
        return st;
    }

    void exec(const QString &sql)
    {
        sqlite3_stmt *st = prepare(sql);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }

    // evaluate sees the raw values, not the stored ones: real QDate and bool values, and an empty
    // string for the Name of row 4, which it must itself treat as blank. The IDs come out
    // ascending because kRows is in that order.
    static std::vector<int> memoryIds(const FilterExpr &f, const FilterOptions &opts)
    {
        std::vector<int> ids;
        for (const QVariantMap &row : kRows) {
            if (f.evaluate([&](int i) { return row.value(kFields[i].name); }, opts))
                ids.push_back(row.value("ID").toInt());
        }
        return ids;
    }

    std::vector<int> sqlIds(const FilterExpr &f, const FilterOptions &opts)
    {
        QVariantList params;
        // toSql fills params as it builds the text, one value for each placeholder and in the same
        // order.
        const QString where = f.toSql(column, params, opts);
        std::vector<int> ids;
        sqlite3_stmt *st = prepare("SELECT ID FROM t WHERE " + where + " ORDER BY ID");
        // prepare has already recorded the failure, so a case that expects no rows cannot pass by
        // accident here.
        if (!st)
            return ids;
        EXPECT_EQ(sqlite3_bind_parameter_count(st), params.size()) << where.toStdString();
        for (int i = 0; i < params.size(); ++i)
            bind(st, i + 1, params[i]);
        while (sqlite3_step(st) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        return ids;
    }

    sqlite3 *m_db = nullptr;
};

// The IDs must be listed in ascending order, since the vectors are compared element by element.
struct Case {
    const char *filter;
    std::vector<int> ids;
    bool caseInsensitive = false;
    bool noPartialCompare = false;
};

// A row added to kRows belongs here too, and in each case below whose filter it meets, often those
// with "<>" or "not" if it has blanks.
const std::vector<int> kAll = {1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<int> kNamed = {1, 2, 3, 5, 6, 7, 8, 9}; // every row but the blank Name

// Blanks follow two-valued logic, not SQL's. "not (B < 2.5)" must give rows 4 and 6 to 9, whose B
// is blank: the comparison is false for them, so its negation is true. In plain SQL the comparison
// would be null, its negation null as well, and those rows would be lost. Likewise "<>" selects
// blanks, while "<" and ">=" do not.
TEST_F(FilterExprTest, MemoryAndSqlSelectTheSameRows)
{
    // Two groups of cases are easy to misread. With "=" and "<>" a final "*" asks for a prefix,
    // but with ">" it is compared as a character: "*" sorts before "t", so "Smith" is greater than
    // "Smi*". The U+FFFD case guards code point order: the emoji in row 7 is stored in UTF-16 as
    // surrogates from 0xD83D, which a comparison of code units would place before 0xFFFD, while
    // SQLite's UTF-8 bytes place it after.
    const Case cases[] = {
        // The forms the application writes.
        {"(BoxID = -400)", {1, 3}},
        {"(UserID = 5) and (BoxID <> -400)", {2, 5}},
        {"(Mortgagee = True) and (MTIndex = -7)", {1}},
        {"MT Bool = True", {1}},
        {"mt   bool = FALSE", {2}},
        {"OptionName = \"x\"", {1}},
        {"(Estimate = 3) and (Salvage > 0.0)", {1}},
        {"Name = 'Smith'", {1}},
        {"not (A = 1) or B >= 2.5", kAll},
        {"UserID=5", {1, 2, 5}},
        {"Index =  3", {1, 3}},
        {"(Index = 3 )", {1, 3}},
        {"index = 4 AND a = 2", {2}},
        {"BOXID = -400 OR UserID = 6", {1, 3, 6}},
        {"Mortgagee = false", {2, 5}},
        // Precedence: NOT binds tightest, then AND, then OR.
        {"A = 1 or A = 2 and B > 100", {1, 2}},
        {"(A = 1 or A = 2) and B > 100", {2}},
        {"not (A = 2) and B >= 2.5", {1}},
        {"not A = 2", {1, 4, 5, 6, 7, 8, 9}},
        {"not not A = 2", {2, 3}},
        // Quoting.
        {"Name = 'O''Brien'", {3}},
        {"Est# = \"say \"\"hi\"\"\"", {3}},
        {"[Est#] = 'A1'", {1}},
        {"[Cost %] > 10", {1}},
        {"[Owner's Share] = 0.5", {1}},
        {"[MT Bool] = true", {1}},
        // Blanks.
        {"Name = NULL", {4}},
        {"Name = ''", {4}},
        {"Name IS NULL", {4}},
        {"Name is not null", kNamed},
        {"Name <> NULL", kNamed},
        {"BoxID IS NULL", {4, 6, 7, 8, 9}},
        {"BoxID <> -400", {2, 4, 5, 6, 7, 8, 9}},
        {"BoxID < 1", {1, 3, 5}},
        {"BoxID >= NULL", {}},
        {"not (BoxID > NULL)", kAll},
        {"not (B < 2.5)", {1, 2, 4, 6, 7, 8, 9}},
        {"Mortgagee <> True", {2, 4, 5, 6, 7, 8, 9}},
        {"Created IS NULL", {4, 6, 7, 8, 9}},
        {"Pic IS NOT NULL", {1}},
        {"Pic = NULL", {2, 3, 4, 5, 6, 7, 8, 9}},
        // Partial compare.
        {"Name = 'Smi*'", {1, 5}},
        {"Name = 'Smi*'", {}, false, true},
        {"Name = 'smi*'", {1, 2, 5}, true},
        {"Name <> 'Smi*'", {2, 3, 4, 6, 7, 8, 9}},
        {"Name = '*'", kNamed},
        {"Name > 'Smi*'", {1, 2, 5, 6, 7, 8, 9}}, // '*' is a plain character here
        {"Notes = 'long*'", {1}},
        // Case and character order.
        {"Name = 'SMITH'", {}},
        {"Name = 'SMITH'", {1, 2}, true},
        {"OptionName = \"x\"", {1, 2}, true},
        {"Name = 'ÉMILE'", {9}, true}, // only A-Z fold, as in SQLite
        {"Name < 'S'", {3}},
        {"Name >= 'smith'", {2, 6, 7, 8, 9}},
        {"Name < 'smithz'", {1, 2, 3, 5}, true},
        {"Name > '\uFFFD box'", {7}}, // code point order puts characters above U+FFFF last
        // Numbers.
        {"Salvage > 0", {1, 3}},
        {"Salvage >= -1", {1, 2, 3, 5}},
        {"BoxID < -1.5", {1, 3}},
        {"B = '2.5'", {1}},
        {"B > .5", {1, 2, 3, 5}},
        {"B < 2.5", {3, 5}},
        {"B != 150", {1, 3, 4, 5, 6, 7, 8, 9}},
        {"OptionName = 5", {3}},
        // Dates and times.
        {"Created = '01/15/2024'", {1}},
        {"Created = '1/15/2024'", {1}},
        {"Created >= '2024-01-01'", {1, 2, 5}},
        {"Created < '2/1/2024'", {1, 3, 5}},
        {"Created <> '2024-01-15'", {2, 3, 4, 5, 6, 7, 8, 9}},
        {"Start >= '08:30'", {1, 2}},
        {"Start > '17:45:10'", {2}},
        {"Start = '17:45:10.250'", {2}},
        {"Stamp < '2024-01-15 12:00'", {1}},
        {"Stamp = '01/15/2024 09:00:00'", {1}},
        {"Stamp > '2024-01-15'", {1, 2}},
        // A literal that looks like SQL stays a value.
        {"Name = 'x''); DROP TABLE t; --'", {}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.filter);
        SCOPED_TRACE(text.toStdString() + (c.caseInsensitive ? " [case-insensitive]" : "")
                     + (c.noPartialCompare ? " [no partial]" : ""));
        const auto f = FilterExpr::parse(text, kFields);
        const FilterOptions opts{c.caseInsensitive, c.noPartialCompare};
        // Each result is checked against the listed IDs and not just against the other, so a
        // mistake common to both ways still shows.
        EXPECT_EQ(memoryIds(*f, opts), c.ids);
        EXPECT_EQ(sqlIds(*f, opts), c.ids);
    }
}

// The minus sign belongs to the literal: -400 is expected as one bound value, not as a sign in the
// SQL before a bound 400.
TEST_F(FilterExprTest, SqlCarriesLiteralsOnlyAsParameters)
{
    const auto f = FilterExpr::parse("Name = 'Smith' and BoxID = -400", kFields);
    QVariantList params;
    const QString sql = f->toSql(column, params, {});
    EXPECT_THAT(sql.toStdString(), Not(HasSubstr("Smith")));
    EXPECT_THAT(sql.toStdString(), Not(HasSubstr("400")));
    EXPECT_EQ(params, (QVariantList{"Smith", qint64(-400)}));
}

// The text comes back exactly as given, but field names come in the spelling of kFields, once each
// and in order of first use: "mt bool" and "[MT Bool]" yield a single "MT Bool", ahead of "BoxID".
TEST(FilterExpr, KnowsItsTextAndFields)
{
    const QString text = "(mt bool = true) and (boxid = 1) or [MT Bool] = false";
    const auto f = FilterExpr::parse(text, kFields);
    EXPECT_EQ(f->text(), text);
    EXPECT_EQ(f->fieldNames(), (QStringList{"MT Bool", "BoxID"}));
}

// The errors must come from parse itself, before any record is seen, and that includes values that
// do not suit the field's type: "BoxID = 'abc'" is refused, although a quoted number such as "B =
// '2.5'" is accepted above.
TEST(FilterExpr, BadTextsThrowNamingTheText)
{
    const char *bad[] = {
        "",                           // nothing to filter by
        "   ",
        "(BoxID = -400",              // unbalanced parentheses
        "BoxID = -400)",
        "((BoxID = 1)",
        "()",
        "BoxID =",                    // missing operand
        "= 5",
        "BoxID = 1 and",
        "and BoxID = 1",
        "not",
        "BoxID = 1 or or UserID = 2",
        "BoxID 5",                    // missing or unknown operator
        "BoxID == 5",
        "BoxID => 5",
        "BoxID ~ 5",
        "BoxID ! 5",
        "BoxID IS 5",
        "BoxID IS NOT",
        "Nope = 1",                   // unknown field
        "MT Bool Extra = True",
        "\"BoxID\" = 1",              // a quoted token is a text, not a field
        "[BoxID = 1",
        "[] = 1",
        "BoxID = 1 garbage",          // trailing garbage
        "BoxID = 1 BoxID = 2",
        "Name = 'abc",                // unterminated text
        "BoxID = x",                  // not a value
        "BoxID = $5",
        "BoxID = -",
        "BoxID = 'abc'",              // value of the wrong kind
        "Mortgagee = 5",
        "Mortgagee = 'True'",
        "Name = True",
        "Created = '13/45/2020'",
        "Created = 5",
        "Created = '2024-01-15 10:00'",
        "Start = '25:00'",
        "Pic = 'x'",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        // A try block is used instead of EXPECT_THROW so that the message can be checked as well;
        // it must quote the whole filter text after the fixed prefix.
        try {
            FilterExpr::parse(text, kFields);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr("Invalid filter expression: " + std::string(text)));
        }
    }
}

} // namespace
