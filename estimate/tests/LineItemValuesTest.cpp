/*
 * Checks the amounts TotalLineItem writes into a repair line item: cost totals, depreciation,
 * sales tax and hours. The tests share a fixture holding one Repairs.db row with a quantity of 1
 * and the open estimate table. Each test sets the row's unit costs and the estimate's rules, runs
 * TotalLineItem and reads the results back from the same row. Edition, estimate type and whether
 * the estimate is open also steer the result, so the tests change those too.
 */
#include "appcore/Edition.h"
#include "appcore/tests/TestEdition.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/HigherServices.h"
#include "platform/db/MemTable.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using orv::test::appendRow;
using orv::test::editRow;

// The row starts with a quantity of 1, so unit costs read directly as amounts unless a test sets
// another quantity. Values stay in the row between calls within one test, and some checks depend
// on that.
class LineItemValuesTest : public orv::test::OpenEstimateTest {
protected:
    orv::db::Table repairs;

    // The base fixture goes first, because the repairs table is opened in its directory.
    void SetUp() override
    {
        OpenEstimateTest::SetUp();
        orv::test::openClaimTable(repairs, dir.path(), "Repairs.db");
        appendRow(repairs, {{"Unique", 1000}, {"Area", 1}, {"Scope", 2}, {"Quantity", 1.0}});
    }
    void TearDown() override
    {
        // TestEdition is a global that outlives the fixture, so it goes back to Adjuster here.
        // Otherwise the tests after the contractor one would run under the wrong edition.
        OpenEstimateTest::TearDown();
        TestEdition = Edition::Adjuster;
    }
    double value(const char *field) const { return repairs.fieldByName(QLatin1String(field))->asFloat(); }
    // Both type fields are set together, as they are when a test turns the estimate into a
    // building one.
    void contents() { editRow(estimate, {{"EstimateType", 9}, {"OrigEstType", 9}}); }
};

TEST_F(LineItemValuesTest, LaborIsTheRemainderSoTheKindsAddUp)
{
    // The unrounded sum is 3.999, so RCV becomes 4.00. Material rounds to 2.33 and equipment to
    // 0.33, and labor gets 4.00 - 2.33 - 0.33 = 1.34. Rounding labor by itself would give 1.33,
    // and the kinds would add up to 3.99.
    editRow(repairs, {{"UCLabor", 1.333}, {"UCMaterial", 2.333}, {"UCEquipment", 0.333}, {"DBUCUMH", 0.12345}});
    TotalLineItem(&repairs, true);
    EXPECT_EQ(repairs.state(), orv::db::DataSetState::Browse);
    EXPECT_NEAR(value("UCTotal"), 3.999, 1e-9);
    EXPECT_DOUBLE_EQ(value("RCV"), 4.00);
    EXPECT_DOUBLE_EQ(value("Mat_RCV"), 2.33);
    EXPECT_DOUBLE_EQ(value("Equip_RCV"), 0.33);
    EXPECT_NEAR(value("Lab_RCV"), 1.34, 1e-9);
    EXPECT_DOUBLE_EQ(value("ACV"), 4.00);
    // Hours keep four decimals, unlike the money amounts: 0.12345 becomes 0.1235.
    EXPECT_DOUBLE_EQ(value("Hours"), 0.1235);
}

// Line items of another layout (the same fields in the opposite order) after Repairs.db's:
// each row gets its own fields, wherever they stand.
TEST_F(LineItemValuesTest, RowsOfAnotherFieldOrderGetTheirOwnFields)
{
    editRow(repairs, {{"UCMaterial", 10.0}, {"UCLabor", 5.0}, {"DepreciationPercent", 10.0}});
    TotalLineItem(&repairs, true);
    orv::db::MemTable other;
    const QList<orv::db::Field *> fields = repairs.fieldList();
    for (auto f = fields.rbegin(); f != fields.rend(); ++f)
        other.addField((*f)->fieldName(), (*f)->dataType(), (*f)->size());
    other.open();
    appendRow(other, {{"Quantity", 2.0}, {"UCMaterial", 10.0}, {"UCLabor", 5.0}, {"DepreciationPercent", 10.0}});
    TotalLineItem(&other, true);
    for (orv::db::DataSet *row : {static_cast<orv::db::DataSet *>(&repairs), static_cast<orv::db::DataSet *>(&other)}) {
        // The rows differ in quantity, 1 and 2, so every expectation scales with it. Per unit, 10%
        // of 15 is 1.5 depreciation, which leaves 13.5.
        const double q = row->fieldByName(QStringLiteral("Quantity"))->asFloat();
        EXPECT_DOUBLE_EQ(row->fieldByName(QStringLiteral("Mat_RCV"))->asFloat(), 10 * q);
        EXPECT_DOUBLE_EQ(row->fieldByName(QStringLiteral("Lab_RCV"))->asFloat(), 5 * q);
        EXPECT_DOUBLE_EQ(row->fieldByName(QStringLiteral("Depreciation"))->asFloat(), 1.5 * q);
        EXPECT_DOUBLE_EQ(row->fieldByName(QStringLiteral("ACV"))->asFloat(), 13.5 * q);
    }
}

