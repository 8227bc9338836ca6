/*
 * Prints a claim's stored reports and freezes merged copies of them. A print item finds its row in
 * REPORT.DB in BeginPrint, which prepares an in-memory document; Print then draws that document,
 * and EndPrint closes the table. BeginPrint must therefore run before Print. A locked row is
 * printed from its frozen copy, while an unlocked one is merged afresh in memory for each run.
 * RegisterReportScreens connects the report form, the print item and the lock service to the rest
 * of the program.
 */
#include "reports/ReportPrint.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/DocumentForms.h"
#include "claims/ClaimScreenSupport.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/richtext/PagedRenderer.h"
#include "platform/richtext/Rtf.h"
#include "reports/Form_Header.h"
#include "reports/MergeFields.h"
#include "reports/ReportEditorDialogs.h"
#include "reports/ReportForm02.h"
#include "reports/StandardReportHeader.h"
#include "reports/WordProcessorTools.h"

#include <QCheckBox>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace orv::richtext;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
const QString kSection = QStringLiteral("ORVPrint");
const QString kKey = QStringLiteral("CB_PrintDefs");

// findField may return null, so a table that lacks the column counts as not locked.
bool rowLocked(orv::db::DataSet *row)
{
    orv::db::Field *f = row->findField(QStringLiteral("Locked"));
    return f && f->asBoolean();
}

} // namespace

TForm_ReportPrint::TForm_ReportPrint(QWidget *parent) : TForm_ORVPrint(parent)
{
    setObjectName(QStringLiteral("TForm_ReportPrint"));
    // Must be the same type under which RegisterReportScreens registers this class.
    PrintType = ptReport;
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Options for Report Printing"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CB_PrintDefs = new QCheckBox(QStringLiteral("Print Merge Fields"), this);
    CB_PrintDefs->setObjectName(QStringLiteral("CB_PrintDefs"));
    layout->addWidget(Label1);
    layout->addWidget(CB_PrintDefs);
    layout->addStretch();
}

// Covers an item destroyed without a call to EndPrint; after such a call m_report is null and
// nothing is left to close.
TForm_ReportPrint::~TForm_ReportPrint() { EndPrint(); }

void TForm_ReportPrint::SaveOptions(orv::db::Field &field)
{
    const bool on = CB_PrintDefs->isChecked();
    field.setAsBytes(WriteOptionsIniText(
        [on](orv::IniFile &ini) { ini.writeString(kSection, kKey, on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); }));
}

void TForm_ReportPrint::LoadOptions(orv::db::Field &field)
{
    // Only the exact "TRUE" checks the box.
    ReadOptionsIniText(field.asBytes(), [this](const orv::IniFile &ini) {
        // A missing key falls back to FALSE and clears the box.
        CB_PrintDefs->setChecked(ini.readString(kSection, kKey, QStringLiteral("FALSE")) == QLatin1String("TRUE"));
    });
}

void TForm_ReportPrint::BeginPrint()
{
    m_report = std::make_unique<Table>(GetClaimDir(), QStringLiteral("REPORT.DB"));
    AbortIfFailed(SafeOpen(m_report.get(), kMsgId));
    m_found = m_report->findKey({RecordID});
    // With no such row the table stays open until EndPrint, and Print draws nothing.
    if (!m_found)
        return;
    LoadReportForPrint();
}

void TForm_ReportPrint::EndPrint()
{
    if (m_report)
        SafeClose(m_report.get(), kMsgId);
    m_report.reset();
}

void TForm_ReportPrint::Print(orv::report::ReportCanvas &report)
{
    if (m_found)
        PrintDocumentPages(report, m_document);
}

void TForm_ReportPrint::EditPageLayout()
{
    PageSetup page = m_document.page();
    // The leading :: picks the free function; without it the name would find this method. The
    // dialog edits a local copy, so Cancel leaves the document as it was.
    if (!::EditPageLayout(this, page))
        return;
    m_document.setPage(page);
    // Without an open table the new page applies to the print copy alone.
    if (m_report && m_report->active()) {
        AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
        StoreReportRowPage(m_report.get(), page);
        SafePostOrAbort(m_report.get(), kMsgId);
    }
}

