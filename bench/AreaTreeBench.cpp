// The area tree over the estimate of the retotal benchmark (5,000 line items in 200
// areas), with one more room of 500 line items and 20 components:
// - the area tree screen made and shown from the claim view, and closed;
// - copying that room (its row, components and line items);
// - deleting a group of 20 areas holding 2,000 line items;
// - the line items of that room brought up to date after its height changed.

#include "QtBenchMain.h"

#include "LargeEstimate.h"

#include "appcore/Edition.h"
#include "estimate/AreaTable.h"
#include "foundation/HigherServices.h"
#include "foundation/TemplateTables.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "scope/AreaOps.h"
#include "scope/PFScope.h"

#include <QApplication>

// Times four area operations on one shared claim, which areaBench() sets up on first use and keeps
// until the program ends. The setup fills the tables, points RepairsTable at its own table and
// builds the totals, whose tree gives the node numbers that the copy and delete benchmarks work
// with. Those two leave the tree as they found it, by deleting what they added, so the order of
// the benchmarks matters little. Each benchmark that needs AreaTable sets it before its loop and
// clears it afterwards, and messages recorded on the way turn the run into an error.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace bench;

constexpr int kRoom = 5000;        // the room of 500 line items
constexpr int kRoomItems = 500;
constexpr int kRoomComponents = 20;
constexpr int kGroupAreas = 20;
constexpr int kGroupItems = 2000;

// Nothing may wait for an answer: what would have been shown is reported as the error.
orv::RecordingMessageService *installRecorder()
{
    auto recorder = std::make_unique<orv::RecordingMessageService>();
    orv::RecordingMessageService *r = recorder.get();
    // The service takes ownership here; the raw pointer kept by the caller is good only as long as
    // this recorder stays installed.
    orv::setMessageService(std::move(recorder));
    return r;
}

void reportShown(benchmark::State &state, orv::RecordingMessageService *messages)
{
    if (!messages->texts().isEmpty())
        state.SkipWithError(messages->texts().join(QStringLiteral(" | ")).toStdString().c_str());
}

struct AreaBench {
    // Members are initialised in the order declared, so the recorder is in place before
    // largeEstimate() runs and catches messages from that step as well.
    orv::RecordingMessageService *messages = installRecorder();
    LargeEstimate &e = largeEstimate();
    TAreaTable areas;
    orv::db::Table repairs;
    // Ids for added groups lie above kRoom and below the 10000 at which the area id counter
    // starts. A group takes 21 of them, so there is room for 190 groups.
    int nextId = 6000;

    AreaBench()
    {
        e.repairs.close(); // the tables are filled exclusively
        placeInDataRoot(e);
        for (const char *t : {"Roofs.db", "Autoincs.db", "INIData.db"})
            makeTable(e.claimDir, t);
        orv::bench::fill(e.claimDir, "Autoincs.db", 1, [](orv::db::Table &t, int) {
            set(t, "Auto3", 10000); // area ids
            set(t, "Auto6", 10000); // component keys
        });
        orv::bench::fill(e.claimDir, "Areas.db", 1, [](orv::db::Table &t, int) {
            set(t, "UniqueTransaction", kRoom);
            set(t, "OrderID", 201);
            set(t, "EstimateID", 1);
            set(t, "Description", QStringLiteral("Great room"));
            set(t, "Height", 8.0);
            set(t, "LowerPerimeter", 60.0);
            set(t, "WallSQFT", 480.0);
            set(t, "FloorSQFT", 200.0);
        });
        // The first row is the parent; the other 19 name it through ParentID 1, which is its
        // Sequence and its OrderID.
        orv::bench::fill(e.claimDir, "Roofs.db", kRoomComponents, [](orv::db::Table &t, int i) {
            set(t, "Sequence", i + 1);
            set(t, "Area", kRoom);
            set(t, "SectionType", i == 0 ? 100 : 103);
            set(t, "OrderID", i + 1);
            set(t, "ParentID", i == 0 ? 0 : 1);
            set(t, "M1", 1.0);
        });
        // Every third item gets uomcode 3, which makes 167 of the 500; the other 333 get 2. The
        // ids run from 20000 to 20499, clear of the group items that start at 30000.
        orv::bench::fill(e.claimDir, "Repairs.db", kRoomItems, [](orv::db::Table &t, int i) {
            set(t, "Unique", 20000 + i);
            set(t, "Area", kRoom);
            set(t, "Scope", 2);
            set(t, "OrderPicked", i);
            set(t, "uomcode", i % 3 == 0 ? 3 : 2);
            set(t, "Height", 8.0);
            set(t, "Walls", 100.0);
            set(t, "RawUnits", 1.0);
            set(t, "DBRawUnits", 1.0);
            set(t, "Mat_RCV", 10.0);
            set(t, "UCMaterial", 2.5);
        });
        areas.setDatabaseName(e.claimDir);
        areas.setTableName(QStringLiteral("Areas.db"));
        areas.open();
        repairs.setDatabaseName(e.claimDir);
        repairs.setTableName(QStringLiteral("Repairs.db"));
        RepairsTable = &repairs;
        // Built last, so that the tree includes the room added above.
        e.totals->Build(e.claimDir);
    }

