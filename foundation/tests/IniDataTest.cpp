/*
 * Checks the reading and writing of small values kept as text rows, keyed by group and item, in a
 * folder's INIData.db. The fixture makes a data root with a template table in EMPTY and a claim
 * folder with a table of its own. Tests write through TIniData or the one-shot routines and then
 * compare the stored rows, or store rows directly and read them back through TIniData. A TIniData
 * has to be opened before it reads or writes anything; the one-shot routines take just the folder.
 * Recorded messages show which failures are reported to the user.
 */
#include "foundation/IniData.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using orv::db::Table;

namespace {

const QString kTable = QStringLiteral("INIData.db");

// A data root with the claim template's INIData.db and a folder that has its own.
class IniDataTest : public ::testing::Test {
protected:
    orv::test::TempDir root;
    QString folder;
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root.path());
        GetAliasDir(QStringLiteral("none")); // forget the cached alias folder
        QDir(root.path()).mkpath(QStringLiteral("EMPTY"));
        // This is the template that a folder without the table gets its copy from; one test
        // removes EMPTY to see what happens without it.
        Table empty(root.file(QStringLiteral("EMPTY")), kTable);
        MakeClaimTable(empty, true);
        folder = root.file(QStringLiteral("claim"));
        QDir().mkpath(folder);
        Table own(folder, kTable);
        MakeClaimTable(own, true);
    }
    void TearDown() override
    {
        orv::db::Session::instance().removeAlias(QLatin1String(kDataRootAlias));
        GetAliasDir(QStringLiteral("none"));
    }

    // The rows of the folder's table as "Group|Item|Data", in key order.
    QStringList rows() const
    {
        // Opens the table afresh, so the result is what was stored in the folder and not what a
        // TIniData still holds.
        Table t(folder, kTable);
        t.open();
        QStringList out;
        // Key order is not the order of writing: a RoofType row written first comes out after
        // LocFacBxxx and PriceCHK, and "FormS" comes before "forms".
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName("Group")->asString() + '|' + t.fieldByName("Item")->asString() + '|'
                       + t.fieldByName("Data")->asString();
        return out;
    }
    // Goes around TIniData, so that a test can store texts that TIniData would not write for a
    // value, or a second row for a pair that already has one.
    void addRow(const QString &group, const QString &item, const QString &data) const
    {
        Table t(folder, kTable);
        t.open();
        t.append();
        t.fieldByName("Group")->setAsString(group);
        t.fieldByName("Item")->setAsString(item);
        t.fieldByName("Data")->setAsString(data);
        t.post();
    }
};

