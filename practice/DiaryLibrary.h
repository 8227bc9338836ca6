#pragma once
// The diary library of the data root: the single item list (MTDIARYS.DB rows of Sub Index
// 0) and the named diary groups (MTDIARYL.DB, their items in MTDIARYS.DB under the group's
// Sub Index), with their maintenance dialogs: "Diary Item Detail" for one stored item,
// "Single Item List", "Diary Group" and "Maintain Diary Groups".

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace orv::db {
class DataSet;
class Table;
struct Bookmark;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

// Keeps `items` to the rows of one list: 0 the single item list, n the group n.
void FilterDiaryList(orv::db::DataSet *items, int subIndex);

// Copies stored items (`picked` in list order, or the current one when empty) into the list
// `subIndex` of `target`, the days rounded to whole days.
void CopyDiaryItems(orv::db::DataSet *source, const QList<orv::db::Bookmark> &picked, orv::db::DataSet *target,
                    int subIndex);

class TForm_DiaryD : public QDialog {
    Q_OBJECT
public:
    static TForm_DiaryD *CreateForGroup(QWidget *owner, int subIndex);
    TForm_DiaryD(QWidget *owner, int subIndex);
    ~TForm_DiaryD() override;

    orv::dataui::DataSource *DS_Item; // the list's table, in append or edit
    QComboBox *CB_StartDay;
    QLineEdit *EDays;
    QPlainTextEdit *DBMemoDescription, *DBMemoComments;
    QPushButton *SB_Spell1, *SB_Spell2;
    QPushButton *BB_Done, *BB_Cancel, *BB_Another, *BB_Help;

    void BB_DoneClick();
    void BB_AnotherClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void save();
    int m_subIndex;
    bool m_finished = false;
};

class TForm_MTDiaryS : public QDialog {
    Q_OBJECT
public:
    static TForm_MTDiaryS *CreateForGroup(QWidget *owner, int group);
    TForm_MTDiaryS(QWidget *owner, int group);

    orv::dataui::DataSource *DS_List, *DS_Group;
    orv::dataui::DataGrid *DBGrid1;
    QPushButton *SB_Done, *SB_Send, *SB_Delete, *SB_Edit, *SB_New, *SB_Help;

    void SB_SendClick();
    void SB_NewClick();
    void SB_EditClick();
    void SB_DeleteClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_group;
    int m_rowPercent = 100;
};

class TForm_DiaryG : public QDialog {
    Q_OBJECT
public:
    static TForm_DiaryG *CreateForGroup(QWidget *owner, int group);
    TForm_DiaryG(QWidget *owner, int group);
    ~TForm_DiaryG() override;

    orv::dataui::DataSource *DS_Group, *DS_Items; // the caller's group row; the group's items
    std::unique_ptr<orv::db::Table> Items;
    QLineEdit *EName;
    orv::dataui::DataGrid *DBGrid1;
    QPushButton *SB_New, *SB_Edit, *SB_Delete, *SB_SglAdd, *SB_SglSave, *SB_Done, *SB_Help;

    void SB_NewClick();
    void SB_EditClick();
    void SB_DeleteClick();
    void SB_SglAddClick();
    void SB_SglSaveClick();
    void SB_DoneClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openDetail();
    int m_group;
    int m_rowPercent = 100;
};

class TForm_MTDiaryM : public QDialog {
    Q_OBJECT
public:
    static TForm_MTDiaryM *CreateWithTables(QWidget *owner, const QString &groupTable, const QString &itemTable);
    TForm_MTDiaryM(QWidget *owner, const QString &groupTable, const QString &itemTable);
    ~TForm_MTDiaryM() override;

    std::unique_ptr<orv::db::Table> Groups;
    orv::dataui::DataSource *DS_Groups;
    orv::dataui::DataGrid *DBGrid1;
    QPushButton *SB_New, *SB_Edit, *SB_Delete, *SB_Done, *SB_Help;

    void SB_NewClick();
    void SB_EditClick();
    void SB_DeleteClick();
    // Deletes the items of the group.
    void Deletesub(int group);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openGroup();
    QString m_itemTable;
    int m_rowPercent = 100;
};

// "Diary Groups..." of the main window: "Maintain Diary Groups", modal, freed when closed.
void ShowDiaryGroups(QWidget *owner);
