/*
 * Runs the standard Qt colour and font dialogs on a value passed by reference. Both start from the
 * caller's value and overwrite it only after the dialog was accepted.
 */
#include "sketch/screens/SketchPickers.h"

#include "controls/ModalRunner.h"

#include <QColorDialog>
#include <QFontDialog>

using namespace orv::sketch;

bool PickSketchColor(QWidget *owner, TColor &color)
{
    QColorDialog dialog(ColorToQColor(color), owner);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted)
        return false;
    // selectedColor() is valid only once the dialog has recorded a choice, so the colour currently
    // shown stands in when it has not.
    color = QColorToColor(dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor());
    return true;
}

bool PickSketchFont(QWidget *owner, TKRFont &font)
{
    QFontDialog dialog(font.toQFont(font.Size), owner);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::ScalableFonts);
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont().family().isEmpty() ? dialog.currentFont() : dialog.selectedFont();
    // Copies member by member, so whatever else the font holds is kept.
    font.Name = chosen.family();
    // pointSize() is -1 for a font sized in pixels; the old size then stays.
    if (chosen.pointSize() > 0)
        font.Size = chosen.pointSize();
    font.Bold = chosen.bold();
    font.Italic = chosen.italic();
    font.Underline = chosen.underline();
    font.StrikeOut = chosen.strikeOut();
    return true;
}
