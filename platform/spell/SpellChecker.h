#pragma once
// Spelling over Hunspell: a main dictionary named as the screens name it ("ENGLISH" is the
// installed English dictionary) and the user's own word list, a plain text file with one
// word a line, to which the words the user adds are appended.

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

namespace orv::spell {

// The installed dictionary files (without ".aff"/".dic") of a main dictionary name; empty
// when that dictionary is not installed. "ENGLISH" is American English.
QString InstalledDictionary(const QString &name);

class SpellChecker {
public:
    SpellChecker();
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // Loads the main dictionary and the user's word list (a missing list is made when the
    // first word is added). False when the main dictionary is not installed.
    bool Open(const QString &mainDictionary, const QString &userWordList);
    bool IsOpen() const { return bool(m_hunspell); }

    bool Check(const QString &word) const;
    QStringList Suggest(const QString &word, int maxSuggestions) const;
    // Accepts the word from now on and appends it to the user's word list; false when the
    // list could not be written (the word is still accepted in this session).
    bool AddWord(const QString &word);
    // Accepts the word until the checker is freed.
    void IgnoreWord(const QString &word);

    struct Word {
        int start = -1; // -1: no misspelt word
        int length = 0;
    };
    // The first misspelt word of `text` at or after `from`. Words are letters with inner
    // apostrophes; words holding digits are skipped.
    Word NextMisspelt(const QString &text, int from) const;

private:
    std::string encode(const QString &word) const;
    QString decode(const std::string &word) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_userWordList;
    QStringList m_ignored;
    bool m_utf8 = true;
};

} // namespace orv::spell
