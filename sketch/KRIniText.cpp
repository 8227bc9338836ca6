/*
 * Reads and writes sectioned name=value text encoded as Windows-1252. KRIniText keeps the sections
 * and entries in memory in their order: parse fills them, the read methods look names up without
 * regard to case and fall back to a default, and toBytes writes them out again. KRIniStream builds
 * the same layout directly as bytes and remembers only the current section, so its caller must
 * write section by section and call finish at the end. Both writers turn line breaks in string
 * values into spaces, because a value must stay on one line.
 */
#include "sketch/KRIniText.h"

#include "sketch/KRCommon.h"

#include <array>

namespace orv::sketch {

namespace {

// The characters of bytes 0x80 to 0x9F; the rest of Windows-1252 is Latin-1. Bytes the
// code page leaves undefined read as the control characters of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives exactly one byte per UTF-16 unit, which AppendWindows1252 relies on when it sizes its
// output. Units without a byte become '?', so a surrogate pair yields two of them.
char EncodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] == c)
            return char(0x80 + k);
    return '?';
}

// A hash of a name that ignores case, computed without copying the name.
uint FoldedKey(QStringView name)
{
    // Unsigned arithmetic, so overflow wraps by definition. Different names can share a key, which
    // is why callers also check SameName after comparing keys.
    uint h = 2166136261u;
    for (QChar c : name) {
        char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            u = char16_t(u + 32);
        else if (u >= 0x80)
            u = c.toCaseFolded().unicode();
        h = (h ^ u) * 16777619u;
    }
    return h;
}

bool SameName(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names repeat in every object section; they share one string each.
QString Interned(QHash<uint, QString> &names, QStringView name, uint key)
{
    // The slot is found by the case-blind key, but the text must match exactly, so the spelling of
    // each entry survives. On a mismatch the new string takes the slot; entries made earlier hold
    // their own reference and are unaffected.
    auto it = names.constFind(key);
    if (it != names.constEnd() && *it == name)
        return *it;
    QString s = name.toString();
    names.insert(key, s);
    return s;
}

} // namespace

QString DecodeWindows1252(const QByteArray &bytes)
{
    // The buffer starts uninitialised, and the loop fills it completely because each byte gives
    // one character.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    const char *s = bytes.constData();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(s[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

void AppendWindows1252(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size());
    // The pointer is taken after resize, which may move the buffer.
    char *d = out.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = EncodeChar(text[i].unicode());
}

QByteArray EncodeWindows1252(const QString &text)
{
    QByteArray out;
    AppendWindows1252(out, text);
    return out;
}

// Accepts decimal or 0x-prefixed text with spaces around it and leaves `out` untouched on failure.
// Hex covers all 32 bits, so 0xFFFFFFFF reads as -1, while decimal must fit a signed int, so
// 4294967295 fails.
bool ParseIniInteger(QStringView text, int &out)
{
    const QStringView t = text.trimmed();
    bool ok = false;
    if (t.size() > 2 && t[0] == QLatin1Char('0') && (t[1] == QLatin1Char('x') || t[1] == QLatin1Char('X'))) {
        const QStringView digits = t.mid(2);
        // The digits must follow the prefix directly: 0x+5 is refused. There is at least one
        // character to look at, since the size was checked above.
        if (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-'))
            return false;
        const qulonglong v = digits.toULongLong(&ok, 16);
        if (!ok || v > 0xFFFFFFFFull)
            return false;
        out = int(quint32(v));
        return true;
    }
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return false;
    out = v;
    return true;
}

void KRIniText::clear()
{
    m_sections.clear();
    m_index.clear();
}

// Finds the section or adds an empty one at the end. The index holds positions under lower-case
// names, so it stays right when m_sections grows; the section keeps the spelling first seen.
KRIniText::Section *KRIniText::sectionFor(const QString &name)
{
    const QString key = name.toLower();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd())
        return &m_sections[size_t(*it)];
    // Inserted before the push_back, while size() is still the position of the new section.
    m_index.insert(key, int(m_sections.size()));
    m_sections.push_back(Section{name, {}, 0});
    return &m_sections.back();
}

const KRIniText::Section *KRIniText::findSection(const QString &name) const
{
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? nullptr : &m_sections[size_t(*it)];
}

// Replaces the old content. Blank lines, lines starting with ';', lines before the first section
// and lines without '=' are skipped without an error.
void KRIniText::parse(const QByteArray &bytes)
{
    clear();
    const QString text = DecodeWindows1252(bytes);
    QHash<uint, QString> names;
    Section *current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = n;
        // The last line may lack a line feed: `end` is then n, and pos = n + 1 ends the loop.
        QStringView line = QStringView(text).mid(pos, end - pos);
        pos = end + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // A header that appears again continues the existing section, so its new entries are
            // appended there.
            current = sectionFor(trimmed.mid(1, trimmed.size() - 2).trimmed().toString());
            continue;
        }
        if (!current)
            continue;
        // Splits at the first '=' only, and the value is not trimmed: "Text = a=b" gives the name
        // "Text" and the value " a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QStringView name = line.left(eq).trimmed();
        const uint key = FoldedKey(name);
        bool duplicate = false;
        for (const Entry &e : current->entries)
            if (e.key == key && SameName(e.name, name)) {
                duplicate = true; // the first of two equal names is the one read
                break;
            }
        if (!duplicate)
            current->entries.push_back(Entry{Interned(names, name, key), line.mid(eq + 1).toString(), key});
    }
}

