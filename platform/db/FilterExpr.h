#pragma once
// Filter texts of datasets, such as "(UserID = 5) and (BoxID <> -400)": parsed once against
// the dataset's fields, then either evaluated on records in memory or translated into a
// parameterised SQLite WHERE fragment that selects exactly the same records.
//
// Grammar (keywords in any case):
//   expr       := term { OR term }
//   term       := factor { AND factor }
//   factor     := NOT factor | '(' expr ')' | comparison
//   comparison := field op value | field IS [NOT] NULL
//   op         := = | <> | != | < | > | <= | >=
//   value      := number | 'text' | "text" | TRUE | FALSE | NULL
// A field is a name of letters, digits, _ and # that starts with a letter or _, possibly
// several such words separated by blanks ("MT Bool = True"), or any name in square
// brackets ("[Cost %] > 0"). The words AND, OR, NOT and IS end an unbracketed name, so a
// name containing one of them must be bracketed. A quoted token is always a text, never a
// field. A doubled quote inside a text stands for one quote. Numbers may be negative and
// may have decimals.
//
// How a value is read depends on the field it is compared with:
//   - text fields (Alpha, Memo): texts; a number stands for its own spelling as a text;
//   - numeric fields: numbers, or a text that holds a number ("'5'");
//   - Logical fields: TRUE or FALSE;
//   - Date: a text "MM/DD/YYYY" or "YYYY-MM-DD"; Time: "HH:MM[:SS[.zzz]]"; Timestamp: a
//     date in either form, optionally followed by a blank and a time;
//   - Binary fields can only be tested for blank.
// Anything else, and any text that does not parse, throws orv::EDatabaseError whose message
// names the filter text. An empty filter text is an error too: callers treat it as "no
// filter" before parsing.
//
// Blank values: NULL and the empty text '' are the blank literal. A blank field (a null
// value, an empty text, an invalid date or time) equals only the blank literal; "<>" is
// true between a blank field and a non-blank literal; <, <=, > and >= are false when either
// side is blank. So every comparison is plainly true or false, and NOT inverts it.
//
// Texts compare by character code (Unicode code point order). With the case-insensitive
// option, the letters A-Z and a-z compare equal; other letters keep their case, exactly as
// SQLite's NOCASE does, so that memory and SQL agree. Unless partial compare is switched
// off, a text literal ending in '*' used with = or <> tests whether the field starts with
// the text before the '*'; with the other operators the '*' is an ordinary character.

#include "platform/db/FieldTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace orv::db {

struct FilterOptions {
    bool caseInsensitive = false;
    bool noPartialCompare = false;
};

// A field that a filter text may name.
struct FilterField {
    QString name;
    FieldType type = FieldType::Alpha;
};

// Compares two texts as SQLite compares their stored forms: by code point, or with only
// the ASCII letters folded when `caseInsensitive` (SQLite's NOCASE). <0, 0 or >0.
int compareTexts(QStringView a, QStringView b, bool caseInsensitive);

class FilterExpr {
public:
    // Parses `text` against the dataset's fields (names looked up case-insensitively);
    // throws orv::EDatabaseError naming the text when it cannot be parsed.
    static std::shared_ptr<const FilterExpr> parse(const QString &text, const QList<FilterField> &fields);

    ~FilterExpr();
    FilterExpr(const FilterExpr &) = delete;
    FilterExpr &operator=(const FilterExpr &) = delete;

    const QString &text() const { return m_text; }

    // The fields it names, each once, in the dataset's spelling.
    QStringList fieldNames() const;

    // Evaluates against one record. `value(i)` gives field i of the fields list as held in
    // memory: a null QVariant for blank; QString for Alpha and Memo; an integer for Short,
    // Long and Autoinc; double for Number and Money; bool for Logical; QDate, QTime and
    // QDateTime for Date, Time and Timestamp; QByteArray for Binary.
    bool evaluate(const std::function<QVariant(int fieldIndex)> &value, const FilterOptions &opts) const;

    // A WHERE fragment for SQLite with the same meaning, over the stored forms of the fields
    // (texts, 'YYYY-MM-DD' dates, 'HH:MM:SS.zzz' times, 'YYYY-MM-DD HH:MM:SS.zzz'
    // timestamps, Logical 0/1, blank as NULL). `column(i)` gives the quoted column
    // expression of field i; every literal is appended to `params` and written as "?".
    QString toSql(const std::function<QString(int fieldIndex)> &column, QVariantList &params,
                  const FilterOptions &opts) const;

    struct Node; // parsed form, defined with the parser

private:
    FilterExpr() = default;

    QString m_text;
    QList<FilterField> m_fields;
    std::vector<Node> m_nodes; // the root is the last node
};

} // namespace orv::db
