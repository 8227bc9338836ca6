// Storing claims on the test warehouse from the toolbox's upload page: new server ids and
// the login's ids, claims with an older version on the server, ids refused, a claim held
// by another program, refused stores, the verification switch, the estimate-data-only
// page, the drawer question and the batch's warnings window.
#include "exchange/zuk2.h"

#include "areas/MTCom1.h"
#include "controls/ModalRunner.h"
#include "exchange/tests/WarehouseFixture.h"
#include "exchange/ClaimTransfer.h"
#include "exchange/ClaimVerify.h"
#include "foundation/CurrentUser.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/UserPrefs.h"
#include "platform/core/IniFile.h"
#include "platform/net/tests/TestWarehouse.h"
#include "platform/testsupport/OtherProgram.h"
#include "platform/testsupport/LayoutCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QtEndian>
#include <QTabBar>
#include <QApplication>

namespace {

using orv::test::TestWarehouse;

// Runs the toolbox's upload page against a warehouse that the test controls and checks what ends
// up on both sides. SetUp makes claim 1 complete and installs a runner that answers the dialogs
// the page opens. A test then arranges server files, flags or locks, connects a TForm_ZUK2, picks
// an item in one of the trees and clicks a store button. Results are read back from the tables,
// from the files in zkz_stored and from the messages in rec. What happened in the dialogs passes
// from the runner to the test through windowsShown and warningsText.
class WarehouseUploadTest : public WarehouseFixture {
protected:
    std::unique_ptr<orv::controls::ScopedModalRunner> runner;
    QStringList windowsShown;
    QString warningsText;
    // When set, it answers the verification window and its return value becomes the dialog's
    // result. Left empty, that window is accepted without being shown.
    std::function<int(QDialog &)> onVerify;

