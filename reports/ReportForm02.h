#pragma once
// The word-processor report of a claim (a row of the claim folder's REPORT.DB): the
// document panel's screen with its tools, page set-up, merge fields, templates, exports,
// locking and printing with the standard header and the form footer. Also what the
// report's print item and Close Claim's lock share: loading a report row into a document,
// the page kept in the row, and the merged copy.

#include "foundation/OrvaneReportForm.h"
#include "platform/richtext/RichDocument.h"

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TDBReportSystem;
class TFormulaPanel;

namespace orv::db {
class DataSet;
class Table;
}
namespace orv::richtext {
class RichTextEditor;
}

// The page of a report row (`Pw`, `Ph`, `Lm`, `Rm`, `Tm`, `Bm` in inches) in twips, header
// and footer margins 0; a row without page values keeps the values of `fallback`.
orv::richtext::PageSetup ReportRowPage(orv::db::DataSet *row, const orv::richtext::PageSetup &fallback = {});
// Stores the page into the row (inches), which the caller has in edit.
void StoreReportRowPage(orv::db::DataSet *row, const orv::richtext::PageSetup &page);
// The new report's page from the six default-page preferences.
orv::richtext::PageSetup DefaultReportPage();
// Loads the row's `Report` (or `LockedReport`) into the document with the row's page.
void LoadReportDocument(orv::db::DataSet *row, bool locked, orv::richtext::RichDocument &document);
// The document of the row's `Report` merged with the current claim (FolderTable) and
// its formulas worked out as money: the locked copy.
QByteArray MergedReportCopy(orv::db::DataSet *row);
// Writes the form footer of printed reports: the brand name, CR LF, "Form REP-1/Rev B"
// in Arial 6.
void WriteReportFooter(orv::richtext::RichDocument &document);

class TReportForm02 : public TOrvaneReportForm {
    Q_OBJECT
public:
    TReportForm02(QWidget *owner, QTreeWidget *outline, const QString &tableName, int reportId, const QString &claimDir);
    ~TReportForm02() override;

    static TReportForm02 *CreateForReport(QWidget *owner, QTreeWidget *outline, const QString &tableName, int reportId,
                                          const QString &claimDir);

    void PrintDocument() override;
    bool CloseDocument() override;

    // Stores the merged copy of the stored report into `LockedReport`.
    void StoreLockedCopy();

    // How a print is run: the report system for the signed-on user unless a test replaces it.
    static std::function<void(TDBReportSystem &)> &ReportRunner();

    // Controls.
    orv::richtext::RichTextEditor *DBWP1 = nullptr;
    QLineEdit *ReportNameDBEdit = nullptr;
    QCheckBox *InsHeaderBox = nullptr;
    QCheckBox *LockedBox = nullptr;
    QWidget *ToolPanel = nullptr;
    QWidget *WPToolBar = nullptr;
    QComboBox *CellName = nullptr;
    QComboBox *CellFormula = nullptr;
    QComboBox *ZoomBox = nullptr;
    TFormulaPanel *FormulaPanel = nullptr;

    // The claim's ClaimId, given by the claim view.
    int ClaimID = 0;

    bool found() const { return m_found; }
    bool unreadable() const { return m_unreadable; }
    orv::db::Table *reportTable() const { return m_report.get(); }
    orv::richtext::RichDocument &document() { return m_document; }

public slots:
    void DescriptionChange(const QString &text);
    void LockedClick(bool checked);
    void InsHeaderClick(bool checked);
    void InsertTemplateClick();
    void SaveAsTemplateClick();
    void ImportRtfClick();
    void ExportDefinitionsClick();
    void ExportMergedClick();
    void SaveCurrentEditsClick();
    void InsertGraphicClick();
    void PageSetupClick();
    void InsertMergeFieldClick();
    void SpellCheckClick();
    void HelpClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildScreen();
    void loadDocument();
    // Writes the document into the bound field, posts and edits again.
    void storeDocument();
    void applyLockedLook(bool locked);
    bool isLocked() const;
    QString fieldName() const { return isLocked() ? QStringLiteral("LockedReport") : QStringLiteral("Report"); }

    QTreeWidget *m_outline;
    QString m_claimDir;
    int m_reportId;
    std::unique_ptr<orv::db::Table> m_report;
    orv::richtext::RichDocument m_document;
    bool m_found = false;
    bool m_unreadable = false; // the stored document could not be read
    bool m_loading = true;
    bool m_settingLocked = false;
};

// Registers "TReportForm02", the report print item (type 6), Close Claim's report lock and
// the rich-text advisory display.
void RegisterReportScreens();
