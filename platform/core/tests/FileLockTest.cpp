#include "platform/core/FileLock.h"
#include "platform/testsupport/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using orv::FileLock;

TEST(FileLock, ADeletableLockNamesItsHolderAndKeepsOthersOut)
{
    orv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("LockOut.txt"));
    FileLock first = FileLock::tryLockDeletable(path, "SMITH");
    ASSERT_TRUE(first);
    EXPECT_EQ(orv::test::readFile(path), "SMITH");
    EXPECT_FALSE(FileLock::tryLockDeletable(path, "JONES"));
    EXPECT_EQ(orv::test::readFile(path), "SMITH");

    // The holder lets go the way the program does: the file goes while still held.
    QFile::remove(path);
    first.unlock();
    FileLock second = FileLock::tryLockDeletable(path, "JONES");
    ASSERT_TRUE(second);
    EXPECT_EQ(orv::test::readFile(path), "JONES");
}

TEST(FileLock, ALockOnAFileThatLostItsNameIsNotTaken)
{
    orv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Lockout.txt"));
    // Someone holds a lock file that is then deleted: a newcomer must lock the file that
    // the name now stands for, and does not count the old file's lock against it.
    FileLock old = FileLock::tryLock(path, FileLock::Mode::Exclusive);
    ASSERT_TRUE(old);
    QFile::remove(path);
    FileLock taken = FileLock::tryLockDeletable(path);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(FileLock::isLockedByOther(path, FileLock::Mode::Exclusive));
}

TEST(FileLock, AskingWhetherAFileIsLockedMakesNoFile)
{
    orv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("asked.lck"));
    for (const FileLock::Mode mode : {FileLock::Mode::Exclusive, FileLock::Mode::Shared})
        EXPECT_FALSE(FileLock::isLockedByOther(path, mode, 3, 1));
    EXPECT_FALSE(QFile::exists(path));
    // A file that exists is asked about without being changed, also when it is read-only.
    FileLock held = FileLock::tryLock(path, FileLock::Mode::Shared, 3, 1);
    ASSERT_TRUE(held);
    ::chmod(QFile::encodeName(path).constData(), 0440);
    EXPECT_TRUE(FileLock::isLockedByOther(path, FileLock::Mode::Exclusive, 3, 1));
    EXPECT_FALSE(FileLock::isLockedByOther(path, FileLock::Mode::Shared, 3, 1));
    EXPECT_FALSE(FileLock::isLockedByOther(path, FileLock::Mode::Exclusive, 4, 1));
}

TEST(FileLock, LockFilesAreClosedToEveryoneButTheInstallationsUsers)
{
    orv::test::TempDir dir;
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 0777;
    };
    const mode_t old = ::umask(0);
    {
        const FileLock made = FileLock::tryLock(dir.file("new.lck"), FileLock::Mode::Exclusive);
        EXPECT_TRUE(made);
        const FileLock deletable = FileLock::tryLockDeletable(dir.file("claim.lck"), "ALICE");
        EXPECT_TRUE(deletable);
    }
    ::umask(old);
    EXPECT_EQ(modeOf(dir.file("new.lck")), 0660u);
    EXPECT_EQ(modeOf(dir.file("claim.lck")), 0660u);
    // One that an earlier version left readable by everyone loses the world's bits.
    orv::test::writeFile(dir.file("old.lck"), "");
    ::chmod(QFile::encodeName(dir.file("old.lck")).constData(), 0666);
    EXPECT_TRUE(FileLock::tryLock(dir.file("old.lck"), FileLock::Mode::Shared));
    EXPECT_EQ(modeOf(dir.file("old.lck")), 0660u);
}

} // namespace
