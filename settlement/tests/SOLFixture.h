#pragma once
// A claim folder with the statement's tables (SOL.DB, Coverage.db) and, on request, its
// estimates open in the shared estimate table.

#include "claims/tests/ClaimFolderFixture.h"
#include "estimate/ClaimFigures.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "settlement/SOLFigures.h"

#include <QDir>

class SOLFixture : public ClaimFolderFixture {
public:
    std::unique_ptr<orv::db::Table> estimates;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        for (const char *mask : {"sol.*", "coverage.*", "localpb.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
    }
    void TearDown() override
    {
        EstimateTable = nullptr;
        estimates.reset();
        ClaimFolderFixture::TearDown();
    }

    // Makes Estimate.db and opens it as the shared estimate table.
    void openEstimates()
    {
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("estimate.*")));
        estimates = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Estimate.db"));
        estimates->open();
        EstimateTable = estimates.get();
    }

    // A coverage with a limit and a deductible amount; its key.
    int addCoverage(const QString &title, const QString &description, double limit, double deductible, int parent = 0)
    {
        orv::db::Table t(claimDir, QStringLiteral("Coverage.db"));
        t.open();
        orv::test::addRow(t, {{"Title", title},
                              {"Description", description},
                              {"Parent", parent},
                              {"LimitType", 1},
                              {"LimitAmount", limit},
                              {"DeductibleType", 1},
                              {"DeductibleAmount", deductible}});
        const int key = t.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        ApplyCoverageLimits(claimDir);
        return key;
    }

    // Appends a statement row.
    void addSOLRow(FieldValues values) { appendRow(claimDir, SOLTableName(), values); }

    // The first row of a kind, read.
    TSOLRow solRow(int kind) const
    {
        orv::db::Table t(claimDir, SOLTableName());
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            if (t.fieldByName(QStringLiteral("EstimateType"))->asInteger() == kind)
                return TSOLRow::Read(t);
        }
        TSOLRow none;
        none.Kind = -1;
        return none;
    }
    int solRowCount() const
    {
        orv::db::Table t(claimDir, SOLTableName());
        t.open();
        return t.recordCount();
    }
};
