/*
 * Shows a dataset as a one-column grid in which the form's record panel lies live on the current
 * row and is only painted on the others. UpdateLayout fits rows, grid, panel and title to one
 * another, and placePanel then keeps the panel on the current row after scrolling, record changes
 * and geometry updates. The delegate hands other rows to PaintRow, which sets m_drawRow so that
 * the drawing methods read that row from the grid model without moving the dataset. The
 * m_layoutLock counter stops the grid's own resizing from starting another layout. Clicks and form
 * keys are passed on to the panel's controls and the dataset.
 */
#include "controls/taDBMRO.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/FieldLink.h"
#include "platform/dataui/LookupComboLink.h"
#include "platform/db/Field.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimer>
#include <qdrawutil.h>

namespace orv::controls {

namespace {

// The contents fields that a plain memo on the record panel shows, by its tag.
QString contentsFieldOfTag(int tag)
{
    // Tags 10 and 12 both lead to the same field. A tag outside 10 to 15 gives an empty name,
    // which MemoText turns into a blank memo.
    switch (tag) {
    case 10:
    case 12: return QStringLiteral("Notes");
    case 11: return QStringLiteral("Name");
    case 13: return QStringLiteral("Make");
    case 14: return QStringLiteral("Model");
    case 15: return QStringLiteral("Serial");
    default: return QString();
    }
}

int tagOf(const QObject *o)
{
    // A control without the property gives 0, because an invalid QVariant converts to 0. That tag
    // has no contents field, so an untagged memo paints blank.
    return o->property("Tag").toInt();
}

dataui::FieldLink *linkOf(QWidget *control)
{
    // Only direct children are searched, so a container does not count as bound merely because a
    // control inside it has a link. The link therefore has to be a child object of the very
    // control it serves.
    if (auto *link = control->findChild<dataui::FieldLink *>(QString(), Qt::FindDirectChildrenOnly))
        return link;
    if (auto *lookup = control->findChild<dataui::LookupComboLink *>(QString(), Qt::FindDirectChildrenOnly))
        return lookup->fieldLink();
    return nullptr;
}

} // namespace

// Holds relayout and panel moves off while the grid changes its own size.
class TtaDBMRO::LayoutLock {
public:
    // A counter rather than a flag, so that scopes can nest: a resize made under one lock can
    // reach resizeEvent, which takes a second, and layout stays off until the outermost scope
    // ends.
    explicit LayoutLock(TtaDBMRO *grid) : m_grid(grid) { ++m_grid->m_layoutLock; }
    ~LayoutLock() { --m_grid->m_layoutLock; }
    LayoutLock(const LayoutLock &) = delete;
    LayoutLock &operator=(const LayoutLock &) = delete;

private:
    TtaDBMRO *m_grid;
};

// Paints the picture of the record panel in every row but the current one (which the
// live panel covers); without a record panel the plain grid's painting.
class TtaDBMRO::PanelDelegate : public QStyledItemDelegate {
public:
    PanelDelegate(TtaDBMRO *grid, QAbstractItemDelegate *base) : QStyledItemDelegate(grid), m_grid(grid), m_base(base) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Until there is both a panel and an active dataset, the rows are painted by the delegate
        // the grid had before. The drawing below relies on the grid having a single column, since
        // option.rect is taken as the rectangle of the whole row.
        if (!m_grid->panelMode() || !m_grid->m_recordPanel) {
            m_base->paint(painter, option, index);
            return;
        }
        if (index.row() == m_grid->gridModel()->currentRow())
            return;
        m_grid->PaintRow(*painter, index.row(), option.rect);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Editing is passed on to the earlier delegate unchanged, so in-cell editing without a
        // record panel works as in the plain grid. applyBaseOptions turns the edit triggers off
        // once a panel is set.
        return m_base->createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override { m_base->setEditorData(editor, index); }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        m_base->setModelData(editor, model, index);
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override { m_base->destroyEditor(editor, index); }

private:
    TtaDBMRO *m_grid;
    QAbstractItemDelegate *m_base;
};

TtaDBMRO::TtaDBMRO(QWidget *parent) : DataGrid(parent)
{
    m_backgroundColor = QApplication::palette().color(QPalette::Button);
    m_color = QApplication::palette().color(QPalette::Base);
    // The present delegate has to be fetched before setItemDelegate replaces it, because
    // PanelDelegate forwards editing and plain painting to it.
    m_baseDelegate = itemDelegate();
    m_delegate = new PanelDelegate(this, m_baseDelegate);
    setItemDelegate(m_delegate);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::ClickFocus); // not a tab stop
    setMouseTracking(true);
    setTitleClickSorts(false);
    verticalHeader()->setFixedWidth(kIndicatorWidth);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setMinimumSectionSize(0);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // The scroll bar's own actions (arrows, pages, dragging, the wheel) are the user's;
    // the value change that follows at once is then taken as the user's scrolling.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
        m_userScroll = true;
        // An action that does not move the rows, such as an arrow click at the end of the range,
        // never reaches scrollContentsBy. The zero timer then clears the mark, so that a later
        // scroll by the program is not taken for the user's.
        QTimer::singleShot(0, this, [this] { m_userScroll = false; });
    });
    m_options = dgEditing | dgConfirmDelete | dgCancelOnExit;
    applyBaseOptions();
}

