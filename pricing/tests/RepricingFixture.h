/*
 * Builds the databases and claim records that repricing tests run against, and reads the results
 * back. Set-up prepares a cost database with two sets of prices and a claim folder; a test then
 * calls estimate() once, adds rows with lineItem(), runs the repricing and checks stored fields
 * through itemValue(). The rows are tied together by fixed ids: claim, estimate and default area
 * are all 1.
 */
#pragma once
// A claim whose building estimate is priced on "Reprice DB": its GMT "Old GMT" and the
// GMT "New GMT" with other prices and trades, and line items of every kind the repricing
// treats apart.
#include "estimate/EstimateTotals.h"
#include "foundation/TemplateTables.h"
#include "pricing/tests/PricingFixture.h"

namespace orv::test {

class RepricingTest : public PricingTest {
protected:
    orv::db::Table claims;

    void makeDatabases() override
    {
        PricingTest::makeDatabases();
        // Row 1000 is the parent that the three Drywall rows name in their fourth value, so it has
        // to keep this number.
        std::vector<RepRow> reps = {{1, 1000, 1, 0, QStringLiteral("Walls")}};
        std::vector<ItemRow> items;
        for (int unique = 1001; unique <= 1003; ++unique) {
            reps.push_back({double(unique), unique, 2, 1000, QStringLiteral("Drywall"), 2, 0b110});
            // These figures must agree with the defaults in lineItem(): material 10, equipment 1,
            // 0.5 hours, trade 3 and subtrade 4. Labor there is 20, which is 0.5 times the 40
            // given for CRP1 below.
            items.push_back({unique, 2, 10, 1, 0.5, QStringLiteral("CRP1"), false, false, false, 4, 3, 4});
        }
        const QString db = makeCostDatabase(root, QStringLiteral("db.9"), QStringLiteral("Reprice DB"), reps, items,
                                            {{QStringLiteral("CRP1"), 40, 30}}, QStringLiteral("Old GMT"));
        shapeCostDatabase(db, QStringLiteral("BUILDING"), {QStringLiteral("New GMT")});
        orv::db::Table newPrices(QDir(db).filePath(QStringLiteral("gmt.1")), QStringLiteral("ITEMS.DB"));
        newPrices.open();
        // Material goes from 10 to 12 and equipment from 1 to 2, and both trade numbers change, so
        // an item still holding old values can be told from a repriced one.
        for (newPrices.first(); !newPrices.eof(); newPrices.next())
            editRow(newPrices, {{"Material", 12.0}, {"Equipment", 2.0}, {"Trade", 5}, {"Subtrade", 6}});
    }

    void SetUp() override
    {
        PricingTest::SetUp();
        // Needs the folders made by the base SetUp; estimate() and lineItem() open their tables in
        // this copy.
        copyFolder(QDir(root).filePath(QStringLiteral("Empty")), claimDir);
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("Claims.db"));
        claims.open();
        appendRow(claims, {{"ClaimId", 1}});
        FolderTable = &claims;
    }

    void TearDown() override
    {
        // The global is already null when the destructor runs, and the estimate goes before the
        // base class tears down.
        delete std::exchange(CurrentEstimate, nullptr);
        PricingTest::TearDown();
    }

    void estimate(int type, const char *gmt = "New GMT")
    {
        EstimateTable->setDatabaseName(claimDir);
        EstimateTable->setTableName(QStringLiteral("Estimate.db"));
        EstimateTable->open();
        appendRow(*EstimateTable, {{"UniqueTransaction", 1}, {"EstimateType", type}, {"OrigEstType", type},
                                   {"DatabaseName", "Reprice DB"}, {"GMTName", gmt}, {"LFMaterial", 100.0},
                                   {"LFLabor", 100.0}, {"LFEquipment", 100.0}, {"IncludeBurden", true},
                                   {"NewSTMethod", 1}});
        orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
        areas.open();
        appendRow(areas, {{"UniqueTransaction", 1}, {"EstimateID", 1}, {"Description", "Kitchen"}});
    }

    // A line item of area `area` priced from "Old GMT"; `values` change it afterwards.
    void lineItem(int unique, FieldValues values = {}, int area = 1)
    {
        // With {{"UCMaterial", 15.0}} the item costs 15 while DBUCMaterial stays 10, like a price
        // changed by hand.
        orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        appendRow(repairs, {{"Unique", unique}, {"Area", area}, {"Scope", 2}, {"Estimate", 1},
                            {"LinkedToDatabase", true}, {"Quantity", 10.0}, {"Name", "Drywall"}, {"UOM", "SF"},
                            {"UCMaterial", 10.0}, {"DBUCMaterial", 10.0}, {"UCEquipment", 1.0},
                            {"DBUCEquipment", 1.0}, {"UCLabor", 20.0}, {"DBUCLabor", 20.0}, {"DBUCUMH", 0.5},
                            {"DBCrew", "CRP1"}, {"Trade", 3}, {"DBTrade", 3}, {"SubTrade", 4}, {"DBSubtrade", 4},
                            {"DepreciationPercent", 25.0}, {"DBDepreciationPercent", 25.0}});
        if (values.size())
            editRow(repairs, values);
    }

    double itemValue(int unique, const char *field)
    {
        // Opens the table afresh, so the value comes from the stored row.
        orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        EXPECT_TRUE(repairs.locate(QStringLiteral("Unique"), {unique}));
        return repairs.fieldByName(QLatin1String(field))->asFloat();
    }
};

} // namespace orv::test
