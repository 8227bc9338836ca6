// Unpacking a GMT archive killed at random moments: the next use of the GMT finds every
// table whole and all of them from one archive.
#include "pricing/GmtArchive.h"

#include "foundation/EnvironmentChecks.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/ChildWork.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <iostream>

#include <gtest/gtest.h>

namespace {

using orv::db::Table;

const int kTables = 6;

// GMT tables whose every row names the archive they came from.
void makeTables(const QString &folder, const QString &source)
{
    QDir().mkpath(folder);
    orv::db::TableDef def;
    orv::db::FieldDef key;
    key.name = QStringLiteral("Unique");
    key.type = orv::db::FieldType::Long;
    orv::db::FieldDef from;
    from.name = QStringLiteral("Source");
    from.type = orv::db::FieldType::Alpha;
    from.size = 20;
    def.fields << key << from;
    def.indexes << orv::db::IndexDef{QString(), {QStringLiteral("Unique")}, true, true, false, false};
    for (int t = 0; t < kTables; ++t) {
        const QString name = QStringLiteral("T%1.db").arg(t);
        orv::db::createTable(folder, name, def);
        Table table(folder, name);
        table.open();
        for (int row = 0; row < 300; ++row) {
            table.append();
            table.fieldByName(QStringLiteral("Unique"))->setAsInteger(row);
            table.fieldByName(QStringLiteral("Source"))->setAsString(source);
            table.post();
        }
    }
}

// The archive every table of the GMT came from; empty (after a test failure) when the
// tables are of different archives or one does not open.
QString sourceOf(const QString &gmt)
{
    QStringList sources;
    for (int t = 0; t < kTables; ++t) {
        const QString name = QStringLiteral("T%1.db").arg(t);
        try {
            Table table(gmt, name);
            table.setReadOnly(true);
            table.open();
            EXPECT_EQ(table.recordCount(), 300) << name.toStdString();
            sources << table.fieldByName(QStringLiteral("Source"))->asString();
        } catch (const orv::Exception &e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.message().toStdString();
            return {};
        }
        EXPECT_TRUE(orv::db::verifyTable(gmt, name).isEmpty()) << name.toStdString();
    }
    sources.removeDuplicates();
    EXPECT_EQ(sources.size(), 1) << sources.join(QLatin1Char(',')).toStdString();
    return sources.size() == 1 ? sources.first() : QString();
}

// The second process: unpacks the two archives into the GMT in turn until it is killed.
// Arguments: NETDIR PRIVATEDIR GMTDIR ARCHIVE_A ARCHIVE_B.
const bool registered = orv::test::registerChildWork("unarchive-loop", [](const QStringList &a) {
    if (a.size() != 5)
        return 2;
    try {
        orv::db::Session::instance().setNetDir(a[0]);
        orv::db::Session::instance().setPrivateDir(a[1]);
        std::cout << "ready" << std::endl;
        for (int i = 0;; ++i)
            UnarchiveGMTInto(a[3 + i % 2], a[2]);
    } catch (const orv::Exception &e) {
        std::cout << "error " << e.message().toStdString() << std::endl;
        return 1;
    }
});

} // namespace

TEST(GmtKill, AnUnpackingKilledAtAnyMomentLeavesOneArchiveWholeAfterTheNextOpen)
{
    ASSERT_TRUE(registered);
    orv::test::TempDir dir;
    const QString net = dir.file(QStringLiteral("Network")), privateDir = dir.file(QStringLiteral("private"));
    const QString gmt = dir.file(QStringLiteral("gmt.1"));
    QDir().mkpath(net);
    QDir().mkpath(privateDir);
    const QString previousNet = orv::db::Session::instance().netDir();
    orv::db::Session::instance().setNetDir(net);
    for (const char *source : {"A", "B"}) {
        const QString folder = dir.file(QLatin1String(source));
        makeTables(folder, QLatin1String(source));
        ArchiveGMTFolder(folder, dir.file(QLatin1String(source) + QStringLiteral(".GMT")));
    }
    makeTables(gmt, QStringLiteral("A"));

    int completed = 0;
    QSet<QString> seen;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        {
            auto other = orv::test::startChildWork(QStringLiteral("unarchive-loop"),
                                                   {net, privateDir, gmt, dir.file(QStringLiteral("A.GMT")),
                                                    dir.file(QStringLiteral("B.GMT"))});
            ASSERT_TRUE(other->ready());
            QThread::msleep(QRandomGenerator::global()->bounded(20, 600));
            other->kill();
        }
        // What opening the GMT does first.
        completed += orv::db::finishFileReplacement(gmt) ? 1 : 0;
        SweepScratchFolders(privateDir);
        const QString source = sourceOf(gmt);
        EXPECT_TRUE(source == QLatin1String("A") || source == QLatin1String("B")) << source.toStdString();
        seen.insert(source);
        EXPECT_TRUE(QDir(gmt).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty())
            << QDir(gmt).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(QDir(privateDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    // Some kills fell between the first and the last move (reported for a test that
    // would otherwise prove nothing).
    RecordProperty("completed_after_kill", completed);
    // The unpacking did replace the tables, in both directions.
    EXPECT_EQ(seen, (QSet<QString>{QStringLiteral("A"), QStringLiteral("B")}));
    orv::db::Session::instance().setNetDir(previousNet);
}
