#pragma once
// The rules under the activity log and the claim diary: the ordering keys within a date
// (handed out 5 apart, moves take midpoints so that nothing is renumbered), the billable
// sums and their "Current Totals" texts, the cost of one activity, and the sending of stored
// activities and stored diary items into a claim.

#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace orv::db {
class DataSet;
struct Bookmark;
} // namespace orv::db

// The largest `SecIndex` of the rows (0 when none is above 0); walks the rows from the first.
double LargestSecIndex(orv::db::DataSet *rows);

// The two counters shared by the activity manager and its detail dialogs: each call adds 5
// and returns the new value; the activity manager seeds them when it opens.
double NextActivitySecIndex();
double NextDiarySecIndex();
void SeedActivitySecIndex(double largest);
void SeedDiarySecIndex(double largest);

// Moves the current row one place up or down within its date (`dateField`), by giving it a
// key between its new neighbours; a row never leaves its date. `next` hands out a key
// beyond the date's last row. True when the row moved.
bool MoveRowUp(orv::db::DataSet *rows, const QString &dateField);
bool MoveRowDown(orv::db::DataSet *rows, const QString &dateField, const std::function<double()> &next);

// Hours, miles, photos, phone, tolls, parking, official reports, other.
using ActivityAmounts = std::array<double, 8>;
extern const char *const kActivityAmountFields[8];

// The eight amounts summed over the billable rows.
ActivityAmounts SumBillableActivity(orv::db::DataSet *log);

struct ActivityRates {
    double hourly = 0, mileage = 0, photo = 0;
};

// The "Current Totals" texts: the three counts rounded up ("(08)"), the eight costs
// ("%6.2f") and the invoice total ("$ %8.2f").
struct ActivityTotalsTexts {
    std::array<QString, 3> counts;
    std::array<QString, 8> costs;
    QString total;
};
ActivityTotalsTexts ComputeActivityTotalsTexts(const ActivityAmounts &sums, const ActivityRates &rates);

// The cost of one activity: each priced quantity rounded to cents, plus the charges.
double ActivityCost(const ActivityAmounts &amounts, const ActivityRates &rates);

// Appends the stored activities (`picked` in list order, or the current one when empty)
// to the claim's log, dated today, keys from the log's largest + 5 in steps of 5.
void SendStoredActivities(orv::db::DataSet *stored, const QList<orv::db::Bookmark> &picked, orv::db::DataSet *log);

// The first line of a memo text, for the questions.
QString FirstTextLine(const QString &text);
