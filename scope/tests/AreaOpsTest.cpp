/*
 * Runs the copying, deleting, paid-item and quantity routines for areas against tables in a claim
 * folder, then checks both the tree and the stored rows. A test first adds rows through the
 * fixture; where it works on the tree, build() must follow, since the tree is made from those
 * rows. Areas are then addressed by node index, which node() looks up by text. The failure and
 * kill tests break into a copy through SetAreaCopyStepHook and clear the hook again before going
 * on.
 */
#include "scope/AreaOps.h"
#include "areas/tests/AreaFixture.h"

#include "appcore/EstimateSupplements.h"
#include "foundation/IniData.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

class AreaOpsTest : public AreaFixture {
protected:
    // Group "Floor 1" (10) with the rooms "Kitchen" (11) and "Bath" (12); the room "Porch"
    // (13) and the roof "Main Roof" (14) at the top.
    void standardTree()
    {
        // The third argument is the area's position and the fourth its parent's position, 0 for
        // the top: Kitchen at 2 lies under Floor 1 at 1.
        addArea(10, "Floor 1", 1, 0, {{"IsGroup", true}});
        addArea(11, "Kitchen", 2, 1, {{"RCV", 500.0}, {"oldaid", 7}, {"Height", 8.0}});
        addArea(12, "Bath", 3, 1);
        addArea(13, "Porch", 4, 0);
        addArea(14, "Main Roof", 5, 0, {{"IsRoof", true}});
        // The three sections form a chain: each ParentID holds the OrderID of the section before
        // it, and 0 starts the chain.
        addSection(11, 1, {{"SectionType", 100}, {"OrderID", 1}, {"ParentID", 0}, {"Level", 1}, {"M1", 12.0}});
        addSection(11, 2, {{"SectionType", 101}, {"OrderID", 2}, {"ParentID", 1}, {"Level", 2}});
        addSection(11, 3, {{"SectionType", 103}, {"OrderID", 3}, {"ParentID", 2}, {"Level", 3}});
        // The payment fields are filled in so that the copy test can see them cleared; the
        // MQuantity of the next item serves the same end.
        addItem(11, {{"ItemPaid", true}, {"CheckNumber", "1234"}, {"SpentAmt", 50.0}, {"DateOfReceipt", QDate(2026, 1, 2)}});
        addItem(11, {{"MQuantity", 3.0}, {"Quantity", 5.0}});
        addItem(12);
        addItem(13);
        addSection(14, 4, {{"SectionType", 1}});
        IniDataWriteInteger(claimDir, "RoofType", RoofTypeItem(1, 14), 4);
        build();
    }
    // Returns the first node with this text, counting from 1, or 0 if there is none. After a copy
    // with the same name it therefore still finds the original when that comes first.
    int node(const char *text)
    {
        for (int n = 1; n <= tree()->NodeCount(); ++n)
            if (tree()->Text(n) == QLatin1String(text))
                return n;
        return 0;
    }
};

