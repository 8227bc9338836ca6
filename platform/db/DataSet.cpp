/*
 * Implements a cursor over rows whose storage is reached through the do... methods. The index,
 * range, filter and master are gathered into a RowSelection; doSelect turns it into the row ids in
 * m_order, and the row at m_pos is read through a cache into m_current, from which fields take
 * their values. Edits change m_current until post() writes it. Changes that may affect the order
 * often just set m_orderDirty, so code that uses m_order or m_pos calls ensureOrder() first. Moves
 * call checkBrowseMode() before that, because it may post a pending edit.
 */
#include "platform/db/DataSet.h"

#include "platform/core/Errors.h"
#include "platform/db/FilterExpr.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

namespace orv::db {

namespace {

// How many rows one read of the storage brings around the current position.
constexpr int kFetchBlock = 64;
// The read cache is dropped whole when it grows past this many rows.
constexpr size_t kCacheLimit = 8192;

// Marked noreturn so that functions ending in a call to it, such as fieldByName, need no return
// value after it.
[[noreturn]] void fail(const QString &message)
{
    throw EDatabaseError(message);
}

int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // Null sorts before every value and equals another null, so a null key comes first in a
    // nearest search.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // The type of `a` decides how both values are read, so callers convert `b` to the field's type
    // beforehand. Types not listed are compared as numbers.
    switch (a.typeId()) {
    case QMetaType::QString:
        return QString::compare(a.toString(), b.toString(),
                                caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case QMetaType::QDate: return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    case QMetaType::QTime: return a.toTime() < b.toTime() ? -1 : (b.toTime() < a.toTime() ? 1 : 0);
    case QMetaType::QDateTime:
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    case QMetaType::QByteArray: return a.toByteArray().compare(b.toByteArray());
    default: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

// The filter text parsed against the fields of `def`; throws on a bad text.
std::shared_ptr<const FilterExpr> parseFilter(const QString &text, const TableDef &def)
{
    QList<FilterField> fields;
    for (const FieldDef &d : def.fields)
        fields << FilterField{d.name, d.type};
    return FilterExpr::parse(text, fields);
}

} // namespace

// Blank parts are dropped and spaces trimmed: "ID; Name;" gives "ID" and "Name".
QStringList splitFieldNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

DataSet::DataSet(QObject *parent) : QObject(parent), m_filterOptions(std::make_unique<FilterOptions>()) {}

DataSet::~DataSet()
{
    if (m_master)
        setMasterSource(nullptr, QString());
}

// Setting the value it already has is accepted even while open; only a real change is refused.
void DataSet::setReadOnly(bool r)
{
    if (active() && r != m_readOnly)
        fail(QStringLiteral("Cannot change the read-only setting of an open dataset: %1").arg(displayName()));
    m_readOnly = r;
}

bool DataSet::canModify() const
{
    return active() && !m_readOnly;
}

QString DataSet::displayName() const
{
    return objectName();
}

void DataSet::checkActive() const
{
    if (!active())
        fail(QStringLiteral("Cannot perform this operation on a closed dataset: %1").arg(displayName()));
}

// ---------------------------------------------------------------- fields

void DataSet::buildFields()
{
    // Reopening a dataset whose layout did not change keeps its field objects, so that
    // controls and display properties stay attached.
    bool same = m_ownedFields.size() == size_t(m_def.fields.size()) + m_calcSpecs.size();
    // m_ownedFields keeps the order of the definition even when moveField has rearranged m_fields,
    // so index i means the same column on both sides.
    for (int i = 0; same && i < m_def.fields.size(); ++i) {
        const FieldDef &old = m_ownedFields[size_t(i)]->definition();
        same = old.name == m_def.fields[i].name && old.type == m_def.fields[i].type
               && old.size == m_def.fields[i].size;
    }
    if (same) {
        m_calcValues.assign(m_calcSpecs.size(), QVariant());
        return;
    }
    // Destroys the old field objects. A Field pointer obtained before the layout changed must not
    // be used after this.
    m_ownedFields.clear();
    m_fields.clear();
    for (int i = 0; i < m_def.fields.size(); ++i) {
        m_ownedFields.push_back(std::make_unique<Field>(this, m_def.fields[i], FieldKind::Data, i));
        m_fields.push_back(m_ownedFields.back().get());
    }
    // The slot of these fields is an index into m_calcValues, whereas a data field's slot is an
    // index into the record. fieldValue and setFieldValue choose between the two by the field's
    // kind.
    for (size_t i = 0; i < m_calcSpecs.size(); ++i) {
        const CalcSpec &spec = m_calcSpecs[i];
        m_ownedFields.push_back(std::make_unique<Field>(this, m_calcDefs[i], spec.kind, int(i)));
        Field *f = m_ownedFields.back().get();
        if (spec.kind == FieldKind::Lookup)
            f->setLookup(spec.lookup, spec.keyFields, spec.lookupKeys, spec.result);
        m_fields.push_back(f);
    }
    for (const auto &[name, index] : m_fieldOrderHints)
        if (Field *f = findField(name))
            moveField(f, index);
    m_calcValues.assign(m_calcSpecs.size(), QVariant());
}

Field *DataSet::field(int i) const
{
    if (i < 0 || i >= int(m_fields.size()))
        fail(QStringLiteral("Field index out of range: %1").arg(i));
    return m_fields[size_t(i)];
}

namespace {

// The first field whose name matches `name` regardless of case. Names that differ in
// length never match (case folding keeps the length): most of a wide table's fields are
// passed over without comparing their names, and a name spelt as stored is matched
// without folding.
template <class Name> Field *firstFieldNamed(const std::vector<Field *> &fields, Name name)
{
    for (Field *f : fields) {
        const QString &fieldName = f->fieldName();
        if (fieldName.size() == name.size() && (fieldName == name || fieldName.compare(name, Qt::CaseInsensitive) == 0))
            return f;
    }
    return nullptr;
}

} // namespace

Field *DataSet::findField(const QString &name) const
{
    return firstFieldNamed(m_fields, name);
}

Field *DataSet::findField(QLatin1String name) const
{
    return firstFieldNamed(m_fields, name);
}

Field *DataSet::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    fail(QStringLiteral("%1: Field '%2' not found").arg(displayName(), name));
}

QList<Field *> DataSet::fieldList() const
{
    return QList<Field *>(m_fields.begin(), m_fields.end());
}

// m_calcDefs and m_calcSpecs grow together: entry i of both describes the same field, and i
// becomes its slot when open() builds the fields. That is why fields can be added only while
// closed.
void DataSet::addCalculatedField(const QString &name, FieldType type, int size)
{
    if (active())
        fail(QStringLiteral("Cannot add a field to an open dataset: %1").arg(displayName()));
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    m_calcDefs.push_back(d);
    m_calcSpecs.push_back(CalcSpec{FieldKind::Calculated, nullptr, {}, {}, {}, int(m_calcSpecs.size())});
}

void DataSet::addLookupField(const QString &name, FieldType type, int size, const QString &keyFields,
                               DataSet *lookupDataSet, const QString &lookupKeyFields,
                               const QString &lookupResultField, bool cached)
{
    if (active())
        fail(QStringLiteral("Cannot add a field to an open dataset: %1").arg(displayName()));
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    m_calcDefs.push_back(d);
    m_calcSpecs.push_back(CalcSpec{FieldKind::Lookup, lookupDataSet, keyFields, lookupKeyFields,
                                   lookupResultField, int(m_calcSpecs.size()), cached});
    // The cache is a copy of the lookup dataset's rows, so any sign of change there drops it, and
    // the next lookup builds it again. The lambda keeps the index of the spec rather than a
    // reference, because m_calcSpecs may move its elements as it grows.
    if (cached && lookupDataSet) {
        const size_t spec = m_calcSpecs.size() - 1;
        const auto forget = [this, spec] { m_lookupCaches.erase(spec); };
        connect(lookupDataSet, &DataSet::stateChanged, this, forget);
        connect(lookupDataSet, &DataSet::dataSetChanged, this, forget);
    }
}

namespace {

// The separator keeps compound keys apart: "1" with "23" and "12" with "3" would otherwise both
// read "123".
QString lookupKeyText(const QVariantList &values)
{
    QStringList parts;
    for (const QVariant &v : values)
        parts << v.toString();
    return parts.join(QChar(0x1f));
}

} // namespace

// The first call reads all rows that the lookup dataset currently selects into a map; later calls
// are answered from that map alone. This trades memory for one search per displayed row, and the
// result has the same form as that of lookup().
QVariant DataSet::cachedLookup(size_t spec, const QVariantList &keys)
{
    auto it = m_lookupCaches.find(spec);
    if (it == m_lookupCaches.end()) {
        const CalcSpec &s = m_calcSpecs[spec];
        DataSet &source = *s.lookup;
        const std::vector<int> keyFields = source.resolveFieldList(s.lookupKeys);
        const std::vector<int> results = source.resolveFieldList(s.result);
        LookupCache cache;
        // A single integer key is kept as a number, which avoids making a text for every row and
        // every question. All other keys go through lookupKeyText.
        cache.integral = keyFields.size() == 1 && isIntegerType(source.m_def.fields[size_t(keyFields[0])].type);
        const int count = source.recordCount();
        const std::vector<Record> rows = source.recordsAt(0, count);
        if (cache.integral)
            cache.byNumber.reserve(rows.size());
        else
            cache.byText.reserve(rows.size());
        for (const Record &rec : rows) {
            QVariant result;
            // One result field gives the plain value, several give a list in the order they were
            // named.
            if (results.size() == 1) {
                result = rec[size_t(results[0])];
            } else {
                QVariantList out;
                for (int r : results)
                    out << rec[size_t(r)];
                result = out;
            }
            // The first row of a key wins, as a search finds it.
            if (cache.integral) {
                const QVariant &key = rec[size_t(keyFields[0])];
                // Rows with a null key are left out; computeCalcFields does not ask for a null key
                // either.
                if (!key.isNull())
                    cache.byNumber.emplace(key.toLongLong(), std::move(result));
                continue;
            }
            QVariantList key;
            for (int f : keyFields)
                key << rec[size_t(f)];
            cache.byText.emplace(lookupKeyText(key), std::move(result));
        }
        it = m_lookupCaches.emplace(spec, std::move(cache)).first;
    }
    const LookupCache &cache = it->second;
    if (cache.integral) {
        bool ok = false;
        const qint64 key = keys.value(0).toLongLong(&ok);
        // A key that is no number, such as the text "abc", cannot be in the map and gives null,
        // just as an unknown key does.
        if (!ok)
            return QVariant();
        const auto found = cache.byNumber.find(key);
        return found == cache.byNumber.end() ? QVariant() : found->second;
    }
    const auto found = cache.byText.find(lookupKeyText(keys));
    return found == cache.byText.end() ? QVariant() : found->second;
}

// The field is taken out before the index is clamped, so the index counts positions among the
// other fields. With four fields, an index of 9 becomes 3, the last place. A field that is not in
// the list is ignored.
void DataSet::moveField(Field *f, int newIndex)
{
    auto it = std::find(m_fields.begin(), m_fields.end(), f);
    if (it == m_fields.end())
        return;
    m_fields.erase(it);
    newIndex = std::clamp(newIndex, 0, int(m_fields.size()));
    m_fields.insert(m_fields.begin() + newIndex, f);
    // Remember the wish so that the order survives close and open.
    auto hint = std::find_if(m_fieldOrderHints.begin(), m_fieldOrderHints.end(),
                             [&](const auto &h) { return h.first.compare(f->fieldName(), Qt::CaseInsensitive) == 0; });
    if (hint != m_fieldOrderHints.end())
        m_fieldOrderHints.erase(hint);
    // One hint is kept per field name, so a later move replaces the earlier one instead of adding
    // to it.
    m_fieldOrderHints.emplace_back(f->fieldName(), newIndex);
}

// Gives positions in the stored definition, which also index a Record. Calculated and lookup
// fields are not part of that definition, so naming one here fails like an unknown name.
std::vector<int> DataSet::resolveFieldList(const QString &names) const
{
    std::vector<int> out;
    for (const QString &n : splitFieldNames(names)) {
        const int i = m_def.fieldIndex(n);
        if (i < 0)
            fail(QStringLiteral("%1: Field '%2' not found").arg(displayName(), n));
        out.push_back(i);
    }
    return out;
}

// ---------------------------------------------------------------- life cycle

void DataSet::open()
{
    if (active())
        return;
    // Runs while the dataset is still closed, so the hook can still change what an open one
    // refuses, such as the read-only setting or added fields.
    if (beforeOpen)
        beforeOpen(*this);
    m_def = doOpen();
    buildFields();
    m_state = DataSetState::Browse;
    m_modified = false;
    clearCache();
    // Validate the index and filter against the definition now, so that a bad name
    // fails the open instead of a later move.
    try {
        // Field names take precedence over an index name, in the same order as in activeOrder().
        if (!m_indexFieldNames.isEmpty())
            resolveFieldList(m_indexFieldNames.join(QLatin1Char(';')));
        else if (!m_indexName.isEmpty() && !m_def.index(m_indexName))
            fail(QStringLiteral("Index not found: %1 (%2)").arg(m_indexName, displayName()));
        // Parsed here rather than through setFilter, which would read the rows once more
        // before the cursor is set up below.
        if (m_filtered && !m_filterText.trimmed().isEmpty() && !m_filterExpr)
            m_filterExpr = parseFilter(m_filterText, m_def);
    } catch (...) {
        // A bad index or filter leaves the dataset closed again, so the caller can correct the
        // setting and call open() once more.
        m_state = DataSetState::Inactive;
        doClose();
        throw;
    }
    // The master's key has to be in the range before resetCursor() selects, or the first selection
    // would not be limited to the master's row.
    if (m_master)
        applyMasterRange();
    resetCursor();
    if (afterOpen)
        afterOpen(*this);
    emit stateChanged();
    notify(&DataSet::dataSetChanged);
}

void DataSet::close()
{
    if (!active())
        return;
    if (beforeClose)
        beforeClose(*this);
    // Closing does not post. An edit under way is dropped and its doBeginEdit is matched here by
    // doEndEdit; an insert has begun nothing in the storage and simply vanishes.
    if (m_state == DataSetState::Edit && m_currentRow >= 0)
        doEndEdit(m_currentRow);
    m_state = DataSetState::Inactive;
    m_order.clear();
    forgetPositions();
    clearCache();
    m_current.clear();
    m_pending.reset();
    m_unconverted.clear();
    m_pos = -1;
    m_currentRow = -1;
    m_eof = m_bof = true;
    // The parsed filter refers to the layout of this opening. Its text stays, and the next open()
    // parses it again.
    m_filterExpr.reset();
    doClose();
    if (afterClose)
        afterClose(*this);
    emit stateChanged();
    notify(&DataSet::dataSetChanged);
}

// Selects anew and goes to the first row, without trying to keep the current one as refresh() and
// ensureOrder() do. The cache is emptied before setPosition(), so that the first row is read from
// the storage.
void DataSet::resetCursor()
{
    m_order = selectRows();
    forgetPositions();
    m_orderDirty = false;
    clearCache();
    setPosition(m_order.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_order.empty();
}

// Describes to the storage which rows are wanted and in which order. The code filter
// m_filterRecord cannot be passed on this way; selectRows() and findFirst() apply it themselves.
RowSelection DataSet::currentSelection() const
{
    RowSelection sel;
    sel.order = activeOrder();
    sel.rangeStart = m_rangeStart;
    sel.rangeEnd = m_rangeEnd;
    if (m_filtered && m_filterExpr) {
        sel.filter = m_filterExpr;
        sel.filterOptions = m_filterOptions.get();
    }
    // A detail whose master has no current row shows no rows, instead of all of them.
    sel.none = m_master && m_masterNoRow;
    return sel;
}

// Field names give an ascending, case-sensitive order; a named index brings its own case and
// direction settings, the same for each of its fields. With neither, the list is empty, and
// findKey, findNearest and setRange on an open dataset refuse to work.
std::vector<KeyPart> DataSet::activeOrder() const
{
    std::vector<KeyPart> order;
    if (!m_indexFieldNames.isEmpty()) {
        for (int f : resolveFieldList(m_indexFieldNames.join(QLatin1Char(';'))))
            order.push_back(KeyPart{f, false, false});
        return order;
    }
    const IndexDef *idx = m_def.index(m_indexName);
    if (!idx)
        return order;
    for (const QString &n : idx->fields) {
        const int f = m_def.fieldIndex(n);
        if (f >= 0)
            order.push_back(KeyPart{f, idx->caseInsensitive, idx->descending});
    }
    return order;
}

QStringList DataSet::indexFieldNames() const
{
    QStringList out;
    for (const KeyPart &k : activeOrder())
        out << m_def.fields[k.field].name;
    return out;
}

// ---------------------------------------------------------------- current record

void DataSet::ensureOrder()
{
    if (!m_orderDirty)
        return;
    const RowId keep = m_currentRow;
    const int oldPos = m_pos;
    m_order = selectRows();
    forgetPositions();
    m_orderDirty = false;
    int pos = keep >= 0 ? positionOf(keep) : -1;
    if (pos < 0 && !m_order.empty())
        pos = std::clamp(oldPos, 0, int(m_order.size()) - 1);
    m_pos = pos;
    m_currentRow = pos >= 0 ? m_order[size_t(pos)] : -1;
    // In Edit or Insert, m_current holds values not yet written, and reading the row again would
    // lose them.
    if (m_state == DataSetState::Browse)
        loadCurrent();
}

// Runs in two steps: the storage applies index, range and text filter, then the code filter, if
// one is set and filtering is on, goes through what remains.
std::vector<RowId> DataSet::selectRows()
{
    std::vector<RowId> ids = doSelect(currentSelection());
    if (!m_filtered || !m_filterRecord)
        return ids;
    // The code filter needs whole records: read them in blocks and keep the accepted ones.
    std::vector<RowId> kept;
    // 150 ids are read as blocks of 64, 64 and 22, so the records of a large table are never all
    // in memory at once.
    for (size_t from = 0; from < ids.size(); from += kFetchBlock) {
        const std::vector<RowId> block(ids.begin() + long(from),
                                       ids.begin() + long(std::min(ids.size(), from + kFetchBlock)));
        std::unordered_map<RowId, Record> rows;
        doFetch(block, rows);
        for (RowId id : block) {
            const auto it = rows.find(id);
            // A row deleted since it was selected is missing from the fetched map and is left out.
            if (it != rows.end() && predicateAccepts(it->second))
                kept.push_back(id);
        }
    }
    return kept;
}

// Has to follow every change to m_order. positionOf() builds its index only when none exists, so
// one left from an earlier order would give wrong positions.
void DataSet::forgetPositions()
{
    m_densePositions = {};
    m_sparsePositions = {};
}

// Returns the position of a row in m_order, or -1 if it is not selected. The caller must have
// brought the order up to date.
int DataSet::positionOf(RowId row)
{
    // Small orders are searched; large ones get a row-to-position index built once per order.
    if (m_order.size() < 512) {
        const auto it = std::find(m_order.begin(), m_order.end(), row);
        return it == m_order.end() ? -1 : int(it - m_order.begin());
    }
    if (m_densePositions.empty() && m_sparsePositions.empty()) {
        const auto [lo, hi] = std::minmax_element(m_order.begin(), m_order.end());
        const quint64 span = quint64(*hi - *lo) + 1;
        // Where the ids lie close together, a plain array indexed by id is used. For 1000 rows
        // with ids from 1 to 3000 the span of 3000 is within 4000, so the array is chosen; with
        // ids up to 5000 it would be a sorted list of pairs.
        if (span <= 4 * quint64(m_order.size())) {
            m_positionBase = *lo;
            m_densePositions.assign(size_t(span), -1);
            for (size_t i = 0; i < m_order.size(); ++i)
                m_densePositions[size_t(m_order[i] - m_positionBase)] = qint32(i);
        } else {
            m_sparsePositions.reserve(m_order.size());
            for (size_t i = 0; i < m_order.size(); ++i)
                m_sparsePositions.emplace_back(m_order[i], qint32(i));
            std::sort(m_sparsePositions.begin(), m_sparsePositions.end());
        }
    }
    if (!m_densePositions.empty()) {
        const RowId at = row - m_positionBase;
        // Gaps between the ids hold -1, so an id that is within the span but not selected is also
        // reported as absent.
        return at >= 0 && at < RowId(m_densePositions.size()) ? m_densePositions[size_t(at)] : -1;
    }
    // Positions start at 0, so a pair with -1 sorts just before the entry of the same row, and
    // lower_bound lands on that entry if there is one.
    const auto it = std::lower_bound(m_sparsePositions.begin(), m_sparsePositions.end(), std::pair<RowId, qint32>(row, -1));
    return it != m_sparsePositions.end() && it->first == row ? it->second : -1;
}

// Reads the row at `pos` into the cache, perhaps with its neighbours; `pos` must be a valid
// position in m_order. The cache is trimmed before reading, never after, so the row just asked for
// is there when the caller looks it up.
void DataSet::fetchAround(int pos)
{
    if (m_cache.size() > kCacheLimit)
        clearCache();
    // Reading on from the last read position brings a block; a jump reads the one row.
    const bool sequential = m_lastFetch >= 0 && std::abs(pos - m_lastFetch) <= kFetchBlock;
    m_lastFetch = pos;
    if (!sequential) {
        const std::vector<RowId> one{m_order[size_t(pos)]};
        doFetch(one, m_cache);
        noteFetched(one);
        return;
    }
    // Starts a little before the position so that a step back also finds its row. After a read at
    // 100, position 130 brings 126 to 189, leaving out what the cache already holds.
    const int from = std::max(0, pos - 4);
    const int to = std::min(int(m_order.size()), from + kFetchBlock);
    std::vector<RowId> ids;
    ids.reserve(size_t(to - from));
    for (int i = from; i < to; ++i)
        if (!m_cache.count(m_order[size_t(i)]))
            ids.push_back(m_order[size_t(i)]);
    if (!ids.empty()) {
        doFetch(ids, m_cache);
        noteFetched(ids);
    }
}

// Keeps a record written or about to be edited in the read cache, which stays within its
// limit also when a loop edits or appends many rows without reading on.
void DataSet::cacheRecord(RowId row, const Record &record)
{
    // A row already in the cache is overwritten without adding to its size, so only a new row can
    // cause the clearing.
    if (m_cache.size() > kCacheLimit && !m_cache.count(row))
        clearCache();
    m_cache[row] = record;
}

// The marks in m_heldAsRead speak about cached records, so they go together with them.
void DataSet::clearCache()
{
    m_cache.clear();
    m_heldAsRead.clear();
}

// Used when the cached record is replaced by written values or removed: edit() must then read the
// row in full instead of trusting the copy.
void DataSet::forgetHeld(RowId row)
{
    m_heldAsRead.erase(row);
}

// Marks rows whose cached record is exactly what the storage returned, together with the storage's
// epoch at that time. edit() uses the mark to avoid converting an unchanged row again.
void DataSet::noteFetched(const std::vector<RowId> &rows)
{
    const std::optional<quint64> epoch = doFetchedEpoch();
    // Without an epoch a later change could not be noticed, so the rows are not marked at all.
    if (!epoch) {
        for (RowId row : rows)
            m_heldAsRead.erase(row);
        return;
    }
    // Marks from another epoch no longer prove anything. The records stay cached, but edit() will
    // read them in full.
    if (m_heldEpoch != epoch) {
        m_heldAsRead.clear();
        m_heldEpoch = epoch;
    }
    m_heldAsRead.insert(rows.begin(), rows.end());
}

// The plain version reads the row again whatever epoch is given, so it answers Read or Gone but
// not Held. A storage that can tell whether the row is unchanged may answer Held, and edit() then
// uses its cached record.
DataSet::Reread DataSet::doReread(RowId row, std::optional<quint64> heldEpoch, Record &out)
{
    Q_UNUSED(heldEpoch);
    std::unordered_map<RowId, Record> fresh;
    doFetch({row}, fresh);
    const auto it = fresh.find(row);
    if (it == fresh.end())
        return Reread::Gone;
    out = std::move(it->second);
    return Reread::Read;
}

// Takes over a record that a search has already read, so that moving to that row does not read it
// a second time. loadCurrent() uses it once, and only if the cursor lands on that row.
void DataSet::keepFetched(RowId row, std::unique_ptr<const PendingRecord> rec)
{
    m_foundRow = row;
    m_found = std::move(rec);
}

// Converts the fields of a row taken from a search that have not been asked for yet, then lets go
// of the pending record. It has to run before m_current is copied, moved or replaced as a whole:
// fieldValue() would otherwise write old pending values over the new record.
void DataSet::settleCurrent() const
{
    if (!m_pending)
        return;
    for (size_t f = 0; f < m_unconverted.size() && f < m_current.size(); ++f)
        if (m_unconverted[f])
            m_current[f] = m_pending->value(int(f));
    m_pending.reset();
    m_unconverted.clear();
}

void DataSet::loadCurrent()
{
    m_current.clear();
    m_pending.reset();
    m_unconverted.clear();
    // The row that a search has just read becomes current as it was read; any other use of
    // it is stale.
    const RowId found = std::exchange(m_foundRow, -1);
    if (m_pos >= 0 && found == m_currentRow && found >= 0 && m_found) {
        const size_t n = size_t(m_def.fields.size());
        // All fields start as null and are marked unconverted; fieldValue() converts each one when
        // it is first read. On a wide table, a search that looks at two fields converts just those
        // two.
        m_current.assign(n, QVariant());
        m_unconverted.assign(n, true);
        m_pending = std::move(m_found);
        // The record just found is newer than a cached copy, which would otherwise come back on
        // the next visit to this row.
        m_cache.erase(found);
        forgetHeld(found);
    } else if (m_pos >= 0) {
        auto it = m_cache.find(m_currentRow);
        if (it == m_cache.end()) {
            fetchAround(m_pos);
            // Looked up again, because fetchAround() adds to the cache and may clear it, so the
            // earlier iterator cannot be used.
            it = m_cache.find(m_currentRow);
        }
        if (it != m_cache.end())
            m_current = it->second;
        else
            m_current.assign(size_t(m_def.fields.size()), QVariant()); // deleted under us
    }
    computeCalcFields();
}

// Points at the live m_current, so its contents change with the next move or edit. It returns
// nullptr when there is no record.
const Record *DataSet::currentRecord() const
{
    if (m_state == DataSetState::Inactive)
        return nullptr;
    if (m_current.empty())
        return nullptr;
    settleCurrent();
    return &m_current;
}

// A position outside m_order means no row, with both m_pos and m_currentRow at -1. The m_bof and
// m_eof flags are left to the caller, since they depend on how the position was reached.
void DataSet::setPosition(int pos)
{
    m_pos = pos;
    m_currentRow = pos >= 0 && pos < int(m_order.size()) ? m_order[size_t(pos)] : -1;
    if (m_currentRow < 0)
        m_pos = -1;
    loadCurrent();
}

// Fills m_calcValues for the record in m_current: lookups first, then the onCalcFields hook, which
// can therefore use their results. Without calculated fields it returns early, so the pending
// conversion of a found row stays deferred.
void DataSet::computeCalcFields()
{
    m_calcValues.assign(m_calcSpecs.size(), QVariant());
    if (m_calcSpecs.empty() || m_current.empty())
        return;
    settleCurrent();
    for (size_t i = 0; i < m_calcSpecs.size(); ++i) {
        const CalcSpec &s = m_calcSpecs[i];
        // A lookup whose dataset is missing or closed keeps the null set above.
        if (s.kind != FieldKind::Lookup || !s.lookup || !s.lookup->active())
            continue;
        QVariantList keys;
        for (const QString &k : splitFieldNames(s.keyFields)) {
            const int fi = m_def.fieldIndex(k);
            keys << (fi >= 0 ? m_current[size_t(fi)] : QVariant());
        }
        // One null among the key values gives a null result without searching, even though
        // matches() would pair null with null.
        bool anyNull = false;
        for (const QVariant &k : keys)
            anyNull = anyNull || k.isNull();
        if (!anyNull)
            m_calcValues[i] = s.cached ? cachedLookup(i, keys) : s.lookup->lookup(s.lookupKeys, keys, s.result);
    }
    if (onCalcFields) {
        // During the hook, m_inCalc lets setFieldValue() accept calculated fields, and the
        // CalcFields state makes it refuse data fields. Both are put back even if the hook throws,
        // or an edit in progress would lose its state.
        const DataSetState saved = m_state;
        m_inCalc = true;
        m_state = DataSetState::CalcFields;
        try {
            onCalcFields(*this);
        } catch (...) {
            m_state = saved;
            m_inCalc = false;
            throw;
        }
        m_state = saved;
        m_inCalc = false;
    }
}

QVariant DataSet::fieldValue(const Field *f) const
{
    checkActive();
    if (f->kind() != FieldKind::Data)
        return size_t(f->slot()) < m_calcValues.size() ? m_calcValues[size_t(f->slot())] : QVariant();
    if (m_state == DataSetState::Inactive || m_current.empty())
        return QVariant();
    const size_t slot = size_t(f->slot());
    // Converts a field on its first read only and clears its mark, so later reads take the stored
    // value.
    if (m_pending && slot < m_unconverted.size() && m_unconverted[slot]) {
        m_current[slot] = m_pending->value(int(slot));
        m_unconverted[slot] = false;
    }
    return m_current[slot];
}

void DataSet::setFieldValue(Field *f, const QVariant &v)
{
    checkActive();
    // Returns before the recalculation further down, so a hook that sets calculated fields does
    // not start itself again.
    if (f->kind() != FieldKind::Data) {
        if (!m_inCalc && f->kind() == FieldKind::Calculated
            && m_state != DataSetState::Edit && m_state != DataSetState::Insert)
            fail(QStringLiteral("Dataset not in edit or insert mode: %1").arg(displayName()));
        m_calcValues[size_t(f->slot())] = f->convert(v);
        return;
    }
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        fail(QStringLiteral("Dataset not in edit or insert mode: %1").arg(displayName()));
    // The current value has to be converted before it is compared with the new one, and no pending
    // value may overwrite the new one later.
    settleCurrent();
    if (f->readOnly() || f->dataType() == FieldType::Autoinc)
        fail(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    const QVariant converted = f->convert(v);
    QVariant &slot = m_current[size_t(f->slot())];
    // Writing the same value does not count as a change: m_modified stays false, and
    // checkBrowseMode() then cancels the edit instead of posting it. Null is compared separately,
    // so that a null text and an empty one are not taken as equal.
    if (slot == converted && slot.isNull() == converted.isNull())
        return;
    slot = converted;
    m_modified = true;
    computeCalcFields();
    if (m_disableCount == 0)
        emit recordChanged(f);
}

// ---------------------------------------------------------------- navigation

void DataSet::notify(void (DataSet::*signal)())
{
    if (m_disableCount == 0)
        (this->*signal)();
    else
        m_pendingChange = true;
}

// The hook runs even while controls are disabled; only the signal is held back.
void DataSet::notifyScroll()
{
    if (afterScroll)
        afterScroll(*this);
    notify(&DataSet::dataSetScrolled);
}

// Sets m_bof even when the cursor was already on the first row. m_eof is true only if there are no
// rows, so a loop until eof starts correctly on an empty dataset.
void DataSet::first()
{
    checkBrowseMode();
    ensureOrder();
    if (beforeScroll)
        beforeScroll(*this);
    setPosition(m_order.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_order.empty();
    notifyScroll();
}

void DataSet::last()
{
    checkBrowseMode();
    ensureOrder();
    if (beforeScroll)
        beforeScroll(*this);
    setPosition(int(m_order.size()) - 1);
    m_eof = true;
    m_bof = m_order.empty();
    notifyScroll();
}

// Moves as far as the rows allow and returns the distance really covered. With 5 rows and position
// 3, moveBy(4) aims at 7, stops at 4 and returns 1.
int DataSet::moveBy(int distance)
{
    checkBrowseMode();
    ensureOrder();
    if (distance == 0 || m_order.empty()) {
        if (m_order.empty())
            m_eof = m_bof = true;
        return 0;
    }
    if (beforeScroll)
        beforeScroll(*this);
    const int target = m_pos + distance;
    const int clamped = std::clamp(target, 0, int(m_order.size()) - 1);
    const int moved = clamped - m_pos;
    setPosition(clamped);
    // The flags tell that the move tried to pass an end, not that it reached one. Arriving at the
    // last row leaves m_eof false; the next step moves 0 rows and sets it, which lets a loop
    // handle the last row before it stops.
    m_eof = target > clamped;
    m_bof = target < clamped;
    if (moved != 0)
        notifyScroll();
    return moved;
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

// A row being inserted counts as content. A row just posted is checked on its own, so that asking
// after every append does not select the whole order each time.
bool DataSet::isEmpty()
{
    checkActive();
    if (m_state == DataSetState::Insert || currentRowInDirtyOrder())
        return false;
    ensureOrder();
    return m_order.empty();
}

int DataSet::recordCount()
{
    checkActive();
    ensureOrder();
    return int(m_order.size());
}

// Counts from 1; 0 means that there is no current row.
int DataSet::recNo()
{
    checkActive();
    ensureOrder();
    return m_pos + 1;
}

// Goes through moveBy(), so a number beyond the ends stops at the first or last row and sets the
// matching flag.
void DataSet::setRecNo(int recNo)
{
    checkActive();
    ensureOrder();
    moveBy(recNo - 1 - m_pos);
}

// Holds the row id rather than the position, so it stays good when the order changes, as long as
// the row is still selected.
Bookmark DataSet::bookmark() const
{
    return Bookmark{m_currentRow};
}

bool DataSet::bookmarkValid(const Bookmark &b)
{
    checkActive();
    ensureOrder();
    return b.isValid() && positionOf(b.row) >= 0;
}

void DataSet::gotoBookmark(const Bookmark &b)
{
    checkBrowseMode();
    ensureOrder();
    const int pos = b.isValid() ? positionOf(b.row) : -1;
    // The check comes before the hook and the move, so a failed jump leaves the cursor on its row.
    if (pos < 0)
        fail(QStringLiteral("Record not found: %1").arg(displayName()));
    if (beforeScroll)
        beforeScroll(*this);
    setPosition(pos);
    m_eof = m_bof = false;
    notifyScroll();
}

// Reads everything again, cached lookups included, and returns to the same row if it is still
// selected, otherwise to the nearest remaining position. The cache must be empty before
// setPosition(), or the current row would come from the old copy.
void DataSet::refresh()
{
    checkBrowseMode();
    m_lookupCaches.clear();
    const RowId keep = m_currentRow;
    const int oldPos = m_pos;
    m_order = selectRows();
    forgetPositions();
    m_orderDirty = false;
    clearCache();
    int pos = keep >= 0 ? positionOf(keep) : -1;
    if (pos < 0 && !m_order.empty())
        pos = std::clamp(oldPos, 0, int(m_order.size()) - 1);
    setPosition(pos);
    m_eof = m_order.empty();
    m_bof = m_order.empty();
    notify(&DataSet::dataSetChanged);
}

// Called after a filter, range or master setting has changed. On a closed dataset nothing happens,
// since open() selects with the new settings; on an open one a pending edit is finished and the
// cursor goes to the first row.
void DataSet::selectionChanged()
{
    if (!active())
        return;
    checkBrowseMode();
    resetCursor();
    notify(&DataSet::dataSetChanged);
    if (afterScroll)
        afterScroll(*this);
}

// ---------------------------------------------------------------- editing

void DataSet::applyDefaults(Record &rec) const
{
    rec.assign(size_t(m_def.fields.size()), QVariant());
    for (int i = 0; i < m_def.fields.size(); ++i) {
        const FieldDef &d = m_def.fields[i];
        if (!d.defaultValue.isNull())
            rec[size_t(i)] = convertValue(d.defaultValue, d.type, d.size, d.name);
    }
}

// Checks a record before post() writes it and throws at the first field that fails. A null value
// fails only if the field is required; the limits do not apply to it.
void DataSet::validate(const Record &rec) const
{
    for (int i = 0; i < m_def.fields.size(); ++i) {
        const FieldDef &d = m_def.fields[i];
        const QVariant &v = rec[size_t(i)];
        if (v.isNull()) {
            // Autoinc is exempt because setFieldValue() does not let anyone fill such a field.
            if (d.required && d.type != FieldType::Autoinc)
                fail(QStringLiteral("Field value required: %1").arg(d.name));
            continue;
        }
        // The limits themselves are allowed: with a minimum of 1, the value 1 passes and 0 fails.
        // They are converted first so that both sides have the field's type.
        if (!d.minValue.isNull()
            && compareValues(v, convertValue(d.minValue, d.type, d.size, d.name), false) < 0)
            fail(QStringLiteral("Minimum validity check failed: %1").arg(d.name));
        if (!d.maxValue.isNull()
            && compareValues(v, convertValue(d.maxValue, d.type, d.size, d.name), false) > 0)
            fail(QStringLiteral("Maximum validity check failed: %1").arg(d.name));
    }
}

// With no filter, range or master, and a storage that selects every row it holds, a row that still
// exists must be in the order. One small fetch then answers what would otherwise need the whole
// selection.
bool DataSet::currentRowInDirtyOrder()
{
    if (!m_orderDirty || m_currentRow < 0 || m_filtered || hasRange() || m_master || !selectsEveryStoredRow())
        return false;
    std::unordered_map<RowId, Record> stored;
    doFetch({m_currentRow}, stored);
    return !stored.empty();
}

void DataSet::edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // A row just posted is edited without reading the whole order again first: a loop
    // that posts a row and edits it once more would read it for every row.
    if (!currentRowInDirtyOrder()) {
        ensureOrder();
        // Editing an empty dataset starts a new row instead.
        if (m_order.empty()) {
            append();
            return;
        }
    }
    if (!canModify())
        fail(QStringLiteral("Cannot modify a read-only dataset: %1").arg(displayName()));
    if (beforeEdit)
        beforeEdit(*this);
    // Comes before the row is read again. From here on, each way out that does not reach the Edit
    // state has to call doEndEdit().
    doBeginEdit(m_currentRow);
    // Edit starts from the record as it is stored now, not as it was read. A row held as
    // read, in a storage nobody else has changed since, is read again without converting
    // its fields once more.
    const auto held = m_cache.find(m_currentRow);
    const bool heldAsRead = held != m_cache.end() && m_heldAsRead.count(m_currentRow);
    Record fresh;
    Reread reread = Reread::Gone;
    try {
        // The epoch is passed on only if the cached record is marked as read; without one the
        // storage has nothing to compare with.
        reread = doReread(m_currentRow, heldAsRead ? m_heldEpoch : std::nullopt, fresh);
    } catch (...) {
        doEndEdit(m_currentRow);
        throw;
    }
    if (reread == Reread::Gone) {
        doEndEdit(m_currentRow);
        // The next use of the order selects again and drops the deleted row.
        m_orderDirty = true;
        fail(QStringLiteral("Record/Key deleted: %1").arg(displayName()));
    }
    // Lets go of a pending record, whose older values fieldValue() would otherwise write over the
    // fresh ones set below.
    settleCurrent();
    if (reread == Reread::Held && heldAsRead) {
        m_current = held->second;
    } else {
        cacheRecord(m_currentRow, fresh);
        noteFetched({m_currentRow});
        m_current = std::move(fresh);
    }
    computeCalcFields();
    m_state = DataSetState::Edit;
    m_modified = false;
    emit stateChanged();
    notify(&DataSet::dataSetChanged);
    if (afterEdit)
        afterEdit(*this);
}

// Does the same as insert(): the place of a new row follows from the order when it is next
// selected, not from the cursor.
void DataSet::append()
{
    insert();
}

// Only m_current is replaced. m_pos and m_currentRow stay on the row before, which is how cancel()
// finds its way back.
void DataSet::insert()
{
    checkActive();
    checkBrowseMode();
    if (!canModify())
        fail(QStringLiteral("Cannot modify a read-only dataset: %1").arg(displayName()));
    if (beforeInsert)
        beforeInsert(*this);
    settleCurrent();
    applyDefaults(m_current);
    // A detail's new rows belong to the master's current row.
    if (m_master && m_master->active()) {
        const std::vector<KeyPart> order = activeOrder();
        const QStringList masterNames = splitFieldNames(m_masterFields);
        // Pairs the names by position: the first master field fills the first field of the active
        // order, the second fills the second. That is the key applyMasterRange() limits the detail
        // to, so the new row falls within its range.
        for (int i = 0; i < masterNames.size() && size_t(i) < order.size(); ++i) {
            const FieldDef &d = m_def.fields[order[size_t(i)].field];
            m_current[size_t(order[size_t(i)].field)] =
                convertValue(m_master->fieldByName(masterNames[i])->value(), d.type, d.size, d.name);
        }
    }
    m_state = DataSetState::Insert;
    m_modified = false;
    computeCalcFields();
    if (onNewRecord) {
        onNewRecord(*this);
    }
    // Values set by onNewRecord do not count as the user's changes. A new row left untouched is
    // therefore cancelled, not posted, when the cursor moves away.
    m_modified = false;
    emit stateChanged();
    notify(&DataSet::dataSetChanged);
    if (afterInsert)
        afterInsert(*this);
}

// Does nothing outside Edit and Insert. If a hook, the validation or the storage throws, the state
// is not changed, so the values can be corrected and posted again.
void DataSet::post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Lets controls hand over text that is still being typed. It has to come before beforePost and
    // the validation, which would otherwise see the old values.
    emit updateRecordRequested();
    if (beforePost)
        beforePost(*this);
    settleCurrent();
    validate(m_current);
    if (m_state == DataSetState::Insert) {
        // A copy, so that a failing doInsert leaves the entered values in m_current.
        Record values = m_current;
        const RowId row = doInsert(values);
        cacheRecord(row, values);
        forgetHeld(row);
        m_current = values;
        m_currentRow = row;
        m_orderDirty = true;
    } else {
        Record values = m_current;
        // The cached record stays in place until the written one takes its place below.
        static const Record kNotRead;
        const auto cached = m_cache.find(m_currentRow);
        // A reference into the cache, so it must not be used after the cached record is
        // overwritten below. If the row is no longer cached, `before` is empty, and with an active
        // order a change of key is assumed.
        const Record &before = cached != m_cache.end() ? cached->second : kNotRead;
        doUpdate(m_currentRow, before, values);
        doEndEdit(m_currentRow);
        // The order changes only when a key, range or filter field changed.
        bool reorder = m_filtered || hasRange() || m_master;
        for (const KeyPart &k : activeOrder())
            reorder = reorder || before.empty() || before[size_t(k.field)] != values[size_t(k.field)];
        m_cache[m_currentRow] = values;
        forgetHeld(m_currentRow);
        m_current = std::move(values);
        if (reorder)
            m_orderDirty = true;
    }
    m_state = DataSetState::Browse;
    m_modified = false;
    m_eof = m_bof = false;
    // The order is read again only when something needs it, so that a loop of appends
    // does not re-read the whole order after every row.
    computeCalcFields();
    emit stateChanged();
    notify(&DataSet::dataSetChanged);
    if (afterPost)
        afterPost(*this);
}

// Drops the entered values and shows the stored row again.
void DataSet::cancel()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    if (m_state == DataSetState::Edit)
        doEndEdit(m_currentRow);
    m_state = DataSetState::Browse;
    m_modified = false;
    // ensureOrder() loads the row only if the order was dirty, so loadCurrent() is needed to throw
    // away the edited values in all cases. The state must already be Browse, or the first would
    // not load at all.
    ensureOrder();
    loadCurrent();
    emit stateChanged();
    notify(&DataSet::dataSetChanged);
    if (afterCancel)
        afterCancel(*this);
}

// On a row being inserted, nothing is stored yet, so deleting means cancelling.
void DataSet::deleteRecord()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    ensureOrder();
    if (m_order.empty())
        fail(QStringLiteral("Cannot perform this operation on an empty dataset: %1").arg(displayName()));
    if (!canModify())
        fail(QStringLiteral("Cannot modify a read-only dataset: %1").arg(displayName()));
    if (beforeDelete)
        beforeDelete(*this);
    const RowId row = m_currentRow;
    if (m_state == DataSetState::Edit) {
        doEndEdit(row);
        m_state = DataSetState::Browse;
    }
    doDelete(row);
    m_cache.erase(row);
    forgetHeld(row);
    // Removes the one entry instead of selecting again. The following rows move up by one, so the
    // position index has to be dropped too.
    m_order.erase(m_order.begin() + m_pos);
    forgetPositions();
    // The same position now holds the next row. Deleting the last of 5 rows goes from position 4
    // to 3, and deleting the only row gives -1.
    setPosition(std::min(m_pos, int(m_order.size()) - 1));
    m_eof = m_order.empty();
    m_bof = m_order.empty();
    emit stateChanged();
    notify(&DataSet::dataSetChanged);
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

// Ends an edit or insert before the cursor moves or the selection changes. The two signals come
// first because controls may still hold input, and handing it over can set m_modified, which then
// decides between posting and cancelling. An error in post() passes to the caller and stops its
// move.
void DataSet::checkBrowseMode()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    emit checkBrowseModeRequested();
    emit updateRecordRequested();
    if (m_modified)
        post();
    else
        cancel();
}

// ---------------------------------------------------------------- controls

void DataSet::disableControls()
{
    // Calls nest: signals resume only after as many calls of enableControls().
    ++m_disableCount;
}

void DataSet::enableControls()
{
    // A call without a matching disableControls() is ignored, so the count cannot go below zero.
    if (m_disableCount > 0 && --m_disableCount == 0) {
        m_pendingChange = false;
        emit dataSetChanged();
    }
}

// ---------------------------------------------------------------- reading rows for grids

Bookmark DataSet::bookmarkAt(int pos)
{
    checkActive();
    ensureOrder();
    if (pos < 0 || pos >= int(m_order.size()))
        return Bookmark{};
    return Bookmark{m_order[size_t(pos)]};
}

// Reads a run of rows without moving the cursor and without touching the read cache. Each record
// holds the data fields followed by the calculated ones: 4 stored and 1 calculated field give 5
// values.
std::vector<Record> DataSet::recordsAt(int from, int count)
{
    checkActive();
    ensureOrder();
    from = std::max(from, 0);
    // Added in 64 bits, so that a very large count meaning "all the rest" does not overflow.
    const int to = int(std::min<qint64>(qint64(m_order.size()), qint64(from) + std::max(count, 0)));
    std::vector<Record> out;
    if (from >= to)
        return out;
    const std::vector<RowId> ids(m_order.begin() + from, m_order.begin() + to);
    std::unordered_map<RowId, Record> rows;
    rows.reserve(ids.size());
    doFetch(ids, rows);
    out.reserve(ids.size());
    for (RowId id : ids) {
        auto it = rows.find(id);
        // A row that has vanished becomes a record of nulls, so that entry i still belongs to
        // position from + i.
        out.push_back(it != rows.end() ? std::move(it->second) : Record(size_t(m_def.fields.size())));
    }
    if (m_calcSpecs.empty())
        return out;
    // Calculated fields are computed with each row shown as the current one (as a record
    // filter does); the current record and its calculated values are put back afterwards.
    settleCurrent();
    Record keptCurrent = std::move(m_current);
    std::vector<QVariant> keptCalc = std::move(m_calcValues);
    // Runs also when onCalcFields throws, so the current record cannot be left showing one of the
    // listed rows.
    auto restore = qScopeGuard([&] {
        m_current = std::move(keptCurrent);
        m_calcValues = std::move(keptCalc);
    });
    for (Record &rec : out) {
        m_current = std::move(rec);
        computeCalcFields();
        rec = std::move(m_current);
        rec.insert(rec.end(), m_calcValues.begin(), m_calcValues.end());
    }
    return out;
}

// ---------------------------------------------------------------- index, keys, ranges

void DataSet::setIndexName(const QString &name)
{
    if (active()) {
        checkBrowseMode();
        if (!name.isEmpty() && !m_def.index(name))
            fail(QStringLiteral("Index not found: %1 (%2)").arg(name, displayName()));
    }
    // The same index again needs no new selection; only the spelling is taken over. If field names
    // are in force the order does change, so that case goes on below.
    if (name.compare(m_indexName, Qt::CaseInsensitive) == 0 && m_indexFieldNames.isEmpty()) {
        m_indexName = name;
        return;
    }
    m_indexName = name;
    m_indexFieldNames.clear();
    if (!active())
        return;
    // The rows are selected in the new order when they are next read, keeping the current
    // row: an order set just before a filter or a range (as a grid's saved sort is, before
    // its first filter) then costs no selection of its own, which over a large table is
    // most of the work. The rows are the same, so the current record stands meanwhile.
    m_orderDirty = true;
    m_bof = m_eof = m_order.empty();
    notify(&DataSet::dataSetChanged);
}

// Selects at once, unlike setIndexName(). The current row is kept if it is still selected,
// otherwise the first row becomes current.
void DataSet::setIndexFieldNames(const QString &names)
{
    m_indexFieldNames = splitFieldNames(names);
    if (active()) {
        resolveFieldList(names); // fails on an unknown field
        const RowId keep = m_currentRow;
        m_order = selectRows();
    forgetPositions();
        m_orderDirty = false;
        const int pos = keep >= 0 ? positionOf(keep) : -1;
        setPosition(pos >= 0 ? pos : (m_order.empty() ? -1 : 0));
        notify(&DataSet::dataSetChanged);
    }
}

std::optional<RowId> DataSet::findFirst(const std::vector<int> &fields, const QVariantList &values,
                                        LocateOptions options, bool nearest)
{
    // The storage cannot apply the code filter, so its own search might return a row that the
    // filter hides. The rows of m_order have already passed the filter and are searched instead.
    if (m_filtered && m_filterRecord) {
        ensureOrder();
        return scanFor(m_order, fields, values, options, nearest);
    }
    return doFindFirst(currentSelection(), fields, values, options, nearest);
}

// Returns false if the row is not in the current selection. Neither the hooks nor the signal run
// in that case.
bool DataSet::moveToRow(RowId row)
{
    ensureOrder();
    const int pos = positionOf(row);
    if (pos < 0)
        return false;
    if (beforeScroll)
        beforeScroll(*this);
    setPosition(pos);
    m_eof = m_bof = false;
    notifyScroll();
    return true;
}

// Brings key values to the types of their fields, as the comparisons expect. There must be at
// least one value per field; callers check this first.
QVariantList DataSet::convertKeyValues(const std::vector<int> &fields, const QVariantList &values) const
{
    QVariantList converted;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &d = m_def.fields[fields[i]];
        converted << convertValue(values[int(i)], d.type, d.size, d.name);
    }
    return converted;
}

// Searches by the active order and moves only on an exact match. Fewer values than key fields are
// allowed: with an index on City and ID, a key of just a city compares the city alone.
bool DataSet::findKey(const QVariantList &key)
{
    checkBrowseMode();
    const std::vector<KeyPart> order = activeOrder();
    if (order.empty())
        fail(QStringLiteral("No index is active: %1").arg(displayName()));
    if (size_t(key.size()) > order.size())
        fail(QStringLiteral("Too many key values: %1").arg(displayName()));
    std::vector<int> fields;
    QVariantList values;
    for (int i = 0; i < key.size(); ++i) {
        const FieldDef &d = m_def.fields[order[size_t(i)].field];
        fields.push_back(order[size_t(i)].field);
        values << convertValue(key[i], d.type, d.size, d.name);
    }
    LocateOptions opts;
    opts.caseInsensitive = !order.empty() && order[0].caseInsensitive;
    const std::optional<RowId> row = findFirst(fields, values, opts, false);
    return row && moveToRow(*row);
}

// Goes to the first row whose key is equal to or greater than the given one. Values beyond the
// fields of the order are ignored here, while findKey() rejects them.
void DataSet::findNearest(const QVariantList &key)
{
    checkBrowseMode();
    const std::vector<KeyPart> order = activeOrder();
    if (order.empty())
        fail(QStringLiteral("No index is active: %1").arg(displayName()));
    std::vector<int> fields;
    QVariantList values;
    for (int i = 0; i < key.size() && size_t(i) < order.size(); ++i) {
        const FieldDef &d = m_def.fields[order[size_t(i)].field];
        fields.push_back(order[size_t(i)].field);
        values << convertValue(key[i], d.type, d.size, d.name);
    }
    LocateOptions opts;
    opts.caseInsensitive = order[0].caseInsensitive;
    const std::optional<RowId> row = findFirst(fields, values, opts, true);
    ensureOrder();
    if (beforeScroll)
        beforeScroll(*this);
    if (row) {
        setPosition(positionOf(*row));
        m_eof = m_bof = false;
    } else {
        // Past every key: the last row, at the end.
        setPosition(int(m_order.size()) - 1);
        m_eof = true;
        m_bof = m_order.empty();
    }
    notifyScroll();
}

// On an open dataset both checks come before the range is stored, so a refused call leaves the old
// one in force. On a closed one the values are just kept for the next open().
void DataSet::setRange(const QVariantList &start, const QVariantList &end)
{
    if (active()) {
        const std::vector<KeyPart> order = activeOrder();
        if (order.empty())
            fail(QStringLiteral("No index is active: %1").arg(displayName()));
        if (size_t(std::max(start.size(), end.size())) > order.size())
            fail(QStringLiteral("Too many key values: %1").arg(displayName()));
    }
    m_rangeStart = start;
    m_rangeEnd = end;
    selectionChanged();
}

void DataSet::cancelRange()
{
    if (!hasRange())
        return;
    m_rangeStart.clear();
    m_rangeEnd.clear();
    selectionChanged();
}

// ---------------------------------------------------------------- filters

void DataSet::setFilter(const QString &text)
{
    // Parsed before anything is stored: a bad text throws and leaves the old filter working. While
    // closed, only the text is kept, and open() parses it if filtering is on.
    std::shared_ptr<const FilterExpr> expr;
    if (active() && !text.trimmed().isEmpty())
        expr = parseFilter(text, m_def);
    // The same text still counts as a change if it has just been parsed for the first time,
    // because the rows were selected without it.
    const bool changed = text != m_filterText || (expr && !m_filterExpr);
    m_filterText = text;
    m_filterExpr = expr;
    if (changed && m_filtered)
        selectionChanged();
}

void DataSet::setFiltered(bool f)
{
    if (f == m_filtered)
        return;
    m_filtered = f;
    if (f && active() && !m_filterExpr && !m_filterText.trimmed().isEmpty()) {
        // Off for the moment so that setFilter() does not select the rows itself; the call at the
        // end does it once. If the text is bad and setFilter() throws, filtering stays off.
        m_filtered = false;
        setFilter(m_filterText);
        m_filtered = true;
    }
    selectionChanged();
}

void DataSet::setFilterCaseInsensitive(bool ci)
{
    m_filterOptions->caseInsensitive = ci;
    if (m_filtered)
        selectionChanged();
}

void DataSet::setFilterNoPartialCompare(bool np)
{
    m_filterOptions->noPartialCompare = np;
    if (m_filtered)
        selectionChanged();
}

void DataSet::setFilterRecord(std::function<bool(DataSet &)> accept)
{
    m_filterRecord = std::move(accept);
    if (m_filtered)
        selectionChanged();
}

bool DataSet::predicateAccepts(const Record &rec)
{
    if (!m_filterRecord)
        return true;
    // The predicate reads fields of the dataset: show it the record as current.
    settleCurrent();
    Record saved = std::move(m_current);
    m_current = rec;
    bool ok = false;
    try {
        ok = m_filterRecord(*this);
    } catch (...) {
        m_current = std::move(saved);
        throw;
    }
    m_current = std::move(saved);
    return ok;
}

// ---------------------------------------------------------------- locate and lookup

bool DataSet::matches(const Record &rec, const std::vector<int> &fields, const QVariantList &values,
                      const TableDef &def, LocateOptions options)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const QVariant &v = rec[size_t(fields[i])];
        const QVariant &want = values[int(i)];
        if (want.isNull() || v.isNull()) {
            if (want.isNull() != v.isNull())
                return false;
            continue;
        }
        if (isTextType(def.fields[fields[i]].type)) {
            const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString s = v.toString(), w = want.toString();
            if (options.partialKey ? !s.startsWith(w, cs) : s.compare(w, cs) != 0)
                return false;
        } else if (compareValues(v, want, false) != 0) {
            return false;
        }
    }
    return true;
}

