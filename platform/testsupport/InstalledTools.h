#pragma once
// The outside programs that the tests read the program's files back with.

#include <QString>
#include <QStringList>

namespace orv::test {

// Runs `tool`, one that scripts/install-deps.sh installs for the tests, with `args` and
// gives its standard output. A tool that is missing, fails or takes more than a minute
// fails the calling test, saying why, and gives an empty text.
QString runInstalledTool(const QString &tool, const QStringList &args);

} // namespace orv::test
