/*
 * Gathers the estimated and actual cost of each trade of one estimate in memory and gives the
 * figures out as text. The constructor walks the trade table and lets AddTrade build an entry and
 * raise the totals; AddActualCost later shifts an entry and the totals without reading the table
 * again. Names and entries sit in two parallel lists, so the index of a name finds its figures.
 */
#include "reports/TradeKeeper.h"

#include "estimate/EstimateTotals.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"

#include <QDir>

#include <cmath>

namespace {
constexpr int kMsgId = 999;

// The number text of the run time's general float format: up to 15 significant digits,
// no trailing zeros.
QString generalText(double value)
{
    return QString::number(value, 'g', 15);
}
} // namespace

QString FormatVariancePercent(double estimated, double actual)
{
    double ratio = 0;
    if (estimated != 0 && actual != 0)
        ratio = (estimated - actual) / actual;
    else if (estimated != 0 || actual != 0)
        ratio = 1;
    const double percent = RoundPlaces(ratio * 100, 2);
    // The sign comes from comparing the amounts, not from the ratio, so fabs prevents a double
    // minus: 80 against 100 gives -20 and prints "-20%". It also signs the one-sided case: 0
    // against 50 has ratio 1 and prints "-100%", 50 against 0 prints "100%".
    if (actual > estimated)
        return QStringLiteral("-") + generalText(std::fabs(percent)) + QStringLiteral("%");
    return generalText(percent) + QStringLiteral("%");
}

TTradeKeeper::TTradeKeeper(int estimateId, orv::db::Table *jobCost, orv::db::Table *trades)
    : m_estimateId(estimateId),
      m_trades(std::make_unique<orv::db::Table>(trades->databaseName(), trades->tableName())),
      m_jobCost(std::make_unique<orv::db::Table>(jobCost->databaseName(), jobCost->tableName()))
{
    AbortIfFailed(SafeOpen(m_trades.get(), kMsgId));
    AbortIfFailed(SafeOpen(m_jobCost.get(), kMsgId));
    for (m_trades->first(); !m_trades->eof(); m_trades->next())
        AddTrade(m_trades->fieldByName(QStringLiteral("Trade"))->asString());
}

std::unique_ptr<TTradeKeeper> TTradeKeeper::CreateForEstimate(int estimateId, orv::db::Table *jobCost,
                                                              orv::db::Table *trades)
{
    return std::make_unique<TTradeKeeper>(estimateId, jobCost, trades);
}

TTradeKeeper::~TTradeKeeper()
{
    // The results go unchecked because AbortIfFailed throws, and an exception must not leave a
    // destructor.
    SafeClose(m_jobCost.get(), kMsgId);
    SafeClose(m_trades.get(), kMsgId);
}

void TTradeKeeper::AddTrade(const QString &trade)
{
    bool isNumber = false;
    // Trimming serves the number only; the entry is kept under the text as passed, and lookups
    // must use that same text.
    const int number = trade.trimmed().toInt(&isNumber);
    if (!isNumber)
        return;
    double sum = 0;
    // A database failure drops the trade before the lists or totals have changed, and the
    // constructor goes on with the next row.
    try {
        orv::db::Table costs(m_jobCost->databaseName(), QStringLiteral("MTJobCst.db"));
        costs.setFilter(QStringLiteral("(EstimateID = %1) and (Trade = %2)").arg(m_estimateId).arg(number));
        costs.setFiltered(true);
        costs.open();
        orv::db::Field *actual = costs.fieldByName(QStringLiteral("ActualCost"));
        for (costs.first(); !costs.eof(); costs.next())
            sum += actual->asFloat();
    } catch (const orv::Exception &) {
        return;
    }
    auto entry = std::make_unique<TIndividualTrade>();
    // The estimate comes from CurrentEstimate while the job cost rows are filtered by
    // m_estimateId, so the two belong together only while that estimate is the open one. With none
    // open the estimated cost is 0.
    entry->EstimatedCost = RoundPlaces(CurrentEstimate ? CurrentEstimate->GetTradeRCV(0, number) : 0.0, 2);
    entry->ActualCost = RoundPlaces(sum, 2);
    entry->Variance = RoundPlaces(entry->EstimatedCost, 2) - RoundPlaces(entry->ActualCost, 2);
    m_totalEstimate += entry->EstimatedCost;
    m_totalActual += entry->ActualCost;
    m_totalVariance += entry->Variance;
    // Both lists must grow together to keep their indexes equal. A repeated name adds to the
    // totals again, but lookups find its first entry.
    m_names << trade;
    m_entries.push_back(std::move(entry));
}

TIndividualTrade &TTradeKeeper::entry(const QString &trade)
{
    const int index = int(m_names.indexOf(trade));
    if (index < 0)
        throw orv::Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *m_entries[size_t(index)];
}

const TIndividualTrade &TTradeKeeper::Trade(const QString &trade) const
{
    return const_cast<TTradeKeeper *>(this)->entry(trade);
}

void TTradeKeeper::AddActualCost(const QString &trade, double amount)
{
    // An unknown trade throws here, before any total has moved. With 500 estimated and 200 actual,
    // an amount of -50 gives 150 actual and a variance of 350.
    TIndividualTrade &t = entry(trade);
    t.ActualCost += amount;
    t.Variance = RoundPlaces(t.EstimatedCost, 2) - RoundPlaces(t.ActualCost, 2);
    m_totalActual += amount;
    m_totalVariance = m_totalEstimate - m_totalActual;
}

QString TTradeKeeper::GetEstimateText(const QString &trade) const
{
    return FormatMoneyText(Trade(trade).EstimatedCost);
}

QString TTradeKeeper::GetActualText(const QString &trade) const
{
    return FormatMoneyText(Trade(trade).ActualCost);
}

QString TTradeKeeper::GetVarianceText(const QString &trade) const
{
    return FormatMoneyText(Trade(trade).Variance);
}

QString TTradeKeeper::GetVariancePercentText(const QString &trade) const
{
    const TIndividualTrade &t = Trade(trade);
    // Rounding first makes a tiny remainder count as zero: 100 against 0.004 gives "100%" instead
    // of a percentage in the millions.
    return FormatVariancePercent(RoundPlaces(t.EstimatedCost, 2), RoundPlaces(t.ActualCost, 2));
}

QString TTradeKeeper::GetTotalEstimateText() const
{
    return FormatMoneyText(m_totalEstimate);
}

QString TTradeKeeper::GetTotalActualText() const
{
    return FormatMoneyText(m_totalActual);
}

QString TTradeKeeper::GetTotalVarianceText() const
{
    return FormatMoneyText(m_totalVariance);
}

QString TTradeKeeper::GetTotalVariancePercentText() const
{
    return FormatVariancePercent(m_totalEstimate, m_totalActual);
}

bool TTradeKeeper::HasAmounts(const QString &trade) const
{
    const TIndividualTrade &t = Trade(trade);
    return !(FloatsEqual(RoundPlaces(t.ActualCost, 2), 0, 0.001) && FloatsEqual(RoundPlaces(t.EstimatedCost, 2), 0, 0.001));
}

int TTradeKeeper::CountTradesWithAmounts() const
{
    int count = 0;
    for (const QString &name : m_names)
        count += HasAmounts(name) ? 1 : 0;
    return count;
}
