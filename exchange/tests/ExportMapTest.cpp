/*
 * Drives the address export form against a temporary data root and checks its drawer tree, its
 * filter and the text file it writes. The tests add drawers and claims straight to the tables
 * before they build a form, because the tree is filled from those rows. The current user and
 * access level, both globals, decide which drawers and claims appear, and the ticked address nodes
 * decide what Button1 writes. Messages go to a recorder that also plays the user, so an answer
 * must be queued before the click that asks for it.
 */
#include "exchange/ExportMap.h"

#include "estimate/tests/EstimateTestTables.h"
#include "foundation/CurrentUser.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using orv::test::FieldValues;

// User 1 at level 5 is the starting point, with two drawers of their own and one that belongs to
// user 2. Tests change the user and level freely, since TearDown puts the saved values back.
class ExportMapTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root;
    orv::ScopedMessageRecorder messages;
    int savedUser = 0, savedLevel = 0;

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        // The data root is copied into the temporary folder before the program is pointed at it,
        // so the rows added here never reach another test's tables.
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
        savedUser = CurrentUserID;
        savedLevel = CurrentAccessLevel;
        CurrentUserID = 1;
        CurrentAccessLevel = 5;
        addDrawer({{"BoxID", 1}, {"BoxName", "Mine"}, {"UserID", 1}, {"DataPath", "1.KVD"}});
        addDrawer({{"BoxID", 2}, {"BoxName", "Theirs"}, {"UserID", 2}, {"DataPath", "2.KVD"}});
        addDrawer({{"BoxID", 3}, {"BoxName", "Spare"}, {"UserID", 1}, {"DataPath", "3.KVD"}});
    }

    void TearDown() override
    {
        CurrentUserID = savedUser;
        CurrentAccessLevel = savedLevel;
        orv::test::pointDataRootAt(QString());
    }

    void addDrawer(FieldValues values)
    {
        orv::db::Table t(root, QStringLiteral("Boxes.db"));
        t.open();
        orv::test::appendRow(t, values);
    }
    void addClaim(FieldValues values)
    {
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        orv::test::appendRow(t, values);
    }

    // The claim with an insured whose addresses are all given.
    void addFullClaim(int id, int box, int user)
    {
        // Some values are awkward on purpose: the loss street has a line break and the claimant's
        // name and street hold double quotes. The tests below rely on these to check how an
        // address is joined onto one line and how quotes are escaped.
        addClaim({{"ClaimId", id},
                  {"BoxID", box},
                  {"UserID", user},
                  {"UsersClaimName", QStringLiteral("F-%1").arg(id)},
                  {"Primary Ins First Name", "Ann"},
                  {"Primary Ins Initial", "B"},
                  {"Primary Ins Last Name", "Cole"},
                  {"LStreet", "1 Loss St\r\nUnit 4"},
                  {"LCity", "Dover"},
                  {"LState", "DE"},
                  {"LZip", "19901"},
                  {"Primary Ins Street", "9 Home Rd"},
                  {"Primary Ins City", "Camden"},
                  {"Primary Ins State", "DE"},
                  {"Primary Ins Zip", "19934"},
                  {"Primary Ins Home Phone", "(302)555-0101"},
                  {"Claimant_Last_Name", "O\"Neil"},
                  {"Claimant_First_Name", "Pat"},
                  {"Claimant_Street", "5 \"Old\" Mill"},
                  {"Claimant_City", "Smyrna"},
                  {"Claimant_State", "DE"},
                  {"Claimant_Zip", "19977"},
                  {"Claimant_Home_Phone", "(302)555-0199"}});
    }

    static QStringList topTexts(QTreeWidget *tree)
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts << tree->topLevelItem(i)->text(0);
        return texts;
    }

    // The drawer and claim are positions in the tree, not ids, and the node text must match
    // exactly, colon included. A label that is not found gives a null pointer, which the callers
    // dereference at once.
    static QTreeWidgetItem *address(QTreeWidget *tree, int drawer, int claim, const char *node)
    {
        QTreeWidgetItem *c = tree->topLevelItem(drawer)->child(claim);
        for (int i = 0; i < c->childCount(); ++i)
            if (c->child(i)->text(0) == QLatin1String(node))
                return c->child(i);
        return nullptr;
    }
};

