/*
 * Pins down the built-in table layouts of four kinds of folder, and the layouts they turn into
 * once the update's field lists are applied. Layouts are fetched with findSchema or schemasOf and
 * turned into a TableDef by tableDef(), then checked against rows of expected values or against
 * general rules. The CurrentLayout tests pass the same layouts through currentLayout and compare
 * the result with the plain definition and with the list that findTableUpdate gives. Expected
 * numbers recur between tests: the 157 estimate fields and the lists' lengths, for instance, are
 * used again in the sums of the CurrentLayout tests, so a changed layout usually means changes in
 * several places.
 */
#include "foundation/Schemas.h"
#include "foundation/UpdateFieldLists.h"
#include "platform/db/TableFile.h"

#include <gtest/gtest.h>

using orv::db::FieldDef;
using orv::db::FieldType;
using orv::db::IndexDef;
using orv::db::TableDef;

namespace {

// The two tests that sweep over whole groups loop over this array, so a further kind of folder is
// covered by them only once it is listed here.
constexpr SchemaGroup kGroups[] = {SchemaGroup::Root, SchemaGroup::Claim, SchemaGroup::CostDb, SchemaGroup::Gmt};

// Throws for an unknown table instead of returning null, so the tests can use the reference
// directly; the exception ends the running test as a failure that names the table.
const TableSchema &schema(SchemaGroup group, const char *name)
{
    const TableSchema *s = findSchema(group, QString::fromUtf8(name));
    if (!s)
        throw std::runtime_error(std::string("no layout ") + name);
    return *s;
}

// Turns a definition into text so that one EXPECT_EQ compares everything tableDefToJson writes,
// and a mismatch prints both sides.
QString json(const TableDef &def)
{
    return orv::db::tableDefToJson(def);
}

// The indexes and block size of a definition, without its fields.
TableDef indexesOf(TableDef def)
{
    // The parameter is a copy, so the caller's definition keeps its fields.
    def.fields.clear();
    return def;
}

QStringList fieldNames(const TableDef &def)
{
    QStringList out;
    for (const FieldDef &f : def.fields)
        out << f.name;
    return out;
}

// Keeps the list's order, because the claims test expects the added fields to follow the layout in
// exactly that order.
QStringList listNames(std::span<const TMyFieldType> list)
{
    QStringList out;
    for (const TMyFieldType &f : list)
        out << QString::fromUtf8(f.name);
    return out;
}

} // namespace

TEST(Schemas, EachKindOfFolderHasItsTables)
{
    // The counts are exact, so adding or removing a layout must be matched here and in the sum
    // below: 50 + 50 + 12 + 6 = 118.
    const std::pair<SchemaGroup, int> counts[] = {
        {SchemaGroup::Root, 50}, {SchemaGroup::Claim, 50}, {SchemaGroup::CostDb, 12}, {SchemaGroup::Gmt, 6}};
    int total = 0;
    for (const auto &[group, count] : counts) {
        EXPECT_EQ(int(schemasOf(group).size()), count) << int(group);
        total += int(schemasOf(group).size());
    }
    EXPECT_EQ(total, 118);

    // Where the tables that the pricing screens and the registry open must be found.
    for (const char *name : {"ID.DB", "ITEMS.DB", "CREWS.DB", "SUBCREWS.DB", "HOURLY.DB", "LOCFACS.DB"})
        EXPECT_NE(findSchema(SchemaGroup::Gmt, name), nullptr) << name;
    for (const char *name : {"ID.DB", "REPS.DB", "SCOPES.DB", "GSPECS.DB", "SUBTRADE.DB", "TRADES.DB", "UOM.DB",
                             "DEPS.DB", "DEPTABLE.DB", "FLOOD.DB", "LSUBS.DB", "LTRADES.DB"})
        EXPECT_NE(findSchema(SchemaGroup::CostDb, name), nullptr) << name;
    // A table is found only in its own kind of folder: REPS.DB belongs to the cost database and
    // ITEMS.DB to the Gmt group, and neither may turn up in the other.
    EXPECT_EQ(findSchema(SchemaGroup::Gmt, "REPS.DB"), nullptr);
    EXPECT_EQ(findSchema(SchemaGroup::CostDb, "ITEMS.DB"), nullptr);
}

