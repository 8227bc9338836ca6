#pragma once
// The blank contents inventory control form: a printed sheet on which the insured lists
// damaged personal property by hand, one area or grouping per sheet with notes, and
// numbered rows down to the foot of the page. It carries the current claim's header.

#include "platform/report/ReportShell.h"

#include <QWidget>

#include <memory>

class TDBReportSystem;

class TBlkContentsForm : public QWidget {
    Q_OBJECT
public:
    explicit TBlkContentsForm(QWidget *parent = nullptr);
    ~TBlkContentsForm() override;

    orv::report::ReportShell MasterShell1;
    orv::report::ReportShell DetailShell2;
    std::unique_ptr<TDBReportSystem> DBReportSystem1;

    // Hides the form and runs the report for the signed-on user.
    void FormActivate();

    void ReportBeforePrint();
    void ReportPrint(orv::report::ReportCanvas &report);
    void ReportPrintHeader(orv::report::ReportCanvas &report);
    void ReportPrintFooter(orv::report::ReportCanvas &report);

private:
    void MasterBodyStart(orv::report::ReportCanvas &report);
    void MasterRowPrint(orv::report::ReportCanvas &report);
    void DetailRowPrint(orv::report::ReportCanvas &report);
    bool roomLeft() const { return m_linesAtStart - m_linesUsed > 4; }

    int m_page = 1;
    int m_row = 1;
    int m_linesAtStart = 0;
    int m_linesUsed = 1;
    bool m_closed = false;
    bool m_headingsPrinted = false;
};

// Registers the sheet print of the main window's "Blank Contents Inventory Sheet".
void RegisterBlankContentsSheet();
