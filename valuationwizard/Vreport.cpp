/*
 * Lets the user choose a kind of valuation report and prints it through the report system. The
 * constructor notes the claim, folder and valuation key from the shared tables; OKBtnClick fixes
 * the chosen kind and starts the report system, whose print event calls PrintReport. That prepares
 * the engine, tables, component rows and page head in beforePrint, hands them to
 * PrintValuationReportBody and releases them in afterPrint. The engine and the head exist only
 * between those two calls, so code that uses them must run inside PrintReport.
 */
#include "valuationwizard/Vreport.h"

#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/VCommon.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "printing/Mtprtq.h"
#include "valuation/ValuationPages.h"
#include "valuation/VCost1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
constexpr double kFooterTop = 10.0; // inches from the top of the page

// Gives an empty text when there is no value table or the table does not have the field, so the
// report prints a gap there instead of failing.
QString valueText(const char *field)
{
    const orv::db::Field *f = ValueTable ? ValueTable->findField(QLatin1String(field)) : nullptr;
    return f ? f->asString() : QString();
}

int helpTopic()
{
    try {
        return GetHelpTopic(QStringLiteral("Valuation Print Report"));
    } catch (const orv::Exception &) {
        return kDefaultHelpTopic;
    }
}

} // namespace

TValuationReportForm::TValuationReportForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TValuationReportForm"));
    setWindowTitle(QStringLiteral("Valuation Report"));
    // The radio buttons and the check box are created in here; the members have no value before
    // this call, and the layout below needs them.
    MakeValuationReportChoices(this, RadioGroup1, RB_Summary, RB_Detailed, RB_Trade, InsuranceValuesCheckBox);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    for (QPushButton *b : {CancelBtn, HelpBtn})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addWidget(InsuranceValuesCheckBox);
    layout->addLayout(buttons);
    setProperty("helpContext", helpTopic());

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->setObjectName(QStringLiteral("ReportSystem1"));
    ReportSystem1->TitleSetup = QStringLiteral("Valuation Report Setup");
    ReportSystem1->TitleStatus = QStringLiteral("Valuation Report Status");
    ReportSystem1->TitlePreview = QStringLiteral("Valuation Report Preview");
    ReportSystem1->StatusFormat = QStringLiteral("Generating page %p");
    ReportSystem1->PrinterStatusFormat = QStringLiteral("Printing page %p");
    ReportSystem1->BLOBDataField = QStringLiteral("MTFile");
    ReportSystem1->JobDataField = QStringLiteral("MTName");
    ReportSystem1->Report.onPrint = [this](ReportCanvas &report) { PrintReport(report); };

    ClaimsTable = std::make_unique<orv::db::Table>();
    ClaimsTable->setTableName(QStringLiteral("CLAIMS.DB"));
    MakeValuationReportTables(ReportTempTable, RptXXXTable, m_itemNumber);
    // The description tables belong to the cost data of a year and are only read. Their folder is
    // set in beforePrint, from the data year of the valuation.
    for (auto *t : {&CategoryTable, &TypeTable, &ClassTable}) {
        *t = std::make_unique<orv::db::Table>();
        (*t)->setReadOnly(true);
    }
    CategoryTable->setTableName(QStringLiteral("STRUCCAT.DB"));
    TypeTable->setTableName(QStringLiteral("STRUTYPE.DB"));
    ClassTable->setTableName(QStringLiteral("STRUCLAS.DB"));

    if (FolderTable && FolderTable->active()) {
        // Without an open folder table m_hasClaim stays false, and beforePrint skips the claim
        // lookup instead of searching for the default id 0.
        m_hasClaim = true;
        m_claimId = FolderTable->fieldByName(QStringLiteral("ClaimId"))->asInteger();
    }
    if (ValueTable && ValueTable->active()) {
        // Folder and key stay fixed for the life of the dialog, while beforePrint reads category,
        // type and class from the row that is current at print time; the value table therefore has
        // to stay on the same row.
        m_claimFolder = ValueTable->databaseName();
        m_key = ValueTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    }

    connect(OKBtn, &QPushButton::clicked, this, [this] {
        try {
            OKBtnClick();
        } catch (const orv::Exception &e) {
            // A silent error follows a failed safe operation that has shown its own message. After
            // an exception the done() in OKBtnClick is not reached, so the dialog stays open for
            // another try.
            if (!e.isSilent())
                orv::Messages().showException(e.message());
        }
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelpTopic(property("helpContext").toInt()); });
}

