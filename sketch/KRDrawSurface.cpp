/*
 * Shows and edits a drawing whose objects are kept in a list from back to front, and exports it as
 * text, bitmap or picture. Object coordinates are in drawing units and become pixels through one
 * scale, derived from start size, virtual size and zoom. A change drops the cached image and
 * requests a paint, which rebuilds the cache through DrawAll and lays the feedback shapes over it.
 * Painting an object also refreshes its pixel points, from which bounds are taken, so an export
 * sets its own scale, paints, measures and then restores the screen state.
 */
#include "sketch/KRDrawSurface.h"

#include "sketch/KRDraw.h"

#include "platform/report/PrintFile.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cmath>

namespace orv::sketch {

TKRDrawSurface::TKRDrawSurface(TKRDraw *host) : QWidget(host), m_host(host)
{
    setObjectName(QStringLiteral("DrawSurface"));
    // The paint code covers the exposed pixels itself, so Qt can skip erasing the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With tracking on, move events also arrive while no mouse button is held.
    setMouseTracking(true);
    m_settings.CurrentFont = TKRFont{};
}

TKRDrawSurface::~TKRDrawSurface() = default;

double TKRDrawSurface::DrawScale() const
{
    return (100 / m_settings.CanvasZoom) * m_pixelsPerUnit;
}

// Counts in grid steps and moves up only from three quarters of a step. With 24 units per dot, 42
// is 1.75 steps, becomes 2.0 and gives 48, while 40 is 1.67 steps, becomes 1.92 and is cut to 24.
// Negative values are cut toward zero.
double TKRDrawSurface::SnapToGrid(double v) const
{
    double g = v / m_settings.UnitsPerDOT;
    // A step of zero or an infinite coordinate has no usable quotient, so the result is 0.
    if (!std::isfinite(g))
        return 0;
    if (g - std::trunc(g) > 0.25)
        g += 0.25;
    return std::trunc(g) * m_settings.UnitsPerDOT;
}

void TKRDrawSurface::SetVirtualSize(int n)
{
    // Sizes below 1 become 1, for which Rescale uses one pixel per unit.
    m_settings.VirtualSize = std::max(1, n);
    Rescale(true);
}

void TKRDrawSurface::SetStartSize(int n)
{
    m_startSize = std::max(1, n);
    Rescale(true);
}

void TKRDrawSurface::SetZoom(double zoom)
{
    // A zoom that is not a positive number would give no scale at all.
    m_settings.CanvasZoom = std::isfinite(zoom) && zoom > 0 ? zoom : 100;
    Rescale(true);
}

void TKRDrawSurface::SetUnitsPerDot(double units)
{
    // The negated comparison also catches NaN. A rejected value leaves the old step in place and
    // causes no repaint.
    if (!(units >= 1) || !std::isfinite(units))
        return;
    m_settings.UnitsPerDOT = units;
    Rescale(true);
}

void TKRDrawSurface::SetShowGrid(bool show)
{
    m_settings.ShowGrid = show;
    RepaintSurface();
}

void TKRDrawSurface::SetJoinObjects(bool join)
{
    m_settings.JoinObjects = join;
    RepaintSurface();
}

// Derives the scale and the square widget size from the settings, and must follow each change to
// start size, virtual size or zoom. With start size 480, virtual size 960 and zoom 50, a unit is
// 0.5 pixels before zoom and 1.0 after it, so the side is 960.
void TKRDrawSurface::Rescale(bool repaint)
{
    // This has to be set before DrawScale is called on the next line, which multiplies by it.
    m_pixelsPerUnit = m_settings.VirtualSize < 2 ? 1.0 : double(m_startSize) / m_settings.VirtualSize;
    const int side = std::clamp(RoundHalfUp(DrawScale() * m_settings.VirtualSize), 0, QWIDGETSIZE_MAX);
    resize(side, side);
    // The cached pixels belong to the old scale, so they are dropped even when the caller wants no
    // repaint yet.
    m_cacheValid = false;
    if (repaint)
        RepaintSurface();
    if (m_host)
        m_host->UpdateScrollBars();
}

// The update call only queues a paint event, so several calls in a row lead to one redraw.
// Dropping the cache is what makes that paint run DrawAll again.
void TKRDrawSurface::RepaintSurface()
{
    m_cacheValid = false;
    update();
}

// ------------------------------------------------------------------ new objects

void TKRDrawSurface::InitNewObject(TKRDrawObject &o, double x1, double y1, double x2, double y2)
{
    // A new object replaces the selection as the thing being worked on, so the old selection is
    // cleared first. Callers that want their own text, angle, thickness or pen must set them after
    // this method, because it overwrites them with the current defaults.
    DeselectAll();
    o.SetPoints(x1, y1, x2, y2);
    o.BrushStyle = m_settings.CurrentBrushStyle;
    o.BrushColor = m_settings.CurrentBrushColor;
    o.PenColor = m_settings.CurrentPenColor;
    o.Selected = false;
    o.Visible = true;
    o.Font = m_settings.CurrentFont;
    o.Text = m_settings.CurrentText;
    o.Angle = m_settings.CurrentAngle;
    o.Thick = m_settings.CurrentThick;
    // A thick object gets a solid pen whatever the current style is, the same pairing that
    // ReadDrawingIni keeps for the canvas defaults.
    o.PenStyle = o.Thick ? quint8(psSolid) : m_settings.CurrentPenStyle;
    if (o.ObjType == otLine)
        o.TextLocation = m_settings.CurrentTextLocation;
}

// Paints into a one-pixel image for the side effect alone: each painted object recomputes its
// pixel data at the present scale. A null argument means all objects.
void TKRDrawSurface::RefreshHitPolygons(TKRDrawObject *only)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter p(&scratch);
    for (auto &o : m_objects)
        if (!only || o.get() == only)
            o->Paint(p, DrawScale());
}

