/*
 * Runs the editor window for report templates, with one table cursor and one document that the
 * text editor shows. The current template is the row that the table holds in edit state:
 * templateOpened loads it into the document and sets m_hasTemplate, which the commands test before
 * they touch the row. The text lives in the document until storeDocument writes it to the row,
 * posts and goes back into edit, so that call must come before the cursor moves to another row. On
 * first show the user picks or creates a template, and without one the window closes itself.
 * Closing stores what is still modified.
 */
#include "reports/TemplateForm01.h"

#include "claims/ClaimScreenSupport.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/richtext/RichTextEditor.h"
#include "platform/richtext/Rtf.h"
#include "reports/ReportEditorDialogs.h"
#include "reports/ReportForm02.h"
#include "reports/ReportTemplates.h"
#include "reports/StandardReportHeader.h"
#include "reports/WordProcessorTools.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

using namespace orv::richtext;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
const QString kHelpKey = QStringLiteral("Report Template KVW");

} // namespace

// The window has an owner but is a top-level window of its own. Qt deletes it once it is closed,
// so a caller must neither delete it nor use the pointer after that.
TTemplateForm01 *TTemplateForm01::CreateEditor(QWidget *owner)
{
    auto *editor = new TTemplateForm01(owner);
    editor->setWindowFlag(Qt::Window);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    return editor;
}

void ShowTemplateEditor(QWidget *owner) { TTemplateForm01::CreateEditor(owner)->show(); }

TTemplateForm01::TTemplateForm01(QWidget *owner)
    : TOrvaneReportForm(owner), m_templates(std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("RPTTMPL2.DB")))
{
    setObjectName(QStringLiteral("TemplateForm01"));
    setWindowTitle(QStringLiteral("Reporter Templates"));
    setProperty("HelpContext", ScreenHelpTopic(kHelpKey));
    // The widgets must exist before templateOpened runs, since it fills and enables them. If the
    // table fails to open, the window is still built, and showEvent finds the table inactive and
    // closes it.
    buildScreen();
    RunGuarded([&] { AbortIfFailed(SafeOpen(m_templates.get(), kMsgId)); });
    // A table that has just been opened is not in edit, so this call sets up the empty, locked
    // screen with deleting disabled.
    templateOpened();
    ResizeScaled(this, 900, 650);
}

// Covers a window that is destroyed without a close event; after a normal close the call returns
// at once.
TTemplateForm01::~TTemplateForm01() { closeTable(); }

// Reads the row itself, so the answer follows the table's cursor: copy it before an action that
// moves or cancels the row. Without a template it is empty, and templateGroup gives 0.
QString TTemplateForm01::templateName() const
{
    return m_hasTemplate ? m_templates->fieldByName(QStringLiteral("TemplateName"))->asString() : QString();
}

int TTemplateForm01::templateGroup() const
{
    return m_hasTemplate ? m_templates->fieldByName(QStringLiteral("TemplateGroupIndex"))->asInteger() : 0;
}

// The order matters: the formula panel and the menus take the pointer to the text editor, the view
// menu connects to the formula panel, and the layout needs the menu bar that buildMenus makes.
void TTemplateForm01::buildScreen()
{
    auto *layout = new QVBoxLayout(this);
    DBWP1 = new RichTextEditor(this);
    DBWP1->setObjectName(QStringLiteral("DBWP1"));
    DBWP1->setRichDocument(&m_document);
    FormulaPanel = new TFormulaPanel(this, DBWP1, &m_document);
    buildMenus();
    layout->setMenuBar(MainMenu);

    auto *tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("ToolPanel"));
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    // The eight callbacks are matched to the buttons by position, so their order must not change
    // here alone. The returned delete button is kept because templateOpened switches it on and
    // off.
    DeleteBtn = AddTemplateToolButtons(tools, row,
                                       {[this] { NewClick(); }, [this] { DeleteClick(); }, [this] { ImportClick(); },
                                        [this] { ExportClick(); }, [this] { InsertGraphicClick(); }, [this] { HelpClick(); },
                                        [this] { InsertMergeFieldClick(); }, [this] { SaveCurrentEditsClick(); }});
    ZoomBox = MakeZoomBox(tools, DBWP1);
    row->addWidget(ZoomBox);
    row->addStretch();
    layout->addWidget(tools);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("Template Title:"), this));
    TemplateTitle = new QLabel(this);
    TemplateTitle->setObjectName(QStringLiteral("TemplateTitle"));
    titleRow->addWidget(TemplateTitle, 1);
    InsHeaderBox = new QCheckBox(QStringLiteral("Ins. Header"), this);
    InsHeaderBox->setObjectName(QStringLiteral("InsHeaderBox"));
    InsHeaderBox->setToolTip(QStringLiteral("Include Standard Header on each page of report."));
    titleRow->addWidget(InsHeaderBox);
    layout->addLayout(titleRow);
    // Uses clicked, not toggled: templateOpened sets the box from the row with setChecked, which
    // emits no clicked signal, so loading a template does not write the flag back.
    connect(InsHeaderBox, &QCheckBox::clicked, this, &TTemplateForm01::InsHeaderClick);

    layout->addWidget(FormulaPanel);
    layout->addWidget(DBWP1, 1);
    connect(DBWP1, &RichTextEditor::mergeFieldRequested, this, &TTemplateForm01::InsertMergeFieldClick);
}

