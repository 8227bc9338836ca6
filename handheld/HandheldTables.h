#pragma once
// The layouts of the handheld's dBase tables and the one routine that writes such a table
// with its ".mdx" index.
//
// The handheld's user list (CB_Control), its price tables (CB_DBNames, CB_Cat, CB_Scopes,
// CB_Trades, CB_SubTrades, CB_Reps, CB_UOM, CB_LocF, CB_GMTs, CB_GMTItems) and its five
// claim tables (CB_Claims, CB_Estimates, CB_Areas, CB_Roofs, CB_RepairTrx). Every tag has
// no filter, is not unique and is ascending.
//
// The claim tables: the handheld program reaches every field by name, so the widths the
// desktop gives where the handheld's own empty tables would (those tables come with the
// handheld program) are these, and a table that arrives from the device is read by its own
// header whatever its widths:
//   whole numbers (ids, codes, flags kept as numbers)       N 10, 0 decimals
//   measures (lengths, square feet, quantities, raw units)  N 14, 4 decimals
//   unit costs, salvage                                     N 14, 2 decimals
//   percentages and ages (factors, depreciation, walls)     N 10, 2 decimals
//   texts the handheld does not size: LOSSTYPE 20, DESCR of CB_Estimates 24, REPAIRDB 60,
//   PRICETB 60, EDATE 10, LOCSTATE 2, LOCZIP3 5, DESCR of CB_Areas and CB_Roofs 40, UOM 2,
//   NAME 60, NOTES 254, SOURCE 50, MAKE 30, MODEL 30, SERIAL 30.
//
// The user's lists and names, which the desktop only copies whole (installation, backup
// and restore): the handheld program's own tables are not part of this system, so the
// empty tables of a new installation have these layouts of our own:
//   CB_MyLists      ID N 10, NAME C 40                                  tag TAG_ID "ID"
//   CB_MyListsCat   ID N 10, LISTID N 10, NAME C 40                     tags TAG_ID "ID", TAG_LIST "LISTID"
//   CB_MyListItems  ID N 10, CATID N 10, DBID N 10, UNIQUE N 10, SCOPE N 10, NAME C 60
//                                                                      tags TAG_ID "ID", TAG_CAT "CATID"
//   CB_Rooms, CB_RoofNames, CB_ElevNames, CB_OpenNames   ID N 10, NAME C 40
//                                                                      tags TAG_ID "ID", TAG_NAME "ALLTRIM(NAME)"

#include "platform/dbase/DbfTable.h"
#include "platform/dbase/MdxIndex.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

struct HandheldTableLayout {
    QString name; // the base name of the ".dbf"
    QList<orv::dbase::DbfField> fields;
    QList<orv::dbase::MdxTag> tags;
    QString indexName; // the base name of the ".mdx" when it is not the table's

    // The ".dbf" and the ".mdx" in `folder` (ending with "/").
    QString tablePath(const QString &folder) const;
    QString indexPath(const QString &folder) const;
};

// The handheld's drawers (BOXID of CB_Claims).
inline constexpr int kHandheldOpenBox = -600;
inline constexpr int kHandheldInboxBox = -200;
inline constexpr int kHandheldOutboxBox = -300;
inline constexpr int kHandheldTrashBox = -400;
// In the order the handheld's drawer tabs show them.
inline constexpr int HandheldBoxIDs[] = {kHandheldOpenBox, kHandheldInboxBox, kHandheldOutboxBox, kHandheldTrashBox};

const HandheldTableLayout &HandheldUserTable();

const HandheldTableLayout &DBNamesTable();
const HandheldTableLayout &CatTable();
const HandheldTableLayout &ScopesTable();
const HandheldTableLayout &TradesTable();
const HandheldTableLayout &SubTradesTable();
const HandheldTableLayout &RepsTable();
const HandheldTableLayout &UOMTable();
const HandheldTableLayout &LocFTable();
const HandheldTableLayout &GMTsTable();
const HandheldTableLayout &GMTItemsTable();

const HandheldTableLayout &ClaimsTable();
const HandheldTableLayout &EstimatesTable();
const HandheldTableLayout &AreasTable();
const HandheldTableLayout &RoofsTable();
const HandheldTableLayout &RepairTrxTable();
// The five claim tables, in the order above.
const std::vector<const HandheldTableLayout *> &HandheldTables();
// The seven tables of the user's lists and names.
const std::vector<const HandheldTableLayout *> &HandheldListTables();

using HandheldRows = std::vector<std::vector<QVariant>>;

// Writes the table and its index into `folder` (ending with "/"), replacing both as one
// unit (see FinishHandheldTableWrites). When the files cannot be written, shows `warning`
// (with what went wrong on the next line) and returns false.
bool WriteHandheldTable(const QString &folder, const HandheldTableLayout &layout, const HandheldRows &rows,
                        const QString &warning);

// Completes a table's writing into `folder` that a kill cut short (the table and its index
// are put in place together) and removes the files a killed writer left in the making.
// WriteHandheldTable does it first, and so does whatever reads the folder's tables. Throws
// orv::EFileError when the folder's journal is damaged or a move fails.
void FinishHandheldTableWrites(const QString &folder);

// Makes the five claim tables empty, with their indexes, in `folder`.
bool MakeEmptyClaimTables(const QString &folder);

// Packs a claim table (dropping its deleted rows) and writes its index anew with its tags.
// Returns the rows kept. Throws orv::dbase::EDbaseError.
int PackHandheldTable(const QString &folder, const HandheldTableLayout &layout);
