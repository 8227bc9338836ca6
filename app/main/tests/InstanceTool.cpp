// Another copy of the program, as far as the single-instance guard goes.
// Usage: orv_instance_tool NAME
// The first copy prints "ready" and then "restore" for each restore request it gets; it
// ends when its standard input closes. A second copy sends the request twice, as the
// program does, and ends with exit code 0 (3 when the first copy could not be reached).
#include "appcore/Edition.h"
#include "app/main/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <iostream>
#include <unistd.h>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2)
        return 2;
    SingleInstanceGuard guard(app.arguments().at(1));
    if (!guard.isFirstCopy()) {
        const bool sent = guard.sendRestoreRequest() && guard.sendRestoreRequest();
        return sent ? 0 : 3;
    }
    QObject::connect(&guard, &SingleInstanceGuard::restoreRequested, [] { std::cout << "restore" << std::endl; });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    std::cout << "ready" << std::endl;
    return app.exec();
}