TKRDrawObject *TKRDrawSurface::AddObject(std::unique_ptr<TKRDrawObject> o)
{
    // The pointer is taken before the move empties the unique_ptr. The list owns the object from
    // then on, and the returned pointer stays good until the object is deleted or another drawing
    // is loaded.
    TKRDrawObject *added = o.get();
    m_objects.push_back(std::move(o));
    // Painting it now gives it its hit polygon before the next full repaint.
    RefreshHitPolygons(added);
    RepaintSurface();
    // Storing comes last, so the text already includes the new object.
    StoreToField();
    return added;
}

namespace {

std::unique_ptr<TKRDrawObject> NewLine(int lineMode)
{
    auto o = TKRDrawObject::Create(otLine);
    o->LineMode = lineMode;
    return o;
}

} // namespace

TKRDrawObject *TKRDrawSurface::AddLine(double x1, double y1, double x2, double y2)
{
    auto o = NewLine(0);
    InitNewObject(*o, x1, y1, x2, y2);
    return AddObject(std::move(o));
}

TKRDrawObject *TKRDrawSurface::AddThickLine(double x1, double y1, double x2, double y2)
{
    auto o = NewLine(0);
    InitNewObject(*o, x1, y1, x2, y2);
    // Thickness and pen are set after InitNewObject, which would otherwise put the current
    // defaults back.
    o->Thick = true;
    o->PenStyle = psSolid;
    return AddObject(std::move(o));
}

TKRDrawObject *TKRDrawSurface::AddDotLine(double x1, double y1, double x2, double y2)
{
    auto o = NewLine(0);
    InitNewObject(*o, x1, y1, x2, y2);
    o->Thick = false;
    o->PenStyle = psDot;
    return AddObject(std::move(o));
}

