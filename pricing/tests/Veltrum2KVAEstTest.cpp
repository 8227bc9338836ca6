/*
 * Tests the conversion of a claim's Veltrum estimates to the own cost databases. makeDatabases
 * prepares the trade links, one location and the default GMTs; claim() then fills the claim with
 * estimates, areas and line items that each stand for a case. A test runs the conversion through
 * the dialog's button or its handler and reads the results back through newly opened tables, so it
 * checks what was saved. Two tests take away a file that the conversion needs and check that the
 * claim stays as it was.
 */
#include "platform/core/Errors.h"
#include "platform/db/TableOps.h"
#include "pricing/Veltrum2KVAEst.h"
#include "pricing/tests/RepricingFixture.h"

#include <QProgressBar>
#include <QPushButton>

namespace {

using orv::test::appendRow;
using orv::test::FieldValues;

orv::db::FieldDef longField(const char *name)
{
    orv::db::FieldDef f;
    f.name = QLatin1String(name);
    f.type = orv::db::FieldType::Long;
    return f;
}

// A row maps the pair m_trade, m_subtrade to the pair S_Trade, S_Subtrade: with the row 3, 4, 5, 6
// an item of trade 3, subtrade 4 becomes 5, 6.
orv::db::TableDef linkTradesDef()
{
    orv::db::TableDef def;
    for (const char *name : {"m_trade", "m_subtrade", "S_Trade", "S_Subtrade"})
        def.fields << longField(name);
    return def;
}

class VeltrumTest : public orv::test::RepricingTest {
protected:
    void makeDatabases() override
    {
        // Comes first because the loop below adds tables to db.1, and only db.4 is made here.
        RepricingTest::makeDatabases();
        const QString heavy = orv::test::makeCostDatabase(root, QStringLiteral("db.4"), QStringLiteral("ORVANE COMMERCIAL (HEAVY)"),
                                                          {}, {}, {}, QStringLiteral("Heavy Std"));
        orv::test::shapeCostDatabase(heavy, QStringLiteral("COMMERCIAL"), {});
        for (const char *folder : {"db.1", "db.4"}) {
            const QString dir = QDir(root).filePath(QLatin1String(folder));
            orv::db::createTable(dir, QStringLiteral("LinkTrades.DB"), linkTradesDef());
            orv::db::Table links(dir, QStringLiteral("LinkTrades.DB"));
            links.open();
            appendRow(links, {{"m_trade", 3}, {"m_subtrade", 4}, {"S_Trade", 5}, {"S_Subtrade", 6}});
            // Maps 8, 1 to itself: the numbers stay, yet the link exists, so no message is due. An
            // item of 9, 9 has no row at all and is reported.
            appendRow(links, {{"m_trade", 8}, {"m_subtrade", 1}, {"S_Trade", 8}, {"S_Subtrade", 1}});
            orv::db::TableDef other;
            other.fields << longField("Code");
            orv::db::createTable(dir, QStringLiteral("LinkVeltrum.DB"), other);
        }
        orv::db::Table locations(QDir(root).filePath(QStringLiteral("db.1/gmt.1")), QStringLiteral("locfacs.db"));
        locations.open();
        // Factors are stored here as ratios and in the estimate as percentages, so 1.07 must
        // arrive as 107. The zip matches the 836 that begins the old basis text, and the different
        // city shows that the text was rebuilt from this row.
        appendRow(locations, {{"Zip", "836"}, {"City", "Boise"}, {"State", "Idaho"}, {"StateAbb", "ID"},
                              {"Material", 1.07}, {"Labor", 0.95}, {"Equipment", 1.02}});
        setDefaultGmt(QStringLiteral("ORVANE Commercial/Residential"), QStringLiteral("Second"));
        // Spelled in another letter case than the database made above; the converted estimate is
        // expected to carry this spelling.
        setDefaultGmt(QStringLiteral("Orvane Commercial (Heavy)"), QStringLiteral("Heavy Std"));
        setDefaultGmt(QStringLiteral("ORVANE Personal Property"), QStringLiteral("Contents Two"));
    }

