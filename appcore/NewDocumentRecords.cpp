/*
 * Prepares a claim folder for new documents and fills their rows with starting values. The Ensure
 * functions ask for the tables a kind of document needs; the Init functions then write into a row
 * the caller has opened for editing, number it from a claim counter and leave posting to the
 * caller. Estimates take the most work: defaults, user preferences, notes and location factors,
 * the last also written to the claim's INI data under the new id. FolderTable's current row
 * supplies the claim's own values, CabinetTable the template settings, and DBRegistry holds a
 * selection that is shared and must be cleared after use.
 */
#include "appcore/NewDocumentRecords.h"

#include "appcore/DocumentForms.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/IniData.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <functional>
#include <optional>
#include <initializer_list>

using orv::db::DataSet;
using orv::db::Field;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// Stops at the first table that cannot be provided, so a caller that gets control back can count
// on the whole list. Tables made before the failure stay in the folder.
void ensureTables(const QString &claimDir, std::initializer_list<const char *> masks)
{
    for (const char *mask : masks)
        if (!CopyEmptyClaimComponent(claimDir, QLatin1String(mask)))
            orv::SilentAbort();
}

void set(DataSet *row, const char *field, const QVariant &value)
{
    row->fieldByName(QLatin1String(field))->setValue(value);
}

// Reads the row FolderTable stands on at that moment, so the table must be on the claim being
// worked on before a routine that uses this is called.
QString claimText(const char *field)
{
    return FolderTable->fieldByName(QLatin1String(field))->asString();
}

QString shortDate(const QDate &date)
{
    return orv::db::valueToString(date, orv::db::FieldType::Date);
}

// A new row numbered by a claim counter, described as its kind's text plus its number
// (the new id less 1000).
int numberRow(DataSet *row, int counter, const QString &description)
{
    // With a counter value of 1007 the row is keyed 1007 and an image is titled "Untitled Image
    // #7". The title is only text; UniqueTransaction is what identifies the row.
    const int id = GetClaimAutoInc(counter);
    set(row, "UniqueTransaction", id);
    set(row, "Description", description + QString::number(id - 1000));
    return id;
}

// ---- location factors ----

constexpr const char *kFactorItems[] = {"EL1", "EL2", "EL3", "EM1", "EM2", "EM3", "E1", "E2", "E3"};
// More than a caption: InitEstimateRecord compares LFBasis with this exact text to decide whether
// a location lookup may replace the factors. Another spelling, in code or in the drawer's
// settings, would switch the lookup off.
const QString kSystemDefault = QStringLiteral("SYSTEM DEFAULT");

// Factors are percentages held as text with two decimals, "100.00" being the neutral value. They
// go into the INI group as they are, and InitEstimateRecord turns them back into numbers for the
// row.
struct LocationFactors {
    QString material, labour, equipment;
    QString basis;
};

void writeFactorGroup(const QString &claimDir, int estimateId, const LocationFactors &f)
{
    TIniData ini(claimDir);
    ini.Open();
    const QString group = QStringLiteral("LocFac") + QString::number(estimateId);
    ini.WriteBool(group, QStringLiteral("Saved at least once"), true);
    // Runs parallel to kFactorItems, so the two must keep the same order and length. A material
    // factor of "97.00" is written to EL1 and E1, while EM1 to EM3 get "0".
    const QString values[] = {f.material, f.labour, f.equipment, QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("0"),  f.material, f.labour, f.equipment};
    for (size_t i = 0; i < std::size(kFactorItems); ++i)
        ini.WriteString(group, QLatin1String(kFactorItems[i]), values[i]);
    ini.WriteString(group, QStringLiteral("Basis"), f.basis);
}

