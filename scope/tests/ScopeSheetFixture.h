/*
 * Builds a small claim and cost database for a test and runs the modal scope sheet without a user
 * at the screen. SetUp writes the database and the areas and installs a modal runner; withSheet
 * selects an area and clicks the tree's button, and the runner calls the test's body while the
 * sheet is shown, so the body runs inside that click. What the body picks lands in the claim's
 * Repairs.db, which lines reads back as short text. The earlier modal runner is kept and put back
 * in TearDown, once the tree form is gone.
 */
#pragma once
// The scope sheet's test fixture: a claim with one building estimate, a small cost
// database and the area tree, the sheet opened from the tree and driven headless.
#include "scope/Fpvss.h"
#include "scope/PFScope.h"
#include "areas/tests/PricedEstimateFixture.h"
#include "appcore/tests/TestEdition.h"
#include "areas/MTCom1.h"
#include "appcore/Edition.h"
#include "controls/DBShadow.h"
#include "controls/taDBMRO.h"
#include "areas/MTQuant.h"
#include "controls/ModalRunner.h"
#include "printing/Mtprtq.h"
#include "estimate/CostDbTree.h"
#include "estimate/tests/CostDbFixture.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QFrame>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace scope_test {

using namespace orv::test;

// Catalogue: heading "WALLS"; "Drywall" (wall square feet, scopes 1, 2, R/R, 4, min.
// charge, custom) with its child "Drywall Patch" (each); heading "DOORS"; "Door" (each,
// scopes 1, 2, R/R); "Trim" (a unit the area cannot measure, scope 2).
constexpr int kDrywall = 11, kPatch = 12, kDoor = 21, kTrim = 22;

class ScopeSheetTest : public PricedEstimateFixture {
protected:
    std::unique_ptr<TPFScope> form;
    orv::ScopedMessageRecorder messages;
    orv::controls::ModalRunner previousRunner;
    // Run by the modal runner on each sheet that opens while it is set; withSheet sets it and
    // clears it again after the click.
    std::function<void(TScopeSheet &)> onSheet;
    // Answers the other dialogs a sheet opens (cancelled when unset).
    std::function<int(QDialog &)> onDialog;
    QStringList askedQuantities;
    double answer = 3;
    int sheetsShown = 0;

    // The catalogue's rows; a test may set others before SetUp.
    std::vector<RepRow> reps = {
        {1, 1, 1, 0, "WALLS", 7, 0, 0, "WALLS"},
        {2, kDrywall, 1, 0, "Drywall", 3, 0b10100011110},
        {3, kPatch, 2, kDrywall, "Drywall Patch", 7, 0b1110},
        {4, 2, 1, 0, "DOORS", 7, 0, 0, "DOORS"},
        {5, kDoor, 1, 0, "Door", 7, 0b1110},
        {6, kTrim, 1, 0, "Trim", 5, 0b100},
    };

    void SetUp() override
    {
        PricedEstimateFixture::SetUp();
        std::vector<ItemRow> items = {
            {kDrywall, 1, 0, 0, 0.01, "LAB1"},
            {kDrywall, 2, 1.00, 0.10, 0.02, "LAB1", false, false, false, 4, 3, 1, 0.10},
            {kDrywall, 3, 1.00, 0, 0.03, "LAB1"},
            {kDrywall, 4, 0.20, 0, 0.01, "LAB1"},
            {kDrywall, 8, 50.00, 0, 0, "LAB1"},
            {kPatch, 1, 0, 0, 0.1, "LAB1"},
            {kPatch, 2, 5, 0, 0.2, "LAB1"},
            {kPatch, 3, 5, 0, 0.3, "LAB1"},
            {kDoor, 1, 0, 0, 0.5, "LAB1"},
            {kDoor, 2, 120, 0, 1, "LAB1"},
            {kDoor, 3, 120, 0, 1.5, "LAB1"},
            {kTrim, 2, 2, 0, 0.05, "LAB1"},
        };
        // The binary number of a catalogue row holds one bit per scope: 0b1110 offers scopes 1, 2
        // and 3, and drywall's 0b10100011110 offers 1 to 4, 8 and 10. The labour rate of 40 turns
        // 0.02 hours into 0.80 a unit.
        makeCostDatabase(root.path(), "db.1", "Test Building", reps, items, {{"LAB1", 40, 30}}, "Prices");
        startPricedEstimate();
        // The kitchen's figures agree with each other: a perimeter of 40 by a height of 8 gives
        // the 320 wall square feet that the expected quantities start from.
        addArea(10, "Floor 1", 1, 0, {{"IsGroup", true}});
        addArea(11, "Kitchen", 2, 1,
                {{"Height", 8.0}, {"WallSQFT", 320.0}, {"FloorSQFT", 144.0}, {"LowerPerimeter", 40.0}});
        addArea(12, "Bath", 3, 1, {{"Height", 8.0}, {"WallSQFT", 200.0}, {"HighestCustom", 100000}});
        // The sheet is recognised first, then the quantity prompt, and only what is left reaches
        // onDialog. A test's onDialog therefore never sees those two.
        previousRunner = orv::controls::SetModalRunner([this](QDialog &d) {
            if (auto *sheet = qobject_cast<TScopeSheet *>(&d)) {
                ++sheetsShown;
                // The sheet is shown without an event loop of its own, so the body runs straight
                // through and the click returns when it ends.
                sheet->show();
                if (onSheet)
                    onSheet(*sheet);
                sheet->hide();
                return int(orv::mrOk);
            }
            if (auto *quantity = dynamic_cast<TForm_MTQuant *>(&d)) {
                askedQuantities << quantity->Label1->text();
                quantity->tnedit1->setText(QString::number(answer));
                return int(orv::mrOk);
            }
            if (onDialog)
                return onDialog(d);
            return int(orv::mrCancel);
        });
    }
    void TearDown() override
    {
        // The form goes while the test's runner is still installed; the runner's lambda uses this
        // fixture, so it must be replaced before the fixture dies.
        form.reset();
        orv::controls::SetModalRunner(previousRunner);
        PricedEstimateFixture::TearDown();
    }

