/*
 * Runs the modal scope sheet, where an estimator browses a cost database of up to three levels and
 * picks scopes of repair items into line items. Each grid row carries a tree node, and a click or
 * key on it goes through PickFromClick or PickDBItemScope, after which both line-item tables are
 * re-read and the panes refreshed. vssItemTable feeds the record panel and VssItemTable2 the
 * preview list; SyncRecordPanelToGrid moves both to the line item of the current grid row. m_level
 * selects the live grid and m_mode the visible panels. The edit handlers change a row only while
 * it is being edited, and each post retotals the area and the estimate.
 */
#include "scope/Fpvss.h"

#include "appcore/Edition.h"
#include "controls/taDBMRO.h"
#include "estimate/AreaTable.h"
#include "estimate/ClaimFigures.h"
#include "estimate/CostDbTree.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/LineItemValues.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using orv::db::Field;

// Points to the sheet most recently constructed. The constructor sets it before FormCreate runs,
// and the destructor clears it, so it is null before the first sheet exists and must be tested
// before use.
TScopeSheet *ScopeSheet = nullptr;

namespace {

constexpr int kMsgId = 999;
// The same colour as the #FFFF9D that buildScreen writes into the category list's style sheet (157
// is 9D in hexadecimal). Change both together, or the headings in the grids stop matching the
// category list.
const QColor kHeadingYellow(255, 255, 157);

// Reads a number without needing a usable table: a null or closed dataset and a missing field all
// give 0. A caller therefore can't tell "no such field" from a stored zero, which matters where 0
// is itself a meaningful quantity, height or code.
double num(orv::db::DataSet *t, const char *name)
{
    const Field *f = t && t->active() ? t->findField(QLatin1String(name)) : nullptr;
    return f ? f->asFloat() : 0;
}
// A field the table does not have is skipped silently, so one list of values can serve tables with
// different columns. Unlike num, this needs a non-null dataset, and the row must already be in an
// edit or insert state.
void set(orv::db::DataSet *t, const char *name, const QVariant &value)
{
    if (Field *f = t->findField(QLatin1String(name)))
        f->setValue(value);
}
// The exit handlers use this as their gate: a row that is merely being browsed is neither
// recalculated nor posted when the focus leaves a control. A null or closed table counts as not
// editing.
bool editing(orv::db::DataSet *t)
{
    return t && t->active() &&
           (t->state() == orv::db::DataSetState::Edit || t->state() == orv::db::DataSetState::Insert);
}
using orv::Quietly;
// Looks at the kind recorded in the loaded cost database, which is a separate question from
// IsNotContentsEstimate, which asks about the estimate. With no outline or no header the answer is
// false, so the sheet falls back to its building layout.
bool contentsDatabase()
{
    return CostDbOutline && CostDbOutline->Header() &&
           CostDbOutline->Header()->DatabaseKind.compare(QLatin1String("CONTENTS"), Qt::CaseInsensitive) == 0;
}
// Builds the preference key under which a combo choice is kept for each kind of estimate, so the
// kinds remember their panes separately. "Top" gives VSSCNTTopStatus for a contents estimate,
// VSSAPSTopStatus for an APS one and VSSESTTopStatus otherwise. Contents is tested first and so
// wins over APS. Changing the pattern would orphan the choices already saved.
QString estimateKindKey(const char *what)
{
    const char *kind = !IsNotContentsEstimate() ? "CNT" : IsAPSEstimate() ? "APS" : "EST";
    return QStringLiteral("VSS%1%2Status").arg(QLatin1String(kind), QLatin1String(what));
}
QString dollars(double value)
{
    return QStringLiteral("$") + FloatToText(1, 2, value).trimmed();
}

} // namespace

// The cell drawing of the item grids.
class TScopeGridDelegate : public QStyledItemDelegate {
public:
    // The grid is the delegate's parent and so deletes it, because setItemDelegate does not take
    // ownership. The sheet is merely borrowed and has to outlive the painting of its grids.
    TScopeGridDelegate(TScopeSheet *sheet, TStringGrid *grid) : QStyledItemDelegate(grid), m_sheet(sheet), m_grid(grid) {}
    // A row without a tree node has no database item to draw from, so it falls back to the
    // standard painting. Save and restore are needed because paintCell changes the clip, font and
    // pen; without them a heading's clip would carry over into cells painted later.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (TScopeSheet::GetRowNodeIndex(m_grid, index.row()) < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        m_sheet->paintCell(painter, option, index, m_grid);
        painter->restore();
    }

private:
    TScopeSheet *m_sheet;
    TStringGrid *m_grid;
};

// ---- creation

TScopeSheet::TScopeSheet(QWidget *owner) : QDialog(owner)
{
    // The order of the constructor matters. The tables exist before the data sources that wrap
    // them, and both before buildScreen, which connects to them. m_built turns true before
    // FormCreate, so that selecting the first row there already runs the currentCellChanged
    // handler and marks the matching category.
    setObjectName(QStringLiteral("ScopeSheet"));
    setWindowTitle(QStringLiteral("Virtual Scope Sheet"));
    vssItemTable = new orv::db::Table(this);
    vssItemTable->setObjectName(QStringLiteral("vssItemTable"));
    VssItemTable2 = new orv::db::Table(this);
    VssItemTable2->setObjectName(QStringLiteral("VssItemTable2"));
    DSVSSItem = new orv::dataui::DataSource(vssItemTable, this);
    DSVSSItem->setObjectName(QStringLiteral("DSVSSItem"));
    DSPreview = new orv::dataui::DataSource(VssItemTable2, this);
    walltimer = new QTimer(this);
    walltimer->setObjectName(QStringLiteral("walltimer"));
    // Single-shot with a 1 ms interval: each change of row restarts it, so a burst of row changes
    // leads to one adjustment of the walls and height boxes, made for the row the table finally
    // rests on.
    walltimer->setSingleShot(true);
    walltimer->setInterval(1);
    buildScreen();
    m_built = true;
    ScopeSheet = this;
    FormCreate();
}

TScopeSheet::~TScopeSheet()
{
    // The grids' scrolling and the event filter are not followed while the screen goes.
    m_built = false;
    orv::IgnoringFailures([&] {
        // The deepest grid is emptied first. The whole loop ignores failures because an exception
        // that left a destructor would end the program.
        for (TStringGrid *grid : {VSS3, VSS2, VSS1})
            DestroyVirtualScopeSheet(grid, false);
    });
    // A sheet constructed later has already put itself into ScopeSheet, and destroying the older
    // one must not clear that pointer.
    if (ScopeSheet == this)
        ScopeSheet = nullptr;
}

