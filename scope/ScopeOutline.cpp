// The scope sheet's ways through the cost database besides the item grids: the outline
// of "MORE DETAIL" kept in step with the grids, the category list and its drawing, the
// scope labels, the line-item search and the item details viewers.
#include "scope/Fpvss.h"

#include "estimate/CostDbTree.h"
#include "estimate/CostDbTreeModel.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using orv::Quietly;
using orv::db::Field;

namespace {

const QColor kCategoryYellow(0xFF, 0xFF, 0x9D);

// The category list: each row over a black line, pale yellow unless selected.
class TCategoryDelegate : public QStyledItemDelegate {
public:
    // The list is also the delegate's parent, so Qt deletes the delegate along with the list and
    // m_list stays valid for as long as paint can be called.
    explicit TCategoryDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const auto [text, background] = TScopeSheet::CategoryRowColors(selected, m_list->hasFocus(), option.palette);
        painter->save();
        // The whole rectangle goes black first and the row is then filled one pixel shorter, which
        // leaves the separating line at the bottom. In a row 20 pixels high, 19 take the
        // background colour and the last one stays black.
        painter->fillRect(option.rect, Qt::black);
        const QRect row = option.rect.adjusted(0, 0, 0, -1);
        painter->fillRect(row, background);
        QFont plain = option.font;
        plain.setBold(false);
        plain.setItalic(false);
        plain.setUnderline(false);
        painter->setFont(plain);
        painter->setPen(text);
        painter->drawText(row.adjusted(0, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
        painter->restore();
    }

private:
    QListWidget *m_list;
};

// Searches from the top and returns the first row that stands for the tree index, or -1 when the
// grid does not hold that node at present. Callers must test for -1 before they use the result as
// a row.
int rowOfNode(const TStringGrid *grid, int treeIndex)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (TScopeSheet::GetRowNodeIndex(grid, r) == treeIndex)
            return r;
    return -1;
}

int visibleRows(const QTableView *grid)
{
    // Whole rows that fit, by the header's default height: a viewport of 205 pixels with rows of
    // 20 gives 10. The result is at least 1, so a very low grid or a zero row height still gives
    // callers a usable page size.
    const int h = grid->verticalHeader()->defaultSectionSize();
    return h > 0 ? std::max(1, grid->viewport()->height() / h) : 1;
}

// The row shown at the top of a grid and the last row shown whole.
int topRow(const QTableView *grid)
{
    // rowAt gives -1 when no row lies at the top edge, as in an empty grid; that becomes row 0
    // here.
    return std::max(0, grid->rowAt(0));
}
int lastWholeRow(const QTableView *grid)
{
    const int rows = grid->model()->rowCount();
    const int height = grid->viewport()->height();
    // No row at the bottom edge means the rows end above it, so the last row is whole; for an
    // empty grid this gives -1. Otherwise a row cut off by the edge is passed over: with a height
    // of 100 and rows of 30, row 3 covers 90 to 120, so the answer is 2. The top row is kept even
    // when it is cut, so the result does not fall above topRow.
    int r = grid->rowAt(height - 1);
    if (r < 0)
        return rows - 1;
    if (grid->rowViewportPosition(r) + grid->rowHeight(r) > height && r > topRow(grid))
        --r;
    return r;
}

// Holds a flag true for the length of a scope and clears it on every way out, early returns and
// exceptions included. It clears the flag instead of restoring its former value, so one flag must
// not be held by two nested scopes: the inner one would end the protection of the outer.
struct FlagFor {
    bool &flag;
    explicit FlagFor(bool &f) : flag(f) { flag = true; }
    ~FlagFor() { flag = false; }
};

} // namespace

