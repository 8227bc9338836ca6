/*
 * Exercises the table engine end to end against real SQLite files in a temporary folder: creating,
 * opening, editing, ordering, filtering, searching and linking tables. Small builders describe the
 * fields and indexes, the fixture turns them into filled, open tables, and the tests then drive a
 * table through append or edit, field setters and post before they check values, row numbers,
 * states or thrown errors. Many of the tests share one sample of five rows, whose IDs, names and
 * box numbers give the expected orders and counts. Two further groups work closer to storage: one
 * compares bound date and time texts with Qt's own formatting, the other counts how often a table
 * selects its rows.
 */
#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"
#include "platform/db/Table.h"
#include "platform/testsupport/ScopedEnv.h"
#include "platform/testsupport/TestSupport.h"

#include <sqlite3.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace orv::db;

namespace {

// Builds a field with no limits, no default and no required flag; callers set those on the
// returned copy. The size matters for Alpha fields, where a longer text is cut to that many
// characters, and it stays 0 where no length applies.
FieldDef fd(const char *name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

// The claims layout holds ten fields, a count the calculated-field test depends on. Adding a field
// here changes the expected total there, and making another field required would make posts fail
// in tests that fill in just a few of them.
TableDef claimsDef()
{
    TableDef d;
    FieldDef id = fd("ID", FieldType::Long);
    // A post without an ID must fail, so every test that posts to this layout has to set one
    // first.
    id.required = true;
    // "MT Bool" carries a space in its name so that filter texts have to recognise a field name of
    // two words. Notes is a Memo declared with size 20, yet longer texts are kept whole.
    d.fields << id << fd("Name", FieldType::Alpha, 10) << fd("BoxID", FieldType::Long)
             << fd("Amount", FieldType::Money) << fd("Closed", FieldType::Logical) << fd("DLoss", FieldType::Date)
             << fd("Notes", FieldType::Memo, 20) << fd("MT Bool", FieldType::Logical)
             << fd("Salvage", FieldType::Number);
    // Both bounds are inclusive: 0 and 100 pass, while -1 and 101 fit the type but are refused
    // when the row is posted. Because of the default, this field is not blank in a new row, unlike
    // the others.
    FieldDef pct = fd("Pct", FieldType::Short);
    pct.minValue = 0;
    pct.maxValue = 100;
    pct.defaultValue = 10;
    d.fields << pct;
    // The index with the empty name is the primary one; setIndexName("") returns to its order.
    d.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
    // ByName has its third flag set, unlike the other two indexes, and the tests rely on it
    // comparing names without regard to case: "DAVIS" finds "Davis", and "baker" sorts between
    // "Adams" and "carter".
    d.indexes << IndexDef{"ByName", {"Name"}, false, false, true, false};
    d.indexes << IndexDef{"BoxID", {"BoxID"}, false, false, false, false};
    return d;
}

// One claim as the tests write it down. The name is a plain pointer that the row does not own, so
// it should point to a string literal or other text that lives as long as the row.
struct Row {
    int id;
    const char *name;
    int box;
    double amount;
};

// GoogleTest constructs a new fixture for each test, so every test starts with its own folder and
// may reuse file names such as CLAIMS.DB. Tables are locals of the test body and are therefore
// destroyed before the folder member is.
class TableTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;

    // The drawers a claim's lookup reads: BoxID and BoxName, keyed by BoxID when `keyed`.
    std::unique_ptr<Table> makeBoxes(bool keyed, const std::vector<std::pair<int, const char *>> &rows)
    {
        // The table is returned open and still standing on the last row posted, so a caller that
        // wants the first drawer has to call first().
        auto boxes = std::make_unique<Table>(dir.path(), "Boxes.db");
        TableDef bd;
        bd.fields << fd("BoxID", FieldType::Long) << fd("BoxName", FieldType::Alpha, 20);
        // Without the key, two rows may share a BoxID and the rows keep the order they were
        // appended in. The cached lookup test needs both.
        if (keyed)
            bd.indexes << IndexDef{QString(), {"BoxID"}, true, true, false, false};
        boxes->createTable(bd);
        boxes->open();
        for (const auto &[id, name] : rows) {
            boxes->append();
            boxes->fieldByName("BoxID")->setAsInteger(id);
            boxes->fieldByName("BoxName")->setAsString(name);
            boxes->post();
        }
        return boxes;
    }

    // Creates and opens CLAIMS.DB in the fixture's folder and posts the rows one by one, so an
    // empty list gives an open, empty table. Fields not set here stay blank, apart from Pct with
    // its default. A second call within one test would fail, since creating a table that already
    // exists is refused.
    std::unique_ptr<Table> makeClaims(const std::vector<Row> &rows)
    {
        auto t = std::make_unique<Table>(dir.path(), "CLAIMS.DB");
        t->createTable(claimsDef());
        t->open();
        for (const Row &r : rows) {
            t->append();
            t->fieldByName("ID")->setAsInteger(r.id);
            t->fieldByName("Name")->setAsString(QString::fromLatin1(r.name));
            t->fieldByName("BoxID")->setAsInteger(r.box);
            t->fieldByName("Amount")->setAsFloat(r.amount);
            t->post();
        }
        return t;
    }

    // Collects the names in the order the dataset currently shows, so index, range and filter all
    // affect the result. The walk moves the cursor and leaves the dataset at its end; a test that
    // needs a certain row afterwards must go there again.
    static QStringList names(DataSet &t)
    {
        QStringList out;
        t.first();
        while (!t.eof()) {
            out << t.fieldByName("Name")->asString();
            t.next();
        }
        return out;
    }

    // The rows are listed in neither ID, name nor box order, so a table that merely kept insertion
    // order would fail the order checks. Names mix upper and lower case: a case-sensitive sort
    // would give Adams, Davis, Evans, baker, carter instead of the expected order. The negative
    // box number tests signed comparison and negative literals in filters.
    const std::vector<Row> sample{
        {3, "carter", 1, 30.0}, {1, "Adams", 2, 10.0}, {5, "Evans", -400, 50.0},
        {2, "baker", 1, 20.0},  {4, "Davis", 2, 40.0},
    };
};

TEST_F(TableTest, BlankIsDistinctFromZeroFalseAndEmpty)
{
    auto t = makeClaims({});
    t->append();
    t->fieldByName("ID")->setAsInteger(1);
    t->post();
    // ID is left out because it was set, and Pct because its default fills it.
    for (const char *name : {"Name", "BoxID", "Amount", "Closed", "DLoss", "Notes", "Salvage"}) {
        Field *f = t->fieldByName(name);
        EXPECT_TRUE(f->isNull()) << name;
        EXPECT_EQ(f->asString(), "") << name;
    }
    // Reading a blank as a number or a truth value gives 0 or false, the same as a stored 0 or
    // false, so only isNull() tells them apart.
    EXPECT_EQ(t->fieldByName("BoxID")->asInteger(), 0);
    EXPECT_FALSE(t->fieldByName("Closed")->asBoolean());

    t->edit();
    t->fieldByName("BoxID")->setAsInteger(0);
    t->fieldByName("Closed")->setAsBoolean(false);
    t->fieldByName("Salvage")->setAsFloat(0.0);
    t->fieldByName("Name")->setAsString("");
    t->post();
    // The refresh makes the checks below look at what was stored rather than at values left over
    // from the edit.
    t->refresh();
    EXPECT_FALSE(t->fieldByName("BoxID")->isNull());
    EXPECT_FALSE(t->fieldByName("Closed")->isNull());
    EXPECT_FALSE(t->fieldByName("Salvage")->isNull());
    EXPECT_TRUE(t->fieldByName("Name")->isNull()); // an empty text is blank
    t->edit();
    t->fieldByName("BoxID")->clear();
    t->post();
    EXPECT_TRUE(t->fieldByName("BoxID")->isNull());
}

TEST_F(TableTest, TypedValuesRoundTripThroughTheFile)
{
    auto t = makeClaims({});
    t->append();
    t->fieldByName("ID")->setAsInteger(7);
    t->fieldByName("Name")->setAsString("A much longer name");
    // Text setters parse the display form: the currency sign and the thousands separator are
    // dropped, so "$1,234.50" is stored as 1234.5 and formatted again by displayText().
    t->fieldByName("Amount")->setAsString("$1,234.50");
    t->fieldByName("Closed")->setAsString("true");
    t->fieldByName("DLoss")->setAsString("02/29/2024");
    t->fieldByName("Notes")->setAsString(QString(300, QLatin1Char('x'))); // memos are not cut
    t->post();
    // Closing and opening again means that the values below come from the file and not from the
    // edit buffer.
    t->close();
    t->open();
    EXPECT_EQ(t->fieldByName("Name")->asString(), "A much lon"); // cut to its 10 characters
    EXPECT_DOUBLE_EQ(t->fieldByName("Amount")->asFloat(), 1234.5);
    EXPECT_TRUE(t->fieldByName("Closed")->asBoolean());
    EXPECT_EQ(t->fieldByName("DLoss")->asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(t->fieldByName("DLoss")->asString(), "02/29/2024");
    EXPECT_EQ(t->fieldByName("Notes")->asString().size(), 300);
    EXPECT_EQ(t->fieldByName("Amount")->displayText(), "$1,234.50");

    t->edit();
    // Conversion errors come from the setter itself, before any post. 70000 is refused here
    // because a 16-bit Short ends at 32767, whereas 101 would be accepted by the setter and
    // refused by the post.
    EXPECT_THROW(t->fieldByName("ID")->setAsString("12x"), orv::EConvertError);
    EXPECT_THROW(t->fieldByName("Pct")->setAsInteger(70000), orv::EConvertError); // beyond a Short
    EXPECT_THROW(t->fieldByName("DLoss")->setAsString("13/45/2020"), orv::EConvertError);
    t->cancel();
}

TEST_F(TableTest, ValidityChecksAndDefaults)
{
    auto t = makeClaims({});
    t->append();
    EXPECT_EQ(t->fieldByName("Pct")->asInteger(), 10); // the default
    EXPECT_THROW(t->post(), orv::EDatabaseError);       // ID is required
    EXPECT_EQ(t->state(), DataSetState::Insert);        // a failed post leaves the record in insert
    // The same record is corrected and posted again after each refusal, which works because the
    // failed post kept it in insert with its values. Of the attempts with 101, -1 and 100, only
    // the last is stored, so the count ends at 1.
    t->fieldByName("ID")->setAsInteger(1);
    t->fieldByName("Pct")->setAsInteger(101);
    EXPECT_THROW(t->post(), orv::EDatabaseError);
    t->fieldByName("Pct")->setAsInteger(-1);
    EXPECT_THROW(t->post(), orv::EDatabaseError);
    t->fieldByName("Pct")->setAsInteger(100);
    t->post();
    EXPECT_EQ(t->recordCount(), 1);

    // The primary key refuses a second row with the same key.
    t->append();
    t->fieldByName("ID")->setAsInteger(1);
    // The error code is compared as well as the type, since callers have to tell a duplicate key
    // from other engine errors.
    try {
        t->post();
        FAIL() << "key violation expected";
    } catch (const orv::EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), ErrKeyViolation);
    }
    // The refused row is still pending in insert; cancelling drops it, and the count shows that
    // nothing of it reached the table.
    t->cancel();
    EXPECT_EQ(t->recordCount(), 1);
}