// Creates the widgets from top to bottom, then makes the connections. linkRecordPanel has to come
// after buildRecordPanels and after the preview grid is created, since it attaches tables and
// handlers to them. Several event filters are installed on the way, while later members are still
// unset; eventFilter ignores what arrives until m_built is true.
void TScopeSheet::buildScreen()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);

    // View menu of the layout preferences.
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *view = menuBar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    // The first string becomes the object name and the second the visible caption. Qt flips a
    // checkable action before it emits triggered, so the handlers read isChecked() as the new
    // state. "Close Total Pane" is not checkable and shows its state by changing its text instead.
    auto action = [&](const char *name, const char *text, bool checkable) {
        QAction *a = view->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        return a;
    };
    Maxvss = action("Maxvss", "Maximize VSS on Start-up", true);
    CloseTotalsPane1 = action("CloseTotalsPane1", "Close Total Pane", false);
    view->addSeparator();
    // These three behave like radio buttons but belong to no action group, so Qt does not uncheck
    // the others. applyCategoryLocation does that by setting all three checks on each change.
    CategoriesLeft1 = action("CategoriesLeft1", "Categories Left", true);
    CategoriesCenter1 = action("CategoriesCenter1", "Categories Center", true);
    CategoriesRight1 = action("CategoriesRight1", "Categories Right", true);
    view->addSeparator();
    ViewListwheninVSSmode1 = action("ViewListwheninVSSmode1", "View List when in VSS mode", true);
    StoreUserOrder = action("StoreUserOrder", "Store Items in User Order", true);
    ViewUserOrder = action("ViewUserOrder", "View Items in User Order", true);
    // Search and Tools menus.
    QMenu *searchMenu = menuBar->addMenu(QStringLiteral("&Search"));
    searchMenu->setObjectName(QStringLiteral("Search1"));
    Search2 = searchMenu->addAction(QStringLiteral("Line Item Search"));
    Search2->setObjectName(QStringLiteral("Search2"));
    Dataware1 = searchMenu->addAction(QStringLiteral("Dataware Replacement Cost Contents Database"));
    Dataware1->setObjectName(QStringLiteral("Dataware1"));
    Menu_WebMall = searchMenu->addAction(QStringLiteral("Quenley ZezEzuv"));
    Menu_WebMall->setObjectName(QStringLiteral("Menu_WebMall"));
    Menu_WebMall->setVisible(false);
    QMenu *tools = menuBar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    miImportExcel = tools->addAction(QStringLiteral("Import Excel File"));
    miImportExcel->setObjectName(QStringLiteral("miImportExcel"));
    connect(Search2, &QAction::triggered, this, [this] { Quietly([&] { Search2Click(false); }); });
    outer->setMenuBar(menuBar);
    connect(Maxvss, &QAction::triggered, this, [this] { MaxvssClick(); });
    connect(CloseTotalsPane1, &QAction::triggered, this, [this] { CloseTotalsPane1Click(); });
    connect(CategoriesLeft1, &QAction::triggered, this, [this] { CategoriesLeft1Click(1); });
    connect(CategoriesCenter1, &QAction::triggered, this, [this] { CategoriesLeft1Click(2); });
    connect(CategoriesRight1, &QAction::triggered, this, [this] { CategoriesLeft1Click(3); });
    connect(ViewListwheninVSSmode1, &QAction::triggered, this, [this] { ViewListwheninVSSmode1Click(); });
    connect(StoreUserOrder, &QAction::triggered, this, [this] { StoreUserOrderClick(); });
    connect(ViewUserOrder, &QAction::triggered, this, [this] { ViewUserOrderClick(); });

    // Button bar.
    SBPanel = new QWidget(this);
    SBPanel->setObjectName(QStringLiteral("SBPanel"));
    SBPanel->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(SBPanel);
    bar->setContentsMargins(2, 2, 2, 2);
    // Each call appends to the bar, so the order of the calls below is the order of the buttons
    // from left to right. A null hint leaves the button without a tooltip.
    auto button = [&](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(QString::fromUtf8(caption), SBPanel);
        b->setObjectName(QLatin1String(name));
        if (hint)
            b->setToolTip(QString::fromUtf8(hint));
        bar->addWidget(b);
        return b;
    };
    SBDimChecker = button("SBDimChecker", "Dim Chk", "View Area Dimensions");
    Graphical1 = button("Graphical1", "Spec", "Display Estimate Item Textual Specification");
    SBCustom = button("SBCustom", "Custom", "Add a Custom Item");
    SBMyDb = button("SBMyDb", "My DB", "Custom Mini DB");
    BBDone = button("BBDone", "Done", "Exit Scope Sheet");
    BtnGraphic = button("BtnGraphic", "Graphic", "Display Estimate Item Graphical Specification");
    SBMacro = button("SBMacro", "Macro", "Run a Macro");
    SpeedButton7 = button("SpeedButton7", "Paste", "Paste Selected Line Items from Buffer");
    SBCopy = button("SBCopy", "Copy", "Copy Selected Line Items to Buffer");
    BB_Dataware = button("BB_Dataware", "DTI DB", nullptr);
    SBContract = button("SBContract", "List", "Display Estimator in Item List Mode");
    SBExpand = button("SBExpand", "Manual", "Display Estimator in Manual Entry Mode");
    SBPrint = button("SBPrint", "Print", "Quick Print Area");
    SpeedButton14 = button("SpeedButton14", "VSS", "Display Estimator in Virtual Scope Sheet Mode");
    LFlood = new QLabel(QStringLiteral("Not in Basements/Elevated Structures"), SBPanel);
    LFlood->setObjectName(QStringLiteral("LFlood"));
    LFlood->hide();
    bar->addWidget(LFlood);
    bar->addStretch();
    connect(Graphical1, &QPushButton::clicked, this, [this] { Quietly([&] { Graphical1Click(); }); });
    connect(BtnGraphic, &QPushButton::clicked, this, [this] { Quietly([&] { BtnGraphicClick(); }); });
    connect(BBDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton14, &QPushButton::clicked, this, [this] { SetDisplayMode(vmVSS); });
    connect(SBContract, &QPushButton::clicked, this, [this] { SetDisplayMode(vmList); });
    connect(SBExpand, &QPushButton::clicked, this, [this] { SetDisplayMode(vmManual); });
    outer->addWidget(SBPanel);

    // Categories, item grids, view panel.
    MainRow = new QHBoxLayout;
    MainRow->setSpacing(2);
    pncategories = new QWidget(this);
    pncategories->setObjectName(QStringLiteral("pncategories"));
    auto *cats = new QVBoxLayout(pncategories);
    cats->setContentsMargins(0, 0, 0, 0);
    auto *catTitle = new QLabel(QStringLiteral("CATEGORIES"), pncategories);
    catTitle->setAlignment(Qt::AlignCenter);
    cats->addWidget(catTitle);
    lbCatBox = new QListWidget(pncategories);
    lbCatBox->setObjectName(QStringLiteral("lbCatBox"));
    lbCatBox->setStyleSheet(QStringLiteral("QListWidget { background: #FFFF9D; color: black; }"));
    cats->addWidget(lbCatBox);
    DBShadowEdit2 = new QLineEdit(pncategories);
    DBShadowEdit2->setObjectName(QStringLiteral("DBShadowEdit2"));
    DBShadowEdit2->setPlaceholderText(QStringLiteral("Search for a line item"));
    auto *go = new QPushButton(QStringLiteral("Go"), pncategories);
    go->setObjectName(QStringLiteral("Btn_KRT_Search"));
    go->setToolTip(QStringLiteral("Search Orvane Database"));
    connect(go, &QPushButton::clicked, this, [this] { Quietly([&] { Search2Click(true); }); });
    DBShadowEdit2->installEventFilter(this);
    auto *search = new QHBoxLayout;
    search->addWidget(DBShadowEdit2);
    search->addWidget(go);
    cats->addLayout(search);
    pncategories->setFixedWidth(ScaleX(170));
    connect(lbCatBox, &QListWidget::itemClicked, this, [this] { lbCatBoxClick(); });

    pnMainLeft = new QWidget(this);
    pnMainLeft->setObjectName(QStringLiteral("pnMainLeft"));
    auto *left = new QVBoxLayout(pnMainLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(1);
    auto *title = new QHBoxLayout;
    pnL1Title = new QLabel(QStringLiteral("LEVEL 1 ITEMS"), pnMainLeft);
    pnL1Title->setObjectName(QStringLiteral("pnL1Title"));
    QFont bold = pnL1Title->font();
    bold.setBold(true);
    pnL1Title->setFont(bold);
    LLevel = new QLabel(pnMainLeft);
    LLevel->setObjectName(QStringLiteral("LLevel"));
    SpeedButton1 = new QPushButton(QStringLiteral("Up"), pnMainLeft);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Top"), pnMainLeft);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton1->hide();
    SpeedButton2->hide();
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    title->addWidget(LLevel);
    title->addWidget(pnL1Title, 1);
    title->addWidget(SpeedButton1);
    title->addWidget(SpeedButton2);
    left->addLayout(title);
    auto makeGrid = [&](const char *name) {
        auto *grid = new TStringGrid(0, 15, pnMainLeft);
        grid->setObjectName(QLatin1String(name));
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->setShowGrid(false);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->setDefaultSectionSize(18);
        // Fifteen columns: item name, unit, up arrow, children arrow, ten scope cells and a narrow
        // filler. Columns 4 to 13 hold scopes 1 to 10, and paintCell and VSS1Click both get the
        // scope as column minus 3. Inserting or moving a column means changing those two as well.
        // Widths grow by half in integer arithmetic, so 19 becomes 28.
        const int widths[15] = {164, 19, 16, 16, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 2};
        for (int c = 0; c < 15; ++c)
            grid->setColumnWidth(c, widths[c] * 3 / 2);
        grid->setItemDelegate(new TScopeGridDelegate(this, grid));
        // The filter goes on two objects because a Qt item view receives mouse events on its
        // viewport but key events on the view itself. eventFilter tests for each separately;
        // leaving out one would lose either the right-click or the digit keys.
        grid->viewport()->installEventFilter(this);
        grid->installEventFilter(this);
        connect(grid, &QTableWidget::cellClicked, this, [this, grid](int row, int column) { VSS1Click(grid, row, column); });
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, grid](int row, int) {
            if (m_pressColumn <= 1 && row >= 0) {
                const int node = GetRowNodeIndex(grid, row);
                if (node > 0 && CostDbOutline->ChildCount(node) > 0 && m_level < 3) {
                    OpenChildren(node);
                    ScrollOutlineToCurrent();
                }
            }
            SyncRecordPanelToGrid();
            RefreshScopeSheet(true, false);
        });
        left->addWidget(grid, 1);
        return grid;
    };
    VSS1 = makeGrid("VSS1");
    // The category list names the category of the level-1 row the grids are on, however
    // the row was reached (a click, a key, a category opened, the outline, a search).
    connect(VSS1, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the grid loses its current cell, for example while it is being
        // emptied, and there is no category to select then. m_built keeps the handler quiet during
        // construction and destruction.
        if (m_built && row >= 0)
            SelectCategoryOfRow(row);
    });
    VSS2 = makeGrid("VSS2");
    VSS3 = makeGrid("VSS3");
    VSS2->hide();
    VSS3->hide();
    // 337 is the sum of the fifteen widths in makeGrid, enlarged by the same half: 337 * 3 / 2 is
    // 505, and 20 more gives 525 pixels, which leaves some room beside the columns. Adjust it when
    // a column width changes.
    pnMainLeft->setMinimumWidth(337 * 3 / 2 + 20);

    pnMainClient = new QWidget(this);
    pnMainClient->setObjectName(QStringLiteral("pnMainClient"));
    auto *client = new QVBoxLayout(pnMainClient);
    client->setContentsMargins(0, 0, 0, 0);
    TopCombo = new QComboBox(pnMainClient);
    TopCombo->setObjectName(QStringLiteral("TopCombo"));
    // RefreshScopeSheet recognises the choice by its text, so a renamed entry must be renamed
    // there too. The saved preference, however, is the index, so reordering the entries would
    // change what a stored choice means. FormCreate may append a fifth entry for the picture
    // search.
    TopCombo->addItems({QStringLiteral("MORE DETAIL"), QStringLiteral("SCOPES"), QStringLiteral("CLAIM DATA"),
                        QStringLiteral("SPEC INFO")});
    client->addWidget(TopCombo);
    ViewPanel = new QStackedWidget(pnMainClient);
    ViewPanel->setObjectName(QStringLiteral("ViewPanel"));
    MoreDetail = new QWidget(ViewPanel);
    MoreDetail->setObjectName(QStringLiteral("pnMoreDetail"));
    ViewPanel->addWidget(MoreDetail);
    pnScopes = new QWidget(ViewPanel);
    pnScopes->setObjectName(QStringLiteral("pnScopes"));
    auto *scopes = new QVBoxLayout(pnScopes);
    for (int i = 0; i < 10; ++i) {
        // Position i holds scope i + 1. The tenth label is named ls0 because scope 10 is shown and
        // typed as 0 throughout the sheet.
        ScopeLabels[size_t(i)] = new QLabel(pnScopes);
        ScopeLabels[size_t(i)]->setObjectName(i < 9 ? QStringLiteral("ls%1").arg(i + 1) : QStringLiteral("ls0"));
        scopes->addWidget(ScopeLabels[size_t(i)]);
    }
    scopes->addStretch();
    ViewPanel->addWidget(pnScopes);
    pnLossInfo = new QWidget(ViewPanel);
    pnLossInfo->setObjectName(QStringLiteral("pnLossInfo"));
    auto *loss = new QGridLayout(pnLossInfo);
    auto lossEdit = [&](const char *name, const char *caption, int row) {
        auto *e = new QLineEdit(pnLossInfo);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        loss->addWidget(new QLabel(QLatin1String(caption), pnLossInfo), row, 0);
        loss->addWidget(e, row, 1);
        return e;
    };
    EFile = lossEdit("EFile", "File #", 0);
    EInsured = lossEdit("EInsured", "Ins.", 1);
    EPolicy = lossEdit("EPolicy", "Policy #", 2);
    EDOL = lossEdit("EDOL", "Loss Date", 3);
    loss->setRowStretch(4, 1);
    ViewPanel->addWidget(pnLossInfo);
    MContents = new QPlainTextEdit(ViewPanel);
    MContents->setObjectName(QStringLiteral("MContents"));
    MContents->setReadOnly(true);
    ViewPanel->addWidget(MContents);
    client->addWidget(ViewPanel, 1);
    pnClientClient = new QWidget(pnMainClient);
    pnClientClient->setObjectName(QStringLiteral("pnClientClient"));
    auto *totals = new QVBoxLayout(pnClientClient);
    totals->setContentsMargins(0, 0, 0, 0);
    BottomCombo = new QComboBox(pnClientClient);
    BottomCombo->setObjectName(QStringLiteral("BottomCombo"));
    // The first two texts are compared in fillTotalsGrid, and whatever else is selected shows the
    // list by trade. That is how "INVENTORY CLASSIFICATIONS", which FormShow puts in third place
    // for a contents estimate, works without a branch of its own.
    BottomCombo->addItems({QStringLiteral("AREA TOTALS"), QStringLiteral("ESTIMATE TOTALS"), QStringLiteral("ESTIMATE TRADES")});
    totals->addWidget(BottomCombo);
    TGrid = new QTableWidget(5, 3, pnClientClient);
    TGrid->setObjectName(QStringLiteral("TGrid"));
    TGrid->horizontalHeader()->hide();
    TGrid->verticalHeader()->hide();
    TGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TGrid->setMinimumHeight(110);
    totals->addWidget(TGrid);
    client->addWidget(pnClientClient);
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex. FormActivate
    // can therefore restore saved choices without the handlers writing them straight back to the
    // preferences.
    connect(TopCombo, &QComboBox::activated, this, [this] { TopComboChange(); });
    connect(BottomCombo, &QComboBox::activated, this, [this] { BottomComboChange(); });

    MainRow->addWidget(pncategories);
    MainRow->addWidget(pnMainLeft, 1);
    MainRow->addWidget(pnMainClient);
    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    // Installing the layout makes MainPanel the parent of the categories, the item grids and the
    // view panel, which were created as children of the dialog. Hiding MainPanel in the list and
    // manual modes then hides all three at once.
    MainPanel->setLayout(MainRow);
    MainRow->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(MainPanel, 1);

    // Preview list of the area's line items.
    PNew = new QWidget(this);
    PNew->setObjectName(QStringLiteral("PNew"));
    auto *pnew = new QVBoxLayout(PNew);
    pnew->setContentsMargins(0, 0, 0, 0);
    PreviewGrid = new orv::dataui::DataGrid(PNew);
    PreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
    PreviewGrid->setReadOnly(true);
    PreviewGrid->setRowSelect(true);
    PreviewGrid->setMultiSelect(true);
    // The rows have to stay in the order of the table's index: PreviewGridDragDrop turns grid row
    // numbers directly into record numbers, and a sort made by the grid alone would break that
    // match.
    PreviewGrid->setTitleClickSorts(false);
    pnew->addWidget(PreviewGrid);
    outer->addWidget(PNew, 1);
    PNew->hide();

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *p2 = new QHBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    Label_Cont = new QLabel(Panel2);
    Label_Cont->setObjectName(QStringLiteral("Label_Cont"));
    Label_Cont->setAlignment(Qt::AlignCenter);
    p2->addWidget(Label_Cont);
    outer->addWidget(Panel2);

    // Record panel of the current line item.
    pnMainBottom = new QWidget(this);
    pnMainBottom->setObjectName(QStringLiteral("pnMainBottom"));
    buildRecordPanels();
    outer->addWidget(pnMainBottom);
    linkRecordPanel();
    buildOutlineParts();
    buildPictureParts();
    buildLayoutParts();
    buildCommandParts();
}

