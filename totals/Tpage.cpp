/*
 * Builds the estimate's total page and fills its grid from the open estimate row and the excluded
 * trades in Trades.db. The constructor makes the widgets, puts EstimateTable in edit, picks the
 * building, contents or contractor layout, then retotals and fills. Buttons, double-clicks and the
 * space bar all end in the same click handlers; those that can change amounts retotal the estimate
 * and refill the grid afterwards. Grid rows are fixed numbers shared by the caption lists,
 * FillTotalPage and TPageDblClick, so these three must change together. Closing posts the estimate
 * row once.
 */
#include "totals/Tpage.h"

#include "appcore/Edition.h"
#include "areas/MTCom1.h"
#include "controls/ModalRunner.h"
#include "estimate/ClaimFigures.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimatesettings/Opcalc.h"
#include "estimatesettings/Addons.h"
#include "estimatesettings/TotalPageDialogs.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "totals/TMpage.h"
#include "totals/TNpage.h"
#include "totals/TotalPageServices.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

using orv::controls::TMagicStringGrid;

namespace {

constexpr int kMsgId = 999;
// Step minus width leaves the 2-pixel gap between buttons; PlaceButtons uses only that difference,
// because real button widths follow their captions.
constexpr int kButtonStep = 46;
constexpr int kButtonWidth = 44;
constexpr int kButtonHeight = 40;

// The topic starts as the default and is replaced only when the lookup succeeds, so a failing
// lookup still leaves the page with a usable help topic.
int helpTopic(const char *screen)
{
    int topic = kDefaultHelpTopic;
    orv::IgnoringFailures([&] { topic = GetHelpTopic(QLatin1String(screen)); });
    return topic;
}

// The column headed "Difference" carries depreciation, the middle figure that ShowTotalRow writes.
const QStringList kHeadings = {QStringLiteral("Description"), QStringLiteral("RCV"), QStringLiteral("Difference"),
                               QStringLiteral("ACV")};

} // namespace

// ---------------------------------------------------------------- the fill

