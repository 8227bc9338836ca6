/*
 * Reads, changes and creates dBase tables through shapelib, with its own checks on the header and
 * the field values. Opening a table works out a Layout from the header bytes, picks the code page,
 * builds a RecordCodec over both and then lets shapelib open the table; the two readings of the
 * header must agree. Values pass through the codec in both directions, and a changed record is
 * built in a buffer and written whole. DbfWriter fills a file beside its target, which takes the
 * target's place in finish(). Record numbers count from 1 here and from 0 in shapelib.
 */
#include "platform/dbase/DbfTable.h"

#include "platform/dbase/Files.h"
#include "platform/dbase/NumberText.h"
#include "platform/dbase/ShapelibIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace orv::dbase {

namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr char kTerminator = 0x0D;
constexpr int kMaxFields = 255;

using detail::native;

// Does not return: the code after a failed check relies on the check having held.
[[noreturn]] void damaged(const QString &path, const QString &what)
{
    throw EDbaseError(QStringLiteral("The dBase table %1 is damaged: %2").arg(native(path), what));
}

// The low byte comes first, whatever the byte order of the machine: 0x41 0x01 gives 0x0141, or
// 321.
quint16 get16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

// Each byte is widened before the shift; as an int, a byte from 0x80 up shifted by 24 would run
// into the sign.
quint32 get32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The header and field list of a table, checked against each other and the file's size.
struct Layout {
    QList<DbfField> fields;
    std::vector<int> offsets; // of each field in the record, after the deletion mark
    // Counts deleted records too. DbfTable::Data::flush() renews it after each write.
    int recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    bool production = false;
    int languageDriver = 0;
    QDate lastUpdate;
};

// The header's first 32 bytes: the length of the whole header, so that it can be read.
int headerLengthOf(const QString &path, const QByteArray &start, qint64 fileSize)
{
    // The smallest header is its 32 fixed bytes and the terminator, 33 bytes in all.
    if (fileSize < kHeaderSize + 1 || start.size() < kHeaderSize)
        throw EDbaseError(QStringLiteral("The dBase table %1 is cut short").arg(native(path)));
    const auto *h = reinterpret_cast<const uchar *>(start.constData());
    // dBase III, IV and 5 tables and their kin keep a 3 in the low bits of the version.
    if ((h[0] & 0x07) != 3)
        throw EDbaseError(QStringLiteral("%1 is not a dBase table").arg(native(path)));
    return get16(h + 8);
}

