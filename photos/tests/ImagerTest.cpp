/*
 * Drives the photo screen as a user would and checks what it shows, stores and saves. Rows are
 * written straight into the claim's IMAGE.DB, a form is opened on a row id, and its click handlers
 * are called directly. File dialogs are answered by names queued on rec beforehand, and what was
 * shown is read back from rec. Tests of stored data destroy the form first and then read the table
 * afresh, so they see what closing left behind. A second fixture adds a private folder for the
 * temporary copies from which clips are played.
 */
#include "platform/db/tests/ScopedPrivateDir.h"
#include "platform/testsupport/TestSupport.h"
#include "photos/Imager.h"

#include "appcore/DocumentForms.h"
#include "claims/ClaimScreenSupport.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "foundation/RuntimeDialogs.h"
#include "foundation/UserPrefs.h"
#include "photos/ScanDoc.h"
#include "platform/db/Session.h"
#include "platform/media/MediaBar.h"
#include "platform/media/MediaView.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Encodes a one-colour picture. Some tests call it again to get the expected value, so equal sizes
// must give equal bytes.
QByteArray jpegBytes(int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(writer.write(image));
    return out;
}

using ModalScope = orv::controls::ScopedModalRunner;

// The tree is a member so that it outlives the forms, which are locals of the test bodies and hold
// a pointer to it.
class ImagerTest : public ClaimFolderFixture {
public:
    QTreeWidget tree;
    // Exact bytes of the placeholder file, kept to compare with what the screen stores and exports
    // for a row that has no picture.
    QByteArray blank;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        // The mask takes the files named image with whatever extension. Without them addPhoto and
        // field have no table to open.
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("image.*")));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        QBuffer buffer(&blank);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        QDir(root).mkpath(QStringLiteral("GRAPHICS"));
        // The placeholder has to be on disk before a form opens on a row without ImageData,
        // because its bytes end up in that row.
        orv::test::writeFile(ResolvePath(root, QStringLiteral("GRAPHICS/MTBlank.bmp")), blank);
        // The tree owns the node through the parent argument. It must be the current item, as the
        // screen passes name edits on to it.
        auto *node = new QTreeWidgetItem(&tree, {QStringLiteral("Untitled Image #1")});
        tree.setCurrentItem(node);
    }

    // Empty data or an empty comment leaves its field unwritten, which is how a test gets a row
    // without a picture. The id is the key that field() and open() look for.
    void addPhoto(int id, const QByteArray &data = {}, const QString &comment = {})
    {
        orv::db::Table t(claimDir, QStringLiteral("IMAGE.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(id);
        t.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Photo %1").arg(id));
        if (!data.isEmpty())
            t.fieldByName(QStringLiteral("ImageData"))->setAsBytes(data);
        if (!comment.isEmpty())
            t.fieldByName(QStringLiteral("Comment"))->setAsString(comment);
        t.post();
    }

    // Reads through a table object of its own, so the answer is the stored value and not the state
    // of a form. A missing row gives an invalid QVariant, which converts to empty bytes or text
    // and so fails a comparison with real data instead of crashing.
    QVariant field(int id, const char *name)
    {
        orv::db::Table t(claimDir, QStringLiteral("IMAGE.DB"));
        t.open();
        return t.findKey({id}) ? t.fieldByName(QLatin1String(name))->value() : QVariant();
    }

    // The caller owns the form, which has no parent widget. Id 0 appends a new row, and an id that
    // is not in the table gives a form whose found() is false. The table is spelled image.db here
    // and IMAGE.DB in addPhoto, and both must reach the same rows.
    std::unique_ptr<TImager> open(int id)
    {
        return std::unique_ptr<TImager>(TImager::CreateForPhoto(nullptr, &tree, id, QStringLiteral("image.db"), claimDir));
    }

    // The name must be that of an existing QLabel, since the result of the search is used
    // unchecked.
    static QString label(TImager &form, const char *name) { return form.findChild<QLabel *>(QLatin1String(name))->text(); }
};

// ---- the tables of the screen ----

TEST(ImagerTables, TypeLabels)
{
    // The lookup goes by the exact code: JPG and JPEG share a label, while TIFF gets none although
    // TIF has one. A code without a label gives empty text, not an error.
    const std::pair<const char *, const char *> cases[] = {
        {"BMP", "Bitmap"},        {"JPG", "JPEG Image"},       {"JPEG", "JPEG Image"}, {"TIF", "TIF Image"},
        {"WMF", "Windows Meta File"}, {"AVI", "AVI Clip"},     {"MOV", "MOV Movie"},   {"WAV", "WAV Sound Bite"},
        {"RMI", "RMI Sample"},    {"MID", "MIDI Sample"},      {"THB", "Thumbnail"},   {"TIFF", ""},
        {"DXF", ""},              {"", ""},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(ImageTypeLabel(QLatin1String(code)), QLatin1String(text)) << code;
    EXPECT_TRUE(IsPictureType(QStringLiteral("PNG")));
    EXPECT_FALSE(IsPictureType(QStringLiteral("WAV")));
    EXPECT_FALSE(IsPictureType(QStringLiteral("DXF")));
}

TEST(ImagerTables, SizeTexts)
{
    // The switch of unit comes after 1024, not at it: 1024 is still shown in bytes and 1025
    // becomes 1025 / 1024 = 1.0 KBytes. There is no larger unit, so 5 MB reads 5,120.0 KBytes,
    // with grouped thousands and one decimal.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 Bytes"}, {1024, "1,024 Bytes"}, {1025, "1.0 KBytes"}, {1536, "1.5 KBytes"}, {5 * 1024 * 1024, "5,120.0 KBytes"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(ImageSizeText(bytes), QLatin1String(text)) << bytes;
}

TEST(ImagerTables, SaveNamesGetTheTypeCode)
{
    // A trailing dot counts as no extension and is not doubled. An extension that is already there
    // stays, even when it differs from the code, as jpeg does from JPG. The dot in my.dir belongs
    // to the folder and must not be taken for an extension.
    const std::pair<const char *, const char *> cases[] = {
        {"/tmp/holiday", "/tmp/holiday.JPG"},
        {"/tmp/holiday.", "/tmp/holiday.JPG"},
        {"/tmp/holiday.jpeg", "/tmp/holiday.jpeg"},
        {"/tmp/my.dir/holiday", "/tmp/my.dir/holiday.JPG"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(SaveFileNameWithType(QLatin1String(in), QStringLiteral("JPG")), QLatin1String(out)) << in;
}

TEST(ImagerTables, ClipsAreOfferedOnlyWithVideo)
{
    // Checked in both directions, so that a pattern added to the common part of the filter by
    // mistake fails the second expectation.
    for (const char *clip : {"*.WAV", "*.MID", "*.RMI", "*.AVI", "*.CMS", "*.SCM"}) {
        EXPECT_TRUE(ImageOpenFilter(true).contains(QLatin1String(clip))) << clip;
        EXPECT_FALSE(ImageOpenFilter(false).contains(QLatin1String(clip))) << clip;
    }
    EXPECT_TRUE(ImageOpenFilter(false).startsWith(QLatin1String("All Images")));
    EXPECT_TRUE(ImageOpenFilter(true).startsWith(QLatin1String("All Media")));
}

TEST(ImagerTables, StockCommentGoesInFront)
{
    // One space always follows the inserted comment, so an empty memo ends up with a trailing
    // blank. Line breaks in the old text stay where they were.
    EXPECT_EQ(InsertStockComment(QString(), QStringLiteral("Roof damage")), "Roof damage ");
    EXPECT_EQ(InsertStockComment(QStringLiteral("north side\nsecond"), QStringLiteral("Hail")), "Hail north side\nsecond");
}

// ---- the screen ----

TEST_F(ImagerTest, RowWithoutPictureGetsThePlaceholderAndSavesAsBmp)
{
    addPhoto(1001);
    const QString out = dir.file(QStringLiteral("out"));
    QDir().mkpath(out);
    {
        auto form = open(1001);
        ASSERT_TRUE(form->found());
        EXPECT_EQ(form->typeCode(), "BMP");
        EXPECT_EQ(label(*form, "TypeLabel"), "Bitmap");
        EXPECT_FALSE(form->findChild<TImageArea *>(QStringLiteral("ImageArea"))->image().isNull());
        // The name has to be queued before the click, as the dialog is answered from the queue
        // while SaveFileClick runs. It has no extension, so the type code is added and the file
        // becomes blank.BMP.
        rec->pushFileName(out + QStringLiteral("/blank"));
        form->SaveFileClick();
        ASSERT_EQ(rec->shown().back().kind, orv::ShownMessage::SaveFile);
        EXPECT_TRUE(rec->shown().back().text.endsWith(QLatin1String("/NewFile.BMP")));
    }
    // Nothing was edited, yet the row now holds the placeholder: opening a row without a picture
    // fills it in, and the bytes are in the table once the form is gone.
    EXPECT_EQ(field(1001, "ImageData").toByteArray(), blank);
    EXPECT_EQ(orv::test::readFile(out + QStringLiteral("/blank.BMP")), blank);
}

TEST_F(ImagerTest, JpegIsStoredAndSavedByteForByteAndImageDirFollows)
{
    addPhoto(1001);
    const QByteArray jpeg = jpegBytes();
    // Two different folders, so that the Image-Dir value tells whether the last open or the last
    // save set it.
    const QString inDir = dir.file(QStringLiteral("camera")), outDir = dir.file(QStringLiteral("export"));
    QDir().mkpath(inDir);
    QDir().mkpath(outDir);
    orv::test::writeFile(inDir + QStringLiteral("/p1.jpg"), jpeg);
    {
        auto form = open(1001);
        rec->pushFileName(inDir + QStringLiteral("/p1.jpg"));
        form->OpenFileClick();
        EXPECT_EQ(ReadUserPrefString(QStringLiteral("Image-Dir"), QString()), inDir);
        EXPECT_EQ(form->typeCode(), "JPG");
        EXPECT_EQ(label(*form, "TypeLabel"), "JPEG Image");
        EXPECT_EQ(label(*form, "SizeLabel"), ImageSizeText(jpeg.size()));
        rec->pushFileName(outDir + QStringLiteral("/holiday"));
        form->SaveFileClick();
        // The text recorded for a save dialog is the proposed path: the folder of the last file
        // opened, then NewFile with the current type code.
        EXPECT_EQ(rec->shown().back().text, inDir + QStringLiteral("/NewFile.JPG"));
        EXPECT_EQ(ReadUserPrefString(QStringLiteral("Image-Dir"), QString()), outDir);
        form->OpenFileClick(); // cancelled; it starts where the photo was saved
        EXPECT_EQ(rec->shown().back().text, outDir);
    }
    // Equality of the bytes shows that the JPEG went through the row and out to the file without
    // being encoded again, which would change it.
    EXPECT_EQ(field(1001, "ImageData").toByteArray(), jpeg);
    EXPECT_EQ(orv::test::readFile(outDir + QStringLiteral("/holiday.JPG")), jpeg);
}

TEST_F(ImagerTest, UndecodableDataIsKeptWithItsLabelAndNotShown)
{
    // The first 40 bytes are enough for the type to be recognised as JPEG, but the zeros after
    // them leave nothing to decode.
    QByteArray damaged = jpegBytes().left(40);
    damaged.append(QByteArray(30, '\x00'));
    // The length 16 is given because the literal contains zero bytes. Without it QByteArray would
    // stop at the first one, after 5 bytes, and the WAVE mark would be lost.
    const QByteArray wav = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(28, '\x01');
    addPhoto(1001, damaged);
    addPhoto(1002, wav);
    {
        auto form = open(1001);
        auto *area = form->findChild<TImageArea *>(QStringLiteral("ImageArea"));
        EXPECT_TRUE(area->image().isNull());
        EXPECT_EQ(area->caption(), "JPEG Image");
    }
    {
        auto form = open(1002);
        auto *area = form->findChild<TImageArea *>(QStringLiteral("ImageArea"));
        EXPECT_EQ(label(*form, "TypeLabel"), "WAV Sound Bite");
        EXPECT_EQ(area->caption(), "WAV Sound Bite");
    }
    // Opening and closing must leave these rows alone. Data that cannot be decoded is not the same
    // as no data, so the placeholder must not replace it.
    EXPECT_EQ(field(1001, "ImageData").toByteArray(), damaged);
    EXPECT_EQ(field(1002, "ImageData").toByteArray(), wav);
}

TEST_F(ImagerTest, OpenFileRefusesUnknownDataAndKeepsThePhoto)
{
    addPhoto(1001, jpegBytes());
    const QString path = dir.file(QStringLiteral("notes.txt"));
    orv::test::writeFile(path, "plain text, not a picture");
    {
        auto form = open(1001);
        rec->pushFileName(path);
        // OpenFileClick refuses the file by throwing. RunGuarded turns that into the exception box
        // expected next, so the test goes on and can look at the form.
        RunGuarded([&] { form->OpenFileClick(); });
        EXPECT_EQ(rec->shown().back().kind, orv::ShownMessage::ExceptionBox);
        EXPECT_EQ(form->typeCode(), "JPG");
    }
    EXPECT_EQ(field(1001, "ImageData").toByteArray(), jpegBytes());
}

TEST_F(ImagerTest, RowNotFoundOpensEmptyAndReadOnly)
{
    // This row is a witness: a form opened on the missing id 4711 must neither show its comment
    // and picture nor write to it.
    addPhoto(1001, jpegBytes(), QStringLiteral("kitchen"));
    auto form = open(4711);
    EXPECT_FALSE(form->found());
    EXPECT_TRUE(form->bReadOnly());
    EXPECT_TRUE(form->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo1"))->toPlainText().isEmpty());
    EXPECT_TRUE(form->findChild<TImageArea *>(QStringLiteral("ImageArea"))->image().isNull());
    // Closed before the read, so that anything written on closing would show up in the row.
    form.reset();
    EXPECT_EQ(field(1001, "Comment").toString(), "kitchen");
}

TEST_F(ImagerTest, RecordZeroAppendsUntitledAndNameFollowsTheTree)
{
    auto form = open(0);
    ASSERT_TRUE(form->found());
    auto *name = form->findChild<QLineEdit *>(QStringLiteral("DBEdit1"));
    EXPECT_EQ(name->text(), "untitled");
    name->setText(QStringLiteral("Front porch"));
    EXPECT_EQ(tree.currentItem()->text(0), "Front porch");
    // Clearing the name does not reach the tree, so the node keeps its last text and is not left
    // blank.
    name->setText(QString());
    EXPECT_EQ(tree.currentItem()->text(0), "Front porch");
}

TEST_F(ImagerTest, StockCommentInsertedAndStored)
{
    addPhoto(1001, jpegBytes());
    // The lines are not in alphabetical order, so picking the first row of the dialog also proves
    // that the list is sorted.
    orv::test::writeFile(ResolvePath(root, QStringLiteral("PhotoComments.txt")), "Water stain\nHail damage\n");
    {
        auto form = open(1001);
        // Stands in for the user while it is in scope: the function receives the dialog, picks an
        // entry and returns the result code. It must exist before InsertCommentClick opens the
        // dialog.
        ModalScope modal([](QDialog &d) {
            auto *list = d.findChild<QListWidget *>();
            list->setCurrentRow(0); // sorted: "Hail damage"
            return int(QDialog::Accepted);
        });
        form->InsertCommentClick();
        EXPECT_EQ(form->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo1"))->toPlainText(), "Hail damage ");
    }
    EXPECT_EQ(field(1001, "Comment").toString(), "Hail damage ");
}

TEST_F(ImagerTest, MissingStockCommentFileIsSaidAndNothingChanges)
{
    addPhoto(1001, jpegBytes(), QStringLiteral("as it was"));
    auto form = open(1001);
    // PhotoComments.txt was not written in this test, so the click ends in a message naming the
    // file and the memo stays as it was.
    form->InsertCommentClick();
    EXPECT_TRUE(rec->texts().last().contains(QLatin1String("PhotoComments.txt")));
    EXPECT_EQ(form->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo1"))->toPlainText(), "as it was");
}

TEST_F(ImagerTest, RegisteredWithTheClaimView)
{
    // Has to run before CreateDocumentForm, which finds the class by its name.
    RegisterPhotoScreens();
    addPhoto(1001, jpegBytes());
    DocumentFormRequest request;
    request.claimTree = &tree;
    request.claimDir = claimDir;
    request.tableName = QStringLiteral("image.db");
    request.documentId = 1001;
    std::unique_ptr<TOrvaneReportForm> form(CreateDocumentForm(QStringLiteral("TImager"), request));
    // The cast gives null both for another class and for no form at all, so this one check covers
    // both before the form is used.
    ASSERT_NE(qobject_cast<TImager *>(form.get()), nullptr);
    EXPECT_EQ(form->objectName(), "TImager");
}

TEST_F(ImagerTest, ZoomByRectangleAndResetByRightClick)
{
    addPhoto(1001, jpegBytes(200, 100));
    auto form = open(1001);
    auto *area = form->findChild<TImageArea *>(QStringLiteral("ImageArea"));
    area->resize(400, 200);
    // The area is twice the size of the 200 x 100 picture, so a 100 x 50 selection on screen
    // covers 50 x 25 picture pixels. viewRect is in picture pixels, and the tolerance of 1 allows
    // for rounding.
    area->zoomTo(QRect(0, 0, 100, 50));
    EXPECT_NEAR(area->viewRect().width(), 50, 1);
    EXPECT_NEAR(area->viewRect().height(), 25, 1);
    Q_EMIT area->rightClicked();
    EXPECT_EQ(area->viewRect(), QRectF(0, 0, 200, 100));
}

// ---- loading and clips ----

// Both document screens show their loading window while the row loads, and let it go
// also when loading fails.
TEST_F(ImagerTest, LoadingWindowsComeAndGo)
{
    // SetUp copies just the image table. No row is added to scndoc, so the document screen is
    // opened on a missing row, and its loading window is expected all the same.
    ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("scndoc.*")));
    addPhoto(1001, jpegBytes());
    using Open = std::function<QObject *(const QString &table)>;
    // The makers return QObject so that two unrelated form classes fit one table and can be
    // deleted in the same way.
    const std::tuple<const char *, const char *, Open> screens[] = {
        {"Loading Digital Photo...", "image.db",
         [this](const QString &table) { return TImager::CreateForPhoto(nullptr, &tree, 1001, table, claimDir); }},
        {"Loading Scanned Document...", "scndoc.db",
         [this](const QString &table) { return TScanDoc::CreateForDocument(nullptr, &tree, 1001, table, claimDir); }},
    };
    auto waits = [this] {
        return std::count_if(rec->shown().begin(), rec->shown().end(),
                             [](const orv::ShownMessage &m) { return m.kind == orv::ShownMessage::Wait; });
    };
    for (const auto &[caption, table, make] : screens) {
        for (const QString &name : QStringList{QString::fromLatin1(table), QStringLiteral("nosuch.db")}) { // the second cannot be opened
            // Empties the record so that the count of one below belongs to this single opening.
            rec->clear();
            // The form is of no interest here, only what was shown while it was made. Deleting a
            // null result would also be harmless.
            delete make(name);
            EXPECT_EQ(waits(), 1) << caption << " " << name.toStdString();
            EXPECT_EQ(rec->waitCaption(), QLatin1String(caption));
            EXPECT_FALSE(rec->waitVisible()) << caption << " " << name.toStdString();
        }
    }
}

class ImagerClipTest : public ImagerTest {
public:
    QString work;
    // Optional, because the path is known only in SetUp and because TearDown must be able to end
    // it before the base fixture is taken down.
    std::optional<orv::test::ScopedPrivateDir> workInUse;
    void SetUp() override
    {
        ImagerTest::SetUp();
        work = dir.file(QStringLiteral("private"));
        workInUse.emplace(work);
    }
    void TearDown() override
    {
        workInUse.reset();
        ImagerTest::TearDown();
    }
    static QToolButton *barButton(TImager &form, const char *name)
    {
        return form.mediaBar()->findChild<QToolButton *>(QLatin1String(name));
    }
    // The stack shows one page at a time, so its current page tells whether the image area or
    // another view is in front.
    static QWidget *shown(TImager &form) { return form.findChild<QStackedWidget *>()->currentWidget(); }
};

// A sound clip is offered to the media bar from a copy in the private folder and plays;
// the image area shows the clip's label; the copy goes with the screen.
TEST_F(ImagerClipTest, ASoundClipPlaysFromATemporaryCopy)
{
    const QByteArray wav = orv::test::wavBytes(1000);
    addPhoto(1001, wav);
    QString copy;
    {
        auto form = open(1001);
        EXPECT_EQ(label(*form, "TypeLabel"), "WAV Sound Bite");
        EXPECT_EQ(form->findChild<TImageArea *>(QStringLiteral("ImageArea"))->caption(), "WAV Sound Bite");
        EXPECT_EQ(shown(*form)->objectName(), "ImageArea");
        ASSERT_TRUE(form->mediaView()->isClip());
        // Remembered while the form is alive, so that the test can look for the file after the
        // form is gone.
        copy = form->mediaView()->clipFile();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(work).absoluteFilePath());
        EXPECT_EQ(orv::test::readFile(copy), wav);
        // Playback depends on the machine. Where the back end cannot decode, the checks on the
        // copy, the label and the stored bytes still run.
        if (orv::MediaView::backEndDecodes()) {
            // Loading finishes later through the event loop, so the button is polled. The
            // assertion is fatal because clicking a disabled button does nothing, and the later
            // waits would just run out.
            ASSERT_TRUE(QTest::qWaitFor([&] { return barButton(*form, "PlayBtn")->isEnabled(); }, orv::test::kPatientWaitMs));
            EXPECT_FALSE(form->mediaView()->isPlaying()); // it waits for the bar
            barButton(*form, "PlayBtn")->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return form->mediaView()->isPlaying(); }, orv::test::kPatientWaitMs));
            EXPECT_TRUE(barButton(*form, "PauseBtn")->isEnabled());
            barButton(*form, "StopBtn")->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form->mediaView()->isPlaying(); }, orv::test::kPatientWaitMs));
            // A right click (the info refreshed) keeps the same clip and its copy.
            Q_EMIT form->findChild<TImageArea *>(QStringLiteral("ImageArea"))->rightClicked();
            EXPECT_EQ(form->mediaView()->clipFile(), copy);
            EXPECT_TRUE(form->mediaBar()->isActive());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(field(1001, "ImageData").toByteArray(), wav);
}

