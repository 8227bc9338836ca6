/*
 * Shows a dataset as a Qt table and turns grid rows into dataset positions on demand. The source's
 * state and data signals run refresh(), which falls back to reset() when the set of columns
 * differs; moves run emitCurrent(). A cell read goes from data() through valueAt() to sourceOf(),
 * which picks either the live field or a record cached by storedRecord(). An edit in setData()
 * first moves the dataset to the row, then puts the source into edit, then writes the field.
 * m_info runs parallel to m_shown, so a new m_shown needs resolveColumns() before cells are read.
 */
#include "platform/dataui/DataGridModel.h"

#include "platform/db/Field.h"

namespace orv::dataui {

using db::Bookmark;
using db::DataSetState;
using db::Field;

namespace {

// Rows read from the dataset at a time, and how many such blocks are kept: a screenful
// and its neighbours, so that scrolling back and forth does not read again.
constexpr int kBlockRows = 64;
// With 64 rows to a block this keeps up to 1024 records; storedRecord() drops the least recently
// used block beyond that.
constexpr size_t kKeptBlocks = 16;

// The names are lowered so that refresh() compares column lists without regard to case. Order
// counts: the same fields in another order give a different list.
QStringList namesOf(const QList<GridColumn> &columns)
{
    QStringList out;
    for (const GridColumn &c : columns)
        out << c.fieldName.toLower();
    return out;
}

} // namespace

DataGridModel::DataGridModel(QObject *parent) : QAbstractTableModel(parent) {}

DataGridModel::~DataGridModel() = default;

db::DataSet *DataGridModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

bool DataGridModel::active() const
{
    return m_source && m_source->active();
}

// The selection holds row ids of the old dataset, which mean nothing in the new one, so it is
// cleared before reset() builds the rows. m_source must be set before connectSource(), which reads
// it; a null source simply leaves the model without rows.
void DataGridModel::setDataSource(DataSource *source)
{
    if (source == m_source)
        return;
    m_source = source;
    m_selected.clear();
    connectSource();
    reset();
}

void DataGridModel::connectSource()
{
    // State changes, data changes and the end of the source share the first handler. The empty
    // last one means that the grid holds no typed text of its own to write back before a post.
    m_connection.connect(m_source, this,
                         {[this] { refresh(); }, [this] { onScrolled(); },
                          [this](Field *field) { onRecordChanged(field); }, {}});
}

// ---------------------------------------------------------------- columns

QList<GridColumn> DataGridModel::wantedColumns() const
{
    if (!m_columns.isEmpty())
        return m_columns;
    if (!active())
        return m_shown; // a closed dataset keeps its columns until it opens again
    QList<GridColumn> out;
    for (Field *f : dataSet()->fieldList())
        if (f->visible()) {
            GridColumn c;
            c.fieldName = f->fieldName();
            out << c;
        }
    return out;
}

// Starts from blank entries, so no field pointer of an earlier opening survives. A column whose
// field is not found keeps a null field and shows blank cells, but stays in place so that column
// numbers still match m_shown.
void DataGridModel::resolveColumns()
{
    m_info.assign(size_t(m_shown.size()), ColumnInfo{});
    if (!active())
        return;
    db::DataSet *ds = dataSet();
    const int dataFields = ds->definition().fields.size();
    for (int i = 0; i < m_shown.size(); ++i) {
        Field *f = ds->findField(m_shown[i].fieldName);
        if (!f)
            continue;
        m_info[size_t(i)].field = f;
        // A record holds the data fields first and the other kinds after them. With 5 data fields,
        // a data field of slot 2 is read at index 2, and a field of another kind with slot 1 at
        // index 6.
        m_info[size_t(i)].slot = f->kind() == db::FieldKind::Data ? f->slot() : dataFields + f->slot();
    }
}

void DataGridModel::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    reset();
}