// The drawer template's group copied into the estimate's group.
void copyDrawerFactorGroup(const QString &claimDir, int estimateId, const QString &drawerGroup)
{
    TIniData drawer(GetDrawerDir());
    drawer.Open();
    TIniData claim(claimDir);
    claim.Open();
    const QString group = QStringLiteral("LocFac") + QString::number(estimateId);
    claim.WriteBool(group, QStringLiteral("Saved at least once"), true);
    // An item the drawer's group lacks is written as "0" and not left out, so the estimate's group
    // holds all nine items either way.
    for (const char *item : kFactorItems)
        claim.WriteString(group, QLatin1String(item), drawer.ReadString(drawerGroup, QLatin1String(item), QStringLiteral("0")));
    claim.WriteString(group, QStringLiteral("Basis"), drawer.ReadString(drawerGroup, QStringLiteral("Basis"), kSystemDefault));
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// The factors of the claim's loss location in the selected GMT's location table; nothing
// when the table has no row for it. The claim's texts are compared as values, never
// made part of a filter text.
std::optional<LocationFactors> lookUpLocation(int kind)
{
    const QString gmtDir = DBRegistry->GetGMTDir();
    // The five-digit table is preferred when it is there. Which table was opened also decides
    // below how much of the loss zip is used as the key.
    const bool zipTable5 = orv::db::tableExists(gmtDir, QStringLiteral("locfacs5.db"));
    Table table(gmtDir, zipTable5 ? QStringLiteral("locfacs5.db") : QStringLiteral("locfacs.db"));
    AbortIfFailed(SafeOpen(&table, kMsgId));
    // Closes the table on every way out from here on; the function has many early returns, so none
    // of them closes it by hand.
    const SafeCloseScope closer(&table);

    Field *zip = table.fieldByName(QStringLiteral("Zip"));
    Field *material = table.fieldByName(QStringLiteral("Material"));
    Field *labour = table.fieldByName(QStringLiteral("Labor"));
    Field *equipment = table.fieldByName(QStringLiteral("Equipment"));
    Field *city = table.fieldByName(QStringLiteral("City"));
    Field *state = table.fieldByName(QStringLiteral("State"));
    Field *stateAbb = table.fieldByName(QStringLiteral("StateAbb"));
    table.first();
    // The first row settles the layout of the whole table: with a Zip there, rows are found by zip
    // and hold ratios; without one, they are found by state and city and hold differences from
    // 100. An empty table falls to the second layout and finds nothing.
    const bool zipBased = !table.eof() && !zip->asString().isEmpty();

    if (zipBased) {
        auto fromRow = [&] {
            LocationFactors f;
            // Turns a ratio into a whole percentage before formatting: 0.97 becomes "97.00", and
            // 1.034 becomes 103.4, rounded to "103.00".
            f.material = twoDecimals(std::round(material->asFloat() * 100));
            f.labour = twoDecimals(std::round(labour->asFloat() * 100));
            f.equipment = twoDecimals(std::round(equipment->asFloat() * 100));
            f.basis = zip->asString() + QStringLiteral(" (") + city->asString() + QStringLiteral(", ") +
                      stateAbb->asString() + QLatin1Char(')');
            return f;
        };
        const QString lossZip = claimText("LZip");
        // The key is five characters only if the five-digit table is open and the loss zip has at
        // least five; otherwise it is three. "12345-6789" gives "12345" with locfacs5.db and "123"
        // with locfacs.db. A zip of one or two characters, or none, ends the lookup.
        QString key = lossZip.left(lossZip.size() < 5 || !zipTable5 ? 3 : 5);
        if (key.size() <= 2)
            return std::nullopt;
        for (table.first(); !table.eof(); table.next())
            if (zip->asString() == key)
                return fromRow();
        // The five-digit table can also hold three-digit rows, so after a miss on "12345" the walk
        // is repeated for "123". A key that was three characters from the start has had its only
        // try.
        if (key.size() == 5) {
            key = key.left(3);
            for (table.first(); !table.eof(); table.next())
                if (zip->asString() == key)
                    return fromRow();
        }
        return std::nullopt;
    }

    QString lossState = claimText("LState").toUpper();
    const QString lossCity = claimText("LCity").toUpper();
    if (lossState.isEmpty())
        return std::nullopt;
    // Collects bookmarks because the walk leaves the table past its last row. The caller must go
    // to a bookmark before reading fields, since fromRow and the field pointers read whatever row
    // is current.
    auto rowsWhere = [&](const std::function<bool()> &accept) {
        std::vector<orv::db::Bookmark> rows;
        for (table.first(); !table.eof(); table.next())
            if (accept())
                rows.push_back(table.bookmark());
        return rows;
    };
    // Used to turn the claim's abbreviation into the full state name by which the other rows are
    // matched. It relies on the abbreviation standing on exactly one row of the table; none or
    // several means the state cannot be settled, and nothing is returned. Only the claim's side is
    // put in capitals, so the table's abbreviations must already be so.
    const auto abbreviated = rowsWhere([&] { return stateAbb->asString() == lossState; });
    if (abbreviated.size() != 1)
        return std::nullopt;
    table.gotoBookmark(abbreviated.front());
    lossState = state->asString();
    auto fromRow = [&] {
        LocationFactors f;
        const bool contents = kind == 9;
        // Here the table holds differences: -3 becomes "97.00" and 4.5 becomes "104.50". For a
        // contents estimate (kind 9) only labour follows the location, and material and equipment
        // stay at "100.00".
        f.material = twoDecimals(contents ? 100 : material->asFloat() + 100);
        f.labour = twoDecimals(labour->asFloat() + 100);
        f.equipment = twoDecimals(contents ? 100 : equipment->asFloat() + 100);
        f.basis = city->asString() + QLatin1Char(',') + state->asString();
        return f;
    };
    // The city is compared without regard to case, as both sides are put in capitals. If several
    // rows match, the first in table order is taken.
    const auto inCity =
        rowsWhere([&] { return state->asString() == lossState && city->asString().toUpper() == lossCity; });
    if (!inCity.empty()) {
        table.gotoBookmark(inCity.front());
        return fromRow();
    }
    // A city the table does not list falls back to its state's average row. Unlike the city match
    // this one must be unique; with none or several the lookup gives up and the caller keeps the
    // factors it had.
    const auto average =
        rowsWhere([&] { return state->asString() == lossState && city->asString() == QLatin1String("State Average"); });
    if (average.size() != 1)
        return std::nullopt;
    table.gotoBookmark(average.front());
    return fromRow();
}

// A file that is absent or cannot be opened leaves the field as it was and is no error. An empty
// file does set the field, to an empty text. The bytes are read in the system's local 8-bit
// encoding.
void readNotes(DataSet *row, const char *field, const char *fileName)
{
    QFile file(ResolvePath(DataRoot(), QLatin1String(fileName)));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    set(row, field, QString::fromLocal8Bit(file.readAll()));
}

// The A.L.E. item template (rows of estid -1) copied for the new estimate.
void copyAleItems(int estimateId)
{
    Table items(GetClaimDir(), QStringLiteral("AleItems.db"));
    AbortIfFailed(SafeOpen(&items, kMsgId));
    Field *estId = items.fieldByName(QStringLiteral("estid"));
    // The template rows are gathered first and appended afterwards, so that the walk does not run
    // over a table that is growing under it. With three rows at estid -1 and a new estimate 1005,
    // three rows with estid 1005 are added and the template stays for the next estimate.
    std::vector<QVariantList> copies;
    for (items.first(); !items.eof(); items.next())
        if (!estId->isNull() && estId->asInteger() == -1) {
            QVariantList values;
            for (int i = 0; i < items.fieldCount(); ++i)
                values << items.field(i)->value();
            copies.push_back(values);
        }
    for (const QVariantList &values : copies) {
        AbortIfFailed(SafeAppend(&items, kMsgId));
        for (int i = 0; i < items.fieldCount(); ++i)
            items.field(i)->setValue(values.at(i));
        // Must follow the loop above, which has just copied the template's -1 into this field
        // along with the rest.
        estId->setAsInteger(estimateId);
        AbortIfFailed(SafePost(&items, kMsgId));
    }
    SafeClose(&items, kMsgId);
}

} // namespace

