/*
 * Runs the demonstration set-up from start to finish in a temporary claim directory and reads the
 * results back from the tables. The claim tables and one estimate are made first, then the
 * demonstration year, and only then the valuation that is priced from it. The checks follow the
 * total from the value row into the estimate's first slot, then look at the component rows, the
 * additions and the disclaimer file.
 */
#include "valuation/DemoValuation.h"

#include "foundation/Schemas.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"
#include "valuation/tests/CostDataFixture.h"

#include <QDir>
#include <QFile>

namespace {

// The set-up program's demonstration year prices the demonstration valuation without a
// warning, and the estimate that carries it gets its figures.
TEST(DemoValuation, PricedAndCarriedByItsEstimate)
{
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder rec;
    const QString root = dir.file(QStringLiteral("root"));
    const QString claim = root + QStringLiteral("/KVWUSER/D.KVD/C.KVW");
    QDir().mkpath(claim);
    CostDataFixture::makeValuationTables(claim);
    for (const char *name : {"AUTOINCS.DB"}) {
        orv::db::Table t(claim, QLatin1String(name));
        MakeClaimTable(t, true);
    }
    {
        // The estimate has to exist before the valuation is added, because the checks below expect
        // the key and the total in its first slot. The block ends this table object's life before
        // the valuation is written.
        orv::db::Table estimates(claim, QStringLiteral("Estimate.db"));
        estimates.open();
        orv::test::addRow(estimates, {{"UniqueTransaction", 1}, {"Description", QStringLiteral("Building")}});
    }
    WriteDemoValuationYear(root);
    const int key = AddDemoValuation(root, claim, 1);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(key, 1);

    orv::db::Table values(claim, QStringLiteral("Value.db"));
    values.open();
    // An ASSERT, since without a found row the figures below would come from whatever row the
    // table stood on.
    ASSERT_TRUE(values.locate(QStringLiteral("UniqueTransaction"), {key}));
    const double total = values.fieldByName(QStringLiteral("Building TC"))->asFloat();
    EXPECT_GT(total, 100000);
    EXPECT_GT(values.fieldByName(QStringLiteral("Building Dep"))->asFloat(), 0);
    orv::db::Table estimates(claim, QStringLiteral("Estimate.db"));
    estimates.open();
    estimates.first();
    EXPECT_EQ(estimates.fieldByName(QStringLiteral("VID1"))->asInteger(), key);
    EXPECT_NEAR(estimates.fieldByName(QStringLiteral("VTotal1"))->asFloat(), total, 0.01);
    orv::db::Table components(claim, QStringLiteral("STRUVALU.DB"));
    components.open();
    EXPECT_EQ(components.recordCount(), 6);
    orv::db::Table addons(claim, QStringLiteral("STADDON.DB"));
    addons.open();
    for (addons.first(); !addons.eof(); addons.next()) {
        EXPECT_GT(addons.fieldByName(QStringLiteral("TotalCost"))->asFloat(), 0)
            << addons.fieldByName(QStringLiteral("Description"))->asString().toStdString();
        // Numbered for the wizard's lists, which show the newest row first.
        EXPECT_EQ(addons.fieldByName(QStringLiteral("InverseIndex"))->asInteger(),
                  -addons.fieldByName(QStringLiteral("UniqueIndex"))->asInteger());
    }
    QFile disclaimer(root + QStringLiteral("/disclmyy.txt"));
    ASSERT_TRUE(disclaimer.open(QIODevice::ReadOnly));
    // Only the placeholder is checked, so the wording around it can change without breaking the
    // test.
    EXPECT_TRUE(disclaimer.readAll().contains("%s"));
}

} // namespace
