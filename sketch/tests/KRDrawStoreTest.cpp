// The stored text of a drawing: the value forms, a round trip of every field of every
// kind, the reading rules, and damaged texts that must read as defaults without harm.

#include "sketch/KRDrawStore.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace orv::sketch;

namespace {

// The settings passed in are also the starting values, so a caller can set some of them beforehand
// and see which ones the text replaces.
TKRObjectList ReadText(const QByteArray &bytes, TKRCanvasSettings &settings)
{
    TKRObjectList objects;
    ReadDrawingIni(KRIniText(bytes), settings, objects);
    return objects;
}

TKRObjectList ReadText(const QByteArray &bytes)
{
    TKRCanvasSettings s;
    return ReadText(bytes, s);
}

// Nearly every field depends on the seed, so neighbouring objects differ and a value read into the
// wrong object shows up. The remainders keep styles, line mode and angle in range, the angle
// within 0 to 360.
std::unique_ptr<TKRDrawObject> Filled(int type, int seed)
{
    auto o = TKRDrawObject::Create(type);
    o->Thick = seed % 2;
    o->LineMode = seed % 6;
    o->TextLocation = -seed;
    // The text holds characters outside ASCII and an equals sign, which must not be taken for the
    // one that separates key from value.
    o->Text = QStringLiteral("Caf\u00e9 \u20ac%1 = x").arg(seed);
    o->Angle = seed * 7 % 361;
    for (int p = 0; p < 4; ++p) {
        o->RegPts[size_t(p)] = QPoint(seed * 10 + p, -seed - p);
        // Small fractions added to whole numbers need many digits, and the anchor below needs the
        // exponent form, so any loss of precision in the stored text is caught.
        o->RealPts[size_t(p)] = QPointF(seed * 1.25 + p, 1e-5 * (p + 1) + seed);
    }
    o->Anchor = QPointF(1.5e15, -0.125);
    o->BrushStyle = quint8(seed % 8);
    o->BrushColor = 0x123456 + seed;
    o->PenStyle = quint8(seed % 7);
    o->PenColor = clWindowText;
    o->Font = TKRFont{QStringLiteral("Courier New"), 11 + seed, 0x00FF00, seed % 2 == 0, seed % 3 == 0, true, seed % 2 == 1};
    o->Visible = seed % 3 != 0;
    return o;
}

void ExpectSameObject(const TKRDrawObject &a, const TKRDrawObject &b)
{
    EXPECT_EQ(a.ObjType, b.ObjType);
    EXPECT_EQ(a.Thick, b.Thick);
    EXPECT_EQ(a.LineMode, b.LineMode);
    EXPECT_EQ(a.TextLocation, b.TextLocation);
    EXPECT_EQ(a.Text, b.Text);
    EXPECT_EQ(a.Angle, b.Angle);
    EXPECT_EQ(a.RegPts, b.RegPts);
    // The points are doubles compared for exact equality: the stored text must give back the same
    // value, not merely a close one.
    EXPECT_EQ(a.RealPts, b.RealPts);
    EXPECT_EQ(a.Anchor, b.Anchor);
    EXPECT_EQ(a.BrushStyle, b.BrushStyle);
    EXPECT_EQ(a.BrushColor, b.BrushColor);
    EXPECT_EQ(a.PenStyle, b.PenStyle);
    EXPECT_EQ(a.PenColor, b.PenColor);
    EXPECT_EQ(a.Font, b.Font);
    EXPECT_EQ(a.Visible, b.Visible);
    // An object that was just read must come up unselected.
    EXPECT_FALSE(b.Selected);
}

} // namespace

TEST(KRDrawText, RealForms)
{
    // Plain digits are used from 0.0001 up to 1E14. Outside that, 1e-5 and 1.5e15 switch to an
    // exponent with a capital E, no plus sign and no padding zeros.
    const struct { double v; const char *text; } cases[] = {
        {24, "24"}, {12.5, "12.5"}, {-0.125, "-0.125"}, {1e-5, "1E-5"}, {0.0001, "0.0001"}, {1.5e15, "1.5E15"},
        {1e14, "100000000000000"}, {0.1, "0.1"}, {-2.5e-7, "-2.5E-7"}, {0, "0"}};
    for (const auto &c : cases) {
        EXPECT_EQ(FloatToStr(c.v), QString::fromLatin1(c.text));
        // Starts at a value that no case uses, so a conversion that reports success without
        // storing a result is noticed.
        double back = -1;
        ASSERT_TRUE(StrToFloat(FloatToStr(c.v), back));
        EXPECT_EQ(back, c.v);
    }
}

