/*
 * Checks the wrappers that run table operations, turn engine errors into a message and report the
 * outcome as a bool. True means that the operation failed, so the ASSERT_FALSE lines are steps
 * that must succeed. Three things are watched after a failure: the recorded message, the table's
 * state and the marker file in the data root. The data root is found through a session-wide alias,
 * which the fixture sets up and takes away around each test.
 */
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace orv::db;

namespace {

class SafeOpsTest : public ::testing::Test {
protected:
    orv::test::TempDir root;
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        // Each test has its own folder, so the alias is set first and the cached folder is then
        // displaced by asking for another name. Otherwise the marker could be sought in the folder
        // of the test before.
        Session::instance().setAlias(kDataRootAlias, root.path());
        GetAliasDir(QStringLiteral("none")); // forget the cached alias folder
        TableDef d;
        FieldDef id;
        id.name = "ID";
        id.type = FieldType::Long;
        // A required ID that is also the unique key gives two easy ways to make a post fail: a
        // duplicate value or a blank one.
        id.required = true;
        d.fields << id;
        d.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
        createTable(root.path(), "AREAS.DB", d);
        createTable(root.path(), "CLAIMS.DB", d);
    }
    // The session is a single shared instance and would carry the alias into later tests.
    void TearDown() override { Session::instance().removeAlias(kDataRootAlias); }

    bool marker() const { return QFile::exists(root.file("NeedRbld.txt")); }
};

TEST_F(SafeOpsTest, AFailedPostShowsThreeLinesAndLeavesTheMarker)
{
    Table t(root.path(), "AREAS.DB");
    ASSERT_FALSE(SafeOpen(&t, 999));
    ASSERT_FALSE(SafeAppend(&t, 999));
    t.fieldByName("ID")->setAsInteger(1);
    ASSERT_FALSE(SafePost(&t, 999));
    ASSERT_FALSE(SafeAppend(&t, 999));
    t.fieldByName("ID")->setAsInteger(1); // a key violation
    EXPECT_TRUE(SafePost(&t, 999));
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    EXPECT_EQ(rec->shown()[0].buttons, unsigned(orv::mbOK));
    const QStringList lines = rec->shown()[0].text.split(QRegularExpression("\r?\n"));
    // The lines are the text for the caller's id 999, the operation with its table name, and the
    // engine's own message. The pattern accepts both kinds of line end.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "General Database Exception");
    EXPECT_EQ(lines[1], "Post Table Name : AREAS.DB");
    EXPECT_EQ(lines[2], "Key violation.");
    EXPECT_TRUE(marker());
    EXPECT_EQ(t.state(), DataSetState::Insert); // a failed post stays in insert
    EXPECT_EQ(QFile(root.file("NeedRbld.txt")).size(), 3);
}