std::optional<RowId> DataSet::doFindFirst(const RowSelection &sel, const std::vector<int> &fields,
                                          const QVariantList &values, LocateOptions options, bool nearest)
{
    // Generic scan in the dataset's order, for storages without a faster search.
    return scanFor(doSelect(sel), fields, values, options, nearest);
}

// Returns the first fitting row in the order of `ids`. It reads block by block, so an early match
// spares the rest, and walks the block rather than the fetched map, whose order is arbitrary.
std::optional<RowId> DataSet::scanFor(const std::vector<RowId> &ids, const std::vector<int> &fields,
                                      const QVariantList &values, LocateOptions options, bool nearest)
{
    for (size_t from = 0; from < ids.size(); from += kFetchBlock) {
        const std::vector<RowId> block(ids.begin() + long(from),
                                       ids.begin() + long(std::min(ids.size(), from + kFetchBlock)));
        std::unordered_map<RowId, Record> rows;
        doFetch(block, rows);
        for (RowId id : block) {
            const auto it = rows.find(id);
            if (it == rows.end())
                continue;
            if (nearest) {
                int c = 0;
                // Later fields count only while the earlier ones are equal. In the order albany,
                // Austin, boston, ignoring case, the key "b" passes over the first two and stops
                // at boston.
                for (size_t i = 0; i < fields.size() && c == 0; ++i)
                    c = compareValues(it->second[size_t(fields[i])], values[int(i)], options.caseInsensitive);
                if (c >= 0)
                    return id;
            } else if (matches(it->second, fields, values, m_def, options)) {
                return id;
            }
        }
    }
    return std::nullopt;
}

