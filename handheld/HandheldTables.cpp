/*
 * Defines the dBASE layouts of the handheld's tables and writes a table with its index into a
 * folder. A layout is built once as a static, so callers may hold pointers to it or compare
 * addresses. Rows are bare value lists matched to the fields by position, so a change in field
 * order must be carried into the code that fills them. WriteHandheldTable clears up after an
 * earlier write, stages the table, builds the index from it and swaps both in as one unit.
 * Composite tags add a power of ten to each number, so that the texts have equal width and sort as
 * the numbers do.
 */
#include "handheld/HandheldTables.h"

#include "platform/core/MessageService.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using orv::dbase::DbfField;
using orv::dbase::MdxTag;

namespace {

DbfField C(const char *name, int width)
{
    return {QLatin1String(name), 'C', width, 0};
}
// Width counts all characters of the stored number, including the decimal point and a sign; the
// default suits whole-number ids.
DbfField N(const char *name, int width = 10, int decimals = 0)
{
    return {QLatin1String(name), 'N', width, decimals};
}
DbfField L(const char *name)
{
    return {QLatin1String(name), 'L', 1, 0};
}
// A measure, a money value and a percentage of the claim tables.
DbfField M(const char *name)
{
    return N(name, 14, 4);
}
// Two decimals in 14 characters leave 11 places before the point, sign included.
DbfField Money(const char *name)
{
    return N(name, 14, 2);
}
DbfField P(const char *name)
{
    return N(name, 10, 2);
}
MdxTag T(const char *name, const char *expression)
{
    return {QLatin1String(name), QLatin1String(expression)};
}

} // namespace

// Folder and name are simply joined, so the folder must end with a separator.
QString HandheldTableLayout::tablePath(const QString &folder) const
{
    return folder + name + QStringLiteral(".dbf");
}

QString HandheldTableLayout::indexPath(const QString &folder) const
{
    // An empty indexName means that the index shares the table's name, as most layouts here have
    // it.
    return folder + (indexName.isEmpty() ? name : indexName) + QStringLiteral(".mdx");
}

const HandheldTableLayout &HandheldUserTable()
{
    // TAG_USERNAME trims the name, so a search text needs no padding to the field's 50 characters.
    static const HandheldTableLayout t{QStringLiteral("CB_Control"),
                                       {C("UserName", 50), C("Password", 50), N("Level"), N("UserID")},
                                       {T("TAG_USERNAME", "ALLTRIM(UserNAME)")},
                                       {}};
    return t;
}

// ---------------------------------------------------------------- price tables

const HandheldTableLayout &DBNamesTable()
{
    // ID is the number taken from the database folder's extension, and other price tables refer to
    // a database by it, under the name ID or DBID.
    static const HandheldTableLayout t{QStringLiteral("CB_DBNames"),
                                       {C("DBName", 50), N("ID"), N("Type")},
                                       {T("TAG_ID", "ID"), T("TAG_NAME", "ALLTRIM(DBNAME)")},
                                       {}};
    return t;
}

const HandheldTableLayout &CatTable()
{
    // ID 3 with CATID 12 gives the key "103 1012". The widths hold up to ID 899 and CATID 8999; a
    // program that seeks in this tag must build its text with the same offsets.
    static const HandheldTableLayout t{
        QStringLiteral("CB_Cat"),
        {N("ID"), N("CatID"), C("CategoryNm", 30), N("Unique")},
        {T("TAG_KEY", "ALLTRIM( STR(100+ID,10,0) )+' '+ALLTRIM(STR(1000+CATID,10,0))"), T("TAG_ID", "ID")},
        {}};
    return t;
}

const HandheldTableLayout &ScopesTable()
{
    // Both parts are raised by 100: ID 3 with SCPINDEX 2 gives "103 102".
    static const HandheldTableLayout t{QStringLiteral("CB_Scopes"),
                                       {N("ID"), N("ScpIndex"), C("Descrip", 20), C("Screen", 20)},
                                       {T("TAG_KEY", "ALLTRIM(STR(100+ID,10,0))+' '+ALLTRIM(STR(100+SCPINDEX,10,0))")},
                                       {}};
    return t;
}

const HandheldTableLayout &TradesTable()
{
    // The database number is called DBID here, and the trade is raised by 1000: database 3 with
    // trade 7 gives "103 1007".
    static const HandheldTableLayout t{QStringLiteral("CB_Trades"),
                                       {N("DBID"), N("Trade"), C("Name", 40)},
                                       {T("TAG_KEY", "ALLTRIM(STR(100+DBID,10,0))+' '+ALLTRIM(STR(1000+TRADE,10,0))"),
                                        T("TAG_NAME", "ALLTRIM(NAME)")},
                                       {}};
    return t;
}

