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
#include "platform/db/TableOps.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportShell.h"
#include "platform/report/TablePrinter.h"
#include "valuation/ValuationPages.h"
#include "valuation/VCost1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

using orv::report::Justify;
using orv::report::ReportCanvas;
using orv::report::TablePrinter;

namespace {

constexpr int kMsgId = 999;
constexpr double kFooterTop = 10.0; // inches from the top of the page
const QString kSection = QStringLiteral("ORVPrint");

void showUnexpected(const QString &text)
{
    orv::Messages().messageDlg(QStringLiteral("Unexpected Exception:  ") + text, orv::MsgDlgType::Error, orv::mbOK);
}

// Runs a report event; a failure inside it is shown and the report goes on.
template <typename F> void shellEvent(const QString &where, F &&event)
{
    try {
        event();
    } catch (const orv::Exception &e) {
        if (where.isEmpty())
            showUnexpected(e.message());
        else if (!e.isSilent())
            orv::Messages().messageDlg(where, orv::MsgDlgType::Error, orv::mbOK);
    } catch (const std::exception &e) {
        showUnexpected(QString::fromLocal8Bit(e.what()));
    }
}

TablePrinter::Band headerBand(const QString &text, double margin)
{
    TablePrinter::Band b;
    b.text = text;
    b.font.family = QStringLiteral("Times New Roman");
    b.font.size = 12;
    b.font.bold = true;
    b.justify = Justify::Center;
    b.boxLines = orv::report::BoxTop | orv::report::BoxBottom;
    b.minHeight = 0.25;
    b.margin = margin;
    return b;
}

TablePrinter::Band footerBand(const QString &text)
{
    TablePrinter::Band b;
    b.text = text;
    b.font.family = QStringLiteral("Arial");
    b.font.size = 10;
    b.font.bold = true;
    b.justify = Justify::Right;
    b.bottomAligned = true;
    b.minLines = 2;
    return b;
}

TablePrinter::Column column(const QString &field, double width, Justify justify, bool wrap = false,
                           bool bottomAligned = false, const QString &format = QString())
{
    return {field, width, justify, wrap, bottomAligned, format};
}

TablePrinter tablePrinter(orv::db::Table *rows)
{
    TablePrinter t;
    t.dataSet = rows;
    t.columnMargin = 0.05;
    t.bodyFont.family = QStringLiteral("Arial");
    t.bodyFont.size = 10;
    t.pageBreakSpace = 1.5;
    return t;
}

} // namespace

