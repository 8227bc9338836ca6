// Drawings on a report page, checked on the recorded page commands.

#include "sketch/KRReportDraw.h"

#include "platform/report/ReportCanvas.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv::sketch {
namespace {

using namespace orv::report;

// The list owns the object; the returned reference lets a test set further fields in the same
// statement. Points left out are (0, 0), which is not negative, so they do not exclude the object
// from drawing.
TKRDrawObject &Add(TKRObjectList &list, int type, QPointF p1, QPointF p2, QPointF p3 = {}, QPointF p4 = {})
{
    list.push_back(TKRDrawObject::Create(type));
    TKRDrawObject &o = *list.back();
    o.RealPts = {p1, p2, p3, p4};
    o.PenColor = clBlack;
    o.BrushStyle = bsClear;
    o.Font.Size = 8;
    return o;
}

// Runs one page whose body draws `objects` into the square of side 7.5 at (0.5, 1).
PageStore Record(const TKRObjectList &objects, int virtualSize, bool stretch,
                 const std::function<void(ReportCanvas &)> &before = {},
                 const std::function<void(ReportCanvas &)> &after = {})
{
    ReportCanvas report;
    report.setPageSize(QSizeF(8.5, 11));
    // The callback runs inside execute(), while the objects and hooks captured by reference still
    // exist. The hooks run on the same canvas directly before and after the drawing.
    report.onPrint = [&](ReportCanvas &r) {
        if (before)
            before(r);
        // The box is 7.5 wide and 9 high, and the drawing takes a square of the shorter side, so
        // both axes share one scale.
        StretchDrawToReport(objects, virtualSize, stretch, r, 0.5, 1, 7.5, 9);
        if (after)
            after(r);
    };
    report.execute();
    return report.takePageStore();
}

std::vector<Command> Commands(const PageStore &store, Op op)
{
    // Copies the matching commands of the first page in recorded order; at() throws if no page was
    // made.
    std::vector<Command> out;
    for (const Command &c : store.pages.at(0).drawing.commands)
        if (c.op == op)
            out.push_back(c);
    return out;
}

QStringList Texts(const PageStore &store)
{
    QStringList out;
    // A text command holds no string: its third value is an index into the page's text table.
    for (const Command &c : Commands(store, Op::Text))
        out << store.pages[0].drawing.texts[c.v[2]];
    return out;
}

double In(Coord v)
{
    return toInches(v);
}

TEST(StretchDrawToReport, UnstretchedCanvasFillsTheSquareWhateverTheContent)
{
    TKRObjectList list;
    Add(list, otLine, {100, 200}, {300, 200});
    const PageStore store = Record(list, 1200, false);
    const auto lines = Commands(store, Op::Line);
    ASSERT_EQ(lines.size(), 1u);
    // One unit is 7.5 / 1200 = 0.00625 inches, so x = 100 lands at 0.5 + 0.625 = 1.125 and y = 200
    // at 1 + 1.25 = 2.25. The extent of the line plays no part.
    const double K = 7.5 / 1200;
    EXPECT_NEAR(In(lines[0].v[0]), 0.5 + 100 * K, 1e-3);
    EXPECT_NEAR(In(lines[0].v[1]), 1 + 200 * K, 1e-3);
    EXPECT_NEAR(In(lines[0].v[2]), 0.5 + 300 * K, 1e-3);
}

TEST(StretchDrawToReport, StretchedSquareFitsTheContentWithItsMargin)
{
    TKRObjectList list;
    Add(list, otRect, {0, 0}, {100, 40});
    const PageStore store = Record(list, 1200, true);
    const auto rects = Commands(store, Op::Rect);
    ASSERT_EQ(rects.size(), 1u);
    // The wider side, 100, sets the square, with 25 units added at both ends. The scale is 0.05,
    // so the rectangle spans 1.75 to 6.75 across and 2.25 to 4.25 down.
    const double K = 7.5 / 150; // OX = OY = -25, D = 100 + 50
    EXPECT_NEAR(In(rects[0].v[0]), 0.5 + 25 * K, 1e-3);
    EXPECT_NEAR(In(rects[0].v[1]), 1 + 25 * K, 1e-3);
    EXPECT_NEAR(In(rects[0].v[2]), 0.5 + 125 * K, 1e-3);
    EXPECT_NEAR(In(rects[0].v[3]), 1 + 65 * K, 1e-3);
}

TEST(StretchDrawToReport, AnObjectWithANegativeCoordinateIsNeitherMeasuredNorDrawn)
{
    TKRObjectList list;
    Add(list, otRect, {0, 0}, {100, 40});
    // The negative value sits in the third point, while the first two are valid and far away. If
    // the ellipse were measured, the extent would reach 900 and the rectangle would shrink.
    Add(list, otEllipse, {500, 500}, {900, 900}, {-1, 0});
    const PageStore store = Record(list, 1200, true);
    EXPECT_TRUE(Commands(store, Op::Ellipse).empty());
    const auto rects = Commands(store, Op::Rect);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(In(rects[0].v[2]), 0.5 + 125 * 7.5 / 150, 1e-3); // the extent ignores the ellipse
}

TEST(StretchDrawToReport, AThickLineIsTenDevicePixelsWide)
{
    TKRObjectList list;
    Add(list, otLine, {10, 10}, {20, 10}).Thick = true;
    const PageStore store = Record(list, 1200, false);
    const auto pens = Commands(store, Op::Pen);
    ASSERT_FALSE(pens.empty());
    bool thick = false;
    // The second value of a pen command is its width. Any pen may match, since the page can record
    // others besides the one for this line.
    for (const Command &p : pens)
        thick = thick || std::abs(In(p.v[1]) - 10.0 / kDeviceResolution) < 1e-4;
    EXPECT_TRUE(thick);
}

// The two cases use the same segment with its ends swapped, so only the drawing direction can
// change the side of the label.
struct LabelSideCase {
    const char *name;
    QPointF from, to;
    int lineMode;
    bool above; // the label's base line lies above the drawn line
};

class DimensionLabelSide : public ::testing::TestWithParam<LabelSideCase> {};

TEST_P(DimensionLabelSide, FollowsTheDrawingDirection)
{
    const LabelSideCase &c = GetParam();
    TKRObjectList list;
    Add(list, otLine, c.from, c.to).LineMode = c.lineMode;
    const PageStore store = Record(list, 1200, false);
    const auto texts = Commands(store, Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    // The line lies at 1 + 600 x 0.00625 = 4.75 inches. Page y grows downwards, so a label above
    // it has the smaller value.
    const double lineY = 1 + c.from.y() * 7.5 / 1200;
    if (c.above)
        EXPECT_LT(In(texts[0].v[1]), lineY);
    else
        EXPECT_GT(In(texts[0].v[1]), lineY);
    // The horizontal dimension line stops short of the label on both sides.
    const auto lines = Commands(store, Op::Line);
    EXPECT_EQ(lines.size(), 1u + 2 + 2); // the line, two extension lines, two pieces
}

// The generator turns the name field into the test name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DimensionLabelSide,
    ::testing::Values(LabelSideCase{"LeftToRight", {100, 600}, {400, 600}, 1, true},
                      LabelSideCase{"RightToLeft", {400, 600}, {100, 600}, 1, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StretchDrawToReport, DimensionLabelsInFeetAndInches)
{
    TKRObjectList list;
    // 125 inches are 10 x 12 + 5, hence 10' 5".
    Add(list, otLine, {100, 100}, {225, 100}).LineMode = 1;
    Add(list, otLine, {100, 300}, {225, 300}).LineMode = 3; // a label line without text
    // Text set on a dimension line replaces the measured length. The mode 3 line has none and
    // yields an empty label, so only two texts reach the page.
    TKRDrawObject &named = Add(list, otLine, {100, 500}, {225, 500});
    named.LineMode = 1;
    named.Text = QStringLiteral("Wall");
    EXPECT_EQ(ReportDimensionLabel(*list[0]), QStringLiteral("10' 5\""));
    EXPECT_EQ(ReportDimensionLabel(*list[1]), QString());
    const PageStore store = Record(list, 1200, false);
    EXPECT_EQ(Texts(store), (QStringList{QStringLiteral("10' 5\""), QStringLiteral("Wall")}));
}

TEST(StretchDrawToReport, AZeroLengthDimensionIsLabelledOnItsPointWithoutALine)
{
    // Without a length there is no direction to derive the label's rotation from, so the mode
    // decides: 0 degrees for mode 1 and 180 for mode 2.
    for (int mode : {1, 2}) {
        TKRObjectList list;
        TKRDrawObject &o = Add(list, otLine, {600, 600}, {600, 600});
        o.LineMode = mode;
        o.Text = QStringLiteral("X");
        const PageStore store = Record(list, 1200, false);
        // The line itself and two extension lines of no length; no dimension line.
        const auto lines = Commands(store, Op::Line);
        ASSERT_EQ(lines.size(), 3u);
        // Starts at 1 to skip the object's own line; equal start and end values show that both
        // extension lines are points.
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(lines[i].v[0], lines[i].v[2]);
            EXPECT_EQ(lines[i].v[1], lines[i].v[3]);
        }
        const auto fonts = Commands(store, Op::Font);
        ASSERT_FALSE(fonts.empty());
        // A font command stores an index into the fonts of the page store; the last one recorded
        // is checked for the rotation.
        const ReportFont &f = store.fonts()[size_t(fonts.back().v[0])];
        EXPECT_EQ(f.rotation, mode == 2 ? 180 : 0);
        ASSERT_EQ(Commands(store, Op::Text).size(), 1u);
    }
}

TEST(StretchDrawToReport, TextIsAnchoredByItsRotation)
{
    for (int angle : {90, 200}) {
        TKRObjectList list;
        TKRDrawObject &o = Add(list, otText, {100, 100}, {200, 150}, {300, 200}, {400, 250});
        o.Angle = angle;
        o.Text = QStringLiteral("Porch");
        const PageStore store = Record(list, 1200, false);
        const auto texts = Commands(store, Op::Text);
        ASSERT_EQ(texts.size(), 1u);
        // Each corner has its own coordinates, so the position tells which one was used: the
        // second at 200 degrees, giving (1.75, 1.9375) inches, and the fourth at 90 degrees,
        // giving (3, 2.5625).
        const QPointF expected = angle == 200 ? QPointF(200, 150) : QPointF(400, 250);
        EXPECT_NEAR(In(texts[0].v[0]), 0.5 + expected.x() * 7.5 / 1200, 1e-3) << angle;
        EXPECT_NEAR(In(texts[0].v[1]), 1 + expected.y() * 7.5 / 1200, 1e-3) << angle;
    }
}

TEST(StretchDrawToReport, TheReportStateIsTheSameAfterwards)
{
    TKRObjectList list;
    // The three objects make the drawing change the pen, the brush and the font, including a
    // rotated one, so each has something to put back.
    Add(list, otRect, {0, 0}, {100, 40}).Thick = true;
    Add(list, otLine, {100, 100}, {300, 250}).LineMode = 2;
    Add(list, otText, {10, 10}, {20, 20}, {30, 30}, {40, 40}).Angle = 45;
    ReportFont fontBefore;
    // The expectations sit in a callback; if it never ran they would be skipped silently, so the
    // flag is tested after the page is done.
    bool checked = false;
    Record(
        list, 1200, true,
        [&](ReportCanvas &r) {
            r.setPen(Qt::blue, 3, PenStyle::Dash);
            r.setBrush(Qt::green, BrushStyle::Cross);
            r.setFontName(QStringLiteral("Courier"));
            r.setFontSize(14);
            r.setFontColor(Qt::red);
            r.setTextBackground(true, Qt::yellow);
            // Taken last, after name, size and colour are set, so the comparison covers the whole
            // font.
            fontBefore = r.font();
        },
        [&](ReportCanvas &r) {
            EXPECT_EQ(r.penColor(), QColor(Qt::blue));
            EXPECT_DOUBLE_EQ(r.penWidth(), 3);
            EXPECT_EQ(r.penStyle(), PenStyle::Dash);
            EXPECT_EQ(r.brushColor(), QColor(Qt::green));
            EXPECT_EQ(r.brushStyle(), BrushStyle::Cross);
            EXPECT_EQ(r.font(), fontBefore);
            EXPECT_TRUE(r.textBackgroundOpaque());
            EXPECT_EQ(r.textBackgroundColor(), QColor(Qt::white));
            checked = true;
        });
    EXPECT_TRUE(checked);
}

} // namespace
} // namespace orv::sketch
