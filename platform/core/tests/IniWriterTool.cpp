// Writes `count` keys "K<n>" = "<n>" into one section of an INI file, one write at a time.
// Usage: orv_ini_writer FILE SECTION COUNT

#include "platform/core/IniFile.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    orv::IniFile ini(args[1]);
    const int count = args[3].toInt();
    for (int i = 0; i < count; ++i)
        ini.writeInteger(args[2], QStringLiteral("K%1").arg(i), i);
    return 0;
}
