/*
 * Fills, exports and imports the three tables of groups, forms and items. A fill loads shipped
 * texts from the program's resources. An import copies the foreign tables to a staging folder,
 * reads them into memory, appends them to work copies of the library's tables and puts those
 * copies in place as one unit. Both first settle a replacement that was cut short, so that they
 * start from a whole library. Rows refer to each other by number, so the import adds groups, then
 * forms, then items, and carries a map from imported to new numbers along the way.
 */
#include "forms/FormLibrary.h"

#include "foundation/Schemas.h"
#include "platform/core/Errors.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/MemTable.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/db/TableText.h"
#include "platform/paradox/TakeIn.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

using orv::db::MemTable;
using orv::db::Table;

namespace {

// A missing table is created first, so callers can count or append without a special case for a
// new folder.
Table &openLibraryTable(Table &t)
{
    if (!t.exists())
        MakeRootTable(t, true);
    t.open();
    return t;
}

// The fields of the same name, but the numbers that the target table counts itself.
void copyFields(orv::db::DataSet &from, orv::db::DataSet &to)
{
    // Fields that the target lacks are passed over, so the two layouts may differ. Copying the
    // Autoinc field would put the imported number in place of the one appendLibrary reads back
    // after the post.
    for (orv::db::Field *f : from.fieldList())
        if (orv::db::Field *t = to.findField(f->fieldName()); t && t->dataType() != orv::db::FieldType::Autoinc)
            t->setValue(f->value());
}

} // namespace

// appendLibrary and ImportFormLibrary pick tables by position (0 groups, 1 forms, 2 items), so
// another order here would send rows to the wrong table.
QStringList FormLibraryTables()
{
    return {QStringLiteral("ZFORMGRP.DB"), QStringLiteral("ZFORMS.DB"), QStringLiteral("ZFORMITM.DB")};
}

QByteArray SampleLibraryText(const QString &tableName)
{
    // Folder and extension are dropped and the case is raised, as resource paths are
    // case-sensitive: zforms.db reads ZFORMS.txt.
    QFile f(QStringLiteral(":/FormLibrary/") + QFileInfo(tableName).completeBaseName().toUpper()
            + QStringLiteral(".txt"));
    if (!f.open(QIODevice::ReadOnly))
        throw orv::EFileError(QStringLiteral("The sample form library has no table %1.").arg(tableName));
    return f.readAll();
}

void LoadLibraryTableText(const QString &folder, const QString &tableName, const QByteArray &text)
{
    Table target(folder, tableName);
    openLibraryTable(target);
    // The text is parsed in memory under the target's own definition, so a text that raises an
    // error there has added no row to the table on disk.
    MemTable rows;
    rows.setFieldDefs(target.definition());
    rows.open();
    QByteArray bytes = text;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    orv::db::loadTableText(rows, in);
    target.close();
    orv::db::batchAppend(rows, folder, tableName);
}

QByteArray LibraryTableText(const QString &folder, const QString &tableName)
{
    Table source(folder, tableName);
    // Unlike the loading functions, this does not create a missing table.
    source.open();
    MemTable rows;
    rows.loadFromDataSet(source, true);
    rows.first();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    orv::db::saveTableText(rows, out, orv::db::mtfSaveData | orv::db::mtfSaveBlobs);
    return bytes;
}

int FillFormLibrary(const QString &dataRoot)
{
    FinishFormLibraryImport(dataRoot);
    for (const QString &name : FormLibraryTables()) {
        Table t(dataRoot, name);
        // One table with rows is enough to stop the fill, since samples added beside existing rows
        // would mix two libraries. Tables found missing on the way are still created.
        if (!openLibraryTable(t).isEmpty())
            return 0;
    }
    for (const QString &name : FormLibraryTables())
        LoadLibraryTableText(dataRoot, name, SampleLibraryText(name));
    // The tables were empty before the load, so the record count is the number of forms written.
    Table forms(dataRoot, QStringLiteral("ZFORMS.DB"));
    forms.open();
    return forms.recordCount();
}

