/*
 * Edits the depreciation rules of a single estimate and lets the user choose, on leaving, how its
 * line items are to be updated. Rule rows are written to the tables while the user works, but the
 * method flags and table name stay in members until SetFactors copies them to the estimate row.
 * After each edit RulesChanged compares the two sides, UpdateExitChoices offers the matching
 * exits, and BB_DoneClick turns the chosen one into a modal result. Store and Recall copy rules
 * between the estimate and the library of the cost database; Recall picks its table in the small
 * dialog at the end.
 */
#include "estimatesettings/Deplocal.h"

#include "areas/Listsave.h"
#include "controls/ModalRunner.h"
#include "estimate/DepreciationRules.h"
#include "estimatesettings/ScreenSupport.h"
#include "foundation/CommonData.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QCheckBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using orv::db::DataSet;
using orv::db::Table;

namespace {
constexpr int kMsgId = 999;
// Takes the place of a library table's name once the rules have been edited or rebuilt, and is
// also stored for the method None.
const QString kUserDefined = QStringLiteral("User Defined");

} // namespace

// Each result is one higher than in the library editor because index 0 is None here: scope with
// age is 3, not 2. Neither flag gives 2, Trade, so the flags alone cannot tell that an estimate
// has no rules; the constructor tests HasRules first.
int LocalMethodOfFlags(bool byScope, bool byAge)
{
    if (byScope)
        return byAge ? 3 : 1;
    return byAge ? 4 : 2;
}

TFLocalDepEdit *TFLocalDepEdit::CreateForEstimate(QWidget *owner, DataSet *estimate, const QString &claimFolder)
{
    return new TFLocalDepEdit(owner, estimate, claimFolder);
}

