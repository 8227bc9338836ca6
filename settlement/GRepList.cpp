/*
 * Shows the repair lines of the current estimate as a tree of areas beside one of two grids, and
 * prints whichever view is chosen. The tree is built once from the area and roof tables; a click
 * on a node then sets the filter on RepItems, the repair table that stays open. The estimate and
 * its groups read the filtered rows into m_rows, merge them into m_summary and show that in a
 * read-only grid, while a single area shows its rows in an editable one. Totals and printout
 * follow the same filter, so the filter must be set before either is worked out.
 */
#include "settlement/GRepList.h"

#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "printing/Mtprtq.h"
#include "settlement/GSRepItems.h"
#include "settlement/RepairRows.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using orv::report::BoxAll;
using orv::report::BoxLeft;
using orv::report::BoxNone;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::ReportCanvas;

// Set by the constructor and cleared by the destructor, so it is null while no summary form
// exists.
TForm_ListRepairs *Form_ListRepairs = nullptr;

namespace {
constexpr int kMsgId = 999;
// Each tree item carries a pointer to its TKVWAreaID under this role and its picture number under
// the next one. The number is kept because an icon cannot be asked which picture it shows.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
// The deepest level the tree keeps apart. buildTree clamps deeper areas to it, which keeps its
// array of parents within bounds.
constexpr int kLevels = 20;

// Default pixel widths, used for a column until the user has a stored one. The contractor table
// lacks the last two columns of 55 and gives their 110 pixels to the description: 267 + 110 = 377.
const int kSummaryWidths[8] = {10, 51, 27, 267, 50, 55, 55, 55};
constexpr int kDescriptionColumn = 3;
const int kContractorWidths[6] = {10, 51, 27, 377, 50, 55};

// Declared early because the destructor and FormShow pass it on as a callback, while its body
// stands further down.
QString lineItemPref(const QString &field);

// The contractor edition shows a single estimate figure in place of RCV, depreciation and ACV. The
// grids and the totals box ask here, so their column counts must stay in step.
bool contractor()
{
    return CurrentEdition() == Edition::Contractor;
}

double num(orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asFloat();
}

QString text(orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asString();
}

// Two decimals and no thousands separator: 1234.5 becomes $1234.50.
QString dollars(double value)
{
    return QString::asprintf("$%.2f", value);
}

// The line-item grid's columns: field, title, alignment, editable, width in pixels.
struct LineColumn {
    const char *field;
    const char *title;
    Qt::Alignment align;
    bool editable;
    int width;
};
// The order here is the order on screen. The constructor leaves out the three depreciation and ACV
// columns and renames two others for the contractor edition, matching them by field name, so a
// renamed field must be changed there too.
const LineColumn kLineColumns[] = {
    {"Quantity", "Quantity", Qt::AlignRight, true, 51},
    {"UOM", "Units", Qt::AlignHCenter, false, 27},
    {"Name", "Repair Item Detail", Qt::AlignLeft, false, 229},
    {"UCTotal", "Unit Cost", Qt::AlignRight, true, 60},
    {"RCV", "RCV", Qt::AlignRight, false, 60},
    {"DepreciationPercent", "Dep. %", Qt::AlignHCenter, true, 41},
    {"Depreciation", "Dep.", Qt::AlignRight, false, 60},
    {"ACV", "ACV", Qt::AlignRight, false, 60},
};

// Pictures work in pairs: 0 and 1 are a plain node closed and open, 3 and 4 a group closed and
// open. Picture 2 marks a roof section and has no open form. Number 0 falls to the default branch.
QIcon nodeIcon(int image)
{
    QStyle *style = QApplication::style();
    switch (image) {
    case 1: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case 2: return style->standardIcon(QStyle::SP_ArrowUp);
    case 3: return style->standardIcon(QStyle::SP_DirClosedIcon);
    case 4: return style->standardIcon(QStyle::SP_DirOpenIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

// Number and icon are set together so that the expand and collapse handlers, which read the number
// back, agree with what is drawn.
void setImage(QTreeWidgetItem *node, int image)
{
    node->setData(0, kImageRole, image);
    node->setIcon(0, nodeIcon(image));
}
} // namespace

// The summary grid's rows, made as the grid shows them: row 0 the titles, column 0 an
// empty fixed column.
class TSummaryGridModel : public QAbstractTableModel {
public:
    // Keeps a reference to the form's list and not a copy. Whoever changes that list must call
    // reset() before the grid is used again, or the grid would work with an old row count.
    TSummaryGridModel(const std::vector<TKVWRepair> &summary, QObject *parent)
        : QAbstractTableModel(parent), m_summary(summary)
    {
    }
    // The list has been replaced by the time this is called; the reset makes the view ask for its
    // size and texts afresh. It also clears the current cell, so no row is selected afterwards.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // One more than the list, for the title row, so an empty summary still shows its titles. A
    // valid parent has no rows because the table is flat.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_summary.size()) + 1;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : contractor() ? 6 : 8;
    }
    // Grid row n shows list entry n - 1, as row 0 holds the titles. Quantities are cut to one
    // decimal, so 12.34 reads 12.3. The caller must pass a row within rowCount(), since the list
    // is indexed without a check.
    QString text(int row, int column) const
    {
        static const char *const titles[] = {"", "Quantity", "Units", "Description", "UnitCost", "RCV", "Dep", "ACV"};
        if (row == 0)
            return contractor() && column == 5 ? QStringLiteral("Estimate") : QLatin1String(titles[column]);
        const TKVWRepair &r = m_summary[size_t(row - 1)];
        switch (column) {
        case 1: return QString::number(r.Quantity, 'f', 1);
        case 2: return r.Unit;
        case 3: return r.Name;
        case 4: return FormatMoneyText(r.UnitCost);
        case 5: return FormatMoneyText(r.RCV);
        case 6: return FormatMoneyText(r.Depreciation);
        case 7: return FormatMoneyText(r.ACV);
        default: return QString();
        }
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const int row = index.row(), column = index.column();
        // Title row and first column are painted like buttons to pass for fixed headers, the
        // view's own headers being hidden.
        const bool fixed = row == 0 || column == 0;
        switch (role) {
        case Qt::DisplayRole:
            return text(row, column);
        case Qt::TextAlignmentRole: {
            Qt::Alignment horizontal = Qt::AlignRight;
            if (row == 0 || column == 2)
                horizontal = Qt::AlignHCenter;
            else if (column == 3 || column == 0)
                horizontal = Qt::AlignLeft;
            return int(horizontal | Qt::AlignVCenter);
        }
        case Qt::BackgroundRole:
            return fixed ? QApplication::palette().brush(QPalette::Button) : QBrush(Qt::white);
        case Qt::ForegroundRole:
            return QApplication::palette().brush(fixed ? QPalette::ButtonText : QPalette::WindowText);
        default:
            return QVariant();
        }
    }

private:
    const std::vector<TKVWRepair> &m_summary;
};

// ------------------------------------------------------------------ the screen

TForm_ListRepairs::TForm_ListRepairs(QWidget *owner) : QDialog(owner)
{
    Form_ListRepairs = this;
    setObjectName(QStringLiteral("Form_ListRepairs"));
    setWindowTitle(QStringLiteral("Estimate Repair Summary "));
    ResizeScaled(this, 640, 445);
    const QString claim = GetClaimDir();
    AreaTable = std::make_unique<orv::db::Table>(claim, QStringLiteral("Areas"));
    RoofTable = std::make_unique<orv::db::Table>(claim, QStringLiteral("Roofs"));
    RepItems = std::make_unique<orv::db::Table>(claim, QStringLiteral("repairs.db"));
    // Runs before a changed row is stored, and the totals are refreshed after it. That order lets
    // the totals include what SplitUnitCost wrote to the row.
    RepItems->beforePost = [](orv::db::DataSet &d) { SplitUnitCost(&d); };
    RepItems->afterPost = [this](orv::db::DataSet &) { RefreshTotals(); };
    RepItems->afterInsert = [](orv::db::DataSet &d) {
        // Rows cannot be added here.
        d.cancel();
        d.first();
    };
    DSourceRepairs = new orv::dataui::DataSource(RepItems.get(), this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    top->addWidget(TreeView1, 2);
    auto *hints = new QVBoxLayout;
    for (const char *hint : {"Click AREA NAME on Tree to      Display Area Line Items.",
                             "Double-click on any LINE   ITEM to display its Areas."}) {
        auto *label = new QLabel(QLatin1String(hint), this);
        label->setFrameStyle(QFrame::Box);
        label->setWordWrap(true);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        hints->addWidget(label);
    }
    top->addLayout(hints, 1);
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(box);
    // The total boxes are output fields. Read-only keeps the user from typing a figure that no row
    // supports.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Label1 = new QLabel(QStringLiteral("RCV:"), box);
    Label2 = new QLabel(QStringLiteral("DEP:"), box);
    Label3 = new QLabel(QStringLiteral("ACV:"), box);
    LabelTotal = new QLabel(QStringLiteral("ESTIMATE TOTAL:"), box);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    grid->addWidget(LabelTotal, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(Edit3, 3, 1);
    LabelTotal->setVisible(contractor());
    // Edit1 stays in view and serves as the estimate total under LabelTotal. The hidden Edit2 and
    // Edit3 are never filled in this edition.
    if (contractor()) {
        for (QWidget *w : std::initializer_list<QWidget *>{Label1, Label2, Label3, Edit2, Edit3})
            w->hide();
    }
    top->addWidget(box, 1);
    auto *buttons = new QVBoxLayout;
    bbtnDone = new QPushButton(QStringLiteral("Done"), this);
    bbtnDone->setObjectName(QStringLiteral("bbtnDone"));
    bbtnPrint = new QPushButton(QStringLiteral("Print"), this);
    bbtnPrint->setObjectName(QStringLiteral("bbtnPrint"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them, for instance Done while the user is busy in the grid.
    for (QPushButton *b : {bbtnDone, bbtnPrint}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    layout->addLayout(top, 2);

    sg_grepair = new QTableView(this);
    m_summaryModel = new TSummaryGridModel(m_summary, this);
    sg_grepair->setModel(m_summaryModel);
    sg_grepair->setObjectName(QStringLiteral("sg_grepair"));
    sg_grepair->horizontalHeader()->hide();
    sg_grepair->verticalHeader()->hide();
    sg_grepair->verticalHeader()->setDefaultSectionSize(17);
    sg_grepair->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg_grepair->setSelectionMode(QAbstractItemView::SingleSelection);
    sg_grepair->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Read by the layout check: the one column whose long texts elide.
    sg_grepair->setProperty("orvElidedColumns", QVariantList{kDescriptionColumn});
    layout->addWidget(sg_grepair, 3);

    DBGrid2 = new orv::dataui::DataGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(DSourceRepairs);
    DBGrid2->setTitleClickSorts(false);
    QList<orv::dataui::GridColumn> columns;
    // Turns the column table into grid columns. Quantity, unit cost and depreciation percent can
    // be edited; the other figures are worked out from them and stay read-only.
    for (const LineColumn &c : kLineColumns) {
        const QString field = QLatin1String(c.field);
        if (contractor() && (field == QLatin1String("DepreciationPercent") || field == QLatin1String("Depreciation") ||
                             field == QLatin1String("ACV")))
            continue;
        QString title = QLatin1String(c.title);
        if (contractor() && field == QLatin1String("Name"))
            title = QStringLiteral("Line Item Detail");
        if (contractor() && field == QLatin1String("RCV"))
            title = QStringLiteral("Estimate");
        orv::dataui::GridColumn column = orv::dataui::makeColumn(field, title, DBGrid2->widthForPixels(c.width));
        column.alignment = c.align | Qt::AlignVCenter;
        column.readOnly = !c.editable;
        if (field == QLatin1String("Quantity"))
            column.displayFormat = QStringLiteral("0.00");
        columns << column;
    }
    DBGrid2->setColumns(columns);
    layout->addWidget(DBGrid2, 3);
    // Both grids occupy the same part of the layout and one of them is shown at a time. The form
    // opens on the summary, so the line-item grid starts hidden.
    DBGrid2->hide();
    // Stands in for a column-exit event: it fires when the current cell moves to another column,
    // not when it moves up or down within one. With no valid earlier cell there was nothing to
    // leave.
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                if (before.isValid() && now.column() != before.column())
                    orv::Quietly([this] { DBGrid2ColExit(); });
            });

    connect(bbtnDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtnPrint, &QPushButton::clicked, this, [this] { orv::Quietly([this] { bbtnPrintClick(); }); });
    // Bound to the mouse click, so moving through the tree with the arrow keys does not refilter
    // the table at each step.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { orv::Quietly([this] { TreeView1Click(); }); });
    // Opening a node swaps 0 for 1 and 3 for 4; other pictures stay. The collapse handler below
    // does the reverse, so the two must be changed together.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *node) {
        const int image = NodeImage(node);
        setImage(node, image == 0 ? 1 : image == 3 ? 4 : image);
    });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *node) {
        const int image = NodeImage(node);
        setImage(node, image == 1 ? 0 : image == 4 ? 3 : image);
    });
    connect(sg_grepair, &QTableView::doubleClicked, this,
            [this] { orv::Quietly([this] { sg_grepairDblClick(); }); });

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->setObjectName(QStringLiteral("ReportSystem1"));
}

// Widths are stored only if the form was shown, because a form that never was has not read the
// user's widths and would overwrite them with defaults. An exception must not leave a destructor,
// hence the guards. There are two of them so that a failure to store widths does not keep the
// table from being closed.
TForm_ListRepairs::~TForm_ListRepairs()
{
    orv::IgnoringFailures([this] {
        if (m_shown) {
            storeSummaryWidths();
            StoreGridColumnPrefs(DBGrid2, lineItemPref);
        }
    });
    orv::IgnoringFailures([this] { SafeClose(RepItems.get(), kMsgId); });
    // A second form may have taken over the global pointer since; in that case it is left alone.
    if (Form_ListRepairs == this)
        Form_ListRepairs = nullptr;
}

// Show events can come more than once, for example after the window was hidden. The flag makes the
// loading happen on the first one alone, which keeps the user's place in the tree.
void TForm_ListRepairs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        orv::Quietly([this] { FormShow(); });
}

