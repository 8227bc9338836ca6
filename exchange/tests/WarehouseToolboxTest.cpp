// The warehouse toolbox against the test warehouse on loopback: the whole login, every
// reply of the login service, the failures, the re-login before a transfer, its settings,
// and the claim lists; and no password in clear in any file the toolbox writes.

#include "exchange/zuk2.h"

#include "controls/ModalRunner.h"
#include "exchange/PasswordPolicy.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "foundation/UserPrefs.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/net/KRTFtp.h"
#include "platform/net/tests/TestWarehouse.h"
#include "platform/testsupport/OwnTempFolder.h"
#include "platform/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using orv::test::TestWarehouse;

namespace {

// Each fixture test queues replies in a TestWarehouse, one for each connection of the login
// service, then pumps a real TForm_ZUK2 through its login and compares the recorded requests,
// message boxes and form state with exact texts. Preferences, AnsInfo.ini and the replies have to
// be in place before the toolbox that uses them is built and shown. Nested dialogs are answered by
// a modal runner out of fixture fields, and message boxes are caught by a recorder, so no test
// waits for a person. The last test needs no form or network and works on server claim records in
// memory.
const QString kPassword = QStringLiteral("Sesame-pw1");

// Gives each test a new data root, its own temp folder, a running warehouse and a stored login for
// user 7. A test changes the outcome through the warehouse's replies, the preferences and the
// fields retype and newPassword; left empty, those two fields mean that the user cancels the
// dialog in question.
class WarehouseToolboxTest : public ::testing::Test {
protected:
    orv::test::TempDir root;
    std::unique_ptr<orv::test::OwnTempFolder> temp;
    std::unique_ptr<TestWarehouse> warehouse;
    orv::ScopedMessageRecorder rec;
    std::unique_ptr<orv::controls::ScopedModalRunner> runner;
    // What nested dialogs do: the retyped password and the new one.
    QString retype;
    // The runner fills these while the password box is open, because the box is already gone when
    // run() returns and the test makes its checks.
    int retypeBoxWidth = 0;
    int retypeTitleWidth = 0;
    QString statusWhileRetyping;
    QString newPassword;
    int dialogsShown = 0;