TFLocalDepEdit::TFLocalDepEdit(QWidget *owner, DataSet *estimate, const QString &claimFolder)
    : TDepRulesEditor(owner, QStringLiteral("EstimateID"), claimFolder,
                      DBRegistry ? DBRegistry->GetDatabaseDir() : QString(),
                      {QStringLiteral("None"), QStringLiteral("Scope"), QStringLiteral("Trade"),
                       QStringLiteral("Scope w/Age"), QStringLiteral("Trade w/Age")}),
      m_estimate(estimate), m_claimFolder(claimFolder)
{
    setObjectName(QStringLiteral("TFLocalDepEdit"));
    setWindowTitle(QStringLiteral("Local Depreciation Table Editor"));
    ResizeScaled(this, 640, 520);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("TopPanel"));
    auto *topLayout = new QGridLayout(top);
    RB1 = new QRadioButton(QStringLiteral("Exit"), top);
    RB2 = new QRadioButton(QStringLiteral("Update All Line Items in This Estimate and Exit"), top);
    RB3 = new QRadioButton(QStringLiteral("Update All Items, Prompt For Overridden Items and Exit"), top);
    RB4 = new QRadioButton(QStringLiteral("Update Only Line Items Not Overridden and Exit"), top);
    const char *names[] = {"RB1", "RB2", "RB3", "RB4"};
    int row = 0;
    for (QRadioButton *rb : {RB1, RB2, RB3, RB4}) {
        rb->setObjectName(QLatin1String(names[row]));
        topLayout->addWidget(rb, row++, 0);
    }
    BB_Done = new QPushButton(QStringLiteral("Done"), top);
    BB_Done->setObjectName(QStringLiteral("BB_Done"));
    BB_Done->setToolTip(QStringLiteral("Accept Current Data and Exit"));
    BB_Help = new QPushButton(QStringLiteral("Help"), top);
    BB_Help->setObjectName(QStringLiteral("BB_Help"));
    SpeedButton1 = new QPushButton(QStringLiteral("Recall Table"), top);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Recall a Stored Table"));
    SpeedButton2 = new QPushButton(QStringLiteral("Store Table"), top);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setToolTip(QStringLiteral("Store Current Table for Later Use"));
    topLayout->addWidget(BB_Done, 0, 1);
    topLayout->addWidget(BB_Help, 1, 1);
    topLayout->addWidget(SpeedButton2, 2, 1);
    topLayout->addWidget(SpeedButton1, 3, 1);
    auto *ageLabel = new QLabel(QStringLiteral("Economic Age:"), top);
    DBEdit1 = new QLineEdit(top);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    topLayout->addWidget(ageLabel, 4, 0, Qt::AlignRight);
    topLayout->addWidget(DBEdit1, 4, 1);
    m_layout->insertWidget(0, top);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &TFLocalDepEdit::Timer1Timer);
    connect(BB_Done, &QPushButton::clicked, this, &TFLocalDepEdit::BB_DoneClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFLocalDepEdit::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFLocalDepEdit::SpeedButton2Click);
    connect(CBMatOnly, &QCheckBox::toggled, this, &TFLocalDepEdit::CBMatOnlyClick);
    ATradeGrid->installEventFilter(this);

    // The creation steps.
    Loading = true;
    RulesEdited = false;
    // OwnerId returns this id, so it is read before the cursors are opened and filtered.
    m_estimateId = estimate->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    TableName = estimate->fieldByName(QStringLiteral("DepTableName"))->asString();
    m_contents = !IsNotContentsEstimateRow(estimate);
    CBMatOnly->setVisible(!m_contents);
    OpenCursors();
    DepTbl->setFilter(OwnerFilter());
    DepTbl->setFiltered(true);
    HasRules = !DepTbl->isEmpty();
    {
        // Opened just long enough to learn whether the estimate has line items; the three update
        // choices are offered only if it has.
        Table repairs(claimFolder, QStringLiteral("Repairs.db"));
        AbortIfFailed(SafeOpen(&repairs, 2202));
        repairs.setFilter(QStringLiteral("Estimate = ") + QString::number(m_estimateId));
        repairs.setFiltered(true);
        HasLineItems = !repairs.isEmpty();
        AbortIfFailed(SafeClose(&repairs, 2203));
    }
    RB1->setChecked(true);
    for (QRadioButton *rb : {RB2, RB3, RB4})
        rb->setEnabled(false);
    // Together with the flags read next, this is the starting state: the members equal the
    // estimate row, so RulesChanged finds no difference until something is edited.
    HadRulesAtStart = HasRules;
    ByScope = estimate->fieldByName(QStringLiteral("DepByScope"))->asBoolean();
    ByAge = estimate->fieldByName(QStringLiteral("DepByAge"))->asBoolean();
    MatOnly = estimate->fieldByName(QStringLiteral("DepMatOnly"))->asBoolean();
    setAgeEditEnabled(false);
    if (HasRules) {
        const bool matOnly = MatOnly;
        CBMatOnly->setEnabled(true);
        CBMatOnly->setChecked(matOnly);
        MatOnly = matOnly;
        const int index = LocalMethodOfFlags(ByScope, ByAge);
        SetMethodIndex(index);
        // Methods 3 and 4 are the aged ones, which need the Economic Age box; in a contents
        // estimate it stays disabled.
        if ((index == 3 || index == 4) && !m_contents)
            setAgeEditEnabled(true);
    } else {
        CBMatOnly->setEnabled(false);
        SetMethodIndex(0);
    }
    auto *dsLEst = new orv::dataui::DataSource(estimate, this);
    dsLEst->setObjectName(QStringLiteral("DS_LEst"));
    // Economic Age is edited straight in the estimate row through this link. Unlike the flags it
    // does not wait for SetFactors, and RulesChanged does not look at it.
    orv::dataui::linkLineEdit(DBEdit1, dsLEst, QStringLiteral("EconomicAge"));
    TimerBusy = false;
    Loading = false;
    setProperty("helpContext", GetHelpTopic(QStringLiteral("Local Depreciation KVW")));
}

TFLocalDepEdit::~TFLocalDepEdit() = default;

