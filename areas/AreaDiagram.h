#pragma once
// The floor plan of one room area, drawn from its components in the claim's Roofs.db: the
// main area as a rectangle, offsets bumped out of its walls (the shared wall dotted),
// closets with their doors, windows, swinging doors, wall openings, and wings or columns
// standing inside. Only plain lines are drawn, scaled to whole pixels per foot on each
// axis so that the plan fits a pixel box. Everything goes through a QPainter, so the same
// code draws into the entry screen's paint box and into a report's recorded picture.
//
// The "canvas brush" is the painter's brush colour, or its background colour when it has
// no brush; erased wall pieces are drawn in it.

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// Plan feet to pixels: x to the right, y downward, each axis with its whole pixels per
// foot; positions are truncated toward zero.
struct TAreaPlanScale {
    int Left = 0, Top = 0;
    int XScale = 0, YScale = 0;
    int X(double feet) const { return Left + int(feet * XScale); }
    int Y(double feet) const { return Top + int(feet * YScale); }
    int DX(double feet) const { return int(feet * XScale); }
    int DY(double feet) const { return int(feet * YScale); }
};

// Draws the plan of area `AreaID` of the claim folder `DatabaseName` into the pixel box,
// the component with `SelectedSequence` in red (-1 for none). A failed open ends it through
// the silent abort after the safe operation's message.
void DrawAreaDiagram(const QString &DatabaseName, int AreaID, int SelectedSequence, QPainter &Canvas, int Left,
                     int Top, int Width, int Height, int VertResolution, int HorizResolution, int PenWidth,
                     bool ClearBackground, bool ColourByType);

// False when a window or door of the area has a quantity above one (such areas are not
// drawn).
bool CanDrawAreaDiagram(const QString &DatabaseName, int AreaID);

// Fills the box from (Left, Top) to (Left + Width - 1, Top + Height - 1) with the canvas brush.
void FillCanvasRect(QPainter &Canvas, int Left, int Top, int Width, int Height);

// The four sides of a pixel rectangle with the current pen, from the top-left corner
// clockwise back to it.
void DrawRectOutline(const QRect &Rect, QPainter &Canvas);

// A swinging door whose opening runs along a wall from `Start` to `Start + Width` feet on
// the wall line `Wall` (y for a horizontal wall, x for a vertical one). `Hinged` 0 puts the
// hinge at the start, 1 at the end; the leaf goes toward `LeafSide` (-1 up or left, +1 down
// or right). Other hinge values draw nothing.
void DrawHorizontalWallDoor(QPainter &Canvas, const TAreaPlanScale &Scale, double Start, double Wall, double Width,
                            int Hinged, int LeafSide);
void DrawVerticalWallDoor(QPainter &Canvas, const TAreaPlanScale &Scale, double Start, double Wall, double Width,
                          int Hinged, int LeafSide);

// The colour erased lines are drawn in (see above).
QColor CanvasBrushColour(const QPainter &Canvas);

// Lets the estimate report draw area floor plans (called once at start-up).
void RegisterAreaDiagramPrinting();
