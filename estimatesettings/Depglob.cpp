/*
 * Edits the named depreciation tables of a cost database: a list picks the table, and the rest of
 * the dialog shows its name, method and rules. The current row of DepTables decides which table is
 * saved or deleted, so LBTablesClick saves the table being left before it moves the cursor.
 * SaveCurrentDepTable writes the controls to whatever row the cursor is on; code that has moved
 * the cursor itself therefore sets CurrentTableID to -1 before it selects a list row. Loading
 * tells RGMethodClick whether a method is merely being shown or was chosen by the user, which
 * rebuilds the rules.
 */
#include "estimatesettings/Depglob.h"

#include "estimatesettings/ScreenSupport.h"
#include "foundation/CommonData.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using orv::db::Table;

namespace {
constexpr int kMsgId = 999;
} // namespace

// The result is a position in the caption list given to the base constructor and in the array of
// LayoutOf, so all three must keep one order. SaveCurrentDepTable holds the reverse mapping:
// method 2 is stored as ByScope true and ByAge true, which comes back here as 2.
int LibraryMethodOfFlags(bool byScope, bool byAge)
{
    if (byScope)
        return byAge ? 2 : 0;
    return byAge ? 3 : 1;
}

TFGlobalDepEdit *TFGlobalDepEdit::CreateForDatabase(QWidget *owner, const QString &databaseFolder)
{
    return new TFGlobalDepEdit(owner, databaseFolder);
}

TFGlobalDepEdit::TFGlobalDepEdit(QWidget *owner, const QString &databaseFolder)
    : TDepRulesEditor(owner, QStringLiteral("TableID"), databaseFolder, databaseFolder,
                      {QStringLiteral("By Scope"), QStringLiteral("By Trade"), QStringLiteral("By Scope w/Age"),
                       QStringLiteral("By Trade w/Age")})
{
    setObjectName(QStringLiteral("TFGlobalDepEdit"));
    setWindowTitle(QStringLiteral("Depreciation Table Editor"));
    ResizeScaled(this, 760, 520);
    DepTables = new Table(databaseFolder, QStringLiteral("DepTable.db"), this);
    DepTables->setObjectName(QStringLiteral("DepTables"));

    auto *top = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        if (hint)
            b->setToolTip(QLatin1String(hint));
        top->addWidget(b);
        return b;
    };
    SBExit = button("SBExit", "Done", "Close Dialog");
    SBCopy = button("SBCopy", "Copy Dep", "Copy Selected Depreciation Table");
    SBNew = button("SBNew", "New Dep", "Add New Depreciation Table");
    SBDelete = button("SBDelete", "Del Dep", "Delete Selected Depreciation Table");
    HelpBtn = button("HelpBtn", "Help", nullptr);
    top->addStretch(1);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Table Name"), this));
    ename = new QLineEdit(this);
    ename->setObjectName(QStringLiteral("ename"));
    auto *wwDataSource1 = new orv::dataui::DataSource(DepTables, this);
    wwDataSource1->setObjectName(QStringLiteral("wwDataSource1"));
    auto *nameLink = orv::dataui::linkLineEdit(ename, wwDataSource1, QStringLiteral("tablename"));
    nameRow->addWidget(ename, 1);
    auto *panel = new QGroupBox(QStringLiteral("Tables"), this);
    panel->setObjectName(QStringLiteral("TablesPanel"));
    auto *panelLayout = new QVBoxLayout(panel);
    LBTables = new QListWidget(panel);
    LBTables->setObjectName(QStringLiteral("LBTables"));
    panelLayout->addWidget(LBTables);
    m_layout->insertLayout(0, nameRow);
    m_layout->insertLayout(0, top);
    // The list of tables sits left of the editing part.
    auto *outer = new QHBoxLayout;
    outer->addWidget(panel);
    auto *right = new QWidget(this);
    right->setLayout(m_layout);
    outer->addWidget(right, 1);
    // Qt refuses to install a layout on a widget that still has one, so any layout left on the
    // dialog must go before outer is set. m_layout already belongs to the right-hand widget at
    // this point.
    delete layout();
    setLayout(outer);
    TradeLabel->setText(QStringLiteral("Trade/Classification"));

    connect(SBExit, &QPushButton::clicked, this, &TFGlobalDepEdit::SBExitClick);
    connect(SBCopy, &QPushButton::clicked, this, &TFGlobalDepEdit::SBCopyClick);
    connect(SBNew, &QPushButton::clicked, this, &TFGlobalDepEdit::SBNewClick);
    connect(SBDelete, &QPushButton::clicked, this, &TFGlobalDepEdit::SBDeleteClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TFGlobalDepEdit::HelpBtnClick);
    // itemClicked comes from a click and not from setCurrentRow, so code that selects a row calls
    // LBTablesClick itself.
    connect(LBTables, &QListWidget::itemClicked, this, [this] { LBTablesClick(); });
    connect(nameLink, &orv::dataui::FieldLink::exited, this, &TFGlobalDepEdit::ENameChange);

    // 1. to 6.
    CBMatOnly->setVisible(!(DBRegistry && DBRegistry->SelectedKind.compare(QStringLiteral("CONTENTS"), Qt::CaseInsensitive) == 0));
    CurrentTableID = -1;
    Loading = true;
    AbortIfFailed(SafeOpen(DepTables, 2103));
    for (DepTables->first(); !DepTables->eof(); DepTables->next())
        addEntry(DepTables->fieldByName(QStringLiteral("TableName"))->asString(),
                 DepTables->fieldByName(QStringLiteral("TableID"))->asInteger());
    OpenCursors();
    if (LBTables->count() == 0) {
        EnableTableControls(false);
    } else {
        EnableTableControls(true);
        LBTables->setCurrentRow(0);
        LBTablesClick();
    }
    Loading = false;
    m_helpContext = GetHelpTopic(QStringLiteral("Depreciation Screen"));
    setProperty("helpContext", m_helpContext);
}

