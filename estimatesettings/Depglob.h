#pragma once
// "Depreciation Table Editor": the library of named depreciation tables of one cost
// database (DepTable.db and Deps.db of its folder): new, copy, rename, delete and edit.

#include "estimatesettings/DepEditorBase.h"

class QListWidget;
class QLineEdit;

class TFGlobalDepEdit : public TDepRulesEditor {
    Q_OBJECT
public:
    static TFGlobalDepEdit *CreateForDatabase(QWidget *owner, const QString &databaseFolder);
    TFGlobalDepEdit(QWidget *owner, const QString &databaseFolder);
    ~TFGlobalDepEdit() override;

    QListWidget *LBTables;
    QLineEdit *ename;
    QPushButton *SBExit, *SBCopy, *SBNew, *SBDelete, *HelpBtn;
    orv::db::Table *DepTables; // the DepTable.db cursor; its current row is the table shown

    int CurrentTableID = -1;

    void SaveCurrentDepTable();
    void EnableTableControls(bool enabled);
    void LBTablesClick();
    void CBMatOnlyClick() {}
    void ENameChange();
    void SBNewClick();
    void SBCopyClick();
    void SBDeleteClick();
    void SBExitClick();
    void HelpBtnClick();
    void FormShow() override;
    void FormClose() override;

protected:
    int OwnerId() const override;
    Layout LayoutOf(int index) const override;
    void RGMethodClick() override;

private:
    void addEntry(const QString &name, int id);
    int m_helpContext = 0;
};

// The method index of the library editor for a stored flag pair: scope and age 2, scope 0,
// age 3, neither 1.
int LibraryMethodOfFlags(bool byScope, bool byAge);
