/*
 * Converts login messages between TAnsMachineObj and a single text line, and login error codes
 * between enum, name and message text. ComposeLine and ParseLine mirror each other over the same
 * two word tables, with kAnsMachineNone standing for a word that is absent. ParseLine peels the
 * reply and then the command off the front and treats what is left as arguments. The string list
 * adds CR LF text and name=value lookup to those arguments.
 */
#include "exchange/AnsMachine.h"

namespace {

// The position of a word here and in kCommands is its enum value, so both tables must keep the
// order of the enums in the header.
const char *const kReplies[] = {"ERROR", "OK"};
const char *const kCommands[] = {"LOGIN", "FAST", "EXIT", "USER", "PASS", "COMP", "GO", "TIME", "WHO", "PASSWORD", "LOGINPOPT"};

struct LoginsCode {
    const char *name;
    const char *text;
};
// Indexed directly by TDM_LoginsErrorType: a new code needs its row at the same position and a
// larger kLoginsErrorTypeCount.
const LoginsCode kCodes[kLoginsErrorTypeCount] = {
    {"DM_LOGINS_NO_ERROR", ""},
    {"DM_LOGINS_NO_CONNECTION", "Could not establish a connection to the Warehouse"},
    {"DM_LOGINS_NO_COMPANY_FOUND", "Invalid Company Name"},
    {"DM_LOGINS_2_COMPANY_FOUND", "Multiple Companys have been found on the Warehouse"},
    {"DM_LOGINS_NO_EMPLOYEE_FOUND", "Invalid User Name and/or Password"},
    {"DM_LOGINS_EMPLOYEE_DISABLED", "Your account has been disabled, \r\nplease contact your supervisor."},
    {"DM_LOGINS_INVALID_PASSWORD", "Your password is incorrect"},
    {"DM_LOGINS_2_EMPLOYEE_FOUND", "Multiple Employees have been found on the Warehouse"},
    {"DM_LOGINS_EMPLOYEE_TMP_DISABLED", "Your account has been temporally disabled"},
    {"DM_LOGINS_PASSWORD_EXPIRED", "Your password has expired"},
    {"DM_LOGINS_NO_APPSERVER_FOUND", "Could not establish a connection to the App Server"},
    {"DM_LOGINS_IB_UPDATE", "Could not update Data on the Warehouse"},
};

template <size_t N>
std::uint8_t wordValue(const QString &word, const char *const (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (word.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return std::uint8_t(i);
    return kAnsMachineNone;
}

// Takes the first blank-delimited word of `rest` when `lookup` knows it.
template <class Lookup>
std::uint8_t takeWord(QString &rest, Lookup lookup)
{
    // An unknown word leaves `rest` as it was, so the next lookup sees the same word; this is what
    // makes the reply optional. "OK USER bob" leaves "USER bob", then "bob". Just one blank is
    // consumed, so further blanks belong to the arguments.
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    const QString word = blank < 0 ? rest : rest.left(blank);
    const std::uint8_t value = lookup(word);
    if (value != kAnsMachineNone)
        rest = blank < 0 ? QString() : rest.mid(blank + 1);
    return value;
}

} // namespace

QString PasswordSubCommandName(TPasswordSubCommands sub)
{
    return sub == GetPasswordSecurity ? QStringLiteral("GetPasswordSecurity") : QStringLiteral("ChangePassword");
}

QString LoginsErrorTypeName(TDM_LoginsErrorType code) { return QString::fromLatin1(kCodes[code].name); }
QString LoginsErrorText(TDM_LoginsErrorType code) { return QString::fromLatin1(kCodes[code].text); }

// `code` is left unchanged when the name is unknown.
bool LoginsErrorTypeFromName(const QString &name, TDM_LoginsErrorType &code)
{
    for (int i = 0; i < kLoginsErrorTypeCount; ++i)
        if (name.compare(QLatin1String(kCodes[i].name), Qt::CaseInsensitive) == 0) {
            code = TDM_LoginsErrorType(i);
            return true;
        }
    return false;
}

QString AnsMachineReplyName(std::uint8_t reply) { return reply < 2 ? QString::fromLatin1(kReplies[reply]) : QString(); }
QString AnsMachineCmdName(std::uint8_t command)
{
    return command <= LOGINPOPT ? QString::fromLatin1(kCommands[command]) : QString();
}

// Replaces the entries. Accepts LF as well as CR LF, and drops one empty piece after a final line
// end: "a\r\nb\r\n" gives a and b, while "a\n\n" gives a and an empty entry.
void TAnsMachineStringList::setText(const QString &text)
{
    clear();
    if (text.isEmpty())
        return;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (lines.last().isEmpty())
        lines.removeLast();
    append(lines);
}

// Entries without "=" are passed over; with duplicates the first at or after `from` wins.
int TAnsMachineStringList::indexOfName(const QString &name, int from) const
{
    for (int i = from; i < size(); ++i) {
        const QString &entry = at(i);
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TAnsMachineStringList::valueFromIndex(int index) const
{
    // Splits at the first "=", so "a=b=c" gives "b=c". Without one, indexOf gives -1 and the whole
    // entry is returned. The index must be valid.
    const QString &entry = at(index);
    return entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
}

void TAnsMachineObj::Clear()
{
    reply = kAnsMachineNone;
    command = kAnsMachineNone;
    args.clear();
}

QString TAnsMachineObj::ComposeLine() const
{
    QString result = AnsMachineReplyName(reply);
    if (command != kAnsMachineNone) {
        if (!result.isEmpty())
            result += QLatin1Char(' ');
        result += AnsMachineCmdName(command);
    }
    // Arguments without a reply or command are dropped, since ParseLine could not recognise such a
    // line.
    if (result.isEmpty() || args.isEmpty())
        return result;
    result += QLatin1Char(' ');
    for (int i = 0; i + 1 < args.size(); ++i)
        result += args.at(i) + QLatin1Char('~');
    // One argument travels behind "- " when it would otherwise read back as something
    // else: one holding "~", one that starts with "- " itself, or an empty one.
    if (args.size() == 1) {
        // An empty argument after OK becomes "OK - ", which parses back to one empty argument; a
        // bare "OK " would parse to none. Several arguments get no such marker, so their texts
        // must not contain "~".
        const QString &only = args.first();
        if (only.isEmpty() || only.contains(QLatin1Char('~')) || only.startsWith(QLatin1String("- ")))
            result += QLatin1String("- ");
    }
    result += args.last();
    return result;
}

void TAnsMachineObj::ParseLine(const QString &line)
{
    Clear();
    QString rest = line;
    reply = takeWord(rest, [](const QString &w) { return wordValue(w, kReplies); });
    command = takeWord(rest, [](const QString &w) { return wordValue(w, kCommands); });
    // With neither word known the object stays cleared and the text of the line is discarded.
    if (reply == kAnsMachineNone && command == kAnsMachineNone)
        return;
    if (rest.isEmpty())
        return;
    if (rest.size() > 1 && rest.startsWith(QLatin1String("- "))) {
        args << rest.mid(2);
        return;
    }
    args.append(rest.split(QLatin1Char('~')));
}

bool IsLoginText(const QString &text)
{
    // An empty text passes.
    return !text.contains(QLatin1Char('~')) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))
           && !text.startsWith(QLatin1String("- "));
}