// Joins the tables to the controls and installs the rules for each post: unit costs are reconciled
// and the line totalled before the row is written, and area and estimate totals are renewed
// afterwards. These hooks sit on vssItemTable; a post through VssItemTable2, as in
// PreviewGridDragDrop, does not pass through them.
void TScopeSheet::linkRecordPanel()
{
    using namespace orv::dataui;
    linkRecordPanels();

    connect(DSVSSItem, &DataSource::dataChange, this, [this](orv::db::Field *field) {
        MarkOverriddenFields();
        // A null field is treated as a move to another row or a general change, and a given field
        // as an edit within the row. The override marks are renewed in both cases, but the
        // row-level work is done for the first alone, so typing in one field doesn't repeat it.
        if (!field) {
            walltimer->start();
            MRORowChanged();
        }
    });
    connect(walltimer, &QTimer::timeout, this, [this] {
        walltimer->stop();
        // Walls and height are adjusted for building estimates alone. The table is checked when
        // the timer fires, not when it was started, because it may have been closed or emptied in
        // between.
        if (IsBuildingEstimate)
            orv::IgnoringFailures([&] {
                if (vssItemTable->active() && !vssItemTable->isEmpty())
                    SetWallsHeight(int(num(vssItemTable, "UOMCode")));
            });
    });
    vssItemTable->beforePost = [this](orv::db::DataSet &row) {
        // Catches a typed unit cost that reaches the table before EUCExit has split it, for
        // example when a mode change posts the row. With a total of 12 against parts of 5, 3 and
        // 2, the parts are scaled up to add to 12 before the line is totalled. The flag keeps rows
        // whose unit cost was not edited from being re-split.
        if (UnitCostEdited && !FloatsEqual(num(&row, "UCTotal"),
                                           num(&row, "UCLabor") + num(&row, "UCMaterial") + num(&row, "UCEquipment"), 0.0001)) {
            reSplitUnitCost(&row);
            UnitCostEdited = false;
        }
        TotalLineItem(&row, true);
    };
    // Totals are loaded first, so that the refresh draws the new amounts. Each post of this table
    // therefore costs a full reload and retotal, which is worth remembering before posting rows in
    // a loop.
    vssItemTable->afterPost = [this](orv::db::DataSet &) {
        UpdateTotals();
        RefreshScopeSheet(false, true);
    };
    vssItemTable->afterInsert = [this](orv::db::DataSet &) { vssItemTableAfterInsert(); };

    DSPreview->setObjectName(QStringLiteral("DSPreview"));
    PreviewGrid->setDataSource(DSPreview);
    auto column = [](const char *field, const char *title, int width) {
        orv::dataui::GridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = QLatin1String(title);
        c.width = width;
        return c;
    };
    PreviewGrid->setColumns({column("Quantity", "Quantity", 8), column("UOM", "Units", 4),
                             column("Name", "Repair Item Detail", 40), column("UCTotal", "Unit Cost", 10),
                             column("RCV", "RCV", 10), column("Depreciation", "Depreciation", 10), column("ACV", "ACV", 10)});
    // The grid's own dragging stays off because previewDragEvent works out the move from the press
    // and release on the viewport, through the event filter installed on the next line.
    PreviewGrid->setDragEnabled(false);
    PreviewGrid->viewport()->installEventFilter(this);
}

// Prepares the content once the widgets exist. IsBuildingEstimate has to be set first, since the
// replacement-table test and later painting depend on it. The category list and the level-1 grid
// are both filled before selectFirstCategory, which uses a row number stored in the list to
// position the grid.
void TScopeSheet::FormCreate()
{
    RRSplit = false;
    ContinuePick = true;
    IsBuildingEstimate = IsNotContentsEstimate();
    const QString dbFolder = DBRegistry && DBRegistry->SelectedDatabase ? DBRegistry->SelectedDatabase->Path : QString();
    m_dbFolder = dbFolder;
    // Replacement items are offered for a contents estimate whose database folder holds the table.
    // In paintCell and SpecInfoText this flag is combined with the item's FloodID, so either one
    // alone changes nothing.
    ReplaceDbAvailable = !IsBuildingEstimate && !dbFolder.isEmpty() && orv::db::tableExists(dbFolder, QStringLiteral("replace.db"));
    if (contentsDatabase()) {
        SBDimChecker->setEnabled(false);
        BB_Dataware->show();
        BtnGraphic->hide();
    } else {
        BB_Dataware->hide();
        BtnGraphic->show();
    }
    m_level = 1;
    m_level2Parent = m_level3Parent = -1;
    LLevel->clear();
    // The order is fixed by paintCell, which picks by index: 0 for a used item somewhere below, 1
    // for children without use, 2 for no children, 3 where going up is possible and 4 where it is
    // not.
    const char *pictures[5] = {"fpdowns.bmp", "fpdown.bmp", "fpnodown.bmp", "fpbup.bmp", "fpbnoup.bmp"};
    for (size_t i = 0; i < m_bitmaps.size(); ++i)
        m_bitmaps[i].load(QDir(GraphicsDir).filePath(QLatin1String(pictures[i])));
    TopCombo->setCurrentIndex(0);
    BottomCombo->setCurrentIndex(0);
    // With sorting on, an entry's place in the list no longer tells its place in the grid. That is
    // why FillCategoryList stores the grid row with each entry, and why users of the list must
    // read that value and not the list index.
    lbCatBox->setSortingEnabled(contentsDatabase());
    FillCategoryList();
    if (CostDbOutline && CostDbOutline->ItemCount() > 0)
        BuildVirtualScopeSheet(VSS1, CostDbOutline, 1, false);
    selectFirstCategory();
    for (int s = 1; s <= 9; ++s)
        ScopeLabels[size_t(s - 1)]->setText(QString::number(s) + QStringLiteral(": ") + ScopeScreenLabels[size_t(s)]);
    ScopeLabels[9]->setText(QStringLiteral("0: Custom Scope"));
    if (!dbFolder.isEmpty() && orv::db::tableExists(dbFolder, QStringLiteral("CImages.DB"))) {
        m_pictures = true;
        TopCombo->addItem(QStringLiteral("Orvane® GRAPHICS SEARCH"));
    }
    Remembered = ManualQuantity{};
    PasteAll = PasteAllChoices{};
    MacroRunning = false;
    LoadNoticeTables();
    orv::IgnoringFailures([&] { setWindowModality(Qt::ApplicationModal); });
    orv::IgnoringFailures([&] { m_helpTopic = GetHelpTopic(QStringLiteral("VSS Screen KVW")); });
    setProperty("HelpContext", m_helpTopic);
}

// Starts on the first item of the first listed category. The heading is scrolled to the top, but
// the current cell goes to the row after it, since a heading offers no scopes to pick: a heading
// in row 0 makes row 1 current. A heading in the last row becomes current itself. Without
// categories, row 0 is used if there is one.
void TScopeSheet::selectFirstCategory()
{
    if (lbCatBox->count() == 0 || VSS1->rowCount() == 0) {
        if (VSS1->rowCount() > 0)
            VSS1->setCurrentCell(0, 0);
        return;
    }
    const int row = lbCatBox->item(0)->data(Qt::UserRole).toInt();
    VSS1->scrollToItem(VSS1->item(row, 0), QAbstractItemView::PositionAtTop);
    VSS1->setCurrentCell(row + 1 < VSS1->rowCount() ? row + 1 : row, 0);
}

QString TScopeSheet::claimFolder() const
{
    return ClaimFolder.isEmpty() ? GetClaimDir() : ClaimFolder;
}

// ---- grids

int TScopeSheet::GetRowNodeIndex(const TStringGrid *grid, int row)
{
    // Gives -1 for a null grid, a row outside the grid or a row without a node. Callers pass
    // currentRow() unchecked and rely on this, because Qt reports -1 when nothing is current.
    // GetRowDbItem turns the same cases into null.
    if (!grid || row < 0 || row >= grid->rowCount())
        return -1;
    const std::optional<TTreePtr> p = grid->RowObject(row);
    return p ? p->NodeIndex : -1;
}

TDBRepair *TScopeSheet::GetRowDbItem(const TStringGrid *grid, int row)
{
    const int index = GetRowNodeIndex(grid, row);
    return index < 0 || !CostDbOutline ? nullptr : CostDbOutline->Repair(index);
}

// An item with no scopes is a heading: it is drawn across the row, fills the category list and is
// skipped when a grid opens. A null item is not a heading.
bool TScopeSheet::IsGroupItem(const TDBRepair *item)
{
    return item && item->Scopes == 0;
}

bool TScopeSheet::HasUsedDescendant(int treeIndex)
{
    // Entry 0 of LoadedDbItems is tree node 2, because node 1 is the root that FormCreate builds
    // the first grid from. Descendants directly follow their parent and have a higher level. With
    // levels 1, 2, 3, 2, 1, node 2 looks at entries 1 to 3 and stops at entry 4. The item's own
    // usage does not count.
    const int i = treeIndex - 2;
    if (i < 0 || i >= int(LoadedDbItems.size()))
        return false;
    const int level = LoadedDbItems[size_t(i)]->Level;
    for (size_t j = size_t(i) + 1; j < LoadedDbItems.size() && LoadedDbItems[j]->Level > level; ++j)
        if (LoadedDbItems[j]->UsageTotal > 0)
            return true;
    return false;
}

TStringGrid *TScopeSheet::GetActiveScopeGrid() const
{
    return m_level == 3 ? VSS3 : m_level == 2 ? VSS2 : VSS1;
}

void TScopeSheet::InvalidateActiveGrid()
{
    GetActiveScopeGrid()->viewport()->update();
}