// What every layout must satisfy for the engine to make it, and the index ids as the
// layouts number them.
TEST(Schemas, EveryLayoutIsWellFormed)
{
    for (SchemaGroup group : kGroups) {
        // Started afresh for each group, since a file name may occur once per group: CLAIMS.DB is
        // both a data-root and a claim table.
        QStringList files;
        for (const TableSchema *s : schemasOf(group)) {
            const QString file = QString::fromUtf8(s->fileName);
            SCOPED_TRACE(file.toStdString());
            EXPECT_TRUE(file.endsWith(".DB") && file == file.toUpper());
            EXPECT_FALSE(files.contains(file));
            files << file;
            // Compares pointers, so the lookup must return this very entry and not another one
            // with the same content.
            EXPECT_EQ(findSchema(group, file), s);

            const TableDef def = s->tableDef();
            // A failed ASSERT leaves the whole test, not just this table, so the layouts after it
            // go unchecked until it is mended.
            ASSERT_FALSE(def.fields.isEmpty());
            for (int i = 0; i < def.fields.size(); ++i) {
                const FieldDef &f = def.fields[i];
                // One name gives one index, so of two fields with the same name at least one fails
                // to find its own position.
                EXPECT_EQ(def.fieldIndex(f.name), i) << "duplicate field " << f.name.toStdString();
                EXPECT_NE(f.type, FieldType::Unknown);
                if (f.type == FieldType::Alpha) {
                    EXPECT_TRUE(f.size >= 1 && f.size <= 255) << f.name.toStdString();
                }
                if (f.type == FieldType::Memo) {
                    EXPECT_TRUE(f.size >= 1 && f.size <= 240) << f.name.toStdString();
                }
                // Every check value written in the layout reads in the field's type.
                const SchemaCheck &c = s->fields[size_t(i)].check;
                // Layout and definition are matched by position. A limit written in the layout
                // that comes out null in the definition fails, and so does one that the definition
                // has and the layout lacks. The same holds for the maximum and the default below.
                EXPECT_EQ(c.minValue != nullptr, !f.minValue.isNull()) << f.name.toStdString();
                EXPECT_EQ(c.maxValue != nullptr, !f.maxValue.isNull()) << f.name.toStdString();
                EXPECT_EQ(c.defaultValue != nullptr, !f.defaultValue.isNull()) << f.name.toStdString();
            }

            // Ids of case-insensitive indexes count down to 256 in the order of the layout, so
            // their number must be known before the walk starts. The data root's CLAIMS.DB has ten
            // of them: the first gets 256 + 9 = 265, the next 264, and the last 256.
            int caseInsensitiveAfter = 0;
            for (const SchemaIndex &i : s->indexes)
                caseInsensitiveAfter += i.kind == SchemaIndexKind::CaseInsensitive;
            for (size_t n = 0; n < s->indexes.size(); ++n) {
                const SchemaIndex &i = s->indexes[n];
                const QStringList keys = i.keyFields();
                // An index without keys would make keys[0] below read past the end.
                ASSERT_FALSE(keys.isEmpty());
                for (const QString &k : keys)
                    EXPECT_GE(def.fieldIndex(k), 0) << "key field " << k.toStdString();
                switch (i.kind) {
                case SchemaIndexKind::Primary:
                    // A primary index has to be the first, which also rules out a second one. A
                    // layout with no primary index, or with no indexes at all, still passes.
                    EXPECT_EQ(n, 0u);
                    EXPECT_STREQ(i.name, "");
                    EXPECT_EQ(i.id, 0);
                    break;
                case SchemaIndexKind::CaseInsensitive:
                    // Decrements before adding, so the last case-insensitive index gets 256
                    // itself. Indexes of the other kinds do not use up a number.
                    EXPECT_EQ(i.id, 256 + --caseInsensitiveAfter) << i.name;
                    break;
                case SchemaIndexKind::CaseSensitive:
                    // A case-sensitive index covers a single field, bears that field's name and
                    // takes its number, counted from 1, as id. Justify in RPTFIELD.DB has id 14,
                    // so it is the field at index 13.
                    ASSERT_EQ(keys.size(), 1);
                    EXPECT_EQ(QString::fromUtf8(i.name), keys[0]);
                    EXPECT_EQ(i.id, def.fieldIndex(keys[0]) + 1) << i.name;
                    break;
                }
            }
        }
    }
}

