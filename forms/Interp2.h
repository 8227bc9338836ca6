#pragma once
// The interpreter of the forms expression language. An answer-bearing item of a fill-in
// form carries an expression (its prompt) and its stored answers; the expression is a
// sequence of items separated by single tokens: quoted texts, the item's own answers in
// order (GET, GETMONEY), money sums of named fields (CURRENCY, CURRENCYZERO) and values
// of named fields, which the installed callback resolves. A failed evaluation prints the
// text so far followed by "SyntaxError n"; nothing is raised.
//
// Each user of the language keeps an interpreter of its own (the render engine, the print
// items, the flood audit's answer lister), so that no user ever holds an interpreter that
// another one freed.

#include "forms/Tokens.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace orv::forms {

// The field-value callback: sets `value` and `found` for the field `name`.
using TFieldValueCallback = std::function<void(QString &value, bool &found, const QString &name)>;

class TInterpreter2 {
public:
    // The text that the expression gives over the answers.
    QString Evaluate(const QString &expression, const QString &answers);
    // The number of GET and GETMONEY identifiers (any case); 0 when the expression does
    // not tokenize.
    int CountAnswers(const QString &expression) const;
    bool HasAnswers(const QString &expression) const { return CountAnswers(expression) > 0; }
    // Installs the callback (or none), which starts a refresh of a form: it forgets the
    // invalid numbers and the invalid money answer already reported.
    void SetFieldValueCallback(TFieldValueCallback callback);
    // An invalid money answer (GETMONEY) counts as 0 and is said in one box per refresh;
    // while quiet (a print run, which nobody sits by) it is said in none.
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    bool Quiet() const { return m_quiet; }
    // The first argument of every GET and GETMONEY call whose arguments read, in order,
    // and the stored answer of the same number; both lists end with the same length.
    void ListPromptAnswers(const QString &expression, const QString &answers, QStringList &names,
                           QStringList &values) const;
    // Answer `n` (from 0) of the answers text; returns its length.
    static int GetAnswer(QString &value, int n, const QString &answers);
    bool GetFieldValue(QString &value, const QString &name);
    bool GetFieldNumber(double &number, const QString &name);

    const QString &LastExpression() const { return m_expression; }
    const QString &LastResult() const { return m_result; }

private:
    QString EvaluateTokens(const TTokenList &tokens, const QString &answers);
    bool EvaluateArithmetic(const QString &text, double &value);
    bool EvalCurrency(const QString &text, QString &out, bool zeroFloor);

    QString m_expression;
    QString m_result;
    TFieldValueCallback m_callback;
    QStringList m_reportedInvalidNumbers;
    bool m_invalidMoneyReported = false;
    bool m_quiet = false;
};

// Keeps an interpreter quiet while it lives (a print run) and gives it back as it was.
class TQuietInterpreter {
public:
    explicit TQuietInterpreter(TInterpreter2 &interpreter) : m_interpreter(interpreter), m_was(interpreter.Quiet())
    {
        interpreter.SetQuiet(true);
    }
    ~TQuietInterpreter() { m_interpreter.SetQuiet(m_was); }
    TQuietInterpreter(const TQuietInterpreter &) = delete;
    TQuietInterpreter &operator=(const TQuietInterpreter &) = delete;

private:
    TInterpreter2 &m_interpreter;
    bool m_was;
};

// Reads a call's arguments from token `i` (just after the call's name): string literals
// in parentheses, separated by commas. On success `i` is left on the ")". Reading past
// the last token fails.
bool ParseArguments(const TTokenList &tokens, size_t &i, QStringList &arguments);

// The money text of a value: the blank-form text ("$" and 24 blanks) for exactly 0 while
// a blank form prints, else the program's money text.
QString FormMoneyText(double value);

} // namespace orv::forms
