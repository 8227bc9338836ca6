/*
 * Works out formulas with a recursive-descent parser and writes the results into table cells.
 * RecalculateTables gathers the tables of a document, nested ones included, and hands them one by
 * one to recalculateTable, which first reads the cell texts into a grid of numbers and then runs
 * the formulas against that grid. The parser knows nothing of tables: names and left(n) reach it
 * through two callbacks that look into the grid. A result goes into the grid as well as into the
 * cell, so the order in which cells are visited decides what a formula sees.
 */
#include "platform/richtext/Formulas.h"

#include "platform/richtext/RichDocument.h"

#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>

namespace orv::richtext {

namespace {

// Precedence comes from the nesting of calls: expression() handles + and -, term() handles * and
// /, factor() handles signs, brackets, numbers, names and left(n). A nullopt from a lower level
// fails the whole formula. The object keeps references to its arguments, so they must outlive it,
// and it serves one run() because m_pos is not reset.
class Parser {
public:
    Parser(const QString &text, const std::function<std::optional<double>(const QString &)> &name,
           const std::function<std::optional<double>(int)> &left)
        : m_text(text), m_name(name), m_left(left)
    {
    }

    std::optional<double> run()
    {
        auto value = expression();
        skipSpace();
        // Text left over is an error: "2 3" and "1e5" both stop after the first number and give no
        // value instead of a partial one.
        if (!value || m_pos != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool take(QChar c)
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::optional<double> expression()
    {
        // A loop, not recursion on the right side, so that equal operators group from the left:
        // 10-4-3 is (10-4)-3 = 3.
        auto value = term();
        while (value) {
            if (take(QLatin1Char('+'))) {
                auto rhs = term();
                if (!rhs)
                    return std::nullopt;
                *value += *rhs;
            } else if (take(QLatin1Char('-'))) {
                auto rhs = term();
                if (!rhs)
                    return std::nullopt;
                *value -= *rhs;
            } else {
                break;
            }
        }
        return value;
    }

    std::optional<double> term()
    {
        auto value = factor();
        while (value) {
            if (take(QLatin1Char('*'))) {
                auto rhs = factor();
                if (!rhs)
                    return std::nullopt;
                *value *= *rhs;
            } else if (take(QLatin1Char('/'))) {
                // A zero divisor gives 0 and does not fail the formula, so "5/0" is 0 and a
                // division by an empty cell still shows a number.
                auto rhs = factor();
                if (!rhs)
                    return std::nullopt;
                *value = *rhs == 0 ? 0 : *value / *rhs;
            } else {
                break;
            }
        }
        return value;
    }

    std::optional<double> factor()
    {
        // Bounds the recursion so that deep nesting cannot exhaust the stack. A number inside 99
        // brackets is read at depth 100; one more bracket fails the formula.
        if (++m_depth > 100)
            return std::nullopt;
        struct Leave {
            int &d;
            ~Leave() { --d; }
        } leave{m_depth};
        skipSpace();
        if (m_pos >= m_text.size())
            return std::nullopt;
        // A sign binds to the next factor alone: "-2*3" is (-2)*3, and "2--3" is 5.
        if (take(QLatin1Char('-'))) {
            auto v = factor();
            return v ? std::optional<double>(-*v) : std::nullopt;
        }
        if (take(QLatin1Char('+')))
            return factor();
        if (take(QLatin1Char('('))) {
            auto v = expression();
            if (!v || !take(QLatin1Char(')')))
                return std::nullopt;
            return v;
        }
        const QChar c = m_text[m_pos];
        if (c.isDigit() || c == QLatin1Char('.')) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            const double v = m_text.mid(start, m_pos - start).toDouble(&ok);
            return ok ? std::optional<double>(v) : std::nullopt;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
                ++m_pos;
            const QString word = m_text.mid(start, m_pos - start);
            // The word is a function only when a bracket follows, so a cell may itself be named
            // "left".
            if (word.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0 && take(QLatin1Char('('))) {
                auto n = expression();
                if (!n || !take(QLatin1Char(')')))
                    return std::nullopt;
                // The argument is a full expression and is rounded to a whole number of cells:
                // left(3/2) asks for 2.
                return m_left(int(std::lround(*n)));
            }
            return m_name(word);
        }
        return std::nullopt;
    }

    const QString &m_text;
    const std::function<std::optional<double>(const QString &)> &m_name;
    const std::function<std::optional<double>(int)> &m_left;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

// Paragraph breaks arrive in the selected text as U+2029, so a cell with numbers in two paragraphs
// does not read as one number and counts as 0.
QString cellText(const QTextTableCell &cell)
{
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

void setCellText(const QTextTableCell &cell, const QString &text)
{
    // The format is read before the old text is selected and replaced, so the result keeps the
    // look of the start of the cell.
    QTextCursor cursor = cell.firstCursorPosition();
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    cursor.insertText(text, format);
}

int recalculateTable(QTextTable *table, bool money)
{
    const int rows = table->rows(), columns = table->columns();
    // The current values, updated as the formulas are worked out.
    std::vector<double> values(std::size_t(rows) * std::size_t(columns));
    // Unnamed and covered cells keep an empty name. It never matches, since the parser passes on
    // words of at least one character.
    std::vector<QString> names(values.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // For a position under a span, cellAt returns the spanning cell, whose own row and
            // column differ from r and c. Such positions keep the value 0, which is also what
            // left(n) reads there.
            const QTextTableCell cell = table->cellAt(r, c);
            const std::size_t i = std::size_t(r) * std::size_t(columns) + std::size_t(c);
            if (cell.row() != r || cell.column() != c)
                continue; // covered by a span
            values[i] = CellTextValue(cellText(cell));
            names[i] = RichDocument::cellName(cell).toCaseFolded();
        }
    int worked = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            const QString formula = RichDocument::cellFormula(cell);
            if (formula.trimmed().isEmpty())
                continue;
            // Adds up the cells of this table whose name matches without regard to case: two cells
            // named "Fee" holding 10 and 5 give 15. A cell further on still counts with the text
            // it had before this pass.
            const auto byName = [&](const QString &name) -> std::optional<double> {
                const QString key = name.toCaseFolded();
                bool found = false;
                double sum = 0;
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (names[i] == key) {
                        found = true;
                        sum += values[i];
                    }
                return found ? std::optional<double>(sum) : std::nullopt;
            };
            const auto left = [&](int n) -> std::optional<double> {
                // In column 2, left(2) reads column 0, while left(3) has no cell and fails the
                // formula.
                if (n < 1 || c - n < 0)
                    return std::nullopt;
                return values[std::size_t(r) * std::size_t(columns) + std::size_t(c - n)];
            };
            const auto result = EvaluateFormula(formula, byName, left);
            // A formula that cannot be worked out leaves the cell's text and grid value as they
            // were and is not counted.
            if (!result)
                continue;
            // The grid keeps the unrounded result: 10/3 shows as $3.33, yet a later formula that
            // multiplies the cell by 3 gets 10.
            values[std::size_t(r) * std::size_t(columns) + std::size_t(c)] = *result;
            setCellText(cell, FormatFormulaResult(*result, money));
            ++worked;
        }
    return worked;
}

} // namespace

std::optional<double> EvaluateFormula(const QString &formula, const std::function<std::optional<double>(const QString &)> &name,
                                      const std::function<std::optional<double>(int)> &left)
{
    QString text = formula.trimmed();
    if (text.startsWith(QLatin1Char('=')))
        text.remove(0, 1);
    return Parser(text, name, left).run();
}

double CellTextValue(const QString &text)
{
    QString t = text.trimmed();
    bool negative = false;
    // Brackets mean a negative amount, and a minus inside them turns the sign again: "(12.00)" is
    // -12, "(-5)" is 5.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        t = t.mid(1).trimmed();
    }
    t.remove(QLatin1Char('$'));
    t.remove(QLatin1Char(','));
    t = t.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    return negative ? -v : v;
}

QString FormatFormulaResult(double value, bool money)
{
    // Fifteen digits hide binary rounding noise: 0.1+0.2 shows as 0.3.
    if (!money)
        return QString::number(value, 'g', 15);
    // The magnitude is rounded, so halves go away from zero on both sides: -0.125 becomes -$0.13.
    // The sign is decided after rounding, so -0.004 shows as $0.00 without a minus.
    const double rounded = std::round(std::fabs(value) * 100) / 100;
    QString digits = QLocale(QLocale::English, QLocale::UnitedStates).toString(rounded, 'f', 2); // "1,234.50"
    return (value < 0 && rounded != 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

int RecalculateTables(QTextDocument *document, bool money)
{
    int worked = 0;
    QList<QTextTable *> tables;
    std::function<void(QTextFrame *)> walk = [&](QTextFrame *frame) {
        for (QTextFrame *child : frame->childFrames()) {
            // A table is listed before the tables nested in its cells, so the outer one is worked
            // out first.
            if (auto *table = qobject_cast<QTextTable *>(child))
                tables.push_back(table);
            walk(child);
        }
    };
    walk(document->rootFrame());
    QTextCursor block(document);
    // The cell edits made through other cursors join this edit block, which makes the whole
    // recalculation one undo step.
    block.beginEditBlock();
    for (QTextTable *table : tables)
        worked += recalculateTable(table, money);
    block.endEditBlock();
    return worked;
}

QStringList FormulaCommands()
{
    return {QStringLiteral("left(1)"), QStringLiteral("left(2)"), QStringLiteral("+"), QStringLiteral("-"),
            QStringLiteral("*"), QStringLiteral("/")};
}

} // namespace orv::richtext
