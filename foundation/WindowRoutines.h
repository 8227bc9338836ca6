#pragma once
// Small routines on windows and controls that forms all over the program share: the
// busy cursor, focusing without risk, the button row of a tool panel, character sizes,
// the disabled close command, label wrapping, and the temporary folder.

#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>

class QFont;
class QLabel;
class QWidget;

// Shows the hourglass over the whole program and returns the cursor shown before;
// RestoreCursor shows that cursor again. Callers pair them around long work (BusyCursor
// does it for a scope).
Qt::CursorShape SetBusyCursor();
void RestoreCursor(Qt::CursorShape cursor);
// The program's cursor now (the arrow when nothing was set).
Qt::CursorShape ScreenCursor();

class BusyCursor {
public:
    BusyCursor() : m_previous(SetBusyCursor()) {}
    ~BusyCursor() { RestoreCursor(m_previous); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    Qt::CursorShape m_previous;
};

// Focuses the control when it can take the focus and, with `selectAll`, selects all its
// text; does nothing otherwise.
void SafeFocus(bool selectAll, QWidget *control);

// Lays the panel's tool buttons (its direct children, in order) side by side at top 0
// across the panel's width: width div n each, the first width mod n one wider.
void SpreadSpeedButtons(QWidget *panel);

// The average width (the 52 letters A-Z and a-z, integer division) and the height of
// the font's characters.
QSize GetAverageCharSize(const QFont &font);

// ---- screens laid out in pixels
// The screens' own pixel positions and sizes were laid out for a font whose average
// character (as GetAverageCharSize measures it) is 6 pixels wide and 13 high. Placed here
// they are multiplied by the ratio of the desktop font's character to that one: x and
// widths by the widths, y and heights by the heights, so that the arrangement stays and
// the text fits at any font and screen resolution.
QSize DesignCharSize();
// The horizontal and vertical design pixels at the desktop font (the application font).
int ScaleX(int designPixels);
int ScaleY(int designPixels);
QRect ScaledRect(int x, int y, int width, int height);
QSize ScaledSize(int width, int height);
// Places a control at a position and size given in design pixels. A control is never
// made lower than its size hint, and a caption (label, button, check box, radio button,
// group box title) never narrower than its text: a right-aligned label grows to the left,
// a centred one to both sides, any other to the right.
void PlaceScaled(QWidget *control, int x, int y, int width, int height);
// The same floors for a control placed in real pixels already.
void FitToText(QWidget *control);
// Sizes a window (or panel) given in design pixels; a window whose layout needs more
// for its text gets that.
void ResizeScaled(QWidget *window, int width, int height);
// The same as a fixed size (the window's layout built).
void FixSizeScaled(QWidget *window, int width, int height);

// Takes the close command from the window: the title bar's close button goes and a close
// asked for by the window system (the close button, Alt+F4) is ignored; the program's
// own buttons still close the window.
void DisableSystemClose(QWidget *window);

// The user's own temporary folder: "orvane-" and the user id inside the system's
// temporary folder, made owner-only (0700) when missing. Throws orv::EFileError, naming the
// folder, when it cannot be made or is a link, not a folder, another user's or open to
// other users. No trailing "/".
QString GetTempDir();
// Writes the text and a line break to the debugging output.
void DebugOut(const QString &text);
// Re-lays a label's text word-wrapped in `width`: the label takes that width and the
// height its wrapped text needs.
void FitLabelWordWrap(QLabel *label, int width);
