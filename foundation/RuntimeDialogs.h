#pragma once
// Three dialogs built at run time: a one-line text input, the box of the estimate audit
// warnings, and a picker that offers the lines of a text file as comments.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QListWidget;

// A modal one-line input (through the message service): true and the edited text on OK,
// false and the text unchanged otherwise.
bool InputTextDialog(const QString &caption, const QString &prompt, QString &text);

// "Audit Message": a word-wrapping label for the warning, the check box "Always Show this
// Message in this claim" (checked), and the buttons "Ignore Warning" (accepts) and
// "Cancel". The caller fills the label, shows the dialog and reads the check box.
class TAuditMessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit TAuditMessageDialog(QWidget *owner);
    QLabel *MessageLabel;
    QCheckBox *AlwaysShowCheck;
};
// Built hidden, screen-centred, 400 x 270.
TAuditMessageDialog *CreateAuditMessageDialog(QWidget *owner);

// "Comments": the sorted lines of a text file under "Select appropriate comment:", with
// "Ok" and "Cancel". The caller shows it and reads the selected line.
class TCommentPickerDialog : public QDialog {
    Q_OBJECT
public:
    TCommentPickerDialog(QWidget *owner, const QStringList &comments);
    QListWidget *CommentList;
    // The selected line; empty when none is selected.
    QString selectedComment() const;
};
// Built hidden, screen-centred, 370 x 215; when the file does not exist, shows the error
// that names it and returns null.
TCommentPickerDialog *CreateCommentPickerDialog(QWidget *owner, const QString &fileName);