TValuationReportForm::~TValuationReportForm()
{
    // A destructor must not let an exception out. This run also covers a print that was broken off
    // by an exception before PrintReport reached its own afterPrint.
    orv::IgnoringFailures([this] { afterPrint(); });
}

int TValuationReportForm::Run()
{
    // Stays false without an engine or when the query fails, and then Trade is disabled.
    bool trade = false;
    // The wizard's engine is pointed at the valuation already; re-pointing it here would
    // repeat its notice of a year without cost data.
    if (VCostForm1)
        orv::IgnoringFailures([&] { trade = VCostForm1->HasTradeBreakdown(); });
    RB_Trade->setEnabled(trade);
    return orv::controls::ShowModal(*this);
}

int TValuationReportForm::ChosenKind() const
{
    if (RB_Summary->isChecked())
        return 0;
    // The enabled test matters because a checked button stays checked when it is disabled; such a
    // trade choice prints the detailed report, as does no choice at all.
    if (RB_Trade->isChecked() && RB_Trade->isEnabled())
        return 2;
    return 1;
}

void TValuationReportForm::OKBtnClick()
{
    // The kind is fixed before the report starts, because beforePrint, fillRows and PrintReport
    // read m_kind rather than the buttons.
    m_kind = ChosenKind();
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
    done(orv::mrOk);
}

QString TValuationReportForm::lookupDescription(orv::db::Table &table, const QString &fields, const QVariantList &values)
{
    // An inactive table counts as no match: beforePrint leaves a description table closed when the
    // year does not have it.
    if (!table.active() || !table.locate(fields, values))
        return QString();
    return table.fieldByName(QStringLiteral("Description"))->asString();
}

void TValuationReportForm::fillRows()
{
    TVCostForm1 &e = **m_engine;
    const TVCostForm1::RowReadScope reads(e);
    std::vector<ValuationComponentLine> lines;
    if (m_kind == 2) {
        const int trades = e.OpenTradeBreakdown();
        for (int i = 1; i <= trades; ++i)
            lines.push_back({e.GetTradeSpecifierText(i), e.GetTradeDescription(i), e.GetTradeCostText(i)});
    } else {
        const int rows = e.GetComponentRowCount();
        // Positions count from 1. Components without cost are left out, so costs of 1200, 0 and
        // 300 give two lines; a negative cost is kept, since only exactly 0 is skipped.
        for (int n = 1; n <= rows; ++n)
            if (e.GetComponentCostByPos(n) != 0)
                lines.push_back({e.GetComponentNameByPos(n), e.GetComponentTextByPos(n), e.GetComponentCostTextByPos(n)});
    }
    FillValuationComponentRows(*ReportTempTable, lines);
}