void TScopeSheet::buildOutlineParts()
{
    auto *page = new QVBoxLayout(MoreDetail);
    page->setContentsMargins(0, 0, 0, 0);
    Outline1 = new QTreeView(MoreDetail);
    Outline1->setObjectName(QStringLiteral("CostDbOutline"));
    Outline1->header()->hide();
    Outline1->setUniformRowHeights(true);
    Outline1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Outline1->setSelectionMode(QAbstractItemView::SingleSelection);
    Outline1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Outline1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_outlineModel = new TCostDbTreeModel(this);
    Outline1->setModel(m_outlineModel);
    // Item names are shown whole: the column is as wide as its longest name and the
    // narrow panel scrolls sideways instead of cutting them.
    Outline1->setTextElideMode(Qt::ElideNone);
    Outline1->header()->setStretchLastSection(false);
    Outline1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The outline starts hidden; BorrowOutline fills and shows it, and GiveBackOutline hides it
    // again.
    Outline1->hide();
    page->addWidget(Outline1);
    Outline1->installEventFilter(this);

    PM_More_Detail = new QMenu(this);
    PM_More_Detail->setObjectName(QStringLiteral("PM_More_Detail"));
    QAction *details = PM_More_Detail->addAction(QStringLiteral("Show Spec Info"));
    details->setObjectName(QStringLiteral("DisplaySpecInformation1"));
    connect(Outline1, &QTreeView::clicked, this, [this] { Quietly([&] { Outline1Click(); }); });
    connect(Outline1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_outlineBorrowed)
            return;
        // The item is taken a little above the pointer, where the row's text stands.
        m_popupTreeIndex = OutlineIndexAt(pos - QPoint(0, 4));
        PM_More_Detail->popup(Outline1->viewport()->mapToGlobal(pos));
    });
    // The menu entry is triggered some time after the menu was opened, so it works from the tree
    // index stored at the right click and not from the current row. A click off the items stores
    // -1, which DisplaySpecInformation1Click turns away.
    connect(details, &QAction::triggered, this, [this] { Quietly([&] { DisplaySpecInformation1Click(m_popupTreeIndex); }); });

    // The category list is drawn here, and follows the level-1 grid's scrolling.
    lbCatBox->setStyleSheet(QString());
    QPalette pal = lbCatBox->palette();
    pal.setColor(QPalette::Base, kCategoryYellow);
    pal.setColor(QPalette::Text, Qt::black);
    lbCatBox->setPalette(pal);
    lbCatBox->setItemDelegate(new TCategoryDelegate(lbCatBox));
    for (TStringGrid *grid : {VSS1, VSS2, VSS3})
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, grid] { VSS3TopLeftChanged(grid); });
    // The labels must paint their own background, because ls1Click marks the chosen one through
    // the palette's Window colour, which would not show otherwise.
    for (QLabel *label : ScopeLabels) {
        label->setAutoFillBackground(true);
        label->installEventFilter(this);
    }
}

// Returns the text colour first and the background second. Unselected rows ignore the palette; a
// selected row takes the palette's highlight while the list has the focus and a fixed dark yellow
// with black text while it has not, so the current category stays visible when the user works in a
// grid.
std::pair<QColor, QColor> TScopeSheet::CategoryRowColors(bool selected, bool focused, const QPalette &palette)
{
    if (!selected)
        return {Qt::black, kCategoryYellow};
    if (focused)
        return {palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)};
    return {Qt::black, QColor(0x80, 0x80, 0x00)};
}

// ---- the outline

void TScopeSheet::BorrowOutline()
{
    // The page comes to the front on each call, but the model is reset and expanded only when the
    // outline was not borrowed yet. Repeated calls therefore keep the branches the user has closed
    // and the current item.
    ViewPanel->setCurrentWidget(MoreDetail);
    if (m_outlineBorrowed)
        return;
    m_outlineModel->Reset();
    m_outlineBorrowed = true;
    Outline1->show();
    Outline1->expandAll();
    // Tree index 2 is the lowest one the outline treats as an item; OutlineIndexAt and
    // Outline1Click both regard 1 and below as no item.
    const QModelIndex second = m_outlineModel->IndexOf(2);
    if (second.isValid())
        Outline1->setCurrentIndex(second);
}

void TScopeSheet::GiveBackOutline()
{
    if (!m_outlineBorrowed)
        return;
    // With both flags cleared, Outline1Click, the popup menu and ScrollOutlineToCurrent do nothing
    // until the outline is borrowed again. The model keeps its content here, since BorrowOutline
    // resets it.
    m_outlineBorrowed = false;
    m_outlineFocus = false;
    Outline1->hide();
}

