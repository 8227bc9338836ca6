/*
 * Parses the text of a key expression into a tree of nodes and computes keys from the raw bytes of
 * records. The constructor runs Parser once, which turns field names into byte offsets, settles
 * whether each node is text or number and adds up the greatest text length. After that textKey and
 * numericKey only walk the tree, through evalText and evalNumber, and no longer need the field
 * list or the code page.
 */
#include "platform/dbase/KeyExpression.h"

#include "platform/dbase/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace orv::dbase {

namespace {

constexpr int kMaxTextKey = 100;

[[noreturn]] void fail(const QString &expression, const QString &what)
{
    throw EDbaseError(QStringLiteral("The key expression \"%1\" cannot be used: %2").arg(expression, what));
}

} // namespace

// Right-aligns the number in exactly `width` bytes. With a width of 3, the text "7" becomes two
// blanks and "7", while "1234" does not fit and becomes "***".
QByteArray dbaseStr(double value, int width, int decimals)
{
    const std::string text = detail::fixedText(value, decimals);
    if (text.empty() || int(text.size()) > width)
        return QByteArray(width, '*');
    QByteArray out(width - int(text.size()), ' ');
    out.append(text.data(), qsizetype(text.size()));
    return out;
}

// One step of the expression. `a` is the operand of AllTrim, Str and Add, `b` the second one of
// Add. `numeric` says which of the two eval methods fits the node; the parser refuses operands of
// the wrong sort.
struct KeyExpression::Node {
    enum class Kind { Field, Text, Number, AllTrim, Str, Add };
    Kind kind;
    bool numeric = false;
    int length = 0; // text nodes: the most they can give
    // Counted from the start of the record, deletion mark included.
    int offset = 0, width = 0; // Field
    QString fieldName;
    QByteArray text;    // Text
    double number = 0;  // Number
    int strWidth = 10, strDecimals = 0;
    std::unique_ptr<Node> a, b;

    void evalText(const char *rec, QByteArray &out) const
    {
        switch (kind) {
        // The bytes go in undecoded and with their blanks, so in a sum of fields the second one
        // starts at the same place in each key.
        case Kind::Field: out.append(rec + offset, width); return;
        case Kind::Text: out.append(text); return;
        // `out` may already hold the left part of a sum, so only what the operand appended is
        // trimmed. With "AB" in `out` and an operand " x ", start is 2, from 3 and to 4: the cut
        // at 4 leaves "AB x", and removing one byte at 2 gives "ABx". An operand of blanks adds
        // nothing.
        case Kind::AllTrim: {
            const qsizetype start = out.size();
            a->evalText(rec, out);
            qsizetype from = start, to = out.size();
            while (from < to && out[from] == ' ')
                ++from;
            while (to > from && out[to - 1] == ' ')
                --to;
            out = out.left(to).remove(start, from - start);
            return;
        }
        // The crossing from number to text: the operand is evaluated as a number.
        case Kind::Str: out.append(dbaseStr(a->evalNumber(rec), strWidth, strDecimals)); return;
        case Kind::Add:
            a->evalText(rec, out);
            b->evalText(rec, out);
            return;
        case Kind::Number: return;
        }
    }

    double evalNumber(const char *rec) const
    {
        switch (kind) {
        case Kind::Field: {
            // A field has no terminator in the record, so its width bounds the view.
            std::string_view t(rec + offset, size_t(width));
            while (!t.empty() && (t.front() == ' ' || t.front() == '\0'))
                t.remove_prefix(1);
            while (!t.empty() && (t.back() == ' ' || t.back() == '\0'))
                t.remove_suffix(1);
            // from_chars takes a leading "-" but not a "+".
            if (!t.empty() && t.front() == '+')
                t.remove_prefix(1);
            if (t.empty())
                return 0; // a blank number counts as 0
            double v = 0;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            // from_chars stops quietly at the first character it cannot use, so "12A" shows only
            // by the end pointer; it also accepts "inf" and "nan", which isfinite refuses.
            if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
                throw EDbaseError(QStringLiteral("the field %1 holds \"%2\", which is not a number")
                                      .arg(fieldName, QString::fromLatin1(t.data(), qsizetype(t.size()))));
            return v;
        }
        case Kind::Number: return number;
        case Kind::Add: return a->evalNumber(rec) + b->evalNumber(rec);
        default: return 0;
        }
    }
};

