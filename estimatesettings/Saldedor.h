#pragma once
// The salvage and deductible override of the open estimate (the current row of
// EstimateTable): the user's own amount in place of the computed salvage or the coverage's
// deductible, with a reason. The total page opens it and retotals the estimate afterwards.

#include "estimatesettings/SalesTaxForm.h" // TTotalPageDialog

class TSal_DedORForm : public TTotalPageDialog {
    Q_OBJECT
public:
    enum Mode { SalvageMode = 0, DeductibleMode = 1 };

    // Puts the estimate row into edit; a failure has been shown and aborts silently.
    static TSal_DedORForm *CreateOverride(QWidget *owner, double currentDeductible, int mode);
    TSal_DedORForm(QWidget *owner, double currentDeductible, int mode);

    double CurrentDeductible;
    int OverrideMode;

    QLabel *LCurrent, *LCurrent2;
    QLineEdit *ECurrent;
    QCheckBox *EOR;
    QGroupBox *GBNew; // the new value and the reason
    QLineEdit *ENew;
    QPlainTextEdit *EReason;
    QLabel *LFlood;
    QPushButton *BB_Done, *BB_Help;

    void EORClick();
    void BB_HelpClick();

    void FormShow() override;
    void FormClose() override;

private:
    orv::dataui::DataSource *m_source;
};

// The warning shown whenever the dialog closes with the deductible override on.
extern const char *const kDeductibleOverrideWarning;
