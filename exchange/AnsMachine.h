#pragma once
// The line protocol of the warehouse's login service: an optional reply word, an optional
// command word and an argument part whose arguments are joined by "~" (one argument that
// itself holds "~" travels as "- " and the argument). Named entries ("name=value") are
// found by name without regard to case.

#include <QString>
#include <QStringList>

#include <cstdint>

enum TAnsMachineReply : std::uint8_t { ERROR = 0, OK = 1 };
enum TAnsMachineCmds : std::uint8_t { LOGIN, FAST, EXIT, USER, PASS, COMP, GO, TIME, WHO, PASSWORD, LOGINPOPT };
inline constexpr std::uint8_t kAnsMachineNone = 255;

enum TPasswordSubCommands { GetPasswordSecurity, ChangePassword };
QString PasswordSubCommandName(TPasswordSubCommands sub);

enum TDM_LoginsErrorType {
    DM_LOGINS_NO_ERROR,
    DM_LOGINS_NO_CONNECTION,
    DM_LOGINS_NO_COMPANY_FOUND,
    DM_LOGINS_2_COMPANY_FOUND,
    DM_LOGINS_NO_EMPLOYEE_FOUND,
    DM_LOGINS_EMPLOYEE_DISABLED,
    DM_LOGINS_INVALID_PASSWORD,
    DM_LOGINS_2_EMPLOYEE_FOUND,
    DM_LOGINS_EMPLOYEE_TMP_DISABLED,
    DM_LOGINS_PASSWORD_EXPIRED,
    DM_LOGINS_NO_APPSERVER_FOUND,
    DM_LOGINS_IB_UPDATE,
};
inline constexpr int kLoginsErrorTypeCount = 12;
// The code's name ("DM_LOGINS_INVALID_PASSWORD") and its standard text.
QString LoginsErrorTypeName(TDM_LoginsErrorType code);
QString LoginsErrorText(TDM_LoginsErrorType code);
// The code named `name` (without regard to case); false for any other name.
bool LoginsErrorTypeFromName(const QString &name, TDM_LoginsErrorType &code);

QString AnsMachineReplyName(std::uint8_t reply); // empty for none
QString AnsMachineCmdName(std::uint8_t command); // empty for none

// The argument list; its text form joins the entries with CR LF and has none after the
// last entry.
class TAnsMachineStringList : public QStringList {
public:
    QString text() const { return join(QLatin1String("\r\n")); }
    void setText(const QString &text);
    // The index of the named entry `name` at `from` or later; -1 when absent.
    int indexOfName(const QString &name, int from = 0) const;
    // The value of entry `index` (after its "=").
    QString valueFromIndex(int index) const;
};

// Whether a typed text (a user name, a company) can travel as one of several arguments
// and read back as itself: no "~" (which would shift the arguments the server reads),
// no line end (which would start a second request) and no leading "- ".
bool IsLoginText(const QString &text);

class TAnsMachineObj {
public:
    std::uint8_t reply = kAnsMachineNone;
    std::uint8_t command = kAnsMachineNone;
    TAnsMachineStringList args;

    void Clear();
    // The line for the reply, command and arguments, without CR LF; empty when there is
    // neither a reply nor a command.
    QString ComposeLine() const;
    // Clears the object and fills it from `line` (without CR LF).
    void ParseLine(const QString &line);
};
