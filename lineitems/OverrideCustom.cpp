// The user's own line items ("My DB") on the override screen's "CustomItems" page:
// maintenance of categories and items (mode 2), the pick into the current area (mode 3)
// and the save of the current line item into a category ("My DB").
#include "lineitems/Override.h"
#include "lineitems/OverrideSupport.h"

#include "areas/MTQuant.h"
#include "areas/dDescription.h"
#include "controls/ModalRunner.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemStore.h"
#include "estimate/LineItemValues.h"
#include "foundation/CommonData.h"
#include "foundation/HigherServices.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using orv::db::DataSet;
using orv::db::Field;
using orv::db::Query;
using orv::db::Table;

using namespace orv::lineitems;

namespace {

constexpr int kMsgId = 999;
// Marks categories, both in the list and as header rows in the grid.
const QColor kPaleYellow(255, 255, 157);
const QColor kOlive(128, 128, 0);


// Pass true when a row or list entry has no object behind it, false when the object's number is
// not found in the table. It always throws, so callers need no return after it.
[[noreturn]] void loadingError(bool object)
{
    throw orv::Exception(object ? QStringLiteral("An error occurred while Loading the Item Object")
                                : QStringLiteral("An error occurred while Loading the Item"));
}

// The user's categories query; with `forWriting` its three write statements are set.
std::unique_ptr<Query> categoryQuery(bool forWriting)
{
    auto q = std::make_unique<Query>(QLatin1String(kDataRootAlias),
                                     QStringLiteral("Select * from CustomCat cc\nwhere cc.UserID=:UserID\norder by cc.Name"));
    q->setParam(QStringLiteral("UserID"), CurrentUserID);
    if (forWriting) {
        // Changes are held in memory: post alone does not reach the table, applyUpdates must
        // follow. Update and delete find the row by its old Unique, and the insert does not supply
        // one.
        q->setCachedUpdates(true);
        q->setUpdateSql(
            QStringLiteral("insert into CustomCat (Name, UserID, OrderNo) values (:Name, :UserID, :OrderNo)"),
            QStringLiteral("update CustomCat set Name = :Name, UserID = :UserID, OrderNo = :OrderNo "
                           "where \"Unique\" = :OLD_Unique"),
            QStringLiteral("delete from CustomCat where \"Unique\" = :OLD_Unique"));
    }
    q->open();
    return q;
}

} // namespace