    void SetUp() override
    {
        WarehouseFixture::SetUp();
        // The claim from the template, every required field filled.
        for (const QString &name : QDir(ResolvePath(root, QStringLiteral("Empty"))).entryList(QDir::Files))
            if (!QFileInfo::exists(QDir(claimDir).filePath(name)))
                QFile::copy(QDir(ResolvePath(root, QStringLiteral("Empty"))).filePath(name), QDir(claimDir).filePath(name));
        // Claim 1 starts at CLVersion 1, and no SRVClaimID is set here. Tests that need another
        // state call setClaimRow again for single fields.
        setClaimRow(1, {{"UsersClaimName", QStringLiteral("OF-1")}, {"PolicyNumber", QStringLiteral("P-1")},
                     {"DateOfLoss", QDate(2024, 1, 2)}, {"TypeOfPolicy", QStringLiteral("Homeowners")},
                     {"TypeOfLoss", QStringLiteral("Fire")}, {"ClaimType", 3}, {"DAssigned", QDate(2024, 1, 3)},
                     {"Primary Ins Last Name", QStringLiteral("Smith")}, {"LStreet", QStringLiteral("1 Main St")},
                     {"LCity", QStringLiteral("Springfield")}, {"LState", QStringLiteral("IL")},
                     {"LZip", QStringLiteral("62701")}, {"CLVersion", 1}});
        // Each entry reads "objectName|title", so a search for "|Warnings" finds a title that
        // begins with that word. The memo's text is copied here, while the window exists.
        runner = std::make_unique<orv::controls::ScopedModalRunner>([this](QDialog &d) {
            windowsShown << d.objectName() + QLatin1Char('|') + d.windowTitle();
            if (auto *warnings = dynamic_cast<TMTCom1 *>(&d))
                warningsText = warnings->Memo1->toPlainText();
            if (dynamic_cast<TFormClaimVerify *>(&d) && onVerify) {
                d.show();
                return onVerify(d);
            }
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        // The runner goes first because its callback captures this and writes to the members; the
        // base then takes down what it set up.
        runner.reset();
        WarehouseFixture::TearDown();
    }

    // Opens the claims table afresh on each call, so it gives what was written to the table, not a
    // value held by the page. A missing claim fails the test but does not stop it.
    QVariant claimValue(int id, const char *field) const
    {
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        EXPECT_TRUE(t.locate(QStringLiteral("ClaimId"), {id}));
        return t.fieldByName(QLatin1String(field))->value();
    }
    // The records are laid end to end with nothing between them. Call it before connect, so that
    // the list is there when the page sorts its claims.
    void serverList(const QList<TServerClaim> &claims) const
    {
        QByteArray bytes;
        for (const TServerClaim &c : claims)
            bytes += ServerClaimRecordBytes(c);
        orv::test::writeFile(warehouse->virtualFile(QStringLiteral("CLL"), QStringLiteral("claims.dat")), bytes);
    }
    QStringList stored() const { return QDir(warehouse->work(QStringLiteral("zkz_stored"))).entryList(QDir::Files, QDir::Name); }
    // Reads a little-endian 32-bit value from the stored file at this place in name order. Offsets
    // count from byte 8, so headerOffset 20 reads bytes 28 to 31. The index must exist, which is
    // why tests assert the number of stored files first.
    qint32 storedInt(int index, int headerOffset) const
    {
        const QByteArray bytes = orv::test::readFile(QDir(warehouse->work(QStringLiteral("zkz_stored"))).filePath(stored().at(index)));
        return qFromLittleEndian<qint32>(bytes.constData() + 8 + headerOffset);
    }
    // Inside the tests a plain connect means this helper, so signals have to be wired with
    // QObject::connect.
    void connect(TForm_ZUK2 &f) { connectTo(f, f.PUpload); }
    // A second new claim, F-2, in the drawer, with the verification switched off; its folder.
    QString addSecondClaim()
    {
        const QString second = drawerDir + QStringLiteral("/C2.KVW");
        QDir().mkpath(second);
        for (const QString &name : QDir(claimDir).entryList(QDir::Files))
            QFile::copy(QDir(claimDir).filePath(name), QDir(second).filePath(name));
        // Claimdir and ClaimSubdir together must name the folder made above, or the row would not
        // lead to the copied files.
        appendRow(root, QStringLiteral("Claims.db"),
                  {{"ClaimId", 2}, {"BoxID", 1}, {"UserID", 1}, {"ClaimNumber", QStringLiteral("F-2")},
                   {"Claimdir", QStringLiteral("KVWUSER/D1.KVD")}, {"ClaimSubdir", QStringLiteral("C2.KVW")}});
        const QString overrideIni = QDir(ResolvePath(root, QStringLiteral("Updates"))).filePath(QStringLiteral("Override.ini"));
        QDir().mkpath(QFileInfo(overrideIni).absolutePath());
        // Each window uses up one skip and the tests here open two at most, so five keeps the
        // verification away throughout. F-2 needs that, because its row lacks the fields SetUp
        // fills for F-1.
        orv::IniFile(overrideIni).writeInteger(QStringLiteral("UploadClaim"), QStringLiteral("SkipClaimVerify"), 5);
        return second;
    }
    // Drawers are the top-level items and claims their children. The result is null when there is
    // no drawer or the first one is empty; later drawers are not looked at.
    static QTreeWidgetItem *firstClaim(QTreeWidget *tree)
    {
        return tree->topLevelItemCount() > 0 && tree->topLevelItem(0)->childCount() > 0 ? tree->topLevelItem(0)->child(0) : nullptr;
    }
};

TEST_F(WarehouseUploadTest, ANewClaimGetsItsIdAndTheLoginsIdsAndIsThenInStep)
{
    TForm_ZUK2 f;
    connect(f);
    // isVisibleTo asks whether the label would show if the page did, so it does not depend on the
    // window being on screen.
    EXPECT_FALSE(f.lblDataOnlyNotice->isVisibleTo(f.PUpload));
    // No claim has an older version on the server here, so this button has nothing to send.
    EXPECT_FALSE(f.btnStoreAllUpdated->isEnabled());
    EXPECT_TRUE(f.btnSynchronize->isEnabled());
    QTreeWidgetItem *claim = firstClaim(f.tvNotOnServer);
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(claim->text(0), QStringLiteral("F-1"));
    f.tvNotOnServer->setCurrentItem(claim);
    f.btnStoreSelected->click();
    // The test warehouse gives a new claim the id 1000. The recorded messages are printed on
    // failure because they can tell why a store was refused.
    EXPECT_EQ(claimValue(1, "SRVClaimID").toInt(), 1000) << rec->texts().join(QLatin1Char('|')).toStdString();
    const std::pair<const char *, int> ids[] = {{"CompanyUID", 11}, {"RegionUID", 12}, {"OfficeUID", 13},
                                                {"DepartmentUID", 14}, {"EmployeeUID", 15}};
    for (const auto &[field, value] : ids)
        EXPECT_EQ(claimValue(1, field).toInt(), value) << field;
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(storedInt(0, 20), 1000); // SrvClaimID in the header
    EXPECT_EQ(storedInt(0, 0), 11);    // CompanyUID
    EXPECT_EQ(f.tvNotOnServer->topLevelItemCount(), 0);
    EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Idle"));
    // The claim folder's own row has the id too; the lock is released.
    orv::db::Table own(claimDir, QStringLiteral("Claims.db"));
    own.open();
    own.first();
    EXPECT_EQ(own.fieldByName(QStringLiteral("SRVClaimID"))->asInteger(), 1000);
    EXPECT_TRUE(LockClaim(claimDir, QStringLiteral("F-1")));
    UnlockClaim();
    // Next login it is in step with the server.
    f.GetServerClaimList();
    f.FillClaimsTree();
    FillStatusTree(f.tvInSync, f.ClaimTree, csInSync);
    ASSERT_NE(firstClaim(f.tvInSync), nullptr);
}

TEST_F(WarehouseUploadTest, AClaimWithAnOlderVersionOnTheServerIsStored)
{
    // Both sides know the claim as 500, with version 3 here against 2 on the server, which puts it
    // in the older-on-server tree. RegionUID is set to 0 so that filling it from the login can be
    // seen.
    setClaimRow(1, {{"SRVClaimID", 500}, {"CLVersion", 3}, {"RegionUID", 0}});
    serverList({{QStringLiteral("F-1"), 500, 2}});
    TForm_ZUK2 f;
    connect(f);
    QTreeWidgetItem *claim = firstClaim(f.tvOlderOnServer);
    ASSERT_NE(claim, nullptr);
    f.tvOlderOnServer->setCurrentItem(claim);
    f.btnStoreUpdated->click();
    ASSERT_EQ(stored().size(), 1);
    // The claim keeps 500 instead of getting a new id, and its version goes out as 3, not raised.
    EXPECT_EQ(storedInt(0, 20), 500);
    EXPECT_EQ(storedInt(0, 24), 3);
    EXPECT_EQ(claimValue(1, "RegionUID").toInt(), 12); // the login's ids where it had none
    EXPECT_EQ(f.tvOlderOnServer->topLevelItemCount(), 0);
}

TEST_F(WarehouseUploadTest, NoIdFromAFileOfAnotherSizeOrAnIdUsedLocally)
{
    TForm_ZUK2 f;
    connect(f);
    // An id file must hold exactly four bytes. Eight are refused as a whole, and the result is 0,
    // which means no id.
    orv::test::writeFile(warehouse->virtualFile(QStringLiteral("GEN"), QStringLiteral("CLAIMID.DAT")), QByteArray(8, '\1'));
    EXPECT_EQ(f.GetServerClaimUIDs(), 0);
    QByteArray four(4, '\0');
    qToLittleEndian<qint32>(77, four.data());
    orv::test::writeFile(warehouse->virtualFile(QStringLiteral("GEN"), QStringLiteral("CLAIMID.DAT")), four);
    EXPECT_EQ(f.GetServerClaimUIDs(), 77);
    // Row 9 lies in box 99, not in the box of F-1, and still blocks 77: the test for an id in use
    // is not limited to the claim's own box.
    appendRow(root, QStringLiteral("Claims.db"), {{"ClaimId", 9}, {"BoxID", 99}, {"SRVClaimID", 77}});
    EXPECT_EQ(f.GetServerClaimUIDs(), 0);
    // Storing then gives no id and says so.
    QFile::remove(warehouse->virtualFile(QStringLiteral("GEN"), QStringLiteral("CLAIMID.DAT")));
    orv::test::writeFile(warehouse->virtualFile(QStringLiteral("GEN"), QStringLiteral("CLAIMID.DAT")), QByteArray(8, '\1'));
    // Drops the earlier messages, so that the text found below comes from this store.
    rec->clear();
    f.tvNotOnServer->setCurrentItem(firstClaim(f.tvNotOnServer));
    f.btnStoreSelected->click();
    // The match ends before the status code, so its value is left open.
    EXPECT_TRUE(rec->texts().join(QLatin1Char('|')).contains(QStringLiteral("Unable to obtain Unique Claim ID for claim : F-1\nPlease try again later.\nFTP Client Status Code: ")));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(claimValue(1, "SRVClaimID").toInt(), 0);
}

TEST_F(WarehouseUploadTest, AClaimHeldByAnotherProgramIsReported)
{
    TForm_ZUK2 f;
    connect(f);
    // A separate process takes the lock. It must report ready before the click, or the store could
    // get the lock first.
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL), {"lock", claimDir, "F-1", "Other"});
    ASSERT_TRUE(other.ready());
    f.tvNotOnServer->setCurrentItem(firstClaim(f.tvNotOnServer));
    f.btnStoreSelected->click();
    // The list is searched here, not the joined text, so one message must match as a whole.
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Unable to Lock Claim File for Transfer - Claimname F-1")))
        << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(WarehouseUploadTest, ThreeRefusedStoresKeepTheNewIdAndRaiseTheVersion)
{
    TForm_ZUK2 f;
    connect(f);
    // Set after connecting, so that the login runs undisturbed and the refusals meet the store.
    warehouse->setFlag("refuse_store", true);
    f.tvNotOnServer->setCurrentItem(firstClaim(f.tvNotOnServer));
    f.btnStoreSelected->click();
    const QString texts = rec->texts().join(QLatin1Char('|'));
    EXPECT_TRUE(texts.contains(QStringLiteral("Failed 3 attempts to send claim data transfer.\nLast Error Code : 550\nTransmission Size : ")))
        << texts.toStdString();
    // The new id is written to the claim although no store succeeded, and the version goes from
    // SetUp's 1 to 2.
    EXPECT_EQ(claimValue(1, "SRVClaimID").toInt(), 1000);
    EXPECT_EQ(claimValue(1, "CLVersion").toInt(), 2);
    EXPECT_TRUE(stored().isEmpty());
    // The claim stays among those to store.
    f.UploadPageShow();
    EXPECT_NE(firstClaim(f.tvNotOnServer), nullptr);
}

TEST_F(WarehouseUploadTest, SkipClaimVerifyOfTwoSkipsTwoWindows)
{
    const QString overrideIni = QDir(ResolvePath(root, QStringLiteral("Updates"))).filePath(QStringLiteral("Override.ini"));
    QDir().mkpath(QFileInfo(overrideIni).absolutePath());
    orv::IniFile(overrideIni).writeInteger(QStringLiteral("UploadClaim"), QStringLiteral("SkipClaimVerify"), 2);
    QList<bool> verified;
    for (int i = 0; i < 3; ++i) {
        TForm_ZUK2 f;
        // Three windows asked twice give six answers. If each call used up a skip, the third
        // answer would already be true; instead the first two windows answer false twice and the
        // third answers true twice.
        verified << f.MustVerifyClaims() << f.MustVerifyClaims(); // decided once per window
    }
    EXPECT_EQ(verified, (QList<bool>{false, false, false, false, true, true}));
    // With the skips used up the file is gone as well, so nothing is left to skip later windows.
    EXPECT_FALSE(QFileInfo::exists(overrideIni));
}

TEST_F(WarehouseUploadTest, AMissingFieldOpensTheVerificationAndCancelSkipsTheClaim)
{
    // An empty QVariant blanks the city, the one required field missing from an otherwise complete
    // claim.
    setClaimRow(1, {{"LCity", QVariant()}});
    // The click on Cancel sets the dialog's result, which is handed back as the outcome of the
    // modal run. The cast holds because the runner calls onVerify for a TFormClaimVerify alone.
    onVerify = [](QDialog &d) {
        static_cast<TFormClaimVerify &>(d).CancelBtn->click();
        return d.result();
    };
    TForm_ZUK2 f;
    connect(f);
    f.tvNotOnServer->setCurrentItem(firstClaim(f.tvNotOnServer));
    f.btnStoreSelected->click();
    EXPECT_TRUE(windowsShown.join(QLatin1Char(' ')).contains(QStringLiteral("Claim Verification")));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(claimValue(1, "SRVClaimID").toInt(), 0);
}

TEST_F(WarehouseUploadTest, AnEstimateDataOnlyAccountGetsTheNoticeAndNoPictures)
{
    // Comes before connect, because the page takes the account's settings from the login.
    setLogin(0);
    TForm_ZUK2 f;
    connect(f);
    EXPECT_TRUE(f.lblDataOnlyNotice->isVisibleTo(f.PUpload));
    EXPECT_EQ(f.lblDataOnlyNotice->text().count(QStringLiteral("\r\n")), 4);
    EXPECT_TRUE(f.lblDataOnlyNotice->text().startsWith(QStringLiteral("Based on current account settings only raw ESTIMATE DATA \r\n")));
    // Both lists have the same height and the four buttons share one row, so the two halves of the
    // page stay level with the notice showing.
    EXPECT_EQ(f.tvOlderOnServer->height(), 191);
    EXPECT_EQ(f.tvNotOnServer->height(), 191);
    for (QPushButton *b : {f.btnStoreUpdated, f.btnStoreSelected, f.btnStoreAllUpdated, f.btnStoreAllNew})
        EXPECT_EQ(b->y(), 208);
    f.tvNotOnServer->setCurrentItem(firstClaim(f.tvNotOnServer));
    f.btnStoreSelected->click();
    ASSERT_EQ(stored().size(), 1);
    const QByteArray zkz = orv::test::readFile(QDir(warehouse->work(QStringLiteral("zkz_stored"))).filePath(stored().at(0)));
    // The names are searched in the raw bytes, in upper case so that their spelling does not
    // matter. Finding ESTIMATE.DB shows that names can be read in the stored file, which gives the
    // absence of IMAGE.DB its meaning.
    EXPECT_TRUE(zkz.toUpper().contains("ESTIMATE.DB"));
    EXPECT_FALSE(zkz.toUpper().contains("IMAGE.DB"));
}

TEST_F(WarehouseUploadTest, TheDrawerQuestionAndTheBatchsWarningsWindow)
{
    // A second claim in the drawer whose folder is held by another program.
    const QString second = addSecondClaim();

    {
        // The drawer: the question, answered No, stores nothing.
        TForm_ZUK2 f;
        connect(f);
        ASSERT_EQ(f.tvNotOnServer->topLevelItemCount(), 1);
        // With the drawer selected instead of a claim, the store button means all its claims, so
        // the page asks first.
        f.tvNotOnServer->setCurrentItem(f.tvNotOnServer->topLevelItem(0));
        // The answer is queued before the click, since the question comes up and is answered
        // inside it.
        rec->pushAnswer(orv::mrNo);
        f.btnStoreSelected->click();
        ASSERT_FALSE(rec->shown().empty());
        EXPECT_EQ(rec->shown().front().text, QStringLiteral("Do you want to upload all claims in the drawer\r\n    'Mine'\r\nat this time?"));
        EXPECT_TRUE(stored().isEmpty());
    }
    // The lock is taken once the first window is gone. F-1's folder stays free, so the batch meets
    // a claim that works before one that fails.
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL), {"lock", second, "F-2", "Other"});
    ASSERT_TRUE(other.ready());
    TForm_ZUK2 f;
    connect(f);
    f.btnStoreAllNew->click();
    // F-1 stored, F-2 refused: the batch stops there and the warnings window says why.
    EXPECT_EQ(stored().size(), 1);
    EXPECT_TRUE(windowsShown.join(QLatin1Char(' ')).contains(QStringLiteral("|Warnings")));
    EXPECT_TRUE(warningsText.contains(QStringLiteral("Unable to Lock Claim File for Transfer - Claimname F-2"))) << warningsText.toStdString();
    EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Idle"));
}

