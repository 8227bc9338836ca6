#pragma once
// "Local Depreciation Table Editor": the depreciation rules of one estimate (the claim's
// Deps.db): the method, the materials-only switch and one rule per scope or subtrade, with
// the store and recall of named tables in the cost database's DepTable.db and Deps.db. Its
// modal result says how the opener re-applies the depreciation to the line items.

#include "estimatesettings/DepEditorBase.h"

class QLineEdit;

class TFLocalDepEdit : public TDepRulesEditor {
    Q_OBJECT
public:
    // `estimate`: the dataset whose current row is the estimate; `claimFolder`: where the
    // claim's tables are opened.
    static TFLocalDepEdit *CreateForEstimate(QWidget *owner, orv::db::DataSet *estimate, const QString &claimFolder);
    TFLocalDepEdit(QWidget *owner, orv::db::DataSet *estimate, const QString &claimFolder);
    ~TFLocalDepEdit() override;

    QRadioButton *RB1, *RB2, *RB3, *RB4;
    QLineEdit *DBEdit1; // the economic age
    QPushButton *SpeedButton1; // "Recall Table"
    QPushButton *SpeedButton2; // "Store Table"
    QPushButton *BB_Done;
    QPushButton *BB_Help;
    QTimer *Timer1;

    bool HasLineItems = false;
    bool HasRules = false;
    bool HadRulesAtStart = false;
    bool RulesEdited = false;
    bool ByScope = false, ByAge = false, MatOnly = false;
    QString TableName;
    bool TimerBusy = false;
    int AppliedMethod = 0; // the method whose rules the estimate holds

    bool RulesChanged() const;
    void UpdateExitChoices();
    void SetFactors();
    void CopyRulesToStore(int tableId);

    void CBMatOnlyClick();
    void Timer1Timer();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BB_DoneClick();
    void FormShow() override;
    void FormClose() override;

protected:
    int OwnerId() const override;
    Layout LayoutOf(int index) const override;
    void RGMethodClick() override;
    void ValuesChanged(orv::db::Field *field) override;
    void RulesPosted() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The registry check of Store and Recall; false after its message.
    bool costDatabaseChosen() const;
    void setAgeEditEnabled(bool enabled);
    orv::db::DataSet *m_estimate;
    QString m_claimFolder;
    int m_estimateId = 0;
    bool m_contents = false;
};

// "Choose Depreciation Table": the stored tables of a cost database in table order.
class TDLGOpenBox : public QDialog {
    Q_OBJECT
public:
    explicit TDLGOpenBox(QWidget *owner = nullptr);

    class QListWidget *CabinetList;
    QPushButton *OKBtn, *CancelBtn, *HelpBtn, *DeleteBtn;

    // Remembers the DepTable.db cursor whose rows the list shows.
    void PrepareForDepTables(orv::db::DataSet *depTables);
    // The TableID chosen on OK; -1 before.
    int ChosenTableID = -1;

    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    orv::db::DataSet *m_tables = nullptr;
    int m_helpContext = 0;
};

// Selects the method index of a stored or estimate flag pair: scope and age 3, scope 1,
// age 4, neither 2 (the local editor's numbering).
int LocalMethodOfFlags(bool byScope, bool byAge);
