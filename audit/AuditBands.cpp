/*
 * Turns the figures of an estimate audit into bands, each a label with a score, and sorts line
 * items into database and custom ones by their ids. A band function tests its upper limits in
 * rising order and returns at the first that fits, so the order of the tests matters. A figure
 * below the lowest band gives an empty result, which is not the same as a score of 0. Some limits
 * depend on the estimate type. The functions keep no state and can be called in any order.
 */
#include "audit/AuditBands.h"

namespace orv::audit {

namespace {
// Whatever is not a contents estimate counts as repair, unknown types included.
bool repairType(int estimateType)
{
    return estimateType != kContentsType;
}
} // namespace

OptionalBand SupplementCountBand(int count)
{
    if (count < 1)
        return std::nullopt;
    if (count == 1)
        return ScoreBand{QStringLiteral("1"), 10};
    if (count <= 3)
        return ScoreBand{QStringLiteral("2 - 3"), 45};
    return ScoreBand{QStringLiteral("> 3"), 50};
}

// Repair limits include their end: 10 is still in the first band and 10.5 in the second. For
// contents the first limit is open, so 5.9 stays in "0 - 5%" and 6 starts the next band.
OptionalBand SupplementPercentBand(int estimateType, double percent)
{
    if (percent < 0)
        return std::nullopt;
    if (repairType(estimateType)) {
        if (percent <= 10)
            return ScoreBand{QStringLiteral("0 - 10%"), 25};
        if (percent <= 20)
            return ScoreBand{QStringLiteral("10 - 20%"), 50};
        return ScoreBand{QStringLiteral("> 20%"), 75};
    }
    if (percent < 6)
        return ScoreBand{QStringLiteral("0 - 5%"), 25};
    if (percent <= 15)
        return ScoreBand{QStringLiteral("6 - 15%"), 50};
    return ScoreBand{QStringLiteral("> 15%"), 75};
}

// Day 0 is a valid figure and yields a band with score 0, while a negative count yields none.
OptionalBand DaysSinceLockBand(int estimateType, int days)
{
    if (days < 0)
        return std::nullopt;
    if (repairType(estimateType)) {
        if (days <= 29)
            return ScoreBand{QStringLiteral("0 - 29"), 0};
        if (days <= 60)
            return ScoreBand{QStringLiteral("30 - 60"), 10};
        if (days <= 90)
            return ScoreBand{QStringLiteral("61 - 90"), 25};
        return ScoreBand{QStringLiteral("> 90"), 50};
    }
    if (days <= 6)
        return ScoreBand{QStringLiteral("0 - 6"), 0};
    if (days <= 14)
        return ScoreBand{QStringLiteral("7 - 14"), 10};
    return ScoreBand{QStringLiteral("> 14"), 50};
}

OptionalBand ServiceDaysBand(int days)
{
    // Unlike the days since the lock, 0 gives no band here.
    if (days <= 0)
        return std::nullopt;
    if (days <= 3)
        return ScoreBand{QStringLiteral("1 - 3"), 10};
    if (days <= 5)
        return ScoreBand{QStringLiteral("4 - 5"), 50};
    return ScoreBand{QStringLiteral("> 5"), 75};
}

// The score falls as the percent rises, the reverse of the other percent bands.
OptionalBand DepreciationBand(int estimateType, double percent)
{
    if (percent < 0)
        return std::nullopt;
    if (repairType(estimateType)) {
        // Tests of the form "below 6" send a fraction between two labels down, so 5.9 counts as "0
        // - 5%". The last limit includes its end instead, so 30.5 is already "> 30%".
        if (percent < 6)
            return ScoreBand{QStringLiteral("0 - 5%"), 100};
        if (percent < 11)
            return ScoreBand{QStringLiteral("6 - 10%"), 75};
        if (percent < 21)
            return ScoreBand{QStringLiteral("11 - 20%"), 50};
        if (percent <= 30)
            return ScoreBand{QStringLiteral("21 - 30%"), 10};
        return ScoreBand{QStringLiteral("> 30%"), 5};
    }
    if (percent < 21)
        return ScoreBand{QStringLiteral("0 - 20%"), 100};
    if (percent < 31)
        return ScoreBand{QStringLiteral("21 - 30%"), 75};
    if (percent <= 40)
        return ScoreBand{QStringLiteral("31 - 40%"), 50};
    return ScoreBand{QStringLiteral("> 40%"), 25};
}

OptionalBand TearOutBand(double percent)
{
    if (percent < 1)
        return std::nullopt;
    if (percent < 4)
        return ScoreBand{QStringLiteral("1 - 3%"), 5};
    if (percent <= 6)
        return ScoreBand{QStringLiteral("4 - 6"), 25};
    return ScoreBand{QStringLiteral("> 6%"), 50};
}

// The number beside the band is its rank from 1 to 3, so a caller can tell the bands apart without
// comparing labels.
std::optional<std::pair<int, ScoreBand>> CostOverrideVarianceBand(double percent)
{
    if (percent < 10)
        return std::nullopt;
    if (percent < 21)
        return std::make_pair(1, ScoreBand{QStringLiteral("10 - 20%"), 25});
    if (percent <= 30)
        return std::make_pair(2, ScoreBand{QStringLiteral("21 - 30%"), 50});
    return std::make_pair(3, ScoreBand{QStringLiteral("> 30%"), 100});
}

OptionalBand CostOverrideShareBand(double percent)
{
    if (percent < 1)
        return std::nullopt;
    // Fractions go up here: 5.5 is past the limit and falls under "6 - 20%".
    if (percent <= 5)
        return ScoreBand{QStringLiteral("1 - 5%"), 10};
    if (percent <= 20)
        return ScoreBand{QStringLiteral("6 - 20%"), 50};
    return ScoreBand{QStringLiteral("> 20%"), 100};
}

OptionalBand MinimumChargeBand(double rcv)
{
    if (rcv < 0)
        return std::nullopt;
    // 150.99 still counts in the first band, while 250.01 is already in the third.
    if (rcv < 151)
        return ScoreBand{QStringLiteral("$0.00 - $150.00"), 25};
    if (rcv <= 250)
        return ScoreBand{QStringLiteral("$151.00 - $250.00"), 50};
    return ScoreBand{QStringLiteral("> $250.00"), 75};
}

OptionalBand LumpSumBand(double percent)
{
    if (percent < 1)
        return std::nullopt;
    if (percent < 6)
        return ScoreBand{QStringLiteral("1 - 5%"), 50};
    if (percent <= 10)
        return ScoreBand{QStringLiteral("6 - 10%"), 75};
    return ScoreBand{QStringLiteral("> 10%"), 100};
}

// The percent is a whole number, so no value falls between two labels; the caller settles the
// fraction first.
OptionalBand WasteBand(int wholePercent)
{
    if (wholePercent < 1)
        return std::nullopt;
    if (wholePercent < 6)
        return ScoreBand{QStringLiteral("1 - 5%"), 10};
    if (wholePercent < 10)
        return ScoreBand{QStringLiteral("6 - 9%"), 25};
    if (wholePercent <= 15)
        return ScoreBand{QStringLiteral("10 - 15%"), 50};
    return ScoreBand{QStringLiteral("> 15%"), 75};
}

// Ids under 100000 are database items for either type; higher ones also need an origUnique under
// 100000. For repair that value must be above 0: id 150000 with 500 passes, with 0 it does not.
// For contents 0 will do, but the id must be 200000 or more.
bool IsDatabaseItem(int estimateType, int unique, std::optional<int> origUnique)
{
    if (unique < 100000)
        return true;
    if (!origUnique)
        return false;
    if (estimateType == kContentsType)
        return unique >= 200000 && *origUnique < 100000;
    return *origUnique > 0 && *origUnique < 100000;
}

// For contents the id range alone decides. For repair an empty origUnique and a 0 mean the same.
// No item is both custom and database, but one can be neither, such as a repair item whose id and
// origUnique are both 100000 or more.
bool IsCustomItem(int estimateType, int unique, std::optional<int> origUnique)
{
    if (estimateType == kContentsType)
        return unique >= 100000 && unique <= 199999;
    return unique >= 100000 && (!origUnique || *origUnique == 0);
}

double PercentOfEstimate(double amount, double estimateRCV)
{
    // Keeps a total of zero, or next to it, out of the division.
    if (IsWithin(0.001, estimateRCV, 0))
        return 0;
    return amount / estimateRCV * 100;
}

// The text has one decimal, while PercentOfEstimate() does not round: 5 of 160 is 3.125 there and
// "3.1%" here.
QString PercentText(double amount, double estimateRCV)
{
    if (IsWithin(0.001, estimateRCV, 0))
        return QStringLiteral("0.0%");
    return QString::number(PercentOfEstimate(amount, estimateRCV), 'f', 1) + QLatin1Char('%');
}

} // namespace orv::audit
