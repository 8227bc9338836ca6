#pragma once
// What the word-processor document screens share (the claim's report, the template editor
// and the custom page header): the report font, tool buttons and the zoom box, the
// top-margin question before a print with the standard header, pictures from files, the
// spell check of a whole document, the printer set-up and the table-formula panel.

#include <QString>
#include <QTextCharFormat>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLayout;
class QMenu;
class QMenuBar;
class QPushButton;

namespace orv::db {
class DataSet;
}

namespace orv::richtext {
class RichDocument;
class RichTextEditor;
}

// The top margin (twips) that the standard header needs above the text.
inline constexpr int kStandardHeaderTopMargin = 2520;

// The report font of the user's preferences "RFontName" (default "Arial") and "RFontSize"
// (default 10).
QTextCharFormat ReportFont();

// A tool button named `name` added to `layout`.
QPushButton *AddToolButton(QWidget *parent, QLayout *layout, const char *name, const QString &caption, const QString &hint);
// The tool buttons that the template editor and the custom header share, in their order:
// "Create Template", "Delete Template", "Import RTF File to Template", "Export Template to
// RTF File", "Insert Graphic", "Help On Template Reports", "Insert Merge Fields" and "Save
// Current Edits". An empty action leaves its button without one. Returns the Delete button.
struct TemplateToolActions {
    std::function<void()> create, remove, import, exportRtf, graphic, help, mergeField, save;
};
QPushButton *AddTemplateToolButtons(QWidget *parent, QLayout *layout, const TemplateToolActions &actions);

// The screen's own menu bar ("MainMenu"), drawn in the window on every desktop.
QMenuBar *MakeMenuBar(QWidget *parent);
// A menu item named `name` that runs `run` on `receiver`'s behalf.
QAction *AddMenuItem(QMenu *menu, const char *name, const QString &text, QObject *receiver, const std::function<void()> &run);
// The menus that the template editor and the custom header share: Edit's "Cut", "Copy"
// and "Paste", and Search's "Find" and "Replace" on the editor.
void AddClipboardItems(QMenu *edit, orv::richtext::RichTextEditor *editor);
void AddSearchMenu(QMenu *search, QWidget *parent, orv::richtext::RichTextEditor *editor);

// The zoom box ("ZoomBox", 50 to 200 percent, 100 chosen) that sets the editor's zoom.
QComboBox *MakeZoomBox(QWidget *parent, orv::richtext::RichTextEditor *editor);

// Before printing with the standard header: while `topMargin()` is below 2520 twips, asks
// "Top Margin Is Too Small to Support Header. ..." (Cancel, Retry, Ignore); Retry runs
// `editPage` and asks again while needed. True when printing goes on.
bool ConfirmHeaderTopMargin(const std::function<int()> &topMargin, const std::function<void()> &editPage);

// "Insert Graphic": a file chosen with `filter` (file-dialog form), refused unless it is a
// .BMP, .WMF or .JPG; the picture is put at the editor's caret, 3000 x 1000 twips. A file
// that cannot be read or shown raises a file error.
void InsertGraphicFile(QWidget *parent, orv::richtext::RichTextEditor *editor, const QString &folder, const QString &filter);

// "Import": an RTF file chosen under `title` inserted at the editor's caret. A file that
// cannot be read raises a file error.
void ImportRtfFile(orv::richtext::RichTextEditor *editor, const QString &title, const QString &folder);
// "Export": the document saved as an RTF file chosen under `title`.
void ExportRtfFile(const orv::richtext::RichDocument &document, const QString &title, const QString &folder);

// Runs `store` (which posts the document) and puts the caret back where it was.
void StoreKeepingCaret(orv::richtext::RichTextEditor *editor, const std::function<void()> &store);

// A merge field put in at the editor's caret; the document counts as changed.
void PutMergeFieldAtCaret(orv::richtext::RichTextEditor *editor, orv::richtext::RichDocument &document,
                          const QString &fieldName, const QString &displayedText);

// The print copy of a report or template: every field shows its placeholder, formulas
// worked out, merged text black, the standard header of `row` (its template variant when
// asked) and the form footer.
void MakePlaceholderPrintCopy(orv::richtext::RichDocument &print, const orv::richtext::RichDocument &source, orv::db::DataSet *row,
                              bool templateVariant);
// Prints the document's pages through the report system for the signed-on user.
void RunDocumentPrint(const orv::richtext::RichDocument &print, const QString &name);

// Checks the spelling of the whole body, paragraph by paragraph.
void SpellCheckDocument(QWidget *parent, orv::richtext::RichDocument &document);

// "Printer Setup ...": the printer dialog; later print jobs use what it holds.
void ShowPrinterSetup(QWidget *parent);

// The table-formula panel: the cell-name box ("CellName"), the formula box ("Cell
// Formula"), assign, "?" and "Calculate Text !", following the editor's caret.
class TFormulaPanel : public QWidget {
    Q_OBJECT
public:
    TFormulaPanel(QWidget *parent, orv::richtext::RichTextEditor *editor, orv::richtext::RichDocument *document);

    QComboBox *CellName = nullptr;
    QComboBox *CellFormula = nullptr;

public slots:
    void AssignFormulaClick();
    void FormulaHelpClick();
    void CalculateClick();
    void CellNameEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void caretToCell();

    orv::richtext::RichTextEditor *m_editor;
    orv::richtext::RichDocument *m_document;
    bool m_hintShown = false;
};
