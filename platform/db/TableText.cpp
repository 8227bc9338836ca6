/*
 * Writes an in-memory table as lines of comma-separated text and fills a table from such text. A
 * save puts out an optional definition block, a header of display labels and optional rows; a load
 * walks the same sequence, rebuilding the table's fields when the block is present and otherwise
 * using those the open table has. valueText() and parseValue() convert single values and have to
 * change together, as do the escape and byte-encoding pairs beneath them. A compress or decompress
 * handler on the table switches the text from UTF-8 to Windows-1252, so writer and reader must
 * agree on having one.
 */
#include "platform/db/TableText.h"

#include "platform/core/Errors.h"
#include "platform/core/Windows1252.h"
#include "platform/db/MemTable.h"

#include <QBuffer>
#include <QIODevice>

#include <cmath>

namespace orv::db {

namespace {

const QString kFileVersion = QStringLiteral("@@FILE VERSION@@");
const QString kDefStart = QStringLiteral("@@TABLEDEF START@@");
const QString kDefEnd = QStringLiteral("@@TABLEDEF END@@");
const QString kIndexStart = QStringLiteral("@@INDEXDEF START@@");
const QString kIndexEnd = QStringLiteral("@@INDEXDEF END@@");
// Both formats serve writing and reading alike, so changing one makes values in already saved text
// unreadable or, with day and month swapped, wrong.
const QString kDate = QStringLiteral("dd/MM/yyyy");
const QString kTime = QStringLiteral("HH:mm:ss");

// The field type names of the text form.
const std::pair<FieldType, const char *> kTypeNames[] = {
    {FieldType::Alpha, "String"},     {FieldType::Short, "SmallInt"}, {FieldType::Long, "Integer"},
    {FieldType::Autoinc, "AutoInc"},  {FieldType::Number, "Float"},   {FieldType::Money, "Currency"},
    {FieldType::Logical, "Boolean"},  {FieldType::Date, "Date"},      {FieldType::Time, "Time"},
    {FieldType::Timestamp, "DateTime"}, {FieldType::Memo, "Memo"},    {FieldType::Binary, "Blob"},
};
// Further names of the same list, read as the nearest type of these tables.
const std::pair<const char *, FieldType> kOtherTypeNames[] = {
    {"Word", FieldType::Long},         {"LargeInt", FieldType::Number},  {"BCD", FieldType::Number},
    {"FMTBcd", FieldType::Number},     {"FixedChar", FieldType::Alpha},  {"WideString", FieldType::Alpha},
    {"Guid", FieldType::Alpha},        {"Bytes", FieldType::Binary},     {"VarBytes", FieldType::Binary},
    {"Graphic", FieldType::Binary},    {"TypedBinary", FieldType::Binary}, {"ParadoxOle", FieldType::Binary},
    {"DBaseOle", FieldType::Binary},   {"FmtMemo", FieldType::Memo},     {"TimeStamp", FieldType::Timestamp},
};

QString typeName(FieldType type)
{
    for (const auto &[t, name] : kTypeNames)
        if (t == type)
            return QLatin1String(name);
    return QStringLiteral("Unknown");
}

// Tries the names that typeName() writes before the further ones, ignoring case. Several further
// names share a type, so a field read as "Guid" is written back as "String". Unknown tells
// parseFieldLine() to refuse the line.
FieldType typeFromName(const QString &name)
{
    for (const auto &[t, n] : kTypeNames)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return t;
    for (const auto &[n, t] : kOtherTypeNames)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return t;
    return FieldType::Unknown;
}

// Inner quotes are doubled, so a"b becomes "a""b"; splitLine() undoes this.
QString quote(const QString &s)
{
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Two decimals with commas between thousands: -1234567.891 gives the digits 1234567.89, commas go
// in at positions 4 and 1, and the result is -1,234,567.89.
QString moneyText(double v)
{
    const QString digits = QString::number(std::abs(v), 'f', 2);
    QString whole = digits.left(digits.size() - 3);
    // Works from the right so that an inserted comma does not shift the positions still to come;
    // stopping at 0 keeps a comma from leading the number.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    // The sign is left off when the amount rounds to zero, so -0.001 is written as 0.00.
    return (v < 0 && digits != QLatin1String("0.00") ? QStringLiteral("-") : QString()) + whole + digits.right(3);
}

// A null becomes an empty, unquoted column. With `blobs` false, memo and binary values do too, so
// the column stays in place and the row still lines up with the header.
QString valueText(const QVariant &v, FieldType type, bool blobs)
{
    if (v.isNull())
        return QString();
    switch (type) {
    case FieldType::Alpha: return quote(escapeTableText(v.toString()));
    case FieldType::Memo: return blobs ? quote(escapeTableText(v.toString())) : QString();
    case FieldType::Binary:
        return blobs && !v.toByteArray().isEmpty() ? quote(encodeTableTextBytes(v.toByteArray())) : QString();
    case FieldType::Logical: return quote(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    case FieldType::Date: return quote(v.toDate().toString(kDate));
    case FieldType::Time: return quote(v.toTime().toString(kTime));
    case FieldType::Timestamp: return quote(v.toDateTime().toString(kDate + QLatin1Char(' ') + kTime));
    case FieldType::Money: return quote(moneyText(v.toDouble()));
    // Fifteen significant digits print 0.1 as 0.1, without binary rounding noise; a value that
    // needs more digits comes back rounded.
    case FieldType::Number: return quote(QString::number(v.toDouble(), 'g', 15));
    default: return quote(QString::number(v.toLongLong()));
    }
}

// One line of comma-separated values, quoted or not.
QStringList splitLine(const QString &line)
{
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    // Running while i equals n lets an empty line yield one empty value, so callers can look at
    // value 0 of a blank line.
    while (i <= n) {
        QString value;
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    // A doubled quote stands for one quote inside the value; a single one ends it.
                    // A comma met in this loop is plain text.
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += line[i++];
            }
            // Text between the closing quote and the next comma is dropped.
            while (i < n && line[i] != QLatin1Char(','))
                ++i;
        } else {
            const qsizetype comma = line.indexOf(QLatin1Char(','), i);
            const qsizetype end = comma < 0 ? n : comma;
            value = line.mid(i, end - i);
            i = end;
        }
        out << value;
        if (i >= n)
            break;
        ++i; // the comma
        // Saved headers and rows end each value with a comma, so the last comma opens no further
        // column: "a,b," gives two values, while "a,," gives "a" and one blank.
        if (i == n)
            break; // the closing "," of a line
    }
    return out;
}

// Reads what valueText() wrote, by the type of the receiving field. Empty text is null for every
// type, so an empty string that was saved comes back as a blank.
QVariant parseValue(const QString &text, const FieldDef &field)
{
    if (text.isEmpty())
        return QVariant();
    auto bad = [&]() -> QVariant {
        throw EConvertError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, field.name));
    };
    switch (field.type) {
    case FieldType::Alpha:
    case FieldType::Memo: return convertValue(unescapeTableText(text), field.type, field.size, field.name);
    case FieldType::Binary: return decodeTableTextBytes(text);
    // The comparison is exact: any other non-empty text, "true" included, reads as False.
    case FieldType::Logical: return text == QLatin1String("True");
    case FieldType::Date: {
        const QDate d = QDate::fromString(text, kDate);
        return d.isValid() ? QVariant(d) : bad();
    }
    case FieldType::Time: {
        const QTime t = QTime::fromString(text, kTime);
        return t.isValid() ? QVariant(t) : bad();
    }
    case FieldType::Timestamp: {
        QDateTime dt = QDateTime::fromString(text, kDate + QLatin1Char(' ') + kTime);
        // A date without a time is taken as midnight: "05/03/2024" becomes 5 March 2024, 00:00.
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(text, kDate), QTime(0, 0));
        return dt.isValid() ? QVariant(dt) : bad();
    }
    // Thousands separators go first, so the money text "1,234.50" is converted as 1234.50.
    default: return convertValue(QString(text).remove(QLatin1Char(',')), field.type, field.size, field.name);
    }
}

