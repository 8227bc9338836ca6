// The notices that a pick may raise (the cost database's audit notices and flooring
// overlaps, the "Item Notes" of an item), and the contents pick priced from the
// replacement catalogue.
#include "scope/Fpvss.h"

#include "areas/MTCom1.h"
#include "controls/ModalRunner.h"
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
#include "foundation/Formatting.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WaitAnim.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>
#include <utility>

using orv::db::Field;

namespace {

// Passed to the Safe calls of these functions as their message id. It equals kItemNotesNotice in
// value only; the two are used for different things.
constexpr int kMsgId = 999;
// The flooring-overlap advisory.
constexpr int kFlooringAdvisory = 7;
// Notices of this id are the "Item Notes" of items.
constexpr int kItemNotesNotice = 999;

// This reader and the two after it treat a missing column as 0, an empty text or false, so a table
// without the column still works. The caller cannot tell a missing field from an empty one.
double num(orv::db::DataSet *t, const char *name)
{
    const Field *f = t->findField(QLatin1String(name));
    return f ? f->asFloat() : 0;
}
QString text(orv::db::DataSet *t, const char *name)
{
    const Field *f = t->findField(QLatin1String(name));
    return f ? f->asString() : QString();
}
bool flag(orv::db::DataSet *t, const char *name)
{
    const Field *f = t->findField(QLatin1String(name));
    return f && f->asBoolean();
}
// A name that the table does not have is passed over silently, so a mistyped one shows up only as
// a value that was never set.
void set(orv::db::DataSet *t, const char *name, const QVariant &value)
{
    if (Field *f = t->findField(QLatin1String(name)))
        f->setValue(value);
}

// Copies a table of the database folder into a memory table of the sheet.
orv::db::MemTable *copyToMemory(QObject *owner, const char *name, const QString &folder, const char *file)
{
    // The source is local and goes away on return, while the copy belongs to the owner. The open
    // is checked before the copy is allocated, so a failed open leaves no empty table behind.
    orv::db::Table source(folder, QLatin1String(file));
    AbortIfFailed(SafeOpen(&source, kMsgId));
    auto *mem = new orv::db::MemTable(owner);
    mem->setObjectName(QLatin1String(name));
    mem->loadFromDataSet(source, true);
    mem->first();
    return mem;
}

// The claim has a contents estimate whose coverage applies with a positive limit, or a
// contents coverage with a positive limit.
bool claimHasContentsCoverage(const QString &claimFolder)
{
    if (claimFolder.isEmpty())
        return false;
    if (orv::db::tableExists(claimFolder, QStringLiteral("Estimate.db"))) {
        orv::db::Table estimates(claimFolder, QStringLiteral("Estimate.db"));
        estimates.setFilter(QStringLiteral("(UniqueTransaction > 0) and (EstimateType = 9)"));
        estimates.setFiltered(true);
        AbortIfFailed(SafeOpen(&estimates, kMsgId));
        for (estimates.first(); !estimates.eof(); estimates.next()) {
            // The terms are reset for each estimate, so nothing carries over from the row before.
            bool applies = false;
            double limit = 0, deductible = 0;
            GetCoverageTerms(&estimates, applies, limit, deductible);
            if (applies && limit > 0)
                return true;
        }
    }
    // Reached only when no estimate qualified; here the description must be exactly "Contents" and
    // the limit above zero.
    if (orv::db::tableExists(claimFolder, QStringLiteral("Coverage.db"))) {
        orv::db::Table coverage(claimFolder, QStringLiteral("Coverage.db"));
        AbortIfFailed(SafeOpen(&coverage, kMsgId));
        for (coverage.first(); !coverage.eof(); coverage.next())
            if (text(&coverage, "Description") == QLatin1String("Contents") && num(&coverage, "LimitAmount") > 0)
                return true;
    }
    return false;
}

// Shows an audit notice; true when the item may stay. Without the notice screen nothing
// is shown and the item stays; the claim's setting is written only when it was shown.
bool showNotice(QWidget *owner, int advisoryId, bool showOK, const QString &iniName)
{
    const auto &notice = ScopeSheetScreens().auditMessage;
    if (!notice)
        return true;
    // Starts as true, so a screen that leaves it untouched keeps the notice switched on for the
    // claim.
    bool alwaysShow = true;
    const bool keep = notice(owner, advisoryId, showOK, alwaysShow);
    // Without an open claim there is nowhere to keep the choice.
    orv::IgnoringFailures([&] { WriteClaimDataFlag(iniName, alwaysShow); });
    // The answer stands even when the setting could not be written.
    return keep;
}

} // namespace

