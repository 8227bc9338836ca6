/*
 * Creates the tables through which claims are exchanged and writes an imported row into a claim.
 * The catalogue Rptfield.db drives both: it names the columns and says, by FieldKind, where each
 * value belongs. ApplyImportedClaimFields walks the row, looks up each filled field and hands it
 * to the claim record, a row of another claim table or a special handler; the billing dates follow
 * last. The claim dataset is written but never posted here, while the other tables are opened,
 * posted and closed around each change. The safe operations return true on failure, which ends the
 * import.
 */
#include "exchange/SetData.h"

#include "appcore/Edition.h"
#include "appcore/NewDocumentRecords.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "reports/ReportFields.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>

#include <set>

using orv::db::DataSet;
using orv::db::FieldDef;
using orv::db::FieldType;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// Returns the catalogue open and ordered by FieldCode, the index that findKey needs to look up an
// import column by its name. The caller closes it.
std::unique_ptr<Table> openCatalogue()
{
    auto catalogue = std::make_unique<Table>(GetAliasDir(QLatin1String(kDataRootAlias)), QStringLiteral("Rptfield.db"));
    AbortIfFailed(SafeOpen(catalogue.get(), kMsgId));
    catalogue->setIndexName(QStringLiteral("FieldCode"));
    return catalogue;
}

// A column of an interchange table is a plain field name: letters, digits and "_",
// beginning with a letter or "_". Nothing else of a catalogue row reaches the table.
bool isPlainFieldName(const QString &code)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return plain.match(code).hasMatch();
}

// Builds one column per catalogue row that the current edition offers and whose FieldKind is
// neither excluded value. A bad or repeated field code stops the whole creation, so no partial
// table is made. The catalogue is closed before each throw.
void createInterchangeTable(const QString &folder, const QString &tableName, int excluded1, int excluded2, bool claimId)
{
    auto catalogue = openCatalogue();
    const QString editionFlag = CurrentEdition() == Edition::Contractor ? QStringLiteral("InContents") : QStringLiteral("InKVW");
    catalogue->setFilter(QStringLiteral("(%1 = true) and (FieldKind <> %2) and (FieldKind <> %3)")
                             .arg(editionFlag)
                             .arg(excluded1)
                             .arg(excluded2));
    catalogue->setFiltered(true);
    orv::db::TableDef def;
    for (catalogue->first(); !catalogue->eof(); catalogue->next()) {
        FieldDef f;
        f.name = catalogue->fieldByName(QStringLiteral("FieldCode"))->asString().trimmed();
        if (!isPlainFieldName(f.name)) {
            SafeClose(catalogue.get(), kMsgId);
            throw orv::EDatabaseError(QStringLiteral("The report field code \"") + f.name
                                      + QStringLiteral("\" is not a valid field name."));
        }
        const QString type = catalogue->fieldByName(QStringLiteral("DatabaseFieldType"))->asString();
        if (type == QLatin1String("Currency")) {
            f.type = FieldType::Money;
        } else if (type == QLatin1String("Number")) {
            f.type = FieldType::Number;
        } else if (type == QLatin1String("Memo")) {
            f.type = FieldType::Memo;
            f.size = 1;
        } else if (type == QLatin1String("Date")) {
            f.type = FieldType::Date;
        } else {
            // Any type not named above becomes a character field, so an unknown type in the
            // catalogue still yields a column.
            f.type = FieldType::Alpha;
            // A character field holds 1 to 255 characters.
            f.size = std::clamp(catalogue->fieldByName(QStringLiteral("DatabaseFieldSize"))->asInteger(), 1, 255);
        }
        if (def.fieldIndex(f.name) >= 0) {
            SafeClose(catalogue.get(), kMsgId);
            throw orv::EDatabaseError(QStringLiteral("The report field code \"") + f.name + QStringLiteral("\" is used twice."));
        }
        def.fields << f;
    }
    SafeClose(catalogue.get(), kMsgId);
    // Only the export table carries this number column, placed after the catalogue's columns.
    if (claimId) {
        FieldDef f;
        f.name = QStringLiteral("claimid");
        f.type = FieldType::Number;
        def.fields << f;
    }
    if (def.fields.isEmpty())
        throw orv::EDatabaseError(QStringLiteral("The report field catalogue offers no field to exchange."));
    orv::db::createTable(folder, tableName, def);
}

