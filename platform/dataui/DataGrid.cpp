/*
 * Keeps a table view and a dataset on the same current row, and paints, sizes and sorts the
 * columns from the model. A move by the user goes from currentChanged to the model, and a move of
 * the dataset comes back through followDataSet; m_moving and m_following keep the two from setting
 * each other off. Column changes work alike: m_applyingWidths marks the grid's own header changes,
 * so that only the user's are stored. The delegate tracks the open cell editor, which is committed
 * when the data source asks for it and discarded when the dataset moves by itself. The footer
 * reads the grid's header geometry to line up its texts.
 */
#include "platform/dataui/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

namespace orv::dataui {

namespace {

// Room around a cell's text, in pixels, on both sides together.
constexpr int kCellPadding = 8;

} // namespace

// Paints cells in the grid's selection colours (or the hook's) and remembers the open
// editor, so that the grid can write it when the dataset asks its controls for values.
class DataGridDelegate : public QStyledItemDelegate {
public:
    explicit DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Null when no editor is open; the QPointer also clears itself if the widget is deleted by
    // other means.
    QWidget *openEditor() const { return m_editor; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        GridCell cell;
        cell.row = index.row();
        cell.column = index.column();
        // With row 10 at the top, row 12 is passed to the hook as visible row 2.
        cell.visibleRow = index.row() - m_grid->topRow();
        cell.selected = m_grid->isCellSelected(index);
        cell.field = m_grid->gridModel()->columnField(index.column());
        const QPalette &pal = opt.palette;
        // The Active group is used whatever the window's state, so the selection keeps its colours
        // when the window loses focus.
        QColor text = pal.color(QPalette::Active, cell.selected ? QPalette::HighlightedText : QPalette::Text);
        QColor background = pal.color(QPalette::Active, cell.selected ? QPalette::Highlight : QPalette::Base);
        QFont font = opt.font;
        if (m_grid->m_colorHook)
            m_grid->m_colorHook(cell, text, background, font);
        if (background != pal.color(QPalette::Base)) // the viewport is painted in Base already
            painter->fillRect(opt.rect, background);
        // The background is already painted. Left in place, the selected state would make the
        // style draw its own highlight over it and ignore the text colour set below; the
        // background brush is cleared for the same reason.
        opt.state &= ~QStyle::State_Selected;
        if (m_grid->rowSelect())
            opt.state &= ~QStyle::State_HasFocus;
        opt.backgroundBrush = Qt::NoBrush;
        opt.palette.setColor(QPalette::Text, text);
        // The metrics must change together with the font, as the style measures and elides the
        // text with them.
        if (font != opt.font) {
            opt.font = font;
            opt.fontMetrics = QFontMetrics(font);
        }
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // textEdited is emitted for typing but not for setText, so filling the editor from the
        // model does not put the dataset into edit.
        m_editor = editor;
        // Typing in a cell puts the dataset into edit, as typing in a field's control does.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            connect(line, &QLineEdit::textEdited, m_grid, [grid = m_grid] {
                if (DataSource *source = grid->dataSource())
                    source->edit();
            });
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Refreshes of the rows must not replace what the user is typing.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->isModified())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // The base class only schedules the deletion, so the pointer is cleared here at once. The
        // comparison keeps a newer editor registered when an older one is destroyed late.
        if (editor == m_editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    DataGrid *m_grid;
    mutable QPointer<QWidget> m_editor;
};

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new DataGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new DataGridDelegate(this));
    // Selection is the grid's own (bookmarks in the model); the view only has a current cell.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // Fixed sections keep the user from dragging row heights, which setRowHeightPercent decides.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->hide();
    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    setRowHeightPercent(100);

    connect(m_model, &DataGridModel::currentRowChanged, this, &DataGrid::followDataSet);
    connect(m_model, &DataGridModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    // Column widths and the sort mark live in the header, not in the model, so they are applied
    // again after a reset and whenever the horizontal header data changes.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        updateSortMark();
    });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
        if (o == Qt::Horizontal) {
            applyColumnWidths();
            updateSortMark();
        }
    });
    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::onSectionClicked);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::onSectionMoved);
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSource(DataSource *source)
{
    // The old source must no longer commit this grid's editor. On the first call the connections
    // are still empty and disconnecting them does nothing.
    disconnect(m_sourceConnection);
    disconnect(m_browseConnection);
    m_model->setDataSource(source);
    if (!source)
        return;
    // Before a post (or a move) the value in an open cell editor is written to its field.
    auto commit = [this] {
        // The cast relies on the delegate installed by the constructor, so no other delegate type
        // may be set on this grid. commitData writes the value and leaves the editor open.
        auto *delegate = static_cast<DataGridDelegate *>(itemDelegate());
        if (QWidget *editor = delegate->openEditor(); editor && state() == QAbstractItemView::EditingState)
            commitData(editor);
    };
    m_sourceConnection = connect(source, &DataSource::updateRecordRequested, this, commit);
    m_browseConnection = connect(source, &DataSource::checkBrowseModeRequested, this, commit);
}