// The item holds a bare pointer; the object belongs to m_nodes and lives until buildTree clears
// that list. Returns null for a null item, and callers rely on that.
TKVWAreaID *TForm_ListRepairs::NodeData(QTreeWidgetItem *node)
{
    return node ? static_cast<TKVWAreaID *>(node->data(0, kDataRole).value<void *>()) : nullptr;
}

int TForm_ListRepairs::NodeImage(QTreeWidgetItem *node)
{
    return node ? node->data(0, kImageRole).toInt() : -1;
}

// Opens the three tables and returns false at the first failure; SafeOpen and SafeSetIndex give a
// true value when they fail. Repairs and areas are limited to this estimate, so estimate 7 filters
// with "Estimate = 7". Roofs are not limited here, and buildTree picks them out by area number.
bool TForm_ListRepairs::OpenEstimateTables()
{
    if (RepItems->active())
        RepItems->close();
    RepItems->setFilterRecord(nullptr);
    RepItems->setFilter(QStringLiteral("Estimate = %1").arg(m_estimateId));
    RepItems->setFiltered(true);
    if (SafeOpen(RepItems.get(), kMsgId))
        return false;
    // The tree depends on this order: buildTree reads the areas once from top to bottom and hangs
    // each one under the group read before it.
    if (SafeSetIndex(AreaTable.get(), QStringLiteral("UserOrder"), kMsgId))
        return false;
    AreaTable->setFilter(QStringLiteral("EstimateID = %1").arg(m_estimateId));
    AreaTable->setFiltered(true);
    return !SafeOpen(AreaTable.get(), kMsgId) && !SafeOpen(RoofTable.get(), kMsgId);
}

