#pragma once
// Date-time numbers: whole days counted from 30 December 1899 (day 0), with the time of
// day as the fraction. Tables hold real dates and times; these numbers are only for the
// stored formats and data-entry values that count that way.
#include <QDateTime>

#include <cmath>

namespace orv {

inline QDate DayZero()
{
    return QDate(1899, 12, 30);
}

inline double DateToNumber(const QDate &date)
{
    return double(DayZero().daysTo(date));
}

// The moment of a number, to the millisecond.
inline QDateTime NumberToDateTime(double number)
{
    const double days = std::floor(number);
    return QDateTime(DayZero().addDays(qint64(days)),
                     QTime(0, 0).addMSecs(int(std::lround((number - days) * 86400000.0))));
}

} // namespace orv
