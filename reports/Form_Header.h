#pragma once
// The signed-on user's custom page header (a row of HEADER.DB in the data root): a small
// word-processor document, one inch tall and 7.25 inches wide, with text, pictures,
// tables and merge fields, printed at the top of the estimate report's cover page in place
// of the standard header. The same screen edits it (shown modally from the preferences'
// "Design Custom Header") and, never shown, prints it merged with the current claim.

#include "foundation/OrvaneReportForm.h"
#include "platform/report/Picture.h"
#include "platform/richtext/RichDocument.h"
#include "reports/MergeFields.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class TDBReportSystem;

namespace orv::db {
class Table;
}
namespace orv::report {
class ReportCanvas;
}
namespace orv::richtext {
class RichTextEditor;
}

// The header's page: 10440 x 1469 twips (7.25 x 1.02 in), all margins 0.
orv::richtext::PageSetup CustomHeaderPage();

// The merged header drawn once: a picture of the header's page and its size in inches.
struct TCustomHeaderPicture {
    orv::report::Picture picture;
    double width = 0;
    double height = 0;
};
// Replays the header on the current report page, centred as a 7.25 in header on the page
// and 0.02 in below the top margin; returns the new top margin (top margin + height +
// 0.05 in). A failing replay shows its message followed by " ReportPrint RSOnPrint Error".
double PlayCustomHeader(orv::report::ReportCanvas &report, const TCustomHeaderPicture &header);

class TForm_Header : public TOrvaneReportForm, public TMergeFieldEditor {
    Q_OBJECT
public:
    // Opens the signed-on user's header row, made when missing. In print mode the screen is
    // only used for PrintOnReport.
    TForm_Header(QWidget *owner, bool printMode);
    ~TForm_Header() override;
    static TForm_Header *CreateWithMode(QWidget *owner, bool printMode) { return new TForm_Header(owner, printMode); }

    // Prints the header merged with the current claim on the report's current page and
    // returns the new top margin in inches; the stored header keeps its fields.
    double PrintOnReport(orv::report::ReportCanvas &report);
    // The header merged with the current claim, drawn once.
    TCustomHeaderPicture RenderMergedHeader();
    // File Print: the header by itself, merged.
    void PrintDocument() override;
    // Appends an empty header row for the signed-on user and shows it.
    void CreateHeaderRecord();
    // Whether the editor may close: the header fills one page (a second page that holds no
    // text is allowed). Refusing shows the notice. Print mode always may.
    bool CanClose();

    bool printMode() const { return m_printMode; }
    bool isOpen() const { return m_open; }
    bool unreadable() const { return m_unreadable; }
    orv::db::Table *headerTable() const { return m_header.get(); }
    orv::richtext::RichDocument &document() { return m_document; }

    // Controls.
    orv::richtext::RichTextEditor *DBWP1 = nullptr;
    QLabel *NoticeLabel = nullptr;
    QComboBox *ZoomBox = nullptr;
    QMenuBar *MainMenu = nullptr;

public slots:
    void DeleteTemplateClick();
    void ImportClick();
    void ExportClick();
    void InsertGraphicClick();
    void PageClick();
    void SaveCurrentEditsClick();
    void InsertMergeFieldClick();
    void HelpClick();
    void ExitClick();

protected:
    void showEvent(QShowEvent *event) override;
    void InsertMergeFieldAtCaret(const QString &fieldName, const QString &displayedText) override;

private:
    void buildScreen();
    void buildMenus();
    bool findUserRow();
    void loadDocument();
    // Writes the document into the row when changed, posts and edits again.
    void storeDocument();
    // The print copy: merged with the claim, merged text black.
    void makePrintCopy(orv::richtext::RichDocument &print);

    bool m_printMode;
    bool m_open = false;
    bool m_unreadable = false; // the stored header could not be read
    std::unique_ptr<orv::db::Table> m_header;
    orv::richtext::RichDocument m_document;
};

// The modal editor window ("Estimate Pages Custom Header Template") around the screen: it
// closes only when the header fits its page.
class THeaderEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit THeaderEditorDialog(QWidget *parent = nullptr);
    TForm_Header *Form = nullptr;
    void done(int result) override;
};

// Shows the custom header editor modally.
void ShowCustomHeaderEditor(QWidget *owner);
// Prints the custom header for the estimate page header: drawn once per report run (the
// claim does not change during a run) and replayed on each page that asks.
double PrintCachedCustomHeader(orv::report::ReportCanvas &report);
// Registers the editor for the preferences' "Design Custom Header" and the printer of the
// estimate page header.
void RegisterCustomHeader();
