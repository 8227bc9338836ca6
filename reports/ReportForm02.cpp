/*
 * Edits a claim report kept as RTF in one table row, and provides the routines that load, page and
 * merge such a row. The constructor opens the row, puts it in edit and loads its text into
 * m_document, which the editor shows; storeDocument writes the document back, posts, and returns
 * the row to edit. A row has two texts: Report keeps the merge fields and LockedReport the merged
 * values, and the Locked flag picks which is loaded. While the row is locked or its text
 * unreadable, the document is not written back, so locking must store first, then set the flag,
 * then reload.
 */
#include "reports/ReportForm02.h"

#include "appcore/ProgInfo.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/richtext/PagedRenderer.h"
#include "platform/richtext/RichTextEditor.h"
#include "platform/richtext/Rtf.h"
#include "printing/Mtprtq.h"
#include "reports/MergeFields.h"
#include "reports/ReportEditorDialogs.h"
#include "reports/ReportTemplates.h"
#include "reports/StandardReportHeader.h"
#include "reports/WordProcessorTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace orv::richtext;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
// Put in front of a locked report's caption in the outline. It belongs to the caption alone: the
// Description field and the window title get the plain name.
const QChar kLockMark(1);

// A null row or a missing column gives an empty string, so callers need not test for either.
QString rowString(orv::db::DataSet *row, const char *field)
{
    orv::db::Field *f = row ? row->findField(QLatin1String(field)) : nullptr;
    return f ? f->asString() : QString();
}

// A null row or a missing column counts as false, so a table without a Locked column reads as not
// locked.
bool rowBool(orv::db::DataSet *row, const char *field)
{
    orv::db::Field *f = row ? row->findField(QLatin1String(field)) : nullptr;
    return f && f->asBoolean();
}

// There are 1440 twips to the inch: 8.5 inches gives 12240. The result is rounded, not cut off, so
// 0.3333 inches (479.95 twips) gives 480.
int inchesToTwips(double inches) { return int(std::lround(inches * 1440.0)); }

} // namespace

// ---------------------------------------------------------------- shared routines

PageSetup ReportRowPage(orv::db::DataSet *row, const PageSetup &fallback)
{
    // Starts from the fallback and overwrites just the values the row holds, so a null row, a
    // missing column or a null field leaves that one value alone. The size test below judges the
    // mixed result and rejects it as a whole: a Pw of 0.5 inches is 720 twips, under the 1440
    // minimum, so even good margins from the same row are dropped.
    PageSetup page = fallback;
    const auto take = [&](const char *field, int &to) {
        orv::db::Field *f = row ? row->findField(QLatin1String(field)) : nullptr;
        if (f && !f->isNull())
            to = inchesToTwips(f->asFloat());
    };
    take("Pw", page.paperWidth);
    take("Ph", page.paperHeight);
    take("Lm", page.marginLeft);
    take("Rm", page.marginRight);
    take("Tm", page.marginTop);
    take("Bm", page.marginBottom);
    // The row has no columns for these two margins, so they are zeroed whatever the fallback says.
    // If the page is rejected below, the fallback goes back with its own header and footer
    // margins.
    page.headerMargin = page.footerMargin = 0;
    // A row with an impossible page keeps the fallback's.
    if (page.paperWidth < 1440 || page.paperHeight < 1440 || page.textWidth() < 144 || page.textHeight() < 144)
        return fallback;
    return page;
}

// The reverse of ReportRowPage: 2520 twips is stored as 1.75. Columns the table lacks are skipped,
// and the header and footer margins are not stored. The row must not be null.
void StoreReportRowPage(orv::db::DataSet *row, const PageSetup &page)
{
    const auto put = [&](const char *field, int twips) {
        if (orv::db::Field *f = row->findField(QLatin1String(field)))
            f->setAsFloat(twips / 1440.0);
    };
    put("Pw", page.paperWidth);
    put("Ph", page.paperHeight);
    put("Lm", page.marginLeft);
    put("Rm", page.marginRight);
    put("Tm", page.marginTop);
    put("Bm", page.marginBottom);
}

// The second argument of each read is the value in twips used when the preference is not set: a
// 12240 by 15840 page (8.5 by 11 inches) with a top margin of 1.75 inches, a bottom margin of 1
// inch and side margins of half an inch.
PageSetup DefaultReportPage()
{
    PageSetup page;
    page.marginTop = ReadUserPrefInt(QStringLiteral("Default Top Margin"), 2520);
    page.marginBottom = ReadUserPrefInt(QStringLiteral("Default Bottom Margin"), 1440);
    page.marginLeft = ReadUserPrefInt(QStringLiteral("Default Left Margin"), 720);
    page.marginRight = ReadUserPrefInt(QStringLiteral("Default Right Margin"), 720);
    page.paperWidth = ReadUserPrefInt(QStringLiteral("Default Paper Width"), 12240);
    page.paperHeight = ReadUserPrefInt(QStringLiteral("Default Paper Height"), 15840);
    page.headerMargin = page.footerMargin = 0;
    return page;
}

