/*
 * Holds a printed form as a tree of rectangles, loads it from database records, saves items back,
 * prints it and collects its preview outlines. BuildDrawTree turns one form's records into a page
 * with nested items; afterwards printing, outline drawing and searching all walk the tree
 * recursively from parent to child. Coordinates are inches relative to the parent, so absolute
 * positions are summed up the parent chain when needed. Printing goes to the canvas set through
 * SetDrawReport, and pixel conversion depends on the preview set through SetDrawPreview, so both
 * should be in place before those walks start. Item edits pass a bounds check first, while loading
 * stores values directly.
 */
#include "forms/DrawClas.h"

#include "appcore/ClaimCommandServices.h"
#include "forms/Interp2.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/DataSet.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportPreview.h"

#include <QPainter>
#include <QPointer>

#include <cmath>
#include <unordered_map>

namespace orv::forms {

using orv::db::DataSet;
using orv::db::Field;

namespace {

// Not owned, and not cleared when the canvas is destroyed: whoever sets it must reset it through
// SetDrawReport before the canvas goes away. The preview pointer below is a QPointer, which turns
// null by itself when the widget is deleted.
orv::report::ReportCanvas *g_report = nullptr;
QPointer<orv::report::ReportPreview> g_preview;

// Half the side of a handle box in inches, so a box is 0.05 wide and high and is centred on its
// handle point.
constexpr double kHandleHalf = 0.025;

// NaN has to be caught before the clamp, because comparisons with NaN are false and std::clamp
// would hand it back unchanged. Infinities also become 0 rather than the limit.
double safeCoordinate(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -kMaxCoordinate, kMaxCoordinate);
}

double readCoordinate(DataSet &t, const char *name)
{
    const Field *f = t.findField(QLatin1String(name));
    return f ? safeCoordinate(f->asFloat()) : 0;
}

// A missing column and a null value both give def, so callers can't tell them apart.
int readInt(DataSet &t, const char *name, int def = 0)
{
    const Field *f = t.findField(QLatin1String(name));
    return f && !f->isNull() ? f->asInteger() : def;
}

bool readBool(DataSet &t, const char *name)
{
    const Field *f = t.findField(QLatin1String(name));
    return f && !f->isNull() && f->asBoolean();
}

// Text is cut at kMaxMemoChars on loading, which bounds the work later spent on laying it out.
QString readText(DataSet &t, const char *name)
{
    const Field *f = t.findField(QLatin1String(name));
    if (!f)
        return QString();
    QString s = f->asString();
    if (s.size() > kMaxMemoChars)
        s.truncate(kMaxMemoChars);
    return s;
}

// A column that the table doesn't have is skipped silently, so a value can go unsaved without any
// error here.
void setField(DataSet *t, const char *name, const QVariant &v)
{
    if (Field *f = t->findField(QLatin1String(name)))
        f->setValue(v);
}

// Left covers 1 and also every number without a case of its own, so an unexpected stored value
// still prints.
orv::report::Justify toJustify(int j)
{
    switch (j) {
    case 0: return orv::report::Justify::Center;
    case 2: return orv::report::Justify::Right;
    case 3: return orv::report::Justify::Block;
    default: return orv::report::Justify::Left;
    }
}

} // namespace

// ---------------------------------------------------------------- unit state

void SetDrawReport(orv::report::ReportCanvas *report) { g_report = report; }
void SetDrawPreview(orv::report::ReportPreview *preview) { g_preview = preview; }
orv::report::ReportCanvas *DrawReport() { return g_report; }
orv::report::ReportPreview *DrawPreview() { return g_preview.data(); }

// Without a preview the scale falls back to 96 pixels per inch, so conversions still work and
// PreviewPixelsToInches doesn't divide by zero for that reason.
static double previewPixelsPerInch()
{
    return g_preview ? g_preview->pixelsPerInch() : 96.0;
}

// At 96 pixels per inch, 0.5 inch gives 48. The clamp comes before the cast because converting a
// double beyond the range of int is undefined behaviour.
int InchesToPreviewPixels(double inches)
{
    const double px = std::nearbyint(inches * previewPixelsPerInch());
    return int(std::clamp(px, -1.0e6, 1.0e6));
}

double PreviewPixelsToInches(double pixels) { return pixels / previewPixelsPerInch(); }

