// The total pages: the money text, the fill of both layouts, the buttons and the
// double-click map, the breakout pages and the contractor layouts, driven headless.
#include "totals/ContractorTotals.h"
#include "totals/TMpage.h"
#include "totals/TNpage.h"
#include "totals/TotalPageServices.h"
#include "totals/Tpage.h"

#include "appcore/DocumentForms.h"
#include "appcore/tests/TestEdition.h"
#include "areas/MTCom1.h"
#include "areas/tests/AreaFixture.h"
#include "controls/ModalRunner.h"
#include "estimatesettings/Opcalc.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "pricing/tests/PricingFixture.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/TextFit.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// ---------------------------------------------------------------- the money text

struct MoneyCase {
    // The amount is rounded to cents before the sign is chosen: -0.004 rounds to zero and must
    // read "$ 0.00", not "($ 0.00)", while -0.01 is the first amount to get parentheses.
    double value;
    const char *text;
};

class TotalMoneyTextTest : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(TotalMoneyTextTest, WritesDollarsOrParenthesesWithoutSeparators)
{
    EXPECT_EQ(TotalMoneyText(GetParam().value), QLatin1String(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, TotalMoneyTextTest,
                         ::testing::Values(MoneyCase{0, "$ 0.00"}, MoneyCase{-0.004, "$ 0.00"},
                                           MoneyCase{-0.01, "($ 0.01)"}, MoneyCase{1234.5, "$ 1234.50"},
                                           MoneyCase{-500, "($ 500.00)"}, MoneyCase{0.005, "$ 0.01"}));

// ---------------------------------------------------------------- the page

class TotalPageFixture : public AreaFixture {
protected:
    // Reset explicitly in TearDown, while the tables and folders set up by AreaFixture still
    // exist.
    std::unique_ptr<TPFTotalPage> page;
    orv::ScopedMessageRecorder messages;
    // SetModalRunner hands back the runner it replaces. It is kept here so that TearDown can put
    // it back, even when a test has installed a runner of its own in the meantime.
    orv::controls::ModalRunner previousRunner;
    QStringList dialogs; // window titles of the modal screens run

    // The answers of "Job Cost" without a database, without a GMT, without line items and
    // with everything in place.
    QStringList jobCostAnswers()
    {
        // The four clicks build on one another: nothing selected, then a database, then a GMT,
        // then one item. Each step removes just the obstacle the previous click reported, so the
        // result also fixes the order in which the page checks its conditions.
        openPage();
        TKVWDBRegistry registry(root.file("Databases"), QString(), QString(), QString(), QString());
        DBRegistry = &registry;
        // DBRegistry is a global that points at a local here. The guard is declared after the
        // registry, so it runs first on the way out and clears the pointer before the registry is
        // destroyed.
        const auto restore = qScopeGuard([] { DBRegistry = nullptr; });
        QStringList opened;
        TotalPageScreens screens;
        screens.jobCost = [&opened](QWidget *, orv::db::Table *, const QString &) { opened << "the job cost calculator"; };
        SetTotalPageScreens(screens);
        messages->clear();
        page->SB_MTJobCstClick();
        registry.DatabaseSelected = true;
        page->SB_MTJobCstClick();
        registry.GMTSelected = true;
        page->SB_MTJobCstClick();
        addItem(10);
        page->SB_MTJobCstClick();
        // Messages come first and opened screens last by construction, not by time. A calculator
        // opened too early would show up as an extra entry at the end of the list.
        return messages->texts() + opened;
    }

    void SetUp() override
    {
        AreaFixture::SetUp();
        // Modal screens never wait for a user: the runner notes the title, closes the dialog with
        // OK and returns at once. Tests that must type or click inside a dialog install their own
        // runner after this one.
        previousRunner = orv::controls::SetModalRunner([this](QDialog &d) {
            dialogs << d.windowTitle();
            d.done(orv::mrOk);
            return int(orv::mrOk);
        });
        // Pages of the tests run no audit review unless a test registers the checks.
        SetTotalPageScreens({});
        // The items of the tests are added with addItem(10, ...), so they rely on this area being
        // there.
        addArea(10, "Kitchen", 1, 0);
    }
    void TearDown() override
    {
        // The page goes first, before the screens, the contractor layouts and the base fixture it
        // may still use are taken down.
        page.reset();
        SetTotalPageScreens({});
        // Undoes RegisterContractorTotalPages of the contractor fixture. The registration is
        // global and would otherwise carry the contractor layouts into the tests that follow.
        SetContractorTotalPages({});
        orv::controls::SetModalRunner(previousRunner);
        AreaFixture::TearDown();
    }
    void setEstimate(RowValues values)
    {
        // Only a table in Browse needs edit(). The post at the end leaves the row saved, which is
        // why the tests call this before openPage and use refill once a page holds the table in
        // Edit.
        if (estimate->state() == orv::db::DataSetState::Browse)
            estimate->edit();
        for (const auto &[name, value] : values)
            estimate->fieldByName(name)->setValue(value);
        estimate->post();
    }
    void openPage(bool readOnly = false)
    {
        // The estimate is built before the page is created, so items, excluded trades and estimate
        // fields should be in place by then. A kind set later would miss the choice of the layout.
        build();
        page.reset(TPFTotalPage::CreateForEstimate(nullptr, readOnly));
        // A fixed size gives the width checks of columns and buttons the same ground in each test.
        page->resize(800, 500);
    }
    // Sets the money of the estimate row while the page is open and refills.
    void refill(RowValues values)
    {
        // There is no edit() and no post() here: the open page keeps the estimate in Edit, and the
        // fill reads the values from the unposted row. Fields that are not named keep what an
        // earlier refill gave them.
        for (const auto &[name, value] : values)
            estimate->fieldByName(name)->setValue(value);
        FillTotalPage(page.get());
    }
    // Column first, then row, as GetCell takes them. setCurrentCell, used by the double-click
    // tests, takes the row first.
    QString cell(int col, int row) const { return page->TPage->GetCell(col, row); }
    QStringList row(int r) const { return {cell(0, r), cell(1, r), cell(2, r), cell(3, r)}; }
    QPushButton *button(const char *name) const { return page->findChild<QPushButton *>(QLatin1String(name)); }
    // The shown buttons from left to right, by caption.
    QStringList shownButtons() const
    {
        QList<QPushButton *> shown;
        // isHidden() asks whether the button itself was hidden, so a button of the layout counts
        // even while the page around it is not on screen.
        for (QPushButton *b : page->Panel1->findChildren<QPushButton *>())
            if (!b->isHidden())
                shown << b;
        // findChildren follows the order of the object tree, which says nothing about the place on
        // the panel, so the buttons are sorted by their x position.
        std::sort(shown.begin(), shown.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        QStringList out;
        for (QPushButton *b : shown)
            out << b->text();
        return out;
    }
    void excludeTrade(int trade, int subtrade)
    {
        // The row must carry the same Trade and Subtrade as the items it is to exclude. It goes
        // into Trades.db, which the fill reads, so it has to be written before the page is opened.
        auto t = openClaimTable("Trades.db");
        addRow(*t, {{"EstimateID", 1}, {"Trade", trade}, {"Subtrade", subtrade}, {"IsExcluded", true}});
    }
    // Creates an empty SubEst.db from its template layout. The breakout pages have no amounts
    // without this table. A failed ASSERT returns from this helper only, and the calling test goes
    // on.
    void makeSubEst()
    {
        const TemplateTable *layout = findTemplateTable(TemplatePlace::Empty, QStringLiteral("SubEst.db"));
        ASSERT_NE(layout, nullptr);
        orv::db::createTable(claimDir, QStringLiteral("SubEst.db"), templateLayout(*layout));
    }
};

// Building layout: the walk of the estimate row into the final totals.
struct BuildingCase {
    const char *name;
    // Entered as positive amounts. Salvage and deductible are subtracted by the page and rp is
    // added, so the test negates the first two for the expected cells.
    double salvage, userDeductible, rp;
    // 2 gives the building layout and 8 the same rows with APS captions; 9 selects the contents
    // layout in the other tests.
    int origType;
    QStringList finalRow;
};

// The fixture also serves plain TEST_F tests, so the parameter is mixed in through
// WithParamInterface here instead of being part of TotalPageFixture.
class TotalPageBuildingFill : public TotalPageFixture, public ::testing::WithParamInterface<BuildingCase> {};

// Follows one set of amounts down the grid. Items, overhead and profit make 1000 + 100 + 100 =
// 1200 in row 9, and add-ons and tax bring it to 1275 in row 14. The Difference column joins the
// recoverable and nonrecoverable parts, 60 + 40 and then 6 + 4, to 110.
TEST_P(TotalPageBuildingFill, WalksFromItemsToFinalTotals)
{
    const BuildingCase &c = GetParam();
    setEstimate({{"OrigEstType", c.origType}});
    addItem(10, {{"Mat_RCV", 1000.0}});
    openPage();
    // The money is written straight into the row after opening, so the expected figures depend on
    // these numbers and not on how the totals are worked out from the item. The two OR flags go
    // with the user amounts for salvage and deductible.
    refill({{"RCV", 1000.0}, {"Recoverable", 60.0}, {"Nonrecoverable", 40.0}, {"ACV", 900.0},
            {"O_RCV", 100.0}, {"O_REC", 6.0}, {"O_NON", 4.0}, {"O_ACV", 90.0},
            {"P_RCV", 100.0}, {"P_REC", 0.0}, {"P_NON", 0.0}, {"P_ACV", 100.0},
            {"ADD_RCV", 50.0}, {"ADD_REC", 0.0}, {"ADD_NON", 0.0}, {"ADD_ACV", 50.0},
            {"ST_RCV", 25.0}, {"ST_REC", 0.0}, {"ST_NON", 0.0}, {"ST_ACV", 25.0},
            {"ORSalvage", true}, {"UserSalvage", c.salvage}, {"ORDeductible", true},
            {"UserDeductible", c.userDeductible}, {"RemovalProtection", c.rp}});
    EXPECT_EQ(row(0), QStringList({"Description", "RCV", "Difference", "ACV"}));
    EXPECT_EQ(row(1), QStringList({"Repair Item Totals", "$ 1000.00", "$ 100.00", "$ 900.00"}));
    EXPECT_EQ(row(2), QStringList({" ", " ", " ", " "}));
    // GetCell returns the stored text, so the doubled ampersand is expected as it stands. Without
    // excluded trades the row still shows zeros rather than blanks.
    EXPECT_EQ(row(3), QStringList({"Less Excluded O&&P Trade(s)", "$ 0.00", "$ 0.00", "$ 0.00"}));
    EXPECT_EQ(row(9), QStringList({"Estimate Totals With O&&P", "$ 1200.00", "$ 110.00", "$ 1090.00"}));
    EXPECT_EQ(row(14), QStringList({"Estimate Grand Totals", "$ 1275.00", "$ 110.00", "$ 1165.00"}));
    // Both sides go through TotalMoneyText, so this checks sign and place of the amount. The
    // wording itself is covered by TotalMoneyTextTest.
    EXPECT_EQ(row(16).mid(1), QStringList({TotalMoneyText(-c.salvage), " ", TotalMoneyText(-c.salvage)}));
    EXPECT_EQ(row(17).mid(1), QStringList({TotalMoneyText(-c.userDeductible), " ", TotalMoneyText(-c.userDeductible)}));
    EXPECT_EQ(row(18).mid(1), QStringList({TotalMoneyText(c.rp), " ", TotalMoneyText(c.rp)}));
    // Salvage, deductible and rp change RCV and ACV alike and leave the Difference alone, hence
    // 110 in each of the cases.
    EXPECT_EQ(row(20), c.finalRow);
}

// Plain: RCV 1275 - 75 - 200 + 10 = 1010 and ACV 1165 - 75 - 200 + 10 = 900. DeductibleFloor: 1275
// - 5000 is cut to 0, then 30 is added. SalvageBeyondTotals: 1275 - 2000 = -725 passes the salvage
// step, the deductible step cuts it to 0, and 5 is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalPageBuildingFill,
    ::testing::Values(
        BuildingCase{"Plain", 75, 200, 10, 2, {"BUILDING FINAL TOTALS", "$ 1010.00", "$ 110.00", "$ 900.00"}},
        // A deductible beyond the totals leaves exactly the removal and protection.
        BuildingCase{"DeductibleFloor", 0, 5000, 30, 2, {"BUILDING FINAL TOTALS", "$ 30.00", "$ 110.00", "$ 30.00"}},
        // The salvage is not floored by itself, but the deductible step floors what is left.
        BuildingCase{"SalvageBeyondTotals", 2000, 0, 5, 2, {"BUILDING FINAL TOTALS", "$ 5.00", "$ 110.00", "$ 5.00"}},
        BuildingCase{"APS", 0, 0, 0, 8, {"APS FINAL TOTALS", "$ 1275.00", "$ 110.00", "$ 1165.00"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The excluded 200 leaves the base on which overhead and profit are figured and returns after
// them: 1200 - 200 = 1000 in row 4, then 200 again in row 7. Only the item with trade 3 and
// subtrade 2 matches the excluded row.
TEST_F(TotalPageFixture, ExcludedTradesAreTakenOutAndAddedBack)
{
    addItem(10, {{"Mat_RCV", 1000.0}, {"Trade", 1}, {"Subtrade", 0}});
    addItem(10, {{"Mat_RCV", 200.0}, {"Trade", 3}, {"Subtrade", 2}});
    excludeTrade(3, 2);
    openPage();
    EXPECT_EQ(row(3).mid(1), QStringList({"($ 200.00)", "$ 0.00", "($ 200.00)"}));
    EXPECT_EQ(row(4), QStringList({"Subtotal for O&&P Calculation", "$ 1000.00", "$ 0.00", "$ 1000.00"}));
    EXPECT_EQ(row(7).mid(1), QStringList({"$ 200.00", "$ 0.00", "$ 200.00"}));
}

// The excluded 100 is shown without parentheses but is still subtracted: 600 - 100 = 500 in row 4.
// The final figure is 600 + 30 tax - 100 deductible = 530, and the 999 of add-ons would stand out
// at once if it were counted.
TEST_F(TotalPageFixture, ContentsShowsExcludedCategoriesPositiveAndBlanksRowsWithoutOverheadAndProfit)
{
    setEstimate({{"OrigEstType", 9}});
    addItem(10, {{"Mat_RCV", 500.0}, {"Trade", 2}, {"Subtrade", 1}});
    addItem(10, {{"Mat_RCV", 100.0}, {"Trade", 4}, {"Subtrade", 0}});
    excludeTrade(4, 0);
    openPage();
    // One row fewer than the building layout, as there is no add-ons row. The rows from sales tax
    // down therefore sit one higher, which the double-click cases rely on too.
    ASSERT_EQ(page->TPage->RowCount(), 20);
    refill({{"RCV", 600.0}, {"ACV", 600.0}, {"O_RCV", 0.0}, {"P_RCV", 0.0}, {"ST_RCV", 30.0}, {"ST_ACV", 30.0},
            {"ADD_RCV", 999.0}, {"ORDeductible", true}, {"UserDeductible", 100.0}});
    EXPECT_EQ(row(1), QStringList({"Inventory Totals", "$ 600.00", "$ 0.00", "$ 600.00"}));
    EXPECT_EQ(row(3), QStringList({"Less Excluded O&&P Categories", "$ 100.00", "$ 0.00", "$ 100.00"}));
    EXPECT_EQ(row(4).mid(1), QStringList({"$ 500.00", "$ 0.00", "$ 500.00"}));
    // Rows 5 and 6 are overhead and profit, and row 9 is the total that includes them. With both
    // amounts at zero that total would only repeat the items, so all three are blank.
    for (int r : {5, 6, 9})
        EXPECT_EQ(row(r), QStringList({" ", " ", " ", " "})) << r;
    // The add-ons are neither shown nor added.
    EXPECT_EQ(row(13), QStringList({"Gross Contents Loss", "$ 630.00", "$ 0.00", "$ 630.00"}));
    EXPECT_EQ(row(19), QStringList({"CONTENTS FINAL TOTALS", "$ 530.00", "$ 0.00", "$ 530.00"}));
    // With overhead the rows come back with the possessive captions.
    refill({{"O_RCV", 60.0}, {"O_ACV", 60.0}});
    // Overhead alone brings back its own row and the total of row 9, 600 + 60 = 660. Profit is
    // still zero, so row 6 stays blank: each of the two rows depends on its own amount.
    EXPECT_EQ(row(5), QStringList({"General Contractor's Overhead", "$ 60.00", "$ 0.00", "$ 60.00"}));
    EXPECT_EQ(row(6), QStringList({" ", " ", " ", " "}));
    EXPECT_EQ(row(9), QStringList({"Contents Estimate with O&&P", "$ 660.00", "$ 0.00", "$ 660.00"}));
}

// The page holds two things for as long as it is open: the estimate row in Edit, so that the
// settings screens can write to it, and the format objects attached to grid cells. FormClose must
// give up both.
TEST_F(TotalPageFixture, KeepsTheEstimateInEditAndFreesItsFormatsOnClose)
{
    openPage();
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
    // Formats are looked for in the first column, at the top and the bottom row of the layout. An
    // amount cell such as column 1, row 1 carries none of its own.
    EXPECT_NE(page->TPage->Objects(0, 0), nullptr);
    EXPECT_NE(page->TPage->Objects(0, 20), nullptr);
    EXPECT_EQ(page->TPage->Objects(1, 1), nullptr);
    page->show();
    // The designed sizes in the desktop font's measure; a row never lower than its text.
    EXPECT_EQ(page->TPage->RowHeights(5), TotalRowHeight(*page->TPage));
    EXPECT_GE(page->TPage->RowHeights(5), ScaleY(17));
    EXPECT_GE(page->TPage->RowHeights(5), QFontMetrics(page->TPage->font()).height());
    EXPECT_EQ(page->TPage->ColWidths(1), ScaleX(86));
    // The caption column takes what the three amount columns of 86 leave, 3 * 86 = 258, less 5 for
    // the edge.
    EXPECT_EQ(page->TPage->ColWidths(0), page->TPage->width() - 5 - ScaleX(258));
    page->FormClose();
    EXPECT_EQ(page->GridFrame().FormatCount(), 0);
    EXPECT_EQ(page->TPage->Objects(0, 0), nullptr);
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
}

// The item gives 400 in the grid and the row is then set to 999. If the fill wrote any item total
// before it opened Trades.db, cell (1, 1) would show 999 instead of the old amount.
TEST_F(TotalPageFixture, AFillThatCannotOpenTradesStopsSilentlyAndKeepsTheGrid)
{
    addItem(10, {{"Mat_RCV", 400.0}});
    openPage();
    // The name is compared without regard to case, since the file in the claim folder need not be
    // spelled as here. The removal is asserted: with the table still there the test would prove
    // nothing.
    for (const QString &name : QDir(claimDir).entryList(QDir::Files)) {
        if (name.compare(QLatin1String("Trades.db"), Qt::CaseInsensitive) == 0) {
            ASSERT_TRUE(QFile::remove(QDir(claimDir).filePath(name)));
        }
    }
    estimate->fieldByName("RCV")->setValue(999.0);
    messages->clear();
    try {
        FillTotalPage(page.get());
        // Reached only when no exception was thrown.
        ADD_FAILURE() << "the fill went on without Trades.db";
    } catch (const orv::Exception &e) {
        // A silent exception stops the fill without a report of its own; the user learns the
        // reason from the message checked below.
        EXPECT_TRUE(e.isSilent());
    }
    EXPECT_FALSE(messages->texts().isEmpty());
    EXPECT_EQ(cell(1, 1), QStringLiteral("$ 400.00"));
}

// ---------------------------------------------------------------- buttons

struct ButtonCase {
    const char *name;
    int origType;
    // trackMold adds the two breakout buttons, and flood puts "Protect" where "Non-Ded" stands
    // otherwise. readOnly changes which buttons are enabled, not which are shown.
    bool trackMold, flood, readOnly;
    QStringList shown;
};

class TotalPageButtons : public TotalPageFixture, public ::testing::WithParamInterface<ButtonCase> {};

// Checks three things on one page: which buttons are shown and in what order, which are enabled,
// and where they stand. The page has to be shown first, since the positions are measured on the
// laid-out panel.
TEST_P(TotalPageButtons, LayOutByKindBreakoutAndPolicy)
{
    const ButtonCase &c = GetParam();
    setEstimate({{"OrigEstType", c.origType}, {"TrackMold", c.trackMold}, {"ClmBrkOut", "Mold"}});
    if (c.flood)
        setClaim({{"TypeOfPolicy", "FLOOD"}});
    openPage(c.readOnly);
    page->show();
    EXPECT_EQ(shownButtons(), c.shown);
    for (QPushButton *b : page->Panel1->findChildren<QPushButton *>()) {
        if (b->isHidden())
            continue;
        // These only look at the estimate, so they keep working on a read-only page. The other
        // shown buttons are expected to be disabled there, "Help" included.
        const bool kept = b->text() == "Audit" || b->text() == "BrkOut" || b->text() == "NonBOut";
        EXPECT_EQ(b->isEnabled(), !c.readOnly || kept) << b->text().toStdString();
    }
    // Side by side, each as wide as its caption, and "Help" at the right end.
    QList<QPushButton *> row;
    // "Help" is left out of the row because it is placed from the right edge and has its own check
    // below.
    for (QPushButton *b : page->Panel1->findChildren<QPushButton *>())
        if (!b->isHidden() && b != button("HelpBtn"))
            row << b;
    std::sort(row.begin(), row.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
    int left = ScaleX(2);
    for (QPushButton *b : row) {
        EXPECT_EQ(b->x(), left) << b->text().toStdString();
        EXPECT_GE(b->width(), orv::TextFitSize(b).width()) << b->text().toStdString();
        // QRect::right() is the last pixel inside the button, so 1 is added to get past it. With
        // no scaling, a button at 2 that is 50 wide ends at 51, and the next one starts at 52 + 2
        // = 54.
        left = b->geometry().right() + 1 + ScaleX(2);
    }
    QPushButton *help = button("HelpBtn");
    // On a panel too narrow for the row, "Help" follows the last button instead of covering it.
    EXPECT_EQ(help->x(), std::max(left, page->Panel1->width() - help->width() - ScaleX(2)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TotalPageButtons,
    ::testing::Values(
        ButtonCase{"Building", 2, false, false, false,
                   {"O && P", "Add-ons", "Sales Tax", "Deductible", "Notes", "Salvage", "Non-Ded", "Haggle", "Audit",
                    "Help"}},
        ButtonCase{"BuildingFloodBreakout", 2, true, true, false,
                   {"O && P", "Add-ons", "Sales Tax", "Deductible", "Notes", "Salvage", "Protect", "Haggle", "BrkOut",
                    "NonBOut", "Audit", "Help"}},
        ButtonCase{"Contents", 9, false, true, false,
                   {"O && P", "Sales Tax", "Salvage", "Deductible", "Protect", "Payments", "Notes", "Audit", "Help"}},
        ButtonCase{"ContentsNoFloodBreakout", 9, true, false, false,
                   {"O && P", "Sales Tax", "Salvage", "Deductible", "Non-Ded", "Payments", "Notes", "BrkOut",
                    "NonBOut", "Audit", "Help"}},
        ButtonCase{"ReadOnly", 2, true, false, true,
                   {"O && P", "Add-ons", "Sales Tax", "Deductible", "Notes", "Salvage", "Non-Ded", "Haggle", "BrkOut",
                    "NonBOut", "Audit", "Help"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The button hints use the breakout name in full, unlike the row captions of the breakout page,
// which cut it to eight characters.
TEST_F(TotalPageFixture, BreakoutHintsCarryTheWholeName)
{
    setEstimate({{"TrackMold", true}, {"ClmBrkOut", "Asbestos Abatement"}});
    openPage();
    EXPECT_EQ(button("SBMold")->toolTip(), QStringLiteral("Asbestos Abatement Subtotals"));
    EXPECT_EQ(button("SBNmold")->toolTip(), QStringLiteral("Non-Asbestos Abatement Subtotals"));
}

// ---------------------------------------------------------------- the double-click map

struct ClickCase {
    const char *name;
    int origType;
    int col, row;
    // Matters for the contents layout, where the deductible row reacts only when there is an
    // amount. The building layout opens the screen even at zero.
    double deductible;
    const char *said; // the screens the action opens and the first lines of its messages, "" for none
};

class TotalPageDoubleClick : public TotalPageFixture, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(TotalPageDoubleClick, ActsOnTheRowsOfTheLayout)
{
    const ClickCase &c = GetParam();
    setEstimate({{"OrigEstType", c.origType}, {"ORDeductible", true}, {"UserDeductible", c.deductible}});
    openPage();
    // Collects what has happened since the last call and clears it, so each action is judged
    // alone. Titles precede messages whatever their real order was, and a message counts by its
    // first line only.
    const auto seen = [this] {
        QStringList s = dialogs;
        for (const QString &text : messages->texts())
            s << text.section(QLatin1Char('\n'), 0, 0).trimmed();
        dialogs.clear();
        messages->clear();
        return s.join(QLatin1Char('|'));
    };
    // Throws away whatever opening the page has recorded, so that the first comparison sees the
    // double click alone.
    seen();
    page->TPage->setCurrentCell(c.row, c.col);
    page->TPageDblClick();
    EXPECT_EQ(seen(), QLatin1String(c.said));
    // The space key does the same.
    page->TPageKeyUp(Qt::Key_Space);
    EXPECT_EQ(seen(), QLatin1String(c.said));
}

// The same action sits on different rows in the two layouts: sales tax on 12 or 11, salvage on 16
// or 15, deductible on 17 or 16. Row 16 thus means salvage for a building and the deductible for
// contents, which is why the kind is part of each case.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalPageDoubleClick,
    ::testing::Values(
        // Without a cost-database registry the overhead and profit screen cannot open.
        ClickCase{"Overhead", 2, 1, 5, 0, ""},
        ClickCase{"Profit", 2, 3, 6, 0, ""},
        ClickCase{"AddonsWithoutDatabase", 2, 2, 11, 0, ""},
        ClickCase{"SalesTax", 2, 1, 12, 0, "Sales Tax Calculator"},
        ClickCase{"Salvage", 2, 1, 16, 0, "Salvage Amount Override"},
        ClickCase{"Deductible", 2, 1, 17, 0, "Deductible Amount Override|WARNING:"},
        ClickCase{"NonDedWithoutDatabase", 2, 1, 18, 0, ""},
        ClickCase{"CaptionCell", 2, 0, 5, 0, ""},
        ClickCase{"OtherRow", 2, 1, 14, 0, ""},
        ClickCase{"ContentsSalesTax", 9, 1, 11, 0, "Sales Tax Calculator"},
        ClickCase{"ContentsSalvage", 9, 1, 15, 0, "Salvage Amount Override"},
        ClickCase{"ContentsNoDeductible", 9, 1, 16, 0, ""},
        ClickCase{"ContentsDeductible", 9, 1, 16, 250, "Deductible Amount Override|WARNING:"},
        ClickCase{"ContentsNonDedWithoutDatabase", 9, 1, 17, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// With a cost database to select, "Add-ons" and "Non-Ded" open the add-ons store in their
// modes; what the store posts shows in the refilled grid.
struct AddonsButtonCase {
    const char *name;
    int gridRow;
    // title is the window title expected for the mode, amountEdit the object name of the edit that
    // takes the amount in that mode, and cellAfter the text of column 1 in gridRow afterwards.
    const char *title, *amountEdit, *cellAfter;
};

class TotalPageAddons : public TotalPageFixture, public ::testing::WithParamInterface<AddonsButtonCase> {};

TEST_P(TotalPageAddons, OpenTheStoreAndRefillTheGrid)
{
    const AddonsButtonCase &c = GetParam();
    const QString dbRoot = root.file("Databases");
    QDir().mkpath(dbRoot);
    // The name and the GMT given here must match DatabaseName and GMTName of the estimate below,
    // as the store can open only on a database the registry can select.
    shapeCostDatabase(makeCostDatabase(dbRoot, QStringLiteral("db.1"), QStringLiteral("ORVANE Commercial/Residential"), {},
                                       {}, {}, QStringLiteral("Standard")),
                      QStringLiteral("BUILDING"), {});
    TKVWDBRegistry registry(dbRoot, QString(), QString(), QString(), QString());
    DBRegistry = &registry;
    // Declared after the registry, so the global pointer is cleared before the object it points at
    // goes away.
    const auto restore = qScopeGuard([] { DBRegistry = nullptr; });
    setEstimate({{"DatabaseName", "ORVANE Commercial/Residential"}, {"GMTName", "Standard"}});
    openPage();
    orv::controls::SetModalRunner([this, &c](QDialog &d) {
        dialogs << d.windowTitle();
        auto *description = d.findChild<QLineEdit *>(QStringLiteral("EDescription"));
        auto *amount = d.findChild<QLineEdit *>(QLatin1String(c.amountEdit));
        // A dialog without these two edits is closed untouched, and its title would then make the
        // list of dialogs differ from the single one expected.
        if (description && amount) {
            description->setText(QStringLiteral("Permit"));
            // setText() does not emit editingFinished, so the signal is sent by hand to make the
            // form take over the text as it would when a user leaves the field.
            emit description->editingFinished();
            amount->setText(QStringLiteral("125.00"));
            emit amount->editingFinished();
        }
        d.done(orv::mrOk);
        return int(orv::mrOk);
    });
    page->TPage->setCurrentCell(c.gridRow, 1);
    page->TPageDblClick();
    EXPECT_EQ(dialogs, QStringList({QLatin1String(c.title)}));
    // Shows the whole way back: the amount typed in the dialog is stored, the estimate is totalled
    // again and the grid row is refilled, all within the double click.
    EXPECT_EQ(cell(1, c.gridRow), QLatin1String(c.cellAfter));
}

INSTANTIATE_TEST_SUITE_P(Buttons, TotalPageAddons,
                         ::testing::Values(AddonsButtonCase{"Addons", 11, "Additional Items Store", "ERCV", "$ 125.00"},
                                           AddonsButtonCase{"NonDed", 18, "Non-Deductible Item Entry", "ECRCV",
                                                            "$ 125.00"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Both ways of triggering a row are tried on an amount cell. The double click and the space key do
// not pass through the buttons, so disabling those would not be enough to block them.
TEST_F(TotalPageFixture, ReadOnlyPageIgnoresDoubleClickAndSpace)
{
    openPage(true);
    messages->clear();
    page->TPage->setCurrentCell(5, 1);
    page->TPageDblClick();
    page->TPageKeyUp(Qt::Key_Space);
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(TotalPageFixture, SettingsScreenIsFollowedByRetotalAndRefill)
{
    addItem(10, {{"Mat_RCV", 400.0}});
    openPage();
    EXPECT_EQ(cell(1, 1), QStringLiteral("$ 400.00"));
    // Something changed the estimate behind the page: the next settings screen refills.
    estimate->fieldByName("UserDeductible")->setValue(40.0);
    estimate->fieldByName("ORDeductible")->setValue(true);
    // The runner simply accepts the sales tax screen, so the new figures come from the retotal and
    // refill that follow it: 400 - 40 = 360.
    page->SBSalesTaxClick();
    EXPECT_EQ(cell(1, 17), QStringLiteral("($ 40.00)"));
    EXPECT_EQ(cell(1, 20), QStringLiteral("$ 360.00"));
}

// The grid is read twice, once while the screen is still open and once after it has closed. Only
// the first reading tells a refill after each change from a single refill at the end.
TEST_F(TotalPageFixture, OverheadAndProfitOpensOnTheEstimatesDatabaseAndRefillsAfterEachChange)
{
    MakeDemoCostDatabase(root.path());
    TKVWDBRegistry registry(root.path(), QString(), QString(), QString(), QString());
    DBRegistry = &registry;
    const auto restore = qScopeGuard([] { DBRegistry = nullptr; });
    addItem(10, {{"Mat_RCV", 400.0}});
    // Starts with variable overhead and profit, so that the switch to a fixed amount inside the
    // screen is a real change, which the last check reads back from the estimate.
    setEstimate({{"DatabaseName", kDemoCostDbName}, {"GMTName", kDemoGmtName}, {"IsOPVariable", true}});
    openPage();
    QStringList seenDuring;
    QString leftLabel;
    int trades = 0;
    orv::controls::SetModalRunner([&](QDialog &d) {
        // Any other dialog is passed over with OK and leaves no title, so the list compared below
        // holds overhead and profit screens only.
        auto *form = qobject_cast<TOPEntry *>(&d);
        if (!form)
            return int(orv::mrOk);
        dialogs << d.windowTitle();
        // The label and the number of trades are copied out here, because the form is at hand only
        // inside the runner.
        leftLabel = form->LAllTrades->text();
        trades = form->TradesInEst->topLevelItemCount();
        form->CBFixed->click();
        // The selection makes the typed 75 replace the old amount instead of being added to its
        // digits.
        form->EOR->selectAll();
        QTest::keyClicks(form->EOR, QStringLiteral("75"));
        form->EORChange();
        // Read before the screen is closed, from the grid of the page behind it.
        seenDuring = row(5);
        form->SBClaim->click();
        return d.result();
    });
    page->TPage->setCurrentCell(5, 1);
    page->TPageDblClick();
    EXPECT_EQ(dialogs, QStringList({"Overhead & Profit"}));
    EXPECT_EQ(leftLabel, QStringLiteral("All Trades and Subtrades"));
    EXPECT_GT(trades, 0);
    EXPECT_EQ(seenDuring.value(1), QStringLiteral("$ 75.00"));
    EXPECT_EQ(cell(1, 5), QStringLiteral("$ 75.00"));
    EXPECT_FALSE(estimate->fieldByName("IsOPVariable")->asBoolean());
}

// ---------------------------------------------------------------- notes, later screens, audit

struct NotesCase {
    int origType;
    const char *caption;
};

class TotalPageNotes : public TotalPageFixture, public ::testing::WithParamInterface<NotesCase> {};

// The caption depends on the kind of estimate, while the text goes to the same TNotes field for
// all three kinds.
TEST_P(TotalPageNotes, EditsTheNotesUnderTheCaptionOfTheKind)
{
    setEstimate({{"OrigEstType", GetParam().origType}});
    openPage();
    orv::controls::SetModalRunner([this](QDialog &d) {
        dialogs << d.windowTitle();
        // The cast is unchecked, so this runner is only fit for a click that opens the notes
        // screen and no other dialog.
        static_cast<TMTCom1 &>(d).DBMemo1->setPlainText(QStringLiteral("Roof paid separately"));
        d.done(orv::mrOk);
        return int(orv::mrOk);
    });
    page->SBNotesClick();
    EXPECT_EQ(dialogs, QStringList({GetParam().caption}));
    // The notes are read through a newly opened table rather than the page's own, so the text must
    // have been saved and not merely set in the row being edited.
    auto check = openClaimTable("Estimate.db");
    EXPECT_EQ(check->fieldByName("TNotes")->asString(), QStringLiteral("Roof paid separately"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TotalPageNotes,
                         ::testing::Values(NotesCase{2, "Building Estimate Total Page Notes"},
                                           NotesCase{8, "APS Total Page Notes"},
                                           NotesCase{9, "Contents Summary Page Notes"}));

// Same steps and order as in the contractor edition; only the name of the table in the first two
// messages differs, "Global Mod Table" here and "Global Pricing Table" there.
TEST_F(TotalPageFixture, JobCostNamesTheGlobalModTableInTheAdjusterEdition)
{
    EXPECT_EQ(jobCostAnswers(), QStringList({"A Database and Global Mod Table Must Be Chosen",
                                             "A Global Mod Table For Selected Database Must Be Chosen",
                                             "No Items have been selected so Job Cost is inaccessible.",
                                             "the job cost calculator"}));
}

TEST_F(TotalPageFixture, LaterScreensOpenAsRegistered)
{
    openPage();
    int repairs = 0, payments = 0;
    TotalPageScreens screens;
    screens.listRepairs = [&](QWidget *) {
        ++repairs;
        addItem(10, {{"Mat_RCV", 70.0}});
    };
    screens.payments = [&](QWidget *) { ++payments; };
    SetTotalPageScreens(screens);
    messages->clear();
    page->SBHaggleClick();
    page->SBPaymentsClick();
    EXPECT_EQ(repairs, 1);
    EXPECT_EQ(payments, 1);
    // A registered screen opens without any message to the user.
    EXPECT_TRUE(messages->texts().isEmpty());
    // After the repair summary the estimate is rebuilt from its items and retotalled.
    EXPECT_EQ(cell(1, 1), QStringLiteral("$ 70.00"));
}

// Stands in for the audit checks and writes each call to a log. RunChecks returns whether there
// are issues, which decides if the page asks the user at all.
class FakeChecks : public TEstimateChecks {
public:
    FakeChecks(bool issues, QStringList &log) : m_issues(issues), m_log(log) {}
    bool RunChecks() override
    {
        m_log << "run";
        return m_issues;
    }
    void Show(bool immediate) override { m_log << (immediate ? "report" : "show"); }

private:
    bool m_issues;
    // A reference to the test's list, since the page receives the checks as a unique_ptr and the
    // test has no other way to see what was called on them.
    QStringList &m_log;
};

struct ReviewCase {
    const char *name;
    // issues is the answer of the checks, accept the user's decision to look at them, and
    // keepShowing the state in which the user leaves the option to review each time.
    bool issues, accept, keepShowing;
    QStringList log;
    bool flagAfter;
};

class TotalPageAuditReview : public TotalPageFixture, public ::testing::WithParamInterface<ReviewCase> {};

// The expected path is run the checks, ask the user if there are issues, and show the report if
// the user accepts. The choice about further reviews is stored in a claim flag, and a second call
// proves that the flag is obeyed.
TEST_P(TotalPageAuditReview, RunsTheChecksOnShowAndKeepsTheUsersChoice)
{
    const ReviewCase &c = GetParam();
    QStringList log;
    TotalPageScreens screens;
    screens.estimateChecks = [&](QWidget *) { return std::make_unique<FakeChecks>(c.issues, log); };
    // alwaysShow is an output: the screen writes the user's choice there, apart from the return
    // value that says whether to open the report.
    screens.reviewAudit = [&](QWidget *, int advisory, bool &alwaysShow) {
        log << QStringLiteral("advisory %1").arg(advisory);
        alwaysShow = c.keepShowing;
        return c.accept;
    };
    SetTotalPageScreens(screens);
    openPage();
    page->AuditReviewOnShow();
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(ReadClaimDataFlag(QStringLiteral("View_Est_Check")), c.flagAfter);
    // Once switched off, the review stays off.
    log.clear();
    page->AuditReviewOnShow();
    // With the flag still on, the second call must log at least the run of the checks. With the
    // flag off the checks must not run, so the log stays empty.
    EXPECT_EQ(log.isEmpty(), !c.flagAfter);
}

// NoIssues stops after "run" and never asks. Accepted goes on to Show(true), logged as "report".
// IgnoredAndSwitchedOff asks but shows nothing, and its second call is the one that stays silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalPageAuditReview,
    ::testing::Values(ReviewCase{"NoIssues", false, true, true, {"run"}, true},
                      ReviewCase{"Accepted", true, true, true, {"run", "advisory 8", "report"}, true},
                      ReviewCase{"IgnoredAndSwitchedOff", true, false, false, {"run", "advisory 8"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TotalPageFixture, RegisteredWithTheClaimViewInPlaceOfThePlaceholder)
{
    RegisterTotalPageForms();
    // The registration is global, so an empty entry is put in its place when the test ends, also
    // when an ASSERT leaves it early.
    const auto unregister = qScopeGuard([] { RegisterDocumentForm(QStringLiteral("TPFTotalPage"), {}); });
    build();
    int checksRun = 0;
    TotalPageScreens screens;
    screens.estimateChecks = [&](QWidget *) {
        ++checksRun;
        // Counts the call and returns no checks. The page has to accept an empty pointer and run
        // nothing.
        return std::unique_ptr<TEstimateChecks>();
    };
    SetTotalPageScreens(screens);
    DocumentFormRequest request;
    request.readOnly = true;
    std::unique_ptr<TOrvaneReportForm> form(CreateDocumentForm(QStringLiteral("TPFTotalPage"), request));
    // The cast tells the real page from a placeholder form registered under the same name.
    auto *total = dynamic_cast<TPFTotalPage *>(form.get());
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->ReadOnly());
    EXPECT_TRUE(total->bReadOnly());
    // Read-only keeps the audit working: the page as a whole stays enabled.
    EXPECT_TRUE(total->isEnabled());
    EXPECT_TRUE(total->Btn_Audit->isEnabled());
    EXPECT_FALSE(total->SBSalesTax->isEnabled());
    total->AuditReviewOnShow();
    EXPECT_EQ(checksRun, 1);
    // The same estimate's page opened again runs no review.
    form.reset();
    request.readOnly = false;
    request.reopenedTotalPage = true;
    form.reset(CreateDocumentForm(QStringLiteral("TPFTotalPage"), request));
    static_cast<TPFTotalPage *>(form.get())->AuditReviewOnShow();
    // Still 1: the second page is not read-only, so it is reopenedTotalPage that held the review
    // back.
    EXPECT_EQ(checksRun, 1);
}

// ---------------------------------------------------------------- breakout pages

class BreakoutPageTest : public TotalPageFixture {
protected:
    // Two items of 300 and 500, of which 120 of the first belongs to the breakout. The breakout
    // page thus has 120 and the other page 300 + 500 - 120 = 680. The two trades differ so that a
    // test can exclude either item alone.
    void moldEstimate(const char *name, int origType = 2)
    {
        setEstimate({{"OrigEstType", origType}, {"TrackMold", true}, {"ClmBrkOut", name}});
        addItem(10, {{"Mat_RCV", 300.0}, {"MMat_RCV", 120.0}, {"Trade", 2}, {"Subtrade", 0}});
        addItem(10, {{"Mat_RCV", 500.0}, {"Trade", 5}, {"Subtrade", 1}});
    }
    std::unique_ptr<TBreakoutTotalPage> breakout;
    void TearDown() override
    {
        // The breakout page was created from the total page, so it is freed before the base
        // TearDown deletes that page.
        breakout.reset();
        TotalPageFixture::TearDown();
    }
};

// "Mold Remediation" becomes "Mold Rem", eight characters with the space. Nothing but the breakout
// part of the item is in play, so 120 stands both in the first row and in the last, row 14 of 15.
TEST_F(BreakoutPageTest, BreakoutPageShowsTheBreakoutRowWithCaptionsCutToEight)
{
    makeSubEst();
    moldEstimate("Mold Remediation");
    openPage();
    breakout.reset(TPFMTotalPage::CreateForTotalPage(page.get()));
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
    ASSERT_TRUE(breakout->SubEstTable->active());
    EXPECT_EQ(breakout->SubEstTable->recordCount(), 1);
    EXPECT_EQ(breakout->objectName(), QStringLiteral("TPFMTotalPage"));
    EXPECT_EQ(breakout->TPage->RowCount(), 15);
    EXPECT_EQ(breakout->TPage->GetCell(2, 0), QStringLiteral("Depreciation"));
    EXPECT_EQ(breakout->TPage->GetCell(0, 1), QStringLiteral("Mold Rem Item Totals"));
    EXPECT_EQ(breakout->TPage->GetCell(0, 9), QStringLiteral("Mold Rem Totals With O&&P"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 1), QStringLiteral("$ 120.00"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 14), QStringLiteral("$ 120.00"));
    // No excluded trades: "$ 0.00" in every column.
    for (int col = 1; col <= 3; ++col) {
        // Row 3 takes excluded trades out and row 7 puts them back, so both have to be zero
        // together.
        EXPECT_EQ(breakout->TPage->GetCell(col, 3), QStringLiteral("$ 0.00"));
        EXPECT_EQ(breakout->TPage->GetCell(col, 7), QStringLiteral("$ 0.00"));
    }
}

// The excluded trade holds the item of 500, which has no breakout part: 680 - 500 = 180 is left
// for overhead and profit, and row 7 brings the 500 back.
TEST_F(BreakoutPageTest, NonBreakoutPageShowsTheRestAndItsExcludedTrades)
{
    makeSubEst();
    moldEstimate("Mold");
    excludeTrade(5, 1);
    openPage();
    breakout.reset(TPFNTotalPage::CreateForTotalPage(page.get()));
    EXPECT_EQ(breakout->TPage->GetCell(0, 1), QStringLiteral("Non-Mold Item Totals"));
    EXPECT_EQ(breakout->TPage->GetCell(0, 14), QStringLiteral("Non-Mold Estimate Totals"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 1), QStringLiteral("$ 680.00"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 3), QStringLiteral("($ 500.00)"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 4), QStringLiteral("$ 180.00"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 7), QStringLiteral("$ 500.00"));
}

// The excluded trade is the one that holds the whole breakout amount, so 120 - 120 leaves 0 in row
// 4, although row 3 shows the 120 without parentheses as on the contents total page.
TEST_F(BreakoutPageTest, ContentsBreakoutShowsExcludedCategoriesPositive)
{
    makeSubEst();
    moldEstimate("Mold", 9);
    excludeTrade(2, 0);
    openPage();
    breakout.reset(TPFMTotalPage::CreateForTotalPage(page.get()));
    EXPECT_EQ(breakout->TPage->GetCell(0, 13), QStringLiteral("Mold Estimate SubTotals"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 3), QStringLiteral("$ 120.00"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 4), QStringLiteral("$ 0.00"));
}

// Here makeSubEst is left out on purpose. The page must still open with its captions, and the
// amounts hold a blank and not "$ 0.00", which would read as a real result.
TEST_F(BreakoutPageTest, WithoutSubEstOnlyTheCaptionsShow)
{
    moldEstimate("Mold");
    openPage();
    breakout.reset(TPFMTotalPage::CreateForTotalPage(page.get()));
    EXPECT_FALSE(breakout->SubEstTable->active());
    EXPECT_EQ(breakout->TPage->GetCell(0, 1), QStringLiteral("Mold Item Totals"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 1), QStringLiteral(" "));
}

TEST_F(BreakoutPageTest, OpensModallyFromTheTotalPageBelowItsGridCorner)
{
    makeSubEst();
    moldEstimate("Water");
    openPage();
    page->show();
    QPoint placed;
    QString caption;
    orv::controls::SetModalRunner([&](QDialog &d) {
        d.show();
        // The position is read after show() and before the click on "BB_Done", while the dialog is
        // still on screen.
        placed = d.pos();
        caption = d.windowTitle();
        d.findChild<QPushButton *>("BB_Done")->click();
        return d.result();
    });
    page->SBMoldClick();
    EXPECT_EQ(caption, QStringLiteral("Water SubTotals"));
    // The subtotals open 8 pixels right of and below the top left corner of the grid, in screen
    // coordinates.
    EXPECT_EQ(placed, page->TPage->mapToGlobal(QPoint(0, 0)) + QPoint(8, 8));
    // The same runner serves the second page and overwrites the caption, so each check follows its
    // own click.
    page->SBNmoldClick();
    EXPECT_EQ(caption, QStringLiteral("Non-Water SubTotals"));
}

// ---------------------------------------------------------------- contractor pages

class ContractorPageTest : public BreakoutPageTest {
protected:
    // As a member it is constructed before SetUp runs, so the fixture's set-up and the pages are
    // already made under the contractor edition.
    ScopedTestEdition edition{Edition::Contractor};
    void SetUp() override
    {
        BreakoutPageTest::SetUp();
        // Registered after the base SetUp and taken back by TotalPageFixture::TearDown, which sets
        // an empty registration.
        RegisterContractorTotalPages();
    }
};

struct ContractorCase {
    const char *name;
    int origType;
    double deductible;
    // Grid row and its four expected cells. Rows that a case does not list are not checked.
    std::vector<std::pair<int, QStringList>> rows;
};

class ContractorTotalPageFill : public ContractorPageTest, public ::testing::WithParamInterface<ContractorCase> {};

// The amounts are the same in all cases, so the differences come from the kind of estimate and the
// deductible alone.
TEST_P(ContractorTotalPageFill, FillsTheContractorRows)
{
    const ContractorCase &c = GetParam();
    setEstimate({{"OrigEstType", c.origType}});
    openPage();
    refill({{"RCV", 1000.0}, {"ACV", 1000.0}, {"O_RCV", 100.0}, {"O_ACV", 100.0}, {"P_RCV", 100.0}, {"P_ACV", 100.0},
            {"ST_RCV", 50.0}, {"ST_ACV", 50.0}, {"ADD_RCV", 0.0}, {"ORDeductible", true},
            {"UserDeductible", c.deductible}});
    for (const auto &[r, cells] : c.rows)
        EXPECT_EQ(row(r), cells) << r;
}

// Estimate: 1000 + 100 + 100 = 1200, plus 50 tax is 1250, less 500 is 750. Contents: 1250 - 300 =
// 950. A deductible of 9000 leaves 0, not a negative total. With no deductible its row is blank,
// while the building layout of the adjuster edition shows "$ 0.00" there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContractorTotalPageFill,
    ::testing::Values(
        ContractorCase{"Estimate",
                       2,
                       500,
                       {{9, {"Estimate Totals With OHP", "$ 1200.00", "$ 0.00", "$ 1200.00"}},
                        {13, {"Estimate Totals", "$ 1250.00", "$ 0.00", "$ 1250.00"}},
                        {16, {"Policy Deductible (if applicable)", "($ 500.00)", " ", "($ 500.00)"}},
                        {19, {"ESTIMATE FINAL TOTALS", "$ 750.00", "$ 0.00", "$ 750.00"}}}},
        ContractorCase{"DeductibleBeyondTotals",
                       2,
                       9000,
                       {{19, {"ESTIMATE FINAL TOTALS", "$ 0.00", "$ 0.00", "$ 0.00"}}}},
        ContractorCase{"NoDeductible", 2, 0, {{16, {" ", " ", " ", " "}}}},
        ContractorCase{"Contents",
                       9,
                       300,
                       {{1, {"Contents Estimate Totals", "$ 1000.00", "$ 0.00", "$ 1000.00"}},
                        {9, {"Contents Estimate with OHP", "$ 1200.00", "$ 0.00", "$ 1200.00"}},
                        {13, {"Policy Deductible (if applicable)", "($ 300.00)", " ", "($ 300.00)"}},
                        {15, {"CONTENTS FINAL TOTALS", "$ 950.00", " ", "$ 950.00"}}}},
        ContractorCase{"ContentsNoDeductible", 9, 0, {{13, {" ", " ", " ", " "}}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Compared with the adjuster edition, "Summary" and "Job Cost" appear, salvage is gone and there
// is a breakout button but none for the rest of the estimate.
TEST_F(ContractorPageTest, LayoutShowsJobCostAndOnlyTheEstimateTotalsColumn)
{
    setEstimate({{"TrackMold", true}, {"ClmBrkOut", "Water"}});
    addItem(10, {{"Mat_RCV", 200.0}, {"Trade", 3}, {"Subtrade", 0}});
    excludeTrade(3, 0);
    openPage();
    page->show();
    EXPECT_EQ(shownButtons(), QStringList({"O && P", "Add-ons", "Sales Tax", "Deductible", "Notes", "Summary",
                                           "Job Cost", "BrkOut", "Audit", "Help"}));
    EXPECT_EQ(button("SBMold")->toolTip(), QStringLiteral("Water Subtotals"));
    EXPECT_EQ(page->TPage->RowCount(), 20);
    EXPECT_EQ(row(0), QStringList({"Description", "Estimate Totals", "Depreciation", "ACV"}));
    EXPECT_EQ(page->TPage->ColWidths(1), ScaleX(200));
    // The column is hidden by a width of 0 and its cells are still filled, so the row checks below
    // can compare all four texts.
    EXPECT_EQ(page->TPage->ColWidths(2), 0);
    EXPECT_EQ(page->TPage->ColWidths(0), page->TPage->width() - 5 - ScaleX(200));
    EXPECT_EQ(row(3), QStringList({"Less Non-OHP Trades", "($ 200.00)", "$ 0.00", "($ 200.00)"}));
    EXPECT_EQ(row(7), QStringList({"Plus Non-OHP Trades ", "$ 200.00", "$ 0.00", "$ 200.00"}));
    // The only item is excluded, so 200 - 200 leaves nothing for overhead and profit.
    EXPECT_EQ(cell(1, 4), QStringLiteral("$ 0.00"));
}

// The hint says "Mold" here although the breakout is named "Water". The contractor estimate layout
// does use the name, as the test before this one shows.
TEST_F(ContractorPageTest, ContentsLayoutButtonsAndBreakoutHint)
{
    setEstimate({{"OrigEstType", 9}, {"TrackMold", true}, {"ClmBrkOut", "Water"}});
    openPage();
    page->show();
    EXPECT_EQ(shownButtons(),
              QStringList({"O && P", "Sales Tax", "Deductible", "Notes", "Job Cost", "BrkOut", "Audit", "Help"}));
    EXPECT_EQ(button("SBMold")->toolTip(), QStringLiteral("Mold Subtotals"));
    EXPECT_EQ(page->TPage->RowCount(), 16);
}

TEST_F(ContractorPageTest, JobCostNeedsADatabaseAGMTAndItems)
{
    EXPECT_EQ(jobCostAnswers(), QStringList({"A Database and Global Pricing Table Must Be Chosen",
                                             "A Global Pricing Table For Selected Database Must Be Chosen",
                                             "No Items have been selected so Job Cost is inaccessible.",
                                             "the job cost calculator"}));
}

// The captions are fixed, but the amounts still come from the breakout: the 120 of the first item,
// in the first row and in the last, row 13 of 14.
TEST_F(ContractorPageTest, BreakoutPageSaysMoldWhateverTheName)
{
    makeSubEst();
    moldEstimate("Water");
    openPage();
    breakout.reset(TPFMTotalPage::CreateForTotalPage(page.get()));
    EXPECT_EQ(breakout->TPage->RowCount(), 14);
    EXPECT_EQ(breakout->TPage->GetCell(0, 1), QStringLiteral("Mold Item Totals"));
    EXPECT_EQ(breakout->TPage->GetCell(0, 9), QStringLiteral("Mold Subtotals With OHP"));
    EXPECT_EQ(breakout->TPage->GetCell(0, 13), QStringLiteral("Mold Totals"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 1), QStringLiteral("$ 120.00"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 13), QStringLiteral("$ 120.00"));
}

// Overhead and profit show zeros here, whereas the adjuster's contents total page blanks such
// rows. Sales tax stands in row 11, directly where add-ons would be in the building layout, and
// the last row leaves the middle amount blank.
TEST_F(ContractorPageTest, ContentsBreakoutShowsZeroOverheadAndLeavesOutAddons)
{
    makeSubEst();
    moldEstimate("Water", 9);
    openPage();
    breakout.reset(TPFMTotalPage::CreateForTotalPage(page.get()));
    EXPECT_EQ(breakout->TPage->GetCell(0, 1), QStringLiteral("Mold Estimate Totals"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 5), QStringLiteral("$ 0.00"));
    EXPECT_EQ(breakout->TPage->GetCell(1, 6), QStringLiteral("$ 0.00"));
    EXPECT_EQ(breakout->TPage->GetCell(0, 11), QStringLiteral("Applicable Sales Tax"));
    EXPECT_EQ(breakout->TPage->GetCell(2, 13), QStringLiteral(" "));
}

} // namespace
