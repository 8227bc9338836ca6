/*
 * Checks that an estimate can be supplemented, that is, copied as the new current estimate while
 * the old one is marked as replaced, and that missing estimate kinds can be filled in along a
 * chain of supplements. Each test starts from a claim folder filled with linked rows, calls
 * CreateSupplement or FixEstimateOrigTypes, and reads the tables back through handles of its own.
 * CreateSupplement works on the open estimates table and leaves its cursor on the copy. The step
 * hook and the estimate recorder are set through free functions and outlast a test, so TearDown
 * clears both.
 */
#include "appcore/EstimateSupplements.h"
#include "appcore/NewDocumentRecords.h"
#include "claims/ClaimHistory.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "foundation/IniData.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using orv::db::Table;

// Id of the live building estimate, the source of the first supplement in a test. Copies are
// numbered from counters that stand at 1000, so their ids stay well away from the fixture's own.
constexpr int kOld = 5001;

// A claim with a building estimate of three areas: a group (6001), a roof (6002) and a
// room (6003), with roofs, line items, an add-on, depreciation and location factors; and
// an A.P.S. estimate with an area of its own. Claim counters stand at 1000.
class Supplements : public ClaimFolderFixture {
public:
    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        SetNewEstimateRecorder(&RecordNewEstimateInHistory);
        // The tables have to exist before appendRow can fill them below.
        EnsureClaimTables(claimDir);
        EnsureEstimateTables(claimDir);
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("Subest.*")));
        // With the counters at 1000 the next number handed out is 1001, which is why a test can
        // expect an exact id for the copy.
        setClaimCounters(1000);

        // Locked and RCV are set so that the copy can show both behaviours: the lock must be
        // dropped, while the amount must be carried over.
        appendRow(claimDir, QStringLiteral("Estimate.db"),
                  {{"UniqueTransaction", kOld}, {"EstimateType", 2}, {"OrigEstType", 2}, {"Description", "Building Estimate"},
                   {"Locked", true}, {"RCV", 1234.5}, {"ParentID", 0}});
        appendRow(claimDir, QStringLiteral("Estimate.db"),
                  {{"UniqueTransaction", 5002}, {"EstimateType", 8}, {"OrigEstType", 8}, {"Description", "A.P.S. Estimate"}});
        // A negative id marks the row as deleted. Its type is still 2, so a search by type alone
        // would find it as well as 5001.
        appendRow(claimDir, QStringLiteral("Estimate.db"), // a deleted building estimate
                  {{"UniqueTransaction", -5003}, {"EstimateType", 2}, {"Description", "Deleted"}});
        addArea(6001, kOld, true, false, 0);
        addArea(6002, kOld, false, true, 0);
        addArea(6003, kOld, false, false, 0);
        // Area 6009, with roof 7009 and line item 8009, belongs to the other estimate and serves
        // as a control: supplementing the building estimate must not copy it.
        addArea(6009, 5002, false, false, 0);
        // Area 6002 gets two roofs, 6003 one and the group 6001 none, so the counts per area
        // differ and a copy attached to the wrong area shows up. Only the first pair names its
        // type; the braces after it take the type from there.
        for (const auto &[sequence, area] : {std::pair{7001, 6002}, {7002, 6002}, {7003, 6003}, {7009, 6009}})
            appendRow(claimDir, QStringLiteral("Roofs.db"), {{"Sequence", sequence}, {"Area", area}});
        // The line items are spread the other way round, one for 6002 and two for 6003, so mixing
        // up roofs and line items would show too.
        for (const auto &[unique, area] : {std::pair{8001, 6002}, {8002, 6003}, {8003, 6003}, {8009, 6009}})
            appendRow(claimDir, QStringLiteral("Repairs.db"),
                      {{"Unique", unique}, {"Area", area}, {"Scope", 1}, {"Estimate", area == 6009 ? 5002 : kOld}});
        appendRow(claimDir, QStringLiteral("Addons.db"), {{"Sequence", 9001}, {"EstimateID", kOld}, {"Description", "Permit"}});
        appendRow(claimDir, QStringLiteral("Deps.db"), {{"EstimateID", kOld}, {"ScopeOrTrade", 1}, {"Subtrade", 2}});
        TIniData ini(claimDir);
        ini.Open();
        ini.WriteString(QStringLiteral("LocFac%1").arg(kOld), QStringLiteral("EL1"), QStringLiteral("105.00"));
        // This key holds both the estimate id and the area id, so a copied setting is only found
        // again if both numbers are replaced by the new ones.
        ini.WriteInteger(QStringLiteral("RoofType"), QStringLiteral("EstID-%1-RoofID-6002").arg(kOld), 3);
        estimates = std::make_unique<Table>(claimDir, QStringLiteral("Estimate.db"));
        estimates->open();
    }
    void TearDown() override
    {
        // A hook left in place would refer to variables of a finished test and would run in the
        // next test's supplement.
        SetSupplementStepHook({});
        SetNewEstimateRecorder(nullptr);
        // The table is closed before the base class ends its work on the folder the table lies in.
        estimates.reset();
        ClaimFolderFixture::TearDown();
    }

    void addArea(int id, int estimate, bool group, bool roof, int oldAid)
    {
        appendRow(claimDir, QStringLiteral("Areas.db"),
                  {{"UniqueTransaction", id}, {"EstimateID", estimate}, {"IsGroup", group}, {"IsRoof", roof},
                   {"IsElevation", false}, {"OldAID", oldAid}, {"Description", QStringLiteral("Area %1").arg(id)}});
    }

    // field values of the rows of a table, by a key field
    std::map<int, std::map<QString, QVariant>> rows(const QString &table, const char *key) const
    {
        // Rows are keyed by the integer value of the key field, so rows that share a key collapse
        // into one entry holding the last row's values. Use this only where the key is unique;
        // otherwise walk the table or use count.
        std::map<int, std::map<QString, QVariant>> out;
        Table t(claimDir, table);
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            auto &row = out[t.fieldByName(QLatin1String(key))->asInteger()];
            for (int i = 0; i < t.fieldCount(); ++i)
                row[t.field(i)->fieldName()] = t.field(i)->value();
        }
        return out;
    }
    int count(const QString &table, const char *field, int value) const
    {
        Table t(claimDir, table);
        t.open();
        int n = 0;
        // The comparison adds 1 or 0, so rows that share a key are each counted, unlike in rows().
        for (t.first(); !t.eof(); t.next())
            n += t.fieldByName(QLatin1String(field))->asInteger() == value;
        return n;
    }

    std::unique_ptr<Table> estimates;
};

