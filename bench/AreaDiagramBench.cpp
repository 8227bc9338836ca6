// The floor plan of a room with 60 components, painted as the entry screen paints it: the
// component table opened, read and closed on every paint. And the check "Draw Area" makes
// before it draws.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "areas/AreaDiagram.h"
#include "areas/Dims.h"
#include "foundation/Schemas.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

// Times DrawAreaDiagram and CanDrawAreaDiagram against one Roofs.db in a temporary folder. Both
// benchmarks get that folder from room(), which fills the table on its first call, ahead of the
// timed loop. They hand on the folder path and the area number, not an open table, so opening and
// reading it falls inside the measured time.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kArea = 1;
constexpr int kComponents = 60;

struct Room {
    QTemporaryDir dir;
    Room()
    {
        orv::db::Table roofs(dir.path(), QStringLiteral("Roofs.db"));
        MakeClaimTable(roofs, true);
        roofs.open();
        auto add = [&roofs](int sequence, int type, int level, int wall, double offset, double m1, double m2) {
            roofs.append();
            auto set = [&roofs](const char *name, const QVariant &v) { roofs.fieldByName(QLatin1String(name))->setValue(v); };
            set("Sequence", sequence);
            set("OrderID", sequence);
            set("Area", kArea);
            set("SectionType", type);
            set("Level", level);
            set("Quadrant", wall);
            set("Offset", offset);
            set("M1", m1);
            set("M2", m2);
            set("M3", 1.0);
            set("M4", 1.0);
            set("DoorType", sequence % 3);
            set("Hinged", sequence % 2);
            set("Swings", (sequence / 2) % 2);
            roofs.post();
        };
        add(1, stMainArea, 1, 0, 0, 30, 40);
        const int types[] = {stOffset, stCloset, stWindow, stDoor, stOpening, stWing};
        // The type follows n % 6 and the wall n % 4. Component 8 is a stWindow on wall 0 with
        // Offset 8, Level 3, M1 1 and M2 3; component 12 is a multiple of 4 too but stays on Level
        // 2, being a stOffset.
        for (int n = 2; n <= kComponents; ++n) {
            const int type = types[n % 6];
            add(n, type, type == stOffset ? 2 : 2 + (n % 4 == 0), n % 4, n % 20, type == stWindow || type == stDoor ? 1 : 3,
                3);
        }
    }
};

Room &room()
{
    // The benchmark library may call a function several times to settle its iteration count; the
    // static keeps one table for all those calls.
    static Room r;
    return r;
}

void BM_PaintPlan(benchmark::State &state)
{
    Room &r = room();
    QImage image(640, 480, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        p.setBrush(Qt::white);
        DrawAreaDiagram(r.dir.path(), kArea, 7, p, 30, 30, 609, 449, 96, 96, 1, true, true);
    }
}
BENCHMARK(BM_PaintPlan)->Unit(benchmark::kMillisecond);

void BM_CanDraw(benchmark::State &state)
{
    Room &r = room();
    for (auto _ : state)
        benchmark::DoNotOptimize(CanDrawAreaDiagram(r.dir.path(), kArea));
}
BENCHMARK(BM_CanDraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Painting on a QImage needs no widgets, so a QGuiApplication is enough.
    return runQtBenchmarks<QGuiApplication>(argc, argv);
}