// While a batch runs its tabs and transfer buttons are off; a close of the window cancels
// the batch, which stops before its next claim, and closes the window once it has ended.
TEST_F(WarehouseUploadTest, ACloseDuringABatchStopsItAndClosesTheWindowAfterwards)
{
    addSecondClaim();
    TForm_ZUK2 f;
    connect(f);
    ASSERT_EQ(f.tvNotOnServer->topLevelItemCount(), 1);
    ASSERT_EQ(f.tvNotOnServer->topLevelItem(0)->childCount(), 2);
    // A wait of 1500 ms between claims leaves room for about 150 ticks of the 10 ms timer.
    f.BatchWaitMs = 1500;
    // The batch runs inside click, so the timer fills in these flags meanwhile and the test checks
    // them afterwards.
    bool acted = false, tabsOff = false, buttonsOff = false, pageKept = false, shownAfterClose = false;
    QTimer poll;
    // There are 0 stored files until F-1 has arrived and 1 during the wait, which is when the
    // callback acts. The acted flag keeps later ticks from doing it again.
    QObject::connect(&poll, &QTimer::timeout, &f, [&] {
        // In the wait after the first claim.
        if (acted || stored().size() != 1)
            return;
        acted = true;
        tabsOff = !f.pc1->tabBar()->isEnabled();
        buttonsOff = !f.btnStoreSelected->isEnabled() && !f.btnStoreAllNew->isEnabled() && !f.btnSynchronize->isEnabled()
                     && !f.btnChangePassword->isEnabled() && !f.BBtn_FindClaim->isEnabled();
        // Disabled tabs stop the user, but code can still switch pages; that has to be turned back
        // too, leaving the upload page current.
        f.pc1->setCurrentWidget(f.PDownload);
        pageKept = f.pc1->currentWidget() == f.PUpload;
        // The running batch turns the close down for now, so the window is still visible right
        // after the call.
        f.close();
        shownAfterClose = f.isVisible();
    });
    poll.start(10);
    // Returns when the batch has ended. The timer can fire in between because the batch's wait
    // lets events run.
    f.btnStoreAllNew->click();
    poll.stop();
    ASSERT_TRUE(acted);
    EXPECT_TRUE(tabsOff);
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(pageKept);
    EXPECT_TRUE(shownAfterClose);
    EXPECT_EQ(stored().size(), 1); // F-2 was not stored
    EXPECT_TRUE(f.CloseRequested());
    QElapsedTimer t;
    t.start();
    // The close that was put off arrives through the event loop, so events are processed in slices
    // of up to 20 ms until the window goes or the time is up.
    while (f.isVisible() && t.elapsed() < orv::test::kPatientWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(f.isVisible());
}

} // namespace