// A missing column is loaded as empty bytes. The page is set after the text, with the document's
// own page as fallback, so the row's values win over what the document has and fill in one by one.
void LoadReportDocument(orv::db::DataSet *row, bool locked, RichDocument &document)
{
    orv::db::Field *field = row->findField(locked ? QStringLiteral("LockedReport") : QStringLiteral("Report"));
    const QString what = QStringLiteral("The report \"%1\"").arg(rowString(row, "Description"));
    LoadRtf(field ? field->asBytes() : QByteArray(), document, what);
    document.setPage(ReportRowPage(row, document.page()));
}

// Works from the Report field of the row, not from an open editor, so edits on screen must be
// stored before this is called. Nothing is written to the row; the caller decides where the bytes
// go.
QByteArray MergedReportCopy(orv::db::DataSet *row)
{
    RichDocument copy;
    LoadReportDocument(row, false, copy);
    TMergeFieldResolver resolver(FolderTable);
    copy.merge([&resolver](const QString &name, const QString &shown) { return resolver.resolve(name, shown); });
    // Comes after the merge, so that formulas are worked out from the merged values rather than
    // from the placeholders.
    copy.recalculateFormulas(true);
    return WriteRtf(copy);
}

// Clears the footer first, so a second call replaces the text instead of adding to it. The line
// separator breaks the line inside one paragraph, which keeps both lines in the same block.
void WriteReportFooter(RichDocument &document)
{
    document.footer()->clear();
    QTextCursor cursor(document.footer());
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(6);
    cursor.insertText(GetBrandName() + QChar(QChar::LineSeparator) + QStringLiteral("Form REP-1/Rev B"), f);
}

// ---------------------------------------------------------------- the screen

std::function<void(TDBReportSystem &)> &TReportForm02::ReportRunner()
{
    // Made on the first call and shared from then on. The function returns a reference, so
    // assigning to the result changes the runner for later callers too.
    static std::function<void(TDBReportSystem &)> runner = [](TDBReportSystem &system) {
        system.ExecuteForUser(CurrentUserName, CurrentUserID);
    };
    return runner;
}

// Returns a form even when the report does not exist; the caller can ask found() to tell.
TReportForm02 *TReportForm02::CreateForReport(QWidget *owner, QTreeWidget *outline, const QString &tableName, int reportId,
                                              const QString &claimDir)
{
    return new TReportForm02(owner, outline, tableName, reportId, claimDir);
}

