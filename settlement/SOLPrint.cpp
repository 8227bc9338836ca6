/*
 * Connects the statement-of-loss layout to a print run. BeginPrint opens the claim's coverage and
 * SOL tables and builds the headings object and the layout on top of them. The body, header and
 * footer calls then pass straight through to that layout, and EndPrint takes everything down
 * again. Before BeginPrint and after EndPrint there is no layout, and the three print calls do
 * nothing.
 */
#include "settlement/SOLPrint.h"

#include "claims/ClaimScreenSupport.h"
#include "estimate/ClaimFigures.h"
#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "settlement/SOLFigures.h"
#include "settlement/SOLLayout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kMsgId = 999;
}

TForm_SOLPrint::TForm_SOLPrint(QWidget *parent) : TForm_ORVPrint(parent)
{
    setObjectName(QStringLiteral("Form_SOLPrint"));
    setWindowTitle(QStringLiteral("Statement of Loss"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("No Options for Statement of Loss Printing"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Highlight);
    label->setForegroundRole(QPalette::HighlightedText);
    layout->addWidget(label);
    layout->addStretch();
}

TForm_SOLPrint::~TForm_SOLPrint()
{
    // EndPrint can throw when a table fails to close, and an exception that leaves a destructor
    // ends the program, so it is stopped here.
    try {
        EndPrint();
    } catch (const orv::Exception &) {
    }
}

void TForm_SOLPrint::BeginPrint()
{
    const QString claimDir = GetClaimDir();
    for (const char *mask : {"coverage.*", "sol.*"})
        CopyEmptyClaimComponent(claimDir, QLatin1String(mask));
    CoverageTable = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Coverage.db"));
    SOLTbl = std::make_unique<orv::db::Table>(claimDir, SOLTableName());
    AbortIfFailed(SafeOpen(CoverageTable.get(), kMsgId));
    AbortIfFailed(SafeOpen(SOLTbl.get(), kMsgId));
    NoEstimates = !orv::db::tableExists(claimDir, QStringLiteral("estimate.db"));
    m_estimates = std::make_unique<TSOLEstimates>(CoverageTable.get(), NoEstimates);
    // The layout keeps bare pointers to the SOL table and to m_estimates, so both must exist
    // before it and outlast it.
    m_layout = std::make_unique<TSOLPrintLayout>(SOLTbl.get(), m_estimates.get());
    ApplyClaimCoverages();
    HelpContext = ScreenHelpTopic(QStringLiteral("Statement of Loss Gen"));
}

void TForm_SOLPrint::EndPrint()
{
    m_layout.reset();
    m_estimates.reset();
    bool failed = false;
    // SafeClose stands to the left of ||, so the second table is closed even when the first one
    // failed. The failure is raised only after both are released.
    for (auto *table : {&SOLTbl, &CoverageTable}) {
        if (*table)
            failed = SafeClose(table->get(), kMsgId) || failed;
        table->reset();
    }
    AbortIfFailed(failed);
}

void TForm_SOLPrint::Print(orv::report::ReportCanvas &report)
{
    if (m_layout)
        m_layout->PrintBody(report);
}

void TForm_SOLPrint::PrintFooter(orv::report::ReportCanvas &report)
{
    if (m_layout)
        m_layout->PrintFooter(report);
}

void TForm_SOLPrint::PrintHeader(orv::report::ReportCanvas &report)
{
    if (m_layout)
        m_layout->PrintHeader(report);
}

void RegisterSOLPrintItem()
{
    RegisterPrintItemClass(ptStatementOfLoss, {QStringLiteral("TForm_SOLPrint"),
                                               [](const TSourceIdent &) { return std::make_unique<TForm_SOLPrint>(); },
                                               {}});
}
