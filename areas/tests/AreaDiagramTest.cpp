// The floor plan: the lines of the worked examples in plan feet, read back from a paint
// device that records what the painter draws; then the same plan on an image and on a
// report's recorded picture.
#include "areas/AreaDiagram.h"
#include "areas/Dims.h"
#include "areas/tests/AreaFixture.h"

#include "platform/db/Field.h"
#include "printing/EstimateSections.h"
#include "platform/report/Picture.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace orv::test;

// What was drawn: straight lines and arcs (an arc is kept as its two end points).
struct Stroke {
    QPointF a, b;
    QColor colour;
    Qt::PenStyle style = Qt::SolidLine;
    qreal width = 0;
    bool arc = false;
};

class StrokeEngine : public QPaintEngine {
public:
    StrokeEngine() : QPaintEngine(AllFeatures) {}
    std::vector<Stroke> strokes;
    QPen pen;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            pen = state.pen();
    }
    using QPaintEngine::drawLines;
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            strokes.push_back({lines[i].p1(), lines[i].p2(), pen.color(), pen.style(), pen.widthF(), false});
    }
    void drawPath(const QPainterPath &path) override
    {
        if (path.elementCount() < 2 || pen.style() == Qt::NoPen)
            return;
        const QPainterPath::Element first = path.elementAt(0), last = path.elementAt(path.elementCount() - 1);
        strokes.push_back({QPointF(first.x, first.y), QPointF(last.x, last.y), pen.color(), pen.style(), pen.widthF(), true});
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (mode == PolylineMode)
            for (int i = 1; i < count; ++i)
                drawLines(std::array{QLineF(points[i - 1], points[i])}.data(), 1);
    }
    using QPaintEngine::drawPolygon;
};

class StrokeDevice : public QPaintDevice {
public:
    StrokeEngine engine;
    QPaintEngine *paintEngine() const override { return const_cast<StrokeEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight: return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
};

constexpr int kLeft = 10, kTop = 20;
const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kRed(255, 0, 0);

using Fields = std::vector<std::pair<const char *, QVariant>>;

class AreaDiagramTest : public AreaFixture {
protected:
    int nextSequence = 1;
    int nextOrder = 1;

    // A component row of area 1 in outline order.
    int row(int type, int level, const Fields &more)
    {
        const int sequence = nextSequence++;
        auto t = openClaimTable("Roofs.db");
        t->append();
        Fields fields{{"Sequence", sequence}, {"Area", 1}, {"SectionType", type}, {"Level", level}, {"OrderID", nextOrder++}};
        fields.insert(fields.end(), more.begin(), more.end());
        for (const auto &[name, value] : fields)
            t->fieldByName(QLatin1String(name))->setValue(value);
        t->post();
        return sequence;
    }
    int room(double length = 10, double width = 12) { return row(stMainArea, 1, {{"M1", length}, {"M2", width}}); }

