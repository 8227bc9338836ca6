/*
 * Builds a two-column palette and turns its clicks into calls on the drawing component in m_draw.
 * The drawing buttons form an exclusive group whose ids are the drawing modes, so a click brings
 * its mode to ToolClick or QuikSketchClick. The edit buttons either call the component directly or
 * start a dialog from the first selected object's values and hand back the accepted result.
 * RefreshEditTools links both halves: it enables editing from the pressed tool and the selection,
 * and it must follow a mode change because it reads the new mode.
 */
#include "sketch/screens/KRDrawMode.h"

#include "controls/ModalRunner.h"
#include "foundation/WindowRoutines.h"
#include "sketch/KRDraw.h"
#include "sketch/screens/KRFillStyle.h"
#include "sketch/screens/KRTextSpec.h"
#include "sketch/screens/SketchPickers.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orv::sketch;

namespace {

QToolButton *paletteButton(QWidget *parent, const char *name, const char *caption, const char *hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QLatin1String(caption));
    button->setToolTip(QLatin1String(hint));
    // Sized in the desktop font's measure, never smaller than its caption needs.
    button->setFixedSize(ScaledSize(26, 22).expandedTo(button->sizeHint()));
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The order of the steps matters: the buttons must exist before layOutButtons places them, and the
// pointer must be pressed and the panel built before the closing RefreshEditTools reads them.
TForm_KRDrawMode::TForm_KRDrawMode(TKRDraw *draw, QWidget *statusIndicator, QWidget *parent)
    : QWidget(parent), m_draw(draw), m_status(statusIndicator), m_tools(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("Form_KRDrawMode"));
    setWindowTitle(QStringLiteral("Tools"));

    auto *drawArea = new QWidget(this);
    drawArea->setObjectName(QStringLiteral("GB_Draw"));
    // Each entry holds the address of a member pointer, so one loop can create the button and
    // store it in its named member. The table's order is also the order on the palette.
    struct ToolDef {
        QToolButton **button;
        const char *name, *caption, *hint;
        int mode;
    };
    const ToolDef tools[] = {
        {&SB_Pointer, "SB_Pointer", "Sel", "Pointer Tool for Selecting Objects", dmSelect},
        {&SB_Zoom, "SB_Zoom", "Zm", "Zoom Tool", dmZoom},
        {&SB_QuikSketch, "SB_QuikSketch", "QS", "QuikSketch", dmQuickSketch},
        {&SB_Line, "SB_Line", "/", "Line Tool", dmLine},
        {&SB_ThickLine, "SB_ThickLine", "Th", "Thick Line Tool", dmThickLine},
        {&SB_DotLine, "SB_DotLine", "..", "Dot Line Tool", dmDotLine},
        {&SB_DimLine, "SB_DimLine", "<>", "Auto-dimension Line Tool", dmDimLine},
        {&SB_LabelLine, "SB_LabelLine", "Lb", "Label Line Tool", dmLabelLine},
        {&SB_Text, "SB_Text", "A", "Text Tool", dmText},
        {&SB_Ellipse, "SB_Ellipse", "O", "Circle/Ellipse Tool", dmEllipse},
        {&SB_Rect, "SB_Rect", "[]", "Square/Rectangle Tool", dmRect},
    };
    for (const ToolDef &t : tools) {
        *t.button = paletteButton(drawArea, t.name, t.caption, t.hint);
        (*t.button)->setCheckable(true);
        // The mode serves as the button's id, which is how idClicked and PressTool get from a
        // button to its mode and back. Two tools must therefore not share a mode.
        m_tools->addButton(*t.button, t.mode);
        m_drawButtons.push_back(*t.button);
    }
    SB_Pointer->setChecked(true);
    // idClicked reports clicks and not setChecked(), so PressTool can show a tool as pressed
    // without running it. QuikSketch is split off because it changes grid, zoom and canvas size
    // besides the mode.
    connect(m_tools, &QButtonGroup::idClicked, this, [this](int mode) {
        if (mode == dmQuickSketch)
            QuikSketchClick();
        else
            ToolClick(mode);
    });

