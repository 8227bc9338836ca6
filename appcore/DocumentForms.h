#pragma once
// The forms that the claim view docks in its document panel, looked up by the form's
// class name ("TForm_LossInf", "TECoverForm", ...). Each subsystem registers the forms it
// makes when the program starts, so that a new form needs no change in the main window;
// both programs register a form for every document the claim view opens, so a form class
// nobody registered is a programming error.
//
// Also the few services of other subsystems that the claim view and the new-claim and
// new-document commands call: each is optional, and while nobody registered it the call
// does its documented "nothing registered" thing.

#include "foundation/OrvaneReportForm.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QTreeWidget;
namespace orv::db {
class DataSet;
}

// What a document form is made with; each form takes what it needs.
struct DocumentFormRequest {
    QWidget *owner = nullptr;          // the main window
    QTreeWidget *claimTree = nullptr;  // the claim's enclosure tree
    QString claimDir;                  // the claim folder
    QString tableName;                 // the section's table ("image.db", ...)
    int documentId = -1;               // the row's UniqueTransaction, or the page id
    bool readOnly = false;             // a locked document or an earlier version
    QLabel *captionBar = nullptr;      // the claim caption bar (loss information)
    QString claimCaption;              // the claim node's caption (loss information)
    bool reopenedTotalPage = false;    // the same estimate's total page again: no check prompt
};

using DocumentFormFactory = std::function<TOrvaneReportForm *(const DocumentFormRequest &)>;

// Registers (or with an empty factory removes) the factory of a form class.
void RegisterDocumentForm(const QString &formClass, DocumentFormFactory factory);
bool IsDocumentFormRegistered(const QString &formClass);
// The registered form classes, sorted.
QStringList RegisteredDocumentForms();
// The registered form of the class; its object name is the class name. The caller docks
// and owns it. A class nobody registered is a programming error (logged, silent abort).
TOrvaneReportForm *CreateDocumentForm(const QString &formClass, const DocumentFormRequest &request);

// True after a mouse press in the claim tree, false after a key press there; the forms
// that take the focus when opened read it.
extern bool DetailsOpenedByMouse;

// ---- services of other subsystems ----

// The set-up wizards' answer: what the main window opens when they close (0 nothing,
// 1 the claim tree, 2 a new flood preliminary report, 3 to 5 the first page of the
// building, A.P.S. and contents estimate, 6 the A.L.E. estimate, 7 the loss information).
extern int NewClaimWizardResult;

struct ClaimViewServices {
    // The flood advisories offered once per claim when a flood claim's estimate opens.
    // Nothing registered: nothing is offered.
    void (*checkFlood1stTime)() = nullptr;
    // Applies the claim's coverage limits to its estimates. Nothing registered: nothing.
    void (*applyClaimCoverages)() = nullptr;
    // The claim set-up choice window; returns its modal result (1 to 7). `importMode`
    // gives it the caption "Import Setup Wizard". Nothing registered: 5, a claim without
    // a wizard.
    int (*runClaimSetupChoice)(QWidget *owner, bool importMode) = nullptr;
    // The forms wizard of a new claim ("BUS EST", "HO EST", ...); it sets
    // NewClaimWizardResult. Nothing registered: the loss information page opens (7).
    void (*runFormsWizard)(QWidget *owner, const QString &kind) = nullptr;
    // Fill the new FORM.DB row from a library form and copy its items: the form the user
    // chooses in the form library dialog, or the library form of that name. Each returns
    // 1 when a form was taken. Both are registered when the program starts.
    int (*selectLibraryForm)(orv::db::DataSet *row, int formId) = nullptr;
    int (*createFormByName)(orv::db::DataSet *row, int formId, const QString &formName) = nullptr;
    // The contractor edition's asset-verification screen, shown modally for a new file.
    // Nothing registered: nothing is shown.
    void (*showAssetVerification)(QWidget *owner) = nullptr;
    // The contents-inventory dialog shown before a flood contents estimate's inventory.
    // Nothing registered: nothing is shown.
    void (*showContentsInventory)() = nullptr;
};
void SetClaimViewServices(const ClaimViewServices &services);
const ClaimViewServices &GetClaimViewServices();
