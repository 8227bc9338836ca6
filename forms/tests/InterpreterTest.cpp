// The forms expression language: evaluation over stored answers and named fields, the
// answer readers, and the answers text of each way the program writes it.

#include "appcore/ClaimCommandServices.h"
#include "forms/Interp2.h"
#include "platform/core/MessageService.h"
#include "platform/report/tests/ReportTestUtil.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace orv::forms;

namespace {

const QString kBlankMoney = QStringLiteral("$") + QString(24, QLatin1Char(' '));

// Sets the global blank-form switch for one evaluation. The destructor sets it to false, not to
// its earlier value, so these scopes are not meant to be nested.
struct BlankFormScope {
    explicit BlankFormScope(bool on) { PrintingBlankForm = on; }
    ~BlankFormScope() { PrintingBlankForm = false; }
};

// The callback holds its own copy of the map, so a temporary map may be passed. Names match
// exactly, including case, and for an unknown name `value` is left as it was.
TFieldValueCallback fieldsFrom(const QMap<QString, QString> &fields)
{
    return [fields](QString &value, bool &found, const QString &name) {
        found = fields.contains(name);
        if (found)
            value = fields.value(name);
    };
}

// One row of the evaluation table. `answers` is the stored text with a backslash after each
// answer, read in call order; `blankForm` defaults to false, so rows name it just for blank-form
// printing.
struct EvalCase {
    const char *expression;
    const char *answers;
    const char *expected;
    bool blankForm = false;
};

} // namespace

// An error ends the evaluation but keeps the text built so far: 'a' + Unknown + 'b' gives
// "aSyntaxError 5". The number tells which part failed: 1 a GET call, 2 a GETMONEY call, 3 the
// arithmetic inside a currency call, 4 the currency call itself, 5 a name that gives no field.
TEST(Interpreter, EvaluatesExpressions)
{
    // A and B hold formatted money, so the arithmetic has to read "$10.00" as 10. "Policy Number"
    // is looked up with one space although the expression writes two.
    const QMap<QString, QString> fields{{QStringLiteral("A"), QStringLiteral("$10.00")},
                                        {QStringLiteral("B"), QStringLiteral("$12.50")},
                                        {QStringLiteral("Policy Number"), QStringLiteral("P-77")},
                                        {QStringLiteral("Zero"), QStringLiteral("0")}};
    // GET takes the next answer whatever name it is given, and a call past the last answer adds
    // nothing. Arithmetic runs left to right without precedence: 2 + 3 * 4 is 5 * 4, so "$20.00".
    // A - B is 10.00 - 12.50, shown as "($2.50)" by CURRENCY and raised to "$0.00" by
    // CURRENCYZERO. On a blank form a zero amount becomes "$" and spaces, while 22.50 still
    // prints. With "#" the result is the ten characters that end just before the one in front of
    // it: ABCDEFGHIJKLMNO# drops O and gives E to N.
    const EvalCase cases[] = {
        {"", "", ""},
        {"CURRENCY('')", "", "$0.00"},
        {"CURRENCY('')", "", "$                        ", true},
        {"GET('A') + GET('B')", "x\\\r\ny\\\r\n", "xy"},
        {"GET('A') + GET('B') + GET('C')", "x\\\r\ny\\\r\n", "xy"},
        {"GETMONEY('AMOUNT')", "", "$0.00"},
        {"GETMONEY('AMOUNT')", "\\", "$                        ", true},
        {"GETMONEY('AMOUNT')", "1234.5\\", "$1,234.50"},
        {"GETMONEY('AMOUNT')", "   \\", "$0.00"},
        {"GETMONEY('AMOUNT')", "(12)\\", "($12.00)"},
        {"CURRENCY('A - B')", "", "($2.50)"},
        {"CURRENCYZERO('A - B')", "", "$0.00"},
        {"CURRENCY('A + B')", "", "$22.50"},
        {"CURRENCY('A + B')", "", "$22.50", true},
        {"CURRENCY('Zero')", "", "$                        ", true},
        {"CURRENCY('2 + 3 * 4')", "", "$20.00"},
        {"CURRENCY('10 / 4')", "", "$2.50"},
        {"CURRENCY('10 / 0')", "", "SyntaxError 3"},
        {"'x' + CURRENCY('10 / 0')", "", "xSyntaxError 3"},
        {"CURRENCY('A +')", "", "$0.00"},
        {"CURRENCY('A B')", "", "SyntaxError 3"},
        {"CURRENCY('Missing')", "", "SyntaxError 3"},
        {"CURRENCY('''x''')", "", "SyntaxError 3"},
        {"CURRENCY('A & B')", "", "SyntaxError 3"},
        {"'Total: ' + 5 + 'x'", "", "Total: 5"},
        {"GET('A')+GET('B')", "x\\y\\", "x(SyntaxError 5"},
        {"'Policy ' + Policy  Number", "", "Policy P-77"},
        {"Unknown", "", "SyntaxError 5"},
        {"'a' + Unknown + 'b'", "", "aSyntaxError 5"},
        {"+ 'a'", "", "+SyntaxError 5"},
        {"GET", "", "SyntaxError 1"},
        {"GET('A'", "", "SyntaxError 1"},
        {"GET(A)", "", "SyntaxError 1"},
        {"GETMONEY", "", "SyntaxError 2"},
        {"GETMONEY(", "", "SyntaxError 2"},
        {"'a' + CURRENCY", "", "aSyntaxError 4"},
        {"CURRENCYZERO(A)", "", "SyntaxError 4"},
        {"get ('A') + GeT('B')", "1\\2\\", "12"},
        {"GET('A', 'ignored')", "v\\", "v"},
        {"'ABCDEFGHIJKLM'#tail", "", "DEFGHIJKLM"},
        {"ABCDEFGHIJKLMNO#", "", "EFGHIJKLMN"},
        {"AB#", "", "AB#"},
    };
    for (const EvalCase &c : cases) {
        // Recorder, switch and interpreter are new for each case, so no message or state of one
        // row can affect the next.
        const orv::ScopedMessageRecorder rec;
        const BlankFormScope blank(c.blankForm);
        TInterpreter2 interp;
        interp.SetFieldValueCallback(fieldsFrom(fields));
        EXPECT_EQ(interp.Evaluate(QString::fromUtf8(c.expression), QString::fromUtf8(c.answers)),
                  QString::fromUtf8(c.expected))
            << c.expression;
        // Syntax errors are reported in the result text alone, without a message box.
        EXPECT_TRUE(rec->texts().isEmpty()) << c.expression;
    }
}