TEST_F(ExportMapTest, TheTreeShowsTheUsersDrawersOrEveryDrawerAtLevelTen)
{
    // Claims 12 and 13 sit in boxes that have no row in Boxes.db: -200 is shown as INBOX and -400
    // as Trash. These two appear only when they hold a claim the user may see, so user 1 gets
    // INBOX from claim 12 but no Trash, as claim 13 is user 2's.
    addFullClaim(10, 1, 1);
    addFullClaim(11, 2, 2);
    addFullClaim(12, -200, 1);
    addFullClaim(13, -400, 2);
    {
        TForm_ExportMap form(nullptr);
        form.show();
        EXPECT_EQ(topTexts(form.Tree), (QStringList{QStringLiteral("Drawer : Mine"), QStringLiteral("Drawer : Spare  [No Claims]"),
                                                    QStringLiteral("Drawer : INBOX")}));
        // The pick list offers Mine and Spare but not INBOX, and stays disabled while all drawers
        // are shown.
        EXPECT_EQ(form.CBDrawerNames->count(), 2);
        EXPECT_FALSE(form.CBDrawerNames->isEnabled());
        QTreeWidgetItem *claim = form.Tree->topLevelItem(0)->child(0);
        EXPECT_EQ(claim->text(0), QStringLiteral("Our File #:  F-10"));
        QStringList nodes;
        for (int i = 0; i < claim->childCount(); ++i)
            nodes << claim->child(i)->text(0);
        EXPECT_EQ(nodes, (QStringList{QStringLiteral("Loss Address:"), QStringLiteral("Insured Home Address:"),
                                      QStringLiteral("Claimant:")}));
        EXPECT_EQ(claim->child(0)->text(1), QStringLiteral("Cole, Ann B.  1 Loss St, Unit 4, Dover, DE 19901"));
    }
    CurrentAccessLevel = 10;
    TForm_ExportMap form(nullptr);
    form.show();
    EXPECT_EQ(topTexts(form.Tree),
              (QStringList{QStringLiteral("Drawer : Mine"), QStringLiteral("Drawer : Spare  [No Claims]"), QStringLiteral("Drawer : Theirs"),
                           QStringLiteral("Drawer : Trash"), QStringLiteral("Drawer : INBOX")}));
}

TEST_F(ExportMapTest, TheFilterLineHasNoBlankBeforeAnd)
{
    orv::db::Table t(root, QStringLiteral("Claims.db"));
    t.open();
    struct Case {
        int level, box;
        const char *filter;
    };
    // Below level 10 the user is part of the filter, and a box of -500 adds no box condition.
    // Level 5 with box 3 gives both parts, level 10 with box 3 the box alone, and level 10 with
    // -500 nothing.
    for (const Case c : {Case{5, 3, "(UserID =1)and (BoxID =3)"}, Case{5, -500, "(UserID =1)"}, Case{10, 3, "(BoxID =3)"},
                         Case{10, -500, ""}}) {
        CurrentAccessLevel = c.level;
        TForm_ExportMap::SetUserDrawerFilter(&t, c.box);
        EXPECT_EQ(t.filter(), QLatin1String(c.filter));
        // An empty filter text must also leave filtering switched off.
        EXPECT_EQ(t.filtered(), *c.filter != 0);
    }
}