// The order of the checks matters: the header's length is settled before the descriptors are read,
// and the record length before the file's size is divided by it.
Layout readLayout(const QString &path, const QByteArray &header, qint64 fileSize)
{
    if (header.size() < kHeaderSize)
        throw EDbaseError(QStringLiteral("The dBase table %1 is cut short").arg(native(path)));
    const auto *h = reinterpret_cast<const uchar *>(header.constData());
    Layout l;
    const quint32 count = get32(h + 4);
    l.headerLength = get16(h + 8);
    l.recordLength = get16(h + 10);
    l.production = h[28] == 1;
    l.languageDriver = h[29];
    // The year counts from 1900, so 124 means 2024. Bytes that make no date give an invalid QDate
    // and do not stop the reading.
    l.lastUpdate = QDate(1900 + h[1], h[2], h[3]);

    if (l.headerLength < kHeaderSize + 1)
        damaged(path, QStringLiteral("its header is %1 bytes long").arg(l.headerLength));
    // The code below indexes the header up to headerLength, so that many bytes must really be
    // there.
    if (fileSize < l.headerLength || header.size() < l.headerLength)
        throw EDbaseError(QStringLiteral("The dBase table %1 is cut short in its header").arg(native(path)));

    // The field descriptors, up to the terminator, all inside the header.
    int n = 0;
    // Leaves n as the number of fields. With two fields the descriptors start at 32 and 64 and the
    // terminator stands at 96, so the header is at least 97 bytes long. Bytes after the terminator
    // are allowed.
    for (;; ++n) {
        const int at = kHeaderSize + n * kDescriptorSize;
        if (at >= l.headerLength)
            damaged(path, QStringLiteral("its field list has no end"));
        if (char(h[at]) == kTerminator)
            break;
        // A descriptor must end before the header's last byte, or there would be no room for the
        // terminator.
        if (at + kDescriptorSize >= l.headerLength)
            damaged(path, QStringLiteral("its field list runs past its header"));
        if (n == kMaxFields)
            damaged(path, QStringLiteral("it has more than %1 fields").arg(kMaxFields));
    }
    if (n == 0)
        damaged(path, QStringLiteral("it has no fields"));

    // Byte 0 of a record is its deletion mark, so the first field starts at 1.
    int offset = 1;
    for (int i = 0; i < n; ++i) {
        const uchar *d = h + kHeaderSize + i * kDescriptorSize;
        int len = 0;
        // The name ends at its first zero byte or fills all 11 bytes.
        while (len < 11 && d[len] != 0)
            ++len;
        DbfField f;
        // Takes the visible ASCII characters, 0x21 to 0x7E. This is wider than fieldNamePattern(),
        // which holds for tables made here.
        for (int k = 0; k < len; ++k)
            if (d[k] <= 0x20 || d[k] >= 0x7F)
                damaged(path, QStringLiteral("field %1 has no proper name").arg(i + 1));
        f.name = QString::fromLatin1(reinterpret_cast<const char *>(d), len);
        if (f.name.isEmpty())
            damaged(path, QStringLiteral("field %1 has no name").arg(i + 1));
        f.type = char(d[11]);
        f.width = d[16];
        f.decimals = d[17];
        switch (f.type) {
        case 'C':
            // Wide character fields keep the high byte of the width in the decimals.
            f.width += 256 * f.decimals;
            // A width byte of 44 with a decimals byte of 1 is a field of 300 bytes. The decimals
            // are spent on the width and must not be read as decimals later.
            f.decimals = 0;
            break;
        case 'N':
        case 'F':
            // Looser than checkWritable(): a field 5 wide with 4 decimals can be read here but not
            // created.
            if (f.width > 32 || (f.decimals > 0 && f.decimals >= f.width))
                damaged(path, QStringLiteral("the numeric field %1 is %2 wide with %3 decimals")
                                  .arg(f.name).arg(f.width).arg(f.decimals));
            break;
        case 'D':
            if (f.width != 8)
                damaged(path, QStringLiteral("the date field %1 is %2 wide").arg(f.name).arg(f.width));
            // Whatever the decimals byte of a date holds is ignored, not refused.
            f.decimals = 0;
            break;
        case 'L':
            if (f.width != 1)
                damaged(path, QStringLiteral("the logical field %1 is %2 wide").arg(f.name).arg(f.width));
            f.decimals = 0;
            break;
        default:
            throw EDbaseError(QStringLiteral("The dBase table %1 has the field %2 of kind \"%3\", which cannot be read here")
                                  .arg(native(path), f.name, QString::fromLatin1(&f.type, 1)));
        }
        if (f.width <= 0)
            damaged(path, QStringLiteral("the field %1 has no width").arg(f.name));
        // fieldIndex() compares names without regard to case, so two such names could not be told
        // apart.
        for (const DbfField &other : l.fields)
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                damaged(path, QStringLiteral("the field %1 is named twice").arg(f.name));
        l.fields << f;
        l.offsets.push_back(offset);
        offset += f.width;
    }
    // `offset` is now the deletion mark plus all widths: fields of 10 and 6 bytes make records of
    // 17. The match also ensures that the division below is not by zero.
    if (offset != l.recordLength)
        damaged(path, QStringLiteral("its records are %1 bytes long, its fields take %2").arg(l.recordLength).arg(offset));
    // One less than the largest int, so that append() can still form the number after the last
    // record.
    if (count > quint32(std::numeric_limits<int>::max() - 1))
        damaged(path, QStringLiteral("it claims %1 records").arg(count));
    // Whole records only; bytes after them are no error. A file of 149 bytes with a header of 97
    // and records of 17 has 52 bytes left, which makes 3 records.
    const qint64 records = (fileSize - l.headerLength) / l.recordLength;
    if (records < qint64(count))
        throw EDbaseError(QStringLiteral("The dBase table %1 is cut short: it holds %2 of its %3 records")
                              .arg(native(path)).arg(records).arg(count));
    l.recordCount = int(count);
    return l;
}

// A zero byte counts as blank just as a space does.
bool isBlank(const char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != '\0')
            return false;
    return true;
}

// A number's text: digits with an optional sign and point (and exponent, for F).
bool numberText(std::string_view t, bool exponent)
{
    // Looks at the characters, not their order: "1-2" passes here and is refused by the parsers.
    // The check keeps out "inf" and "nan", which std::from_chars would accept.
    bool digits = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (!(c == '.' || c == '-' || c == '+' || (exponent && (c == 'e' || c == 'E'))))
            return false;
    }
    return digits;
}

bool parseDouble(std::string_view t, double &out)
{
    // std::from_chars does not take a leading plus sign.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text must be used up, so "1-2", where parsing stops at the second sign, is
    // refused.
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out);
}

