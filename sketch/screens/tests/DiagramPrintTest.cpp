// The diagram print item on recorded pages.

#include "sketch/screens/DiagramPrint.h"

#include "calculators/Mtarea.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/Formatting.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/PageStore.h"
#include "platform/report/ReportCanvas.h"
#include "sketch/KRDraw.h"
#include "sketch/KRDrawStore.h"
#include "sketch/screens/Diag32.h"
#include "sketch/screens/tests/DiagramFixture.h"

#include <QCheckBox>
#include <QImage>

#include <gtest/gtest.h>

using namespace orv::sketch;
using orv::report::Op;
using orv::report::PageStore;
using orv::report::ReportCanvas;

namespace {

// One rectangle from (100, 100) to (200, 150) on a 1200-inch canvas.
QByteArray rectangleDrawing()
{
    // The size and units set here go into the text with the objects, and the stretch test works
    // out the printed position from the same 1200, so both must change together.
    TKRCanvasSettings settings;
    settings.VirtualSize = 1200;
    settings.UnitsPerDOT = 12;
    settings.ScaleMode = true;
    TKRObjectList list;
    auto o = TKRDrawObject::Create(otRect);
    o->SetPoints(100, 100, 200, 150);
    o->Visible = true;
    // The object has to be complete before this line, because the list takes ownership and o is
    // null afterwards.
    list.push_back(std::move(o));
    return DrawingToText(settings, list);
}

// Gives the tests an open diagram table and a graphics directory of their own. A test stores rows
// with addDiagram, runs the item through print and then looks at the recorded drawing commands
// instead of at paper.
class DiagramPrintTest : public DiagramFixture {
public:
    std::unique_ptr<orv::db::Table> diags;
    // GraphicsDir is shared by the whole program, so its old value is held here until TearDown
    // puts it back.
    QString savedGraphics;

    void SetUp() override
    {
        // The base set-up comes first, since the claim directory and the root used below belong to
        // it.
        DiagramFixture::SetUp();
        diags = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("DIAGS.DB"));
        diags->open();
        savedGraphics = GraphicsDir;
        GraphicsDir = root.file(QStringLiteral("GRAPHICS"));
        QDir().mkpath(GraphicsDir);
        // The bitmap is made here so that the arrow tests do not depend on graphics installed on
        // the machine. Its content does not matter to them, as they count image commands only.
        QImage arrow(8, 16, QImage::Format_RGB32);
        arrow.fill(Qt::black);
        arrow.save(GraphicsDir + QStringLiteral("/MTarrow.bmp"), "BMP");
    }
    void TearDown() override
    {
        GraphicsDir = savedGraphics;
        // The table goes before the base fixture takes down the data it was opened on.
        diags.reset();
        DiagramFixture::TearDown();
    }

    // An upgraded diagram row; `drawing` empty for a diagram without objects.
    void addDiagram(int id, const QByteArray &drawing, orv::test::RowValues values)
    {
        // Nothing is stored until post() at the end, so the caller's values can still replace the
        // ones set first.
        diags->append();
        diags->fieldByName("UniqueTransaction")->setValue(id);
        diags->fieldByName("Description")->setValue(QStringLiteral("Garage"));
        for (const char *f : {"PicX", "PicY", "Zoom"})
            diags->fieldByName(f)->setValue(1.0);
        diags->fieldByName("Scale")->setValue(kDiagramMarker);
        diags->fieldByName("Orientation")->setValue(QStringLiteral("No Clue"));
        // Without a drawing the blob field is left unset, which is different from writing an empty
        // value into it.
        if (!drawing.isEmpty())
            diags->fieldByName("DiagramBlob")->setValue(drawing);
        // These come last so that they win over the defaults: a Description of "Untitled Diagram"
        // replaces "Garage", and an Orientation of "North" replaces "No Clue".
        for (const auto &[name, value] : values)
            diags->fieldByName(name)->setValue(value);
        diags->post();
    }

