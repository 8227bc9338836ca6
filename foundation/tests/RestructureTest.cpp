/*
 * Runs the calls that add, drop and change fields against a real two-row table in a temporary
 * directory. SetUp leaves the shared table open exclusively, which is the state those calls
 * demand. A test then makes its call and checks both sides of the result: the stored definition,
 * read from the directory, and the row values, read through the open table. Where a call has
 * nothing to do, the cursor position shows whether the table was reopened behind the caller's
 * back.
 */
#include "foundation/Restructure.h"

#include "foundation/tests/OldDataRootFixture.h"

#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

using orv::db::FieldDef;
using orv::db::FieldType;
using orv::db::Table;
using orv::db::TableDef;

namespace {

using enum FieldType;

// Members are destroyed in reverse order, so the table object goes before the directory that holds
// its file.
class RestructureTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    Table table;

    void SetUp() override
    {
        TableDef def;
        def.fields = {orv::test::fieldDef(QStringLiteral("Name"), Alpha, 10),
                      orv::test::fieldDef(QStringLiteral("Amount"), Money),
                      orv::test::fieldDef(QStringLiteral("LFBasis"), Alpha, 20)};
        orv::db::IndexDef primary;
        primary.fields = {QStringLiteral("Name")};
        // The key on Name matters to two tests: dropping Name must take this index away, and
        // renaming Name must carry the index along.
        primary.primary = primary.unique = true;
        def.indexes = {primary};
        orv::db::createTable(dir.path(), QStringLiteral("T.db"), def);
        table.setDatabaseName(dir.path());
        table.setTableName(QStringLiteral("T.db"));
        table.open();
        for (const auto &[name, amount, basis] : {std::tuple{"a", 1.5, "basis one"}, std::tuple{"b", 2.0, "basis two"}}) {
            table.append();
            table.fieldByName("Name")->setAsString(QLatin1String(name));
            table.fieldByName("Amount")->setAsFloat(amount);
            table.fieldByName("LFBasis")->setAsString(QLatin1String(basis));
            table.post();
        }
        table.close();
        // Exclusive use is chosen while the table is closed. Without it the restructuring calls
        // would refuse the table with an error.
        table.setExclusive(true);
        table.open();
    }

    QStringList fieldNames() const
    {
        QStringList names;
        // Goes to the definition in the directory and not to the table object's own field list, so
        // a change that never reached the stored table would show.
        for (const FieldDef &f : orv::db::tableDefinition(dir.path(), QStringLiteral("T.db")).fields)
            names << f.name;
        return names;
    }
    QStringList rows()
    {
        // Joins the values with bars, so a blank field still counts: "a|1.5|basis one||" is five
        // fields with the last two blank. The loop leaves the cursor at the end, so check the
        // current row before calling this.
        QStringList out;
        for (table.first(); !table.eof(); table.next()) {
            QStringList values;
            for (orv::db::Field *f : table.fieldList())
                values << f->asString();
            out << values.join('|');
        }
        return out;
    }
};

TEST_F(RestructureTest, AddsOnlyTheMissingFieldsAtTheEndAndKeepsTheRows)
{
    static constexpr TMyFieldType kFields[] = {
        {"amount", Long},          // present with another type and case: left alone
        {"Mortgagee", Logical},
        {"ContactID", Alpha, 30},
    };
    // Three fields are asked for but only two are added, because "amount" matches Amount without
    // regard to case.
    RestructureAddFields(table, kFields);
    ASSERT_TRUE(table.active());
    EXPECT_TRUE(table.exclusive());
    EXPECT_EQ(fieldNames(), (QStringList{"Name", "Amount", "LFBasis", "Mortgagee", "ContactID"}));
    const TableDef def = orv::db::tableDefinition(dir.path(), QStringLiteral("T.db"));
    EXPECT_EQ(def.fields[1].type, Money);
    EXPECT_EQ(def.fields[4].size, 30);
    ASSERT_NE(def.primaryIndex(), nullptr);
    EXPECT_EQ(rows(), (QStringList{"a|1.5|basis one||", "b|2|basis two||"}));
}