// Loads the form in a fixed order: tables, tree, summary, grid. If the tables do not open, the
// form stays empty. Without an active estimate table the estimate number is 0.
void TForm_ListRepairs::FormShow()
{
    m_shown = true;
    m_estimateId = EstimateTable && EstimateTable->active()
                       ? EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger()
                       : 0;
    if (!OpenEstimateTables())
        return;
    // Zero is the number of the root node, whose view is about to be filled. A first click on the
    // root is therefore recognised as already shown.
    m_shownId = 0;
    buildTree();
    QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    ShowTreeNode(root);
    root->setExpanded(true);
    // The tree now holds all that is needed from these two tables, so they need not stay open
    // while the dialog is up. RepItems stays open for filtering and editing.
    SafeClose(RoofTable.get(), kMsgId);
    SafeClose(AreaTable.get(), kMsgId);
    BuildItemSummary();
    showSummaryTotals();
    FillSummaryGrid();
    RepItems->first();
    sg_grepair->show();
    DBGrid2->hide();
    ApplyGridColumnPrefs(DBGrid2, lineItemPref);
    TreeView1->setFocus();
}

// Builds the tree in one pass over the areas. parents[n] is the item under which an area of level
// n hangs, and a group of level n puts itself in parents[n + 1]. Say group 5 has level 1, group 6
// level 2 and area 7 level 3: 6 goes under 5 and 7 under 6, group 5 collects "6;7;" and group 6
// collects "7;".
void TForm_ListRepairs::buildTree()
{
    // Items go first, then the data they point to, so no item is left with a dangling pointer.
    TreeView1->clear();
    m_nodes.clear();
    auto makeNode = [this](QTreeWidgetItem *parent, const QString &caption, TKVWAreaID data, int image) {
        // Each data object is allocated on its own, so the pointers kept in the items stay good
        // when the vector grows.
        m_nodes.push_back(std::make_unique<TKVWAreaID>(std::move(data)));
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
        node->setText(0, caption);
        node->setData(0, kDataRole, QVariant::fromValue<void *>(m_nodes.back().get()));
        setImage(node, image);
        return node;
    };
    QTreeWidgetItem *root = makeNode(nullptr, QStringLiteral("Estimate Summary"), {0, -1, QString(), QString()}, 0);
    // Two more than the level limit: a group at level 20 writes to index 21.
    QTreeWidgetItem *parents[kLevels + 2];
    std::fill(std::begin(parents), std::end(parents), root);
    struct Roof {
        int area, parent, kind;
        QString description;
    };
    // Read into memory once, as the list is searched again for each area.
    std::vector<Roof> roofs;
    for (RoofTable->first(); !RoofTable->eof(); RoofTable->next())
        roofs.push_back({RoofTable->fieldByName(QStringLiteral("Area"))->asInteger(),
                         RoofTable->fieldByName(QStringLiteral("ParentID"))->asInteger(),
                         RoofTable->fieldByName(QStringLiteral("SectionType"))->asInteger(), text(*RoofTable, "Description")});
    for (AreaTable->first(); !AreaTable->eof(); AreaTable->next()) {
        const int id = AreaTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        const int level = std::clamp(AreaTable->fieldByName(QStringLiteral("Level"))->asInteger(), 1, kLevels);
        const QString description = text(*AreaTable, "Description");
        // An area without a parent starts a new branch. Putting every level back to the root keeps
        // later rows from landing in a group of the branch before.
        if (AreaTable->fieldByName(QStringLiteral("ParentId"))->asInteger() == 0)
            std::fill(std::begin(parents), std::end(parents), root);
        QTreeWidgetItem *parent = parents[level];
        // Adds this number to each enclosing group. Level 1 is skipped because its parent is the
        // root, which needs no list: number 0 already stands for the whole estimate. Groups are
        // entered too, as this runs before the group test.
        for (int l = level; l >= 2; --l) {
            if (TKVWAreaID *group = NodeData(parents[l]); group && parents[l] != root)
                group->Descendants += QString::number(id) + QLatin1Char(';');
        }
        // SectionKind -1 marks a node that is not a roof section. A group gets no roof sections,
        // so the rest of the loop is skipped.
        if (AreaTable->fieldByName(QStringLiteral("IsGroup"))->asBoolean()) {
            parents[level + 1] = makeNode(parent, description, {id, -1, description, QString()}, 3);
            continue;
        }
        QTreeWidgetItem *area = makeNode(parent, description, {id, -1, description, QString()}, 0);
        const bool isRoof = AreaTable->fieldByName(QStringLiteral("IsRoof"))->asBoolean();
        for (const Roof &roof : roofs) {
            // A section is listed if its area is a roof, or if the section itself has a parent.
            // Its node carries the number and name of the area, so clicking it shows the same
            // lines as the area does.
            if (roof.area == id && (isRoof || roof.parent != 0))
                makeNode(area, roof.description, {roof.area, roof.kind, description, QString()}, 2);
        }
    }
}

