// What a drag through the transfer window's drag hook may be dropped on: a desktop claim
// on the handheld's drawers, a handheld claim on the main window's drawers and claim grid.

#include "handheld/MainPDA.h"

#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/dataui/DataGrid.h"

#include <QTabBar>

namespace {

// The handheld drawer tabs of tsPDA as bits of AllowedDropTabs.
constexpr quint8 kOpenTab = 1u << 0;
// Tab index 1 becomes the value 2, so the mask can hold several tabs at once, although StartDrag
// sets at most one.
constexpr quint8 kInboxTab = 1u << 1;

} // namespace

// One object is made on the first call and shared by all callers. Its widgets and callbacks may be
// unset, so the code here tests them before use.
THandheldDesktop &HandheldDesktop()
{
    static THandheldDesktop desktop;
    return desktop;
}

void TMainPDAHook::StartDrag(TCEIODragDropHook *hook)
{
    if (!CEIO)
        return;
    TCEIO &w = *CEIO;
    const THandheldDesktop &desk = HandheldDesktop();
    if (hook->Grid() && hook->Grid() == desk.ClaimGrid) {
        // Cleared first, so that each early return below leaves no handheld tab open to the drop.
        w.AllowedDropTabs = 0;
        if (!FolderTable || !FolderTable->active() || FolderTable->isEmpty())
            return;
        const int box = FolderTable->fieldByName(QStringLiteral("BoxID"))->asInteger();
        // These are the boxes ShownDrawerBox returns for the inbox and trash tabs; a claim lying
        // there cannot go to the handheld.
        if (box == -200 || box == -400)
            return;
        const int claimId = FolderTable->fieldByName(QStringLiteral("ClaimID"))->asInteger();
        // KVACLAIM holds the desktop's claim number. A claim without a match, or a closed handheld
        // table, counts as new and may go to the inbox alone.
        if (!w.tblCBClaims->active() || !w.tblCBClaims->locate(QStringLiteral("KVACLAIM"), {claimId})) {
            w.AllowedDropTabs = kInboxTab;
            return;
        }
        // A claim already on the handheld may be dropped just on the drawer it is in; in any other
        // box the mask stays 0.
        switch (w.tblCBClaims->fieldByName(QStringLiteral("BOXID"))->asInteger()) {
        case kHandheldOpenBox: w.AllowedDropTabs = kOpenTab; break;
        case kHandheldInboxBox: w.AllowedDropTabs = kInboxTab; break;
        default: break;
        }
    } else if (hook->Grid() && hook->Grid() == w.dbgPDAClaimGrid) {
        LocateHandheldClaimOnDesktop();
    }
}

// Gives -1 when no drawer, inbox or trash tab is shown, the same value that stands for an
// unrestricted box in FilterDesktopClaims.
int TMainPDAHook::ShownDrawerBox() const
{
    const THandheldDesktop &desk = HandheldDesktop();
    if (desk.IsUserDrawerTab && desk.IsUserDrawerTab()) {
        const int tab = desk.TabSet1 ? desk.TabSet1->currentIndex() : -1;
        return tab >= 0 && desk.DrawerOfTab ? desk.DrawerOfTab(tab) : -1;
    }
    if (desk.IsTrashTab && desk.IsTrashTab())
        return -400;
    if (desk.IsInboxTab && desk.IsInboxTab())
        return -200;
    return -1;
}

void TMainPDAHook::FilterDesktopClaims(int boxId)
{
    const THandheldDesktop &desk = HandheldDesktop();
    // The user number goes along just for box -1 below access level 10: level 5 passes
    // CurrentUserID, level 10 passes -1, and a real box passes -1 at any level.
    if (desk.FilterClaimGrid)
        desk.FilterClaimGrid(boxId, boxId != -1 || CurrentAccessLevel == 10 ? -1 : CurrentUserID);
}

// Sets NewToDesktop and DesktopDrawerTab, which CanDropHandheldClaim reads while the drag moves,
// so it must run at the start of the drag.
void TMainPDAHook::LocateHandheldClaimOnDesktop()
{
    const THandheldDesktop &desk = HandheldDesktop();
    TCEIO &w = W();
    DesktopDrawerTab = -1;
    const int desktopClaim = w.xqryCBClaims->active() && !w.xqryCBClaims->isEmpty()
                                 ? w.xqryCBClaims->fieldByName(QStringLiteral("KVACLAIM"))->asInteger()
                                 : 0;
    NewToDesktop = desktopClaim < 1;
    if (!NewToDesktop && FolderTable && FolderTable->active()) {
        FolderTable->disableControls();
        // Taken before the filter changes, so the user's row can be found again afterwards.
        const orv::db::Bookmark at = FolderTable->bookmark();
        // The search must not be limited to the drawer on show, since the claim may lie in another
        // one.
        FilterDesktopClaims(-1);
        if (!FolderTable->locate(QStringLiteral("ClaimID"), {desktopClaim})) {
            NewToDesktop = true;
        } else if (desk.TabSet1 && desk.DrawerOfTab) {
            const int box = FolderTable->fieldByName(QStringLiteral("BoxID"))->asInteger();
            for (int tab = 0; tab < desk.TabSet1->count(); ++tab) {
                if (desk.DrawerOfTab(tab) == box) {
                    DesktopDrawerTab = tab;
                    break;
                }
            }
        }
        // The shown drawer's filter comes back before the bookmark, which belongs to that set of
        // rows. A bookmark that fails is ignored, so that the controls are still enabled again.
        FilterDesktopClaims(ShownDrawerBox());
        orv::IgnoringFailures([&] { FolderTable->gotoBookmark(at); });
        FolderTable->enableControls();
        if (desk.ClaimGrid)
            desk.ClaimGrid->update();
    } else if (!NewToDesktop) {
        NewToDesktop = true;
    }
    // With no drawer found, the tab now selected serves as the target.
    if (DesktopDrawerTab == -1 && desk.TabSet1 && desk.TabSet1->currentIndex() >= 0)
        DesktopDrawerTab = desk.TabSet1->currentIndex();
    if (desk.UpdateStatusBar)
        desk.UpdateStatusBar();
}

bool TMainPDAHook::CanDropHandheldClaim(QObject *target, int x, int y)
{
    if (!CEIO || !CEIO->xqryCBClaims->active() || CEIO->xqryCBClaims->isEmpty())
        return false;
    const int box = CEIO->xqryCBClaims->fieldByName(QStringLiteral("BOXID"))->asInteger();
    // Claims in the handheld's inbox or trash cannot be dragged to the desktop.
    if (box == kHandheldInboxBox || box == kHandheldTrashBox)
        return false;
    const THandheldDesktop &desk = HandheldDesktop();
    // A new claim may go to any user drawer, a known one just to its own.
    if (target && target == desk.TabSet1)
        return NewToDesktop || desk.TabSet1->tabAt(QPoint(x, y)) == DesktopDrawerTab;
    if (target && target == desk.TabSet2)
        return NewToDesktop && desk.TabSet2->tabAt(QPoint(x, y)) == 2;
    // The target may be a child widget of the grid, hence the ancestor test.
    if (target && desk.ClaimGrid &&
        (target == desk.ClaimGrid || (desk.ClaimGrid->isAncestorOf(qobject_cast<QWidget *>(target)))))
        return NewToDesktop || DesktopDrawerTab != -1;
    return false;
}