// The order matters. The widgets must exist before loading, because loadDocument uses the editor
// and both tool bars. The row must be found and in edit before fields are set. The signals are
// connected last, so that filling the name and the boxes is not taken for the user's changes.
TReportForm02::TReportForm02(QWidget *owner, QTreeWidget *outline, const QString &tableName, int reportId, const QString &claimDir)
    : TOrvaneReportForm(owner), m_outline(outline), m_claimDir(claimDir), m_reportId(reportId),
      m_report(std::make_unique<Table>(claimDir, tableName))
{
    setObjectName(QStringLiteral("TReportForm02"));
    setProperty("HelpContext", ScreenHelpTopic(QStringLiteral("Report 2 KVW")));
    buildScreen();
    RunGuarded([&] {
        AbortIfFailed(SafeOpen(m_report.get(), kMsgId));
        m_found = m_report->findKey({reportId});
        if (!m_found) {
            orv::Messages().messageDlg(QStringLiteral("Can not find report %1").arg(reportId), orv::MsgDlgType::Error, orv::mbOK, 0);
            return;
        }
        // The row stays in edit while the screen is open, and the posts made on the way are
        // followed by a new edit. Name, header flag and page can therefore be set in the row at
        // once and wait there for the next post.
        if (m_report->state() != orv::db::DataSetState::Edit)
            AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
        // First opening of a new report: the default page and a one-space text are written to the
        // row. The flag is cleared in the same post, so this start-up happens once and later
        // openings load the stored text.
        if (rowBool(m_report.get(), "New Report")) {
            m_document.clear();
            m_document.setPage(DefaultReportPage());
            QTextCursor cursor(m_document.body());
            // A single space in the report font gives the otherwise empty document a piece of text
            // that carries that font.
            cursor.insertText(QStringLiteral(" "), ReportFont());
            m_report->fieldByName(QStringLiteral("New Report"))->setAsBoolean(false);
            StoreReportRowPage(m_report.get(), m_document.page());
            m_report->fieldByName(QStringLiteral("Report"))->setAsBytes(WriteRtf(m_document));
            SafePostOrAbort(m_report.get(), kMsgId);
            AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
        }
        // A report that Close Claim locked before locked copies were kept has none: it is
        // made now from the claim's current values.
        if (isLocked() && m_report->fieldByName(QStringLiteral("LockedReport"))->asBytes().trimmed().isEmpty())
            StoreLockedCopy();
        loadDocument();
    });
    if (!m_found) {
        // A report that is not there shows nothing rather than another report's text.
        m_document.clear();
        // Returning here leaves the name edit and the two boxes unconnected, and m_found stays
        // false, which makes the storing and editing slots return at once.
        setBReadOnly(true);
        return;
    }
    ReportNameDBEdit->setText(rowString(m_report.get(), "Description"));
    InsHeaderBox->setChecked(rowBool(m_report.get(), "ORVANE Standard Header"));
    LockedBox->setChecked(isLocked());
    // An unreadable report gets the locked look even if its row is not locked, because
    // loadDocument has failed by now and its text must not be edited.
    applyLockedLook(isLocked() || m_unreadable);
    setWindowTitle(ReportNameDBEdit->text());
    connect(ReportNameDBEdit, &QLineEdit::textChanged, this, &TReportForm02::DescriptionChange);
    connect(InsHeaderBox, &QCheckBox::clicked, this, &TReportForm02::InsHeaderClick);
    connect(LockedBox, &QCheckBox::clicked, this, &TReportForm02::LockedClick);
}

// Last chance to keep edits. The document goes into Report just when the row is unlocked, readable
// and still in edit: for a locked row m_document holds the merged copy, and writing that would
// replace the merge fields with fixed values. The post is made in any case, so that a waiting name
// or header flag is kept.
TReportForm02::~TReportForm02()
{
    m_loading = true;
    if (m_found && m_report->active()) {
        RunGuarded([&] {
            if (!isLocked() && !m_unreadable && m_report->state() == orv::db::DataSetState::Edit)
                m_report->fieldByName(QStringLiteral("Report"))->setAsBytes(WriteRtf(m_document));
            SafePost(m_report.get(), kMsgId);
        });
    }
    SafeClose(m_report.get(), kMsgId);
}

// Asks the row and not the check box, so the answer changes the moment the Locked field is set,
// even before the post. A report that was not found counts as unlocked, which is why many slots
// test m_found as well.
bool TReportForm02::isLocked() const { return m_found && rowBool(m_report.get(), "Locked"); }

