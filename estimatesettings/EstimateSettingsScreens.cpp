/*
 * Connects the settings screens to their openers: the cover page as a factory under a form name,
 * the worksheets through their own register calls, and the depreciation tables as a modal editor
 * on the picked database.
 */
#include "estimatesettings/EstimateSettingsScreens.h"

#include "appcore/DocumentForms.h"
#include "controls/ModalRunner.h"
#include "estimate/CostDbTree.h"
#include "estimatesettings/Ale.h"
#include "estimatesettings/Depglob.h"
#include "estimatesettings/Ecover.h"
#include "estimatesettings/Newcov.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "pricing/Dbpick.h"

#include <memory>

void RegisterEstimateSettingsScreens()
{
    RegisterDocumentForm(QStringLiteral("TECoverForm"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        return TECoverForm::CreateForEstimate(r.owner, r.claimTree);
    });
    RegisterCoverageWorksheet();
    RegisterAleWorksheet();
}

void EditDepreciationTables(QWidget *owner)
{
    // The editor below reads its folder from DBRegistry, so a registry with a selected database is
    // required too.
    if (!PickEstimateDatabase() || !DBRegistry || !DBRegistry->DatabaseSelected)
        return;
    ClearLoadedDb();
    std::unique_ptr<TFGlobalDepEdit> editor(TFGlobalDepEdit::CreateForDatabase(owner, DBRegistry->GetDatabaseDir()));
    orv::controls::ShowModal(*editor);
}