bool isOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Both ends belong to the range.
bool inRange(int value, int from, int to)
{
    return value >= from && value <= to;
}

// The phone-book role that a special field addresses; empty for none.
QString phoneBookRole(int index)
{
    if (isOneOf(index, {52, 222, 224, 225, 228}) || inRange(index, 443, 449))
        return QStringLiteral("Agent = true");
    if (isOneOf(index, {69, 202, 204, 205, 227, 441}) || inRange(index, 396, 401))
        return QStringLiteral("Carrier = true");
    if (isOneOf(index, {311, 313, 314, 327}) || inRange(index, 385, 387))
        return QStringLiteral("(Mortgagee = true) and (MTIndex = -7)");
    if (isOneOf(index, {317, 319, 320, 328}) || inRange(index, 382, 384))
        return QStringLiteral("(Mortgagee = true) and (MTIndex = -8)");
    if (index == 442)
        return QStringLiteral("Adjuster = true");
    return QString();
}

// Where one phone-book value goes: a field of the claim, a field of the role's entry, or both.
// With phone set, the text passes through FormatPhoneField before either write.
struct EntryWrite {
    const char *claimField; // nullptr: the entry only
    const char *entryField; // nullptr: nothing written
    bool phone;
};

// Index 204, for example, writes the formatted number to CarrierPhone in the claim and to "Phone
// 1" of the carrier's entry, while 202 touches only "Address 2" of that entry.
EntryWrite entryWrite(int index)
{
    if (index == 69) return {"Carrier", "Company", false};
    if (isOneOf(index, {202, 222, 311, 317})) return {nullptr, "Address 2", false};
    if (index == 204) return {"CarrierPhone", "Phone 1", true};
    if (index == 224) return {"AgencyPhone", "Phone 1", true};
    if (isOneOf(index, {205, 225, 314, 320})) return {nullptr, "Phone 3", true};
    if (isOneOf(index, {313, 319})) return {nullptr, "Phone 1", true};
    if (index == 227) return {"CarrierBranch", "Branch", false};
    if (index == 327) return {"Mortgagee1", "Company", false};
    if (index == 328) return {"Mortgagee2", "Company", false};
    if (isOneOf(index, {382, 385, 399, 443})) return {nullptr, "City 2", false};
    if (isOneOf(index, {383, 386, 400, 444})) return {nullptr, "State 2", false};
    if (isOneOf(index, {384, 387, 401, 445})) return {nullptr, "Zip 2", false};
    if (isOneOf(index, {396, 447})) return {nullptr, "First Name", false};
    if (isOneOf(index, {397, 446})) return {nullptr, "Last Name", false};
    if (index == 398 || index == 448) return {nullptr, "MI", false};
    if (isOneOf(index, {441, 442, 449})) return {nullptr, "Email", false};
    return {nullptr, nullptr, false};
}

// For values that may be dropped: a field the table does not have is passed over, and a value it
// will not take does not stop the import.
void setIgnoringFailures(DataSet *table, const QString &field, const QVariant &value)
{
    orv::IgnoringFailures([&] {
        if (orv::db::Field *f = table->findField(field))
            f->setValue(value);
    });
}

// Opens `file` of the claim folder on row `record` (0 = first) in edit state.
std::unique_ptr<Table> editRow(const QString &claimDir, const QString &file, int record)
{
    auto table = std::make_unique<Table>(claimDir, file);
    AbortIfFailed(SafeOpen(table.get(), kMsgId));
    table->first();
    table->moveBy(record);
    if (SafeEdit(table.get(), kMsgId)) {
        SafeClose(table.get(), kMsgId);
        orv::SilentAbort();
    }
    return table;
}

// The result of the post is kept until the table is closed, so a failed post does not leave it
// open.
void postAndClose(Table *table)
{
    const bool failed = SafePost(table, kMsgId);
    SafeClose(table, kMsgId);
    AbortIfFailed(failed);
}

} // namespace

// Leaves out the kinds 0 and 5, so fields of kind 4 can be imported although the export table does
// not have them.
void CreateClaimImportTable(const QString &folder, const QString &tableName)
{
    createInterchangeTable(folder, tableName, 0, 5, false);
}