int TFLocalDepEdit::OwnerId() const
{
    return m_estimateId;
}

TDepRulesEditor::Layout TFLocalDepEdit::LayoutOf(int index) const
{
    static const Layout layouts[] = {Layout::None, Layout::Scope, Layout::Trade, Layout::AgedScope, Layout::AgedTrade};
    return index >= 0 && index < 5 ? layouts[index] : Layout::None;
}

void TFLocalDepEdit::setAgeEditEnabled(bool enabled)
{
    DBEdit1->setEnabled(enabled);
    PaintEntryBox(DBEdit1, enabled);
}

// Brings flags, rule rows and visible layout in line with the method index. With Loading set,
// stored rows are only filtered into view; otherwise they are rebuilt. Index 0 deletes the rows
// even while Loading, which does no harm in the constructor because it selects 0 only when there
// are none.
void TFLocalDepEdit::RGMethodClick()
{
    // Rebuilding throws away every entered rule, so a click of the method group asks first
    // and a No leaves the method and the rules as they were.
    if (!Loading && HasRules &&
        orv::Messages().messageDlg(
            QStringLiteral("Changing the method replaces the depreciation rules of this estimate. Continue?"),
            orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes) {
        // AppliedMethod still names the method whose rules are in place, so its button is checked
        // again.
        if (QAbstractButton *previous = MethodButtons->button(AppliedMethod))
            previous->setChecked(true);
        return;
    }
    HideLayouts();
    PostCursors();
    CBMatOnly->setEnabled(true);
    const int index = MethodIndex();
    const Layout layout = LayoutOf(index);
    if (index == 0) {
        ByScope = ByAge = HasRules = false;
        CBMatOnly->setChecked(false);
        CBMatOnly->setEnabled(false);
        if (!m_contents)
            setAgeEditEnabled(false);
        // The rules are deleted here and not on Done, whichever exit is chosen later.
        DeleteOwnerRules();
        RefreshGridCursors();
    } else if (layout == Layout::Scope || layout == Layout::AgedScope || layout == Layout::Trade ||
               layout == Layout::AgedTrade) {
        const bool scope = layout == Layout::Scope || layout == Layout::AgedScope;
        const bool aged = layout == Layout::AgedScope || layout == Layout::AgedTrade;
        HasRules = true;
        ByScope = scope;
        ByAge = aged;
        if (!m_contents)
            setAgeEditEnabled(aged);
        if (Loading) {
            FilterScopeCursors();
        } else {
            if (scope)
                BuildScopeRules();
            else
                BuildTradeRules();
            // The rules were replaced by zeroed rows: that is an edit of the rules, so the
            // update choices must be offered even when the method ends where it began.
            RulesEdited = true;
            TableName = kUserDefined;
        }
        ShowLayout(layout);
    }
    // Moves on only after the rules match the new method, so that a later No can return to it.
    AppliedMethod = index;
    UpdateExitChoices();
}

// Each start begins the 250 ms wait again, so a run of quick changes leads to one pass of
// Timer1Timer after the last of them, outside the field's own change notice.
void TFLocalDepEdit::ValuesChanged(orv::db::Field *field)
{
    TDepRulesEditor::ValuesChanged(field);
    Timer1->start();
}

// Return or Enter in the aged trade grid starts the same delayed post. The event is still handed
// to the base filter, so this code does not swallow the key.
bool TFLocalDepEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ATradeGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            Timer1->start();
    }
    return TDepRulesEditor::eventFilter(watched, event);
}

// A QTimer repeats, so it is stopped by hand to give one pass per start. TimerBusy turns away a
// second call while the first is still at work.
void TFLocalDepEdit::Timer1Timer()
{
    if (TimerBusy)
        return;
    TimerBusy = true;
    Timer1->stop();
    if (IsInEditMode(TblAt))
        SafePost(TblAt, kMsgId);
    UpdateExitChoices();
    TimerBusy = false;
}

