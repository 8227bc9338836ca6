/*
 * Installs the product hooks on construction and passes exceptions from event handlers to
 * AppException, so the event loop goes on with the next event.
 */
#include "appcore/OrvaneApplication.h"

#include "appcore/AppException.h"
#include "appcore/ProgInfo.h"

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
    // Reached only after an exception.
    return false;
}