    void SetUp() override
    {
        // The warehouse's own files lie outside the folder whose files are checked.
        warehouse = std::make_unique<TestWarehouse>();
        temp = std::make_unique<orv::test::OwnTempFolder>();
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root.path());
        GetAliasDir(QStringLiteral("none"));
        CurrentUserName = QStringLiteral("ADJ");
        CurrentUserID = 7;
        // Both tables start without rows, and just the first test adds some. The other logins
        // therefore run with no drawers and no local claims.
        for (const char *name : {"BOXES.DB", "CLAIMS.DB"}) {
            orv::db::Table t(root.path(), QLatin1String(name));
            MakeRootTable(t, true);
        }
        // The message table that every login synchronises.
        orv::db::Table(root.path(), QStringLiteral("Messages.db"))
            .createTable(templateLayout(*findTemplateTable(TemplatePlace::Root, QStringLiteral("Messages"))));
        WriteUserPrefString(QStringLiteral("WServer"), QStringLiteral("127.0.0.1"));
        WriteUserPrefString(QStringLiteral("WPort"), QString::number(warehouse->loginPort));
        WriteUserPrefString(QStringLiteral("WName"), QStringLiteral("adjuster"));
        WriteUserPrefString(QStringLiteral("WCompany"), QStringLiteral("ACME"));
        // The preference holds the scrambled form, so a search of the root folder for the clear
        // password finds nothing unless the toolbox itself wrote it there. A test that expects a
        // new password to be saved compares with ScramblePassword of it in the same way.
        WriteUserPrefString(QStringLiteral("WPassWord"), ScramblePassword(kPassword));
        // An empty list stands for a warehouse without claims, so a test that isn't about claims
        // can still complete its login. The first test overwrites this file with real records.
        orv::test::writeFile(warehouse->virtualFile(QStringLiteral("CLL"), QStringLiteral("claims.dat")), QByteArray());
        // Stands in for the user in every nested dialog: it fills in the fields where the test
        // supplied a value and returns the dialog result to the caller. It captures the fixture,
        // so TearDown removes it before anything else it could reach.
        runner = std::make_unique<orv::controls::ScopedModalRunner>([this](QDialog &d) {
            ++dialogsShown;
            d.show();
            if (auto *change = dynamic_cast<TfrmChangePassword *>(&d)) {
                // With no new password set the dialog is refused at once, which is how the cancel
                // test works without any setup of its own.
                if (newPassword.isEmpty())
                    return int(QDialog::Rejected);
                change->edtNewPassword->setText(newPassword);
                change->edtConfirmNewPassword->setText(newPassword);
                // The dialog's own OK handler runs here and the result is read back from the
                // dialog. A password that the handler turns down is therefore not reported as
                // accepted.
                change->btnOK->click();
                return d.result();
            }
            if (d.objectName() == QLatin1String("InvalidPasswordDialog")) {
                retypeBoxWidth = d.width();
                retypeTitleWidth = d.fontMetrics().horizontalAdvance(d.windowTitle());
                // The status text is read at this moment, from the window behind the box, since
                // the login goes on and may replace it once the box has closed.
                if (auto *status = d.parentWidget() ? d.parentWidget()->findChild<QLabel *>(QStringLiteral("lblStatus")) : nullptr)
                    statusWhileRetyping = status->text();
                if (retype.isEmpty())
                    return int(QDialog::Rejected);
                auto *edit = d.findChild<QLineEdit *>(QStringLiteral("edtPassword"));
                EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
                edit->setText(retype);
                return int(QDialog::Accepted);
            }
            // An unexpected dialog is cancelled instead of left waiting. It still counts in
            // dialogsShown.
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        runner.reset();
        warehouse.reset();
        orv::db::Session::instance().removeAlias(QLatin1String(kDataRootAlias));
        GetAliasDir(QStringLiteral("none"));
        CurrentUserName.clear();
        CurrentUserID = -1;
        temp.reset();
    }

    // The reply of a successful login with `extra` arguments after the eleven.
    QString loginReply(const QStringList &extra = {}, const QString &before = QString()) const
    {
        // The toolbox reads these by position. The ninth, 15, arrives as EmployeeUID, and the
        // eleventh, 257, is chosen above 255 so that a test can see FullDataFlag keep just the low
        // byte: 257 - 256 = 1.
        QStringList args{QLatin1String(TestWarehouse::kFtpUser), QLatin1String(TestWarehouse::kFtpPassword),
                         QStringLiteral("127.0.0.1"), QString::number(warehouse->ftpPort), QStringLiteral("11"),
                         QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"),
                         QStringLiteral("99999"), QStringLiteral("257")};
        // An argument put in front moves all eleven others one place on, which the expiry test
        // uses to show that the position decides the meaning.
        if (!before.isEmpty())
            args.insert(0, before);
        return QStringLiteral("OK LOGINPOPT ") + (args + extra).join(QLatin1Char('~'));
    }
    // The exact line the toolbox must send for the stored user and company. Requests are compared
    // as whole strings, which relies on ScramblePassword giving the same text for the same
    // password on each call.
    QString loginRequest(const QString &password) const
    {
        return QStringLiteral("LOGINPOPT adjuster~%1~ACME").arg(ScramblePassword(password));
    }

    // Shows the toolbox and waits until it is ready or has closed.
    void run(TForm_ZUK2 &f)
    {
        // ASSERT_TRUE leaves just this helper, not the calling test. Callers therefore check
        // ConnectionReady or the message boxes themselves after run() returns.
        ASSERT_TRUE(f.created());
        f.show();
        QElapsedTimer t;
        t.start();
        // A failed login closes the window, which ends the loop without waiting for the full
        // limit. During the first 200 ms a hidden window doesn't end it, so events still pending
        // from a very early close are handled too. The last condition bounds the wait if the form
        // stays open and never becomes ready.
        while (!f.ConnectionReady && (f.isVisible() || t.elapsed() < 200) && t.elapsed() < orv::test::kPatientWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Returns the first error box that reports a failed connection, or an empty string if there
    // was none. Tests that expect no failure box compare with that empty string.
    QString failureBox() const
    {
        for (const orv::ShownMessage &m : rec->shown())
            if (m.type == orv::MsgDlgType::Error && m.text.startsWith(QStringLiteral("Could not connect")))
                return m.text;
        return QString();
    }
    // Builds the whole expected text, including the address stored under WServer, so a test names
    // just the reason that differs.
    static QString failure(const QString &reason)
    {
        return QStringLiteral("Could not connect to warehouse server: 127.0.0.1\nLast Reported Error: %1\nCheck settings and try again.").arg(reason);
    }
    // The table must already be open. The user number decides whose drawer it is: 7 is the current
    // user of the fixture, and any other number makes it somebody else's.
    void addDrawer(orv::db::Table &boxes, const char *name, int boxId, int userId)
    {
        boxes.append();
        boxes.fieldByName(QStringLiteral("BoxName"))->setAsString(QLatin1String(name));
        boxes.fieldByName(QStringLiteral("BoxID"))->setAsInteger(boxId);
        boxes.fieldByName(QStringLiteral("UserID"))->setAsInteger(userId);
        boxes.post();
    }
    // Each claim is written with user 7, even one placed in another user's drawer. Claim 106 in
    // the first test therefore stays out of the list because of its drawer's owner, not because of
    // its own user field.
    void addClaim(orv::db::Table &claims, int id, int boxId, const char *number, int serverId, int version, int type = 0)
    {
        claims.append();
        claims.fieldByName(QStringLiteral("ClaimId"))->setAsInteger(id);
        claims.fieldByName(QStringLiteral("BoxID"))->setAsInteger(boxId);
        claims.fieldByName(QStringLiteral("UserID"))->setAsInteger(7);
        claims.fieldByName(QStringLiteral("ClaimNumber"))->setAsString(QLatin1String(number));
        claims.fieldByName(QStringLiteral("SRVClaimID"))->setAsInteger(serverId);
        claims.fieldByName(QStringLiteral("CLVersion"))->setAsInteger(version);
        // As the program writes it for every claim; the claim type is `ClaimType`.
        claims.fieldByName(QStringLiteral("NTypeOfClaim"))->setAsInteger(1);
        claims.fieldByName(QStringLiteral("ClaimType"))->setAsInteger(type);
        claims.post();
    }
    // Every file below `folder` that holds `text` in clear.
    static QStringList filesHolding(const QString &folder, const QString &text)
    {
        QStringList found;
        // Subfolders and hidden files are included, so a password written to a nested or hidden
        // work file is found as well.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (orv::test::readFile(path).contains(text.toUtf8()))
                found << path;
        }
        return found;
    }
    // Flattens a two-level tree to one string per drawer. A drawer Mine with the claims C-1 and
    // C-2 gives "Mine:C-1,C-2", and a drawer without claims would give "Mine:", so an unwanted
    // empty drawer shows up in the comparison.
    static QStringList treeTexts(QTreeWidget *tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *d = tree->topLevelItem(i);
            QStringList children;
            for (int j = 0; j < d->childCount(); ++j)
                children << d->child(j)->text(0);
            out << d->text(0) + QLatin1Char(':') + children.join(QLatin1Char(','));
        }
        return out;
    }
};

TEST_F(WarehouseToolboxTest, TheWholeLoginListsTheClaimsInStepAndThoseNoLongerActive)
{
    {
        // The enclosing block ends both table objects before the toolbox is built, so the login
        // reads the rows without the test still holding the tables.
        orv::db::Table boxes(root.path(), QStringLiteral("BOXES.DB"));
        boxes.open();
        addDrawer(boxes, "Mine", 1, 7);
        addDrawer(boxes, "Empty", 2, 7);
        addDrawer(boxes, "Theirs", 3, 8);
        orv::db::Table claims(root.path(), QStringLiteral("CLAIMS.DB"));
        claims.open();
        addClaim(claims, 101, 1, "C-200", 10, 2);   // in step
        addClaim(claims, 102, 1, "C-100", 11, 1);   // server newer
        addClaim(claims, 103, 1, "C-300", 12, 4);   // not active
        addClaim(claims, 104, 1, "C-400", 0, 1);    // never stored
        addClaim(claims, 105, 1, "C-050", 14, 1, 5); // training: left out
        addClaim(claims, 107, 1, "C-060", 16, 1, 9); // demonstration: left out
        addClaim(claims, 108, 1, "C-070", 0, 1, 3);  // a field claim is listed
        addClaim(claims, 106, 3, "C-900", 15, 1);   // another user's drawer
    }
    QByteArray list;
    // Against the local rows this gives each state once: number 10 has version 2 on both sides, 11
    // has 3 here and 1 locally, and 13 has no local claim. Local number 12 is missing here, so
    // C-300 counts as no longer active.
    for (const TServerClaim &c : {TServerClaim{QStringLiteral("C-200"), 10, 2}, TServerClaim{QStringLiteral("C-100"), 11, 3},
                                  TServerClaim{QStringLiteral("S-1"), 13, 1}})
        list += ServerClaimRecordBytes(c);
    // The five extra bytes are less than one record. They must be dropped and not turn into a
    // fourth server claim.
    orv::test::writeFile(warehouse->virtualFile(QStringLiteral("CLL"), QStringLiteral("claims.dat")), list + "short");
    // The added "1" is the twelfth argument and comes back as VerificationOptions.
    warehouse->setReplies({loginReply({QStringLiteral("1")})});

    TForm_ZUK2 f;
    run(f);
    ASSERT_TRUE(f.ConnectionReady) << failureBox().toStdString();
    EXPECT_EQ(warehouse->requests(), QStringList{loginRequest(kPassword)});
    const bool shown[5] = {true, true, true, true, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.findChild<QLabel *>(QStringLiteral("lblCheck%1").arg(i + 1))->isVisible(), shown[i]) << i;
    // When the login is over all five check marks are visible and no step caption is left
    // highlighted in bold.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(f.lblStep[i]->font().bold());
    EXPECT_EQ(f.HomeFolder, QStringLiteral("/"));
    EXPECT_EQ(f.FtpHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f.EmployeeUID, 15);
    EXPECT_EQ(f.FullDataFlag, 1); // the low byte of 257
    EXPECT_EQ(f.VerificationOptions, 1);
    EXPECT_FALSE(f.findChild<QPushButton *>(QStringLiteral("btnCancelConnect"))->isEnabled());
    EXPECT_TRUE(f.findChild<QPushButton *>(QStringLiteral("btnChangePassword"))->isEnabled());
    // The drawer Empty is missing from this tree and the next one although it belongs to the user;
    // just the master tree below keeps drawers without claims.
    EXPECT_EQ(treeTexts(f.findChild<QTreeWidget *>(QStringLiteral("tvInSync"))), QStringList{QStringLiteral("Mine:C-200")});
    EXPECT_EQ(treeTexts(f.findChild<QTreeWidget *>(QStringLiteral("tvNotActive"))), QStringList{QStringLiteral("Mine:C-300")});
    // The master tree: the user's drawers in the drawer table's order, claims by file
    // number, the server's rest.
    ASSERT_EQ(f.ClaimTree.size(), 3u);
    // Mine was appended first, yet Empty comes first, so the order isn't that in which the rows
    // were added.
    EXPECT_EQ(f.ClaimTree[0].text, QStringLiteral("Empty"));
    EXPECT_FALSE(f.ClaimTree[0].hasClaims);
    EXPECT_TRUE(f.ClaimTree[1].hasClaims);
    QStringList mine;
    for (const auto &claim : f.ClaimTree[1].claims)
        mine << claim.text;
    // Training and demonstration claims are neither listed nor stored.
    ASSERT_EQ(mine, (QStringList{"C-070", "C-100", "C-200", "C-300", "C-400"}));
    // The indexes follow the list checked just above: 1 is C-100, held at version 1 against 3 on
    // the server, and 4 is C-400, whose server number 0 means it was never stored.
    EXPECT_EQ(f.ClaimTree[1].claims[1].record->state, csServerNewer);
    EXPECT_EQ(f.ClaimTree[1].claims[4].record->state, csNotOnServer);
    EXPECT_TRUE(f.ClaimTree[2].serverNode);
    ASSERT_EQ(f.ClaimTree[2].claims.size(), 1u);
    EXPECT_EQ(f.ClaimTree[2].claims[0].record->state, csServerOnly);

    // Pages change now; the last one closes the window.
    f.pc1->setCurrentWidget(f.PUpload);
    EXPECT_EQ(f.pc1->currentWidget(), f.PUpload);
    f.pc1->setCurrentWidget(f.PClose);
    EXPECT_FALSE(f.isVisible());
    // The files are searched while the form still exists, so anything it might remove on
    // destruction is looked at too.
    EXPECT_TRUE(filesHolding(root.path(), kPassword).isEmpty());
    EXPECT_TRUE(filesHolding(temp->path(), kPassword).isEmpty());
    EXPECT_EQ(filesHolding(temp->path(), QLatin1String(TestWarehouse::kFtpPassword)), QStringList());
    EXPECT_TRUE(filesHolding(root.path(), QLatin1String(TestWarehouse::kFtpPassword)).isEmpty());
}

TEST_F(WarehouseToolboxTest, PagesStayOnTheConnectionUntilItIsReady)
{
    // The service takes the login and doesn't answer, so ConnectionReady is still false when the
    // page change is tried. The test doesn't call run(), which would wait for the attempt to end.
    warehouse->setReplies({QStringLiteral("@SILENT")});
    TForm_ZUK2 f;
    f.show();
    f.pc1->setCurrentWidget(f.PUpload);
    EXPECT_EQ(f.pc1->currentWidget(), f.PConnect);
    f.close();
}

TEST_F(WarehouseToolboxTest, ServiceErrorsEndTheAttemptWithTheirTexts)
{
    // One row for each reply with the box it must lead to. The arguments after ERROR become lines
    // joined by CR LF, and the TDM_LoginsErrorType entry isn't shown to the user. The disabled
    // account has its code in lower case, unlike the codes in the other tests, and must still be
    // recognised and give a warning instead of the failure box.
    struct Case {
        const char *name;
        QString reply;
        QString failure; // empty: no failure box
        QString warning;
    } cases[] = {
        {"no arguments", QStringLiteral("ERROR"), failure(QStringLiteral("An unknown error occured...")), {}},
        {"a code without a special action",
         QStringLiteral("ERROR Invalid Company Name~TDM_LoginsErrorType=DM_LOGINS_NO_COMPANY_FOUND"),
         failure(QStringLiteral("Invalid Company Name")), {}},
        {"no code, two lines", QStringLiteral("ERROR First~Second"), failure(QStringLiteral("First\r\nSecond")), {}},
        {"a disabled account",
         QStringLiteral("ERROR Your account has been disabled, ~please contact your supervisor.~TDM_LoginsErrorType=dm_logins_employee_disabled"),
         {}, QStringLiteral("Your account has been disabled, \r\nplease contact your supervisor.")},
        {"too few arguments", QStringLiteral("OK LOGINPOPT a~b~c"),
         failure(QStringLiteral("Incorrect Parameters for command LOGIN: 'OK LOGINPOPT a~b~c'")), {}},
        {"a reply longer than the buffer", QStringLiteral("@LONG"),
         failure(QStringLiteral("The reply of the login service was too long.")), {}},
        {"the service closes without a reply", QStringLiteral("@CLOSE"), failure(QStringLiteral("Connection Timed Out")), {}},
    };
    int connection = 0;
    QStringList replies;
    // The replies are queued in the order of the table, because the second loop pairs them with
    // its cases by connection number alone.
    for (const Case &c : cases)
        replies << c.reply;
    warehouse->setReplies(replies);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rec->clear();
        // Each case is the next connection of the warehouse.
        TForm_ZUK2 f;
        run(f);
        ++connection;
        EXPECT_FALSE(f.ConnectionReady);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(failureBox(), c.failure);
        QStringList warnings;
        for (const orv::ShownMessage &m : rec->shown())
            if (m.type == orv::MsgDlgType::Warning)
                warnings << m.text;
        EXPECT_EQ(warnings, c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
        // Exactly one more request per case shows that none of these errors makes the toolbox try
        // again by itself, and that the login was sent even where the service closed without a
        // reply.
        EXPECT_EQ(warehouse->requests().size(), connection);
    }
}

TEST_F(WarehouseToolboxTest, AnInvalidPasswordIsRetypedAndSentOnANewConnection)
{
    // The two replies belong to two connections: the service ends the first one with its error,
    // and the retyped password goes out in a new login.
    warehouse->setReplies({QStringLiteral("ERROR Your password is incorrect~TDM_LoginsErrorType=DM_LOGINS_INVALID_PASSWORD"),
                           loginReply()});
    retype = QStringLiteral("Retyped-2");
    TForm_ZUK2 f;
    run(f);
    EXPECT_TRUE(f.ConnectionReady) << failureBox().toStdString();
    // The box is wide enough for its caption beside the title bar's buttons, and the
    // server's reason shows in the status line while the password is typed again.
    EXPECT_GE(retypeBoxWidth, retypeTitleWidth + 100);
    EXPECT_EQ(statusWhileRetyping, QStringLiteral("Your password is incorrect"));
    EXPECT_EQ(warehouse->requests(), (QStringList{loginRequest(kPassword), loginRequest(retype)}));
    // The accepted password replaces the stored one, so the next start of the toolbox doesn't fail
    // with the old password again.
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("WPassWord"), QString()), ScramblePassword(retype));
    EXPECT_TRUE(filesHolding(root.path(), retype).isEmpty());
}