// Searches any fields, indexed or not, but only among the rows that index, range and filter
// currently select. Without a match it returns false and the cursor stays.
bool DataSet::locate(const QString &keyFields, const QVariantList &values, LocateOptions options)
{
    checkBrowseMode();
    const std::vector<int> fields = resolveFieldList(keyFields);
    if (fields.size() != size_t(values.size()))
        fail(QStringLiteral("Locate needs one value per field: %1").arg(keyFields));
    const QVariantList converted = convertKeyValues(fields, values);
    const std::optional<RowId> row = findFirst(fields, converted, options, false);
    return row && moveToRow(*row);
}

// Answers from this dataset without moving its cursor or ending an edit, so computeCalcFields() of
// another dataset can call it at any time. It gives null if nothing matches, one value for one
// result field, and a list for several.
QVariant DataSet::lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields)
{
    checkActive();
    const std::vector<int> fields = resolveFieldList(keyFields);
    if (fields.size() != size_t(values.size()))
        fail(QStringLiteral("Lookup needs one value per field: %1").arg(keyFields));
    const QVariantList converted = convertKeyValues(fields, values);
    const std::vector<int> results = resolveFieldList(resultFields);
    const std::optional<RowId> row = findFirst(fields, converted, LocateOptions{}, false);
    if (!row)
        return QVariant();
    std::unordered_map<RowId, Record> rows;
    doFetch({*row}, rows);
    // The row may have been deleted between the search and this read.
    if (!rows.count(*row))
        return QVariant();
    const Record &rec = rows[*row];
    if (results.size() == 1)
        return rec[size_t(results[0])];
    QVariantList out;
    for (int r : results)
        out << rec[size_t(r)];
    return out;
}

