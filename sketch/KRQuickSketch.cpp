// The keyboard sketch of the drawing component: a room outline typed as lengths in feet
// and inches and drawn with the arrow keys, one dimension line per arrow.

#include "sketch/KRDraw.h"

namespace orv::sketch {

namespace {

// The text ends in an arrow because QuickSketchKey appends the typed characters right behind it:
// at (120, 0), typing 10'6 shows "120,0 ->10'6".
QString PointText(const QPointF &p)
{
    return FloatToStr(p.x()) + QLatin1Char(',') + FloatToStr(p.y()) + QStringLiteral(" ->");
}

// The typed number as a real; "." is always the decimal point, whatever the locale.
double TypedNumber(const QString &text)
{
    double v = 0;
    if (!StrToFloat(text, v) || text.contains(QLatin1Char(',')))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

} // namespace

// The typed texts start as "0", not empty, so they can be read as numbers before a digit is typed.
// The zero stays in front ("0", "01", "012" reads as 12), and Backspace stops when only it is
// left.
void TKRDraw::ResetQuickSketch()
{
    m_qsNumber = m_qsFeet = m_qsInches = QStringLiteral("0");
    m_qsLength = 0;
}

void TKRDraw::StartQuickSketch()
{
    // States: 0 no sketch, 1 typing feet, 2 typing inches, 3 length complete and waiting for an
    // arrow. A sketch already under way is not restarted.
    if (m_qsState != 0)
        return;
    m_qsState = 1;
    ResetQuickSketch();
    const QPoint raw = m_surface->MoveRawPixel();
    m_qsCurrent = QPointF(m_surface->SnapPixel(raw.x()), m_surface->SnapPixel(raw.y()));
    m_qsStart = m_qsCurrent;
    m_qsStatus = QStringLiteral("STARTING POINT: ") + PointText(m_qsCurrent);
    m_qsLines.clear();
    SetScreenCursor(crSketchUnderWay);
}

void TKRDraw::EndQuickSketch()
{
    // State 0 makes QuickSketchKey ignore keys until the next start. The list of lines is kept
    // until StartQuickSketch clears it.
    m_qsState = 0;
    ResetQuickSketch();
    SetScreenCursor(m_surface->Mode() == dmQuickSketch ? int(crSketchCross) : m_savedCursor);
}

void TKRDraw::QuickSketchLineDrawn(TKRDrawObject *line)
{
    m_surface->DeselectAll();
    line->Selected = true;
    m_surface->RepaintSurface();
    m_qsLines.push_back(line);
}

void TKRDraw::QuickSketchKey(int key, Qt::KeyboardModifiers shift)
{
    if (m_qsState == 0)
        return;
    const bool shifted = shift & Qt::ShiftModifier;

    // 1. Digits, the decimal point and Backspace.
    if (m_qsState == 1 || m_qsState == 2) {
        QString typed;
        bool edited = false;
        if (key >= vk0 && key <= vk0 + 9 && !shifted)
            typed = QString::number(key - vk0);
        else if (key >= vkNumpad0 && key <= vkNumpad0 + 9)
            typed = QString::number(key - vkNumpad0);
        else if (key == vkDecimal || key == vkPeriod)
            typed = QStringLiteral(".");
        if (!typed.isEmpty()) {
            m_qsNumber += typed;
            m_qsStatus += typed;
            edited = true;
        } else if (key == vkBack && m_qsNumber != QLatin1String("0")) {
            m_qsNumber.chop(1);
            m_qsStatus.chop(1);
            edited = true;
        }
        if (edited) {
            // The number is copied on each edit, so an arrow works without a closing separator: 5
            // and an arrow draw 60 units.
            if (m_qsState == 1)
                m_qsFeet = m_qsNumber;
            else
                m_qsInches = m_qsNumber;
        }
    }

    // 2. The feet and inch separators.
    if (m_qsState == 1) {
        if (key == vkSpace || (key == vkQuote && !shifted)) {
            m_qsNumber = QStringLiteral("0");
            m_qsStatus += QLatin1Char('\'');
            m_qsState = 2;
        } else if (key == vkQuote && shifted) {
            // A double quote straight after the first number means that it was inches: 30" becomes
            // feet "0" and inches "030".
            m_qsInches = m_qsFeet;
            m_qsFeet = QStringLiteral("0");
            m_qsNumber = QStringLiteral("0");
            m_qsStatus += QLatin1Char('"');
            m_qsState = 3;
        }
    } else if (m_qsState == 2) {
        if (key == vkSpace || (key == vkQuote && shifted)) {
            m_qsNumber = QStringLiteral("0");
            m_qsStatus += QLatin1Char('"');
            m_qsState = 3;
        }
    }

    // 3. The arrows: a line of the typed length, or a nudge of the last line's end.
    if (key >= vkLeft && key <= vkDown) {
        // A text that is not a number, such as one with two decimal points, throws here, before
        // the outline changes.
        m_qsLength = TypedNumber(m_qsFeet) * 12 + TypedNumber(m_qsInches);
        // Indexed by key - vkLeft in the order left, up, right, down; y grows downwards.
        const QPointF step[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
        const QPointF dir = step[key - vkLeft];
        if (m_qsLength > 0) {
            const QPointF end = m_qsCurrent + dir * m_qsLength;
            TKRDrawObject *line = m_surface->AddDimLine(m_qsCurrent.x(), m_qsCurrent.y(), end.x(), end.y());
            m_qsCurrent = end;
            static const char *const kDrawn[4] = {"Drawn Left CURRENT POINT: ", "Drawn Up, CURRENT POINT: ",
                                                  "Drawn Right, CURRENT POINT: ", "Drawn Down, CURRENT POINT: "};
            m_qsStatus = QLatin1String(kDrawn[key - vkLeft]);
            m_qsState = 1;
            ResetQuickSketch();
            m_qsStatus += PointText(m_qsCurrent);
            QuickSketchLineDrawn(line);
        } else if (!m_qsLines.empty()) {
            // With no length typed, the arrow moves the end of the last line by one unit. The
            // current point follows, so that the next line still joins it.
            TKRDrawObject *last = m_qsLines.back();
            const QPointF end = last->RealPts[1] + dir;
            last->SetPoints(last->RealPts[0].x(), last->RealPts[0].y(), end.x(), end.y());
            m_qsCurrent = end;
            m_surface->RepaintSurface();
        }
        return;
    }

    // 4. Close the outline back to its start.
    if (key == vkA) {
        // When the current point is already the start, no zero-length line is added and the sketch
        // stays open.
        if (m_qsCurrent != m_qsStart) {
            TKRDrawObject *line = m_surface->AddDimLine(m_qsCurrent.x(), m_qsCurrent.y(), m_qsStart.x(), m_qsStart.y());
            QuickSketchLineDrawn(line);
            m_qsStatus = QStringLiteral("Closing QuickSketch Area...");
            EndQuickSketch();
        }
        return;
    }

    // 5. Undo the last line.
    if (key == vkEscape && !m_qsLines.empty()) {
        TKRDrawObject *last = m_qsLines.back();
        m_qsLines.pop_back();
        // The start point is read before the object is removed; the pointer is not used
        // afterwards.
        m_qsCurrent = last->RealPts[0];
        m_surface->RemoveObject(last);
        m_qsStatus = QStringLiteral("Last Drawn Item Removed...");
        if (!m_qsLines.empty())
            m_qsLines.back()->Selected = true;
        m_surface->RepaintSurface();
    }
}

} // namespace orv::sketch
