/*
 * Creates a folder of small demonstration tables and fills them with fixed rows. Each table is
 * made from a list of field definitions, and a TableRows in a scope of its own then adds the rows,
 * so one table is finished before the next begins. The tables hang together by their codes: the
 * type, maker and feature codes of the Query rows are described in TypeTbl, MfgTbl and Feature,
 * and VPrice refers to Query models and VENDORS codes. A changed code therefore has to be changed
 * in each table that repeats it.
 */
#include "contents/VendorDemo.h"

#include "foundation/MakeDataRoot.h"
#include "platform/db/TableOps.h"

#include <QDate>
#include <QDir>

namespace {

using orv::db::FieldDef;
using orv::db::FieldType;

// Describes a text column; `size` is its width in characters, so a demo value has to fit the width
// given here.
FieldDef alpha(const QString &name, int size)
{
    FieldDef f;
    f.name = name;
    f.type = FieldType::Alpha;
    f.size = size;
    return f;
}

// Leaves the size at the default of FieldDef. The calls below all use the default type.
FieldDef number(const QString &name, FieldType type = FieldType::Number)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

// Adds the ".db" itself, so callers pass the bare table name, whereas TableRows is given the full
// file name. Only the fields of the definition are set here.
void make(const QString &folder, const char *table, const QList<FieldDef> &fields)
{
    orv::db::TableDef def;
    def.fields = fields;
    orv::db::createTable(folder, QLatin1String(table) + QStringLiteral(".db"), def);
}

// One row of the Query table. `features` holds pairs of feature code and value, of which the loop
// below writes the first two. The initializer_list does not own its pairs: they live as long as
// the `models` array, so a Model must not be kept beyond it.
struct Model {
    const char *cat, *type, *mfg, *mfgDesc, *typeDesc, *model, *yr;
    double list, qcost;
    const char *repl, *ndr;
    std::initializer_list<std::pair<const char *, const char *>> features;
};

} // namespace

