/*
 * Drives the photo and document screens' scan and pick buttons against a SANE test device and
 * checks what reaches the screen and the claim's tables. A SaneTestConfig at the top of a test
 * describes the device, a ScopedModalRunner answers the dialogs, and the fixture's `rec` holds the
 * messages shown. Both the config and any runner have to be in place before click(), because the
 * scan runs inside that call. Afterwards stored() reads the picture back from row 1001 through a
 * table object of its own. The ScanPageCount test runs without the fixture or a scanner.
 */
#include "photos/Imager.h"
#include "photos/ScanDoc.h"
#include "photos/Scanning.h"

#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "foundation/UserPrefs.h"
#include "platform/db/tests/ScopedPrivateDir.h"
#include "platform/db/Session.h"
#include "platform/imaging/PictureLoader.h"
#include "platform/scan/tests/SaneTestConfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using ModalScope = orv::controls::ScopedModalRunner;

// Answers the page-count box with `text`, counting how often it was asked.
orv::controls::ModalRunner answerPages(const QString &text, int *asked)
{
    // The counter is held as a bare pointer, so it must outlive the runner; the tests declare it
    // ahead of their ModalScope, which is therefore destroyed first. The dialog has to contain a
    // "PageCountEdit", since the result of findChild is used unchecked.
    return [text, asked](QDialog &dialog) {
        ++*asked;
        dialog.findChild<QLineEdit *>(QStringLiteral("PageCountEdit"))->setText(text);
        return int(QDialog::Accepted);
    };
}

// True when every quantisation table of the JPEG holds only ones: quality 100.
bool fullQuality(const QByteArray &jpeg)
{
    int tables = 0;
    for (qsizetype at = jpeg.indexOf("\xFF\xDB"); at >= 0; at = jpeg.indexOf("\xFF\xDB", at + 2)) {
        // The length counts its own two bytes but not the marker, so the segment ends at at + 2 +
        // length. With one 8-bit table it is 67: offset 4 is the precision/number byte and offsets
        // 5 to 68 are the 64 values. A second table starts at offset 69, and 69 % 65 is 4 again.
        const int length = (quint8(jpeg[at + 2]) << 8) | quint8(jpeg[at + 3]);
        for (int i = 5; i < 2 + length; ++i)
            if (i % 65 != 4 && quint8(jpeg[at + i]) != 1) // skip each table's precision/number byte
                return false;
        ++tables;
    }
    // Without a table there is no evidence of the quality, so empty bytes from a missing picture
    // give false too.
    return tables > 0;
}

