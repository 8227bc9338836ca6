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

} // namespace

QString DecodeWindows1252(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray EncodeWindows1252(const QString &text)
{
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            for (size_t k = 0; k < kHigh.size(); ++k)
                if (kHigh[k] == c) {
                    b = char(0x80 + k);
                    break;
                }
        }
        out[i] = b;
    }
    return out;
}

bool ParseIniInteger(const QString &text, int &out)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const qulonglong v = t.mid(2).toULongLong(&ok, 16);
        if (!ok || v > 0xFFFFFFFFull || t.size() < 3 || t[2] == QLatin1Char('+') || t[2] == QLatin1Char('-'))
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

KRIniText::Section *KRIniText::section(const QString &name, bool create)
{
    const QString key = name.toLower();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd())
        return &m_sections[size_t(*it)];
    if (!create)
        return nullptr;
    m_index.insert(key, int(m_sections.size()));
    m_sections.push_back(Section{name, {}, {}});
    return &m_sections.back();
}

const KRIniText::Section *KRIniText::section(const QString &name) const
{
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? nullptr : &m_sections[size_t(*it)];
}

void KRIniText::parse(const QByteArray &bytes)
{
    clear();
    const QString text = DecodeWindows1252(bytes);
    Section *current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = n;
        QStringView line = QStringView(text).mid(pos, end - pos);
        pos = end + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            current = section(trimmed.mid(1, trimmed.size() - 2).trimmed().toString(), true);
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed().toString();
        const QString key = name.toLower();
        if (current->index.contains(key))
            continue; // the first of two equal names is the one read
        current->index.insert(key, int(current->entries.size()));
        current->entries.emplace_back(name, line.mid(eq + 1).toString());
    }
}

QByteArray KRIniText::toBytes() const
{
    QString text;
    for (const Section &s : m_sections) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const auto &[name, value] : s.entries)
            text += name + QLatin1Char('=') + value + QLatin1String("\r\n");
        text += QLatin1String("\r\n");
    }
    return EncodeWindows1252(text);
}

bool KRIniText::hasSection(const QString &name) const
{
    return section(name) != nullptr;
}

const QString *KRIniText::find(const QString &sectionName, const QString &name) const
{
    const Section *s = section(sectionName);
    if (!s)
        return nullptr;
    const auto it = s->index.constFind(name.toLower());
    return it == s->index.constEnd() ? nullptr : &s->entries[size_t(*it)].second;
}

QString KRIniText::readString(const QString &sectionName, const QString &name, const QString &def) const
{
    const QString *v = find(sectionName, name);
    return v ? *v : def;
}

int KRIniText::readInteger(const QString &sectionName, const QString &name, int def) const
{
    const QString *v = find(sectionName, name);
    int out = def;
    return v && ParseIniInteger(*v, out) ? out : def;
}

bool KRIniText::readBool(const QString &sectionName, const QString &name, bool def) const
{
    const QString *v = find(sectionName, name);
    int out = 0;
    return v && ParseIniInteger(*v, out) ? out != 0 : def;
}

double KRIniText::readFloat(const QString &sectionName, const QString &name, double def) const
{
    const QString *v = find(sectionName, name);
    double out = def;
    return v && StrToFloat(*v, out) ? out : def;
}

void KRIniText::writeString(const QString &sectionName, const QString &name, const QString &value)
{
    Section *s = section(sectionName, true);
    // A line break would end the entry and could start a section of its own.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString key = name.toLower();
    const auto it = s->index.constFind(key);
    if (it != s->index.constEnd()) {
        s->entries[size_t(*it)].second = v;
        return;
    }
    s->index.insert(key, int(s->entries.size()));
    s->entries.emplace_back(name, v);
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

} // namespace orv::sketch