void FillTotalPage(TPFTotalPage *page)
{
    // Without a page or an active estimate the grid keeps whatever it showed before; no error is
    // raised.
    if (!page || !EstimateTable || !EstimateTable->active())
        return;
    // The contractor layout has its own rows, so its registered function does the whole fill and
    // receives the same salvage, deductible and removal amounts that the code below would use.
    if (page->IsContractorLayout()) {
        if (const ContractorTotalPages *contractor = GetContractorTotalPages(); contractor && contractor->calcTradeOP)
            contractor->calcTradeOP(page, page->Salvage(), page->Deductible(), page->RemovalProtection());
        return;
    }
    // Opened before the first cell is written, so a failed open aborts with the old figures still
    // complete in the grid.
    orv::db::Table trades(EstimateTable->databaseName(), QStringLiteral("Trades.db"));
    AbortIfFailed(SafeOpen(&trades, kMsgId));
    TTotalFigures excluded;
    SumEstimateTradeTotals(excluded.rcv, excluded.rec, excluded.non, excluded.acv, true, &trades, -1);

    TMagicStringGrid *grid = page->TPage;
    const auto [items, overhead, profit, addons, salesTax] = ReadTotalGroups(EstimateTable);
    const double salvage = page->Salvage();
    const double deductible = page->Deductible();
    const double rp = page->RemovalProtection();

    ShowTotalRow(grid, 1, items);
    // The excluded trades come off in row 3 and go back on in row 7, so they cancel and never
    // enter the running total. With items 1000, excluded 200, overhead 80 and profit 80, row 4
    // shows 800 and row 9 shows 1160.
    TTotalFigures total = items + overhead + profit;
    int finalRow;
    if (!page->IsContentsLayout()) {
        ShowTotalRow(grid, 3, -excluded);
        ShowTotalRow(grid, 4, items - excluded);
        ShowTotalRow(grid, 5, overhead);
        ShowTotalRow(grid, 6, profit);
        ShowTotalRow(grid, 7, excluded);
        ShowTotalRow(grid, 9, total);
        ShowTotalRow(grid, 11, addons);
        total += addons;
        ShowTotalRow(grid, 12, salesTax);
        total += salesTax;
        ShowTotalRow(grid, 14, total);
        finalRow = 20;
        // Lay has already put the building caption here; each fill writes it again because only
        // this step tells an APS estimate from other non-contents estimates.
        grid->SetCell(0, finalRow, IsAPSEstimate() ? QStringLiteral("APS FINAL TOTALS")
                                                   : QStringLiteral("BUILDING FINAL TOTALS"));
    } else {
        // The excluded categories show as they are, not taken off.
        ShowTotalRow(grid, 3, excluded);
        ShowTotalRow(grid, 4, items - excluded);
        // Overhead and profit rows lose both caption and figures when their RCV is not above zero.
        // This is display only: total already holds both amounts.
        ShowTotalRowOrBlank(grid, 5, overhead.rcv > 0, QStringLiteral("General Contractor's Overhead"), overhead);
        ShowTotalRowOrBlank(grid, 6, profit.rcv > 0, QStringLiteral("General Contractor's Profit"), profit);
        ShowTotalRow(grid, 7, excluded);
        ShowTotalRowOrBlank(grid, 9, overhead.rcv + profit.rcv != 0, QStringLiteral("Contents Estimate with O&&P"), total);
        // This layout has no add-ons row, and the add-ons group is not part of its total; only
        // sales tax is added to items, overhead and profit.
        ShowTotalRow(grid, 11, salesTax);
        total += salesTax;
        ShowTotalRow(grid, 13, total);
        finalRow = 19;
        grid->SetCell(0, finalRow, QStringLiteral("CONTENTS FINAL TOTALS"));
    }
    // Salvage, deductible and removal sit in the three rows that start four above the final one:
    // 16, 17 and 18 for a building, 15, 16 and 17 for contents.
    const int salvageRow = finalRow - 4;
    ShowTotalRowNoDep(grid, salvageRow, -salvage, -salvage);
    ShowTotalRowNoDep(grid, salvageRow + 1, -deductible, -deductible);
    ShowTotalRowNoDep(grid, salvageRow + 2, rp, rp);
    // The salvage may take the totals below zero; only the deductible is floored.
    double finalRcv = total.rcv - salvage - deductible;
    double finalAcv = total.acv - salvage - deductible;
    // The floor applies to what is left after salvage and deductible together, and removal
    // protection is added after it, so that payment is never eaten by the deductible. With a total
    // of 1000, salvage 200, deductible 1500 and protection 300, the difference of -700 becomes 0
    // and the row shows 300.
    if (finalRcv < 0)
        finalRcv = 0;
    if (finalAcv < 0)
        finalAcv = 0;
    // Depreciation is shown unreduced, so in this row RCV less depreciation need not equal ACV.
    // With RCV 1000, depreciation 200, ACV 800 and a deductible of 900, the row reads 100, 200 and
    // 0.
    ShowTotalRow(grid, finalRow, finalRcv + rp, total.dep(), finalAcv + rp);
    AbortIfFailed(SafeClose(&trades, kMsgId));
}

// ---------------------------------------------------------------- the page

TPFTotalPage *TPFTotalPage::CreateForEstimate(QWidget *owner, bool readOnly)
{
    return new TPFTotalPage(owner, readOnly);
}

// The order matters: the grid must exist before the frame wraps it, the layout flags must be set
// before layOut chooses by them, and the captions must be laid before the first fill writes
// figures beside them.
TPFTotalPage::TPFTotalPage(QWidget *owner, bool readOnly)
    : TOrvaneReportForm(owner), m_readOnly(readOnly), m_frame(nullptr)
{
    setObjectName(QStringLiteral("TPFTotalPage"));
    m_boldFont = font();
    m_boldFont.setBold(true);
    buildScreen();
    // The frame was started on a null grid because TPage is made only in buildScreen; it is
    // replaced here before any format has been created.
    m_frame = TTotalGridFrame(TPage);
    m_frame.Prepare();
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
    GetCurrentCoverageTerms(m_coverageApplies, m_coverageLimit, m_coverageDeductible);
    m_flood = IsFloodPolicy();
    m_contents = !IsNotContentsEstimate();
    const ContractorTotalPages *contractor = GetContractorTotalPages();
    // True only when both contractor functions are registered. layOut relies on this when it calls
    // buildTotalPage without testing the pointer again.
    m_contractor = contractor && contractor->buildTotalPage && contractor->calcTradeOP;
    layOut();
    retotalAndFill();
    if (!m_contractor) {
        SBSalvage->setVisible(true);
        if (!m_contents)
            SBremprot->setVisible(true);
    }
    // Set after layout and first fill, because AuditReviewOnShow does nothing while this is false.
    m_created = true;
    if (m_contractor)
        m_helpContext = helpTopic(m_contents ? "Inventory_Summary_Screen" : "Total Page Contractor");
    else
        m_helpContext = helpTopic(m_contents ? "Inventory_Summary_Screen" : "Total Page KVW");
    setProperty("HelpContext", m_helpContext);
    setBReadOnly(readOnly);
}