TEST(Interpreter, WithoutACallbackAFieldIsUnknown)
{
    TInterpreter2 interp;
    EXPECT_EQ(interp.Evaluate(QStringLiteral("'a' + Name"), QString()), QStringLiteral("aSyntaxError 5"));
    QString value;
    // Both readers write their output even on failure. `number` starts at 7 to show that it is
    // really set to 0 and not just left alone.
    EXPECT_FALSE(interp.GetFieldValue(value, QStringLiteral("Name")));
    EXPECT_EQ(value, QStringLiteral("#ERR"));
    double number = 7;
    EXPECT_FALSE(interp.GetFieldNumber(number, QStringLiteral("Name")));
    EXPECT_EQ(number, 0);
}

TEST(Interpreter, AnInvalidMoneyAnswerIsSaidAndCountsAsZero)
{
    const orv::ScopedMessageRecorder rec;
    TInterpreter2 interp;
    // Unlike a syntax error, a bad amount does not end the evaluation: it is reported once,
    // without its closing backslash, and then formatted as zero.
    EXPECT_EQ(interp.Evaluate(QStringLiteral("GETMONEY('A')"), QStringLiteral("12a\\")), QStringLiteral("$0.00"));
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].text, QStringLiteral("\"12a\" is not a valid currency amount."));
    EXPECT_EQ(rec->shown()[0].buttons, orv::MsgDlgButtons(orv::mbOK));
}

