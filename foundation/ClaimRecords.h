#pragma once
// Routines that read or change one claim's records in a fixed way: the claim's own phone
// book (one row per role such as adjuster or carrier), moving a contact into it and into
// the claim row, the invoice rates kept both in the phone book and in the invoice, the
// claim's version stamps for the company data warehouse, the diary's due dates, estimate
// defaults taken from the claim's first estimate of a kind, scope macros and a few tests.
//
// The claim folder is GetClaimDir() and the claim row the current row of FolderTable
// (DataRoot.h). Table failures are reported by the safe operations (SafeOps.h) and end
// the routine with the silent abort, unless a routine says otherwise.

#include <QString>

#include <memory>

namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

// ---- the claim's phone book (LOCALPB.DB) ----

// A phone-book text whose first character is this mark counts as empty.
inline constexpr char16_t kPhoneBookBlankMark = 0xA0;
bool IsPhoneBookBlank(const QString &text);

// The claim's phone book, opened read-only on the first row (from the top) whose role
// field (`Adjuster`, `Carrier`, `MT Bool`, ...) is true; the caller closes it. Raises
// orv::Exception "Invalid Phone Book Field - <role>" when no row has the role or the
// phone book has no such Boolean field; engine errors reach the caller too.
std::unique_ptr<orv::db::Table> OpenClaimPhoneBookEntry(const QString &role);
// The same with the filter text `filter` set on the phone book before the role row is
// sought (the contractor edition's assignment sheet).
std::unique_ptr<orv::db::Table> OpenFilteredClaimPhoneBookEntry(const QString &role, const QString &filter);

// Line `line` (from 0) of field `fieldName` of the role's row; empty when that text
// starts with the blank mark.
QString GetClaimPhoneBookField(const QString &role, const QString &fieldName, int line);
QString GetFilteredClaimPhoneBookField(const QString &role, const QString &filter, const QString &fieldName,
                                       int line);
int GetClaimPhoneBookLineCount(const QString &role, const QString &fieldName);
// The same readings of the current row of an entry that OpenClaimPhoneBookEntry opened,
// for callers that read many fields of one entry.
QString GetPhoneBookEntryField(const orv::db::DataSet &entry, const QString &fieldName, int line);
QString GetPhoneBookEntryName(const orv::db::DataSet &entry);
// "First Name", upper-cased "MI" and "Last Name" of the role's row, first name first.
QString GetClaimPhoneBookName(const QString &role);

// ---- contacts and rates ----

// Copies the contact `contactIndex` (MTIndex of the data root's mtadds.db) into the phone
// book's one row of `role` (one of the seven role flags) and its company or person data
// into the claim row, which the caller has in edit mode and posts. Index -1, a contact
// that is not exactly one row, or a role that is not exactly one row change nothing.
void AssignContactToClaim(const QString &role, int contactIndex);
// The six rates between the phone book's adjuster row and the claim's invoice (MTINV.DB),
// with a warning when the claim has been billed and the rates differ. Without an adjuster
// row (or, copying back, without an invoice row) there is nothing to copy and nothing
// changes.
void CopyAdjusterRatesToInvoice();
void CopyInvoiceRatesToAdjuster();
// True when "Last Name", "First Name", "Company" and "Branch" of the current row are all
// empty (the blank mark counts as empty).
bool IsBlankContact(orv::db::DataSet *contacts);

// ---- claim party slots ----

// A party of the claim is a phone-book row whose MTIndex is its slot code, -1 to -9:
// carrier, agent, adjusting company, adjuster, contractor, estimator, first and second
// mortgagee, other. The claim row mirrors some of the party's fields.
inline constexpr int kFirstPartySlot = -1;
inline constexpr int kLastPartySlot = -9;
struct ClaimPartyMirror {
    const char *claimField;
    const char *partyField;
};
struct ClaimPartySlot {
    int code;
    const char *kindFlag; // the Boolean column that marks the slot's row
    bool byCompany;       // named by company and branch rather than by last and first name
    const ClaimPartyMirror *mirrors;
    int mirrorCount;
};
// The slot of `code`; null outside -1 to -9.
const ClaimPartySlot *FindClaimPartySlot(int code);
// The eight kind flags of a contact or party row.
const QStringList &ContactKindFlags();
// Copies every field of the contact's current row into the party's current row (in edit
// or insert) by name and clears the eight kind flags; the slot is the caller's.
void CopyContactToPartyRow(orv::db::DataSet *contact, orv::db::DataSet *party);
// Writes the slot's mirrored fields of the claim row (in edit) from the party's current
// row; slots without mirrored fields write nothing.
void WriteClaimPartyFields(int slot, orv::db::DataSet *party);

// ---- claim row and version stamps ----

// Copies the claim's row of the data root's Claims.db into the claim folder's own
// Claims.db (its first row, or a new one).
void CopyClaimRowToClaimDir();
// Stamps the claim row; failures are swallowed.
void BumpClaimVersion();
void SetClaimServerVersion(int serverClaimId, int version);
// The same stamp on the row `claimId` of the Claims.db of `database` (an alias or a
// folder); with `clearOwners` the company, region, office, department and employee ids
// are emptied too. A claim id without a row changes nothing.
void SetClaimServerVersionIn(const QString &database, int claimId, int serverClaimId, int version,
                             bool clearOwners);
// True when the claim's policy type starts with "FLOOD" in any case.
bool IsFloodPolicy();

// ---- estimates, diary, coverage, macros ----

// The EstimateType of an estimate that a supplement replaced (an earlier version); its
// OrigEstType still holds its kind.
inline constexpr int kReplacedEstimate = 1000;
// True when the current row of `estimates` is locked or an earlier version that a
// supplement replaced: such an estimate is never edited again.
bool IsEstimateRowReadOnly(const orv::db::Table *estimates);

// Estimate kinds: contents (9) are a group of their own; every other kind belongs to the
// group of building (2) and A.P.S. (8) estimates.
// True when the first estimate of `kind`'s group (in the table's order) is not `estimateId`.
bool HasPriorEstimateOfKind(orv::db::Table *estimates, int estimateId, int kind);
// Copies the location factors, database, GMT and overhead switches of the first estimate
// of the group into the current (new) row of `estimates`, when that first one is another.
void CopyFirstEstimateSettings(orv::db::Table *estimates, int estimateId, int kind);
// `DateOfEstimate` of the current row as text; today's date when there is no open table,
// the field is empty or cannot be read.
QString GetEstimateDateText(orv::db::DataSet *estimates);
// Recomputes "Start Date" and "Due Date" of every row of the claim's diary. A row whose
// start date stays empty keeps its due date.
void RecalcDiaryDueDates();
// Sets `DeductibleType` to 1 in every row of the Coverage table of `database`.
void SetCoverageDeductibleType(const QString &database);
// Replaces the rows of macro `macroId` in the data root's Macros.db by the line items of
// area `areaId` (RepairsTable) that belong to the marked cost-database items.
void SaveMacroItems(int macroId, int areaId);
// True when a row of the line items has `ItemPaid` set; leaves that row current.
bool AnyItemPaid(orv::db::DataSet *lineItems);