// Scope 10 is written as 0. Scope 3 is special in an unlocked building estimate: "½" means a click
// will pick scopes 1 and 2 together, "3" means scope 3 is already used, and "-" means 1 or 2 is
// used and the click does nothing. PickFromClick applies the same three cases, so keep the two in
// step.
QString TScopeSheet::ScopeCellText(const TDBRepair *item, int scope) const
{
    if (!item->HasScope(scope))
        return QStringLiteral("-");
    if (scope == 3 && IsBuildingEstimate && !DrawerLocked) {
        if (item->Usage[3] > 0)
            return QStringLiteral("3");
        if (item->Usage[1] > 0 || item->Usage[2] > 0)
            return QStringLiteral("-");
        return QStringLiteral("½");
    }
    return QString::number(scope % 10);
}

void TScopeSheet::paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                            const TStringGrid *grid) const
{
    const TDBRepair *item = GetRowDbItem(grid, index.row());
    if (!item)
        return;
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    if (IsGroupItem(item)) {
        // A heading spans the whole row.
        const QRect row(0, r.top(), grid->viewport()->width(), r.height());
        // Every cell of a heading row draws the full title, centred on the row's whole width, but
        // clipped to its own rectangle. The pieces join into one title running across the columns.
        // Without the clip each cell would paint over its neighbours.
        painter->setClipRect(r);
        painter->fillRect(r, kHeadingYellow);
        painter->setPen(Qt::black);
        painter->drawText(row.adjusted(0, 1, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, item->Title);
        return;
    }
    const int column = index.column();
    const QPalette &pal = option.palette;
    switch (column) {
    case 0: {
        painter->fillRect(r, selected ? pal.highlight() : pal.base());
        QFont f = option.font;
        // Bold marks an item that has replacement entries, the same condition under which
        // SpecInfoText refers the user to them for scopes 1 to 3.
        f.setBold(ReplaceDbAvailable && item->FloodID > 0);
        painter->setFont(f);
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        painter->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, item->Name);
        break;
    }
    case 1:
        painter->fillRect(r, pal.base());
        painter->drawText(r, Qt::AlignCenter, item->UOM < kUOMCount ? UOMNames[item->UOM] : QString());
        break;
    case 2:
        painter->drawPixmap(r, m_bitmaps[item->Level == 1 ? 4 : 3]);
        break;
    case 3: {
        const int node = item->TreeIndex;
        // Childlessness is tested first, so the walk over the descendants is made just for items
        // that have some. This runs for each visible row on every repaint, which makes it a place
        // to keep cheap. If the picture failed to load, a filled or hollow triangle stands in for
        // it.
        const size_t which = CostDbOutline->ChildCount(node) == 0 ? 2 : HasUsedDescendant(node) ? 0 : 1;
        painter->fillRect(r, pal.base());
        if (!m_bitmaps[which].isNull())
            painter->drawPixmap(r, m_bitmaps[which]);
        else
            painter->drawText(r, Qt::AlignCenter, which == 2 ? QString() : which == 0 ? QStringLiteral("▼") : QStringLiteral("▽"));
        break;
    }
    case 14:
        painter->fillRect(r, pal.button());
        break;
    default: {
        const int scope = column - 3;
        QColor back = pal.base().color();
        // In global mode any use is green. Otherwise a usage of exactly 1 is red and a higher one
        // yellow; SyncRecordPanelToGrid makes the same distinction when it decides whether to look
        // a line up by Unique or by OrigUnique.
        if (item->Usage[size_t(scope)] > 0)
            back = m_globalMode ? QColor(Qt::green) : item->Usage[size_t(scope)] == 1 ? QColor(Qt::red) : QColor(Qt::yellow);
        painter->fillRect(r, back);
        painter->setPen(Qt::black);
        painter->drawText(r, Qt::AlignCenter, ScopeCellText(item, scope));
        // Qt draws a rectangle's outline one pixel beyond its width and height, so the frame is
        // pulled in by one to keep its right and bottom edges inside the cell.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }
    }
}

void TScopeSheet::FillCategoryList()
{
    lbCatBox->clear();
    // Counts every level-1 item, headings or not, so the number stored with a category is its row
    // in VSS1. For the sequence heading, item, item, heading the two entries store 0 and 3. The
    // count must advance for ordinary items too, or clicks on later categories would land on the
    // wrong row.
    int level1 = 0;
    for (const TDBRepair *item : LoadedDbItems) {
        if (item->Level != 1)
            continue;
        if (item->Scopes == 0) {
            auto *entry = new QListWidgetItem(QStringLiteral(" ") + item->Name);
            entry->setData(Qt::UserRole, level1);
            lbCatBox->addItem(entry);
        }
        ++level1;
    }
}

// Makes one grid visible and drops the parents of the levels left behind, so that no stale node
// survives a return to the top. It writes the title for level 1 alone; whoever shows level 2 or 3
// has to set the caption afterwards, as OpenChildren and GoUpOneLevel do.
void TScopeSheet::showLevel(int level)
{
    m_level = level;
    VSS1->setVisible(level == 1);
    VSS2->setVisible(level == 2);
    VSS3->setVisible(level == 3);
    SpeedButton1->setVisible(level > 1);
    SpeedButton2->setVisible(level > 1);
    LLevel->setText(level == 1 ? QString() : QStringLiteral("L%1").arg(level));
    if (level == 1) {
        pnL1Title->setText(QStringLiteral("LEVEL 1 ITEMS"));
        m_level2Parent = m_level3Parent = -1;
    }
    if (level == 2)
        m_level3Parent = -1;
}

// Going from level 3 to 2 does not rebuild anything: VSS2 was only hidden and still holds its rows
// and current cell, so the caption alone is restored from m_level2Parent. At level 1 the level
// stays as it is and just the refresh, with the optional outline scroll, takes place.
void TScopeSheet::GoUpOneLevel(bool scroll)
{
    if (m_level == 3) {
        showLevel(2);
        QString caption;
        if (const TDBRepair *item = CostDbOutline->Repair(m_level2Parent))
            GetScopeItemCaption(item, 9, m_level2Parent, caption);
        pnL1Title->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    } else if (m_level == 2) {
        showLevel(1);
    }
    if (scroll)
        ScrollOutlineToCurrent();
    RefreshScopeSheet(true, false);
}

void TScopeSheet::OpenChildren(int nodeIndex)
{
    if (m_level >= 3 || !CostDbOutline || CostDbOutline->ChildCount(nodeIndex) == 0)
        return;
    // The target grid is chosen from the level before the move, so this has to precede showLevel.
    // The grid is emptied first because it may still hold the children of another item opened
    // earlier.
    TStringGrid *grid = m_level == 1 ? VSS2 : VSS3;
    DestroyVirtualScopeSheet(grid, false);
    BuildVirtualScopeSheet(grid, CostDbOutline, nodeIndex, false);
    if (m_level == 1)
        m_level2Parent = nodeIndex;
    else
        m_level3Parent = nodeIndex;
    showLevel(m_level + 1);
    QString caption;
    GetScopeItemCaption(CostDbOutline->Repair(nodeIndex), 9, nodeIndex, caption);
    pnL1Title->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Starts below a leading heading when there is a row to move to. A grid whose single row is a
    // heading keeps row 0, and an empty grid gets no current cell at all.
    const int row = grid->rowCount() > 1 && IsGroupItem(GetRowDbItem(grid, 0)) ? 1 : 0;
    if (grid->rowCount() > 0)
        grid->setCurrentCell(row, 0);
}

void TScopeSheet::SpeedButton1Click()
{
    GoUpOneLevel(true);
}

void TScopeSheet::SpeedButton2Click()
{
    showLevel(1);
    RefreshScopeSheet(true, false);
}

// Handles the combined pick behind "½". With scopes 1, 2 and 3 unused, a click on scope 3 picks 1
// and then 2 as a split. If 3 is already used, the click goes to scope 3 itself; if 1 or 2 is
// used, it does nothing. A locked drawer, a contents estimate or another scope takes the plain
// path.
void TScopeSheet::PickFromClick(TDBRepair *item, int scope, int treeIndex)
{
    if (DrawerLocked || !IsBuildingEstimate || scope != 3) {
        PickDBItemScope(scope, item, treeIndex);
        return;
    }
    if (item->Usage[3] > 0) {
        PickDBItemScope(3, item, treeIndex);
    } else if (item->Usage[1] < 1 && item->Usage[2] < 1) {
        // Clears RRSplit however the block is left, including by an exception from a pick. A flag
        // left on would make later, ordinary picks count as halves of a split.
        struct Clear {
            bool &flag;
            ~Clear() { flag = false; }
        } clear{RRSplit};
        RRSplit = true;
        // Set before the first pick and tested after it, so that a pick can call off the second
        // half by clearing it. Without the reset, a cancellation from an earlier split would still
        // block scope 2.
        ContinuePick = true;
        PickDBItemScope(1, item, treeIndex);
        if (ContinuePick)
            PickDBItemScope(2, item, treeIndex);
    }
}

// Dispatches by column: name and unit show the item, column 2 goes up, column 3 opens the
// children, and 4 to 13 pick a scope. The filler column matches no branch. The outline is scrolled
// along unless it has the focus itself, since the user is then moving in it directly.
void TScopeSheet::VSS1Click(TStringGrid *grid, int row, int column)
{
    if (row < 0 || row >= grid->rowCount())
        return;
    m_clickRunning = true;
    Quietly([&] {
        const int node = GetRowNodeIndex(grid, row);
        TDBRepair *item = GetRowDbItem(grid, row);
        if (column <= 1) {
            RefreshScopeSheet(true, false);
            if (!m_outlineFocus)
                ScrollOutlineToCurrent();
        } else if (column == 2) {
            GoUpOneLevel(true);
        } else if (column == 3) {
            if (item && CostDbOutline->ChildCount(node) > 0 && m_level < 3) {
                OpenChildren(node);
                ScrollOutlineToCurrent();
            }
            RefreshScopeSheet(true, false);
        } else if (column <= 13 && item) {
            PickFromClick(item, column - 3, node);
            // The tables are re-read between the pick and the refresh, so that the totals, the
            // record panel and the button states are worked out from the line items as they stand
            // after the pick.
            refreshLineItems();
            RefreshScopeSheet(true, true);
            if (!m_outlineFocus)
                ScrollOutlineToCurrent();
        }
    });
    m_clickRunning = false;
    m_pressColumn = 0;
    // Uses the active grid and not the `grid` that was clicked, because a click on an arrow column
    // may have switched levels in the meantime.
    SyncRecordPanelToGrid();
}

// Also serves the borrowed outline, whose keys eventFilter forwards here. Space opens the
// children, u goes up and a digit picks a scope, with 0 standing for scope 10. The focus has to be
// moved by hand after a change of level, because the grid that had it is now hidden.
void TScopeSheet::VSS1KeyPress(TStringGrid *grid, QChar key)
{
    const int row = grid->currentRow();
    const int node = GetRowNodeIndex(grid, row);
    TDBRepair *item = GetRowDbItem(grid, row);
    if (!item)
        return;
    Quietly([&] {
        if (key == QLatin1Char(' ')) {
            if (CostDbOutline->ChildCount(node) > 0 && m_level < 3) {
                OpenChildren(node);
                ScrollOutlineToCurrent();
                GetActiveScopeGrid()->setFocus();
            }
            RefreshScopeSheet(true, false);
        } else if (key == QLatin1Char('u')) {
            // Remembered before GoUpOneLevel lowers m_level; from level 3 the focus goes to VSS2,
            // and from 2 or 1 to VSS1.
            const int from = m_level;
            GoUpOneLevel(true);
            (from == 3 ? VSS2 : VSS1)->setFocus();
        } else if (key.isDigit()) {
            const int scope = key == QLatin1Char('0') ? 10 : key.digitValue();
            // In an unlocked building estimate the 3 key picks nothing: there a click on scope 3
            // may mean a split into 1 and 2, which PickFromClick handles and this path does not.
            if (scope != 3 || DrawerLocked || !IsBuildingEstimate)
                PickDBItemScope(scope, item, node);
        }
    });
    refreshLineItems();
    SyncRecordPanelToGrid();
    RefreshScopeSheet(true, true);
}

void TScopeSheet::refreshLineItems()
{
    for (orv::db::Table *t : {vssItemTable, VssItemTable2})
        if (t->active())
            t->refresh();
}

// ---- refresh

void TScopeSheet::RefreshScopeSheet(bool view, bool totals)
{
    // `view` renews the pane chosen in the top combo and `totals` the totals grid; the callers ask
    // for just the part that changed. The buttons, the record panel binding and the area label are
    // renewed on every call, whatever the arguments.
    UpdateBufferCommands(m_mode);
    TStringGrid *grid = GetActiveScopeGrid();
    const TDBRepair *current = GetRowDbItem(grid, grid->currentRow());
    if (view) {
        const QString choice = TopCombo->currentText();
        // The outline is lent to the pane for "MORE DETAIL" and returned for any other choice.
        // Both calls are repeated on each refresh, so they have to tolerate being in the wanted
        // state already.
        if (choice == QLatin1String("MORE DETAIL"))
            BorrowOutline();
        else
            GiveBackOutline();
        if (choice == QLatin1String("SCOPES")) {
            ViewPanel->setCurrentWidget(pnScopes);
            for (int s = 1; s <= 10; ++s) {
                QFont f = ScopeLabels[size_t(s - 1)]->font();
                // Scope 10 is bold for any current item, without asking HasScope, because the
                // custom scope is not tied to what the database offers for the item.
                f.setBold(current && (s == 10 || current->HasScope(s)));
                ScopeLabels[size_t(s - 1)]->setFont(f);
            }
        } else if (choice == QLatin1String("CLAIM DATA")) {
            ViewPanel->setCurrentWidget(pnLossInfo);
            orv::IgnoringFailures([&] {
                if (FolderTable && FolderTable->active()) {
                    EFile->setText(FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString());
                    EPolicy->setText(FolderTable->fieldByName(QStringLiteral("PolicyNumber"))->asString());
                    EDOL->setText(FolderTable->fieldByName(QStringLiteral("DateOfLoss"))->asString());
                    EInsured->setText(GetClaimPartyName(1, false));
                }
            });
        } else if (choice == QLatin1String("SPEC INFO")) {
            ViewPanel->setCurrentWidget(MContents);
            MContents->setPlainText(current ? SpecInfoText(current) : QString());
        } else if (choice == QStringLiteral("Orvane® GRAPHICS SEARCH") && ImgPanel) {
            ViewPanel->setCurrentWidget(ImgPanel);
        }
    }
    if (totals)
        fillTotalsGrid();
    BtnGraphic->setEnabled(current && current->GSpecID > 1);
    SBExpand->setEnabled(!m_globalMode);
    BindRecordPanel(vssItemTable->active() && !vssItemTable->isEmpty());
    ShowAreaTotalsLabel();
}

// Collects the texts of the scopes an item has, in order from 1 to 9. For an item with replacement
// entries a notice takes the place of scopes 1 to 3 and the list starts at 4. The search moves the
// current record of CostItemsTable, so don't call this while something else depends on that
// position.
QString TScopeSheet::SpecInfoText(const TDBRepair *item) const
{
    QString text;
    int from = 1;
    if (ReplaceDbAvailable && item->FloodID > 0) {
        text += QStringLiteral("See Replacement Items For Scopes 1, 2, and 3 Details\n\n");
        from = 4;
    }
    if (!CostItemsTable || !CostItemsTable->active())
        return text;
    for (int s = from; s <= 9; ++s) {
        if (!item->HasScope(s) || !CostItemsTable->locate(QStringLiteral("Unique;Scope"), {item->Unique, s}))
            continue;
        text += QString::number(s) + QStringLiteral(". ") + ScopeScreenLabels[size_t(s)];
        const double cost = item->GetUnitCost(s);
        // A cost of practically zero is left out instead of being shown as $0.00; the scope's
        // label still appears.
        if (std::abs(cost) > 0.00001)
            text += QStringLiteral(" - $") + FloatToText(1, 2, cost).trimmed();
        text += QLatin1Char('\n');
        if (const Field *spec = CostItemsTable->findField(QStringLiteral("TSpec")); spec && !spec->asString().isEmpty())
            text += spec->asString().left(250) + QLatin1Char('\n');
        if (const Field *book = CostItemsTable->findField(QStringLiteral("Book")); book && !book->asString().isEmpty())
            text += QStringLiteral("(") + book->asString() + QStringLiteral(")\n");
        text += QLatin1Char('\n');
    }
    return text;
}

void TScopeSheet::fillTotalsGrid()
{
    TGrid->clear();
    TGrid->setColumnCount(3);
    TGrid->setToolTip(QString());
    auto cell = [&](int row, int column, const QString &text, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(align);
        TGrid->setItem(row, column, item);
    };
    // Starts at zero, so when the figures can't be obtained the estimate totals show zero amounts
    // instead of stray memory. haveFigures guards the tooltip with the recoverable and
    // nonrecoverable depreciation.
    TEstimateClaimFigures figures{};
    bool haveFigures = false;
    orv::IgnoringFailures([&] { haveFigures = GetCurrentEstimateClaimFigures(false, figures); });
    const QString choice = BottomCombo->currentText();
    if (choice == QLatin1String("AREA TOTALS")) {
        TGrid->setRowCount(5);
        const char *captions[5] = {"", "RCV:", "DEP:", "ACV:", ""};
        for (int r = 0; r < 5; ++r)
            cell(r, 0, QLatin1String(captions[r]));
        if (m_globalMode || !AreaTotals) {
            for (int r = 1; r <= 3; ++r)
                cell(r, 1, QStringLiteral(" N/A"));
        } else {
            cell(1, 1, dollars(AreaTotals->GetRCV(ckAll)));
            cell(2, 1, dollars(AreaTotals->GetTotalDep(ckAll)));
            cell(3, 1, dollars(AreaTotals->GetACV(ckAll)));
            if (haveFigures && figures.Qualifies)
                TGrid->setToolTip(dollars(AreaTotals->GetRecDep(ckAll)) + QStringLiteral(" (Recoverable)\n") +
                                  dollars(AreaTotals->GetNonRecDep(ckAll)) + QStringLiteral(" (Nonrecoverable)"));
        }
    } else if (choice == QLatin1String("ESTIMATE TOTALS")) {
        TGrid->setRowCount(5);
        const char *captions[5] = {"RCV:", "DEP:", "ACV:", "DED", "CLAIM"};
        const double values[5] = {figures.GrandRCV, figures.GrandREC + figures.GrandNON, figures.GrandACV, figures.Deductible,
                                  figures.NetClaim};
        for (int r = 0; r < 5; ++r) {
            cell(r, 0, QLatin1String(captions[r]));
            cell(r, 1, dollars(values[r]));
        }
    } else {
        const int trades = CurrentEstimate ? CurrentEstimate->CountTradesWithRCV() : 0;
        TGrid->setRowCount(std::max(5, trades));
        // Written first and overwritten by the first trade that has an amount, so it stays visible
        // exactly when no trade does. At least five rows are kept, so the pane does not shrink for
        // short lists.
        cell(0, 0, QStringLiteral("No Items"), Qt::AlignLeft | Qt::AlignVCenter);
        int row = 0;
        const int last = CurrentEstimate ? CurrentEstimate->GetLastTradeWithRCV() : 0;
        for (int trade = 0; trade <= last; ++trade) {
            const double rcv = CurrentEstimate->GetTradeRCV(ckAll, trade);
            if (rcv == 0)
                continue;
            QString name = trade == 0 ? QStringLiteral("Uncategorized") : GetTradeName(trade, 0);
            cell(row, 0, name, Qt::AlignLeft | Qt::AlignVCenter);
            cell(row, 1, dollars(rcv), Qt::AlignLeft | Qt::AlignVCenter);
            ++row;
        }
    }
    TGrid->setColumnWidth(1, 105);
    TGrid->setColumnWidth(2, 6);
    TGrid->clearSelection();
}

// With subtrade 0 the name comes from Trades.db, otherwise from Subtrade.db by both numbers. The
// table is opened anew for each call. An unknown number, a missing folder or a failing table gives
// an empty name rather than an error.
QString TScopeSheet::GetTradeName(int trade, int subtrade) const
{
    if (m_dbFolder.isEmpty())
        return QString();
    QString name;
    orv::IgnoringFailures([&] {
        if (subtrade != 0) {
            orv::db::Table t(m_dbFolder, QStringLiteral("Subtrade.db"));
            t.open();
            if (t.locate(QStringLiteral("Trade;Subtrade"), {trade, subtrade}))
                name = t.fieldByName(QStringLiteral("name"))->asString();
        } else {
            orv::db::Table t(m_dbFolder, QStringLiteral("Trades.db"));
            t.open();
            if (t.locate(QStringLiteral("Trade"), {trade}))
                name = t.fieldByName(QStringLiteral("name"))->asString();
        }
    });
    return name;
}

void TScopeSheet::ShowAreaTotalsLabel()
{
    if (!AreaTotals || m_globalMode) {
        Label_Cont->clear();
        return;
    }
    if (CurrentEdition() == Edition::Contractor)
        Label_Cont->setText(QStringLiteral("Area Total : ") + FormatMoneyText(AreaTotals->GetRCV(ckAll)));
    else
        Label_Cont->setText(QStringLiteral("Area Total:        RCV: ") + FormatMoneyText(AreaTotals->GetRCV(ckAll)) +
                            QStringLiteral("        DEP: ") + FormatMoneyText(AreaTotals->GetTotalDep(ckAll)) +
                            QStringLiteral("        ACV: ") + FormatMoneyText(AreaTotals->GetACV(ckAll)));
}

// Moves both tables to the line item behind the current grid row. A row that is unused or has no
// item leaves them where they are. The scope picked last is preferred if the item uses it;
// otherwise the lowest used one is taken, so usage in scopes 2 and 5 with a last scope of 7 leads
// to scope 2.
void TScopeSheet::SyncRecordPanelToGrid()
{
    TStringGrid *grid = GetActiveScopeGrid();
    const TDBRepair *item = GetRowDbItem(grid, grid->currentRow());
    if (!item || item->UsageTotal < 1)
        return;
    int scope = 0;
    if (m_lastScope > 0 && m_lastScope <= 10 && item->Usage[size_t(m_lastScope)] > 0)
        scope = m_lastScope;
    else
        for (int s = 1; s <= 10 && !scope; ++s)
            if (item->Usage[size_t(s)] > 0)
                scope = s;
    if (!scope)
        return;
    const int area = RepairsTable ? RepairsTable->property("Tag").toInt() : 0;
    for (orv::db::Table *t : {vssItemTable, VssItemTable2}) {
        if (!t->active())
            continue;
        Quietly([&] {
            // Pending edits are posted before the refresh and the search, since either would move
            // off or reload the row the user was editing.
            if (editing(t))
                SafePostOrAbort(t, kMsgId);
            t->refresh();
            // Leaves the lambda, not the method: this table is already on the right line, and the
            // loop goes on to the other one. Skipping the search also spares the panel a needless
            // change of row.
            if (num(t, "Area") == area && num(t, "Unique") == item->Unique && num(t, "Scope") == scope)
                return;
            // A line used directly is stored under the item's own Unique. For any other usage
            // value the line has a Unique of its own and leads back to the item through
            // OrigUnique.
            if (item->Usage[size_t(scope)] == 1)
                t->locate(QStringLiteral("Area;Unique;Scope"), {area, item->Unique, scope});
            else
                t->locate(QStringLiteral("Area;OrigUnique;Scope"), {area, item->Unique, scope});
        });
    }
}

void TScopeSheet::UpdateTotals()
{
    if (AreaTotals)
        AreaTotals->Load(claimFolder());
    RetotalCurrentEstimate();
}

void TScopeSheet::SetGlobalMode(bool global)
{
    if (global == m_globalMode)
        return;
    // Has to change before EnableForGlobalMode, because UpdateBufferCommands, called at its end,
    // reads m_globalMode and not the argument.
    m_globalMode = global;
    EnableForGlobalMode(global);
    QPalette pal = SBPanel->palette();
    pal.setColor(QPalette::Window, global ? QColor(Qt::red) : palette().color(QPalette::Button));
    SBPanel->setPalette(pal);
    if (global)
        orv::IgnoringFailures([&] { m_helpTopic = GetHelpTopic(QStringLiteral("Global_VSS_Screen_Contractor")); });
    setProperty("HelpContext", m_helpTopic);
}

void TScopeSheet::EnableForGlobalMode(bool global)
{
    for (QPushButton *b : {SBMyDb, SBExpand, SBContract, SBCustom, SBPrint, SBDimChecker})
        b->setEnabled(!global);
    for (QAction *a : {Edit1, Custom1, Macros1, DimChecker1})
        if (a)
            a->setEnabled(!global);
    ViewListwheninVSSmode1->setVisible(!global);
    UpdateBufferCommands(m_mode);
}

// The mode is passed in and not taken from m_mode, because SetDisplayMode assigns m_mode after
// ApplyScopeSheetMode has run; reading the member there would set the buttons for the mode being
// left.
void TScopeSheet::UpdateBufferCommands(int mode)
{
    // The buttons and the menu items of one command always agree. A contents estimate has
    // neither copy, paste nor macros, and global mode edits no area of its own.
    const bool allowed = IsBuildingEstimate && !m_globalMode;
    const auto set = [](QPushButton *button, QAction *item, bool enabled) {
        if (button)
            button->setEnabled(enabled);
        if (item)
            item->setEnabled(enabled);
    };
    set(SpeedButton7, PasteLineItems1, allowed && !CutBuffer.empty());
    set(SBCopy, CopyLineItems1, allowed && mode == vmList);
    set(SBMacro, PlayMacro1, allowed);
    set(nullptr, RecordMacro1, allowed && mode != vmManual);
}

// ---- display modes and preferences

void TScopeSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow is the one-time setup for the first appearance, while FormActivate runs on every
    // show and rereads the preferences. Work that must follow a changed preference belongs in the
    // latter.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    FormActivate();
}