// Leaves out the kinds 4 and 5 and adds claimid; fields of kind 0 appear here but not in the
// import table.
void CreateClaimExportTable(const QString &folder, const QString &tableName)
{
    createInterchangeTable(folder, tableName, 4, 5, true);
}

// Brings a number to the 14-character form "(212) 555-1234", choosing by length alone; the
// characters themselves are not checked. An unlisted length, including empty text, gives the blank
// mask.
QString FormatPhoneField(const QString &text)
{
    // Positions count from 1 and include both ends, so at(4, 7) of "5551234" is "1234".
    const auto at = [&text](int from, int to) { return text.mid(from - 1, to - from + 1); };
    switch (text.size()) {
    case 7: return QStringLiteral("(   ) ") + at(1, 3) + QLatin1Char('-') + at(4, 7);
    case 8: return QStringLiteral("(   ) ") + text;
    case 10: return QLatin1Char('(') + at(1, 3) + QStringLiteral(") ") + at(4, 6) + QLatin1Char('-') + at(7, 10);
    // Twelve characters are either "(212)5551234" or "212-555-1234"; the opening bracket tells
    // them apart, and the second form skips its separators at positions 4 and 8.
    case 12:
        if (text.startsWith(QLatin1Char('(')))
            return at(1, 5) + QLatin1Char(' ') + at(6, 8) + QLatin1Char('-') + at(9, 12);
        return QLatin1Char('(') + at(1, 3) + QStringLiteral(") ") + at(5, 7) + QLatin1Char('-') + at(9, 12);
    // This is "(212)555-1234", which lacks only the blank after the bracket; position 9 is the
    // dash.
    case 13: return at(1, 5) + QLatin1Char(' ') + at(6, 8) + QLatin1Char('-') + at(10, 13);
    case 14: return text;
    default: return QStringLiteral("(   )    -    ");
    }
}

// Puts colons into a bare time: "930" becomes "9:30", "1430" becomes "14:30" and "143005" becomes
// "14:30:05". Text that has a colon is kept as it is, and one or two characters give an empty
// result.
QString FormatTimeText(const QString &text)
{
    if (text.contains(QLatin1Char(':')))
        return text;
    if (text.size() == 3)
        return text.left(1) + QLatin1Char(':') + text.mid(1, 2);
    if (text.size() == 4)
        return text.left(2) + QLatin1Char(':') + text.mid(2, 2);
    if (text.size() > 4)
        return text.left(2) + QLatin1Char(':') + text.mid(2, 2) + QLatin1Char(':') + text.mid(4);
    return QString();
}

// Changes value in place, before it is stored in a typed field. Types other than Money pass
// untouched, apart from the one date field below.
void CleanImportedValue(const QString &fieldName, FieldType type, QString &value, bool dateConversion)
{
    if (type == FieldType::Money) {
        value.remove(QLatin1Char('$'));
        // A bracketed amount is negative: "$(1,234.50)" ends up as "-1234.50".
        value.replace(QLatin1Char('('), QLatin1Char('-'));
        value.remove(QLatin1Char(')'));
        value.remove(QLatin1Char(','));
    }
    // Reorders month, day and year to year first, so "03/15/2024" becomes "20240315". The
    // positions are fixed, so the text needs two-digit months and days.
    if (dateConversion && fieldName.toUpper() == QLatin1String("DASSIGNED"))
        value = value.mid(6, 4) + value.mid(0, 2) + value.mid(3, 2);
}