// ---------------------------------------------------------------- ensure

const QStringList &ClaimTableMasks()
{
    static const QStringList masks{"claims.*", "autoincs.*", "LocalPB.*", "mtdiary.*", "mtts.*", "mtinv.*",
                                   "mtbill.*", "Coverage.*", "Diags.*", "image.*", "sol.*"};
    return masks;
}

void EnsureClaimTables(const QString &claimDir)
{
    for (const QString &mask : ClaimTableMasks())
        if (!CopyEmptyClaimComponent(claimDir, mask))
            orv::SilentAbort();
    // Comes last because it needs the claim tables the loop has just provided.
    CopyClaimRowToClaimDir();
}

void EnsureEstimateTables(const QString &claimDir)
{
    ensureTables(claimDir, {"alecats.*", "aleitems.*", "value.*", "Coverage.*", "areas.*", "addons.*", "deps.*",
                            "estimate.*", "repairs.*", "roofs.*", "trades.*"});
}

void EnsureValuationTables(const QString &claimDir)
{
    ensureTables(claimDir, {"value.*", "V2AUnits.*", "estimate.*", "sfloor.*", "RPTxxx01.*", "STrpttmp.*", "srooms.*",
                            "stextra.*", "staddon.*", "stbuilt.*", "struvalu.*"});
}

