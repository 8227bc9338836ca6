#pragma once
// The tool palette of the drawing component: a narrow tool window with the drawing tools
// (one pressed at a time) and the edit tools that act on the selection. The edit tools
// are available only with the pointer tool and a selection; otherwise a panel over them
// says so.

#include <QWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QToolButton;
namespace orv::sketch {
class TKRDraw;
}

class TForm_KRDrawMode : public QWidget {
    Q_OBJECT
public:
    // `statusIndicator` is the document's keyboard-sketch status (may be null).
    TForm_KRDrawMode(orv::sketch::TKRDraw *draw, QWidget *statusIndicator, QWidget *parent = nullptr);

    // Enables the edit tools when the pointer tool is pressed and something is selected.
    void RefreshEditTools();
    bool EditToolsAvailable() const { return m_available; }
    // Presses the tool button of `mode` (no action runs).
    void PressTool(int mode);
    // The auto-dimension tool is offered only when drawing to scale; hiding it closes its gap.
    void SetDimLineToolVisible(bool visible);

    QToolButton *SB_Pointer, *SB_Zoom, *SB_QuikSketch, *SB_Line, *SB_ThickLine, *SB_DotLine, *SB_DimLine,
        *SB_LabelLine, *SB_Text, *SB_Ellipse, *SB_Rect;
    QToolButton *SB_EditText, *SB_EditFont, *SB_EditFillColor, *SB_EditFillStyle, *SB_EditPenColor,
        *SB_EditPenStyle, *SB_LabelUp, *SB_LabelDown, *SB_LineType, *SB_ToFront, *SB_ToBack, *SB_Erase;
    QLabel *PanelNotAvailable;

public slots:
    void ToolClick(int mode);
    void QuikSketchClick();
    void EditTextClick();
    void EditFontClick();
    void EditFillColorClick();
    void EditFillStyleClick();
    void EditPenColorClick();
    void EditPenStyleClick();

private:
    void layOutButtons();

    orv::sketch::TKRDraw *m_draw;
    QWidget *m_status;
    QButtonGroup *m_tools;
    QGridLayout *m_drawGrid = nullptr;
    QWidget *m_editArea = nullptr;
    std::vector<QToolButton *> m_drawButtons, m_editButtons;
    bool m_available = false;
};
