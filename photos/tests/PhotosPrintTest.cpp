/*
 * Prints photo sheets into a recorded page store and checks the drawing commands and texts, with
 * no printer involved. A test adds rows to Image.db, creates the print item that lists them, moves
 * photos from the source list to the print list and sets the options. The print helper then runs
 * the item and turns the result into texts, image rectangles and lines for each page, measured in
 * inches. Rows must be added before the item is created, and the item class has to be registered
 * first, which the fixture does.
 */
#include "photos/PhotosPrint.h"

#include "claims/tests/ClaimFolderFixture.h"
#include "foundation/ProductHooks.h"
#include "photos/PrintOrderLists.h"
#include "platform/report/PageStore.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "printing/PrintListRun.h"

#include <QBuffer>
#include <QComboBox>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>

namespace {

using orv::report::Op;
using orv::report::ReportCanvas;

// The pixel size matters here, not the content: it sets the shape that is fitted into the box and
// the resolution that may have to be reduced.
QByteArray jpegBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(90, 160, 40));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return out;
}

// Has the header of a sound file and nothing that decodes as a picture. The length 16 keeps the
// zero bytes inside the literal.
const QByteArray kWav = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(28, '\x01');

// The three lists run in parallel: index 0 is the first page in each of them.
struct Printed {
    orv::report::PageStore pages;
    QStringList texts;
    // The rectangles images were drawn into, per page, in inches.
    std::vector<std::vector<QRectF>> images;
    std::vector<std::vector<QLineF>> lines;
};