// Edited rules no longer match the library table they may have come from, so the name falls back
// to User Defined. RulesEdited is not cleared again while the dialog lives: typing an old value
// back still counts as an edit.
void TFLocalDepEdit::RulesPosted()
{
    RulesEdited = true;
    TableName = kUserDefined;
    UpdateExitChoices();
}

// Connected to toggled, so it also runs when code changes the state of the box, not just for the
// user's clicks.
void TFLocalDepEdit::CBMatOnlyClick()
{
    MatOnly = CBMatOnly->isChecked();
    UpdateExitChoices();
}

// Going from rules to none, or the other way, is a change in itself. With no rules before or now,
// the flags and RulesEdited are ignored: choosing Scope sets RulesEdited, but going back to None
// makes HasRules false again, equal to HadRulesAtStart, and the answer is false. Otherwise the
// flags are compared with the estimate row as it stands now, and RulesEdited catches changed
// values under unchanged flags.
bool TFLocalDepEdit::RulesChanged() const
{
    if (HasRules != HadRulesAtStart)
        return true;
    if (!HasRules)
        return false;
    if (m_estimate->fieldByName(QStringLiteral("DepByAge"))->asBoolean() != ByAge ||
        m_estimate->fieldByName(QStringLiteral("DepByScope"))->asBoolean() != ByScope ||
        m_estimate->fieldByName(QStringLiteral("DepMatOnly"))->asBoolean() != MatOnly)
        return true;
    return RulesEdited;
}

// After a change with line items RB1 is off and RB4, which spares overridden items, is
// preselected. After a change without line items just RB1 is left, as there is nothing to update.
// A call also resets the selection, so a choice the user made before a further edit is replaced.
void TFLocalDepEdit::UpdateExitChoices()
{
    if (Loading && !RB1)
        return;
    if (RulesChanged()) {
        RB1->setText(QStringLiteral("Accept New Factors and Exit"));
        RB1->setEnabled(!HasLineItems);
        for (QRadioButton *rb : {RB2, RB3, RB4})
            rb->setEnabled(HasLineItems);
        (HasLineItems ? RB4 : RB1)->setChecked(true);
    } else {
        RB1->setText(QStringLiteral("Exit"));
        RB1->setEnabled(true);
        RB1->setChecked(true);
        for (QRadioButton *rb : {RB2, RB3, RB4})
            rb->setEnabled(false);
    }
}

// Afterwards the flags in the estimate row equal the members, so RulesChanged may turn false; a
// caller that depends on its answer must ask before calling this.
void TFLocalDepEdit::SetFactors()
{
    AbortIfFailed(SafeEdit(m_estimate, 2209));
    // None has no library table behind it, so whatever TableName still holds is not stored.
    m_estimate->fieldByName(QStringLiteral("DepTableName"))->setAsString(MethodIndex() != 0 ? TableName : kUserDefined);
    m_estimate->fieldByName(QStringLiteral("DepByScope"))->setAsBoolean(ByScope);
    m_estimate->fieldByName(QStringLiteral("DepByAge"))->setAsBoolean(ByAge);
    m_estimate->fieldByName(QStringLiteral("DepMatOnly"))->setAsBoolean(MatOnly);
    AbortIfFailed(SafePost(m_estimate, 2210));
}

// No line item is changed here; the modal result tells the caller which choice was made: mrOk for
// RB2, mrNo for RB3, mrYes for RB4. RB1 ends with mrCancel even when it has just saved new
// factors, so mrCancel does not mean that the edits were discarded. An update choice with nothing
// changed also ends with mrCancel.
void TFLocalDepEdit::BB_DoneClick()
{
    if (RB1->isChecked()) {
        if (RulesChanged())
            SetFactors();
        done(orv::mrCancel);
        return;
    }
    int result = 0;
    if (RB2->isChecked())
        result = orv::mrOk;
    else if (RB3->isChecked())
        result = orv::mrNo;
    else if (RB4->isChecked())
        result = orv::mrYes;
    if (result == 0)
        return;
    if (RulesChanged()) {
        SetFactors();
        done(result);
    } else {
        done(orv::mrCancel);
    }
}

