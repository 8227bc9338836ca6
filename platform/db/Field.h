#pragma once
// A field of a dataset: its definition, its display properties and typed access to its
// value in the dataset's current record.

#include "platform/db/FieldTypes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace orv::db {

class DataSet;

enum class FieldKind { Data, Calculated, Lookup };

class Field {
public:
    Field(DataSet *dataSet, const FieldDef &def, FieldKind kind, int slot);

    DataSet *dataSet() const { return m_dataSet; }
    const QString &fieldName() const { return m_def.name; }
    FieldType dataType() const { return m_def.type; }
    int size() const { return m_def.size; }
    FieldKind kind() const { return m_kind; }
    const FieldDef &definition() const { return m_def; }
    bool isCalculated() const { return m_kind != FieldKind::Data; }
    // Position of the field in the dataset's field list (the order grids show).
    int index() const;
    void setIndex(int index);
    // Position of the value in the record (data fields) or in the calculated values.
    int slot() const { return m_slot; }

    // Display properties.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    int displayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool v) { m_readOnly = v; }
    bool required() const { return m_def.required; }
    const QString &editMask() const { return m_editMask; }
    void setEditMask(const QString &m) { m_editMask = m; }
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }
    Qt::Alignment alignment() const;

    // Lookup fields: the value is `lookupResultField` of the row of `lookupDataSet` whose
    // `lookupKeyFields` equal this dataset's `keyFields` (names separated by ';').
    void setLookup(DataSet *lookupDataSet, const QString &keyFields, const QString &lookupKeyFields,
                   const QString &lookupResultField);
    DataSet *lookupDataSet() const { return m_lookupDataSet; }
    const QString &keyFields() const { return m_keyFields; }
    const QString &lookupKeyFields() const { return m_lookupKeyFields; }
    const QString &lookupResultField() const { return m_lookupResultField; }

    // The value in the current record: a null QVariant for a blank field, otherwise the
    // type's natural value (QString, int, double, bool, QDate, QTime, QDateTime, QByteArray).
    QVariant value() const;
    void setValue(const QVariant &v);
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(QVariant()); }

    QString asString() const;
    void setAsString(const QString &s);
    int asInteger() const;
    void setAsInteger(int v) { setValue(v); }
    qint64 asLargeInt() const;
    double asFloat() const;
    void setAsFloat(double v) { setValue(v); }
    bool asBoolean() const;
    void setAsBoolean(bool v) { setValue(v); }
    QDate asDate() const;
    void setAsDate(const QDate &d) { setValue(d.isValid() ? QVariant(d) : QVariant()); }
    QTime asTime() const;
    void setAsTime(const QTime &t) { setValue(t.isValid() ? QVariant(t) : QVariant()); }
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &dt);
    QByteArray asBytes() const;
    void setAsBytes(const QByteArray &b) { setValue(b); }

    // The text a grid shows: the display format applied, blank for a blank field.
    QString displayText() const;

    // Converts `v` to the storage form of this field's type; a blank stays null, an Alpha
    // text is cut to the field's size. Throws EConvertError when it cannot be converted.
    QVariant convert(const QVariant &v) const;

private:
    DataSet *m_dataSet;
    FieldDef m_def;
    FieldKind m_kind;
    int m_slot;
    QString m_displayLabel;
    int m_displayWidth = -1;
    bool m_visible = true;
    bool m_readOnly = false;
    QString m_editMask;
    QString m_displayFormat;
    DataSet *m_lookupDataSet = nullptr;
    QString m_keyFields, m_lookupKeyFields, m_lookupResultField;
};

// Converts a value to the storage form of `type` (see Field::value); throws EConvertError.
QVariant convertValue(const QVariant &v, FieldType type, int size, const QString &fieldName);
// True when `v` is already in that form, so that convertValue would give it back as it is.
bool isStorageForm(const QVariant &v, FieldType type, int size);
// Text forms of values as the program shows them by default: dates "MM/DD/YYYY".
QString valueToString(const QVariant &v, FieldType type);
// The text a grid shows for a value of `type` with `displayFormat` (see Field::displayText).
QString formatDisplayText(const QVariant &v, FieldType type, const QString &displayFormat);

} // namespace orv::db
