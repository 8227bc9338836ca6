/*
 * Edits the settings that a TKRDraw holds for its drawing surface, one tool button per group. The
 * click handlers share one pattern: read the current values from m_draw, offer them in a modal
 * dialog or picker, and write them back only if that was accepted. A change therefore reaches the
 * drawing at once, and Done merely closes the window without applying or undoing anything. The
 * canvas and font handlers also call StoreToField after their setters. The window keeps only the
 * pointer, so the drawing must stay alive as long as the buttons can be clicked.
 */
#include "sketch/screens/KRDrawOptions.h"

#include "controls/ModalRunner.h"
#include "platform/core/MessageService.h"
#include "sketch/KRDraw.h"
#include "sketch/screens/KRCanvasOptions.h"
#include "sketch/screens/KRFillStyle.h"
#include "sketch/screens/KRTextSpec.h"
#include "sketch/screens/SketchPickers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orv::sketch;

TForm_KRDrawOptions::TForm_KRDrawOptions(TKRDraw *draw, QWidget *owner) : QDialog(owner), m_draw(draw)
{
    setObjectName(QStringLiteral("Form_KRDrawOptions"));
    setWindowTitle(QStringLiteral("Default Settings"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // QToolBar creates the tool button itself when an action is added, so the button has to be
    // fetched back with widgetForAction. It is returned through the reference into the public
    // field, while the click is connected to the action.
    auto add = [this](QToolButton *&button, const char *name, const char *caption, const char *hint,
                      void (TForm_KRDrawOptions::*slot)()) {
        QAction *action = ToolBar1->addAction(QLatin1String(caption));
        action->setToolTip(QLatin1String(hint));
        button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(action));
        button->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
    };
    add(TB_Canvas, "TB_Canvas", "Canvas", "Set Canvas Defaults", &TForm_KRDrawOptions::CanvasClick);
    add(TB_Text, "TB_Text", "Text", "Set Text Defaults", &TForm_KRDrawOptions::TextClick);
    add(TB_Font, "TB_Font", "Font", "Set Font Defaults", &TForm_KRDrawOptions::FontClick);
    add(TB_FillColor, "TB_FillColor", "Fill Color", "Set Fill Color Default", &TForm_KRDrawOptions::FillColorClick);
    add(TB_FillStyle, "TB_FillStyle", "Fill Style", "Set Fill Style Default", &TForm_KRDrawOptions::FillStyleClick);
    add(TB_LineColor, "TB_LineColor", "Line Color", "Set Line Color Default", &TForm_KRDrawOptions::LineColorClick);
    add(TB_LineStyle, "TB_LineStyle", "Line Style", "Set Line Style Default", &TForm_KRDrawOptions::LineStyleClick);
    BB_Done = new QPushButton(QStringLiteral("Done"), this);
    BB_Done->setObjectName(QStringLiteral("BB_Done"));
    connect(BB_Done, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ToolBar1, 1);
    layout->addWidget(BB_Done);
}

void TForm_KRDrawOptions::CanvasClick()
{
    TForm_KRCanvasOptions dialog(this);
    dialog.CanvasSize = m_draw->DrawSurfaceVirtualSize();
    // The casts drop a fraction: a zoom of 2.5 would open in the dialog as 2.
    dialog.Zoom = int(m_draw->DrawSurfaceZoom());
    dialog.Spacing = int(m_draw->DrawSurfaceUnitsPerDot());
    dialog.ShowGrid = m_draw->DrawSurfaceShowGrid();
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted)
        return;
    m_draw->SetDrawSurfaceVirtualSize(dialog.CanvasSize);
    m_draw->SetDrawSurfaceZoom(dialog.Zoom);
    m_draw->SetDrawSurfaceUnitsPerDot(dialog.Spacing);
    m_draw->SetDrawSurfaceShowGrid(dialog.ShowGrid);
    // Stored once, after all four setters, so that the store sees the complete set. The zoom check
    // follows and has the user told when it reports a change.
    m_draw->StoreToField();
    if (m_draw->AutoZoomForGrid())
        orv::Messages().showMessage(QStringLiteral(
            "Due to the small Feet and Inches per Dot your zoom has been adjusted to increase the ease of use."));
}

void TForm_KRDrawOptions::TextClick()
{
    QString text = m_draw->DrawSurfaceText();
    int angle = m_draw->DrawSurfaceAngle();
    // Works on local copies, which change only on OK; the last argument keeps the rotate button
    // visible.
    if (!EditTextAndAngle(this, text, angle, true))
        return;
    m_draw->SetDrawSurfaceAngle(angle);
    m_draw->SetDrawSurfaceText(text);
}

void TForm_KRDrawOptions::FontClick()
{
    TKRFont font = m_draw->DrawSurfaceFont();
    if (!PickSketchFont(this, font))
        return;
    m_draw->SetDrawSurfaceFont(font);
    m_draw->StoreToField();
}

void TForm_KRDrawOptions::FillColorClick()
{
    TColor color = m_draw->DrawSurfaceBrushColor();
    if (PickSketchColor(this, color))
        m_draw->SetDrawSurfaceBrushColor(color);
}

void TForm_KRDrawOptions::FillStyleClick()
{
    TForm_KRFillStyle dialog(this);
    dialog.SetBrushStyle(m_draw->DrawSurfaceBrushStyle());
    // If no button was checked, BrushStyle() still returns the number passed in above, so pressing
    // OK without a choice writes the old style back.
    if (orv::controls::ShowModal(dialog) == QDialog::Accepted)
        m_draw->SetDrawSurfaceBrushStyle(quint8(dialog.BrushStyle()));
}

void TForm_KRDrawOptions::LineColorClick()
{
    TColor color = m_draw->DrawSurfacePenColor();
    if (PickSketchColor(this, color))
        m_draw->SetDrawSurfacePenColor(color);
}

void TForm_KRDrawOptions::LineStyleClick()
{
    TForm_KRPenStyle dialog(this);
    dialog.SetPenStyle(m_draw->DrawSurfacePenStyle());
    dialog.SetThick(m_draw->DrawSurfaceThick());
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted)
        return;
    // Thick wins over the chosen style and is stored together with psSolid. For example, a drawing
    // that opens the dialog as thick with style 2 and is accepted unchanged ends up thick and
    // solid.
    if (dialog.Thick()) {
        m_draw->SetDrawSurfaceThick(true);
        m_draw->SetDrawSurfacePenStyle(psSolid);
    } else {
        m_draw->SetDrawSurfaceThick(false);
        m_draw->SetDrawSurfacePenStyle(quint8(dialog.PenStyle()));
    }
}
