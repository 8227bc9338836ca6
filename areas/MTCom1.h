#pragma once
// The comment dialog: one text of a record (a diagram's comment, an area's or an item's
// notes) edited in a memo, or a read-only message shown in a second box. The caller
// creates it, keeps it in MTCom1 while it is shown, sets the caption, the field and what
// is visible, links the record (or nothing, for a message), shows it modally and frees
// it. The record is in edit mode before and after; Done posts, Cancel drops the change.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orv::db {
class DataSet;
}
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui

class TMTCom1 : public QDialog {
    Q_OBJECT
public:
    explicit TMTCom1(QWidget *owner = nullptr);
    ~TMTCom1() override;

    // The record holding the edited text (null: a message only) and the field edited.
    void SetDataSet(orv::db::DataSet *record);
    void SetEditField(const QString &fieldName);
    orv::dataui::DataSource *DataSource1;

    QPlainTextEdit *DBMemo1;   // the edit box (at most 450 characters)
    QPlainTextEdit *Memo1;     // the read-only message box, hidden
    QLabel *Label1;            // the instruction line, hidden
    QCheckBox *CheckBox1;      // hidden, no caption
    QPushButton *BitBtn1;      // "Done"
    QPushButton *BitBtn2;      // "Cancel"
    QPushButton *Btn_SpellNotes;
    QPushButton *SB_Calc;      // "Recompute area", hidden

    void FormShow();
    // False when a safe operation failed (it has shown its message): the dialog stays.
    bool FormClose(int result);
    void Btn_SpellNotesClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    orv::dataui::FieldLink *m_link = nullptr;
    QString m_messageBefore;
};

// The comment dialog while it is shown; null otherwise.
extern TMTCom1 *MTCom1;

// The most characters the edit box takes.
inline constexpr int kCommentMaxLength = 450;

// Spell-checks a memo from its start with the user's word list of the data root's
// "editor" folder, putting the changes back into the memo.
void SpellCheckMemo(QWidget *owner, QPlainTextEdit *box);
