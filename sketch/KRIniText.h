#pragma once
// An INI document held in memory, for the drawing text that lives in a BLOB field:
// "[name]" section lines, "name=value" entries, lines ending in CR LF, single-byte
// Windows-1252 text. Reading takes the value after the first "=" unchanged, matches
// section and entry names without regard to case (of two equal names the first counts),
// and ignores empty lines, ";" lines and lines before the first section. Writing keeps
// the sections and entries in the order they were first written and leaves one empty
// line after each section.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace orv::sketch {

QString DecodeWindows1252(const QByteArray &bytes);
// Characters outside Windows-1252 become "?".
QByteArray EncodeWindows1252(const QString &text);
void AppendWindows1252(QByteArray &out, QStringView text);

// Reads a 32-bit integer as the drawing text writes it (signed decimal, or hexadecimal
// after "0x"); false when it is not one.
bool ParseIniInteger(QStringView text, int &out);

class KRIniText {
public:
    struct Entry {
        QString name;
        QString value;
        uint key; // the case-folded hash of the name
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        mutable size_t hint = 0; // where the next look-up starts: reads follow the written order
    };

    KRIniText() = default;
    explicit KRIniText(const QByteArray &bytes) { parse(bytes); }

    void parse(const QByteArray &bytes);
    QByteArray toBytes() const;
    void clear();

    bool hasSection(const QString &section) const { return findSection(section) != nullptr; }
    int sectionCount() const { return int(m_sections.size()); }
    const Section *findSection(const QString &name) const;
    // The entry's value, or null when the section or entry is missing.
    const QString *find(const Section *section, QStringView name) const;
    const QString *find(const QString &section, QStringView name) const { return find(findSection(section), name); }

    QString readString(const Section *section, QStringView name, const QString &def) const;
    int readInteger(const Section *section, QStringView name, int def) const;
    // Any non-zero integer is true.
    bool readBool(const Section *section, QStringView name, bool def) const;
    // "." or "," as decimal point.
    double readFloat(const Section *section, QStringView name, double def) const;
    QString readString(const QString &s, QStringView name, const QString &def) const { return readString(findSection(s), name, def); }
    int readInteger(const QString &s, QStringView name, int def) const { return readInteger(findSection(s), name, def); }
    bool readBool(const QString &s, QStringView name, bool def) const { return readBool(findSection(s), name, def); }
    double readFloat(const QString &s, QStringView name, double def) const { return readFloat(findSection(s), name, def); }

    void writeString(const QString &section, const QString &name, const QString &value);
    void writeInteger(const QString &section, const QString &name, int value);
    void writeBool(const QString &section, const QString &name, bool value);
    void writeFloat(const QString &section, const QString &name, double value);

private:
    Section *sectionFor(const QString &name);

    std::vector<Section> m_sections;
    QHash<QString, int> m_index; // lower-case name -> section
};

// Writes drawing text straight into bytes, for a new text whose sections come one after
// the other (each section is written whole before the next begins).
class KRIniStream {
public:
    void writeString(const QString &section, QLatin1StringView name, QStringView value);
    void writeInteger(const QString &section, QLatin1StringView name, int value);
    void writeBool(const QString &section, QLatin1StringView name, bool value);
    void writeFloat(const QString &section, QLatin1StringView name, double value);
    QByteArray finish();

private:
    void begin(const QString &section, QLatin1StringView name);
    QByteArray m_out;
    QString m_section;
    bool m_open = false;
};

} // namespace orv::sketch
