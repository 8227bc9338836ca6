#pragma once
// Tables and data roots for the benchmarks: a new data root that the data-root alias
// names, and tables filled row by row in bulk.

#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QVariant>

#include <initializer_list>

namespace orv::bench {

// Makes a new data root (without the demonstration cost database) in `folder` and points
// the data-root alias at it.
inline void makeDataRoot(const QString &folder)
{
    NewDataRoot r;
    r.folder = folder;
    r.demoCostDatabase = false;
    MakeNewDataRoot(r);
    orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), folder);
    GetAliasDir(QStringLiteral("none")); // forget the cached alias folder
}

// Opens the table object `t` (one a shared table pointer is to name) on the table `name`
// of `folder`.
inline void openTable(orv::db::Table &t, const QString &folder, const char *name)
{
    t.setDatabaseName(folder);
    t.setTableName(QLatin1String(name));
    t.open();
}

inline void set(orv::db::DataSet &t, const char *name, const QVariant &v)
{
    t.fieldByName(QLatin1String(name))->setValue(v);
}

// Appends `rows` rows to the table `name` of `folder`, each filled by `row(table, i)`, in
// one bulk write on the table held exclusively.
template <typename Row> void fill(const QString &folder, const char *name, int rows, Row row)
{
    orv::db::Table t(folder, QLatin1String(name));
    t.setExclusive(true);
    t.open();
    orv::db::BulkWrite bulk(t);
    for (int i = 0; i < rows; ++i) {
        t.append();
        row(t, i);
        t.post();
        bulk.rowDone();
    }
    bulk.commit();
    t.close();
}

// One claim "B-1" of the data root `root` (KVWUSER/D1.KVD/C1.KVW) with the empty claim
// tables of `masks`; `more` fills further fields of its row. Returns the claim folder.
template <typename More = void (*)(orv::db::Table &)>
QString makeClaim(const QString &root, std::initializer_list<const char *> masks, More more = [](orv::db::Table &) {})
{
    const QString claimDir = root + QStringLiteral("/KVWUSER/D1.KVD/C1.KVW");
    QDir().mkpath(claimDir);
    fill(root, "Claims.db", 1, [more](orv::db::Table &t, int) {
        set(t, "ClaimId", 1);
        set(t, "ClaimNumber", QStringLiteral("B-1"));
        set(t, "Claimdir", QStringLiteral("KVWUSER/D1.KVD"));
        set(t, "ClaimSubdir", QStringLiteral("C1.KVW"));
        more(t);
    });
    for (const char *mask : masks)
        CopyEmptyClaimComponent(claimDir, QLatin1String(mask));
    return claimDir;
}

} // namespace orv::bench