TEST(KRDrawText, ValueReadingRules)
{
    KRIniText ini("junk before=1\r\n[Canvas]\r\n; note=1\r\nHex=0x1F\r\nNeg=-12\r\nBad=12a\r\nHuge=99999999999\r\n"
                  "AllBits=0xFFFFFFFF\r\nTrue=7\r\nFalse=0\r\nWord=TRUE\r\nComma=12,5\r\nTwoPoints=1.2.3\r\n"
                  "Inf=inf\r\nSpaced= a b \r\nEq=x=y\r\nCASE=z\r\ncase=second\r\n\r\n");
    // Section and key names match without regard to case, and a 0x prefix is read as hexadecimal:
    // 0x1F is 31.
    EXPECT_EQ(ini.readInteger(QStringLiteral("canvas"), u"hex", 0), 31);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Canvas"), u"Neg", 0), -12);
    // A number followed by other characters is refused as a whole, giving the default 5 and not
    // 12. The next value is well formed but too large for 32 bits and also gives the default.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Canvas"), u"Bad", 5), 5);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Canvas"), u"Huge", 5), 5);
    // Hexadecimal may use all 32 bits, so this is not an overflow: the pattern is taken as a
    // signed number, -1.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Canvas"), u"AllBits", 5), -1);
    // A boolean is read as a number, and any nonzero value is true. The word TRUE is no number, so
    // both reads of it return whichever default was passed.
    EXPECT_TRUE(ini.readBool(QStringLiteral("Canvas"), u"True", false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Canvas"), u"False", true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Canvas"), u"Word", true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Canvas"), u"Word", false));
    // A comma is accepted as the decimal sign. Two points, or the word inf, give the default.
    EXPECT_EQ(ini.readFloat(QStringLiteral("Canvas"), u"Comma", 24), 12.5);
    EXPECT_EQ(ini.readFloat(QStringLiteral("Canvas"), u"TwoPoints", 24), 24);
    EXPECT_EQ(ini.readFloat(QStringLiteral("Canvas"), u"Inf", 24), 24);
    // Blanks around a value belong to it. Only the first equals sign separates key from value, so
    // x=y is kept whole.
    EXPECT_EQ(ini.readString(QStringLiteral("Canvas"), u"Spaced", ""), " a b ");
    EXPECT_EQ(ini.readString(QStringLiteral("Canvas"), u"Eq", ""), "x=y");
    // CASE and case count as the same key, and the first of the two lines wins.
    EXPECT_EQ(ini.readString(QStringLiteral("Canvas"), u"case", ""), "z");
    EXPECT_EQ(ini.readString(QStringLiteral("Canvas"), u"note", "none"), "none");
    // The line ahead of the first section header belongs to no section and cannot be reached.
    EXPECT_EQ(ini.readString(QStringLiteral("Nowhere"), u"junk before", "none"), "none");
}

TEST(KRDrawText, Windows1252AndLineBreaks)
{
    KRIniText ini;
    // The euro and trademark signs are outside Latin-1 but have single bytes in Windows-1252, 0x80
    // and 0x99. The line break tests that a value cannot start a line of its own, where [1] would
    // be read as a section header.
    ini.writeString("0", "Text", QStringLiteral("\u20ac \u00e9 \u2122\r\n[1]"));
    const QByteArray bytes = ini.toBytes();
    // Carriage return and line feed each become one space, which is why two spaces precede the
    // bracket.
    EXPECT_TRUE(bytes.contains("Text=\x80 \xe9 \x99  [1]\r\n"));
    EXPECT_EQ(KRIniText(bytes).readString(QStringLiteral("0"), u"Text", ""), QStringLiteral("\u20ac \u00e9 \u2122  [1]"));
    EXPECT_FALSE(KRIniText(bytes).hasSection("1"));
}

TEST(KRDrawStore, EmptyDrawingWritesOnlyCanvas)
{
    TKRCanvasSettings s;
    const QByteArray text = DrawingToText(s, {});
    EXPECT_TRUE(text.startsWith("[Canvas]\r\nVirtualSize=960\r\nUnitsPerDOT=24\r\nShowGrid=1\r\nJoinObjects=0\r\n"
                                "Canvas_Zoom=100\r\nCurrentBrushStyle=bsClear\r\n"));
    // With no objects even the closing section is left out, so the text ends with the canvas
    // settings and the blank line that follows a section.
    EXPECT_TRUE(text.endsWith("fScaleMode=0\r\n\r\n"));
    EXPECT_EQ(KRIniText(text).sectionCount(), 1);
    EXPECT_TRUE(ReadText(text).empty());
}

TEST(KRDrawStore, RoundTripOfEveryKindAndCanvas)
{
    TKRCanvasSettings s;
    s.VirtualSize = 2400;
    s.UnitsPerDOT = 12.5;
    s.ShowGrid = false;
    s.JoinObjects = true;
    s.CanvasZoom = 30;
    s.CurrentBrushStyle = bsDiagCross;
    s.CurrentBrushColor = 255;
    // The pen has to be solid here, because reading drops CurrentThick for a dashed pen and the
    // thick setting would not come back.
    s.CurrentPenStyle = psSolid;
    s.CurrentPenColor = clWindowText;
    s.CurrentFont = TKRFont{QStringLiteral("Times"), 14, 65280, true, true, true, true};
    s.CurrentTextLocation = -5;
    s.CurrentText = QStringLiteral("Bed 1");
    s.CurrentAngle = 90;
    s.CurrentThick = true;
    s.ScaleMode = true;
    TKRObjectList objects;
    int seed = 1;
    // Every kind appears, two of them twice, so that objects of the same kind but with different
    // seeds are compared as well.
    for (int type : {otRect, otText, otLine, otEllipse, otLine, otText})
        objects.push_back(Filled(type, seed++));
    const QByteArray text = DrawingToText(s, objects);
    // The terminator section after the last object.
    EXPECT_TRUE(text.endsWith("[6]\r\nObjType=-1\r\n\r\n"));
    // The first object has seed 1, which gives LineMode 1, and sections are numbered from 0.
    EXPECT_TRUE(text.contains("[0]\r\nObjType=2\r\nLineMode=1\r\n"));

    TKRCanvasSettings back;
    // Reading only adds font styles and never removes them, so the font is reset first to keep
    // styles set earlier from passing as ones that were read.
    back.CurrentFont = TKRFont{};
    const TKRObjectList read = ReadText(text, back);
    EXPECT_EQ(back.VirtualSize, 2400);
    EXPECT_EQ(back.UnitsPerDOT, 12.5);
    EXPECT_FALSE(back.ShowGrid);
    EXPECT_TRUE(back.JoinObjects);
    EXPECT_EQ(back.CanvasZoom, 30);
    EXPECT_EQ(back.CurrentBrushStyle, bsDiagCross);
    EXPECT_EQ(back.CurrentBrushColor, 255);
    EXPECT_EQ(back.CurrentPenColor, clWindowText);
    EXPECT_EQ(back.CurrentFont, s.CurrentFont);
    EXPECT_EQ(back.CurrentTextLocation, -5);
    EXPECT_EQ(back.CurrentText, "Bed 1");
    EXPECT_EQ(back.CurrentAngle, 90);
    EXPECT_TRUE(back.CurrentThick);
    EXPECT_TRUE(back.ScaleMode);
    // This has to stop the test on a mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(read.size(), objects.size());
    for (size_t i = 0; i < read.size(); ++i)
        ExpectSameObject(*objects[i], *read[i]);
}

TEST(KRDrawStore, ReadingRules)
{
    // Stops at the first section without a type or with -1, even when more follow.
    EXPECT_EQ(ReadText("[0]\r\nObjType=2\r\n[1]\r\nLineMode=1\r\n[2]\r\nObjType=2\r\n").size(), 1u);
    // The object in section 2 is valid but lies behind the terminator, so it must not be read.
    EXPECT_EQ(ReadText("[0]\r\nObjType=4\r\n[1]\r\nObjType=-1\r\n[2]\r\nObjType=2\r\n").size(), 1u);
    // A kind no writer makes is passed over, never added twice.
    EXPECT_EQ(ReadText("[0]\r\nObjType=9\r\n[1]\r\nObjType=5\r\n").size(), 1u);

    // An object has four points of each sort, and the keys count from 1. A stated count of 6 must
    // not write beyond the fourth, while a count of 2 leaves the third at zero although its key is
    // present.
    const auto six = ReadText("[0]\r\nObjType=2\r\nNumberOfRealPts=6\r\nRealPtsX4=4\r\nRealPtsX5=5\r\nRealPtsX6=6\r\n"
                              "NumberOfRegPts=2\r\nRegPtsX2=2\r\nRegPtsX3=3\r\nPenStyle=PSDOT\r\nBrushStyle=bsclear\r\n");
    ASSERT_EQ(six.size(), 1u);
    EXPECT_EQ(six[0]->RealPts[3].x(), 4);
    EXPECT_EQ(six[0]->RegPts[1].x(), 2);
    EXPECT_EQ(six[0]->RegPts[2].x(), 0);
    EXPECT_EQ(six[0]->PenStyle, psDot);
    EXPECT_EQ(six[0]->BrushStyle, bsSolid);
    // The defaults of an object section.
    const auto defaults = ReadText("[0]\r\nObjType=4\r\n");
    EXPECT_EQ(defaults[0]->LineMode, 1);
    EXPECT_EQ(defaults[0]->TextLocation, 1);
    EXPECT_EQ(defaults[0]->PenStyle, psClear);
    // A missing brush name gives bsClear, while a name that is present but unknown, like bsclear
    // above, gives bsSolid.
    EXPECT_EQ(defaults[0]->BrushStyle, bsClear);
    EXPECT_EQ(defaults[0]->Font.Name, "Arial");
    EXPECT_EQ(defaults[0]->Font.Size, 26);
    EXPECT_TRUE(defaults[0]->Visible);

    // A dashed current pen is never thick.
    TKRCanvasSettings s;
    ReadText("[Canvas]\r\nCurrentPenStyle=psDash\r\nCurrentThick=1\r\n", s);
    EXPECT_EQ(s.CurrentPenStyle, psDash);
    EXPECT_FALSE(s.CurrentThick);
    // True font styles are added to the current font; false ones leave it.
    TKRCanvasSettings styled;
    // Italic is set beforehand and the text holds CurrentFontItalic=0, so the style must survive
    // an explicit false.
    styled.CurrentFont.Italic = true;
    ReadText("[Canvas]\r\nCurrentFontBold=1\r\nCurrentFontItalic=0\r\n", styled);
    EXPECT_TRUE(styled.CurrentFont.Bold);
    EXPECT_TRUE(styled.CurrentFont.Italic);
}

TEST(KRDrawStore, CommaDecimalSeparatorReadsEverywhere)
{
    TKRCanvasSettings s;
    ReadText("[Canvas]\r\nUnitsPerDOT=12,5\r\nCanvas_Zoom=50,0\r\n", s);
    EXPECT_EQ(s.UnitsPerDOT, 12.5);
    EXPECT_EQ(s.CanvasZoom, 50);
    s.UnitsPerDOT = 12.5;
    // Both decimal signs are read, but a point is what gets written.
    EXPECT_TRUE(DrawingToText(s, {}).contains("UnitsPerDOT=12.5\r\n"));
}

TEST(KRDrawStore, OtherContentIsNotADrawing)
{
    // Blank content counts as an empty drawing, and a Canvas or 0 section marks one. Other text,
    // other sections and binary content do not.
    const struct { const char *bytes; bool drawing; } cases[] = {
        {"", true}, {"  \r\n", true}, {"[Canvas]\r\n", true}, {"[canvas]\r\nShowGrid=0", true},
        {"[0]\r\nObjType=2\r\n", true}, {"\x01\x00\x00\x00 EMF", false}, {"hello world", false}, {"[Other]\r\nx=1", false}};
    for (const auto &c : cases) {
        // strlen stops at the first zero byte, after one character of the binary case. Adding 8
        // takes in the rest of that literal, including its closing zero.
        const QByteArray bytes(c.bytes, qsizetype(strlen(c.bytes) + (c.bytes[0] == '\x01' ? 8 : 0)));
        EXPECT_EQ(IsDrawingText(KRIniText(bytes), bytes), c.drawing) << c.bytes;
    }
}

// Damaged and hostile texts read without harm: no crash, no hang, and a drawing that can
// be painted.
TEST(KRDrawStore, FuzzedTextsReadAsDefaults)
{
    TKRCanvasSettings s;
    TKRObjectList objects;
    // The kinds cycle through 2 to 5 and the seeds through 0 to 39, so the text that gets damaged
    // contains every kind with varied values.
    for (int i = 0; i < 40; ++i)
        objects.push_back(Filled(2 + i % 4, i));
    const QByteArray good = DrawingToText(s, objects);
    QImage image(200, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    auto readAndPaint = [&](const QByteArray &bytes) {
        TKRCanvasSettings r;
        const TKRObjectList read = ReadText(bytes, r);
        // Each object needs a section header of its own, so there can never be more objects than
        // opening brackets, whatever the damage.
        EXPECT_LE(read.size(), size_t(bytes.count('[')));
        for (const auto &o : read)
            o->Paint(painter, 0.5);
    };
    // Cutting at steps of 97 bytes ends the text at varied places, within names, numbers and
    // headers alike. The first cut leaves an empty text.
    for (qsizetype cut = 0; cut < good.size(); cut += 97)
        readAndPaint(good.left(cut));
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    QRandomGenerator rng(4711);
    for (int round = 0; round < 200; ++round) {
        // Each round starts from an intact copy. Otherwise the damage would add up until little
        // readable structure was left to test.
        QByteArray m = good;
        for (int k = 0; k < 20; ++k)
            m[rng.bounded(int(m.size()))] = char(rng.bounded(256));
        readAndPaint(m);
    }
    for (int round = 0; round < 50; ++round) {
        // The upper bound is excluded, so the length is 1 to 3999 bytes.
        QByteArray random(rng.bounded(1, 4000), '\0');
        for (char &c : random)
            c = char(rng.bounded(256));
        readAndPaint(random);
    }
    // Huge and non-numeric values.
    readAndPaint("[Canvas]\r\nVirtualSize=2147483647\r\nUnitsPerDOT=1E308\r\nCanvas_Zoom=abc\r\n"
                 "[0]\r\nObjType=4\r\nRealPtsX1=1E300\r\nRealPtsY2=-1E300\r\nFontSize=2147483647\r\nTextLocation=2147483647\r\n"
                 "[1]\r\nObjType=3\r\nText=big\r\nFontSize=-2147483648\r\nAngle=2147483647\r\nRealPtsX1=nan\r\n"
                 "[2]\r\nObjType=0x7FFFFFFF\r\n[3]\r\nObjType=5\r\nRealPtsX2=1E308\r\n");
    // Thousands of sections.
    QByteArray many;
    // There is no terminator section: reading goes on until a number has no section, which here is
    // 5000, so all 5000 objects must be returned.
    for (int i = 0; i < 5000; ++i)
        many += "[" + QByteArray::number(i) + "]\r\nObjType=4\r\nRealPtsX2=" + QByteArray::number(i) + "\r\n";
    TKRCanvasSettings r;
    EXPECT_EQ(ReadText(many, r).size(), 5000u);
    QByteArray unnumbered;
    // Sections are looked up by number starting from 0. None of these names is a plain number, so
    // the reading stops at once although each section holds a valid type.
    for (int i = 0; i < 5000; ++i)
        unnumbered += "[S" + QByteArray::number(i) + "]\r\nObjType=4\r\n";
    EXPECT_TRUE(ReadText(unnumbered).empty());
}
