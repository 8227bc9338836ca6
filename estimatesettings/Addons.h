#pragma once
// The add-ons store of the open estimate: its additional items (fixed amounts or a
// percentage of a base) or, in the second mode, its removal and protection items, which
// are paid without a deductible. Both are rows of the claim's Addons.db told apart by
// RemProt. Every change to money is posted at once and the owner retotals and refills.
// Reusable items are kept in the data root's Mtaddons.db.

#include "estimatesettings/SalesTaxForm.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
namespace orv::db {
class Table;
}

// The removal and protection totals over every estimate of a claim against the flood
// limits of the data root (1000.00 when a limit row is missing). Empty when neither is
// exceeded, else the question to ask before the screen closes.
QString FloodLimitQuestion(const QString &claimFolder, const QString &dataRoot);

class TPFAddon : public TTotalPageDialog {
    Q_OBJECT
public:
    // Runs after every posted change: retotals the estimate and refills the owner's grid.
    using RetotalHook = std::function<void()>;

    // Nullptr (nothing shown) when the estimate's cost database cannot be selected.
    static std::unique_ptr<TPFAddon> CreateForEstimate(QWidget *owner, const QString &claimFolder, int estimateId,
                                                       bool removalProtection, RetotalHook retotal);
    ~TPFAddon() override;

    QPushButton *ExitBtn, *BB_Help, *BitBtn1, *BitBtn2, *BitBtn4, *BitBtn5, *BitBtn6;
    QLineEdit *EDescription, *ERCV, *EDEP, *EACV, *EPercent, *ECRCV, *EMinHrs, *EProtMaterial;
    QPlainTextEdit *ENotes;
    QCheckBox *CheckBox1, *CheckBox2, *CBRecoverable, *CBTaxable, *cbmold, *CBNotable, *DBCheckBox1;
    std::array<QCheckBox *, 4> ApplyBoxes{}; // by tag: RCV before, RCV after, ACV before, ACV after
    QRadioButton *RBRemoval, *RBProtective;
    QGroupBox *CostPanel, *PaymentPanel, *RadioGroup1;
    QLabel *LRate, *LRCV, *LDEP, *LACV, *LPercentOf;
    QTableWidget *wwDBGrid1;

    orv::db::Table *Addons() const { return m_addons.get(); }
    double MinWage() const { return m_minWage; }

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void ERCVExit();
    void EPercentExit();
    void EMinHrsExit();
    void CheckBox1Click(bool variable);
    void rgApplyClick(int tag);
    void CBRecoverableClick();
    void CBTaxableClick();
    void cbmoldClick();
    void CBNotableClick();
    void RadioGroup1Click();
    void DBCheckBox1Click();
    void DescriptionExit();
    // Moves to the grid's row; refused while the description check fails.
    bool SelectRow(int row);
    // Done: computes a computed item, posts, checks the flood limits; true when it closed.
    bool ExitBtnClick();

    void FormClose() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPFAddon(QWidget *owner, const QString &claimFolder, int estimateId, bool removalProtection, RetotalHook retotal);
    // Entering or leaving the list: its row indicator turns yellow or black, and the row is
    // posted and put back into edit.
    void gridFocusChanged(bool entered);
    void buildScreen();
    void setUpMode();
    void appendRow();
    void postRetotal();
    // A ticked box stored in its field, then posted and retotalled like an amount.
    void storeBoxAndRetotal(const QString &field, const QCheckBox *box);
    void showRow();
    void fillGrid();
    void setCostKind(bool variable);
    void computePayment();
    bool descriptionOk();
    QString templateFilter() const;

    std::unique_ptr<orv::db::Table> m_addons;
    QString m_claimFolder;
    int m_estimateId = 0;
    bool m_remProt = false;
    bool m_flood = false;
    bool m_contents = false;
    bool m_contractor = false;
    double m_minWage = 5.15;
    int m_shownSequence = -1;
    bool m_silent = false;    // the screen itself sets the controls
    bool m_noCheck = true;    // no description check while the screen is created
    bool m_closing = false;
    RetotalHook m_retotal;
};