// Also fails for a number beyond 64 bits; the callers then try parseDouble().
bool parseInteger(std::string_view t, qint64 &out)
{
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Converts field values to and from record bytes.
class RecordCodec {
public:
    RecordCodec(const QString &path, const QList<DbfField> &fields, const std::vector<int> &offsets,
                const CodePage &codePage) :
        m_path(path), m_fields(fields), m_offsets(offsets), m_codePage(codePage)
    {
    }

    // Resizes `out` instead of making a new vector, so that a caller can reuse one for many
    // records.
    void decode(const char *rec, int recno, std::vector<QVariant> &out) const
    {
        out.resize(size_t(m_fields.size()));
        for (int i = 0; i < m_fields.size(); ++i)
            out[size_t(i)] = decodeField(rec + m_offsets[size_t(i)], i, recno);
    }

    // A null QVariant stands for a blank field. Contents that do not suit the field's kind throw,
    // with the record number in the message.
    QVariant decodeField(const char *p, int i, int recno) const
    {
        const DbfField &f = m_fields[i];
        switch (f.type) {
        case 'C': {
            // Only the end is trimmed: leading spaces belong to the text. A field of nothing but
            // blanks gives null, not an empty string.
            int n = f.width;
            while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
                --n;
            return n == 0 ? QVariant() : QVariant(m_codePage.decode(p, n));
        }
        case 'N':
        case 'F': {
            // Numbers are trimmed on both sides, so one that is not aligned to the right is read
            // as well.
            int a = 0, b = f.width;
            while (a < b && (p[a] == ' ' || p[a] == '\0'))
                ++a;
            while (b > a && (p[b - 1] == ' ' || p[b - 1] == '\0'))
                --b;
            const std::string_view t(p + a, size_t(b - a));
            if (t.empty() || t.find_first_not_of('*') == std::string_view::npos)
                return QVariant(); // blank, or a value that overflowed its field
            if (numberText(t, f.type == 'F')) {
                qint64 whole;
                // "12" in a field without decimals gives the integer 12. With decimals in the
                // field, a point or exponent in the text, or too many digits for 64 bits, the
                // value is read as a double.
                if (f.decimals == 0 && t.find_first_of(".eE") == std::string_view::npos && parseInteger(t, whole))
                    return QVariant(qlonglong(whole));
                double real;
                if (parseDouble(t, real))
                    return real;
            }
            fieldError(i, recno, QStringLiteral("\"%1\" is not a number").arg(QString::fromLatin1(t.data(), int(t.size()))));
        }
        case 'D': {
            // Eight zeros count as no date, like blanks.
            if (isBlank(p, 8) || std::memcmp(p, "00000000", 8) == 0)
                return QVariant();
            // Gathers year, month and day digit by digit: "20240229" gives 2024, 2 and 29.
            int parts[3] = {0, 0, 0};
            const int lengths[3] = {4, 2, 2};
            int at = 0;
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < lengths[k]; ++j, ++at) {
                    if (p[at] < '0' || p[at] > '9')
                        fieldError(i, recno, QStringLiteral("\"%1\" is not a date").arg(m_codePage.decode(p, 8)));
                    parts[k] = parts[k] * 10 + (p[at] - '0');
                }
            const QDate date(parts[0], parts[1], parts[2]);
            // Digits alone are not enough: "20230229" gets this far and is refused because that
            // day does not exist.
            if (!date.isValid())
                fieldError(i, recno, QStringLiteral("\"%1\" is not a date").arg(QString::fromLatin1(p, 8)));
            return date;
        }
        case 'L':
            switch (p[0]) {
            case 'T': case 't': case 'Y': case 'y': return true;
            case 'F': case 'f': case 'N': case 'n': return false;
            // A question mark is dBase's sign for a logical value not yet set, so it reads as null
            // like a blank.
            case ' ': case '?': case '\0': return QVariant();
            default:
                fieldError(i, recno, QStringLiteral("\"%1\" is not a logical value").arg(m_codePage.decode(p, 1)));
            }
        }
        // Not reached for a table that passed readLayout(), which lets in only the kinds handled
        // above.
        return QVariant();
    }

    // Writes the values into `rec` (the deletion mark is left as it is).
    void encode(const std::vector<QVariant> &values, char *rec) const
    {
        if (values.size() != size_t(m_fields.size()))
            throw EDbaseError(QStringLiteral("%1 values given for the %2 fields of the dBase table %3")
                                  .arg(values.size()).arg(m_fields.size()).arg(native(m_path)));
        // When a value is refused, `rec` is left partly filled. The callers encode into a buffer
        // and write it only after this returns.
        for (int i = 0; i < m_fields.size(); ++i)
            encodeField(values[size_t(i)], i, rec + m_offsets[size_t(i)]);
    }

    void encodeField(const QVariant &v, int i, char *p) const
    {
        const DbfField &f = m_fields[i];
        // Blanks come first, so an early return leaves the field blank and a short text is already
        // padded.
        std::memset(p, ' ', size_t(f.width));
        if (!v.isValid() || v.isNull())
            return;
        const int type = v.typeId();
        switch (f.type) {
        case 'C': {
            const QByteArray bytes = m_codePage.encode(v.toString());
            // A text that is too long is cut without an error: "ABCDEF" in a field of 4 is kept as
            // "ABCD". Each character is one byte, so the cut cannot split one.
            std::memcpy(p, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), f.width)));
            return;
        }
        case 'N':
        case 'F': {
            std::string text;
            if (type == QMetaType::QString || type == QMetaType::QByteArray) {
                // Characters outside Latin-1 do not survive as digits, so numberText() refuses
                // them below.
                const QByteArray t = v.toString().trimmed().toLatin1();
                if (t.isEmpty())
                    return;
                qint64 whole;
                double real;
                const std::string_view view(t.constData(), size_t(t.size()));
                // Whole numbers stay integers all the way: 9007199254740993 would lose its last
                // digit as a double. An exponent is accepted from a text for either numeric kind.
                if (numberText(view, false) && parseInteger(view, whole))
                    text = formatInteger(whole, f.decimals);
                else if (numberText(view, true) && parseDouble(view, real))
                    text = detail::fixedText(real, f.decimals);
                else
                    valueError(i, QStringLiteral("\"%1\" is not a number").arg(v.toString()));
            } else if (type == QMetaType::Double || type == QMetaType::Float) {
                const double real = v.toDouble();
                // Infinity and NaN have no form in a dBase number field.
                if (!std::isfinite(real))
                    valueError(i, QStringLiteral("%1 is not a number").arg(real));
                text = detail::fixedText(real, f.decimals);
            } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short
                       || type == QMetaType::Long || type == QMetaType::UInt || type == QMetaType::Bool) {
                // A bool is written as 1 or 0.
                text = formatInteger(v.toLongLong(), f.decimals);
            } else if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
                // An unsigned 64-bit value can lie beyond qint64, so it goes through a double.
                text = detail::fixedText(v.toDouble(), f.decimals);
            } else {
                valueError(i, QStringLiteral("a value of type %1 is not a number").arg(QLatin1String(v.typeName())));
            }
            // Unlike a text, a number is never cut: "-1234.5" has 7 characters and is refused by a
            // field of 6.
            if (text.empty() || int(text.size()) > f.width)
                valueError(i, QStringLiteral("%1 does not fit its width of %2").arg(v.toString()).arg(f.width));
            // Aligned to the right: "12" in a field of 5 is copied to p + 3, behind three blanks.
            std::memcpy(p + f.width - int(text.size()), text.data(), text.size());
            return;
        }
        case 'D': {
            // Stays invalid for a value of any other type, which the check below then refuses.
            QDate date;
            if (type == QMetaType::QDate)
                date = v.toDate();
            else if (type == QMetaType::QDateTime)
                date = v.toDateTime().date();
            else if (type == QMetaType::QString) {
                const QString t = v.toString().trimmed();
                if (t.isEmpty())
                    return;
                // A text must have the form used in the file, such as "20240229"; "2024-02-29" is
                // refused.
                date = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
            }
            // Years from 1 to 9999 take four digits, so the text is exactly the 8 bytes copied
            // below.
            if (!date.isValid() || date.year() < 1 || date.year() > 9999)
                valueError(i, QStringLiteral("\"%1\" is not a date").arg(v.toString()));
            std::memcpy(p, date.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(), 8);
            return;
        }
        case 'L':
            if (type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::LongLong) {
                // A number other than zero counts as true.
                p[0] = v.toBool() ? 'T' : 'F';
                return;
            }
            if (type == QMetaType::QString || type == QMetaType::QChar) {
                const QString t = v.toString();
                if (t.isEmpty())
                    return;
                // One of these letters is kept in upper case: "y" is stored as "Y", which
                // decodeField() reads as true, and "?" reads back as null. A longer text such as
                // "True" is refused.
                if (t.size() == 1 && QStringLiteral("TtFfYyNn?").contains(t[0])) {
                    p[0] = char(t[0].toUpper().unicode());
                    return;
                }
            }
            valueError(i, QStringLiteral("\"%1\" is not a logical value").arg(v.toString()));
        }
    }

