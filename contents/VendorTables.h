#pragma once
// The Dataware vendor's price tables: the folder "DataWare/Version.1" of the data root,
// delivered as dBase (".dbf") and Paradox files. The first search of the folder, and any
// search after a newer file arrived, takes them into the engine's tables of the same
// names in the same folder; the queries of the contents screens then run on the engine.

#include <QDate>
#include <QString>
#include <QStringList>

// The vendor's short name: it prefixes the search counter and messages and is the Source
// of the line items priced from its tables.
inline constexpr const char *kVendorShortName = "DTI";

// The vendor folder under the data root (found without regard to case; the spelled name
// when it does not exist).
QString VendorFolder();

// The second tool maker of the installation (the vendor delivers two tool makers' tables
// of one layout): its name as listed and its table, from the workstation settings
// ([Dataware] ToolMaker, ToolTable). A table name that is not a plain name of up to eight
// letters and digits is refused: the maker is then not offered.
struct TToolMaker {
    QString name, table;
};
TToolMaker SecondToolMaker();

// The vendor's table names the screens use, and only these are taken in.
QStringList VendorTableNames();

// Takes in the delivered files of `folder` that are missing from the engine or newer than
// what was taken in: dBase tables of the names above and every Paradox table. All of them
// or none: a damaged or cut-short file is refused with its name (an orv::Exception) and
// nothing is taken in. Answers the tables taken in.
QStringList TakeInVendorTables(const QString &folder);

// The date of the vendor data: the last-modified date of the delivered Query.dbf, kept on
// its table when it was taken in; null when neither is there.
QDate VendorDataDate(const QString &folder);