TEST_F(AreaOpsTest, CopyingARoomCopiesComponentsAndLineItemsWithoutPayment)
{
    standardTree();
    const int copy = CopyArea(node("Kitchen"), node("Kitchen"), false);
    ASSERT_GT(copy, 0);
    // The copy becomes the last child of the same group, after Bath, and not the direct neighbour
    // of its source.
    EXPECT_EQ(treeTexts(), QStringList({"Floor 1", ".Kitchen", ".Bath", ".Kitchen", "Porch", "Main Roof"}));
    const int newId = tree()->Data(copy)->AreaID;
    EXPECT_EQ(newId, 101);
    ASSERT_TRUE(areas->findKey({newId}));
    // The amount and the old id start afresh in the copy (500 and 7 in the source), while
    // dimensions such as the height are kept.
    EXPECT_EQ(areas->fieldByName("RCV")->asFloat(), 0);
    EXPECT_EQ(areas->fieldByName("oldaid")->asInteger(), 0);
    EXPECT_EQ(areas->fieldByName("Height")->asFloat(), 8.0);

    auto roofs = openClaimTable("Roofs.db");
    roofs->setFilter("Area = 101");
    roofs->setFiltered(true);
    // The parent checks below depend on reading the sections in OrderID order.
    roofs->setIndexName("ByOrder");
    ASSERT_EQ(roofs->recordCount(), 3);
    int parents[3], sequences[3];
    int i = 0;
    for (roofs->first(); !roofs->eof(); roofs->next(), ++i) {
        parents[i] = roofs->fieldByName("ParentID")->asInteger();
        sequences[i] = roofs->fieldByName("Sequence")->asInteger();
    }
    // The parents are still 1 and 2 although the sequences are new, so ParentID refers to the
    // order within the area and needs no renumbering.
    EXPECT_EQ(parents[1], 1);
    EXPECT_EQ(parents[2], 2);
    // Sequences 1 to 4 are taken, the last by the section of Main Roof, so a copied section needs
    // a higher one.
    EXPECT_GT(sequences[0], 4);

    auto items = openClaimTable("Repairs.db");
    items->setFilter("Area = 101");
    items->setFiltered(true);
    ASSERT_EQ(items->recordCount(), 2);
    for (items->first(); !items->eof(); items->next()) {
        EXPECT_FALSE(items->fieldByName("ItemPaid")->asBoolean());
        EXPECT_TRUE(items->fieldByName("CheckNumber")->asString().isEmpty());
        EXPECT_TRUE(items->fieldByName("DateOfReceipt")->isNull());
        EXPECT_EQ(items->fieldByName("SpentAmt")->asFloat(), 0);
        EXPECT_EQ(items->fieldByName("MQuantity")->asFloat(), 0);
    }
    // The copy's tree totals come from its copied line items.
    EXPECT_GT(tree()->Data(copy)->GetRCV(0), 0);
}

TEST_F(AreaOpsTest, RoofTypeIsCopiedForRoofsOnly)
{
    standardTree();
    // An elevation carries the IsRoof flag as well; IsElevation decides its kind, and its roof
    // type must not be copied.
    addArea(15, "North Elevation", 6, 0, {{"IsRoof", true}, {"IsElevation", true}});
    IniDataWriteInteger(claimDir, "RoofType", RoofTypeItem(1, 15), 3);
    build();
    const int roofCopy = CopyArea(node("Main Roof"), node("Main Roof"), false);
    const int roofId = tree()->Data(roofCopy)->AreaID;
    EXPECT_EQ(tree()->Data(roofCopy)->AreaKind, akRoof);
    // The default of 0 differs from the stored 4, so only a copied setting can pass.
    EXPECT_EQ(IniDataReadInteger(claimDir, "RoofType", RoofTypeItem(1, roofId), 0), 4);
    const int elevationCopy = CopyArea(node("North Elevation"), node("North Elevation"), false);
    const int elevationId = tree()->Data(elevationCopy)->AreaID;
    EXPECT_EQ(tree()->Data(elevationCopy)->AreaKind, akElevation);
    // Getting the default of -1 back shows that no setting was written for the copy, not even a
    // zero.
    EXPECT_EQ(IniDataReadInteger(claimDir, "RoofType", RoofTypeItem(1, elevationId), -1), -1);
}

