/*
 * Keeps a table of named work functions and runs one of them in place of the tests when the
 * command line carries the switch. The starting side puts the same switch and name before the
 * arguments, so both ends agree on the form.
 */
#include "platform/testsupport/ChildWork.h"

#include <QCoreApplication>
#include <QHash>

#include <iostream>

namespace orv::test {

namespace {

const QString kSwitch = QStringLiteral("--child-work");

// A static inside the function, so a registration during another file's static initialisation
// finds the table already constructed.
QHash<QString, ChildWorkFn> &works()
{
    static QHash<QString, ChildWorkFn> all;
    return all;
}

} // namespace

bool registerChildWork(const char *name, ChildWorkFn work)
{
    works().insert(QString::fromLatin1(name), std::move(work));
    return true;
}

std::optional<int> runChildWorkIfAsked(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(kSwitch);
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= arguments.size() || !works().contains(arguments[at + 1])) {
        std::cout << "no such child work" << std::endl;
        return 2;
    }
    return works().value(arguments[at + 1])(arguments.mid(at + 2));
}

std::unique_ptr<OtherProgram> startChildWork(const QString &name, const QStringList &arguments)
{
    return std::make_unique<OtherProgram>(QCoreApplication::applicationFilePath(),
                                          QStringList{kSwitch, name} + arguments);
}

} // namespace orv::test
