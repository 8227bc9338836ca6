// The estimate repair summary, its area line-item summary and its printout, on a claim
// with a group of two areas, an area directly under the estimate and a roof.
#include "settlement/GRepList.h"
#include "settlement/GSRepItems.h"

#include "appcore/tests/TestEdition.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/UserPrefs.h"
#include "platform/dataui/DataGrid.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "printing/tests/PreviewText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

// Gives each test a claim with two estimates. Estimate 5 has the areas and items most tests use,
// while 6 holds rows that must not leak into the summary of 5. EstimateTable is a global that
// borrows the table owned here, so TearDown destroys the form and clears the global before it
// frees the table.
class RepairSummaryTest : public ClaimFolderFixture {
protected:
    std::unique_ptr<orv::db::Table> estimates;
    std::unique_ptr<TForm_ListRepairs> form;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        for (const char *mask : {"estimate.*", "areas.*", "roofs.*", "repairs.*", "localpb.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        estimates = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Estimate.db"));
        estimates->open();
        orv::test::addRow(*estimates, {{"UniqueTransaction", 5}, {"EstimateType", 2}, {"OrigEstType", 2}});
        orv::test::addRow(*estimates, {{"UniqueTransaction", 6}, {"EstimateType", 9}, {"OrigEstType", 9}});
        EstimateTable = estimates.get();
        // Resulting tree: Main Floor (100) with Kitchen (101) and Bath (102), then Garage (103)
        // and Roof (104). Parent 0 puts an area directly under the estimate.
        area(100, 1, 0, "Main Floor", true);
        area(101, 2, 100, "Kitchen");
        area(102, 2, 100, "Bath");
        area(103, 1, 0, "Garage");
        area(104, 1, 0, "Roof", false, true);
        appendRow(claimDir, QStringLiteral("Roofs.db"),
                  {{"Sequence", 1}, {"Area", 104}, {"SectionType", 3}, {"Description", "Front slope"}});
        // The three 10 % paint rows can merge; the 20 % row of the roof cannot. In estimate 5 RCV
        // comes to 385, depreciation to 34 and ACV to 351, the figures many tests check.
        item(10, 101, "Paint walls", 100, 2, 10);
        item(10, 102, "Paint walls", 50, 2, 10);
        item(10, 103, "Paint walls", 10, 2, 10);
        item(10, 104, "Paint walls", 5, 2, 20);
        // Same number and unit cost, but the names differ in case, so these two rows must stay
        // separate lines.
        item(20, 101, "Drywall", 4, 1.5, 0);
        item(20, 102, "DRYWALL", 6, 1.5, 0);
        // The one item with its unit cost split into parts, 10 + 5 + 5 = 20. The unit cost tests
        // work on this row.
        item(30, 103, "Shelving", 2, 20, 0, 10, 5, 5);
        item(11, 999, "Paint walls", 7, 2, 10, 0, 0, 0, 6); // another estimate's row
    }
    void TearDown() override
    {
        form.reset();
        orv::controls::SetModalRunner({});
        EstimateTable = nullptr;
        estimates.reset();
        ClaimFolderFixture::TearDown();
    }

    // Numbers the areas in the order they are added. The test framework makes a new fixture object
    // for each test, so it starts from 0 every time.
    int order = 0;
    void area(int id, int level, int parent, const char *name, bool group = false, bool roof = false, int estimate = 5)
    {
        appendRow(claimDir, QStringLiteral("Areas.db"),
                  {{"UniqueTransaction", id}, {"OrderID", ++order}, {"ParentID", parent}, {"Level", level},
                   {"IsGroup", group}, {"IsRoof", roof}, {"Description", name}, {"EstimateID", estimate}});
    }
    // RCV, depreciation and ACV are derived from quantity, unit cost and percentage, so a row is
    // consistent with itself. 100 at 2.00 with 10 % gives 200, 20 and 180. The labor, material and
    // equipment parts are not checked against the unit cost.
    void item(int unique, int area, const char *name, double q, double uc, double dep, double l = 0, double m = 0,
              double e = 0, int estimate = 5)
    {
        const double rcv = q * uc;
        appendRow(claimDir, QStringLiteral("Repairs.db"),
                  {{"Unique", unique}, {"Area", area}, {"Scope", 1}, {"Estimate", estimate}, {"UOM", "SF"},
                   {"Name", name}, {"Quantity", q}, {"UCTotal", uc}, {"UCLabor", l}, {"UCMaterial", m},
                   {"UCEquipment", e}, {"DepreciationPercent", dep}, {"RCV", rcv},
                   {"Depreciation", rcv * dep / 100}, {"ACV", rcv - rcv * dep / 100}});
    }

    void openSummary(int estimate = 5)
    {
        // The constructor takes no estimate, so the record located in the global table decides
        // what is summarized.
        ASSERT_TRUE(estimates->locate(QStringLiteral("UniqueTransaction"), {estimate}));
        form = std::make_unique<TForm_ListRepairs>();
        // The show handler is called directly and the window stays hidden. Tests therefore ask
        // isVisibleTo(), which ignores whether the form itself is on screen.
        form->FormShow();
    }
    QTreeWidgetItem *node(const QString &caption) const
    {
        // Searches all levels of the tree for the exact caption. The first match wins, and null
        // means there is none.
        const auto found = form->TreeView1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void choose(const QString &caption)
    {
        QTreeWidgetItem *n = node(caption);
        ASSERT_NE(n, nullptr) << caption.toStdString();
        // Making a node current in code is not a click, so the click handler that switches the
        // view is called as well.
        form->TreeView1->setCurrentItem(n);
        form->TreeView1Click();
    }
    // In order: RCV, depreciation and ACV totals of the node shown.
    QStringList boxes() const { return {form->Edit1->text(), form->Edit2->text(), form->Edit3->text()}; }
    // Row 0 is the heading, so summary line n is in row n + 1.
    QString cell(int row, int column) const
    {
        return form->SummaryCell(row, column);
    }
    QString printed()
    {
        return PreviewText(*form->ReportSystem1, [this] { form->bbtnPrint->click(); });
    }
};