class PhotosPrintTest : public ClaimFolderFixture {
public:
    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        for (const char *mask : {"image.*", "localpb.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        // The version text is part of what is printed: with 2.6 the sheets carry PHOTO-1/2.6.
        SetProductHooks({nullptr, nullptr, [] { return QStringLiteral("ORVANE Adjuster"); },
                         [] { return QStringLiteral("2.6"); }});
        RegisterPhotosPrintItem();
    }
    // The registration and the hooks live outside the fixture, so they are undone here and do not
    // reach the next test.
    void TearDown() override
    {
        UnregisterPrintItemClass(ptPhotos);
        SetProductHooks({});
        ClaimFolderFixture::TearDown();
    }

    // The date is fixed at 4 March 2026, which the sheet prints as 3/4/26. The name also
    // identifies the photo in the lists and in saved options.
    void addPhoto(int id, const QString &name, const QByteArray &data, const QString &comment = {})
    {
        orv::db::Table t(claimDir, QStringLiteral("Image.db"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(id);
        t.fieldByName(QStringLiteral("Description"))->setAsString(name);
        t.fieldByName(QStringLiteral("ImageData"))->setAsBytes(data);
        t.fieldByName(QStringLiteral("Date"))->setValue(QDate(2026, 3, 4));
        t.fieldByName(QStringLiteral("TakenBy"))->setAsString(QStringLiteral("Adjuster"));
        t.fieldByName(QStringLiteral("ScalePicture"))->setAsBoolean(false);
        if (!comment.isEmpty())
            t.fieldByName(QStringLiteral("Comment"))->setAsString(comment);
        t.post();
    }

    // Gives ids from 1001 and names from Photo 1, so the number in the name is the position in the
    // table.
    void addPhotos(int count, const QByteArray &data)
    {
        for (int i = 1; i <= count; ++i)
            addPhoto(1000 + i, QStringLiteral("Photo %1").arg(i), data);
    }

    std::unique_ptr<TForm_PhotosPrint> item()
    {
        TSourceIdent ident{ptPhotos, -1};
        std::unique_ptr<TForm_ORVPrint> made = CreatePrintItem(&ident);
        // The registry returns the base type. The static cast relies on ptPhotos being registered
        // for TForm_PhotosPrint, and release hands the ownership over without a gap.
        return std::unique_ptr<TForm_PhotosPrint>(static_cast<TForm_PhotosPrint *>(made.release()));
    }

    static Printed print(TForm_PhotosPrint &form)
    {
        ReportCanvas report;
        // The list run receives the drawing step as a function and calls it when the items are
        // ready. The pages can be taken from the report after that.
        RunPrintList({&form}, report, [&report] { report.execute(); });
        Printed out;
        out.pages = report.takePageStore();
        for (int i = 1; i <= out.pages.pageCount(); ++i) {
            // PageRange counts pages from 1, while the pages vector counts from 0, hence the i - 1
            // below.
            out.texts << orv::report::pagesAsText(out.pages, orv::report::PageRange(QString::number(i)));
            std::vector<QRectF> images;
            std::vector<QLineF> lines;
            for (const orv::report::Command &c : out.pages.pages[size_t(i - 1)].drawing.commands) {
                auto in = [](orv::report::Coord v) { return orv::report::toInches(v); };
                // The four values of an image command are two opposite corners, not a corner and a
                // size, so the rectangle is built from two points. A line uses them as its start
                // and end.
                if (c.op == Op::Image)
                    images.emplace_back(QPointF(in(c.v[0]), in(c.v[1])), QPointF(in(c.v[2]), in(c.v[3])));
                else if (c.op == Op::Line)
                    lines.emplace_back(in(c.v[0]), in(c.v[1]), in(c.v[2]), in(c.v[3]));
            }
            // Added even when empty, so that the index stays equal to the page.
            out.images.push_back(images);
            out.lines.push_back(lines);
        }
        return out;
    }
};

TEST_F(PhotosPrintTest, FivePhotosTwoAPageOnThreePagesNumberedFromTheStartNumbers)
{
    addPhotos(5, jpegBytes(600, 400));
    auto form = item();
    form->lists()->moveAll(form->lists()->source());
    form->pageStart()->setValue(7);
    form->photoStart()->setValue(20);
    const Printed p = print(*form);
    // With two photos to a page, five fill 2 + 2 + 1. Pages are numbered 7 to 9 and photos 20 to
    // 24, so the first sheet shows 20 and the last one 24.
    ASSERT_EQ(p.pages.pageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        EXPECT_TRUE(p.texts[page].contains(QStringLiteral("page %1").arg(7 + page))) << page;
        EXPECT_TRUE(p.texts[page].contains(QStringLiteral("PHOTO-1/2.6"))) << page;
    }
    ASSERT_EQ(p.images[2].size(), 1u);
    // The single photo on the last page takes the upper place, at 1.84 inches. The second photo on
    // a page starts at 6.05, and both pictures sit 0.05 below that.
    EXPECT_NEAR(p.images[2][0].top(), 1.84 + 0.05, 1e-3);
    EXPECT_NEAR(p.images[0][1].top(), 6.05 + 0.05, 1e-3);
    // Fitted: 6 x 4 box, a 3:2 picture fills its width.
    EXPECT_NEAR(p.images[0][0].width(), 6, 1e-3);
    EXPECT_NEAR(p.images[0][0].height(), 4, 1e-3);
    EXPECT_TRUE(p.texts[0].contains(QStringLiteral(": 20")));
    EXPECT_TRUE(p.texts[2].contains(QStringLiteral(": 24")));
    EXPECT_TRUE(p.texts[0].contains(QStringLiteral(": 3/4/26")));
    EXPECT_TRUE(p.texts[0].contains(QStringLiteral(": Photo 1")));
}

TEST_F(PhotosPrintTest, PicturesAreDecodedAtMostThreeHundredDotsAnInchOfTheirBox)
{
    addPhotos(1, jpegBytes(4000, 3000));
    auto form = item();
    form->lists()->moveAll(form->lists()->source());
    form->perPage()->setCurrentText(QStringLiteral("4"));
    const Printed p = print(*form);
    ASSERT_EQ(p.pages.images().size(), 1u);
    const QImage image = p.pages.images().front();
    // With four to a page the box is 3.625 x 2.71875 inches, so the limits are 1088 x 816 pixels
    // and the 4000 x 3000 source has to be reduced.
    EXPECT_LE(image.width(), qRound(3.625 * 300));
    EXPECT_LE(image.height(), qRound(2.71875 * 300));
}

TEST_F(PhotosPrintTest, SixteenAPageTheSeventeenthOpensANewPageTopLeft)
{
    addPhotos(17, jpegBytes(40, 30));
    auto form = item();
    form->lists()->moveAll(form->lists()->source());
    form->perPage()->setCurrentText(QStringLiteral("16"));
    const Printed p = print(*form);
    ASSERT_EQ(p.pages.pageCount(), 2);
    EXPECT_EQ(p.images[0].size(), 16u);
    ASSERT_EQ(p.images[1].size(), 1u);
    // The place on the new page starts again at the left margin and the top row, exactly where
    // photo 1 stands on the first page.
    EXPECT_NEAR(p.images[1][0].left(), 0.5, 1e-3);
    EXPECT_NEAR(p.images[1][0].left(), p.images[0][0].left(), 1e-3);
    EXPECT_NEAR(p.images[1][0].top(), p.images[0][0].top(), 1e-3);
}

TEST_F(PhotosPrintTest, ClipAndDamagedPictureGetCornerMarksAroundThePictureBox)
{
    addPhoto(1001, QStringLiteral("Sound"), kWav);
    // Cut to 60 bytes, the JPEG can no longer be decoded, so it has to be treated like the sound
    // clip.
    addPhoto(1002, QStringLiteral("Broken"), jpegBytes(400, 300).left(60));
    auto form = item();
    form->lists()->moveAll(form->lists()->source());
    form->perPage()->setCurrentText(QStringLiteral("4"));
    const Printed p = print(*form);
    ASSERT_EQ(p.pages.pageCount(), 1);
    EXPECT_TRUE(p.images[0].empty());
    // This is the first box on the page, which belongs to the sound clip. It reaches from 0.5 to
    // 4.125 across and from 1.89 to 4.60875 down.
    const double left = 0.5, top = 1.84 + 0.05, right = left + 3.625, bottom = top + 2.71875;
    // Two strokes of one inch meet at the top left corner and two at the bottom right. Their
    // direction counts, because start and end are compared separately.
    const QLineF expected[] = {{left, top + 1, left, top}, {left, top, left + 1, top},
                               {right - 1, bottom, right, bottom}, {right, bottom, right, bottom - 1}};
    for (const QLineF &line : expected) {
        const bool found = std::any_of(p.lines[0].begin(), p.lines[0].end(), [&](const QLineF &l) {
            return (l.p1() - line.p1()).manhattanLength() < 1e-3 && (l.p2() - line.p2()).manhattanLength() < 1e-3;
        });
        EXPECT_TRUE(found) << line.x1() << "," << line.y1() << " " << line.x2() << "," << line.y2();
    }
}

TEST_F(PhotosPrintTest, BlankSheetsWithoutPhotosStartOnTheFirstPage)
{
    auto form = item();
    // isVisibleTo is asked because the form itself is not shown, and isVisible would be false for
    // its children.
    EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("NoneLabel"))->isVisibleTo(form.get()));
    EXPECT_FALSE(form->findChild<QToolButton *>(QStringLiteral("AddBtn"))->isEnabled());
    form->blankCount()->setValue(2);
    const Printed p = print(*form);
    // Two sheets give exactly two pages, so no empty page is printed ahead of them. Each sheet has
    // two places, hence Taken By twice.
    ASSERT_EQ(p.pages.pageCount(), 2);
    for (const QString &text : p.texts) {
        EXPECT_TRUE(text.contains(QStringLiteral("Page ___ of ___")));
        EXPECT_EQ(text.count(QStringLiteral("Taken By")), 2);
    }
}

TEST_F(PhotosPrintTest, SelectedEntriesArriveInReverseOrderAndMoveUpAndDown)
{
    addPhotos(4, jpegBytes(40, 30));
    auto form = item();
    TPrintOrderLists *lists = form->lists();
    // Rows 1 and 2 are Photo 2 and Photo 3. After the move the source holds Photo 1 and Photo 4,
    // and row 1 is current again.
    lists->source()->item(1)->setSelected(true);
    lists->source()->item(2)->setSelected(true);
    lists->moveSelected(lists->source());
    EXPECT_EQ(lists->printTexts(), QStringList({"Photo 3", "Photo 2"}));
    EXPECT_EQ(lists->source()->currentRow(), 1); // the first formerly selected position
    lists->printList()->setCurrentRow(1);
    lists->moveCurrent(-1);
    EXPECT_EQ(lists->printTexts(), QStringList({"Photo 2", "Photo 3"}));
    lists->moveCurrent(-1); // at the top: nothing
    EXPECT_EQ(lists->printTexts(), QStringList({"Photo 2", "Photo 3"}));
    lists->moveAll(lists->printList());
    EXPECT_EQ(lists->printList()->count(), 0);
    EXPECT_FALSE(form->findChild<QToolButton *>(QStringLiteral("RemoveBtn"))->isEnabled());
}

TEST_F(PhotosPrintTest, OptionsKeepTheOrderSkipMissingNamesAndRestoreAtMost201)
{
    addPhotos(3, jpegBytes(40, 30));
    {
        auto form = item();
        // Taken in the order 3, 1, which differs from the table, so the round trip shows that the
        // order itself is saved.
        form->lists()->takeByText(QStringLiteral("Photo 3"));
        form->lists()->takeByText(QStringLiteral("Photo 1"));
        form->blankCount()->setValue(4);
        const QByteArray text = form->OptionsIniText();
        auto again = item();
        again->LoadOptionsIniText(text);
        EXPECT_EQ(again->lists()->printTexts(), QStringList({"Photo 3", "Photo 1"}));
        EXPECT_EQ(again->blankCount()->value(), 4);
    }
    {
        auto form = item();
        form->blankCount()->setValue(3);
        // Gone matches no photo and is passed over without ending the list, so Name1 is still
        // restored. The missing count resets the 3 set above to 0.
        form->LoadOptionsIniText("[PhotoPrint]\nName0=Gone\nName1=Photo 2\n");
        EXPECT_EQ(form->lists()->printTexts(), QStringList({"Photo 2"}));
        EXPECT_EQ(form->blankCount()->value(), 0); // no NBlank
    }
    QByteArray many = "[PhotoPrint]\n";
    for (int i = 0; i < 300; ++i)
        many += "Name" + QByteArray::number(i) + "=Photo " + QByteArray::number(i + 1) + "\n";
    // Brings the table to 205 photos, more than the 201 that are restored, so the limit comes from
    // loading and not from a lack of photos. Name0 to Name200 stand for Photo 1 to Photo 201.
    for (int i = 4; i <= 205; ++i)
        addPhoto(1000 + i, QStringLiteral("Photo %1").arg(i), jpegBytes(8, 8));
    auto form = item();
    form->LoadOptionsIniText(many);
    EXPECT_EQ(form->lists()->printList()->count(), 201);
    EXPECT_EQ(form->lists()->printTexts().last(), "Photo 201");
}

} // namespace
