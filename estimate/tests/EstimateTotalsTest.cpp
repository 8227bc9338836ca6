/*
 * Checks how line items are summed into areas, groups and whole estimates, and how those sums
 * reach the stored rows. The plain totals come first, then the matrix of trade and subtrade cells,
 * then the area tree that TKVWEstimate builds from Areas.db and Repairs.db. Building an estimate
 * also writes its row, so many tests read the result from the estimate table as well as from the
 * object. A reloaded area is compared with a slow walk over the same rows after a series of edits.
 * Later tests cover mold totals, unreadable or missing tables and the reuse of totals already
 * built.
 */
#include "estimate/EstimateTotals.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/TemplateTables.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/TableOps.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// A claim folder with Estimate.db (estimate 1 current), Areas.db and Repairs.db.
class EstimateTotalsTest : public OpenEstimateTest {
protected:
    orv::db::Table areas, repairs;
    // Numbers the rows of addItem from 1. AreaReloadTest relies on that when it picks line items
    // by number.
    int nextUnique = 1;

    void SetUp() override
    {
        // Must run first, as it makes the claim folder's estimate row and sets EstimateTable.
        OpenEstimateTest::SetUp();
        openClaimTable(areas, dir.path(), "Areas.db");
        openClaimTable(repairs, dir.path(), "Repairs.db");
    }

    // An area of estimate 1 at tree position `order` under position `parent`.
    void addArea(int id, int order, int parent, const char *description, bool group = false, bool roof = false,
                 int estimateId = 1)
    {
        // The tree links areas by position (OrderID and ParentID), while line items and FindArea
        // go by the area's id. The appended row stays current, so a test can edit it right away.
        appendRow(areas, {{"UniqueTransaction", id},
                          {"OrderID", order},
                          {"ParentID", parent},
                          {"Description", description},
                          {"IsGroup", group},
                          {"IsRoof", roof},
                          {"EstimateID", estimateId}});
    }

    // A line item of `area` with material and labor RCV and depreciation.
    void addItem(int area, double matRcv, double labRcv, double matDep = 0, bool recoverable = true, int trade = 1,
                 int subtrade = 0, FieldValues more = {})
    {
        repairs.append();
        // A braced list is evaluated from left to right, so OrderPicked sees the number already
        // raised and is one more than Unique.
        setFields(repairs, {{"Unique", nextUnique++},
                            {"Area", area},
                            {"Scope", 1},
                            {"OrderPicked", nextUnique},
                            {"Name", "Drywall"},
                            {"Mat_RCV", matRcv},
                            {"Lab_RCV", labRcv},
                            {"Equip_RCV", 0.0},
                            {"Mat_DEP", matDep},
                            {"Lab_DEP", 0.0},
                            {"Equip_DEP", 0.0},
                            {"Recoverable", recoverable},
                            {"Trade", trade},
                            {"SubTrade", subtrade}});
        // Comes last, so that `more` can replace a default such as Equip_RCV or OrderPicked.
        setFields(repairs, more);
        repairs.post();
    }

    double field(const char *name) { return estimate.fieldByName(QLatin1String(name))->asFloat(); }
};

// ckAll reads as the sum of labor, equipment and material, here 20 + 5 + 7. Kinds outside the
// range read as 0, and setting one changes nothing.
TEST(BaseTotals, CostKinds)
{
    TKVWBaseTotals t;
    t.SetRCV(ckLabor, 20);
    t.SetRCV(ckEquipment, 5);
    t.SetRCV(ckMaterial, 7);
    EXPECT_DOUBLE_EQ(t.GetRCV(ckAll), 32);
    EXPECT_DOUBLE_EQ(t.GetRCV(4), 0);
    EXPECT_DOUBLE_EQ(t.GetRCV(-1), 0);
    t.SetRCV(9, 100); // ignored
    EXPECT_DOUBLE_EQ(t.GetRCV(ckAll), 32);

    // Setting ckAll puts the whole amount into material and clears the other kinds, so that the
    // sum still comes out at 50.
    t.SetRCV(ckAll, 50);
    EXPECT_DOUBLE_EQ(t.GetRCV(ckMaterial), 50);
    EXPECT_DOUBLE_EQ(t.GetRCV(ckLabor), 0);
    EXPECT_DOUBLE_EQ(t.GetRCV(ckEquipment), 0);

    t.SetRecDep(ckMaterial, 4);
    t.SetNonRecDep(ckMaterial, 6);
    EXPECT_DOUBLE_EQ(t.GetTotalDep(ckMaterial), 10);
    // ACV is worked out, not stored: 50 less 4 recoverable and 6 non-recoverable.
    EXPECT_DOUBLE_EQ(t.GetACV(ckAll), 40);

    TKVWBaseTotals other;
    other.SetRCV(ckLabor, 3);
    other.Payment = 2;
    other.SetDTIDiff(1.5);
    // Added twice and subtracted once leaves one share: RCV 50 + 3, payment 2, difference 1.5.
    t.Add(other);
    t.Add(other);
    t.Subtract(other);
    EXPECT_DOUBLE_EQ(t.GetRCV(ckAll), 53);
    EXPECT_DOUBLE_EQ(t.Payment, 2);
    EXPECT_DOUBLE_EQ(t.GetDTIDiff(), 1.5);
    t.Clear();
    EXPECT_DOUBLE_EQ(t.GetRCV(ckAll), 0);
    EXPECT_DOUBLE_EQ(t.Payment, 0);
}

