/*
 * Writes memo fields, finds folders under the data root and turns money text into numbers. Both
 * memo writers get their field through one helper, which checks its type before anything is
 * stored. Folder lookups start from the root's alias, which throws when unknown, or from
 * DataRoot(). Money text is first cleaned into a number string and a sign flag, then converted;
 * the throwing parser wraps the one that reports failure by its result.
 */
#include "foundation/VCommon.h"

#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "platform/core/Errors.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFileInfo>

using orv::db::DataSet;
using orv::db::Field;
using orv::db::FieldType;

namespace {

Field *memoField(DataSet *table, const QString &fieldName)
{
    Field *f = table->fieldByName(fieldName);
    if (f->dataType() != FieldType::Memo)
        throw orv::EDatabaseError(QStringLiteral("Field '%1' is not a memo field").arg(fieldName));
    return f;
}

} // namespace

void WriteMemoFieldText(DataSet *table, const QString &fieldName, const QString &text)
{
    // A shorter text is taken whole, so the field gets at most 256 characters, zero included.
    memoField(table, fieldName)->setAsString(text.left(255) + QChar(0));
}

void WriteMemoFieldPChar(DataSet *table, const QString &fieldName, const QString &text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    memoField(table, fieldName)->setAsString(zero < 0 ? text : text.left(zero));
}

QString ReadAliasPath(const QString &alias)
{
    const orv::db::Session &session = orv::db::Session::instance();
    if (!session.hasAlias(alias))
        throw orv::EDatabaseError(QStringLiteral("Unknown database: %1").arg(alias));
    return session.aliasPath(alias);
}

bool IsDirectory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString MakeClaimsRootPath(const QString &name)
{
    return ResolvePath(ReadAliasPath(QLatin1String(kDataRootAlias)), name);
}

bool IsClaimsRootSubdir(const QString &name)
{
    return IsDirectory(ResolvePath(DataRoot(), name));
}

QString FindLastV2AName()
{
    const QString root = DataRoot();
    if (root.isEmpty())
        return QString();
    QString best;
    const QStringList entries = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Files, folders and hidden entries all compete: of "2023V2A" and "2024v2a1" the second wins,
    // since "4" sorts after "3".
    for (const QString &name : entries)
        if (name.size() >= 7 && name.mid(4, 3).compare(QLatin1String("V2A"), Qt::CaseInsensitive) == 0
            && name > best)
            best = name;
    return best;
}

namespace {

// The characters of a money text that the number conversion reads, and whether a
// parenthesis asked for a negative value.
QString moneyDigits(const QString &text, bool &negative)
{
    negative = false;
    QString out;
    for (const QChar c : text) {
        if (c.unicode() <= 32 || c == QLatin1Char('$') || c == QLatin1Char(','))
            continue;
        // One parenthesis anywhere is enough: "(5" reads as -5, just like "(5)".
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            negative = true;
            continue;
        }
        // Other characters, such as the "a" of "12a", pass through so that the conversion can
        // reject them.
        out += c == QLatin1Char('O') ? QLatin1Char('0') : c;
    }
    return out;
}

} // namespace

double ParseMoneyText(const QString &text)
{
    double v = 0;
    if (!TryParseMoneyText(text, v))
        throw orv::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

bool TryParseMoneyText(const QString &text, double &value)
{
    bool negative = false;
    const QString digits = moneyDigits(text, negative);
    double v = 0;
    // A text with nothing left, such as "$", skips the conversion and counts as 0.
    if (!digits.isEmpty() && !TryTextToFloat(digits, v)) {
        value = 0;
        return false;
    }
    value = negative ? -v : v;
    return true;
}
