// The registries that the subsystems fill at start-up and that the screens call without
// a fallback: after the program's registrations, in each edition, every slot is filled.
// A slot left empty is a programming error that the user would meet as a failure.

#include "app/main/ProgramEntry.h"
#include "appcore/DocumentForms.h"
#include "appcore/PreferenceServices.h"
#include "appcore/tests/TestEdition.h"
#include "claims/DrawerCostDatabase.h"
#include "claims/LossInf.h"
#include "estimatesettings/Ecover.h"
#include "exchange/ExchangeWindows.h"
#include "lineitems/Override.h"
#include "pricing/ReplacementMap.h"
#include "scope/Fpvss.h"
#include "sketch/screens/Diag32.h"
#include "totals/TotalPageServices.h"

#include <gtest/gtest.h>

namespace {

class Registrations : public ::testing::TestWithParam<Edition> {};

TEST_P(Registrations, EverySlotIsFilledAtStart)
{
    const ScopedTestEdition edition(GetParam());
    RegisterProgramScreens();

    const std::pair<const char *, bool> registered[] = {
        {"cover page: XML export", bool(GetVelixExportDialog())},
        {"claim view: library form", GetClaimViewServices().selectLibraryForm != nullptr},
        {"claim view: form by name", GetClaimViewServices().createFormByName != nullptr},
        {"preferences: custom header editor", bool(PreferenceServicesRegistry().customHeaderEditor)},
        {"line item override: web mall", bool(GetOverrideWebMall())},
        {"diagram: library", bool(GetDiagramLibraryDialog())},
        {"mail: contact manager", bool(FindExchangeWindow(QStringLiteral("TForm_mtaddr")))},
        {"total page: Haggle", bool(GetTotalPageScreens().listRepairs)},
        {"total page: Job Cost", bool(GetTotalPageScreens().jobCost)},
        {"total page: Payments", bool(GetTotalPageScreens().payments)},
        {"total page: Audit", bool(GetTotalPageScreens().estimateChecks)},
        {"total page: Review Audit", bool(GetTotalPageScreens().reviewAudit)},
        {"drawer: database of a kind", bool(GetDrawerCostDatabaseHooks().pickEstimateDatabaseOfKind)},
        {"drawer: location factors", bool(GetDrawerCostDatabaseHooks().editDrawerLocationFactors)},
        {"loss information: Cover.", bool(GetLossInformationServices().newCoverage)},
        {"loss information: SOL", bool(GetLossInformationServices().statementOfLoss)},
        {"loss information: edit party", bool(GetLossInformationServices().editClaimParty)},
        {"loss information: contact manager", bool(GetLossInformationServices().pickParty)},
        {"loss information: clear party", bool(GetLossInformationServices().clearClaimParty)},
        {"scope sheet: Global Edit", bool(ScopeSheetScreens().globalEdit)},
        {"scope sheet: Override", bool(ScopeSheetScreens().overrideForm)},
        {"scope sheet: Line Item Search", bool(ScopeSheetScreens().lineItemSearch)},
        {"scope sheet: specification viewer", bool(ScopeSheetScreens().specViewer)},
        {"scope sheet: custom item", bool(ScopeSheetScreens().customItemEntry)},
        {"scope sheet: my database items", bool(ScopeSheetScreens().myDbItems)},
        {"scope sheet: dataware search", bool(ScopeSheetScreens().datawareSearch)},
        {"scope sheet: web mall", bool(ScopeSheetScreens().webMall)},
        {"scope sheet: import from Excel", bool(ScopeSheetScreens().importExcel)},
        {"scope sheet: construction calculators", bool(ScopeSheetScreens().constructionCalculators)},
        {"replacement map: Show Mappings", bool(ReplaceChooser())},
    };
    for (const auto &[name, filled] : registered)
        EXPECT_TRUE(filled) << name;
}

INSTANTIATE_TEST_SUITE_P(BothEditions, Registrations, ::testing::Values(Edition::Adjuster, Edition::Contractor),
                         [](const ::testing::TestParamInfo<Edition> &info) {
                             return std::string(info.param == Edition::Contractor ? "Contractor" : "Adjuster");
                         });

} // namespace