void EnsureFormTables(const QString &claimDir)
{
    ensureTables(claimDir, {"Estimate.*", "Form.*", "FormItem.*", "FormEdit.*"});
}

void EnsureReportTable(const QString &claimDir) { ensureTables(claimDir, {"Report.*"}); }
void EnsureImageTable(const QString &claimDir) { ensureTables(claimDir, {"Image.*"}); }
void EnsureScanDocTable(const QString &claimDir) { ensureTables(claimDir, {"ScnDoc.*"}); }
void EnsureAttachmentTable(const QString &claimDir) { ensureTables(claimDir, {"Attachdoc.*"}); }
void EnsureDiagramTable(const QString &claimDir) { ensureTables(claimDir, {"Diags.*"}); }
void EnsureNotebookTable(const QString &claimDir) { ensureTables(claimDir, {"BOOKS.*"}); }
void EnsureBlankPhotoTable(const QString &claimDir) { ensureTables(claimDir, {"BlkPhoto.*"}); }

// ---------------------------------------------------------------- simple records

void InitImageRecord(DataSet *row)
{
    numberRow(row, 11, QStringLiteral("Untitled Image #"));
    set(row, "ScalePicture", false);
    // The claim's inspection date is passed on as text for the field to convert; when the claim
    // has none, the row's date is left alone.
    if (const QString inspected = claimText("DInspected"); !inspected.isEmpty())
        row->fieldByName(QStringLiteral("Date"))->setAsString(inspected);
    set(row, "TakenBy", QStringLiteral("Adjuster"));
}

void InitBlankPhotoRecord(DataSet *row)
{
    numberRow(row, 14, QStringLiteral("Untitled Image #"));
    set(row, "ScalePicture", false);
    set(row, "TakenBy", QStringLiteral("Adjuster"));
}

void InitScanDocRecord(DataSet *row)
{
    numberRow(row, 16, QStringLiteral("Untitled Document #"));
    set(row, "ScalePicture", false);
    set(row, "TakenBy", QStringLiteral("Adjuster"));
}

void InitAttachmentRecord(DataSet *row)
{
    numberRow(row, 17, QStringLiteral("Untitled Attachment #"));
    set(row, "Filename", QString());
}

void InitReportRecord(DataSet *row)
{
    numberRow(row, 8, QStringLiteral("Untitled Report #"));
    set(row, "Locked", false);
}

void InitDiagramRecord(DataSet *row) { numberRow(row, 10, QStringLiteral("Untitled Diagram #")); }
void InitNotebookRecord(DataSet *row) { numberRow(row, 12, QStringLiteral("Untitled NoteBook #")); }

void InitValuationRecord(DataSet *row)
{
    set(row, "Description", QStringLiteral("Valuation <") + shortDate(QDate::currentDate()) + QLatin1Char('>'));
    set(row, "UniqueTransaction", GetClaimAutoInc(7));
    for (const char *q : {"Q1", "Q2", "Q3", "Q4", "Q5", "Q6"})
        set(row, q, -1);
    set(row, "Date of Appraisal", QDate::currentDate());
    const std::pair<const char *, const char *> fromClaim[] = {
        {"Owner Last Name", "Primary Ins Last Name"}, {"Owner First Name", "Primary Ins First Name"},
        {"Owner Middle Initial", "Primary Ins Initial"}, {"Property Street", "LStreet"},
        {"Property City", "LCity"}, {"Property State", "LState"}, {"Property Zip", "LZip"},
        {"User Defined 1", "Primary Ins Home Phone"}, {"User Defined 2", "Primary Ins Work Phone"},
    };
    for (const auto &[target, source] : fromClaim)
        set(row, target, FolderTable->fieldByName(QLatin1String(source))->value());
    // The installed valuation data set: the greatest name of the data root's "????V2A*".
    QStringList sets = QDir(DataRoot()).entryList({QStringLiteral("????V2A*")}, QDir::AllEntries | QDir::NoDotAndDotDot,
                                                  QDir::Name | QDir::IgnoreCase);
    // The listing was ordered without regard to case, so it is sorted again by exact character
    // order before the last name is taken: of "2003V2A" and "2004V2A" the second wins.
    // CheckValuationOrigin later reads the characters after the first four of this value. With no
    // data set installed DataYear is empty.
    sets.sort(Qt::CaseSensitive);
    set(row, "DataYear", sets.isEmpty() ? QString() : sets.last());
}

