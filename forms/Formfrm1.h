#pragma once
// The document view of a fill-in form: the form rendered from the claim's data with a
// zoom, the list of its answer fields coloured by state (empty, overridden, completed)
// with filters, a refresh from claim data, a lock, and the button that starts the form's
// wizard. The main window's "Print Blank Form" makes one on a form in a scratch folder,
// prints it with PrintActiveFillInForm and frees it unshown.

#include "foundation/OrvaneReportForm.h"

#include <QColor>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QTreeWidget;
namespace orv::db {
class Table;
}
namespace orv::forms {
class TFormProcessForm;
}

// The forms wizard, which sits above the forms: runs the wizard named `description`
// modally over the form whose id FormWizardTransaction holds; true when it ended with
// Finish. Nothing registered: the button does nothing.
using TFormWizardRunner = std::function<bool(QWidget *owner, const QString &description)>;
void SetFormWizardRunner(TFormWizardRunner runner);

class TFormForm01 : public TOrvaneReportForm {
    Q_OBJECT
public:
    static TFormForm01 *CreateForForm(QWidget *owner, QTreeWidget *claimTree, const QString &tableName, int formId,
                                      const QString &claimDatabase);
    ~TFormForm01() override;
    void PrintDocument() override;

    // The states of an answer in the field list.
    static const QColor kEmptyColour, kOverriddenColour, kCompletedColour;

    std::unique_ptr<orv::db::Table> FormTable;
    std::unique_ptr<orv::db::Table> FieldItemTable;
    QScrollArea *ScrollBox1 = nullptr;
    QPushButton *ZoomInBtn = nullptr;
    QPushButton *ZoomOutBtn = nullptr;
    QPushButton *HelpBtn = nullptr;
    QFrame *Panel2 = nullptr;
    QPushButton *FormWizardBtn = nullptr;
    QScrollArea *FieldScrollBox = nullptr;
    QCheckBox *EmptyFieldsCheck = nullptr;
    QCheckBox *OverriddenFieldsCheck = nullptr;
    QCheckBox *CompletedFieldsCheck = nullptr;
    QCheckBox *LockCheck = nullptr;
    QPushButton *RefreshBtn = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;

    orv::forms::TFormProcessForm *Engine() const { return m_engine; }
    int FormId() const { return m_formId; }
    double FitZoom() const { return m_fitZoom; }
    // The field rows, visible or not, in list order.
    QList<QFrame *> FieldRows() const { return m_rows; }
    // The wizard state of the form: 1 made from the library, wizard not finished; 2 finished.
    int WizardState() const;

public slots:
    void FormShow();
    void ZoomInClick();
    void ZoomOutClick();
    void HelpBtnClick();
    void FilterClick();
    void RefreshBtnClick();
    void LockClick();
    void FormWizardBtnClick();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFormForm01(QWidget *owner, QTreeWidget *claimTree, int formId, const QString &claimDatabase);
    void RebuildFieldList();
    void FilterFieldList();
    void EditFromRow(int itemIndex);
    void ColourWizardPanel();
    void FillFromClaim(bool keepOverrides);
    bool FormLocked() const;
    void SetLockForm(bool locked);

    QPointer<QTreeWidget> m_claimTree;
    int m_formId;
    QString m_claimDatabase;
    orv::forms::TFormProcessForm *m_engine = nullptr;
    QWidget *m_fieldList = nullptr;
    QList<QFrame *> m_rows;
    int m_helpContext = 0;
    double m_fitZoom = 0;
    bool Creating = false;
    bool Updating = false;
    bool Resized = false;
    bool m_shown = false;
    bool m_blinkRed = true;
};

// Refreshes and prints the form of the most recently created view's engine.
void PrintActiveFillInForm();

// Registers what the fill-in forms give the rest of the program: the form document view,
// the field editor of the render engine, the form library selection and by-name copy,
// forms from templates, the blank form print, the forms print item of the claim report
// and the forms' answer lister of the flood audit.
void RegisterFillInFormServices();
