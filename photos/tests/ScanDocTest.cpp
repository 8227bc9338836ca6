/*
 * Checks the scanned document screen, the rectangle a page is printed in, and the print item for
 * such documents. Rows go into ScnDoc.db, forms are opened on them and driven through their click
 * handlers, and file dialogs are answered from names queued on rec. The print test creates its
 * item through the registry, runs it into a report canvas and counts texts and image commands per
 * page. The screen, the print item and the product hooks are registered before each fixture test
 * and withdrawn after it.
 */
#include "photos/ScanDoc.h"

#include "appcore/DocumentForms.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "foundation/ProductHooks.h"
#include "foundation/UserPrefs.h"
#include "photos/Imager.h"
#include "photos/PrintOrderLists.h"
#include "platform/report/PageStore.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "printing/PrintListRun.h"

#include <Magick++.h>

#include <QBuffer>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

namespace {

using orv::report::Op;

// Builds one TIFF with a page for each size, in the given order.
QByteArray tiffPages(const std::vector<QSize> &sizes)
{
    // Magick++ wants to be initialised before its other classes are used.
    Magick::InitializeMagick(nullptr);
    std::vector<Magick::Image> pages;
    for (const QSize &s : sizes) {
        Magick::Image page(Magick::Geometry(size_t(s.width()), size_t(s.height())), Magick::Color("white"));
        page.magick("TIFF");
        pages.push_back(page);
    }
    Magick::Blob blob;
    // The last argument joins the images into one multi-page file, which the paging and print
    // tests depend on.
    Magick::writeImages(pages.begin(), pages.end(), &blob, true);
    // The bytes are copied, because the blob and its buffer end with this function.
    return QByteArray(static_cast<const char *>(blob.data()), int(blob.length()));
}

QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

class ScanDocTest : public ClaimFolderFixture {
public:
    QTreeWidget tree;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        for (const char *mask : {"scndoc.*", "localpb.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        SetProductHooks({nullptr, nullptr, [] { return QStringLiteral("ORVANE Adjuster"); },
                         [] { return QStringLiteral("2.6"); }});
        // The policy number is set in the claim row because the printed page header shows it.
        setRow(claims.get(), {{"PolicyNumber", QStringLiteral("HO-778")}});
        RegisterScanDocuments();
        tree.setCurrentItem(new QTreeWidgetItem(&tree, {QStringLiteral("Untitled Document #1")}));
    }
    // Undoes what SetUp registered. An empty maker takes the place of the one for TScanDoc, so
    // later tests do not find this form.
    void TearDown() override
    {
        UnregisterPrintItemClass(ptScanDoc);
        RegisterDocumentForm(QStringLiteral("TScanDoc"), {});
        SetProductHooks({});
        ClaimFolderFixture::TearDown();
    }

    // Empty data leaves ImageData unwritten, which gives a document with no content yet.
    void addDocument(int id, const QString &name, const QByteArray &data)
    {
        orv::db::Table t(claimDir, QStringLiteral("ScnDoc.db"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(id);
        t.fieldByName(QStringLiteral("Description"))->setAsString(name);
        if (!data.isEmpty())
            t.fieldByName(QStringLiteral("ImageData"))->setAsBytes(data);
        t.post();
    }

    std::unique_ptr<TScanDoc> open(int id)
    {
        return std::unique_ptr<TScanDoc>(
            TScanDoc::CreateForDocument(nullptr, &tree, id, QStringLiteral("scndoc.db"), claimDir));
    }
};

TEST_F(ScanDocTest, AnEmptyDocumentIsUnknownAndATiffPagesThroughItsPages)
{
    addDocument(1001, QStringLiteral("Empty"), {});
    // The third page is wider than the others, so the size check after LastPageClick shows that
    // the picture changed and not just the label.
    addDocument(1002, QStringLiteral("Proof of loss"), tiffPages({{40, 50}, {40, 50}, {60, 50}}));
    {
        auto form = open(1001);
        // Nothing is filled in for an empty document: the type stays Unknown, the size is 0 and
        // the page label is hidden.
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("TypeLabel"))->text(), "Unknown");
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("SizeLabel"))->text(), "0 Bytes");
        EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("PageLabel"))->isHidden());
    }
    auto form = open(1002);
    auto *page = form->findChild<QLabel *>(QStringLiteral("PageLabel"));
    auto *area = form->findChild<TImageArea *>(QStringLiteral("ImageArea"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("TypeLabel"))->text(), "TIF Image");
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(page->text(), "1 of 3");
    // Paging stops at both ends without wrapping: Prior on page 1 stays there, as Next does on
    // page 3 further down.
    form->PriorPageClick();
    EXPECT_EQ(page->text(), "1 of 3");
    form->NextPageClick();
    EXPECT_EQ(page->text(), "2 of 3");
    form->LastPageClick();
    EXPECT_EQ(page->text(), "3 of 3");
    EXPECT_EQ(area->image().size(), QSize(60, 50));
    form->NextPageClick();
    EXPECT_EQ(page->text(), "3 of 3");
    form->FirstPageClick();
    EXPECT_EQ(page->text(), "1 of 3");
}

