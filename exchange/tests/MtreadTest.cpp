// The receive window, headless, receiving from dovecot on loopback.
#include "exchange/Mtread.h"

#include "appcore/MailFormLink.h"
#include "claims/Arcdlg.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/ClaimFixture.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Table.h"
#include "platform/net/MailSession.h"
#include "platform/net/tests/MailTestServers.h"
#include "platform/report/PrintFile.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"
#include "reports/MTPrev.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

using orv::test::addRow;
using orv::test::Pop3TestServer;

namespace {

// The server expects this password, and the TLS test searches the written files for it, so it has
// to be a text that would not turn up there by chance.
const QString kPassword = QStringLiteral("Rcv-Secret-42");

// Fixture that runs the receive window against a real POP3 server of its own. The data root and
// the server's folder both lie under dir, account 1 in the settings points at the server, and rec
// collects the message boxes and supplies their answers.
class MtreadTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root;
    orv::ScopedMessageRecorder rec;
    std::unique_ptr<Pop3TestServer> server;

    void SetUp() override
    {
        // The data root must be in place before the WriteUserPref calls below, which store the
        // account under it.
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
        CurrentUserName = QStringLiteral("Pat");
        CurrentUserID = 4;
        server = std::make_unique<Pop3TestServer>(dir.file(QStringLiteral("pop3")), kPassword);
        // The server's port is known only once it runs, so it is handed to the window through this
        // static override rather than through the account's stored port.
        TForm_MTRead::Pop3PortForTests = server->port();
        WriteUserPrefString(QStringLiteral("Server1"), QStringLiteral("127.0.0.1"));
        WriteUserPrefString(QStringLiteral("Name1"), Pop3TestServer::user());
        // Stored scrambled together with its Crypt32a1 flag. Without the flag the scrambled text
        // itself would be taken for the password and the sign-in would fail.
        WriteUserPrefString(QStringLiteral("PassWord1"), ScramblePasswordText(kPassword));
        WriteUserPrefBool(QStringLiteral("Crypt32a1"), true);
    }
    // The port override and the trusted certificates are process-wide; left set, they would steer
    // later tests to a server that is gone.
    void TearDown() override
    {
        server.reset();
        TForm_MTRead::Pop3PortForTests = 0;
        orv::net::SetTrustedCertificatesForTests(QString());
        orv::test::pointDataRootAt(QString());
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        CurrentUserID = -1;
    }
    static QString ScramblePasswordText(const QString &p);

    // Gives each row as Subject|From|Date|UserID, so a missing date shows as two bars in a row. It
    // walks the window's own table and leaves the cursor at the end; use goToSubject before
    // anything that works on the current row.
    static QStringList rows(TForm_MTRead &f)
    {
        QStringList out;
        orv::db::Table *t = f.MailTable();
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("Subject"))->asString() + QLatin1Char('|') +
                       t->fieldByName(QStringLiteral("From"))->asString() + QLatin1Char('|') +
                       t->fieldByName(QStringLiteral("Date"))->asString() + QLatin1Char('|') +
                       QString::number(t->fieldByName(QStringLiteral("UserID"))->asInteger());
        return out;
    }
    static QStringList items(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Compares only the start, since the Subject field holds at most fifty characters. If nothing
    // matches, the cursor stays at the end and SB_ReadClick still runs, so the subject must exist.
    static void goToSubject(TForm_MTRead &f, const QString &subjectStart)
    {
        orv::db::Table *t = f.MailTable();
        for (t->first(); !t->eof(); t->next())
            if (t->fieldByName(QStringLiteral("Subject"))->asString().startsWith(subjectStart))
                break;
        f.SB_ReadClick();
    }
};

} // namespace

#include "foundation/PasswordScrambler.h"
QString MtreadTest::ScramblePasswordText(const QString &p) { return ScramblePassword(p); }

