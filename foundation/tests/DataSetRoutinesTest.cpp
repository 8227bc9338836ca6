/*
 * Covers the helpers that post, refresh and copy records, and the edit masks that phone texts must
 * fit. The fixture creates small tables in a temporary folder from makeDef's layouts and opens
 * them, and the tests drive them through append, edit, post and cancel while watching the data
 * set's state. A message recorder stands in for the user, so a failed post can be told from both
 * the exception and the message shown.
 */
#include "foundation/DataSetRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace orv::db;

namespace {

// Builds a layout in which text fields are 20 long and other types have size 0. With keyed set,
// the first field carries the unnamed index that the key violation below depends on, so the list
// must not be empty.
TableDef makeDef(std::initializer_list<std::pair<const char *, FieldType>> fields, bool keyed = true)
{
    TableDef d;
    for (const auto &[name, type] : fields) {
        FieldDef f;
        f.name = name;
        f.type = type;
        f.size = type == FieldType::Alpha ? 20 : 0;
        d.fields << f;
    }
    if (keyed)
        d.indexes << IndexDef{QString(), {d.fields[0].name}, true, true, false, false};
    return d;
}

class DataSetRoutinesTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder rec;

    // Creates the table and hands it over opened. The test's pointer goes before the fixture's
    // members, so the table is closed before its folder is removed.
    std::unique_ptr<Table> open(const QString &name, const TableDef &def)
    {
        createTable(dir.path(), name, def);
        auto t = std::make_unique<Table>(dir.path(), name);
        t->open();
        return t;
    }
};

TEST_F(DataSetRoutinesTest, PostingAndEditModes)
{
    auto t = open("A.db", makeDef({{"ID", FieldType::Long}, {"Name", FieldType::Alpha}}));
    t->append();
    t->fieldByName("ID")->setAsInteger(1);
    EXPECT_TRUE(IsInEditMode(t.get()));
    // Posts the new row and goes straight back to editing it, so the row is counted while the
    // state is Edit.
    PostKeepEditing(t.get());
    EXPECT_EQ(t->state(), DataSetState::Edit);
    EXPECT_EQ(t->recordCount(), 1);

    // Leaves edit mode only; the row itself was already posted and stays.
    t->cancel();
    PostKeepEditing(t.get()); // browse: nothing to post, stays in browse
    EXPECT_EQ(t->state(), DataSetState::Browse);
    EXPECT_FALSE(IsInEditMode(t.get()));
    // Differs from PostKeepEditing in browse mode: with nothing to post it still enters Edit.
    PostAndEdit(t.get());
    EXPECT_EQ(t->state(), DataSetState::Edit);

    // A failed post shows the safe operation's message and ends the command silently.
    t->cancel();
    t->append();
    t->fieldByName("ID")->setAsInteger(1); // key violation
    try {
        PostAndEdit(t.get());
        ADD_FAILURE() << "no abort";
    } catch (const orv::Exception &e) {
        EXPECT_TRUE(e.isSilent());
    }
    // The recorder has run since the start of the test, so a count of one also shows that the
    // earlier posts said nothing.
    EXPECT_EQ(rec->texts().size(), 1);
}

TEST_F(DataSetRoutinesTest, FlushAndRefreshSeesOtherWriters)
{
    // Opened before the other table writes, so the new row can only be seen by reading again.
    auto t = open("B.db", makeDef({{"ID", FieldType::Long}}));
    Table other(dir.path(), "B.db");
    other.open();
    other.append();
    other.fieldByName("ID")->setAsInteger(7);
    other.post();
    FlushAndRefresh(t.get());
    EXPECT_EQ(t->recordCount(), 1);
}