void TTemplateForm01::buildMenus()
{
    MainMenu = MakeMenuBar(this);
    const auto item = [this](QMenu *menu, const char *name, const QString &text, const std::function<void()> &run) {
        return AddMenuItem(menu, name, text, this, run);
    };
    const auto check = [](QAction *action, bool checked) {
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    // What the editor always does, or cannot do, stays in the menu, disabled.
    const auto fixed = [](QMenu *menu, const char *name, const QString &text, bool checked) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        action->setChecked(checked);
        action->setEnabled(false);
        return action;
    };

    QMenu *file = MainMenu->addMenu(QStringLiteral("&File"));
    item(file, "New1", QStringLiteral("New"), [this] { NewClick(); });
    item(file, "Open1", QStringLiteral("Open"), [this] { OpenClick(); });
    item(file, "Rename1", QStringLiteral("Rename"), [this] { RenameClick(); });
    Delete1 = item(file, "Delete1", QStringLiteral("Delete"), [this] { DeleteClick(); });
    item(file, "Import1", QStringLiteral("Import"), [this] { ImportClick(); });
    item(file, "Export1", QStringLiteral("Export"), [this] { ExportClick(); });
    file->addSeparator();
    item(file, "PrinterSetup1", QStringLiteral("Printer Setup ..."), [this] { ShowPrinterSetup(this); });
    item(file, "Print1", QStringLiteral("Print"), [this] { PrintDocument(); });
    file->addSeparator();
    item(file, "Exit1", QStringLiteral("Exit"), [this] { close(); });

    QMenu *edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    item(edit, "Undo1", QStringLiteral("&Undo ..."), [this] { DBWP1->undo(); });
    // The callback reads the member when it runs, by which time it has been assigned. Qt flips a
    // checkable action before it reports the trigger, so isChecked gives the new state.
    UndoEnabled1 = check(item(edit, "UndoEnabled1", QStringLiteral("Undo Enabled"), [this] { DBWP1->setUndoRedoEnabled(UndoEnabled1->isChecked()); }),
                         true);
    edit->addSeparator();
    AddClipboardItems(edit, DBWP1);
    item(edit, "Delete2", QStringLiteral("Delete"), [this] { DBWP1->textCursor().removeSelectedText(); });
    item(edit, "SelectAll1", QStringLiteral("Select &All"), [this] { DBWP1->selectAll(); });

    QMenu *view = MainMenu->addMenu(QStringLiteral("&View"));
    // The command given to the item is empty because the work hangs on the toggled signal, which
    // passes the new state straight to setVisible.
    QAction *formulas = check(item(view, "FormulaPanel1", QStringLiteral("Formula Panel"), [] {}), true);
    connect(formulas, &QAction::toggled, FormulaPanel, &QWidget::setVisible);
    // The editor always shows the text as it prints, wrapped at the page's text width.
    fixed(view, "WYSIWYG1", QStringLiteral("WYSIWYG"), true);
    fixed(view, "WordWrap1", QStringLiteral("WordWrap"), true);
    QMenu *mode = view->addMenu(QStringLiteral("View Mode"));
    mode->setObjectName(QStringLiteral("ViewMode1"));
    // The editor shows the body at the page's width without its header and footer texts;
    // the other page views are not drawn by this editor.
    fixed(mode, "LayoutView1", QStringLiteral("Layout View"), false);
    // The doubled ampersand shows as a single "&"; one alone would mark a shortcut letter.
    fixed(mode, "LayoutNoHeader1", QStringLiteral("Layout without Header&&Footer"), true);
    fixed(mode, "NormalView1", QStringLiteral("Normal"), false);
    fixed(mode, "NormalGaps1", QStringLiteral("Normal with 'page gaps'"), false);
    QMenu *special = view->addMenu(QStringLiteral("Special"));
    special->setObjectName(QStringLiteral("Special1"));
    fixed(special, "LiveObjects1", QStringLiteral("'Live' window objects"), false);
    QAction *marks = check(item(special, "ParagraphSymbols1", QStringLiteral("Paragraph Symbols"), [] {}), false);
    connect(marks, &QAction::toggled, this, [this](bool on) {
        const QTextOption::Flags shown = QTextOption::ShowLineAndParagraphSeparators | QTextOption::ShowTabsAndSpaces;
        QTextOption option = m_document.body()->defaultTextOption();
        // Adds or removes just the two display flags and keeps the other text options of the body
        // as they are.
        option.setFlags(on ? option.flags() | shown : option.flags() & ~shown);
        m_document.body()->setDefaultTextOption(option);
    });
    fixed(special, "AbsoluteFontheight1", QStringLiteral("Absolute Fontheight"), false);
    fixed(special, "Gridlines1", QStringLiteral("Gridlines"), false);

    QMenu *search = MainMenu->addMenu(QStringLiteral("&Search"));
    AddSearchMenu(search, this, DBWP1);

    QMenu *insert = MainMenu->addMenu(QStringLiteral("&Insert"));
    item(insert, "Symbol1", QStringLiteral("Symbol..."), [this] { InsertSymbol(this, DBWP1); });
    item(insert, "Graphic1", QStringLiteral("Graphic"), [this] { InsertGraphicClick(); });
    item(insert, "Table1", QStringLiteral("Table"), [this] { InsertTable(this, DBWP1, m_document.page()); });

    QMenu *format = MainMenu->addMenu(QStringLiteral("F&ormat"));
    item(format, "Font1", QStringLiteral("Font"), [this] { EditCharacter(this, DBWP1); });
    item(format, "Paragraph1", QStringLiteral("Paragraph"), [this] { EditParagraph(this, DBWP1); });
    item(format, "PageLayout1", QStringLiteral("Page Layout"), [this] { PageLayoutClick(); });
    item(format, "Tabstops1", QStringLiteral("Tabstops..."), [this] { EditTabStops(this, DBWP1); });
    item(format, "Bullets1", QStringLiteral("Bullets"), [this] { EditBullets(this, DBWP1); });
    item(format, "Borders1", QStringLiteral("Borders"), [this] { EditBorders(this, DBWP1); });

    QAction *help = MainMenu->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    connect(help, &QAction::triggered, this, &TTemplateForm01::HelpClick);
}

