#pragma once
// The drawing surface: the square canvas on which a sketch is drawn and edited. It owns
// the objects (back to front), maps the canvas's inches to pixels, snaps to the grid,
// paints the grid and the objects, creates new objects with the drawing defaults, edits
// the selection, keeps the measurement text, reacts to the mouse and reads and writes
// the drawing text. It always lives inside one drawing component (TKRDraw), which
// scrolls it and links it to a BLOB field.

#include "sketch/KRDrawStore.h"

#include "platform/report/Picture.h"

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QPolygon>
#include <QWidget>

namespace orv::sketch {

class TKRDraw;

// The tools of the surface (its Mode).
enum TKRDrawMode {
    dmSelect = 0, dmLine = 1, dmRect = 2, dmText = 3, dmDimLine = 4, dmZoom = 5,
    dmEllipse = 6, dmThickLine = 7, dmLabelLine = 8, dmDotLine = 9, dmQuickSketch = 10
};

class TKRDrawSurface : public QWidget {
    Q_OBJECT
public:
    explicit TKRDrawSurface(TKRDraw *host);
    ~TKRDrawSurface() override;

    TKRDraw *Host() const { return m_host; }

    // The drawing, back to front.
    const TKRObjectList &Objects() const { return m_objects; }
    TKRObjectList &Objects() { return m_objects; }
    int ObjectCount() const { return int(m_objects.size()); }

    // Settings and drawing defaults as stored.
    const TKRCanvasSettings &Settings() const { return m_settings; }
    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    int VirtualSize() const { return m_settings.VirtualSize; }
    void SetVirtualSize(int n);
    int StartSize() const { return m_startSize; }
    void SetStartSize(int n);
    double CanvasZoom() const { return m_settings.CanvasZoom; }
    void SetZoom(double zoom);
    double UnitsPerDOT() const { return m_settings.UnitsPerDOT; }
    void SetUnitsPerDot(double units);
    double PixelsPerUnit() const { return m_pixelsPerUnit; }
    bool ShowGrid() const { return m_settings.ShowGrid; }
    void SetShowGrid(bool show);
    bool JoinObjects() const { return m_settings.JoinObjects; }
    void SetJoinObjects(bool join);
    bool ScaleMode() const { return m_settings.ScaleMode; }
    void SetScaleMode(bool mode) { m_settings.ScaleMode = mode; }
    bool StretchPrinting() const { return m_stretchPrinting; }
    void SetStretchPrinting(bool stretch) { m_stretchPrinting = stretch; }

    quint8 CurrentBrushStyle() const { return m_settings.CurrentBrushStyle; }
    void SetCurrentBrushStyle(quint8 style) { m_settings.CurrentBrushStyle = style; }
    TColor CurrentBrushColor() const { return m_settings.CurrentBrushColor; }
    void SetCurrentBrushColor(TColor color) { m_settings.CurrentBrushColor = color; }
    quint8 CurrentPenStyle() const { return m_settings.CurrentPenStyle; }
    void SetCurrentPenStyle(quint8 style) { m_settings.CurrentPenStyle = style; }
    TColor CurrentPenColor() const { return m_settings.CurrentPenColor; }
    void SetCurrentPenColor(TColor color) { m_settings.CurrentPenColor = color; }
    const TKRFont &CurrentFont() const { return m_settings.CurrentFont; }
    void SetCurrentFont(const TKRFont &font) { m_settings.CurrentFont = font; }
    int CurrentTextLocation() const { return m_settings.CurrentTextLocation; }
    void SetCurrentTextLocation(int location) { m_settings.CurrentTextLocation = location; }
    QString CurrentText() const { return m_settings.CurrentText; }
    void SetCurrentText(const QString &text) { m_settings.CurrentText = text; }
    int CurrentAngle() const { return m_settings.CurrentAngle; }
    void SetCurrentAngle(int angle) { m_settings.CurrentAngle = angle; }
    bool CurrentThick() const { return m_settings.CurrentThick; }
    void SetCurrentThick(bool thick) { m_settings.CurrentThick = thick; }

    // Pixels per inch: (100 / CanvasZoom) * PixelsPerUnit.
    double DrawScale() const;
    double SnapToGrid(double v) const;
    // A pixel as a snapped real value, and that value back as a pixel.
    double SnapPixel(int p) const { return SnapToGrid(p / DrawScale()); }
    int SnapPixelInPlace(int p) const { return RoundHalfUp(DrawScale() * SnapPixel(p)); }
    void Rescale(bool repaint);

    // New objects; each is added in front, painted and stored into the field.
    void InitNewObject(TKRDrawObject &o, double x1, double y1, double x2, double y2);
    TKRDrawObject *AddLine(double x1, double y1, double x2, double y2);
    TKRDrawObject *AddThickLine(double x1, double y1, double x2, double y2);
    TKRDrawObject *AddDotLine(double x1, double y1, double x2, double y2);
    TKRDrawObject *AddDimLine(double x1, double y1, double x2, double y2);
    TKRDrawObject *AddLabelLine(const QString &text, double x1, double y1, double x2, double y2);
    TKRDrawObject *AddRect(double x1, double y1, double x2, double y2);
    TKRDrawObject *AddEllipse(double x1, double y1, double x2, double y2);
    // The angle is the one last chosen in the text dialog (TextDialogAngle).
    TKRDrawObject *AddText(const QString &text, double x1, double y1, double x2, double y2);
    int TextDialogAngle() const { return m_textDialogAngle; }
    void SetTextDialogAngle(int angle) { m_textDialogAngle = angle; }

