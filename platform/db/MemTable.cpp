/*
 * Keeps a table's rows in memory, enforcing its unique keys, numbering its autoincrement fields
 * and passing blob values through a pair of hooks. Opening checks the declared fields, then starts
 * with no rows and a counter of zero. A new row passes the key check first, then numbering, then
 * packing, and only then enters the row store; fetching unpacks, so callers see plain values.
 * Single edits check keys by scanning the rows, whereas a bulk load builds ordered key sets once
 * and keeps them in step with each row appended.
 */
#include "platform/db/MemTable.h"

#include "platform/core/ByteStreams.h"
#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/TableFile.h"

namespace orv::db {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw EDatabaseError(message);
}

bool isBlob(FieldType type)
{
    return type == FieldType::Binary || type == FieldType::Memo;
}

} // namespace

MemTable::MemTable(QObject *parent) : MemoryDataSet(parent) {}

MemTable::~MemTable()
{
    // Closing happens here because a virtual call made from a base class destructor would no
    // longer reach this class's doClose.
    try {
        close();
    } catch (...) {
        // closing never throws out of a destructor
    }
}

void MemTable::setFieldDefs(const TableDef &def)
{
    if (active())
        fail(QStringLiteral("Cannot change the fields of an open table: %1").arg(displayName()));
    m_declared = def;
}

void MemTable::addField(const QString &name, FieldType type, int size, bool required)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.required = required;
    // The change is made on a copy, so m_declared is untouched when setFieldDefs refuses because
    // the table is open.
    TableDef def = m_declared;
    def.fields << f;
    setFieldDefs(def);
}

void MemTable::addIndex(const IndexDef &index)
{
    // A primary index goes to the front whatever the order of the calls: adding Name and then a
    // primary ID gives ID, Name.
    TableDef def = m_declared;
    if (index.primary)
        def.indexes.prepend(index);
    else
        def.indexes << index;
    setFieldDefs(def);
}

TableDef MemTable::doOpen()
{
    const TableDef &def = m_declared;
    if (def.fields.isEmpty())
        fail(QStringLiteral("A table needs at least one field: %1").arg(displayName()));
    m_autoincFields.clear();
    for (int i = 0; i < def.fields.size(); ++i) {
        const FieldDef &f = def.fields[i];
        if (f.name.trimmed().isEmpty() || f.type == FieldType::Unknown)
            fail(QStringLiteral("Invalid field definition %1 in %2").arg(i + 1).arg(displayName()));
        // fieldIndex is relied on to give the first match, so a repeated name shows up at its
        // second place: for ID, Name, ID the lookup at i = 2 gives 0.
        if (def.fieldIndex(f.name) != i)
            fail(QStringLiteral("Duplicate field name %1 in %2").arg(f.name, displayName()));
        if (f.type == FieldType::Autoinc)
            m_autoincFields.push_back(i);
    }
    // Checked once here so that uniqueIndexKeys can use the result of fieldIndex as a position
    // without testing for -1.
    for (const IndexDef &idx : def.indexes)
        for (const QString &f : idx.fields)
            if (def.fieldIndex(f) < 0)
                fail(QStringLiteral("Index field not found: %1 (%2)").arg(f, displayName()));
    m_rows.clear();
    m_autoinc = 0;
    return def;
}

void MemTable::doClose()
{
    m_rows.clear();
}

void MemTable::takeAutoinc(Record &values)
{
    if (!m_autoincFields.empty())
        numberAutoincFields(values, m_autoincFields, m_autoinc);
}

std::vector<std::vector<KeyPart>> MemTable::uniqueIndexKeys() const
{
    const TableDef &def = definition();
    std::vector<std::vector<KeyPart>> all;
    for (const IndexDef &idx : def.indexes) {
        if (!idx.primary && !idx.unique)
            continue;
        std::vector<KeyPart> keys;
        for (const QString &f : idx.fields)
            keys.push_back(KeyPart{def.fieldIndex(f), idx.caseInsensitive, idx.descending});
        all.push_back(std::move(keys));
    }
    return all;
}

MemTable::LoadKeys MemTable::loadKeys() const
{
    LoadKeys all;
    for (std::vector<KeyPart> &keys : uniqueIndexKeys())
        all.push_back(std::make_unique<UniqueKeys>(m_rows, std::move(keys), definition()));
    return all;
}

// Scans the held rows for each unique index, which suits single edits; appendLoaded uses prepared
// key sets instead. The row being updated is passed as self, so that it does not clash with its
// own old key; a new row passes -1.
void MemTable::checkUnique(const Record &values, RowId self) const
{
    for (const std::vector<KeyPart> &keys : uniqueIndexKeys())
        if (m_rows.findDuplicate(values, keys, definition(), self) >= 0)
            throw EDBEngineError(QStringLiteral("Key violation."), ErrKeyViolation);
}

QVariant MemTable::packedValue(int field, const QVariant &value) const
{
    const FieldType type = definition().fields[field].type;
    if (!packsBlobs() || !isBlob(type) || value.isNull())
        return value;
    // A memo is packed as UTF-8, which unpacked reverses. An empty value is kept as it is, because
    // unpacked passes over empty values and would not hand them to the hook.
    const QByteArray bytes = type == FieldType::Memo ? value.toString().toUtf8() : value.toByteArray();
    return bytes.isEmpty() ? value : QVariant(RunOnBytes(onCompressBlobStream, bytes));
}

Record MemTable::packed(Record rec) const
{
    if (!packsBlobs())
        return rec;
    for (size_t i = 0; i < rec.size() && i < size_t(definition().fields.size()); ++i)
        rec[i] = packedValue(int(i), rec[i]);
    return rec;
}

