/*
 * Orders, totals and fills the rows of an activity log or claim diary through the dataset it is
 * handed. Rows carry a `SecIndex` key: two counters, seeded with the largest key in use, hand out
 * values 5 apart, and a move rewrites the key of the moved row alone. Billable amounts are summed
 * in a fixed order, the three priced quantities first and the plain charges after them, and the
 * pricing code relies on that order. The counters are shared by the whole process, so they must be
 * seeded before the first new key is taken.
 */
#include "practice/ActivityRows.h"

#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "platform/db/DataSet.h"

#include <QDate>

#include <cmath>

using orv::db::DataSet;

namespace {

constexpr int kMsgId = 999;

double g_nextActivity = 0;
double g_nextDiary = 0;

double secIndex(DataSet *rows)
{
    return rows->fieldByName(QStringLiteral("SecIndex"))->asFloat();
}

QDate dateOf(DataSet *rows, const QString &field)
{
    return rows->fieldByName(field)->asDate();
}

void setSecIndex(DataSet *rows, double value)
{
    AbortIfFailed(SafeEdit(rows, kMsgId));
    rows->fieldByName(QStringLiteral("SecIndex"))->setAsFloat(value);
    AbortIfFailed(SafePost(rows, kMsgId));
}

// Controls are held still while the cursor walks to the neighbours.
struct ControlsOff {
    DataSet *rows;
    explicit ControlsOff(DataSet *r) : rows(r) { rows->disableControls(); }
    ~ControlsOff() { rows->enableControls(); }
};

} // namespace

const char *const kActivityAmountFields[8] = {"Hours", "Miles",   "Photos",           "Phone",
                                              "Tolls", "Parking", "Official Reports", "Other"};

double LargestSecIndex(DataSet *rows)
{
    double largest = 0;
    if (!rows || !rows->active())
        return 0;
    const orv::db::Bookmark at = rows->bookmark();
    for (rows->first(); !rows->eof(); rows->next())
        largest = std::max(largest, secIndex(rows));
    // The walk ends past the last row, so the cursor is put back, provided the bookmark still
    // names a row.
    if (rows->bookmarkValid(at))
        rows->gotoBookmark(at);
    return largest;
}

double NextActivitySecIndex()
{
    g_nextActivity += 5;
    return g_nextActivity;
}

double NextDiarySecIndex()
{
    g_nextDiary += 5;
    return g_nextDiary;
}

void SeedActivitySecIndex(double largest)
{
    g_nextActivity = std::max(0.0, largest);
}

void SeedDiarySecIndex(double largest)
{
    g_nextDiary = std::max(0.0, largest);
}

// The new key lies halfway between the two rows above, or is half the first key when the date has
// just one above. With keys 5, 10, 15 on one date, moving 15 gives (10 + 5) / 2 = 7.5 and moving
// 10 gives 5 / 2 = 2.5. The pending edit is posted first because the cursor is about to leave the
// row.
bool MoveRowUp(DataSet *rows, const QString &dateField)
{
    AbortIfFailed(SafePost(rows, kMsgId));
    if (rows->isEmpty())
        return false;
    ControlsOff still(rows);
    const orv::db::Bookmark current = rows->bookmark();
    const QDate d = dateOf(rows, dateField);
    rows->prior();
    if (rows->bookmark() == current)
        return false;
    if (dateOf(rows, dateField) != d) {
        rows->gotoBookmark(current);
        return false;
    }
    const double p = secIndex(rows);
    const orv::db::Bookmark previous = rows->bookmark();
    rows->prior();
    double value = p / 2;
    if (rows->bookmark() != previous && dateOf(rows, dateField) == d)
        value = (p + secIndex(rows)) / 2;
    rows->gotoBookmark(current);
    setSecIndex(rows, value);
    return true;
}

