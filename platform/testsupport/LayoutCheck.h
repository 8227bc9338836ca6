#pragma once
// The layout check of a shown screen: text cut by a control smaller than its size hint,
// and controls lying on top of each other.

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
// - "column cut": a grid column narrower than its heading or than a value of a row it
//   shows (a grid scrolls sideways where its columns are wider together than it is; a
//   column named in the grid's property "orvElidedColumns" may elide long texts);
// - "text cut": a one-line edit narrower than the figure, date or code it shows (or, read
//   only, than any text it shows), or than the longest value of a short field (at most 12
//   characters: codes, numbers, dates);
// - "larger than the screen": the screen's window reaching beyond the available desktop.
// Only controls visible on the screen count; the insides of item views, combo boxes and
// spin boxes are not looked at, but for the grids' headings and cells.
QStringList layoutFaults(QWidget *screen, const QString &screenName);

// The fault of a window larger than the available desktop of its screen, or nothing.
QString windowSizeFault(const QWidget *window, const QString &screenName);

// A control's name in a fault: its object name (or class), and its text where it has one.
QString describeControl(const QWidget *control);

} // namespace orv::test