namespace {

using Node = std::unique_ptr<KeyExpression::Node>;

// Recursive descent: an expression is terms joined by "+", and a term is a bracketed expression, a
// quoted text, a number, a field or a function call. The text, fields and code page are held by
// reference and must outlive the parser; the nodes keep their own copies.
class Parser {
public:
    Parser(const QString &text, const QList<DbfField> &fields, const CodePage &codePage) :
        m_text(text), m_fields(fields), m_codePage(codePage)
    {
        m_offsets.reserve(size_t(fields.size()));
        // Byte 0 is the deletion mark. Fields of widths 10 and 5 therefore start at 1 and 11.
        int at = 1;
        for (const DbfField &f : fields) {
            m_offsets.push_back(at);
            at += f.width;
        }
    }

    Node parse()
    {
        Node n = expression();
        skipBlanks();
        // expression() stops at the first thing that is not a "+", so a rest such as the bracket
        // in "NAME)" has to be caught here.
        if (m_pos < m_text.size())
            fail(m_text, QStringLiteral("\"%1\" is not understood").arg(m_text.mid(m_pos)));
        return n;
    }

private:
    using K = KeyExpression::Node::Kind;

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    // Blanks are skipped even when `c` does not follow, which leaves m_pos at the next character
    // for error messages.
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void expect(QChar c)
    {
        if (!take(c))
            fail(m_text, m_pos < m_text.size() ? QStringLiteral("\"%1\" expected before \"%2\"").arg(c).arg(m_text.mid(m_pos))
                                               : QStringLiteral("\"%1\" expected at the end").arg(c));
    }

    static Node make(K kind)
    {
        Node n = std::make_unique<KeyExpression::Node>();
        n->kind = kind;
        return n;
    }

    Node expression()
    {
        Node left = term();
        while (take(QLatin1Char('+'))) {
            Node right = term();
            // No conversion is implied: a number joins a text only through STR.
            if (left->numeric != right->numeric)
                fail(m_text, QStringLiteral("a text and a number are added"));
            Node sum = make(K::Add);
            sum->numeric = left->numeric;
            // Sums associate to the left, so "A+B+C" is (A+B)+C and its length is that of all
            // three; numeric nodes have length 0.
            sum->length = left->length + right->length;
            sum->a = std::move(left);
            sum->b = std::move(right);
            left = std::move(sum);
        }
        return left;
    }

