/*
 * Tests the data grid and its model together, mostly by sending real mouse and key events and then
 * comparing the grid, the model and the dataset. The fixtures declare dataset, source and grid in
 * that order, so the grid is destroyed before the things it points to. SetUp() opens the dataset
 * and attaches it; tests that click, scroll or paint also need showGrid(), because cell positions
 * depend on a laid-out viewport. Grid rows count from 0 and record numbers from 1, so most
 * expectations differ by one between the two sides.
 */
#include "DataUiTestSupport.h"

#include "platform/dataui/DataGrid.h"
#include "platform/db/Table.h"
#include "platform/db/tests/DbFixtures.h"
#include "platform/testsupport/TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace orv::db;
using namespace orv::dataui;
using orv::dataui::test::TestDataSet;
using orv::dbtest::field;

namespace {

// The tests address columns by number: 0 ID, 1 Name, 2 Amount, 3 Closed, 4 BoxID. A field put in
// between shifts those numbers, and one added at the end changes the expected column count and the
// place of the calculated field.
TableDef rowsDef()
{
    TableDef d;
    d.fields << field("ID", FieldType::Long) << field("Name", FieldType::Alpha, 20)
             << field("Amount", FieldType::Money) << field("Closed", FieldType::Logical)
             << field("BoxID", FieldType::Long);
    return d;
}

// Returns void because ASSERT_TRUE needs that. The repaint is immediate rather than left to the
// event loop, so record counts checked afterwards already include the first painting.
void showGrid(DataGrid &grid, QSize size = QSize(600, 400))
{
    grid.resize(size);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.viewport()->repaint();
}

// The point is in viewport coordinates, so the row must be scrolled into view for a click there to
// reach it.
QPoint cellCentre(DataGrid &grid, int row, int column = 1)
{
    return grid.visualRect(grid.gridModel()->index(row, column)).center();
}

// ---------------------------------------------------------------- a large table

class BigGridTest : public ::testing::Test {
protected:
    static constexpr int kRows = 100000;
    TestDataSet rows{rowsDef()};
    DataSource source{&rows};
    DataGrid grid;

    void SetUp() override
    {
        // Each row is computed from its id, which counts from 1: grid row 0 is "Name 1" with 1 *
        // 1.5 = $1.50, and the last row is "Name 100000".
        rows.generate(kRows, [](RowId id) {
            return Record{int(id), QStringLiteral("Name %1").arg(id), double(id) * 1.5, id % 2 == 0, QVariant()};
        });
        rows.open();
        grid.setDataSource(&source);
        showGrid(grid);
    }
};

TEST_F(BigGridTest, ShowsAHundredThousandRowsReadingOnlyTheVisibleOnes)
{
    DataGridModel *model = grid.gridModel();
    ASSERT_EQ(model->rowCount(), kRows);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "Name 1");
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), "$1.50");
    // The limit is loose, to allow for different row heights; reading the whole table would count
    // 100000.
    EXPECT_LT(rows.recordsFetched(), 300);

    grid.scrollToBottom();
    grid.viewport()->repaint();
    // rowAt() gives -1 where no row lies, so this also shows that the last row reaches the lowest
    // pixel of the viewport with no empty strip under it.
    EXPECT_EQ(grid.rowAt(grid.viewport()->height() - 1), kRows - 1);
    EXPECT_EQ(model->data(model->index(kRows - 1, 1)).toString(), "Name 100000");
    // Going back up a few pages reads only those pages.
    for (int i = 0; i < 5; ++i) {
        grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        grid.viewport()->repaint();
    }
    // The count runs on from the first check, so 600 covers the first page, the jump to the end
    // and the five pages back.
    EXPECT_LT(rows.recordsFetched(), 600);
    EXPECT_LT(model->recordsRead(), 600);
}

TEST_F(BigGridTest, ClickingARowMovesTheDataSetAndTheGridFollowsTheDataSet)
{
    int scrolls = 0;
    // Hooked up only after the opening and the first painting, so the single scroll counted below
    // belongs to the click.
    rows.afterScroll = [&](DataSet &) { ++scrolls; };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 5));
    EXPECT_EQ(rows.recNo(), 6);
    EXPECT_EQ(scrolls, 1); // through the dataset's own navigation

    rows.last();
    EXPECT_EQ(grid.currentIndex().row(), kRows - 1);
    EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(grid.currentIndex())));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(rows.recNo(), kRows - 1);
    // One step up from record 100000 is record 99999, which is grid row 99998, or kRows - 2. Its
    // row header now carries the current-row mark.
    EXPECT_EQ(grid.gridModel()->headerData(kRows - 2, Qt::Vertical).toString(), QString(QChar(0x25B6)));
}

// ---------------------------------------------------------------- small tables

