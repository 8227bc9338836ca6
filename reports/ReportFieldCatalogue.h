#pragma once
// The report-field catalogue that ships with the program: the groups of RFGROUPS.DB and
// the fields of RPTFIELD.DB, one row for every named field (stored under its UniqueIndex)
// and one kind-1 row for each column of the claims row that the claim import and export
// carry. The set-up program writes it into a new data root and fills the tables of an
// existing one that are empty.

#include <QString>

#include <vector>

struct TCatalogueGroup {
    int group = 0;
    QString name;
    bool inKVW = true;
    bool inContractor = true; // also InContents: what the contractor edition offers
};

struct TCatalogueField {
    int group = 0;
    int order = 0; // place inside its group, from 1
    int uniqueIndex = 0;
    QString code;
    QString name;
    QString database; // the source, for the user
    QString table;
    QString databaseField;
    int kind = 0;
    QString databaseFieldType;
    int databaseFieldSize = 0;
    int record = 0;
    bool inKVW = true;
    bool inContractor = true;
};

const std::vector<TCatalogueGroup> &ShippedReportFieldGroups();
const std::vector<TCatalogueField> &ShippedReportFields();

// Writes the shipped groups into RFGROUPS.DB and the shipped fields into RPTFIELD.DB of
// `dataRoot`, each only when that table is empty (a table that is missing is made first).
// Returns the number of tables filled. Throws orv::Exception (a database error) when a
// table cannot be written; a table is filled in one transaction, so it is never half full.
int FillReportFieldCatalogue(const QString &dataRoot);