// Each case runs a single row through new totals and tells which fields feed which amount. The DTI
// difference is quantity times MSRP over unit cost, 2 x (12.5 - 10) = 5. The mold variant reads
// the M fields and the mold tax, and leaves payment and DTI difference at 0.
TEST_F(EstimateTotalsTest, LineItemBuckets)
{
    struct Case {
        const char *what;
        FieldValues row;
        bool mold;
        double matRcv, matRec, matNon, dtiDiff, payment, stAmount;
    } cases[] = {
        {"recoverable depreciation", {{"Mat_RCV", 100.0}, {"Mat_DEP", 10.0}, {"Recoverable", true}}, false, 100, 10, 0, 0, 0, 0},
        {"non-recoverable depreciation", {{"Mat_RCV", 100.0}, {"Mat_DEP", 10.0}, {"Recoverable", false}}, false, 100, 0, 10, 0, 0, 0},
        {"DTI difference",
         {{"isDTI", true}, {"Quantity", 2.0}, {"MSRP", 12.5}, {"UCMaterial", 10.0}},
         false, 0, 0, 0, 5.0, 0, 0},
        {"DTI flag off", {{"isDTI", false}, {"Quantity", 2.0}, {"MSRP", 12.5}, {"UCMaterial", 10.0}}, false, 0, 0, 0, 0, 0, 0},
        {"payment and tax", {{"Payment", 12.0}, {"STAmount", 3.0}}, false, 0, 0, 0, 0, 12, 3},
        {"mold copies",
         {{"Mat_RCV", 100.0}, {"MMat_RCV", 40.0}, {"MMat_DEP", 4.0}, {"Recoverable", false}, {"Payment", 9.0},
          {"MSTAmount", 1.0}, {"isDTI", true}, {"Quantity", 1.0}, {"MSRP", 2.0}},
         true, 40, 0, 4, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new row for each case, so that fields the case does not name are blank instead of left
        // from the case before.
        appendRow(repairs, {{"Unique", nextUnique++}, {"Area", 1}, {"Scope", 1}, {"Trade", 2}, {"SubTrade", 3}});
        editRow(repairs, c.row);
        TKVWTotals t;
        c.mold ? t.AddMoldLineItem(&repairs) : t.AddLineItem(&repairs);
        EXPECT_DOUBLE_EQ(t.GetRCV(ckMaterial), c.matRcv);
        EXPECT_DOUBLE_EQ(t.GetRecDep(ckMaterial), c.matRec);
        EXPECT_DOUBLE_EQ(t.GetNonRecDep(ckMaterial), c.matNon);
        EXPECT_DOUBLE_EQ(t.GetDTIDiff(), c.dtiDiff);
        EXPECT_DOUBLE_EQ(t.Payment, c.payment);
        EXPECT_DOUBLE_EQ(t.STAmount, c.stAmount);
        // The cell counts as used even in cases where no money went into it.
        EXPECT_TRUE(t.CellUsed(2, 3));
        EXPECT_DOUBLE_EQ(t.GetCellRCV(ckMaterial, 2, 3), c.matRcv);
    }
}

// The matrix takes trades up to 24. An item in trade 25 still counts in the totals, but gets no
// cell and brings up one message naming the item.
TEST_F(EstimateTotalsTest, TradeOutsideTheMatrixAddsToTheTotalsOnly)
{
    orv::ScopedMessageRecorder rec;
    addItem(1, 100, 0, 0, true, 25, 0);
    TKVWTotals t;
    t.AddLineItem(&repairs);
    EXPECT_DOUBLE_EQ(t.GetRCV(ckAll), 100);
    // No cell has been made, and -1 says so; 0 would be a real trade number.
    EXPECT_EQ(t.HighestTrade(), -1);
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_EQ(rec->texts()[0], "Trade/Subtrade Limit Exceeded in Line Item.\rDrywall\r"
                               "Fix Trade/Subtrade Values in Item Override Screen\ror Call ORVANE Tech Support.");
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);

    rec->clear();
    // Subtracting takes the amount out again and reports the same problem, since the trade is
    // checked on both ways.
    t.SubtractLineItem(&repairs);
    EXPECT_DOUBLE_EQ(t.GetRCV(ckAll), 0);
    EXPECT_EQ(rec->texts().size(), 1);

    rec->clear();
    // Trade 24 is the highest that fits, and it must pass without a message.
    addItem(1, 100, 0, 0, true, 24, 7);
    t.AddLineItem(&repairs);
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_TRUE(t.CellUsed(24, 7));
    EXPECT_EQ(t.HighestTrade(), 24);
    EXPECT_EQ(t.HighestSubtrade(), 7);
}

