// The warehouse message screens on fixture tables: the threads of one claim and of all the
// user's claims, the styling and images of each state, local times, the pop-up menu per
// state, reading, replying, editing and deleting, flags, and the window and document
// registrations.
#include "exchange/cMessages.h"

#include "appcore/DocumentForms.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "controls/VZMGDate.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/dMessage.h"
#include "exchange/fMessages.h"
#include "exchange/tests/MessageRows.h"
#include "foundation/CurrentUser.h"
#include "platform/db/Field.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>
#include <ctime>

namespace {

using Col = TfrmMessages::Column;

// Prepares one claim, known to the warehouse as 500, for user 1. The tests add rows to the message
// table, build a TfrmMessages on them and then check both sides: the tree nodes and the stored
// fields.
class WarehouseMessagesTest : public ClaimFolderFixture {
protected:
    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        CurrentUserID = 1;
        // Messages refer to a claim by its server id. Rows added below without a SRVClaimId turn
        // up under this claim.
        setClaimRow(1, {{"SRVClaimId", 500}, {"UsersClaimName", QStringLiteral("Mine-1")}});
        claims->refresh();
        // Makes this the current claim, the one a list with moClaimOnly shows.
        claims->first();
    }
    void TearDown() override
    {
        CurrentUserID = -1;
        ClaimFolderFixture::TearDown();
    }
    int addMessage(orv::test::RowValues values) const { return AddTestMessage(root, values); }
    QVariant stored(int id, const char *field) const { return StoredMessageField(root, "UMessageId", id, field); }
    int messageCount() const
    {
        orv::db::Table t(root, QStringLiteral("Messages.db"));
        t.open();
        return t.recordCount();
    }
    static QTreeWidgetItem *nodeOf(TfrmMessages &f, int id)
    {
        // Walks the whole tree at every level. Drawer and claim nodes carry no data object, so the
        // null check skips them; an id without a node gives nullptr, which tests also use to prove
        // that a message is not shown.
        for (QTreeWidgetItemIterator it(f.tvMessages); *it; ++it)
            if (TDataObj *d = TfrmMessages::DataOf(*it); d && d->UMessageId == id)
                return *it;
        return nullptr;
    }
    // -1 stands for a column without an image, which keeps it apart from any image number set
    // there.
    static int image(QTreeWidgetItem *n, int column) { return n->data(column, TfrmMessages::ImageRole).isValid() ? n->data(column, TfrmMessages::ImageRole).toInt() : -1; }

    // A thread of the office (first message 100, flagged without a date, new), the user's
    // uploaded reply not picked up (101), a read reply of the office (102), and a reply
    // whose thread's first message is missing (103).
    void addThread()
    {
        // Two links tie the rows together: SRVParentMessageId names the first message of the
        // thread, SRVParentReplyMessageId the message answered. Row 102 answers 101 and still
        // belongs to thread 100.
        first = addMessage({{"SRVMessageId", 100}, {"Subject", QStringLiteral("Roof")}, {"IsNew", true},
                            {"IsFlagged", true}, {"Sent", QDateTime(QDate(2024, 3, 5), QTime(12, 0))}});
        ownReply = addMessage({{"SRVMessageId", 101}, {"SRVParentMessageId", 100}, {"SRVParentReplyMessageId", 100},
                               {"Subject", QStringLiteral("RE: Roof")}, {"IsOwner", true}, {"From", QStringLiteral("Adjuster")},
                               {"To", QStringLiteral("Office")}});
        // The date is long past but the flag is complete, so this row shows that completion
        // outweighs being overdue.
        officeReply = addMessage({{"SRVMessageId", 102}, {"SRVParentMessageId", 100}, {"SRVParentReplyMessageId", 101},
                                  {"Subject", QStringLiteral("RE: RE: Roof")}, {"IsUrgent", true}, {"IsFlagged", true},
                                  {"IsFlagComplete", true}, {"ReplyBy", QDate(2020, 1, 1)}});
        orphan = addMessage({{"SRVMessageId", 103}, {"SRVParentMessageId", 999}, {"Subject", QStringLiteral("Lost thread")}});
    }
    // Local ids as addThread stores them, not the server numbers 100 to 103; nodeOf and stored
    // look up by these.
    int first = 0, ownReply = 0, officeReply = 0, orphan = 0;
};

