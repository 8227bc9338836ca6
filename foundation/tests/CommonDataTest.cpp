#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/FileLock.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/testsupport/OtherProgram.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <gtest/gtest.h>

#include <memory>

using orv::db::Table;

namespace {

QStringList maintenanceRuns;

class CommonDataTest : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last, so the folder outlasts owner and whatever is
    // still parented to it.
    orv::test::TempDir dir;
    QString root;
    QObject owner;
    orv::ScopedMessageRecorder rec;


    void SetUp() override
    {
        // The root has to exist and be the current data root before a test body runs, because
        // InitCommonData is given an owner but no path.
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root, QString(), QString(), true);
        orv::test::pointDataRootAt(root);
        EstimatingServices est;
        // A start passes the resource check with this name. The missing library test replaces the
        // whole service with one that names another library.
        est.resourceDllName = [] { return QStringLiteral("TEST_RES.DLL"); };
        SetEstimatingServices(est);
        maintenanceRuns.clear();
        MaintenanceServices m;
        // Nothing is checked or updated here; the call is only noted. For a root of /tmp/x a check
        // leaves "check /tmp/x", and an update leaves "update /tmp/x", with " single" added when
        // that flag is set.
        m.runDatabaseCheck = [](const QString &folder) { maintenanceRuns << QStringLiteral("check ") + folder; };
        m.runSystemUpdate = [](const QString &folder, bool single) {
            maintenanceRuns << QStringLiteral("update ") + folder + (single ? QStringLiteral(" single") : QString());
        };
        SetMaintenanceServices(m);
        // Starts out true so that a refused start shows as a change to false.
        StartupOK = true;
    }
    void TearDown() override
    {
        // One of these still being set means the test ended with the data open, perhaps through a
        // failed ASSERT. An exception from closing is swallowed so that the resets below still run
        // and the next test does not inherit this one's services or root.
        if (CabinetTable || FolderTable || DBRegistry) {
            try {
                DoneCommonData();
            } catch (...) {
            }
        }
        // DoneCommonData closes this table but leaves the object in place, so it is deleted here.
        // Deleting null does nothing.
        delete FolderTable;
        SetEstimatingServices({});
        SetMaintenanceServices({});
        orv::test::pointDataRootAt(QString());
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        StartupOK = false;
    }

    QString file(const QString &name) const { return QDir(root).filePath(name); }
    void touch(const QString &name) const { orv::test::writeFile(file(name), "abc"); }
    // The system-file update is not needed once the claim template has its newest column,
    // which a new data root has.
    void forceUpdate() const { touch(QStringLiteral("Updates/force.txt")); }
    // An installation that started before has its one-time owner repair behind it.
    void repairDone() const { orv::IniFile(file("UserP.ini")).writeString("FIXCLAIMS", "FIXED", "TRUE"); }

    QStringList texts() const
    {
        // The result is a copy and does not grow with later messages, so it has to be fetched
        // again after another start.
        QStringList out;
        for (const orv::ShownMessage &m : rec->shown())
            out << m.text;
        return out;
    }
};

TEST_F(CommonDataTest, ANormalStartOpensBothTablesAndRemovesTheRootLock)
{
    InitCommonData(&owner);
    EXPECT_TRUE(StartupOK);
    ASSERT_TRUE(CabinetTable && CabinetTable->active());
    ASSERT_TRUE(FolderTable && FolderTable->active());
    EXPECT_EQ(CabinetTable->objectName(), "CabinetTable");
    EXPECT_EQ(FolderTable->objectName(), "FolderTable");
    EXPECT_EQ(FolderTable->fieldByName("PolicyNumber")->displayLabel(), "Policy #");
    EXPECT_EQ(FolderTable->fieldByName("TypeOfLoss")->displayLabel(), "Type Of Loss");
    // Opening the data logs nobody in: the user id is still -1 afterwards.
    EXPECT_EQ(CurrentUserID, -1);
    EXPECT_EQ(CurrentUserName, "FIXCLAIMS");
    ASSERT_NE(DBRegistry, nullptr);
    QStringList names;
    DBRegistry->GetDatabaseNames(names);
    EXPECT_EQ(names, (QStringList{QLatin1String(kDemoCostDbName), QLatin1String(kDemoContentsDbName)}));
    EXPECT_TRUE(maintenanceRuns.isEmpty());
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    EXPECT_FALSE(QFile::exists(file("Lockout.txt")));
    DoneCommonData();
    EXPECT_EQ(CabinetTable, nullptr);
    // Unlike CabinetTable and DBRegistry, which become null, FolderTable still points to its
    // object after DoneCommonData and can be asked whether it is open.
    EXPECT_FALSE(FolderTable->active());
    EXPECT_EQ(DBRegistry, nullptr);
}

