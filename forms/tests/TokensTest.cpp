// The tokenizer over every state and character class, through texts whose scans pass
// through them; each case gives the tokens as kind:text, or the failure and its position.

#include "forms/Tokens.h"
#include "platform/report/tests/ReportTestUtil.h"

#include <gtest/gtest.h>

using namespace orv::forms;

namespace {

QString scan(const QString &text)
{
    TTokenList tokens;
    int pos = -1;
    const bool ok = TokenizeExpression(text, tokens, pos);
    QStringList parts;
    static const char *kinds[] = {"S", "N", "I", "O", "?"};
    for (const Token &t : tokens)
        parts << QStringLiteral("%1:%2").arg(QLatin1String(kinds[int(t.kind)]), t.text);
    if (!ok)
        parts << QStringLiteral("FAIL@%1").arg(pos);
    return parts.join(QLatin1Char('|'));
}

struct Case {
    const char *text;
    const char *expected;
};

} // namespace

TEST(Tokens, EveryStateAndCharacterClass)
{
    const Case cases[] = {
        // state 0, between tokens
        {"", ""},
        {"   ", ""},
        {"\b'a'", "S:a"},
        {"\t", "FAIL@0"},
        {"abc", "I:abc"},
        {"123", "N:123"},
        {"$5", "N:$5"},
        {",", "FAIL@0"},
        {".", "FAIL@0"},
        {"+", "O:+"},
        {"(", "FAIL@0"},
        {")", "FAIL@0"},
        {"#", "FAIL@0"},
        {"\xC3\xA9", "FAIL@0"},
        // state 1, inside a string: everything but a control character and the end
        {"'a b1$,.+(){\xC3\xA9'", "S:a b1$,.+(){\xC3\xA9"},
        {"'a\x01'", "FAIL@2"},
        {"'abc", "FAIL@4"},
        // state 2, after a closing quote
        {"'a' b", "S:a|I:b"},
        {"'ab'cde", "S:abde"},
        {"'a'1", "S:a|N:1"},
        {"'a'$", "S:a|N:$"},
        {"'a',", "S:a|O:,"},
        {"'a'.", "FAIL@3"},
        {"'a'+", "S:a|O:+"},
        {"'a'(", "S:a|O:("},
        {"'a')", "S:a|O:)"},
        {"'a'\t", "FAIL@3"},
        {"'a'#", "FAIL@3"},
        // state 3, after a doubled quote
        {"'it''s'", "S:it's"},
        {"'a'' b", "S:a'|I:b"},
        {"'a'''", "S:a'"},
        {"'a''1$,.+()'", "S:a'1$,.+()"},
        {"'a''#", "FAIL@4"},
        {"'a''\t", "FAIL@4"},
        {"'a''", "FAIL@4"},
        // state 4, inside an identifier
        {"a1b", "I:a1b"},
        {"a$", "I:a|N:$"},
        {"a,b", "I:a|O:,|I:b"},
        {"a.", "FAIL@1"},
        {"a+b", "I:a|O:+|I:b"},
        {"a'", "FAIL@1"},
        {"a(", "I:a|O:("},
        {"a)", "I:a|O:)"},
        {"a\t", "FAIL@1"},
        {"a#", "FAIL@1"},
        // state 5, after a blank inside an identifier
        {"Policy  Number", "I:Policy Number"},
        {"a 1", "I:a 1"},
        {"a ", "I:a"},
        {"a $5", "I:a 5|FAIL@4"},
        {"a ,", "I:a|O:,"},
        {"a .", "FAIL@2"},
        {"a +", "I:a|O:+"},
        {"a '", "FAIL@2"},
        {"GET ('A')", "I:GET|O:(|S:A|O:)"},
        {"a )", "I:a|O:)"},
        {"a \t", "FAIL@2"},
        {"a #", "FAIL@2"},
        // state 6, inside a number
        {"1 ", "N:1"},
        {"1a", "N:1|I:a"},
        {"12", "N:12"},
        {"1$", "FAIL@1"},
        {"1'a'", "N:1|S:a"},
        {"1+", "N:1|O:+"},
        {"1(", "N:1|O:("},
        {"1)", "N:1|O:)"},
        {"1\t", "FAIL@1"},
        {"1#", "FAIL@1"},
        // state 7, after a comma in a number
        {"$1,234", "N:$1234"},
        {"1,a", "FAIL@2"},
        {"1,", "FAIL@2"},
        {"1,,", "FAIL@2"},
        // state 8, after a point in a number
        {"1.5", "N:1.5"},
        {"1.", "N:1."},
        {"1.+2", "N:1.|N:2"},
        {"1.'a'", "N:1.a"},
        {"1.(", "N:1."},
        {"1.a", "FAIL@2"},
        {"1..", "FAIL@2"},
        // state 9, after an operator, parenthesis or comma
        {"+ a", "O:+|I:a"},
        {"++", "O:+"},
        {"+a", "O:+|I:a"},
        {"+1", "O:+|N:1"},
        {"+$", "O:+|N:$"},
        {"+,", "FAIL@1"},
        {"+.", "FAIL@1"},
        {"+'x'", "O:+|S:x"},
        {"+(", "O:+"},
        {"+)", "O:+"},
        {"+\t", "FAIL@1"},
        {"+#", "FAIL@1"},
        // the language's own examples
        {"GET('A') + GET('B')", "I:GET|O:(|S:A|O:)|O:+|I:GET|O:(|S:B|O:)"},
        {"GET('A')+GET('B')", "I:GET|O:(|S:A|O:)|I:GET|O:(|S:B|O:)"},
        {"GET('A' , 'B')", "I:GET|O:(|FAIL@8"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scan(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(Tokens, AnEmbeddedNulEndsTheText)
{
    EXPECT_EQ(scan(QStringLiteral("ab") + QChar(0) + QStringLiteral("#")), QStringLiteral("I:ab"));
}