    // Walks the tree from node 1, the lowest number, so 0 can stand for an area that is not there.
    // Callers look the node up afresh instead of keeping it, since a rebuild or a deletion can
    // change the numbering.
    int nodeOf(int areaId) const
    {
        const TAreaTree *tree = e.totals->Tree();
        for (int n = 1; n <= tree->NodeCount(); ++n)
            if (tree->Data(n)->AreaID == areaId)
                return n;
        return 0;
    }

    // A group of 20 areas with 2,000 line items, at the end of the tree.
    int addGroup()
    {
        // The first call gives the group id 6000 and its areas 6001 to 6020, and leaves nextId at
        // 6021.
        const int group = nextId++;
        const int first = nextId;
        nextId += kGroupAreas;
        // Areas name their parent by its OrderID, not by its id. With 201 nodes in the tree the
        // group gets OrderID 202, and its areas get 203 to 222 with ParentID 202.
        const int order = e.totals->Tree()->NodeCount() + 1;
        // Closed for the fill, which needs the table to itself, and opened again before the totals
        // are rebuilt.
        areas.close();
        orv::bench::fill(e.claimDir, "Areas.db", kGroupAreas + 1, [&](orv::db::Table &t, int i) {
            set(t, "UniqueTransaction", i == 0 ? group : first + i - 1);
            set(t, "OrderID", order + i);
            set(t, "ParentID", i == 0 ? 0 : order);
            set(t, "IsGroup", i == 0);
            set(t, "EstimateID", 1);
        });
        // Each of the 20 areas gets 100 items, dealt out in turn. The ids 30000 to 31999 are the
        // same on every call, so a group should be deleted before the next is added.
        orv::bench::fill(e.claimDir, "Repairs.db", kGroupItems, [&](orv::db::Table &t, int i) {
            set(t, "Unique", 30000 + i);
            set(t, "Area", first + i % kGroupAreas);
            set(t, "Scope", 2);
            set(t, "OrderPicked", i);
            set(t, "Mat_RCV", 10.0);
        });
        areas.open();
        e.totals->Build(e.claimDir);
        return nodeOf(group);
    }
};

AreaBench &areaBench()
{
    static AreaBench b;
    return b;
}

void BM_AreaTreeShown(benchmark::State &state)
{
    AreaBench &b = areaBench();
    for (auto _ : state) {
        AreaTable = nullptr;
        std::unique_ptr<TPFScope> form(TPFScope::CreateForEstimate(nullptr, 1, b.e.claimDir));
        form->show();
        // Handles the events that showing the form has queued, so their cost is part of the
        // measured time.
        QApplication::processEvents();
        if (form->Tree()->parentWidget() != form->TreePanel)
            state.SkipWithError("the tree was not shown");
        form->FormClose();
    }
    reportShown(state, b.messages);
}
BENCHMARK(BM_AreaTreeShown)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CopyRoom(benchmark::State &state)
{
    AreaBench &b = areaBench();
    AreaTable = &b.areas;
    for (auto _ : state) {
        int copy = -1;
        try {
            copy = CopyArea(b.nodeOf(kRoom), b.nodeOf(kRoom), false);
        } catch (const std::exception &) {
            reportShown(state, b.messages);
            break;
        }
        // Removing the copy is not timed; it brings the room count back, so every pass copies from
        // a tree of the same size.
        state.PauseTiming();
        if (copy < 0)
            state.SkipWithError("nothing was copied");
        DeleteAreaNode(copy);
        b.e.totals->Tree()->DeleteNode(copy);
        state.ResumeTiming();
    }
    AreaTable = nullptr;
    reportShown(state, b.messages);
}
BENCHMARK(BM_CopyRoom)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteGroup(benchmark::State &state)
{
    AreaBench &b = areaBench();
    AreaTable = &b.areas;
    for (auto _ : state) {
        // Deleting uses the group up, so each pass needs a new one, made with the clock stopped.
        state.PauseTiming();
        const int group = b.addGroup();
        state.ResumeTiming();
        DeleteAreaNode(group);
        b.e.totals->Tree()->DeleteNode(group);
    }
    AreaTable = nullptr;
    reportShown(state, b.messages);
}
BENCHMARK(BM_DeleteGroup)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RecomputeAreaQuantities(benchmark::State &state)
{
    AreaBench &b = areaBench();
    AreaTable = &b.areas;
    // Matches the Height the room was created with.
    double height = 8;
    for (auto _ : state) {
        state.PauseTiming();
        b.areas.findKey({kRoom});
        b.areas.edit();
        const double old = height;
        // Switching between 8 and 9 makes every pass a real change: the first stores 9 and passes
        // 8 as the old height, the second stores 8 and passes 9.
        height = height == 8 ? 9 : 8;
        set(b.areas, "Height", height);
        b.areas.post();
        state.ResumeTiming();
        RecomputeAreaQuantities(old);
    }
    AreaTable = nullptr;
    reportShown(state, b.messages);
}
// An even number of passes leaves the room at 8 again, which is where the function starts if it is
// run once more.
BENCHMARK(BM_RecomputeAreaQuantities)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
