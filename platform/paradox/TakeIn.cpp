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
    static const QRegularExpression suffix(QStringLiteral("^\\.(mb|px|val|tv|fam|[xy][0-9a-f]{2}|[xy][0-9a-f]{2}\\.?)$"),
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

std::optional<TakenIn> takeInTableFile(const QString &folder, const QString &fileName, const LayoutLookup &layout)
{
    const QString path = QDir(folder).filePath(fileName);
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

    Workspace work(folder);
    const QString made = QDir(work.path()).filePath(fileName);
    TakenIn result{fileName, 0};
    try {
        result.rows = orv::db::createTableFileWithRows(
            made, def, [&](const auto &row) { reader.readRows(row); }, reader.autoincCounter());
    } catch (const EParadoxError &) {
        throw;
    } catch (const orv::Exception &e) {
        throw EParadoxError(QStringLiteral("The Paradox table %1 cannot be converted: %2").arg(native(path), e.message()));
    }

    // The converted table takes the Paradox table's place in one step; its companions go
    // only then.
    if (std::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) != 0)
        throw EParadoxError(QStringLiteral("The Paradox table %1 cannot be replaced by its conversion").arg(native(path)));
    const QString base = QFileInfo(fileName).completeBaseName();
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (isParadoxCompanion(name, base))
            QFile::remove(QDir(folder).filePath(name));
    return result;
}

QList<TakenIn> takeInParadoxTables(const QString &folder, const LayoutLookup &layout)
{
    QList<TakenIn> taken;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files | QDir::Hidden, QDir::Name))
        if (tableFileKind(QDir(folder).filePath(name)) == TableFileKind::Paradox)
            if (std::optional<TakenIn> t = takeInTableFile(folder, name, layout))
                taken.append(*t);
    return taken;
}

QString takenInText(const TakenIn &t)
{
    return QStringLiteral("%1: Paradox table converted, %2 rows").arg(t.table).arg(t.rows);
}

} // namespace orv::paradox
