#pragma once
// The drawing component: a scrolling box holding one drawing surface, which it links to a
// BLOB field of a dataset. The drawing is read from the field on every data change and
// written back as its stored text on every change made through the component. It passes
// the surface's mouse events on as its own, shows the sketch cursors, runs the keyboard
// sketch and offers the editing operations on the selection.

#include "sketch/KRDrawSurface.h"

#include "platform/core/Errors.h"
#include "platform/dataui/DataSource.h"

#include <QPointer>
#include <QScrollArea>

namespace orv::sketch {

// Raised when the linked field is not a BLOB field.
class EInvalidFieldType : public orv::Exception {
public:
    using Exception::Exception;
};

// Key codes as the keyboard sketch and OnKeyStroke see them (the platform's virtual keys).
enum TKRKey {
    vkBack = 8, vkEscape = 27, vkSpace = 32, vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40, vkDelete = 46,
    vk0 = 48, vkA = 65, vkNumpad0 = 96, vkDecimal = 110, vkPeriod = 190, vkQuote = 222
};
// The virtual key of a Qt key event (0 when it has none); Shift is reported apart.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The program's two sketch cursors.
enum TKRCursor { crSaved = 0, crSketchCross = 1337, crSketchUnderWay = 1338 };

class TKRDraw : public QScrollArea {
    Q_OBJECT
public:
    explicit TKRDraw(QWidget *parent = nullptr);
    ~TKRDraw() override;

    TKRDrawSurface *Surface() const { return m_surface; }

    // Published properties; every setter that changes the drawing stores it.
    int DrawSurfaceVirtualSize() const { return m_surface->VirtualSize(); }
    void SetDrawSurfaceVirtualSize(int n);
    int DrawSurfaceStartSize() const { return m_surface->StartSize(); }
    void SetDrawSurfaceStartSize(int n);
    double DrawSurfaceZoom() const { return m_surface->CanvasZoom(); }
    void SetDrawSurfaceZoom(double zoom);
    int DrawSurfaceMode() const { return m_surface->Mode(); }
    void SetDrawSurfaceMode(int mode);
    bool DrawSurfaceShowGrid() const { return m_surface->ShowGrid(); }
    void SetDrawSurfaceShowGrid(bool show);
    double DrawSurfaceUnitsPerDot() const { return m_surface->UnitsPerDOT(); }
    void SetDrawSurfaceUnitsPerDot(double units);
    quint8 DrawSurfaceBrushStyle() const { return m_surface->CurrentBrushStyle(); }
    void SetDrawSurfaceBrushStyle(quint8 style);
    TColor DrawSurfaceBrushColor() const { return m_surface->CurrentBrushColor(); }
    void SetDrawSurfaceBrushColor(TColor color);
    quint8 DrawSurfacePenStyle() const { return m_surface->CurrentPenStyle(); }
    void SetDrawSurfacePenStyle(quint8 style);
    TColor DrawSurfacePenColor() const { return m_surface->CurrentPenColor(); }
    void SetDrawSurfacePenColor(TColor color);
    bool DrawSurfaceThick() const { return m_surface->CurrentThick(); }
    void SetDrawSurfaceThick(bool thick);
    int DrawSurfaceTextLocation() const { return m_surface->CurrentTextLocation(); }
    void SetDrawSurfaceTextLocation(int location);
    QString DrawSurfaceText() const { return m_surface->CurrentText(); }
    void SetDrawSurfaceText(const QString &text);
    int DrawSurfaceAngle() const { return m_surface->CurrentAngle(); }
    void SetDrawSurfaceAngle(int angle);
    const TKRFont &DrawSurfaceFont() const { return m_surface->CurrentFont(); }
    void SetDrawSurfaceFont(const TKRFont &font);
    bool DrawSurfaceFullSize() const { return m_fullSize; }
    void SetDrawSurfaceFullSize(bool full);
    int DrawSurfaceObjCount() const { return m_surface->ObjectCount(); }
    bool DrawSurfaceJoinObjects() const { return m_surface->JoinObjects(); }
    void SetDrawSurfaceJoinObjects(bool join);
    bool ScaleMode() const { return m_surface->ScaleMode(); }
    void SetScaleMode(bool mode);
    bool StretchPrinting() const { return m_surface->StretchPrinting(); }
    void SetStretchPrinting(bool stretch) { m_surface->SetStretchPrinting(stretch); }

    dataui::DataSource *DataSource() const { return m_source; }
    void SetDataSource(dataui::DataSource *source);
    const QString &DataField() const { return m_dataField; }
    // Throws EInvalidFieldType when the open dataset's field of that name is not a BLOB.
    void SetDataField(const QString &name);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // While set, the surface ignores mouse presses and releases.
    bool ViewOnly() const { return m_viewOnly || m_foreignContent; }
    void SetViewOnly(bool viewOnly) { m_viewOnly = viewOnly; }
    // The linked field held something that is not a drawing text: the drawing shows empty,
    // cannot be edited and is never stored over that field's content. Cleared when
    // another record is loaded.
    bool ForeignContent() const { return m_foreignContent; }