int DataGridModel::columnOfField(const QString &fieldName) const
{
    for (int i = 0; i < m_shown.size(); ++i)
        if (m_shown[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DataGridModel::columnFieldName(int column) const
{
    return column >= 0 && column < m_shown.size() ? m_shown[column].fieldName : QString();
}

Field *DataGridModel::columnField(int column) const
{
    return column >= 0 && size_t(column) < m_info.size() ? m_info[size_t(column)].field : nullptr;
}

// The column's own width comes first, then the field's, and 10 characters when the dataset is
// closed or has no such field. A column number out of range gives 0.
int DataGridModel::columnWidth(int column) const
{
    if (column < 0 || column >= m_shown.size())
        return 0;
    if (m_shown[column].width >= 0)
        return m_shown[column].width;
    const Field *f = columnField(column);
    return f ? f->displayWidth() : 10;
}

Qt::Alignment DataGridModel::columnAlignment(int column) const
{
    if (column < 0 || column >= m_shown.size())
        return Qt::AlignLeft | Qt::AlignVCenter;
    const Field *f = columnField(column);
    Qt::Alignment a = m_shown[column].alignment ? m_shown[column].alignment : (f ? f->alignment() : Qt::AlignLeft);
    // A column or field may name just a horizontal alignment; the vertical centre is then added,
    // while a vertical flag that was given is kept.
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignVCenter;
    return a;
}

void DataGridModel::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_shown.size() || columnWidth(column) == width)
        return;
    // The automatic columns become the model's own here, since m_columns would otherwise be empty
    // and could not be indexed. From then on wantedColumns() returns this fixed list and no longer
    // follows the visibility of the fields.
    if (m_columns.isEmpty())
        m_columns = m_shown;
    // Both lists get the width: m_columns so that the next reset() keeps it, m_shown so that it
    // applies now without a reset.
    m_columns[column].width = width;
    m_shown[column].width = width;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataGridModel::moveColumn(int from, int to)
{
    if (from < 0 || from >= m_shown.size() || to < 0 || to >= m_shown.size() || from == to)
        return;
    if (m_columns.isEmpty())
        m_columns = m_shown;
    m_columns.move(from, to);
    reset();
}

// Saves the widths in effect, not the stored -1: a column that follows a field 12 characters wide
// is saved as 12, and restoring that layout then fixes it at 12.
QList<GridColumnLayout> DataGridModel::columnLayout() const
{
    QList<GridColumnLayout> out;
    for (int i = 0; i < m_shown.size(); ++i)
        out << GridColumnLayout{m_shown[i].fieldName, columnWidth(i)};
    return out;
}

// Each layout entry takes its column out of rest, so what remains there keeps its order and is
// appended. With A, B, C shown and a layout of C (20), X, A (-1), the result is C, A, B: C becomes
// 20 wide, A keeps its width and X matches nothing.
void DataGridModel::setColumnLayout(const QList<GridColumnLayout> &layout)
{
    QList<GridColumn> rest = m_shown;
    QList<GridColumn> ordered;
    for (const GridColumnLayout &l : layout) {
        for (int i = 0; i < rest.size(); ++i) {
            if (rest[i].fieldName.compare(l.fieldName, Qt::CaseInsensitive) != 0)
                continue;
            GridColumn c = rest.takeAt(i);
            if (l.width >= 0)
                c.width = l.width;
            ordered << c;
            // Taking the column out shifted the indexes of rest, so the inner loop ends here.
            break;
        }
    }
    m_columns = ordered + rest;
    reset();
}

void DataGridModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

// The column's rules come first, then the field's: just data fields that are neither read-only nor
// autoincrement can be edited. flags() and setData() both ask here, so a cell offered for editing
// follows the same rule as the write.
bool DataGridModel::isColumnEditable(int column) const
{
    if (m_readOnly || column < 0 || column >= m_shown.size() || m_shown[column].readOnly)
        return false;
    const Field *f = columnField(column);
    if (!f || f->kind() != db::FieldKind::Data || f->readOnly() || f->dataType() == db::FieldType::Autoinc)
        return false;
    // Mirrors DataSource::edit(): with automatic editing off, a cell opens for editing just while
    // the dataset is already in Edit or Insert. The source is not null here, because a field was
    // found above.
    return m_source->canModify() && (m_source->autoEdit() || m_source->editing());
}

// ---------------------------------------------------------------- refreshing

int DataGridModel::countRows() const
{
    if (!active())
        return 0;
    try {
        const int n = dataSet()->recordCount();
        return dataSet()->state() == DataSetState::Insert ? n + 1 : n;
    } catch (const std::exception &) {
        return 0;
    }
}

// Rebuilds everything when columns or the source change; views drop their indexes and per-model
// state in the process. The columns are chosen before resolveColumns() looks up their fields, and
// the cache is emptied because its records belong to the former content.
void DataGridModel::reset()
{
    beginResetModel();
    m_shown = wantedColumns();
    resolveColumns();
    m_blocks.clear();
    m_rowCount = countRows();
    endResetModel();
    // These two read the new row count and send signals of their own, so they run after the model
    // is consistent again. The forced call reports the current row even if its number is the same,
    // since a view forgets its current index in a reset.
    pruneSelection();
    emitCurrent(true);
}

// Runs for any change of state or data. The fields are looked up again even if their names are
// unchanged, because reopening a dataset may have replaced the field objects.
void DataGridModel::refresh()
{
    if (namesOf(wantedColumns()) != namesOf(m_shown)) {
        reset();
        return;
    }
    resolveColumns();
    m_blocks.clear();
    // Only the number of rows is adjusted, so that views keep their column sizes and
    // scroll position; every shown row is then read again.
    const int count = countRows();
    if (count < m_rowCount) {
        // Rows are taken off or added at the end, whichever record really went or came: from 10 to
        // 7 rows removes 7 to 9, from 10 to 12 inserts 10 and 11. The dataChanged below then
        // corrects the contents. m_rowCount must change between the begin and end calls, as Qt
        // requires.
        beginRemoveRows(QModelIndex(), count, m_rowCount - 1);
        m_rowCount = count;
        endRemoveRows();
    } else if (count > m_rowCount) {
        beginInsertRows(QModelIndex(), m_rowCount, count - 1);
        m_rowCount = count;
        endInsertRows();
    }
    pruneSelection();
    if (m_rowCount > 0 && !m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_shown.size()) - 1));
    // The current row's indicator may have changed its mark (inserting).
    if (const int row = currentRow(); row >= 0 && row < m_rowCount)
        emit headerDataChanged(Qt::Vertical, row, row);
    if (!m_shown.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_shown.size()) - 1);
    emitCurrent(false);
}

