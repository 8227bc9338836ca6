/*
 * Runs a wizard page that turns a catalogue item picked by the user into a priced row of the
 * claim's add-on table. Categories filter by the building's category and type, the item list
 * follows the current category, and the item's strategy text decides the starting values and the
 * dialog that asks for the rest. The page writes the row with a cost of zero, has it repriced,
 * then refreshes its own cursor. Each non-spontaneous show reads the valuation again before
 * reopening the rows, because the key, folder and category filter all come from it.
 */
#include "valuationwizard/Fi2vwz6.h"

#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "valuation/VCost1.h"
#include "valuationwizard/AddonSupport.h"
#include "valuationwizard/Vaqdlg.h"
#include "valuationwizard/Vbltinov.h"
#include "valuationwizard/Vcfadlg.h"
#include "valuationwizard/Vcusbltn.h"
#include "valuationwizard/Vqualdlg.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// The values are positional, so their order must follow the fields of AddonBuiltinPageTexts. The
// leading 1 is the kind, which is both stored in new rows and used to filter them.
constexpr AddonBuiltinPageTexts kAdditions = {
    1,
    5,
    "TFI2vWizForm6",
    "Construction Additions to the Building",
    "Construction Additions to the Building.",
    "Add Construction Additions to the Building and Press Next",
    " 2. SELECT Addition Description",
    "Addition Categories",
    "Select Addition Category",
    "GrpOrder",
    "Custom Additions",
    "NI2V Wizard Page 6",
};

// How an item's first values are prepared and which dialog asks for them.
enum class ItemDialog { AreaQuality, Length, Factor, Quality, None, NotAdded };
// The two flags set starting values independently of the dialog. "Each" starts with the
// valuation's quality, but its dialog is handed just area and quantity, so that quality reaches
// the row unchanged.
struct StrategyRule {
    const char *strategy;
    bool initialArea;  // the area starts at the item's initial dimension
    bool quality;      // the quality starts at the valuation's
    ItemDialog dialog;
};
constexpr StrategyRule kStrategyRules[] = {
    {"% of Main", false, true, ItemDialog::AreaQuality},     {"Factor", false, false, ItemDialog::Factor},
    {"Unit Area", true, true, ItemDialog::AreaQuality},      {"Quality Area", true, true, ItemDialog::AreaQuality},
    {"Sq. Ft. Area", true, true, ItemDialog::AreaQuality},   {"Each", false, true, ItemDialog::Quality},
    {"MF Bathroom", false, true, ItemDialog::None},          {"Quality Cost", false, true, ItemDialog::AreaQuality},
    {"Unit Linear Ft.", false, true, ItemDialog::Length},    {"Elevator", false, false, ItemDialog::Quality},
    {"Area", false, false, ItemDialog::NotAdded},            {"Area Cost", true, false, ItemDialog::AreaQuality},
};

// The match is exact and case-sensitive, and an unlisted strategy gives null. The result points
// into a static table, so it stays valid after the call.
const StrategyRule *ruleOf(const QString &strategy)
{
    for (const StrategyRule &r : kStrategyRules)
        if (strategy == QLatin1String(r.strategy))
            return &r;
    return nullptr;
}

void unknownStrategy(const QString &strategy)
{
    orv::Messages().messageDlg(QStringLiteral("Unknown strategy \"") + strategy + QLatin1Char('"'),
                               orv::MsgDlgType::Error, orv::mbOK);
}

// The table is returned closed, so that create() can still set its index, filter and master before
// opening it.
std::unique_ptr<Table> openCostTable(const QString &folder, const char *name)
{
    auto table = std::make_unique<Table>(folder, QLatin1String(name));
    table->setReadOnly(true);
    return table;
}

// Column sorting by title is off, so the rows stay in the order of the table behind the list. The
// caller still has to set the columns and the data source.
orv::dataui::DataGrid *makeList(QWidget *parent, const char *name, const QString &hint)
{
    auto *grid = new orv::dataui::DataGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setTitleClickSorts(false);
    grid->setWordWrap(true);
    grid->setToolTip(hint);
    return grid;
}

} // namespace