TEST_F(AreaOpsTest, GroupCopyKeepsTheStructureAndNothingForAMissingArea)
{
    addArea(10, "Floor 1", 1, 0, {{"IsGroup", true}});
    addArea(11, "Kitchen", 2, 1);
    addArea(17, "Upstairs", 3, 1, {{"IsGroup", true}});
    addArea(18, "Loft", 4, 3, {{"Level", 3}});
    addArea(13, "Porch", 5, 0);
    addItem(11);
    addItem(18);
    build();
    const int copy = CopyAreaTree(node("Floor 1"), node("Floor 1"), false);
    // The five original areas fill nodes 1 to 5, so the copied group starts at 6, after Porch.
    EXPECT_EQ(copy, 6);
    EXPECT_EQ(treeTexts(), QStringList({"Floor 1", ".Kitchen", ".Upstairs", "..Loft", "Porch", "Floor 1", ".Kitchen",
                                        ".Upstairs", "..Loft"}));
    // Five areas plus the four of the group make 9; Porch is not copied. The two line items both
    // lie inside the group and double to 4.
    EXPECT_EQ(count("Areas.db"), 9);
    EXPECT_EQ(count("Repairs.db"), 4);
    // Node 0 is no area: the call returns -1 instead of throwing.
    EXPECT_EQ(CopyArea(0, 1, false), -1);
    // An empty group: the group row alone.
    const int empty = CopyArea(1, 1, false);
    EXPECT_EQ(tree()->ChildCount(empty), 0);
    EXPECT_EQ(tree()->Text(empty), QStringLiteral("Floor 1"));
}

TEST_F(AreaOpsTest, FailedCopyLeavesTheEstimateAsItWas)
{
    standardTree();
    // Breaks each kind of step once in a single copy and once in a group copy. The state is
    // recorded anew every round, so anything left behind by one round shows up in that round's own
    // checks.
    for (const char *failing : {"sections", "line items", "tree"}) {
        for (const bool group : {false, true}) {
            const QStringList texts = treeTexts();
            const int areasBefore = count("Areas.db"), roofsBefore = count("Roofs.db"), itemsBefore = count("Repairs.db");
            // Counts only the calls for the failing step, and starts from zero for every
            // combination.
            int calls = 0;
            SetAreaCopyStepHook([&](const QString &step) {
                // Within a group copy the second area fails, after the first was made.
                if (step == QLatin1String(failing) && ++calls == (group ? 2 : 1))
                    throw orv::EDatabaseError("disk full");
            });
            EXPECT_THROW(group ? CopyAreaTree(node("Floor 1"), node("Floor 1"), false)
                               : CopyArea(node("Kitchen"), node("Kitchen"), false),
                         orv::EDatabaseError)
                << failing;
            SetAreaCopyStepHook({});
            EXPECT_EQ(treeTexts(), texts) << failing << group;
            EXPECT_EQ(count("Areas.db"), areasBefore) << failing << group;
            EXPECT_EQ(count("Roofs.db"), roofsBefore) << failing << group;
            EXPECT_EQ(count("Repairs.db"), itemsBefore) << failing << group;
        }
    }
    // A failed roof copy takes its roof-type setting back.
    SetAreaCopyStepHook([](const QString &step) {
        if (step == QLatin1String("tree"))
            throw orv::EDatabaseError("disk full");
    });
    EXPECT_THROW(CopyArea(node("Main Roof"), node("Main Roof"), false), orv::EDatabaseError);
    SetAreaCopyStepHook({});
    auto ini = openClaimTable("INIData.db");
    // The one setting left is the type of Main Roof that standardTree() wrote; a second row would
    // belong to the failed copy.
    EXPECT_EQ(ini->recordCount(), 1);
    // The estimate rebuilt from the tables is the same tree.
    build();
    EXPECT_EQ(treeTexts(), QStringList({"Floor 1", ".Kitchen", ".Bath", "Porch", "Main Roof"}));
}

