// A second program for the tests that need another workstation on the same tables.
// Usage: orv_db_tool NETDIR FOLDER TABLE COMMAND [ARGS]
//   hold-edit KEY    edit the row with primary key KEY and wait
//   hold-open        open the table and wait
//   hold-exclusive   open the table exclusively and wait
//   append FROM N    append rows with keys FROM .. FROM+N-1, one durable post each
//   set KEY TEXT     give the row with primary key KEY the Text TEXT (one post)
//   try-edit KEY     print "free" when the row with key KEY can be edited, else "locked"
//   create-many      make tables TABLE0, TABLE1, ... one after another until killed
// It prints "ready" when it holds what it was asked to hold, then waits until its
// standard input closes or it is killed.

#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>

using namespace orv::db;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5)
        return 2;
    try {
        Session::instance().setNetDir(a[1]);
        Table t(a[2], a[3]);
        const QString cmd = a[4];
        if (cmd == QLatin1String("create-many")) {
            TableDef def;
            for (int f = 0; f < 40; ++f)
                {
            FieldDef d;
            d.name = QStringLiteral("Field%1").arg(f);
            d.type = f == 0 ? FieldType::Long : FieldType::Alpha;
            d.size = f == 0 ? 0 : 30;
            def.fields << d;
        }
            def.indexes << IndexDef{QString(), {QStringLiteral("Field0")}, true, true, false, false};
            for (int f = 1; f < 6; ++f)
                def.indexes << IndexDef{QStringLiteral("By%1").arg(f), {QStringLiteral("Field%1").arg(f)}, false, false, false, false};
            std::cout << "ready" << std::endl;
            for (int i = 0;; ++i)
                createTable(a[2], a[3] + QString::number(i), def);
        }
        if (cmd == QLatin1String("hold-exclusive"))
            t.setExclusive(true);
        t.open();
        if (cmd == QLatin1String("hold-edit")) {
            if (!t.findKey({a[5].toInt()}))
                return 3;
            t.edit();
        } else if (cmd == QLatin1String("set")) {
            if (!t.findKey({a[5].toInt()}))
                return 3;
            t.edit();
            t.fieldByName(QStringLiteral("Text"))->setAsString(a[6]);
            t.post();
            return 0;
        } else if (cmd == QLatin1String("try-edit")) {
            if (!t.findKey({a[5].toInt()}))
                return 3;
            try {
                t.edit();
                t.cancel();
                std::cout << "free" << std::endl;
            } catch (const std::exception &) {
                std::cout << "locked" << std::endl;
            }
            return 0;
        } else if (cmd == QLatin1String("append")) {
            const int from = a[5].toInt();
            const int n = a[6].toInt();
            for (int i = 0; i < n; ++i) {
                t.append();
                t.field(0)->setAsInteger(from + i);
                t.post();
            }
            return 0;
        }
        std::cout << "ready" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        return 0;
    } catch (const std::exception &e) {
        std::cout << "error " << e.what() << std::endl;
        return 1;
    }
}