class ScanningTest : public ClaimFolderFixture {
public:
    QTreeWidget tree;
    QString privateDir;
    // Optional so that it can begin after the base SetUp has provided `dir` and end before the
    // base TearDown.
    std::optional<orv::test::ScopedPrivateDir> privateDirInUse;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        for (const char *mask : {"image.*", "scndoc.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        privateDir = dir.file(QStringLiteral("private"));
        privateDirInUse.emplace(privateDir);
        tree.setCurrentItem(new QTreeWidgetItem(&tree, {QStringLiteral("Untitled #1")}));
        addRow(QStringLiteral("IMAGE.DB"), 1001);
        addRow(QStringLiteral("ScnDoc.db"), 1001);
    }
    void TearDown() override
    {
        privateDirInUse.reset();
        ClaimFolderFixture::TearDown();
    }

    void addRow(const QString &table, int id)
    {
        // "ImageData" is left unset, which lets a test tell a stored picture from none.
        orv::db::Table t(claimDir, table);
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(id);
        t.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Row %1").arg(id));
        t.post();
    }
    QByteArray stored(const QString &table, int id = 1001)
    {
        orv::db::Table t(claimDir, table);
        t.open();
        // A missing row and a row without a picture both give an empty array.
        return t.findKey({id}) ? t.fieldByName(QStringLiteral("ImageData"))->asBytes() : QByteArray();
    }
    std::unique_ptr<TImager> photo(int id = 1001)
    {
        // The form has no parent, so the unique_ptr is its sole owner. The table is named
        // "image.db" here and "IMAGE.DB" in addRow and stored; the tests rely on both reaching the
        // same table.
        return std::unique_ptr<TImager>(TImager::CreateForPhoto(nullptr, &tree, id, QStringLiteral("image.db"), claimDir));
    }
    std::unique_ptr<TScanDoc> document(int id = 1001)
    {
        return std::unique_ptr<TScanDoc>(
            TScanDoc::CreateForDocument(nullptr, &tree, id, QStringLiteral("scndoc.db"), claimDir));
    }
    bool privateFolderEmpty() const { return QDir(privateDir).entryList(QDir::Files | QDir::Hidden).isEmpty(); }
    static void click(QWidget &form, const char *button) { form.findChild<QToolButton *>(QLatin1String(button))->click(); }
};

TEST_F(ScanningTest, APhotoScanIsStoredAsFullQualityJpeg)
{
    const SaneTestConfig config({QStringLiteral("mode Color"), QStringLiteral("test-picture \"Color pattern\"")});
    {
        // The form is gone before the row is read, so the later checks see what outlasts the
        // screen.
        auto form = photo();
        click(*form, "ScanBtn");
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("TypeLabel"))->text(), "JPEG Image");
        EXPECT_FALSE(form->findChild<TImageArea *>(QStringLiteral("ImageArea"))->image().isNull());
    }
    const QByteArray jpeg = stored(QStringLiteral("IMAGE.DB"));
    EXPECT_EQ(orv::imaging::pictureTypeCode(jpeg), "JPG");
    EXPECT_TRUE(fullQuality(jpeg));
    const QImage picture = orv::imaging::loadPicture(jpeg);
    // 80 mm / 25.4 * 50 is about 157 pixels and 100 mm gives about 197; the tolerance allows for
    // rounding in the device.
    EXPECT_NEAR(picture.width(), 157, 2); // the test device's 80 x 100 mm at 50 dpi
    EXPECT_NEAR(picture.height(), 197, 2);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ScanningTest, AThreePageDocumentIsOneTiffPagedThroughAndTheScanFileIsGone)
{
    const SaneTestConfig config({QStringLiteral("geometry_max 300.0")});
    int asked = 0;
    const ModalScope pages(answerPages(QStringLiteral("3"), &asked));
    auto form = document();
    click(*form, "ScanBtn");
    EXPECT_EQ(asked, 1);
    // The flatbed asks for each further page.
    EXPECT_EQ(rec->texts(), (QStringList{QStringLiteral("Place page 2 of 3 on the scanner, then press OK."),
                                         QStringLiteral("Place page 3 of 3 on the scanner, then press OK.")}));
    const QByteArray tiff = stored(QStringLiteral("ScnDoc.db"));
    const orv::imaging::TiffPageInfo info = orv::imaging::tiffPageInfo(tiff);
    EXPECT_EQ(info.pageCount, 3);
    EXPECT_EQ(info.bitsPerPixel, 1);
    EXPECT_NEAR(info.size.width(), 1698, 4);
    EXPECT_NEAR(info.size.height(), 2200, 6);
    EXPECT_TRUE(privateFolderEmpty());

    auto *page = form->findChild<QLabel *>(QStringLiteral("PageLabel"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("TypeLabel"))->text(), "TIF Image");
    EXPECT_EQ(page->text(), "1 of 3");
    // The last value is repeated because the third click comes on the last page, where the screen
    // has to stay.
    for (const char *expected : {"2 of 3", "3 of 3", "3 of 3"}) {
        form->NextPageClick();
        EXPECT_EQ(page->text(), QLatin1String(expected));
    }
}

TEST_F(ScanningTest, WithoutAScannerBothScreensSaySoAndStoreNothing)
{
    const SaneTestConfig none({}, false);
    int asked = 0;
    const ModalScope pages(answerPages(QStringLiteral("1"), &asked));
    {
        auto form = photo();
        // The photo row is compared with its own earlier content, which holds whatever an
        // unscanned row contains.
        const QByteArray before = stored(QStringLiteral("IMAGE.DB"));
        click(*form, "ScanBtn");
        click(*form, "PickBtn");
        EXPECT_EQ(stored(QStringLiteral("IMAGE.DB")), before);
    }
    {
        auto form = document();
        click(*form, "ScanBtn");
        click(*form, "PickBtn");
    }
    // Two screens with two buttons each give four messages. The page count is not asked for, so
    // the search for a scanner has to come before that box.
    EXPECT_EQ(rec->texts(), QStringList(4, kNoScannerMessage));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(stored(QStringLiteral("ScnDoc.db")).isEmpty());
}

