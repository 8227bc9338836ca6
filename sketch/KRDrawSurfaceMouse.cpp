// Mouse editing on the drawing surface: the tools, the feedback figures while dragging,
// grid snapping and the Ctrl constraint, creating objects on release, selecting by click
// or rectangle, moving the selection, resizing by handles, zooming and text editing by
// double-click.

#include "sketch/KRDraw.h"
#include "sketch/KRDrawHooks.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace orv::sketch {

namespace {

// One flag for every surface of the program: a move that arrives while another is being
// handled (pending events are processed while a drag scrolls) is dropped.
bool g_moveInProgress = false;

// Stands for "no end point yet" in m_rubberEnd: set on each press, and again after a drag has
// scrolled the surface.
const QPoint kNone(-999, -999);

// The tools whose Ctrl constraint is that of a line (straight or diagonal). dmRect and dmEllipse
// get the box constraint instead.
bool IsLineTool(int mode)
{
    return mode == dmLine || mode == dmDimLine || mode == dmThickLine || mode == dmLabelLine || mode == dmDotLine;
}

} // namespace

// Reads the flag that MouseMove holds for its whole run, so it is also true inside events
// processed while a drag scrolls.
bool TKRDrawSurface::MoveInProgress()
{
    return g_moveInProgress;
}

void TKRDrawSurface::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TKRDrawSurface::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

// Click goes out only when the release lies inside the surface, and before MouseUp, so its
// listeners run before the selection changes or an object is created. It is also sent for a
// view-only host, because that check sits in MouseUp.
void TKRDrawSurface::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (rect().contains(p) && m_host)
        emit m_host->Click();
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TKRDrawSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The double-click comes before the press of the second click.
    DblClick();
    // Qt delivers this event in place of the second press, so the press is replayed here. Without
    // it the release that follows would find m_buttonDown false and the select tool would ignore
    // it.
    mousePressEvent(event);
}

QPoint TKRDrawSurface::ConstrainForTool(QPoint p) const
{
    // While a handle is dragged, the reference is the fixed end of the grabbed object, not the
    // press point, and the object's type picks the constraint. This relies on DecideSelectSubMode
    // having run for the current drag. A type that is neither line, rectangle nor ellipse leaves
    // the point free.
    if (m_mode == dmSelect && m_selectSubMode == 4 && m_grabbed) {
        const double s = DrawScale();
        const QPoint anchor(RoundHalfUp(m_grabbed->Anchor.x() * s), RoundHalfUp(m_grabbed->Anchor.y() * s));
        return Constrain(p, anchor, m_grabbed->ObjType == otLine,
                         m_grabbed->ObjType == otRect || m_grabbed->ObjType == otEllipse);
    }
    return Constrain(p, m_downPixel, IsLineTool(m_mode), m_mode == dmRect || m_mode == dmEllipse);
}

// Works in pixels and changes one coordinate only, so the result shares its other coordinate with
// the mouse. The caller snaps the result to the grid afterwards.
QPoint TKRDrawSurface::Constrain(QPoint p, QPoint ref, bool lineLike, bool boxLike) const
{
    if (!lineLike && !boxLike)
        return p;
    const int dx = p.x() - ref.x(), dy = p.y() - ref.y();
    const int adx = std::abs(dx), ady = std::abs(dy);
    // Makes both offsets as long as the larger one and keeps the direction of the shorter one.
    // With ref (100,100), the point (130,90) has offsets 30 and -10 and becomes (130,70). An
    // offset of zero counts as up or left.
    auto diagonal = [&] {
        if (ady < adx)
            p.setY(dy < 1 ? ref.y() - adx : ref.y() + adx);
        else
            p.setX(dx < 1 ? ref.x() - ady : ref.x() + ady);
    };
    if (boxLike) {
        diagonal();
        return p;
    }
    // Lines near 45 degrees become diagonal, the others horizontal or vertical. From ref
    // (100,100), (150,140) has the ratio 50/40 = 1.25 and becomes (150,150); (180,140) has the
    // ratio 2 and becomes (180,100). A level line gets the ratio 0 without a division by zero and
    // falls in the straight case.
    const double r = dy == 0 ? 0 : double(adx) / ady;
    if (r <= 0.7 || r >= 1.3) {
        if (ady < adx)
            p.setY(ref.y());
        else
            p.setX(ref.x());
    } else {
        diagonal();
    }
    return p;
}

