#pragma once
// "Edit Field Data": edits the stored answers of one answer-bearing item of a claim's
// fill-in form and marks each answer the user changed as overridden (bit i of Integer3),
// so that a later fill from claim data leaves it alone. It works on the claim's tables;
// the caller redraws the form when it reports a change.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
namespace orv::db {
class Table;
}

// Called with the dialog after it saved answers; the form view installs its refresh here.
using TFormFieldEditedEvent = std::function<void(QObject *sender)>;
extern TFormFieldEditedEvent OnFormFieldEdited;

class TFormFieldEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFormFieldEditDlg(QWidget *parent = nullptr);
    ~TFormFieldEditDlg() override;

    // True when at least one answer was changed and saved.
    bool EditAnswers(const QString &claimFolder, int formId, int itemIndex);

    QStackedWidget *Notebook1 = nullptr;
    QLabel *Label1 = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr;
    QTableWidget *wwDBGrid1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *MoneyDBEdit = nullptr;
    QPlainTextEdit *DBMemo2 = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

    std::unique_ptr<orv::db::Table> FormTable;
    std::unique_ptr<orv::db::Table> FormItemTable;
    std::unique_ptr<orv::db::Table> FormEditTable;

    // The pages of Notebook1.
    enum Page { SinglePage = 0, MultiplePage = 1, MoneyPage = 2 };

public slots:
    void DBMemo1Change();
    void HelpBtnClick();

private:
    void closeTables(bool formItems);
    bool m_changed = false;
    int m_helpContext = 0;
};

// Edits item `itemIndex` of form `formId` in `claimFolder` with the existing dialog, or
// with one made for the call; true when answers were changed and saved.
bool EditFormField(const QString &claimFolder, int formId, int itemIndex);
