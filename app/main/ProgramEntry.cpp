/*
 * Brings the program up, from the application object to the event loop. RunProgram creates the
 * application and hands over to StartProgram, which reads the installation's brand, registers the
 * screens and services, sets up the data aliases and checks the environment before any main window
 * exists. The order matters: registration uses the brand, and the main window's code reaches
 * wizards and dialogs through the services entered here. A failed environment check or a copy
 * already running ends the start early with exit code 0.
 */
#include "app/main/ProgramEntry.h"

#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "appcore/NewDocumentRecords.h"
#include "appcore/OrvaneApplication.h"
#include "appcore/ProgInfo.h"
#include "app/main/MainForm.h"
#include "app/main/SingleInstance.h"
#include "app/main/gOnMessage.h"
#include "areas/AreaDiagram.h"
#include "audit/ClaimScore.h"
#include "claims/Arcdlg.h"
#include "claims/ClaimDialogs.h"
#include "claims/ClaimDocumentForms.h"
#include "claims/ClaimHistory.h"
#include "claims/ClaimPrintItems.h"
#include "claims/LossInf.h"
#include "claims/MultiDelete.h"
#include "claims/NewCab.h"
#include "contents/ContentsScreens.h"
#include "reports/ReportForm02.h"
#include "estimate/ClaimFigures.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimatesettings/EstimateSettingsScreens.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/ExportMap.h"
#include "exchange/MailWindows.h"
#include "exchange/VelixDlg.h"
#include "exchange/fMessages.h"
#include "exchange/zuk2.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/EnvironmentChecks.h"
#include "foundation/ReportHeader.h"
#include "foundation/WindowRoutines.h"
#include "handheld/ExportDBsToPDA.h"
#include "forms/Formfrm1.h"
#include "platform/core/Errors.h"
#include "pricing/PricingScreens.h"
#include "printing/ALEPrint.h"
#include "printing/EstimatePrint.h"
#include "printing/GPrint.h"
#include "app/main/ScopeSheetNotices.h"
#include "reports/ActLogPrint.h"
#include "reports/ValPrint.h"
#include "scope/PFScope.h"
#include "settlement/FloodAdvisories.h"
#include "settlement/EstimateReviewScreens.h"
#include "photos/Imager.h"
#include "practice/PracticeScreens.h"
#include "sketch/screens/SketchScreens.h"
#include "totals/Tpage.h"
#include "totals/TotalPageServices.h"
#include "valuation/TSSelect.h"
#include "valuationwizard/ValuationDocument.h"
#include "wizards/FormWizards.h"

#include <QPixmap>

// The name under which running copies find each other. It differs by edition, so a contractor copy
// and an adjuster copy do not take each other for a second start.
const char *EditionInstanceName()
{
    return CurrentEdition() == Edition::Contractor ? "KVContractor" : "KVWindows";
}

// The application object must exist before any widget or pixmap is made, and it stays alive on
// this stack frame until StartProgram has returned from the event loop.
int RunProgram(int &argc, char **argv)
{
    TOrvaneApplication app(argc, argv);
    return StartProgram();
}

void RegisterProgramHooks()
{
    // The current set is read, one entry changed and the whole written back, so services
    // registered earlier are kept.
    ClaimViewServices claimView = GetClaimViewServices();
    claimView.applyClaimCoverages = &ApplyClaimCoverages;
    SetClaimViewServices(claimView);
    SetNewEstimateRecorder(&RecordNewEstimateInHistory);
}

void RegisterProgramScreens()
{
    RegisterEstimatingServices();
    RegisterProgramHooks();
    RegisterSettlementServices();
    RegisterDrawerPropertiesDialog();
    RegisterPriceDatabaseScreens();
    // Copies the brand, so StartProgram must have read it before calling this function.
    BrandKind = InstallationBrand;
    RegisterEstimatePrintItem();
    RegisterAreaDiagramPrinting();
    RegisterALEPrintItem();
    RegisterScopeDocumentForms();
    RegisterScopeSheetNotices();
    RegisterClaimDocumentForms();
    RegisterMultiDelete();
    RegisterClaimPrintItems();
    RegisterPracticePrintItems();
    RegisterValuationPrintItem();
    RegisterAppraisalWorksheets();
    RegisterClaimSetupChoice();
    RegisterLossInformationPage();
    RegisterPracticeServices();
    // The mail composer's "Addr Book" opens the contact manager, which lies beside the mail.
    RegisterExchangeWindow(QStringLiteral("TForm_mtaddr"), [](QWidget *owner) {
        // The window is shown for its own sake; the composer gets a default-made result back.
        ShowContactManager(owner);
        return TExchangeWindowResult{};
    });
    RegisterReportScreens();
    RegisterClaimArchive();
    RegisterEstimateSettingsScreens();
    RegisterTotalPageForms();
    RegisterEstimateReviewScreens();
    RegisterSketchScreens();
    RegisterPhotoScreens();
    RegisterEstimateEvaluation();
    RegisterMailWindows();
    RegisterVelixDialog();
    RegisterMappingExport();
    RegisterWarehouseToolbox();
    RegisterWarehouseMessages();
    RegisterHandheldScreens();
    RegisterFillInFormServices();
    RegisterFormWizards();
    RegisterValuationWizard();
    RegisterContentsScreens();
    // The printed page header names the brand and shows the company logo, which live above
    // the foundation that prints it.
    SetReportHeaderServices({&GetBrandName, [] { return InstallationBrand == BrandQuenley; },
                             [] { return CompanyLogo ? CompanyLogo->toImage() : QImage(); }});
}

// Both early returns leave before the main form is built and without entering the event loop.
int StartProgram()
{
    MainForm = nullptr;
    InstallationBrand = ReadInstallationBrand();
    RegisterProgramScreens();

    // The edition decides which alias key is used, and this has to be done before the environment
    // is checked.
    SetupAliases(QLatin1String(CurrentEdition() == Edition::Contractor ? kContractorAliasKey : kAdjusterAliasKey));
    if (!CheckEnvironment())
        return 0;
    SetPrivateDirectory();

    // A second copy brings the running one to the front and ends without a window.
    SingleInstanceGuard guard{QLatin1String(EditionInstanceName())};
    if (!guard.isFirstCopy()) {
        guard.sendRestoreRequest();
        guard.sendRestoreRequest();
        return 0;
    }
    // Runs only in the first copy, so a second start does not sweep scratch folders the running
    // one may be using. A failure here does not stop the start.
    orv::IgnoringFailures([] {
        SweepScratchFolders(PrivateOrTempDir());
        SweepScratchFolders(GetTempDir());
    });

    // Locals are destroyed in reverse order, so the form goes first, then this override, and the
    // guard last; the pointer given to the form stays valid for the form's whole life.
    TOnMessageOverride wholeProgram;
    TMainForm form(&guard);
    // When StartupOK is not set, the form is not shown here. The queued call waits until exec()
    // below is running, so DeferredStartup works with a live event loop.
    if (StartupOK)
        form.show();
    else
        QMetaObject::invokeMethod(&form, &TMainForm::DeferredStartup, Qt::QueuedConnection);
    return QApplication::exec();
}
