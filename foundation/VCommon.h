#pragma once
// Memo writers, the folder of an alias and of data-root entries, and the money texts that
// the report wizards and valuation screens parse.

#include <QString>

namespace orv::db {
class DataSet;
}

// The memo field receives the text's first 255 characters followed by one zero character
// (readers that stop at the zero see the text). Throws orv::EDatabaseError when the field
// is not a memo field.
void WriteMemoFieldText(orv::db::DataSet *table, const QString &fieldName, const QString &text);
// The memo field receives the text up to its first zero character, without the zero.
void WriteMemoFieldPChar(orv::db::DataSet *table, const QString &fieldName, const QString &text);

// The folder of a database alias, as the alias holds it. Throws orv::EDatabaseError when
// there is no such alias.
QString ReadAliasPath(const QString &alias);
bool IsDirectory(const QString &path);
// The data root's entry `name` (found without regard to case when it exists).
QString MakeClaimsRootPath(const QString &name);
bool IsClaimsRootSubdir(const QString &name);
// The greatest name (code order, with case) among the data root's entries whose name has
// "V2A" (in any case) in places 5 to 7; empty when there is none.
QString FindLastV2AName();

// A money text as typed or printed: blanks and control characters, "$" and "," are
// dropped, parentheses make the value negative, a capital O reads as 0, and the empty
// text is 0. "($1,234.50)" gives -1234.5 and "1O0" gives 100. Throws
// orv::EConvertError when the rest is no number ("12a").
double ParseMoneyText(const QString &text);
// The same without the exception: false and 0 when the text is no number.
bool TryParseMoneyText(const QString &text, double &value);
