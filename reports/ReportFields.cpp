/*
 * Works out the text that one report field shows. The catalogue row's kind decides the path: a
 * column of the claims row, a column of a table in the claim folder, or a named field whose
 * function is looked up by UniqueIndex. The named functions are built once as closures and take
 * the source as argument, so one list serves whichever claim is current. The source keeps opened
 * tables, found rows and computed figures for one claim, and drops them when the claims row points
 * to another folder. Helpers that open a folder table first ask claimDir(), and treat an empty
 * answer as no claim.
 */
#include "reports/ReportFields.h"

#include "controls/DateText.h"
#include "estimate/ClaimFigures.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "platform/db/Table.h"
#include "reports/NamedFields.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

using orv::db::Bookmark;
using orv::db::DataSet;
using orv::db::Field;
using orv::db::FieldType;
using orv::db::Table;
using orv::controls::DateToText;
using orv::controls::TimeToText;

namespace {

// Returned as the field's visible text, not thrown, for an unknown kind, a table name that is not
// a plain file name, or an index without a named field.
const QString kError = QStringLiteral("error");

// Billing amounts that were never entered hold this value.
constexpr double kNotEntered = -999;

// The estimate types of the claim figures and of the statement of loss.
constexpr int kBuilding = 2;
constexpr int kAps = 8;
constexpr int kContents = 9;
constexpr int kAle = 10;
// Used by the statement of loss alone; the estimate figures are not asked for this type here.
constexpr int kSolOther = 100;

// The parties of the claim's phone book.
enum class Role { Carrier, Agent, Adjuster, Estimator, AdjCompany, Contractor, Mortgagee1, Mortgagee2, Other };

// What one estimate type contributes: the first live estimate of the type, if any.
struct EstimateFigures {
    bool found = false;
    // Kept apart from `found` because the two count differently in a total: a missing estimate
    // leaves the sum of the others standing, while a failed one turns the whole sum into zero.
    bool failed = false; // reading raised: every text of the group is zero money
    TEstimateClaimFigures figures;
    // Comes from GetCoverageTerms, unlike figures.Deductible, which is the deductible that the
    // less-deductible and "Deductible Applied" fields use.
    double coverageDeductible = 0; // the coverage's own, from its terms
    double removalProtection = 0;
    double dtiDiff = 0;
};

// The diary scan: the first open entry due today or later, and the open entries before it.
struct DiaryScan {
    // True when the scan ended on an open entry due today or later. While it is false, dueDate and
    // description are unset and `overdue` covers the whole table.
    bool stopped = false;
    QDate dueDate;
    QString description;
    // Also counts open entries without a valid due date, since those cannot end the scan.
    int overdue = 0;
};

// Dates and times go through the program's own text routines and other types through asString().
// The pointer is used unchecked, so callers test it first.
QString fieldText(const Field *f)
{
    switch (f->dataType()) {
    case FieldType::Date:
        return DateToText(f->asDate());
    case FieldType::Time:
        return TimeToText(f->asTime());
    case FieldType::Timestamp: {
        const QDateTime dt = f->asDateTime();
        // The check keeps an invalid timestamp from showing at least the space that joins date and
        // time.
        return dt.isValid() ? DateToText(dt.date()) + QLatin1Char(' ') + TimeToText(dt.time()) : QString();
    }
    default:
        return f->asString();
    }
}

// A column of a claims row or claim-folder table, formatted by the catalogue's type name;
// empty when the dataset has no such column.
QString formattedColumn(DataSet *ds, const QString &column, const QString &typeName)
{
    // The type name comes from the catalogue, not from the table. CURRENCY and MEMO, in either
    // letter case, choose a special format; another name falls through to the column's own data
    // type.
    const Field *f = ds->findField(column);
    if (!f)
        return QString();
    if (typeName.compare(QLatin1String("CURRENCY"), Qt::CaseInsensitive) == 0)
        return FormatMoneyText(f->asFloat());
    if (typeName.compare(QLatin1String("MEMO"), Qt::CaseInsensitive) == 0)
        return ReadMemoFieldText(ds, f->fieldName());
    return fieldText(f);
}

// The non-empty lines of a memo column joined by ", " (an empty first line still puts
// ", " before the next); `blankMark` treats lines that begin with the phone book's blank
// mark as empty.
QString joinedLines(const Field *f, bool blankMark)
{
    // Null is accepted so that callers can pass the result of findField() straight in.
    if (!f)
        return QString();
    // The column's whole text is tested first, then its lines one by one, because the mark can
    // stand for the entire value or for a single line.
    if (blankMark && IsPhoneBookBlank(f->asString()))
        return QString();
    QString text;
    const int count = GetFieldLineCount(f);
    for (int i = 0; i < count; ++i) {
        const QString line = GetFieldLine(f, i);
        if (line.isEmpty() || (blankMark && IsPhoneBookBlank(line)))
            continue;
        // The test is on the line number, not on whether text was already written. "12 Elm", "",
        // "Suite 4" gives "12 Elm, Suite 4", because the skipped middle line adds no separator of
        // its own.
        if (i > 0)
            text += QStringLiteral(", ");
        text += line;
    }
    return text;
}

// Accepts a bare name and rejects "", ".", ".." and names with either slash. The backslash counts
// too because Windows takes it as a folder separator.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// A missing column and the not-entered mark both count as 0, so sums are not dragged down: 250
// plus an amount never entered stays 250 instead of becoming -749. The exact comparison works
// because -999 has an exact double value.
double billingAmount(const Field *f)
{
    const double v = f ? f->asFloat() : 0;
    return v == kNotEntered ? 0 : v;
}

} // namespace

// ---------------------------------------------------------------- the source's tables

struct TReportFieldSource::Cache {
    // Tells "never asked" from "asked and the key was empty", since an empty key equals the
    // initial dirKey.
    bool keyed = false;
    // "ClaimDir/ClaimSubDir" of the row that the rest of the cache belongs to; empty when there
    // was no open claims dataset.
    QString dirKey;
    QString folder;

    // One cursor serves the roles together, so its position means nothing until roleRow() has
    // placed it.
    std::unique_ptr<Table> phoneBook;
    // An entry holding no bookmark means that the table was searched and the role has no row,
    // which saves a second search.
    std::map<Role, std::optional<Bookmark>> roleRows;

    // Says that opening was tried, not that it worked, so an absent table is not probed again for
    // the next estimate type.
    bool estimatesRead = false;
    std::unique_ptr<Table> estimates;
    bool estimatesFailed = false;
    // By estimate type. Types that were not found and types that failed are kept here as well, so
    // they are not read again.
    std::map<int, EstimateFigures> figures;

    // Set before the open. If opening throws, later calls find `sol` null and give zero money
    // without trying again.
    bool solRead = false;
    std::unique_ptr<Table> sol; // null: no SOL.DB or it could not be read
    // By estimate type; an empty value records that SOL.DB has no row of that type.
    std::map<int, std::optional<Bookmark>> solRows;

    std::unique_ptr<Table> billing;
    std::unique_ptr<Table> diary;
    // Unset until the first diary field is asked for.
    std::optional<DiaryScan> diaryScan;
    std::map<QString, std::unique_ptr<Table>> tables; // kind 2, by lower-case name

    // Drops what was read for one claim and leaves keyed, dirKey and folder to claimDir(), which
    // sets them straight afterwards. A newly added cached member has to be cleared here too, or
    // the next claim would show the previous claim's data.
    void reset()
    {
        phoneBook.reset();
        roleRows.clear();
        estimatesRead = false;
        estimates.reset();
        estimatesFailed = false;
        figures.clear();
        solRead = false;
        sol.reset();
        solRows.clear();
        billing.reset();
        diary.reset();
        diaryScan.reset();
        tables.clear();
    }

    // Opens a table of the claim folder; errors reach the caller.
    std::unique_ptr<Table> open(const QString &name) const
    {
        // Uses `folder` as it stands, so the cache must have been reached through
        // TReportFieldSource::cache(), which brings the folder up to date. Read-only is set before
        // the open so that it applies to the open itself.
        auto t = std::make_unique<Table>(folder, name);
        t->setReadOnly(true);
        t->open();
        return t;
    }
};

// Nothing is read here; the folder is found on the first claimDir() call. The dataset may be null,
// which hasClaim() reports as no claim.
TReportFieldSource::TReportFieldSource(DataSet *claims) : m_claims(claims), m_cache(std::make_unique<Cache>()) {}