TFGlobalDepEdit::~TFGlobalDepEdit() = default;

// Answers from the cursor and not from CurrentTableID, so the owner changes the moment DepTables
// moves. A closed or empty table has no owner, which -1 reports.
int TFGlobalDepEdit::OwnerId() const
{
    if (!DepTables->active() || DepTables->isEmpty())
        return -1;
    return DepTables->fieldByName(QStringLiteral("TableID"))->asInteger();
}

TDepRulesEditor::Layout TFGlobalDepEdit::LayoutOf(int index) const
{
    static const Layout layouts[] = {Layout::Scope, Layout::Trade, Layout::AgedScope, Layout::AgedTrade};
    return index >= 0 && index < 4 ? layouts[index] : Layout::None;
}

void TFGlobalDepEdit::addEntry(const QString &name, int id)
{
    // The list is passed as parent, which appends the item. The id travels with it because nothing
    // here keeps names unique; LBTablesClick looks the table up by id alone.
    auto *item = new QListWidgetItem(name, LBTables);
    item->setData(Qt::UserRole, id);
}

void TFGlobalDepEdit::EnableTableControls(bool enabled)
{
    ename->setEnabled(enabled);
    PaintEntryBox(ename, enabled);
    // The New button is left out, since an empty library must still accept its first table. The
    // list type is spelled out because the pointers have different widget types.
    for (QWidget *w : std::initializer_list<QWidget *>{CBMatOnly, RGMethod, SBDelete, SBCopy})
        w->setEnabled(enabled);
}

// Order matters here: the old table is saved while the cursor still stands on its row, then the
// cursor moves, and only then is the method set from the new row. Without a selected item the
// controls stay disabled.
void TFGlobalDepEdit::LBTablesClick()
{
    EnableTableControls(false);
    QListWidgetItem *item = LBTables->currentItem();
    if (!item)
        return;
    EnableTableControls(true);
    const int id = item->data(Qt::UserRole).toInt();
    if (id == CurrentTableID)
        return;
    if (CurrentTableID >= 0)
        SaveCurrentDepTable();
    CurrentTableID = id;
    Loading = true;
    // SBNewClick arrives with the row in edit mode and CurrentTableID at -1, which skips the save
    // above, so the row has to be posted here before findKey moves the cursor.
    AbortIfFailed(SafePost(DepTables, 2122));
    if (DepTables->findKey({id})) {
        // Clearing the method first makes the index change even when both tables use the same one,
        // for example 0, -1, 0.
        SetMethodIndex(-1);
        CBMatOnly->setChecked(DepTables->fieldByName(QStringLiteral("MaterialOnly"))->asBoolean());
        SetMethodIndex(LibraryMethodOfFlags(DepTables->fieldByName(QStringLiteral("ByScope"))->asBoolean(),
                                            DepTables->fieldByName(QStringLiteral("ByAge"))->asBoolean()));
        AbortIfFailed(SafeEdit(DepTables, 2122));
    }
    Loading = false;
}