TKRDrawObject *TKRDrawSurface::AddDimLine(double x1, double y1, double x2, double y2)
{
    auto o = NewLine(1);
    InitNewObject(*o, x1, y1, x2, y2);
    // A dimension line starts without text, so the default text copied by InitNewObject is removed
    // again.
    o->Text.clear();
    return AddObject(std::move(o));
}

TKRDrawObject *TKRDrawSurface::AddLabelLine(const QString &text, double x1, double y1, double x2, double y2)
{
    auto o = NewLine(3);
    InitNewObject(*o, x1, y1, x2, y2);
    o->Text = text;
    return AddObject(std::move(o));
}

TKRDrawObject *TKRDrawSurface::AddRect(double x1, double y1, double x2, double y2)
{
    auto o = TKRDrawObject::Create(otRect);
    InitNewObject(*o, x1, y1, x2, y2);
    return AddObject(std::move(o));
}

TKRDrawObject *TKRDrawSurface::AddEllipse(double x1, double y1, double x2, double y2)
{
    auto o = TKRDrawObject::Create(otEllipse);
    InitNewObject(*o, x1, y1, x2, y2);
    return AddObject(std::move(o));
}

TKRDrawObject *TKRDrawSurface::AddText(const QString &text, double x1, double y1, double x2, double y2)
{
    auto o = TKRDrawObject::Create(otText);
    InitNewObject(*o, x1, y1, x2, y2);
    o->Text = text;
    // The angle comes from the text dialog and replaces the CurrentAngle set by InitNewObject.
    o->Angle = m_textDialogAngle;
    return AddObject(std::move(o));
}

void TKRDrawSurface::StoreToField()
{
    if (m_host)
        m_host->StoreToField();
}

// ------------------------------------------------------------------ the selection

void TKRDrawSurface::DeselectAll()
{
    bool any = false;
    for (auto &o : m_objects) {
        // The flag has to be read before the next line clears it. A repaint is requested only if
        // something was selected.
        any = any || o->Selected;
        o->Selected = false;
    }
    if (any)
        RepaintSurface();
}

// Searches from the end of the list, which is the front of the drawing, so among several selected
// objects the topmost one wins. Returns null when none is selected.
TKRDrawObject *TKRDrawSurface::FirstSelected() const
{
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        if ((*it)->Selected)
            return it->get();
    return nullptr;
}

namespace {

// Applies a change to each selected object in place. The setters built on it repaint afterwards
// but do not call StoreToField, unlike AddObject.
template <typename F>
void ForSelected(TKRObjectList &objects, F f)
{
    for (auto &o : objects)
        if (o->Selected)
            f(*o);
}

} // namespace

void TKRDrawSurface::SetSelectedBrushColor(TColor color)
{
    ForSelected(m_objects, [&](TKRDrawObject &o) { o.BrushColor = color; });
    RepaintSurface();
}

void TKRDrawSurface::SetSelectedPenColor(TColor color)
{
    ForSelected(m_objects, [&](TKRDrawObject &o) { o.PenColor = color; });
    RepaintSurface();
}

void TKRDrawSurface::SetSelectedBrushStyle(quint8 style)
{
    ForSelected(m_objects, [&](TKRDrawObject &o) { o.BrushStyle = style; });
    RepaintSurface();
}

void TKRDrawSurface::SetSelectedPenStyle(quint8 style)
{
    ForSelected(m_objects, [&](TKRDrawObject &o) { o.PenStyle = style; });
    RepaintSurface();
}

void TKRDrawSurface::SetSelectedThick(bool thick)
{
    ForSelected(m_objects, [&](TKRDrawObject &o) { o.Thick = thick; });
    RepaintSurface();
}

void TKRDrawSurface::SetSelectedFont(const TKRFont &font)
{
    ForSelected(m_objects, [&](TKRDrawObject &o) { o.Font = font; });
    RepaintSurface();
}

void TKRDrawSurface::SetSelectedTextAndAngle(const QString &text, int angle)
{
    ForSelected(m_objects, [&](TKRDrawObject &o) {
        o.Text = text;
        o.Angle = angle;
    });
    RepaintSurface();
}