// ---------------------------------------------------------------- opening

void TTemplateForm01::showEvent(QShowEvent *event)
{
    // Qt sends a show event each time the window appears again, so m_opened limits the choice of a
    // template to the first one. It is set before the dialogs run, because their own event loop
    // could deliver another show event.
    TOrvaneReportForm::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    bool chosen = false;
    // `chosen` stays false when the table is not open or when the guarded block is aborted, and
    // both lead to closing the window.
    RunGuarded([&] { chosen = m_templates->active() && chooseAtOpening(); });
    if (!chosen) {
        closeUnseen();
        return;
    }
    DBWP1->setFocus();
}

// An empty table leaves nothing to open and goes straight to "New Template". Otherwise "Open
// Template" comes first, and its New result leads to the same dialog; after a cancel no template
// is current and the result is false.
bool TTemplateForm01::chooseAtOpening()
{
    bool makeNew = m_templates->isEmpty();
    if (!makeNew) {
        TOpenTemplateDlg open(this);
        open.HideOrvaneOnlyGroups();
        // Asked for here and not in OpenClick, because at opening this dialog is the way to a new
        // template; later the File menu has its own command.
        open.NewBtn->show();
        const int result = open.Execute(m_templates.get());
        if (result == TOpenTemplateDlg::ResultOpen) {
            templateOpened();
            return m_hasTemplate;
        }
        makeNew = result == TOpenTemplateDlg::ResultNew;
    }
    if (makeNew) {
        TNewTemplateDlg dialog(this);
        dialog.setWindowTitle(QStringLiteral("New Template"));
        if (dialog.Execute() == QDialog::Accepted)
            CreateTemplate(dialog.GetTemplateName(), dialog.GroupIndex());
    }
    return m_hasTemplate;
}