TEST_F(MtreadTest, ReceivesIntoRowsOfTheUserAndDeletesOnTheServer)
{
    // Longer than the field on purpose: the row must hold the first fifty characters, while the
    // opened message must show the whole subject, so that text cannot come from the Subject field.
    const QString longSubject = QStringLiteral("A subject of eighty characters that the grid keeps only fifty of, the rest..");
    server->deliverBuilt(longSubject, QStringLiteral("Ann <ann@example.com>"), QStringLiteral("Mon, 01 Jun 2026 10:00:00 +0000"),
                         QStringLiteral("First body"));
    server->deliverBuilt(QStringLiteral("No date"), QStringLiteral("bob@example.com"), QString(), QStringLiteral("Second body"));
    TForm_MTRead f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Receive Email"));
    EXPECT_TRUE(f.SB_Read->isHidden());
    EXPECT_FALSE(f.SB_Cancel->isEnabled());
    // Returns only when the receive has ended, so the results can be checked at once.
    f.SB_GetClick();
    EXPECT_FALSE(f.Transferring()) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(f), (QStringList{longSubject.left(50) + QStringLiteral("|ann@example.com|Mon, 01 Jun 2026 10:00:00 +0000|4"),
                                    QStringLiteral("No date|bob@example.com||4")}));
    // No DeleteFromServer1 key was written, and deletion is on while the key is missing.
    EXPECT_EQ(server->mailboxSize(), 0);
    EXPECT_EQ(f.StatusLabel->text(), QStringLiteral("Connection closed"));

    goToSubject(f, QStringLiteral("A subject"));
    EXPECT_EQ(f.EditSubject->text(), longSubject);
    EXPECT_EQ(f.EditFrom->text(), QStringLiteral("ann@example.com"));
    EXPECT_EQ(f.CB_To->currentText(), QStringLiteral("adjuster@example.com"));
    EXPECT_EQ(f.MemoBody->toPlainText().trimmed(), QStringLiteral("First body"));

    // Another user of this workstation sees none of them.
    CurrentUserID = 5;
    // A second window, built after the ID changed, shows the rows for user 5, while those stored
    // above carry 4.
    TForm_MTRead other;
    EXPECT_TRUE(rows(other).isEmpty());
}

TEST_F(MtreadTest, WithDeletionOffMessagesStayAndComeAgain)
{
    WriteUserPrefBool(QStringLiteral("DeleteFromServer1"), false);
    server->deliverBuilt(QStringLiteral("Kept"), QStringLiteral("a@example.com"), QString(), QStringLiteral("body"));
    TForm_MTRead f;
    f.SB_GetClick();
    EXPECT_EQ(server->mailboxSize(), 1);
    f.SB_GetClick();
    // A message left on the server is received again as a second row; nothing compares it with the
    // rows already there.
    EXPECT_EQ(rows(f).size(), 2);
    EXPECT_EQ(server->mailboxSize(), 1);
}

TEST_F(MtreadTest, AMessageWhoseRowCannotBeStoredStaysOnTheServer)
{
    for (const char *s : {"one", "two", "three"})
        server->deliverBuilt(QLatin1String(s), QStringLiteral("a@example.com"), QString(), QStringLiteral("body"));
    TForm_MTRead f;
    int calls = 0;
    // The original function is copied first, because the next line replaces the member it would
    // otherwise be called through.
    const auto store = f.storeMessage;
    // Fails only the second of the three messages. The first is stored and deleted, the second is
    // refused and the third is left, which gives one row and two messages on the server.
    f.storeMessage = [&](const QByteArray &raw) { return ++calls == 2 ? false : store(raw); };
    f.SB_GetClick();
    EXPECT_TRUE(f.Transferring()) << "a failed receive waits for Cancel";
    EXPECT_EQ(rows(f).size(), 1);
    EXPECT_EQ(server->mailboxSize(), 2) << "only the stored message is deleted";
    f.SB_CancelClick();
    EXPECT_FALSE(f.Transferring());
    EXPECT_TRUE(f.SB_Get->isEnabled());
}

