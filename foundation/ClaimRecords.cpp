/*
 * Reads and changes the records of a claim: its phone book, invoice rates, claims row, estimates,
 * diary and coverages, and the macros of the data root. The open claim is reached through
 * GetClaimDir and the shared FolderTable; other tables are opened for the length of one call.
 * Tables that a routine opens for writing go through the Safe* calls, and AbortIfFailed ends the
 * routine at the first failed step. The party slots tie phone-book roles to claims fields:
 * AssignContactToClaim fills the role's row from a contact, then WriteClaimPartyFields mirrors it
 * into FolderTable. WriteClaimPartyFields, CopyContactToPartyRow and CopyFirstEstimateSettings
 * only set fields, so starting the edit and posting stay with their callers.
 */
#include "foundation/ClaimRecords.h"

#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HigherServices.h"
#include "foundation/SafeOps.h"
#include "foundation/StringTable.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>

using orv::db::DataSet;
using orv::db::Field;
using orv::db::FieldType;
using orv::db::Table;

namespace {

// Handed to every Safe* call below, so a failed table operation is reported under the same message
// whichever routine it happens in.
constexpr int kMsgId = SGeneralDatabaseException;

const QString kPhoneBook = QStringLiteral("LOCALPB.DB");

// The seven role flags of a phone-book row.
const QStringList &roleFlags()
{
    static const QStringList flags = {QStringLiteral("Carrier"), QStringLiteral("AdjCompany"),
                                      QStringLiteral("Adjuster"), QStringLiteral("Agent"),
                                      QStringLiteral("Contractor"), QStringLiteral("Other"),
                                      QStringLiteral("MT Bool")};
    return flags;
}

// The rates kept both on the adjuster's phone-book row and on the invoice.
const QStringList &rateFields()
{
    // Both tables must have a field under each of these names, spelled exactly so: ratesDiffer and
    // copyRates use the one name on either side.
    static const QStringList fields = {QStringLiteral("Commision"), QStringLiteral("Hourly"),
                                       QStringLiteral("Photo"),     QStringLiteral("Mileage"),
                                       QStringLiteral("Expense"),   QStringLiteral("Retainage")};
    return fields;
}

// The open claim's folder; a routine on the claim's tables cannot run without one.
QString claimDir()
{
    const QString dir = GetClaimDir();
    if (dir.isEmpty())
        throw orv::EDatabaseError(QStringLiteral("No claim is open"));
    return dir;
}

// Never returns, which lets openPhoneBookEntry end on this call without a return value.
[[noreturn]] void invalidRole(const QString &role)
{
    throw orv::Exception(QStringLiteral("Invalid Phone Book Field - ") + role);
}

// The phone book's Boolean field `role`: its name as the table spells it. Filters are built
// from this name, never from the caller's text.
QString roleFieldName(const DataSet &phoneBook, const QString &role)
{
    // The name must belong to a stored Boolean field; an unknown, calculated or differently typed
    // field is refused before it can be read as a role flag.
    const Field *f = phoneBook.findField(role);
    if (!f || f->isCalculated() || f->dataType() != FieldType::Logical)
        invalidRole(role);
    return f->fieldName();
}

// "Adjuster" gives "[Adjuster] = TRUE". The brackets are needed for names with a space, such as
// "MT Bool".
QString roleFilter(const QString &fieldName)
{
    return QLatin1Char('[') + fieldName + QStringLiteral("] = TRUE");
}

// The claim row's field, or null without an open claim table or such a field.
Field *claimField(const QString &name)
{
    return FolderTable && FolderTable->active() ? FolderTable->findField(name) : nullptr;
}

// Any value but 0 in "Billed" counts as billed. Without an open claim table or such a field the
// answer is false, and the rate routines then give no warning.
bool claimBilled()
{
    const Field *billed = claimField(QStringLiteral("Billed"));
    return billed && billed->asFloat() != 0;
}

// Opens the claim's phone book read-only and returns it standing on the first row that passes the
// filter and has the role's flag set. The caller owns the table, and closing it ends the access to
// the row. `filter` may be null or empty for no filter; the role is tested row by row and does not
// become part of the filter.
std::unique_ptr<Table> openPhoneBookEntry(const QString &role, const QString *filter)
{
    auto table = std::make_unique<Table>(claimDir(), kPhoneBook);
    table->setReadOnly(true);
    table->open();
    const QString name = roleFieldName(*table, role);
    if (filter && !filter->isEmpty()) {
        table->setFilter(*filter);
        table->setFiltered(true);
    }
    const Field *flag = table->fieldByName(name);
    for (table->first(); !table->eof(); table->next())
        if (flag->asBoolean())
            return table;
    // No row has the role: the same exception as for an unknown role field, so callers cannot tell
    // the two apart by its type or text.
    invalidRole(role);
}


// The claim's phone book filtered on its adjuster rows, and the claim's invoice; both open.
struct RateTables {
    // claimDir throws here when no claim is open, before either table has been touched.
    Table phoneBook{claimDir(), kPhoneBook};
    Table invoice{claimDir(), QStringLiteral("MTINV.DB")};