TEST_F(EstimateTotalsTest, SubtractingFreesAnEmptiedCell)
{
    TKVWTotals t;
    addItem(1, 100, 50, 10, true, 3, 4);
    t.AddLineItem(&repairs);
    t.SubtractLineItem(&repairs);
    EXPECT_FALSE(t.CellUsed(3, 4));
    EXPECT_EQ(t.HighestTrade(), 3); // the bounds are not lowered

    // A trace of money left by rounding keeps the cell.
    t.AddLineItem(&repairs);
    // Subtracts slightly more than was added, which leaves -0.000001 in the cell instead of 0.
    editRow(repairs, {{"Mat_RCV", 100.000001}});
    t.SubtractLineItem(&repairs);
    EXPECT_TRUE(t.CellUsed(3, 4));

    // Subtracting from an absent cell makes it, holding the negative values.
    TKVWTotals other;
    other.SubtractLineItem(&repairs);
    EXPECT_TRUE(other.CellUsed(3, 4));
    EXPECT_NEAR(other.GetCellRCV(ckAll, 3, 4), -150.000001, 1e-9);
}

// Trade 1 has two cells (10 and 20), trade 4 one (30) and trade 6 one without money. Depreciation
// is a tenth of the RCV, non-recoverable in trade 4 and recoverable elsewhere.
TEST_F(EstimateTotalsTest, MatrixReaders)
{
    TKVWTotals empty;
    EXPECT_EQ(empty.CountTradesWithRCV(), 0);
    // 0 is also a valid trade number, so the count is needed to tell an empty matrix from one that
    // uses trade 0 only.
    EXPECT_EQ(empty.GetLastTradeWithRCV(), 0);

    TKVWTotals t;
    for (auto [trade, sub, mat] : {std::tuple{1, 0, 10.0}, {1, 5, 20.0}, {4, 2, 30.0}, {6, 1, 0.0}}) {
        addItem(1, mat, 0, mat / 10, trade != 4, trade, sub);
        t.AddLineItem(&repairs);
    }
    EXPECT_DOUBLE_EQ(t.GetTradeRCV(ckAll, 1), 30);
    EXPECT_DOUBLE_EQ(t.GetTradeRecDep(ckAll, 1), 3);
    EXPECT_DOUBLE_EQ(t.GetTradeNonRecDep(ckAll, 4), 3);
    EXPECT_DOUBLE_EQ(t.GetTradeACV(ckAll, 4), 27);
    EXPECT_DOUBLE_EQ(t.GetTradeTotalDep(ckMaterial, 1), 3);
    EXPECT_DOUBLE_EQ(t.GetCellACV(ckAll, 1, 5), 18);
    EXPECT_DOUBLE_EQ(t.GetCellTotalDep(ckAll, 4, 2), 3);
    EXPECT_EQ(t.CountTradesWithRCV(), 2); // trade 6 holds a cell with no RCV
    EXPECT_EQ(t.GetLastTradeWithRCV(), 4);
    // Cells outside the matrix read as 0. A bad subtrade does not disturb the sum of its trade, so
    // trade 1 still gives 30.
    for (auto [trade, sub] : {std::pair{-1, 0}, {25, 0}, {1, -1}, {1, 25}}) {
        EXPECT_DOUBLE_EQ(t.GetCellRCV(ckAll, trade, sub), 0);
        EXPECT_DOUBLE_EQ(t.GetTradeRCV(ckAll, trade), trade == 1 ? 30 : 0);
    }

    TKVWTotals sum;
    sum.AddTotals(t);
    sum.AddTotals(t);
    EXPECT_DOUBLE_EQ(sum.GetCellRCV(ckAll, 4, 2), 60);
    EXPECT_DOUBLE_EQ(sum.GetRCV(ckAll), 120);
    sum.Clear();
    EXPECT_FALSE(sum.CellUsed(4, 2));
    EXPECT_DOUBLE_EQ(sum.GetRCV(ckAll), 0);
    // Clear empties the cells but keeps the upper bound, as subtracting does.
    EXPECT_EQ(sum.HighestTrade(), 6);

    TKVWTotals mold;
    // The current row is the last one added, the item of trade 6, and it now has a mold copy of 4.
    editRow(repairs, {{"MMat_RCV", 4.0}});
    mold.AddMoldLineItem(&repairs);
    // Whole less mold: RCV 60 - 4, and ACV 54 - 4, as the mold copy has no depreciation.
    const TKVWNonMoldTotals nonMold(&t, &mold);
    EXPECT_DOUBLE_EQ(nonMold.GetRCV(ckAll), 56);
    EXPECT_DOUBLE_EQ(nonMold.GetACV(ckAll), 50);
}

// Adding from a closed table does nothing and must not fail.
TEST_F(EstimateTotalsTest, ClosedDataSetAddsNothing)
{
    TKVWTotals t;
    repairs.close();
    t.AddLineItem(&repairs);
    t.SubtractLineItem(&repairs);
    EXPECT_DOUBLE_EQ(t.GetRCV(ckAll), 0);
}