// Creates the widgets and connects them once. The contents, the visible buttons and the selection
// rules depend on the mode and are set by BuildCustomItemsPage each time the page is shown.
void TOverrideForm::buildCustomItems()
{
    CustomItems = new QWidget(Notebook);
    CustomItems->setObjectName(QStringLiteral("CustomItems"));
    Notebook->addWidget(CustomItems);
    auto *layout = new QVBoxLayout(CustomItems);
    LCustomTitle = new QLabel(CustomItems);
    LCustomTitle->setObjectName(QStringLiteral("LCustomTitle"));
    layout->addWidget(LCustomTitle);
    auto *lists = new QHBoxLayout;
    layout->addLayout(lists, 1);
    auto *left = new QVBoxLayout;
    lists->addLayout(left, 1);
    LBCategories = new QListWidget(CustomItems);
    LBCategories->setObjectName(QStringLiteral("LBCategories"));
    LBCategories->setAcceptDrops(true);
    // In a Qt item view the viewport receives the drag and drop events, so it must accept drops
    // too, and the event filter is installed there instead of on the list.
    LBCategories->viewport()->setAcceptDrops(true);
    LBCategories->viewport()->installEventFilter(this);
    left->addWidget(LBCategories, 1);
    auto *categoryButtons = new QHBoxLayout;
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), CustomItems);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    BAddCategory = button("BAddCategory", "Add");
    BRenameCategory = button("BRenameCategory", "Rename");
    BDeleteCategory = button("BDeleteCategory", "Delete");
    for (QPushButton *b : {BAddCategory, BRenameCategory, BDeleteCategory})
        categoryButtons->addWidget(b);
    left->addLayout(categoryButtons);
    auto *right = new QVBoxLayout;
    lists->addLayout(right, 2);
    GridItems = new QTableWidget(CustomItems);
    GridItems->setObjectName(QStringLiteral("GridItems"));
    GridItems->setColumnCount(1);
    GridItems->horizontalHeader()->hide();
    GridItems->verticalHeader()->hide();
    GridItems->horizontalHeader()->setStretchLastSection(true);
    GridItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridItems->setWordWrap(true);
    right->addWidget(GridItems, 1);
    auto *itemButtons = new QHBoxLayout;
    BEditItem = button("BEditItem", "Edit");
    BDeleteItem = button("BDeleteItem", "Delete");
    itemButtons->addWidget(BEditItem);
    itemButtons->addWidget(BDeleteItem);
    right->addLayout(itemButtons);
    // A selected row is black on olive while the list or grid has not the focus.
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{LBCategories, GridItems}) {
        QPalette p = view->palette();
        p.setColor(QPalette::Inactive, QPalette::Highlight, kOlive);
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
        view->setPalette(p);
    }

    // These handlers can throw, through loadingError for example, and Qt does not support
    // exceptions passing through its event loop. Each one is therefore run inside Quietly.
    auto quietly = [](auto f) { return [f] { orv::Quietly(f); }; };
    connect(BAddCategory, &QPushButton::clicked, this, quietly([this] { AddCategoryClick(); }));
    connect(BRenameCategory, &QPushButton::clicked, this, quietly([this] { RenameCategoryClick(); }));
    connect(BDeleteCategory, &QPushButton::clicked, this, quietly([this] { DeleteCategoryClick(); }));
    connect(BEditItem, &QPushButton::clicked, this, quietly([this] { EditItemClick(); }));
    connect(BDeleteItem, &QPushButton::clicked, this, quietly([this] { DeleteItemClick(); }));
    connect(LBCategories, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { CategoryClick(LBCategories->row(item)); });
    // Renaming belongs to maintenance. On the first entry RenameCategoryClick does nothing by
    // itself.
    connect(LBCategories, &QListWidget::itemDoubleClicked, this, [this] {
        if (InMode(MaintainCustomItems))
            orv::Quietly([this] { RenameCategoryClick(); });
    });
    connect(GridItems, &QTableWidget::cellClicked, this, [this](int row, int) { GridRowClick(row); });
    connect(GridItems, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        orv::Quietly([&] {
            // In maintenance a double click opens the item for editing and header rows are
            // ignored. In the other modes it counts as pressing Done.
            if (InMode(MaintainCustomItems)) {
                if (TCustomItemObj *o = RowObject(row); o && !o->IsCategory)
                    EditItemClick();
            } else {
                CustomDoneClick();
            }
        });
    });
    // Keeps the keyboard off header rows while picking. With a header at row 4, moving down from 3
    // goes on to 5 and moving up from 5 goes on to 3.
    connect(GridItems, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (!InMode(PickCustomItems) || row < 0)
            return;
        TCustomItemObj *o = RowObject(row);
        if (!o || !o->IsCategory)
            return;
        const int to = SkipHeaderRow(row, false, row > previous);
        // setCurrentCell would raise this same signal again, so signals are held back during the
        // correction.
        QSignalBlocker block(GridItems);
        if (to >= 0)
            GridItems->setCurrentCell(to, 0);
        else
            GridItems->clearSelection();
    });
    connect(GridItems, &QTableWidget::itemSelectionChanged, this, [this] {
        // Follows the selection rather than the current row, since a row can stay current after
        // its selection has been cleared.
        if (InMode(MaintainCustomItems)) {
            TCustomItemObj *o = RowObject(GridItems->currentRow());
            const bool item = o && !o->IsCategory && !GridItems->selectedItems().isEmpty();
            BEditItem->setEnabled(item);
            BDeleteItem->setEnabled(item);
        }
    });
}

// Returns null for a row outside the grid, including the -1 that currentRow gives when there is
// none. The cell holds a plain pointer; CustomObjects owns the object, so a result must not be
// kept across BuildCustomItemsPage.
TCustomItemObj *TOverrideForm::RowObject(int row) const
{
    if (row < 0 || row >= GridItems->rowCount())
        return nullptr;
    const QTableWidgetItem *item = GridItems->item(row, 0);
    return item ? static_cast<TCustomItemObj *>(item->data(Qt::UserRole + 1).value<void *>()) : nullptr;
}

