/*
 * Translates claim records field by field between the desktop's tables and the handheld's dBASE
 * tables. Fields that need no conversion are listed in pair tables and copied by toHandheld and
 * fromHandheld; the functions for each record type add the numbers, dates, flags and codes that
 * differ between the two sides. Record numbers come from the caller, and ReadHandheldLastIDs
 * supplies the highest ones in use. The functions work on the current record of the datasets they
 * are given and neither start nor post an edit, which is left to the caller. Location factors
 * travel as a state and a zip code and are looked up again in the GMT's own table on the way back.
 */
#include "handheld/HandheldClaimMaps.h"

#include "handheld/HandheldTables.h"

#include "estimate/DepreciationRules.h"
#include "foundation/CommonData.h"
#include "foundation/Formatting.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/dbase/DbfDataSet.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

using orv::db::DataSet;
using orv::db::Field;

// Month and day are padded to two digits, as in "07/04/2004". An invalid date gives an empty
// string.
QString HandheldDateText(const QDate &date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

// Accepts one or two digits for month and day, so "7/4/2004" and " 07/04/2004 " give the same
// date. Text of another form, empty text and impossible days such as "02/30/2004" all raise
// EConvertError, so the caller never gets an invalid date.
QDate HandheldTextDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    const QDate date = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt()) : QDate();
    if (!date.isValid())
        throw orv::EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

// ---------------------------------------------------------------- numbering

HandheldLastIDs ReadHandheldLastIDs(const QString &folder)
{
    // Each entry ties a table and its query to the counter that receives the result, so another
    // numbered table needs only another row. Claims are numbered in CLAIMID, the other tables in
    // ID.
    struct Source {
        const HandheldTableLayout &layout;
        const char *sql;
        int HandheldLastIDs::*counter;
    };
    const Source sources[] = {
        {ClaimsTable(), "SELECT MAX(Claim.CLAIMID) as LastClaimID FROM CB_Claims Claim", &HandheldLastIDs::Claim},
        {EstimatesTable(), "SELECT MAX(Est.ID) as LastEstimateID FROM CB_Estimates Est", &HandheldLastIDs::Estimate},
        {AreasTable(), "SELECT MAX(Area.ID) as LastAreaID FROM CB_Areas Area", &HandheldLastIDs::Area},
        {RoofsTable(), "SELECT MAX(Roof.ID) as LastRoofID FROM CB_Roofs Roof", &HandheldLastIDs::Roof},
        {RepairTrxTable(), "SELECT MAX(Repair.ID) as LastRepairID FROM CB_RepairTrx Repair", &HandheldLastIDs::Repair},
    };
    HandheldLastIDs ids;
    for (const Source &s : sources) {
        orv::dbase::DbfDataSet table(s.layout.tablePath(folder));
        table.open();
        orv::db::Query query(folder, QLatin1String(s.sql));
        query.addDataSet(s.layout.name, &table);
        query.open();
        const Field *last = query.field(0);
        // MAX over an empty table is null, which counts as 0.
        ids.*s.counter = last->isNull() ? 0 : last->asInteger();
        query.close();
    }
    return ids;
}

// ---------------------------------------------------------------- codes

qint64 HandheldTradeCode(int dbId, int trade)
{
    // The trade takes the low 8 bits and must stay below 256, or it would run into the database
    // number. Database 2 with trade 5 gives 2 * 256 + 5 = 517.
    return (qint64(dbId) << 8) | trade;
}

qint64 HandheldSubTradeCode(int dbId, int trade, int subtrade)
{
    // The subtrade has 16 bits, the trade the 8 above them, and the database number the rest.
    // Database 2, trade 5, subtrade 7 gives 33554432 + 327680 + 7 = 33882119. Widening to 64 bits
    // before the shift matters, as a database number of 128 or more would overflow an int.
    return (qint64(dbId) << 24) | (qint64(trade) << 16) | subtrade;
}