TEST_F(ScanDocTest, OpenAndSaveKeepTheBytesAndFollowScanDocDir)
{
    addDocument(1001, QStringLiteral("Invoice"), {});
    const QByteArray png = pngBytes(30, 20);
    const QString in = dir.file(QStringLiteral("invoice.png")), outDir = dir.file(QStringLiteral("out"));
    QDir().mkpath(outDir);
    orv::test::writeFile(in, png);
    {
        auto form = open(1001);
        rec->pushFileName(in);
        form->OpenFileClick();
        EXPECT_EQ(form->typeCode(), "PNG");
        EXPECT_EQ(ReadUserPrefString(QStringLiteral("ScanDoc-Dir"), QString()), dir.path());
        // The name ends in a dot. The type code goes straight after it, giving copy.PNG and not
        // copy..PNG.
        rec->pushFileName(outDir + QStringLiteral("/copy."));
        form->SaveFileClick();
        EXPECT_TRUE(rec->shown().back().text.endsWith(QLatin1String("/NewFile.PNG")));
        EXPECT_EQ(ReadUserPrefString(QStringLiteral("ScanDoc-Dir"), QString()), outDir);
    }
    EXPECT_EQ(orv::test::readFile(outDir + QStringLiteral("/copy.PNG")), png);
}

TEST_F(ScanDocTest, ARowNotFoundOpensEmptyAndReadOnlyAndScanDoesNothing)
{
    // A row that must not appear: the form asks for 4711 and has to stay empty rather than show
    // this document.
    addDocument(1001, QStringLiteral("Other"), pngBytes(10, 10));
    auto form = open(4711);
    EXPECT_FALSE(form->found());
    EXPECT_TRUE(form->bReadOnly());
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("TypeLabel"))->text(), "Unknown");
    form->ScanClick();
    // No message was recorded, so the scan is dropped silently on a form without a row.
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("TypeLabel"))->text(), "Unknown");
}

TEST(ScanDocPrintRect, PagesFitTheirShape)
{
    // The right edge is 7.5 for every shape and the bottom is 7.5 x height / width, as a position
    // on the page and not a length below the top. For 2000 x 1000 that is 7.5 x 0.5 = 3.75.
    const struct {
        QSize pixels;
        double right, bottom;
    } cases[] = {
        {{1698, 2200}, 7.5, 9.7173},
        {{2000, 1000}, 7.5, 3.75},
        {{500, 500}, 7.5, 7.5},
    };
    for (const auto &c : cases) {
        const QRectF r = ScanDocPrintRect(0.3, c.pixels);
        EXPECT_NEAR(r.left(), 0.3, 1e-6);
        EXPECT_NEAR(r.top(), 0.65, 1e-6);
        EXPECT_NEAR(r.right(), c.right, 1e-3) << c.pixels.width();
        EXPECT_NEAR(r.bottom(), c.bottom, 1e-3) << c.pixels.width();
    }
}

TEST_F(ScanDocTest, EveryTiffPagePrintsOnItsOwnPageAndAnUnknownTypeOnlyItsHeader)
{
    addDocument(1001, QStringLiteral("Statement"), tiffPages({{170, 220}, {170, 220}, {220, 170}}));
    addDocument(1002, QStringLiteral("Photo"), pngBytes(40, 20));
    addDocument(1003, QStringLiteral("Sound"), QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(28, '\x01'));
    TSourceIdent ident{ptScanDoc, -1};
    std::unique_ptr<TForm_ORVPrint> made = CreatePrintItem(&ident);
    auto *item = qobject_cast<TForm_ScanDocPrint *>(made.get());
    ASSERT_NE(item, nullptr);
    // The item still belongs to made, and the plain pointer is just the cast view of it, so made
    // has to live until the run is over.
    item->lists()->moveAll(item->lists()->source());
    orv::report::ReportCanvas report;
    RunPrintList({item}, report, [&report] { report.execute(); });
    const orv::report::PageStore pages = report.takePageStore();
    // Three TIFF pages, one PNG page and one page for the sound make five. Page numbers run on
    // across the documents from 1 to 5.
    ASSERT_EQ(pages.pageCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const QString text = orv::report::pagesAsText(pages, orv::report::PageRange(QString::number(i + 1)));
        EXPECT_TRUE(text.contains(QStringLiteral("POLICY NUMBER:"))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("HO-778"))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("page %1").arg(i + 1))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("ScanDoc-1/2.6"))) << i;
        int images = 0;
        for (const orv::report::Command &c : pages.pages[size_t(i)].drawing.commands)
            images += c.op == Op::Image ? 1 : 0;
        // The first four pages carry one image each. The fifth belongs to the sound, which prints
        // its header without an image.
        EXPECT_EQ(images, i < 4 ? 1 : 0) << i;
    }
}

} // namespace
