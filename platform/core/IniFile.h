#pragma once
// Windows-format INI files: "[Section]" headers and "key=value" lines, sections and keys
// found without regard to case, Booleans written "TRUE"/"FALSE". Every read sees the file
// as it is on disk; every write re-reads the file under a lock, changes one value and
// replaces the file atomically, so a crash never leaves half a file and two programs
// that write different sections of one file keep each other's writes.

#include <QString>
#include <QStringList>

#include <vector>

namespace orv {

class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    double readFloat(const QString &section, const QString &key, double def) const;
    // "TRUE" and "FALSE" in any case; anything else (or nothing) gives `def`.
    bool readBool(const QString &section, const QString &key, bool def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeFloat(const QString &section, const QString &key, double value);
    void writeBool(const QString &section, const QString &key, bool value);
    struct Entry {
        QString section, key, value;
    };
    // Writes the entries in order, each as writeString() would, in one replacement of the
    // file: many values cost one write, and a crash leaves all of them or none.
    void writeStrings(const std::vector<Entry> &entries);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList readSections() const;
    QStringList readSection(const QString &section) const;       // the keys, in file order
    QStringList readSectionValues(const QString &section) const; // "key=value" lines

    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

private:
    QString m_fileName;
};

} // namespace orv
