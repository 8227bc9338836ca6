/*
 * Tests the counters that hand out numbers from one-row tables and from the current area row, and
 * the making and shadowing of drawer rows. Each test works on its own temporary copy of a data
 * root, and the tables it opens reach the tested functions through the global pointers
 * CabinetTable, FolderTable and AreaTable, so these must be set before a call and cleared before
 * the tables go. Results are mostly read back through a second Table object, which shows what was
 * stored and not what is still in an edit buffer. Failures are checked twice: by the silent abort
 * and by the message text that the recorder kept.
 */
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/DemoClaim.h"
#include "foundation/HigherServices.h"
#include "foundation/IniData.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "foundation/StringTable.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <algorithm>

using orv::db::DataSetState;
using orv::db::Table;

namespace {

// The data root and the claim folder each have a table of this name, so the folder passed along
// with it decides which counters are meant.
const QString kCounters = QStringLiteral("Autoincs.db");

// Runs `f` and tells whether it ended with the silent abort.
template <typename F>
bool abortsSilently(F f)
{
    try {
        // If f returns normally the result is false, so a test that expects an abort also fails
        // when nothing is thrown.
        f();
    } catch (const orv::Exception &e) {
        // An orv::Exception that is not silent gives false as well. Exceptions of other types are
        // not caught here and fail the test by themselves.
        return e.isSilent();
    }
    return false;
}

class CountersTest : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last: the tables below are gone before the folder
    // that holds their files is removed.
    orv::test::TempDir dir;
    QString root;
    QString drawerDir; // KVWUSER/1.KVD
    QString claimDir;  // KVWUSER/1.KVD/100.CLM
    // Exists before SetUp runs and is not emptied in between, so a test that expects no messages
    // also covers those raised during set-up.
    orv::ScopedMessageRecorder rec;
    // These own the tables; the global pointers only borrow them.
    std::unique_ptr<Table> cabinet, claims, areas;


    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root);
        // The alias and the network folder belong to the one Session of the process, so each test
        // has to point them at its own copy before it uses the tables.
        orv::test::pointDataRootAt(root);

        drawerDir = path("KVWUSER/1.KVD");
        claimDir = path("KVWUSER/1.KVD/100.CLM");
        // Makes the drawer folder and the claim folder below it in one call.
        QDir().mkpath(claimDir);
        // The claim gets counter and area tables of its own, so drawing a claim number and drawing
        // a global number touch different files.
        for (const char *table : {"AUTOINCS.DB", "AREAS.DB"})
            orv::db::copyTable(path("Empty"), QLatin1String(table), claimDir, QLatin1String(table));

        cabinet = std::make_unique<Table>(root, QStringLiteral("Boxes.db"));
        cabinet->open();
        addDrawerRow(QStringLiteral("First Drawer"), 1, QStringLiteral("1.KVD"));
        CabinetTable = cabinet.get();

        claims = std::make_unique<Table>(root, QStringLiteral("CLAIMS.DB"));
        claims->open();
        claims->append();
        claims->fieldByName("ClaimId")->setAsInteger(1);
        // This path is relative to the data root, while a drawer's DataPath holds only the folder
        // name below KVWUSER.
        claims->fieldByName("Claimdir")->setAsString("KVWUSER/1.KVD");
        claims->fieldByName("ClaimSubdir")->setAsString("100.CLM");
        claims->post();
        FolderTable = claims.get();
    }

    void TearDown() override
    {
        // The fixture's members are destroyed only after TearDown, so the pointers are cleared
        // while the tables still exist and never dangle.
        CabinetTable = nullptr;
        FolderTable = nullptr;
        AreaTable = nullptr;
        // Removes a dialog installed by a test; otherwise the next test's AddDrawer would still
        // call it.
        SetDialogServices(DialogServices{});
        orv::db::Session::instance().setNetDir(QString());
        orv::db::Session::instance().removeAlias(QLatin1String(kDataRootAlias));
        // Asking for a different alias drops the cached folder, which would otherwise still name
        // this test's root after its removal.
        GetAliasDir(QStringLiteral("none"));
    }

    QString path(const char *relative) const { return QDir(root).filePath(QLatin1String(relative)); }

    void addDrawerRow(const QString &name, int id, const QString &dataPath)
    {
        cabinet->append();
        cabinet->fieldByName("BoxName")->setAsString(name);
        cabinet->fieldByName("BoxID")->setAsInteger(id);
        // The dialog tests pass the same user id to AddDrawer, and the failing post needs it to
        // repeat this row's key.
        cabinet->fieldByName("UserID")->setAsInteger(7);
        cabinet->fieldByName("DataPath")->setAsString(dataPath);
        cabinet->post();
    }

    // Uses a table of its own that closes on return, so the value is in the file and no hold on
    // the row remains when the tested code runs.
    static void setStored(const QString &folder, const QString &field, int value)
    {
        Table t(folder, kCounters);
        t.open();
        t.first();
        t.edit(); // appends the one row when the table is empty
        t.fieldByName(field)->setAsInteger(value);
        t.post();
    }
    // Opens the table afresh for each call, so it reports the stored value whatever other Table
    // objects hold in their buffers.
    static int stored(const QString &folder, const QString &field)
    {
        Table t(folder, kCounters);
        t.open();
        t.first();
        return t.fieldByName(field)->asInteger();
    }
    static int rowCount(const QString &folder, const QString &table)
    {
        Table t(folder, table);
        t.open();
        return t.recordCount();
    }

    // The claim's area table with one area row holding `field` = `value`.
    void openAreas(const QString &field, const QVariant &value)
    {
        areas = std::make_unique<Table>(claimDir, QStringLiteral("Areas.db"));
        areas->open();
        areas->append();
        // The tests add at most one more area row to this table and give it the number 2, so that
        // the two rows differ.
        areas->fieldByName("UniqueTransaction")->setAsInteger(1);
        // An invalid QVariant leaves the field blank, which is how the case of a counter that was
        // never set is made.
        areas->fieldByName(field)->setValue(value);
        areas->post();
        AreaTable = areas.get();
    }
    // Reads through a second table, so a change that AreaTable has not posted yet does not show
    // here.
    QVariant storedArea(const QString &field) const
    {
        Table t(claimDir, QStringLiteral("Areas.db"));
        t.open();
        t.first();
        return t.fieldByName(field)->value();
    }

    QStringList drawerFolders() const
    {
        return QDir(path("KVWUSER")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList deferredFolders() const
    {
        // The table need not exist: while it is missing the queue counts as empty, and opening it
        // would fail.
        QStringList out;
        if (!orv::db::tableExists(root, QStringLiteral("deldir.db")))
            return out;
        Table t(root, QStringLiteral("deldir.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName("Directory")->asString();
        return out;
    }
};

// ------------------------------------------------------------------ table counters

TEST_F(CountersTest, CountersHandOutTheStoredValuePlusOneAndKeepIt)
{
    struct Case {
        bool global;
        // Slots count from 0 but the fields from 1, so slot 3 is the field Auto4.
        int slot;
    };
    for (const Case c : {Case{true, 0}, Case{true, 1}, Case{true, 3}, Case{true, 7}, Case{false, 2}, Case{false, 19}}) {
        SCOPED_TRACE(testing::Message() << (c.global ? "global " : "claim ") << c.slot);
        const QString folder = c.global ? root : claimDir;
        const QString field = QStringLiteral("Auto%1").arg(c.slot + 1);
        // A field next to the tested one, to show that a draw changes only its own counter: slot 0
        // uses Auto1 and watches Auto2, slot 3 uses Auto4 and watches Auto3.
        const QString neighbour = QStringLiteral("Auto%1").arg(c.slot == 0 ? 2 : c.slot);
        // Both fields are set anew in each round, because an earlier round may have left its own
        // values in the same row.
        setStored(folder, neighbour, 5);
        setStored(folder, field, 1000);
        const auto next = [&] { return c.global ? GetGAutoInc(c.slot) : GetClaimAutoInc(c.slot); };
        EXPECT_EQ(next(), 1001);
        EXPECT_EQ(stored(folder, field), 1001);
        EXPECT_EQ(next(), 1002);
        EXPECT_EQ(stored(folder, field), 1002);
        EXPECT_EQ(stored(folder, neighbour), 5);
        // The row is changed in place; a draw must not append a second one.
        EXPECT_EQ(rowCount(folder, kCounters), 1);
    }
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(CountersTest, ABlockOfGlobalNumbersIsStoredAtOnceAndItsUnusedPartGivenBack)
{
    setStored(root, QStringLiteral("Auto2"), 100);
    // The result is the first number of the block and the stored value its last: from 100, a block
    // of 25 covers 101 to 125.
    EXPECT_EQ(ReserveGAutoInc(1, 25), 101);
    EXPECT_EQ(stored(root, QStringLiteral("Auto2")), 125);
    // Three were used: the counter stands where three single draws would have left it.
    ReturnGAutoInc(1, 125, 103);
    EXPECT_EQ(stored(root, QStringLiteral("Auto2")), 103);
    EXPECT_EQ(GetGAutoInc(1), 104);
    // Someone drew after the block: nothing is given back, nothing handed out twice.
    EXPECT_EQ(ReserveGAutoInc(1, 10), 105);
    // The block of 10 covered 105 to 114, so this draw gets 115 and moves the counter past the end
    // of the block.
    EXPECT_EQ(GetGAutoInc(1), 115);
    // The second argument is the block's last number and the third the last one used. The counter
    // is set back only if it still stands at the block's end; here it holds 115 and not 114, so it
    // stays.
    ReturnGAutoInc(1, 114, 106);
    EXPECT_EQ(stored(root, QStringLiteral("Auto2")), 115);
    // A block used whole changes nothing.
    ReturnGAutoInc(1, 115, 115);
    EXPECT_EQ(stored(root, QStringLiteral("Auto2")), 115);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(CountersTest, ANewDataRootsCountersStartAfter1000AndAnEmptyTableAtOne)
{
    ASSERT_EQ(rowCount(root, kCounters), 1); // as a new data root has it
    // The row of a new data root already holds 1000, so the first draw gives 1001.
    EXPECT_EQ(GetGAutoInc(1), 1001);
    EXPECT_EQ(rowCount(root, kCounters), 1);
    orv::db::emptyTable(root, kCounters); // an older data root's empty table
    // Without a row the count starts from zero, and the draw itself adds the row, as the row count
    // below shows.
    EXPECT_EQ(GetGAutoInc(1), 1);
    EXPECT_EQ(GetGAutoInc(1), 2);
    EXPECT_EQ(rowCount(root, kCounters), 1);
}

TEST_F(CountersTest, ACounterRowHeldElsewhereIsRefusedAndHandsOutNothing)
{
    setStored(root, "Auto2", 50);
    {
        Table holder(root, kCounters);
        holder.open();
        holder.first();
        holder.edit(); // another editor of the row, as another workstation would be
        // The message is shown first and the abort that follows is silent, so the user is told
        // once. Both halves are checked.
        EXPECT_TRUE(abortsSilently([] { GetGAutoInc(1); }));
        EXPECT_EQ(rec->texts(), QStringList{"Table In Use On The Network, Try Again later: Autoincs.db"});
        // Ends the hold on the row; the draw after this block depends on it.
        holder.cancel();
    }
    EXPECT_EQ(stored(root, "Auto2"), 50);
    EXPECT_FALSE(QFileInfo::exists(path("NeedRbld.txt")));
    // The refused draw used up nothing: 50 is followed by 51.
    EXPECT_EQ(GetGAutoInc(1), 51);
}

TEST_F(CountersTest, AMissingCounterTableStopsAfterTheOpenMessage)
{
    orv::db::deleteTable(claimDir, kCounters);
    // The data root still has its own counter table, so this also shows that a claim draw does not
    // fall back to the global counters.
    EXPECT_TRUE(abortsSilently([] { GetClaimAutoInc(2); }));
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].startsWith("General Database Exception\nOpen Table Name : Autoincs.db"))
        << rec->texts()[0].toStdString();
}

TEST_F(CountersTest, TwoWorkstationsDrawSuccessiveNumbersWithoutRepeats)
{
    constexpr int kDraws = 150;
    setStored(root, "Auto2", 1000);
    // Both processes get the same root, network folder, slot and number of draws, so they compete
    // for one field, Auto2.
    const QStringList args{QStringLiteral("draw"), root, path("Network"), QStringLiteral("1"), QString::number(kDraws)};
    QProcess a, b;
    a.start(QStringLiteral(ORV_FOUNDATION_TOOL), args);
    // Both are started before either is waited for, so that their draws can overlap.
    b.start(QStringLiteral(ORV_FOUNDATION_TOOL), args);

    std::vector<int> handedOut;
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        ASSERT_EQ(p->exitCode(), 0);
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The tool prints one line for each draw, handed out or refused, and then "done".
        ASSERT_EQ(lines.size(), kDraws + 1);
        EXPECT_EQ(lines.last(), "done");
        for (int i = 0; i < kDraws; ++i) {
            if (lines[i].startsWith("refused")) {
                // Only the other workstation's hold on the row may refuse a draw.
                EXPECT_EQ(lines[i], "refused Table In Use On The Network, Try Again later: Autoincs.db");
                // A refused draw has no number, so fewer than 300 may be handed out; the checks
                // below go by the real count.
                continue;
            }
            bool ok = false;
            handedOut.push_back(lines[i].toInt(&ok));
            EXPECT_TRUE(ok) << lines[i].toStdString();
        }
    }
    // Guards front() and back() below, which must not be called on an empty vector.
    ASSERT_FALSE(handedOut.empty());
    std::sort(handedOut.begin(), handedOut.end());
    // After sorting, equal numbers stand side by side, so looking at neighbours finds each repeat.
    EXPECT_EQ(std::adjacent_find(handedOut.begin(), handedOut.end()), handedOut.end()) << "a number was handed out twice";
    EXPECT_EQ(handedOut.front(), 1001);
    // With no repeats and a start at 1001, the last number shows whether one is missing: 300
    // numbers must end at 1300.
    EXPECT_EQ(handedOut.back(), 1000 + int(handedOut.size())); // successive: no gap
    EXPECT_EQ(stored(root, "Auto2"), handedOut.back());
}

// ------------------------------------------------------------------ area counters

TEST_F(CountersTest, AreaCountersStoreAndReturnTheirNextValue)
{
    struct Case {
        const char *field;
        QVariant stored;
        // The counters are wrapped to return double, so that one table of cases can serve all
        // three.
        std::function<double()> next;
        double first, second;
    };
    const auto highest = [] { return GetNextHighest(); };
    const auto custom = [] { return double(GetNextCustom()); };
    const auto split = [] { return double(GetNextSplit()); };
    // The highest pick grows in steps of 5, and a blank field counts as 0. Custom and split
    // numbers grow by 1 but start above 100000 and 200000: a stored value below the base is lifted
    // to it first, so 7 gives 100001 and 199999 gives 200001, while 100007 simply gives 100008.
    const Case cases[] = {
        {"HighestPicked", 10.0, highest, 15, 20},
        {"HighestPicked", QVariant(), highest, 5, 10},
        {"HighestCustom", 0, custom, 100001, 100002},
        {"HighestCustom", 7, custom, 100001, 100002},
        {"HighestCustom", 100000, custom, 100001, 100002},
        {"HighestCustom", 100007, custom, 100008, 100009},
        {"HighestSplit", 0, split, 200001, 200002},
        {"HighestSplit", 199999, split, 200001, 200002},
        {"HighestSplit", 200000, split, 200001, 200002},
        {"HighestSplit", 250000, split, 250001, 250002},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.stored.toString().toStdString());
        // Cleared before the table is destroyed, so the pointer does not dangle while openAreas
        // prepares the next one.
        AreaTable = nullptr;
        areas.reset();
        orv::db::emptyTable(claimDir, QStringLiteral("Areas.db"));
        openAreas(QLatin1String(c.field), c.stored);
        EXPECT_EQ(c.next(), c.first);
        // The row was not being edited, so the counter opened the edit and posted it by itself.
        EXPECT_EQ(areas->state(), DataSetState::Browse);
        EXPECT_EQ(storedArea(QLatin1String(c.field)).toDouble(), c.first);
        EXPECT_EQ(c.next(), c.second);
        EXPECT_EQ(storedArea(QLatin1String(c.field)).toDouble(), c.second);
    }
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(CountersTest, AreaCountersInTheCallersEditOnlyChangeTheField)
{
    openAreas("HighestCustom", 100003);
    areas->edit();
    EXPECT_EQ(GetNextCustom(), 100004);
    EXPECT_EQ(areas->state(), DataSetState::Edit);
    // The caller began this edit, so the counter only fills the field; the file keeps 100003 until
    // the caller posts.
    EXPECT_EQ(storedArea("HighestCustom").toInt(), 100003);
    areas->post();
    EXPECT_EQ(storedArea("HighestCustom").toInt(), 100004);

    areas->append();
    areas->fieldByName("UniqueTransaction")->setAsInteger(2);
    // The new row's field is still blank, so the count starts at 5, whatever the first row holds.
    EXPECT_EQ(GetNextHighest(), 5.0);
    EXPECT_EQ(areas->state(), DataSetState::Insert);
    EXPECT_EQ(areas->fieldByName("HighestPicked")->asFloat(), 5.0);
    // The counter must not post the caller's unfinished row, so the file still has one row and
    // cancel can drop the other.
    EXPECT_EQ(rowCount(claimDir, QStringLiteral("Areas.db")), 1);
    areas->cancel();
    EXPECT_EQ(rowCount(claimDir, QStringLiteral("Areas.db")), 1);
}

TEST_F(CountersTest, AnAreaRowHeldElsewhereStopsTheCounter)
{
    openAreas("HighestSplit", 200005);
    Table holder(claimDir, QStringLiteral("Areas.db"));
    holder.open();
    holder.first();
    // A second Table on the same file holds the row, as another user would.
    holder.edit();
    EXPECT_TRUE(abortsSilently([] { GetNextSplit(); }));
    EXPECT_EQ(rec->texts(), QStringList{"Table In Use On The Network, Try Again later: Areas.db"});
    // The failed attempt must not leave the caller's table in an edit.
    EXPECT_EQ(areas->state(), DataSetState::Browse);
    holder.cancel();
    EXPECT_EQ(storedArea("HighestSplit").toInt(), 200005);
}

// ------------------------------------------------------------------ new drawers

TEST_F(CountersTest, ANewDrawerGetsItsFolderRowAndDefaultFactors)
{
    // The drawer's BoxID is drawn from this counter, so 40 makes it 41 in the checks below.
    setStored(root, "Auto1", 40);
    QString name = QStringLiteral("before");
    // No dialog is installed in this test, so the drawer is kept with its default values. The name
    // comes back through the second argument.
    AddDrawer(12, name);
    EXPECT_EQ(name, "Untitled Drawer");
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    EXPECT_EQ(cabinet->recordCount(), 2);
    EXPECT_EQ(cabinet->state(), DataSetState::Browse);

    // The cursor stands on the new row after the call, so the fields read from here on are the new
    // drawer's.
    const QString folderName = cabinet->fieldByName("DataPath")->asString();
    EXPECT_TRUE(QRegularExpression("^\\d+\\.KVD$").match(folderName).hasMatch()) << folderName.toStdString();
    const QString folder = QDir(path("KVWUSER")).filePath(folderName);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    const std::pair<const char *, QVariant> expected[] = {
        {"BoxName", "Untitled Drawer"}, {"BoxID", 41},         {"UserID", 12},          {"AutoGen", false},
        {"AutoNumber", 1},              {"Locked", true},      {"Read", true},          {"Write", true},
        {"Local", true},                {"Location", "Local"}, {"FolderCount", 0},      {"UseTemplate", true},
        {"B_UseFirst", false},          {"C_UseFirst", false}, {"B_MLF", 100.0},        {"B_LLF", 100.0},
        {"B_ELF", 100.0},               {"C_MLF", 100.0},      {"C_LLF", 100.0},        {"C_ELF", 100.0},
        {"B_BASIS", "SYSTEM DEFAULT"},  {"C_BASIS", "SYSTEM DEFAULT"},
    };
    for (const auto &[field, value] : expected)
        EXPECT_EQ(cabinet->fieldByName(field)->value(), value) << field;
    EXPECT_EQ(stored(root, "Auto1"), 41);

    TIniData settings(folder);
    settings.Open();
    for (const char *group : {"LocFacBxxx", "LocFacCxxx"}) {
        SCOPED_TRACE(group);
        // The default passed is the opposite of what is expected, here and in the reads below, so
        // a missing entry fails the test.
        EXPECT_TRUE(settings.ReadBool(group, "Saved at least once", false));
        for (const char *item : {"EL1", "EL2", "EL3", "E1", "E2", "E3"})
            EXPECT_EQ(settings.ReadString(group, item, ""), "100.00") << item;
        for (const char *item : {"EM1", "EM2", "EM3"})
            EXPECT_EQ(settings.ReadString(group, item, ""), "0") << item;
        EXPECT_EQ(settings.ReadString(group, "Basis", ""), "SYSTEM DEFAULT");
    }
}

// The dialog sees the appended row; it remembers the new folder and answers as told.
struct DialogScript {
    // Static because run is installed without an object that could hold state. The values outlive
    // a test, so each test that installs run first sets its own answer.
    static inline QString folder;
    static inline std::function<bool(Table *)> answer;
    static bool run(Table *table)
    {
        // Worked out before the answer is called, so that an answer can already use the folder,
        // for instance to put a file into it.
        folder = QDir(DataRoot()).filePath("KVWUSER/" + table->fieldByName("DataPath")->asString());
        return answer(table);
    }
};

TEST_F(CountersTest, CancellingTheDialogLeavesNoRowAndNoFolder)
{
    addDrawerRow(QStringLiteral("Zeta Drawer"), 2, QStringLiteral("2.KVD"));
    // Appending left the cursor on the new row. Moving it away lets the test show that a cancelled
    // AddDrawer returns to the row that was current before.
    cabinet->first(); // "First Drawer", not the last row
    DialogScript::answer = [](Table *) { return false; };
    DialogServices d;
    d.drawerProperties = &DialogScript::run;
    SetDialogServices(d);

    QString name = QStringLiteral("before");
    AddDrawer(7, name);
    // This exact text is what the caller gets when a drawer is given up after its row was
    // appended; the earlier value does not survive.
    EXPECT_EQ(name, "QWAPYgzjdxk");
    EXPECT_EQ(cabinet->state(), DataSetState::Browse);
    EXPECT_EQ(cabinet->recordCount(), 2);
    EXPECT_EQ(cabinet->fieldByName("BoxName")->asString(), "First Drawer");
    // With an empty path the next check would pass without testing anything.
    EXPECT_FALSE(DialogScript::folder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(DialogScript::folder));
    EXPECT_EQ(drawerFolders(), QStringList{"1.KVD"});
    // The folder could be removed at once, so nothing was queued for later.
    EXPECT_TRUE(deferredFolders().isEmpty());
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(CountersTest, ANewDrawerFolderThatCannotBeRemovedIsQueuedForDeletion)
{
    DialogScript::answer = [](Table *) {
        // A file that AddDrawer did not make keeps the folder from being removed.
        orv::test::writeFile(QDir(DialogScript::folder).filePath("stray.txt"), "x");
        return false;
    };
    DialogServices d;
    d.drawerProperties = &DialogScript::run;
    SetDialogServices(d);

    QString name;
    AddDrawer(7, name);
    EXPECT_EQ(name, "QWAPYgzjdxk");
    EXPECT_EQ(cabinet->recordCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(DialogScript::folder));
    // The settings table made for the drawer is gone; only the foreign file holds the folder back.
    EXPECT_FALSE(QFileInfo::exists(QDir(DialogScript::folder).filePath("INIData.db")));
    // The queue holds the full path, not just the folder name.
    EXPECT_EQ(deferredFolders(), QStringList{DialogScript::folder});
}

TEST_F(CountersTest, ANewDrawerThatCannotBePostedIsAbandoned)
{
    // The dialog gives the row the key of the existing drawer: the post fails.
    DialogScript::answer = [](Table *t) {
        // Together with the two lines below this repeats the name, number and user of the
        // fixture's row.
        t->fieldByName("BoxName")->setAsString("First Drawer");
        t->fieldByName("BoxID")->setAsInteger(1);
        t->fieldByName("UserID")->setAsInteger(7);
        return true;
    };
    DialogServices d;
    d.drawerProperties = &DialogScript::run;
    SetDialogServices(d);

    QString name;
    EXPECT_TRUE(abortsSilently([&] { AddDrawer(7, name); }));
    // The name is set even though the call ends in an exception, so a caller that catches it can
    // still see that no drawer was made.
    EXPECT_EQ(name, "QWAPYgzjdxk");
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].startsWith("General Database Exception\nPost Table Name : Boxes.db"))
        << rec->texts()[0].toStdString();
    EXPECT_EQ(cabinet->state(), DataSetState::Browse);
    EXPECT_EQ(cabinet->recordCount(), 1);
    // The failed row was dropped and the cursor went back to the drawer that was current before.
    EXPECT_EQ(cabinet->fieldByName("BoxName")->asString(), "First Drawer");
    EXPECT_FALSE(QFileInfo::exists(DialogScript::folder));
    EXPECT_EQ(drawerFolders(), QStringList{"1.KVD"});
}

TEST_F(CountersTest, NoDrawerIsMadeWhenItsFolderCannotBe)
{
    // A plain file where the drawers' folder should be.
    QDir(path("KVWUSER")).removeRecursively();
    orv::test::writeFile(path("KVWUSER"), "not a folder");
    setStored(root, "Auto1", 40);
    QString name = QStringLiteral("unchanged");
    AddDrawer(7, name);
    // This failure comes before a row is appended, so the name is left as it was, unlike after a
    // cancelled dialog.
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(rec->texts(), QStringList{"Could Not Make New Cabinet"});
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    EXPECT_EQ(cabinet->recordCount(), 1);
    EXPECT_EQ(cabinet->state(), DataSetState::Browse);
    // No number was drawn, which shows that the folder is made before the BoxID is taken from the
    // counter.
    EXPECT_EQ(stored(root, "Auto1"), 40);
}

// ------------------------------------------------------------------ shadow drawer row

TEST_F(CountersTest, RefreshShadowBoxesKeepsOneCopyOfTheDrawerRow)
{
    // The first refresh has to create the table itself, so the drawer must start without one.
    ASSERT_FALSE(orv::db::tableExists(drawerDir, QStringLiteral("Boxes.db")));
    RefreshShadowBoxes();
    ASSERT_EQ(rowCount(drawerDir, QStringLiteral("Boxes.db")), 1);

    cabinet->edit();
    cabinet->fieldByName("BoxName")->setAsString("Renamed");
    cabinet->fieldByName("B_BASIS")->setAsString("User Override");
    cabinet->post();
    // The second refresh must replace the earlier copy: an added row would make the count 2, and a
    // skipped one would keep the old name.
    RefreshShadowBoxes();

    Table shadow(drawerDir, QStringLiteral("Boxes.db"));
    shadow.open();
    ASSERT_EQ(shadow.recordCount(), 1);
    shadow.first();
    EXPECT_EQ(shadow.fieldByName("BoxName")->asString(), "Renamed");
    EXPECT_EQ(shadow.fieldByName("BoxID")->asInteger(), 1);
    EXPECT_EQ(shadow.fieldByName("DataPath")->asString(), "1.KVD");
    EXPECT_EQ(shadow.fieldByName("B_BASIS")->asString(), "User Override");
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(CountersTest, RefreshShadowBoxesLeavesFoldersOutsideTheDrawersAlone)
{
    // A drawer row pointing at the claim template: nothing is written there.
    cabinet->edit();
    // Taken from KVWUSER, this path leads to the Empty folder of the data root, which exists but
    // is not a drawer.
    cabinet->fieldByName("DataPath")->setAsString("../Empty");
    cabinet->post();
    RefreshShadowBoxes();
    EXPECT_EQ(rowCount(path("Empty"), QStringLiteral("Boxes.db")), 0);
}

} // namespace

TEST_F(CountersTest, NewItemsOfTheSampleClaimTakeNoNumberInUse)
{
    const QString sample = dir.file(QStringLiteral("sample"));
    // The sample claim is built in a folder of its own, so its areas and repairs come from the
    // program and not from the fixture.
    MakeDemoEstimateClaim(sample);
    areas = std::make_unique<Table>(sample, QStringLiteral("Areas.db"));
    areas->open();
    // The loop below steps through this same table, so each counter call works on the area that
    // the loop has reached.
    AreaTable = areas.get();
    Table repairs(sample, QStringLiteral("Repairs.db"));
    repairs.open();
    for (areas->first(); !areas->eof(); areas->next()) {
        const int area = areas->fieldByName("UniqueTransaction")->asInteger();
        SCOPED_TRACE(area);
        // Each call also stores its number in the area row, while the loop goes on from the same
        // cursor.
        const int custom = GetNextCustom(), split = GetNextSplit();
        EXPECT_GT(custom, 100000);
        EXPECT_LT(custom, 200000);
        // Custom numbers lie below 200000 and split numbers above it, so the two kinds cannot
        // meet.
        EXPECT_GT(split, 200000);
        for (repairs.first(); !repairs.eof(); repairs.next()) {
            // Numbers need to be unique only within one area, so repairs of other areas are passed
            // over.
            if (repairs.fieldByName("Area")->asInteger() != area)
                continue;
            const int unique = repairs.fieldByName("Unique")->asInteger();
            EXPECT_NE(unique, custom);
            EXPECT_NE(unique, split);
        }
    }
    AreaTable = nullptr;
}