// Same lookup for the category list, with null for an index outside it.
TCustomItemObj *TOverrideForm::CategoryObject(int index) const
{
    if (index < 0 || index >= LBCategories->count())
        return nullptr;
    return static_cast<TCustomItemObj *>(LBCategories->item(index)->data(Qt::UserRole + 1).value<void *>());
}

// Returns the row itself when it is an item, the neighbouring item when it is a header, and -1
// when that neighbour is another header or lies outside the grid. A mouse click always goes
// downward, to the first item of the clicked category.
int TOverrideForm::SkipHeaderRow(int row, bool fromMouse, bool down) const
{
    const TCustomItemObj *o = RowObject(row);
    if (!o || !o->IsCategory)
        return row;
    const int to = (fromMouse || down) ? row + 1 : row - 1;
    if (to < 0 || to >= GridItems->rowCount())
        return -1;
    const TCustomItemObj *next = RowObject(to);
    return next && !next->IsCategory ? to : -1;
}

void TOverrideForm::BuildCustomItemsPage()
{
    // Modes can be combined: SaveToMyDB is added on top of the mode the form is already in, so
    // myDb is checked alongside the others. Once NewCustomItem is set, the picker has done its
    // work and no longer counts as picking.
    const bool maintain = InMode(MaintainCustomItems);
    const bool pick = InMode(PickCustomItems) && !InMode(NewCustomItem);
    const bool myDb = InMode(SaveToMyDB);
    GridItems->setSelectionMode(pick ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    GridItems->setDragEnabled(maintain);
    GridItems->setDragDropMode(maintain ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
    // The list and grid are emptied before CustomObjects, because their entries point to those
    // objects.
    LBCategories->clear();
    GridItems->clearContents();
    GridItems->setRowCount(0);
    CustomObjects.clear();

    for (QPushButton *b : {BAddCategory, BRenameCategory, BDeleteCategory, BEditItem, BDeleteItem})
        b->setVisible(maintain && !myDb);
    GridItems->setVisible(!myDb);
    LCustomTitle->setText(myDb ? QStringLiteral("Please Select the Categorie you wish to add this item to...")
                               : QString());
    LCustomTitle->setVisible(myDb);
    for (QPushButton *b : {SBGMT, SBLMT, SBSpec, SBUOM, SBUnitCost, SB10Key, SBMyDB, SBSplit, SBWebMall, BBOrder})
        b->hide();
    // The button positions start again from the left edge, as the buttons hidden above no longer
    // take up room.
    NextButtonLeft = 4;
    placeButton(SBDone);
    // In maintenance adding, renaming, moving and deleting are written straight away, so Cancel
    // would have nothing to take back.
    if (maintain && !myDb) {
        SBCancel->hide();
        SBHelp->move(ButtonBar->minimumWidth() - 102, SBHelp->y());
    } else {
        placeButton(SBCancel);
        SBHelp->move(ButtonBar->minimumWidth() - 102, SBHelp->y());
    }
    SBHelp->show();
    Notebook->setCurrentWidget(CustomItems);

    // The categories, "(Default)" first.
    struct Category {
        int id;
        QString name;
    };
    // Id 0 has no row in CustomCat; it gathers the items whose CustomCat is 0.
    std::vector<Category> categories{{0, QStringLiteral("(Default)")}};
    {
        std::unique_ptr<Query> q = categoryQuery(false);
        for (q->first(); !q->eof(); q->next())
            categories.push_back({integer(q.get(), "Unique"), q->fieldByName(QStringLiteral("Name"))->asString()});
        q->cancelUpdates();
        q->close();
    }
    // Makes one object per category, shared by the list entry and, where there is a grid, its
    // header row. The link is the grid row of that header, or just the list position when saving
    // to a category.
    auto addCategory = [this](const Category &c, int link) {
        auto obj = std::make_unique<TCustomItemObj>();
        obj->Id = c.id;
        obj->IsCategory = true;
        obj->LinkRow = link;
        obj->Caption = c.name.toUpper();
        auto *entry = new QListWidgetItem(obj->Caption, LBCategories);
        entry->setData(Qt::UserRole + 1, QVariant::fromValue<void *>(obj.get()));
        entry->setBackground(kPaleYellow);
        entry->setForeground(Qt::black);
        TCustomItemObj *raw = obj.get();
        // Ownership moves to CustomObjects. The object itself stays where it is, so the pointers
        // in the list and grid remain valid even when the vector grows.
        CustomObjects.push_back(std::move(obj));
        return raw;
    };
    auto addRow = [this](TCustomItemObj *obj, bool header) {
        const int row = GridItems->rowCount();
        GridItems->insertRow(row);
        auto *cell = new QTableWidgetItem(header ? obj->Caption : obj->Caption);
        cell->setData(Qt::UserRole + 1, QVariant::fromValue<void *>(obj));
        if (header) {
            cell->setBackground(kPaleYellow);
            cell->setForeground(Qt::blue);
            cell->setTextAlignment(Qt::AlignCenter);
        } else {
            cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        GridItems->setItem(row, 0, cell);
        return row;
    };
    // Saving needs only a category to be chosen, so the items are not read and the grid stays
    // empty.
    if (myDb) {
        for (size_t i = 0; i < categories.size(); ++i)
            addCategory(categories[i], int(i));
    } else {
        struct Item {
            int id;
            QString name;
            int category;
        };
        std::vector<Item> items;
        QString sql = QStringLiteral("Select * from Custom C where C.UserID = :UserID");
        // Picking offers only the items that suit the kind of estimate that is open; maintenance
        // lists every item of the user.
        if (pick)
            sql += IsNotContentsEstimate() ? QStringLiteral(" and (C.EstimateType = 2 or C.EstimateType = 8)")
                                           : QStringLiteral(" and C.EstimateType = 9");
        Query q(QLatin1String(kDataRootAlias), sql);
        q.setParam(QStringLiteral("UserID"), CurrentUserID);
        q.open();
        for (q.first(); !q.eof(); q.next())
            items.push_back({integer(&q, "Unique"), q.fieldByName(QStringLiteral("Name"))->asString().left(255),
                             integer(&q, "CustomCat")});
        q.close();
        // Names are compared by character code, so "Zebra" comes before "apple". Items of equal
        // name keep the order of the query.
        std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.name < b.name; });
        for (const Category &c : categories) {
            const bool any = std::any_of(items.begin(), items.end(), [&](const Item &i) { return i.category == c.id; });
            // Picking leaves out categories without items. Maintenance shows them, as they can
            // still receive items or be deleted.
            if (pick && !any)
                continue;
            // The row count before the header is added is the row the header will get. If
            // "(Default)" has three items it takes rows 0 to 3, and the next category is linked to
            // row 4.
            TCustomItemObj *category = addCategory(c, GridItems->rowCount());
            addRow(category, true);
            for (const Item &i : items) {
                if (i.category != c.id)
                    continue;
                auto obj = std::make_unique<TCustomItemObj>();
                obj->Id = i.id;
                obj->LinkCategory = category;
                obj->Caption = i.name;
                addRow(obj.get(), false);
                CustomObjects.push_back(std::move(obj));
            }
        }
        GridItems->resizeRowsToContents();
    }
    m_helpTopic = GetHelpTopic(QStringLiteral("Maintain_Custom_Items"));
    // A rebuild on a visible form also resets selection and focus. While the form is still hidden
    // that step is left out.
    if (isVisible())
        ShowCustomItemsPage();
}

void TOverrideForm::ShowCustomItemsPage()
{
    if (InMode(MaintainCustomItems)) {
        BEditItem->setEnabled(false);
        BDeleteItem->setEnabled(false);
    }
    if (LBCategories->count() > 0) {
        LBCategories->setCurrentRow(0);
        // setCurrentRow does not raise itemClicked, so the handler is called directly to bring the
        // grid and buttons into step.
        CategoryClick(0);
    }
    LBCategories->setFocus();
}

void TOverrideForm::CategoryClick(int index)
{
    TCustomItemObj *category = CategoryObject(index);
    if (!category)
        return;
    LBCategories->setCurrentRow(index);
    // When saving to a category, LinkRow is a list position and not a grid row, so the grid must
    // be left alone.
    if (!InMode(SaveToMyDB) && category->LinkRow >= 0 && category->LinkRow < GridItems->rowCount()) {
        GridItems->scrollToItem(GridItems->item(category->LinkRow, 0), QAbstractItemView::PositionAtTop);
        const int next = category->LinkRow + 1;
        const TCustomItemObj *o = RowObject(next);
        // Selecting here must not set off the handlers that skip headers or switch the item
        // buttons; the item buttons are set explicitly further down.
        QSignalBlocker block(GridItems);
        GridItems->clearSelection();
        // Goes to the first item below the header, or to the header itself when the category is
        // empty.
        GridItems->setCurrentCell(o && !o->IsCategory ? next : category->LinkRow, 0);
        GridItems->selectRow(GridItems->currentRow());
    }
    UpdateCategoryButtons();
    if (InMode(MaintainCustomItems)) {
        const TCustomItemObj *o = RowObject(GridItems->currentRow());
        BEditItem->setEnabled(o && !o->IsCategory);
        BDeleteItem->setEnabled(o && !o->IsCategory);
    }
}

void TOverrideForm::GridRowClick(int row)
{
    if (InMode(PickCustomItems)) {
        // A click on a header counts as a click on the item below it. If there is none, the row
        // becomes -1, the selection stays cleared and the method ends at the null object.
        const int to = SkipHeaderRow(row, true, true);
        if (to != row) {
            QSignalBlocker block(GridItems);
            GridItems->clearSelection();
            if (to >= 0) {
                GridItems->setCurrentCell(to, 0);
                GridItems->selectRow(to);
            }
            row = to;
        }
    }
    TCustomItemObj *o = RowObject(row);
    if (!o)
        return;
    TCustomItemObj *category = o->IsCategory ? o : o->LinkCategory;
    // Brings the list into step with the grid. Comparing pointers is enough, since the list entry
    // and the header share one object.
    for (int i = 0; i < LBCategories->count(); ++i)
        if (CategoryObject(i) == category)
            LBCategories->setCurrentRow(i);
    UpdateCategoryButtons();
    if (InMode(MaintainCustomItems)) {
        BEditItem->setEnabled(!o->IsCategory);
        BDeleteItem->setEnabled(!o->IsCategory);
    }
}

// The first entry can be neither renamed nor deleted. Any other category can be deleted only when
// empty, which shows in the grid: the row after its header is missing or is the next header.
void TOverrideForm::UpdateCategoryButtons()
{
    const int index = LBCategories->currentRow();
    const TCustomItemObj *category = CategoryObject(index);
    BRenameCategory->setEnabled(index > 0);
    bool empty = false;
    if (category && index > 0) {
        const TCustomItemObj *next = RowObject(category->LinkRow + 1);
        empty = !next || next->IsCategory;
    }
    BDeleteCategory->setEnabled(index > 0 && empty);
}

void TOverrideForm::AddCategoryClick()
{
    TdlgDescription dialog(this);
    dialog.setWindowTitle(QStringLiteral("Category Dialog"));
    dialog.lblDescription->setText(QStringLiteral("Enter Category Name"));
    dialog.edtDescription->clear();
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted)
        return;
    // The query is opened only after the name has been confirmed, so the dialog does not hold the
    // table open.
    std::unique_ptr<Query> q = categoryQuery(true);
    q->append();
    set(q.get(), "Name", dialog.edtDescription->text());
    set(q.get(), "UserID", CurrentUserID);
    set(q.get(), "OrderNo", 0);
    q->post();
    q->applyUpdates();
    q->close();
    // Rebuilding reads the new row with its number and puts it in name order. The selection
    // returns to the first category.
    BuildCustomItemsPage();
}