TEST_F(TableTest, AutoincIsReadableRightAfterPostAndNeverReused)
{
    TableDef d;
    d.fields << fd("Num", FieldType::Autoinc) << fd("Text", FieldType::Alpha, 5);
    d.indexes << IndexDef{QString(), {"Num"}, true, true, false, false};
    Table t(dir.path(), "Seq.db");
    t.createTable(d);
    t.open();
    for (int i = 1; i <= 3; ++i) {
        t.append();
        t.fieldByName("Text")->setAsString("x");
        t.post();
        // The number is readable without a refresh or a search, because the posted row stays
        // current and already carries it.
        EXPECT_EQ(t.fieldByName("Num")->asInteger(), i);
    }
    // Row 3 is the highest number and is deleted. Taking the highest remaining number plus one
    // would hand out 3 again, but the next row must get 4.
    t.last();
    t.deleteRecord();
    t.append();
    t.post();
    EXPECT_EQ(t.fieldByName("Num")->asInteger(), 4);
    t.edit();
    // An Autoinc field belongs to the engine, so writing to it is refused by the setter even while
    // the record is in edit.
    EXPECT_THROW(t.fieldByName("Num")->setAsInteger(9), orv::EDatabaseError);
    t.cancel();
}

TEST_F(TableTest, EveryAutoincFieldOfARowGetsItsNumber)
{
    TableDef d;
    // SQLite's own AUTOINCREMENT works on one column of a table, the integer primary key, so two
    // Autoinc fields in a table without any key need numbering by the engine. "Unique" is also an
    // SQL keyword and works as a column name only when quoted.
    d.fields << fd("Unique", FieldType::Autoinc) << fd("Text", FieldType::Alpha, 5) << fd("RepUniqueID", FieldType::Autoinc);
    Table t(dir.path(), "Custom.db");
    t.createTable(d);
    t.open();
    for (int i = 1; i <= 2; ++i) {
        t.append();
        // Nothing is set before this post, and it still stores a row: an explicit post writes an
        // untouched new record, unlike moving away from an untouched edit, which drops it.
        t.post();
        EXPECT_EQ(t.fieldByName("Unique")->asInteger(), i);
        EXPECT_EQ(t.fieldByName("RepUniqueID")->asInteger(), i);
    }
}

