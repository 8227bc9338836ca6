#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/NetLocks.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/OtherProgram.h"
#include "platform/testsupport/OwnTempFolder.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv::db;

namespace {

// Another workstation: a program of its own on the same data root.
struct OtherProgram : orv::test::OtherProgram {
    OtherProgram(const QString &netDir, const QString &folder, const QString &table, const QStringList &command)
        : orv::test::OtherProgram(QStringLiteral(ORV_DB_TOOL), QStringList{netDir, folder, table} + command)
    {
    }
};

class LockTest : public ::testing::Test {
protected:
    orv::test::TempDir root;
    QString net;

    void SetUp() override
    {
        net = root.file("Network");
        Session::instance().setNetDir(net);
        TableDef d;
        FieldDef id;
        id.name = "ID";
        id.type = FieldType::Long;
        FieldDef text;
        text.name = "Text";
        text.type = FieldType::Alpha;
        text.size = 20;
        d.fields << id << text;
        d.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
        createTable(root.path(), "AREAS.DB", d);
        Table t(root.path(), "AREAS.DB");
        t.open();
        for (int i = 1; i <= 3; ++i) {
            t.append();
            t.fieldByName("ID")->setAsInteger(i);
            t.post();
        }
    }
    void TearDown() override { Session::instance().setNetDir(QString()); }
};

TEST_F(LockTest, ARecordEditedElsewhereCannotBeEditedUntilThatProgramDies)
{
    OtherProgram other(net, root.path(), "AREAS.DB", {"hold-edit", "2"});
    ASSERT_TRUE(other.ready());
    Table t(root.path(), "Areas.db");
    t.open();
    ASSERT_TRUE(t.findKey({2}));
    try {
        t.edit();
        FAIL() << "the row is locked";
    } catch (const orv::EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), ErrLocked);
    }
    EXPECT_EQ(t.state(), DataSetState::Browse);
    EXPECT_THROW(t.deleteRecord(), orv::EDBEngineError);

    // Other rows are free.
    ASSERT_TRUE(t.findKey({3}));
    t.edit();
    t.fieldByName("Text")->setAsString("mine");
    t.post();

    other.kill();
    ASSERT_TRUE(t.findKey({2}));
    t.edit(); // the dead program's lock is gone
    t.fieldByName("Text")->setAsString("now mine");
    t.post();
    EXPECT_EQ(t.fieldByName("Text")->asString(), "now mine");
}

TEST_F(LockTest, TwoDatasetsOfOneProgramAlsoExcludeEachOther)
{
    Table a(root.path(), "AREAS.DB"), b(root.path(), "AREAS.DB");
    a.open();
    b.open();
    a.edit();
    EXPECT_THROW(b.edit(), orv::EDBEngineError);
    a.cancel();
    b.edit();
    b.cancel();
}

// A dataset keeps its table's lock file open from one row's lock to the next: each row's
// lock is still seen by another program while it is held, and let go when the edit ends,
// though the file stays open.
TEST_F(LockTest, RowLocksOnTheKeptLockFileAreSeenElsewhereAndLetGo)
{
    const auto otherSees = [&](int key) {
        OtherProgram other(net, root.path(), "AREAS.DB", {"try-edit", QString::number(key)});
        const QByteArray answer = other.readLine(orv::test::kPatientWaitMs);
        EXPECT_TRUE(other.finish());
        return answer;
    };
    Table t(root.path(), "AREAS.DB");
    t.open();
    ASSERT_TRUE(t.findKey({1}));
    t.edit();
    EXPECT_EQ(otherSees(1), "locked");
    t.post();
    EXPECT_EQ(otherSees(1), "free");
    ASSERT_TRUE(t.findKey({2}));
    t.edit();
    EXPECT_EQ(otherSees(2), "locked");
    EXPECT_EQ(otherSees(1), "free");
    t.cancel();
    EXPECT_EQ(otherSees(2), "free");
    // Closing lets go of a row still in edit.
    ASSERT_TRUE(t.findKey({3}));
    t.edit();
    EXPECT_EQ(otherSees(3), "locked");
    t.close();
    EXPECT_EQ(otherSees(3), "free");
}

