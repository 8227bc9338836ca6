#pragma once
// Work that a test program does as a second process of its own tests. A test starts the
// program again with "--child-work NAME ARGS", kills it at a moment of its choosing (as a
// crash or a switched-off workstation would) and looks at what the work left behind. The
// work prints "ready" when the part worth killing begins.

#include "platform/testsupport/OtherProgram.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace orv::test {

using ChildWorkFn = std::function<int(const QStringList &arguments)>;

// Registers `work` under `name`; called at static initialisation, always true.
bool registerChildWork(const char *name, ChildWorkFn work);

// The test entry's part: when the program was started as a second process, runs the work
// named on its command line and gives its exit code.
std::optional<int> runChildWorkIfAsked(const QStringList &arguments);

// Starts this program again doing `name` with `arguments`.
std::unique_ptr<OtherProgram> startChildWork(const QString &name, const QStringList &arguments);

} // namespace orv::test
