#pragma once
// How shapelib's DBF routines reach the files of this layer (not for use outside it).
//
// shapelib builds the names it opens from the one it is given (".dbf" or ".DBF" in place
// of the extension, and a ".cpg" beside it). Through these hooks it opens exactly the file
// this layer names instead, or a table held in memory, and never a ".cpg": the header's
// language driver names the code page. Its messages are collected for the errors raised.

#include <QByteArray>
#include <QString>

#include <shapefil.h>

namespace orv::dbase::detail {

// While it lives, the DBF routines of this thread open `path` (or read `memory`, which must
// outlive the open table) whatever name they are given.
class IoTarget {
public:
    explicit IoTarget(const QString &path, const QByteArray *memory = nullptr);
    ~IoTarget();
    IoTarget(const IoTarget &) = delete;
    IoTarget &operator=(const IoTarget &) = delete;
};

SAHooks *hooks();

// The messages shapelib gave on this thread since the last call (empty when none).
QString takeMessages();

} // namespace orv::dbase::detail