// Samples fields by their number in the table, often the last one, so that a field inserted, lost
// or moved further up shifts the numbers and shows here.
TEST(Schemas, FieldsAsTheTablesGiveThem)
{
    struct Case {
        SchemaGroup group;
        const char *table;
        // Count for the whole table, repeated in each row of the same table.
        int fieldCount;
        int number; // from 1
        const char *name;
        FieldType type;
        // The rows give a size for Alpha and Memo fields and 0 for the other types.
        int size;
    };
    const Case cases[] = {
        {SchemaGroup::Root, "CLAIMS.DB", 120, 1, "ClaimId", FieldType::Long, 0},
        {SchemaGroup::Root, "CLAIMS.DB", 120, 43, "LStreet", FieldType::Memo, 20},
        {SchemaGroup::Root, "CLAIMS.DB", 120, 68, "Secondary Ins First name", FieldType::Alpha, 18},
        {SchemaGroup::Root, "CLAIMS.DB", 120, 120, "AssignmentID", FieldType::Alpha, 30},
        {SchemaGroup::Root, "BOXES.DB", 34, 34, "C_BASIS", FieldType::Alpha, 24},
        {SchemaGroup::Root, "CONTROL.DB", 17, 4, "UserID", FieldType::Autoinc, 0},
        {SchemaGroup::Root, "RPTFIELD.DB", 20, 13, "DisplayWidth", FieldType::Number, 0},
        {SchemaGroup::Root, "ADDONS.DB", 16, 15, "IsInTradeBreakdowns", FieldType::Logical, 0},
        {SchemaGroup::Claim, "ADDONS.DB", 15, 15, "RemProt", FieldType::Logical, 0},
        {SchemaGroup::Claim, "CLAIMS.DB", 119, 119, "CLVerDate", FieldType::Date, 0},
        {SchemaGroup::Claim, "ESTIMATE.DB", 157, 20, "LFBasis", FieldType::Alpha, 24},
        {SchemaGroup::Claim, "ESTIMATE.DB", 157, 157, "DTIDiff", FieldType::Money, 0},
        {SchemaGroup::Claim, "MTINV.DB", 37, 1, "Index", FieldType::Autoinc, 0},
        {SchemaGroup::Claim, "MTINV.DB", 37, 27, "Comment", FieldType::Memo, 1},
        {SchemaGroup::Claim, "MTTS.DB", 18, 6, "Activity by", FieldType::Alpha, 15},
        {SchemaGroup::Claim, "REPAIRS.DB", 93, 83, "RepUniqueID", FieldType::Autoinc, 0},
        {SchemaGroup::Claim, "VALUE.DB", 89, 47, "Stucco %", FieldType::Number, 0},
        {SchemaGroup::Claim, "VALUE.DB", 89, 89, "Master Baths", FieldType::Short, 0},
        {SchemaGroup::Claim, "MVALUE.DB", 48, 45, "Property Street", FieldType::Memo, 64},
        {SchemaGroup::CostDb, "REPS.DB", 12, 10, "ORVANEUpdate", FieldType::Date, 0},
        {SchemaGroup::CostDb, "GSPECS.DB", 7, 3, "ImageData", FieldType::Binary, 0},
        {SchemaGroup::CostDb, "ID.DB", 5, 5, "ReadOnly", FieldType::Logical, 0},
        {SchemaGroup::CostDb, "SUBTRADE.DB", 3, 3, "Name", FieldType::Alpha, 40},
        {SchemaGroup::Gmt, "ITEMS.DB", 20, 9, "Crew", FieldType::Alpha, 8},
        {SchemaGroup::Gmt, "ITEMS.DB", 20, 17, "Options", FieldType::Short, 0},
        {SchemaGroup::Gmt, "ID.DB", 6, 5, "Parent", FieldType::Alpha, 60},
        {SchemaGroup::Gmt, "HOURLY.DB", 11, 1, "LaborCode", FieldType::Autoinc, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.name);
        const TableDef def = schema(c.group, c.table).tableDef();
        EXPECT_EQ(def.fields.size(), c.fieldCount);
        // The count above is only expected, so the test goes on after a mismatch; this assertion
        // keeps the index below within the list. Number 20 of ESTIMATE.DB is fields[19].
        ASSERT_GE(def.fields.size(), c.number);
        const FieldDef &f = def.fields[c.number - 1];
        EXPECT_EQ(f.name, QString::fromUtf8(c.name));
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.size, c.size);
    }
}

TEST(Schemas, ValidityChecksAsTheTablesGiveThem)
{
    struct Case {
        SchemaGroup group;
        const char *table;
        const char *field;
        bool required;
        // An empty QVariant says that the field has no such check, which differs from a check of
        // zero: Billed must have no default, while Total Hours must default to 0.0.
        QVariant min, max, def;
        const char *picture;
    };
    const Case cases[] = {
        {SchemaGroup::Root, "CLAIMS.DB", "Total Hours", false, {}, {}, 0.0, ""},
        {SchemaGroup::Root, "CLAIMS.DB", "Billed", false, {}, {}, {}, ""},
        {SchemaGroup::Root, "CONTROL.DB", "MT All", false, {}, {}, true, ""},
        {SchemaGroup::Root, "CONTROL.DB", "MT Other", false, {}, {}, false, ""},
        {SchemaGroup::Root, "DELDIR.DB", "Directory", true, {}, {}, {}, ""},
        {SchemaGroup::Root, "MTACTION.DB", "Photos", false, {}, {}, {}, "[*#]"},
        {SchemaGroup::Root, "MTACTION.DB", "Phone", false, {}, {}, {}, "[*#][.][#][#]"},
        {SchemaGroup::Root, "MTACTION.DB", "Activity by", false, {}, {}, QString("Adjuster"), ""},
        {SchemaGroup::Root, "ZFORMITM.DB", "Color", false, {}, {}, 989265920, ""},
        {SchemaGroup::Root, "ZFORMITM.DB", "Font", false, {}, {}, QString("Arial"), ""},
        {SchemaGroup::Root, "RPTFIELD.DB", "Justify", false, {}, {}, 1, ""},
        {SchemaGroup::Claim, "MVALUE.DB", "Vinyl %", false, 0.0, 100.0, 0.0, ""},
        {SchemaGroup::Claim, "MTJOBCST.DB", "ActualCost", false, 0.0, {}, 0.0, ""},
        {SchemaGroup::Claim, "VALUE.DB", "QualityIndex", false, {}, {}, -1.0, ""},
        {SchemaGroup::Claim, "VALUE.DB", "Wood Shingles/Shakes %", false, 0.0, 100.0, 0.0, ""},
        {SchemaGroup::Claim, "VALUE.DB", "HVAC", false, {}, {}, -1, ""},
        {SchemaGroup::Claim, "MTTS.DB", "Paid", false, {}, {}, false, ""},
        {SchemaGroup::Claim, "MTINV.DB", "TandE Boolean", false, {}, {}, true, ""},
        {SchemaGroup::Claim, "CLAIMS.DB", "Total Other", false, {}, {}, 0.0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.field);
        const TableDef def = schema(c.group, c.table).tableDef();
        const int i = def.fieldIndex(QString::fromUtf8(c.field));
        // A name that is not in the table gives -1, which must not be used as an index.
        ASSERT_GE(i, 0);
        const FieldDef &f = def.fields[i];
        EXPECT_EQ(f.required, c.required);
        EXPECT_EQ(f.minValue, c.min);
        EXPECT_EQ(f.maxValue, c.max);
        EXPECT_EQ(f.defaultValue, c.def);
        EXPECT_EQ(f.picture, QString::fromUtf8(c.picture));
    }
}

