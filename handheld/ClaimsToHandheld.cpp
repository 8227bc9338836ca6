// Sending the current desktop claim to the handheld: the claim row and the chosen
// estimates with their areas, sections and line items go into the local copies of the
// handheld's claim tables; the upload of "Done" takes them to the device.

#include "handheld/MainPDA.h"
#include "handheld/HandheldPriceTables.h"
#include "handheld/SyncDialog.h"

#include "claims/ClaimDialogs.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>

namespace {

constexpr int kMsgId = 999;

// Reads the row the data set stands on, so callers must open, locate or step to the wanted row
// first.
int intOf(orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asInteger();
}

// The desktop estimates of a kind that take part (UniqueTransaction 0 or more).
const char *const kEstimatesOfKind = "Select E.* FROM Estimate E WHERE E.EstimateType = :EstimateType AND UniqueTransaction >= 0";

} // namespace

// The five counters hold the last number given out, so each call raises its counter and returns
// the new value: with LastIDs.Claim at 41 the result is 42. A number is used up as soon as it is
// asked for, even if no row is then written.
int TMainPDAHook::NextHandheldClaimID() { return ++LastIDs.Claim; }
int TMainPDAHook::NextHandheldEstimateID() { return ++LastIDs.Estimate; }
int TMainPDAHook::NextHandheldAreaID() { return ++LastIDs.Area; }
int TMainPDAHook::NextHandheldRoofID() { return ++LastIDs.Roof; }
int TMainPDAHook::NextHandheldRepairID() { return ++LastIDs.Repair; }

// Builds the names table on first need, creating the work folder before it. Returns 0 if either
// step fails; CopyEstimatesToHandheld passes that 0 on to the line items like any other id.
int TMainPDAHook::GetHandheldDBID(const QString &databaseName)
{
    const QString work = HandheldWorkFolder();
    if (!QFileInfo::exists(DBNamesTable().tablePath(work))) {
        if (!EnsureHandheldWorkFolder() || !BuildDBNamesTable(work))
            return 0;
    }
    return HandheldDatabaseID(work, databaseName);
}

qint64 TMainPDAHook::EncodeHandheldTrade(int dbId, int trade) { return HandheldTradeCode(dbId, trade); }

qint64 TMainPDAHook::EncodeHandheldSubTrade(int dbId, int trade, int subtrade)
{
    return HandheldSubTradeCode(dbId, trade, subtrade);
}

