#include "app/main/SingleInstance.h"
#include "platform/testsupport/OtherProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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
    while (heard < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(second.finish());
    EXPECT_EQ(heard, 2);
}

} // namespace