TForm_ValPrint::TForm_ValPrint(QWidget *parent) : TForm_ORVPrint(parent)
{
    setObjectName(QStringLiteral("Form_ValPrint"));
    setWindowTitle(QStringLiteral("Valuation Report"));
    auto *layout = new QVBoxLayout(this);
    RadioGroup1 = new QGroupBox(QStringLiteral("Report Type"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *types = new QVBoxLayout(RadioGroup1);
    RB_Summary = new QRadioButton(QStringLiteral("&Summary"), RadioGroup1);
    RB_Summary->setObjectName(QStringLiteral("RB_Summary"));
    RB_Detailed = new QRadioButton(QStringLiteral("&Detailed"), RadioGroup1);
    RB_Detailed->setObjectName(QStringLiteral("RB_Detailed"));
    RB_Trade = new QRadioButton(QStringLiteral("Trade"), RadioGroup1);
    RB_Trade->setObjectName(QStringLiteral("RB_Trade"));
    RB_Trade->setEnabled(false);
    RB_Detailed->setChecked(true);
    for (QRadioButton *b : {RB_Summary, RB_Detailed, RB_Trade})
        types->addWidget(b);
    InsuranceValuesCheckBox = new QCheckBox(QStringLiteral("Show Insurance Values"), this);
    InsuranceValuesCheckBox->setObjectName(QStringLiteral("InsuranceValuesCheckBox"));
    InsuranceValuesCheckBox->setChecked(true);
    ChkBox_BaseAdj = new QCheckBox(QStringLiteral("Add Component Adjustments Factor Verbiage to Description."), this);
    ChkBox_BaseAdj->setObjectName(QStringLiteral("ChkBox_BaseAdj"));
    ChkBox_BaseAdj->setChecked(true);
    layout->addWidget(RadioGroup1);
    layout->addWidget(InsuranceValuesCheckBox);
    layout->addWidget(ChkBox_BaseAdj);
    layout->addStretch();

    ReportTempTable = std::make_unique<orv::db::Table>();
    ReportTempTable->setTableName(QStringLiteral("STRPTTMP.DB"));
    RptXXXTable = std::make_unique<orv::db::Table>();
    RptXXXTable->setTableName(QStringLiteral("RPTXXX01.DB"));
    RptXXXTable->setExclusive(true);
    RptXXXTable->addCalculatedField(QStringLiteral("Item"), orv::db::FieldType::Long);
    RptXXXTable->onCalcFields = [this](orv::db::DataSet &d) {
        d.fieldByName(QStringLiteral("Item"))->setAsInteger(m_itemNumber);
    };
    ClaimsTable = std::make_unique<orv::db::Table>();
    ClaimsTable->setTableName(QStringLiteral("CLAIMS.DB"));
}

TForm_ValPrint::~TForm_ValPrint()
{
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
    m_skip = false;
    m_pageCounter = 1;
    const QString claimDir = GetClaimDir();
    if (!ValueTable) {
        m_ownValueTable = std::make_unique<orv::db::Table>();
        ValueTable = m_ownValueTable.get();
    }
    AbortIfFailed(SafeClose(ValueTable, kMsgId));
    ValueTable->setDatabaseName(claimDir);
    ValueTable->setTableName(QStringLiteral("Value.db"));
    AbortIfFailed(SafeOpen(ValueTable, kMsgId));
    if (!ValueTable->locate(QStringLiteral("UniqueTransaction"), {RecordID}) || !CheckValuationOrigin(ValueTable, true)) {
        m_skip = true;
        return;
    }
    m_engine = std::make_unique<VCostEngineUse>();
    m_detailed = !RB_Summary->isChecked();
    TVCostForm1 &engine = **m_engine;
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
        if (!m_claimFound)
            ClaimsTable->first();
        RptXXXTable->setDatabaseName(claimDir);
        AbortIfFailed(SafeOpen(RptXXXTable.get(), kMsgId));
        ReportTempTable->setDatabaseName(claimDir);
        AbortIfFailed(SafeOpen(ReportTempTable.get(), kMsgId));
        fillComponentRows();
    } catch (const orv::Exception &e) {
        if (!e.isSilent())
            showUnexpected(e.message());
        m_skip = true;
        closeTables();
        return;
    }
    m_head = std::make_unique<ValuationReportHead>(
        ReadValuationReportHead(*ValueTable, m_claimFound ? ClaimsTable.get() : nullptr, engine, m_detailed));
    m_group = 0;
}

// Empties a scratch table of the claim; its rows are written in one go with the refill.
static void emptyScratchTable(orv::db::Table &t, orv::db::BulkWrite &writes)
{
    t.first();
    while (!t.isEmpty()) {
        t.first();
        AbortIfFailed(SafeDelete(&t, kMsgId));
        writes.rowDone();
    }
}

void TForm_ValPrint::fillComponentRows()
{
    orv::db::Table &t = *ReportTempTable;
    orv::db::BulkWrite writes(t, 200);
    emptyScratchTable(t, writes);
    TVCostForm1 &e = **m_engine;
    const int rows = e.GetComponentRowCount();
    for (int i = 1; i <= rows; ++i) {
        if (e.GetComponentCostByPos(i) == 0)
            continue;
        AbortIfFailed(SafeAppend(&t, kMsgId));
        t.fieldByName(QStringLiteral("ComponentName"))->setAsString(e.GetComponentNameByPos(i));
        QString text = e.GetComponentTextByPos(i);
        const double factor = e.GetComponentAdjFactorByPos(i);
        if (ChkBox_BaseAdj->isChecked() && factor > 0)
            text += QStringLiteral("\r\nComponent Adjustment Factor: ") + QString::number(factor, 'g', 15)
                    + QStringLiteral("%.");
        t.fieldByName(QStringLiteral("ComponentText"))->setAsString(text);
        t.fieldByName(QStringLiteral("ComponentCost"))->setAsString(e.GetComponentCostTextByPos(i));
        AbortIfFailed(SafePost(&t, kMsgId));
        writes.rowDone();
    }
    writes.commit();
    t.first();
}

void TForm_ValPrint::fillAddonRows(int kind)
{
    TVCostForm1 &e = **m_engine;
    orv::db::Table &t = *RptXXXTable;
    orv::db::BulkWrite writes(t, 200);
    emptyScratchTable(t, writes);
    const int count = e.GetAddonBuiltinCount(kind);
    for (int n = 0; n < count; ++n) {
        AbortIfFailed(SafeInsert(&t, kMsgId));
        t.fieldByName(QStringLiteral("Description"))->setAsString(e.GetAddonBuiltinExpandedText(kind, n));
        t.fieldByName(QStringLiteral("Cost"))->setAsFloat(e.GetAddonBuiltinCost(kind, n));
        AbortIfFailed(SafePost(&t, kMsgId));
        writes.rowDone();
    }
    writes.commit();
}

void TForm_ValPrint::closeTables()
{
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
        if (ValueTable == m_ownValueTable.get())
            ValueTable = nullptr;
        m_ownValueTable.reset();
    }
}

