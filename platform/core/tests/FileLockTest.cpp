#include "platform/core/FileLock.h"
#include "platform/testsupport/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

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

} // namespace
