#include "platform/core/IniFile.h"

#include "platform/core/Errors.h"
#include "platform/core/FileLock.h"
#include "platform/core/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <functional>

namespace orv {

namespace {

// One line of the file as it stands, so that a write keeps comments, blank lines and
// the spelling of untouched entries.
struct Line {
    enum Kind { Other, Section, Entry } kind = Other;
    QString text;  // the original line
    QString name;  // section name or key (trimmed)
    QString value; // entry value as written (trimmed)
};

QString decode(const QByteArray &bytes)
{
    // Files written by other programs may be in the Windows code page; take UTF-8 when
    // the bytes are valid UTF-8, otherwise read them as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

std::vector<Line> parse(const QString &text)
{
    std::vector<Line> lines;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        QString t = raw[i];
        if (t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        if (i == raw.size() - 1 && t.isEmpty())
            break; // the final line break
        Line line;
        line.text = t;
        const QString trimmed = t.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            line.kind = Line::Section;
            line.name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (!trimmed.startsWith(QLatin1Char(';')) && trimmed.contains(QLatin1Char('='))) {
            const int eq = trimmed.indexOf(QLatin1Char('='));
            line.kind = Line::Entry;
            line.name = trimmed.left(eq).trimmed();
            line.value = trimmed.mid(eq + 1).trimmed();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<Line> load(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(decode(f.readAll()));
}

// Like the Windows profile routines: a value in matching quotes is read without them.
QString unquote(const QString &v)
{
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [begin, end) of the lines of `section` (header excluded); begin = -1 when absent.
std::pair<int, int> sectionRange(const std::vector<Line> &lines, const QString &section)
{
    for (int i = 0; i < int(lines.size()); ++i) {
        if (lines[i].kind == Line::Section && sameName(lines[i].name, section)) {
            int end = i + 1;
            while (end < int(lines.size()) && lines[end].kind != Line::Section)
                ++end;
            return {i + 1, end};
        }
    }
    return {-1, -1};
}

const Line *findEntry(const std::vector<Line> &lines, const QString &section, const QString &key)
{
    const auto [b, e] = sectionRange(lines, section);
    for (int i = b; i >= 0 && i < e; ++i)
        if (lines[i].kind == Line::Entry && sameName(lines[i].name, key))
            return &lines[i];
    return nullptr;
}

QString lockPath(const QString &fileName)
{
    return fileName + QStringLiteral(".lck");
}

// Re-reads the file under the writers' lock, lets `change` edit its lines and replaces
// the file in one rename. Nothing is written when `change` returns false.
void modify(const QString &fileName, const std::function<bool(std::vector<Line> &)> &change)
{
    FileLock guard = FileLock::lock(lockPath(fileName), FileLock::Mode::Exclusive, 10000);
    if (!guard)
        throw EFileError(QStringLiteral("Cannot lock %1 for writing").arg(fileName));
    std::vector<Line> lines = load(fileName);
    if (!change(lines))
        return;
    QByteArray out;
    for (const Line &l : lines) {
        out += l.text.toUtf8();
        out += "\r\n";
    }
    // Settings files are the installation's (a Tools command line of one user's is run by
    // the program): whatever the umask, a new one is made for the owner and the group, and
    // one that others could read or write is closed to them when it is written.
    constexpr QFile::Permissions notKept =
        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    const QFileInfo existing(fileName);
    const QFile::Permissions permissions =
        existing.exists() && !existing.isSymLink() ? existing.permissions() & ~notKept : kInstallationFile;
    WriteFileReplacing(fileName, out, permissions);
}

} // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const std::vector<Line> lines = load(m_fileName);
    const Line *e = findEntry(lines, section, key);
    return e ? unquote(e->value) : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const QString s = readString(section, key, QString()).trimmed();
    bool ok = false;
    int v = s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? s.mid(2).toInt(&ok, 16)
                                                                     : s.toInt(&ok);
    return ok ? v : def;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    bool ok = false;
    const double v = readString(section, key, QString()).trimmed().toDouble(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const QString s = readString(section, key, QString()).trimmed();
    if (s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

namespace {

// A section or key that would not read back as itself: a line break, a section name with
// "]", a key with "=" or starting with ";" or "[", blanks around the name (reading trims
// them), or nothing at all.
void checkName(const QString &name, bool section, const QString &fileName)
{
    bool ok = !name.isEmpty() && name.trimmed() == name && !name.contains(QLatin1Char('\r'))
              && !name.contains(QLatin1Char('\n'));
    if (ok && section)
        ok = !name.contains(QLatin1Char(']'));
    else if (ok)
        ok = !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char(';')) && !name.startsWith(QLatin1Char('['));
    if (!ok)
        throw EFileError(QStringLiteral("The %1 name \"%2\" cannot be written to %3.")
                             .arg(section ? QStringLiteral("section") : QStringLiteral("key"),
                                  QString(name).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                  fileName));
}

} // namespace

namespace {

QString cleanValue(const QString &value)
{
    return QString(value).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Sets `key` of `section` to `clean` in `lines`: in place when the key is there (keeping its
// spelling), else after the section's last entry, else in a new section at the end. False
// when the value was already that.
bool setEntry(std::vector<Line> &lines, const QString &section, const QString &key, const QString &clean)
{
    auto [b, e] = sectionRange(lines, section);
    if (b < 0) {
        if (!lines.empty() && !lines.back().text.trimmed().isEmpty())
            lines.push_back(Line{Line::Other, QString(), QString(), QString()});
        lines.push_back(Line{Line::Section, QLatin1Char('[') + section + QLatin1Char(']'), section, {}});
        lines.push_back(Line{Line::Entry, key + QLatin1Char('=') + clean, key, clean});
        return true;
    }
    int lastEntry = b - 1;
    for (int i = b; i < e; ++i) {
        if (lines[i].kind != Line::Entry)
            continue;
        lastEntry = i;
        if (sameName(lines[i].name, key)) {
            if (lines[i].value == clean)
                return false;
            lines[i].value = clean;
            lines[i].text = lines[i].name + QLatin1Char('=') + clean; // keeps the key's spelling
            return true;
        }
    }
    lines.insert(lines.begin() + lastEntry + 1, Line{Line::Entry, key + QLatin1Char('=') + clean, key, clean});
    return true;
}

} // namespace

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    checkName(section, true, m_fileName);
    checkName(key, false, m_fileName);
    const QString clean = cleanValue(value);
    modify(m_fileName, [&](std::vector<Line> &lines) { return setEntry(lines, section, key, clean); });
}

void IniFile::writeStrings(const std::vector<Entry> &entries)
{
    for (const Entry &e : entries) {
        checkName(e.section, true, m_fileName);
        checkName(e.key, false, m_fileName);
    }
    modify(m_fileName, [&](std::vector<Line> &lines) {
        bool changed = false;
        for (const Entry &e : entries)
            changed = setEntry(lines, e.section, e.key, cleanValue(e.value)) || changed;
        return changed;
    });
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, QString::number(value, 'g', 15));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

bool IniFile::sectionExists(const QString &section) const
{
    return sectionRange(load(m_fileName), section).first >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const std::vector<Line> lines = load(m_fileName);
    return findEntry(lines, section, key) != nullptr;
}

QStringList IniFile::readSections() const
{
    QStringList out;
    for (const Line &l : load(m_fileName))
        if (l.kind == Line::Section)
            out << l.name;
    return out;
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList out;
    const std::vector<Line> lines = load(m_fileName);
    const auto [b, e] = sectionRange(lines, section);
    for (int i = b; i >= 0 && i < e; ++i)
        if (lines[i].kind == Line::Entry)
            out << lines[i].name;
    return out;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    QStringList out;
    const std::vector<Line> lines = load(m_fileName);
    const auto [b, e] = sectionRange(lines, section);
    for (int i = b; i >= 0 && i < e; ++i)
        if (lines[i].kind == Line::Entry)
            out << lines[i].name + QLatin1Char('=') + unquote(lines[i].value);
    return out;
}

void IniFile::eraseSection(const QString &section)
{
    if (!QFile::exists(m_fileName))
        return;
    modify(m_fileName, [&](std::vector<Line> &lines) {
        const auto [b, e] = sectionRange(lines, section);
        if (b < 0)
            return false;
        lines.erase(lines.begin() + (b - 1), lines.begin() + e);
        return true;
    });
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    if (!QFile::exists(m_fileName))
        return;
    modify(m_fileName, [&](std::vector<Line> &lines) {
        const auto [b, e] = sectionRange(lines, section);
        for (int i = b; i >= 0 && i < e; ++i) {
            if (lines[i].kind == Line::Entry && sameName(lines[i].name, key)) {
                lines.erase(lines.begin() + i);
                return true;
            }
        }
        return false;
    });
}

} // namespace orv