int TScopeSheet::OutlineIndexAt(const QPoint &viewportPos) const
{
    const int t = TCostDbTreeModel::TreeIndexOf(Outline1->indexAt(viewportPos));
    return t > 1 ? t : -1;
}

void TScopeSheet::ScrollOutlineToCurrent()
{
    if (!m_outlineBorrowed || !CostDbOutline)
        return;
    TStringGrid *grid = GetActiveScopeGrid();
    const int i = GetRowNodeIndex(grid, grid->currentRow());
    const TDBRepair *item = CostDbOutline->Repair(i);
    if (!item)
        return;
    const int rowHeight = std::max(1, Outline1->sizeHintForRow(0));
    // The number of rows that fit below the top one: a viewport of 200 pixels with rows of 20
    // gives 9. The row height is held at 1 or more because sizeHintForRow returns -1 for a view
    // without rows.
    const int p = std::max(0, Outline1->viewport()->height() / rowHeight - 1);
    const int last = CostDbOutline->ItemCount();
    // Climbs to the item's level-1 ancestor, stopping at index 1 or at an index without an item.
    // For item 40 under level-1 item 35 with p = 9, row 44 is scrolled into view first and item 40
    // after it, so the branch shows from its head where it fits. The sum is capped at the last
    // item.
    int base = i;
    while (base > 1 && CostDbOutline->Repair(base) && CostDbOutline->Repair(base)->Level > 1)
        base = CostDbOutline->ParentIndex(base);
    // First the rows after the item (or after its level-1 ancestor) come into view, then
    // the item itself.
    Outline1->setCurrentIndex(m_outlineModel->IndexOf(std::min(last, base + p)));
    Outline1->scrollTo(Outline1->currentIndex());
    Outline1->setCurrentIndex(m_outlineModel->IndexOf(i));
    Outline1->scrollTo(Outline1->currentIndex());
}

void TScopeSheet::Outline1Click()
{
    // A click counts only while the outline is borrowed and has its focus flag, and while no other
    // click is being handled. The last flag is set just below, so moving the grids cannot start
    // this handler a second time.
    if (!m_outlineBorrowed || !m_outlineFocus || m_clickRunning || m_outlineClickRunning)
        return;
    FlagFor running(m_outlineClickRunning);
    int t = TCostDbTreeModel::TreeIndexOf(Outline1->currentIndex());
    if (t <= 1)
        t = 2;
    if (!CostDbOutline || !CostDbOutline->Repair(t))
        return;
    MoveGridsToItem(t);
    Outline1->setCurrentIndex(m_outlineModel->IndexOf(t));
    GetActiveScopeGrid()->viewport()->update();
    RefreshScopeSheet(true, false);
}

// Walks the grids down from level 1 to the item, opening one level at a time. It returns false
// when the item or its level-1 row cannot be found; a deeper row that is missing still gives true,
// with the grids left at the level that was reached.
bool TScopeSheet::MoveGridsToItem(int treeIndex)
{
    const TDBRepair *item = CostDbOutline ? CostDbOutline->Repair(treeIndex) : nullptr;
    if (!item)
        return false;
    // The level-1 row is needed whatever the item's depth: a level-2 item gives its parent, a
    // level-3 item its parent's parent, with the parent kept in level2 for the second step.
    int level1 = treeIndex, level2 = -1;
    if (item->Level == 2) {
        level1 = CostDbOutline->ParentIndex(treeIndex);
    } else if (item->Level == 3) {
        level2 = CostDbOutline->ParentIndex(treeIndex);
        level1 = CostDbOutline->ParentIndex(level2);
    }
    const int row1 = rowOfNode(VSS1, level1);
    if (row1 < 0)
        return false;
    if (m_level != 1) {
        showLevel(1);
        QFont bold = pnL1Title->font();
        bold.setBold(true);
        pnL1Title->setFont(bold);
    }
    {
        // Moving the scroll bar would call VSS3TopLeftChanged, which pulls the current row into
        // view and picks a category; the flag holds that off until the target row is current.
        FlagFor jump(m_categoryJump);
        // The scroll value is a row number, chosen to leave one row above the target. With 100
        // rows and 10 visible, row 50 puts row 49 on top, row 95 is held at 90, and row 0 gives 0
        // instead of -1.
        VSS1->verticalScrollBar()->setValue(std::max(0, std::min(VSS1->rowCount() - visibleRows(VSS1), row1 - 1)));
        VSS1->setCurrentCell(row1, 0);
    }
    if (item->Level >= 2) {
        OpenChildren(level1);
        const int row2 = rowOfNode(VSS2, item->Level == 2 ? treeIndex : level2);
        if (row2 >= 0)
            VSS2->setCurrentCell(row2, 0);
    }
    // The third level is tried only if the step above has left the sheet on level 2; otherwise
    // VSS3 would be searched for a node whose parent was not opened.
    if (item->Level == 3 && m_level == 2) {
        OpenChildren(level2);
        const int row3 = rowOfNode(VSS3, treeIndex);
        if (row3 >= 0)
            VSS3->setCurrentCell(row3, 0);
    }
    return true;
}