TPFTotalPage::~TPFTotalPage()
{
    // FormClose can throw when the post fails, and an exception must not leave a destructor. If
    // the page was already closed, the call returns at once.
    orv::IgnoringFailures([this] { FormClose(); });
}

void TPFTotalPage::PrintDocument()
{
    // The total page prints with the estimate report.
}

void TPFTotalPage::buildScreen()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1);
    // The captions stand where the tool glyphs would; a button is as wide as its caption
    // needs.
    int buttonsHeight = 0;
    // Makes a button hidden at the top left; PlaceButtons later gives it its position and shows
    // it. The tallest button seen so far is recorded, so the panel height can be set after the
    // last one is made.
    auto button = [this, &buttonsHeight](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, Panel1);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        PlaceScaled(b, 2, 2, kButtonWidth, kButtonHeight);
        b->move(ScaleX(2), ScaleY(2));
        buttonsHeight = std::max(buttonsHeight, b->height());
        b->setVisible(false);
        return b;
    };
    SBOandP = button("SBOandP", QStringLiteral("O && P"), QStringLiteral("Overhead / Profit Workscreen"));
    SBAddons = button("SBAddons", QStringLiteral("Add-ons"), QStringLiteral("Additional Items Workscreen"));
    SBSalesTax = button("SBSalesTax", QStringLiteral("Sales Tax"), QStringLiteral("Sales Tax Workscreen"));
    SBDeductible = button("SBDeductible", QStringLiteral("Deductible"), QStringLiteral("Enter Deductible Override"));
    SBNotes = button("SBNotes", QStringLiteral("Notes"), QStringLiteral("Total Page Notes"));
    SBSalvage = button("SBSalvage", QStringLiteral("Salvage"), QStringLiteral("Enter Salvage Override"));
    SBremprot = button("SBremprot", QStringLiteral("Protect"), QStringLiteral("Removal / Protection Payments"));
    SBHaggle = button("SBHaggle", QStringLiteral("Haggle"), QStringLiteral("Estimate Summary"));
    SB_MTJobCst = button("SB_MTJobCst", QStringLiteral("Job Cost"), QString());
    SBPayments = button("SBPayments", QStringLiteral("Payments"), QStringLiteral("Item payments"));
    SBMold = button("SBMold", QStringLiteral("BrkOut"), QString());
    SBNmold = button("SBNmold", QStringLiteral("NonBOut"), QString());
    Btn_Audit = button("Btn_Audit", QStringLiteral("Audit"), QStringLiteral("Estimate Audit"));
    HelpBtn = button("HelpBtn", QStringLiteral("Help"), QStringLiteral("Total Page Help"));
    SBNotused = button("SBNotused", QStringLiteral("Non-Ded"), QStringLiteral("Non-Deductible Items"));

    // The tallest button plus 2 pixels above and 2 below, scaled.
    Panel1->setFixedHeight(buttonsHeight + ScaleY(4));
    connect(SBOandP, &QPushButton::clicked, this, &TPFTotalPage::SBOandPClick);
    connect(SBAddons, &QPushButton::clicked, this, &TPFTotalPage::SBAddonsClick);
    connect(SBSalesTax, &QPushButton::clicked, this, &TPFTotalPage::SBSalesTaxClick);
    connect(SBDeductible, &QPushButton::clicked, this, &TPFTotalPage::SBDeductibleClick);
    connect(SBNotes, &QPushButton::clicked, this, &TPFTotalPage::SBNotesClick);
    connect(SBSalvage, &QPushButton::clicked, this, &TPFTotalPage::SBSalvageClick);
    connect(SBremprot, &QPushButton::clicked, this, &TPFTotalPage::SBremprotClick);
    connect(SBNotused, &QPushButton::clicked, this, &TPFTotalPage::SBremprotClick);
    connect(SBHaggle, &QPushButton::clicked, this, &TPFTotalPage::SBHaggleClick);
    connect(SB_MTJobCst, &QPushButton::clicked, this, &TPFTotalPage::SB_MTJobCstClick);
    connect(SBPayments, &QPushButton::clicked, this, &TPFTotalPage::SBPaymentsClick);
    connect(SBMold, &QPushButton::clicked, this, &TPFTotalPage::SBMoldClick);
    connect(SBNmold, &QPushButton::clicked, this, &TPFTotalPage::SBNmoldClick);
    connect(Btn_Audit, &QPushButton::clicked, this, &TPFTotalPage::Btn_AuditClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TPFTotalPage::HelpBtnClick);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // The filter lets eventFilter refit the columns when this panel changes size; the one on TPage
    // below catches the space bar.
    Panel3->installEventFilter(this);
    auto *gridLayout = new QVBoxLayout(Panel3);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    TPage = new TMagicStringGrid(Panel3);
    TPage->setObjectName(QStringLiteral("TPage"));
    TPage->installEventFilter(this);
    gridLayout->addWidget(TPage);
    // The stretch of 1 gives the grid panel all the height that the button panel leaves.
    layout->addWidget(Panel3, 1);
    connect(TPage, &QTableWidget::cellDoubleClicked, this, [this] { TPageDblClick(); });
}