// The editor is created first because the formula panel, the zoom box and the tool bar actions
// need it; its place on the screen comes from the order of the addWidget calls. ToolPanel and
// WPToolBar are separate widgets so that a lock can switch off all their buttons together.
void TReportForm02::buildScreen()
{
    auto *layout = new QVBoxLayout(this);
    DBWP1 = new RichTextEditor(this);
    DBWP1->setObjectName(QStringLiteral("DBWP1"));
    DBWP1->setRichDocument(&m_document);
    FormulaPanel = new TFormulaPanel(this, DBWP1, &m_document);
    // These two point at controls made by the formula panel, so they must not be set up or placed
    // again here.
    CellName = FormulaPanel->CellName;
    CellFormula = FormulaPanel->CellFormula;
    ToolPanel = new QWidget(this);
    ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
    auto *tools = new QHBoxLayout(ToolPanel);
    tools->setContentsMargins(0, 0, 0, 0);
    connect(AddToolButton(ToolPanel, tools, "PrintBtn", QStringLiteral("Print"), QStringLiteral("Print With Merge Definitions")),
            &QPushButton::clicked, this, &TReportForm02::PrintDocument);
    connect(AddToolButton(ToolPanel, tools, "InsertTemplateBtn", QStringLiteral("Template"), QStringLiteral("Insert Template")),
            &QPushButton::clicked, this, &TReportForm02::InsertTemplateClick);
    connect(AddToolButton(ToolPanel, tools, "SaveTemplateBtn", QStringLiteral("Save Template"), QStringLiteral("Save as Template Report")),
            &QPushButton::clicked, this, &TReportForm02::SaveAsTemplateClick);
    connect(AddToolButton(ToolPanel, tools, "ImportBtn", QStringLiteral("Import"), QStringLiteral("Import RTF File to Report")),
            &QPushButton::clicked, this, &TReportForm02::ImportRtfClick);
    connect(AddToolButton(ToolPanel, tools, "ExportDefsBtn", QStringLiteral("Export"),
                       QStringLiteral("Export Report to RTF File with Merge Field Definitions")),
            &QPushButton::clicked, this, &TReportForm02::ExportDefinitionsClick);
    connect(AddToolButton(ToolPanel, tools, "ExportMergedBtn", QStringLiteral("Export Merged"),
                       QStringLiteral("Export Report to RTF File With Merged Fields")),
            &QPushButton::clicked, this, &TReportForm02::ExportMergedClick);
    connect(AddToolButton(ToolPanel, tools, "SaveBtn", QStringLiteral("Save"), QStringLiteral("Save Current Edits")),
            &QPushButton::clicked, this, &TReportForm02::SaveCurrentEditsClick);
    connect(AddToolButton(ToolPanel, tools, "MergeFieldBtn", QStringLiteral("Merge Field"), QStringLiteral("Insert Merge Fields")),
            &QPushButton::clicked, this, &TReportForm02::InsertMergeFieldClick);
    connect(AddToolButton(ToolPanel, tools, "GraphicBtn", QStringLiteral("Graphic"), QStringLiteral("Insert Graphic")),
            &QPushButton::clicked, this, &TReportForm02::InsertGraphicClick);
    connect(AddToolButton(ToolPanel, tools, "SpellBtn", QStringLiteral("Spelling"), QStringLiteral("Check Spelling")),
            &QPushButton::clicked, this, &TReportForm02::SpellCheckClick);
    connect(AddToolButton(ToolPanel, tools, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help On Report Writer")),
            &QPushButton::clicked, this, &TReportForm02::HelpClick);
    tools->addStretch();
    layout->addWidget(ToolPanel);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Report Name:"), this));
    ReportNameDBEdit = new QLineEdit(this);
    ReportNameDBEdit->setObjectName(QStringLiteral("ReportNameDBEdit"));
    // Also cuts text set by code: a template name of 30 characters put in by InsertTemplateClick
    // ends as its first 24.
    ReportNameDBEdit->setMaxLength(24);
    nameRow->addWidget(ReportNameDBEdit, 1);
    InsHeaderBox = new QCheckBox(QStringLiteral("Ins. Header"), this);
    InsHeaderBox->setObjectName(QStringLiteral("InsHeaderBox"));
    InsHeaderBox->setToolTip(QStringLiteral("Include Standard Header on each page of report."));
    nameRow->addWidget(InsHeaderBox);
    LockedBox = new QCheckBox(QStringLiteral("Locked"), this);
    LockedBox->setObjectName(QStringLiteral("LockedBox"));
    LockedBox->setToolTip(QStringLiteral("Lock the current report."));
    nameRow->addWidget(LockedBox);
    layout->addLayout(nameRow);

    WPToolBar = new QWidget(this);
    WPToolBar->setObjectName(QStringLiteral("WPToolBar"));
    auto *wp = new QHBoxLayout(WPToolBar);
    wp->setContentsMargins(0, 0, 0, 0);
    connect(AddToolButton(WPToolBar, wp, "PageSetupBtn", QStringLiteral("Page"), QStringLiteral("Page Setup")), &QPushButton::clicked,
            this, &TReportForm02::PageSetupClick);
    connect(AddToolButton(WPToolBar, wp, "CharacterBtn", QStringLiteral("Font"), QStringLiteral("Format Character")),
            &QPushButton::clicked, this, [this] { EditCharacter(this, DBWP1); });
    connect(AddToolButton(WPToolBar, wp, "ParagraphBtn", QStringLiteral("Paragraph"), QStringLiteral("Format Paragraph")),
            &QPushButton::clicked, this, [this] { EditParagraph(this, DBWP1); });
    connect(AddToolButton(WPToolBar, wp, "BordersBtn", QStringLiteral("Borders"), QStringLiteral("Borders")), &QPushButton::clicked,
            this, [this] { EditBorders(this, DBWP1); });
    connect(AddToolButton(WPToolBar, wp, "TabsBtn", QStringLiteral("Tabs"), QStringLiteral("Tab Stops")), &QPushButton::clicked, this,
            [this] { EditTabStops(this, DBWP1); });
    connect(AddToolButton(WPToolBar, wp, "BulletsBtn", QStringLiteral("Bullets"), QStringLiteral("Bullets and Numbering")),
            &QPushButton::clicked, this, [this] { EditBullets(this, DBWP1); });
    connect(AddToolButton(WPToolBar, wp, "SymbolBtn", QStringLiteral("Symbol"), QStringLiteral("Insert Symbol")), &QPushButton::clicked,
            this, [this] { InsertSymbol(this, DBWP1); });
    // The page is read at the click and not when the button is made, so a table inserted after a
    // page change uses the new page.
    connect(AddToolButton(WPToolBar, wp, "TableBtn", QStringLiteral("Table"), QStringLiteral("Insert Table")), &QPushButton::clicked,
            this, [this] { InsertTable(this, DBWP1, m_document.page()); });
    connect(AddToolButton(WPToolBar, wp, "FindBtn", QStringLiteral("Find"), QStringLiteral("Find")), &QPushButton::clicked, this,
            [this] { FindText(this, DBWP1, false); });
    connect(AddToolButton(WPToolBar, wp, "ReplaceBtn", QStringLiteral("Replace"), QStringLiteral("Replace")), &QPushButton::clicked,
            this, [this] { FindText(this, DBWP1, true); });
    connect(AddToolButton(WPToolBar, wp, "UndoBtn", QStringLiteral("Undo"), QStringLiteral("Undo")), &QPushButton::clicked, this,
            [this] { DBWP1->undo(); });
    ZoomBox = MakeZoomBox(WPToolBar, DBWP1);
    wp->addWidget(ZoomBox);
    wp->addStretch();
    layout->addWidget(WPToolBar);

    layout->addWidget(FormulaPanel);
    layout->addWidget(DBWP1, 1);
    // The editor's own request for a merge field runs the same slot as the tool button.
    connect(DBWP1, &RichTextEditor::mergeFieldRequested, this, &TReportForm02::InsertMergeFieldClick);
}

// Loads LockedReport or Report according to the row's flag at this moment, so a change of lock
// must set the field before calling this. m_unreadable is cleared after a successful load.
void TReportForm02::loadDocument()
{
    try {
        LoadReportDocument(m_report.get(), isLocked(), m_document);
        m_unreadable = false;
    } catch (const orv::EFileError &) {
        // A stored document that cannot be read is shown empty and read-only and is never
        // written over, so that nothing of it is lost.
        m_unreadable = true;
        m_document.clear();
        DBWP1->setRichDocument(&m_document);
        DBWP1->setLocked(true);
        ToolPanel->setEnabled(false);
        WPToolBar->setEnabled(false);
        // Passed on so that the caller's remaining steps are skipped. In LockedClick this keeps
        // applyLockedLook from switching the tools on again.
        throw;
    }
    DBWP1->setRichDocument(&m_document);
}

// A locked or unreadable report is posted too, just without its text, so name and header changes
// are still kept. The row is in edit again on return, as the other slots expect.
void TReportForm02::storeDocument()
{
    if (!m_found)
        return;
    if (m_report->state() != orv::db::DataSetState::Edit)
        AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
    if (!isLocked() && !m_unreadable)
        m_report->fieldByName(QStringLiteral("Report"))->setAsBytes(WriteRtf(m_document));
    SafePostOrAbort(m_report.get(), kMsgId);
    AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
    // Comes last, so a post that aborts leaves the document marked as modified and
    // SaveCurrentEditsClick will try again.
    m_document.setModified(false);
}

void TReportForm02::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // Runs on the first show after opening, since m_loading is cleared below; later shows skip it
    // unless CloseDocument has set the flag again.
    if (m_found && m_loading) {
        RunGuarded([&] {
            if (m_report->state() != orv::db::DataSetState::Edit)
                AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
            m_document.setPage(ReportRowPage(m_report.get(), m_document.page()));
            DBWP1->refreshLayout();
        });
        // The claim view's opening: the editor takes the caret in its edit state, then the
        // name edit the focus.
        if (!isLocked() && isEnabled()) {
            DBWP1->setFocus();
            ReportNameDBEdit->setFocus();
        }
    }
    // From here on LockedClick asks, stores and records; before this it just reloads the text and
    // sets the look.
    m_loading = false;
}