void DataGridModel::onScrolled()
{
    emitCurrent(false);
}

// The whole row is announced, not just the field's cell, so that other columns that depend on the
// field are read again too. The cache can stay, because sourceOf() reads the current row live.
void DataGridModel::onRecordChanged(Field *field)
{
    Q_UNUSED(field);
    const int row = currentRow();
    if (row >= 0 && row < m_rowCount && !m_shown.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_shown.size()) - 1));
}

// Without force it does nothing when the row number is unchanged, so repeated refreshes do not
// send currentRowChanged for nothing.
void DataGridModel::emitCurrent(bool force)
{
    const int row = currentRow();
    if (!force && row == m_lastCurrent)
        return;
    const int old = m_lastCurrent;
    // Stored before the signals go out, so that a handler that leads back here finds the new row
    // and does not send it twice.
    m_lastCurrent = row;
    // The row indicator moves.
    for (int r : {old, row})
        if (r >= 0 && r < m_rowCount)
            emit headerDataChanged(Qt::Vertical, r, r);
    emit currentRowChanged(row);
}

// ---------------------------------------------------------------- rows

int DataGridModel::currentPosition() const
{
    try {
        // recNo() counts from 1 and grid rows from 0, so record 1 is row 0, and a number of 0
        // becomes -1, no row.
        return dataSet()->recNo() - 1;
    } catch (const std::exception &) {
        return -1;
    }
}

int DataGridModel::insertRow() const
{
    if (!active() || dataSet()->state() != DataSetState::Insert)
        return -1;
    // In an empty dataset the position may be -1; the new record is then shown as row 0.
    return std::max(currentPosition(), 0);
}