TEST_F(WarehouseToolboxTest, AnExpiredPasswordIsChangedUnderThePolicyAndTheNewOneLogsIn)
{
    const QString changed = QStringLiteral("Changed1x");
    // Four connections in turn: the refused login, the request for the policy, the change itself,
    // and a login with the new password. The new password has to satisfy the policy reply, because
    // the dialog's OK button is really clicked.
    warehouse->setReplies({QStringLiteral("ERROR Your password has expired~TDM_LoginsErrorType=DM_LOGINS_PASSWORD_EXPIRED"),
                           QStringLiteral("OK PASSWORD GetPasswordSecurity~8~1~1~1~0"),
                           QStringLiteral("OK PASSWORD ChangePassword~") + ScramblePassword(changed), loginReply()});
    newPassword = changed;
    TForm_ZUK2 f;
    run(f);
    EXPECT_TRUE(f.ConnectionReady) << failureBox().toStdString();
    // The policy and change requests still carry the old password; just the last login uses the
    // new one. Both scrambled texts go into one two-argument arg() call, which fills the places in
    // a single pass, so a percent sign followed by a digit in the first text can't be taken for a
    // place marker.
    EXPECT_EQ(warehouse->requests(),
              (QStringList{loginRequest(kPassword),
                           QStringLiteral("PASSWORD GetPasswordSecurity~adjuster~%1~ACME").arg(ScramblePassword(kPassword)),
                           QStringLiteral("PASSWORD ChangePassword~adjuster~%1~ACME~%2").arg(ScramblePassword(kPassword), ScramblePassword(changed)),
                           loginRequest(changed)}));
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Your password has expired")));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("WPassWord"), QString()), ScramblePassword(changed));
    EXPECT_TRUE(filesHolding(root.path(), changed).isEmpty());
    EXPECT_TRUE(filesHolding(temp->path(), changed).isEmpty());
}

