#include "platform/db/MemTable.h"

#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/TableFile.h"

namespace orv::db {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw EDatabaseError(message);
}

} // namespace

MemTable::MemTable(QObject *parent) : MemoryDataSet(parent) {}

MemTable::~MemTable()
{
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
    TableDef def = m_declared;
    def.fields << f;
    setFieldDefs(def);
}

void MemTable::addIndex(const IndexDef &index)
{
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
        if (def.fieldIndex(f.name) != i)
            fail(QStringLiteral("Duplicate field name %1 in %2").arg(f.name, displayName()));
        if (f.type == FieldType::Autoinc)
            m_autoincFields.push_back(i);
    }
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

void MemTable::checkUnique(const Record &values, RowId self) const
{
    const TableDef &def = definition();
    for (const IndexDef &idx : def.indexes) {
        if (!idx.primary && !idx.unique)
            continue;
        std::vector<KeyPart> keys;
        for (const QString &f : idx.fields)
            keys.push_back(KeyPart{def.fieldIndex(f), idx.caseInsensitive, idx.descending});
        if (m_rows.findDuplicate(values, keys, def, self) >= 0)
            throw EDBEngineError(QStringLiteral("Key violation."), ErrKeyViolation);
    }
}

RowId MemTable::doInsert(Record &values)
{
    checkUnique(values, -1);
    takeAutoinc(values);
    return MemoryDataSet::doInsert(values);
}

void MemTable::doUpdate(RowId row, const Record &before, Record &values)
{
    checkUnique(values, row);
    MemoryDataSet::doUpdate(row, before, values);
}

void MemTable::appendLoaded(Record rec)
{
    checkUnique(rec, -1);
    takeAutoinc(rec);
    m_rows.append(std::move(rec));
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
    std::vector<std::pair<int, int>> map; // (source field, own field)
    for (int i = 0; i < source.definition().fields.size(); ++i) {
        const int own = mine.fieldIndex(source.definition().fields[i].name);
        if (own >= 0)
            map.emplace_back(i, own);
    }
    for (const Record &src : shownRecords(source)) {
        Record rec(size_t(mine.fields.size()));
        for (const auto &[from, to] : map) {
            const FieldDef &d = mine.fields[to];
            rec[size_t(to)] = convertValue(src[size_t(from)], d.type, d.size, d.name);
        }
        appendLoaded(std::move(rec));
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
    m_rows.sortNatural(keys, definition());
    refresh();
}

} // namespace orv::db