const HandheldTableLayout &SubTradesTable()
{
    // The key extends the one of CB_Trades by the subtrade: 3, 7 and 2 give "103 1007 102". A
    // search for the first two parts therefore finds the subtrades of one trade together.
    static const HandheldTableLayout t{
        QStringLiteral("CB_SubTrades"),
        {N("DBID"), N("Trade"), N("SubTrade"), C("Name", 40)},
        {T("TAG_KEY",
           "ALLTRIM(STR(100+DBID,10,0))+' '+ALLTRIM(STR(1000+TRADE,10,0))+' '+ALLTRIM(STR(100+SUBTRADE,10,0))"),
         T("TAG_NAME", "ALLTRIM(NAME)")},
        {}};
    return t;
}

const HandheldTableLayout &RepsTable()
{
    // UNIQUE is raised by 1000000, so item 45 of database 3 is "103 1000045" in TAG_IDUNIQ.
    // TAG_KEYUNI puts the category between the two, which keeps the items of a category next to
    // each other. RepID has no tag of its own.
    static const HandheldTableLayout t{
        QStringLiteral("CB_Reps"),
        {N("ID"), N("CatID"), N("RepID"), N("Unique"), N("Level"), C("Name", 30), N("Parent"), N("UOM"), N("Scopes"),
         N("FloodID"), N("Options")},
        {T("TAG_IDUNIQ", "ALLTRIM(STR(100+ID,10,0))+' '+ALLTRIM(STR(1000000+UNIQUE,10,0))"),
         T("TAG_KEYUNI",
           "ALLTRIM(STR(100+ID,10,0))+' '+ALLTRIM(STR(1000+CATID,10,0))+' '+ALLTRIM(STR(1000000+UNIQUE,10,0))"),
         T("TAG_UNIQUE", "UNIQUE"), T("TAG_PARENT", "PARENT")},
        {}};
    return t;
}

const HandheldTableLayout &UOMTable()
{
    // The index name differs from the table name in case alone. WriteHandheldTable compares the
    // two without regard to case, so the index is still marked as the table's own.
    static const HandheldTableLayout t{QStringLiteral("CB_UOM"),
                                       {N("UNIQUE"), N("CODE"), C("ABBREV", 2), C("UOMNAME", 20), L("SHOWUSER")},
                                       {T("TAG_CODE", "ALLTRIM(STR(100+CODE,10,0))"), T("TAG_ABBREV", "ABBREV")},
                                       QStringLiteral("CB_Uom")};
    return t;
}

const HandheldTableLayout &LocFTable()
{
    // The fields follow the order in which ReadUnitsAndFactors pushes them, with Average first.
    // TAG_STZIP joins state and zip, "TX 75001" for example, so a zip can be sought within its
    // state.
    static const HandheldTableLayout t{QStringLiteral("CB_LocF"),
                                       {N("ID"), C("CITY", 50), C("STATE", 2), C("ZIP", 5), N("AVERAGE", 10, 4),
                                        N("LABOR", 10, 4), N("MATERIAL", 10, 4), N("EQUIPMENT", 10, 4)},
                                       {T("TAG_ID", "ALLTRIM(STR(10000+ID,10,0))"), T("TAG_ZIP", "ALLTRIM(ZIP)"),
                                        T("TAG_STZIP", "ALLTRIM(STATE)+' '+ALLTRIM(ZIP)")},
                                       {}};
    return t;
}

const HandheldTableLayout &GMTsTable()
{
    // YearQtr is text, and its part of the key is not raised by a number: database 3 with "041"
    // gives "103 041".
    static const HandheldTableLayout t{
        QStringLiteral("CB_GMTs"),
        {N("DBID"), C("YearQtr", 3), C("Name", 60), C("Type", 16), C("Owner", 16), N("Version", 13, 2)},
        {T("TAG_KEY", "ALLTRIM(STR(100+DBID,10,0))+' '+ALLTRIM(YEARQTR)"), T("TAG_DESCR", "ALLTRIM(NAME)")},
        {}};
    return t;
}

const HandheldTableLayout &GMTItemsTable()
{
    // UNIQUE is raised by 100000 here but by 1000000 in CB_Reps, so item 45 with scope 2 of
    // database 3 is "103 100045 102". A key text made for one table does not find the row in the
    // other.
    static const HandheldTableLayout t{
        QStringLiteral("CB_GMTItems"),
        {N("ID"), N("Unique"), N("Scope"), N("Trade"), N("SubTrade"), N("Waste", 13, 2), N("FloodID")},
        {T("TAG_KEY",
           "ALLTRIM(STR(100+ID,10,0))+' '+ALLTRIM(STR(100000+UNIQUE,10,0))+' '+ALLTRIM(STR(100+SCOPE,10,0))")},
        {}};
    return t;
}

