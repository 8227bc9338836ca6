// Picking a cost-database item scope into the sheet's area, and taking it away again.
#include "scope/Fpvss.h"
#include "scope/EGPstOvr.h"

#include "areas/MTQuant.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/CostLookupMemo.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/LineItemStore.h"
#include "estimate/LineItemValues.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

using orv::db::Field;

namespace {

constexpr int kMsgId = 999;

// A column the table lacks is skipped without a sign, so a misspelt name here stores nothing and
// raises no failure.
void set(orv::db::DataSet *t, const char *name, const QVariant &value)
{
    if (Field *f = t->findField(QLatin1String(name)))
        f->setValue(value);
}
// A missing column reads as 0, and the caller cannot tell it from a stored zero.
double num(orv::db::DataSet *t, const char *name)
{
    const Field *f = t->findField(QLatin1String(name));
    return f ? f->asFloat() : 0;
}
double estimateNum(const char *name)
{
    return EstimateTable ? num(EstimateTable, name) : 0;
}
// The current area travels as the "Tag" property of the line item table. New rows, the order
// filter and the delete look-ups all use it, so the tag must name the right area before a pick
// starts.
int areaId()
{
    return RepairsTable ? RepairsTable->property("Tag").toInt() : 0;
}

QString captionOf(const TDBRepair *item, int scope, int treeIndex)
{
    QString text;
    GetScopeItemCaption(item, scope, treeIndex, text);
    return text;
}

} // namespace

// The set is built on the first call, and that call also registers the stored-line callback. Until
// something asks for the screens, the callback is not in place.
TScopeSheetScreens &ScopeSheetScreens()
{
    static TScopeSheetScreens screens = [] {
        TScopeSheetScreens own;
        own.pasteOverride = &TEGPstOvrDlg::Run;
        // The sheet is looked up each time the callback runs, so it may be opened or closed after
        // the registration.
        SetStoredLineItemShown([] {
            if (ScopeSheet)
                ScopeSheet->storedLineItemShown();
        });
        return own;
    }();
    return screens;
}

// Gives 0 when no area table is there. A vaulted area is measured by its vault height instead of
// its plain height.
double TScopeSheet::areaHeight() const
{
    if (!AreaTable)
        return 0;
    const Field *vaulted = AreaTable->findField(QStringLiteral("IsVaulted"));
    return num(AreaTable, vaulted && vaulted->asBoolean() ? "VaultHeight" : "Height");
}

// True means the pick may go on. Policies other than flood, and a CONTENTS database, pass at once;
// otherwise the advisory id that fits the item and the area decides whether the screen is shown.
bool TScopeSheet::FloodAdvisoryCheck(TDBRepair *item, int scope)
{
    if (!IsFloodPolicy() || (CostDbOutline && CostDbOutline->Header() &&
                             CostDbOutline->Header()->DatabaseKind.compare(QLatin1String("CONTENTS"), Qt::CaseInsensitive) == 0))
        return true;
    const bool basement = AreaTable && AreaTable->findField(QStringLiteral("IsBasement")) &&
                          AreaTable->fieldByName(QStringLiteral("IsBasement"))->asBoolean();
    const bool elevated = AreaTable && AreaTable->findField(QStringLiteral("IsElevated")) &&
                          AreaTable->fieldByName(QStringLiteral("IsElevated"))->asBoolean();
    // Id 1 fits every area, 2 needs a basement, 3 an elevated building and 4 either of them. An
    // item with id 4 in an area that is neither leaves floodId at 0 and passes without a screen.
    auto applies = [&](int id) { return id == 1 || (id == 2 && basement) || (id == 3 && elevated) || (id == 4 && (basement || elevated)); };
    int floodId = 0;
    // For a split pick one question covers both lines: scopes 1 and 2 are tried in that order and
    // the first id that applies is shown.
    if (RRSplit) {
        for (int s : {1, 2})
            if (applies(item->GetFloodID(s))) {
                floodId = item->GetFloodID(s);
                break;
            }
    } else if (applies(item->GetFloodID(scope))) {
        floodId = item->GetFloodID(scope);
    }
    if (!floodId || !ScopeSheetScreens().floodInfo)
        return true; // without the advisory screen nothing is shown and the item is added
    return ScopeSheetScreens().floodInfo(this, floodId);
}

