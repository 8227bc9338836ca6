/*
 * Shows the drawing surface in a scroll area and keeps it in step with a binary field. Most
 * setters change the surface and then call StoreToField, which starts editing and writes the
 * drawing text through SaveToField; the handlers set in Connect bring outside changes back.
 * m_selfEdit keeps the component's own writes from causing a reload, and m_fieldText, the text
 * last read or written, shows whether the field really differs. m_foreignContent marks a field
 * whose content did not load as a drawing and blocks writing, so that content is not overwritten.
 */
#include "sketch/KRDraw.h"

#include "platform/core/MessageService.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

namespace orv::sketch {

namespace {

// A guard that marks the component as changing its own dataset, so that the data events
// this causes do not reload the drawing.
class SelfEdit {
public:
    // The old value is kept because guards nest: StoreToField holds one while SaveToField makes
    // another. The inner one puts back true and the outer one false, also when an exception passes
    // through.
    explicit SelfEdit(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~SelfEdit() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

QCursor SketchCursor(bool underWay)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(16, 2, 16, 30);
    p.drawLine(2, 16, 30, 16);
    if (underWay)
        p.drawRect(12, 12, 8, 8);
    // The painter has to let go of the pixmap before the cursor is made from it. The hot spot,
    // 16,16, is where the two lines cross.
    p.end();
    return QCursor(pm, 16, 16);
}

} // namespace

// Translates a Qt key into the virtual key number used by the sketch, or 0 for a key it does not
// know. Digits, letters and function keys are consecutive in both numberings, so an offset is
// enough: F3 gives 112 + 2 = 114. The keypad flag matters only for digits and the period, which
// have separate numbers there.
int VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    const bool pad = modifiers & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (pad ? vkNumpad0 : vk0) + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return vkA + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Period: return pad ? vkDecimal : vkPeriod;
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return vkDelete;
    // The key counts as the same one with or without Shift.
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return vkQuote;
    default: return 0;
    }
}

