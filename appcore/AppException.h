#pragma once
// The application's exception handler: shows an exception's message, except for the
// silent abort (an empty message or ".").

#include <QString>
#include <exception>

class QObject;

void AppException(QObject *sender, const std::exception &e);
// For failures that are not exceptions of the program (an unknown exception type).
void AppException(QObject *sender, const QString &message);

// A fault of the program itself, such as a screen or service that the program registers
// when it starts and did not: the user can do nothing about it, so it is written to the
// log and not shown. The first form stops the command with the silent abort.
[[noreturn]] void ProgrammingError(const QString &what);
void LogProgrammingError(const QString &what);
// The registered service `slot`; when nothing was registered, the programming error that
// names it.
template <typename F> const F &Registered(const F &slot, const char *name)
{
    if (!slot)
        ProgrammingError(QStringLiteral("nothing is registered as ") + QLatin1String(name));
    return slot;
}
