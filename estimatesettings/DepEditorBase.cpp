/*
 * Builds a dialog for editing depreciation percentages, where four grids and one working cursor
 * each look at the same rules table through their own filter. A derived class supplies the owner
 * id, the layout that belongs to each method and the reaction to a method change. The cursors must
 * be opened before rules are built or a trade layout is shown, because those steps walk the lists
 * and filter the grids. Rebuilding goes through the working cursor DepTbl and then refreshes the
 * grid cursors, while typed and quick-fill values go through the grid cursors themselves.
 */
#include "estimatesettings/DepEditorBase.h"

#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::dataui::GridColumn;
using orv::db::Table;

namespace {
// Message id handed to the Safe* table calls here; DeleteOwnerRules can be given another one by
// its caller.
constexpr int kMsgId = 999;
}

// Creates the cursors, controls and connections but opens no table, so a derived class can finish
// its own construction first. The pure virtual methods are reached only from the signal and post
// handlers set up here, never directly from this constructor, where they could not yet be
// dispatched to the derived class.
TDepRulesEditor::TDepRulesEditor(QWidget *owner, const QString &ownerField, const QString &rulesFolder,
                                 const QString &listsFolder, const QStringList &methodCaptions)
    : TFormDialog(owner), m_ownerField(ownerField), m_rulesFolder(rulesFolder), m_listsFolder(listsFolder)
{
    auto cursor = [this](const char *name, const QString &folder, const QString &table) {
        auto *t = new Table(folder, table, this);
        t->setObjectName(QLatin1String(name));
        return t;
    };
    // Five cursors on one table let each grid hold its own filter and position, and let DepTbl
    // delete and append without moving a grid's current row.
    DepTbl = cursor("DepTbl", rulesFolder, QStringLiteral("deps.db"));
    Tbls = cursor("Tbls", rulesFolder, QStringLiteral("deps.db"));
    TblAs = cursor("TblAs", rulesFolder, QStringLiteral("deps.db"));
    Tblt = cursor("Tblt", rulesFolder, QStringLiteral("deps.db"));
    TblAt = cursor("TblAt", rulesFolder, QStringLiteral("deps.db"));
    ScopesTbl = cursor("Scopes", listsFolder, QStringLiteral("Scopes.db"));
    TradesTbl = cursor("Trades", listsFolder, QStringLiteral("Trades.db"));
    SubtradeTbl = cursor("Subtrade", listsFolder, QStringLiteral("Subtrade.db"));
    DSs = new DataSource(Tbls, this);
    Dsas = new DataSource(TblAs, this);
    DSt = new DataSource(Tblt, this);
    DSat = new DataSource(TblAt, this);

    m_layout = new QVBoxLayout(this);
    auto *methodRow = new QHBoxLayout;
    RGMethod = new QGroupBox(QStringLiteral("Depreciation Method"), this);
    RGMethod->setObjectName(QStringLiteral("RGMethod"));
    MethodButtons = new QButtonGroup(this);
    auto *radios = new QHBoxLayout(RGMethod);
    for (int i = 0; i < methodCaptions.size(); ++i) {
        auto *rb = new QRadioButton(methodCaptions[i], RGMethod);
        rb->setObjectName(QStringLiteral("RGMethod%1").arg(i));
        // The button id is the caption's position, so MethodIndex returns the same number that
        // LayoutOf receives. With three captions the ids are 0, 1 and 2.
        MethodButtons->addButton(rb, i);
        radios->addWidget(rb);
    }
    connect(MethodButtons, &QButtonGroup::idClicked, this, [this](int) { RGMethodClick(); });
    CBMatOnly = new QCheckBox(QStringLiteral("Materials Only"), this);
    CBMatOnly->setObjectName(QStringLiteral("CBMatOnly"));
    methodRow->addWidget(RGMethod, 1);
    methodRow->addWidget(CBMatOnly);
    m_layout->addLayout(methodRow);

    auto *tradeRow = new QHBoxLayout;
    TradeLabel = new QLabel(this);
    TradeLabel->setObjectName(QStringLiteral("TradeLabel"));
    TradeLU = new QComboBox(this);
    TradeLU->setObjectName(QStringLiteral("TradeLU"));
    TradeLU->setMaxVisibleItems(14);
    TradeLU->setMinimumContentsLength(40);
    tradeRow->addWidget(TradeLabel);
    tradeRow->addWidget(TradeLU, 1);
    SpeedButton3 = new QPushButton(QStringLiteral("All"), this);
    SpeedButton4 = new QPushButton(QStringLiteral("All"), this);
    SpeedButton5 = new QPushButton(QStringLiteral("All"), this);
    // The names must stay in the same order as the buttons in the loop below, since they are
    // paired by position.
    const char *allNames[] = {"SpeedButton3", "SpeedButton4", "SpeedButton5"};
    int n = 0;
    for (QPushButton *b : {SpeedButton3, SpeedButton4, SpeedButton5}) {
        b->setObjectName(QLatin1String(allNames[n++]));
        tradeRow->addWidget(b);
    }
    m_layout->addLayout(tradeRow);
    // The activated signal is sent for a user's choice only. Code that sets the index, such as
    // ShowLayout, has to call TradeLUChange itself.
    connect(TradeLU, &QComboBox::activated, this, [this] { TradeLUChange(); });
    connect(SpeedButton3, &QPushButton::clicked, this, &TDepRulesEditor::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TDepRulesEditor::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TDepRulesEditor::SpeedButton5Click);

    // makeGrid appends to m_layout, so these calls come after the method and trade rows to place
    // the grids below them.
    scopegrid = makeGrid("scopegrid", DSs, false, false);
    tradegrid = makeGrid("tradegrid", DSt, false, true);
    AScopeGrid = makeGrid("AScopeGrid", Dsas, true, false);
    ATradeGrid = makeGrid("ATradeGrid", DSat, true, true);
    for (DataSource *source : {DSs, Dsas, DSt, DSat})
        connect(source, &DataSource::dataChange, this, [this](orv::db::Field *field) {
            if (field)
                ValuesChanged(field);
        });
    // DepTbl is left out of this loop, so the many posts of a rebuild do not call RulesPosted; a
    // post through a grid cursor, including each row of a quick fill, does.
    for (Table *t : {Tbls, TblAs, Tblt, TblAt})
        t->afterPost = [this](orv::db::DataSet &) { RulesPosted(); };
    // The controls start hidden until a layout is shown for the chosen method.
    HideLayouts();
}