void TKRDrawSurface::DeleteSelected()
{
    // The grabbed pointer does not own its object, so it is dropped while the object still exists
    // and can be asked whether it is selected.
    if (m_grabbed && m_grabbed->Selected)
        m_grabbed = nullptr;
    std::erase_if(m_objects, [](const std::unique_ptr<TKRDrawObject> &o) { return o->Selected; });
    RepaintSurface();
}

void TKRDrawSurface::RemoveObject(const TKRDrawObject *o)
{
    // Only addresses are compared here, so the object is never read through this pointer.
    if (m_grabbed == o)
        m_grabbed = nullptr;
    std::erase_if(m_objects, [o](const std::unique_ptr<TKRDrawObject> &p) { return p.get() == o; });
    RepaintSurface();
}

void TKRDrawSurface::BringSelectedToFront()
{
    // From the front to the back, each selected object goes to the front end: they end
    // up in front in reversed order.
    std::vector<std::unique_ptr<TKRDrawObject>> moved;
    // Going downward, the erase and the append touch only positions from i up, so no object is
    // skipped or met twice. With A B C D and B and D selected, D is appended first and then B,
    // giving A C D B.
    for (size_t i = m_objects.size(); i-- > 0;)
        if (m_objects[i]->Selected) {
            auto o = std::move(m_objects[i]);
            m_objects.erase(m_objects.begin() + std::ptrdiff_t(i));
            m_objects.push_back(std::move(o));
        }
    RepaintSurface();
}

void TKRDrawSurface::SendSelectedToBack()
{
    // From position 1 toward the front, each selected object goes to position 0; the
    // object at position 0 stays where it is.
    const size_t n = m_objects.size();
    // The walk uses a copy of the order because the list itself changes during it. With A B C and
    // B and C selected, B moves first, giving B A C, and then C, giving C B A.
    std::vector<TKRDrawObject *> order;
    for (size_t i = 0; i < n; ++i)
        order.push_back(m_objects[i].get());
    // The check on n keeps the start iterator from passing the end of an empty list.
    std::vector<TKRDrawObject *> walk(order.begin() + (n > 0 ? 1 : 0), order.end());
    for (TKRDrawObject *o : walk)
        if (o->Selected) {
            // The search always succeeds, since the pointers were taken from this list and moving
            // a unique_ptr does not change the object's address.
            const auto it = std::find_if(m_objects.begin(), m_objects.end(), [o](const auto &p) { return p.get() == o; });
            auto owned = std::move(*it);
            m_objects.erase(it);
            m_objects.insert(m_objects.begin(), std::move(owned));
        }
    RepaintSurface();
}

void TKRDrawSurface::MoveSelectedLabels(bool down)
{
    // Each call shifts the label position by 5, with no limit in either direction.
    ForSelected(m_objects, [&](TKRDrawObject &o) { o.TextLocation += down ? 5 : -5; });
    RepaintSurface();
}

void TKRDrawSurface::CycleSelectedLineMode()
{
    // Modes run from 0 to 5 and then start again: 4 goes to 5, and 5 or anything above it goes to
    // 0.
    ForSelected(m_objects, [&](TKRDrawObject &o) { o.LineMode = o.LineMode >= 5 ? 0 : o.LineMode + 1; });
    RepaintSurface();
}

void TKRDrawSurface::SetSelectedPoints(double x1, double y1, double x2, double y2)
{
    // Only the topmost selected object gets the points, even if several are selected.
    if (TKRDrawObject *o = FirstSelected())
        o->SetPoints(x1, y1, x2, y2);
    RepaintSurface();
}