// Picks what a select drag does, from the press point and not the current mouse position, so
// repeated calls during one drag agree as long as the objects and the selection stay the same.
// Results: 0 rectangle with Shift, 1 rectangle, 4 resize by a handle, 5 move. MouseUp adds 2 for a
// click and 3 for a click with Shift.
void TKRDrawSurface::DecideSelectSubMode()
{
    const double s = DrawScale();
    m_grabbed = nullptr;
    // The list runs back to front, so walking it in reverse tests the frontmost object first.
    // Handles of selected objects win over any object body, even one lying in front of them.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        if ((*it)->Selected && (*it)->HandleHit(s, m_downReal.x(), m_downReal.y())) {
            m_grabbed = it->get();
            m_selectSubMode = 4;
            return;
        }
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        if ((*it)->Hit(s, m_downReal.x(), m_downReal.y())) {
            if ((*it)->Selected) {
                m_selectSubMode = 5;
                return;
            }
            // Only the frontmost object hit counts: when it is not selected, the drag becomes a
            // selection rectangle even if a selected object lies beneath it.
            break;
        }
    m_selectSubMode = m_shiftAtDown ? 0 : 1;
}

void TKRDrawSurface::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // Returning here leaves m_buttonDown false, so later moves draw no feedback.
    if (m_host && m_host->ViewOnly())
        return;
    m_buttonDown = true;
    m_moved = false;
    m_shiftAtDown = shift & Qt::ShiftModifier;
    const double s = DrawScale();
    // The press is kept in three forms: the exact real point for hit tests, the snapped real point
    // for new objects, and the pixel of the snapped point as the start of the feedback figures.
    m_downReal = QPointF(x / s, y / s);
    m_downSnapped = QPointF(SnapToGrid(m_downReal.x()), SnapToGrid(m_downReal.y()));
    m_downPixel = QPoint(RoundHalfUp(m_downSnapped.x() * s), RoundHalfUp(m_downSnapped.y() * s));
    m_rubberEnd = kNone;
    m_feedback.clear();
    m_grabbed = nullptr;
    // Only the select tool works on an existing selection; a press with another tool drops it.
    if (m_mode != dmSelect)
        DeselectAll();

    if (m_mode == dmZoom) {
        const double zoom = m_settings.CanvasZoom;
        // DrawScale divides by CanvasZoom, so a smaller value magnifies. The left button goes from
        // 50 to 40, which raises the factor 100 / CanvasZoom from 2 to 2.5; other buttons go the
        // other way. The steps shrink to 5 at 30 and below and to 2 at 10 and below.
        const double step = zoom > 30 ? 10 : zoom > 10 ? 5 : 2;
        double z = button == Qt::LeftButton ? zoom - step : zoom + step;
        // Keeps the divisor in DrawScale positive: from 2, a step of 2 would give 0, and 1 is used
        // instead.
        if (z < 1)
            z = 1;
        m_settings.CanvasZoom = z;
        StoreToField();
        Rescale(false);
        if (m_host) {
            // The scale must be read again after Rescale. m_downReal is in real units and so still
            // names the same spot of the drawing, which is brought to the middle of the host; the
            // scroll bars clamp values outside their range.
            const double ns = DrawScale();
            m_host->horizontalScrollBar()->setValue(RoundHalfUp(m_downReal.x() * ns) - m_host->width() / 2);
            m_host->verticalScrollBar()->setValue(RoundHalfUp(m_downReal.y() * ns) - m_host->height() / 2);
        }
    } else if (m_mode == dmQuickSketch && m_host) {
        // Each press with this tool toggles: the first starts the quick sketch, the next ends it.
        if (m_host->QuickSketchState() == 0)
            m_host->StartQuickSketch();
        else
            m_host->EndQuickSketch();
    }
    if (m_host) {
        const QPoint hp = mapTo(m_host, m_downPixel);
        emit m_host->MouseDown(button, shift, hp.x(), hp.y());
    }
}

