#pragma once
// A data-aware grid: a table view on a DataGridModel. Its current row is the dataset's
// current row; a click on a title can switch the dataset to an index on that column (the
// sorted column carries the header's sort mark); a multi-selection grid keeps its rows as
// bookmarks in the model; a screen can colour cells through a hook; column order and
// widths (in characters) can be saved and restored through the model's column layout.
// DataGridFooter is the footer row a screen places under a grid that has one.

#include "platform/dataui/DataGridModel.h"

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QTreeView;

namespace orv::dataui {

// What the cell-colour hook is told about a cell.
struct GridCell {
    int row = -1;
    int column = -1;
    int visibleRow = -1;         // the row's place among the visible rows, 0 at the top
    bool selected = false;       // see DataGrid::isCellSelected
    db::Field *field = nullptr;  // the column's field (null while the dataset is closed)
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    // Sets the colours (and font) of a cell; they start as the grid's normal or selected
    // colours.
    using CellColorHook = std::function<void(const GridCell &cell, QColor &text, QColor &background, QFont &font)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    DataGridModel *gridModel() const { return m_model; }
    DataSource *dataSource() const { return m_model->dataSource(); }
    // Set the source here rather than on the model: the grid then writes a cell being
    // edited before the dataset posts or moves.
    void setDataSource(DataSource *source);
    void setColumns(const QList<GridColumn> &columns) { m_model->setColumns(columns); }

    // A read-only grid edits nothing in place.
    bool readOnly() const { return m_model->readOnly(); }
    void setReadOnly(bool readOnly);
    // Whole-row selection: the current row is shown selected across all its cells.
    bool rowSelect() const { return m_rowSelect; }
    void setRowSelect(bool rowSelect);
    // Multi-selection: a click selects one row and clears the others, Shift extends the
    // selection from the last clicked row, Ctrl adds or removes one row.
    bool multiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool multiSelect);
    // A click on a title orders the rows by an index on that column (the default). A
    // screen with its own rules switches this off and handles titleClicked.
    bool titleClickSorts() const { return m_titleClickSorts; }
    void setTitleClickSorts(bool sorts) { m_titleClickSorts = sorts; }
    // Row height as a percentage of the font height.
    void setRowHeightPercent(int percent);
    // The row indicator column (current row and insert row marks).
    void setShowIndicator(bool show);

    void setCellColorHook(CellColorHook hook);
    // A cell counts as selected when, with two or more rows selected, its row is one of
    // them, and otherwise when it is the current cell (the current row with row select).
    bool isCellSelected(const QModelIndex &index) const;
    // The first visible row.
    int topRow() const;
    // Pixel width of a column of `characters` characters, and back.
    int pixelsForWidth(int characters) const;
    int widthForPixels(int pixels) const;
    // The width in characters that shows `title` whole in a column title, with room for
    // the sort mark.
    int widthForTitle(const QString &title) const;

    // No search by typing: it would read every row of a large table.
    void keyboardSearch(const QString &search) override { Q_UNUSED(search); }

signals:
    void titleClicked(int column, const QString &fieldName);
    void columnMoved(int from, int to);
    void columnWidthChanged(int column);
    void topRowChanged();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void followDataSet(int row);
    void applyColumnWidths();
    void updateSortMark();
    void onSectionClicked(int section);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void onSectionResized(int logical, int oldSize, int newSize);

    DataGridModel *m_model;
    CellColorHook m_colorHook;
    bool m_rowSelect = false;
    bool m_multiSelect = false;
    bool m_titleClickSorts = true;
    bool m_following = false;   // moving the view's current row to the dataset's
    bool m_moving = false;      // moving the dataset to the view's current row
    bool m_applyingWidths = false;
    int m_anchor = -1;          // the row a Shift-extension starts from
    int m_lastTop = -1;
    QMetaObject::Connection m_sourceConnection, m_browseConnection;

    friend class DataGridDelegate;
};

// The footer row of a grid: the model's footer texts under their columns.
class DataGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit DataGridFooter(DataGrid *grid, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
};

// Widens each column of a tree or table that is narrower than its heading (at the
// header's font), for views whose columns are given fixed widths in pixels.
void widenColumnsToHeadings(QTreeView *view);

} // namespace orv::dataui