// ---------------------------------------------------------------- forms

namespace {

// `formName` null: the user chooses the library form.
void initFormRow(DataSet *row, const QString *formName)
{
    set(row, "Description", QStringLiteral("Untitled Form"));
    // The id is drawn before the form is chosen because both services need it as an argument.
    const int id = GetClaimAutoInc(9);
    set(row, "UniqueTransaction", id);
    int result = 0;
    const ClaimViewServices &services = GetClaimViewServices();
    if (!formName)
        result = services.selectLibraryForm(row, id);
    else
        result = services.createFormByName(row, id, *formName);
    // Any result but 1 counts as no form made, a user's refusal included. The row is cancelled
    // here, so the caller must not post or cancel it again; the silent abort keeps it from going
    // on.
    if (result != 1) {
        SafeCancel(row, kMsgId);
        orv::SilentAbort();
    }
}

} // namespace

void InitFormRecord(DataSet *row) { initFormRow(row, nullptr); }
void InitNamedFormRecord(DataSet *row, const QString &formName) { initFormRow(row, &formName); }

// ---------------------------------------------------------------- estimates

void InitEstimateRecord(Table *row, int kind, bool supplement)
{
    // Drops a selection left over from earlier work, so that the lookup further down depends only
    // on this row's DatabaseName and GMTName.
    if (DBRegistry)
        DBRegistry->ClearSelection();
    switch (kind) {
    case 2: set(row, "Description", QStringLiteral("Building Estimate")); break;
    case 8: set(row, "Description", QStringLiteral("A.P.S. Estimate")); break;
    case 9: set(row, "Description", QStringLiteral("Contents Estimate")); break;
    case 10: set(row, "Description", QStringLiteral("A.L.E. Estimate")); break;
    default: set(row, "Description", QStringLiteral("Unknown Estimate Type")); break;
    }

    set(row, "isSupplement", supplement);
    // The supplement flag comes only with building, A.P.S. and contents estimates.
    if (!(supplement && kind == 10))
        RecordNewEstimate(kind, supplement);

    // This one id ties the estimate's parts together: it keys the row, names the "LocFac" group in
    // the claim's INI data and marks the copied A.L.E. items. Code below that needs it must stay
    // after this line.
    const int id = GetClaimAutoInc(kEstimateCounter);
    set(row, "OrigEstType", kind);
    set(row, "Locked", false);
    set(row, "UniqueTransaction", id);
    set(row, "EstimateType", kind);
    for (const char *off : {"ApplyCoverage", "ForceRCC"})
        set(row, off, false);
    for (const char *on : {"IncludeOP", "IncludeBurden", "IsOPVariable"})
        set(row, on, true);

    // Contents estimates start with fixed values and no overhead or profit; the other kinds take
    // the user's preferences, with zero percentages and basis 2 where none is saved.
    if (kind == 9) {
        set(row, "IsOPCumulative", false);
        set(row, "O_Percent", 0.0);
        set(row, "P_Percent", 0.0);
        set(row, "OPBasis", 2);
    } else {
        set(row, "IsOPCumulative", ReadUserPrefBool(QStringLiteral("OP-CBCum"), false));
        set(row, "O_Percent", ReadUserPrefFloat(QStringLiteral("OP-Eop"), 0));
        set(row, "P_Percent", ReadUserPrefFloat(QStringLiteral("OP-Epp"), 0));
        set(row, "OPBasis", ReadUserPrefInt(QStringLiteral("OP-RGBasis"), 2));
    }
    set(row, "DepTableID", -1);
    set(row, "DepTableName", QStringLiteral("User Defined"));
    set(row, "Coinsurance", 80.0);

    switch (kind) {
    case 2:
        readNotes(row, "Notes", "UserNECP.dat");
        readNotes(row, "Tnotes", "UserNETP.dat");
        break;
    case 8:
        readNotes(row, "Notes", "UserNACP.dat");
        readNotes(row, "Tnotes", "UserNATP.dat");
        break;
    case 9:
        readNotes(row, "Notes", "UserNICP.dat");
        readNotes(row, "Tnotes", "UserNITP.dat");
        break;
    default:
        break;
    }

    // The starting factors come from one of four places: A.L.E. estimates get item rows and no
    // factors here; with the drawer's template on, they come from an earlier estimate of the kind
    // or from the drawer; without it they are 100 each under the system default basis.
    const QString claimDir = GetClaimDir();
    if (kind == 10) {
        copyAleItems(id);
    } else if (CabinetTable->fieldByName(QStringLiteral("UseTemplate"))->asBoolean()) {
        // The drawer keeps two sets of columns: "MLF" is read as C_MLF for contents and as B_MLF
        // for the other kinds that get here.
        const QString p = kind == 9 ? QStringLiteral("C_") : QStringLiteral("B_");
        auto drawer = [&p](const char *name) { return CabinetTable->fieldByName(p + QLatin1String(name)); };
        // UseFirst has an effect only when the claim already has an estimate of this kind; the
        // first one of a kind always goes to the drawer's own settings.
        if (HasPriorEstimateOfKind(row, id, kind) && drawer("UseFirst")->asBoolean()) {
            CopyFirstEstimateSettings(row, id, kind);
        } else {
            copyDrawerFactorGroup(claimDir, id, kind == 9 ? QStringLiteral("LocFacCxxx") : QStringLiteral("LocFacBxxx"));
            set(row, "LFMaterial", drawer("MLF")->asFloat());
            set(row, "LFLabor", drawer("LLF")->asFloat());
            set(row, "LFEquipment", drawer("ELF")->asFloat());
            set(row, "LFBasis", drawer("BASIS")->asString());
            set(row, "DatabaseName", drawer("DB")->asString());
            set(row, "GMTName", drawer("GMT")->asString());
        }
    } else {
        writeFactorGroup(claimDir, id,
                         {QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("100.00"), kSystemDefault});
        set(row, "LFMaterial", 100.0);
        set(row, "LFLabor", 100.0);
        set(row, "LFEquipment", 100.0);
        set(row, "LFBasis", kSystemDefault);
        set(row, "DatabaseName", QString());
        set(row, "GMTName", QString());
    }

    // Must run after the factors, database and GMT names are set, as it reads them back from the
    // row. A basis other than the system default is a deliberate setting and is kept. Select has
    // to succeed first because lookUpLocation asks the registry for the selected GMT's folder.
    if (row->fieldByName(QStringLiteral("LFBasis"))->asString() == kSystemDefault && DBRegistry &&
        DBRegistry->Select(row->fieldByName(QStringLiteral("DatabaseName"))->asString(),
                           row->fieldByName(QStringLiteral("GMTName"))->asString())) {
        if (const std::optional<LocationFactors> found = lookUpLocation(kind)) {
            // Overwrites the group written a moment ago, so the INI data and the row's LF fields
            // agree. When the location is not found, both keep their earlier values.
            writeFactorGroup(claimDir, id, *found);
            set(row, "LFMaterial", found->material.toDouble());
            set(row, "LFLabor", found->labour.toDouble());
            set(row, "LFEquipment", found->equipment.toDouble());
            set(row, "LFBasis", found->basis);
        }
        // Cleared whether or not a location was found, so the selection does not leak into later
        // work.
        DBRegistry->ClearSelection();
    }

    for (const char *total : {"RCV", "Recoverable", "Nonrecoverable", "ACV"})
        set(row, total, 0.0);
    // Field names are put together from prefix and ending, "Mat_" and "RCV" giving Mat_RCV: forty
    // fields in all, each of which must exist in the table.
    for (const char *prefix : {"Mat_", "Lab_", "Equip_", "MCA_", "O_", "P_", "ST_", "ADD_", "ADDT_", "ADDN_"})
        for (const char *ending : {"RCV", "REC", "NON", "ACV"})
            row->fieldByName(QLatin1String(prefix) + QLatin1String(ending))->setAsFloat(0);
    set(row, "UseOnForms", true);

    const char *const switches[] = {"IncAddon", "IncMat", "IncLab", "IncEquip", "IncO", "IncP", "ExclSTNRDep", "ExclOPNRDep"};
    if (kind == 2 || kind == 8) {
        const char *const keys[] = {"S-CBa", "S-CBm", "S-CBl", "S-CBe", "S-CBo", "S-CBp", "S-CBSTNR", "S-CBOPNR"};
        // switches and keys run in parallel, so an entry added to one needs its partner in the
        // other. Where the user has saved nothing, only the first two, IncAddon and IncMat, start
        // on.
        for (size_t i = 0; i < std::size(switches); ++i)
            set(row, switches[i], ReadUserPrefBool(QLatin1String(keys[i]), i < 2));
        const double rate = ReadUserPrefFloat(QStringLiteral("S-Rate"), 0);
        set(row, "SalesTaxRate", rate);
        set(row, "DefaultST", rate);
        set(row, "UseRate", true);
        set(row, "NewSTMethod", 2);
    } else {
        for (const char *name : switches)
            set(row, name, false);
        const double rate = ReadUserPrefFloat(QStringLiteral("S-CRate"), 0);
        set(row, "SalesTaxRate", rate);
        set(row, "DefaultST", rate);
        // For kinds other than 2 and 8 the method is the user's choice, and method 4 is the one
        // that turns UseRate off; with nothing saved the method is 2 and the rate is used.
        const int method = ReadUserPrefInt(QStringLiteral("S-Copt"), 2);
        set(row, "NewSTMethod", method);
        set(row, "UseRate", method != 4);
    }

    for (const char *off : {"ORSalvage", "ORDeductible", "ORst", "TrackMold", "DepByScope", "DepByAge", "DepMatOnly",
                            "RCCApplies", "DebrisPercentofEst", "DebrisIsTax", "DebrisBeforeOandP"})
        set(row, off, false);
    for (const char *zero : {"Salvage", "UserSalvage", "VCost1", "VCost2", "VCost3", "VSQFT1", "VSQFT2", "VSQFT3"})
        set(row, zero, 0.0);
    for (const char *on : {"VUser1", "VUser2", "VUser3"})
        set(row, on, true);
    set(row, "ClmBrkOut", QString());
    set(row, "ParentID", 0);
}

