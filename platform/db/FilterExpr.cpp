/*
 * Turns the text of a filter into a tree of conditions and applies it in two ways: to values in
 * memory, or as an SQL condition with bound parameters. The parser splits the text into tokens,
 * then descends through "or", "and", "not" and comparisons, appending nodes to one vector. A
 * parent is appended after its children, so the last node is the root. Field names become indexes
 * and values get their type while parsing; the callbacks of both uses receive those indexes.
 * evaluateCompare and compareToSql hold the same rules twice, so a change to one needs the same
 * change in the other.
 */
#include "platform/db/FilterExpr.h"

#include "platform/core/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace orv::db {

namespace {

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

// The kind follows the field's type, with two exceptions: a number is Integer or Float by its
// spelling and size, and NULL or an empty text is Blank for a field of any type.
enum class LitKind { Blank, Text, Integer, Float, Boolean, Date, Time, Timestamp };

struct Literal {
    LitKind kind = LitKind::Blank;
    QString text;    // Text
    qint64 integer = 0; // Integer; Boolean as 0/1
    double real = 0; // Float
    QDate date;      // Date, Timestamp
    QTime time;      // Time, Timestamp
};

// Both formats have a fixed width with the largest unit first, so comparing the texts byte by byte
// gives the order in time. compareToSql relies on this.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");

// ---- text comparison ---------------------------------------------------------------

// SQLite's NOCASE folds only the ASCII letters; memory must fold exactly the same.
inline char16_t foldAscii(char16_t c)
{
    // Other letters stay as they are: "É" and "é" differ even when case is ignored.
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Rank of a UTF-16 code unit such that comparing ranks unit by unit orders strings by code
// point, as SQLite orders UTF-8 texts: surrogates (characters above U+FFFF) come after
// U+E000..U+FFFF.
inline int codePointRank(char16_t c)
{
    // Closes the gap left by the surrogates: U+E000 gets rank 0xD800 and U+FFFF gets 0xF7FF. The
    // surrogates then fill 0xF800 to 0xFFFF, so the ranks do not overlap.
    if (c >= 0xE000)
        return c - 0x800;
    if (c >= 0xD800)
        return c + 0x2000;
    return c;
}

// Compares the first `n` code units of a and b; returns <0, 0 or >0.
int compareUnits(QStringView a, QStringView b, qsizetype n, bool caseInsensitive)
{
    // `n` must not exceed the length of either text; the callers see to that, as nothing is
    // checked here.
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (caseInsensitive) {
            x = foldAscii(x);
            y = foldAscii(y);
        }
        // Distinct units have distinct ranks, so the difference is never 0 here and cannot be
        // taken for equality.
        if (x != y)
            return codePointRank(x) - codePointRank(y);
    }
    return 0;
}

} // namespace