// The base is built from the parameter because m_texts doesn't exist yet at that point. build()
// must precede create(), which attaches data to the grids and enables them.
TAddonBuiltinWizPage::TAddonBuiltinWizPage(QWidget *owner, const AddonBuiltinPageTexts &texts)
    : TValuationWizPage(owner, texts.pageNumber, QLatin1String(texts.buttonHint), QLatin1String(texts.instruction)),
      m_texts(texts), m_groupSource(new orv::dataui::DataSource(this)), m_itemSource(new orv::dataui::DataSource(this)),
      m_userSource(new orv::dataui::DataSource(this))
{
    setObjectName(QLatin1String(texts.objectName));
    build();
    create();
}

TAddonBuiltinWizPage::~TAddonBuiltinWizPage()
{
    // The data sources are children of the page and are deleted by the QObject base after the
    // table members are gone, so they must let go of the tables here.
    for (orv::dataui::DataSource *s : {m_userSource, m_itemSource, m_groupSource})
        s->setDataSet(nullptr);
    // The item table goes before its master, and the groups before the type table that their
    // filter reads. Without cost data these pointers are null.
    for (Table *t : {m_items.get(), m_groups.get(), m_groupNames.get(), m_types.get()})
        if (t)
            SafeClose(t, kMsgId);
}

void TAddonBuiltinWizPage::build()
{
    using orv::dataui::makeColumn;
    TitleBar = MakeTitleBar(QLatin1String(m_texts.caption));
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("Body"));
    UpperPanel = new QWidget(body);
    UpperPanel->setObjectName(QStringLiteral("UpperPanel"));
    CategoryGroup = new QGroupBox(QStringLiteral(" 1. SELECT Category"), UpperPanel);
    CategoryGroup->setObjectName(QStringLiteral("CategoryGroup"));
    CategoryGrid = makeList(CategoryGroup, "CategoryGrid", QLatin1String(m_texts.categoryHint));
    CategoryGrid->setColumns({makeColumn(QStringLiteral("Description"), QLatin1String(m_texts.categoryTitle), 32)});
    auto *categoryLayout = new QVBoxLayout(CategoryGroup);
    categoryLayout->addWidget(CategoryGrid);
    ItemGroup = new QGroupBox(QLatin1String(m_texts.itemGroup), UpperPanel);
    ItemGroup->setObjectName(QStringLiteral("ItemGroup"));
    ItemGrid = makeList(ItemGroup, "ItemGrid", QStringLiteral("Double Click to Add"));
    ItemGrid->setColumns({makeColumn(QStringLiteral("Description"), QStringLiteral("Detailed Descriptions"), 38)});
    auto *itemLayout = new QVBoxLayout(ItemGroup);
    itemLayout->addWidget(ItemGrid);
    auto *upper = new QHBoxLayout(UpperPanel);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->addWidget(CategoryGroup);
    upper->addWidget(ItemGroup, 1);

    UserPanel = new QWidget(body);
    UserPanel->setObjectName(QStringLiteral("UserPanel"));
    UserGrid = makeList(UserPanel, "UserGrid", QStringLiteral("Double Click to Edit"));
    // SizeColumns addresses these columns by position: 0 and 1 share the free width, 2 and 3 keep
    // theirs. "Category" isn't stored in the table; create() adds it as a calculated field.
    UserGrid->setColumns({makeColumn(QStringLiteral("Category"), QStringLiteral("Category"), 20),
                          makeColumn(QStringLiteral("Description"), QStringLiteral("Description"), 25),
                          makeColumn(QStringLiteral("Quantity"), QStringLiteral("Qty."), 4),
                          makeColumn(QStringLiteral("TotalCost"), QStringLiteral("Cost"), 13)});
    // The menu is opened by eventFilter on a right click, not through a context menu policy of the
    // grid.
    UserMenu = new QMenu(UserGrid);
    UserMenu->setObjectName(QStringLiteral("UserMenu"));
    EditAction = UserMenu->addAction(QStringLiteral("Edit"));
    EditAction->setObjectName(QStringLiteral("EditAction"));
    UserMenu->addSeparator();
    DeleteAction = UserMenu->addAction(QStringLiteral("Delete"));
    DeleteAction->setObjectName(QStringLiteral("DeleteAction"));
    CustomBtn = new QPushButton(QLatin1String(m_texts.customButton), UserPanel);
    CustomBtn->setObjectName(QStringLiteral("CustomBtn"));
    // Keeps Return from pressing this button when the page sits inside a dialog.
    CustomBtn->setAutoDefault(false);
    auto spin = [this](const char *name) {
        auto *s = new QSpinBox(UserPanel);
        s->setObjectName(QLatin1String(name));
        s->setRange(1, 4);
        s->setValue(2);
        return s;
    };
    UpperLinesSpin = spin("UpperLinesSpin");
    LowerLinesSpin = spin("LowerLinesSpin");
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CustomBtn);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("Number of Text Lines Upper Display:"), UserPanel));
    bottom->addWidget(UpperLinesSpin);
    bottom->addWidget(new QLabel(QStringLiteral("Number of Text Lines Lower Display:"), UserPanel));
    bottom->addWidget(LowerLinesSpin);
    auto *lower = new QVBoxLayout(UserPanel);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addWidget(UserGrid, 1);
    lower->addLayout(bottom);

    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(UpperPanel, 1);
    bodyLayout->addWidget(UserPanel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(body, 1);

    // Installed once every widget exists, because eventFilter compares against these pointers.
    for (QWidget *w : std::initializer_list<QWidget *>{body, UpperPanel, CategoryGrid, ItemGrid, UserGrid})
        w->installEventFilter(this);
    // Mouse events of a scrolling view arrive at its viewport, so a filter on the grid alone would
    // miss the right click.
    UserGrid->viewport()->installEventFilter(this);

    connect(ItemGrid, &QAbstractItemView::doubleClicked, this, [this] { ValuationGuarded([this] { ItemGridDblClick(); }); });
    connect(UserGrid, &QAbstractItemView::doubleClicked, this, [this] { ValuationGuarded([this] { EditRow(); }); });
    connect(EditAction, &QAction::triggered, this, [this] { ValuationGuarded([this] { EditRow(); }); });
    connect(DeleteAction, &QAction::triggered, this, [this] { ValuationGuarded([this] { DeleteRow(); }); });
    connect(CustomBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { CustomBtnClick(); }); });
    connect(UpperLinesSpin, &QSpinBox::valueChanged, this, &TAddonBuiltinWizPage::UpperSpinChange);
    connect(LowerLinesSpin, &QSpinBox::valueChanged, this, &TAddonBuiltinWizPage::LowerSpinChange);
    // The spin boxes got their value of 2 before the signals were connected, so the first row
    // heights have to be applied by hand.
    UpperSpinChange(UpperLinesSpin->value());
    LowerSpinChange(LowerLinesSpin->value());
}