TEST_F(WarehouseToolboxTest, CancellingThePolicyDialogEndsTheAttemptWithoutAFailureBox)
{
    // No third reply is queued, since after the cancelled dialog neither a change request nor
    // another login is expected.
    warehouse->setReplies({QStringLiteral("ERROR Expired~TDM_LoginsErrorType=DM_LOGINS_PASSWORD_EXPIRED"),
                           QStringLiteral("OK PASSWORD GetPasswordSecurity~8~1~1~1~0")});
    TForm_ZUK2 f;
    run(f);
    EXPECT_FALSE(f.ConnectionReady);
    EXPECT_EQ(failureBox(), QString());
    EXPECT_EQ(dialogsShown, 1);
}

TEST_F(WarehouseToolboxTest, TheExpiryQuestionSaysDayOrDaysAndNoKeepsTheLogin)
{
    struct Case {
        const char *days;
        const char *question;
    } cases[] = {{"1", "Password will expire in 1 day.\nWould you like to change your password?"},
                 {"5", "Password will expire in 5 days.\nWould you like to change your password?"}};
    QStringList replies;
    // The entry is put between the tenth and eleventh arguments, which makes twelve in all.
    // VerificationOptions must still be 0 below, so the notice may not be counted as the twelfth
    // argument.
    for (const Case &c : cases)
        replies << loginReply({}, QString()).replace(QStringLiteral("~99999~"), QStringLiteral("~99999~PASSWORD=%1~").arg(QLatin1String(c.days)));
    // A PASSWORD entry as the first argument is no expiry notice but a positional argument.
    replies << loginReply({}, QStringLiteral("PASSWORD=2"));
    warehouse->setReplies(replies);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        rec->clear();
        // The answer has to be queued before run(), because the question comes up in the middle of
        // the login.
        rec->pushAnswer(orv::mrNo);
        TForm_ZUK2 f;
        run(f);
        EXPECT_TRUE(f.ConnectionReady);
        EXPECT_EQ(rec->texts(), QStringList{QString::fromLatin1(c.question)});
        EXPECT_EQ(f.VerificationOptions, 0);
    }
    rec->clear();
    TForm_ZUK2 f;
    run(f);
    EXPECT_FALSE(rec->texts().join(QLatin1Char('|')).contains(QStringLiteral("Password will expire")));
    EXPECT_EQ(f.FtpUser, QStringLiteral("PASSWORD=2"));
    EXPECT_FALSE(f.ConnectionReady); // the arguments are one place off, so the FTP logon fails
}

