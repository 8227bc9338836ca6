/*
 * Sets the estimated cost of each trade and subtrade against actual costs typed in by the user,
 * and prints or exports the comparison. CreateForEstimate builds the dialog and then opens the
 * tables. The trade chosen in the upper grid sets the filter of the lower one; a posted actual
 * cost goes to the trade keeper as a difference, and the trade rows, footer and printed totals
 * read their texts from the keeper. m_busy is shared by all of this: while it is set, the
 * data-change handlers and afterPost do nothing and rows may be inserted. FormClose posts and
 * closes, through done or else the destructor.
 */
#include "settlement/MTJobCst.h"

#include "appcore/ProgInfo.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimateTotals.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/tableexchange/TableWizards.h"
#include "printing/Mtprtq.h"
#include "reports/TradeKeeper.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using orv::report::BoxAll;
using orv::report::BoxBottom;
using orv::report::BoxLeft;
using orv::report::BoxNone;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {
constexpr int kMsgId = 999;

QString fieldText(orv::db::DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name))->asString();
}

int fieldInt(orv::db::DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name))->asInteger();
}

// The texts of a subtrade row as the grid and the statement show them.
struct SubtradeTexts {
    QString estimate, difference, percent;
};
// Both amounts are rounded before they are subtracted, so the difference agrees with the figures
// shown beside it. An estimate of 10.004 and an actual of 4.996 show as 10.00 and 5.00, and the
// difference is 5.00, where the raw 5.008 would round to 5.01. A positive result means the work
// cost less than estimated.
SubtradeTexts subtradeTexts(double rcv, double actual)
{
    return {FormatMoneyText(rcv), FormatMoneyText(RoundPlaces(rcv, 2) - RoundPlaces(actual, 2)),
            FormatVariancePercent(RoundPlaces(rcv, 2), RoundPlaces(actual, 2)) + QStringLiteral("  ")};
}

// Keeps the busy flag set while a step runs.
class Busy {
public:
    // The earlier value is kept and put back, so a guard nested inside another leaves the flag set
    // when it ends. Clearing it outright would let the handlers run in the middle of the outer
    // step.
    explicit Busy(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Busy() { m_flag = m_was; }

private:
    bool &m_flag;
    bool m_was;
};
} // namespace

std::unique_ptr<TForm_MTJobCst> TForm_MTJobCst::CreateForEstimate(QWidget *owner, orv::db::Table *estimate,
                                                                  const QString &claimFolder)
{
    // Opening is a separate step because it can throw: by then the object is fully built, so its
    // destructor runs and closes whatever was opened, which would not happen if the constructor
    // itself threw.
    std::unique_ptr<TForm_MTJobCst> form(new TForm_MTJobCst(owner, estimate, claimFolder));
    form->openTables();
    return form;
}