TDepRulesEditor::~TDepRulesEditor() = default;

// An aged grid edits three percentages and a plain one edits a single percentage. Both bind their
// first percentage to the Depreciation field, so the same stored value appears as "1st Year %" in
// one and "Depreciation %" in the other.
DataGrid *TDepRulesEditor::makeGrid(const char *name, DataSource *source, bool aged, bool trade)
{
    auto *grid = new DataGrid(this);
    grid->setObjectName(QLatin1String(name));
    grid->setTitleClickSorts(false);
    QList<GridColumn> columns;
    GridColumn title;
    title.fieldName = QStringLiteral("ScreenName");
    title.title = trade ? QStringLiteral("Subtrade/Category") : QStringLiteral("Scope");
    title.width = 28;
    // The name is copied from the scope or subtrade list when the rule is built, so it is shown
    // here but not edited.
    title.readOnly = true;
    columns << title;
    auto percent = [](const char *field, const char *caption) {
        GridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = QLatin1String(caption);
        c.width = 10;
        return c;
    };
    if (aged)
        columns << percent("Depreciation", "1st Year %") << percent("YearInc", "Add'l Year %")
                << percent("MaxDep", "Max %");
    else
        columns << percent("Depreciation", "Depreciation %");
    grid->setColumns(columns);
    grid->setDataSource(source);
    m_layout->addWidget(grid, 1);
    return grid;
}

// The group reports -1 when no radio is checked, and LayoutOf has to cope with that value.
int TDepRulesEditor::MethodIndex() const
{
    return MethodButtons->checkedId();
}

void TDepRulesEditor::SetMethodIndex(int index)
{
    if (index < 0) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // the moment it takes to clear the choice.
        MethodButtons->setExclusive(false);
        if (QAbstractButton *b = MethodButtons->checkedButton())
            b->setChecked(false);
        MethodButtons->setExclusive(true);
    } else if (QAbstractButton *b = MethodButtons->button(index)) {
        b->setChecked(true);
    }
    // Checking a radio from code does not send idClicked, so the handler is called here. It also
    // runs when the index was already chosen or matches no button.
    RGMethodClick();
}