TEST_F(CommonDataTest, RebuildMarkerAsksAndNoKeepsItForTheNextStart)
{
    SetNeedRebuild(true);
    // The answer is queued before the start, since the question comes up inside InitCommonData.
    // Answering No must leave both the marker and the database untouched.
    rec->pushAnswer(orv::mrNo);
    InitCommonData(&owner);
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_TRUE(rec->shown()[0].text.startsWith("Do to a possible error found the last time"));
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Confirmation);
    EXPECT_TRUE(NeedsRebuild());
    EXPECT_TRUE(maintenanceRuns.isEmpty());
    DoneCommonData();

    // Without this the message from the first start would still be counted and the size below
    // would be 2.
    rec->clear();
    rec->pushAnswer(orv::mrYes);
    InitCommonData(&owner);
    EXPECT_EQ(rec->shown().size(), 1u);
    EXPECT_FALSE(NeedsRebuild());
    EXPECT_EQ(maintenanceRuns, QStringList{"check " + root});
}

TEST_F(CommonDataTest, AnUpgradeRunsTheCheckFirstAndDropsTheMarkerWithoutAsking)
{
    SetNeedRebuild(true);
    forceUpdate();
    InitCommonData(&owner);
    EXPECT_TRUE(StartupOK);
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    EXPECT_FALSE(NeedsRebuild());
    // The list comparison also fixes the order, check before update. The missing " single" shows
    // that the update was called with that flag false.
    EXPECT_EQ(maintenanceRuns, QStringList({"check " + root, "update " + root}));
}

TEST_F(CommonDataTest, AStaleRootLockIsRemovedSilently)
{
    // The file exists but nobody holds a lock on it, and that is what makes it stale. Its presence
    // alone must not stop a start.
    touch(QStringLiteral("Lockout.txt"));
    InitCommonData(&owner);
    EXPECT_TRUE(StartupOK);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_FALSE(QFile::exists(file("Lockout.txt")));
}

TEST_F(CommonDataTest, ARootLockHeldByAnotherProgramStopsTheStart)
{
    // Held by another lock of this process, which counts as another program.
    orv::FileLock held = orv::FileLock::tryLock(file("Lockout.txt"), orv::FileLock::Mode::Exclusive);
    ASSERT_TRUE(held);
    // A refused start leaves the claim table closed. With the owner repair still due,
    // InitCommonData would throw on reading that table instead of returning with StartupOK false.
    repairDone();
    InitCommonData(&owner);
    EXPECT_FALSE(StartupOK);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith("Unable to start system. Please reboot and try again."));
    EXPECT_FALSE(FolderTable->active());
    EXPECT_TRUE(QFile::exists(file("Lockout.txt")));
}

// Adds a second user of the data: a separate process that keeps Boxes.db open while the test runs.
// A start then has to leave maintenance alone, since somebody else is working in the same files.
class TwoWorkstations : public CommonDataTest {
protected:
    std::unique_ptr<orv::test::OtherProgram> other;
    void SetUp() override
    {
        // The base part comes first because it creates the root that the other process opens.
        CommonDataTest::SetUp();
        other = std::make_unique<orv::test::OtherProgram>(
            QStringLiteral(ORV_DB_TOOL),
            QStringList{file("Network"), root, QStringLiteral("Boxes.db"), QStringLiteral("hold-open")});
        ASSERT_TRUE(other->ready());
        // The tests below depend on this count of 2. A failed ASSERT in SetUp makes the framework
        // skip the test body, so they never run as if there were one user.
        ASSERT_EQ(GetNetUserCount(), 2);
    }
};

TEST_F(TwoWorkstations, NeitherCheckNorUpgradeRunsAndAStaleLockGoesSilently)
{
    SetNeedRebuild(true);
    forceUpdate();
    touch(QStringLiteral("Lockout.txt"));
    InitCommonData(&owner);
    EXPECT_TRUE(StartupOK);
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    EXPECT_TRUE(maintenanceRuns.isEmpty());
    // The marker survives, so the check stays due for a later start. With a single user the same
    // marker and forced update lead to both runs.
    EXPECT_TRUE(NeedsRebuild());
    EXPECT_FALSE(QFile::exists(file("Lockout.txt")));
}

