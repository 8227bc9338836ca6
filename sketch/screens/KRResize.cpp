/*
 * Builds two crosses of arrow buttons and turns each click into a one-step move of an end of the
 * first selected object. All eight buttons lead to Nudge, which differs only by point number and
 * direction. Nudge reads both ends from the object, changes one, and hands both back to the
 * drawing, then refreshes the measurement text. The panel keeps no position of its own, so each
 * click starts from the object's current points.
 */
#include "sketch/screens/KRResize.h"

#include "sketch/KRDraw.h"
#include "foundation/WindowRoutines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orv::sketch;

namespace {

QToolButton *arrow(QWidget *parent, const QString &name, Qt::ArrowType type)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(type);
    button->setFixedSize(ScaledSize(14, 14));
    button->setAutoRaise(true);
    return button;
}

} // namespace

TForm_KRResize::TForm_KRResize(TKRDraw *draw, QLabel *measureLabel, QWidget *parent)
    : QWidget(parent), m_draw(draw), m_measure(measureLabel)
{
    setObjectName(QStringLiteral("Form_KRResize"));
    setToolTip(QStringLiteral("Resize Object"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Describes one cross. The last four members point at the public button fields, so the loop
    // below can fill SB_StartUp and the others while it builds both crosses with the same code.
    struct Cross {
        const char *prefix, *title, *mark, *hint;
        int point;
        QToolButton **up, **left, **down, **right;
    };
    const Cross crosses[] = {
        {"SB_Start", "Move &Start /", "S", "Object Starting Point Re-size Controls", 0, &SB_StartUp, &SB_StartLeft,
         &SB_StartDown, &SB_StartRight},
        {"SB_End", "&End Points", "E", "Object Ending Point Re-size Controls", 1, &SB_EndUp, &SB_EndLeft, &SB_EndDown,
         &SB_EndRight},
    };
    for (const Cross &c : crosses) {
        auto *box = new QWidget(this);
        box->setToolTip(QLatin1String(c.hint));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        auto *title = new QLabel(QLatin1String(c.title), box);
        column->addWidget(title);
        auto *grid = new QGridLayout;
        grid->setSpacing(0);
        const QString prefix = QLatin1String(c.prefix);
        *c.up = arrow(box, prefix + QStringLiteral("Up"), Qt::UpArrow);
        *c.left = arrow(box, prefix + QStringLiteral("Left"), Qt::LeftArrow);
        *c.down = arrow(box, prefix + QStringLiteral("Down"), Qt::DownArrow);
        *c.right = arrow(box, prefix + QStringLiteral("Right"), Qt::RightArrow);
        auto *mark = new QLabel(QLatin1String(c.mark), box);
        mark->setAlignment(Qt::AlignCenter);
        // The & in the title needs a buddy to act on; the shortcut letters S and E lead to the Up
        // arrow of their cross.
        title->setBuddy(*c.up);
        grid->addWidget(*c.up, 0, 1);
        grid->addWidget(*c.left, 1, 0);
        grid->addWidget(mark, 1, 1);
        grid->addWidget(*c.right, 1, 2);
        grid->addWidget(*c.down, 2, 1);
        column->addLayout(grid);
        layout->addWidget(box);
        // The lambdas outlive the constructor, so they capture a copy of the number and not c,
        // which refers to a local array.
        const int point = c.point;
        connect(*c.up, &QToolButton::clicked, this, [this, point] { Nudge(point, 0, -1); });
        connect(*c.left, &QToolButton::clicked, this, [this, point] { Nudge(point, -1, 0); });
        connect(*c.down, &QToolButton::clicked, this, [this, point] { Nudge(point, 0, 1); });
        connect(*c.right, &QToolButton::clicked, this, [this, point] { Nudge(point, 1, 0); });
    }
}

// Up passes dy = -1, since y grows downwards. With nothing selected the click does nothing.
// Example: a start x of 10 with a step of 2 and dx = -1 gives 8, which is then snapped.
void TForm_KRResize::Nudge(int point, int dx, int dy)
{
    TKRDrawObject *first = m_draw->FirstSelected();
    if (!first)
        return;
    // Copies of both ends, because SetSelectedPoints takes all four coordinates; the end that is
    // not moved is passed on as read.
    QPointF start = first->RealPts[0];
    QPointF end = first->RealPts[1];
    QPointF &moved = point == 0 ? start : end;
    const double step = m_draw->DrawSurfaceUnitsPerDot();
    // Only the axis that moves is snapped. An off-grid coordinate on the other axis stays where it
    // is.
    if (dx)
        moved.setX(m_draw->SnapX(moved.x() + dx * step));
    if (dy)
        moved.setY(m_draw->SnapY(moved.y() + dy * step));
    m_draw->SetSelectedPoints(start.x(), start.y(), end.x(), end.y());
    // The panel may be created without a measurement label.
    if (m_measure)
        m_measure->setText(m_draw->GetMeasureText());
}
