/*
 * Runs the dialog that turns the rows of an imported workbook into line items of the estimate. The
 * upper half lists the workbook rows from a query over the in-memory rooms and items; the lower
 * half shows the item database as a category tree and an item tree built from Reps. A click on a
 * scope cell, or the Custom button, makes a line item in RepairsTable from the current row. Each
 * import is framed by a mark in ExcelImp.db: written unaccepted, accepted once the line item
 * exists, and settled at the next opening. m_selecting keeps the trees' selection signals from
 * setting each other off.
 */
#include "contents/ImportExcelItems.h"

#include "contents/ContentsLineItem.h"
#include "contents/ContentsWorkbook.h"
#include "controls/ModalRunner.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/Formatting.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "scope/Fpvss.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using orv::dataui::makeColumn;

namespace {

constexpr int kMsgId = 999;

QString field(orv::db::DataSet *d, const char *name) { return d->fieldByName(QLatin1String(name))->asString(); }

const QColor kHeadingColor(255, 255, 157);
// Red means one use, which another click on the cell takes back; yellow means two or more, which
// ScopeCellClick refuses to remove.
const QColor kUsedOnce(Qt::red);
const QColor kUsedSplit(Qt::yellow);
// The scope names of the details, whatever the database calls its scopes.
const char *const kActionNames[4] = {"", "Remove", "Replace", "R/R"};

const QString kMarksTable = QStringLiteral("ExcelImp.db");
// Serves both as the index of the marks table and as the field list of each search, whose values
// must come in this order: estimate, then row key.
const QString kMarkKey = QStringLiteral("EstimateID;RowKey");

// Describes the marks table: one record for each imported row, holding the line item it became.
// RowKey is 40 wide because a SHA-1 hash is 20 bytes, written as 40 hex digits.
orv::db::TableDef marksLayout()
{
    using orv::db::FieldType;
    const struct {
        const char *name;
        FieldType type;
        int size;
    } fields[] = {{"EstimateID", FieldType::Long, 0}, {"RowKey", FieldType::Alpha, 40}, {"Area", FieldType::Long, 0},
                  {"Unique", FieldType::Long, 0},     {"Scope", FieldType::Long, 0},    {"Accepted", FieldType::Logical, 0}};
    orv::db::TableDef def;
    for (const auto &field : fields) {
        orv::db::FieldDef f;
        f.name = QLatin1String(field.name);
        f.type = field.type;
        f.size = field.size;
        def.fields << f;
    }
    // The unique key allows one mark per estimate and row, which is why writeMark edits a mark it
    // finds instead of adding a second.
    orv::db::IndexDef key;
    key.fields = kMarkKey.split(QLatin1Char(';'));
    key.primary = true;
    key.unique = true;
    def.indexes << key;
    return def;
}

// The workbook columns that make a row what it is (the room by its name: its number is
// only the order of reading).
bool isRowContent(const QString &name)
{
    // The three import columns belong to the dialog and change while it works; taken into the row
    // key, they would stop a row from being recognised.
    for (const char *own : {"ItemId", "RoomId", "Imported", "ImportedUnique", "ImportedScope"})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

void say(const QString &text, orv::MsgDlgType type = orv::MsgDlgType::Information)
{
    orv::Messages().messageDlg(text, type, orv::mbOK);
}

// The item tree, its nodes reachable from the delegate's model indexes.
class TItemTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    using QTreeWidget::itemFromIndex;
};

// Draws the item tree: the name indented and bold with replacement items, the three
// scope cells framed and coloured by their use in the area, headings as their name only.
class TItemTreeDelegate : public QStyledItemDelegate {
public:
    // The tree is the delegate's parent and owns it; the form pointer is only borrowed.
    TItemTreeDelegate(TfrmImportExcelItems *form, TItemTree *tree) : QStyledItemDelegate(tree), m_form(form), m_tree(tree) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TDataObj *data = TfrmImportExcelItems::DataOf(m_tree->itemFromIndex(index));
        // A node that carries no item data is drawn the standard way.
        if (!data)
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem opt(option);
        if (index.column() == 0) {
            // initStyleOption fills in the node's own text, so the display name has to replace it
            // after this call.
            initStyleOption(&opt, index);
            opt.text = data->DisplayName;
            opt.rect.adjust(4, 0, 0, 0);
            if (!data->IsHeading && m_form->ShowsReplacementItems(*data))
                opt.font.setBold(true);
            const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
            return style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        }
        if (data->IsHeading || index.column() == 1)
            return QStyledItemDelegate::paint(painter, opt, index);
        // Columns 2 to 4 stand for scopes 1 to 3, so column 3 gives scope 2.
        const int scope = index.column() - 1;
        painter->save();
        // The selection colour goes down first and the use colour over it, so a used scope stays
        // recognisable on the selected row.
        if (opt.state & QStyle::State_Selected)
            painter->fillRect(opt.rect, opt.palette.highlight());
        // drawRect paints its outline one pixel beyond the width and height. In a cell 44 wide the
        // rectangle is 41 wide from pixel 1, the outline covers 1 to 42, and a pixel stays free on
        // either side.
        const QRect cell = opt.rect.adjusted(1, 1, -2, -2);
        const QColor fill = TfrmImportExcelItems::ScopeCellColor(*data, scope);
        if (fill.isValid())
            painter->fillRect(cell, fill);
        painter->setPen(opt.palette.color(QPalette::Mid));
        painter->drawRect(cell);
        // On red or yellow the text is black whatever the palette says, since a dark theme's light
        // text would be hard to read there.
        painter->setPen(fill.isValid() ? QColor(Qt::black) : opt.palette.color(QPalette::Text));
        painter->drawText(cell, Qt::AlignCenter, TfrmImportExcelItems::ScopeCellText(*data, scope));
        painter->restore();
    }

private:
    TfrmImportExcelItems *m_form;
    TItemTree *m_tree;
};