// Without cost data the catalogue tables stay null and their lists are disabled, but the user's
// table is opened all the same. Code that touches a catalogue table must therefore check it first.
void TAddonBuiltinWizPage::create()
{
    const bool costData = VCostForm1 && VCostForm1->CostDataPresent();
    // 2. Before the catalogue: its category filter reads the building's category and type.
    readValuation();
    // 1. The year's catalogue.
    if (costData) {
        const QString year = VCostForm1->DataPath();
        m_types = openCostTable(year, "STABTYPE.DB");
        m_groups = openCostTable(year, "STABGRP.DB");
        // A second cursor on the group table. Looking up a name through m_groups would move the
        // category list's current row, and with it the item list, and would miss groups that the
        // filter hides.
        m_groupNames = openCostTable(year, "STABGRP.DB");
        m_items = openCostTable(year, "STABITM.DB");
        m_groups->setIndexName(QStringLiteral("Order"));
        m_groups->setFilterRecord([this](orv::db::DataSet &groups) { return categoryShown(groups); });
        m_groups->setFiltered(true);
        if (*m_texts.itemIndex)
            m_items->setIndexName(QLatin1String(m_texts.itemIndex));
        // Ties the items to the current category: moving in the category list changes which items
        // are shown.
        m_items->setMasterSource(m_groups.get(), QStringLiteral("GroupIndex"));
        // The type table is opened first because categoryShown rejects every group while it is
        // inactive.
        for (Table *t : {m_types.get(), m_groups.get(), m_groupNames.get(), m_items.get()})
            AbortIfFailed(SafeOpen(t, kMsgId));
        m_groupSource->setDataSet(m_groups.get());
        m_itemSource->setDataSet(m_items.get());
        CategoryGrid->setDataSource(m_groupSource);
        ItemGrid->setDataSource(m_itemSource);
    }
    // 3.
    m_user = std::make_unique<Table>();
    // The index, calculated field and handlers are set once here, as openUserTable reopens this
    // same object at each show.
    m_user->setIndexName(QStringLiteral("Inverse"));
    m_user->addCalculatedField(QStringLiteral("Category"), orv::db::FieldType::Alpha, 32);
    // Names the row's category from its group number. A null group, a group that isn't found, or
    // an absent catalogue leaves "Custom".
    m_user->onCalcFields = [this](orv::db::DataSet &rows) {
        const QVariant group = rows.fieldByName(QStringLiteral("GroupIndex"))->value();
        QString name = QStringLiteral("Custom");
        if (m_groupNames && m_groupNames->active() && !group.isNull() && m_groupNames->findKey({group}))
            name = m_groupNames->fieldByName(QStringLiteral("Description"))->asString();
        rows.fieldByName(QStringLiteral("Category"))->setAsString(name);
    };
    // Runs after a post made through m_user, such as the one that stores a new item in
    // ItemGridDblClick.
    m_user->afterPost = [this](orv::db::DataSet &rows) { RenumberAddonRow(rows, m_renumbering); };
    openUserTable();
    m_userSource->setDataSet(m_user.get());
    UserGrid->setDataSource(m_userSource);
    // 4.
    CategoryGrid->setEnabled(costData);
    ItemGrid->setEnabled(costData);
    enableUserList();
    // 5.
    SetHelpKey(QLatin1String(m_texts.helpKey));
}

