#pragma once
// The warehouse's archive of a claim of the data root, as the download tests serve it.

#include "claims/ClaimArchive.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

// Writes `archive` with the claim `claimId` of `root`'s claims list; `leaveOut` names the
// files of the claim folder that the archive is to go without.
inline void WriteWarehouseClaimArchive(const QString &root, int claimId, const QString &archive,
                                       std::function<bool(const QString &)> leaveOut = {})
{
    TClaimArchiveWriter::Options options;
    options.catalogue = QStringLiteral("Arcs");
    options.paradoxCatalogue = true;
    options.leaveOut = std::move(leaveOut);
    TClaimArchiveWriter writer(archive, options);
    orv::db::Table row(root, QStringLiteral("Claims.db"));
    row.open();
    ASSERT_TRUE(row.locate(QStringLiteral("ClaimId"), {claimId}));
    writer.AddClaim(&row);
    writer.Commit();
}