private:
    // Adds the decimals as text, without a detour through floating point: 42 with 2 decimals gives
    // "42.00".
    static std::string formatInteger(qint64 v, int decimals)
    {
        std::string s = std::to_string(v);
        if (decimals > 0)
            s += '.' + std::string(size_t(decimals), '0');
        return s;
    }

    // For contents found in the file, reported as damage to the table; valueError() is for a value
    // handed in by a caller.
    [[noreturn]] void fieldError(int i, int recno, const QString &what) const
    {
        damaged(m_path, QStringLiteral("record %1, field %2: %3").arg(recno).arg(m_fields[i].name, what));
    }

    [[noreturn]] void valueError(int i, const QString &what) const
    {
        throw EDbaseError(QStringLiteral("The field %1 of the dBase table %2 cannot hold the value: %3")
                              .arg(m_fields[i].name, native(m_path), what));
    }

    QString m_path;
    // These three are references, so the list, the offsets and the code page must outlive the
    // codec. Both Data structs hold them as members declared before it, so they are destroyed
    // after it.
    const QList<DbfField> &m_fields;
    const std::vector<int> &m_offsets;
    const CodePage &m_codePage;
};

// An unknown driver number is an error rather than a guess, since a wrong code page would silently
// change the texts.
std::unique_ptr<CodePage> codePageFor(const QString &path, int languageDriver)
{
    const char *name = codePageOfLanguageDriver(languageDriver);
    if (!name)
        throw EDbaseError(QStringLiteral("The dBase table %1 names the language driver %2, whose code page is not known here")
                              .arg(native(path))
                              .arg(languageDriver));
    return std::make_unique<CodePage>(name);
}