    // Key presses: the key code (TKRKey values), Shift, Ctrl and Alt, and whether the
    // key may go on to the normal key handling.
    std::function<void(TKRDraw *sender, int key, Qt::KeyboardModifiers shift, bool &canHandle)> OnKeyStroke;

    // The field link.
    void StoreToField();
    void SaveToField();
    void LoadFromField();
    // Loads the field again only when it holds other bytes than those last loaded or stored.
    void ReloadIfChanged();
    void PutDataSetInEdit();
    // The binary BLOB field linked, or null.
    db::Field *LinkedField() const;

    void SaveToFile(const QString &fileName, int size, int format) { m_surface->SaveToIniFile(fileName, size, format); }
    void LoadFromFile(const QString &fileName, int format) { m_surface->LoadFromIniFile(fileName, format); }

    // Selection editing (each stores the drawing).
    void SetSelectedBrushColor(TColor color);
    void SetSelectedPenColor(TColor color);
    void SetSelectedTextAndAngle(const QString &text, int angle);
    void SetSelectedFont(const TKRFont &font);
    void SetSelectedBrushStyle(quint8 style);
    void SetSelectedPenStyle(quint8 style);
    void SetSelectedThick(bool thick);
    void DeleteSelected();
    void BringSelectedToFront();
    void SendSelectedToBack();
    void MoveSelectedLabels(bool down);
    void CycleSelectedLineMode();
    void SetSelectedPoints(double x1, double y1, double x2, double y2);

    bool AnySelected() const { return m_surface->AnySelected(); }
    TKRDrawObject *FirstSelected() const { return m_surface->FirstSelected(); }
    QString GetMeasureText() const { return m_surface->MeasureText(); }
    void RepaintSurface() { m_surface->RepaintSurface(); }
    void ShowSelectedMeasures() { m_surface->ShowSelectedMeasures(); }
    double SnapX(double v) const { return m_surface->SnapToGrid(v); }
    double SnapY(double v) const { return m_surface->SnapToGrid(v); }
    bool AutoZoomForGrid() { return m_surface->AutoZoomForGrid(); }
    const TKRObjectList &Objects() const { return m_surface->Objects(); }
    TKRDrawObject *AddDimLine(double x1, double y1, double x2, double y2) { return m_surface->AddDimLine(x1, y1, x2, y2); }

    // Called by the surface.
    void UpdateScrollBars();
    // Moves a point (component coordinates) that lies outside the visible area onto it,
    // scrolling 15 pixels that way; true when it was moved.
    bool AutoScrollToPoint(QPoint &point);
    void FitStartSize();

    // The keyboard sketch.
    void StartQuickSketch();
    void EndQuickSketch();
    void QuickSketchKey(int key, Qt::KeyboardModifiers shift);
    QString GetQuickSketchStatus() const { return m_qsStatus; }
    int QuickSketchState() const { return m_qsState; }
    QPointF QuickSketchCurrentPoint() const { return m_qsCurrent; }
    const std::vector<TKRDrawObject *> &QuickSketchLines() const { return m_qsLines; }

    // The cursor shown over the surface (TKRCursor); the one to restore is the saved one.
    int ScreenCursor() const { return m_screenCursor; }
    void SetScreenCursor(int cursor);
    void SaveCursor() { m_savedCursor = m_screenCursor; }
    // The mouse entered or left the component: the sketch cursors, then the events.
    void MouseEntered();
    void MouseExited();

signals:
    void Click();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseEnter();
    void MouseExit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void Connect();
    void CheckFieldType() const;
    void ResetQuickSketch();
    void QuickSketchLineDrawn(TKRDrawObject *line);

    TKRDrawSurface *m_surface;
    QPointer<dataui::DataSource> m_source;
    dataui::DataSourceConnection m_connection;
    QString m_dataField;
    bool m_readOnly = false;
    bool m_viewOnly = false;
    bool m_fullSize = false;
    bool m_foreignContent = false;
    bool m_modified = false;
    // The field's bytes as last loaded or stored: a data event that leaves them as they
    // are (the record posted, for one) does not reload the drawing.
    QByteArray m_fieldText;
    bool m_fieldTextKnown = false;
    bool m_selfEdit = false;
    int m_screenCursor = crSaved;
    int m_savedCursor = crSaved;

    int m_qsState = 0;
    QString m_qsNumber = QStringLiteral("0");
    QString m_qsFeet = QStringLiteral("0");
    QString m_qsInches = QStringLiteral("0");
    double m_qsLength = 0;
    QPointF m_qsCurrent, m_qsStart;
    std::vector<TKRDrawObject *> m_qsLines;
    QString m_qsStatus;
};

} // namespace orv::sketch