TEST_F(RepairSummaryTest, TheTreeHoldsGroupsAreasAndRoofSections)
{
    openSummary();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Estimate Repair Summary "));
    QTreeWidgetItem *root = form->TreeView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("Estimate Summary"));
    EXPECT_EQ(form->TreeView1->topLevelItemCount(), 1);
    // Main Floor, Garage and Roof; Kitchen and Bath hang under their group.
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Main Floor"));
    EXPECT_EQ(root->child(0)->childCount(), 2);
    // Each id is followed by a semicolon, including the last one.
    EXPECT_EQ(TForm_ListRepairs::NodeData(root->child(0))->Descendants, QStringLiteral("101;102;"));
    // Image 3 is a closed group, 4 an open one, 0 a plain area and 2 a roof section.
    EXPECT_EQ(TForm_ListRepairs::NodeImage(root->child(0)), 3);
    EXPECT_EQ(TForm_ListRepairs::NodeImage(root->child(1)), 0);
    QTreeWidgetItem *slope = node(QStringLiteral("Front slope"));
    ASSERT_NE(slope, nullptr);
    EXPECT_EQ(TForm_ListRepairs::NodeImage(slope), 2);
    // The section node carries the id of the area it belongs to, not its own sequence number, so
    // choosing it leads to that area's line items.
    EXPECT_EQ(TForm_ListRepairs::NodeData(slope)->AreaID, 104);
    EXPECT_EQ(TForm_ListRepairs::NodeData(slope)->SectionKind, 3);
    // Expanding and collapsing swap the images.
    root->child(0)->setExpanded(true);
    EXPECT_EQ(TForm_ListRepairs::NodeImage(root->child(0)), 4);
    root->child(0)->setExpanded(false);
    EXPECT_EQ(TForm_ListRepairs::NodeImage(root->child(0)), 3);
}