    // The filter is set before the open, so first() lands on the first adjuster row. Either table
    // may still be empty afterwards; the users of this struct test isEmpty themselves.
    RateTables()
    {
        phoneBook.setFilter(roleFilter(QStringLiteral("Adjuster")));
        phoneBook.setFiltered(true);
        AbortIfFailed(SafeOpen(&phoneBook, kMsgId));
        AbortIfFailed(SafeOpen(&invoice, kMsgId));
        phoneBook.first();
        invoice.first();
    }
    // Compares the current rows of both tables by the text of each field, not by numeric value. It
    // must run before copyRates, after which there is no difference left to find.
    bool ratesDiffer() const
    {
        for (const QString &rate : rateFields())
            if (phoneBook.fieldByName(rate)->asString() != invoice.fieldByName(rate)->asString())
                return true;
        return false;
    }
    // `to` must already be in edit or append mode; the caller posts it.
    static void copyRates(const DataSet &from, DataSet &to)
    {
        for (const QString &rate : rateFields())
            to.fieldByName(rate)->setValue(from.fieldByName(rate)->value());
    }
};

// Stored values of the invoice's "From" and "To" by the report preferences "R-From" and
// "R-To"; an unknown or missing preference leaves the field empty.
QString invoicePartyText(const QString &pref, const char *const (&texts)[3])
{
    // The preference is an index kept as text. With the "From" texts, "1" gives "Adjusting
    // Company"; "3" is out of range and the default "None" is no number, so both give an empty
    // string.
    bool ok = false;
    const int n = ReadUserPrefString(pref, QStringLiteral("None")).toInt(&ok);
    return ok && n >= 0 && n < 3 ? QLatin1String(texts[n]) : QString();
}

// Sets the version stamp on the claim row; the caller's pending edit stays pending.
void stampClaimRow(const std::function<void(DataSet &)> &stamp)
{
    if (!FolderTable || !FolderTable->active())
        return;
    // When someone is already editing the row, the stamp joins that edit and is posted or
    // cancelled with it. Otherwise the edit is begun and posted here. Posting in the first case
    // would save changes the user has not confirmed.
    const bool wasEditing = IsInEditMode(FolderTable);
    try {
        if (!wasEditing)
            FolderTable->edit();
        stamp(*FolderTable);
        if (!wasEditing)
            FolderTable->post();
    } catch (const orv::Exception &) {
        // The stamp only helps the data warehouse; a claim row that cannot take it now
        // takes it at the next change.
        if (!wasEditing && IsInEditMode(FolderTable)) {
            // Cancels only an edit that was begun here, so the shared row is not left in edit
            // mode. An error from the cancel is dropped as well, as a failed stamp must not stop
            // the caller's work.
            try {
                FolderTable->cancel();
            } catch (const orv::Exception &) {
            }
        }
    }
}

// The row must be in edit mode already, and posting is left to the caller; this lets the shared
// claim row and a separately opened claims table be stamped alike.
void stampServerVersion(DataSet &claims, int serverClaimId, int version)
{
    claims.fieldByName(QStringLiteral("SRVClaimID"))->setAsInteger(serverClaimId);
    claims.fieldByName(QStringLiteral("CLVersion"))->setAsInteger(version);
    claims.fieldByName(QStringLiteral("CLVerDate"))->setAsDate(QDate::currentDate());
}

// The filter of the estimates of `kind`'s group.
QString estimateGroupFilter(int kind)
{
    // Kind 9 is a group of its own: "(EstimateType = 9)". Every other kind, even one that is
    // neither 2 nor 8, gets "(EstimateType = 2) or (EstimateType = 8)".
    const QString open = QStringLiteral("(EstimateType = ");
    const QString close = QStringLiteral(")");
    if (kind == 9)
        return open + QString::number(9) + close;
    return open + QString::number(2) + close + QStringLiteral(" or ") + open + QString::number(8) + close;
}

// A second view of `estimates` on the estimates of `kind`'s group, in the same order,
// positioned on the first of them.
std::unique_ptr<Table> openEstimateGroup(const Table &estimates, int kind)
{
    // A table object of its own, so that the filter and the move to the first row do not disturb
    // the position, filter or pending edit of the caller's table.
    auto group = std::make_unique<Table>(estimates.databaseName(), estimates.tableName());
    group->setIndexName(estimates.indexName());
    group->setFilter(estimateGroupFilter(kind));
    group->setFiltered(true);
    AbortIfFailed(SafeOpen(group.get(), kMsgId));
    group->first();
    return group;
}

// Looks only at the row the group stands on, its first. With estimates 4 and 7 in that order, the
// answer is true for 7 and false for 4, although 4 is not alone. An empty group gives false.
bool isOtherEstimate(Table &group, int estimateId)
{
    return !group.isEmpty() && group.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() != estimateId;
}

QString today()
{
    return orv::db::valueToString(QDate::currentDate(), FieldType::Date);
}

// The claim date that a diary "Start Day" text stands for; empty when it names none.
QString diaryStartField(const QString &startDay)
{
    // Pairs string-table texts with claims fields. The diary text must equal the loaded string
    // exactly; any other text gives an empty name, and RecalcDiaryDueDates then keeps the stored
    // start date.
    static const struct {
        int textId;
        const char *field;
    } days[] = {
        {15036, "DateofLoss"}, {15037, "DReceived"},  {15038, "DAssigned"},
        {15039, "DContacted"}, {15040, "DInspected"}, {15041, "DClosed"},
    };
    for (const auto &d : days)
        if (startDay == LoadStr(d.textId))
            return QLatin1String(d.field);
    return QString();
}

} // namespace