TEST_F(ExportMapTest, TickedAddressesAreWrittenOneLineEachWithTheInsuredsName)
{
    addFullClaim(10, 1, 1);
    TForm_ExportMap form(nullptr);
    form.show();
    // The insured's home address is left unticked, so two lines are expected from a claim with
    // three address nodes.
    address(form.Tree, 0, 0, "Loss Address:")->setCheckState(0, Qt::Checked);
    address(form.Tree, 0, 0, "Claimant:")->setCheckState(0, Qt::Checked);
    const QString file = dir.file(QStringLiteral("map.csv"));
    form.FE_ExportFileEdit->setText(file);
    form.Button1->click();
    // The extension typed was csv; the form replaces it with txt and shows the new name in the
    // edit.
    const QString written = dir.file(QStringLiteral("map.txt"));
    EXPECT_EQ(form.FE_ExportFileEdit->text(), written);
    EXPECT_EQ(messages->texts().value(0), QStringLiteral("Export Complete"));
    // The columns are name with file number, street, city, state, zip and phone. The claimant's
    // line still opens with the insured's name, the loss address has an empty phone, and 5 "Old"
    // Mill is written with each inner quote doubled.
    EXPECT_EQ(orv::test::readFile(written),
              QByteArray("\"Ann B. Cole - F-10\", \"1 Loss St, Unit 4\", \"Dover\", \"DE\", \"19901\", \"\"\r\n"
                         "\"Ann B. Cole - F-10\", \"5 \"\"Old\"\" Mill\", \"Smyrna\", \"DE\", \"19977\", \"(302)555-0199\"\r\n"));
}

TEST_F(ExportMapTest, EmptyAndOneNodeTreesAndAMissingName)
{
    {
        TForm_ExportMap form(nullptr);
        form.show();
        form.Button1->click();
        EXPECT_EQ(messages->texts().value(0), QStringLiteral("Please enter a valid file name"));
    }
    // One drawer of no claims: one node, nothing written.
    CurrentUserID = 2;
    {
        TForm_ExportMap form(nullptr);
        form.show();
        ASSERT_EQ(form.Tree->topLevelItemCount(), 1);
        form.FE_ExportFileEdit->setText(dir.file(QStringLiteral("one.txt")));
        form.Button1->click();
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("one.txt"))));
    }
    // No drawer at all: an empty file.
    CurrentUserID = 9;
    // User 9 owns no drawer, and here the result differs from the one-node tree: the file is
    // created, with a size of 0.
    TForm_ExportMap form(nullptr);
    form.show();
    ASSERT_EQ(form.Tree->topLevelItemCount(), 0);
    form.FE_ExportFileEdit->setText(dir.file(QStringLiteral("none.TXT")));
    form.Button1->click();
    // The capital TXT is left as typed, so the extension is compared without regard to case.
    EXPECT_EQ(form.FE_ExportFileEdit->text(), dir.file(QStringLiteral("none.TXT")));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("none.TXT"))));
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("none.TXT"))).size(), 0);
}

TEST_F(ExportMapTest, DrawerChangesWarnAndCancelKeepsTheTree)
{
    addFullClaim(10, 1, 1);
    TForm_ExportMap form(nullptr);
    form.show();
    // Cancel must leave all as it was: both drawers still in the tree and the pick list still
    // disabled.
    messages->pushAnswer(orv::mrCancel);
    form.RBSelectDrawer->click();
    EXPECT_EQ(messages->texts().value(0),
              QStringLiteral("A new drawer has been selected!\r\nAll claim information that is selected to export will be discarded!"));
    EXPECT_EQ(form.Tree->topLevelItemCount(), 2);
    EXPECT_FALSE(form.CBDrawerNames->isEnabled());

    messages->pushAnswer(orv::mrOk);
    form.CBDrawerNames->setCurrentIndex(1);
    // The handler is called directly, as if the user had picked the entry. Index 1 is Spare, so
    // the tree shrinks from two drawers to that one.
    form.CBDrawerNamesChange(1);
    EXPECT_EQ(topTexts(form.Tree), QStringList{QStringLiteral("Drawer : Spare  [No Claims]")});

    messages->pushAnswer(orv::mrOk);
    form.RBAllDrawers->click();
    // The recorder still holds the earlier warnings, so the newest one is read from the end of the
    // list.
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("All drawers has been selected!\r\n")));
    EXPECT_EQ(form.Tree->topLevelItemCount(), 2);
    // Going back to all drawers also resets the pick list to its first entry and disables it.
    EXPECT_EQ(form.CBDrawerNames->currentIndex(), 0);
    EXPECT_FALSE(form.CBDrawerNames->isEnabled());
}

} // namespace