// Room and a group holding a room and a sub-group with a roof.
TEST_F(EstimateTotalsTest, BuildSumsTheTreeBottomUp)
{
    addArea(10, 1, 0, "Kitchen");
    addArea(11, 2, 0, "Upstairs", true);
    addArea(12, 3, 2, "Bedroom");
    addArea(13, 4, 2, "Over the porch", true);
    addArea(14, 5, 4, "Porch roof", false, true);
    addArea(15, 6, 0, "Front elevation", false, true);
    // Edits the row just added, which is a roof as well; the elevation flag decides its kind.
    editRow(areas, {{"IsElevation", true}});
    addArea(99, 1, 0, "Other estimate", false, false, 2);
    addItem(10, 100, 50, 10, true, 1, 0, {{"Payment", 5.0}, {"Hours", 1.5}});
    addItem(12, 200, 0, 20, false, 2, 0);
    addItem(14, 300, 100, 0, true, 3, 1, {{"STAmount", 4.0}});
    addItem(11, 1000, 0); // a group's own line items are never loaded
    addItem(99, 5000, 0);
    editRow(estimate, {{"ORSalvage", true}, {"UserSalvage", 77.0}});
    // A line item that brings in salvage and no other money, so it changes none of the sums below.
    addItem(10, 0, 0, 0, true, 1, 0, {{"Salvage", 8.0}});

    TKVWEstimate e(&estimate);
    TAreaTree *tree = e.Tree();
    // Six areas: the one of estimate 2 is left out although its tree position 1 is also in use
    // here.
    ASSERT_EQ(tree->NodeCount(), 6);
    EXPECT_EQ(tree->Data(6)->AreaKind, akElevation);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(tree->Text(5), "Porch roof");
    EXPECT_EQ(tree->Level(5), 3);
    EXPECT_EQ(tree->Parent(5), 4);
    // Position 0 stands above the top areas; as a return value it says that there is no further
    // sibling.
    EXPECT_EQ(tree->FirstChild(0), 1);
    EXPECT_EQ(tree->NextChild(1), 2);
    EXPECT_EQ(tree->NextChild(2), 6);
    EXPECT_EQ(tree->NextChild(6), 0);
    EXPECT_EQ(tree->FirstChild(2), 3);
    EXPECT_EQ(tree->NextChild(3), 4);
    EXPECT_EQ(tree->Data(5)->AreaKind, akRoof);
    EXPECT_EQ(tree->Data(2)->AreaKind, akGroup);

    // Sums go up level by level. The porch roof gives 300 + 100 to its group, and that 400 joins
    // the bedroom's 200 in Upstairs. The 1000 booked on Upstairs itself is missing from both.
    EXPECT_DOUBLE_EQ(e.FindArea(13)->GetRCV(ckAll), 400);
    EXPECT_DOUBLE_EQ(e.FindArea(11)->GetRCV(ckAll), 600);
    EXPECT_EQ(e.FindArea(99), nullptr);
    // Kitchen 150 + Upstairs 600 + the empty elevation.
    EXPECT_DOUBLE_EQ(e.GetRCV(ckAll), 750);

    struct Expect {
        const char *field;
        double value;
    } expected[] = {
        {"RCV", 750},         {"Mat_RCV", 600},   {"Lab_RCV", 150},     {"Equip_RCV", 0},
        {"Recoverable", 10},  {"Mat_REC", 10},    {"NonRecoverable", 20}, {"Mat_NON", 20},
        {"ACV", 720},         {"Mat_ACV", 570},   {"Lab_ACV", 150},     {"Payment", 5},
        {"Hours", 1.5},       {"STAmount", 4},    {"Salvage", 8},       {"UserSalvage", 77},
    };
    // Read from the stored row, which the constructor has already written. UserSalvage is still 77
    // because the user's override is on.
    for (const Expect &x : expected)
        EXPECT_DOUBLE_EQ(field(x.field), x.value) << x.field;

    // Without the user's override the salvage goes to both.
    editRow(estimate, {{"ORSalvage", false}});
    e.Retotal();
    EXPECT_DOUBLE_EQ(field("UserSalvage"), 8);
}

// After an edit only the changed area is loaded again, and Retotal sums the areas anew without
// reading the others.
TEST_F(EstimateTotalsTest, AreaReloadAndRetotalFollowAnEdit)
{
    addArea(10, 1, 0, "Kitchen");
    addArea(11, 2, 0, "Bath");
    addItem(10, 100, 0);
    addItem(11, 50, 0);
    TKVWEstimate e(&estimate);
    EXPECT_DOUBLE_EQ(field("RCV"), 150);

    // The current row is the item of the bath, added last, so its 50 becomes 80 and the estimate
    // 100 + 80.
    editRow(repairs, {{"Mat_RCV", 80.0}});
    TKVWAreaTotals *bath = e.FindArea(11);
    ASSERT_TRUE(bath->Load(dir.path()));
    e.Retotal();
    EXPECT_DOUBLE_EQ(field("RCV"), 180);

    // A row in edit stays there: the caller posts it.
    estimate.edit();
    e.Retotal();
    EXPECT_EQ(estimate.state(), orv::db::DataSetState::Edit);
    estimate.post();

    // No line items at all: the area totals stay, loading counts as done.
    repairs.close();
    QDir(dir.path()).remove(QStringLiteral("Repairs.db"));
    EXPECT_TRUE(bath->Load(dir.path()));
    EXPECT_DOUBLE_EQ(bath->GetRCV(ckAll), 80);
    // A full build starts from nothing, so here the missing table means zero money, while the two
    // areas remain in the tree.
    e.Build(dir.path());
    EXPECT_DOUBLE_EQ(field("RCV"), 0);
    EXPECT_EQ(e.Tree()->NodeCount(), 2);
}

