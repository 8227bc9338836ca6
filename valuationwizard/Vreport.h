#pragma once
// The building valuation report "Valuation Report" of the open valuation wizard: the
// summary (component names and values), the detailed report (with each component's
// description) or, where the year's cost data splits the cost by trade, the trade report;
// each with the construction additions and the building systems and equipment (not in the
// trade report), the closing block of values and the disclaimer on every page. It prints
// through the report system, which lets the user choose the printer, the preview, a file
// or the print queue.

#include <QDialog>
#include <QString>
#include <QVariantList>

#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TDBReportSystem;
class VCostEngineUse;
struct ValuationReportHead;
namespace orv::db {
class Table;
}
namespace orv::report {
class ReportCanvas;
}

class TValuationReportForm : public QDialog {
    Q_OBJECT
public:
    // Takes the current claim, the claim folder and the valuation of ValueTable's current row.
    explicit TValuationReportForm(QWidget *owner);
    ~TValuationReportForm() override;

    // Enables "Trade" where the cost data has a trade breakdown and shows the dialog.
    int Run();
    void OKBtnClick();
    // The report kind of the dialog's choice (0 summary, 1 detailed, 2 trade).
    int ChosenKind() const;

    QGroupBox *RadioGroup1;             // "Report Type"
    QRadioButton *RB_Summary;           // "&Summary"
    QRadioButton *RB_Detailed;          // "&Detailed", the default
    QRadioButton *RB_Trade;             // "Trade"
    QCheckBox *InsuranceValuesCheckBox; // "Show Insurance Values"
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    TDBReportSystem *ReportSystem1;

    // The claim's scratch tables and the tables the header reads.
    std::unique_ptr<orv::db::Table> ClaimsTable;     // CLAIMS.DB of the data root
    std::unique_ptr<orv::db::Table> ReportTempTable; // STRPTTMP.DB
    std::unique_ptr<orv::db::Table> RptXXXTable;     // RPTXXX01.DB, exclusive
    std::unique_ptr<orv::db::Table> CategoryTable, TypeTable, ClassTable;

    // Prints the report of the chosen kind on `report` (the report system's print event).
    void PrintReport(orv::report::ReportCanvas &report);
    // False when the report prints nothing this run (its rows could not be prepared).
    bool Prepared() const { return m_prepared; }

private:
    bool beforePrint(orv::report::ReportCanvas &report);
    void fillRows();
    void afterPrint();
    // The "Description" of the row with these field values; empty when there is none.
    static QString lookupDescription(orv::db::Table &table, const QString &fields, const QVariantList &values);

    int m_claimId = 0;
    bool m_hasClaim = false;
    QString m_claimFolder;
    int m_key = 0;
    int m_kind = 1;
    int m_itemNumber = 1;
    bool m_prepared = false;
    std::unique_ptr<VCostEngineUse> m_engine;
    std::unique_ptr<ValuationReportHead> m_head;
};