// A field of a definition block, with the display properties that go to its Field.
struct FieldLine {
    FieldDef def;
    QString label, mask;
    int width = -1;
    bool readOnly = false;
};

// Takes a line already freed of its outer quotes, such as
// Name=String,20,"Label","",20,REQ,Data,"". The part before the first "=" is the name; after it
// come type, size, label, mask and width at fixed places, then optional flags, the kind and the
// default.
FieldLine parseFieldLine(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QStringList parts = splitLine(line.mid(eq + 1));
    FieldLine f;
    f.def.name = line.left(eq);
    const QString type = parts.value(0);
    f.def.type = typeFromName(type);
    if (eq <= 0 || f.def.type == FieldType::Unknown)
        throw EDatabaseError(QStringLiteral("Unknown field type (%1) in CSV file. (%2)").arg(type, line));
    f.def.size = parts.value(1).toInt();
    f.label = parts.value(2);
    f.mask = parts.value(3);
    f.width = parts.value(4).isEmpty() ? -1 : parts.value(4).toInt();
    // The flags may be absent, which shifts what follows. In the line above, REQ is part 5, so the
    // loop stops at part 6 (Data) and the default is part 7.
    qsizetype i = 5;
    for (; i < parts.size(); ++i) {
        if (parts[i] == QLatin1String("REQ"))
            f.def.required = true;
        else if (parts[i] == QLatin1String("RO"))
            f.readOnly = true;
        else
            break;
    }
    // parts[i] is the field kind: every field comes back as a data field.
    const QString defaultText = parts.value(i + 1);
    if (!defaultText.isEmpty())
        f.def.defaultValue = defaultText;
    return f;
}

} // namespace

