#pragma once
// What the override screen's files share: field access of the current row (0 or empty when
// the dataset or the field is missing, a write that skips a missing field), the zero test
// of its values and the edition.
#include "appcore/Edition.h"
#include "foundation/Formatting.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QString>
#include <QVariant>

namespace orv::lineitems {

inline const orv::db::Field *fieldOf(const orv::db::DataSet *t, const char *name)
{
    return t ? t->findField(QLatin1String(name)) : nullptr;
}
inline double num(const orv::db::DataSet *t, const char *name)
{
    const orv::db::Field *f = fieldOf(t, name);
    return f ? f->asFloat() : 0;
}
inline int integer(const orv::db::DataSet *t, const char *name)
{
    const orv::db::Field *f = fieldOf(t, name);
    return f ? f->asInteger() : 0;
}
inline bool flag(const orv::db::DataSet *t, const char *name)
{
    const orv::db::Field *f = fieldOf(t, name);
    return f && f->asBoolean();
}
inline QString text(const orv::db::DataSet *t, const char *name)
{
    const orv::db::Field *f = fieldOf(t, name);
    return f ? f->asString() : QString();
}
inline void set(orv::db::DataSet *t, const char *name, const QVariant &value)
{
    if (orv::db::Field *f = t->findField(QLatin1String(name)))
        f->setValue(value);
}
inline bool editing(const orv::db::DataSet *t)
{
    return t && (t->state() == orv::db::DataSetState::Edit || t->state() == orv::db::DataSetState::Insert);
}

// A value is zero when it equals 0 within 0.00001.
inline bool zero(double v)
{
    return FloatsEqual(v, 0, 0.00001);
}
inline bool contractor()
{
    return CurrentEdition() == Edition::Contractor;
}

} // namespace orv::lineitems