// An edit starts from the row as it is stored, whoever changed it since the dataset read
// it: another dataset of this program, a query, or another program; before this dataset's
// own post of another row, or between that row's edit and its post.
TEST_F(LockTest, AnEditStartsFromTheRowAsStoredWhoeverChangedIt)
{
    const std::function<void(const QString &)> changers[] = {
        [&](const QString &text) {
            Table other(root.path(), "AREAS.DB");
            other.open();
            ASSERT_TRUE(other.findKey({2}));
            other.edit();
            other.fieldByName("Text")->setAsString(text);
            other.post();
        },
        [&](const QString &text) {
            orv::db::Query q(root.path(), QStringLiteral("UPDATE Areas SET Text = :T WHERE ID = 2"));
            q.setParam(QStringLiteral("T"), text);
            EXPECT_EQ(q.execSql(), 1);
        },
        [&](const QString &text) {
            OtherProgram other(net, root.path(), "AREAS.DB", {"set", "2", text});
            EXPECT_TRUE(other.finish());
        },
    };
    const char *const who[] = {"another dataset", "a query", "another program"};
    int round = 0;
    for (int c = 0; c < 3; ++c) {
        for (const bool midEdit : {false, true}) {
            SCOPED_TRACE(std::string(who[c]) + (midEdit ? ", during an edit" : ", before an edit"));
            const QString mine = QStringLiteral("mine %1").arg(++round), theirs = QStringLiteral("theirs %1").arg(round);
            Table t(root.path(), "AREAS.DB");
            t.open();
            // The rows are read (row 2 with the block after row 1) before anyone changes them.
            t.first();
            t.next();
            t.first();
            ASSERT_EQ(t.fieldByName("ID")->asInteger(), 1);
            if (!midEdit)
                changers[c](theirs);
            t.edit();
            if (midEdit)
                changers[c](theirs);
            t.fieldByName("Text")->setAsString(mine);
            t.post();
            t.next();
            ASSERT_EQ(t.fieldByName("ID")->asInteger(), 2);
            t.edit();
            EXPECT_EQ(t.fieldByName("Text")->asString(), theirs);
            t.cancel();
            // With nobody else writing, the rows read and the row posted stay as stored.
            t.first();
            t.edit();
            EXPECT_EQ(t.fieldByName("Text")->asString(), mine);
            t.cancel();
        }
    }
}

TEST_F(LockTest, ALockFolderRemovedAfterUseIsMadeAgain)
{
    Table a(root.path(), "AREAS.DB"), b(root.path(), "AREAS.DB");
    a.open();
    b.open();
    ASSERT_TRUE(a.findKey({1}));
    a.edit();
    a.post();
    // A cleaner takes the lock folder away while the program runs.
    ASSERT_TRUE(QDir(net + "/locks").removeRecursively());
    a.edit();
    EXPECT_TRUE(QFileInfo::exists(net + "/locks"));
    ASSERT_TRUE(b.findKey({1}));
    EXPECT_THROW(b.edit(), orv::EDBEngineError) << "the row's lock holds in the new folder";
    a.cancel();
    b.edit();
    b.cancel();
}

TEST_F(LockTest, RunningProgramsCountOnlyWhileTheyLive)
{
    EXPECT_EQ(NetLocks::instance().netUserNames().size(), 1);
    OtherProgram other(net, root.path(), "AREAS.DB", {"hold-open"});
    ASSERT_TRUE(other.ready());
    EXPECT_EQ(NetLocks::instance().netUserNames().size(), 2);
    Table t(root.path(), "AREAS.DB");
    t.open();
    EXPECT_EQ(NetLocks::instance().tableUsers(t.filePath()), QStringList{systemUserName()});
    other.kill();
    EXPECT_EQ(NetLocks::instance().netUserNames().size(), 1);
}

TEST_F(LockTest, ExclusiveOpens)
{
    {
        OtherProgram other(net, root.path(), "AREAS.DB", {"hold-open"});
        ASSERT_TRUE(other.ready());
        Table t(root.path(), "AREAS.DB");
        t.setExclusive(true);
        try {
            t.open();
            FAIL() << "another program has the table open";
        } catch (const orv::EDBEngineError &e) {
            EXPECT_EQ(e.errorCode(), ErrLocked);
        }
        EXPECT_FALSE(t.active());
        EXPECT_THROW(deleteTable(root.path(), "AREAS.DB"), orv::EDBEngineError);
        EXPECT_FALSE(deleteFilesByMask(root.path(), "areas.*"));
        EXPECT_TRUE(tableExists(root.path(), "AREAS.DB"));
    }
    {
        OtherProgram other(net, root.path(), "AREAS.DB", {"hold-exclusive"});
        ASSERT_TRUE(other.ready());
        Table t(root.path(), "AREAS.DB");
        EXPECT_THROW(t.open(), orv::EDBEngineError);
    }
    Table t(root.path(), "AREAS.DB");
    t.setExclusive(true);
    t.open(); // nobody else: fine
    EXPECT_TRUE(t.active());
}

