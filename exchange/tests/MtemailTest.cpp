// The e-mail composer, headless, sending to aiosmtpd on loopback; every message that
// arrives is read back by Python's email package.
#include "exchange/Mtemail.h"

#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/ClaimFixture.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/net/tests/MailTestServers.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/TestSupport.h"
#include "printing/MTQueue.h"
#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using orv::test::addRow;
using orv::test::SmtpTestServer;

namespace {

// Runs the composer against a mail server on loopback and checks what arrives, what the form shows
// and which files stay in the working folder. A test fills the address grids, claims, attachments
// and print files as a user or a picker would and clicks the send button; the click returns when
// the attempt is over, so results can be checked on the next line. Questions the form asks are
// answered from the message recorder, where an answer must be pushed before the click that raises
// the question. The data root is new for each test, while the working folder is shared and
// therefore cleared in SetUp.
class MtemailTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root;
    QString work;
    orv::ScopedMessageRecorder rec;
    std::unique_ptr<SmtpTestServer> server;
    // SentPauseMs is static and outlives the form, so its value is kept here and put back in
    // TearDown.
    int pausePrevious = 0;

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        work = workingFolder();
        // The folder outlasts the single test; print files left by an earlier one would disturb
        // the checks on what remains.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
        orv::db::Session::instance().setPrivateDir(work);
        CurrentUserName = QStringLiteral("Pat");
        CurrentUserID = 4;
        pausePrevious = TForm_MTEmail::SentPauseMs;
        // Without the pause after a send the tests do not have to wait for it.
        TForm_MTEmail::SentPauseMs = 0;
        // The server must be running before the preferences are written, because its port number
        // goes into OutPort1.
        server = std::make_unique<SmtpTestServer>(dir.path());
        WriteUserPrefString(QStringLiteral("Server1"), QStringLiteral("127.0.0.1"));
        WriteUserPrefString(QStringLiteral("OutPort1"), QString::number(server->port()));
        WriteUserPrefString(QStringLiteral("EMail Address1"), QStringLiteral("pat@example.com"));
        WriteUserPrefString(QStringLiteral("Name1"), QStringLiteral("Pat Adjuster"));
    }
    void TearDown() override
    {
        // The server is stopped while dir, the folder it was given, still exists.
        server.reset();
        TForm_MTEmail::SentPauseMs = pausePrevious;
        orv::test::pointDataRootAt(QString());
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        CurrentUserID = -1;
    }

    // The engine's private folder, the composer's working folder. The engine cannot be
    // given back an unset one, so the tests of this program share one that stays.
    static QString workingFolder()
    {
        // Built on the first call and kept until the program ends, because the engine goes on
        // naming this folder between tests.
        static orv::test::TempDir folder;
        return folder.file(QStringLiteral("kvw"));
    }

    // A claim of the data root with a file of its own.
    TClaimData makeClaim(int id, const QString &number)
    {
        // Id 11 gives the folder C11.KVW and, in the next statement, the file notes11.txt, so each
        // claim can be recognised inside a common archive.
        const QString sub = QStringLiteral("C%1.KVW").arg(id);
        orv::test::writeFile(QDir(root).filePath(QStringLiteral("KVWUSER/D1.KVD/") + sub + QStringLiteral("/notes%1.txt").arg(id)),
                             "claim notes");
        orv::db::Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        addRow(claims, {{"ClaimId", id}, {"BoxID", 1}, {"UserID", 4}, {"ClaimNumber", number}, {"Claimdir", "KVWUSER/D1.KVD"},
                        {"ClaimSubdir", sub}});
        // Repeats the folder parts written to the table row, so the composer finds the same files
        // by either way.
        return {number, QStringLiteral("KVWUSER/D1.KVD"), sub, id};
    }
    static void addClaim(TForm_MTEmail &f, const TClaimData &c)
    {
        // As the claim picker hands them over.
        f.ClaimList->addItem(c.ClaimNumber);
        // ClaimEntries() gives read access only, hence the cast. The entry must be added together
        // with the list item above, since the two lists run in parallel.
        const_cast<QList<TClaimData> &>(f.ClaimEntries()) << c;
    }
    // The grid takes ownership of the new item and deletes the one it replaces.
    static void address(QTableWidget *grid, int row, const QString &text) { grid->setItem(row, 0, new QTableWidgetItem(text)); }
    static QStringList column(QTableWidget *grid)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0) && !grid->item(r, 0)->text().isEmpty())
                out << QStringLiteral("%1:%2").arg(r).arg(grid->item(r, 0)->text());
        return out;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; without a
    // message the caller gets an empty object. Given a folder, the attachments are saved there in
    // a subfolder numbered by message, so the first one's are in got/0.
    QJsonObject onlyMessage(const QString &attachmentsTo = QString())
    {
        const QJsonArray all = server->messages(attachmentsTo);
        EXPECT_EQ(all.size(), 1);
        return all.isEmpty() ? QJsonObject() : all[0].toObject();
    }
    static QStringList names(const QJsonObject &msg)
    {
        QStringList out;
        for (const QJsonValue &a : msg[QStringLiteral("attachments")].toArray())
            out << a.toObject()[QStringLiteral("name")].toString() + QLatin1Char('|') + a.toObject()[QStringLiteral("type")].toString();
        return out;
    }
};

} // namespace