TEST_F(TableTest, IndexOrderAndKeySearch)
{
    auto t = makeClaims(sample);
    EXPECT_EQ(names(*t), (QStringList{"Adams", "baker", "carter", "Davis", "Evans"})); // primary: ID
    t->setIndexName("byname"); // index names ignore case
    EXPECT_EQ(names(*t), (QStringList{"Adams", "baker", "carter", "Davis", "Evans"}));
    t->setIndexName("BoxID");
    // The walk before ended on Evans, whose box is -400, and changing the index keeps the current
    // row. Evans also sorts first by box.
    EXPECT_EQ(t->fieldByName("BoxID")->asInteger(), -400);

    t->setIndexName("ByName");
    EXPECT_TRUE(t->findKey({"DAVIS"})); // case-insensitive index
    EXPECT_EQ(t->fieldByName("ID")->asInteger(), 4);
    EXPECT_FALSE(t->findKey({"Dav"}));  // find key wants the whole key
    EXPECT_EQ(t->fieldByName("ID")->asInteger(), 4); // and does not move when it fails
    // Goes to the first row whose key is equal to or after the given one. "c" lands on carter,
    // "Bz" passes baker and lands on carter too, and "zzz" is after every name, which leaves the
    // table at its end.
    t->findNearest({"c"});
    EXPECT_EQ(t->fieldByName("Name")->asString(), "carter");
    t->findNearest({"Bz"});
    EXPECT_EQ(t->fieldByName("Name")->asString(), "carter");
    t->findNearest({"zzz"});
    EXPECT_TRUE(t->eof());

    t->setIndexName("");
    EXPECT_TRUE(t->findKey({3}));
    EXPECT_EQ(t->fieldByName("Name")->asString(), "carter");
    // Row numbers start at 1 and count in the current order; with IDs 1 to 5 in primary order, ID
    // 3 is row 3.
    EXPECT_EQ(t->recNo(), 3);
    EXPECT_THROW(t->setIndexName("NoSuchIndex"), orv::EDatabaseError);
}

TEST_F(TableTest, RowsMoveToTheirIndexPlaceWhenPosted)
{
    auto t = makeClaims(sample);
    t->setIndexName("ByName");
    t->findKey({"Adams"});
    t->edit();
    t->fieldByName("Name")->setAsString("Zeta");
    t->post();
    EXPECT_EQ(t->fieldByName("Name")->asString(), "Zeta"); // still the current row
    // Renaming Adams to Zeta moves the row from place 1 to place 5 of the name order. The cursor
    // follows the row rather than the place, so the following next() runs into the end instead of
    // reaching baker.
    EXPECT_EQ(t->recNo(), 5);
    t->next();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(names(*t), (QStringList{"baker", "carter", "Davis", "Evans", "Zeta"}));
}

// With no key to sort by, the rows come back as appended: m, a, z, b.
TEST_F(TableTest, TablesWithoutPrimaryKeyKeepInsertionOrder)
{
    TableDef d;
    d.fields << fd("Name", FieldType::Alpha, 10);
    Table t(dir.path(), "Loose.db");
    t.createTable(d);
    t.open();
    for (const char *n : {"m", "a", "z", "b"}) {
        t.append();
        t.fieldByName("Name")->setAsString(n);
        t.post();
    }
    EXPECT_EQ(names(t), (QStringList{"m", "a", "z", "b"}));
}

TEST_F(TableTest, RangesWithFullAndPartialKeys)
{
    auto t = makeClaims(sample);
    t->setIndexName("BoxID");
    // Both ends of a range are included. The boxes in index order are -400, 1, 1, 2, 2, so 1 to 1
    // gives two rows, 1 to 2 gives four, and -1000 to 0 leaves Evans alone.
    t->setRange({1}, {1});
    EXPECT_EQ(t->recordCount(), 2);
    t->setRange({1}, {2});
    EXPECT_EQ(t->recordCount(), 4);
    t->setRange({-1000}, {0});
    EXPECT_EQ(names(*t), QStringList{"Evans"});
    t->cancelRange();
    EXPECT_EQ(t->recordCount(), 5);

    t->setIndexName("ByName");
    t->setRange({"B"}, {"D"}); // case-insensitive index: baker, carter; "Davis" > "D"
    EXPECT_EQ(names(*t), (QStringList{"baker", "carter"}));
    // An empty list leaves that end of the range open, so this one runs from "c" to the last name.
    t->setRange({"c"}, {});
    EXPECT_EQ(names(*t), (QStringList{"carter", "Davis", "Evans"}));
    EXPECT_THROW(t->setRange({"a", "b"}, {}), orv::EDatabaseError); // more values than key fields
}