void TTemplateForm01::closeUnseen()
{
    // The editor goes without being seen: the smallest size, closed from a queued call.
    setMinimumSize(1, 1);
    resize(1, 1);
    // Closing directly would act on the window inside its own show event. With `this` as the
    // timer's context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(5, this, &QWidget::close);
}

// Brings the whole screen in line with the table and is called after opening, creating and
// deleting. The edit state marks a chosen template: a row that is merely under the cursor, as
// after a delete, counts as none, and the editor is then emptied and locked.
void TTemplateForm01::templateOpened()
{
    m_hasTemplate = m_templates->active() && !m_templates->isEmpty() && m_templates->state() == orv::db::DataSetState::Edit;
    m_document.clear();
    if (m_hasTemplate) {
        try {
            RtfPageWords words;
            LoadRtf(m_templates->fieldByName(QStringLiteral("Contents"))->asBytes(), m_document,
                    QStringLiteral("The template \"%1\"").arg(templateName()), &words);
            m_document.setPage(words.appliedTo(DefaultReportPage()));
        } catch (const orv::EFileError &e) {
            // A template that cannot be read is not opened, so that it is never written over.
            SafeCancel(m_templates.get(), kMsgId);
            // Cleared before the rest of the function runs, so the title stays empty, the text is
            // locked, and neither storeDocument nor closeTable writes to the row.
            m_hasTemplate = false;
            m_document.clear();
            orv::Messages().showException(e.message());
        }
    }
    DBWP1->setRichDocument(&m_document);
    // Filling the document is not an edit by the user. Without this reset the next store would
    // rewrite the contents of a template that was only looked at.
    m_document.setModified(false);
    TemplateTitle->setText(templateName());
    InsHeaderBox->setChecked(m_hasTemplate && m_templates->fieldByName(QStringLiteral("ORVANE Standard Header"))->asBoolean());
    // The templates supplied with the program are never deleted here.
    bool deletable = m_hasTemplate;
    if (deletable)
        RunGuarded([&] { deletable = TemplateGroupName(templateGroup()) != kStandardTemplatesGroup; });
    DeleteBtn->setEnabled(deletable);
    Delete1->setEnabled(deletable);
    DBWP1->setLocked(!m_hasTemplate);
    InsHeaderBox->setEnabled(m_hasTemplate);
}

// Writes the current template back and leaves its row in edit, as the other methods expect. A
// failing step raises the abort, so callers run this inside RunGuarded.
void TTemplateForm01::storeDocument()
{
    if (!m_hasTemplate)
        return;
    if (m_templates->state() != orv::db::DataSetState::Edit)
        AbortIfFailed(SafeEdit(m_templates.get(), kMsgId));
    // The text is converted only when it has changed; a change of the header flag alone is posted
    // without rewriting the contents.
    if (m_document.isModified())
        m_templates->fieldByName(QStringLiteral("Contents"))->setAsBytes(WriteRtf(m_document));
    SafePostOrAbort(m_templates.get(), kMsgId);
    AbortIfFailed(SafeEdit(m_templates.get(), kMsgId));
    // Comes last, so that after a failed post the document still counts as modified and is written
    // again by the next store.
    m_document.setModified(false);
}

// ---------------------------------------------------------------- commands

void TTemplateForm01::CreateTemplate(const QString &name, int groupIndex)
{
    // A blank name or a closed table is ignored without a message.
    if (name.trimmed().isEmpty() || !m_templates->active())
        return;
    RunGuarded([&] {
        // The open template must be stored first, because append moves the cursor to a new row.
        storeDocument();
        m_templates->append();
        m_templates->fieldByName(QStringLiteral("TemplateName"))->setAsString(name.trimmed());
        m_templates->fieldByName(QStringLiteral("TemplateGroupIndex"))->setAsInteger(groupIndex);
        RichDocument fresh;
        fresh.setPage(DefaultReportPage());
        // The new template starts as one space in the report font, so that its stored text carries
        // that font. selectAll below selects the space, and the first typing replaces it.
        QTextCursor(fresh.body()).insertText(QStringLiteral(" "), ReportFont());
        m_templates->fieldByName(QStringLiteral("Contents"))->setAsBytes(WriteRtf(fresh));
        SafePostOrAbort(m_templates.get(), kMsgId);
        // The row has to be back in edit before templateOpened, which would otherwise treat the
        // new template as none.
        AbortIfFailed(SafeEdit(m_templates.get(), kMsgId));
        templateOpened();
        DBWP1->selectAll();
    });
}