TtaDBMRO::~TtaDBMRO() = default;

bool TtaDBMRO::panelMode() const
{
    // The layout, placement, mouse and key code all depend on this test before using the panel and
    // dataSource()->dataSet(). With the dataset closed the grid behaves as a plain one.
    return m_recordPanel && dataSource() && dataSource()->active();
}

int TtaDBMRO::frameInset() const
{
    // Matches the line width of 2 that SetBorderStyle gives the sunken frame. UpdateLayout adds it
    // to the grid's position to find where the rows begin.
    return m_borderStyle == bsSingle ? 2 : 0;
}

int TtaDBMRO::clientWidth() const
{
    // Worked out from the outer width, so the indicator column is still included and UpdateLayout
    // has to subtract it. The scroll bar's width can always be taken off because its policy is
    // always on.
    return width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
}

int TtaDBMRO::VisibleRowCount() const
{
    const int pitch = verticalHeader()->defaultSectionSize();
    // Counts whole rows only: a viewport 250 high with a pitch of 41 gives 6. The zero test guards
    // the division. HandleFormKey uses the same number as the size of a page.
    return pitch > 0 ? viewport()->height() / pitch : 0;
}

// ---------------------------------------------------------------- properties

void TtaDBMRO::SetAutoHeight(bool on)
{
    if (on == m_autoHeight)
        return;
    m_autoHeight = on;
    // Switching it off leaves the grid at its present size, since UpdateLayout changes the height
    // only while the option is on.
    UpdateLayout();
}

void TtaDBMRO::SetAutoWidth(bool on)
{
    if (on == m_autoWidth)
        return;
    m_autoWidth = on;
    UpdateLayout();
}

void TtaDBMRO::SetBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    viewport()->update();
}

void TtaDBMRO::SetUseColor(bool on)
{
    if (on == m_useColor)
        return;
    m_useColor = on;
    viewport()->update();
}

void TtaDBMRO::SetUseFont(bool on)
{
    if (on == m_useFont)
        return;
    m_useFont = on;
    viewport()->update();
}

void TtaDBMRO::SetColor(const QColor &color)
{
    m_color = color;
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, color);
    viewport()->setPalette(pal);
}

void TtaDBMRO::SetBorderStyle(TBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    {
        // The frame and size change in several steps, each of which could start a layout with the
        // old m_borderStyle. The lock holds these back, and the single UpdateLayout after the
        // block works with the final values.
        LayoutLock lock(this);
        if (style == bsSingle) {
            // The border takes its room from outside the rows.
            resize(width() + (m_autoWidth ? 4 : 0), height() + (m_autoHeight ? 2 : 0));
            setFrameStyle(QFrame::Panel | QFrame::Sunken);
            setLineWidth(2);
        } else {
            setFrameStyle(QFrame::NoFrame);
        }
        m_borderStyle = style;
    }
    UpdateLayout();
}

void TtaDBMRO::SetDataSource(dataui::DataSource *source)
{
    // The connection to the former source has to go first, or its opening and closing would still
    // lay out this grid. The displayed field is forgotten too, because its index belongs to the
    // former dataset.
    disconnect(m_stateConnection);
    setDataSource(source);
    m_displayedField = -1;
    if (source) {
        // A dataset opened after the source was set lays the grid out then.
        m_stateConnection = connect(source, &dataui::DataSource::stateChange, this, [this, wasActive = source->active()]() mutable {
            const bool active = dataSource() && dataSource()->active();
            if (active != wasActive) {
                wasActive = active;
                m_displayedField = -1;
                UpdateLayout();
            }
        });
    }
    applyBaseOptions();
    UpdateLayout();
}

void TtaDBMRO::SetOptions(TDBGridOptions options)
{
    {
        LayoutLock lock(this);
        // Both differences must be taken before m_options is overwritten below. VisibleRowCount is
        // likewise still read with the old pitch: with 6 rows showing and titles on, new row lines
        // add 7 pixels of height.
        const TDBGridOptions added = options & ~m_options;
        const TDBGridOptions removed = m_options & ~options;
        const int fixedRows = (options & dgTitles) ? 1 : 0;
        if (m_autoHeight && (added & dgRowLines))
            resize(width(), height() + VisibleRowCount() + fixedRows);
        if (removed & dgIndicator)
            resize(width() - kIndicatorWidth, height());
        if (added & dgIndicator)
            resize(width() + kIndicatorWidth, height());
        if (m_titlePanel && (added & dgTitles)) {
            m_titlePanel->show();
            m_titlePanel->raise();
        }
        if (m_titlePanel && (removed & dgTitles))
            m_titlePanel->hide();
        // Column sizing, column lines and Tab between columns mean nothing for one column
        // of panels.
        m_options = options & ~(dgColumnResize | dgColLines | dgTabs);
        applyBaseOptions();
    }
    UpdateLayout();
}