TEST_F(Supplements, ASupplementCopiesTheEstimateWithItsAreasRoofsAndLineItems)
{
    // The history has to be in place before the supplement is made, because its status is read at
    // the end of this test.
    ReplaceClaimHistory(claimDir);
    const int newId = CreateSupplement(estimates.get(), 2);
    EXPECT_EQ(newId, 1001);
    EXPECT_EQ(estimates->fieldByName("UniqueTransaction")->asInteger(), newId); // it stands on the copy
    // A filter left on the caller's table would hide rows from whatever uses it next.
    EXPECT_FALSE(estimates->filtered());

    const auto estimateRows = rows(QStringLiteral("Estimate.db"), "UniqueTransaction");
    const auto &copy = estimateRows.at(newId);
    EXPECT_EQ(copy.at("ParentID").toInt(), kOld);
    EXPECT_EQ(copy.at("EstimateType").toInt(), 2);
    EXPECT_EQ(copy.at("Description").toString(), "Building Supplement");
    EXPECT_TRUE(copy.at("isSupplement").toBool());
    EXPECT_FALSE(copy.at("Locked").toBool());
    EXPECT_DOUBLE_EQ(copy.at("RCV").toDouble(), 1234.5);
    const auto &old = estimateRows.at(kOld);
    // Type 1000 marks a replaced estimate. It takes the place of the kind, so a later search for
    // kind 2 finds the copy and not this row.
    EXPECT_EQ(old.at("EstimateType").toInt(), 1000);
    EXPECT_EQ(old.at("DateOfSupplement").toDate(), QDate::currentDate());
    // The expected date goes through valueToString, so the test doesn't depend on how dates are
    // written.
    EXPECT_EQ(old.at("Description").toString(),
              "Estimate (" + orv::db::valueToString(QDate::currentDate(), orv::db::FieldType::Date) + ")");
    EXPECT_EQ(estimateRows.at(5002).at("EstimateType").toInt(), 8); // other estimates stay

    // Three new areas naming the areas they came from; roofs and line items of the two
    // areas that are not groups.
    std::map<int, int> fromOld; // new area -> old area
    for (const auto &[id, area] : rows(QStringLiteral("Areas.db"), "UniqueTransaction"))
        if (area.at("EstimateID").toInt() == newId)
            fromOld[id] = area.at("OldAID").toInt();
    // Three areas and three distinct sources together mean that each old area was copied exactly
    // once.
    ASSERT_EQ(fromOld.size(), 3u);
    std::set<int> sources;
    for (const auto &[id, source] : fromOld)
        sources.insert(source);
    EXPECT_EQ(sources, (std::set<int>{6001, 6002, 6003}));
    std::map<int, int> roofsPerSource, repairsPerSource;
    for (const auto &[sequence, roof] : rows(QStringLiteral("Roofs.db"), "Sequence"))
        if (fromOld.count(roof.at("Area").toInt())) {
            ++roofsPerSource[fromOld[roof.at("Area").toInt()]];
            EXPECT_LT(sequence, 7001); // numbered by the claim's roof counter
        }
    {
        // Line-item copies keep their item numbers, so they are counted row by row.
        Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        // Rows whose area isn't one of the new ones are passed over, so the originals and the
        // control item aren't counted.
        for (repairs.first(); !repairs.eof(); repairs.next())
            if (const int area = repairs.fieldByName("Area")->asInteger(); fromOld.count(area)) {
                ++repairsPerSource[fromOld[area]];
                EXPECT_EQ(repairs.fieldByName("Estimate")->asInteger(), newId);
            }
    }
    // Roofs 7001 and 7002 lead back to 6002 and 7003 to 6003. The group doesn't appear at all,
    // since an entry is only created when something is counted.
    EXPECT_EQ(roofsPerSource, (std::map<int, int>{{6002, 2}, {6003, 1}}));
    EXPECT_EQ(repairsPerSource, (std::map<int, int>{{6002, 1}, {6003, 2}}));
    EXPECT_EQ(count(QStringLiteral("Roofs.db"), "Area", 6009), 1);

    EXPECT_EQ(count(QStringLiteral("Addons.db"), "EstimateID", newId), 1);
    EXPECT_EQ(count(QStringLiteral("Deps.db"), "EstimateID", newId), 1);
    TIniData ini(claimDir);
    ini.Open();
    EXPECT_EQ(ini.ReadString(QStringLiteral("LocFac%1").arg(newId), QStringLiteral("EL1"), QString()), "105.00");
    // fromOld runs from new area to old, so the copy of roof area 6002 is found by searching the
    // values. Its new number is needed to build the settings key.
    int roofArea = 0;
    for (const auto &[id, source] : fromOld)
        if (source == 6002)
            roofArea = id;
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("RoofType"), QStringLiteral("EstID-%1-RoofID-%2").arg(newId).arg(roofArea), 0), 3);

    EXPECT_EQ(ClaimHistory->State().status, csReOpened);
    EXPECT_FALSE(ClaimHistory->CanCreateEstimate(2));
}

