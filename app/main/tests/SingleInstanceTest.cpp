/*
 * Tests the guard that makes a second start of the program hand over to the copy already running.
 * Some tests start a helper program with the same name as its argument, others make several guards
 * inside this process, and the first to hold a name counts as the first copy. A later copy sends
 * restore requests, which are read from the helper as lines saying restore and reach a guard in
 * this process as a signal. Names come from uniqueName, so the tests do not meet one another
 * either.
 */
#include "app/main/SingleInstance.h"
#include "foundation/WindowRoutines.h"
#include "platform/testsupport/OtherProgram.h"
#include "platform/testsupport/OwnTempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// A name of our own, so that a running program on this machine is never disturbed.
QString uniqueName()
{
    return QStringLiteral("OrvTest-") + QUuid::createUuid().toString(QUuid::Id128);
}

TEST(SingleInstance, ASecondStartAsksTheFirstTwiceAndEndsWithZero)
{
    const QString name = uniqueName();
    orv::test::OtherProgram first(QStringLiteral(ORV_INSTANCE_TOOL), {name});
    ASSERT_TRUE(first.ready());
    orv::test::OtherProgram second(QStringLiteral(ORV_INSTANCE_TOOL), {name});
    EXPECT_TRUE(second.finish());
    int restores = 0;
    QElapsedTimer t;
    t.start();
    // One start sends the request twice, so the loop ends at two or gives up after five seconds.
    // Other lines are read and not counted.
    while (restores < 2 && t.elapsed() < 5000)
        restores += first.readLine() == "restore" ? 1 : 0;
    EXPECT_EQ(restores, 2);
}

TEST(SingleInstance, ACopyThatDiedLeavesNothingBehind)
{
    const QString name = uniqueName();
    {
        orv::test::OtherProgram first(QStringLiteral(ORV_INSTANCE_TOOL), {name});
        ASSERT_TRUE(first.ready());
        first.kill();
    }
    SingleInstanceGuard guard(name);
    EXPECT_TRUE(guard.isFirstCopy());
}

TEST(SingleInstance, TheEditionsDoNotMeet)
{
    const QString name = uniqueName();
    SingleInstanceGuard adjuster(name + QStringLiteral("-adjuster"));
    SingleInstanceGuard contractor(name + QStringLiteral("-contractor"));
    EXPECT_TRUE(adjuster.isFirstCopy());
    EXPECT_TRUE(contractor.isFirstCopy());
    SingleInstanceGuard again(name + QStringLiteral("-adjuster"));
    EXPECT_FALSE(again.isFirstCopy());
}

TEST(SingleInstance, TheRunningCopyHearsTheRequest)
{
    const QString name = uniqueName();
    SingleInstanceGuard first(name);
    ASSERT_TRUE(first.isFirstCopy());
    int heard = 0;
    QObject::connect(&first, &SingleInstanceGuard::restoreRequested, [&heard] { ++heard; });
    orv::test::OtherProgram second(QStringLiteral(ORV_INSTANCE_TOOL), {name});
    QElapsedTimer t;
    t.start();
    // The test body does not return to an event loop while it waits, so events are run by hand, up
    // to 50 ms at a time, to let the signal through.
    while (heard < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(second.finish());
    EXPECT_EQ(heard, 2);
}

// The lock and the socket are in the user's own temporary folder, not in the shared one,
// where another user could make them first.
TEST(SingleInstance, TheLockAndTheSocketAreInTheUsersOwnTemporaryFolder)
{
    const orv::test::OwnTempFolder shared;
    const QString own = GetTempDir();
    SingleInstanceGuard guard(uniqueName());
    ASSERT_TRUE(guard.isFirstCopy());
    // Hidden and System take in dot files and, on Unix, sockets, so a stray lock or socket beside
    // the user's folder would lengthen the list and fail the test.
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(own).fileName()});
    EXPECT_EQ(QFileInfo(guard.serverName()).absolutePath(), own);
    EXPECT_TRUE(QFileInfo::exists(guard.serverName()));
    EXPECT_TRUE(QFileInfo::exists(guard.serverName() + QStringLiteral(".lck")));
}

// A second start on another display of the same user runs there; on the same display it
// hands over to the first copy.
TEST(SingleInstance, ACopyOnAnotherDisplayIsAFirstCopyThere)
{
    struct Display {
        QByteArray old = qgetenv("DISPLAY");
        // A null value means DISPLAY was not set before, so it is removed again and not left
        // behind as an empty string.
        ~Display() { old.isNull() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", old); }
    } keep;
    const QString name = uniqueName();
    qputenv("DISPLAY", ":71");
    SingleInstanceGuard first(name);
    qputenv("DISPLAY", "otherhost:72.0");
    SingleInstanceGuard other(name);
    qputenv("DISPLAY", ":71");
    SingleInstanceGuard again(name);
    EXPECT_TRUE(first.isFirstCopy());
    EXPECT_TRUE(other.isFirstCopy());
    EXPECT_FALSE(again.isFirstCopy());
    EXPECT_TRUE(again.sendRestoreRequest());
}

} // namespace
