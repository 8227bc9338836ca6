// The toolbox's shared-files page against the test warehouse: the server's date list and
// the page's dates and buttons, damaged and missing lists, Get and Put of two kinds with
// their questions, a kind in use on another process, a damaged archive, and the flag
// that has the main window bring the claims root up to date.
#include "exchange/WarehouseAuxFiles.h"

#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "exchange/ClaimTransfer.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/tests/WarehouseFixture.h"
#include "platform/core/DateNumbers.h"
#include "platform/db/Session.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/OtherProgram.h"
#include "platform/zip/tests/ZipTestSupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Two different days, so that mixed-up kinds show in the labels; 05/06 would also show a swap of
// day and month.
const QDate kPhoneBookDay(2024, 5, 6);
const QDate kFeeDay(2023, 11, 30);

// Plays the server through files in the test warehouse: what the page is to get is written under
// AUX, and what it puts is looked for under home(). Questions and messages end up in `rec`, which
// also gives the answers queued with pushAnswer().
class WarehouseAuxFilesTest : public WarehouseFixture {
protected:
    void SetUp() override
    {
        WarehouseFixture::SetUp();
        // The labels and questions are compared as text, so the date format must not depend on the
        // machine.
        orv::controls::SetShortDateFormat(QStringLiteral("MM/DD/YYYY"));
    }
    QString serverFile(const QString &name) const { return warehouse->virtualFile(QStringLiteral("AUX"), name); }
    // Replaces the whole list, so kinds left out of `entries` count as never stored.
    void serveList(const QList<std::pair<QString, QDate>> &entries) const
    {
        QByteArray bytes;
        // The half adds a time of day to the day number. The page must drop it and show the bare
        // date.
        for (const auto &[code, day] : entries)
            bytes += AuxFileRecordBytes(code, orv::DateToNumber(day) + 0.5);
        orv::test::writeFile(serverFile(QStringLiteral("AUXFILES.DAT")), bytes);
    }
    // Opens the table anew each time, so the count reflects what a Get or a Put has left.
    int rows(const char *table) const
    {
        orv::db::Table t(root, QLatin1String(table));
        t.open();
        return t.recordCount();
    }
    // The server's archive of `kind`, packed from the claims root as it is now.
    void serveArchive(int kind) const
    {
        const TAuxFileKind *k = FindAuxFileKind(kind);
        const QString packed = dir.file(k->uploadName);
        // An ASSERT in a helper leaves only the helper. The test would go on without the archive
        // and fail at its later checks.
        ASSERT_EQ(BuildAuxArchive(kind, packed), 0) << rec->texts().join(QLatin1Char('|')).toStdString();
        // Packed under the upload name but served under the download name: the phone book goes up
        // as PHB.AUX and comes down as PHB.PHB.
        orv::test::writeFile(serverFile(k->downloadName), orv::test::readFile(packed));
        QFile::remove(packed);
    }
    QStringList shownTexts() const { return rec->texts(); }
    // Get and Put ask with the same words and differ only in the action: "retrieve" for Get,
    // "update" for Put.
    static QString question(const char *kind, const QDate &day, const char *action)
    {
        return QStringLiteral("The %1 Files were last updated on\n%2\nDo you want to %3 these files now?")
            .arg(QLatin1String(kind), orv::controls::DateToText(day), QLatin1String(action));
    }
};