    // The selection.
    void DeselectAll();
    TKRDrawObject *FirstSelected() const;
    bool AnySelected() const { return FirstSelected() != nullptr; }
    void SetSelectedBrushColor(TColor color);
    void SetSelectedPenColor(TColor color);
    void SetSelectedBrushStyle(quint8 style);
    void SetSelectedPenStyle(quint8 style);
    void SetSelectedThick(bool thick);
    void SetSelectedFont(const TKRFont &font);
    void SetSelectedTextAndAngle(const QString &text, int angle);
    void DeleteSelected();
    // Frees one object of the drawing.
    void RemoveObject(const TKRDrawObject *o);
    void BringSelectedToFront();
    void SendSelectedToBack();
    void MoveSelectedLabels(bool down);
    void CycleSelectedLineMode();
    void SetSelectedPoints(double x1, double y1, double x2, double y2);
    void ShowSelectedMeasures();

    // Measurements.
    void ShowLineMeasure(double x1, double y1, double x2, double y2);
    void ShowBoxMeasures(double x1, double y1, double x2, double y2);
    const QString &MeasureText() const { return m_measureText; }
    void SetMeasureText(const QString &text) { m_measureText = text; }
    double MeasuredWidth() const { return m_width; }
    double MeasuredHeight() const { return m_height; }
    double MeasuredLength() const { return m_length; }

    // Painting.
    void DrawAll(QPainter &canvas, const QRect &clip = QRect());
    QRect ObjectBounds();
    void PaintObjectsOffset(QPainter &canvas, int dx, int dy);
    bool AutoZoomForGrid();
    // Paints the drawing again (the cached picture is dropped).
    void RepaintSurface();
    bool PaintingSuspended() const { return m_paintingSuspended; }
    void SetPaintingSuspended(bool suspended) { m_paintingSuspended = suspended; }
    bool Exporting() const { return m_exporting; }

    // The drawing text (format 0) and picture exports (1 bitmap, 2 vector picture).
    bool SaveToIniFile(const QString &fileName, int size, int format);
    void LoadFromIniFile(const QString &fileName, int format);
    QByteArray SaveToText() const;
    // Replaces the drawing by `bytes`; false when they are not a drawing text (the
    // drawing is then empty with the default canvas).
    bool LoadFromText(const QByteArray &bytes);
    QImage ExportBitmap();
    // The drawing as a vector picture of the report engine, `size` pixels at 96 per inch
    // on its longer side (with StretchPrinting the objects alone, fitted to that size).
    report::Picture ExportPicture(int size);

    // The interaction state of the mouse (see the mouse handlers).
    int SelectSubMode() const { return m_selectSubMode; }
    bool ButtonDown() const { return m_buttonDown; }
    QPoint MoveRawPixel() const { return m_movePixel; }
    // The feedback figures drawn over the drawing while dragging, in pixels.
    struct Feedback {
        enum Kind { Line, Rect, Ellipse, Polygon } kind;
        QPolygon points;
        QPen pen;
        QBrush brush;
    };
    const std::vector<Feedback> &FeedbackFigures() const { return m_feedback; }
    // True while a mouse move is being handled by any surface; a move arriving then is dropped.
    static bool MoveInProgress();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

public:
    // The mouse handlers with the platform's arguments (pixels of the surface); the
    // Qt events come here, and tests drive them directly.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void DblClick();

private:
    TKRDrawObject *AddObject(std::unique_ptr<TKRDrawObject> o);
    // Paints the objects (or one) where nothing is shown, so that their hit polygons and
    // derived points follow the current scale.
    void RefreshHitPolygons(TKRDrawObject *only = nullptr);
    void StoreToField();
    void ApplyLoaded(const TKRCanvasSettings &settings);
    QPoint Constrain(QPoint p, QPoint ref, bool lineLike, bool boxLike) const;
    // The Ctrl constraint of the tool (or of the handle being dragged).
    QPoint ConstrainForTool(QPoint p) const;
    void ShowMeasuresOf(const TKRDrawObject &o);
    void DecideSelectSubMode();
    void BuildFeedback(QPoint end);

    TKRDraw *m_host;
    TKRObjectList m_objects;
    TKRCanvasSettings m_settings;
    int m_mode = 0;
    int m_startSize = 480;
    double m_pixelsPerUnit = 2;
    bool m_stretchPrinting = true;
    int m_textDialogAngle = 0;
    QString m_measureText;
    double m_width = 0, m_height = 0, m_length = 0;
    bool m_paintingSuspended = false;
    bool m_exporting = false;

    // The drawing as last painted, for the part of the surface that was shown; the
    // feedback figures are drawn over it.
    QImage m_cache;
    QRect m_cacheRect;
    bool m_cacheValid = false;

    // Interaction state.
    bool m_buttonDown = false;
    bool m_moved = false;
    bool m_shiftAtDown = false;
    QPointF m_downReal, m_downSnapped;
    QPoint m_downPixel;
    QPointF m_moveReal, m_moveSnapped;
    QPoint m_movePixel;
    QPointF m_upReal, m_upSnapped;
    QPoint m_rubberEnd{-999, -999};
    int m_selectSubMode = 1;
    TKRDrawObject *m_grabbed = nullptr;
    std::vector<Feedback> m_feedback;
};

} // namespace orv::sketch
