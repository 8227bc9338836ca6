/*
 * Keeps the event log of a claim in History.db and derives the claim's state from it. Opening a
 * log copies in an empty one where needed, seeds it from the claim and its estimates if it has no
 * rows, then replays the action codes in table order. The replay starts from a fresh
 * ClaimHistoryState, and the resulting status is written to the claim's row through FolderTable or
 * a second table on the same file. Actions added later go through AddAction, which can replay the
 * log again.
 */
#include "claims/ClaimHistory.h"

#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/DateNumbers.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

// Null until ReplaceClaimHistory has built a log, so code that records actions checks it first.
TKVWHistory *ClaimHistory = nullptr;

namespace {

constexpr int kMsgId = 999;

// The action code is the index, so the order must match the ha constants. Kinds run building, APS,
// contents and, where present, ALE within each group; the slot arithmetic below depends on that.
const char *const kActionTexts[kHistoryActionCount] = {
    "Claim Created",
    "Building Estimate Created",
    "APS Estimate Created",
    "Contents Estimate Created",
    "ALE Estimate Created",
    "Claim Closed",
    "Building Supplement Created",
    "APS Supplement Created",
    "Contents Supplement Created",
    "ALE Supplement Created",
    "Building Estimate Locked",
    "APS Estimate Locked",
    "Contents Estimate Locked",
    "ALE Estimate Locked",
    "Building Estimate Closed",
    "APS Estimate Closed",
    "Contents Estimate Closed",
    "ALE Estimate Closed",
    "Building Supplement Locked",
    "APS Supplement Locked",
    "Contents Supplement Locked",
    "Building Supplement Closed",
    "APS Supplement Closed",
    "Contents Supplement Closed",
};

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int servicePack = 0;
};
// Stamped into each row AddAction writes; it stays 0, 0, 0 until SetHistoryProgramVersion is
// called.
ProgramVersion programVersion;

// A moment whose time of day is exactly midnight takes the current time of day: the
// dates it comes from carry no time.
QDateTime withTimeOfDay(const QDate &date)
{
    return QDateTime(date, QTime::currentTime());
}

} // namespace

QString HistoryActionText(int action)
{
    // Codes read from a table can lie outside the list, so both ends are checked and an unknown
    // code gives an empty text.
    return action >= 0 && action < kHistoryActionCount ? QLatin1String(kActionTexts[action]) : QString();
}

// The slot is both the index into the state's `canCreate` and `locked` arrays and the distance
// from a group's building action. Changing the order here would break both uses.
int HistoryEstimateSlot(int estimateType)
{
    switch (estimateType) {
    case 2: return 0;
    case 8: return 1;
    case 9: return 2;
    case 10: return 3;
    default: return -1;
    }
}

int HistoryCreationAction(int estimateType, bool supplement)
{
    // Type 9 has slot 2, so a new contents estimate gives 1 + 2 = 3 and its supplement 6 + 2 = 8.
    const int slot = HistoryEstimateSlot(estimateType);
    if (slot < 0)
        return -1;
    return (supplement ? haBuildingSupplementCreated : haBuildingEstimateCreated) + slot;
}

bool ClaimHistoryState::CanCreateEstimate(int estimateType) const
{
    const int slot = HistoryEstimateSlot(estimateType);
    // The slot test must come first, as an unknown type gives -1 and would index before the array.
    // Such types count as neither creatable nor locked.
    return slot >= 0 && canCreate[slot];
}

bool ClaimHistoryState::IsEstimateLocked(int estimateType) const
{
    const int slot = HistoryEstimateSlot(estimateType);
    return slot >= 0 && locked[slot];
}

