/*
 * Splits an expression into tokens with a state machine that reads one character at a time.
 * TokenizeExpression turns the character into a class, looks up the next state by state and class,
 * and then the action by the old and the new state. The actions build one pending token, which
 * joins the list when another one starts or the text ends. The three lookups have to fit together,
 * so a change to one calls for a look at the others.
 */
#include "forms/Tokens.h"

#include "foundation/Formatting.h"

namespace orv::forms {

namespace {

constexpr int kEnd = 10;
constexpr int kError = 11;

// Rows are states and columns the classes of CharClass, so a new class needs a new column. Column
// 11, the end of the text, leads to state 10 or 11 from each row, which guarantees that the loop
// ends.
constexpr int kTransitions[12][13] = {
    {11, 0, 4, 6, 6, 11, 11, 9, 1, 11, 11, 10, 11},
    {11, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 11, 1},
    {11, 0, 4, 6, 6, 9, 11, 9, 3, 9, 9, 10, 11},
    {11, 0, 1, 1, 1, 1, 1, 1, 2, 1, 1, 11, 11},
    {11, 5, 4, 4, 6, 9, 11, 9, 11, 9, 9, 10, 11},
    {11, 5, 4, 4, 6, 9, 11, 9, 11, 9, 9, 10, 11},
    {11, 0, 4, 6, 11, 7, 8, 9, 1, 9, 9, 10, 11},
    {11, 11, 11, 6, 11, 11, 11, 11, 11, 11, 11, 11, 11},
    {11, 11, 11, 6, 11, 11, 11, 9, 1, 9, 9, 10, 11},
    {11, 0, 4, 6, 6, 11, 11, 9, 1, 9, 9, 10, 11},
    {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 11},
    {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 11},
};

constexpr int kActions[12][12] = {
    {0, 2, 0, 0, 1, 0, 3, 0, 0, 4, 6, 7},
    {0, 5, 0, 0, 0, 0, 3, 0, 0, 0, 0, 7},
    {0, 0, 0, 5, 0, 0, 3, 0, 0, 4, 6, 7},
    {0, 5, 0, 7, 7, 7, 7, 0, 0, 0, 7, 7},
    {7, 7, 2, 7, 5, 5, 3, 0, 0, 4, 6, 7},
    {0, 0, 0, 0, 5, 0, 7, 0, 0, 4, 6, 7},
    {0, 2, 7, 7, 1, 7, 5, 0, 5, 4, 6, 7},
    {0, 0, 0, 0, 0, 0, 5, 7, 7, 0, 6, 7},
    {0, 0, 0, 0, 0, 0, 5, 0, 7, 0, 6, 7},
    {0, 2, 7, 7, 1, 7, 3, 0, 0, 0, 6, 7},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 7},
};

} // namespace

int CharClass(char16_t c)
{
    if (c == 0)
        return 11;
    // Code 8 has to be taken out before the test for codes under 32, which would put it in class
    // 0.
    if (c == 32 || c == 8)
        return 1;
    if (c < 32)
        return 0;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return 2;
    if (c >= '0' && c <= '9')
        return 3;
    switch (c) {
    case '$': return 4;
    case ',': return 5;
    case '.': return 6;
    case '&':
    case '*':
    case '+':
    case '-':
    case '/': return 7;
    case '\'': return 8;
    case '(': return 9;
    case ')': return 10;
    default: return 12;
    }
}

int NextState(int state, int charClass) { return kTransitions[state][charClass]; }
int StateAction(int state, int newState) { return kActions[state][newState]; }

bool TokenizeExpression(const QString &text, TTokenList &tokens, int &errorPos)
{
    tokens.clear();
    Token pending;
    bool ok = true;
    int state = 0;
    qsizetype pos = 0;
    const auto flush = [&] {
        switch (pending.kind) {
        case TokenKind::None: break;
        // A string keeps its blanks; the other kinds are trimmed, which removes a blank kept at
        // the end of an identifier.
        case TokenKind::String: tokens.push_back(pending); break;
        default: tokens.push_back(Token{TrimSpaces(pending.text), pending.kind, 0}); break;
        }
    };
    const auto start = [&](TokenKind kind, const QString &first) {
        flush();
        pending.kind = kind;
        pending.text = first;
    };
    // For the text A1 the states go 0, 4, 4, 10 with the actions 1, 5 and 6: start an identifier,
    // append to it, flush it.
    while (state != kEnd && state != kError) {
        const char16_t c = pos < text.size() ? text.at(pos).unicode() : char16_t(0);
        errorPos = int(qMin<qsizetype>(pos, text.size()));
        const int next = NextState(state, CharClass(c));
        switch (StateAction(state, next)) {
        case 1: start(TokenKind::Ident, QString(QChar(c))); break;
        case 2: start(TokenKind::String, QString()); break;
        case 3: start(TokenKind::Number, QString(QChar(c))); break;
        case 4: start(TokenKind::Operator, QString(QChar(c))); break;
        case 5: pending.text += QChar(c); break;
        case 6: flush(); break;
        case 7: ok = false; break;
        default: break;
        }
        state = next;
        ++pos;
    }
    return ok && state == kEnd;
}

} // namespace orv::forms
