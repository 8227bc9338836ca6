// The estimate report's area measurements and pictures, totals block, sign-off box and
// cover page.

#include "printing/EstimateSections.h"
#include "printing/PrintFields.h"
#include "printing/tests/EstimatePrintFixture.h"

#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "platform/db/MemTable.h"

#include <Magick++.h>

#include <QBuffer>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

namespace {

using orv::db::FieldType;

// ---------------------------------------------------------------- section texts

struct SectionRow {
    // Member order matters: the case tables initialise rows by position. {103, 2, 3, 4, 2.5} gives
    // type 103, M1 = 2, M2 = 3, M3 = 4, M4 = 2.5, and M5 keeps its default 0. A member inserted in
    // the middle would shift those values without a compile error, and the designated initialisers
    // must follow the same order.
    int type = 100;
    // What a measurement means depends on the type. For 103 the expected text "2 @ 3' x 4' (Sill @
    // 2' 6.0")" reads M1 as a count, M2 and M3 as the size and M4 as the sill; for 100 the first
    // three are the room's dimensions.
    double m1 = 0, m2 = 0, m3 = 0, m4 = 0, m5 = 0;
    bool vaulted = false;
    int level = 1;
    // These go to the RoofingSquares and WallSQFT fields. A case sets the one its mode reads:
    // squares for an ordinary roof section, wall for an elevation.
    double squares = 0, wall = 0;
};

// Holds one section record in memory, so the section text functions can be tested on exact field
// values without a claim folder. The constructor defines the fields and row() fills them.
class SectionTable {
public:
    SectionTable()
    {
        // The measurement names must stay M1 to M5, because row() builds them again from the loop
        // index with "M%1".
        for (const char *f : {"M1", "M2", "M3", "M4", "M5", "RoofingSquares", "WallSQFT"})
            table.addField(QLatin1String(f), FieldType::Number);
        table.addField(QStringLiteral("SectionType"), FieldType::Long);
        table.addField(QStringLiteral("Level"), FieldType::Long);
        table.addField(QStringLiteral("IsVaulted"), FieldType::Logical);
        table.addField(QStringLiteral("Description"), FieldType::Alpha, 40);
        // The fields are all defined before the table is opened; row() relies on the table being
        // open.
        table.open();
    }
    // Returns a reference to the member table, not a copy, so the result lives as long as this
    // SectionTable and a second call replaces the record that an earlier reference shows.
    orv::db::DataSet &row(const SectionRow &r)
    {
        // Emptying first keeps the table at one record, so the row read afterwards can't be a
        // leftover of an earlier call.
        table.emptyTable();
        table.append();
        table.fieldByName(QStringLiteral("SectionType"))->setValue(r.type);
        table.fieldByName(QStringLiteral("Level"))->setValue(r.level);
        table.fieldByName(QStringLiteral("IsVaulted"))->setValue(r.vaulted);
        const double m[] = {r.m1, r.m2, r.m3, r.m4, r.m5};
        for (int i = 0; i < 5; ++i)
            table.fieldByName(QStringLiteral("M%1").arg(i + 1))->setValue(m[i]);
        table.fieldByName(QStringLiteral("RoofingSquares"))->setValue(r.squares);
        table.fieldByName(QStringLiteral("WallSQFT"))->setValue(r.wall);
        // Posting ends the append and first() puts the cursor on the stored record. The functions
        // under test read the current record, so the order of these two calls matters.
        table.post();
        table.first();
        return table;
    }
    orv::db::MemTable table;
};

// One section row with the number of dimension lines it should print and their texts. A text
// beyond that number is left empty and isn't compared.
struct DimensionCase {
    const char *name;
    SectionRow row;
    int lines;
    const char *line1, *line2;
};

// Carries no state of its own. Each case builds a fresh SectionTable in the test body, so the
// cases can't influence one another.
class SectionDimensions : public ::testing::TestWithParam<DimensionCase> {};

TEST_P(SectionDimensions, LineCountAndTexts)
{
    const DimensionCase &c = GetParam();
    SectionTable t;
    orv::db::DataSet &row = t.row(c.row);
    // The count and the texts are checked on the same row because they have to agree: a text is
    // asked for only when its line number is within the count.
    EXPECT_EQ(SectionLineCount(row), c.lines);
    if (c.lines > 0) {
        EXPECT_EQ(SectionDimensionText(row, 1), QString::fromUtf8(c.line1));
    }
    if (c.lines > 1) {
        EXPECT_EQ(SectionDimensionText(row, 2), QString::fromUtf8(c.line2));
    }
}

// Lengths are decimal feet: 3.5 prints as 3' 6.0" and a whole 4 as 4' without inches. Custom
// sections print one decimal, so 340.55 becomes 340.6 and 44.04 becomes 44.0. One non-zero custom
// value, such as M5 = 10, is enough to print both lines, while five zeros print none. The 1e21
// case keeps the first 20 characters of the number, which drops its decimals.
INSTANTIATE_TEST_SUITE_P(
    Types, SectionDimensions,
    ::testing::Values(
        DimensionCase{"MainFlat", {100, 12, 10, 8}, 1, "12' x 10' x 8'", ""},
        DimensionCase{"MainVaulted", {.type = 100, .m1 = 12, .m2 = 10, .m3 = 8, .m4 = 12, .m5 = 6, .vaulted = true}, 2,
                      "12' x 10' x 8'", "(12' High at 6' )"},
        DimensionCase{"MainWithoutLength", {100, 0, 10, 8}, 0, "", ""},
        DimensionCase{"Offset", {101, 4, 3.5, 8}, 1, "4' x 3' 6.0\" x 8'", ""},
        DimensionCase{"ClosetWithOpening", {102, 2, 5, 8, 3, 6.5}, 2, "2' x 5' x 8'", "Opening: 3' x 6' 6.0\""},
        DimensionCase{"ClosetWithoutOpening", {102, 2, 5, 8, 3, 0}, 1, "2' x 5' x 8'", ""},
        DimensionCase{"WindowCount", {103, 2, 3, 4, 2.5}, 1, "2 @ 3' x 4' (Sill @ 2' 6.0\")", ""},
        DimensionCase{"DoorCount", {104, 3, 3, 6.5}, 1, "3 @ 3' x 6' 6.0\"", ""},
        DimensionCase{"Opening", {105, 6, 7}, 1, "6' x 7'", ""},
        DimensionCase{"WingWithHeight", {106, 4, 2, 8}, 1, "4' x 8' x 2'", ""},
        DimensionCase{"WingWithoutHeight", {106, 4, 2, 0}, 1, "4' x 2'", ""},
        DimensionCase{"Custom", {107, 120, 340.55, 120, 44, 44.04}, 2, "120.0 FSF, 340.6 WSF, 120.0 CSF",
                      "44.0 LLF, 44.0 ULF"},
        DimensionCase{"CustomOnlyLengths", {107, 0, 0, 0, 0, 10}, 2, "0.0 FSF, 0.0 WSF, 0.0 CSF", "0.0 LLF, 10.0 ULF"},
        DimensionCase{"CustomEmpty", {107, 0, 0, 0, 0, 0}, 0, "", ""},
        DimensionCase{"CustomCutTo20", {107, 1e21, 1, 1, 1, 1}, 2, "10000000000000000000 FSF, 1.0 WSF, 1.0 CSF",
                      "1.0 LLF, 1.0 ULF"},
        DimensionCase{"RoofType", {1, 10, 10}, 0, "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct RoofCase {
    const char *name;
    SectionRow row;
    // Chooses the amount and its unit. With the same type 1, false prints the roofing squares with
    // SQ and true prints the wall area with SF.
    bool elevation;
    // Amount and unit are compared with their padding. The amounts are right-aligned in ten
    // characters, such as six blanks before 3.75 or four before 360.00, and the unit carries its
    // own blanks on both sides.
    const char *amount, *unit, *shape;
};

class RoofSections : public ::testing::TestWithParam<RoofCase> {};

TEST_P(RoofSections, AmountUnitAndShape)
{
    const RoofCase &c = GetParam();
    SectionTable t;
    // The table has to be a named local: row() hands out a reference into it, which
    // RoofSectionText reads during this call.
    const TRoofSectionText texts = RoofSectionText(t.row(c.row), c.elevation);
    EXPECT_EQ(texts.Amount, QLatin1String(c.amount));
    EXPECT_EQ(texts.Unit, QLatin1String(c.unit));
    EXPECT_EQ(texts.Shape, QString::fromUtf8(c.shape));
}

// The amount comes from the stored field and isn't worked out from the measurements: the 20 by 10
// parallelogram has no squares set and prints 0.00. In the rectangle case the two agree, since 30
// x 12.5 is 375 square feet, or 3.75 squares. Type 8 still prints its amount but has no shape
// text.
INSTANTIATE_TEST_SUITE_P(
    Types, RoofSections,
    ::testing::Values(
        RoofCase{"Rectangle", {.type = 1, .m1 = 30, .m2 = 12.5, .squares = 3.75}, false, "      3.75", " SQ  ",
                 "(Rectangle: 30' x 12' 6.0\" )"},
        RoofCase{"Parallelogram", {.type = 2, .m1 = 20, .m2 = 10}, false, "      0.00", " SQ  ",
                 "(Parallelogram: 20' x 10' )"},
        RoofCase{"Trapezoid", {.type = 3, .m1 = 20, .m2 = 10, .m3 = 8}, false, "      0.00", " SQ  ",
                 "(Trapezoid: 20' and 10' Bases,8' High)"},
        RoofCase{"Triangle", {.type = 4, .m1 = 20, .m2 = 8}, false, "      0.00", " SQ  ", "(Triangle: 20' x 8' High)"},
        RoofCase{"Circle", {.type = 5, .m1 = 6}, false, "      0.00", " SQ  ", "(Circle: 6' Radius)"},
        RoofCase{"Cone", {.type = 6, .m1 = 12, .m2 = 9}, false, "      0.00", " SQ  ",
                 "(Cone: 12' Dia. Base, 9' Slope)"},
        RoofCase{"Ground", {.type = 7, .m1 = 12, .m2 = 4, .m3 = 1, .m4 = 40}, false, "      0.00", " SQ  ",
                 "(Ground: 12' Run, 4' Rise, 1' Eave, 40' Length)"},
        RoofCase{"Silo", {.type = 9, .m1 = 14, .m2 = 30}, false, "      0.00", " SQ  ", "(Silo: 14' Diameter, 30' High)"},
        RoofCase{"OpeningDeducted", {.type = 12, .m1 = 3, .m2 = 4, .squares = -0.12}, false, "     -0.12", " SQ  ",
                 "(Opening: 3' x 4' )"},
        RoofCase{"OtherType", {.type = 8, .m1 = 3}, false, "      0.00", " SQ  ", ""},
        RoofCase{"ElevationWall", {.type = 1, .m1 = 40, .m2 = 9, .wall = 360}, true, "    360.00", " SF  ",
                 "(Rectangle: 40' x 9' )"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- printed sections

QByteArray qtPicture(const char *format, int size = 120)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray out;
    // The buffer writes directly into `out`, which must therefore outlive it, and it has to be
    // open for writing before the image writer uses it.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return out;
}

// Encodes a small green picture as PCX in memory. ImageMagick does it because Qt's standard image
// plugins don't write that format.
QByteArray pcxPicture()
{
    // Magick++ has to be initialised before other calls to the library; repeating it in another
    // test is harmless.
    Magick::InitializeMagick(nullptr);
    Magick::Image picture(Magick::Geometry(60, 40), Magick::Color("green"));
    // Names the format to encode. A write to a blob has no file name from which the library could
    // take it.
    picture.magick("PCX");
    Magick::Blob blob;
    picture.write(&blob);
    // QByteArray copies the bytes here, which is needed because the blob releases its memory when
    // the function returns.
    return QByteArray(static_cast<const char *>(blob.data()), int(blob.length()));
}

// Base of the section tests. It adds a simple diagram drawer and helpers that edit the sample
// claim's tables, and runs one section on a canvas of its own. Tests usually change the tables,
// print, then check the returned text or the drawing commands kept in lastStore.
class EstimateSectionsTest : public EstimatePrintTest {
protected:
    void SetUp() override
    {
        EstimatePrintTest::SetUp();
        // A stand-in floor plan (the box's four sides): the area subsystem's own plan is
        // registered above this folder and tested there.
        AreaDiagramDrawer() = [](const QString &, int, int, QPainter &canvas, int left, int top, int width,
                                 int height, int, int, int, bool, bool) {
            // QRect's right edge is left + width - 1, so shrinking the box by one more pixel keeps
            // the lines inside the area given. With left 0 and width 100 the right side is drawn
            // at 98.
            const QRect box(left, top, width - 1, height - 1);
            canvas.drawLine(box.topLeft(), box.topRight());
            canvas.drawLine(box.topRight(), box.bottomRight());
            canvas.drawLine(box.bottomRight(), box.bottomLeft());
            canvas.drawLine(box.bottomLeft(), box.topLeft());
        };
    }
    // The sample's contents without the salvage one of them carries.
    void clearSalvage()
    {
        orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        // Clears the value in every row of Repairs.db, whichever estimate the row belongs to, so a
        // test that calls this can't count a salvage row that comes from the line items.
        for (repairs.first(); !repairs.eof(); repairs.next()) {
            repairs.edit();
            repairs.fieldByName(QStringLiteral("Salvage"))->setValue(0.0);
            repairs.post();
        }
    }
    // The drawer hook and the sign-off preferences are kept outside the fixture object, so both
    // are put back here; otherwise a later test would print with this one's settings.
    void TearDown() override
    {
        AreaDiagramDrawer() = nullptr;
        // These are the preference keys that the sign-off tests write. A test that starts to use
        // another one should add it here.
        for (const char *key : {"SOff-Memo1", "SOff-Memo2", "SOff-Memo3", "SOff-Memo4", "SOff-Line1", "SOff-Line2",
                                "SOff-Line3", "SOff-Addr"})
            DeleteUserPref(QLatin1String(key));
        EstimatePrintTest::TearDown();
    }
    // Changes fields of the one record whose key equals `id`, in a table of the claim folder. The
    // table object is local, so the change is posted and the table closed before the caller
    // prints.
    void setRow(const QString &table, const char *key, int id, const orv::test::RowValues &values)
    {
        orv::db::Table t(claimDir, table);
        t.open();
        // An ASSERT leaves this helper only and not the calling test. When the row is missing the
        // test is marked as failed but carries on with the record unchanged.
        ASSERT_TRUE(t.locate(QLatin1String(key), {id})) << table.toStdString() << id;
        t.edit();
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }
    void setArea(int id, const orv::test::RowValues &values) { setRow(QStringLiteral("Areas.db"), "UniqueTransaction", id, values); }
    // Takes a braced list and turns it into the vector form below, so both ways of calling share
    // one edit. The building estimate is the default; the vector form needs its id spelled out.
    void setEstimate(const orv::test::RowValues &values, int id = kDemoBuildingEstimateId)
    {
        setEstimate(std::vector<std::pair<const char *, QVariant>>(values), id);
    }
    void setEstimate(const std::vector<std::pair<const char *, QVariant>> &values, int id)
    {
        // Moves the cursor of the shared EstimateTable and leaves it on this estimate. Tests then
        // print from that current record without another locate.
        EstimateTable->locate(QStringLiteral("UniqueTransaction"), {id});
        EstimateTable->edit();
        for (const auto &[name, value] : values)
            EstimateTable->fieldByName(QLatin1String(name))->setValue(value);
        EstimateTable->post();
    }
    // Adds a record to Image.db. Its id is the number that an area's pic1 or pic2 field refers to,
    // so the picture prints after an area is pointed at it.
    void addPicture(int id, const QByteArray &data, const QString &description, const QString &comment)
    {
        orv::db::Table images(claimDir, QStringLiteral("Image.db"));
        images.open();
        images.append();
        images.fieldByName(QStringLiteral("UniqueTransaction"))->setValue(id);
        // The bytes are stored as they are, without decoding, which lets a test store half a file
        // or data that is no picture at all.
        images.fieldByName(QStringLiteral("ImageData"))->setAsBytes(data);
        images.fieldByName(QStringLiteral("Description"))->setValue(description);
        images.fieldByName(QStringLiteral("Comment"))->setValue(comment);
        images.post();
    }
    // The building estimate's body alone, in the ordinary run.
    static void bodyOnly(TForm_EstimatePrint &e)
    {
        // Unchecks the mold, total page, add-on and trade options. The caller then checks what it
        // tests, CBMain or CBAreaPics, so line counts and image counts aren't disturbed by other
        // pages.
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
        e.CBTPage->setChecked(false);
        e.CBAddons->setChecked(false);
        e.CBTrades->setChecked(false);
        e.CBAST->setChecked(false);
        e.CBRemprot->setChecked(false);
        e.CBLessTrades->setChecked(false);
    }
    // Reads back the print file that printKind leaves in the test's root folder. It shows the
    // latest run, so figures from an earlier run must be taken before the next one.
    orv::report::PageStore lastPages()
    {
        return orv::report::loadPrintFile(root.file(QStringLiteral("estimate.KVP")));
    }
    // Counts one kind of drawing command over all pages. This checks things that the text form of
    // the pages doesn't show, such as rules, images and shading.
    static int countOps(const orv::report::PageStore &pages, orv::report::Op op)
    {
        int n = 0;
        for (const orv::report::Page &page : pages.pages)
            for (const orv::report::Command &c : page.drawing.commands)
                n += c.op == op;
        return n;
    }
    // Runs `body` on a canvas with the building estimate's tab sets, as the body calls it.
    QString runSection(TForm_EstimatePrint &form, const std::function<void(ReportCanvas &)> &body,
                       double bottomMargin = 0.5)
    {
        // Builds a letter page with half-inch margins for a single section. The bottom margin is
        // the adjustable part: a larger one shortens the page, which tests use to force a page
        // break at a chosen height.
        ReportCanvas report;
        report.setPageSize(QSizeF(8.5, 11));
        report.setMargins(0.5, 0.5, 0.5, bottomMargin);
        // The callback captures `form` and `body` by reference. That works because execute() runs
        // it before this function returns.
        report.onPrint = [&](ReportCanvas &r) {
            // The tab sets must exist before set 10 can be restored, and the section then starts
            // from that set, so the order of these calls has to stay.
            form.BuildTabSets(r);
            r.restoreTabs(10);
            body(r);
        };
        report.execute();
        // Takes the finished pages out of the canvas, which is about to go out of scope. The text
        // is made from the same store, so the text and the drawing commands describe one run.
        lastStore = report.takePageStore();
        return orv::report::pagesAsText(lastStore);
    }
    // The pages of the last runSection call, replaced by the next one. The helpers that look for
    // baselines, rectangles and tree lines read from here.
    orv::report::PageStore lastStore;
};

TEST_F(EstimateSectionsTest, MainDimensionsQuantitiesAndFloorPlan)
{
    // The floor of 120 square feet gives the 13.33 square yards expected below, as 120 / 9. The
    // plan is switched off here and for the bedroom, so that the first run has no plan lines.
    setArea(kDemoKitchenArea, {{"FloorSQFT", 120.0}, {"WallSQFT", 352.0}, {"LowerPerimeter", 44.0},
                               {"UpperPerimeter", 44.0}, {"CeilingSQFT", 120.0}, {"drawme", false}});
    // 20 squares with 10 percent waste give the expected 22.00, as 20 x 1.10.
    setArea(kDemoRoofArea, {{"RoofingSquares", 20.0}, {"RoofingWaste", 10.0}});
    setArea(kDemoElevationArea, {{"WallSQFT", 360.0}});
    setArea(kDemoMasterBedroomArea, {{"drawme", false}});
    // Kept as a lambda so that both runs use the same options and the area's drawme flag is the
    // sole difference between them.
    auto options = [](TForm_EstimatePrint &e) {
        bodyOnly(e);
        e.CBMain->setChecked(true);
        e.CBUOMs->setChecked(true);
    };
    const QString text = printKind(2, options);
    for (const char *expected :
         {"Lower Perimeter:", "44.00", "Floor SF:", "120.00", "Wall SF:", "352.00",
          "Upper Perimeter:", "Floor SY:", "13.33", "Ceiling SF:", "Total Squares:", "22.00", "(20.00 with 10.00% waste)",
          "Total Wall SQFT:", "360.00", "Gable:", "(Rectangle:", "Master Bedroom ....", "Window", "1 @ 4' x 4' (Sill @ 3')"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    // Sub-sections are indented three blanks per level below the first.
    EXPECT_TRUE(text.contains(QLatin1String("   Window")));
    // Must be read before the second print, because lastPages() loads the file that the next run
    // overwrites. It is the number of lines without any plan.
    const int flatLines = countOps(lastPages(), orv::report::Op::Line);

    // With the floor plan the kitchen's dimension column is padded to the plan's height and
    // the plan's walls are drawn beside it.
    setArea(kDemoMasterBedroomArea, {{"drawme", true}});
    const QString planned = printKind(2, options);
    EXPECT_GT(countOps(lastPages(), orv::report::Op::Line), flatLines);
    EXPECT_GE(planned.count(QLatin1Char('\n')), text.count(QLatin1Char('\n')));
}

TEST_F(EstimateSectionsTest, PictureBandWithOneAndTwoPictures)
{
    addPicture(1, qtPicture("png"), QStringLiteral("Kitchen sink"), QStringLiteral("Water\r\nunder the sink"));
    addPicture(2, pcxPicture(), QStringLiteral("Cabinet base"), QString());
    QByteArray jpeg = qtPicture("jpeg", 400);
    // Half of the JPEG's bytes: the header is intact but the picture data ends early. Such a
    // picture must be left out together with its description and comment.
    addPicture(3, jpeg.left(jpeg.size() / 2), QStringLiteral("Truncated"), QStringLiteral("never shown"));
    addPicture(4, QByteArray("THB\x01\x02\x03\x04 a private thumbnail", 28), QStringLiteral("Thumbnail"), QString());
    // The three areas cover the band's cases: two good pictures for the kitchen, two unprintable
    // ones for the bedroom, and an empty first slot with a good second one for the roof.
    setArea(kDemoKitchenArea, {{"pic1", 1}, {"pic2", 2}});
    setArea(kDemoMasterBedroomArea, {{"pic1", 3}, {"pic2", 4}});
    setArea(kDemoRoofArea, {{"pic1", 0}, {"pic2", 1}});

    auto form = item(7, kDemoBuildingEstimateId);
    // Ids 0 and 99 have no record in Image.db, so a missing picture has to be answered with false,
    // in the same way as the two that can't be decoded.
    for (auto [id, printable] : {std::pair{1, true}, {2, true}, {3, false}, {4, false}, {0, false}, {99, false}})
        EXPECT_EQ(IsPrintableAreaPicture(*form, id), printable) << id;

    const QString text = printKind(2, [](TForm_EstimatePrint &e) {
        bodyOnly(e);
        e.CBAreaPics->setChecked(true);
    });
    EXPECT_EQ(text.count(QLatin1String("Kitchen sink")), 2); // the kitchen's and the roof's band
    EXPECT_EQ(text.count(QLatin1String("Cabinet base")), 1);
    // The line break in the stored comment is dropped without a blank in its place, hence
    // "Waterunder".
    EXPECT_TRUE(text.contains(QLatin1String("Waterunder the sink")));
    EXPECT_FALSE(text.contains(QLatin1String("Truncated")));
    EXPECT_FALSE(text.contains(QLatin1String("Thumbnail")));
    const orv::report::PageStore pages = lastPages();
    // Two images for the kitchen and one for the roof. The bedroom's two pictures add none.
    EXPECT_EQ(countOps(pages, orv::report::Op::Image), 3);
    // Placed at about 300 dpi of its box: a third of 7.5 in less the insets.
    for (const QImage &image : pages.images()) {
        // The sizes are 720 by 435 pixels, from 2.4 in and 1.45 in at 300 dpi. The 120 by 120 and
        // the 60 by 40 source both end at that size, so a picture fills its box without keeping
        // its proportions. The tolerance of 2 pixels absorbs rounding.
        EXPECT_NEAR(image.width(), int((2.5 - 0.1) * 300), 2);
        EXPECT_NEAR(image.height(), int(1.45 * 300), 2);
    }
}

// ---------------------------------------------------------------- totals

TEST_F(EstimateSectionsTest, TotalsOfABuildingEstimateWithOverheadProfitAndNonOhpTrades)
{
    // Set after the form is made: making it retotals the estimate.
    auto form = item(7, kDemoBuildingEstimateId);
    // The grand RCV follows from these: 1000 + 100 overhead + 100 profit + 150 additional + 60 tax
    // = 1410. The OR flags make the user's own salvage of 25 and deductible of 500 count.
    setEstimate({{"RCV", 1000.0}, {"Recoverable", 100.0}, {"Nonrecoverable", 50.0}, {"ACV", 850.0},
                 {"O_RCV", 100.0}, {"O_ACV", 100.0}, {"P_RCV", 100.0}, {"P_ACV", 100.0}, {"IsOPVariable", true},
                 {"O_Percent", 10.0}, {"P_Percent", 10.0}, {"ADD_RCV", 150.0}, {"ADD_ACV", 150.0}, {"ST_RCV", 60.0},
                 {"ST_ACV", 50.0}, {"ORSalvage", true}, {"UserSalvage", 25.0}, {"ORDeductible", true},
                 {"UserDeductible", 500.0}, {"RemovalProtection", 0.0}});
    form->CBSOff->setChecked(false);
    const QString text = runSection(*form, [&](ReportCanvas &r) { PrintEstimateTotals(*form, r); });
    const QStringList order = {"Repair Item Totals", "Less Non-OHP Trades", "SubTotal For OHP",
                               "General Contractor's Overhead (10.0%)", "General Contractor's Profit (10.0%)",
                               "Plus Non-OHP Trades", "Estimate Totals With OHP", "Additional Items Total",
                               "Applicable Sales Tax", "Estimate Grand Totals", "Less Salvage", "Policy Deductible",
                               "BUILDING FINAL TOTALS"};
    int at = -1;
    for (const QString &label : order) {
        // The search gives the first occurrence and must lie after the previous label. A missing
        // label gives -1, which is not above the starting value of -1 either, so it fails too.
        const int next = text.indexOf(label);
        EXPECT_GT(next, at) << label.toStdString();
        // Keeping the larger position means that one missing label doesn't reset the order check
        // for the labels after it.
        at = std::max(at, next);
    }
    EXPECT_TRUE(text.contains(QLatin1String("$1,410.00"))) << "grand RCV: 1000 + 200 + 150 + 60";
    // 1410 - 25 - 500, and the salvage in brackets.
    EXPECT_TRUE(text.contains(QLatin1String("$885.00")));
    EXPECT_TRUE(text.contains(QLatin1String("($25.00)")) || text.contains(QLatin1String("(($25.00))")));
    EXPECT_FALSE(text.contains(QLatin1String("Recoverable Depreciation")));
    // The count by the formula: 1 + (3 + 1 + 1 + 1) + 1 + 1 + salvage + deductible + 1 + 1.
    EXPECT_EQ(CountEstimateTotalsLines(*form), 1 + 6 + 1 + 1 + 1 + 1 + 1 + 1);
    form->CBSOff->setChecked(true);
    // With the sign-off the last term is 12 lines in place of 1, so the count goes from 13 to 24.
    EXPECT_EQ(CountEstimateTotalsLines(*form), 1 + 6 + 1 + 1 + 1 + 1 + 1 + 12);

    // Without non-OHP trades only the overhead and profit rows remain; overhead zero with
    // profit set still prints both rows.
    {
        // The table lives in its own block so that it is closed before the next print. The loop
        // deletes the first record until none is left, which removes the trades of every estimate
        // in the claim.
        orv::db::Table trades(claimDir, QStringLiteral("Trades.db"));
        trades.open();
        while (!trades.isEmpty()) {
            trades.first();
            trades.deleteRecord();
        }
    }
    // Profit stays at 100 from the first part while overhead becomes 0, the case in which both
    // rows must still print. Turning IsOPVariable off removes the percentages from their labels.
    setEstimate({{"O_RCV", 0.0}, {"O_ACV", 0.0}, {"IsOPVariable", false}});
    form->CBSOff->setChecked(false);
    const QString plain = runSection(*form, [&](ReportCanvas &r) { PrintEstimateTotals(*form, r); });
    EXPECT_FALSE(plain.contains(QLatin1String("Non-OHP")));
    EXPECT_FALSE(plain.contains(QLatin1String("SubTotal For OHP")));
    EXPECT_TRUE(plain.contains(QLatin1String("General Contractor's Overhead")));
    EXPECT_TRUE(plain.contains(QLatin1String("General Contractor's Profit")));
    EXPECT_FALSE(plain.contains(QLatin1String("(10.0%)")));
    // The count falls from 13 to 9: the less, subtotal, plus and with-OHP rows go and the overhead
    // and profit rows stay.
    EXPECT_EQ(CountEstimateTotalsLines(*form), 1 + 2 + 1 + 1 + 1 + 1 + 1 + 1);
}

TEST_F(EstimateSectionsTest, SalvageAndDeductibleClampBeforeTheNonDeductibleAmount)
{
    auto form = item(7, kDemoBuildingEstimateId);
    // 300 less 100 salvage less 1000 deductible is below zero, so the amount stops at 0 and the 40
    // of non-deductible items is added after that. Adding it first would let the deductible
    // swallow it and print $0.00.
    setEstimate({{"RCV", 300.0}, {"ACV", 250.0}, {"Recoverable", 30.0}, {"Nonrecoverable", 20.0}, {"O_RCV", 0.0},
                 {"P_RCV", 0.0}, {"ADD_RCV", 0.0}, {"ST_RCV", 0.0}, {"ST_ACV", 0.0}, {"ORSalvage", true},
                 {"UserSalvage", 100.0}, {"ORDeductible", true}, {"UserDeductible", 1000.0},
                 {"RemovalProtection", 40.0}});
    form->CBSOff->setChecked(false);
    form->CBrec->setEnabled(true);
    form->CBrec->setChecked(true);
    form->CB_FMV->setChecked(true);
    const QString text = runSection(*form, [&](ReportCanvas &r) { PrintEstimateTotals(*form, r); });
    const int final = text.indexOf(QLatin1String("BUILDING FINAL TOTALS"));
    ASSERT_GE(final, 0);
    EXPECT_TRUE(text.mid(final).startsWith(QLatin1String("BUILDING FINAL TOTALS")));
    // Looks at the 80 characters that follow the label, so a $40.00 printed in the earlier
    // Non-Deductible Items row can't satisfy the check.
    EXPECT_TRUE(text.mid(final, 80).contains(QLatin1String("$40.00"))) << text.mid(final, 80).toStdString();
    EXPECT_LT(text.indexOf(QLatin1String("Non-Deductible Items")), final);
    EXPECT_TRUE(text.contains(QLatin1String("Recoverable Adjustment")));
    EXPECT_TRUE(text.contains(QLatin1String("Non-Recoverable Adjustment")));
    EXPECT_TRUE(text.contains(QLatin1String("Repair Item Totals")));

    // "Blank" prints every cell empty, labels included, and keeps the count.
    const int count = CountEstimateTotalsLines(*form);
    form->SetCostsIndex(1);
    const QString blank = runSection(*form, [&](ReportCanvas &r) { PrintEstimateTotals(*form, r); });
    EXPECT_FALSE(blank.contains(QLatin1String("FINAL TOTALS")));
    EXPECT_FALSE(blank.contains(QLatin1String("$")));
    EXPECT_EQ(CountEstimateTotalsLines(*form), count);
}

// The bottom rule closes the final-totals row without "Show Non-recoverable Depreciation",
// and the last depreciation row with it.
TEST_F(EstimateSectionsTest, TheBottomRuleFollowsTheDepreciationRows)
{
    auto form = item(7, kDemoBuildingEstimateId);
    form->CBSOff->setChecked(false);
    form->CBrec->setEnabled(true);
    // Returns the height of the first text on the first page that equals `text` exactly, or -1
    // when there is none. An exact match is needed because "Recoverable Depreciation" is also part
    // of the non-recoverable label.
    auto baseline = [&](const QString &text) {
        for (const orv::report::Command &c : lastStore.pages.front().drawing.commands)
            if (c.op == orv::report::Op::Text && lastStore.pages.front().drawing.texts[int(c.v[2])] == text)
                return c.v[1];
        return orv::report::Coord(-1);
    };
    // Horizontal rules lying between two heights.
    auto rulesBetween = [&](orv::report::Coord from, orv::report::Coord to) {
        int n = 0;
        // A line with equal start and end height is horizontal. Both bounds are exclusive, so a
        // rule exactly at a limit isn't counted.
        for (const orv::report::Command &c : lastStore.pages.front().drawing.commands)
            n += c.op == orv::report::Op::Line && c.v[1] == c.v[3] && c.v[1] > from && c.v[1] < to;
        return n;
    };
    form->CBrec->setChecked(false);
    runSection(*form, [&](ReportCanvas &r) { PrintEstimateTotals(*form, r); });
    const orv::report::Coord final = baseline(QStringLiteral("BUILDING FINAL TOTALS"));
    ASSERT_GT(final, 0);
    // Coordinates are ten-thousandths of an inch: in the cover page test a frame from 0.5 in to 8
    // in runs from 5000 to 80000. This looks for a rule within a quarter inch below the row.
    EXPECT_GT(rulesBetween(final, final + orv::report::Coord(2500)), 0);

    form->CBrec->setChecked(true);
    runSection(*form, [&](ReportCanvas &r) { PrintEstimateTotals(*form, r); });
    const orv::report::Coord withRec = baseline(QStringLiteral("BUILDING FINAL TOTALS"));
    const orv::report::Coord recoverable = baseline(QStringLiteral("Recoverable Depreciation"));
    const orv::report::Coord last = baseline(QStringLiteral("Non-Recoverable Depreciation"));
    ASSERT_GT(recoverable, withRec);
    // With the depreciation rows switched on, no rule may separate the final totals from them. The
    // range ends 0.03 in above the recoverable row's baseline.
    EXPECT_EQ(rulesBetween(withRec, recoverable - orv::report::Coord(300)), 0);
    EXPECT_GT(rulesBetween(last, last + orv::report::Coord(2500)), 0);
}

// An estimate kind with three labels that identify its totals: the first row, the grand total and
// the final total.
struct KindCase {
    const char *name;
    int type;
    int estimate;
    const char *first, *grand, *final;
};

class TotalsByKind : public EstimateSectionsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TotalsByKind, LabelsOfTheOrdinaryRun)
{
    const KindCase &c = GetParam();
    auto form = item(c.type, c.estimate);
    form->CBSOff->setChecked(false);
    // PrintEstimateTotals is called without going through the report's own loop, so the shared
    // table is put on the estimate first.
    EstimateTable->locate(QStringLiteral("UniqueTransaction"), {c.estimate});
    const QString text = runSection(*form, [&](ReportCanvas &r) { PrintEstimateTotals(*form, r); });
    for (const char *label : {c.first, c.grand, c.final})
        EXPECT_TRUE(text.contains(QLatin1String(label))) << label << "\n" << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TotalsByKind,
    ::testing::Values(KindCase{"Building", 7, kDemoBuildingEstimateId, "Repair Item Totals", "Estimate Grand Totals",
                               "BUILDING FINAL TOTALS"},
                      KindCase{"Aps", 9, kDemoAPSEstimateId, "Repair Item Totals", "Estimate Grand Totals",
                               "APS FINAL TOTALS"},
                      KindCase{"Contents", 8, kDemoContentsEstimateId, "Inventory Item Totals", "Gross Contents Loss",
                               "INVENTORY FINAL TOTALS"}),
    [](const auto &info) { return std::string(info.param.name); });

// A contents estimate prints "Plus Non-OHP Trades" with its overhead and profit rows even
// without non-OHP trades, and has no additional-items row.
TEST_F(EstimateSectionsTest, ContentsOverheadAndProfitKeepTheNonOhpRow)
{
    // Removes the line items' salvage before the form is made, so that neither the printed block
    // nor the count below includes a salvage row.
    clearSalvage();
    auto form = item(8, kDemoContentsEstimateId);
    form->CBSOff->setChecked(false);
    EstimateTable->locate(QStringLiteral("UniqueTransaction"), {kDemoContentsEstimateId});
    EstimateTable->edit();
    for (auto [name, value] : {std::pair{"P_RCV", 50.0}, {"P_ACV", 50.0}, {"ADD_RCV", 75.0}, {"RemovalProtection", 20.0}})
        EstimateTable->fieldByName(QLatin1String(name))->setValue(value);
    EstimateTable->post();
    // A flood policy changes the wording of the non-deductible row to "Plus Removal/Protection",
    // one of the labels expected below.
    form->FloodPolicy = true;
    const QString text = runSection(*form, [&](ReportCanvas &r) { PrintEstimateTotals(*form, r); });
    for (const char *label : {"Inventory Item Totals", "General Contractor's Overhead", "General Contractor's Profit",
                              "Plus Non-OHP Trades", "Estimate Totals With OHP", "Gross Contents Loss",
                              "Plus Removal/Protection", "INVENTORY FINAL TOTALS"})
        EXPECT_TRUE(text.contains(QLatin1String(label))) << label;
    EXPECT_FALSE(text.contains(QLatin1String("Less Non-OHP Trades")));
    EXPECT_FALSE(text.contains(QLatin1String("Additional Items Total")));
    // 1 + OPL (0 + 0 + 1 + 1) + ST 0 + 1 + N + 2R 0 + 1 + SO 1
    EXPECT_EQ(CountEstimateTotalsLines(*form), 1 + 2 + 0 + 1 + 1 + 0 + 1 + 1);
}

TEST_F(EstimateSectionsTest, MoldAndNonMoldBlocksFromTheirSubEstimateRows)
{
    auto form = item(7, kDemoBuildingEstimateId);
    form->CBSOff->setChecked(true);
    // This text goes into the block's own labels, as in "Mold Grand Totals" and "BUILDING Mold
    // TOTALS".
    form->ClmBrkOut = QStringLiteral("Mold");
    {
        orv::db::Table sub(claimDir, QStringLiteral("SubEst.db"));
        sub.open();
        // Clearing the table and adding one row of type 1 leaves the estimate with mold figures
        // and no non-mold row, so one print covers each situation.
        while (!sub.isEmpty()) {
            sub.first();
            sub.deleteRecord();
        }
        orv::test::addRow(sub, {{"EstimateID", kDemoBuildingEstimateId}, {"SubEstimateType", 1}, {"RCV", 200.0},
                                {"ACV", 180.0}, {"Recoverable", 20.0}});
    }
    form->PassEstimate = std::make_unique<TKVWEstimate>(EstimateTable, mmMold);
    const QColor before(10, 20, 30);
    const QString mold = runSection(*form, [&](ReportCanvas &r) {
        // Sets a recognisable shade colour before the call and compares it afterwards. The block
        // may shade its rows but must leave the canvas with the caller's colour.
        r.setTabShadeColor(before);
        PrintMoldTotals(*form, r);
        EXPECT_EQ(r.tabShadeColor(), before);
    });
    EXPECT_TRUE(mold.contains(QLatin1String("Mold Grand Totals")));
    EXPECT_TRUE(mold.contains(QLatin1String("BUILDING Mold TOTALS")));
    EXPECT_FALSE(mold.contains(QLatin1String("Less Salvage")));
    // The sign-off alone takes 12 lines in these counts, so more than 12 shows that the mold rows
    // are counted as well.
    EXPECT_GT(CountMoldTotalsLines(*form), 12);
    // No non-mold row: no block, not even the sign-off, and a count of 0.
    const QString nonMold = runSection(*form, [&](ReportCanvas &r) { PrintNonMoldTotals(*form, r); });
    EXPECT_FALSE(nonMold.contains(QLatin1String("TOTALS")));
    EXPECT_EQ(CountNonMoldTotalsLines(*form), 0);
    form->PassEstimate.reset();
}

// The total page's rows: every amount prints, zeros too; under the page's parenthesis flag
// only the amounts that are not zero are bracketed. The half line is half as high.
TEST_F(EstimateSectionsTest, TotalPageRowFormats)
{
    auto form = item(7, kDemoBuildingEstimateId);
    double full = 0, half = 0;
    const QString text = runSection(*form, [&](ReportCanvas &r) {
        r.clearTabs();
        // Four right-justified columns just for this test, the first at 0.5 in and the others
        // following on, so the row functions are checked without the total page's own tabs.
        for (int i = 0; i < 4; ++i)
            r.setTab(i == 0 ? 0.5 : ReportCanvas::kAfterPrevious, orv::report::Justify::Right, 1.5, 2);
        PrintTotalPageAmounts(r, QStringLiteral("Line Item Totals"), 100, 0, 100, false);
        PrintTotalPageAmounts(r, QStringLiteral("Less Salvage"), 25, 0, 25, true);
        PrintTotalPageDeduction(r, QStringLiteral("Less Deductible"), 500, 0, true);
        full = r.lineHeight();
        // The height of the half line is the distance the line position moves across the call.
        // Both values are kept outside the lambda to be compared after the run.
        const double before = r.lineTop();
        PrintHalfLine(r);
        half = r.lineTop() - before;
    });
    for (const char *expected : {"Line Item Totals", "$100.00", "$0.00", "($25.00)", "($500.00)"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    // The salvage row was printed in brackets with a DEP amount of 0, so this proves that a zero
    // is left without them.
    EXPECT_FALSE(text.contains(QLatin1String("($0.00)")));
    EXPECT_LT(half, full * 0.75);
    EXPECT_GT(half, 0);
}

// ---------------------------------------------------------------- total page

using Values = std::vector<std::pair<const char *, QVariant>>;

// Adds the total page's helpers: a full set of known figures, a print of that page alone, and
// searches by label, baseline and rectangle in what was printed.
class TotalPageTest : public EstimateSectionsTest {
protected:
    // Adds an add-on to the building estimate. `remProt` decides where it prints: true puts it in
    // the non-deductible report and false in the additional items report.
    void addAddon(int sequence, const QString &description, double rcv, double dep, bool remProt,
                  const QString &notes = QString())
    {
        orv::db::Table addons(claimDir, QStringLiteral("Addons.db"));
        addons.open();
        addons.append();
        addons.fieldByName(QStringLiteral("Sequence"))->setValue(sequence);
        addons.fieldByName(QStringLiteral("EstimateID"))->setValue(kDemoBuildingEstimateId);
        addons.fieldByName(QStringLiteral("Description"))->setValue(description);
        addons.fieldByName(QStringLiteral("RCV"))->setValue(rcv);
        addons.fieldByName(QStringLiteral("Depreciation"))->setValue(dep);
        addons.fieldByName(QStringLiteral("RemProt"))->setValue(remProt);
        // The flag follows the text, so an add-on without notes is stored as one whose notes
        // aren't to be printed.
        addons.fieldByName(QStringLiteral("IncludeNotes"))->setValue(!notes.isEmpty());
        addons.fieldByName(QStringLiteral("Notes"))->setValue(notes);
        addons.post();
    }
    void TearDown() override
    {
        // The flood notes file is in the data root and not in the claim folder. Left there, its
        // text would print in a later test with a flood policy.
        QFile::remove(QDir(DataRoot()).filePath(QStringLiteral("fnotes.dat")));
        EstimateSectionsTest::TearDown();
    }
    // Plain figures: line items only, no overhead and profit, no deductions.
    void plainFigures(int id, const Values &more = {})
    {
        // The figures agree with each other: 1000 less the depreciation of 100 + 50 is the ACV of
        // 850. Salvage and deductible are marked as user values of 0, so no sample amount can slip
        // in.
        Values values = {
            {"RCV", 1000.0},      {"Recoverable", 100.0},   {"Nonrecoverable", 50.0}, {"ACV", 850.0},
            {"O_RCV", 0.0},       {"O_REC", 0.0},           {"O_NON", 0.0},           {"O_ACV", 0.0},
            {"P_RCV", 0.0},       {"P_REC", 0.0},           {"P_NON", 0.0},           {"P_ACV", 0.0},
            {"ADD_RCV", 0.0},     {"ADD_REC", 0.0},         {"ADD_NON", 0.0},         {"ADD_ACV", 0.0},
            {"ST_RCV", 0.0},      {"ST_REC", 0.0},          {"ST_NON", 0.0},          {"ST_ACV", 0.0},
            {"ORSalvage", true},  {"UserSalvage", 0.0},     {"ORDeductible", true},   {"UserDeductible", 0.0},
            {"RemovalProtection", 0.0}, {"UseRate", false}, {"IsOPVariable", false},  {"TNotes", QString()}};
        // The caller's values are appended, not merged. setEstimate writes the list in order, so a
        // field named twice ends with the later value: UserDeductible is first written as 0 and
        // then as 100.
        for (const auto &v : more)
            values.push_back(v);
        setEstimate(values, id);
    }
    QString page(TForm_EstimatePrint &form, double bottomMargin = 0.5)
    {
        // PrintTotalPage clears this flag when it prints, so it is set again before every run, as
        // it would be at the start of a new page.
        form.PageBlank = true;
        return runSection(form, [&](ReportCanvas &r) { PrintTotalPage(form, r); }, bottomMargin);
    }
    static QString lineOf(const QString &text, const QString &label)
    {
        // Returns the first line that contains the label, with runs of blanks reduced to one. That
        // lets the tests compare whole rows as "label amount amount" whatever the column widths.
        // The result is empty if no line matches.
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.contains(label))
                return line.simplified();
        return QString();
    }
    static void expectInOrder(const QString &text, const QStringList &labels)
    {
        // Each label's first occurrence has to lie after the one before. A label that also appears
        // earlier as part of another text is found there, so lists must use wording that first
        // occurs in its own row.
        int at = -1;
        for (const QString &label : labels) {
            const int next = text.indexOf(label);
            EXPECT_GT(next, at) << label.toStdString() << "\n" << text.toStdString();
            at = std::max(at, next);
        }
    }
    // Deletes all trade records of the claim, after which no trade counts as excluded from
    // overhead and profit.
    static void clearTrades(const QString &claimDir)
    {
        orv::db::Table trades(claimDir, QStringLiteral("Trades.db"));
        trades.open();
        while (!trades.isEmpty()) {
            trades.first();
            trades.deleteRecord();
        }
    }
    // The baselines (inches) of a text on the first page, and the rectangles drawn there.
    double baselineOf(const QString &text)
    {
        // Matches part of a text, unlike the exact search in the bottom-rule test, and reads the
        // first page. The result is in inches from the top, or -1 when nothing matches.
        const orv::report::Page &page = lastStore.pages.front();
        for (const orv::report::Command &c : page.drawing.commands)
            if (c.op == orv::report::Op::Text && page.drawing.texts[int(c.v[2])].contains(text))
                return orv::report::toInches(c.v[1]);
        return -1;
    }
    std::vector<QRectF> rects()
    {
        std::vector<QRectF> out;
        // A rectangle command holds two corners, left and top, then right and bottom, which are
        // turned into inches for comparison with the margins.
        for (const orv::report::Command &c : lastStore.pages.front().drawing.commands)
            if (c.op == orv::report::Op::Rect)
                out.push_back(QRectF(QPointF(orv::report::toInches(c.v[0]), orv::report::toInches(c.v[1])),
                                     QPointF(orv::report::toInches(c.v[2]), orv::report::toInches(c.v[3]))));
        return out;
    }
};

struct OverheadCase {
    const char *name;
    Values figures;
    // False makes the test delete the claim's trades; true keeps the exclusions of the sample.
    bool excludedTrades;
    // `present` lists the rows expected between the item totals and the grand totals, in printing
    // order. `absent` holds texts that must not occur anywhere on the page.
    QStringList present, absent;
};

class TotalPageOverhead : public TotalPageTest, public ::testing::WithParamInterface<OverheadCase> {};

TEST_P(TotalPageOverhead, RowsByOverheadProfitAndExcludedTrades)
{
    const OverheadCase &c = GetParam();
    auto form = item(7, kDemoBuildingEstimateId);
    form->CBSOff->setChecked(false);
    form->CBrec->setChecked(false);
    if (!c.excludedTrades)
        clearTrades(claimDir);
    plainFigures(kDemoBuildingEstimateId, c.figures);
    const QString text = page(*form);
    // The fixed labels before and after the case's own list pin its rows to their place, so a row
    // printed after the grand totals would fail.
    expectInOrder(text, QStringList{QStringLiteral("ESTIMATE TOTALS"), QStringLiteral("ESTIMATE TOTAL PAGE ITEMS"),
                                    QStringLiteral("Repair Item Totals")} +
                            c.present + QStringList{QStringLiteral("Estimate Grand Totals"),
                                                    QStringLiteral("BUILDING FINAL TOTALS")});
    for (const QString &label : c.absent)
        EXPECT_FALSE(text.contains(label)) << label.toStdString();
    // The middle amount is the sum of the recoverable and non-recoverable parts, 100 + 50.
    EXPECT_EQ(lineOf(text, QStringLiteral("Repair Item Totals")), QStringLiteral("Repair Item Totals $1,000.00 $150.00 $850.00"));
    EXPECT_EQ(EstimatePageKind, 3);
    // The page function clears the flag that page() had set, which marks the page as having
    // content.
    EXPECT_FALSE(form->PageBlank);
}

// Excluded trades on their own print nothing: without overhead and profit, their rows stay away
// too. One non-zero amount, here a profit ACV of 40, is enough for both the overhead and the
// profit row.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalPageOverhead,
    ::testing::Values(
        OverheadCase{"NoOverheadAndProfit", {}, true, {},
                     {"Excluded", "Subtotal For O&P", "General Contractor", "With O&P"}},
        OverheadCase{"WithoutExcludedTrades",
                     {{"O_RCV", 100.0}, {"O_ACV", 100.0}, {"P_RCV", 100.0}, {"P_ACV", 100.0}},
                     false,
                     {"General Contractor Overhead", "General Contractor Profit", "Estimate Totals With O&P"},
                     {"Excluded", "Subtotal For O&P", "%)"}},
        OverheadCase{"ProfitAcvAloneWithPercentages",
                     {{"P_ACV", 40.0}, {"IsOPVariable", true}, {"O_Percent", 10.0}, {"P_Percent", 12.5}},
                     false,
                     {"General Contractor Overhead (10.0%)", "General Contractor Profit (12.5%)",
                      "Estimate Totals With O&P"},
                     {"Excluded"}},
        OverheadCase{"WithExcludedTrades",
                     {{"O_RCV", 100.0}, {"O_ACV", 100.0}, {"P_RCV", 100.0}, {"P_ACV", 100.0}},
                     true,
                     {"Less Excluded O&P Trade(s)", "Subtotal For O&P %", "General Contractor Overhead",
                      "General Contractor Profit", "Plus Excluded O&P Trades", "Estimate Totals With O&P"},
                     {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Excluded trades are bracketed only on the "Less" row; the subtotal takes them off and the
// total with overhead and profit adds only the overhead and profit.
TEST_F(TotalPageTest, ExcludedTradesAreBracketedOnceAndTakenOffTheSubtotal)
{
    auto form = item(7, kDemoBuildingEstimateId);
    form->CBSOff->setChecked(false);
    plainFigures(kDemoBuildingEstimateId, {{"O_RCV", 100.0}, {"O_ACV", 100.0}, {"P_RCV", 100.0}, {"P_ACV", 100.0}});
    const QString text = page(*form);
    const QString less = lineOf(text, QStringLiteral("Less Excluded O&P Trade(s)"));
    const QString plus = lineOf(text, QStringLiteral("Plus Excluded O&P Trades"));
    ASSERT_FALSE(less.isEmpty());
    EXPECT_TRUE(less.contains(QLatin1String("($"))) << less.toStdString();
    EXPECT_FALSE(plus.contains(QLatin1String("($"))) << plus.toStdString();
    const QString bracketed = less.mid(less.indexOf(QLatin1String("($")));
    // Without its brackets the "Less" row must equal the "Plus" row, so what is taken off before
    // overhead and profit is added back in full.
    EXPECT_EQ(QString(bracketed).remove(QLatin1Char('(')).remove(QLatin1Char(')')), plus.mid(plus.indexOf(QLatin1Char('$'))));
    // Here X is 502.40, 50.24 and 452.16.
    EXPECT_EQ(bracketed, QStringLiteral("($502.40) ($50.24) ($452.16)"));
    // Each column has its own subtraction: 1000 - 502.40 = 497.60, 150 - 50.24 = 99.76 and 850 -
    // 452.16 = 397.84.
    EXPECT_EQ(lineOf(text, QStringLiteral("Subtotal For O&P %")),
              QStringLiteral("Subtotal For O&P % $497.60 $99.76 $397.84"));
    // 1000 + 100 + 100 = 1200 and 850 + 100 + 100 = 1050. The depreciation stays at 150 because no
    // overhead or profit depreciation is set.
    EXPECT_EQ(lineOf(text, QStringLiteral("Estimate Totals With O&P")),
              QStringLiteral("Estimate Totals With O&P $1,200.00 $150.00 $1,050.00"));
}

TEST_F(TotalPageTest, AdditionalItemsCountAndSalesTaxRateLine)
{
    auto form = item(7, kDemoBuildingEstimateId);
    form->CBSOff->setChecked(false);
    plainFigures(kDemoBuildingEstimateId,
                 {{"ADD_RCV", 150.0}, {"ADD_ACV", 150.0}, {"ST_RCV", 65.0}, {"ST_ACV", 60.0}, {"UseRate", true},
                  {"SalesTaxRate", 6.5}, {"IncMat", true}, {"IncLab", true}, {"IncEquip", true}, {"IncO", true},
                  {"IncP", true}, {"IncAddon", true}});
    QString text = page(*form);
    // The number in brackets is the count of add-ons, one in the sample.
    EXPECT_EQ(lineOf(text, QStringLiteral("Additional Items Totals")),
              QStringLiteral("Additional Items Totals (1) $150.00 $0.00 $150.00"));
    expectInOrder(text, {QStringLiteral("Additional Items Totals"), QStringLiteral("Applicable Sales Tax"),
                         QStringLiteral("Rate: 6.50% (Includes M,L,E,O,P,A)"), QStringLiteral("Estimate Grand Totals")});
    // RCV is 1000 + 150 + 65 and ACV is 850 + 150 + 60. The middle column is 150, not the 155
    // between those two: it adds up the stored depreciation fields, and those of the sales tax are
    // 0.
    EXPECT_EQ(lineOf(text, QStringLiteral("Estimate Grand Totals")),
              QStringLiteral("Estimate Grand Totals $1,215.00 $150.00 $1,060.00"));

    // Each flag stands for one letter of the list, so dropping material, overhead and add-ons
    // turns M,L,E,O,P,A into L,E,P.
    setEstimate({{"IncMat", false}, {"IncO", false}, {"IncAddon", false}});
    text = page(*form);
    EXPECT_TRUE(text.contains(QLatin1String("Rate: 6.50% (Includes L,E,P)")));
    setEstimate({{"UseRate", false}});
    EXPECT_FALSE(page(*form).contains(QLatin1String("Rate:")));
}

// A deductible above the grand total: the final amounts stop at 0 and the non-deductible
// items are added to 0; salvage and deductible leave the DEP column alone.
TEST_F(TotalPageTest, DeductibleAboveTheGrandTotalThenNonDeductibleItems)
{
    auto form = item(7, kDemoBuildingEstimateId);
    form->CBSOff->setChecked(false);
    form->CBrec->setEnabled(true);
    form->CBrec->setChecked(true);
    form->CB_FMV->setChecked(false);
    // 300 - 100 - 1000 would be negative, so the amounts stop at 0 and the 40 of non-deductible
    // items becomes the final total. The DEP column keeps 30 + 20 = 50.
    plainFigures(kDemoBuildingEstimateId, {{"RCV", 300.0}, {"ACV", 250.0}, {"Recoverable", 30.0},
                                           {"Nonrecoverable", 20.0}, {"UserSalvage", 100.0},
                                           {"UserDeductible", 1000.0}, {"RemovalProtection", 40.0}});
    const QString text = page(*form);
    expectInOrder(text, {QStringLiteral("Estimate Grand Totals"), QStringLiteral("Less Salvage"),
                         QStringLiteral("Less Deductible"), QStringLiteral("Plus Non-Deductible Items"),
                         QStringLiteral("BUILDING FINAL TOTALS"), QStringLiteral("RECOVERABLE DEPRECIATION *"),
                         QStringLiteral("NON-RECOVERABLE DEPRECIATION"), QStringLiteral("*This amount represents")});
    // Two amounts and not three: the salvage and deductible rows leave the DEP cell empty.
    EXPECT_EQ(lineOf(text, QStringLiteral("Less Salvage")), QStringLiteral("Less Salvage ($100.00) ($100.00)"));
    EXPECT_EQ(lineOf(text, QStringLiteral("Less Deductible")), QStringLiteral("Less Deductible ($1,000.00) ($1,000.00)"));
    EXPECT_EQ(lineOf(text, QStringLiteral("Plus Non-Deductible Items")),
              QStringLiteral("Plus Non-Deductible Items $40.00 $40.00"));
    EXPECT_EQ(lineOf(text, QStringLiteral("BUILDING FINAL TOTALS")), QStringLiteral("BUILDING FINAL TOTALS $40.00 $50.00 $40.00"));
    EXPECT_EQ(lineOf(text, QStringLiteral("RECOVERABLE DEPRECIATION *")), QStringLiteral("RECOVERABLE DEPRECIATION * $30.00"));
    EXPECT_EQ(lineOf(text, QStringLiteral("NON-RECOVERABLE DEPRECIATION")),
              QStringLiteral("NON-RECOVERABLE DEPRECIATION $20.00"));
    EXPECT_TRUE(text.contains(QLatin1String("recoverable depreciation reimbursements.")));

    // The policy type changes the wording of the row and not its amounts.
    form->FloodPolicy = true;
    EXPECT_EQ(lineOf(page(*form), QStringLiteral("Plus Removal / Protection")),
              QStringLiteral("Plus Removal / Protection $40.00 $40.00"));
}

// One estimate kind with its price wording and policy type, and the labels that must and must not
// appear.
struct LayoutCase {
    const char *name;
    int type, estimate;
    bool fmv, flood;
    QStringList present, absent;
};

class TotalPageLayout : public TotalPageTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TotalPageLayout, HeadingsAndLabelsByKind)
{
    const LayoutCase &c = GetParam();
    auto form = item(c.type, c.estimate);
    form->CBSOff->setChecked(false);
    form->CBrec->setEnabled(true);
    form->CBrec->setChecked(true);
    form->CB_FMV->setChecked(c.fmv);
    form->FloodPolicy = c.flood;
    // The three amounts are small but not zero, so that the salvage, deductible and non-deductible
    // rows can appear in every layout.
    plainFigures(c.estimate, {{"UserSalvage", 10.0}, {"UserDeductible", 20.0}, {"RemovalProtection", 5.0}});
    const QString text = page(*form);
    expectInOrder(text, c.present);
    for (const QString &label : c.absent)
        EXPECT_FALSE(text.contains(label)) << label.toStdString();
}

// The fmv option swaps two sets of words: DIFF and ACV become ADJ and FMV, and DEPRECIATION
// becomes ADJUSTMENT. The inventory layouts have no asterisk after the recoverable row and no
// footnote, which is why both stand in their absent lists.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalPageLayout,
    ::testing::Values(
        LayoutCase{"Building", 7, kDemoBuildingEstimateId, false, false,
                   {"ESTIMATE TOTALS", "ESTIMATE TOTAL PAGE ITEMS", "RCV", "DIFF", "ACV", "Repair Item Totals",
                    "Less Deductible", "Plus Non-Deductible Items", "BUILDING FINAL TOTALS",
                    "RECOVERABLE DEPRECIATION *", "recoverable depreciation reimbursements."},
                   {"ADJ", "FMV", "ADJUSTMENT"}},
        LayoutCase{"BuildingFmv", 7, kDemoBuildingEstimateId, true, false,
                   {"ESTIMATE TOTAL PAGE ITEMS", "RCV", "ADJ", "FMV", "RECOVERABLE ADJUSTMENT *",
                    "NON-RECOVERABLE ADJUSTMENT", "*This amount represents the total recoverable adjustment",
                    "recoverable adjustment reimbursements."},
                   {"DIFF", "DEPRECIATION"}},
        LayoutCase{"Aps", 8, kDemoAPSEstimateId, false, true,
                   {"ESTIMATE TOTALS", "Plus Removal / Protection", "APS FINAL TOTALS"},
                   {"BUILDING FINAL", "Non-Deductible"}},
        LayoutCase{"Contents", 9, kDemoContentsEstimateId, false, false,
                   {"INVENTORY TOTALS", "INVENTORY SUMMARY ITEMS", "Inventory Item Totals", "Gross Contents Loss",
                    "Less Salvage", "Less Deductible/Participation", "Plus Non-Deductible Items",
                    "INVENTORY FINAL TOTALS", "RECOVERABLE DEPRECIATION", "NON-RECOVERABLE DEPRECIATION"},
                   {"ESTIMATE TOTALS", "DEPRECIATION *", "*This amount", "Additional Items"}},
        LayoutCase{"ContentsFmvFlood", 9, kDemoContentsEstimateId, true, true,
                   {"INVENTORY TOTALS", "ADJ", "FMV", "Plus Removal", "INVENTORY FINAL TOTALS",
                    "RECOVERABLE ADJUSTMENT", "NON-RECOVERABLE ADJUSTMENT"},
                   {"Plus Removal /", "ADJUSTMENT *", "*This amount"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct MethodNoteCase {
    const char *name;
    bool userEdited;
    int method;
    // An empty text means that no note at all is expected for the method.
    const char *note;
};

class TotalPageSalesTaxNote : public TotalPageTest, public ::testing::WithParamInterface<MethodNoteCase> {};

TEST_P(TotalPageSalesTaxNote, ContentsMethodNote)
{
    const MethodNoteCase &c = GetParam();
    auto form = item(9, kDemoContentsEstimateId);
    form->CBSOff->setChecked(false);
    // Only the sales tax changes from the plain figures. That explains the gross loss below: 1000
    // + 60 = 1060 and 850 + 50 = 900.
    plainFigures(kDemoContentsEstimateId,
                 {{"ST_RCV", 60.0}, {"ST_ACV", 50.0}, {"ORST", c.userEdited}, {"NewSTMethod", c.method}});
    const QString text = page(*form);
    // The notes are the one thing on this page written in angle brackets, so a page without '<'
    // shows that none was printed.
    if (*c.note)
        expectInOrder(text, {QStringLiteral("Applicable Sales Tax"), QLatin1String(c.note),
                             QStringLiteral("Gross Contents Loss")});
    else
        EXPECT_FALSE(text.contains(QLatin1Char('<')));
    EXPECT_FALSE(text.contains(QLatin1String("Rate:")));
    EXPECT_EQ(lineOf(text, QStringLiteral("Gross Contents Loss")), QStringLiteral("Gross Contents Loss $1,060.00 $150.00 $900.00"));
}

// The user's own edit wins over the method: the first case has method 2 as well but doesn't print
// the ACV note. Method 7 matches no note and prints none.
INSTANTIATE_TEST_SUITE_P(
    Methods, TotalPageSalesTaxNote,
    ::testing::Values(MethodNoteCase{"EditedByUser", true, 2, "<Sales Tax calculation edited by user>"},
                      MethodNoteCase{"Rcv", false, 1, "<All Sales Tax included in RCV Totals>"},
                      MethodNoteCase{"Acv", false, 2, "<All Sales Tax included in ACV Totals>"},
                      MethodNoteCase{"Depreciated", false, 3, "<Depreciated Sales Tax included in ACV Totals>"},
                      MethodNoteCase{"OnlyDepreciated", false, 4,
                                     "<Only Depreciated Sales Tax included in Claim Totals>"},
                      MethodNoteCase{"Other", false, 7, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The notes frame runs to the bottom margin line (2.05 in above it with the sign-off, which
// fills the space below); notes longer than the frame print only the lines that fit.
TEST_F(TotalPageTest, NotesFrameSignOffAndNotesThatDoNotFit)
{
    auto form = item(7, kDemoBuildingEstimateId);
    // 120 lines are far more than the frame can take, so the page has to cut them rather than
    // start a second one.
    QStringList notes;
    for (int i = 1; i <= 120; ++i)
        notes << QStringLiteral("Note line %1").arg(i);
    plainFigures(kDemoBuildingEstimateId, {{"TNotes", notes.join(QLatin1Char('\n'))}, {"WhyORDeductible", QStringLiteral("Agreed with the insured")},
                                           {"UserDeductible", 100.0}});
    WriteUserPrefString(QStringLiteral("SOff-Memo1"), QStringLiteral("Signed off memo"));
    form->CBSOff->setChecked(false);
    QString text = page(*form);
    EXPECT_EQ(lastStore.pageCount(), 1);
    EXPECT_TRUE(text.contains(QLatin1String("Note line 1\n")));
    EXPECT_FALSE(text.contains(QLatin1String("Note line 120")));
    // The notes filled the frame: the deductible note has no room left.
    EXPECT_FALSE(text.contains(QLatin1String("Notes on Deductible")));
    const double bottom = 11 - 0.5;
    // Finds the rectangle that spans the full width between the side margins, from 0.5 in to 8.0
    // in. It reads lastStore again on each call, so it describes the latest page. A null rectangle
    // comes back when there is none, and the bottom check then fails.
    auto frame = [&] {
        for (const QRectF &r : rects())
            if (std::abs(r.left() - 0.5) < 1e-3 && std::abs(r.right() - 8.0) < 1e-3)
                return r;
        return QRectF();
    };
    // The frame ends 0.05 in above the margin line, at 10.45 in. With the sign-off checked it ends
    // at 8.45 in, which leaves the space below for the box.
    EXPECT_NEAR(frame().bottom(), bottom - 0.05, 2e-3);
    EXPECT_FALSE(text.contains(QLatin1String("Signed off memo")));

    form->CBSOff->setChecked(true);
    text = page(*form);
    EXPECT_EQ(lastStore.pageCount(), 1);
    EXPECT_NEAR(frame().bottom(), bottom - 2.05, 2e-3);
    EXPECT_TRUE(text.contains(QLatin1String("Signed off memo")));
    // The memo has to start below 8.5 in and the first note above 8.45 in, so the notes and the
    // sign-off can't overlap.
    EXPECT_GT(baselineOf(QStringLiteral("Signed off memo")), bottom - 2.0);
    EXPECT_LT(baselineOf(QStringLiteral("Note line")), bottom - 2.05);

    // Short notes leave room for the deductible's heading and reason.
    setEstimate({{"TNotes", QStringLiteral("Roof inspected")}});
    text = page(*form);
    expectInOrder(text, {QStringLiteral("Roof inspected"), QStringLiteral(" Notes on Deductible"),
                         QStringLiteral("Agreed with the insured"), QStringLiteral("Signed off memo")});
}

TEST_F(TotalPageTest, AFrameWithoutRoomPrintsNoNotes)
{
    auto form = item(7, kDemoBuildingEstimateId);
    form->CBSOff->setChecked(false);
    plainFigures(kDemoBuildingEstimateId, {{"TNotes", QStringLiteral("Roof inspected")}});
    // The bottom margin leaves less than a line below the final totals.
    const QString full = page(*form);
    ASSERT_TRUE(full.contains(QLatin1String("Roof inspected")));
    // Measures from the notes' baseline to the margin line. Raising the margin by that distance
    // and 0.12 in more puts the end of the page 0.12 in above that baseline, so the first note no
    // longer fits while the final totals still do.
    const double below = 11 - 0.5 - baselineOf(QStringLiteral("Roof inspected"));
    const QString none = page(*form, 0.5 + below + 0.12);
    EXPECT_TRUE(none.contains(QLatin1String("BUILDING FINAL TOTALS")));
    EXPECT_FALSE(none.contains(QLatin1String("Roof inspected")));
    EXPECT_EQ(lastStore.pageCount(), 1);
}

// On a flood policy the data root's flood notes follow the estimate's notes; without the
// file nothing prints in their place.
TEST_F(TotalPageTest, FloodNotesFromTheDataRoot)
{
    auto form = item(7, kDemoBuildingEstimateId);
    form->CBSOff->setChecked(false);
    plainFigures(kDemoBuildingEstimateId, {{"TNotes", QStringLiteral("Roof inspected")}});
    form->FloodPolicy = true;
    // The first print runs before the file exists, the second after it was written, with the same
    // form. The notes therefore have to be read at printing time.
    EXPECT_FALSE(page(*form).contains(QLatin1String("Flood notice")));
    QFile file(QDir(DataRoot()).filePath(QStringLiteral("fnotes.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Flood notice for the insured");
    file.close();
    expectInOrder(page(*form), {QStringLiteral("Roof inspected"), QStringLiteral("Flood notice for the insured")});
    // The file is still there, so this shows that the policy type alone keeps the flood text away.
    form->FloodPolicy = false;
    EXPECT_FALSE(page(*form).contains(QLatin1String("Flood notice")));
}

// ---------------------------------------------------------------- trade reports

class TradeReportTest : public TotalPageTest {
protected:
    // Owns the registry; the global DBRegistry only points to it.
    std::unique_ptr<TKVWDBRegistry> registry;
    void SetUp() override
    {
        TotalPageTest::SetUp();
        // Both demonstration databases, as the set-up program makes them: the contents
        // estimate is priced from its own.
        MakeDemoCostDatabase(root.path());
        MakeDemoContentsDatabase(root.path());
        // Made after both databases exist in the root folder, since it is opened on that folder.
        // The global pointer is set last, when the object is complete.
        registry = std::make_unique<TKVWDBRegistry>(root.path(), QString(), QString(), QString(), QString());
        DBRegistry = registry.get();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the registry is destroyed, so nothing can reach it
        // through a dangling pointer during the rest of the clean-up.
        DBRegistry = nullptr;
        registry.reset();
        TotalPageTest::TearDown();
    }
    QString excluded(TForm_EstimatePrint &form, double bottomMargin = 0.5)
    {
        // Each page's header marks it blank, as the report's header does.
        form.PageBlank = true;
        return runSection(form, [&](ReportCanvas &r) { PrintExcludedTrades(form, r); }, bottomMargin);
    }
    // `detailed` chooses between a line for each subtrade under its trade and one line for each
    // trade.
    QString breakdown(TForm_EstimatePrint &form, bool detailed, double bottomMargin = 0.5)
    {
        form.PageBlank = true;
        return runSection(form, [&](ReportCanvas &r) { PrintTradeBreakdown(form, r, detailed); }, bottomMargin);
    }
    void editRow(const QString &folder, const QString &table, const QString &keys, const QVariantList &key,
                 const Values &values)
    {
        orv::db::Table t(folder, table);
        t.open();
        ASSERT_TRUE(t.locate(keys, key)) << table.toStdString();
        t.edit();
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }
    // Removes a record from any folder's table, here the names in the cost database. As in setRow,
    // a failed ASSERT ends this helper and not the test.
    void deleteRow(const QString &folder, const QString &table, const QString &keys, const QVariantList &key)
    {
        orv::db::Table t(folder, table);
        t.open();
        ASSERT_TRUE(t.locate(keys, key)) << table.toStdString();
        t.deleteRecord();
    }
};

// Moves the building estimate's line items of one trade to another before the form is made.
void moveTrade(const QString &claimDir, int from, int to)
{
    orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
    repairs.open();
    for (repairs.first(); !repairs.eof(); repairs.next()) {
        // Rows of other estimates and other trades are passed over, so their totals don't move.
        if (repairs.fieldByName(QStringLiteral("Estimate"))->asInteger() != kDemoBuildingEstimateId ||
            repairs.fieldByName(QStringLiteral("Trade"))->asInteger() != from)
            continue;
        repairs.edit();
        repairs.fieldByName(QStringLiteral("Trade"))->setValue(to);
        repairs.post();
    }
}

TEST_F(TradeReportTest, DetailedAndSummaryBreakdownOfTheDemonstrationEstimate)
{
    auto form = item(7, kDemoBuildingEstimateId);
    form->CB_FMV->setChecked(false);
    const QString detailed = breakdown(*form, true);
    expectInOrder(detailed, {"DETAILED TRADE BREAKDOWN", "TRADE/SUBTRADE CLASSIFICATION", "RCV", "DEP", "ACV",
                             "Drywall", "Drywall Installation", "Drywall Finishing", "Flooring", "Carpet",
                             "Roofing", "Shingle Roofing", "Framing & Carpentry", "Rough Framing",
                             "Finish Carpentry", "ALL TRADES TOTAL"});
    EXPECT_EQ(lineOf(detailed, QStringLiteral("5.2")), QStringLiteral("5.2 Finish Carpentry $1,794.00 $252.90 $1,541.10"));
    // A trade's own line sums its subtrades. With 5.2 at $1,794.00 and 5.0 at $2,667.00, the
    // remaining $873.00 belongs to 5.1.
    EXPECT_EQ(lineOf(detailed, QStringLiteral("5.0")), QStringLiteral("5.0 Framing & Carpentry $2,667.00 $328.95 $2,338.05"));
    // Every line item is of a trade of the database: the trades sum the whole estimate.
    EXPECT_EQ(lineOf(detailed, QStringLiteral("ALL TRADES TOTAL")),
              QStringLiteral("ALL TRADES TOTAL $9,059.00 $1,781.99 $7,277.01"));
    EXPECT_EQ(EstimatePageKind, 6);
    EXPECT_FALSE(detailed.contains(QLatin1String("(Continued)")));

    // Runs the summary with the other price wording, so one print checks both the changed headings
    // and that the totals are the same as in the detailed form.
    form->CB_FMV->setChecked(true);
    const QString summary = breakdown(*form, false);
    expectInOrder(summary, {"TRADE BREAKDOWN SUMMARY", "RCV", "ADJ", "FMV", "Drywall", "Flooring", "Roofing",
                            "Framing & Carpentry", "ALL TRADES TOTAL"});
    // Subtrade numbers must not appear in the summary. Trades are printed as 5.0 and their
    // subtrades as 5.1 and 5.2.
    EXPECT_FALSE(summary.contains(QLatin1String("5.1")));
    EXPECT_EQ(lineOf(summary, QStringLiteral("ALL TRADES TOTAL")),
              QStringLiteral("ALL TRADES TOTAL $9,059.00 $1,781.99 $7,277.01"));

    auto contents = item(9, kDemoContentsEstimateId);
    expectInOrder(breakdown(*contents, true), {"DETAILED CONTENTS SUMMARY", "CATEGORY CLASSIFICATION", "1.1",
                                               "ALL CLASSIFICATIONS TOTAL"});
    expectInOrder(breakdown(*contents, false), {"CONTENTS SUMMARY", "1.0", "ALL CLASSIFICATIONS TOTAL"});
}

struct UnknownNameCase {
    const char *name;
    int type, estimate, trade, subtrade;
    const char *tradeText, *subtradeText;
};

class UnknownNames : public TradeReportTest, public ::testing::WithParamInterface<UnknownNameCase> {};

TEST_P(UnknownNames, MissingFromTheCostDatabase)
{
    const UnknownNameCase &c = GetParam();
    // The form is made while the names still exist; they are deleted afterwards so that the report
    // has to cope with missing ones when it prints.
    auto form = item(c.type, c.estimate);
    const QString dbDir = DBRegistry->GetDatabaseDir();
    deleteRow(dbDir, QStringLiteral("TRADES.DB"), QStringLiteral("Trade"), {c.trade});
    deleteRow(dbDir, QStringLiteral("SUBTRADE.DB"), QStringLiteral("Trade;Subtrade"), {c.trade, c.subtrade});
    const QString summary = breakdown(*form, false);
    EXPECT_FALSE(summary.contains(QLatin1String(c.tradeText))) << "the summary walks the trades it finds";
    // Add the subtrade back: the detailed breakdown walks the subtrades.
    {
        orv::db::Table subtrades(dbDir, QStringLiteral("SUBTRADE.DB"));
        subtrades.open();
        subtrades.append();
        subtrades.fieldByName(QStringLiteral("Trade"))->setValue(c.trade);
        subtrades.fieldByName(QStringLiteral("Subtrade"))->setValue(c.subtrade);
        // A name of 60 characters, longer than the report prints. The check below allows no run of
        // 41.
        subtrades.fieldByName(QStringLiteral("Name"))->setValue(QString(60, QChar('N')));
        subtrades.post();
    }
    const QString detailed = breakdown(*form, true);
    EXPECT_TRUE(detailed.contains(QLatin1String(c.tradeText))) << detailed.toStdString();
    EXPECT_TRUE(detailed.contains(QString(40, QChar('N')) + QLatin1Char(' ')) ||
                detailed.contains(QString(40, QChar('N')) + QLatin1Char('$')) ||
                !detailed.contains(QString(41, QChar('N'))));
    EXPECT_FALSE(detailed.contains(QString(41, QChar('N'))));
    // Deletes the subtrade a second time, so that the excluded-trades report has neither name and
    // must show both fallback texts.
    deleteRow(dbDir, QStringLiteral("SUBTRADE.DB"), QStringLiteral("Trade;Subtrade"), {c.trade, c.subtrade});
    if (c.type == 7) {
        // The excluded-trades report names from the same tables.
        const QString excludedText = excluded(*form);
        EXPECT_TRUE(excludedText.contains(QLatin1String(c.tradeText))) << excludedText.toStdString();
        EXPECT_TRUE(excludedText.contains(QLatin1String(c.subtradeText))) << excludedText.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnknownNames,
                         ::testing::Values(UnknownNameCase{"Building", 7, kDemoBuildingEstimateId, 1, 1,
                                                           "Unknown Trade (1)", "Unknown Subtrade (1)"},
                                           UnknownNameCase{"Contents", 9, kDemoContentsEstimateId, 1, 1,
                                                           "Unknown Classification (1)",
                                                           "Unknown Subclassification (1)"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TradeReportTest, TradeZeroIsUnclassifiedAndCounted)
{
    // The flooring items keep their amounts and lose only their trade, so the estimate's total
    // must stay the same.
    moveTrade(claimDir, 3, 0);
    auto form = item(7, kDemoBuildingEstimateId);
    for (bool detailed : {true, false}) {
        const QString text = breakdown(*form, detailed);
        EXPECT_FALSE(text.contains(QLatin1String("Flooring")));
        // Trade 0 prints after the numbered trades, although its number is the lowest.
        expectInOrder(text, {"Framing & Carpentry", "UNCLASSIFIED", "ALL TRADES TOTAL"});
        // The row covers what was moved: 864.00 less 172.80 is 691.20.
        EXPECT_EQ(lineOf(text, QStringLiteral("UNCLASSIFIED")), QStringLiteral("0.0 UNCLASSIFIED $864.00 $172.80 $691.20"));
        EXPECT_EQ(lineOf(text, QStringLiteral("ALL TRADES TOTAL")),
                  QStringLiteral("ALL TRADES TOTAL $9,059.00 $1,781.99 $7,277.01"));
    }
}

// A trade that would start in the last lines moves with its first subtrade to a continued
// page, which repeats the heading band.
TEST_F(TradeReportTest, ATradeMovesWithItsFirstSubtradeToAContinuedPage)
{
    auto form = item(7, kDemoBuildingEstimateId);
    bool continued = false;
    // A sweep of the bottom margin leaves between 3.5 in and 1.9 in for the report. The page end
    // thus falls on different rows, including the critical one just after a trade line.
    for (double bottom = 7.0; bottom <= 8.6; bottom += 0.1) {
        const QString text = breakdown(*form, true, bottom);
        ASSERT_TRUE(text.contains(QLatin1String("ALL TRADES TOTAL")));
        // The text form of the pages puts a form feed between two pages.
        const QStringList pages = text.split(QLatin1Char('\f'));
        for (int p = 0; p < pages.size(); ++p) {
            QStringList lines = pages[p].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Blank lines at the end are removed so that the last printed row can be examined.
            while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
                lines.pop_back();
            ASSERT_FALSE(lines.isEmpty()) << "bottom " << bottom << " page " << p << "\n" << text.toStdString();
            // No page ends on a trade line.
            EXPECT_FALSE(lines.back().simplified().contains(QRegularExpression(QStringLiteral("^\\d+\\.0 "))))
                << "bottom " << bottom << "\n" << pages[p].toStdString();
            if (p > 0) {
                continued = true;
                EXPECT_TRUE(pages[p].contains(QLatin1String("DETAILED TRADE BREAKDOWN (Continued)"))) << pages[p].toStdString();
                EXPECT_TRUE(pages[p].contains(QLatin1String("TRADE/SUBTRADE CLASSIFICATION")));
            }
        }
        // Each subtrade must print exactly once at every margin, so none is lost or repeated at a
        // page break. The dot is escaped because it would otherwise match any character.
        for (const char *line : {"1.1", "1.2", "3.1", "4.1", "5.1", "5.2"})
            EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\s%1\\s").arg(QLatin1String(line)).replace(QLatin1String("."), QLatin1String("\\.")))), 1)
                << line;
    }
    // Makes sure that at least one margin led to a second page; without that the checks on
    // continued pages would never have run.
    EXPECT_TRUE(continued);
}

TEST_F(TradeReportTest, NothingPrintsWithoutACostDatabaseOrWithCancellingAmounts)
{
    auto form = item(7, kDemoBuildingEstimateId);
    // Shows first that the report prints in the normal state, so the empty results below come from
    // the change made and not from the set-up.
    ASSERT_FALSE(excluded(*form).isEmpty());
    // 0.0004 is less than half a cent and counts as no amount. Both breakdowns then print nothing,
    // although the line items are still there.
    setEstimate({{"RCV", 0.0004}});
    EXPECT_TRUE(breakdown(*form, true).trimmed().isEmpty());
    EXPECT_TRUE(breakdown(*form, false).trimmed().isEmpty());
    setEstimate({{"RCV", 9059.00}});
    ASSERT_FALSE(breakdown(*form, false).trimmed().isEmpty());
    // Without a registry there are no trade names to read, and both reports must stay empty.
    // TearDown sets the pointer to null again, which does no harm.
    DBRegistry = nullptr;
    EXPECT_TRUE(breakdown(*form, true).trimmed().isEmpty());
    EXPECT_TRUE(excluded(*form).trimmed().isEmpty());
}

// The excluded-trades report: rows without an amount are skipped; the sums and each trade
// line cover the excluded cells.
TEST_F(TradeReportTest, ExcludedTradesSumsAndSkippedRows)
{
    {
        orv::db::Table trades(claimDir, QStringLiteral("Trades.db"));
        trades.open();
        // Both subtrades of trade 5 are excluded in addition to the sample's own exclusion. 6.3
        // has no amount in this estimate and stands for the rows that are skipped.
        for (const auto &[t, s] : std::vector<std::pair<int, int>>{{5, 1}, {5, 2}, {6, 3}}) {
            trades.append();
            trades.fieldByName(QStringLiteral("EstimateID"))->setValue(kDemoBuildingEstimateId);
            trades.fieldByName(QStringLiteral("Trade"))->setValue(t);
            trades.fieldByName(QStringLiteral("Subtrade"))->setValue(s);
            trades.fieldByName(QStringLiteral("IsExcluded"))->setValue(true);
            trades.post();
        }
        // Another estimate's exclusion does not count.
        trades.append();
        trades.fieldByName(QStringLiteral("EstimateID"))->setValue(kDemoAPSEstimateId);
        trades.fieldByName(QStringLiteral("Trade"))->setValue(7);
        trades.fieldByName(QStringLiteral("Subtrade"))->setValue(1);
        trades.fieldByName(QStringLiteral("IsExcluded"))->setValue(true);
        trades.post();
    }
    auto form = item(7, kDemoBuildingEstimateId);
    const QString text = excluded(*form);
    expectInOrder(text, {"TRADES NOT INCLUDED IN CONTRACTOR", "OVERHEAD AND PROFIT CALCULATIONS",
                         "TRADE/SUBTRADE CLASSIFICATION", "Drywall", "Drywall Installation", "Framing & Carpentry",
                         "Rough Framing", "Finish Carpentry", "ALL TRADES TOTAL"});
    EXPECT_EQ(lineOf(text, QStringLiteral("Framing & Carpentry")),
              QStringLiteral("Framing & Carpentry $2,667.00 $328.95 $2,338.05"));
    EXPECT_FALSE(text.contains(QLatin1String("Electrical")));
    EXPECT_FALSE(text.contains(QLatin1String("Plumbing")));
    // The sum of trade 5 and the sample's excluded drywall cell: 2667.00 + 502.40 = 3169.40,
    // 328.95 + 50.24 = 379.19 and 2338.05 + 452.16 = 2790.21.
    EXPECT_EQ(lineOf(text, QStringLiteral("ALL TRADES TOTAL")), QStringLiteral("ALL TRADES TOTAL $3,169.40 $379.19 $2,790.21"));
    EXPECT_EQ(EstimatePageKind, 5);
}

// ---------------------------------------------------------------- item reports

class ItemReportTest : public TotalPageTest {
protected:
    // Takes the section as a function pointer, so all item reports share one way of running. The
    // page is marked blank first, as a header would do.
    QString run(TForm_EstimatePrint &form, void (*section)(TForm_EstimatePrint &, ReportCanvas &),
                double bottomMargin = 0.5)
    {
        form.PageBlank = true;
        return runSection(form, [&](ReportCanvas &r) { section(form, r); }, bottomMargin);
    }
    // Gives the contents estimate's line items salvage values, the first with `name`;
    // returns the first one's RepUniqueID.
    int salvageRows(const QString &name)
    {
        orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        // `first` stays -1 if the contents estimate has no line items.
        int first = -1, n = 0;
        for (repairs.first(); !repairs.eof(); repairs.next()) {
            if (repairs.fieldByName(QStringLiteral("Estimate"))->asInteger() != kDemoContentsEstimateId)
                continue;
            repairs.edit();
            // The first row gets a value different from the others, so $12.50 on the page can be
            // traced to the row with the given name.
            repairs.fieldByName(QStringLiteral("Salvage"))->setValue(n == 0 ? 12.5 : 7.0);
            if (n == 0) {
                repairs.fieldByName(QStringLiteral("name"))->setValue(name);
                first = repairs.fieldByName(QStringLiteral("RepUniqueID"))->asInteger();
            }
            repairs.post();
            ++n;
        }
        return first;
    }
};

TEST_F(ItemReportTest, AdditionalAndNonDeductibleItems)
{
    // Two add-ons of opposite kinds join those of the sample, so each report has one it must print
    // and one it must leave out.
    addAddon(2, QStringLiteral("Sandbags"), 80, 10, true);
    addAddon(3, QStringLiteral("Haul away"), 50, 5, false);
    auto form = item(7, kDemoBuildingEstimateId);
    form->FloodPolicy = false;
    form->CB_FMV->setChecked(false);
    const QString additional = run(*form, PrintAdditionalItems);
    expectInOrder(additional, {"ESTIMATE ADDITIONAL ITEMS", "ADDITIONAL ITEM DESCRIPTION", "RCV", "DEP", "ACV",
                               "Debris removal", "Haul away", "ADDITIONAL ITEMS TOTAL"});
    EXPECT_EQ(lineOf(additional, QStringLiteral("Debris removal")), QStringLiteral("1 Debris removal $150.00 $0.00 $150.00"));
    // Its stored sequence is 3 but it prints as 2: the report numbers the lines it prints and not
    // the records. Sandbags, with sequence 2, goes to the other report.
    EXPECT_EQ(lineOf(additional, QStringLiteral("Haul away")), QStringLiteral("2 Haul away $50.00 $5.00 $45.00"));
    EXPECT_EQ(lineOf(additional, QStringLiteral("ADDITIONAL ITEMS TOTAL")),
              QStringLiteral("ADDITIONAL ITEMS TOTAL $200.00 $5.00 $195.00"));
    EXPECT_FALSE(additional.contains(QLatin1String("Sandbags")));
    EXPECT_EQ(EstimatePageKind, 4);

    form->CB_FMV->setChecked(true);
    const QString nonDeductible = run(*form, PrintNonDeductibleItems);
    // With the sample's own non-deductible item.
    expectInOrder(nonDeductible, {"NON-DEDUCTIBLE ITEMS", "NON-DEDUCTIBLE ITEM DESCRIPTION", "ADJ", "FMV", "Sandbags",
                                  "Emergency board-up of the back door", "NON-DEDUCTIBLE ITEMS TOTAL"});
    EXPECT_EQ(lineOf(nonDeductible, QStringLiteral("Sandbags")), QStringLiteral("Sandbags $80.00 $10.00 $70.00"));
    // 80 for the sandbags and 240 for the sample's board-up make 320. The 10 of depreciation comes
    // from the sandbags alone.
    EXPECT_EQ(lineOf(nonDeductible, QStringLiteral("ITEMS TOTAL")),
              QStringLiteral("NON-DEDUCTIBLE ITEMS TOTAL $320.00 $10.00 $310.00"));
    EXPECT_EQ(EstimatePageKind, 9);

    form->FloodPolicy = true;
    // The three are the title, the column heading and the start of the total's label.
    const QString flood = run(*form, PrintNonDeductibleItems);
    // The title and the column heading read alike.
    EXPECT_EQ(flood.count(QLatin1String("FLOOD PROTECTION ITEMS")), 3);
    expectInOrder(flood, {"FLOOD PROTECTION ITEMS", "Sandbags", "FLOOD PROTECTION ITEMS TOTAL"});
    EXPECT_FALSE(flood.contains(QLatin1String("NON-DEDUCTIBLE")));
}

TEST_F(ItemReportTest, AllAddOnsNonDeductibleLeaveNoAdditionalReport)
{
    orv::db::Table addons(claimDir, QStringLiteral("Addons.db"));
    addons.open();
    addons.first();
    addons.edit();
    // The sample has one additional item, so marking the first record leaves none for the
    // additional items report.
    addons.fieldByName(QStringLiteral("RemProt"))->setValue(true);
    addons.post();
    auto form = item(7, kDemoBuildingEstimateId);
    EXPECT_TRUE(run(*form, PrintAdditionalItems).trimmed().isEmpty());
    EXPECT_EQ(lastStore.pageCount(), 1);
    EXPECT_EQ(lineOf(run(*form, PrintNonDeductibleItems), QStringLiteral("Debris removal")),
              QStringLiteral("Debris removal $150.00 $0.00 $150.00"));
}

// An add-on's notes stay with its line: wherever the page ends, the line and its last note
// line are on one page.
TEST_F(ItemReportTest, NotesStayWithTheirLineAcrossAPageEnd)
{
    // Six items of 10 and the sample's 150 give the total of 210 expected at every margin. Three
    // note lines each make it likely that a page ends in the middle of an item.
    for (int i = 0; i < 6; ++i)
        addAddon(10 + i, QStringLiteral("Item %1").arg(i), 10, 0, false,
                 QStringLiteral("Note %1 a\nNote %1 b\nNote %1 c").arg(i));
    auto form = item(7, kDemoBuildingEstimateId);
    bool continued = false;
    for (double bottom = 6.0; bottom <= 8.2; bottom += 0.1) {
        const QString text = run(*form, PrintAdditionalItems, bottom);
        continued = continued || text.contains(QLatin1String("ESTIMATE ADDITIONAL ITEMS (Continued)"));
        for (const QString &page : text.split(QLatin1Char('\f')))
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(page.contains(QStringLiteral("Item %1").arg(i)), page.contains(QStringLiteral("Note %1 c").arg(i)))
                    << "bottom " << bottom << "\n" << page.toStdString();
        EXPECT_EQ(lineOf(text, QStringLiteral("ADDITIONAL ITEMS TOTAL")),
                  QStringLiteral("ADDITIONAL ITEMS TOTAL $210.00 $0.00 $210.00"));
    }
    EXPECT_TRUE(continued);
}

TEST_F(ItemReportTest, SalvageReportWithTrackingNumbersAndALongName)
{
    // Long enough to wrap in its column, which the check on the amount's position needs.
    const QString longName = QStringLiteral("Antique walnut dining table with six matching chairs, hand carved legs and "
                                            "a leaf extension, water damaged at the base");
    const int tracking = salvageRows(longName);
    auto form = item(9, kDemoContentsEstimateId);
    ASSERT_TRUE(form->ContentsEstimate);
    form->CBTrackNum = false;
    QString text = run(*form, PrintSalvageItems);
    expectInOrder(text, {"SALVAGE REPORT", "#", "ITEMS WITH SALVAGE VALUE", "AMOUNT", "Antique", "SALVAGE TOTAL"});
    EXPECT_FALSE(text.contains(QLatin1String("T #")));
    EXPECT_EQ(EstimatePageKind, 8);
    // The amount stands on the name's last line, not its first.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int first = -1, amount = -1;
    // Records the first line with the name's beginning and the first with its amount. The tests on
    // < 0 keep later matches from replacing them.
    for (int i = 0; i < lines.size(); ++i) {
        if (first < 0 && lines[i].contains(QLatin1String("Antique")))
            first = i;
        if (amount < 0 && lines[i].contains(QLatin1String("$12.50")))
            amount = i;
    }
    ASSERT_GE(first, 0);
    EXPECT_GT(amount, first);
    EXPECT_TRUE(lines[amount].contains(QLatin1String("the base")));
    EXPECT_TRUE(lines[first].simplified().startsWith(QLatin1String("1 Antique")));

    form->CBTrackNum = true;
    text = run(*form, PrintSalvageItems);
    expectInOrder(text, {"#", "T #", "ITEMS WITH SALVAGE VALUE", "AMOUNT"});
    // The tracking number is the line item's RepUniqueID, printed between the row number and the
    // name.
    EXPECT_TRUE(lineOf(text, QStringLiteral("Antique")).startsWith(QStringLiteral("1 %1 Antique").arg(tracking)))
        << lineOf(text, QStringLiteral("Antique")).toStdString();
    EXPECT_TRUE(lineOf(text, QStringLiteral("SALVAGE TOTAL")).startsWith(QLatin1String("SALVAGE TOTAL $")));
}

TEST_F(ItemReportTest, NoSalvageRowsPrintNothing)
{
    clearSalvage();
    auto form = item(9, kDemoContentsEstimateId);
    EXPECT_TRUE(run(*form, PrintSalvageItems).trimmed().isEmpty());
}

// ---------------------------------------------------------------- group/area summary

class GroupSummaryTest : public ItemReportTest {};

struct TreeLine {
    // End points in inches, in the order they were drawn. The checks depend on that direction: a
    // connector runs from right to left and a vertical line from the bottom up.
    double x1, y1, x2, y2;
    // Counted from 0.
    int page;
};

class GroupSummaryTest2 : public GroupSummaryTest {
protected:
    // The 2-pixel lines of the tree, by page.
    std::vector<TreeLine> treeLines()
    {
        std::vector<TreeLine> out;
        for (size_t p = 0; p < lastStore.pages.size(); ++p) {
            double width = 0;
            for (const orv::report::Command &c : lastStore.pages[p].drawing.commands) {
                // A pen stays in force until the next pen command, so its width is remembered and
                // applied to the lines that follow. It starts again at 0 on each page.
                if (c.op == orv::report::Op::Pen)
                    width = c.v[1];
                // The tree lies between the description's left line and its text.
                const double x1 = orv::report::toInches(c.v[0]), x2 = orv::report::toInches(c.v[2]);
                // Width alone isn't enough, so the position is checked too. The tree's first
                // vertical line is at 0.575 in, just right of the 0.55 in limit that shuts out the
                // table's left line.
                if (c.op == orv::report::Op::Line && width >= 2 && std::min(x1, x2) > 0.55 && std::max(x1, x2) < 2.5)
                    out.push_back({orv::report::toInches(c.v[0]), orv::report::toInches(c.v[1]),
                                   orv::report::toInches(c.v[2]), orv::report::toInches(c.v[3]), int(p)});
            }
        }
        return out;
    }
    bool boldText(const QString &text)
    {
        const orv::report::Page &page = lastStore.pages.front();
        int font = -1;
        // Walks the drawing commands as they are drawn: a font command sets the font for the texts
        // after it, so the last one before the text decides. If the text isn't on the first page
        // the test fails here instead of quietly taking it as not bold.
        for (const orv::report::Command &c : page.drawing.commands) {
            if (c.op == orv::report::Op::Font)
                font = int(c.v[0]);
            if (c.op == orv::report::Op::Text && page.drawing.texts[int(c.v[2])] == text)
                return font >= 0 && lastStore.fonts()[size_t(font)].bold;
        }
        ADD_FAILURE() << "no text " << text.toStdString();
        return false;
    }
};

TEST_F(GroupSummaryTest2, GroupsInBoldLevelOneSumsAndHeadings)
{
    auto form = item(7, kDemoBuildingEstimateId);
    form->CB_FMV->setChecked(false);
    QString text = run(*form, PrintGroupAreaSummary);
    expectInOrder(text, {"ESTIMATE SUMMARY TOTALS", "AREA/GROUP DESCRIPTION", "RCV", "DEP", "ACV", "Building Estimate",
                         "Kitchen", "Bedrooms", "Master Bedroom", "Main Roof", "Front Elevation", "ESTIMATE TOTALS:"});
    EXPECT_TRUE(boldText(QStringLiteral("Main Floor")));
    EXPECT_TRUE(boldText(QStringLiteral("Bedrooms")));
    EXPECT_FALSE(boldText(QStringLiteral("Kitchen")));
    EXPECT_EQ(EstimatePageKind, 11);
    // The sums are those of the level-1 rows (Main Floor, Main Roof, Front Elevation).
    auto amounts = [&](const QString &label) {
        const QString line = lineOf(text, label);
        return line.mid(line.indexOf(QLatin1Char('$')));
    };
    // Adds the level-1 rows only. Main Floor already contains the kitchen and the bedrooms, so
    // adding every row would count those twice.
    std::array<double, 3> sum{};
    for (const QString &label : {QStringLiteral("Main Floor"), QStringLiteral("Main Roof"), QStringLiteral("Front Elevation")}) {
        const QStringList cells = amounts(label).split(QLatin1Char(' '));
        ASSERT_EQ(cells.size(), 3) << label.toStdString();
        for (int i = 0; i < 3; ++i)
            sum[size_t(i)] += QString(cells[i]).remove(QLatin1Char('$')).remove(QLatin1Char(',')).toDouble();
    }
    EXPECT_EQ(amounts(QStringLiteral("ESTIMATE TOTALS:")),
              QStringLiteral("%1 %2 %3").arg(orv::printing::money(sum[0]), orv::printing::money(sum[1]), orv::printing::money(sum[2])));

    form->CB_FMV->setChecked(true);
    text = run(*form, PrintGroupAreaSummary);
    expectInOrder(text, {"AREA/GROUP DESCRIPTION", "RCV", "ADJ", "FMV"});
}

// Each row has its connector back to its level's line; a first child's vertical line runs
// up to its group's connector.
TEST_F(GroupSummaryTest2, TreeLinesJoinChildrenToTheirGroup)
{
    auto form = item(7, kDemoBuildingEstimateId);
    run(*form, PrintGroupAreaSummary);
    const std::vector<TreeLine> lines = treeLines();
    // Each level moves the tree 0.075 in to the right: level 1 is at 0.575 in, level 2 at 0.65 in
    // and level 3 at 0.725 in.
    auto x = [](int level) { return 0.5 + level * 0.075; };
    // Collects the heights of a level's horizontal connectors. They are 0.15 in long and drawn
    // from the row back to the level's vertical line, so level 1 goes from 0.725 in to 0.575 in.
    auto connectorAt = [&](int level) {
        std::vector<double> ys;
        for (const TreeLine &l : lines)
            if (std::abs(l.y1 - l.y2) < 1e-3 && std::abs(l.x1 - (x(level) + 0.15)) < 1e-3 && std::abs(l.x2 - x(level)) < 1e-3)
                ys.push_back(l.y1);
        return ys;
    };
    // Level 1: Main Floor, Main Roof, Front Elevation; level 2: Kitchen, Bedrooms; level 3: Master Bedroom.
    EXPECT_EQ(connectorAt(1).size(), 3u);
    EXPECT_EQ(connectorAt(2).size(), 2u);
    ASSERT_EQ(connectorAt(3).size(), 1u);
    // Kitchen, the first child of Main Floor: from its connector up to Main Floor's.
    const double mainFloor = connectorAt(1)[0], kitchen = connectorAt(2)[0];
    bool joined = false;
    // Looks for a vertical line at level 2 that starts at the kitchen's connector and ends at the
    // height of Main Floor's, which ties the first child to its group.
    for (const TreeLine &l : lines)
        joined = joined || (std::abs(l.x1 - x(2)) < 1e-3 && std::abs(l.x2 - x(2)) < 1e-3 &&
                            std::abs(l.y1 - kitchen) < 1e-3 && std::abs(l.y2 - mainFloor) < 1e-3);
    EXPECT_TRUE(joined);
}

// A tree over a page end: the vertical lines go on from the top of the rows of the
// continued page.
TEST_F(GroupSummaryTest2, VerticalLinesContinueOnTheNextPage)
{
    auto form = item(7, kDemoBuildingEstimateId);
    bool checked = false;
    // Leaves between 2.1 in and 1.5 in for the rows and stops at the first margin that puts the
    // break where it is needed: Main Floor on the first page and Main Roof on the second.
    for (double bottom = 8.4; bottom <= 9.0 && !checked; bottom += 0.05) {
        const QString text = run(*form, PrintGroupAreaSummary, bottom);
        if (lastStore.pageCount() < 2 || !text.contains(QLatin1String("ESTIMATE SUMMARY TOTALS (Continued)")))
            continue;
        const QStringList pages = text.split(QLatin1Char('\f'));
        // Only continue where a level-1 row follows on the next page with an earlier one before.
        if (!pages[1].contains(QLatin1String("Main Roof")) || pages[1].contains(QLatin1String("Main Floor")))
            continue;
        checked = true;
        EXPECT_TRUE(pages[1].contains(QLatin1String("AREA/GROUP DESCRIPTION")));
        // Starts very large, and is replaced by the baseline of Main Roof on the second page.
        double firstRow = 1e9;
        {
            const orv::report::Page &page = lastStore.pages[1];
            for (const orv::report::Command &c : page.drawing.commands)
                if (c.op == orv::report::Op::Text && page.drawing.texts[int(c.v[2])] == QLatin1String("Main Roof"))
                    firstRow = orv::report::toInches(c.v[1]);
        }
        bool carried = false;
        // The carried line is at level 1's position, more than 0.08 in long, and ends above the
        // Main Roof row but below 0.9 in, so it doesn't run up into the repeated headings.
        for (const TreeLine &l : treeLines())
            if (l.page == 1 && std::abs(l.x1 - 0.575) < 1e-3 && std::abs(l.x2 - 0.575) < 1e-3 &&
                l.y2 < l.y1 - 0.08 && l.y2 < firstRow - 0.05 && l.y2 > 0.9)
                carried = true;
        EXPECT_TRUE(carried) << "bottom " << bottom << "\n" << text.toStdString();
    }
    // Fails if no margin in the range gave the wanted break, since the checks inside the loop
    // would then have been skipped.
    EXPECT_TRUE(checked);
}

// A level outside 1..20 prints the row without tree lines; an area the totals do not know
// prints zero amounts.
TEST_F(GroupSummaryTest2, OddLevelsAndAreasWithoutTotals)
{
    auto form = item(7, kDemoBuildingEstimateId);
    // These changes come after the form was made, so the totals were worked out with the sample's
    // areas. The added Garage is therefore unknown to them and must print as zeros.
    setArea(kDemoKitchenArea, {{"Level", 25}});
    setArea(kDemoRoofArea, {{"Level", 0}});
    {
        orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
        areas.open();
        areas.append();
        areas.fieldByName(QStringLiteral("UniqueTransaction"))->setValue(9001);
        areas.fieldByName(QStringLiteral("EstimateID"))->setValue(kDemoBuildingEstimateId);
        areas.fieldByName(QStringLiteral("Level"))->setValue(1);
        areas.fieldByName(QStringLiteral("OrderID"))->setValue(999);
        areas.fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("Garage"));
        areas.post();
    }
    const QString text = run(*form, PrintGroupAreaSummary);
    EXPECT_EQ(lineOf(text, QStringLiteral("Garage")), QStringLiteral("Garage $0.00 $0.00 $0.00"));
    EXPECT_TRUE(text.contains(QLatin1String("Kitchen")));
    EXPECT_TRUE(text.contains(QLatin1String("Main Roof")));
    // The deepest level with a tree is 20, whose connector ends at 0.5 + 20 x 0.075 + 0.15 = 2.15
    // in. No tree line may reach further right.
    for (const TreeLine &l : treeLines())
        EXPECT_LT(std::max(l.x1, l.x2), 0.5 + 20 * 0.075 + 0.15 + 1e-3);
}

// The demonstration estimate printed through the print manager with the total page and
// every appendix checked: each appendix on its own page with its footer.
TEST_F(TradeReportTest, TheDemonstrationEstimateWithEveryAppendix)
{
    addAddon(2, QStringLiteral("Sandbags"), 80, 10, true);
    setEstimate({{"RemovalProtection", 80.0}});
    const QString text = printKind(2, [](TForm_EstimatePrint &e) {
        // Each box is enabled as well as checked, because the form may have disabled an option for
        // this estimate.
        for (QCheckBox *box : {e.CBTPage, e.CBAddons, e.CBRemprot, e.CBLessTrades, e.CBTrades, e.CBAST}) {
            box->setEnabled(true);
            box->setChecked(true);
        }
        e.RBDetailed->setChecked(true);
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
    });
    const QStringList pages = text.split(QLatin1Char('\f'));
    // Returns the first page with the given title. A missing title gives an empty string, so the
    // footer check on it fails.
    auto pageWith = [&](const char *title) {
        for (const QString &page : pages)
            if (page.contains(QLatin1String(title)))
                return page;
        return QString();
    };
    EXPECT_TRUE(pageWith("ESTIMATE TOTAL PAGE ITEMS").contains(QLatin1String("Total Page")));
    EXPECT_TRUE(pageWith("ESTIMATE ADDITIONAL ITEMS").contains(QLatin1String("Page: A.1")));
    EXPECT_TRUE(pageWith("NON-DEDUCTIBLE ITEM DESCRIPTION").contains(QLatin1String("Page: E.1")));
    EXPECT_TRUE(pageWith("TRADES NOT INCLUDED IN CONTRACTOR").contains(QLatin1String("Page: B.1")));
    EXPECT_TRUE(pageWith("DETAILED TRADE BREAKDOWN").contains(QLatin1String("Page: D.1")));
    EXPECT_TRUE(pageWith("ESTIMATE SUMMARY TOTALS").contains(QLatin1String("EST. Summary/")));
    // The appendices print in the order A, E, B, D, which isn't the order of their letters.
    expectInOrder(text, {"ESTIMATE TOTAL PAGE ITEMS", "ESTIMATE ADDITIONAL ITEMS", "NON-DEDUCTIBLE ITEMS",
                         "TRADES NOT INCLUDED IN CONTRACTOR", "DETAILED TRADE BREAKDOWN", "ESTIMATE SUMMARY TOTALS"});

    // An appendix with nothing to print leaves no empty page behind.
    clearTrades(claimDir);
    // Returns the option function for a given state. `on` is captured by value because the
    // returned lambda is used after this one has ended.
    auto lessTrades = [](bool on) {
        return [on](TForm_EstimatePrint &e) {
            e.CBMold->setChecked(false);
            e.CBNonmold->setChecked(false);
            e.CBLessTrades->setEnabled(true);
            e.CBLessTrades->setChecked(on);
        };
    };
    printKind(2, lessTrades(false));
    // Copied before the second run, which overwrites lastPageCount. With no excluded trades left,
    // checking the option must not add a page.
    const int without = lastPageCount;
    const QString with = printKind(2, lessTrades(true));
    EXPECT_EQ(lastPageCount, without);
    EXPECT_FALSE(with.contains(QLatin1String("TRADES NOT INCLUDED")));
}

// ---------------------------------------------------------------- sign-off

struct SignOffCase {
    const char *name;
    // The number stored as text in the SOff-Addr preference: 0 for the carrier, 1 for the
    // adjusting company and 2 for the adjuster.
    int role;
    const char *party;
};

class SignOffParty : public EstimateSectionsTest, public ::testing::WithParamInterface<SignOffCase> {};

TEST_P(SignOffParty, NamesThePartyOfTheChosenRole)
{
    const SignOffCase &c = GetParam();
    // Written before the section prints; TearDown deletes the key, so the choice doesn't reach the
    // next case.
    WriteUserPrefString(QStringLiteral("SOff-Addr"), QString::number(c.role));
    auto form = item(7, kDemoBuildingEstimateId);
    const QString text = runSection(*form, [&](ReportCanvas &r) { PrintSignOff(*form, r); });
    EXPECT_TRUE(text.contains(QLatin1String(c.party))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roles, SignOffParty,
                         ::testing::Values(SignOffCase{"Carrier", 0, "Sample Mutual Insurance (sample data)"},
                                           SignOffCase{"AdjustingCompany", 1, "Sample Adjusting Services"},
                                           SignOffCase{"Adjuster", 2, "Pat Example"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EstimateSectionsTest, SignOffTextsCaptionsAndAddress)
{
    auto form = item(7, kDemoBuildingEstimateId);
    // Nothing set: no shaded panel, no signature lines, the box still drawn.
    const QString empty = runSection(*form, [&](ReportCanvas &r) { PrintSignOff(*form, r); });
    EXPECT_FALSE(empty.contains(QLatin1String("Date")));
    // Shading is drawn with filled rectangles, so none may occur while all memos are empty.
    EXPECT_EQ(countOps(lastStore, orv::report::Op::FillRect), 0);

    WriteUserPrefString(QStringLiteral("SOff-Memo1"), QStringLiteral("I have inspected the loss."));
    // 300 characters without a blank offer no place to wrap, so the text has to be cut at the
    // column's edge.
    WriteUserPrefString(QStringLiteral("SOff-Memo3"), QString(300, QChar('x')));
    WriteUserPrefString(QStringLiteral("SOff-Line1"), QStringLiteral("Insured"));
    WriteUserPrefString(QStringLiteral("SOff-Line3"), QStringLiteral("Adjuster"));
    {
        orv::db::Table book(claimDir, QStringLiteral("LocalPB.db"));
        book.open();
        // No SOff-Addr is set at this point, and the address expected below comes from the record
        // flagged as Adjuster.
        ASSERT_TRUE(book.locate(QStringLiteral("Adjuster"), {true}));
        book.edit();
        // Of a street address with two lines only the first prints, which is why "Suite 4" must be
        // missing.
        book.fieldByName(QStringLiteral("Address 2"))->setValue(QStringLiteral("12 Main Street\nSuite 4"));
        book.fieldByName(QStringLiteral("City 2"))->setValue(QStringLiteral("Springfield"));
        book.fieldByName(QStringLiteral("State 2"))->setValue(QStringLiteral("IL"));
        book.fieldByName(QStringLiteral("Zip 2"))->setValue(QStringLiteral("62701"));
        book.fieldByName(QStringLiteral("Phone 1"))->setValue(QStringLiteral("(217) 555-0100"));
        book.post();
    }
    const QString text = runSection(*form, [&](ReportCanvas &r) { PrintSignOff(*form, r); });
    EXPECT_GT(countOps(lastStore, orv::report::Op::FillRect), 0);
    for (const char *expected : {"I have inspected the loss.", "Insured", "Adjuster", "Date", "12 Main Street",
                                 "Springfield, IL 62701", "(217) 555-0100"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    EXPECT_FALSE(text.contains(QLatin1String("Suite 4")));
    EXPECT_FALSE(text.contains(QString(300, QChar('x')))); // cut to its column
    // One "Date" for each signature line with a caption: Line1 and Line3 are set, Line2 isn't.
    EXPECT_EQ(text.count(QLatin1String("Date")), 2);

    // A phone book without the role: empty party lines and no message.
    WriteUserPrefString(QStringLiteral("SOff-Addr"), QStringLiteral("0"));
    {
        orv::db::Table book(claimDir, QStringLiteral("LocalPB.db"));
        book.open();
        ASSERT_TRUE(book.locate(QStringLiteral("Carrier"), {true}));
        book.deleteRecord();
    }
    // Drops messages from earlier steps, so the check below sees just what this print shows.
    messages->clear();
    const QString none = runSection(*form, [&](ReportCanvas &r) { PrintSignOff(*form, r); });
    EXPECT_FALSE(none.contains(QLatin1String("Sample Mutual")));
    EXPECT_TRUE(messages->shown().empty());
}

// ---------------------------------------------------------------- cover page

class CoverPageTest : public EstimateSectionsTest {
protected:
    // Takes pointers to the check box members, since the form doesn't exist yet when the caller
    // names them. The five sections are all unchecked first, so the cover has just the ones listed
    // whatever the form's defaults are.
    std::unique_ptr<TForm_EstimatePrint> cover(std::initializer_list<QCheckBox *TForm_EstimatePrint::*> on)
    {
        auto form = item(7, kDemoBuildingEstimateId);
        for (QCheckBox *TForm_EstimatePrint::*box :
             {&TForm_EstimatePrint::CBInfo, &TForm_EstimatePrint::CBVal, &TForm_EstimatePrint::CBRecap,
              &TForm_EstimatePrint::CBEnote, &TForm_EstimatePrint::CBVital})
            ((*form).*box)->setChecked(false);
        for (QCheckBox *TForm_EstimatePrint::*box : on)
            ((*form).*box)->setChecked(true);
        return form;
    }
    QString printCover(TForm_EstimatePrint &form)
    {
        // PrintCoverPage reads the current record of the shared table, so the cursor is set before
        // each run.
        EstimateTable->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId});
        return runSection(form, [&](ReportCanvas &r) { PrintCoverPage(form, r); });
    }
};

TEST_F(CoverPageTest, EachSectionAloneAndAllTogether)
{
    setEstimate({{"TypeOfRisk", QStringLiteral("Dwelling")}, {"Stories", 2.0}, {"VCost1", 95.5}, {"VSQFT1", 1800.0},
                 {"VRCV", 171900.0}, {"Notes", QStringLiteral("Roof and kitchen inspected.")}});
    const struct {
        QCheckBox *TForm_EstimatePrint::*box;
        const char *title, *row;
    } sections[] = {{&TForm_EstimatePrint::CBInfo, "BUILDING INFORMATION", "Type of Building:"},
                    {&TForm_EstimatePrint::CBVal, "BUILDING VALUATION", "Total Square Feet:"},
                    {&TForm_EstimatePrint::CBRecap, "ESTIMATE RECAP", "Estimate Grand Totals:"},
                    {&TForm_EstimatePrint::CBEnote, "ESTIMATE COMMENTS", "Roof and kitchen inspected."},
                    {&TForm_EstimatePrint::CBVital, "ESTIMATE VITALS", "Local Mod Table:"}};
    for (const auto &s : sections) {
        auto form = cover({s.box});
        const QString text = printCover(*form);
        EXPECT_TRUE(text.contains(QLatin1String("SAMPLE DWELLING REPAIRS")));
        // Checks each section against all five: its own title and row must print and those of the
        // other four must not. Comparing addresses works because both loops refer to elements of
        // the same array.
        for (const auto &other : sections) {
            EXPECT_EQ(text.contains(QLatin1String(other.title)), &other == &s) << s.title << " / " << other.title;
            EXPECT_EQ(text.contains(QLatin1String(other.row)), &other == &s) << s.title << " / " << other.row;
        }
        EXPECT_EQ(EstimatePageKind, 1);
    }
    auto all = cover({&TForm_EstimatePrint::CBInfo, &TForm_EstimatePrint::CBVal, &TForm_EstimatePrint::CBRecap,
                      &TForm_EstimatePrint::CBEnote, &TForm_EstimatePrint::CBVital});
    const QString text = printCover(*all);
    for (const auto &s : sections)
        EXPECT_TRUE(text.contains(QLatin1String(s.title)) && text.contains(QLatin1String(s.row))) << s.title;
    // A null field leaves no row; the age of the building is not set in the sample.
    EXPECT_FALSE(text.contains(QLatin1String("Building Age:")));
    EXPECT_TRUE(text.contains(QLatin1String("2.0")));
    // Without a diagram drawer the sketch is the dot grid: 20 rows of 30 dots.
    int dots = 0;
    // Every dot is a text of its own, so texts equal to "." are counted: 20 x 30 = 600.
    for (const orv::report::Page &page : lastStore.pages)
        for (const orv::report::Command &c : page.drawing.commands)
            dots += c.op == orv::report::Op::Text && page.drawing.texts[int(c.v[2])] == QLatin1String(".");
    EXPECT_EQ(dots, 600);
}

TEST_F(CoverPageTest, Valuations)
{
    auto form = cover({&TForm_EstimatePrint::CBVal});
    // None of the three costs is above zero, so the section is left out and printing also unchecks
    // its box on the form.
    setEstimate({{"VCost1", 0.0}, {"VCost2", -1.0}, {"VCost3", 0.0}});
    EXPECT_FALSE(printCover(*form).contains(QLatin1String("BUILDING VALUATION")));
    EXPECT_FALSE(form->CBVal->isChecked());

    // Needed because the print before this one had unchecked the box.
    form->CBVal->setChecked(true);
    setEstimate({{"VCost1", 95.5}, {"VCost2", 0.0}, {"VUser1", true}});
    QString text = printCover(*form);
    EXPECT_TRUE(text.contains(QLatin1String("95.500000")));
    EXPECT_TRUE(text.contains(QLatin1String("User")));
    EXPECT_FALSE(text.contains(QLatin1String("ZID Database")));

    // Now three costs are set, with a user value first and a database value second. The page then
    // reports multiple valuations and names both sources together.
    setEstimate({{"VCost2", 80.0}, {"VCost3", 70.0}, {"VUser2", false}});
    text = printCover(*form);
    EXPECT_TRUE(text.contains(QLatin1String("N/A - Multiple Valuations")));
    EXPECT_TRUE(text.contains(QLatin1String("ZID Database/User")));
}

TEST_F(CoverPageTest, CommentsFitIn10Or8PointsOrAreCutWithOneWarning)
{
    auto form = cover({&TForm_EstimatePrint::CBInfo, &TForm_EstimatePrint::CBRecap, &TForm_EstimatePrint::CBVital,
                       &TForm_EstimatePrint::CBEnote});
    // Numbers the lines so that the checks can tell which of them reached the page.
    auto notesOf = [](int lines) {
        QStringList list;
        for (int i = 1; i <= lines; ++i)
            list << QStringLiteral("Note line %1").arg(i);
        return list.join(QLatin1Char('\n'));
    };
    // Box: 10 in - (0.4 + 2.85 + 1.5 + 0.85) = 4.4 in, which takes about 24 lines of 10 points
    // and about 30 of 8 points.
    setEstimate({{"Notes", notesOf(27)}});
    messages->clear();
    QString text = printCover(*form);
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_TRUE(text.contains(QLatin1String("Note line 27")));

    setEstimate({{"Notes", notesOf(60)}});
    messages->clear();
    text = printCover(*form);
    // Exactly one message even though both sizes were too large for the notes.
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->texts().front().contains(QLatin1String("There are 60 note lines and ")));
    EXPECT_TRUE(text.contains(QLatin1String("Note line 1\n")) || text.contains(QLatin1String("Note line 1")));
    EXPECT_FALSE(text.contains(QLatin1String("Note line 60")));

    // Paper shorter than the other sections leaves no room for the comments: the box is left
    // out rather than drawn with a negative height over the sections below, and the
    // warning gives the notes' count.
    form->CBVal->setChecked(true);
    setEstimate({{"VCost1", 95.5}});
    std::vector<orv::report::Command> rects;
    auto tight = [&] {
        ReportCanvas report;
        // Only 6 in remain between the margins on this paper, less than the other four sections
        // leave free for comments.
        report.setPageSize(QSizeF(8.5, 7));
        report.setMargins(0.5, 0.5, 0.5, 0.5);
        report.onPrint = [&](ReportCanvas &r) {
            form->BuildTabSets(r);
            PrintCoverPage(*form, r);
        };
        report.execute();
        orv::report::PageStore store = report.takePageStore();
        for (const orv::report::Page &page : store.pages)
            for (const orv::report::Command &c : page.drawing.commands)
                if (c.op == orv::report::Op::Rect)
                    rects.push_back(c);
        return orv::report::pagesAsText(std::move(store));
    };
    messages->clear();
    text = tight();
    EXPECT_FALSE(text.contains(QLatin1String("Note line")));
    EXPECT_FALSE(text.contains(QLatin1String("ESTIMATE COMMENTS")));
    EXPECT_TRUE(text.contains(QLatin1String("ESTIMATE VITALS")));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->texts().front().contains(QLatin1String("There are 60 note lines and 0 lines available.")))
        << messages->texts().front().toStdString();
    // Every rectangle has a height, and each section's frame (page wide, taller than its
    // title bar) starts where the one above it ends or lower.
    ASSERT_FALSE(rects.empty());
    std::vector<std::pair<orv::report::Coord, orv::report::Coord>> frames;
    for (const orv::report::Command &c : rects) {
        EXPECT_GE(c.v[3], c.v[1]);
        // Picks out the frames by their width, 0.5 in to 8 in, and a height above 0.27 in, which
        // passes over the title bars.
        if (c.v[0] == 5000 && c.v[2] == 80000 && c.v[3] - c.v[1] > 2700)
            frames.emplace_back(c.v[1], c.v[3]);
    }
    ASSERT_EQ(frames.size(), 4u); // information, valuation, recap, vitals
    // Sorted by top edge, so each frame can be compared with the one directly above it. The 10
    // units allowed for overlap are 0.001 in.
    std::sort(frames.begin(), frames.end());
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i].first, frames[i - 1].second - 10) << i;
}

TEST_F(CoverPageTest, ASketchPrinterDrawsIntoTheSquareInsteadOfTheGrid)
{
    QRectF square;
    // The hook keeps references to this test's local variables and outlives the test unless it is
    // reset, so it is set back to null as soon as the page is printed. Returning true for sketch 1
    // tells the page that the square is drawn and the dot grid isn't needed.
    CoverSketchPrinter() = [&](ReportCanvas &, const QString &, int id, const QRectF &rect) {
        square = rect;
        return id == 1;
    };
    auto form = cover({&TForm_EstimatePrint::CBInfo});
    form->DiagramID = 1;
    QString text = printCover(*form);
    CoverSketchPrinter() = nullptr;
    EXPECT_FALSE(text.contains(QLatin1String(". . .")));
    // Half of 7.5 in less 0.2 is 3.55 in, more than the 2.39 in of free height: the square
    // is 2.39 in and moves right by half the difference.
    EXPECT_NEAR(square.width(), 2.39, 1e-9);
    // The left edge is 4.25 + 0.1 + 0.58 = 4.93 in, which centres the square in its half of the
    // page.
    EXPECT_NEAR(square.left(), 4.25 + 0.1 + (3.55 - 2.39) / 2, 1e-9);
}

TEST_F(EstimateSectionsTest, AllOptionsPrintedToPdfAndReadBack)
{
    addPicture(1, qtPicture("png"), QStringLiteral("Kitchen sink"), QStringLiteral("Water under the sink"));
    setArea(kDemoKitchenArea, {{"pic1", 1}, {"drawme", true}, {"FloorSQFT", 120.0}});
    setArea(kDemoMasterBedroomArea, {{"drawme", true}, {"pic2", 1}});
    setEstimate({{"TypeOfRisk", QStringLiteral("Dwelling")}, {"Notes", QStringLiteral("Inspected on site.")}});
    WriteUserPrefString(QStringLiteral("SOff-Line1"), QStringLiteral("Insured"));
    WriteUserPrefString(QStringLiteral("SOff-Line2"), QStringLiteral("Adjuster"));
    WriteUserPrefString(QStringLiteral("SOff-Memo1"), QStringLiteral("The repairs above were agreed on site."));
    // Goes through the print manager and a real PDF instead of a bare canvas, so the cover, body,
    // pictures, totals and sign-off are tested together. The manager owns the estimate form taken
    // from its list, so the pointer is valid as long as `manager` is.
    std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForKind(nullptr, 2));
    auto *estimate = static_cast<TForm_EstimatePrint *>(manager->PrintList().front());
    for (QCheckBox *box : {estimate->CBCover, estimate->CBInfo, estimate->CBRecap, estimate->CBEnote,
                           estimate->CBVital, estimate->CBMain, estimate->CBUOMs, estimate->CBAreaPics,
                           estimate->CBSOff, estimate->CBEst})
        box->setChecked(true);
    const QString text = printPdfText(*manager);
    ASSERT_FALSE(text.isEmpty());
    for (const char *expected :
         {"SAMPLE DWELLING REPAIRS", "BUILDING INFORMATION", "ESTIMATE RECAP", "Inspected on site.", "ESTIMATE VITALS",
          "Kitchen sink", "Water under the sink", "Floor SF:", "Repair Item Totals", "BUILDING FINAL TOTALS", "Insured",
          "Date"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
}

} // namespace