// Measures come from the first two real points, in drawing units and so independent of zoom. Text
// objects leave the last measure as it was.
void TKRDrawSurface::ShowMeasuresOf(const TKRDrawObject &o)
{
    const QPointF a = o.RealPts[0], b = o.RealPts[1];
    if (o.ObjType == otLine)
        ShowLineMeasure(a.x(), a.y(), b.x(), b.y());
    else if (o.ObjType == otRect || o.ObjType == otEllipse)
        ShowBoxMeasures(a.x(), a.y(), b.x(), b.y());
}

void TKRDrawSurface::ShowSelectedMeasures()
{
    if (TKRDrawObject *o = FirstSelected())
        ShowMeasuresOf(*o);
}

void TKRDrawSurface::ShowLineMeasure(double x1, double y1, double x2, double y2)
{
    // The length is the straight distance between the ends: from (0, 0) to (36, 48) it is 60
    // units.
    m_length = std::hypot(x2 - x1, y2 - y1);
    m_measureText = QStringLiteral("Length= ") + FeetInchesText(m_length);
}

void TKRDrawSurface::ShowBoxMeasures(double x1, double y1, double x2, double y2)
{
    // Absolute differences make the result the same whichever corners the points are.
    m_height = std::fabs(y1 - y2);
    m_width = std::fabs(x1 - x2);
    m_measureText = QStringLiteral("Height= ") + FeetInchesText(m_height) + QStringLiteral(" and Width = ")
                    + FeetInchesText(m_width);
}

// ------------------------------------------------------------------ painting

void TKRDrawSurface::DrawAll(QPainter &canvas, const QRect &clipRect)
{
    const int w = width(), h = height();
    // A null rectangle stands for the whole widget.
    const QRect clip = clipRect.isNull() ? QRect(0, 0, w, h) : clipRect;
    canvas.setPen(QPen(Qt::white, 3));
    canvas.setBrush(Qt::white);
    canvas.fillRect(clip.adjusted(-5, -5, 5, 5), Qt::white);
    canvas.setBackground(Qt::white);
    canvas.setBackgroundMode(Qt::OpaqueMode);
    canvas.setPen(QPen(Qt::gray, 1));
    canvas.setBrush(Qt::white);

    const double scale = DrawScale();
    if (m_settings.ShowGrid) {
        // The divisor is raised to 1 in the settings themselves, so the change lasts beyond this
        // paint.
        if (m_settings.UnitsPerDOT < 1)
            m_settings.UnitsPerDOT = 1;
        // Below 6 units per dot the dots are placed 6 units apart: at scale 1, a setting of 4
        // gives a step of 6 pixels.
        const double step = m_settings.UnitsPerDOT < 6 ? scale * 6 : scale * m_settings.UnitsPerDOT;
        // Dots closer than 4 pixels are left out. The test also guards the loops below, which
        // divide by the step and would not end with a step of zero.
        if (step >= 4 && std::isfinite(step)) {
            canvas.setPen(QPen(QColor(128, 128, 128), 1));
            // Only the dots inside the part being painted.
            const int iFirst = std::max(1, int(std::floor((clip.left() - 1) / step)));
            const int jFirst = std::max(1, int(std::floor((clip.top() - 1) / step)));
            QList<QPoint> dots;
            for (int j = jFirst;; ++j) {
                const int y = RoundHalfUp(j * step);
                if (y >= h || y > clip.bottom())
                    break;
                if (y < clip.top())
                    continue;
                for (int i = iFirst;; ++i) {
                    const int x = RoundHalfUp(i * step);
                    if (x >= w || x > clip.right())
                        break;
                    if (x >= clip.left())
                        dots << QPoint(x, y);
                }
            }
            canvas.drawPoints(dots.constData(), int(dots.size()));
        }
    }

    if (!m_settings.JoinObjects) {
        for (auto &o : m_objects)
            o->Paint(canvas, scale);
        return;
    }
    QRegion joined;
    for (auto &o : m_objects) {
        if (o->ObjType != otRect && o->ObjType != otEllipse)
            continue;
        const bool visible = o->Visible;
        // A rectangle or ellipse is painted as hidden so that its Region is brought up to date
        // without its own drawing, and the flag is put back at once. Objects hidden by the user do
        // not join the region.
        o->Visible = false;
        o->Paint(canvas, scale);
        o->Visible = visible;
        if (visible)
            joined += o->Region;
    }
    if (!joined.isEmpty()) {
        QPainterPath path;
        path.addRegion(joined);
        canvas.fillPath(path, QBrush(Qt::blue, Qt::DiagCrossPattern));
        canvas.fillPath(path, QBrush(Qt::blue, Qt::DiagCrossPattern));
        // A one-pixel green frame round the joined outline.
        const QRegion inner = joined.translated(1, 0) & joined.translated(-1, 0) & joined.translated(0, 1)
                              & joined.translated(0, -1);
        QPainterPath frame;
        frame.addRegion(joined - inner);
        canvas.fillPath(frame, Qt::green);
    }
    // Lines and texts come after the joined area, so they lie on top of it whatever their place in
    // the list.
    for (auto &o : m_objects)
        if (o->ObjType != otRect && o->ObjType != otEllipse)
            o->Paint(canvas, scale);
}