int DataGridModel::currentRow() const
{
    if (!active())
        return -1;
    const int ins = insertRow();
    return ins >= 0 ? ins : currentPosition();
}

// Maps a grid row to the stored order, allowing for the extra row of an insert. With the insert at
// row 3, row 2 reads position 2, row 3 is live with no position, and row 4 reads position 3.
// Outside an insert the current row is live as well, so unposted changes show in the grid.
DataGridModel::RowSource DataGridModel::sourceOf(int row) const
{
    if (!active() || row < 0)
        return {};
    const int ins = insertRow();
    if (ins >= 0) {
        if (row == ins)
            return {true, -1};
        return {false, row < ins ? row : row - 1};
    }
    if (row == currentPosition())
        return {true, row};
    return {false, row};
}

// Expects a position of 0 or more. Blocks start at multiples of 64: position 130 lies in the block
// from 128, at index 2. The returned pointer aims into the cache and holds until that block is
// dropped or the cache cleared, so callers copy the value at once.
const db::Record *DataGridModel::storedRecord(int position) const
{
    const int first = position - position % kBlockRows;
    auto it = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const Block &b) { return b.first == first; });
    if (it == m_blocks.end()) {
        Block block;
        block.first = first;
        try {
            block.rows = dataSet()->recordsAt(first, kBlockRows);
        } catch (const std::exception &) {
            return nullptr; // a failing read shows blank cells; the next refresh tries again
        }
        m_recordsRead += qint64(block.rows.size());
        m_blocks.push_front(std::move(block));
        if (m_blocks.size() > kKeptBlocks)
            m_blocks.pop_back();
    } else if (it != m_blocks.begin()) {
        // The block is moved out before the erase, which invalidates the iterator, and then goes
        // to the front, where the lookup below expects it.
        Block block = std::move(*it);
        m_blocks.erase(it);
        m_blocks.push_front(std::move(block));
    }
    const Block &b = m_blocks.front();
    const size_t i = size_t(position - first);
    // The last block may be short, and a position past the end has no record.
    return i < b.rows.size() ? &b.rows[i] : nullptr;
}

// Checks that the column has a field before reading, since a closed dataset leaves blank entries
// in m_info. A field that throws while the live row is read gives a blank cell.
QVariant DataGridModel::valueAt(int row, int column) const
{
    if (column < 0 || size_t(column) >= m_info.size() || !m_info[size_t(column)].field)
        return QVariant();
    const ColumnInfo &info = m_info[size_t(column)];
    const RowSource src = sourceOf(row);
    if (src.live) {
        try {
            return info.field->value();
        } catch (const std::exception &) {
            return QVariant();
        }
    }
    if (src.position < 0)
        return QVariant();
    const db::Record *rec = storedRecord(src.position);
    return rec && size_t(info.slot) < rec->size() ? (*rec)[size_t(info.slot)] : QVariant();
}

QVariant DataGridModel::value(int row, const QString &fieldName) const
{
    const int column = columnOfField(fieldName);
    if (column >= 0)
        return valueAt(row, column);
    // A field that is not shown: read it the same way.
    if (!active())
        return QVariant();
    Field *f = dataSet()->findField(fieldName);
    if (!f)
        return QVariant();
    const RowSource src = sourceOf(row);
    if (src.live)
        return f->value();
    const db::Record *rec = src.position >= 0 ? storedRecord(src.position) : nullptr;
    const size_t slot = size_t(f->kind() == db::FieldKind::Data ? f->slot()
                                                                  : dataSet()->definition().fields.size() + f->slot());
    return rec && slot < rec->size() ? (*rec)[slot] : QVariant();
}

// The record being inserted has no stored position and so gets an empty bookmark, which keeps it
// out of the selection. For the current row the dataset's own bookmark is taken without a
// positional read.
Bookmark DataGridModel::bookmarkOfRow(int row) const
{
    const RowSource src = sourceOf(row);
    if (src.live)
        return src.position >= 0 ? dataSet()->bookmark() : Bookmark{};
    if (src.position < 0)
        return Bookmark{};
    try {
        return dataSet()->bookmarkAt(src.position);
    } catch (const std::exception &) {
        return Bookmark{};
    }
}