// ---- grid scrolling and the category list

void TScopeSheet::VSS3TopLeftChanged(TStringGrid *grid)
{
    static bool running = false;
    if (!m_built || m_categoryJump || running || grid->rowCount() == 0)
        return;
    // setCurrentCell can scroll the grid and so bring the handler back here; the flag stops that
    // second round.
    FlagFor guard(running);
    m_pressColumn = 0;
    const int top = topRow(grid);
    const int last = lastWholeRow(grid);
    // Keeps the current row within the rows shown whole. With rows 5 to 14 in view, current row 3
    // becomes 5 and row 20 becomes 14, while a row in between stays.
    const int current = grid->currentRow();
    if (current < top)
        grid->setCurrentCell(top, 0);
    else if (current > last && last >= top)
        grid->setCurrentCell(last, 0);
    if (grid == VSS1)
        SelectCategoryOfRow(top);
}

void TScopeSheet::SelectCategoryOfRow(int row)
{
    // Goes upward to the nearest heading, whose row number is stored in the matching list entry.
    // With headings at rows 0 and 12, row 15 selects the entry holding 12. A heading without an
    // entry ends the search and leaves the selection alone.
    for (int r = std::min(row, VSS1->rowCount() - 1); r >= 0; --r) {
        if (!IsGroupItem(GetRowDbItem(VSS1, r)))
            continue;
        for (int e = 0; e < lbCatBox->count(); ++e)
            if (lbCatBox->item(e)->data(Qt::UserRole).toInt() == r) {
                // The flag makes lbCatBoxClick ignore this change of row; without it, scrolling
                // the grid could send the grid back to the heading.
                FlagFor sync(m_categorySync);
                lbCatBox->setCurrentRow(e);
                return;
            }
        return;
    }
}

void TScopeSheet::lbCatBoxClick()
{
    QListWidgetItem *entry = lbCatBox->currentItem();
    if (!entry || m_categorySync)
        return;
    {
        FlagFor jump(m_categoryJump);
        const int row = entry->data(Qt::UserRole).toInt();
        if (m_level != 1)
            SpeedButton2Click();
        // Puts the heading at the top of the grid unless it lies too near the end: with 100 rows
        // and 10 visible, row 40 comes to the top, but row 95 scrolls only to 90.
        VSS1->verticalScrollBar()->setValue(std::max(0, std::min(row, VSS1->rowCount() - visibleRows(VSS1))));
        // The row below the heading when it is an item of this category; where the next
        // row is already another category's heading, the heading itself.
        const bool itemBelow = row + 1 < VSS1->rowCount() && !IsGroupItem(GetRowDbItem(VSS1, row + 1));
        VSS1->setCurrentCell(itemBelow ? row + 1 : row, 0);
    }
    ScrollOutlineToCurrent();
}

void TScopeSheet::ls1Click(int label)
{
    const QPalette &app = QApplication::palette();
    // Colours every label again, so the former choice loses its mark without being remembered. A
    // number that matches no label leaves none of them marked.
    for (int i = 0; i < int(ScopeLabels.size()); ++i) {
        QPalette pal = ScopeLabels[size_t(i)]->palette();
        pal.setColor(QPalette::Window, app.color(i == label ? QPalette::Highlight : QPalette::Base));
        pal.setColor(QPalette::WindowText, app.color(i == label ? QPalette::HighlightedText : QPalette::Text));
        ScopeLabels[size_t(i)]->setPalette(pal);
    }
}