// Returns 0 both when the names table does not exist and when no row has the name. The comparison
// is exact, including case.
int HandheldDatabaseID(const QString &folder, const QString &databaseName)
{
    const QString path = DBNamesTable().tablePath(folder);
    if (!QFileInfo::exists(path))
        return 0;
    orv::dbase::DbfDataSet names(path);
    names.open();
    for (names.first(); !names.eof(); names.next())
        if (names.fieldByName(QStringLiteral("DBName"))->asString() == databaseName)
            return names.fieldByName(QStringLiteral("ID"))->asInteger();
    return 0;
}

// ---------------------------------------------------------------- location factors

namespace {

// HandheldBasisOf recognizes these two texts by exact comparison and DesktopFactorsOf writes them
// back, so both directions must share them.
const QString kSystemDefault = QStringLiteral("SYSTEM DEFAULT");
const QString kUserOverride = QStringLiteral("User Override");

} // namespace

// Splits the desktop's basis text into the state and zip code columns. The two special cases have
// no place and use the states "XX" and "YY" as markers, which DesktopFactorsOf reads again. Other
// text that does not begin with a digit gives no result.
std::optional<HandheldBasis> HandheldBasisOf(const QString &lfBasis)
{
    if (lfBasis.isEmpty() || lfBasis == kSystemDefault)
        return HandheldBasis{QStringLiteral("XX"), QStringLiteral("0")};
    if (lfBasis == kUserOverride)
        return HandheldBasis{QStringLiteral("YY"), QStringLiteral("0")};
    if (!lfBasis.at(0).isDigit())
        return std::nullopt;
    // "303 (ATLANTA, GA)": the state sits between ", " and the closing parenthesis.
    const int comma = lfBasis.indexOf(QLatin1Char(',')) + 1; // counted from 1; 0 when there is none
    // In the example the comma is the 13th of 17 characters, so mid(14, 2) skips the blank and
    // yields "GA". The max keeps the length from going negative when the text ends right after the
    // comma.
    const QString state = lfBasis.mid(comma + 1, std::max(0, int(lfBasis.size()) - comma - 2));
    // A blank in fourth place means a three-digit zip code; otherwise the first five characters
    // are taken, as in "30303 (ATLANTA, GA)".
    const QString zip = lfBasis.indexOf(QLatin1Char(' ')) == 3 ? lfBasis.left(3) : lfBasis.left(5);
    return HandheldBasis{state, zip};
}

