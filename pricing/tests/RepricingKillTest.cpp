// Repricing killed at random moments: an estimate whose items are not all of one price
// list, or whose totals are not its items' totals, always carries the repricing mark, and
// the run its next opening offers makes it whole.
#include "controls/ModalRunner.h"
#include "estimate/EstimateTotals.h"
#include "foundation/HigherServices.h"
#include "pricing/Gchangep.h"
#include "pricing/tests/RepricingFixture.h"

#include "platform/testsupport/ChildWork.h"

#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <iostream>

namespace {

using orv::db::Table;
using orv::test::RepricingTest;

const int kAreas = 120;
const int kEstimateId = 1;

// The second process, over the claim that the test made: it first offers the run that
// an unfinished repricing calls for (and runs it), as opening the estimate does; then,
// unless asked only for that, reprices the estimate from one GMT and the other in turn
// until it is killed.
class RepricingLoop : public RepricingTest {
public:
    void TestBody() override {}

    int run(const QString &dataRoot, const QString &claim, bool repairOnly)
    {
        attach(dataRoot, claim);
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("Claims.db"));
        claims.open();
        FolderTable = &claims;
        EstimateTable->setDatabaseName(claimDir);
        EstimateTable->setTableName(QStringLiteral("Estimate.db"));
        EstimateTable->open();
        messages->pushAnswer(orv::mrYes);
        orv::controls::SetModalRunner([](QDialog &d) {
            if (auto *run = qobject_cast<TGlobalChangeForm *>(&d))
                run->Timer1Timer();
            return int(QDialog::Accepted);
        });
        OfferInterruptedRepricing();
        orv::controls::SetModalRunner({});
        if (repairOnly)
            return 0;
        std::cout << "ready" << std::endl;
        for (int round = 0;; ++round) {
            EstimateTable->edit();
            EstimateTable->fieldByName(QStringLiteral("GMTName"))
                ->setAsString(round % 2 ? QStringLiteral("Old GMT") : QStringLiteral("New GMT"));
            EstimateTable->post();
            TGlobalChangeForm form;
            form.UpdateMode = UpdateAll;
            form.ChangeSet = 29;
            form.Timer1Timer();
        }
    }
};

// Arguments: DATAROOT CLAIMFOLDER [repair]
const bool registered = orv::test::registerChildWork("reprice-loop", [](const QStringList &arguments) {
    if (arguments.size() < 2)
        return 2;
    // What the fixture makes for itself goes below the test's folder, which the test removes.
    qputenv("TMPDIR", QFileInfo(arguments[0]).path().toLocal8Bit());
    RepricingLoop loop;
    return loop.run(arguments[0], arguments[1], arguments.size() > 2);
});

class RepricingKill : public RepricingTest {
protected:
    // 360 line items over 120 rooms, priced and totalled from "Old GMT".
    void makeEstimate()
    {
        estimate(2, "Old GMT");
        {
            Table areas(claimDir, QStringLiteral("Areas.db"));
            areas.open();
            for (int area = 2; area <= kAreas; ++area)
                orv::test::appendRow(areas, {{"UniqueTransaction", area}, {"EstimateID", kEstimateId}, {"Description", "Room"}});
        }
        for (int area = 1; area <= kAreas; ++area)
            for (int unique = 1001; unique <= 1003; ++unique)
                lineItem(unique, {}, area);
        TGlobalChangeForm form;
        form.UpdateMode = UpdateAll;
        form.ChangeSet = 29;
        form.Timer1Timer();
        // The second process works on the claim alone.
        EstimateTable->close();
        RepairsTable->close();
    }

    // What a killed process left: "marked", "old" or "new" (every item of that GMT's
    // prices and the estimate's totals those of its items); empty after a failure.
    QString state()
    {
        for (const QString &table : QDir(claimDir).entryList({QStringLiteral("*.db")}, QDir::Files))
            EXPECT_TRUE(orv::db::verifyTable(claimDir, table).isEmpty()) << table.toStdString();
        if (RepricingMark(claimDir, kEstimateId))
            return QStringLiteral("marked");
        Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.setReadOnly(true);
        repairs.open();
        EXPECT_EQ(repairs.recordCount(), 3 * kAreas);
        QSet<double> materials;
        double rcv = 0;
        for (repairs.first(); !repairs.eof(); repairs.next()) {
            materials.insert(repairs.fieldByName(QStringLiteral("UCMaterial"))->asFloat());
            rcv += repairs.fieldByName(QStringLiteral("RCV"))->asFloat();
        }
        Table estimate(claimDir, QStringLiteral("Estimate.db"));
        estimate.setReadOnly(true);
        estimate.open();
        EXPECT_NEAR(estimate.fieldByName(QStringLiteral("RCV"))->asFloat(), rcv, 0.005) << "totals without a mark";
        EXPECT_EQ(materials.size(), 1) << "items of two price lists without a mark";
        if (materials.size() != 1)
            return {};
        return *materials.begin() == 12 ? QStringLiteral("new") : QStringLiteral("old");
    }
};

} // namespace

TEST_F(RepricingKill, AnEstimateCutShortInItsRepricingIsAlwaysMarkedAndMadeWholeWhenOpened)
{
    ASSERT_TRUE(registered);
    makeEstimate();
    ASSERT_EQ(state(), QStringLiteral("old"));
    QSet<QString> seen;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        {
            auto other = orv::test::startChildWork(QStringLiteral("reprice-loop"), {root, claimDir});
            ASSERT_TRUE(other->ready());
            QThread::msleep(QRandomGenerator::global()->bounded(10, 500));
            other->kill();
        }
        const QString s = state();
        EXPECT_FALSE(s.isEmpty());
        seen.insert(s);
    }
    // The kills fell in runs and between them (reported, for a test that would otherwise
    // prove nothing).
    RecordProperty("states", QStringList(seen.values()).join(QLatin1Char(' ')).toStdString());
    EXPECT_TRUE(seen.contains(QStringLiteral("marked")));

    // Opened once more, a marked estimate is repriced to the end.
    auto last = orv::test::startChildWork(QStringLiteral("reprice-loop"), {root, claimDir, QStringLiteral("repair")});
    EXPECT_TRUE(last->finish(orv::test::kPatientWaitMs));
    const QString s = state();
    EXPECT_TRUE(s == QLatin1String("old") || s == QLatin1String("new")) << s.toStdString();
}