TEST_F(MtreadTest, AttachmentsAreSortedByTheirEndingsAndSavedInsideTheAttachFolder)
{
    server->deliverBuilt(QStringLiteral("Files"), QStringLiteral("a@example.com"), QString(), QStringLiteral("body"),
                         {{QStringLiteral("Eclaim.kvz"), QByteArray("not a real archive")},
                          {QStringLiteral("other.kvz"), QByteArray("zz")},
                          {QStringLiteral("Roof.KVP"), QByteArray("kvp")},
                          {QStringLiteral("Roof.QVR"), QByteArray("qvr")},
                          {QStringLiteral("../../evil.txt"), QByteArray("outside?")}});
    TForm_MTRead f;
    f.SB_GetClick();
    goToSubject(f, QStringLiteral("Files"));
    EXPECT_EQ(items(f.LB_Claims), (QStringList{QStringLiteral("Eclaim.kvz"), QStringLiteral("other.kvz")}));
    EXPECT_EQ(items(f.LB_Preview), QStringList{QStringLiteral("Roof.KVP")});
    EXPECT_EQ(items(f.LB_Attach).size(), 5);

    // The name chosen by the sender never leads out of the folder.
    f.LB_Attach->setCurrentRow(4);
    const QString target = dir.file(QStringLiteral("saved/evil-copy.txt"));
    QDir().mkpath(dir.file(QStringLiteral("saved")));
    // Queues the answer to the save question, so it must come before the click. The target's
    // folder is made first, because a missing one makes the move fail, as the next case shows.
    rec->pushFileName(target);
    f.Button_AttachClick();
    EXPECT_EQ(orv::test::readFile(target), QByteArray("outside?"));
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("../evil.txt"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("evil.txt"))));

    // A move that fails says why, and the copy stays in the Attach folder.
    f.LB_Attach->setCurrentRow(2);
    // Drops the earlier texts, so that the size of one below counts this failure alone.
    rec->clear();
    rec->pushFileName(dir.file(QStringLiteral("no/such/folder/Roof.KVP")));
    f.Button_AttachClick();
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].startsWith(QStringLiteral("The attachment could not be saved as"))) << rec->texts()[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(TForm_MTRead::AttachFolder()).filePath(QStringLiteral("Roof.KVP"))));

    // The folder is shared with the sticky bit, and a link planted under the name of the
    // next attachment is not written through.
    struct stat st {};
    // lstat does not follow links, so a link to a directory in place of the folder would not pass.
    // With the sticky bit, users sharing the folder cannot remove or rename each other's files.
    ASSERT_EQ(::lstat(QFile::encodeName(TForm_MTRead::AttachFolder()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX));
    const QString victim = dir.file(QStringLiteral("victim.txt"));
    orv::test::writeFile(victim, "own");
    // The link sits where the copy of Roof.QVR will be written. Writing through it would turn the
    // victim's "own" into "qvr", which the last check would show.
    ASSERT_TRUE(QFile::link(victim, QDir(TForm_MTRead::AttachFolder()).filePath(QStringLiteral("Roof.QVR"))));
    f.LB_Attach->setCurrentRow(3);
    const QString qvr = dir.file(QStringLiteral("saved/Roof.QVR"));
    rec->pushFileName(qvr);
    f.Button_AttachClick();
    EXPECT_EQ(orv::test::readFile(qvr), QByteArray("qvr"));
    EXPECT_EQ(orv::test::readFile(victim), QByteArray("own"));
}

TEST_F(MtreadTest, AnAttachedPrintFileIsShownInThePreviewerAndItsCopyRemoved)
{
    orv::report::PageStore pages = orv::report::test::smallReport(2);
    const QString kvp = dir.file(QStringLiteral("Roof.KVP"));
    // Saved outside the Attach folder and mailed as bytes, so the copy looked for at the end can
    // only be the one the window made.
    orv::report::savePrintFile(pages, kvp);
    server->deliverBuilt(QStringLiteral("Printout"), QStringLiteral("a@example.com"), QString(), QStringLiteral("body"),
                         {{QStringLiteral("Roof.KVP"), orv::test::readFile(kvp)}});
    TForm_MTRead f;
    f.SB_GetClick();
    goToSubject(f, QStringLiteral("Printout"));
    QString title, label;
    // Takes the place of the previewer's modal run: it notes the title and the file label, then
    // reports Accepted without waiting for input.
    orv::controls::ScopedModalRunner shown([&](QDialog &d) {
        title = d.windowTitle();
        if (auto *l = d.findChild<QLabel *>(QStringLiteral("Label_FileName")))
            label = l->text();
        return int(QDialog::Accepted);
    });
    // No row of LB_Preview is selected here; the click still opens the one print file. The copy
    // must be gone once the call returns.
    f.SpeedButton8Click();
    EXPECT_EQ(title, QStringLiteral("ORVANE File Previewer"));
    EXPECT_TRUE(label.startsWith(QStringLiteral("File Name : "))) << label.toStdString();
    EXPECT_TRUE(label.endsWith(QStringLiteral("Roof.KVP")));
    EXPECT_FALSE(QFileInfo::exists(QDir(TForm_MTRead::AttachFolder()).filePath(QStringLiteral("Roof.KVP"))));
}

