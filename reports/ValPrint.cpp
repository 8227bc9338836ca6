/*
 * Prints one valuation of the claim in stages that share their state through the form. BeginPrint
 * finds the record, points the cost engine at it and fills the scratch table of components;
 * PrintHeader and Print then draw from these, and EndPrint lets them go. A problem met in
 * BeginPrint sets m_skip, which turns the drawing stages into no-ops. The page counter is raised
 * by a callback of the report body and read by PrintHeader.
 */
#include "reports/ValPrint.h"

#include "appcore/NewDocumentRecords.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "valuation/ValuationPages.h"
#include "valuation/VCost1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
constexpr double kFooterTop = 10.0; // inches from the top of the page
const QString kSection = QStringLiteral("ORVPrint");

void showUnexpected(const QString &text)
{
    orv::Messages().messageDlg(QStringLiteral("Unexpected Exception:  ") + text, orv::MsgDlgType::Error, orv::mbOK);
}

} // namespace

TForm_ValPrint::TForm_ValPrint(QWidget *parent) : TForm_ORVPrint(parent)
{
    setObjectName(QStringLiteral("Form_ValPrint"));
    setWindowTitle(QStringLiteral("Valuation Report"));
    auto *layout = new QVBoxLayout(this);
    // Sets the five control pointers, which have no initial value, so it must come before the
    // layout and any other use of them.
    MakeValuationReportChoices(this, RadioGroup1, RB_Summary, RB_Detailed, RB_Trade, InsuranceValuesCheckBox);
    ChkBox_BaseAdj = new QCheckBox(QStringLiteral("Add Component Adjustments Factor Verbiage to Description."), this);
    ChkBox_BaseAdj->setObjectName(QStringLiteral("ChkBox_BaseAdj"));
    ChkBox_BaseAdj->setChecked(true);
    layout->addWidget(RadioGroup1);
    layout->addWidget(InsuranceValuesCheckBox);
    layout->addWidget(ChkBox_BaseAdj);
    layout->addStretch();

    MakeValuationReportTables(ReportTempTable, RptXXXTable, m_itemNumber);
    ClaimsTable = std::make_unique<orv::db::Table>();
    ClaimsTable->setTableName(QStringLiteral("CLAIMS.DB"));
}

TForm_ValPrint::~TForm_ValPrint()
{
    // Cleans up when the form goes away without a finished print. The wrapper is there because an
    // exception leaving a destructor ends the program.
    orv::IgnoringFailures([this] { EndPrint(); });
}