int compareTexts(QStringView a, QStringView b, bool caseInsensitive)
{
    // The common length decides first; if it is equal the shorter text sorts first, so "ab" comes
    // before "abc".
    const int c = compareUnits(a, b, std::min(a.size(), b.size()), caseInsensitive);
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

namespace {

bool startsWith(QStringView s, QStringView prefix, bool caseInsensitive)
{
    // The length test must come first, as it keeps compareUnits inside `s`.
    return s.size() >= prefix.size() && compareUnits(s, prefix, prefix.size(), caseInsensitive) == 0;
}

template <class T>
int threeWay(const T &a, const T &b)
{
    // Needs nothing but operator<, so it serves numbers, dates and times alike.
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool applyOp(Op op, int c)
{
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Le: return c <= 0;
    case Op::Gt: return c > 0;
    case Op::Ge: return c >= 0;
    }
    return false;
}

const char *sqlOp(Op op)
{
    switch (op) {
    case Op::Eq: return "=";
    case Op::Ne: return "<>";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    }
    return "=";
}

// ---- tokens ------------------------------------------------------------------------

enum class Tok { End, LParen, RParen, Op, Number, Text, Word, Bracketed };

struct Token {
    Tok kind = Tok::End;
    QString text; // spelling of numbers and words; contents of texts and brackets
    Op op = Op::Eq;
    // Besides placing error messages, `pos` and `end` let parseField cut a name of several words
    // out of the filter text.
    qsizetype pos = 0; // first character in the filter text
    qsizetype end = 0; // one past the last character
};

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
// '#' may stand inside a word but not begin one: "Item#" is one word, while "#5" is refused as an
// unexpected character.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Length of the number (-?digits[.digits] or -?.digits) starting at `from`; 0 when none.
qsizetype scanNumber(QStringView s, qsizetype from)
{
    // The result is the longest number found, not a verdict on the whole text: "-1.5" gives 4,
    // "5." and ".5" give 2, "1e5" gives 1, and a lone "-" gives 0.
    qsizetype i = from;
    if (i < s.size() && s[i] == u'-')
        ++i;
    const qsizetype intStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    bool digits = i > intStart;
    if (i < s.size() && s[i] == u'.') {
        const qsizetype fracStart = i + 1;
        qsizetype j = fracStart;
        while (j < s.size() && isDigit(s[j]))
            ++j;
        if (digits || j > fracStart) {
            digits = true;
            i = j;
        }
    }
    return digits ? i - from : 0;
}

bool isKeyword(const Token &t, const char *word)
{
    // Only bare words count, so a field called "Not" can be written as [Not], and the quoted text
    // 'null' is an ordinary text.
    return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Words that cannot be part of an unbracketed field name.
bool isReserved(const Token &t)
{
    // "null", "true" and "false" are left out on purpose of the grammar: they matter only after an
    // operator or IS, so they may appear in a field name. A name such as "Terms and Notes" needs
    // brackets.
    return isKeyword(t, "and") || isKeyword(t, "or") || isKeyword(t, "not") || isKeyword(t, "is");
}

} // namespace

// Children are indexes rather than pointers because the vector may move its nodes as it grows. -1
// marks a link the kind does not use. The field's type is copied in, so evaluating a node does not
// need the fields list.
struct FilterExpr::Node {
    enum class Kind { And, Or, Not, Compare } kind = Kind::Compare;
    int left = -1;  // And, Or, Not
    int right = -1; // And, Or
    int field = -1; // Compare
    FieldType type = FieldType::Unknown;
    Op op = Op::Eq;
    Literal literal;
};

namespace {

using Node = FilterExpr::Node;

class Parser {
public:
    // Keeps references only, so the text, the fields and the node vector must outlive the parser.
    Parser(const QString &text, const QList<FilterField> &fields, std::vector<Node> &nodes)
        : m_text(text), m_fields(fields), m_nodes(nodes)
    {
    }

    void run()
    {
        tokenize();
        // The token list ends with an End token even for an empty text, so front() is valid here.
        if (m_tokens.front().kind == Tok::End)
            fail(QStringLiteral("the filter is empty"));
        parseOr();
        // parseOr stops at the first token it cannot use, and a leftover is an error: in "A = 1 B
        // = 2" it stops at the second field, reported as unexpected 'B' at position 7.
        const Token &t = peek();
        if (t.kind == Tok::RParen)
            failAt(t, QStringLiteral("')' without a matching '('"));
        if (t.kind != Tok::End)
            failAt(t, QStringLiteral("unexpected %1").arg(describe(t)));
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw EDatabaseError(QStringLiteral("Invalid filter expression: ") + m_text + QStringLiteral("; ") + what);
    }

    [[noreturn]] void failAt(qsizetype pos, const QString &what) const
    {
        // Positions count from 0 inside and from 1 in the message. The End token lies at the
        // text's length and is reported as "at the end".
        if (pos >= m_text.size())
            fail(what + QStringLiteral(" at the end"));
        fail(what + QStringLiteral(" at position %1").arg(pos + 1));
    }

    [[noreturn]] void failAt(const Token &t, const QString &what) const { failAt(t.pos, what); }

    QString describe(const Token &t) const
    {
        if (t.kind == Tok::End)
            return QStringLiteral("nothing");
        // Taken from the filter text, not from `text`, so the message shows what was written, with
        // its brackets or quotes.
        const QString spelling = m_text.mid(t.pos, t.end - t.pos);
        return t.kind == Tok::Text ? spelling : QLatin1Char('\'') + spelling + QLatin1Char('\'');
    }

    // ---- tokenizer ----

    void tokenize()
    {
        const QStringView s(m_text);
        qsizetype i = 0;
        while (true) {
            while (i < s.size() && s[i].isSpace())
                ++i;
            Token t;
            t.pos = i;
            // The End token lets the grammar look at the current token without testing for the end
            // of the list.
            if (i >= s.size()) {
                t.end = i;
                m_tokens.push_back(t);
                return;
            }
            const QChar c = s[i];
            if (c == u'(' || c == u')') {
                t.kind = c == u'(' ? Tok::LParen : Tok::RParen;
                ++i;
            } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
                t.kind = Tok::Op;
                i = scanOperator(s, i, t.op);
            } else if (const qsizetype n = scanNumber(s, i); n > 0) {
                // A minus sign is accepted only as the beginning of a number, so an unbracketed
                // "Pre-Tax" fails at the '-' and must be written [Pre-Tax].
                t.kind = Tok::Number;
                t.text = s.mid(i, n).toString();
                i += n;
            } else if (c == u'\'' || c == u'"') {
                t.kind = Tok::Text;
                i = scanQuoted(s, i, t.text);
            } else if (c == u'[') {
                t.kind = Tok::Bracketed;
                // The first ']' closes the name, so a name cannot contain one. Blanks are evened
                // out: "[ Ship  Date ]" gives "Ship Date".
                const qsizetype close = s.indexOf(u']', i + 1);
                if (close < 0)
                    failAt(i, QStringLiteral("'[' without a closing ']'"));
                t.text = s.mid(i + 1, close - i - 1).toString().simplified();
                if (t.text.isEmpty())
                    failAt(i, QStringLiteral("empty field name"));
                i = close + 1;
            } else if (isWordStart(c)) {
                t.kind = Tok::Word;
                while (i < s.size() && isWordChar(s[i]))
                    ++i;
                t.text = s.mid(t.pos, i - t.pos).toString();
            } else {
                failAt(i, QStringLiteral("unexpected character '%1'").arg(c));
            }
            t.end = i;
            m_tokens.push_back(t);
        }
    }

    qsizetype scanOperator(QStringView s, qsizetype i, Op &op) const
    {
        // A null character stands for "nothing follows", so '<' at the end of the text is read as
        // Lt. "<>" and "!=" give the same operator, while "==" gives two Eq tokens and fails when
        // the second is read as a value.
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        switch (s[i].unicode()) {
        case u'=':
            op = Op::Eq;
            return i + 1;
        case u'<':
            if (next == u'>') {
                op = Op::Ne;
                return i + 2;
            }
            op = next == u'=' ? Op::Le : Op::Lt;
            return next == u'=' ? i + 2 : i + 1;
        case u'>':
            op = next == u'=' ? Op::Ge : Op::Gt;
            return next == u'=' ? i + 2 : i + 1;
        default: // '!'
            if (next != u'=')
                failAt(i, QStringLiteral("unknown operator '!'"));
            op = Op::Ne;
            return i + 2;
        }
    }

    // A text in single or double quotes; a doubled quote inside stands for one.
    qsizetype scanQuoted(QStringView s, qsizetype i, QString &out) const
    {
        // 'O''Brien' gives O'Brien, and "O'Brien" in double quotes needs no doubling, since only
        // the opening kind of quote ends the text. A missing end is reported at the opening quote.
        const QChar quote = s[i];
        for (qsizetype j = i + 1; j < s.size(); ++j) {
            if (s[j] != quote) {
                out += s[j];
            } else if (j + 1 < s.size() && s[j + 1] == quote) {
                out += quote;
                ++j;
            } else {
                return j + 1;
            }
        }
        failAt(i, QStringLiteral("text without a closing quote"));
    }

    // ---- grammar ----

    const Token &peek() const { return m_tokens[m_pos]; }
    // Called only after the current token was found to be something other than End, so m_pos stays
    // within the list. The list no longer grows after tokenize(), so references to tokens stay
    // valid while parsing goes on.
    const Token &take() { return m_tokens[m_pos++]; }

    int add(Node n)
    {
        // The returned index is how a parent refers to this node.
        m_nodes.push_back(std::move(n));
        return int(m_nodes.size()) - 1;
    }

    int addBinary(Node::Kind kind, int left, int right)
    {
        Node n;
        n.kind = kind;
        n.left = left;
        n.right = right;
        return add(std::move(n));
    }

    // Each level calls the tighter one, so "and" binds before "or". "A=1 or B=2 and C=3" stores A,
    // B and C as nodes 0, 1 and 2, the And of 1 and 2 as node 3, and the Or of 0 and 3 as node 4,
    // the root.
    int parseOr() { return parseChain("or", Node::Kind::Or, &Parser::parseAnd); }
    int parseAnd() { return parseChain("and", Node::Kind::And, &Parser::parseFactor); }

    // operand { keyword operand }, grouped from the left.
    int parseChain(const char *keyword, Node::Kind kind, int (Parser::*operand)())
    {
        int left = (this->*operand)();
        while (isKeyword(peek(), keyword)) {
            take();
            // The right operand is parsed, and its nodes stored, before the parent is added; this
            // keeps the root last.
            left = addBinary(kind, left, (this->*operand)());
        }
        return left;
    }

    int parseFactor()
    {
        if (isKeyword(peek(), "not")) {
            take();
            // "not" takes just the next factor: "not A = 1 and B = 2" means (not A = 1) and B = 2.
            // Calling itself allows "not not".
            return addBinary(Node::Kind::Not, parseFactor(), -1);
        }
        if (peek().kind == Tok::LParen) {
            const Token &open = take();
            if (peek().kind == Tok::RParen)
                failAt(peek(), QStringLiteral("empty parentheses"));
            const int inner = parseOr();
            if (peek().kind != Tok::RParen)
                failAt(peek(), QStringLiteral("missing ')' for the '(' at position %1").arg(open.pos + 1));
            take();
            // Parentheses leave no node of their own; the shape of the tree carries the grouping.
            return inner;
        }
        return parseComparison();
    }

    int parseComparison()
    {
        Node n;
        n.kind = Node::Kind::Compare;
        n.field = parseField();
        n.type = m_fields[n.field].type;

        if (isKeyword(peek(), "is")) {
            take();
            // The literal stays Blank, so "X is null" yields the same node as "X = NULL", and "X
            // is not null" the same as "X <> NULL".
            n.op = Op::Eq;
            if (isKeyword(peek(), "not")) {
                take();
                n.op = Op::Ne;
            }
            if (!isKeyword(peek(), "null"))
                failAt(peek(), QStringLiteral("expected NULL after IS, found %1").arg(describe(peek())));
            take();
            return add(std::move(n));
        }
        if (peek().kind != Tok::Op)
            failAt(peek(), QStringLiteral("expected a comparison operator after the field name, found %1")
                               .arg(describe(peek())));
        n.op = take().op;
        n.literal = parseValue(m_fields[n.field]);
        return add(std::move(n));
    }

    // The field name, resolved to its index in the fields list. An unbracketed name runs
    // over all words up to the operator, so names with blanks need no quoting.
    int parseField()
    {
        const Token &first = peek();
        QString name;
        if (first.kind == Tok::Bracketed) {
            name = take().text;
        } else if (first.kind == Tok::Word && !isReserved(first)) {
            // The name is cut from the text between its first and last word, so "Ship Date = ..."
            // needs no brackets.
            qsizetype end = take().end;
            while (peek().kind == Tok::Word && !isReserved(peek()))
                end = take().end;
            name = m_text.mid(first.pos, end - first.pos).simplified();
        } else {
            failAt(first, QStringLiteral("expected a field name, found %1").arg(describe(first)));
        }
        // Case and runs of blanks do not matter on either side. If two fields are equal in that
        // sense, the first one is taken.
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name.simplified().compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        failAt(first, QStringLiteral("unknown field name '%1'").arg(name));
    }

    // The value after the operator, read as the field's type wants it.
    Literal parseValue(const FilterField &field)
    {
        const Token &t = peek();
        Literal lit;
        // Tested before the field's type, so NULL and '' are accepted for fields that take no
        // other value, such as Binary.
        if (isKeyword(t, "null") || (t.kind == Tok::Text && t.text.isEmpty())) {
            take();
            return lit; // blank
        }
        // Only the bare words count: a Logical field refuses the quoted 'True'.
        const bool isBool = isKeyword(t, "true") || isKeyword(t, "false");
        if (t.kind != Tok::Number && t.kind != Tok::Text && !isBool)
            failAt(t, QStringLiteral("expected a value, found %1").arg(describe(t)));

        const auto mismatch = [&](const QString &wanted) {
            failAt(t, QStringLiteral("field '%1' takes %2, not %3").arg(field.name, wanted, describe(t)));
        };
        const FieldType type = field.type;
        if (isTextType(type)) {
            if (isBool)
                mismatch(QStringLiteral("a text"));
            lit.kind = LitKind::Text;
            // An unquoted number is accepted for a text field and keeps its spelling, so 02134
            // stays "02134" with its leading zero.
            lit.text = t.text;
        } else if (isNumericType(type)) {
            const QString spelling = t.text.trimmed();
            // A quoted number passes only if it is a number to its last character: '12.5' is
            // accepted, while in '12a' the scan ends after 2 of 3 characters.
            if (isBool || (t.kind == Tok::Text && scanNumber(spelling, 0) != spelling.size()))
                mismatch(QStringLiteral("a number"));
            readNumber(spelling, lit);
        } else if (type == FieldType::Logical) {
            if (!isBool)
                mismatch(QStringLiteral("True or False"));
            lit.kind = LitKind::Boolean;
            lit.integer = isKeyword(t, "true") ? 1 : 0;
        } else if (type == FieldType::Date || type == FieldType::Time || type == FieldType::Timestamp) {
            if (t.kind != Tok::Text || !readDateTime(type, t.text.trimmed(), lit))
                mismatch(type == FieldType::Date   ? QStringLiteral("a date as 'MM/DD/YYYY' or 'YYYY-MM-DD'")
                         : type == FieldType::Time ? QStringLiteral("a time as 'HH:MM:SS'")
                                                   : QStringLiteral("a date and time as 'YYYY-MM-DD HH:MM:SS'"));
        } else {
            mismatch(QStringLiteral("only NULL"));
        }
        take();
        return lit;
    }

    static void readNumber(const QString &spelling, Literal &lit)
    {
        bool ok = false;
        // "12" becomes Integer and "12.0" Float. A whole number beyond 64 bits, such as
        // 9223372036854775808, fails the conversion and falls through to Float.
        if (!spelling.contains(u'.')) {
            lit.integer = spelling.toLongLong(&ok);
            if (ok) {
                lit.kind = LitKind::Integer;
                return;
            }
        }
        lit.kind = LitKind::Float;
        lit.real = spelling.toDouble();
    }

    static QDate readDate(const QString &s)
    {
        // With slashes the month comes first: 3/4/2024 is the 4th of March.
        QDate d = QDate::fromString(s, QStringLiteral("M/d/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(s, kDateFormat);
        return d;
    }

    static QTime readTime(const QString &s)
    {
        // A format must fit the whole text, so "9:30" is refused by the first two and read by the
        // third as 09:30:00.
        for (const char *format : {"H:mm:ss.zzz", "H:mm:ss", "H:mm"}) {
            const QTime t = QTime::fromString(s, QLatin1String(format));
            if (t.isValid())
                return t;
        }
        return {};
    }

    static bool readDateTime(FieldType type, const QString &s, Literal &lit)
    {
        if (type == FieldType::Time) {
            lit.kind = LitKind::Time;
            lit.time = readTime(s);
            return lit.time.isValid();
        }
        // The first blank splits date from time. A Date field refuses anything after it, while a
        // Timestamp without a time means midnight: '2024-03-04' is read as 00:00 on that day.
        const qsizetype blank = s.indexOf(u' ');
        lit.date = readDate(blank < 0 ? s : s.left(blank));
        if (type == FieldType::Date) {
            lit.kind = LitKind::Date;
            return blank < 0 && lit.date.isValid();
        }
        lit.kind = LitKind::Timestamp;
        lit.time = blank < 0 ? QTime(0, 0) : readTime(s.mid(blank + 1).trimmed());
        return lit.date.isValid() && lit.time.isValid();
    }

    const QString &m_text;
    const QList<FilterField> &m_fields;
    std::vector<Node> &m_nodes;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

bool isBlankValue(const QVariant &v, FieldType type)
{
    if (v.isNull())
        return true;
    // An empty text or an invalid date counts as blank even if the QVariant is not null. For
    // numbers, logicals and binaries only null is blank; 0 and False are values.
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo: return v.toString().isEmpty();
    case FieldType::Date: return !v.toDate().isValid();
    case FieldType::Time: return !v.toTime().isValid();
    case FieldType::Timestamp: return !v.toDateTime().isValid();
    default: return false;
    }
}

// A text literal that, under these options, tests for a prefix.
bool isPartial(const Node &n, const FilterOptions &opts)
{
    // With the ordering operators the star is an ordinary character, so "Name > 'A*'" compares
    // with the two characters A and *.
    return n.literal.kind == LitKind::Text && !opts.noPartialCompare && (n.op == Op::Eq || n.op == Op::Ne)
           && n.literal.text.endsWith(u'*');
}

// Compares a non-blank field value with a non-blank literal.
int compareValue(const Node &n, const QVariant &v, bool caseInsensitive)
{
    const Literal &lit = n.literal;
    switch (lit.kind) {
    case LitKind::Text: return compareTexts(v.toString(), lit.text, caseInsensitive);
    case LitKind::Integer:
        // Whole numbers are compared as 64-bit integers, because a double cannot hold the largest
        // ones exactly. A Number field, or a literal with a decimal point, is compared as double.
        if (isIntegerType(n.type))
            return threeWay(v.toLongLong(), lit.integer);
        return threeWay(v.toDouble(), double(lit.integer));
    case LitKind::Float: return threeWay(v.toDouble(), lit.real);
    case LitKind::Boolean: return threeWay(qint64(v.toBool()), lit.integer);
    case LitKind::Date: return threeWay(v.toDate(), lit.date);
    case LitKind::Time: return threeWay(v.toTime(), lit.time);
    case LitKind::Timestamp: {
        const QDateTime dt = v.toDateTime();
        // Date and time are compared one after the other, as the literal carries no time zone to
        // build a QDateTime from.
        const int c = threeWay(dt.date(), lit.date);
        return c != 0 ? c : threeWay(dt.time(), lit.time);
    }
    // Not reached from evaluateCompare, which settles blank literals itself.
    case LitKind::Blank: break;
    }
    return 0;
}

bool evaluateCompare(const Node &n, const QVariant &v, const FilterOptions &opts)
{
    const bool blank = isBlankValue(v, n.type);
    // Against a blank literal only = and <> can be true; "X < NULL" is false for any value.
    if (n.literal.kind == LitKind::Blank)
        return n.op == Op::Eq ? blank : (n.op == Op::Ne ? !blank : false);
    // A blank value differs from any real literal and has no order: with an empty Price, "Price <>
    // 5" is true, while "Price < 5" and "Price >= 5" are both false.
    if (blank)
        return n.op == Op::Ne;
    if (isPartial(n, opts)) {
        const QString &text = n.literal.text;
        // The star is cut off first: 'Sm*' matches "Smith", and '*' alone leaves an empty prefix
        // that matches any text that is not blank.
        const bool match = startsWith(v.toString(), QStringView(text).chopped(1), opts.caseInsensitive);
        return n.op == Op::Eq ? match : !match;
    }
    return applyOp(n.op, compareValue(n, v, opts.caseInsensitive));
}

// The literal in its stored form.
QVariant sqlValue(const Literal &lit)
{
    // Must give the form in which the columns hold their values, since SQL compares the two
    // directly: True is bound as 1, a timestamp as "2024-03-04 09:30:00.000".
    switch (lit.kind) {
    case LitKind::Text: return lit.text;
    case LitKind::Integer:
    case LitKind::Boolean: return lit.integer;
    case LitKind::Float: return lit.real;
    case LitKind::Date: return lit.date.toString(kDateFormat);
    case LitKind::Time: return lit.time.toString(kTimeFormat);
    case LitKind::Timestamp: return lit.date.toString(kDateFormat) + u' ' + lit.time.toString(kTimeFormat);
    case LitKind::Blank: break;
    }
    return {};
}

QString compareToSql(const Node &n, const QString &col, QVariantList &params, const FilterOptions &opts)
{
    const Literal &lit = n.literal;
    if (lit.kind == LitKind::Blank) {
        // Here only NULL is blank, whereas isBlankValue also counts an empty text; the two agree
        // where empty texts are stored as NULL.
        if (n.op == Op::Eq)
            return col + QStringLiteral(" IS NULL");
        if (n.op == Op::Ne)
            return col + QStringLiteral(" IS NOT NULL");
        // The constant false of SQL, matching what evaluateCompare returns for an ordering
        // operator with a blank literal.
        return QStringLiteral("0");
    }
    // Explicit collations so that a collation declared on the column cannot change the result.
    QString collate;
    // Numbers and logicals get none, as a collation affects only the comparison of texts.
    if (lit.kind == LitKind::Text)
        collate = opts.caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QStringLiteral(" COLLATE BINARY");
    else if (lit.kind == LitKind::Date || lit.kind == LitKind::Time || lit.kind == LitKind::Timestamp)
        collate = QStringLiteral(" COLLATE BINARY");

    QString test;
    if (isPartial(n, opts)) {
        const QString prefix = lit.text.chopped(1);
        // The length is counted in code points because QString counts UTF-16 units, where a
        // character above U+FFFF takes two. It goes in before the prefix, as its "?" comes first:
        // 'Sm*' binds 2 and "Sm".
        params << qint64(prefix.toUcs4().size()) << prefix; // substr() counts characters
        test = QStringLiteral("substr(%1, 1, ?) %2 ?").arg(col, QLatin1String(sqlOp(n.op))) + collate;
    } else {
        params << sqlValue(lit);
        test = col + u' ' + QLatin1String(sqlOp(n.op)) + QStringLiteral(" ?") + collate;
    }
    // A NULL column makes the SQL comparison unknown, which NOT would keep unknown; these
    // guards give the plain true or false of the blank rules instead.
    if (n.op == Op::Ne)
        return QStringLiteral("(%1 IS NULL OR %2)").arg(col, test);
    return QStringLiteral("(%1 IS NOT NULL AND %2)").arg(col, test);
}

bool evaluateNode(const std::vector<Node> &nodes, int i, const std::function<QVariant(int)> &value,
                  const FilterOptions &opts)
{
    const Node &n = nodes[size_t(i)];
    switch (n.kind) {
    // The right side is not evaluated when the left one decides, so `value` may not be called for
    // every field of the filter.
    case Node::Kind::And: return evaluateNode(nodes, n.left, value, opts) && evaluateNode(nodes, n.right, value, opts);
    case Node::Kind::Or: return evaluateNode(nodes, n.left, value, opts) || evaluateNode(nodes, n.right, value, opts);
    case Node::Kind::Not: return !evaluateNode(nodes, n.left, value, opts);
    case Node::Kind::Compare: return evaluateCompare(n, value(n.field), opts);
    }
    return false;
}

QString nodeToSql(const std::vector<Node> &nodes, int i, const std::function<QString(int)> &column,
                  QVariantList &params, const FilterOptions &opts)
{
    const Node &n = nodes[size_t(i)];
    switch (n.kind) {
    case Node::Kind::And:
    case Node::Kind::Or: {
        // Left before right: the parameters must follow the order of the "?".
        const QString left = nodeToSql(nodes, n.left, column, params, opts);
        const QString right = nodeToSql(nodes, n.right, column, params, opts);
        // The parentheses carry the tree's grouping into the SQL, so its own operator precedence
        // has no say.
        return QStringLiteral("(%1 %2 %3)")
            .arg(left, n.kind == Node::Kind::And ? QLatin1String("AND") : QLatin1String("OR"), right);
    }
    case Node::Kind::Not: return QStringLiteral("(NOT %1)").arg(nodeToSql(nodes, n.left, column, params, opts));
    case Node::Kind::Compare: return compareToSql(n, column(n.field), params, opts);
    }
    return QStringLiteral("0");
}

} // namespace

FilterExpr::~FilterExpr() = default;

std::shared_ptr<const FilterExpr> FilterExpr::parse(const QString &text, const QList<FilterField> &fields)
{
    std::shared_ptr<FilterExpr> expr(new FilterExpr);
    // The members are filled first because the parser refers to them, not to the arguments. If it
    // throws, the half-built object is freed and the caller receives nothing.
    expr->m_text = text;
    expr->m_fields = fields;
    Parser(expr->m_text, expr->m_fields, expr->m_nodes).run();
    return expr;
}

QStringList FilterExpr::fieldNames() const
{
    QStringList names;
    for (const Node &n : m_nodes) { // leaves are stored in the order of the text
        // Names are spelled as in the fields list, not as typed in the filter, and a field used
        // twice is listed once, at its first place.
        if (n.kind == Node::Kind::Compare && !names.contains(m_fields[n.field].name))
            names << m_fields[n.field].name;
    }
    return names;
}

bool FilterExpr::evaluate(const std::function<QVariant(int)> &value, const FilterOptions &opts) const
{
    // The last node is the root. There is at least one, because parsing refuses an empty filter.
    return evaluateNode(m_nodes, int(m_nodes.size()) - 1, value, opts);
}

QString FilterExpr::toSql(const std::function<QString(int)> &column, QVariantList &params,
                          const FilterOptions &opts) const
{
    // Parameters are appended to `params` and earlier ones are kept, so this condition must
    // follow, in the statement, the parts whose parameters are already there. What `column`
    // returns goes into the SQL unchanged, so it must already be quoted as needed.
    return nodeToSql(m_nodes, int(m_nodes.size()) - 1, column, params, opts);
}

} // namespace orv::db
