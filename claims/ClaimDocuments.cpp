/*
 * Locks, soft-deletes, restores and packs the rows of a claim's document tables. The routines for
 * closing a claim walk a table in the claim folder and post a lock on rows still unlocked, adding
 * a supplement-lock row or a history action as they go. The section commands work on a table the
 * caller passes in, open it themselves and leave it closed. The sign of UniqueTransaction carries
 * the deleted state between delete, restore and pack. AbortIfFailed leaves a routine by unwinding,
 * so the tables are closed by scope objects.
 */
#include "claims/ClaimDocuments.h"

#include "claims/ClaimHistory.h"
#include "foundation/ClaimFiles.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

constexpr int kMsgId = 999;

orv::db::Field *field(orv::db::Table &table, const char *name)
{
    return table.fieldByName(QLatin1String(name));
}

// Appends a supplement-lock row for `item` of `type`, locked today by nobody in particular.
void appendSupplementLock(orv::db::Table &locks, int item, int type)
{
    AbortIfFailed(SafeAppend(&locks, kMsgId));
    field(locks, "LockedItem")->setAsInteger(item);
    field(locks, "LockType")->setAsInteger(type);
    field(locks, "Locked")->setAsBoolean(true);
    field(locks, "LockedBy")->setAsInteger(0);
    // Midnight of the current day: the row tells the day of the lock, not the time.
    field(locks, "LockedOn")->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    AbortIfFailed(SafePost(&locks, kMsgId));
}

// Locks every unlocked row of a document table with a supplement lock each; `onLocked`
// runs after each row is posted.
void lockDocumentsWithSupplementLocks(const QString &claimDir, const QString &tableName, const char *lockField,
                                      int lockType, const std::function<void(int id)> &onLocked)
{
    // A claim without this kind of document is normal, so the missing table ends the routine
    // before suplocks.db is touched.
    if (!orv::db::tableExists(claimDir, tableName))
        return;
    orv::db::Table documents(claimDir, tableName);
    orv::db::Table locks(claimDir, QStringLiteral("suplocks.db"));
    AbortIfFailed(SafeOpen(&documents, kMsgId));
    const SafeCloseScope closeDocuments(&documents);
    AbortIfFailed(SafeOpen(&locks, kMsgId));
    const SafeCloseScope closeLocks(&locks);
    for (documents.first(); !documents.eof(); documents.next()) {
        // Skipping locked rows makes a second run harmless: it adds no second supplement lock for
        // the same document.
        if (field(documents, lockField)->asBoolean())
            continue;
        const int id = field(documents, "UniqueTransaction")->asInteger();
        AbortIfFailed(SafeEdit(&documents, kMsgId));
        field(documents, lockField)->setAsBoolean(true);
        // The supplement lock is posted while the document row is still in edit. An abort in here
        // therefore comes before the document's own lock is posted.
        appendSupplementLock(locks, id, lockType);
        AbortIfFailed(SafePost(&documents, kMsgId));
        if (onLocked)
            onLocked(id);
    }
}

// The history action of an estimate of `type` (2, 8 or 9): the building estimate's
// action `estimateBase` or its supplement's `supplementBase`, counted on for A.P.S. and
// contents; -1 for other types.
int estimateAction(int type, bool supplement, int estimateBase, int supplementBase)
{
    // The three kinds follow one another in the action list, so a kind is its base plus 0, 1 or 2.
    // With the supplement closing base 21, type 8 gives 22 and type 9 gives 23.
    const int offset = type == 2 ? 0 : type == 8 ? 1 : type == 9 ? 2 : -1;
    return offset < 0 ? -1 : (supplement ? supplementBase : estimateBase) + offset;
}

bool isEstimateTable(const orv::db::Table *table)
{
    // Only the bare file name counts, without folder, extension or case: "Estimate.db" compares as
    // "ESTIMATE".
    return QFileInfo(table->tableName()).completeBaseName().toUpper() == QLatin1String("ESTIMATE");
}

} // namespace

// The guard is created only once the lock is held, and its destructor lets go of the lock on
// return as well as when the folder deletion or `deleteRow` throws.
bool DeleteClaimUnderLock(const std::function<void()> &deleteRow)
{
    if (!LockCurrentClaim())
        return false;
    struct Unlock {
        ~Unlock() { UnlockClaim(); }
    } unlock;
    DeleteClaimFolder();
    deleteRow();
    return true;
}