void TScopeSheet::FormShow()
{
    FP_Prog->hide();
    DisableSystemClose(this);
    m_mode = vmVSS;
    if (m_level != 1)
        showLevel(1);
    selectFirstCategory();
    if (m_globalMode)
        pnMainBottom->setFixedHeight(1);
    ShowRecordPanels();
    SetPreviewNameCaption(!IsBuildingEstimate);
    if (IsBuildingEstimate) {
        EHeightDropDown();
    } else {
        // The third entry is replaced for a contents estimate. The list is rebuilt as a whole,
        // which loses the selection, so the first entry is selected again; FormActivate then
        // applies the saved choice.
        BottomCombo->clear();
        BottomCombo->addItems({QStringLiteral("AREA TOTALS"), QStringLiteral("ESTIMATE TOTALS"),
                               QStringLiteral("INVENTORY CLASSIFICATIONS")});
        BottomCombo->setCurrentIndex(0);
    }
    RefreshScopeSheet(true, true);
    Maxvss->setChecked(ReadUserPrefString(QStringLiteral("VSSMax_Screen"), QStringLiteral("0")) == QLatin1String("1"));
    // Despite the key's name, "1" means the pane is open, and that is also the default.
    // CloseTotalsPane1Click writes it with the same meaning.
    const bool pane = ReadUserPrefString(QStringLiteral("VSSClose_Total_Pane"), QStringLiteral("1")) == QLatin1String("1");
    pnClientClient->setVisible(pane);
    CloseTotalsPane1->setText(pane ? QStringLiteral("Close Total Pane") : QStringLiteral("Show Total Pane"));
    // Maximised once the window stands at its own size.
    QTimer::singleShot(10, this, [this] {
        if (Maxvss->isChecked() && !isMaximized())
            showMaximized();
    });
    Quietly([&] { OpenPictures(); });
    Menu_WebMall->setVisible(!IsBuildingEstimate && InstallationBrand == BrandQuenley);
    miImportExcel->setVisible(true);
    m_dragWarned = false;
    lbCatBox->setFocus();
    // Starts out unlocked, so a missing table, a missing field or a failed read leaves the drawer
    // unlocked. The flag decides how scope 3 is drawn and picked.
    DrawerLocked = false;
    orv::IgnoringFailures([&] {
        if (CabinetTable && CabinetTable->active())
            if (const Field *locked = CabinetTable->findField(QStringLiteral("Locked")))
                DrawerLocked = locked->asBoolean();
    });
}