    // Fills the claim and leaves EstimateTable open, as the dialog works on that table. Call it
    // before the dialog is made.
    void claim()
    {
        EstimateTable->setDatabaseName(claimDir);
        EstimateTable->setTableName(QStringLiteral("Estimate.db"));
        EstimateTable->open();
        // Columns are id, type, database and factor basis. Estimates 1, 2 and 5 name Veltrum
        // databases in three letter cases, 3 is of contents type with an unrelated database, and 4
        // is already on an own database and must not change.
        const std::tuple<int, int, const char *, const char *> estimates[] = {
            {1, 2, "Veltrum Commercial/Residential", "836 (Old, ID)"},
            {2, 8, "VELTRUM COMMERCIAL", "USER DEFINED"},
            {3, 9, "Some Contents DB", ""},
            {4, 2, "ORVANE Commercial/Residential", "836 (Old, ID)"},
            {5, 2, "veltrum commercial", "SYSTEM DEFAULT"},
        };
        for (const auto &[id, type, db, basis] : estimates)
            appendRow(*EstimateTable, {{"UniqueTransaction", id}, {"EstimateType", type}, {"OrigEstType", type},
                                       {"DatabaseName", db}, {"GMTName", "V1"}, {"LFMaterial", 110.0},
                                       {"LFLabor", 110.0}, {"LFEquipment", 110.0}, {"LFBasis", basis}});
        orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
        areas.open();
        // Columns are id, estimate, HighestCustom and HighestSplit. The counters start below, at
        // and above 100000, so both the raising to that floor and the counting on from a higher
        // number are covered.
        const std::tuple<int, int, int, int> rows[] = {
            {1, 1, 0, 0}, {2, 2, 100005, 200003}, {3, 3, 5, 0}, {4, 4, 0, 0}, {5, 5, 100000, 0}};
        for (const auto &[id, estimate, custom, split] : rows)
            appendRow(areas, {{"UniqueTransaction", id}, {"EstimateID", estimate}, {"HighestCustom", custom},
                              {"HighestSplit", split}});
        orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        // Columns are Unique, Area, Estimate, Trade, SubTrade, Name and RCV. Item 501 has a trade
        // pair without a link, and item 502 names area 99, which has no row in Areas.db.
        const std::tuple<int, int, int, int, int, const char *, double> lines[] = {
            {500, 1, 1, 3, 4, "Drywall", 100}, {501, 1, 1, 9, 9, "Mystery", 50}, {502, 99, 1, 3, 4, "Orphan", 20},
            {600, 2, 2, 8, 1, "Beam", 70},    {700, 4, 4, 3, 4, "Own", 40},     {800, 5, 5, 3, 4, "Roof", 30},
        };
        // All items start as linked to the database, so a False afterwards shows that the
        // conversion reached the item.
        for (const auto &[unique, area, estimate, trade, subtrade, name, rcv] : lines)
            appendRow(repairs, {{"Unique", unique}, {"Area", area}, {"Scope", 2}, {"Estimate", estimate},
                                {"LinkedToDatabase", true}, {"Trade", trade}, {"SubTrade", subtrade}, {"Name", name},
                                {"RCV", rcv}, {"Quantity", 1.0}, {"UCMaterial", rcv}});
    }

    QVariant estimateField(int id, const char *field)
    {
        orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
        t.open();
        // A missing id is recorded as a failure but does not stop the test, so the value returned
        // after such a failure means nothing.
        EXPECT_TRUE(t.locate(QStringLiteral("UniqueTransaction"), {id}));
        return t.fieldByName(QLatin1String(field))->value();
    }

    QVariant areaField(int id, const char *field)
    {
        orv::db::Table t(claimDir, QStringLiteral("Areas.db"));
        t.open();
        EXPECT_TRUE(t.locate(QStringLiteral("UniqueTransaction"), {id}));
        return t.fieldByName(QLatin1String(field))->value();
    }