// Common start of renaming and deleting. It hands back an open query standing on the selected
// category, or null for no selection or the first entry; the caller must then do nothing. A
// category whose row has meanwhile disappeared raises an error.
std::unique_ptr<Query> TOverrideForm::selectedCategoryRow(TCustomItemObj *&category)
{
    category = CategoryObject(LBCategories->currentRow());
    if (!category || LBCategories->currentRow() == 0)
        return nullptr;
    std::unique_ptr<Query> q = categoryQuery(true);
    if (!q->locate(QStringLiteral("Unique"), {category->Id}))
        loadingError(false);
    return q;
}

void TOverrideForm::RenameCategoryClick()
{
    TCustomItemObj *category = nullptr;
    std::unique_ptr<Query> q = selectedCategoryRow(category);
    if (!q)
        return;
    TdlgDescription dialog(this);
    dialog.setWindowTitle(QStringLiteral("Category Dialog"));
    dialog.lblDescription->setText(QStringLiteral("Enter Category Name"));
    // The name is taken from the table because the caption on screen is in capitals; using that
    // would lose the user's own spelling.
    dialog.edtDescription->setText(q->fieldByName(QStringLiteral("Name"))->asString());
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted)
        return;
    q->edit();
    set(q.get(), "Name", dialog.edtDescription->text());
    q->post();
    q->applyUpdates();
    q->close();
    // The list and header texts are changed in place, so the selection is kept. The alphabetical
    // order is only renewed at the next rebuild.
    category->Caption = dialog.edtDescription->text().toUpper();
    LBCategories->currentItem()->setText(category->Caption);
    if (QTableWidgetItem *header = GridItems->item(category->LinkRow, 0))
        header->setText(category->Caption);
}

