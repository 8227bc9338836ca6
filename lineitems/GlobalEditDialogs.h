#pragma once
// The two small questions of the global line item edit: whether the item's depreciation
// becomes recoverable or non-recoverable in all chosen areas, and which components of the
// existing line items a global update overwrites. Both only collect the answer.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Global Recoverable Status Changer": Yes (6) to mark recoverable, No (7) to mark
// non-recoverable, Abort (3) when cancelled.
class TRCDepForm : public QDialog {
    Q_OBJECT
public:
    explicit TRCDepForm(QWidget *parent = nullptr);

    QRadioButton *Recoverable, *NonRecoverable;
    QPushButton *OKBtn, *CancelBtn;
    int HelpContext() const { return m_helpContext; }

private:
    int m_helpContext = 0;
};

// "Global Update Options": the components to overwrite, set up by the caller and read
// after OK.
class TFormGOpts : public QDialog {
    Q_OBJECT
public:
    explicit TFormGOpts(QWidget *parent = nullptr);

    QLabel *Label1;
    QCheckBox *cbdesc, *cbuc, *cbdep, *cbtrade, *cbwalls, *cbheight, *cbnotes, *CBappend;
    QPushButton *CancelBtn, *OKBtn, *AllBtn;

public slots:
    void AllBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
};