// `what` completes the sentence begun with the table's name, for example "cannot be read".
[[noreturn]] void shapelibFailed(const QString &path, const QString &what)
{
    const QString messages = detail::takeMessages();
    throw EDbaseError(QStringLiteral("The dBase table %1 %2%3")
                          .arg(native(path), what, messages.isEmpty() ? QString() : QStringLiteral(": ") + messages));
}

void setLastUpdate(DBFHandle h)
{
    // The header's year counts from 1900, as readLayout() takes it: 2024 is passed as 124.
    const QDate today = QDate::currentDate();
    DBFSetLastModifiedDate(h, today.year() - 1900, today.month(), today.day());
}

// The field names this layer writes: dBase's, upper case.
const QRegularExpression &fieldNamePattern()
{
    // A letter and up to nine more characters, so at most 10. Lower case passes because DbfWriter
    // raises the names itself.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,9}$"));
    return pattern;
}

// Rules for a table about to be created. They are stricter than those of readLayout(), so the
// field list of a table that could be read may still be refused here.
void checkWritable(const QString &path, const QList<DbfField> &fields)
{
    const auto bad = [&](const QString &what) {
        throw EDbaseError(QStringLiteral("The dBase table %1 cannot be written: %2").arg(native(path), what));
    };
    if (fields.isEmpty() || fields.size() > kMaxFields)
        bad(QStringLiteral("it has %1 fields").arg(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        const DbfField &f = fields[i];
        if (!fieldNamePattern().match(f.name).hasMatch())
            bad(QStringLiteral("\"%1\" is no dBase field name").arg(f.name));
        for (int j = 0; j < i; ++j)
            if (fields[j].name.compare(f.name, Qt::CaseInsensitive) == 0)
                bad(QStringLiteral("the field %1 is named twice").arg(f.name));
        bool ok = false;
        switch (f.type) {
        case 'C': ok = f.width >= 1 && f.width <= 254 && f.decimals == 0; break;
        case 'N':
        // Decimals need room for the point and a digit before it: 5 wide with 3 decimals holds
        // "1.234", while 4 decimals are refused.
        case 'F': ok = f.width >= 1 && f.width <= 20 && f.decimals >= 0 && (f.decimals == 0 || f.decimals <= f.width - 2); break;
        case 'D': ok = f.width == 8 && f.decimals == 0; break;
        case 'L': ok = f.width == 1 && f.decimals == 0; break;
        default: break;
        }
        if (!ok)
            bad(QStringLiteral("the field %1 of kind \"%2\", %3 wide with %4 decimals, is no dBase field")
                    .arg(f.name, QString::fromLatin1(&f.type, 1))
                    .arg(f.width)
                    .arg(f.decimals));
    }
}

// Follows the same rule as readLayout(): widths of 10 and 6 give the offsets 1 and 11.
std::vector<int> offsetsOf(const QList<DbfField> &fields)
{
    std::vector<int> offsets;
    int at = 1;
    for (const DbfField &f : fields) {
        offsets.push_back(at);
        at += f.width;
    }
    return offsets;
}

} // namespace

// Gives one engine field for each dBase field, in the same order; DbfDataSet matches values to
// definitions by position.
orv::db::TableDef engineDefinition(const QList<DbfField> &fields)
{
    orv::db::TableDef def;
    for (const DbfField &f : fields) {
        orv::db::FieldDef d;
        d.name = f.name;
        switch (f.type) {
        case 'C':
            d.type = orv::db::FieldType::Alpha;
            d.size = f.width;
            break;
        case 'D': d.type = orv::db::FieldType::Date; break;
        case 'L': d.type = orv::db::FieldType::Logical; break;
        default:
            // Nine digits, at most 999999999, fit a 32-bit integer; ten may not, so wider fields
            // become Number even without decimals.
            d.type = f.decimals == 0 && f.width <= 9 ? orv::db::FieldType::Long : orv::db::FieldType::Number;
            break;
        }
        def.fields << d;
    }
    return def;
}

