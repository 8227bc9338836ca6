#pragma once
// "Coverage Entry Worksheet": the policy of the current claim (type, number, term and
// forms on its claims row) and its coverages in Coverage.db: main coverages with their
// limit and deductible terms, each with at most one sub-coverage; choosing a catalogue
// policy copies its standard coverages from covs.db.

#include "areas/FormDialog.h"

#include <QHash>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
class FieldLink;
} // namespace orv::dataui
namespace orv::controls {
class TXXDateDBEdit;
}

class TFNewCoverage : public TFormDialog {
    Q_OBJECT
public:
    explicit TFNewCoverage(QWidget *owner = nullptr);
    ~TFNewCoverage() override;

    QComboBox *LUPolicy;
    QLineEdit *EPolicyNumber, *EForms;
    orv::controls::TXXDateDBEdit *efrom, *eto;
    orv::dataui::DataGrid *CoverageGrid;
    QLineEdit *ECTitle, *ECdesc, *eclimit, *ecded;
    QComboBox *eclimittype, *ecdedtype, *ecdparent;
    QLabel *LDed;
    QLineEdit *esdesc, *eslimit, *esded;
    QComboBox *eslimittype, *esdedtype;
    QLabel *LSLimit, *LSDed;
    QPushButton *SBClaim, *SpeedButton1, *SpeedButton2, *ExitBtn;
    QLabel *LStatusCaption, *LStatus;

    orv::db::Table *CoverageTable, *SubcoverageTable, *LUTable, *PolicyTable;

    void FormShow() override;
    void FormClose() override;
    void SBClaimClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    // The policy named in LUPolicy was chosen by the user.
    void LUPolicyCloseUp();
    void DSCoverageDataChange();
    void ecdedtypeChange();
    void ecdparentDropDown();
    void esdedtypeChange();
    void eslimittypeChange();
    void efromExit();
    void etoExit();
    void CoverageGridDblClick();
    void ExitBtnClick();
    // Enables or disables the main and the sub-coverage groups from their rows.
    void SwitchGroups();
    void BuildParentList(bool excludeCurrent);

private:
    void setGroup(std::initializer_list<QWidget *> group, bool enabled);
    void setEmptyPolicyType();
    void refreshTables();
    void filterSubcoverages();
    void captionSubButton();

    orv::dataui::DataSource *DSClaim, *DSCoverage, *DSSub;
    orv::dataui::FieldLink *m_dedLink = nullptr, *m_subLimitLink = nullptr;
    bool m_settingPolicy = false;
    int m_helpContext = 0;
};

// Copies the standard coverages of catalogue policy `policyId` (covs.db of `dataRoot`)
// into the claim's Coverage.db (`coverage`, open), after the rows it holds: every row is
// copied first, then the parent, limit-parent and deductible-parent references are turned
// into the new rows' ids, whatever the order of the template. A reference that names no
// row of the template keeps its value. Returns the number of rows copied.
int CopyPolicyCoverages(const QString &dataRoot, int policyId, orv::db::Table &coverage);

// Shows the worksheet modally over the current claim, then applies the claim's coverages
// to its estimates (what the loss information page and the set-up wizards run).
void RunCoverageWorksheet(QWidget *owner);
// Registers the worksheet for the loss information page's "Cover.".
void RegisterCoverageWorksheet();
