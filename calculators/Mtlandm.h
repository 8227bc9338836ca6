#pragma once
// "Labor and Material Calculator": rebuilds a line item's unit cost from a labor rate with
// a productivity rate or a total of labor hours, up to three material lines and one
// equipment line, all for the item's number of units. Every total is built from figures
// already rounded as shown.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class tnedit;

class TForm_MTLandM : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTLandM(QWidget *owner = nullptr);
    ~TForm_MTLandM() override;

    // The number of units, set by the caller.
    double Q = 0;

    void Recalculate();
    void FormCreate();
    void FormShow();
    void tnedit3Exit();
    void RB1Click();
    void BitBtn3Click();

    QPlainTextEdit *Memo1 = nullptr;
    QLabel *Label29 = nullptr, *Label39 = nullptr, *Label28 = nullptr;
    tnedit *tnedit3 = nullptr, *tnedit4 = nullptr, *tnedit5 = nullptr;
    QRadioButton *RB1 = nullptr, *RB2 = nullptr;
    QLabel *Label32 = nullptr, *Label15 = nullptr;
    tnedit *tnedit11 = nullptr, *tnedit8 = nullptr, *tnedit12 = nullptr, *tnedit9 = nullptr, *tnedit13 = nullptr,
           *tnedit10 = nullptr;
    QLabel *Label33 = nullptr, *Label34 = nullptr, *Label35 = nullptr, *Label36 = nullptr, *Label30 = nullptr;
    tnedit *tnedit15 = nullptr, *tnedit14 = nullptr;
    QLabel *Label37 = nullptr, *Label31 = nullptr, *Label5 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// The calculator while a caller has it; null otherwise.
extern TForm_MTLandM *Form_MTLandM;