void TScopeSheet::FormActivate()
{
    LFlood->hide();
    FloodAdvisory = IsFloodPolicy() && !contentsDatabase();
    const QString location = ReadUserPrefString(QStringLiteral("CategoryLocation"), QStringLiteral("LEFT")).toUpper();
    applyCategoryLocation(location == QLatin1String("CENTER") ? 2 : location == QLatin1String("RIGHT") ? 3 : 1);
    const int top = ReadUserPrefInt(estimateKindKey("Top"), 0);
    // A saved index may be too large for this list: 4, the picture search, exists only where the
    // database has a picture table. Such a value falls back to the first entry. The bottom combo
    // is treated alike.
    TopCombo->setCurrentIndex(top >= 0 && top < TopCombo->count() ? top : 0);
    const int bottom = ReadUserPrefInt(estimateKindKey("Bottom"), 0);
    BottomCombo->setCurrentIndex(bottom >= 0 && bottom < BottomCombo->count() ? bottom : 0);
    RefreshScopeSheet(true, true);
    ViewListwheninVSSmode1->setChecked(ReadUserPrefBool(QStringLiteral("VSS_QuenleyView"), false));
    StoreInUserOrder = ReadUserPrefBool(QStringLiteral("VSS_DBOrderView"), false);
    StoreUserOrder->setChecked(StoreInUserOrder);
    ViewUserOrder->setChecked(ReadUserPrefBool(QStringLiteral("VSS_DBView"), false));
    Quietly([&] {
        if (VssItemTable2->active())
            AbortIfFailed(SafeSetIndex(VssItemTable2, ViewUserOrder->isChecked() ? QStringLiteral("UserOrder")
                                                                                  : QStringLiteral("ScreenOrder"), kMsgId));
    });
    ApplyScopeSheetMode(m_mode, m_mode);
}

void TScopeSheet::applyCategoryLocation(int tag)
{
    CategoriesLeft1->setChecked(tag == 1);
    CategoriesCenter1->setChecked(tag == 2);
    CategoriesRight1->setChecked(tag == 3);
    // The widget is removed first, so that the insert position counts just the two remaining ones:
    // 0 is left of the grids, 1 between the grids and the view panel, 2 at the right end.
    // Inserting without the removal would shift these positions.
    MainRow->removeWidget(pncategories);
    MainRow->insertWidget(tag == 1 ? 0 : tag == 2 ? 1 : 2, pncategories);
}

void TScopeSheet::CategoriesLeft1Click(int tag)
{
    applyCategoryLocation(tag);
    WriteUserPrefString(QStringLiteral("CategoryLocation"),
                        tag == 1 ? QStringLiteral("LEFT") : tag == 2 ? QStringLiteral("CENTER") : QStringLiteral("RIGHT"));
}

int TScopeSheet::CategoryLocation() const
{
    const int at = MainRow->indexOf(pncategories);
    return at == 0 ? 1 : at == 1 ? 2 : 3;
}

void TScopeSheet::MaxvssClick()
{
    // The action toggled its check already: the new state is what the user chose.
    if (!Maxvss->isChecked()) {
        WriteUserPrefString(QStringLiteral("VSSMax_Screen"), QStringLiteral("0"));
        showNormal();
    } else {
        WriteUserPrefString(QStringLiteral("VSSMax_Screen"), QStringLiteral("1"));
        showMaximized();
    }
}

void TScopeSheet::CloseTotalsPane1Click()
{
    const bool show = !pnClientClient->isVisible();
    pnClientClient->setVisible(show);
    CloseTotalsPane1->setText(show ? QStringLiteral("Close Total Pane") : QStringLiteral("Show Total Pane"));
    WriteUserPrefString(QStringLiteral("VSSClose_Total_Pane"), show ? QStringLiteral("1") : QStringLiteral("0"));
}

// The preference is stored in any mode, but the layout changes at once in the VSS mode alone. In
// the other modes the check is read when the sheet next returns to it.
void TScopeSheet::ViewListwheninVSSmode1Click()
{
    WriteUserPrefBool(QStringLiteral("VSS_QuenleyView"), ViewListwheninVSSmode1->isChecked());
    if (m_mode == vmVSS)
        ApplyScopeSheetMode(vmVSS, vmVSS);
}

void TScopeSheet::StoreUserOrderClick()
{
    StoreInUserOrder = StoreUserOrder->isChecked();
    WriteUserPrefBool(QStringLiteral("VSS_DBOrderView"), StoreInUserOrder);
}

void TScopeSheet::ViewUserOrderClick()
{
    WriteUserPrefBool(QStringLiteral("VSS_DBView"), ViewUserOrder->isChecked());
    Quietly([&] {
        if (VssItemTable2->active())
            AbortIfFailed(SafeSetIndex(VssItemTable2, ViewUserOrder->isChecked() ? QStringLiteral("UserOrder")
                                                                                  : QStringLiteral("ScreenOrder"), kMsgId));
    });
}

void TScopeSheet::TopComboChange()
{
    RefreshScopeSheet(true, false);
    ScrollOutlineToCurrent();
    WriteUserPrefString(estimateKindKey("Top"), QString::number(TopCombo->currentIndex()));
}

void TScopeSheet::BottomComboChange()
{
    RefreshScopeSheet(false, true);
    WriteUserPrefString(estimateKindKey("Bottom"), QString::number(BottomCombo->currentIndex()));
}