// Works as a toggle on the item's use count for this scope: unused adds a line, one use deletes
// it, and more than one shows a message. A delete gives false; true means that a line was added or
// that the global edit ran.
bool TScopeSheet::PickDBItemScope(int scope, TDBRepair *item, int treeIndex)
{
    bool result = false;
    // Runs on every way out, early returns included, so a split group that has shrunk to one row
    // is put right after each pick. Failures are swallowed because a destructor must not throw.
    struct CleanUp {
        TScopeSheet *sheet;
        ~CleanUp() { orv::IgnoringFailures([&] { SplitCleanUp(sheet->claimFolder()); }); }
    } cleanUp{this};
    if (!item || !item->HasScope(scope))
        return false;
    if (m_globalMode) {
        // Works when the global edit returns or throws. The marks are cleared and built again from
        // the stored rows, then the estimate, its totals and the sheet follow, since each of these
        // depends on the rows as they now stand.
        struct Rebuild {
            TScopeSheet *sheet;
            ~Rebuild()
            {
                BusyCursor busy;
                orv::IgnoringFailures([&] {
                    if (TAreaTable *areas = CurrentAreaTable()) {
                        areas->ClearMarkedItems();
                        areas->MarkEstimateItems(RepairsTable, int(estimateNum("UniqueTransaction")));
                    }
                    if (CurrentEstimate)
                        CurrentEstimate->Build(sheet->claimFolder());
                    RetotalEstimate();
                    sheet->RefreshScopeSheet(true, true);
                });
            }
        } rebuild{this};
        ScopeSheetScreens().globalEdit(this, treeIndex, scope, item,
                                       QStringLiteral("Global Edit - ") + captionOf(item, scope, treeIndex));
        return true;
    }
    if (item->UsageTotal < 1 || item->Usage[size_t(scope)] < 1) {
        // While an estimate is being built, a split pick asks at scope 1 and lets scope 2 through
        // unasked. A refusal therefore clears ContinuePick as well, to stop the second half.
        if (IsBuildingEstimate && RRSplit) {
            if (scope == 1 && !FloodAdvisoryCheck(item, scope)) {
                ContinuePick = false;
                return false;
            }
        } else if (!FloodAdvisoryCheck(item, scope)) {
            return false;
        }
        // An empty optional means the catalogue did not settle the pick and the item is added in
        // the ordinary way; a value is the outcome itself. The catalogue is not asked while an
        // estimate is being built.
        const std::optional<bool> replaced =
            IsBuildingEstimate ? std::nullopt : PickFromReplacementCatalogue(item, scope, treeIndex);
        // The walls are 100 percent. Height 0 marks a pick that is not a paste, so pasteOverride
        // returns at once, and raw units of 0 leave the quantity to be measured from the area.
        result = replaced ? *replaced : AddDBItemToArea(item, scope, treeIndex, 100, 0, 0, 0, false);
        m_lastScope = scope;
    } else if (item->Usage[size_t(scope)] == 1) {
        DeleteDBItem(item, scope);
    } else {
        orv::Messages().messageDlg(
            QStringLiteral("This contents item has been previously split into ") + QString::number(item->Usage[size_t(scope)]) +
                QStringLiteral(" individual line items in this ") +
                QStringLiteral("inventory. Split items may only be deleted one-at-a-time. Click ") +
                QStringLiteral("on List or Manual mode speed buttons to delete each item separately ") +
                QStringLiteral("(highlight each item and right click to Delete)."),
            orv::MsgDlgType::Information, orv::mbOK);
    }
    return result;
}

// Tells AddDBItemToArea whether a quantity typed over the proposed one also goes into the database
// columns. For a unit code outside the list those columns keep the measured quantity.
bool TScopeSheet::KeepsTypedQuantity(int uomCode)
{
    static const std::set<int> codes = {5,  7,  8,  9,  12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 25, 26, 27, 28, 29,
                                        30, 32, 34, 36, 37, 38, 39, 40, 41, 42, 43, 44, 51, 59, 64};
    return codes.count(uomCode) > 0;
}

