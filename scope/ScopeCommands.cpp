// The scope sheet's commands on the line items of its area: delete, copy and paste,
// line-item macros, custom and own items, the contents split, and the neighbouring tools
// (quick print, calculators, area dimensions, help).
#include "scope/Fpvss.h"

#include "areas/Dims.h"
#include "areas/Listsave.h"
#include "areas/Roofing.h"
#include "controls/ModalRunner.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/LineItemStore.h"
#include "estimate/LineItemValues.h"
#include "foundation/ClaimRecords.h"
#include "foundation/Counters.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "foundation/waitloaddb.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "printing/GPrint.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

using orv::Quietly;
using orv::db::DataSet;
using orv::db::Field;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
// Unique numbers from 200001 up belong to split rows; lower ones belong to database items or to
// rows with no loaded database item. The copy command tests below 200000 and the contents split
// tests above 200000, so a change here has to be matched in both.
constexpr int kFirstSplit = 200001;
const char *const kPaidOne = "You cannot Delete an item that has already been paid.";
const char *const kMacroError = "Macro MiniDB Error - Call ORVANE";

// A missing table or a missing column reads as 0, so callers can't tell an absent field from a
// stored zero. The same holds for integer() below.
double num(DataSet *t, const char *name)
{
    const Field *f = t ? t->findField(QLatin1String(name)) : nullptr;
    return f ? f->asFloat() : 0;
}
int integer(DataSet *t, const char *name)
{
    const Field *f = t ? t->findField(QLatin1String(name)) : nullptr;
    return f ? f->asInteger() : 0;
}
// A column the table lacks is skipped silently, which lets one list of names serve tables of
// different layouts. The table itself must not be null and must already be in edit or insert.
void set(DataSet *t, const char *name, const QVariant &value)
{
    if (Field *f = t->findField(QLatin1String(name)))
        f->setValue(value);
}
bool editing(DataSet *t)
{
    return t->active() && (t->state() == orv::db::DataSetState::Edit || t->state() == orv::db::DataSetState::Insert);
}
// The number of the area on the sheet is carried in the "Tag" property of RepairsTable. Together
// with Unique and Scope it forms the key by which line items are located here, so a stale Tag
// would make those lookups miss or hit another area.
int areaId()
{
    return RepairsTable ? RepairsTable->property("Tag").toInt() : 0;
}
void inform(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}
// Anything but an explicit Yes counts as a refusal.
bool confirmed(const QString &text)
{
    return orv::Messages().messageDlg(text, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes;
}

// A line item's name as the questions show it: at most 128 characters, control
// characters as blanks.
QString lineName(DataSet *t)
{
    QString name = t->fieldByName(QStringLiteral("Name"))->asString().left(128);
    for (QChar &c : name)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return name;
}

// The wait animation of a long loop, shown only when asked for.
class TWaitAnimationScope {
public:
    // With shown false the window stays null and close() does nothing, so callers can state their
    // threshold in the constructor call instead of branching.
    TWaitAnimationScope(bool shown, const QString &caption, int animation)
        : m_window(shown ? ShowWaitAnim(caption, animation) : nullptr)
    {
    }
    ~TWaitAnimationScope() { close(); }
    void close()
    {
        if (m_window)
            CloseWaitAnim(m_window);
        // Clearing the pointer lets close() be called early; the destructor then finds nothing
        // left to close.
        m_window = nullptr;
    }

private:
    TForm_WaitAnim *m_window;
};

QString loadedDatabaseName()
{
    return CostDbOutline && CostDbOutline->ItemCount() > 0 ? CostDbOutline->Text(1) : QString();
}

// Macron.db showing the current user's macros of the loaded cost database. The filter
// compares values, so no name can change what it selects.
std::unique_ptr<Table> openMacron()
{
    auto macron = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("Macron.db"));
    // Both values are copied into the filter, so the open table keeps selecting the same macros
    // even if another cost database is loaded or the user changes. A macro appended with these
    // same two values passes the filter too.
    const QString database = loadedDatabaseName();
    const int user = CurrentUserID;
    macron->setFilterRecord([database, user](DataSet &row) {
        return row.fieldByName(QStringLiteral("DatabaseName"))->asString() == database &&
               row.fieldByName(QStringLiteral("UserID"))->asInteger() == user;
    });
    macron->setFiltered(true);
    AbortIfFailed(SafeOpen(macron.get(), kMsgId));
    return macron;
}

// Walks the cursor to the end of the table, so a caller that needs a particular macro afterwards
// has to position again with findMacro.
QStringList namesOf(Table &macron)
{
    QStringList names;
    for (macron.first(); !macron.eof(); macron.next())
        names << macron.fieldByName(QStringLiteral("MacroName"))->asString();
    return names;
}

// Moves the filtered Macron.db to the macro `name`; false when there is none.
bool findMacro(Table &macron, const QString &name)
{
    // The comparison is exact, including case, and stops at the first match. The cursor stays on
    // that row, which callers rely on to read its Unique or to delete it.
    for (macron.first(); !macron.eof(); macron.next())
        if (macron.fieldByName(QStringLiteral("MacroName"))->asString() == name)
            return true;
    return false;
}

// The list dialog of the macros, as a plain list at the top.
void useMacroList(TListSaveForm &list, const QStringList &names)
{
    list.cb->hide();
    list.List1->show();
    // The list starts at 42 and is 320 - 42 - 40 = 238 high, so it ends at 280 and leaves 40 below
    // it in a form 320 high. Both uses of 320 have to change together.
    list.List1->setGeometry(10, 42, 220, 320 - 42 - 40);
    list.List1->addItems(names);
    list.resize(list.width(), 320);
    list.Message1->setText(QString());
}

} // namespace

// ---- runs of many changes

