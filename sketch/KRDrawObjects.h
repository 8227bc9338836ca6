#pragma once
// The drawn objects of a sketch: rectangles, texts, lines with their dimension and label
// forms, and ellipses. Geometry is kept in inches (x to the right, y downward from the
// canvas's top-left corner); each kind draws itself at a given scale in pixels per inch
// and keeps the pixel polygon it covered for hit testing.

#include "sketch/KRCommon.h"

#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QRegion>
#include <QStaticText>

#include <array>
#include <memory>
#include <vector>

class QPainter;

namespace orv::sketch {

// The font of an object or of the drawing defaults. Size is in points at one pixel per
// inch; drawing scales it.
struct TKRFont {
    QString Name = QStringLiteral("MS Sans Serif");
    int Size = 8;
    TColor Color = clWindowText;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const TKRFont &) const = default;
    // The font drawn at `points` points (at least 1).
    QFont toQFont(int points) const;
};

// Scaled font size in points for a drawing scale: at least 1.
int ScaledFontPoints(int size, double drawScale);

enum TKRObjType { otRect = 2, otText = 3, otLine = 4, otEllipse = 5 };

class TKRDrawObject {
public:
    TKRDrawObject() = default;
    virtual ~TKRDrawObject();
    TKRDrawObject(const TKRDrawObject &) = delete;
    TKRDrawObject &operator=(const TKRDrawObject &) = delete;

    // Creates the object kind of `objType` (2 to 5); null for any other value.
    static std::unique_ptr<TKRDrawObject> Create(int objType);

    QRegion Region;
    bool Thick = false;
    int LineMode = 0;
    int TextLocation = 0;
    QString Text;
    int Angle = 0;
    int ObjType = 0;
    std::array<QPoint, 4> RegPts{};
    std::array<QPointF, 4> RealPts{};
    QPointF Anchor;
    quint8 BrushStyle = 0;
    TColor BrushColor = 0;
    quint8 PenStyle = 0;
    TColor PenColor = 0;
    TKRFont Font;
    bool Selected = false;
    bool Visible = false;
    QPoint DrawOffset;

    virtual void Draw(QPainter &canvas, double drawScale);
    virtual bool Hit(double drawScale, double x, double y) const;
    virtual void SetPoints(double x1, double y1, double x2, double y2);
    virtual bool HandleHit(double drawScale, double x, double y);

    void Paint(QPainter &canvas, double drawScale);
    void OffPaint(QPainter &canvas, int offsetX, int offsetY, double drawScale);
    bool BndsHit(double drawScale, double x1, double y1, double x2, double y2) const;
    static void DrawHandleAtPoint(QPainter &canvas, int x, int y, double drawScale);
    const TKRFont &GetFont() const { return Font; }
    void SetFont(const TKRFont &font) { Font = font; }

protected:
    // A text laid out in the object's font at a size, kept until the text, the font or the
    // size changes (laying text out is the dearest part of painting a drawing).
    struct TextLayout {
        TKRFont font;
        int points = 0;
        QString text;
        QFont qfont;
        QStaticText staticText;
        int width = 0;
        int height = 0;
        bool valid = false;
    };
    const TextLayout &Layout(const QString &text, int points) const;
    // Writes a laid-out text with its top-left corner at `topLeft`, turned counter-clockwise
    // by `degrees` around that corner, on a box of `background` unless that is invalid.
    void DrawLayout(QPainter &canvas, const QPoint &topLeft, double degrees, const TextLayout &layout,
                    const QColor &background) const;

    void ApplyPenAndBrush(QPainter &canvas) const;
    // The pixel of a real point; false (and the point clamped) when it cannot be drawn.
    static bool ScreenPoint(const QPointF &real, double drawScale, QPoint &out);
    void DrawHandles(QPainter &canvas, double drawScale, int count) const;

private:
    mutable TextLayout m_layout;
};

class TKRDrawRectObject : public TKRDrawObject {
public:
    void Draw(QPainter &canvas, double drawScale) override;
};

class TKRDrawEllipseObject : public TKRDrawObject {
public:
    void Draw(QPainter &canvas, double drawScale) override;
};

class TKRDrawTextObject : public TKRDrawObject {
public:
    void Draw(QPainter &canvas, double drawScale) override;
    bool HandleHit(double drawScale, double x, double y) override;
};

class TKRDrawDimLineObject : public TKRDrawObject {
public:
    void Draw(QPainter &canvas, double drawScale) override;
    // The label a line shows (empty for a plain line).
    QString LabelText() const;
};

using TKRObjectList = std::vector<std::unique_ptr<TKRDrawObject>>;

} // namespace orv::sketch
