#pragma once
// The estimate cover page: the document form of one estimate or contents inventory. It
// edits the estimate's header row in place (name, notes, date, coverage, claim breakout,
// economic age) and leads to the screens that change the estimate's cost database and
// GMT, location factors, depreciation rules and risk information, re-pricing the line
// items as the user chooses.

#include "foundation/OrvaneReportForm.h"

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
namespace orv::db {
class MemTable;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
class LookupComboLink;
} // namespace orv::dataui
namespace orv::controls {
class TXXDateDBEdit;
}

// True once a cover page has run its show step (cleared when one is made).
extern bool CoverShown;

class TECoverForm : public TOrvaneReportForm {
    Q_OBJECT
public:
    static TECoverForm *CreateForEstimate(QWidget *owner, QTreeWidget *claimOutline, int unused1 = 0, int unused2 = 0);
    TECoverForm(QWidget *owner, QTreeWidget *claimOutline);
    ~TECoverForm() override;
    void PrintDocument() override {}
    bool CloseDocument() override;

    QLineEdit *EName;
    QPlainTextEdit *ENotes;
    orv::controls::TXXDateDBEdit *EDate;
    orv::controls::TXXDateDBEdit *EClaimDate; // hidden
    QLineEdit *EDB, *EGMT;
    QCheckBox *CBBurden;
    QLabel *LBurden;
    QLineEdit *ELFMaterial, *ELFLabor, *ELFEquipment, *ELFBasis;
    QLabel *LDepName, *LDepMethod;
    QCheckBox *CBDepMatOnly;
    QLabel *LDepMatOnly;
    QLineEdit *DBE_EcoAge;
    QCheckBox *CBCov;
    QComboBox *Coveragelookup;
    QCheckBox *CBUseOnForms, *CBRcc, *CBForceRcc;
    QLineEdit *EUppRCV, *EUppACV, *EDefaultST;
    QCheckBox *DBCheckBox1;
    QComboBox *dbluClmBrkOut;
    QPushButton *SBRisk, *SBDepTable, *SBDatabase, *SBLocation, *SpeedButton1, *VelixBtn, *BitBtn1;
    QGroupBox *GBDatabase, *GBLocation, *GBDepreciation, *GBRisk, *GBCoverage, *GBContents, *GBBreakOut, *GBNotes;
    QLabel *LName, *LNotes;
    // The contractor edition's coverage terms of the inventory, edited here.
    QLabel *LCoverage, *LDeductible, *LNoCoverage;
    QLineEdit *ECoverageLimit, *ECoverageDeductible;
    QLabel *LUppRCV, *LUppACV;

    orv::db::Table *CoverageTable() const { return m_coverage.get(); }
    orv::db::MemTable *BreakoutTable() const { return m_breakouts.get(); }
    bool HasLineItems = false;
    bool HasRules = false;
    bool IsFlood = false;

    void FormShow();
    void FormClose();
    void ENameChange();
    void CBCovClick();
    void SBRiskClick();
    void SBDepTableClick();
    void SBDatabaseClick();
    void SBLocationClick();
    void SpeedButton1Click();
    void VelixBtnClick();
    void DBE_EcoAgeExit();
    void DBCheckBox1Click();
    void BitBtn1Click();
    bool ChangeLocs();
    void ShowGMTHints();
    void ShowDepreciationSummary();
    void ArrangeDatabaseBox();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void enableCoverageControls();
    void showContractorCoverage();
    bool askSupplement(const QString &what, const QString &question);
    int estimateId() const;
    QString claimFolder() const;
    bool registryComplete(const QString &gmtMissing, const QString &bothMissing);
    void loadBreakouts();

    QTreeWidget *m_outline;
    orv::dataui::DataSource *m_estimateSource;
    orv::dataui::DataSource *m_claimSource;
    orv::dataui::DataSource *m_coverageSource;
    std::unique_ptr<orv::db::Table> m_coverage;
    std::unique_ptr<orv::db::MemTable> m_breakouts;
    orv::dataui::LookupComboLink *m_coverageLink = nullptr;
    orv::dataui::LookupComboLink *m_breakoutLink = nullptr;
    int m_helpContext = 0;
    bool m_shown = false;
    bool m_closed = false;
    bool m_destroying = false;
    bool m_contents = false;
    bool m_contractor = false;
};

// The XML export dialog of the cover page's "XML" button, registered by the exchange
// screens at start-up.
void SetVelixExportDialog(std::function<void(QWidget *owner)> dialog);
const std::function<void(QWidget *owner)> &GetVelixExportDialog();