// Switches between the grids, the list and the manual entry; global mode has no such switch. The
// row being edited is posted first, while its panel is still on screen. m_mode changes last, so
// ApplyScopeSheetMode gets both the new and the previous mode as arguments.
void TScopeSheet::SetDisplayMode(int mode)
{
    if (m_globalMode || mode == m_mode)
        return;
    pnMainBottom->show();
    Quietly([&] {
        if (editing(vssItemTable))
            SafePostOrAbort(vssItemTable, kMsgId);
    });
    for (QPushButton *b : {SpeedButton14, SBContract, SBExpand}) {
        const bool chosen = (b == SpeedButton14 && mode == vmVSS) || (b == SBContract && mode == vmList) ||
                            (b == SBExpand && mode == vmManual);
        QFont f = b->font();
        f.setBold(chosen);
        b->setFont(f);
        b->setStyleSheet(chosen ? QStringLiteral("color: red") : QString());
    }
    if (mode == vmList)
        refreshLineItems();
    const int previous = m_mode;
    RefreshScopeSheet(false, false);
    ApplyScopeSheetMode(mode, previous);
    m_mode = mode;
    if (mode == vmManual) {
        MRO->setFocus();
        if (vssItemTable->active() && !vssItemTable->isEmpty())
            QMetaObject::invokeMethod(this, [this] { FocusQuantityLater(); }, Qt::QueuedConnection);
    } else if (mode == vmList) {
        PreviewGrid->setFocus();
        PreviewGrid->clearSelection();
    }
}

// The quantity control may be a line edit or a multi-line one, and each is asked in turn, because
// selectAll is not a member of QWidget. With the text selected, the first key typed replaces the
// old quantity.
void TScopeSheet::FocusQuantityLater()
{
    QApplication::processEvents();
    QWidget *target = QuantityFocusEdit();
    target->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(target))
        edit->selectAll();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(target))
        memo->selectAll();
}

void TScopeSheet::ApplyScopeSheetMode(int mode, int previous)
{
    // Keeps the height of the preview list when the sheet leaves or reapplies the VSS mode, so the
    // list comes back at the same size. A height below 1 is no usable size and is replaced by 94.
    if (previous == vmVSS && PNew->isVisible())
        m_previewHeight = PNew->height() < 1 ? 94 : PNew->height();
    if (mode == vmList) {
        Panel2->show();
        PNew->show();
        pnMainBottom->hide();
        MainPanel->hide();
    } else if (mode == vmManual) {
        // The line-item panel fills the window.
        pnMainBottom->setMinimumHeight(0);
        pnMainBottom->setMaximumHeight(QWIDGETSIZE_MAX);
        pnMainBottom->show();
        Panel2->hide();
        PNew->hide();
        MainPanel->hide();
    } else {
        MainPanel->show();
        // Without the list option the record panel is shown under the grids, and with it the
        // preview list takes that place. Global mode ignores the option and keeps the record panel
        // squeezed to one pixel.
        if (!ViewListwheninVSSmode1->isChecked() || m_globalMode) {
            PNew->hide();
            pnMainBottom->show();
            // The panel's own height in VSS mode is set with the record panels below.
            if (m_globalMode)
                pnMainBottom->setFixedHeight(1);
            Panel2->show();
        } else {
            Panel2->hide();
            pnMainBottom->hide();
            PNew->setFixedHeight(m_previewHeight);
            PNew->show();
        }
    }
    UpdateBufferCommands(mode);
    // Comes after the panels have been shown or hidden, since the record panel gets its own height
    // for the mode here, which settles the sizes left open above.
    LayRecordPanels(mode);
}

// ---- keys

void TScopeSheet::keyPressEvent(QKeyEvent *event)
{
    // Moves the focus to Done. In the manual mode Insert has a second effect: its release is
    // caught in eventFilter and adds a row.
    if (event->key() == Qt::Key_Insert) {
        BBDone->setFocus();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_mode == vmList) {
        SetDisplayMode(vmVSS);
        return;
    }
    if (event->key() == Qt::Key_Escape)
        return; // Done is the way out
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(m_helpTopic);
        return;
    }
    // The record keys of the line-item panel (paging, first and last, the arrows).
    if (auto *panel = qobject_cast<orv::controls::TtaDBMRO *>(MRO)) {
        int key = event->key();
        // The key goes in as a variable that the panel sets to 0 when it has used it. A used key
        // must not reach QDialog, where Enter, for one, would press a default button.
        panel->HandleFormKey(focusWidget(), key, event->modifiers());
        if (key == 0)
            return;
    }
    QDialog::keyPressEvent(event);
}

bool TScopeSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The filters are installed while buildScreen is still creating members that the tests below
    // dereference, and they stay installed while the destructor runs. Outside that span the event
    // goes straight to the base class.
    if (!m_built)
        return QDialog::eventFilter(watched, event);
    for (TStringGrid *grid : {VSS1, VSS2, VSS3}) {
        if (watched == grid && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->text().isEmpty() && (key->text().at(0).isDigit() || key->text() == QLatin1String(" ") ||
                                           key->text() == QLatin1String("u") || key->text() == QLatin1String("U"))) {
                // A capital U is swallowed without doing anything. Returning true for all these
                // keys also keeps the table's built-in search by typing from moving the current
                // row.
                if (key->text() != QLatin1String("U"))
                    VSS1KeyPress(grid, key->text().at(0));
                return true;
            }
        }
        if (watched == grid->viewport() && event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Noted on the press, as the click signal comes later. The right button then goes up a
            // level, wherever in the grid it is pressed, and the event ends there so the row under
            // it isn't selected.
            m_pressColumn = grid->columnAt(mouse->position().toPoint().x());
            if (mouse->button() == Qt::RightButton) {
                GoUpOneLevel(true);
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert && m_mode == vmManual) {
        Quietly([&] { InsertManualRow(); });
        return true;
    }
    // Enter in the search edit is a click on "Go", and goes no further.
    if (watched == DBShadowEdit2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Quietly([&] { Search2Click(true); });
            return true;
        }
    }
    // Tracks whether the outline has the focus, which VSS1Click consults before scrolling it. Its
    // keys are forwarded to the grid handler only while the sheet has borrowed it; at other times
    // they keep their normal effect.
    if (watched == Outline1) {
        if (event->type() == QEvent::FocusIn)
            m_outlineFocus = true;
        else if (event->type() == QEvent::FocusOut)
            m_outlineFocus = false;
        else if (event->type() == QEvent::KeyPress && m_outlineBorrowed) {
            // The outline's keys are the item grids' keys.
            const QString text = static_cast<QKeyEvent *>(event)->text();
            if (text.size() == 1 && (text.at(0).isDigit() || text == QLatin1String(" ") || text == QLatin1String("u"))) {
                VSS1KeyPress(GetActiveScopeGrid(), text.at(0));
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress)
        for (size_t i = 0; i < ScopeLabels.size(); ++i)
            if (watched == ScopeLabels[i])
                ls1Click(int(i));
    if (pictureEvent(watched, event))
        return true;
    if (watched == MoldQuant && event->type() == QEvent::MouseButtonDblClick) {
        Quietly([&] { cmoldquantDblClick(); });
        return true;
    }
    if (watched == pnClientClient && event->type() == QEvent::Resize)
        pnClientClientResize();
    if (watched == PNew && event->type() == QEvent::Resize)
        pnMainBottomResize();
    if (watched == PreviewGrid && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        PreviewGrid->viewport()->update();
    // The right-click and double-click tests have to stand before the general viewport branch
    // further down, which returns for whatever event reaches it and would leave them unreachable.
    if (watched == PreviewGrid->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        PreviewGridRightClick(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    }
    // A double-click on a row overrides it rather than editing the cell.
    if (watched == PreviewGrid->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (PreviewGrid->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y()) >= 0)
            Override1Click();
        return true;
    }
    if (watched == PreviewGrid->viewport())
        return previewDragEvent(event);
    return QDialog::eventFilter(watched, event);
}

// ---- drag-and-drop order of the preview list

bool TScopeSheet::previewDragEvent(QEvent *event)
{
    // Remembers the row of a left press and treats a release over another row as a drop. A release
    // beyond the last row, or on the row it began on, moves nothing. The result is false
    // throughout, so the grid still handles the same events for its selection.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_dragRow = mouse->button() == Qt::LeftButton ? PreviewGrid->rowAt(mouse->position().toPoint().y()) : -1;
    } else if (event->type() == QEvent::MouseButtonRelease && m_dragRow >= 0) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int drop = PreviewGrid->rowAt(mouse->position().toPoint().y());
        const int from = m_dragRow;
        m_dragRow = -1;
        if (drop >= 0 && drop != from)
            Quietly([&] { PreviewGridDragDrop(from, drop); });
    }
    return false;
}

bool TScopeSheet::PreviewGridDragDrop(int fromRow, int toRow)
{
    if (!ViewUserOrder->isChecked()) {
        // The warning appears once after the sheet is first shown; later attempts in screen order
        // are refused silently, so an accidental drag does not interrupt the user again and again.
        if (!m_dragWarned) {
            m_dragWarned = true;
            orv::Messages().messageDlg(QStringLiteral("You cannot move items when viewing in\r\nScreen Order Mode.\r\n\r\n"
                                                      "Please change to \"View Item in User Order\"\r\nto rearrange line items."),
                                       orv::MsgDlgType::Warning, orv::mbOK);
        }
        return false;
    }
    orv::db::Table *t = VssItemTable2;
    // Record numbers start at 1 and grid rows at 0, so toRow + 1 is the target itself and toRow,
    // used a little further down, the row above it. At the top there is no row above, and 0 serves
    // as the lower bound.
    t->setRecNo(toRow + 1);
    const double a = num(t, "OrderPicked");
    double b = 0;
    if (toRow > 0) {
        t->setRecNo(toRow);
        b = num(t, "OrderPicked");
    }
    // Returns to the dragged row before editing, since reading the two neighbours has moved the
    // table. The new key is their mean, which places the row directly above the target: with keys
    // 10, 20, 30, 40, dropping the last row on the second gives (20 + 10) / 2 = 15. No other row
    // is rewritten. This relies on the view ascending by OrderPicked.
    t->setRecNo(fromRow + 1);
    AbortIfFailed(SafeEdit(t, kMsgId));
    set(t, "OrderPicked", (a + b) / 2);
    SafePostOrAbort(t, kMsgId);
    t->refresh();
    if (vssItemTable->active())
        vssItemTable->refresh();
    PreviewGrid->clearSelection();
    return true;
}

// ---- line-item editing

void TScopeSheet::postRow()
{
    SafePostOrAbort(vssItemTable, kMsgId);
}

// Spreads a typed total over the parts in their old proportions. Labor takes what remains instead
// of its own rounded share, so the parts add up to the total: parts of 1, 1 and 1 with a total of
// 10 become 3.33 for equipment, 3.33 for material and 3.34 for labor.
void TScopeSheet::reSplitUnitCost(orv::db::DataSet *row)
{
    const double total = num(row, "UCTotal");
    const double s = num(row, "UCLabor") + num(row, "UCMaterial") + num(row, "UCEquipment");
    // The sum was taken before either part is overwritten and must stay that way, or material
    // would be scaled against a changed base. With no parts to take proportions from, the whole
    // total goes to labor, which also avoids a division by zero.
    if (s > 0) {
        set(row, "UCEquipment", RoundPlaces(num(row, "UCEquipment") / s * total, 2));
        set(row, "UCMaterial", RoundPlaces(num(row, "UCMaterial") / s * total, 2));
    } else {
        set(row, "UCEquipment", 0.0);
        set(row, "UCMaterial", 0.0);
    }
    set(row, "UCLabor", total - (num(row, "UCEquipment") + num(row, "UCMaterial")));
}

