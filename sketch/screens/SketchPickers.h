#pragma once
// The colour and font dialogs of the sketch's defaults and edit tools. They are shown
// through the controls' modal runner, so tests can answer them; on OK they give the
// choice back and return true.

#include "sketch/KRDrawObjects.h"

class QWidget;

bool PickSketchColor(QWidget *owner, orv::sketch::TColor &color);
// TrueType (scalable) fonts only, with the effects (underline, strike-out); the colour
// is kept.
bool PickSketchFont(QWidget *owner, orv::sketch::TKRFont &font);