// ---------------------------------------------------------------- claims

namespace {
// Null until SetNewEstimateRecorder is called; RecordNewEstimate then does nothing, so estimates
// can be created without a recorder.
NewEstimateRecorder g_newEstimateRecorder = nullptr;
}

void SetNewEstimateRecorder(NewEstimateRecorder recorder)
{
    g_newEstimateRecorder = recorder;
}

void RecordNewEstimate(int kind, bool supplement)
{
    if (g_newEstimateRecorder)
        g_newEstimateRecorder(kind, supplement);
}

void ClearCoverageRows(const QString &claimDir)
{
    Table coverage(claimDir, QStringLiteral("coverage.db"));
    AbortIfFailed(SafeOpen(&coverage, kMsgId));
    // Deleting shifts the rows, so the loop goes back to the first row each time until the table
    // is empty. A failed delete has to leave the loop, or it would try the same row for ever; the
    // table is closed before the abort.
    for (coverage.first(); !coverage.isEmpty(); coverage.first())
        if (SafeDelete(&coverage, kMsgId)) {
            SafeClose(&coverage, kMsgId);
            orv::SilentAbort();
        }
    SafeClose(&coverage, kMsgId);
}

void AddDefaultCoverages(const QString &claimDir)
{
    Table coverage(claimDir, QStringLiteral("coverage.db"));
    AbortIfFailed(SafeOpen(&coverage, kMsgId));
    auto fill = [&coverage](const QString &title, const QString &description, int deductibleType, int deductibleParent) {
        set(&coverage, "Parent", 0);
        set(&coverage, "Title", title);
        set(&coverage, "Description", description);
        set(&coverage, "LimitType", 1);
        set(&coverage, "LimitAmount", 0.0);
        set(&coverage, "LimitPercent", 0.0);
        set(&coverage, "LimitParent", 0);
        set(&coverage, "DeductibleType", deductibleType);
        set(&coverage, "DeductibleAmount", 0.0);
        set(&coverage, "DeductiblePercent", 0.0);
        set(&coverage, "DeductibleParent", deductibleParent);
    };
    // Coverage A is posted first so that its number exists for Coverage B's deductible.
    AbortIfFailed(SafeAppend(&coverage, kMsgId));
    AbortIfFailed(SafePost(&coverage, kMsgId));
    // The row just posted is opened again to be filled, now that it carries the number the table
    // gave it. That number goes into Coverage B's DeductibleParent: if Coverage A is 1, Coverage B
    // points to 1.
    AbortIfFailed(SafeEdit(&coverage, kMsgId));
    const int a = coverage.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    fill(QStringLiteral("Coverage A"), QStringLiteral("Building"), 1, 0);
    AbortIfFailed(SafePost(&coverage, kMsgId));
    AbortIfFailed(SafeAppend(&coverage, kMsgId));
    fill(QStringLiteral("Coverage B"), QStringLiteral("Contents / U.P.P."), 3, a);
    AbortIfFailed(SafePost(&coverage, kMsgId));
    SafeClose(&coverage, kMsgId);
}