// ---------------------------------------------------------------- DbfTable

struct DbfTable::Data {
    QString path;
    // The table's own copy of the bytes it was opened on; empty for a table opened from its file.
    QByteArray memory;
    Layout layout;
    std::unique_ptr<CodePage> codePage;
    std::unique_ptr<RecordCodec> codec;
    DBFHandle h = nullptr;
    Mode mode = Mode::Read;
    // The record being built for append() and update(), deletion mark included.
    QByteArray record;
    // Takes the decoded values that rawRecord() does not need, so that the vector is not allocated
    // anew for each record.
    std::vector<QVariant> scratch;

    // Runs before the members are destroyed, so `memory` still exists while shapelib closes the
    // table.
    ~Data()
    {
        if (h)
            DBFClose(h);
    }

    // Opens from `bytes`, or from the file at `path` when it is null. If a step throws, the
    // constructor's unique_ptr destroys this Data, which closes a handle already opened.
    void open(const QByteArray *bytes)
    {
        QByteArray start;
        QByteArray header;
        qint64 size = 0;
        if (bytes) {
            size = bytes->size();
            start = bytes->left(kHeaderSize);
            // A header may claim fewer than 32 bytes. Taking at least 32 lets readLayout() see the
            // fixed part and report the wrong length.
            header = bytes->left(std::max(headerLengthOf(path, start, size), kHeaderSize));
        } else {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw EDbaseError(QStringLiteral("The dBase table %1 cannot be read").arg(native(path)));
            size = f.size();
            start = f.read(kHeaderSize);
            const int length = std::max(headerLengthOf(path, start, size), kHeaderSize);
            // Back to the start, because readLayout() expects the header whole, with the 32 bytes
            // already read.
            f.seek(0);
            header = f.read(length);
        }
        layout = readLayout(path, header, size);
        codePage = codePageFor(path, layout.languageDriver);
        codec = std::make_unique<RecordCodec>(path, layout.fields, layout.offsets, *codePage);
        record = QByteArray(layout.recordLength, ' ');

        // Has to be in place before shapelib calls the hooks, as DBFOpenLL() itself is given only
        // a name and a mode.
        detail::IoTarget target(path, bytes);
        h = DBFOpenLL(QFile::encodeName(path).constData(), mode == Mode::Read ? "rb" : "rb+", detail::hooks());
        if (!h)
            shapelibFailed(path, mode == Mode::Read ? QStringLiteral("cannot be read") : QStringLiteral("cannot be opened for changes"));
        // shapelib reads the header on its own: it must have seen what was checked.
        if (DBFGetRecordCount(h) != layout.recordCount || DBFGetFieldCount(h) != layout.fields.size()
            || h->nRecordLength != layout.recordLength || h->nHeaderLength != layout.headerLength)
            damaged(path, QStringLiteral("its header cannot be read consistently"));
        // Sets the date on shapelib's handle only; lastUpdate() goes on giving the date found at
        // opening.
        if (mode == Mode::ReadWrite)
            setLastUpdate(h);
    }

    void checkRecord(int recno) const
    {
        if (recno < 1 || recno > layout.recordCount)
            throw EDbaseError(QStringLiteral("The dBase table %1 has no record %2").arg(native(path)).arg(recno));
    }

    // The pointer leads into shapelib's own record buffer and holds only until another record is
    // read or written.
    const char *raw(int recno)
    {
        checkRecord(recno);
        const char *r = DBFReadTuple(h, recno - 1);
        if (!r)
            shapelibFailed(path, QStringLiteral("cannot read record %1").arg(recno));
        // Any other byte here means that the data does not line up with the records.
        if (r[0] != ' ' && r[0] != '*')
            damaged(path, QStringLiteral("record %1 has no deletion mark").arg(recno));
        return r;
    }

    void checkWritable() const
    {
        if (mode != Mode::ReadWrite)
            throw EDbaseError(QStringLiteral("The dBase table %1 is open for reading only").arg(native(path)));
    }

    // Writes the record buffer as record `recno` (one past the last appends) and the header.
    void write(int recno)
    {
        // Takes away older messages, so that those flush() finds belong to this write.
        detail::takeMessages();
        if (!DBFWriteTuple(h, recno - 1, record.data()))
            shapelibFailed(path, QStringLiteral("cannot write record %1").arg(recno));
        flush();
    }

