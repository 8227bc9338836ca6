/*
 * Connects the sketch's screens to the rest of the program through registries and hooks, so other
 * code reaches them by form name or callback. The one function fills these at startup or in a
 * test; the callbacks run later, when a diagram, blank sheet or text dialog is requested.
 */
#include "sketch/screens/SketchScreens.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/DocumentForms.h"
#include "printing/EstimateSections.h"
#include "sketch/KRDrawHooks.h"
#include "sketch/screens/Diag32.h"
#include "sketch/screens/DiagLibrary.h"
#include "sketch/screens/DiagramPrint.h"
#include "sketch/screens/KRTextSpec.h"

#include <memory>

void RegisterSketchScreens()
{
    RegisterDocumentForm(QStringLiteral("TForm_Diag32"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        return TForm_Diag32::CreateForDiagram(r.owner, r.claimTree, r.documentId, r.tableName, r.claimDir);
    });
    // The services are read, given one new callback and written back whole, so callbacks already
    // in the set are kept.
    ClaimCommandServices services = GetClaimCommandServices();
    services.printBlankDiagramSheet = [](QWidget *owner, QTreeWidget *claimTree, const QString &claimDir) {
        // Made for record id -1 the diagram form prints the blank sheet and is done.
        std::unique_ptr<TForm_Diag32> form(
            TForm_Diag32::CreateForDiagram(owner, claimTree, -1, QStringLiteral("diags.db"), claimDir));
    };
    SetClaimCommandServices(services);
    orv::sketch::SetTextDialogHook([](QWidget *parent, orv::sketch::TKRTextDialogRequest &request) {
        return EditTextAndAngle(parent, request.Text, request.Angle, request.ShowRotate);
    });
    RegisterDiagramPrintItem();
    RegisterDiagramLibrary();
    CoverSketchPrinter() = &PrintDiagramSketch;
}
