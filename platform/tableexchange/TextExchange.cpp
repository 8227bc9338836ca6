/*
 * Moves rows between a dataset and a delimited or fixed-width text file, and keeps the named
 * settings for this in an INI file. An import settles the columns, reads and splits the whole
 * file, and then appends row by row; a row that does not fit is refused and traced while the
 * others go on. An export goes the other way: it builds the whole text in memory and then replaces
 * the target file in one step. The column mapping from EffectiveColumns ties fields to places in
 * the file in both directions.
 */
#include "platform/tableexchange/TextExchange.h"

#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>

namespace orv::exchange {

namespace {

// Larger files are not a claim list; reading them whole would only exhaust memory.
constexpr qint64 kMaxFileSize = qint64(256) * 1024 * 1024;
// One INI file holds both the settings, a section for each, and this section with the last used
// name. names(), contains() and save() keep it apart so it cannot pass for a setting.
const QString kWizardSection = QStringLiteral("Wizard");

[[noreturn]] void refuse(const QString &source, const QString &fault)
{
    throw orv::EFileError(QStringLiteral("The file ") + source + QStringLiteral(" cannot be used: ") + fault);
}

bool isLatin1(const QString &encoding)
{
    const QString e = encoding.trimmed().toUpper();
    return e == QLatin1String("ISO-8859-1") || e == QLatin1String("LATIN-1") || e == QLatin1String("LATIN1");
}

QString charKey(QChar c)
{
    if (c.isNull())
        return QString();
    if (c == QLatin1Char('\t'))
        return QStringLiteral("TAB");
    return QString(c);
}

// The reverse of charKey. An empty text gives a null character, for which the caller decides:
// load() falls back to a comma or a point, but a null quote is kept and means no quoting. A text
// such as "||" is refused, not cut.
QChar keyChar(const QString &text, const QString &name)
{
    if (text.isEmpty())
        return QChar();
    if (text.compare(QLatin1String("TAB"), Qt::CaseInsensitive) == 0)
        return QLatin1Char('\t');
    if (text.size() != 1)
        throw orv::EFileError(QStringLiteral("The setting's ") + name + QStringLiteral(" must be one character: ") + text);
    return text.at(0);
}

// A negative number of decimals means up to 15 significant digits without trailing zeros. No
// thousands separators are written: 1234.5 with 2 decimals and a comma gives 1234,50, which
// fieldValue() can read back with the same setting.
QString numberText(double value, int decimals, QChar decimalSeparator)
{
    QString text = decimals >= 0 ? QString::number(value, 'f', decimals) : QString::number(value, 'g', 15);
    if (decimalSeparator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

QString fieldText(const orv::db::Field &field, const ExchangeSettings &settings)
{
    using orv::db::FieldType;
    const QVariant v = field.value();
    // Null becomes empty text, and fieldValue() turns empty text back into null. The date, time
    // and logical formats below are ones it parses with the same settings.
    if (v.isNull())
        return QString();
    switch (field.dataType()) {
    case FieldType::Date: return v.toDate().toString(settings.dateFormat);
    case FieldType::Timestamp: return v.toDateTime().toString(settings.dateFormat + QStringLiteral(" hh:mm:ss"));
    case FieldType::Time: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case FieldType::Money: return numberText(v.toDouble(), 2, settings.decimalSeparator);
    case FieldType::Number: return numberText(v.toDouble(), -1, settings.decimalSeparator);
    case FieldType::Logical: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default: return field.asString();
    }
}

// The value of `text` for a field of `type`; an error text in `fault` when it does not fit.
QVariant fieldValue(const orv::db::Field &field, const QString &text, const ExchangeSettings &settings, QString &fault)
{
    using orv::db::FieldType;
    // Blank text is null for a field of any type. Numbers, dates and the like are parsed from the
    // trimmed text, but Alpha and Memo keep the blanks around theirs.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    bool ok = true;
    switch (field.dataType()) {
    case FieldType::Alpha:
        // The length is taken with the blanks: "AB" followed by two blanks does not fit a size of
        // 3. A size of 0 means no limit here.
        if (field.size() > 0 && text.size() > field.size()) {
            fault = QStringLiteral("longer than %1 characters").arg(field.size());
            return QVariant();
        }
        return text;
    case FieldType::Memo: return text;
    case FieldType::Date: {
        const QDate d = QDate::fromString(t, settings.dateFormat);
        if (!d.isValid())
            fault = QStringLiteral("not a date of the form ") + settings.dateFormat;
        return d;
    }
    case FieldType::Time: {
        // Seconds may be left out: 14:30 is taken as 14:30:00.
        QTime time = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(t, QStringLiteral("hh:mm"));
        if (!time.isValid())
            fault = QStringLiteral("not a time");
        return time;
    }
    case FieldType::Timestamp: {
        const QDateTime dt = QDateTime::fromString(t, settings.dateFormat + QStringLiteral(" hh:mm:ss"));
        if (!dt.isValid())
            fault = QStringLiteral("not a date and time");
        return dt;
    }
    case FieldType::Logical: {
        const QString u = t.toUpper();
        if (u == QLatin1String("T") || u == QLatin1String("TRUE") || u == QLatin1String("Y") || u == QLatin1String("YES") || u == QLatin1String("1"))
            return true;
        if (u == QLatin1String("F") || u == QLatin1String("FALSE") || u == QLatin1String("N") || u == QLatin1String("NO") || u == QLatin1String("0"))
            return false;
        fault = QStringLiteral("not a yes or no value");
        return QVariant();
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Autoinc: {
        const int n = t.toInt(&ok);
        // toInt() itself fails beyond the range of int; a Short needs its narrower range checked,
        // so 40000 is refused there but fits a Long.
        if (!ok || (field.dataType() == FieldType::Short && (n < -32768 || n > 32767)))
            fault = QStringLiteral("not a whole number");
        return n;
    }
    case FieldType::Number:
    case FieldType::Money: {
        QString n = t;
        if (settings.decimalSeparator != QLatin1Char('.'))
            n.replace(settings.decimalSeparator, QLatin1Char('.'));
        const double d = n.toDouble(&ok);
        if (!ok)
            fault = QStringLiteral("not a number");
        return d;
    }
    default:
        fault = QStringLiteral("a field of a kind that is not imported");
        return QVariant();
    }
}

QString quoted(const QString &value, const ExchangeSettings &s)
{
    if (s.quote.isNull())
        return value;
    const bool needs = value.contains(s.separator) || value.contains(s.quote) || value.contains(QLatin1Char('\n'))
                       || value.contains(QLatin1Char('\r')) || value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
    if (!needs)
        return value;
    // A quote inside is doubled: 5" pipe, black goes out as "5"" pipe, black", and
    // ParseDelimited() turns it back.
    QString q = value;
    q.replace(s.quote, QString(2, s.quote));
    return s.quote + q + s.quote;
}

QByteArray encoded(const QString &text, const QString &encoding, const QString &file)
{
    if (!isLatin1(encoding))
        return text.toUtf8();
    // toLatin1() would not report characters it cannot hold, so they are looked for first. The
    // euro sign, U+20AC, is above 0xFF and stops the export.
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            throw orv::EFileError(QStringLiteral("The text \"") + text.left(40) + QStringLiteral("\" cannot be written in Latin-1 to ") + file);
    return text.toLatin1();
}

} // namespace

// ------------------------------------------------------------------ settings

SettingsFile::SettingsFile(QString fileName) : m_fileName(std::move(fileName)) {}

QStringList SettingsFile::names() const
{
    QStringList out;
    for (const QString &s : IniFile(m_fileName).readSections())
        if (s.compare(kWizardSection, Qt::CaseInsensitive) != 0)
            out << s;
    return out;
}

bool SettingsFile::contains(const QString &name) const
{
    return !name.isEmpty() && name.compare(kWizardSection, Qt::CaseInsensitive) != 0 && IniFile(m_fileName).sectionExists(name);
}

ExchangeSettings SettingsFile::load(const QString &name) const
{
    const IniFile ini(m_fileName);
    if (!contains(name))
        throw orv::EFileError(QStringLiteral("The setting \"") + name + QStringLiteral("\" is not in ") + m_fileName);
    ExchangeSettings s;
    const QString format = ini.readString(name, QStringLiteral("Format"), QStringLiteral("Delimited"));
    if (format.compare(QLatin1String("FixedWidth"), Qt::CaseInsensitive) == 0)
        s.format = TextFormat::FixedWidth;
    else if (format.compare(QLatin1String("Delimited"), Qt::CaseInsensitive) != 0)
        throw orv::EFileError(QStringLiteral("The setting \"") + name + QStringLiteral("\" has an unknown format: ") + format);
    s.fileName = ini.readString(name, QStringLiteral("FileName"), QString());
    s.separator = keyChar(ini.readString(name, QStringLiteral("Separator"), QStringLiteral(",")), QStringLiteral("separator"));
    if (s.separator.isNull())
        s.separator = QLatin1Char(',');
    s.quote = keyChar(ini.readString(name, QStringLiteral("Quote"), QStringLiteral("\"")), QStringLiteral("quote"));
    s.headerRow = ini.readBool(name, QStringLiteral("HeaderRow"), true);
    // Whatever spelling the file uses, the setting leaves here with one of the two names the
    // wizard lists.
    s.encoding = isLatin1(ini.readString(name, QStringLiteral("Encoding"), QStringLiteral("UTF-8"))) ? QStringLiteral("ISO-8859-1")
                                                                                                       : QStringLiteral("UTF-8");
    s.dateFormat = ini.readString(name, QStringLiteral("DateFormat"), s.dateFormat);
    s.decimalSeparator = keyChar(ini.readString(name, QStringLiteral("DecimalSeparator"), QStringLiteral(".")), QStringLiteral("decimal separator"));
    if (s.decimalSeparator.isNull())
        s.decimalSeparator = QLatin1Char('.');
    s.errorTrace = ini.readBool(name, QStringLiteral("ErrorTrace"), true);
    const int count = ini.readInteger(name, QStringLiteral("Columns"), 0);
    if (count < 0 || count > 10000)
        throw orv::EFileError(QStringLiteral("The setting \"") + name + QStringLiteral("\" has a wrong column count."));
    for (int i = 1; i <= count; ++i) {
        // An entry is field;column;start;width, as in Name;2;0;0. A missing entry splits into one
        // empty part, so it fails the test below like a damaged one.
        const QStringList parts = ini.readString(name, QStringLiteral("Column%1").arg(i), QString()).split(QLatin1Char(';'));
        bool ok1 = false, ok2 = false, ok3 = false;
        ColumnMap c;
        if (parts.size() == 4) {
            c.field = parts[0].trimmed();
            c.column = parts[1].toInt(&ok1);
            c.start = parts[2].toInt(&ok2);
            c.width = parts[3].toInt(&ok3);
        }
        if (c.field.isEmpty() || !ok1 || !ok2 || !ok3 || c.column < 0 || c.start < 0 || c.width < 0)
            throw orv::EFileError(QStringLiteral("The setting \"") + name + QStringLiteral("\" has a damaged column %1.").arg(i));
        s.columns << c;
    }
    return s;
}

void SettingsFile::save(const QString &name, const ExchangeSettings &s)
{
    // A closing bracket or a line break would break the section header the name is written into,
    // and the Wizard section must not be overwritten.
    if (name.trimmed().isEmpty() || name.compare(kWizardSection, Qt::CaseInsensitive) == 0 || name.contains(QLatin1Char(']'))
        || name.contains(QLatin1Char('\n')))
        throw orv::EFileError(QStringLiteral("\"") + name + QStringLiteral("\" cannot name a setting."));
    IniFile ini(m_fileName);
    // Clears the old section first; otherwise the ColumnN entries of a longer earlier mapping
    // would stay behind the new ones.
    ini.eraseSection(name);
    ini.writeString(name, QStringLiteral("Format"), s.format == TextFormat::FixedWidth ? QStringLiteral("FixedWidth") : QStringLiteral("Delimited"));
    ini.writeString(name, QStringLiteral("FileName"), s.fileName);
    ini.writeString(name, QStringLiteral("Separator"), charKey(s.separator));
    ini.writeString(name, QStringLiteral("Quote"), charKey(s.quote));
    ini.writeBool(name, QStringLiteral("HeaderRow"), s.headerRow);
    ini.writeString(name, QStringLiteral("Encoding"), s.encoding);
    ini.writeString(name, QStringLiteral("DateFormat"), s.dateFormat);
    ini.writeString(name, QStringLiteral("DecimalSeparator"), charKey(s.decimalSeparator));
    ini.writeBool(name, QStringLiteral("ErrorTrace"), s.errorTrace);
    ini.writeInteger(name, QStringLiteral("Columns"), int(s.columns.size()));
    for (int i = 0; i < s.columns.size(); ++i) {
        const ColumnMap &c = s.columns[i];
        ini.writeString(name, QStringLiteral("Column%1").arg(i + 1),
                        QStringLiteral("%1;%2;%3;%4").arg(c.field).arg(c.column).arg(c.start).arg(c.width));
    }
}

QString SettingsFile::lastUsed() const
{
    return IniFile(m_fileName).readString(kWizardSection, QStringLiteral("LastUsed"), QString());
}

void SettingsFile::setLastUsed(const QString &name)
{
    IniFile(m_fileName).writeString(kWizardSection, QStringLiteral("LastUsed"), name);
}

// ------------------------------------------------------------------ text

QList<ColumnMap> EffectiveColumns(const ExchangeSettings &settings, orv::db::DataSet &dataSet)
{
    if (!settings.columns.isEmpty()) {
        for (const ColumnMap &c : settings.columns)
            if (!dataSet.findField(c.field))
                throw orv::EFileError(QStringLiteral("The table has no field ") + c.field + QStringLiteral("."));
        return settings.columns;
    }
    QList<ColumnMap> out;
    int start = 1;
    for (orv::db::Field *f : dataSet.fieldList()) {
        // Calculated fields get neither a column number nor a place in the line.
        if (f->isCalculated())
            continue;
        ColumnMap c;
        c.field = f->fieldName();
        c.column = int(out.size()) + 1;
        // Columns lie end to end from position 1. An Alpha field of size 10, then a date and a
        // number give widths 10, 20, 20 and starts 1, 11, 31.
        c.width = f->dataType() == orv::db::FieldType::Alpha && f->size() > 0 ? f->size() : 20;
        c.start = start;
        start += c.width;
        out << c;
    }
    return out;
}

QString ReadTextFile(const QString &fileName, const QString &encoding)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw orv::EFileError(QStringLiteral("The file ") + fileName + QStringLiteral(" cannot be read: ") + file.errorString());
    if (file.size() > kMaxFileSize)
        refuse(fileName, QStringLiteral("it is larger than 256 MB."));
    const QByteArray bytes = file.readAll();
    // Also catches UTF-16 text, where plain Latin letters carry a zero byte.
    if (bytes.contains('\0'))
        refuse(fileName, QStringLiteral("it holds binary data, not text."));
    // Every byte is a Latin-1 character, so this decoding cannot fail; for UTF-8 a wrong byte
    // sequence refuses the file.
    if (isLatin1(encoding))
        return QString::fromLatin1(bytes);
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(bytes);
    if (decode.hasError())
        refuse(fileName, QStringLiteral("it is not UTF-8 text (choose the Latin-1 encoding for older files)."));
    // A byte order mark left here would stick to the first header name, which would then match no
    // field.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Walks the text once, a character at a time. A value is in one of three states: plain, inside
// quotes, or closed after quotes (wasQuoted), where only blanks, a separator or a line end may
// follow. Faults throw with the line number in the file, which may differ from the row number.
QList<QStringList> ParseDelimited(const QString &text, QChar separator, QChar quote, const QString &source)
{
    QList<QStringList> rows;
    QStringList row;
    QString value;
    bool inQuotes = false;
    bool wasQuoted = false;
    // Tells a blank line, which is dropped, from a line that holds a separator or an empty quoted
    // value, which is kept: a line of just "" gives a row with one empty value.
    bool rowHasData = false;
    int line = 1;
    int quoteLine = 0;
    const qsizetype n = text.size();
    auto endValue = [&] {
        row << value;
        value.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endValue();
        if (rowHasData || row.size() > 1 || !row.first().isEmpty())
            rows << row;
        row.clear();
        rowHasData = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == quote) {
                // A doubled quote stands for one: "a""b" gives a"b. A single one ends the quoted
                // part. Separators and line breaks in between are ordinary text.
                if (i + 1 < n && text.at(i + 1) == quote) {
                    value += quote;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                value += c;
            }
            continue;
        }
        // A quote opens a quoted value only at its very start; in 5" pipe it is an ordinary
        // character. A null quote turns quoting off.
        if (!quote.isNull() && c == quote && value.isEmpty() && !wasQuoted) {
            inQuotes = true;
            wasQuoted = true;
            rowHasData = true;
            quoteLine = line;
        } else if (c == separator) {
            endValue();
            rowHasData = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
            ++line;
        } else if (wasQuoted) {
            if (c != QLatin1Char(' '))
                refuse(source, QStringLiteral("line %1 has text after a closing quote.").arg(line));
        } else {
            value += c;
        }
    }
    // An unclosed quote has taken in the rest of the text, so the line where it was opened is the
    // useful one to report.
    if (inQuotes)
        refuse(source, QStringLiteral("the quote opened on line %1 is never closed.").arg(quoteLine));
    // Adds a last row without a line end. After a final line end both tests are false, so no empty
    // row arises.
    if (rowHasData || !value.isEmpty())
        endRow();
    return rows;
}

// ------------------------------------------------------------------ import

ImportResult ImportText(orv::db::DataSet &target, const ExchangeSettings &settings, const ImportEvents &events,
                        const Progress &progress)
{
    QList<ColumnMap> columns = EffectiveColumns(settings, target);
    const QString text = ReadTextFile(settings.fileName, settings.encoding);

    // Every row is read, and the file refused, before the first one is stored.
    QList<QStringList> rows;
    if (settings.format == TextFormat::Delimited) {
        if (settings.separator.isNull() || settings.separator == settings.quote || settings.separator == QLatin1Char('\n'))
            throw orv::EFileError(QStringLiteral("The separator and the quote character must differ."));
        rows = ParseDelimited(text, settings.separator, settings.quote, settings.fileName);
    } else {
        QString normal = text;
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString &line : normal.split(QLatin1Char('\n'))) {
            if (line.trimmed().isEmpty())
                continue;
            QStringList values;
            // Start is 1-based: start 11 and width 5 cut mid(10, 5). A column past the end of the
            // line gives shorter or empty text.
            for (const ColumnMap &c : columns)
                values << (c.start >= 1 ? line.mid(c.start - 1, c.width) : QString());
            // The line's length travels as one extra last value, since the cut values no longer
            // tell how long the line was; the layout check below reads it.
            values << QString::number(line.size());
            rows << values;
        }
    }
    if (settings.headerRow && !rows.isEmpty()) {
        // Without a mapping of its own, a header row names the fields of its columns;
        // columns that name no field are left out.
        if (settings.columns.isEmpty() && settings.format == TextFormat::Delimited) {
            // The header Name, Xyz, City against a table without Xyz gives Name at column 1 and
            // City at 3.
            QList<ColumnMap> named;
            for (int i = 0; i < rows.first().size(); ++i)
                if (const orv::db::Field *f = target.findField(rows.first()[i].trimmed()); f && !f->isCalculated())
                    named << ColumnMap{f->fieldName(), i + 1, 0, 0};
            if (!named.isEmpty())
                columns = named;
        }
        rows.removeFirst();
    }

    ImportResult result;
    result.rows = int(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        // The header counts, so the first data row after it is row 2. Blank lines have been
        // dropped and are not counted.
        const int fileRow = r + 1 + (settings.headerRow ? 1 : 0);
        auto refused = [&](const QString &why) {
            ++result.refused;
            result.trace << QStringLiteral("Row %1: %2").arg(fileRow).arg(why);
        };
        if (settings.format == TextFormat::FixedWidth) {
            int needed = 0;
            for (const ColumnMap &c : columns)
                needed = std::max(needed, c.start - 1 + c.width);
            // The last column may be short (trailing blanks are often cut); one that
            // begins beyond the end of the line means the line is not of this layout.
            int lastStart = 0;
            // With starts 1 and 11 and widths 10 and 5, needed is 15 and lastStart 11: a line of
            // 12 characters passes with a short last value, one of 10 is refused.
            for (const ColumnMap &c : columns)
                lastStart = std::max(lastStart, c.start);
            if (row.last().toInt() < lastStart) {
                refused(QStringLiteral("the line is shorter than the layout (%1 characters).").arg(needed));
                if (progress)
                    progress(r + 1, result.rows);
                continue;
            }
        } else {
            // The highest mapped column decides; further columns in the row are ignored.
            int needed = 0;
            for (const ColumnMap &c : columns)
                needed = std::max(needed, c.column);
            if (row.size() < needed) {
                refused(QStringLiteral("it has %1 columns, %2 are needed.").arg(row.size()).arg(needed));
                if (progress)
                    progress(r + 1, result.rows);
                continue;
            }
        }
        bool ok = true;
        try {
            target.append();
            // Stops at the first fault, so a row adds one entry to the trace for its values.
            for (int i = 0; i < columns.size() && ok; ++i) {
                const ColumnMap &c = columns[i];
                orv::db::Field *field = target.fieldByName(c.field);
                QString value = settings.format == TextFormat::FixedWidth ? row[i].trimmed() : row[c.column - 1];
                if (events.beforeFieldAssign)
                    events.beforeFieldAssign(field->fieldName(), field->dataType(), value);
                QString fault;
                const QVariant v = fieldValue(*field, value, settings, fault);
                // A blank text gives a null value without a fault, so the fault text, not the
                // value, tells whether the conversion failed.
                if (!fault.isEmpty()) {
                    refused(QStringLiteral("%1 \"%2\" is %3.").arg(field->fieldName(), value, fault));
                    ok = false;
                } else {
                    field->setValue(v);
                }
            }
            if (ok) {
                bool skip = false;
                if (events.beforePost)
                    events.beforePost(target, skip);
                // A skipped row is not traced. Clearing ok makes the cancel below drop the started
                // row.
                if (skip) {
                    ++result.skipped;
                    ok = false;
                } else {
                    target.post();
                    ++result.posted;
                    if (events.afterPost)
                        events.afterPost(target);
                }
            }
        } catch (const orv::Exception &e) {
            refused(e.message().isEmpty() ? QStringLiteral("the row was not stored.") : e.message());
            ok = false;
        }
        // Drops the unfinished row so the next append() starts afresh. The state is tested because
        // append() itself may have thrown.
        if (!ok && target.state() == orv::db::DataSetState::Insert)
            target.cancel();
        if (progress)
            progress(r + 1, result.rows);
    }
    if (events.afterImport)
        events.afterImport(result);

    if (settings.errorTrace && !result.trace.isEmpty()) {
        // The trace goes beside the file it describes, under the file's own name.
        QSaveFile trace(settings.fileName + QStringLiteral(".err"));
        // The rows are stored by now, so a trace file that cannot be opened does not fail the
        // import.
        if (trace.open(QIODevice::WriteOnly | QIODevice::Text)) {
            trace.write(result.trace.join(QLatin1Char('\n')).toUtf8() + '\n');
            trace.commit();
        }
    }
    return result;
}

// ------------------------------------------------------------------ export

int ExportText(orv::db::DataSet &source, const ExchangeSettings &settings, const ExportEvents &events,
               const Progress &progress)
{
    const QList<ColumnMap> columns = EffectiveColumns(settings, source);
    if (settings.fileName.isEmpty())
        throw orv::EFileError(QStringLiteral("No file was chosen for the export."));
    // The whole text is built before the file is opened, so an error while rows are read leaves an
    // existing file untouched.
    QString out;
    auto addLine = [&](const QStringList &values) {
        if (settings.format == TextFormat::Delimited) {
            QStringList q;
            for (const QString &v : values)
                q << quoted(v, settings);
            out += q.join(settings.separator);
        } else {
            QString line;
            for (int i = 0; i < columns.size(); ++i) {
                const ColumnMap &c = columns[i];
                if (line.size() < c.start - 1)
                    line += QString(c.start - 1 - line.size(), QLatin1Char(' '));
                QString v = values[i];
                // A fixed-width row is one line, so line breaks in a value become blanks; CR LF
                // gives two.
                v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (v.size() > c.width)
                    throw orv::EFileError(QStringLiteral("The value \"%1\" of %2 is wider than its %3 characters.")
                                              .arg(v.left(40), c.field).arg(c.width));
                // Written by position, so columns need not be listed in file order. AB at start 11
                // with width 5 is padded to five characters and put at index 10 to 14.
                line.replace(c.start - 1, c.width, v.leftJustified(c.width, QLatin1Char(' ')));
            }
            out += line;
        }
        out += QStringLiteral("\r\n");
    };
    if (settings.headerRow && settings.format == TextFormat::Delimited) {
        QStringList names;
        for (const ColumnMap &c : columns)
            names << c.field;
        addLine(names);
    }
    const int total = source.recordCount();
    int done = 0;
    source.first();
    while (!source.eof()) {
        QStringList values;
        for (const ColumnMap &c : columns) {
            orv::db::Field *field = source.fieldByName(c.field);
            QString value = fieldText(*field, settings);
            if (events.beforeFieldExport)
                events.beforeFieldExport(source, field->fieldName(), value);
            values << value;
        }
        addLine(values);
        ++done;
        if (progress)
            progress(done, total);
        source.next();
    }
    QSaveFile file(settings.fileName);
    // Opened without Text mode, which on Windows would turn the LF of each CR LF into another CR
    // LF.
    if (!file.open(QIODevice::WriteOnly))
        throw orv::EFileError(QStringLiteral("The file ") + settings.fileName + QStringLiteral(" cannot be written: ") + file.errorString());
    // If encoded() throws, the QSaveFile goes away without commit(), and the old file stays.
    file.write(encoded(out, settings.encoding, settings.fileName));
    // commit() puts the new file in place of the old one and also reports an earlier failed write.
    if (!file.commit())
        throw orv::EFileError(QStringLiteral("The file ") + settings.fileName + QStringLiteral(" cannot be written: ") + file.errorString());
    return done;
}

} // namespace orv::exchange
