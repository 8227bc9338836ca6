#pragma once
// The layout check of a shown screen: text cut by a control smaller than its size hint,
// controls lying on top of each other, and a window higher than its screen.

#include <QString>
#include <QStringList>

class QWidget;

namespace orv::test {

// The faults of the shown controls (labels, buttons, check boxes, radio buttons, edits,
// spin boxes, combo boxes, group boxes) of `screen`, one line each naming `screenName`
// and the control:
// - "cut": a caption narrower or lower than its size hint (a word-wrapped label: lower
//   than its text needs at its width), an edit or combo box lower than its size hint, a
//   group box smaller than its title and contents need;
// - "outside": a control reaching beyond its parent;
// - "overlaps": two such controls of the same parent whose rectangles meet;
// - "window ... high": a window higher than its screen's available height.
// Only controls visible on the screen count; the insides of item views, combo boxes and
// spin boxes are not looked at.
QStringList layoutFaults(QWidget *screen, const QString &screenName);

// A control's name in a fault: its object name (or class), and its text where it has one.
QString describeControl(const QWidget *control);

} // namespace orv::test
