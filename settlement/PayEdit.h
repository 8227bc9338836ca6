#pragma once
// "Replacement Cost Holdback Payment Screen": the receipt editor of one line item. It
// works on the edit buffer of the schedule's live query RepQuery (open and in edit mode);
// the schedule posts the row after "Accept" and cancels it otherwise.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace orv::db {
class DataSet;
}

class TForm_PayEdit : public QDialog {
    Q_OBJECT
public:
    TForm_PayEdit(QWidget *owner, orv::db::DataSet *repQuery);

    QLineEdit *DBEditName;
    QLabel *LabelQuantity, *LabelUnitCost;
    // The value grid: rows ITEM, TAX, TOTALS by columns RCV, RC, ACV.
    QLabel *Grid[3][3];
    QLabel *LabelACVPaid;
    QLabel *LabelLimit; // "Item RCV Limit:"
    QLineEdit *DBEditLimit;
    QLabel *LabelRemaining;
    QLineEdit *DBDateReceipt, *DBEditAmount, *DBEditTax;
    QLabel *LabelTotalPaid;
    QLineEdit *DBDatePaid, *DBEditCheck;
    QLabel *LabelRCPaid, *LabelTotalPaidItem;
    QCheckBox *CB_Paid;
    QPushButton *HelpBtn, *BtnCancel, *BtnAccept;

    // The automatic limit and whether the limit is overridden, as last computed.
    double AutomaticLimit = 0;
    bool LimitOverridden = false;

    void RecalcEditor();
    void LabelLimitDblClick();
    // Leaving the limit, amount or tax edit: stores its value and recalculates.
    void DBEdit1Exit(QLineEdit *edit);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void ApplyPaidState();
    void CB_PaidClick();
    void HelpBtnClick();
    void storeDate(QLineEdit *edit, const char *field);
    double value(const char *field) const;

    orv::db::DataSet *m_rep;
    int m_helpContext = 0;
};