TEST_F(LineItemValuesTest, DepreciationByEstimateRules)
{
    // Two units give labor 20, material 40 and equipment 10, together 70, so 10% takes 7.00 and
    // leaves 63.00. The M amounts use MQuantity instead: one unit is 35.00, less 3.50.
    editRow(repairs, {{"Quantity", 2.0}, {"UCLabor", 10.0}, {"UCMaterial", 20.0}, {"UCEquipment", 5.0},
                      {"DepreciationPercent", 10.0}, {"MQuantity", 1.0}});
    TotalLineItem(&repairs, true);
    EXPECT_DOUBLE_EQ(value("Depreciation"), 7.00);
    EXPECT_DOUBLE_EQ(value("Mat_DEP"), 4.00);
    EXPECT_DOUBLE_EQ(value("Equip_DEP"), 1.00);
    EXPECT_DOUBLE_EQ(value("Lab_DEP"), 2.00);
    EXPECT_DOUBLE_EQ(value("ACV"), 63.00);
    EXPECT_DOUBLE_EQ(value("Lab_ACV"), 18.00);
    EXPECT_DOUBLE_EQ(value("MRCV"), 35.00);
    EXPECT_DOUBLE_EQ(value("MDepreciation"), 3.50);
    EXPECT_DOUBLE_EQ(value("MACV"), 31.50);

    // With material only, just the 40.00 of material is depreciated, so the total falls from 7.00
    // to 4.00 and labor keeps its full value.
    editRow(estimate, {{"DepMatOnly", true}});
    TotalLineItem(&repairs, true);
    EXPECT_DOUBLE_EQ(value("Depreciation"), 4.00);
    EXPECT_DOUBLE_EQ(value("Mat_DEP"), 4.00);
    EXPECT_DOUBLE_EQ(value("Lab_DEP"), 0);
    EXPECT_DOUBLE_EQ(value("Equip_DEP"), 0);
    EXPECT_DOUBLE_EQ(value("Lab_ACV"), value("Lab_RCV"));
    EXPECT_DOUBLE_EQ(value("MDepreciation"), 2.00);

    // Without an open estimate there are no rules to apply, so neither depreciation nor tax is
    // taken although the row has percentages for both.
    estimate.close();
    editRow(repairs, {{"STPercent", 8.0}});
    TotalLineItem(&repairs, true);
    EXPECT_DOUBLE_EQ(value("Depreciation"), 0);
    EXPECT_DOUBLE_EQ(value("Mat_DEP"), 0);
    EXPECT_DOUBLE_EQ(value("ACV"), value("RCV"));
    EXPECT_DOUBLE_EQ(value("STAmount"), 0);
}

