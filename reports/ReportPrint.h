#pragma once
// Printing and freezing word-processor reports outside the report screen: the report
// print item (type 6) that the print manager creates for a report of the claim, and the
// report lock that Close Claim runs for every report not yet locked.

#include "platform/richtext/RichDocument.h"
#include "printing/ORVPrint.h"

#include <memory>

class QCheckBox;
class QLabel;

namespace orv::db {
class Table;
}

class TForm_ReportPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_ReportPrint(QWidget *parent = nullptr);
    ~TForm_ReportPrint() override;

    QLabel *Label1 = nullptr;
    QCheckBox *CB_PrintDefs = nullptr; // "Print Merge Fields"

    void SaveOptions(orv::db::Field &field) override;
    void LoadOptions(orv::db::Field &field) override;
    void BeginPrint() override;
    void EndPrint() override;
    void Print(orv::report::ReportCanvas &report) override;

    // Loads the item's report into the print copy and prepares it: page, the top-margin
    // question, merge (unless locked), header and footer.
    void LoadReportForPrint();
    // The page dialog on the print copy; stores the page in the report row.
    void EditPageLayout();

    orv::richtext::RichDocument &document() { return m_document; }
    orv::db::Table *reportTable() const { return m_report.get(); }

private:
    std::unique_ptr<orv::db::Table> m_report;
    orv::richtext::RichDocument m_document;
    bool m_found = false;
};

class TForm_ReportLock {
public:
    // Stores the merged copy of report `reportId` of the claim folder into its
    // `LockedReport`. A table failure has shown its message and ends it.
    void LockReport(const QString &claimDir, int reportId);
};
