#pragma once
// The application's exception handler: shows an exception's message, except for the
// silent abort (an empty message or ".").

#include <QString>
#include <exception>

class QObject;

void AppException(QObject *sender, const std::exception &e);
// For failures that are not exceptions of the program (an unknown exception type).
void AppException(QObject *sender, const QString &message);
