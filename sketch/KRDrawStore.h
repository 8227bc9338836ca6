#pragma once
// The stored text of a drawing: a "Canvas" section with the canvas settings and the
// drawing defaults, then one section per object from back to front ("0", "1", ...), and
// after the last object a section holding only "ObjType=-1".

#include "sketch/KRDrawObjects.h"
#include "sketch/KRIniText.h"

namespace orv::sketch {

// The canvas settings and the defaults given to new objects, as stored.
struct TKRCanvasSettings {
    int VirtualSize = 960;
    double UnitsPerDOT = 24;
    bool ShowGrid = true;
    bool JoinObjects = false;
    double CanvasZoom = 100;
    quint8 CurrentBrushStyle = bsClear;
    TColor CurrentBrushColor = 0;
    quint8 CurrentPenStyle = psSolid;
    TColor CurrentPenColor = 0;
    TKRFont CurrentFont;
    int CurrentTextLocation = 0;
    QString CurrentText;
    int CurrentAngle = 0;
    bool CurrentThick = false;
    bool ScaleMode = false;
};

// Writes the drawing into `ini` (entries already there and not rewritten stay).
void WriteDrawingIni(KRIniText &ini, const TKRCanvasSettings &settings, const TKRObjectList &objects);
QByteArray DrawingToText(const TKRCanvasSettings &settings, const TKRObjectList &objects);

// Reads a drawing. `settings` comes in with the surface's current settings: the font
// styles that read true are added to its current font, the rest is replaced by the stored
// values or their defaults. `objects` is replaced.
void ReadDrawingIni(const KRIniText &ini, TKRCanvasSettings &settings, TKRObjectList &objects);

// Whether `bytes` can be taken as a drawing: empty (an empty drawing), or holding a
// "Canvas" section or a first object section. Anything else is some other content that
// would read as an empty drawing.
bool IsDrawingText(const KRIniText &ini, const QByteArray &bytes);

} // namespace orv::sketch
