/*
 * Converts loosely typed values to the storage form of a field type, reads them back as the type a
 * caller asks for, and makes the text shown for them. A Field holds no value itself: setters pass
 * a value to the dataset, and getters fetch it again through value(). convertValue holds the
 * conversion rules, and several getters fall back on it when the stored type is not the one
 * wanted. isStorageForm has to accept just what convertValue would return unchanged, so the two
 * must be altered together. A blank is a null QVariant throughout, and text that cannot be read
 * raises EConvertError.
 */
#include "platform/db/Field.h"

#include "platform/core/DateNumbers.h"
#include "platform/core/Errors.h"
#include "platform/db/DataSet.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace orv::db {

namespace {

[[noreturn]] void convertFail(const QString &text, const char *what, const QString &field)
{
    // The three texts go into one arg() call, which fills the places in a single pass. Chained
    // calls would also replace a "%2" that happens to stand in the user's own text.
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                            .arg(text, QLatin1String(what), field));
}

// Tries the patterns in turn and returns the first that fits the whole trimmed text, so four-digit
// years are tested before two-digit ones. Qt reads "yy" as 19yy: "1/2/49" gives 1949 and is moved
// to 2049, while "1/2/50" stays 1950. Failure is reported through ok, with an invalid date.
QDate parseDate(const QString &s, bool *ok)
{
    const QString t = s.trimmed();
    for (const char *fmt : {"MM/dd/yyyy", "M/d/yyyy", "yyyy-MM-dd", "MM/dd/yy", "M/d/yy"}) {
        QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid()) {
            // Two-digit years fall in the window of the last 50 and next 49 years.
            if (QLatin1String(fmt).endsWith(QLatin1String("/yy")) && d.year() < 1950)
                d = d.addYears(100);
            *ok = true;
            return d;
        }
    }
    *ok = false;
    return QDate();
}

QTime parseTime(const QString &s, bool *ok)
{
    const QString t = s.trimmed();
    // A pattern must fit the whole text, so "15:30" is taken by "HH:mm", while "3:30 PM" fails the
    // 24-hour patterns and goes on to "h:mm AP".
    for (const char *fmt : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "h:mm:ss AP", "h:mm AP", "h:mm:ss ap", "h:mm ap"}) {
        const QTime tm = QTime::fromString(t, QLatin1String(fmt));
        if (tm.isValid()) {
            *ok = true;
            return tm;
        }
    }
    *ok = false;
    return QTime();
}

// Tries the ISO-like forms on the whole text first, then splits it into a date and a time and
// leaves these to parseDate and parseTime.
QDateTime parseDateTime(const QString &s, bool *ok)
{
    const QString t = s.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid()) {
        *ok = true;
        return dt;
    }
    // Only the first blank separates date and time, because the time may hold another one:
    // "1/5/2024 3:30 PM" splits into "1/5/2024" and "3:30 PM". Without a blank the whole text is
    // the date and the time stays midnight.
    const int sp = t.indexOf(QLatin1Char(' '));
    const QDate d = parseDate(sp < 0 ? t : t.left(sp), ok);
    if (!*ok)
        return QDateTime();
    QTime tm(0, 0);
    if (sp >= 0) {
        tm = parseTime(t.mid(sp + 1), ok);
        if (!*ok)
            return QDateTime();
    }
    return QDateTime(d, tm);
}

} // namespace

