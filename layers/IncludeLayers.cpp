/*
 * Walks a source tree, reads the #include lines of its C and C++ files and returns one message for
 * each breach of a folder rule. Both checks take the same path: collectSources lists the files,
 * readIncludes parses each one, and resolve turns a written name into a path relative to the root.
 * The layer check then compares positions found by folderOf, where a larger list index means a
 * higher folder; the sealed check compares names and folder prefixes. ReadFolderOrder supplies the
 * list that the layer check takes.
 */
#include "layers/IncludeLayers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <map>
#include <utility>

namespace orv::layers {

namespace {

const QStringList kSourceSuffixes = {QStringLiteral("h"), QStringLiteral("hpp"), QStringLiteral("cpp"),
                                     QStringLiteral("cc"), QStringLiteral("c")};

struct Include {
    QString file; // relative to the root
    int line = 0;
    QString text; // as written, with its quotes or angle brackets
    QString name; // as written, without them
    QString target; // the included file, relative to the root; empty for one outside the tree
};

// The source files under `dir`, relative to `root`, skipping hidden folders and build trees.
void collectSources(const QDir &root, const QString &dir, QStringList &out)
{
    const QDir here(dir);
    // The root is exempt, so a tree configured in place is still read. The comparison works
    // because the first call passes root.path() itself as `dir`.
    if (dir != root.path() && here.exists(QStringLiteral("CMakeCache.txt")))
        return;
    // Sorting by name gives the files, and so the messages, a repeatable order.
    for (const QFileInfo &entry : here.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (entry.isDir())
            collectSources(root, entry.filePath(), out);
        else if (kSourceSuffixes.contains(entry.suffix()))
            out << root.relativeFilePath(entry.filePath());
    }
}

// The file of the tree that an include names, relative to the root; empty when it names
// none (a system or generated header).
QString resolve(const QDir &root, const QString &includer, bool quoted, const QString &name)
{
    // The first candidate that exists wins. For "N.h" in mid/M.h these are mid/N.h and then N.h
    // under the root; <N.h> gets the second alone.
    QStringList candidates;
    if (quoted)
        candidates << QFileInfo(root.filePath(includer)).dir().filePath(name);
    candidates << root.filePath(name);
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (!info.isFile())
            continue;
        // Brings each spelling to one form that can be compared with folder names: "../low/L.h" in
        // high/H.cpp is found as high/../low/L.h and returned as low/L.h.
        const QString relative = QDir::cleanPath(root.relativeFilePath(info.absoluteFilePath()));
        if (relative.startsWith(QLatin1String("../")))
            return {};
        return relative;
    }
    return {};
}

std::vector<Include> readIncludes(const QDir &root, const QString &file)
{
    // Group 1 is the opening mark, group 2 the name. The match ends at the closing mark, so a
    // comment behind it stays out of the messages. A line that starts with "//" or includes
    // through a macro does not match.
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    std::vector<Include> out;
    QFile f(root.filePath(file));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&f);
    int line = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++line;
        const QRegularExpressionMatch m = directive.match(text);
        if (!m.hasMatch())
            continue;
        const bool quoted = m.captured(1) == QLatin1String("\"");
        out.push_back({file, line, m.captured(0).trimmed(), m.captured(2), resolve(root, file, quoted, m.captured(2))});
    }
    return out;
}

// The index in `order` of the longest folder that holds `file`; -1 for none.
int folderOf(const QStringList &order, const QString &file)
{
    // With both mid and mid/top in the list, mid/top/T.h gets the index of mid/top, whichever
    // comes first.
    int found = -1;
    for (int i = 0; i < order.size(); ++i) {
        const QString &folder = order[i];
        // The added slash keeps a folder "db" from claiming dbx/Near.cpp.
        if (file.startsWith(folder + QLatin1Char('/')) && (found < 0 || folder.size() > order[found].size()))
            found = i;
    }
    return found;
}

// `file` must lie in `folder`, whose length plus one slash is cut off unchecked. In
// low/tests/LTest.cpp the rest is tests/LTest.cpp, and its part "tests" makes it a test.
bool isTest(const QString &folder, const QString &file)
{
    return file.mid(folder.size() + 1).split(QLatin1Char('/')).contains(QLatin1String("tests"));
}

QString where(const Include &include)
{
    return QStringLiteral("%1:%2: %3").arg(include.file).arg(include.line).arg(include.text);
}

} // namespace

