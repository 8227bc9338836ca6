/*
 * Checks how an estimate's money is recomputed from stored rows: overhead and profit, add-ons,
 * sales tax, the estimate row, the mold and non-mold rows and the claim list's row. A test fills
 * database tables in temporary folders, may build the estimate's totals from its line items, calls
 * one retotal step or the whole chain, and then compares the written fields. The retotal reaches
 * its data partly through the shared pointers EstimateTable, FolderTable and CurrentEstimate, so
 * the fixture sets the first two before a test and clears up behind it. Expected amounts are
 * worked by hand from small round inputs.
 */
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/DataRoot.h"
#include "foundation/TemplateTables.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/TableFileState.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// A claim folder whose estimate 1 (building) is current, with its line items in two
// trades, the claim's tables of trades, add-ons and coverages, and the claim list's row of
// the claim current in FolderTable.
class EstimateRetotalTest : public OpenEstimateTest {
protected:
    orv::db::Table areas, repairs, trades, addons, coverage, claims;
    TempDir rootDir;
    // Gives each item of addItem its own Unique value. A row written by hand needs a number well
    // clear of these, as the 99 in RetotalUsesTheOpenEstimatesOwnTotals.
    int nextUnique = 1;

    void SetUp() override
    {
        // The base class must run first: it opens the estimate table that is edited below and sets
        // EstimateTable.
        OpenEstimateTest::SetUp();
        openClaimTable(areas, dir.path(), "Areas.db");
        openClaimTable(repairs, dir.path(), "Repairs.db");
        openClaimTable(trades, dir.path(), "Trades.db");
        openClaimTable(addons, dir.path(), "Addons.db");
        // Left closed here. One test asks whether the retotal itself holds Coverage.db open, and a
        // handle opened by the fixture would hide the answer.
        makeClaimTable(dir.path(), "Coverage.db");
        makeClaimTable(rootDir.path(), "Claims.db", SchemaGroup::Root);
        // openClaimTable lays tables out from the claim schemas only, so the claim list, which has
        // a root schema, is pointed at its file and opened by hand.
        claims.setDatabaseName(rootDir.path());
        claims.setTableName(QStringLiteral("Claims.db"));
        claims.open();
        // The appended row stays current, and the claim figures are stored into the current row of
        // FolderTable.
        appendRow(claims, {{"ClaimId", 1}});
        FolderTable = &claims;
        // Overhead and profit are 10 % each and taken from percentages. OPBasis and the cumulative
        // flag are left to the tests.
        editRow(estimate, {{"UseOnForms", true}, {"O_Percent", 10.0}, {"P_Percent", 10.0}, {"IsOPVariable", true}});
        // The one area of estimate 1; addItem puts its line items here.
        appendRow(areas, {{"UniqueTransaction", 10}, {"OrderID", 1}, {"ParentID", 0}, {"EstimateID", 1}});
    }

    void TearDown() override
    {
        // The totals were built on the estimate table, so they go while that table and
        // EstimateTable are still in place.
        delete CurrentEstimate;
        FolderTable = nullptr;
        OpenEstimateTest::TearDown();
    }

    // Adds one line item to area 10 and leaves it as the current row. Only material money is set
    // unless `more` brings other fields.
    void addItem(double matRcv, double matDep, bool recoverable, int trade, int subtrade, FieldValues more = {})
    {
        repairs.append();
        setFields(repairs, {{"Unique", nextUnique++}, {"Area", 10}, {"Scope", 1}, {"Mat_RCV", matRcv},
                            {"Mat_DEP", matDep}, {"Recoverable", recoverable}, {"Trade", trade}, {"SubTrade", subtrade}});
        // Set after the defaults, so a field named in `more` replaces the value given above.
        setFields(repairs, more);
        repairs.post();
    }

    // RCV 1000: 500 with 100 of recoverable depreciation in trade 1, 500 with 100 of
    // non-recoverable depreciation in trade 5 subtrade 1; ACV 800.
    void addStandardItems()
    {
        addItem(500, 100, true, 1, 0);
        addItem(500, 100, false, 5, 1);
    }

    void makeCurrentEstimate()
    {
        // Replaces earlier totals, so a test may call this again after changing rows. Building the
        // totals also writes the line totals into the estimate row.
        delete CurrentEstimate;
        CurrentEstimate = new TKVWEstimate(&estimate);
    }

    double field(orv::db::DataSet &t, const char *name) { return t.fieldByName(QLatin1String(name))->asFloat(); }
    double field(const char *name) { return field(estimate, name); }

    void addAddon(FieldValues values)
    {
        // Counts on through the tests of one run, so the first add-on of a test need not have
        // Sequence 1. Tests find it by its position, not by its number.
        static int sequence = 0;
        addons.append();
        setFields(addons, {{"Sequence", ++sequence}, {"EstimateID", 1}});
        // A given EstimateID replaces the 1 set above; that is how a test adds another estimate's
        // add-on.
        setFields(addons, values);
        addons.post();
    }