// Sends the row FolderTable stands on. The user picks the parts, the handheld claim ID is settled
// once, the claim row goes first, and then each ticked estimate is written under that ID.
void TMainPDAHook::SendClaimsToHandheld()
{
    if (!CEIO || !FolderTable || !FolderTable->active() || FolderTable->isEmpty())
        return;
    TCEIO &w = *CEIO;
    const BusyCursor busy;
    TsyncDialog dialog(w.MainForm);
    const int claimId = intOf(*FolderTable, "ClaimID");
    const bool onHandheld = w.tblCBClaims->locate(QStringLiteral("KVACLAIM"), {claimId});
    dialog.ckLossInfo->setChecked(true);
    // A claim not yet on the handheld keeps the box ticked and locked, because its estimates would
    // otherwise carry a claim ID that has no row.
    dialog.ckLossInfo->setEnabled(onHandheld);

    const QString claimDir = GetClaimDir();
    if (orv::db::tableExists(claimDir, QStringLiteral("Estimate.db"))) {
        // Ticks a box for each kind the desktop holds; several estimates of one kind just tick the
        // same box again.
        orv::db::Query kinds(claimDir, QStringLiteral("Select UniqueTransaction, EstimateType FROM ESTIMATE WHERE EstimateType = 2 OR "
                                                      "EstimateType = 8 OR EstimateType = 9"));
        kinds.open();
        for (kinds.first(); !kinds.eof(); kinds.next()) {
            if (QCheckBox *box = dialog.EstimateBox(intOf(kinds, "EstimateType"))) {
                box->setChecked(true);
                box->setEnabled(true);
            }
        }
    }
    const auto finish = [&w] {
        if (CEIO)
            w.RefreshHandheldClaims();
    };
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted) {
        finish();
        return;
    }
    // KVACLAIM holds the desktop's claim ID and CLAIMID the handheld's own. If desktop claim 120
    // is already there as 7, then 7 is reused and its row is updated; otherwise the next free
    // number is taken.
    int handheldClaimId = 0;
    if (w.tblCBClaims->locate(QStringLiteral("KVACLAIM"), {claimId}))
        handheldClaimId = intOf(*w.tblCBClaims, "CLAIMID");
    else
        handheldClaimId = NextHandheldClaimID();

    if (dialog.LossInformation) {
        ShowHandheldStatus(QStringLiteral("Loss Information"));
        // Without a claim row the send stops here, before any estimate on the handheld is
        // replaced.
        if (!CopyClaimRowToHandheld(handheldClaimId)) {
            finish();
            return;
        }
    }
    const struct {
        bool ticked;
        int kind;
        const char *status;
    } kinds[] = {{dialog.BuildingEstimate, 2, "Building Estimate"},
                 {dialog.APSEstimate, 8, "APS Estimate"},
                 {dialog.ContentsEstimate, 9, "Contents Estimate"}};
    for (const auto &k : kinds) {
        if (!k.ticked)
            continue;
        ShowHandheldStatus(QLatin1String(k.status));
        // The handheld's estimate of the kind goes only when the desktop has the one
        // estimate to replace it with (CopyEstimatesToHandheld deletes it then).
        CopyEstimatesToHandheld(handheldClaimId, k.kind);
    }
    finish();
}

// Writes the current desktop claim over its handheld row, or appends one. Needs a valid date of
// loss, and returns false with the handheld row untouched if none is obtained.
bool TMainPDAHook::CopyClaimRowToHandheld(int handheldClaimId)
{
    orv::dbase::DbfDataSet *claims = W().tblCBClaims;
    const bool found = claims->locate(QStringLiteral("CLAIMID"), {handheldClaimId});
    QDate loss = FolderTable->fieldByName(QStringLiteral("DateOfLoss"))->asDate();
    if (!loss.isValid()) {
        // Asked before anything is pending, so that a Cancel leaves both rows as they are.
        TDateOfLossPickerForm picker(W().MainForm);
        if (orv::controls::ShowModal(picker) != QDialog::Accepted)
            return false;
        // Text that is not a date in this format ends the copy just as a Cancel does.
        loss = QDate::fromString(picker.Edit1->text().trimmed(), QStringLiteral("MM/dd/yyyy"));
        if (!loss.isValid())
            return false;
        // SafeEdit and SafePost return true on failure, hence the early exits. The date is stored
        // in the desktop claim first, so ClaimToHandheld then reads it from there.
        if (SafeEdit(FolderTable, kMsgId))
            return false;
        FolderTable->fieldByName(QStringLiteral("DateOfLoss"))->setAsDate(loss);
        if (SafePost(FolderTable, kMsgId))
            return false;
    }
    if (found) {
        claims->edit();
        ClaimToHandheld(*FolderTable, *claims, 0);
    } else {
        claims->append();
        ClaimToHandheld(*FolderTable, *claims, handheldClaimId);
    }
    claims->post();
    return true;
}