class GridTest : public ::testing::Test {
protected:
    TestDataSet rows{rowsDef()};
    DataSource source{&rows};
    DataGrid grid;
    // Initialised from the grid, so it must stay declared after it.
    DataGridModel *model = grid.gridModel();

    // Row i holds id i + 1, name R(9 - i) and amount 10 * i; it is closed when i divides by 3 and
    // lies in box 20 when i is odd. Row 3 is therefore id 4, "R6", 30.0, closed, box 20. The
    // expected values below follow from this.
    void SetUp() override
    {
        // Names run the other way round from the ids, so that an order by name reverses.
        for (int i = 0; i < 10; ++i)
            rows.addRow({i + 1, QStringLiteral("R%1").arg(9 - i), 10.0 * i, i % 3 == 0, i % 2 ? 20 : 10});
        rows.open();
        grid.setDataSource(&source);
    }

    QStringList names()
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->value(r, "Name").toString();
        return out;
    }
};

TEST_F(GridTest, MultiSelectionIsKeptAsBookmarksThroughRefreshesAndOrderChanges)
{
    grid.setMultiSelect(true);
    grid.setRowSelect(true);
    showGrid(grid);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 2));
    EXPECT_EQ(model->selectedCount(), 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, 5));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, 7));
    ASSERT_EQ(model->selectedCount(), 3);
    // The bookmarks of rows 2, 5 and 7, in the order of the rows.
    const QList<Bookmark> selected = model->selectedBookmarks();
    EXPECT_TRUE(grid.isCellSelected(model->index(5, 0)));
    EXPECT_FALSE(grid.isCellSelected(model->index(4, 0)));

    rows.refresh();
    EXPECT_EQ(model->selectedBookmarks(), selected);
    rows.setIndexFieldNames("Name"); // the rows reverse
    // Ordered by name, row r becomes row 9 - r, so the selected rows are now 7, 4 and 2. The list
    // comes in row order, hence the same bookmarks back to front.
    QList<Bookmark> after = model->selectedBookmarks();
    std::reverse(after.begin(), after.end());
    EXPECT_EQ(after, selected);
    EXPECT_TRUE(model->isRowSelected(9 - 2));

    // A deleted row leaves the selection; Ctrl toggles; Shift extends from the last click.
    rows.gotoBookmark(selected[1]);
    // selected[1] is the bookmark of the former row 5, the middle one of the three.
    rows.deleteRecord();
    EXPECT_EQ(model->selectedCount(), 2);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(grid, 4));
    // The plain click dropped the old selection and set the starting point at row 1; Shift then
    // takes rows 1 to 4, and Ctrl on row 3 leaves three of them.
    EXPECT_EQ(model->selectedCount(), 4);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, 3));
    EXPECT_EQ(model->selectedCount(), 3);
    EXPECT_FALSE(model->isRowSelected(3));
    // A plain move by key clears the selection.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(model->selectedCount(), 0);
}

TEST_F(GridTest, CellColourHookSeesVisibleRowAndSelection)
{
    grid.setMultiSelect(true);
    grid.setRowHeightPercent(115);
    struct Painted {
        int row, visibleRow;
        bool selected;
    };
    QList<Painted> painted;
    grid.setCellColorHook([&](const GridCell &cell, QColor &text, QColor &background, QFont &) {
        painted << Painted{cell.row, cell.visibleRow, cell.selected};
        if (!cell.selected)
            background = cell.visibleRow % 2 ? QColor(Qt::yellow) : QColor(Qt::white);
        else
            text = Qt::white;
    });
    // At 120 pixels high the ten rows do not all fit, so the grid has something to scroll.
    showGrid(grid, QSize(600, 120));
    model->selectRow(4);
    model->selectRow(6);
    grid.verticalScrollBar()->setValue(3);
    // Forgets the cells painted before the scroll and the selection, so that only the next repaint
    // is judged.
    painted.clear();
    grid.viewport()->repaint();
    // Without a painted cell the loop below would pass without checking anything.
    ASSERT_FALSE(painted.isEmpty());
    const int top = grid.topRow();
    EXPECT_EQ(top, 3);
    for (const Painted &p : painted) {
        // The hook's visible row counts from the top row shown: with row 3 at the top, row 4 is
        // visible row 1.
        EXPECT_EQ(p.visibleRow, p.row - top);
        EXPECT_EQ(p.selected, p.row == 4 || p.row == 6) << p.row;
    }
}

