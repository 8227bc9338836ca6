#pragma once
// The document view of a fill-in form, as far as printing needs it: it opens the form's
// tables in the claim folder, applies the claim's coverages and creates the render engine
// on its preview area for the form. The main window's "Print Blank Form" makes one on a
// form in a scratch folder, prints it with PrintActiveFillInForm and frees it unshown.

#include "foundation/OrvaneReportForm.h"

#include <QPointer>
#include <QTreeWidget>

#include <memory>

class QScrollArea;
class QTreeWidget;
namespace orv::db {
class Table;
}
namespace orv::forms {
class TFormProcessForm;
}

class TFormForm01 : public TOrvaneReportForm {
    Q_OBJECT
public:
    static TFormForm01 *CreateForForm(QWidget *owner, QTreeWidget *claimTree, const QString &tableName, int formId,
                                      const QString &claimDatabase);
    ~TFormForm01() override;
    void PrintDocument() override;

    std::unique_ptr<orv::db::Table> FormTable;
    std::unique_ptr<orv::db::Table> FieldItemTable;
    QScrollArea *ScrollBox1 = nullptr;
    orv::forms::TFormProcessForm *Engine() const { return m_engine; }
    int FormId() const { return m_formId; }

private:
    TFormForm01(QWidget *owner, QTreeWidget *claimTree, int formId, const QString &claimDatabase);

    QPointer<QTreeWidget> m_claimTree;
    int m_formId;
    QString m_claimDatabase;
    orv::forms::TFormProcessForm *m_engine = nullptr;
    int m_helpContext = 0;
    bool Creating = false;
};

// Refreshes and prints the form of the most recently created view's engine.
void PrintActiveFillInForm();

// Registers what the fill-in forms give the rest of the program: the form library
// selection and by-name copy, forms from templates, the blank form print, the forms print
// item of the claim report and the forms' answer lister of the flood audit.
void RegisterFillInFormServices();
