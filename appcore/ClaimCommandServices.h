#pragma once
// The services of other subsystems that the main window's claim and print commands hand
// over to: archiving, multi-delete, thumbnails, the sheet prints, the report lock, fill-in
// forms from templates, the estimate evaluation and the appraisal worksheets. Each
// subsystem registers what it provides when the program starts; both programs register
// every one, so a command that finds its service empty meets a programming error.

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QTreeWidget;
class QWidget;
namespace orv::dataui {
class DataGrid;
}
namespace orv::db {
class Table;
}

// True while a fill-in form template is printed without claim data: the form interpreter
// then leaves zero values blank.
extern bool PrintingBlankForm;
// The Version of the fill-in form that the forms print item is printing (0 outside such a
// print); above 1 a dynamic text whose data does not fit warns before it is cut.
extern int PrintFormVersion;
// The id (FORM.DB UniqueTransaction) of the fill-in form that the forms wizard edits.
extern int FormWizardTransaction;

// One photo that the user marked in the image pre-viewer.
struct ThumbnailPhoto {
    QString description;
    QDate date;
    QString comment;
    QString fileName; // the bare file name in the chosen folder
};

struct ClaimCommandServices {
    // The claim archive dialog: mode 1 archives the grid's selected claims, mode 0
    // unarchives (no grid).
    std::function<void(QWidget *owner, orv::dataui::DataGrid *grid, int mode)> archiveClaims;
    // The multi-delete form over the claim folder's table of kind 0 to 6.
    std::function<void(QWidget *owner, int kind)> multiDelete;
    // The image pre-viewer with its caption, thumbnail cache file and work folder, shown
    // modally from `startFolder`; on OK fills the chosen folder and the marked photos in
    // list order and returns true.
    std::function<bool(QWidget *owner, const QString &caption, const QString &startFolder, const QString &cacheFile,
                       const QString &workFolder, QString &folder, QList<ThumbnailPhoto> &photos)>
        previewThumbnails;
    // The blank photo sheets of the claim folder's blank photo table.
    std::function<void(QWidget *owner)> printBlankPhotoSheet;
    // An empty diagram sheet (the diagram form made for id -1).
    std::function<void(QWidget *owner, QTreeWidget *claimTree, const QString &claimDir)> printBlankDiagramSheet;
    // The current claim's loss control sheet.
    std::function<void(QWidget *owner)> printLossControlSheet;
    // The blank contents inventory control form.
    std::function<void(QWidget *owner)> printBlankContentsSheet;
    // Merges report `reportId` of the claim with the claim's data and stores the result as
    // its locked copy.
    std::function<void(const QString &claimDir, int reportId)> lockReport;
    // Creates a fill-in form from a template in the forms table (positioned on nothing in
    // particular); leaves the new row current. False when nothing was made.
    std::function<bool(orv::db::Table *forms)> formFromTemplate;
    // Prints the fill-in form `formId` of table `tableName` in `folder`.
    std::function<void(QWidget *owner, const QString &folder, const QString &tableName, int formId)> printFillInForm;
    // Builds the claim's evaluation files ("Audit" and the three database folders of the
    // estimate types 2, 8 and 9, empty for a missing one) and shows the evaluation window.
    std::function<void(QWidget *owner, int claimId, const QStringList &databaseFolders, const QString &claimDir,
                       const QString &insured, const QString &policy, const QString &claimNumber)>
        evaluateEstimates;
    // The appraisal worksheet selection and print over the valuation cost-data folder.
    std::function<void(QWidget *owner, const QString &folder)> printAppraisalWorksheets;
};

void SetClaimCommandServices(const ClaimCommandServices &services);
const ClaimCommandServices &GetClaimCommandServices();