TEST_F(MtemailTest, SendsTheMessageWithOneArchiveOfBothClaimsAndTheUsersFiles)
{
    const TClaimData first = makeClaim(11, QStringLiteral("F-11"));
    const TClaimData second = makeClaim(12, QStringLiteral("F-12"));
    orv::test::writeFile(dir.file(QStringLiteral("files/estimate.pdf")), "%PDF-1.4");
    TForm_MTEmail f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Email Composer"));
    EXPECT_FALSE(f.CB1->isChecked());
    EXPECT_TRUE(f.CB_CompressPreview->isChecked());
    EXPECT_FALSE(f.BB_Cancel->isEnabled());
    address(f.ToList, 0, QStringLiteral("office@example.com"));
    // The gap between rows 0 and 5, and a copy address in row 1000, show that the whole grid is
    // read and empty rows are skipped.
    address(f.ToList, 5, QStringLiteral("second@example.com"));
    address(f.CCList, 1000, QStringLiteral("copy@example.com"));
    // 300 characters go in and 255 are expected to arrive.
    f.SubjectEdit->setText(QString(300, QLatin1Char('s')));
    f.BodyMemo->setPlainText(QStringLiteral("Two claims attached.\nRegards"));
    addClaim(f, first);
    addClaim(f, second);
    f.AttachList->addItem(dir.file(QStringLiteral("files/estimate.pdf")));
    f.BitBtn8->click();

    EXPECT_TRUE(f.SentFlag()) << rec->texts().join(QLatin1Char('|')).toStdString();
    // The claim archive is built in the working folder for the send and must be gone afterwards.
    EXPECT_FALSE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("Eclaim.kvz"))));
    EXPECT_EQ(f.StatusLabel->text(), QStringLiteral("Connection closed"));
    const QJsonObject msg = onlyMessage(dir.file(QStringLiteral("got")));
    EXPECT_EQ(msg["from"].toString(), QStringLiteral("Pat Adjuster <pat@example.com>"));
    EXPECT_EQ(msg["to"].toString(), QStringLiteral("office@example.com, second@example.com"));
    EXPECT_EQ(msg["cc"].toString(), QStringLiteral("copy@example.com"));
    EXPECT_EQ(msg["subject"].toString(), QString(255, QLatin1Char('s')));
    EXPECT_EQ(msg["bodytype"].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(msg["body"].toString().trimmed(), QStringLiteral("Two claims attached.\nRegards"));
    // Two claims give one archive, which comes before the user's own file. The PDF keeps its own
    // type.
    EXPECT_EQ(names(msg), (QStringList{QStringLiteral("Eclaim.kvz|application/octet-stream"),
                                       QStringLiteral("estimate.pdf|application/pdf")}));
    const QString listing = orv::test::runInstalledTool(QStringLiteral("unzip"), {QStringLiteral("-l"), dir.file(QStringLiteral("got/0/Eclaim.kvz"))});
    // The entries keep the claim's folder name, which keeps the files of the two claims apart in
    // one archive.
    EXPECT_TRUE(listing.contains(QStringLiteral("C11.KVW/notes11.txt"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("C12.KVW/notes12.txt")));
}

TEST_F(MtemailTest, PrintFilesGoZippedOrPlainAndThePreviewerUnderItsName)
{
    orv::test::writeFile(QDir(work).filePath(QStringLiteral("Roof.KVP")), "printed roof");
    // This print file is never attached; it is here for the check on closing at the end.
    orv::test::writeFile(QDir(work).filePath(QStringLiteral("Other.KVP")), "another printout");
    const QString previewer = PreviewerProgramPath();
    const bool madePreviewer = !QFileInfo::exists(previewer);
    if (madePreviewer)
        orv::test::writeFile(previewer, "previewer program");
    // A destructor does the removal so that it also happens when a failed ASSERT leaves the test
    // early.
    struct Remove {
        bool made;
        QString path;
        ~Remove()
        {
            if (made)
                QFile::remove(path);
        }
    } remove{madePreviewer, previewer};

    TForm_MTEmail f;
    address(f.ToList, 0, QStringLiteral("office@example.com"));
    f.SubjectEdit->setText(QStringLiteral("Roof"));
    f.AddAttachedPrintFile(QStringLiteral("Roof"));
    // Ticking this box adds the previewer program to the message. Compression is on by default, so
    // the print file goes as Roof.QVR.
    f.CB1->setChecked(true);
    f.BitBtn8->click();
    QJsonObject msg = onlyMessage(dir.file(QStringLiteral("got")));
    EXPECT_EQ(names(msg), (QStringList{QFileInfo(previewer).fileName() + QStringLiteral("|application/octet-stream"),
                                       QStringLiteral("Roof.QVR|application/octet-stream")}));
    // The option -Z1 prints bare entry names, one to a line, so the whole output can be compared
    // with the single name expected.
    const QString listing = orv::test::runInstalledTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), dir.file(QStringLiteral("got/0/Roof.QVR"))});
    EXPECT_EQ(listing.trimmed(), QStringLiteral("Roof.KVP"));

    // The same form sends again with both options off: no previewer, and the print file goes under
    // its own name.
    f.CB1->setChecked(false);
    f.CB_CompressPreview->setChecked(false);
    f.BitBtn8->click();
    // An ASSERT, because the next line reads index 1.
    ASSERT_EQ(server->messages().size(), 2);
    msg = server->messages()[1].toObject();
    EXPECT_EQ(names(msg), QStringList{QStringLiteral("Roof.KVP|application/octet-stream")});

    // Closing removes the print files of the working folder.
    f.reject();
    EXPECT_FALSE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("Roof.KVP"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("Roof.QVR"))));
    // Closing clears the print files of the folder and not just the attached one.
    EXPECT_FALSE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("Other.KVP"))));
}