// Clips that the back end cannot play keep their label in the image area and the bar
// stays idle; pictures never reach the player.
TEST_F(ImagerClipTest, UnplayableClipsShowTheirLabelWithAnIdleBar)
{
    // The AVI literal is split after the zeros because A is a hexadecimal digit and would be read
    // as part of the last escape. Its length 34 is 8 bytes up to the split and 26 after it.
    const std::pair<QByteArray, const char *> cases[] = {
        {orv::test::wavBytes(300).left(30) + QByteArray("damaged"), "WAV Sound Bite"},
        {QByteArray("RIFF\x40\x00\x00\x00" "AVI LIST not really a clip", 34), "AVI Clip"},
    };
    int id = 1000;
    for (const auto &[data, text] : cases) {
        addPhoto(++id, data);
        auto form = open(id);
        EXPECT_EQ(label(*form, "TypeLabel"), QLatin1String(text));
        // Nothing signals that a clip will not play, so the player gets a second of event handling
        // in which a wrong success could appear.
        QTest::qWait(1000);
        EXPECT_FALSE(form->mediaView()->isPlayable()) << text;
        EXPECT_FALSE(form->mediaBar()->isActive()) << text;
        EXPECT_EQ(shown(*form)->objectName(), "ImageArea") << text;
        EXPECT_EQ(form->findChild<TImageArea *>(QStringLiteral("ImageArea"))->caption(), QLatin1String(text));
    }
    addPhoto(++id, jpegBytes());
    auto form = open(id);
    EXPECT_FALSE(form->mediaView()->isClip());
    EXPECT_FALSE(form->mediaBar()->isActive());
    // The clip forms ended with their loop passes and took their copies with them. The picture's
    // form is still open, so an empty folder also shows that no copy was made for it.
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
}

} // namespace