// Red sits in the lowest byte and blue in the third, the reverse of QRgb. For example 0x00FF8000
// gives red 0, green 128, blue 255. The top byte is ignored.
QColor ItemColor(int color)
{
    const quint32 c = quint32(color);
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// Draws plain boxes first and toggled ones second, since the composition mode set in between
// applies to everything after it. The save and restore pair keeps that mode and the pen from
// leaking into the caller's painting.
void PaintOutlines(QPainter &painter, const OutlineSet &outlines)
{
    painter.save();
    QPen pen(Qt::blue, 1, Qt::DotLine);
    // A cosmetic pen stays one pixel wide whatever scale the painter has.
    pen.setCosmetic(true);
    const auto box = [&painter](const QRect &r) {
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
        painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
        painter.drawLine(r.left(), r.bottom(), r.left(), r.top());
    };
    painter.setPen(pen);
    for (const QRect &r : outlines.boxes)
        box(r);
    // A showing text is marked by inverting its outline, as often as it is toggled.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // The inverted blue is 0xffff00. XORed onto white paper, 0xffffff, it leaves 0x0000ff, so the
    // outline still looks blue there, and a second pass over the same pixels would bring the white
    // back.
    pen.setColor(QColor(Qt::blue).rgb() ^ 0xffffff);
    painter.setPen(pen);
    for (const QRect &r : outlines.toggled)
        box(r);
    painter.restore();
}

static void requestOutlineRedraw()
{
    if (g_preview)
        g_preview->update();
}

// ---------------------------------------------------------------- list

void TDrawRectList::Add(std::unique_ptr<TDrawRect> node)
{
    node->m_parent = m_owner;
    node->m_depth = m_owner ? m_owner->m_depth + 1 : 0;
    m_items.push_back(std::move(node));
}

// Destroys the node and everything below it, so pointers into that subtree become invalid. The
// index isn't checked and must be in range.
void TDrawRectList::Delete(int index) { m_items.erase(m_items.begin() + index); }

// Copies only the four coordinates of each direct child into plain rectangles. Kinds, names and
// grandchildren are left behind, and since the copies bypass Add they aren't linked to this list's
// owner.
void TDrawRectList::Assign(const TDrawRectList &other)
{
    m_items.clear();
    for (const auto &n : other.m_items) {
        auto copy = std::make_unique<TPlainRect>();
        copy->StoreX1(n->GetX1());
        copy->StoreY1(n->GetY1());
        copy->StoreX2(n->GetX2());
        copy->StoreY2(n->GetY2());
        m_items.push_back(std::move(copy));
    }
}

// ---------------------------------------------------------------- TDrawRect

TDrawRect::TDrawRect() : m_children(this) {}
TDrawRect::~TDrawRect() = default;

// The single-edge setters test the complete rectangle that would result and leave the old value in
// place, without telling the caller, when it is refused. CanSetBounds takes its arguments as y1,
// x1, y2, x2, with y before x.
void TDrawRect::SetY1(double v)
{
    if (CanSetBounds(v, m_x1, m_y2, m_x2))
        StoreY1(v);
}
void TDrawRect::SetX1(double v)
{
    if (CanSetBounds(m_y1, v, m_y2, m_x2))
        StoreX1(v);
}
void TDrawRect::SetY2(double v)
{
    if (CanSetBounds(m_y1, m_x1, v, m_x2))
        StoreY2(v);
}
void TDrawRect::SetX2(double v)
{
    if (CanSetBounds(m_y1, m_x1, m_y2, v))
        StoreX2(v);
}
// A corner moves in one check of both coordinates, so it changes completely or not at all. Two
// single-edge calls could be accepted for one axis and refused for the other.
void TDrawRect::SetTopLeft(QPointF p)
{
    if (CanSetBounds(p.y(), p.x(), m_y2, m_x2)) {
        StoreY1(p.y());
        StoreX1(p.x());
    }
}
void TDrawRect::SetTopRight(QPointF p)
{
    if (CanSetBounds(p.y(), m_x1, m_y2, p.x())) {
        StoreY1(p.y());
        StoreX2(p.x());
    }
}
void TDrawRect::SetBottomRight(QPointF p)
{
    if (CanSetBounds(m_y1, m_x1, p.y(), p.x())) {
        StoreY2(p.y());
        StoreX2(p.x());
    }
}
void TDrawRect::SetBottomLeft(QPointF p)
{
    if (CanSetBounds(m_y1, p.x(), p.y(), m_x2)) {
        StoreY2(p.y());
        StoreX1(p.x());
    }
}

// Adds the top-left offsets from this node upwards but leaves out the root's own. An item at (1,
// 1) inside one at (2, 3) on a page gives (3, 4); the root itself gives (0, 0).
QPointF TDrawRect::GetAbsoluteOrigin() const
{
    QPointF o;
    for (const TDrawRect *n = this; n && n->m_parent; n = n->m_parent)
        o += QPointF(n->m_x1, n->m_y1);
    return o;
}

// Expects a point in absolute inches, not relative to the parent. Points exactly on an edge count
// as inside.
bool TDrawRect::ContainsPoint(double x, double y) const
{
    const QPointF o = GetAbsoluteOrigin();
    return x >= o.x() && x <= o.x() + GetWidth() && y >= o.y() && y <= o.y() + GetHeight();
}

// With skipHandles set, children of kind ikHandleRect are left out, so that they can be drawn
// separately by DrawHandles.
void TDrawRect::DrawChildOutlines(OutlineSet &out, bool skipHandles)
{
    for (const auto &c : m_children)
        if (!skipHandles || c->Kind() != ikHandleRect)
            c->DrawOutlines(out);
}

void TDrawRect::PrintChildren(bool skipHandles)
{
    for (const auto &c : m_children)
        if (!skipHandles || c->Kind() != ikHandleRect)
            c->Print();
}

void TDrawRect::DrawOutlines(OutlineSet &out) { DrawChildOutlines(out, false); }
void TDrawRect::VisitChildren()
{
    for (const auto &c : m_children)
        c->VisitChildren();
}
void TDrawRect::Print() { PrintChildren(false); }

// ---------------------------------------------------------------- TDrawRoot

TDrawRoot::TDrawRoot() = default;

// The table must be set before Write, which otherwise finds no table and saves nothing. The index
// -1 marks a node without a number yet: WriteMain leaves the column unset when inserting and takes
// over the number the record has after posting.
std::unique_ptr<TDrawRoot> TDrawRoot::CreateForTable(DataSet *table, int formId)
{
    auto node = std::make_unique<TDrawRoot>();
    node->SetTable(table, formId);
    node->ItemIndex = -1;
    node->Write();
    return node;
}

// Only some nodes carry a table, so the search climbs to the nearest one that does, starting with
// this node. FormId uses the same test and therefore answers from the same node.
DataSet *TDrawRoot::ItemTable() const
{
    for (const TDrawRect *n = this; n; n = n->Parent())
        if (auto *r = dynamic_cast<const TDrawRoot *>(n); r && r->m_table)
            return r->m_table;
    return nullptr;
}

int TDrawRoot::FormId() const
{
    for (const TDrawRect *n = this; n; n = n->Parent())
        if (auto *r = dynamic_cast<const TDrawRoot *>(n); r && r->m_table)
            return r->m_formId;
    return 0;
}

// Compares with what was last drawn rather than with the previous value of Selected, so repeated
// calls with the same state don't cause extra redraws.
void TDrawRoot::SetSelected(bool selected)
{
    Selected = selected;
    if (selected != SelectionDrawn)
        requestOutlineRedraw();
    SelectionDrawn = selected;
}

void TDrawRoot::SetShowing(bool showing)
{
    Showing = showing;
    for (const auto &c : Children())
        if (auto *r = dynamic_cast<TDrawRoot *>(c.get()))
            r->SetShowing(showing);
}

// Uses the Store methods instead of the checked setters, so a rectangle is loaded as saved even if
// it doesn't fit its parent. Only the coordinate limits from readCoordinate apply.
void TDrawRoot::Read(DataSet &t)
{
    ItemIndex = readInt(t, "ItemIndex");
    ItemName = readText(t, "ItemName");
    StoreY1(readCoordinate(t, "Y1"));
    StoreX1(readCoordinate(t, "X1"));
    StoreY2(readCoordinate(t, "Y2"));
    StoreX2(readCoordinate(t, "X2"));
    Color = readInt(t, "Color");
}

// Saves in two passes: a missing record is first inserted and posted with its key alone, then the
// record is edited to fill in the rest. A new item thus has its final ItemIndex before anything
// else is written.
void TDrawRoot::WriteMain()
{
    DataSet *t = ItemTable();
    if (!t)
        return;
    const int formId = FormId();
    if (!t->findKey({formId, ItemIndex})) {
        AbortIfFailed(SafeInsert(t, 2602));
        setField(t, "Index", formId);
        if (ItemIndex >= 0)
            setField(t, "ItemIndex", ItemIndex);
        AbortIfFailed(SafePost(t, 2603));
        // Read back from the posted record, since a negative index was not written and the table's
        // own value is the one that later saves must look up.
        ItemIndex = t->fieldByName(QStringLiteral("ItemIndex"))->asInteger();
    }
    AbortIfFailed(SafeEdit(t, 2601));
    const auto *parent = dynamic_cast<const TDrawRoot *>(Parent());
    // A node without a parent is saved with ParentIndex 0, the same value BuildDrawTree gets when
    // the column is missing or null.
    setField(t, "ParentIndex", parent ? parent->ItemIndex : 0);
    setField(t, "ItemType", int(ItemKind));
    setField(t, "ItemName", ItemName);
    setField(t, "Y1", GetY1());
    setField(t, "X1", GetX1());
    setField(t, "Y2", GetY2());
    setField(t, "X2", GetX2());
    setField(t, "Color", Color);
    AbortIfFailed(SafePost(t, 2603));
}

void TDrawRoot::Write() { WriteMain(); }

void TDrawRoot::DrawOutlines(OutlineSet &out) { DrawChildOutlines(out, false); }
void TDrawRoot::Print() { PrintChildren(false); }

// Depth-first with the node itself tested before its children, so if a name occurs twice the first
// match in that order wins.
TDrawRoot *TDrawRoot::FindItemByName(const QString &name)
{
    if (ItemName == name)
        return this;
    for (const auto &c : Children())
        if (auto *r = dynamic_cast<TDrawRoot *>(c.get()))
            if (TDrawRoot *found = r->FindItemByName(name))
                return found;
    return nullptr;
}

TDrawRoot *TDrawRoot::FindItemByIndex(int itemIndex)
{
    if (ItemIndex == itemIndex)
        return this;
    for (const auto &c : Children())
        if (auto *r = dynamic_cast<TDrawRoot *>(c.get()))
            if (TDrawRoot *found = r->FindItemByIndex(itemIndex))
                return found;
    return nullptr;
}

// Clearing SelectionDrawn makes the next SetSelected(true) ask for a redraw even if the page was
// already marked as selected.
void TDrawPage::Print()
{
    SelectionDrawn = false;
    PrintChildren(false);
}

// ---------------------------------------------------------------- handles

THandleBox::THandleBox(int number) : HandleNumber(quint8(number))
{
    ItemKind = ikHandleBox;
    StoreX2(2 * kHandleHalf);
    StoreY2(2 * kHandleHalf);
}

// The eight boxes are added here, before any nested item can be, so they occupy child positions 0
// to 7. BuildDrawTree relies on position 0 being a handle box.
THandleRect::THandleRect()
{
    ItemKind = ikHandleRect;
    for (int i = 0; i < 8; ++i)
        Children().Add(std::make_unique<THandleBox>(i));
}

// Places the boxes clockwise from the top-left corner, with even numbers on corners and odd ones
// on edge midpoints, relative to this rectangle. With a width of 2 and a height of 1, box 3 is
// centred on (2, 0.5) and spans 1.975 to 2.025 across.
void THandleRect::PositionHandles()
{
    const double w = GetWidth(), h = GetHeight();
    const QPointF points[8] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    for (const auto &c : Children()) {
        auto *box = dynamic_cast<THandleBox *>(c.get());
        if (!box)
            continue;
        // The mask keeps the index inside the eight-entry array whatever number the box holds.
        const QPointF p = points[box->HandleNumber & 7];
        box->StoreX1(p.x() - kHandleHalf);
        box->StoreY1(p.y() - kHandleHalf);
        box->StoreX2(p.x() + kHandleHalf);
        box->StoreY2(p.y() + kHandleHalf);
    }
}

// Each stored edge moves the handles at once, because their positions derive from the width and
// height. An override that skipped this would leave the boxes at the old outline.
void THandleRect::StoreY1(double v)
{
    TDrawRoot::StoreY1(v);
    PositionHandles();
}
void THandleRect::StoreX1(double v)
{
    TDrawRoot::StoreX1(v);
    PositionHandles();
}
void THandleRect::StoreY2(double v)
{
    TDrawRoot::StoreY2(v);
    PositionHandles();
}
void THandleRect::StoreX2(double v)
{
    TDrawRoot::StoreX2(v);
    PositionHandles();
}
void THandleRect::SetTopLeft(QPointF p)
{
    TDrawRoot::SetTopLeft(p);
    PositionHandles();
}
void THandleRect::SetTopRight(QPointF p)
{
    TDrawRoot::SetTopRight(p);
    PositionHandles();
}
void THandleRect::SetBottomRight(QPointF p)
{
    TDrawRoot::SetBottomRight(p);
    PositionHandles();
}
void THandleRect::SetBottomLeft(QPointF p)
{
    TDrawRoot::SetBottomLeft(p);
    PositionHandles();
}

// Tests a move that keeps the size: p is the new top-left corner in the parent's coordinates, and
// the whole rectangle must stay within the parent. Without a parent there is no limit.
bool THandleRect::CanMoveTo(QPointF p) const
{
    const TDrawRect *parent = Parent();
    if (!parent)
        return true;
    return p.x() >= 0 && p.y() >= 0 && p.x() + GetWidth() <= parent->GetWidth()
           && p.y() + GetHeight() <= parent->GetHeight();
}

bool THandleRect::CanSetBounds(double y1, double x1, double y2, double x2) const
{
    const TDrawRect *parent = Parent();
    if (!parent)
        return true;
    if (!(y1 >= 0 && x1 >= 0 && y2 <= parent->GetHeight() && y1 < y2 && x2 <= parent->GetWidth() && x1 < x2))
        return false;
    double maxX = 0, maxY = 0;
    for (const auto &c : Children()) {
        if (c->Kind() == ikHandleRect)
            continue;
        maxX = std::max({maxX, c->GetX1(), c->GetX2()});
        maxY = std::max({maxY, c->GetY1(), c->GetY2()});
    }
    return x2 - x1 >= maxX && y2 - y1 >= maxY;
}

void THandleRect::DrawOutlines(OutlineSet &out) { DrawChildOutlines(out, true); }
void THandleRect::Print() { PrintChildren(true); }

// Opposite handles, whose numbers differ by 4, share one cursor because they resize along the same
// axis. Other numbers give 0.
int THandleRect::GetHandleCursor(int handle)
{
    switch (handle) {
    case 0:
    case 4: return -8;
    case 1:
    case 5: return -7;
    case 2:
    case 6: return -6;
    case 3:
    case 7: return -9;
    default: return 0;
    }
}

void THandleRect::DrawHandles(OutlineSet &out)
{
    for (const auto &c : Children())
        if (c->Kind() == ikHandleRect)
            c->DrawOutlines(out);
}

// ---------------------------------------------------------------- margins and lines

void TPageMargins::Print()
{
    if (orv::report::ReportCanvas *r = DrawReport()) {
        const TDrawRect *page = Parent();
        const double pageX2 = page ? page->GetX2() : 0, pageY2 = page ? page->GetY2() : 0;
        r->setLeftMargin(std::max(0.0, GetX1()));
        r->setRightMargin(std::max(0.0, pageX2 - GetX2()));
        r->setTopMargin(std::max(0.0, GetY1()));
        r->setBottomMargin(std::max(0.0, pageY2 - GetY2()));
    }
    THandleRect::Print();
}

// Each end only has to lie within the parent. Unlike for a rectangle, the ends may come in either
// order or share a coordinate, so lines can run up, left, level or upright.
bool TDrawLine::CanSetBounds(double y1, double x1, double y2, double x2) const
{
    const TDrawRect *parent = Parent();
    if (!parent)
        return true;
    const double h = parent->GetHeight(), w = parent->GetWidth();
    return y1 >= 0 && y1 <= h && y2 >= 0 && y2 <= h && x1 >= 0 && x1 <= w && x2 >= 0 && x2 <= w;
}

// Takes the largest of three squares: the distance to the endlessly extended line, and how far the
// point lies outside the line's bounding box in x and in y. For a line from (0, 0) to (2, 2), the
// point (1, 2) gives 0.5. The point (3, 3) is on the extended line, but lies 1 outside the box and
// gives 1. Past an end the result can be smaller than the true squared distance.
double TDrawLine::DistanceSquared(double px, double py) const
{
    const QPointF o = GetAbsoluteOrigin();
    const double ox = o.x(), oy = o.y(), w = GetWidth(), h = GetHeight();
    const auto outside = [](double v, double a, double b) {
        // The ends are sorted because width or height is negative for a line that runs left or up.
        const double lo = std::min(a, b), hi = std::max(a, b);
        return v < lo ? lo - v : (v > hi ? v - hi : 0.0);
    };
    const double ux = outside(px, ox, ox + w), uy = outside(py, oy, oy + h);
    double d;
    // Upright and level lines are handled apart because the general case divides by both w and h.
    // If both are 0, this branch covers x and the box distance covers y.
    if (w == 0) {
        d = (px - ox) * (px - ox);
    } else if (h == 0) {
        d = (py - oy) * (py - oy);
    } else {
        const double m = h / w, b = oy - m * ox;
        // The x where the line y = m * x + b meets its perpendicular through the point, which has
        // the slope -w / h.
        const double xf = ((py + w * px / h) - b) / (h / w + w / h);
        const double yf = m * xf + b;
        d = (xf - px) * (xf - px) + (yf - py) * (yf - py);
    }
    return std::max({ux * ux, uy * uy, d});
}

// A hit is anything closer than 0.02 inch, since a level or upright line has no area to click on.
bool TDrawLine::ContainsPoint(double x, double y) const { return std::sqrt(DistanceSquared(x, y)) < 0.02; }

void TDrawLine::Print()
{
    THandleRect::Print();
    orv::report::ReportCanvas *r = DrawReport();
    if (!r || !r->isActive())
        return;
    const QPointF o = GetAbsoluteOrigin();
    r->moveTo(o.x(), o.y());
    r->lineTo(o.x() + GetWidth(), o.y() + GetHeight());
}

void TDrawLine::Read(DataSet &t)
{
    THandleRect::Read(t);
    PenStyle = readInt(t, "PenStyle");
    PenWidth = readInt(t, "PenWidth");
    // In memory the sign of PenWidth carries the unit: a stored 3 with the flag set becomes -3,
    // and Write splits it again into 3 and true.
    if (readBool(t, "PenWidthInInches"))
        PenWidth = -PenWidth;
}

// The base Write must run first: it creates the record if needed and leaves the table on it, and
// the edit below works on that current record. TDrawText::Write depends on the same order.
void TDrawLine::Write()
{
    THandleRect::Write();
    DataSet *t = ItemTable();
    if (!t)
        return;
    AbortIfFailed(SafeEdit(t, 2604));
    setField(t, "PenStyle", PenStyle);
    setField(t, "PenWidthInInches", PenWidth < 0);
    setField(t, "PenWidth", std::abs(PenWidth));
    AbortIfFailed(SafePost(t, 2605));
}

// ---------------------------------------------------------------- texts

void TDrawText::Read(DataSet &t)
{
    THandleRect::Read(t);
    Font = readText(t, "Font");
    double size = 0;
    if (const Field *f = t.findField(QStringLiteral("FontSize")))
        size = f->asFloat();
    // Rounds and clamps while still a double, so the cast to int can't overflow. A NaN or infinite
    // size becomes 10.
    FontSize = std::isfinite(size) ? int(std::clamp(std::nearbyint(size), double(kMinFontSize), double(kMaxFontSize)))
                                   : 10;
    Bold = readBool(t, "Bold");
    Italic = readBool(t, "Italic");
    Underline = readBool(t, "Underline");
    Strikeout = readBool(t, "Strikeout");
    Justify = readInt(t, "Justify");
    Text = readText(t, "Text");
}

void TDrawText::Write()
{
    THandleRect::Write();
    DataSet *t = ItemTable();
    if (!t)
        return;
    AbortIfFailed(SafeEdit(t, 2606));
    setField(t, "Font", Font);
    setField(t, "FontSize", FontSize);
    setField(t, "Bold", Bold);
    setField(t, "Italic", Italic);
    setField(t, "Underline", Underline);
    setField(t, "Strikeout", Strikeout);
    setField(t, "Justify", Justify);
    AbortIfFailed(SafePost(t, 2607));
}

// The comparison must come before the base call, which overwrites Showing. ShowToggled flips on
// each real change, so two changes cancel out and the inverted outline disappears again.
void TDrawText::SetShowing(bool showing)
{
    if (showing != Showing) {
        ShowToggled = !ShowToggled;
        requestOutlineRedraw();
    }
    THandleRect::SetShowing(showing);
}

// Converts each absolute edge instead of a rounded width, so two items that share an edge in
// inches also share it in pixels.
QRect TDrawText::PreviewRect() const
{
    const QPointF o = GetAbsoluteOrigin();
    return QRect(QPoint(InchesToPreviewPixels(o.x()), InchesToPreviewPixels(o.y())),
                 QPoint(InchesToPreviewPixels(o.x() + GetWidth()), InchesToPreviewPixels(o.y() + GetHeight())));
}

void TDrawText::DrawOutlines(OutlineSet &out)
{
    THandleRect::DrawOutlines(out);
    if (ShowToggled && DrawPreview())
        out.toggled.push_back(PreviewRect());
}

// Prints text wrapped into the item's rectangle and cut to the lines that fit. minLines guarantees
// that many lines even when the rectangle is too low for them.
void TDrawText::PrintText(const QString &text, int minLines, bool warnTruncation)
{
    orv::report::ReportCanvas *r = DrawReport();
    if (!r || !r->isActive())
        return;
    const QPointF o = GetAbsoluteOrigin();
    const double width = GetWidth();
    orv::report::ReportFont font;
    font.family = Font;
    font.size = FontSize;
    font.bold = Bold;
    font.italic = Italic;
    font.underline = Underline;
    font.strikeOut = Strikeout;
    font.color = ItemColor(Color).rgb();
    const bool pageBreaks = r->autoPageBreak();
    // Automatic page breaks are off while the text is placed, so an item near the bottom can't
    // push the report to a new page; the previous setting comes back at the end.
    r->setAutoPageBreak(false);
    r->gotoXY(o.x(), o.y());
    r->setFont(font);
    r->setLineHeightFromFont();
    r->setLineTop(o.y());
    // Only valid after the font is set and the line height taken from it, as the number of lines
    // depends on it.
    const double lh = r->lineHeight();
    int lines = 0;
    if (lh > 0 && GetHeight() > 0)
        lines = int(std::min(std::floor(GetHeight() / lh), 100000.0));
    lines = std::max(lines, minLines);
    orv::report::MemoBuffer memo(text);
    memo.setJustify(toJustify(Justify));
    memo.setPrintStart(o.x());
    memo.setPrintEnd(o.x() + width);
    if (width > 0 && lines > 0) {
        // The warning only informs: after it is shown, printing goes on with the available number
        // of lines.
        if (warnTruncation && PrintFormVersion > 1) {
            const int needed = r->memoLines(memo);
            if (needed > lines)
                orv::Messages().messageDlg(QStringLiteral("Field Data Too Long For: %1\nLines Available: %2\nLines of "
                                                          "Data: %3\nTruncating Data For Printing.")
                                               .arg(ItemName)
                                               .arg(lines)
                                               .arg(needed),
                                           orv::MsgDlgType::Warning, orv::mbOK);
        }
        r->printMemo(memo, lines);
    }
    r->setAutoPageBreak(pageBreaks);
}

// With a minimum of 0 lines, static text in a rectangle lower than one line isn't printed at all,
// unlike dynamic text, which gets at least one.
void TStaticText::Print()
{
    PrintText(Text, 0, false);
    THandleRect::Print();
}

void TDynamicText::Read(DataSet &t)
{
    TDrawText::Read(t);
    Prompt = readText(t, "Prompt");
    Invisible = readBool(t, "Invisible");
    // The flag is kept in the column Logical2, so the two names have to be matched by hand.
    AnswersLocked = readBool(t, "Logical2");
}

// Climbs to the top of the tree. The result is null if the top node isn't a page or its page has
// no interpreter set, and callers must handle that.
static TInterpreter2 *treeInterpreter(const TDrawRect *node)
{
    while (node->Parent())
        node = node->Parent();
    const auto *page = dynamic_cast<const TDrawPage *>(node);
    return page ? page->Interpreter : nullptr;
}

// An invisible item prints nothing, its children included. The text is evaluated only once an
// active report is known, and the page's interpreter is preferred so that all items of a page
// share one; otherwise a temporary one serves this item alone.
void TDynamicText::Print()
{
    if (Invisible)
        return;
    THandleRect::Print();
    orv::report::ReportCanvas *r = DrawReport();
    if (!r || !r->isActive())
        return;
    QString text;
    if (TInterpreter2 *interp = treeInterpreter(this)) {
        text = interp->Evaluate(Prompt, Text);
    } else {
        TInterpreter2 plain;
        text = plain.Evaluate(Prompt, Text);
    }
    if (text.size() > kMaxMemoChars)
        text.truncate(kMaxMemoChars);
    PrintText(text, 1, true);
}

// The cheap tests stand before HasAnswers, so the prompt is examined only when a preview exists
// and the answers aren't locked.
void TDynamicText::DrawOutlines(OutlineSet &out)
{
    if (Invisible)
        return;
    TDrawText::DrawOutlines(out);
    if (DrawPreview() && !AnswersLocked && TInterpreter2().HasAnswers(Prompt))
        out.boxes.push_back(PreviewRect());
}

// ---------------------------------------------------------------- building and finding

namespace {

// Types without a case, the page among them, give null, and the loader then skips the record. A
// page can thus only be the root.
std::unique_ptr<TDrawRoot> makeItem(int type)
{
    switch (type) {
    case ikMargins: return std::make_unique<TPageMargins>();
    case ikField: return std::make_unique<TDrawField>();
    case ikLine: return std::make_unique<TDrawLine>();
    case ikStaticText: return std::make_unique<TStaticText>();
    case ikDynamicText: return std::make_unique<TDynamicText>();
    default: return nullptr;
    }
}

} // namespace

// Replaces the old tree in every case, so earlier node pointers become invalid; only the
// interpreter is carried over. With no table or a form number of 0 or less, an empty page remains.
// The records must start with the page and then the margins, or an exception is thrown and root
// keeps the incomplete page.
void BuildDrawTree(std::unique_ptr<TDrawPage> &root, DataSet *table, int formId)
{
    auto *interpreter = root ? root->Interpreter : nullptr;
    root = std::make_unique<TDrawPage>();
    root->Interpreter = interpreter;
    if (formId <= 0 || !table)
        return;
    root->SetTable(table, formId);
    table->setRange({formId}, {formId});
    // Lifts the range on every way out, including the two throws below. Exceptions are swallowed
    // because one leaving a destructor would end the program.
    struct RangeGuard {
        DataSet *t;
        ~RangeGuard()
        {
            try {
                t->cancelRange();
            } catch (const orv::Exception &) {
            }
        }
    } guard{table};

    table->first();
    const auto type = [table] { return readInt(*table, "ItemType", -1); };
    if (table->eof() || type() != ikPage)
        throw orv::Exception(QLatin1String(kFirstRecordError));
    // The page record is consumed here, but the margins record is only checked: the loop below
    // starts on it and builds it like other items.
    root->Read(*table);
    table->next();
    if (table->eof() || type() != ikMargins)
        throw orv::Exception(QLatin1String(kSecondRecordError));

    // FindItemByIndex over the whole tree for every record would be quadratic. Item
    // numbers are the table's key, so each names one item, except 0: every handle box
    // has it too. The first depth-first match of 0 is the page itself, else the page's
    // first item (once it has one) or that item's first handle box, which nothing added
    // later can come before.
    std::unordered_map<int, TDrawRoot *> byIndex;
    byIndex.emplace(root->ItemIndex, root.get());
    TDrawRoot *firstZero = root->ItemIndex == 0 ? root.get() : nullptr;
    const auto findParent = [&](int index) -> TDrawRoot * {
        if (index == 0)
            return firstZero;
        const auto it = byIndex.find(index);
        return it == byIndex.end() ? nullptr : it->second;
    };

    // The limit counts records read, including skipped ones.
    for (int count = 0; !table->eof() && count < kMaxItems; ++count, table->next()) {
        // A parent must come earlier in the table than its children. If it isn't found, the record
        // is skipped, and so are later ones that refer to its nonzero number. The depth limit
        // bounds the recursion of all later walks over the tree.
        TDrawRoot *parent = findParent(readInt(*table, "ParentIndex"));
        if (!parent || parent->Depth() >= kMaxDepth)
            continue;
        std::unique_ptr<TDrawRoot> item = makeItem(type());
        if (!item)
            continue;
        // Taken before the move, which leaves item empty.
        TDrawRoot *node = item.get();
        parent->Children().Add(std::move(item));
        node->Read(*table);
        if (!firstZero && parent == root.get())
            firstZero = node->ItemIndex == 0 ? node : dynamic_cast<TDrawRoot *>(node->Children()[0]);
        if (node->ItemIndex != 0)
            byIndex.emplace(node->ItemIndex, node);
    }
}

// Returns the first match among the descendants and falls back to the node itself. Children are
// searched even when the point is outside their parent, because handle boxes stick out 0.025 inch
// beyond its edges; as first children, they are also found ahead of nested items.
TDrawRoot *FindItemAt(TDrawRoot *root, double x, double y)
{
    if (!root)
        return nullptr;
    TDrawRoot *result = root->ContainsPoint(x, y) ? root : nullptr;
    for (const auto &c : root->Children())
        if (auto *r = dynamic_cast<TDrawRoot *>(c.get()))
            if (TDrawRoot *found = FindItemAt(r, x, y))
                return found;
    return result;
}

} // namespace orv::forms