void TtaDBMRO::applyBaseOptions()
{
    horizontalHeader()->setVisible(m_options & dgTitles);
    verticalHeader()->setVisible(m_options & dgIndicator);
    setShowGrid(m_options & dgRowLines);
    // With a record panel the live controls do the editing, so the cells must not open editors of
    // their own. Since this depends on m_recordPanel, SetRecordPanel has to call this method again
    // after changing it.
    const bool editInCell = (m_options & dgEditing) && !m_recordPanel;
    setEditTriggers(editInCell ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
}

void TtaDBMRO::SetRecordPanel(QWidget *panel)
{
    if (panel == m_recordPanel)
        return;
    m_recordPanel = panel;
    applyBaseOptions();
    if (!panel) {
        viewport()->update();
        return;
    }
    // The panel has to be the grid's sibling, not its child, because placePanel moves it in the
    // coordinates of the grid's parent. Qt hides a widget when its parent changes, so show() has
    // to come after setParent.
    if (panel->parentWidget() == this)
        panel->setParent(parentWidget());
    panel->show();
    panel->raise();
    UpdateLayout();
}

void TtaDBMRO::SetTitlePanel(QWidget *panel)
{
    if (panel == m_titlePanel)
        return;
    if (panel) {
        if (panel->parentWidget() != parentWidget())
            panel->setParent(parentWidget());
        panel->raise();
        // Comes after setParent, which hides the widget. The title panel follows dgTitles here,
        // and SetOptions does the same when that option changes later.
        panel->setVisible(m_options & dgTitles);
    }
    m_titlePanel = panel;
    UpdateLayout();
}

// ---------------------------------------------------------------- layout

void TtaDBMRO::chooseDisplayedField()
{
    // The choice is made once and kept until SetDataSource, or an opening or closing of the
    // dataset, sets the index back to -1. Without this, each layout would go through the fields
    // and set the columns again.
    if (m_displayedField >= 0)
        return;
    db::DataSet *data = dataSource()->dataSet();
    for (int i = 0; i < data->fieldCount(); ++i) {
        db::Field *f = data->field(i);
        if (!f->visible())
            continue;
        // The first visible field stays and every later visible one is hidden. With visibility no,
        // yes, yes, index 1 is chosen and field 2 is hidden. If no field is visible, field 0 is
        // made visible below, so that the grid has a column to carry the rows.
        if (m_displayedField < 0)
            m_displayedField = i;
        else
            f->setVisible(false);
    }
    if (m_displayedField < 0 && data->fieldCount() > 0) {
        data->field(0)->setVisible(true);
        m_displayedField = 0;
    }
    if (m_displayedField >= 0) {
        dataui::GridColumn column;
        column.fieldName = data->field(m_displayedField)->fieldName();
        setColumns({column});
    }
}

void TtaDBMRO::applyRowHeights()
{
    const int panelHeight = m_recordPanel->height();
    // The row line needs a pixel of its own: a panel 40 high gives a pitch of 41 with lines and 40
    // without. The heights are set only when they differ, which avoids needless geometry updates,
    // and those call placePanel.
    const int pitch = panelHeight + ((m_options & dgRowLines) ? 1 : 0);
    if (verticalHeader()->defaultSectionSize() != pitch)
        verticalHeader()->setDefaultSectionSize(pitch);
    // The title takes the title panel's own height only when there is such a panel and automatic
    // title height is off. Otherwise it is as high as a record.
    const int title = m_titlePanel && !m_autoTitleHeight ? m_titlePanel->height() : panelHeight;
    if (horizontalHeader()->height() != title)
        horizontalHeader()->setFixedHeight(title);
}

void TtaDBMRO::UpdateLayout()
{
    // Returns inside any LayoutLock scope, which is what ends the recursion when the resizes below
    // come back through resizeEvent. The order that follows matters: the height is settled before
    // the width, and the column width before placePanel reads the row's rectangle.
    if (m_layoutLock > 0 || !panelMode())
        return;
    chooseDisplayedField();
    applyRowHeights();
    const int panelHeight = m_recordPanel->height();
    const int inset = m_borderStyle == bsSingle ? 1 : 0;
    const int extra = m_borderStyle == bsSingle ? 2 : 0;
    if (m_autoHeight && panelHeight > 0) {
        LayoutLock lock(this);
        const int title = (m_options & dgTitles) && m_titlePanel && !m_autoTitleHeight ? m_titlePanel->height() : 0;
        const int h = height();
        // Whole rows only: the part of a row that would show is cut off.
        const int rest = (h - title - 2 * inset) % panelHeight;
        if (panelHeight < h - 2 * inset - extra) {
            // With a height of 300, a title of 20, a single border and a panel of 40, rest is (300
            // - 20 - 2) % 40 = 38 and the new height is 300 - 38 + 2 = 264. Without row lines a
            // second pass finds rest = 2 and keeps 264, so repeated layouts do not shrink the
            // grid.
            int newHeight = h - rest + extra;
            if (m_options & dgRowLines)
                newHeight += VisibleRowCount() + ((m_options & dgTitles) ? 1 : 0);
            resize(width(), newHeight);
        }
    }
    const int indicator = (m_options & dgIndicator) ? kIndicatorWidth : 0;
    const int digit = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // The width is rounded down to whole digits plus 4 pixels. With digits 7 wide, a client width
    // of 500 and no indicator, chars is 496 / 7 = 70 and the panel is 494 wide. Automatic width
    // then narrows the grid by the 6 pixels left over.
    const int chars = std::max(0, (clientWidth() - indicator - 4) / digit);
    const int panelWidth = chars * digit + 4;
    if (m_autoWidth) {
        LayoutLock lock(this);
        resize(width() + panelWidth + indicator - clientWidth(), height());
    }
    const int left = x() + frameInset() + indicator;
    // Only the horizontal place and the size are set here. The vertical place is kept as it was,
    // because it depends on the current row and is set by placePanel at the end.
    m_recordPanel->setGeometry(left, m_recordPanel->y(), panelWidth, panelHeight);
    m_recordPanel->raise();
    if (m_titlePanel && (m_options & dgTitles)) {
        m_titlePanel->setGeometry(left, y() + frameInset(), panelWidth,
                                  m_autoTitleHeight ? panelHeight : m_titlePanel->height());
        m_titlePanel->raise();
    }
    db::Field *shown = dataSource()->dataSet()->field(m_displayedField);
    shown->setDisplayWidth(panelWidth / digit);
    horizontalHeader()->setStretchLastSection(false);
    setColumnWidth(0, panelWidth);
    placePanel();
}

void TtaDBMRO::updateGeometries()
{
    DataGrid::updateGeometries();
    // Has to follow the base call, so that visualRect in placePanel already reflects the new row
    // and header sizes.
    placePanel();
}

void TtaDBMRO::placePanel()
{
    if (!panelMode() || !parentWidget())
        return;
    const int row = gridModel()->currentRow();
    // With no current row, as in an empty dataset, the panel takes the place of the first row at
    // the top of the viewport. The rectangle is in viewport coordinates and is mapped to the
    // parent, in which the panel lives.
    const QRect rect = row >= 0 ? visualRect(gridModel()->index(row, 0))
                                : QRect(0, 0, viewport()->width(), m_recordPanel->height());
    const QPoint at = viewport()->mapTo(parentWidget(), rect.topLeft());
    if (m_recordPanel->pos() != at)
        m_recordPanel->move(at);
    // The rows were scrolled by the program away from the current record: the panel
    // must not stand outside the grid.
    const bool shown = viewport()->rect().intersects(rect);
    // Must come before the panel is hidden. Qt moves the focus away from a widget that gets
    // hidden, and it could land on some other control of the form instead of on the grid.
    if (!shown && m_recordPanel->isAncestorOf(QApplication::focusWidget()))
        setFocus();
    m_recordPanel->setVisible(shown);
}

// The live panel belongs on the current record: when the rows scroll, the record under
// the panel's old place becomes current (as a grid's scroll bar moves the record).
void TtaDBMRO::keepCurrentVisible()
{
    if (!panelMode() || m_layoutLock > 0)
        return;
    const int row = gridModel()->currentRow();
    const int top = rowAt(0);
    if (row < 0 || top < 0)
        return;
    // rowAt gives -1 when the rows end above the bottom edge, and the last row is used then. A row
    // cut off at the bottom does not count, unless it is also the top one, so that at least one
    // row remains to choose from.
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = gridModel()->rowCount() - 1;
    if (bottom > top && rowViewportPosition(bottom) + rowHeight(bottom) > viewport()->height())
        --bottom;
    // The current row is moved only as far as needed. With rows 3 to 8 fully in view, a current
    // row of 1 becomes 3, 12 becomes 8, and 6 stays.
    const int wanted = row < top ? top : (row > bottom ? bottom : row);
    if (wanted != row)
        setCurrentIndex(gridModel()->index(wanted, 0));
}

void TtaDBMRO::resizeEvent(QResizeEvent *event)
{
    {
        // While the lock is held, UpdateLayout and keepCurrentVisible return at once, so scrolling
        // done by the base call can neither change the record nor lay out a half-finished size. If
        // the resize came from UpdateLayout itself, the outer lock also stops the call after this
        // block.
        LayoutLock lock(this);
        DataGrid::resizeEvent(event);
    }
    UpdateLayout();
}

void TtaDBMRO::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    DataGrid::currentChanged(current, previous);
    placePanel();
    // The delegate leaves the current row unpainted. When another row becomes current, the former
    // one needs its picture, so the rows are painted anew.
    viewport()->update();
}