// Prepares what CheckItemNotices and ShowItemNotesNotice read. The flags are cleared first, so a
// load that breaks off midway does not leave ContentsCoverage or Flooring true from an earlier
// one.
void TScopeSheet::LoadNoticeTables()
{
    AuditTools = ReadUserPrefBool(QStringLiteral("AuditTools"), true);
    ContentsCoverage = false;
    Flooring = false;
    // An empty database folder counts as having no tables.
    auto exists = [this](const char *file) {
        return !m_dbFolder.isEmpty() && orv::db::tableExists(m_dbFolder, QLatin1String(file));
    };
    if (exists("Macro_Cat.db") && exists("Macro_Reps.db")) {
        Kbm_Rep_Notices = copyToMemory(this, "Kbm_Rep_Notices", m_dbFolder, "Macro_Cat.db");
        kbm_Rep_Ids = copyToMemory(this, "kbm_Rep_Ids", m_dbFolder, "Macro_Reps.db");
    } else {
        // The notices are useless without the table that ties them to items, so one missing file
        // switches the audit off whatever the user's preference says.
        AuditTools = false;
    }
    const QString claim = EstimateTable ? EstimateTable->databaseName() : claimFolder();
    ContentsCoverage = claimHasContentsCoverage(claim);
    if (exists("FlooringMacros.db") && exists("FlooringReps.db")) {
        kbm_Floor_Names = copyToMemory(this, "kbm_Floor_Names", m_dbFolder, "FlooringMacros.db");
        kbm_Floor_Ids = copyToMemory(this, "kbm_Floor_Ids", m_dbFolder, "FlooringReps.db");
        // Set only after both copies have loaded, so a true flag means that both flooring tables
        // are there.
        Flooring = true;
    }
}

void TScopeSheet::CloseNoticeTables()
{
    // Tables that were never loaded are null and skipped, and one failing close does not stop the
    // others. The pointers stay set afterwards, which is why the checks test active() as well as
    // null.
    for (orv::db::MemTable *t : {Kbm_Rep_Notices, kbm_Rep_Ids, kbm_Floor_Names, kbm_Floor_Ids})
        if (t && t->active())
            orv::IgnoringFailures([&] { t->close(); });
}