    void openTree()
    {
        build();
        AreaTable = nullptr;
        form.reset(TPFScope::CreateForEstimate(nullptr, 1, claimDir));
        form->show();
    }
    void select(const char *text)
    {
        // Nodes count from 1, and the first one with the text wins, so area names have to be
        // unique within a test.
        for (int n = 1; n <= tree()->NodeCount(); ++n)
            if (tree()->Text(n) == QLatin1String(text))
                return tree()->SetSelected(n);
        FAIL() << text;
    }
    // Opens the sheet of `area` from the area tree's "Scope" button and runs `body` in it.
    void withSheet(const char *area, std::function<void(TScopeSheet &)> body)
    {
        // The tree is built once, so a second call in the same test opens the sheet again on the
        // same form.
        if (!form)
            openTree();
        select(area);
        onSheet = std::move(body);
        form->findChild<QPushButton *>("BitBtn5")->click();
        onSheet = nullptr;
    }
    static int rowOf(TStringGrid *grid, int unique)
    {
        // Rows without an item are passed over; -1 tells that the grid has no row for the item.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (const TDBRepair *item = TScopeSheet::GetRowDbItem(grid, r); item && item->Unique == unique)
                return r;
        return -1;
    }
    // A click on the scope column of an item's row of the shown grid.
    static void clickScope(TScopeSheet &sheet, int unique, int scope)
    {
        TStringGrid *grid = sheet.GetActiveScopeGrid();
        const int row = rowOf(grid, unique);
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_GE(row, 0) << unique;
        grid->setCurrentCell(row, 0);
        // Scope columns start after three others plus the unused scope 0, so scope 2 is column 5.
        const QRect cell = grid->visualRect(grid->model()->index(row, scope + 3));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void typeKey(TScopeSheet &sheet, int unique, char key)
    {
        TStringGrid *grid = sheet.GetActiveScopeGrid();
        grid->setCurrentCell(rowOf(grid, unique), 0);
        QTest::keyClick(grid, key);
    }
    // Scope:Quantity of the area's line items in user order.
    QStringList lines(int area = 11)
    {
        auto t = openClaimTable("Repairs.db");
        t->setIndexName("UserOrder");
        QStringList out;
        // A replace line of 352 units of item 11 reads "11:2:352"; whole quantities print without
        // decimals.
        for (t->first(); !t->eof(); t->next())
            if (t->fieldByName("Area")->asInteger() == area)
                out << QStringLiteral("%1:%2:%3")
                           .arg(t->fieldByName("Unique")->asInteger())
                           .arg(t->fieldByName("Scope")->asInteger())
                           .arg(t->fieldByName("Quantity")->asFloat());
        return out;
    }
    static QString cell(QTableWidget *grid, int row, int column)
    {
        const QTableWidgetItem *item = grid->item(row, column);
        return item ? item->text() : QString();
    }
};

// Restores the registered screens of other parts when a test has set some.
struct RegisteredScreens {
    // Copied when the object is made, so declare it before the test registers a screen.
    TScopeSheetScreens saved = ScopeSheetScreens();
    ~RegisteredScreens() { ScopeSheetScreens() = saved; }
};

// Finds an item's index in the loaded outline, whose entries count from 1 with the root first,
// hence the start at 2. Gives -1 when the item is absent or no outline is loaded.
inline int treeIndexOf(int unique)
{
    for (int i = 2; CostDbOutline && i <= CostDbOutline->ItemCount(); ++i)
        if (CostDbOutline->Repair(i) && CostDbOutline->Repair(i)->Unique == unique)
            return i;
    return -1;
}

} // namespace scope_test