void TForm_ListRepairs::ShowTreeNode(QTreeWidgetItem *node)
{
    TreeView1->setCurrentItem(node);
    TreeView1->scrollToItem(node, QAbstractItemView::PositionAtTop);
    // Scrolling to an item may also move the view sideways; this brings the left edge back.
    TreeView1->horizontalScrollBar()->setValue(0);
}

// Depreciation is not summed but taken as the difference: an RCV of 1000 and an ACV of 800 show
// $200.00.
void TForm_ListRepairs::showTotals(double rcv, double acv)
{
    Edit1->setText(dollars(rcv));
    if (contractor())
        return;
    Edit2->setText(dollars(rcv - acv));
    Edit3->setText(dollars(acv));
}

// Adds up whatever the current filter lets through and leaves the table at its end. Callers must
// put the position back, as RefreshTotals does with a bookmark and TreeView1Click with first().
void TForm_ListRepairs::sumVisibleRows()
{
    double rcv = 0, acv = 0;
    const orv::db::Field *rcvField = RepItems->fieldByName(QStringLiteral("RCV"));
    const orv::db::Field *acvField = RepItems->fieldByName(QStringLiteral("ACV"));
    for (RepItems->first(); !RepItems->eof(); RepItems->next()) {
        rcv += rcvField->asFloat();
        acv += acvField->asFloat();
    }
    showTotals(rcv, acv);
}

// The totals of the rows just read into the summary: the same rows, without reading them
// again.
void TForm_ListRepairs::showSummaryTotals()
{
    double rcv = 0, acv = 0;
    for (const TKVWRepair &r : m_rows) {
        rcv += r.RCV;
        acv += r.ACV;
    }
    showTotals(rcv, acv);
}