void TTemplateForm01::NewClick()
{
    TNewTemplateDlg dialog(this);
    dialog.setWindowTitle(QStringLiteral("New Template"));
    if (dialog.Execute() == QDialog::Accepted)
        CreateTemplate(dialog.GetTemplateName(), dialog.GroupIndex());
}

void TTemplateForm01::OpenClick()
{
    RunGuarded([&] {
        // The dialog posts this table and moves its cursor, but it knows nothing of the text in
        // the document, so the text goes into the row first. After a cancel the current template
        // stays open.
        storeDocument();
        TOpenTemplateDlg open(this);
        open.HideOrvaneOnlyGroups();
        if (open.Execute(m_templates.get()) == TOpenTemplateDlg::ResultOpen)
            templateOpened();
    });
}

void TTemplateForm01::RenameClick()
{
    if (!m_hasTemplate)
        return;
    QString name = templateName();
    if (!orv::Messages().inputQuery(QStringLiteral("Rename Template"), QStringLiteral("Enter New Template Report Name"), name))
        return;
    // Trimmed, then cut to 24 characters; a name of 30 loses its last six. If the result is the
    // present name, nothing is done, so the duplicate test below does not meet the template
    // itself.
    name = name.trimmed().left(kTemplateNameLength);
    if (name.isEmpty() || name == templateName())
        return;
    RunGuarded([&] {
        // A name taken in the group is refused before anything changes.
        if (TemplateExists(templateGroup(), name)) {
            ShowDuplicateTemplateMessage();
            return;
        }
        // Stores pending text under the old name and leaves the row in edit, so the name can then
        // be set and posted as a change of its own.
        storeDocument();
        m_templates->fieldByName(QStringLiteral("TemplateName"))->setAsString(name);
        SafePostOrAbort(m_templates.get(), kMsgId);
        AbortIfFailed(SafeEdit(m_templates.get(), kMsgId));
        TemplateTitle->setText(templateName());
    });
}

void TTemplateForm01::DeleteClick()
{
    // Testing the button applies the rule worked out in templateOpened to each way of calling this
    // method, not just to the button and the menu item.
    if (!m_hasTemplate || !DeleteBtn->isEnabled())
        return;
    // Copied now because both are read from the row, and they are needed as the key after the edit
    // has been cancelled.
    const QString name = templateName();
    const int group = templateGroup();
    if (orv::Messages().messageDlg(QStringLiteral("You are about to delete Template \"%1\".\r\nAre you sure?").arg(name),
                                   orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo, 0) != orv::mrYes)
        return;
    RunGuarded([&] {
        // Drops unsaved changes of the row and takes it out of edit. The row is then looked up
        // again by group and name, in that order; if it is not found, nothing is deleted, but the
        // editor is still emptied.
        AbortIfFailed(SafeCancel(m_templates.get(), kMsgId));
        if (m_templates->findKey({group, name}))
            AbortIfFailed(SafeDelete(m_templates.get(), kMsgId));
        // No template is current until one is opened or made.
        templateOpened();
    });
}

void TTemplateForm01::ImportClick()
{
    if (m_hasTemplate)
        RunGuarded([&] { ImportRtfFile(DBWP1, QStringLiteral("Import RTF File to Template"), GetAliasDir(QLatin1String(kDataRootAlias))); });
}

void TTemplateForm01::ExportClick()
{
    // Exports the document as it stands in the editor, unsaved edits included, not the contents
    // stored in the row.
    if (m_hasTemplate)
        RunGuarded([&] { ExportRtfFile(m_document, QStringLiteral("Export Template to RTF File"), GetAliasDir(QLatin1String(kDataRootAlias))); });
}

void TTemplateForm01::SaveCurrentEditsClick()
{
    if (!m_hasTemplate || !m_document.isModified())
        return;
    RunGuarded([&] { StoreKeepingCaret(DBWP1, [this] { storeDocument(); }); });
}