QByteArray KRIniText::toBytes() const
{
    QByteArray out;
    for (const Section &s : m_sections) {
        out += '[';
        AppendWindows1252(out, s.name);
        out += "]\r\n";
        for (const Entry &e : s.entries) {
            AppendWindows1252(out, e.name);
            out += '=';
            AppendWindows1252(out, e.value);
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

// Takes a null section, so the result of findSection can be passed on unchecked. The early return
// for an empty section also keeps the modulo below from dividing by zero.
const QString *KRIniText::find(const Section *s, QStringView name) const
{
    if (!s || s->entries.empty())
        return nullptr;
    const uint key = FoldedKey(name);
    const size_t n = s->entries.size();
    // Entries are read mostly in the order they were written: start after the last one found.
    for (size_t k = 0; k < n; ++k) {
        // Wraps around, so every entry is tried once. With 5 entries and a hint of 5, the search
        // starts at entry 0 again. A hit updates the hint even though the section is const.
        const size_t i = (s->hint + k) % n;
        const Entry &e = s->entries[i];
        if (e.key == key && SameName(e.name, name)) {
            s->hint = i + 1;
            return &e.value;
        }
    }
    return nullptr;
}

// The default is used only when the entry is absent; an entry with an empty value reads as empty.
QString KRIniText::readString(const Section *s, QStringView name, const QString &def) const
{
    const QString *v = find(s, name);
    return v ? *v : def;
}

int KRIniText::readInteger(const Section *s, QStringView name, int def) const
{
    const QString *v = find(s, name);
    int out = def;
    return v && ParseIniInteger(*v, out) ? out : def;
}

// Any number other than 0 is true. A word such as "true" is not a number and gives the default.
bool KRIniText::readBool(const Section *s, QStringView name, bool def) const
{
    const QString *v = find(s, name);
    int out = 0;
    return v && ParseIniInteger(*v, out) ? out != 0 : def;
}

double KRIniText::readFloat(const Section *s, QStringView name, double def) const
{
    const QString *v = find(s, name);
    double out = def;
    return v && StrToFloat(*v, out) ? out : def;
}

namespace {

// A line break would end the entry and could start a section of its own.
QString OneLine(const QString &value)
{
    // The usual value has no line break and is returned as it is; otherwise CR and LF are replaced
    // one by one, so a CR LF pair becomes two spaces.
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

} // namespace

// An existing entry keeps its place and its spelling and only gets the new value; otherwise the
// entry goes to the end of the section, which is created if needed.
void KRIniText::writeString(const QString &sectionName, const QString &name, const QString &value)
{
    Section *s = sectionFor(sectionName);
    const uint key = FoldedKey(name);
    for (Entry &e : s->entries)
        if (e.key == key && SameName(e.name, name)) {
            e.value = OneLine(value);
            return;
        }
    s->entries.push_back(Entry{name, OneLine(value), key});
}

void KRIniText::writeInteger(const QString &sectionName, const QString &name, int value)
{
    writeString(sectionName, name, QString::number(value));
}

void KRIniText::writeBool(const QString &sectionName, const QString &name, bool value)
{
    writeString(sectionName, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void KRIniText::writeFloat(const QString &sectionName, const QString &name, double value)
{
    writeString(sectionName, name, FloatToStr(value));
}

// ------------------------------------------------------------------ KRIniStream

void KRIniStream::begin(const QString &section, QLatin1StringView name)
{
    // A header is written whenever the section differs from the last one. Going back to an earlier
    // section writes its header a second time; parse would merge the two, and the first of equal
    // names would win.
    if (!m_open || section != m_section) {
        if (m_open)
            m_out += "\r\n";
        m_out += '[';
        AppendWindows1252(m_out, section);
        m_out += "]\r\n";
        m_section = section;
        m_open = true;
    }
    m_out.append(name.data(), name.size());
    m_out += '=';
}

void KRIniStream::writeString(const QString &section, QLatin1StringView name, QStringView value)
{
    begin(section, name);
    // Only the bytes just added are scanned, so the line ends written before stay. CR and LF
    // encode to themselves and can be replaced after the encoding.
    const qsizetype at = m_out.size();
    AppendWindows1252(m_out, value);
    for (qsizetype i = at; i < m_out.size(); ++i)
        if (m_out[i] == '\r' || m_out[i] == '\n')
            m_out[i] = ' ';
    m_out += "\r\n";
}

void KRIniStream::writeInteger(const QString &section, QLatin1StringView name, int value)
{
    begin(section, name);
    m_out += QByteArray::number(value);
    m_out += "\r\n";
}

void KRIniStream::writeBool(const QString &section, QLatin1StringView name, bool value)
{
    begin(section, name);
    m_out += value ? "1\r\n" : "0\r\n";
}

void KRIniStream::writeFloat(const QString &section, QLatin1StringView name, double value)
{
    begin(section, name);
    m_out += FloatToStr(value).toLatin1();
    m_out += "\r\n";
}

QByteArray KRIniStream::finish()
{
    // Adds the blank line that closes the last section, as toBytes does; with nothing written the
    // result stays empty. The buffer is moved out, so the text can be fetched only once.
    if (m_open)
        m_out += "\r\n";
    m_open = false;
    return std::move(m_out);
}

} // namespace orv::sketch