// Runs for typing and for names set by code, because textChanged is emitted for both. The name is
// set in the row but not posted here. LockedClick also calls this with an unchanged name, to add
// or remove the lock mark in the outline.
void TReportForm02::DescriptionChange(const QString &text)
{
    setWindowTitle(text);
    if (!m_found)
        return;
    RunGuarded([&] {
        if (m_report->state() != orv::db::DataSetState::Edit)
            AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
        m_report->fieldByName(QStringLiteral("Description"))->setAsString(text);
    });
    // The outline's current item is taken to be this report's node, so another item must not be
    // current while the name changes. An empty name is stored but leaves the old caption, so the
    // node does not go blank.
    if (m_outline && !text.isEmpty())
        if (QTreeWidgetItem *node = m_outline->currentItem())
            node->setText(0, isLocked() ? QString(kLockMark) + text : text);
}

// The flag waits in the row for the next post. PrintDocument reads the check box itself, so a
// print follows the change straight away.
void TReportForm02::InsHeaderClick(bool checked)
{
    if (!m_found)
        return;
    RunGuarded([&] {
        if (m_report->state() != orv::db::DataSetState::Edit)
            AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
        m_report->fieldByName(QStringLiteral("ORVANE Standard Header"))->setAsBoolean(checked);
    });
}