TEST_F(WarehouseToolboxTest, TheVerificationOptionsComeOnlyFromATwelfthArgument)
{
    // The replies have eleven, twelve and thirteen arguments. Just the exact count of twelve sets
    // the option, so the third reply gives 0 again although its twelfth argument is 3.
    warehouse->setReplies({loginReply(), loginReply({QStringLiteral("3")}), loginReply({QStringLiteral("3"), QStringLiteral("4")})});
    for (const int expected : {0, 3, 0}) {
        TForm_ZUK2 f;
        run(f);
        EXPECT_TRUE(f.ConnectionReady);
        EXPECT_EQ(f.VerificationOptions, expected);
    }
}

TEST_F(WarehouseToolboxTest, AnUnreachableServiceAndACancelEndTheAttempt)
{
    // Listening on port 0 lets the system choose a free port. Closing the server again leaves a
    // port number on which nothing is expected to answer.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int port = closed.serverPort();
    closed.close();
    WriteUserPrefString(QStringLiteral("WPort"), QString::number(port));
    {
        TForm_ZUK2 f;
        run(f);
        EXPECT_EQ(failureBox(), failure(QStringLiteral("Connection Timed Out")));
    }
    rec->clear();
    WriteUserPrefString(QStringLiteral("WPort"), QString::number(warehouse->loginPort));
    warehouse->setReplies({QStringLiteral("@SILENT")});
    TForm_ZUK2 f;
    // The timer fires inside the event loop of run(), while the silent service keeps the attempt
    // open. Its context object is the form, so the click can't happen after the form is gone.
    QTimer::singleShot(300, &f, [&] { f.btnCancelConnect->click(); });
    run(f);
    EXPECT_EQ(failureBox(), failure(QStringLiteral("User Aborted Connection")));
    EXPECT_FALSE(f.isVisible());
}