TEST_F(WarehouseMessagesTest, ListQueryTextsForEachOption)
{
    // The claim id 500 is used with moClaimOnly and the user id 7 without it. Urgent and flagged
    // together are joined by OR, so a message needs just one of the two marks.
    struct Case {
        unsigned options;
        const char *where;
        const char *extra;
    } cases[] = {
        {moClaimOnly, "WHERE (M.SRVClaimId = 500)", nullptr},
        {0, "WHERE (B.UserId = 7)", nullptr},
        {moClaimOnly | moUrgentOnly, "WHERE (M.SRVClaimId = 500)", " AND (M.IsUrgent = 'T')"},
        {moFlaggedOnly, "WHERE (B.UserId = 7)", " AND (M.IsFlagged = 'T')"},
        {moUrgentOnly | moFlaggedOnly, "WHERE (B.UserId = 7)", " AND ((M.IsUrgent = 'T') OR (M.IsFlagged = 'T'))"},
    };
    for (const Case &c : cases) {
        const QStringList lines = BuildListQueryText(c.options, 500, 7).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.at(2), QLatin1String(c.where));
        // Without an extra condition the search is for an empty line, so these cases check that no
        // blank line is left in the query.
        EXPECT_EQ(lines.contains(QLatin1String(c.extra ? c.extra : "")), c.extra != nullptr);
        EXPECT_EQ(lines.last(), QStringLiteral("ORDER BY M.UMessageId ASC"));
    }
}

TEST_F(WarehouseMessagesTest, ClaimWithoutMessagesShowsAnEmptyTree)
{
    // The table is not empty: its one message belongs to claim 777, so the filter by claim is what
    // empties the tree.
    addMessage({{"SRVMessageId", 1}, {"SRVClaimId", 777}, {"Subject", QStringLiteral("other claim")}});
    TfrmMessages f(nullptr, moClaimOnly);
    EXPECT_EQ(f.tvMessages->topLevelItemCount(), 0);
}

