#pragma once
// Folders of Paradox tables, as an older installation or another program hands them over,
// made from folders of this system's tables.

#include "platform/paradox/ParadoxTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace orv::paradox::test {

// Replaces the table file `fileName` of `folder` by a Paradox table of the same name
// (its ".MB" beside it when it has memo or binary fields).
inline void makeParadoxTable(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    const QString work = dir.filePath(QStringLiteral(".to-paradox"));
    QDir().mkpath(work);
    exportParadoxTable(folder, fileName, QDir(work).filePath(fileName));
    QFile::remove(dir.filePath(fileName));
    for (const QString &name : QDir(work).entryList(QDir::Files))
        QFile::rename(QDir(work).filePath(name), dir.filePath(name));
    QDir(work).removeRecursively();
}

// Replaces every table file (".db") of `folder` and its sub-folders by a Paradox table.
inline void makeParadoxFolder(const QString &folder)
{
    QDirIterator it(folder, {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList tables;
    while (it.hasNext())
        tables << it.next();
    for (const QString &path : tables)
        makeParadoxTable(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
}

} // namespace orv::paradox::test