    // Makes an empty SubEst.db in the claim folder and points `subEst` at it without opening it.
    // Until a test calls this the folder has no such table, which is itself a case under test. The
    // function returns void because the ASSERT macro needs that.
    void makeSubEst(orv::db::Table &subEst)
    {
        // The layout of SubEst.db comes from the template tables, not from the claim schemas that
        // makeClaimTable uses.
        const TemplateTable *layout = findTemplateTable(TemplatePlace::Empty, QStringLiteral("SubEst.db"));
        ASSERT_NE(layout, nullptr);
        orv::db::createTable(dir.path(), QStringLiteral("SubEst.db"), templateLayout(*layout));
        subEst.setDatabaseName(dir.path());
        subEst.setTableName(QStringLiteral("SubEst.db"));
    }
};

// One money set in the order RCV, recoverable part, non-recoverable part, ACV. The expected sets
// in these tests satisfy acv = rcv - rec - non, for example 407.3 - 20 - 5 = 382.3, a quick check
// when adding a case.
struct Money4 {
    double rcv, rec, non, acv;
};

void expectSet(orv::db::DataSet &t, const char *prefix, Money4 m)
{
    const QString p = QLatin1String(prefix);
    // The four fields are named by prefix and suffix, so "ADDT" reads ADDT_RCV and so on. The
    // small tolerance absorbs binary rounding of sums such as 60.5 + 200.
    EXPECT_NEAR(t.fieldByName(p + "_RCV")->asFloat(), m.rcv, 1e-9) << prefix << "_RCV";
    EXPECT_NEAR(t.fieldByName(p + "_REC")->asFloat(), m.rec, 1e-9) << prefix << "_REC";
    EXPECT_NEAR(t.fieldByName(p + "_NON")->asFloat(), m.non, 1e-9) << prefix << "_NON";
    EXPECT_NEAR(t.fieldByName(p + "_ACV")->asFloat(), m.acv, 1e-9) << prefix << "_ACV";
}