void DataGrid::setReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
}

void DataGrid::setRowSelect(bool rowSelect)
{
    m_rowSelect = rowSelect;
    viewport()->update();
}

void DataGrid::setMultiSelect(bool multiSelect)
{
    m_multiSelect = multiSelect;
    if (!multiSelect)
        m_model->clearSelection();
}

void DataGrid::setRowHeightPercent(int percent)
{
    // With a font 16 pixels high, 150 percent gives 24 pixels. The header's minimum is only ever
    // lowered, so that small percentages are not held at its default minimum.
    const int height = std::max(1, fontMetrics().height() * percent / 100);
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
}

void DataGrid::setShowIndicator(bool show)
{
    verticalHeader()->setFixedWidth(fontMetrics().height() + 4);
    verticalHeader()->setVisible(show);
}

void DataGrid::setCellColorHook(CellColorHook hook)
{
    m_colorHook = std::move(hook);
    viewport()->update();
}

bool DataGrid::isCellSelected(const QModelIndex &index) const
{
    // A plain click leaves one row selected, which is below the threshold, so the current cell or
    // row is shown. Removing rows with Ctrl until one is left returns to that display too, even if
    // the row left is not the current one.
    if (m_multiSelect && m_model->selectedCount() >= 2)
        return m_model->isRowSelected(index.row());
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    return m_rowSelect ? index.row() == current.row() : index == current;
}

int DataGrid::topRow() const
{
    // Gives -1 when there is no row at the top edge, as in an empty grid.
    return rowAt(0);
}

int DataGrid::pixelsForWidth(int characters) const
{
    // With digits 7 pixels wide, 10 characters take 10 * 7 + 8 = 78 pixels.
    return characters * fontMetrics().horizontalAdvance(QLatin1Char('0')) + kCellPadding;
}

int DataGrid::widthForPixels(int pixels) const
{
    const int digit = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // Rounds to the nearest character: 78 pixels give 10 again, and 82 give 74 / 7, about 10.6, so
    // 11. Widths smaller than the padding still give 1.
    return std::max(1, int(std::lround(double(pixels - kCellPadding) / digit)));
}

int DataGrid::widthForTitle(const QString &title) const
{
    const QHeaderView *header = horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    const int pixels = header->fontMetrics().horizontalAdvance(title) + 4 * margin + mark;
    const int digit = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // Rounds up, since rounding to the nearest could cut the title. With 7-pixel digits, a need of
    // 72 pixels leaves 64 after the padding: 9 characters would give only 71 pixels, so the result
    // is 10, or 78 pixels.
    return std::max(1, (std::max(0, pixels - kCellPadding) + digit - 1) / digit);
}

// ---------------------------------------------------------------- current row