// Each case returns either a null QVariant for a blank or the one QVariant type that isStorageForm
// expects for that field type. The field name is used only in error messages.
QVariant convertValue(const QVariant &v, FieldType type, int size, const QString &fieldName)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    const int vt = v.typeId();
    const bool isText = vt == QMetaType::QString || vt == QMetaType::QByteArray;
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo: {
        QString s;
        if (vt == QMetaType::QDate)
            s = v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
        else if (vt == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (vt == QMetaType::Double)
            s = QString::number(v.toDouble(), 'g', 15);
        else
            s = v.toString();
        // An empty text is a blank field, as in the tables this engine replaces.
        if (s.isEmpty())
            return QVariant();
        // Too long a text is cut without an error: "ABCDE" in a field of size 3 becomes "ABC".
        // Memo texts, and Alpha fields with a size of 0 or less, are not cut.
        if (type == FieldType::Alpha && size > 0 && s.size() > size)
            s.truncate(size);
        return s;
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Autoinc: {
        qint64 n = 0;
        if (isText) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            bool ok = false;
            n = s.toLongLong(&ok);
            if (!ok)
                convertFail(s, "integer", fieldName);
        } else if (vt == QMetaType::Double || vt == QMetaType::Float) {
            const double d = v.toDouble();
            // Infinity and NaN have no integer value and llround gives no defined result for them,
            // so they are refused first.
            if (!std::isfinite(d))
                convertFail(v.toString(), "integer", fieldName);
            // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. Text is stricter, as
            // toLongLong refuses "2.5".
            n = qint64(std::llround(d));
        } else if (vt == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            n = v.toLongLong(&ok);
            if (!ok)
                convertFail(v.toString(), "integer", fieldName);
        }
        // The check runs on the 64-bit number before it is narrowed, so 40000 for a Short field
        // throws instead of wrapping to a negative value.
        const qint64 lo = type == FieldType::Short ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
        const qint64 hi = type == FieldType::Short ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
        if (n < lo || n > hi)
            throw EConvertError(QStringLiteral("%1 is out of range for field '%2'").arg(n).arg(fieldName));
        // Short values are returned as int too, which is why isStorageForm tests a Short for
        // QMetaType::Int and then for its range.
        return int(n);
    }
    case FieldType::Number:
    case FieldType::Money: {
        if (isText) {
            QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            s.remove(QLatin1Char(','));
            s.remove(QLatin1Char('$'));
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok)
                convertFail(v.toString(), "floating point", fieldName);
            return d;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            convertFail(v.toString(), "floating point", fieldName);
        return d;
    }
    case FieldType::Logical: {
        if (isText) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            for (const char *t : {"True", "T", "Yes", "Y", "1"})
                if (s.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
                    return true;
            for (const char *f : {"False", "F", "No", "N", "0"})
                if (s.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
                    return false;
            // convertFail does not return, so text never reaches the toBool() below, which would
            // take unknown words for true.
            convertFail(s, "Boolean", fieldName);
        }
        return v.toBool();
    }
    case FieldType::Date: {
        if (vt == QMetaType::QDate)
            return v.toDate().isValid() ? v : QVariant();
        if (vt == QMetaType::QDateTime)
            return v.toDateTime().isValid() ? QVariant(v.toDateTime().date()) : QVariant();
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        QDate d = parseDate(s, &ok);
        if (!ok) {
            // Text with a time part fails parseDate, which needs the whole text to match. It is
            // read again as date and time, and only the date is kept: "2024-01-05 13:45:00" gives
            // January 5, 2024.
            const QDateTime dt = parseDateTime(s, &ok);
            d = dt.date();
        }
        if (!ok)
            convertFail(s, "date", fieldName);
        return d;
    }
    case FieldType::Time: {
        if (vt == QMetaType::QTime)
            return v.toTime().isValid() ? v : QVariant();
        if (vt == QMetaType::QDateTime)
            return v.toDateTime().isValid() ? QVariant(v.toDateTime().time()) : QVariant();
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        const QTime t = parseTime(s, &ok);
        if (!ok)
            convertFail(s, "time", fieldName);
        return t;
    }
    case FieldType::Timestamp: {
        if (vt == QMetaType::QDateTime)
            return v.toDateTime().isValid() ? v : QVariant();
        // A date alone becomes midnight of that day, the same as date-only text in parseDateTime.
        if (vt == QMetaType::QDate)
            return v.toDate().isValid() ? QVariant(QDateTime(v.toDate(), QTime(0, 0))) : QVariant();
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        const QDateTime dt = parseDateTime(s, &ok);
        if (!ok)
            convertFail(s, "date and time", fieldName);
        return dt;
    }
    case FieldType::Binary: {
        // An empty blob is a blank field, like an empty text.
        const QByteArray b = vt == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    case FieldType::Unknown:
        break;
    }
    // Reached only for an Unknown type, whose values pass through unconverted.
    return v;
}

// Lets a caller find out without a conversion or a copy that a value can stay as it is. Each
// branch checks the type id before it casts constData(), since the cast is valid only for exactly
// that type.
bool isStorageForm(const QVariant &v, FieldType type, int size)
{
    // The type first: most values that come this way are blank (no type at all).
    const int vt = v.typeId();
    if (vt == QMetaType::UnknownType)
        return true;
    bool form = false;
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo:
        if (vt == QMetaType::QString) {
            // Empty text does not count as storage form, because convertValue turns it into a
            // blank. Neither does Alpha text longer than the size, which would be cut.
            const qsizetype n = static_cast<const QString *>(v.constData())->size();
            form = n > 0 && (type == FieldType::Memo || size <= 0 || n <= size);
        }
        break;
    case FieldType::Short:
        if (vt == QMetaType::Int) {
            const int n = *static_cast<const int *>(v.constData());
            form = n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max();
        }
        break;
    case FieldType::Long:
    case FieldType::Autoinc: form = vt == QMetaType::Int; break;
    case FieldType::Number:
    case FieldType::Money: form = vt == QMetaType::Double; break;
    case FieldType::Logical: form = vt == QMetaType::Bool; break;
    case FieldType::Date: form = vt == QMetaType::QDate && static_cast<const QDate *>(v.constData())->isValid(); break;
    case FieldType::Time: form = vt == QMetaType::QTime && static_cast<const QTime *>(v.constData())->isValid(); break;
    case FieldType::Timestamp:
        form = vt == QMetaType::QDateTime && static_cast<const QDateTime *>(v.constData())->isValid();
        break;
    case FieldType::Binary:
        form = vt == QMetaType::QByteArray && !static_cast<const QByteArray *>(v.constData())->isEmpty();
        break;
    case FieldType::Unknown: form = true; break;
    }
    // A typed blank becomes a plain blank.
    return form && !v.isNull();
}