TEST_F(GridTest, EditsChosenColumnsInPlace)
{
    GridColumn id;
    id.fieldName = "ID";
    id.readOnly = true;
    GridColumn name;
    name.fieldName = "Name";
    name.title = "Insured";
    GridColumn closed;
    closed.fieldName = "Closed";
    closed.checkBox = true;
    // From here the model's column numbers are those of this list: 0 ID, 1 Name, 2 Closed.
    grid.setColumns({id, name, closed});
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Insured");
    EXPECT_FALSE(model->flags(model->index(2, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(2, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(2, 2)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->data(model->index(3, 2), Qt::CheckStateRole).toInt(), Qt::Checked);

    EXPECT_TRUE(model->setData(model->index(2, 1), "Zed"));
    EXPECT_EQ(rows.recNo(), 3); // the row became current first
    EXPECT_EQ(rows.state(), DataSetState::Edit);
    // Row 2 starts out not closed, so the check mark is a real change. It joins the edit already
    // begun by the name, and a single post() writes both.
    EXPECT_TRUE(model->setData(model->index(2, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), "Zed");
    // The dataset is already in edit state here, so it is the column's own read-only setting that
    // refuses the value.
    EXPECT_FALSE(model->setData(model->index(2, 0), 99));
    rows.post();
    EXPECT_EQ(rows.fieldByName("Name")->asString(), "Zed");
    EXPECT_TRUE(rows.fieldByName("Closed")->asBoolean());

    // Typing into an open cell editor starts the edit; a post writes the cell.
    showGrid(grid);
    grid.setCurrentIndex(model->index(1, 1));
    EXPECT_EQ(rows.recNo(), 2);
    grid.edit(model->index(1, 1));
    // Qt's item views create a cell editor as a child of the viewport, which is why it is looked
    // for there.
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Yves");
    EXPECT_EQ(rows.state(), DataSetState::Edit);
    // No Enter is sent: the post itself has to collect the text still standing in the open editor.
    rows.post();
    EXPECT_EQ(rows.fieldByName("Name")->asString(), "Yves");

    grid.setReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(2, 1)) & Qt::ItemIsEditable);
    // The Name column is not read-only itself; the setting of the whole grid overrides it.
    EXPECT_FALSE(model->setData(model->index(2, 1), "No"));
}

TEST_F(GridTest, ARowBeingInsertedIsShownAtTheCurrentRow)
{
    // Record 3 is grid row 2, named "R7". The new row takes that place and pushes "R7" down to row
    // 3 until the cancel removes it again.
    rows.setRecNo(3);
    rows.insert();
    EXPECT_EQ(model->rowCount(), 11);
    EXPECT_EQ(model->insertRow(), 2);
    EXPECT_EQ(model->currentRow(), 2);
    EXPECT_EQ(model->headerData(2, Qt::Vertical).toString(), "*");
    rows.fieldByName("Name")->setAsString("New");
    EXPECT_EQ(model->value(2, "Name").toString(), "New");
    EXPECT_EQ(model->value(3, "Name").toString(), "R7"); // the row it was inserted at
    rows.cancel();
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->value(2, "Name").toString(), "R7");
}

TEST_F(GridTest, CalculatedAndLookupFieldsShowOnEveryRow)
{
    TableDef boxesDef;
    boxesDef.fields << field("BoxID", FieldType::Long) << field("BoxName", FieldType::Alpha, 20);
    TestDataSet boxes(boxesDef);
    boxes.addRow({10, "Ten"});
    boxes.addRow({20, "Twenty"});
    boxes.open();
    // SetUp() opened the rows already; the calculated and lookup fields are added while the
    // dataset is closed.
    rows.close();
    rows.addCalculatedField("Double", FieldType::Number);
    rows.addLookupField("BoxName", FieldType::Alpha, 20, "BoxID", &boxes, "BoxID", "BoxName");
    rows.onCalcFields = [](DataSet &ds) {
        ds.fieldByName("Double")->setAsFloat(ds.fieldByName("Amount")->asFloat() * 2);
    };
    rows.open();
    ASSERT_EQ(model->columnOfField("Double"), 5);
    // Row 3 has amount 30.0, doubled to 60.0, and box 20; row 4 has box 10.
    EXPECT_EQ(model->value(3, "Double").toDouble(), 60.0);
    EXPECT_EQ(model->value(3, "BoxName").toString(), "Twenty");
    EXPECT_EQ(model->value(4, "BoxName").toString(), "Ten");
    // Reading other rows leaves the current record and its calculated values alone.
    EXPECT_EQ(rows.recNo(), 1);
    // Record 1 has amount 0.0 and box 10. Had reading row 3 overwritten the current values, 60.0
    // and "Twenty" would stand here.
    EXPECT_EQ(rows.fieldByName("Double")->asFloat(), 0.0);
    EXPECT_EQ(rows.fieldByName("BoxName")->asString(), "Ten");
}

TEST_F(GridTest, ColumnOrderAndWidthsCanBeSavedAndRestored)
{
    GridColumn name;
    name.fieldName = "Name";
    name.width = 12;
    GridColumn amount;
    amount.fieldName = "Amount";
    GridColumn id;
    id.fieldName = "ID";
    grid.setColumns({name, amount, id});
    showGrid(grid);
    EXPECT_EQ(grid.columnWidth(0), grid.pixelsForWidth(12));
    EXPECT_EQ(model->columnWidth(1), 10); // the field's display width

    // The user drags ID to the front and widens Amount.
    QSignalSpy moved(&grid, &DataGrid::columnMoved);
    QSignalSpy widened(&grid, &DataGrid::columnWidthChanged);
    grid.horizontalHeader()->moveSection(2, 0);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(model->columnFieldName(0), "ID");
    // The move is taken over into the model's own column order, so the header's logical and visual
    // positions agree again and later column numbers follow what the user sees. Amount is now
    // column 2.
    EXPECT_EQ(grid.horizontalHeader()->logicalIndex(0), 0);
    grid.horizontalHeader()->resizeSection(2, grid.pixelsForWidth(15));
    ASSERT_EQ(widened.size(), 1);
    EXPECT_EQ(model->columnWidth(2), 15);

    const QList<GridColumnLayout> saved = model->columnLayout();
    // Name keeps the 12 set above and Amount has the 15 just dragged; ID was given no width, so 11
    // comes from its field.
    const QList<GridColumnLayout> expected = {{"ID", 11}, {"Name", 12}, {"Amount", 15}};
    EXPECT_EQ(saved, expected);
    DataGrid other;
    other.setDataSource(&source);
    other.gridModel()->setColumns({name, amount, id});
    // Names match without regard to case and an unknown one is skipped. Name is missing from the
    // layout, so it goes behind the listed columns and keeps its width of 12.
    other.gridModel()->setColumnLayout({{"amount", 15}, {"Unknown", 3}, {"ID", 11}});
    EXPECT_EQ(other.gridModel()->columnLayout(),
              (QList<GridColumnLayout>{{"Amount", 15}, {"ID", 11}, {"Name", 12}}));
    EXPECT_EQ(other.columnWidth(0), other.pixelsForWidth(15));

    // The footer shows the screen's texts under their columns.
    model->setFooterText("Amount", "$450.00");
    // The text is set by field name and read by column number, so it is found under Amount at its
    // new place.
    EXPECT_EQ(model->footerText(2), "$450.00");
    EXPECT_EQ(model->footerText(0), "");
    DataGridFooter footer(&grid);
    EXPECT_FALSE(footer.grab().isNull());
}

// ---------------------------------------------------------------- order by title click

TEST(GridSortTest, ATitleClickSwitchesToAnIndexOnThatColumnAndMarksIt)
{
    orv::test::TempDir dir;
    TableDef def = rowsDef();
    // The index without a name is the primary one; a table ordered by it reports an empty index
    // name, as the last title click shows.
    def.indexes << IndexDef{QString(), {"ID"}, true, true, false, false}
                << IndexDef{"ByName", {"Name", "ID"}, false, false, true, false}
                << IndexDef{"ByAmount", {"Amount"}, false, false, false, true};
    orv::dbtest::makeTable(dir.path(), "CLAIMS.DB", def,
                           {{1, "Cole", 0.0}, {2, "adams", 10.0}, {3, "Baker", 20.0}});
    Table table(dir.path(), "CLAIMS.DB");
    table.open();
    table.first();
    DataSource source(&table);
    DataGrid grid;
    grid.setDataSource(&source);
    showGrid(grid);
    DataGridModel *model = grid.gridModel();
    QHeaderView *header = grid.horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), 0); // the primary index on ID
    QSignalSpy titles(&grid, &DataGrid::titleClicked);
    // sectionViewportPosition() allows for sideways scrolling, so the point lies in the title as
    // it is shown, 5 pixels in from its left edge.
    auto clickTitle = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };

    clickTitle(1);
    EXPECT_EQ(table.indexName(), "ByName");
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    // The order ignores case; otherwise the lower-case "adams" would come after "Baker" and
    // "Cole".
    EXPECT_EQ(model->value(0, "Name").toString(), "adams");
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0][1].toString(), "Name");
    // The table stood on "Cole", first by id but last by name, so the grid's current cell has to
    // move with the record.
    EXPECT_EQ(grid.currentIndex().row(), model->currentRow()); // the current row kept its record

    clickTitle(2); // a descending index
    EXPECT_EQ(table.indexName(), "ByAmount");
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(model->value(0, "Amount").toDouble(), 20.0);

    clickTitle(3); // no index on Closed: the order stays
    EXPECT_EQ(table.indexName(), "ByAmount");
    EXPECT_EQ(header->sortIndicatorSection(), 2);

    clickTitle(0);
    EXPECT_EQ(table.indexName(), "");
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    // Each of the four clicks sends the signal, even the one on Closed that changed no order.
    EXPECT_EQ(titles.size(), 4);
}

} // namespace