void DataGrid::followDataSet(int row)
{
    if (m_moving)
        return; // the move in progress follows the dataset when it ends
    const QModelIndex current = currentIndex();
    // A negative row means there is no current record, so the view gives up its current cell as
    // well.
    if (row < 0) {
        if (current.isValid()) {
            m_following = true;
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            m_following = false;
        }
        return;
    }
    // Returning here also leaves an open editor alone when the dataset reports the row already
    // shown.
    if (current.row() == row)
        return;
    // The dataset moved on its own; what an open cell editor holds was not typed into
    // the edit of its row (that would have been written before the move), so it goes.
    auto *delegate = static_cast<DataGridDelegate *>(itemDelegate());
    if (QWidget *editor = delegate->openEditor(); editor && state() == QAbstractItemView::EditingState)
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    // The column is kept, so the cursor moves straight up or down; without a current cell it
    // starts in the first column.
    const QModelIndex target = m_model->index(row, current.isValid() ? current.column() : 0);
    // While this is set, currentChanged does not send the new row back to the dataset. The guard
    // clears it on every way out.
    m_following = true;
    auto done = qScopeGuard([this] { m_following = false; });
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    scrollTo(target);
    viewport()->update();
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The base class does not repaint the whole of both rows, which the row highlight needs.
    if (m_rowSelect && previous.row() != current.row())
        viewport()->update();
    // Moving between columns of the same row ends here and leaves the dataset alone.
    if (m_following || !current.isValid() || current.row() == m_model->currentRow())
        return;
    // The user moved: the dataset moves (its events run); the view then shows where the
    // dataset really is, also when it refused the move.
    m_moving = true;
    // m_moving has to be cleared first, or followDataSet would return at once. If a move from row
    // 3 to row 5 is refused, the model still reports 3 and the view goes back there.
    auto follow = qScopeGuard([this] {
        m_moving = false;
        followDataSet(m_model->currentRow());
    });
    m_model->setCurrentRow(current.row());
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (m_multiSelect && index.isValid() && event->button() == Qt::LeftButton) {
        const int row = index.row();
        // Shift leaves the anchor where it is, so repeated Shift clicks pivot on it: with anchor
        // 4, a click on 8 and then on 2 selects 4 to 8, then 2 to 4. Without an anchor, Shift
        // alone acts as a plain click.
        if ((event->modifiers() & Qt::ShiftModifier) && m_anchor >= 0) {
            m_model->clearSelection();
            m_model->selectRange(m_anchor, row);
        } else if (event->modifiers() & Qt::ControlModifier) {
            m_model->toggleRow(row);
            m_anchor = row;
        } else {
            m_model->clearSelection();
            m_model->selectRow(row);
            m_anchor = row;
        }
    }
    // Called after the selection is updated, because it moves the current cell and with it the
    // dataset.
    QTableView::mousePressEvent(event);
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // The base class decides which keys move the cursor, so the rows before and after are compared
    // instead of the keys. A refused move has been undone by then and leaves the selection as it
    // was.
    const int before = currentIndex().row();
    QTableView::keyPressEvent(event);
    const int after = currentIndex().row();
    if (!m_multiSelect || after == before || after < 0)
        return;
    if (event->modifiers() & Qt::ShiftModifier) {
        if (m_anchor < 0)
            m_anchor = before;
        m_model->clearSelection();
        m_model->selectRange(m_anchor, after);
    } else {
        // Unlike a click, moving by key selects no row and only sets the anchor: Down to row 6,
        // then Shift+Down, selects 6 to 7.
        m_model->clearSelection();
        m_anchor = after;
    }
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    // The base class must run first, because it updates the header offset that topRow depends on.
    QTableView::scrollContentsBy(dx, dy);
    const int top = topRow();
    // Sideways scrolling, or a scroll that ends on the same top row, is not reported.
    if (dy == 0 || top == m_lastTop)
        return;
    m_lastTop = top;
    // Colours may depend on the place among the visible rows: paint them all again.
    if (m_colorHook)
        viewport()->update();
    emit topRowChanged();
}

// ---------------------------------------------------------------- columns

void DataGrid::applyColumnWidths()
{
    // setColumnWidth makes the header report a resize; the flag stops onSectionResized from
    // storing that as a width chosen by the user.
    m_applyingWidths = true;
    auto done = qScopeGuard([this] { m_applyingWidths = false; });
    const QHeaderView *header = horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // With 7-pixel digits, a column dragged to 80 pixels is stored as 10 characters. Since 80
        // pixels still convert to 10, it is not pulled back to 78.
        const int wanted = m_model->columnWidth(c);
        // A column is never narrower than its heading, whatever width it was given in
        // characters: the heading's font need not be the cells'.
        const int heading =
            header->isHidden() ? 0 : pixelsForWidth(widthForTitle(m_model->headerData(c, Qt::Horizontal).toString()));
        // A width the user dragged stays as dragged while it is the stored width.
        if (widthForPixels(columnWidth(c)) == wanted && columnWidth(c) >= heading)
            continue;
        setColumnWidth(c, std::max(pixelsForWidth(wanted), heading));
    }
}

