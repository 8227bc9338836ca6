#include "platform/paradox/TakeIn.h"

#include "platform/db/TableFile.h"
#include "platform/paradox/ParadoxTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cstdio>

namespace orv::paradox {

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// The indexes of `layout` whose key fields the table has, named as the table names them.
QList<orv::db::IndexDef> layoutIndexes(const orv::db::TableDef &table, const orv::db::TableDef &layout)
{
    QList<orv::db::IndexDef> indexes;
    for (orv::db::IndexDef index : layout.indexes) {
        bool complete = true;
        for (QString &field : index.fields) {
            const int i = table.fieldIndex(field);
            complete = complete && i >= 0;
            if (i >= 0)
                field = table.fields[i].name;
        }
        if (complete)
            indexes.append(index);
    }
    return indexes;
}

// The Paradox companions of a table: blob file, primary index, validity checks, secondary
// indexes (.Xnn, .Ynn) and the form and family files.
bool isParadoxCompanion(const QString &fileName, const QString &base)
{
    static const QRegularExpression suffix(QStringLiteral("^\\.(mb|px|val|tv|fam|[xy][0-9a-f]{2})$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!fileName.startsWith(base + QLatin1Char('.'), Qt::CaseInsensitive))
        return false;
    return suffix.match(fileName.mid(base.size())).hasMatch();
}

// A folder of our own beside the table, removed with what it holds.
class Workspace {
public:
    explicit Workspace(const QString &folder) :
        m_path(QDir(folder).filePath(QStringLiteral(".paradox.") + QUuid::createUuid().toString(QUuid::Id128)))
    {
        if (!QDir().mkpath(m_path))
            throw EParadoxError(QStringLiteral("Could not make the folder %1").arg(native(m_path)));
    }
    ~Workspace() { QDir(m_path).removeRecursively(); }
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

namespace {

// Converts the Paradox table `fileName` of `folder` into a table file of the same name in
// `work`. Answers nothing for a table of this system.
std::optional<TakenIn> convertInto(const QString &work, const QString &folder, const QString &fileName,
                                   const LayoutLookup &layout)
{
    const QString path = QDir(folder).filePath(fileName);
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        throw EParadoxError(QStringLiteral("%1 is not the name of a table in %2").arg(fileName, native(folder)));
    switch (tableFileKind(path)) {
    case TableFileKind::Engine: return std::nullopt;
    case TableFileKind::Missing: throw EParadoxError(QStringLiteral("The table %1 cannot be read").arg(native(path)));
    case TableFileKind::Other:
        throw EParadoxError(QStringLiteral("%1 is neither a table of this system nor a Paradox table").arg(native(path)));
    case TableFileKind::Paradox: break;
    }

    ParadoxReader reader(path);
    orv::db::TableDef def = reader.definition();
    if (layout)
        if (const std::optional<orv::db::TableDef> builtIn = layout(fileName))
            def.indexes = layoutIndexes(def, *builtIn);
    TakenIn result{fileName, 0};
    try {
        result.rows = orv::db::createTableFileWithRows(
            QDir(work).filePath(fileName), def, [&](const auto &row) { reader.readRows(row); }, reader.autoincCounter());
    } catch (const EParadoxError &) {
        throw;
    } catch (const orv::Exception &e) {
        throw EParadoxError(QStringLiteral("The Paradox table %1 cannot be converted: %2").arg(native(path), e.message()));
    }
    return result;
}

// Puts the converted tables of `work` in place of the Paradox tables of `folder`, each in
// one step; their companions go only then.
void placeConverted(const QString &work, const QString &folder, const QList<TakenIn> &tables)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const TakenIn &t : tables) {
        const QString path = QDir(folder).filePath(t.table);
        if (std::rename(QFile::encodeName(QDir(work).filePath(t.table)).constData(), QFile::encodeName(path).constData()) != 0)
            throw EParadoxError(QStringLiteral("The Paradox table %1 cannot be replaced by its conversion").arg(native(path)));
        const QString base = QFileInfo(t.table).completeBaseName();
        for (const QString &name : names)
            if (isParadoxCompanion(name, base))
                QFile::remove(QDir(folder).filePath(name));
    }
}

} // namespace

std::optional<TakenIn> takeInTableFile(const QString &folder, const QString &fileName, const LayoutLookup &layout)
{
    Workspace work(folder);
    const std::optional<TakenIn> taken = convertInto(work.path(), folder, fileName, layout);
    if (taken)
        placeConverted(work.path(), folder, {*taken});
    return taken;
}

QList<TakenIn> takeInParadoxTables(const QString &folder, const LayoutLookup &layout)
{
    QStringList paradox;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files | QDir::Hidden, QDir::Name))
        if (tableFileKind(QDir(folder).filePath(name)) == TableFileKind::Paradox)
            paradox << name;
    if (paradox.isEmpty())
        return {};
    // Every table is converted before the first takes its place: a folder is taken in
    // whole or not at all.
    Workspace work(folder);
    QList<TakenIn> taken;
    for (const QString &name : paradox)
        if (std::optional<TakenIn> t = convertInto(work.path(), folder, name, layout))
            taken.append(*t);
    placeConverted(work.path(), folder, taken);
    return taken;
}

QString takenInText(const TakenIn &t)
{
    return QStringLiteral("%1: Paradox table converted, %2 rows").arg(t.table).arg(t.rows);
}

} // namespace orv::paradox
