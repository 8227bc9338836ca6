/*
 * These tests drive the real main form from construction through login, first show and close, and
 * check what each stage leaves in the shared globals, the ini files and the database tables. Modal
 * dialogs are answered by scripts stored under the dialog's name, so a script has to be in place
 * before the step that opens its dialog. Login happens while TMainForm is being constructed, and
 * StartupOK holds its result. Further start-up work waits for the event loop, so tests that need
 * it show the form and then process events.
 */
#include "appcore/ClaimCommandServices.h"
#include "appcore/DocumentForms.h"
#include "appcore/ProgInfo.h"
#include "appcore/tests/TestEdition.h"
#include "app/main/MainForm.h"
#include "app/main/ProgramEntry.h"
#include "app/main/gOnMessage.h"
#include "app/main/tests/MainWindowFixture.h"
#include "app/security/SecurityGuard.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "exchange/ExchangeWindows.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"
#include "pricing/GmtArchive.h"
#include "foundation/Kvwdata.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

class MainFormTest : public MainWindowFixture {
protected:
    // Types the name in lower case, while the tests expect CurrentUserName to equal kUser, so each
    // successful login also checks that the name's case does not matter.
    void loginWith(const QString &password, int tries = 1) { loginAs(kUser.toLower(), password, tries); }
    void answerExit(bool yes, bool dontAskAgain)
    {
        // The two flags are captured by value because the script runs later, when close() opens
        // the dialog and this function has returned. The box is set before the dialog is accepted
        // or rejected, since that ends it.
        scripts[QStringLiteral("ConfirmExitDialog")] = [yes, dontAskAgain](QDialog &d) {
            d.findChild<QCheckBox *>()->setChecked(dontAskAgain);
            yes ? d.accept() : d.reject();
        };
    }
    QString file(const QString &name) const { return QDir(root).filePath(name); }
    // A new IniFile is made at each call, so a check is not answered by an object opened before
    // the form wrote its settings.
    orv::IniFile prefs() const { return orv::IniFile(file(QStringLiteral("UserP.ini"))); }
    orv::IniFile log() const { return orv::IniFile(file(QStringLiteral("Log.ini"))); }
};

TEST_F(MainFormTest, ARightPasswordLogsInSeedsThePreferencesAndWritesTheLog)
{
    loginWith(kPassword);
    auto form = std::make_unique<TMainForm>();
    EXPECT_TRUE(StartupOK);
    EXPECT_EQ(MainForm, form.get());
    // Just the first two dialogs are compared, which fixes the order splash, then login, and
    // leaves room for others after them.
    EXPECT_EQ(dialogsRun.mid(0, 2), QStringList({"Form_Splash", "LoginDialog"}));
    EXPECT_EQ(CurrentUserName, kUser);
    EXPECT_EQ(CurrentAccessLevel, 10);
    EXPECT_GE(CurrentUserID, 0);
    EXPECT_EQ(CurrentUserRecNo, 1);
    // Log entries are keyed by number: this login is entry 0, and the logout in the closing test
    // is entry 1.
    EXPECT_TRUE(log().readString("Log", "0", "").startsWith(kUser + " logged IN on "));
    EXPECT_EQ(prefs().readString(kUser, "CanSize", ""), "100*12");
    EXPECT_EQ(prefs().readString(kUser, "Est-DisclaimerDefault", ""), "TRUE");
    EXPECT_TRUE(prefs().readString(kUser, "Est-Disclaimer", "").contains("This is an estimate of recorded damages"));
    EXPECT_EQ(form->Security1->objectName(), "Security1");
    // Messages carry the product's name; Qt's display name stays unset, so the platform
    // appends nothing to the window titles.
    EXPECT_EQ(orv::applicationTitle(), GetProductName(false));
    EXPECT_NE(QGuiApplication::applicationDisplayName(), GetProductName(false));

    form->show();
    QApplication::processEvents(); // the deferred start-up step
    EXPECT_TRUE(MainWindowShown);
    EXPECT_EQ(form->PRightStatus->text(), kUser);
    EXPECT_FALSE(form->FirstShowPending);
    EXPECT_TRUE(QFile::exists(ResolvePath(root, "kvwuser/control.db")));
}