// Returns true when the user refused the item and the pick should be dropped, the reverse of
// showNotice, where true means keep. The audit notices come first; the flooring check is reached
// only if none of them was refused.
bool TScopeSheet::CheckItemNotices(TDBRepair *item, int scope, int trade, int subtrade)
{
    // In an R/R pick the call for scope 1 answers for both lines, so a call for another scope
    // returns at once and the user is not asked twice.
    if (!AuditTools || (RRSplit && scope != 1))
        return false;
    // An R/R pick is checked once, for both of its lines.
    const std::vector<int> scopes = RRSplit ? std::vector<int>{1, 2} : std::vector<int>{scope};
    std::vector<std::pair<int, int>> trades;
    // Both lines of an R/R pick bring their own trade and subtrade, taken from the item instead of
    // the arguments.
    if (RRSplit)
        trades = {{item->GetTrade(1), item->GetSubtrade(1)}, {item->GetTrade(2), item->GetSubtrade(2)}};
    else
        trades = {{trade, subtrade}};
    orv::db::MemTable *notices = Kbm_Rep_Notices;
    orv::db::MemTable *ids = kbm_Rep_Ids;
    if (notices && ids && notices->active() && ids->active()) {
        struct Notice {
            int id, noticeId;
            bool tradeNotice, contents, showOK;
            QString ini;
        };
        // The notices are gathered before any screen opens, so the walk through the table is
        // finished by the time the user is asked.
        std::vector<Notice> candidates;
        for (notices->first(); !notices->eof(); notices->next()) {
            // Only rows with type code 1 take part, and flood notices only while FloodAdvisory is
            // on.
            if (num(notices, "TypeCode") != 1 || (flag(notices, "Flood") && !FloodAdvisory))
                continue;
            candidates.push_back({int(num(notices, "UniqueID")), int(num(notices, "NoticeID")), num(notices, "MacroOrTrade") != 0,
                                  flag(notices, "ContCov"), flag(notices, "ShowOK"), text(notices, "ININame")});
        }
        const QString key = QStringLiteral("MacroID;RUnique;RScope");
        for (const Notice &n : candidates) {
            // This is the setting that showNotice writes, so a notice the user switched off for
            // the claim is skipped here.
            if (!ReadClaimDataFlag(n.ini))
                continue;
            bool match = false;
            if (n.tradeNotice) {
                // For a trade notice the RUnique and RScope columns are searched for trade and
                // subtrade. Notice 12 with trade 5 and subtrade 3 looks for 12;5;3, whereas an
                // item notice for item 700 in scope 1 looks for 12;700;1.
                for (const auto &[t, s] : trades)
                    match = match || ids->locate(key, {n.id, t, s});
            } else {
                for (int s : scopes)
                    match = match || ids->locate(key, {n.id, item->Unique, s});
            }
            // A contents notice has no point when the claim already has contents coverage.
            if (!match || (n.contents && ContentsCoverage))
                continue;
            // The first refusal settles the pick; after an accepted notice the next one is still
            // shown.
            if (!showNotice(this, n.noticeId, n.showOK, n.ini))
                return true;
        }
    }

    // A flooring item of one group in an area that already has flooring of another.
    if (!FloodAdvisory || !Flooring || !kbm_Floor_Names || !kbm_Floor_Ids || !kbm_Floor_Names->active() ||
        !kbm_Floor_Ids->active() || !ReadClaimDataFlag(QStringLiteral("FloodFlooringOverlap")))
        return false;
    int group = 0;
    bool found = false;
    // The first scope found in the flooring table decides the group; an item in no group cannot
    // overlap.
    for (int s : scopes)
        if (!found && kbm_Floor_Ids->locate(QStringLiteral("RUnique;RScope"), {item->Unique, s})) {
            group = int(num(kbm_Floor_Ids, "MacroId"));
            found = true;
        }
    if (!found)
        return false;
    // With groups 1, 2 and 3 and a pick from group 2, this holds 1 and 3.
    std::vector<int> otherGroups;
    for (kbm_Floor_Names->first(); !kbm_Floor_Names->eof(); kbm_Floor_Names->next())
        if (int(num(kbm_Floor_Names, "Unique")) != group)
            otherGroups.push_back(int(num(kbm_Floor_Names, "Unique")));
    // All items of the other groups as pairs of unique and scope, ready to be looked up among the
    // lines of the area.
    std::vector<std::pair<int, int>> otherItems;
    for (int g : otherGroups)
        for (kbm_Floor_Ids->first(); !kbm_Floor_Ids->eof(); kbm_Floor_Ids->next())
            if (int(num(kbm_Floor_Ids, "MacroId")) == g)
                otherItems.emplace_back(int(num(kbm_Floor_Ids, "RUnique")), int(num(kbm_Floor_Ids, "RScope")));
    orv::db::Table *lines = RepairsTable;
    if (!lines || !lines->active())
        return false;
    // The table's Tag property carries the number of the current area; new lines take their Area
    // from it too.
    const int area = lines->property("Tag").toInt();
    // The searches below move the cursor of the live table, so its place is kept and restored
    // before returning.
    const orv::db::Bookmark where = lines->bookmark();
    bool drop = false;
    for (const auto &[unique, s] : otherItems) {
        if (!lines->locate(QStringLiteral("Area;Unique;Scope"), {area, unique, s}))
            continue;
        drop = !showNotice(this, kFlooringAdvisory, false, QStringLiteral("FloodFlooringOverlap"));
        // One overlapping line is enough: the user is asked once, however many more there are.
        break;
    }
    orv::IgnoringFailures([&] { lines->gotoBookmark(where); });
    return drop;
}

