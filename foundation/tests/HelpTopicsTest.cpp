/*
 * Checks how a screen name is turned into a help topic number and how the help file is shown.
 * SetUp points the data root alias at a temporary folder, a test fills the help tables it needs
 * there, and the lookup then finds them through the alias. The alias, its cached folder, the
 * viewer and the product hooks outlast a single test, so TearDown puts them back. Messages go to
 * the recorder, where the tests count and read them.
 */
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/ProductHooks.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace orv::db;

namespace {

class HelpTest : public ::testing::Test {
protected:
    orv::test::TempDir root;
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        Session::instance().setAlias(kDataRootAlias, root.path());
        GetAliasDir("none"); // forget the cached alias folder
    }
    void TearDown() override
    {
        Session::instance().removeAlias(kDataRootAlias);
        // Done after the alias is removed, so that the next test cannot get this test's folder
        // from the cache.
        GetAliasDir("none");
        // A viewer set by a test can hold references to that test's locals, which are gone by now.
        SetHelpViewer({});
        SetProductHooks({});
    }
    void makeHelpTable(const QString &folder, const QString &name,
                       std::initializer_list<std::pair<const char *, int>> rows)
    {
        TableDef d;
        FieldDef screen;
        screen.name = "screen";
        screen.size = 40;
        FieldDef topic;
        topic.name = "HelpTopic";
        topic.type = FieldType::Long;
        d.fields << screen << topic;
        // An existing folder is no error here; the contractor test relies on that when it makes
        // two tables in "Help".
        QDir(root.path()).mkpath(folder);
        createTable(root.file(folder), name, d);
        Table t(root.file(folder), name);
        t.open();
        for (const auto &[s, n] : rows) {
            t.append();
            t.fieldByName("screen")->setAsString(s);
            t.fieldByName("HelpTopic")->setAsInteger(n);
            t.post();
        }
    }
};

TEST_F(HelpTest, TopicsByScreenName)
{
    // Folder and file are spelled in another case than in the contractor test, so the lookup has
    // to find them whatever their case.
    makeHelpTable("HELP", "KVWHelp.db",
                  {{"AAA Main KVW", 100}, {"O'Brien's Screen", 200}, {"Scope KVW", 300}, {"Scope*", 400}});
    // Put unquoted into a filter, the last name would read as screen = 'x' or screen <> '' and
    // match rows, giving one of their topics instead of 6501.
    struct Case {
        const char *screen;
        int topic;
    } cases[] = {
        {"AAA Main KVW", 100},      // blanks in the name
        {"O'Brien's Screen", 200},  // quotes in the name
        {"Scope*", 400},            // a "*" is part of the name
        {"Scope", 6501},            // no row: the default topic
        {"aaa main kvw", 6501},     // names match with case
        {"x' or screen <> '", 6501} // a name cannot change the filter
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetHelpTopic(c.screen), c.topic) << c.screen;
    EXPECT_TRUE(rec->shown().empty());
}

TEST_F(HelpTest, ContractorEditionReadsItsOwnTable)
{
    makeHelpTable("Help", "kvwhelp.db", {{"Sales Tax KVW", 1}});
    makeHelpTable("Help", "kvchelp.db", {{"Sales Tax Contractor", 2}});
    // The second hook answers true, which makes the lookup read kvchelp.db; the screen found just
    // in kvwhelp.db then gets the default topic.
    SetProductHooks({nullptr, [] { return true; }});
    EXPECT_EQ(GetHelpTopic("Sales Tax Contractor"), 2);
    EXPECT_EQ(GetHelpTopic("Sales Tax KVW"), 6501);
}

TEST_F(HelpTest, MissingTableShowsTheMessageAndAbortsSilently)
{
    try {
        GetHelpTopic("AAA Main KVW");
        ADD_FAILURE() << "no abort";
    } catch (const orv::Exception &e) {
        EXPECT_TRUE(e.isSilent());
    }
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].contains("Open Table Name : kvwhelp.db")) << rec->texts()[0].toStdString();
}

TEST_F(HelpTest, ShowingTheHelpFile)
{
    QString opened;
    int openedTopic = 0;
    SetHelpViewer([&](const QString &file, int topic) {
        opened = file;
        openedTopic = topic;
        return true;
    });
    // No help file exists yet, so the viewer must not be called and one message appears instead.
    ShowHelpTopic(6501);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Information);
    EXPECT_TRUE(rec->shown()[0].text.startsWith("The help file was not found:"));

    orv::test::writeFile(root.file("Help/OrvaneAdjuster.CHM"), "help");
    ShowHelpTopic(42);
    EXPECT_EQ(opened, root.file("Help/OrvaneAdjuster.CHM"));
    EXPECT_EQ(openedTopic, 42);
    // Still the one message from the first call: showing a file that exists adds none.
    EXPECT_EQ(rec->shown().size(), 1u);
}

} // namespace
