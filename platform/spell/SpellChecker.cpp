/*
 * Finds the words of a text, asks Hunspell about them and keeps the words the user accepts. Open()
 * loads the dictionary and settles its text encoding, which the conversions to and from Hunspell
 * then depend on. NextMisspelt() cuts the text into words and passes them to Check(), which looks
 * at the ignored words before it asks Hunspell. Without a loaded dictionary every word counts as
 * correct, so callers have to look at the result of Open().
 */
#include "platform/spell/SpellChecker.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <hunspell/hunspell.hxx>

namespace orv::spell {

namespace {

// Debian installs the dictionaries here; the user's word lists are elsewhere.
const char *const kDictionaryFolders[] = {"/usr/share/hunspell", "/usr/share/myspell/dicts"};

// The neighbours decide about an apostrophe: "don't" is one word, while the quotes around 'word'
// and the last mark of dogs' stay outside. `i` must be a valid position in `text`.
bool isWordChar(const QString &text, int i)
{
    const QChar c = text.at(i);
    if (c.isLetterOrNumber())
        return true;
    // An apostrophe between two letters belongs to the word ("don't").
    return (c == QLatin1Char('\'') || c == QChar(0x2019)) && i > 0 && i + 1 < text.size() &&
           text.at(i - 1).isLetter() && text.at(i + 1).isLetter();
}

} // namespace

// Knows one name, in upper or lower case; other names give an empty result. The first folder
// holding both files wins, as Hunspell needs the pair.
QString InstalledDictionary(const QString &name)
{
    QString locale;
    if (name.compare(QLatin1String("ENGLISH"), Qt::CaseInsensitive) == 0)
        locale = QStringLiteral("en_US");
    else
        return QString();
    for (const char *folder : kDictionaryFolders) {
        const QString base = QLatin1String(folder) + QLatin1Char('/') + locale;
        if (QFileInfo::exists(base + QLatin1String(".aff")) && QFileInfo::exists(base + QLatin1String(".dic")))
            return base;
    }
    return QString();
}

SpellChecker::SpellChecker() = default;
SpellChecker::~SpellChecker() = default;

bool SpellChecker::Open(const QString &mainDictionary, const QString &userWordList)
{
    // The old dictionary goes first, so IsOpen() is false after a failed Open().
    m_hunspell.reset();
    const QString base = InstalledDictionary(mainDictionary);
    if (base.isEmpty())
        return false;
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(base + QLatin1String(".aff")).constData(),
                                            QFile::encodeName(base + QLatin1String(".dic")).constData());
    // Must be settled before the word list is read, because encode() uses it for the words added
    // below.
    m_utf8 = QString::fromStdString(m_hunspell->get_dict_encoding()).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    m_userWordList = userWordList;
    QFile list(userWordList);
    // A missing or unreadable list is no failure: the main dictionary works without it.
    if (!userWordList.isEmpty() && list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&list);
        while (!in.atEnd()) {
            const QString word = in.readLine().trimmed();
            if (!word.isEmpty())
                m_hunspell->add(encode(word));
        }
    }
    return true;
}

std::string SpellChecker::encode(const QString &word) const
{
    // Dictionaries in an encoding other than UTF-8 are handled as Latin-1. decode() makes the same
    // choice and has to change together with this.
    return m_utf8 ? word.toStdString() : std::string(word.toLatin1().constData());
}

QString SpellChecker::decode(const std::string &word) const
{
    return m_utf8 ? QString::fromStdString(word) : QString::fromLatin1(word.c_str());
}

bool SpellChecker::Check(const QString &word) const
{
    if (!m_hunspell || word.isEmpty())
        return true;
    // The comparison is exact, so ignoring "Foo" does not cover "foo".
    if (m_ignored.contains(word))
        return true;
    return m_hunspell->spell(encode(word));
}

QStringList SpellChecker::Suggest(const QString &word, int maxSuggestions) const
{
    QStringList out;
    if (!m_hunspell)
        return out;
    // Hunspell's order is kept and the list is cut at the limit; a limit of 0 gives an empty list.
    for (const std::string &s : m_hunspell->suggest(encode(word))) {
        if (out.size() >= maxSuggestions)
            break;
        out << decode(s);
    }
    return out;
}

bool SpellChecker::AddWord(const QString &word)
{
    // The word is accepted before the file is touched, so it counts for this session even when the
    // result is false, as it is when there is no list.
    if (m_hunspell)
        m_hunspell->add(encode(word));
    if (m_userWordList.isEmpty())
        return false;
    QFile list(m_userWordList);
    if (!list.open(QIODevice::Append | QIODevice::Text))
        return false;
    QTextStream out(&list);
    out << word << '\n';
    return out.status() == QTextStream::Ok;
}

void SpellChecker::IgnoreWord(const QString &word)
{
    // Kept apart from Hunspell and from the file, so ignored words also outlast another Open() of
    // the same checker.
    m_ignored << word;
}

SpellChecker::Word SpellChecker::NextMisspelt(const QString &text, int from) const
{
    // A negative start means the beginning, and one past the end finds nothing. A start inside a
    // word checks just the rest of that word.
    int i = std::max(0, from);
    while (i < text.size()) {
        while (i < text.size() && !isWordChar(text, i))
            ++i;
        const int start = i;
        // One digit excludes the whole word. In "B52 teh" the run from 0 to 3 is skipped, and the
        // result is start 4, length 3.
        bool digits = false;
        while (i < text.size() && isWordChar(text, i)) {
            digits = digits || text.at(i).isDigit();
            ++i;
        }
        // The run is empty when the text ends in spaces or punctuation.
        if (i > start && !digits && !Check(text.mid(start, i - start)))
            return {start, i - start};
    }
    return {};
}

} // namespace orv::spell