TEST_F(IniDataTest, ValuesComeBackAsTheyWereWritten)
{
    TIniData d(folder);
    d.Open();
    EXPECT_TRUE(d.WriteInteger("RoofType", "EstID-5-RoofID-9", -42));
    EXPECT_TRUE(d.WriteString("LocFacBxxx", "EL1", "100.00"));
    EXPECT_TRUE(d.WriteBool("LocFacBxxx", "Saved at least once", true));
    EXPECT_TRUE(d.WriteBool("PriceCHK", "Saved at least once", false));
    EXPECT_EQ(d.ReadInteger("RoofType", "EstID-5-RoofID-9", 0), -42);
    EXPECT_EQ(d.ReadString("LocFacBxxx", "EL1", ""), "100.00");
    // Values are kept as text, so what was written as the string "100.00" can also be read as a
    // number.
    EXPECT_DOUBLE_EQ(d.ReadFloat("LocFacBxxx", "EL1", 0), 100.0);
    EXPECT_TRUE(d.ReadBool("LocFacBxxx", "Saved at least once", false));
    EXPECT_FALSE(d.ReadBool("PriceCHK", "Saved at least once", true));
    d.Close();
    EXPECT_EQ(rows(), (QStringList{"LocFacBxxx|EL1|100.00", "LocFacBxxx|Saved at least once|TRUE",
                                   "PriceCHK|Saved at least once|FALSE", "RoofType|EstID-5-RoofID-9|-42"}));
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(IniDataTest, StoredTextsThatDoNotConvertGiveTheDefault)
{
    // In asInt and asFloat, -1 means that the default came back, because the reads below pass -1
    // as the default. For asBool there is no such case: just the exact text "TRUE" reads as true,
    // and the other texts here read as false even when the default is true.
    struct Case {
        const char *stored;
        bool asBool;
        int asInt;
        double asFloat;
    };
    const Case cases[] = {
        {"TRUE", true, -1, -1},  {"true", false, -1, -1}, {"True", false, -1, -1},
        {"12.5", false, -1, 12.5}, {"12", false, 12, 12},  {"abc", false, -1, -1},
        {"", false, -1, -1},
    };
    // The item name comes from the element's position in the array, so "12.5", the fourth case, is
    // stored as I3. The argument must be a reference into `cases`; the address of a copy would
    // give no valid index, which is why both loops take their elements by reference.
    const auto item = [&](const Case &c) { return QStringLiteral("I%1").arg(&c - cases); };
    for (const Case &c : cases)
        addRow("G", item(c), c.stored);
    TIniData d(folder);
    d.Open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // The default is the opposite of the expected value, so that it shows when taken.
        EXPECT_EQ(d.ReadBool("G", item(c), !c.asBool), c.asBool);
        // "12.5" gives the default -1 and is not cut down to 12.
        EXPECT_EQ(d.ReadInteger("G", item(c), -1), c.asInt);
        EXPECT_DOUBLE_EQ(d.ReadFloat("G", item(c), -1), c.asFloat);
        // A row with an empty text still counts as found: the answer is the empty text and not
        // "default".
        EXPECT_EQ(d.ReadString("G", item(c), "default"), c.stored);
    }
}

TEST_F(IniDataTest, MissingRowsAndAClosedTableGiveTheDefault)
{
    // The stored 7 differs from the default 3, so the reads before Open show that the table was
    // not consulted.
    addRow("G", "I", "7");
    TIniData d(folder);
    // Not open yet: nothing is read or written.
    EXPECT_EQ(d.ReadInteger("G", "I", 3), 3);
    EXPECT_EQ(d.ReadString("G", "I", "x"), "x");
    EXPECT_TRUE(d.ReadBool("G", "I", true));
    EXPECT_FALSE(d.WriteInteger("G", "New", 1));
    EXPECT_FALSE(d.WriteBool("G", "New", true));
    EXPECT_FALSE(d.WriteString("G", "New", "v"));
    d.Open();
    EXPECT_EQ(d.ReadInteger("G", "I", 3), 7);
    // Group and item compare exactly, case included.
    EXPECT_EQ(d.ReadInteger("g", "I", 3), 3);
    EXPECT_EQ(d.ReadInteger("G", "i", 3), 3);
    // Asked with both defaults, since a fixed answer would pass one of the two checks.
    EXPECT_FALSE(d.ReadBool("G", "Missing", false));
    EXPECT_TRUE(d.ReadBool("G", "Missing", true));
    d.Close();
    // The three refused writes to "New" left no row behind.
    EXPECT_EQ(rows(), QStringList{"G|I|7"});
}

TEST_F(IniDataTest, WritingAppendsOnceThenEditsTheFirstRowOfThePair)
{
    TIniData d(folder);
    d.Open();
    EXPECT_TRUE(d.WriteInteger("FormS", "Trap-1", 1));
    EXPECT_TRUE(d.WriteInteger("FormS", "Trap-1", 2));
    EXPECT_TRUE(d.WriteInteger("forms", "Trap-1", 3));
    d.Close();
    // The second write edited the row of the first, while "forms" differs in case and so got a row
    // of its own.
    EXPECT_EQ(rows(), (QStringList{"FormS|Trap-1|2", "forms|Trap-1|3"}));

    // A second row of the same pair (possible through Unique): the first is used.
    addRow("FormS", "Trap-1", "9");
    d.Open();
    EXPECT_EQ(d.ReadInteger("FormS", "Trap-1", 0), 2);
    EXPECT_TRUE(d.WriteInteger("FormS", "Trap-1", 5));
    d.Close();
    // Just the first row of the pair went from 2 to 5; the added row keeps its 9.
    EXPECT_EQ(rows(), (QStringList{"FormS|Trap-1|5", "FormS|Trap-1|9", "forms|Trap-1|3"}));
}

