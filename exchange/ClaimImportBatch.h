#pragma once
// The claims of an import are stored in batches: the claims table takes a batch of rows
// in one transaction, each row inside its own savepoint, and the new claims' numbers are
// drawn from blocks of the global counter and of the drawer's numbering. A failed row
// undoes only itself; a batch whose commit fails is reported and its claims' folders are
// removed. The claim folders are made durable once per batch, before the rows that name
// them are committed, so a claim row never points at a folder that a crash could lose.
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orv::db {
class Table;
}

// Tests: called with "claim" when a row's claim is made (just before its row ends) and
// with "commit" just before a batch is committed; what it throws is a failure of that step.
void SetClaimImportStepHook(std::function<void(const QString &step)> hook);

class TClaimImportBatch {
public:
    static constexpr int kRows = 25;

    // `claims` is the open claims table of the data root that the rows are posted to.
    explicit TClaimImportBatch(orv::db::Table *claims, int rows = kRows);
    // Commits what is left (see Commit).
    ~TClaimImportBatch();
    TClaimImportBatch(const TClaimImportBatch &) = delete;
    TClaimImportBatch &operator=(const TClaimImportBatch &) = delete;

    // Makes the folder of a new claim in `parent` and returns its bare name; empty when none
    // could be made. The parent is listed once for the import, not once per claim.
    QString MakeClaimFolder(const QString &parent);
    // Starts a row: opens a batch when none is open, then the row's savepoint.
    void BeginRow();
    // The next claim id (global counter slot 1), from the batch's block.
    int NextClaimId();
    // The next automatic claim number of the current drawer (CabinetTable), from the
    // batch's block; as NextClaimFileName gives for a drawer that numbers automatically.
    QString NextClaimFileName();
    // The row's claim `claimId` is made in `folder`: its savepoint is released. What it
    // throws is a failure of the row, which the caller ends with CancelRow.
    void EndRow(int claimId, const QString &folder);
    // Undoes the row's writes to the claims table; the caller removes its folder.
    void CancelRow();
    // Commits the batch once it holds its number of rows; false as Commit.
    bool CommitWhenFull();
    // Makes the batch's folders durable, commits its rows and checks that each is stored;
    // a claim that is not is reported and its folder removed. Gives back the numbers the
    // batch did not use. False when some claim was not stored.
    bool Commit();
    // The claims stored so far.
    int Stored() const { return m_stored; }

private:
    struct Made {
        int claimId;
        QString folder;
    };
    struct Block {
        int next = 0, last = -1; // numbers next..last are still free
        bool empty() const { return next > last; }
    };
    void giveBackUnused();

    orv::db::Table *m_claims;
    int m_rows;
    bool m_open = false;
    bool m_inRow = false;
    int m_begun = 0; // rows begun in this batch
    std::vector<Made> m_made;
    Block m_claimIds, m_fileNumbers;
    QString m_prefix, m_suffix;
    int m_width = 0;
    int m_stored = 0;
    QString m_parent;
    QSet<QString> m_taken; // case-folded names in m_parent
};