TEST(Schemas, IndexesAsTheTablesGiveThem)
{
    struct Case {
        SchemaGroup group;
        const char *table;
        int indexCount;
        // Place in the layout's list of indexes, counted from 0. It is not the id: position 1 of
        // the data root's CLAIMS.DB has id 265.
        int position;
        const char *name;
        QStringList keys;
        SchemaIndexKind kind;
        int id;
    };
    using enum SchemaIndexKind;
    const Case cases[] = {
        {SchemaGroup::Root, "CLAIMS.DB", 11, 0, "", {"ClaimId"}, Primary, 0},
        {SchemaGroup::Root, "CLAIMS.DB", 11, 1, "Insured",
         {"Primary Ins Last Name", "Primary Ins First Name", "Primary Ins Initial"}, CaseInsensitive, 265},
        {SchemaGroup::Root, "CLAIMS.DB", 11, 2, "Client Claim #", {"UsersClaimName"}, CaseInsensitive, 264},
        {SchemaGroup::Root, "CLAIMS.DB", 11, 10, "ByAdjCompany", {"AdjCompany", "AdjCompanyBranch", "AdjCompanyPhone"},
         CaseInsensitive, 256},
        {SchemaGroup::Root, "RPTFIELD.DB", 14, 0, "", {"QWTGroup", "QWTOrder", "UniqueIndex", "FieldCode"}, Primary, 0},
        {SchemaGroup::Root, "RPTFIELD.DB", 14, 1, "Justify", {"Justify"}, CaseSensitive, 14},
        {SchemaGroup::Root, "RPTFIELD.DB", 14, 13, "QWTGroup", {"QWTGroup"}, CaseSensitive, 1},
        {SchemaGroup::Root, "HEADER.DB", 2, 1, "HeaderIndex", {"HeaderIndex"}, CaseSensitive, 2},
        {SchemaGroup::Root, "MTAPPT.DB", 2, 1, "Date/Time", {"ADate", "ATime"}, CaseInsensitive, 256},
        {SchemaGroup::Root, "MTADDS.DB", 4, 0, "", {"Last Name", "First Name", "MI", "MTIndex"}, Primary, 0},
        {SchemaGroup::Claim, "REPAIRS.DB", 4, 1, "TradeOrder", {"Area", "Trade", "SubTrade", "Unique", "Scope"},
         CaseInsensitive, 258},
        {SchemaGroup::Claim, "REPAIRS.DB", 4, 3, "ScreenOrder", {"Area", "LastTreeIndex", "Scope"}, CaseInsensitive,
         256},
        {SchemaGroup::Claim, "MTTS.DB", 2, 1, "MtDate", {"Date", "SecIndex"}, CaseInsensitive, 256},
        {SchemaGroup::Claim, "MASSM1.DB", 3, 0, "",
         {"ValuationId", "SectionId", "DivisionCode", "SubdivisionCode", "Assembly_num", "SF_Start_Range",
          "SF_End_Range"},
         Primary, 0},
        {SchemaGroup::Claim, "MASSM1.DB", 3, 1, "ValuationDivision", {"ValuationId", "DivisionCode", "SectionId"},
         CaseInsensitive, 257},
        {SchemaGroup::CostDb, "REPS.DB", 2, 1, "ByUnique", {"Unique"}, CaseInsensitive, 256},
        {SchemaGroup::CostDb, "DEPS.DB", 1, 0, "", {"TableID", "ScopeOrTrade", "Subtrade"}, Primary, 0},
        {SchemaGroup::Gmt, "LOCFACS.DB", 3, 1, "byZip", {"Zip"}, CaseInsensitive, 257},
        {SchemaGroup::Gmt, "LOCFACS.DB", 3, 2, "By State", {"State"}, CaseInsensitive, 256},
        {SchemaGroup::Gmt, "ITEMS.DB", 1, 0, "", {"Unique", "Scope"}, Primary, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.name);
        const TableSchema &s = schema(c.group, c.table);
        // Has to hold before the position is used, as the rows rely on the count to stay within
        // the list.
        ASSERT_EQ(int(s.indexes.size()), c.indexCount);
        const SchemaIndex &i = s.indexes[size_t(c.position)];
        EXPECT_STREQ(i.name, c.name);
        EXPECT_EQ(i.keyFields(), c.keys);
        EXPECT_EQ(i.kind, c.kind);
        EXPECT_EQ(i.id, c.id);

        // The definition must keep the indexes in the layout's order, since the same position is
        // read from both.
        const IndexDef &d = s.tableDef().indexes[c.position];
        // The flags follow from the kind alone. A primary index is also unique, a case-insensitive
        // one has just that flag, and a case-sensitive one has none of the four.
        EXPECT_EQ(d.primary, c.kind == Primary);
        EXPECT_EQ(d.unique, c.kind == Primary);
        EXPECT_EQ(d.caseInsensitive, c.kind == CaseInsensitive);
        EXPECT_FALSE(d.descending);
    }

    for (const char *unindexed : {"AUTOINCS.DB", "COVS.DB", "QUEUE.DB"})
        EXPECT_TRUE(schema(SchemaGroup::Root, unindexed).indexes.empty()) << unindexed;
    // The claim folder's CLAIMS.DB has no indexes although the data root's has eleven, so the two
    // can be compared only with their indexes removed, as TablesDescribedAsAlikeAre does.
    for (const char *unindexed : {"CLAIMS.DB", "BOXES.DB", "SOL.DB", "STEXTRA.DB"})
        EXPECT_TRUE(schema(SchemaGroup::Claim, unindexed).indexes.empty()) << unindexed;
}