TEST_F(IniDataTest, ARowHeldElsewhereIsNotWritten)
{
    addRow("G", "I", "1");
    Table holder(folder, kTable);
    holder.open();
    holder.first();
    // The row stays held by this second table object until the cancel below, so the write in
    // between meets a row in use.
    holder.edit();
    TIniData d(folder);
    d.Open();
    EXPECT_FALSE(d.WriteInteger("G", "I", 2)); // refused, not raised
    EXPECT_EQ(rec->texts(), QStringList{"Table In Use On The Network, Try Again later: INIData.db"});
    // Cancel stores nothing, so the 1 found at the end shows that the refused write changed
    // nothing either.
    holder.cancel();
    d.Close();
    EXPECT_EQ(rows(), QStringList{"G|I|1"});
}

TEST_F(IniDataTest, AFolderWithoutTheTableGetsTheTemplateCopy)
{
    const QString fresh = root.file(QStringLiteral("drawer"));
    QDir().mkpath(fresh);
    // A file that belongs to the template table, named in another case than the table; it must be
    // copied along with it.
    orv::test::writeFile(root.file(QStringLiteral("EMPTY/INIDATA.PX")), "index");
    {
        // The block ends the life of `d`, which is not closed by hand, before the one-shot read
        // looks for the value in the folder.
        TIniData d(fresh);
        // Checked before Open, because the constructor is what makes the copy.
        EXPECT_TRUE(orv::db::tableExists(fresh, kTable));
        EXPECT_TRUE(QFile::exists(QDir(fresh).filePath("INIDATA.PX")));
        d.Open();
        EXPECT_TRUE(d.WriteBool("LocFacCxxx", "Saved at least once", true));
    }
    EXPECT_TRUE(IniDataReadBool(fresh, "LocFacCxxx", "Saved at least once", false));
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(IniDataTest, OneShotRoutinesReadAndWriteOneValue)
{
    EXPECT_TRUE(IniDataWriteInteger(folder, "RoofType2", "DiagID-4", 3));
    EXPECT_TRUE(IniDataWriteBool(folder, "PriceCHK", "Saved at least once", true));
    EXPECT_EQ(IniDataReadInteger(folder, "RoofType2", "DiagID-4", 0), 3);
    EXPECT_TRUE(IniDataReadBool(folder, "PriceCHK", "Saved at least once", false));
    // DiagID-5 was not written, so the default comes back, and without a message.
    EXPECT_EQ(IniDataReadInteger(folder, "RoofType2", "DiagID-5", -7), -7);
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(IniDataTest, AnUnusableFolderGivesFalseOrTheDefaultAfterTheOpenMessage)
{
    // No table and no template to copy it from.
    QDir(root.file(QStringLiteral("EMPTY"))).removeRecursively();
    const QString bare = root.file(QStringLiteral("bare"));
    QDir().mkpath(bare);
    EXPECT_FALSE(IniDataWriteInteger(bare, "G", "I", 1));
    EXPECT_FALSE(IniDataWriteBool(bare, "G", "I", true));
    EXPECT_EQ(IniDataReadInteger(bare, "G", "I", 17), 17);
    EXPECT_TRUE(IniDataReadBool(bare, "G", "I", true));
    // One message for each of the four calls: the one-shot routines catch the failed open and
    // answer with false or the default.
    ASSERT_EQ(rec->texts().size(), 4);
    for (const QString &text : rec->texts())
        EXPECT_TRUE(text.startsWith("General Database Exception\nOpen Table Name : INIData.db")) << text.toStdString();

    // Used directly, Open lets the exception through to the caller. It is silent because the
    // message has already been shown.
    TIniData d(bare);
    bool silent = false;
    try {
        d.Open();
    } catch (const orv::Exception &e) {
        silent = e.isSilent();
    }
    EXPECT_TRUE(silent);
}

} // namespace