namespace {
// The least a mail window has to offer the archive dialog: the claims to pack. The progress,
// status and caption calls do nothing.
struct ArchiveSource : TMailFormLink {
    QList<TMailClaimEntry> claims;
    QList<TMailClaimEntry> ClaimsToSend() const override { return claims; }
    void SetGauge(int) override {}
    void SetStatus(const QString &) override {}
    QString Caption() const override { return {}; }
    void SetCaption(const QString &) override {}
    QString WorkingFolder() const override { return {}; }
    void AddAttachedPrintFile(const QString &) override {}
};
} // namespace

TEST_F(MtreadTest, AClaimArchiveIsRestoredThroughTheUnarchiveDialog)
{
    // A claim folder as the program makes them: the template's tables and a file of its own.
    const QString folder = QDir(root).filePath(QStringLiteral("KVWUSER/D1.KVD/C1.KVW"));
    // Copied from the template so that the claim has the tables a real claim folder has; notes.txt
    // is added on top.
    orv::test::copyFolder(QDir(root).filePath(QStringLiteral("Empty")), folder);
    orv::test::writeFile(QDir(folder).filePath(QStringLiteral("notes.txt")), "claim notes");
    {
        orv::db::Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        // The folder parts, the number and the ID must match the entry in source.claims below,
        // which names the claim to be packed. The scope closes the table before the dialog starts.
        addRow(claims, {{"ClaimId", 31}, {"BoxID", 1}, {"UserID", 4}, {"ClaimNumber", "F-31"}, {"Claimdir", "KVWUSER/D1.KVD"},
                        {"ClaimSubdir", "C1.KVW"}});
    }
    ArchiveSource source;
    source.claims = {{QStringLiteral("F-31"), QStringLiteral("KVWUSER/D1.KVD"), QStringLiteral("C1.KVW"), 31}};
    const QString archive = dir.file(QStringLiteral("Eclaim.kvz"));
    {
        std::unique_ptr<TArcDialog1> make(TArcDialog1::CreateForMail(&source, true));
        make->EArcName->setText(archive);
        // The archive is mailed below, so the test cannot go on without it.
        ASSERT_TRUE(make->OKBtnClick());
    }
    server->deliverBuilt(QStringLiteral("Claim"), QStringLiteral("a@example.com"), QString(), QStringLiteral("body"),
                         {{QStringLiteral("Eclaim.kvz"), orv::test::readFile(archive)}});
    TForm_MTRead f;
    f.SB_GetClick();
    goToSubject(f, QStringLiteral("Claim"));

    QString shownName, caption;
    bool browseHidden = false;
    // The cast relies on the unarchive dialog being the only modal dialog opened by the click. The
    // runner records what it shows, selects all claims and presses OK itself, so the restore is
    // done before Button_ClaimClick returns.
    orv::controls::ScopedModalRunner unarchive([&](QDialog &d) {
        auto &a = static_cast<TArcDialog &>(d);
        shownName = a.EArcNameShow->text();
        caption = a.LArcName->text();
        browseHidden = a.SpeedButton1->isHidden();
        a.SelectAllBtnClick();
        a.OKBtnClick();
        return int(QDialog::Accepted);
    });
    f.Button_ClaimClick();
    EXPECT_EQ(shownName, QStringLiteral("Eclaim.kvz"));
    EXPECT_EQ(caption, QStringLiteral("Archive Name"));
    EXPECT_TRUE(browseHidden);
    EXPECT_FALSE(QFileInfo::exists(QDir(TForm_MTRead::AttachFolder()).filePath(QStringLiteral("Eclaim.kvz"))));
    orv::db::Table claims(root, QStringLiteral("Claims.db"));
    claims.open();
    int inbox = 0;
    // The claim packed above is still in the table with BoxID 1 and the same number. Only the
    // restored copy has BoxID -200, so the count tells the two apart.
    for (claims.first(); !claims.eof(); claims.next())
        if (claims.fieldByName(QStringLiteral("BoxID"))->asInteger() == -200 &&
            claims.fieldByName(QStringLiteral("ClaimNumber"))->asString() == QLatin1String("F-31"))
            ++inbox;
    EXPECT_EQ(inbox, 1) << rec->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MtreadTest, DeleteAsksAndLeavesTheServerAlone)
{
    // Deletion is off so that the message is still on the server after the receive; otherwise the
    // last check could not tell whether deleting the row had touched it.
    WriteUserPrefBool(QStringLiteral("DeleteFromServer1"), false);
    server->deliverBuilt(QStringLiteral("Old news"), QStringLiteral("a@example.com"), QString(), QStringLiteral("body"));
    TForm_MTRead f;
    f.SB_GetClick();
    // The answer is queued before the click that asks. No leaves the row, and the second click
    // asks anew and removes it.
    rec->pushAnswer(orv::mrNo);
    f.SB_DeleteClick();
    EXPECT_EQ(rows(f).size(), 1);
    rec->pushAnswer(orv::mrYes);
    f.SB_DeleteClick();
    EXPECT_EQ(rec->texts().last(), QStringLiteral("Delete \"Old news\" from Email List? "));
    EXPECT_TRUE(rows(f).isEmpty());
    EXPECT_EQ(server->mailboxSize(), 1);
}

