#pragma once
// Data roots for tests. A complete data root is not free to make, so each kind is made
// once per test program and copied for every test that wants one.

#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "platform/db/Session.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <memory>

namespace orv::test {

// Copies a new data root (with `userName` as its first user when given, and the
// demonstration cost database when asked) into the folder `to`.
inline void copyNewDataRoot(const QString &to, const QString &userName = QString(),
                            const QString &password = QString(), bool demoCostDatabase = false)
{
    static std::map<QString, std::unique_ptr<TempDir>> made;
    std::unique_ptr<TempDir> &source = made[userName + (demoCostDatabase ? QStringLiteral("|demo") : QString())];
    // The made root sits in the temporary folder of the test that first asked for it; a
    // test that points TMPDIR at a folder of its own takes that folder away when it ends.
    if (!source || !QFileInfo(source->file(QStringLiteral("root"))).isDir()) {
        source = std::make_unique<TempDir>();
        NewDataRoot r;
        r.folder = source->file(QStringLiteral("root"));
        r.userName = userName;
        r.password = password;
        r.demoCostDatabase = demoCostDatabase;
        MakeNewDataRoot(r);
    }
    copyFolder(source->file(QStringLiteral("root")), to);
}

// Points the data-root alias and the engine's network folder at `root`; an empty root
// removes the alias and leaves the network folder.
inline void pointDataRootAt(const QString &root)
{
    auto &session = orv::db::Session::instance();
    if (root.isEmpty()) {
        session.removeAlias(QLatin1String(kDataRootAlias));
        session.setNetDir(QString());
    } else {
        session.setAlias(QLatin1String(kDataRootAlias), root);
        session.setNetDir(QDir(root).filePath(QStringLiteral("Network")));
    }
    GetAliasDir(QStringLiteral("none")); // forget the cached alias folder
}

} // namespace orv::test
