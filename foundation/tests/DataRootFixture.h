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
    const QString key = userName + (demoCostDatabase ? QStringLiteral("|demo") : QString());
    auto make = [&](const QString &folder) {
        NewDataRoot r;
        r.folder = folder;
        r.userName = userName;
        r.password = password;
        r.demoCostDatabase = demoCostDatabase;
        MakeNewDataRoot(r);
    };
    // The second processes of a test (platform/testsupport/ChildWork.h) share the roots
    // made in the folder the test names, instead of each making its own.
    const QString shared = qEnvironmentVariable("ORV_TEST_ROOT_CACHE");
    if (!shared.isEmpty()) {
        const QString folder = QDir(shared).filePath(QStringLiteral("k") + QString::fromLatin1(key.toUtf8().toHex()));
        if (!QFileInfo(folder + QStringLiteral("/root")).isDir()) {
            QDir(folder + QStringLiteral("/making")).removeRecursively();
            make(folder + QStringLiteral("/making"));
            QDir().rename(folder + QStringLiteral("/making"), folder + QStringLiteral("/root"));
        }
        copyFolder(folder + QStringLiteral("/root"), to);
        return;
    }
    static std::map<QString, std::unique_ptr<TempDir>> made;
    std::unique_ptr<TempDir> &source = made[key];
    // The made root sits in the temporary folder of the test that first asked for it; a
    // test that points TMPDIR at a folder of its own takes that folder away when it ends.
    if (!source || !QFileInfo(source->file(QStringLiteral("root"))).isDir()) {
        source = std::make_unique<TempDir>();
        make(source->file(QStringLiteral("root")));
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
