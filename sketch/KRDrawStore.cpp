#include "sketch/KRDrawStore.h"

namespace orv::sketch {

namespace {

const QString kCanvas = QStringLiteral("Canvas");

QString PtName(const char *prefix, char axis, int i)
{
    return QLatin1String(prefix) + QLatin1Char(axis) + QString::number(i);
}

} // namespace

void WriteDrawingIni(KRIniText &ini, const TKRCanvasSettings &s, const TKRObjectList &objects)
{
    ini.writeInteger(kCanvas, QStringLiteral("VirtualSize"), s.VirtualSize);
    ini.writeFloat(kCanvas, QStringLiteral("UnitsPerDOT"), s.UnitsPerDOT);
    ini.writeBool(kCanvas, QStringLiteral("ShowGrid"), s.ShowGrid);
    ini.writeBool(kCanvas, QStringLiteral("JoinObjects"), s.JoinObjects);
    ini.writeFloat(kCanvas, QStringLiteral("Canvas_Zoom"), s.CanvasZoom);
    ini.writeString(kCanvas, QStringLiteral("CurrentBrushStyle"), BrushStyleToName(s.CurrentBrushStyle));
    ini.writeInteger(kCanvas, QStringLiteral("CurrentBrushColor"), s.CurrentBrushColor);
    ini.writeString(kCanvas, QStringLiteral("CurrentPenStyle"), PenStyleToName(s.CurrentPenStyle));
    ini.writeInteger(kCanvas, QStringLiteral("CurrentPenColor"), s.CurrentPenColor);
    ini.writeString(kCanvas, QStringLiteral("CurrentFontName"), s.CurrentFont.Name);
    ini.writeInteger(kCanvas, QStringLiteral("CurrentFontColor"), s.CurrentFont.Color);
    ini.writeInteger(kCanvas, QStringLiteral("CurrentFontSize"), s.CurrentFont.Size);
    ini.writeBool(kCanvas, QStringLiteral("CurrentFontBold"), s.CurrentFont.Bold);
    ini.writeBool(kCanvas, QStringLiteral("CurrentFontItalic"), s.CurrentFont.Italic);
    ini.writeBool(kCanvas, QStringLiteral("CurrentFontUnderLine"), s.CurrentFont.Underline);
    ini.writeBool(kCanvas, QStringLiteral("CurrentFontStrikeOut"), s.CurrentFont.StrikeOut);
    ini.writeInteger(kCanvas, QStringLiteral("CurrentTextLocation"), s.CurrentTextLocation);
    ini.writeString(kCanvas, QStringLiteral("CurrentText"), s.CurrentText);
    ini.writeInteger(kCanvas, QStringLiteral("CurrentAngle"), s.CurrentAngle);
    ini.writeBool(kCanvas, QStringLiteral("CurrentThick"), s.CurrentThick);
    ini.writeBool(kCanvas, QStringLiteral("fScaleMode"), s.ScaleMode);

    for (size_t i = 0; i < objects.size(); ++i) {
        const TKRDrawObject &o = *objects[i];
        const QString sec = QString::number(i);
        ini.writeInteger(sec, QStringLiteral("ObjType"), o.ObjType);
        ini.writeInteger(sec, QStringLiteral("LineMode"), o.LineMode);
        ini.writeInteger(sec, QStringLiteral("TextLocation"), o.TextLocation);
        ini.writeString(sec, QStringLiteral("Text"), o.Text);
        ini.writeInteger(sec, QStringLiteral("Angle"), o.Angle);
        ini.writeInteger(sec, QStringLiteral("NumberOfRegPts"), 4);
        for (int p = 1; p <= 4; ++p) {
            ini.writeInteger(sec, PtName("RegPts", 'X', p), o.RegPts[size_t(p - 1)].x());
            ini.writeInteger(sec, PtName("RegPts", 'Y', p), o.RegPts[size_t(p - 1)].y());
        }
        ini.writeInteger(sec, QStringLiteral("NumberOfRealPts"), 4);
        for (int p = 1; p <= 4; ++p) {
            ini.writeFloat(sec, PtName("RealPts", 'X', p), o.RealPts[size_t(p - 1)].x());
            ini.writeFloat(sec, PtName("RealPts", 'Y', p), o.RealPts[size_t(p - 1)].y());
        }
        ini.writeFloat(sec, QStringLiteral("AnchorX"), o.Anchor.x());
        ini.writeFloat(sec, QStringLiteral("AnchorY"), o.Anchor.y());
        ini.writeString(sec, QStringLiteral("BrushStyle"), BrushStyleToName(o.BrushStyle));
        ini.writeInteger(sec, QStringLiteral("BrushColor"), o.BrushColor);
        ini.writeString(sec, QStringLiteral("PenStyle"), PenStyleToName(o.PenStyle));
        ini.writeInteger(sec, QStringLiteral("PenColor"), o.PenColor);
        ini.writeString(sec, QStringLiteral("FontName"), o.Font.Name);
        ini.writeInteger(sec, QStringLiteral("FontColor"), o.Font.Color);
        ini.writeInteger(sec, QStringLiteral("FontSize"), o.Font.Size);
        ini.writeBool(sec, QStringLiteral("FontBold"), o.Font.Bold);
        ini.writeBool(sec, QStringLiteral("FontItalic"), o.Font.Italic);
        ini.writeBool(sec, QStringLiteral("FontUnderLine"), o.Font.Underline);
        ini.writeBool(sec, QStringLiteral("FontStrikeOut"), o.Font.StrikeOut);
        ini.writeBool(sec, QStringLiteral("Visible"), o.Visible);
        ini.writeBool(sec, QStringLiteral("Thick"), o.Thick);
        ini.writeInteger(QString::number(i + 1), QStringLiteral("ObjType"), -1);
    }
}

QByteArray DrawingToText(const TKRCanvasSettings &settings, const TKRObjectList &objects)
{
    KRIniText ini;
    WriteDrawingIni(ini, settings, objects);
    return ini.toBytes();
}

void ReadDrawingIni(const KRIniText &ini, TKRCanvasSettings &s, TKRObjectList &objects)
{
    s.VirtualSize = ini.readInteger(kCanvas, QStringLiteral("VirtualSize"), 960);
    s.UnitsPerDOT = ini.readFloat(kCanvas, QStringLiteral("UnitsPerDOT"), 24);
    s.ShowGrid = ini.readBool(kCanvas, QStringLiteral("ShowGrid"), true);
    s.JoinObjects = ini.readBool(kCanvas, QStringLiteral("JoinObjects"), false);
    s.CanvasZoom = ini.readFloat(kCanvas, QStringLiteral("Canvas_Zoom"), 100);
    s.CurrentBrushStyle = NameToBrushStyle(ini.readString(kCanvas, QStringLiteral("CurrentBrushStyle"), QStringLiteral("bsClear")));
    s.CurrentBrushColor = ini.readInteger(kCanvas, QStringLiteral("CurrentBrushColor"), 0);
    s.CurrentPenStyle = NameToPenStyle(ini.readString(kCanvas, QStringLiteral("CurrentPenStyle"), QStringLiteral("psSolid")));
    s.CurrentPenColor = ini.readInteger(kCanvas, QStringLiteral("CurrentPenColor"), 0);
    s.CurrentFont.Name = ini.readString(kCanvas, QStringLiteral("CurrentFontName"), QStringLiteral("Arial"));
    s.CurrentFont.Color = ini.readInteger(kCanvas, QStringLiteral("CurrentFontColor"), 0);
    s.CurrentFont.Size = ini.readInteger(kCanvas, QStringLiteral("CurrentFontSize"), 26);
    if (ini.readBool(kCanvas, QStringLiteral("CurrentFontBold"), false))
        s.CurrentFont.Bold = true;
    if (ini.readBool(kCanvas, QStringLiteral("CurrentFontItalic"), false))
        s.CurrentFont.Italic = true;
    if (ini.readBool(kCanvas, QStringLiteral("CurrentFontUnderLine"), false))
        s.CurrentFont.Underline = true;
    if (ini.readBool(kCanvas, QStringLiteral("CurrentFontStrikeOut"), false))
        s.CurrentFont.StrikeOut = true;
    s.CurrentTextLocation = ini.readInteger(kCanvas, QStringLiteral("CurrentTextLocation"), 0);
    s.CurrentText = ini.readString(kCanvas, QStringLiteral("CurrentText"), QString());
    s.CurrentAngle = ini.readInteger(kCanvas, QStringLiteral("CurrentAngle"), 0);
    s.CurrentThick = s.CurrentPenStyle == psSolid && ini.readBool(kCanvas, QStringLiteral("CurrentThick"), false);
    s.ScaleMode = ini.readBool(kCanvas, QStringLiteral("fScaleMode"), false);

    objects.clear();
    // Every object needs a section of its own, so the text's own size bounds the loop.
    for (int i = 0; i < ini.sectionCount(); ++i) {
        const QString sec = QString::number(i);
        const int type = ini.readInteger(sec, QStringLiteral("ObjType"), -1);
        if (type == -1)
            break;
        std::unique_ptr<TKRDrawObject> o = TKRDrawObject::Create(type);
        if (!o)
            continue; // no writer makes other kinds; such a section is passed over
        o->LineMode = ini.readInteger(sec, QStringLiteral("LineMode"), 1);
        o->TextLocation = ini.readInteger(sec, QStringLiteral("TextLocation"), 1);
        o->Text = ini.readString(sec, QStringLiteral("Text"), QString());
        o->Angle = ini.readInteger(sec, QStringLiteral("Angle"), 0);
        const int regCount = std::clamp(ini.readInteger(sec, QStringLiteral("NumberOfRegPts"), 4), 0, 4);
        for (int p = 1; p <= regCount; ++p)
            o->RegPts[size_t(p - 1)] = QPoint(ini.readInteger(sec, PtName("RegPts", 'X', p), 0),
                                              ini.readInteger(sec, PtName("RegPts", 'Y', p), 0));
        const int realCount = std::clamp(ini.readInteger(sec, QStringLiteral("NumberOfRealPts"), 4), 0, 4);
        for (int p = 1; p <= realCount; ++p)
            o->RealPts[size_t(p - 1)] = QPointF(ini.readFloat(sec, PtName("RealPts", 'X', p), 0),
                                                ini.readFloat(sec, PtName("RealPts", 'Y', p), 0));
        o->Anchor = QPointF(ini.readFloat(sec, QStringLiteral("AnchorX"), 0), ini.readFloat(sec, QStringLiteral("AnchorY"), 0));
        o->BrushStyle = NameToBrushStyle(ini.readString(sec, QStringLiteral("BrushStyle"), QStringLiteral("bsClear")));
        o->BrushColor = ini.readInteger(sec, QStringLiteral("BrushColor"), 0);
        o->PenStyle = NameToPenStyle(ini.readString(sec, QStringLiteral("PenStyle"), QStringLiteral("psClear")));
        o->PenColor = ini.readInteger(sec, QStringLiteral("PenColor"), 0);
        o->Font.Name = ini.readString(sec, QStringLiteral("FontName"), QStringLiteral("Arial"));
        o->Font.Color = ini.readInteger(sec, QStringLiteral("FontColor"), 0);
        o->Font.Size = ini.readInteger(sec, QStringLiteral("FontSize"), 26);
        o->Font.Bold = ini.readBool(sec, QStringLiteral("FontBold"), false);
        o->Font.Italic = ini.readBool(sec, QStringLiteral("FontItalic"), false);
        o->Font.Underline = ini.readBool(sec, QStringLiteral("FontUnderLine"), false);
        o->Font.StrikeOut = ini.readBool(sec, QStringLiteral("FontStrikeOut"), false);
        o->Visible = ini.readBool(sec, QStringLiteral("Visible"), true);
        o->Thick = ini.readBool(sec, QStringLiteral("Thick"), false);
        o->Selected = false;
        objects.push_back(std::move(o));
    }
}

bool IsDrawingText(const KRIniText &ini, const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return true;
    return ini.hasSection(kCanvas) || ini.hasSection(QStringLiteral("0"));
}

} // namespace orv::sketch