TEST_F(MtemailTest, WithoutRecipientsOrSenderNothingIsSent)
{
    // Each case lacks one thing. The second has a recipient, so the check gets as far as the
    // sender, and it is a CC address, which shows that a copy alone counts as a recipient.
    const struct {
        bool recipient;
        const char *sender;
        QString error;
    } cases[] = {{false, "pat@example.com", QStringLiteral("At least one Recipient, CC or BCC must be entered")},
                 {true, "", QStringLiteral("The address of sender is required")}};
    for (const auto &c : cases) {
        // The sender is written before the form is built.
        WriteUserPrefString(QStringLiteral("EMail Address1"), QLatin1String(c.sender));
        TForm_MTEmail f;
        f.SubjectEdit->setText(QStringLiteral("s"));
        if (c.recipient)
            address(f.CCList, 3, QStringLiteral("copy@example.com"));
        // Drops earlier messages so that the text found below comes from this click.
        rec->clear();
        f.BitBtn8->click();
        EXPECT_FALSE(f.SentFlag());
        EXPECT_FALSE(f.Sending());
        // After a refused send the button must be usable again for another try.
        EXPECT_TRUE(f.BitBtn8->isEnabled());
        EXPECT_EQ(f.StatusLabel->text(), c.error);
        EXPECT_TRUE(rec->texts().contains(c.error)) << rec->texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(server->messages().size(), 0);
}

TEST_F(MtemailTest, AnEmptySubjectIsAskedFor)
{
    TForm_MTEmail f;
    address(f.ToList, 0, QStringLiteral("office@example.com"));
    // The question is raised inside the click, so its answer has to be waiting beforehand.
    rec->pushAnswer(orv::mrNo);
    f.BitBtn8->click();
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("Send Email With No Subject? "));
    EXPECT_EQ(server->messages().size(), 0);
    rec->pushAnswer(orv::mrYes);
    f.BitBtn8->click();
    // The refusal above left the server empty, so the one message counted here is from the second
    // click.
    EXPECT_EQ(onlyMessage()["subject"].toString(), QString());
    EXPECT_TRUE(f.SentFlag());
}