// ---------------------------------------------------------------- master-detail

void DataSet::applyMasterRange()
{
    m_masterNoRow = !m_master || !m_master->active() || m_master->isEmpty();
    QVariantList key;
    if (!m_masterNoRow)
        for (const QString &n : splitFieldNames(m_masterFields)) {
            Field *f = m_master->findField(n);
            key << (f ? f->value() : QVariant());
        }
    m_rangeStart = key;
    m_rangeEnd = key;
}

void DataSet::setMasterSource(DataSet *master, const QString &masterFields)
{
    // The connections to the old master have to go first, or its moves would still reposition this
    // dataset.
    if (m_master) {
        disconnect(m_masterScroll);
        disconnect(m_masterChange);
        disconnect(m_masterClose);
    }
    m_master = master;
    m_masterFields = masterFields;
    if (!master) {
        m_masterNoRow = false;
        // The master's key was kept as an ordinary range, so it is removed along with the master,
        // and all rows can be selected again.
        m_rangeStart.clear();
        m_rangeEnd.clear();
        selectionChanged();
        return;
    }
    auto follow = [this] {
        // A detail row being edited is not interrupted by a move of the master; its values would
        // be lost when the cursor is reset.
        if (!active() || m_state == DataSetState::Edit || m_state == DataSetState::Insert)
            return;
        applyMasterRange();
        resetCursor();
        notify(&DataSet::dataSetChanged);
    };
    m_masterScroll = connect(master, &DataSet::dataSetScrolled, this, follow);
    // Posting a changed key in the master sends no scroll signal, so its changes have to be
    // followed as well.
    m_masterChange = connect(master, &DataSet::dataSetChanged, this, follow);
    // Only the pointer is cleared, so that nothing reaches a master that no longer exists.
    m_masterClose = connect(master, &QObject::destroyed, this, [this] { m_master = nullptr; });
    if (active()) {
        applyMasterRange();
        resetCursor();
        notify(&DataSet::dataSetChanged);
    }
}

} // namespace orv::db