TEST_F(TableTest, FilterTextsSelectRows)
{
    auto t = makeClaims(sample);
    t->first();
    // Only Adams, the first row by ID, gets values for these two fields. The other four stay
    // blank, which the cases for True, for Salvage above 0 and for NULL depend on.
    t->edit();
    t->fieldByName("MT Bool")->setAsBoolean(true);
    t->fieldByName("Salvage")->setAsFloat(5);
    t->post();
    struct Case {
        const char *filter;
        QStringList expected;
    } cases[] = {
        {"(BoxID = -400)", {"Evans"}},
        {"(BoxID = 1) and (Amount > 25)", {"carter"}},
        {"(BoxID <> -400)", {"Adams", "baker", "carter", "Davis"}},
        {"MT Bool = True", {"Adams"}},
        {"(MT Bool = TRUE) and (Salvage > 0.0)", {"Adams"}},
        {"Name = 'carter' or Name = \"Davis\"", {"carter", "Davis"}},
        {"not (BoxID = 1)", {"Adams", "Evans", "Davis"}},
        {"Salvage = NULL", {"baker", "carter", "Davis", "Evans"}},
    };
    for (const Case &c : cases) {
        t->setFilter(QString::fromLatin1(c.filter));
        t->setFiltered(true);
        QStringList got = names(*t);
        QStringList want = c.expected;
        // Both lists are sorted because these cases check which rows are selected, not their
        // order; one of the expected lists is not in table order.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.filter;
        t->setFiltered(false);
    }
    EXPECT_EQ(t->recordCount(), 5);

    // Changing the text of an active filter applies the new text.
    t->setFilter("BoxID = 2");
    t->setFiltered(true);
    EXPECT_EQ(t->recordCount(), 2);
    t->setFilter("BoxID = 1");
    EXPECT_EQ(t->recordCount(), 2);
    // Boxes 1 and 2 each hold two claims, so the count alone could not show that the new text took
    // effect. The names do.
    EXPECT_EQ(names(*t), (QStringList{"baker", "carter"}));

    // A text that does not parse is the engine's error and leaves the old filter.
    for (const char *bad : {"(BoxID = 1", "BoxID == 1", "Nothing = 1", "BoxID = ", "and"}) {
        try {
            t->setFilter(QString::fromLatin1(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const orv::EDatabaseError &e) {
            // The message has to quote the refused text, so that a user can see which filter was
            // wrong.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(bad))) << e.message().toStdString();
        }
    }
    // The last accepted filter, "BoxID = 1", is still active after five refused texts and still
    // shows its two rows.
    EXPECT_EQ(t->recordCount(), 2);
}

TEST_F(TableTest, FilterInCodeAndInTextTogether)
{
    auto t = makeClaims(sample);
    t->setFilter("BoxID <> -400");
    // A row has to pass both conditions. The text drops Evans although its amount is 50, the
    // function drops Adams with 10 and baker with 20, and carter passes exactly at the limit of
    // 30.
    t->setFilterRecord([](DataSet &ds) { return ds.fieldByName("Amount")->asFloat() >= 30; });
    t->setFiltered(true);
    EXPECT_EQ(names(*t), (QStringList{"carter", "Davis"}));
    EXPECT_TRUE(t->locate("Name", {"Davis"}));
    EXPECT_FALSE(t->locate("Name", {"Adams"})); // filtered out
}

TEST_F(TableTest, LocateAndLookup)
{
    auto t = makeClaims(sample);
    EXPECT_TRUE(t->locate("Name", {"Davis"}));
    EXPECT_EQ(t->fieldByName("ID")->asInteger(), 4);
    // Unlike a key search on ByName, locate compares case unless the options say otherwise. A
    // failed search leaves the cursor where it was.
    EXPECT_FALSE(t->locate("Name", {"davis"}));
    EXPECT_EQ(t->fieldByName("ID")->asInteger(), 4);

    struct Case {
        const char *value;
        bool ci, partial;
        int expectedId; // 0: not found
    } cases[] = {
        {"davis", true, false, 4}, {"Dav", false, true, 4}, {"dav", true, true, 4},
        {"dav", false, true, 0},   {"Da", false, false, 0},
    };
    for (const Case &c : cases) {
        // Each case starts from Adams, so that a hit on ID 4 comes from this search and not from
        // the one before.
        t->first();
        const bool found = t->locate("Name", {QString::fromLatin1(c.value)}, LocateOptions{c.ci, c.partial});
        EXPECT_EQ(found, c.expectedId != 0) << c.value;
        if (found) {
            EXPECT_EQ(t->fieldByName("ID")->asInteger(), c.expectedId) << c.value;
        }
    }
    // Field names are separated by semicolons and matched in order with the values; all of them
    // must match in the same row. Davis is in box 2, so the pair with box 1 finds nothing.
    EXPECT_TRUE(t->locate("BoxID;Name", {2, "Davis"}));
    EXPECT_FALSE(t->locate("BoxID;Name", {1, "Davis"}));

    t->first();
    EXPECT_EQ(t->lookup("ID", {5}, "Name").toString(), "Evans");
    EXPECT_EQ(t->fieldByName("ID")->asInteger(), 1); // lookup does not move
    EXPECT_TRUE(t->lookup("ID", {99}, "Name").isNull());
    // Several result fields come back as a list in the order asked for, while a single one comes
    // back as a plain value. When no row matches, the result is null.
    EXPECT_EQ(t->lookup("BoxID;Name", {1, "baker"}, "ID;Amount").toList(), (QVariantList{2, 20.0}));
}

TEST_F(TableTest, TwoDatasetsOnOneFileSeeEachOthersPostsAfterRefresh)
{
    auto a = makeClaims(sample);
    Table b(dir.path(), "claims.db"); // the file is found without regard to case
    b.open();
    EXPECT_EQ(b.recordCount(), 5);
    // Each dataset has its own cursor: a moves to baker, and b stays on carter.
    b.findKey({3});
    a->findKey({2});
    EXPECT_EQ(b.fieldByName("Name")->asString(), "carter");

    a->append();
    a->fieldByName("ID")->setAsInteger(6);
    a->fieldByName("Name")->setAsString("Frank");
    a->post();
    a->findKey({3});
    a->edit();
    a->fieldByName("Amount")->setAsFloat(99);
    a->post();

    // b still shows the rows it read when opened. The new row and the new amount become visible to
    // it at the refresh.
    EXPECT_EQ(b.recordCount(), 5); // not yet
    b.refresh();
    EXPECT_EQ(b.recordCount(), 6);
    EXPECT_EQ(b.fieldByName("ID")->asInteger(), 3); // keeps its row
    EXPECT_DOUBLE_EQ(b.fieldByName("Amount")->asFloat(), 99);

    // Edit re-reads the row: b's change starts from what a posted last.
    a->edit();
    a->fieldByName("Name")->setAsString("Carter2");
    a->post();
    b.edit();
    EXPECT_EQ(b.fieldByName("Name")->asString(), "Carter2");
    b.cancel();

    // A row deleted by another dataset cannot be edited.
    a->deleteRecord();
    // An edit reads the row again from the file, finds it gone and throws. The state stays Browse,
    // so there is nothing to cancel.
    EXPECT_THROW(b.edit(), orv::EDatabaseError);
    EXPECT_EQ(b.state(), DataSetState::Browse);
}

// A row just posted is edited (and the table known not to be empty) before the order is
// read again; where the row went meanwhile, or the dataset does not show every row, the
// order is read first as for any other row.
TEST_F(TableTest, ARowJustPostedIsEditedAsTheOrderIsReadLater)
{
    // BoxID is left blank here, so the new rows do not match the filter on box 99 at the end of
    // the test.
    const auto appendRow = [](Table &t, int id, const char *name) {
        t.append();
        t.fieldByName("ID")->setAsInteger(id);
        t.fieldByName("Name")->setAsString(QString::fromLatin1(name));
        t.post();
    };
    auto a = makeClaims(sample);
    Table b(dir.path(), "CLAIMS.DB");
    b.open();
    appendRow(*a, 6, "Frank");
    EXPECT_FALSE(a->isEmpty());
    a->edit();
    EXPECT_EQ(a->fieldByName("ID")->asInteger(), 6);
    a->fieldByName("Amount")->setAsFloat(60);
    a->post();
    EXPECT_EQ(names(*a), (QStringList{"Adams", "baker", "carter", "Davis", "Evans", "Frank"}));

    // Removed by another dataset before the edit: a row of the order is edited instead.
    appendRow(*a, 7, "Gail");
    b.refresh();
    ASSERT_TRUE(b.findKey({7}));
    b.deleteRecord();
    a->edit();
    EXPECT_EQ(a->state(), DataSetState::Edit);
    // a stood on row 7 when b deleted it. Instead of throwing, as an edit does when the row was
    // not just posted, a reads its order again and edits a row that still exists.
    EXPECT_NE(a->fieldByName("ID")->asInteger(), 7);
    a->cancel();

    // The only row, removed meanwhile: the table is empty and an edit appends.
    auto single = std::make_unique<Table>(dir.path(), "ONE.DB");
    single->createTable(claimsDef());
    single->open();
    appendRow(*single, 1, "Only");
    {
        Table other(dir.path(), "ONE.DB");
        other.open();
        other.first();
        other.deleteRecord();
    }
    EXPECT_TRUE(single->isEmpty());
    single->edit();
    EXPECT_EQ(single->state(), DataSetState::Insert);
    single->cancel();

    // A filtered dataset whose filter leaves the new row out.
    a->setFilter("BoxID = 99");
    a->setFiltered(true);
    appendRow(*a, 8, "Hugo");
    // The table holds rows, but none passes the filter. Knowing that a row was just posted must
    // not be taken as proof that this dataset shows one.
    EXPECT_TRUE(a->isEmpty());
}

TEST_F(TableTest, BookmarksSurviveNavigationAndRefresh)
{
    auto t = makeClaims(sample);
    t->findKey({2});
    const Bookmark b2 = t->bookmark();
    t->findKey({4});
    const Bookmark b4 = t->bookmark();
    t->first();
    t->gotoBookmark(b2);
    EXPECT_EQ(t->fieldByName("ID")->asInteger(), 2);
    // A bookmark names a row, not a place in an order, so one taken in primary order still works
    // under another index and after a refresh.
    t->setIndexName("ByName");
    t->gotoBookmark(b4);
    EXPECT_EQ(t->fieldByName("ID")->asInteger(), 4);
    t->refresh();
    EXPECT_TRUE(t->bookmarkValid(b2));
    t->gotoBookmark(b2);
    t->deleteRecord();
    EXPECT_FALSE(t->bookmarkValid(b2));
    // A deleted row makes its bookmark invalid. Going to it throws, so code that keeps bookmarks
    // across deletions should ask bookmarkValid() first.
    EXPECT_THROW(t->gotoBookmark(b2), orv::EDatabaseError);
}

TEST_F(TableTest, NavigationEdges)
{
    auto t = makeClaims(sample);
    t->first();
    EXPECT_TRUE(t->bof());
    EXPECT_FALSE(t->eof());
    // Moving before the first or past the last row does not throw; the cursor stays on the edge
    // row and the flag stays set.
    t->prior();
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recNo(), 1);
    t->last();
    EXPECT_TRUE(t->eof());
    t->next();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recNo(), 5);
    // moveBy returns the distance really moved: from row 5 only four steps lead back to row 1, so
    // asking for -10 gives -4.
    EXPECT_EQ(t->moveBy(-10), -4);
    EXPECT_TRUE(t->bof());
    t->setRecNo(3);
    EXPECT_EQ(t->fieldByName("ID")->asInteger(), 3);

    Table empty(dir.path(), "Other.db");
    empty.createTable(claimsDef());
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof() && empty.bof());
    // On an open but empty table, fields read as blank. On a closed one, the same kind of access
    // throws, as the last check shows.
    EXPECT_TRUE(empty.fieldByName("Name")->isNull());
    EXPECT_THROW(empty.deleteRecord(), orv::EDatabaseError);
    empty.edit(); // editing an empty dataset appends
    EXPECT_EQ(empty.state(), DataSetState::Insert);
    empty.cancel();
    empty.close();
    EXPECT_THROW(empty.fieldByName("Name")->asString(), orv::EDatabaseError);
}