// Needs ValueTable open on the valuation being edited. The key selects and stamps rows, category
// and type drive categoryShown, and the quality is the starting value for new items.
void TAddonBuiltinWizPage::readValuation()
{
    m_claimFolder = ValueTable->databaseName();
    m_key = ValueTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    m_category = ValueTable->fieldByName(QStringLiteral("Category"))->asInteger();
    m_type = ValueTable->fieldByName(QStringLiteral("Type"))->asInteger();
    m_quality = ValueTable->fieldByName(QStringLiteral("QualityIndex"))->asFloat();
}

// The table is closed first because its folder may have changed since the last show. With key 12
// and kind 1 the filter reads "(DBKey = 12) and (AddonBuiltinType = 1)", so other valuations and
// the other page's rows stay hidden.
void TAddonBuiltinWizPage::openUserTable()
{
    AbortIfFailed(SafeClose(m_user.get(), kMsgId));
    m_user->setDatabaseName(m_claimFolder);
    m_user->setTableName(QStringLiteral("StAddon.db"));
    AbortIfFailed(SafeOpen(m_user.get(), kMsgId));
    // The filter is made of integers only.
    m_user->setFilter(QStringLiteral("(DBKey = %1) and (AddonBuiltinType = %2)").arg(m_key).arg(m_texts.kind));
    m_user->setFiltered(true);
    m_user->first();
}

// Called for a group record while the group table is being filtered, so it moves the cursor of
// m_types and leaves groups where it is. The key order is category, type, group; the kind is
// compared only after a match has positioned the cursor.
bool TAddonBuiltinWizPage::categoryShown(orv::db::DataSet &groups)
{
    if (!m_types || !m_types->active())
        return false;
    const QVariant group = groups.fieldByName(QStringLiteral("GroupIndex"))->value();
    return m_types->findKey({m_category, m_type, group})
           && m_types->fieldByName(QStringLiteral("AddonBuiltinType"))->asInteger() == m_texts.kind;
}

// EditRow, DeleteRow and the popup menu all test whether the grid is enabled, so this state is
// also their gate. Call it after anything that can make the list empty or fill it.
void TAddonBuiltinWizPage::enableUserList()
{
    UserGrid->setEnabled(VCostForm1 && VCostForm1->CostDataPresent() && m_user && m_user->active()
                         && !m_user->isEmpty());
}

