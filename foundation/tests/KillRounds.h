#pragma once
// Kill tests over a data root: the work runs in a second process of the test program
// (platform/testsupport/ChildWork.h), makes its data root the usual way, tells the test
// where it is and says "ready"; the test kills it at a random moment and looks at what it
// left, round after round.
#include "foundation/tests/DataRootFixture.h"
#include "platform/testsupport/ChildWork.h"
#include "platform/testsupport/TestSupport.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <functional>

namespace orv::test {

// Registers the work `name`: a `Loop` (a test fixture with `int run(const QString
// &told)`) made with its temporary folders below the folder the test gives.
template <typename Loop> bool registerKillLoop(const char *name)
{
    return registerChildWork(name, [](const QStringList &arguments) {
        if (arguments.size() != 1)
            return 2;
        qputenv("TMPDIR", arguments[0].toLocal8Bit());
        Loop loop;
        return loop.run(arguments[0]);
    });
}

// For the work: tells the test, through the folder `told` it was given, its data root.
inline void tellRoot(const QString &told, const QString &root)
{
    writeFile(QDir(told).filePath(QStringLiteral("root.txt")), root.toUtf8());
}

// Runs the work `name` `rounds` times, each in a folder of its own, kills it between
// `fromMs` and `toMs` after it is ready, and gives `check` the data root it left.
inline void killRounds(const QString &name, int rounds, int fromMs, int toMs,
                       const std::function<void(const QString &root)> &check)
{
    // The rounds share one new data root instead of each making its own.
    TempDir madeRoots;
    qputenv("ORV_TEST_ROOT_CACHE", madeRoots.path().toLocal8Bit());
    const auto shareNoMore = qScopeGuard([] { qunsetenv("ORV_TEST_ROOT_CACHE"); });
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        {
            auto other = startChildWork(name, {dir.path()});
            ASSERT_TRUE(other->ready());
            QThread::msleep(QRandomGenerator::global()->bounded(fromMs, toMs));
            other->kill();
        }
        const QString root = QString::fromUtf8(readFile(dir.file(QStringLiteral("root.txt"))));
        ASSERT_FALSE(root.isEmpty());
        check(root);
    }
}

} // namespace orv::test