    m_editArea = new QWidget(this);
    m_editArea->setObjectName(QStringLiteral("GB_Edit"));
    struct EditDef {
        QToolButton **button;
        const char *name, *caption, *hint;
        std::function<void()> action;
    };
    const EditDef edits[] = {
        {&SB_EditText, "SB_EditText", "T", "Edit Text", [this] { EditTextClick(); }},
        {&SB_EditFont, "SB_EditFont", "F", "Edit Font", [this] { EditFontClick(); }},
        {&SB_EditFillColor, "SB_EditFillColor", "FC", "Edit Fill Color", [this] { EditFillColorClick(); }},
        {&SB_EditFillStyle, "SB_EditFillStyle", "FS", "Edit Fill Style", [this] { EditFillStyleClick(); }},
        {&SB_EditPenColor, "SB_EditPenColor", "PC", "Edit Pen Color", [this] { EditPenColorClick(); }},
        {&SB_EditPenStyle, "SB_EditPenStyle", "PS", "Edit Pen Style", [this] { EditPenStyleClick(); }},
        {&SB_LabelUp, "SB_LabelUp", "Up", "Move Dim/Label Up", [this] { m_draw->MoveSelectedLabels(false); }},
        {&SB_LabelDown, "SB_LabelDown", "Dn", "Move Dim/Label Down", [this] { m_draw->MoveSelectedLabels(true); }},
        {&SB_LineType, "SB_LineType", "LT", "Change Selected Line's Type", [this] { m_draw->CycleSelectedLineMode(); }},
        {&SB_ToFront, "SB_ToFront", "Fr", "Bring To Front", [this] { m_draw->BringSelectedToFront(); }},
        {&SB_ToBack, "SB_ToBack", "Bk", "Send To Back", [this] { m_draw->SendSelectedToBack(); }},
        {&SB_Erase, "SB_Erase", "X", "Erase All Selected", [this] { m_draw->DeleteSelected(); }},
    };
    auto *editButtons = new QWidget(m_editArea);
    auto *editGrid = new QGridLayout(editButtons);
    editGrid->setContentsMargins(0, 0, 0, 0);
    editGrid->setSpacing(1);
    int index = 0;
    for (const EditDef &e : edits) {
        *e.button = paletteButton(editButtons, e.name, e.caption, e.hint);
        // The action is copied into the handler because the edits table is gone once the
        // constructor returns. The selection is tested at the click since the enabled state dates
        // from the last RefreshEditTools.
        connect(*e.button, &QToolButton::clicked, this, [this, action = e.action] {
            // The edit tools act on the selection only.
            if (m_draw->AnySelected())
                action();
        });
        // Two buttons per row: index 5 goes to row 2, column 1.
        editGrid->addWidget(*e.button, index / 2, index % 2);
        m_editButtons.push_back(*e.button);
        ++index;
    }
    PanelNotAvailable = new QLabel(
        QStringLiteral("Not\nAvailable\nObject(s)\nMust be\nSelected\nfor Edit \nTools to\nFunction"), m_editArea);
    PanelNotAvailable->setObjectName(QStringLiteral("PanelNotAvailable"));
    PanelNotAvailable->setAlignment(Qt::AlignCenter);
    PanelNotAvailable->setFrameShape(QFrame::Panel);
    // A label paints no background of its own by default, so without this the buttons beneath
    // would show through the text.
    PanelNotAvailable->setAutoFillBackground(true);
    QFont small = PanelNotAvailable->font();
    small.setPointSize(6);
    PanelNotAvailable->setFont(small);
    // The panel lies over the edit buttons while they are unavailable.
    auto *stack = new QStackedLayout(m_editArea);
    // StackAll keeps both pages visible at once, with the current one on top. The panel is made
    // current so that it covers the buttons, and RefreshEditTools then only has to show or hide
    // it.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(editButtons);
    stack->addWidget(PanelNotAvailable);
    stack->setCurrentWidget(PanelNotAvailable);

    m_drawGrid = new QGridLayout(drawArea);
    m_drawGrid->setContentsMargins(0, 0, 0, 0);
    m_drawGrid->setSpacing(1);
    layOutButtons();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(drawArea);
    layout->addWidget(m_editArea);
    layout->addStretch();
    // Docked on its document; floating it would be a tool window that stays on top.
    FixSizeScaled(this, 58, 309);
    RefreshEditTools();
}

// Takes the drawing buttons out of the grid and puts back those not hidden, in table order. With
// SB_DimLine hidden, SB_LabelLine moves from row 3, column 1 to row 3, column 0, and the later
// buttons follow.
void TForm_KRDrawMode::layOutButtons()
{
    for (QToolButton *button : m_drawButtons)
        m_drawGrid->removeWidget(button);
    int index = 0;
    for (QToolButton *button : m_drawButtons) {
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // while the palette is not on screen, as during construction, and would leave the grid
        // empty.
        if (button->isHidden())
            continue;
        m_drawGrid->addWidget(button, index / 2, index % 2);
        ++index;
    }
}

void TForm_KRDrawMode::SetDimLineToolVisible(bool visible)
{
    // The visibility has to change first, because the new layout is worked out from it.
    SB_DimLine->setVisible(visible);
    layOutButtons();
}

