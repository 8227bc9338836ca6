// The login line: composing and parsing with the worked examples and edge cases.

#include "exchange/AnsMachine.h"

#include <gtest/gtest.h>

namespace {

// One row of the composing table. kAnsMachineNone marks a reply or command that is absent; line is
// the exact text expected.
struct ComposeCase {
    const char *name;
    std::uint8_t reply, command;
    QStringList args;
    const char *line;
};

// Words are joined by blanks and arguments by "~". A single argument that holds "~" gets the
// marker "- " in front, so that it is not split on arrival; with two arguments there is no marker,
// and "a~b" with "z" goes out as three pieces. Without reply and command the line is empty,
// whatever the arguments.
TEST(AnsMachineTest, ComposesLines)
{
    const ComposeCase cases[] = {
        {"command and three arguments", kAnsMachineNone, LOGINPOPT, {"x", "y", "z"}, "LOGINPOPT x~y~z"},
        {"nothing to send", kAnsMachineNone, kAnsMachineNone, {"x", "y"}, ""},
        {"one argument holding ~", kAnsMachineNone, PASSWORD, {"a~b"}, "PASSWORD - a~b"},
        {"two arguments, the first holding ~", kAnsMachineNone, PASSWORD, {"a~b", "z"}, "PASSWORD a~b~z"},
        {"reply and command", OK, LOGINPOPT, {}, "OK LOGINPOPT"},
        {"reply alone with arguments", ERROR, kAnsMachineNone, {"m", "TDM_LoginsErrorType=DM_LOGINS_IB_UPDATE"},
         "ERROR m~TDM_LoginsErrorType=DM_LOGINS_IB_UPDATE"},
        {"empty arguments", kAnsMachineNone, LOGINPOPT, {"", "p", ""}, "LOGINPOPT ~p~"},
    };
    for (const ComposeCase &c : cases) {
        SCOPED_TRACE(c.name);
        TAnsMachineObj o;
        o.reply = c.reply;
        o.command = c.command;
        o.args.append(c.args);
        EXPECT_EQ(o.ComposeLine(), QString::fromLatin1(c.line));
    }
}

struct ParseCase {
    const char *line;
    std::uint8_t reply, command;
    QStringList args;
};

// Reply and command are matched without regard to case. An unknown word after a reply belongs to
// the arguments ("NOTACOMMAND x", "y"), but an unknown first word voids the line. Empty pieces
// count, so "a~~b~" gives four arguments. "- " turns splitting off: "- " alone is one empty
// argument, while a bare "-" is an argument itself.
TEST(AnsMachineTest, ParsesLines)
{
    const ParseCase cases[] = {
        {"OK PASSWORD - a~b", OK, PASSWORD, {"a~b"}},
        {"LOGINPOPT a~b~z", kAnsMachineNone, LOGINPOPT, {"a", "b", "z"}},
        {"ok loginpopt u", OK, LOGINPOPT, {"u"}},
        {"Error PassWord x", ERROR, PASSWORD, {"x"}},
        {"OK LOGINPOPT", OK, LOGINPOPT, {}},
        {"OK", OK, kAnsMachineNone, {}},
        {"ERROR Bad things~TDM_LoginsErrorType=DM_LOGINS_INVALID_PASSWORD", ERROR, kAnsMachineNone,
         {"Bad things", "TDM_LoginsErrorType=DM_LOGINS_INVALID_PASSWORD"}},
        {"OK LOGINPOPT a~~b~", OK, LOGINPOPT, {"a", "", "b", ""}},
        {"OK NOTACOMMAND x~y", OK, kAnsMachineNone, {"NOTACOMMAND x", "y"}},
        {"HELLO LOGINPOPT x", kAnsMachineNone, kAnsMachineNone, {}},
        {"", kAnsMachineNone, kAnsMachineNone, {}},
        {"OK LOGINPOPT -", OK, LOGINPOPT, {"-"}},
        {"OK LOGINPOPT - ", OK, LOGINPOPT, {""}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.line);
        TAnsMachineObj o;
        // ParseLine must drop what an earlier line left. The rows that expect no arguments, such
        // as the empty line, would fail if this entry survived.
        o.args << QStringLiteral("left over");
        o.ParseLine(QString::fromLatin1(c.line));
        EXPECT_EQ(o.reply, c.reply);
        EXPECT_EQ(o.command, c.command);
        EXPECT_EQ(QStringList(o.args), c.args);
    }
}

// Composing and parsing must be each other's inverse for one argument. The hard values are those
// that look like the marker: "- x" sent bare would come back as "x". Blanks around a text must
// survive too.
TEST(AnsMachineTest, OneArgumentComposesToALineThatParsesBackToIt)
{
    const QStringList singles[] = {{""}, {"- "}, {"- x"}, {"-"}, {"a~b"}, {"x"}, {" x "}};
    for (const QStringList &args : singles) {
        TAnsMachineObj o;
        o.reply = OK;
        o.args.append(args);
        const QString line = o.ComposeLine();
        TAnsMachineObj back;
        back.ParseLine(line);
        EXPECT_EQ(QStringList(back.args), args) << line.toStdString();
        // The parsed object must also compose to the same line, so a lost reply shows here.
        EXPECT_EQ(back.ComposeLine(), line);
    }
}

// A typed "~" would split into two arguments, a line break would end the line and start another,
// and a leading "- " would be taken for the marker. A dash elsewhere, or alone, does no harm.
TEST(AnsMachineTest, TypedLoginTextsThatWouldNotTravelAsThemselvesAreRefused)
{
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {
        {"Pat Adjuster", true}, {"", true}, {"A-1 Roofing - East", true}, {"-", true},
        {"pat~x", false},       {"pat\r\nEXIT", false}, {"pat\n", false},  {"- pat", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsLoginText(QString::fromLatin1(c.text)), c.accepted) << c.text;
}

TEST(AnsMachineTest, ArgumentListTextAndNamedEntries)
{
    TAnsMachineStringList list;
    list << QStringLiteral("x") << QStringLiteral("y");
    EXPECT_EQ(list.text(), QStringLiteral("x\r\ny"));
    list.setText(QStringLiteral("a\r\nb"));
    EXPECT_EQ(QStringList(list), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A closing line break ends the last entry and does not start an empty third one.
    list.setText(QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(list.size(), 2);

    TAnsMachineStringList reply;
    reply << QStringLiteral("PASSWORD=3") << QStringLiteral("u") << QStringLiteral("password=5");
    // The search starts at index 1, so it passes over "PASSWORD=3" at 0 and finds "password=5" at
    // 2, ignoring case.
    EXPECT_EQ(reply.indexOfName(QStringLiteral("Password"), 1), 2);
    EXPECT_EQ(reply.valueFromIndex(2), QStringLiteral("5"));
    EXPECT_EQ(reply.indexOfName(QStringLiteral("none")), -1);

    TDM_LoginsErrorType code;
    EXPECT_TRUE(LoginsErrorTypeFromName(QStringLiteral("dm_logins_password_expired"), code));
    EXPECT_EQ(code, DM_LOGINS_PASSWORD_EXPIRED);
    EXPECT_FALSE(LoginsErrorTypeFromName(QStringLiteral("DM_LOGINS_SOMETHING"), code));
    EXPECT_EQ(LoginsErrorText(DM_LOGINS_EMPLOYEE_DISABLED),
              QStringLiteral("Your account has been disabled, \r\nplease contact your supervisor."));
}

} // namespace