TEST_F(MainFormTest, AGreetingThatCannotBePlayedIsSaidAndTheLoginGoesOn)
{
    // The bad sound file must exist before the form is constructed, because the greeting is tried
    // during construction.
    orv::test::writeFile(ResolvePath(root, "Graphics") + "/vortex.wav", "not a sound");
    loginWith(kPassword);
    auto form = std::make_unique<TMainForm>();
    EXPECT_TRUE(StartupOK);
    EXPECT_TRUE(dialogsRun.contains("LoginDialog"));
    ASSERT_FALSE(rec->texts().isEmpty());
    EXPECT_TRUE(rec->texts().first().contains("vortex.wav"));
}

TEST_F(MainFormTest, AWrongPasswordEndsTheStartWithoutAVisibleWindow)
{
    loginWith(QStringLiteral("wrong-pass1"), 3);
    auto form = std::make_unique<TMainForm>();
    EXPECT_FALSE(StartupOK);
    EXPECT_EQ(rec->texts().size(), 3); // each wrong try is said; then the start fails
    EXPECT_EQ(CurrentUserName, "FIXCLAIMS");
    EXPECT_FALSE(log().valueExists("Log", "0"));
    // A failed start still yields a form object, and its position far to the right keeps it off
    // the screen.
    EXPECT_GE(form->x(), 10000); // kept out of sight until it closes
    // Called directly because this form is never shown, so no event would run the step. After a
    // failed login it is what releases the shared state checked below.
    form->DeferredStartup();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(CabinetTable, nullptr); // the shared state is torn down
}

TEST_F(MainFormTest, ClosingAsksUnlessToldNotToAndTearsDownOnce)
{
    loginWith(kPassword);
    auto form = std::make_unique<TMainForm>();
    ASSERT_TRUE(StartupOK);
    form->show();
    QApplication::processEvents();
    // A connected handheld gives its panel back when the window closes, not before.
    int undocked = 0;
    // The callback holds references to the local counter and form, so it is replaced by an empty
    // one further down, before those locals go out of scope.
    RegisterExchangeWindow(QStringLiteral("TCEIO.UndockFromMainForm"), [&](QWidget *owner) {
        EXPECT_EQ(owner, form.get());
        ++undocked;
        return TExchangeWindowResult{};
    });
    auto *dockSite = form->findChild<QWidget *>(QStringLiteral("PDADockSite"));
    ASSERT_NE(dockSite, nullptr);
    EXPECT_FALSE(dockSite->isVisible());
    EXPECT_EQ(dockSite->parentWidget()->objectName(), QStringLiteral("MainBody"));

    // First refusal: the user answers no, so close() returns false and the tables stay open.
    answerExit(false, false);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(CabinetTable, nullptr);

    // Second refusal: the user would answer yes, but a running database operation still blocks the
    // close. The flag is cleared afterwards so that the last attempt can succeed.
    DbOperationBusy = true;
    answerExit(true, false);
    EXPECT_FALSE(form->close());
    EXPECT_NE(CabinetTable, nullptr);
    DbOperationBusy = false;

    // The array counts from 0 and the ini keys from 1, so the claim in slot 0 with key 12 is
    // expected back as MRU1Key=12.
    MRUClaims[0] = TMRUClaim{QStringLiteral("Smith"), 12};
    EXPECT_EQ(undocked, 0);
    answerExit(true, true);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(undocked, 1);
    RegisterExchangeWindow(QStringLiteral("TCEIO.UndockFromMainForm"), {});
    // The stored value reads opposite to its key: ticking "don't ask again" writes TRUE, and TRUE
    // means that closing no longer asks.
    EXPECT_EQ(prefs().readString(kUser, "UseExitWarning", ""), "TRUE");
    EXPECT_EQ(prefs().readString(kUser, "MRU1Key", ""), "12");
    EXPECT_TRUE(log().readString("Log", "1", "").startsWith(kUser + " logged OUT on "));
    EXPECT_EQ(CabinetTable, nullptr);
    EXPECT_TRUE(ShutdownStarted);
    EXPECT_TRUE(dialogsRun.contains("ConfirmExitDialog"));
}

