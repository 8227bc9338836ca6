#pragma once
// Reading the fields of a printed row: a field the table does not have reads empty, 0 or
// false, as a blank field does.

#include "foundation/SafeOps.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QLatin1String>
#include <QString>

namespace orv::printing {

inline QString fieldText(orv::db::DataSet &t, const char *name)
{
    orv::db::Field *f = t.findField(QLatin1String(name));
    return f ? f->asString() : QString();
}

inline double fieldFloat(orv::db::DataSet &t, const char *name)
{
    orv::db::Field *f = t.findField(QLatin1String(name));
    return f ? f->asFloat() : 0.0;
}

inline int fieldInt(orv::db::DataSet &t, const char *name)
{
    orv::db::Field *f = t.findField(QLatin1String(name));
    return f ? f->asInteger() : 0;
}

inline bool fieldBool(orv::db::DataSet &t, const char *name)
{
    orv::db::Field *f = t.findField(QLatin1String(name));
    return f && f->asBoolean();
}

inline bool fieldIsNull(orv::db::DataSet &t, const char *name)
{
    orv::db::Field *f = t.findField(QLatin1String(name));
    return !f || f->isNull();
}

// The report's money text.
inline QString money(double value)
{
    return orv::db::formatDisplayText(value, orv::db::FieldType::Money, QString());
}

// A table of a report, opened (filtered when a filter is given) through the safe operations
// with message id 999 and closed however the report ends.
class OpenTable {
public:
    OpenTable(const QString &folder, const QString &name, const QString &filter = QString()) : m_table(folder, name)
    {
        if (!filter.isEmpty()) {
            m_table.setFilter(filter);
            m_table.setFiltered(true);
        }
        AbortIfFailed(SafeOpen(&m_table, 999));
    }
    ~OpenTable() { SafeClose(&m_table, 999); }
    OpenTable(const OpenTable &) = delete;
    OpenTable &operator=(const OpenTable &) = delete;
    orv::db::Table *operator->() { return &m_table; }
    orv::db::Table &operator*() { return m_table; }

private:
    orv::db::Table m_table;
};

} // namespace orv::printing