void TTemplateForm01::InsertGraphicClick()
{
    if (!m_hasTemplate)
        return;
    RunGuarded([&] {
        InsertGraphicFile(this, DBWP1, GetAliasDir(QLatin1String(kDataRootAlias)),
                          QStringLiteral("Window Bitmap (*.bmp);;Windows Metafile (*.wmf);;All Files (*)"));
    });
}

void TTemplateForm01::PageLayoutClick()
{
    if (!m_hasTemplate)
        return;
    RunGuarded([&] {
        // The dialog edits a copy, so a cancel leaves the document's page as it was.
        PageSetup page = m_document.page();
        if (!EditPageLayout(this, page))
            return;
        m_document.setPage(page);
        // storeDocument writes the contents only when this mark is set, so a new page layout
        // counts as a change even when no text was touched.
        m_document.setModified(true);
        DBWP1->refreshLayout();
    });
}

void TTemplateForm01::InsertMergeFieldClick()
{
    if (m_hasTemplate)
        InsertMergeField(this);
}

void TTemplateForm01::InsertMergeFieldAtCaret(const QString &fieldName, const QString &displayedText)
{
    PutMergeFieldAtCaret(DBWP1, m_document, fieldName, displayedText);
}

void TTemplateForm01::InsHeaderClick(bool checked)
{
    if (!m_hasTemplate)
        return;
    RunGuarded([&] {
        // The flag is only set in the edited row here. It reaches the table with the next post, by
        // storeDocument or at closing.
        if (m_templates->state() != orv::db::DataSetState::Edit)
            AbortIfFailed(SafeEdit(m_templates.get(), kMsgId));
        m_templates->fieldByName(QStringLiteral("ORVANE Standard Header"))->setAsBoolean(checked);
    });
}

void TTemplateForm01::HelpClick() { ShowHelpTopic(ScreenHelpTopic(kHelpKey)); }

void TTemplateForm01::PrintDocument()
{
    if (!m_hasTemplate)
        return;
    // The margin is passed as a function, not as a value, so it can be read afresh after the
    // second callback has let the user change the page layout. A false answer ends the printing
    // before anything is stored.
    if (InsHeaderBox->isChecked() &&
        !ConfirmHeaderTopMargin([this] { return m_document.page().marginTop; }, [this] { PageLayoutClick(); }))
        return;
    RunGuarded([&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Its destructor puts the cursor back on each way out of the block, also when a store or
        // print step raises the abort.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        storeDocument();
        // The print copy takes the template variant of the standard header; the stored
        // template stays as it is.
        RichDocument print;
        // Built from the stored row and the document together, which is why storeDocument runs
        // first. The last argument asks for the template variant.
        MakePlaceholderPrintCopy(print, m_document, m_templates.get(), true);
        RunDocumentPrint(print, templateName());
        // Ensures that the row is in edit again after printing, the state in which the editor
        // keeps its current template.
        AbortIfFailed(SafeEdit(m_templates.get(), kMsgId));
    });
}

// ---------------------------------------------------------------- closing

bool TTemplateForm01::closeTable()
{
    // Returns true when there is nothing left to close, which includes a second call after a
    // failed first one.
    if (m_tableClosed || !m_templates->active())
        return true;
    m_tableClosed = true; // closing is tried once; a failure has said which step failed
    bool failed = false;
    RunGuarded([&] {
        // Does the writing itself instead of calling storeDocument, which would put the row back
        // into edit just before the close. The Safe routines return true on failure, so `failed`
        // holds the result of the post.
        if (m_hasTemplate && m_templates->state() == orv::db::DataSetState::Edit && m_document.isModified())
            m_templates->fieldByName(QStringLiteral("Contents"))->setAsBytes(WriteRtf(m_document));
        failed = SafePost(m_templates.get(), kMsgId);
    });
    if (failed) {
        // The table stays open with the change that could not be stored.
        orv::Messages().showMessage(QStringLiteral("1"));
        return false;
    }
    if (SafeClose(m_templates.get(), kMsgId)) {
        orv::Messages().showMessage(QStringLiteral("2"));
        return false;
    }
    return true;
}

void TTemplateForm01::closeEvent(QCloseEvent *event)
{
    // The result is ignored and the window closes even when storing failed; the messages have been
    // shown by then. The window is then deleted, and the destructor's call finds the work done.
    closeTable();
    event->accept();
}