// The date and time patterns used here are among those parseDate and parseTime accept, so the text
// can be converted back, though without milliseconds. Numbers get 15 significant digits, which
// hides binary rounding: 0.1 + 0.2 gives "0.3".
QString valueToString(const QVariant &v, FieldType type)
{
    if (v.isNull())
        return QString();
    switch (type) {
    case FieldType::Date: return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case FieldType::Time: return v.toTime().toString(QStringLiteral("h:mm:ss AP"));
    case FieldType::Timestamp: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ')
               + dt.time().toString(QStringLiteral("h:mm:ss AP"));
    }
    case FieldType::Logical: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Number:
    case FieldType::Money: return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Binary: return QString::fromLatin1(v.toByteArray());
    default: return v.toString();
    }
}

// The definition is copied, but the dataset is kept as a plain pointer and used without a null
// check by value(), setValue() and index(). It must therefore outlive the field.
Field::Field(DataSet *dataSet, const FieldDef &def, FieldKind kind, int slot)
    : m_dataSet(dataSet), m_def(def), m_kind(kind), m_slot(slot)
{
    if (kind == FieldKind::Data && def.type == FieldType::Autoinc)
        m_readOnly = false; // the dataset refuses writes to it; grids show it as read-only anyway
}

// Searches the dataset's list on each call, so the cost grows with the number of fields. The
// result is -1 if the field is not in the list.
int Field::index() const
{
    const QList<Field *> all = m_dataSet->fieldList();
    return int(all.indexOf(const_cast<Field *>(this)));
}

void Field::setIndex(int index)
{
    m_dataSet->moveField(this, index);
}

int Field::displayWidth() const
{
    // A negative width means none was set, so 0 counts as a set width.
    if (m_displayWidth >= 0)
        return m_displayWidth;
    switch (m_def.type) {
    case FieldType::Alpha: return std::max(m_def.size, 1);
    case FieldType::Date: return 10;
    case FieldType::Time: return 11;
    // The widths fit the longest text of valueToString: 10 for the date, 1 for the blank and 11
    // for a time such as "12:00:00 AM" make 22. In the same way 6 fits "-32768" and 11 fits
    // "-2147483648".
    case FieldType::Timestamp: return 22;
    case FieldType::Logical: return 5;
    case FieldType::Short: return 6;
    case FieldType::Long:
    case FieldType::Autoinc: return 11;
    case FieldType::Number:
    case FieldType::Money: return 10;
    default: return 10;
    }
}

Qt::Alignment Field::alignment() const
{
    return isNumericType(m_def.type) ? Qt::AlignRight : Qt::AlignLeft;
}

// Only records the link: names are not checked here, and the field's kind stays the one given to
// the constructor.
void Field::setLookup(DataSet *lookupDataSet, const QString &keyFields, const QString &lookupKeyFields,
                      const QString &lookupResultField)
{
    m_lookupDataSet = lookupDataSet;
    m_keyFields = keyFields;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = lookupResultField;
}

QVariant Field::value() const
{
    return m_dataSet->fieldValue(this);
}

