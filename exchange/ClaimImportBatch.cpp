/*
 * Writes imported claims to the claims table in transactions of several rows and hands out their
 * folders, ids and file numbers. For each claim the caller runs BeginRow, draws numbers, posts its
 * row, closes with EndRow or CancelRow and then calls CommitWhenFull. Finished rows collect in
 * m_made, which Commit compares with the stored table to tell kept claims from lost ones. Number
 * blocks last no longer than their batch, because Commit returns the unused part.
 */
#include "exchange/ClaimImportBatch.h"

#include "claims/DrawerNumbering.h"
#include "foundation/ClaimFiles.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QDir>

namespace {

constexpr int kMsgId = 999;
constexpr int kClaimIdSlot = 1;

// Shared by all batches of the program; an empty function means no hook.
std::function<void(const QString &)> stepHook;

void step(const QString &name)
{
    if (stepHook)
        stepHook(name);
}

orv::db::Field *cabinetField(const char *name)
{
    return CabinetTable->fieldByName(QLatin1String(name));
}

} // namespace

void SetClaimImportStepHook(std::function<void(const QString &step)> hook)
{
    stepHook = std::move(hook);
}

// A row count below 1 becomes 1, so a batch can always fill. The table is borrowed and must
// outlive this object, whose destructor still uses it.
TClaimImportBatch::TClaimImportBatch(orv::db::Table *claims, int rows) : m_claims(claims), m_rows(std::max(1, rows)) {}

TClaimImportBatch::~TClaimImportBatch()
{
    orv::IgnoringFailures([this] {
        // An open row is undone first, so that its half-made claim does not enter the final
        // commit. Exceptions are held back because one leaving a destructor would end the program.
        CancelRow();
        Commit();
    });
}