void TOverrideForm::DeleteCategoryClick()
{
    TCustomItemObj *category = nullptr;
    std::unique_ptr<Query> q = selectedCategoryRow(category);
    if (!q)
        return;
    if (ConfirmYesNo(QStringLiteral("Remove Category"), category->Caption) != orv::mrYes)
        return;
    // Relies on UpdateCategoryButtons, which enables the button only for a category without items;
    // emptiness is not tested again here.
    q->deleteRecord();
    q->applyUpdates();
    q->close();
    BuildCustomItemsPage();
}

void TOverrideForm::EditItemClick()
{
    const TCustomItemObj *o = RowObject(GridItems->currentRow());
    if (!o || o->IsCategory)
        return;
    // During maintenance RepairsTable stands for the user's Custom table, so the number in the
    // object finds the custom item itself. LoadLineItem then shows the row the table stands on.
    if (!RepairsTable->locate(QStringLiteral("Unique"), {o->Id}))
        loadingError(false);
    LoadLineItem();
    EDescription->setFocus();
    EDescription->selectAll();
}

void TOverrideForm::DeleteItemClick()
{
    const TCustomItemObj *o = RowObject(GridItems->currentRow());
    if (!o || o->IsCategory)
        return;
    if (ConfirmYesNo(QStringLiteral("Delete This Custom Item"), QString()) != orv::mrYes)
        return;
    if (!RepairsTable->locate(QStringLiteral("Unique"), {o->Id}))
        loadingError(false);
    AbortIfFailed(SafeDelete(RepairsTable, kMsgId));
    // Deleting a row shifts the ones below it and makes the stored header rows wrong, so the page
    // is built anew.
    BuildCustomItemsPage();
}

