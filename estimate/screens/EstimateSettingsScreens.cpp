/*
 * Registers the cover, coverage and ALE screens with the application, and opens the depreciation
 * table editor as a modal dialog on the database the user picks.
 */
#include "estimate/screens/EstimateSettingsScreens.h"

#include "app/core/DocumentForms.h"
#include "controls/ModalRunner.h"
#include "estimate/CostDbTree.h"
#include "estimate/screens/Ale.h"
#include "estimate/screens/Depglob.h"
#include "estimate/screens/Ecover.h"
#include "estimate/screens/Newcov.h"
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
    // Both the pick and the registry must confirm a database, because the editor is created from
    // the registry's directory.
    if (!PickEstimateDatabase() || !DBRegistry || !DBRegistry->DatabaseSelected)
        return;
    ClearLoadedDb();
    // The pointer owns the editor and destroys it once the modal run returns.
    std::unique_ptr<TFGlobalDepEdit> editor(TFGlobalDepEdit::CreateForDatabase(owner, DBRegistry->GetDatabaseDir()));
    orv::controls::ShowModal(*editor);
}