// The reverse of HandheldBasisOf. The factors passed in are used only for a user override; "XX"
// gives 100 percent throughout, and a real place takes its factors from the GMT's table, found by
// zip code alone. There is no result without a GMT folder, when the table cannot be opened, or
// when the zip code is not in it.
std::optional<DesktopFactors> DesktopFactorsOf(const QString &locState, const QString &locZip3, double lfMat,
                                               double lfLabor, double lfEquip, const QString &gmtFolder)
{
    if (gmtFolder.isEmpty())
        return std::nullopt;
    if (locState.isEmpty() || locState == QLatin1String("XX"))
        return DesktopFactors{100, 100, 100, kSystemDefault};
    if (locState == QLatin1String("YY"))
        return DesktopFactors{lfMat, lfLabor, lfEquip, kUserOverride};
    // The five-digit table is preferred wherever the GMT has one.
    const bool fiveDigit = orv::db::tableExists(gmtFolder, QStringLiteral("locfacs5.db"));
    orv::db::Table table(gmtFolder, fiveDigit ? QStringLiteral("locfacs5.db") : QStringLiteral("locfacs.db"));
    if (SafeOpen(&table, 999))
        return std::nullopt;
    const SafeCloseScope closer(&table);
    // The field is fetched once and gives the value of whichever record the table stands on.
    const Field *zip = table.fieldByName(QStringLiteral("Zip"));
    for (table.first(); !table.eof(); table.next()) {
        if (zip->asString() != locZip3)
            continue;
        const auto percent = [&](const char *name) {
            // The table holds fractions and the desktop whole percentages: 0.87 becomes 87.
            return RoundPlaces(table.fieldByName(QLatin1String(name))->asFloat() * 100.0, 0);
        };
        // The basis is rebuilt in the form that HandheldBasisOf takes apart, so the estimate can
        // be sent again.
        return DesktopFactors{percent("Material"), percent("Labor"), percent("Equipment"),
                              zip->asString() + QStringLiteral(" (") + table.fieldByName(QStringLiteral("City"))->asString()
                                  + QStringLiteral(", ") + table.fieldByName(QStringLiteral("StateAbb"))->asString()
                                  + QLatin1Char(')')};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- plain copies

namespace {

enum class Kind { Text, Int, Real, Bool };

struct Pair {
    const char *hh;
    const char *desk;
    Kind kind;
};

void copyValue(const Field *from, Field *to, Kind kind)
{
    switch (kind) {
    case Kind::Text: {
        // Text longer than the target field is cut to fit: 40 characters going into a field of 30
        // lose the last 10. A size of 0 is taken as no limit.
        QString text = from->asString();
        if (to->size() > 0 && text.size() > to->size())
            text.truncate(to->size());
        to->setAsString(text);
        break;
    }
    case Kind::Int: to->setAsInteger(from->asInteger()); break;
    case Kind::Real: to->setAsFloat(from->asFloat()); break;
    case Kind::Bool: to->setAsBoolean(from->asBoolean()); break;
    }
}

// The array size is deduced, so a pair table can grow without a count to maintain. Its order does
// not matter, as fields are found by name.
template <size_t N>
void toHandheld(DataSet &desk, DataSet &hh, const Pair (&pairs)[N])
{
    for (const Pair &p : pairs)
        copyValue(desk.fieldByName(QLatin1String(p.desk)), hh.fieldByName(QLatin1String(p.hh)), p.kind);
}

template <size_t N>
void fromHandheld(DataSet &hh, DataSet &desk, const Pair (&pairs)[N])
{
    for (const Pair &p : pairs)
        copyValue(hh.fieldByName(QLatin1String(p.hh)), desk.fieldByName(QLatin1String(p.desk)), p.kind);
}

Field *hf(DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name));
}

// Used in both directions, so a pair added here is also written back to the desktop. The date of
// loss is left out because it changes between date and text.
const Pair kClaimPairs[] = {
    {"CLAIMNO", "ClaimNumber", Kind::Text},
    {"USRCLAIM", "UsersClaimName", Kind::Text},
    {"POLICYNO", "PolicyNumber", Kind::Text},
    {"LOSSTYPE", "TypeOfLoss", Kind::Text},
    {"TYPEPOL", "TypeOfPolicy", Kind::Text},
    {"LSTREET", "LStreet", Kind::Text},
    {"LCITY", "LCity", Kind::Text},
    {"LSTATE", "LState", Kind::Text},
    {"LZIP", "LZip", Kind::Text},
    {"PLASTNM", "Primary Ins Last Name", Kind::Text},
    {"PFIRSTNM", "Primary Ins First Name", Kind::Text},
    {"PINIT", "Primary Ins Initial", Kind::Text},
    {"PTYPE", "Primary Ins Type", Kind::Text},
    {"PPREFIX", "Primary Ins Prefix", Kind::Text},
    {"PSTREET", "Primary Ins Street", Kind::Text},
    {"PCITY", "Primary Ins City", Kind::Text},
    {"PSTATE", "Primary Ins State", Kind::Text},
    {"PZIP", "Primary Ins Zip", Kind::Text},
    {"PCOUNTY", "Primary Ins County", Kind::Text},
    {"PHOMEPH", "Primary Ins Home Phone", Kind::Text},
    {"PWORKPH", "Primary Ins Work Phone", Kind::Text},
    {"PWORKEXT", "Primary Ins Work Ext", Kind::Text},
    {"PFAX", "Primary Ins Fax", Kind::Text},
    {"USERID", "UserID", Kind::Int},
};

// Used in both directions. The roof and drawing flags are left out, since each direction sets them
// by its own rule.
const Pair kAreaPairs[] = {
    {"ORDERID", "OrderID", Kind::Int},
    {"PARENTID", "ParentID", Kind::Int},
    {"LEVEL", "Level", Kind::Int},
    {"ISGROUP", "IsGroup", Kind::Bool},
    {"ISBASE", "IsBasement", Kind::Bool},
    {"ISELEV", "IsElevation", Kind::Bool},
    {"ISLVATED", "IsElevated", Kind::Bool},
    {"DESCR", "Description", Kind::Text},
    {"LOWERPER", "LowerPerimeter", Kind::Real},
    {"UPPERPER", "UpperPerimeter", Kind::Real},
    {"FLOORSQ", "FloorSQFT", Kind::Real},
    {"WALLSQ", "WallSQFT", Kind::Real},
    {"CEILSQ", "CeilingSQFT", Kind::Real},
    {"ROOFSQ", "RoofingSquares", Kind::Real},
    {"ROOFWST", "RoofingWaste", Kind::Real},
    {"LENGTH", "Length", Kind::Real},
    {"WIDTH", "Width", Kind::Real},
    {"HEIGHT", "Height", Kind::Real},
    {"VAULTHT", "VaultHeight", Kind::Real},
    {"VAULTLOC", "VaultLocation", Kind::Real},
    {"ISVAULT", "IsVaulted", Kind::Bool},
    {"PIC1", "Pic1", Kind::Int},
    {"PIC2", "Pic2", Kind::Int},
};

// Both ways except ORDERID (numbered on the way out) and ROOFSQ (only sent).
const Pair kSectionPairs[] = {
    {"PARENTID", "ParentID", Kind::Int},
    {"LEVEL", "Level", Kind::Int},
    {"DESCR", "Description", Kind::Text},
    {"SECTION", "SectionType", Kind::Int},
    {"M1", "M1", Kind::Real},
    {"M2", "M2", Kind::Real},
    {"M3", "M3", Kind::Real},
    {"M4", "M4", Kind::Real},
    {"M5", "M5", Kind::Real},
    {"M6", "M6", Kind::Real},
    {"ISVAULT", "IsVaulted", Kind::Bool},
    {"WALLSQ", "WallSQFT", Kind::Real},
    {"CEILSQ", "CeilingSQFT", Kind::Real},
    {"FLOORSQ", "FloorSQFT", Kind::Real},
    {"UPPERPER", "UpperPerimeter", Kind::Real},
    {"LOWERPER", "LowerPerimeter", Kind::Real},
    {"QUADRANT", "Quadrant", Kind::Int},
    {"OFFSET", "Offset", Kind::Real},
    {"DOORTYPE", "DoorType", Kind::Int},
    {"HINGED", "Hinged", Kind::Int},
    {"SWINGS", "Swings", Kind::Int},
};

// Unit costs and trade codes are missing here because LineItemToHandheld computes them.
const Pair kLineItemPairs[] = {
    {"UNIQUE", "Unique", Kind::Int},
    {"SCOPE", "Scope", Kind::Int},
    {"DBLINK", "LinkedToDatabase", Kind::Bool},
    {"RAWUNITS", "RawUnits", Kind::Real},
    {"WALLS", "Walls", Kind::Real},
    {"HEIGHT", "Height", Kind::Real},
    {"QUANTITY", "Quantity", Kind::Real},
    {"UOM", "UOM", Kind::Text},
    {"NAME", "Name", Kind::Text},
    {"DEPR", "DepreciationPercent", Kind::Real},
    {"SALVAGE", "Salvage", Kind::Real},
    {"NOTES", "Notes", Kind::Text},
    {"PRTNOTES", "PrintNotes", Kind::Bool},
    {"AGE", "Age", Kind::Real},
    {"RECOVER", "Recoverable", Kind::Bool},
    {"ORDERPCK", "OrderPicked", Kind::Real},
    {"SOURCE", "Source", Kind::Text},
    {"MAKE", "Make", Kind::Text},
    {"MODEL", "Model", Kind::Text},
    {"SERIAL", "Serial", Kind::Text},
};

} // namespace