// Once the paste-all choices answer for the rest of a paste or macro run, no Paste
// Override interrupts it: its line items and the area's counters are written in short
// batches.
class TPasteBatches {
public:
    void itemDone(const TScopeSheet &sheet)
    {
        // The batches start on the first call after a paste-all choice is set. The item that
        // brought the answer is therefore written on its own, and counting begins with the next
        // one. While neither choice is set, this does nothing.
        if (m_lines) {
            m_lines->rowDone();
            m_areas->rowDone();
        } else if ((sheet.PasteAll.AcceptAll || sheet.PasteAll.UseSourceValues) && RepairsTable && AreaTable &&
                   AreaTable->active()) {
            m_lines.emplace(*RepairsTable, kBatchItems);
            m_areas.emplace(*AreaTable, kBatchItems);
        }
    }

private:
    static constexpr int kBatchItems = 25;
    std::optional<orv::db::BulkWrite> m_lines, m_areas;
};

// While a run lasts the estimate is retotalled and the sheet refreshed once, at its end.
class TScopeRun {
public:
    // Runs may nest: the depth counts them, and only the end of the outermost one carries out the
    // postponed work.
    explicit TScopeRun(TScopeSheet *sheet) : m_sheet(sheet) { ++sheet->m_runDepth; }
    ~TScopeRun()
    {
        if (--m_sheet->m_runDepth > 0)
            return;
        // This runs in a destructor, possibly while an exception is already passing through, so a
        // failure in the closing work must not leave it.
        orv::IgnoringFailures([&] {
            // Each flag is cleared before its work starts. A pending UpdateTotals also cancels the
            // pending plain retotal, so the estimate isn't retotalled a second time here. The
            // refresh comes last so that it shows the new totals.
            if (std::exchange(m_sheet->m_totalsPending, false)) {
                m_sheet->m_retotalPending = false;
                m_sheet->UpdateTotals();
            }
            if (std::exchange(m_sheet->m_retotalPending, false))
                RetotalCurrentEstimate();
            if (std::exchange(m_sheet->m_refreshPending, false))
                m_sheet->RefreshScopeSheet(true, true);
        });
    }
    TScopeRun(const TScopeRun &) = delete;
    TScopeRun &operator=(const TScopeRun &) = delete;

private:
    TScopeSheet *m_sheet;
};

// Inside a run this only leaves a mark for TScopeRun to act on: deleting 50 rows asks for 50
// retotals but performs one.
void TScopeSheet::retotalAfterChange()
{
    if (m_runDepth > 0) {
        m_retotalPending = true;
        return;
    }
    RetotalCurrentEstimate();
}

void TScopeSheet::refreshAfterChange()
{
    if (m_runDepth > 0)
        m_refreshPending = true;
    else
        RefreshScopeSheet(true, true);
}

// RepairsTable must stand on the line item just stored, because its current row supplies the key.
// Only the totals wait for the end of a run; both grids are refreshed and moved to the item each
// time.
void TScopeSheet::storedLineItemShown()
{
    if (m_runDepth > 0)
        m_totalsPending = true;
    else
        UpdateTotals();
    const QVariantList key = {integer(RepairsTable, "Unique"), areaId(), integer(RepairsTable, "Scope")};
    for (Table *t : {vssItemTable, VssItemTable2})
        if (t->active()) {
            t->refresh();
            t->locate(QStringLiteral("Unique;Area;Scope"), key);
        }
}

// ---- menus and buttons