// Text that begins with the blank mark counts as blank whatever follows it. The empty test must
// come first, since front() may not be called on an empty string.
bool IsPhoneBookBlank(const QString &text)
{
    return text.isEmpty() || text.front() == QChar(kPhoneBookBlankMark);
}

// ---------------------------------------------------------------- phone book

std::unique_ptr<Table> OpenClaimPhoneBookEntry(const QString &role)
{
    return openPhoneBookEntry(role, nullptr);
}

// An empty filter behaves like OpenClaimPhoneBookEntry. With a filter, the role's first row among
// those that pass is taken, and the exception is thrown when none passes.
std::unique_ptr<Table> OpenFilteredClaimPhoneBookEntry(const QString &role, const QString &filter)
{
    return openPhoneBookEntry(role, &filter);
}

// Opens the phone book anew on each call. To read several fields of one entry, open it once and
// use GetPhoneBookEntryField on it.
QString GetClaimPhoneBookField(const QString &role, const QString &fieldName, int line)
{
    return GetPhoneBookEntryField(*OpenClaimPhoneBookEntry(role), fieldName, line);
}

QString GetFilteredClaimPhoneBookField(const QString &role, const QString &filter, const QString &fieldName, int line)
{
    return GetPhoneBookEntryField(*OpenFilteredClaimPhoneBookEntry(role, filter), fieldName, line);
}

// The temporary table lives until the whole expression is done, so the field is still valid while
// its lines are counted.
int GetClaimPhoneBookLineCount(const QString &role, const QString &fieldName)
{
    return GetFieldLineCount(OpenClaimPhoneBookEntry(role)->fieldByName(fieldName));
}

QString GetClaimPhoneBookName(const QString &role)
{
    return GetPhoneBookEntryName(*OpenClaimPhoneBookEntry(role));
}

QString GetPhoneBookEntryField(const DataSet &entry, const QString &fieldName, int line)
{
    // The blank test applies to the requested line alone, not to the field as a whole.
    const QString text = GetFieldLine(entry.fieldByName(fieldName), line);
    return IsPhoneBookBlank(text) ? QString() : text;
}

// Only the middle initial is changed, to capitals; the first and last names are passed on as
// stored.
QString GetPhoneBookEntryName(const DataSet &entry)
{
    return FormatPersonName(entry.fieldByName(QStringLiteral("First Name"))->asString(),
                            entry.fieldByName(QStringLiteral("MI"))->asString().toUpper(),
                            entry.fieldByName(QStringLiteral("Last Name"))->asString(), false);
}