// Pending rule edits are posted before anything is hidden or rebuilt. During Loading the stored
// rows are kept and the scope cursors only filtered; a method chosen by the user rebuilds the
// rules instead. A cleared method, -1, stops after the post.
void TFGlobalDepEdit::RGMethodClick()
{
    PostCursors();
    const int index = MethodIndex();
    if (index < 0)
        return;
    HideLayouts();
    const Layout layout = LayoutOf(index);
    if (layout == Layout::Scope || layout == Layout::AgedScope) {
        if (Loading)
            FilterScopeCursors();
        else
            BuildScopeRules();
    } else if (!Loading) {
        BuildTradeRules();
    }
    ShowLayout(layout);
}

// Does not check that the cursor row is the table the controls were filled from, so callers must
// save before they move the cursor. Afterwards the row is posted and no longer in edit mode.
void TFGlobalDepEdit::SaveCurrentDepTable()
{
    if (!DepTables->active() || DepTables->isEmpty())
        return;
    if (!IsInEditMode(DepTables))
        AbortIfFailed(SafeEdit(DepTables, 2128));
    // A name still being typed may not have reached the field yet, so the link pushes it into the
    // record before the post.
    if (auto *link = ename->findChild<orv::dataui::FieldLink *>(); link && link->modified())
        link->updateRecord();
    DepTables->fieldByName(QStringLiteral("MaterialOnly"))->setAsBoolean(CBMatOnly->isChecked());
    // A cleared method matches no case and leaves the stored flags as they are.
    switch (MethodIndex()) {
    case 0: DepTables->fieldByName(QStringLiteral("ByScope"))->setAsBoolean(true);
            DepTables->fieldByName(QStringLiteral("ByAge"))->setAsBoolean(false); break;
    case 1: DepTables->fieldByName(QStringLiteral("ByScope"))->setAsBoolean(false);
            DepTables->fieldByName(QStringLiteral("ByAge"))->setAsBoolean(false); break;
    case 2: DepTables->fieldByName(QStringLiteral("ByScope"))->setAsBoolean(true);
            DepTables->fieldByName(QStringLiteral("ByAge"))->setAsBoolean(true); break;
    case 3: DepTables->fieldByName(QStringLiteral("ByScope"))->setAsBoolean(false);
            DepTables->fieldByName(QStringLiteral("ByAge"))->setAsBoolean(true); break;
    default: break;
    }
    AbortIfFailed(SafePost(DepTables, 2128));
    for (Table *t : {DepTbl, Tbls, TblAs, Tblt, TblAt})
        AbortIfFailed(SafePost(t, kMsgId));
}

// A new table starts as By Scope, method 0, with freshly built scope rules. Cancelling the prompt
// returns before anything is saved or added.
void TFGlobalDepEdit::SBNewClick()
{
    QString name = QStringLiteral("Untitled Table");
    if (!orv::Messages().inputQuery(QStringLiteral("New Depreciation Table"), QStringLiteral("Enter Name For New Table"), name))
        return;
    SaveCurrentDepTable();
    AbortIfFailed(SafeAppend(DepTables, 2127));
    DepTables->fieldByName(QStringLiteral("TableName"))->setAsString(name.left(40));
    DepTables->fieldByName(QStringLiteral("MaterialOnly"))->setAsBoolean(false);
    DepTables->fieldByName(QStringLiteral("ByScope"))->setAsBoolean(true);
    DepTables->fieldByName(QStringLiteral("ByAge"))->setAsBoolean(false);
    AbortIfFailed(SafePost(DepTables, 2128));
    AbortIfFailed(SafeEdit(DepTables, 2128));
    // TableID is not set by this code, so it is read once the row has been posted.
    const int id = DepTables->fieldByName(QStringLiteral("TableID"))->asInteger();
    Loading = true;
    BuildScopeRules();
    Loading = false;
    // The cursor is on the new row but the controls still show the previous table. With the old id
    // left in place, LBTablesClick would save those old values into the new row.
    CurrentTableID = -1;
    addEntry(name.left(40), id);
    LBTables->setCurrentRow(LBTables->count() - 1);
    LBTablesClick();
}