// Needs the item's line to be in RepairsTable already, because the notes are edited on that very
// row.
void TScopeSheet::ShowItemNotesNotice(TDBRepair *item, int scope)
{
    orv::db::MemTable *notices = Kbm_Rep_Notices;
    orv::db::MemTable *ids = kbm_Rep_Ids;
    orv::db::Table *lines = RepairsTable;
    if (!AuditTools || !notices || !ids || !notices->active() || !ids->active() || !lines)
        return;
    // Caption and setting name are copied out first, so the screens below do not depend on the
    // cursor of the notice table.
    std::vector<std::pair<QString, QString>> shown; // ININame, Notice
    for (notices->first(); !notices->eof(); notices->next())
        if (int(num(notices, "UniqueID")) == kItemNotesNotice)
            shown.emplace_back(text(notices, "ININame"), text(notices, "Notice"));
    for (const auto &entry : shown) {
        const QString &ini = entry.first;
        const QString &notice = entry.second;
        if (!ReadClaimDataFlag(ini) ||
            !ids->locate(QStringLiteral("MacroID;RUnique;RScope"), {kItemNotesNotice, item->Unique, scope}))
            continue;
        // The same line serves every notice, so if it is missing there is nothing to edit for the
        // later ones either.
        if (!lines->locate(QStringLiteral("Area;Unique;Scope"), {lines->property("Tag").toInt(), item->Unique, scope}))
            return;
        TMTCom1 notes(this);
        MTCom1 = &notes;
        // MTCom1 points to a dialog on the stack. Forget is declared after the dialog and so is
        // destroyed before it, which clears the pointer on every way out, an exception included.
        struct Forget {
            ~Forget() { MTCom1 = nullptr; }
        } forget;
        notes.setWindowTitle(QStringLiteral("Item Notes"));
        notes.resize(notes.width(), 300);
        notes.Label1->setText(notice);
        notes.Label1->setFixedWidth(290);
        notes.Label1->setWordWrap(true);
        notes.Label1->setStyleSheet(QStringLiteral("color: black"));
        notes.Label1->show();
        notes.CheckBox1->setText(QStringLiteral("Always Show Message"));
        notes.CheckBox1->setChecked(true);
        notes.CheckBox1->show();
        notes.SetEditField(QStringLiteral("Notes"));
        notes.SetDataSet(lines);
        // The row is put into edit before the screen runs, so that its bound Notes field can be
        // changed.
        AbortIfFailed(SafeEdit(lines, kMsgId));
        orv::controls::ShowModal(notes);
        // An edit still open when the screen closes is discarded; text survives only if it was
        // posted before that.
        if (lines->state() != orv::db::DataSetState::Browse)
            AbortIfFailed(SafeCancel(lines, kMsgId));
        const bool always = notes.CheckBox1->isChecked();
        // The checkbox choice is kept whether the notes were saved or cancelled.
        orv::IgnoringFailures([&] { WriteClaimDataFlag(ini, always); });
    }
}

// ---- contents priced from the replacement catalogue

