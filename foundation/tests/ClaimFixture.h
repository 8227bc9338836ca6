#pragma once
// A data root with one claim for the tests of routines that read or print the current
// claim: the claim KVWUSER/1.KVD/2.KVW, its row current in FolderTable.

#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace orv::test {

using RowValues = std::initializer_list<std::pair<const char *, QVariant>>;

// Appends and posts a row of `values`.
inline void addRow(orv::db::Table &table, RowValues values)
{
    table.append();
    for (const auto &[name, value] : values)
        table.fieldByName(name)->setValue(value);
    table.post();
}

class OneClaimDataRoot : public ::testing::Test {
protected:
    TempDir root;
    QString claimDir;
    std::unique_ptr<orv::db::Table> claims;

    // Makes the data root's tables `rootTables` (CLAIMS.DB among them) and the claim
    // folder's `claimTables`, all empty, then the claim's row with `claimValues`.
    void makeClaim(std::initializer_list<const char *> rootTables, std::initializer_list<const char *> claimTables,
                   RowValues claimValues)
    {
        orv::db::Session::instance().setAlias(kDataRootAlias, root.path());
        GetAliasDir("none");
        CurrentUserName = "FIXCLAIMS";
        claimDir = root.file("KVWUSER/1.KVD/2.KVW");
        QDir().mkpath(claimDir);
        for (const char *name : rootTables) {
            orv::db::Table t(root.path(), name);
            MakeRootTable(t, true);
        }
        for (const char *name : claimTables) {
            orv::db::Table t(claimDir, name);
            MakeClaimTable(t, true);
        }
        claims = std::make_unique<orv::db::Table>(root.path(), "CLAIMS.DB");
        claims->open();
        claims->append();
        claims->fieldByName("Claimdir")->setValue("KVWUSER/1.KVD");
        claims->fieldByName("ClaimSubdir")->setValue("2.KVW");
        for (const auto &[name, value] : claimValues)
            claims->fieldByName(name)->setValue(value);
        claims->post();
        FolderTable = claims.get();
    }
    void TearDown() override
    {
        FolderTable = nullptr;
        claims.reset();
        orv::db::Session::instance().removeAlias(kDataRootAlias);
        GetAliasDir("none");
    }
    void setClaim(RowValues values)
    {
        claims->edit();
        for (const auto &[name, value] : values)
            claims->fieldByName(name)->setValue(value);
        claims->post();
    }
    std::unique_ptr<orv::db::Table> openClaimTable(const char *name)
    {
        auto t = std::make_unique<orv::db::Table>(claimDir, name);
        t->open();
        return t;
    }
};

} // namespace orv::test