    // One run of the item for diagram `id`.
    PageStore print(int id, bool stretch = false, TForm_DiagramPrint *keep = nullptr)
    {
        // A test that wants to look at the item after the run passes its own in keep; otherwise
        // this local one is used and discarded.
        TForm_DiagramPrint own;
        TForm_DiagramPrint &item = keep ? *keep : own;
        item.RecordID = id;
        item.CB_Stretch->setChecked(stretch);
        // The test's table is closed for the length of the run and opened again at the end, so a
        // test can add another row after printing, as the one with the empty first line does.
        diags->close();
        // BeginPrint and EndPrint enclose the whole run, while Print is called from inside
        // execute() through onPrint. The callback holds the item by reference, so the item must
        // outlive execute().
        item.BeginPrint();
        ReportCanvas report;
        report.setPageSize(QSizeF(8.5, 11));
        report.onPrint = [&item](ReportCanvas &r) { item.Print(r); };
        report.execute();
        item.EndPrint();
        diags->open();
        // The pages are handed out by value, because the canvas that recorded them ends with this
        // method.
        return report.takePageStore();
    }
};

// Collects the strings of one page, counted from 0, in the order they were drawn. A text command
// holds an index into the drawing's string table in v[2], not the string itself. The tests rely on
// the order when they find a label and read the value right after it.
QStringList texts(const PageStore &store, int page)
{
    QStringList out;
    const auto &d = store.pages.at(size_t(page)).drawing;
    for (const auto &c : d.commands)
        if (c.op == Op::Text)
            out << d.texts[c.v[2]];
    return out;
}

// Adds the comparison result itself, 1 for a command of the wanted kind and 0 for others.
int count(const PageStore &store, int page, Op op)
{
    int n = 0;
    for (const auto &c : store.pages.at(size_t(page)).drawing.commands)
        n += c.op == op;
    return n;
}

// Groups of three calculation lines: description, dimensions, area.
QString calc(const QList<std::pair<QString, QString>> &rows)
{
    // Two rows such as ("a", "1000") and ("b", "234") give the six lines Part 1, a, 1000, Part 2,
    // b, 234. No newline follows the last area, so an empty last area leaves the text ending in a
    // newline.
    QStringList lines;
    int i = 0;
    for (const auto &[dims, area] : rows)
        lines << QStringLiteral("Part %1").arg(++i) << dims << area;
    return lines.join(QLatin1Char('\n'));
}

// With no Calc text there is only the drawing page. The title is put in capitals with a space
// after each letter, so "Garage" becomes "G A R A G E " with a space at its end, and the
// comparison needs that last space.
TEST_F(DiagramPrintTest, AnEmptyDiagramPrintsTheDotFieldAndItsSpacedTitle)
{
    addDiagram(1001, {}, {});
    const PageStore store = print(1001);
    ASSERT_EQ(store.pageCount(), 1);
    const QStringList t = texts(store, 0);
    EXPECT_EQ(t.count(QStringLiteral(".")), 2500);
    EXPECT_TRUE(t.contains(QStringLiteral("G A R A G E "))) << t.mid(0, 8).join('|').toStdString();
    // No orientation: no arrow.
    EXPECT_EQ(count(store, 0, Op::Image), 0);
    // The filter looks for a part of the string, so whatever follows the slash may change without
    // breaking this test.
    EXPECT_EQ(t.filter(QStringLiteral("Zeduzeza VEV/")).size(), 1);
}

