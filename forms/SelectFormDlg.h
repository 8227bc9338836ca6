#pragma once
// "Form Library Selection": a new fill-in form of a claim is a copy of a library form.
// ExecuteNewForm lets the user pick the form by group and copies it into the claim's form
// tables; CreateFormByName copies the library form of a name without showing the dialog.
// Both fill the claim's new FORM.DB row, which the caller has put in insert state with
// its new form id, and which the caller posts.

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;
namespace orv::db {
class DataSet;
class Table;
}

class TSelectFormDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectFormDlg(QWidget *parent = nullptr);
    ~TSelectFormDlg() override;

    // Shows the dialog; on OK copies the chosen form into the claim. The modal result (1
    // for OK).
    int ExecuteNewForm(orv::db::DataSet *newForm, int newFormId);
    // 1 when the library form `formName` (any case) was found and copied, 2 when there is
    // no such form.
    int CreateFormByName(orv::db::DataSet *newForm, int newFormId, const QString &formName);

    QLabel *WarningLabel = nullptr;
    QTableWidget *GroupGrid = nullptr;
    QTableWidget *FormGrid = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

    // The listed groups' and forms' rows (GroupIndex, library form Index), in list order.
    const QList<int> &GroupIndexes() const { return m_groupIndexes; }
    const QList<int> &FormIndexes() const { return m_formIndexes; }

public slots:
    void GroupChanged();
    void HelpBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void LoadGroups();
    void LoadForms();
    void StorePreferences();

    std::unique_ptr<orv::db::Table> m_groups;
    std::unique_ptr<orv::db::Table> m_forms;
    QList<int> m_groupIndexes;
    QList<int> m_groupOrders;
    QStringList m_groupNames;
    QList<int> m_formIndexes;
    int m_helpContext = 0;
};

// Copies the items of library form `libraryId` into FORMITEM.DB of `claimFolder` under
// `newFormId`, field by field of the same name (the library's DefaultValue into Default).
// An answer-bearing item starts with the default answers when it uses them, else with
// one empty answer ("\"), or with no text when `emptyText`.
void CopyLibraryFormItems(const QString &claimFolder, int newFormId, int libraryId, bool emptyText);

// Fills the new FORM.DB row from the library form named `formName` (without regard to
// case) of the open library table `libraryForms` and copies its items; 1 when done, 2
// when the library has no such form.
int CopyLibraryFormByName(orv::db::DataSet *newForm, int newFormId, const QString &formName,
                          orv::db::DataSet *libraryForms);

// Adds the library form `formName` of the data root `dataRoot` to the claim in
// `claimFolder` as a new form document made from the library, numbered by the claim's
// counter as the new-document command numbers it; returns its id. Throws when the library
// has no such form. For the demonstration data of the set-up program.
int AddLibraryFormToClaim(const QString &dataRoot, const QString &claimFolder, const QString &formName);

// Registers the library selection and the by-name copy as the claim view's services.
void RegisterFormLibraryServices();