// LockedBox is left out on purpose of use: it has to stay enabled or a locked report could not be
// unlocked. Print, the exports and Help sit on ToolPanel, so their buttons go off with the rest.
void TReportForm02::applyLockedLook(bool locked)
{
    ToolPanel->setEnabled(!locked);
    WPToolBar->setEnabled(!locked);
    ReportNameDBEdit->setEnabled(!locked);
    InsHeaderBox->setEnabled(!locked);
    DBWP1->setLocked(locked);
}

void TReportForm02::LockedClick(bool checked)
{
    // Nothing may be locked or unlocked without a readable report, so the box is put back to what
    // the row says.
    if (!m_found || m_settingLocked || m_unreadable) {
        m_settingLocked = true;
        LockedBox->setChecked(isLocked());
        m_settingLocked = false;
        return;
    }
    RunGuarded([&] {
        if (checked) {
            if (!m_loading) {
                // Must come before the flag is set: storeDocument leaves the text out once the row
                // is locked, and StoreLockedCopy merges what is in Report. The other way round,
                // the latest edits would be missing from the locked copy.
                storeDocument();
                AddSupplementLock(m_reportId, 4, true, QDateTime::currentDateTime(), 0);
                m_report->fieldByName(QStringLiteral("Locked"))->setAsBoolean(true);
                StoreLockedCopy();
                // Sends the flag and the merged copy in one post, so the row is not posted as
                // locked while its copy is still to come.
                SafePostOrAbort(m_report.get(), kMsgId);
                AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
            }
        } else {
            if (!m_loading) {
                const int answer = orv::Messages().messageDlg(
                    QStringLiteral("Unlocking this report will cause all\nmerge fields to be updated to the current\nclaim values.  Unlock Anyway ?"),
                    orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo, 0);
                // Any answer but Yes ticks the box again and leaves before the reload, so the row
                // and the text on screen stay as they were.
                if (answer != orv::mrYes) {
                    m_settingLocked = true;
                    LockedBox->setChecked(true);
                    m_settingLocked = false;
                    return;
                }
                AddSupplementLock(m_reportId, 4, false, QDateTime::currentDateTime(), 0);
                // The document is not stored on this path, because it holds the merged copy.
                // Report still has the text from the time of locking, with its merge fields, and
                // loadDocument brings it back.
                m_report->fieldByName(QStringLiteral("Locked"))->setAsBoolean(false);
                SafePostOrAbort(m_report.get(), kMsgId);
                AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
            }
        }
        // The flag has changed, so the other text is due: the merged copy after locking, the one
        // with merge fields after unlocking.
        loadDocument();
        applyLockedLook(checked);
        if (!m_loading)
            DescriptionChange(ReportNameDBEdit->text());
    });
}

// Sets the field but does not post; the caller must. The merge is done before the field is
// touched, so a failure in it leaves the former copy in place.
void TReportForm02::StoreLockedCopy()
{
    const QByteArray merged = MergedReportCopy(m_report.get());
    if (m_report->state() != orv::db::DataSetState::Edit)
        AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
    m_report->fieldByName(QStringLiteral("LockedReport"))->setAsBytes(merged);
}

void TReportForm02::PrintDocument()
{
    if (!m_found || m_unreadable)
        return;
    RunGuarded([&] {
        // Both arguments are callables, so the margin can be read afresh after the page set-up has
        // changed it. This comes before the wait cursor, which would otherwise show over the
        // dialogs.
        if (InsHeaderBox->isChecked() &&
            !ConfirmHeaderTopMargin([this] { return m_document.page().marginTop; }, [this] { PageSetupClick(); }))
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on leaving the block by any way, an exception from the store or the
        // print included.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        storeDocument();
        // The print copy: every field keeps what it shows (its name between "[[" and "]]"),
        // the standard header and the form footer are added; the stored report stays as it is.
        RichDocument print;
        MakePlaceholderPrintCopy(print, m_document, m_report.get(), false);
        RunDocumentPrint(print, ReportNameDBEdit->text());
        AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
    });
}