TEST(Interpreter, AnInvalidFieldNumberIsSaidOncePerCallback)
{
    const orv::ScopedMessageRecorder rec;
    TInterpreter2 interp;
    interp.SetFieldValueCallback(fieldsFrom({{QStringLiteral("A"), QStringLiteral("lots")}}));
    // "lots" counts as 0, so A + 1 is 1. The next evaluation reads the same bad value and stays
    // silent, which is why a single message is expected after two calls.
    EXPECT_EQ(interp.Evaluate(QStringLiteral("CURRENCY('A + 1')"), QString()), QStringLiteral("$1.00"));
    EXPECT_EQ(interp.Evaluate(QStringLiteral("CURRENCY('A')"), QString()), QStringLiteral("$0.00"));
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_EQ(rec->texts()[0], QStringLiteral("Invalid number:  lots\nAnswer set to 0.0"));
    // Setting a callback lets the interpreter report again, so the total goes to 2.
    interp.SetFieldValueCallback(fieldsFrom({{QStringLiteral("A"), QStringLiteral("LOTS")}}));
    interp.Evaluate(QStringLiteral("CURRENCY('A')"), QString());
    EXPECT_EQ(rec->texts().size(), 2);
}

TEST(Interpreter, ACallbackMayEvaluateAgain)
{
    TInterpreter2 interp;
    // The callback runs while the outer expression is half evaluated and uses the same
    // interpreter. The outer position and answers must survive that: the inner call reads "in" and
    // adds "y", then the outer one goes on to add ">".
    interp.SetFieldValueCallback([&interp](QString &value, bool &found, const QString &name) {
        found = name == QLatin1String("Inner");
        if (found)
            value = interp.Evaluate(QStringLiteral("GET('x') + 'y'"), QStringLiteral("in\\"));
    });
    EXPECT_EQ(interp.Evaluate(QStringLiteral("'<' + Inner + '>'"), QString()), QStringLiteral("<iny>"));
}

TEST(Interpreter, CountsAnswerCalls)
{
    // Counting ignores case and skips quoted text and field names. A bare GET counts although it
    // can't be evaluated, but a space before the comma makes the call count as 0.
    const std::pair<const char *, int> cases[] = {
        {"", 0},
        {"'GET'", 0},
        {"GET('A') + getmoney('B') + Name", 2},
        {"GET('A' , 'B')", 0},
        {"GET", 1},
    };
    TInterpreter2 interp;
    for (const auto &[expression, count] : cases) {
        EXPECT_EQ(interp.CountAnswers(QString::fromUtf8(expression)), count) << expression;
        EXPECT_EQ(interp.HasAnswers(QString::fromUtf8(expression)), count > 0) << expression;
    }
}

// The answers text of every writer: with or without CR LF after each backslash, with or
// without the last backslash.
TEST(Interpreter, AnswersOfEveryWriterReadBack)
{
    // Each text holds the answers "one", an empty one and "three". A CR LF after a backslash
    // belongs to the separator and must not turn up in the next answer.
    const char *texts[] = {"one\\\r\n\\three\\\r\n", "one\\\\three\\", "one\\\r\n\\\r\nthree", "one\\\\three"};
    // Four calls for three answers: the fourth name is still listed, with an empty value.
    const QString prompt = QStringLiteral("GET('First') + GET('Second') + GETMONEY('Third') + GET('Fourth')");
    for (const char *t : texts) {
        const QString answers = QString::fromUtf8(t);
        QString value;
        // GetAnswer returns the length of the answer, so 0 stands both for an empty answer and for
        // an index past the last one.
        EXPECT_EQ(TInterpreter2::GetAnswer(value, 0, answers), 3) << t;
        EXPECT_EQ(value, QStringLiteral("one"));
        EXPECT_EQ(TInterpreter2::GetAnswer(value, 1, answers), 0) << t;
        EXPECT_EQ(TInterpreter2::GetAnswer(value, 2, answers), 5) << t;
        EXPECT_EQ(value, QStringLiteral("three"));
        EXPECT_EQ(TInterpreter2::GetAnswer(value, 3, answers), 0) << t;
        QStringList names, values;
        TInterpreter2().ListPromptAnswers(prompt, answers, names, values);
        EXPECT_EQ(names, (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"),
                                      QStringLiteral("Fourth")}));
        EXPECT_EQ(values, (QStringList{QStringLiteral("one"), QString(), QStringLiteral("three"), QString()})) << t;
    }
    QString value;
    // A text without a backslash is one whole answer.
    EXPECT_EQ(TInterpreter2::GetAnswer(value, 0, QStringLiteral("X")), 1);
    EXPECT_EQ(value, QStringLiteral("X"));
    // `value` still holds "X" from the call before; an index past the end has to clear it.
    EXPECT_EQ(TInterpreter2::GetAnswer(value, 1, QStringLiteral("X")), 0);
    EXPECT_TRUE(value.isEmpty());
}