TForm_MTJobCst::TForm_MTJobCst(QWidget *owner, orv::db::Table *estimate, const QString &claimFolder)
    : QDialog(owner), m_estimate(estimate), m_claimFolder(claimFolder)
{
    setObjectName(QStringLiteral("Form_MTJobCst"));
    setWindowTitle(QStringLiteral("Job Cost Calculator"));
    // The flags leave out the close button, and showEvent disables the system close as well.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
    FixSizeScaled(this, 760, 540);

    TblTrades = std::make_unique<orv::db::Table>();
    TblSubtrades = std::make_unique<orv::db::Table>();
    TblMTJobCst = std::make_unique<orv::db::Table>();
    // These fields are text because they hold finished amounts and percentages, filled in by
    // TrdCalcFields and JobCalcFields, rather than numbers to reckon with.
    for (auto *calc : {"Code", "Estimate", "Actual", "Dif", "Profit"})
        TblTrades->addCalculatedField(QLatin1String(calc), orv::db::FieldType::Alpha, 40);
    for (auto *calc : {"Code", "EstCost", "Dif", "Profit"})
        TblMTJobCst->addCalculatedField(QLatin1String(calc), orv::db::FieldType::Alpha, 40);
    TblTrades->onCalcFields = [this](orv::db::DataSet &d) { TrdCalcFields(d); };
    TblMTJobCst->onCalcFields = [this](orv::db::DataSet &d) { JobCalcFields(d); };
    // Remembers the cost before the edit, the base from which afterPost works out the change.
    TblMTJobCst->beforeEdit = [this](orv::db::DataSet &d) {
        m_actualBefore = d.fieldByName(QStringLiteral("ActualCost"))->asFloat();
    };
    TblMTJobCst->beforeInsert = [this](orv::db::DataSet &) {
        // Rows come only from the rebuild.
        if (!m_busy)
            throw orv::Exception();
    };
    // Passes on the change, not the new amount, as the keeper holds a sum per trade: a cost raised
    // from 100 to 250 adds 150 to its trade. Posts made by the rebuild and the export run under
    // m_busy and are left out, since neither is a cost typed by the user.
    TblMTJobCst->afterPost = [this](orv::db::DataSet &d) {
        if (m_busy || !m_keeper)
            return;
        const double now = d.fieldByName(QStringLiteral("ActualCost"))->asFloat();
        orv::IgnoringFailures(
            [&] { m_keeper->AddActualCost(QString::number(fieldInt(d, "Trade")), now - m_actualBefore); });
        // The posted amount becomes the new base, so that another post cannot count the same
        // change twice.
        m_actualBefore = now;
        wwDBGrid1UpdateFooter();
        // The trade rows show calculated texts taken from the keeper, so they stay stale until
        // they are calculated again.
        refreshTradesGrid();
    };

    DS_Trades = new orv::dataui::DataSource(TblTrades.get(), this);
    DS_MTJobCst = new orv::dataui::DataSource(TblMTJobCst.get(), this);
    connect(DS_Trades, &orv::dataui::DataSource::dataChange, this, [this] { DS_TradesDataChange(); });
    connect(DS_MTJobCst, &orv::dataui::DataSource::dataChange, this, [this] { DS_MTJobCstDataChange(); });

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        // In a dialog, Qt lets the Enter key press an auto-default button; turned off, Enter while
        // typing costs cannot set off Reset or Done.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("Reset"), QStringLiteral("Reset all actual values to $0.00"));
    SpeedButton3 = button("SpeedButton3", QStringLiteral("Export"), QStringLiteral("Export Job Cost Data"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("Print"), QStringLiteral("Print Job Cost Statement"));
    CheckBox1 = new QCheckBox(QStringLiteral("Include Subtrades in printout"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    bar->addWidget(CheckBox1);
    bar->addStretch();
    SB_Help = button("SB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    SB_ALDone = button("SB_ALDone", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    layout->addLayout(bar);
    // These handlers can leave by an exception, which must not pass through Qt's event loop, so
    // each runs inside Quietly.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { orv::Quietly([this] { SpeedButton1Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { orv::Quietly([this] { SpeedButton3Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { orv::Quietly([this] { SpeedButton2Click(); }); });
    connect(SB_Help, &QPushButton::clicked, this, &TForm_MTJobCst::SB_HelpClick);
    connect(SB_ALDone, &QPushButton::clicked, this, &TForm_MTJobCst::SB_ALDoneClick);

    using orv::dataui::GridColumn;
    // Columns are read-only and right-aligned unless told otherwise; ActualCost is the only one
    // that passes false and can be typed in.
    auto column = [](const char *field, const char *title, int width, bool readOnly = true,
                     Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
        GridColumn c = orv::dataui::makeColumn(QLatin1String(field), QLatin1String(title), width);
        c.readOnly = readOnly;
        c.alignment = align;
        return c;
    };
    wwDBGrid1 = new orv::dataui::DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setDataSource(DS_Trades);
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setRowSelect(true);
    wwDBGrid1->setTitleClickSorts(false);
    wwDBGrid1->setColumns({column("Code", "#", 5, true, Qt::AlignLeft | Qt::AlignVCenter),
                           column("Name", "Trade", 30, true, Qt::AlignLeft | Qt::AlignVCenter),
                           column("Estimate", "Estimated Cost", 14), column("Actual", "Actual Cost", 14),
                           column("Dif", "Profit/Loss", 14), column("Profit", "Profit %", 10)});
    layout->addWidget(wwDBGrid1, 1);
    Footer1 = new orv::dataui::DataGridFooter(wwDBGrid1, this);
    Footer1->setObjectName(QStringLiteral("Footer1"));
    layout->addWidget(Footer1);

    wwDBGrid2 = new orv::dataui::DataGrid(this);
    wwDBGrid2->setObjectName(QStringLiteral("wwDBGrid2"));
    wwDBGrid2->setDataSource(DS_MTJobCst);
    wwDBGrid2->setTitleClickSorts(false);
    wwDBGrid2->setColumns({column("Code", "#", 6, true, Qt::AlignLeft | Qt::AlignVCenter),
                           column("ScreenName", "Sub Trade", 30, true, Qt::AlignLeft | Qt::AlignVCenter),
                           column("EstCost", "Estimated Cost", 14), column("ActualCost", "Actual Cost", 14, false),
                           column("Dif", "Profit/Loss", 14), column("Profit", "Profit %", 10)});
    // White marks the cells that can be typed in and the button colour the rest. A cell without a
    // field counts as one of the rest.
    wwDBGrid2->setCellColorHook([](const orv::dataui::GridCell &cell, QColor &text, QColor &background, QFont &) {
        const bool actual = cell.field && cell.field->fieldName().compare(QLatin1String("ActualCost"), Qt::CaseInsensitive) == 0;
        background = actual ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button);
        text = Qt::black;
    });
    wwDBGrid2->installEventFilter(this);
    layout->addWidget(wwDBGrid2, 1);

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->setObjectName(QStringLiteral("ReportSystem1"));
    ReportSystem1->BLOBDataField = QStringLiteral("MTFile");
    ReportSystem1->JobDataField = QStringLiteral("MTName");
    // One call prints the whole report, so ReportSystem1Print counts the pages and makes the page
    // breaks itself.
    ReportSystem1->Report.onPrint = [this](ReportCanvas &r) { ReportSystem1Print(r); };
}

TForm_MTJobCst::~TForm_MTJobCst()
{
    if (!m_closed)
        orv::IgnoringFailures([this] { FormClose(); });
    // From here on nothing may react to the tables: the flag silences the table hooks, and
    // disconnecting keeps late change signals from reaching a half-destroyed form. The keeper goes
    // before the tables it was given pointers to.
    m_busy = true;
    DS_Trades->disconnect(this);
    DS_MTJobCst->disconnect(this);
    m_keeper.reset();
}

void TForm_MTJobCst::openTables()
{
    // Opening and filtering raise change signals; held back here, they cannot refilter or refresh
    // while only some of the tables are open.
    Busy busy(m_busy);
    m_estimateId = m_estimate->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    CopyEmptyClaimComponent(m_claimFolder, QStringLiteral("MTJobCst.*"));
    // Trades and subtrades come from the cost database, the actual costs from the claim's own
    // folder. Without a registry the database name is empty.
    const QString costDb = DBRegistry ? DBRegistry->GetDatabaseDir() : QString();
    TblTrades->setDatabaseName(costDb);
    TblTrades->setTableName(QStringLiteral("Trades.db"));
    TblSubtrades->setDatabaseName(costDb);
    TblSubtrades->setTableName(QStringLiteral("Subtrade.db"));
    TblMTJobCst->setDatabaseName(m_claimFolder);
    TblMTJobCst->setTableName(QStringLiteral("MTJobCst.db"));
    // Created before the trades table opens, so that TrdCalcFields already finds a keeper when it
    // calculates the first rows.
    m_keeper = TTradeKeeper::CreateForEstimate(m_estimateId, TblMTJobCst.get(), TblTrades.get());
    AbortIfFailed(SafeOpen(TblTrades.get(), kMsgId));
    AbortIfFailed(SafeOpen(TblSubtrades.get(), kMsgId));
    AbortIfFailed(SafeOpen(TblMTJobCst.get(), kMsgId));
    TblTrades->first();
    filterTrade(selectedTrade());
    if (TblMTJobCst->isEmpty())
        RebuildJobCostRows();
    wwDBGrid1UpdateFooter();
    // Lifts the guard early so that the form now reacts to the tables as it will in use. The guard
    // still puts back the value it found when the method ends.
    m_busy = false;
    TblTrades->first();
    filterTrade(selectedTrade());
    m_helpTopic = GetHelpTopic(QStringLiteral("Job Cost Calculator"));
}

void TForm_MTJobCst::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
}

// Posts a pending cost when the focus leaves the lower grid. The event is passed on either way, so
// the grid's own focus handling still takes place. With no focus widget at all, as when another
// program comes to the front, the grid counts as left too.
bool TForm_MTJobCst::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the grid, not moving into its own cell editor.
    if (watched == wwDBGrid2 && event->type() == QEvent::FocusOut && !wwDBGrid2->isAncestorOf(QApplication::focusWidget()))
        orv::Quietly([this] { wwDBGrid2Exit(); });
    return QDialog::eventFilter(watched, event);
}

// Returns 0 when the trades table is closed or empty, so callers can hand the result to
// filterTrade without a check of their own.
int TForm_MTJobCst::selectedTrade() const
{
    if (!TblTrades->active() || TblTrades->isEmpty())
        return 0;
    return TblTrades->fieldByName(QStringLiteral("Trade"))->asInteger();
}

// Narrows the cost rows to one trade of this estimate, for example "(EstimateID = 12) and (Trade =
// 3)". It also moves to the first row, so a caller that wants to keep the user's place has to take
// a bookmark before and go back to it after.
void TForm_MTJobCst::filterTrade(int trade)
{
    TblMTJobCst->setFilter(QStringLiteral("(EstimateID = %1) and (Trade = %2)").arg(m_estimateId).arg(trade));
    TblMTJobCst->setFiltered(true);
    if (TblMTJobCst->active())
        TblMTJobCst->first();
}

// Deletes all cost rows of the estimate and writes one new row for each subtrade of each trade.
// ActualCost is not filled in, so amounts entered earlier are gone; this is what Reset relies on.
// Rows of other estimates in the same table are left alone.
void TForm_MTJobCst::RebuildJobCostRows()
{
    {
        // The flag lets the appends past beforeInsert and keeps the handlers from changing the
        // filter during the walk. The block ends it before the refreshes and DS_TradesDataChange
        // below.
        Busy busy(m_busy);
        // Filters on the estimate alone: with the trade still in the filter, only the selected
        // trade's rows would be deleted and the others would end up doubled.
        TblMTJobCst->setFilter(QStringLiteral("(EstimateID = %1)").arg(m_estimateId));
        TblMTJobCst->setFiltered(true);
        TblMTJobCst->first();
        // Short transactions: a loop of single durable writes would take seconds.
        orv::db::BulkWrite bulk(*TblMTJobCst, 100);
        // There is no step to the next row, because a delete takes the current row out and the
        // loop only asks whether one is left.
        while (!TblMTJobCst->isEmpty()) {
            AbortIfFailed(SafeDelete(TblMTJobCst.get(), kMsgId));
            bulk.rowDone();
        }
        const orv::db::Bookmark trade = TblTrades->bookmark();
        for (TblTrades->first(); !TblTrades->eof(); TblTrades->next()) {
            const int number = fieldInt(*TblTrades, "Trade");
            TblSubtrades->setFilter(QStringLiteral("trade = %1").arg(number));
            TblSubtrades->setFiltered(true);
            for (TblSubtrades->first(); !TblSubtrades->eof(); TblSubtrades->next()) {
                AbortIfFailed(SafeAppend(TblMTJobCst.get(), kMsgId));
                TblMTJobCst->fieldByName(QStringLiteral("EstimateID"))->setAsInteger(m_estimateId);
                TblMTJobCst->fieldByName(QStringLiteral("ScreenName"))->setAsString(fieldText(*TblSubtrades, "name"));
                TblMTJobCst->fieldByName(QStringLiteral("Trade"))->setAsInteger(fieldInt(*TblSubtrades, "trade"));
                TblMTJobCst->fieldByName(QStringLiteral("Subtrade"))->setAsInteger(fieldInt(*TblSubtrades, "subtrade"));
                AbortIfFailed(SafePost(TblMTJobCst.get(), kMsgId));
                bulk.rowDone();
            }
        }
        bulk.commit();
        // Returns to the trade that was selected before the walk, or to the first one if its
        // bookmark no longer holds.
        if (trade.isValid() && TblTrades->bookmarkValid(trade))
            TblTrades->gotoBookmark(trade);
        else
            TblTrades->first();
    }
    TblTrades->refresh();
    TblMTJobCst->refresh();
    // Narrows the rows to the selected trade again, as the filter still spans the whole estimate.
    // Called from openTables, it returns at once because the outer guard is still set, and
    // openTables sets the filter itself.
    DS_TradesDataChange();
}

void TForm_MTJobCst::DS_TradesDataChange()
{
    if (m_busy)
        return;
    // Filtering moves the cost table, whose change signal would otherwise lead to a footer update
    // and a refresh of the trades, from inside the trades' own signal.
    Busy busy(m_busy);
    filterTrade(selectedTrade());
}

void TForm_MTJobCst::DS_MTJobCstDataChange()
{
    if (m_busy)
        return;
    wwDBGrid1UpdateFooter();
    refreshTradesGrid();
}

// The refresh raises the trades' change signal. Without the guard, DS_TradesDataChange would
// filter again and throw the user back to the first subtrade after every entry.
void TForm_MTJobCst::refreshTradesGrid()
{
    if (!TblTrades->active())
        return;
    Busy busy(m_busy);
    TblTrades->refresh();
}

// The texts are the keeper's totals over the trades, not sums of the grid's rows, and are matched
// to their columns by field name. Before the keeper exists there is nothing to show.
void TForm_MTJobCst::wwDBGrid1UpdateFooter()
{
    if (!m_keeper)
        return;
    orv::dataui::DataGridModel *model = wwDBGrid1->gridModel();
    model->setFooterText(QStringLiteral("Estimate"), m_keeper->GetTotalEstimateText());
    model->setFooterText(QStringLiteral("Actual"), m_keeper->GetTotalActualText());
    model->setFooterText(QStringLiteral("Dif"), m_keeper->GetTotalVarianceText());
    model->setFooterText(QStringLiteral("Profit"), m_keeper->GetTotalVariancePercentText());
}

void TForm_MTJobCst::wwDBGrid2Exit()
{
    // The post runs afterPost, which brings the keeper up to date before the footer is read from
    // it.
    if (TblMTJobCst->state() == orv::db::DataSetState::Edit)
        AbortIfFailed(SafePost(TblMTJobCst.get(), kMsgId));
    wwDBGrid1UpdateFooter();
}

// Trade 3 gets the code "3.0", in line with its subtrades "3.1", "3.2" and so on. A trade unknown
// to the keeper gets only its code, and its amounts are not filled in.
void TForm_MTJobCst::TrdCalcFields(orv::db::DataSet &d)
{
    const QString trade = fieldText(d, "Trade");
    d.fieldByName(QStringLiteral("Code"))->setAsString(trade + QStringLiteral(".0"));
    if (!m_keeper || !m_keeper->Trades().contains(trade))
        return;
    d.fieldByName(QStringLiteral("Estimate"))->setAsString(m_keeper->GetEstimateText(trade));
    d.fieldByName(QStringLiteral("Actual"))->setAsString(m_keeper->GetActualText(trade));
    d.fieldByName(QStringLiteral("Dif"))->setAsString(m_keeper->GetVarianceText(trade));
    d.fieldByName(QStringLiteral("Profit"))->setAsString(m_keeper->GetVariancePercentText(trade) + QStringLiteral("  "));
}

void TForm_MTJobCst::JobCalcFields(orv::db::DataSet &d)
{
    const int trade = fieldInt(d, "Trade");
    const int subtrade = fieldInt(d, "Subtrade");
    d.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("%1.%2").arg(trade).arg(subtrade));
    const SubtradeTexts texts = subtradeTexts(SubtradeRCV(trade, subtrade), d.fieldByName(QStringLiteral("ActualCost"))->asFloat());
    d.fieldByName(QStringLiteral("EstCost"))->setAsString(texts.estimate);
    d.fieldByName(QStringLiteral("Dif"))->setAsString(texts.difference);
    d.fieldByName(QStringLiteral("Profit"))->setAsString(texts.percent);
}