    // The strokes of the plan in a box at (kLeft, kTop), painted with a white brush.
    std::vector<Stroke> draw(int width, int height, int selected = -1, bool colours = false)
    {
        StrokeDevice device;
        {
            QPainter p(&device);
            p.setBrush(kWhite);
            DrawAreaDiagram(claimDir, 1, selected, p, kLeft, kTop, width, height, 96, 96, 1, false, colours);
        }
        return device.engine.strokes;
    }
};

// Plan feet at a scale of 40 pixels per foot.
QPointF feet(QPointF pixel)
{
    return {(pixel.x() - kLeft) / 40.0, (pixel.y() - kTop) / 40.0};
}

bool near(QPointF a, QPointF b)
{
    return std::fabs(a.x() - b.x()) < 0.03 && std::fabs(a.y() - b.y()) < 0.03;
}

// The stroke from `a` to `b` in plan feet (either way round for arcs), or null.
const Stroke *find(const std::vector<Stroke> &strokes, QPointF a, QPointF b, bool arc = false)
{
    for (const Stroke &s : strokes) {
        if (s.arc != arc)
            continue;
        if (near(feet(s.a), a) && near(feet(s.b), b))
            return &s;
        if (arc && near(feet(s.a), b) && near(feet(s.b), a))
            return &s;
    }
    return nullptr;
}

std::string describe(const std::vector<Stroke> &strokes)
{
    std::string out;
    for (const Stroke &s : strokes) {
        const QPointF a = feet(s.a), b = feet(s.b);
        out += (s.arc ? "arc " : "line ") + std::to_string(a.x()) + "," + std::to_string(a.y()) + " - " +
               std::to_string(b.x()) + "," + std::to_string(b.y()) + " " + s.colour.name().toStdString() + "\n";
    }
    return out;
}

TEST_F(AreaDiagramTest, RoomAloneFillsTheBoxAtWholePixelsPerFoot)
{
    room();
    const auto strokes = draw(600, 400); // 50 and 40 pixels per foot: 40 for both axes
    ASSERT_EQ(strokes.size(), 4u) << describe(strokes);
    EXPECT_TRUE(find(strokes, {0, 0}, {12, 0}));
    EXPECT_TRUE(find(strokes, {12, 0}, {12, 10}));
    EXPECT_TRUE(find(strokes, {12, 10}, {0, 10}));
    EXPECT_TRUE(find(strokes, {0, 10}, {0, 0}));
    EXPECT_EQ(strokes[1].b, QPointF(kLeft + 480, kTop + 400));
}

TEST_F(AreaDiagramTest, OffsetOnTheLeftWallMovesTheRoomAndDotsTheSharedWall)
{
    room();
    row(stOffset, 2, {{"Quadrant", 1}, {"Offset", 2.0}, {"M1", 4.0}, {"M2", 6.0}});
    const auto strokes = draw(640, 400);
    EXPECT_TRUE(find(strokes, {4, 0}, {16, 0})) << describe(strokes);
    EXPECT_TRUE(find(strokes, {4, 2}, {0, 2}));
    EXPECT_TRUE(find(strokes, {0, 2}, {0, 8}));
    EXPECT_TRUE(find(strokes, {0, 8}, {4, 8}));
    const Stroke *erased = find(strokes, {4, 8}, {4, 2});
    ASSERT_TRUE(erased);
    EXPECT_EQ(erased->colour, kWhite);
    const Stroke *dotted = find(strokes, {4, 2}, {4, 8});
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->style, Qt::DotLine);
    EXPECT_EQ(dotted->width, 1);
}

struct DoorCase {
    int wall, hinged, swings;
    int width, height; // the box: 40 pixels per foot
    QPointF hinge, farEnd, leafEnd;
};

class AreaDiagramDoorTest : public AreaDiagramTest, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(AreaDiagramDoorTest, HingeLeafAndSwing)
{
    const DoorCase c = GetParam();
    room();
    row(stDoor, 2, {{"Quadrant", c.wall}, {"Offset", 2.0}, {"M1", 1.0}, {"M2", 3.0}, {"Hinged", c.hinged},
                    {"Swings", c.swings}});
    // The door's width adds to its wall's reach.
    const auto strokes = draw(c.width, c.height);
    const Stroke *erased = find(strokes, c.hinge, c.farEnd);
    ASSERT_TRUE(erased) << describe(strokes);
    EXPECT_EQ(erased->colour, kWhite);
    const Stroke *leaf = find(strokes, c.hinge, c.leafEnd);
    ASSERT_TRUE(leaf) << describe(strokes);
    EXPECT_EQ(leaf->width, 2);
    EXPECT_TRUE(find(strokes, c.leafEnd, c.farEnd, true)) << describe(strokes);
}

INSTANTIATE_TEST_SUITE_P(
    Doors, AreaDiagramDoorTest,
    ::testing::Values(DoorCase{0, 0, 0, 480, 520, {2, 3}, {5, 3}, {2, 6}},    // top wall, hinge left, swinging in
                      DoorCase{0, 0, 1, 480, 520, {2, 3}, {5, 3}, {2, 0}},    // swinging out, above the wall
                      DoorCase{0, 1, 0, 480, 520, {5, 3}, {2, 3}, {5, 6}},    // hinge at the right end
                      DoorCase{0, 1, 1, 480, 520, {5, 3}, {2, 3}, {5, 0}},
                      DoorCase{3, 1, 1, 480, 520, {5, 10}, {2, 10}, {5, 13}}, // bottom wall, R/B, out: below it
                      DoorCase{1, 0, 0, 600, 400, {3, 2}, {3, 5}, {6, 2}},    // left wall: the room moves right by 3
                      DoorCase{2, 1, 1, 600, 400, {12, 5}, {12, 2}, {15, 5}}));