// The standard items give RCV 1000 and ACV 800, with 100 of each kind of depreciation. At 10 %
// basis 0 yields 100 and basis 1 yields 80. Basis 2 takes RCV and ACV separately, and the
// difference of 20 is recoverable, or 10 and 10 when the non-recoverable part is kept apart.
// Cumulative profit is taken on the sum plus overhead: 10 % of 1100 is 110, and 10 % of 880 is 88.
TEST_F(EstimateRetotalTest, OverheadAndProfitByBasis)
{
    addStandardItems();
    makeCurrentEstimate();
    struct Case {
        const char *what;
        int basis;
        bool cumulative, apart;
        Money4 o, p;
    } cases[] = {
        {"RCV", 0, false, false, {100, 0, 0, 100}, {100, 0, 0, 100}},
        {"RCV, cumulative", 0, true, false, {100, 0, 0, 100}, {110, 0, 0, 110}},
        {"ACV", 1, false, false, {80, 0, 0, 80}, {80, 0, 0, 80}},
        {"ACV, cumulative", 1, true, false, {80, 0, 0, 80}, {88, 0, 0, 88}},
        {"RCV and ACV", 2, false, false, {100, 20, 0, 80}, {100, 20, 0, 80}},
        {"RCV and ACV, cumulative", 2, true, false, {100, 20, 0, 80}, {110, 22, 0, 88}},
        {"RCV and ACV, non-recoverable apart", 2, false, true, {100, 10, 10, 80}, {100, 10, 10, 80}},
        {"RCV and ACV, apart, cumulative", 2, true, true, {100, 10, 10, 80}, {110, 11, 11, 88}},
        // An unknown basis leaves the amounts, only the non-recoverable parts go to 0.
        {"unknown basis", 7, false, false, {42, 2, 0, 40}, {43, 3, 0, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every field is preset to a value no computed case expects, so a field the step fails to
        // write shows up, and the unknown basis has amounts to leave alone.
        editRow(estimate, {{"OPBasis", c.basis}, {"IsOPCumulative", c.cumulative}, {"ExclOPNRDep", c.apart},
                           {"O_RCV", 42.0}, {"O_REC", 2.0}, {"O_NON", 9.0}, {"O_ACV", 40.0},
                           {"P_RCV", 43.0}, {"P_REC", 3.0}, {"P_NON", 9.0}, {"P_ACV", 40.0}});
        RetotalOP(&estimate, CurrentEstimate);
        expectSet(estimate, "O", c.o);
        expectSet(estimate, "P", c.p);
    }
}

// Trade 5 subtrade 1 is excluded, so overhead is 10 % of 800 and not of 1000. The sums by trade
// are then asked for directly.
TEST_F(EstimateRetotalTest, OverheadBasisLeavesOutExcludedTrades)
{
    addItem(800, 0, true, 1, 0);
    addItem(200, 0, true, 5, 1);
    makeCurrentEstimate();
    appendRow(trades, {{"EstimateID", 1}, {"Trade", 5}, {"Subtrade", 1}, {"IsExcluded", true}});
    appendRow(trades, {{"EstimateID", 1}, {"Trade", 1}, {"Subtrade", 0}, {"IsExcluded", false}});
    // An exclusion of another estimate; if it were applied here, trade 1 would drop out and the
    // basis would be 0.
    appendRow(trades, {{"EstimateID", 2}, {"Trade", 1}, {"Subtrade", 0}, {"IsExcluded", true}});
    editRow(estimate, {{"OPBasis", 0}});
    RetotalOP(&estimate, CurrentEstimate);
    EXPECT_DOUBLE_EQ(field("O_RCV"), 80);

    double rcv, rec, non, acv;
    // Stands on the second row, so that a walk which ended on the first or last row would be
    // noticed.
    trades.first();
    trades.next();
    SumEstimateTradeTotals(rcv, rec, non, acv, true, &trades, 5);
    EXPECT_DOUBLE_EQ(rcv, 200);
    EXPECT_EQ(trades.recNo(), 2); // the walk puts the table back
    // With the flag true only excluded trades are summed, and trade 1 is not excluded in estimate
    // 1.
    SumEstimateTradeTotals(rcv, rec, non, acv, true, &trades, 1);
    EXPECT_DOUBLE_EQ(rcv, 0);
    // With the flag false, excluded and other trades count alike; trade -1 asks for all trades,
    // 800 + 200.
    SumEstimateTradeTotals(rcv, rec, non, acv, false, &trades, 1);
    EXPECT_DOUBLE_EQ(rcv, 800);
    SumEstimateTradeTotals(rcv, rec, non, acv, false, &trades, -1);
    EXPECT_DOUBLE_EQ(rcv, 1000);
    // A null last argument gives zero sums. The variables still hold 1000 from the call before, so
    // the 0 proves they are written.
    SumTradeTotals(rcv, rec, non, acv, false, &trades, -1, nullptr);
    EXPECT_DOUBLE_EQ(rcv, 0);
}

// With IsOPVariable off, the entered RCV and recoverable amounts stay. The non-recoverable part is
// set to 0 and the ACV is worked out again as 50 - 5 = 45. No totals are needed for this, hence
// the null pointer.
TEST_F(EstimateRetotalTest, UserOverheadAndProfitStand)
{
    editRow(estimate, {{"IsOPVariable", false}, {"O_RCV", 50.0}, {"O_REC", 5.0}, {"O_NON", 3.0},
                       {"P_RCV", 40.0}, {"P_REC", 0.0}});
    RetotalOP(&estimate, nullptr);
    expectSet(estimate, "O", {50, 5, 0, 45});
    expectSet(estimate, "P", {40, 0, 0, 40});
}

// RCV+ is 1000 + 100 + 110 = 1210 and ACV+ is 800 + 80 + 88 = 968, so overhead and profit belong
// to the base of a percentage add-on. ADDT gathers the taxable add-ons, ADDN the others, and ADD
// is the sum of both.
TEST_F(EstimateRetotalTest, AddonsAndRemovalProtection)
{
    editRow(estimate, {{"RCV", 1000.0}, {"ACV", 800.0}, {"O_RCV", 100.0}, {"P_RCV", 110.0},
                       {"O_ACV", 80.0}, {"P_ACV", 88.0}});
    // Variable, 5 % of RCV+: 60.50, taxable.
    addAddon({{"IsVariableCost", true}, {"Percentage", 5.0}, {"ApplyTo", 3}, {"IsTaxable", true},
              {"RCV", 1.0}, {"Depreciation", 1.0}, {"RemProt", false}});
    // Variable, 10 % of ACV+: 96.80, not taxable; RemProt blank counts as an ordinary add-on.
    addAddon({{"IsVariableCost", true}, {"Percentage", 10.0}, {"ApplyTo", 4}});
    // Variable with an unknown base: 0.
    addAddon({{"IsVariableCost", true}, {"Percentage", 10.0}, {"ApplyTo", 9}, {"RemProt", false}});
    // Fixed, taxable, recoverable depreciation, part of the mold work.
    addAddon({{"RCV", 200.0}, {"Depreciation", 20.0}, {"IsRecoverable", true}, {"IsTaxable", true},
              {"IsInMold", true}, {"RemProt", false}});
    // Fixed, not taxable, non-recoverable depreciation.
    addAddon({{"RCV", 50.0}, {"Depreciation", 5.0}, {"RemProt", false}});
    // Removal and protection: only in RemovalProtection.
    addAddon({{"RCV", 300.0}, {"RemProt", true}});
    addAddon({{"RCV", 25.0}, {"RemProt", true}});
    // Another estimate's.
    addAddon({{"EstimateID", 2}, {"RCV", 999.0}, {"RemProt", false}});
    addAddon({{"EstimateID", 2}, {"RCV", 999.0}, {"RemProt", true}});

    // Taxable: 60.5 + 200. Not taxable: 96.8 + 0 + 50. The depreciation of 20 is recoverable and
    // that of 5 is not.
    RetotalAddons(&estimate, 0);
    expectSet(estimate, "ADDT", {260.5, 20, 0, 240.5});
    expectSet(estimate, "ADDN", {146.8, 0, 5, 141.8});
    expectSet(estimate, "ADD", {407.3, 20, 5, 382.3});
    // Reads the rows again, since the retotal stores a variable add-on's amount in the add-on's
    // own row. The preset RCV 1 and depreciation 1 must have become 60.5 and 0.
    addons.refresh();
    addons.first();
    EXPECT_DOUBLE_EQ(field(addons, "RCV"), 60.5);
    EXPECT_DOUBLE_EQ(field(addons, "Depreciation"), 0);

    // Adds 300 + 25; the 999 of estimate 2 stays out.
    RetotalRemovalProtection();
    EXPECT_DOUBLE_EQ(field("RemovalProtection"), 325);

    // The mold part: variable add-ons count (unwritten), fixed ones only when in the mold.
    orv::db::Table subEst;
    makeSubEst(subEst);
    subEst.open();
    appendRow(subEst, {{"EstimateID", 1}, {"SubEstimateType", 1}, {"RCV", 100.0}, {"ACV", 100.0}});
    // On the mold row's own base of 100 the variable add-ons give 5 and 10. The fixed 200 is mold
    // work and joins the 5, while the fixed 50 is not and drops out.
    RetotalAddons(&subEst, 1);
    expectSet(subEst, "ADDT", {205, 20, 0, 185});
    expectSet(subEst, "ADDN", {10, 0, 0, 10});
    addons.refresh();
    addons.first();
    // Still the amount for the whole estimate, not the 5 worked out for the mold row.
    EXPECT_DOUBLE_EQ(field(addons, "RCV"), 60.5);
}

// Covers three sources of tax. A rate applies to the money sets switched on: 10 % of 500 + 200 +
// 100 + 80 + 80 + 40 is 100 RCV, and 10 % of 850 is 85 ACV. Without a rate, the user's amounts are
// taken, but not in the mold row. A contents estimate (type 9) takes the tax summed from its line
// items unless ORST is on.
TEST_F(EstimateRetotalTest, SalesTax)
{
    struct Case {
        const char *what;
        FieldValues settings;
        int moldMode;
        Money4 st;
    } cases[] = {
        {"rate on material", {{"UseRate", true}, {"IncMat", true}, {"SalesTaxRate", 8.0}}, 0, {40, 8, 0, 32}},
        {"rate on material, non-recoverable apart",
         {{"UseRate", true}, {"IncMat", true}, {"SalesTaxRate", 8.0}, {"ExclSTNRDep", true}}, 0, {40, 4.8, 3.2, 32}},
        {"rate on everything",
         {{"UseRate", true}, {"IncMat", true}, {"IncLab", true}, {"IncEquip", true}, {"IncO", true}, {"IncP", true},
          {"IncAddon", true}, {"SalesTaxRate", 10.0}},
         0, {100, 15, 0, 85}},
        {"rate in the mold row", {{"UseRate", true}, {"IncLab", true}, {"SalesTaxRate", 10.0}}, 1, {20, 2, 0, 18}},
        {"user tax", {{"UserRCV_ST", 30.0}, {"UserACV_ST", 20.0}}, 0, {30, 10, 0, 20}},
        {"user tax, mold row", {{"UserRCV_ST", 30.0}, {"UserACV_ST", 20.0}}, 1, {0, 0, 0, 0}},
        {"contents, line tax", {{"OrigEstType", 9}}, 0, {12, 2, 1, 9}},
        {"contents, user tax", {{"OrigEstType", 9}, {"ORST", true}, {"UserRCV_ST", 30.0}}, 0, {30, 0, 0, 30}},
        {"contents, user tax, mold row", {{"OrigEstType", 9}, {"ORST", true}, {"UserRCV_ST", 30.0}}, 1, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the switches and money that the cases share. UserACV_ST is not among them: it
        // is still 20 in the contents cases, so the ACV of 30 expected there can only follow from
        // UserRCV_ST. ADDN_RCV is 500 to show that untaxed add-ons stay out.
        editRow(estimate, {{"OrigEstType", 2}, {"UseRate", false}, {"ORST", false}, {"ExclSTNRDep", false},
                           {"IncMat", false}, {"IncLab", false}, {"IncEquip", false}, {"IncO", false},
                           {"IncP", false}, {"IncAddon", false},
                           {"Mat_RCV", 500.0}, {"Mat_REC", 60.0}, {"Mat_NON", 40.0}, {"Mat_ACV", 400.0},
                           {"Lab_RCV", 200.0}, {"Lab_REC", 20.0}, {"Lab_ACV", 180.0},
                           {"Equip_RCV", 100.0}, {"Equip_ACV", 100.0},
                           {"O_RCV", 80.0}, {"O_REC", 10.0}, {"O_ACV", 70.0},
                           {"P_RCV", 80.0}, {"P_REC", 10.0}, {"P_ACV", 70.0},
                           {"ADDT_RCV", 40.0}, {"ADDT_REC", 10.0}, {"ADDT_ACV", 30.0}, {"ADDN_RCV", 500.0},
                           {"STAmount", 12.0}, {"STRDep", 2.0}, {"STNRDep", 1.0}, {"STACV", 9.0}});
        // Applied second, so a case names only what differs from the settings above.
        editRow(estimate, c.settings);
        RetotalSalesTax(&estimate, c.moldMode);
        expectSet(estimate, "ST", c.st);
    }
}

// The whole retotal of an estimate with items, add-ons and a claim row: every step writes
// its fields, and the claim list gets the estimate's figures under its type.
TEST_F(EstimateRetotalTest, RetotalEstimateWritesTheRowAndTheClaimList)
{
    addStandardItems();
    addAddon({{"RCV", 100.0}, {"IsTaxable", true}, {"RemProt", false}});
    addAddon({{"RCV", 30.0}, {"RemProt", true}});
    editRow(estimate, {{"OPBasis", 0}, {"UseRate", true}, {"IncMat", true}, {"IncAddon", true},
                       {"SalesTaxRate", 10.0}});
    makeCurrentEstimate();
    RetotalEstimate();
    EXPECT_DOUBLE_EQ(field("RCV"), 1000);
    EXPECT_DOUBLE_EQ(field("ACV"), 800);
    expectSet(estimate, "O", {100, 0, 0, 100});
    expectSet(estimate, "P", {100, 0, 0, 100});
    expectSet(estimate, "ADD", {100, 0, 0, 100});
    expectSet(estimate, "ST", {110, 20, 0, 90});
    EXPECT_DOUBLE_EQ(field("RemovalProtection"), 30);
    // Grand RCV 1000 + 100 + 100 + 100 + 110; claim 800 + 100 + 100 + 100 + 90 + 30.
    EXPECT_DOUBLE_EQ(field(claims, "Building_RCV"), 1410);
    EXPECT_DOUBLE_EQ(field(claims, "Building_Claim"), 1220);
    // The claim row was not in edit before, so the store must have posted it.
    EXPECT_EQ(claims.state(), orv::db::DataSetState::Browse);

    struct Case {
        int type;
        const char *rcvField; // null: no field written
    } cases[] = {{8, "APS_RCV"}, {9, "Contents_RCV"}, {10, nullptr}};
    for (const Case &c : cases) {
        // Clears the three columns, so that a column written under the wrong type stands out from
        // 0.
        editRow(claims, {{"APS_RCV", 0.0}, {"Contents_RCV", 0.0}, {"Building_RCV", 0.0}});
        editRow(estimate, {{"OrigEstType", c.type}});
        // Needs no new retotal: it adds up the fields already in the estimate row, so the total
        // stays 1410 while only the type changes.
        StoreClaimBreakoutTotals();
        // The column named by the case must hold the total and the two others 0. With a null name
        // all three must be 0.
        for (const char *f : {"APS_RCV", "Contents_RCV", "Building_RCV"})
            EXPECT_DOUBLE_EQ(field(claims, f), c.rcvField && qstrcmp(f, c.rcvField) == 0 ? 1410 : 0)
                << c.type << " " << f;
    }

    // A claim row left in edit by its screen stays there.
    claims.edit();
    editRow(estimate, {{"OrigEstType", 2}});
    StoreClaimBreakoutTotals();
    EXPECT_EQ(claims.state(), orv::db::DataSetState::Edit);
    claims.post();

    // No claim list open: nothing to store.
    FolderTable = nullptr;
    StoreClaimBreakoutTotals();
}

// After a change of the line items the estimate row is written once, with the line
// totals and the estimate-level money together; a step that fails still leaves the line
// totals written, as a separate write of them did.
TEST_F(EstimateRetotalTest, RetotalCurrentEstimateWritesTheRowOnce)
{
    addStandardItems();
    addAddon({{"RCV", 100.0}, {"IsTaxable", true}, {"RemProt", false}});
    editRow(estimate, {{"OPBasis", 0}});
    makeCurrentEstimate();
    int posts = 0;
    // Hooked up after the totals were built, because that build writes the row as well.
    estimate.afterPost = [&posts](orv::db::DataSet &) { ++posts; };
    addItem(200, 0, true, 1, 0);
    // Takes the new line item into the loaded totals of its area, which the retotal then sums.
    CurrentEstimate->FindArea(10)->Load(dir.path());
    RetotalCurrentEstimate();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(estimate.state(), orv::db::DataSetState::Browse);
    // A second handle on the same file shows what was really stored, not what the fixture's table
    // has in its buffer.
    orv::db::Table stored(dir.path(), QStringLiteral("Estimate.db"));
    stored.open();
    EXPECT_DOUBLE_EQ(field(stored, "RCV"), 1200);
    EXPECT_DOUBLE_EQ(field(stored, "ACV"), 1000);
    expectSet(stored, "O", {120, 0, 0, 120});
    expectSet(stored, "ADD", {100, 0, 0, 100});
    // The add-on is taxable, but neither a rate nor a user tax is set, so no tax joins the sum.
    EXPECT_DOUBLE_EQ(field(claims, "Building_RCV"), 1200 + 120 + 120 + 100);
    stored.close();

    // The overhead step cannot read the trades (removed by another program): the line
    // totals are written all the same.
    addItem(300, 0, true, 1, 0);
    CurrentEstimate->FindArea(10)->Load(dir.path());
    // The fixture's own handle goes first. The file is then removed past the database engine,
    // because the first retotal keeps its tables open and the engine refuses to delete an open
    // one.
    trades.close();
    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath(QStringLiteral("Trades.db"))));
    posts = 0;
    {
        orv::ScopedMessageRecorder rec;
        // The failure reaches the caller as an exception, with exactly one message shown.
        EXPECT_THROW(RetotalCurrentEstimate(), orv::Exception);
        EXPECT_EQ(rec->texts().size(), 1);
    }
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(estimate.state(), orv::db::DataSetState::Browse);
    stored.open();
    EXPECT_DOUBLE_EQ(field(stored, "RCV"), 1500);
    // Still the overhead of the first half: the failed step wrote nothing, though 10 % of 1500
    // would be 150.
    EXPECT_DOUBLE_EQ(field(stored, "O_RCV"), 120);
    // The handler holds a reference to the local `posts`, so it must be gone before the test
    // returns.
    estimate.afterPost = nullptr;
}

// The retotal keeps the claim folder's tables it reads open while the estimate is open,
// and closes them with it; every retotal still reads the rows as they are stored now,
// also a table deleted or made anew in between.
TEST_F(EstimateRetotalTest, TheTablesStayOpenWithTheEstimateAndReadTheRowsAsStored)
{
    addStandardItems();
    editRow(estimate, {{"OPBasis", 0}, {"ApplyCoverage", true}, {"Coverage", 1}});
    orv::db::Table coverage(dir.path(), QStringLiteral("Coverage.db"));
    coverage.open();
    appendRow(coverage, {{"Parent", 0}, {"LimitType", 1}, {"LimitAmount", 500.0}, {"DeductibleType", 1},
                         {"DeductibleAmount", 0.0}});
    // Closed at once, so that the open file found further down can only be held by the retotal.
    coverage.close();
    makeCurrentEstimate();
    RetotalEstimate();
    const QString coverageFile = QDir(dir.path()).filePath(QStringLiteral("Coverage.db"));
    EXPECT_TRUE(orv::db::isTableFileOpen(coverageFile));
    EXPECT_DOUBLE_EQ(field(claims, "Building_Claim"), 500); // the limit

    // Rows changed through other tables between two retotals.
    addAddon({{"RCV", 100.0}, {"RemProt", false}});
    addAddon({{"RCV", 30.0}, {"RemProt", true}});
    trades.append();
    setFields(trades, {{"EstimateID", 1}, {"Trade", 1}, {"Subtrade", 0}, {"IsExcluded", true}});
    trades.post();
    coverage.open();
    editRow(coverage, {{"LimitAmount", 5000.0}});
    coverage.close();
    RetotalEstimate();
    EXPECT_DOUBLE_EQ(field("ADD_RCV"), 100);
    EXPECT_DOUBLE_EQ(field("RemovalProtection"), 30);
    EXPECT_DOUBLE_EQ(field("O_RCV"), 50); // trade 1 left out of the basis
    // RCV 1000 + overhead 50 + profit 50 + add-on 100. The removal and protection amount is in the
    // claim figure only.
    EXPECT_DOUBLE_EQ(field(claims, "Building_RCV"), 1200);
    // Claim 800 + 50 + 50 + 100 + 30, below the new limit.
    EXPECT_DOUBLE_EQ(field(claims, "Building_Claim"), 1030);

    // The engine deletes no table that is held open. One removed all the same (by another
    // program): the estimate's coverage cannot be read; made anew with another limit: that
    // one.
    EXPECT_FALSE(orv::db::deleteFilesByMask(dir.path(), QStringLiteral("Coverage.*")));
    ASSERT_TRUE(QFile::remove(coverageFile));
    {
        orv::ScopedMessageRecorder rec;
        // A lost coverage table must stop the retotal; going on would store a claim without its
        // limit.
        EXPECT_THROW(RetotalEstimate(), orv::Exception);
        EXPECT_EQ(rec->texts().size(), 1);
    }
    makeClaimTable(dir.path(), "Coverage.db");
    coverage.open();
    appendRow(coverage, {{"Parent", 0}, {"LimitType", 1}, {"LimitAmount", 700.0}, {"DeductibleType", 1},
                         {"DeductibleAmount", 0.0}});
    coverage.close();
    // The handle kept on the removed file must not serve old rows: the claim of 1030 is now cut to
    // 700.
    RetotalEstimate();
    EXPECT_DOUBLE_EQ(field(claims, "Building_Claim"), 700);

    // Closing the estimate table is what releases the held tables.
    estimate.close();
    EXPECT_FALSE(orv::db::isTableFileOpen(coverageFile));
}

// A retotal that leaves the claim's figures as they were does not write the claim list's
// row: another workstation holding that row does not stop it. Changed figures are written.
TEST_F(EstimateRetotalTest, UnchangedClaimFiguresAreNotWritten)
{
    addStandardItems();
    editRow(estimate, {{"OPBasis", 0}});
    makeCurrentEstimate();
    RetotalEstimate();
    // The first retotal must have stored the figures, or the second would have a reason to write.
    ASSERT_DOUBLE_EQ(field(claims, "Building_RCV"), 1200);
    orv::db::Table other(rootDir.path(), QStringLiteral("Claims.db"));
    other.open();
    // Stands for the other workstation: a row in edit is held against other writers until it is
    // posted or cancelled.
    other.edit();
    {
        orv::ScopedMessageRecorder rec;
        RetotalEstimate();
        EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join("|").toStdString();
    }
    // Lets go of the row, because the next retotal has changed figures to write.
    other.cancel();
    // Overhead becomes 200 and profit stays 100, so the claim list must show 1300.
    editRow(estimate, {{"O_Percent", 20.0}});
    RetotalEstimate();
    EXPECT_DOUBLE_EQ(field(claims, "Building_RCV"), 1300);
    other.refresh();
    EXPECT_DOUBLE_EQ(field(other, "Building_RCV"), 1300);
}

// Does not call makeCurrentEstimate, so the retotal has to total the line items by itself: 10 % of
// 1000.
TEST_F(EstimateRetotalTest, RetotalWithoutACurrentEstimateBuildsTheTotals)
{
    addStandardItems();
    editRow(estimate, {{"OPBasis", 0}});
    // Guards the point of the test: totals left over from elsewhere would let it pass for the
    // wrong reason.
    ASSERT_EQ(CurrentEstimate, nullptr);
    RetotalEstimate();
    EXPECT_DOUBLE_EQ(field("O_RCV"), 100);
}

// A current estimate left from another estimate does not price this one.
TEST_F(EstimateRetotalTest, RetotalUsesTheOpenEstimatesOwnTotals)
{
    addStandardItems();
    makeCurrentEstimate();
    appendRow(estimate, {{"UniqueTransaction", 2}, {"EstimateType", 2}, {"OrigEstType", 2}, {"IsOPVariable", true},
                         {"O_Percent", 10.0}, {"OPBasis", 0}});
    appendRow(areas, {{"UniqueTransaction", 20}, {"OrderID", 1}, {"ParentID", 0}, {"EstimateID", 2}});
    appendRow(repairs, {{"Unique", 99}, {"Area", 20}, {"Scope", 1}, {"Mat_RCV", 40.0}, {"Trade", 1}});
    ASSERT_TRUE(estimate.findKey({2}));
    RetotalEstimate();
    EXPECT_DOUBLE_EQ(field("RCV"), 40);
    EXPECT_DOUBLE_EQ(field("O_RCV"), 4);
    // The row of estimate 1 must have kept its own line total.
    ASSERT_TRUE(estimate.findKey({1}));
    EXPECT_DOUBLE_EQ(field("RCV"), 1000);
}

// A variable add-on whose amount is already right is not written, so another
// workstation holding its row does not stop the retotal.
TEST_F(EstimateRetotalTest, AnUnchangedAddonIsNotWritten)
{
    editRow(estimate, {{"RCV", 1000.0}});
    addAddon({{"IsVariableCost", true}, {"Percentage", 5.0}, {"ApplyTo", 1}, {"RemProt", false}});
    // Writes the amount, 5 % of 1000 = 50, so that the second call finds it already right.
    RetotalAddons(&estimate, 0);
    orv::db::Table other(dir.path(), QStringLiteral("Addons.db"));
    other.open();
    // The table holds one row, so this puts the add-on itself into edit on another handle.
    other.edit();
    orv::ScopedMessageRecorder rec;
    RetotalAddons(&estimate, 0);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join("|").toStdString();
    EXPECT_DOUBLE_EQ(field("ADD_RCV"), 50);
    other.cancel();
}

TEST_F(EstimateRetotalTest, AMissingAddonTableLeavesTheRowAsItWas)
{
    addons.close();
    // The fixture's handle is closed first, as the engine deletes no table that is open.
    ASSERT_TRUE(orv::db::deleteFilesByMask(dir.path(), QStringLiteral("Addons.*")));
    orv::ScopedMessageRecorder rec;
    EXPECT_THROW(RetotalAddons(&estimate, 0), orv::Exception);
    EXPECT_THROW(RetotalRemovalProtection(), orv::Exception);
    // One message for each of the two failed calls.
    EXPECT_EQ(rec->texts().size(), 2);
    // Neither failure may leave the estimate row in edit.
    EXPECT_EQ(estimate.state(), orv::db::DataSetState::Browse);
}

// Overhead and profit come before the add-ons in the chain, so a missing trades table must keep
// the add-on step from running.
TEST_F(EstimateRetotalTest, AFailedStepStopsTheRetotal)
{
    addStandardItems();
    addAddon({{"RCV", 100.0}, {"RemProt", false}});
    makeCurrentEstimate();
    trades.close();
    // The engine's own delete works here because no retotal has run yet that would hold Trades.db
    // open.
    ASSERT_TRUE(orv::db::deleteFilesByMask(dir.path(), QStringLiteral("Trades.*")));
    orv::ScopedMessageRecorder rec;
    try {
        RetotalEstimate();
        ADD_FAILURE() << "the retotal went on";
    } catch (const orv::Exception &e) {
        // The message has been shown by then; the silent exception only carries the stop up to the
        // caller.
        EXPECT_TRUE(e.isSilent());
    }
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].startsWith("Common:RetotalOP")) << rec->texts()[0].toStdString();
    // The add-on of 100 was not totalled, since the chain ended at the step before it.
    EXPECT_DOUBLE_EQ(field("ADD_RCV"), 0);
    EXPECT_EQ(estimate.state(), orv::db::DataSetState::Browse);
}