// ---------------------------------------------------------------- contacts and rates

void AssignContactToClaim(const QString &role, int contactIndex)
{
    // -1 stands for no contact: the claim stays as it is, and even the role is not checked.
    if (contactIndex == -1)
        return;
    // The caller's spelling is matched without regard to case, and the list's own spelling is used
    // from here on for the filter and the field. "Mortgagee" is not among the seven flags and is
    // refused.
    const auto known = std::find_if(roleFlags().cbegin(), roleFlags().cend(), [&](const QString &flag) {
        return flag.compare(role, Qt::CaseInsensitive) == 0;
    });
    if (known == roleFlags().cend())
        invalidRole(role);
    const QString roleField = *known;
    const QString dir = claimDir();

    // The contact must be found exactly once; otherwise the routine returns without a message and
    // nothing has changed.
    Table contacts(QLatin1String(kDataRootAlias), QStringLiteral("mtadds.db"));
    contacts.setFilter(QStringLiteral("MTIndex = ") + QString::number(contactIndex));
    contacts.setFiltered(true);
    AbortIfFailed(SafeOpen(&contacts, kMsgId));
    if (contacts.recordCount() != 1)
        return;

    // Exactly one row must carry the role. With none there is nothing to fill, and with several it
    // would be unclear which one to overwrite.
    Table phoneBook(dir, kPhoneBook);
    phoneBook.setFilter(roleFilter(roleField));
    phoneBook.setFiltered(true);
    AbortIfFailed(SafeOpen(&phoneBook, kMsgId));
    if (phoneBook.recordCount() != 1)
        return;
    phoneBook.first();
    contacts.first();

    // The row keeps its own "MTindex": the value is saved before the copy brings in the contact's
    // and is put back after it. The role's flag must be set again too, because
    // CopyContactToPartyRow clears every flag and the row could no longer be found by its role.
    const QVariant slot = phoneBook.fieldByName(QStringLiteral("MTindex"))->value();
    AbortIfFailed(SafeEdit(&phoneBook, kMsgId));
    CopyContactToPartyRow(&contacts, &phoneBook);
    phoneBook.fieldByName(QStringLiteral("MTindex"))->setValue(slot);
    phoneBook.fieldByName(roleField)->setAsBoolean(true);
    AbortIfFailed(SafePost(&phoneBook, kMsgId));

    // The role's slot decides what the claim row mirrors.
    for (int code = kFirstPartySlot; code >= kLastPartySlot; --code)
        if (roleField.compare(QLatin1String(FindClaimPartySlot(code)->kindFlag), Qt::CaseInsensitive) == 0) {
            // "Adjuster" stops at slot -4, which writes the names, initial and "Adjssn" into
            // FolderTable. "MT Bool" and "Other" match slots without mirrors, so the claim row
            // does not change for them. The phone-book row is already posted by now, while the
            // claim row still waits for its own post.
            WriteClaimPartyFields(code, &contacts);
            break;
        }
}

// Takes the rates of the first adjuster row; without one, nothing happens. The invoice's first row
// is changed, or a row is added when the invoice is empty.
void CopyAdjusterRatesToInvoice()
{
    RateTables t;
    if (t.phoneBook.isEmpty())
        return;
    // The warning only informs: the rates are copied whatever the user does with it. An unbilled
    // claim or equal rates give no warning.
    if (claimBilled() && t.ratesDiffer())
        GetDialogServices().showTextDialog(
            QStringLiteral("Warning"),
            {QStringLiteral("Changes just made to invoicing rates or billing"),
             QStringLiteral("percentages may affect the current billing"),
             QStringLiteral("information located on the Billing Screen."),
             QStringLiteral("We strongly suggest that you review the current"),
             QStringLiteral("information on the system's Billing screen to"),
             QStringLiteral("verify that the information matches the current"),
             QStringLiteral("invoice and payment percentages."), QString(),
             QStringLiteral("FAILURE TO REVIEW THE BILLING INFORMATION"),
             QStringLiteral("MAY RESULT IN INCORRECT BILLING AND/OR"), QStringLiteral("COMMISSION REPORTS!")});

    if (!t.invoice.isEmpty()) {
        t.invoice.first();
        AbortIfFailed(SafeEdit(&t.invoice, kMsgId));
    } else {
        // Only a new invoice row gets its parties from the preferences, and only in fields still
        // empty after the append. An existing invoice keeps its "From" and "To".
        AbortIfFailed(SafeAppend(&t.invoice, kMsgId));
        // The position in each list is the stored preference value, so the order must not change.
        // The lists differ at index 2: "Contractor" for "From", "Carrier / Client" for "To".
        static const char *const from[3] = {"Adjuster", "Adjusting Company", "Contractor"};
        static const char *const to[3] = {"Adjuster", "Adjusting Company", "Carrier / Client"};
        Field *fromField = t.invoice.fieldByName(QStringLiteral("From"));
        Field *toField = t.invoice.fieldByName(QStringLiteral("To"));
        if (fromField->asString().isEmpty())
            fromField->setAsString(invoicePartyText(QStringLiteral("R-From"), from));
        if (toField->asString().isEmpty())
            toField->setAsString(invoicePartyText(QStringLiteral("R-To"), to));
    }
    RateTables::copyRates(t.phoneBook, t.invoice);
    AbortIfFailed(SafePost(&t.invoice, kMsgId));
}