// Gives a filter such as "EstimateID = 12" for owner field EstimateID and owner 12. It reads
// OwnerId on every call, so filters already set on cursors do not follow a later change of owner.
QString TDepRulesEditor::OwnerFilter() const
{
    return m_ownerField + QStringLiteral(" = ") + QString::number(OwnerId());
}

void TDepRulesEditor::OpenCursors()
{
    for (Table *t : {DepTbl, Tbls, TblAs, Tblt, TblAt, TradesTbl, SubtradeTbl, ScopesTbl})
        AbortIfFailed(SafeOpen(t, kMsgId));
    // Only the two scope cursors are filtered here; the trade cursors get their filter from
    // TradeLUChange, which needs a chosen trade.
    FilterScopeCursors();
    TradeLU->clear();
    for (TradesTbl->first(); !TradesTbl->eof(); TradesTbl->next())
        TradeLU->addItem(TradesTbl->fieldByName(QStringLiteral("Name"))->asString(),
                         TradesTbl->fieldByName(QStringLiteral("Trade"))->asInteger());
}

void TDepRulesEditor::CloseCursors()
{
    for (Table *t : {ScopesTbl, TradesTbl, SubtradeTbl})
        AbortIfFailed(SafeClose(t, kMsgId));
    for (Table *t : {DepTbl, Tbls, TblAs, Tblt, TblAt}) {
        // A row still being edited is posted before its cursor closes, so that the last typed
        // value is kept.
        AbortIfFailed(SafePost(t, kMsgId));
        if (t == TblAs)
            t->setFiltered(false);
        AbortIfFailed(SafeClose(t, kMsgId));
    }
}

// The grid cursors are posted before DepTbl, and cursors that are not in edit mode are left alone.
void TDepRulesEditor::PostCursors()
{
    for (Table *t : {TblAt, Tblt, TblAs, Tbls, DepTbl})
        if (IsInEditMode(t))
            AbortIfFailed(SafePost(t, kMsgId));
}

void TDepRulesEditor::HideLayouts()
{
    for (QWidget *w : std::initializer_list<QWidget *>{SpeedButton3, SpeedButton4, SpeedButton5, scopegrid, tradegrid,
                                                       AScopeGrid, ATradeGrid, TradeLabel, TradeLU})
        w->hide();
}

// This only shows controls and hides none, so HideLayouts must run first when switching from
// another layout.
void TDepRulesEditor::ShowLayout(Layout layout)
{
    switch (layout) {
    case Layout::None: return;
    case Layout::Scope: scopegrid->show(); return;
    case Layout::AgedScope: AScopeGrid->show(); return;
    case Layout::Trade:
    case Layout::AgedTrade:
        SpeedButton3->show();
        // The second and third buttons fill the yearly and maximum percentages, which the plain
        // trade grid does not have.
        if (layout == Layout::AgedTrade) {
            SpeedButton4->show();
            SpeedButton5->show();
        }
        (layout == Layout::Trade ? tradegrid : ATradeGrid)->show();
        TradeLabel->show();
        TradeLU->show();
        TradesTbl->first();
        if (TradeLU->count() > 0)
            TradeLU->setCurrentIndex(0);
        // Applies the filter for the first trade explicitly, because setCurrentIndex does not send
        // activated. Without this call the grid would keep its former filter.
        TradeLUChange();
        return;
    }
}

void TDepRulesEditor::FilterScopeCursors()
{
    for (Table *t : {Tbls, TblAs}) {
        t->setFilter(OwnerFilter());
        t->setFiltered(true);
    }
}

// Makes the grids read the rows that DepTbl has just deleted and appended, then sets the owner
// filter again on the scope cursors. The trade cursors keep the filter of the last chosen trade.
void TDepRulesEditor::RefreshGridCursors()
{
    for (Table *t : {Tbls, TblAs, Tblt, TblAt})
        t->refresh();
    FilterScopeCursors();
}