// ---------------------------------------------------------------- claim

void ClaimToHandheld(DataSet &desk, DataSet &hh, int newClaimId)
{
    // With a number of 0 or less the handheld record keeps its claim number and its box, and only
    // the contents are refreshed.
    if (newClaimId > 0) {
        hf(hh, "CLAIMID")->setAsInteger(newClaimId);
        hf(hh, "BOXID")->setAsInteger(kHandheldInboxBox);
    }
    hf(hh, "VERSION")->setAsInteger(0);
    toHandheld(desk, hh, kClaimPairs);
    const QDate loss = desk.fieldByName(QStringLiteral("DateOfLoss"))->asDate();
    hf(hh, "LDATE")->setAsString(loss.isValid() ? HandheldDateText(loss) : QString());
    // Keeps the desktop's own claim number in the handheld record, next to the handheld's CLAIMID.
    hf(hh, "KVACLAIM")->setAsInteger(desk.fieldByName(QStringLiteral("ClaimID"))->asInteger());
}

// The desktop's ClaimID is not touched. The date comes last, so when its text is invalid the
// exception leaves the record with the other fields already changed.
void ClaimFromHandheld(DataSet &hh, DataSet &desk)
{
    fromHandheld(hh, desk, kClaimPairs);
    desk.fieldByName(QStringLiteral("DateOfLoss"))->setAsDate(HandheldTextDate(hf(hh, "LDATE")->asString()));
}