// Writes one value to the claim record. Phone numbers and the time of loss are reformatted and
// fail silently; for other fields a failure is shown as a warning and the import goes on with the
// next field.
void ApplyImportedClaimField(DataSet *claims, const QString &databaseField, const QVariant &value)
{
    static const std::set<QString> phones = {
        QStringLiteral("PRIMARY INS HOME PHONE"),   QStringLiteral("PRIMARY INS WORK PHONE"),   QStringLiteral("PRIMARY INS FAX"),
        QStringLiteral("SECONDARY INS HOME PHONE"), QStringLiteral("SECONDARY INS WORK PHONE"), QStringLiteral("SECONDARY INS FAX"),
        QStringLiteral("OTHER INS HOME PHONE"),     QStringLiteral("OTHER INS WORK PHONE"),     QStringLiteral("OTHER INS FAX")};
    // The set holds upper-case names, so the lookup ignores the case used in the catalogue.
    const QString upper = databaseField.toUpper();
    if (phones.count(upper)) {
        setIgnoringFailures(claims, databaseField, FormatPhoneField(value.toString()));
        return;
    }
    if (upper == QLatin1String("TIMEOFLOSS")) {
        setIgnoringFailures(claims, databaseField, FormatTimeText(value.toString()));
        return;
    }
    try {
        claims->fieldByName(databaseField)->setValue(value);
    } catch (const orv::Exception &e) {
        orv::Messages().messageDlg(e.message(), orv::MsgDlgType::Warning, orv::mbOK);
    }
}

// Opens, posts and closes the table for this single value, so several fields of one row are stored
// one after another. The record number counts from 0.
void ApplyImportedTableRecordField(const QString &claimDir, const QString &table, int record, const QString &databaseField,
                                   const QVariant &value)
{
    auto t = editRow(claimDir, table, record);
    setIgnoringFailures(t.get(), databaseField, value);
    postAndClose(t.get());
}

// Handles values that need more than a plain field write, chosen by index. Phone-book indexes come
// first; the switch and the coverage ranges take the rest, and an unknown index does nothing.
void ApplyImportedSpecialField(DataSet *claims, int index, int record, const QString &value)
{
    const QString claimDir = GetClaimDirOf(claims);
    const QString role = phoneBookRole(index);
    if (!role.isEmpty()) {
        const EntryWrite w = entryWrite(index);
        const QString text = w.phone ? FormatPhoneField(value) : value;
        // The claim's copy is written before the phone book is opened, so it is set even when no
        // entry of the role exists.
        if (w.claimField)
            setIgnoringFailures(claims, QLatin1String(w.claimField), text);
        Table book(claimDir, QStringLiteral("LocalPB.db"));
        AbortIfFailed(SafeOpen(&book, kMsgId));
        // The filter leaves only entries of the role, and the first of them receives the value.
        book.setFilter(role);
        book.setFiltered(true);
        book.first();
        // A phone book without an entry of the role keeps the value in the claim only.
        if (book.isEmpty()) {
            SafeClose(&book, kMsgId);
            return;
        }
        if (SafeEdit(&book, kMsgId)) {
            SafeClose(&book, kMsgId);
            orv::SilentAbort();
        }
        if (w.entryField)
            setIgnoringFailures(&book, QLatin1String(w.entryField), text);
        postAndClose(&book);
        return;
    }
    switch (index) {
    case 245: setIgnoringFailures(claims, QStringLiteral("Primary Ins Street"), value); return;
    case 250: setIgnoringFailures(claims, QStringLiteral("Secondary Ins Street"), value); return;
    case 256: setIgnoringFailures(claims, QStringLiteral("Other Ins Street"), value); return;
    // Each import of this field adds a new notebook page instead of changing an existing one. The
    // table is ensured first, as it is opened straight afterwards.
    case 393: {
        EnsureNotebookTable(claimDir);
        Table books(claimDir, QStringLiteral("Books.db"));
        AbortIfFailed(SafeOpen(&books, kMsgId));
        if (SafeAppend(&books, kMsgId)) {
            SafeClose(&books, kMsgId);
            orv::SilentAbort();
        }
        books.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Import Information"));
        books.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(GetClaimAutoInc(12));
        books.fieldByName(QStringLiteral("BookData"))->setAsString(value);
        postAndClose(&books);
        return;
    }
    case 394: orv::IniFile(QDir(claimDir).filePath(QStringLiteral("CovStatus.dat"))).writeString(QStringLiteral("Coverage"), QStringLiteral("Status"), value); return;
    default: break;
    }
    // Indexes 340 to 343 set the deductible and 376 to 379 the limit; record picks the coverage
    // row. Text that is not a plain number, such as "n/a", leaves the amount as it was.
    if (inRange(index, 340, 343) || inRange(index, 376, 379)) {
        auto coverage = editRow(claimDir, QStringLiteral("Coverage.db"), record);
        bool ok = false;
        const double amount = value.trimmed().toDouble(&ok);
        if (ok)
            setIgnoringFailures(coverage.get(), index <= 343 ? QStringLiteral("DeductibleAmount") : QStringLiteral("LimitAmount"), amount);
        postAndClose(coverage.get());
    }
}