TEST_F(LockTest, TwoProgramsPostingToOneTableLoseNothing)
{
    const int n = 150;
    OtherProgram a(net, root.path(), "AREAS.DB", {"append", "1000", QString::number(n)});
    OtherProgram b(net, root.path(), "AREAS.DB", {"append", "5000", QString::number(n)});
    // This program posts too, in between.
    Table t(root.path(), "AREAS.DB");
    t.open();
    for (int i = 0; i < 50; ++i) {
        t.append();
        t.fieldByName("ID")->setAsInteger(9000 + i);
        t.post();
    }
    ASSERT_TRUE(a.finish());
    ASSERT_TRUE(b.finish());
    t.refresh();
    EXPECT_EQ(t.recordCount(), 3 + 2 * n + 50);
    for (int key : {1000, 1000 + n - 1, 5000, 5000 + n - 1, 9049})
        EXPECT_TRUE(t.findKey({key})) << key;
    t.close();
    EXPECT_TRUE(verifyTable(root.path(), "AREAS.DB").isEmpty());
}

TEST_F(LockTest, AProgramKilledWhileMakingTablesLeavesNoTableThatCannotBeOpened)
{
    // The other program makes tables T0, T1, ... one after another; it is killed at a
    // random moment, mostly in the middle of making one. Every table file it leaves must
    // open, and every table it did not finish must be makeable.
    // What the test makes itself has the layout of the fixture's table.
    const TableDef def = tableDefinition(root.path(), "AREAS.DB");
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const QString folder = root.file(QStringLiteral("crash%1").arg(round));
        QDir().mkpath(folder);
        {
            OtherProgram other(net, folder, "T", {"create-many"});
            ASSERT_TRUE(other.ready());
            QThread::msleep(5 + 7 * round);
            other.kill();
        }
        int next = 0;
        for (;; ++next) {
            const QString name = QStringLiteral("T%1").arg(next);
            const bool present = QFileInfo::exists(QDir(folder).filePath(name + ".db"));
            if (!present && !QFileInfo::exists(QDir(folder).filePath(QStringLiteral("T%1.db").arg(next + 1))))
                break;
            const bool made = tableExists(folder, name);
            if (!made) {
                EXPECT_NO_THROW(createTable(folder, name, def)) << name.toStdString();
            }
            Table t(folder, name);
            EXPECT_NO_THROW(t.open()) << name.toStdString();
            EXPECT_EQ(t.fieldCount(), made ? 40 : 2) << name.toStdString();
            EXPECT_TRUE(verifyTable(folder, name).isEmpty()) << name.toStdString();
        }
        // What the killed program was making when it died can be made now.
        EXPECT_NO_THROW(createTable(folder, QStringLiteral("T%1").arg(next), def));
    }
}

} // namespace

// Without a network folder the lock files are in the shared temporary folder: their folder
// is made the user's own, and one that is a link or another user's is refused.
TEST(LockFolderTest, TheFallbackLockFolderIsTheUsersOwn)
{
    const orv::test::OwnTempFolder temp;
    const QString folder = QDir(temp.path()).filePath(QStringLiteral("orv-locks-%1").arg(::geteuid()));
    const QString elsewhere = QDir(temp.path()).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    struct Case {
        const char *what;
        std::function<void()> make; // the folder as another user may have left it
        bool refused;
    } cases[] = {
        {"missing", [] {}, false},
        {"open to everyone", [&] { ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0); ::chmod(QFile::encodeName(folder).constData(), 0777); }, false},
        {"a link", [&] { ASSERT_TRUE(QFile::link(elsewhere, folder)); }, true},
        {"another user's", [&] {
             ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
             ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), ::geteuid() + 1, ::getegid()), 0);
         }, true},
    };
    orv::db::NetLocks locks; // no network folder
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        c.make();
        // A table of its own each time: names of existing tables are kept.
        const QString table = QDir(temp.path()).filePath(QStringLiteral("T%1.db").arg(++n));
        if (c.refused) {
            EXPECT_THROW(locks.lockFileFor(table), orv::EFileError);
            continue;
        }
        const QString file = locks.lockFileFor(table);
        EXPECT_EQ(QFileInfo(file).absolutePath(), folder);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
}