// The bookmark is taken before the sum moves the table. The guard returns to it and then turns the
// controls back on, in that order and also after an exception, so the user's row does not jump in
// the grid. With no usable bookmark the position is left where it is.
void TForm_ListRepairs::RefreshTotals()
{
    const orv::db::Bookmark here = RepItems->bookmark();
    RepItems->disableControls();
    const auto back = qScopeGuard([&] {
        if (here.isValid() && RepItems->bookmarkValid(here))
            RepItems->gotoBookmark(here);
        RepItems->enableControls();
    });
    sumVisibleRows();
}

// Reads the filtered rows into m_rows, then sorts them and merges them into m_summary, which the
// grid shows. Since the grid refers to m_summary directly, FillSummaryGrid must follow, as it does
// in all callers. The table is left at its end.
void TForm_ListRepairs::BuildItemSummary()
{
    m_rows.clear();
    RepItems->disableControls();
    const auto enable = qScopeGuard([this] { RepItems->enableControls(); });
    // Fields are looked up once before the loop instead of by name for each row. The pointers give
    // the values of whatever row is current.
    auto field = [this](const char *name) { return RepItems->fieldByName(QLatin1String(name)); };
    const orv::db::Field *unique = field("Unique"), *area = field("Area"), *scope = field("Scope"), *uom = field("UOM"),
                         *name = field("Name"), *quantity = field("Quantity"), *unitCost = field("UCTotal"),
                         *percent = field("DepreciationPercent"), *rcv = field("RCV"), *dep = field("Depreciation"),
                         *acv = field("ACV");
    for (RepItems->first(); !RepItems->eof(); RepItems->next()) {
        TKVWRepair r;
        r.Unique = unique->asInteger();
        // Kept as a list ending in a semicolon, the same form as Descendants, because a merged
        // entry can stand for lines from several areas.
        r.AreaIds = area->asString() + QLatin1Char(';');
        r.Scope = scope->asInteger();
        r.Unit = uom->asString();
        r.Name = name->asString();
        r.Quantity = quantity->asFloat();
        r.UnitCost = unitCost->asFloat();
        r.DepreciationPercent = percent->asFloat();
        r.RCV = rcv->asFloat();
        r.Depreciation = dep->asFloat();
        r.ACV = acv->asFloat();
        m_rows.push_back(std::move(r));
    }
    SortRepairList(m_rows);
    m_summary = MergeRepairList(m_rows);
}

// Resets the model first, so that the widths are measured on the new texts. A stored width of 50
// grows to 62 if a figure needs 62. The cast to the base class is needed because QTableView
// declares sizeHintForColumn as protected; the virtual call still reaches the table's own version.
void TForm_ListRepairs::FillSummaryGrid()
{
    const int columns = contractor() ? 6 : 8;
    m_summaryModel->reset();
    for (int c = 0; c < columns; ++c) {
        const int width = ReadUserPrefInt(QStringLiteral("GRep-Grid-%1W").arg(c),
                                          contractor() ? kContractorWidths[c] : kSummaryWidths[c]);
        // The figures and units show whole; the description elides what does not fit.
        sg_grepair->setColumnWidth(c, c == kDescriptionColumn ? width : std::max(width, static_cast<QAbstractItemView *>(sg_grepair)->sizeHintForColumn(c)));
    }
}

// Counts the title row, so the first repair is row 1, here as in SummaryCell and SelectSummaryRow.
int TForm_ListRepairs::SummaryRowCount() const
{
    return m_summaryModel->rowCount();
}

QString TForm_ListRepairs::SummaryCell(int row, int column) const
{
    return m_summaryModel->text(row, column);
}

void TForm_ListRepairs::SelectSummaryRow(int row)
{
    sg_grepair->setCurrentIndex(m_summaryModel->index(row, 1));
}

// Chooses among three views: the whole estimate for number 0, a merged summary for a group with
// descendants, and the editable lines for the rest. A group without any areas takes that last
// branch too and is filtered by its own number.
void TForm_ListRepairs::TreeView1Click()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    TKVWAreaID *data = NodeData(node);
    // A roof section has the same number as its area, so going from one to the other changes
    // nothing and skips the reload.
    if (!data || data->AreaID == m_shownId)
        return;
    // Painting stops until the method ends, so that the change of filter, grid and totals appears
    // as one step. The guards also restore painting and controls after an exception.
    setUpdatesEnabled(false);
    const auto update = qScopeGuard([this] { setUpdatesEnabled(true); });
    RepItems->disableControls();
    const auto enable = qScopeGuard([this] { RepItems->enableControls(); });
    if (data->AreaID == 0) {
        m_groupFilter = nullptr;
        RepItems->setFilterRecord(nullptr);
        RepItems->setFilter(QStringLiteral("Estimate = %1").arg(m_estimateId));
        RepItems->setFiltered(true);
        RepItems->first();
        BuildItemSummary();
        FillSummaryGrid();
        showSummaryTotals();
        sg_grepair->show();
        DBGrid2->hide();
    } else if (!data->Descendants.isEmpty()) {
        // "6;7;" becomes the set {6, 7}. Skipping empty parts matters because the last semicolon
        // would otherwise add a 0.
        QSet<int> ids;
        for (const QString &id : data->Descendants.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            ids.insert(id.toInt());
        // The set is captured by value, since the filter is kept in m_groupFilter and used long
        // after this method has returned.
        m_groupFilter = [ids](orv::db::DataSet &d) {
            return ids.contains(d.fieldByName(QStringLiteral("Area"))->asInteger());
        };
        // The text filter is cleared as the set of numbers is enough: it was gathered from areas
        // of this estimate alone.
        RepItems->setFilter(QString());
        RepItems->setFilterRecord(m_groupFilter);
        RepItems->setFiltered(true);
        BuildItemSummary();
        FillSummaryGrid();
        showSummaryTotals();
        sg_grepair->show();
        DBGrid2->hide();
    } else {
        m_groupFilter = nullptr;
        RepItems->setFilterRecord(nullptr);
        RepItems->setFilter(QStringLiteral("Area = %1").arg(data->AreaID));
        RepItems->setFiltered(true);
        sumVisibleRows();
        // Summing ran to the end of the table; this puts the grid on its first line.
        RepItems->first();
        sg_grepair->hide();
        DBGrid2->show();
    }
    // Set last, so that a click that failed with an exception can be repeated on the same node.
    m_shownId = data->AreaID;
}