TEST(Schemas, BlockSizes)
{
    const std::tuple<SchemaGroup, const char *, int> cases[] = {
        {SchemaGroup::Root, "CLAIMS.DB", 16384}, {SchemaGroup::Root, "MTADDS.DB", 16384},
        {SchemaGroup::Root, "MTAPPT.DB", 4096},  {SchemaGroup::Root, "BOXES.DB", 2048},
        {SchemaGroup::Claim, "ESTIMATE.DB", 16384}, {SchemaGroup::Claim, "LOCALPB.DB", 16384},
        {SchemaGroup::Claim, "VALUE.DB", 4096},  {SchemaGroup::Claim, "MVALUE.DB", 4096},
        {SchemaGroup::CostDb, "REPS.DB", 4096},  {SchemaGroup::Gmt, "ITEMS.DB", 2048},
    };
    for (const auto &[group, table, size] : cases) {
        // Checked in the layout and again in the definition made from it, so that a size lost in
        // tableDef() is noticed too.
        EXPECT_EQ(schema(group, table).blockSize, size) << table;
        EXPECT_EQ(schema(group, table).tableDef().blockSize, size) << table;
    }
}

// Tables that the layouts describe as alike must be alike field by field.
TEST(Schemas, TablesDescribedAsAlikeAre)
{
    // Rebuilds each field from its name, type and size, which resets required, minimum, maximum,
    // default and picture. The indexes go as well. The argument is a copy, so nothing outside
    // changes.
    auto withoutChecks = [](TableDef d) {
        for (FieldDef &f : d.fields) {
            FieldDef plain;
            plain.name = f.name;
            plain.type = f.type;
            plain.size = f.size;
            f = plain;
        }
        d.indexes.clear();
        return json(d);
    };
    // Removes the indexes but keeps the validity checks, for tables that must agree in their
    // fields and may differ in how they are indexed.
    auto fieldsOf = [](TableDef d) {
        d.indexes.clear();
        return json(d);
    };

    TableDef rootClaims = schema(SchemaGroup::Root, "CLAIMS.DB").tableDef();
    // AssignmentID is the last of the data root's 120 fields. Without it 119 remain, which is the
    // claim table's count, and they must match in order, type, size and checks.
    rootClaims.fields.removeAt(rootClaims.fieldIndex("AssignmentID"));
    // The data root's table has blocks of 16384, so the size is set to the claim table's before
    // the two texts are compared.
    rootClaims.blockSize = 2048;
    EXPECT_EQ(fieldsOf(rootClaims), fieldsOf(schema(SchemaGroup::Claim, "CLAIMS.DB").tableDef()));
    EXPECT_EQ(fieldsOf(schema(SchemaGroup::Root, "BOXES.DB").tableDef()),
              fieldsOf(schema(SchemaGroup::Claim, "BOXES.DB").tableDef()));
    // Compared without removing anything, so these two must agree in their indexes and checks as
    // well.
    EXPECT_EQ(json(schema(SchemaGroup::Root, "INIDATA.DB").tableDef()),
              json(schema(SchemaGroup::Claim, "INIDATA.DB").tableDef()));
    for (const char *same : {"SMALTERN.DB", "SMBLTIN.DB"})
        EXPECT_EQ(json(schema(SchemaGroup::Claim, "SMADDIN.DB").tableDef()),
                  json(schema(SchemaGroup::Claim, same).tableDef()))
            << same;
    // Only the first side is stripped, so RESTTEM1.DB itself must have neither checks nor indexes
    // for the texts to be equal.
    EXPECT_EQ(withoutChecks(schema(SchemaGroup::Root, "ZFORMITM.DB").tableDef()),
              json(schema(SchemaGroup::Root, "RESTTEM1.DB").tableDef()));

    TableDef gmtId = schema(SchemaGroup::Gmt, "ID.DB").tableDef();
    // Parent is number 5 of the six fields. Taking it out moves ReadOnly up to number 5, where the
    // cost database's table has it.
    gmtId.fields.removeAt(gmtId.fieldIndex("Parent"));
    EXPECT_EQ(json(gmtId), json(schema(SchemaGroup::CostDb, "ID.DB").tableDef()));
}