// The refresh is skipped while m_user is being edited, so that an unfinished row isn't disturbed.
// Post a new row before calling this.
void TAddonBuiltinWizPage::updateCosts()
{
    RepriceAddonRows(m_texts.kind);
    // The engine wrote through its own cursor.
    if (m_user && m_user->active() && !IsInEditMode(m_user.get()))
        m_user->refresh();
}

void TAddonBuiltinWizPage::showEvent(QShowEvent *event)
{
    TValuationWizPage::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window,
    // and need no reload.
    if (!event->spontaneous())
        ValuationGuarded([this] { formShow(); });
}

// The order matters: openUserTable uses the folder and key just read, and the group refresh runs
// the filter with the new category and type.
void TAddonBuiltinWizPage::formShow()
{
    readValuation();
    openUserTable();
    enableUserList();
    // The category filter is read again for the building's present category and type.
    if (m_groups && m_groups->active())
        m_groups->refresh();
    updateCosts();
    SizeColumns();
}

void TAddonBuiltinWizPage::ItemGridDblClick()
{
    if (!ItemGrid->isEnabled() || !m_items || !m_items->active() || m_items->isEmpty())
        return;
    auto item = [this](const char *name) { return m_items->fieldByName(QLatin1String(name)); };
    // 1.
    const QString strategy = item("Strategy")->asString();
    const QString initialization = item("Initialization")->asString();
    const QString factorText = item("FactorText")->asString();
    // Joins category and item, as in "Porches.  Open porch". The group cursor is the item's
    // master, so its current record is the item's category.
    QString description = m_groups->fieldByName(QStringLiteral("Description"))->asString() + QStringLiteral(".  ")
                          + item("Description")->asString();
    // 2.
    double quantity = 1, area = 0, quality = 0;
    const StrategyRule *rule = ruleOf(strategy);
    if (!rule) {
        unknownStrategy(strategy);
    } else {
        // The starting area depends on the item's Initialization text; without the cost form it is
        // 0.
        if (rule->initialArea)
            area = VCostForm1 ? VCostForm1->GetInitialDimension(initialization) : 0;
        if (rule->quality)
            quality = m_quality;
    }
    // 3.
    if (!rule) {
        unknownStrategy(strategy);
        return;
    }
    bool ok = true;
    // The dialogs come before the insert, so cancelling returns without a pending row in the
    // table.
    switch (rule->dialog) {
    case ItemDialog::AreaQuality:
    case ItemDialog::Length: {
        TAreaQualityDialog dialog(this);
        ok = dialog.Execute(description, area, quality, quantity, rule->dialog == ItemDialog::Length);
        break;
    }
    case ItemDialog::Factor: {
        TCostFactorAreaDialog dialog(this);
        ok = dialog.Execute(description, factorText, area, quality, quantity);
        break;
    }
    // Quality isn't passed here. An "Elevator" therefore keeps its 0 in Dim2, while "Each" keeps
    // the valuation's quality.
    case ItemDialog::Quality: {
        TQualityDialog dialog(this);
        ok = dialog.Execute(description, area, quantity);
        break;
    }
    // "MF Bathroom" asks nothing: it is stored with quantity 1, area 0 and the valuation's
    // quality.
    case ItemDialog::None: quantity = 1; break;
    case ItemDialog::NotAdded: return;
    }
    if (!ok)
        return;
    // 4.
    AbortIfFailed(SafeInsert(m_user.get(), kMsgId));
    auto row = [this](const char *name) { return m_user->fieldByName(QLatin1String(name)); };
    // The key here and the kind below must equal the values in the filter of openUserTable, or the
    // new row would not appear in the list.
    row("DBKey")->setAsInteger(m_key);
    row("GroupIndex")->setAsInteger(item("GroupIndex")->asInteger());
    row("ItemIndex")->setAsInteger(item("ItemIndex")->asInteger());
    row("AddonBuiltinType")->setAsInteger(m_texts.kind);
    row("Description")->setAsString(description);
    row("Quantity")->setAsFloat(quantity);
    row("Dim1")->setAsFloat(area);
    row("Dim2")->setAsFloat(quality);
    // A starting value; updateCosts has the row priced once it is posted.
    row("TotalCost")->setAsFloat(0);
    // The post must come before the pricing, which works through another cursor and can't rely on
    // an unposted row.
    SafePostOrAbort(m_user.get(), kMsgId);
    // 5.
    updateCosts();
    enableUserList();
}