// Goes through the rows one by one and asks the dataset for a bookmark at each, so the cost grows
// with the table.
int DataGridModel::rowOfBookmark(const Bookmark &bookmark) const
{
    if (!bookmark.isValid())
        return -1;
    for (int row = 0; row < m_rowCount; ++row)
        if (bookmarkOfRow(row) == bookmark)
            return row;
    return -1;
}

void DataGridModel::setCurrentRow(int row)
{
    if (!active() || row == currentRow())
        return;
    const RowSource src = sourceOf(row);
    if (src.live || src.position < 0)
        return;
    db::DataSet *ds = dataSet();
    // Taken before the post below, because posting can end an insert or reorder records, after
    // which the row number may point to another record.
    const Bookmark target = ds->bookmarkAt(src.position);
    if (!target.isValid())
        return;
    // A pending change is posted first; the row may then have left the view.
    ds->checkBrowseMode();
    if (ds->bookmarkValid(target))
        ds->gotoBookmark(target);
}

// ---------------------------------------------------------------- order

bool DataGridModel::sortByColumn(int column)
{
    return sortByField(columnFieldName(column));
}

// Takes the first index that begins with the field, in the order of the definition; one where it
// comes second does not count. The primary index is chosen by an empty name.
bool DataGridModel::sortByField(const QString &fieldName)
{
    if (!active() || fieldName.isEmpty())
        return false;
    db::DataSet *ds = dataSet();
    for (const db::IndexDef &index : ds->definition().indexes) {
        if (index.fields.isEmpty() || index.fields.first().compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        ds->setIndexName(index.primary ? QString() : index.name);
        return true;
    }
    return false;
}

int DataGridModel::sortColumn() const
{
    if (!active())
        return -1;
    const QStringList fields = dataSet()->indexFieldNames();
    return fields.isEmpty() ? -1 : columnOfField(fields.first());
}

Qt::SortOrder DataGridModel::sortOrder() const
{
    if (!active())
        return Qt::AscendingOrder;
    const db::IndexDef *index = dataSet()->definition().index(dataSet()->indexName());
    const QStringList fields = dataSet()->indexFieldNames();
    // The index's direction applies just when the dataset's order really begins with the index's
    // first field; in other cases, and without an index, the order counts as ascending.
    const bool descending = index && index->descending && !fields.isEmpty() && !index->fields.isEmpty()
                            && index->fields.first().compare(fields.first(), Qt::CaseInsensitive) == 0;
    return descending ? Qt::DescendingOrder : Qt::AscendingOrder;
}

// ---------------------------------------------------------------- selection

void DataGridModel::selectRow(int row, bool select)
{
    const Bookmark b = bookmarkOfRow(row);
    if (!b.isValid())
        return;
    const bool changed = select ? !m_selected.contains(b.row) : m_selected.contains(b.row);
    if (!changed)
        return;
    if (select)
        m_selected.insert(b.row);
    else
        m_selected.remove(b.row);
    emit selectionChanged();
}

void DataGridModel::toggleRow(int row)
{
    selectRow(row, !isRowSelected(row));
}

void DataGridModel::selectRange(int from, int to)
{
    const qsizetype before = m_selected.size();
    // The ends may come in either order and are cut to the existing rows: from 7 to 3 in a grid of
    // 6 rows selects 3, 4 and 5. One signal follows for the whole range.
    for (int row = std::max(0, std::min(from, to)); row <= std::min(std::max(from, to), m_rowCount - 1); ++row) {
        const Bookmark b = bookmarkOfRow(row);
        if (b.isValid())
            m_selected.insert(b.row);
    }
    if (m_selected.size() != before)
        emit selectionChanged();
}

void DataGridModel::clearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    emit selectionChanged();
}

bool DataGridModel::isRowSelected(int row) const
{
    return !m_selected.isEmpty() && m_selected.contains(bookmarkOfRow(row).row);
}

