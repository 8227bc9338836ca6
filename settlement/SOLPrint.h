#pragma once
// The print manager's "Statement Of Loss" item (type 14, the whole claim): the claim's
// statement of loss as its rows are stored, in the layout of the generator's printout, as
// part of the print manager's run. It runs neither the override check nor any
// recalculation. Its pages carry the run's page numbers.

#include "printing/ORVPrint.h"

#include <memory>

namespace orv::db {
class Table;
}
class TSOLEstimates;
class TSOLPrintLayout;

class TForm_SOLPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_SOLPrint(QWidget *parent = nullptr);
    ~TForm_SOLPrint() override;

    void BeginPrint() override;
    void EndPrint() override;
    void Print(orv::report::ReportCanvas &report) override;
    void PrintFooter(orv::report::ReportCanvas &report) override;
    void PrintHeader(orv::report::ReportCanvas &report) override;

    std::unique_ptr<orv::db::Table> CoverageTable;
    std::unique_ptr<orv::db::Table> SOLTbl;
    bool NoEstimates = false;
    int HelpContext = 0;

private:
    std::unique_ptr<TSOLEstimates> m_estimates;
    std::unique_ptr<TSOLPrintLayout> m_layout;
};

// Makes the statement-of-loss item the print manager's type 14.
void RegisterSOLPrintItem();
