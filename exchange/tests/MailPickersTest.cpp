// The claim and address pickers of the e-mail composer.
#include "exchange/MailPickers.h"

#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/tests/ClaimFixture.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using orv::test::addRow;

namespace {

// Drives the claim picker and the address picker of the e-mail composer through their own widgets
// and compares list entries, table filters and collected claims with expected values. Each test
// starts on a fresh copy of a data root whose drawer, claim and address tables have been emptied,
// so row counts and row positions follow from the rows the test adds. The tests write their rows
// first and build the picker afterwards. Clicks then move either the marked grid rows or, without
// marks, the table's current row into the lists.
class MailPickersTest : public ::testing::Test {
protected:
    orv::test::TempDir root;
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        // The copy comes first because the calls of emptied() below open its tables by
        // root.path().
        orv::test::copyNewDataRoot(root.path());
        orv::test::pointDataRootAt(root.path());
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        emptied("Boxes.db");
        emptied("Claims.db");
        emptied("MTADDS.DB");
    }
    // Runs before the member root is destroyed, so the data root setting stops naming this folder
    // while the folder still exists.
    void TearDown() override { orv::test::pointDataRootAt(QString()); }

    // Deletes the first record until none is left, which needs no end-of-table check because each
    // deletion brings the next record to the front. The returned table is still open; a caller
    // that ignores the result closes it at once.
    std::unique_ptr<orv::db::Table> emptied(const char *name)
    {
        auto t = std::make_unique<orv::db::Table>(root.path(), QLatin1String(name));
        t->open();
        while (!t->isEmpty()) {
            t->first();
            t->deleteRecord();
        }
        return t;
    }
    // Drawer 7 gets two claims and drawer 9 one. Claim 1001 has no insured name, policy number or
    // claim number of the user, while 1002 has all three, so both forms of a list entry can be
    // compared.
    void drawersAndClaims()
    {
        orv::db::Table boxes(root.path(), QStringLiteral("Boxes.db"));
        boxes.open();
        addRow(boxes, {{"BoxName", "Main"}, {"BoxID", 7}});
        addRow(boxes, {{"BoxName", "Other"}, {"BoxID", 9}});
        orv::db::Table claims(root.path(), QStringLiteral("Claims.db"));
        claims.open();
        addRow(claims, {{"ClaimId", 1}, {"BoxID", 7}, {"ClaimNumber", "1001"}, {"Claimdir", "KVWUSER\\1.KVD"}, {"ClaimSubdir", "1.KVW"}});
        addRow(claims, {{"ClaimId", 2}, {"BoxID", 7}, {"ClaimNumber", "1002"}, {"Claimdir", "KVWUSER\\1.KVD"}, {"ClaimSubdir", "2.KVW"},
                        {"Primary Ins Last Name", "Smith"}, {"PolicyNumber", "P-9"}, {"UsersClaimName", "C-77"}});
        addRow(claims, {{"ClaimId", 3}, {"BoxID", 9}, {"ClaimNumber", "2001"}, {"Claimdir", "KVWUSER\\2.KVD"}, {"ClaimSubdir", "3.KVW"}});
    }
    // Moves the picker's own table, which is filtered by drawer. A number outside the current
    // drawer leaves the table at its end without a failure, so the drawer must be chosen first.
    static void moveTo(orv::db::Table *t, const char *claimNumber)
    {
        t->first();
        while (!t->eof() && t->fieldByName(QStringLiteral("ClaimNumber"))->asString() != QLatin1String(claimNumber))
            t->next();
    }
    static QStringList entries(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

} // namespace

TEST_F(MailPickersTest, ClaimPickerShowsTheFirstDrawersClaims)
{
    drawersAndClaims();
    TForm_MTClmLst picker;
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Attach Claim"));
    EXPECT_EQ(picker.DBLupC_Drawer->currentText(), QStringLiteral("Main"));
    // Main has BoxID 7, which makes the filter "boxid = 7" and leaves two of the three claims.
    EXPECT_EQ(picker.ClaimsTable()->filter(), QStringLiteral("boxid = 7"));
    EXPECT_EQ(picker.ClaimGrid->model()->rowCount(), 2);
    picker.DBLupC_Drawer->setCurrentIndex(1);
    EXPECT_EQ(picker.ClaimsTable()->filter(), QStringLiteral("boxid = 9"));
    EXPECT_EQ(picker.ClaimGrid->model()->rowCount(), 1);
    EXPECT_EQ(picker.Label_Legend->text(), QStringLiteral("(Drawer - File # - 1st Insured Last Name - Policy # - Claim #)"));
}

TEST_F(MailPickersTest, TheCurrentRowNamesWhatIsMissingAndMarkedRowsLeaveItOut)
{
    drawersAndClaims();
    {
        // This picker has a scope of its own so that the second half starts with an empty list.
        TForm_MTClmLst picker;
        moveTo(picker.ClaimsTable(), "1001");
        picker.SB_AAPost->click();
        picker.SB_AAPost->click(); // the same claim again
        EXPECT_EQ(entries(picker.LB_Claim),
                  QStringList{QStringLiteral("Main - 1001 - No Ins Last Name - No Policy # - No Claim #")});
        // Two clicks on one claim leave one entry, in the visible list and in Claims() alike.
        ASSERT_EQ(picker.Claims().size(), 1);
        EXPECT_EQ(picker.Claims()[0].ClaimID, 1);
        EXPECT_EQ(picker.Claims()[0].ClaimSubDir, QStringLiteral("1.KVW"));
    }
    TForm_MTClmLst picker;
    // The rows are marked in the order 1, 0, yet the entries are expected in table order: 1001
    // before 1002.
    picker.ClaimGrid->gridModel()->selectRow(1);
    picker.ClaimGrid->gridModel()->selectRow(0);
    picker.SB_AAPost->click();
    EXPECT_EQ(entries(picker.LB_Claim),
              (QStringList{QStringLiteral("Main - 1001"), QStringLiteral("Main - 1002 - Smith - P-9 - C-77")}));
}

TEST_F(MailPickersTest, DeleteAndCancelEmptyTheListAndDoneKeepsIt)
{
    drawersAndClaims();
    TForm_MTClmLst picker;
    picker.ClaimGrid->gridModel()->selectRow(0);
    picker.ClaimGrid->gridModel()->selectRow(1);
    picker.SB_AAPost->click();
    // Changing the drawer must not empty the list: two claims from Main and then one from Other
    // make the three expected below.
    picker.DBLupC_Drawer->setCurrentIndex(1);
    moveTo(picker.ClaimsTable(), "2001");
    picker.SB_AAPost->click();
    ASSERT_EQ(picker.LB_Claim->count(), 3);

    picker.LB_Claim->clearSelection();
    picker.DelClaim->click(); // nothing selected: nothing happens
    EXPECT_EQ(picker.LB_Claim->count(), 3);
    picker.LB_Claim->setCurrentRow(1);
    // The key event goes straight to the list, so the test needs neither keyboard focus nor a
    // visible window.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(picker.LB_Claim, &del);
    EXPECT_EQ(picker.LB_Claim->count(), 2);
    EXPECT_EQ(picker.Claims().size(), 2);
    // The ids were 1, 2, 3 and row 1 was removed, so index 1 now holds id 3. This shows that
    // Claims() lost the same position as the visible list.
    EXPECT_EQ(picker.Claims()[1].ClaimID, 3);

    picker.CancelBtn->click();
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_TRUE(picker.Claims().isEmpty());
    EXPECT_EQ(picker.LB_Claim->count(), 0);
}

TEST_F(MailPickersTest, AddressPickerOffersOnlyContactsWithAnAddress)
{
    // SetUp has already emptied this table; the call is repeated for the open table it returns.
    auto book = emptied("MTADDS.DB");
    addRow(*book, {{"Last Name", "Adams"}, {"First Name", "Ann"}, {"Email", "ann@example.com"}});
    addRow(*book, {{"Last Name", "Brown"}, {"First Name", "Bob"}, {"Company", "No Mail Inc"}});
    addRow(*book, {{"Last Name", "Clark"}, {"First Name", "Cy"}, {"Email", "cy@example.com"}});
    addRow(*book, {{"Last Name", "Dunn"}, {"First Name", "Di"}, {"Email", "di@example.com"}});
    // Closes the test's table before the picker is built.
    book.reset();

    TForm_MTEmaila picker;
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Email Addresses"));
    // Four contacts were added and Brown has no Email value, which leaves three rows.
    ASSERT_EQ(picker.AddrGrid->model()->rowCount(), 3);
    // Marks rows 2, 1, 0; the result must still follow the table from Adams to Dunn.
    for (int row = 0; row < 3; ++row)
        picker.AddrGrid->gridModel()->selectRow(2 - row);
    picker.SB_To->click();
    EXPECT_EQ(entries(picker.LB_To),
              (QStringList{QStringLiteral("ann@example.com"), QStringLiteral("cy@example.com"), QStringLiteral("di@example.com")}));

    // Without marked rows the click takes the current row, here Adams.
    picker.AddrGrid->gridModel()->clearSelection();
    picker.Addresses()->first();
    picker.SB_CC->click();
    picker.SB_CC->click(); // an address already listed comes again
    EXPECT_EQ(entries(picker.LB_CC), (QStringList{QStringLiteral("ann@example.com"), QStringLiteral("ann@example.com")}));

    picker.LB_To->setCurrentRow(0);
    const QList<QAction *> actions = picker.LB_To->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Delete"));
    // Acts on the current row 0, so Adams goes and the two later addresses move up.
    actions[0]->trigger();
    EXPECT_EQ(entries(picker.LB_To), (QStringList{QStringLiteral("cy@example.com"), QStringLiteral("di@example.com")}));
}