// Settles walls, height and raw quantity for a pasted item, changing the three reference arguments
// in place. On entry rowHeight holds the area's height; a source height of 0 means nothing was
// pasted and leaves all three alone.
TScopeSheet::TPasteOverride TScopeSheet::pasteOverride(TDBRepair *item, int scope, double walls, double height,
                                                       double sourceAreaHeight, bool notInteractive, double &rowWalls, double &rowHeight, double &raw)
{
    TPasteOverride result;
    if (height == 0)
        return result;
    TAreaTable *areas = CurrentAreaTable();
    const int uomCode = item->UOM;
    // The source quantity is kept apart because propose() overwrites raw, while the dialog has to
    // show both figures.
    const double given = raw;
    const double targetHeight = areaHeight();
    // The raw quantity is measured again with the walls and height now chosen.
    auto propose = [&] {
        // A measure of 1 or less is not believed, so raw then stays as it was: 0.5 measured
        // against 40 pasted leaves 40. Scope 8 is not measured at all; it just turns 0 into 1.
        if (scope != 8) {
            const double q = areas ? RoundPlaces(areas->GetQuantity(uomCode, rowWalls, rowHeight), 3) : 0;
            if (q > 1)
                raw = q;
        } else if (raw == 0) {
            raw = 1;
        }
    };
    // Applies the choice made for the whole paste. Without a default height, the lower of the two
    // heights wins: a source of 10 in an area of 8 gives 8.
    auto acceptAll = [&] {
        rowHeight = PasteAll.UseDefaultHeight ? PasteAll.DefaultHeight : std::min(targetHeight, height);
        rowWalls = PasteAll.UseOwnPercent ? walls : PasteAll.DefaultPercent;
    };
    // An item no higher than the area keeps its own height.
    if (height <= targetHeight)
        rowHeight = height;
    const auto &dialog = ScopeSheetScreens().pasteOverride;
    // PasteAll outlives this call, so one answer given for all items spares the later ones the
    // dialog. Source values are tested before AcceptAll and win if both are set.
    if (notInteractive || PasteAll.UseSourceValues) {
        rowHeight = height;
        rowWalls = walls;
    } else if (PasteAll.AcceptAll) {
        acceptAll();
    } else if (dialog) {
        TPasteOverrideRequest request;
        request.item = item;
        request.scope = scope;
        request.walls = rowWalls;
        request.height = rowHeight;
        request.areaHeight = sourceAreaHeight;
        request.macro = MacroRunning;
        request.name = RepairsTable->fieldByName(QStringLiteral("Name"))->asString();
        request.sourceHeight = height;
        request.sourceRaw = given;
        // This run is only to get the figure for the dialog. Raw is put back afterwards so that
        // the last propose() starts from the source quantity again.
        propose();
        request.proposedRaw = raw;
        raw = given;
        // The answer starts out filled with the proposal, so a dialog that changes nothing hands
        // the same values back.
        TPasteOverrideAnswer answer;
        answer.itemHeight = rowHeight;
        answer.percent = rowWalls;
        answer.raw = request.proposedRaw;
        dialog(this, request, answer);
        result.skip = answer.skip;
        // A typed height or wall percent counts only where the item's unit uses it; otherwise the
        // row keeps the value it had.
        if (InHeightUOMs(uomCode))
            rowHeight = answer.itemHeight;
        if (InWallsUOMs(uomCode))
            rowWalls = answer.percent;
        if (answer.acceptAll) {
            PasteAll.AcceptAll = true;
            PasteAll.UseOwnPercent = !answer.areaPercent;
            if (answer.areaPercent)
                PasteAll.DefaultPercent = answer.defaultPercent;
            PasteAll.UseDefaultHeight = answer.affectedWallHeight;
            PasteAll.DefaultHeight = answer.defaultHeight;
            acceptAll();
        } else if (answer.useSourceValues) {
            PasteAll.UseSourceValues = true;
            rowHeight = std::min(targetHeight, height);
            rowWalls = walls;
        } else {
            raw = answer.raw;
            result.proposed = request.proposedRaw;
            // Raw quantities carry three decimals, so a difference under 0.001 is rounding and not
            // typing: 120.5004 against 120.5 counts as unchanged. The early return matters, as the
            // propose() at the end would replace the typed figure.
            result.typedOther = std::abs(answer.raw - request.proposedRaw) >= 0.001;
            return result;
        }
    }
    propose();
    return result;
}

