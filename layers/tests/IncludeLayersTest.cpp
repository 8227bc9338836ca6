/*
 * Runs the include checks on the real source tree and on small trees written to temporary folders.
 * The first test joins the messages of the table reader and both checks and expects none. The
 * others build a Tree from a map of paths and texts, call a check on its root and compare the
 * complete message list, so wording, line numbers and order are all fixed by them. A change to a
 * message in the checks therefore needs the same change here.
 */
#include "layers/IncludeLayers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using orv::layers::CheckIncludeLayers;
using orv::layers::CheckSealedIncludes;
using orv::layers::ReadFolderOrder;

// The whole tree against its own table: the test that keeps the layers.
TEST(IncludeLayers, TheTreeKeepsItsFolderOrder)
{
    const QString root = QStringLiteral(ORV_SOURCE_DIR);
    QStringList problems;
    const QStringList order = ReadFolderOrder(root + QStringLiteral("/layers/FolderOrder.txt"), problems);
    // Stops here when the table gives no folders; going on would report each source file of the
    // tree as outside the order and bury the cause.
    ASSERT_FALSE(order.isEmpty());
    // The messages are gathered in one list, so a single failing run shows the breaches of both
    // checks.
    problems << CheckIncludeLayers(root, order);
    problems << CheckSealedIncludes(root, orv::layers::TreeSealedIncludes());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// A small tree of files (path, text) in a temporary folder.
class Tree {
public:
    // Writes the files at once, so the tree is complete when the constructor returns. Folders are
    // made first because opening a file does not create them; each QFile closes at the end of its
    // turn, which flushes the text before a check reads it.
    explicit Tree(const std::map<QString, QString> &files)
    {
        for (const auto &[path, text] : files) {
            const QString file = m_dir.filePath(path);
            QDir().mkpath(QFileInfo(file).path());
            QFile f(file);
            // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
            // cannot be used in a constructor.
            EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
            f.write(text.toUtf8());
        }
    }
    QString root() const { return m_dir.path(); }

private:
    // Deletes the folder with the object, so no case sees the files of another.
    QTemporaryDir m_dir;
};

// Bottom first: low, the test support, mid, high and mid/top (a sub-folder above high).
const QStringList kOrder = {QStringLiteral("low"), QStringLiteral("platform/testsupport"), QStringLiteral("mid"),
                            QStringLiteral("high"), QStringLiteral("mid/top")};

// The map sorts `files` by path, so the order in which a case writes them has no effect;
// `expected` follows the checker's own walk by name.
struct Case {
    const char *what;
    std::map<QString, QString> files;
    QStringList expected; // the messages, in the order they are reported
};

TEST(IncludeLayers, IncludesAgainstTheOrderAreNamedWithFileLineAndInclude)
{
    const QString header = QStringLiteral("#pragma once\n");
    // In the first case "mid/N.h" is not found beside mid/M.h and is taken from the root, "N.h" is
    // found beside it, and <QString> and "moc_M.cpp" resolve to nothing. In the test support case,
    // low/tests/LTest.cpp reaches index 1 from index 0 without a message, and no mutual pair
    // arises although TestSupport.h includes low/L.h; its include of mid, index 2, is still
    // reported.
    const std::vector<Case> cases = {
        {"own folder, lower folders, system and generated headers",
         {{"low/L.h", header},
          {"mid/M.h", "#include \"mid/N.h\"\n#include \"N.h\"\n#include <QString>\n#include \"moc_M.cpp\"\n"},
          {"mid/N.h", "#include \"low/L.h\"\n"},
          {"high/H.cpp", "  #  include <mid/M.h>\n#include \"../low/L.h\"\n"}},
         {}},
        {"an include of a higher folder",
         {{"low/L.cpp", "// the low part\n#include \"high/H.h\"\n"}, {"high/H.h", header}},
         {"low/L.cpp:2: #include \"high/H.h\": low/ may not include high/, which is above it in the folder order"}},
        {"angle brackets and a path relative to the including file count as well",
         {{"low/L.cpp", "#include <mid/M.h>\n#include \"../mid/M.h\"\n"}, {"mid/M.h", header}},
         {"low/L.cpp:1: #include <mid/M.h>: low/ may not include mid/, which is above it in the folder order",
          "low/L.cpp:2: #include \"../mid/M.h\": low/ may not include mid/, which is above it in the folder order"}},
        {"two folders that include each other",
         {{"mid/M.h", "#include \"high/H.h\"\n"}, {"high/H.h", "#include \"mid/M.h\"\n"}},
         {"mid/M.h:1: #include \"high/H.h\": mid/ may not include high/, which is above it in the folder order",
          "mid/ and high/ include each other: mid/M.h:1: #include \"high/H.h\" and high/H.h:1: #include \"mid/M.h\""}},
        {"a sub-folder listed on its own has its own place",
         {{"mid/top/T.cpp", "#include \"high/H.h\"\n"},
          {"high/H.h", header},
          {"mid/M.cpp", "#include \"mid/top/T.h\"\n"},
          {"mid/top/T.h", header}},
         {"mid/M.cpp:1: #include \"mid/top/T.h\": mid/ may not include mid/top/, which is above it in the folder "
          "order"}},
        {"tests may use the test support, but no higher folder",
         {{"low/tests/LTest.cpp", "#include \"platform/testsupport/TestSupport.h\"\n#include \"mid/M.h\"\n"},
          {"platform/testsupport/TestSupport.h", "#include \"low/L.h\"\n"},
          {"low/L.h", header},
          {"mid/M.h", header}},
         {"low/tests/LTest.cpp:2: #include \"mid/M.h\": low/ may not include mid/, which is above it in the folder "
          "order"}},
        {"only the tests may use the test support",
         {{"low/L.cpp", "#include \"platform/testsupport/TestSupport.h\"\n"},
          {"platform/testsupport/TestSupport.h", "#include \"low/L.h\"\n"},
          {"low/L.h", header}},
         {"low/L.cpp:1: #include \"platform/testsupport/TestSupport.h\": low/ may not include platform/testsupport/, "
          "which is above it in the folder order",
          "low/ and platform/testsupport/ include each other: low/L.cpp:1: #include "
          "\"platform/testsupport/TestSupport.h\" and platform/testsupport/TestSupport.h:1: #include \"low/L.h\""}},
        {"a source outside every folder of the order; other files and build trees are not read",
         {{"extra/X.cpp", "#include \"low/L.h\"\n"},
          {"low/L.h", header},
          {"low/notes.txt", "#include \"high/H.h\"\n"},
          {"build/CMakeCache.txt", ""},
          {"build/gen/G.cpp", "#include \"high/H.h\"\n"},
          {".hidden/H.cpp", ""},
          {"high/H.h", header}},
         {"extra/X.cpp: its folder is not in the folder order"}},
    };
    for (const Case &c : cases) {
        Tree tree(c.files);
        // Creates the folders a case leaves out. Without this, each absent one would add a message
        // that it is in the order but not in the tree.
        for (const QString &folder : kOrder)
            QDir(tree.root()).mkpath(folder);
        // A failure prints the case's description and lets the remaining cases run.
        EXPECT_EQ(CheckIncludeLayers(tree.root(), kOrder), c.expected) << c.what;
    }
}

TEST(IncludeLayers, SealedHeadersOnlyFromTheirFolders)
{
    // rawdb.h is not among the files, so it can match by its written name only.
    // db/tests/RawTest.cpp passes because sub-folders of db belong to it, while dbx/Near.cpp fails
    // because "dbx/" does not begin with "db/".
    Tree tree({{"db/Engine.cpp", "#include <rawdb.h>\n#include \"db/Raw.h\"\n"},
               {"db/Raw.h", "#include \"rawdb.h\"\n"},
               {"db/tests/RawTest.cpp", "#include \"db/Raw.h\"\n"},
               {"bench/Bench.cpp", "#include <rawdb.h>\n"},
               {"high/Screen.cpp", "// a screen\n#include <rawdb.h>\n#include \"../db/Raw.h\"\n"},
               {"dbx/Near.cpp", "#include \"rawdb.h\"\n"}});
    const QList<orv::layers::SealedInclude> sealed = {
        {QStringLiteral("rawdb.h"), {QStringLiteral("db"), QStringLiteral("bench")}},
        {QStringLiteral("db/Raw.h"), {QStringLiteral("db")}},
    };
    // The third message depends on the resolved target: the name written is "../db/Raw.h", yet the
    // message gives the sealed name db/Raw.h.
    EXPECT_EQ(CheckSealedIncludes(tree.root(), sealed),
              QStringList({QStringLiteral("dbx/Near.cpp:1: #include \"rawdb.h\": only db/, bench/ may include rawdb.h"),
                           QStringLiteral("high/Screen.cpp:2: #include <rawdb.h>: only db/, bench/ may include rawdb.h"),
                           QStringLiteral("high/Screen.cpp:3: #include \"../db/Raw.h\": only db/ may include db/Raw.h")}));
}

TEST(IncludeLayers, TheTableItselfIsChecked)
{
    Tree tree({{"order.txt", "# bottom first\nlow\n\nmid/   # the middle\nlow\n"}, {"low/L.h", ""}});
    QStringList problems;
    const QStringList order = ReadFolderOrder(tree.root() + QStringLiteral("/order.txt"), problems);
    EXPECT_EQ(order, QStringList({QStringLiteral("low"), QStringLiteral("mid")}));
    EXPECT_EQ(problems, QStringList{tree.root() + QStringLiteral("/order.txt:5: low/ is listed twice")});
    EXPECT_EQ(CheckIncludeLayers(tree.root(), order),
              QStringList{QStringLiteral("mid/ is in the folder order but not in the tree")});

    // ReadFolderOrder appends to the list, so the earlier message has to go first.
    problems.clear();
    EXPECT_TRUE(ReadFolderOrder(tree.root() + QStringLiteral("/missing.txt"), problems).isEmpty());
    EXPECT_EQ(problems, QStringList{tree.root() + QStringLiteral("/missing.txt: cannot be read")});
}

} // namespace