// Works on the bytes of the list alone, without a page or a server.
TEST(AuxFileListTest, RecordsAreReadAndDamagedListsRefused)
{
    // The first code is in lower case with a blank after it, and its day carries a fraction of
    // 0.75; the parser has to tidy both.
    QByteArray list = AuxFileRecordBytes(QStringLiteral("phb "), orv::DateToNumber(kPhoneBookDay) + 0.75)
                      + AuxFileRecordBytes(QStringLiteral("FEE"), orv::DateToNumber(kFeeDay));
    QString error;
    const auto parsed = ParseAuxFileList(list, &error);
    ASSERT_TRUE(parsed.has_value()) << error.toStdString();
    ASSERT_EQ(parsed->size(), 2);
    EXPECT_EQ(parsed->at(0).code, QStringLiteral("PHB")); // trimmed and upper-cased
    EXPECT_EQ(parsed->at(0).date, kPhoneBookDay);
    // The lookup ignores case as well: "fee" finds the entry stored as FEE.
    EXPECT_EQ(FindAuxFileDate(*parsed, QStringLiteral("fee"))->date, kFeeDay);
    EXPECT_EQ(FindAuxFileDate(*parsed, QStringLiteral("ACT")), nullptr);
    // No bytes at all make a valid list without entries, not a damaged one.
    EXPECT_TRUE(ParseAuxFileList(QByteArray(), &error)->isEmpty());
    // Bytes after the last whole record are no record.
    for (const qsizetype size : {qsizetype(kAuxFileRecordSize + 11), qsizetype(11)}) {
        const auto cut = ParseAuxFileList(list.left(size), &error);
        ASSERT_TRUE(cut.has_value()) << size;
        // Integer division gives the number of whole records: 1 for a record and 11 more bytes, 0
        // for 11 bytes alone.
        EXPECT_EQ(cut->size(), size / kAuxFileRecordSize);
    }

    // Both records have the right size but a number that is no day. One such record is enough to
    // refuse the whole list.
    const struct {
        const char *what;
        QByteArray bytes;
    } damaged[] = {
        {"no date", AuxFileRecordBytes(QStringLiteral("PHB"), std::nan(""))},
        {"a date past the last day", AuxFileRecordBytes(QStringLiteral("PHB"), 1e12)},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.what);
        // Emptied so that a message left from the previous case cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(ParseAuxFileList(c.bytes, &error).has_value());
        EXPECT_TRUE(error.startsWith(QStringLiteral("The shared files list is damaged"))) << error.toStdString();
    }
}

TEST_F(WarehouseAuxFilesTest, ThePageShowsTheListsDatesAndEnablesGetForListedKindsOnly)
{
    serveList({{QStringLiteral("PHB"), kPhoneBookDay}, {QStringLiteral("FEE"), kFeeDay}});
    TForm_ZUK2 f;
    // Nothing retrieved yet: nothing to get.
    for (QPushButton *b : f.BtnGetAux)
        EXPECT_FALSE(b->isEnabled());
    // The dates are fetched while connecting to this page; no button is pressed for it.
    connectTo(f, f.PAuxFiles);
    // The order is that of the kind numbers: PHB is 1 and FEE is 7. The page's button and label
    // arrays follow the same order from 0, so FEE is at index 6.
    const struct {
        const char *code;
        const char *caption;
        QString label;
        bool get;
    } expected[] = {
        {"PHB", "Phone Book", QStringLiteral("Updated: 05/06/2024"), true},
        {"ACT", "Activities", QStringLiteral("Updated: NEVER"), false},
        {"TPL", "Templates", QStringLiteral("Updated: NEVER"), false},
        {"ART", "Adhoc Reports", QStringLiteral("Updated: NEVER"), false},
        {"APT", "Appointments", QStringLiteral("Updated: NEVER"), false},
        {"DIA", "Diary Items", QStringLiteral("Updated: NEVER"), false},
        {"FEE", "Fee Schedule", QStringLiteral("Updated: 11/30/2023"), true},
        {"CDI", "Custom DB Items", QStringLiteral("Updated: NEVER"), false},
    };
    int kind = 0;
    for (const auto &e : expected) {
        SCOPED_TRACE(e.code);
        // Raised before use, because kinds count from 1.
        ++kind;
        const QString code = QLatin1String(e.code);
        EXPECT_EQ(f.findChild<QLabel *>(QStringLiteral("lblAux") + code)->text(), QLatin1String(e.caption));
        EXPECT_EQ(f.findChild<QLabel *>(QStringLiteral("lblUpdated") + code)->text(), e.label);
        auto *get = f.findChild<QPushButton *>(QStringLiteral("BtnGet") + code);
        auto *put = f.findChild<QPushButton *>(QStringLiteral("BtnPut") + code);
        EXPECT_EQ(get->isEnabled(), e.get);
        // Put does not depend on the list; it is how a kind gets stored for the first time.
        EXPECT_TRUE(put->isEnabled());
        // Both buttons of a row must carry the same kind, or Get and Put would work on different
        // files.
        EXPECT_EQ(get->property("tag").toInt(), kind);
        EXPECT_EQ(put->property("tag").toInt(), kind);
    }
    EXPECT_TRUE(rec->shown().empty()) << shownTexts().join(QLatin1Char('|')).toStdString();

    // A damaged list, then none at all: each says so and the last good list stays.
    for (const QByteArray &bytes : {QByteArray(30, 'x'), QByteArray()}) {
        if (bytes.isEmpty())
            QFile::remove(serverFile(QStringLiteral("AUXFILES.DAT")));
        else
            orv::test::writeFile(serverFile(QStringLiteral("AUXFILES.DAT")), bytes);
        // Drops the messages of the round before, so that exactly one is expected after the
        // refresh.
        rec->clear();
        f.RefreshAuxFileDates();
        ASSERT_EQ(rec->shown().size(), 1u);
        EXPECT_TRUE(rec->shown().front().text.startsWith(QStringLiteral("Error in Get Auxilliary File data transfer.")));
        // Index 0 is PHB, listed before and still on offer; index 1 is ACT, which never was.
        EXPECT_TRUE(f.BtnGetAux[0]->isEnabled());
        EXPECT_FALSE(f.BtnGetAux[1]->isEnabled());
        EXPECT_EQ(f.lblAuxDate[6]->text(), QStringLiteral("Updated: 11/30/2023"));
    }
}

