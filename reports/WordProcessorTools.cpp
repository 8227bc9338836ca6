/*
 * Builds the menus, tool buttons and zoom box of the document editor screens and carries out the
 * file, merge field, print and spelling work behind them. The functions keep no state of their
 * own: the caller passes in the editor, the document and the callbacks, and edits go through text
 * cursors on the document. Printing takes two steps, first a separate print copy with placeholders
 * and header, then a report run that draws its pages. The table-formula panel at the end does hold
 * state: it shows the name and formula of the cell at the caret, writes them back on assign and
 * then has the document recalculated.
 */
#include "reports/WordProcessorTools.h"

#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/report/ReportPrinter.h"
#include "platform/richtext/Formulas.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichTextEditor.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/PagedRenderer.h"
#include "platform/spell/SpellDialog.h"
#include "printing/Mtprtq.h"
#include "reports/ReportEditorDialogs.h"
#include "reports/ReportForm02.h"
#include "reports/StandardReportHeader.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QTimer>

using namespace orv::richtext;

QTextCharFormat ReportFont()
{
    QTextCharFormat f;
    // Both preferences are read on each call, so a changed preference shows in the next format
    // asked for and not in those already handed out.
    f.setFontFamilies({ReadUserPrefString(QStringLiteral("RFontName"), QStringLiteral("Arial"))});
    f.setFontPointSize(ReadUserPrefInt(QStringLiteral("RFontSize"), 10));
    return f;
}

QPushButton *AddToolButton(QWidget *parent, QLayout *layout, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // In a dialog, Qt makes push buttons auto-default, and Enter could then press a tool button
    // while the user is typing elsewhere.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

QPushButton *AddTemplateToolButtons(QWidget *parent, QLayout *layout, const TemplateToolActions &actions)
{
    struct Tool {
        const char *name;
        const char *caption;
        const char *hint;
        // A reference and not a copy, because the loop below finds the Delete button by comparing
        // this address with that of `actions.remove`.
        const std::function<void()> &run;
    };
    const Tool tools[] = {
        {"CreateBtn", "Create", "Create Template", actions.create},
        {"DeleteBtn", "Delete", "Delete Template", actions.remove},
        {"ImportBtn", "Import", "Import RTF File to Template", actions.import},
        {"ExportBtn", "Export", "Export Template to RTF File", actions.exportRtf},
        {"GraphicBtn", "Graphic", "Insert Graphic", actions.graphic},
        {"HelpBtn", "Help", "Help On Template Reports", actions.help},
        {"MergeFieldBtn", "Merge Field", "Insert Merge Fields", actions.mergeField},
        {"SaveBtn", "Save", "Save Current Edits", actions.save},
    };
    QPushButton *deleteButton = nullptr;
    for (const Tool &tool : tools) {
        QPushButton *button = AddToolButton(parent, layout, tool.name, QLatin1String(tool.caption), QLatin1String(tool.hint));
        // The lambda takes its own copy of the action, so the button goes on working after the
        // caller's `actions` is gone. An empty function is not connected, since calling it would
        // throw `std::bad_function_call`.
        if (tool.run)
            QObject::connect(button, &QPushButton::clicked, parent, [run = tool.run] { run(); });
        // Address comparison ties the result to the action and not to the caption or the position
        // in the table, so rows can be moved or renamed freely.
        if (&tool.run == &actions.remove)
            deleteButton = button;
    }
    return deleteButton;
}

QMenuBar *MakeMenuBar(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MainMenu"));
    bar->setNativeMenuBar(false);
    return bar;
}

QAction *AddMenuItem(QMenu *menu, const char *name, const QString &text, QObject *receiver, const std::function<void()> &run)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    // The receiver is the context of the connection: once it is destroyed, the item no longer runs
    // `run`, which may hold pointers that die with it. The lambda also drops the checked flag that
    // `triggered` sends.
    QObject::connect(action, &QAction::triggered, receiver, [run] { run(); });
    return action;
}

void AddClipboardItems(QMenu *edit, RichTextEditor *editor)
{
    AddMenuItem(edit, "Cut1", QStringLiteral("Cut"), editor, [editor] { editor->cut(); });
    AddMenuItem(edit, "Copy1", QStringLiteral("Copy"), editor, [editor] { editor->copy(); });
    AddMenuItem(edit, "Paste1", QStringLiteral("Paste"), editor, [editor] { editor->paste(); });
}