// Everything is hidden first, so a button missing from the order stays hidden and the method can
// be called again with another list. Captions must be final before the call, since each button's
// width decides where the next one starts.
void TPFTotalPage::PlaceButtons(const QList<QPushButton *> &order)
{
    for (QPushButton *b : {SBOandP, SBAddons, SBSalesTax, SBDeductible, SBNotes, SBSalvage, SBremprot, SBHaggle,
                           SB_MTJobCst, SBPayments, SBMold, SBNmold, Btn_Audit, HelpBtn, SBNotused})
        b->setVisible(false);
    int left = ScaleX(2);
    QWidget *previous = nullptr;
    for (QPushButton *b : order) {
        FitToText(b); // a caption given since ("Non-Ded" on "Add-ons")
        b->move(left, ScaleY(2));
        b->setVisible(true);
        // Advances by the button's real width plus the scaled gap. Unscaled, a 44-pixel button at
        // 2 puts the next one at 48, and a wider caption pushes the rest further right.
        left += b->width() + ScaleX(kButtonStep - kButtonWidth);
        if (previous)
            setTabOrder(previous, b);
        previous = b;
    }
    HelpBtn->setVisible(true);
    // FormResize uses this as the left limit of the help button when the page becomes narrow.
    m_helpLeftMost = left;
    // The page is never narrower than its buttons.
    Panel1->setMinimumWidth(left + HelpBtn->width() + ScaleX(kButtonStep - kButtonWidth));
    HelpBtn->move(std::max(left, Panel1->width() - HelpBtn->width() - ScaleX(kButtonStep - kButtonWidth)), ScaleY(2));
    if (previous)
        setTabOrder(previous, HelpBtn);
}

void TPFTotalPage::LayGrid(const QStringList &headings, const QStringList &captions)
{
    m_frame.Lay(headings, captions, m_boldFont);
}

void TPFTotalPage::layOut()
{
    // The estimate's own breakout name goes into both tooltips: a value of "Mold" gives "Mold
    // Subtotals" and "Non-Mold Subtotals".
    const QString breakout = EstimateRowText("ClmBrkOut");
    SBMold->setToolTip(breakout + QStringLiteral(" Subtotals"));
    SBNmold->setToolTip(QStringLiteral("Non-") + breakout + QStringLiteral(" Subtotals"));
    if (m_contractor)
        GetContractorTotalPages()->buildTotalPage(this, Layout());
    else if (m_contents)
        layOutContents();
    else
        layOutBuilding();
    // Applied after the layout has settled captions and visibility. FormResize follows because it
    // needs the help button's left limit that PlaceButtons has just set.
    ApplyReadOnly(m_readOnly);
    FormResize();
}