TEST_F(LineItemValuesTest, ContentsSalesTaxByMethod)
{
    // Each case has a cost of 100, 25% depreciation and 8% tax. Method 1 depreciates the whole tax
    // of 8, method 2 none of it, and method 3 a quarter, leaving 6. Method 4 taxes the depreciated
    // 75, which gives 6 at once. Recoverable decides whether the depreciated part lands in STRDep
    // or STNRDep.
    struct Case {
        int method;
        bool recoverable;
        double amount, rec, non, acv;
    } cases[] = {
        {1, true, 8, 8, 0, 0},  {2, true, 8, 0, 0, 8}, {3, true, 8, 2, 0, 6},
        {4, true, 6, 0, 0, 6},  {1, false, 8, 0, 8, 0}, {3, false, 8, 0, 2, 6},
    };
    contents();
    for (const Case &c : cases) {
        editRow(estimate, {{"NewSTMethod", c.method}});
        editRow(repairs, {{"UCMaterial", 100.0}, {"DepreciationPercent", 25.0}, {"STPercent", 8.0},
                          {"Recoverable", c.recoverable}, {"MQuantity", 1.0}});
        TotalLineItem(&repairs, true);
        const QString what = QStringLiteral("method %1 recoverable %2").arg(c.method).arg(c.recoverable);
        EXPECT_DOUBLE_EQ(value("STAmount"), c.amount) << what.toStdString();
        EXPECT_DOUBLE_EQ(value("STRDep"), c.rec) << what.toStdString();
        EXPECT_DOUBLE_EQ(value("STNRDep"), c.non) << what.toStdString();
        EXPECT_DOUBLE_EQ(value("STACV"), c.acv) << what.toStdString();
        EXPECT_DOUBLE_EQ(value("MSTAmount"), c.amount) << what.toStdString();
        EXPECT_DOUBLE_EQ(value("MSTACV"), c.acv) << what.toStdString();
    }

    // An unknown method keeps what the row holds; a building estimate has no line tax.
    editRow(estimate, {{"NewSTMethod", 7}});
    editRow(repairs, {{"UCMaterial", 200.0}});
    // The 8 is left from the last case of the loop. At 8% a recalculated tax on 200 would be 16,
    // so the check can tell kept from computed.
    TotalLineItem(&repairs, false);
    EXPECT_DOUBLE_EQ(value("RCV"), 200);
    EXPECT_DOUBLE_EQ(value("STAmount"), 8);
    editRow(estimate, {{"EstimateType", 2}, {"OrigEstType", 2}, {"NewSTMethod", 1}});
    TotalLineItem(&repairs, false);
    EXPECT_DOUBLE_EQ(value("STAmount"), 0);
    EXPECT_DOUBLE_EQ(value("STNRDep"), 0);
}

TEST_F(LineItemValuesTest, ContractorTaxIsNeverDepreciated)
{
    TestEdition = Edition::Contractor;
    contents();
    // Under the Adjuster edition the same figures with method 1 put all 8 in STRDep, and with
    // method 2 in STACV. Here both must stay 0 while the tax amount itself remains.
    editRow(repairs, {{"UCMaterial", 100.0}, {"DepreciationPercent", 25.0}, {"STPercent", 8.0}, {"Recoverable", true}});
    TotalLineItem(&repairs, true);
    EXPECT_DOUBLE_EQ(value("STAmount"), 8);
    EXPECT_DOUBLE_EQ(value("STRDep"), 0);
    EXPECT_DOUBLE_EQ(value("STACV"), 0);
}

TEST_F(LineItemValuesTest, PaidContentsItemsAndRowsBeingEditedAreLeftToTheCaller)
{
    contents();
    // A cost of 10 would give an RCV of 10, so the surviving 1.0 proves that the paid row was not
    // touched.
    editRow(repairs, {{"UCMaterial", 10.0}, {"RCV", 1.0}, {"ItemPaid", true}});
    TotalLineItem(&repairs, true);
    EXPECT_DOUBLE_EQ(value("RCV"), 1.0);

    editRow(repairs, {{"ItemPaid", false}});
    // The new row is not posted yet. TotalLineItem must fill in 3 x 2 = 6 and leave the dataset in
    // Insert, so that posting stays with the caller.
    repairs.append();
    orv::test::setFields(repairs, {{"Unique", 1001}, {"Area", 1}, {"Scope", 2}, {"Quantity", 3.0}, {"UCLabor", 2.0}});
    TotalLineItem(&repairs, true);
    EXPECT_EQ(repairs.state(), orv::db::DataSetState::Insert);
    EXPECT_DOUBLE_EQ(value("RCV"), 6.0);
    repairs.post();

    repairs.close();
    TotalLineItem(&repairs, true); // a closed dataset is no error
}

TEST(SalesTaxMethods, Captions)
{
    // The two leading spaces belong to the caption. A method without a caption gives an empty
    // string.
    EXPECT_EQ(SalesTaxMethodCaption(3), "  <Depreciated Sales Tax included in ACV Totals>");
    EXPECT_EQ(SalesTaxMethodCaption(5), "");
}

} // namespace