// The row is appended, filled, totalled and posted first. Zero quantities, missing prices and the
// mould quantity are then handled by editing the posted row, and an interactive pick ends with
// totals, order and a repaint.
bool TScopeSheet::AddDBItemToArea(TDBRepair *item, int scope, int treeIndex, double walls, double height,
                                  double sourceAreaHeight, double rawUnits, bool notInteractive)
{
    TStringGrid *grid = GetActiveScopeGrid();
    orv::db::Table *t = RepairsTable;
    // A scope 10 line has no prices, waste or crew from the database. It borrows its trade from
    // scope 2, or else scope 9; if the item has neither, trade and subtrade are 1 and their
    // database columns 0.
    const bool custom = scope == 10;
    int trade = 1, subtrade = 1, dbTrade = 0, dbSubtrade = 0;
    if (!custom) {
        trade = dbTrade = item->GetTrade(scope);
        subtrade = dbSubtrade = item->GetSubtrade(scope);
    } else if (item->HasScope(2) || item->HasScope(9)) {
        const int s = item->HasScope(2) ? 2 : 9;
        trade = dbTrade = item->GetTrade(s);
        subtrade = dbSubtrade = item->GetSubtrade(s);
    }
    // Comes before the append, so a stopped pick has no row or mark to undo.
    if (CheckItemNotices(item, scope, trade, subtrade)) {
        // The notice of an R/R pick spoke for both lines: the Replace line is dropped too.
        if (RRSplit)
            ContinuePick = false;
        return false;
    }
    AbortIfFailed(SafeAppend(t, kMsgId));
    // A failure before the new row is posted leaves neither the row nor its mark.
    struct Unposted {
        orv::db::Table *t;
        TDBRepair *item;
        int scope;
        // Turns true after the mark is made, so a failure before that point does not take away a
        // mark this pick never set.
        bool marked = false;
        ~Unposted()
        {
            // Posting takes the table out of Insert state, which makes this destructor do nothing
            // once the row is stored.
            if (t->state() != orv::db::DataSetState::Insert)
                return;
            orv::IgnoringFailures([&] { t->cancel(); });
            if (marked)
                UnmarkDbItemScope(item, scope);
        }
    } unposted{t, item, scope};
    set(t, "OrderPicked", GetNextHighest());
    MarkDbItemScope(item, scope);
    unposted.marked = true;
    // A run of many items repaints once, at its end.
    if (!notInteractive && grid && m_runDepth == 0)
        grid->viewport()->repaint();
    const int uomCode = item->UOM;
    TAreaTable *areas = CurrentAreaTable();
    const double economicAge = estimateNum("EconomicAge");
    set(t, "Unique", item->Unique);
    set(t, "Area", areaId());
    set(t, "Scope", scope);
    set(t, "Estimate", int(estimateNum("UniqueTransaction")));
    set(t, "STPercent", estimateNum("DefaultST"));
    set(t, "UserID", 0);
    set(t, "LinkedToDatabase", true);
    set(t, "Serial", QString());
    set(t, "MQuantity", 0.0);
    set(t, "Trade", trade);
    set(t, "DBTrade", dbTrade);
    set(t, "SubTrade", subtrade);
    set(t, "DBSubtrade", dbSubtrade);
    // The item's waste is a fraction and the roofing waste is already in percent: 0.10 and 5 give
    // 15.0.
    const double waste = custom ? 0 : RoundPlaces(item->GetWaste(scope) * 100 + (areas ? areas->GetRoofingWaste(uomCode, scope) : 0), 1);
    set(t, "Waste", waste);
    set(t, "DBWaste", waste);
    // Each price is stored twice. The DB column keeps the database's figure, while the plain one
    // may be replaced by the claim's modifications further down.
    const double equipment = custom ? 0 : item->GetEquipmentCost(scope);
    const double material = custom ? 0 : item->GetMaterialCost(scope);
    const double labor = custom ? 0 : item->GetLaborCost(scope);
    set(t, "UCEquipment", equipment);
    set(t, "DBUCEquipment", equipment);
    set(t, "UCMaterial", material);
    set(t, "DBUCMaterial", material);
    set(t, "UCLabor", labor);
    set(t, "DBUCLabor", labor);
    set(t, "DBUCUMH", custom ? 0 : item->GetUMH(scope));
    if (!custom) {
        const QString crew = item->GetCrew(scope);
        set(t, "DBCrew", crew);
        set(t, "DBCrewRate", GetCrewRate(crew));
        set(t, "Age", economicAge);
    } else {
        set(t, "DBCrewRate", 0.0);
        set(t, "DBCrewBurden", 0.0);
        set(t, "DBCrewOP", 0.0);
    }
    set(t, "Depreciation", 0.0);
    const double depreciation = custom ? 0 : GetDepreciation(scope, trade, subtrade, economicAge);
    set(t, "DepreciationPercent", depreciation);
    if (!custom)
        set(t, "DBDepreciationPercent", depreciation);
    // Lines are recoverable unless the item's own flag is consulted, which needs a scope other
    // than 10 and either a writable GMT registry or a flood policy on an estimate that is not for
    // contents.
    bool recoverable = true;
    if (!custom && ((DBRegistry && DBRegistry->IsGMTWritable()) || (IsFloodPolicy() && IsNotContentsEstimate())))
        recoverable = item->IsRecoverable(scope);
    set(t, "Recoverable", recoverable);
    set(t, "DBFloodID", custom ? 0 : item->GetFloodID(scope));
    set(t, "ApplyTax", true);
    set(t, "PrintLM", false);
    set(t, "PrintTextSpec", false);
    set(t, "PrintGraphSpec", false);
    set(t, "PrintNotes", true);
    set(t, "Name", captionOf(item, scope, treeIndex));
    set(t, "UOMCode", uomCode);
    set(t, "LastTreeIndex", treeIndex);

    // Walls and height; a pasted item keeps its own height where the area allows it.
    double rowWalls = walls;
    double rowHeight = areaHeight();
    double r = rawUnits;
    // Must follow the setting of "Name", which the dialog request reads back from the new row, and
    // must come before walls, height and quantities are stored, since it may change them all.
    const TPasteOverride paste = pasteOverride(item, scope, walls, height, sourceAreaHeight, notInteractive, rowWalls, rowHeight, r);
    set(t, "Walls", rowWalls);
    set(t, "Height", rowHeight);

    // With 10 percent waste the factor is 1.1, so 120 raw units give a quantity of 132. If 150 was
    // typed over that 120, Quantity becomes 165 and, for units that do not keep typed figures,
    // DBQuantity stays 132.
    const double f = 1 + waste / 100;
    // Scope 8 is not measured from the area and gets no waste: all four quantity columns take the
    // given units, or 1 if there are none.
    if (scope == 8) {
        const bool contentsDb = CostDbOutline && CostDbOutline->Header() &&
                                CostDbOutline->Header()->DatabaseKind.compare(QLatin1String("CONTENTS"), Qt::CaseInsensitive) == 0;
        set(t, "UOM", contentsDb ? UOMNames[size_t(uomCode % kUOMCount)] : QStringLiteral("MC"));
        const double v = r == 0 ? 1 : r;
        for (const char *name : {"RawUnits", "DBRawUnits", "DBQuantity", "Quantity"})
            set(t, name, v);
    } else {
        set(t, "UOM", uomCode < kUOMCount ? UOMNames[size_t(uomCode)] : QString());
        // The area's measure is a fallback; any positive quantity from the paste or the caller
        // replaces it.
        double raw = areas ? RoundPlaces(areas->GetQuantity(uomCode, rowWalls, rowHeight), 3) : 0;
        if (r > 0)
            raw = r;
        set(t, "RawUnits", raw);
        set(t, "DBRawUnits", raw);
        set(t, "DBQuantity", RoundPlaces(raw * f, 1));
        set(t, "Quantity", RoundPlaces(raw * f, 1));
        // A quantity typed over the proposed one: the database columns keep the measure.
        if (paste.typedOther && !KeepsTypedQuantity(uomCode)) {
            set(t, "DBRawUnits", paste.proposed);
            set(t, "DBQuantity", RoundPlaces(paste.proposed * f, 1));
        }
    }

    // The claim's own modifications of the item.
    // Under a look-up memo the claim's table is looked for once and kept open.
    const QString claim = claimFolder();
    // Without a memo in force the local holder serves this one call and closes its table on
    // return.
    KeptLookupTable *kept = KeptMemoTable(claim + QStringLiteral("/LMT.DB"));
    KeptLookupTable own;
    KeptLookupTable &lmtHolder = kept ? *kept : own;
    // Set before the test for the file, so that a claim without the table is remembered too and
    // not looked for again with each item.
    if (!lmtHolder.looked) {
        lmtHolder.looked = true;
        if (orv::db::tableExists(claim, QStringLiteral("LMT.DB"))) {
            lmtHolder.table = std::make_unique<orv::db::Table>(claim, QStringLiteral("LMT.DB"));
            lmtHolder.table->open();
        }
    }
    if (orv::db::Table *lmt = lmtHolder.table.get()) {
        // Modifications are looked up under area 0, not the current area, so one entry serves the
        // item in every area.
        if (lmt->locate(QStringLiteral("Unique;Area;Scope"), {item->Unique, 0, scope})) {
            for (const char *name : {"Name", "Notes", "UCLabor", "UCMaterial", "UCEquipment", "DepreciationPercent", "Age",
                                     "Trade", "SubTrade", "Recoverable", "PrintNotes", "Source", "Make", "Model"})
                if (const Field *from = lmt->findField(QLatin1String(name)))
                    set(t, name, from->value());
        }
    }
    // Totalled after the claim's modifications are copied in, so that changed prices count in the
    // posted row.
    TotalLineItem(t, true);
    SafePostOrAbort(t, kMsgId);

    // Quantities that the area cannot measure.
    const double q = num(t, "Quantity");
    bool overrideOpened = false;
    auto openOverride = [&](int focusEdit) {
        overrideOpened = true;
        if (!ScopeSheetScreens().overrideForm)
            return; // the line stays as added
        ScopeSheetScreens().overrideForm(notInteractive ? nullptr : this, focusEdit,
                                         notInteractive ? QStringLiteral(" - ") + AreaTable->fieldByName(QStringLiteral("Description"))->asString()
                                                        : QString());
    };
    if (custom) {
        if (notInteractive)
            return false;
        openOverride(0);
    } else if (std::abs(q) < 1e-9 || std::abs(q - 1) < 1e-9) {
        // This line's own mark is already set, so a total under 2 means the item has no other
        // line. What was remembered then belongs to an earlier pick and is dropped.
        if (!notInteractive && item->UsageTotal < 2)
            Remembered = ManualQuantity{};
        if (!notInteractive && Remembered.Unique == item->Unique && scope != 8 &&
            (Remembered.Quantity > 0 || Remembered.Waste > 0 || Remembered.OverrideWaste > 0 || Remembered.RawUnits > 0)) {
            AbortIfFailed(SafeEdit(t, kMsgId));
            set(t, "RawUnits", Remembered.RawUnits);
            // These scopes take the remembered waste: 200 raw units at 10 percent give 220. Other
            // scopes get the raw 200 with waste 0.
            if (scope == 2 || scope == 3 || scope == 9) {
                const double w = Remembered.Waste > 0 ? Remembered.Waste : Remembered.OverrideWaste;
                set(t, "Waste", w);
                set(t, "Quantity", RoundPlaces(Remembered.RawUnits * (1 + w / 100), 1));
            } else {
                set(t, "Waste", 0.0);
                set(t, "Quantity", Remembered.RawUnits);
            }
            TotalLineItem(t, true);
            SafePostOrAbort(t, kMsgId);
            if (std::abs(num(t, "UCTotal")) < 1e-9)
                openOverride(1);
        } else if (std::abs(num(t, "UCTotal")) < 1e-9) {
            openOverride(1);
        } else if (std::abs(q) < 1e-9 || (!notInteractive && RRSplit)) {
            // Reached for a zero quantity, or for a 1 in an interactive split pick. The user is
            // asked only if no raw units were handed in, and the scope 2 half of a split reuses
            // the remembered quantity instead of asking twice.
            double v = num(t, "Quantity");
            if (r == 0) {
                QString bare;
                GetScopeItemCaption(item, kNoScopeWord, treeIndex, bare);
                // Qt labels read a single ampersand as a shortcut marker, so it is doubled to show
                // as itself.
                bare.replace(QLatin1Char('&'), QStringLiteral("&&"));
                if (notInteractive)
                    v = AskQuantity(AreaTable->fieldByName(QStringLiteral("Description"))->asString(), uomCode, bare, q);
                else if (RRSplit && scope == 2)
                    v = Remembered.Quantity;
                else
                    v = AskQuantity(QString(), uomCode, QStringLiteral("(") + ScopeWords[size_t(scope)] + QStringLiteral(") ") + bare, q);
            }
            // The entered figure is taken as final, so waste is set to 0 and not added on top.
            AbortIfFailed(SafeEdit(t, kMsgId));
            set(t, "RawUnits", v);
            set(t, "Waste", 0.0);
            set(t, "Quantity", RoundPlaces(v, 1));
            TotalLineItem(t, true);
            SafePostOrAbort(t, kMsgId);
            // Kept so that another scope of the same item can reuse the answer.
            if (!notInteractive)
                Remembered = ManualQuantity{item->Unique, num(t, "Quantity"), num(t, "RawUnits"), num(t, "Waste"), 0};
        }
    } else if (std::abs(num(t, "RCV")) < 1e-9) {
        openOverride(1);
    }
    // Mould quantity.
    if ((item->Options & (1u << 8)) && IsMoldBreakout()) {
        // Copied after the steps above, so that it picks up an asked or remembered quantity and
        // not the first measure.
        AbortIfFailed(SafeEdit(t, kMsgId));
        set(t, "MQuantity", num(t, "Quantity"));
        TotalLineItem(t, true);
        SafePostOrAbort(t, kMsgId);
    }
    if (!overrideOpened && !notInteractive) {
        if (AreaTotals)
            AreaTotals->AddLineItem(t);
        retotalAfterChange();
    }
    // A run that is not interactive stops here: area totals, screen order and repainting are not
    // done for its lines.
    if (notInteractive)
        return true;
    // The append gave the row the next highest order number. This moves it among its neighbours
    // unless the user's own order is kept.
    if (!StoreInUserOrder)
        placeInDatabaseOrder(item->Unique, scope);
    refreshAfterChange();
    if (scope == 2 || scope == 9)
        ShowItemNotesNotice(item, scope);
    // The row is already stored by now, so skipping means deleting it again, which also takes back
    // its mark and its share of the totals.
    if (paste.skip) {
        DeleteDBItem(item, scope);
        return false;
    }
    return true;
}