QString TClaimImportBatch::MakeClaimFolder(const QString &parent)
{
    // Names are compared case-folded, so "AB.KVW" blocks "ab.kvw" too. A change of parent discards
    // the list and reads the new folder.
    if (parent != m_parent) {
        m_parent = parent;
        m_taken.clear();
        for (const QString &name : QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            m_taken.insert(name.toCaseFolded());
    }
    const QString name = CreateUniqueFolder(parent, QStringLiteral(".KVW"),
                                            [this](const QString &n) { return m_taken.contains(n.toCaseFolded()); });
    if (!name.isEmpty())
        m_taken.insert(name.toCaseFolded());
    return name;
}

void TClaimImportBatch::BeginRow()
{
    if (!m_open) {
        m_claims->beginBatch();
        m_open = true;
        m_begun = 0;
    }
    // A nested transaction is a savepoint: undoing it leaves the batch's other rows.
    m_claims->beginBatch();
    // Set after the savepoint exists: if beginBatch throws, CancelRow has nothing to undo. m_begun
    // also counts rows that are cancelled later.
    m_inRow = true;
    ++m_begun;
}

int TClaimImportBatch::NextClaimId()
{
    if (m_claimIds.empty()) {
        // The numbers are stored as taken before any claim uses them: a program that stops
        // part-way leaves unused numbers, never numbers handed out twice.
        const int count = m_rows - m_begun + 1;
        m_claimIds.next = ReserveGAutoInc(kClaimIdSlot, count);
        m_claimIds.last = m_claimIds.next + count - 1;
    }
    return m_claimIds.next++;
}

QString TClaimImportBatch::NextClaimFileName()
{
    if (m_fileNumbers.empty()) {
        // The number is read once the drawer row is in edit mode (see NextClaimFileName).
        const int count = m_rows - m_begun + 1;
        AbortIfFailed(SafeEdit(CabinetTable, kMsgId));
        const int first = cabinetField("AutoNumber")->asInteger();
        // Steps the drawer past the whole block: 40 with a count of 25 stores 65 and keeps 40 to
        // 64 here.
        cabinetField("AutoNumber")->setAsInteger(first + count);
        AbortIfFailed(SafePost(CabinetTable, kMsgId));
        RefreshShadowBoxes();
        m_fileNumbers = {first, first + count - 1};
        // Kept with the block, so later numbers of the batch need no read of the drawer row.
        // CabinetTable must stay on the same drawer until Commit.
        m_prefix = cabinetField("Prefix")->asString();
        m_suffix = cabinetField("Suffix")->asString();
        m_width = cabinetField("FolderCount")->asInteger();
    }
    return GenerateDrawerFileNumber(m_prefix, m_fileNumbers.next++, m_width, m_suffix);
}

void TClaimImportBatch::EndRow(int claimId, const QString &folder)
{
    // Runs before the savepoint is released, so that a failure thrown here can still be undone by
    // CancelRow.
    step(QStringLiteral("claim"));
    m_claims->commitBatch();
    m_inRow = false;
    m_made.push_back({claimId, folder});
}

void TClaimImportBatch::CancelRow()
{
    if (!m_inRow)
        return;
    // Cleared before the rollback, so a second call cannot roll back the surrounding batch.
    m_inRow = false;
    orv::IgnoringFailures([this] { m_claims->rollbackBatch(); });
}

bool TClaimImportBatch::CommitWhenFull()
{
    return m_begun < m_rows || Commit();
}

bool TClaimImportBatch::Commit()
{
    if (!m_open)
        return true;
    // Cleared at once, so the destructor does not try a failed batch again.
    m_open = false;
    QString failure;
    try {
        QStringList folders;
        for (const Made &m : m_made)
            folders << m.folder;
        MakeClaimFoldersDurable(folders);
        step(QStringLiteral("commit"));
        m_claims->commitBatch();
    } catch (const orv::Exception &e) {
        failure = e.message();
        orv::IgnoringFailures([this] { m_claims->rollbackBatch(); });
    }
    // Stored is what the table holds now, whatever the commit said.
    std::vector<Made> lost;
    if (failure.isEmpty()) {
        try {
            orv::db::Table stored(m_claims->databaseName(), m_claims->tableName());
            AbortIfFailed(SafeOpen(&stored, kMsgId));
            for (const Made &m : m_made)
                if (!stored.locate(QStringLiteral("ClaimID"), {m.claimId}))
                    lost.push_back(m);
            SafeClose(&stored, kMsgId);
        } catch (const orv::Exception &e) {
            failure = e.message();
            lost = m_made;
        }
    } else {
        lost = m_made;
    }
    if (!lost.empty() && failure.isEmpty())
        failure = QStringLiteral("The claims table did not keep them.");
    // 25 made and 2 lost adds 23.
    m_stored += int(m_made.size() - lost.size());
    m_made.clear();
    // A failure here is ignored because it costs no claim, just unused numbers.
    orv::IgnoringFailures([this] { giveBackUnused(); });
    if (lost.empty())
        return true;
    for (const Made &m : lost)
        RemoveNewClaimFolder(m.folder);
    orv::IgnoringFailures([this] { m_claims->refresh(); });
    orv::Messages().messageDlg(QStringLiteral("%1 imported claims could not be stored and were taken out again.\r\n").arg(lost.size())
                                   + failure,
                               orv::MsgDlgType::Error, orv::mbOK);
    return false;
}

void TClaimImportBatch::giveBackUnused()
{
    // With 100 to 124 reserved and 103 next, this passes 124 and 102, the last number reserved and
    // the last one used.
    if (!m_claimIds.empty())
        ReturnGAutoInc(kClaimIdSlot, m_claimIds.last, m_claimIds.next - 1);
    m_claimIds = {};
    if (!m_fileNumbers.empty()) {
        const Block unused = m_fileNumbers;
        // Emptied before the drawer is edited, so a failure below cannot lead to the same block
        // being given back twice.
        m_fileNumbers = {};
        AbortIfFailed(SafeEdit(CabinetTable, kMsgId));
        // Only when no one has drawn a number after the block.
        const bool untouched = cabinetField("AutoNumber")->asInteger() == unused.last + 1;
        // For a block of 40 to 64 with 43 next, AutoNumber goes from 65 back to 43. If another
        // user has already moved it to 66, it stays there and 43 to 64 remain a gap.
        if (untouched)
            cabinetField("AutoNumber")->setAsInteger(unused.next);
        AbortIfFailed(SafePost(CabinetTable, kMsgId));
        if (untouched)
            RefreshShadowBoxes();
    }
}
