#pragma once
// Small table fixtures for the query and memory table tests.

#include "platform/db/DataSet.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"

#include <QDir>

#include <vector>

namespace orv::dbtest {

using namespace orv::db;

inline FieldDef field(const char *name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

// A claims table of the usual width: thirty fields of mixed types, a primary index on ID
// and a case-insensitive index on the name.
inline TableDef claimsDef()
{
    TableDef d;
    FieldDef id = field("ID", FieldType::Long);
    id.required = true;
    d.fields << id << field("Name", FieldType::Alpha, 30) << field("BoxID", FieldType::Long)
             << field("Amount", FieldType::Money) << field("Closed", FieldType::Logical) << field("DLoss", FieldType::Date)
             << field("Notes", FieldType::Memo, 40) << field("Addr", FieldType::Alpha, 40) << field("City", FieldType::Alpha, 20)
             << field("State", FieldType::Alpha, 2) << field("Zip", FieldType::Alpha, 10) << field("Phone", FieldType::Alpha, 14)
             << field("Adjuster", FieldType::Alpha, 20) << field("Policy", FieldType::Alpha, 15)
             << field("Deductible", FieldType::Money) << field("LimitAmt", FieldType::Money)
             << field("DReported", FieldType::Date) << field("DClosed", FieldType::Date) << field("Pct", FieldType::Short)
             << field("Rate", FieldType::Number) << field("Salvage", FieldType::Number) << field("Reserve", FieldType::Money)
             << field("Paid", FieldType::Money) << field("Status", FieldType::Alpha, 1) << field("Kind", FieldType::Short)
             << field("Region", FieldType::Long) << field("Stamp", FieldType::Timestamp) << field("TimeIn", FieldType::Time)
             << field("Flag", FieldType::Logical) << field("Visits", FieldType::Long);
    d.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
    d.indexes << IndexDef{"ByName", {"Name"}, false, false, true, false};
    return d;
}

inline TableDef tableDef(std::initializer_list<FieldDef> fields)
{
    TableDef d;
    for (const FieldDef &f : fields)
        d.fields << f;
    return d;
}

// Makes the table file `file` in `folder` and posts `rows` (one value per field, in
// field order; a null QVariant leaves the field blank and the table numbers Autoinc).
inline void makeTable(const QString &folder, const QString &file, const TableDef &def,
                      const std::vector<QVariantList> &rows)
{
    createTableFile(QDir(folder).filePath(file), def);
    Table t(folder, file);
    t.open();
    for (const QVariantList &row : rows) {
        t.append();
        for (int i = 0; i < row.size(); ++i)
            if (!row[i].isNull())
                t.fieldByName(def.fields[i].name)->setValue(row[i]);
        t.post();
    }
}

inline QString render(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::Double: return QString::number(v.toDouble());
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    default: return v.toString();
    }
}

// The rows of `ds` from the first, each as its data field values joined by "|".
inline QStringList rowsOf(DataSet &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList values;
        for (const FieldDef &f : ds.definition().fields)
            values << render(ds.fieldByName(f.name)->value());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace orv::dbtest
