/*
 * Cross-checks the list of template tables against the schema catalogue and against itself. An
 * entry must be unknown to the schema group that matches its place, be unique within that place,
 * be found again by name, and give a layout whose field names are distinct and whose indexes use
 * those fields only. Two more tests pin particular tables and fields by name, since a table
 * dropped from the list would leave the general checks passing.
 */
#include "foundation/TemplateTables.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Places without a case of their own, such as Help, are checked against the Root group.
SchemaGroup groupOf(TemplatePlace place)
{
    switch (place) {
    case TemplatePlace::Empty: return SchemaGroup::Claim;
    case TemplatePlace::CostDb: return SchemaGroup::CostDb;
    case TemplatePlace::Gmt: return SchemaGroup::Gmt;
    default: return SchemaGroup::Root;
    }
}

TEST(TemplateTables, AreNotBuiltInAndAreWellFormed)
{
    QSet<QString> seen;
    for (const TemplateTable &t : templateTables()) {
        const QString name = QString::fromLatin1(t.schema.fileName);
        SCOPED_TRACE(name.toStdString());
        // Template-only: the make-table procedures do not know it.
        EXPECT_EQ(findSchema(groupOf(t.place), name), nullptr);
        // The place number goes in front, so one file name may occur in two places but not twice
        // in the same one.
        const QString key = QString::number(int(t.place)) + schemaKey(name);
        EXPECT_FALSE(seen.contains(key));
        seen.insert(key);
        // The pointers are compared: the lookup must return the list's own entry, not an equal
        // one, and must ignore case.
        EXPECT_EQ(findTemplateTable(t.place, name.toLower()), &t);

        const orv::db::TableDef def = templateLayout(t);
        ASSERT_FALSE(def.fields.isEmpty());
        QSet<QString> fields;
        for (const orv::db::FieldDef &f : def.fields) {
            EXPECT_FALSE(fields.contains(f.name.toUpper())) << f.name.toStdString();
            fields.insert(f.name.toUpper());
        }
        for (const orv::db::IndexDef &i : def.indexes)
            for (const QString &k : i.fields)
                EXPECT_TRUE(fields.contains(k.toUpper())) << k.toStdString();
    }
}

TEST(TemplateTables, TheNamedOnesAreThere)
{
    for (const char *name : {"Messages.db", "PGT.db", "PGTI.db", "Advisory.db"})
        EXPECT_NE(findTemplateTable(TemplatePlace::Root, name), nullptr) << name;
    for (const char *name : {"SubEst.db", "History.db", "ScnDoc.db", "AttachDoc.db", "dbsearch", "suplocks"})
        EXPECT_NE(findTemplateTable(TemplatePlace::Empty, name), nullptr) << name;
    EXPECT_NE(findTemplateTable(TemplatePlace::Help, "KVWHELP"), nullptr);
    EXPECT_EQ(findTemplateTable(TemplatePlace::Root, "History.db"), nullptr);
    EXPECT_EQ(templateTablesOf(TemplatePlace::Help).size(), 2);
}

TEST(TemplateTables, TheUpdatesFieldsArePartOfTheLayout)
{
    // The system-file update adds HasFlagChanged to Messages.db and the version fields to
    // History.db: a table made now has them from the start.
    EXPECT_GE(templateLayout(*findTemplateTable(TemplatePlace::Root, "Messages")).fieldIndex("HasFlagChanged"), 0);
    const orv::db::TableDef history = templateLayout(*findTemplateTable(TemplatePlace::Empty, "History"));
    for (const char *f : {"MajorVer", "MinorVer", "SP"})
        EXPECT_GE(history.fieldIndex(f), 0) << f;
}

} // namespace
