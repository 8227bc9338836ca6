#pragma once
// Money and measures, names, addresses and phone numbers as screens and reports show
// them, memo fields read line by line, a few fixed lookups, and the blank tests and space
// trimming of typed texts. Their exact outputs appear on printed reports: punctuation and
// spacing are part of the contract.

#include <QColor>
#include <QString>

namespace orv::db {
class DataSet;
class Field;
} // namespace orv::db

// ---- numbers and measures ----

// `value` rounded to `places` decimal places (money: 2 everywhere). The value is taken
// as its shortest decimal text (the digits that print it exactly, e.g. 1.005 rather than
// the binary 1.00499999999999989...), rounded on those digits with halves away from
// zero, and the rounded decimal is converted back to the nearest double: so 1.005 gives
// 1.01, 2.675 gives 2.68 and -0.125 gives -0.13. A result of zero is never negative.
double RoundPlaces(double value, int places);
// The value comes first; this order is a mistake that must not compile.
double RoundPlaces(int places, double value) = delete;

// The text's number: optional blanks, an optional sign, digits with at most one "." and
// an optional exponent, optional blanks. Throws orv::EConvertError otherwise.
double TextToFloat(const QString &text);
bool TryTextToFloat(const QString &text, double &value);

// Drops every "$" and ","; an empty text counts as 0; the rest converts as TextToFloat
// does and is rounded with RoundPlaces. Throws orv::EConvertError when it is no number.
double ParseMoneyRounded(const QString &text, int places);
// True when |x - y| < tolerance (strictly).
bool FloatsEqual(double x, double y, double tolerance);
// Fixed notation with `decimals` decimals ("." as separator), rounded as RoundPlaces
// rounds, padded on the left with blanks up to `width`.
QString FloatToText(int width, int decimals, double value);
// The program's money text: the value rounded to cents with thousands separators,
// "$1,234.50", negative "($1,234.50)"; zero is "$0.00".
QString FormatMoneyText(double value);
// Feet as feet and inches: "10' 6.0\"" for 10.5, "10'" for 10. Throws EConvertError for
// a length outside the range of measures (see WholeFeet).
QString FeetToText(double feet);
// The whole feet of a length, toward zero. Throws EConvertError for a length that is no
// measure: not a number, or a trillion feet and more either way.
qint64 WholeFeet(double feet);
// A number read from a table as an int, toward zero. Throws EConvertError for one that no
// int holds (not a number, or out of range), as a damaged table may give.
int WholeNumber(double value);

// ---- names, addresses, phone numbers ----

QString FormatPersonName(const QString &first, const QString &initial, const QString &last, bool lastFirst);
QString FormatPersonNameFields(orv::db::DataSet *dataSet, const QString &firstField,
                               const QString &initialField, bool lastFirst, const QString &lastField);
QString FormatCityStateZip(const QString &city, const QString &state, const QString &zip);
QString FormatCityStateZipFields(orv::db::DataSet *dataSet, const QString &cityField,
                                 const QString &stateField, const QString &zipField);
QString FormatPhoneExt(const QString &phone, const QString &extension);
QString FormatPhoneExtFields(orv::db::DataSet *dataSet, const QString &phoneField, const QString &extField);
// The name of a party of the current claim (FolderTable): 1 primary insured, 2 secondary
// insured, 3 other insured, 4 claimant; empty for any other number or without a claim table.
QString GetClaimPartyName(int party, bool lastFirst);
// The same for the current row of any claims dataset (a row of CLAIMS.DB); empty for any
// other number or when the dataset is not open.
QString GetClaimPartyNameOf(orv::db::DataSet *claims, int party, bool lastFirst);

// ---- memo fields ----

// Line `line` (from 0) of a memo or binary field, lines ending with CR and one more
// character; empty when there is no such line. Other fields: line 0 is the whole text.
// A memo ends at its first zero character.
QString GetFieldLine(const orv::db::Field *field, int line);
// The number of CRs in the memo's content with CR LF appended (an empty memo has 1
// line); 1 for other fields.
int GetFieldLineCount(const orv::db::Field *field);
QString ReadMemoFieldText(orv::db::DataSet *dataSet, const QString &fieldName);
// The memo as one line for a buffer of `bufferSize` characters: at most bufferSize - 1
// characters, every character below 32 (line breaks, tabs, zeros) turned into a blank.
QString ReadMemoFieldPChar(orv::db::DataSet *dataSet, const QString &fieldName, int bufferSize);

// ---- lookups ----

// The 16 colours of the program's palette by index; white for any other index.
QColor ColorIndexToColor(int index);
// The retailer that publishes a contents catalogue; any other name comes back unchanged.
// Names compare exactly, with case.
QString GetCatalogVendor(const QString &catalogue);

// ---- blanks and spaces ----

// True when every character is a blank, tab, CR or LF (also for the empty text).
bool IsBlank(const QString &text);
// True when every character is a blank (also for the empty text).
bool IsAllSpaces(const QString &text);
// Leading, trailing or both kinds of blanks removed; only the blank counts, tabs and line
// breaks stay.
QString TrimLeftSpaces(const QString &text);
QString TrimRightSpaces(const QString &text);
QString TrimSpaces(const QString &text);
inline QString TrimLeadingSpaces(const QString &text) { return TrimLeftSpaces(text); }