// The new line lands between its neighbours on the screen order.
void TScopeSheet::placeInDatabaseOrder(int unique, int scope)
{
    // The area's lines in screen order, kept open for the sheet: re-reading one area is
    // cheaper than filtering and re-sorting the claim's line items for every new line.
    if (!m_orderTable)
        m_orderTable = std::make_unique<orv::db::Table>();
    orv::db::Table *t = m_orderTable.get();
    const QString filter = QStringLiteral("Area = ") + QString::number(areaId());
    // The table is reopened when the claim folder or the area has changed; otherwise a refresh is
    // enough to bring in the row just posted.
    if (!t->active() || t->databaseName() != RepairsTable->databaseName() || t->filter() != filter) {
        t->close();
        t->setDatabaseName(RepairsTable->databaseName());
        t->setTableName(RepairsTable->tableName());
        t->setFilter(filter);
        t->setFiltered(true);
        AbortIfFailed(SafeOpen(t, kMsgId));
        AbortIfFailed(SafeSetIndex(t, QStringLiteral("ScreenOrder"), kMsgId));
    } else {
        t->refresh();
    }
    if (t->locate(QStringLiteral("Unique;Scope"), {unique, scope})) {
        const orv::db::Bookmark mine = t->bookmark();
        // The new number is the midpoint of its neighbours': between 10 and 12 it becomes 11. A
        // first line uses 0 as its lower bound, and a last line uses the next highest number as
        // its upper one.
        double before = 0;
        t->prior();
        if (!t->bof())
            before = num(t, "OrderPicked");
        t->gotoBookmark(mine);
        double after = 0;
        t->next();
        if (!t->eof())
            after = num(t, "OrderPicked");
        else
            after = GetNextHighest();
        // Looking at the neighbours moved the cursor. Without this return the edit would renumber
        // the following line.
        t->gotoBookmark(mine);
        AbortIfFailed(SafeEdit(t, kMsgId));
        set(t, "OrderPicked", (before + after) / 2);
        SafePostOrAbort(t, kMsgId);
    }
}