void LockEstimatesForClose(const QString &claimDir, TKVWHistory &history)
{
    if (!orv::db::tableExists(claimDir, QStringLiteral("Estimate.db")))
        return;
    orv::db::Table estimates(claimDir, QStringLiteral("Estimate.db"));
    AbortIfFailed(SafeOpen(&estimates, kMsgId));
    const SafeCloseScope closer(&estimates);
    for (estimates.first(); !estimates.eof(); estimates.next()) {
        const int type = field(estimates, "EstimateType")->asInteger();
        // Type 10 stays unlocked here, in step with the replay of a claim closing, which locks
        // only the first three estimate slots.
        if (field(estimates, "Locked")->asBoolean() || type == 10)
            continue;
        const bool supplement = field(estimates, "IsSupplement")->asBoolean();
        AbortIfFailed(SafeEdit(&estimates, kMsgId));
        field(estimates, "Locked")->setAsBoolean(true);
        // The row is posted before its history action is added, so the log never names a closing
        // whose lock failed to post.
        AbortIfFailed(SafePost(&estimates, kMsgId));
        const int action = estimateAction(type, supplement, haBuildingEstimateClosed, haBuildingSupplementClosed);
        if (action >= 0)
            history.AddAction(action);
    }
}

void LockFormsForClose(const QString &claimDir)
{
    lockDocumentsWithSupplementLocks(claimDir, QStringLiteral("Form.db"), "LockForm", kSupLockForm, {});
}

// `lockReport` is called after the report's row is posted, so it finds the lock already stored. An
// abort at a later report leaves the earlier ones locked and handed over.
void LockReportsForClose(const QString &claimDir, const std::function<void(int reportId)> &lockReport)
{
    lockDocumentsWithSupplementLocks(claimDir, QStringLiteral("Report.db"), "Locked", kSupLockReport, lockReport);
}

QString RestoreKindName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Digital Photo");
    case 3: return QStringLiteral("Reports");
    case 4: return QStringLiteral("Forms");
    case 7: return QStringLiteral("Diagram");
    case 16: return QStringLiteral("Scanned Document");
    case 17: return QStringLiteral("Attached Document");
    default: return QStringLiteral("...");
    }
}

// Differs from the restore names only for kinds 1 and 11; kind 11 has no restore name and would
// show as "..." there.
QString PackKindName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Digital Photos");
    case 11: return QStringLiteral("Notebooks");
    default: return RestoreKindName(kind);
    }
}

// The row is put in edit first and posted last, with the estimate's related rows handled in
// between. An abort in the coverage or mould step thus comes before the negated number is posted,
// though a coverage row already posted stays changed.
bool DeleteSectionDocument(orv::db::Table *section, int id, const std::function<void()> &beforeChange)
{
    AbortIfFailed(SafeOpen(section, kMsgId));
    const SafeCloseScope closer(section);
    if (!section->findKey({id}))
        return false;
    if (beforeChange)
        beforeChange();
    AbortIfFailed(SafeEdit(section, kMsgId));
    // Document 12 becomes -12, so a later search for 12 no longer finds it, while the number can
    // still be recovered by negating again.
    field(*section, "UniqueTransaction")->setAsInteger(-id);
    if (isEstimateTable(section)) {
        const QString folder = section->databaseName();
        // The table is checked before the field, so a claim folder without coverage.db skips this
        // step whatever ApplyCoverage says.
        if (orv::db::tableExists(folder, QStringLiteral("coverage.db")) && field(*section, "ApplyCoverage")->asBoolean()) {
            orv::db::Table coverage(folder, QStringLiteral("coverage.db"));
            AbortIfFailed(SafeOpen(&coverage, kMsgId));
            const SafeCloseScope closeCoverage(&coverage);
            if (coverage.findKey({field(*section, "Coverage")->asInteger()})) {
                AbortIfFailed(SafeEdit(&coverage, kMsgId));
                field(coverage, "InUse")->setAsBoolean(false);
                AbortIfFailed(SafePost(&coverage, kMsgId));
            }
        }
        if (orv::db::tableExists(folder, QStringLiteral("subest.db")) && field(*section, "TrackMold")->asBoolean()) {
            orv::db::Table mould(folder, QStringLiteral("subest.db"));
            AbortIfFailed(SafeOpen(&mould, kMsgId));
            const SafeCloseScope closeMould(&mould);
            // The search needs the `id` argument: the row's own UniqueTransaction already holds
            // the negative number at this point. A missing sub-estimate is not an error.
            if (mould.findKey({id, 1}))
                AbortIfFailed(SafeDelete(&mould, kMsgId));
        }
    }
    AbortIfFailed(SafePost(section, kMsgId));
    return true;
}