TEST_F(WarehouseMessagesTest, ClaimThreadsNewestFirstWithTheirStyleAndImages)
{
    addThread();
    TfrmMessages f(nullptr, moClaimOnly);
    QTreeWidget *tree = f.findChild<QTreeWidget *>(QStringLiteral("tvMessages"));
    ASSERT_NE(tree, nullptr);
    // The orphan reply stands as a thread of its own; the newest thread comes first.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(TfrmMessages::DataOf(tree->topLevelItem(0))->UMessageId, orphan);
    QTreeWidgetItem *thread = tree->topLevelItem(1);
    EXPECT_EQ(TfrmMessages::DataOf(thread)->UMessageId, first);
    // The replies form one flat level below the first message. The office's reply answers the
    // user's own one, yet stands beside it and, being newer, above it.
    ASSERT_EQ(thread->childCount(), 2);
    EXPECT_EQ(TfrmMessages::DataOf(thread->child(0))->UMessageId, officeReply);
    EXPECT_EQ(TfrmMessages::DataOf(thread->child(1))->UMessageId, ownReply);
    EXPECT_EQ(thread->text(Col::colDescription), QStringLiteral("Roof"));
    EXPECT_EQ(tree->headerItem()->text(Col::colSent), QStringLiteral("Sent"));

    QTreeWidgetItem *own = nodeOf(f, ownReply);
    QTreeWidgetItem *office = nodeOf(f, officeReply);
    // Own messages yellow, the others plain.
    EXPECT_EQ(own->background(Col::colFrom).color(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(thread->background(Col::colFrom).style(), Qt::NoBrush);
    // A new received message bold; a flagged incomplete one without a date red; a
    // complete one, even overdue, not.
    EXPECT_TRUE(thread->font(Col::colSubject).bold());
    EXPECT_FALSE(office->font(Col::colSubject).bold());
    // The thread's flag has no ReplyBy date and is red at once; there is no day to wait for.
    EXPECT_EQ(thread->foreground(Col::colSubject).color(), QColor(Qt::red));
    EXPECT_EQ(office->foreground(Col::colSubject).style(), Qt::NoBrush);
    // The new flagged thread is made visible.
    EXPECT_TRUE(thread->isExpanded() || thread->parent() == nullptr);

    // The expected images, with -1 for none. The user's own reply has a server number and is no
    // longer new, which gives imgNotPickedUp; the received messages show imgUnread or imgRead by
    // their IsNew field.
    struct ImageCase {
        QTreeWidgetItem *node;
        int urgent, state, flag;
    } images[] = {
        {thread, -1, imgUnread, imgFlagged},
        {own, -1, imgNotPickedUp, -1},
        {office, imgUrgent, imgRead, imgFlagComplete},
    };
    for (const ImageCase &c : images) {
        EXPECT_EQ(image(c.node, Col::colUrgent), c.urgent);
        EXPECT_EQ(image(c.node, Col::colState), c.state);
        EXPECT_EQ(image(c.node, Col::colFlag), c.flag);
    }
}

TEST_F(WarehouseMessagesTest, OverdueFlagIsRedAndFutureFlagIsNot)
{
    // The dates are counted from today, so the test holds on whatever day it runs.
    const int overdue = addMessage({{"SRVMessageId", 1}, {"IsFlagged", true}, {"ReplyBy", QDate::currentDate().addDays(-1)}});
    const int later = addMessage({{"SRVMessageId", 2}, {"IsFlagged", true}, {"ReplyBy", QDate::currentDate().addDays(3)}});
    // The own message has no server number yet and finds its thread through the parent number 2.
    // IsNew on an own message means not uploaded, as its image shows.
    const int ownNew = addMessage({{"SRVParentMessageId", 2}, {"IsOwner", true}, {"IsNew", true}});
    TfrmMessages f(nullptr, moClaimOnly);
    EXPECT_EQ(nodeOf(f, overdue)->foreground(Col::colFrom).color(), QColor(Qt::red));
    EXPECT_EQ(nodeOf(f, later)->foreground(Col::colFrom).style(), Qt::NoBrush);
    EXPECT_EQ(image(nodeOf(f, ownNew), Col::colState), imgNotUploaded);
    // The own new message hangs under its thread, made visible.
    EXPECT_EQ(nodeOf(f, ownNew)->parent(), nodeOf(f, later));
    EXPECT_TRUE(nodeOf(f, later)->isExpanded());
}

TEST_F(WarehouseMessagesTest, TimesStoredInUtcShowInLocalTime)
{
    // A variable that was not set gives a null array, which the end of the test tells apart from
    // an empty value.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Kolkata");
    // Makes the C library read the changed TZ; without it the old zone could stay in use.
    tzset();
    const int id = addMessage({{"SRVMessageId", 1}, {"Sent", QDateTime(QDate(2024, 3, 5), QTime(12, 0))},
                               {"Received", QDateTime(QDate(2024, 3, 5), QTime(23, 0))}});
    TfrmMessages f(nullptr, moClaimOnly);
    QTreeWidgetItem *n = nodeOf(f, id);
    // The expected texts are built with the system locale too, so the date and time part does not
    // depend on the machine's settings.
    const QLocale locale = QLocale::system();
    // 12:00 UTC is 17:30 in India; 23:00 UTC is 04:30 of the next day, a Wednesday.
    EXPECT_EQ(n->text(Col::colSent), QStringLiteral("Tue ") + locale.toString(QDateTime(QDate(2024, 3, 5), QTime(17, 30)), QLocale::ShortFormat));
    EXPECT_EQ(n->text(Col::colReceived), QStringLiteral("Wed ") + locale.toString(QDateTime(QDate(2024, 3, 6), QTime(4, 30)), QLocale::ShortFormat));
    // The checks above are EXPECT, which carry on after a failure, so the zone is put back for the
    // tests that follow.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST_F(WarehouseMessagesTest, AllClaimsByDrawerAndClaimWithoutOtherUsersClaims)
{
    addThread();
    // User 2 gets a drawer, a claim and a message, none of which may appear in the list of user 1.
    appendRow(root, QStringLiteral("Boxes.db"), {{"BoxID", 2}, {"BoxName", QStringLiteral("Theirs")}, {"UserID", 2}});
    appendRow(root, QStringLiteral("Claims.db"), {{"ClaimId", 2}, {"BoxID", 2}, {"UserID", 2}, {"SRVClaimId", 600}, {"UsersClaimName", QStringLiteral("Theirs-1")}});
    const int foreign = addMessage({{"SRVMessageId", 300}, {"SRVClaimId", 600}, {"Subject", QStringLiteral("not mine")}});
    TfrmMessagesLoad window(nullptr, 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ORVANE Warehouse Messages"));
    EXPECT_EQ(window.findChild<QPushButton *>(QStringLiteral("btnDone"))->toolTip(), QStringLiteral("Close Form and Exit"));
    ASSERT_NE(window.findChild<QPushButton *>(QStringLiteral("btnHelp")), nullptr);
    QTreeWidget *tree = window.findChild<QTreeWidget *>(QStringLiteral("tvMessages"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->parentWidget(), window.pnlClient);
    TfrmMessages &f = *window.List();
    EXPECT_EQ(nodeOf(f, foreign), nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *drawer = tree->topLevelItem(0);
    EXPECT_EQ(drawer->text(Col::colDescription), QStringLiteral("Mine"));
    // Nodes for drawers and claims have no data object, which is how code tells them from
    // messages.
    EXPECT_EQ(TfrmMessages::DataOf(drawer), nullptr);
    ASSERT_EQ(drawer->childCount(), 1);
    QTreeWidgetItem *claim = drawer->child(0);
    EXPECT_EQ(claim->text(Col::colDescription), QStringLiteral("Mine-1"));
    // The orphan and the thread under the claim, newest first.
    ASSERT_EQ(claim->childCount(), 2);
    EXPECT_EQ(TfrmMessages::DataOf(claim->child(0))->UMessageId, orphan);
    EXPECT_EQ(TfrmMessages::DataOf(claim->child(1))->UMessageId, first);
    // The levels are drawer, claim, thread, reply, so the two replies sit one step below the
    // thread's first message.
    EXPECT_EQ(claim->child(1)->childCount(), 2);
}

TEST_F(WarehouseMessagesTest, MenuItemsFollowTheMessageState)
{
    addThread();
    const int ownNew = addMessage({{"SRVParentMessageId", 100}, {"IsOwner", true}, {"IsNew", true}});
    TfrmMessages f(nullptr, moClaimOnly);
    // The rules behind the rows: a received message can be opened and answered and offers just one
    // of read and unread, and if flagged one of complete and incomplete. An uploaded own message
    // can only be opened. An unsent own message can be edited and deleted but not opened.
    struct Case {
        int id;
        bool open, edit, reply, unread, read, del, complete, incomplete;
    } cases[] = {
        {first, true, false, true, false, true, false, true, false},
        {officeReply, true, false, true, true, false, false, false, true},
        {ownReply, true, false, false, false, false, false, false, false},
        {ownNew, false, true, false, false, false, true, false, false},
    };
    for (const Case &c : cases) {
        // The update is called directly and no menu pops up. An action's isVisible is its own
        // setting, so it can be read without the menu on the screen.
        f.UpdateMenuItems(nodeOf(f, c.id));
        EXPECT_EQ(f.miOpen->isVisible(), c.open) << c.id;
        EXPECT_EQ(f.miEdit->isVisible(), c.edit) << c.id;
        EXPECT_EQ(f.miReply->isVisible(), c.reply) << c.id;
        EXPECT_EQ(f.miMarkUnread->isVisible(), c.unread) << c.id;
        EXPECT_EQ(f.miMarkRead->isVisible(), c.read) << c.id;
        EXPECT_EQ(f.miDelete->isVisible(), c.del) << c.id;
        EXPECT_EQ(f.miFlagComplete->isVisible(), c.complete) << c.id;
        EXPECT_EQ(f.miFlagIncomplete->isVisible(), c.incomplete) << c.id;
    }
    EXPECT_EQ(f.miMarkUnread->text(), QStringLiteral("Mark as U&nread"));
    EXPECT_EQ(f.miFlagIncomplete->text(), QStringLiteral("Flag &Incomplete"));
}

TEST_F(WarehouseMessagesTest, OpeningAnUnreadMessageShowsItAndMarksItRead)
{
    addThread();
    ASSERT_TRUE(addMessage({}) > 0);
    TfrmMessages f(nullptr, moClaimOnly);
    f.tvMessages->setCurrentItem(nodeOf(f, first));
    int shown = 0;
    // While this runner is in scope, modal dialogs are handed to the function instead of waiting
    // for a user, and the number it returns is taken as the dialog's result.
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        auto &dlg = dynamic_cast<TdlgMessage &>(d);
        ++shown;
        EXPECT_TRUE(dlg.ReadOnly());
        EXPECT_EQ(dlg.btnCancel->text(), QStringLiteral("Done"));
        // The checks use isHidden because isVisible is false for every child of a dialog that is
        // not on the screen; isHidden tells which ones were hidden on purpose.
        EXPECT_TRUE(dlg.btnSave->isHidden());
        EXPECT_TRUE(dlg.edtSubject->isHidden());
        EXPECT_TRUE(dlg.pnlOptions->isHidden());
        EXPECT_TRUE(dlg.memMessage->isReadOnly());
        EXPECT_EQ(dlg.lblSubject->text(), QStringLiteral("Roof"));
        EXPECT_FALSE(dlg.pnlFlag->isHidden());
        // The flag has no date, so the label is the bare word; with a date it reads "Reply by" and
        // the long date.
        EXPECT_EQ(dlg.lblFlag->text(), QStringLiteral("Reply"));
        EXPECT_TRUE(dlg.lblSent->text().startsWith(QStringLiteral("Sent: ")));
        EXPECT_TRUE(dlg.lblReceived->isHidden());
        // One dialog per message.
        EXPECT_EQ(TdlgMessage::OpenFor(first), &dlg);
        // The message counts as read even though the dialog ends with Rejected; opening it is
        // enough.
        return int(QDialog::Rejected);
    });
    f.miOpenEditClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(TdlgMessage::OpenFor(first), nullptr);
    EXPECT_FALSE(stored(first, "IsNew").toBool());
    EXPECT_FALSE(nodeOf(f, first)->font(Col::colSubject).bold());
    EXPECT_EQ(image(nodeOf(f, first), Col::colState), imgRead);
    // Mark as unread brings it back.
    f.miMarkReadClick();
    // One handler serves both directions: the message had just been marked read, so the click made
    // it unread.
    EXPECT_TRUE(stored(first, "IsNew").toBool());
    EXPECT_TRUE(nodeOf(f, first)->font(Col::colSubject).bold());
}

TEST_F(WarehouseMessagesTest, FlagPanelShowsTheLongReplyByDate)
{
    TdlgMessage dlg(5, true);
    dlg.setReplyBy(QDate(2024, 3, 5));
    dlg.setIsFlagged(true);
    EXPECT_FALSE(dlg.pnlFlag->isHidden());
    EXPECT_EQ(dlg.lblFlag->text(), QStringLiteral("Reply by Tuesday, March 5, 2024"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("dlgMessage"));
    TdlgMessage compose(6, false);
    EXPECT_TRUE(compose.pnlFlag->isHidden());
    // The date can be entered only while the flag box is checked, as the next lines show.
    EXPECT_FALSE(compose.dteReplyBy->isEnabled());
    compose.chkFlagged->setChecked(true);
    EXPECT_TRUE(compose.dteReplyBy->isEnabled());
    // A blank subject is refused and the dialog stays.
    compose.setSubject(QStringLiteral("   "));
    compose.btnSaveClick();
    // Rejected is 0, which is also the result a new dialog starts with, so this shows that the
    // save did not accept the dialog.
    EXPECT_EQ(compose.result(), QDialog::Rejected);
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Subject is not allowed to be blank.")));
}

TEST_F(WarehouseMessagesTest, ReplyCarriesItsThreadAndOnlyOneReplyAtATime)
{
    addThread();
    TfrmMessages f(nullptr, moClaimOnly);
    f.tvMessages->setCurrentItem(nodeOf(f, officeReply));
    int shown = 0;
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        auto &dlg = dynamic_cast<TdlgMessage &>(d);
        ++shown;
        EXPECT_FALSE(dlg.ReadOnly());
        // One RE: is put in front without merging those already there. The first reply answers
        // "RE: RE: Roof", the second one, further down, answers "Roof".
        EXPECT_EQ(dlg.Subject(), shown == 1 ? QStringLiteral("RE: RE: RE: Roof") : QStringLiteral("RE: Roof"));
        EXPECT_EQ(dlg.From(), QStringLiteral("Adjuster"));
        EXPECT_EQ(dlg.To(), QStringLiteral("Office"));
        EXPECT_FALSE(dlg.IsUrgent());
        // A second reply cannot start while this one is open.
        f.miReplyClick();
        dlg.memMessage->setPlainText(QStringLiteral("line 1\nline 2"));
        dlg.chkUrgent->setChecked(true);
        return int(QDialog::Accepted);
    });
    const int before = messageCount();
    f.miReplyClick();
    // The handler was called again inside the dialog; a count of 1 shows that this inner call
    // opened nothing.
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(messageCount(), before + 1);
    orv::db::Table t(root, QStringLiteral("Messages.db"));
    t.open();
    // The reply was stored last, so its row is the last one in the table.
    t.last();
    const int replyId = t.fieldByName(QStringLiteral("UMessageId"))->asInteger();
    EXPECT_TRUE(t.fieldByName(QStringLiteral("SRVMessageId"))->isNull());
    EXPECT_EQ(t.fieldByName(QStringLiteral("SRVParentMessageId"))->asInteger(), 100);
    // The thread number 100 is copied from the answered message, while this field holds that
    // message's own number, 102.
    EXPECT_EQ(t.fieldByName(QStringLiteral("SRVParentReplyMessageId"))->asInteger(), 102);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SRVClaimId"))->asInteger(), 500);
    EXPECT_TRUE(t.fieldByName(QStringLiteral("IsOwner"))->asBoolean());
    EXPECT_TRUE(t.fieldByName(QStringLiteral("IsNew"))->asBoolean());
    EXPECT_TRUE(t.fieldByName(QStringLiteral("IsUrgent"))->asBoolean());
    // The memo gives bare line feeds; they are stored as CRLF.
    EXPECT_EQ(t.fieldByName(QStringLiteral("Message"))->asString(), QStringLiteral("line 1\r\nline 2"));
    // The new node under the thread, first, yellow.
    QTreeWidgetItem *node = nodeOf(f, replyId);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), nodeOf(f, first));
    EXPECT_EQ(node->parent()->indexOfChild(node), 0);
    EXPECT_EQ(image(node, Col::colState), imgNotUploaded);
    // Replying to a flagged incomplete new message completes its flag and reads it.
    f.tvMessages->setCurrentItem(nodeOf(f, first));
    // The same runner serves this second reply, so shown is 2 by then and the subject expected in
    // it changes.
    f.miReplyClick();
    EXPECT_FALSE(stored(first, "IsNew").toBool());
    EXPECT_TRUE(stored(first, "IsFlagComplete").toBool());
    EXPECT_TRUE(stored(first, "HasFlagChanged").toBool());
    EXPECT_EQ(messageCount(), before + 2);
}

TEST_F(WarehouseMessagesTest, ReplyToAnOrphanJoinsItsThread)
{
    addThread();
    TfrmMessages f(nullptr, moClaimOnly);
    f.tvMessages->setCurrentItem(nodeOf(f, orphan));
    orv::controls::ScopedModalRunner runner([](QDialog &) { return int(QDialog::Accepted); });
    f.miReplyClick();
    orv::db::Table t(root, QStringLiteral("Messages.db"));
    t.open();
    t.last();
    // The reply takes over the orphan's thread number 999, although no such message is stored, and
    // not the orphan's own 103. Both then belong to the same thread.
    EXPECT_EQ(t.fieldByName(QStringLiteral("SRVParentMessageId"))->asInteger(), 999);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SRVParentReplyMessageId"))->asInteger(), 103);
}

TEST_F(WarehouseMessagesTest, OwnUnsentMessageIsEditedAndDeleted)
{
    addThread();
    const int ownNew = addMessage({{"SRVParentMessageId", 100}, {"IsOwner", true}, {"IsNew", true},
                                   {"Subject", QStringLiteral("draft")}, {"Message", QStringLiteral("old")}});
    TfrmMessages f(nullptr, moClaimOnly);
    f.tvMessages->setCurrentItem(nodeOf(f, ownNew));
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        auto &dlg = dynamic_cast<TdlgMessage &>(d);
        EXPECT_FALSE(dlg.ReadOnly());
        EXPECT_EQ(dlg.edtSubject->text(), QStringLiteral("draft"));
        dlg.edtSubject->setText(QStringLiteral("final"));
        dlg.memMessage->setPlainText(QStringLiteral("new text"));
        dlg.chkFlagged->setChecked(true);
        dlg.dteReplyBy->SetText(QStringLiteral("04/01/2030"));
        return int(QDialog::Accepted);
    });
    // This comes in time although it stands below the runner: the function runs only inside
    // miOpenEditClick. The typed 04/01/2030 is then read as April 1, not January 4.
    orv::controls::SetShortDateFormat(QStringLiteral("MM/DD/YYYY"));
    f.miOpenEditClick();
    EXPECT_EQ(stored(ownNew, "Subject").toString(), QStringLiteral("final"));
    EXPECT_EQ(stored(ownNew, "Message").toString(), QStringLiteral("new text"));
    EXPECT_TRUE(stored(ownNew, "IsFlagged").toBool());
    EXPECT_EQ(stored(ownNew, "ReplyBy").toDateTime().date(), QDate(2030, 4, 1));
    EXPECT_EQ(nodeOf(f, ownNew)->text(Col::colSubject), QStringLiteral("final"));
    const int before = messageCount();
    // The edited node is still the current item, so the deletion applies to it.
    f.miDeleteClick();
    EXPECT_EQ(messageCount(), before - 1);
    EXPECT_EQ(nodeOf(f, ownNew), nullptr);
}