namespace {

// Appends the imported groups, forms and items to the library tables in `target`; gives the
// forms added.
int appendLibrary(MemTable &groups, MemTable &forms, MemTable &items, const QString &target)
{
    const QStringList wanted = FormLibraryTables();
    Table rootGroups(target, wanted[0]), rootForms(target, wanted[1]), rootItems(target, wanted[2]);
    openLibraryTable(rootGroups);
    openLibraryTable(rootForms);
    openLibraryTable(rootItems);
    // The copies count only once they replace the library's tables: their rows are written
    // in long transactions.
    orv::db::BulkWrite groupWrites(rootGroups), formWrites(rootForms), itemWrites(rootItems);

    // Names are compared in upper case. New numbers start one above the highest in use, or at 1 in
    // an empty library: with GroupIndex 1 and 4 present, the next group gets 5 and the gap is not
    // filled.
    QHash<QString, int> groupByName;
    int nextGroup = 1, nextOrder = 1;
    for (rootGroups.first(); !rootGroups.eof(); rootGroups.next()) {
        const int index = rootGroups.fieldByName(QStringLiteral("GroupIndex"))->asInteger();
        groupByName.insert(rootGroups.fieldByName(QStringLiteral("GroupName"))->asString().toUpper(), index);
        nextGroup = std::max(nextGroup, index + 1);
        nextOrder = std::max(nextOrder, rootGroups.fieldByName(QStringLiteral("DisplayOrder"))->asInteger() + 1);
    }
    QHash<int, int> groupMap; // imported GroupIndex -> the library's
    for (groups.first(); !groups.eof(); groups.next()) {
        const QString name = groups.fieldByName(QStringLiteral("GroupName"))->asString();
        const int imported = groups.fieldByName(QStringLiteral("GroupIndex"))->asInteger();
        // A known name adds no row, only a mapping: if the library has Flood as 2 and the import
        // has FLOOD as 7, the map gets 7 -> 2. Groups added below enter groupByName too, so a name
        // repeated within the import is also shared.
        if (const auto it = groupByName.constFind(name.toUpper()); it != groupByName.constEnd()) {
            groupMap.insert(imported, *it);
            continue;
        }
        rootGroups.append();
        rootGroups.fieldByName(QStringLiteral("DisplayOrder"))->setValue(nextOrder++);
        rootGroups.fieldByName(QStringLiteral("GroupName"))->setValue(name);
        rootGroups.fieldByName(QStringLiteral("GroupIndex"))->setValue(nextGroup);
        rootGroups.fieldByName(QStringLiteral("GroupKey"))->setValue(groups.fieldByName(QStringLiteral("GroupKey"))->value());
        rootGroups.post();
        groupWrites.rowDone();
        groupByName.insert(name.toUpper(), nextGroup);
        groupMap.insert(imported, nextGroup++);
    }

    int added = 0;
    for (forms.first(); !forms.eof(); forms.next()) {
        const int imported = forms.fieldByName(QStringLiteral("Index"))->asInteger();
        rootForms.append();
        copyFields(forms, rootForms);
        const int group = forms.fieldByName(QStringLiteral("Group"))->asInteger();
        // Zero stays zero; with 7 mapped to 2, a form of group 7 is stored under 2.
        rootForms.fieldByName(QStringLiteral("Group"))->setValue(group == 0 ? 0 : groupMap.value(group, group));
        rootForms.post();
        formWrites.rowDone();
        // The form's new number can be read only after the post, and its items need it as their
        // Index.
        const int id = rootForms.fieldByName(QStringLiteral("Index"))->asInteger();
        // The filter leaves just the items of the current form and matches on the imported number,
        // not the new one.
        items.setFilterRecord([imported](orv::db::DataSet &d) {
            return d.fieldByName(QStringLiteral("Index"))->asInteger() == imported;
        });
        items.setFiltered(true);
        // The library numbers its items itself; the parents follow their new numbers.
        QHash<int, int> itemMap;
        for (items.first(); !items.eof(); items.next()) {
            rootItems.append();
            copyFields(items, rootItems);
            rootItems.fieldByName(QStringLiteral("Index"))->setValue(id);
            const int parent = items.fieldByName(QStringLiteral("ParentIndex"))->asInteger();
            // The map holds only items already written, so a parent has to come before its
            // children. If imported item 5 became 41, item 6 with parent 5 is stored with parent
            // 41; a parent not yet met gives -1.
            rootItems.fieldByName(QStringLiteral("ParentIndex"))->setValue(parent == 0 ? 0 : itemMap.value(parent, -1));
            rootItems.post();
            itemWrites.rowDone();
            itemMap.insert(items.fieldByName(QStringLiteral("ItemIndex"))->asInteger(),
                           rootItems.fieldByName(QStringLiteral("ItemIndex"))->asInteger());
        }
        items.setFiltered(false);
        ++added;
    }
    groupWrites.commit();
    formWrites.commit();
    itemWrites.commit();
    return added;
}

} // namespace

