#pragma once
// "Make Payment": the check number and date of a payment of all marked items, with the
// payment due and the number of items; Pay (OK), Preview (result 5) and Cancel.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TForm_PayAll : public QDialog {
    Q_OBJECT
public:
    static constexpr int mrPreview = 5;

    explicit TForm_PayAll(QWidget *owner = nullptr);

    QLabel *LabelDue;
    QLabel *LabelCount;
    QLineEdit *EditCheck;
    QLineEdit *EditDate;
    QPushButton *BtnCancel, *BitBtn1, *BtnPreview, *HelpBtn;

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_helpContext = 0;
};