// Here there is no earlier good list to fall back on, unlike in the damaged rounds above.
TEST_F(WarehouseAuxFilesTest, WithoutAnyListEveryGetStaysDisabled)
{
    TForm_ZUK2 f;
    connectTo(f, f.PAuxFiles);
    // Ends the test when nothing was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(rec->shown().empty());
    EXPECT_EQ(rec->shown().back().text, QStringLiteral("Error in Get Auxilliary File data transfer."));
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(f.BtnGetAux[i]->isEnabled());
        EXPECT_TRUE(f.BtnPutAux[i]->isEnabled());
        EXPECT_EQ(f.lblAuxDate[i]->text(), QStringLiteral("Updated: NEVER"));
    }
}

TEST_F(WarehouseAuxFilesTest, PutStoresTheKindsArchiveAskingOnlyWhenTheServerHasOne)
{
    appendRow(root, QStringLiteral("mtadds.db"), {{"Last Name", QStringLiteral("Jones")}});
    // Lists FEE but not PHB, which gives one kind stored before and one never stored.
    serveList({{QStringLiteral("FEE"), kFeeDay}});
    TForm_ZUK2 f;
    connectTo(f, f.PAuxFiles);
    const QString phoneBook = warehouse->home(QStringLiteral("PHB.AUX"));
    const QString fees = warehouse->home(QStringLiteral("FEE.AUX"));

    // Never stored: no question.
    rec->clear();
    f.findChild<QPushButton *>(QStringLiteral("BtnPutPHB"))->click();
    EXPECT_TRUE(rec->shown().empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFileInfo::exists(phoneBook));
    QString out;
    // An outside program reads the archive, so the check does not lean on the code that packed it.
    // With -Z1, unzip prints just the names, one to a line.
    EXPECT_EQ(orv::test::runProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), phoneBook}, dir.path(), &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("mtadds."), Qt::CaseInsensitive)) << out.toStdString();
    EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Idle"));
    EXPECT_EQ(f.PB->value(), 0);
    // The archive does not stay in the user's folder.
    EXPECT_FALSE(QFileInfo::exists(f.WorkFolder + QStringLiteral("PHB.AUX")));
    // The warehouse now lists it: the page shows its date and it can be got back.
    EXPECT_EQ(f.lblAuxDate[0]->text(), QStringLiteral("Updated: ") + orv::controls::DateToText(QDate::currentDate()));
    ASSERT_TRUE(f.BtnGetAux[0]->isEnabled());
    // Counted before the table is emptied, so the rows found after the Get can only have come from
    // the archive just stored.
    const int book = rows("mtadds.db");
    orv::db::emptyTable(root, QStringLiteral("mtadds.db"));
    rec->pushAnswer(orv::mrYes);
    f.BtnGetAux[0]->click();
    EXPECT_EQ(rows("mtadds.db"), book) << shownTexts().join(QLatin1Char('|')).toStdString();

    // Stored before: asked, and No sends nothing.
    for (const int answer : {int(orv::mrNo), int(orv::mrYes)}) {
        rec->clear();
        rec->pushAnswer(answer);
        f.findChild<QPushButton *>(QStringLiteral("BtnPutFEE"))->click();
        ASSERT_FALSE(rec->shown().empty());
        // The date still comes from the served list, as neither the phone book's Put nor the No
        // changes the entry for FEE.
        EXPECT_EQ(rec->shown().front().text, question("Fee Schedule", kFeeDay, "update"));
        EXPECT_EQ(QFileInfo::exists(fees), answer == orv::mrYes);
    }
}

