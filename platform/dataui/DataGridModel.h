#pragma once
// A table model over the dataset of a data source, for grids and drop-down lists. It
// reads only the rows that a view asks for, in blocks, through the dataset's positional
// reading (DataSet::recordsAt), so a grid on a large table opens and scrolls without
// loading the table. The current row is the dataset's: a view that moves its current row
// moves the dataset (through a bookmark, so the dataset's scroll events run), and the
// model tells the view when the dataset moved. The rows of a multi-selection are kept as
// bookmarks, so they survive refreshes and changes of order.

#include "platform/dataui/DataSource.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <deque>

namespace orv::dataui {

// One column of a grid. Empty or default members take the field's own setting.
struct GridColumn {
    QString fieldName;
    QString title;                // empty: the field's display label
    int width = -1;               // in characters; -1: the field's display width
    Qt::Alignment alignment = {}; // none: the field's
    QString displayFormat;        // empty: the field's
    bool readOnly = false;
    bool checkBox = false;        // a Logical field shown (and edited) as a check box
};

// A column of a field with a title and a width in characters.
inline GridColumn makeColumn(const QString &fieldName, const QString &title, int width)
{
    GridColumn column;
    column.fieldName = fieldName;
    column.title = title;
    column.width = width;
    return column;
}

// What a screen saves of a grid: the columns in their order, with their widths.
struct GridColumnLayout {
    QString fieldName;
    int width = -1; // characters
    bool operator==(const GridColumnLayout &) const = default;
};

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The field's raw value (a null QVariant for a blank field).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit DataGridModel(QObject *parent = nullptr);
    ~DataGridModel() override;

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    db::DataSet *dataSet() const;

    // ---- columns ----
    // Without columns of its own the model shows every visible field in field-list order.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_shown; }
    int columnOfField(const QString &fieldName) const; // ignoring case; -1 when not shown
    QString columnFieldName(int column) const;
    db::Field *columnField(int column) const;           // null while the dataset is closed
    int columnWidth(int column) const;                  // characters
    Qt::Alignment columnAlignment(int column) const;
    void setColumnWidth(int column, int width);
    void moveColumn(int from, int to);
    QList<GridColumnLayout> columnLayout() const;
    // Puts the named columns first, in the given order and with the given widths; the
    // others follow in their present order. Unknown names are ignored.
    void setColumnLayout(const QList<GridColumnLayout> &layout);

    // A read-only grid edits nothing in place.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool isColumnEditable(int column) const;

    // ---- rows ----
    // The dataset's current row as a grid row; -1 when there is none.
    int currentRow() const;
    // Moves the dataset to the row (posting a pending change first, as every move does).
    void setCurrentRow(int row);
    // The row of a record being inserted (shown before the row it was inserted at), or -1.
    int insertRow() const;
    QVariant value(int row, const QString &fieldName) const;
    db::Bookmark bookmarkOfRow(int row) const;
    int rowOfBookmark(const db::Bookmark &bookmark) const;
    // Records read from the dataset so far (for tests and measurements).
    qint64 recordsRead() const { return m_recordsRead; }

    // ---- order: by an index on a column's field ----
    // Switches the dataset to the first index whose first field is the column's field;
    // false when there is none (the order stays).
    bool sortByColumn(int column);
    bool sortByField(const QString &fieldName);
    // The column of the active index's first field (the sort mark), or -1.
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // ---- multi-selection ----
    void selectRow(int row, bool select = true);
    void toggleRow(int row);
    void selectRange(int from, int to); // adds the rows between both, inclusive
    void clearSelection();
    bool isRowSelected(int row) const;
    int selectedCount() const { return int(m_selected.size()); }
    // The selected rows in the grid's order.
    QList<db::Bookmark> selectedBookmarks() const;

    // ---- footer ----
    void setFooterText(const QString &fieldName, const QString &text);
    QString footerText(int column) const;

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Edits the current row's field; moves the dataset to the row and into edit first.
    // Values the field refuses throw.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The dataset moved to another row (or the current row moved in the order).
    void currentRowChanged(int row);
    void selectionChanged();
    void footerChanged();

private:
    struct ColumnInfo {
        db::Field *field = nullptr;
        int slot = -1; // index in a record read by recordsAt
    };
    struct Block {
        int first = 0;
        std::vector<db::Record> rows;
    };
    // Where a grid row's values come from.
    struct RowSource {
        bool live = false; // the current record, read through the fields
        int position = -1; // else a position of the dataset's order (-1: no row)
    };

    void connectSource();
    void refresh();
    void reset();
    void onScrolled();
    void onRecordChanged(db::Field *field);
    QList<GridColumn> wantedColumns() const;
    void resolveColumns();
    int countRows() const;
    int currentPosition() const;
    RowSource sourceOf(int row) const;
    QVariant valueAt(int row, int column) const;
    const db::Record *storedRecord(int position) const;
    void pruneSelection();
    void emitCurrent(bool force);
    bool active() const;

    QPointer<DataSource> m_source;
    DataSourceConnection m_connection;
    QList<GridColumn> m_columns; // the screen's own; empty: the fields'
    QList<GridColumn> m_shown;   // what is shown
    std::vector<ColumnInfo> m_info;
    bool m_readOnly = false;
    int m_rowCount = 0;
    int m_lastCurrent = -1;
    mutable std::deque<Block> m_blocks; // most recently used first
    mutable qint64 m_recordsRead = 0;
    QSet<db::RowId> m_selected;
    QHash<QString, QString> m_footer; // by lower-case field name
};

} // namespace orv::dataui