// Rebuilds the figures from scratch for each move. `end` must already be a snapped pixel; the
// measurement text is refreshed on the way, from the same pixels turned back into real values.
void TKRDrawSurface::BuildFeedback(QPoint end)
{
    m_feedback.clear();
    const double s = DrawScale();
    auto real = [&](int p) { return SnapPixel(p); };
    // A thick object is shown solid and 3 pixels wide whatever the current pen style is; otherwise
    // the style applies at 1 pixel.
    QPen current(ToQtPenStyle(m_settings.CurrentThick ? int(psSolid) : int(m_settings.CurrentPenStyle)));
    current.setWidth(m_settings.CurrentThick ? 3 : 1);
    current.setColor(ColorToQColor(m_settings.CurrentPenColor));
    QBrush currentBrush(ColorToQColor(m_settings.CurrentBrushColor), ToQtBrushStyle(m_settings.CurrentBrushStyle));
    const QPen grey(QColor(128, 128, 128), 1);
    auto add = [&](Feedback::Kind kind, QPolygon pts, const QPen &pen, const QBrush &brush) {
        m_feedback.push_back(Feedback{kind, std::move(pts), pen, brush});
    };
    auto lineMeasure = [&](QPoint a, QPoint b) { ShowLineMeasure(real(a.x()), real(a.y()), real(b.x()), real(b.y())); };
    auto boxMeasure = [&](QPoint a, QPoint b) { ShowBoxMeasures(real(a.x()), real(a.y()), real(b.x()), real(b.y())); };
    const QPoint down = m_downPixel;

    switch (m_mode) {
    case dmSelect:
        if (m_selectSubMode <= 1) {
            add(Feedback::Rect, QPolygon({down, end}), grey, Qt::NoBrush);
        } else if (m_selectSubMode == 4 && m_grabbed) {
            // The fixed end is scaled from its real value, and the figure runs from there to the
            // mouse. Types other than line, rectangle and ellipse get no figure while a handle is
            // dragged.
            const QPoint anchor(RoundHalfUp(m_grabbed->Anchor.x() * s), RoundHalfUp(m_grabbed->Anchor.y() * s));
            if (m_grabbed->ObjType == otLine) {
                add(Feedback::Line, QPolygon({anchor, end}), grey, Qt::NoBrush);
                lineMeasure(anchor, end);
            } else if (m_grabbed->ObjType == otRect || m_grabbed->ObjType == otEllipse) {
                add(m_grabbed->ObjType == otRect ? Feedback::Rect : Feedback::Ellipse, QPolygon({anchor, end}), grey,
                    Qt::NoBrush);
                boxMeasure(anchor, end);
            }
        } else if (m_selectSubMode == 5) {
            // The shift is in pixels between two snapped points, and the same shift is applied to
            // every selected object, so they keep their arrangement.
            const QPoint delta = end - down;
            for (const auto &o : m_objects) {
                if (!o->Selected)
                    continue;
                const QPoint a(RoundHalfUp(o->RealPts[0].x() * s), RoundHalfUp(o->RealPts[0].y() * s));
                const QPoint b(RoundHalfUp(o->RealPts[1].x() * s), RoundHalfUp(o->RealPts[1].y() * s));
                switch (o->ObjType) {
                case otLine: add(Feedback::Line, QPolygon({a + delta, b + delta}), grey, Qt::NoBrush); break;
                case otRect: add(Feedback::Rect, QPolygon({a + delta, b + delta}), grey, Qt::NoBrush); break;
                case otEllipse: add(Feedback::Ellipse, QPolygon({a + delta, b + delta}), grey, Qt::NoBrush); break;
                default: {
                    QPolygon outline;
                    // RegPts is already in pixels and only needs the shift, whereas RealPts above
                    // goes through the scale first.
                    for (const QPoint &p : o->RegPts)
                        outline << p + delta;
                    add(Feedback::Polygon, outline, grey, Qt::NoBrush);
                }
                }
            }
        }
        break;
    case dmLine:
    case dmDimLine:
    case dmLabelLine:
        add(Feedback::Line, QPolygon({down, end}), current, currentBrush);
        lineMeasure(down, end);
        break;
    case dmThickLine:
        add(Feedback::Line, QPolygon({down, end}), QPen(ColorToQColor(m_settings.CurrentPenColor), 3), Qt::NoBrush);
        lineMeasure(down, end);
        break;
    case dmDotLine:
        add(Feedback::Line, QPolygon({down, end}), QPen(ColorToQColor(m_settings.CurrentPenColor), 1, Qt::DotLine),
            Qt::NoBrush);
        lineMeasure(down, end);
        break;
    case dmRect:
    case dmEllipse:
        add(m_mode == dmRect ? Feedback::Rect : Feedback::Ellipse, QPolygon({down, end}), current, currentBrush);
        boxMeasure(down, end);
        break;
    default:
        break;
    }
}