int TDepRulesEditor::CurrentTrade() const
{
    return TradeLU->currentIndex() < 0 ? -1 : TradeLU->currentData().toInt();
}

void TDepRulesEditor::TradeLUChange()
{
    // For owner field EstimateID, owner 12 and trade 3 this gives "(EstimateID = 12) and
    // (ScopeorTrade = 3)". With no trade chosen the number is -1.
    const QString filter = QStringLiteral("(%1) and (ScopeorTrade = %2)").arg(OwnerFilter()).arg(CurrentTrade());
    for (Table *t : {Tblt, TblAt}) {
        t->setFilter(filter);
        t->setFiltered(true);
    }
}

void TDepRulesEditor::DeleteOwnerRules(int msgId)
{
    const QString oldFilter = DepTbl->filter();
    const bool wasFiltered = DepTbl->filtered();
    DepTbl->refresh();
    // The owner filter is what confines the deletion to one owner, as the loop below deletes until
    // the cursor is empty.
    DepTbl->setFilter(OwnerFilter());
    DepTbl->setFiltered(true);
    {
        orv::db::BulkWrite batch(*DepTbl, 200);
        DepTbl->first();
        // There is no next() because a deleted row leaves the filtered set and the cursor comes to
        // rest on a remaining one; stepping as well would skip rows.
        while (!DepTbl->isEmpty()) {
            AbortIfFailed(SafeDelete(DepTbl, msgId));
            batch.rowDone();
        }
        batch.commit();
    }
    DepTbl->setFilter(oldFilter);
    DepTbl->setFiltered(wasFiltered);
}

// Adds one rule with zero percentages for the current owner. A scope rule passes -1 as its
// subtrade, while a trade rule passes the real trade and subtrade numbers.
void TDepRulesEditor::appendRule(int scopeOrTrade, int subtrade, const QString &screenName)
{
    AbortIfFailed(SafeAppend(DepTbl, kMsgId));
    DepTbl->fieldByName(m_ownerField)->setAsInteger(OwnerId());
    // Names are cut to 30 characters, so a 34-character name loses its last four.
    DepTbl->fieldByName(QStringLiteral("ScreenName"))->setAsString(screenName.left(30));
    DepTbl->fieldByName(QStringLiteral("ScopeOrTrade"))->setAsInteger(scopeOrTrade);
    DepTbl->fieldByName(QStringLiteral("Subtrade"))->setAsInteger(subtrade);
    for (const char *f : {"Depreciation", "YearInc", "MaxDep"})
        DepTbl->fieldByName(QLatin1String(f))->setAsFloat(0);
    AbortIfFailed(SafePost(DepTbl, kMsgId));
}

// The owner field is left out on purpose, so a rule can be copied between an estimate and a stored
// table. The caller puts the target into append or edit, sets its owner and posts it.
void TDepRulesEditor::CopyRuleValues(orv::db::DataSet &from, orv::db::DataSet &to)
{
    for (const char *f : {"ScreenName", "ScopeOrTrade", "Subtrade", "Depreciation", "YearInc", "MaxDep"})
        to.fieldByName(QLatin1String(f))->setValue(from.fieldByName(QLatin1String(f))->value());
}

// Replaces every rule of the owner with one zeroed row per scope, so percentages entered earlier
// are lost. DepTbl and ScopesTbl must be open.
void TDepRulesEditor::BuildScopeRules()
{
    DeleteOwnerRules();
    {
        orv::db::BulkWrite batch(*DepTbl, 200);
        for (ScopesTbl->first(); !ScopesTbl->eof(); ScopesTbl->next()) {
            appendRule(ScopesTbl->fieldByName(QStringLiteral("scopeindex"))->asInteger(), -1,
                       ScopesTbl->fieldByName(QStringLiteral("Screen"))->asString());
            batch.rowDone();
        }
        // The batch is committed and its block left before the grid cursors are refreshed.
        batch.commit();
    }
    RefreshGridCursors();
}

