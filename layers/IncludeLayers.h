#pragma once
// The folder order of the tree and the check that keeps it: every folder of C++ sources
// has its place in a table (FolderOrder.txt, bottom first), and a file may include files
// of its own folder and of folders below it only, so that no two folders include each
// other. This folder uses Qt only.

#include <QString>
#include <QList>
#include <QStringList>

namespace orv::layers {

// The folder whose files every folder's tests may include, wherever it stands: the test
// entry point and the helpers of the tests.
inline const QString kTestSupportFolder = QStringLiteral("platform/testsupport");

// Reads the table: one folder a line (relative to the tree's root, "/" between names),
// bottom first; blank lines and text from "#" on are ignored. A folder listed twice, or
// a file that cannot be read, is reported in `problems`.
QStringList ReadFolderOrder(const QString &file, QStringList &problems);

// Reads every #include of the C++ sources under `root` that names a file of the tree
// (quoted ones looked up beside the including file first, then from the root, as the
// compiler does with the root as include directory) and reports, one message each:
// - an include of a folder above the including file's folder, naming file, line and
//   include, and once for each pair of folders that include each other;
// - a source file in no folder of `order`, and a folder of `order` that does not exist.
// A file belongs to the longest folder of `order` that holds it. Hidden folders and build
// trees (folders with a CMakeCache.txt) are not read.
QStringList CheckIncludeLayers(const QString &root, const QStringList &order);

// A header that only some folders may include, whatever their place in the order: the
// table engine keeps SQLite behind its own interface, so that the rest of the tree works
// on tables and never on the database library below them.
struct SealedInclude {
    QString name; // as written between the quotes or angle brackets ("sqlite3.h")
    QStringList folders; // the folders (with their sub-folders) whose files may include it
};

// The sealed headers of this tree.
const QList<SealedInclude> &TreeSealedIncludes();

// Reports every include of a sealed header from a file outside its folders, naming file,
// line and include. A header of the tree is matched by its path from the root as well as
// by the name written.
QStringList CheckSealedIncludes(const QString &root, const QList<SealedInclude> &sealed);

} // namespace orv::layers