TEST_F(DataSetRoutinesTest, CopyRecordFieldsByName)
{
    auto src = open("Src.db", makeDef({{"ID", FieldType::Long}, {"Name", FieldType::Alpha},
                                       {"City", FieldType::Alpha}, {"Amount", FieldType::Money}}));
    src->append();
    src->fieldByName("ID")->setAsInteger(5);
    src->fieldByName("Name")->setAsString("Smith");
    src->fieldByName("City")->setAsString("Dayton");
    src->post();

    // Differs from the source on purpose: Key has no counterpart, and NAME matches Name only when
    // case is ignored.
    auto dst = open("Dst.db", makeDef({{"Key", FieldType::Autoinc}, {"NAME", FieldType::Alpha},
                                       {"City", FieldType::Alpha}, {"Amount", FieldType::Money}}));
    dst->append();
    // Filled beforehand so that copying the source's blank Amount makes a visible change.
    dst->fieldByName("Amount")->setAsFloat(9.5);
    dst->fieldByName("City")->setReadOnly(true);
    CopyRecordFields(src.get(), dst.get());
    EXPECT_EQ(dst->fieldByName("NAME")->asString(), "Smith");
    EXPECT_TRUE(dst->fieldByName("City")->isNull()); // read-only: skipped
    EXPECT_TRUE(dst->fieldByName("Amount")->isNull()); // a blank value is copied too

    // A range: only the fields with index 1..1; a last index past the end is cut.
    dst->fieldByName("NAME")->clear();
    dst->fieldByName("Amount")->setAsFloat(1);
    // Fields count from 0, and in both tables 1 is the name and 3 the Amount. The range 1..1
    // therefore restores the name and leaves Amount at 1, while 3..99 is cut to 3..3 and blanks
    // it.
    CopyRecordFieldRange(src.get(), dst.get(), 1, 1);
    EXPECT_EQ(dst->fieldByName("NAME")->asString(), "Smith");
    EXPECT_EQ(dst->fieldByName("Amount")->asFloat(), 1.0);
    CopyRecordFieldRange(src.get(), dst.get(), 3, 99);
    EXPECT_TRUE(dst->fieldByName("Amount")->isNull());
    CopyRecordFieldRange(src.get(), dst.get(), 2, 1); // empty range
    dst->cancel();

    // No common names: nothing copied, nothing fails.
    auto none = open("None.db", makeDef({{"Other", FieldType::Long}}));
    none->append();
    CopyRecordFields(src.get(), none.get());
    EXPECT_TRUE(none->fieldByName("Other")->isNull());
}

TEST_F(DataSetRoutinesTest, PhoneFieldsFallBackToTheEmptyMask)
{
    auto t = open("P.db", makeDef({{"ID", FieldType::Long}, {"Phone", FieldType::Alpha}}));
    t->append();
    t->fieldByName("ID")->setAsInteger(1);
    t->fieldByName("Phone")->setEditMask("!\\(999\\)000-0000;1;_");
    // Called on a freshly appended row, it leaves the state at Edit rather than Insert, the same
    // result PostKeepEditing gives.
    SetPhoneFieldText(t.get(), "Phone", "(555)123-4567");
    EXPECT_EQ(t->state(), DataSetState::Edit);
    EXPECT_EQ(t->fieldByName("Phone")->asString(), "(555)123-4567");
    SetPhoneFieldText(t.get(), "Phone", "call me");
    // A text that does not fit is replaced by the mask's literals with blanks for the digits, 13
    // characters like a full number.
    EXPECT_EQ(t->fieldByName("Phone")->asString(), "(   )   -    ");
    t->post();
    // Read back from the table to show that the trailing blanks survive storing.
    t->refresh();
    EXPECT_EQ(t->fieldByName("Phone")->asString(), "(   )   -    ");
}

TEST(EditMask, AcceptsTextsThatFitThePattern)
{
    // In a mask, 9 is an optional digit and 0 a required one. The part after the first semicolon
    // tells whether the literals belong to the text: with 1 the text is (555)123-4567, with 0 it
    // is 5551234567. A mask without those parts, such as ###, works too, and # takes a sign as
    // well as a digit.
    struct Case {
        const char *mask, *text;
        bool accepted;
    } cases[] = {
        {"!\\(999\\)000-0000;1;_", "(555)123-4567", true},
        {"!\\(999\\)000-0000;1;_", "(   )123-4567", true}, // optional digits may be blank
        {"!\\(999\\)000-0000;1;_", "(555)12 -4567", false}, // a required digit is blank
        {"!\\(999\\)000-0000;1;_", "555-123-4567", false},
        {"!\\(999\\)000-0000;1;_", "(555)123-4567x", false},
        {"!\\(999\\)000-0000;0;_", "5551234567", true}, // literals not part of the text
        {"00000;1;_", "1234a", false},
        {">LL;1;_", "OH", true},
        {"###", "-12", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditMaskAccepts(c.mask, c.text), c.accepted) << c.mask << " / " << c.text;
}

} // namespace