TEST_F(AreaDiagramTest, BiFoldClosetLeavesTheMiddleOpenAndFoldsTowardTheRoom)
{
    room();
    // A closet 2 deep and 4 wide on the top wall at 4, with a 2-foot opening from 5 to 7.
    row(stCloset, 2, {{"Quadrant", 0}, {"Offset", 4.0}, {"M1", 2.0}, {"M2", 4.0}, {"M4", 2.0}, {"DoorType", 2}});
    const auto strokes = draw(480, 480);
    EXPECT_TRUE(find(strokes, {4, 0}, {8, 0})) << describe(strokes);
    EXPECT_TRUE(find(strokes, {8, 2}, {4, 2})); // the closet's face on the wall
    // Opening 80 pixels: quarters of 20, folds 10 pixels wide, reaching a foot into the room.
    EXPECT_TRUE(find(strokes, {5, 2}, {5.25, 3}));
    EXPECT_TRUE(find(strokes, {5.25, 3}, {5.5, 2}));
    EXPECT_TRUE(find(strokes, {6.5, 2}, {6.75, 3}));
    EXPECT_TRUE(find(strokes, {6.75, 3}, {7, 2}));
    const Stroke *face = find(strokes, {7, 2}, {5, 2});
    ASSERT_TRUE(face);
    EXPECT_EQ(face->colour, kWhite);
}

TEST_F(AreaDiagramTest, SlidingClosetDrawsTwoOverlappingPanels)
{
    room();
    row(stCloset, 2, {{"Quadrant", 0}, {"Offset", 4.0}, {"M1", 2.0}, {"M2", 4.0}, {"M4", 2.0}, {"DoorType", 1}});
    const auto strokes = draw(480, 480);
    // First panel from 5 to 6.2 between the face (y 2) and half a foot into the closet.
    EXPECT_TRUE(find(strokes, {5, 1.5}, {6.2, 1.5})) << describe(strokes);
    EXPECT_TRUE(find(strokes, {6.2, 2}, {5, 2}));
    // Second from 5.8 to 7, half a foot into the room.
    EXPECT_TRUE(find(strokes, {5.8, 2}, {7, 2}));
    EXPECT_TRUE(find(strokes, {7, 2.5}, {5.8, 2.5}));
    EXPECT_FALSE(std::any_of(strokes.begin(), strokes.end(), [](const Stroke &s) { return s.arc; }));
}

TEST_F(AreaDiagramTest, StandardClosetDoorSwingsIntoTheCloset)
{
    room();
    row(stCloset, 2, {{"Quadrant", 0}, {"Offset", 4.0}, {"M1", 2.0}, {"M2", 4.0}, {"M4", 2.0}, {"DoorType", 0},
                      {"Hinged", 0}, {"Swings", 0}});
    const auto strokes = draw(480, 480);
    EXPECT_TRUE(find(strokes, {5, 2}, {5, 0})) << describe(strokes); // the leaf, up into the closet
    EXPECT_TRUE(find(strokes, {5, 0}, {7, 2}, true));
}

TEST_F(AreaDiagramTest, ReachOfWindowsDoorsAndComponentsOfOffsets)
{
    room();
    row(stWindow, 2, {{"Quadrant", 0}, {"Offset", 1.0}, {"M1", 1.0}, {"M2", 3.0}});
    // A window adds half a foot above the top wall: the room starts at y 0.5.
    auto strokes = draw(480, 420);
    EXPECT_TRUE(find(strokes, {0, 0.5}, {12, 0.5})) << describe(strokes);
    EXPECT_TRUE(find(strokes, {1, 0}, {4, 0})); // the window across the wall line
    EXPECT_TRUE(find(strokes, {4, 1}, {1, 1}));

    // A closet standing in an offset widens a margin on all four sides.
    row(stOffset, 2, {{"Quadrant", 2}, {"Offset", 2.0}, {"M1", 3.0}, {"M2", 4.0}});
    row(stCloset, 3, {{"Quadrant", 2}, {"Offset", 1.0}, {"M1", 1.0}, {"M2", 2.0}, {"M4", 1.0}, {"DoorType", 9}});
    // Extents: 1 + 12 + 3 + 1 = 17 across, 1 + 10 + 0.5 + 1 = 12.5 down.
    strokes = draw(680, 500);
    EXPECT_TRUE(find(strokes, {1, 1.5}, {13, 1.5})) << describe(strokes);
    // The closet stands on the offset's right wall (x 16) from y 1.5 + 2 + 1 to + 2.
    EXPECT_TRUE(find(strokes, {16, 4.5}, {17, 4.5}));
    EXPECT_TRUE(find(strokes, {17, 6.5}, {16, 6.5}));
}

