#pragma once
// The electronic audit of the current estimate: eight checks over the claim folder's
// tables that point at common estimating errors, each with a detection (does it find
// anything) and a listing (one section of the printed "Electronic Audit"), and the
// "Estimate Checks" dialog that chooses the sections and prints them. RunChecks runs the
// detections in a fixed order for the total page's audit review. Nothing here writes a
// table.
//
// The reference tables (DepAudit.db, Excess_Names.DB, Excess_Items.DB, OverLapN.DB,
// OverLapS.DB) come with a cost database and are read from the folder of the database
// selected in DBRegistry; a missing one switches its check off.
#include <QDialog>
#include <QString>

#include <optional>
#include <set>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class TDBReportSystem;
namespace orv::report {
class ReportCanvas;
}

// One line item of the common selection, with its area's dimension fields.
struct TAuditItem {
    QString AreaName, Name, UOM;
    int Unique = 0, Area = 0, Scope = 0, UOMCode = 0, Trade = 0;
    double Quantity = 0, UCTotal = 0, RCV = 0, Depreciation = 0, ACV = 0;
    double Waste = 0, Walls = 0, Height = 0;
    // The area's fields.
    double WallSQFT = 0, FloorSQFT = 0, CeilingSQFT = 0, UpperPerimeter = 0, LowerPerimeter = 0,
           RoofingSquares = 0, AreaHeight = 0, Length = 0, Width = 0, VaultHeight = 0;
    bool IsVaulted = false;
    double cquant = 0; // the computed quantity (check 6)
};

// One area component with missing dimensions (check 1).
struct TMissingDimension {
    QString AreaName, ComponentName, Description;
};

struct TExcessGroupArea {
    QString AreaName;
    int AreaID = 0;
    QString MacroName;
    int MacroID = 0;
};

struct TGroupItem {
    int AreaID = 0;
    int Group = 0; // MacroID of an excess item, RUID of an overlap item
    QString Name;
    int UID = 0;
    double Quantity = 0;
    int Scope = 0;
    QString UOM;
    double UcTotal = 0, RCV = 0;
};

struct TOverlapPair {
    QString AreaName;
    int AreaID = 0;
    QString RName1;
    int RUID1 = 0;
    QString RName2;
    int RUID2 = 0;
};

// The texts of a component's zero measures joined by ", "; empty when the component is
// not selected. An empty measure reads as 0.
QString MissingDimensionText(int sectionType, bool isVaulted, const double (&m)[5]);
// The quantity that the area's dimensions give for the item; none when its unit has no
// rule.
std::optional<double> ComputedQuantity(const TAuditItem &item);

class TFrm_Est_Check : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Est_Check(QWidget *owner = nullptr);
    ~TFrm_Est_Check() override;

    // Set by the caller before showing: print at once into the preview.
    bool AutoPreview = false;
    int PageNumber = 1;

    // True when any detection finds something, in the fixed order.
    bool RunChecks();

    // The selections; the detections are true when they have a row.
    std::vector<TMissingDimension> SelectMissingDimensions() const;
    std::vector<TAuditItem> SelectZeroQuantities() const;
    std::vector<TAuditItem> SelectZeroUnitCosts() const;
    std::vector<TAuditItem> SelectZeroDepreciation() const;
    std::vector<TAuditItem> SelectHighValueItems() const;
    // The rows that stay in kbm_OL_1, with cquant set; `hadRows` tells whether the
    // estimate had any line item at all.
    std::vector<TAuditItem> SelectComputedQuantityDifferences(bool *hadRows = nullptr) const;

    bool HasMissingDimensions() const { return !SelectMissingDimensions().empty(); }
    bool HasZeroQuantities() const { return !SelectZeroQuantities().empty(); }
    bool HasZeroUnitCosts() const { return !SelectZeroUnitCosts().empty(); }
    bool HasUnexemptZeroDepreciation() const { return !SelectZeroDepreciation().empty(); }
    bool HasHighValueItems() const { return !SelectHighValueItems().empty(); }
    bool HasComputedQuantityDifferences() const { return !SelectComputedQuantityDifferences().empty(); }
    bool HasOverlaps();

    // Check 7: fills ExcessGroupAreas and ExcessItems; false when it did nothing (no
    // "Excess_Names.DB", no area, or the join failed).
    bool CollectExcessQuantities();
    // Check 8: fills OverlapPairs, OverlapItems1 and OverlapItems2; false when the
    // estimate has no area.
    bool CollectOverlaps();
    void ReleaseWorkingTables();

    void PrintMissingDimensions(orv::report::ReportCanvas &report);
    void PrintZeroQuantities(orv::report::ReportCanvas &report);
    void PrintZeroUnitCosts(orv::report::ReportCanvas &report);
    void PrintZeroDepreciation(orv::report::ReportCanvas &report);
    void PrintHighValueItems(orv::report::ReportCanvas &report);
    void PrintComputedQuantityDifferences(orv::report::ReportCanvas &report);
    void PrintExcessiveQuantities(orv::report::ReportCanvas &report);
    void PrintOverlaps(orv::report::ReportCanvas &report);

    // The working tables of checks 7 and 8 (released after each run).
    std::vector<TExcessGroupArea> ExcessGroupAreas;
    std::vector<TGroupItem> ExcessItems;
    std::vector<TOverlapPair> OverlapPairs;
    std::vector<TGroupItem> OverlapItems1, OverlapItems2;

    QLabel *Label1;
    QCheckBox *CB_Miss_Dim;
    QCheckBox *CB_Zero_Quant;
    QCheckBox *CB_Zero_UC;
    QCheckBox *CB_Zero_Dep;
    QCheckBox *CB_Items_over_XXXk;
    QCheckBox *CB_Excessive_Quant;
    QCheckBox *CB_RepOverlap;
    QPushButton *Btn_Print;
    QPushButton *Btn_Cancel;
    TDBReportSystem *ReportSystem1;

public slots:
    void Btn_PrintClick();
    void Btn_CancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ReportSystem1Print(orv::report::ReportCanvas &report);
    void ReportSystem1PrintHeader(orv::report::ReportCanvas &report);
    void ReportSystem1PrintFooter(orv::report::ReportCanvas &report);

    int estimateId() const;
    QString costDatabaseDir() const;
    bool referenceTableExists(const QString &name) const;
    // The estimate's line items with their areas, in the common order.
    std::vector<TAuditItem> selectLineItems() const;
    // The estimate's areas (id and description), in the order of Areas.db.
    std::vector<std::pair<int, QString>> openAreas() const;
    std::set<std::pair<int, int>> depAuditExemptions() const;
    void printItemSection(orv::report::ReportCanvas &report, int check, const std::vector<TAuditItem> &rows);

    std::optional<std::vector<TAuditItem>> m_runItems; // the line items of one RunChecks
};