void TFGlobalDepEdit::SBCopyClick()
{
    if (!DepTables->active() || DepTables->isEmpty())
        return;
    const QString oldName = DepTables->fieldByName(QStringLiteral("TableName"))->asString();
    QString name = QStringLiteral("Copy of ") + oldName;
    if (!orv::Messages().inputQuery(QStringLiteral("Copy Depreciation Table"), QStringLiteral("Enter Name For New Table"), name))
        return;
    // The flags are taken once the screen's method is saved, so that the copy has the
    // method its rules were built for.
    SaveCurrentDepTable();
    const bool byScope = DepTables->fieldByName(QStringLiteral("ByScope"))->asBoolean();
    const bool byAge = DepTables->fieldByName(QStringLiteral("ByAge"))->asBoolean();
    const bool matOnly = DepTables->fieldByName(QStringLiteral("MaterialOnly"))->asBoolean();
    const int oldId = DepTables->fieldByName(QStringLiteral("TableID"))->asInteger();
    AbortIfFailed(SafeAppend(DepTables, 2138));
    DepTables->fieldByName(QStringLiteral("TableName"))->setAsString(name.left(40));
    DepTables->fieldByName(QStringLiteral("ByScope"))->setAsBoolean(byScope);
    DepTables->fieldByName(QStringLiteral("ByAge"))->setAsBoolean(byAge);
    DepTables->fieldByName(QStringLiteral("MaterialOnly"))->setAsBoolean(matOnly);
    AbortIfFailed(SafePost(DepTables, 2139));
    const int newId = DepTables->fieldByName(QStringLiteral("TableID"))->asInteger();
    {
        // A second cursor on the rules file takes the copies while DepTbl walks the originals. The
        // filter on the old id keeps the added rows, which carry the new id, out of the loop.
        Table copy(m_rulesFolder, QStringLiteral("Deps.db"));
        AbortIfFailed(SafeOpen(&copy, 2140));
        DepTbl->setFilter(QStringLiteral("TableID = ") + QString::number(oldId));
        DepTbl->setFiltered(true);
        orv::db::BulkWrite batch(copy, 200);
        for (DepTbl->first(); !DepTbl->eof(); DepTbl->next()) {
            AbortIfFailed(SafeAppend(&copy, 2141));
            copy.fieldByName(QStringLiteral("TableID"))->setAsInteger(newId);
            CopyRuleValues(*DepTbl, copy);
            AbortIfFailed(SafePost(&copy, 2142));
            batch.rowDone();
        }
        batch.commit();
        AbortIfFailed(SafeClose(&copy, 2143));
        DepTbl->setFiltered(false);
        DepTbl->refresh();
    }
    // As in SBNewClick, the controls still hold the source table's values and must not be saved
    // into the new row.
    CurrentTableID = -1;
    Loading = true;
    addEntry(name.left(40), newId);
    LBTables->setCurrentRow(LBTables->count() - 1);
    LBTablesClick();
    Loading = false;
}

void TFGlobalDepEdit::SBDeleteClick()
{
    if (!DepTables->active() || DepTables->isEmpty())
        return;
    const QString name = DepTables->fieldByName(QStringLiteral("TableName"))->asString();
    if (orv::Messages().messageDlg(QStringLiteral("Delete table [") + name + QStringLiteral("]"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    SaveCurrentDepTable();
    // Rules go before the table row: OwnerId reads the id from that row, and after its delete the
    // cursor no longer stands on it.
    DeleteOwnerRules(2132);
    AbortIfFailed(SafeDelete(DepTables, 2133));
    Loading = true;
    // The table shown in the controls is gone; -1 keeps LBTablesClick from saving them into
    // whichever row the cursor has reached.
    CurrentTableID = -1;
    delete LBTables->takeItem(LBTables->currentRow());
    if (LBTables->count() == 0) {
        HideLayouts();
        SetMethodIndex(-1);
        EnableTableControls(false);
    } else {
        LBTables->setCurrentRow(0);
        LBTablesClick();
    }
    Loading = false;
}

// Carries an edited name to the list when the name box is left. An empty box leaves the old list
// text.
void TFGlobalDepEdit::ENameChange()
{
    QListWidgetItem *item = LBTables->currentItem();
    if (!ename->text().isEmpty() && item)
        item->setText(ename->text());
}

void TFGlobalDepEdit::SBExitClick()
{
    done(orv::mrOk);
}

void TFGlobalDepEdit::HelpBtnClick()
{
    ShowHelpTopic(m_helpContext);
}

void TFGlobalDepEdit::FormShow()
{
    DisableSystemClose(this);
}

// The save needs the filled controls and the open DepTables cursor, so it comes before the
// clearing and closing.
void TFGlobalDepEdit::FormClose()
{
    SaveCurrentDepTable();
    LBTables->clear();
    AbortIfFailed(SafeClose(DepTables, 2118));
    CloseCursors();
}
