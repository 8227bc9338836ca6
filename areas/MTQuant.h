#pragma once
// "Enter Quantity": asks for the quantity of a line item in its unit of measure. Done is
// the only way out; a text that is not a number keeps the dialog open, and a quantity of
// 0 is returned only after the user confirms it.

#include "areas/FormDialog.h"

class QLabel;
class QPushButton;
class tnedit;

class TForm_MTQuant : public TFormDialog {
    Q_OBJECT
public:
    explicit TForm_MTQuant(QWidget *owner = nullptr);

    QLabel *Label1;
    tnedit *tnedit1;
    QPushButton *BitBtn1;

    // True when the dialog may close with the quantity typed.
    bool FormCloseQuery();
    void FormShow() override;

    void done(int result) override;
};

// The quantity of `itemName` in the unit `uomCode`; the dialog's caption is "Enter
// Quantity", followed by " - " and the suffix when one is given.
double AskQuantity(const QString &captionSuffix, int uomCode, const QString &itemName, double defaultQuantity);