TEST(Interpreter, ListsOnlyCallsWhoseArgumentsRead)
{
    QStringList names, values;
    TInterpreter2 interp;
    // GET(B) has no quoted name, so it is left out and uses up no answer: "2" goes to C. The extra
    // argument 'x' is ignored and the bare GET is not listed.
    interp.ListPromptAnswers(QStringLiteral("GET('A') + GET(B) + GETMONEY('C', 'x') + GET"), QStringLiteral("1\\2\\"),
                             names, values);
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(values, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The lists still hold the earlier result, so this also shows that they are emptied before
    // they are filled.
    interp.ListPromptAnswers(QStringLiteral("GET('A' , 'B')"), QStringLiteral("1\\"), names, values);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(values.isEmpty());
}

// Mutated expressions and answers never crash or hang; each gives a text.
TEST(Interpreter, MutatedExpressionsAndAnswers)
{
    const QString seeds[] = {
        QStringLiteral("'Policy ' + GET('POLICY NUMBER') + ' dated ' + GET('DATE')"),
        QStringLiteral("CURRENCY('A - B * 2 / C') + GETMONEY('AMOUNT')"),
        QStringLiteral("CURRENCYZERO('Total Loss - Deductible') + ' ' + Insured  Name"),
    };
    const QString alphabet = QStringLiteral("'(),.$+-*/& \t\\\r\nAGETMONY019#\"_");
    // A fixed seed gives the same mutations on every run, so a failure can be repeated.
    quint32 state = 76;
    // The unsigned product wraps, which the generator relies on, and the weak low bits are shifted
    // out. `n` must not be 0.
    const auto rnd = [&state](quint32 n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    // B is not a number and C is unknown, so mutated arithmetic can raise messages; the recorder
    // takes them in place of a box.
    const orv::ScopedMessageRecorder rec;
    TInterpreter2 interp;
    interp.SetFieldValueCallback(fieldsFrom({{QStringLiteral("A"), QStringLiteral("1")},
                                             {QStringLiteral("B"), QStringLiteral("x")}}));
    for (int i = 0; i < 300; ++i) {
        QString e = seeds[i % 3];
        QString a = QStringLiteral("1\\\r\n2.5\\x\\");
        // Makes one to six edits, about a third of them in the answers and the rest in the
        // expression.
        for (int m = 0, n = 1 + int(rnd(6)); m < n; ++m) {
            QString &target = rnd(3) == 0 ? a : e;
            // Removals can leave the target empty, and rnd(0) would divide by zero.
            const int pos = target.isEmpty() ? 0 : int(rnd(quint32(target.size())));
            // A removal that runs past the end is cut off there by QString. Replacement characters
            // lie below 0x3000, so they include control characters but no surrogates.
            switch (rnd(3)) {
            case 0: target.insert(pos, alphabet[int(rnd(quint32(alphabet.size())))]); break;
            case 1: target.remove(pos, 1 + int(rnd(4))); break;
            default: target.replace(pos, 1, QString(QChar(char16_t(rnd(0x3000))))); break;
            }
        }
        const QString out = interp.Evaluate(e, a);
        QStringList names, values;
        interp.ListPromptAnswers(e, a, names, values);
        EXPECT_EQ(names.size(), values.size());
        // The output is bounded by its input plus some room for formatted amounts and an error
        // text, so runaway growth fails here.
        EXPECT_LE(out.size(), e.size() + a.size() + 64);
    }
}
