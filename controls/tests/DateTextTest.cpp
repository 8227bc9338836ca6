/*
 * Checks the reading of typed dates and the writing of dates as text. The pivot year and the short
 * date format are settings that outlast a test, so the tests that change them put 2030 and
 * MM/DD/YYYY back at the end.
 */
#include "controls/DateText.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace orv::controls;

namespace {

// A two-digit year falls in the hundred years that end with the pivot: with 2030, 30 gives 2030
// and 31 gives 1931. A missing year means the current one, and blanks around the text are ignored.
TEST(TextToDate, ReadsMonthDayYearWithThePivot)
{
    struct Case {
        const char *text;
        int pivot;
        QDate expected;
    } cases[] = {
        {"03/04/2025", 2030, QDate(2025, 3, 4)},
        {"3/4/2025", 2030, QDate(2025, 3, 4)},
        {"12/31/30", 2030, QDate(2030, 12, 31)},
        {"01/01/31", 2030, QDate(1931, 1, 1)},
        {"01/01/99", 2030, QDate(1999, 1, 1)},
        {"01/01/00", 2030, QDate(2000, 1, 1)},
        {"01/01/49", 2049, QDate(2049, 1, 1)},
        {"01/01/50", 2049, QDate(1950, 1, 1)},
        {" 02/29/2024 ", 2030, QDate(2024, 2, 29)},
        {"7/4", 2030, QDate(QDate::currentDate().year(), 7, 4)},
    };
    for (const Case &c : cases) {
        SetDatePivot(c.pivot);
        EXPECT_EQ(TextToDate(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
    SetDatePivot(2030);
}

TEST(TextToDate, RejectsWhatIsNoDate)
{
    for (const char *text : {"", "  ", "13/01/2025", "02/30/2025", "02/29/2023", "1/2/3/4", "ab/01/2025",
                             "01/01/2025x", "12.5", "-1/01/2025", "01/01/20255"})
        EXPECT_THROW(TextToDate(QString::fromUtf8(text)), orv::EConvertError) << text;
}

// An invalid QDate gives an empty text, not an error.
TEST(DateToText, FollowsTheShortDateFormat)
{
    EXPECT_EQ(DateToText(QDate(2025, 3, 4)), QStringLiteral("03/04/2025"));
    SetShortDateFormat(QStringLiteral("M/D/YYYY"));
    EXPECT_EQ(DateToText(QDate(2025, 3, 4)), QStringLiteral("3/4/2025"));
    SetShortDateFormat(QStringLiteral("MM/DD/YYYY"));
    EXPECT_EQ(DateToText(QDate()), QString());
}

} // namespace