// The reverse of CopyAdjusterRatesToInvoice, but it never adds a row: both an adjuster row and an
// invoice row must exist, else nothing is copied. The first adjuster row receives the rates.
void CopyInvoiceRatesToAdjuster()
{
    RateTables t;
    if (t.phoneBook.isEmpty() || t.invoice.isEmpty())
        return;
    // Asked for an OK only; the copy follows in any case.
    if (claimBilled() && t.ratesDiffer())
        orv::Messages().messageDlg(QStringLiteral("This may affect your already created Bill, please review it."),
                                   orv::MsgDlgType::Warning, orv::mbOK, 0);
    AbortIfFailed(SafeEdit(&t.phoneBook, kMsgId));
    RateTables::copyRates(t.invoice, t.phoneBook);
    AbortIfFailed(SafePost(&t.phoneBook, kMsgId));
}

// Judges the current row by these four fields alone, after trimming. A contact with nothing but a
// phone number is therefore blank, and so is one whose names all begin with the blank mark.
bool IsBlankContact(DataSet *contacts)
{
    for (const char *name : {"Last Name", "First Name", "Company", "Branch"})
        if (!IsPhoneBookBlank(contacts->fieldByName(QLatin1String(name))->asString().trimmed()))
            return false;
    return true;
}

// ---------------------------------------------------------------- claim party slots

const ClaimPartySlot *FindClaimPartySlot(int code)
{
    // In each pair the claims field comes first and the phone-book field second. When a pair is
    // added or removed, the count at the end of the slot's entry below must change with it, as
    // WriteClaimPartyFields loops by that count.
    static constexpr ClaimPartyMirror carrier[] = {{"Carrier", "Company"}, {"CarrierBranch", "Branch"},
                                                   {"CarrierPhone", "Phone 1"}};
    static constexpr ClaimPartyMirror agent[] = {{"Agency", "Company"}, {"AgencyBranch", "Branch"},
                                                 {"AgencyPhone", "Phone 1"}};
    static constexpr ClaimPartyMirror adjCompany[] = {{"AdjCompany", "Company"}, {"AdjCompanyBranch", "Branch"},
                                                      {"AdjCompanyPhone", "Phone 1"}};
    static constexpr ClaimPartyMirror adjuster[] = {{"AdjLastName", "Last Name"}, {"AdjFirstName", "First Name"},
                                                    {"AdjInitial", "MI"}, {"Adjssn", "Ssn"}};
    static constexpr ClaimPartyMirror contractor[] = {{"Contractor", "Company"}, {"ContractorBranch", "Branch"},
                                                      {"ContractorPhone", "Phone 1"}};
    static constexpr ClaimPartyMirror mortgagee1[] = {{"Mortgagee1", "Company"}};
    static constexpr ClaimPartyMirror mortgagee2[] = {{"Mortgagee2", "Company"}};
    // Entries must stay in the order -1, -2 and so on without gaps, since the code is turned
    // straight into an index. Slots -7 and -8 share the "Mortgagee" flag, so the flag alone cannot
    // tell them apart.
    static constexpr ClaimPartySlot kSlots[] = {
        {-1, "Carrier", true, carrier, 3},     {-2, "Agent", true, agent, 3},
        {-3, "AdjCompany", true, adjCompany, 3}, {-4, "Adjuster", false, adjuster, 4},
        {-5, "Contractor", true, contractor, 3}, {-6, "MT Bool", false, nullptr, 0},
        {-7, "Mortgagee", true, mortgagee1, 1}, {-8, "Mortgagee", true, mortgagee2, 1},
        {-9, "Other", false, nullptr, 0},
    };
    // Code -4 reads index 3, "Adjuster". A code outside the range gives null; the result points to
    // static data and must not be deleted.
    return code <= kFirstPartySlot && code >= kLastPartySlot ? &kSlots[-code - 1] : nullptr;
}