void AddSearchMenu(QMenu *search, QWidget *parent, RichTextEditor *editor)
{
    AddMenuItem(search, "Find1", QStringLiteral("Find"), parent, [parent, editor] { FindText(parent, editor, false); });
    AddMenuItem(search, "Replace1", QStringLiteral("Replace"), parent, [parent, editor] { FindText(parent, editor, true); });
}

QComboBox *MakeZoomBox(QWidget *parent, RichTextEditor *editor)
{
    auto *zoom = new QComboBox(parent);
    zoom->setObjectName(QStringLiteral("ZoomBox"));
    // Each entry carries its number as item data, so the zoom is read from there and the text with
    // the percent sign never has to be parsed.
    for (int z : {50, 75, 100, 125, 150, 200})
        zoom->addItem(QStringLiteral("%1%").arg(z), z);
    // Index 2 is the 100 entry; a value put in before it in the list shifts this index. It is
    // chosen before the signal is connected, so building the box does not call `setZoom`.
    zoom->setCurrentIndex(2);
    QObject::connect(zoom, &QComboBox::currentIndexChanged, editor, [zoom, editor] { editor->setZoom(zoom->currentData().toInt()); });
    return zoom;
}

bool ConfirmHeaderTopMargin(const std::function<int()> &topMargin, const std::function<void()> &editPage)
{
    // The margin is fetched anew on each turn, so an edit made after Retry counts at once. With
    // 1440 the question appears; if the user then sets 2520, the test fails, the loop ends and
    // printing goes on.
    while (topMargin() < kStandardHeaderTopMargin) {
        const int answer = orv::Messages().messageDlg(
            QStringLiteral("Top Margin Is Too Small to Support Header.\nPress Ignore To Print Anyway,\nRetry To Edit The "
                           "Margins, Or\nCancel To Cancel Printing."),
            orv::MsgDlgType::Warning, orv::mbCancel | orv::mbRetry | orv::mbIgnore, 0);
        if (answer == orv::mrRetry) {
            editPage();
            continue;
        }
        return answer == orv::mrIgnore; // Cancel, or the question closed, ends printing
    }
    return true;
}

