#pragma once
// The sales-tax dialogs of the open estimate (the current row of EstimateTable).
// TSalesTaxForm: a tax rate over the chosen cost categories, or amounts of the user's own
// (building, A.P.S. and A.L.E. estimates). TForm_UUP_ST: the line sales-tax method of a
// contents estimate, or one amount of the user's own with a reason; a new method is
// applied to every line item of the estimate at once.

#include "areas/FormDialog.h"

#include <QPushButton>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QButtonGroup;
class QBoxLayout;
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui

// The modal screens of the total page: FormClose runs on every try to close, and when it
// fails (its message has been shown) the dialog stays open for another try.
class TTotalPageDialog : public TFormDialog {
public:
    using TFormDialog::TFormDialog;
    // The data sources go first, while the controls they show still exist.
    ~TTotalPageDialog() override;
    void done(int result) override;

protected:
    // A push button with its component name and hint.
    QPushButton *NamedButton(const QString &caption, const QString &name, const QString &hint = QString());
    // The bottom row of `page`: `left` (when given) on the left, then "Done" (closes with OK)
    // and "Help" (calls `help`) on the right.
    template <typename Form>
    void AddDoneHelpRow(QBoxLayout *page, QPushButton *doneButton, QPushButton *helpButton, void (Form::*help)(),
                        QPushButton *left = nullptr)
    {
        addButtonRow(page, doneButton, helpButton, left);
        connect(helpButton, &QAbstractButton::clicked, static_cast<Form *>(this), help);
    }
    int m_helpContext = 0;

private:
    void addButtonRow(QBoxLayout *page, QPushButton *doneButton, QPushButton *helpButton, QPushButton *left);
};

class TSalesTaxForm : public TTotalPageDialog {
    Q_OBJECT
public:
    explicit TSalesTaxForm(QWidget *owner);

    // The category rows in their order: material, labor, equipment, overhead, profit,
    // add-ons.
    static constexpr int kCategories = 6;
    QCheckBox *CBm, *CBl, *CBe, *CBo, *CBp, *CBa;
    std::array<QCheckBox *, kCategories> Boxes{};
    std::array<QLineEdit *, kCategories> RCVEdits{}, ACVEdits{};
    std::array<QLabel *, kCategories> RowCaptions{};
    QLabel *LHeading, *LRCVCaption, *LACVCaption;
    QLabel *LSubRCV, *LSubACV, *LTaxRCV, *LTaxACV;
    QRadioButton *RBr, *RBc;
    QLineEdit *wwDBEdit15; // the rate
    QLineEdit *EUserRCV, *EUserACV;
    QPushButton *BB_Done, *BB_Help, *BitBtn1;

    bool Loading = false;

    void UpdateTaxPreview();
    void CBmClick();
    void wwDBEdit15Exit();
    void RBrClick();
    void RBcClick();
    void BitBtn1Click();
    void BB_HelpClick();

    void FormCreate();
    void FormShow() override;
    void FormClose() override;

private:
    orv::dataui::DataSource *m_source;
    orv::dataui::FieldLink *m_rateLink = nullptr;
};

class TForm_UUP_ST : public TTotalPageDialog {
    Q_OBJECT
public:
    // Puts the estimate row into edit; a failure has been shown and aborts silently.
    static TForm_UUP_ST *CreateForTotalPage(QWidget *owner);
    explicit TForm_UUP_ST(QWidget *owner);

    QLabel *LSTRCVCaption, *LSTDepCaption, *LSTACVCaption;
    QLabel *LSTRCV, *LSTDep, *LSTACV;
    QGroupBox *RadioGroup1;
    QButtonGroup *MethodButtons;
    QGroupBox *GBOverride;
    QCheckBox *CB_ORST;
    QLineEdit *ENew;
    QPlainTextEdit *EReason;
    QPushButton *BB_Done, *HelpBtn;

    bool Loading = false;

    void ShowTaxFigures();
    // Recomputes every line item of the estimate with its current method, then rebuilds
    // and retotals the estimate and puts the row back into edit.
    void RecalcEstimateLineTax();
    void RadioGroup1Click();
    void CB_ORSTClick();
    void HelpBtnClick();

    void FormShow() override;
    void FormClose() override;

private:
    void enableOverride(bool on);

    orv::dataui::DataSource *m_source;
    orv::dataui::FieldLink *m_newLink = nullptr;
};