TEST_F(TableTest, OpenFailuresAreEngineErrors)
{
    Table missing(dir.path(), "Missing.db");
    EXPECT_THROW(missing.open(), orv::EDBEngineError);
    EXPECT_FALSE(missing.active());

    // The file exists but does not hold a database, so this failure comes from reading its
    // content, unlike the missing file above.
    orv::test::writeFile(dir.file("Junk.db"), "not a table at all, just some bytes of text");
    Table junk(dir.path(), "Junk.db");
    EXPECT_THROW(junk.open(), orv::EDBEngineError);

    auto t = makeClaims({});
    // The table is still open in t when a second component tries to create it; the code identifies
    // the cause as an existing table.
    Table again(dir.path(), "CLAIMS.DB");
    try {
        again.createTable(claimsDef());
        FAIL();
    } catch (const orv::EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), ErrTableExists);
    }
}

TEST_F(TableTest, ReadOnlyOpen)
{
    auto w = makeClaims(sample);
    Table r(dir.path(), "Claims.db");
    // Set before opening. Reading works as usual, while edit, append and delete are refused at the
    // call, before any record changes state.
    r.setReadOnly(true);
    r.open();
    EXPECT_EQ(r.recordCount(), 5);
    EXPECT_THROW(r.edit(), orv::EDatabaseError);
    EXPECT_THROW(r.append(), orv::EDatabaseError);
    EXPECT_THROW(r.deleteRecord(), orv::EDatabaseError);
}

TEST_F(TableTest, AliasesAndFolderSwitch)
{
    auto t = makeClaims(sample);
    t->close();
    Session::instance().setAlias("TESTROOT", dir.path());
    // The alias is found without regard to case, and the table name works without its extension.
    Table viaAlias("testroot", "Claims");
    viaAlias.open();
    EXPECT_EQ(viaAlias.recordCount(), 5);
    viaAlias.close();

    // The same component pointed at another folder reads that folder's table.
    orv::test::TempDir other;
    Table there(other.path(), "Claims.db");
    there.createTable(claimsDef());
    viaAlias.setDatabaseName(other.path());
    viaAlias.open();
    EXPECT_EQ(viaAlias.recordCount(), 0);
    // Aliases live in the shared session rather than in the fixture, so this one has to be removed
    // or later tests in the same process would still see it.
    Session::instance().removeAlias("TESTROOT");
}

TEST_F(TableTest, MasterDetail)
{
    auto master = makeClaims(sample);
    TableDef dd;
    dd.fields << fd("ClaimID", FieldType::Long) << fd("Line", FieldType::Long) << fd("Text", FieldType::Alpha, 20);
    // ClaimID comes first in the key, which lets a claim's lines be selected by the leading key
    // field alone. Line makes the key unique within a claim.
    dd.indexes << IndexDef{QString(), {"ClaimID", "Line"}, true, true, false, false};
    Table detail(dir.path(), "Lines.db");
    detail.createTable(dd);
    detail.open();
    const std::vector<std::tuple<int, int, const char *>> lines{{1, 1, "a1"}, {1, 2, "a2"}, {3, 1, "c1"}};
    for (const auto &[c, l, text] : lines) {
        detail.append();
        detail.fieldByName("ClaimID")->setAsInteger(c);
        detail.fieldByName("Line")->setAsInteger(l);
        detail.fieldByName("Text")->setAsString(text);
        detail.post();
    }
    master->findKey({1});
    // From here on the detail shows only lines whose ClaimID equals the master's ID: two for claim
    // 1, one for claim 3, none for claim 2. It follows each move of the master without a call of
    // its own.
    detail.setMasterSource(master.get(), "ID");
    EXPECT_EQ(detail.recordCount(), 2);
    master->findKey({3});
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.fieldByName("Text")->asString(), "c1");
    master->findKey({2});
    EXPECT_TRUE(detail.isEmpty());

    // A new detail row takes the master's key.
    detail.append();
    detail.fieldByName("Line")->setAsInteger(1);
    detail.post();
    // The master stands on claim 2, and the new line took that number although the test set only
    // Line. Without it, the row would fall outside the detail's own selection.
    EXPECT_EQ(detail.fieldByName("ClaimID")->asInteger(), 2);
    EXPECT_EQ(detail.recordCount(), 1);

    // Filtering the master to nothing empties the detail.
    master->setFilter("ID = 99");
    master->setFiltered(true);
    EXPECT_TRUE(detail.isEmpty());
}

TEST_F(TableTest, CalculatedAndLookupFields)
{
    // Declared before the claims table, so it is destroyed after it; the lookup field keeps
    // working with this pointer.
    auto boxes = makeBoxes(true, {{1, "Open"}, {2, "Closed"}});
    auto t = makeClaims(sample);
    t->close();
    t->addCalculatedField("Double", FieldType::Money);
    t->addLookupField("Drawer", FieldType::Alpha, 20, "BoxID", boxes.get(), "BoxID", "BoxName");
    // Runs for the row being read and again when a field changes in edit, so Double follows Amount
    // at once: 30 gives 60, and setting 1.5 gives 3 before anything is posted.
    t->onCalcFields = [](DataSet &ds) {
        ds.fieldByName("Double")->setAsFloat(ds.fieldByName("Amount")->asFloat() * 2);
    };
    t->open();
    t->findKey({3});
    EXPECT_DOUBLE_EQ(t->fieldByName("Double")->asFloat(), 60.0);
    EXPECT_EQ(t->fieldByName("Drawer")->asString(), "Open");
    t->findKey({5});
    EXPECT_TRUE(t->fieldByName("Drawer")->isNull()); // no drawer -400
    t->edit();
    t->fieldByName("Amount")->setAsFloat(1.5);
    EXPECT_DOUBLE_EQ(t->fieldByName("Double")->asFloat(), 3.0); // recalculated while editing
    // The lookup follows its key field within the edit as well: box -400 had no drawer, box 2
    // gives "Closed" right away.
    t->fieldByName("BoxID")->setAsInteger(2);
    EXPECT_EQ(t->fieldByName("Drawer")->asString(), "Closed");
    t->post();
    // Ten stored fields plus the calculated one and the lookup.
    EXPECT_EQ(t->fieldCount(), 12);
    EXPECT_TRUE(t->fieldByName("Drawer")->isCalculated());
}

