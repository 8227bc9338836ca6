/*
 * Extends the claim folder fixture so that the code under test finds its data through two globals:
 * EstimateTable for the open estimate and DBRegistry for the selected cost database. Tests add
 * their rows after SetUp. The area, item and component helpers open a table object of their own,
 * post one row and let it go. Estimate data goes to the claim folder, reference rows go to
 * dbFolder.
 */
#pragma once
// A claim with one estimate open in the shared estimate table, its areas, components and
// line items added by the test, and the demonstration cost database selected in
// DBRegistry, optionally with the audit's reference tables.

#include "claims/tests/ClaimFolderFixture.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "platform/db/TableOps.h"
#include "settlement/AuditReferenceTables.h"

class AuditFixture : public ClaimFolderFixture {
public:
    static constexpr int kEstimate = 7;
    QString dbFolder;
    std::unique_ptr<orv::db::Table> estimates;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        // The cost database is made first, because Select below has to find it by name.
        dbFolder = MakeDemoCostDatabase(root);
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        ASSERT_TRUE(DBRegistry->Select(QLatin1String(kDemoCostDbName), QLatin1String(kDemoGmtName)));
        for (const char *mask : {"estimate.*", "areas.*", "repairs.*", "roofs.*", "localpb.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        appendRow(claimDir, QStringLiteral("Estimate.db"),
                  {{"UniqueTransaction", kEstimate},
                   {"EstimateType", 2},
                   {"OrigEstType", 2},
                   {"Description", QStringLiteral("House")},
                   {"DatabaseName", QLatin1String(kDemoCostDbName)},
                   {"GMTName", QLatin1String(kDemoGmtName)}});
        estimates = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Estimate.db"));
        estimates->open();
        EstimateTable = estimates.get();
    }
    void TearDown() override
    {
        // The global is cleared before the table it points to is destroyed. The base fixture goes
        // last, because the tables live in its claim folder.
        EstimateTable = nullptr;
        estimates.reset();
        delete DBRegistry;
        DBRegistry = nullptr;
        ClaimFolderFixture::TearDown();
    }

    void makeContents()
    {
        // Changes the row in the open table itself, so EstimateTable shows the new type without
        // being reopened.
        setRow(estimates.get(), {{"EstimateType", 9}, {"OrigEstType", 9}});
    }

    void withReferenceTables() { CreateAuditReferenceTables(dbFolder); }
    void addReference(const char *table, FieldValues values) { appendRow(dbFolder, QLatin1String(table), values); }

    void addArea(int id, const QString &description, FieldValues values = {})
    {
        orv::db::Table t(claimDir, QStringLiteral("Areas.db"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(id);
        t.fieldByName(QStringLiteral("EstimateID"))->setAsInteger(kEstimate);
        t.fieldByName(QStringLiteral("Description"))->setAsString(description);
        for (const auto &[field, value] : values)
            t.fieldByName(QLatin1String(field))->setValue(value);
        t.post();
    }

    // A line item with sound values (quantity 10, unit cost 5, RCV 50, depreciation 5,
    // scope 2, trade 3, unit code 20) unless `values` say otherwise.
    void addItem(int unique, int area, FieldValues values = {})
    {
        // Counts on through the whole test program, so items get rising tree indexes in the order
        // they are added, but a later test does not start at 1 again.
        static int order = 0;
        orv::db::Table t(claimDir, QStringLiteral("Repairs.db"));
        t.open();
        t.append();
        // Unit code 20 has no quantity rule, so an item with only these defaults cannot differ
        // from a computed quantity.
        const FieldValues defaults{{"Unique", unique},
                                   {"Area", area},
                                   {"Scope", 2},
                                   {"Estimate", kEstimate},
                                   {"Name", QStringLiteral("Item %1").arg(unique)},
                                   {"Quantity", 10.0},
                                   {"UOM", QStringLiteral("EA")},
                                   {"UOMCode", 20},
                                   {"UCTotal", 5.0},
                                   {"RCV", 50.0},
                                   {"Depreciation", 5.0},
                                   {"ACV", 45.0},
                                   {"Trade", 3},
                                   {"Walls", 100.0},
                                   {"LastTreeIndex", ++order}};
        for (const auto &[field, value] : defaults)
            t.fieldByName(QLatin1String(field))->setValue(value);
        // Applied after the defaults, so a given value wins. Nothing is recalculated: a quantity
        // of 400 leaves RCV at 50 and ACV at 45.
        for (const auto &[field, value] : values)
            t.fieldByName(QLatin1String(field))->setValue(value);
        t.post();
    }

    void addComponent(int area, int sectionType, const QString &description, FieldValues values = {})
    {
        // Also runs on across tests, which keeps the numbers of a claim's components distinct.
        static int sequence = 0;
        orv::db::Table t(claimDir, QStringLiteral("Roofs.db"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Sequence"))->setAsInteger(++sequence);
        t.fieldByName(QStringLiteral("Area"))->setAsInteger(area);
        t.fieldByName(QStringLiteral("SectionType"))->setAsInteger(sectionType);
        t.fieldByName(QStringLiteral("Description"))->setAsString(description);
        for (const auto &[field, value] : values)
            t.fieldByName(QLatin1String(field))->setValue(value);
        t.post();
    }
};
