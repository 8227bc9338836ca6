/*
 * Prints one fill-in form as a section of a larger report. BeginPrint opens the form's rows,
 * brings an unlocked form up to date and builds the render engine, Print draws the engine's item
 * tree on the given canvas, and EndPrint closes the tables and deletes the engine. The three share
 * the tables, m_engine and m_report and belong in that order. EndPrint also serves the destructor
 * and a failed BeginPrint, so it must cope with a half-made state.
 */
#include "forms/FormsPrint.h"

#include "appcore/ClaimCommandServices.h"
#include "estimate/ClaimFigures.h"
#include "forms/ClaimFormFields.h"
#include "forms/DrawClas.h"
#include "forms/Form02.h"
#include "forms/Formfil1.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "reports/PrintItemOptions.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;

} // namespace

TForm_FormsPrint::TForm_FormsPrint(QWidget *parent) : TForm_ORVPrint(parent)
{
    setObjectName(QStringLiteral("Form_FormsPrint"));
    PrintType = ptForms;
    auto *layout = new QVBoxLayout(this);
    Label1 = AddOptionsTitle(this, layout, QStringLiteral("No Options for Form Printing"));
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addStretch(1);
    // Not in the layout and never shown: the engine renders into it unseen.
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setToolTip(QStringLiteral("Click in blue box to edit form field."));
    ScrollBox1->hide();
    FieldItemTable = std::make_unique<orv::db::Table>(QString(), QStringLiteral("FORMITEM.DB"));
    FormTable = std::make_unique<orv::db::Table>(QString(), QStringLiteral("FORM.DB"));
}

TForm_FormsPrint::~TForm_FormsPrint()
{
    // An exception that leaves a destructor ends the program, so a failing cleanup is swallowed
    // here.
    orv::IgnoringFailures([this] { EndPrint(); });
}

void TForm_FormsPrint::BeginPrint()
{
    try {
        PrintFormVersion = 0;
        const QString folder = GetClaimDir();
        orv::forms::OpenFormRows(FieldItemTable.get(), folder, RecordID);
        orv::forms::OpenFormRows(FormTable.get(), folder, RecordID);
        FormTable->first();
        ApplyClaimCoverages();
        m_engine = orv::forms::TFormProcessForm::CreateWithPreview(this, ScrollBox1);
        // A print run, batch prints among them, goes on past an invalid money answer
        // without a box.
        m_engine->Interpreter().SetQuiet(true);
        m_engine->OpenFormTables(folder);
        m_engine->SelectForm(RecordID);
        // An empty table or a locked form skips the refill, so a locked form prints its stored
        // answers. The row goes into edit before the fill and is posted after it; a failure
        // between the two can leave it in edit, which EndPrint cancels.
        if (!FormTable->isEmpty() && !FormTable->fieldByName(QStringLiteral("LockForm"))->asBoolean()) {
            AbortIfFailed(SafeEdit(FormTable.get(), kMsgId));
            orv::forms::FillFormWithClaimData(folder, RecordID, true, orv::forms::GetClaimFormFieldValue);
            AbortIfFailed(SafePost(FormTable.get(), kMsgId));
        }
        // Comes after the refill, so that the engine works from the posted answers.
        m_engine->RefreshForm();
    } catch (...) {
        // What was made so far goes again, so that a failed print leaves nothing open.
        orv::IgnoringFailures([this] { EndPrint(); });
        throw;
    }
}

void TForm_FormsPrint::Print(orv::report::ReportCanvas &report)
{
    if (!m_engine || !m_engine->Root())
        return;
    PrintFormVersion = FormTable->isEmpty() ? 0 : FormTable->fieldByName(QStringLiteral("Version"))->asInteger();
    m_report = &report;
    const bool pageBreaks = report.autoPageBreak();
    report.setAutoPageBreak(false);
    orv::forms::SetDrawReport(&report);
    m_engine->Root()->Print();
    report.setAutoPageBreak(pageBreaks);
}

void TForm_FormsPrint::EndPrint()
{
    // The draw target is cleared only while it is still this item's canvas, so one set since by
    // other code stays.
    if (m_report && orv::forms::DrawReport() == m_report)
        orv::forms::SetDrawReport(nullptr);
    m_report = nullptr;
    if (FormTable->active() && (FormTable->state() == orv::db::DataSetState::Edit
                                || FormTable->state() == orv::db::DataSetState::Insert))
        SafeCancel(FormTable.get(), kMsgId);
    SafeClose(FieldItemTable.get(), kMsgId);
    SafeClose(FormTable.get(), kMsgId);
    delete m_engine;
    // The null lets EndPrint run twice, as when the destructor follows a normal print, and makes a
    // later Print return at once.
    m_engine = nullptr;
    ScrollBox1->hide();
    PrintFormVersion = 0;
}

void RegisterFormsPrintItem()
{
    RegisterPrintItemClass(ptForms, {QStringLiteral("TForm_FormsPrint"),
                                     [](const TSourceIdent &) { return std::make_unique<TForm_FormsPrint>(); }, {}});
}
