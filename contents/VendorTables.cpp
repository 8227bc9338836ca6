/*
 * Locates the vendor folder, names the tables wanted from it and turns newer delivered files into
 * engine tables. The dBase files are converted in a staging folder, the Paradox tables are taken
 * in next, and the staged tables are moved into place last, so a file that cannot be read stops
 * the work before an existing dBase-made table is replaced. The second tool maker comes from the
 * workstation settings and adds its table to the list.
 */
#include "contents/VendorTables.h"

#include "foundation/DataRoot.h"
#include "foundation/WorkstationSettings.h"
#include "platform/db/Session.h"
#include "platform/db/TableOps.h"
#include "platform/dbase/DbfTable.h"
#include "platform/dbase/DbfTakeIn.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/paradox/TakeIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

// Each of the two folder levels is looked up without regard to case. Where one is missing, the
// path is completed with the spelled name, so callers get a path in either case.
QString VendorFolder()
{
    const QString root = GetAliasDir(QLatin1String(kDataRootAlias));
    QString folder = orv::db::findEntryNoCase(root, QStringLiteral("DataWare"));
    if (folder.isEmpty())
        return QDir(root).filePath(QStringLiteral("DataWare/Version.1"));
    const QString version = orv::db::findEntryNoCase(folder, QStringLiteral("Version.1"));
    return version.isEmpty() ? QDir(folder).filePath(QStringLiteral("Version.1")) : version;
}

TToolMaker SecondToolMaker()
{
    TToolMaker maker;
    // If the settings cannot be read, both fields stay empty and the test below refuses the maker.
    orv::IgnoringFailures([&] {
        const orv::IniFile ini = WorkstationSettings();
        maker.name = ini.readString(QStringLiteral("Dataware"), QStringLiteral("ToolMaker"), QStringLiteral("TOOLWORX"));
        maker.table = ini.readString(QStringLiteral("Dataware"), QStringLiteral("ToolTable"), QStringLiteral("TOOLWORX"));
    });
    // The name becomes part of a file name, so path characters, blanks and quotes must not get in.
    // TOOLWORX, with eight characters, passes; a ninth would be refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,7}$"));
    if (!plain.match(maker.table).hasMatch() || maker.name.trimmed().isEmpty())
        return {};
    return maker;
}

QStringList VendorTableNames()
{
    QStringList names{QStringLiteral("Query"),    QStringLiteral("TypeTbl"),  QStringLiteral("MfgTbl"),
                      QStringLiteral("MfgType"),  QStringLiteral("Feature"),  QStringLiteral("NewFeat"),
                      QStringLiteral("China"),    QStringLiteral("Cookware"), QStringLiteral("Crystal"),
                      QStringLiteral("Cutlery"),  QStringLiteral("Silver"),   QStringLiteral("HUMMEL"),
                      QStringLiteral("LLADRO"),   QStringLiteral("SWAROVSK"), QStringLiteral("SNAPON"),
                      QStringLiteral("VPrice"),   QStringLiteral("VENDORS")};
    const TToolMaker second = SecondToolMaker();
    // A setting that names a table already listed, such as "snapon", does not add it twice.
    if (!second.table.isEmpty() && !names.contains(second.table, Qt::CaseInsensitive))
        names << second.table;
    return names;
}

namespace {

// The delivered dBase file of a table, when there is one.
QString dbfOf(const QString &folder, const QString &table)
{
    return orv::db::findEntryNoCase(folder, table + QStringLiteral(".dbf"));
}

} // namespace

QStringList TakeInVendorTables(const QString &folder)
{
    QStringList taken;
    if (!QFileInfo(folder).isDir())
        return taken;
    // Every dBase table is made in a folder of its own first; only when all of them and
    // the Paradox tables have been taken in do they take their places.
    const QString staging = QDir(folder).filePath(QStringLiteral(".takein.") + QUuid::createUuid().toString(QUuid::Id128));
    // Clears the staging folder on each way out, a thrown exception included. After a success the
    // tables have already been moved out of it.
    struct Remove {
        QString path;
        ~Remove() { QDir(path).removeRecursively(); }
    } remove{staging};
    QList<QPair<QString, QString>> made; // staged file, table name
    for (const QString &table : VendorTableNames()) {
        const QString dbf = dbfOf(folder, table);
        if (dbf.isEmpty() || !orv::dbase::dbfIsNewer(dbf, folder, table))
            continue;
        // The staging folder is made only once a file needs it.
        QDir().mkpath(staging);
        const orv::dbase::DbfTakenIn in = orv::dbase::takeInDbf(dbf, staging, table);
        made.append({QDir(staging).filePath(in.table), table});
    }
    for (const orv::paradox::TakenIn &in : orv::paradox::takeInParadoxTables(folder))
        taken << QFileInfo(in.table).completeBaseName();
    for (const auto &[file, table] : made) {
        const QString target = orv::db::tablePath(folder, table);
        // QFile::rename does not overwrite, so the old table has to go first. Staging inside the
        // vendor folder lets the move be a plain rename.
        QFile::remove(target);
        if (!QFile::rename(file, target))
            throw orv::EFileError(QStringLiteral("The vendor table %1 cannot be placed").arg(QDir::toNativeSeparators(target)));
        taken << table;
    }
    return taken;
}

// The delivered file decides while it is there, even when it is newer than the table taken in.
QDate VendorDataDate(const QString &folder)
{
    const QString dbf = dbfOf(folder, QStringLiteral("Query"));
    if (!dbf.isEmpty())
        return QFileInfo(dbf).lastModified().date();
    const QDateTime taken = orv::dbase::takenInModified(folder, QStringLiteral("Query"));
    return taken.isValid() ? taken.date() : QDate();
}