void TtaDBMRO::scrollContentsBy(int dx, int dy)
{
    DataGrid::scrollContentsBy(dx, dy);
    // Only the user's scrolling moves the record, not a refresh that resets the rows.
    if (m_userScroll) {
        // Cleared before the record is moved, because making another row current may scroll the
        // view and enter this method again. That inner scroll must not count as the user's.
        m_userScroll = false;
        keepCurrentVisible();
    }
    placePanel();
}

void TtaDBMRO::changeEvent(QEvent *event)
{
    DataGrid::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateLayout();
    else if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

// ---------------------------------------------------------------- painting

QColor TtaDBMRO::controlColor(QWidget *control, int role) const
{
    // With m_useColor on, the grid's one colour replaces every role asked for, so edits, labels
    // and group boxes all get it. The record panel's own background does not come through here and
    // keeps m_backgroundColor.
    return m_useColor ? m_color : control->palette().color(QPalette::ColorRole(role));
}

QFont TtaDBMRO::controlFont(QWidget *control) const
{
    return m_useFont ? font() : control->font();
}

QString TtaDBMRO::ControlText(QWidget *control) const
{
    dataui::FieldLink *link = linkOf(control);
    if (!link)
        return QString();
    try {
        const dataui::DataSource *source = link->dataSource();
        if (!source || !source->active())
            return QString();
        db::Field *field = link->field();
        if (!field)
            return QString();
        // While a row is being painted, its value comes from the grid model, provided the control
        // is bound to the grid's own dataset. A control bound to another dataset shows that
        // dataset's current record, the same in every row.
        if (m_drawRow >= 0 && dataSource() && source->dataSet() == dataSource()->dataSet())
            return db::formatDisplayText(gridModel()->value(m_drawRow, field->fieldName()), field->dataType(),
                                         field->displayFormat());
        return field->displayText();
    } catch (const EDatabaseError &) {
        return QString(); // a row that cannot be read shows blank
    }
}

void TtaDBMRO::PaintRow(QPainter &p, int row, const QRect &rect)
{
    if (!m_recordPanel)
        return;
    // Set for the whole painting of the row and put back to -1 at the end. ControlText, MemoText
    // and DrawCheckBox take a value of 0 or more to mean that this row's record is wanted and not
    // the current one.
    m_drawRow = row;
    p.save();
    p.setClipRect(rect);
    if (OnDrawBackground)
        OnDrawBackground(this, m_recordPanel, rect, p);
    else
        DrawPanel(p, m_recordPanel, rect.topLeft() - m_recordPanel->pos());
    drawChildren(p, m_recordPanel, rect.topLeft());
    p.restore();
    m_drawRow = -1;
}

void TtaDBMRO::drawChildren(QPainter &p, QWidget *panel, const QPoint &origin)
{
    for (QObject *child : panel->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        // Visibility is tested relative to the panel. placePanel may have hidden the panel itself,
        // and isVisible() would then leave out every control in the painted rows.
        if (!control || control->isWindow() || !control->isVisibleTo(panel))
            continue;
        if (OnDrawControl)
            OnDrawControl(this, control, QRect(origin, panel->size()), p);
        else
            DrawControl(p, control, origin);
    }
}

void TtaDBMRO::DrawControl(QPainter &p, QWidget *control, const QPoint &origin)
{
    // The order of the tests matters: labels and both kinds of memo are also QFrames, so they must
    // be caught before the QFrame branch, or they would be drawn as empty panels. The class name
    // is compared exactly, so that only a bare QWidget counts as a container and its subclasses
    // paint themselves.
    if (qobject_cast<QLineEdit *>(control)) {
        DrawEdit(p, control, origin);
    } else if (qobject_cast<QLabel *>(control)) {
        DrawLabel(p, control, origin);
    } else if (qobject_cast<QComboBox *>(control)) {
        DrawComboBox(p, control, origin);
    } else if (qobject_cast<QCheckBox *>(control)) {
        DrawCheckBox(p, control, origin);
    } else if (qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QTextEdit *>(control)) {
        if (linkOf(control))
            DrawDBMemo(p, control, origin);
        else
            DrawMemo(p, control, origin);
    } else if (qobject_cast<QGroupBox *>(control) || qobject_cast<QFrame *>(control)
               || QByteArrayLiteral("QWidget") == control->metaObject()->className()) {
        DrawPanel(p, control, origin);
        drawChildren(p, control, origin + control->pos());
    } else {
        // Any other control paints itself (push buttons and the like show no record data).
        control->render(&p, origin + control->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
}

void TtaDBMRO::DrawEditFrame(QPainter &p, TBorderStyle border, bool ctl3D, const QRect &rect)
{
    const QPalette &pal = QApplication::palette();
    if (ctl3D) {
        qDrawWinPanel(&p, rect, pal, true);
    } else if (border == bsSingle) {
        p.save();
        p.setPen(pal.color(QPalette::WindowText));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        p.restore();
    }
}

void TtaDBMRO::DrawCellText(QPainter &p, Qt::Alignment alignment, const QColor &background, const QString &text,
                            const QRect &rect, int xInset, int yInset, const QFont &font, bool enabled)
{
    p.save();
    p.fillRect(rect, background);
    // Intersecting keeps the row's clip from PaintRow in force. A plain setClipRect would replace
    // it and let text run into neighbouring rows.
    p.setClipRect(rect, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(QApplication::palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QRect textRect = rect.adjusted(xInset, yInset, -xInset - 1, 0);
    p.drawText(textRect, int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine), text);
    p.restore();
}

void TtaDBMRO::DrawEdit(QPainter &p, QWidget *control, const QPoint &origin)
{
    auto *edit = static_cast<QLineEdit *>(control);
    QRect rect(origin + edit->pos(), edit->size());
    dataui::FieldLink *link = linkOf(edit);
    const QString text = (link ? ControlText(edit) : edit->text()).left(255);
    Qt::Alignment alignment = edit->alignment();
    // The field's alignment takes precedence over the edit's, so that the painted rows line up by
    // the kind of data.
    if (link && link->field())
        alignment = link->field()->alignment();
    // A right-aligned or centred field reads as enabled, as numbers in a live edit do.
    const bool enabled = edit->isEnabled() || (alignment & (Qt::AlignRight | Qt::AlignHCenter));
    int inset = 0;
    if (edit->hasFrame()) {
        DrawEditFrame(p, bsSingle, true, rect);
        rect.adjust(2, 2, -2, -2);
        inset = 1;
    }
    DrawCellText(p, alignment, controlColor(edit, QPalette::Base), text, rect, inset, inset, controlFont(edit), enabled);
}

void TtaDBMRO::DrawLabel(QPainter &p, QWidget *control, const QPoint &origin)
{
    auto *label = static_cast<QLabel *>(control);
    const QRect rect(origin + label->pos(), label->size());
    // A data-aware label shows the row's field; a plain one its caption.
    const QString text = linkOf(label) ? ControlText(label) : label->text();
    p.save();
    if (label->autoFillBackground())
        p.fillRect(rect, controlColor(label, QPalette::Window));
    p.setFont(controlFont(label));
    p.setPen(label->palette().color(label->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    int flags = int(label->alignment()) | Qt::TextWordWrap | Qt::TextExpandTabs;
    if (label->buddy())
        flags |= Qt::TextShowMnemonic;
    p.drawText(rect.adjusted(label->margin(), label->margin(), -label->margin(), -label->margin()), flags, text);
    p.restore();
}

void TtaDBMRO::DrawPanel(QPainter &p, QWidget *control, const QPoint &origin)
{
    const QRect rect(origin + control->pos(), control->size());
    p.save();
    // The record panel is always filled, since the delegate paints nothing beneath it. Inner
    // containers are filled only if they fill their own background or are group boxes; otherwise
    // what lies behind them shows through.
    if (control == m_recordPanel)
        p.fillRect(rect, m_backgroundColor);
    else if (control->autoFillBackground() || qobject_cast<QGroupBox *>(control))
        p.fillRect(rect, controlColor(control, QPalette::Window));
    if (auto *frame = qobject_cast<QFrame *>(control); frame && frame->frameShape() != QFrame::NoFrame) {
        qDrawShadePanel(&p, rect, QApplication::palette(), frame->frameShadow() == QFrame::Sunken,
                        std::max(1, frame->lineWidth()));
    }
    if (auto *box = qobject_cast<QGroupBox *>(control)) {
        const QFontMetrics fm(controlFont(box));
        p.setPen(QApplication::palette().color(QPalette::Mid));
        // The frame's top line runs through the middle of the caption: with a font height of 16 it
        // lies 8 pixels below the top. The caption's background is filled after the frame is
        // drawn, which opens the gap in the line for the title.
        p.drawRect(rect.adjusted(0, fm.height() / 2, -1, -1));
        p.setFont(controlFont(box));
        p.setPen(box->palette().color(QPalette::WindowText));
        const QRect caption(rect.left() + 8, rect.top(), fm.horizontalAdvance(box->title()) + 4, fm.height());
        p.fillRect(caption, controlColor(box, QPalette::Window));
        p.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, box->title());
    }
    p.restore();
}

void TtaDBMRO::DrawCheckBox(QPainter &p, QWidget *control, const QPoint &origin)
{
    auto *box = static_cast<QCheckBox *>(control);
    QStyleOptionButton opt;
    opt.initFrom(box);
    opt.rect = QRect(origin + box->pos(), box->size());
    opt.text = box->text();
    // The option starts from the live check box, which may have the focus or the mouse over it.
    // Neither belongs in the picture of another record.
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    QVariant value;
    if (dataui::FieldLink *link = linkOf(box); link && link->field()) {
        try {
            const bool ownRows = m_drawRow >= 0 && link->dataSource()->dataSet() == dataSource()->dataSet();
            value = ownRows ? gridModel()->value(m_drawRow, link->fieldName()) : link->field()->value();
        } catch (const EDatabaseError &) {
            value = QVariant();
        }
    }
    // True and false check and clear the box; anything else shows it greyed.
    if (value.isNull())
        opt.state |= QStyle::State_NoChange;
    else
        opt.state |= value.toBool() ? QStyle::State_On : QStyle::State_Off;
    p.save();
    p.setFont(controlFont(box));
    box->style()->drawControl(QStyle::CE_CheckBox, &opt, &p, box);
    p.restore();
}

void TtaDBMRO::DrawComboBox(QPainter &p, QWidget *control, const QPoint &origin)
{
    auto *combo = static_cast<QComboBox *>(control);
    QString text = ControlText(combo);
    if (OnPrepareLookup && combo->findChild<dataui::LookupComboLink *>(QString(), Qt::FindDirectChildrenOnly))
        OnPrepareLookup(this, combo, text);
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.rect = QRect(origin + combo->pos(), combo->size());
    opt.editable = combo->isEditable();
    opt.currentText = text;
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    opt.palette.setColor(QPalette::Base, controlColor(combo, QPalette::Base));
    p.save();
    p.setFont(controlFont(combo));
    combo->style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, combo);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    p.setPen(combo->palette().color(combo->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // The style's CC_ComboBox draws only the frame, field and arrow, not the current text, so the
    // text is drawn separately inside the edit field's rectangle.
    p.drawText(field.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    p.restore();
}

void TtaDBMRO::drawMemoBox(QPainter &p, QWidget *memo, const QPoint &origin, const QString &text)
{
    QRect rect(origin + memo->pos(), memo->size());
    // The cast is valid because DrawControl sends only QPlainTextEdit and QTextEdit here, and both
    // descend from QFrame.
    auto *frame = static_cast<QFrame *>(memo);
    if (frame->frameShape() != QFrame::NoFrame) {
        DrawEditFrame(p, bsSingle, true, rect);
        rect.adjust(2, 2, -2, -2);
    }
    p.save();
    p.fillRect(rect, controlColor(memo, QPalette::Base));
    p.setClipRect(rect, Qt::IntersectClip);
    p.setFont(controlFont(memo));
    p.setPen(QApplication::palette().color(memo->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    bool wrap = true;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(memo))
        wrap = plain->lineWrapMode() != QPlainTextEdit::NoWrap;
    else if (auto *rich = qobject_cast<QTextEdit *>(memo))
        wrap = rich->lineWrapMode() != QTextEdit::NoWrap;
    p.drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0), text);
    p.restore();
}

void TtaDBMRO::DrawDBMemo(QPainter &p, QWidget *control, const QPoint &origin)
{
    QString text = ControlText(control);
    dataui::FieldLink *link = linkOf(control);
    const bool memoField = link && link->field() && link->field()->dataType() == db::FieldType::Memo;
    text = memoField ? text.left(4096) : text.left(255);
    drawMemoBox(p, control, origin, text);
}

QString TtaDBMRO::MemoText(QWidget *memo) const
{
    const int tag = tagOf(memo);
    const QString fieldName = contentsFieldOfTag(tag);
    if (fieldName.isEmpty() || !m_recordPanel || m_drawRow < 0 || !dataSource() || !dataSource()->active())
        return QString();
    bool tagged = false;
    // Only direct children of the record panel are looked at. A memo inside an inner container
    // therefore stays blank, unless a direct child has the same tag.
    for (QObject *child : m_recordPanel->children())
        if (child->isWidgetType() && tagOf(child) == tag)
            tagged = true;
    if (!tagged)
        return QString();
    try {
        const db::Field *f = dataSource()->dataSet()->findField(fieldName);
        if (!f)
            return QString();
        return db::formatDisplayText(gridModel()->value(m_drawRow, f->fieldName()), f->dataType(), f->displayFormat())
            .left(f->dataType() == db::FieldType::Memo ? 4096 : 255);
    } catch (const EDatabaseError &) {
        return QString();
    }
}

void TtaDBMRO::DrawMemo(QPainter &p, QWidget *control, const QPoint &origin)
{
    // Its own lines are never shown: a painted row shows the row's record only.
    drawMemoBox(p, control, origin, MemoText(control));
}

// ---------------------------------------------------------------- mouse

void TtaDBMRO::mousePressEvent(QMouseEvent *event)
{
    m_target = nullptr;
    m_clickPending = false;
    // Has to run before the panel is measured. The base call makes the clicked row current and so
    // brings the panel under the mouse, after which mapFromGlobal finds the control that was so
    // far only painted there.
    DataGrid::mousePressEvent(event); // the clicked row becomes current; the panel moves onto it
    if (!panelMode() || event->button() != Qt::LeftButton)
        return;
    const QPoint global = event->globalPosition().toPoint();
    const QPoint inPanel = m_recordPanel->mapFromGlobal(global);
    if (!m_recordPanel->rect().contains(inPanel))
        return;
    QWidget *hit = m_recordPanel->childAt(inPanel);
    if (!hit) {
        // A click on the panel's bare surface is marked with the panel itself, for which the
        // release does nothing. A disabled control leaves m_target null, with the same result.
        m_target = m_recordPanel;
        return;
    }
    if (!hit->isEnabled())
        return;
    m_target = hit;
    m_clickPoint = hit->mapFromGlobal(global);
    // The focus goes to the control that takes it (the memo of a memo's viewport).
    QWidget *focus = hit;
    while (focus != m_recordPanel && !(focus->focusPolicy() & Qt::ClickFocus))
        focus = focus->parentWidget();
    if (focus != m_recordPanel)
        focus->setFocus(Qt::MouseFocusReason);
}

void TtaDBMRO::mouseReleaseEvent(QMouseEvent *event)
{
    DataGrid::mouseReleaseEvent(event);
    if (!m_target || m_target == m_recordPanel)
        return;
    m_clickPending = true;
    // The click reaches the live control once the focus change and the panel move have
    // settled; the timer dies with the grid.
    if (m_flags & mroMouseClick)
        QTimer::singleShot(0, this, &TtaDBMRO::postClick);
}

void TtaDBMRO::postClick()
{
    // The members are copied and cleared before any event is sent, since the control's handlers
    // may run code that comes back to the grid. If another press arrived before the timer fired,
    // it has reset m_clickPending and this click is dropped.
    QPointer<QWidget> target = m_target;
    const bool pending = m_clickPending;
    m_target = nullptr;
    m_clickPending = false;
    if (!pending || !target)
        return;
    const QPointF local(m_clickPoint);
    const QPointF global(target->mapToGlobal(m_clickPoint));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // Handling the press may delete the control, for instance when it closes the form. The
    // QPointer is null then, and the release must not be sent.
    if (!target)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void TtaDBMRO::mouseMoveEvent(QMouseEvent *event)
{
    DataGrid::mouseMoveEvent(event);
    if (!(m_flags & mroAutoCursor) || !panelMode())
        return;
    // The cursor of the control that the painted row shows under the mouse.
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    QWidget *hit = nullptr;
    // The live panel serves as the map of every row: with a row at (0, 80), a mouse at (30, 95) is
    // looked up at (30, 15) in the panel. The loop below then climbs to the nearest parent that
    // has a cursor of its own, and stops at the panel.
    if (index.isValid())
        hit = m_recordPanel->childAt(pos - visualRect(index).topLeft());
    while (hit && hit != m_recordPanel && !hit->testAttribute(Qt::WA_SetCursor))
        hit = hit->parentWidget();
    if (hit && hit != m_recordPanel)
        viewport()->setCursor(hit->cursor());
    else
        viewport()->unsetCursor();
}

// ---------------------------------------------------------------- keys

void TtaDBMRO::HandleFormKey(QWidget *control, int &key, Qt::KeyboardModifiers shift)
{
    if (!control || !panelMode() || (control != m_recordPanel && !m_recordPanel->isAncestorOf(control)))
        return;
    db::DataSet *data = dataSource()->dataSet();
    // Other modifiers, such as the keypad one, are masked out, so these keys also work from the
    // numeric keypad. The comparisons are exact: Ctrl+Shift+End matches nothing here and is left
    // to the form.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool none = mods == Qt::NoModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool inserting = data->state() == db::DataSetState::Insert;
    // An insertion at or after the last record is at the end of the dataset.
    const auto atEnd = [&] { return gridModel()->insertRow() >= data->recordCount() - 1; };
    if (key == Qt::Key_PageUp && none) {
        data->moveBy(-VisibleRowCount());
    } else if (key == Qt::Key_PageDown && none) {
        data->moveBy(VisibleRowCount());
    } else if (key == Qt::Key_End && ctrl) {
        data->last();
    } else if (key == Qt::Key_Home && ctrl) {
        data->first();
    } else if (key == Qt::Key_Up && none) {
        // Up abandons an untouched new record at the end. Elsewhere, or once something has been
        // typed, it moves to the record before.
        if (inserting && !data->modified() && atEnd())
            data->cancel();
        else
            data->prior();
    } else if (key == Qt::Key_Down && none) {
        // Down on an untouched new record at the end does nothing, though the key still counts as
        // used. With 5 records, an insertion at row 4 or later is at the end. An untouched
        // insertion further up is cancelled instead.
        if (!inserting || data->modified())
            data->next();
        else if (!atEnd())
            data->cancel();
    } else if (key == Qt::Key_Insert && none) {
        // A pending insertion is finished first: posted if it was changed, otherwise cancelled.
        // This happens even when the options below do not allow a new record to be added.
        if (inserting) {
            if (data->modified())
                data->post();
            else
                data->cancel();
        }
        if (!ReadOnly() && (m_options & dgEditing) && (m_keyOptions & dgAllowInsert)) {
            data->last();
            data->append();
        }
    } else if (key == Qt::Key_Delete && ctrl) {
        if (!ReadOnly() && dataSource()->canModify()) {
            // Without dgConfirmDelete the left side is already true and no question is shown.
            // Whether or not the record is deleted, the key counts as used.
            if (!(m_options & dgConfirmDelete)
                || Messages().messageDlg(QStringLiteral("Delete Record"), MsgDlgType::Confirmation, mbOK | mbCancel) != mrCancel)
                data->deleteRecord();
        }
    } else {
        return;
    }
    // Zero tells the caller that the key has been handled. Keys that match no branch return before
    // this line and keep their value.
    key = 0;
}

} // namespace orv::controls
