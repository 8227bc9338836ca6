#pragma once
// Taking a dBase table into the engine: its live records become an engine table with the
// same fields (engineDefinition, DbfTable.h), in a table file that carries the ".dbf"'s
// last-modified time as its own, so that the table can be taken in again when a newer
// file arrives and the date of the delivered data can still be shown.

#include <QDateTime>
#include <QString>

namespace orv::dbase {

struct DbfTakenIn {
    QString table;      // the engine table's file name
    int rows = 0;
    QDateTime modified; // the ".dbf"'s last-modified time
};

// Makes the engine table `tableName` of `databaseName` (an alias or folder) from the live
// records of the ".dbf" at `dbfPath`, all of them or none: the table is made beside and
// renamed over an existing one. Throws EDbaseError naming the file when it is damaged or
// cut short; the engine table is then as it was.
DbfTakenIn takeInDbf(const QString &dbfPath, const QString &databaseName, const QString &tableName);

// True when the engine table is missing or the ".dbf" was modified after the one it was
// taken in from.
bool dbfIsNewer(const QString &dbfPath, const QString &databaseName, const QString &tableName);

// The last-modified time of the ".dbf" that the table was taken in from; invalid when the
// table is missing.
QDateTime takenInModified(const QString &databaseName, const QString &tableName);

} // namespace orv::dbase