// Each call brings back one document, so a caller restoring several has to call again until it
// gets false.
bool RestoreSectionDocument(orv::db::Table *section)
{
    if (!orv::db::tableExists(section->databaseName(), section->tableName()))
        return false;
    AbortIfFailed(SafeOpen(section, kMsgId));
    const SafeCloseScope closer(section);
    orv::db::Field *id = field(*section, "UniqueTransaction");
    for (section->first(); !section->eof(); section->next()) {
        if (id->asInteger() >= 0)
            continue;
        const int restored = -id->asInteger();
        AbortIfFailed(SafeEdit(section, kMsgId));
        id->setAsInteger(restored);
        AbortIfFailed(SafePost(section, kMsgId));
        // Returning at once also keeps the loop from stepping on after the row's number has
        // changed. With numbers 4, -7, -9 in table order, the first call restores 7 and leaves -9
        // for the next.
        return true;
    }
    return false;
}

void PackSectionTable(orv::db::Table *section)
{
    // The table may come in open in shared mode; it has to be closed before the exclusive setting
    // can change.
    AbortIfFailed(SafeClose(section, kMsgId));
    section->setExclusive(true);
    struct SharedAgain {
        orv::db::Table *table;
        ~SharedAgain()
        {
            // Runs on success and on failure alike, so the table goes back to shared mode.
            // Failures are swallowed because a destructor may run while another exception is
            // already on its way.
            orv::IgnoringFailures([this] {
                table->close();
                table->setExclusive(false);
            });
        }
    } sharedAgain{section};
    // Opened directly rather than through SafeOpen, so that a refused exclusive open reaches the
    // caller as an exception.
    section->open();
    orv::db::Field *id = field(*section, "UniqueTransaction");
    section->first();
    while (!section->eof()) {
        // After a delete the cursor already stands on the following row, so only a kept row moves
        // it on; calling next() in both cases would skip a row. With -5, -3, 7 both negatives go
        // and 7 stays.
        if (id->asInteger() < 0)
            AbortIfFailed(SafeDelete(section, kMsgId));
        else
            section->next();
    }
    // The pack works on the file by folder and name, so this table lets go of it first.
    section->close();
    orv::db::packTable(section->databaseName(), section->tableName());
}

QString LockSectionEstimate(orv::db::Table *estimates, int kind, const QString &nodeText, TKVWHistory &history)
{
    // The second condition keeps softly deleted estimates out, so first() lands on a live estimate
    // of this kind or on the end of the table.
    estimates->setFilter(QStringLiteral("(EstimateType = ") + QString::number(kind) +
                         QStringLiteral(") and (UniqueTransaction > 0)"));
    AbortIfFailed(SafeOpen(estimates, kMsgId));
    estimates->setFiltered(true);
    struct Unfilter {
        orv::db::Table *table;
        ~Unfilter()
        {
            orv::IgnoringFailures([this] { table->setFiltered(false); });
            // The result is left unchecked, since aborting from a destructor during unwinding
            // would end the program.
            SafeClose(table, kMsgId);
        }
    } unfilter{estimates};
    estimates->first();
    if (estimates->eof() || field(*estimates, "Locked")->asBoolean())
        return QString();
    if (orv::Messages().messageDlg(QStringLiteral("After locking this estimate, any further changes must be done\nusing a "
                                                  "supplemental estimate.\n\nLock [") +
                                       nodeText + QStringLiteral("] Now ?"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return QString();
    AbortIfFailed(SafeEdit(estimates, kMsgId));
    field(*estimates, "Locked")->setAsBoolean(true);
    AbortIfFailed(SafePost(estimates, kMsgId));
    // Read while the table is still open and on the locked row; the guard closes it on return.
    const QString description = field(*estimates, "Description")->asString();
    const bool supplement = field(*estimates, "IsSupplement")->asBoolean();
    // With kind 9 the locking action is 10 + 2 = 12, or 18 + 2 = 20 for a supplement. A kind
    // without an action is still locked, but leaves no trace in the log.
    const int action = estimateAction(kind, supplement, haBuildingEstimateLocked, haBuildingSupplementLocked);
    if (action >= 0)
        history.AddAction(action);
    return description;
}
