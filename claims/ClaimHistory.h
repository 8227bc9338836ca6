#pragma once
// The claim's log of events (History.db in the claim folder) and what the log says about
// the claim now: for each estimate type whether an estimate of it may still be created and
// whether the existing one is locked (so that further work on it is a supplement), and
// whether the claim is open, closed, re-opened or re-closed. The upload statistics and the
// audit scoring read the log by action code, so the codes and texts below are stored data.

#include <QDateTime>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace orv::db {
class Table;
}

// The action codes of the log.
enum HistoryAction : int {
    haClaimCreated = 0,
    haBuildingEstimateCreated = 1,
    haAPSEstimateCreated = 2,
    haContentsEstimateCreated = 3,
    haALEEstimateCreated = 4,
    haClaimClosed = 5,
    haBuildingSupplementCreated = 6,
    haAPSSupplementCreated = 7,
    haContentsSupplementCreated = 8,
    haALESupplementCreated = 9,
    haBuildingEstimateLocked = 10,
    haAPSEstimateLocked = 11,
    haContentsEstimateLocked = 12,
    haALEEstimateLocked = 13,
    haBuildingEstimateClosed = 14,
    haAPSEstimateClosed = 15,
    haContentsEstimateClosed = 16,
    haALEEstimateClosed = 17,
    haBuildingSupplementLocked = 18,
    haAPSSupplementLocked = 19,
    haContentsSupplementLocked = 20,
    haBuildingSupplementClosed = 21,
    haAPSSupplementClosed = 22,
    haContentsSupplementClosed = 23,
};
inline constexpr int kHistoryActionCount = 24;

// The text written with an action (empty for a code outside 0 to 23).
QString HistoryActionText(int action);

// The claim states, as ClaimStatus of the claim row stores them.
enum ClaimState : int { csOpen = 0, csClosed = 1, csReOpened = 2, csReClosed = 3 };

// What a replay of the log gives.
struct ClaimHistoryState {
    int status = csOpen;
    // By tracked estimate type: building (2), A.P.S. (8), contents (9), A.L.E. (10).
    std::array<bool, 4> canCreate{true, true, true, true};
    std::array<bool, 4> locked{false, false, false, false};

    bool isClosed() const { return status == csClosed || status == csReClosed; }
    // False for every type the history does not track.
    bool CanCreateEstimate(int estimateType) const;
    bool IsEstimateLocked(int estimateType) const;
};

// The slot of a tracked estimate type (0 to 3); -1 for any other type.
int HistoryEstimateSlot(int estimateType);
// The action that records a new estimate, or with `supplement` a new supplement, of the
// type; -1 for a type the history does not track.
int HistoryCreationAction(int estimateType, bool supplement);
// Applies one logged action (its low 7 bits) to the state.
void ApplyHistoryAction(ClaimHistoryState &state, int action);
// The state after the actions in order, from the state of a new claim.
ClaimHistoryState ReplayHistoryActions(const std::vector<int> &actions);

// The version numbers written into each new row; the program sets them at start-up.
void SetHistoryProgramVersion(int major, int minor, int servicePack);

class TKVWHistory {
public:
    // Opens the log of the claim folder (made from the empty-claim template when missing)
    // and replays it. A failed table operation has shown its message and raises the
    // silent abort.
    explicit TKVWHistory(const QString &claimDir);
    ~TKVWHistory();
    TKVWHistory(const TKVWHistory &) = delete;
    TKVWHistory &operator=(const TKVWHistory &) = delete;

    // Appends one row at `when`; with `replay` the state is rebuilt afterwards.
    void AddAction(int action, bool replay, const QDateTime &when);
    // The same at the current date and time, replayed: what every command writes.
    void AddAction(int action) { AddAction(action, true, QDateTime::currentDateTime()); }
    // Seeds an empty log, rebuilds the state from the whole log and writes the claim's
    // status into the claims list (FolderTable's current row).
    void ReplayHistory();

    bool CanCreateEstimate(int estimateType) const { return m_state.CanCreateEstimate(estimateType); }
    bool IsEstimateLocked(int estimateType) const { return m_state.IsEstimateLocked(estimateType); }
    const ClaimHistoryState &State() const { return m_state; }
    const QString &ClaimDir() const { return m_claimDir; }

private:
    void seedEmptyLog();
    void writeClaimState();

    QString m_claimDir;
    std::unique_ptr<orv::db::Table> m_table;
    ClaimHistoryState m_state;
};

// The history of the claim open in the main window; null while none is open. The main
// window owns it; the routines that create estimates add their actions through it.
extern TKVWHistory *ClaimHistory;
// Frees the open claim's history and makes a new one on `claimDir`. On failure the old
// one is gone and ClaimHistory stays null; the failure goes on to the caller.
void ReplaceClaimHistory(const QString &claimDir);
void FreeClaimHistory();
// Adds the creation of a new estimate or supplement of `kind` to the open claim's history
// (nothing while no claim is open or for a kind the history does not track); the program
// registers it as the new-estimate recorder of the new-document records.
void RecordNewEstimateInHistory(int kind, bool supplement);
