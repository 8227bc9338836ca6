#pragma once
// The item tree of a fill-in form. A form is a row of the claim's FORM.DB and item records
// in its FORMITEM.DB (the library's ZFORMITM.DB has the same layout); the records make a
// tree of drawing items: the page, its margins, field frames, lines, fixed texts and
// answer-bearing (dynamic) texts. Coordinates are inches relative to the parent's top-left
// corner; the page is the origin and its X2, Y2 are the page's width and height.
//
// Item data comes from libraries and other installations' claims and is not trusted: a
// coordinate that is no finite number reads as 0 and one beyond kMaxCoordinate inches is
// cut to it; font sizes are kept within kMinFontSize..kMaxFontSize points; a memo is read
// up to kMaxMemoChars characters; items nested deeper than kMaxDepth, and the records of a
// form after its first kMaxItems, are skipped.
//
// Drawing: Print draws the tree on the current report (SetDrawReport) in absolute page
// coordinates; the blue outlines of the editable answer fields are collected in pixels of
// the current preview (SetDrawPreview), which paints them over its page.

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
namespace orv::db {
class DataSet;
}
namespace orv::report {
class ReportCanvas;
class ReportPreview;
}

namespace orv::forms {

class TInterpreter2;

inline constexpr double kMaxCoordinate = 1000;
inline constexpr int kMinFontSize = 1;
inline constexpr int kMaxFontSize = 400;
inline constexpr int kMaxMemoChars = 262144;
inline constexpr int kMaxDepth = 64;
inline constexpr int kMaxItems = 20000;

// The item kinds (the record's ItemType, and the kinds of nodes no record makes).
enum ItemKindValue : quint8 {
    ikPage = 0,
    ikMargins = 1,
    ikField = 2,
    ikLine = 3,
    ikStaticText = 4,
    ikDynamicText = 5,
    ikHandleRect = 6,
    ikBareNode = 7,
    ikHandleBox = 8,
    ikText = 9,
};

// The two errors of a form whose first records are not what a form needs.
inline constexpr const char *kFirstRecordError = "First record must be page definition.";
inline constexpr const char *kSecondRecordError = "Second record must be margin definitions.";

class TDrawRect;

class TDrawRectList {
public:
    explicit TDrawRectList(TDrawRect *owner) : m_owner(owner) {}
    // Sets the node's parent to the owner.
    void Add(std::unique_ptr<TDrawRect> node);
    void Delete(int index);
    // Frees the own nodes and takes geometry-only copies of the other list's nodes.
    void Assign(const TDrawRectList &other);
    int Count() const { return int(m_items.size()); }
    TDrawRect *operator[](int i) const { return m_items[size_t(i)].get(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    TDrawRect *m_owner;
    std::vector<std::unique_ptr<TDrawRect>> m_items;
};

// Where the blue outlines go: rectangles in preview pixels.
struct OutlineSet {
    std::vector<QRect> boxes;   // the editable answer fields
    std::vector<QRect> toggled; // text items marked as showing
};

class TDrawRect {
public:
    TDrawRect();
    virtual ~TDrawRect();
    TDrawRect(const TDrawRect &) = delete;
    TDrawRect &operator=(const TDrawRect &) = delete;

    double GetY1() const { return m_y1; }
    double GetX1() const { return m_x1; }
    double GetY2() const { return m_y2; }
    double GetX2() const { return m_x2; }
    virtual void StoreY1(double v) { m_y1 = v; }
    virtual void StoreX1(double v) { m_x1 = v; }
    virtual void StoreY2(double v) { m_y2 = v; }
    virtual void StoreX2(double v) { m_x2 = v; }
    virtual void SetY1(double v);
    virtual void SetX1(double v);
    virtual void SetY2(double v);
    virtual void SetX2(double v);
    QPointF GetTopLeft() const { return {m_x1, m_y1}; }
    QPointF GetTopRight() const { return {m_x2, m_y1}; }
    QPointF GetBottomRight() const { return {m_x2, m_y2}; }
    QPointF GetBottomLeft() const { return {m_x1, m_y2}; }
    virtual void SetTopLeft(QPointF p);
    virtual void SetTopRight(QPointF p);
    virtual void SetBottomRight(QPointF p);
    virtual void SetBottomLeft(QPointF p);
    double GetHeight() const { return m_y2 - m_y1; }
    double GetWidth() const { return m_x2 - m_x1; }
    void SetHeight(double h) { StoreY2(m_y1 + h); }
    void SetWidth(double w) { StoreX2(m_x1 + w); }
    virtual bool CanMoveTo(QPointF p) const = 0;
    virtual bool CanSetBounds(double y1, double x1, double y2, double x2) const = 0;

    bool ContainsPoint(QPointF p) const { return ContainsPoint(p.x(), p.y()); }
    virtual bool ContainsPoint(double x, double y) const;
    // The sum of the X1/Y1 of this item and its ancestors below the root.
    QPointF GetAbsoluteOrigin() const;

    virtual void DrawOutlines(OutlineSet &out);
    virtual void VisitChildren();
    virtual void Print();

    TDrawRect *Parent() const { return m_parent; }
    TDrawRectList &Children() { return m_children; }
    const TDrawRectList &Children() const { return m_children; }
    // Depth below the root (the root is 0).
    int Depth() const { return m_depth; }

    // Plain nodes are geometry only; tree nodes answer their kind.
    virtual int Kind() const { return -1; }

protected:
    void DrawChildOutlines(OutlineSet &out, bool skipHandles);
    void PrintChildren(bool skipHandles);

private:
    friend class TDrawRectList;
    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    TDrawRect *m_parent = nullptr;
    TDrawRectList m_children;
    int m_depth = 0;
};

// A geometry-only node (what assigning a list copies).
class TPlainRect : public TDrawRect {
public:
    bool CanMoveTo(QPointF) const override { return true; }
    bool CanSetBounds(double, double, double, double) const override { return true; }
};

class TDrawRoot : public TDrawRect {
public:
    TDrawRoot();
    // A new record for the node, written at once (ItemIndex from the table).
    static std::unique_ptr<TDrawRoot> CreateForTable(orv::db::DataSet *table, int formId);

    virtual void SetSelected(bool selected);
    virtual void SetShowing(bool showing);
    virtual void Read(orv::db::DataSet &table);
    virtual void Write();

    void DrawOutlines(OutlineSet &out) override;
    void Print() override;
    bool CanMoveTo(QPointF) const override { return true; }
    bool CanSetBounds(double, double, double, double) const override { return true; }

    // Depth-first: the node, then its children in order; the first match.
    TDrawRoot *FindItemByName(const QString &name);
    TDrawRoot *FindItemByIndex(int itemIndex);

    // The item table and form id, asked of the root.
    orv::db::DataSet *ItemTable() const;
    int FormId() const;
    void SetTable(orv::db::DataSet *table, int formId)
    {
        m_table = table;
        m_formId = formId;
    }

    int Kind() const override { return ItemKind; }

    bool Selected = false;
    bool SelectionDrawn = false;
    bool Showing = false;
    QString ItemName;
    int Color = 0;
    int ItemIndex = 0;
    quint8 ItemKind = ikBareNode;

protected:
    // The record of this item, in edit: found by key or inserted.
    void WriteMain();

private:
    orv::db::DataSet *m_table = nullptr;
    int m_formId = 0;
};

class TDrawPage : public TDrawRoot {
public:
    TDrawPage() { ItemKind = ikPage; }
    void Print() override;
    // The interpreter that evaluates the dynamic texts of this tree (its owner's).
    TInterpreter2 *Interpreter = nullptr;
};

class THandleBox : public TDrawRoot {
public:
    explicit THandleBox(int number);
    bool CanMoveTo(QPointF) const override { return true; }
    bool CanSetBounds(double, double, double, double) const override { return true; }
    void DrawOutlines(OutlineSet &) override {}
    void Write() override {}
    void Print() override {}
    quint8 HandleNumber = 0;
};

class THandleRect : public TDrawRoot {
public:
    THandleRect();
    void StoreY1(double v) override;
    void StoreX1(double v) override;
    void StoreY2(double v) override;
    void StoreX2(double v) override;
    void SetTopLeft(QPointF p) override;
    void SetTopRight(QPointF p) override;
    void SetBottomRight(QPointF p) override;
    void SetBottomLeft(QPointF p) override;
    bool CanMoveTo(QPointF p) const override;
    bool CanSetBounds(double y1, double x1, double y2, double x2) const override;
    void DrawOutlines(OutlineSet &out) override;
    void Print() override;
    // The sizing cursor of a handle (the platform's cursor numbers).
    static int GetHandleCursor(int handle);
    void DrawHandles(OutlineSet &out);
    void PositionHandles();
};

class TPageMargins : public THandleRect {
public:
    TPageMargins() { ItemKind = ikMargins; }
    void Print() override;
};

class TDrawField : public THandleRect {
public:
    TDrawField() { ItemKind = ikField; }
};

class TDrawLine : public THandleRect {
public:
    TDrawLine() { ItemKind = ikLine; }
    bool CanSetBounds(double y1, double x1, double y2, double x2) const override;
    bool ContainsPoint(double x, double y) const override;
    double DistanceSquared(double x, double y) const;
    void Print() override;
    void Read(orv::db::DataSet &table) override;
    void Write() override;
    int PenStyle = 0;
    int PenWidth = 1; // negative: inches
};

class TDrawText : public THandleRect {
public:
    TDrawText() { ItemKind = ikText; }
    void Read(orv::db::DataSet &table) override;
    void Write() override;
    void SetShowing(bool showing) override;
    void DrawOutlines(OutlineSet &out) override;
    QString Font = QStringLiteral("Arial");
    int FontSize = 10;
    bool Bold = false, Italic = false, Underline = false, Strikeout = false;
    QString Text; // the static text, or the stored answers
    int Justify = 0;
    bool ShowToggled = false; // the showing rectangle is drawn

protected:
    // Prints `text` in the item's font and box: over `lines` lines, or over as many whole
    // line heights as the box holds (at least `minLines`).
    void PrintText(const QString &text, int minLines, bool warnTruncation);
    QRect PreviewRect() const;
};

class TStaticText : public TDrawText {
public:
    TStaticText() { ItemKind = ikStaticText; }
    void Print() override;
};

class TDynamicText : public TDrawText {
public:
    TDynamicText() { ItemKind = ikDynamicText; }
    void Read(orv::db::DataSet &table) override;
    void Print() override;
    void DrawOutlines(OutlineSet &out) override;
    QString Prompt;
    bool Invisible = false;
    bool AnswersLocked = false;
};

// Frees the tree in `root` and builds the form's tree from the item table (open on the
// form's items). Raises orv::Exception with one of the two errors above when the first
// records are not a page and its margins; `root` then keeps what was read.
void BuildDrawTree(std::unique_ptr<TDrawPage> &root, orv::db::DataSet *table, int formId);
// The deepest, first-listed item under the page point (inches), or none.
TDrawRoot *FindItemAt(TDrawRoot *root, double x, double y);

// ---- the unit's drawing state ----
void SetDrawReport(orv::report::ReportCanvas *report);
void SetDrawPreview(orv::report::ReportPreview *preview);
orv::report::ReportCanvas *DrawReport();
orv::report::ReportPreview *DrawPreview();
// Pixels of the current preview (its zoom and screen resolution), halves to even; inches
// of a pixel count, unrounded.
int InchesToPreviewPixels(double inches);
double PreviewPixelsToInches(double pixels);
// The colour of a stored colour number (red in the low byte).
QColor ItemColor(int color);
// The outline pen: width 1, blue, dotted.
void PaintOutlines(QPainter &painter, const OutlineSet &outlines);

} // namespace orv::forms
