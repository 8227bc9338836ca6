#pragma once
// The area fixture's estimate priced through the estimating environment from a test cost
// database ("Test Building" with the GMT "Prices", which the test makes): the screens over
// catalogue items and line items start from here.
#include "areas/tests/AreaFixture.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/Schemas.h"
#include "platform/db/Field.h"

#include <QObject>

#include <array>
#include <memory>

namespace orv::test {

class PricedEstimateFixture : public AreaFixture {
protected:
    QObject owner;
    std::unique_ptr<TKVWDBRegistry> registry;
    // The environment's own tables, given back before it shuts down.
    std::array<orv::db::Table *, 2> environmentTables{};

    void SetUp() override
    {
        AreaFixture::SetUp();
        for (const char *name : {"Deps.db", "Subest.db"}) {
            orv::db::Table t(claimDir, name);
            MakeClaimTable(t, true);
        }
    }
    // Once the test database exists: the registry over the data root, the environment on
    // the fixture's estimate and line items, and the estimate priced from the database at
    // factors of 100 with the labour burden.
    void startPricedEstimate()
    {
        registry = std::make_unique<TKVWDBRegistry>(root.path(), QString(), QString(), QString(), QString());
        DBRegistry = registry.get();
        KVWSetupPropertyEnvironment(&owner);
        RegisterEstimatingServices();
        environmentTables = {EstimateTable, RepairsTable};
        EstimateTable = estimate.get();
        RepairsTable = repairs.get();
        estimate->edit();
        estimate->fieldByName("DatabaseName")->setAsString("Test Building");
        estimate->fieldByName("GMTName")->setAsString("Prices");
        for (const char *factor : {"LFMaterial", "LFEquipment", "LFLabor"})
            estimate->fieldByName(factor)->setValue(100.0);
        estimate->fieldByName("IncludeBurden")->setValue(true);
        estimate->post();
    }
    void TearDown() override
    {
        EstimateTable = environmentTables[0];
        RepairsTable = environmentTables[1];
        KVWShutDownPropertyEnvironment();
        EstimateTable = estimate.get();
        RepairsTable = repairs.get();
        DBRegistry = nullptr;
        AreaFixture::TearDown();
    }
};

} // namespace orv::test
