#pragma once
// Reading the fields of a printed row: a field the table does not have reads empty, 0 or
// false, as a blank field does.

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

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

} // namespace orv::printing