TEST_F(WarehouseAuxFilesTest, GetReplacesTheKindsTablesAfterTheQuestion)
{
    appendRow(root, QStringLiteral("mtadds.db"), {{"Last Name", QStringLiteral("Jones")}});
    appendRow(root, QStringLiteral("mtschidx.db"), {{"Schedule Name", QStringLiteral("Standard")}});
    appendRow(root, QStringLiteral("mtschdat.db"), {{"Index", 1}, {"Range", QStringLiteral("0-100")}});
    const int book = rows("mtadds.db");
    // Both archives are packed while the tables hold rows, and the tables are emptied only
    // afterwards. Kind 1 is the phone book, kind 7 the fee schedule.
    serveArchive(1);
    serveArchive(7);
    for (const char *table : {"mtadds.db", "mtschidx.db", "mtschdat.db"})
        orv::db::emptyTable(root, QLatin1String(table));
    serveList({{QStringLiteral("PHB"), kPhoneBookDay}, {QStringLiteral("FEE"), kFeeDay}});
    TForm_ZUK2 f;
    connectTo(f, f.PAuxFiles);

    // No: nothing changes and nothing is flagged.
    rec->clear();
    rec->pushAnswer(orv::mrNo);
    f.findChild<QPushButton *>(QStringLiteral("BtnGetPHB"))->click();
    // Only the question may appear: after No there is neither a transfer nor a message about one.
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown().front().text, question("Phone Book", kPhoneBookDay, "retrieve"));
    EXPECT_EQ(rows("mtadds.db"), 0);
    // This flag later tells the main window that shared tables were replaced, so a declined Get
    // must leave it off.
    EXPECT_FALSE(f.SharedFilesRetrieved);

    rec->clear();
    rec->pushAnswer(orv::mrYes);
    f.findChild<QPushButton *>(QStringLiteral("BtnGetPHB"))->click();
    EXPECT_EQ(rows("mtadds.db"), book) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(f.SharedFilesRetrieved);
    EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Idle"));
    // The downloaded archive is only a carrier and must be gone from the user's folder once it is
    // unpacked.
    EXPECT_FALSE(QFileInfo::exists(f.WorkFolder + QStringLiteral("PHB.PHB")));

    // The fee schedule brings both of its tables.
    rec->clear();
    rec->pushAnswer(orv::mrYes);
    f.findChild<QPushButton *>(QStringLiteral("BtnGetFEE"))->click();
    EXPECT_EQ(rows("mtschidx.db"), 1) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows("mtschdat.db"), 1);
}