void TFLocalDepEdit::FormShow()
{
    DisableSystemClose(this);
    if (m_contents)
        setAgeEditEnabled(false);
}

// The timer goes first, since a later tick would work on rule cursors that are already closed.
void TFLocalDepEdit::FormClose()
{
    Timer1->stop();
    CloseCursors();
}

// Callers use DBRegistry without testing it, so a true answer also promises that it is not null.
// The message tells a database chosen without a GMT from no choice at all.
bool TFLocalDepEdit::costDatabaseChosen() const
{
    if (DBRegistry && DBRegistry->Selected)
        return true;
    orv::Messages().messageDlg(DBRegistry && DBRegistry->DatabaseSelected
                                   ? QStringLiteral("A GMT For Selected Database Must Be Chosen")
                                   : QStringLiteral("A Database and GMT Must Be Chosen"),
                               orv::MsgDlgType::Information, orv::mbOK);
    return false;
}

void TFLocalDepEdit::CopyRulesToStore(int tableId)
{
    // The rules are read below through a second cursor, so a row still under edit in DepTbl must
    // be posted first or its new values would be missed.
    AbortIfFailed(SafePost(DepTbl, kMsgId));
    Table store(DBRegistry->GetDatabaseDir(), QStringLiteral("Deps.db"));
    Table rules(m_claimFolder, QStringLiteral("deps.db"));
    SafeCloseScope closeStore(&store);
    SafeCloseScope closeRules(&rules);
    AbortIfFailed(SafeOpen(&store, kMsgId));
    store.setFilter(QStringLiteral("TableID = ") + QString::number(tableId));
    store.setFiltered(true);
    orv::db::BulkWrite batch(store, 200);
    store.first();
    // Each delete takes a row out of the filtered set, so the loop needs no next() and ends when
    // no rule of this table remains. Without it, storing over an existing table would add to its
    // old rules instead of replacing them.
    while (!store.isEmpty()) {
        AbortIfFailed(SafeDelete(&store, kMsgId));
        batch.rowDone();
    }
    AbortIfFailed(SafeOpen(&rules, kMsgId));
    rules.setFilter(OwnerFilter());
    rules.setFiltered(true);
    for (rules.first(); !rules.eof(); rules.next()) {
        AbortIfFailed(SafeAppend(&store, kMsgId));
        store.fieldByName(QStringLiteral("TableID"))->setAsInteger(tableId);
        CopyRuleValues(rules, store);
        AbortIfFailed(SafePost(&store, kMsgId));
        batch.rowDone();
    }
    batch.commit();
}

