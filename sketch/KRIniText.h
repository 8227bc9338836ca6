#pragma once
// An INI document held in memory, for the drawing text that lives in a BLOB field:
// "[name]" section lines, "name=value" entries, lines ending in CR LF, single-byte
// Windows-1252 text. Reading takes the value after the first "=" unchanged, matches
// section and entry names without regard to case, and ignores empty lines, ";" lines and
// lines before the first section. Writing keeps the sections and entries in the order
// they were first written and leaves one empty line after each section.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace orv::sketch {

QString DecodeWindows1252(const QByteArray &bytes);
// Characters outside Windows-1252 become "?".
QByteArray EncodeWindows1252(const QString &text);

class KRIniText {
public:
    KRIniText() = default;
    explicit KRIniText(const QByteArray &bytes) { parse(bytes); }

    void parse(const QByteArray &bytes);
    QByteArray toBytes() const;
    void clear();

    bool hasSection(const QString &section) const;
    int sectionCount() const { return int(m_sections.size()); }
    // The entry's value, or null when the section or entry is missing.
    const QString *find(const QString &section, const QString &name) const;

    QString readString(const QString &section, const QString &name, const QString &def) const;
    // Signed decimal, or hexadecimal after "0x"; anything else (or a value beyond 32 bits) gives def.
    int readInteger(const QString &section, const QString &name, int def) const;
    // Any non-zero integer is true.
    bool readBool(const QString &section, const QString &name, bool def) const;
    // "." or "," as decimal point.
    double readFloat(const QString &section, const QString &name, double def) const;

    void writeString(const QString &section, const QString &name, const QString &value);
    void writeInteger(const QString &section, const QString &name, int value);
    void writeBool(const QString &section, const QString &name, bool value);
    void writeFloat(const QString &section, const QString &name, double value);

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
        QHash<QString, int> index; // lower-case name -> entry
    };
    Section *section(const QString &name, bool create);
    const Section *section(const QString &name) const;

    std::vector<Section> m_sections;
    QHash<QString, int> m_index; // lower-case name -> section
};

// Reads a 32-bit integer as the drawing text writes it; false when it is not one.
bool ParseIniInteger(const QString &text, int &out);

} // namespace orv::sketch