// loadTableText() cuts the text at line feeds before it looks at quotes, so a line break inside a
// value must not appear as itself. The percent sign is doubled to keep the escapes unambiguous:
// "50%" and a line feed become "50%%%n".
QString escapeTableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'%': out += QLatin1String("%%"); break;
        case 0: out += QLatin1String("%0"); break;
        case u'\r': out += QLatin1String("%c"); break;
        case u'\n': out += QLatin1String("%n"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeTableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const char16_t next = text[i + 1].unicode();
            // 1 marks a pair that is no escape; no escape yields that character. Such a percent
            // sign, like one at the end of the text, is kept as it stands.
            const char16_t plain = next == u'%' ? u'%' : next == u'0' ? u'\0' : next == u'c' ? u'\r' : next == u'n' ? u'\n' : 1;
            if (plain != 1) {
                out += QChar(plain);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Packs the bytes into groups of six bits, lowest bits first, each written as a character from
// 0x20 to 0x5F. The byte 0x41 gives group 1, then the remaining two bits, again 1: "!!". These
// characters are ASCII, so they survive either encoding of the text, but zero bytes become spaces,
// so values must not be trimmed.
QString encodeTableTextBytes(const QByteArray &bytes)
{
    QString out;
    // This is 4/3 of the byte count rounded up: 1 byte needs 2 characters, 3 bytes need 4.
    out.reserve((4 * bytes.size() + 2) / 3);
    quint32 acc = 0;
    int bits = 0;
    for (const char b : bytes) {
        acc |= quint32(quint8(b)) << bits;
        bits += 8;
        while (bits >= 6) {
            out += QChar(char16_t(0x20 + (acc & 0x3F)));
            acc >>= 6;
            bits -= 6;
        }
    }
    if (bits > 0)
        out += QChar(char16_t(0x20 + (acc & 0x3F)));
    return out;
}

QByteArray decodeTableTextBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 6 / 8);
    quint32 acc = 0;
    int bits = 0;
    for (const QChar c : text) {
        const int group = c.unicode() - 0x20;
        if (group < 0 || group > 0x3F)
            throw EConvertError(QStringLiteral("Invalid character in a binary value: %1").arg(c));
        acc |= quint32(group) << bits;
        bits += 6;
        // One test is enough, as fewer than 8 bits are held before 6 more arrive. Bits left at the
        // end are the encoder's padding and are dropped: "!!" holds 12 bits, giving 0x41 and 4
        // spare ones.
        if (bits >= 8) {
            out += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    }
    return out;
}

// Collects the whole text in memory and writes it at the end, so an unsupported flag or a failed
// value leaves `out` untouched. The header is written whatever the flags.
void saveTableText(MemTable &table, QIODevice &out, int flags)
{
    if (flags & ~(mtfSaveData | mtfSaveBlobs | mtfSaveDef))
        throw EDatabaseError(QStringLiteral("Unsupported save flags %1 (%2)").arg(flags).arg(table.displayName()));
    table.checkBrowseMode();
    const QList<Field *> fields = table.fieldList();
    QString text;
    auto line = [&text](const QString &l) { text += l + QLatin1String("\r\n"); };
    if (flags & mtfSaveDef) {
        line(quote(kFileVersion) + QLatin1Char(',') + quote(QStringLiteral("251")));
        line(quote(kDefStart));
        for (const Field *f : fields) {
            const FieldType type = f->dataType();
            const bool sized = type == FieldType::Alpha || type == FieldType::Memo || type == FieldType::Binary;
            QString def = f->fieldName() + QLatin1Char('=') + typeName(type) + QLatin1Char(',')
                          + QString::number(sized ? f->size() : 0) + QLatin1Char(',') + quote(f->displayLabel())
                          + QLatin1Char(',') + quote(f->editMask()) + QLatin1Char(',')
                          + QString::number(f->displayWidth());
            if (f->required())
                def += QLatin1String(",REQ");
            if (f->readOnly())
                def += QLatin1String(",RO");
            def += QLatin1String(",Data,") + quote(f->definition().defaultValue.toString());
            // The line is quoted a second time as one value, doubling the quotes around label,
            // mask and default; the loader therefore splits it twice.
            line(quote(def));
        }
        line(quote(kDefEnd));
    }
    QString header;
    for (const Field *f : fields)
        header += quote(f->displayLabel()) + QLatin1Char(',');
    line(header);
    if (flags & mtfSaveData) {
        RowSelection order;
        order.order = table.activeOrder();
        const bool blobs = flags & mtfSaveBlobs;
        for (RowId id : table.m_rows.select(order, table.definition())) {
            const Record rec = table.plainRecord(id);
            QString l;
            for (const Field *f : fields) {
                // Fields of other kinds have no stored value here, but still get their comma to
                // stay under their header name.
                if (f->kind() == FieldKind::Data)
                    l += valueText(rec[size_t(f->slot())], f->dataType(), blobs);
                l += QLatin1Char(',');
            }
            line(l);
        }
    }
    if (!table.onCompressSave) {
        const QByteArray bytes = text.toUtf8();
        if (out.write(bytes) != bytes.size())
            throw EFileError(QStringLiteral("Cannot write table %1: %2").arg(table.displayName(), out.errorString()));
        return;
    }
    QByteArray bytes = toWindows1252(text);
    // Frees the wide text before the handler runs, so that it is not held beside the converted
    // bytes.
    text.clear();
    QBuffer plain(&bytes);
    plain.open(QIODevice::ReadOnly);
    table.onCompressSave(plain, out);
}

// The version line, the definition block and the index block are each optional. Without a
// definition the table must already be open, and columns are matched to its own fields.
void loadTableText(MemTable &table, QIODevice &in)
{
    QString text;
    if (table.onDecompressLoad) {
        QByteArray bytes;
        QBuffer plain(&bytes);
        plain.open(QIODevice::WriteOnly);
        table.onDecompressLoad(in, plain);
        plain.close();
        text = fromWindows1252(bytes);
    } else {
        text = QString::fromUtf8(in.readAll());
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    text.clear();
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Drops only the blank tail after the last line break; a row of blanks still has its commas
    // and is kept.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype i = 0;
    if (i < lines.size() && splitLine(lines[i]).value(0) == kFileVersion)
        ++i;
    if (i < lines.size() && splitLine(lines[i]).value(0) == kDefStart) {
        std::vector<FieldLine> defs;
        // Each definition line is parsed before the table is closed below, so a bad type or a
        // block without its end throws while the table still has its old layout.
        for (++i; i < lines.size() && splitLine(lines[i]).value(0) != kDefEnd; ++i)
            defs.push_back(parseFieldLine(splitLine(lines[i]).value(0)));
        if (i == lines.size())
            throw EDatabaseError(QStringLiteral("The table definition has no end (%1)").arg(table.displayName()));
        ++i;
        // Index definitions are skipped, not restored: the table is set up from its fields alone.
        if (i < lines.size() && splitLine(lines[i]).value(0) == kIndexStart) {
            while (i < lines.size() && splitLine(lines[i]).value(0) != kIndexEnd)
                ++i;
            ++i;
        }
        TableDef def;
        for (const FieldLine &f : defs)
            def.fields << f.def;
        table.close();
        table.setFieldDefs(def);
        table.open();
        // Display properties are not part of the TableDef, so they are set on the Field objects
        // once the table is open. The labels must be in place before the header is matched against
        // them.
        for (const FieldLine &f : defs) {
            Field *field = table.fieldByName(f.def.name);
            field->setDisplayLabel(f.label);
            field->setEditMask(f.mask);
            field->setDisplayWidth(f.width);
            field->setReadOnly(f.readOnly);
        }
    }
    table.checkActive();
    table.checkBrowseMode();
    // No header line means no rows. The index can also lie beyond the end, when an index block ran
    // to the last line.
    if (i >= lines.size())
        return;
    // Columns of the header to the fields of the same display name.
    std::vector<const Field *> columns;
    for (const QString &name : splitLine(lines[i++])) {
        const Field *match = nullptr;
        for (const Field *f : table.fieldList())
            if (f->kind() == FieldKind::Data && f->displayLabel().compare(name, Qt::CaseInsensitive) == 0)
                match = f;
        // A name no data field carries gets a null entry, which keeps later columns in position
        // and has its values ignored.
        columns.push_back(match);
    }
    const TableDef &def = table.definition();
    const MemTable::LoadKeys keys = table.loadKeys();
    for (; i < lines.size(); ++i) {
        const QStringList values = splitLine(lines[i]);
        Record rec(size_t(def.fields.size()));
        // Short rows leave the remaining fields unset and surplus values are ignored. The slot
        // indexes both the record and the definition's fields, so each value is converted by its
        // own field's type and size.
        for (qsizetype c = 0; c < values.size() && size_t(c) < columns.size(); ++c)
            if (const Field *f = columns[size_t(c)])
                rec[size_t(f->slot())] = parseValue(values[c], def.fields[f->slot()]);
        table.appendLoaded(std::move(rec), keys);
    }
    table.refresh();
}

} // namespace orv::db
