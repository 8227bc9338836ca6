// The main window's side of claims dragged between the desktop and a connected handheld:
// while the handheld's claim management page shows, the claim grid starts its drags
// through the transfer window's drag hook, and the claim grid and both tab sets take the
// handheld's claims.

#include "app/main/MainForm.h"

#include "handheld/MainPDA.h"
#include "platform/dataui/DataGrid.h"

#include <QDropEvent>
#include <QTabBar>

void TMainForm::LinkHandheld(bool linked)
{
    THandheldDesktop &desk = HandheldDesktop();
    if (!linked) {
        if (desk.ClaimGrid == ClaimGrid)
            desk = THandheldDesktop{};
        return;
    }
    ClaimGrid->viewport()->setAcceptDrops(true);
    desk.ClaimGrid = ClaimGrid;
    desk.TabSet1 = TabSet1;
    desk.TabSet2 = TabSet2;
    desk.DrawerOfTab = [this](int tab) {
        int userId = 0;
        QString folder;
        return GetDrawerOfTab(tab + 1, true, userId, folder);
    };
    desk.FilterClaimGrid = [this](int boxId, int userId) { FilterClaimGrid(boxId == -1 ? kAllDrawers : boxId, userId); };
    desk.IsUserDrawerTab = [this] { return IsUserDrawerTab(); };
    desk.IsTrashTab = [this] { return IsTrashTab(); };
    desk.IsInboxTab = [this] { return IsInboxTab(); };
    desk.UpdateStatusBar = [this] { UpdateStatusBar(); };
    desk.SetShownClaimID = [this](int claimId) { OpenClaimId = claimId; };
}

bool TMainForm::StartHandheldDrag()
{
    if (!CEIO || CEIO->GetPDAPageIndex() != piClaimManagement)
        return false;
    m_dragArmed = false;
    CEIO->Hooks->DragDropHook->BeginGridDrag(ClaimGrid, false);
    return true;
}

bool TMainForm::HandheldDragEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    // Only a claim dragged from the handheld's grid through the drag hook.
    if (!CEIO || !MainPDAHook || CEIO->Hooks->DragDropHook->SourceOf(*drop) != CEIO->Hooks->DragDropHook ||
        CEIO->Hooks->DragDropHook->Grid() != CEIO->dbgPDAClaimGrid)
        return false;
    QObject *target = watched == ClaimGrid->viewport() ? static_cast<QObject *>(ClaimGrid) : watched;
    const QPoint pos = drop->position().toPoint();
    if (!MainPDAHook->CanDropHandheldClaim(target, pos.x(), pos.y())) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        MainPDAHook->ReceiveHandheldClaim(target);
    return true;
}