// Reads the estimate held in CurrentEstimate, not m_estimate, so the dialog counts on both being
// the same one. With no current estimate each subtrade is worth 0.
double TForm_MTJobCst::SubtradeRCV(int trade, int subtrade)
{
    return CurrentEstimate ? CurrentEstimate->GetCellRCV(0, trade, subtrade) : 0.0;
}

void TForm_MTJobCst::SpeedButton1Click()
{
    if (orv::Messages().messageDlg(QStringLiteral("This will reset all Actual Values to $0.00. Are you sure?"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    wwDBGrid1->setEnabled(false);
    wwDBGrid2->setEnabled(false);
    // Enables the grids again on every way out, including an exception from the rebuild.
    const auto enable = qScopeGuard([this] {
        wwDBGrid1->setEnabled(true);
        wwDBGrid2->setEnabled(true);
    });
    RebuildJobCostRows();
    // The rebuild posts under m_busy, so the old keeper never heard that the costs were cleared. A
    // new one is made from the fresh rows; patching the old one would need a difference for each
    // trade.
    m_keeper.reset();
    m_keeper = TTradeKeeper::CreateForEstimate(m_estimateId, TblMTJobCst.get(), TblTrades.get());
    wwDBGrid1UpdateFooter();
    refreshTradesGrid();
}

// Exports the rows of the whole estimate, whatever trade is selected, and afterwards returns to
// the selected trade and row.
void TForm_MTJobCst::SpeedButton3Click()
{
    const orv::db::Bookmark row = TblMTJobCst->bookmark();
    if (TblMTJobCst->state() == orv::db::DataSetState::Edit)
        AbortIfFailed(SafePost(TblMTJobCst.get(), kMsgId));
    Busy busy(m_busy);
    TblMTJobCst->disableControls();
    // Declared after the busy guard and so run before it ends: filter and row are put back while
    // the handlers are still silent. The wizard, declared later still, is already gone by then and
    // no longer uses the table.
    const auto restore = qScopeGuard([&] {
        filterTrade(selectedTrade());
        if (row.isValid() && TblMTJobCst->bookmarkValid(row))
            TblMTJobCst->gotoBookmark(row);
        TblMTJobCst->enableControls();
    });
    const QString estimate = QStringLiteral("(EstimateID = %1)").arg(m_estimateId);
    TblMTJobCst->setFilter(estimate);
    TblMTJobCst->setFiltered(true);
    {
        orv::db::BulkWrite bulk(*TblMTJobCst, 100);
        // The estimate is otherwise only a calculated text, so it is stored as a number in each
        // row first. Only then can the filter below test it.
        for (TblMTJobCst->first(); !TblMTJobCst->eof(); TblMTJobCst->next()) {
            AbortIfFailed(SafeEdit(TblMTJobCst.get(), kMsgId));
            TblMTJobCst->fieldByName(QStringLiteral("EstimatedCost"))
                ->setAsFloat(SubtradeRCV(fieldInt(*TblMTJobCst, "Trade"), fieldInt(*TblMTJobCst, "Subtrade")));
            AbortIfFailed(SafePost(TblMTJobCst.get(), kMsgId));
            bulk.rowDone();
        }
        bulk.commit();
    }
    // Leaves out rows where both amounts are zero. A subtrade with no estimate but an actual cost
    // of 50 is kept.
    TblMTJobCst->setFilter(estimate + QStringLiteral(" and ((EstimatedCost <> 0 ) OR ( ActualCost <> 0))"));
    TblMTJobCst->first();
    orv::exchange::TTableExportWizard dialog(this);
    dialog.setObjectName(QStringLiteral("ExportDialog1"));
    dialog.setWindowTitle(QStringLiteral("Export Data"));
    dialog.setDataSet(TblMTJobCst.get());
    dialog.setSettingsFile(QDir(DataRoot()).filePath(QStringLiteral("ExportJC.ini")));
    dialog.prepare();
    if (exportDialogShown)
        exportDialogShown(dialog);
    orv::controls::ShowModal(dialog);
}

// Posts a pending cost first, so that the report includes it, and hides the grids while the report
// walks through their tables.
void TForm_MTJobCst::SpeedButton2Click()
{
    if (TblMTJobCst->state() == orv::db::DataSetState::Edit)
        AbortIfFailed(SafePost(TblMTJobCst.get(), kMsgId));
    const orv::db::Bookmark trade = TblTrades->bookmark();
    const orv::db::Bookmark row = TblMTJobCst->bookmark();
    wwDBGrid1->hide();
    wwDBGrid2->hide();
    const auto restore = qScopeGuard([&] {
        {
            // This runs after the busy guard below has ended, since that one is declared later, so
            // it needs its own. The trade comes first, then its filter, then the row, because the
            // row's bookmark can only be found among the rows the filter lets through.
            Busy busy(m_busy);
            if (trade.isValid() && TblTrades->bookmarkValid(trade))
                TblTrades->gotoBookmark(trade);
            filterTrade(selectedTrade());
            if (row.isValid() && TblMTJobCst->bookmarkValid(row))
                TblMTJobCst->gotoBookmark(row);
        }
        wwDBGrid1->show();
        wwDBGrid2->show();
    });
    const QString number = FolderTable ? FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString() : QString();
    ReportSystem1->DefaultName = number + QStringLiteral(" -  Job Cost");
    Busy busy(m_busy);
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

// Defines the tab sets and prints the title, and has to run on each new page before any row is
// printed. The title says "(Continued)" from page 2 on.
void TForm_MTJobCst::PrintJobCostPageHeader(ReportCanvas &report, int page, bool headings)
{
    SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    const double w = report.pageWidth() - report.leftMargin() - report.rightMargin();
    PrintReportHeader(report, QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    PrintReportFooter(report, QStringLiteral("Page %1").arg(page), QStringLiteral("Job Cost-1/") + GetVersionString());
    const double left = report.leftMargin();
    const double after = ReportCanvas::kAfterPrevious;
    // The money columns of a tab set: three of 1 in and one of 0.75 in.
    auto money = [&](Justify justify, int lines, int lastLines) {
        for (int i = 0; i < 3; ++i)
            report.setTab(after, justify, 1, 2, lines);
        report.setTab(after, justify, 0.75, 2, lastLines);
    };
    // 1: column headings.
    report.clearTabs();
    // In each set the columns before the money add up to w - 3.75, so that the borders line up.
    // With 7.5 in between the margins that is 3.75 in, and three columns of 1 in and one of 0.75
    // in fill the rest. Set 2 splits it into 0.4 and 3.35, set 3 into 0.2, 0.4 and 3.15.
    report.setTab(left, Justify::Center, w - 3.75, 2, BoxLeft | BoxTop | BoxBottom);
    money(Justify::Center, BoxTop | BoxBottom, BoxRight | BoxTop | BoxBottom);
    report.saveTabs(1);
    // 2: trade rows.
    report.clearTabs();
    report.setTab(left, Justify::Left, 0.4, 2, BoxLeft);
    report.setTab(after, Justify::Left, w - 4.15, 2, BoxRight);
    money(Justify::Right, BoxLeft | BoxRight, BoxLeft | BoxRight);
    report.saveTabs(2);
    // 3: subtrade rows.
    report.clearTabs();
    report.setTab(left, Justify::Left, 0.2, 2, BoxLeft);
    report.setTab(after, Justify::Left, 0.4, 2, BoxNone);
    report.setTab(after, Justify::Left, w - 4.35, 2, BoxRight);
    money(Justify::Right, BoxLeft | BoxRight, BoxLeft | BoxRight);
    report.saveTabs(3);
    // 4: the totals row.
    report.clearTabs();
    report.setTab(left, Justify::Right, w - 3.75, 2, BoxAll);
    money(Justify::Right, BoxAll, BoxAll);
    report.saveTabs(4);
    // 5: the closing rule of a table.
    report.clearTabs();
    report.setTab(left, Justify::Center, w - 3.75, 2, BoxLeft | BoxRight | BoxBottom);
    money(Justify::Center, BoxLeft | BoxRight | BoxBottom, BoxLeft | BoxRight | BoxBottom);
    report.saveTabs(5);

    report.gotoXY(report.leftMargin(), report.topMargin() + 0.4);
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(15);
    report.setBold(true);
    report.printCenter(page == 1 ? QStringLiteral("Job Cost Statement") : QStringLiteral("Job Cost Statement (Continued)"),
                       report.pageWidth() / 2);
    report.setFontSize(10);
    report.setBold(false);
    report.newLine();
    report.newLine();
    // The totals page passes false, because PrintJobCostTotals prints the headings itself.
    if (headings && CheckBox1->isChecked())
        printHeadings(report);
}

void TForm_MTJobCst::printHeadings(ReportCanvas &report)
{
    report.restoreTabs(1);
    for (const char *title : {"Trade Description", "Est Amount", "Actual Cost", "Profit/Loss", "Profit %"})
        report.printTab(QLatin1String(title));
    report.newLine();
}

// The trade row of the trades table's current trade (tab set 2).
void TForm_MTJobCst::printTradeRow(ReportCanvas &report, const QString &key)
{
    // Both callers have checked that the keeper knows this trade before asking for its texts.
    report.restoreTabs(2);
    report.printTab(key + QStringLiteral(".0"));
    report.printTab(fieldText(*TblTrades, "Name"));
    report.printTab(m_keeper->GetEstimateText(key));
    report.printTab(m_keeper->GetActualText(key));
    report.printTab(m_keeper->GetVarianceText(key));
    report.printTab(m_keeper->GetVariancePercentText(key));
    report.newLine();
}

// Prints a row of empty cells, which shows only the borders of the set. The count has to match the
// set's columns: 6 for set 2, 7 for set 3 and 5 for set 5.
void TForm_MTJobCst::closeRow(ReportCanvas &report, int set, int cells)
{
    report.restoreTabs(set);
    for (int i = 0; i < cells; ++i)
        report.printTab(QString());
    report.newLine();
}

void TForm_MTJobCst::ReportSystem1Print(ReportCanvas &report)
{
    int page = 1;
    PrintJobCostPageHeader(report, page, true);
    if (CheckBox1->isChecked()) {
        auto breakIfNeeded = [&] {
            // A table that has to break is closed with its bottom rule on the old page and gets
            // new headings on the next one.
            if (report.linesLeft() >= 3)
                return;
            closeRow(report, 5, 5);
            report.newPage();
            ++page;
            PrintJobCostPageHeader(report, page, true);
        };
        for (TblTrades->first(); !TblTrades->eof(); TblTrades->next()) {
            const int trade = fieldInt(*TblTrades, "Trade");
            const QString key = QString::number(trade);
            // Set by hand for each trade, since the change handler that does it on screen is
            // silent during printing.
            filterTrade(trade);
            if (!m_keeper->Trades().contains(key) || !m_keeper->HasAmounts(key))
                continue;
            // Comes before the bold type is turned on, because a new page's header ends with it
            // turned off.
            breakIfNeeded();
            report.setBold(true);
            printTradeRow(report, key);
            closeRow(report, 2, 6);
            report.setBold(false);
            for (TblMTJobCst->first(); !TblMTJobCst->eof(); TblMTJobCst->next()) {
                const int subtrade = fieldInt(*TblMTJobCst, "Subtrade");
                const double rcv = SubtradeRCV(trade, subtrade);
                const double actual = TblMTJobCst->fieldByName(QStringLiteral("ActualCost"))->asFloat();
                // Subtrades with both amounts within 0.001 of zero are left out, so a remainder
                // such as 0.0004 does not print a row of zeros.
                if (FloatsEqual(rcv, 0, 0.001) && FloatsEqual(actual, 0, 0.001))
                    continue;
                breakIfNeeded();
                const SubtradeTexts texts = subtradeTexts(rcv, actual);
                report.restoreTabs(3);
                report.printTab(QString());
                report.printTab(QStringLiteral("%1.%2").arg(trade).arg(subtrade));
                report.printTab(fieldText(*TblMTJobCst, "ScreenName"));
                report.printTab(texts.estimate);
                report.printTab(FormatMoneyText(actual));
                report.printTab(texts.difference);
                report.printTab(texts.percent);
                report.newLine();
            }
            closeRow(report, 3, 7);
        }
        closeRow(report, 5, 5);
        report.newLine();
        report.newLine();
        report.newLine();
    }
    PrintJobCostTotals(report, page);
}

void TForm_MTJobCst::PrintJobCostTotals(ReportCanvas &report, int &page)
{
    // Keeps the totals table in one piece: with 6 trades to list it asks for 10 lines, and if only
    // 9 are left it starts on a new page.
    if (report.linesLeft() < m_keeper->CountTradesWithAmounts() + 4) {
        report.newPage();
        ++page;
        PrintJobCostPageHeader(report, page, false);
    }
    report.setBold(true);
    printHeadings(report);
    for (TblTrades->first(); !TblTrades->eof(); TblTrades->next()) {
        const QString key = fieldText(*TblTrades, "Trade");
        if (!m_keeper->Trades().contains(key) || !m_keeper->HasAmounts(key))
            continue;
        printTradeRow(report, key);
    }
    report.restoreTabs(4);
    report.printTab(QStringLiteral("Job Cost Totals"));
    report.printTab(m_keeper->GetTotalEstimateText());
    report.printTab(m_keeper->GetTotalActualText());
    report.printTab(m_keeper->GetTotalVarianceText());
    report.printTab(m_keeper->GetTotalVariancePercentText());
    report.newLine();
    report.setBold(false);
}

void TForm_MTJobCst::SB_HelpClick()
{
    ShowHelpTopic(m_helpTopic);
}

void TForm_MTJobCst::SB_ALDoneClick()
{
    accept();
}

void TForm_MTJobCst::done(int result)
{
    if (!m_closed) {
        bool failed = false;
        orv::Quietly([&] {
            // Stays true if FormClose throws, and the dialog then remains open so that the cost
            // just typed is not lost.
            failed = true;
            FormClose();
            failed = false;
        });
        if (failed)
            return;
    }
    QDialog::done(result);
}

void TForm_MTJobCst::FormClose()
{
    // Keeps the last post and the closing from refreshing grids and footer that are about to go.
    Busy busy(m_busy);
    if (TblMTJobCst->state() == orv::db::DataSetState::Edit || TblMTJobCst->state() == orv::db::DataSetState::Insert)
        AbortIfFailed(SafePost(TblMTJobCst.get(), kMsgId));
    TblMTJobCst->setFiltered(false);
    TblMTJobCst->setFilter(QString());
    TblSubtrades->setFiltered(false);
    TblSubtrades->setFilter(QString());
    AbortIfFailed(SafeClose(TblMTJobCst.get(), kMsgId));
    AbortIfFailed(SafeClose(TblTrades.get(), kMsgId));
    AbortIfFailed(SafeClose(TblSubtrades.get(), kMsgId));
    // Reached only when all three tables are closed; after a failure the next attempt, or the
    // destructor, goes through the closing again.
    m_closed = true;
}

// Returns once the dialog is left; the form is then destroyed. If the tables cannot be opened, the
// exception goes to the caller and no dialog appears.
void ShowJobCostCalculator(QWidget *owner, orv::db::Table *estimate, const QString &claimFolder)
{
    std::unique_ptr<TForm_MTJobCst> form = TForm_MTJobCst::CreateForEstimate(owner, estimate, claimFolder);
    orv::controls::ShowModal(*form);
}