void DataGrid::updateSortMark()
{
    // A negative column removes the mark, and the order passed with it then has no effect.
    const int column = m_model->sortColumn();
    horizontalHeader()->setSortIndicator(column, column < 0 ? Qt::AscendingOrder : m_model->sortOrder());
}

void DataGrid::onSectionClicked(int section)
{
    // Sorting comes before the signal, so handlers of titleClicked already find the new order; the
    // mark is set last and takes in what they changed.
    if (m_titleClickSorts)
        m_model->sortByColumn(section);
    emit titleClicked(section, m_model->columnFieldName(section));
    // The header moves its mark to every clicked title by itself; the mark belongs to
    // the dataset's order.
    updateSortMark();
}

void DataGrid::onSectionMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    // Moving the section back below makes the header report a move again; the flag ends that
    // nested call here.
    if (m_applyingWidths)
        return;
    // The model's column order is the order shown: undo the header's own move and move
    // the model's column instead.
    {
        m_applyingWidths = true;
        auto done = qScopeGuard([this] { m_applyingWidths = false; });
        horizontalHeader()->moveSection(newVisual, oldVisual);
    }
    // With the header's move undone, shown positions and model columns agree again, so both
    // positions can be passed on as column numbers. Dragging column 0 to place 2 is undone as 2 to
    // 0 and then made in the model as 0 to 2.
    m_model->moveColumn(oldVisual, newVisual);
    emit columnMoved(oldVisual, newVisual);
}

void DataGrid::onSectionResized(int logical, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    if (m_applyingWidths)
        return;
    // Only whole characters are stored: 85 pixels at 7 per digit become 77 / 7 = 11.
    m_model->setColumnWidth(logical, widthForPixels(newSize));
    emit columnWidthChanged(logical);
}

// ---------------------------------------------------------------- footer

DataGridFooter::DataGridFooter(DataGrid *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    // These signals cover changed texts and shifted columns alike. update() only schedules
    // painting, so several signals in a row can share one repaint.
    auto repaint = [this] { update(); };
    connect(grid->gridModel(), &DataGridModel::footerChanged, this, repaint);
    connect(grid->gridModel(), &QAbstractItemModel::modelReset, this, repaint);
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize DataGridFooter::sizeHint() const
{
    return QSize(m_grid->sizeHint().width(), fontMetrics().height() + 6);
}

void DataGridFooter::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    // Columns sit where the grid's viewport shows them.
    const int offset = m_grid->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    const QHeaderView *header = m_grid->horizontalHeader();
    DataGridModel *model = m_grid->gridModel();
    p.setPen(palette().color(QPalette::ButtonText));
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString text = model->footerText(c);
        if (text.isEmpty() || header->isSectionHidden(c))
            continue;
        // The section position already takes sideways scrolling into account. Half the padding
        // goes on each side: with offset 20, a section at 100 that is 78 wide gives a text area
        // from 124 with width 70.
        const QRect cell(offset + header->sectionViewportPosition(c) + kCellPadding / 2, 0,
                         header->sectionSize(c) - kCellPadding, height());
        p.drawText(cell, int(model->columnAlignment(c)), text);
    }
}

// Only widens, and only once: call it after the model and the fixed widths are set, and again if
// the headings change. With a header margin of 4, a 60-pixel heading needs 76 pixels, so a column
// of 50 grows to 76 and one of 100 stays.
void widenColumnsToHeadings(QTreeView *view)
{
    const QHeaderView *header = view->header();
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    for (int c = 0; c < model->columnCount(); ++c) {
        const int need = header->fontMetrics().horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + margins;
        if (view->columnWidth(c) < need)
            view->setColumnWidth(c, need);
    }
}

} // namespace orv::dataui