TEST_F(MtemailTest, CancelDuringASendAndTheClosingQuestions)
{
    // 20 MiB keep the transfer going long enough for the timer to act in the middle of it.
    orv::test::writeFile(dir.file(QStringLiteral("big.bin")), QByteArray(20 * 1024 * 1024, 'b'));
    // Serves as a marker: it stays while the form is open and disappears when the form really
    // closes.
    orv::test::writeFile(QDir(work).filePath(QStringLiteral("Left.KVP")), "x");
    TForm_MTEmail f;
    address(f.ToList, 0, QStringLiteral("office@example.com"));
    f.SubjectEdit->setText(QStringLiteral("big"));
    f.AttachList->addItem(dir.file(QStringLiteral("big.bin")));
    bool cancelEnabled = false;
    QTimer during;
    during.setInterval(1);
    // Fires while click() is still running, because the form keeps handling events during a send.
    // It waits until the gauge has left 0, so the cancel falls into a transfer that is under way.
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!f.Sending() || f.Gauge1->value() == 0)
            return;
        // Stopped first so that the events handled by the calls below cannot start this step a
        // second time.
        during.stop();
        // Noted here and checked after the click, since the buttons are in this state only during
        // the send.
        cancelEnabled = f.BB_Cancel->isEnabled() && !f.BitBtn8->isEnabled();
        f.reject(); // closing while sending
        f.BB_Cancel->click();
    });
    during.start();
    f.BitBtn8->click();
    EXPECT_TRUE(cancelEnabled);
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Transfer in Progress.  Click Cancel button first.")));
    EXPECT_FALSE(f.SentFlag());
    EXPECT_FALSE(f.Sending());
    EXPECT_EQ(server->messages().size(), 0);

    rec->clear();
    // No keeps the form open, so the marker file must survive; the second attempt with Yes removes
    // it.
    rec->pushAnswer(orv::mrNo);
    f.reject();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Email Was Not Sent. Are You Sure You Want To Quit?")});
    EXPECT_TRUE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("Left.KVP")))) << "kept open";
    rec->pushAnswer(orv::mrYes);
    f.reject();
    // The flag is set although no message went out: agreeing to quit sets it too.
    EXPECT_TRUE(f.SentFlag());
    EXPECT_FALSE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("Left.KVP"))));
}

TEST_F(MtemailTest, GridsCompactAndPickedAddressesFillFromTheFirstEmptyRow)
{
    TForm_MTEmail f;
    // Filled out of order and with gaps. Compacting keeps the row order, so rows 1, 3 and 999
    // become 0, 1 and 2.
    address(f.ToList, 3, QStringLiteral("c@example.com"));
    address(f.ToList, 1, QStringLiteral("a@example.com"));
    address(f.ToList, 999, QStringLiteral("z@example.com"));
    TForm_MTEmail::CompactGrid(f.ToList);
    EXPECT_EQ(column(f.ToList), (QStringList{"0:a@example.com", "1:c@example.com", "2:z@example.com"}));

    // A full grid: the picked addresses go from row 1000 on, and the rest is lost.
    for (int r = 0; r < TForm_MTEmail::kAddressRows; ++r)
        address(f.CCList, r, QStringLiteral("cc%1@example.com").arg(r));
    // Takes the place of the user in the modal address picker: it fills the picker's lists and
    // accepts. The cast holds because the button clicked below opens that dialog.
    orv::controls::ScopedModalRunner picker([](QDialog &d) {
        auto &p = static_cast<TForm_MTEmaila &>(d);
        p.LB_To->addItems({QStringLiteral("new1@example.com"), QStringLiteral("new2@example.com")});
        p.LB_CC->addItems({QStringLiteral("x@example.com"), QStringLiteral("y@example.com")});
        return int(QDialog::Accepted);
    });
    f.SpeedButton1->click();
    // Rows 0 to 2 are taken, so the picked addresses start at row 3.
    EXPECT_EQ(column(f.ToList), (QStringList{"0:a@example.com", "1:c@example.com", "2:z@example.com", "3:new1@example.com",
                                             "4:new2@example.com"}));
    // The grid has no empty row, so the first picked address replaces the one in row 1000 and the
    // second finds no place. Row 999 must stay as it was.
    EXPECT_EQ(f.CCList->item(1000, 0)->text(), QStringLiteral("x@example.com"));
    EXPECT_EQ(f.CCList->item(999, 0)->text(), QStringLiteral("cc999@example.com"));
}

