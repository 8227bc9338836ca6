#pragma once
// The trade keeper of the job cost calculator: for one estimate, the estimated cost (the
// trade's RCV in the open estimate's totals), the actual cost (the sum of the claim's job
// cost rows) and their variance for every trade of the selected cost database, with the
// totals. Beside it the variance percent text that the calculator and its statement show.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orv::db {
class Table;
}

// One trade's figures.
class TIndividualTrade {
public:
    double EstimatedCost = 0;
    double ActualCost = 0;
    double Variance = 0;
};

class TTradeKeeper {
public:
    // One entry per row of `trades` (its own cursor on the same table), the actual costs
    // summed from MTJobCst.db in the folder of `jobCost`. A failed open has shown its
    // message and raises the silent abort.
    TTradeKeeper(int estimateId, orv::db::Table *jobCost, orv::db::Table *trades);
    static std::unique_ptr<TTradeKeeper> CreateForEstimate(int estimateId, orv::db::Table *jobCost,
                                                           orv::db::Table *trades);
    ~TTradeKeeper();
    TTradeKeeper(const TTradeKeeper &) = delete;
    TTradeKeeper &operator=(const TTradeKeeper &) = delete;

    // Adds the entry of trade `trade` (its number as text); a text that is no number
    // leaves the trade out without a message.
    void AddTrade(const QString &trade);
    // Adds `amount` (the change of one job cost row, possibly negative) to the trade.
    void AddActualCost(const QString &trade, double amount);

    // The trade getters throw for a trade that is not kept (a list index error).
    QString GetEstimateText(const QString &trade) const;
    QString GetActualText(const QString &trade) const;
    QString GetVarianceText(const QString &trade) const;
    QString GetVariancePercentText(const QString &trade) const;
    QString GetTotalEstimateText() const;
    QString GetTotalActualText() const;
    QString GetTotalVarianceText() const;
    QString GetTotalVariancePercentText() const;
    // False only when both rounded amounts lie within 0.001 of 0.
    bool HasAmounts(const QString &trade) const;
    int CountTradesWithAmounts() const;

    const TIndividualTrade &Trade(const QString &trade) const;
    int EstimateID() const { return m_estimateId; }
    const QStringList &Trades() const { return m_names; }
    double TotalEstimate() const { return m_totalEstimate; }
    double TotalActual() const { return m_totalActual; }
    double TotalVariance() const { return m_totalVariance; }

private:
    TIndividualTrade &entry(const QString &trade);

    int m_estimateId;
    std::unique_ptr<orv::db::Table> m_trades;
    std::unique_ptr<orv::db::Table> m_jobCost;
    QStringList m_names;
    std::vector<std::unique_ptr<TIndividualTrade>> m_entries;
    double m_totalEstimate = 0;
    double m_totalActual = 0;
    double m_totalVariance = 0;
};

// The variance of `estimated` against `actual` as a percent text: (E - A) / A when both
// are non-zero, 1 when exactly one is 0, 0 when both are; times 100 rounded to cents; a
// minus sign when A is above E; then "%". "233.33%", "-20%", "0%".
QString FormatVariancePercent(double estimated, double actual);
