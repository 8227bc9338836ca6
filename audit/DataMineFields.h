#pragma once
// Small readers and writers that the audit engine's routines share: typed field reads of
// the claim tables, the money text, the two caption forms and the detail-table rows.

#include "foundation/Formatting.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "platform/db/Table.h"

#include "audit/AuditBands.h"

#include <initializer_list>
#include <utility>

namespace orv::audit::fields {

inline double num(const orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asFloat();
}

inline int integer(const orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asInteger();
}

inline QString text(const orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asString();
}

inline bool flag(const orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asBoolean();
}

// A field that the table may not have reads as blank.
inline double optionalNum(const orv::db::DataSet &d, const char *field)
{
    const orv::db::Field *f = d.findField(QLatin1String(field));
    return f ? f->asFloat() : 0;
}

inline bool optionalFlag(const orv::db::DataSet &d, const char *field)
{
    const orv::db::Field *f = d.findField(QLatin1String(field));
    return f && f->asBoolean();
}

inline QString money(double value)
{
    return FormatMoneyText(value);
}

// The repair form of a caption for the building and APS estimates, the contents form for
// the contents estimate.
inline QString form(int estimateType, const char *contents, const char *repair)
{
    return QLatin1String(estimateType == kContentsType ? contents : repair);
}

inline bool isRepairType(int estimateType)
{
    return estimateType == kBuildingType || estimateType == kAPSType;
}

// "text [n]".
inline QString counted(const QString &text, int n)
{
    return text + QStringLiteral(" [") + QString::number(n) + QLatin1Char(']');
}

inline void appendDetail(orv::db::MemTable &t, std::initializer_list<std::pair<const char *, QVariant>> values)
{
    t.append();
    for (const auto &[name, value] : values)
        t.fieldByName(QLatin1String(name))->setValue(value);
    t.post();
}

// Closes a scratch table and removes its filter when the scope ends, however it ends.
struct ClosedAndUnfiltered {
    orv::db::Table &table;
    explicit ClosedAndUnfiltered(orv::db::Table &t) : table(t) {}
    ClosedAndUnfiltered(const ClosedAndUnfiltered &) = delete;
    ClosedAndUnfiltered &operator=(const ClosedAndUnfiltered &) = delete;
    ~ClosedAndUnfiltered()
    {
        if (table.active())
            table.close();
        table.setFiltered(false);
        table.setFilter(QString());
    }
};

} // namespace orv::audit::fields