TEST_F(RestructureTest, AddingFieldsThatAllExistLeavesTheTableOpenAndUnchanged)
{
    static constexpr TMyFieldType kFields[] = {{"NAME", Alpha, 40}};
    // The cursor is parked on the second row as a probe. A close and reopen would put it back on
    // row "a".
    table.last();
    RestructureAddFields(table, kFields);
    EXPECT_TRUE(table.active());
    EXPECT_EQ(table.fieldByName("Name")->asString(), "b"); // not reopened: still on its row
    EXPECT_EQ(orv::db::tableDefinition(dir.path(), QStringLiteral("T.db")).fields[0].size, 10);
}

TEST_F(RestructureTest, DropsTheLastFieldAndIgnoresAMissingOne)
{
    // The lower-case name also proves that the lookup ignores case.
    RestructureDropField(table, QStringLiteral("lfbasis"));
    EXPECT_TRUE(table.active());
    EXPECT_EQ(fieldNames(), (QStringList{"Name", "Amount"}));
    EXPECT_EQ(rows(), (QStringList{"a|1.5", "b|2"}));

    table.last();
    RestructureDropField(table, QStringLiteral("Est_LastName"));
    EXPECT_EQ(table.fieldByName("Name")->asString(), "b"); // not even closed
}

TEST_F(RestructureTest, DroppingAKeyFieldDropsItsIndex)
{
    RestructureDropField(table, QStringLiteral("Name"));
    const TableDef def = orv::db::tableDefinition(dir.path(), QStringLiteral("T.db"));
    EXPECT_EQ(def.primaryIndex(), nullptr);
    EXPECT_EQ(rows(), (QStringList{"1.5|basis one", "2|basis two"}));
}

TEST_F(RestructureTest, ChangesOnlyWhatTheDescriptorGives)
{
    // An empty name, type Unknown and size 0 each mean "keep what is there". Here only the size is
    // given, so LFBasis goes from 20 to 36 and stays an Alpha field.
    RestructureChangeField(table, table.fieldByName("LFBasis"), TMyFieldType{"", Unknown, 36});
    TableDef def = orv::db::tableDefinition(dir.path(), QStringLiteral("T.db"));
    EXPECT_EQ(def.fields[2].name, "LFBasis");
    EXPECT_EQ(def.fields[2].type, Alpha);
    EXPECT_EQ(def.fields[2].size, 36);
    EXPECT_EQ(rows(), (QStringList{"a|1.5|basis one", "b|2|basis two"}));

    // The reverse case: only the name is given, so the size stays 10. The primary index refers to
    // fields by name and must follow the rename.
    RestructureChangeField(table, table.fieldByName("Name"), TMyFieldType{"Title", Unknown, 0});
    def = orv::db::tableDefinition(dir.path(), QStringLiteral("T.db"));
    EXPECT_EQ(def.fields[0].name, "Title");
    EXPECT_EQ(def.fields[0].size, 10);
    ASSERT_NE(def.primaryIndex(), nullptr);
    EXPECT_EQ(def.primaryIndex()->fields, QStringList{"Title"});
    EXPECT_EQ(rows(), (QStringList{"a|1.5|basis one", "b|2|basis two"}));
}

TEST_F(RestructureTest, RefusesATableThatIsNotOpenExclusively)
{
    static constexpr TMyFieldType kFields[] = {{"Mortgagee", Logical}};
    const struct {
        bool open;
        const char *message;
    } cases[] = {
        {false, "Table must be opened to restructure"},
        {true, "Table must be opened exclusively to restructure"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // Each round starts from a closed, non-exclusive table, whatever state the round before it
        // left.
        table.close();
        table.setExclusive(false);
        if (c.open)
            table.open();
        // The change call looks its field up with findField, since fieldByName raises an error of
        // its own on a closed table and the call under test would never be reached.
        const std::function<void()> calls[] = {
            [&] { RestructureAddFields(table, kFields); },
            [&] { RestructureDropField(table, QStringLiteral("Amount")); },
            [&] { RestructureChangeField(table, table.findField(QStringLiteral("Amount")), TMyFieldType{"", Unknown, 36}); },
        };
        for (const auto &call : calls) {
            try {
                // A call that returns normally falls through to the failure line. The message must
                // match exactly, which tells the two refusals apart.
                call();
                ADD_FAILURE() << "no error";
            } catch (const orv::EDatabaseError &e) {
                EXPECT_EQ(e.message(), QLatin1String(c.message));
            }
        }
        EXPECT_EQ(fieldNames(), (QStringList{"Name", "Amount", "LFBasis"}));
    }
}

} // namespace