void TForm_ReportPrint::LoadReportForPrint()
{
    // The order matters: the margins are settled and saved on the unmerged document, then come
    // merge, formulas, header and footer.
    const bool locked = rowLocked(m_report.get());
    // A locked copy is merged already, so the merge option has no effect on it.
    CB_PrintDefs->setEnabled(!locked);
    // A report that Close Claim locked before locked copies were kept has none: it is
    // made now, merged with the claim's current values.
    if (locked && m_report->fieldByName(QStringLiteral("LockedReport"))->asBytes().trimmed().isEmpty()) {
        const QByteArray merged = MergedReportCopy(m_report.get());
        AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
        m_report->fieldByName(QStringLiteral("LockedReport"))->setAsBytes(merged);
        SafePostOrAbort(m_report.get(), kMsgId);
    }
    LoadReportDocument(m_report.get(), locked, m_document);
    const bool header = m_report->fieldByName(QStringLiteral("ORVANE Standard Header"))->asBoolean();
    // Retry comes back to this test, so the question is repeated until the margin is large enough
    // or the user gives another answer.
    while (header && m_document.page().marginTop < kStandardHeaderTopMargin) {
        const int answer = orv::Messages().messageDlg(
            QStringLiteral("Top Margin Is Too Small to Support Header.\nPress Ignore To Print Anyway Or,\nRetry To Edit The Margins."),
            orv::MsgDlgType::Warning, orv::mbRetry | orv::mbIgnore, 0);
        if (answer == orv::mrRetry) {
            EditPageLayout();
            AbortIfFailed(SafeEdit(m_report.get(), kMsgId));
            // Written before the merge below, so that an unlocked report keeps its merge fields in
            // the table.
            m_report->fieldByName(locked ? QStringLiteral("LockedReport") : QStringLiteral("Report"))->setAsBytes(WriteRtf(m_document));
            SafePostOrAbort(m_report.get(), kMsgId);
            continue;
        }
        if (answer == orv::mrIgnore)
            break;
        return; // the question closed: printed as loaded
    }
    // From here on only the print copy changes; the merged text of an unlocked report is not
    // stored.
    if (!locked) {
        TMergeFieldResolver resolver(FolderTable);
        resolver.setKeepDisplayedText(CB_PrintDefs->isChecked());
        m_document.merge([&resolver](const QString &name, const QString &shown) { return resolver.resolve(name, shown); });
        // Follows the merge so that formulas are worked out from the merged values.
        m_document.recalculateFormulas(true);
    }
    m_document.setMergedTextColour(Qt::black);
    // Emptied first, so that no header text saved with the document is left beside the standard
    // one.
    m_document.header()->clear();
    InsertStandardReportHeader(m_document, m_report.get());
    WriteReportFooter(m_document);
}

void TForm_ReportLock::LockReport(const QString &claimDir, int reportId)
{
    RunGuarded([&] {
        Table report(claimDir, QStringLiteral("REPORT.DB"));
        AbortIfFailed(SafeOpen(&report, kMsgId));
        // Declared after the table, so it is destroyed first and closes the table on every way
        // out, an abort included.
        SafeCloseScope closer(&report);
        if (!report.findKey({reportId}))
            return;
        // Merged before the row enters edit state, so a merge that fails leaves no edit open. Only
        // LockedReport is written here; the Locked flag is not touched.
        const QByteArray merged = MergedReportCopy(&report);
        AbortIfFailed(SafeEdit(&report, kMsgId));
        report.fieldByName(QStringLiteral("LockedReport"))->setAsBytes(merged);
        SafePostOrAbort(&report, kMsgId);
    });
}

// ---------------------------------------------------------------- registration

void RegisterReportScreens()
{
    RegisterDocumentForm(QStringLiteral("TReportForm02"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        auto *form = TReportForm02::CreateForReport(r.owner, r.claimTree, r.tableName, r.documentId, r.claimDir);
        // The form gets a claim id only when the folder table is open and has that column;
        // otherwise ClaimID keeps the value the form was created with.
        if (FolderTable && FolderTable->active())
            if (orv::db::Field *id = FolderTable->findField(QStringLiteral("ClaimId")))
                form->ClaimID = id->asInteger();
        return form;
    });
    RegisterPrintItemClass(ptReport, {QStringLiteral("TForm_ReportPrint"),
                                      [](const TSourceIdent &) { return std::make_unique<TForm_ReportPrint>(); }, {}});
    // Read, changed and set back as a whole, so that services registered by others are kept.
    ClaimCommandServices services = GetClaimCommandServices();
    services.lockReport = [](const QString &claimDir, int reportId) { TForm_ReportLock().LockReport(claimDir, reportId); };
    SetClaimCommandServices(services);
    RegisterCustomHeader();
}