TEST(Schemas, NamesAreFoundWithoutRegardToCaseWithOrWithoutExtension)
{
    const TableSchema *mtinv = findSchema(SchemaGroup::Claim, "MTINV.DB");
    ASSERT_NE(mtinv, nullptr);
    // Each spelling must lead to the same entry, not merely to some entry.
    for (const char *name : {"MTInv.db", "MTINV.DB", "mtinv", "MtInv.Db"})
        EXPECT_EQ(findSchema(SchemaGroup::Claim, name), mtinv) << name;
    // Covers an empty name, a bare extension, a foreign extension and a doubled one, of which only
    // the last may be taken off. History.db has no layout here even though findTableUpdate knows a
    // list for it in the same group.
    for (const char *name : {"", ".db", "MTINV.VAL", "MTINV.DB.DB", "History.db", "SubEst"})
        EXPECT_EQ(findSchema(SchemaGroup::Claim, name), nullptr) << name;
    // The same file name is another table in another kind of folder, or none.
    EXPECT_EQ(findSchema(SchemaGroup::Root, "MTInv.db"), nullptr);
    EXPECT_NE(findSchema(SchemaGroup::Root, "claims"), findSchema(SchemaGroup::Claim, "claims"));
}

TEST(CurrentLayout, ClaimListsGetTheClaimsListAppended)
{
    // The data root's list serves for both groups in the loop below, so the claim folder's list
    // must name the same fields in the same order.
    const QStringList list = listNames(findTableUpdate(SchemaGroup::Root, "Claims.db")->addedFields);
    ASSERT_EQ(list.size(), 32);
    for (SchemaGroup group : {SchemaGroup::Root, SchemaGroup::Claim}) {
        const TableSchema &s = schema(group, "CLAIMS.DB");
        const QStringList names = fieldNames(currentLayout(group, s));
        const QStringList schemaNames = fieldNames(s.tableDef());
        // The layout's own fields keep their places at the front; code that relies on their
        // positions goes on working after the update.
        EXPECT_EQ(names.mid(0, schemaNames.size()), schemaNames);
        // Builds the expected tail from the list in its own order, leaving out names the layout
        // has already, whatever their case.
        QStringList expected;
        for (const QString &n : list)
            if (!schemaNames.contains(n, Qt::CaseInsensitive))
                expected << n;
        EXPECT_EQ(names.mid(schemaNames.size()), expected);
    }
    // The data-root list has the first four already; the claim copy lacks AssignmentID.
    const TableDef root = currentLayout(SchemaGroup::Root, schema(SchemaGroup::Root, "CLAIMS.DB"));
    // Of the 32 listed fields four are present, so 28 are added, and the fifth of the list,
    // MBuilding_RCV, lands at index 120, directly behind the layout.
    EXPECT_EQ(root.fields.size(), 120 + 28);
    EXPECT_EQ(root.fields[120].name, "MBuilding_RCV");
    EXPECT_EQ(root.fields.last().name, "Claimant_Fax");
    const TableDef claim = currentLayout(SchemaGroup::Claim, schema(SchemaGroup::Claim, "CLAIMS.DB"));
    // Here only three of the 32 are present, so 29 are added. AssignmentID is the first of them
    // and therefore takes index 119.
    EXPECT_EQ(claim.fields.size(), 119 + 29);
    EXPECT_EQ(claim.fields[119].name, "AssignmentID");
    EXPECT_EQ(claim.fields[119].size, 30);
    const FieldDef &street = claim.fields[claim.fieldIndex("Claimant_Street")];
    EXPECT_EQ(street.type, FieldType::Memo);
    EXPECT_EQ(street.size, 40);
}