bool TValuationReportForm::beforePrint(ReportCanvas &r)
{
    m_prepared = false;
    if (!ValueTable || !ValueTable->active())
        return false;
    try {
        m_engine = std::make_unique<VCostEngineUse>();
        TVCostForm1 &e = **m_engine;
        // The engine is cleared first and then pointed at the folder and key, because the
        // component rows, the area mode and the page head below are read from it.
        e.Reset();
        e.SetDatabaseName(m_claimFolder);
        e.SetDatabasekey(m_key);
        const int category = ValueTable->fieldByName(QStringLiteral("Category"))->asInteger();
        const int type = ValueTable->fieldByName(QStringLiteral("Type"))->asInteger();
        const int cls = ValueTable->fieldByName(QStringLiteral("Class"))->asInteger();
        const QString costData = MakeClaimsRootPath(valueText("DataYear"));

        ClaimsTable->setDatabaseName(DataRoot());
        AbortIfFailed(SafeOpen(ClaimsTable.get(), kMsgId));
        // A claim that is not in the table prints empty claim fields, never another
        // claim's.
        const bool claimFound =
            m_hasClaim && ClaimsTable->locate(QStringLiteral("ClaimId"), {m_claimId});
        RptXXXTable->setDatabaseName(m_claimFolder);
        AbortIfFailed(SafeOpen(RptXXXTable.get(), kMsgId));
        ReportTempTable->setDatabaseName(m_claimFolder);
        AbortIfFailed(SafeOpen(ReportTempTable.get(), kMsgId));
        QString categoryText, classText;
        for (orv::db::Table *t : {CategoryTable.get(), TypeTable.get(), ClassTable.get()}) {
            t->setDatabaseName(costData);
            // A year without one of these tables prints the description empty.
            if (t->exists())
                AbortIfFailed(SafeOpen(t, kMsgId));
        }
        categoryText = lookupDescription(*CategoryTable, QStringLiteral("CategoryIndex"), {category});
        classText = lookupDescription(*ClassTable, QStringLiteral("CategoryIndex;TypeIndex;ClassIndex"), {category, type, cls});

        // Needs the engine pointed at the valuation and ReportTempTable open, so it comes after
        // both.
        fillRows();

        // Takes the wanted margin unless the device needs more: with a minimum of 0.9 on the left,
        // 0.75 becomes 0.9, while a minimum of 0.25 leaves it at 0.75.
        auto margin = [](double wanted, double minimum) { return std::max(wanted, minimum); };
        const QMarginsF minimum = r.minimumMargins();
        r.setMargins(margin(0.75, minimum.left()), margin(0.75, minimum.top()), margin(0.75, minimum.right()),
                     margin(1.25, minimum.bottom()));

        m_head = std::make_unique<ValuationReportHead>(
            ReadValuationReportHead(*ValueTable, claimFound ? ClaimsTable.get() : nullptr, e, m_kind != 0));
        static const char *const titles[] = {"Building Valuation Summary Report", "Building Valuation Report",
                                             "Building Valuation Trade Report"};
        // The titles stand in the order of ChosenKind's results 0, 1 and 2; the clamp keeps the
        // index inside the array.
        m_head->title = QLatin1String(titles[std::clamp(m_kind, 0, 2)]);
        // The label and the area text switch together on this flag, so that a unit's average is
        // not read as the area of the building.
        const bool perUnit = e.GetAreaIsPerUnit();
        m_head->building = {
            {QStringLiteral("Category:"), categoryText, QStringLiteral("Stories:"), valueText("Building Stories")},
            {QStringLiteral("Type:"), classText == QLatin1String("All") ? QString() : classText,
             QStringLiteral("Year Built:"), valueText("Building Year Built")},
            {perUnit ? QStringLiteral("Average Unit Area:") : QStringLiteral("Area:"),
             ValuationAreaText(*ValueTable, perUnit), QStringLiteral("Economic Age:"), valueText("Building Economic Age")}};
        m_head->buildingTabs = {1.5, 2.5, 1.5, 1.5};
        // Set last, so that an exception above leaves it false and PrintReport prints no body.
        m_prepared = true;
    } catch (const std::exception &) {
        // A failed table operation has shown its own message first. Rows of an earlier
        // print (perhaps another valuation's) must not print: the report stays empty.
        orv::Messages().messageDlg(QStringLiteral("Unexpected exception in TValuationReportForm.ReportSystem1BeforePrint"),
                                   orv::MsgDlgType::Error, orv::mbOK);
    }
    return m_prepared;
}

void TValuationReportForm::afterPrint()
{
    // Runs after a print, also when its preparation failed halfway, and again from the destructor,
    // so tables may be closed already or never have been opened.
    for (orv::db::Table *t : {ReportTempTable.get(), ClaimsTable.get(), CategoryTable.get(), ClassTable.get(),
                              TypeTable.get(), RptXXXTable.get()})
        SafeClose(t, kMsgId);
    m_engine.reset();
    m_head.reset();
}

void TValuationReportForm::PrintReport(ReportCanvas &r)
{
    // m_prepared is left as it is by the cleanup, which lets a caller ask Prepared() once the
    // report is done.
    if (beforePrint(r)) {
        ValuationReportBody body;
        body.kind = static_cast<ValuationReportKind>(m_kind);
        body.insuranceValues = InsuranceValuesCheckBox->isChecked();
        body.footerTop = kFooterTop;
        body.groupFooterBand.minHeight = 3.0;
        body.groupFailure = QStringLiteral("Unexpected exception in TValuationReportForm.ReportShell1GroupBefore");
        body.detailFailure = QStringLiteral("Unexpected exception in TValuationReportForm.ReportShell1DetailBefore");
        body.components = ReportTempTable.get();
        body.additions = RptXXXTable.get();
        body.itemNumber = &m_itemNumber;
        // These callbacks read m_head, which stays valid because afterPrint resets it only after
        // the body has returned.
        body.reportHeader = [this](ReportCanvas &rc) { PrintValuationPageHeader(rc, *m_head, false); };
        body.pageHeader = [this](ReportCanvas &rc) { PrintValuationPageHeader(rc, *m_head, true); };
        PrintValuationReportBody(r, **m_engine, body);
    }
    afterPrint();
}