// Must make the same choice as TreeView1Click, because the printout uses it to decide between
// merged entries and single lines. No current node counts as the summary.
bool TForm_ListRepairs::summaryLayout() const
{
    TKVWAreaID *data = NodeData(TreeView1->currentItem());
    return !data || data->AreaID == 0 || !data->Descendants.isEmpty();
}

// Works only while a row is being edited and has changed. RCV is then quantity times unit cost, so
// 3 at 12.50 gives 37.50. It must be set before SplitUnitCost, and the totals come last so that
// they follow the new figures.
void TForm_ListRepairs::DBGrid2ColExit()
{
    if (RepItems->state() != orv::db::DataSetState::Edit || !RepItems->modified())
        return;
    RepItems->fieldByName(QStringLiteral("RCV"))->setAsFloat(num(*RepItems, "Quantity") * num(*RepItems, "UCTotal"));
    SplitUnitCost(RepItems.get());
    RefreshTotals();
}

// Gives the name with its group in front, such as "First Floor - Kitchen". An area directly under
// the root gets its own name alone, because the root's Name is empty. An unknown number gives an
// empty text.
QString TForm_ListRepairs::AreaNameOf(int areaId) const
{
    // The iterator visits a parent before its children, so an area is found ahead of the roof
    // sections that share its number.
    QTreeWidgetItemIterator it(TreeView1);
    for (; *it; ++it) {
        TKVWAreaID *data = NodeData(*it);
        if (!data || data->AreaID != areaId || data->AreaID == 0)
            continue;
        QTreeWidgetItem *up = (*it)->parent();
        // Climbs past roof sections to the first real area or group above.
        while (up && NodeData(up) && NodeData(up)->SectionKind != -1)
            up = up->parent();
        const QString own = data->Name;
        if (up && NodeData(up) && !NodeData(up)->Name.isEmpty())
            return NodeData(up)->Name + QStringLiteral(" - ") + own;
        return own;
    }
    return QString();
}

void TForm_ListRepairs::storeSummaryWidths()
{
    const int columns = m_summaryModel->columnCount();
    for (int c = 0; c < columns; ++c)
        WriteUserPrefString(QStringLiteral("GRep-Grid-%1W").arg(c), QString::number(sg_grepair->columnWidth(c)));
}

namespace {
// Makes the preference key of one column: RCV is kept under "GRep-DBGrid-RCV". The same function
// serves for reading and for storing, so the keys match.
QString lineItemPref(const QString &field)
{
    return QStringLiteral("GRep-DBGrid-") + field;
}
} // namespace

// Opens the areas behind one merged entry and reloads the summary afterwards. Row 0 is the title
// row and -1 means no current cell; neither has an entry in m_summary.
void TForm_ListRepairs::sg_grepairDblClick()
{
    const int row = sg_grepair->currentIndex().row();
    if (row < 1 || row > int(m_summary.size()))
        return;
    // Stored now because FillSummaryGrid reads the widths back from the preferences below; columns
    // the user has just dragged would otherwise jump back.
    storeSummaryWidths();
    {
        // The inner block destroys the dialog before RepItems is closed and reloaded. The entry
        // comes from m_summary, which is replaced only after the dialog is gone.
        std::unique_ptr<TForm_SumRepItems> dialog = TForm_SumRepItems::CreateForRepair(
            this, m_summary[size_t(row - 1)], [this](int areaId) { return AreaNameOf(areaId); });
        orv::controls::ShowModal(*dialog);
    }
    // Closed and opened again so that the summary is built from rows read after the dialog. With
    // m_groupFilter null the whole estimate is shown, otherwise the group that was on screen.
    if (RepItems->active())
        RepItems->close();
    RepItems->setFilter(QStringLiteral("Estimate = %1").arg(m_estimateId));
    RepItems->setFilterRecord(m_groupFilter);
    RepItems->setFiltered(true);
    AbortIfFailed(SafeOpen(RepItems.get(), kMsgId));
    BuildItemSummary();
    FillSummaryGrid();
    RefreshTotals();
    RepItems->first();
}

// ------------------------------------------------------------------ the printout