void InsertGraphicFile(QWidget *parent, RichTextEditor *editor, const QString &folder, const QString &filter)
{
    Q_UNUSED(parent);
    const QString file = orv::Messages().getOpenFileName(QStringLiteral("Insert Graphic"), folder, filter);
    if (file.isEmpty())
        return;
    // Only the text after the last dot counts, in upper case: "logo.v2.jpg" gives ".JPG" and
    // passes, while "photo.jpeg" gives ".JPEG" and is refused. A name without a suffix gives just
    // "." and is refused too.
    const QString ext = QLatin1Char('.') + QFileInfo(file).suffix().toUpper();
    if (ext != QLatin1String(".BMP") && ext != QLatin1String(".WMF") && ext != QLatin1String(".JPG")) {
        orv::Messages().messageDlg(QStringLiteral("The Orvane Reporting system only supports\r\n     Windows Bitmap (.BMP),\r\n     "
                                                  "Windows Enhanced Metafiles (.WMF),\r\n  or JPEG (.JPG) format images.\r\n\r\n"
                                                  "Please select an image of one of these types."),
                                   orv::MsgDlgType::Warning, orv::mbOK, 0);
        return;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw orv::EFileError(QStringLiteral("The file \"%1\" cannot be opened: %2.").arg(QFileInfo(file).fileName(), in.errorString()));
    const QByteArray bytes = in.readAll();
    // The last branch needs no test of its own, because the check above has let through only the
    // three extensions.
    const PictureKind kind = ext == QLatin1String(".JPG") ? PictureKind::Jpeg
                             : ext == QLatin1String(".WMF") ? PictureKind::Wmf
                                                            : PictureKind::Bmp;
    QTextCursor cursor = editor->textCursor();
    // The size is in twips, 1440 to the inch, so each picture starts at about 2.08 by 0.69 inches
    // whatever its own proportions are.
    if (!RichDocument::insertPicture(cursor, bytes, kind, QSizeF(3000, 1000)))
        throw orv::EFileError(QStringLiteral("The file \"%1\" is not a picture that can be shown.").arg(QFileInfo(file).fileName()));
}

void ImportRtfFile(RichTextEditor *editor, const QString &title, const QString &folder)
{
    const QString file = orv::Messages().getOpenFileName(title, folder, QStringLiteral("Rich Text Files (*.rtf);;All Files (*)"));
    if (file.isEmpty())
        return;
    // The file is read into a document of its own first, so an error raised while loading leaves
    // the edited document as it was.
    RichDocument imported;
    LoadRtfFile(file, imported);
    QTextCursor cursor = editor->textCursor();
    // Only the body of the imported file is taken; its page settings and header are not. Text
    // selected in the editor is replaced by the fragment.
    cursor.insertFragment(QTextDocumentFragment(imported.body()));
    RichDocument *document = editor->richDocument();
    // This works on the receiving body, so it has to follow the insertion, and it precedes the
    // layout refresh so that the new layout is made with the pictures in place.
    restorePictureResources(document->body());
    editor->refreshLayout();
    document->setModified(true);
}

void ExportRtfFile(const RichDocument &document, const QString &title, const QString &folder)
{
    const QString file = orv::Messages().getSaveFileName(title, folder, QStringLiteral("Rich Text Files (*.rtf)"));
    if (!file.isEmpty())
        SaveRtfFile(file, document);
}

void StoreKeepingCaret(RichTextEditor *editor, const std::function<void()> &store)
{
    // The caret is kept as a plain number, because `store` may replace the text and a cursor held
    // across that would move with the change.
    const int caret = editor->textCursor().position();
    store();
    QTextCursor cursor = editor->textCursor();
    // The text may be shorter after storing. The count includes the final paragraph mark, so with
    // 12 characters the last valid position is 11, and a caret that was at 40 goes there; an empty
    // document has a count of 1 and gives 0. A selection is not restored.
    cursor.setPosition(std::min(caret, editor->document()->characterCount() - 1));
    editor->setTextCursor(cursor);
}

void PutMergeFieldAtCaret(RichTextEditor *editor, RichDocument &document, const QString &fieldName,
                          const QString &displayedText)
{
    // `textCursor()` returns a copy, so the cursor is handed back after the insertion to put the
    // editor's caret where the insertion left it. `document` must be the one the editor shows, or
    // the wrong document is marked as changed.
    QTextCursor cursor = editor->textCursor();
    RichDocument::insertMergeField(cursor, fieldName, displayedText);
    editor->setTextCursor(cursor);
    document.setModified(true);
}

void MakePlaceholderPrintCopy(RichDocument &print, const RichDocument &source, orv::db::DataSet *row, bool templateVariant)
{
    // All later steps change only this copy; the source keeps its fields and its own header.
    print.copyFrom(source);
    // Merging comes before the formulas are worked out, so that they are calculated on the text
    // that will be printed.
    print.merge({});
    print.recalculateFormulas(false);
    print.setMergedTextColour(Qt::black);
    // The copy brought the source's header along; it is emptied first so that the standard header
    // does not end up next to it.
    print.header()->clear();
    InsertStandardReportHeader(print, row, templateVariant);
    WriteReportFooter(print);
}

void RunDocumentPrint(const RichDocument &print, const QString &name)
{
    TDBReportSystem system;
    system.DefaultName = name;
    // The page is kept in twips and the report wants inches: 12240 by 15840 becomes 8.5 by 11.
    system.Report.setPageSize(QSizeF(print.page().paperWidth / 1440.0, print.page().paperHeight / 1440.0));
    // The callback holds `print` by reference, so the document must stay alive and unchanged until
    // the runner below has finished drawing.
    system.Report.onPrint = [&print](orv::report::ReportCanvas &report) { PrintDocumentPages(report, print); };
    TReportForm02::ReportRunner()(system);
}

void SpellCheckDocument(QWidget *parent, RichDocument &document)
{
    orv::spell::SpellOptions options;
    options.userWordList = QDir(GetAliasDir(QLatin1String(kDataRootAlias))).filePath(QStringLiteral("editor/user.dic"));
    options.completeMessage = false;
    // Paragraph by paragraph, so that a change replaces only the text between the first
    // and the last changed character and the formats around it stay.
    QTextCursor edit(document.body());
    // One edit block around the whole check makes all corrections a single undo step.
    edit.beginEditBlock();
    for (QTextBlock block = document.body()->begin(); block.isValid(); block = block.next()) {
        const QString before = block.text();
        QString after = before;
        if (before.trimmed().isEmpty())
            continue;
        // The checker changes `after` in place. Its result only tells whether to go on, so a
        // correction made just before the user stops is still written below.
        const bool goOn = orv::spell::SpellCheckText(parent, after, options);
        // Example: "teh cat" corrected to "the cat" shares the prefix "t" (1) and the suffix "
        // cat" (4), so only characters 1 and 2, "eh", are replaced by "he".
        if (after != before) {
            int prefix = 0;
            while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
                ++prefix;
            int suffix = 0;
            // The prefix is taken off both lengths so that the two runs cannot overlap. For "too"
            // changed to "to" the prefix is 2, nothing is left for the suffix, and just the last
            // "o" is removed.
            while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
                   before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
                ++suffix;
            edit.setPosition(block.position() + prefix);
            edit.setPosition(block.position() + int(before.size()) - suffix, QTextCursor::KeepAnchor);
            edit.insertText(after.mid(prefix, after.size() - prefix - suffix));
        }
        if (!goOn)
            break;
    }
    edit.endEditBlock();
}

void ShowPrinterSetup(QWidget *parent)
{
    QPrinter printer;
    // The dialog starts from the printer now in use, so closing it without a change stores the
    // same settings again.
    orv::report::useCurrentPrinter(printer);
    QPrintDialog PSD(&printer, parent);
    PSD.setObjectName(QStringLiteral("PSD"));
    orv::controls::ShowModal(PSD);
    // Whatever the answer: later print jobs use what the dialog now holds.
    orv::report::setCurrentPrinter(printer);
}

// ---------------------------------------------------------------- the formula panel

namespace {

const QString kFormulaHint = QStringLiteral("Calculation in Tables\n\n"
                                            "A cell can have a name and a formula. A name used in a formula stands for the sum of "
                                            "all cells of the table with that name. The function left(nr) gives the value of the "
                                            "cell nr places to the left in the same row, for example left(2) * left(1).\n\n"
                                            "The cells are worked out from top to bottom and from left to right.");

} // namespace

// The panel does not own the editor or the document. Both must outlive it and belong together,
// since assigning goes through the editor's cursor while calculating and the name list go through
// the document.
TFormulaPanel::TFormulaPanel(QWidget *parent, RichTextEditor *editor, RichDocument *document)
    : QWidget(parent), m_editor(editor), m_document(document)
{
    setObjectName(QStringLiteral("FormulaPanel"));
    auto *formula = new QHBoxLayout(this);
    formula->setContentsMargins(0, 0, 0, 0);
    CellName = new QComboBox(this);
    CellName->setObjectName(QStringLiteral("CellName"));
    CellName->setEditable(true);
    CellName->setToolTip(QStringLiteral("CellName"));
    CellName->lineEdit()->installEventFilter(this);
    CellFormula = new QComboBox(this);
    CellFormula->setObjectName(QStringLiteral("CellFormula"));
    CellFormula->setEditable(true);
    CellFormula->setToolTip(QStringLiteral("Cell Formula"));
    formula->addWidget(CellName);
    formula->addWidget(CellFormula, 1);
    connect(AddToolButton(this, formula, "AssignBtn", QStringLiteral("✓"),
                          QStringLiteral("Assign name and formula to current cell or selection of cells")),
            &QPushButton::clicked, this, &TFormulaPanel::AssignFormulaClick);
    connect(AddToolButton(this, formula, "FormulaHelpBtn", QStringLiteral("?"), QString()), &QPushButton::clicked, this,
            &TFormulaPanel::FormulaHelpClick);
    connect(AddToolButton(this, formula, "CalculateBtn", QStringLiteral("Calculate Text !"), QString()), &QPushButton::clicked, this,
            &TFormulaPanel::CalculateClick);
    // Connected last, when both boxes exist, as the slot writes into them.
    connect(editor, &QTextEdit::cursorPositionChanged, this, &TFormulaPanel::caretToCell);
}

void TFormulaPanel::caretToCell()
{
    QTextTable *table = m_editor->textCursor().currentTable();
    // Outside a table the boxes keep their text. Inside one, each caret move overwrites them with
    // the cell's stored values, so text typed but not yet assigned is lost.
    if (!table)
        return;
    const QTextTableCell cell = table->cellAt(m_editor->textCursor());
    CellName->setEditText(RichDocument::cellName(cell));
    CellFormula->setEditText(RichDocument::cellFormula(cell));
}

void TFormulaPanel::CellNameEntered()
{
    if (m_hintShown)
        return;
    // Set before the message is shown, because closing the message can give the focus back to the
    // name box and call this again. The hint appears once in the life of the panel.
    m_hintShown = true;
    orv::Messages().showMessage(QStringLiteral("HINT: Please click on the check button to assign the changes to the current or the "
                                               "selected cells!"));
}

bool TFormulaPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == CellName->lineEdit()) {
        // The hint comes after the focus has settled, not inside the focus change.
        QTimer::singleShot(0, this, &TFormulaPanel::CellNameEntered);
        // The lists: the document's cell names, and the names with the formula commands.
        QStringList names;
        QTextFrame *root = m_document->body()->rootFrame();
        for (QTextFrame *child : root->childFrames())
            if (auto *table = qobject_cast<QTextTable *>(child))
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c) {
                        const QString n = RichDocument::cellName(table->cellAt(r, c));
                        // A merged cell is met once for each grid position it covers, and several
                        // cells may share a name on purpose; the list shows the name once, in the
                        // order of first appearance.
                        if (!n.isEmpty() && !names.contains(n))
                            names << n;
                    }
        // Clearing a box also wipes its edit text, and filling it again selects the first entry.
        // The typed texts are therefore saved here and put back after the lists are filled.
        const QString name = CellName->currentText(), formula = CellFormula->currentText();
        CellName->clear();
        CellName->addItems(names);
        CellName->setEditText(name);
        CellFormula->clear();
        CellFormula->addItems(names + FormulaCommands());
        CellFormula->setEditText(formula);
    }
    // The event is only observed: it is passed on, so the line edit still takes the focus as
    // usual.
    return QWidget::eventFilter(watched, event);
}

