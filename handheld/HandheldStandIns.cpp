/*
 * Fills a data root with what a trial installation of the handheld needs: folders, placeholder
 * program files, two ini files, empty user tables, price tables and a logo. The steps run in that
 * order because the files need their folders, and the price rows must be collected before they are
 * written. Price data comes from a registry opened on the given root, not from the program's
 * global one. A folder, text file, table or logo that cannot be made ends the run with an
 * exception, and what was made before it stays.
 */
#include "handheld/HandheldStandIns.h"

#include "handheld/HandheldPriceTables.h"
#include "handheld/PDATransfer.h"

#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

void makeFolder(const QString &path)
{
    // Makes missing parent folders too and succeeds when the folder is already there, so the whole
    // run can be repeated.
    if (!QDir().mkpath(path))
        throw orv::Exception(QStringLiteral("The folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(path)));
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // Existing content is cut off first, and a short write counts as a failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        throw orv::Exception(QStringLiteral("The file \"%1\" cannot be written.").arg(QDir::toNativeSeparators(path)));
}

// WriteHandheldTable reports a failure with a message box and false. The exception raised here
// makes it stop the whole run as well.
void writeTable(const QString &folder, const HandheldTableLayout &layout, const HandheldRows &rows)
{
    if (!WriteHandheldTable(folder, layout, rows, QStringLiteral("The handheld table %1 cannot be made.").arg(layout.name)))
        throw orv::Exception(QStringLiteral("The handheld table %1 cannot be made.").arg(layout.name));
}

} // namespace

void MakeHandheldStandIns(const QString &dataRoot)
{
    const QDir root(dataRoot);
    // The slash at the end is needed: file and table paths below are made by putting the name
    // straight after the folder.
    const QString binaries = root.filePath(QStringLiteral("PDA/Binaries")) + QLatin1Char('/');
    const QString emptyUser = root.filePath(QStringLiteral("PDA/EmptyUser")) + QLatin1Char('/');
    const QString system = root.filePath(QStringLiteral("PDA/PDASystem")) + QLatin1Char('/');
    for (const QString &folder : {binaries, emptyUser, system, root.filePath(QStringLiteral("PDA/UserBackups"))})
        makeFolder(folder);

    for (const char *file : kHandheldProgramFiles)
        writeText(binaries + QLatin1String(file),
                  QByteArray("Stand-in for the handheld program file ") + file
                      + ". The handheld program is not part of this demonstration.\r\n");
    {
        // The block ends the ini object's life before the next file is begun.
        orv::IniFile ce(binaries + QLatin1String(kOrvaneCEIni));
        ce.writeString(QStringLiteral("OrvaneCE"), QStringLiteral("Data"), QLatin1String(kDefaultDeviceDataFolder));
        // Control.ini gets the same version constant below, so the two files agree.
        ce.writeString(QStringLiteral("OrvaneCE"), QStringLiteral("Version"), ShortestRealText(kHandheldInstallVersion));
    }
    {
        orv::IniFile control(binaries + QLatin1String(kControlIni));
        const QString s = QStringLiteral("SystemInfo");
        control.writeString(s, QStringLiteral("Version"), ShortestRealText(kHandheldInstallVersion));
        control.writeString(s, QStringLiteral("AppID"), QStringLiteral("0"));
        control.writeString(s, QStringLiteral("DBNamesID"), QStringLiteral("0"));
        control.writeString(s, QStringLiteral("Updating"), QStringLiteral("0"));
        control.writeString(s, QStringLiteral("Locked"), QStringLiteral("0"));
        control.writeString(s, QStringLiteral("SystemDataVersion"), QStringLiteral("1"));
        control.writeString(QStringLiteral("KVAInfo"), QStringLiteral("PageJumpID"), QStringLiteral("0"));
        const TClaimGridValues grid = DefaultClaimGrid();
        const QString g = QStringLiteral("Claims Grid");
        // The keys count from 0, so the last one is kPDAGridFields - 1.
        for (int i = 0; i < kPDAGridFields; ++i) {
            control.writeString(g, QStringLiteral("Claim Grid Title %1").arg(i), grid.Fields[i].Title);
            control.writeInteger(g, QStringLiteral("Claim Grid Width %1").arg(i), grid.Fields[i].Width);
            control.writeInteger(g, QStringLiteral("Claim Column Order %1").arg(i), grid.Fields[i].Order);
        }
        control.writeInteger(g, QStringLiteral("Claim Sort Column"), grid.SortColumn);
        control.writeInteger(g, QStringLiteral("Claim Sort Ascending"), grid.SortAscending);
        control.writeInteger(g, QStringLiteral("Claim View"), grid.ClaimView);
        for (const char *key : {"0", "1", "2", "4", "5", "6"})
            control.writeString(QStringLiteral("GMT Defaults"), QLatin1String(key), QStringLiteral("Demonstration Prices"));
    }

    // Passing no rows still writes the table file with its fields and an index with its tags.
    for (const HandheldTableLayout *layout : HandheldTables())
        writeTable(emptyUser, *layout, {});
    for (const HandheldTableLayout *layout : HandheldListTables())
        writeTable(emptyUser, *layout, {});

    // The price tables, as the export makes them.
    const TKVWDBRegistry registry(dataRoot, QString(), QString(), QString(), QString());
    // One set of rows collects all databases, so category and item numbers run on from the
    // building list into the contents list.
    HandheldPriceRows rows;
    // The result is not looked at: a database whose "REPS.DB" does not open leaves just its
    // CB_DBNames row, and the others are still converted.
    for (const auto &db : registry.BuildingList)
        ConvertDatabaseRows(rows, *db, 0, {});
    for (const auto &db : registry.ContentsList)
        ConvertDatabaseRows(rows, *db, 1, {});
    // Stays false when the first building database is absent, has no GMT, or lacks a readable unit
    // or factor table. CB_UOM and CB_LocF are then not written at all.
    bool withUnits = false;
    if (!registry.BuildingList.empty() && !registry.BuildingList.front()->GMTs.empty())
        withUnits = ReadUnitsAndFactors(rows, registry.BuildingList.front()->Path, registry.BuildingList.front()->GMTs.front()->Path);
    if (!WriteDatabaseTables(system, rows, withUnits))
        throw orv::Exception(QStringLiteral("The handheld price tables cannot be made."));
    // GMTsRows takes the registry's own list, so these rows do not depend on the conversion above.
    writeTable(system, GMTsTable(), GMTsRows(registry));
    // Written without rows, so the table exists though no GMT items are read here.
    writeTable(system, GMTItemsTable(), {});

    // The logo of the handheld panel's loading page.
    const QString graphics = ResolvePath(dataRoot, QStringLiteral("Graphics"));
    makeFolder(graphics);
    QImage logo(200, 200, QImage::Format_RGB32);
    logo.fill(QColor(0, 51, 102));
    {
        // The painter lives in its own block because it must have finished with the image before
        // the image is saved.
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(230, 236, 242));
        painter.setPen(QPen(Qt::white, 4));
        // From x 55 to 145, the body is centred on 100 in the 200-pixel image, as are the screen
        // and the button drawn on it.
        painter.drawRoundedRect(QRectF(55, 20, 90, 160), 12, 12);
        painter.setBrush(QColor(0, 120, 200));
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRectF(65, 35, 70, 100));
        painter.setBrush(QColor(0, 51, 102));
        painter.drawEllipse(QPointF(100, 158), 10, 10);
    }
    const QString logoPath = QDir(graphics).filePath(QStringLiteral("PDALogo.bmp"));
    // The format is named outright, so it does not depend on the file extension.
    if (!logo.save(logoPath, "BMP"))
        throw orv::Exception(QStringLiteral("The file \"%1\" cannot be written.").arg(QDir::toNativeSeparators(logoPath)));
}