// Differs from a missing table: a file that cannot be read makes Load return false, and it must
// not throw.
TEST_F(EstimateTotalsTest, LoadReportsAFailure)
{
    addArea(10, 1, 0, "Kitchen");
    TKVWAreaTotals area(10, akArea);
    repairs.close();
    writeFile(dir.file(QStringLiteral("Repairs.db")), "not a table");
    orv::ScopedMessageRecorder rec;
    EXPECT_FALSE(area.Load(dir.path()));
    // Said once, naming the table, as opening it says it.
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].contains(QStringLiteral("repairs.db"), Qt::CaseInsensitive)) << rec->texts()[0].toStdString();
}

// An area reloaded after an edit has the totals that walking its line items on the user
// order gives (as building the estimate does), to the cent in every bucket and cell.
class AreaReloadTest : public EstimateTotalsTest {
protected:
    // Two areas, so that items can be moved in and out of the room and a reload that ignores the
    // area is noticed.
    static constexpr int kRoom = 10, kOther = 11;

    void SetUp() override
    {
        EstimateTotalsTest::SetUp();
        addArea(kRoom, 1, 0, "Kitchen");
        addArea(kOther, 2, 0, "Bath");
        fillRoom();
    }

    // Line items of cents that do not add up evenly, in several cells, with both kinds of
    // depreciation, mold copies, tax, payments, DTI items, blank values and one line item
    // outside the matrix.
    void fillRoom()
    {
        for (int i = 0; i < 40; ++i) {
            // Runs from 1 to 7 and scales all the money of the item. Item i = 10 has q = 4, so its
            // material is 40.28, and it lies in trade 2 subtrade 2.
            const double q = 1 + i % 7;
            // Every ninth item goes to the other area. With numbering from 1 these are the items
            // 1, 10, 19, 28 and 37, and the edits in the test below depend on it.
            addItem(i % 9 == 0 ? kOther : kRoom, q * 10.07, q * 3.33, q * 0.71, i % 3 != 0, i % 4, (i / 4) % 3,
                    {{"Equip_RCV", i % 5 == 0 ? QVariant() : QVariant(q * 0.1)},
                     {"Lab_DEP", q * 0.13},
                     {"MMat_RCV", i % 2 ? q * 4.01 : 0.0},
                     {"MLab_DEP", q * 0.3},
                     {"STAmount", q * 0.73},
                     {"STRDep", q * 0.05},
                     {"MSTAmount", q * 0.29},
                     {"Payment", i % 6 == 0 ? 12.34 : 0.0},
                     {"Salvage", i % 8 == 0 ? 5.55 : 0.0},
                     {"Hours", q * 0.25},
                     {"isDTI", i % 5 == 1},
                     {"Quantity", q},
                     {"MSRP", 19.99},
                     {"UCMaterial", 17.03},
                     {"OrderPicked", 100 - i}});
        }
        // Trade 30 has no cell, so loading the room must bring up the limit message in either way
        // of reading.
        addItem(kRoom, 7.77, 0, 0, true, 30, 1, {{"OrderPicked", 1}});
    }

    // Moves `repairs` to the line item `unique`.
    void at(int unique) { ASSERT_TRUE(repairs.locate(QStringLiteral("Unique"), {unique})) << unique; }

    // The room reloaded alone, and the room as the whole estimate's build reads it, against
    // a walk through the table.
    void expectSameAsAWalk(int mode)
    {
        SCOPED_TRACE(mode == mmAll ? "ordinary values" : mode == mmMold ? "mold copies" : "no values");
        orv::ScopedMessageRecorder loadMessages;
        TKVWAreaTotals loaded(kRoom, akArea, mode);
        // Nonsense money that a proper reload must wipe out; if it stayed, the material would be
        // 999 too high.
        loaded.SetRCV(ckMaterial, 999); // a reload starts afresh
        ASSERT_TRUE(loaded.Load(dir.path()));
        // Copied before the walk starts, so the comparison is between the messages of the load
        // alone and those of the walk.
        const QStringList loadTexts = loadMessages->texts();

        orv::ScopedMessageRecorder walkMessages;
        orv::db::Table lines(dir.path(), QStringLiteral("Repairs.db"));
        // The walk only compares, so it opens the table read-only, on the index of the user order.
        lines.setReadOnly(true);
        lines.setIndexName(QStringLiteral("UserOrder"));
        lines.open();
        TKVWAreaTotals walked(kRoom, akArea, mode);
        // The fields are looked up once for the whole walk, which needs the table to be open
        // already.
        walked.loadFromRepairs(&lines, TKVWTotals::LineItemFields(&lines));
        EXPECT_EQ(loadTexts, walkMessages->texts());
        {
            SCOPED_TRACE("reloaded");
            expectSameTotals(loaded, walked);
        }
        TKVWEstimate built(&estimate, mode);
        ASSERT_NE(built.FindArea(kRoom), nullptr);
        SCOPED_TRACE("built");
        expectSameTotals(*built.FindArea(kRoom), walked);
    }

