/*
 * Keeps one short date format and one two-digit-year pivot for the whole program and turns dates
 * and times into text and back. DateToText follows the stored format, while TextToDate reads
 * month, day and year in that order whatever the format says. The pivot affects reading only.
 */
#include "controls/DateText.h"

#include "platform/core/Errors.h"

#include <QStringList>

namespace orv::controls {

namespace {

QString &shortDateFormat()
{
    // Built on first use, so code that runs during static start-up can already ask for it.
    static QString format = QStringLiteral("MM/DD/YYYY");
    return format;
}

int &datePivot()
{
    static int pivot = 2030;
    return pivot;
}

} // namespace

QString ShortDateFormat()
{
    return shortDateFormat();
}

void SetShortDateFormat(const QString &format)
{
    shortDateFormat() = format;
}

int DatePivot()
{
    return datePivot();
}

void SetDatePivot(int pivotYear)
{
    datePivot() = pivotYear;
}

QString DateToText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    QString qtFormat = shortDateFormat();
    // Qt wants lower-case d and y, so "MM/DD/YYYY" becomes "MM/dd/yyyy". M stays upper case
    // because a small m means minutes to Qt.
    qtFormat.replace(QLatin1Char('D'), QLatin1Char('d')).replace(QLatin1Char('Y'), QLatin1Char('y'));
    return date.toString(qtFormat);
}

QString TimeToText(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("h:mm:ss AP")) : QString();
}

QDate TextToDate(const QString &text)
{
    const auto fail = [&text] {
        return EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    };
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.size() > 3)
        throw fail();
    int numbers[3] = {0, 0, QDate::currentDate().year()};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        bool ok = false;
        numbers[i] = part.toInt(&ok);
        // toInt accepts a sign, so the first character is checked too: "+5" and "-5" are refused,
        // as are parts longer than four characters.
        if (!ok || part.isEmpty() || part.size() > 4 || !part.front().isDigit())
            throw fail();
        if (i == 2 && part.size() <= 2) {
            // With pivot 2030 the base is 1931. Year 31 gives 1900 + 31 = 1931 and stays; 30 gives
            // 1930, which is below the base, and becomes 2030.
            const int base = datePivot() - 99;
            int year = base - base % 100 + numbers[2];
            if (year < base)
                year += 100;
            numbers[2] = year;
        }
    }
    const QDate date(numbers[2], numbers[0], numbers[1]);
    // Catches what the digit checks let through, such as month 13 or February 30.
    if (!date.isValid())
        throw fail();
    return date;
}

} // namespace orv::controls