// One case fails in the transfer, the other in the unpacking. In both, the table must keep its
// rows and the status must return to Idle.
TEST_F(WarehouseAuxFilesTest, AFailedOrDamagedGetLeavesTheTablesAsTheyWere)
{
    appendRow(root, QStringLiteral("mtadds.db"), {{"Last Name", QStringLiteral("Jones")}});
    const int book = rows("mtadds.db");
    serveList({{QStringLiteral("PHB"), kPhoneBookDay}});
    TForm_ZUK2 f;
    connectTo(f, f.PAuxFiles);
    const struct {
        const char *what;
        QByteArray archive; // empty: none on the server
        QString message;
    } cases[] = {
        {"no archive on the server", QByteArray(), QStringLiteral("Error in Get AUX File data transfer.")},
        {"not a zip", QByteArray("not a zip"), QStringLiteral("Invalid Archive cannot extract Information")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what an earlier case served, so that "none on the server" holds whatever the
        // order of the cases.
        QFile::remove(serverFile(QStringLiteral("PHB.PHB")));
        if (!c.archive.isEmpty())
            orv::test::writeFile(serverFile(QStringLiteral("PHB.PHB")), c.archive);
        rec->clear();
        rec->pushAnswer(orv::mrYes);
        f.BtnGetAux[0]->click();
        // Exactly two texts: the question answered with Yes, then the error.
        ASSERT_EQ(rec->shown().size(), 2u);
        EXPECT_TRUE(rec->shown().back().text.startsWith(c.message)) << rec->shown().back().text.toStdString();
        EXPECT_EQ(rows("mtadds.db"), book);
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Idle"));
    }
}

TEST_F(WarehouseAuxFilesTest, AKindInUseOnAnotherProcessIsRefusedWithNothingSent)
{
    appendRow(root, QStringLiteral("mtadds.db"), {{"Last Name", QStringLiteral("Jones")}});
    serveArchive(1);
    serveList({{QStringLiteral("PHB"), kPhoneBookDay}});
    // The bytes of the file are kept, not just the row count, so that a rewrite with the same
    // number of rows would show too.
    const QByteArray book = orv::test::readFile(QDir(root).filePath(QStringLiteral("mtadds.db")));
    TForm_ZUK2 f;
    connectTo(f, f.PAuxFiles);
    // A second process is needed to hold the table, so that the page meets a lock from outside its
    // own session.
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL),
                                  {QStringLiteral("hold-table"), orv::db::Session::instance().netDir(), root,
                                   QStringLiteral("mtadds.DB"), QStringLiteral("Other")});
    // The clicks below only mean something once the other process has the table.
    ASSERT_TRUE(other.ready());

    rec->clear();
    // Yes is needed here because PHB is on the list, so Put asks before it tries to pack.
    rec->pushAnswer(orv::mrYes);
    f.BtnPutAux[0]->click();
    ASSERT_FALSE(rec->shown().empty());
    // Only the end is compared, as the text in front of it is not this test's concern.
    EXPECT_TRUE(rec->shown().back().text.endsWith(QStringLiteral("Cannot create archive to store, Please try later.")))
        << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(warehouse->home(QStringLiteral("PHB.AUX"))));

    rec->clear();
    rec->pushAnswer(orv::mrYes);
    f.BtnGetAux[0]->click();
    ASSERT_FALSE(rec->shown().empty());
    EXPECT_TRUE(rec->shown().back().text.endsWith(QStringLiteral("Cannot unarchive to database directory, Please try later.")));
    EXPECT_EQ(orv::test::readFile(QDir(root).filePath(QStringLiteral("mtadds.db"))), book);
}

TEST_F(WarehouseAuxFilesTest, AfterAGetTheToolboxTellsTheMainWindowToUpdateTheClaimsRoot)
{
    serveArchive(1);
    serveList({{QStringLiteral("PHB"), kPhoneBookDay}});
    // The toolbox is opened by its registered name rather than directly, so the result passes
    // through the same opener the program looks up.
    RegisterWarehouseToolbox();
    const TExchangeWindowOpener open = FindExchangeWindow(QStringLiteral("TForm_ZUK2"));
    ASSERT_TRUE(open);
    // Opens the toolbox twice, once just connecting and once with a Get, to show that the flag
    // follows the Get and not the visit.
    for (const bool get : {false, true}) {
        SCOPED_TRACE(get);
        // Takes the place of the modal loop: the lambda gets the dialog, plays the user and
        // returns the result, so open() does not wait for input.
        orv::controls::ScopedModalRunner runner([&](QDialog &d) {
            // Any other dialog that comes up is rejected at once instead of being driven as the
            // toolbox.
            auto *f = dynamic_cast<TForm_ZUK2 *>(&d);
            if (!f)
                return int(QDialog::Rejected);
            connectTo(*f, f->PAuxFiles);
            if (get) {
                rec->pushAnswer(orv::mrYes);
                f->BtnGetAux[0]->click();
            }
            f->close();
            return int(QDialog::Rejected);
        });
        const TExchangeWindowResult result = open(nullptr);
        EXPECT_EQ(result.downloadedSharedFiles, get);
    }
    // The registry outlives this test, so the opener is replaced by an empty one for the tests
    // that follow.
    RegisterExchangeWindow(QStringLiteral("TForm_ZUK2"), {});
}

} // namespace