TEST_F(AreaOpsTest, ACopyCutShortByAKillIsTakenBackAtTheNextOpen)
{
    standardTree();
    const int areasBefore = count("Areas.db"), roofsBefore = count("Roofs.db"), itemsBefore = count("Repairs.db");
    // The claim folder as a kill would leave it at each step of a group copy: what was
    // committed by then, with the copy's journal.
    const QString snapshots = claimDir + QStringLiteral("-killed");
    QStringList taken;
    SetAreaCopyStepHook([&](const QString &step) {
        const QString folder = snapshots + QString::number(taken.size());
        QDir().mkpath(folder);
        // The journal's name starts with a dot, so on Unix it is listed only with QDir::Hidden.
        // Without it the snapshots would lack the very file the repair works from.
        for (const QString &name : QDir(claimDir).entryList(QDir::Files | QDir::Hidden))
            QFile::copy(QDir(claimDir).filePath(name), QDir(folder).filePath(name));
        // Added after the files are copied, so the list's size is the number of the next folder
        // and taken[i] names the step of folder i.
        taken << step;
    });
    CopyAreaTree(node("Floor 1"), node("Floor 1"), false);
    SetAreaCopyStepHook({});
    EXPECT_FALSE(QFileInfo::exists(QDir(claimDir).filePath(QStringLiteral(".areacopy.journal"))));
    // With the journal gone there is nothing to take back, and the repair reports 0.
    EXPECT_EQ(RepairUnfinishedAreaCopy(claimDir), 0) << "a finished copy stays";
    // Without this the loop below could pass by checking few snapshots or none.
    ASSERT_GE(taken.size(), 6);
    for (int i = 0; i < taken.size(); ++i) {
        const QString folder = snapshots + QString::number(i);
        // Each snapshot must come back to the counts from before the whole group copy, even where
        // some of its areas were already complete.
        RepairUnfinishedAreaCopy(folder);
        for (const auto &[table, before] : {std::pair{"Areas.db", areasBefore}, {"Roofs.db", roofsBefore}, {"Repairs.db", itemsBefore}}) {
            orv::db::Table t(folder, QLatin1String(table));
            t.open();
            EXPECT_EQ(t.recordCount(), before) << table << " after a kill at " << i << " (" << taken[i].toStdString() << ")";
        }
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral(".areacopy.journal"))));
    }
}

TEST_F(AreaOpsTest, DeletingAGroupDeletesEverythingInsideItPaidItemsToo)
{
    standardTree();
    const int group = node("Floor 1");
    // The paid item belongs to Kitchen, one level down, so the check has to look inside the group.
    EXPECT_TRUE(GroupHasPaidItems(group));
    EXPECT_FALSE(GroupHasPaidItems(node("Porch")));
    // The stored rows go first, while the node index still stands for the group; taking the node
    // out of the tree is a separate call.
    DeleteAreaNode(group);
    tree()->DeleteNode(group);
    EXPECT_EQ(treeTexts(), QStringList({"Porch", "Main Roof"}));
    // Of five areas the group and its two rooms go. Of four line items only Porch's stays, and of
    // four sections only Main Roof's.
    EXPECT_EQ(count("Areas.db"), 2);
    EXPECT_EQ(count("Repairs.db"), 1);
    EXPECT_EQ(count("Roofs.db"), 1);
}

TEST_F(AreaOpsTest, AreaHasPaidItems)
{
    standardTree();
    // AreaHasPaidItems takes no argument and works on the current record of areas, so the record
    // must be positioned first.
    ASSERT_TRUE(areas->findKey({11}));
    EXPECT_TRUE(AreaHasPaidItems());
    // The check leaves the line item table closed, as it found it.
    EXPECT_FALSE(repairs->active());
    // While the line items are open it does not look.
    repairs->open();
    // False here does not mean unpaid: the same room gave true a moment ago.
    EXPECT_FALSE(AreaHasPaidItems());
    repairs->close();
    ASSERT_TRUE(areas->findKey({12}));
    EXPECT_FALSE(AreaHasPaidItems());
}

