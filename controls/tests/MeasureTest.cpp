/*
 * These tests call FormatMeasure() and ParseMeasure() directly, without any widget. Formatting
 * turns a number in the stored unit into text in the display unit. Parsing writes the stored
 * number through its first argument and returns the unit the display should switch to, if the text
 * calls for one. Malformed units and lengths out of range throw and leave the number alone, while
 * a number that cannot be converted is reported as a message and counts as zero.
 */
#include "controls/XXDBLinM.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orv::controls;
using U = TMagicMeasurementUnits;

namespace {

// The cast is to a reference, so it throws std::bad_cast unless a recording service is already
// installed when a test calls this.
orv::RecordingMessageService &recorder()
{
    return dynamic_cast<orv::RecordingMessageService &>(orv::Messages());
}

TEST(FormatMeasure, ShowsEachDisplayUnit)
{
    struct Case {
        double value;
        U display;
        U stored;
        const char *expected;
    } cases[] = {
        {12.5, U::muEnglish, U::muEnglish, "12' 6.00\""},
        {12.5, U::muMeters, U::muEnglish, "3.81 M"},
        {12.5, U::muCentimeters, U::muEnglish, "381.00 cm"},
        {12.5, U::muEnglishDecimal, U::muEnglish, "12.50'"},
        {12.52775, U::muEnglish, U::muEnglish, "12' 6.33\""},
        {5.9999999, U::muEnglish, U::muEnglish, "5' 12.00\""},
        {-2.5, U::muEnglish, U::muEnglish, "-2' -6.00\""},
        {0, U::muEnglish, U::muEnglish, "0' 0.00\""},
        {1, U::muEnglish, U::muMeters, "3' 3.37\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatMeasure(c.value, c.display, c.stored), QString::fromUtf8(c.expected)) << c.value;
}

TEST(FormatMeasure, RefusesLengthsOutsideTheRangeOfMeasures)
{
    // 9.3e18 lies just above the largest signed 64-bit integer, about 9.22e18, so a conversion to
    // whole feet would overflow. NaN compares false with every bound and has to be refused as
    // well.
    for (const double value : {1e12, -1e12, 9.3e18, -1e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(FormatMeasure(value, U::muEnglish, U::muEnglish), orv::EConvertError) << value;
    for (const char *text : {"1000000000000", "9300000000000000000", "99999999999999999999999999'6\""}) {
        // The starting 7 shows that a refused text writes nothing to the output.
        double typed = 7;
        EXPECT_THROW(ParseMeasure(typed, QString::fromLatin1(text), U::muEnglish, U::muEnglish), orv::EConvertError)
            << text;
        EXPECT_EQ(typed, 7) << text;
    }
    // Metres that come to too many feet are refused as well; the largest measures show.
    double typed = 7;
    // The typed number is below 1e12, but 400000000000 / 0.3048 is about 1.31e12 feet, so the
    // range has to be checked after conversion.
    EXPECT_THROW(ParseMeasure(typed, QStringLiteral("400000000000M"), U::muEnglish, U::muEnglish), orv::EConvertError);
    EXPECT_EQ(FormatMeasure(999999999999.5, U::muEnglish, U::muEnglish), QStringLiteral("999999999999' 6.00\""));
}

TEST(ParseMeasure, AcceptsTheTypedForms)
{
    // switchTo is empty when the text names no unit, as in "12", so the current display stays. A
    // foot or inch mark, a metric unit or a second number selects a display unit.
    struct Case {
        const char *text;
        double stored;
        std::optional<U> switchTo;
    } cases[] = {
        {"12", 12, std::nullopt},
        {"12'", 12, U::muEnglish},
        {"12'6", 12.5, U::muEnglish},
        {"12'6\"", 12.5, U::muEnglish},
        {"12' 6", 12.5, U::muEnglish},
        {"12' 6\"", 12.5, U::muEnglish},
        {"12 6", 12.5, U::muEnglish},
        {"12 6\"", 12.5, U::muEnglish},
        {"12'6\" and more", 12.5, U::muEnglish},
        {"6\"", 0.5, U::muEnglish},
        {".5", 0.5, std::nullopt},
        {"3.81M", 3.81 / 0.3048, U::muMeters},
        {"3.81m", 3.81 / 0.3048, U::muMeters},
        {"381CM", 381 / 30.48, U::muCentimeters},
        {"381cm", 381 / 30.48, U::muCentimeters},
        {"5cm2", 5 / 30.48, U::muCentimeters},
        {"", 0, std::nullopt},
        {"   ", 0, std::nullopt},
        {"  12'6  ", 12.5, U::muEnglish},
        {"12' 6.333\"", 12.52775, U::muEnglish},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows that empty and blank texts really write 0. The tolerance below
        // allows for the last bits of the unit conversion.
        double value = -1;
        const auto switchTo = ParseMeasure(value, QString::fromUtf8(c.text), U::muEnglish, U::muEnglish);
        EXPECT_NEAR(value, c.stored, 1e-9) << c.text;
        EXPECT_EQ(switchTo, c.switchTo) << c.text;
    }
}

TEST(ParseMeasure, StoresUnroundedAndShowsRounded)
{
    // Rounding the inches to 6.33 before storing would give 12.5275. The full 12.52775 is kept,
    // and only the formatted text is rounded.
    double value = 0;
    ParseMeasure(value, QStringLiteral("12' 6.333\""), U::muEnglish, U::muEnglish);
    EXPECT_DOUBLE_EQ(value, 12.52775);
    EXPECT_EQ(FormatMeasure(value, U::muEnglish, U::muEnglish), QStringLiteral("12' 6.33\""));
}

TEST(ParseMeasure, ConvertsIntoOtherStoredUnits)
{
    double value = 0;
    // A plain number counts in display units.
    ParseMeasure(value, QStringLiteral("381"), U::muCentimeters, U::muMeters);
    EXPECT_NEAR(value, 3.81, 1e-12);
    // Feet and inches into metres with the table's 3.2808 feet per metre.
    ParseMeasure(value, QStringLiteral("3' 3.37\""), U::muEnglish, U::muMeters);
    // 3 + 3.37 / 12 = 3.280833 feet, divided by 3.2808 gives 1.0000102. The exact factor would
    // give slightly less than 1, and the tolerance is tight enough to tell the two apart.
    EXPECT_NEAR(value, 1.0000102, 1e-7);
    // Feet typed while decimal feet are shown do not switch the display.
    EXPECT_EQ(ParseMeasure(value, QStringLiteral("12'"), U::muEnglishDecimal, U::muEnglish), std::nullopt);
}

TEST(ParseMeasure, IgnoresTheLocaleDecimalSeparator)
{
    // Copies the current default locale. The default is shared by the whole process, so it is put
    // back before the checks run. German writes the decimal separator as a comma, which would
    // misread "12.5" if parsing followed the locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    double value = 0;
    ParseMeasure(value, QStringLiteral("12.5"), U::muEnglish, U::muEnglish);
    const QString shown = FormatMeasure(12.5, U::muEnglishDecimal, U::muEnglish);
    QLocale::setDefault(saved);
    EXPECT_DOUBLE_EQ(value, 12.5);
    EXPECT_EQ(shown, QStringLiteral("12.50'"));
}

TEST(ParseMeasure, RejectsMalformedUnitsAndInches)
{
    // The message depends on where parsing stops. In "12'6X" the inches are read and X is refused
    // as their mark, while in "12' X" no inches can be read at all. The space in "3.81 m" starts
    // an inch part too, so m fails as a number and is not seen as metres.
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"12'6X", "X is not a valid inch specifier."},
        {"12' X", "Invalid inch value"},
        {"5CX", "CX is not a valid unit spec."},
        {"5C", "C is not a valid unit spec."},
        {"5M3", "CM3 is not a value unit spec."},
        {"6\"1", "C\"1 is not a value unit spec."},
        {"3.81 m", "Invalid inch value"},
    };
    for (const Case &c : cases) {
        double value = 7;
        try {
            ParseMeasure(value, QString::fromUtf8(c.text), U::muEnglish, U::muEnglish);
            // Reached only if nothing was thrown; without it, an accepted text would pass the test
            // unnoticed.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const orv::EConvertError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.text;
        }
        EXPECT_EQ(value, 7) << c.text;
    }
}

TEST(ParseMeasure, UnknownCharacterLeavesTheValue)
{
    // An unknown character directly after the first number does not throw: the call returns no
    // unit and leaves the old 7, unlike "12'6X", which is an error.
    double value = 7;
    EXPECT_EQ(ParseMeasure(value, QStringLiteral("12X"), U::muEnglish, U::muEnglish), std::nullopt);
    EXPECT_EQ(value, 7);
}

TEST(ParseMeasure, ReportsANumberThatDoesNotConvertAndCountsItAsZero)
{
    recorder().clear();
    // Starting at 7 tells the two outcomes apart: here the output is overwritten with 0, not left
    // as it was.
    double value = 7;
    ParseMeasure(value, QStringLiteral("1.2.3"), U::muEnglish, U::muEnglish);
    EXPECT_EQ(value, 0);
    // An assertion, because front() on an empty list would be undefined.
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_TRUE(recorder().texts().front().startsWith(QStringLiteral("EConvertError\n\r")));
}

} // namespace
