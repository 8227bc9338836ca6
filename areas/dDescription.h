#pragma once
// "Description Dialog": a one-line text entry of at most 30 characters (category names of
// the user's own items, warehouse prompts). Callers set the caption and the prompt, show
// it modally and read the edit on OK.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TdlgDescription : public QDialog {
    Q_OBJECT
public:
    explicit TdlgDescription(QWidget *owner = nullptr);

    QLabel *lblDescription;
    QLineEdit *edtDescription;
    QPushButton *btnOK, *btnCancel;
};
