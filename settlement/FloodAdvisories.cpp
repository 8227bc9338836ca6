/*
 * Offers one-time flood advisories for the estimate on which the shared EstimateTable stands and
 * applies the accepted change to the claim's tables. CheckFlood1stTime guards the table, then runs
 * two checks that act on different estimate types, so one call shows at most one advisory. Each
 * check needs a flood policy, a user preference and a claim flag that is still true, and clears
 * that flag after the answer. RegisterSettlementServices hooks this check, the advisory notice and
 * the statement of loss into the program.
 */
#include "settlement/FloodAdvisories.h"

#include "settlement/AuditMsg_Form.h"
#include "settlement/FSOL.h"

#include "appcore/DocumentForms.h"
#include "areas/Dims2.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QPushButton>

#include <memory>

namespace {

constexpr int kMsgId = 999;
const QString kSection = QStringLiteral("Flood");

// Reads from the current record without a null check; CheckFlood1stTime has already made sure that
// the table exists, is active and has a row.
int estimateInt(const char *field)
{
    return EstimateTable->fieldByName(QLatin1String(field))->asInteger();
}

// False also when there is no registry, so callers that go on after true may use DBRegistry
// directly.
bool selectEstimateDatabase()
{
    return DBRegistry && DBRegistry->Select(EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString(),
                                            EstimateTable->fieldByName(QStringLiteral("GMTName"))->asString());
}

// Shows advisory `id` with the one button in the centre; true when the user applies it.
bool offerAdvisory(int id, const QString &applyCaption)
{
    TFrm_AuditMessage advisory;
    advisory.LocateAdvisory(id);
    advisory.BitBtn2->hide();
    advisory.BitBtn1->move(advisory.BitBtn3->x(), advisory.BitBtn1->y());
    if (!applyCaption.isEmpty())
        advisory.BitBtn1->setText(applyCaption);
    return orv::controls::ShowModal(advisory) == QDialog::Accepted;
}

// Appends an excluded zero-value row for the trade and subtrade unless the estimate has one.
void addExcludedTrade(orv::db::Table &claimTrades, int estimateId, int trade, int subtrade)
{
    // An existing row is left as it stands, excluded or not, so a repeated run adds only the
    // missing combinations.
    if (claimTrades.findKey({estimateId, trade, subtrade}))
        return;
    AbortIfFailed(SafeAppend(&claimTrades, kMsgId));
    claimTrades.fieldByName(QStringLiteral("EstimateID"))->setAsInteger(estimateId);
    claimTrades.fieldByName(QStringLiteral("Trade"))->setAsInteger(trade);
    claimTrades.fieldByName(QStringLiteral("Subtrade"))->setAsInteger(subtrade);
    for (const char *money : {"RCV", "Recoverable", "Nonrecoverable", "ACV", "MinChargeAdj"})
        claimTrades.fieldByName(QLatin1String(money))->setAsFloat(0);
    claimTrades.fieldByName(QStringLiteral("IsExcluded"))->setAsBoolean(true);
    claimTrades.fieldByName(QStringLiteral("ApplyMinCharge"))->setAsBoolean(false);
    AbortIfFailed(SafePost(&claimTrades, kMsgId));
}

// Deletes nothing: it adds excluded rows to the claim's trades. DBRegistry must already have the
// estimate's database selected.
void removeExcludedTrades()
{
    const QString databaseDir = DBRegistry->GetDatabaseDir();
    orv::db::Table trades(databaseDir, QStringLiteral("Trades.db"));
    orv::db::Table subtrades(databaseDir, QStringLiteral("SubTrade.db"));
    // Same file name as the first table but another directory: that one is searched for trade
    // numbers by name, this one receives the rows.
    orv::db::Table claimTrades(EstimateTable->databaseName(), QStringLiteral("Trades.db"));
    AbortIfFailed(SafeOpen(&trades, kMsgId));
    const SafeCloseScope closeTrades(&trades);
    AbortIfFailed(SafeOpen(&subtrades, kMsgId));
    const SafeCloseScope closeSubtrades(&subtrades);
    AbortIfFailed(SafeOpen(&claimTrades, kMsgId));
    const SafeCloseScope closeClaimTrades(&claimTrades);

    const int estimateId = estimateInt("UniqueTransaction");
    for (const FloodExcludedTrade &pair : kFloodExcludedTrades) {
        if (!trades.locate(QStringLiteral("Name"), {QLatin1String(pair.trade)}))
            continue;
        const int trade = trades.fieldByName(QStringLiteral("Trade"))->asInteger();
        // A pair with a subtrade excludes just that one; a null subtrade excludes every subtrade
        // of the trade.
        if (pair.subtrade) {
            if (!subtrades.locate(QStringLiteral("Trade;Name"), {trade, QLatin1String(pair.subtrade)}))
                continue;
            addExcludedTrade(claimTrades, estimateId, trade, subtrades.fieldByName(QStringLiteral("SubTrade"))->asInteger());
            continue;
        }
        subtrades.setFilter(QStringLiteral("Trade = ") + QString::number(trade));
        subtrades.setFiltered(true);
        // Clears the filter on every way out of this pass, while the table is still open, so the
        // next pair's lookup is not confined to this trade.
        struct Unfilter {
            orv::db::Table &table;
            ~Unfilter() { table.setFiltered(false); }
        } unfilter{subtrades};
        for (subtrades.first(); !subtrades.eof(); subtrades.next())
            addExcludedTrade(claimTrades, estimateId, trade, subtrades.fieldByName(QStringLiteral("SubTrade"))->asInteger());
    }
}

void tradesAdvisory()
{
    if (!ReadUserPrefBool(QStringLiteral("FloodOAndP_Del"), true))
        return;
    if (!selectEstimateDatabase() || !IsFloodPolicy())
        return;
    const int type = estimateInt("EstimateType");
    // Types 2 and 8 keep separate flags, so answering for one leaves the other's advisory due.
    // Another type, such as 9, gives an empty flag and ends here.
    const QString flag = type == 2 ? QStringLiteral("OAndPDel") : type == 8 ? QStringLiteral("OAndPDelAPS") : QString();
    if (flag.isEmpty() || !ReadExtraClaimFlag(kSection, flag, true))
        return;
    if (offerAdvisory(1, QString()))
        removeExcludedTrades();
    // Written for either answer, so declining also stops the advisory. If adding the rows aborts,
    // the flag stays true and the offer comes back.
    WriteExtraClaimFlag(kSection, flag, false);
}

void salesTaxAdvisory()
{
    if (!IsFloodPolicy() || !ReadUserPrefBool(QStringLiteral("FloodSalesTax"), true) || estimateInt("EstimateType") != 9 ||
        !ReadExtraClaimFlag(kSection, QStringLiteral("Contents_SalesTax"), true))
        return;
    if (!selectEstimateDatabase())
        return;
    if (offerAdvisory(10, QStringLiteral("Remove Sales Tax"))) {
        // The zero tax and its reason are posted in one edit, before the flag is cleared.
        AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
        EstimateTable->fieldByName(QStringLiteral("ORST"))->setAsBoolean(true);
        EstimateTable->fieldByName(QStringLiteral("UserRCV_ST"))->setAsFloat(0);
        EstimateTable->fieldByName(QStringLiteral("WhyORSalesTax"))->setAsString(QLatin1String(kFloodSalesTaxReason));
        SafePostOrAbort(EstimateTable, kMsgId);
    }
    WriteExtraClaimFlag(kSection, QStringLiteral("Contents_SalesTax"), false);
}

} // namespace

void CheckFlood1stTime()
{
    if (!EstimateTable || !EstimateTable->active() || EstimateTable->isEmpty())
        return;
    tradesAdvisory();
    salesTaxAdvisory();
}

void RegisterSettlementServices()
{
    // Starts from the current set, so callbacks registered earlier survive when the whole
    // structure is written back.
    ClaimViewServices services = GetClaimViewServices();
    services.checkFlood1stTime = &CheckFlood1stTime;
    SetClaimViewServices(services);
    AreaAdvisoryNotice() = &ShowAdvisoryNotice;
    RegisterStatementOfLoss();
}