TEST_F(WarehouseToolboxTest, AStoredUserNameOrCompanyThatWouldShiftTheLoginLineIsNeverSent)
{
    // (A line end cannot be stored: the settings file writes it as a blank.)
    const struct {
        const char *key, *value;
    } cases[] = {{"WName", "adjuster~x"}, {"WCompany", "AC~ME"}, {"WName", "- adjuster"}};
    for (const auto &c : cases) {
        // Both settings are put back to good values first, so that each case has one bad value and
        // the one before it has no effect.
        WriteUserPrefString(QLatin1String("WName"), QStringLiteral("adjuster"));
        WriteUserPrefString(QLatin1String("WCompany"), QStringLiteral("ACME"));
        WriteUserPrefString(QLatin1String(c.key), QLatin1String(c.value));
        rec->clear();
        TForm_ZUK2 f;
        run(f);
        EXPECT_FALSE(f.isVisible()) << c.value;
        EXPECT_TRUE(warehouse->requests().isEmpty()) << warehouse->requests().join('|').toStdString();
        // This must stop the test when it fails, because the next line takes the first message
        // from the list. Since "~" separates the arguments, "adjuster~x" would send four of them
        // instead of three and move the password one place on.
        ASSERT_EQ(rec->shown().size(), 1) << c.value;
        EXPECT_TRUE(rec->shown().front().text.contains(QStringLiteral("User Name and Company Name"))) << c.value;
    }
}