void TForm_ValPrint::SaveOptions(orv::db::Field &field)
{
    const QString kind = RB_Summary->isChecked() ? QStringLiteral("0")
                         : RB_Detailed->isChecked() ? QStringLiteral("1")
                                                    : QStringLiteral("2");
    field.setAsBytes(WriteOptionsIniText([&](orv::IniFile &ini) {
        ini.writeString(kSection, QStringLiteral("RadioGroup1"), kind);
        ini.writeString(kSection, QStringLiteral("InsuranceValuesCheckBox"),
                        InsuranceValuesCheckBox->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }));
}

void TForm_ValPrint::LoadOptions(orv::db::Field &field)
{
    ReadOptionsIniText(field.asBytes(), [&](const orv::IniFile &ini) {
        const QString kind = ini.readString(kSection, QStringLiteral("RadioGroup1"), QStringLiteral("1"));
        // A missing entry reads as "1" and selects Detailed. A stored "2" counts only while the
        // Trade button is enabled; otherwise it falls through to Summary, as does an unknown
        // value.
        if (kind == QLatin1String("1"))
            RB_Detailed->setChecked(true);
        else if (kind == QLatin1String("2") && RB_Trade->isEnabled())
            RB_Trade->setChecked(true);
        else
            RB_Summary->setChecked(true);
        InsuranceValuesCheckBox->setChecked(
            ini.readString(kSection, QStringLiteral("InsuranceValuesCheckBox"), QStringLiteral("FALSE"))
            == QLatin1String("TRUE"));
    });
}

void TForm_ValPrint::BeginPrint()
{
    // Both are set anew because the same form can be printed more than once.
    m_skip = false;
    m_pageCounter = 1;
    const QString claimDir = GetClaimDir();
    if (!ValueTable) {
        m_ownValueTable = std::make_unique<orv::db::Table>();
        ValueTable = m_ownValueTable.get();
    }
    // The table may still be open on another folder, so it is closed before its folder and name
    // change.
    AbortIfFailed(SafeClose(ValueTable, kMsgId));
    ValueTable->setDatabaseName(claimDir);
    ValueTable->setTableName(QStringLiteral("Value.db"));
    AbortIfFailed(SafeOpen(ValueTable, kMsgId));
    // The order matters: the origin check works on the table's current row, which locate must have
    // set first.
    if (!ValueTable->locate(QStringLiteral("UniqueTransaction"), {RecordID}) || !CheckValuationOrigin(ValueTable, true)) {
        m_skip = true;
        return;
    }
    m_engine = std::make_unique<VCostEngineUse>();
    // Trade counts as detailed too, since only Summary is tested.
    m_detailed = !RB_Summary->isChecked();
    TVCostForm1 &engine = **m_engine;
    // The engine is shared and may still hold another valuation, so it is reset before it gets
    // this claim's folder and key.
    engine.Reset();
    engine.SetDatabaseName(claimDir);
    engine.SetDatabasekey(RecordID);

    // A component list that cannot be made afresh must not print rows of an earlier
    // print (another valuation's): the item then ends with its message and prints nothing.
    try {
        ClaimsTable->setDatabaseName(DataRoot());
        AbortIfFailed(SafeOpen(ClaimsTable.get(), kMsgId));
        m_claimFound = FolderTable && FolderTable->active()
                       && ClaimsTable->locate(QStringLiteral("ClaimId"),
                                              {FolderTable->fieldByName(QStringLiteral("ClaimId"))->value()});
        // Without a match the cursor rests on the first claim, but m_claimFound stays false and
        // the report head gets a null table instead of that row.
        if (!m_claimFound)
            ClaimsTable->first();
        RptXXXTable->setDatabaseName(claimDir);
        AbortIfFailed(SafeOpen(RptXXXTable.get(), kMsgId));
        ReportTempTable->setDatabaseName(claimDir);
        AbortIfFailed(SafeOpen(ReportTempTable.get(), kMsgId));
        fillComponentRows();
    } catch (const orv::Exception &e) {
        // A silent exception comes from AbortIfFailed after the failed open has shown its own
        // message; a second box would repeat it.
        if (!e.isSilent())
            showUnexpected(e.message());
        m_skip = true;
        closeTables();
        return;
    }
    m_head = std::make_unique<ValuationReportHead>(
        ReadValuationReportHead(*ValueTable, m_claimFound ? ClaimsTable.get() : nullptr, engine, m_detailed));
}

void TForm_ValPrint::fillComponentRows()
{
    TVCostForm1 &e = **m_engine;
    const TVCostForm1::RowReadScope reads(e);
    std::vector<ValuationComponentLine> lines;
    const int rows = e.GetComponentRowCount();
    // Component positions count from 1, so the last one equals the row count.
    for (int i = 1; i <= rows; ++i) {
        // Components that cost exactly 0 are left out of the report.
        if (e.GetComponentCostByPos(i) == 0)
            continue;
        QString text = e.GetComponentTextByPos(i);
        const double factor = e.GetComponentAdjFactorByPos(i);
        // A factor of 12.5 adds a second line "Component Adjustment Factor: 12.5%."; a factor of 0
        // or below adds nothing.
        if (ChkBox_BaseAdj->isChecked() && factor > 0)
            text += QStringLiteral("\r\nComponent Adjustment Factor: ") + QString::number(factor, 'g', 15)
                    + QStringLiteral("%.");
        lines.push_back({e.GetComponentNameByPos(i), text, e.GetComponentCostTextByPos(i)});
    }
    // Called for an empty list as well, because the scratch table may still hold the rows of an
    // earlier print.
    FillValuationComponentRows(*ReportTempTable, lines);
}

void TForm_ValPrint::closeTables()
{
    // After a failure in BeginPrint this runs twice, there and again in EndPrint. Results are not
    // checked, so one failed close does not keep the other tables from their turn.
    for (orv::db::Table *t : {ReportTempTable.get(), ClaimsTable.get(), RptXXXTable.get()})
        SafeClose(t, kMsgId);
}

void TForm_ValPrint::EndPrint()
{
    closeTables();
    // Freeing the engine writes the valuation's totals back (when this item made it).
    m_engine.reset();
    m_head.reset();
    if (m_ownValueTable) {
        // The pointer is cleared before the table it points to is freed, and the next BeginPrint
        // then makes a new one. A table supplied from elsewhere is left alone.
        if (ValueTable == m_ownValueTable.get())
            ValueTable = nullptr;
        m_ownValueTable.reset();
    }
}

void TForm_ValPrint::PrintHeader(ReportCanvas &r)
{
    if (m_skip)
        return;
    // The larger value wins: a printer minimum of 0.25 gives a left margin of 0.75, while one of
    // 0.9 stays 0.9.
    auto margin = [](double wanted, double minimum) { return std::max(wanted, minimum); };
    const QMarginsF minimum = r.minimumMargins();
    r.setMargins(margin(0.75, minimum.left()), margin(0.75, minimum.top()), margin(0.75, minimum.right()),
                 margin(1.25, minimum.bottom()));
    r.home();
    // The first page is left out because the report body prints its heading through the
    // reportHeader callback.
    if (m_pageCounter > 1 && m_head)
        PrintValuationPageHeader(r, *m_head, true);
}

void TForm_ValPrint::Print(ReportCanvas &r)
{
    if (m_skip || !m_engine)
        return;
    ValuationReportBody body;
    body.kind = m_detailed ? ValuationReportKind::Detailed : ValuationReportKind::Summary;
    body.insuranceValues = InsuranceValuesCheckBox->isChecked();
    body.footerTop = kFooterTop;
    body.groupFooterBand.minLines = 3;
    body.groupFailure = QStringLiteral("Unexpected exception in TValuationPrintForm.ReportShell1GroupBefore");
    body.detailFailure = QStringLiteral("Unexpected exception in TValuationPrintForm.ReportShell1DetailBefore");
    // The body gets plain pointers to tables the form owns, so they must stay open until Print
    // returns.
    body.components = ReportTempTable.get();
    body.additions = RptXXXTable.get();
    // Passed by address, so the body works on the form's own counter, the one also given to
    // MakeValuationReportTables.
    body.itemNumber = &m_itemNumber;
    body.reportHeader = [this](ReportCanvas &rc) { PrintValuationPageHeader(rc, *m_head, false); };
    // The counter reaches 2 when the first page ends, which switches on the page heading in
    // PrintHeader.
    body.pageEnded = [this] { ++m_pageCounter; };
    PrintValuationReportBody(r, **m_engine, body);
}

void RegisterValuationPrintItem()
{
    // The factory ignores the source it is given and makes a form without a parent, owned by the
    // returned pointer.
    RegisterPrintItemClass(ptValuation, {QStringLiteral("TForm_ValPrint"),
                                         [](const TSourceIdent &) { return std::make_unique<TForm_ValPrint>(); }, {}});
}