TEST_F(MainFormTest, TheExitWarningCanBeTurnedOff)
{
    loginWith(kPassword);
    auto form = std::make_unique<TMainForm>();
    ASSERT_TRUE(StartupOK);
    // Written after the form is constructed, so the test passes only if the setting is looked up
    // later than that.
    prefs().writeString(kUser, "UseExitWarning", "TRUE");
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(dialogsRun.contains("ConfirmExitDialog"));
}

TEST_F(MainFormTest, EachEditionShowsItsOwnLoginCaption)
{
    for (Edition edition : {Edition::Adjuster, Edition::Contractor}) {
        ScopedTestEdition scoped(edition);
        QString caption;
        // This script takes the place of loginWith. It copies the title before rejecting, and the
        // rejection makes the start fail, so no password is needed.
        scripts[QStringLiteral("LoginDialog")] = [&caption](QDialog &d) {
            caption = d.windowTitle();
            d.reject();
        };
        auto form = std::make_unique<TMainForm>();
        EXPECT_FALSE(StartupOK); // cancelled
        EXPECT_TRUE(caption.startsWith(edition == Edition::Contractor ? "ORVANE® For CONTRACTORS "
                                                                      : "ORVANE® For Adjusters "))
            << caption.toStdString();
        // Finishes the failed start before the next pass constructs another form under a different
        // edition.
        form->DeferredStartup();
    }
    EXPECT_EQ(QString(EditionInstanceName()), "KVWindows");
}

TEST_F(MainFormTest, AUserListChangeLeavesEveryNameUpperCaseAndASpareCopy)
{
    loginWith(kPassword);
    auto form = std::make_unique<TMainForm>();
    ASSERT_TRUE(StartupOK);
    AddDataRootUser(root, QStringLiteral("bob"), QStringLiteral("bob-pass1"), 5);
    {
        // A name typed in lower case by the user-list editor.
        orv::db::Table users(root, QStringLiteral("control.db"));
        // The inner block destroys this table object before the form's handler runs, so the
        // handler does not meet a table still held open by the test.
        users.open();
        ASSERT_TRUE(users.locate("UserName", {"BOB"}));
        users.edit();
        users.fieldByName("UserName")->setAsString("bob");
        users.post();
    }
    form->AddUser1Click();
    orv::db::Table users(root, QStringLiteral("control.db"));
    users.open();
    QStringList names;
    for (users.first(); !users.eof(); users.next())
        names << users.fieldByName("UserName")->asString();
    // Comparing the whole list also proves that no user was lost, added or duplicated.
    EXPECT_EQ(names, QStringList({"ADJUSTER", "BOB"}));
    // Either spelling is accepted because some file systems distinguish upper and lower case.
    EXPECT_TRUE(QFile::exists(ResolvePath(root, "kvwuser/userp.ini")) || QFile::exists(ResolvePath(root, "kvwuser/UserP.ini")));
}