// Fills the dates of the first three billing rows from the claim's invoice date, so DInvoiced has
// to be in the claim already.
void ApplyImportedBilling(DataSet *claims)
{
    const QString claimDir = GetClaimDirOf(claims);
    const QDate invoiced = claims->fieldByName(QStringLiteral("DInvoiced"))->value().toDate();
    // A preference of 30 puts the due date 30 days after the invoice date. Without a valid invoice
    // date the result is a null value, which is written in place of a date.
    auto due = [&invoiced](const char *key) {
        return invoiced.isValid() ? QVariant(invoiced.addDays(ReadUserPrefInt(QLatin1String(key), 0))) : QVariant();
    };
    Table bill(claimDir, QStringLiteral("MtBill.db"));
    AbortIfFailed(SafeOpen(&bill, kMsgId));
    bill.first();
    const char *const keys[] = {"R-Serv-Due", "R-Exp-Due", "R-Ret-Due"};
    // The keys are matched to rows by position, so this relies on the order of rows in MtBill.db.
    // A shorter table ends the loop early.
    for (int row = 0; row < 3 && !bill.eof(); ++row) {
        if (SafeEdit(&bill, kMsgId)) {
            SafeClose(&bill, kMsgId);
            orv::SilentAbort();
        }
        // Only the first two rows take over the owed amount as invoiced; the third gets just its
        // due date.
        if (row < 2) {
            setIgnoringFailures(&bill, QStringLiteral("invoiced"), bill.fieldByName(QStringLiteral("Owed"))->value());
            setIgnoringFailures(&bill, QStringLiteral("invoiced Date"), invoiced.isValid() ? QVariant(invoiced) : QVariant());
        }
        setIgnoringFailures(&bill, QStringLiteral("owed Date"), due(keys[row]));
        if (SafePost(&bill, kMsgId)) {
            SafeClose(&bill, kMsgId);
            orv::SilentAbort();
        }
        bill.next();
    }
    SafeClose(&bill, kMsgId);
}

// Applies the current row of imported; moving through its rows is left to the caller.
void ApplyImportedClaimFields(DataSet *claims, DataSet *imported)
{
    auto catalogue = openCatalogue();
    const QString claimDir = GetClaimDirOf(claims);
    bool billing = false;
    try {
        for (orv::db::Field *field : imported->fieldList()) {
            // Blank columns are skipped, so an import with gaps does not wipe values the claim
            // already has.
            if (field->isCalculated() || field->isNull() || field->asString().isEmpty())
                continue;
            // A column the catalogue does not know is ignored. A successful lookup also places the
            // catalogue on the row that the reads below depend on.
            if (!catalogue->findKey({field->fieldName()}))
                continue;
            const int kind = catalogue->fieldByName(QStringLiteral("FieldKind"))->asInteger();
            const TReportField rf = ReadReportField(catalogue.get());
            // One filled field of group 6 is enough to have the billing rows updated.
            if (catalogue->fieldByName(QStringLiteral("QWTGroup"))->asInteger() == 6)
                billing = true;
            switch (kind) {
            case 1: ApplyImportedClaimField(claims, rf.DatabaseField, field->value()); break;
            case 2: ApplyImportedTableRecordField(claimDir, rf.Table, rf.Record, rf.DatabaseField, field->value()); break;
            case 3:
            case 4:
            case 5: ApplyImportedSpecialField(claims, rf.UniqueIndex, rf.Record, field->asString()); break;
            default: break;
            }
        }
    } catch (...) {
        // The catalogue is closed before the exception goes on to the caller.
        SafeClose(catalogue.get(), kMsgId);
        throw;
    }
    SafeClose(catalogue.get(), kMsgId);
    // Billing waits until the loop is over because it reads DInvoiced, which may itself be among
    // the imported fields.
    if (billing)
        ApplyImportedBilling(claims);
}