void TForm_ListRepairs::bbtnPrintClick()
{
    // The guard puts the cursor back however the method ends, also when printing fails.
    const Qt::CursorShape cursor = SetBusyCursor();
    const auto restore = qScopeGuard([cursor] { RestoreCursor(cursor); });
    // The footer raises this number after each page, so it has to start again for each printout.
    m_pageNumber = 1;
    ReportCanvas &report = ReportSystem1->Report;
    report.setTopMargin(0.5);
    report.setOrientation(QPageLayout::Portrait);
    report.onNewPage = [this](ReportCanvas &r) { ReportSystem1NewPage(r); };
    report.onPrintHeader = [this](ReportCanvas &r) { ReportSystem1PrintHeader(r); };
    report.onPrint = [this](ReportCanvas &r) { ReportSystem1Print(r); };
    report.onPrintFooter = [this](ReportCanvas &r) { ReportSystem1PrintFooter(r); };
    ReportSystem1->DefaultName = QStringLiteral("Haggle");
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

// Prepares three sets of tab stops that the other handlers recall by number: 1 for the shaded
// titles, 2 for the rows, 3 for the totals. The rows have side borders alone, so long lists look
// like columns and not like a grid.
void TForm_ListRepairs::ReportSystem1NewPage(ReportCanvas &report)
{
    report.setMargins(0.5, 0.5, 0.5, 0.5);
    const double w = report.pageWidth() - report.leftMargin() - report.rightMargin();
    const bool all = summaryLayout();
    // The summary has no single depreciation percent, so that column shrinks to 0 and the cost
    // columns widen. The last column takes what remains: with a printable width of 7.5, ACV gets
    // 0.94 in the summary and 0.76 for an area.
    const double unitCost = all ? 0.96 : 0.8;
    const double dep = all ? 0 : 0.5;
    const double acv = all ? w - 6.56 : w - 6.74;
    const double widths[7] = {0.7, 3.2, unitCost, unitCost, dep, 0.75, acv};
    const double after = ReportCanvas::kAfterPrevious;
    report.clearTabs();
    for (int i = 0; i < 7; ++i)
        report.setTab(i == 0 ? report.leftMargin() : after, Justify::Center, widths[i], 3, BoxAll, 20);
    report.saveTabs(1);
    const Justify rows[7] = {Justify::Right, Justify::Left, Justify::Right, Justify::Right,
                             Justify::Center, Justify::Right, Justify::Right};
    report.clearTabs();
    for (int i = 0; i < 7; ++i)
        report.setTab(i == 0 ? report.leftMargin() : after, rows[i], widths[i], 3, BoxLeft | BoxRight);
    report.saveTabs(2);
    report.clearTabs();
    // The totals caption spans the first two columns: 0.7 + 3.2 = 3.9. The loop then starts at the
    // unit cost so that the sums stand under their columns.
    report.setTab(report.leftMargin(), Justify::Right, 3.9, 6, BoxAll, 20);
    for (int i = 2; i < 7; ++i)
        report.setTab(after, i == 4 ? Justify::Center : Justify::Right, widths[i], 3, BoxAll, 20);
    report.saveTabs(3);
}

// Prints the claim box and then the column titles. The box has two halves, each a label of 1.6 and
// a value in the rest; with a printable width of 7.5 the value gets 2.15.
void TForm_ListRepairs::ReportSystem1PrintHeader(ReportCanvas &report)
{
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(10);
    const double w = report.pageWidth() - report.leftMargin() - report.rightMargin();
    report.pushTabs();
    report.clearTabs();
    report.setTab(report.leftMargin(), Justify::Left, 1.6, 3);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, w / 2 - 1.6, 3);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 1.6, 3);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, w / 2 - 1.6, 3);
    const double top = report.topMargin();
    report.drawRect(report.leftMargin(), top, report.pageWidth() - report.rightMargin(), top + 1.1);
    report.home();
    report.newLine();

    // A closed claim table, a missing field or an invalid date gives an empty text, so the header
    // prints with gaps instead of failing.
    auto claim = [](const char *field) -> QString {
        if (!FolderTable || !FolderTable->active())
            return QString();
        const orv::db::Field *f = FolderTable->findField(QLatin1String(field));
        if (!f)
            return QString();
        if (f->dataType() == orv::db::FieldType::Date)
            return f->asDate().isValid() ? f->asDate().toString(QStringLiteral("MM/dd/yyyy")) : QString();
        return f->asString();
    };
    // A failed look-up in the phone book leaves the value empty and does not stop the printout.
    auto book = [](const char *role, const char *field) {
        QString value;
        orv::IgnoringFailures([&] { value = GetClaimPhoneBookField(QLatin1String(role), QLatin1String(field), 0); });
        return value;
    };
    QString owner;
    orv::IgnoringFailures([&] { owner = GetClaimPartyName(1, false); });
    QString phone = book("Contractor", "Phone 1");
    const QString ext = book("Contractor", "Ext 1");
    if (!ext.isEmpty())
        phone += QStringLiteral(" Ext ") + ext;
    QString city = claim("lCity") + QStringLiteral(", ") + claim("lstate") + QLatin1Char(' ') + claim("lzip");
    // A leading comma means that the city is empty. The line is then left blank, even if state or
    // zip is present.
    if (city.startsWith(QLatin1Char(',')))
        city.clear();
    QString estimator;
    orv::IgnoringFailures([&] { estimator = GetClaimPhoneBookName(QStringLiteral("MT Bool")); });
    const QString lines[6][4] = {
        {"OWNER", owner, "CONTRACTOR", book("Contractor", "Company")},
        {"LOCATION", claim("Lstreet"), "CONTRACTOR PHONE", phone},
        {QString(), city, "ESTIMATOR NAME", estimator},
        {"OUR JOB #", claim("CLAIMNUMBER"), "ESTIMATE DATE", claim("dinspected")},
        {"POLICY #", claim("PolicyNumber"), "DATE RECEIVED", claim("DReceived")},
        {"CLAIM #", claim("UsersClaimName"), "TYPE OF LOSS", claim("TypeOfLoss")},
    };
    for (const auto &line : lines) {
        report.printTab(line[0]);
        report.printTab(QStringLiteral(": ") + line[1]);
        report.printTab(line[2]);
        report.printTab(QStringLiteral(": ") + line[3]);
        report.newLine();
    }
    report.popTabs();
    // Moves the start of the rows below the box: from 0.5 to 1.82. This and the extra bottom space
    // set at the end, where the footer puts its disclaimer, count on ReportSystem1NewPage having
    // put the margins back to 0.5; they would add up otherwise.
    report.setTopMargin(top + 1.32);
    report.home();
    report.restoreTabs(1);
    report.setBold(true);
    for (const char *title : {"Quantity", "Description", "Unit Cost", "RCV", "Dep.%", "Dep.", "ACV"})
        report.printTab(QLatin1String(title));
    report.newLine();
    report.setBold(false);
    report.setBottomMargin(report.bottomMargin() + 0.5);
}