TEST_F(MainFormTest, AWorkstationThatCannotWriteTheDataRootStopsBeforeAnyWindow)
{
    // Putting a plain file where the folder belongs makes writes beneath it fail even for an
    // account that permission bits would not stop.
    QDir(root).rename(QStringLiteral("GGMT"), QStringLiteral("GGMT.old"));
    orv::test::writeFile(file(QStringLiteral("GGMT")), "a file where the folder should be");
    // The program registers its screens and commands for the rest of the process; the
    // later tests of this binary expect the registrations their own fixtures make, so
    // what the program adds is taken back here.
    const ClaimCommandServices savedCommands = GetClaimCommandServices();
    // Collects only the names not registered yet, so the cleanup leaves alone any form that was
    // registered before this test.
    QStringList formsAdded;
    for (const char *form : {"TAttachFiles", "TECoverForm", "TForm_ALE", "TForm_Diag32", "TForm_History", "TForm_LossInf",
                             "TImager", "TNotepad", "TPFScope", "TPFTotalPage", "TReportForm02", "TScanDoc", "TfrmMessages"})
        if (!IsDocumentFormRegistered(QLatin1String(form)))
            formsAdded << QLatin1String(form);
    // A scope guard is used because a failing ASSERT returns from the test at once, and the
    // registrations must be undone on that path too. It is declared after the two values it refers
    // to, so it runs while they still exist.
    const auto unregister = qScopeGuard([&] {
        SetClaimCommandServices(savedCommands);
        for (const QString &form : formsAdded)
            RegisterDocumentForm(form, {});
    });
    // The return value is 0 even though the start was refused, so the missing main form and the
    // message are what show the refusal.
    EXPECT_EQ(StartProgram(), 0);
    EXPECT_EQ(MainForm, nullptr);
    ASSERT_FALSE(rec->texts().isEmpty());
    EXPECT_TRUE(rec->texts().last().contains("needs full access to..."));
    EXPECT_TRUE(rec->texts().last().contains("GGMT"));
}

TEST(WholeProgram, MinimizingOneWindowMinimizesAllAndRestoringBringsThemBack)
{
    // Must outlive the state changes below, since it is what carries one window's change over to
    // the other.
    TOnMessageOverride filter;
    QWidget a, b;
    a.show();
    b.show();
    a.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(a.isMinimized());
    EXPECT_TRUE(b.isMinimized());
    // Restoring b rather than a shows that any window of the group can bring the others back, not
    // just the one that was minimized.
    b.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(a.isMinimized());
    EXPECT_FALSE(b.isMinimized());
}

} // namespace

// A GMT archive dropped into the data root's Updates folder is installed when the main
// window is shown, and its release notes are shown.
TEST_F(MainFormTest, AnArchiveInUpdatesIsInstalledWhenTheWindowIsShown)
{
    MakeDemoCostDatabase(root);
    const QString gmt = ResolvePath(root, QStringLiteral("DB.DEMO/GMT.0"));
    // The copy lies beside the data root, not in it, so the archive is the only way its contents
    // can get in.
    const QString copy = QDir(root).filePath(QStringLiteral("../delivered"));
    orv::test::copyFolder(gmt, copy);
    // Gives the copy its own name and places it under the demo database. These two values are the
    // pair looked up in DBRegistry at the end.
    for (const auto &[field, value] : {std::pair{"Name", QStringLiteral("Delivered Prices")},
                                       std::pair{"Parent", QString::fromLatin1(kDemoCostDbName)}}) {
        orv::db::Table id(copy, QStringLiteral("ID.DB"));
        id.open();
        id.edit();
        id.fieldByName(QLatin1String(field))->setAsString(value);
        id.post();
    }
    QDir().mkpath(file(QStringLiteral("Updates")));
    ArchiveGMTFolder(copy, file(QStringLiteral("Updates/new.GMT")));
    // The notes share the archive's base name, new, and differ only in the extension.
    orv::test::writeFile(file(QStringLiteral("Updates/new.txt")), "What is new");
    QString notes;
    scripts[QStringLiteral("MTCom1")] = [&notes](QDialog &d) {
        // Title and text are joined so that one comparison covers both: "Add New GMT" and "What is
        // new" become "Add New GMT: What is new".
        notes = d.windowTitle() + QStringLiteral(": ") + d.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
        d.accept();
    };

    loginWith(kPassword);
    auto form = std::make_unique<TMainForm>();
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(notes, QStringLiteral("Add New GMT: What is new"));
    // An empty folder means that both the archive and its notes were removed, so they are not
    // there to be installed again at the next start.
    EXPECT_TRUE(QDir(file(QStringLiteral("Updates"))).isEmpty());
    EXPECT_TRUE(DBRegistry->Exists(QString::fromLatin1(kDemoCostDbName), QStringLiteral("Delivered Prices")));
}