std::optional<bool> TScopeSheet::PickFromReplacementCatalogue(TDBRepair *item, int scope, int treeIndex)
{
    if (!ReplaceDbAvailable || !ScopeSheetScreens().replaceChooser || !(scope <= 3 || scope == 10))
        return std::nullopt;
    // The mapping column is KRTL1 to KRTL9: an item of another level has no offers.
    if (item->Level < 1 || item->Level > 9)
        return std::nullopt;
    TReplaceRequest request;
    request.unique = item->Unique;
    request.level = int(item->Level);
    request.scope = scope;
    request.folder = m_dbFolder;
    request.table = QStringLiteral("replace");
    // A column name cannot be bound as a parameter, so it is built into the SQL text; the level
    // check above limits it to the nine columns. Level 3 gives KRTL3.
    const QString column = QStringLiteral("KRTL%1").arg(request.level);
    // The joins leave out rows without a matching maker or source, and the offers arrive cheapest
    // first.
    orv::db::Query list(m_dbFolder,
                        QStringLiteral("SELECT s.sourcename, r.itemname, m.manufacturer, r.price, r.manpartno, r.category "
                                       "FROM replace r, mans m, sources s "
                                       "WHERE r.manlink = m.manlink AND r.sourcelink = s.sourcelink AND r.%1 = :unique "
                                       "ORDER BY r.price")
                            .arg(column));
    list.setParam(QStringLiteral("unique"), item->Unique);
    list.open();
    for (list.first(); !list.eof(); list.next())
        request.offers.push_back({text(&list, "sourcename"), text(&list, "itemname"), text(&list, "manufacturer"),
                                  text(&list, "manpartno"), text(&list, "category"), num(&list, "price")});
    list.close();
    // Checked before the wait animation starts, so an item without offers returns with nothing
    // shown.
    if (request.offers.empty())
        return std::nullopt;
    {
        TForm_WaitAnim *wait = ShowWaitAnim(QStringLiteral("Building Replacement List"), aviFindFolder);
        // The destructor closes the animation even if the query fails, and the block ends before
        // the chooser opens, so the two are not on screen together.
        struct Close {
            TForm_WaitAnim *w;
            ~Close() { CloseWaitAnim(w); }
        } close{wait};
        // The price range is taken from the replace table alone, without the joins used for the
        // offers.
        orv::db::Query stats(m_dbFolder, QStringLiteral("SELECT min(price) as minval, max(price) as maxval, avg(price) as avgval "
                                                        "FROM replace WHERE %1 = :unique")
                                             .arg(column));
        stats.setParam(QStringLiteral("unique"), item->Unique);
        stats.open();
        request.minval = num(&stats, "minval");
        request.maxval = num(&stats, "maxval");
        request.avgval = num(&stats, "avgval");
        stats.close();
    }
    return AddContentsReplacementItem(item, scope, treeIndex, request, false);
}