// Prints the view chosen in the tree. The summary comes from m_summary with the totals already on
// screen, while an area is read from RepItems and summed along the way.
void TForm_ListRepairs::ReportSystem1Print(ReportCanvas &report)
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    const QString nodeText = node ? node->text(0) : QString();
    // Called after each row. With one line or less left it rules off the bottom of the columns,
    // which have no lower border of their own, and starts a new page.
    auto pageCheck = [&report] {
        if (report.linesLeft() > 1)
            return;
        report.drawTabRule(BoxTop);
        report.newPage();
    };
    report.setBold(false);
    if (summaryLayout()) {
        for (const TKVWRepair &r : m_summary) {
            report.restoreTabs(2);
            report.printTab(QString::number(r.Quantity, 'f', 1) + QLatin1Char(' ') + r.Unit);
            report.printTab(r.Name);
            report.printTab(FormatMoneyText(r.UnitCost));
            report.printTab(FormatMoneyText(r.RCV));
            // An empty cell keeps the later figures in their columns; the percent column has no
            // width here.
            report.printTab(QString());
            report.printTab(QStringLiteral("$") + QString::number(r.Depreciation, 'f', 1));
            report.printTab(FormatMoneyText(r.ACV));
            report.newLine();
            pageCheck();
        }
        report.restoreTabs(3);
        report.setBold(true);
        report.printTab(QStringLiteral("Totals For ") + nodeText);
        report.printTab(QStringLiteral(" "));
        // The boxes already hold dollar signs and two decimals, so the printed totals match the
        // screen.
        report.printTab(Edit1->text());
        report.printTab(QStringLiteral(" "));
        report.printTab(Edit2->text());
        report.printTab(Edit3->text());
        report.newLine();
        report.setBold(false);
        return;
    }
    double rcv = 0, dep = 0, acv = 0;
    // Up to 15 significant digits without trailing zeros: 37.50 prints as 37.5.
    auto general = [](double v) { return QString::number(v, 'g', 15); };
    RepItems->disableControls();
    // On leaving, the grid goes back to its first line before its controls are turned on, so it
    // does not show the table at its end.
    const auto enable = qScopeGuard([this] {
        RepItems->first();
        RepItems->enableControls();
    });
    for (RepItems->first(); !RepItems->eof(); RepItems->next()) {
        report.restoreTabs(2);
        report.printTab(text(*RepItems, "Quantity") + QLatin1Char(' ') + text(*RepItems, "UOM"));
        report.printTab(text(*RepItems, "Name"));
        report.printTab(QStringLiteral("$") + text(*RepItems, "UCTotal"));
        report.printTab(QStringLiteral("$") + text(*RepItems, "RCV"));
        report.printTab(text(*RepItems, "DepreciationPercent"));
        report.printTab(QStringLiteral("$") + text(*RepItems, "Depreciation"));
        report.printTab(QStringLiteral("$") + text(*RepItems, "ACV"));
        report.newLine();
        pageCheck();
        rcv += num(*RepItems, "RCV");
        dep += num(*RepItems, "Depreciation");
        acv += num(*RepItems, "ACV");
    }
    report.restoreTabs(3);
    report.setBold(true);
    report.printTab(QStringLiteral("Totals For ") + nodeText);
    report.printTab(QStringLiteral(" "));
    report.printTab(QStringLiteral("$") + general(rcv));
    report.printTab(QStringLiteral(" "));
    report.printTab(QStringLiteral("$") + general(dep));
    report.printTab(QStringLiteral("$") + general(acv));
    report.newLine();
    report.setBold(false);
}

// Prints the user's disclaimer in a box across the page, then the page number and version. Tabs
// and font are saved and put back, so the rows of the next page are not affected.
void TForm_ListRepairs::ReportSystem1PrintFooter(ReportCanvas &report)
{
    report.pushTabs();
    report.clearTabs();
    report.home();
    const QString disclaimer = ReadUserPrefString(QStringLiteral("Est-Disclaimer"), QString());
    const double w = report.pageWidth() - report.leftMargin() - report.rightMargin();
    // This spot lies below the limit for rows, in the 0.5 that the header handler set aside.
    report.gotoXY(report.leftMargin(), report.bottomLimit() + 0.1);
    report.setTab(report.leftMargin(), Justify::Center, w, 2, BoxAll);
    report.pushFont();
    report.setFontSize(9);
    report.setBold(true);
    report.setItalic(true);
    // Printing below the limit could start a new page from inside the footer, so automatic breaks
    // are off for this one line. The earlier setting is then restored.
    const bool autoBreak = report.autoPageBreak();
    report.setAutoPageBreak(false);
    report.printTab(disclaimer);
    report.setAutoPageBreak(autoBreak);
    report.popFont();
    report.popTabs();
    report.pushFont();
    report.setBold(true);
    PrintReportFooter(report, QStringLiteral("Page: %1").arg(m_pageNumber),
                      QStringLiteral("Haggle Information-1/") + GetVersionString());
    report.popFont();
    // Raised after printing, so the first page reads "Page: 1".
    ++m_pageNumber;
}

// Returns when the user closes the dialog. The form lives on the stack, so its destructor stores
// the column widths and closes the repair table before the caller goes on.
void ShowRepairSummary(QWidget *owner)
{
    TForm_ListRepairs form(owner);
    orv::controls::ShowModal(form);
}