TEST(CurrentLayout, EstimateGetsItsLaterFieldsAndTheWideBasis)
{
    const TableSchema &s = schema(SchemaGroup::Claim, "ESTIMATE.DB");
    const TableDef def = currentLayout(SchemaGroup::Claim, s);
    const std::pair<const char *, FieldType> later[] = {
        {"Locked", FieldType::Logical},         {"ParentID", FieldType::Long},
        {"IsSupplement", FieldType::Logical},   {"OrigEstType", FieldType::Long},
        {"DateOfEstimate", FieldType::Date},    {"DateOfSupplement", FieldType::Date},
        {"ExclOPNRDep", FieldType::Logical},
    };
    for (const auto &[name, type] : later) {
        const int i = def.fieldIndex(name);
        // An index of 157 or more shows that the field was appended and is not one of the layout's
        // own. The assertion also stops a missing field's -1 from being used below.
        ASSERT_GE(i, 157) << name;
        EXPECT_EQ(def.fields[i].type, type) << name;
    }
    // The list's fields that the layout has already are not repeated.
    EXPECT_EQ(def.fields.size(), 157 + 11);
    EXPECT_EQ(def.fields[157].name, "DateOfEstimate");
    EXPECT_EQ(def.fields[152].name, "NewSTMethod");
    // LFBasis is field number 20. The layout gives it 24 characters, and the update widens it to
    // 36 without moving it.
    const FieldDef &basis = def.fields[19];
    EXPECT_EQ(basis.name, "LFBasis");
    EXPECT_EQ(basis.size, 36);
    EXPECT_EQ(def.indexes.size(), 1);
}

TEST(CurrentLayout, EveryListedFieldOnceAfterTheLayout)
{
    for (SchemaGroup group : kGroups) {
        for (const TableSchema *s : schemasOf(group)) {
            SCOPED_TRACE(s->fileName);
            const TableDef layout = s->tableDef();
            const TableDef current = currentLayout(group, *s);
            const TableUpdate *update = findTableUpdate(group, s->fileName);
            // Without a list the layout must come through unchanged, checks and indexes included.
            // The CostDb and Gmt groups have no updates at all, so their tables take this path.
            if (!update) {
                EXPECT_EQ(json(current), json(layout));
                continue;
            }
            // This also means that no built-in layout may contain a field its update drops, since
            // that field would be missing from the front.
            EXPECT_EQ(fieldNames(current).mid(0, layout.fields.size()), fieldNames(layout));
            for (const TMyFieldType &f : update->addedFields) {
                // Counts matches without regard to case. Zero means a listed field was not added,
                // and two that it was added beside one spelled differently.
                int times = 0;
                for (const FieldDef &d : current.fields)
                    times += d.name.compare(QString::fromUtf8(f.name), Qt::CaseInsensitive) == 0;
                EXPECT_EQ(times, 1) << f.name;
            }
            // The update may touch fields only; with those cleared, what is left of the definition
            // must be the same as before.
            EXPECT_EQ(json(indexesOf(current)),
                      json(indexesOf(layout)));
        }
    }
}

// The update's rules, on layouts that exercise them: a listed field already present
// stays as it is whatever its type, dropped fields go, and a basis already wide enough
// keeps its size.
TEST(CurrentLayout, PresentFieldsStayDroppedFieldsGo)
{
    using enum FieldType;
    // Two of these four are on the drop list, est_initial in another case than the list has it.
    // ClaimId and ClaimType stay, and ClaimType is one of the 32 listed fields, so 31 are added
    // and the result has 33.
    const SchemaField claimsFields[] = {{"ClaimId", Long}, {"Est_LastName", Alpha, 24}, {"ClaimType", Alpha, 10},
                                        {"est_initial", Alpha, 1}};
    const SchemaIndex claimsIndexes[] = {{"", {"ClaimId"}, SchemaIndexKind::Primary, 0}};
    const TableSchema claims{"CLAIMS.DB", claimsFields, claimsIndexes};
    const TableDef c = currentLayout(SchemaGroup::Root, claims);
    EXPECT_EQ(c.fieldIndex("Est_LastName"), -1);
    EXPECT_EQ(c.fieldIndex("Est_Initial"), -1);
    EXPECT_EQ(c.fields[0].name, "ClaimId");
    EXPECT_EQ(c.fields[1].name, "ClaimType");
    EXPECT_EQ(c.fields[1].type, Alpha);
    EXPECT_EQ(c.fields[2].name, "SRVClaimID");
    EXPECT_EQ(c.fields.size(), 2 + 31);

    // The widening only ever enlarges: 40 is above the list's 36 and must not shrink to it.
    const SchemaField wide[] = {{"UniqueTransaction", Long}, {"LFBasis", Alpha, 40}};
    const TableDef e = currentLayout(SchemaGroup::Claim, TableSchema{"Estimate.db", wide, {}});
    EXPECT_EQ(e.fields[1].size, 40);
    // A basis that is not an Alpha field keeps its size, even though 10 is below 36.
    const SchemaField notText[] = {{"UniqueTransaction", Long}, {"LFBasis", Memo, 10}};
    const TableDef m = currentLayout(SchemaGroup::Claim, TableSchema{"Estimate.db", notText, {}});
    EXPECT_EQ(m.fields[1].size, 10);
}