TEST_F(AreaDiagramTest, WingsAndColumns)
{
    room();
    row(stWing, 2, {{"Quadrant", 0}, {"Offset", 2.0}, {"M1", 3.0}, {"M3", 0.0}});                 // a wing of no width
    row(stWing, 2, {{"Quadrant", 1}, {"Offset", 4.0}, {"M1", 1.0}, {"M3", 1.0}, {"M4", 5.0}}); // a free column
    const auto strokes = draw(480, 400);
    // One pixel wide, three feet down from the top wall.
    EXPECT_TRUE(find(strokes, {2, 0}, {2.025, 0})) << describe(strokes);
    EXPECT_TRUE(find(strokes, {2.025, 3}, {2, 3}));
    EXPECT_TRUE(find(strokes, {5, 4}, {6, 4}));
    EXPECT_TRUE(find(strokes, {6, 5}, {5, 5}));
}

// Rows the plan cannot place draw nothing; the room's four sides stay alone.
struct NothingCase {
    const char *what;
    int type, level;
    Fields fields;
};

class AreaDiagramNothingTest : public AreaDiagramTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(AreaDiagramNothingTest, OnlyTheRoomIsDrawn)
{
    const NothingCase c = GetParam();
    room();
    row(c.type, c.level, c.fields);
    const auto strokes = draw(480, 400);
    EXPECT_EQ(strokes.size(), 4u) << c.what << "\n" << describe(strokes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaDiagramNothingTest,
    ::testing::Values(
        NothingCase{"level 3 without a host", stWindow, 3, {{"Quadrant", 0}, {"M2", 2.0}}},
        NothingCase{"wall outside 0..3", stWindow, 2, {{"Quadrant", 4}, {"M2", 2.0}}},
        NothingCase{"hinge value 2", stDoor, 2, {{"Quadrant", 0}, {"M2", 0.0}, {"Hinged", 2}, {"Swings", 0}}},
        NothingCase{"swing value -1", stDoor, 2, {{"Quadrant", 0}, {"M2", 0.0}, {"Hinged", 0}, {"Swings", -1}}},
        NothingCase{"custom", stCustom, 2, {{"M1", 40.0}}}));

TEST_F(AreaDiagramTest, HostWithAWallOutsideTheRangePlacesNothing)
{
    room();
    row(stOffset, 2, {{"Quadrant", 5}, {"M1", 2.0}, {"M2", 3.0}});
    row(stWindow, 3, {{"Quadrant", 0}, {"M2", 1.0}});
    EXPECT_EQ(draw(480, 400).size(), 4u);
}

TEST_F(AreaDiagramTest, TooSmallBoxCollapsesOntoItsCorner)
{
    room();
    for (const Stroke &s : draw(6, 5)) {
        EXPECT_EQ(s.a, QPointF(kLeft, kTop));
        EXPECT_EQ(s.b, QPointF(kLeft, kTop));
    }
}

TEST_F(AreaDiagramTest, NoExtentDrawsNothing)
{
    row(stCustom, 2, {{"M1", 5.0}});
    EXPECT_TRUE(draw(480, 400).empty());
}

TEST_F(AreaDiagramTest, ColoursByTypeAndTheSelectedComponentInRed)
{
    const int main = room();
    const int window = row(stWindow, 2, {{"Quadrant", 0}, {"Offset", 1.0}, {"M2", 3.0}});
    const int wing = row(stWing, 2, {{"Quadrant", 1}, {"Offset", 1.0}, {"M1", 1.0}, {"M3", 1.0}});
    auto colourOf = [](const std::vector<Stroke> &strokes, size_t index) { return strokes.at(index).colour; };
    auto strokes = draw(480, 420, wing, true);
    EXPECT_EQ(colourOf(strokes, 0), kBlack);
    EXPECT_EQ(colourOf(strokes, 4), QColor(0, 128, 128));
    EXPECT_EQ(colourOf(strokes, 8), kRed);
    // The main area is never red; without colours everything is black.
    strokes = draw(480, 420, main, true);
    EXPECT_EQ(colourOf(strokes, 0), kBlack);
    EXPECT_EQ(colourOf(strokes, 8), QColor(128, 0, 0));
    strokes = draw(480, 420, window, false);
    EXPECT_TRUE(std::all_of(strokes.begin(), strokes.end(), [](const Stroke &s) { return s.colour == kBlack; }));
}

TEST_F(AreaDiagramTest, WindowsAndDoorsOfQuantityAboveOneRefuseThePlan)
{
    room();
    row(stWindow, 2, {{"M1", 1.0}});
    EXPECT_TRUE(CanDrawAreaDiagram(claimDir, 1));
    const int door = row(stDoor, 2, {{"M1", 2.0}});
    EXPECT_FALSE(CanDrawAreaDiagram(claimDir, 1));
    EXPECT_TRUE(CanDrawAreaDiagram(claimDir, 2)); // another area
    auto roofs = openClaimTable("Roofs.db");
    ASSERT_TRUE(roofs->findKey({door}));
    roofs->edit();
    roofs->fieldByName("M1")->setAsFloat(1);
    roofs->post();
    EXPECT_TRUE(CanDrawAreaDiagram(claimDir, 1));
}

TEST_F(AreaDiagramTest, OnAnImageWithTheBackgroundCleared)
{
    room();
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::green);
    {
        QPainter p(&image);
        p.setBrush(kWhite);
        DrawAreaDiagram(claimDir, 1, -1, p, 30, 30, 600, 400, 96, 96, 1, true, true);
    }
    EXPECT_EQ(image.pixelColor(30 + 240, 30), kBlack);       // the top wall
    EXPECT_EQ(image.pixelColor(30 + 480, 30 + 200), kBlack); // the right wall
    EXPECT_EQ(image.pixelColor(30 + 240, 30 + 200), kWhite); // inside, cleared
    EXPECT_EQ(image.pixelColor(30 + 599, 30 + 399), kWhite); // the box's last pixel
    EXPECT_EQ(image.pixelColor(30 + 600, 30 + 400), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::green));
}

