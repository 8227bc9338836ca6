/*
 * Stores rows in memory under ids, in a natural order, and answers selections, nearest-key
 * searches and uniqueness checks over them. A selection walks the natural order, keeps the rows
 * that pass the range and the filter, and sorts them stably, so equal keys stay in natural order.
 * Sorting, ranges and key checks share one order of values, in which blanks come first and a
 * descending part is turned round. For adding many rows there is an ordered set of pointers to
 * stored records, which holds only while those records are neither changed nor removed.
 */
#include "platform/db/MemoryDataSet.h"

#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FilterExpr.h"

#include <algorithm>

namespace orv::db {

namespace {

template <class T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The first part that differs decides. Negating c turns a descending part round, blanks included,
// so there they come last.
int compareKeys(const Record &a, const Record &b, const std::vector<KeyPart> &keys, const TableDef &def)
{
    for (const KeyPart &k : keys) {
        int c = compareFieldValues(a[size_t(k.field)], b[size_t(k.field)], def.fields[k.field].type, k.caseInsensitive);
        if (k.descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

// The record's key (the first values.size() parts) against `values`, in key order.
int compareWithValues(const Record &rec, const std::vector<KeyPart> &keys, const QVariantList &values,
                      const TableDef &def)
{
    // Fewer values than key parts compare only the leading parts: with the key Name;Zip and the
    // single value Smith, n is 1 and each Smith counts as equal whatever its Zip. With no values
    // the answer is 0.
    const size_t n = std::min(keys.size(), size_t(values.size()));
    for (size_t i = 0; i < n; ++i) {
        const KeyPart &k = keys[i];
        const FieldDef &d = def.fields[k.field];
        const QVariant v = convertValue(values[int(i)], d.type, d.size, d.name);
        int c = compareFieldValues(rec[size_t(k.field)], v, d.type, k.caseInsensitive);
        if (k.descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

// One part of a row's sort key, read from the record once before sorting: a sort then
// compares these side by side instead of finding each record again and converting its
// values at every comparison (for wide rows each visit of a record is a cache miss).
// What is read is what compareFieldValues compares, so both give the same order.
struct SortValue {
    bool null = true;
    qint64 integer = 0; // integers, logicals and a date's day number
    double real = 0;
    qsizetype textAt = 0, textSize = 0; // a text, in the sort's text buffer
    const QVariant *value = nullptr;   // the other types, compared as they are
};

enum class SortKind { Text, Integer, Real, Date, Variant };

// Must agree with the switch in compareFieldValues, or rows would be sorted in one order and
// searched in another. Logical and the integer types fall to the default.
SortKind sortKind(FieldType type)
{
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo: return SortKind::Text;
    case FieldType::Number:
    case FieldType::Money: return SortKind::Real;
    case FieldType::Date: return SortKind::Date;
    case FieldType::Time:
    case FieldType::Timestamp:
    case FieldType::Binary: return SortKind::Variant;
    default: return SortKind::Integer;
    }
}

// The sort keys of a set of rows. The texts are copied into one buffer, so that comparing
// them reads memory that sits together rather than texts spread over every record.
class SortKeys {
public:
    // The key parts and the table definition are held by reference, so both must outlive this
    // object.
    SortKeys(const std::vector<KeyPart> &keys, const TableDef &def, size_t rows) : m_keys(keys), m_def(def)
    {
        for (const KeyPart &k : keys)
            m_kinds.push_back(sortKind(def.fields[k.field].type));
        m_values.reserve(rows * keys.size());
    }

    void add(const Record &rec)
    {
        for (size_t p = 0; p < m_keys.size(); ++p) {
            const QVariant &v = rec[size_t(m_keys[p].field)];
            SortValue out;
            out.null = v.isNull();
            if (!out.null) {
                switch (m_kinds[p]) {
                case SortKind::Text: {
                    const QString text = v.toString();
                    // A position is kept rather than a pointer, because m_texts may move as it
                    // grows. Smith added right after Adams in an empty buffer gets textAt 5 and
                    // textSize 5.
                    out.textAt = m_texts.size();
                    out.textSize = text.size();
                    m_texts += text;
                    break;
                }
                case SortKind::Integer: out.integer = v.toLongLong(); break;
                case SortKind::Real: out.real = v.toDouble(); break;
                case SortKind::Date: out.integer = v.toDate().toJulianDay(); break;
                // This points into the record itself, so the records must stay in place and
                // unchanged until the sort is done.
                case SortKind::Variant: out.value = &v; break;
                }
            }
            m_values.push_back(out);
        }
    }

    // Whether the row added as `a` comes before the row added as `b`.
    bool less(size_t a, size_t b) const
    {
        // Rows are known by their turn in add, counted from 0, and their parts lie flat in
        // m_values: with two key parts, part 1 of row 3 is at 3 * 2 + 1 = 7.
        const size_t width = m_keys.size();
        for (size_t p = 0; p < width; ++p) {
            const KeyPart &k = m_keys[p];
            int c = compare(m_values[a * width + p], m_values[b * width + p], p);
            if (k.descending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    }

private:
    int compare(const SortValue &a, const SortValue &b, size_t part) const
    {
        if (a.null || b.null)
            return a.null == b.null ? 0 : (a.null ? -1 : 1);
        const KeyPart &k = m_keys[part];
        switch (m_kinds[part]) {
        case SortKind::Text:
            return compareTexts(QStringView(m_texts.constData() + a.textAt, a.textSize),
                                QStringView(m_texts.constData() + b.textAt, b.textSize), k.caseInsensitive);
        case SortKind::Integer:
        case SortKind::Date: return threeWay(a.integer, b.integer);
        case SortKind::Real: return threeWay(a.real, b.real);
        case SortKind::Variant: break;
        }
        return compareFieldValues(*a.value, *b.value, m_def.fields[k.field].type, k.caseInsensitive);
    }

    const std::vector<KeyPart> &m_keys;
    const TableDef &m_def;
    std::vector<SortKind> m_kinds;
    std::vector<SortValue> m_values;
    QString m_texts;
};

// Puts `ids`, rows of `records`, in the order of `keys` (stable).
void sortRows(std::vector<RowId> &ids, const std::vector<KeyPart> &keys, const TableDef &def,
              const std::unordered_map<RowId, Record> &records)
{
    if (ids.size() < 2 || keys.empty())
        return;
    SortKeys sortKeys(keys, def, ids.size());
    for (RowId id : ids)
        sortKeys.add(records.at(id));
    std::vector<size_t> order(ids.size());
    for (size_t r = 0; r < order.size(); ++r)
        order[r] = r;
    // Positions are sorted rather than ids, because less finds a row by its turn in add. The sort
    // must be stable so that rows with equal keys keep the order in which they came.
    std::stable_sort(order.begin(), order.end(), [&sortKeys](size_t a, size_t b) { return sortKeys.less(a, b); });
    std::vector<RowId> sorted;
    sorted.reserve(ids.size());
    for (size_t r : order)
        sorted.push_back(ids[r]);
    ids = std::move(sorted);
}

// For a key range the row must equal each value that keyValues gives. Otherwise both ends are
// included, an empty end sets no limit, and the comparison follows sel.order. With a descending
// key the start is therefore the larger value: a range from 9 to 3 keeps 5.
bool inRange(const Record &rec, const RowSelection &sel, const TableDef &def)
{
    if (sel.isKeyRange()) {
        for (const auto &[k, v] : sel.keyValues(sel.rangeStart, def))
            if (compareFieldValues(rec[size_t(k.field)], v, def.fields[k.field].type, k.caseInsensitive) != 0)
                return false;
        return true;
    }
    if (!sel.rangeStart.isEmpty() && compareWithValues(rec, sel.order, sel.rangeStart, def) < 0)
        return false;
    if (!sel.rangeEnd.isEmpty() && compareWithValues(rec, sel.order, sel.rangeEnd, def) > 0)
        return false;
    return true;
}

} // namespace

int compareFieldValues(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive)
{
    // A blank sorts before any value and equals another blank. Returning here also keeps a blank
    // from being converted below, where it would pass for 0 or an empty text.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo: return compareTexts(a.toString(), b.toString(), caseInsensitive);
    case FieldType::Number:
    case FieldType::Money: return threeWay(a.toDouble(), b.toDouble());
    case FieldType::Date: return threeWay(a.toDate(), b.toDate());
    case FieldType::Time: return threeWay(a.toTime(), b.toTime());
    case FieldType::Timestamp: return threeWay(a.toDateTime(), b.toDateTime());
    case FieldType::Binary: {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: return threeWay(a.toLongLong(), b.toLongLong()); // integers and Logical
    }
}

// ---------------------------------------------------------------- row store

void RowStore::clear()
{
    m_rows.clear();
    m_order.clear();
    m_next = 1;
}

void RowStore::reserve(size_t rows)
{
    m_rows.reserve(rows);
    m_order.reserve(rows);
}

RowId RowStore::append(Record rec, RowId id)
{
    // A negative id asks for the next free one. A given id pushes the counter past itself: id 7
    // while m_next is 3 leaves m_next at 8. The id must not be held already, or m_order would list
    // it twice.
    if (id < 0)
        id = m_next;
    m_next = std::max(m_next, id + 1);
    m_rows[id] = std::move(rec);
    m_order.push_back(id);
    return id;
}

void RowStore::remove(RowId id)
{
    // m_rows and m_order must hold the same ids. An unknown id changes neither; a known one costs
    // a walk through m_order.
    if (m_rows.erase(id))
        m_order.erase(std::find(m_order.begin(), m_order.end(), id));
}

void RowStore::rekey(RowId from, RowId to)
{
    if (from == to)
        return;
    // The row keeps its place in m_order and only its id changes. The old id must be held, as at
    // throws otherwise, and the new one must be free, since its record would be overwritten.
    Record rec = std::move(m_rows.at(from));
    m_rows.erase(from);
    m_rows[to] = std::move(rec);
    *std::find(m_order.begin(), m_order.end(), from) = to;
    m_next = std::max(m_next, to + 1);
}

std::vector<RowId> RowStore::select(const RowSelection &sel, const TableDef &def) const
{
    std::vector<RowId> out;
    if (sel.none)
        return out;
    const FilterOptions options = sel.filterOptions ? *sel.filterOptions : FilterOptions{};
    for (RowId id : m_order) {
        const Record &rec = m_rows.at(id);
        if (!inRange(rec, sel, def))
            continue;
        if (sel.filter && !sel.filter->evaluate([&rec](int f) { return rec[size_t(f)]; }, options))
            continue;
        out.push_back(id);
    }
    sortRows(out, sel.order, def, m_rows);
    return out;
}

void RowStore::sortNatural(const std::vector<KeyPart> &keys, const TableDef &def)
{
    sortRows(m_order, keys, def, m_rows);
}

RowId RowStore::findDuplicate(const Record &rec, const std::vector<KeyPart> &keys, const TableDef &def,
                              RowId self) const
{
    // A key with a blank part never counts as a duplicate, so several rows may leave a unique
    // field blank.
    for (const KeyPart &k : keys)
        if (rec[size_t(k.field)].isNull())
            return -1;
    for (RowId id : m_order)
        if (id != self && compareKeys(m_rows.at(id), rec, keys, def) == 0)
            return id;
    return -1;
}

// Less keeps a pointer to this object, which must therefore stay at one address; MemTable holds
// these through unique_ptr. Rows are added in the body, when the members that the comparison reads
// are all set.
UniqueKeys::UniqueKeys(const RowStore &rows, std::vector<KeyPart> keys, const TableDef &def)
    : m_rows(rows), m_keys(std::move(keys)), m_def(def), m_held(Less{this})
{
    for (RowId id : rows.naturalOrder())
        add(id);
}

bool UniqueKeys::Less::operator()(const Record *a, const Record *b) const
{
    return compareKeys(*a, *b, owner->m_keys, owner->m_def) < 0;
}

bool UniqueKeys::blankPart(const Record &rec) const
{
    for (const KeyPart &k : m_keys)
        if (rec[size_t(k.field)].isNull())
            return true;
    return false;
}

bool UniqueKeys::contains(const Record &rec) const
{
    // The set orders its pointers by the keys of the records they point to, so the address of a
    // record outside the store finds a stored one with an equal key.
    return !blankPart(rec) && m_held.count(&rec) != 0;
}

void UniqueKeys::add(RowId id)
{
    // The store keeps each record in place while rows are added, so its address serves.
    const Record &rec = m_rows.at(id);
    if (!blankPart(rec))
        m_held.insert(&rec);
}

// ---------------------------------------------------------------- dataset

std::vector<RowId> MemoryDataSet::doSelect(const RowSelection &sel)
{
    return m_rows.select(sel, definition());
}

void MemoryDataSet::doFetch(const std::vector<RowId> &rows, std::unordered_map<RowId, Record> &out)
{
    for (RowId id : rows)
        if (m_rows.contains(id))
            out[id] = m_rows.at(id);
}

RowId MemoryDataSet::doInsert(Record &values)
{
    return m_rows.append(values);
}

void MemoryDataSet::doUpdate(RowId row, const Record &before, Record &values)
{
    Q_UNUSED(before);
    if (!m_rows.contains(row))
        throw EDBEngineError(QStringLiteral("Record/Key deleted."), ErrRecordDeleted);
    m_rows.replace(row, values);
}

void MemoryDataSet::doDelete(RowId row)
{
    // Deleting a row that is already gone is no error here, unlike updating one.
    m_rows.remove(row);
}

std::optional<RowId> MemoryDataSet::doFindFirst(const RowSelection &sel, const std::vector<int> &fields,
                                                const QVariantList &values, LocateOptions options, bool nearest)
{
    if (!nearest)
        return DataSet::doFindFirst(sel, fields, values, options, nearest);
    // The first row at or after the key in the order shown, a descending part turned round.
    const std::vector<KeyPart> parts = sel.searchParts(fields, options.caseInsensitive);
    // Stops at the first row that does not come before the key: among Adams, Baker, Clark in
    // ascending order the value B gives Baker. A key past the last row finds nothing.
    for (RowId id : m_rows.select(sel, definition()))
        if (compareWithValues(m_rows.at(id), parts, values, definition()) >= 0)
            return id;
    return std::nullopt;
}

std::vector<Record> shownRecords(DataSet &source)
{
    // The caller owns this list and may move values out of it, as loadFromDataSet does.
    std::vector<Record> rows = source.recordsAt(0, source.recordCount());
    const size_t n = size_t(source.definition().fields.size());
    for (Record &rec : rows)
        rec.resize(n); // without the calculated and lookup fields
    return rows;
}

} // namespace orv::db