// A new name appends a library table; a name picked from the list has its flags and rules
// overwritten without a further question.
void TFLocalDepEdit::SpeedButton2Click()
{
    if (!costDatabaseChosen())
        return;
    Table tables(DBRegistry->GetDatabaseDir(), QStringLiteral("DepTable.db"));
    SafeCloseScope closeTables(&tables);
    AbortIfFailed(SafeOpen(&tables, kMsgId));
    TListSaveForm list(this);
    list.setWindowTitle(QStringLiteral("Depreciation table Save"));
    list.cb->setEditable(true);
    list.cb->clear();
    for (tables.first(); !tables.eof(); tables.next())
        list.cb->addItem(tables.fieldByName(QStringLiteral("TableName"))->asString());
    // A combo box selects the first item added to it. Index and text are cleared so that accepting
    // at once does not overwrite that table.
    list.cb->setCurrentIndex(-1);
    list.cb->setEditText(QString());
    if (list.cb->count() == 0) {
        list.Message1->setText(QStringLiteral("Enter a New Name for this Table."));
        list.Message2->setText(QString());
    } else {
        list.Message1->setText(QStringLiteral("Enter a Name for this Table,"));
        list.Message2->setText(QStringLiteral("or choose one from the list."));
    }
    if (orv::controls::ShowModal(list) != QDialog::Accepted)
        return;
    const QString text = list.cb->currentText();
    const int index = list.cb->currentIndex();
    // Typing in an editable combo box can leave the old index in place, so the text must match as
    // well. Pick Roof, then type Roof 2: the index may still point to Roof, but the differing text
    // asks for a new table.
    const bool chosen = index >= 0 && list.cb->itemText(index) == text;
    if (!chosen) {
        if (text.isEmpty()) {
            orv::Messages().messageDlg(QStringLiteral("Tables Must Be Named."), orv::MsgDlgType::Information, orv::mbOK);
        } else {
            AbortIfFailed(SafeAppend(&tables, kMsgId));
            tables.fieldByName(QStringLiteral("TableName"))->setAsString(text.left(40));
            tables.fieldByName(QStringLiteral("ByScope"))->setAsBoolean(ByScope);
            tables.fieldByName(QStringLiteral("ByAge"))->setAsBoolean(ByAge);
            tables.fieldByName(QStringLiteral("MaterialOnly"))->setAsBoolean(MatOnly);
            AbortIfFailed(SafePost(&tables, kMsgId));
            TableName = text.left(40);
            // lastAutoinc supplies the id of the row just posted, under which the rules are then
            // stored.
            CopyRulesToStore(int(tables.lastAutoinc()));
        }
    } else {
        bool found = false;
        // The combo box holds names without ids, so the row is found by walking the table; the
        // first one of that name is taken.
        for (tables.first(); !tables.eof(); tables.next())
            if (tables.fieldByName(QStringLiteral("TableName"))->asString() == text) {
                found = true;
                break;
            }
        if (!found) {
            DebugError(QStringLiteral("Dep. Table MiniDB Error - Call ORVANE"));
        } else {
            AbortIfFailed(SafeEdit(&tables, kMsgId));
            tables.fieldByName(QStringLiteral("ByScope"))->setAsBoolean(ByScope);
            tables.fieldByName(QStringLiteral("ByAge"))->setAsBoolean(ByAge);
            tables.fieldByName(QStringLiteral("MaterialOnly"))->setAsBoolean(MatOnly);
            AbortIfFailed(SafePost(&tables, kMsgId));
            TableName = text;
            CopyRulesToStore(tables.fieldByName(QStringLiteral("TableID"))->asInteger());
        }
    }
    SetFactors();
}