const QStringList &ContactKindFlags()
{
    // The seven roles that AssignContactToClaim accepts plus "Mortgagee": all the flags that have
    // to be cleared when a row takes on another contact.
    static const QStringList flags = roleFlags() + QStringList{QStringLiteral("Mortgagee")};
    return flags;
}

// The flags are cleared after the copy, since the copy could bring in flags of the contact. The
// caller then sets the flag of the row's real role; `party` must be in edit or append mode.
void CopyContactToPartyRow(DataSet *contact, DataSet *party)
{
    CopyRecordFields(contact, party);
    for (const QString &flag : ContactKindFlags())
        party->fieldByName(flag)->setAsBoolean(false);
}

// Writes to the shared FolderTable without testing it, so it must be open and in edit mode. An
// unknown slot is ignored, and a slot without mirrors writes nothing.
void WriteClaimPartyFields(int slot, DataSet *party)
{
    const ClaimPartySlot *s = FindClaimPartySlot(slot);
    if (!s)
        return;
    for (int i = 0; i < s->mirrorCount; ++i)
        FolderTable->fieldByName(QLatin1String(s->mirrors[i].claimField))
            ->setValue(party->fieldByName(QLatin1String(s->mirrors[i].partyField))->value());
}

// ---------------------------------------------------------------- claim row

void CopyClaimRowToClaimDir()
{
    // Without an open claim, a claim folder name in the row or a claims table in the folder, there
    // is nothing to update, and the routine returns silently.
    const QString dir = GetClaimDir();
    const Field *subDir = claimField(QStringLiteral("ClaimSubDir"));
    if (dir.isEmpty() || !subDir || subDir->asString().isEmpty()
        || !orv::db::tableExists(dir, QStringLiteral("claims.db")))
        return;
    const QVariant claimId = FolderTable->fieldByName(QStringLiteral("ClaimId"))->value();

    // The row is read from the data root's table, not from FolderTable, so changes that are still
    // being edited there do not reach the claim folder.
    Table root(QLatin1String(kDataRootAlias), QStringLiteral("Claims.db"));
    AbortIfFailed(SafeOpen(&root, kMsgId));
    if (!root.findKey({claimId}))
        return; // not posted yet: nothing to copy
    Table local(dir, QStringLiteral("Claims.db"));
    AbortIfFailed(SafeOpen(&local, kMsgId));
    // The folder's table is meant for one row: its first is overwritten, and one is added only
    // when the table is empty, so repeated calls do not pile up rows.
    if (local.isEmpty()) {
        AbortIfFailed(SafeAppend(&local, kMsgId));
    } else {
        local.first();
        AbortIfFailed(SafeEdit(&local, kMsgId));
    }
    CopyRecordFields(&root, &local);
    AbortIfFailed(SafePost(&local, kMsgId));
}

// Raises "CLVersion" by one, 4 becoming 5, and dates it today. Like every use of stampClaimRow, it
// does nothing without an open claim table and hides a failure.
void BumpClaimVersion()
{
    stampClaimRow([](DataSet &claims) {
        Field *version = claims.fieldByName(QStringLiteral("CLVersion"));
        version->setAsInteger(version->asInteger() + 1);
        claims.fieldByName(QStringLiteral("CLVerDate"))->setAsDate(QDate::currentDate());
    });
}

// Sets the version to the given number instead of raising it, and records the server's claim id
// with it. A failure is not reported to the caller.
void SetClaimServerVersion(int serverClaimId, int version)
{
    stampClaimRow([&](DataSet &claims) { stampServerVersion(claims, serverClaimId, version); });
}

