/*
 * Turns a drawing's settings and objects into section text and back. One template writes to either
 * a document, which can already hold entries, or a byte stream, so both forms share the same keys
 * and order. Reading takes the canvas settings first, then walks the numbered sections until one
 * gives type -1, building the objects through TKRDrawObject::Create. An object's place in the list
 * is its section name, so the order from back to front survives a round trip. A separate check
 * tells a drawing from other content.
 */
#include "sketch/KRDrawStore.h"

namespace orv::sketch {

namespace {

// The writer, the reader and IsDrawingText all take the section name from here; with another value
// the settings in texts already stored would no longer be found.
const QString kCanvas = QStringLiteral("Canvas");

// The key names count from 1 and the arrays from 0, so point 0 is stored as RegPtsX1 and RegPtsY1.
// Writer and reader share these tables.
constexpr QLatin1StringView kRegX[4] = {QLatin1StringView("RegPtsX1"), QLatin1StringView("RegPtsX2"),
                                        QLatin1StringView("RegPtsX3"), QLatin1StringView("RegPtsX4")};
constexpr QLatin1StringView kRegY[4] = {QLatin1StringView("RegPtsY1"), QLatin1StringView("RegPtsY2"),
                                        QLatin1StringView("RegPtsY3"), QLatin1StringView("RegPtsY4")};
constexpr QLatin1StringView kRealX[4] = {QLatin1StringView("RealPtsX1"), QLatin1StringView("RealPtsX2"),
                                         QLatin1StringView("RealPtsX3"), QLatin1StringView("RealPtsX4")};
constexpr QLatin1StringView kRealY[4] = {QLatin1StringView("RealPtsY1"), QLatin1StringView("RealPtsY2"),
                                         QLatin1StringView("RealPtsY3"), QLatin1StringView("RealPtsY4")};

using L = QLatin1StringView;

// Writes the drawing into a document (KRIniText) or a byte stream (KRIniStream). The
// terminator after an object is overwritten by the next object's type in a document; a
// stream, which writes each section whole, writes it after the last object only.
template <class Sink>
void WriteDrawing(Sink &ini, const TKRCanvasSettings &s, const TKRObjectList &objects, bool stream)
{
    // Each key written here is read by the same name in ReadDrawingIni. A key renamed on one side
    // only would come back as its default.
    ini.writeInteger(kCanvas, L("VirtualSize"), s.VirtualSize);
    ini.writeFloat(kCanvas, L("UnitsPerDOT"), s.UnitsPerDOT);
    ini.writeBool(kCanvas, L("ShowGrid"), s.ShowGrid);
    ini.writeBool(kCanvas, L("JoinObjects"), s.JoinObjects);
    ini.writeFloat(kCanvas, L("Canvas_Zoom"), s.CanvasZoom);
    ini.writeString(kCanvas, L("CurrentBrushStyle"), BrushStyleToName(s.CurrentBrushStyle));
    ini.writeInteger(kCanvas, L("CurrentBrushColor"), s.CurrentBrushColor);
    ini.writeString(kCanvas, L("CurrentPenStyle"), PenStyleToName(s.CurrentPenStyle));
    ini.writeInteger(kCanvas, L("CurrentPenColor"), s.CurrentPenColor);
    ini.writeString(kCanvas, L("CurrentFontName"), s.CurrentFont.Name);
    ini.writeInteger(kCanvas, L("CurrentFontColor"), s.CurrentFont.Color);
    ini.writeInteger(kCanvas, L("CurrentFontSize"), s.CurrentFont.Size);
    ini.writeBool(kCanvas, L("CurrentFontBold"), s.CurrentFont.Bold);
    ini.writeBool(kCanvas, L("CurrentFontItalic"), s.CurrentFont.Italic);
    ini.writeBool(kCanvas, L("CurrentFontUnderLine"), s.CurrentFont.Underline);
    ini.writeBool(kCanvas, L("CurrentFontStrikeOut"), s.CurrentFont.StrikeOut);
    ini.writeInteger(kCanvas, L("CurrentTextLocation"), s.CurrentTextLocation);
    ini.writeString(kCanvas, L("CurrentText"), s.CurrentText);
    ini.writeInteger(kCanvas, L("CurrentAngle"), s.CurrentAngle);
    ini.writeBool(kCanvas, L("CurrentThick"), s.CurrentThick);
    ini.writeBool(kCanvas, L("fScaleMode"), s.ScaleMode);

    for (size_t i = 0; i < objects.size(); ++i) {
        const TKRDrawObject &o = *objects[i];
        const QString sec = QString::number(i);
        ini.writeInteger(sec, L("ObjType"), o.ObjType);
        ini.writeInteger(sec, L("LineMode"), o.LineMode);
        ini.writeInteger(sec, L("TextLocation"), o.TextLocation);
        ini.writeString(sec, L("Text"), o.Text);
        ini.writeInteger(sec, L("Angle"), o.Angle);
        // The count is fixed because all four points are written, while the reader also accepts a
        // smaller one.
        ini.writeInteger(sec, L("NumberOfRegPts"), 4);
        for (size_t p = 0; p < 4; ++p) {
            ini.writeInteger(sec, kRegX[p], o.RegPts[p].x());
            ini.writeInteger(sec, kRegY[p], o.RegPts[p].y());
        }
        ini.writeInteger(sec, L("NumberOfRealPts"), 4);
        for (size_t p = 0; p < 4; ++p) {
            ini.writeFloat(sec, kRealX[p], o.RealPts[p].x());
            ini.writeFloat(sec, kRealY[p], o.RealPts[p].y());
        }
        ini.writeFloat(sec, L("AnchorX"), o.Anchor.x());
        ini.writeFloat(sec, L("AnchorY"), o.Anchor.y());
        ini.writeString(sec, L("BrushStyle"), BrushStyleToName(o.BrushStyle));
        ini.writeInteger(sec, L("BrushColor"), o.BrushColor);
        ini.writeString(sec, L("PenStyle"), PenStyleToName(o.PenStyle));
        ini.writeInteger(sec, L("PenColor"), o.PenColor);
        ini.writeString(sec, L("FontName"), o.Font.Name);
        ini.writeInteger(sec, L("FontColor"), o.Font.Color);
        ini.writeInteger(sec, L("FontSize"), o.Font.Size);
        ini.writeBool(sec, L("FontBold"), o.Font.Bold);
        ini.writeBool(sec, L("FontItalic"), o.Font.Italic);
        ini.writeBool(sec, L("FontUnderLine"), o.Font.Underline);
        ini.writeBool(sec, L("FontStrikeOut"), o.Font.StrikeOut);
        ini.writeBool(sec, L("Visible"), o.Visible);
        ini.writeBool(sec, L("Thick"), o.Thick);
        // With two objects in a document, section 1 first gets -1, then the type of object 1, and
        // section 2 gets the final -1. If the document held five objects before, sections 3 and 4
        // remain, but reading stops at section 2.
        if (!stream || i + 1 == objects.size())
            ini.writeInteger(QString::number(i + 1), L("ObjType"), -1);
    }
}

} // namespace

void WriteDrawingIni(KRIniText &ini, const TKRCanvasSettings &settings, const TKRObjectList &objects)
{
    WriteDrawing(ini, settings, objects, false);
}

// An empty list gives the canvas settings alone. Reading that text finds no section 0, takes its
// type as -1 and ends with no objects.
QByteArray DrawingToText(const TKRCanvasSettings &settings, const TKRObjectList &objects)
{
    KRIniStream stream;
    WriteDrawing(stream, settings, objects, true);
    return stream.finish();
}

void ReadDrawingIni(const KRIniText &ini, TKRCanvasSettings &s, TKRObjectList &objects)
{
    const KRIniText::Section *c = ini.findSection(kCanvas);
    // The defaults for size, grid, zoom, pen and brush equal the initialisers in
    // TKRCanvasSettings, so keep the two in step.
    s.VirtualSize = ini.readInteger(c, u"VirtualSize", 960);
    s.UnitsPerDOT = ini.readFloat(c, u"UnitsPerDOT", 24);
    s.ShowGrid = ini.readBool(c, u"ShowGrid", true);
    s.JoinObjects = ini.readBool(c, u"JoinObjects", false);
    s.CanvasZoom = ini.readFloat(c, u"Canvas_Zoom", 100);
    s.CurrentBrushStyle = NameToBrushStyle(ini.readString(c, u"CurrentBrushStyle", QStringLiteral("bsClear")));
    s.CurrentBrushColor = ini.readInteger(c, u"CurrentBrushColor", 0);
    s.CurrentPenStyle = NameToPenStyle(ini.readString(c, u"CurrentPenStyle", QStringLiteral("psSolid")));
    s.CurrentPenColor = ini.readInteger(c, u"CurrentPenColor", 0);
    s.CurrentFont.Name = ini.readString(c, u"CurrentFontName", QStringLiteral("Arial"));
    s.CurrentFont.Color = ini.readInteger(c, u"CurrentFontColor", 0);
    s.CurrentFont.Size = ini.readInteger(c, u"CurrentFontSize", 26);
    // A stored false leaves the incoming style alone: if bold was on before the read, it stays on.
    // The object fonts further down are plainly assigned instead.
    if (ini.readBool(c, u"CurrentFontBold", false))
        s.CurrentFont.Bold = true;
    if (ini.readBool(c, u"CurrentFontItalic", false))
        s.CurrentFont.Italic = true;
    if (ini.readBool(c, u"CurrentFontUnderLine", false))
        s.CurrentFont.Underline = true;
    if (ini.readBool(c, u"CurrentFontStrikeOut", false))
        s.CurrentFont.StrikeOut = true;
    s.CurrentTextLocation = ini.readInteger(c, u"CurrentTextLocation", 0);
    s.CurrentText = ini.readString(c, u"CurrentText", QString());
    s.CurrentAngle = ini.readInteger(c, u"CurrentAngle", 0);
    // Thickness holds only with a solid pen, so the pen style has to be read first. A stored psDot
    // together with a true CurrentThick comes out thin.
    s.CurrentThick = s.CurrentPenStyle == psSolid && ini.readBool(c, u"CurrentThick", false);
    s.ScaleMode = ini.readBool(c, u"fScaleMode", false);

    static const QString kArial = QStringLiteral("Arial");
    static const QString kBrushClear = QStringLiteral("bsClear");
    static const QString kPenClear = QStringLiteral("psClear");
    // These are the same keys as QString, built once and kept between calls, so the loop need not
    // convert them for each object.
    static const QString regX[4] = {kRegX[0], kRegX[1], kRegX[2], kRegX[3]};
    static const QString regY[4] = {kRegY[0], kRegY[1], kRegY[2], kRegY[3]};
    static const QString realX[4] = {kRealX[0], kRealX[1], kRealX[2], kRealX[3]};
    static const QString realY[4] = {kRealY[0], kRealY[1], kRealY[2], kRealY[3]};
    // This destroys the previous objects, so a caller must drop its raw pointers to them before
    // the call.
    objects.clear();
    // Every object needs a section of its own, so the text's own size bounds the loop.
    for (int i = 0; i < ini.sectionCount(); ++i) {
        const KRIniText::Section *sec = ini.findSection(QString::number(i));
        // A missing type and the written terminator both give -1. With sections Canvas, 0, 1 and 2
        // the loop could run four times, but it ends at i = 2, where section 2 holds -1.
        const int type = ini.readInteger(sec, u"ObjType", -1);
        if (type == -1)
            break;
        std::unique_ptr<TKRDrawObject> o = TKRDrawObject::Create(type);
        // A section passed over takes no place in the list, so the objects after it get lower
        // numbers when the drawing is written again.
        if (!o)
            continue; // no writer makes other kinds; such a section is passed over
        // The object defaults differ from the canvas ones: a missing LineMode or TextLocation
        // becomes 1, and a missing pen style becomes psClear instead of psSolid.
        o->LineMode = ini.readInteger(sec, u"LineMode", 1);
        o->TextLocation = ini.readInteger(sec, u"TextLocation", 1);
        o->Text = ini.readString(sec, u"Text", QString());
        o->Angle = ini.readInteger(sec, u"Angle", 0);
        // The clamp keeps the index inside the four key names whatever the text says: 9 becomes 4
        // and -2 becomes 0. Points beyond the count keep the values they had from Create.
        const int regCount = std::clamp(ini.readInteger(sec, u"NumberOfRegPts", 4), 0, 4);
        for (int p = 0; p < regCount; ++p)
            o->RegPts[size_t(p)] = QPoint(ini.readInteger(sec, regX[p], 0), ini.readInteger(sec, regY[p], 0));
        const int realCount = std::clamp(ini.readInteger(sec, u"NumberOfRealPts", 4), 0, 4);
        for (int p = 0; p < realCount; ++p)
            o->RealPts[size_t(p)] = QPointF(ini.readFloat(sec, realX[p], 0), ini.readFloat(sec, realY[p], 0));
        o->Anchor = QPointF(ini.readFloat(sec, u"AnchorX", 0), ini.readFloat(sec, u"AnchorY", 0));
        o->BrushStyle = NameToBrushStyle(ini.readString(sec, u"BrushStyle", kBrushClear));
        o->BrushColor = ini.readInteger(sec, u"BrushColor", 0);
        o->PenStyle = NameToPenStyle(ini.readString(sec, u"PenStyle", kPenClear));
        o->PenColor = ini.readInteger(sec, u"PenColor", 0);
        o->Font.Name = ini.readString(sec, u"FontName", kArial);
        o->Font.Color = ini.readInteger(sec, u"FontColor", 0);
        o->Font.Size = ini.readInteger(sec, u"FontSize", 26);
        o->Font.Bold = ini.readBool(sec, u"FontBold", false);
        o->Font.Italic = ini.readBool(sec, u"FontItalic", false);
        o->Font.Underline = ini.readBool(sec, u"FontUnderLine", false);
        o->Font.StrikeOut = ini.readBool(sec, u"FontStrikeOut", false);
        o->Visible = ini.readBool(sec, u"Visible", true);
        o->Thick = ini.readBool(sec, u"Thick", false);
        // The selection has no key in the text, so a loaded object starts unselected.
        o->Selected = false;
        objects.push_back(std::move(o));
    }
}

bool IsDrawingText(const KRIniText &ini, const QByteArray &bytes)
{
    // Blanks and line breaks alone also count as an empty drawing.
    if (bytes.trimmed().isEmpty())
        return true;
    // Either section is enough: a text with only section 0 is read with the default canvas
    // settings.
    return ini.hasSection(kCanvas) || ini.hasSection(QStringLiteral("0"));
}

} // namespace orv::sketch