// Sets m_loading first, so a later click on the lock box no longer asks or stores. The result is
// false in every case and does not tell whether the store worked.
bool TReportForm02::CloseDocument()
{
    m_loading = true;
    RunGuarded([&] {
        if (m_found && m_report->active())
            storeDocument();
    });
    return false;
}

void TReportForm02::InsertTemplateClick()
{
    if (!m_found || isLocked())
        return;
    RunGuarded([&] {
        auto templates = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("RPTTMPL2.DB"));
        TOpenTemplateDlg dialog(this);
        // The dialog is handed the table, and the chosen template is read from the table's current
        // row afterwards, so the table must still be active.
        if (dialog.Execute(templates.get()) != TOpenTemplateDlg::ResultOpen || !templates->active())
            return;
        SafeCloseScope closer(templates.get());
        // Taken before the insertion moves things, and used at the end to put the caret back where
        // the user had it.
        const int caret = DBWP1->textCursor().position();
        const QByteArray contents = templates->fieldByName(QStringLiteral("Contents"))->asBytes();
        // The template passes through Memo.RTF in the claim folder.
        const QString memo = QDir(m_claimDir).filePath(QStringLiteral("Memo.RTF"));
        {
            // The inner block closes the file before it is opened again for reading, so that all
            // bytes are written out. Memo.RTF is overwritten on each insertion, and a short write
            // counts as a failure.
            QFile file(memo);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
                throw orv::EFileError(QStringLiteral("The file \"Memo.RTF\" cannot be written: %1.").arg(file.errorString()));
        }
        QFile file(memo);
        if (!file.open(QIODevice::ReadOnly))
            throw orv::EFileError(QStringLiteral("The file \"Memo.RTF\" cannot be read: %1.").arg(file.errorString()));
        const QByteArray rtf = file.readAll();
        QTextCursor cursor = DBWP1->textCursor();
        RtfPageWords words;
        InsertRtf(rtf, cursor, QStringLiteral("The template \"%1\"").arg(templates->fieldByName(QStringLiteral("TemplateName"))->asString()),
                  &words);
        // The page words are taken wherever they stand; a word the template lacks keeps
        // the report's value.
        m_document.setPage(words.appliedTo(m_document.page()));
        StoreReportRowPage(m_report.get(), m_document.page());
        // The template's setting replaces the report's. It is written to the row directly because
        // setChecked below does not emit clicked, so InsHeaderClick will not run.
        m_report->fieldByName(QStringLiteral("ORVANE Standard Header"))
            ->setAsBoolean(templates->fieldByName(QStringLiteral("ORVANE Standard Header"))->asBoolean());
        InsHeaderBox->setChecked(rowBool(m_report.get(), "ORVANE Standard Header"));
        DBWP1->refreshLayout();
        QTextCursor back = DBWP1->textCursor();
        // The character count includes the final block's end, so the last valid position is one
        // less: an empty document counts 1 and allows position 0. A caret beyond the end is
        // brought back to it.
        back.setPosition(std::min(caret, m_document.body()->characterCount() - 1));
        DBWP1->setTextCursor(back);
        // Fires DescriptionChange, which also updates the Description field, the window title and
        // the outline.
        ReportNameDBEdit->setText(templates->fieldByName(QStringLiteral("TemplateName"))->asString());
        m_document.setModified(true);
    });
}

void TReportForm02::SaveAsTemplateClick()
{
    if (!m_found)
        return;
    RunGuarded([&] {
        // Needed first because the template is copied from the Report field and not from the
        // screen. The report therefore stays saved even if the dialog is then cancelled.
        storeDocument();
        TNewTemplateDlg dialog(this);
        dialog.setWindowTitle(QStringLiteral("Create Template from Report"));
        dialog.SetTemplateName(ReportNameDBEdit->text());
        if (dialog.Execute() != QDialog::Accepted)
            return;
        const QString name = dialog.GetTemplateName();
        if (name.isEmpty())
            return;
        Table templates(QLatin1String(kDataRootAlias), QStringLiteral("RPTTMPL2.DB"));
        AbortIfFailed(SafeOpen(&templates, kMsgId));
        SafeCloseScope closer(&templates);
        // Group and name together are the key. The same name in the same group overwrites that
        // template's contents; the same name in another group makes a new row.
        if (templates.findKey({dialog.GroupIndex(), name})) {
            AbortIfFailed(SafeEdit(&templates, kMsgId));
        } else {
            templates.append();
            templates.fieldByName(QStringLiteral("TemplateName"))->setAsString(name);
            templates.fieldByName(QStringLiteral("TemplateGroupIndex"))->setAsInteger(dialog.GroupIndex());
        }
        templates.fieldByName(QStringLiteral("Contents"))->setAsBytes(m_report->fieldByName(QStringLiteral("Report"))->asBytes());
        templates.fieldByName(QStringLiteral("ORVANE Standard Header"))->setAsBoolean(rowBool(m_report.get(), "ORVANE Standard Header"));
        SafePostOrAbort(&templates, kMsgId);
    });
}

