// The main window's printer set-up and the prints that hand over to a document kind's own
// printing form: the blank diagram, photo and contents sheets, the loss control sheet, a
// blank fill-in form and the appraisal worksheets.
#include "app/main/MainForm.h"

#include "appcore/AppException.h"
#include "appcore/ClaimCommandServices.h"
#include "appcore/NewDocumentRecords.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/report/ReportPrinter.h"
#include "reports/WordProcessorTools.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>

namespace {

constexpr int kMsgId = 999;

// The order matters: the pointer is tested before the table is asked anything, and emptiness is
// asked of an open table only.
bool hasClaimRow()
{
    return FolderTable && FolderTable->active() && !FolderTable->isEmpty();
}

} // namespace

void TMainForm::PrinterSetup1Click() { ShowPrinterSetup(this); }

void TMainForm::PrintBlankDiagramSheet1Click()
{
    // The service is looked up before the row is touched, so a command without its service posts
    // nothing.
    const auto &print = Registered(GetClaimCommandServices().printBlankDiagramSheet, "printBlankDiagramSheet");
    if (!hasClaimRow())
        return;
    // Pending edits are stored before the print starts, and a row that was being edited stays in
    // edit mode, so the user can go on typing.
    PostKeepEditing(FolderTable);
    print(this, ODetails, GetClaimDir());
}

void TMainForm::PrintBlankPhotosheet1Click()
{
    const auto &print = Registered(GetClaimCommandServices().printBlankPhotoSheet, "printBlankPhotoSheet");
    if (!hasClaimRow())
        return;
    PostKeepEditing(FolderTable);
    // The print gets no folder, so the claim's blank photo table has to exist before it is called.
    EnsureBlankPhotoTable(GetClaimDir());
    print(this);
}

void TMainForm::PrintLossControlSheet1Click()
{
    const auto &print = Registered(GetClaimCommandServices().printLossControlSheet, "printLossControlSheet");
    print(this);
}

void TMainForm::PrintBlankContentsInvCtlSheet1Click()
{
    const auto &print = Registered(GetClaimCommandServices().printBlankContentsSheet, "printBlankContentsSheet");
    print(this);
}

void TMainForm::PrintBlankForm1Click()
{
    const auto &print = Registered(GetClaimCommandServices().printFillInForm, "printFillInForm");
    const QString folder = orv::db::Session::instance().privateDir();
    EnsureFormTables(folder);
    auto forms = std::make_unique<orv::db::Table>(folder, QStringLiteral("form.db"));
    // The private folder keeps no form or estimate tables, whatever happens below.
    struct CleanUp {
        // Borrowed from the unique_ptr above. cleanUp is declared later and so destroyed first,
        // while the table object still exists.
        orv::db::Table *forms;
        QString folder;
        ~CleanUp()
        {
            // Reset here rather than after the print, so that an exception from the print cannot
            // leave the flag set for later prints.
            PrintingBlankForm = false;
            SafeClose(forms, kMsgId);
            if (EstimateTable)
                SafeClose(EstimateTable, kMsgId);
            // Both tables are closed by now, so no file is deleted under an open table.
            for (const char *mask : {"Estimate.*", "Form.*", "FormItem.*", "FormEdit.*"})
                DeleteFilesByMask(folder, QLatin1String(mask));
        }
    } cleanUp{forms.get(), folder};
    // From here on a step that ends the command early still runs cleanUp.
    AbortIfFailed(SafeOpen(forms.get(), kMsgId));
    AbortIfFailed(SafeAppend(forms.get(), kMsgId));
    InitFormRecord(forms.get());
    AbortIfFailed(SafePost(forms.get(), kMsgId));
    if (EstimateTable) {
        // EstimateTable is shared with the rest of the program. It is closed before it is pointed
        // at the private folder's own empty estimate table.
        AbortIfFailed(SafeClose(EstimateTable, kMsgId));
        EstimateTable->setDatabaseName(folder);
        EstimateTable->setTableName(QStringLiteral("Estimate.db"));
        AbortIfFailed(SafeOpen(EstimateTable, kMsgId));
    }
    // Read after the post, so the number belongs to the stored record that the print will look up.
    const int formId = forms->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    PrintingBlankForm = true;
    print(this, folder, QStringLiteral("Form.db"), formId);
}

void TMainForm::PrintV2AAppraisalWorksheets1Click()
{
    const auto &print = Registered(GetClaimCommandServices().printAppraisalWorksheets, "printAppraisalWorksheets");
    const QString root = GetAliasDir(QLatin1String(kDataRootAlias));
    // Four characters, then "V2A": the valuation cost data of one year and edition.
    QStringList names = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // "2005V2A" and "2006V2Aa" stay, as characters 4 to 6 are "V2A" in any case; "2006V2" has six
    // characters and goes.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &name) {
                                   return name.size() < 7 || name.mid(4, 3).compare(QLatin1String("V2A"), Qt::CaseInsensitive) != 0;
                               }),
                names.end());
    // With "2005V2A" and "2006V2Aa" the second wins, because '6' sorts after '5' at the fourth
    // character.
    QString best;
    for (const QString &name : names)
        if (best.isEmpty() || name > best) // plain character order
            best = name;
    // Without a matching entry the print gets the data root itself.
    print(this, best.isEmpty() ? root : QDir(root).filePath(best));
}
