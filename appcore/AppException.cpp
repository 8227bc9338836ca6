/*
 * Turns a caught exception or a plain text into a message for the user, and writes faults of the
 * program itself to the log before the command is aborted.
 */
#include "appcore/AppException.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QDebug>

void AppException(QObject *sender, const QString &message)
{
    Q_UNUSED(sender);
    if (message.isEmpty() || message == QLatin1String("."))
        return;
    orv::Messages().showException(message);
}

void AppException(QObject *sender, const std::exception &e)
{
    // The program's own exceptions carry a QString, so their text skips the local 8-bit decoding
    // below.
    if (const auto *own = dynamic_cast<const orv::Exception *>(&e)) {
        AppException(sender, own->message());
        return;
    }
    AppException(sender, QString::fromLocal8Bit(e.what()));
}

void LogProgrammingError(const QString &what)
{
    qCritical().noquote() << QStringLiteral("Programming error:") << what;
}

void ProgrammingError(const QString &what)
{
    LogProgrammingError(what);
    orv::SilentAbort();
}