TEST_F(TwoWorkstations, AnUpdateInProgressElsewhereStopsTheStart)
{
    // Has to stay in scope until InitCommonData returns, because the lock is given up when this
    // object goes. The same lock with one user gives the "Unable to start system" text instead.
    orv::FileLock held = orv::FileLock::tryLock(file("Lockout.txt"), orv::FileLock::Mode::Exclusive);
    repairDone();
    InitCommonData(&owner);
    EXPECT_FALSE(StartupOK);
    EXPECT_EQ(texts(), QStringList{"Data is being updated. Please try again later."});
    EXPECT_FALSE(FolderTable->active());
}

TEST_F(CommonDataTest, AMissingResourceLibraryIsNamedAndStopsTheStart)
{
    EstimatingServices est;
    est.resourceDllName = [] { return QStringLiteral("KVW_RES.DLL"); };
    SetEstimatingServices(est);
    EXPECT_FALSE(CheckResourceDll());
    // The claim table stays closed, so the one-time owner repair cannot read it: the
    // failure reaches the caller, whose start-up handling takes over.
    EXPECT_ANY_THROW(InitCommonData(&owner));
    EXPECT_FALSE(StartupOK);
    ASSERT_FALSE(texts().isEmpty());
    EXPECT_EQ(texts()[0], "KVW_RES.DLL is Missing or Corrupt. Please call Tech Support.");
    EXPECT_FALSE(FolderTable->active());
}

TEST_F(CommonDataTest, ClaimOwnersAreRepairedOnceBeforeTheLogin)
{
    struct ClaimCase {
        QVariant id, box, owner; // a null value: the field left blank
        int repaired;            // the owner after the repair
    };
    // The repair takes the owner from the drawer whose BoxID the claim carries. Claim 1 is in
    // drawer 7, owned by 42, so its 5 becomes 42. Claim 6 has no drawer number, which reads as 0,
    // and gets drawer 0's owner 11. A drawer without an owner gives 0, while a drawer that does
    // not exist leaves the claim as it was.
    const std::vector<ClaimCase> claimCases{
        {1, 7, 5, 42},                // another owner than the drawer's
        {2, 99, 5, 5},                // no such drawer
        {3, 7, QVariant(), 42},       // no owner
        {4, 7, 42, 42},               // the drawer's owner already
        {5, 8, 42, 0},                // a drawer without an owner
        {6, QVariant(), 5, 11},       // no drawer number: drawer 0
    };
    auto addClaims = [this](const std::vector<ClaimCase> &cases) {
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        for (const ClaimCase &c : cases) {
            claims.append();
            // The first pair is spelled out so that the type of the list can be deduced; the
            // others convert to it. Null values are skipped to leave the field blank, as writing 0
            // would name the real drawer 0.
            for (const auto &[name, value] : {std::pair{"ClaimId", c.id}, {"BoxID", c.box}, {"UserID", c.owner}})
                if (!value.isNull())
                    claims.fieldByName(QLatin1String(name))->setAsInteger(value.toInt());
            claims.post();
        }
    };
    {
        Table boxes(root, QStringLiteral("Boxes.db"));
        boxes.open();
        for (const auto &[id, owner] : {std::pair{7, QVariant(42)}, {8, QVariant()}, {0, QVariant(11)}}) {
            boxes.append();
            boxes.fieldByName("BoxName")->setAsString(QStringLiteral("Drawer %1").arg(id));
            boxes.fieldByName("BoxID")->setAsInteger(id);
            if (!owner.isNull())
                boxes.fieldByName("UserID")->setAsInteger(owner.toInt());
            boxes.post();
        }
    }
    addClaims(claimCases);
    // Each claim's owner (-1 for none), in the order the claims were added.
    auto owners = [] {
        QList<int> out;
        // A table of its own, so that reading does not move FolderTable's current record. Blank
        // owners come out as -1 because 0 is a genuine result here, for claim 5.
        Table claims(FolderTable->databaseName(), FolderTable->tableName());
        claims.setIndexFieldNames(QStringLiteral("ClaimNumber"));
        claims.open();
        for (claims.first(); !claims.eof(); claims.next())
            out << (claims.fieldByName("UserID")->isNull() ? -1 : claims.fieldByName("UserID")->asInteger());
        return out;
    };
    QList<int> expected;
    for (const ClaimCase &c : claimCases)
        expected << c.repaired;
    {
        // Only claims with another owner are written: another holder of a claim of the
        // right owner does not stop the repair.
        Table other(root, QStringLiteral("Claims.db"));
        other.open();
        ASSERT_TRUE(other.locate("ClaimId", {4}));
        // Claim 4 stays in edit until cancel(), so a needless write to it during the start would
        // collide with this holder.
        other.edit();
        InitCommonData(&owner);
        other.cancel();
    }
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    EXPECT_EQ(owners(), expected);
    EXPECT_EQ(orv::IniFile(file("UserP.ini")).readString("FIXCLAIMS", "FIXED", ""), "TRUE");

    // Done once: a claim given another owner afterwards keeps it at the next start.
    FolderTable->locate("ClaimId", {1});
    // Claim 1 gets 5 again although its drawer belongs to 42. A second repair would turn it back
    // to 42, so finding 5 after the restart shows that the stored FIXED flag was honoured.
    FolderTable->edit();
    FolderTable->fieldByName("UserID")->setAsInteger(5);
    FolderTable->post();
    DoneCommonData();
    InitCommonData(&owner);
    expected[0] = 5;
    EXPECT_EQ(owners(), expected);

    // A claim to repair without a ClaimId is repaired too, with every other one.
    DoneCommonData();
    // Makes the repair due again. Claim 1 then returns to 42, and the new claim without an id,
    // also in drawer 7, goes from 5 to 42, giving 42, 5, 42, 42, 0, 11, 42.
    orv::IniFile(file("UserP.ini")).writeString("FIXCLAIMS", "FIXED", "FALSE");
    addClaims({{QVariant(), 7, 5, 42}});
    InitCommonData(&owner);
    expected[0] = 42;
    expected << 42;
    EXPECT_EQ(owners(), expected);
}