TEST_F(WarehouseToolboxTest, AServiceThatKeepsTheConnectionOpenIsGivenTheDefaultTimeOut)
{
    // The file has to exist before the form is built, as the setting is already checked right
    // after construction.
    orv::test::writeFile(root.file(QStringLiteral("AnsInfo.ini")), "[ORVANE_Ans_Machine]\r\nZUK_DEF_TIMEOUT=1\r\n");
    warehouse->setReplies({QStringLiteral("@KEEPOPEN ERROR Expired~TDM_LoginsErrorType=DM_LOGINS_PASSWORD_EXPIRED")});
    TForm_ZUK2 f;
    EXPECT_EQ(f.ZUK_DEF_TIMEOUT, 1);
    QElapsedTimer t;
    t.start();
    run(f);
    // The complete error line has arrived, but the result is this failure and not the dialog for
    // an expired password: the reply isn't acted on while the connection stays open.
    EXPECT_EQ(failureBox(), failure(QStringLiteral("The login service did not close the connection.")));
    // The limit lies below the default time-out of 30 seconds, so the test fails if the setting of
    // 1 is ignored.
    EXPECT_LT(t.elapsed(), 20000);
}

TEST_F(WarehouseToolboxTest, AServiceThatNeverAnswersTheLoginIsGivenTheDefaultTimeOut)
{
    orv::test::writeFile(root.file(QStringLiteral("AnsInfo.ini")), "[ORVANE_Ans_Machine]\r\nZUK_DEF_TIMEOUT=1\r\n");
    // Here nothing arrives at all, unlike the test before, and the failure text is the one for a
    // connection that timed out.
    warehouse->setReplies({QStringLiteral("@SILENT")});
    TForm_ZUK2 f;
    QElapsedTimer t;
    t.start();
    run(f);
    EXPECT_EQ(failureBox(), failure(QStringLiteral("Connection Timed Out")));
    EXPECT_FALSE(f.isVisible());
    EXPECT_LT(t.elapsed(), 20000);
}

TEST_F(WarehouseToolboxTest, A530BeforeATransferRunsACompleteLoginWithoutTheExpiryQuestion)
{
    // The second login carries an expiry notice on purpose. During a re-login before a transfer
    // the question must not appear, which the empty list of texts below confirms.
    const QString relogin = loginReply().replace(QStringLiteral("~99999~"), QStringLiteral("~99999~PASSWORD=3~"));
    warehouse->setReplies({loginReply(), relogin});
    TForm_ZUK2 f;
    run(f);
    ASSERT_TRUE(f.ConnectionReady);
    rec->clear();
    warehouse->setFlag("answer_530", true);
    EXPECT_TRUE(f.ReconnectToWarehouse(true)) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(warehouse->requests().size(), 2);
    // The warehouse has cleared the flag, so the 530 reply really was given and the second login
    // wasn't started for some other reason.
    EXPECT_FALSE(warehouse->flagSet("answer_530"));
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_FALSE(f.ReloginInProgress);
    // A session that is up is simply used.
    EXPECT_TRUE(f.ReconnectToWarehouse(true));
    EXPECT_EQ(warehouse->requests().size(), 2);

    // When the new login fails too, the user is told to log in again.
    warehouse->setFlag("answer_530", true);
    // Both queued replies are used up by now, so the login that follows this 530 can't succeed.
    EXPECT_FALSE(f.ReconnectToWarehouse(true));
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Unable to re-connect to Corvath Server, please re-login.")));
}

TEST_F(WarehouseToolboxTest, ChangePasswordAsksForThePolicyAndLogsInAgainWithTheNewPassword)
{
    const QString changed = QStringLiteral("Fresh-9z");
    warehouse->setReplies({loginReply(), QStringLiteral("OK PASSWORD GetPasswordSecurity~4~0~0~0~0"),
                           QStringLiteral("OK PASSWORD ChangePassword~") + ScramblePassword(changed), loginReply()});
    TForm_ZUK2 f;
    run(f);
    ASSERT_TRUE(f.ConnectionReady);
    // This is set after the first login, which needs no nested dialog. The click below runs the
    // policy request, the change and the new login before it returns, so the checks follow without
    // another wait.
    newPassword = changed;
    f.btnChangePassword->click();
    EXPECT_EQ(warehouse->requests(),
              (QStringList{loginRequest(kPassword),
                           QStringLiteral("PASSWORD GetPasswordSecurity~adjuster~%1~ACME").arg(ScramblePassword(kPassword)),
                           QStringLiteral("PASSWORD ChangePassword~adjuster~%1~ACME~%2").arg(ScramblePassword(kPassword), ScramblePassword(changed)),
                           loginRequest(changed)}));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("WPassWord"), QString()), ScramblePassword(changed));
    EXPECT_TRUE(f.FtpClient1->connected());
    EXPECT_TRUE(f.isVisible()); // a failure here would not close the window
    EXPECT_TRUE(filesHolding(root.path(), changed).isEmpty());
}