// Stamps a claim in the claims table of any database, not the open claim's shared row. Here a
// table failure aborts the caller, while a claim that is not found is passed over silently. With
// clearOwners the five owner fields are emptied in the same post as the stamp.
void SetClaimServerVersionIn(const QString &database, int claimId, int serverClaimId, int version, bool clearOwners)
{
    Table claims(database, QStringLiteral("Claims.db"));
    AbortIfFailed(SafeOpen(&claims, kMsgId));
    if (!claims.locate(QStringLiteral("ClaimId"), {claimId}))
        return;
    AbortIfFailed(SafeEdit(&claims, kMsgId));
    stampServerVersion(claims, serverClaimId, version);
    if (clearOwners)
        for (const char *name : {"CompanyUID", "RegionUID", "OfficeUID", "DepartmentUID", "EmployeeUID"})
            claims.fieldByName(QLatin1String(name))->clear();
    AbortIfFailed(SafePost(&claims, kMsgId));
}

// Only the first five letters count, in any case: "Flood Dwelling" is a flood policy, "National
// Flood" is not. Without an open claim the answer is false.
bool IsFloodPolicy()
{
    const Field *policy = claimField(QStringLiteral("TypeOfPolicy"));
    return policy && policy->asString().left(5).toUpper() == QLatin1String("FLOOD");
}

// ---------------------------------------------------------------- estimates, diary, macros

bool IsEstimateRowReadOnly(const Table *estimates)
{
    // Judges the row the table stands on: locked by its flag, or replaced by another estimate.
    return estimates->fieldByName(QStringLiteral("Locked"))->asBoolean()
           || estimates->fieldByName(QStringLiteral("EstimateType"))->asInteger() == kReplacedEstimate;
}

// Tells whether the first estimate of the kind's group is another than estimateId; a null table or
// an empty group gives false.
bool HasPriorEstimateOfKind(Table *estimates, int estimateId, int kind)
{
    if (!estimates)
        return false;
    return isOtherEstimate(*openEstimateGroup(*estimates, kind), estimateId);
}

void CopyFirstEstimateSettings(Table *estimates, int estimateId, int kind)
{
    if (!estimates)
        return;
    const std::unique_ptr<Table> group = openEstimateGroup(*estimates, kind);
    if (!isOtherEstimate(*group, estimateId))
        return;
    // Values go from the group's first estimate into the current row of `estimates`, which the
    // caller must have in edit mode and must post. When that first estimate is estimateId itself,
    // nothing is copied.
    for (const char *name : {"LFMaterial", "LFLabor", "LFEquipment", "LFBasis", "DatabaseName", "GMTName",
                             "IncludeOP", "IncludeBurden"})
        estimates->fieldByName(QLatin1String(name))->setValue(group->fieldByName(QLatin1String(name))->value());
}

// Never fails for want of a date: a missing or closed table, an empty date and an exception while
// reading the field all give today's date.
QString GetEstimateDateText(DataSet *estimates)
{
    if (!estimates || !estimates->active())
        return today();
    try {
        const Field *date = estimates->fieldByName(QStringLiteral("DateOfEstimate"));
        return date->isNull() ? today() : date->asString();
    } catch (const orv::Exception &) {
        return today();
    }
}

void RecalcDiaryDueDates()
{
    const QString dir = GetClaimDir();
    if (dir.isEmpty() || !orv::db::tableExists(dir, QStringLiteral("Mtdiary.db")))
        return;
    Table diary(dir, QStringLiteral("Mtdiary.db"));
    AbortIfFailed(SafeOpen(&diary, kMsgId));
    // The field objects are fetched once and follow the table's current row, so they serve for
    // every pass of the loop.
    Field *startDay = diary.fieldByName(QStringLiteral("Start Day"));
    Field *startDate = diary.fieldByName(QStringLiteral("Start Date"));
    Field *days = diary.fieldByName(QStringLiteral("Number of Days"));
    Field *dueDate = diary.fieldByName(QStringLiteral("Due Date"));
    for (diary.first(); !diary.eof(); diary.next()) {
        AbortIfFailed(SafeEdit(&diary, kMsgId));
        const QString claimDate = diaryStartField(startDay->asString());
        if (!claimDate.isEmpty()) {
            const Field *date = claimField(claimDate);
            // A named claim date that is empty or cannot be read is replaced by today. When "Start
            // Day" names no claim date, this step is skipped and the stored start date counts.
            startDate->setAsDate(date && !date->isNull() ? date->asDate() : QDate::currentDate());
        }
        // Without a start date there is no due date to compute; the stored one stays.
        if (!startDate->isNull())
            dueDate->setAsDate(startDate->asDate().addDays(qint64(std::floor(days->asFloat()))));
        // Each entry is posted before the move to the next. A failure aborts here, leaving the
        // entries already posted with their new dates. Part days are rounded down: 2.75 adds 2
        // days and -0.5 takes one off.
        AbortIfFailed(SafePost(&diary, kMsgId));
    }
}