void TPFTotalPage::ApplyReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Walks every button on the panel, hidden ones included, so one shown later already has the
    // right state. Passing false enables them all again.
    for (QPushButton *b : Panel1->findChildren<QPushButton *>())
        b->setEnabled(!readOnly || b == Btn_Audit || b == SBMold || b == SBNmold);
}

void TPFTotalPage::layOutBuilding()
{
    // Without a flood policy the same button and the same amount are presented as non-deductible
    // items. This happens before PlaceButtons so that the button is fitted to its new caption.
    if (!m_flood) {
        SBremprot->setText(QStringLiteral("Non-Ded"));
        SBremprot->setToolTip(QStringLiteral("Non-Deductible Items"));
        SBremprot->setIcon(SBNotused->icon());
    }
    QList<QPushButton *> order = {SBOandP, SBAddons, SBSalesTax, SBDeductible, SBNotes, SBSalvage, SBremprot, SBHaggle};
    if (EstimateRowFlag("TrackMold"))
        order << SBMold << SBNmold;
    order << Btn_Audit;
    PlaceButtons(order);
    // A caption's position is its grid row: the first is row 1, and the empty ones hold the spacer
    // rows. Inserting or removing one shifts every row below it, away from the numbers in
    // FillTotalPage and TPageDblClick.
    LayGrid(kHeadings,
            {QStringLiteral("Repair Item Totals"), {}, QStringLiteral("Less Excluded O&&P Trade(s)"),
             QStringLiteral("Subtotal for O&&P Calculation"), QStringLiteral("General Contractor Overhead"),
             QStringLiteral("General Contractor Profit"), QStringLiteral("Plus Excluded O&&P Trade(s)"), {},
             QStringLiteral("Estimate Totals With O&&P"), {}, QStringLiteral("Additional Items Totals"),
             QStringLiteral("Applicable Sales Tax"), {}, QStringLiteral("Estimate Grand Totals"), {},
             QStringLiteral("Less Salvage"), QStringLiteral("Less Deductible"),
             m_flood ? QStringLiteral("Plus Removal / Protection") : QStringLiteral("Plus Non-Deductible Items"), {},
             QStringLiteral("BUILDING FINAL TOTALS")});
}

void TPFTotalPage::layOutContents()
{
    // The add-ons button stands for removal and protection here.
    if (m_flood) {
        SBAddons->setText(QStringLiteral("Protect"));
        SBAddons->setToolTip(QStringLiteral("Removal / Protection Payments"));
        SBAddons->setIcon(SBremprot->icon());
    } else {
        SBAddons->setText(QStringLiteral("Non-Ded"));
        SBAddons->setToolTip(QStringLiteral("Non-Deductible Items"));
        SBAddons->setIcon(SBNotused->icon());
    }
    SBNotes->setToolTip(QStringLiteral("Summary Notes"));
    // The removal button itself is left out and so stays hidden; the relabelled add-ons button
    // takes its place.
    QList<QPushButton *> order = {SBOandP, SBSalesTax, SBSalvage, SBDeductible, SBAddons, SBPayments, SBNotes};
    if (EstimateRowFlag("TrackMold"))
        order << SBMold << SBNmold;
    order << Btn_Audit;
    PlaceButtons(order);
    // Two rows shorter than the building list up to the final line's number less one: there is no
    // add-ons row, so sales tax is row 11, the gross loss row 13 and the final totals row 19.
    LayGrid(kHeadings,
            {QStringLiteral("Inventory Totals"), {}, QStringLiteral("Less Excluded O&&P Categories"),
             QStringLiteral("Subtotal for O&&P"), QStringLiteral("General Contractor Overhead"),
             QStringLiteral("General Contractor Profit"), QStringLiteral("Plus Excluded O&&P Categories"), {},
             QStringLiteral("Contents Estimate with O&&P"), {}, QStringLiteral("Applicable Sales Tax"), {},
             QStringLiteral("Gross Contents Loss"), {}, QStringLiteral("Less Salvage"), QStringLiteral("Less Deductible"),
             m_flood ? QStringLiteral("Plus Removal/Protection") : QStringLiteral("Plus Non-Deductible Items"), {},
             QStringLiteral("CONTENTS FINAL TOTALS")});
}

// The override flag decides, not the amount, so an overriding deductible of 0 counts and does not
// fall back to the coverage's.
double TPFTotalPage::Deductible() const
{
    return EstimateRowFlag("ORDeductible") ? EstimateRowValue("UserDeductible") : m_coverageDeductible;
}