    static void expectSameTotals(const TKVWTotals &loaded, const TKVWTotals &walked)
    {
        // Half a cent: the two ways may add in a different order, and binary rounding then differs
        // in the last digits.
        constexpr double cent = 0.005;
        for (int kind : {ckAll, ckLabor, ckMaterial, ckEquipment}) {
            SCOPED_TRACE(kind);
            EXPECT_NEAR(loaded.GetRCV(kind), walked.GetRCV(kind), cent);
            EXPECT_NEAR(loaded.GetRecDep(kind), walked.GetRecDep(kind), cent);
            EXPECT_NEAR(loaded.GetNonRecDep(kind), walked.GetNonRecDep(kind), cent);
            for (int t = 0; t < TKVWTotals::kTrades; ++t)
                for (int s = 0; s < TKVWTotals::kTrades; ++s) {
                    // A cell present on one side only would be missed by comparing amounts, since
                    // an absent cell also reads as 0.
                    ASSERT_EQ(loaded.CellUsed(t, s), walked.CellUsed(t, s)) << t << "/" << s;
                    EXPECT_NEAR(loaded.GetCellRCV(kind, t, s), walked.GetCellRCV(kind, t, s), cent);
                    EXPECT_NEAR(loaded.GetCellRecDep(kind, t, s), walked.GetCellRecDep(kind, t, s), cent);
                    EXPECT_NEAR(loaded.GetCellNonRecDep(kind, t, s), walked.GetCellNonRecDep(kind, t, s), cent);
                }
        }
        const std::pair<double, double> others[] = {
            {loaded.Payment, walked.Payment},   {loaded.Salvage, walked.Salvage},
            {loaded.Hours, walked.Hours},       {loaded.STAmount, walked.STAmount},
            {loaded.STRDep, walked.STRDep},     {loaded.STNRDep, walked.STNRDep},
            {loaded.STACV, walked.STACV},       {loaded.GetDTIDiff(), walked.GetDTIDiff()},
        };
        for (const auto &[l, w] : others)
            EXPECT_NEAR(l, w, cent);
        // The bounds and counts steer other readers of the matrix, so equal money alone is not
        // enough.
        EXPECT_EQ(loaded.HighestTrade(), walked.HighestTrade());
        EXPECT_EQ(loaded.HighestSubtrade(), walked.HighestSubtrade());
        EXPECT_EQ(loaded.CountTradesWithRCV(), walked.CountTradesWithRCV());
        EXPECT_EQ(loaded.GetLastTradeWithRCV(), walked.GetLastTradeWithRCV());
    }
};

// The edits build on one another: each starts from the table the one before it left behind, so
// their order matters and a failure may stem from an earlier edit.
TEST_F(AreaReloadTest, EveryKindOfEditGivesTheTotalsOfAWalk)
{
    struct Edit {
        const char *what;
        std::function<void()> change;
    };
    // Item 10 lies in the other area and item 11 in the room, as fillRoom deals them out; the two
    // moves need that. The amounts fit the quantities, for example 9 x 10.07 = 90.63 and 3 x 18.49
    // = 55.47. The last edit has no step to the next row, because deleting brings the following
    // row up.
    const Edit edits[] = {
        {"as filled", [] {}},
        {"quantity", [&] { at(2); editRow(repairs, {{"Quantity", 9.0}, {"Mat_RCV", 90.63}, {"Lab_RCV", 29.97}}); }},
        {"price", [&] { at(3); editRow(repairs, {{"UCMaterial", 18.49}, {"MSRP", 21.11}, {"Mat_RCV", 55.47}}); }},
        {"delete", [&] { at(4); repairs.deleteRecord(); }},
        {"add", [&] { addItem(kRoom, 0.01, 0.02, 0.03, false, 5, 2, {{"isDTI", true}, {"Quantity", 3.0}, {"MSRP", 1.0}}); }},
        {"scope", [&] { at(5); editRow(repairs, {{"Scope", 3}, {"OrderPicked", 500}}); }},
        {"depreciation made non-recoverable", [&] { at(6); editRow(repairs, {{"Recoverable", false}, {"Mat_DEP", 4.44}}); }},
        {"depreciation cleared", [&] { at(7); editRow(repairs, {{"Mat_DEP", QVariant()}, {"Lab_DEP", 0.0}}); }},
        {"another trade", [&] { at(8); editRow(repairs, {{"Trade", 12}, {"SubTrade", 24}}); }},
        {"moved into the room", [&] { at(10); editRow(repairs, {{"Area", kRoom}}); }},
        {"moved out of the room", [&] { at(11); editRow(repairs, {{"Area", kOther}}); }},
        {"every line item gone", [&] {
             for (repairs.first(); !repairs.eof();)
                 repairs.deleteRecord();
         }},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        e.change();
        // 5 is neither of the two real modes and checks that such totals stay empty.
        for (int mode : {int(mmAll), int(mmMold), 5})
            expectSameAsAWalk(mode);
    }
}

