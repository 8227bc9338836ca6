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