// ---------------------------------------------------------------- estimate

void EstimateToHandheld(DataSet &desk, DataSet &hh, int estimateId, int handheldClaimId)
{
    hf(hh, "ID")->setAsInteger(estimateId);
    hf(hh, "CLAIMID")->setAsInteger(handheldClaimId);
    hf(hh, "TYPE")->setAsInteger(desk.fieldByName(QStringLiteral("EstimateType"))->asInteger());
    const Pair pairs[] = {
        {"DESCR", "Description", Kind::Text},   {"REPAIRDB", "DatabaseName", Kind::Text},
        {"PRICETB", "GMTName", Kind::Text},     {"AGE", "Age", Kind::Real},
        {"ECOAGE", "EconomicAge", Kind::Real}, {"ROOFAGE", "RoofAge", Kind::Real},
        {"LFMAT", "LFMaterial", Kind::Real},    {"LFLABOR", "LFLabor", Kind::Real},
        {"LFEQUIP", "LFEquipment", Kind::Real},
    };
    toHandheld(desk, hh, pairs);
    const QDate date = desk.fieldByName(QStringLiteral("DateOfEstimate"))->asDate();
    // Unlike the date of loss, a missing estimate date becomes today's, so HandheldTextDate can
    // read the text back.
    hf(hh, "EDATE")->setAsString(HandheldDateText(date.isValid() ? date : QDate::currentDate()));
    // When the basis text is not understood, both location columns stay as they were, although the
    // three factors have already been copied.
    if (const auto basis = HandheldBasisOf(desk.fieldByName(QStringLiteral("LFBasis"))->asString())) {
        hf(hh, "LOCSTATE")->setAsString(basis->LocState);
        hf(hh, "LOCZIP3")->setAsString(basis->LocZip3);
    }
}

