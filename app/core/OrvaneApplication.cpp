/*
 * Shows any exception that escapes an event handler through AppException and returns false for
 * that event, so the event loop goes on instead of ending the program.
 */
#include "app/core/OrvaneApplication.h"

#include "app/core/AppException.h"
#include "app/core/ProgInfo.h"

TOrvaneApplication::TOrvaneApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    InstallProductHooks();
}

bool TOrvaneApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        AppException(receiver, e);
    } catch (...) {
        AppException(receiver, QStringLiteral("Unknown error"));
    }
    return false;
}