TEST_F(AreaDiagramTest, OnARecordedReportPicture)
{
    room();
    row(stDoor, 2, {{"Quadrant", 0}, {"Offset", 2.0}, {"M1", 1.0}, {"M2", 3.0}});
    orv::report::PictureRecorder recorder(QSizeF(5, 5.5), 96);
    {
        QPainter p(&recorder);
        DrawAreaDiagram(claimDir, 1, -1, p, 0, 0, 480, 520, 96, 96, 1, false, false);
    }
    const auto &commands = recorder.picture().drawing().commands;
    int lines = 0, curves = 0;
    bool rightWall = false;
    for (const auto &c : commands) {
        if (c.op == orv::report::Op::Line) {
            ++lines;
            // The room's right wall, in ten-thousandths of an inch: 480 pixels at 96 per
            // inch across, from 3 feet (120 pixels) down.
            rightWall = rightWall || (c.v[0] == 50000 && c.v[1] == 12500 && c.v[2] == 50000);
        }
        if (c.op == orv::report::Op::Polyline || c.op == orv::report::Op::Arc)
            ++curves;
    }
    EXPECT_EQ(lines, 4 + 2); // the room, the erased wall and the leaf
    EXPECT_EQ(curves, 1);
    EXPECT_TRUE(rightWall);
}

TEST_F(AreaDiagramTest, RegisteredAsTheEstimateReportsFloorPlan)
{
    room();
    row(stDoor, 2, {{"Quadrant", 0}, {"Offset", 2.0}, {"M1", 1.0}, {"M2", 3.0}});
    AreaDiagramDrawer() = nullptr;
    RegisterAreaDiagramPrinting();
    ASSERT_TRUE(AreaDiagramDrawer());
    StrokeDevice device;
    {
        QPainter p(&device);
        p.setBrush(kWhite);
        AreaDiagramDrawer()(claimDir, 1, -1, p, kLeft, kTop, 400, 480, 96, 96, 1, false, false);
    }
    AreaDiagramDrawer() = nullptr;
    EXPECT_EQ(describe(device.engine.strokes), describe(draw(400, 480)));
    EXPECT_FALSE(device.engine.strokes.empty());
}

} // namespace
