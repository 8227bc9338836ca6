/*
 * Turns numbers, names, addresses and memo fields into the texts that screens and reports show,
 * and reads typed numbers back. RoundPlaces is the base of the number part: parsing, fixed
 * notation and money text go through it, so they agree on halves. The functions ending in Fields,
 * and the claim party lookups, fetch strings from a dataset's current row and pass them to the
 * plain formatters. The memo functions GetFieldLine and GetFieldLineCount share one view of the
 * content and must keep the same idea of a line. Apart from the current claim table read by
 * GetClaimPartyName, results depend on the arguments alone.
 */
#include "foundation/Formatting.h"

#include "foundation/DataRoot.h"
#include "platform/core/Errors.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QHash>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

using orv::db::DataSet;
using orv::db::Field;
using orv::db::FieldType;

// ---------------------------------------------------------------- numbers

double RoundPlaces(double value, int places)
{
    // Infinities and NaN have no digits to round and would break the text parsing below, so they
    // go back as they came.
    if (!std::isfinite(value))
        return value;
    // Also turns a negative zero into a plain one, and spares the digit logic a value without a
    // leading nonzero digit.
    if (value == 0)
        return 0.0;

    // The shortest text that reads back as `value`, in scientific form: d.ddddde±x.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const std::string s(text, written.ptr);
    const bool negative = s[0] == '-';
    const std::size_t ePos = s.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (s[i] != '.')
            digits += s[i];
    const int exponent = std::stoi(s.substr(ePos + 1));

    // value = 0.digits * 10^(exponent + 1); keep the digits before the place's cut.
    const int keep = exponent + 1 + places;
    // For 1.005 and 2 places the digits are "1005" and the exponent is 0, so keep is 3 and the cut
    // falls before the "5". Past this test keep is below the digit count, which makes the index
    // used for rounding valid. Negative places work as well: 1250 with -2 has digits "125" and
    // keep 2, and becomes 13e2, or 1300.
    if (keep >= int(digits.size()))
        return value; // already has no more decimals than asked
    // When keep is 0 or less, the whole value lies below the last place kept. With keep 0 the
    // first digit can still round up: 0.005 to 2 places starts from an empty text and becomes "1",
    // or 0.01. With keep below 0, as for 0.0005, the value is under a tenth of that place and must
    // drop to zero.
    std::string kept = keep > 0 ? digits.substr(0, std::size_t(keep)) : std::string();
    // Half away from zero: the first dropped digit decides (digits hold the magnitude).
    if (keep >= 0 && digits[std::size_t(keep)] >= '5') {
        int i = int(kept.size()) - 1;
        // Carries through trailing nines. For 9.995 to 2 places, "999" turns into "000", i runs
        // below 0 and a "1" is put in front, giving "1000", which is read as 1000e-2, or 10.
        while (i >= 0 && kept[std::size_t(i)] == '9')
            kept[std::size_t(i--)] = '0';
        if (i >= 0)
            ++kept[std::size_t(i)];
        else
            kept.insert(kept.begin(), '1');
    }
    // Returns before the sign is added, so -0.004 to 2 places gives 0 and not a negative zero.
    if (kept.empty() || kept.find_first_not_of('0') == std::string::npos)
        return 0.0;

    // The rounded decimal is kept * 10^-places; the conversion gives its nearest double.
    const std::string result = (negative ? "-" : "") + kept + "e" + std::to_string(-places);
    double out = 0;
    std::from_chars(result.data(), result.data() + result.size(), out);
    return out;
}

bool TryTextToFloat(const QString &text, double &value)
{
    const QString t = text.trimmed();
    // Only plain decimal notation: no "inf", "nan", hexadecimal or thousands separators.
    std::string s;
    s.reserve(std::size_t(t.size()));
    int digits = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // isDigit also accepts the digits of other scripts, so the code is limited to ASCII. This
        // is also what makes the narrowing to char below lossless.
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (!(c == QLatin1Char('.') || c == QLatin1Char('e') || c == QLatin1Char('E')
                   || c == QLatin1Char('+') || c == QLatin1Char('-')))
            return false;
        s += char(c.unicode());
    }
    // Rejects texts made of signs, points or exponent letters alone, such as "-", "." or "e".
    if (digits == 0)
        return false;
    const char *begin = s.data();
    const char *end = s.data() + s.size();
    bool negative = false;
    // from_chars accepts a leading minus but no plus, so the sign is taken off by hand.
    if (begin != end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';
    // Without this test "+-5" would pass, because from_chars would read the second sign itself.
    if (begin == end || *begin == '+' || *begin == '-')
        return false;
    double v = 0;
    const auto r = std::from_chars(begin, end, v, std::chars_format::general);
    // The whole text must be used up: "1.2.3" stops at the second point and "12e" at the letter,
    // and both fail. A number beyond the range of a double, such as "1e999", fails through the
    // error code. `value` is left untouched on failure.
    if (r.ec != std::errc() || r.ptr != end)
        return false;
    value = negative ? -v : v;
    return true;
}

