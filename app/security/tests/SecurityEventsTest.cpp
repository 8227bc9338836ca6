/*
 * Tests the program's event handlers, first called directly with a table of names and levels, then
 * hooked into a real guard. In the hooked tests each dialog the guard runs takes the next script
 * from the queue, so scripts must be queued in the order the dialogs open. The handlers read and
 * write global variables, which the tests set beforehand and put back afterwards.
 */
#include "SecurityFixture.h"

#include "app/security/SecurityEvents.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"

namespace {

TEST(SecurityEvents, DecideByTheNameAndTheUsersLevel)
{
    const struct {
        const char *name;
        int level;
        bool list, add, remove;
    } cases[] = {
        {"ORVANE SUPER USER QWTTWQ", 100, false, true, true},
        {"orvane super user qwttwq", 1000, false, true, true},
        {"MANAGER", 99, false, false, false},
        {"MANAGER", 100, true, false, false},
        {"Manager", 5, false, false, true}, // deleting refuses the stored name only
        {"BOB", 0, true, true, true},
    };
    for (const auto &c : cases) {
        orv::ScopedMessageRecorder rec;
        CurrentAccessLevel = c.level;
        // Each flag starts as the opposite of what is expected, so a handler that forgot to write
        // it would fail the test.
        bool list = !c.list, add = !c.add, remove = !c.remove;
        Security1AllowList(c.name, list);
        Security1AllowDelete(c.name, remove);
        // Checked before the add handler runs, because only that one may leave a message.
        EXPECT_TRUE(rec->texts().isEmpty()) << c.name;
        Security1AllowAdd(c.name, add);
        EXPECT_EQ(list, c.list) << c.name << " at " << c.level;
        EXPECT_EQ(add, c.add) << c.name;
        EXPECT_EQ(remove, c.remove) << c.name;
        EXPECT_EQ(rec->texts(), c.add ? QStringList() : QStringList({"Illegal User Name"})) << c.name;
        if (!c.add) {
            EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Information);
        }
    }
    CurrentAccessLevel = 0;
}

// The program's handlers hooked into the guard, as the main window does.
class HookedGuardTest : public SecurityFixture {
protected:
    void SetUp() override
    {
        SecurityFixture::SetUp();
        HookSecurityEvents(guard);
        addUser("Manager", "Boss-pass1", 100);
        addUser("Bob", "Bob-pass1", 5);
        addUser("ORVANE SUPER USER QWTTWQ", "Maker-pass1", 100);
        StartupOK = true;
    }
    void TearDown() override
    {
        CurrentAccessLevel = 0;
        StartupOK = false;
        SecurityFixture::TearDown();
    }
    // Logs in as the main window does, which hands the level on to the handlers.
    void logInFor(const QString &name, const QString &password)
    {
        // The guard keeps the level to itself, while the list handler reads CurrentAccessLevel, so
        // it is copied here. Clearing dialogsRun keeps the login dialog out of the tests'
        // expectations.
        ASSERT_TRUE(logInAs(name, password));
        CurrentAccessLevel = guard.accessLevel();
        dialogsRun.clear();
    }
};

// Bob at level 5 is below 100 and sees only himself; the manager at exactly 100 sees his own
// account too. The third account appears for neither.
TEST_F(HookedGuardTest, TheListHidesTheUsersAsTheLevelSays)
{
    const struct {
        const char *name, *password;
        QStringList listed;
    } cases[] = {
        {"Bob", "Bob-pass1", {"BOB"}},
        {"Manager", "Boss-pass1", {"BOB", "MANAGER"}},
    };
    for (const auto &c : cases) {
        logInFor(c.name, c.password);
        scripts.push_back([&](QDialog &d) {
            EXPECT_EQ(listed(d), c.listed) << c.name;
            press(d, "CloseButton");
        });
        guard.editUserList();
    }
}

TEST_F(HookedGuardTest, ManagerCanBeNeitherAddedNorDeleted)
{
    logInFor("Manager", "Boss-pass1");
    // Answers the name question that the Add button raises; lower case shows that the refusal does
    // not depend on case.
    rec->pushInput(QStringLiteral("manager"));
    scripts.push_back([](QDialog &d) {
        press(d, "AddButton");
        selectUser(d, "MANAGER");
        press(d, "DeleteButton");
        press(d, "CloseButton");
    });
    guard.editUserList();
    EXPECT_EQ(rec->texts(), QStringList({"Illegal User Name"}));
    EXPECT_EQ(dialogsRun, QStringList({"UserListDialog"})); // no user dialog, no question
    EXPECT_EQ(storedNames(), QStringList({"BOB", "MANAGER", "ORVANE SUPER USER QWTTWQ"}));
}

// The first script drives the list, and each press of Edit opens a dialog that takes the next
// script while the first is still running.
TEST_F(HookedGuardTest, RenamingDoesNotGetAroundTheEvents)
{
    logInFor("Manager", "Boss-pass1");
    scripts.push_back([](QDialog &d) {
        selectUser(d, "BOB");
        press(d, "EditButton");
        selectUser(d, "MANAGER");
        press(d, "EditButton");
        press(d, "CloseButton");
    });
    // Taking BOB away is allowed but bringing in "Manager" is not, which gives the one message
    // expected at the end.
    scripts.push_back([this](QDialog &d) {
        child<QLineEdit>(d, "UserNameEdit")->setText("Manager");
        fillUser(d, "", "", 5);
        // A dialog's result is Rejected until it is accepted, so this shows that OK did not close
        // it as accepted.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        press(d, "CancelButton");
    });
    // Renaming MANAGER is stopped by the delete event, which says nothing, and the add event is
    // then not asked.
    scripts.push_back([this](QDialog &d) {
        child<QLineEdit>(d, "UserNameEdit")->setText("BOSS");
        fillUser(d, "", "", 100);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        press(d, "CancelButton");
    });
    guard.editUserList();
    EXPECT_EQ(rec->texts(), QStringList({"Illegal User Name"}));
    EXPECT_EQ(storedNames(), QStringList({"BOB", "MANAGER", "ORVANE SUPER USER QWTTWQ"}));
}

TEST_F(HookedGuardTest, AFailedLoginStopsTheStart)
{
    scripts.push_back([this](QDialog &d) {
        // Three wrong tries use up the guard's default limit, so failedLogIn fires and clears
        // StartupOK.
        for (int i = 0; i < 3; ++i)
            typeLogin(d, "Bob", "wrong-pass");
    });
    EXPECT_FALSE(guard.login());
    EXPECT_FALSE(StartupOK);

    // Set again because the first half cleared it; a cancel must leave it true.
    StartupOK = true;
    scripts.push_back([](QDialog &d) { press(d, "CancelButton"); });
    EXPECT_FALSE(guard.login());
    EXPECT_TRUE(StartupOK); // cancelling is the main window's to handle
}

} // namespace
