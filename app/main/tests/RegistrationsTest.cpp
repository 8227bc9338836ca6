// The registries that the subsystems fill at start-up and that the screens call without
// a fallback: after the program's registrations, in each edition, every slot is filled,
// every document form the claim view docks, every page of the valuation wizard and every
// handler, service and window that the main window's commands reach. A slot left empty
// is a programming error. Each edition registers in a process of its own, as its program
// does, so that what one edition registers cannot hide a slot that the other leaves empty.

#include "app/main/MainForm.h"
#include "app/main/tests/EditionRegistrations.h"
#include "appcore/ClaimCommandServices.h"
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
#include "platform/testsupport/ChildWork.h"
#include "totals/TotalPageServices.h"
#include "valuationwizard/I2vwizc.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The slots of the registries that the screens call.
void addEmptySlots(QStringList &missing)
{
    const std::pair<const char *, bool> registered[] = {
        {"cover page: XML export", bool(GetVelixExportDialog())},
        {"claim view: library form", GetClaimViewServices().selectLibraryForm != nullptr},
        {"claim view: form by name", GetClaimViewServices().createFormByName != nullptr},
        {"preferences: custom header editor", bool(PreferenceServicesRegistry().customHeaderEditor)},
        {"preferences: e-mail settings page", bool(PreferenceServicesRegistry().emailSettingsPage)},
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
        if (!filled)
            missing << QLatin1String(name);
}

// Every section, claim-data page and estimate page of this edition's claim tree docks a
// registered screen.
void addUnregisteredDocumentForms(QStringList &missing)
{
    for (const QString &form : TMainForm::DocumentFormClasses())
        if (!IsDocumentFormRegistered(form))
            missing << QStringLiteral("document form: ") + form;
}

// Either sequence of the valuation wizard, with or without the year's cost data.
void addUnregisteredValuationPages(QStringList &missing)
{
    for (const bool costData : {true, false})
        for (const ValuationPage kind : ValuationPageSequence(costData))
            if (!IsValuationPageRegistered(kind))
                missing << QStringLiteral("valuation wizard page %1").arg(int(kind));
}

// Every menu item and tool button names a handler of the window, and the services and
// windows that the handlers hand over to are there.
void addUnreachedCommands(QStringList &missing)
{
    for (const QString &handler : TMainForm::CommandHandlers())
        if (TMainForm::staticMetaObject.indexOfSlot(QString(handler + QStringLiteral("()")).toLatin1().constData()) < 0)
            missing << QStringLiteral("command handler: ") + handler;

    const ClaimCommandServices &claims = GetClaimCommandServices();
    const std::pair<const char *, bool> services[] = {
        {"archiveClaims", bool(claims.archiveClaims)},
        {"multiDelete", bool(claims.multiDelete)},
        {"previewThumbnails", bool(claims.previewThumbnails)},
        {"printBlankPhotoSheet", bool(claims.printBlankPhotoSheet)},
        {"printBlankDiagramSheet", bool(claims.printBlankDiagramSheet)},
        {"printLossControlSheet", bool(claims.printLossControlSheet)},
        {"printBlankContentsSheet", bool(claims.printBlankContentsSheet)},
        {"lockReport", bool(claims.lockReport)},
        {"formFromTemplate", bool(claims.formFromTemplate)},
        {"printFillInForm", bool(claims.printFillInForm)},
        {"evaluateEstimates", bool(claims.evaluateEstimates)},
        {"printAppraisalWorksheets", bool(claims.printAppraisalWorksheets)},
    };
    for (const auto &[name, filled] : services)
        if (!filled)
            missing << QStringLiteral("claim command service: ") + QLatin1String(name);

    // The windows of ExchangeCommands.cpp; the contractor's warehouse messages command
    // returns before it opens its window, which that edition does not have.
    QStringList windows{"TVelixDlg",      "TForm_ExportMap", "TForm_ExportToPDA", "TCEIO",        "TCEIO.EmptyPDATrash",
                        "TForm_MTEmailS", "ThfContents",     "TForm_MTEmail",     "TForm_MTRead", "TForm_ZUK2"};
    if (CurrentEdition() == Edition::Adjuster)
        windows << QStringLiteral("TfrmMessagesLoad");
    for (const QString &window : windows)
        if (!FindExchangeWindow(window))
            missing << QStringLiteral("exchange window: ") + window;
}

// The second process: registers as the program of the edition named does and prints a
// line for each slot left empty, then "ready".
const bool registered = orv::test::registerChildWork("edition-registrations", [](const QStringList &arguments) {
    TestEdition = arguments.value(0) == QLatin1String("Contractor") ? Edition::Contractor : Edition::Adjuster;
    RegisterEditionScreens();
    QStringList missing;
    addEmptySlots(missing);
    addUnregisteredDocumentForms(missing);
    addUnregisteredValuationPages(missing);
    addUnreachedCommands(missing);
    for (const QString &slot : missing)
        std::cout << slot.toStdString() << std::endl;
    std::cout << "ready" << std::endl;
    return 0;
});

QString editionName(Edition edition)
{
    return edition == Edition::Contractor ? QStringLiteral("Contractor") : QStringLiteral("Adjuster");
}

class Registrations : public ::testing::TestWithParam<Edition> {};

// Each slot left empty is reported as a failure that names it.
TEST_P(Registrations, EverySlotIsFilledAtStart)
{
    ASSERT_TRUE(registered);
    auto program = orv::test::startChildWork(QStringLiteral("edition-registrations"), {editionName(GetParam())});
    QStringList empty;
    for (QByteArray line = program->readLine(orv::test::kPatientWaitMs); line != "ready";
         line = program->readLine(orv::test::kPatientWaitMs)) {
        ASSERT_FALSE(line.isEmpty()) << "the registrations did not finish; empty so far: "
                                     << empty.join(QStringLiteral(", ")).toStdString();
        empty << QString::fromUtf8(line);
    }
    EXPECT_EQ(empty, QStringList{}) << empty.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(program->finish());
}

// The lists above are the real ones: the contractor's file information has its own
// screen, and the commands name their handlers.
TEST(RegistrationLists, FollowTheEdition)
{
    for (const Edition edition : {Edition::Adjuster, Edition::Contractor}) {
        const ScopedTestEdition scoped(edition);
        const QStringList forms = TMainForm::DocumentFormClasses();
        EXPECT_EQ(forms.contains(QStringLiteral("TLegalWizForm")), edition == Edition::Contractor);
        EXPECT_EQ(forms.contains(QStringLiteral("TfrmMessages")), edition == Edition::Adjuster);
        EXPECT_TRUE(forms.contains(QStringLiteral("TPFTotalPage")));
    }
    EXPECT_TRUE(TMainForm::CommandHandlers().contains(QStringLiteral("SendEmail1Click")));
}

INSTANTIATE_TEST_SUITE_P(BothEditions, Registrations, ::testing::Values(Edition::Adjuster, Edition::Contractor),
                         [](const ::testing::TestParamInfo<Edition> &info) { return editionName(info.param).toStdString(); });

} // namespace