void TReportForm02::ImportRtfClick()
{
    if (!m_found || isLocked())
        return;
    RunGuarded([&] { ImportRtfFile(DBWP1, QStringLiteral("Import RTF File to Report"), m_claimDir); });
}

// Writes the document as it stands in the editor, edits not yet stored included, and does not
// touch the row.
void TReportForm02::ExportDefinitionsClick()
{
    RunGuarded([&] { ExportRtfFile(m_document, QStringLiteral("Export Report to RTF File with Merge Field Definitions"), m_claimDir); });
}

void TReportForm02::ExportMergedClick()
{
    RunGuarded([&] {
        const QString file = orv::Messages().getSaveFileName(QStringLiteral("Export Report to RTF File With Merged Fields"), m_claimDir,
                                                             QStringLiteral("Rich Text Files (*.rtf)"));
        if (file.isEmpty())
            return;
        RichDocument merged;
        // The merge replaces fields in the document it works on, so it is done on a copy; the open
        // report keeps its merge fields.
        merged.copyFrom(m_document);
        TMergeFieldResolver resolver(FolderTable);
        merged.merge([&resolver](const QString &name, const QString &shown) { return resolver.resolve(name, shown); });
        merged.recalculateFormulas(false);
        // Set after the merge, when the merged text exists. The locked copy made by
        // MergedReportCopy has no such step.
        merged.setMergedTextColour(Qt::black);
        SaveRtfFile(file, merged);
    });
}

void TReportForm02::SaveCurrentEditsClick()
{
    // Looks at the document's mark alone. A changed name or header flag does not set it and waits
    // in the row for the next post.
    if (!m_document.isModified())
        return;
    RunGuarded([&] { StoreKeepingCaret(DBWP1, [this] { storeDocument(); }); });
}

void TReportForm02::InsertGraphicClick()
{
    if (!m_found || isLocked())
        return;
    RunGuarded([&] {
        InsertGraphicFile(this, DBWP1, m_claimDir,
                          QStringLiteral("Window Bitmap (*.bmp);;JPEG (*.jpg);;Windows Metafile (*.wmf);;All Files (*)"));
    });
}

// The dialog works on a copy of the page, so cancelling changes nothing. On acceptance the page
// goes to both the document and the row, because the row's values win at the next load.
// PrintDocument also offers this through its top margin check.
void TReportForm02::PageSetupClick()
{
    if (!m_found)
        return;
    RunGuarded([&] {
        PageSetup page = m_document.page();
        if (!EditPageLayout(this, page))
            return;
        m_document.setPage(page);
        if (m_report->state() != orv::db::DataSetState::Edit)
            AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
        StoreReportRowPage(m_report.get(), page);
        DBWP1->refreshLayout();
    });
}

void TReportForm02::InsertMergeFieldClick()
{
    // Tested here as well as by disabling the tool bar, because the editor's signal reaches this
    // slot without the button.
    if (!m_found || isLocked())
        return;
    TPickedMergeField picked;
    if (!SelectMergeField(picked, this))
        return;
    // textCursor returns a copy, so the cursor has to be handed back for the caret to follow the
    // insertion. The field stores the code that is resolved at a merge, while the text shows the
    // placeholder made from its name.
    QTextCursor cursor = DBWP1->textCursor();
    RichDocument::insertMergeField(cursor, picked.FieldCode, RichDocument::placeholderText(picked.FieldName));
    DBWP1->setTextCursor(cursor);
}

void TReportForm02::SpellCheckClick()
{
    // Corrections would change the text, so a locked report, which shows its merged copy, is left
    // out.
    if (!m_found || isLocked())
        return;
    RunGuarded([&] { SpellCheckDocument(this, m_document); });
}

void TReportForm02::HelpClick() { ShowHelpTopic(ScreenHelpTopic(QStringLiteral("Report 2 KVW"))); }