TKRDraw::TKRDraw(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("KRDraw"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    // The surface sets its own size, so the scroll area must not stretch it to the viewport.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_surface = new TKRDrawSurface(this);
    // The scroll area owns the surface from here on, which is why the destructor does not delete
    // it.
    setWidget(m_surface);
    m_surface->show();
    m_surface->Rescale(false);
    setAttribute(Qt::WA_Hover);
}

TKRDraw::~TKRDraw()
{
    // The handlers capture this, so they are cut off before the members they use are destroyed.
    m_connection.disconnect();
    m_qsLines.clear();
}

// ------------------------------------------------------------------ properties

void TKRDraw::SetDrawSurfaceVirtualSize(int n)
{
    // The surface changes first because the stored text is made from it; the setters below that
    // store keep the same order.
    m_surface->SetVirtualSize(n);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceStartSize(int n)
{
    m_surface->SetStartSize(n);
    FitStartSize();
}

void TKRDraw::SetDrawSurfaceZoom(double zoom)
{
    // A zoom of 0 is taken as 1.
    m_surface->SetZoom(zoom == 0 ? 1 : zoom);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceMode(int mode)
{
    // Setting the current mode again does nothing, so the selection is kept. Modes outside 0 to 10
    // are ignored.
    if (mode == m_surface->Mode() || mode < 0 || mode > 10)
        return;
    m_surface->SetMode(mode);
    m_surface->DeselectAll();
    // A keyboard sketch cannot go on in another mode.
    if (mode != dmQuickSketch)
        EndQuickSketch();
}

void TKRDraw::SetDrawSurfaceShowGrid(bool show)
{
    m_surface->SetShowGrid(show);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceUnitsPerDot(double units)
{
    m_surface->SetUnitsPerDot(units);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceBrushStyle(quint8 style)
{
    m_surface->SetCurrentBrushStyle(style);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceBrushColor(TColor color)
{
    m_surface->SetCurrentBrushColor(color);
    StoreToField();
}

void TKRDraw::SetDrawSurfacePenStyle(quint8 style)
{
    m_surface->SetCurrentPenStyle(style);
    StoreToField();
}

void TKRDraw::SetDrawSurfacePenColor(TColor color)
{
    m_surface->SetCurrentPenColor(color);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceThick(bool thick)
{
    m_surface->SetCurrentThick(thick);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceTextLocation(int location)
{
    m_surface->SetCurrentTextLocation(location);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceText(const QString &text)
{
    m_surface->SetCurrentText(text);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceAngle(int angle)
{
    m_surface->SetCurrentAngle(angle);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceFont(const TKRFont &font)
{
    m_surface->SetCurrentFont(font);
    StoreToField();
}

void TKRDraw::SetDrawSurfaceFullSize(bool full)
{
    m_fullSize = full;
    FitStartSize();
}

void TKRDraw::SetDrawSurfaceJoinObjects(bool join)
{
    m_surface->SetJoinObjects(join);
    StoreToField();
}

void TKRDraw::SetScaleMode(bool mode)
{
    m_surface->SetScaleMode(mode);
    StoreToField();
}

void TKRDraw::FitStartSize()
{
    // The smaller side is used so that the start size fits both ways: a 600 by 400 area gives 400.
    // In full-size mode this replaces a size given to SetDrawSurfaceStartSize.
    if (m_fullSize)
        m_surface->SetStartSize(std::min(width(), height()));
    StoreToField();
}

void TKRDraw::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    FitStartSize();
    // This comes after the fit, which may have changed the size of the surface.
    UpdateScrollBars();
}

// ------------------------------------------------------------------ the field link

void TKRDraw::SetDataSource(dataui::DataSource *source)
{
    m_source = source;
    Connect();
    CheckFieldType();
    LoadFromField();
}

void TKRDraw::SetDataField(const QString &name)
{
    const QString previous = m_dataField;
    m_dataField = name;
    // If the new field has the wrong type, the old name is put back before the exception goes on,
    // so the link stays as it was.
    try {
        CheckFieldType();
    } catch (...) {
        m_dataField = previous;
        throw;
    }
    LoadFromField();
}

void TKRDraw::CheckFieldType() const
{
    // The type cannot be checked while the link is incomplete or the data set closed. That is no
    // error here, as loading and saving test the type again.
    if (!m_source || !m_source->dataSet() || !m_source->dataSet()->active() || m_dataField.isEmpty())
        return;
    const db::Field *f = m_source->dataSet()->findField(m_dataField);
    if (f && f->dataType() != db::FieldType::Binary)
        throw EInvalidFieldType(QStringLiteral("Datafield can only be of type ftBLOB"));
}

void TKRDraw::Connect()
{
    dataui::DataSourceHandlers handlers;
    handlers.changed = [this] {
        if (m_selfEdit)
            return;
        // The drawing is read-only unless the data source is in edit mode.
        m_readOnly = !(m_source && m_source->editing());
        ReloadIfChanged();
    };
    handlers.scrolled = [this] {
        // Another record may be current now, so the drawing is loaded without comparing.
        if (!m_selfEdit)
            LoadFromField();
    };
    handlers.recordChanged = [this](db::Field *field) {
        if (m_selfEdit)
            return;
        // A null field means that no single field is named, so the linked one may have changed as
        // well.
        if (!field || field->fieldName().compare(m_dataField, Qt::CaseInsensitive) == 0)
            ReloadIfChanged();
    };
    handlers.updateRecord = [this] {
        // An unmodified drawing is not written, which leaves the field's bytes untouched.
        if (m_modified)
            SaveToField();
    };
    m_connection.connect(m_source, this, handlers);
}

db::Field *TKRDraw::LinkedField() const
{
    if (!m_source || !m_source->active() || m_dataField.isEmpty())
        return nullptr;
    return m_source->dataSet()->findField(m_dataField);
}

void TKRDraw::LoadFromField()
{
    if (m_surface->Exporting() || m_dataField.isEmpty())
        return;
    db::Field *f = LinkedField();
    if (!f)
        return;
    if (f->dataType() != db::FieldType::Binary)
        return;
    // The lines of a keyboard sketch belong to the drawing that goes now.
    m_qsLines.clear();
    // The bytes are kept even when they turn out not to be a drawing, so that ReloadIfChanged can
    // still compare them.
    m_fieldText = f->asBytes();
    m_fieldTextKnown = true;
    m_foreignContent = !m_surface->LoadFromText(m_fieldText);
    m_modified = false;
}

void TKRDraw::ReloadIfChanged()
{
    const db::Field *f = LinkedField();
    // An equal text is not loaded again, because loading replaces the drawing and clears the lines
    // of the keyboard sketch.
    if (f && m_fieldTextKnown && f->dataType() == db::FieldType::Binary && f->asBytes() == m_fieldText)
        return;
    LoadFromField();
}

void TKRDraw::SaveToField()
{
    if (m_surface->Exporting() || m_foreignContent)
        return;
    db::Field *f = LinkedField();
    if (!f)
        return;
    // Loading passes over a field of the wrong type in silence; here the user is told, because the
    // drawing is not being saved.
    if (f->dataType() != db::FieldType::Binary) {
        Messages().showMessage(f->fieldName() + QStringLiteral(" is not a valid BLOB Field."));
        return;
    }
    SelfEdit guard(m_selfEdit);
    // The text is remembered as it is written, so a later data event finds the field equal and
    // does not reload.
    m_fieldText = m_surface->SaveToText();
    m_fieldTextKnown = true;
    f->setAsBytes(m_fieldText);
    m_modified = false;
}

void TKRDraw::StoreToField()
{
    if (!m_source || m_dataField.isEmpty() || m_foreignContent)
        return;
    SelfEdit guard(m_selfEdit);
    m_source->edit();
    // The mark is set before it is known whether editing began. If it did not, the change stays
    // pending for the updateRecord handler or for focusOutEvent.
    m_modified = true;
    if (m_source->editing())
        SaveToField();
}

// Starts editing without marking the drawing as modified or writing it.
void TKRDraw::PutDataSetInEdit()
{
    if (!m_source || m_foreignContent)
        return;
    SelfEdit guard(m_selfEdit);
    m_source->edit();
}

void TKRDraw::focusOutEvent(QFocusEvent *event)
{
    QScrollArea::focusOutEvent(event);
    if (m_modified && m_source && m_source->editing()) {
        try {
            SaveToField();
        } catch (...) {
            // The focus comes back so that the user stays at the drawing that could not be saved,
            // and the exception still reaches the caller.
            setFocus();
            throw;
        }
    }
}

// ------------------------------------------------------------------ selection editing

void TKRDraw::SetSelectedBrushColor(TColor color)
{
    m_surface->SetSelectedBrushColor(color);
    StoreToField();
}

void TKRDraw::SetSelectedPenColor(TColor color)
{
    m_surface->SetSelectedPenColor(color);
    StoreToField();
}

void TKRDraw::SetSelectedTextAndAngle(const QString &text, int angle)
{
    m_surface->SetSelectedTextAndAngle(text, angle);
    StoreToField();
}

void TKRDraw::SetSelectedFont(const TKRFont &font)
{
    m_surface->SetSelectedFont(font);
    StoreToField();
}

void TKRDraw::SetSelectedBrushStyle(quint8 style)
{
    m_surface->SetSelectedBrushStyle(style);
    StoreToField();
}

void TKRDraw::SetSelectedPenStyle(quint8 style)
{
    m_surface->SetSelectedPenStyle(style);
    StoreToField();
}

void TKRDraw::SetSelectedThick(bool thick)
{
    m_surface->SetSelectedThick(thick);
    StoreToField();
}

void TKRDraw::DeleteSelected()
{
    // A deleted line can no longer be a line of the keyboard sketch.
    std::erase_if(m_qsLines, [](TKRDrawObject *o) { return o->Selected; });
    // This has to follow the clean-up of m_qsLines, which reads Selected from the very objects
    // deleted here.
    m_surface->DeleteSelected();
    StoreToField();
}

void TKRDraw::BringSelectedToFront()
{
    m_surface->BringSelectedToFront();
    StoreToField();
}

void TKRDraw::SendSelectedToBack()
{
    m_surface->SendSelectedToBack();
    StoreToField();
}

void TKRDraw::MoveSelectedLabels(bool down)
{
    m_surface->MoveSelectedLabels(down);
    StoreToField();
}

void TKRDraw::CycleSelectedLineMode()
{
    m_surface->CycleSelectedLineMode();
    StoreToField();
}

void TKRDraw::SetSelectedPoints(double x1, double y1, double x2, double y2)
{
    m_surface->SetSelectedPoints(x1, y1, x2, y2);
    m_surface->RepaintSurface();
    // The measures are shown after the points have changed, so they describe the new position.
    m_surface->ShowSelectedMeasures();
    StoreToField();
}

// ------------------------------------------------------------------ scrolling

void TKRDraw::UpdateScrollBars()
{
    // One side too small is enough to show both bars: a 400 by 600 area with a surface 500 wide
    // and 500 high gets a vertical bar too.
    const bool show = width() < m_surface->width() || height() < m_surface->height();
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

// Scrolls by 15 pixels when the point lies outside the visible part, and moves the point back to
// the edge. With a width of 400 and the bars shown, 380 is usable: x = 390 becomes 380 and the
// horizontal bar advances by 15. The result is true whenever the point was outside, even if the
// bar already stood at its end.
bool TKRDraw::AutoScrollToPoint(QPoint &point)
{
    QScrollBar *hbar = horizontalScrollBar();
    QScrollBar *vbar = verticalScrollBar();
    const bool hShown = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    const bool vShown = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    const int usableWidth = width() - (hShown ? 20 : 0);
    const int usableHeight = height() - (vShown ? 20 : 0);
    bool moved = false;
    if (point.x() > usableWidth) {
        point.setX(usableWidth);
        hbar->setValue(std::min(hbar->maximum(), hbar->value() + 15));
        moved = true;
    }
    if (point.y() > usableHeight) {
        point.setY(usableHeight);
        vbar->setValue(std::min(vbar->maximum(), vbar->value() + 15));
        moved = true;
    }
    if (point.x() < 0) {
        point.setX(0);
        hbar->setValue(std::max(0, hbar->value() - 15));
        moved = true;
    }
    if (point.y() < 0) {
        point.setY(0);
        vbar->setValue(std::max(0, vbar->value() - 15));
        moved = true;
    }
    // The mouse pointer follows the corrected point, so it stays at the edge of the area.
    if (moved)
        QCursor::setPos(mapToGlobal(point));
    return moved;
}

// ------------------------------------------------------------------ keys, cursors, mouse enter and exit

void TKRDraw::keyPressEvent(QKeyEvent *event)
{
    bool canHandle = true;
    const int key = VirtualKeyOf(event->key(), event->modifiers());
    // The keypad flag is left out, as VirtualKeyOf has already used it.
    const Qt::KeyboardModifiers shift = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (m_surface->Mode() == dmQuickSketch) {
        QuickSketchKey(key, shift);
        // The state is read after the key was handled, because that key may have begun or ended a
        // sketch. While one is under way, the scroll area does not get the key and so does not
        // scroll on the arrows.
        if (m_qsState != 0)
            canHandle = false;
    }
    // The handler is also told of keys the keyboard sketch has used.
    if (OnKeyStroke)
        OnKeyStroke(this, key, shift, canHandle);
    if (canHandle)
        QScrollArea::keyPressEvent(event);
    else
        event->accept();
}

void TKRDraw::SetScreenCursor(int cursor)
{
    m_screenCursor = cursor;
    // Only the two sketch cursors are drawn here; with another number the surface goes back to the
    // cursor it inherits.
    if (cursor == crSketchCross || cursor == crSketchUnderWay)
        m_surface->setCursor(SketchCursor(cursor == crSketchUnderWay));
    else
        m_surface->unsetCursor();
}

void TKRDraw::MouseEntered()
{
    // State 0 means that no line is under way, which shows the plain cross; otherwise the cross
    // has a square at its centre.
    if (m_surface->Mode() == dmQuickSketch)
        SetScreenCursor(m_qsState == 0 ? crSketchCross : crSketchUnderWay);
    emit MouseEnter();
}

void TKRDraw::MouseExited()
{
    // Leaving brings back the saved cursor in whatever mode the surface is.
    SetScreenCursor(m_savedCursor);
    emit MouseExit();
}

void TKRDraw::enterEvent(QEnterEvent *event)
{
    QScrollArea::enterEvent(event);
    MouseEntered();
}

void TKRDraw::leaveEvent(QEvent *event)
{
    QScrollArea::leaveEvent(event);
    MouseExited();
}

} // namespace orv::sketch