// The dragged item is taken to be the current grid row. Dropping it on its own category does
// nothing; dropping it on "(Default)" stores category 0.
void TOverrideForm::DropItemOnCategory(int categoryIndex)
{
    const TCustomItemObj *o = RowObject(GridItems->currentRow());
    const TCustomItemObj *target = CategoryObject(categoryIndex);
    if (!o || o->IsCategory || !target || target == o->LinkCategory)
        return;
    if (!RepairsTable->locate(QStringLiteral("Unique"), {o->Id}))
        loadingError(false);
    AbortIfFailed(SafeEdit(RepairsTable, kMsgId));
    set(RepairsTable, "CustomCat", target->Id);
    SafePostOrAbort(RepairsTable, kMsgId);
    BuildCustomItemsPage();
}

// SaveToMyDB is tested first because it lies on top of another mode. After a pick NewCustomItem is
// set, so the next Done skips the picker and accepts the form.
void TOverrideForm::CustomDoneClick()
{
    if (InMode(SaveToMyDB))
        return SaveToMyDBDone();
    if (InMode(PickCustomItems) && !InMode(NewCustomItem))
        return PickCustomItemsDone();
    accept();
}

// While choosing a category, Cancel only returns to the line item; the form is closed in the other
// modes.
void TOverrideForm::CustomCancelClick()
{
    if (InMode(SaveToMyDB)) {
        RemoveMode(SaveToMyDB);
        LoadLineItem();
        return;
    }
    reject();
}

