/*
 * Tests the dialog that deletes several documents of one kind at once. Deleting only marks a row
 * by making its id negative; packing the table afterwards removes marked rows for good. Each test
 * fills a table, creates the dialog with a kind number, calls FormShow and then the click handlers
 * directly, with answers to questions queued beforehand.
 */
#include "claims/MultiDelete.h"

#include "appcore/ClaimCommandServices.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Session.h"
#include "platform/testsupport/OtherProgram.h"

#include <QCheckBox>

namespace {

class MultiDeleteTest : public ClaimFolderFixture {
public:
    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        // Empty tables for the kinds used here, plus the areas, which are searched for links to a
        // photo.
        for (const char *mask : {"image.*", "areas.*", "books.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
    }

    void addDocuments(const QString &table, std::initializer_list<std::pair<int, const char *>> rows)
    {
        for (const auto &[id, name] : rows)
            appendRow(claimDir, table, {{"UniqueTransaction", id}, {"Description", QLatin1String(name)}});
    }

    // The ids of the table's rows in key order.
    std::vector<int> ids(const QString &table)
    {
        orv::db::Table t(claimDir, table);
        t.open();
        std::vector<int> out;
        // Marked rows are included, so a test can tell a marked row (-1001) from a removed one (no
        // entry).
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger());
        std::sort(out.begin(), out.end());
        return out;
    }

    static void select(TMultiDelete &dialog, std::initializer_list<int> rows)
    {
        // Selections add up, so each listed row stays selected. The numbers are grid positions
        // from 0, not document ids.
        for (int row : rows)
            dialog.grid()->gridModel()->selectRow(row);
    }
};

TEST_F(MultiDeleteTest, KindsNameTheirTables)
{
    // The last case is one past the highest kind and must give empty names.
    const struct {
        int kind;
        const char *table;
        const char *name;
    } cases[] = {{0, "DIAGS.DB", "Diagrams"}, {1, "IMAGE.DB", "Digital Photos"}, {2, "SCNDOC.DB", "Scanned Documents"},
                 {3, "FORM.DB", "Forms"},     {4, "REPORT.DB", "Reports"},       {5, "BOOKS.DB", "Notebooks"},
                 {6, "ATTACHDOC.DB", "Attachments"}, {7, "", ""}};
    for (const auto &c : cases) {
        EXPECT_EQ(TMultiDelete::KindTable(c.kind), QLatin1String(c.table));
        EXPECT_EQ(TMultiDelete::KindName(c.kind), QLatin1String(c.name));
    }
}

TEST_F(MultiDeleteTest, AnAreaPhotoAnsweredNoStaysAndTheOthersAreMarked)
{
    addDocuments(QStringLiteral("Image.db"), {{1001, "Front"}, {1002, "Kitchen"}, {1003, "Back"}});
    // Only photo 1002 is used by an area, through its second picture field, so only that one leads
    // to a question.
    appendRow(claimDir, QStringLiteral("Areas.db"),
              {{"UniqueTransaction", 1}, {"Description", QStringLiteral("Kitchen area")}, {"pic2", 1002}});
    TMultiDelete dialog(nullptr, 1);
    EXPECT_EQ(dialog.windowTitle(), "Multi Delete");
    dialog.FormShow();
    select(dialog, {0, 1, 2});
    // A single answer is queued for three selected photos. The other two must be marked without
    // asking.
    rec->pushAnswer(orv::mrNo);
    dialog.DeleteClick();
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_EQ(rec->texts()[0], "The image \"Kitchen\" you are about to delete is used\r\nin the \"Kitchen area\" area "
                               "associated photo.\r\n\r\nAre you sure you want to delete this image?");
    EXPECT_EQ(dialog.grid()->gridModel()->selectedCount(), 0);
    // The dialog's table no longer shows the two marked photos, although they are still in the
    // file, as the next check shows.
    EXPECT_EQ(dialog.table()->recordCount(), 1);
    EXPECT_EQ(ids(QStringLiteral("Image.db")), (std::vector<int>{-1003, -1001, 1002}));
}

TEST_F(MultiDeleteTest, DoneWithRowsSelectedAsksAndNoStaysOpen)
{
    addDocuments(QStringLiteral("Books.db"), {{1001, "A"}, {1002, "B"}});
    TMultiDelete dialog(nullptr, 5);
    dialog.FormShow();
    select(dialog, {1});
    rec->pushAnswer(orv::mrNo);
    dialog.DoneClick();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral(
                                "You still have items selected for deletion.\r\n\r\nAre you sure you wish to exit this dialog?")});
    // A dialog that was never finished also reports Rejected, so the kept selection and the open
    // table are what show that it stayed open.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.grid()->gridModel()->selectedCount(), 1);
    EXPECT_TRUE(dialog.table()->active());
}

TEST_F(MultiDeleteTest, PackWhenDoneRemovesTheMarkedRows)
{
    addDocuments(QStringLiteral("Books.db"), {{1001, "A"}, {1002, "B"}, {1003, "C"}});
    TMultiDelete dialog(nullptr, 5);
    dialog.FormShow();
    // Positions 0 and 2 are documents 1001 and 1003, which leaves 1002 as the one row after
    // packing.
    select(dialog, {0, 2});
    dialog.DeleteClick();
    dialog.findChild<QCheckBox *>(QStringLiteral("PackCheck"))->setChecked(true);
    // Deletion clears the selection, so the only question left to answer is the one about packing.
    rec->pushAnswer(orv::mrYes);
    dialog.DoneClick();
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].endsWith(QStringLiteral("Are you sure you want to \"Pack\" Notebooks?")));
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Warning);
    EXPECT_EQ(rec->waitCaption(), "Packing Notebooks");
    EXPECT_FALSE(rec->waitVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ids(QStringLiteral("Books.db")), (std::vector<int>{1002}));
}

TEST_F(MultiDeleteTest, PackingATableHeldElsewhereKeepsTheMarks)
{
    addDocuments(QStringLiteral("Books.db"), {{1001, "A"}, {1002, "B"}});
    TMultiDelete dialog(nullptr, 5);
    dialog.FormShow();
    select(dialog, {0});
    dialog.DeleteClick();
    // A separate process holds the table, so the pack meets a real lock from outside this program.
    // The test goes on only once that process reports ready.
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL),
                       {QStringLiteral("hold-table"), orv::db::Session::instance().netDir(), claimDir,
                        QStringLiteral("BOOKS.DB"), QStringLiteral("BOB")});
    ASSERT_TRUE(other.ready());
    rec->clear();
    EXPECT_FALSE(dialog.PackTable());
    ASSERT_GE(rec->texts().size(), 2);
    // Only the last message is compared, because others may come before it.
    EXPECT_TRUE(rec->texts().last().startsWith(QStringLiteral("Error While Packing Database")));
    EXPECT_FALSE(rec->waitVisible());
    // The failed pack leaves row 1001 marked as deleted, so it can be packed later.
    EXPECT_EQ(ids(QStringLiteral("Books.db")), (std::vector<int>{-1001, 1002}));
}

TEST_F(MultiDeleteTest, RegisteredForTheClaimCommands)
{
    RegisterMultiDelete();
    EXPECT_TRUE(bool(GetClaimCommandServices().multiDelete));
}

} // namespace