// The line is appended and filled first, then the user chooses, and only then is it priced and
// posted; a refusal takes it out again. The chooser is asked whatever notInteractive says: that
// flag only holds back the repaint, the reordering and the final refresh after a successful pick.
bool TScopeSheet::AddContentsReplacementItem(TDBRepair *item, int scope, int treeIndex, const TReplaceRequest &given,
                                             bool notInteractive)
{
    orv::db::Table *t = RepairsTable;
    TStringGrid *grid = GetActiveScopeGrid();
    AbortIfFailed(SafeAppend(t, kMsgId));
    set(t, "OrderPicked", GetNextHighest());
    MarkDbItemScope(item, scope);
    if (!notInteractive && grid)
        grid->viewport()->repaint();
    const int uomCode = item->UOM;
    // Without an estimate table the age is 0, as are the estimate number and the tax percentage.
    const double economicAge = EstimateTable ? num(EstimateTable, "EconomicAge") : 0;
    set(t, "Unique", item->Unique);
    set(t, "Area", t->property("Tag").toInt());
    set(t, "Scope", scope);
    set(t, "Estimate", EstimateTable ? int(num(EstimateTable, "UniqueTransaction")) : 0);
    set(t, "STPercent", EstimateTable ? num(EstimateTable, "DefaultST") : 0.0);
    set(t, "UserID", 0);
    set(t, "LinkedToDatabase", true);
    set(t, "Serial", QString());
    set(t, "MQuantity", 0.0);
    // Replacement items are classified as the item's first scope.
    set(t, "Trade", item->GetTrade(1));
    set(t, "DBTrade", item->GetTrade(1));
    set(t, "SubTrade", item->GetSubtrade(1));
    set(t, "DBSubtrade", item->GetSubtrade(1));
    // Every cost part starts at zero, so the material price set after the choice is the only unit
    // cost on the line.
    for (const char *name : {"Waste", "DBWaste", "UCEquipment", "DBUCEquipment", "UCMaterial", "DBUCMaterial", "UCLabor",
                             "DBUCLabor", "DBUCUMH", "DBCrewRate", "DBCrewBurden", "DBCrewOP", "Depreciation"})
        set(t, name, 0.0);
    set(t, "DBCrew", QString());
    set(t, "Age", economicAge);
    // Looked up with the trade and subtrade of the picked scope, not with those of the first scope
    // that the line is filed under.
    const double depreciation = GetDepreciation(scope, item->GetTrade(scope), item->GetSubtrade(scope), economicAge);
    set(t, "DepreciationPercent", depreciation);
    set(t, "DBDepreciationPercent", depreciation);
    set(t, "Recoverable", true);
    set(t, "DBFloodID", 0);
    set(t, "ApplyTax", true);
    set(t, "PrintLM", false);
    set(t, "PrintTextSpec", true);
    set(t, "PrintGraphSpec", false);
    set(t, "PrintNotes", true);
    QString caption;
    GetScopeItemCaption(item, scope, treeIndex, caption);
    set(t, "Name", caption);
    set(t, "UOMCode", uomCode);
    set(t, "UOM", uomCode >= 0 && uomCode < kUOMCount ? UOMNames[size_t(uomCode)] : QString());
    set(t, "LastTreeIndex", treeIndex);
    set(t, "Walls", 0.0);
    set(t, "Height", 0.0);
    TAreaTable *areas = CurrentAreaTable();
    // The raw units keep three places and the quantity is rounded from them to one: 123.45678
    // becomes 123.457 and then 123.5. With no area table both are 0.
    const double raw = areas ? RoundPlaces(areas->GetQuantity(uomCode, 0, 0), 3) : 0;
    set(t, "RawUnits", raw);
    set(t, "DBRawUnits", raw);
    set(t, "DBQuantity", RoundPlaces(raw, 1));
    set(t, "Quantity", RoundPlaces(raw, 1));
    // Totals the line while its price is still zero; the same call is repeated once the price is
    // known.
    TotalLineItem(t, true);

    // The given request is constant, so the caption goes into a copy.
    TReplaceRequest request = given;
    request.caption = QStringLiteral("Choose Item For [ ") + caption + QStringLiteral(" ]");
    TReplaceOffer chosen;
    if (!ScopeSheetScreens().replaceChooser(this, request, chosen)) {
        // The unfinished line is posted before it is deleted, so DeleteDBItem meets a stored row
        // and not a pending append.
        SafePostOrAbort(t, kMsgId);
        DeleteDBItem(item, scope);
        RefreshScopeSheet(true, true);
        return false;
    }
    set(t, "DBUCMaterial", chosen.price);
    set(t, "UCMaterial", chosen.price);
    set(t, "Source", chosen.sourcename);
    set(t, "Make", chosen.manufacturer);
    set(t, "Model", chosen.manpartno);
    set(t, "Notes", chosen.itemname + QStringLiteral(" (") + chosen.sourcename + QStringLiteral(" category: ") +
                        chosen.category + QStringLiteral(")"));
    // The first total was made without a price, so it has to be done again before the line is
    // posted.
    TotalLineItem(t, true);
    SafePostOrAbort(t, kMsgId);
    // Done after the post, while the table still stands on the new line. The area totals are
    // optional and may be null.
    if (AreaTotals)
        AreaTotals->AddLineItem(t);
    RetotalCurrentEstimate();
    if (!notInteractive) {
        // In user order the line stays where it was picked; otherwise it is moved before the
        // refresh, so the sheet is drawn once in its final order.
        if (!StoreInUserOrder)
            placeInDatabaseOrder(item->Unique, scope);
        RefreshScopeSheet(true, true);
    }
    return true;
}