void TKRDrawSurface::paintEvent(QPaintEvent *event)
{
    if (m_paintingSuspended || (m_host && !m_host->isVisible()))
        return;
    // The cache holds only the part of the widget that shows, since a zoomed canvas can be far
    // larger than the window. Scrolling changes this rectangle and so forces a new cache.
    QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty())
        visible = event->rect();
    if (!m_cacheValid || !m_cacheRect.contains(event->rect()) || m_cacheRect != visible) {
        m_cacheRect = visible;
        m_cache = QImage(visible.size(), QImage::Format_RGB32);
        QPainter cp(&m_cache);
        // DrawAll works in widget coordinates, so the painter is shifted to put the visible corner
        // at pixel 0, 0 of the image.
        cp.translate(-visible.topLeft());
        DrawAll(cp, visible);
        m_cacheValid = true;
    }
    QPainter p(this);
    p.drawImage(m_cacheRect.topLeft(), m_cache);
    // Feedback shapes are never part of the cache, so they can change without the objects being
    // drawn again.
    for (const Feedback &f : m_feedback) {
        p.setPen(f.pen);
        p.setBrush(f.brush);
        switch (f.kind) {
        case Feedback::Line: p.drawLine(f.points[0], f.points[1]); break;
        // The two points may come in any order, and normalized turns them into a proper rectangle.
        case Feedback::Rect: p.drawRect(QRect(f.points[0], f.points[1]).normalized()); break;
        case Feedback::Ellipse: p.drawEllipse(QRect(f.points[0], f.points[1]).normalized()); break;
        case Feedback::Polygon: p.drawPolygon(f.points); break;
        }
    }
}

// Takes the extent from the pixel points left by the last painting, so after a change of scale the
// objects must be painted before this is called. An empty list gives a null rectangle.
QRect TKRDrawSurface::ObjectBounds()
{
    if (m_objects.empty()) {
        RepaintSurface();
        return QRect();
    }
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const auto &o : m_objects)
        for (const QPoint &p : o->RegPts) {
            left = std::min(left, p.x());
            top = std::min(top, p.y());
            right = std::max(right, p.x());
            bottom = std::max(bottom, p.y());
        }
    RepaintSurface();
    // A QRect made from two corners includes both: from 10 to 19 the width is 10.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Draws the objects alone, with no background, grid or joined area.
void TKRDrawSurface::PaintObjectsOffset(QPainter &canvas, int dx, int dy)
{
    for (auto &o : m_objects)
        o->OffPaint(canvas, dx, dy, DrawScale());
}