// The breakout figures of the claim row count every money set of the sub-estimate row:
// its line items, MCA, overhead, profit, add-ons and sales tax; each set its own amount,
// so that none can be left out unseen.
TEST_F(EstimateRetotalTest, TheMoldBreakoutCountsEveryMoneySetOfItsRow)
{
    orv::db::Table subEst;
    makeSubEst(subEst);
    subEst.open();
    appendRow(subEst, {{"EstimateID", 1}, {"SubEstimateType", 1}, {"RCV", 1000.0}, {"ACV", 900.0},
                       {"MCA_RCV", 1.0},  {"MCA_ACV", 0.5},   {"O_RCV", 20.0},  {"O_ACV", 10.0},
                       {"P_RCV", 300.0},  {"P_ACV", 150.0},   {"ADD_RCV", 4000.0}, {"ADD_ACV", 2000.0},
                       {"ST_RCV", 50000.0}, {"ST_ACV", 25000.0}});
    // Types 2, 8 and 9 go to the MBuilding, MAPS and MContents columns of the same claim row.
    for (int type : {2, 8, 9}) {
        editRow(estimate, {{"OrigEstType", type}});
        StoreMoldBreakoutTotals(&subEst);
    }
    EXPECT_DOUBLE_EQ(field(claims, "MBuilding_RCV"), 55321);
    EXPECT_DOUBLE_EQ(field(claims, "MBuilding_Claim"), 28060.5);
    EXPECT_DOUBLE_EQ(field(claims, "MAPS_RCV"), 55321);
    EXPECT_DOUBLE_EQ(field(claims, "MContents_Claim"), 28060.5);
}