TEST_F(TableTest, ACachedLookupAnswersAsASearchDoesUntilTheSourceChanges)
{
    auto boxes = makeBoxes(false, {{1, "Open"}, {2, "Closed"}, {1, "Second"}}); // no key: a second row of id 1
    auto t = makeClaims(sample);
    t->close();
    // The last argument turns the cache on. Cached answers must match a search in the source,
    // including which of two rows with the same key wins, and a key without a row must still read
    // as blank.
    t->addLookupField("Drawer", FieldType::Alpha, 20, "BoxID", boxes.get(), "BoxID", "BoxName", true);
    t->open();
    t->findKey({3});
    EXPECT_EQ(t->fieldByName("Drawer")->asString(), "Open"); // the first row of the key
    t->findKey({5});
    EXPECT_TRUE(t->fieldByName("Drawer")->isNull());

    // A change of the source is seen at once.
    boxes->first();
    boxes->edit();
    boxes->fieldByName("BoxName")->setAsString("Renamed");
    boxes->post();
    t->findKey({3});
    EXPECT_EQ(t->fieldByName("Drawer")->asString(), "Renamed");
}

TEST_F(TableTest, EventsAndControlSignals)
{
    auto t = makeClaims(sample);
    QStringList log;
    // The handlers are attached after the sample was posted, so the log holds only what this test
    // does.
    t->beforeEdit = [&](DataSet &) { log << "beforeEdit"; };
    t->beforePost = [&](DataSet &) { log << "beforePost"; };
    t->afterPost = [&](DataSet &) { log << "afterPost"; };
    t->onNewRecord = [&](DataSet &ds) {
        log << "onNewRecord";
        ds.fieldByName("BoxID")->setAsInteger(77);
    };
    t->afterInsert = [&](DataSet &) { log << "afterInsert"; };
    t->beforeDelete = [&](DataSet &) { log << "beforeDelete"; };
    t->afterDelete = [&](DataSet &) { log << "afterDelete"; };
    t->afterScroll = [&](DataSet &) { log << "afterScroll"; };
    QSignalSpy fieldChanges(t.get(), &DataSet::recordChanged);
    QSignalSpy whole(t.get(), &DataSet::dataSetChanged);

    t->first();
    t->edit();
    t->fieldByName("Amount")->setAsFloat(1);
    t->post();
    t->append();
    EXPECT_EQ(t->fieldByName("BoxID")->asInteger(), 77);
    EXPECT_FALSE(t->modified()); // values set by the new-record handler are not a user change
    t->fieldByName("ID")->setAsInteger(50);
    t->post();
    t->deleteRecord();
    // first() gives afterScroll; edit and post give beforeEdit, beforePost, afterPost. The append
    // gives onNewRecord before afterInsert and no scroll event, its post gives the next pair, and
    // the delete ends with afterScroll because another row becomes current.
    EXPECT_EQ(log, (QStringList{"afterScroll", "beforeEdit", "beforePost", "afterPost", "onNewRecord",
                                "afterInsert", "beforePost", "afterPost", "beforeDelete", "afterDelete",
                                "afterScroll"}));
    ASSERT_GE(fieldChanges.count(), 1);
    EXPECT_EQ(fieldChanges.first().at(0).value<Field *>()->fieldName(), "Amount");

    // While controls are disabled nothing is sent; enabling sends one whole change.
    t->disableControls();
    const int before = whole.count();
    fieldChanges.clear();
    t->first();
    t->edit();
    t->fieldByName("Amount")->setAsFloat(2);
    t->post();
    EXPECT_EQ(fieldChanges.count(), 0);
    EXPECT_EQ(whole.count(), before);
    t->enableControls();
    EXPECT_EQ(whole.count(), before + 1);
}

TEST_F(TableTest, CheckBrowseModePostsOnlyRealChanges)
{
    auto t = makeClaims(sample);
    t->first();
    t->edit();
    // Leaving a row in edit finishes the edit first, and whether the record was modified decides
    // between dropping and posting.
    t->next(); // nothing changed: the edit is dropped
    EXPECT_EQ(t->state(), DataSetState::Browse);
    t->first();
    t->edit();
    t->fieldByName("Amount")->setAsFloat(12.5);
    t->next(); // a change: posted on the way
    t->first();
    EXPECT_DOUBLE_EQ(t->fieldByName("Amount")->asFloat(), 12.5);
}

TEST_F(TableTest, StoredDatesAndTimesReadBackAsTheirValues)
{
    TableDef d;
    d.fields << fd("ID", FieldType::Long) << fd("D", FieldType::Date) << fd("T", FieldType::Time)
             << fd("TS", FieldType::Timestamp);
    d.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
    Table t(dir.path(), "STAMPS.DB");
    t.createTable(d);

    // Texts as the engine writes them, and the other forms a file may hold.
    const QDate day(1999, 12, 31);
    // A null expected value means the stored text must read as blank. A date field ignores a time
    // after the date, and impossible days or times and other notations give blanks. A timestamp
    // needs a valid date, but where no time follows after a space, as with the "T" form, it reads
    // as midnight.
    const struct {
        const char *field;
        const char *stored;
        QVariant expected;
    } cases[] = {
        {"D", "2024-02-29", QDate(2024, 2, 29)},
        {"D", "2024-02-29 13:45:00", QDate(2024, 2, 29)},
        {"D", "2023-02-29", QVariant()},
        {"D", "02/29/2024", QVariant()},
        {"D", "2024x02x29", QVariant()},
        {"T", "08:05:09.007", QTime(8, 5, 9, 7)},
        {"T", "08:05:09", QTime(8, 5, 9)},
        {"T", "8:05", QVariant()},
        {"T", "24:00:00.000", QVariant()},
        {"TS", "1999-12-31 23:59:59.999", QDateTime(day, QTime(23, 59, 59, 999))},
        {"TS", "1999-12-31 23:59:59", QDateTime(day, QTime(23, 59, 59))},
        {"TS", "1999-12-31", QDateTime(day, QTime(0, 0))},
        {"TS", "1999-12-31T23:59:59.999", QDateTime(day, QTime(0, 0))},
        {"TS", "1999-02-30 10:00:00.000", QVariant()},
    };
    {
        // The texts are inserted through a separate connection because the field setters would
        // convert or refuse them. The IDs count up from 1, so walking the table in key order meets
        // the rows in the order of the cases. The block ends the use of this connection before the
        // table opens.
        auto conn = SqliteConnection::open(t.filePath());
        int id = 0;
        for (const auto &c : cases)
            conn->exec(QStringLiteral("INSERT INTO \"STAMPS\" (\"ID\", \"%1\") VALUES (?, ?)").arg(QLatin1String(c.field)),
                       {++id, QString::fromLatin1(c.stored)});
    }
    t.open();
    for (const auto &c : cases) {
        const QVariant got = t.fieldByName(QLatin1String(c.field))->value();
        // Nullness is compared first, so that a blank which should be a value, or the reverse, is
        // reported with the stored text that caused it.
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.stored;
        if (!c.expected.isNull()) {
            EXPECT_EQ(got, c.expected) << c.stored;
        }
        t.next();
    }

    // What the engine writes comes back the same.
    const QDateTime stamp(QDate(2031, 7, 4), QTime(6, 7, 8, 90));
    t.append();
    t.fieldByName("ID")->setAsInteger(100);
    t.fieldByName("D")->setAsDate(stamp.date());
    t.fieldByName("T")->setAsTime(stamp.time());
    t.fieldByName("TS")->setAsDateTime(stamp);
    t.post();
    t.close();
    t.open();
    ASSERT_TRUE(t.findKey({100}));
    EXPECT_EQ(t.fieldByName("D")->asDate(), stamp.date());
    EXPECT_EQ(t.fieldByName("T")->asTime(), stamp.time());
    EXPECT_EQ(t.fieldByName("TS")->asDateTime(), stamp);
}