TEST_F(RepairSummaryTest, TheWholeEstimateMergesAcrossAreas)
{
    openSummary();
    EXPECT_TRUE(form->sg_grepair->isVisibleTo(form.get()));
    EXPECT_FALSE(form->DBGrid2->isVisibleTo(form.get()));
    const auto &s = form->Summary();
    ASSERT_EQ(s.size(), 5u);
    // The three paint rows of 10 % merge; the one of 20 % stays apart.
    EXPECT_EQ(s[0].Name, QStringLiteral("Paint walls"));
    // A merged line lists the areas it was built from, which the area line-item dialog later needs
    // to find the single rows again.
    EXPECT_EQ(s[0].AreaIds, QStringLiteral("101;102;103;"));
    // 100 + 50 + 10; at 2.00 each that is an RCV of 320, and 10 % of it is 32.
    EXPECT_DOUBLE_EQ(s[0].Quantity, 160);
    EXPECT_DOUBLE_EQ(s[0].RCV, 320);
    EXPECT_DOUBLE_EQ(s[0].Depreciation, 32);
    EXPECT_DOUBLE_EQ(s[0].ACV, 288);
    EXPECT_EQ(s[1].AreaIds, QStringLiteral("104;"));
    // Names differing in case sort together and stay apart.
    EXPECT_EQ(QStringList({s[2].Name, s[3].Name}), QStringList({"Drywall", "DRYWALL"}));
    EXPECT_EQ(s[4].Name, QStringLiteral("Shelving"));
    // Five lines and the heading.
    EXPECT_EQ(form->SummaryRowCount(), 6);
    EXPECT_EQ(cell(0, 3), QStringLiteral("Description"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("160.0"));
    EXPECT_EQ(cell(1, 5), QStringLiteral("$320.00"));
    // RCV 320 + 10 + 6 + 9 + 40; ACV 288 + 8 + 6 + 9 + 40.
    EXPECT_EQ(boxes(), QStringList({"$385.00", "$34.00", "$351.00"}));
}

TEST_F(RepairSummaryTest, EqualKeysKeepTheSwappingOrder)
{
    // Equal sort keys but different depreciation percents: A, B, A merge only as the
    // position-by-position swapping leaves them.
    auto rec = [](int area, double dep, int unique = 1) {
        // Builds a record that differs just in the values that matter here. The area id serves as
        // a label to follow each record through the sort.
        TKVWRepair r;
        r.Unique = unique;
        r.Name = QStringLiteral("x");
        r.AreaIds = QString::number(area) + QLatin1Char(';');
        r.DepreciationPercent = dep;
        r.Quantity = 1;
        return r;
    };
    // The first record has the higher number. Swapping takes it back one place at a time: 1,2,3,4
    // becomes 2,1,3,4, then 2,3,1,4, then 2,3,4,1.
    std::vector<TKVWRepair> list{rec(1, 10, 2), rec(2, 10), rec(3, 20), rec(4, 10)};
    // Reference: the plain swapping sort on the records.
    std::vector<TKVWRepair> reference = list;
    // Compares by number alone, since the names are equal. Records with equal numbers are not
    // swapped with each other directly.
    for (size_t i = 0; i < reference.size(); ++i)
        for (size_t j = i + 1; j < reference.size(); ++j)
            if (reference[j].Unique < reference[i].Unique)
                std::swap(reference[i], reference[j]);
    SortRepairList(list);
    QStringList got, want;
    for (size_t i = 0; i < list.size(); ++i) {
        got << list[i].AreaIds;
        want << reference[i].AreaIds;
    }
    EXPECT_EQ(got, want);
    // 2, 3, 4, 1 here: the 10 % rows of areas 2 and 4 are split by the 20 % row.
    EXPECT_EQ(got, QStringList({"2;", "3;", "4;", "1;"}));
    // Merging joins neighbours only. Areas 2 and 4 agree but have the 20 % row between them, and
    // the last record has another number, so nothing merges.
    EXPECT_EQ(MergeRepairList(list).size(), 4u);
}

TEST_F(RepairSummaryTest, AGroupAnAreaARoofSectionAndTheSameNodeTwice)
{
    openSummary();
    choose(QStringLiteral("Main Floor"));
    EXPECT_TRUE(form->sg_grepair->isVisibleTo(form.get()));
    // The paint rows of Kitchen and Bath merge into one line, while Drywall and DRYWALL stay
    // apart.
    ASSERT_EQ(form->Summary().size(), 3u);
    EXPECT_EQ(form->Summary()[0].AreaIds, QStringLiteral("101;102;"));
    // RCV is 300 + 6 + 9. Only the paint is depreciated, 10 % of 300.
    EXPECT_EQ(boxes(), QStringList({"$315.00", "$30.00", "$285.00"}));

    choose(QStringLiteral("Garage"));
    // A single area shows its editable line items instead of the merged summary, so the two grids
    // change places.
    EXPECT_TRUE(form->DBGrid2->isVisibleTo(form.get()));
    EXPECT_FALSE(form->sg_grepair->isVisibleTo(form.get()));
    EXPECT_EQ(form->RepItems->recordCount(), 2);
    // Paint 20 less 2, and Shelving 40 without depreciation.
    EXPECT_EQ(boxes(), QStringList({"$60.00", "$2.00", "$58.00"}));
    // Choosing the shown node again does nothing, even after the view changed.
    form->RepItems->setFilter(QStringLiteral("Area = 101"));
    choose(QStringLiteral("Garage"));
    EXPECT_EQ(form->RepItems->recordCount(), 2);

    choose(QStringLiteral("Front slope"));
    EXPECT_EQ(form->ShownNodeID(), 104);
    // The roof section carries its area's id, the same as the area's: its line items.
    choose(QStringLiteral("Estimate Summary"));
    choose(QStringLiteral("Front slope"));
    // The roof area has a single item, the paint row with 20 % depreciation.
    EXPECT_EQ(form->RepItems->recordCount(), 1);
    EXPECT_EQ(form->RepItems->fieldByName(QStringLiteral("Area"))->asInteger(), 104);
}

TEST_F(RepairSummaryTest, AnEstimateWithoutAreasOrItems)
{
    // The new record gets nothing but its number, and no area or item refers to it.
    estimates->append();
    estimates->fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(7);
    estimates->post();
    openSummary(7);
    EXPECT_EQ(form->TreeView1->topLevelItem(0)->childCount(), 0);
    // Just the heading is left, so a double click has no line to open.
    EXPECT_EQ(form->SummaryRowCount(), 1);
    EXPECT_EQ(boxes(), QStringList({"$0.00", "$0.00", "$0.00"}));
    form->SelectSummaryRow(0);
    form->sg_grepairDblClick(); // nothing under the row: nothing happens
}

// The parts stored before the edit, the new unit cost, and the parts expected after posting.
struct SplitCase {
    const char *name;
    double l, m, e, total;
    double wantL, wantM, wantE;
};

class UnitCostSplit : public RepairSummaryTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(UnitCostSplit, SpreadsTheNewUnitCost)
{
    const SplitCase &c = GetParam();
    openSummary();
    choose(QStringLiteral("Garage"));
    // Shelving has a quantity of 2, which is where the factor in the RCV check below comes from.
    ASSERT_TRUE(form->RepItems->locate(QStringLiteral("Unique"), {30}));
    form->RepItems->edit();
    form->RepItems->fieldByName(QStringLiteral("UCLabor"))->setAsFloat(c.l);
    form->RepItems->fieldByName(QStringLiteral("UCMaterial"))->setAsFloat(c.m);
    form->RepItems->fieldByName(QStringLiteral("UCEquipment"))->setAsFloat(c.e);
    form->RepItems->fieldByName(QStringLiteral("UCTotal"))->setAsFloat(c.total);
    // Leaving the column updates RCV at once, while the row is still in edit. Spreading the cost
    // over the parts waits for the post.
    form->DBGrid2ColExit();
    EXPECT_DOUBLE_EQ(form->RepItems->fieldByName(QStringLiteral("RCV"))->asFloat(), 2 * c.total);
    form->RepItems->post();
    ASSERT_TRUE(form->RepItems->locate(QStringLiteral("Unique"), {30}));
    EXPECT_DOUBLE_EQ(form->RepItems->fieldByName(QStringLiteral("UCLabor"))->asFloat(), c.wantL);
    EXPECT_DOUBLE_EQ(form->RepItems->fieldByName(QStringLiteral("UCMaterial"))->asFloat(), c.wantM);
    EXPECT_DOUBLE_EQ(form->RepItems->fieldByName(QStringLiteral("UCEquipment"))->asFloat(), c.wantE);
    EXPECT_DOUBLE_EQ(form->RepItems->fieldByName(QStringLiteral("UCTotal"))->asFloat(), c.total);
    // The Garage also holds a paint row worth 20, so a new unit cost of 30 makes the total 20 + 60
    // = $80.00.
    EXPECT_EQ(form->Edit1->text(), QString::asprintf("$%.2f", 20 + 2 * c.total));
}

// From 20 to 30 each part grows by half: 10 becomes 15 and 5 becomes 7.5. Without parts the whole
// cost goes to labor. Three equal parts of 10 round to 3.33, and the cent left over goes to labor,
// giving 3.34.
INSTANTIATE_TEST_SUITE_P(Cases, UnitCostSplit,
                         ::testing::Values(SplitCase{"Proportional", 10, 5, 5, 30, 15, 7.5, 7.5},
                                           SplitCase{"NoParts", 0, 0, 0, 30, 30, 0, 0},
                                           SplitCase{"Thirds", 1, 1, 1, 10, 3.34, 3.33, 3.33}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RepairSummaryTest, APaidContentsRowKeepsItsSplitAndNewRowsAreRefused)
{
    // Estimate 6, quantity 1, with the whole unit cost of 50 in labor.
    item(40, 101, "Lamp", 1, 50, 0, 50, 0, 0, 6);
    {
        // The inner block closes this table before the summary opens the same file.
        orv::db::Table t(claimDir, QStringLiteral("Repairs.db"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("Unique"), {40}));
        t.edit();
        t.fieldByName(QStringLiteral("ItemPaid"))->setAsBoolean(true);
        t.post();
    }
    openSummary(6);
    ASSERT_TRUE(form->RepItems->locate(QStringLiteral("Unique"), {40}));
    form->RepItems->edit();
    form->RepItems->fieldByName(QStringLiteral("UCTotal"))->setAsFloat(80);
    form->RepItems->post();
    ASSERT_TRUE(form->RepItems->locate(QStringLiteral("Unique"), {40}));
    // On the paid row the unit cost changes to 80 but labor stays at 50, where an unpaid row would
    // have been split again.
    EXPECT_DOUBLE_EQ(form->RepItems->fieldByName(QStringLiteral("UCLabor"))->asFloat(), 50);
    EXPECT_DOUBLE_EQ(form->RepItems->fieldByName(QStringLiteral("UCTotal"))->asFloat(), 80);

    const int rows = form->RepItems->recordCount();
    // The append is turned down quietly: the table is back in browse state with the same number of
    // rows.
    form->RepItems->append();
    EXPECT_EQ(form->RepItems->state(), orv::db::DataSetState::Browse);
    EXPECT_EQ(form->RepItems->recordCount(), rows);
}

TEST_F(RepairSummaryTest, TheAreaLineItemSummaryOfAMergedLine)
{
    openSummary();
    form->SelectSummaryRow(1);
    QStringList names;
    int rows = 0;
    QString item;
    // The runner replaces the modal loop, so the whole visit to the dialog happens in here.
    // FormShow is called by hand because the dialog is not shown, and done() ends it.
    orv::controls::SetModalRunner([&](QDialog &d) {
        auto &dialog = dynamic_cast<TForm_SumRepItems &>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Area Line Item Summary"));
        dialog.FormShow();
        item = dialog.Label2->text();
        rows = dialog.RepItems->recordCount();
        for (dialog.RepItems->first(); !dialog.RepItems->eof(); dialog.RepItems->next())
            names << dialog.RepItems->fieldByName(QStringLiteral("AreaName"))->asString();
        // A new quantity: RCV at once on leaving the column, the split on posting.
        EXPECT_TRUE(dialog.RepItems->locate(QStringLiteral("Area"), {103}));
        // Changes the Garage row from 10 to 20, so its RCV goes from 20 to 40.
        dialog.RepItems->edit();
        dialog.RepItems->fieldByName(QStringLiteral("Quantity"))->setAsFloat(20);
        dialog.DBGrid1ColExit();
        EXPECT_DOUBLE_EQ(dialog.RepItems->fieldByName(QStringLiteral("RCV"))->asFloat(), 40);
        dialog.RepItems->post();
        // Appending leaves the grid on the last existing row.
        dialog.RepItems->append();
        EXPECT_EQ(dialog.RepItems->state(), orv::db::DataSetState::Browse);
        EXPECT_EQ(dialog.RepItems->recNo(), rows);
        // A column made wider is remembered.
        dialog.DBGrid1->gridModel()->setColumnWidth(2, 30);
        // Moves Name from position 3 to the front, which pushes AreaName from 2 to 3. The second
        // visit therefore looks AreaName up by field, not by position.
        dialog.DBGrid1->gridModel()->moveColumn(3, 0);
        d.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });
    form->sg_grepairDblClick();
    EXPECT_EQ(item, QStringLiteral("Paint walls"));
    EXPECT_EQ(rows, 3);
    // An area inside a group is shown with the group's name in front; Garage has no group.
    EXPECT_EQ(names, QStringList({"Main Floor - Kitchen", "Main Floor - Bath", "Garage"}));
    // The summary is rebuilt from the changed row: 100 + 50 + 20.
    EXPECT_DOUBLE_EQ(form->Summary()[0].Quantity, 170);
    // The total rises by the 20 added in the dialog, from 385 to 405.
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("$405.00"));

    int width = 0;
    QString first;
    // A second dialog object has to show the new column order and width, which proves that they
    // were stored outside the first one.
    orv::controls::SetModalRunner([&](QDialog &d) {
        auto &dialog = dynamic_cast<TForm_SumRepItems &>(d);
        dialog.FormShow();
        orv::dataui::DataGridModel *model = dialog.DBGrid1->gridModel();
        first = model->columnFieldName(0);
        width = model->columnWidth(model->columnOfField(QStringLiteral("AreaName")));
        d.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });
    // The line is selected again because the summary was rebuilt after the first visit.
    form->SelectSummaryRow(1);
    form->sg_grepairDblClick();
    EXPECT_EQ(first, QStringLiteral("Name"));
    EXPECT_EQ(width, 30);
}

TEST_F(RepairSummaryTest, ThePrintoutOfTheWholeEstimateAnAreaAndAGroup)
{
    // Written before printing, because the printout takes its closing text from this preference.
    WriteUserPrefString(QStringLiteral("Est-Disclaimer"), QStringLiteral("Figures subject to review"));
    openSummary();
    const QString all = printed();
    EXPECT_EQ(form->ReportSystem1->DefaultName, QStringLiteral("Haggle"));
    EXPECT_TRUE(all.contains(QStringLiteral("OWNER"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral(": F-1")));
    // Merged lines print the quantity with one decimal, as "160.0 SF". The line items of a single
    // area print it as "100 SF".
    EXPECT_TRUE(all.contains(QStringLiteral("160.0 SF")));
    EXPECT_TRUE(all.contains(QStringLiteral("$32.0")));
    EXPECT_TRUE(all.contains(QStringLiteral("Totals For Estimate Summary")));
    EXPECT_TRUE(all.contains(QStringLiteral("$385.00")));
    EXPECT_TRUE(all.contains(QStringLiteral("Figures subject to review")));
    EXPECT_TRUE(all.contains(QStringLiteral("Haggle Information-1/")));
    EXPECT_TRUE(all.contains(QStringLiteral("Page: 1")));

    choose(QStringLiteral("Kitchen"));
    const QString kitchen = printed();
    EXPECT_TRUE(kitchen.contains(QStringLiteral("100 SF"))) << kitchen.toStdString();
    EXPECT_TRUE(kitchen.contains(QStringLiteral("Totals For Kitchen")));
    // Kitchen has paint for 200 and drywall for 6.
    EXPECT_TRUE(kitchen.contains(QStringLiteral("$206")));
    EXPECT_FALSE(kitchen.contains(QStringLiteral("Shelving")));

    choose(QStringLiteral("Main Floor"));
    const QString group = printed();
    EXPECT_TRUE(group.contains(QStringLiteral("150.0 SF"))) << group.toStdString();
    EXPECT_TRUE(group.contains(QStringLiteral("Totals For Main Floor")));
    EXPECT_TRUE(group.contains(QStringLiteral("$315.00")));
    // Shelving belongs to Garage, so it may appear neither for Kitchen nor for this group.
    EXPECT_FALSE(group.contains(QStringLiteral("Shelving")));
}

TEST_F(RepairSummaryTest, TheContractorLayout)
{
    // The edition has to be in force before the form is created, and it stays so until the end of
    // the test.
    const ScopedTestEdition contractor(Edition::Contractor);
    openSummary();
    // This test shows the form for real: isVisible() is false for any control of a hidden window.
    form->show();
    EXPECT_EQ(form->sg_grepair->model()->columnCount(), 6);
    EXPECT_EQ(cell(0, 3), QStringLiteral("Description"));
    // This layout shows a single amount, headed "Estimate", which is the RCV.
    EXPECT_EQ(cell(0, 5), QStringLiteral("Estimate"));
    EXPECT_EQ(form->sg_grepair->columnWidth(3), 377);
    EXPECT_TRUE(form->LabelTotal->isVisible());
    EXPECT_FALSE(form->Edit2->isVisible());
    EXPECT_FALSE(form->Edit3->isVisible());
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("$385.00"));
    // The depreciation and ACV boxes are not just hidden but left empty.
    EXPECT_TRUE(form->Edit2->text().isEmpty());
    orv::dataui::DataGridModel *grid = form->DBGrid2->gridModel();
    EXPECT_EQ(grid->columnCount(), 5);
    EXPECT_EQ(grid->headerData(grid->columnOfField(QStringLiteral("RCV")), Qt::Horizontal).toString(),
              QStringLiteral("Estimate"));
    EXPECT_EQ(grid->headerData(grid->columnOfField(QStringLiteral("Name")), Qt::Horizontal).toString(),
              QStringLiteral("Line Item Detail"));
}