void TFormulaPanel::AssignFormulaClick()
{
    const QString name = CellName->currentText().trimmed();
    const QString formula = CellFormula->currentText().trimmed();
    // Only a formula that consists of the name alone is caught here, ignoring case: "Total" with
    // "total" is refused, "Total" with "left(1)" passes. An empty name skips the test, so two
    // empty boxes can be assigned to clear a cell.
    if (!name.isEmpty() && name.compare(formula, Qt::CaseInsensitive) == 0) {
        orv::Messages().showMessage(QStringLiteral("Circular Reference!"));
        return;
    }
    QTextCursor cursor = m_editor->textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table)
        return;
    int firstRow = 0, rows = 1, firstColumn = 0, columns = 1;
    // Only a selection across cells fills in a range: rows 1 and 2 of columns 0 and 1 give first
    // row 1, 2 rows, first column 0, 2 columns, thus four cells. Text selected within one cell
    // counts as that cell, with the counts left at 1.
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&firstRow, &rows, &firstColumn, &columns);
    } else {
        const QTextTableCell cell = table->cellAt(cursor);
        firstRow = cell.row();
        firstColumn = cell.column();
    }
    for (int r = firstRow; r < firstRow + rows; ++r)
        for (int c = firstColumn; c < firstColumn + columns; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            // Each cell of the range gets the same name and formula. Sharing a name is allowed, as
            // a formula that uses it takes the sum of those cells.
            RichDocument::setCellNameAndFormula(cell, name, formula);
        }
    // One calculation after the loop is enough, and it needs all the cells assigned, because a
    // formula may refer to any of them.
    CalculateClick();
}

void TFormulaPanel::FormulaHelpClick() { orv::Messages().showMessage(kFormulaHint); }

void TFormulaPanel::CalculateClick() { m_document->recalculateFormulas(false); }
