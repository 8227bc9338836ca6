#pragma once
// Kill tests over a data root: the work runs in a second process of the test program
// (platform/testsupport/ChildWork.h), makes its data root the usual way, tells the test
// where it is and says "ready"; the test kills it at a random moment and looks at what it
// left, round after round.
#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/SystemUpdate.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/db/Table.h"
#include "platform/testsupport/ChildWork.h"
#include "platform/testsupport/TestSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <functional>
#include <sys/time.h>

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

// Runs the work `name` `rounds` times, each in a folder of its own, lets `wait` choose when
// to kill it once it is ready (given the round's folder), and gives `check` the data root
// it left. With `plainRoot` the shared new data root (of no user) is made before the first
// round, so that no round waits for its making.
inline void killRoundsWaiting(const QString &name, int rounds, const std::function<void(const TempDir &dir)> &wait,
                              const std::function<void(const QString &root)> &check, bool plainRoot)
{
    // The rounds share one new data root instead of each making its own.
    TempDir madeRoots;
    qputenv("ORV_TEST_ROOT_CACHE", madeRoots.path().toLocal8Bit());
    const auto shareNoMore = qScopeGuard([] { qunsetenv("ORV_TEST_ROOT_CACHE"); });
    if (plainRoot) {
        TempDir first;
        copyNewDataRoot(first.file(QStringLiteral("root")));
    }
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        {
            auto other = startChildWork(name, {dir.path()});
            ASSERT_TRUE(other->ready());
            wait(dir);
            other->kill();
        }
        const QString root = QString::fromUtf8(readFile(dir.file(QStringLiteral("root.txt"))));
        ASSERT_FALSE(root.isEmpty());
        check(root);
    }
}

// Kills the work between `fromMs` and `toMs` after it is ready, round after round.
inline void killRounds(const QString &name, int rounds, int fromMs, int toMs,
                       const std::function<void(const QString &root)> &check, bool plainRoot = false)
{
    killRoundsWaiting(
        name, rounds, [&](const TempDir &) { QThread::msleep(QRandomGenerator::global()->bounded(fromMs, toMs)); },
        check, plainRoot);
}

// For the work: marks the end of a pass of its loop (see killRoundsOverPasses).
inline void passDone(const QString &told)
{
    const QString mark = QDir(told).filePath(QStringLiteral("pass.txt"));
    if (!QFileInfo::exists(mark))
        writeFile(mark, QByteArray());
}

// As killRounds, for work that repeats one pass (an import, say) and calls passDone after
// each: the first round lets the work finish its first pass, timing it, and is killed then;
// the later rounds are killed between `fromMs` and the end of the second pass, so that the
// kills spread over whole passes however long one takes.
inline void killRoundsOverPasses(const QString &name, int rounds, int fromMs,
                                 const std::function<void(const QString &root)> &check, bool plainRoot = false)
{
    int passMs = -1;
    killRoundsWaiting(
        name, rounds,
        [&](const TempDir &dir) {
            if (passMs >= 0) {
                QThread::msleep(QRandomGenerator::global()->bounded(fromMs, std::max(fromMs + 1, 2 * passMs)));
                return;
            }
            const QString mark = dir.file(QStringLiteral("pass.txt"));
            QElapsedTimer clock;
            clock.start();
            while (!QFileInfo::exists(mark) && clock.elapsed() < kPatientWaitMs)
                QThread::msleep(5);
            EXPECT_TRUE(QFileInfo::exists(mark)) << "no pass of the work finished";
            passMs = int(clock.elapsed());
        },
        check, plainRoot);
}

// Dates the file or folder `path` two hours back, past the age at which the database check
// takes an unfinished import for one that no workstation is still making.
inline void dateBack(const QString &path)
{
    const time_t past = time_t(QDateTime::currentSecsSinceEpoch() - 2 * 3600);
    const struct timeval times[2] = {{past, 0}, {past, 0}};
    EXPECT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

// The same for every folder in `parent` and the files in them.
inline void dateBackFoldersIn(const QString &parent)
{
    for (const QString &name : QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir folder(QDir(parent).filePath(name));
        for (const QString &file : folder.entryList(QDir::Files | QDir::Hidden))
            dateBack(folder.filePath(file));
        dateBack(folder.path());
    }
}

// What an import into the Inbox of `root` that was killed leaves once the database check
// has run over it (the folders dated back first): every Inbox folder is a listed claim's,
// none still marked unfinished, and `check` looks at each Inbox claim's folder and row.
// Returns the Inbox claims listed.
inline int checkInboxAfterKill(const QString &root, const std::function<void(const QString &folder, orv::db::Table &row)> &check)
{
    const QString inbox = ResolvePath(root, QStringLiteral("inbox"));
    dateBackFoldersIn(inbox);
    pointDataRootAt(root);
    EXPECT_TRUE(RunDatabaseCheck(root));
    pointDataRootAt(QString());

    QSet<QString> folders, rows;
    for (const QString &name : QDir(inbox).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders.insert(name.toCaseFolded());
    orv::db::Table claims(root, QStringLiteral("Claims.db"));
    claims.setReadOnly(true);
    claims.open();
    for (claims.first(); !claims.eof(); claims.next()) {
        if (claims.fieldByName(QStringLiteral("BoxID"))->asInteger() != -200)
            continue;
        const QString name = claims.fieldByName(QStringLiteral("ClaimSubDir"))->asString();
        rows.insert(name.toCaseFolded());
        const QString folder = QDir(inbox).filePath(name);
        SCOPED_TRACE(folder.toStdString());
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QLatin1String(kUnfinishedImportMarker))));
        check(folder, claims);
    }
    EXPECT_EQ(folders, rows);
    return int(rows.size());
}

} // namespace orv::test