// A line-item table of an older layout, without the mold copies, the line tax and the DTI
// fields: what it lacks reads as 0, as in the walk.
TEST_F(AreaReloadTest, AnOlderLayoutReadsWhatItLacksAsZero)
{
    repairs.close();
    orv::db::TableDef layout = orv::db::tableDefinition(dir.path(), QStringLiteral("Repairs.db"));
    const QStringList dropped = {"MMat_RCV", "MLab_DEP", "STAmount", "STRDep", "MSTAmount", "isDTI", "Hours"};
    orv::db::TableDef older = layout;
    older.fields.clear();
    for (const orv::db::FieldDef &f : layout.fields)
        if (!dropped.contains(f.name, Qt::CaseInsensitive))
            older.fields << f;
    // The table was closed above, because its file is rebuilt with fewer fields.
    orv::db::restructureTable(dir.path(), QStringLiteral("Repairs.db"), older);
    repairs.open();
    // Makes sure that the field is really gone, or the test would prove nothing.
    ASSERT_EQ(repairs.findField(QStringLiteral("STAmount")), nullptr);
    for (int mode : {int(mmAll), int(mmMold)})
        expectSameAsAWalk(mode);
    TKVWAreaTotals loaded(kRoom, akArea);
    ASSERT_TRUE(loaded.Load(dir.path()));
    // Guards against an empty pass: two totals of 0 would also agree with each other.
    EXPECT_GT(loaded.GetRCV(ckAll), 0);
    EXPECT_DOUBLE_EQ(loaded.STAmount, 0);
    EXPECT_DOUBLE_EQ(loaded.GetDTIDiff(), 0);
}

// The constructor throws after a single message, and the stored RCV of 5 survives instead of being
// replaced by a wrong 0.
TEST_F(EstimateTotalsTest, AnUnreadableLineItemTableStopsTheBuild)
{
    addArea(10, 1, 0, "Kitchen");
    editRow(estimate, {{"RCV", 5.0}});
    repairs.close();
    writeFile(dir.file(QStringLiteral("Repairs.db")), "not a table");
    orv::ScopedMessageRecorder rec;
    EXPECT_THROW(TKVWEstimate e(&estimate), orv::Exception);
    EXPECT_EQ(rec->texts().size(), 1);
    EXPECT_DOUBLE_EQ(field("RCV"), 5);
}

// Totals built for one estimate are never written into another estimate's row.
TEST_F(EstimateTotalsTest, TotalsStayWithTheirEstimate)
{
    addArea(10, 1, 0, "Kitchen");
    addItem(10, 100, 0);
    appendRow(estimate, {{"UniqueTransaction", 2}, {"EstimateType", 2}, {"RCV", 7.0}});
    ASSERT_TRUE(estimate.findKey({1}));
    TKVWEstimate e(&estimate);
    ASSERT_TRUE(estimate.findKey({2}));
    // The object belongs to estimate 1 while row 2 is current, so nothing may be written: the 7
    // stays.
    e.Retotal();
    EXPECT_DOUBLE_EQ(field("RCV"), 7);
    ASSERT_TRUE(estimate.findKey({1}));
    EXPECT_DOUBLE_EQ(field("RCV"), 100);
}

// A line item without an area is in no area's totals, not even in those of an area
// numbered 0.
TEST_F(EstimateTotalsTest, ALineItemWithoutAnAreaCountsNowhere)
{
    addArea(0, 1, 0, "Entry");
    addItem(0, 10, 0);
    // Area is left blank. Read as a plain number it could pass for 0, and the entry would then
    // show 1010 instead of 10.
    appendRow(repairs, {{"Unique", 500}, {"Scope", 1}, {"Mat_RCV", 1000.0}});
    TKVWEstimate e(&estimate);
    ASSERT_NE(e.FindArea(0), nullptr);
    EXPECT_DOUBLE_EQ(e.FindArea(0)->GetRCV(ckAll), 10);
    EXPECT_DOUBLE_EQ(e.GetRCV(ckAll), 10);
}