TEST_F(Supplements, ASupplementOfASupplementKeepsTheFirstEstimatesAreas)
{
    // The first call turns 5001 into type 1000 and leaves its copy as the only live estimate of
    // kind 2, so the second call with the same arguments picks that copy as its source.
    const int first = CreateSupplement(estimates.get(), 2);
    const int second = CreateSupplement(estimates.get(), 2);
    EXPECT_EQ(rows(QStringLiteral("Estimate.db"), "UniqueTransaction").at(second).at("ParentID").toInt(), first);
    std::set<int> sources;
    for (const auto &[id, area] : rows(QStringLiteral("Areas.db"), "UniqueTransaction"))
        if (area.at("EstimateID").toInt() == second)
            sources.insert(area.at("OldAID").toInt());
    // The areas of the second supplement name the first estimate's areas, not those of the copy in
    // between. Had OldAID been taken from the copied row's own id, the set would hold the first
    // supplement's area numbers.
    EXPECT_EQ(sources, (std::set<int>{6001, 6002, 6003}));
    EXPECT_EQ(rows(QStringLiteral("Estimate.db"), "UniqueTransaction").at(first).at("EstimateType").toInt(), 1000);
}

TEST_F(Supplements, AClaimWithoutAnEstimateOfTheKindChangesNothing)
{
    // The live estimate is deleted through a second handle, while the table passed to
    // CreateSupplement stays open.
    Table removed(claimDir, QStringLiteral("Estimate.db"));
    removed.open();
    ASSERT_TRUE(removed.locate(QStringLiteral("UniqueTransaction"), {kOld}));
    removed.deleteRecord();
    removed.close();
    const auto before = rows(QStringLiteral("Estimate.db"), "UniqueTransaction");
    // Only a deleted building estimate is left: it is never the source.
    EXPECT_EQ(CreateSupplement(estimates.get(), 2), 0);
    // No row has type 9 at all, so this covers a kind that was never there, next to one that was
    // deleted. Both return 0 instead of throwing.
    EXPECT_EQ(CreateSupplement(estimates.get(), 9), 0);
    EXPECT_EQ(rows(QStringLiteral("Estimate.db"), "UniqueTransaction"), before);
}