TEST(UpdateFieldLists, ListsOfTheUpdate)
{
    struct Case {
        SchemaGroup group;
        const char *table;
        // Compared with regard to case, unlike the table name used for the lookup, which the rows
        // give in mixed case and at times without the extension.
        const char *list;
        int count;
        const char *first;
        const char *last;
    };
    const Case cases[] = {
        {SchemaGroup::Root, "mtadds", "Mtadds", 2, "Mortgagee", "ContactID"},
        {SchemaGroup::Root, "CLAIMS.DB", "Claims", 32, "SRVClaimID", "Claimant_Fax"},
        {SchemaGroup::Root, "custom.db", "Custom", 27, "SimUCCost", "OrderNo"},
        {SchemaGroup::Root, "MTADDONS.DB", "MTAddons", 5, "Mitigation", "MatAmt"},
        {SchemaGroup::Root, "Messages.db", "Messages", 1, "HasFlagChanged", "HasFlagChanged"},
        {SchemaGroup::Claim, "LOCALPB.DB", "LocalPB", 2, "Mortgagee", "ContactID"},
        {SchemaGroup::Claim, "Claims", "Claims", 32, "SRVClaimID", "Claimant_Fax"},
        {SchemaGroup::Claim, "REPAIRS.DB", "Repairs", 43, "SimUCCost", "Condition"},
        {SchemaGroup::Claim, "ESTIMATE.DB", "Estimate", 21, "DebrisPercentofEst", "ExclOPNRDep"},
        {SchemaGroup::Claim, "AREAS.DB", "Areas", 6, "HighestSplit", "OldAID"},
        {SchemaGroup::Claim, "ROOFS.DB", "Roofs", 10, "WallSQFT", "Swings"},
        {SchemaGroup::Claim, "ADDONS.DB", "Addons", 5, "Mitigation", "MatAmt"},
        {SchemaGroup::Claim, "FORM.DB", "Form", 1, "Version", "Version"},
        {SchemaGroup::Claim, "HISTORY.DB", "History", 3, "MajorVer", "SP"},
        {SchemaGroup::Claim, "REPORT.DB", "Report", 2, "Locked", "LockedReport"},
        {SchemaGroup::Claim, "STRUVALU.DB", "STRUVALU", 1, "BaseAdjustment", "BaseAdjustment"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const TableUpdate *u = findTableUpdate(c.group, c.table);
        ASSERT_NE(u, nullptr);
        EXPECT_STREQ(u->listName, c.list);
        // Has to hold before front() and back() are used, which are undefined on an empty list.
        ASSERT_EQ(int(u->addedFields.size()), c.count);
        EXPECT_STREQ(u->addedFields.front().name, c.first);
        EXPECT_STREQ(u->addedFields.back().name, c.last);
    }
    // The rows above name each of the 5 data-root and 11 claim lists, so a new list needs a row
    // there as well as a higher count here.
    EXPECT_EQ(tableUpdates(SchemaGroup::Root).size(), 5u);
    EXPECT_EQ(tableUpdates(SchemaGroup::Claim).size(), 11u);
    EXPECT_TRUE(tableUpdates(SchemaGroup::CostDb).empty());
    EXPECT_TRUE(tableUpdates(SchemaGroup::Gmt).empty());
    // Lists are kept by group like the layouts: Repairs belongs to claim folders and Custom to the
    // data root.
    EXPECT_EQ(findTableUpdate(SchemaGroup::Root, "Repairs.db"), nullptr);
    EXPECT_EQ(findTableUpdate(SchemaGroup::Claim, "Custom.db"), nullptr);

    // Repairs: the custom list's first 25 fields, the tracking number counted by the table.
    const TableUpdate *repairs = findTableUpdate(SchemaGroup::Claim, "Repairs.db");
    const TableUpdate *custom = findTableUpdate(SchemaGroup::Root, "Custom.db");
    // Stops at 25 because the custom list has 27 fields and its last two need not match; the
    // repairs list goes on to 43 with fields of its own.
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_STREQ(repairs->addedFields[i].name, custom->addedFields[i].name);
        EXPECT_EQ(repairs->addedFields[i].size, custom->addedFields[i].size);
        // The name is wrapped in a std::string so that the text is compared and not the pointers.
        // RepUniqueID must be Autoinc in Repairs whatever type the custom list gives it.
        EXPECT_EQ(repairs->addedFields[i].type, std::string(custom->addedFields[i].name) == "RepUniqueID"
                                                    ? FieldType::Autoinc
                                                    : custom->addedFields[i].type);
    }

    const TableUpdate *claims = findTableUpdate(SchemaGroup::Claim, "Claims.db");
    ASSERT_EQ(claims->droppedFields.size(), 3u);
    EXPECT_STREQ(claims->droppedFields[0], "Est_LastName");
    EXPECT_STREQ(claims->droppedFields[1], "Est_FirstName");
    EXPECT_STREQ(claims->droppedFields[2], "Est_Initial");
    const TableUpdate *estimate = findTableUpdate(SchemaGroup::Claim, "Estimate.db");
    // Lists without a field to widen may leave this pointer null, so it is asserted before it is
    // read.
    ASSERT_NE(estimate->widening, nullptr);
    EXPECT_STREQ(estimate->widening->name, "LFBasis");
    EXPECT_EQ(estimate->widening->size, 36);
}