// Defined in this file because the unique_ptr to Cache needs the complete type to delete it, and
// Cache is defined only here.
TReportFieldSource::~TReportFieldSource() = default;

bool TReportFieldSource::hasClaim() const
{
    // Says that the claims dataset is open, not that it stands on a row; GetClaimDirOf() deals
    // with an empty row.
    return m_claims && m_claims->active();
}

// Doubles as the check that the cache still fits the claim. The key is built anew from the current
// claims row on every call, so moving the dataset from folder "A/B" to "A/C" empties the cache at
// the next request, while a move between rows with the same folder keeps it.
const QString &TReportFieldSource::claimDir()
{
    Cache &c = *m_cache;
    QString key;
    if (hasClaim())
        key = m_claims->fieldByName(QStringLiteral("ClaimDir"))->asString() + QLatin1Char('/')
              + m_claims->fieldByName(QStringLiteral("ClaimSubDir"))->asString();
    // The first call gets in through `keyed` even when the key is empty.
    if (!c.keyed || key != c.dirKey) {
        // Closes the earlier claim's tables before the new folder is taken over. Table pointers
        // and figure references handed out before this point are dead afterwards.
        c.reset();
        c.keyed = true;
        c.dirKey = key;
        c.folder = GetClaimDirOf(m_claims);
    }
    return c.folder;
}

// The way for the helpers to reach the cache: the claimDir() call drops stale contents first, so
// they do not get another claim's tables.
TReportFieldSource::Cache &TReportFieldSource::cache()
{
    claimDir();
    return *m_cache;
}

// ---------------------------------------------------------------- public routines

TReportField ReadReportField(DataSet *catalogue)
{
    // Reads the catalogue's current row without moving it. A column that the table lacks gives
    // empty text or 0, so a catalogue without Record points at the first row.
    TReportField f;
    const auto text = [catalogue](const char *name) {
        const Field *field = catalogue->findField(QLatin1String(name));
        return field ? field->asString() : QString();
    };
    const auto number = [catalogue](const char *name) {
        const Field *field = catalogue->findField(QLatin1String(name));
        return field ? field->asInteger() : 0;
    };
    f.UniqueIndex = number("UniqueIndex");
    f.FieldCode = text("FieldCode");
    f.FieldName = text("FieldName");
    f.FieldKind = number("FieldKind");
    f.Table = text("Table");
    f.DatabaseField = text("DatabaseField");
    f.DatabaseFieldType = text("DatabaseFieldType");
    f.Record = number("Record");
    return f;
}

QString GetClaimDirOf(DataSet *claims)
{
    // A null or closed dataset gives the same empty answer as a row without a folder, so callers
    // need one test for "no claim".
    if (!claims || !claims->active())
        return QString();
    const QString dir = claims->fieldByName(QStringLiteral("ClaimDir"))->asString();
    const QString subDir = claims->fieldByName(QStringLiteral("ClaimSubDir"))->asString();
    // No row, or a row that names no folder: the data root is no claim's folder.
    if (dir.trimmed().isEmpty() && subDir.trimmed().isEmpty())
        return QString();
    // For example "CL" and "0012" are joined to "CL/0012", which is then resolved against the data
    // root. The blank test above trims its copies; the parts are joined as stored.
    return ResolvePath(GetAliasDir(QLatin1String(kDataRootAlias)), dir + QLatin1Char('/') + subDir);
}

QString GetInsuredPartyName(DataSet *claims, int party, bool lastFirst)
{
    // The named fields use party 1 for the insured, 2 for the 2nd insured, 3 for the other insured
    // and 4 for the claimant.
    return GetClaimPartyNameOf(claims, party, lastFirst);
}

QString GetReportFieldValue(const TReportField &field, TReportFieldSource &source)
{
    // Kinds 0, 3 and 5 show their value the same way. Kind 3 marks named fields that the claim
    // import also writes, which makes no difference when the text is read.
    switch (field.FieldKind) {
    case 0:
    case 3:
    case 5:
        return GetNamedFieldValue(field, source);
    case 1: // a column of the claims row
        // No open claim is a normal state and gives empty text, unlike a malformed catalogue row,
        // which gives "error".
        if (!source.hasClaim())
            return QString();
        return formattedColumn(source.claims(), field.DatabaseField, field.DatabaseFieldType);
    case 2: { // a column of a table in the claim folder
        // Only a table of the claim folder itself: a name with a folder part would read
        // a table elsewhere.
        if (!isPlainFileName(field.Table))
            return kError;
        // Asked before the cache is touched: with an empty folder there is no place to open the
        // table from.
        const QString &folder = source.claimDir();
        if (folder.isEmpty())
            return QString();
        TReportFieldSource::Cache &c = source.cache();
        // The lower-case key lets catalogue rows that spell a table name differently share one
        // open table. A new name starts as a null entry, and if the open throws the entry stays
        // null, so the next field tries again.
        std::unique_ptr<Table> &table = c.tables[field.Table.toLower()];
        if (!table)
            table = c.open(field.Table);
        // The cursor still stands where the previous field left it, so it goes back to the start
        // first. Record counts from 0: a Record of 2 reads the third row.
        table->first();
        table->moveBy(field.Record);
        return formattedColumn(table.get(), field.DatabaseField, field.DatabaseFieldType);
    }
    default:
        return kError;
    }
}

QString GetReportFieldValue(DataSet *catalogue, DataSet *claims)
{
    // The source lives for this one call, so tables and figures are read afresh each time. A
    // caller with many fields saves that work by keeping one source and using the other overload.
    TReportFieldSource source(claims);
    return GetReportFieldValue(ReadReportField(catalogue), source);
}

QString GetNamedFieldValue(const TReportField &field, TReportFieldSource &source)
{
    // UniqueIndex alone finds the function. The catalogue row is passed on as well because some
    // billing fields take their column and row number from it.
    const TNamedFieldSpec *spec = FindNamedFieldSpec(field.UniqueIndex);
    return spec ? spec->value(source, field) : kError;
}

bool IsNamedFieldIndex(int index)
{
    return FindNamedFieldSpec(index) != nullptr;
}

// ---------------------------------------------------------------- named fields

