/*
 * Creates the replacement tables on disk and fills them row by row. One layout function serves
 * both the product table and the price table, so the fields they share keep the same names, types
 * and sizes. MakeReplacementTables comes first; AddReplacementProducts creates no table and
 * expects the folder that call returned.
 */
#include "foundation/ReplacementTables.h"

#include "foundation/MakeDataRoot.h"

#include <QDir>

namespace {

orv::db::FieldDef field(const QString &name, orv::db::FieldType type, int size = 0)
{
    orv::db::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// No index is declared, so the layout itself does not keep the link numbers unique.
orv::db::TableDef linkTable(const char *link, const char *name)
{
    orv::db::TableDef def;
    def.fields << field(QLatin1String(link), orv::db::FieldType::Long)
               << field(QLatin1String(name), orv::db::FieldType::Alpha, 40);
    return def;
}

} // namespace

orv::db::TableDef ReplacementTableLayout(bool master)
{
    using orv::db::FieldType;
    orv::db::TableDef def;
    // AddReplacementProducts and the key below repeat these names as literals, so a renamed field
    // has to change there as well.
    def.fields << field(QStringLiteral("sourcelink"), FieldType::Long) << field(QStringLiteral("iunique"), FieldType::Alpha, 20)
               << field(QStringLiteral("category"), FieldType::Alpha, 40)
               << field(QStringLiteral("itemname"), FieldType::Alpha, 60) << field(QStringLiteral("manlink"), FieldType::Long)
               << field(QStringLiteral("manpartno"), FieldType::Alpha, 20)
               << field(QStringLiteral("shortdesc"), FieldType::Alpha, 80) << field(QStringLiteral("longdesc"), FieldType::Memo)
               << field(QStringLiteral("itemurl"), FieldType::Alpha, 120) << field(QStringLiteral("price"), FieldType::Number)
               << field(QStringLiteral("discountprice"), FieldType::Number);
    // The flags sit in the middle of the record, so later fields have different positions in the
    // two tables: counting from 0, KRTPrimary is field 14 in creplace.db and field 11 in
    // replace.db. Address them by name.
    if (master)
        def.fields << field(QStringLiteral("IsMapped"), FieldType::Logical)
                   << field(QStringLiteral("IsDeleted"), FieldType::Logical)
                   << field(QStringLiteral("IsActive"), FieldType::Logical);
    def.fields << field(QStringLiteral("KRTPrimary"), FieldType::Long) << field(QStringLiteral("KRTLevel"), FieldType::Short);
    for (int l = 1; l <= 9; ++l)
        def.fields << field(QStringLiteral("KRTL%1").arg(l), FieldType::Long);
    def.fields << field(QStringLiteral("LastUpdate"), FieldType::Timestamp);
    orv::db::IndexDef key;
    key.primary = true;
    key.unique = true;
    // The key is the pair: two sources may use the same iunique, but one source may not use it
    // twice.
    key.fields = QStringList{QStringLiteral("sourcelink"), QStringLiteral("iunique")};
    def.indexes << key;
    return def;
}

QString MakeReplacementTables(const QString &dbFolder, const std::vector<std::pair<int, QString>> &sources,
                              const std::vector<std::pair<int, QString>> &makers)
{
    const QString folder = QDir(dbFolder).filePath(QStringLiteral("replace"));
    // Has to precede the createTable calls; mkpath also makes missing parents, so dbFolder itself
    // need not exist yet.
    QDir().mkpath(folder);
    orv::db::createTable(folder, QStringLiteral("creplace.db"), ReplacementTableLayout(true));
    orv::db::createTable(folder, QStringLiteral("sources.db"), linkTable("sourcelink", "sourcename"));
    orv::db::createTable(folder, QStringLiteral("mans.db"), linkTable("manlink", "manufacturer"));
    {
        // The braces end the life of this writer before the one for mans.db is made.
        TableRows rows(folder, "sources.db");
        for (const auto &[link, name] : sources)
            rows.add({{"sourcelink", link}, {"sourcename", name}});
    }
    {
        TableRows rows(folder, "mans.db");
        for (const auto &[link, name] : makers)
            rows.add({{"manlink", link}, {"manufacturer", name}});
    }
    orv::db::createTable(dbFolder, QStringLiteral("replace.db"), ReplacementTableLayout(false));
    return folder;
}

void AddReplacementProducts(const QString &masterFolder, const std::vector<ReplacementProductRow> &products)
{
    TableRows rows(masterFolder, "creplace.db");
    for (const ReplacementProductRow &p : products) {
        // Slot 0 stays unused so that the index equals the level. With level 3 and primary 512,
        // KRTL3 gets 512 and the other eight get 0; level 0 matches no slot, so all nine get 0
        // rather than null.
        QVariant krtl[10];
        for (int l = 1; l <= 9; ++l)
            krtl[l] = l == p.level ? p.primary : 0;
        rows.add({{"sourcelink", p.source}, {"iunique", p.iunique}, {"category", p.category}, {"itemname", p.itemname},
                  {"manlink", p.manlink}, {"manpartno", p.manpartno}, {"shortdesc", p.shortdesc},
                  {"longdesc", p.longdesc}, {"itemurl", p.itemurl}, {"price", p.price},
                  {"discountprice", p.discountprice}, {"IsMapped", p.mapped}, {"IsDeleted", p.deleted},
                  {"IsActive", p.active}, {"KRTPrimary", p.primary}, {"KRTLevel", p.level}, {"KRTL1", krtl[1]},
                  {"KRTL2", krtl[2]}, {"KRTL3", krtl[3]}, {"KRTL4", krtl[4]}, {"KRTL5", krtl[5]}, {"KRTL6", krtl[6]},
                  {"KRTL7", krtl[7]}, {"KRTL8", krtl[8]}, {"KRTL9", krtl[9]}, {"LastUpdate", p.lastUpdate}});
    }
}