// ---------------------------------------------------------------- claim tables

const HandheldTableLayout &ClaimsTable()
{
    // CLAIMID is the handheld's own number, while KVACLAIM carries the desktop's claim number and
    // links the two; a value below 1 means that there is no desktop claim yet. BOXID tells the
    // drawer. The tags are bare fields, so text keys keep the field's full width.
    static const HandheldTableLayout t{
        QStringLiteral("CB_Claims"),
        {N("CLAIMID"),      N("VERSION"),      N("BOXID"),       C("CLAIMNO", 24),  C("USRCLAIM", 24),
         C("POLICYNO", 30), C("LOSSTYPE", 20), C("TYPEPOL", 24), C("LSTREET", 100), C("LCITY", 30),
         C("LSTATE", 2),    C("LZIP", 10),     C("LDATE", 40),   C("PLASTNM", 40),  C("PFIRSTNM", 18),
         C("PINIT", 1),     C("PTYPE", 14),    C("PPREFIX", 4),  C("PSTREET", 100), C("PCITY", 30),
         C("PSTATE", 10),   C("PZIP", 10),     C("PCOUNTY", 24), C("PHOMEPH", 16),  C("PWORKPH", 16),
         C("PWORKEXT", 6),  C("PFAX", 16),     N("COMPID"),      N("KVACLAIM"),     N("USERID")},
        {T("TAG_CID", "CLAIMID"), T("TAG_CNO", "CLAIMNO"), T("TAG_PNO", "POLICYNO"), T("TAG_PLST", "PLASTNM")},
        {}};
    return t;
}

const HandheldTableLayout &EstimatesTable()
{
    // CLAIMID refers to the row in CB_Claims. EDATE is text of ten characters, which is exactly
    // the length of "mm/dd/yyyy".
    static const HandheldTableLayout t{
        QStringLiteral("CB_Estimates"),
        {N("ID"), N("CLAIMID"), N("TYPE"), C("DESCR", 24), C("REPAIRDB", 60), C("PRICETB", 60), P("AGE"), P("ECOAGE"),
         P("ROOFAGE"), C("EDATE", 10), C("LOCSTATE", 2), C("LOCZIP3", 5), P("LFMAT"), P("LFLABOR"), P("LFEQUIP")},
        {T("TAG_ID", "ID"), T("TAG_CLM", "CLAIMID")},
        {}};
    return t;
}

const HandheldTableLayout &AreasTable()
{
    // TAG_EID joins estimate and area: ESTID 12 with ID 345 gives "1000012 1000345". The areas of
    // an estimate thus stand together, ordered by their ids.
    static const HandheldTableLayout t{
        QStringLiteral("CB_Areas"),
        {N("ID"),       N("ESTID"),    N("ORDERID"),  N("PARENTID"), N("LEVEL"),   L("ISGROUP"),  L("ISROOF"),
         L("ISBASE"),   L("ISELEV"),   L("ISLVATED"), L("ISVAULT"),  L("DRAWME"),  C("DESCR", 40), M("LOWERPER"),
         M("UPPERPER"), M("FLOORSQ"),  M("WALLSQ"),   M("CEILSQ"),   M("ROOFSQ"),  M("ROOFWST"),  M("LENGTH"),
         M("WIDTH"),    M("HEIGHT"),   M("VAULTHT"),  M("VAULTLOC"), N("PIC1"),    N("PIC2")},
        {T("TAG_ID", "ID"), T("TAG_PAR", "PARENTID"), T("TAG_EST", "ESTID"),
         T("TAG_EID", "ALLTRIM( STR(1000000+ESTID,10,0) )+' '+ALLTRIM(STR(1000000+ID,10,0))")},
        {}};
    return t;
}

const HandheldTableLayout &RoofsTable()
{
    // A section names its area, estimate and claim, so it can be found from the claim through
    // TAG_CLM without passing through the other tables.
    static const HandheldTableLayout t{
        QStringLiteral("CB_Roofs"),
        {N("ID"),       N("AREA"),     N("ESTID"),    N("CLAIMID"),  N("ORDERID"), N("PARENTID"), N("LEVEL"),
         C("DESCR", 40), N("SECTION"), M("M1"),       M("M2"),       M("M3"),      M("M4"),       M("M5"),
         M("M6"),       L("ISVAULT"),  M("ROOFSQ"),   M("WALLSQ"),   M("CEILSQ"),  M("FLOORSQ"),  M("UPPERPER"),
         M("LOWERPER"), N("QUADRANT"), N("DOORTYPE"), N("HINGED"),   N("SWINGS"),  M("OFFSET")},
        {T("TAG_ID", "ID"), T("TAG_PAR", "PARENTID"), T("TAG_AREA", "AREA"), T("TAG_CLM", "CLAIMID")},
        {}};
    return t;
}

