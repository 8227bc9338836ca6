/*
 * Builds a string grid with fixed rows and columns on QTableWidget, addressed column first where
 * Qt takes the row first. CellTextFlags alone chooses a cell's format and font; the delegate
 * paints by it and FitRowHeight measures by it, so a change there reaches both. Row heights follow
 * from the texts and the column widths: when a column changes its width, a header signal fits all
 * rows again. When the grid is resized, ResizeColumnsTo first spreads the free width over the
 * resizable columns and then fits the rows once. IsFixedCell decides, through applyFlags and
 * cellItem, which items can be selected or edited.
 */
#include "controls/VZStGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

#include <cmath>
#include <typeinfo>

namespace orv::controls {

namespace {

// Text room inside a cell's rectangle, on each side.
constexpr int kTextInset = 2;

// Paints the cells completely by itself, without the style's item drawing, so background,
// selection and text all follow the grid's own options.
class MagicCellDelegate : public QStyledItemDelegate {
public:
    explicit MagicCellDelegate(TMagicStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // With default drawing off nothing is painted here. The cell being edited is skipped too,
        // so its old text is not drawn beneath the editor.
        if (!m_grid->DefaultDrawing() || (m_grid->EditorMode() && m_grid->currentIndex() == index))
            return;
        const int col = index.column();
        const int row = index.row();
        QFont font;
        const int flags = m_grid->CellTextFlags(col, row, &font);
        const QRect cell = option.rect;
        const QRect textRect = cell.adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset);
        const QPalette system = QApplication::palette();
        const bool focusSelected = m_grid->Options() & goDrawFocusSelected;
        QColor text = system.color(QPalette::Text);
        if (m_grid->IsFixedCell(col, row)) {
            painter->fillRect(cell, m_grid->FixedColor());
            text = system.color(QPalette::ButtonText);
        } else if (!focusSelected) {
            // Without goDrawFocusSelected an ordinary cell is filled with the base colour. With it
            // the cell is left unfilled here, and the viewport's background shows unless the cell
            // is selected.
            painter->fillRect(cell, system.color(QPalette::Base));
        }
        const bool selected = option.state & QStyle::State_Selected;
        // The selection is visible only with goDrawFocusSelected, and a fixed cell keeps its own
        // colours even then.
        if (selected && focusSelected && !m_grid->IsFixedCell(col, row)) {
            painter->fillRect(cell, system.color(QPalette::Highlight));
            text = system.color(QPalette::HighlightedText);
        }
        // The same painter goes on to other cells, so font, pen and clipping must be put back
        // afterwards.
        painter->save();
        painter->setFont(font);
        painter->setPen(text);
        // Keeps a text that is too long or too high from running into the neighbouring cells.
        painter->setClipRect(cell);
        painter->drawText(textRect, flags, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    TMagicStringGrid *m_grid;
};

} // namespace

TMagicStringGrid::TMagicStringGrid(QWidget *parent) : QTableWidget(5, 5, parent)
{
    m_fixedColor = QApplication::palette().color(QPalette::Button);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Lifts the style's minimum section size, which would otherwise stop columns and rows from
    // being made very small.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(64);
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    // The user cannot drag row heights, while setRowHeight still works from code; FitRowHeight
    // relies on that.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setItemDelegate(new MagicCellDelegate(this));
    setWordWrap(false);
    applyFlags();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // ResizeColumnsTo sets m_holdRowFits while it changes several columns and fits the rows
        // itself afterwards.
        if (!m_holdRowFits)
            FitAllRowHeights();
    });
}

// Translates a cell format into Qt's text flags. Where formats compete, cfBottom wins over
// cfVCenter and cfCenter over cfRight. cfSingleLine with cfBottom gives a single line at the
// bottom, but cfBottom alone stays at the top. An empty set means top, left and ampersands read as
// accelerator marks.
int TMagicStringGrid::FormatFlags(TMgCellFormatSet format)
{
    int flags = 0;
    // Vertical placement takes effect on a single line only, as with the system's drawing.
    const bool single = format.contains(cfSingleLine);
    if (single) {
        flags |= Qt::TextSingleLine;
        if (format.contains(cfBottom))
            flags |= Qt::AlignBottom;
        else if (format.contains(cfVCenter))
            flags |= Qt::AlignVCenter;
    }
    if (!(flags & Qt::AlignVertical_Mask))
        flags |= Qt::AlignTop;
    if (format.contains(cfCenter))
        flags |= Qt::AlignHCenter;
    else if (format.contains(cfRight))
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format.contains(cfWordWrap))
        flags |= Qt::TextWordWrap;
    // Without cfNoPrefix an ampersand marks the next character as an accelerator.
    if (!format.contains(cfNoPrefix))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