namespace {

using Source = TReportFieldSource;
using Value = std::function<QString(Source &, const TReportField &)>;

// ---- claims row

QString claimColumn(Source &s, const char *column)
{
    // No claim and a missing column both give empty text, so a claims table with fewer columns
    // does not make the report fail.
    if (!s.hasClaim())
        return QString();
    const Field *f = s.claims()->findField(QLatin1String(column));
    return f ? fieldText(f) : QString();
}

QString claimLines(Source &s, const char *column)
{
    // Blank-mark handling is off here: that mark belongs to the phone book, and the claims row's
    // lines are shown as stored.
    return s.hasClaim() ? joinedLines(s.claims()->findField(QLatin1String(column)), false) : QString();
}

QString claimCityLine(Source &s, const char *city, const char *state, const char *zip)
{
    // The parts are fetched separately, so a missing column just leaves its part empty for
    // FormatCityStateZip.
    return FormatCityStateZip(claimColumn(s, city), claimColumn(s, state), claimColumn(s, zip));
}

// ---- phone book

bool hasRole(Table &pb, Role role)
{
    // A missing flag column counts as not set, so the role is simply not found in such a table.
    const auto flag = [&pb](const char *name) {
        const Field *f = pb.findField(QLatin1String(name));
        return f && f->asBoolean();
    };
    // Both mortgagees carry the same flag and are told apart by MTIndex, -7 for the first and -8
    // for the second. A flagged row with another MTIndex belongs to neither.
    const auto mortgagee = [&](int slot) {
        const Field *index = pb.findField(QStringLiteral("MTIndex"));
        return flag("Mortgagee") && index && index->asInteger() == slot;
    };
    switch (role) {
    case Role::Carrier: return flag("Carrier");
    case Role::Agent: return flag("Agent");
    case Role::Adjuster: return flag("Adjuster");
    // The estimator's flag sits in the column "MT Bool", so it cannot be found by the role's name.
    case Role::Estimator: return flag("MT Bool");
    case Role::AdjCompany: return flag("AdjCompany");
    case Role::Contractor: return flag("Contractor");
    case Role::Mortgagee1: return mortgagee(-7);
    case Role::Mortgagee2: return mortgagee(-8);
    case Role::Other: return flag("Other");
    }
    // Reached only with a value outside the enum; the switch covers each named role.
    return false;
}

// The phone book positioned on the first row of `role`; null when the role has no row.
Table *roleRow(Source &s, Role role)
{
    // Checked before the open, because the folder is empty here and LOCALPB.DB would be looked for
    // outside a claim folder.
    if (s.claimDir().isEmpty())
        return nullptr;
    Source::Cache &c = s.cache();
    if (!c.phoneBook)
        c.phoneBook = c.open(QStringLiteral("LOCALPB.DB"));
    Table &pb = *c.phoneBook;
    auto found = c.roleRows.find(role);
    // Each role is searched once per claim. The result is stored even when nothing was found, so a
    // role without a row does not cost a full pass for each of its fields.
    if (found == c.roleRows.end()) {
        std::optional<Bookmark> row;
        // The first matching row in table order stands for the role; later rows with the same flag
        // are not looked at.
        for (pb.first(); !pb.eof(); pb.next())
            if (hasRole(pb, role)) {
                row = pb.bookmark();
                break;
            }
        found = c.roleRows.emplace(role, row).first;
    }
    if (!found->second)
        return nullptr;
    // Another role may have moved the shared cursor since, so it is put back on every call. The
    // returned table shows this party only until roleRow() is called again; read its text before
    // asking for another role.
    pb.gotoBookmark(*found->second);
    return &pb;
}

// Turns the phone book's blank mark into empty text, so the formatting routines see a missing part
// as missing.
QString pbText(Table &pb, const QString &column)
{
    const Field *f = pb.findField(column);
    const QString text = f ? f->asString() : QString();
    return IsPhoneBookBlank(text) ? QString() : text;
}

// What a phone-book field shows of its party's row.
enum class Item {
    // The digits follow the column numbers: Phone3 reads "Phone 3" with "Ext 3". Address,
    // CityLine, City, State and Zip have no digit and read the columns numbered 2.
    Company, Branch, Address, CityLine, Address3, CityLine3, Phone1, Phone3, Phone6, Phone7, Phone8, Phone9,
    NameFirstLast, NameLastFirst, First, Last, Initial, City, State, Zip, Email, License, StateLicensed, Nfip,
};

// Expects the table already placed on the party's row by roleRow() and does not move it.
QString partyText(Table &pb, Item item)
{
    // The column names are built from the number: phone(8) joins "Phone 8" and "Ext 8". A table
    // without that pair gives FormatPhoneExt two empty parts.
    const auto phone = [&pb](int n) {
        return FormatPhoneExt(pbText(pb, QStringLiteral("Phone %1").arg(n)), pbText(pb, QStringLiteral("Ext %1").arg(n)));
    };
    const auto cityLine = [&pb](int n) {
        return FormatCityStateZip(pbText(pb, QStringLiteral("City %1").arg(n)), pbText(pb, QStringLiteral("State %1").arg(n)),
                                  pbText(pb, QStringLiteral("Zip %1").arg(n)));
    };
    // The initial is passed without a full stop here; only the separate Initial item adds one
    // itself.
    const auto name = [&pb](bool lastFirst) {
        return FormatPersonName(pbText(pb, QStringLiteral("First Name")), pbText(pb, QStringLiteral("MI")),
                                pbText(pb, QStringLiteral("Last Name")), lastFirst);
    };
    switch (item) {
    case Item::Company: return pbText(pb, QStringLiteral("Company"));
    case Item::Branch: return pbText(pb, QStringLiteral("Branch"));
    case Item::Address: return joinedLines(pb.findField(QStringLiteral("Address 2")), true);
    case Item::CityLine: return cityLine(2);
    case Item::Address3: return joinedLines(pb.findField(QStringLiteral("Address 3")), true);
    case Item::CityLine3: return cityLine(3);
    case Item::Phone1: return phone(1);
    case Item::Phone3: return phone(3);
    case Item::Phone6: return phone(6);
    case Item::Phone7: return phone(7);
    case Item::Phone8: return phone(8);
    case Item::Phone9: return phone(9);
    case Item::NameFirstLast: return name(false);
    case Item::NameLastFirst: return name(true);
    case Item::First: return pbText(pb, QStringLiteral("First Name"));
    case Item::Last: return pbText(pb, QStringLiteral("Last Name"));
    // The full stop is added only to an initial that is there: "Q" shows "Q.", while a blank one
    // stays empty and does not leave a lone dot.
    case Item::Initial: {
        const QString mi = pbText(pb, QStringLiteral("MI"));
        return mi.isEmpty() ? mi : mi + QLatin1Char('.');
    }
    case Item::City: return pbText(pb, QStringLiteral("City 2"));
    case Item::State: return pbText(pb, QStringLiteral("State 2"));
    case Item::Zip: return pbText(pb, QStringLiteral("Zip 2"));
    case Item::Email: return pbText(pb, QStringLiteral("Email"));
    case Item::License: return pbText(pb, QStringLiteral("License"));
    case Item::StateLicensed: return pbText(pb, QStringLiteral("State Licensed"));
    case Item::Nfip: return pbText(pb, QStringLiteral("NFIP"));
    }
    return QString();
}

// ---- estimates

const EstimateFigures &estimateFigures(Source &s, int type)
{
    // Static because a reference is returned. It is not put into the cache, which keeps the
    // no-claim answer apart from results that were really read.
    static const EstimateFigures none;
    if (s.claimDir().isEmpty())
        return none;
    Source::Cache &c = s.cache();
    const auto known = c.figures.find(type);
    // Failures come back from here too, so a type that raised once keeps giving zero money until
    // the claim changes.
    if (known != c.figures.end())
        return known->second;
    EstimateFigures e;
    try {
        if (!c.estimatesRead) {
            // Set before the open on purpose: a throw below must not make the next type repeat the
            // attempt.
            c.estimatesRead = true;
            // An absent Estimate.db is normal for a claim without estimates. It is tested with
            // exists() so that it gives an entry with `found` false instead of a failure.
            Table probe(c.folder, QStringLiteral("Estimate.db"));
            if (probe.exists())
                c.estimates = c.open(QStringLiteral("Estimate.db"));
        }
        if (Table *t = c.estimates.get()) {
            // Taken once before the loop; the field objects show whichever row the table is on.
            const Field *id = t->fieldByName(QStringLiteral("UniqueTransaction"));
            const Field *kind = t->fieldByName(QStringLiteral("EstimateType"));
            // A row with UniqueTransaction of 0 or less is passed over. The break leaves the
            // cursor on the matching row, and the reads below depend on that position.
            for (t->first(); !t->eof(); t->next())
                if (id->asInteger() > 0 && kind->asInteger() == type) {
                    e.found = true;
                    break;
                }
            if (e.found) {
                // Works on the table's current row, so nothing may move the cursor between the
                // search and the last read of this block.
                GetEstimateClaimFigures(t, false, e.figures);
                // `applies` and `limit` are there only because GetCoverageTerms hands them back;
                // the limit that reports show comes from figures.CoverageLimit.
                bool applies = false;
                double limit = 0;
                GetCoverageTerms(t, applies, limit, e.coverageDeductible);
                e.removalProtection = t->fieldByName(QStringLiteral("RemovalProtection"))->asFloat();
                e.dtiDiff = t->fieldByName(QStringLiteral("DTIDiff"))->asFloat();
            }
        }
    } catch (...) {
        // Any failure while reading gives zero money.
        e = EstimateFigures{};
        // Whatever was read before the failure has just been dropped, so no half-read figures get
        // out. The flag is what makes claimTotal() give up the whole sum.
        e.failed = true;
    }
    // References into a std::map survive later insertions, so a caller may hold this one while
    // other types are added; it ends when the cache is reset.
    return c.figures.emplace(type, e).first->second;
}

Value estimateMoney(int type, std::function<double(const EstimateFigures &)> figure)
{
    // Type and function are captured by value because the closure is stored in the spec list and
    // outlives this call. A missing or failed type runs through the same function on an empty
    // entry, so it still shows an amount.
    return [type, figure](Source &s, const TReportField &) {
        return FormatMoneyText(figure(estimateFigures(s, type)));
    };
}

// A sum over estimate types; zero money when reading any of them failed.
Value claimTotal(std::vector<std::pair<int, std::function<double(const EstimateFigures &)>>> parts)
{
    // Building 1000 with contents failed shows 0, not 1000, so a partial sum does not pass for a
    // total. Building 1000 with no contents estimate shows 1000.
    return [parts](Source &s, const TReportField &) {
        double sum = 0;
        for (const auto &[type, figure] : parts) {
            const EstimateFigures &e = estimateFigures(s, type);
            if (e.failed)
                return FormatMoneyText(0);
            sum += figure(e);
        }
        return FormatMoneyText(sum);
    };
}

// ---- billing

Table &billing(Source &s)
{
    // Callers check claimDir() first, since this opens the table without a test of its own. Errors
    // from the open are not caught here and reach the caller.
    Source::Cache &c = s.cache();
    if (!c.billing)
        c.billing = c.open(QStringLiteral("MTBILL.DB"));
    return *c.billing;
}

// The billing table on row `r` (from 0); false when the claim or that row is missing.
bool billingRow(Source &s, int r, Table *&table)
{
    // The claim test comes before billing(), which would otherwise open the table with an empty
    // folder. On a false result the caller must not use `table`: it may be unset, or may stand on
    // some other row.
    if (s.claimDir().isEmpty() || r < 0)
        return false;
    table = &billing(s);
    // Checked before the move, so a row that does not exist is reported instead of whatever the
    // cursor would stop on. With two rows, r = 1 passes and r = 2 does not.
    if (r >= table->recordCount())
        return false;
    table->first();
    table->moveBy(r);
    return true;
}

// Adds rows 0 to rows - 1 and stops at the first that is missing. Asking for 3 rows of a table
// with 2 sums those two, and without a claim the result is 0.
double billingSum(Source &s, int rows, const std::function<double(Table &)> &value)
{
    double sum = 0;
    Table *t = nullptr;
    for (int r = 0; r < rows && billingRow(s, r, t); ++r)
        sum += value(*t);
    return sum;
}

double billingColumn(Table &t, const char *column)
{
    return billingAmount(t.findField(QLatin1String(column)));
}

// Both sides pass through the not-entered test first: Owed 500 with Paid never entered gives 500,
// where the raw values would give 1499.
double billingBalance(Table &t)
{
    return billingColumn(t, "Owed") - billingColumn(t, "Paid");
}

// A negative row asks for the last line. The column pointer is captured as it is, so it must point
// to text that lives as long as the spec list, such as a literal.
Value billingDate(int row, const char *column)
{
    return [row, column](Source &s, const TReportField &) {
        Table *t = nullptr;
        int r = row;
        // The claim is tested before the row count, because billing() opens the table. An empty
        // table gives 0 - 1 = -1, which billingRow() rejects, so the text is empty.
        if (r < 0 && !s.claimDir().isEmpty())
            r = billing(s).recordCount() - 1;
        if (!billingRow(s, r, t))
            return QString();
        return DateToText(t->fieldByName(QLatin1String(column))->asDate());
    };
}

// ---- diary

const DiaryScan &diaryScan(Source &s)
{
    // Without a claim the diary fields read this: no date, no description and a count of 0.
    static const DiaryScan none;
    if (s.claimDir().isEmpty())
        return none;
    Source::Cache &c = s.cache();
    // The scan is kept with the day it was made on. A source that lives past midnight goes on
    // using the earlier date until the claim changes.
    if (!c.diaryScan) {
        if (!c.diary)
            c.diary = c.open(QStringLiteral("MTDIARY.DB"));
        Table &t = *c.diary;
        DiaryScan scan;
        const QDate today = QDate::currentDate();
        const Field *due = t.fieldByName(QStringLiteral("Due Date"));
        const Field *completed = t.fieldByName(QStringLiteral("Completed"));
        // Goes in table order, not in date order. With open entries due yesterday, undated,
        // tomorrow and yesterday, it stops at the third with `overdue` at 2, and the fourth is not
        // looked at.
        for (t.first(); !t.eof(); t.next()) {
            const bool done = completed->asBoolean();
            const QDate date = due->asDate();
            // The validity test keeps an undated entry from being taken as the next one. Completed
            // entries neither end the scan nor count.
            if (!done && date.isValid() && date >= today) {
                scan.stopped = true;
                scan.dueDate = date;
                // The memo is copied while the cursor is still on its row, as later calls use the
                // stored scan and do not return to the table.
                scan.description = ReadMemoFieldText(&t, QStringLiteral("Description"));
                break;
            }
            if (!done)
                ++scan.overdue;
        }
        // Stored only after the loop has finished. If a read throws, nothing is kept and the next
        // diary field scans again.
        c.diaryScan = scan;
    }
    return *c.diaryScan;
}

// ---- statement of loss

// The statement-of-loss text at `position` of the block of `type`.
QString statementOfLoss(Source &s, int type, int position)
{
    // Indexed by position, 0 to 20, in step with the item names in addStatementOfLossFields(); a
    // change in one needs the same change in the other. CoverageDeductible stands at both 1 and
    // 12.
    static const char *const kColumns[] = {
        "CoverageAmount", "CoverageDeductible", "Replacement", "Vrcv",      "Vdep",     "Vacv",    "Rcv",
        "Dep",            "Rec",                "Non",         "Acv",       "Salvage",  "CoverageDeductible",
        "Remprot",        "Payable",            "Excess",      "Advance1",  "AdvanceD1", "Advance2", "AdvanceD2",
        "PayableNow",
    };
    // No claim, no SOL.DB and a failed read give zero money at every position, including the text
    // and date ones. An existing table without a row of this type gives empty text instead.
    const QString zero = FormatMoneyText(0);
    if (s.claimDir().isEmpty())
        return zero;
    Source::Cache &c = s.cache();
    try {
        if (!c.solRead) {
            c.solRead = true;
            // A claim without SOL.DB is an ordinary case, so the file is tested for before it is
            // opened.
            Table probe(c.folder, QStringLiteral("SOL.DB"));
            if (probe.exists())
                c.sol = c.open(QStringLiteral("SOL.DB"));
        }
        if (!c.sol)
            return zero;
        Table &t = *c.sol;
        // The bookmark is looked up once per type, since up to 21 fields of one block read the
        // same row.
        auto row = c.solRows.find(type);
        if (row == c.solRows.end()) {
            std::optional<Bookmark> b;
            const Field *kind = t.fieldByName(QStringLiteral("EstimateType"));
            for (t.first(); !t.eof(); t.next())
                if (kind->asInteger() == type) {
                    b = t.bookmark();
                    break;
                }
            row = c.solRows.emplace(type, b).first;
        }
        if (!row->second)
            return QString();
        // The types share one cursor, so it has to be moved back to this type's row on every call.
        t.gotoBookmark(*row->second);
        const Field *f = t.fieldByName(QLatin1String(kColumns[position]));
        // The special positions here, 2 as plain text and 17 and 19 as dates, must agree with the
        // value types that addStatementOfLossFields() gives the same positions.
        if (position == 2)
            return f->asString();
        if (position == 17 || position == 19)
            return DateToText(f->asDate());
        return FormatMoneyText(f->asFloat());
    } catch (...) {
        return zero;
    }
}

// ---------------------------------------------------------------- the list

class SpecList {
public:
    // Filled in the order of the add() calls, with the newest at the back; the billing fields rely
    // on that to complete the entry they have just added.
    std::vector<TNamedFieldSpec> specs;