Record MemTable::unpacked(Record rec) const
{
    if (!packsBlobs())
        return rec;
    const TableDef &def = definition();
    for (int i = 0; i < def.fields.size() && size_t(i) < rec.size(); ++i) {
        QVariant &v = rec[size_t(i)];
        if (!isBlob(def.fields[i].type) || v.isNull() || v.toByteArray().isEmpty())
            continue;
        const QByteArray bytes = RunOnBytes(onDecompressBlobStream, v.toByteArray());
        v = def.fields[i].type == FieldType::Memo ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
    }
    return rec;
}

void MemTable::doFetch(const std::vector<RowId> &rows, std::unordered_map<RowId, Record> &out)
{
    for (RowId id : rows)
        if (m_rows.contains(id))
            out[id] = plainRecord(id);
}

RowId MemTable::doInsert(Record &values)
{
    // The check precedes the numbering so that a refused row uses up no number. packed works on a
    // copy, so the caller's values stay plain.
    checkUnique(values, -1);
    takeAutoinc(values);
    return m_rows.append(packed(values));
}

void MemTable::doUpdate(RowId row, const Record &before, Record &values)
{
    checkUnique(values, row);
    // A row that is gone also takes this path, so that the base method raises its record deleted
    // error before m_rows.at is reached.
    if (!packsBlobs() || !m_rows.contains(row))
        return MemoryDataSet::doUpdate(row, before, values);
    // Only a changed blob goes through the hook again; the others stay as they sit.
    const Record &kept = m_rows.at(row);
    const TableDef &def = definition();
    Record stored = values;
    for (size_t i = 0; i < stored.size() && i < size_t(def.fields.size()); ++i) {
        // A change is found by comparing the plain values with each other, since kept may hold the
        // packed form and would differ from both.
        const bool unchanged = i < before.size() && i < kept.size() && values[i] == before[i];
        if (isBlob(def.fields[int(i)].type))
            stored[i] = unchanged ? kept[i] : packedValue(int(i), values[i]);
    }
    MemoryDataSet::doUpdate(row, before, stored);
}

void MemTable::appendLoaded(Record rec, const LoadKeys &keys)
{
    // All the keys are tested before anything changes, so a violation leaves the store, the
    // counter and the key sets as they were. The new row is registered by its id afterwards, since
    // the key sets point at the stored record and not at rec.
    for (const auto &k : keys)
        if (k->contains(rec))
            throw EDBEngineError(QStringLiteral("Key violation."), ErrKeyViolation);
    takeAutoinc(rec);
    const RowId id = m_rows.append(packed(std::move(rec)));
    for (const auto &k : keys)
        k->add(id);
}

void MemTable::emptyTable()
{
    checkActive();
    if (state() == DataSetState::Edit || state() == DataSetState::Insert)
        cancel();
    m_rows.clear();
    m_autoinc = 0;
    refresh();
}

void MemTable::loadFromDataSet(DataSet &source, bool copyStructure)
{
    if (copyStructure) {
        close();
        TableDef def;
        for (const FieldDef &f : source.definition().fields) {
            FieldDef c;
            c.name = f.name;
            c.type = f.type;
            c.size = f.size;
            c.required = f.required;
            def.fields << c;
        }
        setFieldDefs(def);
        open();
    }
    checkActive();
    checkBrowseMode();
    if (&source == this)
        fail(QStringLiteral("A table cannot be loaded from itself: %1").arg(displayName()));
    const TableDef &mine = definition();
    // With source fields ID, Name, Zip and own fields Name, ID the pairs are (0,1) and (1,0), and
    // Zip is dropped.
    std::vector<std::pair<int, int>> map; // (source field, own field)
    for (int i = 0; i < source.definition().fields.size(); ++i) {
        const int own = mine.fieldIndex(source.definition().fields[i].name);
        if (own >= 0)
            map.emplace_back(i, own);
    }
    // The copies are ours: values already in their field's form move over as they are,
    // and with the same fields in the same places each record moves over whole.
    bool samePlaces = source.definition().fields.size() == mine.fields.size() && map.size() == size_t(mine.fields.size());
    for (size_t i = 0; i < map.size() && samePlaces; ++i)
        samePlaces = map[i].first == int(i) && map[i].second == int(i);
    const auto take = [&mine](QVariant &value, int to) {
        const FieldDef &d = mine.fields[to];
        if (!isStorageForm(value, d.type, d.size))
            value = convertValue(value, d.type, d.size, d.name);
    };
    std::vector<Record> rows = shownRecords(source);
    m_rows.reserve(m_rows.size() + rows.size());
    // Built once from the rows already held; appendLoaded then adds each new row, so duplicates
    // within the source are found too.
    const LoadKeys keys = loadKeys();
    for (Record &src : rows) {
        if (samePlaces) {
            for (int f = 0; f < int(src.size()); ++f)
                take(src[size_t(f)], f);
            appendLoaded(std::move(src), keys);
            continue;
        }
        Record rec(size_t(mine.fields.size()));
        for (const auto &[from, to] : map) {
            take(src[size_t(from)], to);
            rec[size_t(to)] = std::move(src[size_t(from)]);
        }
        appendLoaded(std::move(rec), keys);
    }
    refresh();
}

void MemTable::sortOn(const QString &fieldNames, bool caseInsensitive)
{
    checkActive();
    checkBrowseMode();
    std::vector<KeyPart> keys;
    for (int f : resolveFieldList(fieldNames))
        keys.push_back(KeyPart{f, caseInsensitive, false});
    // This reorders the store itself. A selection with its own order still sorts by that, and this
    // order settles its ties.
    m_rows.sortNatural(keys, definition());
    refresh();
}

} // namespace orv::db
