/*
 * Keeps the live records of a dBase table in memory for the engine and writes each change through
 * to the file. doOpen() opens the DbfTable and loads its rows; doInsert(), doUpdate() and
 * doDelete() change the file first and the rows after it, so that a failed write leaves the rows
 * as they were. The record number serves as the row id throughout.
 */
#include "platform/dbase/DbfDataSet.h"

#include "platform/db/Field.h"
#include "platform/dbase/DbfTable.h"

#include <QFileInfo>

namespace orv::dbase {

DbfDataSet::DbfDataSet(QObject *parent) : MemoryDataSet(parent) {}

DbfDataSet::DbfDataSet(const QString &path, QObject *parent) : MemoryDataSet(parent), m_path(path) {}

// Closes here, while virtual calls still reach this class's doClose().
DbfDataSet::~DbfDataSet()
{
    try {
        close();
    } catch (...) {
        // closing never throws out of a destructor
    }
}

void DbfDataSet::setFileName(const QString &path)
{
    if (active())
        throw EDbaseError(QStringLiteral("Cannot change the file of an open dataset: %1").arg(displayName()));
    m_path = path;
}

QString DbfDataSet::displayName() const
{
    return QFileInfo(m_path).completeBaseName();
}

namespace {

// Relies on `def` having one field for each value, in the same order, as engineDefinition() builds
// it.
orv::db::Record toRecord(const orv::db::TableDef &def, const std::vector<QVariant> &values)
{
    orv::db::Record rec(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const orv::db::FieldDef &f = def.fields[int(i)];
        rec[i] = orv::db::convertValue(values[i], f.type, f.size, f.name);
    }
    return rec;
}

} // namespace

orv::db::TableDef DbfDataSet::doOpen()
{
    m_table = std::make_unique<DbfTable>(m_path, readOnly() ? DbfTable::Mode::Read : DbfTable::Mode::ReadWrite);
    const orv::db::TableDef def = engineDefinition(m_table->fields());
    m_rows.clear();
    try {
        m_table->readRecords(Records::Live, [&](int recno, const std::vector<QVariant> &values) {
            m_rows.append(toRecord(def, values), recno);
        });
    } catch (...) {
        // A record that cannot be read fails the whole opening: no rows and no open table stay
        // behind.
        m_rows.clear();
        m_table.reset();
        throw;
    }
    return def;
}

void DbfDataSet::doClose()
{
    m_rows.clear();
    m_table.reset();
}

namespace {

// The values a record keeps in the file, for the engine's record: numbers as written.
std::vector<QVariant> fileValues(const orv::db::Record &values)
{
    return std::vector<QVariant>(values.begin(), values.end());
}

} // namespace

orv::db::RowId DbfDataSet::doInsert(orv::db::Record &values)
{
    // Throws before any row is added when a value does not fit its field.
    const int recno = m_table->append(fileValues(values));
    // What the file holds now (a text cut to its field, a number rounded to its decimals).
    values = toRecord(definition(), m_table->values(recno));
    m_rows.append(values, recno);
    return recno;
}

void DbfDataSet::doUpdate(orv::db::RowId row, const orv::db::Record &before, orv::db::Record &values)
{
    Q_UNUSED(before);
    m_table->update(int(row), fileValues(values));
    // Read back for the same reason as in doInsert(): the caller's record must show what the file
    // holds.
    values = toRecord(definition(), m_table->values(int(row)));
    m_rows.replace(row, values);
}

void DbfDataSet::doDelete(orv::db::RowId row)
{
    // The record is marked, not taken out, so the numbers of the other records, and with them
    // their row ids, stay valid.
    m_table->setDeleted(int(row), true);
    m_rows.remove(row);
}

} // namespace orv::dbase
