#pragma once
// "Risk Information": the kind of building an estimate is about, up to three valuation
// lines whose total is the risk's replacement value, and the co-insurance check of a
// replacement-cost policy: whether the risk qualifies and what penalty applies.

#include "areas/FormDialog.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace orv::db {
class Field;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
}

// The co-insurance figures and texts of the lower part.
struct CoinsuranceStatus {
    double carried = 0;
    double required = 0;
    QString carriedText, requiredText, status, penalty;
};
CoinsuranceStatus ComputeCoinsuranceStatus(bool hasCoverage, double coverageLimit, double riskValue,
                                           double coinsurancePercent, bool rcClause, bool forced);
// The square feet a stored valuation gives a line: the area, or the area times the
// units, whichever is within 3 of total cost / cost per square foot; else the area.
double ValuationSquareFeet(double totalCost, double costPerSquareFoot, double area, double units);

class TPFRisk : public TFormDialog {
    Q_OBJECT
public:
    static TPFRisk *CreateForCover(QWidget *owner, int unused, const QString &claimFolder);
    TPFRisk(QWidget *owner, const QString &claimFolder);
    ~TPFRisk() override;

    static const QStringList kTypesOfRisk, kFoundations, kRoofs, kExteriorWalls, kInteriorWalls, kBasements, kElevations;

    QComboBox *CBTypeOfRisk, *CBFoundation, *CBRoof, *CBExteriorWall, *CBInteriorWall, *CBBasement, *CBElevated;
    QLineEdit *EStories, *ERooms, *EBaths, *EAge, *EEconAge, *ERoofAge;
    std::array<QComboBox *, 3> LUValue{};   // LUMain, LUAPS1, LUAPS2
    std::array<QLineEdit *, 3> ESQFT{};
    std::array<QLineEdit *, 3> evcost{};
    std::array<QLineEdit *, 3> EDep{};
    std::array<QLabel *, 3> LRCV{};
    std::array<QLabel *, 3> LACV{};
    std::array<QPushButton *, 3> SBClear{}; // SpeedButton1..3
    QLabel *LVRCV, *LValTotal;
    QLineEdit *ECI;
    QCheckBox *EForce, *CBExclST, *CBExclOP, *CBConTotLoss;
    QLabel *LCarried, *LRequired, *LStatus, *LPenalty;
    QGroupBox *GBCoinsurance;
    QLabel *LBasement, *LElevated;
    QPushButton *BBDone, *c1;

    bool HasCoverage = false;
    double CoverageLimit = 0;

    void ShowValuation();
    void ShowCoinsuranceStatus();
    void ApplyValuationEntryModes();
    static void FillChoiceCombo(QComboBox *combo, const QStringList &texts, int lastIndex);

    // Line n (0..2): a stored valuation picked from the list (its row in the list), a
    // typed description not in the list, the line cleared, the cost text left.
    void ValuationCloseUp(int line, int listRow);
    void ValuationNotInList(int line, const QString &text);
    void ClearLine(int line);
    void CostExit(int line);
    void EMainSQFTExit();
    void ECIExit();
    void EForceClick();

    void FormShow() override;
    void FormClose() override;

private:
    orv::db::Field *line(const char *name, int line) const;
    void fillValuationLists();
    bool apsOnFlood() const;

    QString m_claimFolder;
    orv::dataui::DataSource *m_source;
    std::unique_ptr<orv::db::Table> m_values;
    bool m_aps = false;
    bool m_flood = false;
};