// Replaces the owner's rules with one zeroed row per subtrade, walking the subtrades of each trade
// in turn. A trade with two subtrades gives two rows, and a trade without subtrades gives none.
void TDepRulesEditor::BuildTradeRules()
{
    DeleteOwnerRules();
    {
        orv::db::BulkWrite batch(*DepTbl, 200);
        for (TradesTbl->first(); !TradesTbl->eof(); TradesTbl->next()) {
            const int trade = TradesTbl->fieldByName(QStringLiteral("trade"))->asInteger();
            SubtradeTbl->setFilter(QStringLiteral("trade = ") + QString::number(trade));
            SubtradeTbl->setFiltered(true);
            for (SubtradeTbl->first(); !SubtradeTbl->eof(); SubtradeTbl->next()) {
                appendRule(SubtradeTbl->fieldByName(QStringLiteral("trade"))->asInteger(),
                           SubtradeTbl->fieldByName(QStringLiteral("subtrade"))->asInteger(),
                           SubtradeTbl->fieldByName(QStringLiteral("name"))->asString());
                batch.rowDone();
            }
        }
        batch.commit();
        // Lifts the filter of the last trade so that later users of SubtradeTbl see the whole
        // list.
        SubtradeTbl->setFiltered(false);
    }
    RefreshGridCursors();
}

// Warns without changing or rejecting the value. Exactly 0 and 100 pass silently, 100.5 gives the
// first message and -1 the second; an empty field is skipped.
void TDepRulesEditor::WarnOfValue(orv::db::Field *field)
{
    if (field->isNull())
        return;
    const double value = field->asFloat();
    if (value > 100)
        orv::Messages().messageDlg(QStringLiteral("Depreciation value greater than 100% entered."),
                                   orv::MsgDlgType::Warning, orv::mbOK);
    else if (!(value >= 0))
        orv::Messages().messageDlg(QStringLiteral("Depreciation value less than 0% entered."),
                                   orv::MsgDlgType::Warning, orv::mbOK);
}

void TDepRulesEditor::ValuesChanged(orv::db::Field *field)
{
    static const QStringList percents = {QStringLiteral("Depreciation"), QStringLiteral("YearInc"),
                                         QStringLiteral("MaxDep")};
    // Other fields of the row, such as the name, also report changes and are ignored here.
    if (percents.contains(field->fieldName(), Qt::CaseInsensitive))
        WarnOfValue(field);
}

// Asks for one number and writes it to a field of every row the cursor shows. As the trade cursors
// are filtered, "all" means the subtrades of the chosen trade, not those of other trades.
void TDepRulesEditor::fillAll(const QString &prompt, const char *fieldName, Table *cursor)
{
    QString text;
    if (!orv::Messages().inputQuery(QStringLiteral("Quick Subtrade"), prompt, text))
        return;
    bool ok = false;
    // Surrounding spaces are accepted, but empty text or an entry like "10%" does not convert, and
    // the method ends without touching a row.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return;
    // Each row is posted before moving on. The fields written here are not part of the trade
    // filter, so a posted row stays in the set and the walk reaches each one.
    for (cursor->first(); !cursor->eof(); cursor->next()) {
        AbortIfFailed(SafeEdit(cursor, kMsgId));
        cursor->fieldByName(QLatin1String(fieldName))->setAsFloat(value);
        AbortIfFailed(SafePost(cursor, kMsgId));
    }
    cursor->first();
}

// Both trade layouts share this button and the Depreciation field, but each must fill through its
// own grid's cursor.
void TDepRulesEditor::SpeedButton3Click()
{
    if (LayoutOf(MethodIndex()) == Layout::Trade)
        fillAll(QStringLiteral("Enter Depreciation % for All Subtrades"), "Depreciation", Tblt);
    else if (LayoutOf(MethodIndex()) == Layout::AgedTrade)
        fillAll(QStringLiteral("Enter 1st Year % for All Subtrades"), "Depreciation", TblAt);
}

void TDepRulesEditor::SpeedButton4Click()
{
    // The layout is checked again because this method is public and can be called while its button
    // is hidden.
    if (LayoutOf(MethodIndex()) == Layout::AgedTrade)
        fillAll(QStringLiteral("Enter Yearly % for All Subtrades"), "YearInc", TblAt);
}

void TDepRulesEditor::SpeedButton5Click()
{
    if (LayoutOf(MethodIndex()) == Layout::AgedTrade)
        fillAll(QStringLiteral("Enter Maximum % for All Subtrades"), "MaxDep", TblAt);
}