TEST_F(CommonDataTest, NewWarehouseMessagesAreCountedPerClaim)
{
    {
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        for (int id : {1, 2}) {
            claims.append();
            claims.fieldByName("ClaimId")->setAsInteger(id);
            // The server's number differs from the local id, 101 against 1, so matching messages
            // on the wrong one would count nothing.
            claims.fieldByName("SRVClaimID")->setAsInteger(100 + id);
            claims.post();
        }
        Table messages(root, QStringLiteral("Messages.db"));
        messages.open();
        struct {
            int server;
            // A message counts when it is new and not the owner's. For 101 the first two rows
            // qualify, the third is the owner's and the fourth is not new, giving 2. The single
            // row for 102 is the owner's, giving 0.
            bool owner, isNew;
        } rows[] = {{101, false, true}, {101, false, true}, {101, true, true}, {101, false, false}, {102, true, true}};
        for (const auto &r : rows) {
            messages.append();
            messages.fieldByName("SRVClaimId")->setAsInteger(r.server);
            messages.fieldByName("IsOwner")->setAsBoolean(r.owner);
            messages.fieldByName("IsNew")->setAsBoolean(r.isNew);
            messages.post();
        }
    }
    InitCommonData(&owner);
    auto count = [](int claim) {
        // Moves FolderTable to the claim first, because the field is read from the current record.
        FolderTable->locate("ClaimId", {claim});
        return FolderTable->fieldByName("NewMessages")->asInteger();
    };
    EXPECT_EQ(count(1), 2);
    EXPECT_EQ(count(2), 0);

    {
        Table messages(root, QStringLiteral("Messages.db"));
        messages.open();
        messages.append();
        messages.fieldByName("SRVClaimId")->setAsInteger(102);
        messages.fieldByName("IsOwner")->setAsBoolean(false);
        messages.fieldByName("IsNew")->setAsBoolean(true);
        messages.post();
    }
    // Brings in the row added since the start without closing the data, taking claim 2 from 0 to
    // 1.
    RefreshNewMessages();
    EXPECT_EQ(count(2), 1);
}

TEST(TrackedMemory, FreeingABlockTwiceIsCaught)
{
    // This test does not use the fixture, so it needs a recorder of its own to catch the message.
    orv::ScopedMessageRecorder rec;
    void *block = nullptr;
    ASSERT_TRUE(AllocTrackedMem(block, 64, "test"));
    ASSERT_NE(block, nullptr);
    FreeTrackedMem(block, 64, "test");
    EXPECT_TRUE(rec->shown().empty());
    // The first free passes silently; the second must end in exactly one message and return to the
    // caller.
    FreeTrackedMem(block, 64, "test");
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].text, "Bad Pointer Freed");
}

} // namespace
