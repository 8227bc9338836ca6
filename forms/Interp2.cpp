/*
 * Turns a form item's expression and stored answers into the text to show, by walking the tokens
 * from left to right and appending to a result. Evaluate tokenizes and passes the tokens to
 * EvaluateTokens, which takes answers from GetAnswer, money sums from EvalCurrency and named
 * values from the installed callback. The callback must be installed before an expression that
 * names fields is evaluated. The interpreter also remembers which bad numbers it has reported, so
 * that repeated evaluations do not repeat the boxes.
 */
#include "forms/Interp2.h"

#include "appcore/ClaimCommandServices.h"
#include "foundation/Formatting.h"
#include "foundation/MessageRoutines.h"
#include "foundation/VCommon.h"
#include "platform/core/MessageService.h"

namespace orv::forms {

namespace {

// Checks the token kind as well as the text, so a quoted "GET" stays plain text and is not taken
// for a call.
bool isIdent(const Token &t, const char *name)
{
    return t.kind == TokenKind::Ident && t.text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isOperator(const Token &t, char c) { return t.kind == TokenKind::Operator && t.text == QChar::fromLatin1(c); }

// The codes tell where evaluation stopped: 1 arguments of GET, 2 arguments of GETMONEY, 3 a money
// sum that failed, 4 arguments of CURRENCY or CURRENCYZERO, 5 an unresolved field or an unexpected
// token.
QString syntaxError(int code) { return QStringLiteral("SyntaxError %1").arg(code); }

} // namespace

QString FormMoneyText(double value)
{
    if (PrintingBlankForm && value == 0)
        return QStringLiteral("$") + QString(24, QLatin1Char(' '));
    return FormatMoneyText(value);
}

// The opening parenthesis is optional, but at least one string is required, so "()" fails and
// callers may use arguments.first() after a success. After a failure the list may hold the strings
// read so far.
bool ParseArguments(const TTokenList &tokens, size_t &i, QStringList &arguments)
{
    arguments.clear();
    if (i < tokens.size() && isOperator(tokens[i], '('))
        ++i;
    for (;;) {
        if (i >= tokens.size() || tokens[i].kind != TokenKind::String)
            return false;
        arguments << tokens[i].text;
        ++i;
        if (i >= tokens.size() || tokens[i].kind != TokenKind::Operator)
            return false;
        if (tokens[i].text == QLatin1String(","))
            ++i;
        else
            return tokens[i].text == QLatin1String(")");
    }
}

int TInterpreter2::GetAnswer(QString &value, int n, const QString &answers)
{
    qsizetype pos = 0;
    for (int k = 0; k < n; ++k) {
        const qsizetype slash = answers.indexOf(QLatin1Char('\\'), pos);
        if (slash < 0) {
            value.clear();
            return 0;
        }
        pos = slash + 1;
        if (answers.mid(pos, 2) == QLatin1String("\r\n"))
            pos += 2;
    }
    qsizetype end = answers.indexOf(QLatin1Char('\\'), pos);
    if (end < 0)
        end = answers.size();
    value = answers.mid(pos, end - pos);
    return int(value.size());
}

void TInterpreter2::SetFieldValueCallback(TFieldValueCallback callback)
{
    m_callback = std::move(callback);
    m_reportedInvalidNumbers.clear();
    m_invalidMoneyReported = false;
}

bool TInterpreter2::GetFieldValue(QString &value, const QString &name)
{
    bool found = false;
    if (!m_callback) {
        DebugError(QStringLiteral("Program error: Interpreter.GetFieldValue"));
        value = QStringLiteral("#ERR");
        return false;
    }
    QString text;
    m_callback(text, found, name);
    if (found) {
        value = text;
    } else {
        DebugError(QStringLiteral("Unknown form field \"%1\"").arg(name));
        value = QStringLiteral("#ERR");
    }
    return found;
}

// False means that the field could not be resolved, which fails the whole sum. A field whose text
// is no number returns true with 0, so the sum goes on.
bool TInterpreter2::GetFieldNumber(double &number, const QString &name)
{
    number = 0;
    if (!m_callback)
        return false;
    bool found = false;
    QString text;
    m_callback(text, found, name);
    if (!found)
        return false;
    if (!TryParseMoneyText(text, number)) {
        number = 0;
        if (!m_reportedInvalidNumbers.contains(text, Qt::CaseInsensitive)) {
            orv::Messages().messageDlg(QStringLiteral("Invalid number:  ") + text + QStringLiteral("\nAnswer set to 0.0"),
                                       orv::MsgDlgType::Error, orv::mbOK);
            m_reportedInvalidNumbers << text;
        }
    }
    return true;
}

// Works strictly from left to right without operator precedence: the tokens 2 + 3 * 4 give 20, not
// 14. Operands sit at even indexes and operators at odd ones, and the initial "+" adds the first
// operand to 0.
bool TInterpreter2::EvaluateArithmetic(const QString &text, double &value)
{
    value = 0;
    TTokenList tokens;
    int errorPos = 0;
    if (!TokenizeExpression(text, tokens, errorPos))
        return false;
    // An even count cannot alternate operand, operator, operand. It counts as 0 and not as an
    // error, and covers an empty token list too.
    if (tokens.size() % 2 == 0)
        return true;
    QString op = QStringLiteral("+");
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (i % 2 == 1) {
            if (t.kind != TokenKind::Operator)
                return false;
            op = t.text;
            continue;
        }
        double operand = 0;
        if (t.kind == TokenKind::Number) {
            if (!TryParseMoneyText(t.text, operand))
                operand = 0;
        } else if (t.kind == TokenKind::Ident) {
            if (!GetFieldNumber(operand, t.text))
                return false;
        } else {
            return false;
        }
        if (op == QLatin1String("+"))
            value += operand;
        else if (op == QLatin1String("-"))
            value -= operand;
        else if (op == QLatin1String("*"))
            value *= operand;
        else if (op == QLatin1String("/")) {
            if (operand == 0)
                return false;
            value /= operand;
        } else
            return false;
    }
    return true;
}

bool TInterpreter2::EvalCurrency(const QString &text, QString &out, bool zeroFloor)
{
    double value = 0;
    if (!EvaluateArithmetic(text, value)) {
        out = QStringLiteral("#ERR");
        return false;
    }
    // The floor applies to the finished sum, not to its steps: 100 - 150 + 80 gives 30, while 100
    // - 150 gives 0.
    if (zeroFloor && value < 0)
        value = 0;
    out = FormMoneyText(value);
    return true;
}

QString TInterpreter2::EvaluateTokens(const TTokenList &tokens, const QString &answers)
{
    QString result;
    // Number of the next stored answer, shared by GET and GETMONEY. It advances even when an
    // answer is empty, so later calls keep their own answers.
    int k = 0;
    size_t i = 0;
    QStringList args;
    while (i < tokens.size()) {
        const Token &t = tokens[i];
        switch (t.kind) {
        case TokenKind::String: result += t.text; break;
        // A bare number ends the evaluation; tokens after it are not read.
        case TokenKind::Number: return result + t.text;
        case TokenKind::Ident:
            if (isIdent(t, "GET")) {
                ++i;
                if (!ParseArguments(tokens, i, args))
                    return result + syntaxError(1);
                QString answer;
                if (GetAnswer(answer, k, answers) > 0)
                    result += answer;
                ++k;
            } else if (isIdent(t, "GETMONEY")) {
                ++i;
                if (!ParseArguments(tokens, i, args))
                    return result + syntaxError(2);
                QString answer;
                // A missing or empty answer becomes zero here, so it raises no box and prints as
                // blanks on a blank form.
                if (GetAnswer(answer, k, answers) == 0)
                    answer = QStringLiteral("0.0");
                double value = 0;
                if (!IsBlank(answer) && !TryParseMoneyText(answer, value)) {
                    // Every render and every print evaluates the whole form again.
                    if (!m_quiet && !m_invalidMoneyReported) {
                        m_invalidMoneyReported = true;
                        orv::Messages().messageDlg(QLatin1Char('"') + answer +
                                                       QStringLiteral("\" is not a valid currency amount."),
                                                   orv::MsgDlgType::Error, orv::mbOK);
                    }
                    value = 0;
                }
                result += FormMoneyText(value);
                ++k;
            } else if (isIdent(t, "CURRENCY") || isIdent(t, "CURRENCYZERO")) {
                const bool zeroFloor = isIdent(t, "CURRENCYZERO");
                ++i;
                if (!ParseArguments(tokens, i, args))
                    return result + syntaxError(4);
                QString text;
                // The first argument is itself an expression, tokenized again by
                // EvaluateArithmetic; further arguments are ignored.
                if (!EvalCurrency(args.first(), text, zeroFloor))
                    return result + syntaxError(3);
                result += text;
            } else {
                QString value;
                if (!GetFieldValue(value, t.text))
                    return result + syntaxError(5);
                result += value;
            }
            break;
        default: return result + t.text + syntaxError(5);
        }
        // Each item leaves i on its last token, so one step passes the item and the next passes
        // the separator, whatever token that is.
        ++i;
        if (i < tokens.size())
            ++i;
    }
    return result;
}

QString TInterpreter2::Evaluate(const QString &expression, const QString &answers)
{
    m_expression = expression;
    TTokenList tokens;
    int errorPos = 0;
    QString result;
    if (!TokenizeExpression(expression, tokens, errorPos)) {
        // An expression that does not tokenize yields an excerpt of itself: errorPos 25 gives
        // characters 15 to 24, and errorPos 4 gives the first ten.
        const int start = errorPos - 10; // 1-based
        result = expression.mid(qMax(start, 1) - 1, 10);
    } else {
        result = EvaluateTokens(tokens, answers);
    }
    m_result = result;
    return result;
}

// Counts names only, without reading their arguments, so the count can exceed the number of
// prompts that ListPromptAnswers returns.
int TInterpreter2::CountAnswers(const QString &expression) const
{
    TTokenList tokens;
    int errorPos = 0;
    if (!TokenizeExpression(expression, tokens, errorPos))
        return 0;
    int count = 0;
    for (const Token &t : tokens)
        if (isIdent(t, "GET") || isIdent(t, "GETMONEY"))
            ++count;
    return count;
}

void TInterpreter2::ListPromptAnswers(const QString &expression, const QString &answers, QStringList &names,
                                      QStringList &values) const
{
    names.clear();
    values.clear();
    TTokenList tokens;
    int errorPos = 0;
    if (!TokenizeExpression(expression, tokens, errorPos))
        return;
    QStringList args;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!isIdent(tokens[i], "GET") && !isIdent(tokens[i], "GETMONEY"))
            continue;
        // A copy of the index, so a failed argument read does not move the loop.
        size_t j = i + 1;
        if (ParseArguments(tokens, j, args))
            names << args.first();
    }
    for (int n = 0; n < names.size(); ++n) {
        QString answer;
        // Clears the text when the answer is missing, so a prompt without one still gets an empty
        // entry.
        GetAnswer(answer, n, answers);
        values << answer;
    }
}

} // namespace orv::forms