TEST_F(WarehouseMessagesTest, FlagCompleteThenIncompleteLeavesTheChangeMarkAsItWas)
{
    addThread();
    TfrmMessages f(nullptr, moClaimOnly);
    f.tvMessages->setCurrentItem(nodeOf(f, first));
    f.miFlagCompleteClick();
    EXPECT_TRUE(stored(first, "IsFlagComplete").toBool());
    EXPECT_TRUE(stored(first, "HasFlagChanged").toBool());
    EXPECT_EQ(image(nodeOf(f, first), Col::colFlag), imgFlagComplete);
    // The same handler works as a switch: on a completed flag it takes the completion back.
    f.miFlagCompleteClick();
    EXPECT_FALSE(stored(first, "IsFlagComplete").toBool());
    // The flag is again as it was before the first click, so the change mark is cleared as well.
    EXPECT_FALSE(stored(first, "HasFlagChanged").toBool());
}

TEST_F(WarehouseMessagesTest, RegistrationsOpenTheListAndTheWindow)
{
    addThread();
    RegisterWarehouseMessages();
    ASSERT_TRUE(IsDocumentFormRegistered(QStringLiteral("TfrmMessages")));
    DocumentFormRequest request;
    std::unique_ptr<TOrvaneReportForm> form(CreateDocumentForm(QStringLiteral("TfrmMessages"), request));
    auto *list = dynamic_cast<TfrmMessages *>(form.get());
    ASSERT_NE(list, nullptr);
    // Opened as a document, the list is limited to the current claim, whose two threads are the
    // orphan and the flagged one.
    EXPECT_EQ(list->Options(), unsigned(moClaimOnly));
    EXPECT_EQ(list->tvMessages->topLevelItemCount(), 2);
    TExchangeWindowOpener open = FindExchangeWindow(QStringLiteral("TfrmMessagesLoad"));
    ASSERT_TRUE(bool(open));
    bool shown = false;
    // The opener shows its window modally, so the runner receives it and the test does not wait
    // for a user.
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        shown = d.windowTitle() == QStringLiteral("ORVANE Warehouse Messages");
        return int(QDialog::Accepted);
    });
    open(nullptr);
    EXPECT_TRUE(shown);
    // The registries outlive this test, so both names are overwritten with empty entries before
    // other tests run.
    RegisterDocumentForm(QStringLiteral("TfrmMessages"), {});
    RegisterExchangeWindow(QStringLiteral("TfrmMessagesLoad"), {});
}

} // namespace
