#include "contents/ContentsScreens.h"

#include "appcore/DocumentForms.h"
#include "contents/ContInventory.h"
#include "contents/DataWare.h"
#include "controls/ModalRunner.h"
#include "platform/core/MessageService.h"
#include "contents/FReplace.h"
#include "pricing/ReplacementMap.h"
#include "scope/Fpvss.h"

void RegisterContentsScreens()
{
    ClaimViewServices services = GetClaimViewServices();
    services.showContentsInventory = &ShowContentsInventory;
    SetClaimViewServices(services);
    ScopeSheetScreens().replaceChooser = &ChooseReplacement;
    SetReplaceChooser(&ChooseReplacement);
    ScopeSheetScreens().datawareSearch = [](QWidget *owner) {
        TForm_DataWare search(owner);
        return orv::controls::ShowModal(search) == orv::mrOk;
    };
}
