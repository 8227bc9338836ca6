#pragma once
// Tables and data roots for the benchmarks: a new data root that the data-root alias
// names, and tables filled row by row in bulk.

#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QVariant>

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

} // namespace orv::bench