const HandheldTableLayout &RepairTrxTable()
{
    // TAG_AUS finds an item by area, catalogue number and scope: 345, 45 and 2 give "1000345
    // 10000045 102". UNIQUE gets eight digits here against seven in CB_Reps. TAG_AID lists an
    // area's items by id, so ID 20 gives "1000345 1020".
    static const HandheldTableLayout t{
        QStringLiteral("CB_RepairTrx"),
        {N("ID"),         N("UNIQUE"),       N("AREA"),      N("ESTIMATE"), N("SCOPE"),     L("DBLINK"),
         M("RAWUNITS"),   P("WALLS"),        M("HEIGHT"),    M("QUANTITY"), C("UOM", 2),    C("NAME", 60),
         P("DEPR"),       Money("SALVAGE"),  P("AGE"),       M("ORDERPCK"), C("NOTES", 254), L("PRTNOTES"),
         L("RECOVER"),    C("SOURCE", 50),   C("MAKE", 30),  C("MODEL", 30), C("SERIAL", 30), Money("UCTOTAL"),
         Money("UCLABOR"), Money("UCMAT"),   Money("UCEQUIP"), N("TRADE"),  N("SUBTRADE")},
        {T("TAG_ID", "ID"), T("TAG_UNI", "UNIQUE"), T("TAG_AREA", "AREA"), T("TAG_EST", "ESTIMATE"),
         T("TAG_AUS",
           "ALLTRIM(STR(1000000+AREA,10,0))+' '+ALLTRIM(STR(10000000+UNIQUE,10,0))+' '+ALLTRIM(STR(100+SCOPE,10,0))"),
         T("TAG_AID", "ALLTRIM(STR(1000000+AREA,10,0))+' '+ALLTRIM(STR(1000+ID,10,0))")},
        {}};
    return t;
}

// The five claim tables, parents ahead of the rows that refer to them. MakeEmptyClaimTables
// creates them in this order.
const std::vector<const HandheldTableLayout *> &HandheldTables()
{
    static const std::vector<const HandheldTableLayout *> tables{&ClaimsTable(), &EstimatesTable(), &AreasTable(),
                                                                 &RoofsTable(), &RepairTrxTable()};
    return tables;
}

const std::vector<const HandheldTableLayout *> &HandheldListTables()
{
    // Builds the layout shared by the four plain name lists. It returns a value, which the statics
    // below keep, so the pointers in the vector stay valid.
    const auto names = [](const char *name) {
        return HandheldTableLayout{QLatin1String(name), {N("ID"), C("NAME", 40)},
                                   {T("TAG_ID", "ID"), T("TAG_NAME", "ALLTRIM(NAME)")}, {}};
    };
    static const HandheldTableLayout myLists{QStringLiteral("CB_MyLists"), {N("ID"), C("NAME", 40)}, {T("TAG_ID", "ID")}, {}};
    // A category points to its list by LISTID, and an item in the next table points to its
    // category by CATID; a tag on each link finds the children.
    static const HandheldTableLayout myListsCat{QStringLiteral("CB_MyListsCat"),
                                                {N("ID"), N("LISTID"), C("NAME", 40)},
                                                {T("TAG_ID", "ID"), T("TAG_LIST", "LISTID")},
                                                {}};
    // DBID, UNIQUE and SCOPE together name a price item, the same three parts that make up the key
    // of CB_GMTItems.
    static const HandheldTableLayout myListItems{QStringLiteral("CB_MyListItems"),
                                                 {N("ID"), N("CATID"), N("DBID"), N("UNIQUE"), N("SCOPE"), C("NAME", 60)},
                                                 {T("TAG_ID", "ID"), T("TAG_CAT", "CATID")},
                                                 {}};
    static const HandheldTableLayout rooms = names("CB_Rooms");
    static const HandheldTableLayout roofNames = names("CB_RoofNames");
    static const HandheldTableLayout elevNames = names("CB_ElevNames");
    static const HandheldTableLayout openNames = names("CB_OpenNames");
    static const std::vector<const HandheldTableLayout *> tables{&myLists, &myListsCat, &myListItems, &rooms,
                                                                 &roofNames, &elevNames, &openNames};
    return tables;
}

