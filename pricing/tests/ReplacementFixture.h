#pragma once
// A replacement master for a contents cost database, for the tests and the benchmark of
// the replacement mapping: creplace.db, sources.db and mans.db in the subfolder "replace"
// and replace.db in the database folder, laid out as the vendor delivers them.
#include "foundation/MakeDataRoot.h"
#include "platform/db/TableOps.h"

#include <QDateTime>
#include <QDir>

#include <vector>

namespace orv::test {

struct ReplacementProduct {
    int source;
    QString iunique;
    QString category;
    QString itemname;
    int manlink = 1;
    double price = 10;
    bool mapped = false;
    bool deleted = false;
    bool active = true;
    int primary = 0; // the line item mapped to
    int level = 0;   // its level; KRTL<level> holds `primary`
};

inline orv::db::FieldDef replacementField(const char *name, orv::db::FieldType type, int size = 0)
{
    orv::db::FieldDef f;
    f.name = QLatin1String(name);
    f.type = type;
    f.size = size;
    return f;
}

// The fields replace.db and creplace.db share; the master adds the three flags.
inline orv::db::TableDef replacementLayout(bool master)
{
    using orv::db::FieldType;
    orv::db::TableDef def;
    def.fields << replacementField("sourcelink", FieldType::Long) << replacementField("iunique", FieldType::Alpha, 20)
               << replacementField("category", FieldType::Alpha, 40) << replacementField("itemname", FieldType::Alpha, 60)
               << replacementField("manlink", FieldType::Long) << replacementField("manpartno", FieldType::Alpha, 20)
               << replacementField("shortdesc", FieldType::Alpha, 80) << replacementField("longdesc", FieldType::Memo)
               << replacementField("itemurl", FieldType::Alpha, 120) << replacementField("price", FieldType::Number)
               << replacementField("discountprice", FieldType::Number);
    if (master)
        def.fields << replacementField("IsMapped", FieldType::Logical) << replacementField("IsDeleted", FieldType::Logical)
                   << replacementField("IsActive", FieldType::Logical);
    def.fields << replacementField("KRTPrimary", FieldType::Long) << replacementField("KRTLevel", FieldType::Short);
    for (int l = 1; l <= 9; ++l)
        def.fields << replacementField(QStringLiteral("KRTL%1").arg(l).toLatin1().constData(), FieldType::Long);
    def.fields << replacementField("LastUpdate", FieldType::Timestamp);
    orv::db::IndexDef key;
    key.primary = true;
    key.unique = true;
    key.fields = QStringList{QStringLiteral("sourcelink"), QStringLiteral("iunique")};
    def.indexes << key;
    return def;
}

// Appends the products to an existing creplace.db of `replaceFolder`.
inline void addReplacementProducts(const QString &replaceFolder, const std::vector<ReplacementProduct> &products)
{
    TableRows rows(replaceFolder, "creplace.db");
    const QDateTime stamp(QDate(2024, 3, 1), QTime(9, 30));
    for (const ReplacementProduct &p : products) {
        QVariant krtl[10];
        for (int l = 1; l <= 9; ++l)
            krtl[l] = l == p.level ? p.primary : 0;
        rows.add({{"sourcelink", p.source}, {"iunique", p.iunique}, {"category", p.category}, {"itemname", p.itemname},
                  {"manlink", p.manlink}, {"manpartno", QStringLiteral("P-") + p.iunique},
                  {"shortdesc", p.itemname + QStringLiteral(" short")}, {"longdesc", p.itemname + QStringLiteral(" long")},
                  {"itemurl", QStringLiteral("http://example.com/") + p.iunique}, {"price", p.price},
                  {"discountprice", p.price * 0.9}, {"IsMapped", p.mapped}, {"IsDeleted", p.deleted},
                  {"IsActive", p.active}, {"KRTPrimary", p.primary}, {"KRTLevel", p.level}, {"KRTL1", krtl[1]},
                  {"KRTL2", krtl[2]}, {"KRTL3", krtl[3]}, {"KRTL4", krtl[4]}, {"KRTL5", krtl[5]}, {"KRTL6", krtl[6]},
                  {"KRTL7", krtl[7]}, {"KRTL8", krtl[8]}, {"KRTL9", krtl[9]}, {"LastUpdate", stamp}});
    }
}

// Makes the master in `dbFolder`/replace and an empty replace.db in `dbFolder`; returns
// the master's folder.
inline QString makeReplacementMaster(const QString &dbFolder, const std::vector<std::pair<int, QString>> &sources,
                                     const std::vector<std::pair<int, QString>> &makers,
                                     const std::vector<ReplacementProduct> &products)
{
    using orv::db::FieldType;
    const QString folder = QDir(dbFolder).filePath(QStringLiteral("replace"));
    QDir().mkpath(folder);
    orv::db::createTable(folder, QStringLiteral("creplace.db"), replacementLayout(true));
    orv::db::TableDef sourceDef, makerDef;
    sourceDef.fields << replacementField("sourcelink", FieldType::Long) << replacementField("sourcename", FieldType::Alpha, 40);
    makerDef.fields << replacementField("manlink", FieldType::Long) << replacementField("manufacturer", FieldType::Alpha, 40);
    orv::db::createTable(folder, QStringLiteral("sources.db"), sourceDef);
    orv::db::createTable(folder, QStringLiteral("mans.db"), makerDef);
    {
        TableRows rows(folder, "sources.db");
        for (const auto &[link, name] : sources)
            rows.add({{"sourcelink", link}, {"sourcename", name}});
    }
    {
        TableRows rows(folder, "mans.db");
        for (const auto &[link, name] : makers)
            rows.add({{"manlink", link}, {"manufacturer", name}});
    }
    addReplacementProducts(folder, products);
    orv::db::createTable(dbFolder, QStringLiteral("replace.db"), replacementLayout(false));
    return folder;
}

} // namespace orv::test