void MakeDemoVendorTables(const QString &folder)
{
    // Creates missing parent folders too, and does nothing when the folder is already there.
    QDir().mkpath(folder);
    QList<FieldDef> query{alpha(QStringLiteral("Cat"), 1),     alpha(QStringLiteral("Type"), 4),
                          alpha(QStringLiteral("Mfg"), 4),     alpha(QStringLiteral("MfgDesc"), 30),
                          alpha(QStringLiteral("TypeDesc"), 30), alpha(QStringLiteral("Model"), 20),
                          alpha(QStringLiteral("YR"), 4),      number(QStringLiteral("LIST")),
                          number(QStringLiteral("QCost")),     alpha(QStringLiteral("REPL"), 20),
                          alpha(QStringLiteral("NDR"), 1)};
    // Adds C1 to C20 and then F1 to F20 behind the eleven columns above, 51 in all. A code and its
    // value belong together by number and not by position: C2 goes with F2.
    for (int n = 1; n <= 20; ++n)
        query << alpha(QStringLiteral("C%1").arg(n), 4);
    for (int n = 1; n <= 20; ++n)
        query << alpha(QStringLiteral("F%1").arg(n), 4);
    make(folder, "Query", query);
    {
        // Television chains: each status of a model that names its replacement (#, +, X,
        // S) and of a priced model (empty, *, ?, N, L, V).
        const Model models[] = {
            {"T", "TV", "ZEN", "Zenora", "Color Television", "ZT-100", "1996", 499, 0, "ZT-200", "#", {{"SZ", "27"}, {"RM", "Y"}}},
            {"T", "TV", "ZEN", "Zenora", "Color Television", "ZT-200", "2001", 599, 549, "", "", {{"SZ", "32"}, {"RM", "Y"}}},
            {"T", "TV", "ZEN", "Zenora", "Color Television", "ZT-150", "1997", 650, 0, "ZT-250", "+", {{"SZ", "32"}}},
            {"T", "TV", "ZEN", "Zenora", "Color Television", "ZT-250", "2002", 700, 0, "", "?", {{"SZ", "32"}, {"RM", "Y"}}},
            {"T", "TV", "ZEN", "Zenora", "Color Television", "ZT-160", "1997", 300, 0, "ZT-260", "S", {}},
            {"T", "TV", "ZEN", "Zenora", "Color Television", "ZT-260", "2002", 320, 310, "", "L", {}},
            {"T", "TV", "ZEN", "Zenora", "Color Television", "ZT-170", "1998", 410, 0, "ZT-270", "X", {}},
            {"T", "TV", "ZEN", "Zenora", "Color Television", "ZT-270", "2003", 430, 0, "", "V", {}},
            {"T", "TV", "BAL", "Baldrin", "Color Television", "BT-09", "1999", 250, 0, "", "*", {{"SZ", "27"}}},
            {"T", "TV", "BAL", "Baldrin", "Color Television", "BT-08", "1999", 260, 0, "", "N", {{"SZ", "27"}}},
            {"A", "AMP", "KOR", "Korvel", "Amplifier", "KA-10", "2000", 180, 150, "", "", {{"WT", "100"}}},
            {"A", "AMP", "KOR", "Korvel", "Amplifier", "KA'20", "2001", 220, 199, "", "", {{"WT", "200"}}},
        };
        TableRows rows(folder, "Query.db");
        for (const Model &m : models) {
            // The size is tested before each pair because indexing past the end of the list is
            // undefined. ZT-100 gets C1 SZ, F1 27, C2 RM and F2 Y; ZT-150 has one pair, so its C2
            // and F2 are empty text; ZT-160 has none and gets four empty texts. The columns from
            // C3 and F3 on are not set.
            rows.add({{"Cat", m.cat}, {"Type", m.type}, {"Mfg", m.mfg}, {"MfgDesc", m.mfgDesc}, {"TypeDesc", m.typeDesc},
                      {"Model", m.model}, {"YR", m.yr}, {"LIST", m.list}, {"QCost", m.qcost}, {"REPL", m.repl}, {"NDR", m.ndr},
                      {"C1", m.features.size() > 0 ? m.features.begin()[0].first : ""},
                      {"F1", m.features.size() > 0 ? m.features.begin()[0].second : ""},
                      {"C2", m.features.size() > 1 ? m.features.begin()[1].first : ""},
                      {"F2", m.features.size() > 1 ? m.features.begin()[1].second : ""}});
        }
    }
    make(folder, "TypeTbl", {alpha(QStringLiteral("TYPE"), 4), alpha(QStringLiteral("TYPEDESC"), 30), alpha(QStringLiteral("CAT"), 1)});
    {
        TableRows rows(folder, "TypeTbl.db");
        rows.add({{"TYPE", "TV"}, {"TYPEDESC", "Color Television"}, {"CAT", "T"}});
        // No Query row has this type, so it stands for a type whose search finds no model.
        rows.add({{"TYPE", "PROJ"}, {"TYPEDESC", "Projection Television"}, {"CAT", "T"}});
        rows.add({{"TYPE", "AMP"}, {"TYPEDESC", "Amplifier"}, {"CAT", "A"}});
    }
    // The descriptions are the same texts as MfgDesc in the Query rows.
    make(folder, "MfgTbl", {alpha(QStringLiteral("MFG"), 4), alpha(QStringLiteral("MFGDESC"), 30)});
    {
        TableRows rows(folder, "MfgTbl.db");
        rows.add({{"MFG", "ZEN"}, {"MFGDESC", "Zenora"}});
        rows.add({{"MFG", "BAL"}, {"MFGDESC", "Baldrin"}});
        rows.add({{"MFG", "KOR"}, {"MFGDESC", "Korvel"}});
    }
    // The pairs of maker and type that occur in the Query rows; a model with a new pair needs a
    // row here as well.
    make(folder, "MfgType", {alpha(QStringLiteral("Mfg"), 4), alpha(QStringLiteral("type"), 4)});
    {
        TableRows rows(folder, "MfgType.db");
        rows.add({{"Mfg", "ZEN"}, {"type", "TV"}});
        rows.add({{"Mfg", "BAL"}, {"type", "TV"}});
        rows.add({{"Mfg", "KOR"}, {"type", "AMP"}});
    }
    // A description belongs to type, code and value together, which is why SZ has one row for 27
    // and another for 32. The pair SZ and 32 of ZT-200 reads "32 Inch Screen" here.
    make(folder, "Feature",
         {alpha(QStringLiteral("Type"), 4), alpha(QStringLiteral("CODE"), 4), alpha(QStringLiteral("SCNX"), 4),
          alpha(QStringLiteral("CODEDESC"), 40)});
    {
        TableRows rows(folder, "Feature.db");
        rows.add({{"Type", "TV"}, {"CODE", "SZ"}, {"SCNX", "27"}, {"CODEDESC", "27 Inch Screen"}});
        rows.add({{"Type", "TV"}, {"CODE", "SZ"}, {"SCNX", "32"}, {"CODEDESC", "32 Inch Screen"}});
        rows.add({{"Type", "TV"}, {"CODE", "RM"}, {"SCNX", "Y"}, {"CODEDESC", "Remote Control"}});
        rows.add({{"Type", "AMP"}, {"CODE", "WT"}, {"SCNX", "100"}, {"CODEDESC", "100 Watts"}});
        rows.add({{"Type", "AMP"}, {"CODE", "WT"}, {"SCNX", "200"}, {"CODEDESC", "200 Watts"}});
    }
    // Like Feature, but by maker as well. The rows cover the features of the television models
    // that name no replacement: SZ 27 of ZEN is found only on ZT-100, which is replaced by ZT-200,
    // so it has no row here.
    make(folder, "NewFeat",
         {alpha(QStringLiteral("Type"), 4), alpha(QStringLiteral("MFG"), 4), alpha(QStringLiteral("CODE"), 4),
          alpha(QStringLiteral("SCNX"), 4), alpha(QStringLiteral("CODEDESC"), 40)});
    {
        TableRows rows(folder, "NewFeat.db");
        rows.add({{"Type", "TV"}, {"MFG", "ZEN"}, {"CODE", "SZ"}, {"SCNX", "32"}, {"CODEDESC", "32 Inch Screen"}});
        rows.add({{"Type", "TV"}, {"MFG", "ZEN"}, {"CODE", "RM"}, {"SCNX", "Y"}, {"CODEDESC", "Remote Control"}});
        rows.add({{"Type", "TV"}, {"MFG", "BAL"}, {"CODE", "SZ"}, {"SCNX", "27"}, {"CODEDESC", "27 Inch Screen"}});
    }
    // One layout serves the five tableware tables below.
    const QList<FieldDef> tableTop{alpha(QStringLiteral("MFG"), 30),     alpha(QStringLiteral("PATTERN"), 30),
                                   alpha(QStringLiteral("SETTING"), 20), alpha(QStringLiteral("DESC"), 40),
                                   number(QStringLiteral("PIECES")),     number(QStringLiteral("RETAIL")),
                                   number(QStringLiteral("REPLCOST"))};
    // The five tables get the same three rows, so a result looks alike whichever of them is
    // searched.
    for (const char *table : {"China", "Cookware", "Crystal", "Cutlery", "Silver"}) {
        make(folder, table, tableTop);
        // Two C strings cannot be joined with +, so the name goes through a QByteArray.
        TableRows rows(folder, (QByteArray(table) + ".db").constData());
        rows.add({{"MFG", "Lenmore"}, {"PATTERN", "Blue Rose"}, {"SETTING", "5 Piece"}, {"DESC", "Place Setting"},
                  {"PIECES", 5}, {"RETAIL", 120.0}, {"REPLCOST", 95.0}});
        // The case of an item without a description and with a retail price but a replacement cost
        // of 0.
        rows.add({{"MFG", "Lenmore"}, {"PATTERN", "Gold Rim"}, {"SETTING", "Single"}, {"DESC", ""}, {"PIECES", 1},
                  {"RETAIL", 40.0}, {"REPLCOST", 0.0}});
        // The apostrophe would end a quoted SQL text unless it is doubled, so this maker, like the
        // model KA'20 above, exercises queries built from names.
        rows.add({{"MFG", "O'Hara"}, {"PATTERN", "Shamrock"}, {"SETTING", "5 Piece"}, {"DESC", "Place Setting"},
                  {"PIECES", 5}, {"RETAIL", 80.0}, {"REPLCOST", 70.0}});
    }
    // One layout serves the three figurine tables below.
    const QList<FieldDef> figurine{alpha(QStringLiteral("HUM_NUM"), 10), alpha(QStringLiteral("HUM_NAM"), 40),
                                   alpha(QStringLiteral("HUM_SIZ"), 10), alpha(QStringLiteral("HUM_TDM"), 10),
                                   number(QStringLiteral("RETAIL")),     number(QStringLiteral("REPLCOST"))};
    for (const char *table : {"HUMMEL", "LLADRO", "SWAROVSK"}) {
        make(folder, table, figurine);
        TableRows rows(folder, (QByteArray(table) + ".db").constData());
        // The blanks around TMK-5 are part of the value; the next row has its mark without blanks,
        // so both forms occur.
        rows.add({{"HUM_NUM", "101"}, {"HUM_NAM", "Goose Girl"}, {"HUM_SIZ", "4 in"}, {"HUM_TDM", " TMK-5 "},
                  {"RETAIL", 210.0}, {"REPLCOST", 180.0}});
        rows.add({{"HUM_NUM", "102"}, {"HUM_NAM", "Little Shepherd"}, {"HUM_SIZ", "5 in"}, {"HUM_TDM", "TMK-6"},
                  {"RETAIL", 150.0}, {"REPLCOST", 140.0}});
    }
    const QList<FieldDef> tool{alpha(QStringLiteral("MODEL"), 20), alpha(QStringLiteral("DESC"), 40),
                               number(QStringLiteral("LIST")), number(QStringLiteral("REPLCOST"))};
    // SNAPON is a fixed name in VendorTableNames, while TOOLWORX is the default SecondToolMaker
    // falls back on. With another ToolTable in the settings, the demo table of the second maker is
    // not the one looked for.
    for (const char *table : {"SNAPON", "TOOLWORX"}) {
        make(folder, table, tool);
        TableRows rows(folder, (QByteArray(table) + ".db").constData());
        rows.add({{"MODEL", "R-10"}, {"DESC", "Ratchet 3/8 in"}, {"LIST", 65.0}, {"REPLCOST", 58.0}});
        // The case of a tool without a description.
        rows.add({{"MODEL", "W-22"}, {"DESC", ""}, {"LIST", 30.0}, {"REPLCOST", 27.0}});
    }
    // The phone number is stored as ten bare digits, and an empty EXT stands for no extension.
    make(folder, "VENDORS",
         {alpha(QStringLiteral("VCODE"), 3), alpha(QStringLiteral("VNAME"), 40), alpha(QStringLiteral("p1"), 10),
          alpha(QStringLiteral("EXT"), 6)});
    {
        TableRows rows(folder, "VENDORS.db");
        rows.add({{"VCODE", "A12"}, {"VNAME", "Lamp World"}, {"p1", "6145550100"}, {"EXT", "7"}});
        rows.add({{"VCODE", "B07"}, {"VNAME", "Home Electric"}, {"p1", "6145550111"}, {"EXT", ""}});
    }
    FieldDef date;
    date.name = QStringLiteral("VDate");
    date.type = FieldType::Date;
    // A price is found by maker, type, model and vendor code. The vendor's name is repeated in
    // each row, so it has to agree with VENDORS.
    make(folder, "VPrice",
         {alpha(QStringLiteral("Mfg"), 4), alpha(QStringLiteral("Type"), 4), alpha(QStringLiteral("Model"), 20),
          alpha(QStringLiteral("VCode"), 3), alpha(QStringLiteral("VName"), 40), number(QStringLiteral("VCost")), date});
    {
        TableRows rows(folder, "VPrice.db");
        // Two listed vendors price the same model, at 529 and 539, beside the QCost of 549 in its
        // Query row.
        rows.add({{"Mfg", "ZEN"}, {"Type", "TV"}, {"Model", "ZT-200"}, {"VCode", "A12"}, {"VName", "Lamp World"},
                  {"VCost", 529.0}, {"VDate", QDate(2002, 5, 1)}});
        rows.add({{"Mfg", "ZEN"}, {"Type", "TV"}, {"Model", "ZT-200"}, {"VCode", "B07"}, {"VName", "Home Electric"},
                  {"VCost", 539.0}, {"VDate", QDate(2002, 6, 1)}});
        // A price of a vendor that is not listed is not offered.
        rows.add({{"Mfg", "KOR"}, {"Type", "AMP"}, {"Model", "KA-10"}, {"VCode", "Z99"}, {"VName", "Gone Vendor"},
                  {"VCost", 99.0}, {"VDate", QDate(2002, 6, 1)}});
    }
}