void TKRDrawSurface::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
    if (g_moveInProgress)
        return;
    g_moveInProgress = true;
    // Clears the flag on every way out, including the early returns below; if it stayed set, no
    // surface would handle a move again.
    struct Reset {
        ~Reset() { g_moveInProgress = false; }
    } reset;

    // A release can be missed, for example when it goes to another window; a move without the left
    // button then ends the drag.
    if (!(buttons & Qt::LeftButton))
        m_buttonDown = false;
    const double s = DrawScale();
    m_movePixel = QPoint(x, y);
    m_moveReal = QPointF(x / s, y / s);
    m_moveSnapped = QPointF(SnapToGrid(m_moveReal.x()), SnapToGrid(m_moveReal.y()));
    // Up to 1 real unit on both axes is not a drag. At 4 pixels per unit, 4 pixels are still a
    // click and 5 (1.25 units) are a move. Coming back within this range makes the gesture a click
    // again for the select tool.
    if (std::fabs(m_moveReal.x() - m_downReal.x()) <= 1 && std::fabs(m_moveReal.y() - m_downReal.y()) <= 1) {
        m_moved = false;
        return;
    }
    m_moved = true;

    if (m_buttonDown && m_host) {
        // Painting is held back while the host scrolls. If it did scroll, the pending events are
        // processed first and the surface is then painted anew at its new position.
        m_paintingSuspended = true;
        QPoint hp = mapTo(m_host, QPoint(x, y));
        if (m_host->AutoScrollToPoint(hp)) {
            QCoreApplication::processEvents();
            m_paintingSuspended = false;
            RepaintSurface();
            m_rubberEnd = kNone;
        }
        m_paintingSuspended = false;
        emit m_host->MouseMove(shift, hp.x(), hp.y());
        // Maps the host point back after the scroll, because the same host point may now lie over
        // another surface pixel.
        const QPoint sp = mapFrom(m_host, hp);
        x = sp.x();
        y = sp.y();
    }
    if (m_host)
        m_host->PutDataSetInEdit();

    // Must come before the constraint, which reads m_selectSubMode and m_grabbed.
    if (m_mode == dmSelect && m_buttonDown)
        DecideSelectSubMode();
    const QPoint p = (shift & Qt::ControlModifier) ? ConstrainForTool(QPoint(x, y)) : QPoint(x, y);
    // Snapping comes after the constraint, so the end lies on the grid in both cases.
    const QPoint end(SnapPixelInPlace(p.x()), SnapPixelInPlace(p.y()));
    m_rubberEnd = end;

    if (m_mode == dmText)
        m_measureText.clear();
    if (!m_buttonDown)
        return;
    // The overlay is drawn again for the new end; the old figures go with it.
    QRect dirty;
    for (const Feedback &f : m_feedback)
        dirty |= f.points.boundingRect();
    BuildFeedback(end);
    for (const Feedback &f : m_feedback)
        dirty |= f.points.boundingRect();
    // The area covers old and new figures; the margin of 4 pixels makes room for pens up to 3
    // pixels wide, which reach beyond their points.
    if (!dirty.isNull())
        update(dirty.adjusted(-4, -4, 4, 4));
}