TEST_F(MtreadTest, ReceivesOverTlsAndNoFileHoldsThePasswordInClear)
{
    // The test server's certificate has to be trusted, or the TLS connection would be refused.
    orv::net::SetTrustedCertificatesForTests(server->certificate().cert);
    // Replaces the plain port set in SetUp. This and the settings below come before the window is
    // built, so it starts with the TLS account.
    TForm_MTRead::Pop3PortForTests = server->tlsPort();
    WriteUserPrefBool(QStringLiteral("POP3TLS1"), true);
    const QString log = dir.file(QStringLiteral("logs/pop3.log"));
    QDir().mkpath(dir.file(QStringLiteral("logs")));
    WriteUserPrefString(QStringLiteral("Log File1"), log);
    server->deliverBuilt(QStringLiteral("Secure"), QStringLiteral("a@example.com"), QString(), QStringLiteral("body"));
    {
        // The window lives in a scope of its own, so that whatever it writes while closing is on
        // disk before the files are searched.
        TForm_MTRead f;
        EXPECT_TRUE(f.Account().pop3Tls);
        f.SB_GetClick();
        EXPECT_EQ(rows(f).size(), 1) << rec->texts().join(QLatin1Char('|')).toStdString();
    }
    // Shows that the log was written and that the sign-in passed through it with the password
    // masked; without this, an empty log would pass the search below.
    EXPECT_TRUE(orv::test::readFile(log).contains("PASS ****"));
    // Every file the program left (the server's own files aside) is free of the password.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int searched = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        // The prefix covers the server's folder only. The program's own logs/pop3.log starts with
        // another folder name and is searched.
        if (file.startsWith(dir.file(QStringLiteral("pop3"))))
            continue;
        ++searched;
        EXPECT_FALSE(orv::test::readFile(file).contains(kPassword.toUtf8())) << file.toStdString();
    }
    // Guards against a search that found no file and so passed without checking anything.
    EXPECT_GT(searched, 0);
}

TEST_F(MtreadTest, CancelDuringAReceiveLosesNoMessage)
{
    // Forty messages keep the receive going long enough for the timer to fire in the middle of it.
    for (int i = 0; i < 40; ++i)
        server->deliverBuilt(QStringLiteral("Message %1").arg(i), QStringLiteral("a@example.com"), QString(),
                             QStringLiteral("body %1").arg(i));
    TForm_MTRead f;
    QTimer during;
    during.setInterval(1);
    int stored = 0;
    const auto store = f.storeMessage;
    // Starts the timer from inside the third successful store. It fires once the receive next
    // handles events, so the cancel arrives through the event loop as a user's click would.
    f.storeMessage = [&](const QByteArray &raw) {
        const bool ok = store(raw);
        if (ok && ++stored == 3)
            during.start(); // cancel once a few rows are in
        return ok;
    };
    QObject::connect(&during, &QTimer::timeout, [&] {
        // The timer repeats, so it is stopped to make this a single click.
        during.stop();
        f.SB_Cancel->click();
    });
    f.SB_GetClick();
    EXPECT_FALSE(f.Transferring());
    EXPECT_TRUE(f.SB_Get->isEnabled());
    EXPECT_EQ(f.StatusLabel->text(), QStringLiteral("Operation has been canceled"));
    EXPECT_FALSE(rec->texts().contains(QStringLiteral("Operation has been canceled"))) << "no error box for a cancel";
    const int rowsStored = int(rows(f).size());
    // Three rows exist before the timer starts, so fewer would mean lost rows; forty would mean
    // that the cancel came too late to test anything.
    EXPECT_GE(rowsStored, 3);
    EXPECT_LT(rowsStored, 40);
    // Every message is either a row or still on the server, never both and never lost.
    EXPECT_EQ(rowsStored + server->mailboxSize(), 40);
}

