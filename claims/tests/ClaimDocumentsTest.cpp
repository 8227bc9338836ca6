/*
 * Covers the life of a claim's documents: locking when the claim closes, deleting, restoring,
 * packing and locking single documents, and at last deleting the whole claim. Tests write rows
 * into a claim folder, call one operation, and read the result back through new Table objects, so
 * only stored data counts. Deletion has two stages: a deleted document keeps its row under a
 * negative id and can be restored until the table is packed. History entries are judged by what
 * was added after a count taken before the call.
 */
#include "claims/ClaimDocuments.h"
#include "claims/ClaimHistory.h"
#include "claims/tests/ClaimFolderFixture.h"

#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using orv::db::Table;

// A claim folder with estimates of every kind, two forms and two reports, one of each
// already locked, a coverage row and a mould sub-estimate.
class ClaimDocumentsTest : public ClaimFolderFixture {
public:
    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        for (const char *mask : {"estimate.*", "form.*", "report.*", "suplocks.*", "coverage.*", "subest.*", "history.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
    }

    // Writes one estimate row. The extra values are set last, before the post, so they can add
    // fields or override the ones set above.
    void addEstimate(int id, int type, bool locked, bool supplement = false, FieldValues extra = {})
    {
        Table t(claimDir, QStringLiteral("Estimate.db"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(id);
        t.fieldByName(QStringLiteral("EstimateType"))->setAsInteger(type);
        t.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Estimate %1").arg(id));
        t.fieldByName(QStringLiteral("Locked"))->setAsBoolean(locked);
        t.fieldByName(QStringLiteral("IsSupplement"))->setAsBoolean(supplement);
        for (const auto &[name, value] : extra)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }
    // The name of the lock field depends on the table, LockForm in Form.db and Locked in
    // Report.db, so the caller passes it.
    void addDocument(const char *table, int id, const char *lockField, bool locked)
    {
        appendRow(claimDir, QLatin1String(table),
                  {{"UniqueTransaction", id}, {"Description", QStringLiteral("Doc %1").arg(id)}, {lockField, locked}});
    }
    // Returns the lock flags keyed by id, which lets one comparison cover the whole table whatever
    // the row order.
    std::map<int, bool> locks(const char *table, const char *lockField) const
    {
        std::map<int, bool> out;
        Table t(claimDir, QLatin1String(table));
        t.open();
        for (t.first(); !t.eof(); t.next())
            out[t.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger()] =
                t.fieldByName(QLatin1String(lockField))->asBoolean();
        return out;
    }
    // Keeps the table's own order, because newActions relies on later entries coming last.
    std::vector<int> historyActions() const
    {
        std::vector<int> out;
        Table t(claimDir, QStringLiteral("History.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName(QStringLiteral("HAction"))->asInteger());
        return out;
    }
    // Checks on the way that each row is locked, by user 0 and today, and returns the rest as
    // pairs of item id and lock type.
    std::vector<std::pair<int, int>> supplementLocks() const
    {
        std::vector<std::pair<int, int>> out;
        Table t(claimDir, QStringLiteral("suplocks.db"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            EXPECT_TRUE(t.fieldByName(QStringLiteral("Locked"))->asBoolean());
            EXPECT_EQ(t.fieldByName(QStringLiteral("LockedBy"))->asInteger(), 0);
            EXPECT_EQ(t.fieldByName(QStringLiteral("LockedOn"))->asDateTime().date(), QDate::currentDate());
            out.emplace_back(t.fieldByName(QStringLiteral("LockedItem"))->asInteger(),
                             t.fieldByName(QStringLiteral("LockType"))->asInteger());
        }
        return out;
    }
    std::vector<int> ids(const char *table) const
    {
        std::vector<int> out;
        Table t(claimDir, QLatin1String(table));
        t.open();
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger());
        // Sorting makes the comparisons independent of table order. Deleted documents come first,
        // as their ids are negative.
        std::sort(out.begin(), out.end());
        return out;
    }
    int rows(const char *table) const
    {
        Table t(claimDir, QLatin1String(table));
        t.open();
        return t.recordCount();
    }
    // Returns the entries after the first ones counted in before, which must not exceed the
    // present number of entries.
    std::vector<int> newActions(size_t before) const
    {
        const std::vector<int> all = historyActions();
        return std::vector<int>(all.begin() + long(before), all.end());
    }
};

TEST_F(ClaimDocumentsTest, ClosingLocksEveryUnlockedEstimateByKindButLeavesTheALEEstimate)
{
    struct Case {
        int id, type;
        bool locked, supplement;
        bool lockedAfter;
        int action; // -1: none
    };
    // Types 2, 8 and 9 choose the building, APS or contents action, and the supplement flag
    // chooses the supplement variant of it. Type 99 shows that locking and logging are separate:
    // the row is locked although no action exists for its type.
    const Case cases[] = {
        {101, 2, false, false, true, haBuildingEstimateClosed},
        {102, 8, false, false, true, haAPSEstimateClosed},
        {103, 9, false, false, true, haContentsEstimateClosed},
        {104, 2, false, true, true, haBuildingSupplementClosed},
        {105, 8, false, true, true, haAPSSupplementClosed},
        {106, 9, false, true, true, haContentsSupplementClosed},
        {107, 10, false, false, false, -1}, // the A.L.E. estimate stays as it is
        {108, 2, true, false, true, -1},    // locked already: no second action
        {109, 99, false, false, true, -1},  // a replaced version: locked, no action
    };
    for (const Case &c : cases)
        addEstimate(c.id, c.type, c.locked, c.supplement);
    TKVWHistory history(claimDir);
    // Counted after the history object is created, so anything its constructor may write is not
    // taken for a result of closing.
    const size_t before = historyActions().size();
    LockEstimatesForClose(claimDir, history);

    const std::map<int, bool> after = locks("Estimate.db", "Locked");
    // Actions are collected in case order, which is also id order, so the comparison checks the
    // sequence of the entries as well as their presence.
    std::vector<int> expectedActions;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(after.at(c.id), c.lockedAfter);
        if (c.action >= 0)
            expectedActions.push_back(c.action);
    }
    EXPECT_EQ(newActions(before), expectedActions);
}

TEST_F(ClaimDocumentsTest, ClosingLocksFormsAndReportsWithOneSupplementLockEach)
{
    addDocument("Form.db", 201, "LockForm", false);
    addDocument("Form.db", 202, "LockForm", true);
    addDocument("Form.db", 203, "LockForm", false);
    addDocument("Report.db", 301, "Locked", false);
    addDocument("Report.db", 302, "Locked", true);
    LockFormsForClose(claimDir);
    std::vector<int> stored;
    // The callback receives the id of a report that has just been locked. Report 302 was locked
    // before, so stored ends up with 301 alone.
    LockReportsForClose(claimDir, [&stored](int id) { stored.push_back(id); });

    EXPECT_EQ(locks("Form.db", "LockForm"), (std::map<int, bool>{{201, true}, {202, true}, {203, true}}));
    EXPECT_EQ(locks("Report.db", "Locked"), (std::map<int, bool>{{301, true}, {302, true}}));
    // Documents that were locked already get no row here, so the five documents leave three
    // supplement locks.
    EXPECT_EQ(supplementLocks(), (std::vector<std::pair<int, int>>{
                                     {201, kSupLockForm}, {203, kSupLockForm}, {301, kSupLockReport}}));
    EXPECT_EQ(stored, std::vector<int>{301});
}

TEST_F(ClaimDocumentsTest, ClosingAFolderWithoutDocumentTablesChangesNothing)
{
    // Only the three document tables go. History and suplocks must stay, because the test reads
    // them to show that nothing was added.
    for (const char *mask : {"Estimate.*", "Form.*", "Report.*"})
        ASSERT_TRUE(DeleteFilesByMask(claimDir, QLatin1String(mask)));
    TKVWHistory history(claimDir);
    const size_t before = historyActions().size();
    LockEstimatesForClose(claimDir, history);
    LockFormsForClose(claimDir);
    // An empty callback is enough here, since there is no report to lock and so nothing to call it
    // for.
    LockReportsForClose(claimDir, {});
    EXPECT_TRUE(newActions(before).empty());
    EXPECT_TRUE(supplementLocks().empty());
}

TEST_F(ClaimDocumentsTest, DeletingADocumentNegatesItsIdAndRestoreBringsBackTheFirstOnly)
{
    addDocument("Report.db", 301, "Locked", false);
    addDocument("Report.db", 302, "Locked", false);
    addDocument("Report.db", 303, "Locked", false);
    Table section(claimDir, QStringLiteral("report.db"));
    int closedDocuments = 0;
    // 303 is deleted before 302, so undoing the latest deletion would bring back 302 first. The
    // restore below must return 303 instead.
    EXPECT_TRUE(DeleteSectionDocument(&section, 303, [&] { ++closedDocuments; }));
    EXPECT_TRUE(DeleteSectionDocument(&section, 302, [&] { ++closedDocuments; }));
    // An unknown id returns false without running the callback, which is why the count stops at 2.
    EXPECT_FALSE(DeleteSectionDocument(&section, 999, [&] { ++closedDocuments; }));
    EXPECT_EQ(closedDocuments, 2);
    // The function opens and closes the caller's table itself, and the table is closed here even
    // though the last call found nothing.
    EXPECT_FALSE(section.active());
    EXPECT_EQ(ids("Report.db"), (std::vector<int>{-303, -302, 301}));

    // The first deleted row in table (key) order: -303 comes before -302.
    EXPECT_TRUE(RestoreSectionDocument(&section));
    EXPECT_EQ(ids("Report.db"), (std::vector<int>{-302, 301, 303}));
    // Two deletions allow two restores; the next call finds no negative id and returns false.
    EXPECT_TRUE(RestoreSectionDocument(&section));
    EXPECT_FALSE(RestoreSectionDocument(&section));
    EXPECT_EQ(ids("Report.db"), (std::vector<int>{301, 302, 303}));
    EXPECT_FALSE(section.active());

    Table missing(claimDir, QStringLiteral("diags.db"));
    // A table that has no file must give false here and not an exception.
    EXPECT_FALSE(RestoreSectionDocument(&missing));
}

TEST_F(ClaimDocumentsTest, DeletingAnEstimateFreesItsCoverageAndRemovesItsMouldSubEstimate)
{
    appendRow(claimDir, QStringLiteral("coverage.db"), {{"InUse", true}});
    Table coverage(claimDir, QStringLiteral("coverage.db"));
    coverage.open();
    coverage.first();
    // The row was added without an id, so the value it received is read back for the estimates to
    // refer to.
    const int coverageId = coverage.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    // Closed so that the deletion can work on the table itself. The same object is reopened after
    // each deletion to fetch the stored flag again.
    coverage.close();
    // Both estimates name the same coverage row, but only this one has ApplyCoverage and TrackMold
    // on. Deleting 102 must therefore leave the coverage in use even though the ids match.
    addEstimate(101, 2, false, false, {{"ApplyCoverage", true}, {"Coverage", coverageId}, {"TrackMold", true}});
    addEstimate(102, 2, false, false, {{"ApplyCoverage", false}, {"Coverage", coverageId}, {"TrackMold", false}});
    // Of these rows only (101, 1) may go. The others differ from it in one key part each, so a
    // deletion that looked at the estimate alone or the type alone would be noticed.
    appendRow(claimDir, QStringLiteral("subest.db"), {{"EstimateID", 101}, {"SubEstimateType", 1}});
    appendRow(claimDir, QStringLiteral("subest.db"), {{"EstimateID", 101}, {"SubEstimateType", 2}});
    appendRow(claimDir, QStringLiteral("subest.db"), {{"EstimateID", 102}, {"SubEstimateType", 1}});

    Table section(claimDir, QStringLiteral("Estimate.db"));
    // Neither switch set: coverage and mould rows stay.
    EXPECT_TRUE(DeleteSectionDocument(&section, 102, {}));
    coverage.open();
    coverage.first();
    EXPECT_TRUE(coverage.fieldByName(QStringLiteral("InUse"))->asBoolean());
    coverage.close();
    EXPECT_EQ(rows("subest.db"), 3);

    // The callback is empty although the deletion succeeds, so the function has to do without one.
    EXPECT_TRUE(DeleteSectionDocument(&section, 101, {}));
    coverage.open();
    coverage.first();
    EXPECT_FALSE(coverage.fieldByName(QStringLiteral("InUse"))->asBoolean());
    coverage.close();
    Table mould(claimDir, QStringLiteral("subest.db"));
    mould.open();
    // The key is the estimate id followed by the sub-estimate type, and type 1 is the mould one.
    EXPECT_FALSE(mould.findKey({101, 1}));
    EXPECT_TRUE(mould.findKey({101, 2}));
    EXPECT_TRUE(mould.findKey({102, 1}));
    EXPECT_EQ(ids("Estimate.db"), (std::vector<int>{-102, -101}));
}

TEST_F(ClaimDocumentsTest, PackingRemovesTheDeletedDocumentsForGood)
{
    addDocument("Form.db", 201, "LockForm", false);
    addDocument("Form.db", 202, "LockForm", false);
    addDocument("Form.db", 203, "LockForm", false);
    Table section(claimDir, QStringLiteral("Form.db"));
    ASSERT_TRUE(DeleteSectionDocument(&section, 202, {}));
    // Packing drops the row now stored as -202, so the restore at the end has nothing left to
    // bring back.
    PackSectionTable(&section);
    EXPECT_FALSE(section.active());
    // Packing needs the table to itself, so the exclusive setting must be undone afterwards, or
    // the next open through this object would shut out others.
    EXPECT_FALSE(section.exclusive());
    EXPECT_EQ(ids("Form.db"), (std::vector<int>{201, 203}));
    EXPECT_FALSE(RestoreSectionDocument(&section));
}

TEST_F(ClaimDocumentsTest, PackingATableHeldOpenElsewhereFailsAndLeavesItClosedAndShared)
{
    addDocument("Form.db", 201, "LockForm", false);
    Table other(claimDir, QStringLiteral("Form.db"));
    // This second handle keeps the table in use while section asks for it exclusively.
    other.open();
    Table section(claimDir, QStringLiteral("Form.db"));
    // The exception reaches the caller, yet the table must still be closed and its exclusive
    // setting undone on this path.
    EXPECT_ANY_THROW(PackSectionTable(&section));
    EXPECT_FALSE(section.active());
    EXPECT_FALSE(section.exclusive());
}

// One question and its outcome: answer is the reply queued for the user, asked tells whether the
// question appears at all, and an action of -1 means no history entry and an empty returned
// description.
struct LockCase {
    int kind;
    bool locked, supplement;
    int answer;
    bool lockedAfter;
    int action;
    bool asked;
};

TEST_F(ClaimDocumentsTest, LockingAnEstimateAsksLocksAndLogsByKind)
{
    const LockCase cases[] = {
        {2, false, false, orv::mrYes, true, haBuildingEstimateLocked, true},
        {8, false, false, orv::mrYes, true, haAPSEstimateLocked, true},
        {9, false, false, orv::mrYes, true, haContentsEstimateLocked, true},
        {2, false, true, orv::mrYes, true, haBuildingSupplementLocked, true},
        {8, false, true, orv::mrYes, true, haAPSSupplementLocked, true},
        {9, false, true, orv::mrYes, true, haContentsSupplementLocked, true},
        {2, false, false, orv::mrNo, false, -1, true},
        {2, true, false, orv::mrYes, true, -1, false}, // locked already: nothing asked
    };
    int id = 500;
    for (const LockCase &c : cases) {
        // The trace shows the id before it is advanced: the first case prints 500, while its two
        // estimates are 501 and 502.
        SCOPED_TRACE(id);
        // A fresh table for each case, because an estimate of the same kind left from an earlier
        // case could be found first.
        ASSERT_TRUE(DeleteFilesByMask(claimDir, QStringLiteral("Estimate.*")));
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("estimate.*")));
        addEstimate(++id, 3, false); // another kind first: not this section's
        addEstimate(++id, c.kind, c.locked, c.supplement);
        TKVWHistory history(claimDir);
        const size_t before = historyActions().size();
        rec->clear();
        // The question is asked inside the call, so the reply has to be queued beforehand.
        rec->pushAnswer(c.answer);
        Table section(claimDir, QStringLiteral("Estimate.db"));
        const QString description = LockSectionEstimate(&section, c.kind, QStringLiteral("Node"), history);
        EXPECT_EQ(rec->texts().size(), c.asked ? 1 : 0);
        if (c.asked) {
            // value(0) gives an empty string when there is no message, so the check fails cleanly
            // where an index would crash.
            EXPECT_TRUE(rec->texts().value(0).contains(QStringLiteral("Lock [Node] Now ?")));
        }
        EXPECT_EQ(locks("Estimate.db", "Locked").at(id), c.lockedAfter);
        // The description comes back only when this call did the locking; a refusal or an estimate
        // locked earlier gives an empty string.
        EXPECT_EQ(description, c.action >= 0 ? QStringLiteral("Estimate %1").arg(id) : QString());
        EXPECT_EQ(newActions(before), c.action >= 0 ? std::vector<int>{c.action} : std::vector<int>{});
        EXPECT_FALSE(section.active());
        // Finding the estimate by kind must not leave a filter on the caller's table, or its next
        // user would see only part of the rows.
        EXPECT_FALSE(section.filtered());
    }
}

} // namespace

namespace {

TEST_F(ClaimDocumentsTest, AClaimIsDeletedForGoodOnlyWhileItsLockIsHeld)
{
    const QString lockFile = claimDir + QStringLiteral("/LockOut.txt");
    bool rowDeleted = false;
    // The callback runs after the folder has been removed and before the lock is released, so the
    // checks for both have to sit inside it.
    EXPECT_TRUE(DeleteClaimUnderLock([&] {
        // The folder is gone and the claim still locked when the row goes.
        EXPECT_FALSE(QFileInfo::exists(claimDir));
        EXPECT_FALSE(LockoutFileName().isEmpty());
        // Removing the claims row is the caller's part; DeleteClaimUnderLock only decides when it
        // happens.
        claims->deleteRecord();
        rowDeleted = true;
    }));
    // Without this, a callback that was not run would skip the checks inside it unnoticed.
    EXPECT_TRUE(rowDeleted);
    EXPECT_TRUE(LockoutFileName().isEmpty());
    EXPECT_TRUE(claims->isEmpty());
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(ClaimDocumentsTest, AClaimHeldElsewhereIsNotDeleted)
{
    // Slot 2 lets one process hold the claim's lock a second time, so the test can play the other
    // user.
    ASSERT_TRUE(LockCurrentClaimSlot2()); // another holder of the claim's lock
    bool rowDeleted = false;
    EXPECT_FALSE(DeleteClaimUnderLock([&] { rowDeleted = true; }));
    // Released before the checks, because a failing ASSERT leaves the test at once and would keep
    // the claim locked.
    UnlockClaimSlot2();
    EXPECT_FALSE(rowDeleted);
    // A refusal has to come before any deletion: the files are still there, the row callback has
    // not run, and the user gets one message.
    EXPECT_FALSE(IsFolderEmpty(claimDir));
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].contains(QStringLiteral("in use by another user")));
}

} // namespace