// The local zones of the conversion tests: summer time in the north and the south, one of
// half an hour, one whose "summer" is its standard time, one of no summer time.
const char *const kTestZones[] = {"UTC", "America/New_York", "Australia/Lord_Howe", "Europe/Dublin", "Asia/Kolkata"};

// Dates, times and timestamps are bound as the texts Qt's formatting gives them, in every
// local zone: the years 1 to 9999 (every 89th day of them, and the edges), times of day to
// the millisecond, timestamps local, in UTC and at an offset, on the days the clocks change.
// Invalid values and years outside 1..9999 keep Qt's text too.
TEST(StatementBind, DatesTimesAndTimestampsAreBoundAsQtFormatsThem)
{
    orv::test::TempDir dir;
    auto conn = SqliteConnection::open(dir.file("bind.db"), true);
    // Sends a value through bind and reads back the text SQLite received. Parameters count from 1
    // and columns from 0. The text is copied into a QString before the statement goes away, since
    // SQLite's pointer does not outlive it. An SQL null reads back as an empty text.
    const auto boundText = [&](const QVariant &v) {
        Statement st = conn->prepare(QStringLiteral("SELECT ?"));
        st.bind(1, v);
        EXPECT_TRUE(st.step());
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.handle(), 0)));
    };

    std::vector<QDate> dates = {{1, 1, 1},     {1, 12, 31},    {4, 2, 29},     {99, 12, 31},   {100, 3, 1},
                                {999, 12, 31}, {1000, 1, 1},   {1582, 10, 4},  {1582, 10, 15}, {1600, 2, 29},
                                {1899, 12, 30}, {1900, 2, 28}, {1900, 3, 1},   {1969, 12, 31}, {1970, 1, 1},
                                {2000, 2, 29}, {2024, 2, 29},  {2038, 1, 19},  {2038, 1, 20},  {9999, 12, 31},
                                QDate(),       {-1, 12, 31},   {-4713, 1, 1},  {10000, 1, 1}};
    // Steps through about 41,000 days. Since 89 is not a multiple of a week or a divisor of a
    // year, the samples drift through weekdays, months and leap days instead of hitting the same
    // ones.
    for (qint64 day = QDate(1, 1, 1).toJulianDay(); day <= QDate(9999, 12, 31).toJulianDay(); day += 89)
        dates.push_back(QDate::fromJulianDay(day));
    for (const QDate &d : dates)
        EXPECT_EQ(boundText(d).toStdString(), d.toString(Qt::ISODate).toStdString()) << d.toJulianDay();

    // The last two are invalid times; 24:00 does not exist as a QTime.
    const QTime times[] = {{0, 0}, {0, 0, 0, 1}, {0, 59, 59, 999}, {1, 0}, {12, 0}, {13, 5, 7, 80}, {23, 59, 59, 999}, QTime(), QTime(24, 0)};
    for (const QTime &t : times)
        EXPECT_EQ(boundText(t).toStdString(), t.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString()) << t.msecsSinceStartOfDay();

    // Kept as date and time pairs, not as QDateTime, because a local timestamp must be built while
    // the zone under test is in force. The 2021 dates are clock changes: 2:30 on March 14 is
    // skipped in New York and 1:30 on November 7 comes twice, while on Lord Howe 2:15 on October 3
    // falls in a gap of only half an hour.
    const std::pair<QDate, QTime> stamps[] = {
        {{1, 1, 1}, {0, 0, 0, 1}},        {{1970, 1, 1}, {0, 0}},          {{2000, 2, 29}, {23, 59, 59, 999}},
        {{2038, 1, 19}, {3, 14, 8}},      {{9999, 12, 31}, {23, 59, 59, 999}}, {{1883, 11, 18}, {12, 3}},
        {{1918, 3, 31}, {2, 30}},         {{2021, 3, 14}, {1, 59, 59, 999}}, {{2021, 3, 14}, {2, 0}},
        {{2021, 3, 14}, {2, 30}},         {{2021, 3, 14}, {3, 0}},         {{2021, 11, 7}, {0, 59, 59, 999}},
        {{2021, 11, 7}, {1, 0}},          {{2021, 11, 7}, {1, 30}},        {{2021, 11, 7}, {2, 0}},
        {{2021, 4, 4}, {1, 45}},          {{2021, 10, 3}, {2, 15}},        {{2021, 3, 28}, {1, 30}},
        {{2021, 10, 31}, {1, 30}},        {{2100, 3, 14}, {2, 30}},        {{10000, 1, 1}, {1, 2}},
        {{-5, 1, 1}, {1, 2}},             {QDate(), QTime()},
    };
    for (const char *zone : kTestZones) {
        const orv::test::ScopedTimeZone inZone(zone);
        SCOPED_TRACE(zone);
        for (const auto &[d, t] : stamps) {
            // The same clock reading is bound as local time, as UTC and at five hours behind UTC.
            // Each must keep the text Qt gives it, so a bind that converted one kind into another
            // would be noticed.
            for (const QDateTime &when : {QDateTime(d, t), QDateTime(d, t, Qt::UTC), QDateTime(d, t, Qt::OffsetFromUTC, -5 * 3600)})
                EXPECT_EQ(boundText(when).toStdString(), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString())
                    << d.toString(Qt::ISODate).toStdString() << " " << t.toString().toStdString() << " spec " << when.timeSpec();
        }
    }
    // The zone was in force: the local clock of New York skips half past two that day.
    const orv::test::ScopedTimeZone newYork("America/New_York");
    // If switching the zone had no effect, the loop above would have tested one and the same zone
    // five times and still passed.
    EXPECT_FALSE(QDateTime(QDate(2021, 3, 14), QTime(2, 30)).isValid());
}

// Opening a table whose filter was set while it was closed reads its order once.
// A table that counts the selections of its rows.
class CountingTable : public Table {
public:
    using Table::Table;
    int selects = 0;

protected:
    // Counts and passes the call on unchanged, so the table behaves as usual. Tests compare the
    // counter with an expected number or set it to 0 just before the part they measure.
    std::vector<RowId> doSelect(const RowSelection &sel) override
    {
        ++selects;
        return Table::doSelect(sel);
    }
};