double TextToFloat(const QString &text)
{
    // `v` is used only after success, so the 0 never passes for a parsed number.
    double v = 0;
    if (!TryTextToFloat(text, v))
        throw orv::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

double ParseMoneyRounded(const QString &text, int places)
{
    QString t = text;
    t.remove(QLatin1Char('$')).remove(QLatin1Char(','));
    // Only a truly empty text counts as 0, so "$" alone gives 0, while a text of blanks goes on to
    // TextToFloat and throws. Parentheses are not removed, so the negative form written by
    // FormatMoneyText throws as well.
    if (t.isEmpty())
        return 0.0;
    // "$1,234.505" arrives here as "1234.505" and comes out as 1234.51 with 2 places.
    return RoundPlaces(TextToFloat(t), places);
}

bool FloatsEqual(double x, double y, double tolerance)
{
    // With a tolerance of 0 nothing is equal, not even a number to itself, and a NaN on either
    // side gives false.
    return std::fabs(x - y) < tolerance;
}

QString FloatToText(int width, int decimals, double value)
{
    // Rounding comes first because the conversion alone would work on the binary value: 1.005 with
    // 2 decimals would print as 1.00 instead of 1.01.
    const QString text = QString::number(RoundPlaces(value, decimals), 'f', decimals);
    // The width is a minimum; a longer text is not cut.
    return text.rightJustified(width, QLatin1Char(' '));
}

qint64 WholeFeet(double feet)
{
    constexpr double kMaxMeasureFeet = 1e12;
    // Written as a negated comparison so that NaN, which fails every comparison, is rejected too.
    // The limit also keeps the conversion to qint64 within range.
    if (!(std::fabs(feet) < kMaxMeasureFeet))
        throw orv::EConvertError(QStringLiteral("%1 is not a valid measure").arg(feet, 0, 'g', 15));
    return qint64(std::trunc(feet));
}

int WholeNumber(double value)
{
    // The range is tested before the fraction is dropped, so 2147483647.5 throws although its
    // whole part would fit. The negated form catches NaN, whose conversion to int would be
    // undefined.
    if (!(value >= double(std::numeric_limits<int>::min()) && value <= double(std::numeric_limits<int>::max())))
        throw orv::EConvertError(QStringLiteral("%1 is not a valid whole number").arg(value, 0, 'g', 15));
    return int(std::trunc(value));
}

QString FormatMoneyText(double value)
{
    const double cents = RoundPlaces(value, 2);
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The number is formatted without its sign, since the parentheses stand for it. The sign is
    // judged on the rounded cents, so -0.004 shows as "$0.00" without parentheses.
    const QString number = us.toString(std::fabs(cents), 'f', 2);
    return cents < 0 ? QStringLiteral("($%1)").arg(number) : QStringLiteral("$%1").arg(number);
}

QString FeetToText(double feet)
{
    const qint64 whole = WholeFeet(feet);
    // Works on what WholeFeet cut off: 10.25 leaves 0.25, times 12 is 3, which gives 10' 3.0". A
    // length that is no measure has already thrown by then.
    const double inches = (feet - double(whole)) * 12;
    const QString wholeText = QString::number(whole);
    if (inches != 0)
        return wholeText + QStringLiteral("' ") + FloatToText(1, 1, inches) + QLatin1Char('"');
    return wholeText + QLatin1Char('\'');
}

// ---------------------------------------------------------------- names and addresses

QString FormatPersonName(const QString &first, const QString &initial, const QString &last, bool lastFirst)
{
    // The last name is required; without it the other parts are not shown either.
    if (last.isEmpty())
        return QString();
    if (lastFirst) {
        QString s = last;
        if (!first.isEmpty()) {
            s += QStringLiteral(", ") + first;
            // In this order the initial appears only behind a first name: "Doe, Jane Q.", but just
            // "Doe" when the first name is missing.
            if (!initial.isEmpty())
                s += QLatin1Char(' ') + initial + QLatin1Char('.');
        }
        return s;
    }
    if (!first.isEmpty()) {
        QString s = first;
        if (!initial.isEmpty())
            s += QLatin1Char(' ') + initial + QLatin1Char('.');
        return s + QLatin1Char(' ') + last;
    }
    // Unlike the last-name-first form, this one keeps an initial without a first name, as in "Q.
    // Doe".
    if (!initial.isEmpty())
        return initial + QStringLiteral(". ") + last;
    return last;
}

namespace {
QString text(DataSet *ds, const QString &field)
{
    return ds->fieldByName(field)->asString();
}
} // namespace

QString FormatPersonNameFields(DataSet *ds, const QString &firstField, const QString &initialField,
                               bool lastFirst, const QString &lastField)
{
    return FormatPersonName(text(ds, firstField), text(ds, initialField), text(ds, lastField), lastFirst);
}

QString FormatCityStateZip(const QString &city, const QString &state, const QString &zip)
{
    if (city.isEmpty())
        return QString();
    QString s = city;
    if (!state.isEmpty()) {
        s += QStringLiteral(", ") + state;
        // The zip code depends on the state: with a city and a zip code but no state, only the
        // city appears.
        if (!zip.isEmpty())
            s += QLatin1Char(' ') + zip;
    }
    return s;
}

QString FormatCityStateZipFields(DataSet *ds, const QString &cityField, const QString &stateField,
                                 const QString &zipField)
{
    return FormatCityStateZip(text(ds, cityField), text(ds, stateField), text(ds, zipField));
}

QString FormatPhoneExt(const QString &phone, const QString &extension)
{
    // An extension without a phone number is dropped.
    if (phone.isEmpty())
        return QString();
    if (extension.isEmpty())
        return phone;
    return phone + QStringLiteral(" Ext. ") + extension;
}

QString FormatPhoneExtFields(DataSet *ds, const QString &phoneField, const QString &extField)
{
    return FormatPhoneExt(text(ds, phoneField), text(ds, extField));
}

QString GetClaimPartyName(int party, bool lastFirst)
{
    return GetClaimPartyNameOf(FolderTable, party, lastFirst);
}

QString GetClaimPartyNameOf(DataSet *claims, int party, bool lastFirst)
{
    struct Party {
        const char *first, *initial, *last;
    };
    // The order is the party numbering, with party 1 at index 0. The strings are field names
    // looked up in the dataset, so they must match its columns.
    static const Party parties[] = {
        {"Primary Ins First Name", "Primary Ins Initial", "Primary Ins Last Name"},
        {"Secondary Ins First Name", "Secondary Ins Initial", "Secondary Ins Last Name"},
        {"Other Ins First Name", "Other Ins Initial", "Other Ins Last Name"},
        {"Claimant_First_Name", "Claimant_Initial", "Claimant_Last_Name"},
    };
    // The number is checked before it becomes an index, and the null test must stand before the
    // call to active().
    if (party < 1 || party > 4 || !claims || !claims->active())
        return QString();
    const Party &p = parties[party - 1];
    return FormatPersonNameFields(claims, QLatin1String(p.first), QLatin1String(p.initial), lastFirst,
                                  QLatin1String(p.last));
}

// ---------------------------------------------------------------- memo fields

namespace {

bool isBlobField(const Field *f)
{
    return f->dataType() == FieldType::Memo || f->dataType() == FieldType::Binary;
}

// The memo's text as the line routines see it: up to its first zero character.
QString memoContent(const Field *f)
{
    // Latin-1 turns each byte into exactly one character, so no byte of a binary field is lost in
    // decoding.
    QString s = f->dataType() == FieldType::Binary ? QString::fromLatin1(f->asBytes()) : f->asString();
    const qsizetype zero = s.indexOf(QChar(0));
    if (zero >= 0)
        s.truncate(zero);
    return s;
}

} // namespace

QString GetFieldLine(const Field *field, int line)
{
    if (!isBlobField(field))
        return line == 0 ? field->asString() : QString();
    const QString buf = memoContent(field) + QStringLiteral("\r\n");
    qsizetype pos = 0;
    for (int i = 0; i < line; ++i) {
        const qsizetype cr = buf.indexOf(QLatin1Char('\r'), pos);
        // Skips the CR and whatever single character follows it, without checking that it is an
        // LF.
        pos = cr + 2;
        if (cr < 0 || pos >= buf.size())
            return QString();
    }
    return buf.mid(pos, buf.indexOf(QLatin1Char('\r'), pos) - pos);
}

int GetFieldLineCount(const Field *field)
{
    if (!isBlobField(field))
        return 1;
    // Adds the same ending as GetFieldLine so that the two agree: "ab\r\n" has 2 lines, the second
    // one empty.
    return int((memoContent(field) + QStringLiteral("\r\n")).count(QLatin1Char('\r')));
}

QString ReadMemoFieldText(DataSet *ds, const QString &fieldName)
{
    // Line breaks stay, and the text is not cut at a zero character here, unlike in GetFieldLine.
    return ds->fieldByName(fieldName)->asString();
}

QString ReadMemoFieldPChar(DataSet *ds, const QString &fieldName, int bufferSize)
{
    // The clamp matters because left() returns the whole string for a negative length. A size of 1
    // or less thus gives an empty text.
    QString s = ds->fieldByName(fieldName)->asString().left(qMax(0, bufferSize - 1));
    // Replaces one character by one, so the length limit still holds; a CR LF becomes two blanks.
    for (QChar &c : s)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return s;
}

// ---------------------------------------------------------------- lookups

QColor ColorIndexToColor(int index)
{
    // Holds the indexes 0 to 14; index 15 gets its white from the fallback below.
    static const QRgb palette[] = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),     qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128),   qRgb(128, 128, 128),
        qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),     qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255),
    };
    if (index < 0 || index >= int(std::size(palette)))
        return QColor(255, 255, 255);
    return QColor(palette[index]);
}