// A single use is found by the item's own number. Split rows have numbers of their own and carry
// the item's in OrigUnique, so they are deleted one after another until none is left or a paid one
// is met.
void TScopeSheet::DeleteDBItem(TDBRepair *item, int scope)
{
    if (!item || item->UsageTotal < 1 || item->Usage[size_t(scope)] < 1)
        return;
    orv::db::Table *t = RepairsTable;
    bool paidKept = false;
    // Gives false for a paid row, which stays in place. The loop below must stop then, since its
    // search would find that same row again without end.
    auto deleteCurrent = [&] {
        if (IsPaidRow(t)) {
            paidKept = true;
            return false;
        }
        UnmarkDbItemScope(item, scope);
        // The totals are reduced while the row is still current; after the delete its amounts
        // could no longer be read.
        if (AreaTotals)
            AreaTotals->SubtractLineItem(t);
        if (vssItemTable->active() && vssItemTable->state() != orv::db::DataSetState::Browse)
            SafePostOrAbort(vssItemTable, kMsgId);
        AbortIfFailed(SafeDelete(t, kMsgId));
        retotalAfterChange();
        return true;
    };
    if (item->Usage[size_t(scope)] == 1) {
        if (t->locate(QStringLiteral("Unique;Area;Scope"), {item->Unique, areaId(), scope}))
            deleteCurrent();
    } else {
        while (t->locate(QStringLiteral("OrigUnique;Area;Scope"), {item->Unique, areaId(), scope})) {
            if (!deleteCurrent())
                break;
        }
    }
    // Shown after the loop, so the user gets one message however many rows were removed before the
    // paid one.
    if (paidKept)
        orv::Messages().messageDlg(QStringLiteral("You cannot Delete an item that has already been paid."),
                                   orv::MsgDlgType::Information, orv::mbOK);
    // Forgets the manual quantity, so that picking the item again does not bring back the deleted
    // line's figures.
    Remembered = ManualQuantity{0, 0, 0, 0, 0};
    refreshAfterChange();
    InvalidateActiveGrid();
}

