/*
 * Tests the caption splitter and the security guard: login, logout, user list, user form and
 * password change. A guard call that opens a dialog returns only once the dialog has closed, so a
 * test first queues functions in `scripts` and then makes the call; the dialogs take them in the
 * order in which they open. Names and yes/no answers are queued beforehand in `rec`, which also
 * records the messages shown. Afterwards the test compares those messages, the guard's state and
 * the stored rows with what it expects. The last test builds its dialogs directly.
 */
#include "SecurityFixture.h"

#include "app/security/SecurityDialogs.h"
#include "foundation/UserPasswords.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

namespace {

using orv::DialogCaption;
using orv::splitDialogCaption;

TEST(DialogCaption, SplitsTheCaptionFromItsHelpContext)
{
    // The number after the bar becomes the help context and may be negative. A missing bar, an
    // empty number and a text that is no number all give 0, and in each case the bar and what
    // follows it are cut from the caption.
    const struct {
        const char *given;
        const char *caption;
        int help;
    } cases[] = {
        {"ORVANE® For Adjusters 2.6|4105", "ORVANE® For Adjusters 2.6", 4105},
        {"Edit %s's User Information ...|-1", "Edit %s's User Information ...", -1},
        {"Edit List of Users ...|", "Edit List of Users ...", 0},
        {"Login", "Login", 0},
        {"Odd|topic", "Odd", 0},
    };
    for (const auto &c : cases) {
        const DialogCaption split = splitDialogCaption(QString::fromUtf8(c.given));
        EXPECT_EQ(split.text, QString::fromUtf8(c.caption)) << c.given;
        EXPECT_EQ(split.helpContext, c.help) << c.given;
    }
}

// Gives the tests two users on different levels, so that a test can act from above (Manager, 10)
// or from below (Bob, 5), and counts how often the guard reports a failed login.
class GuardTest : public SecurityFixture {
protected:
    void SetUp() override
    {
        // The override replaces the base's SetUp, so it has to be called by hand, and before the
        // users are added.
        SecurityFixture::SetUp();
        addUser("Manager", "Boss-pass1", 10);
        addUser("Bob", "Bob-pass1", 5);
        guard.failedLogIn = [this] { ++failedEvents; };
    }
    int failedEvents = 0;
};

TEST_F(GuardTest, TheRightPasswordLogsInWithoutRegardToTheNamesCase)
{
    QPixmap picture(320, 200);
    picture.fill(Qt::blue);
    guard.setLoginPicture(picture);
    guard.setLoginFontColor(Qt::yellow);
    guard.setLoginCaption(QStringLiteral("ORVANE® For Adjusters 2.6|4105"));
    // The checks on the dialog stand inside the script because the dialog exists only while
    // login() runs. typeLogin comes last, since a correct login closes it.
    scripts.push_back([this](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "ORVANE® For Adjusters 2.6");
        EXPECT_EQ(static_cast<orv::SecurityDialog &>(d).helpContext(), 4105);
        EXPECT_EQ(child<QLineEdit>(d, "UserNameEdit")->text(), "Manager");
        EXPECT_EQ(child<QLineEdit>(d, "PasswordEdit")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(child<QLabel>(d, "UserNameLabel")->text(), "User Name");
        EXPECT_EQ(child<QLabel>(d, "PasswordLabel")->text(), "Password");
        EXPECT_EQ(child<QLabel>(d, "PasswordLabel")->palette().color(QPalette::WindowText), QColor(Qt::yellow));
        // The form may not become smaller than its picture: 320 by 200 pixels, as made above.
        EXPECT_EQ(d.minimumSize(), QSize(320, 200));
        typeLogin(d, "bOb", "Bob-pass1");
    });
    EXPECT_TRUE(guard.login());
    EXPECT_TRUE(guard.isLoggedIn());
    EXPECT_EQ(guard.userName(), "BOB"); // as the table holds it
    EXPECT_EQ(guard.accessLevel(), 5);
    EXPECT_TRUE(rec->texts().isEmpty());

    guard.logout();
    EXPECT_FALSE(guard.isLoggedIn());
    EXPECT_EQ(guard.userName(), "");
    // With nobody logged in the level is -1, below any level used here, so a comparison with a
    // needed level fails.
    EXPECT_EQ(guard.accessLevel(), -1);
    EXPECT_EQ(failedEvents, 0);
}

TEST_F(GuardTest, AWrongPasswordIsSaidAndMayBeTypedAgain)
{
    scripts.push_back([this](QDialog &d) {
        typeLogin(d, "Manager", "Bob-pass1");
        // Rejected is also the result of a dialog that has not been finished, so this shows that
        // the wrong password did not accept the form. It is still open for the second typeLogin.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_TRUE(child<QLineEdit>(d, "PasswordEdit")->text().isEmpty());
        typeLogin(d, "Manager", "Boss-pass1");
    });
    EXPECT_TRUE(guard.login());
    EXPECT_EQ(guard.userName(), "MANAGER");
    EXPECT_EQ(guard.accessLevel(), 10);
    // ASSERT and not EXPECT: with an empty list the test has to stop here, before element 0 is
    // read.
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    EXPECT_EQ(failedEvents, 0);
}

TEST_F(GuardTest, WrongTriesUsedUpRaiseTheFailedLoginEvent)
{
    // An unknown name, an empty password and a wrong one all count as wrong tries.
    scripts.push_back([this](QDialog &d) {
        typeLogin(d, "Nobody", "Boss-pass1");
        typeLogin(d, "Manager", "");
        // Two wrong tries are still below the limit of three that applies here; the event may come
        // only with the third.
        EXPECT_EQ(failedEvents, 0);
        // Differs from the right password only in the case of its first letter: names are matched
        // without regard to case, passwords are not.
        typeLogin(d, "Manager", "boss-pass1");
    });
    EXPECT_FALSE(guard.login());
    EXPECT_FALSE(guard.isLoggedIn());
    EXPECT_EQ(failedEvents, 1);
    EXPECT_EQ(rec->shown().size(), 3u);
}

TEST_F(GuardTest, CancellingGivesUpWithoutTheEvent)
{
    // One wrong try is below the limit, so the login ends through the Cancel button and not
    // through used-up tries. Only the latter raises the event.
    scripts.push_back([this](QDialog &d) {
        typeLogin(d, "Manager", "wrong-1");
        press(d, "CancelButton");
    });
    EXPECT_FALSE(guard.login());
    EXPECT_FALSE(guard.isLoggedIn());
    EXPECT_EQ(failedEvents, 0);
}

TEST_F(GuardTest, ARowWithoutAHashNeverLogsIn)
{
    // The maker's account without a password, and a row of an old table that kept its
    // password in the clear.
    const struct {
        // Each row is tried below with exactly the text it stores, "" and "Plain-text1". A plain
        // comparison of typed and stored text would let both in, at level 100.
        const char *name, *stored;
    } rows[] = {{"MAKER", ""}, {"OLDUSER", "Plain-text1"}};
    for (const auto &row : rows) {
        users->append();
        users->fieldByName("UserName")->setAsString(row.name);
        users->fieldByName("Password")->setAsString(row.stored);
        users->fieldByName("AccessLevel")->setAsInteger(100);
        users->post();
    }
    // Two rows are tried, so the limit is set to two: the single event at the end then proves that
    // both were refused.
    guard.setMaxLoginTries(2);
    scripts.push_back([this](QDialog &d) {
        typeLogin(d, "MAKER", "");
        child<QLineEdit>(d, "UserNameEdit")->setText("OLDUSER");
        child<QLineEdit>(d, "PasswordEdit")->setText("Plain-text1");
        press(d, "OKButton");
    });
    EXPECT_FALSE(guard.login());
    EXPECT_EQ(failedEvents, 1);
}

TEST_F(GuardTest, NothingButTheLoginWorksWhileNobodyIsLoggedIn)
{
    guard.editUserList();
    EXPECT_FALSE(guard.changePassword());
    // No script was queued and no dialog was opened: both calls gave up before showing anything.
    EXPECT_TRUE(dialogsRun.isEmpty());
}

TEST_F(GuardTest, AddingAUserStoresItsPasswordHashed)
{
    ASSERT_TRUE(logInAs("Manager", "Boss-pass1"));
    // Answers the question for the new user's name that the Add button raises.
    rec->pushInput(QStringLiteral("Carol"));
    guard.setUserEditCaption(QStringLiteral("Edit %s's User Information ...|-1"));
    // Runs in the user list. Pressing Add opens the user form, which takes the next script and
    // closes before press() returns, so the list read right after it already holds Carol.
    scripts.push_back([](QDialog &d) {
        EXPECT_EQ(listed(d), QStringList({"BOB", "MANAGER"}));
        press(d, "AddButton");
        EXPECT_EQ(listed(d), QStringList({"BOB", "Carol", "MANAGER"}));
        press(d, "CloseButton");
    });
    scripts.push_back([this](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Edit Carol's User Information ...");
        EXPECT_EQ(static_cast<orv::SecurityDialog &>(d).helpContext(), -1);
        EXPECT_EQ(child<QSpinBox>(d, "AccessLevelEdit")->maximum(), 10);
        fillUser(d, "Carol-pw1", "Carol-pw2", 3);
        EXPECT_EQ(d.result(), QDialog::Rejected); // the two passwords differ
        // An empty pair is equal and so passes the first check, but there is no older password to
        // keep. For an existing user the same input means "leave the password alone".
        fillUser(d, "", "", 3);
        EXPECT_EQ(d.result(), QDialog::Rejected); // a new user needs a password
        fillUser(d, "Carol-pw1", "Carol-pw1", 3);
    });
    guard.editUserList();
    EXPECT_EQ(rec->texts(), QStringList({"The two passwords are not the same.", "The user needs a password."}));
    EXPECT_TRUE(VerifyUserPassword(storedPassword("Carol"), "Carol-pw1"));
    EXPECT_EQ(storedLevel("Carol"), 3);

    guard.logout();
    // Logs in through the dialog with the name in another case, which shows that the stored row
    // works for a real login and not just for VerifyUserPassword.
    EXPECT_TRUE(logInAs("carol", "Carol-pw1"));
    EXPECT_EQ(guard.accessLevel(), 3);
}

TEST_F(GuardTest, AddingANameThatIsTakenInAnyCaseIsRefused)
{
    ASSERT_TRUE(logInAs("Manager", "Boss-pass1"));
    // Differs from the stored "BOB" only in case. Only the list's script is queued, since the name
    // is refused before a user form opens.
    rec->pushInput(QStringLiteral("bob"));
    scripts.push_back([](QDialog &d) { press(d, "AddButton"); });
    guard.editUserList();
    EXPECT_EQ(rec->texts(), QStringList({"The user \"bob\" already exists."}));
    EXPECT_EQ(storedNames(), QStringList({"BOB", "MANAGER"}));
}

TEST_F(GuardTest, EditingAUserChangesItsPasswordAndLevel)
{
    ASSERT_TRUE(logInAs("Manager", "Boss-pass1"));
    // Kept to show at the end that the stored text was replaced.
    const QString before = storedPassword("BOB");
    // The two Edit presses open the form twice; the two scripts below belong to them in this
    // order. The selection outlives the first edit, so BOB is selected only once.
    scripts.push_back([](QDialog &d) {
        selectUser(d, "BOB");
        press(d, "EditButton"); // level only: the password stays
        press(d, "EditButton"); // a new password
        press(d, "CloseButton");
    });
    scripts.push_back([this](QDialog &d) {
        EXPECT_EQ(child<QSpinBox>(d, "AccessLevelEdit")->value(), 5);
        fillUser(d, "", "", 7);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    scripts.push_back([this](QDialog &d) {
        // The second form starts from 7, so the first edit had reached the table and was read back
        // from there.
        EXPECT_EQ(child<QSpinBox>(d, "AccessLevelEdit")->value(), 7);
        fillUser(d, "Bob-new-1", "Bob-new-1", 7);
    });
    guard.editUserList();
    EXPECT_EQ(storedLevel("BOB"), 7);
    EXPECT_NE(storedPassword("BOB"), before);
    EXPECT_TRUE(VerifyUserPassword(storedPassword("BOB"), "Bob-new-1"));
    EXPECT_FALSE(VerifyUserPassword(storedPassword("BOB"), "Bob-pass1"));
}

TEST_F(GuardTest, NoUserRisesAboveTheLevelOfTheOneWhoEditsTheList)
{
    ASSERT_TRUE(logInAs("Bob", "Bob-pass1"));
    const QString before = storedPassword("MANAGER");
    // MANAGER (10) is above Bob (5), so Edit and Delete are both refused with a message and open
    // no form. Only the Edit on BOB opens one, which is why a single further script is enough.
    scripts.push_back([](QDialog &d) {
        selectUser(d, "MANAGER");
        press(d, "EditButton");
        press(d, "DeleteButton");
        selectUser(d, "BOB");
        press(d, "EditButton");
        press(d, "CloseButton");
    });
    scripts.push_back([](QDialog &d) {
        // Typed as a user types it: "10" is taken whole and refused, and the old level stays.
        auto *level = child<QSpinBox>(d, "AccessLevelEdit");
        EXPECT_EQ(level->value(), 5);
        // Selects the old 5 so that the typed digits replace it instead of being added to it.
        level->selectAll();
        QTest::keyClicks(level, "10");
        // The box itself takes 10 although Bob's level is 5. The limit is applied when OK is
        // pressed, which keeps the form open and puts the 5 back.
        EXPECT_EQ(level->value(), 10);
        press(d, "OKButton");
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(level->value(), 5);
        press(d, "CancelButton");
    });
    guard.editUserList();
    const QString refused = "You cannot change a user whose access level is above your own.";
    EXPECT_EQ(rec->texts(), QStringList({refused, refused, "You cannot give a user an access level above your own (5)."}));
    EXPECT_EQ(storedLevel("BOB"), 5);
    EXPECT_EQ(storedPassword("MANAGER"), before);
    EXPECT_EQ(storedNames(), QStringList({"BOB", "MANAGER"}));
}

TEST_F(GuardTest, DeletingAUserAsksFirst)
{
    ASSERT_TRUE(logInAs("Manager", "Boss-pass1"));
    // The answers are used in this order: the first Delete is declined and leaves the list as it
    // was, the second removes BOB. The question is asked again for the second press.
    rec->pushAnswer(orv::mrNo);
    rec->pushAnswer(orv::mrYes);
    scripts.push_back([](QDialog &d) {
        selectUser(d, "BOB");
        press(d, "DeleteButton");
        EXPECT_EQ(listed(d), QStringList({"BOB", "MANAGER"}));
        press(d, "DeleteButton");
        EXPECT_EQ(listed(d), QStringList({"MANAGER"}));
        press(d, "CloseButton");
    });
    guard.editUserList();
    EXPECT_EQ(rec->texts(), QStringList({"Delete the user \"BOB\"?", "Delete the user \"BOB\"?"}));
    EXPECT_EQ(storedNames(), QStringList({"MANAGER"}));
}

TEST_F(GuardTest, AChangedPasswordVerifiesAndTheOldOneNoLongerDoes)
{
    ASSERT_TRUE(logInAs("Bob", "Bob-pass1"));
    guard.setPasswordChangeCaption(QStringLiteral("Change %s's Password ...|4107"));
    scripts.push_back([this](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Change BOB's Password ...");
        EXPECT_EQ(static_cast<orv::SecurityDialog &>(d).helpContext(), 4107);
        // Each of the first three rows has one fault, in the order of the messages expected below;
        // the last is right. "Boss-pass1" is a valid password, but the Manager's: only that of the
        // user logged in counts.
        const struct {
            const char *old, *fresh, *confirm;
        } tries[] = {
            {"Boss-pass1", "Bob-new-1", "Bob-new-1"}, // wrong old password
            {"Bob-pass1", "", ""},                    // empty new one
            {"Bob-pass1", "Bob-new-1", "Bob-new-2"},  // typed differently
            {"Bob-pass1", "Bob-new-1", "Bob-new-1"},
        };
        for (const auto &t : tries) {
            // Checked before each try, so from the second round on it shows that the refused try
            // left the form open. That the last try was accepted is seen from changePassword()
            // returning true.
            EXPECT_EQ(d.result(), QDialog::Rejected);
            typePassword(d, "OldPasswordEdit", t.old);
            typePassword(d, "NewPasswordEdit", t.fresh);
            typePassword(d, "ConfirmPasswordEdit", t.confirm);
            press(d, "OKButton");
        }
    });
    EXPECT_TRUE(guard.changePassword());
    EXPECT_EQ(rec->texts(), QStringList({"The old password is not correct.", "The new password may not be empty.",
                                         "The two new passwords are not the same."}));
    EXPECT_TRUE(VerifyUserPassword(storedPassword("BOB"), "Bob-new-1"));
    EXPECT_FALSE(VerifyUserPassword(storedPassword("BOB"), "Bob-pass1"));

    guard.logout();
    EXPECT_TRUE(logInAs("BOB", "Bob-new-1"));
}

// The password and user dialogs open on their first entry, and Tab goes through the
// entries before it reaches the buttons.
TEST_F(GuardTest, TheFormsOpenOnTheirFirstEntryAndTabThroughTheEntriesFirst)
{
    ASSERT_TRUE(logInAs("Manager", "Boss-pass1"));
    // Holds a function that makes the dialog, not the dialog, so each one is built only on its
    // turn and is destroyed before the next. The handlers passed in would refuse an OK, but only
    // Tab is pressed here.
    struct Case {
        std::function<std::unique_ptr<orv::SecurityFormDialog>()> make;
        QStringList order;
    } cases[] = {
        {[] { return std::make_unique<orv::PasswordChangeDialog>(nullptr, [](orv::PasswordChangeDialog &) { return false; }); },
         {"OldPasswordEdit", "NewPasswordEdit", "ConfirmPasswordEdit", "OKButton", "CancelButton"}},
        {[] { return std::make_unique<orv::UserEditDialog>(nullptr, [](orv::UserEditDialog &) { return false; }); },
         {"UserNameEdit", "PasswordEdit", "ConfirmPasswordEdit", "AccessLevelEdit", "OKButton", "CancelButton"}},
    };
    for (const Case &c : cases) {
        const auto dialog = c.make();
        dialog->show();
        // Qt reports a focus widget only for an active window, so without this wait focusWidget()
        // could be null and the walk would end before it began.
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QStringList visited;
        QWidget *w = QApplication::focusWidget();
        // Takes as many steps as there are names expected. If the focus is lost, w becomes null
        // and the list stays short, which the comparison reports.
        for (qsizetype i = 0; w && i < c.order.size(); ++i) {
            // A spin box takes the focus through its line edit.
            QWidget *named = w->objectName().isEmpty() && w->parentWidget() ? w->parentWidget() : w;
            visited << named->objectName();
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
        }
        EXPECT_EQ(visited, c.order);
    }
}

} // namespace