QString GetCatalogVendor(const QString &catalogue)
{
    // The retailers' dated catalogues. Store entries ("<retailer> - <city>") come with the
    // contents price-source data and join this table with it.
    static const QHash<QString, QString> vendors = [] {
        struct Entry {
            const char *retailer;
            // Slots left unfilled are null, which the loop below skips. A retailer with more than
            // seven catalogues needs a larger bound here.
            const char *catalogues[7];
        };
        static const Entry table[] = {
            {"JC Penny",
             {"JC Penny 95 Spring & Summer", "JC Penny 95 Fall & Winter", "JC Penny 97 Spring & Summer",
              "JC Penny 1997 Fall & Winter", "JCPENNEY BIG BOOK/FALL.WINTER.99", "JC Penney Catalog / Holiday 1999",
              "JC Penny 98 Spring & Summer"}},
            {"Service Merchandise",
             {"Service Merchandise 94/95 Jewelry/Gen. Merchandise", "Service Merchandise 96 Jewelry, Gift and Home",
              "Service Merchandise - November Events", "Service Merchandise Source Book - 1999",
              "Service Merchandise 96/97 Jewelry, Gift and Home C"}},
            {"Radio Shack", {"Radio Shack 1995", "Radio Shack 1996", "Radio Shack 1997"}},
            {"OfficeMax",
             {"OfficeMax Winter/Spring 1995", "OfficeMax Summer/Fall 1995", "Office Max - 12/31/99",
              "OfficeMax Summer/Fall 1996", "OfficeMax Fall 1997"}},
            {"Office Depot",
             {"Office Depot 1995 Winter", "Office Depot 1995 Fall", "Office Depot 1997 Winter",
              "Office Depot 1997 Fall", "Office Depot 1999"}},
            {"Spiegel", {"Spiegel Spring/Summer 1995", "Spiegel Spring / Summer 1999", "Spiegel Fall/Winter 1995"}},
            {"Sears", {"Sears Home Health Care 1999 - 2000", "Sears Workwear", "Sears Uniforms"}},
            {"Rubbermaid Direct", {"Rubbermaid 1995"}},
            {"Corning/Revere Direct", {"Corning/Revere Replacement/Accessory 1995"}},
            {"L.L. Bean", {"L.L. Bean Christmas 1995"}},
            {"Toys R Us", {"Toys \"R\" Us Big Book - November"}},
            {"Staples", {"Staples 1996 Spring Catalog", "Staples - Winter 2000", "Staples 1997 Fall"}},
            {"Learn & Play Catalog", {"Learn & Play - Holiday 1999"}},
            {"Sharper Image Catalog", {"Sharper Image Holiday 1995 catalog"}},
            {"Lands End Catalog", {"Lands' End - Holiday 1999"}},
            {"Golfsmith Store Catalog", {"Golfsmith Store Cat. - Holiday 1999"}},
            {"Viking Office Products", {"Viking Office Products - Fall 1999"}},
            {"Tool Crib of the North", {"Tool Crib of the North - 1999"}},
            {"Home Depot", {"Home Depot - Fall Maintenance 11/99", "Home Depot Pro Book - 1999 Edition"}},
        };
        // Built once, on the first call. A catalogue listed twice would belong to the later entry,
        // since insert replaces the earlier value.
        QHash<QString, QString> h;
        for (const Entry &e : table)
            for (const char *name : e.catalogues)
                if (name)
                    h.insert(QString::fromUtf8(name), QString::fromUtf8(e.retailer));
        return h;
    }();
    return vendors.value(catalogue, catalogue);
}

// ---------------------------------------------------------------- blanks and spaces

bool IsBlank(const QString &text)
{
    // Other white space, such as a no-break space, counts as content.
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

bool IsAllSpaces(const QString &text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

QString TrimLeftSpaces(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString TrimRightSpaces(const QString &text)
{
    qsizetype n = text.size();
    // The test of n comes first, so a text of blanks alone ends at 0 without reading before its
    // start.
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString TrimSpaces(const QString &text)
{
    return TrimRightSpaces(TrimLeftSpaces(text));
}