void TForm_ValPrint::PrintHeader(ReportCanvas &r)
{
    if (m_skip)
        return;
    auto margin = [](double wanted, double minimum) { return std::max(wanted, minimum); };
    const QMarginsF minimum = r.minimumMargins();
    r.setMargins(margin(0.75, minimum.left()), margin(0.75, minimum.top()), margin(0.75, minimum.right()),
                 margin(1.25, minimum.bottom()));
    r.home();
    if (m_pageCounter > 1 && m_head)
        PrintValuationPageHeader(r, *m_head, true);
}

void TForm_ValPrint::Print(ReportCanvas &r)
{
    if (m_skip || !m_engine)
        return;
    TVCostForm1 &e = **m_engine;
    const double usable = r.pageWidth() - r.leftMargin() - r.rightMargin();

    TablePrinter detailed = tablePrinter(ReportTempTable.get());
    detailed.columns = {column(QStringLiteral("ComponentName"), 2.0, Justify::Left),
                        column(QStringLiteral("ComponentText"), usable - 2.0 - 1.5, Justify::Left, true),
                        column(QStringLiteral("ComponentCost"), 1.5, Justify::Right)};
    TablePrinter summary = tablePrinter(ReportTempTable.get());
    summary.columns = {column(QStringLiteral("ComponentName"), 2.0, Justify::Left),
                       column(QString(), usable - 2.0 - 1.5, Justify::Left),
                       column(QStringLiteral("ComponentCost"), 1.5, Justify::Right, false, true)};
    TablePrinter addons = tablePrinter(RptXXXTable.get());
    addons.columns = {column(QStringLiteral("Item"), 0.5, Justify::Center),
                      column(QStringLiteral("Description"), usable - 1.5 - 0.5, Justify::Left, true),
                      column(QStringLiteral("Cost"), 1.5, Justify::Right, false, true, QStringLiteral("$#,##0.00"))};
    addons.afterRow = [this](ReportCanvas &) { ++m_itemNumber; };
    const QString componentHeader = QStringLiteral("Building Component") + QString(32, QLatin1Char(' '))
                                    + QStringLiteral("General Description") + QString(30, QLatin1Char(' '))
                                    + QStringLiteral("Approximate Value");
    bool tablePrepared = false;

    orv::report::ReportShell shell;
    shell.groupFooterBand.minLines = 3;
    shell.pageFooterTop = kFooterTop;
    shell.reportBefore = [](ReportCanvas &rc) {
        rc.setFontName(QStringLiteral("Arial"));
        rc.setFontSize(10);
        rc.setBold(true);
        rc.saveFont(1);
        rc.setBold(false);
    };
    shell.reportHeader = [this](ReportCanvas &rc) {
        shellEvent(QString(), [&] { PrintValuationPageHeader(rc, *m_head, false); });
    };
    shell.rowBefore = [this](ReportCanvas &) { return m_group < 3; };
    shell.rowPrint = [&](ReportCanvas &rc, orv::report::RowPrint &) {
        tablePrepared = false;
        shellEvent(QStringLiteral("Unexpected exception in TValuationPrintForm.ReportShell1GroupBefore"), [&] {
            if (m_group == 0) {
                detailed.header = headerBand(componentHeader, 0.15);
                summary.header = headerBand(componentHeader, 0.15);
                const QString total = QStringLiteral("Total Components Value:  ") + e.GetTotalComponentCostText();
                detailed.footer = footerBand(total);
                summary.footer = footerBand(total);
                detailed.left = summary.left = rc.leftMargin();
                tablePrepared = true;
            } else {
                m_itemNumber = 1;
                const int kind = m_group;
                const int count = e.GetAddonBuiltinCount(kind);
                addons.header = headerBand(QString(), 0.05);
                if (count <= 0)
                    return;
                addons.header.text = kind == 1 ? QStringLiteral("Construction Additions to the Building")
                                               : QStringLiteral("Building Systems and Equipment");
                addons.footer = footerBand(kind == 1 ? QStringLiteral("Total Construction Additions:  ") + e.GetTotalAddonCostText()
                                                     : QStringLiteral("Total Building Systems and Equipment:  ")
                                                           + e.GetTotalBuiltinCostText());
                fillAddonRows(kind);
                addons.left = rc.leftMargin();
                if (kind == 2)
                    rc.newLine();
                tablePrepared = true;
            }
        });
        if (tablePrepared) {
            rc.setFontName(QStringLiteral("Arial"));
            rc.setFontSize(10);
            rc.setBold(false);
            rc.adjustLine();
            rc.newLine();
        }
    };
    shell.detail = [&](ReportCanvas &rc) {
        shellEvent(QStringLiteral("Unexpected exception in TValuationPrintForm.ReportShell1DetailBefore"), [&] {
            if (!tablePrepared)
                return;
            if (m_group == 0)
                (m_detailed ? detailed : summary).execute(rc);
            else
                addons.execute(rc);
        });
    };
    shell.groupFooter = [this, &e](ReportCanvas &rc) {
        if (m_group == 2)
            shellEvent(QString(), [&] { PrintValuationValueBlock(rc, e, InsuranceValuesCheckBox->isChecked(), kFooterTop); });
    };
    shell.rowAfter = [this](ReportCanvas &) { return ++m_group < 3; };
    shell.pageFooter = [this, &e](ReportCanvas &rc) {
        const orv::report::ReportFont font = rc.font();
        PrintValuationDisclaimer(rc, e.GetDataYear());
        rc.setFont(font);
        ++m_pageCounter;
    };
    shell.execute(r);
    r.setPen(Qt::black, 1, orv::report::PenStyle::Solid);
}

void RegisterValuationPrintItem()
{
    RegisterPrintItemClass(ptValuation, {QStringLiteral("TForm_ValPrint"),
                                         [](const TSourceIdent &) { return std::make_unique<TForm_ValPrint>(); }, {}});
}