TEST_F(MtemailTest, DroppedFilesAddTheFirstAndClearEmptiesEverything)
{
    TForm_MTEmail f;
    f.DropFiles({QStringLiteral("/tmp/one.txt"), QStringLiteral("/tmp/two.txt"), QStringLiteral("/tmp/three.txt")});
    ASSERT_EQ(f.AttachList->count(), 1);
    EXPECT_EQ(f.AttachList->item(0)->text(), QStringLiteral("/tmp/one.txt"));
    // The path has 301 characters with its slash and is cut to 255.
    f.DropFiles({QStringLiteral("/") + QString(300, QLatin1Char('p'))});
    EXPECT_EQ(f.AttachList->item(1)->text().size(), 255);

    address(f.ToList, 0, QStringLiteral("office@example.com"));
    f.SubjectEdit->setText(QStringLiteral("s"));
    addClaim(f, {QStringLiteral("F-1"), QStringLiteral("KVWUSER/D1.KVD"), QStringLiteral("C1.KVW"), 1});
    f.AddAttachedPrintFile(QStringLiteral("Roof"));
    // No must leave the form as it is, which the unchanged count of 2 shows before the Yes.
    rec->pushAnswer(orv::mrNo);
    f.BitBtn11->click();
    EXPECT_EQ(f.AttachList->count(), 2);
    rec->pushAnswer(orv::mrYes);
    f.BitBtn11->click();
    EXPECT_EQ(rec->texts().last(), QStringLiteral("This Will Clear EVERYTHING From This Form, Are You Sure?"));
    EXPECT_EQ(f.AttachList->count(), 0);
    EXPECT_EQ(f.ClaimList->count(), 0);
    // The claim data behind the list has to go together with the visible entries, or a later send
    // would still have claims to pack.
    EXPECT_TRUE(f.ClaimEntries().isEmpty());
    EXPECT_EQ(f.PreviewList->count(), 0);
    EXPECT_TRUE(column(f.ToList).isEmpty());
    EXPECT_TRUE(f.SubjectEdit->text().isEmpty());
}

TEST_F(MtemailTest, APrintoutListsPrintFilesByTheirKvpNamesAndTheClaimArchive)
{
    orv::test::writeFile(QDir(work).filePath(QStringLiteral("Roof.KVP")), "printed roof");
    TForm_MTEmail f;
    address(f.ToList, 0, QStringLiteral("office@example.com"));
    f.SubjectEdit->setText(QStringLiteral("Roof report"));
    f.AddAttachedPrintFile(QStringLiteral("Roof"));
    // The claim's folder is not created here, because a printout names the archive without needing
    // its contents.
    addClaim(f, {QStringLiteral("F-1"), QStringLiteral("KVWUSER/D1.KVD"), QStringLiteral("C1.KVW"), 1});
    QStringList texts;
    // With no setup dialog and the preview replaced, the print runs through without a window. The
    // handler keeps the texts of page 1.
    f.ReportSystem().setupDialog = nullptr;
    f.ReportSystem().showPreview = [&](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> pages) {
        texts = orv::report::test::textsOf(*pages, 1);
    };
    f.BitBtn1->click();
    EXPECT_EQ(f.ReportSystem().DefaultName, QStringLiteral("Email - Roof report"));
    // The attachment list may wrap, so the texts are joined before searching. The print file
    // appears as Roof.KVP although compression is on by default.
    EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("Roof.KVP]; ["))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("Eclaim.kvz]")));
    EXPECT_FALSE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("Roof.QVR")));
    // No archive may be left behind by printing, neither for the claim nor for the print file.
    EXPECT_FALSE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("Eclaim.kvz"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("Roof.QVR"))));
    EXPECT_EQ(server->messages().size(), 0);
}