// ---------------------------------------------------------------- writing

void FinishHandheldTableWrites(const QString &folder)
{
    // Must come before the sweep: a replacement that was cut short is completed from its staged
    // files, and the sweep would delete those.
    orv::db::finishFileReplacement(folder);
    // The files in the making of a writer that was killed.
    const QDir dir(folder);
    // Names that begin with a dot are hidden on Unix systems, so they are listed just because
    // Hidden is asked for. The sweep takes any such file, including one still being written, so
    // two writers must not work in one folder at the same time.
    for (const QString &name : dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

// Works in two stages. Until both files are complete nothing in place is touched, and a failure
// removes the staged files; after that the replacement takes over and its leftovers are kept. Both
// failures show the warning with the cause and return false. Other exceptions than orv::Exception
// pass through to the caller.
bool WriteHandheldTable(const QString &folder, const HandheldTableLayout &layout, const HandheldRows &rows,
                        const QString &warning)
{
    const QDir dir(folder);
    // Declared outside the try block, so that the handler can still see which files to remove.
    QList<std::pair<QString, QString>> staged;
    try {
        FinishHandheldTableWrites(folder);
        // The table and its index are written under names of their own and then put in
        // place as one unit: a kill never leaves the new table with the old index.
        const auto placed = [&](const QString &path) {
            // Keeps the spelling of a file that is already there. If the folder holds
            // "cb_uom.mdx", that name is used again, since a case-sensitive file system would
            // otherwise end up with two index files.
            const QString name = QFileInfo(path).fileName(), existing = orv::db::findEntryNoCase(folder, name);
            return existing.isEmpty() ? name : QFileInfo(existing).fileName();
        };
        const QString table = placed(layout.tablePath(folder)), index = placed(layout.indexPath(folder));
        // One fresh tag marks both files as belonging to the same write and keeps their names
        // apart from those of other writes.
        const QString tag = QUuid::createUuid().toString(QUuid::Id128);
        // Filled before the first byte is written, so that a half-written table is removed too.
        staged = {{orv::db::stagedFileName(table, tag), table}, {orv::db::stagedFileName(index, tag), index}};
        {
            orv::dbase::DbfWriter writer(dir.filePath(staged[0].first), layout.fields);
            // The table's header is to claim an index of its own just when one with the same base
            // name stands beside it.
            writer.setProductionIndex(layout.indexName.isEmpty() ||
                                      layout.indexName.compare(layout.name, Qt::CaseInsensitive) == 0);
            // The values must be in the order of layout.fields, since a row carries no names.
            for (const std::vector<QVariant> &row : rows)
                writer.append(row);
            // Finished and out of scope before the index is built, because the next call reads
            // this file back from disk.
            writer.finish();
        }
        // The layout's name is passed separately, as the staged file bears a temporary name that
        // must not end up in the index.
        orv::dbase::writeIndexFile(dir.filePath(staged[0].first), layout.tags, dir.filePath(staged[1].first),
                                   layout.name);
    } catch (const orv::Exception &e) {
        // The list is still empty when the failure came before the names were made; nothing is
        // removed then.
        for (const auto &s : std::as_const(staged))
            QFile::remove(dir.filePath(s.first));
        orv::Messages().messageDlg(warning + QLatin1Char('\n') + e.message(), orv::MsgDlgType::Warning, orv::mbOK);
        return false;
    }
    // A separate try block, because the staged files must not be deleted from here on: completing
    // an interrupted replacement needs them.
    try {
        // Once the journal is made, a failure leaves it for the next write to complete.
        orv::db::replaceFilesAsOneUnit(folder, staged);
        return true;
    } catch (const orv::Exception &e) {
        orv::Messages().messageDlg(warning + QLatin1Char('\n') + e.message(), orv::MsgDlgType::Warning, orv::mbOK);
        return false;
    }
}

// Replaces tables that already hold rows by empty ones. It stops at the first failure, after
// WriteHandheldTable has shown its message, and the tables done by then stay empty.
bool MakeEmptyClaimTables(const QString &folder)
{
    for (const HandheldTableLayout *layout : HandheldTables())
        if (!WriteHandheldTable(folder, *layout, {}, QStringLiteral("The handheld table %1 cannot be made.").arg(layout->name)))
            return false;
    return true;
}

int PackHandheldTable(const QString &folder, const HandheldTableLayout &layout)
{
    // Packing drops the records marked as deleted, so the ones behind them get new record numbers.
    // The tags go along because an index made before would point to the wrong rows. The result is
    // handed on unchanged.
    return orv::dbase::packTable(layout.tablePath(folder), layout.tags);
}