    // One entry for each of `indexes` (all giving the same text): the first keeps the
    // code and name, the later ones get " (B)", " (C)" ... and "B", "C" ...
    void add(std::initializer_list<int> indexes, int group, const QString &code, const QString &name, Value value,
             TFieldValueType type = TFieldValueType::Text, int kind = 0)
    {
        // Counts the indexes so far: n = 1 gives 'A' + 1 = "B". So {1, 286, 287} with the code
        // Today become Today, TodayB and TodayC, and the second is named "Today's Date (B)".
        int n = 0;
        for (int index : indexes) {
            TNamedFieldSpec s;
            s.index = index;
            s.group = group;
            const QString letter = n == 0 ? QString() : QString(QChar(u'A' + n));
            s.code = code + letter;
            s.name = n == 0 ? name : name + QStringLiteral(" (") + letter + QLatin1Char(')');
            s.kind = kind;
            s.type = type;
            s.value = value;
            specs.push_back(std::move(s));
            ++n;
        }
    }
};

// The claim import writes these named fields back into a new claim.
bool importedByIndex(int index)
{
    // Consulted by addPhoneBookFields() to choose kind 3. The other functions pass 3 themselves
    // for 245, 250, 256, 340 to 343 and 376 to 379, which are listed here as well, so keep both
    // places in step.
    static const std::vector<int> imported = {
        52,  69,  202, 204, 205, 222, 224, 225, 227, 228, 245, 250, 256, 311, 313, 314, 317, 319, 320,
        340, 341, 342, 343, 376, 377, 378, 379, 382, 383, 384, 385, 386, 387, 396, 397, 398, 399, 400,
        401, 441, 442, 443, 444, 445, 446, 447, 448, 449,
    };
    return std::find(imported.begin(), imported.end(), index) != imported.end();
}

void addClaimRowFields(SpecList &l)
{
    // The date is taken inside the closure, when a report asks for it. Taken outside, it would
    // stay at the day the list was first built.
    l.add({1, 286, 287}, RfgClaim, QStringLiteral("Today"), QStringLiteral("Today's Date"),
          [](Source &, const TReportField &) { return DateToText(QDate::currentDate()); }, TFieldValueType::Date);
    l.add({2}, RfgClaim, QStringLiteral("TimeNow"), QStringLiteral("Current Time"),
          [](Source &, const TReportField &) { return TimeToText(QTime::currentTime()); }, TFieldValueType::Time);
    l.add({346}, RfgClaim, QStringLiteral("LossCityLine"), QStringLiteral("Loss City, State Zip"),
          [](Source &s, const TReportField &) { return claimCityLine(s, "LCity", "LState", "LZip"); });

    // This and the small factories below return closures that capture their arguments by value.
    // The column names are kept as pointers, which holds because the callers pass literals.
    const auto name = [](int party, bool lastFirst) -> Value {
        return [party, lastFirst](Source &s, const TReportField &) {
            return GetInsuredPartyName(s.claims(), party, lastFirst);
        };
    };
    const auto lines = [](const char *column) -> Value {
        return [column](Source &s, const TReportField &) { return claimLines(s, column); };
    };
    const auto city = [](const char *c, const char *st, const char *z) -> Value {
        return [c, st, z](Source &s, const TReportField &) { return claimCityLine(s, c, st, z); };
    };
    const auto column = [](const char *c) -> Value {
        return [c](Source &s, const TReportField &) { return claimColumn(s, c); };
    };

    l.add({239, 333}, RfgInsureds, QStringLiteral("InsName"), QStringLiteral("Insured Name"), name(1, false));
    l.add({240, 334}, RfgInsureds, QStringLiteral("InsNameLF"), QStringLiteral("Insured Name Last-First"), name(1, true));
    l.add({241}, RfgInsureds, QStringLiteral("Ins2Name"), QStringLiteral("2nd Insured Name"), name(2, false));
    l.add({242}, RfgInsureds, QStringLiteral("Ins2NameLF"), QStringLiteral("2nd Insured Name Last-First"), name(2, true));
    l.add({243}, RfgInsureds, QStringLiteral("Ins3Name"), QStringLiteral("Other Insured Name"), name(3, false));
    l.add({244}, RfgInsureds, QStringLiteral("Ins3NameLF"), QStringLiteral("Other Insured Last-First"), name(3, true));
    l.add({461}, RfgClaimant, QStringLiteral("ClmtName"), QStringLiteral("Claimant Name"), name(4, false));
    l.add({462}, RfgClaimant, QStringLiteral("ClmtNameLF"), QStringLiteral("Claimant Name Last-First"), name(4, true));

    // The three insured streets get kind 3 because the import writes them back; their text is made
    // in the same way as a kind 0 field.
    l.add({245}, RfgInsureds, QStringLiteral("InsStreet"), QStringLiteral("Insured Street"),
          lines("Primary Ins Street"), TFieldValueType::Text, 3);
    l.add({246, 335}, RfgInsureds, QStringLiteral("InsCityLine"), QStringLiteral("Insured City, State Zip"),
          city("Primary Ins City", "Primary Ins State", "Primary Ins Zip"));
    l.add({247, 337}, RfgInsureds, QStringLiteral("InsHomePhone"), QStringLiteral("Insured Home Phone"),
          column("Primary Ins Home Phone"));
    l.add({248, 338}, RfgInsureds, QStringLiteral("InsWorkPhone"), QStringLiteral("Insured Work Phone"),
          column("Primary Ins Work Phone"));
    l.add({249, 339}, RfgInsureds, QStringLiteral("InsFax"), QStringLiteral("Insured Fax"), column("Primary Ins Fax"));
    l.add({250}, RfgInsureds, QStringLiteral("Ins2Street"), QStringLiteral("2nd Insured Street"),
          lines("Secondary Ins Street"), TFieldValueType::Text, 3);
    l.add({251}, RfgInsureds, QStringLiteral("Ins2CityLine"), QStringLiteral("2nd Insured City, State Zip"),
          city("Secondary Ins City", "Secondary Ins State", "Secondary Ins Zip"));
    l.add({253}, RfgInsureds, QStringLiteral("Ins2HomePhone"), QStringLiteral("2nd Insured Home Phone"),
          column("Secondary Ins Home Phone"));
    l.add({254}, RfgInsureds, QStringLiteral("Ins2WorkPhone"), QStringLiteral("2nd Insured Work Phone"),
          column("Secondary Ins Work Phone"));
    l.add({255}, RfgInsureds, QStringLiteral("Ins2Fax"), QStringLiteral("2nd Insured Fax"), column("Secondary Ins Fax"));
    l.add({256}, RfgInsureds, QStringLiteral("Ins3Street"), QStringLiteral("Other Insured Street"),
          lines("Other Ins Street"), TFieldValueType::Text, 3);
    l.add({257}, RfgInsureds, QStringLiteral("Ins3CityLine"), QStringLiteral("Other Insured City, State Zip"),
          city("Other Ins City", "Other Ins State", "Other Ins Zip"));
    l.add({258}, RfgInsureds, QStringLiteral("Ins3HomePhone"), QStringLiteral("Other Insured Home Phone"),
          column("Other Ins Home Phone"));
    l.add({259}, RfgInsureds, QStringLiteral("Ins3WorkPhone"), QStringLiteral("Other Insured Work Phone"),
          column("Other Ins Work Phone"));
    l.add({260}, RfgInsureds, QStringLiteral("Ins3Fax"), QStringLiteral("Other Insured Fax"), column("Other Ins Fax"));
    // Stays at kind 0, since 463 is not among the indexes that the import writes.
    l.add({463}, RfgClaimant, QStringLiteral("ClmtStreet"), QStringLiteral("Claimant Street"), lines("Claimant_Street"));
    l.add({467}, RfgClaimant, QStringLiteral("ClmtCityLine"), QStringLiteral("Claimant City, State Zip"),
          city("Claimant_City", "Claimant_State", "Claimant_Zip"));
    l.add({468}, RfgClaimant, QStringLiteral("ClmtHomePhone"), QStringLiteral("Claimant Home Phone"),
          column("Claimant_Home_Phone"));
    l.add({469}, RfgClaimant, QStringLiteral("ClmtWorkPhone"), QStringLiteral("Claimant Work Phone"),
          column("Claimant_Work_Phone"));
    l.add({470}, RfgClaimant, QStringLiteral("ClmtFax"), QStringLiteral("Claimant Fax"), column("Claimant_Fax"));
}

void addPhoneBookFields(SpecList &l)
{
    struct Party {
        Role role;
        int group;
        const char *code;
        const char *name;
        // Pairs a list of indexes with the item they show; two indexes in one list give the same
        // text under two catalogue numbers.
        std::vector<std::pair<std::vector<int>, Item>> fields;
    };
    using enum Item;
    const Party parties[] = {
        {Role::Carrier, RfgCarrier, "Car", "Carrier",
         {{{69}, Company}, {{227}, Branch}, {{202}, Address}, {{203}, CityLine}, {{204}, Phone1}, {{205}, Phone3},
          {{370}, NameFirstLast}, {{371}, NameLastFirst}, {{396}, First}, {{397}, Last}, {{398}, Initial},
          {{399}, City}, {{400}, State}, {{401}, Zip}, {{441}, Email}, {{321}, License}, {{322}, StateLicensed}}},
        {Role::Agent, RfgAgent, "Agt", "Agent",
         {{{52}, Company}, {{228}, Branch}, {{222}, Address}, {{223}, CityLine}, {{224}, Phone1}, {{225}, Phone3},
          {{368}, NameFirstLast}, {{369}, NameLastFirst}, {{446}, First}, {{447}, Last}, {{448}, Initial},
          {{443}, City}, {{444}, State}, {{445}, Zip}, {{449}, Email}, {{329}, License}, {{330}, StateLicensed}}},
        {Role::Adjuster, RfgAdjuster, "Adj", "Adjuster",
         {{{206, 352}, Address}, {{207, 353}, CityLine}, {{208, 354}, Address3}, {{209, 355}, CityLine3},
          {{210, 356}, Phone1}, {{211, 357}, Phone3}, {{212, 358}, Phone8}, {{213, 359}, Phone9},
          {{214, 360}, Phone6}, {{215, 361}, Phone7}, {{216, 347}, NameFirstLast}, {{217, 348}, NameLastFirst},
          {{442}, Email}, {{457}, Nfip}, {{323}, License}, {{324}, StateLicensed}}},
        {Role::Estimator, RfgEstimator, "Est", "Estimator",
         {{{293}, NameFirstLast}, {{294}, NameLastFirst}, {{295}, First}, {{296}, Initial}, {{297}, Last},
          {{298}, Address}, {{299}, CityLine}, {{300}, Address3}, {{301}, CityLine3}, {{302}, Phone1},
          {{303}, Phone3}, {{304}, Phone8}, {{305}, Phone9}, {{306}, Phone6}, {{307}, Phone7}, {{331}, License},
          {{332}, StateLicensed}}},
        {Role::AdjCompany, RfgAdjCompany, "AdjCo", "Adj. Company",
         {{{218, 364}, Address}, {{219, 365}, CityLine}, {{220, 366}, Phone1}, {{221, 367}, Phone3},
          {{325}, License}, {{326}, StateLicensed}}},
        {Role::Contractor, RfgContractor, "Ctr", "Contractor",
         {{{232}, Address}, {{233}, CityLine}, {{234}, Phone1}, {{235}, Phone3}, {{288}, First}, {{289}, Initial},
          {{290}, Last}, {{291}, NameFirstLast}, {{292}, NameLastFirst}, {{327}, License}, {{328}, StateLicensed}}},
        {Role::Mortgagee1, RfgMortgagee1, "Mtg1", "1st Mortgagee",
         {{{237}, Company}, {{310}, Branch}, {{311}, Address}, {{312}, CityLine}, {{313}, Phone1}, {{314}, Phone3},
          {{385}, City}, {{386}, State}, {{387}, Zip}}},
        {Role::Mortgagee2, RfgMortgagee2, "Mtg2", "2nd Mortgagee",
         {{{238}, Company}, {{316}, Branch}, {{317}, Address}, {{318}, CityLine}, {{319}, Phone1}, {{320}, Phone3},
          {{382}, City}, {{383}, State}, {{384}, Zip}}},
        {Role::Other, RfgOtherParty, "Oth", "Other Party",
         {{{471}, Company}, {{472}, Address}, {{473}, City}, {{474}, State}, {{475}, Zip}, {{476}, CityLine},
          {{477}, Phone1}, {{478}, Phone3}, {{479}, First}, {{480}, Last}, {{481}, Initial}, {{482}, NameFirstLast},
          {{483}, NameLastFirst}, {{484}, Email}}},
    };
    // The code part and the name part for each item. A new Item needs an entry here, because at()
    // below throws for one that is missing and the spec list could then not be built.
    static const std::map<Item, std::pair<const char *, const char *>> kItemNames = {
        {Company, {"Company", "Company"}},     {Branch, {"Branch", "Branch"}},
        {Address, {"Addr", "Address"}},       {CityLine, {"CityLine", "City Line"}},
        {Address3, {"Addr3", "2nd Address"}}, {CityLine3, {"CityLine3", "2nd City Line"}},
        {Phone1, {"Phone1", "Phone 1"}},      {Phone3, {"Phone3", "Phone 3"}},
        {Phone6, {"Phone6", "Phone 6"}},      {Phone7, {"Phone7", "Phone 7"}},
        {Phone8, {"Phone8", "Phone 8"}},      {Phone9, {"Phone9", "Phone 9"}},
        {NameFirstLast, {"Name", "Name"}},    {NameLastFirst, {"NameLF", "Name Last-First"}},
        {First, {"First", "First Name"}},     {Last, {"Last", "Last Name"}},
        {Initial, {"MI", "Initial"}},         {City, {"City", "City"}},
        {State, {"State", "State"}},          {Zip, {"Zip", "Zip"}},
        {Email, {"Email", "E-Mail"}},         {License, {"License", "License"}},
        {StateLicensed, {"LicState", "State Licensed"}}, {Nfip, {"NFIP", "NFIP Number"}},
    };
    for (const Party &p : parties)
        for (const auto &[indexes, item] : p.fields) {
            const auto &[codePart, namePart] = kItemNames.at(item);
            // Copied into locals so that the closure holds its own values: `parties` is a local
            // table that is gone when the function returns, while the closures live on.
            const Role role = p.role;
            const Item shown = item;
            const Value value = [role, shown](Source &s, const TReportField &) {
                Table *pb = roleRow(s, role);
                // A party that the phone book lacks shows empty text for its items.
                return pb ? partyText(*pb, shown) : QString();
            };
            // The letters are made here and the indexes added one at a time, because each index
            // can have its own kind. {206, 352} for the adjuster's address gives AdjAddr and
            // AdjAddrB, the second named "Adjuster Address (B)".
            int n = 0;
            for (int index : indexes) {
                const QString letter = n == 0 ? QString() : QString(QChar(u'A' + n));
                l.add({index}, p.group, QLatin1String(p.code) + QLatin1String(codePart) + letter,
                      QLatin1String(p.name) + QLatin1Char(' ') + QLatin1String(namePart)
                          + (n == 0 ? QString() : QStringLiteral(" (") + letter + QLatin1Char(')')),
                      value, TFieldValueType::Text, importedByIndex(index) ? 3 : 0);
                ++n;
            }
        }
}

using Figure = std::function<double(const EstimateFigures &)>;

// These function objects are set up at program start and copied into the specs. NamedFieldSpecs()
// must therefore not be called first from a static initialiser in another file, which could run
// before they exist.
const Figure kRcv = [](const EstimateFigures &e) { return e.figures.GrandRCV; };
// Adds both parts: GrandREC 300 and GrandNON 200 show 500.
const Figure kDepreciation = [](const EstimateFigures &e) { return e.figures.GrandREC + e.figures.GrandNON; };
const Figure kNonRecoverable = [](const EstimateFigures &e) { return e.figures.GrandNON; };
const Figure kAcv = [](const EstimateFigures &e) { return e.figures.GrandACV; };
const Figure kRecoverableClaimable = [](const EstimateFigures &e) { return e.figures.RecoverableHoldback; };
const Figure kOverLimit = [](const EstimateFigures &e) { return e.figures.OverLimit; };
// Has no floor at zero: an RCV of 400 with a deductible of 500 shows -100.
const Figure kRcvLessDeductible = [](const EstimateFigures &e) { return e.figures.GrandRCV - e.figures.Deductible; };
const Figure kNetClaim = [](const EstimateFigures &e) { return e.figures.NetClaim; };
const Figure kSalvage = [](const EstimateFigures &e) { return e.figures.Salvage; };
const Figure kDeductible = [](const EstimateFigures &e) { return e.figures.Deductible; };
const Figure kRemovalProtection = [](const EstimateFigures &e) { return e.removalProtection; };
// Shows the deductible from the coverage's terms, which need not equal the one applied in the
// figures.
const Figure kCoverageDeductible = [](const EstimateFigures &e) { return e.coverageDeductible; };
const Figure kCoverageLimit = [](const EstimateFigures &e) { return e.figures.CoverageLimit; };

void addEstimateFields(SpecList &l)
{
    struct Kind {
        int type, group;
        const char *code, *name;
        // RCV (two indexes), depreciation, ACV, recoverable claimable, over limit, RCV less
        // deductible, net claim, salvage, deductible, removal protection, coverage
        // deductible, coverage limit
        int rcv, rcv2, dep, acv, rec, over, rcvLess, net, salvage, ded, remProt, covDed, covLimit;
    };
    // The numbers are matched to the members purely by position and are plain ints, so two swapped
    // values compile without complaint and put a field under the wrong index.
    const Kind kinds[] = {
        {kBuilding, RfgBuilding, "Bld", "Building", 140, 198, 165, 169, 180, 183, 199, 143, 171, 174, 177, 340, 376},
        {kAps, RfgAps, "APS", "A.P.S.", 141, 200, 167, 168, 182, 185, 201, 144, 173, 176, 179, 341, 377},
        {kContents, RfgContents, "Cnt", "Contents", 142, 281, 166, 170, 181, 184, 282, 145, 172, 175, 178, 342, 378},
    };
    const auto code = [](const Kind &k, const char *item) { return QLatin1String(k.code) + QLatin1String(item); };
    const auto name = [](const Kind &k, const char *item) {
        return QLatin1String(k.name) + QLatin1Char(' ') + QLatin1String(item);
    };
    using T = TFieldValueType;
    // Each kind gives 13 specs from 12 calls, since the RCV call takes two indexes. For the
    // building these start with 140 as BldRCV and 198 as BldRCVB.
    for (const Kind &k : kinds) {
        l.add({k.rcv, k.rcv2}, k.group, code(k, "RCV"), name(k, "RCV Total"), estimateMoney(k.type, kRcv), T::Money);
        l.add({k.dep}, k.group, code(k, "Dep"), name(k, "Depreciation"), estimateMoney(k.type, kDepreciation), T::Money);
        l.add({k.acv}, k.group, code(k, "ACV"), name(k, "ACV Total"), estimateMoney(k.type, kAcv), T::Money);
        l.add({k.rec}, k.group, code(k, "RecDepClaim"), name(k, "Rec. Dep. Claimable"),
              estimateMoney(k.type, kRecoverableClaimable), T::Money);
        l.add({k.over}, k.group, code(k, "OverLimit"), name(k, "Amount Over Limit"),
              estimateMoney(k.type, kOverLimit), T::Money);
        l.add({k.rcvLess}, k.group, code(k, "RCVLessDed"), name(k, "RCV Less Deductible"),
              estimateMoney(k.type, kRcvLessDeductible), T::Money);
        l.add({k.net}, k.group, code(k, "NetClaim"), name(k, "Net Claim"), estimateMoney(k.type, kNetClaim), T::Money);
        l.add({k.salvage}, k.group, code(k, "Salvage"), name(k, "Salvage"), estimateMoney(k.type, kSalvage), T::Money);
        l.add({k.ded}, k.group, code(k, "Deductible"), name(k, "Deductible Applied"),
              estimateMoney(k.type, kDeductible), T::Money);
        l.add({k.remProt}, k.group, code(k, "RemProt"), name(k, "Removal Protection"),
              estimateMoney(k.type, kRemovalProtection), T::Money);
        // The coverage deductible and limit are kind 3 because the import writes them back; the
        // computed figures above keep the default kind 0.
        l.add({k.covDed}, k.group, code(k, "CovDed"), name(k, "Coverage Deductible"),
              estimateMoney(k.type, kCoverageDeductible), T::Money, 3);
        l.add({k.covLimit}, k.group, code(k, "CovLimit"), name(k, "Coverage Limit"),
              estimateMoney(k.type, kCoverageLimit), T::Money, 3);
    }
    l.add({392}, RfgContents, QStringLiteral("CntDTIDiff"), QStringLiteral("Contents DTI Difference"),
          estimateMoney(kContents, [](const EstimateFigures &e) { return e.dtiDiff; }), T::Money);

    // A.L.E. has fewer fields than the three kinds above, so it is added by hand instead of
    // through the table.
    l.add({186}, RfgAle, QStringLiteral("ALEACV"), QStringLiteral("A.L.E. ACV Total"), estimateMoney(kAle, kAcv), T::Money);
    l.add({187}, RfgAle, QStringLiteral("ALEDeductible"), QStringLiteral("A.L.E. Deductible Applied"),
          estimateMoney(kAle, kDeductible), T::Money);
    // Shows the non-recoverable part alone, where the depreciation fields of the other three types
    // add the recoverable part.
    l.add({188}, RfgAle, QStringLiteral("ALENonRecDep"), QStringLiteral("A.L.E. Non-Recoverable Dep."),
          estimateMoney(kAle, kNonRecoverable), T::Money);
    l.add({189}, RfgAle, QStringLiteral("ALERCV"), QStringLiteral("A.L.E. RCV Total"), estimateMoney(kAle, kRcv), T::Money);
    l.add({343}, RfgAle, QStringLiteral("ALECovDed"), QStringLiteral("A.L.E. Coverage Deductible"),
          estimateMoney(kAle, kCoverageDeductible), T::Money, 3);
    l.add({379}, RfgAle, QStringLiteral("ALECovLimit"), QStringLiteral("A.L.E. Coverage Limit"),
          estimateMoney(kAle, kCoverageLimit), T::Money, 3);
    // Without a coverage limit the net claim is the ACV less the deductible, never below 0.
    l.add({146}, RfgAle, QStringLiteral("ALENetClaim"), QStringLiteral("A.L.E. Net Claim"),
          estimateMoney(kAle,
                        [](const EstimateFigures &e) {
                            // A limit of 0 means that none is set. Then an ACV of 1200 with a
                            // deductible of 1000 gives 200, and an ACV of 800 gives 0 instead of
                            // -200. With a limit, the computed net claim is taken as it is.
                            if (e.figures.CoverageLimit != 0)
                                return e.figures.NetClaim;
                            return std::max(0.0, e.figures.GrandACV - e.figures.Deductible);
                        }),
          T::Money);

    // Pairs one figure with several types in the form that claimTotal() takes; the result can
    // still be extended with a type that needs another figure.
    const auto over = [](std::initializer_list<int> types, const Figure &f) {
        std::vector<std::pair<int, Figure>> parts;
        for (int t : types)
            parts.emplace_back(t, f);
        return parts;
    };
    l.add({283}, RfgClaimTotals, QStringLiteral("CBRCVLessDed"), QStringLiteral("Cnt+Bldg RCV Less Deductible"),
          claimTotal(over({kContents, kBuilding}, kRcvLessDeductible)), T::Money);
    l.add({284}, RfgClaimTotals, QStringLiteral("CBRCV"), QStringLiteral("Cnt+Bldg RCV Total"),
          claimTotal(over({kContents, kBuilding}, kRcv)), T::Money);
    l.add({285}, RfgClaimTotals, QStringLiteral("CBDeductible"), QStringLiteral("Cnt+Bldg Deductible Applied"),
          claimTotal(over({kContents, kBuilding}, kDeductible)), T::Money);
    auto gross = over({kBuilding, kContents, kAps}, kRcv);
    // A.L.E. enters the gross loss with its ACV while the other three enter with their RCV, so it
    // cannot go through the same call.
    gross.emplace_back(kAle, kAcv);
    l.add({485}, RfgClaimTotals, QStringLiteral("ClaimGrossLoss"), QStringLiteral("Claim Gross Loss"),
          claimTotal(gross), T::Money);
    // A.L.E. is left out here, in step with the gross loss, which takes it at ACV.
    l.add({486}, RfgClaimTotals, QStringLiteral("ClaimDep"), QStringLiteral("Claim Depreciation"),
          claimTotal(over({kBuilding, kContents, kAps}, kDepreciation)), T::Money);
    l.add({487}, RfgClaimTotals, QStringLiteral("ClaimACV"), QStringLiteral("Claim ACV Total"),
          claimTotal(over({kBuilding, kContents, kAps, kAle}, kAcv)), T::Money);
    l.add({488}, RfgClaimTotals, QStringLiteral("ClaimDeductible"), QStringLiteral("Claim Deductible Applied"),
          claimTotal(over({kBuilding, kContents, kAps, kAle}, kDeductible)), T::Money);
    l.add({489}, RfgClaimTotals, QStringLiteral("ClaimNetClaim"), QStringLiteral("Claim Net Claim"),
          claimTotal(over({kBuilding, kContents, kAps, kAle}, kNetClaim)), T::Money);
}

void addBillingFields(SpecList &l)
{
    using T = TFieldValueType;
    // The column named by the catalogue row, in its row.
    const Value column = [](Source &s, const TReportField &f) {
        // Row and column come from the catalogue row and not from the spec, so the values stored
        // in the table decide what is shown. A missing row gives zero money, a missing column
        // empty text.
        Table *t = nullptr;
        if (!billingRow(s, f.Record, t))
            return FormatMoneyText(0);
        const Field *field = t->findField(f.DatabaseField);
        return field ? FormatMoneyText(billingAmount(field)) : QString();
    };
    const auto sum = [](int rows, const char *c) -> Value {
        return [rows, c](Source &s, const TReportField &) {
            return FormatMoneyText(billingSum(s, rows, [c](Table &t) { return billingColumn(t, c); }));
        };
    };
    // Record picks the billing line, which lets the three balance fields share one function. A
    // line that does not exist shows zero money.
    const Value balance = [](Source &s, const TReportField &f) {
        Table *t = nullptr;
        return FormatMoneyText(billingRow(s, f.Record, t) ? billingBalance(*t) : 0);
    };
    // SpecList::add() has no parameters for the column and the record, so they are set on the
    // entry at the back. That is right only because a single index is passed and exactly one entry
    // was pushed.
    const auto add = [&l](int index, const char *code, const char *name, Value v, T type, const char *field = "",
                          int record = 0) {
        l.add({index}, RfgBilling, QLatin1String(code), QLatin1String(name), std::move(v), type);
        l.specs.back().databaseField = QLatin1String(field);
        l.specs.back().record = record;
    };
    add(147, "BillInvoiced", "Billed Invoiced (Line 1)", column, T::Money, "Invoiced", 0);
    add(164, "BillOwed", "Billed Owed (Line 1)", column, T::Money, "Owed", 0);
    // Counts at most the first three billing rows; a fourth row is not part of the total.
    add(152, "BillPaidTotal", "Billing Total Paid", sum(3, "Paid"), T::Money);
    add(154, "BillInvTotal", "Billing Total Invoiced", sum(2, "Invoiced"), T::Money);
    add(156, "BillOwedTotal", "Billing Total Owed", sum(3, "Owed"), T::Money);
    // Records 0, 1 and 2 stand for the lines that the names call 1, 2 and 3.
    add(160, "BillBalance1", "Billing Balance (Line 1)", balance, T::Money, "", 0);
    add(161, "BillBalance2", "Billing Balance (Line 2)", balance, T::Money, "", 1);
    add(162, "BillBalance3", "Billing Balance (Line 3)", balance, T::Money, "", 2);
    add(163, "BillBalTotal", "Billing Total Balance", [](Source &s, const TReportField &) {
        return FormatMoneyText(billingSum(s, 3, billingBalance));
    }, T::Money);
    // The row number is fixed inside the closure for the date fields, so the Record of their
    // catalogue rows has no effect.
    add(453, "BillOwedDate1", "Billing Owed Date (Line 1)", billingDate(0, "Owed Date"), T::Date);
    add(454, "BillPaidDate1", "Billing Paid Date (Line 1)", billingDate(0, "Paid Date"), T::Date);
    add(451, "BillOwedDate2", "Billing Owed Date (Line 2)", billingDate(1, "Owed Date"), T::Date);
    add(452, "BillPaidDate2", "Billing Paid Date (Line 2)", billingDate(1, "Paid Date"), T::Date);
    add(455, "BillOwedDateL", "Billing Owed Date (Last Line)", billingDate(-1, "Owed Date"), T::Date);
    add(456, "BillPaidDateL", "Billing Paid Date (Last Line)", billingDate(-1, "Paid Date"), T::Date);

    // The three diary fields read one stored scan, so the table is passed through once per claim
    // whichever of them comes first.
    l.add({264}, RfgDiary, QStringLiteral("DiaryNextDate"), QStringLiteral("Next Diary Due Date"),
          [](Source &s, const TReportField &) {
              const DiaryScan &d = diaryScan(s);
              // Guards the date, which is unset when no open entry is due today or later.
              return d.stopped ? DateToText(d.dueDate) : QString();
          }, T::Date);
    l.add({266}, RfgDiary, QStringLiteral("DiaryNextItem"), QStringLiteral("Next Diary Item"),
          [](Source &s, const TReportField &) { return diaryScan(s).description; });
    // Shows "0" and not empty text when there is no claim or nothing is open.
    l.add({267}, RfgDiary, QStringLiteral("DiaryOverdue"), QStringLiteral("Overdue Diary Items"),
          [](Source &s, const TReportField &) { return QString::number(diaryScan(s).overdue); }, T::Number);
}

void addStatementOfLossFields(SpecList &l)
{
    struct Block {
        int type, group;
        const char *code, *name;
    };
    // The order of the blocks fixes the index numbers below. Moving one, or putting a new one
    // anywhere but at the end, would renumber fields that catalogue rows already refer to.
    const Block blocks[] = {
        {kBuilding, RfgSolBuilding, "SOLBld", "SOL Bldg."},   {kAps, RfgSolAps, "SOLAPS", "SOL A.P.S."},
        {kContents, RfgSolContents, "SOLCnt", "SOL Contents"}, {kAle, RfgSolAle, "SOLALE", "SOL A.L.E."},
        {kSolOther, RfgSolOther, "SOLOth", "SOL Other"},
    };
    static const char *const kItems[][2] = {
        {"CovAmt", "Coverage Amount"}, {"CovDed", "Cov. Deductible"}, {"Replace", "Replacement"},
        {"VRCV", "Valuation RCV"},     {"VDep", "Valuation Dep."},    {"VACV", "Valuation ACV"},
        {"RCV", "RCV"},                {"Dep", "Depreciation"},       {"Rec", "Recoverable Dep."},
        {"Non", "Non-Rec. Dep."},      {"ACV", "ACV"},                {"Salvage", "Salvage"},
        {"Ded", "Deductible"},         {"RemProt", "Removal Prot."},  {"Payable", "Payable"},
        {"Excess", "Excess"},          {"Adv1", "Advance 1"},         {"AdvDate1", "Advance 1 Date"},
        {"Adv2", "Advance 2"},         {"AdvDate2", "Advance 2 Date"}, {"PayNow", "Payable Now"},
    };
    // The index is 490 + 21 * block + position, so the building takes 490 to 510 and the last
    // block 574 to 594. SOL Contents Payable, block 2 and position 14, is 490 + 42 + 14 = 546.
    int index = 490;
    for (const Block &b : blocks)
        for (int position = 0; position < 21; ++position, ++index) {
            const int type = b.type;
            // Describes what statementOfLoss() gives for the position: plain text at 2, dates at
            // 17 and 19, money elsewhere.
            const TFieldValueType t = position == 2                      ? TFieldValueType::Text
                                      : position == 17 || position == 19 ? TFieldValueType::Date
                                                                         : TFieldValueType::Money;
            l.add({index}, b.group, QLatin1String(b.code) + QLatin1String(kItems[position][0]),
                  QLatin1String(b.name) + QLatin1Char(' ') + QLatin1String(kItems[position][1]),
                  [type, position](Source &s, const TReportField &) { return statementOfLoss(s, type, position); }, t);
        }
}

} // namespace