// Turns the last row of a split group back into an ordinary line. If item 1234 was split into
// 200001 and 200002 and one is deleted, the other gets number 1234 again and OrigUnique 0, so it
// can be found and deleted like an unsplit line.
void TScopeSheet::SplitCleanUp(const QString &claimFolder)
{
    if (claimFolder.isEmpty() || !orv::db::tableExists(claimFolder, QStringLiteral("Repairs.db")))
        return;
    orv::db::Query find(claimFolder, QStringLiteral("SELECT OrigUnique, Area, Scope FROM Repairs WHERE OrigUnique <> 0 AND \"Unique\" > 199999 "
                               "GROUP BY OrigUnique, Area, Scope HAVING COUNT(*) = 1"));
    find.open();
    // The groups are read in full and the query is closed before any update, so rows are not
    // changed under an open result.
    std::vector<std::array<QVariant, 3>> groups;
    for (find.first(); !find.eof(); find.next())
        groups.push_back({find.fieldByName(QStringLiteral("OrigUnique"))->asInteger(),
                          find.fieldByName(QStringLiteral("Area"))->asInteger(),
                          find.fieldByName(QStringLiteral("Scope"))->asInteger()});
    find.close();
    if (groups.empty())
        return;
    // Matches on item, area and scope together, because the same item may still be split in
    // another area or scope.
    orv::db::Query update(claimFolder, QStringLiteral("UPDATE Repairs SET \"Unique\" = OrigUnique, OrigUnique = 0 WHERE \"Unique\" > 199999 "
                                                      "AND OrigUnique = :OrigUnique AND Area = :Area AND Scope = :Scope"));
    for (const auto &group : groups) {
        update.setParam(QStringLiteral("OrigUnique"), group[0]);
        update.setParam(QStringLiteral("Area"), group[1]);
        update.setParam(QStringLiteral("Scope"), group[2]);
        update.execSql();
    }
}
