#pragma once
// The tokenizer of the forms expression language. It is driven by three tables (the
// character classes, the state transitions and the actions between states) and keeps
// their quirks, on which stored forms rely: two punctuation characters in a row keep only
// the first, a letter right after a closing quote is dropped and the letters after it
// join the string, and a run of blanks inside an identifier keeps one blank.

#include <QString>

#include <vector>

namespace orv::forms {

enum class TokenKind : quint8 { String = 0, Number = 1, Ident = 2, Operator = 3, None = 4 };

struct Token {
    QString text;
    TokenKind kind = TokenKind::None;
    qint32 ref = 0; // always 0; kept with the token as the stored records have it
};

using TTokenList = std::vector<Token>;

// The class (0 to 12) of a character code; code 0 stands for the end of the text.
int CharClass(char16_t c);
// The tables: new state by state (0 to 11) and class; action by state and new state.
int NextState(int state, int charClass);
int StateAction(int state, int newState);

// Clears `tokens` and fills it. False when the text does not tokenize; `errorPos` then
// holds the 0-based index of the last character read (the text's length for its end).
bool TokenizeExpression(const QString &text, TTokenList &tokens, int &errorPos);

} // namespace orv::forms