void Field::setValue(const QVariant &v)
{
    // The value is handed over as it came; convert() is the separate step that brings it to this
    // field's type.
    m_dataSet->setFieldValue(this, v);
}

QVariant Field::convert(const QVariant &v) const
{
    return convertValue(v, m_def.type, m_def.size, m_def.name);
}

QString Field::asString() const
{
    return valueToString(value(), m_def.type);
}

void Field::setAsString(const QString &s)
{
    setValue(s);
}

// A blank reads as 0, so a caller that must tell the two apart has to ask isNull(). Text must be a
// whole number or it throws, while a double is rounded with halves away from zero.
int Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (!ok)
            convertFail(v.toString(), "integer", m_def.name);
        return n;
    }
    if (v.typeId() == QMetaType::Double)
        return int(std::llround(v.toDouble()));
    return v.toInt();
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    return v.isNull() ? 0 : v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Stricter than convertValue: commas and dollar signs are not removed, so a text value of
        // "1,234" throws here.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            convertFail(v.toString(), "floating point", m_def.name);
        return d;
    }
    return v.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    // Text follows the word list of convertValue, so "y" is true, "No" is false and other words
    // throw. The size argument of 0 plays no part for this type.
    if (v.typeId() == QMetaType::QString)
        return convertValue(v, FieldType::Logical, 0, m_def.name).toBool();
    return v.toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return convertValue(v, FieldType::Date, 0, m_def.name).toDate();
}

QTime Field::asTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return QTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    return convertValue(v, FieldType::Time, 0, m_def.name).toTime();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // A QDateTime needs a valid date to be valid itself, so a time alone is placed on the day
    // DayZero() returns.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(orv::DayZero(), v.toTime());
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return convertValue(v, FieldType::Timestamp, 0, m_def.name).toDateTime();
}

void Field::setAsDateTime(const QDateTime &dt)
{
    setValue(dt.isValid() ? QVariant(dt) : QVariant());
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.isNull())
        return QByteArray();
    // Text is encoded as UTF-8, the same way convertValue stores text in a Binary field.
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QString Field::displayText() const
{
    return formatDisplayText(value(), m_def.type, m_displayFormat);
}

namespace {

// The locale amounts are written in, made once: a report formats every amount of every row.
const QLocale &amountLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

// Null gives empty text. A display format is applied to numeric and Date fields only; for other
// types it is ignored and the default text is used.
QString formatDisplayText(const QVariant &v, FieldType type, const QString &displayFormat)
{
    if (v.isNull())
        return QString();
    if (!displayFormat.isEmpty()) {
        if (isNumericType(type)) {
            // "#,##0.00" style formats: grouping when a comma appears, decimals after the point.
            const int point = displayFormat.indexOf(QLatin1Char('.'));
            // Everything after the point counts as a decimal place: "#,##0.00" has 8 characters
            // with the point at index 5, so 8 - 5 - 1 = 2, and 1234.5 is shown as "1,234.50".
            const int decimals = point < 0 ? 0 : int(displayFormat.size()) - point - 1;
            // This is a copy, because the number option set below must not change the locale
            // shared by all calls.
            QLocale c = amountLocale();
            if (!displayFormat.contains(QLatin1Char(',')))
                c.setNumberOptions(QLocale::OmitGroupSeparator);
            QString text = c.toString(v.toDouble(), 'f', decimals);
            if (displayFormat.startsWith(QLatin1Char('$')))
                text.prepend(QLatin1Char('$'));
            return text;
        }
        // Qt reads "mm" as minutes, which a date lacks, so it is changed to "MM" for months;
        // upper-case years and days are lowered likewise. The replacing is done on a copy, as
        // replace() changes the string it is called on.
        if (type == FieldType::Date)
            return v.toDate().toString(QString(displayFormat).replace(QLatin1String("mm"), QLatin1String("MM"))
                                           .replace(QLatin1String("YYYY"), QLatin1String("yyyy"))
                                           .replace(QLatin1String("DD"), QLatin1String("dd")));
    }
    if (type == FieldType::Money) {
        const QLocale &c = amountLocale();
        const double d = v.toDouble();
        // The sign is taken off because parentheses show it instead: -1234.5 becomes
        // "($1,234.50)".
        const QString num = c.toString(std::fabs(d), 'f', 2);
        return d < 0 ? QStringLiteral("($%1)").arg(num) : QStringLiteral("$%1").arg(num);
    }
    return valueToString(v, type);
}

} // namespace orv::db