// Nothing is touched until a table is picked and, if a method is set, its replacement confirmed.
// The rest keeps a fixed order: flags and method, delete, copy, and a refresh of the grids once
// the new rows are in.
void TFLocalDepEdit::SpeedButton1Click()
{
    if (!costDatabaseChosen())
        return;
    Table tables(DBRegistry->GetDatabaseDir(), QStringLiteral("DepTable.db"));
    SafeCloseScope closeTables(&tables);
    AbortIfFailed(SafeOpen(&tables, kMsgId));
    if (tables.isEmpty()) {
        orv::Messages().messageDlg(QStringLiteral("No depreciation tables exist for chosen database."),
                                   orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    TDLGOpenBox picker(this);
    picker.PrepareForDepTables(&tables);
    if (orv::controls::ShowModal(picker) != orv::mrOk)
        return;
    // Filling the picker ran this cursor to its end, so findKey puts it back on the chosen row
    // before the name and flags are read.
    if (picker.ChosenTableID < 0 || !tables.findKey({picker.ChosenTableID}))
        return;
    const QString name = tables.fieldByName(QStringLiteral("TableName"))->asString();
    if (MethodIndex() != 0 &&
        orv::Messages().messageDlg(QStringLiteral("Replace with [") + name + QStringLiteral("]"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    TableName = name;
    ByScope = tables.fieldByName(QStringLiteral("ByScope"))->asBoolean();
    ByAge = tables.fieldByName(QStringLiteral("ByAge"))->asBoolean();
    const bool matOnly = tables.fieldByName(QStringLiteral("MaterialOnly"))->asBoolean();
    // The stored rules replace whatever the method would build, so the method is only
    // selected here, not rebuilt.
    Loading = true;
    // Loading also silences the question in RGMethodClick, which the user has already answered
    // above.
    SetMethodIndex(LocalMethodOfFlags(ByScope, ByAge));
    Loading = false;
    CBMatOnly->setChecked(matOnly);
    // toggled is emitted only when the state of the box changes, so MatOnly is set directly as
    // well.
    MatOnly = matOnly;
    // The old rows must go before the copy starts, or the delete would take the recalled ones with
    // them.
    DeleteOwnerRules();
    {
        Table store(DBRegistry->GetDatabaseDir(), QStringLiteral("Deps.db"));
        SafeCloseScope closeStore(&store);
        AbortIfFailed(SafeOpen(&store, kMsgId));
        store.setFilter(QStringLiteral("TableID = ") + QString::number(picker.ChosenTableID));
        store.setFiltered(true);
        orv::db::BulkWrite batch(*DepTbl, 200);
        for (store.first(); !store.eof(); store.next()) {
            AbortIfFailed(SafeAppend(DepTbl, kMsgId));
            // Library rules are keyed by TableID, those of a claim by EstimateID, so the owner is
            // set here and not copied from the stored row.
            DepTbl->fieldByName(QStringLiteral("EstimateID"))->setAsInteger(m_estimateId);
            CopyRuleValues(store, *DepTbl);
            AbortIfFailed(SafePost(DepTbl, kMsgId));
            batch.rowDone();
        }
        batch.commit();
    }
    HasRules = true;
    RulesEdited = true;
    UpdateExitChoices();
    RefreshGridCursors();
}

// ---------------------------------------------------------------- TDLGOpenBox

TDLGOpenBox::TDLGOpenBox(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TDLGOpenBox"));
    setFixedWidth(400);
    auto *layout = new QVBoxLayout(this);
    CabinetList = new QListWidget(this);
    CabinetList->setObjectName(QStringLiteral("CabinetList"));
    layout->addWidget(CabinetList);
    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    DeleteBtn = new QPushButton(QStringLiteral("Delete"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    DeleteBtn->hide();
    for (QPushButton *b : {OKBtn, CancelBtn, HelpBtn, DeleteBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TDLGOpenBox::OKBtnClick);
    connect(CabinetList, &QListWidget::itemDoubleClicked, this, &TDLGOpenBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    m_helpContext = GetHelpTopic(QStringLiteral("Cabinet Open KVW"));
    setProperty("helpContext", m_helpContext);
}

// Walks the caller's cursor and leaves it at the end, so the caller has to reposition it. The
// first entry is preselected to let OK work at once; a null or empty table leaves the list empty.
void TDLGOpenBox::PrepareForDepTables(DataSet *depTables)
{
    setWindowTitle(QStringLiteral("Choose Depreciation Table"));
    m_tables = depTables;
    CabinetList->clear();
    if (!m_tables)
        return;
    for (m_tables->first(); !m_tables->eof(); m_tables->next()) {
        auto *item = new QListWidgetItem(m_tables->fieldByName(QStringLiteral("Tablename"))->asString(), CabinetList);
        item->setData(Qt::UserRole, m_tables->fieldByName(QStringLiteral("TableID"))->asInteger());
    }
    if (CabinetList->count() > 0)
        CabinetList->setCurrentRow(0);
}

void TDLGOpenBox::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    QDialog::showEvent(event);
}

// With nothing selected the dialog stays open. ChosenTableID is set before done because the caller
// reads it when the modal run returns.
void TDLGOpenBox::OKBtnClick()
{
    QListWidgetItem *item = CabinetList->currentItem();
    if (!item)
        return;
    ChosenTableID = item->data(Qt::UserRole).toInt();
    done(orv::mrOk);
}