    void flush()
    {
        // Returns no result, so the messages are the only sign of a failure.
        DBFUpdateHeader(h);
        const QString messages = detail::takeMessages();
        if (!messages.isEmpty())
            throw EDbaseError(QStringLiteral("The dBase table %1 cannot be written: %2").arg(native(path), messages));
        // Taken from shapelib after the write, which is how an appended record enters the count.
        layout.recordCount = DBFGetRecordCount(h);
    }
};

DbfTable::DbfTable(const QString &path, Mode mode) : d(std::make_unique<Data>())
{
    d->path = path;
    d->mode = mode;
    d->open(nullptr);
}

DbfTable::DbfTable(const QString &path, const QByteArray &bytes) : d(std::make_unique<Data>())
{
    d->path = path;
    // Opened on the copy, not on the caller's array, which may be gone before the table is. The
    // mode stays Read, so a table in memory refuses changes.
    d->memory = bytes;
    d->open(&d->memory);
}

// Defined here because Data is complete only in this file, which unique_ptr needs to delete it.
DbfTable::~DbfTable() = default;

const QString &DbfTable::path() const
{
    return d->path;
}

const QList<DbfField> &DbfTable::fields() const
{
    return d->layout.fields;
}

// Gives -1 when no field has the name; case does not matter.
int DbfTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < d->layout.fields.size(); ++i)
        if (d->layout.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DbfTable::recordCount() const
{
    return d->layout.recordCount;
}

bool DbfTable::productionIndex() const
{
    return d->layout.production;
}

int DbfTable::languageDriver() const
{
    return d->layout.languageDriver;
}

const CodePage &DbfTable::codePage() const
{
    return *d->codePage;
}

QDate DbfTable::lastUpdate() const
{
    return d->layout.lastUpdate;
}

int DbfTable::recordLength() const
{
    return d->layout.recordLength;
}

const char *DbfTable::rawRecord(int recno)
{
    const char *r = d->raw(recno);
    // The values are not used: decoding makes a record with bad contents throw before its bytes
    // are handed out.
    d->codec->decode(r, recno, d->scratch);
    return r;
}

bool DbfTable::isDeleted(int recno)
{
    return d->raw(recno)[0] == '*';
}

std::vector<QVariant> DbfTable::values(int recno)
{
    std::vector<QVariant> out;
    d->codec->decode(d->raw(recno), recno, out);
    return out;
}

void DbfTable::readRecords(Records which, const std::function<void(int, const std::vector<QVariant> &)> &record)
{
    // One vector serves all records, so the callback must copy what it wants to keep.
    std::vector<QVariant> values;
    const char wanted = which == Records::Live ? ' ' : '*';
    for (int recno = 1; recno <= d->layout.recordCount; ++recno) {
        const char *r = d->raw(recno);
        // Skipped before decoding, so a bad value in an unwanted record does not stop the reading.
        if (r[0] != wanted)
            continue;
        d->codec->decode(r, recno, values);
        record(recno, values);
    }
}

int DbfTable::append(const std::vector<QVariant> &values)
{
    d->checkWritable();
    // The blank in byte 0 also marks the new record as live.
    d->record.fill(' ');
    d->codec->encode(values, d->record.data());
    const int recno = d->layout.recordCount + 1;
    d->write(recno);
    return recno;
}

void DbfTable::update(int recno, const std::vector<QVariant> &values)
{
    d->checkWritable();
    // Copied out at once and put back below: changing a deleted record leaves it deleted.
    const char mark = d->raw(recno)[0];
    d->record.fill(' ');
    d->record[0] = mark;
    d->codec->encode(values, d->record.data());
    d->write(recno);
}

void DbfTable::setDeleted(int recno, bool deleted)
{
    d->checkWritable();
    // Called for its checks alone: the number must be in range and the record must have a proper
    // mark.
    d->raw(recno);
    detail::takeMessages();
    // Only the mark changes, so a later call with `deleted` false brings the record back with its
    // values.
    if (!DBFMarkRecordDeleted(d->h, recno - 1, deleted ? 1 : 0))
        shapelibFailed(d->path, QStringLiteral("cannot mark record %1").arg(recno));
    d->flush();
}

// ---------------------------------------------------------------- DbfWriter

struct DbfWriter::Data {
    QString path;   // where the table goes
    QString making; // the file in the making beside it
    QList<DbfField> fields;
    std::vector<int> offsets;
    std::unique_ptr<CodePage> codePage;
    std::unique_ptr<RecordCodec> codec;
    DBFHandle h = nullptr;
    QByteArray record;
    int count = 0;
    bool production = false;
    bool finished = false;

    // A writer destroyed before finish() succeeds removes its unfinished file and leaves the
    // target alone. The handle is closed before the file is removed.
    ~Data()
    {
        if (h)
            DBFClose(h);
        if (!finished && !making.isEmpty())
            QFile::remove(making);
    }
};

DbfWriter::DbfWriter(const QString &path, const QList<DbfField> &fields, int languageDriver) :
    d(std::make_unique<Data>())
{
    // Comes before anything is created, and also ensures that the list is not empty, as back()
    // below requires.
    checkWritable(path, fields);
    d->path = detail::existingOrNew(path);
    d->fields = fields;
    for (DbfField &f : d->fields)
        f.name = f.name.toUpper();
    d->offsets = offsetsOf(d->fields);
    d->codePage = codePageFor(path, languageDriver);
    d->codec = std::make_unique<RecordCodec>(path, d->fields, d->offsets, *d->codePage);
    // The last field's offset and width give the record length: 11 + 6 = 17.
    d->record = QByteArray(d->offsets.back() + d->fields.back().width, ' ');
    d->making = detail::pathBeside(d->path);

    detail::IoTarget target(d->making);
    // shapelib takes the language driver as a text with its decimal number: 0x57 becomes
    // "LDID/87".
    d->h = DBFCreateLL(QFile::encodeName(d->making).constData(),
                       QStringLiteral("LDID/%1").arg(languageDriver).toLatin1().constData(), detail::hooks());
    if (!d->h)
        shapelibFailed(path, QStringLiteral("cannot be made"));
    for (const DbfField &f : d->fields)
        if (DBFAddNativeFieldType(d->h, f.name.toLatin1().constData(), f.type, f.width, f.decimals) < 0)
            shapelibFailed(path, QStringLiteral("cannot take the field %1").arg(f.name));
    setLastUpdate(d->h);
}

DbfWriter::~DbfWriter() = default;

const QList<DbfField> &DbfWriter::fields() const
{
    return d->fields;
}

const CodePage &DbfWriter::codePage() const
{
    return *d->codePage;
}

int DbfWriter::recordLength() const
{
    return int(d->record.size());
}

int DbfWriter::count() const
{
    return d->count;
}

// Points into the writer's buffer: all blanks before the first record, and overwritten by the next
// append.
const char *DbfWriter::lastRecord() const
{
    return d->record.constData();
}

void DbfWriter::append(const std::vector<QVariant> &values)
{
    d->record.fill(' ');
    d->codec->encode(values, d->record.data());
    appendRaw(d->record.constData());
}

// `record` must hold recordLength() bytes, deletion mark included; its contents are taken as they
// are, without a check.
void DbfWriter::appendRaw(const char *record)
{
    if (d->finished)
        throw EDbaseError(QStringLiteral("The dBase table %1 is already written").arg(native(d->path)));
    // append() passes the writer's own buffer, and std::memcpy must not copy a block onto itself.
    if (record != d->record.constData())
        std::memcpy(d->record.data(), record, size_t(d->record.size()));
    // The count so far is also shapelib's zero-based number for the next record.
    if (!DBFWriteTuple(d->h, d->count, d->record.data()))
        shapelibFailed(d->path, QStringLiteral("cannot take record %1").arg(d->count + 1));
    ++d->count;
}

void DbfWriter::setProductionIndex(bool on)
{
    // Only remembered here; finish() writes it, so a call after that has no effect.
    d->production = on;
}

// Closes the file, sets the index flag and only then moves the file into place, so a failure
// before that leaves the target as it was. Calling it again after success does nothing.
void DbfWriter::finish()
{
    if (d->finished)
        return;
    detail::takeMessages();
    // Closing can still write, and a failure shows only in the messages, so these are cleared
    // before and read after.
    DBFClose(d->h);
    d->h = nullptr;
    const QString messages = detail::takeMessages();
    if (!messages.isEmpty())
        throw EDbaseError(QStringLiteral("The dBase table %1 cannot be written: %2").arg(native(d->path), messages));
    // Set after closing, so that shapelib cannot write its own header over it.
    if (d->production)
        setProductionIndexFlag(d->making, true);
    detail::placeFile(d->making, d->path);
    d->finished = true;
}

// Changes byte 28 of the header, the one readLayout() reads as `production`, and leaves the rest
// of the file as it is. ReadWrite is needed because opening with WriteOnly would empty the file.
void setProductionIndexFlag(const QString &path, bool on)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() < kHeaderSize + 1)
        throw EDbaseError(QStringLiteral("The dBase table %1 cannot be changed").arg(native(path)));
    const char flag = on ? 1 : 0;
    if (!f.seek(28) || f.write(&flag, 1) != 1 || !f.flush())
        throw EDbaseError(QStringLiteral("The dBase table %1 cannot be changed").arg(native(path)));
}

} // namespace orv::dbase