// With keys 5, 10, 15 on one date, moving 5 gives (10 + 15) / 2 = 12.5. Moving 10 passes the
// date's last row, so its key comes from `next`, for instance 20 from a counter standing at 15.
bool MoveRowDown(DataSet *rows, const QString &dateField, const std::function<double()> &next)
{
    AbortIfFailed(SafePost(rows, kMsgId));
    if (rows->isEmpty())
        return false;
    ControlsOff still(rows);
    const orv::db::Bookmark current = rows->bookmark();
    const QDate d = dateOf(rows, dateField);
    rows->next();
    if (rows->eof()) {
        rows->gotoBookmark(current);
        return false;
    }
    if (dateOf(rows, dateField) != d) {
        rows->gotoBookmark(current);
        return false;
    }
    const double n = secIndex(rows);
    rows->next();
    const bool further = !rows->eof() && dateOf(rows, dateField) == d;
    const double m = further ? secIndex(rows) : 0;
    // The cursor must be back on the moved row before the key is written, since setSecIndex edits
    // the current row.
    rows->gotoBookmark(current);
    setSecIndex(rows, further ? (n + m) / 2 : next());
    return true;
}

ActivityAmounts SumBillableActivity(DataSet *log)
{
    ActivityAmounts sums{};
    if (!log || !log->active())
        return sums;
    const orv::db::Bookmark at = log->bookmark();
    for (log->first(); !log->eof(); log->next()) {
        if (!log->fieldByName(QStringLiteral("Billable"))->asBoolean())
            continue;
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += log->fieldByName(QLatin1String(kActivityAmountFields[i]))->asFloat();
    }
    if (log->bookmarkValid(at))
        log->gotoBookmark(at);
    return sums;
}

ActivityTotalsTexts ComputeActivityTotalsTexts(const ActivityAmounts &sums, const ActivityRates &rates)
{
    ActivityTotalsTexts t;
    const double prices[3] = {rates.hourly, rates.mileage, rates.photo};
    double total = 0;
    for (size_t i = 0; i < 8; ++i) {
        const double cost = i < 3 ? sums[i] * prices[i] : sums[i];
        // Rounding up affects the count text alone: 7.25 hours at 60 show as (08) but cost 435.00.
        if (i < 3)
            t.counts[i] = QString::asprintf("(%2.2d)", WholeNumber(std::ceil(sums[i])));
        t.costs[i] = QString::asprintf("%6.2f", cost);
        total += cost;
    }
    t.total = QString::asprintf("$ %8.2f", total);
    return t;
}

double ActivityCost(const ActivityAmounts &a, const ActivityRates &rates)
{
    // Rounding comes before adding: 0.33 hours at 50.55 make 16.6815 and count as 16.68.
    auto r2 = [](double v) { return RoundPlaces(v, 2); };
    return r2(a[0] * rates.hourly) + r2(a[1] * rates.mileage) + r2(a[2] * rates.photo) + a[3] + a[4] + a[5] + a[6] +
           a[7];
}

void SendStoredActivities(DataSet *stored, const QList<orv::db::Bookmark> &picked, DataSet *log)
{
    const double largest = LargestSecIndex(log);
    QList<orv::db::Bookmark> rows = picked;
    if (rows.isEmpty())
        rows << stored->bookmark();
    int k = 0;
    for (const orv::db::Bookmark &b : rows) {
        if (!stored->bookmarkValid(b))
            continue;
        stored->gotoBookmark(b);
        AbortIfFailed(SafeAppend(log, kMsgId));
        // `largest` was read before the first append, and k advances only for bookmarks still
        // valid. With 20 as the largest key, three picks whose second is gone get 25 and 30.
        log->fieldByName(QStringLiteral("SecIndex"))->setAsFloat(largest + 5 + 5 * k++);
        for (const char *field : {"Billable", "Activity by", "Description"})
            log->fieldByName(QLatin1String(field))->setValue(stored->fieldByName(QLatin1String(field))->value());
        for (const char *field : kActivityAmountFields)
            log->fieldByName(QLatin1String(field))->setValue(stored->fieldByName(QLatin1String(field))->value());
        log->fieldByName(QStringLiteral("Date"))->setAsDate(QDate::currentDate());
        AbortIfFailed(SafePost(log, kMsgId));
        AbortIfFailed(SafeEdit(log, kMsgId));
    }
}

QString FirstTextLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
}