TEST_F(SafeOpsTest, AFailedPostOrAbortDropsTheRowAndAbortsSilently)
{
    Table t(root.path(), "AREAS.DB");
    ASSERT_FALSE(SafeOpen(&t, 999));
    ASSERT_FALSE(SafeAppend(&t, 999));
    t.fieldByName("ID")->setAsInteger(1);
    // This call returns nothing, so success is read from the state going back to Browse.
    SafePostOrAbort(&t, 999);
    EXPECT_EQ(t.state(), DataSetState::Browse);
    ASSERT_FALSE(SafeAppend(&t, 999));
    t.fieldByName("ID")->setAsInteger(1); // a key violation
    try {
        // The message has been shown by the time the exception leaves, so the exception is silent
        // and a handler need not show a second one.
        SafePostOrAbort(&t, 999);
        ADD_FAILURE() << "no abort";
    } catch (const orv::Exception &e) {
        EXPECT_TRUE(e.isSilent());
    }
    EXPECT_EQ(rec->shown().size(), 1u);
    // Unlike SafePost, which stays in Insert for another try, this drops the failed row. Only the
    // first row with ID 1 is left.
    EXPECT_EQ(t.state(), DataSetState::Browse);
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(SafeOpsTest, LiteralOperationTextsFollowTheCallerTextOnOneLine)
{
    Table t(root.path(), "CLAIMS.DB");
    SafeOpen(&t, 999);
    // The table is empty, so there is no current record and the delete fails.
    EXPECT_TRUE(SafeDelete(&t, 999)); // nothing to delete
    ASSERT_EQ(rec->shown().size(), 1u);
    // The delete text has no line feed in front and runs straight on from the caller's text. Only
    // the engine's message starts a new line.
    EXPECT_TRUE(rec->shown()[0].text.startsWith("General Database ExceptionDelete Table Name : CLAIMS.DB\r\n"))
        << rec->shown()[0].text.toStdString();
    rec->clear();
    // Id 15054 has a text of its own, which ends right where "Change Index" begins.
    EXPECT_TRUE(SafeSetIndex(&t, "NoSuchIndex", 15054));
    EXPECT_TRUE(rec->shown()[0].text.startsWith("Common:GetNextHighest:Edit AreatableChange Index Table Name : CLAIMS.DB"));
    rec->clear();
    // An id without text: the message starts with the operation text's line feed.
    Table missing(root.path(), "Missing.db");
    EXPECT_TRUE(SafeOpen(&missing, 12345));
    EXPECT_TRUE(rec->shown()[0].text.startsWith("\nOpen Table Name : Missing.db\r\n"));
}

TEST_F(SafeOpsTest, AFailedCancelNamesTheCancelAndLeavesTheMarker)
{
    Table t(root.path(), "CLAIMS.DB");
    ASSERT_FALSE(SafeOpen(&t, 999));
    ASSERT_FALSE(SafeAppend(&t, 999));
    // A hook that throws forces the cancel to fail before the row is given up.
    t.beforeCancel = [](DataSet &) { throw orv::EDatabaseError(QStringLiteral("Record locked by another user.")); };
    EXPECT_TRUE(SafeCancel(&t, 999));
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    EXPECT_EQ(rec->shown()[0].text,
              "General Database ExceptionCancel Table Name : CLAIMS.DB\r\nRecord locked by another user.");
    // The words about a lock make no difference here: a failed cancel is an Error and leaves the
    // marker, while an edit refused by a lock is shown as Information and leaves none.
    EXPECT_TRUE(marker());
    t.beforeCancel = nullptr;
    // With the hook gone the same cancel goes through, which shows that the failed one had left
    // the table usable.
    EXPECT_FALSE(SafeCancel(&t, 999));
    EXPECT_EQ(t.state(), DataSetState::Browse);
}

TEST_F(SafeOpsTest, OperationsThatDoNotApplyDoNothing)
{
    Table closed(root.path(), "CLAIMS.DB");
    // Opening nil is the one case that reports failure. The others return false, so a false result
    // does not prove that anything was done.
    struct Case {
        const char *what;
        std::function<bool()> call;
        bool result;
    } cases[] = {
        {"open nil", [] { return SafeOpen(nullptr, 999); }, true},
        {"edit nil", [] { return SafeEdit(nullptr, 999); }, false},
        {"post nil", [] { return SafePost(nullptr, 999); }, false},
        {"close nil", [] { return SafeClose(nullptr, 999); }, false},
        {"delete nil", [] { return SafeDelete(nullptr, 999); }, false},
        {"index nil", [] { return SafeSetIndex(nullptr, "", 999); }, false},
        {"edit closed", [&] { return SafeEdit(&closed, 999); }, false},
        {"append closed", [&] { return SafeAppend(&closed, 999); }, false},
        {"insert closed", [&] { return SafeInsert(&closed, 999); }, false},
        {"delete closed", [&] { return SafeDelete(&closed, 999); }, false},
        {"close closed", [&] { return SafeClose(&closed, 999); }, false},
        {"post browse", [&] { return SafePost(&closed, 999); }, false},
        {"cancel browse", [&] { return SafeCancel(&closed, 999); }, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.call(), c.result) << c.what;
    // Not even the failed open of nil shows a message or leaves the marker.
    EXPECT_TRUE(rec->shown().empty());
    EXPECT_FALSE(marker());
    // The caller then gets the engine's error on its next field access.
    EXPECT_THROW(closed.fieldByName("ID"), orv::EDatabaseError);
}

TEST_F(SafeOpsTest, EditAlreadyInEditDoesNotReread)
{
    Table a(root.path(), "CLAIMS.DB");
    SafeOpen(&a, 999);
    SafeAppend(&a, 999);
    a.fieldByName("ID")->setAsInteger(5);
    SafePost(&a, 999);
    ASSERT_FALSE(SafeEdit(&a, 999));
    a.fieldByName("ID")->setAsInteger(6);
    // A second read of the record would replace the unsaved 6 with the stored 5. The cancel below
    // then brings the 5 back.
    ASSERT_FALSE(SafeEdit(&a, 999)); // already editing: nothing re-read
    EXPECT_EQ(a.fieldByName("ID")->asInteger(), 6);
    SafeCancel(&a, 999);
    EXPECT_EQ(a.fieldByName("ID")->asInteger(), 5);
}

TEST_F(SafeOpsTest, ALockedRecordShowsInUseAndNoMarker)
{
    // Two table objects on the same file play two users. The edit in a holds the record, and the
    // edit in b runs into it.
    Table a(root.path(), "CLAIMS.DB"), b(root.path(), "CLAIMS.DB");
    SafeOpen(&a, 999);
    SafeAppend(&a, 999);
    a.fieldByName("ID")->setAsInteger(1);
    SafePost(&a, 999);
    SafeOpen(&b, 999);
    ASSERT_FALSE(SafeEdit(&a, 999));
    EXPECT_TRUE(SafeEdit(&b, 999));
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Information);
    EXPECT_EQ(rec->shown()[0].text, "Table In Use On The Network, Try Again later: CLAIMS.DB");
    EXPECT_FALSE(marker());
    EXPECT_EQ(b.state(), DataSetState::Browse);
}

TEST_F(SafeOpsTest, CloseInEditPostsFirstAndStaysOpenWhenThatFails)
{
    Table t(root.path(), "CLAIMS.DB");
    SafeOpen(&t, 999);
    SafeAppend(&t, 999);
    t.fieldByName("ID")->setAsInteger(3);
    EXPECT_FALSE(SafeClose(&t, 999));
    // A separate table object reads the row back, so the count of 1 comes from the stored table
    // and not from what t still holds.
    Table check(root.path(), "CLAIMS.DB");
    SafeOpen(&check, 999);
    EXPECT_EQ(check.recordCount(), 1);

    SafeOpen(&t, 999);
    SafeAppend(&t, 999); // ID is required and left blank
    // Closing posts first. The blank ID makes that post fail, so the table stays open and the row
    // is not lost, and the message names the close and not the post.
    EXPECT_TRUE(SafeClose(&t, 999));
    EXPECT_TRUE(t.active());
    EXPECT_TRUE(rec->shown()[0].text.contains("\nClose Table Name : CLAIMS.DB\r\n"));
}

TEST_F(SafeOpsTest, RebuildMarker)
{
    EXPECT_FALSE(NeedsRebuild());
    SetNeedRebuild(true);
    EXPECT_TRUE(NeedsRebuild());
    // Setting the marker twice and clearing it once leaves none, so it is a flag and not a count.
    SetNeedRebuild(true);
    SetNeedRebuild(false);
    EXPECT_FALSE(NeedsRebuild());
    Session::instance().removeAlias(kDataRootAlias);
    // Without this the cached folder would still answer, and the missing alias would go unnoticed.
    GetAliasDir(QStringLiteral("none"));
    EXPECT_TRUE(NeedsRebuild()); // no data root: better safe
}

} // namespace