bool TKRDrawSurface::AutoZoomForGrid()
{
    bool changed = false;
    // A lower zoom value enlarges the drawing. With 1.5 pixels between dots at zoom 100, zoom 40
    // gives 3.75 and zoom 30 gives 5, where it stops. Since 10 is taken only from values above 10,
    // the zoom stays positive.
    while (DrawScale() * m_settings.UnitsPerDOT < 4 && m_settings.CanvasZoom > 10) {
        m_settings.CanvasZoom -= 10;
        StoreToField();
        Rescale(true);
        changed = true;
    }
    return changed;
}

// ------------------------------------------------------------------ stored text and exports

QByteArray TKRDrawSurface::SaveToText() const
{
    return DrawingToText(m_settings, m_objects);
}

// Takes over loaded settings within the limits the drawing code needs. A stored dot distance of
// 0.5 keeps the distance used before, while an unusable zoom becomes 100. The caller has to
// request the repaint.
void TKRDrawSurface::ApplyLoaded(const TKRCanvasSettings &loaded)
{
    const double units = m_settings.UnitsPerDOT;
    m_settings = loaded;
    // The sizes keep the limits of their setters.
    m_settings.VirtualSize = std::max(1, loaded.VirtualSize);
    if (!(loaded.UnitsPerDOT >= 1))
        m_settings.UnitsPerDOT = units;
    if (!(std::isfinite(loaded.CanvasZoom) && loaded.CanvasZoom > 0))
        m_settings.CanvasZoom = 100;
    Rescale(false);
}

bool TKRDrawSurface::LoadFromText(const QByteArray &bytes)
{
    const KRIniText ini(bytes);
    const bool drawing = IsDrawingText(ini, bytes);
    // Starts from the present settings because ReadDrawingIni adds stored font styles to those
    // already on.
    TKRCanvasSettings loaded = m_settings;
    // The read below destroys the objects, so the grabbed pointer must be dropped first.
    m_grabbed = nullptr;
    if (drawing) {
        ReadDrawingIni(ini, loaded, m_objects);
    } else {
        // Other content is replaced by an empty document, which clears the objects and sets the
        // defaults. The false result tells the caller.
        ReadDrawingIni(KRIniText(), loaded, m_objects);
    }
    ApplyLoaded(loaded);
    RepaintSurface();
    return drawing;
}

bool TKRDrawSurface::SaveToIniFile(const QString &fileName, int size, int format)
{
    // The existing file is parsed first, so sections and keys that do not belong to the drawing
    // survive the save.
    if (format == 0) {
        KRIniText ini;
        QFile existing(fileName);
        if (existing.open(QIODevice::ReadOnly))
            ini.parse(existing.readAll());
        existing.close();
        WriteDrawingIni(ini, m_settings, m_objects);
        QSaveFile out(fileName);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(ini.toBytes());
        // QSaveFile replaces the target only on commit, so a failed write leaves the old file and
        // returns false.
        return out.commit();
    }
    if (format == 1)
        return ExportBitmap().save(fileName, "BMP");
    if (format == 2) {
        const report::Picture picture = ExportPicture(size);
        report::PageStore store;
        report::Page page;
        page.number = 1;
        page.width = report::toUnits(picture.size().width());
        page.height = report::toUnits(picture.size().height());
        report::copyDrawing(picture.drawing(), picture, page.drawing, store, report::CoordMap{});
        store.pages.push_back(std::move(page));
        report::savePrintFile(store, fileName);
        return true;
    }
    return false;
}

void TKRDrawSurface::LoadFromIniFile(const QString &fileName, int format)
{
    if (format != 0) {
        RepaintSurface();
        return;
    }
    QFile file(fileName);
    QByteArray bytes;
    // A file that cannot be opened leaves no bytes, which LoadFromText takes as an empty drawing.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    LoadFromText(bytes);
}