// Has no WHERE clause: every coverage row of the database gets type 1, whatever it held before.
void SetCoverageDeductibleType(const QString &database)
{
    orv::db::Query query(database, QStringLiteral("UPDATE Coverage \n  SET  DeductibleType= ") + QString::number(1));
    query.execSql();
}

void SaveMacroItems(int macroId, int areaId)
{
    Table macros(QLatin1String(kDataRootAlias), QStringLiteral("Macros.db"));
    macros.setFilter(QStringLiteral("MacroID = ") + QString::number(macroId));
    macros.setFiltered(true);
    AbortIfFailed(SafeOpen(&macros, kMsgId));
    // The filter limits the deletion to this macro's rows. The first remaining row is deleted
    // until none is left; a failed delete aborts, so the loop cannot run on the same row for ever.
    while (!macros.isEmpty()) {
        macros.first();
        AbortIfFailed(SafeDelete(&macros, kMsgId));
    }
    if (!RepairsTable || !RepairsTable->active())
        return;
    // The service may be unset, so it is tested before it is called. The macro's old rows are gone
    // by this point, so returning here leaves the macro without items.
    const auto markedDbItems = GetEstimatingServices().markedDbItems;
    if (!markedDbItems)
        return;

    // The height comes from the current row of AreaTable and is not looked up by areaId; the
    // caller must have that table standing on the same area. A vaulted area counts with its vault
    // height.
    double areaHeight = 0;
    const bool haveArea = AreaTable && AreaTable->active() && !AreaTable->isEmpty();
    if (haveArea)
        areaHeight = AreaTable->fieldByName(AreaTable->fieldByName(QStringLiteral("IsVaulted"))->asBoolean()
                                                ? QStringLiteral("VaultHeight")
                                                : QStringLiteral("Height"))
                         ->asFloat();

    for (const MarkedDbItem &item : markedDbItems()) {
        if (item.markCount <= 0)
            continue;
        // Scopes are numbered from 1 but stored from 0: scopes[0] tells whether scope 1 is marked.
        for (int scope = 1; scope <= int(item.scopes.size()); ++scope) {
            if (!item.scopes[size_t(scope - 1)])
                continue;
            // A marked item without a line in this area and scope gives null and is left out. The
            // values come back in the order asked for: index 0 is the tree index, 1 the walls, 2
            // the height.
            const QVariant found = RepairsTable->lookup(QStringLiteral("Unique;Area;Scope"), {item.id, areaId, scope},
                                                        QStringLiteral("LastTreeIndex;Walls;Height"));
            if (found.isNull())
                continue;
            const QVariantList lineItem = found.toList();
            const double height = lineItem.value(2).toDouble();
            AbortIfFailed(SafeAppend(&macros, kMsgId));
            macros.fieldByName(QStringLiteral("MacroID"))->setAsInteger(macroId);
            macros.fieldByName(QStringLiteral("RUnique"))->setAsInteger(item.id);
            macros.fieldByName(QStringLiteral("RScope"))->setAsInteger(scope);
            macros.fieldByName(QStringLiteral("RLTI"))->setValue(lineItem.value(0));
            macros.fieldByName(QStringLiteral("RWalls"))->setValue(lineItem.value(1));
            // A height equal to the area's own is stored as 0. In an area 8 high, 8.00005 is
            // within the tolerance and becomes 0, while 10 stays 10. Without an area row the
            // height is stored as it is.
            macros.fieldByName(QStringLiteral("RHeight"))
                ->setAsFloat(haveArea && FloatsEqual(height, areaHeight, 0.0001) ? 0 : height);
            AbortIfFailed(SafePost(&macros, kMsgId));
        }
    }
}

// Moves the cursor of `lineItems`: it ends on the first paid row, or past the last row when none
// is paid. A caller that needs its position must restore it. An empty set gives false.
bool AnyItemPaid(DataSet *lineItems)
{
    const Field *paid = lineItems->fieldByName(QStringLiteral("ItemPaid"));
    for (lineItems->first(); !lineItems->eof(); lineItems->next())
        if (paid->asBoolean())
            return true;
    return false;
}