double TPFTotalPage::Salvage() const
{
    return EstimateRowFlag("ORSalvage") ? EstimateRowValue("UserSalvage") : EstimateRowValue("Salvage");
}

double TPFTotalPage::RemovalProtection() const
{
    return EstimateRowValue("RemovalProtection");
}

// ---------------------------------------------------------------- showing and closing

void TPFTotalPage::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    FormShow();
}

void TPFTotalPage::FormShow()
{
    m_frame.SetRowHeights();
    // Queued so that the review runs from the event loop after the show has been handled, not
    // inside the show event itself.
    QMetaObject::invokeMethod(this, &TPFTotalPage::AuditReviewOnShow, Qt::QueuedConnection);
}

void TPFTotalPage::resizeEvent(QResizeEvent *event)
{
    TOrvaneReportForm::resizeEvent(event);
    FormResize();
}

void TPFTotalPage::FormResize()
{
    m_frame.SetRowHeights();
    HelpBtn->move(std::max(m_helpLeftMost, Panel1->width() - HelpBtn->width() - ScaleX(kButtonStep - kButtonWidth)),
                  ScaleY(2));
    Panel3Resize();
}

void TPFTotalPage::Panel3Resize()
{
    // The first number is the sum of the other three: 3 times 86 is 258. The contractor layout
    // uses a single 200-pixel figure column and gives columns 2 and 3 no width.
    if (m_contractor)
        m_frame.FitColumns(200, 200, 0, 0);
    else
        m_frame.FitColumns(258, 86, 86, 86);
}

// Events are only observed here; they go on to the base class, so the grid and panel still handle
// them normally.
bool TPFTotalPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel3 && event->type() == QEvent::Resize)
        Panel3Resize();
    else if (watched == TPage && event->type() == QEvent::KeyRelease)
        TPageKeyUp(static_cast<QKeyEvent *>(event)->key());
    return TOrvaneReportForm::eventFilter(watched, event);
}

void TPFTotalPage::FormClose()
{
    if (m_closed)
        return;
    // Set before the post, so a post that fails is reported once and not tried again when the
    // destructor calls this method.
    m_closed = true;
    m_frame.FreeFormats();
    if (EstimateTable && EstimateTable->active())
        AbortIfFailed(SafePost(EstimateTable, kMsgId));
}

void TPFTotalPage::AuditReviewOnShow()
{
    // Both claim flags must be on, and the claim view may have switched the review off. Every
    // early return from here to RunChecks leaves View_Est_Check as it was.
    if (!m_created || !m_reviewOnShow || !ReadClaimDataFlag(QStringLiteral("UseTotalScreenAudit"))
        || !ReadClaimDataFlag(QStringLiteral("View_Est_Check")))
        return;
    const TotalPageScreens &screens = GetTotalPageScreens();
    if (!screens.estimateChecks)
        return;
    const std::unique_ptr<TEstimateChecks> checks = screens.estimateChecks(this);
    if (!checks || !checks->RunChecks())
        return;
    bool alwaysShow = true;
    // Stores the final value of alwaysShow in View_Est_Check on every way out, also when the
    // review throws. It must be declared after alwaysShow, since it holds a reference to it and
    // runs when destroyed.
    struct WriteBack {
        bool &flag;
        ~WriteBack() { orv::IgnoringFailures([this] { WriteClaimDataFlag(QStringLiteral("View_Est_Check"), flag); }); }
    } writeBack{alwaysShow};
    if (screens.reviewAudit(this, 8, alwaysShow))
        checks->Show(true);
}

// ---------------------------------------------------------------- the grid

