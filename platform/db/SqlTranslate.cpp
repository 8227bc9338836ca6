/*
 * Turns one statement of the dialect into SQLite's SQL. The text is cut into tokens, a chain of
 * passes edits those tokens in place, and at the end they are joined again with their blanks and
 * comments. The passes share token indexes, so no pass inserts or removes a token: new text goes
 * in front of or behind one, and unwanted tokens are blanked. Real table names and field
 * definitions come from the caller's resolver, and the passes that depend on field types run after
 * it. CREATE TABLE takes a separate path and yields a table definition instead of SQL text.
 */
#include "platform/db/SqlTranslate.h"

#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"

#include <optional>

namespace orv::db {

namespace {

// The noreturn mark matters: callers such as matchForward end with this call and have no return
// statement after it.
[[noreturn]] void syntaxError(const QString &message)
{
    throw EDBEngineError(message, ErrGeneral);
}

// A Done token matches none of isOp, isWord and isName, so text that a pass has generated cannot
// be taken for a keyword, column or bracket by a later one. Tokens that must still count in later
// passes, such as a comma put in place of FROM, keep the kind Op.
struct Tok {
    // Done: rewritten; later steps leave it alone.
    enum Kind { Word, Ident, Str, Num, Param, Op, Done } kind = Op;
    QString text; // as written (quotes included)
    QString ws;   // blanks and comments before it
    QString pre;  // written after ws, before text
    QString post; // written after text
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Joining ws and text of all tokens in order and adding `tail` gives the input back exactly.
// `tail` holds the blanks and comments after the last token, which have no token to hang on.
std::vector<Tok> tokenize(const QString &s, QString &tail)
{
    std::vector<Tok> out;
    QString ws;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ws += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            // The line break itself is not part of the comment here; the next turn of the loop
            // adds it to ws as a blank. That keeps a "--" comment closed when the text is joined
            // again.
            qsizetype j = s.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            ws += s.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const qsizetype j = s.indexOf(QLatin1String("*/"), i + 2);
            if (j < 0)
                syntaxError(QStringLiteral("Unterminated comment in SQL"));
            ws += s.mid(i, j + 2 - i);
            i = j + 2;
            continue;
        }
        Tok t;
        t.ws = ws;
        ws.clear();
        const qsizetype start = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    syntaxError(QStringLiteral("Unterminated quote in SQL: %1").arg(s.mid(start, 40)));
                if (s[j] == c) {
                    // A doubled quote stands for one quote inside the text and does not end it:
                    // 'it''s' is one token. The token keeps both; unquote turns them into one.
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            t.kind = c == QLatin1Char('\'') ? Tok::Str : Tok::Ident;
        } else if (c == QLatin1Char('`') || c == QLatin1Char('[')) {
            // SQLite's other name quotes: `name` (a doubled backquote stands for one) and
            // [name] (up to the first "]"). What they hold is a name, never a statement end.
            const QChar close = c == QLatin1Char('`') ? c : QLatin1Char(']');
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    syntaxError(QStringLiteral("Unterminated quote in SQL: %1").arg(s.mid(start, 40)));
                if (s[j] == close) {
                    if (close == QLatin1Char('`') && j + 1 < n && s[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            t.kind = Tok::Ident;
        } else if (isIdentStart(c)) {
            while (i < n && isIdentChar(s[i]))
                ++i;
            t.kind = Tok::Word;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.')))
                ++i;
            // The exponent belongs to the number only when a digit follows: 1.5e-3 is one token,
            // while in 1e the number ends before the e, which then starts a word.
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            // A sign is not part of the number: -5 gives the operator "-" and the number 5.
            t.kind = Tok::Num;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(s[i + 1])) {
            ++i;
            while (i < n && isIdentChar(s[i]))
                ++i;
            t.kind = Tok::Param;
        } else {
            static const char *const twoChar[] = {"||", "<>", "!=", "<=", ">=", "=="};
            // `i` now stands on the second character, so the loop compares c and s[i] with the two
            // characters of each pair. Without a match the operator stays one character long.
            i += 1;
            for (const char *op : twoChar)
                if (i < n && c == QLatin1Char(op[0]) && s[i] == QLatin1Char(op[1])) {
                    ++i;
                    break;
                }
            t.kind = Tok::Op;
        }
        t.text = s.mid(start, i - start);
        out.push_back(std::move(t));
    }
    tail = ws;
    return out;
}

// The text of a quoted token without its quotes.
QString unquote(const QString &text)
{
    // The opening character decides the rule: a name in [ ] is taken as it stands, the other three
    // kinds have each doubled quote reduced to one. The text must be a quoted token, since its
    // first and last characters are cut off unseen.
    const QChar q = text.at(0);
    if (q == QLatin1Char('['))
        return text.mid(1, text.size() - 2);
    return text.mid(1, text.size() - 2).replace(QString(2, q), QString(q));
}

// Writes `text` as an SQL literal, doubling the quotes inside it: it's becomes 'it''s'.
QString sqlText(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// These words cannot be a bare table, column or alias name. The list is what stops aliasAfter from
// reading WHERE in "FROM parts WHERE" as the alias of parts. A quoted name is not checked against
// it, so "Order" in quotes can still name a table.
bool isKeyword(const QString &word)
{
    static const QStringList words = {
        "SELECT", "FROM",   "WHERE", "GROUP",  "BY",      "HAVING",  "ORDER",     "UNION", "ALL",    "EXCEPT",
        "INTERSECT", "LIMIT", "OFFSET", "JOIN", "INNER",  "LEFT",    "RIGHT",     "FULL",  "OUTER",  "CROSS",
        "NATURAL", "ON",    "USING", "AS",     "SET",     "VALUES",  "INTO",      "INSERT", "UPDATE", "DELETE",
        "CREATE", "TABLE",  "AND",   "OR",     "NOT",     "IS",      "NULL",      "IN",    "LIKE",   "BETWEEN",
        "EXISTS", "CASE",   "WHEN",  "THEN",   "ELSE",    "END",     "DISTINCT",  "ASC",   "DESC",   "TRUE",
        "FALSE",  "ESCAPE",
    };
    return words.contains(word, Qt::CaseInsensitive);
}

// The stored form of a text literal compared with or written to `field`, when the field's
// type stores it differently; nothing when the literal stays as it is.
std::optional<QString> storedLiteral(const QString &literal, const FieldDef &field)
{
    // Only these four types have a stored form that differs from what the SQL writes: logicals are
    // 1 or 0, dates and times are text with the largest unit first and fixed widths, so that
    // comparing the text compares the time.
    const FieldType type = field.type;
    if (type != FieldType::Logical && type != FieldType::Date && type != FieldType::Time
        && type != FieldType::Timestamp)
        return std::nullopt;
    QVariant v;
    try {
        v = convertValue(unquote(literal), type, 0, field.name);
    } catch (const EConvertError &) {
        // Text that is no value of the type is left as written, so it does not stop the
        // translation.
        return std::nullopt;
    }
    // NULL is written as a bare word; in quotes it would be a text of four letters.
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (type) {
    case FieldType::Logical: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Date: return sqlText(v.toDate().toString(Qt::ISODate));
    case FieldType::Time: return sqlText(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
    default: return sqlText(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    }
}

// A table type of the dialect: in CAST and in CREATE TABLE.
struct TypeName {
    FieldType type = FieldType::Unknown;
    int size = 0;
};

// `args` are the numbers in the brackets after the type name. Only CHAR, BLOB and BYTES keep the
// first as a size; DECIMAL(10, 2) gives a Number of size 0, without its precision and scale.
TypeName dialectType(const QString &name, const QList<int> &args)
{
    const QString u = name.toUpper();
    const int first = args.isEmpty() ? 0 : args.first();
    if (u == QLatin1String("CHAR") || u == QLatin1String("CHARACTER") || u == QLatin1String("VARCHAR"))
        return {FieldType::Alpha, first};
    if (u == QLatin1String("SMALLINT"))
        return {FieldType::Short, 0};
    if (u == QLatin1String("INTEGER") || u == QLatin1String("INT"))
        return {FieldType::Long, 0};
    if (u == QLatin1String("AUTOINC"))
        return {FieldType::Autoinc, 0};
    if (u == QLatin1String("FLOAT") || u == QLatin1String("NUMERIC") || u == QLatin1String("DECIMAL")
        || u == QLatin1String("NUMBER") || u == QLatin1String("DOUBLE"))
        return {FieldType::Number, 0};
    if (u == QLatin1String("MONEY"))
        return {FieldType::Money, 0};
    if (u == QLatin1String("DATE"))
        return {FieldType::Date, 0};
    if (u == QLatin1String("TIME"))
        return {FieldType::Time, 0};
    if (u == QLatin1String("TIMESTAMP"))
        return {FieldType::Timestamp, 0};
    if (u == QLatin1String("BOOLEAN"))
        return {FieldType::Logical, 0};
    if (u == QLatin1String("BLOB")) {
        // BLOB(size[, subtype]): subtypes 1 (memo) and 3 (formatted memo) hold text, the
        // others bytes; without a subtype it is a memo.
        const int subtype = args.size() > 1 ? args[1] : 1;
        // BLOB(10, 2) gives a Binary of size 10, BLOB(10, 3) and BLOB(10) a Memo of size 10.
        return {subtype == 1 || subtype == 3 ? FieldType::Memo : FieldType::Binary, first};
    }
    if (u == QLatin1String("BYTES"))
        return {FieldType::Binary, first};
    // The Unknown type is for the caller to judge: parseCreateTable reports an error, rewriteCast
    // leaves the cast to SQLite.
    return {};
}

// Holds the state of a single translation. The passes build on each other's results in m_t, m_refs
// and m_out, so an object serves for one run.
class Translator {
public:
    Translator(const QString &sql, SqlTableResolver &resolver) : m_resolver(resolver)
    {
        m_t = tokenize(sql, m_tail);
        m_n = int(m_t.size());
    }

    SqlTranslation run(bool addRowid);

private:
    // `first` and `last` are token indexes, both included; they differ for a dotted name such as
    // parts.db, which takes three tokens. `name` is unquoted, and `alias` is filled in even when
    // the statement gives none.
    struct PendingRef {
        int first, last;
        QString name, alias;
        bool aliasGiven, write;
        int scope; // the SELECT it belongs to
    };
    // The tokens a column takes, qualifier included, and its definition. `field` points into
    // m_out.tables, so it holds only as long as that list does not grow; resolveTables has filled
    // it before the first lookup.
    struct ColRef {
        int first, last;
        const FieldDef *field;
    };

    // An index outside the statement is simply no match, here and in isWord and isName. The passes
    // rely on this when they look at i - 1 or i + 2 without a check of their own.
    bool isOp(int i, const char *op) const
    {
        return i >= 0 && i < m_n && m_t[size_t(i)].kind == Tok::Op && m_t[size_t(i)].text == QLatin1String(op);
    }
    bool isWord(int i, const char *word) const
    {
        return i >= 0 && i < m_n && m_t[size_t(i)].kind == Tok::Word
               && m_t[size_t(i)].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    // A name: a quoted name or a word that is not a keyword.
    bool isName(int i) const
    {
        if (i < 0 || i >= m_n)
            return false;
        const Tok &t = m_t[size_t(i)];
        return t.kind == Tok::Ident || (t.kind == Tok::Word && !isKeyword(t.text));
    }
    QString value(int i) const
    {
        const Tok &t = m_t[size_t(i)];
        return t.kind == Tok::Ident || t.kind == Tok::Str ? unquote(t.text) : t.text;
    }
    Tok &tok(int i) { return m_t[size_t(i)]; }
    int matchForward(int open) const;
    int matchBackward(int close) const;
    QString aliasAfter(int i) const;

    void detectKind();
    void parseCreateTable();
    void rewriteFunctions();
    void rewriteCast(int i, int as, int close);
    void findTables();
    int takeTableRef(int i, bool write, int scope);
    void resolveTables();
    void qualifyAmbiguousColumns();
    const FieldDef *lookupColumn(const QString &qualifier, const QString &name) const;
    std::optional<ColRef> columnBefore(int k) const;
    std::optional<ColRef> columnAfter(int k) const;
    bool textBefore(int k) const;
    bool textAfter(int k) const;
    void rewriteLiterals();
    void rewriteInsertValues();
    void convertLiteral(int lit, const FieldDef &field);
    void numberParams();
    void checkSingleTable();
    void addRowidColumn();
    QString joined() const;

    SqlTableResolver &m_resolver;
    std::vector<Tok> m_t;
    int m_n = 0;
    QString m_tail;
    SqlTranslation m_out;
    // Entry k here and entry k of m_out.tables describe the same table, in the order in which the
    // statement names them.
    std::vector<PendingRef> m_refs;
    std::vector<int> m_scope;      // the SELECT each token belongs to
    std::vector<bool> m_tableAlias; // tokens that are aliases of tables
};

// `open` must be the index of a "(". The depth starts at 0 and becomes 1 there, so the bracket
// that brings it back to 0 is the partner, and nested pairs are passed over.
int Translator::matchForward(int open) const
{
    int depth = 0;
    for (int i = open; i < m_n; ++i) {
        if (isOp(i, "("))
            ++depth;
        else if (isOp(i, ")") && --depth == 0)
            return i;
    }
    syntaxError(QStringLiteral("Missing ')' in SQL"));
}

// The mirror of matchForward for an index of a ")". Without a partner it gives -1 and no error,
// because its caller only asks a question about an operand.
int Translator::matchBackward(int close) const
{
    int depth = 0;
    for (int i = close; i >= 0; --i) {
        if (isOp(i, ")"))
            ++depth;
        else if (isOp(i, "(") && --depth == 0)
            return i;
    }
    return -1;
}

// Gives the alias that starts at token i, or an empty string. After AS even a keyword is taken, as
// in "x AS Left"; without AS only a name counts, since a keyword there starts the next part of the
// statement.
QString Translator::aliasAfter(int i) const
{
    if (isWord(i, "AS") && (isName(i + 1) || (i + 1 < m_n && m_t[size_t(i + 1)].kind == Tok::Word)))
        return value(i + 1);
    return isName(i) ? value(i) : QString();
}

// The order counts. rewriteFunctions comes before findTables, since the FROM in EXTRACT(YEAR FROM
// d) would otherwise announce a table. Columns can be looked up only after resolveTables.
// numberParams follows rewriteLiterals, which has to see a parameter's kind to know that a plus
// after it joins two operands.
SqlTranslation Translator::run(bool addRowid)
{
    detectKind();
    for (int i = 0; i < m_n; ++i)
        if (isOp(i, ";") && i != m_n - 1)
            syntaxError(QStringLiteral("Only one SQL statement can be run at a time"));
    // The result is in createName and createDef; no SQL text is set for this kind.
    if (m_out.kind == SqlKind::CreateTable) {
        parseCreateTable();
        return m_out;
    }
    rewriteFunctions();
    findTables();
    checkSingleTable();
    resolveTables();
    qualifyAmbiguousColumns();
    rewriteLiterals();
    rewriteInsertValues();
    numberParams();
    if (addRowid && m_out.singleTable)
        addRowidColumn();
    m_out.sql = joined();
    return m_out;
}

void Translator::detectKind()
{
    if (m_n == 0)
        syntaxError(QStringLiteral("Empty SQL statement"));
    if (isWord(0, "SELECT"))
        m_out.kind = SqlKind::Select;
    else if (isWord(0, "INSERT"))
        m_out.kind = SqlKind::Insert;
    else if (isWord(0, "UPDATE"))
        m_out.kind = SqlKind::Update;
    else if (isWord(0, "DELETE"))
        m_out.kind = SqlKind::Delete;
    else if (isWord(0, "CREATE") && isWord(1, "TABLE"))
        m_out.kind = SqlKind::CreateTable;
    else
        syntaxError(QStringLiteral("Unsupported SQL statement: %1").arg(m_t[0].text));
}

void Translator::parseCreateTable()
{
    int i = 2;
    if (i >= m_n || !(m_t[size_t(i)].kind == Tok::Word || m_t[size_t(i)].kind == Tok::Ident
                      || m_t[size_t(i)].kind == Tok::Str))
        syntaxError(QStringLiteral("CREATE TABLE needs a table name"));
    m_out.createName = value(i);
    // A name with an extension comes as three tokens: parts.db is put together again from "parts",
    // "." and "db".
    if (isOp(i + 1, ".") && i + 2 < m_n && m_t[size_t(i + 2)].kind != Tok::Op) {
        m_out.createName += QLatin1Char('.') + value(i + 2);
        i += 2;
    }
    ++i;
    if (!isOp(i, "("))
        syntaxError(QStringLiteral("CREATE TABLE needs a list of fields"));
    const int close = matchForward(i);
    // After the closing bracket there may be nothing, or one semicolon as the last token.
    if (close + 1 < m_n && !(close + 2 == m_n && isOp(close + 1, ";")))
        syntaxError(QStringLiteral("Unexpected text after CREATE TABLE: %1").arg(m_t[size_t(close + 1)].text));
    TableDef &def = m_out.createDef;
    // Collects the key fields from both spellings, PRIMARY KEY behind a field and PRIMARY KEY (a,
    // b) as an item of its own, in the order in which they appear.
    QStringList primary;
    auto readNames = [&](int open) {
        const int end = matchForward(open);
        for (int j = open + 1; j < end; ++j)
            if (!isOp(j, ","))
                primary << value(j);
        return end;
    };
    int item = i + 1;
    while (item < close) {
        int end = item;
        // Finds the end of the item: the next comma outside inner brackets, or the closing bracket
        // of the list. In "Price DECIMAL(10, 2), Qty INTEGER" the comma after 10 is at depth 1 and
        // does not split.
        for (int depth = 0; end < close; ++end) {
            if (isOp(end, "("))
                ++depth;
            else if (isOp(end, ")"))
                --depth;
            else if (depth == 0 && isOp(end, ","))
                break;
        }
        if (isWord(item, "PRIMARY") && isWord(item + 1, "KEY") && isOp(item + 2, "(")) {
            readNames(item + 2);
        } else {
            // An item is a name, a type, perhaps numbers in brackets, then options. For "Name
            // CHAR(20) NOT NULL" the name is at item, CHAR at item + 1, args becomes [20], and j
            // ends up on NOT.
            if (end - item < 2)
                syntaxError(QStringLiteral("Field definition needs a name and a type"));
            FieldDef f;
            f.name = value(item);
            QList<int> args;
            int j = item + 2;
            if (isOp(j, "(")) {
                const int argEnd = matchForward(j);
                for (int a = j + 1; a < argEnd; ++a)
                    if (m_t[size_t(a)].kind == Tok::Num)
                        args << m_t[size_t(a)].text.toInt();
                j = argEnd + 1;
            }
            const TypeName type = dialectType(m_t[size_t(item + 1)].text, args);
            if (type.type == FieldType::Unknown)
                syntaxError(QStringLiteral("Unknown field type %1 of field %2").arg(m_t[size_t(item + 1)].text, f.name));
            // A text field has no default length: plain CHAR and CHAR(0) are both refused.
            if (type.type == FieldType::Alpha && type.size <= 0)
                syntaxError(QStringLiteral("Field %1 needs a size").arg(f.name));
            f.type = type.type;
            f.size = type.size;
            for (; j < end; ++j) {
                if (isWord(j, "NOT") && isWord(j + 1, "NULL")) {
                    f.required = true;
                    ++j;
                } else if (isWord(j, "PRIMARY") && isWord(j + 1, "KEY")) {
                    primary << f.name;
                    ++j;
                } else {
                    syntaxError(QStringLiteral("Unexpected %1 in the definition of field %2").arg(m_t[size_t(j)].text, f.name));
                }
            }
            def.fields << f;
        }
        item = end + 1;
    }
    if (!primary.isEmpty()) {
        IndexDef key;
        key.fields = primary;
        key.primary = key.unique = true;
        def.indexes << key;
    }
}

// SUBSTRING, EXTRACT and CAST: forms with keywords inside the brackets.
void Translator::rewriteFunctions()
{
    // Goes from the outside in: an outer call is rewritten first, and the loop then reaches the
    // calls inside its brackets. Each call looks for its keywords only at its own bracket level,
    // so the FROM of a nested call is not taken for its own.
    for (int i = 0; i + 1 < m_n; ++i) {
        if (m_t[size_t(i)].kind != Tok::Word || !isOp(i + 1, "("))
            continue;
        const QString name = m_t[size_t(i)].text.toUpper();
        if (name != QLatin1String("SUBSTRING") && name != QLatin1String("EXTRACT") && name != QLatin1String("CAST"))
            continue;
        const int close = matchForward(i + 1);
        // The keywords that stand at the brackets' own level.
        std::vector<int> top;
        for (int j = i + 2, depth = 0; j < close; ++j) {
            if (isOp(j, "("))
                ++depth;
            else if (isOp(j, ")"))
                --depth;
            else if (depth == 0 && m_t[size_t(j)].kind == Tok::Word)
                top.push_back(j);
        }
        auto findTop = [&](const char *word) {
            int found = -1;
            for (int j : top)
                if (isWord(j, word))
                    found = j; // the last one: CAST(CAST(x AS INTEGER) AS CHAR(5))
            return found;
        };
        if (name == QLatin1String("SUBSTRING")) {
            const int from = findTop("FROM");
            if (from < 0)
                continue; // SUBSTRING(x, n, m)
            // SUBSTRING(Name FROM 2 FOR 3) becomes substr(Name, 2, 3). The token stays a Word, so
            // isTextFunction still recognizes the call when a plus stands next to it.
            tok(i).text = QStringLiteral("substr");
            tok(from) = Tok{Tok::Op, QStringLiteral(","), QString(), {}, {}};
            const int forIdx = findTop("FOR");
            if (forIdx > from)
                tok(forIdx) = Tok{Tok::Op, QStringLiteral(","), QString(), {}, {}};
        } else if (name == QLatin1String("EXTRACT")) {
            static const std::pair<const char *, const char *> parts[] = {
                {"YEAR", "%Y"}, {"MONTH", "%m"}, {"DAY", "%d"}, {"HOUR", "%H"}, {"MINUTE", "%M"}, {"SECOND", "%S"}};
            const char *format = nullptr;
            for (const auto &[part, fmt] : parts)
                if (isWord(i + 2, part))
                    format = fmt;
            if (!format || !isWord(i + 3, "FROM"))
                syntaxError(QStringLiteral("EXTRACT needs YEAR, MONTH, DAY, HOUR, MINUTE or SECOND FROM a value"));
            // EXTRACT(MONTH FROM d) becomes CAST(strftime('%m', d) AS INTEGER). strftime gives
            // text such as '07'; the cast makes it the number 7, so that comparing it with 7
            // works.
            tok(i).text = QStringLiteral("strftime");
            tok(i).pre = QStringLiteral("CAST(");
            tok(i + 2) = Tok{Tok::Done, sqlText(QLatin1String(format)), QString(), {}, {}};
            tok(i + 3) = Tok{Tok::Op, QStringLiteral(","), QString(), {}, {}};
            tok(close).post = QStringLiteral(" AS INTEGER)");
        } else {
            const int as = findTop("AS");
            if (as < 0 || as + 1 >= close)
                syntaxError(QStringLiteral("CAST needs AS and a type"));
            rewriteCast(i, as, close);
        }
    }
}

void Translator::rewriteCast(int i, int as, int close)
{
    // Numbers behind the type name, as in CHAR(5). They serve the hint below; SQLite's own type
    // name is written without them.
    QList<int> args;
    for (int j = as + 2; j < close; ++j)
        if (m_t[size_t(j)].kind == Tok::Num)
            args << m_t[size_t(j)].text.toInt();
    const TypeName type = dialectType(m_t[size_t(as + 1)].text, args);
    // Blanks the size of the type together with its brackets. Both brackets of the pair go, so
    // matchForward still counts right in later passes.
    auto clearTypeArgs = [&] {
        for (int j = as + 2; j < close; ++j)
            tok(j) = Tok{Tok::Done, QString(), QString(), {}, {}};
    };
    QString sqliteType;
    switch (type.type) {
    case FieldType::Logical:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Timestamp:
        // The stored forms need a conversion of our own.
        tok(i).text = QStringLiteral("orv_cast");
        tok(as) = Tok{Tok::Op, QStringLiteral(","), tok(as).ws, {}, {}};
        tok(as + 1) = Tok{Tok::Done, sqlText(fieldTypeName(type.type)), tok(as + 1).ws, {}, {}};
        clearTypeArgs();
        break;
    case FieldType::Alpha:
    case FieldType::Memo: sqliteType = QStringLiteral("TEXT"); break;
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Autoinc: sqliteType = QStringLiteral("INTEGER"); break;
    case FieldType::Number:
    case FieldType::Money: sqliteType = QStringLiteral("REAL"); break;
    default: return; // any other type: SQLite's own meaning
    }
    if (!sqliteType.isEmpty()) {
        tok(as).text = QStringLiteral("AS");
        tok(as + 1) = Tok{Tok::Done, sqliteType, tok(as + 1).ws, {}, {}};
        clearTypeArgs();
    }
    // A cast with an alias leaves a hint under the lower-case alias, because SQLite reports no
    // declared type for a computed column. CAST(x AS CHAR(5)) AS Code is sent as a cast to TEXT,
    // and the hint for "code" keeps the type Alpha and the size 5.
    const QString alias = aliasAfter(close + 1);
    if (!alias.isEmpty()) {
        FieldDef hint;
        hint.name = alias;
        // A computed value is a plain integer, not a field with a counter.
        hint.type = type.type == FieldType::Autoinc ? FieldType::Long : type.type;
        hint.size = type.size;
        m_out.hints.insert(alias.toLower(), hint);
    }
}

// Finds the tables the statement names: after FROM, JOIN and commas of a FROM list, after
// INSERT INTO, UPDATE and DELETE FROM, in every nested SELECT.
void Translator::findTables()
{
    // One frame for each open bracket, with the whole statement as the bottom one. What is
    // expected inside brackets does not disturb the list around them: the commas of a function
    // call do not announce tables.
    struct Frame {
        bool from = false;   // in a FROM list
        bool expect = false; // a table comes next
        bool write = false;  // the table that comes next is changed
        int scope = 0;       // the SELECT the frame is part of
    };
    std::vector<Frame> stack(1);
    int scopes = 1;
    m_scope.assign(size_t(m_n), 0);
    m_tableAlias.assign(size_t(m_n), false);
    for (int i = 0; i < m_n; ++i) {
        Frame &f = stack.back();
        const Tok &t = m_t[size_t(i)];
        m_scope[size_t(i)] = f.scope;
        if (t.kind == Tok::Op) {
            if (t.text == QLatin1String("(")) {
                Frame inner;
                // Scope 0 is the outermost SELECT. Brackets that start with SELECT get a new
                // number; other brackets, such as a condition or an argument list, belong to the
                // SELECT around them.
                inner.scope = isWord(i + 1, "SELECT") ? scopes++ : f.scope;
                if (f.expect) {
                    // A sub-select or a bracketed join stands where a table would.
                    f.expect = false;
                    inner.from = inner.expect = !isWord(i + 1, "SELECT");
                }
                // The push may move the frames in memory, so `f` must not be used after it; the
                // changes to the outer frame are made above.
                stack.push_back(inner);
            } else if (t.text == QLatin1String(")")) {
                // The bottom frame stays even when the statement has one ")" too many, so
                // stack.back() has something to return.
                if (stack.size() > 1)
                    stack.pop_back();
            } else if (t.text == QLatin1String(",") && f.from) {
                f.expect = true;
            }
            continue;
        }
        if (f.expect && (t.kind == Tok::Ident || t.kind == Tok::Str || isName(i))) {
            // Continues behind the name. `from` stays set, so a comma after this table makes the
            // next name a table too.
            i = takeTableRef(i, f.write, f.scope);
            f.expect = false;
            f.write = false;
            continue;
        }
        if (t.kind != Tok::Word)
            continue;
        const QString w = t.text.toUpper();
        if (w == QLatin1String("FROM")) {
            f.from = f.expect = true;
            // Only the first FROM of a DELETE, outside brackets, names the table that is changed.
            // In DELETE FROM a WHERE id IN (SELECT id FROM b) a is marked for writing and b is
            // only read.
            f.write = m_out.kind == SqlKind::Delete && stack.size() == 1 && m_refs.empty();
        } else if (w == QLatin1String("JOIN")) {
            f.expect = true;
        } else if (w == QLatin1String("INTO") || (w == QLatin1String("UPDATE") && i == 0)) {
            f.expect = f.write = true;
            f.from = false;
        } else if (w == QLatin1String("ON") || w == QLatin1String("USING")) {
            // The condition holds columns, not tables. `from` is left alone, so in "a JOIN b ON
            // a.id = b.id, c" the comma still leads to c.
            f.expect = false;
        } else if (w == QLatin1String("OUTER")) {
            // The dialect's OUTER JOIN without a side keeps every row of the left table.
            if (!isWord(i - 1, "LEFT") && !isWord(i - 1, "RIGHT") && !isWord(i - 1, "FULL"))
                tok(i).pre = QStringLiteral("LEFT ");
        } else {
            static const QStringList clauses = {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT",
                                                "INTERSECT", "LIMIT", "SET", "VALUES", "SELECT"};
            // From here on commas separate columns or values, as in ORDER BY a, b.
            if (clauses.contains(w)) // the FROM list is over
                f.from = f.expect = f.write = false;
        }
    }
}

// Records the table that starts at token i and returns the index of the last token of its name.
// The alias is not included: the caller walks over it, and its mark in m_tableAlias tells
// qualifyAmbiguousColumns that it is no column.
int Translator::takeTableRef(int i, bool write, int scope)
{
    PendingRef ref{i, i, value(i), QString(), false, write, scope};
    if (isOp(i + 1, ".") && i + 2 < m_n
        && (m_t[size_t(i + 2)].kind == Tok::Word || m_t[size_t(i + 2)].kind == Tok::Ident)) {
        // creplace.db, Query.dbf: a file name, since the dialect has no schemas.
        ref.name += QLatin1Char('.') + value(i + 2);
        ref.last = i + 2;
    }
    if (m_out.kind != SqlKind::Insert || !write) {
        const QString alias = aliasAfter(ref.last + 1);
        if (!alias.isEmpty()) {
            ref.alias = alias;
            ref.aliasGiven = true;
            m_tableAlias[size_t(isWord(ref.last + 1, "AS") ? ref.last + 2 : ref.last + 1)] = true;
        }
    }
    // Columns may be qualified by the table's name without its extension, so that name serves as
    // the alias.
    if (!ref.aliasGiven)
        ref.alias = tableBaseName(ref.name);
    m_refs.push_back(ref);
    return ref.last;
}

// Decides whether a rowid can be added to the result, which needs rows that come straight from one
// table. Joins, grouping, set operations and aggregates rule it out. The aggregate names count
// only before a "(", so a column called Count does no harm.
void Translator::checkSingleTable()
{
    if (m_out.kind != SqlKind::Select || m_refs.size() != 1)
        return;
    for (int i = 0; i < m_n; ++i) {
        for (const char *w : {"JOIN", "DISTINCT", "GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT"})
            if (isWord(i, w))
                return;
        for (const char *f : {"COUNT", "SUM", "MIN", "MAX", "AVG"})
            if (isWord(i, f) && isOp(i + 1, "("))
                return;
    }
    m_out.singleTable = true;
}

// Replaces each name by the schema and inner name that the resolver gives, on the first token, and
// blanks the rest of the name. FROM parts.db turns into the resolved name followed by AS and the
// quoted alias parts, so that parts.Qty elsewhere in the statement still finds its table.
void Translator::resolveTables()
{
    for (const PendingRef &r : m_refs) {
        SqlTranslation::TableRef ref;
        ref.name = r.name;
        ref.alias = r.alias;
        ref.write = r.write && m_out.kind != SqlKind::Select;
        ref.table = m_resolver.resolveTable(r.name, ref.write);
        Tok &first = tok(r.first);
        first = Tok{Tok::Done, ref.table.schema + QLatin1Char('.') + quoteIdent(ref.table.inner), first.ws, {}, {}};
        for (int j = r.first + 1; j <= r.last; ++j)
            tok(j) = Tok{Tok::Done, QString(), QString(), {}, {}};
        // Comes after the loop above, which overwrites the last token of a dotted name. The target
        // of an INSERT gets no alias.
        if (!r.aliasGiven && !(m_out.kind == SqlKind::Insert && r.write))
            tok(r.last).post = QStringLiteral(" AS ") + quoteIdent(ref.alias);
        m_out.tables.push_back(ref);
    }
}

// A bare column name that several tables of one SELECT have ("sourcelink" in a join of two
// tables that both carry it) names the column of the first of them, as the dialect reads it.
void Translator::qualifyAmbiguousColumns()
{
    // Passes over names that are not bare columns: table aliases, both parts of a dotted name,
    // function names and new names after AS.
    for (int i = 0; i < m_n; ++i) {
        if (!isName(i) || m_tableAlias[size_t(i)] || isOp(i - 1, ".") || isOp(i + 1, ".") || isOp(i + 1, "(")
            || isWord(i - 1, "AS"))
            continue;
        const QString name = value(i);
        int first = -1, count = 0;
        for (size_t k = 0; k < m_refs.size(); ++k) {
            if (m_refs[k].scope != m_scope[size_t(i)] || m_out.tables[k].table.def.fieldIndex(name) < 0)
                continue;
            if (first < 0)
                first = int(k);
            ++count;
        }
        // With orders o and items i that both have Id, a bare Id becomes Id of o. A name that only
        // one table has is left for SQLite to find.
        if (count > 1)
            tok(i).pre = quoteIdent(m_out.tables[size_t(first)].alias) + QLatin1Char('.');
    }
}

// The qualifier may be the alias or the table's name without its extension, in any case. An empty
// qualifier fits each table, and the first one that has the field wins. The result is null when
// none has it.
const FieldDef *Translator::lookupColumn(const QString &qualifier, const QString &name) const
{
    for (const auto &ref : m_out.tables) {
        if (!qualifier.isEmpty() && ref.alias.compare(qualifier, Qt::CaseInsensitive) != 0
            && tableBaseName(ref.name).compare(qualifier, Qt::CaseInsensitive) != 0)
            continue;
        const int f = ref.table.def.fieldIndex(name);
        if (f >= 0)
            return &ref.table.def.fields[f];
    }
    return nullptr;
}

// Reads a column backwards from its last token k: for t.Qty, k is at Qty and the result starts two
// tokens earlier, at t. columnAfter does the same forwards, with k at t.
std::optional<Translator::ColRef> Translator::columnBefore(int k) const
{
    if (!isName(k))
        return std::nullopt;
    if (isOp(k - 1, ".") && isName(k - 2)) {
        if (const FieldDef *f = lookupColumn(value(k - 2), value(k)))
            return ColRef{k - 2, k, f};
        return std::nullopt;
    }
    if (const FieldDef *f = lookupColumn(QString(), value(k)))
        return ColRef{k, k, f};
    return std::nullopt;
}

std::optional<Translator::ColRef> Translator::columnAfter(int k) const
{
    // A name before a bracket is a function, even when a field has the same name.
    if (!isName(k) || isOp(k + 1, "("))
        return std::nullopt;
    if (isOp(k + 1, ".") && isName(k + 2)) {
        if (const FieldDef *f = lookupColumn(value(k), value(k + 2)))
            return ColRef{k, k + 2, f};
        return std::nullopt;
    }
    if (const FieldDef *f = lookupColumn(QString(), value(k)))
        return ColRef{k, k, f};
    return std::nullopt;
}

// Functions whose result is text whatever their arguments are. SUBSTR is listed too, because
// rewriteFunctions may already have renamed SUBSTRING.
bool isTextFunction(const QString &name)
{
    static const QStringList names = {"UPPER", "LOWER", "TRIM", "LTRIM", "RTRIM", "SUBSTR", "SUBSTRING"};
    return names.contains(name, Qt::CaseInsensitive);
}

// Tells whether the operand that ends at token k is text. For a closing bracket it looks at what
// stands before the matching one: after a function name the function decides, otherwise it is a
// group and its last part is judged.
bool Translator::textBefore(int k) const
{
    if (k < 0)
        return false;
    if (m_t[size_t(k)].kind == Tok::Str)
        return true;
    if (isOp(k, ")")) {
        const int open = matchBackward(k);
        if (open > 0 && m_t[size_t(open - 1)].kind == Tok::Word && !isKeyword(m_t[size_t(open - 1)].text))
            return isTextFunction(m_t[size_t(open - 1)].text);
        // A group in parentheses, as in (C.LAST)+(', '): text when what ends it is.
        return open >= 0 && open < k - 1 && textBefore(k - 1);
    }
    const auto col = columnBefore(k);
    return col && isTextType(col->field->type);
}

bool Translator::textAfter(int k) const
{
    if (k >= m_n)
        return false;
    if (m_t[size_t(k)].kind == Tok::Str)
        return true;
    if (m_t[size_t(k)].kind == Tok::Word && isOp(k + 1, "("))
        return isTextFunction(m_t[size_t(k)].text);
    // A group on the right is judged by its first part, the one next to the operator, where
    // textBefore takes the last.
    if (isOp(k, "("))
        return textAfter(k + 1);
    const auto col = columnAfter(k);
    return col && isTextType(col->field->type);
}

// Both || and + are tested, because rewriteLiterals goes from left to right and has not yet
// reached a plus to the right of the literal. A converted literal becomes Done and so is not
// converted a second time.
void Translator::convertLiteral(int lit, const FieldDef &field)
{
    // Only a literal that stands alone: not part of 'a' || 'b'.
    for (int j : {lit - 1, lit + 1})
        if (isOp(j, "||") || isOp(j, "+"))
            return;
    if (const auto stored = storedLiteral(m_t[size_t(lit)].text, field)) {
        tok(lit).text = *stored;
        tok(lit).kind = Tok::Done;
    }
}

void Translator::rewriteLiterals()
{
    static const QStringList comparisons = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
    for (int i = 0; i < m_n; ++i) {
        const Tok &t = m_t[size_t(i)];
        // The literal may stand on either side: Paid = 'T' and 'T' = Paid both compare with 1 when
        // Paid is a logical field.
        if (t.kind == Tok::Op && comparisons.contains(t.text)) {
            if (i + 1 < m_n && m_t[size_t(i + 1)].kind == Tok::Str)
                if (const auto col = columnBefore(i - 1))
                    convertLiteral(i + 1, *col->field);
            if (i > 0 && m_t[size_t(i - 1)].kind == Tok::Str)
                if (const auto col = columnAfter(i + 1))
                    convertLiteral(i - 1, *col->field);
        } else if (t.kind == Tok::Op && t.text == QLatin1String("+") && i > 0) {
            const Tok &prev = m_t[size_t(i - 1)];
            // A plus after an operator, a comma or a keyword is a sign, as in "= +5", and stays as
            // it is.
            const bool binary = prev.kind == Tok::Ident || prev.kind == Tok::Str || prev.kind == Tok::Num
                                || prev.kind == Tok::Param || isOp(i - 1, ")")
                                || (prev.kind == Tok::Word && !isKeyword(prev.text));
            // The dialect joins texts with a plus, where SQLite would add them as numbers. Text on
            // one side is enough: in Last + ', ' + First each plus touches the literal, so both
            // become ||.
            if (binary && (textBefore(i - 1) || textAfter(i + 1)))
                tok(i).text = QStringLiteral("||");
        } else if ((isWord(i, "MIN") || isWord(i, "MAX")) && isOp(i + 1, "(")) {
            const auto col = columnAfter(i + 2);
            // Only a lone column keeps its type; MIN(a, b) or MAX(a + 1) gets no hint. In
            // MAX(o.Due) AS Latest the column ends at Due, the bracket is at last + 1, and the
            // alias is looked for from last + 2.
            if (col && isOp(col->last + 1, ")")) {
                const QString alias = aliasAfter(col->last + 2);
                if (!alias.isEmpty()) {
                    FieldDef hint;
                    hint.name = alias;
                    hint.type = col->field->type == FieldType::Autoinc ? FieldType::Long : col->field->type;
                    hint.size = col->field->size;
                    m_out.hints.insert(alias.toLower(), hint);
                }
            }
        }
    }
}

// INSERT INTO t (a, b) VALUES ('T', '12/31/1999'): literals take their column's stored form.
void Translator::rewriteInsertValues()
{
    // INTO comes before any other table of an INSERT, so the first reference is the target.
    // Without a list of columns the literals stay as written.
    if (m_out.kind != SqlKind::Insert || m_refs.empty())
        return;
    const PendingRef &target = m_refs.front();
    const TableDef &def = m_out.tables.front().table.def;
    int i = target.last + 1;
    if (!isOp(i, "("))
        return;
    const int colsEnd = matchForward(i);
    std::vector<const FieldDef *> cols;
    for (int j = i + 1; j < colsEnd; ++j) {
        if (isOp(j, ","))
            continue;
        const int f = def.fieldIndex(value(j));
        // An unknown column keeps its place as a null entry, so the values behind it still meet
        // their own columns.
        cols.push_back(f >= 0 ? &def.fields[f] : nullptr);
    }
    i = colsEnd + 1;
    if (!isWord(i, "VALUES"))
        return;
    // Takes one bracketed row after another: the body leaves i on the row's closing bracket, and
    // the step of 2 skips the comma to the next opening one.
    for (++i; isOp(i, "("); i += 2) {
        const int end = matchForward(i);
        size_t n = 0;
        int itemStart = i + 1;
        for (int j = i + 1, depth = 0; j <= end; ++j) {
            if (isOp(j, "(")) {
                // The closing bracket of the row is met at depth 0 and ends the last item; an
                // inner one only lowers the depth.
                ++depth;
            } else if ((isOp(j, ")") && depth-- == 0) || (depth == 0 && isOp(j, ","))) {
                // Only an item that is one single token is converted. In ('T', UPPER('x')) the
                // first literal takes its column's form and the second item stays as it is.
                if (j == itemStart + 1 && m_t[size_t(itemStart)].kind == Tok::Str && n < cols.size() && cols[n])
                    convertLiteral(itemStart, *cols[n]);
                ++n;
                itemStart = j + 1;
            }
        }
        i = end;
        if (!isOp(i + 1, ","))
            break;
    }
}

// Gives each different name one number, without regard to case, so a repeated parameter is bound
// once: ":A, :b, :a" becomes "?1, ?2, ?1" with the list A, b. The place in m_out.params is the
// number less one, since SQLite counts from 1.
void Translator::numberParams()
{
    for (Tok &t : m_t) {
        if (t.kind != Tok::Param)
            continue;
        const QString name = t.text.mid(1);
        int n = -1;
        for (int j = 0; j < m_out.params.size() && n < 0; ++j)
            if (m_out.params[j].compare(name, Qt::CaseInsensitive) == 0)
                n = j;
        if (n < 0) {
            m_out.params << name;
            n = int(m_out.params.size()) - 1;
        }
        t.text = QLatin1Char('?') + QString::number(n + 1);
        t.kind = Tok::Done;
    }
}

void Translator::addRowidColumn()
{
    // Looks for the FROM of the statement itself and skips those in brackets, such as a sub-select
    // among the columns. The rowid goes in front of it as the last column, so the positions of the
    // columns before it do not change.
    for (int i = 0, depth = 0; i < m_n; ++i) {
        if (isOp(i, "("))
            ++depth;
        else if (isOp(i, ")"))
            --depth;
        else if (depth == 0 && isWord(i, "FROM")) {
            tok(i).pre = QStringLiteral(", %1.rowid AS %2 ")
                             .arg(quoteIdent(m_out.tables.front().alias), QLatin1String(kRowidColumn));
            m_out.rowidColumn = true;
            return;
        }
    }
}

// `pre` follows the blanks, since these may hold a "--" comment, which would swallow anything
// written before its line end.
QString Translator::joined() const
{
    QString out;
    for (const Tok &t : m_t)
        out += t.ws + t.pre + t.text + t.post;
    return out + m_tail;
}

} // namespace

SqlTranslation translateSql(const QString &sql, SqlTableResolver &resolver, bool addRowid)
{
    Translator t(sql, resolver);
    return t.run(addRowid);
}

// For names that cannot be bound as parameters and so must be written into the SQL. The result is
// the spelling from `allowed`, quoted, not the one passed in; a name outside the list throws.
QString checkedIdentifier(const QString &name, const QStringList &allowed)
{
    for (const QString &a : allowed)
        if (a.compare(name, Qt::CaseInsensitive) == 0)
            return quoteIdent(a);
    throw EDatabaseError(QStringLiteral("Invalid name in SQL: %1").arg(name));
}

} // namespace orv::db
