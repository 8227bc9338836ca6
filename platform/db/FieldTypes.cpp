/*
 * Maps field types to their names and back through one table, groups the types, and finds fields
 * and indexes in a table definition. Both directions scan the same rows, so a name from one
 * function is read back by the other. Name searches ignore case and stop at the first match.
 */
#include "platform/db/FieldTypes.h"

namespace orv::db {

namespace {
// A type without a row comes out as "Unknown" and cannot be read back, so a new FieldType needs a
// row here.
const std::pair<FieldType, const char *> kNames[] = {
    {FieldType::Alpha, "Alpha"},     {FieldType::Date, "Date"},       {FieldType::Time, "Time"},
    {FieldType::Timestamp, "Timestamp"}, {FieldType::Memo, "Memo"},   {FieldType::Binary, "Binary"},
    {FieldType::Logical, "Logical"}, {FieldType::Short, "Short"},     {FieldType::Long, "Long"},
    {FieldType::Autoinc, "Autoinc"}, {FieldType::Number, "Number"},   {FieldType::Money, "Money"},
};
} // namespace

QString fieldTypeName(FieldType t)
{
    for (const auto &[type, name] : kNames)
        if (type == t)
            return QLatin1String(name);
    return QStringLiteral("Unknown");
}

FieldType fieldTypeFromName(const QString &name)
{
    for (const auto &[type, n] : kNames)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return type;
    return FieldType::Unknown;
}

bool isTextType(FieldType t) { return t == FieldType::Alpha || t == FieldType::Memo; }
bool isIntegerType(FieldType t) { return t == FieldType::Short || t == FieldType::Long || t == FieldType::Autoinc; }
bool isFloatType(FieldType t) { return t == FieldType::Number || t == FieldType::Money; }
bool isNumericType(FieldType t) { return isIntegerType(t) || isFloatType(t); }

int TableDef::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const IndexDef *TableDef::primaryIndex() const
{
    // The result points into `indexes`, so it must not be kept once that list changes.
    for (const IndexDef &i : indexes)
        if (i.primary)
            return &i;
    return nullptr;
}

const IndexDef *TableDef::index(const QString &name) const
{
    if (name.isEmpty())
        return primaryIndex();
    // The primary index is passed over even if it carries a name; only the empty name reaches it.
    for (const IndexDef &i : indexes)
        if (!i.primary && i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

} // namespace orv::db