const std::vector<TNamedFieldSpec> &NamedFieldSpecs()
{
    // Built on the first call and constant from then on, which is what lets FindNamedFieldSpec()
    // keep pointers to the elements.
    static const std::vector<TNamedFieldSpec> specs = [] {
        SpecList l;
        addClaimRowFields(l);
        addPhoneBookFields(l);
        addEstimateFields(l);
        addBillingFields(l);
        addStatementOfLossFields(l);
        // The explicit move is needed because a member of a local object is not moved on return by
        // itself; without it the whole list would be copied.
        return std::move(l.specs);
    }();
    return specs;
}

const TNamedFieldSpec *FindNamedFieldSpec(int index)
{
    static const std::unordered_map<int, const TNamedFieldSpec *> byIndex = [] {
        std::unordered_map<int, const TNamedFieldSpec *> m;
        // emplace() keeps the first entry for an index. A second spec with a number already in use
        // would stay in the list but could not be reached through this lookup.
        for (const TNamedFieldSpec &s : NamedFieldSpecs())
            m.emplace(s.index, &s);
        return m;
    }();
    const auto found = byIndex.find(index);
    // Null tells the caller that the index has no named field; GetNamedFieldValue() turns that
    // into the "error" text. The pointers stay valid until the program ends.
    return found == byIndex.end() ? nullptr : found->second;
}
