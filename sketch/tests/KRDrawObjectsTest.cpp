// The drawn objects: rounding, style names, the feet and inches label, the geometry each
// kind derives when drawn, and hit testing.

#include "sketch/KRDrawObjects.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace orv::sketch;

namespace {

// The painter draws into image, so image is declared first: members are built in that order and
// destroyed in reverse, which ends the painter while its image still exists.
struct Canvas {
    QImage image{400, 400, QImage::Format_RGB32};
    QPainter painter{&image};
};

// Only the points, visibility and font size are set here. Any other field a test depends on, such
// as LineMode or Angle, has to be set by that test before Paint.
std::unique_ptr<TKRDrawObject> MakeObject(int type, double x1, double y1, double x2, double y2)
{
    auto o = TKRDrawObject::Create(type);
    o->SetPoints(x1, y1, x2, y2);
    o->Visible = true;
    o->Font.Size = 10;
    return o;
}

} // namespace

TEST(KRCommon, RoundHalfUpTruncatesTowardZero)
{
    // Half is added and the fraction then dropped toward zero, so negative values do not round
    // symmetrically: -0.7 becomes -0.2 and gives 0, and -2.6 becomes -2.1 and gives -2. Values
    // beyond the int range stop at its ends, and NaN gives 0.
    const struct { double v; int expected; } cases[] = {
        {2.5, 3}, {2.49, 2}, {-0.7, 0}, {-1.5, -1}, {-2.6, -2}, {0, 0}, {1e300, INT_MAX}, {-1e300, INT_MIN}, {NAN, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfUp(c.v), c.expected) << c.v;
}

TEST(KRCommon, StyleNamesBothWays)
{
    // The style numbers are contiguous, 0 to 7 for brushes and 0 to 6 for pens, and each must have
    // a name that reads back to the same number.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(NameToBrushStyle(BrushStyleToName(i)), i);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(NameToPenStyle(PenStyleToName(i)), i);
    // Brush names are case-sensitive, pen names are not.
    EXPECT_EQ(NameToBrushStyle("bsclear"), bsSolid);
    EXPECT_EQ(NameToBrushStyle("whatever"), bsSolid);
    EXPECT_EQ(NameToPenStyle("PSDOT"), psDot);
    EXPECT_EQ(NameToPenStyle("psdashdotdot"), psDashDotDot);
    EXPECT_EQ(NameToPenStyle("x"), psSolid);
}

TEST(KRCommon, FeetInchesTextCarriesTwelveInches)
{
    // Inches are rounded before they are split into feet. 143.8 becomes 144 and shows 12 feet 0,
    // while 143.4 becomes 143 and stays at 11 feet 11. Splitting first would leave 11 feet and a
    // rounded 12 inches. One-digit inches are padded with a space.
    const struct { double inches; const char *text; } cases[] = {
        {120, "10'  0\""}, {125.3, "10'  5\""}, {143.8, "12'  0\""}, {143.4, "11' 11\""}, {11.5, "1'  0\""},
        {6, "0'  6\""},    {0, "0'  0\""},      {126, "10'  6\""}};
    for (const auto &c : cases)
        EXPECT_EQ(FeetInchesText(c.inches), QString::fromLatin1(c.text)) << c.inches;
}

TEST(KRCommon, TempDrawFileIsCreatedEmpty)
{
    // The call creates the file as well as naming it, so the caller has to remove it.
    const QString path = NewTempDrawFileName();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("KVW"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    QFile::remove(path);
}

TEST(KRCommon, SystemColoursReadAsNegativeValues)
{
    // A system colour has the top bit set, 0x80000008 here, which as a signed 32-bit value is
    // -2147483640. Plain colours keep red in the lowest byte and blue in the third, the reverse of
    // the usual RGB notation.
    EXPECT_EQ(clWindowText, -2147483640);
    EXPECT_EQ(ColorToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorToQColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), 0x030201);
    EXPECT_EQ(ColorToQColor(clWindowText), QColor(Qt::black));
}

TEST(KRDrawDimLine, LabelText)
{
    // With no text, modes 1, 2 and 5 show the measured length. Typed text takes its place in mode
    // 1, modes 3 and 4 show only typed text, and mode 0 shows nothing even when text is present.
    const struct { int mode; const char *text; double length; const char *label; } cases[] = {
        {1, "", 120, "10'  0\""}, {1, "", 143.8, "12'  0\""}, {2, "", 125.3, "10'  5\""}, {5, "", 24, "2'  0\""},
        {1, "Kitchen", 120, "Kitchen"}, {3, "", 120, ""}, {4, "Hall", 120, "Hall"}, {0, "x", 120, ""}};
    for (const auto &c : cases) {
        auto o = MakeObject(otLine, 0, 0, c.length, 0);
        o->LineMode = c.mode;
        o->Text = QString::fromLatin1(c.text);
        // The cast is unchecked and relies on Create returning a TKRDrawDimLineObject for otLine.
        EXPECT_EQ(static_cast<TKRDrawDimLineObject &>(*o).LabelText(), QString::fromLatin1(c.label)) << c.mode << c.text;
    }
}

TEST(KRDrawDimLine, LabelSideFollowsDirection)
{
    Canvas canvas;
    // Left to right at location 0: above the line (far offset points up); right to left: below.
    auto lr = MakeObject(otLine, 10, 100, 200, 100);
    lr->LineMode = 1;
    lr->Paint(canvas.painter, 1);
    EXPECT_EQ(lr->RegPts[0], QPoint(10, 100));
    // Pixel y grows downward, so a smaller y is above the line. For a horizontal line the offset
    // is purely vertical, which is why x stays at 10.
    EXPECT_LT(lr->RegPts[1].y(), 100);
    EXPECT_EQ(lr->RegPts[1].x(), 10);
    auto rl = MakeObject(otLine, 200, 100, 10, 100);
    rl->LineMode = 1;
    rl->Paint(canvas.painter, 1);
    EXPECT_GT(rl->RegPts[1].y(), 100);
    // The gap is ten inches: the label band starts at least ten pixels from the line.
    EXPECT_GE(100 - lr->RegPts[1].y(), 10);
}

TEST(KRDrawDimLine, PlainLineBandAndZeroLength)
{
    Canvas canvas;
    auto plain = MakeObject(otLine, 10, 50, 100, 50);
    plain->Paint(canvas.painter, 1);
    // Half-width 2 + 10 pixels on each side of a horizontal line.
    EXPECT_EQ(plain->RegPts[0], QPoint(10, 38));
    // The band is 12 pixels to each side, so y 50 gives 38 and 62. The corners run around the
    // outline, down the start side and back up the end side, so that they form a simple polygon.
    EXPECT_EQ(plain->RegPts[1], QPoint(10, 62));
    EXPECT_EQ(plain->RegPts[2], QPoint(100, 62));
    EXPECT_EQ(plain->RegPts[3], QPoint(100, 38));
    // Hit relies on the geometry that Paint has just derived. A point 5 pixels off the line lies
    // in the band, and one 30 pixels off does not.
    EXPECT_TRUE(plain->Hit(1, 50, 55));
    EXPECT_FALSE(plain->Hit(1, 50, 80));

    // A line without length has no direction to offset a label band along, so all four corners
    // must fall on the point itself.
    auto dot = MakeObject(otLine, 30, 30, 30, 30);
    dot->LineMode = 1;
    dot->Paint(canvas.painter, 1);
    for (const QPoint &p : dot->RegPts)
        EXPECT_EQ(p, QPoint(30, 30));
}

TEST(KRDrawDimLine, CoordinatesTooLargeAreSkipped)
{
    Canvas canvas;
    for (int mode : {0, 1, 3}) {
        // At scale 2 a coordinate of 1e300 is far beyond any int pixel. Lines and texts have no
        // expectation here, so for them the test is that Paint returns. The rectangle must also be
        // left with an empty region.
        auto o = MakeObject(otLine, 1e300, -1e300, 5, 5);
        o->LineMode = mode;
        o->Selected = true;
        o->Paint(canvas.painter, 2);
        auto r = MakeObject(otRect, 1e300, 1e300, 5, 5);
        r->Paint(canvas.painter, 2);
        EXPECT_TRUE(r->Region.isEmpty());
        auto t = MakeObject(otText, 1e300, 1e300, 0, 0);
        t->Text = "x";
        t->Paint(canvas.painter, 2);
    }
}

TEST(KRDrawText, DerivedCornersByAngle)
{
    Canvas canvas;
    // Paint derives the other corners of the text box from the text size and the angle, so each
    // object is painted before its points are read.
    auto at = [&](int angle) {
        auto o = MakeObject(otText, 100, 100, 0, 0);
        o->Text = "Room";
        o->Angle = angle;
        o->Paint(canvas.painter, 1);
        return o;
    };
    auto t0 = at(0);
    EXPECT_GT(t0->RealPts[1].x(), 100);
    // Point 2 is the far end of the text's top edge and point 4 lies one text height below the
    // start. At multiples of 90 degrees they must be exact, with no residue from sine or cosine.
    EXPECT_EQ(t0->RealPts[1].y(), 100);          // exact axis values
    EXPECT_EQ(t0->RealPts[3].x(), 100);
    EXPECT_GT(t0->RealPts[3].y(), 100);
    auto t180 = at(180);
    EXPECT_LT(t180->RealPts[1].x(), 100);
    EXPECT_EQ(t180->RealPts[1].y(), 100);
    auto t90 = at(90);
    EXPECT_EQ(t90->RealPts[1].x(), 100);
    EXPECT_LT(t90->RealPts[1].y(), 100);
    // At 200 degrees point 2 lies one text height along the downward direction: up and left.
    auto t200 = at(200);
    // The text height does not depend on the angle, so it is taken from the unrotated object. The
    // sine and cosine of 200 degrees are about -0.34 and -0.94, which puts the point to the left
    // of and above the start.
    const double h = t0->RealPts[3].y() - 100;
    EXPECT_NEAR(t200->RealPts[1].x(), 100 + h * std::sin(200 * M_PI / 180), 1e-9);
    EXPECT_NEAR(t200->RealPts[1].y(), 100 + h * std::cos(200 * M_PI / 180), 1e-9);
    EXPECT_LT(t200->RealPts[1].x(), 100);
    EXPECT_LT(t200->RealPts[1].y(), 100);
    // Outside 0 to 360 the derived points stay as they were.
    auto odd = MakeObject(otText, 100, 100, 7, 8);
    odd->Angle = 400;
    odd->Paint(canvas.painter, 1);
    EXPECT_EQ(odd->RealPts[1], QPointF(7, 8));
}

TEST(KRDrawObject, HandleHit)
{
    // dx and dy are offsets from the first corner (10, 20). A distance of 3 or 4 on both axes
    // still grabs the handle, 6 on either axis misses, and text has no handles at all.
    const struct { int type; double dx, dy; bool hit; } cases[] = {
        {otRect, 3, 3, true}, {otRect, 6, 0, false}, {otRect, 0, 6, false}, {otEllipse, -4, 4, true},
        {otLine, 1, 1, true}, {otText, 0, 0, false}};
    for (const auto &c : cases) {
        auto o = MakeObject(c.type, 10, 20, 110, 220);
        EXPECT_EQ(o->HandleHit(1, 10 + c.dx, 20 + c.dy), c.hit) << c.type << c.dx << c.dy;
        if (c.hit) {
            // A hit also stores the opposite corner in Anchor, the point that stays fixed while
            // the grabbed corner is dragged.
            EXPECT_EQ(o->Anchor, QPointF(110, 220));
        }
    }
    // The mixed corner anchors its opposite one.
    auto o = MakeObject(otRect, 10, 20, 110, 220);
    EXPECT_TRUE(o->HandleHit(1, 110, 20));
    EXPECT_EQ(o->Anchor, QPointF(10, 220));
}

TEST(KRDrawObject, BndsHitIsStrict)
{
    auto o = MakeObject(otRect, 10, 10, 20, 20);
    // The selecting rectangle may be given with its corners in either order. An object that only
    // touches its edge is not inside it, as with the right edge at 20 below.
    EXPECT_TRUE(o->BndsHit(1, 30, 30, 5, 5));
    EXPECT_FALSE(o->BndsHit(1, 10, 10, 30, 30));
    EXPECT_FALSE(o->BndsHit(1, 5, 5, 20, 30));
}

TEST(KRDrawObject, RectangleRegionAndHit)
{
    Canvas canvas;
    auto r = MakeObject(otRect, 10, 10, 40, 30);
    r->Paint(canvas.painter, 2);
    EXPECT_EQ(r->RegPts[0], QPoint(20, 20));
    EXPECT_EQ(r->RegPts[1], QPoint(20, 60));
    EXPECT_EQ(r->RegPts[2], QPoint(80, 60));
    EXPECT_EQ(r->RegPts[3], QPoint(80, 20));
    // A QRect built from two points includes both of them, so the region covers its right and
    // bottom edge pixels too.
    EXPECT_EQ(r->Region.boundingRect(), QRect(QPoint(20, 20), QPoint(80, 60)));
    // Hit takes drawing units and the scale: x 25 becomes pixel 50, inside 20 to 80, while 45
    // becomes 90 and falls outside.
    EXPECT_TRUE(r->Hit(2, 25, 20));
    EXPECT_FALSE(r->Hit(2, 45, 20));
    // An invisible rectangle still builds its region.
    r->Visible = false;
    // The old region is cleared first, so that only the second Paint can account for the one
    // found.
    r->Region = QRegion();
    r->Paint(canvas.painter, 2);
    EXPECT_FALSE(r->Region.isEmpty());
}

TEST(KRDrawObject, OffPaintLeavesObjectDeselected)
{
    Canvas canvas;
    auto r = MakeObject(otEllipse, 10, 10, 40, 30);
    r->Selected = true;
    r->OffPaint(canvas.painter, 5, 7, 1);
    // The offset (5, 7) moves the corner from (10, 10) to (15, 17) for this one painting.
    // Afterwards the offset is back at zero, but the selection is not restored.
    EXPECT_FALSE(r->Selected);
    EXPECT_EQ(r->DrawOffset, QPoint(0, 0));
    EXPECT_EQ(r->Region.boundingRect().topLeft(), QPoint(15, 17));
}

TEST(KRDrawObject, ThickPenDrawsThreePixelsWide)
{
    Canvas canvas;
    canvas.image.fill(Qt::white);
    auto l = MakeObject(otLine, 10, 100, 200, 100);
    l->Thick = true;
    l->PenStyle = psDot;
    l->Paint(canvas.painter, 1);
    // Painting is ended before the pixels are read. Rows 99 and 101 are the outer rows of a three
    // pixel line centred on 100, and row 103 must still be blank.
    canvas.painter.end();
    EXPECT_NE(canvas.image.pixel(50, 99), QColor(Qt::white).rgb());
    EXPECT_NE(canvas.image.pixel(51, 101), QColor(Qt::white).rgb());
    EXPECT_EQ(canvas.image.pixel(50, 103), QColor(Qt::white).rgb());
}

TEST(KRDrawText, SolidBrushPaintsTheTextBox)
{
    for (const bool solid : {true, false}) {
        Canvas canvas;
        canvas.image.fill(Qt::white);
        auto t = MakeObject(otText, 50, 50, 0, 0);
        // Spaces draw no glyphs, so the sampled pixel shows only whether the box behind the text
        // was filled. Colour 0x0000FF is red in this byte order.
        t->Text = "    ";
        t->BrushStyle = solid ? bsSolid : bsClear;
        t->BrushColor = 0x0000FF;
        t->Paint(canvas.painter, 1);
        canvas.painter.end();
        EXPECT_EQ(canvas.image.pixel(52, 52), solid ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
    }
}
