#pragma once
// A new data root, as the installer ships it: its folders,
// the program-wide tables in the root and in "NewSetup" and the claim tables in "Empty"
// (each at its current layout, Schemas.h), the template-only tables
// (TemplateTables.h), the help-topic tables, the demonstration building and contents cost
// databases with one GMT each, the first user, and DBAlias.ini pointing at the root. The
// set-up program (OrvaneSetup) and the tests make data roots with it.

#include "foundation/PasswordScrambler.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

struct NewDataRoot {
    QString folder;     // the data root to make: a new or empty folder
    QString programDir; // the folder DBAlias.ini is written in; empty: it is not written
    QString aliasKey;   // the edition's key in DBAlias.ini (kAdjusterAliasKey, kContractorAliasKey)
    QString userName;   // the first user (access level 10); empty: no user is made
    QString password;   // the first user's password; stored only as its hash
    bool demoCostDatabase = true;
    // The stored-password scrambler's constants (PasswordScrambler.h); none: random ones.
    std::optional<ScramblerConstants> scrambler;
};

// The folders of a data root, in the order they are made.
QStringList DataRootFolders();

// True when `folder` holds a data root (its CLAIMS.DB or CONTROL.DB), found without
// regard to case.
bool IsDataRoot(const QString &folder);

// Makes the data root. Refuses a folder that is a file, holds a data root or is not
// empty, and one that cannot be made or written; everything is checked before anything
// is made. A failure while making removes what was made. Throws orv::Exception with a
// message that says what is wrong.
void MakeNewDataRoot(const NewDataRoot &root);

// Adds a user to the users table (CONTROL.DB) of `dataRoot`: the name upper-cased (as
// the user-list maintenance keeps names), the password as its hash
// (UserPasswords.h). Throws orv::Exception for an empty or too long name, an empty
// password, or a name already there.
void AddDataRootUser(const QString &dataRoot, const QString &userName, const QString &password,
                     int accessLevel);

// Writes [BDEAlias] `key` = `dataRoot` (absolute) into DBAlias.ini in `programDir` (the
// user's configuration folder, the system's, or another given), keeping the file's other
// entries; a user's first own file keeps those of the file read until then. Throws
// orv::Exception when it cannot be written.
void WriteDBAliasIni(const QString &programDir, const QString &key, const QString &dataRoot);

// Makes the demonstration building cost database in `dataRoot` (DemoCostDatabase.cpp):
// a "db.*" folder of owner "ORVANE" with trades, subtrades, units, scopes and line
// items, and one "gmt.*" GMT with crews, labour rates and prices. Returns its folder.
QString MakeDemoCostDatabase(const QString &dataRoot);
// The names of the demonstration database and of its GMT.
inline constexpr const char *kDemoCostDbName = "Demonstration Building Costs (sample data)"; // ID.DB Name: 60 at most
inline constexpr const char *kDemoGmtName = "Demonstration Prices";

// Makes the demonstration contents cost database "DB.CDEMO" in `dataRoot`: a catalogue of
// furniture, appliances and electronics in three levels with one read-only GMT, an empty
// replace.db and a replacement master (ReplacementTables.h) of sample products, some
// mapped onto its line items. Returns its folder.
QString MakeDemoContentsDatabase(const QString &dataRoot);
inline constexpr const char *kDemoContentsDbName = "Demonstration Contents Costs (sample data)";
inline constexpr const char *kDemoContentsGmtName = "Demonstration Contents Prices";

// Appends rows to one table held exclusively, in one transaction, for tables that are made
// and filled at once (the demonstration cost database, fixtures of tests and benchmarks).
class TableRows {
public:
    TableRows(const QString &folder, const char *tableName);
    ~TableRows();
    TableRows(const TableRows &) = delete;
    TableRows &operator=(const TableRows &) = delete;
    // Appends and posts one row: field names and values.
    void add(std::initializer_list<std::pair<const char *, QVariant>> values);

private:
    orv::db::Table m_table;
    std::unique_ptr<orv::db::BulkWrite> m_bulk;
};
