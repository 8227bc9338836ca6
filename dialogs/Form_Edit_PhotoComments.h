#pragma once
// The photo-comment editor "Edit Photo Comments": the stock comments of PhotoComments.txt
// in the data root, kept sorted; "Done" writes the list back, nothing else does.

#include "dialogs/DialogsCommon.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// A plain QDialog without a meta-object of its own (see Form_Template_Select.h).
class TFrm_Edt_PhotoComments : public QDialog {
public:
    TFrm_Edt_PhotoComments();

    // Loads the comments file, when there is one, into the list. A file that cannot be
    // read, or that is no text, is reported and false returned: the editor is then not
    // shown, so that "Done" cannot replace a list it never read.
    bool FormShow();
    void Btn_NewCommentClick();
    void Btn_ChangeClick();
    void Btn_DeleteClick();
    // Writes the list and closes; a file that cannot be written is reported, the old file
    // stays as it was and the editor stays open.
    void Btn_DoneClick();

    // The full path of the comments file.
    const QString &FileName() const { return m_fileName; }

    QListWidget *ListBox1;
    QPushButton *Btn_NewComment;
    QPushButton *Btn_Change;
    QPushButton *Btn_Delete;
    QPushButton *Btn_Done;

private:
    // Adds a comment at its sorted place and returns its row.
    int addSorted(const QString &comment);
    QString m_fileName;
    krt::AliasPathCache m_alias;
};
