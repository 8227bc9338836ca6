/*
 * Builds and runs the modal subtotal pages, with a shared base and the page for the breakout
 * itself. A factory constructs the page and then calls Prepare, which opens SubEst.db, picks the
 * contractor or the own layout, retotals the estimate and calls the subclass's Fill. Fill brings
 * the sub-estimate row up to date and sends its figures through showWalk or the contractor
 * routine. Closing the dialog or destroying it leads to FormClose, which does its work once.
 */
#include "totals/TMpage.h"

#include "appcore/Edition.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "totals/TotalPageServices.h"
#include "totals/Tpage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMsgId = 999;
} // namespace

// Only makes the widgets and the unopened table. Data work waits for Prepare, because Fill is pure
// virtual here and cannot be reached from a base constructor.
TBreakoutTotalPage::TBreakoutTotalPage(TPFTotalPage *owner, int type)
    : QDialog(owner), m_owner(owner), m_type(type), m_frame(nullptr)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *gridPanel = new QWidget(this);
    gridPanel->setObjectName(QStringLiteral("Panel1"));
    auto *gridLayout = new QVBoxLayout(gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    TPage = new orv::controls::TMagicStringGrid(gridPanel);
    TPage->setObjectName(QStringLiteral("TPage"));
    TPage->SetOptions(orv::controls::goDrawFocusSelected | orv::controls::goRowSelect);
    gridLayout->addWidget(TPage);
    layout->addWidget(gridPanel, 1);
    auto *buttonPanel = new QWidget(this);
    buttonPanel->setObjectName(QStringLiteral("Panel2"));
    auto *buttons = new QHBoxLayout(buttonPanel);
    buttons->addStretch();
    BB_Done = new QPushButton(QStringLiteral("Close"), buttonPanel);
    BB_Done->setObjectName(QStringLiteral("BB_Done"));
    BB_Done->setToolTip(QStringLiteral("Accept Current Data And Exit"));
    buttons->addWidget(BB_Done);
    layout->addWidget(buttonPanel);
    connect(BB_Done, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    // Fifteen row heights cover the heading row and the 14 rows of the longest layout; the width
    // is 524 design pixels.
    resize(ScaleX(4 * 86 + 180), 15 * TotalRowHeight(*TPage) + ScaleY(60));

    // Kept as a member because TTotalGridFrame::Lay passes the font's address to the cell formats.
    m_font = font();
    // The frame starts on a null grid in the initializer list, since TPage does not exist until
    // the constructor body has made it.
    m_frame = TTotalGridFrame(TPage);
    m_frame.Prepare();
    SubEstTable = new orv::db::Table(this);
    SubEstTable->setObjectName(QStringLiteral("SubEstTable"));
}

// Covers a page that never went through done(). The grid is a child widget and still exists here,
// so its format pointers can be cleared before m_frame frees the formats. Failures are held back
// because an exception leaving a destructor ends the program.
TBreakoutTotalPage::~TBreakoutTotalPage()
{
    orv::IgnoringFailures([this] { FormClose(); });
}

// A longer name is cut, so "Hurricane" becomes "Hurrican"; a missing field gives an empty string.
QString TBreakoutTotalPage::ShortBreakoutName()
{
    return EstimateRowText("ClmBrkOut").left(8);
}

// The order matters: the layout flags come first because the captions depend on them, and the grid
// is laid before Fill writes to its rows.
void TBreakoutTotalPage::Prepare()
{
    m_contents = !IsNotContentsEstimate();
    const ContractorTotalPages *contractor = GetContractorTotalPages();
    // Limited to type 1, as the registration holds no routines for the other page. Both pointers
    // are checked because a registration may be partly filled.
    m_contractor = m_type == 1 && contractor && contractor->buildMoldTotalPage && contractor->calcMoldTradeOP;
    // Without the file the table stays inactive, and Fill returns at once with only the captions
    // showing.
    if (orv::db::tableExists(GetClaimDir(), QStringLiteral("SubEst.db"))) {
        SubEstTable->setDatabaseName(EstimateTable->databaseName());
        SubEstTable->setTableName(QStringLiteral("SubEst.db"));
        AbortIfFailed(SafeOpen(SubEstTable, kMsgId));
        const int estimateId = EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        // For estimate 12 and the breakout page this gives "(EstimateID = 12) and (SubEstimateType
        // = 1 )", leaving that estimate's row of the wanted type.
        SubEstTable->setFilter(QStringLiteral("(EstimateID = %1) and (SubEstimateType = %2 )").arg(estimateId).arg(m_type));
        SubEstTable->setFiltered(true);
        if (!SubEstTable->isEmpty())
            SubEstTable->first();
    }
    if (m_contractor) {
        // The cast holds because m_contractor requires type 1, which only the TPFMTotalPage
        // constructor passes.
        contractor->buildMoldTotalPage(static_cast<TPFMTotalPage *>(this), Layout());
        m_frame.FitColumns(200, 200, 0, 0);
    } else {
        layOutOwn();
        m_frame.FitColumns(258, 86, 86, 86);
    }
    // Runs ahead of Fill so that the sums taken there start from a retotalled estimate.
    RetotalEstimate();
    Fill();
    // A failed help lookup must not stop the page from opening; m_helpContext then keeps its 0.
    orv::IgnoringFailures([this] {
        m_helpContext = GetHelpTopic(m_contractor ? QStringLiteral("Total Page Contractor")
                                                  : QStringLiteral("Total Page KVW"));
    });
    setProperty("HelpContext", m_helpContext);
}

void TBreakoutTotalPage::LayGrid(const QStringList &headings, const QStringList &captions)
{
    m_frame.Lay(headings, captions, m_font);
}

// The captions must keep the row numbers used by showWalk: the closing total is row 14 normally
// and row 13 in contents, which has no additional items row.
void TBreakoutTotalPage::layOutOwn()
{
    const QString b = ShortBreakoutName();
    // With a breakout named "Mold", type 1 rows read "Mold Item Totals" and type 2 rows "Non-Mold
    // Item Totals".
    const QString p = m_type == 2 ? QStringLiteral("Non-") + b : b;
    const QStringList headings = {QStringLiteral("Description"), QStringLiteral("RCV"), QStringLiteral("Depreciation"),
                                  QStringLiteral("ACV")};
    if (!m_contents)
        LayGrid(headings, {p + QStringLiteral(" Item Totals"), {}, QStringLiteral("Less Excluded O&&P Trade(s)"),
                           QStringLiteral("Subtotal for O&&P Calculation"), QStringLiteral("Gen. Contractor Overhead"),
                           QStringLiteral("Gen. Contractor Profit"), QStringLiteral("Plus Excluded O&&P Trade(s)"), {},
                           p + QStringLiteral(" Totals With O&&P"), {}, QStringLiteral("Additional Items Totals"),
                           QStringLiteral("Applicable Sales Tax"), {}, p + QStringLiteral(" Estimate Totals")});
    else
        LayGrid(headings, {p + QStringLiteral(" Totals"), {}, QStringLiteral("Less Excluded O&&P Categories"),
                           QStringLiteral("Subtotal for O&&P"), QStringLiteral("Gen. Contractor Overhead"),
                           QStringLiteral("Gen. Contractor Profit"), QStringLiteral("Plus Excluded O&&P Categories"), {},
                           p + QStringLiteral(" Totals with O&&P"), {}, QStringLiteral("Applicable Sales Tax"), {},
                           p + QStringLiteral(" Estimate SubTotals"), {}});
}

// `items` is passed apart from `groups` because the non-breakout page may work out its items
// itself instead of taking them from the row.
void TBreakoutTotalPage::showWalk(const TTotalFigures &items, const TTotalGroups &groups, const TTotalFigures &excluded)
{
    ShowTotalRow(TPage, 1, items);
    ShowTotalRow(TPage, 3, m_contents ? excluded : -excluded);
    ShowTotalRow(TPage, 4, items - excluded);
    ShowTotalRow(TPage, 5, groups.overhead);
    ShowTotalRow(TPage, 6, groups.profit);
    ShowTotalRow(TPage, 7, excluded);
    // Built on the full items, so the excluded trades are counted once: items 500, excluded 100,
    // overhead 40 and profit 40 give 580 in row 9, though row 4 shows 400.
    TTotalFigures total = items + groups.overhead + groups.profit;
    ShowTotalRow(TPage, 9, total);
    if (!m_contents) {
        ShowTotalRow(TPage, 11, groups.addons);
        total += groups.addons;
        ShowTotalRow(TPage, 12, groups.salesTax);
        total += groups.salesTax;
        ShowTotalRow(TPage, 14, total);
    } else {
        ShowTotalRow(TPage, 11, groups.salesTax);
        total += groups.salesTax;
        ShowTotalRow(TPage, 13, total);
    }
}

void TBreakoutTotalPage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs on each show event. Row heights are set here, after Prepare has fixed the row count, and
// the page is placed 8 pixels in from the corner of the owner's grid.
void TBreakoutTotalPage::FormShow()
{
    DisableSystemClose(this);
    m_frame.SetRowHeights();
    if (m_owner)
        move(m_owner->TPage->mapToGlobal(QPoint(0, 0)) + QPoint(8, 8));
}

// The dialog is finished first, so trouble in the clean-up cannot keep it open. Afterwards the
// formats are gone and the table is closed, so a page serves for one showing.
void TBreakoutTotalPage::done(int result)
{
    QDialog::done(result);
    orv::Quietly([this] { FormClose(); });
}

void TBreakoutTotalPage::FormClose()
{
    if (m_closed)
        return;
    // Set before the work, so that if closing the table aborts, the destructor's call does not try
    // again.
    m_closed = true;
    m_frame.FreeFormats();
    if (SubEstTable->active())
        AbortIfFailed(SafeClose(SubEstTable, kMsgId));
}

// ---------------------------------------------------------------- the breakout

TPFMTotalPage *TPFMTotalPage::CreateForTotalPage(TPFTotalPage *owner)
{
    // The constructor is protected, which rules out make_unique. The holder deletes the page if
    // Prepare throws; after release the page belongs to its Qt parent.
    auto page = std::unique_ptr<TPFMTotalPage>(new TPFMTotalPage(owner));
    page->Prepare();
    return page.release();
}

TPFMTotalPage::TPFMTotalPage(TPFTotalPage *owner) : TBreakoutTotalPage(owner, 1)
{
    setObjectName(QStringLiteral("TPFMTotalPage"));
    setWindowTitle(QStringLiteral("Claim BreakOut Subtotals"));
}

// The breakout's totals are gathered first, RetotalSubEstimate works from them, and the refresh
// lets SubEstTable see the new row before it is read.
void TPFMTotalPage::Fill()
{
    if (!SubEstTable->active())
        return;
    const auto mold = std::make_unique<TKVWEstimate>(EstimateTable, mmMold);
    RetotalSubEstimate(1, mold.get());
    SubEstTable->refresh();
    if (!SubEstTable->isEmpty())
        SubEstTable->first();
    // Leaves before Trades.db is opened below, since the contractor routine opens and closes its
    // own table.
    if (m_contractor)
        return GetContractorTotalPages()->calcMoldTradeOP(this, mold.get(), SubEstTable);
    orv::db::Table trades(EstimateTable->databaseName(), QStringLiteral("Trades.db"));
    AbortIfFailed(SafeOpen(&trades, kMsgId));
    TTotalFigures excluded;
    SumTradeTotals(excluded.rcv, excluded.rec, excluded.non, excluded.acv, true, &trades, -1, mold.get());
    const TTotalGroups groups = ReadTotalGroups(SubEstTable);
    showWalk(groups.items, groups, excluded);
    AbortIfFailed(SafeClose(&trades, kMsgId));
}
