#pragma once
// Small named settings kept in the table INIData.db of a folder (the data root, a drawer
// or a claim), addressed like an INI file by group and item, so that a setting travels
// with its folder and every workstation sees it. Values are stored as text; Booleans as
// "TRUE" and "FALSE".

#include <QString>

#include <memory>
#include <optional>

namespace orv::db {
class Table;
}

class TIniData {
public:
    // Points the object at INIData.db of `folder`; when the folder has none, the claim
    // template's INIData.* are copied there first.
    explicit TIniData(const QString &folder);
    // Closes (a failure has shown its message and is otherwise ignored here).
    ~TIniData();
    TIniData(const TIniData &) = delete;
    TIniData &operator=(const TIniData &) = delete;

    // Open and Close show the safe operation's message and raise the silent abort when
    // they fail.
    void Open();
    void Close();

    // True when the value was stored; false when the table is closed or the row could
    // not be made or edited. A failed post raises the silent abort.
    bool WriteInteger(const QString &group, const QString &item, int value);
    bool WriteString(const QString &group, const QString &item, const QString &value);
    bool WriteBool(const QString &group, const QString &item, bool value);

    // The stored value; `def` when the table is closed, no row matches or the stored text
    // does not convert. ReadBool is true only for exactly "TRUE".
    int ReadInteger(const QString &group, const QString &item, int def);
    double ReadFloat(const QString &group, const QString &item, double def);
    QString ReadString(const QString &group, const QString &item, const QString &def);
    bool ReadBool(const QString &group, const QString &item, bool def);

private:
    bool write(const QString &group, const QString &item, const QString &text);
    // The first row of the group and item becomes current; false when there is none.
    bool find(const QString &group, const QString &item);
    // The stored text, or nothing when the table is closed, no row matches or reading fails.
    std::optional<QString> read(const QString &group, const QString &item);

    std::unique_ptr<orv::db::Table> m_table;
};

// One value read or written on its own: the object is made, opened, used once, closed
// and freed. Writes give false and reads the default when anything failed.
bool IniDataWriteInteger(const QString &folder, const QString &group, const QString &item, int value);
bool IniDataWriteBool(const QString &folder, const QString &group, const QString &item, bool value);
int IniDataReadInteger(const QString &folder, const QString &group, const QString &item, int def);
bool IniDataReadBool(const QString &folder, const QString &group, const QString &item, bool def);
