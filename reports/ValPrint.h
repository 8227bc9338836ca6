#pragma once
// The print manager's valuation item (type 11, one of the claim's "KV Valuations"): the
// "Building Valuation Report" or its summary for one valuation of Value.db, priced by the
// shared valuation cost engine: the page header, the building description, the priced
// components, the construction additions, the building systems and equipment and the
// closing block of values, with the disclaimer at the foot of every page.

#include "printing/ORVPrint.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QRadioButton;
class VCostEngineUse;
struct ValuationReportHead;
namespace orv::db {
class Table;
}
namespace orv::report {
class ReportCanvas;
}

class TForm_ValPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_ValPrint(QWidget *parent = nullptr);
    ~TForm_ValPrint() override;

    QGroupBox *RadioGroup1;            // "Report Type"
    QRadioButton *RB_Summary;          // "&Summary"
    QRadioButton *RB_Detailed;         // "&Detailed", the default
    QRadioButton *RB_Trade;            // "Trade": present, never enabled
    QCheckBox *InsuranceValuesCheckBox; // "Show Insurance Values"
    QCheckBox *ChkBox_BaseAdj;          // adjustment factors in the descriptions; not stored

    void SaveOptions(orv::db::Field &field) override;
    void LoadOptions(orv::db::Field &field) override;
    void BeginPrint() override;
    void EndPrint() override;
    void Print(orv::report::ReportCanvas &report) override;
    void PrintHeader(orv::report::ReportCanvas &report) override;

    // The claim's scratch tables, made with the form and opened by BeginPrint.
    std::unique_ptr<orv::db::Table> ReportTempTable; // STRPTTMP.DB
    std::unique_ptr<orv::db::Table> RptXXXTable;     // RPTXXX01.DB, exclusive
    std::unique_ptr<orv::db::Table> ClaimsTable;     // CLAIMS.DB of the data root

    // True when the item prints nothing this run (not this program's valuation, or its
    // components could not be prepared).
    bool Skipped() const { return m_skip; }

private:
    void fillComponentRows();
    void closeTables();

    bool m_skip = false;
    bool m_detailed = true;
    int m_itemNumber = 1;
    int m_pageCounter = 1;
    bool m_claimFound = false;
    std::unique_ptr<VCostEngineUse> m_engine;
    std::unique_ptr<orv::db::Table> m_ownValueTable; // when the program has no shared one
    std::unique_ptr<ValuationReportHead> m_head;
};

// Makes the valuation item the print manager's type 11.
void RegisterValuationPrintItem();