void TScopeSheet::buildCommandParts()
{
    // The registrations of this subsystem's own screens and hooks are in place.
    ScopeSheetScreens();
    // The menu bar with its Search and Tools menus must exist before this is called; they are
    // looked up by object name and used unchecked, so renaming one of them breaks this method.
    auto *menuBar = findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
    auto *search = menuBar->findChild<QMenu *>(QStringLiteral("Search1"));
    auto *tools = menuBar->findChild<QMenu *>(QStringLiteral("Tools1"));
    auto menu = [&](const char *name, const char *text) {
        auto *m = new QMenu(QLatin1String(text), menuBar);
        m->setObjectName(QLatin1String(name));
        // Each new menu goes directly before Search, so the order of the calls below is the order
        // on the bar: Edit, Custom, Macros, Search.
        menuBar->insertMenu(search->menuAction(), m);
        return m;
    };
    auto item = [](QMenu *m, const char *name, const char *text) {
        QAction *a = m->addAction(QLatin1String(text));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QMenu *edit = menu("Edit1", "&Edit");
    Edit1 = edit->menuAction();
    CopyLineItems1 = item(edit, "CopyLineItems1", "Copy Line Items");
    PasteLineItems1 = item(edit, "PasteLineItems1", "Paste Line Items");
    QMenu *custom = menu("Custom1", "&Custom");
    Custom1 = custom->menuAction();
    NewCustom1 = item(custom, "NewCustom1", "New Custom");
    CustomMiniDB1 = item(custom, "CustomMiniDB1", "My DB Items");
    QMenu *macros = menu("Macros1", "&Macros");
    Macros1 = macros->menuAction();
    RecordMacro1 = item(macros, "RecordMacro1", "Record Macro");
    PlayMacro1 = item(macros, "PlayMacro1", "Play Macro");
    Deletemacro1 = item(macros, "Deletemacro1", "Delete Macro");
    CurrentUOM1 = item(tools, "CurrentUOM1", "Construction Calculators");
    DimChecker1 = item(tools, "DimChecker1", "Area Dimensions");
    // Help and Exit are plain actions on the bar with no menu beneath them, so a click triggers
    // them directly.
    Help1 = menuBar->addAction(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Exit1 = menuBar->addAction(QStringLiteral("&Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));

    // Every handler runs inside Quietly because it may abandon its work halfway through an Abort
    // routine, and Qt doesn't support exceptions that escape from a slot into its event loop.
    auto onAction = [this](QAction *a, void (TScopeSheet::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { Quietly([&] { (this->*handler)(); }); });
    };
    auto onButton = [this](QPushButton *b, void (TScopeSheet::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { Quietly([&] { (this->*handler)(); }); });
    };
    onAction(CopyLineItems1, &TScopeSheet::SpeedButton8Click);
    onButton(SBCopy, &TScopeSheet::SpeedButton8Click);
    onAction(PasteLineItems1, &TScopeSheet::SpeedButton7Click);
    onButton(SpeedButton7, &TScopeSheet::SpeedButton7Click);
    onAction(RecordMacro1, &TScopeSheet::SpeedButton9Click);
    onAction(PlayMacro1, &TScopeSheet::SpeedButton10Click);
    onButton(SBMacro, &TScopeSheet::SpeedButton10Click);
    onAction(Deletemacro1, &TScopeSheet::Deletemacro1Click);
    onAction(NewCustom1, &TScopeSheet::SBCustomClick);
    onButton(SBCustom, &TScopeSheet::SBCustomClick);
    onAction(CustomMiniDB1, &TScopeSheet::CustomMiniDB1Click);
    onButton(SBMyDb, &TScopeSheet::CustomMiniDB1Click);
    onAction(Menu_WebMall, &TScopeSheet::Menu_WebMallClick);
    onAction(miImportExcel, &TScopeSheet::miImportExcelClick);
    onButton(SBPrint, &TScopeSheet::SBQuickReportClick);
    onAction(CurrentUOM1, &TScopeSheet::CurrentUOM1Click);
    onAction(DimChecker1, &TScopeSheet::DimChecker1Click);
    onButton(SBDimChecker, &TScopeSheet::DimChecker1Click);
    onAction(Help1, &TScopeSheet::Help1Click);
    onAction(Exit1, &TScopeSheet::Exit1Click);
    // The Dataware handler takes the caption of whatever was clicked, so its signature doesn't fit
    // the two helpers above and it is connected by hand.
    connect(Dataware1, &QAction::triggered, this, [this] { Quietly([&] { Dataware1Click(Dataware1->text()); }); });
    connect(BB_Dataware, &QPushButton::clicked, this, [this] { Quietly([&] { Dataware1Click(BB_Dataware->text()); }); });
}

// ---- deleting

bool TScopeSheet::IsPaidRow(DataSet *row)
{
    // A paid row is locked only when IsNotContentsEstimate() is false; in other estimates the mark
    // is ignored. A table without the ItemPaid field counts as unpaid.
    const Field *paid = row->findField(QStringLiteral("ItemPaid"));
    return paid && paid->asBoolean() && !IsNotContentsEstimate();
}

// Removes a line item that has no database item whose use would have to be taken back. It asks
// nothing and doesn't check for payment; callers do both beforehand. When the row isn't found,
// nothing is deleted, but the remembered quantity is still reset and the sheet refreshed.
void TScopeSheet::DeleteCustomItem(int unique, int scope)
{
    Table *t = RepairsTable;
    if (t->locate(QStringLiteral("Unique;Area;Scope"), {unique, areaId(), scope})) {
        // The area's totals are reduced while the row still exists, since its amounts are what
        // gets subtracted.
        if (AreaTotals)
            AreaTotals->SubtractLineItem(t);
        if (editing(vssItemTable))
            SafePostOrAbort(vssItemTable, kMsgId);
        AbortIfFailed(SafeDelete(t, kMsgId));
        retotalAfterChange();
    }
    Remembered = ManualQuantity{0, 0, 0, 0, 0};
    refreshAfterChange();
}

void TScopeSheet::DeleteSplitRow(DataSet *dataSet, TDBRepair *item, int unique, int scope)
{
    // A split row is deleted only while its database item counts at least one use, both in total
    // and for this scope; otherwise the call returns without touching anything. The scope serves
    // as an index into Usage, so it must lie within that array.
    if (!item || item->UsageTotal < 1 || item->Usage[size_t(scope)] < 1)
        return;
    Table *t = RepairsTable;
    if (t->locate(QStringLiteral("Unique;Area;Scope"), {unique, areaId(), scope})) {
        // The payment mark is checked again on the stored row, although the callers have already
        // tested the copy they read from the grid's table.
        if (IsPaidRow(t)) {
            inform(QLatin1String(kPaidOne));
        } else {
            // The use of the scope is taken back on the database item and the amounts leave the
            // area's totals before the row goes, because both need what the row describes.
            UnmarkDbItemScope(item, scope);
            if (AreaTotals)
                AreaTotals->SubtractLineItem(t);
            if (editing(dataSet))
                SafePostOrAbort(dataSet, kMsgId);
            AbortIfFailed(SafeDelete(t, kMsgId));
            retotalAfterChange();
            refreshAfterChange();
        }
    }
    Remembered = ManualQuantity{0, 0, 0, 0, 0};
    InvalidateActiveGrid();
}

namespace {

// What a delete command needs of a line item, read before anything is deleted.
struct TDeleteRow {
    int unique = 0, origUnique = 0, scope = 0, treeIndex = 0;
    QString name;
    bool paid = false;
};

TDeleteRow readDeleteRow(DataSet *t)
{
    return {integer(t, "Unique"), integer(t, "OrigUnique"), integer(t, "Scope"), integer(t, "LastTreeIndex"),
            lineName(t), TScopeSheet::IsPaidRow(t)};
}

// The three kinds of line item a deletion tells apart. A split row whose database item
// is not loaded has no use counters to keep: it goes as a custom row does.
enum class TDeleteKind { Split, DatabaseItem, Custom };

// With 200001 as the first split number, row 200005 is Split if its database item is loaded and
// Custom if not; row 1500 is DatabaseItem if loaded and Custom if not.
TDeleteKind kindOf(const TDeleteRow &row, TDBRepair *item)
{
    if (row.unique >= kFirstSplit)
        return item ? TDeleteKind::Split : TDeleteKind::Custom;
    return item ? TDeleteKind::DatabaseItem : TDeleteKind::Custom;
}

} // namespace

void TScopeSheet::Delete1Click()
{
    Table *t = vssItemTable;
    if (!t->active() || t->isEmpty())
        return;
    // The values are taken before the post and the refresh below, so the rest of the method
    // doesn't depend on where the tables' cursors end up.
    const TDeleteRow row = readDeleteRow(t);
    if (editing(t))
        SafePostOrAbort(t, kMsgId);
    // Rows may have come through the sheet's own tables since RepairsTable last read.
    RepairsTable->refresh();
    int treeIndex = row.treeIndex;
    TDBRepair *item = FindDBRepair(row.unique, row.origUnique, treeIndex);
    // The refusal comes after the pending edit has been posted, so what the user typed in the row
    // is kept even though the row can't be deleted.
    if (row.paid)
        return inform(QLatin1String(kPaidOne));
    const QString name = QStringLiteral("Delete [") + row.name + QLatin1Char(']');
    bool deleted = false;
    if (row.unique >= kFirstSplit) {
        if (!confirmed(name + QLatin1Char('?')))
            return;
        if (item)
            DeleteSplitRow(t, item, row.unique, row.scope);
        else
            DeleteCustomItem(row.unique, row.scope);
        deleted = true;
    } else if (item) {
        if (!confirmed(name + QLatin1Char('?')))
            return;
        DeleteDBItem(item, row.scope);
        deleted = true;
    } else if (confirmed(name)) {
        DeleteCustomItem(row.unique, row.scope);
        deleted = true;
    }
    if (!deleted)
        return;
    // Reached only after a confirmed deletion; a refusal leaves the method earlier, with the split
    // rows and the grids untouched.
    SplitCleanUp(claimFolder());
    refreshLineItems();
}

void TScopeSheet::Delete2Click()
{
    Table *preview = VssItemTable2;
    if (!preview->active() || preview->isEmpty())
        return;
    orv::dataui::DataGridModel *grid = PreviewGrid->gridModel();
    const QList<orv::db::Bookmark> marks = grid->selectedBookmarks();
    if (marks.isEmpty())
        return;
    // The selected rows are first copied as plain values, because deleting moves the cursor and
    // removes rows that bookmarks point to. The controls are off meanwhile so that the grid
    // doesn't follow each jump.
    std::vector<TDeleteRow> rows;
    preview->disableControls();
    for (const orv::db::Bookmark &mark : marks) {
        preview->gotoBookmark(mark);
        rows.push_back(readDeleteRow(preview));
    }
    preview->enableControls();
    RepairsTable->refresh();
    TWaitAnimationScope wait(rows.size() >= 2, QStringLiteral("Deleting Item"), aviDeleteFile);
    bool all = false, paidSkipped = false;
    {
        // The block's end sets the order: the batches, declared after the run, finish first, then
        // the run retotals and refreshes once. Only then come the message about paid rows and the
        // clean-up.
        TScopeRun run(this);
        // Once "All" is answered no question interrupts the run: its deletions are written
        // in short batches.
        std::optional<orv::db::BulkWrite> bulk;
        for (const TDeleteRow &row : rows) {
            // Paid rows are passed over without a question, and a single message after the run
            // covers them all.
            if (row.paid) {
                paidSkipped = true;
                continue;
            }
            if (editing(vssItemTable))
                SafePostOrAbort(vssItemTable, kMsgId);
            int treeIndex = row.treeIndex;
            TDBRepair *item = FindDBRepair(row.unique, row.origUnique, treeIndex);
            const TDeleteKind kind = kindOf(row, item);
            // With five unpaid rows, Yes to the first deletes it and asks again; All to the second
            // deletes rows two to five with no further question.
            if (!all) {
                const QString text = QStringLiteral("Delete [") + row.name +
                                     (row.unique >= kFirstSplit ? QStringLiteral("]?") : QStringLiteral("]"));
                const int answer =
                    orv::Messages().messageDlg(text, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo | orv::mbAll);
                // The row on which All was answered isn't skipped: control falls through to the
                // switch and deletes it as the first of the batches.
                if (answer == orv::mrAll) {
                    all = true;
                    bulk.emplace(*RepairsTable, 100);
                } else if (answer != orv::mrYes) {
                    // No drops just this row, and the next one is asked about as usual; there is
                    // no answer that ends the whole run.
                    continue;
                }
            }
            switch (kind) {
            case TDeleteKind::Split:
                DeleteSplitRow(vssItemTable, item, row.unique, row.scope);
                break;
            case TDeleteKind::DatabaseItem:
                DeleteDBItem(item, row.scope);
                break;
            case TDeleteKind::Custom:
                DeleteCustomItem(row.unique, row.scope);
                break;
            }
            if (bulk)
                bulk->rowDone();
        }
    }
    if (paidSkipped)
        inform(QStringLiteral("You cannot Delete Items that have already been paid."));
    SplitCleanUp(claimFolder());
    refreshLineItems();
    // The selection still refers to rows that have been deleted, so it is dropped before the
    // cursor goes back to the first row.
    grid->clearSelection();
    if (preview->active())
        preview->first();
}

// ---- copy and paste

void TScopeSheet::copySelectionToCutBuffer()
{
    // An inactive preview returns before the buffer is cleared and so keeps the previous copy,
    // whereas an active but empty one clears the buffer and leaves it empty.
    Table *preview = VssItemTable2;
    if (!preview->active())
        return;
    orv::dataui::DataGridModel *grid = PreviewGrid->gridModel();
    // With nothing selected, the current row is copied. A negative row number, as for a bookmark
    // that isn't found, becomes row 0.
    if (grid->selectedCount() == 0 && !preview->isEmpty())
        grid->selectRow(std::max(0, grid->rowOfBookmark(preview->bookmark())));
    ClearCutBuffer();
    const QList<orv::db::Bookmark> marks = grid->selectedBookmarks();
    if (marks.isEmpty())
        return;
    const orv::db::Bookmark here = preview->bookmark();
    {
        BusyCursor busy;
        TWaitAnimationScope wait(marks.size() > 3, QStringLiteral("Copying Item(s)"), aviCopyFiles);
        // The height of the source area is read once and stored with each entry, since by the time
        // of the paste the sheet may be showing another area.
        const double height = areaHeight();
        bool warned = false;
        preview->disableControls();
        // The guard switches the controls back on even when reading a row throws; without it the
        // preview would stay frozen.
        struct Enable {
            Table *t;
            ~Enable() { t->enableControls(); }
        } enable{preview};
        for (const orv::db::Bookmark &mark : marks) {
            preview->gotoBookmark(mark);
            const int unique = integer(preview, "Unique");
            const Field *linked = preview->findField(QStringLiteral("LinkedToDatabase"));
            // Only rows linked to the cost database and numbered below 200000 are copied: the
            // entry holds just a number to look up again, and none of a custom row's own text or
            // prices.
            if (linked && linked->asBoolean() && unique < 200000) {
                AddToCutBuffer(unique, integer(preview, "Scope"), integer(preview, "LastTreeIndex"), num(preview, "Walls"),
                               num(preview, "Height"), height, num(preview, "RawUnits"));
            } else if (!warned) {
                // The warning appears once, at the first unsupported row, however many follow; the
                // supported rows after it are still copied.
                warned = true;
                orv::Messages().messageDlg(
                    QStringLiteral("Macros and Copy/Paste Do Not Support Custom Items or Splits\nThey Will Be Ignored."),
                    orv::MsgDlgType::Warning, orv::mbOK);
            }
        }
    }
    grid->clearSelection();
    preview->gotoBookmark(here);
}

void TScopeSheet::SpeedButton8Click()
{
    copySelectionToCutBuffer();
    UpdateBufferCommands(m_mode);
}

void TScopeSheet::PasteCutBufferEntry(int scope, TDBRepair *item, int treeIndex, double walls, double height,
                                      double areaHeight, double rawUnits)
{
    // An item is passed over when it doesn't offer the scope or when that scope is already in use,
    // so the same entry twice in a buffer doesn't produce two line items.
    if (!item->HasScope(scope) || (item->UsageTotal > 0 && item->Usage[size_t(scope)] > 0))
        return;
    // Under RRSplit the flood advisory is asked for scope 1 alone, and a refusal also clears
    // ContinuePick to tell the picking code to stop. Otherwise it is asked for whichever scope is
    // pasted, and a refusal drops this one entry.
    if (RRSplit) {
        if (scope == 1 && !FloodAdvisoryCheck(item, scope)) {
            ContinuePick = false;
            return;
        }
    } else if (!FloodAdvisoryCheck(item, scope)) {
        return;
    }
    AddDBItemToArea(item, scope, treeIndex, walls, height, areaHeight, rawUnits, false);
}

void TScopeSheet::SpeedButton7Click()
{
    // The answers of an earlier paste must not decide for this one, so the user is asked afresh.
    PasteAll = PasteAllChoices{};
    BusyCursor busy;
    // The loop works on a copy, so anything that changes CutBuffer while items are being added
    // can't disturb the iteration.
    const std::vector<TCutBufferData> entries = CutBuffer;
    {
        TWaitAnimationScope wait(entries.size() > 3, QStringLiteral("Pasting Item(s)"), aviCopyFiles);
        // Declared before the batches so that it ends after them: the batches are finished by the
        // time the run retotals the estimate.
        TScopeRun run(this);
        TPasteBatches batches;
        for (const TCutBufferData &entry : entries) {
            // Reset for each entry so that a quantity remembered for one item isn't carried over
            // to the next.
            Remembered = ManualQuantity{0, 0, 0, 0, 0};
            int treeIndex = entry.TreeIndex;
            // The same number serves as Unique and OrigUnique because the buffer never holds split
            // rows. An entry whose item can't be found leaves an untitled custom item in its
            // place.
            if (TDBRepair *item = FindDBRepair(entry.Unique, entry.Unique, treeIndex))
                PasteCutBufferEntry(entry.Scope, item, treeIndex, entry.Walls, entry.Height, entry.AreaHeight, entry.RawUnits);
            else
                AddUntitledCustomItem();
            batches.itemDone(*this);
        }
    }
    refreshLineItems();
    InvalidateActiveGrid();
}

// ---- macros

QStringList TScopeSheet::MacroNames() const
{
    auto macron = openMacron();
    return namesOf(*macron);
}

// Gives -1 when the current user has no macro of that name for the loaded cost database.
int TScopeSheet::MacroId(const QString &name) const
{
    auto macron = openMacron();
    return findMacro(*macron, name) ? integer(macron.get(), "Unique") : -1;
}

void TScopeSheet::PlayMacro(int macroId, TWaitForm *wait)
{
    Table macros(QLatin1String(kDataRootAlias), QStringLiteral("Macros.db"));
    macros.setFilter(QStringLiteral("MacroID = ") + QString::number(macroId));
    macros.setFiltered(true);
    AbortIfFailed(SafeOpen(&macros, kMsgId));
    // Declared before the run and the batches, so it ends last: the line items are read again
    // after the totals are done. The two steps are guarded separately, so a failure to close the
    // table doesn't prevent the refresh.
    struct Closing {
        TScopeSheet *sheet;
        Table &macros;
        ~Closing()
        {
            orv::IgnoringFailures([&] { macros.close(); });
            orv::IgnoringFailures([&] { sheet->refreshLineItems(); });
        }
    } closing{this, macros};
    const int count = macros.recordCount();
    // The progress window is optional; with null the macro plays without one.
    if (wait) {
        wait->SetCaption(QStringLiteral("Executing Macro"));
        wait->SetStep(1);
        wait->SetProgress(0, count);
    }
    TScopeRun run(this);
    TPasteBatches batches;
    int done = 0;
    for (macros.first(); !macros.eof(); macros.next()) {
        const int unique = integer(&macros, "RUnique");
        int treeIndex = integer(&macros, "RLTI");
        // Unlike a paste, a macro line whose database item can't be found is skipped and leaves no
        // placeholder.
        if (TDBRepair *item = FindDBRepair(unique, unique, treeIndex)) {
            double height = num(&macros, "RHeight");
            const double target = areaHeight();
            // A stored height of practically zero means the full height of the area, and a greater
            // one is cut down to it. In an area 8 high, a stored 0 or 10 becomes 8, while 4 stays
            // 4.
            if (std::abs(height) < 0.001 || height > target)
                height = target;
            PasteCutBufferEntry(integer(&macros, "RScope"), item, treeIndex, num(&macros, "RWalls"), height, height, 0);
            batches.itemDone(*this);
        }
        // Skipped lines count as well, so the progress still reaches its end.
        if (wait)
            wait->SetProgress(++done, count);
    }
}

void TScopeSheet::SpeedButton9Click()
{
    auto macron = openMacron();
    const QStringList names = namesOf(*macron);
    TListSaveForm list(this);
    list.setWindowTitle(QStringLiteral("Macro Save"));
    list.cb->addItems(names);
    // The user may either pick a listed macro or type a new name; the index of -1 and the blank
    // text make sure none is preselected.
    list.cb->setEditable(true);
    list.cb->setCurrentIndex(-1);
    list.cb->setEditText(QString());
    if (names.isEmpty()) {
        list.Message1->setText(QStringLiteral("Enter a New Name for this Line"));
        list.Message2->setText(QStringLiteral("Item Macro."));
    } else {
        list.Message1->setText(QStringLiteral("Enter a Name for this Line Item"));
        list.Message2->setText(QStringLiteral("Macro, or choose one from the list."));
    }
    if (orv::controls::ShowModal(list) != QDialog::Accepted)
        return;
    const QString text = list.cb->currentText();
    const int index = list.cb->currentIndex();
    int macroId = -1;
    // An editable combo box can keep its index while other text is typed, so the text is compared
    // too. If both agree, the user picked an existing macro, and its id is used again instead of
    // adding a row.
    if (index >= 0 && list.cb->itemText(index) == text) {
        if (!findMacro(*macron, text))
            return DebugError(QLatin1String(kMacroError));
        macroId = integer(macron.get(), "Unique");
    } else if (text.isEmpty()) {
        return inform(QStringLiteral("Line Item Macros Must Be Named."));
    } else if (names.contains(text)) {
        return inform(QStringLiteral("Line Item Macros Name already exist.\r\nPlease select a new name"));
    } else {
        AbortIfFailed(SafeAppend(macron.get(), kMsgId));
        set(macron.get(), "MacroName", text);
        set(macron.get(), "DatabaseName", loadedDatabaseName());
        set(macron.get(), "UserID", CurrentUserID);
        SafePostOrAbort(macron.get(), kMsgId);
        // The id is an autoincrement value, so it can be read only after the new row has been
        // posted.
        macroId = int(macron->lastAutoinc());
    }
    // In vmList and vmManual the macro takes the rows selected in the preview, and this replaces
    // whatever the cut buffer held. In the other modes it is saved from the area itself.
    if (m_mode == vmList || m_mode == vmManual) {
        copySelectionToCutBuffer();
        SaveCutBufferAsMacro(macroId);
    } else {
        SaveMacroItems(macroId, areaId());
    }
}

void TScopeSheet::SpeedButton10Click()
{
    // Clears MacroRunning on every way out, including the early returns and an exception, so the
    // sheet can't be left believing that a macro is playing.
    struct Running {
        TScopeSheet *sheet;
        ~Running() { sheet->MacroRunning = false; }
    } running{this};
    MacroRunning = true;
    PasteAll = PasteAllChoices{};
    const QStringList names = MacroNames();
    if (names.isEmpty())
        return;
    TListSaveForm list(this);
    list.setWindowTitle(QStringLiteral("Choose Macro"));
    useMacroList(list, names);
    list.EnableDblClickAccept();
    list.Message2->setText(QStringLiteral("Choose a line item macro to execute"));
    list.List1->setCurrentRow(0);
    if (orv::controls::ShowModal(list) != QDialog::Accepted || !list.List1->currentItem())
        return;
    // The list holds names alone, so the id is looked up after the dialog; a macro that has
    // disappeared in the meantime gives -1 and ends in the error message.
    const int macroId = MacroId(list.List1->currentItem()->text());
    if (macroId < 0)
        return DebugError(QLatin1String(kMacroError));
    FP_Prog->show();
    {
        BusyCursor busy;
        // Hides the progress panel even when the macro is aborted. The wait window, declared after
        // it, is gone before the panel is hidden.
        struct Hide {
            QWidget *panel;
            ~Hide() { panel->hide(); }
        } hide{FP_Prog};
        TWaitForm wait;
        PlayMacro(macroId, &wait);
    }
    ApplyScopeSheetMode(m_mode, m_mode);
    InvalidateActiveGrid();
}

void TScopeSheet::Deletemacro1Click()
{
    auto macron = openMacron();
    const QStringList names = namesOf(*macron);
    if (names.isEmpty())
        return;
    TListSaveForm list(this);
    list.setWindowTitle(QStringLiteral("Delete Macro"));
    useMacroList(list, names);
    list.List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.Message2->setText(QStringLiteral("Choose a line item macro to delete"));
    if (orv::controls::ShowModal(list) != QDialog::Accepted)
        return;
    // Several macros may be selected, and each is confirmed separately; refusing one or failing to
    // find it doesn't stop the rest.
    for (int i = 0; i < list.List1->count(); ++i) {
        if (!list.List1->item(i)->isSelected())
            continue;
        const QString name = list.List1->item(i)->text();
        // The table is searched by name each time, since the list's positions no longer match the
        // rows once a macro has been deleted.
        if (!findMacro(*macron, name)) {
            DebugError(QLatin1String(kMacroError));
            continue;
        }
        if (!confirmed(QStringLiteral("Delete [") + name + QLatin1Char(']')))
            continue;
        // The macro's lines go first, while its own row still supplies their id. If deleting the
        // lines fails, the macro is still listed and can be deleted again.
        DeleteMacroItems(integer(macron.get(), "Unique"));
        AbortIfFailed(SafeDelete(macron.get(), kMsgId));
    }
}

// ---- custom and own items

void TScopeSheet::SBCustomClick()
{
    const auto &entry = ScopeSheetScreens().customItemEntry;
    Table *t = RepairsTable;
    // The new line item is stored before the entry screen opens, so the screen works on a real
    // row; cancelling therefore has to delete that row again.
    AbortIfFailed(SafeAppend(t, kMsgId));
    newLineItemValues(t);
    set(t, "Name", QStringLiteral("Untitled Custom"));
    set(t, "Age", IsNotContentsEstimate() ? num(EstimateTable, "EconomicAge") : 0.0);
    for (const char *name : {"Serial", "Source", "Make", "Model"})
        set(t, name, QString());
    for (const char *name : {"DBUCEquipment", "DBUCMaterial", "DBUCUMH", "DBCrewRate"})
        set(t, name, 0.0);
    TotalLineItem(t, true);
    SafePostOrAbort(t, kMsgId);
    // The key is taken at once, because the entry screen may move RepairsTable to another row.
    const QVariantList key = {integer(t, "Unique"), areaId(), integer(t, "Scope")};
    const bool accepted = entry(this, QStringLiteral("Custom Item Entry"));
    if (!accepted && t->locate(QStringLiteral("Unique;Area;Scope"), key)) {
        if (editing(vssItemTable))
            SafePostOrAbort(vssItemTable, kMsgId);
        AbortIfFailed(SafeDelete(t, kMsgId));
    }
    // Done after a cancel as well, since the line item existed for a while and may have entered
    // the totals.
    UpdateTotals();
    refreshLineItems();
    if (!accepted)
        return;
    for (Table *lines : {vssItemTable, VssItemTable2})
        if (lines->active() && !lines->isEmpty())
            lines->locate(QStringLiteral("Unique;Area;Scope"), key);
    RefreshScopeSheet(true, true);
}

void TScopeSheet::SaveinMiniDB1Click()
{
    Table *t = vssItemTable;
    if (!t->active() || t->isEmpty())
        return;
    if (ConfirmYesNo(QStringLiteral("Add This Item To My DB"), QString()) != orv::mrYes)
        return;
    if (editing(t))
        SafePostOrAbort(t, kMsgId);
    // The record is read through a table of its own, so the sheet's cursors stay where they are.
    // That table sees only what is stored, which is why the pending edit was posted above.
    Table line(claimFolder(), QStringLiteral("Repairs.db"));
    AbortIfFailed(SafeOpen(&line, kMsgId));
    if (!line.locate(QStringLiteral("Unique;Area;Scope"), {integer(t, "Unique"), integer(t, "Area"), integer(t, "Scope")}))
        return;
    Table custom(QLatin1String(kDataRootAlias), QStringLiteral("Custom.db"));
    custom.setFilter(QStringLiteral("UserID = ") + QString::number(CurrentUserID));
    custom.setFiltered(true);
    AbortIfFailed(SafeOpen(&custom, kMsgId));
    AbortIfFailed(SafeAppend(&custom, kMsgId));
    // All the fields are copied first, and the values set below then replace three of them;
    // setting them earlier would let the copy overwrite them.
    CopyRecordFieldRange(&line, &custom, 0, line.fieldCount() - 1);
    set(&custom, "LinkedToDatabase", false);
    set(&custom, "UserID", CurrentUserID);
    set(&custom, "EstimateType", integer(EstimateTable, "EstimateType"));
    SafePostOrAbort(&custom, kMsgId);
    inform(QStringLiteral("Custom Item Saved."));
}

void TScopeSheet::CustomMiniDB1Click()
{
    const auto &pick = ScopeSheetScreens().myDbItems;
    const TScopeSheetScreens::MyDbPick result = pick(this);
    if (result.noItems)
        return inform(QStringLiteral("No Custom Items Found!"));
    if (result.added) {
        // After a pick, RepairsTable is expected to stand on the line item just added; its key is
        // what gets deleted or shown below.
        const QVariantList key = {integer(RepairsTable, "Unique"), areaId(), integer(RepairsTable, "Scope")};
        // Added and cancelled can both be true: the line item was stored first and then turned
        // down, so it is removed here.
        if (result.cancelled) {
            if (editing(vssItemTable))
                SafePostOrAbort(vssItemTable, kMsgId);
            if (RepairsTable->locate(QStringLiteral("Unique;Area;Scope"), key))
                AbortIfFailed(SafeDelete(RepairsTable, kMsgId));
        } else {
            for (Table *lines : {vssItemTable, VssItemTable2})
                if (lines->active()) {
                    lines->refresh();
                    lines->locate(QStringLiteral("Unique;Area;Scope"), key);
                }
        }
        RefreshScopeSheet(true, true);
    }
    // These two run even when nothing was added; only the result without any items returns before
    // them.
    UpdateTotals();
    refreshLineItems();
}

// ---- outside contents sources

void TScopeSheet::Dataware1Click(const QString &caption)
{
    const auto &search = ScopeSheetScreens().datawareSearch;
    RunContentsSource(search);
}

// The Dataware search or the web mall, the sheet's help topic kept over it.
void TScopeSheet::RunContentsSource(const std::function<bool(QWidget *owner)> &source)
{
    const int help = m_helpTopic;
    // The source may change the help topic while its window is open. The guard lives until the
    // method ends, so the topic comes back only after the custom item entry, and also when an
    // exception is thrown.
    struct Restore {
        TScopeSheet *sheet;
        int help;
        ~Restore()
        {
            sheet->m_helpTopic = help;
            sheet->setProperty("HelpContext", help);
        }
    } restore{this, help};
    EnterContentsItem(source(this));
}

// After the Dataware search or the web mall added line items: the override on the last
// of them as a custom item entry; cancelled, that line item goes again.
void TScopeSheet::EnterContentsItem(bool added)
{
    if (added) {
        const auto &entry = ScopeSheetScreens().customItemEntry;
        const QVariantList key = {integer(RepairsTable, "Unique"), areaId(), integer(RepairsTable, "Scope")};
        // Without an entry screen registered, the added items count as accepted.
        const bool accepted = !entry || entry(this, QStringLiteral("Custom Item Entry"));
        if (!accepted) {
            if (editing(vssItemTable))
                SafePostOrAbort(vssItemTable, kMsgId);
            // Cancelling removes only the row the key names, the one RepairsTable stood on after
            // the source returned; other line items added in the same visit stay.
            if (RepairsTable->locate(QStringLiteral("Unique;Area;Scope"), key))
                AbortIfFailed(SafeDelete(RepairsTable, kMsgId));
        }
        UpdateTotals();
        refreshLineItems();
        if (accepted)
            for (Table *lines : {vssItemTable, VssItemTable2})
                if (lines->active())
                    lines->locate(QStringLiteral("Unique;Area;Scope"), key);
    }
    // The sheet is refreshed even when the source added nothing.
    RefreshScopeSheet(true, true);
}

void TScopeSheet::Menu_WebMallClick()
{
    const auto &mall = ScopeSheetScreens().webMall;
    RunContentsSource(mall);
}

void TScopeSheet::miImportExcelClick()
{
    const auto &import = ScopeSheetScreens().importExcel;
    import(this);
    // The outcome of the import isn't examined, so the totals and the grids are brought up to date
    // whether or not it added rows.
    UpdateTotals();
    refreshLineItems();
    RefreshScopeSheet(true, true);
}

// ---- tools

void TScopeSheet::SBQuickReportClick()
{
    // A line still being edited is totalled and posted first, so that the printed area includes
    // it.
    if (editing(vssItemTable)) {
        TotalLineItem(vssItemTable, true);
        SafePostOrAbort(vssItemTable, kMsgId);
        UpdateTotals();
    }
    const int type = integer(EstimateTable, "EstimateType");
    // The print kind follows the estimate type: 9 for contents, 8 for etAPS and 2 for everything
    // else.
    const int kind = type == etContents ? 9 : type == etAPS ? 8 : 2;
    std::unique_ptr<TForm_GPrint> print(TForm_GPrint::CreateForArea(this, kind, true, areaId()));
    if (print)
        orv::controls::ShowModal(*print);
}

void TScopeSheet::CurrentUOM1Click()
{
    ScopeSheetScreens().constructionCalculators(this);
}

void TScopeSheet::DimChecker1Click()
{
    // There is nothing to show without a current area, and the choice of screen below reads that
    // area's row.
    if (!AreaTable || !AreaTable->active() || AreaTable->isEmpty())
        return;
    const Field *roof = AreaTable->findField(QStringLiteral("IsRoof"));
    if (roof && roof->asBoolean()) {
        TRoofingScreen roofing(this);
        roofing.ReadOnly = true;
        TRoofingScreen *previous = std::exchange(RoofingScreen, &roofing);
        // The global pointer refers to a local object while the screen is open. The guard is
        // declared after that object, so the previous pointer is back before the screen is
        // destroyed, even when an exception is thrown.
        struct Restore {
            TRoofingScreen *previous;
            ~Restore() { RoofingScreen = previous; }
        } restore{previous};
        orv::controls::ShowModal(roofing);
    } else {
        TAreaDimsScreen dims(this);
        dims.ReadOnlyView = true;
        orv::controls::ShowModal(dims);
    }
}

void TScopeSheet::Help1Click()
{
    ShowHelpTopic(m_helpTopic);
}

void TScopeSheet::Exit1Click()
{
    done(orv::mrOk);
}

// ---- the contents split

void TScopeSheet::Btn_CntSplitClick()
{
    Table *t = vssItemTable;
    if (!t->active() || t->isEmpty())
        return;
    if (editing(t))
        SafePostOrAbort(t, kMsgId);
    const int unique = integer(t, "Unique");
    int treeIndex = integer(t, "LastTreeIndex");
    TDBRepair *item = FindDBRepair(unique, integer(t, "OrigUnique"), treeIndex);
    const double quantity = num(t, "Quantity");
    // The tolerance absorbs rounding in the stored number: 3.0000000001 counts as 3, while 2.5 is
    // refused.
    if (std::abs(quantity - std::round(quantity)) > 1e-9)
        return inform(QStringLiteral("You can only split an item when the Total Quantity is an whole number.  If you "
                                     "require a non whole number split simply create the split then change the quantity."));
    const int count = int(std::llround(quantity));
    // The single items keep referring to the database item. Row 1500 passes on 1500 itself, and
    // row 200005 with OrigUnique 1500 also passes on 1500, so splitting a split row doesn't start
    // a chain.
    const int origUnique = unique > 200000 ? integer(t, "OrigUnique") : unique;
    const int scope = integer(t, "Scope");
    // This also turns away zero and negative quantities, which pass the whole number test above.
    if (count < 2)
        return inform(QStringLiteral("You cannot split an item when the Total Quantity is less than two."));
    if (!confirmed(QStringLiteral("Split this Scope into ") + QString::number(count) + QStringLiteral(" individual items?")))
        return;
    // On failure the user has already been told, and the totals and grids need no further work
    // here.
    if (!splitContentsRow(item, count, origUnique, scope))
        return;
    UpdateTotals();
    refreshLineItems();
    RefreshScopeSheet(true, true);
    InvalidateActiveGrid();
    SyncRecordPanelToGrid();
    inform(QStringLiteral("This contents item has been split into ") + QString::number(count) +
           QStringLiteral(" individual items."));
}

// The split is one unit: when any step fails, nothing of it is written, the use
// counters are as before and the row keeps its whole quantity.
bool TScopeSheet::splitContentsRow(TDBRepair *item, int count, int origUnique, int scope)
{
    BusyCursor busy;
    bool split = false;
    {
        // The inner block closes the animation before any message box opens.
        TWaitAnimationScope wait(true, QStringLiteral("Splitting Item"), aviCopyFile);
        split = SplitLineItemIntoSingles(vssItemTable, item, count, origUnique, scope);
    }
    if (split)
        return true;
    // The grids are read again to show the row as stored; a failure in that is ignored so that the
    // message below still reaches the user.
    orv::IgnoringFailures([&] { refreshLineItems(); });
    inform(QStringLiteral("The item could not be split; it was left as it was."));
    return false;
}