TEST_F(AreaOpsTest, RecomputeAreaQuantitiesFollowsTheNewDimensions)
{
    // A 12 x 10 room, 8 high (lower perimeter 44), changed to 9 high.
    addArea(20, "Room", 1, 0,
            {{"Height", 9.0}, {"LowerPerimeter", 44.0}, {"FloorSQFT", 120.0}, {"WallSQFT", 396.0}});
    // The first rows of fields are what is stored in the line item, the last is what is expected
    // afterwards. Every item lies in the same room, so the cases differ only in their own values.
    struct Case {
        const char *what;
        int uom, scope;
        // Where raw equals dbRaw the units count as calculated and may be replaced: 44 x 8 = 352
        // becomes 44 x 9 = 396. Raw 50 against 352 counts as typed in and stays. An item 10 high
        // does not have the old height of 8, so it keeps 44 x 10 = 440.
        double height, raw, dbRaw, waste, mold;
        // The floor gives 120 plus 10 percent waste, 132, and the mold quantity of 140 comes down
        // to that. Where a quantity of 0 is expected, the item was skipped entirely.
        double newHeight, newRaw, newQuantity, newMold;
    } cases[] = {
        {"wall item at the old height follows", 3, 2, 8, 352, 352, 0, 0, 9, 396, 396, 0},
        {"wall item at 10 keeps its height", 3, 2, 10, 440, 440, 0, 0, 10, 440, 440, 0},
        {"typed raw units are untouched", 3, 2, 8, 50, 352, 0, 0, 8, 50, 0, 0},
        {"minimum charge is untouched", 3, 8, 8, 352, 352, 0, 0, 8, 352, 0, 0},
        {"floor with waste and mold", 2, 2, 8, 100, 100, 10, 140, 9, 120, 132, 132},
        {"count unit keeps its raw units", 5, 2, 8, 4, 4, 0, 0, 9, 4, 4, 0},
    };
    for (const Case &c : cases)
        addItem(20, {{"uomcode", c.uom}, {"Scope", c.scope}, {"Height", c.height}, {"RawUnits", c.raw},
                     {"DBRawUnits", c.dbRaw}, {"Waste", c.waste}, {"MQuantity", c.mold}, {"Walls", 100.0}});
    ASSERT_TRUE(areas->findKey({20}));
    // The argument is the height before the change; the new one, 9, is read from the current area
    // record.
    RecomputeAreaQuantities(8.0);
    EXPECT_FALSE(repairs->active());
    auto items = openClaimTable("Repairs.db");
    int i = 0;
    for (items->first(); !items->eof(); items->next(), ++i) {
        // Pairs rows with cases by position, so it relies on the table returning the items in the
        // order they were added.
        const Case &c = cases[i];
        EXPECT_DOUBLE_EQ(items->fieldByName("Height")->asFloat(), c.newHeight) << c.what;
        EXPECT_DOUBLE_EQ(items->fieldByName("RawUnits")->asFloat(), c.newRaw) << c.what;
        EXPECT_DOUBLE_EQ(items->fieldByName("Quantity")->asFloat(), c.newQuantity) << c.what;
        EXPECT_DOUBLE_EQ(items->fieldByName("MQuantity")->asFloat(), c.newMold) << c.what;
    }
}

TEST_F(AreaOpsTest, WasteRoundsToOnePlaceAndLowersTheMoldQuantity)
{
    addArea(20, "Room", 1, 0, {{"FloorSQFT", 123.45}});
    // Equal raw values mark the units as calculated, so the 1.0 is replaced by the floor area.
    addItem(20, {{"uomcode", 2}, {"Height", 0.0}, {"RawUnits", 1.0}, {"DBRawUnits", 1.0}, {"Waste", 10.0},
                 {"MQuantity", 140.0}, {"Walls", 100.0}});
    ASSERT_TRUE(areas->findKey({20}));
    RecomputeAreaQuantities(8.0);
    auto items = openClaimTable("Repairs.db");
    // The floor is read rounded to one place: 123.5 x 1.1 = 135.85, stored as 135.8 or 135.9.
    const double q = items->fieldByName("Quantity")->asFloat();
    // 135.85 lies 0.05 from either neighbour, and the extra 0.001 absorbs floating-point error.
    EXPECT_NEAR(q, 1.1 * 123.5, 0.051);
    // The mold quantity of 140 exceeds the new quantity and is lowered to exactly the rounded
    // value, not to 135.85.
    EXPECT_DOUBLE_EQ(items->fieldByName("MQuantity")->asFloat(), q);
}

} // namespace