void CopyClaimPartiesToPhoneBook()
{
    struct Role {
        const char *filter;
        std::initializer_list<std::pair<const char *, const char *>> fields; // phone book, claim
    };
    const Role roles[] = {
        {"Agent = True", {{"Company", "Agency"}, {"Branch", "AgencyBranch"}, {"Phone 1", "AgencyPhone"}}},
        {"Carrier = True", {{"Company", "Carrier"}, {"Branch", "CarrierBranch"}, {"Phone 1", "CarrierPhone"}}},
        {"Adjuster = True",
         {{"Last Name", "AdjLastName"}, {"First Name", "AdjFirstName"}, {"MI", "AdjInitial"}, {"Ssn", "Adjssn"}}},
        {"AdjCompany = True",
         {{"Company", "AdjCompany"}, {"Branch", "AdjCompanyBranch"}, {"Phone 1", "AdjCompanyPhone"}}},
        {"Contractor = True",
         {{"Company", "Contractor"}, {"Branch", "ContractorBranch"}, {"Phone 1", "ContractorPhone"}}},
        {"(Mortgagee = True) and (MTIndex = -7)", {{"Company", "Mortgagee1"}}},
        {"(Mortgagee = True) and (MTIndex = -8)", {{"Company", "Mortgagee2"}}},
    };
    Table book(GetClaimDir(), QStringLiteral("LocalPB.db"));
    AbortIfFailed(SafeOpen(&book, kMsgId));
    for (const Role &role : roles) {
        // Each role replaces the filter of the one before, and the first row it lets through is
        // the one updated. A role without a row in the phone book is passed over; no row is added
        // for it.
        book.setFilter(QLatin1String(role.filter));
        book.setFiltered(true);
        book.first();
        if (book.eof())
            continue;
        if (SafeEdit(&book, kMsgId)) {
            SafeClose(&book, kMsgId);
            orv::SilentAbort();
        }
        for (const auto &[target, source] : role.fields)
            set(&book, target, FolderTable->fieldByName(QLatin1String(source))->value());
        // The safe operations return true on failure. A row that fails to post is still being
        // edited, so it is cancelled before the table is closed; roles already posted keep their
        // new values.
        if (SafePost(&book, kMsgId)) {
            SafeCancel(&book, kMsgId);
            SafeClose(&book, kMsgId);
            orv::SilentAbort();
        }
    }
    SafeClose(&book, kMsgId);
}

bool CheckValuationOrigin(DataSet *row, bool quiet)
{
    // Skips the first four characters and takes up to four more: "2004V2A" gives "V2A", which is
    // in the list, while "2004V2AX" gives "V2AX", which is not. An empty DataYear gives an empty
    // text and is refused.
    const QString dataSet = row->fieldByName(QStringLiteral("DataYear"))->asString().mid(4, 4).toUpper();
    static const QStringList kOwnData = {QStringLiteral("V2A"),  QStringLiteral("I2VA"), QStringLiteral("I2VB"),
                                         QStringLiteral("I2VC"), QStringLiteral("I2VD"), QStringLiteral("I2VE"),
                                         QStringLiteral("I2VF")};
    // Both must hold: the claim has its own STRUVALU.DB and the row names a known data set. With
    // quiet set the caller gets only the false result, without the message.
    if (orv::db::tableExists(GetClaimDir(), QStringLiteral("STRUVALU.DB")) && kOwnData.contains(dataSet))
        return true;
    if (!quiet)
        orv::Messages().messageDlg(QStringLiteral("This Valuation was not created by ORVANE® For Adjusters"),
                                   orv::MsgDlgType::Error, orv::mbOK);
    return false;
}
