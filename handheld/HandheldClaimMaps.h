#pragma once
// What passes between the handheld's claim tables and the desktop's claim tables: the
// numbering of new handheld rows, the trade codes, the location-factor basis both ways,
// the date texts, and the field maps between a row of each handheld table and the row of
// its desktop table (Claims.db, Estimate.db, Areas.db, Roofs.db, Repairs.db).
//
// The maps work on the current rows of two datasets; the caller has both in the state it
// wants (the target in edit or insert) and posts afterwards.

#include <QDate>
#include <QString>

#include <optional>

namespace orv::db {
class DataSet;
}

// Dates travel as "mm/dd/yyyy" whatever the workstation's date order.
QString HandheldDateText(const QDate &date);
// The text read in month/day/year order (one or two digits for month and day); throws
// orv::EConvertError naming the text when it is no such date (an empty text too: a row
// without its date cannot be taken to the desktop).
QDate HandheldTextDate(const QString &text);

// The last id used in each of the five local claim tables.
struct HandheldLastIDs {
    int Claim = 0;
    int Estimate = 0;
    int Area = 0;
    int Roof = 0;
    int Repair = 0;
    bool operator==(const HandheldLastIDs &) const = default;
};
// The highest id of each table in `folder` (the local work folder), 0 for an empty table.
HandheldLastIDs ReadHandheldLastIDs(const QString &folder);

// The codes a line item carries to the handheld with the handheld id of its database.
qint64 HandheldTradeCode(int dbId, int trade);
qint64 HandheldSubTradeCode(int dbId, int trade, int subtrade);
// The ID of the database's row in the table CB_DBNames of `folder`; 0 when not listed.
int HandheldDatabaseID(const QString &folder, const QString &databaseName);

// The handheld's pair for a desktop LFBasis; nothing to write for a basis of another form.
struct HandheldBasis {
    QString LocState;
    QString LocZip3;
};
std::optional<HandheldBasis> HandheldBasisOf(const QString &lfBasis);

// The desktop's location factors and basis.
struct DesktopFactors {
    double Material = 100;
    double Labor = 100;
    double Equipment = 100;
    QString Basis;
    bool operator==(const DesktopFactors &) const = default;
};
// The factors that a handheld basis stands for, with the GMT folder of the estimate's
// registered database and GMT ("locfacs5.db" there before "locfacs.db"); nothing when the
// factors are to stay as they are (no row for the zip).
std::optional<DesktopFactors> DesktopFactorsOf(const QString &locState, const QString &locZip3, double lfMat,
                                               double lfLabor, double lfEquip, const QString &gmtFolder);

// ---- the maps; `hh` is the handheld row, `desk` the desktop row

// Claim: `newClaimId` > 0 for a new handheld row (it also gets the Inbox); 0 keeps the row's
// CLAIMID and drawer.
void ClaimToHandheld(orv::db::DataSet &desk, orv::db::DataSet &hh, int newClaimId);
void ClaimFromHandheld(orv::db::DataSet &hh, orv::db::DataSet &desk);

void EstimateToHandheld(orv::db::DataSet &desk, orv::db::DataSet &hh, int estimateId, int handheldClaimId);
// The factors come back only when the handheld's database and GMT are registered
// (DBRegistry selects them).
void EstimateFromHandheld(orv::db::DataSet &hh, orv::db::DataSet &desk);

void AreaToHandheld(orv::db::DataSet &desk, orv::db::DataSet &hh, int areaId, int handheldEstimateId);
void AreaFromHandheld(orv::db::DataSet &hh, orv::db::DataSet &desk, int newAreaId, int desktopEstimateId);

// `order` counts the area's sections from 1 in the order they are read.
void SectionToHandheld(orv::db::DataSet &desk, orv::db::DataSet &hh, int sectionId, int order, int handheldAreaId,
                       int handheldEstimateId, int handheldClaimId);
void SectionFromHandheld(orv::db::DataSet &hh, orv::db::DataSet &desk, int newSequence, int desktopAreaId);

// A line item to a new handheld row. A database item (Unique 100000 or less) whose unit
// cost was not changed goes without unit costs: the handheld prices it itself.
void LineItemToHandheld(orv::db::DataSet &desk, orv::db::DataSet &hh, int lineId, int handheldAreaId,
                        int handheldEstimateId, int dbId);