// m_selected is an unordered set, so the rows are walked to get the grid's order; the walk stops
// once as many are found as are selected.
QList<Bookmark> DataGridModel::selectedBookmarks() const
{
    QList<Bookmark> out;
    if (m_selected.isEmpty())
        return out;
    for (int row = 0; row < m_rowCount && out.size() < m_selected.size(); ++row) {
        const Bookmark b = bookmarkOfRow(row);
        if (m_selected.contains(b.row))
            out << b;
    }
    return out;
}

// Keeps the ids still found among the rows. When all are found early the walk stops and nothing is
// signalled.
void DataGridModel::pruneSelection()
{
    // Rows that left the dataset (deleted, filtered out) leave the selection.
    if (m_selected.isEmpty())
        return;
    QSet<db::RowId> kept;
    for (int row = 0; row < m_rowCount && kept.size() < m_selected.size(); ++row) {
        const Bookmark b = bookmarkOfRow(row);
        if (m_selected.contains(b.row))
            kept.insert(b.row);
    }
    if (kept.size() != m_selected.size()) {
        m_selected = kept;
        emit selectionChanged();
    }
}

// ---------------------------------------------------------------- footer

void DataGridModel::setFooterText(const QString &fieldName, const QString &text)
{
    m_footer.insert(fieldName.toLower(), text);
    emit footerChanged();
}

QString DataGridModel::footerText(int column) const
{
    return m_footer.value(columnFieldName(column).toLower());
}

// ---------------------------------------------------------------- item model

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

// Cells without a field stay blank. A check box column gives no display text, as its value goes
// out through CheckStateRole, where a blank field counts as unchecked.
QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || !active())
        return QVariant();
    const int column = index.column();
    const Field *f = columnField(column);
    if (!f)
        return QVariant();
    const GridColumn &c = m_shown[column];
    switch (role) {
    case Qt::DisplayRole:
        if (c.checkBox)
            return QVariant();
        return db::formatDisplayText(valueAt(index.row(), column), f->dataType(),
                                     c.displayFormat.isEmpty() ? f->displayFormat() : c.displayFormat);
    case Qt::EditRole:
        return db::valueToString(valueAt(index.row(), column), f->dataType());
    case ValueRole:
        return valueAt(index.row(), column);
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return QVariant();
        return valueAt(index.row(), column).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int(columnAlignment(column));
    default:
        return QVariant();
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical) {
        // The row indicator: the current row, or the row being inserted.
        if (section == insertRow())
            return QStringLiteral("*");
        return section == currentRow() ? QString(QChar(0x25B6)) : QString();
    }
    if (section < 0 || section >= m_shown.size())
        return QVariant();
    if (!m_shown[section].title.isEmpty())
        return m_shown[section].title;
    const Field *f = columnField(section);
    return f ? f->displayLabel() : m_shown[section].fieldName;
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isColumnEditable(index.column()))
        f |= m_shown[index.column()].checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

// Edits go to the dataset's current record, so the row is made current first. A check box column
// takes a check state or a raw value, any other column a text or a raw value.
bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !isColumnEditable(index.column()))
        return false;
    const bool checkBox = m_shown[index.column()].checkBox;
    if (checkBox ? role != Qt::CheckStateRole && role != ValueRole : role != Qt::EditRole && role != ValueRole)
        return false;
    if (index.row() != currentRow()) {
        setCurrentRow(index.row());
        // The move can fail, for instance when posting the pending change removed the target from
        // the view; writing then would change the wrong record.
        if (index.row() != currentRow())
            return false;
    }
    if (!m_source->edit())
        return false;
    // Looked up only now, as the move and the switch to edit may have run refresh().
    Field *f = dataSet()->findField(m_shown[index.column()].fieldName);
    if (!f)
        return false;
    if (role == Qt::CheckStateRole)
        f->setAsBoolean(value.toInt() == Qt::Checked);
    else if (role == Qt::EditRole)
        f->setAsString(value.toString());
    else
        f->setValue(value);
    return true;
}

} // namespace orv::dataui
