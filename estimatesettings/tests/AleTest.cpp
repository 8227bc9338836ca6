/*
 * Tests the additional living expense worksheet in two layers. ComputeAleClaimFigures() is run
 * over a table of numbers, and TForm_ALE is driven through its controls and handlers on real
 * tables. The fixture stores two categories and one coverage; a test then opens the estimate with
 * openAle(), adds its starting items and calls the fixture's show(), which creates the page, so
 * those rows must be there first. Results are read from the labels and EstimateTable or, for what
 * has to be saved, from tables opened afresh.
 */
#include "estimatesettings/Ale.h"
#include "estimatesettings/tests/SettingsFixture.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <iostream>

namespace {

using orv::test::FieldValues;
using orv::test::SettingsTest;

// The id of the worksheet's own estimate; rows with another id must not count.
constexpr int kAle = 7;

// Opens a table of its own for the one row and lets it go on return, so no handle stays open
// beside the page's.
void appendRow(const QString &folder, const QString &table, FieldValues values)
{
    orv::db::Table t(folder, table);
    t.open();
    orv::test::appendRow(t, values);
}

// ---------------------------------------------------------------- the claim figures

struct FiguresCase {
    const char *name;
    bool applies;
    // The inputs besides `applies`, in the order of the arguments; the next two lines hold the
    // expected results.
    double limit, deductible, difference, payment;
    double total, deduction, overLimit;
    bool overCaption;
};

class AleFigures : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(AleFigures, TotalDeductionAndCaption)
{
    const FiguresCase &c = GetParam();
    const AleClaimFigures f = ComputeAleClaimFigures(c.applies, c.limit, c.deductible, c.difference, c.payment);
    EXPECT_DOUBLE_EQ(f.total, c.total);
    EXPECT_DOUBLE_EQ(f.deduction, c.deduction);
    EXPECT_DOUBLE_EQ(f.overLimit, c.overLimit);
    EXPECT_EQ(f.overLimitCaption, c.overCaption);
}

// With coverage, the deductible and the payment come off the difference, and the result is kept
// between 0 and the limit: 800 - 100 = 700 is capped at 500 with 200 over, 600 - 100 = 500 is
// exactly at the limit and not over, and 150 - 200 becomes 0. A limit of 0 sets no cap. Without
// coverage only the payment comes off, 800 - 50 = 750, and the total may fall below 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AleFigures,
    ::testing::Values(
        FiguresCase{"NoCoverageMayBeNegative", false, 500, 100, 0, 100, -100, 100, 0, false},
        FiguresCase{"NoCoverageIgnoresLimitAndDeductible", false, 500, 100, 800, 50, 750, 50, 0, false},
        FiguresCase{"LimitZeroNeverCaps", true, 0, 100, 1000000, 0, 999900, 100, 0, false},
        FiguresCase{"OverLimit", true, 500, 100, 800, 0, 500, 100, 200, true},
        FiguresCase{"AtLimitIsNotOver", true, 500, 100, 600, 0, 500, 100, 0, false},
        FiguresCase{"FloorAtZeroWithCoverage", true, 500, 100, 150, 100, 0, 200, 0, false},
        FiguresCase{"WithinLimit", true, 500, 100, 400, 50, 250, 150, 0, false}),
    [](const ::testing::TestParamInfo<FiguresCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the worksheet

class AleWorksheet : public SettingsTest {
protected:
    std::unique_ptr<TForm_ALE> page;
    QTreeWidget tree;
    QTreeWidgetItem *node = nullptr;
    int coverageId = 0;

    void SetUp() override
    {
        SettingsTest::SetUp();
        // The tree owns the node; the test keeps the pointer only to read its text.
        node = new QTreeWidgetItem(&tree, {QStringLiteral("Living Expenses")});
        tree.setCurrentItem(node);
        claims->first();
        appendRow(claimDir, QStringLiteral("ALECATS.DB"), {{"CatID", 1}, {"Category", QStringLiteral("Housing")}});
        appendRow(claimDir, QStringLiteral("ALECATS.DB"), {{"CatID", 2}, {"Category", QStringLiteral("Food")}});
        // Starts out in use, so a worksheet that does not hold this coverage has none to choose.
        // Its limit of 500 and deductible of 100 are those of the figures above.
        appendRow(claimDir, QStringLiteral("Coverage.db"),
                  {{"Description", QStringLiteral("Loss of Use")}, {"Title", QStringLiteral("D")},
                   {"LimitAmount", 500.0}, {"DeductibleType", 1}, {"DeductibleAmount", 100.0}, {"InUse", true}});
        // The id is not among the values given for the row, so it is read back from the table.
        orv::db::Table coverage(claimDir, QStringLiteral("Coverage.db"));
        coverage.open();
        coverageId = coverage.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    }
    void TearDown() override
    {
        // The messages shown during the test often explain a failure, so they are printed then.
        if (HasFailure())
            std::cerr << messages->texts().join(QLatin1Char('|')).toStdString() << std::endl;
        // Members are destroyed in reverse order, which would take the tree before the page that
        // was given it; the page is therefore released here.
        page.reset();
        SettingsTest::TearDown();
    }

    void openAle(FieldValues more = {})
    {
        openEstimate({{"UniqueTransaction", kAle}, {"EstimateType", 10}, {"OrigEstType", 10},
                      {"Description", QStringLiteral("Living Expenses")}});
        // What differs from test to test is written over the opened row, before the page reads it.
        if (more.size() > 0)
            orv::test::editRow(*EstimateTable, more);
    }
    void item(int cat, int est, double normal, double actual)
    {
        appendRow(claimDir, QStringLiteral("AleItems.db"),
                  {{"CatID", cat}, {"EstID", est}, {"Title", QStringLiteral("Item")}, {"Normal", normal}, {"Actual", actual}});
    }
    // Creates the page but does not make it visible; only the test of the keys needs a real
    // window.
    void show(int id = kAle)
    {
        page.reset(TForm_ALE::CreateForEstimate(nullptr, claimDir, id, QStringLiteral("Estimate.db"), &tree));
    }
    QString text(const char *name) const { return page->findChild<QLabel *>(QLatin1String(name))->text(); }
    double claimed()
    {
        // A fresh table shows what was saved to the claim and not what an open table still holds.
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        return t.fieldByName(QStringLiteral("ALE_CLAIM"))->asFloat();
    }
    bool coverageInUse()
    {
        orv::db::Table t(claimDir, QStringLiteral("Coverage.db"));
        t.open();
        return t.fieldByName(QStringLiteral("InUse"))->asBoolean();
    }
};

TEST_F(AleWorksheet, NoItemsShowZeroAndAdvancesGoNegativeWithoutCoverage)
{
    openAle({{"Payment", 100.0}});
    show();
    EXPECT_EQ(text("LActual"), "$0.00");
    EXPECT_EQ(text("LNormal"), "$0.00");
    EXPECT_EQ(text("LDifference"), "$0.00");
    // No items and a payment of 100 give 0 - 100; a negative amount is shown in brackets.
    EXPECT_EQ(text("LTotal"), "($100.00)");
    EXPECT_EQ(text("LTotalCaption"), "Total A.L.E.:");
    page->FormClose();
    EXPECT_DOUBLE_EQ(claimed(), -100);
}

TEST_F(AleWorksheet, TotalsCountEveryCategoryButNotTemplatesOrOtherEstimates)
{
    openAle();
    item(1, kAle, 100, 300);
    item(2, kAle, 50, 80);
    item(1, -1, 1000, 1000);  // a template item
    item(1, 99, 1000, 1000);  // another estimate's
    show();
    // The grid is limited to the chosen category, while the sums below take in both: 300 + 80 =
    // 380 actual, 100 + 50 = 150 normal, 230 between them.
    EXPECT_EQ(page->wwDBGrid1->model()->rowCount(), 1); // one category shown
    EXPECT_DOUBLE_EQ(EstimateTable->fieldByName(QStringLiteral("RCV"))->asFloat(), 380);
    EXPECT_DOUBLE_EQ(EstimateTable->fieldByName(QStringLiteral("NonRecoverable"))->asFloat(), 150);
    EXPECT_DOUBLE_EQ(EstimateTable->fieldByName(QStringLiteral("ACV"))->asFloat(), 230);
    EXPECT_EQ(text("LEstimate"), "$230.00");
    page->LUCats->setCurrentIndex(1);
    // The handler is called directly, so the test does not depend on the signal it is connected
    // to.
    page->LUCatsChange(1);
    EXPECT_EQ(page->wwDBGrid1->model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(page->TblAleItems()->fieldByName(QStringLiteral("Actual"))->asFloat(), 80);
}

TEST_F(AleWorksheet, AppliedCoverageIsReleasedWhileOpenAndCapsTheTotal)
{
    openAle({{"ApplyCoverage", true}, {"Coverage", coverageId}});
    item(1, kAle, 100, 900);
    show();
    // The page frees its coverage while it is open, which keeps it among those that can be chosen,
    // and takes it again on closing.
    EXPECT_FALSE(coverageInUse());
    EXPECT_TRUE(page->DBCheckBox1->isEnabled());
    EXPECT_TRUE(page->wwCoverageLookup->isEnabled());
    EXPECT_EQ(text("LDeduction"), "$100.00");
    // 900 - 100 = 800, less the deductible of 100 is 700; the limit cuts it to 500 and leaves 200
    // over.
    EXPECT_EQ(text("LTotal"), "$500.00");
    EXPECT_EQ(text("LTotalCaption"), "Total A.L.E. (Over Limit):");
    EXPECT_DOUBLE_EQ(page->Figures().overLimit, 200);
    page->FormClose();
    EXPECT_TRUE(coverageInUse());
    EXPECT_DOUBLE_EQ(claimed(), 500);
}

TEST_F(AleWorksheet, UncheckingApplyCoverageRecomputes)
{
    openAle({{"ApplyCoverage", true}, {"Coverage", coverageId}});
    item(1, kAle, 100, 900);
    show();
    page->DBCheckBox1->click();
    EXPECT_FALSE(EstimateTable->fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean());
    EXPECT_FALSE(page->wwCoverageLookup->isEnabled());
    // Without the coverage neither deductible nor limit counts, so the whole difference of 800
    // stands.
    EXPECT_EQ(text("LTotal"), "$800.00");
    EXPECT_EQ(text("LTotalCaption"), "Total A.L.E.:");
}

TEST_F(AleWorksheet, DeletedCoverageRowClearsApplyCoverage)
{
    // 42 is the id of no coverage row, as if the coverage had been deleted since it was chosen.
    openAle({{"ApplyCoverage", true}, {"Coverage", 42}});
    show();
    EXPECT_FALSE(EstimateTable->fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean());
    page->FormClose();
    // The cleared flag must be in the file as well, not just in the open row.
    orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
    t.open();
    EXPECT_FALSE(t.fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean());
}

TEST_F(AleWorksheet, NoFreeCoverageDisablesApplyCoverage)
{
    openAle();
    show();
    // The only coverage is in use and this estimate does not hold it.
    EXPECT_FALSE(page->DBCheckBox1->isEnabled());
}

TEST_F(AleWorksheet, MissingEstimateRowIsReadOnlyAndWritesNothing)
{
    // Another estimate is current: the worksheet must not take it for its own.
    openEstimate({{"UniqueTransaction", 3}, {"EstimateType", 2}, {"OrigEstType", 2}, {"Description", QStringLiteral("Dwelling")},
                  {"RCV", 1234.0}});
    // Asks for estimate 7 while row 3 is the current one.
    show(kAle);
    EXPECT_TRUE(messages->texts().contains(QStringLiteral("Can not find ALE 7")));
    EXPECT_TRUE(page->bReadOnly());
    EXPECT_FALSE(page->EstimateFound());
    page->FormClose();
    orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
    t.open();
    // Closing must leave the other estimate's amount and the claim figure alone.
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("RCV"))->asFloat(), 1234);
    EXPECT_DOUBLE_EQ(claimed(), 0);
}

TEST_F(AleWorksheet, NewItemTakesTheCategoryAndEstimateAndRetotals)
{
    openAle();
    show();
    orv::db::Table *items = page->TblAleItems();
    items->append();
    // The page fills in the category and the estimate of a new row; without them the item would
    // belong to no list and no total.
    EXPECT_EQ(items->fieldByName(QStringLiteral("CatID"))->asInteger(), 1);
    EXPECT_EQ(items->fieldByName(QStringLiteral("EstID"))->asInteger(), kAle);
    EXPECT_DOUBLE_EQ(items->fieldByName(QStringLiteral("Normal"))->asFloat(), 0);
    items->fieldByName(QStringLiteral("Title"))->setAsString(QStringLiteral("Motel"));
    items->fieldByName(QStringLiteral("Actual"))->setAsFloat(75);
    // A changed amount only starts the timer, and the totals follow when it fires. The test calls
    // the handler itself instead of waiting, and the handler stops the timer.
    EXPECT_TRUE(page->Timer1->isActive());
    page->Timer1Timer();
    EXPECT_FALSE(page->Timer1->isActive());
    EXPECT_EQ(text("LActual"), "$75.00");
    EXPECT_EQ(text("LTotal"), "$75.00");
}

TEST_F(AleWorksheet, TypedCategoryIsAppendedAndChosen)
{
    openAle();
    item(1, kAle, 1, 1);
    show();
    page->LUCatsNotInList(QStringLiteral("Laundry"));
    orv::db::Table cats(claimDir, QStringLiteral("ALECATS.DB"));
    cats.open();
    // The two categories of the fixture and the new one.
    EXPECT_EQ(cats.recordCount(), 3);
    EXPECT_TRUE(cats.locate(QStringLiteral("Category"), {QStringLiteral("Laundry")}));
    EXPECT_GT(cats.fieldByName(QStringLiteral("CatID"))->asInteger(), 0);
    EXPECT_EQ(page->LUCats->currentText(), "Laundry");
    // The new category is the chosen one and has no items yet, so the grid is empty.
    EXPECT_EQ(page->wwDBGrid1->model()->rowCount(), 0);
    // A known name only chooses it.
    page->LUCatsNotInList(QStringLiteral("housing"));
    // The name is found whatever its capitals, and the box shows the stored spelling.
    EXPECT_EQ(page->LUCats->currentText(), "Housing");
    EXPECT_EQ(page->wwDBGrid1->model()->rowCount(), 1);
}

TEST_F(AleWorksheet, TitleRenamesTheNodeUnlessEmpty)
{
    openAle();
    show();
    page->DBEdit1Change(QStringLiteral("Motel Stay"));
    EXPECT_EQ(node->text(0), "Motel Stay");
    page->DBEdit1Change(QString());
    EXPECT_EQ(node->text(0), "Motel Stay");
}

TEST_F(AleWorksheet, CtrlTabLeavesTheGridAndPostsTheItem)
{
    openAle();
    item(1, kAle, 0, 10);
    show();
    page->show();
    page->activateWindow();
    // Keyboard focus needs an active window, so the test waits for it before it touches the grid.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->wwDBGrid1->setFocus();
    ASSERT_TRUE(page->wwDBGrid1->hasFocus());
    // An edit is left pending, so that the key has something to post.
    page->TblAleItems()->edit();
    page->TblAleItems()->fieldByName(QStringLiteral("Actual"))->setAsFloat(40);
    QTest::keyClick(page->wwDBGrid1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(page->wwDBGrid1->hasFocus());
    // Browse means that no edit is pending any more: leaving the grid posted the 40 and the label
    // followed.
    EXPECT_EQ(page->TblAleItems()->state(), orv::db::DataSetState::Browse);
    EXPECT_EQ(text("LActual"), "$40.00");
    page->wwDBGrid1->setFocus();
    // Shift with Tab arrives in Qt as the Backtab key, so the way back is tested with that key.
    QTest::keyClick(page->wwDBGrid1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(page->wwDBGrid1->hasFocus());
}

} // namespace