// The dialog works on the page's own table and source, hence on the current row. Costs are updated
// only if it is accepted.
void TAddonBuiltinWizPage::EditRow()
{
    if (!UserGrid->isEnabled() || m_user->isEmpty())
        return;
    TVBuiltinOverrideForm dialog(this);
    dialog.ItemTable = m_user.get();
    dialog.ItemSource = m_userSource;
    if (dialog.Execute() == QDialog::Accepted) {
        m_user->refresh();
        updateCosts();
    }
}

void TAddonBuiltinWizPage::DeleteRow()
{
    if (!UserGrid->isEnabled() || m_user->isEmpty())
        return;
    AbortIfFailed(SafeDelete(m_user.get(), kMsgId));
    // Deleting the last row disables the list, which also blocks further edits and deletes.
    enableUserList();
    SizeColumns();
    updateCosts();
}

// Doesn't depend on the catalogue, so it has no check of cost data. The dialog receives the kind,
// key and folder but not m_user, so the refresh is needed to bring its row into the list.
void TAddonBuiltinWizPage::CustomBtnClick()
{
    TCustomBuiltinForm dialog(this);
    if (dialog.Execute(m_texts.kind, m_key, m_user->databaseName()) != QDialog::Accepted)
        return;
    m_user->refresh();
    updateCosts();
    m_user->first();
    enableUserList();
}

// The value is a number of text lines and the grid takes a percentage, so 2 lines become 200.
void TAddonBuiltinWizPage::UpperSpinChange(int value)
{
    ItemGrid->setRowHeightPercent(value * 100);
}

void TAddonBuiltinWizPage::LowerSpinChange(int value)
{
    UserGrid->setRowHeightPercent(value * 100);
}

// With a viewport of 600 and fixed columns of 50 and 110, rest is 438, category 145 and
// description 293. Description takes the remainder, so rounding loses no pixel, and 2 pixels stay
// free.
void TAddonBuiltinWizPage::SizeColumns()
{
    const int width = UserGrid->viewport()->width();
    const int rest = width - (UserGrid->columnWidth(2) + UserGrid->columnWidth(3) + 2);
    const int category = int(std::lround(rest * 0.33));
    UserGrid->setColumnWidth(0, category);
    UserGrid->setColumnWidth(1, rest - category);
    for (orv::dataui::DataGrid *list : {ItemGrid, CategoryGrid})
        list->setColumnWidth(0, list->viewport()->width() - 2);
}

// A body 600 high gives the user's panel 198, and an upper panel 800 wide gives the categories
// 320. The stretch factors in build() hand what is left to the upper panel and the item group.
void TAddonBuiltinWizPage::arrange()
{
    auto *body = UpperPanel->parentWidget();
    UserPanel->setFixedHeight(int(std::lround(body->height() * 0.33)));
    CategoryGroup->setFixedWidth(int(std::lround(UpperPanel->width() * 0.40)));
}

void TAddonBuiltinWizPage::resizeEvent(QResizeEvent *event)
{
    TValuationWizPage::resizeEvent(event);
    arrange();
}

// Watches sizes the page's own resizeEvent doesn't see, since the layouts resize the inner widgets
// later. The event is passed on to the base in every case, so nothing is swallowed here.
bool TAddonBuiltinWizPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == UpperPanel || watched == UpperPanel->parentWidget())
            arrange();
        else if (watched == UserGrid || watched == ItemGrid || watched == CategoryGrid)
            SizeColumns();
    } else if (event->type() == QEvent::MouseButtonRelease && watched == UserGrid->viewport()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && !(mouse->modifiers() & Qt::ShiftModifier) && UserGrid->isEnabled())
            UserMenu->popup(mouse->globalPosition().toPoint());
    }
    return TValuationWizPage::eventFilter(watched, event);
}

// The additions page differs from its base in its texts and kind alone.
TFI2vWizForm6::TFI2vWizForm6(QWidget *owner) : TAddonBuiltinWizPage(owner, kAdditions) {}