void TOverrideForm::PickCustomItemsDone()
{
    // Row 0 is a header, so it counts as no choice.
    if (GridItems->rowCount() == 0 || GridItems->currentRow() <= 0)
        return;
    std::vector<int> rows;
    for (const QModelIndex &index : GridItems->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model gives rows in no promised order; sorting adds the items in the order
    // shown on screen.
    std::sort(rows.begin(), rows.end());
    Table custom(QLatin1String(kDataRootAlias), QStringLiteral("Custom.db"));
    AbortIfFailed(SafeOpen(&custom, kMsgId));
    Table *t = RepairsTable;
    bool added = false;
    for (int row : rows) {
        const TCustomItemObj *o = RowObject(row);
        if (!o)
            loadingError(true);
        // A range selected with the mouse or keyboard can run across headers, which are passed
        // over.
        if (o->IsCategory)
            continue;
        if (!custom.locate(QStringLiteral("Unique"), {o->Id}))
            loadingError(false);
        // The steps below work on the current row of the line item table, so the new copy must be
        // the row it stands on after this call.
        DuplicateLineItemAsCustom(&custom);
        added = true;
        AbortIfFailed(SafeEdit(t, kMsgId));
        // The quantity is asked for only when the custom item has none, and not for contents.
        // Waste is then added: 120 units at 10 percent give a Quantity of 132.0.
        if (IsNotContentsEstimate() && FloatsEqual(num(t, "RawUnits"), 0, 0.00001)) {
            set(t, "RawUnits", AskQuantity(QString(), integer(t, "UOMCode"),
                                           DoubleAmpersands(t->fieldByName(QStringLiteral("Name"))->asString()), 0));
            set(t, "Quantity", RoundPlaces(num(t, "RawUnits") * (1 + num(t, "Waste") / 100), 1));
        }
        set(t, "Age", num(EstimateTable, "EconomicAge"));
        set(t, "Depreciation", 0.0);
        set(t, "DepreciationPercent", 0.0);
        // The percent is looked up from scope, trade, subtrade and age unless the estimate
        // depreciates by scope; in that case it stays at the 0 set above. An estimate without the
        // DepByScope field is treated as not doing so.
        if (!(EstimateTable && EstimateTable->findField(QStringLiteral("DepByScope")) &&
              EstimateTable->fieldByName(QStringLiteral("DepByScope"))->asBoolean())) {
            const double p =
                GetDepreciation(integer(t, "Scope"), integer(t, "Trade"), integer(t, "SubTrade"), num(t, "Age"));
            set(t, "DepreciationPercent", p);
            set(t, "DBDepreciationPercent", p);
        }
        // Totals depend on the quantity and depreciation set above, so they are worked out last,
        // just before the row is posted.
        TotalLineItem(t, true);
        SafePostOrAbort(t, kMsgId);
    }
    SafeClose(&custom, kMsgId);
    // If nothing was added, the picker stays open for another choice.
    if (!added)
        return;
    SetFocusEdit(EDescription, true);
    SBUnitCost->setEnabled(false);
    setWindowTitle(QStringLiteral("Custom Item Entry"));
    // Turns the picker into the entry form of the added item. PickMyDbItems also reads this mode
    // to learn that something was added.
    AddMode(NewCustomItem);
    LoadLineItem();
    activateWindow();
    if (isVisible()) {
        EDescription->setFocus();
        EDescription->selectAll();
    }
}

void TOverrideForm::SBMyDBClick()
{
    // The current mode is kept underneath, so removing SaveToMyDB later brings the form back to
    // where it was.
    AddMode(SaveToMyDB);
    BuildCustomItemsPage();
}

void TOverrideForm::SaveToMyDBDone()
{
    const TCustomItemObj *category = CategoryObject(LBCategories->currentRow());
    // The mode is removed before any step that can fail, so an error does not leave the form in
    // category choice.
    RemoveMode(SaveToMyDB);
    if (!category) {
        LoadLineItem();
        loadingError(true);
    }
    Table *t = RepairsTable;
    Table custom(QLatin1String(kDataRootAlias), QStringLiteral("Custom.db"));
    custom.setFilter(QStringLiteral("UserID = ") + QString::number(CurrentUserID));
    custom.setFiltered(true);
    AbortIfFailed(SafeOpen(&custom, kMsgId));
    // The whole record is copied first and the fields that belong to the user, the category and
    // the estimate type are set afterwards, as the copy would overwrite them. Age and depreciation
    // are cleared because they apply to the claim, not to the reusable item.
    AbortIfFailed(SafeAppend(&custom, kMsgId));
    // The copy leaves the table's own number in Unique (an auto-increment the copy cannot
    // set): line-item numbers repeat across claims, and maintenance finds rows by number.
    CopyRecordFieldRange(t, &custom, 0, t->fieldCount() - 1);
    set(&custom, "LinkedToDatabase", false);
    set(&custom, "UserID", CurrentUserID);
    set(&custom, "EstimateType", integer(EstimateTable, "EstimateType"));
    set(&custom, "Age", 0.0);
    set(&custom, "Depreciation", 0.0);
    set(&custom, "DepreciationPercent", 0.0);
    set(&custom, "CustomCat", category->Id);
    SafePostOrAbort(&custom, kMsgId);
    SafeClose(&custom, kMsgId);
    // Reloading replaces the category page with the line item again.
    LoadLineItem();
}

// ------------------------------------------------------------------ the screens

TMyDbPickResult PickMyDbItems(QWidget *owner)
{
    TMyDbPickResult result;
    std::unique_ptr<TOverrideForm> form(TOverrideForm::CreateMode(owner, PickCustomItems));
    // Empty categories are left out when picking, so an empty list means there is no item suited
    // to this estimate. The form is then not shown at all.
    if (form->LBCategories->count() == 0) {
        result.noItems = true;
        return result;
    }
    form->setWindowTitle(QStringLiteral("Choose a Custom Item To Add"));
    const bool ok = orv::controls::ShowModal(*form) == QDialog::Accepted;
    // Picked items are posted before the entry page appears, so added can be true together with
    // cancelled when the user leaves that page with Cancel.
    result.added = form->InMode(NewCustomItem);
    result.cancelled = !ok;
    return result;
}

void MaintainCustomItemsScreen(QWidget *owner)
{
    orv::db::Table *saved = RepairsTable;
    Table custom(QLatin1String(kDataRootAlias), QStringLiteral("Custom.db"));
    custom.setFilter(QStringLiteral("UserID = ") + QString::number(CurrentUserID));
    custom.setFiltered(true);
    AbortIfFailed(SafeOpen(&custom, kMsgId));
    // The global line item table is replaced by the user's Custom table while the screen is open,
    // so editing, deleting and moving work on custom items through the same code as ordinary
    // lines.
    RepairsTable = &custom;
    // Puts the global table back on every way out. It is declared after the table and before the
    // form, so the form is destroyed first, then the filter is removed, the table closed and the
    // old pointer restored while the table object still exists.
    struct Back {
        orv::db::Table *saved;
        Table *custom;
        ~Back()
        {
            custom->setFiltered(false);
            SafeClose(custom, kMsgId);
            RepairsTable = saved;
        }
    } back{saved, &custom};
    std::unique_ptr<TOverrideForm> form(TOverrideForm::CreateMode(owner, MaintainCustomItems));
    form->setWindowTitle(QStringLiteral("System Maintenance - Custom Line Items"));
    form->SetFocusEdit(form->EUnits, true);
    orv::controls::ShowModal(*form);
}