// The toolbox at the desktop's font and a size larger: every page's tab is in view (none
// behind scroll arrows), and the upload page's buttons and the download grid's headings
// show their texts whole.
TEST_F(WarehouseUploadTest, EveryTabAndTheTransferButtonsAndHeadingsShowWhole)
{
    const QFont desktop = QApplication::font();
    for (const int larger : {0, 2}) {
        QFont font = desktop;
        font.setPointSizeF(desktop.pointSizeF() + larger);
        // Set before the window is built, so that its widgets take their sizes from this font.
        QApplication::setFont(font);
        {
            TForm_ZUK2 f;
            connect(f);
            QApplication::processEvents();
            const QTabBar *tabs = f.pc1->tabBar();
            // The last tab's right edge decides: beyond the bar's width, the tabs would not all
            // fit.
            EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width()) << "font +" << larger;
            const QStringList upload = orv::test::layoutFaults(f.PUpload, QStringLiteral("Upload"));
            EXPECT_TRUE(upload.isEmpty()) << upload.join(QLatin1Char('\n')).toStdString();
            // The page is made current and events are processed first, so that it is laid out
            // before it is measured.
            f.pc1->setCurrentWidget(f.PDownload);
            QApplication::processEvents();
            QStringList headings;
            // The whole page is examined, but just the faults that name the results grid count
            // here.
            for (const QString &fault : orv::test::layoutFaults(f.PDownload, QStringLiteral("Download")))
                if (fault.contains(QLatin1String("'exdbgdFindResults'")))
                    headings << fault;
            EXPECT_TRUE(headings.isEmpty()) << headings.join(QLatin1Char('\n')).toStdString();
        }
        // The checks above are EXPECTs, which carry on after a failure, so the desktop font comes
        // back for the tests that follow.
        QApplication::setFont(desktop);
    }
}