// Totals built once are taken again only while they are still that build of the row's
// estimate and nothing they were built from changed since; they are then written into the
// row again as a build would. Any change makes them anew.
TEST_F(EstimateTotalsTest, RenewedTotalsAreKeptOnlyWhileTheirFilesAreUnchanged)
{
    addArea(10, 1, 0, "Kitchen");
    addItem(10, 100, 0);
    appendRow(estimate, {{"UniqueTransaction", 2}, {"EstimateType", 2}, {"Description", "Garage"}});
    struct Case {
        const char *what;
        std::function<void()> change;
        bool kept;
        double rcv;
    };
    // The cases change the same tables one after the other, so the amounts carry on: 100, then
    // 130, then 150 with the added item. The new area is empty and adds nothing, and estimate 2
    // has no areas at all, hence 0.
    const Case cases[] = {
        {"nothing changed", [] {}, true, 100},
        {"a line item changed", [&] { editRow(repairs, {{"Mat_RCV", 130.0}}); }, false, 130},
        {"a line item added", [&] { addItem(10, 20, 0); }, false, 150},
        {"an area added", [&] { addArea(11, 2, 0, "Bath"); }, false, 150},
        {"another build made meanwhile", [&] { ReplaceCurrentEstimate(&estimate); }, false, 150},
        {"the estimate renamed", [&] { editRow(estimate, {{"Description", "Main house"}}); }, false, 150},
        {"another estimate's row current", [&] { ASSERT_TRUE(estimate.findKey({2})); }, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left another row current.
        ASSERT_TRUE(estimate.findKey({1}));
        // The state of the files is noted before the build, so a change made at any time after
        // that counts as one.
        const TKVWEstimateSources sources(dir.path());
        ReplaceCurrentEstimate(&estimate);
        const quint64 build = CurrentEstimate->BuildNumber();
        c.change();
        // Presets a wrong amount that the renewal must correct. The first case keeps its totals in
        // spite of this edit, so a changed RCV in the estimate row does not count as a changed
        // source, whereas a changed description does.
        editRow(estimate, {{"RCV", 1.0}}); // the renewal writes the row again
        EXPECT_EQ(RenewCurrentEstimate(&estimate, build, sources), c.kept);
        ASSERT_NE(CurrentEstimate, nullptr);
        // The number tells whether the old build was kept or a new one made, even where both have
        // the same amounts.
        EXPECT_EQ(CurrentEstimate->BuildNumber() == build, c.kept);
        EXPECT_DOUBLE_EQ(CurrentEstimate->GetRCV(ckAll), c.rcv);
        EXPECT_DOUBLE_EQ(field("RCV"), c.rcv);
    }
    // The TearDown of this fixture does not release the current estimate, so the test does.
    delete CurrentEstimate;
}

TEST_F(EstimateTotalsTest, WaitWindowAboveTwoHundredFiftyItems)
{
    addArea(10, 1, 0, "Kitchen");
    editRow(estimate, {{"Description", "Main house"}});
    for (int i = 0; i < 250; ++i)
        appendRow(repairs, {{"Unique", i + 1}, {"Area", 10}, {"Scope", 1}, {"Mat_RCV", 1.0}});
    for (int rows : {250, 251}) {
        if (rows == 251)
            appendRow(repairs, {{"Unique", 1000}, {"Area", 10}, {"Scope", 1}, {"Mat_RCV", 1.0}});
        orv::ScopedMessageRecorder rec;
        TKVWEstimate e(&estimate);
        EXPECT_DOUBLE_EQ(field("RCV"), rows);
        const bool shown = std::any_of(rec->shown().begin(), rec->shown().end(), [](const orv::ShownMessage &m) {
            return m.kind == orv::ShownMessage::Wait;
        });
        // The recorder notes waits along with messages, so this tells whether one was shown at all
        // during the build.
        EXPECT_EQ(shown, rows == 251);
        if (rows == 251) {
            EXPECT_EQ(rec->waitCaption(), "Building Estimate Totaller for Main house");
        }
        // No window may be left standing once the constructor has returned.
        EXPECT_FALSE(rec->waitVisible());
    }
    orv::ScopedMessageRecorder rec;
    // The mold totals take in the same 251 rows, and the caption names their kind.
    TKVWEstimate mold(&estimate, mmMold);
    EXPECT_EQ(rec->waitCaption(), "Building Mold Estimate Totaller for Main house");
}

// The mold copies amount to 40 + 10 = 50, with an ACV of 45. The material part of that ACV is 35.
TEST_F(EstimateTotalsTest, MoldTotalsGoToTheSubEstimateRow)
{
    addArea(10, 1, 0, "Kitchen");
    addItem(10, 100, 0, 0, true, 1, 0, {{"MMat_RCV", 40.0}, {"MLab_RCV", 10.0}, {"MMat_DEP", 5.0}});
    editRow(estimate, {{"RCV", 1.0}});

    // Without SubEst.db the mold totals stay in memory, the estimate row is untouched.
    TKVWEstimate inMemory(&estimate, mmMold);
    EXPECT_DOUBLE_EQ(inMemory.GetRCV(ckAll), 50);
    EXPECT_DOUBLE_EQ(field("RCV"), 1);

    const TemplateTable *layout = findTemplateTable(TemplatePlace::Empty, QStringLiteral("SubEst.db"));
    ASSERT_NE(layout, nullptr);
    orv::db::createTable(dir.path(), QStringLiteral("SubEst.db"), templateLayout(*layout));
    orv::db::Table subEst(dir.path(), QStringLiteral("SubEst.db"));
    // The first pass makes the row and the second must find it again, so the count stays at 1.
    for (int pass = 0; pass < 2; ++pass) {
        TKVWEstimate mold(&estimate, mmMold);
        subEst.open();
        ASSERT_EQ(subEst.recordCount(), 1);
        EXPECT_EQ(subEst.fieldByName(QStringLiteral("Description"))->asString(), "Mold Estimate");
        EXPECT_EQ(subEst.fieldByName(QStringLiteral("SubEstimateType"))->asInteger(), 1);
        EXPECT_DOUBLE_EQ(subEst.fieldByName(QStringLiteral("RCV"))->asFloat(), 50);
        EXPECT_DOUBLE_EQ(subEst.fieldByName(QStringLiteral("Mat_ACV"))->asFloat(), 35);
        EXPECT_DOUBLE_EQ(subEst.fieldByName(QStringLiteral("Lab_RCV"))->asFloat(), 10);
        subEst.close();
    }
    // The estimate's own row still has the preset 1 after all the mold builds.
    EXPECT_DOUBLE_EQ(field("RCV"), 1);

    // Any other mode writes nothing and loads nothing.
    TKVWEstimate neither(&estimate, 5);
    EXPECT_DOUBLE_EQ(neither.GetRCV(ckAll), 0);
}

// A closed table gives an object that can be used, with an empty tree and no money, and no
// exception.
TEST_F(EstimateTotalsTest, ClosedEstimateDataSetGivesEmptyTotals)
{
    estimate.close();
    TKVWEstimate e(&estimate);
    EXPECT_EQ(e.Tree()->NodeCount(), 0);
    EXPECT_DOUBLE_EQ(e.GetRCV(ckAll), 0);
}

} // namespace
