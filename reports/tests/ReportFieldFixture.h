#pragma once
// A data root with one claim whose folder holds every table the merge fields read
// (MergeFieldClaim.h), and a second claim whose folder holds empty tables only.

#include "estimate/tests/EstimateTestTables.h"
#include "foundation/DataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"
#include "reports/tests/MergeFieldClaim.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

namespace orv::test {

class ReportFieldFixture : public ::testing::Test {
protected:
    TempDir dir;
    orv::ScopedMessageRecorder messages;
    orv::db::Table claims;
    QString root, folder, emptyFolder;
    const QDate today = QDate::currentDate();

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        folder = QDir(root).filePath(QStringLiteral("KVWUSER/1/c1"));
        emptyFolder = QDir(root).filePath(QStringLiteral("KVWUSER/1/c2"));
        QDir().mkpath(folder);
        QDir().mkpath(emptyFolder);
        pointDataRootAt(root);

        makeClaimTable(root, "CLAIMS.DB", SchemaGroup::Root);
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("CLAIMS.DB"));
        claims.open();
        appendRow(claims, {{"ClaimId", 2}, {"ClaimDir", "KVWUSER/1"}, {"ClaimSubDir", "c2"}});
        // The folder is named in other cases than on disk.
        appendMergeFieldClaimRow(claims, 1, QStringLiteral("kvwuser/1"), QStringLiteral("C1"));
        makeMergeFieldClaimFolder(folder, today);
        for (const char *table : {"LOCALPB.DB", "MTBILL.DB", "MTDIARY.DB"})
            makeClaimTable(emptyFolder, table);
        ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {1}));
    }

    void TearDown() override
    {
        claims.close();
        pointDataRootAt(QString());
    }
};

} // namespace orv::test