void TPFTotalPage::TPageDblClick()
{
    if (m_readOnly)
        return;
    const int col = TPage->currentColumn();
    const int row = TPage->currentRow();
    // Only figure cells open a screen; column 0 holds the captions.
    if (col <= 0 || row < 0)
        return;
    const bool deductibleShown = Deductible() > 0;
    // Overhead and profit share one screen and are rows 5 and 6 in the building and contents
    // layouts alike, so they are handled before the layouts part.
    if (row == 5 || row == 6)
        return SBOandPClick();
    // The contractor rows differ: the deductible is row 13 for contents and 16 otherwise, and it
    // opens only when the amount is above zero.
    if (m_contractor) {
        if (row == 11)
            return m_contents ? SBSalesTaxClick() : SBAddonsClick();
        if (row == 12 && !m_contents)
            return SBSalesTaxClick();
        if (row == (m_contents ? 13 : 16) && deductibleShown)
            return SBDeductibleClick();
        return;
    }
    if (!m_contents) {
        switch (row) {
        case 11: return SBAddonsClick();
        case 12: return SBSalesTaxClick();
        case 16: return SBSalvageClick();
        case 17: return SBDeductibleClick();
        case 18: return SBremprotClick();
        }
        return;
    }
    switch (row) {
    case 11: return SBSalesTaxClick();
    case 15: return SBSalvageClick();
    case 16:
        // With no deductible a double-click on this row does nothing; the button still opens the
        // screen.
        if (deductibleShown)
            SBDeductibleClick();
        return;
    case 17: return SBremprotClick();
    }
}

void TPFTotalPage::TPageKeyUp(int key)
{
    if (!m_readOnly && key == Qt::Key_Space)
        TPageDblClick();
}

// ---------------------------------------------------------------- the buttons

void TPFTotalPage::retotal()
{
    RetotalEstimate();
    // The retotal posts the estimate row; the page keeps it in edit while it lives.
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
}

void TPFTotalPage::retotalAndFill()
{
    // The retotal must come first, because the fill reads its figures from the estimate row that
    // the retotal updates.
    retotal();
    FillTotalPage(this);
}

template <typename F> void TPFTotalPage::runAndRetotal(F &&screen)
{
    try {
        screen();
    } catch (...) {
        // A screen that failed may already have posted part of its changes, so the page is still
        // brought up to date. Failures of this refresh are swallowed so that the first exception
        // is the one that reaches the caller.
        orv::IgnoringFailures([this] { retotalAndFill(); });
        throw;
    }
    retotalAndFill();
}

void TPFTotalPage::SBOandPClick()
{
    orv::Quietly([this] {
        // The callback refills the grid while the screen is open; the full retotal follows when it
        // closes.
        runAndRetotal([this] { ShowOverheadProfitEntry(this, m_contents, [this] { FillTotalPage(this); }); });
    });
}

void TPFTotalPage::openAddons(bool removalProtection, QPushButton *)
{
    orv::Quietly([this, removalProtection] {
        const int estimateId = EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        auto screen = TPFAddon::CreateForEstimate(this, EstimateTable->databaseName(), estimateId, removalProtection,
                                                  [this] { retotalAndFill(); });
        // When no screen is created, nothing can have changed and the retotal is skipped.
        if (screen)
            runAndRetotal([&screen] { orv::controls::ShowModal(*screen); });
    });
}

void TPFTotalPage::SBAddonsClick()
{
    // In the contents layout this button stands for removal and protection, so the layout flag
    // doubles as the choice of mode.
    openAddons(m_contents, SBAddons);
}

void TPFTotalPage::SBremprotClick()
{
    openAddons(true, m_contents ? SBAddons : SBremprot);
}

void TPFTotalPage::SBSalesTaxClick()
{
    orv::Quietly([this] { runAndRetotal([this] { ShowSalesTaxDialog(this); }); });
}

void TPFTotalPage::SBDeductibleClick()
{
    orv::Quietly([this] { runAndRetotal([this] { ShowSalvageDeductibleOverride(this, m_coverageDeductible, 1); }); });
}

void TPFTotalPage::SBSalvageClick()
{
    orv::Quietly([this] { runAndRetotal([this] { ShowSalvageDeductibleOverride(this, m_coverageDeductible, 0); }); });
}

void TPFTotalPage::SBNotesClick()
{
    orv::Quietly([this] {
        TMTCom1 notes(this);
        MTCom1 = &notes;
        // Clears the global pointer also when an exception passes. Declared after notes, it is
        // destroyed first, so MTCom1 never points at a dialog that is gone.
        struct Clear {
            ~Clear() { MTCom1 = nullptr; }
        } clear;
        if (m_contents)
            notes.setWindowTitle(QStringLiteral("Contents Summary Page Notes"));
        else if (IsAPSEstimate())
            notes.setWindowTitle(QStringLiteral("APS Total Page Notes"));
        else
            notes.setWindowTitle(QStringLiteral("Building Estimate Total Page Notes"));
        notes.SetEditField(QStringLiteral("TNotes"));
        notes.SetDataSet(EstimateTable);
        AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
        orv::controls::ShowModal(notes);
        AbortIfFailed(SafePost(EstimateTable, kMsgId));
    });
}