    // Unique, OrigUnique, linked, trade, subtrade and RCV of the line item named `name`;
    // empty when it is gone.
    QString line(const char *name)
    {
        orv::db::Table t(claimDir, QStringLiteral("Repairs.db"));
        t.open();
        // Looked up by name because the conversion gives the item a new Unique.
        if (!t.locate(QStringLiteral("Name"), {QString::fromUtf8(name)}))
            return QString();
        QStringList parts;
        // An empty field still takes its place in the joined text: an item with no OrigUnique
        // shows two spaces after its Unique, as in "700  True 3 4 40".
        for (const char *f : {"Unique", "OrigUnique", "LinkedToDatabase", "Trade", "SubTrade", "RCV"})
            parts << t.fieldByName(QLatin1String(f))->asString();
        return parts.join(QLatin1Char(' '));
    }
};

TEST_F(VeltrumTest, TheClaimsVeltrumEstimatesMoveToTheOwnDatabasesWithoutAPriceChanging)
{
    claim();
    // Puts the cursor on the estimate that is not converted, so that the check for 4 below proves
    // the position was restored after the walk over the others.
    EstimateTable->locate(QStringLiteral("UniqueTransaction"), {4});
    std::unique_ptr<TFormVeltrum2KVAEst> dlg(TFormVeltrum2KVAEst::CreateForEstimate(nullptr, EstimateTable));
    EXPECT_EQ(dlg->windowTitle(), "Convert Veltrum Estimate to KVA Estimate");
    EXPECT_TRUE(dlg->bbtnConvert->isDefault());
    dlg->show();
    dlg->bbtnConvert->click();

    EXPECT_EQ(dlg->result(), orv::mrOk);
    EXPECT_EQ(dlg->ConversionGauge->value(), 100);
    EXPECT_TRUE(dlg->bbtnConvert->isEnabled());
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), 4); // position kept
    EXPECT_FALSE(EstimateTable->filtered());

    // Numbering from the area's HighestCustom, the trade links, the missing link kept.
    EXPECT_EQ(line("Drywall"), "100001 500 False 5 6 100");
    // Area 1 started at 0, so its two items take 100001 and 100002, and the old numbers 500 and
    // 501 move to OrigUnique. The pair 9, 9 has no link and stays.
    EXPECT_EQ(line("Mystery"), "100002 501 False 9 9 50");
    // With no area to number it from, the item is removed, and the second message names it.
    EXPECT_EQ(line("Orphan"), "");
    // Area 2 already stood at 100005, so counting goes on with 100006.
    EXPECT_EQ(line("Beam"), "100006 600 False 8 1 70");
    EXPECT_EQ(line("Roof"), "100001 800 False 5 6 30");
    EXPECT_EQ(line("Own"), "700  True 3 4 40");
    EXPECT_EQ(areaField(1, "HighestCustom").toInt(), 100002);
    EXPECT_EQ(areaField(2, "HighestCustom").toInt(), 100006);

    const QStringList shown = messages->texts();
    // Exactly two: one for the missing link and one for the missing area. Items that convert
    // cleanly say nothing.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith("Missing trade or subtrade to convert the repairs in the estimate from\r\n"));
    EXPECT_TRUE(shown[0].contains("\"Mystery\"\r\n\r\nPlease edit this repair item and assign the trade or subtrade."));
    EXPECT_EQ(shown[1], "Could not find the appropriate Area ID.\r\nFor repair - Orphan\"");

    // The database and GMT as GMTNames.ini spells them; factors from a three-digit zip.
    EXPECT_EQ(estimateField(1, "DatabaseName").toString(), "ORVANE Commercial/Residential");
    EXPECT_EQ(estimateField(1, "GMTName").toString(), "Second");
    EXPECT_EQ(estimateField(1, "LFMaterial").toDouble(), 107);
    EXPECT_EQ(estimateField(1, "LFLabor").toDouble(), 95);
    EXPECT_EQ(estimateField(1, "LFEquipment").toDouble(), 102);
    EXPECT_EQ(estimateField(1, "LFBasis").toString(), "836 (Boise, ID)");
    EXPECT_EQ(estimateField(2, "DatabaseName").toString(), "Orvane Commercial (Heavy)");
    EXPECT_EQ(estimateField(2, "GMTName").toString(), "Heavy Std");
    EXPECT_EQ(estimateField(2, "LFMaterial").toDouble(), 110); // "USER DEFINED" keeps its factors
    EXPECT_EQ(estimateField(5, "LFBasis").toString(), "SYSTEM DEFAULT");
    EXPECT_EQ(estimateField(5, "LFMaterial").toDouble(), 110);

    // Contents: the default GMT, whatever database; the area counters raised.
    EXPECT_EQ(estimateField(3, "DatabaseName").toString(), "Some Contents DB");
    EXPECT_EQ(estimateField(3, "GMTName").toString(), "Contents Two");
    // Area 3 has no items, so its counters of 5 and 0 rise just to the floors, 100000 and 200000.
    EXPECT_EQ(areaField(3, "HighestCustom").toInt(), 100000);
    EXPECT_EQ(areaField(3, "HighestSplit").toInt(), 200000);

    // Another database's estimate is untouched.
    EXPECT_EQ(estimateField(4, "GMTName").toString(), "V1");
    EXPECT_EQ(estimateField(4, "LFBasis").toString(), "836 (Old, ID)");
    EXPECT_EQ(DBRegistry->DatabaseSelected, false); // the selection of before (none) is back
}

TEST_F(VeltrumTest, WithoutTheTargetsInGMTNamesNothingChanges)
{
    // Removed before the dialog is made, so the conversion finds no target database for any
    // estimate.
    QFile::remove(QDir(root).filePath(QStringLiteral("GMTNames.ini")));
    claim();
    TFormVeltrum2KVAEst dlg(nullptr, EstimateTable);
    dlg.bbtnConvert->click();
    EXPECT_EQ(line("Drywall"), "500  True 3 4 100");
    EXPECT_EQ(estimateField(1, "DatabaseName").toString(), "Veltrum Commercial/Residential");
    EXPECT_EQ(estimateField(3, "GMTName").toString(), "V1");
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(VeltrumTest, AMissingLinkTableEndsTheConversionAfterItsMessage)
{
    // Only the table of db.1 goes; db.4 keeps its own.
    QFile::remove(QDir(root).filePath(QStringLiteral("db.1/LinkTrades.DB")));
    claim();
    TFormVeltrum2KVAEst dlg(nullptr, EstimateTable);
    // Called directly and not by a click, since Qt does not support exceptions that leave a slot
    // through a signal.
    EXPECT_THROW(dlg.bbtnConvertClick(), orv::Exception);
    EXPECT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(line("Drywall"), "500  True 3 4 100");
    // The button must come back on the failing path too, or the user could not try again.
    EXPECT_TRUE(dlg.bbtnConvert->isEnabled());
}

} // namespace
