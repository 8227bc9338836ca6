#pragma once
// A claim with one building estimate, three areas (a group "Floor 1" holding "Kitchen" and
// "Bath") and a small cost database loaded into the item tree, for the screens that work
// on catalogue items and the estimate's line items.
#include "areas/tests/PricedEstimateFixture.h"
#include "controls/ModalRunner.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

namespace lineitems_test {

using namespace orv::test;

// "Drywall" (wall square feet, scopes 1, 2, 3, 5 and 8), "Patch" (each, scopes 2 and 3)
// under the heading "WALLS"; "Door" (each, scope 2) under "DOORS".
constexpr int kDrywall = 11, kPatch = 12, kDoor = 21;
constexpr int kFloor = 10, kKitchen = 11, kBath = 12;

class LineItemsClaim : public PricedEstimateFixture {
protected:
    orv::ScopedMessageRecorder messages;

    void SetUp() override
    {
        PricedEstimateFixture::SetUp();
        const std::vector<RepRow> reps = {
            {1, 1, 1, 0, "WALLS", 7, 0, 0, "WALLS"},
            {2, kDrywall, 2, 1, "Drywall", 3, 0b100101110, 0, QString(), 1},
            {3, kPatch, 3, kDrywall, "Patch", 7, 0b1100, 0x81},
            {4, 2, 1, 0, "DOORS", 7, 0, 0, "DOORS"},
            {5, kDoor, 2, 2, "Door", 7, 0b100},
        };
        const std::vector<ItemRow> items = {
            {kDrywall, 1, 0, 0, 0.01, "LAB1"},
            {kDrywall, 2, 1.00, 0.10, 0.02, "LAB1", false, false, false, 4, 3, 1, 0.10},
            {kDrywall, 3, 1.00, 0, 0.03, "LAB1"},
            {kDrywall, 5, 0.50, 0, 0, "LAB1"},
            {kDrywall, 8, 50.00, 0, 0, "LAB1"},
            {kPatch, 2, 5, 0, 0.2, "LAB1"},
            {kPatch, 3, 5, 0, 0.3, "LAB1"},
            {kDoor, 2, 120, 0, 1, "LAB1"},
        };
        makeCostDatabase(root.path(), "db.1", "Test Building", reps, items, {{"LAB1", 40, 30}}, "Prices");
        startPricedEstimate();
        addArea(kFloor, "Floor 1", 1, 0, {{"IsGroup", true}});
        addArea(kKitchen, "Kitchen", 2, 1,
                {{"Height", 8.0}, {"WallSQFT", 320.0}, {"FloorSQFT", 144.0}, {"LowerPerimeter", 40.0}});
        addArea(kBath, "Bath", 3, 1, {{"Height", 8.0}, {"WallSQFT", 200.0}});
        ASSERT_TRUE(DBRegistry->Select(QStringLiteral("Test Building"), QStringLiteral("Prices")));
        LoadDatabase(true);
    }
    void TearDown() override
    {
        orv::controls::SetModalRunner({});
        PricedEstimateFixture::TearDown();
    }

    static TDBRepair *node(int unique)
    {
        int index = 0;
        return FindDBRepair(unique, 0, index);
    }
    void goToArea(int id) { ASSERT_TRUE(areas->locate(QStringLiteral("UniqueTransaction"), {id})); }
};

} // namespace lineitems_test