// Applies one action on top of the state so far, so the result depends on order. For 0, 1, 5, 6
// the building estimate is created, the close locks slots 0 to 2, and the supplement then unlocks
// slot 0 alone and sets the claim to reopened.
void ApplyHistoryAction(ClaimHistoryState &state, int action)
{
    // Only the low seven bits select the action: 133 is handled as 5, a claim closing.
    switch (action & 0x7F) {
    case haClaimCreated:
        state = ClaimHistoryState{};
        break;
    case haBuildingEstimateCreated:
    case haAPSEstimateCreated:
    case haContentsEstimateCreated:
    case haALEEstimateCreated:
        state.canCreate[(action & 0x7F) - haBuildingEstimateCreated] = false;
        break;
    case haClaimClosed:
        // Only a claim that is still open becomes closed; from any other status, such as reopened
        // by a supplement, a closing gives re-closed.
        state.status = state.status == csOpen ? csClosed : csReClosed;
        // A.L.E. estimates are never locked by a close.
        state.locked[0] = state.locked[1] = state.locked[2] = true;
        break;
    case haBuildingSupplementCreated:
    case haAPSSupplementCreated:
    case haContentsSupplementCreated:
    case haALESupplementCreated: {
        const int slot = (action & 0x7F) - haBuildingSupplementCreated;
        // A supplement is open for work, so its kind loses the lock, while the other kinds keep
        // theirs until they get a supplement of their own.
        state.locked[slot] = false;
        state.canCreate[slot] = false;
        state.status = csReOpened;
        break;
    }
    case haBuildingEstimateLocked:
    case haBuildingEstimateClosed:
    case haBuildingSupplementLocked:
    case haBuildingSupplementClosed:
        state.locked[0] = true;
        break;
    case haAPSEstimateLocked:
    case haAPSEstimateClosed:
    case haAPSSupplementLocked:
    case haAPSSupplementClosed:
        state.locked[1] = true;
        break;
    case haContentsEstimateLocked:
    case haContentsEstimateClosed:
    case haContentsSupplementLocked:
    case haContentsSupplementClosed:
        state.locked[2] = true;
        break;
    default: // 13, 17 and codes above 23 change nothing
        break;
    }
}

ClaimHistoryState ReplayHistoryActions(const std::vector<int> &actions)
{
    ClaimHistoryState state;
    for (const int action : actions)
        ApplyHistoryAction(state, action);
    return state;
}

void SetHistoryProgramVersion(int major, int minor, int servicePack)
{
    programVersion = {major, minor, servicePack};
}

// ---------------------------------------------------------------- the log of one claim

TKVWHistory::TKVWHistory(const QString &claimDir) : m_claimDir(claimDir)
{
    // Without a log file there is nothing to open, so construction ends here and the caller gets
    // no object.
    if (!CopyEmptyClaimComponent(claimDir, QStringLiteral("history.*")))
        orv::SilentAbort();
    m_table = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("History.db"));
    AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
    ReplayHistory();
}

TKVWHistory::~TKVWHistory()
{
    // A failed close is not turned into an abort, because a destructor must not throw. The table
    // can be missing or inactive if it was never opened.
    if (m_table && m_table->active())
        SafeClose(m_table.get(), kMsgId);
}

void TKVWHistory::AddAction(int action, bool replay, const QDateTime &when)
{
    AbortIfFailed(SafeAppend(m_table.get(), kMsgId));
    // All three columns get the same full moment, so they cannot disagree with each other.
    for (const char *stamp : {"HStamp", "HDate", "HTime"})
        m_table->fieldByName(QLatin1String(stamp))->setAsDateTime(when);
    m_table->fieldByName(QStringLiteral("HAction"))->setAsInteger(action);
    m_table->fieldByName(QStringLiteral("HDescription"))->setAsString(HistoryActionText(action));
    m_table->fieldByName(QStringLiteral("MajorVer"))->setAsInteger(programVersion.major);
    m_table->fieldByName(QStringLiteral("MinorVer"))->setAsInteger(programVersion.minor);
    m_table->fieldByName(QStringLiteral("SP"))->setAsInteger(programVersion.servicePack);
    SafePostOrAbort(m_table.get(), kMsgId);
    // Seeding passes false, because it runs inside ReplayHistory, which reads the whole log itself
    // once the rows are in.
    if (replay)
        ReplayHistory();
}