void TKRDrawSurface::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (m_host && m_host->ViewOnly())
        return;
    const double s = DrawScale();
    const QPoint p = (shift & Qt::ControlModifier) ? ConstrainForTool(QPoint(x, y)) : QPoint(x, y);
    m_upReal = QPointF(p.x() / s, p.y() / s);
    m_upSnapped = QPointF(SnapToGrid(m_upReal.x()), SnapToGrid(m_upReal.y()));
    const QPoint upPixel(RoundHalfUp(m_upSnapped.x() * s), RoundHalfUp(m_upSnapped.y() * s));
    // Compares snapped points: a drag that ends on the grid point where it began creates no line,
    // rectangle or ellipse.
    const bool differ = m_downSnapped.x() != m_upSnapped.x() || m_downSnapped.y() != m_upSnapped.y();
    const double x1 = m_downSnapped.x(), y1 = m_downSnapped.y(), x2 = m_upSnapped.x(), y2 = m_upSnapped.y();
    m_feedback.clear();

    switch (m_mode) {
    case dmSelect:
        if (!m_buttonDown)
            break;
        // Without a real move this is a click, whatever sub-mode an earlier drag left behind.
        if (!m_moved)
            m_selectSubMode = m_shiftAtDown ? 3 : 2;
        if (m_selectSubMode <= 3) {
            m_measureText.clear();
            if (!m_shiftAtDown)
                for (auto &o : m_objects)
                    o->Selected = false;
            if (m_selectSubMode >= 2) {
                for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
                    TKRDrawObject &o = **it;
                    if (o.Hit(s, m_downReal.x(), m_downReal.y())) {
                        // Without Shift everything was deselected just above, so this always
                        // selects; with Shift it toggles the one object and leaves the others
                        // alone.
                        o.Selected = !o.Selected;
                        if (o.Selected)
                            ShowMeasuresOf(o);
                        break;
                    }
                }
            } else {
                for (auto &o : m_objects)
                    if (o->BndsHit(s, m_downReal.x(), m_downReal.y(), m_moveReal.x(), m_moveReal.y())) {
                        o->Selected = true;
                        ShowMeasuresOf(*o);
                    }
            }
        } else if (m_selectSubMode == 4 && m_grabbed) {
            m_grabbed->SetPoints(m_grabbed->Anchor.x(), m_grabbed->Anchor.y(), x2, y2);
            StoreToField();
        } else if (m_selectSubMode == 5) {
            // The pixel shift becomes a real one: at 4 pixels per unit, (8,-4) gives (2,-1). Both
            // ends are then snapped again, so moved objects land on the grid.
            const QPointF delta = QPointF(upPixel - m_downPixel) / s;
            auto moved = [&](double v) { return SnapPixel(RoundHalfUp(v * s)); };
            for (auto &o : m_objects)
                if (o->Selected) {
                    const QPointF a = o->RealPts[0] + delta, b = o->RealPts[1] + delta;
                    o->SetPoints(moved(a.x()), moved(a.y()), moved(b.x()), moved(b.y()));
                }
            StoreToField();
        }
        RepaintSurface();
        break;
    case dmLine:
    case dmRect:
    case dmDimLine:
    case dmEllipse:
    case dmThickLine:
    case dmDotLine: {
        using Add = TKRDrawObject *(TKRDrawSurface::*)(double, double, double, double);
        const Add add = m_mode == dmLine      ? &TKRDrawSurface::AddLine
                        : m_mode == dmRect    ? &TKRDrawSurface::AddRect
                        : m_mode == dmDimLine ? &TKRDrawSurface::AddDimLine
                        : m_mode == dmEllipse ? &TKRDrawSurface::AddEllipse
                        : m_mode == dmThickLine ? &TKRDrawSurface::AddThickLine
                                                : &TKRDrawSurface::AddDotLine;
        if (differ)
            (this->*add)(x1, y1, x2, y2);
        break;
    }
    // Unlike the other creating tools, a plain click is enough here, so `differ` is not tested.
    case dmText: {
        TKRTextDialogRequest request{m_settings.CurrentText, 0, true};
        // Ends the drag before the dialog runs, so that moves arriving meanwhile draw no feedback.
        m_buttonDown = false;
        if (RunTextDialog(this, request) && !request.Text.isEmpty()) {
            // Must be set before AddText, which takes the angle from there.
            m_textDialogAngle = request.Angle;
            AddText(request.Text, x1, y1, x2, y2);
        }
        break;
    }
    case dmLabelLine:
        if (differ) {
            TKRTextDialogRequest request{m_settings.CurrentText, 0, false};
            m_buttonDown = false;
            if (RunTextDialog(this, request) && !request.Text.isEmpty())
                AddLabelLine(request.Text, x1, y1, x2, y2);
        }
        break;
    case dmQuickSketch:
        RepaintSurface();
        break;
    default:
        break;
    }
    m_buttonDown = false;
    update();
    if (m_host) {
        const QPoint hp = mapTo(m_host, upPixel);
        emit m_host->MouseUp(button, shift, hp.x(), hp.y());
    }
}

// Works with the sub-mode left by the first click: 2 opens the text of the frontmost selected
// object that has an editable one, 1 drops a pending drag. An empty text or a refused dialog
// changes nothing.
void TKRDrawSurface::DblClick()
{
    if (m_host)
        emit m_host->Click();
    if (m_mode != dmSelect)
        return;
    if (m_selectSubMode == 1) {
        m_buttonDown = false;
        RepaintSurface();
    } else if (m_selectSubMode == 2) {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            TKRDrawObject &o = **it;
            if (!o.Selected || !(o.ObjType == otText || (o.ObjType == otLine && (o.LineMode == 3 || o.LineMode == 4))))
                continue;
            TKRTextDialogRequest request{o.Text, o.Angle, true};
            if (RunTextDialog(this, request) && !request.Text.isEmpty())
                SetSelectedTextAndAngle(request.Text, request.Angle);
            break;
        }
    }
}

} // namespace orv::sketch