void TMagicStringGrid::SetColCount(int count)
{
    setColumnCount(count);
    applyFlags();
}

void TMagicStringGrid::SetRowCount(int count)
{
    setRowCount(count);
    applyFlags();
}

void TMagicStringGrid::SetFixedRows(int rows)
{
    m_fixedRows = rows;
    // Moving the border turns ordinary cells into fixed ones or back, so the flags of existing
    // items must be set anew.
    applyFlags();
    viewport()->update();
}

void TMagicStringGrid::SetFixedCols(int cols)
{
    m_fixedCols = cols;
    applyFlags();
    viewport()->update();
}

void TMagicStringGrid::SetDefaultRowHeight(int height)
{
    m_defaultRowHeight = height;
    verticalHeader()->setDefaultSectionSize(height);
    // Present rows all take the new height, including those fitted to their text, until the next
    // fit works out their height again. FitRowHeight also uses the stored default for rows without
    // text.
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, height);
}

void TMagicStringGrid::SetOptions(unsigned options)
{
    m_options = options;
    setSelectionBehavior(options & goRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Without goEditing no key or mouse action opens an editor.
    setEditTriggers(options & goEditing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                              | QAbstractItemView::AnyKeyPressed
                                        : QAbstractItemView::NoEditTriggers);
    viewport()->update();
}

QColor TMagicStringGrid::Color() const
{
    return viewport()->palette().color(QPalette::Base);
}

void TMagicStringGrid::SetColor(const QColor &color)
{
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, color);
    viewport()->setPalette(pal);
}

void TMagicStringGrid::SetFixedColor(const QColor &color)
{
    m_fixedColor = color;
    viewport()->update();
}

void TMagicStringGrid::SetDefaultDrawing(bool on)
{
    m_defaultDrawing = on;
    viewport()->update();
}

// Fixed cells take neither the selection nor the editor.
void TMagicStringGrid::applyFlags()
{
    // Cells without an item are passed over; when cellItem later makes one, it sets the flags
    // there.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem *it = item(r, c)) {
                const Qt::ItemFlags normal = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
                it->setFlags(IsFixedCell(c, r) ? Qt::ItemIsEnabled : normal);
            }
}

// Returns the cell's item and makes it if there is none, so writers need no null check. The table
// owns the new item.
QTableWidgetItem *TMagicStringGrid::cellItem(int col, int row)
{
    QTableWidgetItem *it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        // A new item is selectable and editable by default, which suits an ordinary cell but not a
        // fixed one.
        if (IsFixedCell(col, row))
            it->setFlags(Qt::ItemIsEnabled);
        setItem(row, col, it);
    }
    return it;
}

QString TMagicStringGrid::GetCell(int col, int row) const
{
    const QTableWidgetItem *it = item(row, col);
    // Reading creates no item, so a cell that was never written simply gives an empty text.
    return it ? it->text() : QString();
}

void TMagicStringGrid::SetCell(int col, int row, const QString &text)
{
    cellItem(col, row)->setText(text);
    // Only the row just written can have changed its height.
    if (m_autoFormat)
        FitRowHeight(row);
}

QObject *TMagicStringGrid::Objects(int col, int row) const
{
    return m_objects.value({col, row}).data();
}

void TMagicStringGrid::SetObjects(int col, int row, QObject *object)
{
    // Setting null removes the entry, so the map does not fill up with empty slots.
    if (object)
        m_objects.insert({col, row}, object);
    else
        m_objects.remove({col, row});
    viewport()->update();
}

void TMagicStringGrid::setDefaultFormat(TMgCellFormatSet &slot, TMgCellFormatSet format)
{
    // The format set is changed through the reference. Word wrap and single line alter the
    // measured heights, so all rows are fitted before the repaint.
    slot = format;
    FitAllRowHeights();
    viewport()->update();
}

// Picks the format in a fixed order: the cell's own format object, then the fixed-row format, the
// fixed-column format and the ordinary one. A cell in both a fixed row and a fixed column
// therefore takes the row format. The font is the grid's unless the format object brings its own,
// and callers that need only the flags may pass null.
int TMagicStringGrid::CellTextFlags(int col, int row, QFont *font) const
{
    TMgCellFormatSet format;
    QFont cellFont = this->font();
    // The typeid test below asks for the exact class, so even an object of a class derived from
    // TMgCellFormat falls through to the default formats.
    const QObject *object = Objects(col, row);
    // Only a format object proper counts; anything else in the slot is the caller's own.
    if (object && typeid(*object) == typeid(TMgCellFormat)) {
        const auto *cf = static_cast<const TMgCellFormat *>(object);
        format = cf->Format;
        if (cf->Font)
            cellFont = *cf->Font;
    } else if (row < m_fixedRows) {
        format = m_rowFormat;
    } else if (col < m_fixedCols) {
        format = m_colFormat;
    } else {
        format = m_cellFormat;
    }
    if (font)
        *font = cellFont;
    return FormatFlags(format);
}

