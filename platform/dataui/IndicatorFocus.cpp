/*
 * An event filter, owned by the grid it watches, recolours the palette of the grid's vertical
 * header at each focus change; until the first such event the header keeps the colours it had.
 */
#include "platform/dataui/IndicatorFocus.h"

#include "platform/dataui/DataGrid.h"

#include <QEvent>
#include <QHeaderView>

namespace orv::dataui {

namespace {

class IndicatorFocusFilter : public QObject {
public:
    explicit IndicatorFocusFilter(DataGrid *grid) : QObject(grid), m_grid(grid) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_grid && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            QHeaderView *indicator = m_grid->verticalHeader();
            QPalette p = indicator->palette();
            const QColor colour = event->type() == QEvent::FocusIn ? QColor(Qt::yellow) : QColor(Qt::black);
            p.setColor(QPalette::ButtonText, colour);
            p.setColor(QPalette::WindowText, colour);
            indicator->setPalette(p);
        }
        // Returning false lets the event go on to the grid, which still has its own focus handling
        // to do.
        return false;
    }

private:
    DataGrid *m_grid;
};

} // namespace

void IndicatorFollowsFocus(DataGrid *grid)
{
    grid->installEventFilter(new IndicatorFocusFilter(grid));
}

} // namespace orv::dataui
