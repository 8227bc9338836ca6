#pragma once
// What a control needs to show its text whole.

#include <QSize>

class QWidget;

namespace orv {

// The size a control needs to show its text whole: its size hint, except that a push
// button is as wide as its caption, icon and frame need (the wider minimum that a style
// gives buttons for looks is not needed by the text).
QSize TextFitSize(const QWidget *control);

} // namespace orv