TEST_F(Supplements, AFailureHalfWayLeavesTheOldEstimateAsItWas)
{
    // Whole tables are kept for comparison, so a leftover copy, a missing row or a single changed
    // field makes the later checks fail.
    const auto estimatesBefore = rows(QStringLiteral("Estimate.db"), "UniqueTransaction");
    const auto areasBefore = rows(QStringLiteral("Areas.db"), "UniqueTransaction");
    const auto roofsBefore = rows(QStringLiteral("Roofs.db"), "Sequence");
    const auto addonsBefore = rows(QStringLiteral("Addons.db"), "Sequence");
    // Each step in turn fails; the last one is the marking of the old estimate.
    for (const char *failing : {"estimate", "Addons.db", "IniData.db", "areas", "area", "replace"}) {
        // Declared inside the loop so that the count starts at 0 for each failing step. The hook
        // holds it and failing by reference, so a new hook must be set before CreateSupplement
        // runs again.
        int areasSeen = 0;
        SetSupplementStepHook([&](const QString &step) {
            // The second area fails, after the first one's roofs and line items were copied.
            if (step == QLatin1String(failing) && (step != QLatin1String("area") || ++areasSeen == 2))
                throw orv::EDatabaseError(QStringLiteral("disk full"));
        });
        // The exception has to reach the caller after the undoing is done; the checks below then
        // compare the tables with their earlier state.
        EXPECT_THROW(CreateSupplement(estimates.get(), 2), orv::Exception) << failing;
        EXPECT_EQ(rows(QStringLiteral("Estimate.db"), "UniqueTransaction"), estimatesBefore) << failing;
        EXPECT_EQ(rows(QStringLiteral("Areas.db"), "UniqueTransaction"), areasBefore) << failing;
        EXPECT_EQ(rows(QStringLiteral("Roofs.db"), "Sequence"), roofsBefore) << failing;
        EXPECT_EQ(rows(QStringLiteral("Addons.db"), "Sequence"), addonsBefore) << failing;
        EXPECT_FALSE(estimates->filtered()) << failing;
    }
    TIniData ini(claimDir);
    ini.Open();
    // Ids are searched from 1001, the first number a copy can get. The default text "none" comes
    // back only if no location factor was left under that id.
    for (int id = 1001; id <= 1006; ++id)
        EXPECT_EQ(ini.ReadString(QStringLiteral("LocFac%1").arg(id), QStringLiteral("EL1"), QStringLiteral("none")), "none");

    // The claim can still be supplemented afterwards.
    SetSupplementStepHook({});
    // The id is only required to be positive, because the failed attempts may have used up
    // numbers.
    const int newId = CreateSupplement(estimates.get(), 2);
    EXPECT_GT(newId, 0);
    EXPECT_EQ(rows(QStringLiteral("Estimate.db"), "UniqueTransaction").at(kOld).at("EstimateType").toInt(), 1000);
}