// Splits one estimate in two. The mold row takes the mold copies of the line items, 200 of 1000,
// and the non-mold row takes the difference of 800.
TEST_F(EstimateRetotalTest, MoldAndNonMoldSubEstimates)
{
    addItem(600, 60, true, 1, 0, {{"MMat_RCV", 200.0}, {"MMat_DEP", 20.0}});
    addItem(400, 0, true, 2, 0);
    addAddon({{"RCV", 50.0}, {"IsInMold", true}, {"RemProt", false}});
    addAddon({{"RCV", 70.0}, {"IsInMold", false}, {"RemProt", false}});
    editRow(estimate, {{"TrackMold", true}, {"OPBasis", 0}, {"UserRCV_ST", 15.0}, {"UserACV_ST", 15.0}});
    orv::db::Table subEst;
    makeSubEst(subEst);
    // Another estimate's rows are left alone.
    subEst.open();
    appendRow(subEst, {{"EstimateID", 2}, {"SubEstimateType", 2}, {"RCV", 7.0}});
    appendRow(subEst, {{"EstimateID", 2}, {"SubEstimateType", 1}, {"RCV", 9.0}});
    subEst.close();

    makeCurrentEstimate();
    RetotalEstimate();
    // With a null second argument the call builds the mold totals it needs by itself.
    RetotalSubEstimate(1, nullptr);
    RetotalSubEstimate(2, nullptr);

    subEst.open();
    subEst.setFilter(QStringLiteral("EstimateID = 1"));
    subEst.setFiltered(true);
    ASSERT_EQ(subEst.recordCount(), 2);
    ASSERT_TRUE(subEst.locate(QStringLiteral("SubEstimateType"), {1}));
    EXPECT_EQ(subEst.fieldByName(QStringLiteral("Description"))->asString(), "Mold Estimate");
    EXPECT_DOUBLE_EQ(field(subEst, "RCV"), 200);
    expectSet(subEst, "O", {20, 0, 0, 20});
    expectSet(subEst, "ADD", {50, 0, 0, 50});
    expectSet(subEst, "ST", {0, 0, 0, 0});
    // RCV 200 + overhead 20 + profit 20 + add-on 50. The claim is 20 lower for the depreciation of
    // the mold copy.
    EXPECT_DOUBLE_EQ(field(claims, "MBuilding_RCV"), 290);
    EXPECT_DOUBLE_EQ(field(claims, "MBuilding_Claim"), 270);

    ASSERT_TRUE(subEst.locate(QStringLiteral("SubEstimateType"), {2}));
    EXPECT_DOUBLE_EQ(field(subEst, "RCV"), 800);
    // Depreciation is split like the RCV: 60 of the whole less 20 of the mold copy.
    EXPECT_DOUBLE_EQ(field(subEst, "Mat_REC"), 40);
    expectSet(subEst, "O", {80, 0, 0, 80});
    expectSet(subEst, "ADD", {70, 0, 0, 70});
    // The tax entered by the user goes to the non-mold row alone, so it is not counted twice.
    expectSet(subEst, "ST", {15, 0, 0, 15});

    subEst.setFilter(QStringLiteral("EstimateID = 2"));
    ASSERT_TRUE(subEst.locate(QStringLiteral("SubEstimateType"), {2}));
    EXPECT_DOUBLE_EQ(field(subEst, "RCV"), 7);
    subEst.close();

    // A second pass with the mold totals given finds its rows again, with the same figures.
    const TKVWEstimate moldTotals(&estimate, mmMold);
    RetotalSubEstimate(1, &moldTotals);
    RetotalSubEstimate(2, nullptr);
    // The filter would hide the rows of estimate 2, and the count is to cover both estimates.
    subEst.setFiltered(false);
    subEst.open();
    // Two rows for each estimate: the second pass must update its rows and not append new ones.
    EXPECT_EQ(subEst.recordCount(), 4);
    subEst.setFilter(QStringLiteral("(EstimateID = 1) and (SubEstimateType = 1)"));
    subEst.setFiltered(true);
    expectSet(subEst, "O", {20, 0, 0, 20});
    EXPECT_DOUBLE_EQ(field(claims, "MBuilding_RCV"), 290);
}

// Without SubEst.db both calls end quietly: they neither make the table nor touch the overhead of
// the estimate row.
TEST_F(EstimateRetotalTest, SubEstimatesNeedTheirTable)
{
    addStandardItems();
    RetotalSubEstimate(1, nullptr);
    RetotalSubEstimate(2, nullptr);
    EXPECT_FALSE(orv::db::tableExists(dir.path(), QStringLiteral("SubEst.db")));
    EXPECT_DOUBLE_EQ(field("O_RCV"), 0);
}

} // namespace