void TMagicStringGrid::FitRowHeight(int row)
{
    // While an editor is open the row keeps its height, and closeEditor makes up for it. The range
    // check also covers a current row of -1, which Qt reports when no cell is current.
    if (EditorMode() || row < 0 || row >= rowCount())
        return;
    int bottom = 0;
    for (int c = 0; c < columnCount(); ++c) {
        const QString text = GetCell(c, row);
        if (text.isEmpty())
            continue; // an empty text measures no height
        QFont font;
        const int flags = CellTextFlags(c, row, &font);
        // The rectangle gives the width at which text wraps. Its height of 0 is no limit, because
        // the result grows to the height the text needs.
        const QRect measured = QFontMetrics(font).boundingRect(QRect(0, 0, columnWidth(c), 0), flags, text);
        bottom = std::max(bottom, measured.height());
    }
    // The 4 is the text inset of 2 above and below that the delegate applies: a tallest text of 15
    // pixels gives a row of 19. A row without any text goes back to the default height.
    setRowHeight(row, bottom > 0 ? bottom + 4 : m_defaultRowHeight);
}

void TMagicStringGrid::FitAllRowHeights()
{
    for (int r = 0; r < rowCount(); ++r)
        FitRowHeight(r);
}

// Looks a column number up in the text list m_resizableColumns, where any character that is not a
// digit separates numbers. In "1,12" the comma closes 1 and the added space closes 12, so columns
// 1 and 12 match and column 2 does not.
bool TMagicStringGrid::IsResizableColumn(int col) const
{
    int number = -1;
    for (QChar ch : m_resizableColumns + QLatin1Char(' ')) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            // A value of -1 means that no number has begun, so the first digit starts from 0.
            number = (number < 0 ? 0 : number * 10) + (ch.unicode() - '0');
        } else {
            if (number == col)
                return true;
            number = -1;
        }
    }
    return false;
}

// Scales the resizable columns by one common factor so that all columns together fill the given
// width less 5 pixels. With a width of 405, fixed columns of 100 and resizable ones of 100 and 50,
// 300 pixels are available; the factor is 2 and the columns become 200 and 100.
void TMagicStringGrid::ResizeColumnsTo(int clientWidth)
{
    int resizable = 0;
    int count = 0;
    int fixed = 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (IsResizableColumn(c)) {
            resizable += columnWidth(c);
            ++count;
        } else {
            fixed += columnWidth(c);
        }
    }
    // Nothing can be scaled here, and the division below needs a total above zero.
    if (resizable <= 0)
        return;
    const int available = clientWidth - 5 - fixed;
    // Each resizable column must keep more than 20 pixels on average.
    if (count * 20 >= available)
        return;
    const double factor = double(available) / resizable;
    if (factor == 1.0)
        return;
    // The rows are fitted once to the new widths, not again after every column.
    bool changed = false;
    {
        // Stops the header signal from fitting all rows after each setColumnWidth. The old value
        // returns at the end of this block, however it is left.
        const QScopedValueRollback hold(m_holdRowFits, true);
        for (int c = 0; c < columnCount(); ++c) {
            if (!IsResizableColumn(c))
                continue;
            // Each column is rounded separately, so the sum may miss the available width by a few
            // pixels.
            const int width = int(std::lround(factor * columnWidth(c)));
            // Compared before the width is set, since afterwards the two would be equal.
            changed = changed || width != columnWidth(c);
            setColumnWidth(c, width);
        }
    }
    if (changed)
        FitAllRowHeights();
}

void TMagicStringGrid::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    // Runs after the base class has handled the event. The viewport's width is used because it
    // leaves out a visible vertical scroll bar.
    ResizeColumnsTo(viewport()->width());
}

void TMagicStringGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Read before the base call, because the hint can move the current cell on to the next one,
    // and the edited row is the one to fit.
    const int row = currentRow();
    QTableWidget::closeEditor(editor, hint);
    // The edited text may need more (or less) height once the editor is gone.
    FitRowHeight(row);
}

} // namespace orv::controls