// The one complete calculation group is there to bring out a second page, so that the missing
// title is checked on the drawing page and the calculation page alike.
TEST_F(DiagramPrintTest, AnUntitledDiagramHasNoTitleOnAnyPage)
{
    addDiagram(1001, rectangleDrawing(),
               {{"Description", QStringLiteral("Untitled Diagram")}, {"Calc", calc({{"10 x 12", "120"}})}});
    const PageStore store = print(1001);
    ASSERT_EQ(store.pageCount(), 2);
    // "Untitled Diagram" spaced out as a title would begin with "U N T".
    for (int p = 0; p < 2; ++p)
        for (const QString &text : texts(store, p))
            EXPECT_FALSE(text.startsWith(QStringLiteral("U N T"))) << p;
    EXPECT_TRUE(texts(store, 1).contains(QStringLiteral("A R E A   C A L C U L A T I O N S")));
    EXPECT_EQ(texts(store, 0).count(QStringLiteral(".")), 0); // a drawing, not the dot field
}

// The areas 1000 and 234 add up to 1234, which is 12.34 squares of 100. Ten percent waste makes
// 13.574, printed as 13.57. This pair of FontColor and FontSize gives no rounding row, whereas the
// pair in the waste cases does.
TEST_F(DiagramPrintTest, RoofSquaresRowsOfTheWorkedExample)
{
    addDiagram(1001, rectangleDrawing(),
               {{"Calc", calc({{"a", "1000"}, {"b", "234"}})},
                {"Fl/Sq", true},
                {"Waste", 10.0},
                {"FontColor", QStringLiteral("2")},
                {"FontSize", QStringLiteral("0")}});
    // Page 0 holds the drawing, so the calculations are on page 1.
    const QStringList t = texts(print(1001), 1);
    const qsizetype at = t.indexOf(QStringLiteral("Computed Area"));
    // A label that is not found gives -1, and the slice below would then start in the wrong place,
    // so the test stops here.
    ASSERT_GE(at, 0);
    EXPECT_EQ(t.mid(at, 8), (QStringList{"Computed Area", "1234.00", "Computed Squares", "12.34", "Waste %", "10",
                                         "Effective Squares", "13.57"}))
        << t.mid(at).join('|').toStdString();
    EXPECT_EQ(t.last(), QStringLiteral("Calculations")); // no rounding row before the footer
}

// The waste percentage as stored in the row, as it is printed, and the squares that result from
// the printed figure. For 2.5 shown as 2, the 10 squares of a 1000 area become 10 x 1.02 = 10.2.
struct WasteCase {
    double waste;
    QString shown;
    double effective;
};

class DiagramPrintWaste : public DiagramPrintTest, public ::testing::WithParamInterface<WasteCase> {};