TEST_F(ScanningTest, ADeviceErrorIsShownAndNothingIsStored)
{
    const SaneTestConfig config({QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")});
    int asked = 0;
    const ModalScope pages(answerPages(QStringLiteral("2"), &asked));
    {
        auto form = document();
        click(*form, "ScanBtn");
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("TypeLabel"))->text(), "Unknown");
    }
    {
        auto form = photo();
        click(*form, "ScanBtn");
    }
    // One message per screen: although two pages were asked for, the failure on the first ends the
    // run, and a prompt for page 2 would show up here as an extra text.
    EXPECT_EQ(rec->texts(), QStringList(2, QStringLiteral("The scanner reported an error: Document feeder jammed.")));
    EXPECT_TRUE(stored(QStringLiteral("ScnDoc.db")).isEmpty());
    EXPECT_NE(orv::imaging::pictureTypeCode(stored(QStringLiteral("IMAGE.DB"))), "JPG");
    EXPECT_TRUE(privateFolderEmpty());
}

TEST_F(ScanningTest, CancelStopsASlowScanAndKeepsThePhoto)
{
    const SaneTestConfig config({QStringLiteral("resolution 600"), QStringLiteral("read-delay true"),
                                 QStringLiteral("read-delay-duration 200000")});
    auto form = photo();
    bool found = false;
    // click() does not return until the scan ends, so the cancel has to come from a timer that
    // fires while the scan is processing events. The progress box is a top-level window and is
    // found by its object name.
    QTimer::singleShot(500, [&found] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<QProgressDialog *>(w); progress && progress->objectName() == "ScanProgress") {
                found = true;
                progress->cancel();
            }
    });
    QElapsedTimer clock;
    clock.start();
    click(*form, "ScanBtn");
    EXPECT_TRUE(found);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(rec->texts().isEmpty());
    // Closing the form first makes sure that nothing is written on the way out either.
    form.reset();
    EXPECT_NE(orv::imaging::pictureTypeCode(stored(QStringLiteral("IMAGE.DB"))), "JPG");
}

TEST_F(ScanningTest, PickScannerKeepsTheChoiceInThePreferences)
{
    const SaneTestConfig config({QStringLiteral("number_of_devices 2")});
    QStringList offered;
    QString current;
    const ModalScope pick([&](QDialog &dialog) {
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("SourceList"));
        // The same runner serves both picks, so the list is emptied or the second pick would add
        // to the first one's devices.
        offered.clear();
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->data(Qt::UserRole).toString();
        current = list->currentItem()->data(Qt::UserRole).toString();
        list->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    auto form = photo();
    click(*form, "PickBtn");
    EXPECT_EQ(offered, (QStringList{QStringLiteral("test:0"), QStringLiteral("test:1")}));
    EXPECT_EQ(current, "test:0");
    EXPECT_EQ(ReadUserPrefString(kScannerPref, QString()), "test:1");
    click(*form, "PickBtn");
    // The second pick opens on the device chosen in the first, which shows that the preference is
    // read back as well as written.
    EXPECT_EQ(current, "test:1");
    // A kept scanner that is gone gives way to the first one found.
    WriteUserPrefString(kScannerPref, QStringLiteral("gone:7"));
    TScanRun run(nullptr);
    ASSERT_TRUE(run.FindDevices());
    EXPECT_EQ(run.chosenDevice(), "test:0");
}

TEST(ScanPageCount, WholeNumbersOnly)
{
    EXPECT_EQ(ScanPageCount(QStringLiteral("3")), 3);
    EXPECT_EQ(ScanPageCount(QStringLiteral("+2")), 2);
    for (const char *bad : {"1.5", "", "two"}) {
        try {
            ScanPageCount(QLatin1String(bad));
            // Reached when no exception was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << bad;
        } catch (const orv::EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(bad)));
        }
    }
    TPageCountDialog box;
    EXPECT_EQ(box.windowTitle(), "Enter # of pages to scan");
    auto *edit = box.findChild<QLineEdit *>(QStringLiteral("PageCountEdit"));
    EXPECT_EQ(edit->text(), "1");
    edit->clear();
    // The box drops letters but lets digits and "-" through, so its text can still be no number,
    // as "12-" is, and ScanPageCount has to judge it.
    QTest::keyClicks(edit, QStringLiteral("a1x2-"));
    EXPECT_EQ(edit->text(), "12-");
}

TEST_F(ScanningTest, NoPagesAskedScansNothing)
{
    const SaneTestConfig config;
    int asked = 0;
    const ModalScope pages(answerPages(QStringLiteral("0"), &asked));
    auto form = document();
    click(*form, "ScanBtn");
    // The box did appear, so it is the answer 0 that ends the scan, without a message.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(stored(QStringLiteral("ScnDoc.db")).isEmpty());
    EXPECT_TRUE(rec->texts().isEmpty());
}

} // namespace
