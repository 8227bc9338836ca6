/*
 * Adds claim data to the pricing fixture: makeDatabases puts trades and subtrades into the cost
 * database under db.1, and SetUp lists one claim in Claims.db, publishes that table as FolderTable
 * and fills the claim's folder from Empty without its estimate files. A test then calls
 * openBuildingEstimate to get its estimate and, if it needs one, addLineItem for a repair row. The
 * remaining helpers read results back, either from the open EstimateTable or from a Deps.db on
 * disk. TearDown withdraws the shared pointer before the table behind it is destroyed.
 */
#pragma once
// A data root with the small cost databases of the pricing tests (the building one with
// two trades and three subtrades), a claim in a drawer with its own tables, and the
// claim's Estimate.db open as the shared EstimateTable.
#include "controls/ModalRunner.h"
#include "foundation/ClaimFiles.h"
#include "foundation/MakeDataRoot.h"
#include "pricing/tests/PricingFixture.h"

#include <QDir>

namespace orv::test {

class SettingsTest : public PricingTest {
protected:
    // Empty until makeDatabases has run.
    QString buildingDb;
    // Owns the table that FolderTable points at between SetUp and TearDown.
    std::unique_ptr<orv::db::Table> claims;

    void makeDatabases() override
    {
        PricingTest::makeDatabases();
        buildingDb = QDir(root).filePath(QStringLiteral("db.1"));
        {
            // The block ends the trades writer before SUBTRADE.DB is written.
            TableRows trades(buildingDb, "TRADES.DB");
            trades.add({{"Trade", 1}, {"Name", QStringLiteral("Carpentry")}});
            trades.add({{"Trade", 2}, {"Name", QStringLiteral("Drywall")}});
        }
        TableRows subs(buildingDb, "SUBTRADE.DB");
        // Subtrade numbers start again at 1 in each trade, so a subtrade is identified by the
        // pair: 1/1 Framing, 1/2 Trim, 2/1 Hang.
        subs.add({{"Trade", 1}, {"Subtrade", 1}, {"Name", QStringLiteral("Framing")}});
        subs.add({{"Trade", 1}, {"Subtrade", 2}, {"Name", QStringLiteral("Trim")}});
        subs.add({{"Trade", 2}, {"Subtrade", 1}, {"Name", QStringLiteral("Hang")}});
    }

    void SetUp() override
    {
        PricingTest::SetUp();
        // Must agree with Claimdir and ClaimSubdir of the row below, or code that finds the folder
        // through the claims table would look elsewhere.
        claimDir = ResolvePath(root, QStringLiteral("KVWUSER")) + QStringLiteral("/D1.KVD/C1.KVW");
        QDir().mkpath(claimDir);
        {
            orv::db::Table t(root, QStringLiteral("Claims.db"));
            t.open();
            appendRow(t, {{"ClaimId", 1},
                          {"BoxID", 1},
                          {"ClaimNumber", QStringLiteral("F-1")},
                          {"Claimdir", QStringLiteral("KVWUSER/D1.KVD")},
                          {"ClaimSubdir", QStringLiteral("C1.KVW")}});
        }
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("Claims.db"));
        claims->open();
        FolderTable = claims.get();
        // Every table of a new claim but the estimates, which the tests make.
        copyFolder(ResolvePath(root, QStringLiteral("Empty")), claimDir);
        // QDir name filters ignore case by default, so this also catches Estimate.db.
        for (const QString &f : QDir(claimDir).entryList({QStringLiteral("estimate.*")}, QDir::Files))
            QFile::remove(QDir(claimDir).filePath(f));
    }

    void TearDown() override
    {
        // Cleared first, so that the shared pointer does not outlive the table that claims.reset()
        // destroys.
        FolderTable = nullptr;
        PricingTest::TearDown();
        claims.reset();
    }

    // A building estimate (id 1) on the building database, open as EstimateTable.
    void openBuildingEstimate(FieldValues more = {})
    {
        openEstimate({{"UniqueTransaction", 1},
                      {"EstimateType", 2},
                      {"OrigEstType", 2},
                      {"Description", QStringLiteral("Dwelling")},
                      {"DatabaseName", QStringLiteral("ORVANE Commercial/Residential")},
                      {"GMTName", QStringLiteral("Standard")}});
        // Applied after the row exists, so a field in `more` replaces the default given above. The
        // registry selection below stays on the standard database even if `more` names another.
        if (more.size() > 0)
            editRow(*EstimateTable, more);
        DBRegistry->Select(QStringLiteral("ORVANE Commercial/Residential"), QStringLiteral("Standard"));
    }

    void addLineItem(int estimate = 1)
    {
        orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        appendRow(repairs, {{"Unique", 1001}, {"Area", 1}, {"Scope", 2}, {"Estimate", estimate}});
    }

    // The rows of a Deps.db as "owner/scopeOrTrade/subtrade/name/dep/inc/max", in key order.
    static QStringList depRows(const QString &folder, const char *ownerField, int owner)
    {
        orv::db::Table t(folder, QStringLiteral("Deps.db"));
        t.open();
        QStringList rows;
        for (t.first(); !t.eof(); t.next()) {
            // The owner selects the rows but is not part of the text: trade 1, subtrade 2, name
            // Trim with 10, 2.5 and 50 gives "1/2/Trim/10/2.5/50".
            if (t.fieldByName(QLatin1String(ownerField))->asInteger() != owner)
                continue;
            rows << QStringLiteral("%1/%2/%3/%4/%5/%6")
                        .arg(t.fieldByName(QStringLiteral("ScopeOrTrade"))->asInteger())
                        .arg(t.fieldByName(QStringLiteral("Subtrade"))->asInteger())
                        .arg(t.fieldByName(QStringLiteral("ScreenName"))->asString())
                        .arg(t.fieldByName(QStringLiteral("Depreciation"))->asFloat())
                        .arg(t.fieldByName(QStringLiteral("YearInc"))->asFloat())
                        .arg(t.fieldByName(QStringLiteral("MaxDep"))->asFloat());
        }
        return rows;
    }

    QString estimateText(const char *field) const
    {
        return EstimateTable->fieldByName(QLatin1String(field))->asString();
    }
    bool estimateFlag(const char *field) const { return EstimateTable->fieldByName(QLatin1String(field))->asBoolean(); }
};

} // namespace orv::test
