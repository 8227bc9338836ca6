/*
 * Fills the callback table that ScopeSheetScreens() returns, through which the scope sheet opens
 * dialogs of other subsystems. An entry is either the address of a dialog's show function or a
 * lambda that runs a dialog modally and translates its outcome into what the sheet expects. The
 * table is shared state, so the registration has to run before the sheet calls an entry.
 */
#include "app/main/ScopeSheetNotices.h"

#include "calculators/ConstructionCalculators.h"
#include "controls/ModalRunner.h"
#include "lineitems/FindRep.h"
#include "lineitems/Override.h"
#include "lineitems/GlobalEdit.h"
#include "lineitems/GSpecViewer.h"
#include "platform/core/MessageService.h"
#include "scope/Fpvss.h"
#include "settlement/AuditMsg_Form.h"
#include "settlement/FloodInfo.h"

#include <QCheckBox>
#include <QPushButton>

void RegisterScopeSheetNotices()
{
    TScopeSheetScreens &screens = ScopeSheetScreens();
    screens.auditMessage = [](QWidget *owner, int advisoryId, bool showOK, bool &alwaysShow) {
        TFrm_AuditMessage notice(owner);
        notice.LocateAdvisory(advisoryId);
        notice.BitBtn1->setText(QStringLiteral("Ignore Advisory"));
        notice.BitBtn2->setText(QStringLiteral("Delete Item"));
        if (showOK) {
            notice.BitBtn1->hide();
            notice.BitBtn2->hide();
            notice.BitBtn3->show();
        }
        // alwaysShow travels both ways: it sets the tick before the dialog runs and takes the
        // user's choice afterwards, whichever button ended the dialog.
        notice.CheckBox1->setChecked(alwaysShow);
        notice.CheckBox1->show();
        const int result = orv::controls::ShowModal(notice);
        alwaysShow = notice.CheckBox1->isChecked();
        return result == QDialog::Accepted;
    };
    screens.floodInfo = [](QWidget *owner, int floodId) {
        TForm_FloodInfo advisory(owner);
        advisory.FloodCode = floodId;
        // Any ending other than mrYes, closing the window included, gives false.
        return orv::controls::ShowModal(advisory) == orv::mrYes;
    };
    screens.constructionCalculators = &ShowConstructionCalculators;
    screens.lineItemSearch = &ShowLineItemSearch;
    screens.overrideForm = &ShowLineItemOverride;
    screens.customItemEntry = &ShowCustomItemEntry;
    screens.myDbItems = [](QWidget *owner) {
        // The picker's result is copied field by field into the sheet's own result type.
        const TMyDbPickResult picked = PickMyDbItems(owner);
        TScopeSheetScreens::MyDbPick result;
        result.noItems = picked.noItems;
        result.added = picked.added;
        result.cancelled = picked.cancelled;
        return result;
    };
    screens.globalEdit = &ShowGlobalEdit;
    screens.specViewer = [](QWidget *owner, const TSpecViewRequest &request) {
        ShowSpecViewer(owner, request.item, request.scope, request.showScopeButtons, request.showSourcePanel);
    };
}