// Removes one estimate with its areas, sections and line items; does nothing if the claim has none
// of this kind.
void TMainPDAHook::DeleteHandheldEstimate(int handheldClaimId, int kind)
{
    TCEIO &w = W();
    if (!w.tblCBEstimates->locate(QStringLiteral("CLAIMID;TYPE"), {handheldClaimId, kind}))
        return;
    const QString id = QString::number(intOf(*w.tblCBEstimates, "ID"));
    const struct {
        orv::dbase::DbfDataSet *table;
        const char *filter;
    } children[] = {{w.tblCBAreas, "ESTID="}, {w.tblCBRoofs, "ESTID="}, {w.tblCBRepairTrx, "ESTIMATE="}};
    for (const auto &c : children) {
        // The filter, for example "ESTID=12", limits the table to this estimate's rows, so
        // deleting until it looks empty leaves other estimates alone. It is lifted afterwards so
        // that later work sees the whole table.
        c.table->setFilter(QLatin1String(c.filter) + id);
        c.table->setFiltered(true);
        c.table->first();
        while (!c.table->isEmpty())
            c.table->deleteRecord();
        c.table->setFiltered(false);
        c.table->setFilter(QString());
    }
    w.tblCBEstimates->deleteRecord();
}

bool TMainPDAHook::CopyEstimatesToHandheld(int handheldClaimId, int kind)
{
    TCEIO &w = W();
    const QString claimDir = GetClaimDir();
    orv::db::Query estimate(claimDir, QLatin1String(kEstimatesOfKind));
    estimate.setParam(QStringLiteral("EstimateType"), kind);
    estimate.open();
    // With no estimate or with several there is no single replacement, so the handheld's copy must
    // survive. This test has to stay ahead of the delete.
    if (estimate.recordCount() != 1)
        return false;
    DeleteHandheldEstimate(handheldClaimId, kind);

    const int estimateId = NextHandheldEstimateID();
    w.tblCBEstimates->append();
    EstimateToHandheld(estimate, *w.tblCBEstimates, estimateId, handheldClaimId);
    w.tblCBEstimates->post();

    const int desktopEstimate = intOf(estimate, "UniqueTransaction");
    // The database id is the same for every line item of the estimate.
    const int dbId = GetHandheldDBID(estimate.fieldByName(QStringLiteral("DatabaseName"))->asString());

    orv::db::Query areas(claimDir, QStringLiteral("Select A.* FROM Areas A WHERE A.EstimateID = :EstimateID"));
    areas.setParam(QStringLiteral("EstimateID"), desktopEstimate);
    areas.open();
    orv::db::Query sections(claimDir, QStringLiteral("Select R.* FROM Roofs R WHERE Area = :Area"));
    // Line items are fetched by estimate and area together, so one whose area is not among the
    // estimate's areas is not copied.
    orv::db::Query lines(claimDir, QStringLiteral("Select R.* FROM Repairs R WHERE R.Estimate = :Estimate AND R.Area = :Area"));
    for (areas.first(); !areas.eof(); areas.next()) {
        // The new areaId links the handheld rows, while desktopArea below finds the matching
        // desktop rows; the two must not be mixed.
        const int areaId = NextHandheldAreaID();
        w.tblCBAreas->append();
        AreaToHandheld(areas, *w.tblCBAreas, areaId, estimateId);
        w.tblCBAreas->post();
        const int desktopArea = intOf(areas, "UniqueTransaction");

        // The same query serves every area, so it is closed and reopened to run with the new
        // parameter.
        sections.close();
        sections.setParam(QStringLiteral("Area"), desktopArea);
        sections.open();
        // Numbering restarts for each area: three sections get 1, 2 and 3, and the next area
        // begins at 1 again.
        int order = 0;
        for (sections.first(); !sections.eof(); sections.next()) {
            w.tblCBRoofs->append();
            SectionToHandheld(sections, *w.tblCBRoofs, NextHandheldRoofID(), ++order, areaId, estimateId, handheldClaimId);
            w.tblCBRoofs->post();
        }

        lines.close();
        lines.setParam(QStringLiteral("Estimate"), desktopEstimate);
        lines.setParam(QStringLiteral("Area"), desktopArea);
        lines.open();
        for (lines.first(); !lines.eof(); lines.next()) {
            w.tblCBRepairTrx->append();
            LineItemToHandheld(lines, *w.tblCBRepairTrx, NextHandheldRepairID(), areaId, estimateId, dbId);
            w.tblCBRepairTrx->post();
        }
    }
    return true;
}