// Cancel pressed between the steps of a receive, while the window stores a message or
// shows its progress: the receive still marks what it has stored and then ends, so every
// message is either a new row or still on the server.
TEST_F(MtreadTest, ACancelBetweenTheStepsOfAReceiveLeavesEachMessageARowOrOnTheServer)
{
    constexpr int kMessages = 5;
    // The moments of the cancel: inside storeMessage before or after the row is written, queued
    // for the event loop after it, or from the progress bar between the second and the third
    // store.
    enum class How { ClickBeforeTheRow, ClickAfterTheRow, QueuedAfterTheRow, ClickFromTheGauge };
    const struct {
        const char *name;
        How how;
        int rows; // -1: two or three, as the rest of the third message comes in one piece or not
    } cases[] = {
        {"clicked while the third message is stored, before its row", How::ClickBeforeTheRow, 3},
        {"clicked while the third message is stored, after its row", How::ClickAfterTheRow, 3},
        {"queued while the third message is stored, taken at the reply to its DELE", How::QueuedAfterTheRow, 3},
        {"clicked while the third message comes in", How::ClickFromTheGauge, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Refills the mailbox, since a case takes away what it stored: after three rows two
        // messages are left, and three are delivered.
        while (server->mailboxSize() < kMessages)
            server->deliverBuilt(QStringLiteral("Message"), QStringLiteral("a@example.com"), QString(), QStringLiteral("body"));
        rec->clear();
        TForm_MTRead f;
        // Rows of the earlier cases stay in the table, so only the difference counts.
        const int before = int(rows(f).size());
        int stored = 0;
        const auto store = f.storeMessage;
        f.storeMessage = [&](const QByteArray &raw) {
            // stored is still 2 when the third message arrives, as it is raised only after the row
            // is written.
            const bool third = stored == 2;
            // A cancel here must not stop the store already under way: the row is still written
            // and the message deleted on the server, hence three rows.
            if (third && c.how == How::ClickBeforeTheRow)
                f.SB_Cancel->click();
            const bool ok = store(raw);
            ++stored;
            if (third && c.how == How::ClickAfterTheRow)
                f.SB_Cancel->click();
            // A zero timer does not click now but when the event loop next runs, which is after
            // this function has returned and the deletion has been sent.
            if (third && c.how == How::QueuedAfterTheRow)
                QTimer::singleShot(0, f.SB_Cancel, &QToolButton::click);
            return ok;
        };
        // While stored is 2 the receive is busy with the third message. If the rest of it arrives
        // in one piece it may still be stored, so either two or three rows are right.
        const QMetaObject::Connection gauge = QObject::connect(f.Gauge1, &QProgressBar::valueChanged, [&] {
            if (c.how == How::ClickFromTheGauge && stored == 2)
                f.SB_Cancel->click();
        });
        f.SB_GetClick();
        // The slot refers to stored, which is destroyed before the window, so the link is cut
        // while both exist.
        QObject::disconnect(gauge);
        EXPECT_FALSE(f.Transferring());
        EXPECT_TRUE(f.SB_Get->isEnabled());
        EXPECT_EQ(f.StatusLabel->text(), QStringLiteral("Operation has been canceled"));
        EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
        const int added = int(rows(f).size()) - before;
        if (c.rows >= 0)
            EXPECT_EQ(added, c.rows);
        else
            EXPECT_TRUE(added == 2 || added == 3) << added;
        // The rule behind all four cases: with three rows added, two messages must be left. A
        // higher sum means a message both stored and kept, a lower one a lost message.
        EXPECT_EQ(added + server->mailboxSize(), kMessages);
    }
}