void TPFTotalPage::SBHaggleClick()
{
    const TotalPageScreens &screens = GetTotalPageScreens();
    orv::Quietly([&] {
        runAndRetotal([&] {
            // Lives inside the inner function, so the current estimate is rebuilt before
            // runAndRetotal starts its retotal, whether the screen returns or throws.
            struct Rebuild {
                ~Rebuild()
                {
                    if (CurrentEstimate)
                        orv::IgnoringFailures([] { CurrentEstimate->Build(GetClaimDir()); });
                }
            } rebuild;
            screens.listRepairs(this);
        });
    });
}

void TPFTotalPage::SB_MTJobCstClick()
{
    // Each edition names the price table in its own words.
    const QString table =
        CurrentEdition() == Edition::Contractor ? QStringLiteral("Global Pricing Table") : QStringLiteral("Global Mod Table");
    // The checks run from the widest to the narrowest: a chosen database, then its price table,
    // then at least one repair item. Each failure tells the user and stops.
    if (!DBRegistry || !DBRegistry->DatabaseSelected) {
        orv::InformUser(QStringLiteral("A Database and %1 Must Be Chosen").arg(table));
        return;
    }
    if (!DBRegistry->GMTSelected) {
        orv::InformUser(QStringLiteral("A %1 For Selected Database Must Be Chosen").arg(table));
        return;
    }
    const QString folder = EstimateTable->databaseName();
    int items = 0;
    // The table is local to this block and is gone before the job cost screen opens. A failure to
    // open or count reads as no items, so the user gets that message instead of an error. For
    // estimate 12 the filter is "Estimate = 12".
    try {
        orv::db::Table repairs(folder, QStringLiteral("Repairs.db"));
        repairs.setFilter(QStringLiteral("Estimate = ") + QString::number(EstimateTable->fieldByName(
                                                                QStringLiteral("UniqueTransaction"))->asInteger()));
        repairs.setFiltered(true);
        repairs.open();
        items = repairs.recordCount();
    } catch (...) {
        items = 0;
    }
    if (items < 1) {
        orv::InformUser(QStringLiteral("No Items have been selected so Job Cost is inaccessible."));
        return;
    }
    const TotalPageScreens &screens = GetTotalPageScreens();
    screens.jobCost(this, EstimateTable, folder);
}

void TPFTotalPage::SBPaymentsClick()
{
    const TotalPageScreens &screens = GetTotalPageScreens();
    screens.payments(this);
    // Puts the page's own help topic back, whatever the payments screen left in the property.
    setProperty("HelpContext", m_helpContext);
}

void TPFTotalPage::openBreakout(bool breakout)
{
    const QString name = EstimateRowText("ClmBrkOut");
    orv::Quietly([&] {
        // The pointer owns the subtotal page and frees it after the modal run, also when that
        // throws. The page is not retotalled afterwards.
        std::unique_ptr<TBreakoutTotalPage> page;
        if (breakout) {
            page.reset(TPFMTotalPage::CreateForTotalPage(this));
            page->setWindowTitle(name + QStringLiteral(" SubTotals"));
        } else {
            page.reset(TPFNTotalPage::CreateForTotalPage(this));
            page->setWindowTitle(QStringLiteral("Non-") + name + QStringLiteral(" SubTotals"));
        }
        orv::controls::ShowModal(*page);
    });
}

void TPFTotalPage::SBMoldClick()
{
    openBreakout(true);
}

void TPFTotalPage::SBNmoldClick()
{
    openBreakout(false);
}

void TPFTotalPage::Btn_AuditClick()
{
    const TotalPageScreens &screens = GetTotalPageScreens();
    // Shows the checks without running them first, unlike the review on show, and does nothing
    // when none are returned.
    if (const std::unique_ptr<TEstimateChecks> checks = screens.estimateChecks(nullptr))
        checks->Show(false);
}

void TPFTotalPage::HelpBtnClick()
{
    ShowHelpTopic(m_helpContext);
}
