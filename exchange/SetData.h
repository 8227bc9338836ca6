#pragma once
// The claim side of the claim data import and export: the interchange tables built from
// the report-field catalogue (RPTFIELD.DB), one column per report field the edition
// offers, and the application of one imported row to a new claim, field by field by the
// report field's kind. Also the value cleaning that the main window's import does before
// a value is assigned.

#include "platform/db/FieldTypes.h"

#include <QString>

namespace orv::db {
class DataSet;
}

// The import table: the report fields of the edition whose kind is not 0 or 5. The
// export table: those whose kind is not 4 or 5, and a last column "claimid". Each code
// must be a plain field name; a code that is not ends the command with an
// orv::EDatabaseError that names it. The table is made through the table engine.
void CreateClaimImportTable(const QString &folder, const QString &tableName);
void CreateClaimExportTable(const QString &folder, const QString &tableName);

// Applies each non-empty field of `imported` (its current row) to the claims row
// `claims` (in insert or edit state) and the tables of its folder. A failed safe
// operation has shown its message and ends with the silent abort.
void ApplyImportedClaimFields(orv::db::DataSet *claims, orv::db::DataSet *imported);
// Kind 1: the claims field `databaseField` gets `value` (phones and the time of loss
// formatted); a value the field cannot take gives a warning and is left out.
void ApplyImportedClaimField(orv::db::DataSet *claims, const QString &databaseField, const QVariant &value);
// Kind 2: field `databaseField` of row `record` (0 = first) of the claim-folder table `table`.
void ApplyImportedTableRecordField(const QString &claimDir, const QString &table, int record,
                                   const QString &databaseField, const QVariant &value);
// Kinds 3 to 5, by the report field's UniqueIndex: phone-book roles, street memos,
// coverage amounts, the notebook and the coverage status.
void ApplyImportedSpecialField(orv::db::DataSet *claims, int uniqueIndex, int record, const QString &value);
// The billing dates of MtBill.db from the claim's DInvoiced and the user's due days.
void ApplyImportedBilling(orv::db::DataSet *claims);

QString FormatPhoneField(const QString &text);
QString FormatTimeText(const QString &text);

// What the import does to a value before it is assigned: a currency value loses "$",
// ")" and "," and its "(" becomes "-"; while `dateConversion` is set, DASSIGNED
// ("MM/DD/YYYY") becomes "YYYYMMDD".
void CleanImportedValue(const QString &fieldName, orv::db::FieldType type, QString &value, bool dateConversion);