void EstimateFromHandheld(DataSet &hh, DataSet &desk)
{
    Field *description = desk.fieldByName(QStringLiteral("Description"));
    if (!description->asString().isEmpty()) {
        description->setAsString(hf(hh, "DESCR")->asString());
    } else {
        // Types other than these three leave the description empty.
        switch (hf(hh, "TYPE")->asInteger()) {
        case 2: description->setAsString(QStringLiteral("Building Estimate")); break;
        case 8: description->setAsString(QStringLiteral("A.P.S. Estimate")); break;
        case 9: description->setAsString(QStringLiteral("Contents Estimate")); break;
        default: break;
        }
    }
    const QString database = hf(hh, "REPAIRDB")->asString();
    const QString gmt = hf(hh, "PRICETB")->asString();
    desk.fieldByName(QStringLiteral("DatabaseName"))->setAsString(database);
    desk.fieldByName(QStringLiteral("GMTName"))->setAsString(gmt);
    // The desktop takes whole years here, so the handheld's values are rounded: 12.5 becomes 13.
    for (const auto &[h, d] : {std::pair{"AGE", "Age"}, {"ECOAGE", "EconomicAge"}, {"ROOFAGE", "RoofAge"}})
        desk.fieldByName(QLatin1String(d))->setAsInteger(int(std::lround(hf(hh, h)->asFloat())));
    desk.fieldByName(QStringLiteral("DateOfEstimate"))->setAsDate(HandheldTextDate(hf(hh, "EDATE")->asString()));

    // When the selection succeeds, the registry stays on this estimate's database and GMT. When it
    // fails, the empty folder makes DesktopFactorsOf return nothing.
    const QString gmtFolder = DBRegistry && DBRegistry->Select(database, gmt) ? DBRegistry->GetGMTDir() : QString();
    const auto factors = DesktopFactorsOf(hf(hh, "LOCSTATE")->asString(), hf(hh, "LOCZIP3")->asString(),
                                          hf(hh, "LFMAT")->asFloat(), hf(hh, "LFLABOR")->asFloat(),
                                          hf(hh, "LFEQUIP")->asFloat(), gmtFolder);
    // Without a result all four fields keep their values, so factors and basis always change
    // together.
    if (factors) {
        desk.fieldByName(QStringLiteral("LFMaterial"))->setAsFloat(factors->Material);
        desk.fieldByName(QStringLiteral("LFLabor"))->setAsFloat(factors->Labor);
        desk.fieldByName(QStringLiteral("LFEquipment"))->setAsFloat(factors->Equipment);
        desk.fieldByName(QStringLiteral("LFBasis"))->setAsString(factors->Basis);
    }
}

// ---------------------------------------------------------------- area

void AreaToHandheld(DataSet &desk, DataSet &hh, int areaId, int handheldEstimateId)
{
    hf(hh, "ID")->setAsInteger(areaId);
    hf(hh, "ESTID")->setAsInteger(handheldEstimateId);
    toHandheld(desk, hh, kAreaPairs);
    // The handheld draws an elevation as a roof.
    hf(hh, "ISROOF")->setAsBoolean(desk.fieldByName(QStringLiteral("IsElevation"))->asBoolean()
                                   || desk.fieldByName(QStringLiteral("IsRoof"))->asBoolean());
    hf(hh, "DRAWME")->setAsBoolean(desk.fieldByName(QStringLiteral("DrawMe"))->asBoolean());
}

void AreaFromHandheld(DataSet &hh, DataSet &desk, int newAreaId, int desktopEstimateId)
{
    desk.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(newAreaId);
    desk.fieldByName(QStringLiteral("EstimateID"))->setAsInteger(desktopEstimateId);
    fromHandheld(hh, desk, kAreaPairs);
    // Mirrors the rule in AreaToHandheld: an elevation comes back with the roof flag set, even if
    // the desktop's area had only the elevation flag.
    desk.fieldByName(QStringLiteral("IsRoof"))->setAsBoolean(hf(hh, "ISROOF")->asBoolean() || hf(hh, "ISELEV")->asBoolean());
    // The handheld's DRAWME is not taken over, and the two numbers below are fixed starting values
    // that do not depend on the handheld record.
    desk.fieldByName(QStringLiteral("DrawMe"))->setAsBoolean(false);
    desk.fieldByName(QStringLiteral("HighestCustom"))->setAsInteger(100000);
    desk.fieldByName(QStringLiteral("HighestSplit"))->setAsInteger(200000);
}

