#pragma once
// The fill-in forms print item (print item type 5): one form document of the claim
// printed as a section of the claim report. An unlocked form is refilled from the claim
// first, keeping the answers the user overrode; the render engine then draws the form's
// item tree onto the report page, without a header or footer of the item's own.

#include "printing/ORVPrint.h"

#include <memory>

class QLabel;
class QScrollArea;
namespace orv::db {
class Table;
}
namespace orv::forms {
class TFormProcessForm;
}

class TForm_FormsPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_FormsPrint(QWidget *parent = nullptr);
    ~TForm_FormsPrint() override;

    QLabel *Label1 = nullptr;
    // The render engine's area; never shown, the engine draws into it unseen.
    QScrollArea *ScrollBox1 = nullptr;
    std::unique_ptr<orv::db::Table> FieldItemTable; // FORMITEM.DB, the form's items
    std::unique_ptr<orv::db::Table> FormTable;      // FORM.DB, the form's row

    void BeginPrint() override;
    void EndPrint() override;
    void Print(orv::report::ReportCanvas &report) override;
    void PrintHeader(orv::report::ReportCanvas &) override {}
    void PrintFooter(orv::report::ReportCanvas &) override {}

    // The render engine between BeginPrint and EndPrint; null outside.
    orv::forms::TFormProcessForm *Engine() const { return m_engine; }

private:
    orv::forms::TFormProcessForm *m_engine = nullptr;
    orv::report::ReportCanvas *m_report = nullptr;
};

// Makes print item type 5 a TForm_FormsPrint.
void RegisterFormsPrintItem();
