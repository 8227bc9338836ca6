#pragma once
// Replays a recorded picture onto the report canvas as the canvas's own drawing
// operations, so that it takes part in the page like everything else printed there.
//
// The rules of a replay:
// - the canvas's font, pen, brush, text background, print position and text alignment are
//   the same after the picture as before it; the picture starts from Arial 10 in black, a
//   black solid pen of one pixel, a white solid brush and a transparent text background;
// - a bare fill (a box filled without an outline) that is at most 10 device pixels high
//   or wide is drawn as a rule: a line along its top edge as wide as the box is high, or,
//   when it is narrow, down its left edge as wide as the box is wide;
// - unrotated text is printed on a white box that covers it, so that it stays readable
//   over lines beneath it; rotated text is printed without one.

#include <QRectF>

namespace orv::report {

class Picture;
class ReportCanvas;

// The picture scaled into `rect` (inches on the current page). Nothing happens while no
// page is open.
void playPictureOnReport(ReportCanvas &report, const Picture &picture, const QRectF &rect);

} // namespace orv::report