    Node term()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail(m_text, QStringLiteral("it ends too early"));
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('(')) {
            ++m_pos;
            Node inner = expression();
            expect(QLatin1Char(')'));
            return inner;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // The text runs to the next quote of the same kind, so the other kind can stand inside
            // it; there is no escape.
            const qsizetype end = m_text.indexOf(c, m_pos + 1);
            if (end < 0)
                fail(m_text, QStringLiteral("a quoted text has no end"));
            Node n = make(K::Text);
            // Encoded once here, so that it matches the raw field bytes beside it and the length
            // counts bytes, not characters.
            n->text = m_codePage.encode(m_text.mid(m_pos + 1, end - m_pos - 1));
            n->length = int(n->text.size());
            m_pos = end + 1;
            return n;
        }
        if (c.isDigit() || c == QLatin1Char('.'))
            return numberLiteral();
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
                ++m_pos;
            const QString name = m_text.mid(start, m_pos - start);
            // A bracket after the name, even behind blanks, makes it a function, whatever the
            // fields are called.
            if (take(QLatin1Char('(')))
                return function(name);
            return field(name);
        }
        fail(m_text, QStringLiteral("\"%1\" is not understood").arg(m_text.mid(m_pos)));
    }

    Node numberLiteral()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
            ++m_pos;
        bool ok = false;
        Node n = make(K::Number);
        n->numeric = true;
        n->number = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            fail(m_text, QStringLiteral("\"%1\" is not a number").arg(m_text.mid(start, m_pos - start)));
        return n;
    }

    Node field(const QString &name)
    {
        for (int i = 0; i < m_fields.size(); ++i) {
            const DbfField &f = m_fields[i];
            if (f.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // Date and logical fields are refused; "F" counts as a number like "N".
            if (f.type != 'C' && f.type != 'N' && f.type != 'F')
                fail(m_text, QStringLiteral("the field %1 of kind \"%2\" cannot be part of a key here")
                                 .arg(f.name, QString::fromLatin1(&f.type, 1)));
            Node n = make(K::Field);
            n->numeric = f.type != 'C';
            n->length = n->numeric ? 0 : f.width;
            n->offset = m_offsets[size_t(i)];
            n->width = f.width;
            n->fieldName = f.name;
            return n;
        }
        fail(m_text, QStringLiteral("the table has no field %1").arg(name));
    }

    int constant(const Node &n, const QString &what)
    {
        // Only a literal will do: "5+1" is an Add node and is refused. The range is checked before
        // the cast to int.
        if (n->kind != K::Number || n->number != std::floor(n->number) || n->number < 0 || n->number > 255)
            fail(m_text, QStringLiteral("the %1 of STR must be a whole number").arg(what));
        return int(n->number);
    }

    Node function(const QString &name)
    {
        std::vector<Node> args;
        // An empty argument list passes here and is refused by the checks of each function.
        if (!take(QLatin1Char(')'))) {
            do
                args.push_back(expression());
            while (take(QLatin1Char(',')));
            expect(QLatin1Char(')'));
        }
        const QString upper = name.toUpper();
        if (upper == QLatin1String("ALLTRIM")) {
            if (args.size() != 1 || args[0]->numeric)
                fail(m_text, QStringLiteral("ALLTRIM takes one text"));
            Node n = make(K::AllTrim);
            n->length = args[0]->length;
            n->a = std::move(args[0]);
            return n;
        }
        if (upper == QLatin1String("STR")) {
            if (args.empty() || args.size() > 3 || !args[0]->numeric)
                fail(m_text, QStringLiteral("STR takes a number, a width and decimals"));
            Node n = make(K::Str);
            if (args.size() > 1)
                n->strWidth = constant(args[1], QStringLiteral("width"));
            if (args.size() > 2)
                n->strDecimals = constant(args[2], QStringLiteral("number of decimals"));
            // Decimals need at least one more place for the point: STR(A,5,5) is refused,
            // STR(A,5,4) passes. Values that still turn out too wide become asterisks in dbaseStr.
            if (n->strWidth < 1 || (n->strDecimals > 0 && n->strDecimals >= n->strWidth))
                fail(m_text, QStringLiteral("STR cannot give %1 decimals in a width of %2").arg(n->strDecimals).arg(n->strWidth));
            n->length = n->strWidth;
            n->a = std::move(args[0]);
            return n;
        }
        fail(m_text, QStringLiteral("the function %1 is not known here").arg(name));
    }

    const QString &m_text;
    const QList<DbfField> &m_fields;
    const CodePage &m_codePage;
    std::vector<int> m_offsets;
    qsizetype m_pos = 0;
};

} // namespace

KeyExpression::KeyExpression(const QString &text, const QList<DbfField> &fields, const CodePage &codePage) :
    m_text(text)
{
    m_root = Parser(text, fields, codePage).parse();
    // The limit is on the greatest length, not on the keys of actual records: two text fields of
    // 60 and 50 give 110 and are refused, as is an empty quoted text. Numeric keys have no length
    // to check.
    if (!m_root->numeric && (m_root->length < 1 || m_root->length > kMaxTextKey))
        fail(text, QStringLiteral("its keys would be %1 characters long (1 to %2 can be kept)").arg(m_root->length).arg(kMaxTextKey));
}

KeyExpression::~KeyExpression() = default;
// Defaulted here, where Node is a complete type, as deleting the tree requires. A moved-from
// expression has no tree and must not be asked for keys, kind or length.
KeyExpression::KeyExpression(KeyExpression &&) noexcept = default;
KeyExpression &KeyExpression::operator=(KeyExpression &&) noexcept = default;

const QString &KeyExpression::text() const
{
    return m_text;
}

bool KeyExpression::isNumeric() const
{
    return m_root->numeric;
}

int KeyExpression::textLength() const
{
    return m_root->numeric ? 0 : m_root->length;
}

// `record` must start at the deletion mark, as DbfTable::rawRecord gives it. Trimming can make a
// key shorter than textLength(), so blanks fill it up: ALLTRIM(NAME)+CODE with widths 10 and 3
// turns "Ann" and "007" into "Ann007" and 7 blanks.
QByteArray KeyExpression::textKey(const char *record) const
{
    QByteArray key;
    key.reserve(m_root->length);
    m_root->evalText(record, key);
    if (key.size() < m_root->length)
        key.append(m_root->length - key.size(), ' ');
    return key;
}

// For expressions where isNumeric() holds. Throws EDbaseError naming the field when its bytes are
// not a number; a blank field counts as 0 in a sum.
double KeyExpression::numericKey(const char *record) const
{
    return m_root->evalNumber(record);
}

} // namespace orv::dbase