void TForm_KRDrawMode::PressTool(int mode)
{
    // A mode without a button gives null and leaves the pressed tool as it was. Otherwise the
    // exclusive group releases the previous button.
    if (QAbstractButton *button = m_tools->button(mode))
        button->setChecked(true);
}

void TForm_KRDrawMode::RefreshEditTools()
{
    // The result is kept for EditToolsAvailable(), so it is only as fresh as the last call.
    // Nothing in this class listens for selection changes; code that changes the selection has to
    // call this again.
    m_available = SB_Pointer->isChecked() && m_draw->AnySelected();
    for (QToolButton *button : m_editButtons)
        button->setEnabled(m_available);
    PanelNotAvailable->setVisible(!m_available);
    // The indicator is only ever hidden here, never shown; QuikSketchClick shows it. Leaving it
    // alone in quick-sketch mode lets a refresh run without ending that display.
    if (m_status && m_draw->DrawSurfaceMode() != dmQuickSketch)
        m_status->hide();
}

void TForm_KRDrawMode::ToolClick(int mode)
{
    // The mode is set before the refresh, which would otherwise still see the old mode and could
    // leave the indicator showing.
    m_draw->SetDrawSurfaceMode(mode);
    // Choosing the thick line leaves the edit tools as they are.
    if (mode != dmThickLine)
        RefreshEditTools();
}

void TForm_KRDrawMode::QuikSketchClick()
{
    // SaveCursor is called while the previous drawing mode is still in force, so keep it ahead of
    // the mode change.
    m_draw->SaveCursor();
    m_draw->SetDrawSurfaceMode(dmQuickSketch);
    m_draw->SetDrawSurfaceShowGrid(false);
    m_draw->SetDrawSurfaceZoom(30);
    // The canvas is only ever enlarged: 1200 becomes 2400, while 3600 stays. Later tools inherit
    // the size, zoom and grid setting, as ToolClick changes only the mode.
    if (m_draw->DrawSurfaceVirtualSize() < 2400)
        m_draw->SetDrawSurfaceVirtualSize(2400);
    RefreshEditTools();
    if (m_status)
        m_status->show();
}

void TForm_KRDrawMode::EditTextClick()
{
    // Needs a selection, which the click handler checks before running it; a direct call to this
    // or the other edit slots must make sure of that itself.
    TKRDrawObject *first = m_draw->FirstSelected();
    // The dialog works on local copies, so cancelling leaves the object as it was. With several
    // objects selected, the first one supplies the starting values.
    QString text = first->Text;
    int angle = first->Angle;
    if (EditTextAndAngle(this, text, angle, true, QStringLiteral("Edit Text")))
        m_draw->SetSelectedTextAndAngle(text, angle);
}

void TForm_KRDrawMode::EditFontClick()
{
    // Editing a local value means the drawing changes only through SetSelectedFont, after the
    // picker returns true. The colour slots work the same way.
    TKRFont font = m_draw->FirstSelected()->Font;
    if (PickSketchFont(this, font))
        m_draw->SetSelectedFont(font);
}

void TForm_KRDrawMode::EditFillColorClick()
{
    TColor color = m_draw->FirstSelected()->BrushColor;
    if (PickSketchColor(this, color))
        m_draw->SetSelectedBrushColor(color);
}

void TForm_KRDrawMode::EditFillStyleClick()
{
    TForm_KRFillStyle dialog(this);
    // The current style must be set before the modal call so that the dialog opens on it. The
    // dialog is local, so its choice is read before the function ends.
    dialog.SetBrushStyle(m_draw->FirstSelected()->BrushStyle);
    if (orv::controls::ShowModal(dialog) == QDialog::Accepted)
        m_draw->SetSelectedBrushStyle(quint8(dialog.BrushStyle()));
}

void TForm_KRDrawMode::EditPenColorClick()
{
    TColor color = m_draw->FirstSelected()->PenColor;
    if (PickSketchColor(this, color))
        m_draw->SetSelectedPenColor(color);
}

void TForm_KRDrawMode::EditPenStyleClick()
{
    TKRDrawObject *first = m_draw->FirstSelected();
    TForm_KRPenStyle dialog(this);
    dialog.SetPenStyle(first->PenStyle);
    dialog.SetThick(first->Thick);
    // Style and thickness come from one dialog and stand or fall together: returning here keeps
    // both, while accepting applies both, even when just one was altered.
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted)
        return;
    m_draw->SetSelectedPenStyle(quint8(dialog.PenStyle()));
    m_draw->SetSelectedThick(dialog.Thick());
}