TEST_F(TableTest, AFilteredOpenReadsTheOrderOnce)
{
    // The temporary table is closed and destroyed at once; its file stays in the folder for the
    // counting table to open.
    makeClaims(sample)->close();
    CountingTable t(dir.path(), "CLAIMS.DB");
    t.setIndexName("ByName");
    t.setFilter("BoxID = 1");
    t.setFiltered(true);
    t.open();
    // Index and filter were both set while the table was closed, so opening needs one selection
    // that already includes them.
    EXPECT_EQ(t.selects, 1);
    EXPECT_EQ(names(t), (QStringList{"baker", "carter"}));
}


// A new order is read when the rows are next used, in one selection with a filter set
// right after it; the current row and its place in the new order are kept.
TEST_F(TableTest, ANewOrderIsReadWhenTheRowsAreNextUsed)
{
    makeClaims(sample)->close();
    CountingTable t(dir.path(), "CLAIMS.DB");
    t.open();
    ASSERT_TRUE(t.findKey({2})); // baker
    t.selects = 0;
    // Setting the index only notes the new order. The end flags and the field value are answered
    // for baker, and by the time the row number has been asked for, exactly one selection has been
    // made.
    t.setIndexName("ByName");
    EXPECT_EQ(t.selects, 0);
    EXPECT_FALSE(t.eof());
    EXPECT_FALSE(t.bof());
    EXPECT_EQ(t.fieldByName("Name")->asString(), "baker");
    EXPECT_EQ(t.recNo(), 2); // Adams, baker, ...
    EXPECT_EQ(t.selects, 1);

    t.setIndexName("BoxID");
    t.setFilter("BoxID = 2");
    t.setFiltered(true);
    // Three calls changed what the table shows, but they cost a single further selection: the
    // pending index is read together with the filter.
    EXPECT_EQ(t.selects, 2);
    EXPECT_EQ(names(t), (QStringList{"Adams", "Davis"}));
    t.first();
    t.setIndexName("ByName");
    // Moving needs the new order, so it is read here with Adams still current, and the next name
    // after Adams within box 2 is Davis.
    t.next();
    EXPECT_EQ(t.fieldByName("Name")->asString(), "Davis");
    t.setIndexName("");
    EXPECT_EQ(t.recNo(), 2); // Davis is still current, after Adams by ID
    t.setFiltered(false);
    EXPECT_EQ(names(t), (QStringList{"Adams", "baker", "carter", "Davis", "Evans"}));

    // An empty table stays at its end.
    t.setFilter("BoxID = 99");
    t.setFiltered(true);
    t.setIndexName("ByName");
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 0);
}

// A large order finds the place of a row (by key, bookmark or locate) whether its row ids
// lie close together or far apart (most rows deleted).
TEST_F(TableTest, LargeOrdersFindTheirRows)
{
    constexpr int kRows = 600;
    // With 1, all 600 rows stay and their row ids lie close together. With 9, 5400 rows are
    // appended and every ninth is kept, which gives 600 rows again but with wide gaps between
    // their ids.
    for (const int keepEvery : {1, 9}) {
        Table t(dir.path(), QStringLiteral("Big%1.db").arg(keepEvery));
        t.createTable(claimsDef());
        t.open();
        t.beginBatch();
        for (int i = 0; i < kRows * keepEvery; ++i) {
            t.append();
            t.fieldByName("ID")->setAsInteger(i);
            // Names in another order than the ids.
            t.fieldByName("Name")->setAsString(QStringLiteral("n%1").arg((i * 7919) % 100003, 6, 10, QLatin1Char('0')));
            t.post();
        }
        t.commitBatch();
        if (keepEvery > 1) {
            t.beginBatch();
            // There is no step in the loop header because a deletion already makes the following
            // row current. Moving on after it as well would skip a row unchecked.
            for (t.first(); !t.eof();) {
                if (t.fieldByName("ID")->asInteger() % keepEvery != 0)
                    t.deleteRecord();
                else
                    t.next();
            }
            t.commitBatch();
        }
        t.setIndexName("ByName");
        ASSERT_EQ(t.recordCount(), kRows) << keepEvery;
        std::vector<std::pair<QString, Bookmark>> walk;
        for (t.first(); !t.eof(); t.next())
            walk.emplace_back(t.fieldByName("Name")->asString(), t.bookmark());
        // Checks every 37th place rather than all of them. Before each search the cursor is sent
        // to one end of the table, so the right row number cannot be left over from the search
        // before.
        for (int p = 0; p < kRows; p += 37) {
            const auto &[name, mark] = walk[size_t(p)];
            t.first();
            ASSERT_TRUE(t.findKey({name})) << keepEvery << " " << p;
            EXPECT_EQ(t.recNo(), p + 1) << keepEvery;
            t.last();
            t.gotoBookmark(mark);
            EXPECT_EQ(t.recNo(), p + 1) << keepEvery;
            t.first();
            ASSERT_TRUE(t.locate("Name", {name}));
            EXPECT_EQ(t.recNo(), p + 1) << keepEvery;
        }
        // Row ids outside the table, far above the last or negative, must be reported as invalid
        // rather than matched to a neighbour.
        EXPECT_FALSE(t.bookmarkValid(Bookmark{walk.back().second.row + 1000000}));
        EXPECT_FALSE(t.bookmarkValid(Bookmark{-5}));
    }
}

// Many rows appended, and many edited by key searches, without reading on in between:
// each row holds what was written, within the read cache's limit or past it.
TEST_F(TableTest, ManyAppendsAndEditsWithoutReadingOnKeepTheirValues)
{
    constexpr int kRows = 9000; // past the read cache's limit
    Table t(dir.path(), QStringLiteral("Many.db"));
    t.createTable(claimsDef());
    t.open();
    // Everything up to the commit runs in one batch, so the searches below must find rows that
    // were posted but not yet committed.
    t.beginBatch();
    for (int i = 0; i < kRows; ++i) {
        t.append();
        t.fieldByName("ID")->setAsInteger(i);
        t.fieldByName("BoxID")->setAsInteger(i);
        t.post();
    }
    // Runs backwards from 8999 in steps of 2, so exactly the odd IDs are changed to their
    // negative. Each search goes to a row other than the one just posted.
    for (int i = kRows - 1; i >= 0; i -= 2) {
        ASSERT_TRUE(t.findKey({i}));
        t.edit();
        t.fieldByName("BoxID")->setAsInteger(-i);
        t.post();
        EXPECT_EQ(t.fieldByName("BoxID")->asInteger(), -i);
    }
    t.commitBatch();
    t.close();
    t.open();
    int i = 0;
    for (t.first(); !t.eof(); t.next(), ++i) {
        ASSERT_EQ(t.fieldByName("ID")->asInteger(), i);
        // 9000 is even, so even IDs must still hold their own number and odd ones the negative:
        // row 4 holds 4, row 5 holds -5.
        ASSERT_EQ(t.fieldByName("BoxID")->asInteger(), i % 2 == kRows % 2 ? i : -i) << i;
    }
    // The loop checks only rows it meets, so the total is needed to notice rows missing at the
    // end.
    EXPECT_EQ(i, kRows);
}

} // namespace