// Gives an empty log a creation row dated by the claim's receipt, then one creation row per
// estimate of a known type.
void TKVWHistory::seedEmptyLog()
{
    QDateTime claimMoment = QDateTime::currentDateTime();
    bool claimRowFailed = false;
    {
        orv::db::Table claim(m_claimDir, QStringLiteral("Claims.db"));
        // The safe calls return true on failure. The creation row is then still written, with the
        // current moment, before the routine aborts.
        if (SafeOpen(&claim, kMsgId)) {
            claimRowFailed = true;
        } else {
            claim.first();
            const QDate received = claim.isEmpty() ? QDate() : claim.fieldByName(QStringLiteral("DReceived"))->asDate();
            // The field holds a date only, so its time of day is always midnight; an empty date
            // counts as day zero of the date numbers.
            claimMoment = withTimeOfDay(received.isValid() ? received : orv::DayZero());
            SafeClose(&claim, kMsgId);
        }
    }
    AddAction(haClaimCreated, false, claimMoment);
    if (claimRowFailed)
        orv::SilentAbort();

    if (!orv::db::tableExists(m_claimDir, QStringLiteral("Estimate.db")))
        return;
    try {
        orv::db::Table estimates(m_claimDir, QStringLiteral("Estimate.db"));
        estimates.open();
        for (estimates.first(); !estimates.eof(); estimates.next()) {
            const QDate date = estimates.fieldByName(QStringLiteral("DateOfEstimate"))->asDate();
            QDateTime moment = withTimeOfDay(date.isValid() ? date : orv::DayZero());
            // An estimate cannot predate its claim in the log: one dated 3 March in a claim
            // received on 5 March is stamped with the claim's moment.
            if (moment < claimMoment)
                moment = claimMoment;
            const int action =
                HistoryCreationAction(estimates.fieldByName(QStringLiteral("EstimateType"))->asInteger(), false);
            if (action >= 0)
                AddAction(action, false, moment);
        }
    } catch (...) {
        // A log without the estimates' rows is still a usable log.
    }
}

// Rebuilds the state from the log alone, so nothing kept in `m_state` before survives the call.
void TKVWHistory::ReplayHistory()
{
    if (m_table->isEmpty())
        seedEmptyLog();
    std::vector<int> actions;
    // One field object serves the whole loop; it reads from whichever row the cursor is on.
    orv::db::Field *action = m_table->fieldByName(QStringLiteral("HAction"));
    for (m_table->first(); !m_table->eof(); m_table->next())
        actions.push_back(action->asInteger());
    m_state = ReplayHistoryActions(actions);
    writeClaimState();
}

void TKVWHistory::writeClaimState()
{
    // With no claim row at hand the state stays in `m_state` only.
    if (!FolderTable || !FolderTable->active() || FolderTable->isEmpty())
        return;
    // The claim row is already being edited, so the values join that edit and are stored when its
    // owner posts it. Posting here would also store the owner's unfinished changes.
    if (IsInEditMode(FolderTable)) {
        FolderTable->fieldByName(QStringLiteral("ClaimIsClosed"))->setAsBoolean(m_state.isClosed());
        FolderTable->fieldByName(QStringLiteral("ClaimStatus"))->setAsInteger(m_state.status);
        return;
    }
    // A table of its own leaves FolderTable's cursor where it is. It finds the row by ClaimId, and
    // if there is none, nothing is written.
    orv::db::Table claims(FolderTable->databaseName(), FolderTable->tableName());
    AbortIfFailed(SafeSetIndex(&claims, FolderTable->indexName(), kMsgId));
    AbortIfFailed(SafeOpen(&claims, kMsgId));
    const QVariant claimId = FolderTable->fieldByName(QStringLiteral("ClaimId"))->value();
    if (claims.locate(QStringLiteral("ClaimId"), {claimId})) {
        if (SafeEdit(&claims, kMsgId)) {
            SafeClose(&claims, kMsgId);
            orv::SilentAbort();
        }
        claims.fieldByName(QStringLiteral("ClaimIsClosed"))->setAsBoolean(m_state.isClosed());
        claims.fieldByName(QStringLiteral("ClaimStatus"))->setAsInteger(m_state.status);
        if (SafePost(&claims, kMsgId)) {
            // The row is still in edit after a failed post, so the change is dropped before the
            // table is closed.
            SafeCancel(&claims, kMsgId);
            SafeClose(&claims, kMsgId);
            orv::SilentAbort();
        }
        // FolderTable still shows the row as it was read earlier; the refresh brings in the values
        // just posted.
        FolderTable->refresh();
    }
    AbortIfFailed(SafeClose(&claims, kMsgId));
}

void FreeClaimHistory()
{
    orv::FreeIgnoringFailures(ClaimHistory);
}

void ReplaceClaimHistory(const QString &claimDir)
{
    // The old log is released before the new one opens. The pointer is assigned only after the
    // constructor succeeds, so a half-built log is never published.
    FreeClaimHistory();
    ClaimHistory = new TKVWHistory(claimDir);
}

// Does nothing when no claim log is open or when the kind has no slot, so callers need not check
// either.
void RecordNewEstimateInHistory(int kind, bool supplement)
{
    if (ClaimHistory)
        if (const int action = HistoryCreationAction(kind, supplement); action >= 0)
            ClaimHistory->AddAction(action);
}
