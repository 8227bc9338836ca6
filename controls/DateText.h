#pragma once
// The program-wide short date format ("MM/DD/YYYY" or "M/D/YYYY") and the two-digit-year
// pivot that the date edits show and read dates with. The main window sets both from the
// user's date-format preference.

#include <QDate>
#include <QString>
#include <QTime>

namespace orv::controls {

QString ShortDateFormat();
void SetShortDateFormat(const QString &format);
// Two-digit years fall into the hundred years ending with the pivot year (default 2030).
int DatePivot();
void SetDatePivot(int pivotYear);

QString DateToText(const QDate &date);
// The program's long time format: "h:mm:ss AM" ("3:07:09 PM"); empty for no time.
QString TimeToText(const QTime &time);
// Month, day and year separated by "/"; a year of one or two digits is placed by the
// pivot; month and day alone give a date of the current year. Throws EConvertError.
QDate TextToDate(const QString &text);

} // namespace orv::controls
