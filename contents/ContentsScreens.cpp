/*
 * Hands the contents dialogs to the parts of the program that open them, as function pointers and
 * lambdas, so those parts need no knowledge of the dialog classes. RegisterContentsScreens must
 * run before any of these commands is used. The dialogs are created when the command runs and
 * destroyed when it ends.
 */
#include "contents/ContentsScreens.h"

#include "appcore/DocumentForms.h"
#include "contents/ContInventory.h"
#include "contents/BlkContents.h"
#include "contents/ContentsWorkbook.h"
#include "contents/ImportExcelItems.h"
#include "contents/ImportExcelRooms.h"
#include "exchange/ExchangeWindows.h"
#include "contents/DataWare.h"
#include "contents/WebMall.h"
#include "lineitems/Override.h"
#include "controls/ModalRunner.h"
#include "platform/core/MessageService.h"
#include "contents/FReplace.h"
#include "pricing/ReplacementMap.h"
#include "scope/Fpvss.h"

void RegisterContentsScreens()
{
    // Read, changed and written back, so that the other entries of the services stay as they are.
    ClaimViewServices services = GetClaimViewServices();
    services.showContentsInventory = &ShowContentsInventory;
    SetClaimViewServices(services);
    ScopeSheetScreens().replaceChooser = &ChooseReplacement;
    SetReplaceChooser(&ChooseReplacement);
    RegisterExchangeWindow(QStringLiteral("ThfContents"), [](QWidget *owner) {
        ExportContentsExcel(owner);
        return TExchangeWindowResult{};
    });
    ScopeSheetScreens().importExcel = &ImportContentsExcel;
    RegisterImportExcelRooms();
    RegisterImportExcelItems();
    RegisterBlankContentsSheet();
    ScopeSheetScreens().datawareSearch = [](QWidget *owner) {
        TForm_DataWare search(owner);
        // The caller learns only whether the dialog ended with OK.
        return orv::controls::ShowModal(search) == orv::mrOk;
    };
    ScopeSheetScreens().webMall = [](QWidget *owner) {
        // The factory returns a heap object, so the unique_ptr frees it. Mode 1 is the scope
        // sheet's call; the override below passes 2 and ignores the result.
        std::unique_ptr<TForm_WebMall> mall(TForm_WebMall::CreateWithMode(owner, 1));
        return orv::controls::ShowModal(*mall) == orv::mrOk;
    };
    // The override's button: the first item goes into the line item being overridden.
    SetOverrideWebMall([](QWidget *owner) {
        std::unique_ptr<TForm_WebMall> mall(TForm_WebMall::CreateWithMode(owner, 2));
        orv::controls::ShowModal(*mall);
    });
}
