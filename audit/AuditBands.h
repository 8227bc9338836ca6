#pragma once
// The score bands of the estimate audit: which band a figure falls in and how many points
// it adds. A figure that falls in no band gives no band (the row is then written without
// a parameter and a score, or not at all, as its caller decides).

#include <QString>

#include <optional>
#include <utility>

namespace orv::audit {

inline constexpr int kBuildingType = 2;
inline constexpr int kAPSType = 8;
inline constexpr int kContentsType = 9;
inline constexpr int kALEType = 10;
inline constexpr int kSupersededType = 1000;

struct ScoreBand {
    QString param;
    int score = 0;
    bool operator==(const ScoreBand &) const = default;
};
using OptionalBand = std::optional<ScoreBand>;

// "Total Number of Supplements" (count of 1 or more).
OptionalBand SupplementCountBand(int count);
// "Amount of Supplement as a percentage of total estimate": building and APS bands, or the
// contents bands for type 9; a negative percentage has no band.
OptionalBand SupplementPercentBand(int estimateType, double percent);
// "Days since original estimate was locked"; a negative count has no band.
OptionalBand DaysSinceLockBand(int estimateType, int days);
// Both day counts of the days of service; 0 or less has no band.
OptionalBand ServiceDaysBand(int days);
// "Total Depreciation as a percentage of the entire estimate" (percent above 0).
OptionalBand DepreciationBand(int estimateType, double percent);
// "Tear out as a percentage of total estimate"; below 1 % there is no row.
OptionalBand TearOutBand(double percent);

// "Variance of cost override from original unit cost" of a building or APS item: the
// band's SubCatID with its parameter and points; below 10 % there is no row.
std::optional<std::pair<int, ScoreBand>> CostOverrideVarianceBand(double percent);
// "Percent of line items in estimate with positive cost override"; below 1 % no band.
OptionalBand CostOverrideShareBand(double percent);
// "Total cost per minimum" by the item's RCV; a negative RCV has no row.
OptionalBand MinimumChargeBand(double rcv);
// "Lump Sum as percentage of total estimate"; below 1 % no band.
OptionalBand LumpSumBand(double percent);
// "Average as percent of scope quantity" by the whole-number part of the average.
OptionalBand WasteBand(int wholePercent);

// The item-number classes of line items (`Unique`, with `OrigUnique` null when blank).
bool IsDatabaseItem(int estimateType, int unique, std::optional<int> origUnique);
bool IsCustomItem(int estimateType, int unique, std::optional<int> origUnique);

// True when the absolute value of b - a is below the tolerance.
inline bool IsWithin(double tolerance, double a, double b)
{
    const double d = b - a;
    return (d < 0 ? -d : d) < tolerance;
}

// A percentage of the estimate's RCV: 0 when that RCV is nearly 0.
double PercentOfEstimate(double amount, double estimateRCV);
// The value with one decimal and "%", or "0.0%" when the estimate RCV is nearly 0.
QString PercentText(double amount, double estimateRCV);

} // namespace orv::audit