QString money(double value)
{
    // The fixed locale keeps the note the same on each machine, and the sign is put before the
    // dollar: -1234.5 becomes "-$1,234.50".
    const QString digits = QLocale(QLocale::English, QLocale::UnitedStates).toString(std::abs(value), 'f', 2);
    return (value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

} // namespace

// Builds the controls and connections first, then the database trees, then the workbook query and
// its marks. The connections have to exist before the first category is selected, because that
// selection is what moves the item tree.
TfrmImportExcelItems::TfrmImportExcelItems(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportExcelItems"));
    setWindowTitle(QStringLiteral("Import Excel File Items"));
    xqryImportExcel = new orv::db::Query(this);
    xqryImportExcel->setObjectName(QStringLiteral("xqryImportExcel"));
    xqryImportExcelLookup = new orv::db::Query(this);
    xqryImportExcelLookup->setObjectName(QStringLiteral("xqryImportExcelLookup"));
    dsImportExcel = new orv::dataui::DataSource(xqryImportExcel, this);
    tblImportMarks = new orv::db::Table(this);
    tblImportMarks->setObjectName(QStringLiteral("tblImportMarks"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto button = [&](QHBoxLayout *row, const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    btnDone = button(top, "btnDone", "Done");
    btnCustom = button(top, "btnCustom", "Custom");
    btnCustom->setToolTip(QStringLiteral("Add a Custom Item"));
    top->addStretch();
    layout->addLayout(top);
    auto *caption = new QLabel(QStringLiteral("SELECT ITEM FROM SPREADSHEET TO ADD"), this);
    caption->setObjectName(QStringLiteral("lblSpreadsheet"));
    layout->addWidget(caption);
    grdItems = new orv::dataui::DataGrid(this);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->setReadOnly(true);
    grdItems->setRowSelect(true);
    grdItems->setTitleClickSorts(false);
    layout->addWidget(grdItems);
    auto *rowButtons = new QHBoxLayout;
    btnLocate = button(rowButtons, "btnLocate", "Locate Item in Database");
    btnOverride = button(rowButtons, "btnOverride", "Override Imported Item");
    btnDelete = button(rowButtons, "btnDelete", "Delete Imported Item");
    rowButtons->addStretch();
    layout->addLayout(rowButtons);

    auto *dbCaption = new QLabel(QStringLiteral("SELECT ITEM FROM DATABASE"), this);
    dbCaption->setObjectName(QStringLiteral("lblDatabase"));
    layout->addWidget(dbCaption);
    auto *split = new QSplitter(this);
    tvCategories = new QTreeWidget(split);
    tvCategories->setObjectName(QStringLiteral("tvCategories"));
    tvCategories->setHeaderLabels({QStringLiteral("Categories")});
    tvCategories->setRootIsDecorated(false);
    auto *items = new TItemTree(split);
    tvItems = items;
    tvItems->setObjectName(QStringLiteral("tvItems"));
    tvItems->setColumnCount(5);
    tvItems->setHeaderLabels({QStringLiteral("Items"), QStringLiteral("Units"), QStringLiteral("1"), QStringLiteral("2"),
                              QStringLiteral("3")});
    tvItems->setItemDelegate(new TItemTreeDelegate(this, items));
    tvItems->setUniformRowHeights(true);
    tvItems->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tvItems->header()->setTextElideMode(Qt::ElideRight);
    tvItems->setColumnWidth(0, 260);
    for (int c = 1; c <= 4; ++c)
        tvItems->setColumnWidth(c, 44);
    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    memSpecInfo = new QPlainTextEdit(right);
    memSpecInfo->setObjectName(QStringLiteral("memSpecInfo"));
    memSpecInfo->setReadOnly(true);
    rightLayout->addWidget(new QLabel(QStringLiteral("Spec Info"), right));
    rightLayout->addWidget(memSpecInfo);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 480, 300});
    layout->addWidget(split, 1);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search:"), this));
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    searchRow->addWidget(edSearch);
    btnSearch = button(searchRow, "btnSearch", "Search");
    btnPrev = button(searchRow, "btnPrev", "Prev");
    btnNext = button(searchRow, "btnNext", "Next");
    lblSearchResult = new QLabel(this);
    lblSearchResult->setObjectName(QStringLiteral("lblSearchResult"));
    searchRow->addWidget(lblSearchResult, 1);
    layout->addLayout(searchRow);
    for (QPushButton *b : {btnSearch, btnPrev, btnNext})
        b->setEnabled(false);
    connect(btnSearch, &QPushButton::clicked, this, [this] { orv::Quietly([&] { btnSearchClick(); }); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { orv::Quietly([&] { btnPrevClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { orv::Quietly([&] { btnNextClick(); }); });
    connect(btnLocate, &QPushButton::clicked, this, [this] { orv::Quietly([&] { btnLocateClick(); }); });
    // A changed search text makes the matches found before it stale, so stepping stays off until
    // the next search. Clearing the box from code passes through here as well.
    connect(edSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        btnSearch->setEnabled(!text.trimmed().isEmpty());
        btnPrev->setEnabled(false);
        btnNext->setEnabled(false);
        lblSearchResult->clear();
    });
    connect(tvCategories, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { orv::Quietly([&] { categoryChanged(node); }); });
    // Moves made by code set m_selecting and skip itemChanged, which would otherwise empty the
    // search box in the middle of stepping through matches.
    connect(tvItems, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node, QTreeWidgetItem *previous) {
        if (!node && previous) {
            // The selection moves but never goes.
            tvItems->setCurrentItem(previous);
            return;
        }
        if (!m_selecting)
            orv::Quietly([&] { itemChanged(node); });
    });
    // Collapsing may hide the current item, so the collapsed node takes its place. The flag holds
    // back the signal's own call, and itemChanged then runs exactly once, even when the node was
    // already current.
    connect(tvItems, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *node) {
        m_selecting = true;
        tvItems->setCurrentItem(node);
        m_selecting = false;
        orv::Quietly([&] { itemChanged(node); });
    });
    // Columns 2, 3 and 4 are handed on as scopes 1, 2 and 3; clicks on the name or the units
    // import nothing.
    connect(tvItems, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node, int column) {
        if (column >= 2 && column <= 4)
            orv::Quietly([&] { ScopeCellClick(node, column - 1); });
    });
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCustom, &QPushButton::clicked, this, &TfrmImportExcelItems::btnCustomClick);
    connect(btnOverride, &QPushButton::clicked, this, &TfrmImportExcelItems::btnOverrideClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmImportExcelItems::btnDeleteClick);
    connect(xqryImportExcel, &orv::db::DataSet::dataSetScrolled, this, &TfrmImportExcelItems::UpdateButtons);
    resize(1000, 700);

    m_replaceDb = ScopeSheet && ScopeSheet->ReplaceDbAvailable;
    tvCategories->clear();
    tvItems->clear();
    qryReps = new orv::db::Query(this);
    qryReps->setObjectName(QStringLiteral("qryReps"));
    qryRepsLookup = new orv::db::Query(this);
    qryRepsLookup->setObjectName(QStringLiteral("qryRepsLookup"));
    const QString dbDir = DBRegistry ? DBRegistry->GetDatabaseDir() : QString();
    qryRepsLookup->setDatabaseName(dbDir);
    // Both sides are raised to upper case, so the search ignores case; btnSearchClick supplies the
    // pattern.
    qryRepsLookup->setSql(QStringLiteral("SELECT * FROM Reps WHERE UPPER(NAME) LIKE UPPER(:Search)"));
    qryReps->setDatabaseName(dbDir);
    qryReps->setSql(QStringLiteral("SELECT * FROM Reps"));
    // Without a selected database the lower half stays empty.
    if (!dbDir.isEmpty()) {
        qryReps->open();
        buildTrees();
    }
    // This fires categoryChanged, which puts the item tree on the row below the first heading.
    if (tvCategories->topLevelItemCount() > 0)
        tvCategories->setCurrentItem(tvCategories->topLevelItem(0));

    xqryImportExcel->clearDataSets();
    // The SQL below refers to the two in-memory tables by the names given here, so both places
    // must change together.
    xqryImportExcel->addDataSet(QStringLiteral("TempkbmRooms"), &hfContents->kbmRooms);
    xqryImportExcel->addDataSet(QStringLiteral("TempkbmItems"), &hfContents->kbmItems);
    // Each row starts as not imported, with number and scope 0; showImported later writes over
    // these three made-up columns.
    xqryImportExcel->setSql(QStringLiteral(
        "SELECT (R.Description) AS RoomDesc, R.RoomId, I.*, Cast('F' as Boolean) as Imported, Cast(0 as Integer) as ImportedUnique, "
        "Cast(0 as Integer) as ImportedScope FROM TempkbmRooms R, TempkbmItems I  Where R.RoomId = I.RoomId Order By I.RoomId"));
    // The marks are shown in the result only; what lasts is their copy in tblImportMarks.
    xqryImportExcel->setCachedUpdates(true);
    xqryImportExcel->open();
    // The lookup reads the result of the first query as if it were a table, marks included, so
    // that query has to be open by now.
    xqryImportExcelLookup->addDataSet(QStringLiteral("TempxqryImportExcel"), xqryImportExcel);
    xqryImportExcelLookup->setSql(QStringLiteral("SELECT I.* FROM TempxqryImportExcel I WHERE I.ImportedUnique=:ImportedUnique"));
    // Opening computes the row keys and the estimate number that settling needs. Both walk through
    // the rows, and the grid is attached only after them, so it does not follow those moves.
    openImportMarks();
    settleImportMarks();
    grdItems->setDataSource(dsImportExcel);
    auto imported = makeColumn(QStringLiteral("Imported"), QStringLiteral("Imported"), 8);
    imported.checkBox = true;
    grdItems->setColumns({imported, makeColumn(QStringLiteral("RoomDesc"), QStringLiteral("Room"), 16),
                          makeColumn(QStringLiteral("Quantity"), QStringLiteral("Quantity"), 8),
                          makeColumn(QStringLiteral("UOM"), QStringLiteral("Units"), 6),
                          makeColumn(QStringLiteral("ItemDescription"), QStringLiteral("Item Description"), 30),
                          makeColumn(QStringLiteral("EstimatedUnitCost"), QStringLiteral("Estimated Unit Cost"), 12),
                          makeColumn(QStringLiteral("Depreciation"), QStringLiteral("Depr %"), 6),
                          makeColumn(QStringLiteral("TotalReplacementCost"), QStringLiteral("Total Replacement Cost"), 12),
                          makeColumn(QStringLiteral("AgeYear"), QStringLiteral("Age"), 5),
                          makeColumn(QStringLiteral("Comments"), QStringLiteral("Comments"), 20),
                          makeColumn(QStringLiteral("Make"), QStringLiteral("Make"), 12),
                          makeColumn(QStringLiteral("Model"), QStringLiteral("Model"), 12),
                          makeColumn(QStringLiteral("PurchasedFrom"), QStringLiteral("Purchased From"), 16)});
    UpdateButtons();
}

// The lookup closes before the query whose result it reads. Failures are ignored, since an
// exception must not leave a destructor.
TfrmImportExcelItems::~TfrmImportExcelItems()
{
    orv::IgnoringFailures([&] {
        qryRepsLookup->close();
        qryReps->close();
        xqryImportExcelLookup->close();
        xqryImportExcel->close();
        tblImportMarks->close();
    });
}

// The area shown on the scope sheet travels as the table's "Tag" property. It is read afresh at
// each use and is 0 without a table.
int TfrmImportExcelItems::currentArea() const { return RepairsTable ? RepairsTable->property("Tag").toInt() : 0; }

// An unimported row can only be added, an imported one only overridden or deleted. It runs on each
// scroll of the query and has to be called by hand after a change to the row that stands.
void TfrmImportExcelItems::UpdateButtons()
{
    const bool any = xqryImportExcel->active() && !xqryImportExcel->isEmpty();
    const bool imported = any && xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean();
    btnCustom->setEnabled(any && !imported);
    btnOverride->setEnabled(imported);
    btnDelete->setEnabled(imported);
    // Custom items are marked with scope 0 and come from no database row, so there is nothing to
    // locate for them.
    btnLocate->setEnabled(imported && xqryImportExcel->fieldByName(QStringLiteral("ImportedScope"))->asInteger() != 0);
}

// ---- the database half

TDataObj *TfrmImportExcelItems::DataOf(QTreeWidgetItem *node)
{
    // The cast also answers null for a null node and for nodes of another class, which saves
    // callers their own checks.
    auto *n = dynamic_cast<TItemNode *>(node);
    return n ? n->Data.get() : nullptr;
}

TItemNode *TfrmImportExcelItems::NodeOfRow(int recNo) const
{
    // Record numbers start at 1, so record 1 is element 0. This holds because buildLevel adds
    // exactly one node per row of qryReps, in row order.
    return recNo >= 1 && recNo <= int(m_rowNodes.size()) ? m_rowNodes[size_t(recNo - 1)] : nullptr;
}

void TfrmImportExcelItems::buildTrees()
{
    tvItems->setUpdatesEnabled(false);
    tvCategories->setUpdatesEnabled(false);
    // Turns repainting back on however the function ends, also when buildLevel throws.
    struct Resume {
        QTreeWidget *a, *b;
        ~Resume()
        {
            a->setUpdatesEnabled(true);
            b->setUpdatesEnabled(true);
        }
    } resume{tvItems, tvCategories};
    m_rowNodes.clear();
    m_rowNodes.reserve(size_t(qryReps->recordCount()));
    // The nodes are made apart from the trees and handed over at once, which keeps a
    // large catalogue quick.
    QList<QTreeWidgetItem *> itemRoots, categoryRoots;
    qryReps->first();
    QTreeWidgetItem *category = nullptr;
    try {
        buildLevel(1, nullptr, category);
    } catch (...) {
        for (TItemNode *node : m_rowNodes)
            if (!node->parent())
                delete node;
        m_rowNodes.clear();
        throw;
    }
    // Nodes without a parent are the roots. A root that is no heading carries the category of the
    // heading before it, so the heading test keeps that category from being added twice.
    for (TItemNode *node : m_rowNodes)
        if (!node->parent()) {
            itemRoots.append(node);
            if (node->Data->IsHeading && node->Data->CategoryNode)
                categoryRoots.append(node->Data->CategoryNode);
        }
    // Has to come before the expanding below: an item outside a tree ignores setExpanded.
    tvItems->addTopLevelItems(itemRoots);
    tvCategories->addTopLevelItems(categoryRoots);
    // The items of a heading show below it.
    for (TItemNode *node : m_rowNodes)
        if (node->Data->IsHeading && node->childCount() > 0)
            node->setExpanded(true);
}

// Reads rows from the shared cursor of qryReps for as long as they belong to this depth or deeper.
// With levels 1, 2, 3, 2, 1 the first call makes row one, the second takes rows two and four, the
// third takes row three, and the last row ends the inner calls and lands in the first again.
// `category` is a reference, so a category once opened holds across all depths.
void TfrmImportExcelItems::buildLevel(int depth, QTreeWidgetItem *parent, QTreeWidgetItem *&category)
{
    const orv::db::Field *level = qryReps->fieldByName(QStringLiteral("Level"));
    const orv::db::Field *scopes = qryReps->fieldByName(QStringLiteral("Scopes"));
    const orv::db::Field *name = qryReps->fieldByName(QStringLiteral("Name"));
    // Title may be missing from the database, so it is looked up with findField and tested; the
    // other columns are required.
    const orv::db::Field *title = qryReps->findField(QStringLiteral("Title"));
    const orv::db::Field *uom = qryReps->fieldByName(QStringLiteral("UOM"));
    const orv::db::Field *unique = qryReps->fieldByName(QStringLiteral("Unique"));
    QTreeWidgetItem *current = nullptr;
    while (!qryReps->eof()) {
        const int rowLevel = level->asInteger();
        // The row is left unread for the caller, whose own depth it may match.
        if (rowLevel < depth)
            break;
        // Only one level is gained per call. A jump from 1 to 3 enters depth 2 with no row there
        // to hang it under, and the load fails; so does a list whose first row is deeper than 1.
        if (rowLevel > depth) {
            if (!current)
                throw orv::Exception(QStringLiteral("Error Loading Item"));
            buildLevel(depth + 1, current, category);
            continue;
        }
        auto data = std::make_unique<TDataObj>();
        const QString rowName = name->asString();
        const QString rowTitle = title ? title->asString() : QString();
        // A row that offers no scopes is a heading.
        data->IsHeading = scopes->asInteger() == 0;
        data->DisplayName = rowTitle.trimmed().isEmpty() ? rowName : rowTitle;
        data->UnitText = UOMNames[size_t(uom->asInteger() % kUOMCount)];
        int treeIndex = 0;
        // May come back null, and each user of Repair tests for it. The tree index is kept because
        // PickDBItemScope asks for it along with the item.
        data->Repair = FindDBRepair(unique->asInteger(), 0, treeIndex);
        data->TreeIndex = treeIndex;
        // Stays valid after the move below: the node takes over ownership, while the object itself
        // does not move.
        TDataObj *d = data.get();
        auto *node = new TItemNode(std::move(data));
        node->setText(0, rowName);
        // Deeper rows hang under the row before them, a heading included: catalogues
        // group their items under category and group headings.
        current = node;
        if (!d->IsHeading) {
            node->setText(1, d->UnitText);
        } else if (depth == 1) {
            // Only a heading at depth 1 opens a category; deeper headings stay inside the one that
            // is open.
            auto catData = std::make_unique<TCategoryDataObj>();
            catData->HeadingNode = node;
            catData->Name = rowName;
            auto *catNode = new TCategoryNode(std::move(catData));
            catNode->setText(0, rowName);
            catNode->setBackground(0, kHeadingColor);
            category = catNode;
        }
        // Rows before the first top heading get null here, and itemChanged allows for that.
        d->CategoryNode = category;
        if (d->IsHeading)
            for (int c = 0; c < 5; ++c)
                node->setBackground(c, kHeadingColor);
        // A node without a parent is left loose on purpose, and buildTrees gathers those as the
        // roots.
        if (parent)
            parent->addChild(node);
        // Each row must add its node, a heading too, or the positions no longer match the record
        // numbers NodeOfRow is given.
        m_rowNodes.push_back(node);
        qryReps->next();
    }
}

bool TfrmImportExcelItems::ShowsReplacementItems(const TDataObj &data) const
{
    return m_replaceDb && data.Repair && data.Repair->FloodID > 0;
}

QString TfrmImportExcelItems::ScopeCellText(const TDataObj &data, int scope)
{
    return data.Repair && data.Repair->HasScope(scope) ? QString::number(scope) : QStringLiteral("-");
}

QColor TfrmImportExcelItems::ScopeCellColor(const TDataObj &data, int scope)
{
    const TDBRepair *item = data.Repair;
    if (!item || item->UsageTotal < 1 || scope < 1 || scope > 3)
        return {};
    // No use gives an invalid colour, which the delegate takes as no fill.
    const int used = item->Usage[size_t(scope)];
    return used == 1 ? kUsedOnce : used >= 2 ? kUsedSplit : QColor();
}

// Puts together the text beside the tree: nothing for headings, a notice for items without scopes,
// a pointer to the replacement items where there are some, and otherwise the details of each
// scope.
QString TfrmImportExcelItems::SpecInfoText(const TDataObj *data) const
{
    if (!data || data->IsHeading || !data->Repair)
        return {};
    const TDBRepair *item = data->Repair;
    QStringList lines;
    if (!item->HasScope(1) && !item->HasScope(2) && !item->HasScope(3)) {
        lines << QStringLiteral("The item you selected does not") << QStringLiteral("support replacement.") << QStringLiteral(" ")
              << QStringLiteral("Please select another item.");
    } else if (ShowsReplacementItems(*data)) {
        lines << QStringLiteral("See Replacement Items For Scopes 1, 2, and 3 Details") << QString();
    } else {
        for (int s = 1; s <= 3; ++s) {
            if (!item->HasScope(s))
                continue;
            // A successful search leaves CostItemsTable on the row of this scope, and the
            // specification and vendor below are read from that row.
            if (CostItemsTable && CostItemsTable->active() &&
                CostItemsTable->locate(QStringLiteral("Unique;Scope"), {item->Unique, s})) {
                QString line = QString::number(s) + QStringLiteral(". ") + QLatin1String(kActionNames[s]);
                const double cost = item->GetUnitCost(s);
                // A cost of practically zero is left out, so the line reads "2. Replace" and not
                // "2. Replace - $0.00".
                if (std::abs(cost) > 0.00001)
                    line += QStringLiteral(" - $") + QString::number(cost, 'f', 2);
                lines << line;
                if (const orv::db::Field *spec = CostItemsTable->findField(QStringLiteral("TSpec"))) {
                    QString text = spec->asString().left(250);
                    // Line breaks and other control characters become blanks, so a specification
                    // stays on one line of the box.
                    for (QChar &c : text)
                        if (c.unicode() < 32 || c.unicode() == 127)
                            c = QLatin1Char(' ');
                    if (!text.isEmpty())
                        lines << text;
                }
                if (const orv::db::Field *book = CostItemsTable->findField(QStringLiteral("Book"))) {
                    const QString vendor = GetCatalogVendor(book->asString()).left(80);
                    if (!vendor.isEmpty())
                        lines << QStringLiteral("(") + vendor + QStringLiteral(")");
                }
            }
            // Set after each supported scope, also when its cost row was not found, so the blocks
            // stay apart.
            lines << QString();
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void TfrmImportExcelItems::RefreshSpecInfo() { memSpecInfo->setPlainText(SpecInfoText(DataOf(tvItems->currentItem()))); }

void TfrmImportExcelItems::categoryChanged(QTreeWidgetItem *node)
{
    auto *category = dynamic_cast<TCategoryNode *>(node);
    // itemChanged selects the category under the same flag; without this test, choosing an item
    // would throw the item tree back to the top of its category.
    if (m_selecting || !category || !category->Data->HeadingNode)
        return;
    QTreeWidgetItem *heading = category->Data->HeadingNode;
    tvItems->scrollToItem(heading, QAbstractItemView::PositionAtTop);
    // Takes the next row shown below the heading, or the heading itself when it is the last one.
    QTreeWidgetItem *first = tvItems->itemBelow(heading);
    if (!first)
        first = heading;
    // The flag holds back the signal and itemChanged is called by hand, so it runs once even if
    // that row was current already.
    m_selecting = true;
    tvItems->setCurrentItem(first);
    m_selecting = false;
    itemChanged(first);
}

// Follows a choice made by the user: new details, the matching category, and an emptied search,
// whose position would no longer fit the selected row.
void TfrmImportExcelItems::itemChanged(QTreeWidgetItem *node)
{
    RefreshSpecInfo();
    if (const TDataObj *data = DataOf(node); data && data->CategoryNode && tvCategories->currentItem() != data->CategoryNode) {
        m_selecting = true;
        tvCategories->setCurrentItem(data->CategoryNode);
        m_selecting = false;
    }
    edSearch->clear();
    btnSearch->setEnabled(false);
    btnPrev->setEnabled(false);
    btnNext->setEnabled(false);
    lblSearchResult->clear();
}

// Moves to a database row without going through itemChanged, because that would clear the search
// this call may be part of. The details therefore have to be refreshed here.
void TfrmImportExcelItems::selectRow(int recNo)
{
    TItemNode *node = NodeOfRow(recNo);
    if (!node)
        return;
    m_selecting = true;
    tvItems->setCurrentItem(node);
    m_selecting = false;
    tvItems->scrollToItem(node);
    RefreshSpecInfo();
}

// The search result has a row order of its own, so the match is found again in qryReps by its
// number; only that query's record numbers lead to tree nodes.
void TfrmImportExcelItems::showMatch()
{
    if (qryReps->locate(QStringLiteral("Unique"), {qryRepsLookup->fieldByName(QStringLiteral("Unique"))->value()}))
        selectRow(qryReps->recNo());
}

void TfrmImportExcelItems::btnSearchClick()
{
    if (!qryReps->active())
        return;
    qryRepsLookup->close();
    // Searching for "oak" binds "%oak%", which finds it anywhere in the name.
    qryRepsLookup->setParam(QStringLiteral("Search"), QStringLiteral("%") + edSearch->text() + QStringLiteral("%"));
    qryRepsLookup->open();
    m_matchCount = qryRepsLookup->recordCount();
    // Counted from 1 and kept in step with the lookup's cursor by hand; 0 means there is no match.
    m_matchPos = m_matchCount > 0 ? 1 : 0;
    if (m_matchCount == 0)
        lblSearchResult->setText(QStringLiteral("0 Matches found."));
    else if (m_matchCount == 1)
        lblSearchResult->setText(QStringLiteral("1 Match found."));
    else
        lblSearchResult->setText(QStringLiteral("1 of %1 Matches found.").arg(m_matchCount));
    if (m_matchCount > 0) {
        qryRepsLookup->first();
        showMatch();
    }
    btnPrev->setEnabled(false);
    btnNext->setEnabled(m_matchCount > 1);
}

void TfrmImportExcelItems::btnPrevClick()
{
    if (m_matchPos <= 1 || !qryRepsLookup->active())
        return;
    // Cursor and counter must move together, as the label and the button states go by the counter
    // alone.
    qryRepsLookup->prior();
    --m_matchPos;
    showMatch();
    lblSearchResult->setText(QStringLiteral("%1 of %2 Matches found.").arg(m_matchPos).arg(m_matchCount));
    btnPrev->setEnabled(m_matchPos != 1);
    btnNext->setEnabled(true);
}

void TfrmImportExcelItems::btnNextClick()
{
    // The upper bound is what keeps the cursor from running past the last match.
    if (m_matchPos >= m_matchCount || !qryRepsLookup->active())
        return;
    qryRepsLookup->next();
    ++m_matchPos;
    showMatch();
    lblSearchResult->setText(QStringLiteral("%1 of %2 Matches found.").arg(m_matchPos).arg(m_matchCount));
    btnNext->setEnabled(m_matchPos != m_matchCount);
    btnPrev->setEnabled(true);
}

void TfrmImportExcelItems::btnLocateClick()
{
    if (xqryImportExcel->isEmpty())
        return;
    const int unique = xqryImportExcel->fieldByName(QStringLiteral("ImportedUnique"))->asInteger();
    if (qryReps->active() && qryReps->locate(QStringLiteral("Unique"), {unique}))
        selectRow(qryReps->recNo());
    else
        say(QStringLiteral("Could not locate Item is Database."));
}

// Needed after a counter has changed, because the tree's own data has not and Qt sees no reason to
// repaint.
void TfrmImportExcelItems::redrawScopeCells()
{
    // The cells are drawn from the items' use counters as they stand.
    tvItems->viewport()->update();
}

// A click on a used scope offers to delete its line item; a click on an unused one imports the
// current workbook row as that item and scope. All refusals come before the first write, so none
// of them leaves a mark or a line item behind.
void TfrmImportExcelItems::ScopeCellClick(QTreeWidgetItem *node, int scope)
{
    if (scope < 1 || scope > 3)
        return;
    TDataObj *data = DataOf(node);
    if (data && data->IsHeading)
        return; // a heading shows no scope cells
    TDBRepair *item = data ? data->Repair : nullptr;
    const auto s = size_t(scope);
    // One use can be taken back. Two or more mean split items, which are refused here.
    if (item && item->UsageTotal > 0 && item->Usage[s] > 0) {
        if (item->Usage[s] == 1)
            DeleteImportedItem(item->Unique, scope);
        else
            say(QStringLiteral("You are unable to remove split items while importing."));
        return;
    }
    orv::db::DataSet *q = xqryImportExcel;
    if (q->isEmpty())
        return;
    // A workbook row becomes one line item at most, as its columns and its mark have room for only
    // one number and scope.
    if (q->fieldByName(QStringLiteral("Imported"))->asBoolean())
        return say(QStringLiteral("Item from spreadsheet has already been imported."));
    if (!data)
        return say(QStringLiteral("Error while loading item object"), orv::MsgDlgType::Error);
    if (!item)
        return say(QStringLiteral("ERROR:FindUnique could not find item and it was not unique."), orv::MsgDlgType::Error);
    if (item->Usage[s] >= 1)
        return say(QStringLiteral("You already have selected repairs of this type.\n\rGo back to the Virtual Scope Sheet and "
                                  "verify\n\rthe repair items."));
    if (!ScopeSheet)
        return;
    // The row's mark goes first, not yet accepted: a program killed before the line item
    // has the row's values leaves a mark whose line item the next opening takes back.
    const QString key = rowKey();
    writeMark(key, item->Unique, scope);
    bool picked = false;
    try {
        picked = ScopeSheet->PickDBItemScope(scope, item, data->TreeIndex);
    } catch (...) {
        // Failures are ignored here so that the exception already under way is the one the caller
        // sees.
        orv::IgnoringFailures([&] { dropMark(key); });
        throw;
    }
    if (!picked)
        return dropMark(key);
    // From here the row shows as imported, also when its values fail to go in.
    struct Accept {
        TfrmImportExcelItems *form;
        const QString &key;
        ~Accept() { orv::IgnoringFailures([&] { form->acceptMark(key); }); }
    } accept{this, key};
    redrawScopeCells();
    // Uses the upper query's current row, which must still be the one whose key was marked.
    showImported(item->Unique, scope, currentArea());
    orv::db::Table *t = RepairsTable;
    if (t && t->locate(QStringLiteral("Unique;Area;Scope"), {item->Unique, currentArea(), scope})) {
        // A true answer from SafeEdit, SafeDelete or SafePost is handled as failure throughout,
        // which makes these tests read the other way round.
        if (SafeEdit(t, kMsgId))
            orv::SilentAbort();
        try {
            auto set = [&](const char *name, const QVariant &value) { t->fieldByName(QLatin1String(name))->setValue(value); };
            set("Age", q->fieldByName(QStringLiteral("AgeYear"))->asInteger());
            set("Depreciation", 0.0);
            set("DepreciationPercent", field(q, "Depreciation").toDouble());
            set("UOM", field(q, "UOM"));
            const double quantity = q->fieldByName(QStringLiteral("Quantity"))->asInteger();
            // All four fields take the same quantity: 3 in the workbook gives 3 in each of them.
            for (const char *units : {"RawUnits", "DBRawUnits", "Quantity", "MQuantity"})
                set(units, quantity);
            set("Notes", ImportNote());
            // Totals the line item from the values just set, so it has to stay behind the last of
            // them and before the post.
            TotalLineItem(t, true);
        } catch (...) {
            // Leaves no half-filled row in edit mode. The line item itself stays, without the
            // workbook's values, and its mark is still accepted.
            CancelPendingRow(t);
            throw;
        }
        if (SafePost(t, kMsgId)) {
            CancelPendingRow(t);
            orv::SilentAbort();
        }
    }
    UpdateButtons();
}

// Writes the current row's values out as text for the line item's notes, which also keeps those
// that get no field of their own on a database item, such as the room and the serial number.
QString TfrmImportExcelItems::ImportNote() const
{
    orv::db::DataSet *q = xqryImportExcel;
    const QString line(80, QLatin1Char('-'));
    auto number = [&](const char *name) { return QString::number(q->fieldByName(QLatin1String(name))->asInteger()); };
    // Text that is no number counts as 0. qRound takes 12.4 to "12%" and 12.5 to "13%".
    const double depreciation = q->fieldByName(QStringLiteral("Depreciation"))->asString().toDouble();
    const QStringList lines = {
        QStringLiteral("Imported from SpreadSheet"),
        line,
        QStringLiteral("Room: ") + field(q, "RoomDesc"),
        QStringLiteral("Quantity: ") + number("Quantity"),
        QStringLiteral("Units: ") + field(q, "UOM"),
        QStringLiteral("Item Description: ") + field(q, "ItemDescription"),
        QStringLiteral("Age Years: ") + number("AgeYear"),
        QStringLiteral("Age Months: ") + number("AgeMonth"),
        QStringLiteral("Comments: ") + field(q, "Comments"),
        QStringLiteral("Make: ") + field(q, "Make"),
        QStringLiteral("Model: ") + field(q, "Model"),
        QStringLiteral("Serial: ") + field(q, "Serial"),
        QStringLiteral("Purchased From: ") + field(q, "PurchasedFrom"),
        QStringLiteral("Estimated Unit Cost: ") + money(q->fieldByName(QStringLiteral("EstimatedUnitCost"))->asFloat()),
        // "0%" of the percentage held as a number of percent.
        QStringLiteral("Depreciation: ") + QString::number(qRound(depreciation)) + QLatin1Char('%'),
        QStringLiteral("Total Replacement Cost: ") + money(q->fieldByName(QStringLiteral("TotalReplacementCost"))->asFloat()),
        line,
    };
    return lines.join(QStringLiteral("\r\n"));
}

// Makes a line item straight from the current row, for goods without a match in the database. It
// is posted before the entry screen opens, so cancelling that screen has to delete it again.
void TfrmImportExcelItems::btnCustomClick()
{
    if (xqryImportExcel->isEmpty() || !RepairsTable)
        return;
    orv::db::Table *t = RepairsTable;
    orv::db::DataSet *q = xqryImportExcel;
    TContentsItem item;
    item.source = field(q, "PurchasedFrom");
    item.make = field(q, "Make");
    item.model = field(q, "Model");
    item.name = field(q, "ItemDescription");
    item.unitPrice = q->fieldByName(QStringLiteral("EstimatedUnitCost"))->asFloat();
    item.isDTI = false;
    item.printNotes = true;
    const int quantity = q->fieldByName(QStringLiteral("Quantity"))->asInteger();
    const QString key = rowKey();
    // A failed append or post cancels the row, so nothing half-made stays pending.
    AppendContentsRow(t);
    int unique = 0;
    try {
        // Drawn inside the try, so a failure to get a number also cancels the row appended above.
        unique = GetNextCustom();
        t->fieldByName(QStringLiteral("Unique"))->setValue(unique);
        // Fills the common fields first; the settings below then have the last word where both
        // write the same field.
        FillContentsLineItem(t, item);
        auto set = [&](const char *name, const QVariant &value) { t->fieldByName(QLatin1String(name))->setValue(value); };
        set("Serial", field(q, "Serial"));
        set("Age", q->fieldByName(QStringLiteral("AgeYear"))->asInteger());
        set("Trade", 15);
        set("SubTrade", 15);
        set("DBUCMaterial", 0.0);
        set("DepreciationPercent", field(q, "Depreciation").toDouble());
        set("UOM", field(q, "UOM"));
        for (const char *units : {"RawUnits", "DBRawUnits", "Quantity", "MQuantity"})
            set(units, double(quantity));
        set("Notes", ImportNote());
        TotalLineItem(t, true);
        // The row's mark goes first, not yet accepted: a program killed before "Custom
        // Item Entry" is accepted leaves a mark whose line item the next opening takes back.
        writeMark(key, unique, 0);
    } catch (...) {
        CancelPendingRow(t);
        throw;
    }
    try {
        PostContentsRow(t);
    } catch (...) {
        // The line item was not stored, so its mark must go too. A second failure here must not
        // hide the first.
        orv::IgnoringFailures([&] { dropMark(key); });
        throw;
    }

    const auto &entry = ScopeSheetScreens().customItemEntry;
    // With no entry screen registered the item counts as accepted.
    const bool accepted = !entry || entry(this, QStringLiteral("Custom Item Entry"));
    if (accepted) {
        // Accepted first and shown afterwards, so a row never shows as imported while its mark
        // would still be taken back at the next opening.
        acceptMark(key);
        showImported(unique, 0, currentArea());
        UpdateButtons();
    } else {
        // The line item goes before its mark, so that a mark never outlives its line item
        // unseen.
        if (t->locate(QStringLiteral("Unique;Area;Scope"), {unique, currentArea(), 0}) && SafeDelete(t, kMsgId))
            orv::SilentAbort();
        dropMark(key);
    }
}

void TfrmImportExcelItems::btnOverrideClick()
{
    if (!RepairsTable || xqryImportExcel->isEmpty())
        return;
    RepairsTable->refresh();
    const int unique = xqryImportExcel->fieldByName(QStringLiteral("ImportedUnique"))->asInteger();
    const int scope = xqryImportExcel->fieldByName(QStringLiteral("ImportedScope"))->asInteger();
    // The call below passes neither number nor scope, so this search is what places RepairsTable
    // on the line item before the screen opens.
    if (!RepairsTable->locate(QStringLiteral("Unique;Area;Scope"), {unique, currentArea(), scope}))
        return;
    if (const auto &screen = ScopeSheetScreens().overrideForm)
        screen(this, 0, QString());
}

void TfrmImportExcelItems::btnDeleteClick()
{
    if (xqryImportExcel->isEmpty())
        return;
    DeleteImportedItem(xqryImportExcel->fieldByName(QStringLiteral("ImportedUnique"))->asInteger(),
                       xqryImportExcel->fieldByName(QStringLiteral("ImportedScope"))->asInteger());
}

// Goes by the number alone. The same item may be imported in another scope or area, so
// DeleteImportedItem still looks for the exact row.
bool TfrmImportExcelItems::anyRowImportedAs(int unique)
{
    xqryImportExcelLookup->close();
    xqryImportExcelLookup->setParam(QStringLiteral("ImportedUnique"), unique);
    xqryImportExcelLookup->open();
    return !xqryImportExcelLookup->isEmpty();
}

// ---- the rows' marks

void TfrmImportExcelItems::openImportMarks()
{
    // A row is known by what it holds and, among rows alike, by its place in the
    // workbook's order, so that it keeps its key when rows are added or removed around it.
    orv::db::DataSet *q = xqryImportExcel;
    std::vector<std::pair<int, QByteArray>> rows;
    for (q->first(); !q->eof(); q->next()) {
        QByteArray content;
        // The separator after each value keeps neighbours apart: without it "ab" and "c" would
        // give the same content as "a" and "bc".
        for (int i = 0; i < q->fieldCount(); ++i)
            if (isRowContent(q->field(i)->fieldName()))
                content += q->field(i)->asString().toUtf8() + '\x1f';
        rows.emplace_back(q->fieldByName(QStringLiteral("ItemId"))->asInteger(), content);
    }
    q->first();
    // The query is ordered by room, so the rows are put back into ItemId order, which decides the
    // numbering of equal rows.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QHash<QByteArray, int> alike;
    for (const auto &row : rows) {
        // Equal rows are counted from 1, so two identical chairs are hashed with "1" and "2" at
        // the end and get different keys.
        const QByteArray numbered = row.second + QByteArray::number(++alike[row.second]);
        m_rowKeys.insert(row.first, QString::fromLatin1(QCryptographicHash::hash(numbered, QCryptographicHash::Sha1).toHex()));
    }
    // The keys are ready by now, but without an estimate folder the marks table stays closed.
    // Writing, accepting and dropping marks then do nothing, and importing goes on without them.
    if (!RepairsTable || RepairsTable->databaseName().isEmpty())
        return;
    const QString folder = RepairsTable->databaseName();
    if (!orv::db::tableExists(folder, kMarksTable))
        orv::db::createTable(folder, kMarksTable, marksLayout());
    tblImportMarks->setDatabaseName(folder);
    tblImportMarks->setTableName(kMarksTable);
    AbortIfFailed(SafeOpen(tblImportMarks, kMsgId));
    // The marks table is shared by the estimates in its folder, so each mark carries its
    // estimate's number.
    if (EstimateTable && EstimateTable->active())
        m_estimateId = EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
}

// Brings the marks of this estimate into line with its line items. An accepted mark with its line
// item stands; an unaccepted one takes its line item away with it; one without a line item is
// simply dropped.
void TfrmImportExcelItems::settleImportMarks()
{
    if (!tblImportMarks->active() || !RepairsTable)
        return;
    struct Mark {
        QString key;
        int area, unique, scope;
        bool accepted;
    };
    // Copied out before anything is changed, because dropping marks would move and shorten the
    // table while it is being read.
    std::vector<Mark> marks;
    orv::db::Table *m = tblImportMarks;
    auto number = [&](const char *name) { return m->fieldByName(QLatin1String(name))->asInteger(); };
    for (m->first(); !m->eof(); m->next())
        if (number("EstimateID") == m_estimateId)
            marks.push_back({field(m, "RowKey"), number("Area"), number("Unique"), number("Scope"),
                             m->fieldByName(QStringLiteral("Accepted"))->asBoolean()});
    // Points into `marks`, which must not grow or move from here on.
    QHash<QString, const Mark *> standing;
    bool removed = false;
    for (const Mark &mark : marks) {
        const bool present = RepairsTable->locate(QStringLiteral("Unique;Area;Scope"), {mark.unique, mark.area, mark.scope});
        if (mark.accepted && present) {
            standing.insert(mark.key, &mark);
            continue;
        }
        // The program ended while the line item was being made: it goes, and its row is
        // offered again.
        if (present) {
            // removeLineItem deletes the row RepairsTable stands on, so nothing may move that
            // table after the search above.
            removeLineItem(mark.unique, mark.area, mark.scope);
            removed = true;
        }
        dropMark(mark.key);
    }
    // Totals are worked out once, after the last removal.
    if (removed && CurrentEstimate)
        RetotalCurrentEstimate();
    if (standing.isEmpty())
        return;
    // Shows the standing marks on their rows. A mark whose row is no longer in the workbook
    // matches none, and both it and its line item stay.
    orv::db::DataSet *q = xqryImportExcel;
    for (q->first(); !q->eof(); q->next())
        if (const Mark *mark = standing.value(rowKey()))
            showImported(mark->unique, mark->scope, mark->area);
    q->first();
}

// Goes by the current row of the query, so callers take the key before anything can move it.
QString TfrmImportExcelItems::rowKey() const
{
    return m_rowKeys.value(xqryImportExcel->fieldByName(QStringLiteral("ItemId"))->asInteger());
}

// Notes that a row is becoming a line item, before that line item is stored. A mark left from an
// earlier try is overwritten, since the key is unique.
void TfrmImportExcelItems::writeMark(const QString &key, int unique, int scope)
{
    orv::db::Table *m = tblImportMarks;
    if (!m->active())
        return;
    if (m->locate(kMarkKey, {m_estimateId, key}))
        AbortIfFailed(SafeEdit(m, kMsgId));
    else
        AppendContentsRow(m);
    try {
        auto set = [&](const char *name, const QVariant &value) { m->fieldByName(QLatin1String(name))->setValue(value); };
        set("EstimateID", m_estimateId);
        set("RowKey", key);
        set("Area", currentArea());
        set("Unique", unique);
        set("Scope", scope);
        set("Accepted", false);
    } catch (...) {
        CancelPendingRow(m);
        throw;
    }
    PostContentsRow(m);
}

// Confirms the mark once the line item is there; from then on the next opening keeps both. Without
// a mark for the key nothing happens.
void TfrmImportExcelItems::acceptMark(const QString &key)
{
    orv::db::Table *m = tblImportMarks;
    if (!m->active() || !m->locate(kMarkKey, {m_estimateId, key}))
        return;
    AbortIfFailed(SafeEdit(m, kMsgId));
    m->fieldByName(QStringLiteral("Accepted"))->setAsBoolean(true);
    PostContentsRow(m);
}

void TfrmImportExcelItems::dropMark(const QString &key)
{
    orv::db::Table *m = tblImportMarks;
    if (m->active() && m->locate(kMarkKey, {m_estimateId, key}))
        AbortIfFailed(SafeDelete(m, kMsgId));
}

// Marks the current row in the query's cached result only. The area has no column there, so it is
// kept by ItemId in m_importedArea, where DeleteImportedItem looks it up.
void TfrmImportExcelItems::showImported(int unique, int scope, int area)
{
    orv::db::DataSet *q = xqryImportExcel;
    q->edit();
    q->fieldByName(QStringLiteral("Imported"))->setAsBoolean(true);
    q->fieldByName(QStringLiteral("ImportedUnique"))->setAsInteger(unique);
    q->fieldByName(QStringLiteral("ImportedScope"))->setAsInteger(scope);
    q->post();
    m_importedArea.insert(q->fieldByName(QStringLiteral("ItemId"))->asInteger(), area);
}

// Undoes showImported for the current row, the remembered area included, so the row can be
// imported again.
void TfrmImportExcelItems::showNotImported()
{
    orv::db::DataSet *q = xqryImportExcel;
    q->edit();
    q->fieldByName(QStringLiteral("Imported"))->setAsBoolean(false);
    q->fieldByName(QStringLiteral("ImportedUnique"))->setAsInteger(0);
    q->fieldByName(QStringLiteral("ImportedScope"))->setAsInteger(0);
    q->post();
    m_importedArea.remove(q->fieldByName(QStringLiteral("ItemId"))->asInteger());
}

// Deletes the row RepairsTable stands on, which the caller has to have located; the arguments
// serve only the use counters.
void TfrmImportExcelItems::removeLineItem(int unique, int area, int scope)
{
    if (SafeDelete(RepairsTable, kMsgId))
        orv::SilentAbort();
    int treeIndex = 0;
    // The counters describe the shown area, so a line item of another area leaves them alone. A
    // custom item has scope 0 and no counter at all.
    if (TDBRepair *node = scope != 0 && area == currentArea() ? FindDBRepair(unique, 0, treeIndex) : nullptr) {
        UnmarkDbItemScope(node, scope);
        redrawScopeCells();
    }
}

// Asks first, then removes the line item and retotals, and if a workbook row stood behind it,
// frees that row. Line items that did not come from the workbook can be deleted this way too.
void TfrmImportExcelItems::DeleteImportedItem(int unique, int scope)
{
    // Also leaves RepairsTable on the line item, as the name in the question and removeLineItem
    // both need.
    if (!RepairsTable || !RepairsTable->locate(QStringLiteral("Unique;Area;Scope"), {unique, currentArea(), scope}))
        return;
    const bool fromWorkbook = anyRowImportedAs(unique);
    const QString question = (fromWorkbook ? QStringLiteral("Delete Excel Imported") : QStringLiteral("Delete")) +
                             QStringLiteral(" [") + RepairsTable->fieldByName(QStringLiteral("Name"))->asString().left(128) +
                             QStringLiteral("]");
    if (orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    removeLineItem(unique, currentArea(), scope);
    if (CurrentEstimate)
        RetotalCurrentEstimate();
    if (!fromWorkbook)
        return;
    // The row whose line item this was: of this scope and of the shown area (a custom
    // item's number is its area's own).
    orv::db::DataSet *q = xqryImportExcel;
    // Used only when no row matches. A freed row stays current, ready to be imported again.
    const orv::db::Bookmark was = q->bookmark();
    for (q->first(); !q->eof(); q->next()) {
        if (q->fieldByName(QStringLiteral("Imported"))->asBoolean() &&
            q->fieldByName(QStringLiteral("ImportedUnique"))->asInteger() == unique &&
            q->fieldByName(QStringLiteral("ImportedScope"))->asInteger() == scope &&
            m_importedArea.value(q->fieldByName(QStringLiteral("ItemId"))->asInteger()) == currentArea()) {
            // A mark left by a program killed here has lost its line item: the next
            // opening drops it.
            dropMark(rowKey());
            showNotImported();
            return UpdateButtons();
        }
    }
    q->gotoBookmark(was);
}

void RegisterImportExcelItems()
{
    // The dialog lives only for the call, so each opening builds the trees and settles the marks
    // anew. Its result is not passed on, because imports are stored as they are made.
    ContentsImportDialogs().items = [](QWidget *owner) {
        TfrmImportExcelItems dialog(owner);
        orv::controls::ShowModal(dialog);
    };
}