// ---- the chain repair ----

TEST_F(Supplements, TheChainRepairGivesEveryEstimateItsKind)
{
    // The fixture's estimates are removed so that the ten rows below are the whole chain and the
    // messages come from them alone.
    orv::db::emptyTable(claimDir, QStringLiteral("Estimate.db"));
    // ParentID points from a supplement to the estimate it replaced. To find the kind of a
    // replaced estimate, the repair therefore looks for the row that names it as parent: for 4
    // that is row 5, whose type 2 becomes the kind of 4.
    struct Row {
        int id;
        int type;
        int orig;
        int parent;
        int expectedOrig;
    } rowsIn[] = {
        {1, 8, 0, 0, 8},       // no kind recorded
        {2, 2, 9, 0, 2},       // a kind that disagrees with the current type
        {3, 1000, 9, 0, 9},    // replaced, kind recorded
        {4, 1000, 0, 0, 2},    // replaced, its supplement is a building estimate
        {5, 2, 2, 4, 2},       // that supplement
        {6, 1000, 0, 0, 9},    // replaced, its supplement replaced too but recorded
        {7, 1000, 9, 6, 9},
        {8, 1000, 0, 0, 0},    // replaced without a supplement: chain error 2
        {9, 1000, 0, 0, 0},    // replaced, its supplement knows no kind: chain error 1
        {10, 1000, 0, 9, 0},
    };
    for (const Row &r : rowsIn)
        appendRow(claimDir, QStringLiteral("Estimate.db"),
                  {{"UniqueTransaction", r.id}, {"EstimateType", r.type}, {"OrigEstType", r.orig}, {"ParentID", r.parent},
                   {"Description", QStringLiteral("E%1").arg(r.id)}});
    // Earlier messages are dropped so that the list compared below holds only those of the repair.
    rec->clear();
    FixEstimateOrigTypes(claimDir);
    const auto after = rows(QStringLiteral("Estimate.db"), "UniqueTransaction");
    for (const Row &r : rowsIn)
        EXPECT_EQ(after.at(r.id).at("OrigEstType").toInt(), r.expectedOrig) << r.id;
    // The messages come in row order. Row 9 has a supplement without a kind, which gives type 1,
    // and row 10 has no supplement of its own, which gives type 2. In the type 1 text the name
    // after "Parent:" is that of the supplement.
    EXPECT_EQ(rec->texts(),
              QStringList({"Estimate Chain Error Type 2 Cannot Locate Parent\r\nEstimate:E8\r\nPlease Call Tech Support",
                           "Estimate Chain Error Type 1\r\nEstimate:E9\r\nParent:E10\r\nPlease Call Tech Support",
                           "Estimate Chain Error Type 2 Cannot Locate Parent\r\nEstimate:E10\r\nPlease Call Tech Support"}));
}

} // namespace
