#pragma once
// The claim report sections of the claim's own documents: one notebook, and the loss
// control sheet (an adjuster assignment form of the current claim; in the contractor
// edition the print item prints an estimate assignment sheet instead). The loss control
// sheet also prints on its own from the main window's "Loss Control Sheet" command.

#include "printing/ORVPrint.h"

#include <memory>

namespace orv::db {
class Table;
}

class TForm_NoteBookPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_NoteBookPrint(QWidget *parent = nullptr);
    ~TForm_NoteBookPrint() override;
    void BeginPrint() override;
    void EndPrint() override;
    void Print(orv::report::ReportCanvas &report) override;
    void PrintFooter(orv::report::ReportCanvas &report) override;
    void PrintHeader(orv::report::ReportCanvas &report) override;

private:
    std::unique_ptr<orv::db::Table> m_books;
    bool m_found = false;
};

class TForm_LossControlPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_LossControlPrint(QWidget *parent = nullptr);
    void Print(orv::report::ReportCanvas &report) override;
    void PrintFooter(orv::report::ReportCanvas &report) override;
};

// The sheet of the current claim (FolderTable, its phone book and Coverage.db) from the
// report's top-left margin corner, and its footer.
void PrintLossControlSheet(orv::report::ReportCanvas &report);
void PrintLossControlFooter(orv::report::ReportCanvas &report);
// The contractor edition's estimate assignment sheet and its footer.
void PrintEstimateAssignmentSheet(orv::report::ReportCanvas &report);
void PrintEstimateAssignmentFooter(orv::report::ReportCanvas &report);

// The stand-alone loss control sheet through the report system (printer, preview, export
// or the user's print queue).
class TDBReportSystem;
class TForm_PrtLCS {
public:
    static void PrintSheet(QWidget *owner);
    // The job name and the print and footer events of the current claim's sheet.
    static void PrepareReport(TDBReportSystem &system);
};

// Registers print item types 1 and 3 and the claim commands' "Loss Control Sheet".
void RegisterClaimPrintItems();