QStringList ReadFolderOrder(const QString &file, QStringList &problems)
{
    QStringList folders;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problems << QStringLiteral("%1: cannot be read").arg(file);
        return folders;
    }
    QTextStream in(&f);
    int line = 0;
    while (!in.atEnd()) {
        QString text = in.readLine();
        ++line;
        // Without a "#" indexOf gives -1, and left(-1) returns the whole line. The comment must go
        // before the blanks and the slash: "mid/   # the middle" becomes "mid/", then "mid".
        text = text.left(text.indexOf(QLatin1Char('#'))).trimmed();
        if (text.endsWith(QLatin1Char('/')))
            text.chop(1);
        if (text.isEmpty())
            continue;
        if (folders.contains(text))
            problems << QStringLiteral("%1:%2: %3/ is listed twice").arg(file).arg(line).arg(text);
        else
            folders << text;
    }
    return folders;
}

QStringList CheckIncludeLayers(const QString &rootPath, const QStringList &order)
{
    QStringList problems;
    const QDir root(QFileInfo(rootPath).absoluteFilePath());
    for (const QString &folder : order)
        if (!QFileInfo(root.filePath(folder)).isDir())
            problems << QStringLiteral("%1/ is in the folder order but not in the tree").arg(folder);

    QStringList files;
    collectSources(root, root.path(), files);
    // The first include seen from each folder into each other folder, to name both sides of
    // a pair that include each other.
    std::map<std::pair<int, int>, Include> firstInclude;
    for (const QString &file : files) {
        const int from = folderOf(order, file);
        if (from < 0) {
            problems << QStringLiteral("%1: its folder is not in the folder order").arg(file);
            continue;
        }
        const bool test = isTest(order[from], file);
        for (const Include &include : readIncludes(root, file)) {
            if (include.target.isEmpty())
                continue; // a system or generated header
            const int to = folderOf(order, include.target);
            // This comes before the pair is recorded, so a test's use of the test support cannot
            // form a mutual pair with a support file that includes the tested folder.
            if (to < 0 || to == from || (test && order[to] == kTestSupportFolder))
                continue; // a file outside the order is reported as such
            // emplace leaves an existing entry alone, which keeps the first include. Permitted
            // downward includes are recorded too, since one half of each mutual pair points down.
            firstInclude.emplace(std::make_pair(from, to), include);
            if (to < from)
                continue;
            problems << QStringLiteral("%1: %2/ may not include %3/, which is above it in the folder order")
                            .arg(where(include), order[from], order[to]);
        }
    }
    // A mutual pair has two keys, such as (2,3) and (3,2). Asking for the smaller index first
    // reports it once, with the upward include in front.
    for (const auto &[folders, include] : firstInclude) {
        const auto back = firstInclude.find({folders.second, folders.first});
        if (folders.first < folders.second && back != firstInclude.end())
            problems << QStringLiteral("%1/ and %2/ include each other: %3 and %4")
                            .arg(order[folders.first], order[folders.second], where(include), where(back->second));
    }
    return problems;
}

const QList<SealedInclude> &TreeSealedIncludes()
{
    // The engine's benchmark measures its raw SQLite side beside the engine on purpose.
    static const QStringList engine = {QStringLiteral("platform/db"), QStringLiteral("bench")};
    // Built on the first call and kept from then on, so the returned reference stays valid.
    static const QList<SealedInclude> sealed = {
        {QStringLiteral("sqlite3.h"), engine},
        {QStringLiteral("platform/db/SqliteDb.h"), engine},
    };
    return sealed;
}

QStringList CheckSealedIncludes(const QString &rootPath, const QList<SealedInclude> &sealed)
{
    QStringList problems;
    const QDir root(QFileInfo(rootPath).absoluteFilePath());
    QStringList files;
    collectSources(root, root.path(), files);
    for (const QString &file : files) {
        for (const Include &include : readIncludes(root, file)) {
            for (const SealedInclude &header : sealed) {
                // The written name catches a header outside the tree, whose target is empty; the
                // target catches other spellings, such as "../db/Raw.h" for db/Raw.h.
                if (include.name != header.name && include.target != header.name)
                    continue;
                const bool allowed = std::any_of(header.folders.begin(), header.folders.end(),
                                                 [&](const QString &folder) { return file.startsWith(folder + QLatin1Char('/')); });
                if (!allowed)
                    problems << QStringLiteral("%1: only %2/ may include %3")
                                    .arg(where(include), header.folders.join(QStringLiteral("/, ")), header.name);
            }
        }
    }
    return problems;
}

} // namespace orv::layers