// ---- search

void TScopeSheet::Search2Click(bool fromGo)
{
    // Clears the search box on leaving the function, even by an exception. The text is copied into
    // first before the search runs, so the clearing cannot lose it.
    struct Empty {
        QLineEdit *edit;
        ~Empty() { edit->clear(); }
    } empty{DBShadowEdit2};
    const auto &search = ScopeSheetScreens().lineItemSearch;
    const QString first = fromGo ? DBShadowEdit2->text().trimmed() : QString();
    int level = 0, treeIndex = 0;
    if (search(this, first, level, treeIndex)) {
        if (m_level != 1)
            SpeedButton2Click();
        MoveGridsToItem(treeIndex);
        ScrollOutlineToCurrent();
    }
    // Redrawing and refreshing happen after an abandoned search too; only the move to the item
    // depends on a result.
    GetActiveScopeGrid()->viewport()->update();
    RefreshScopeSheet(true, false);
}

// ---- item details

namespace {

void showDetails(QWidget *owner, const QString &caption, const TSpecViewRequest &request)
{
    const auto &viewer = ScopeSheetScreens().specViewer;
    // Callers may pass a request without an item, as happens for an empty line-item table; no
    // viewer is opened then.
    if (request.item)
        viewer(owner, request);
}

// The catalogue item and scope of the current row of a line-item table.
TDBRepair *lineItemOf(orv::db::Table *t, int &scope)
{
    // A closed or empty table gives null before any field is read, and scope keeps the value it
    // had.
    if (!t || !t->active() || t->isEmpty())
        return nullptr;
    int treeIndex = t->fieldByName(QStringLiteral("LastTreeIndex"))->asInteger();
    scope = t->fieldByName(QStringLiteral("Scope"))->asInteger();
    return FindDBRepair(t->fieldByName(QStringLiteral("Unique"))->asInteger(),
                        t->fieldByName(QStringLiteral("OrigUnique"))->asInteger(), treeIndex);
}

// The item of the current line of the mode: the preview row in List mode, the record
// panel's row in Manual mode (each with its scope), else the grid row's item with
// `gridScope`.
void currentItemFor(TScopeSheet &sheet, TSpecViewRequest &request, int gridScope)
{
    if (sheet.DisplayMode() == vmList) {
        request.item = lineItemOf(sheet.VssItemTable2, request.scope);
    } else if (sheet.DisplayMode() == vmManual) {
        request.item = lineItemOf(sheet.vssItemTable, request.scope);
    } else {
        TStringGrid *grid = sheet.GetActiveScopeGrid();
        request.item = TScopeSheet::GetRowDbItem(grid, grid->currentRow());
        request.scope = gridScope;
    }
}

} // namespace

void TScopeSheet::Graphical1Click()
{
    TSpecViewRequest request;
    request.showScopeButtons = true;
    request.showSourcePanel = !IsBuildingEstimate;
    currentItemFor(*this, request, IsBuildingEstimate ? 3 : 2);
    showDetails(this, Graphical1->text().remove(QLatin1Char('&')), request);
}

void TScopeSheet::BtnGraphicClick()
{
    TSpecViewRequest request;
    request.showScopeButtons = false;
    currentItemFor(*this, request, 0);
    showDetails(this, BtnGraphic->text().remove(QLatin1Char('&')), request);
}

void TScopeSheet::DisplaySpecInformation1Click(int treeIndex)
{
    TDBRepair *item = CostDbOutline && treeIndex > 1 ? CostDbOutline->Repair(treeIndex) : nullptr;
    if (!item)
        return;
    TSpecViewRequest request;
    request.item = item;
    request.showScopeButtons = true;
    request.showSourcePanel = !IsBuildingEstimate;
    request.scope = IsBuildingEstimate ? 3 : 2;
    showDetails(this, QStringLiteral("Show Spec Info"), request);
}