// Counterpart of the replaceFilesFrom call that ends ImportFormLibrary; it has to run before the
// tables are read.
void FinishFormLibraryImport(const QString &dataRoot)
{
    orv::db::finishFileReplacement(dataRoot);
}

int ImportFormLibrary(const QString &folder, const QString &dataRoot)
{
    FinishFormLibraryImport(dataRoot);
    // The Paradox tables are converted in a copy, so that the folder they came from stays
    // as it was whatever happens.
    QTemporaryDir staging;
    if (!staging.isValid())
        throw orv::EFileError(QStringLiteral("No temporary folder for the form library import."));
    const QStringList wanted = FormLibraryTables();
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files)) {
        // Matching on the base name lets companions through with their table: zforms.mb counts as
        // ZFORMS.DB and is copied as ZFORMS.MB.
        const QString base = fi.completeBaseName().toUpper() + QStringLiteral(".DB");
        if (!wanted.contains(base))
            continue;
        const QString ext = fi.suffix().toLower();
        // Each table keeps its name in the spelling of the layouts; the companions follow it.
        const QString target = staging.filePath(QFileInfo(base).completeBaseName() + QLatin1Char('.') + ext.toUpper());
        if (!QFile::copy(fi.absoluteFilePath(), target))
            throw orv::EFileError(QStringLiteral("Cannot copy %1.").arg(fi.absoluteFilePath()));
    }
    // A folder holding just a companion file passes the loop above and is stopped here, before any
    // conversion.
    for (const QString &name : wanted)
        if (!QFileInfo::exists(staging.filePath(name)))
            throw orv::EFileError(QStringLiteral("The form library in %1 has no table %2.").arg(folder, name));
    orv::paradox::takeInParadoxTables(staging.path(), [](const QString &fileName) -> std::optional<orv::db::TableDef> {
        if (const TableSchema *schema = findSchema(SchemaGroup::Root, fileName))
            return currentLayout(SchemaGroup::Root, *schema);
        return std::nullopt;
    });

    // Everything is read before anything is written.
    MemTable groups, forms, items;
    for (auto [mem, name] : {std::pair{&groups, wanted[0]}, std::pair{&forms, wanted[1]}, std::pair{&items, wanted[2]}}) {
        Table source(staging.path(), name);
        source.open();
        mem->loadFromDataSet(source, true);
    }

    // The forms go into copies of the library's tables, which then replace the tables as
    // one unit: a kill at any moment leaves the library as it was or with every form and
    // all of its items, never a form without some of them.
    QTemporaryDir work;
    if (!work.isValid())
        throw orv::EFileError(QStringLiteral("No temporary folder for the form library import."));
    // The existing file may be spelled in another case, so it is looked up without regard to case,
    // while the copy takes the spelling that the later steps use. A table the data root lacks is
    // skipped here and created by appendLibrary.
    for (const QString &name : wanted) {
        const QString existing = orv::db::findEntryNoCase(dataRoot, name);
        if (!existing.isEmpty())
            orv::db::copyTable(dataRoot, QFileInfo(existing).fileName(), work.path(), name);
    }
    // The tables are locals of appendLibrary, so they are gone before the files are put in place.
    const int added = appendLibrary(groups, forms, items, work.path());
    orv::db::replaceFilesFrom(dataRoot, work.path(), wanted);
    return added;
}
