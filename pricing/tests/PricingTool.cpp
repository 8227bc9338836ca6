// A second program for the pricing tests that kill a program in the middle of its work.
// Usage: orv_pricing_tool NETDIR PRIVATEDIR COMMAND [ARGS]
//   unarchive-loop GMTDIR ARCHIVE_A ARCHIVE_B   unpack the two archives into the GMT in
//                                               turn until killed
// It prints "ready" when it starts the work.

#include "pricing/GmtArchive.h"

#include "platform/db/Session.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4)
        return 2;
    try {
        orv::db::Session::instance().setNetDir(a[1]);
        orv::db::Session::instance().setPrivateDir(a[2]);
        const QString command = a[3];
        if (command == QLatin1String("unarchive-loop") && a.size() == 7) {
            std::cout << "ready" << std::endl;
            for (int i = 0;; ++i)
                UnarchiveGMTInto(a[5 + i % 2], a[4]);
        }
        return 2;
    } catch (const orv::Exception &e) {
        std::cout << "error " << e.message().toStdString() << std::endl;
        return 1;
    }
}