// Counting from the "Waste %" label, the texts are its value at +1, a label at +2, the effective
// squares at +3, and the rounding label and its value at +4 and +5. A row added between them would
// shift these offsets.
TEST_P(DiagramPrintWaste, IsRoundedHalfToEvenButTheRoundingRowGetsItUnrounded)
{
    const WasteCase &c = GetParam();
    addDiagram(1001, rectangleDrawing(),
               {{"Calc", calc({{"a", "1000"}})},
                {"Fl/Sq", true},
                {"Waste", c.waste},
                {"FontColor", QStringLiteral("1")},
                {"FontSize", QStringLiteral("2")}});
    const QStringList t = texts(print(1001), 1);
    const qsizetype at = t.indexOf(QStringLiteral("Waste %"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(t.value(at + 1), c.shown);
    EXPECT_EQ(t.value(at + 3), FloatToText(0, 2, c.effective));
    EXPECT_EQ(t.value(at + 4), QStringLiteral("Squares Rounded Up To Nearest 1/2 Bundle"));
    // The expected figure comes from the calculator itself, called with the row's FontSize, its
    // FontColor and the unrounded waste. So this line settles which waste is passed on, 2.5 and
    // not 2, and leaves the rounding rule to the calculator.
    EXPECT_EQ(t.value(at + 5),
              FloatToText(0, 2, ApplyShapeWasteAndRounding(QStringLiteral("2"), QStringLiteral("1"), 1000, c.waste)));
}

// Both values lie halfway but go different ways, 2.5 down to 2 and 3.5 up to 4. Rounding halves up
// would fail the first case, and rounding them down would fail the second.
INSTANTIATE_TEST_SUITE_P(Cases, DiagramPrintWaste,
                         ::testing::Values(WasteCase{2.5, QStringLiteral("2"), 10.2},
                                           WasteCase{3.5, QStringLiteral("4"), 10.4}));

TEST_F(DiagramPrintTest, ThreeLinesWithAnEmptyFirstLinePrintNoCalculationPage)
{
    // The text splits into three lines, but the description line is empty, so only the drawing
    // page comes out. The second diagram has the same lines with "Den" in front and gets its
    // calculation page.
    addDiagram(1001, rectangleDrawing(), {{"Calc", QStringLiteral("\n10 x 12\n120")}});
    EXPECT_EQ(print(1001).pageCount(), 1);
    addDiagram(1002, rectangleDrawing(), {{"Calc", QStringLiteral("Den\n10 x 12\n120")}, {"Fl/Sq", false}});
    const PageStore store = print(1002);
    ASSERT_EQ(store.pageCount(), 2);
    const QStringList t = texts(store, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("Calculations")));
    // With Fl/Sq off, the result is labelled as an area instead of as squares.
    EXPECT_TRUE(t.contains(QStringLiteral("Effective Area"))) << t.join("|").toStdString();
}

TEST_F(DiagramPrintTest, FootersOfSeveralCalculationPagesAreNumbered)
{
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < 100; ++i)
        rows.append({QStringLiteral("10 x 10"), QStringLiteral("100")});
    addDiagram(1001, rectangleDrawing(), {{"Calc", calc(rows)}});
    const PageStore store = print(1001);
    // A hundred groups have to spill over at least three calculation pages besides the drawing.
    // The exact number per page is left open, so a change of row height does not break the test.
    ASSERT_GE(store.pageCount(), 4);
    const int calcPages = store.pageCount() - 1;
    // The drawing is page 0, so the footer number equals the page index. A single calculation page
    // has the plain footer "Calculations" instead, as the roof squares test expects.
    for (int p = 1; p <= calcPages; ++p)
        EXPECT_TRUE(texts(store, p).contains(QStringLiteral("Calculations-%1").arg(p))) << p;
    // 100 rows of 100 add up to 10000, and the total must stand on the last page.
    EXPECT_TRUE(texts(store, calcPages).contains(QStringLiteral("10000.00")));
}

