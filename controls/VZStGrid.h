#pragma once
// A string grid that draws each cell's text with alignment and wrapping chosen per cell,
// per fixed row, per fixed column or for the whole grid, optionally in a font of its own
// per cell; it fits each row's height to its tallest text and can stretch chosen columns
// in proportion when the grid is resized. A cell's own format is a TMgCellFormat put into
// the cell's object slot by the caller, who keeps owning it.

#include <QHash>
#include <QPointer>
#include <QTableWidget>

#include <cstdint>

namespace orv::controls {

// Text-drawing options of a cell; the ordinal is the bit number in a TMgCellFormatSet.
enum TMgCellFormats {
    cfBottom,
    cfCenter,
    cfExtLeading,
    cfLeft,
    cfNoPrefix,
    cfRight,
    cfSingleLine,
    cfTop,
    cfVCenter,
    cfWordWrap,
};

class TMgCellFormatSet {
public:
    TMgCellFormatSet() = default;
    TMgCellFormatSet(std::initializer_list<TMgCellFormats> members)
    {
        for (TMgCellFormats m : members)
            m_bits = std::uint16_t(m_bits | (1u << m));
    }
    bool contains(TMgCellFormats m) const { return m_bits & (1u << m); }
    std::uint16_t bits() const { return m_bits; }
    bool operator==(const TMgCellFormatSet &) const = default;

private:
    std::uint16_t m_bits = 0;
};

// One cell's format. A null font stands for the grid's own font.
class TMgCellFormat : public QObject {
    Q_OBJECT
public:
    TMgCellFormat(TMgCellFormatSet format, int data, const QFont *font)
        : Format(format), Font(font), Data(data) {}

    TMgCellFormatSet Format;
    const QFont *Font = nullptr; // not owned
    int Data = 0;                // kept for the caller; the grid never reads it
};

enum TMgGridOption {
    goEditing = 1 << 0,
    goRowSelect = 1 << 1,
    goDrawFocusSelected = 1 << 2,
};

class TMagicStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TMagicStringGrid(QWidget *parent = nullptr);

    // The text-drawing flags (Qt alignment and text flags) of a set.
    static int FormatFlags(TMgCellFormatSet format);

    int ColCount() const { return columnCount(); }
    void SetColCount(int count);
    int RowCount() const { return rowCount(); }
    void SetRowCount(int count);
    // Fixed rows and columns are the top rows and left columns, drawn in the fixed colour
    // and not selectable.
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int cols);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int height);
    int ColWidths(int col) const { return columnWidth(col); }
    void SetColWidths(int col, int width) { setColumnWidth(col, width); }
    int RowHeights(int row) const { return rowHeight(row); }
    void SetRowHeights(int row, int height) { setRowHeight(row, height); }
    unsigned Options() const { return m_options; }
    void SetOptions(unsigned options);
    // The grid's colour fills the area outside the cells; non-fixed cells always show on
    // the window colour unless goDrawFocusSelected is set.
    QColor Color() const;
    void SetColor(const QColor &color);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor &color);
    // False: the grid draws no cell text at all (the form paints).
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on);

    QString GetCell(int col, int row) const;
    // Sets the text; with AutoFormat the row's height is fitted.
    void SetCell(int col, int row, const QString &text);
    QObject *Objects(int col, int row) const;
    void SetObjects(int col, int row, QObject *object);

    TMgCellFormatSet DefaultCellFormat() const { return m_cellFormat; }
    void SetDefaultCellFormat(TMgCellFormatSet format) { setDefaultFormat(m_cellFormat, format); }
    TMgCellFormatSet DefaultRowFormat() const { return m_rowFormat; }
    void SetDefaultRowFormat(TMgCellFormatSet format) { setDefaultFormat(m_rowFormat, format); }
    TMgCellFormatSet DefaultColFormat() const { return m_colFormat; }
    void SetDefaultColFormat(TMgCellFormatSet format) { setDefaultFormat(m_colFormat, format); }
    // Column numbers: every run of digits is one column index, anything else separates.
    QString ResizableColumns() const { return m_resizableColumns; }
    void SetResizableColumns(const QString &columns) { m_resizableColumns = columns; }
    bool AutoFormat() const { return m_autoFormat; }
    void SetAutoFormat(bool on) { m_autoFormat = on; }

    // The cell's drawing flags; `font` (when given) receives the font the cell draws with.
    int CellTextFlags(int col, int row, QFont *font = nullptr) const;
    void FitRowHeight(int row);
    void FitAllRowHeights();
    bool IsResizableColumn(int col) const;
    // Stretches the resizable columns over what the other columns leave of the width.
    void ResizeColumnsTo(int clientWidth);
    bool EditorMode() const { return state() == QAbstractItemView::EditingState; }
    bool IsFixedCell(int col, int row) const { return col < m_fixedCols || row < m_fixedRows; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QTableWidgetItem *cellItem(int col, int row);
    // Stores a default format, then fits every row.
    void setDefaultFormat(TMgCellFormatSet &slot, TMgCellFormatSet format);
    void applyFlags();

    TMgCellFormatSet m_cellFormat, m_rowFormat, m_colFormat;
    QString m_resizableColumns;
    bool m_autoFormat = false;
    bool m_defaultDrawing = true;
    bool m_holdRowFits = false; // while ResizeColumnsTo sets several widths
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_defaultRowHeight = 24;
    unsigned m_options = 0;
    QColor m_fixedColor;
    QHash<QPair<int, int>, QPointer<QObject>> m_objects;
};

} // namespace orv::controls
