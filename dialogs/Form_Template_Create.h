#pragma once
// The forms-template editor "Orvane Forms Templates": the user's templates beside the tree
// of library forms by group; the forms of the current template are ticked, and the
// buttons save the ticks into it, save them as a new template, rename or delete it.
// Every button writes at once; closing never undoes or asks anything.

#include "dialogs/DialogsCommon.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
}

// A plain QDialog without a meta-object of its own (see Form_Template_Select.h).
class TFrm_Tmpl_Create : public QDialog {
public:
    TFrm_Tmpl_Create(int userId, int accessLevel);
    ~TFrm_Tmpl_Create() override;

    void FormShow();
    void FormClose();
    // Another template became current: its forms are ticked.
    void Tbl_FrmGrpAfterScroll();
    void Btn_SaveClick();
    void Btn_SaveAsClick();
    void Btn_RenameClick();
    void Btn_DeleteClick();
    void Btn_DoneClick();

    // One node per form group (GroupKey 0 or more), with one node per form under it.
    void FillFormTree();
    // Ticks the forms of the current template (each form once, under the first group that
    // lists it) and nothing else.
    void CheckTemplateForms();

    QLabel *Label1;
    QLabel *Label2;
    orv::dataui::DataGrid *DBGrid1;
    QTreeWidget *ElTree1;
    QPushButton *Btn_Delete;
    QPushButton *Btn_Rename;
    QPushButton *Btn_Save;
    QPushButton *Btn_SaveAs;
    QPushButton *Btn_Done;
    orv::db::Table *Tbl_FrmGrp;
    orv::db::Table *Tbl_FrmItm;
    orv::db::Table *Tbl_ZFormGrp;
    orv::db::Table *Tbl_ZForms;
    orv::dataui::DataSource *DataSource1;

protected:
    void done(int result) override;

private:
    // The form nodes of the tree, in tree order.
    QList<QTreeWidgetItem *> formNodes() const;
    // Whether a form is ticked; when none is, says so and returns false.
    bool anyFormTicked() const;
    // Limits the item table to the items of template `uid`; a negative uid shows none.
    void showItemsOf(int uid);
    // The current template's UID; -1 when no template is listed.
    int currentTemplate();
    // Deletes the item rows of template `uid`.
    void deleteItemsOf(int uid);
    // Appends one item row of template `uid` for each ticked form, with its group.
    void appendTickedItems(int uid);
    // Asks for a template name; false when cancelled.
    bool askTemplateName(QString &name);

    int m_userId;
    int m_accessLevel;
    bool m_followTemplates = false;
    krt::AliasPathCache m_alias;
};