void TScopeSheet::EQuantExit()
{
    orv::db::Table *t = vssItemTable;
    if (!editing(t))
        return;
    // The quantity that raw units and waste would give. With 100 units and 10 percent waste it is
    // 110: leaving the field at 110 keeps the waste, while a typed 120 makes the raw units 120 and
    // the waste 0, as the user's figure is taken as final. The stored quantity is rounded to one
    // decimal, the raw units are not.
    const double q = RoundPlaces(num(t, "RawUnits") * (1 + num(t, "Waste") / 100), 1);
    // The mold quantity may not exceed the item quantity, so a reduced quantity pulls it down.
    // This stands before the comparison below in order to apply even when the quantity agrees with
    // its raw units and the method returns early.
    if (num(t, "Quantity") < num(t, "MQuantity"))
        set(t, "MQuantity", num(t, "Quantity"));
    if (FloatsEqual(num(t, "Quantity"), q, 0.0001))
        return;
    set(t, "RawUnits", num(t, "Quantity"));
    set(t, "Waste", 0.0);
    set(t, "Quantity", RoundPlaces(num(t, "RawUnits") * (1 + num(t, "Waste") / 100), 1));
    TotalLineItem(t, true);
    // Keeps the typed figures together with the item's Unique, so they can be matched to that item
    // later. It is filled before the post, while the row still holds exactly these values.
    Remembered = ManualQuantity{int(num(t, "Unique")), num(t, "Quantity"), num(t, "RawUnits"), num(t, "Waste"), 0};
    postRow();
}

// Runs when the unit cost field is left. Parts that already add up to the total, within 0.0001,
// need no work. Otherwise the row is split, totalled and posted; the split makes the sums agree,
// so the beforePost hook does not divide it a second time.
void TScopeSheet::EUCExit()
{
    orv::db::Table *t = vssItemTable;
    if (!editing(t))
        return;
    const double s = num(t, "UCLabor") + num(t, "UCMaterial") + num(t, "UCEquipment");
    if (FloatsEqual(num(t, "UCTotal"), s, 0.0001))
        return;
    reSplitUnitCost(t);
    TotalLineItem(t, true);
    postRow();
    UnitCostEdited = false;
}

// Recalculates the row while the user types, without posting; the exit handlers do that. The
// changed value comes as an argument because it is taken from the text just typed. A raw quantity
// of 320 with 10 percent waste and 5 percent DBWaste gives a Quantity of 352 and a DBQuantity of
// 336, so the database figures follow the new dimensions too.
void TScopeSheet::wallsOrHeightChanged(double walls, double height)
{
    orv::db::Table *t = vssItemTable;
    TAreaTable *areas = CurrentAreaTable();
    if (!editing(t) || !areas)
        return;
    const double raw = areas->GetQuantity(int(num(t, "UOMCode")), walls, height);
    set(t, "RawUnits", raw);
    set(t, "DBRawUnits", raw);
    set(t, "Quantity", RoundPlaces(raw * (1 + num(t, "Waste") / 100), 1));
    set(t, "DBQuantity", RoundPlaces(raw * (1 + num(t, "DBWaste") / 100), 1));
    if (num(t, "Quantity") < num(t, "MQuantity"))
        set(t, "MQuantity", num(t, "Quantity"));
    TotalLineItem(t, true);
}

void TScopeSheet::EWallsChange(const QString &text)
{
    bool ok = false;
    const double walls = text.trimmed().toDouble(&ok);
    // Text that is not yet a number, such as an emptied box, is ignored and the row keeps its last
    // quantities. Treating it as 0 would wipe them in the middle of typing.
    if (ok)
        wallsOrHeightChanged(walls, num(vssItemTable, "Height"));
}

void TScopeSheet::EHeightChange(const QString &text)
{
    bool ok = false;
    const double height = text.trimmed().toDouble(&ok);
    if (ok)
        wallsOrHeightChanged(num(vssItemTable, "Walls"), height);
}

void TScopeSheet::EWallsExit()
{
    if (editing(vssItemTable))
        postRow();
}

void TScopeSheet::EHeightExit()
{
    // The item height is compared with the area's Height, not its vault height; the
    // warning does not stop the post.
    const double area = AreaTable ? num(AreaTable, "Height") : 0;
    // A height equal to the area's height passes. The comparison is made before the edit test, so
    // the message can appear even if the row is merely being browsed.
    if (num(vssItemTable, "Height") > area)
        orv::Messages().messageDlg(QStringLiteral("Height entry has exceeded area maximum (") + FeetToText(area) +
                                       QStringLiteral("). ") + QStringLiteral("\r\n") +
                                       QStringLiteral("Please verify calculated unit quantities before continuing."),
                                   orv::MsgDlgType::Warning, orv::mbOK);
    if (editing(vssItemTable))
        postRow();
}

void TScopeSheet::EHeightDropDown()
{
    const QString current = EHeight->currentText();
    // Refilling the box would otherwise look like typing to EHeightChange and recalculate the row
    // for each text that passes through. The text is put back before the signals are released. The
    // area height is cut to whole feet, so 8.5 fills the list as 8.
    EHeight->blockSignals(true);
    FillEvenHeights(EHeight, AreaTable ? int(num(AreaTable, "Height")) : 0);
    EHeight->setCurrentText(current);
    EHeight->blockSignals(false);
}

void TScopeSheet::EDeprPercentExit()
{
    if (!editing(vssItemTable))
        return;
    TotalLineItem(vssItemTable, true);
    postRow();
}

void TScopeSheet::ecageExit()
{
    orv::db::Table *t = vssItemTable;
    if (!editing(t) || !EstimateTable)
        return;
    // Age drives depreciation only if the estimate is set to it and the user has not overridden
    // the row's value. In either of the other cases the row is left unposted with its edited age,
    // for a later post to save.
    const Field *byAge = EstimateTable->findField(QStringLiteral("DepByAge"));
    if (!byAge || !byAge->asBoolean() || IsDepreciationOverridden(t))
        return;
    set(t, "Depreciation", 0.0);
    const double percent =
        GetDepreciation(int(num(t, "Scope")), int(num(t, "Trade")), int(num(t, "SubTrade")), num(t, "Age"));
    set(t, "DepreciationPercent", percent);
    set(t, "DBDepreciationPercent", percent);
    TotalLineItem(t, true);
    postRow();
}

void TScopeSheet::euomExit()
{
    orv::db::Table *t = vssItemTable;
    if (!editing(t))
        return;
    set(t, "UOM", t->fieldByName(QStringLiteral("UOM"))->asString().toUpper());
    postRow();
    RefreshScopeSheet(false, true);
}

void TScopeSheet::MoldQuantExit()
{
    orv::db::Table *t = vssItemTable;
    if (!editing(t))
        return;
    // Lowers the figure and tells the user, whereas EQuantExit makes the same correction silently,
    // since there the user has changed the other quantity. The row is totalled and posted in both
    // cases.
    if (num(t, "MQuantity") > num(t, "Quantity")) {
        set(t, "MQuantity", num(t, "Quantity"));
        orv::Messages().messageDlg(QStringLiteral("The Mold related Quantity may not exceed the Item Quantity,\r\n"
                                                  "it has been set equal to the Item Quantity."),
                                   orv::MsgDlgType::Warning, orv::mbOK);
    }
    TotalLineItem(t, true);
    postRow();
}

void TScopeSheet::cmoldquantDblClick()
{
    orv::db::Table *t = vssItemTable;
    if (!t->active() || t->isEmpty())
        return;
    // A double-click may come while the row is only being browsed, so it is put into the edit
    // state first; the assignment and the post below need it.
    if (!editing(t))
        AbortIfFailed(SafeEdit(t, kMsgId));
    set(t, "MQuantity", num(t, "Quantity"));
    TotalLineItem(t, true);
    postRow();
}

void TScopeSheet::SetWallsHeight(int uomCode)
{
    auto apply = [](QComboBox *box, bool on) {
        box->setEnabled(on);
        QPalette pal = box->palette();
        // The colours come from the application's palette and not from the box, whose own base
        // colour may be the grey of an earlier call. That way the box returns to the normal colour
        // when a unit needs it again.
        pal.setColor(QPalette::Base, on ? QApplication::palette().color(QPalette::Base)
                                        : QApplication::palette().color(QPalette::Button));
        box->setPalette(pal);
    };
    apply(EWalls, InWallsUOMs(uomCode));
    apply(EHeight, InHeightUOMs(uomCode));
}

void TScopeSheet::vssItemTableAfterInsert()
{
    newLineItemValues(vssItemTable);
    QWidget *focus = QuantityFocusEdit();
    if (focus->isVisible() && focus->isEnabled())
        focus->setFocus();
}

// Fills a manual row with one unit at no cost. It has its own Unique from the custom counter,
// repeated as LastTreeIndex, and is not linked to the database. DBUOM, UOMCode and the text EA
// describe the same unit and must be changed together. Raw units of 1 without waste agree with the
// quantity of 1, so EQuantExit sees nothing to correct.
void TScopeSheet::newLineItemValues(orv::db::DataSet *t)
{
    const int unique = GetNextCustom();
    set(t, "Unique", unique);
    set(t, "Area", RepairsTable ? RepairsTable->property("Tag").toInt() : 0);
    set(t, "Scope", 0);
    set(t, "Estimate", EstimateTable ? int(num(EstimateTable, "UniqueTransaction")) : 0);
    set(t, "UserID", 0);
    set(t, "LinkedToDatabase", false);
    set(t, "STPercent", EstimateTable ? num(EstimateTable, "DefaultST") : 0.0);
    set(t, "OrderPicked", GetNextHighest());
    for (const char *name : {"Waste", "DBWaste", "UCEquipment", "UCMaterial", "UCLabor", "DBCrewBurden", "DBCrewOP",
                             "Depreciation", "DepreciationPercent", "MQuantity"})
        set(t, name, 0.0);
    for (const char *name : {"Trade", "DBTrade", "SubTrade", "DBSubtrade", "DBFloodID"})
        set(t, name, 0);
    for (const char *name : {"ApplyTax", "Recoverable", "PrintNotes"})
        set(t, name, true);
    for (const char *name : {"PrintLM", "PrintTextSpec", "PrintGraphSpec"})
        set(t, name, false);
    set(t, "DBUOM", 7);
    set(t, "UOMCode", 7);
    set(t, "UOM", QStringLiteral("EA"));
    set(t, "LastTreeIndex", unique);
    set(t, "Walls", 100.0);
    set(t, "Height", areaHeight());
    for (const char *name : {"RawUnits", "DBRawUnits", "Quantity"})
        set(t, name, 1.0);
    // Totals last, because the amounts depend on the quantity, costs, tax and depreciation values
    // set above.
    TotalLineItem(t, true);
}

// Appending triggers the afterInsert hook, which supplies the defaults. The new row is posted
// right away, so that it exists in the table and enters the totals, and then reopened, because the
// exit handlers ignore a row that is not being edited. A row still in progress is posted before
// the append.
void TScopeSheet::InsertManualRow()
{
    orv::db::Table *t = vssItemTable;
    if (!t->active())
        return;
    // Tested before the append, since the table is no longer empty afterwards.
    if (t->isEmpty())
        FirstRow = true;
    if (editing(t))
        postRow();
    AbortIfFailed(SafeAppend(t, kMsgId));
    postRow();
    AbortIfFailed(SafeEdit(t, kMsgId));
}