// ---------------------------------------------------------------- section

void SectionToHandheld(DataSet &desk, DataSet &hh, int sectionId, int order, int handheldAreaId, int handheldEstimateId,
                       int handheldClaimId)
{
    hf(hh, "ID")->setAsInteger(sectionId);
    // The order comes from the caller and not from the desktop's OrderID, whereas
    // SectionFromHandheld takes the handheld's ORDERID over unchanged.
    hf(hh, "ORDERID")->setAsInteger(order);
    hf(hh, "AREA")->setAsInteger(handheldAreaId);
    hf(hh, "ESTID")->setAsInteger(handheldEstimateId);
    hf(hh, "CLAIMID")->setAsInteger(handheldClaimId);
    toHandheld(desk, hh, kSectionPairs);
    hf(hh, "ROOFSQ")->setAsFloat(desk.fieldByName(QStringLiteral("RoofingSquares"))->asFloat());
}

// The section gets a new sequence number and the desktop's area number, so the handheld's ID and
// AREA are not used. ROOFSQ is not read back either.
void SectionFromHandheld(DataSet &hh, DataSet &desk, int newSequence, int desktopAreaId)
{
    desk.fieldByName(QStringLiteral("Sequence"))->setAsInteger(newSequence);
    desk.fieldByName(QStringLiteral("OrderID"))->setAsInteger(hf(hh, "ORDERID")->asInteger());
    desk.fieldByName(QStringLiteral("Area"))->setAsInteger(desktopAreaId);
    fromHandheld(hh, desk, kSectionPairs);
}

// ---------------------------------------------------------------- line item

void LineItemToHandheld(DataSet &desk, DataSet &hh, int lineId, int handheldAreaId, int handheldEstimateId, int dbId)
{
    hf(hh, "ID")->setAsInteger(lineId);
    hf(hh, "AREA")->setAsInteger(handheldAreaId);
    hf(hh, "ESTIMATE")->setAsInteger(handheldEstimateId);
    toHandheld(desk, hh, kLineItemPairs);
    // An item numbered up to 100000 is sent with zero costs unless its unit cost was overridden.
    // Higher numbers and overridden items carry their own costs, rounded to four places, so
    // 1.23456 goes out as 1.2346.
    const bool unpriced = desk.fieldByName(QStringLiteral("Unique"))->asInteger() <= 100000 && !IsUnitCostOverridden(&desk);
    const std::pair<const char *, const char *> costs[] = {
        {"UCTOTAL", "UCTotal"}, {"UCLABOR", "UCLabor"}, {"UCMAT", "UCMaterial"}, {"UCEQUIP", "UCEquipment"}};
    for (const auto &[h, d] : costs)
        hf(hh, h)->setAsFloat(unpriced ? 0.0 : RoundPlaces(desk.fieldByName(QLatin1String(d))->asFloat(), 4));
    const int trade = desk.fieldByName(QStringLiteral("Trade"))->asInteger();
    const int subtrade = desk.fieldByName(QStringLiteral("SubTrade"))->asInteger();
    // The codes can exceed 32 bits and are stored as floating point, which holds whole numbers
    // exactly up to 2^53. A dbId of 0, which HandheldDatabaseID gives for an unknown name, leaves
    // just the trade and subtrade parts.
    hf(hh, "TRADE")->setAsFloat(double(HandheldTradeCode(dbId, trade)));
    hf(hh, "SUBTRADE")->setAsFloat(double(HandheldSubTradeCode(dbId, trade, subtrade)));
}