// Sets its own scale for the recording and puts the screen state back at the end, so no return may
// be added in between. The selection is cleared and not restored.
report::Picture TKRDrawSurface::ExportPicture(int size)
{
    const int startSize = m_startSize;
    const double zoom = m_settings.CanvasZoom;
    const bool grid = m_settings.ShowGrid;
    constexpr int dpi = 96;
    DeselectAll();
    m_exporting = true;
    // Paint events are ignored from here on, so the widget does not show the temporary scale.
    m_paintingSuspended = true;
    m_settings.ShowGrid = false;
    m_settings.CanvasZoom = 100;
    Rescale(false);
    report::Picture picture;
    auto refresh = [this] { RefreshHitPolygons(); };
    if (m_stretchPrinting) {
        // The bounds rest on pixel points, which must match the zoom of 100 just set before they
        // are measured.
        refresh();
        QRect bounds = ObjectBounds();
        const int extent = std::max(bounds.width(), bounds.height());
        // Scales the drawing so that its longer side fills the wanted size. With an extent of 240,
        // a size of 600 and a start size of 480, the factor is 2.5 and the new start size 1200.
        // Without any extent the factor is 1.
        const double factor = extent > 0 ? double(std::max(1, size)) / extent : 1.0;
        m_startSize = std::max(1, RoundHalfUp(m_startSize * factor));
        Rescale(false);
        // The new scale moves the pixel points, so they are computed and measured a second time.
        refresh();
        bounds = ObjectBounds();
        const int side = std::max(1, std::max(bounds.width(), bounds.height()));
        report::PictureRecorder recorder(QSizeF(double(side) / dpi, double(side) / dpi), dpi);
        {
            QPainter p(&recorder);
            // The offset moves the upper left corner of the objects to 0, 0, which cuts off the
            // empty margin.
            PaintObjectsOffset(p, -bounds.left(), -bounds.top());
        }
        picture = recorder.picture();
    } else {
        m_startSize = std::max(1, size);
        Rescale(false);
        // Width and height are read after Rescale has resized the widget. Divided by 96 dots per
        // inch they give the page in inches: 480 pixels become 5.
        report::PictureRecorder recorder(QSizeF(double(width()) / dpi, double(height()) / dpi), dpi);
        {
            QPainter p(&recorder);
            DrawAll(p, rect());
        }
        picture = recorder.picture();
    }
    m_startSize = startSize;
    m_settings.CanvasZoom = zoom;
    m_settings.ShowGrid = grid;
    m_paintingSuspended = false;
    m_exporting = false;
    Rescale(true);
    // The recording left pixel points at the export scale, so they are computed again for the
    // screen.
    RefreshHitPolygons();
    return picture;
}

// Draws the canvas at 300 pixels and zoom 100, then copies only the area around the objects onto
// white. The objects keep their position in the image.
QImage TKRDrawSurface::ExportBitmap()
{
    const int startSize = m_startSize;
    const double zoom = m_settings.CanvasZoom;
    const bool grid = m_settings.ShowGrid;
    m_exporting = true;
    m_settings.ShowGrid = false;
    m_startSize = 300;
    m_settings.CanvasZoom = 100;
    Rescale(false);
    QImage drawn(300, 300, QImage::Format_RGB888);
    {
        QPainter p(&drawn);
        DrawAll(p, QRect(0, 0, 300, 300));
    }
    QImage out(300, 300, QImage::Format_RGB888);
    out.fill(Qt::white);
    // The bounds are valid here because DrawAll has just painted the objects at this scale. Two
    // pixels are added on each side for outlines, and the result is kept inside the image.
    const QRect bounds = ObjectBounds().adjusted(-2, -2, 2, 2) & QRect(0, 0, 300, 300);
    // The list is checked as well, because a null rectangle widened by two pixels is no longer
    // empty.
    if (!m_objects.empty() && !bounds.isEmpty()) {
        QPainter p(&out);
        p.drawImage(bounds.topLeft(), drawn, bounds);
    }
    m_startSize = startSize;
    m_settings.CanvasZoom = zoom;
    m_settings.ShowGrid = grid;
    m_exporting = false;
    Rescale(true);
    RefreshHitPolygons();
    return out;
}

} // namespace orv::sketch