TEST_F(WarehouseToolboxTest, SettingsHaveTheirDefaultsAndGiveTheTransferTimeOuts)
{
    {
        TForm_ZUK2 f;
        EXPECT_EQ(f.ZUK_PRE_PAD, 1);
        EXPECT_EQ(f.ZUK_POST_PAD, 1);
        EXPECT_EQ(f.ZUK_IB_KPERSEC, 500);
        EXPECT_EQ(f.ZUK_DEF_TIMEOUT, 30);
        // The time is the size in whole KB divided by the speed, plus both pads, but not less than
        // a minimum. For 1024 * 500 * 40 bytes that is 20000 KB / 500 = 40, plus 1 + 1 = 42
        // seconds. A PUT has the default 30 as its minimum and a GET twice that, so the same size
        // gives 60 for a GET. LIST stays at the default whatever the size.
        struct Case {
            const char *op;
            qint64 size;
            int seconds;
        } cases[] = {
            {"PUT", 0, 30},                    // base 2 below the default
            {"PUT", 1024LL * 500 * 40, 42},    // 40 + 2
            {"GET", 1024LL * 500 * 40, 60},    // twice the default
            {"GET", 1024LL * 500 * 70, 72},
            {"LIST", 1024LL * 500 * 70, 30},
            {"PUT", 1023, 30},                 // integer division
        };
        for (const Case &c : cases)
            EXPECT_EQ(f.TransferTimeout(QLatin1String(c.op), c.size), c.seconds) << c.op << " " << c.size;
        EXPECT_TRUE(QFileInfo(f.WorkFolder).isDir());
        EXPECT_TRUE(f.WorkFolder.startsWith(temp->path()));
        // Neither the group nor other users may read the work folder.
        EXPECT_EQ(QFileInfo(f.WorkFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    }
    orv::test::writeFile(root.file(QStringLiteral("AnsInfo.ini")),
                         "[ORVANE_Ans_Machine]\r\nZUK_PRE_PAD=3\r\nZUK_POST_PAD=4\r\nZUK_IB_KPERSEC=0\r\n");
    TForm_ZUK2 f;
    // 100 KB at a speed of 1 take 100 seconds, and the pads of 3 and 4 make it 107. Without that
    // rule a speed of 0 would mean a division by zero.
    EXPECT_EQ(f.TransferTimeout(QStringLiteral("PUT"), 1024 * 100), 107); // a speed of 0 counts as 1
}

TEST(WarehouseClaimsTest, TheServerListIgnoresAShortRemainderAndMatchesDuplicatesInOrder)
{
    // Both records have server number 5 on purpose, so the order in which the matcher hands out
    // duplicates becomes visible.
    QByteArray bytes = ServerClaimRecordBytes({QStringLiteral("A"), 5, 1}) + ServerClaimRecordBytes({QStringLiteral("B"), 5, 2});
    EXPECT_EQ(ParseServerClaimList(bytes + QByteArray(48, 'x')).size(), 2);
    const QList<TServerClaim> list = ParseServerClaimList(bytes);
    EXPECT_EQ(list[1].claimNumber, QStringLiteral("B"));
    TServerClaimMatcher matcher(list);
    // The cases share one matcher and depend on their order, because a match uses up its record.
    // The first takes A at version 1, the second takes B at version 2 and is older than the
    // server, and the third finds nothing left for number 5. Number 0 means never stored, whereas
    // the unknown number 6 counts as no longer active.
    struct Case {
        int serverId, version, state;
    } cases[] = {{5, 1, csInSync}, {5, 1, csServerNewer}, {5, 1, csNotActive}, {0, 1, csNotOnServer}, {6, 1, csNotActive}};
    for (const Case &c : cases) {
        TClaimStateRecord r;
        r.serverClaimId = c.serverId;
        r.version = c.version;
        MatchLocalClaim(r, matcher);
        EXPECT_EQ(r.state, c.state);
    }
    // A new matcher starts again with both records. Local version 3 meets A at version 1, so the
    // server is older, and B stays behind as a claim that exists on the server alone.
    TServerClaimMatcher second(list);
    TClaimStateRecord local;
    local.serverClaimId = 5;
    local.version = 3;
    MatchLocalClaim(local, second);
    EXPECT_EQ(local.state, csServerOlder);
    ASSERT_EQ(second.remaining().size(), 1);
    EXPECT_EQ(second.remaining()[0].claimNumber, QStringLiteral("B"));
}

} // namespace