TEST_F(DiagramPrintTest, AnAreaThatIsNotANumberPrintsAsItStandsAndAddsNothing)
{
    // Only the first area counts, so the sum is 100.5, printed with two decimals as 100.50. The
    // empty area of the third group adds nothing either.
    addDiagram(1001, rectangleDrawing(), {{"Calc", calc({{"a", "100.5"}, {"b", "about ten"}, {"c", ""}})}});
    const QStringList t = texts(print(1001), 1);
    EXPECT_TRUE(t.contains(QStringLiteral("about ten")));
    const qsizetype at = t.indexOf(QStringLiteral("Computed Area"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(t.value(at + 1), QStringLiteral("100.50"));
}

TEST_F(DiagramPrintTest, TheArrowPrintsOnlyWithAnOrientation)
{
    // The default "No Clue" is replaced by a real heading here; the empty diagram test covers the
    // other side, where no image is drawn.
    addDiagram(1001, rectangleDrawing(), {{"Orientation", QStringLiteral("North")}});
    const PageStore store = print(1001);
    EXPECT_EQ(count(store, 0, Op::Image), 1);
    EXPECT_TRUE(texts(store, 0).contains(QStringLiteral("North")));
}

TEST_F(DiagramPrintTest, StretchOffPrintsTheWholeCanvasAndTheDrawingsOptionIsRestored)
{
    addDiagram(1001, rectangleDrawing(), {});
    TForm_DiagramPrint item;
    // Read before the run and compared after it, so the item may change the option while it prints
    // but has to put it back.
    const bool before = item.KRDraw1->StretchPrinting();
    const PageStore store = print(1001, false, &item);
    // The rectangle from 100 to 200 inches of a 1200-inch canvas, in a frame of 7 inches.
    bool found = false;
    // The frame starts 0.75 inch from the left and scales by 7/1200, so the sides belong at about
    // 1.333 and 1.917 inches. Only the left and right sides, v[0] and v[2], are compared, and the
    // tolerance takes up the rounding of the stored units.
    for (const auto &c : store.pages[0].drawing.commands)
        if (c.op == Op::Rect && std::abs(orv::report::toInches(c.v[0]) - (0.75 + 100 * 7.0 / 1200)) < 1e-3 &&
            std::abs(orv::report::toInches(c.v[2]) - (0.75 + 200 * 7.0 / 1200)) < 1e-3)
            found = true;
    EXPECT_TRUE(found) << orv::report::textDump(store).left(3000).toStdString();
    EXPECT_EQ(item.KRDraw1->StretchPrinting(), before);
}

TEST_F(DiagramPrintTest, AMissingRowPrintsNothingAndTheRunGoesOn)
{
    // No row was added, so this number cannot be found. Either no page or one blank page is
    // accepted, but a message to the user is not.
    const PageStore store = print(4242);
    EXPECT_LE(store.pageCount(), 1);
    if (store.pageCount() == 1) {
        EXPECT_TRUE(store.pages[0].drawing.isEmpty());
    }
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(DiagramPrintTest, TheStretchOptionIsKeptInTheOptionsText)
{
    TForm_DiagramPrint item;
    item.CB_Stretch->setChecked(true);
    // Through a BLOB field of a scratch row.
    addDiagram(1001, {}, {});
    // The row must be current and in edit state before its blob can be written. The diagram field
    // only serves as a carrier for the options text.
    ASSERT_TRUE(diags->findKey({1001}));
    diags->edit();
    orv::db::Field &blob = *diags->fieldByName("DiagramBlob");
    item.SaveOptions(blob);
    EXPECT_TRUE(blob.asBytes().contains("CB_Stretch=TRUE"));
    TForm_DiagramPrint other;
    other.LoadOptions(blob);
    EXPECT_TRUE(other.CB_Stretch->isChecked());
    // The box was ticked by the load before, so finding it clear afterwards shows that an empty
    // text resets the option and does not just leave it alone.
    blob.setAsBytes(QByteArray());
    other.LoadOptions(blob);
    EXPECT_FALSE(other.CB_Stretch->isChecked());
    // The edit is dropped, so the stored row keeps its empty diagram.
    diags->cancel();
}

TEST_F(DiagramPrintTest, TheCoverPageSketchDrawsTheDiagramIntoItsSquare)
{
    addDiagram(1001, rectangleDrawing(), {});
    addDiagram(1002, {}, {});
    ReportCanvas report;
    report.setPageSize(QSizeF(8.5, 11));
    // Each flag starts as the opposite of what is expected, so the test also fails if the print
    // callback is not called.
    bool drawn = false, empty = true, missing = true;
    report.onPrint = [&](ReportCanvas &r) {
        // The return value tells whether something was drawn: true for a row with objects, false
        // for a row without a drawing and for a number that has no row.
        drawn = PrintDiagramSketch(r, claimDir, 1001, QRectF(1, 2, 4, 4));
        empty = PrintDiagramSketch(r, claimDir, 1002, QRectF(1, 2, 4, 4));
        missing = PrintDiagramSketch(r, claimDir, 9999, QRectF(1, 2, 4, 4));
    };
    report.execute();
    EXPECT_TRUE(drawn) << rec->texts().join("|").toStdString();
    EXPECT_FALSE(empty);
    EXPECT_FALSE(missing);
    EXPECT_GE(count(report.pageStore(), 0, Op::Rect), 1);
}

} // namespace
