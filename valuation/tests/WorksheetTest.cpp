/*
 * Checks the appraisal worksheets and the dialog that selects them by printing into memory and
 * reading the recorded drawing commands back. A fixture writes a small cost-data year into a
 * temporary folder, closes its tables, and then prints one category and type at a time into a page
 * store. Small helpers turn the stored commands into texts with positions in inches, so the tests
 * can compare wording, page numbers and layout. The dialog tests derive from the same fixture,
 * divert the report's setup and preview steps, and drive the buttons from inside a replaced modal
 * loop. Table data must be committed and released before anything is printed, because the tables
 * are held exclusively while being written.
 */
#include "valuation/TSSelect.h"
#include "valuation/TicPrint.h"

#include "controls/ModalRunner.h"
#include "controls/VZTabSet.h"
#include "foundation/WorkstationSettings.h"
#include "foundation/tests/ClaimFixture.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "platform/report/PageStore.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "platform/testsupport/TestSupport.h"
#include "printing/Mtprtq.h"
#include "valuation/CostDataTables.h"
#include "valuation/DemoValuation.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using orv::report::Op;
using orv::report::PageStore;
using orv::report::toInches;

// One drawn string with its position; y grows down the page, so a larger y is lower on the sheet.
struct Placed {
    double x, y; // left and baseline, inches
    QString text;
};

// Keeps the order in which the texts were drawn. In a text command v[0] and v[1] are the position
// and v[2] is an index into the drawing's own string list, so the string has to be looked up in
// the same drawing. The page is 0-based and must exist; it is not checked here.
std::vector<Placed> textsOn(const PageStore &store, int page)
{
    std::vector<Placed> out;
    const orv::report::Drawing &d = store.pages[size_t(page)].drawing;
    for (const orv::report::Command &c : d.commands)
        if (c.op == Op::Text)
            out.push_back({toInches(c.v[0]), toInches(c.v[1]), d.texts[int(c.v[2])]});
    return out;
}

// Compares whole strings, so "Shed item 1" does not match "Shed item 10". The first match in
// drawing order wins, and nullptr means the text is not on the page. The result points into the
// vector passed in and is valid only as long as that vector.
const Placed *findText(const std::vector<Placed> &texts, const QString &text)
{
    for (const Placed &t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

// The page (0-based) that holds a text drawn exactly as `text`; -1 when none.
int pageOf(const PageStore &store, const QString &text)
{
    for (int p = 0; p < store.pageCount(); ++p)
        if (findText(textsOn(store, p), text))
            return p;
    return -1;
}

// Page ranges are written 1-based while the tests count pages from 0, hence the added one: page 3
// here asks for range "4". Used where a test looks for part of a line, since findText needs the
// entire string.
QString pageText(const PageStore &store, int page)
{
    return orv::report::pagesAsText(store, orv::report::PageRange(QString::number(page + 1)));
}

// Shared set-up for the printing and the dialog tests. Every test gets its own temporary root,
// settings file and cost-data year, so a test may add rows or change a setting without affecting
// the next.
class WorksheetTest : public ::testing::Test {
public:
    orv::test::TempDir dir;
    QString root;
    QString year;
    orv::ScopedMessageRecorder rec;

    // The order matters: the data root and settings file are redirected into the temporary folder
    // first, then the tables are created, because table() opens tables by name and expects them to
    // exist. The final written() releases them so that the code under test can read them.
    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        QDir().mkpath(root);
        orv::test::pointDataRootAt(root);
        SetWorkstationSettingsFile(dir.file(QStringLiteral("Workstation.ini")));
        year = root + QStringLiteral("/2027V2A");
        QDir().mkpath(year);
        for (const char *name : {"STRUCCAT.DB", "STRUTYPE.DB", "STRUCLAS.DB", "STCOSTR1.DB", "STQLDESC.DB",
                                 "STCOMPHD.DB", "STRUCOMP.DB", "STRUQUAL.DB", "STABTYPE.DB", "STABGRP.DB",
                                 "STABITM.DB", "STABMITM.DB"})
            MakeCostDataTable(year, QLatin1String(name));
        writeFixtureYear();
        written();
    }
    // Runs before the members are destroyed, so neither the settings path nor the data root still
    // refers to the temporary folder when dir goes away.
    void TearDown() override
    {
        SetWorkstationSettingsFile(QString());
        orv::test::pointDataRootAt(QString());
    }

    // The year's tables stay open, held alone, while the fixture writes them.
    std::map<QString, std::unique_ptr<orv::db::Table>> writing;
    // Opens a table on first use and hands out the same open one afterwards, so all rows for it
    // join one batch. The reference stays good while other tables are added, since the map owns
    // each table through a pointer, but it ends with the next written().
    orv::db::Table &table(const char *name)
    {
        auto &t = writing[QLatin1String(name)];
        if (!t) {
            t = std::make_unique<orv::db::Table>(year, QLatin1String(name));
            t->setExclusive(true);
            t->open();
            t->beginBatch();
        }
        return *t;
    }
    // Commits every open batch, then closes the tables by destroying them. Call it after the last
    // add() and before printing or opening the dialog; a later add() simply opens its table again
    // and needs another written().
    void written()
    {
        for (auto &[name, t] : writing)
            t->commitBatch();
        writing.clear();
    }
    void add(const char *name, orv::test::RowValues values) { orv::test::addRow(table(name), values); }
    // Adds a type with its classes numbered from 1 in list order. Only class 1 at quality level 1
    // gets a cost row, and that row carries the per-unit flag, which decides whether the first
    // page asks for the average unit area and the number of units.
    void addType(int cat, int type, int order, const QString &name, const QStringList &classes, bool perUnit = false)
    {
        add("STRUTYPE.DB", {{"CategoryIndex", cat}, {"TypeIndex", type}, {"Order", order}, {"Description", name}});
        for (int c = 0; c < classes.size(); ++c)
            add("STRUCLAS.DB",
                {{"CategoryIndex", cat}, {"TypeIndex", type}, {"ClassIndex", c + 1}, {"Description", classes[c]}});
        add("STCOSTR1.DB", {{"Category", cat}, {"Type", type}, {"Class", 1}, {"QualityLevel", 1}, {"AreaIsPerUnit", perUnit}});
    }
    // Adds a group and ties it to one type. Group rows and item rows carry no category or type, so
    // a group number must be unique over the whole year: reusing 4 for another type would mix its
    // items with those of Sheds. Kind 1 puts the group under the construction additions, kind 2
    // under the built-in systems. The group number also serves as its sort order.
    void addGroup(int cat, int type, int group, int kind, const QString &name, const QStringList &items,
                  const QStringList &extended = {})
    {
        add("STABGRP.DB", {{"GroupIndex", group}, {"Order", group}, {"Description", name}});
        add("STABTYPE.DB", {{"Category", cat}, {"Type", type}, {"GroupIndex", group}, {"AddonBuiltinType", kind}});
        // Standard and extended items live in separate tables with the same columns and both
        // number from 1, so the two lists of a group overlap in index. When a group has extended
        // items, the worksheet lists those in place of the standard ones.
        orv::db::Table &standard = table("STABITM.DB"), &more = table("STABMITM.DB");
        for (int i = 0; i < items.size(); ++i)
            orv::test::addRow(standard, {{"GroupIndex", group}, {"ItemIndex", i + 1}, {"Order", i + 1}, {"Description", items[i]}});
        for (int i = 0; i < extended.size(); ++i)
            orv::test::addRow(more, {{"GroupIndex", group}, {"ItemIndex", i + 1}, {"Order", i + 1}, {"Description", extended[i]}});
    }
    // Gives "stem 1" to "stem count", so numbered("Timber", 10) ends with "Timber 10". The unique
    // endings let a test find the first and last item and count the ones between.
    static QStringList numbered(const QString &stem, int count)
    {
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << stem + QLatin1Char(' ') + QString::number(i);
        return out;
    }

    // Each type is shaped to reach one layout rule, and the tests rely on the exact item counts
    // and text lengths. Changing a count can move a page break and with it the page totals
    // expected further down, including the sum for printing everything.
    void writeFixtureYear()
    {
        add("STRUCCAT.DB", {{"CategoryIndex", 1}, {"Order", 1}, {"Description", QStringLiteral("Farm")}});
        add("STRUCCAT.DB", {{"CategoryIndex", 2}, {"Order", 2}, {"Description", QStringLiteral("Town")}});
        // Farm 1: ten classes, a plural name, a quality with "&", a component grid with one tall
        // row, a group with extended items and a short built-ins section.
        addType(1, 1, 1, QStringLiteral("Cottages"), numbered(QStringLiteral("Timber"), 10));
        // All three qualities belong to class 1; the middle one holds an "&" and must be left out
        // of the printed list.
        for (const auto &[q, text] : {std::pair{1, "Low"}, std::pair{2, "Mid & High"}, std::pair{3, "Premium"}})
            add("STQLDESC.DB", {{"Category", 1}, {"Type", 1}, {"ClassIndex", 1}, {"QualityIndex", q}, {"Description", QLatin1String(text)}});
        // A quality of class 2, present only to show that the first page takes its qualities from
        // the first class.
        add("STQLDESC.DB", {{"Category", 1}, {"Type", 1}, {"ClassIndex", 2}, {"QualityIndex", 1}, {"Description", QStringLiteral("Other class")}});
        for (int q = 1; q <= 3; ++q)
            add("STCOMPHD.DB", {{"Category", 1}, {"Type", 1}, {"QualityIndex", q}, {"Description", QStringLiteral("Grade %1").arg(q)}});
        // Long enough to wrap over several lines in one grid cell. It is used for component 2 at
        // quality 2 only, so a single row, Walls, grows while Roof, Floors and Doors keep one
        // line.
        const QString tall = QStringLiteral("Stud walls with sheathing, house wrap, insulation batts, vapour barrier, "
                                            "drywall taped and painted on both faces with trim at every opening");
        for (const auto &[c, name] : {std::pair{1, "Roof"}, std::pair{2, "Walls"}, std::pair{3, "Floors"}, std::pair{4, "Doors"}}) {
            add("STRUCOMP.DB", {{"Category", 1}, {"Type", 1}, {"ComponentIndex", c}, {"Description", QLatin1String(name)}});
            for (int q = 1; q <= 3; ++q)
                add("STRUQUAL.DB", {{"Category", 1}, {"Type", 1}, {"ComponentIndex", c}, {"QualityIndex", q},
                                    {"Description", c == 2 && q == 2 ? tall : QStringLiteral("%1 grade %2").arg(QLatin1String(name)).arg(q)}});
        }
        addGroup(1, 1, 1, 1, QStringLiteral("Decks"), {QStringLiteral("Cedar deck")});
        // The only group with both kinds of items. Decks has standard items alone, so the two
        // together cover both ways of choosing the list.
        addGroup(1, 1, 2, 1, QStringLiteral("Porches"), {QStringLiteral("Plain porch standard")},
                 {QStringLiteral("Screened porch extended"), QStringLiteral("Glazed porch extended")});
        addGroup(1, 1, 3, 2, QStringLiteral("Heating"), {QStringLiteral("Wood stove")});

        // Farm 2: three classes, priced per unit, one group of 80 items that runs over a page.
        addType(1, 2, 2, QStringLiteral("Barn"), {QStringLiteral("Pole"), QStringLiteral("Frame"), QStringLiteral("Steel")}, true);
        addGroup(1, 2, 4, 1, QStringLiteral("Sheds"), numbered(QStringLiteral("Shed item"), 80));
        addGroup(1, 2, 5, 2, QStringLiteral("Lighting"), {QStringLiteral("Barn lights")});

        // Farm 3: additions that end below 7 inches on their page.
        addType(1, 3, 3, QStringLiteral("Silo"), {QStringLiteral("Concrete")});
        addGroup(1, 3, 6, 1, QStringLiteral("Hoppers"), numbered(QStringLiteral("Hopper item"), 48));
        // Gives the type a built-ins section, so there is a heading whose page can be checked
        // after the long additions.
        addGroup(1, 3, 7, 2, QStringLiteral("Augers"), {QStringLiteral("Auger drive")});

        // Farm 4: an item taller than an empty page between two ordinary ones.
        addType(1, 4, 4, QStringLiteral("Tower"), {QStringLiteral("Lattice")});
        // The middle item is 120 lines of "L"; trimmed() drops the last line break so that no
        // empty line follows. The short items on either side show that printing breaks before it
        // and carries on after it.
        addGroup(1, 4, 8, 1, QStringLiteral("Masts"),
                 {QStringLiteral("Before the long one"), QStringLiteral("L\n").repeated(120).trimmed(),
                  QStringLiteral("After the long one")});

        // Farm 5: a name too long for the title line at 12 points.
        addType(1, 5, 5, QStringLiteral("Agricultural Storage and Processing Structure with Attached Equipment and Livestock Buildings"), {QStringLiteral("Plain")});

        // Town: three plain types.
        addType(2, 1, 1, QStringLiteral("Shop"), {QStringLiteral("Retail")});
        addType(2, 2, 2, QStringLiteral("Office"), {QStringLiteral("Low rise")});
        addType(2, 3, 3, QStringLiteral("Depot"), {QStringLiteral("Yard")});
    }

    // Runs the report on a letter-size canvas without a printer or dialog. The page size and the
    // callback are set before execute(), which calls the body; the finished pages are then taken
    // out of the canvas, so the result outlives it.
    PageStore print(const std::function<void(orv::report::ReportCanvas &)> &body)
    {
        orv::report::ReportCanvas report;
        report.setPageSize(QSizeF(8.5, 11));
        report.onPrint = body;
        report.execute();
        return report.takePageStore();
    }
    // Prints the set of a single type. The folder is a parameter because the demonstration year
    // lies beside the fixture's own year under the same root.
    PageStore printSet(const QString &folder, int cat, int type)
    {
        return print([&](orv::report::ReportCanvas &r) {
            TTicPrintForm::PrintWorksheets(cat, type, folder, WorksheetMetafile{}, r);
        });
    }
};

TEST_F(WorksheetTest, DemonstrationYearPrintsTheFourPagesOfASet)
{
    // Writes a second year, 2026V2A, under the root. The fixture's 2027V2A is left alone, so this
    // test passes the other folder to printSet.
    WriteDemoValuationYear(root);
    const PageStore pages = printSet(root + QStringLiteral("/2026V2A"), 1, 1);
    ASSERT_EQ(pages.pageCount(), 4);
    const QString title = QStringLiteral("Residential Structures - One Story");
    const QString p1 = pageText(pages, 0), p2 = pageText(pages, 1), p3 = pageText(pages, 2), p4 = pageText(pages, 3);
    EXPECT_TRUE(p1.contains(title)) << p1.toStdString();
    EXPECT_TRUE(p1.contains(QStringLiteral("1.  Select Type of One Story:  (Pick One)")));
    EXPECT_TRUE(p1.contains(QStringLiteral("GENERAL INFORMATION")));
    EXPECT_TRUE(p1.contains(QStringLiteral("A.  Total Area:")));
    // One Story is not priced per unit, so the line for the number of units must be absent; the
    // per-unit type below shows the opposite case.
    EXPECT_FALSE(p1.contains(QStringLiteral("D.  # of Units:")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Page 1 of ") + title));
    EXPECT_TRUE(p1.contains(WorksheetNoticeLine()));
    EXPECT_TRUE(p2.contains(QStringLiteral("BUILING COMPONENT INFORMATION")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Building")) && p2.contains(QStringLiteral("Component")));
    EXPECT_TRUE(p3.contains(QStringLiteral("CONSTRUCTION ADDITIONS INFORMATION")));
    EXPECT_TRUE(p3.contains(QStringLiteral("Wood deck")));
    EXPECT_TRUE(p3.contains(QStringLiteral("BUILDING BUILT-IN SYSTEMS INFORMATION")));
    EXPECT_TRUE(p3.contains(QStringLiteral("Masonry fireplace")));
    EXPECT_TRUE(p4.contains(QStringLiteral("ADDITIONAL APPRAISAL NOTES")));
    EXPECT_TRUE(p4.contains(QStringLiteral("Direction/Orientation")));
    EXPECT_TRUE(p4.contains(QStringLiteral("Page 4 of ") + title));

    // The per-unit type of the demonstration year asks for the unit area and the units.
    const PageStore perUnit = printSet(root + QStringLiteral("/2026V2A"), 2, 1);
    const QString unitPage = pageText(perUnit, 0);
    EXPECT_TRUE(unitPage.contains(QStringLiteral("A.  Avg. Unit Area:")));
    EXPECT_TRUE(unitPage.contains(QStringLiteral("D.  # of Units:")));
    // A missing type prints nothing.
    EXPECT_EQ(printSet(root + QStringLiteral("/2026V2A"), 1, 99).pageCount(), 1);
}

TEST_F(WorksheetTest, FirstPageListsClassesQualitiesAndTheSingularTypeName)
{
    const PageStore pages = printSet(year, 1, 1);
    const auto texts = textsOn(pages, 0);
    // The left margin and the content width in inches. With two columns the class names start at
    // 0.75 + 0.3 = 1.05 and 0.75 + 3.5 + 0.3 = 4.55.
    const double L = 0.75, W = 7.0;
    EXPECT_TRUE(findText(texts, QStringLiteral("1.  Select Type of Cottage:  (Pick One)")));
    EXPECT_TRUE(findText(texts, QStringLiteral("Farm Structures - Cottages")));
    // Ten classes: two columns of five.
    for (int i = 1; i <= 10; ++i) {
        const Placed *c = findText(texts, QStringLiteral("Timber %1").arg(i));
        ASSERT_TRUE(c) << i;
        EXPECT_NEAR(c->x, i <= 5 ? L + 0.3 : L + W / 2 + 0.3, 0.02) << i;
    }
    // The second column starts again at the top: class 6 shares its baseline with class 1.
    EXPECT_NEAR(findText(texts, QStringLiteral("Timber 6"))->y, findText(texts, QStringLiteral("Timber 1"))->y, 0.011);
    // The first class's qualities without the one holding "&"; no other class's.
    EXPECT_TRUE(findText(texts, QStringLiteral("Class Low Quality")));
    EXPECT_TRUE(findText(texts, QStringLiteral("Class Premium Quality")));
    EXPECT_FALSE(findText(texts, QStringLiteral("Class Mid & High Quality")));
    EXPECT_FALSE(findText(texts, QStringLiteral("Class Other class Quality")));
    // In the table the omitted quality lies between these two. A blank line kept in its place
    // would push them further apart than 0.21875 inch.
    EXPECT_NEAR(findText(texts, QStringLiteral("Class Premium Quality"))->y - findText(texts, QStringLiteral("Class Low Quality"))->y,
                0.21875, 0.011);
    // The trademark sign follows the product word of the heading.
    const Placed *sign = findText(texts, QString(QChar(0x00AE)));
    ASSERT_TRUE(sign);
    EXPECT_GT(sign->x, L + 1);

    // A title wider than the line is printed smaller until it fits.
    const auto longTitle = textsOn(printSet(year, 1, 5), 0);
    const QString title = QStringLiteral("Farm Structures - Agricultural Storage and Processing Structure with Attached Equipment and Livestock Buildings");
    ASSERT_TRUE(findText(longTitle, title));
    const orv::report::Drawing &first = printSet(year, 1, 5).pages[0].drawing;
    for (const orv::report::Command &c : first.commands)
        if (c.op == Op::Text && first.texts[int(c.v[2])] == title) {
            EXPECT_LE(toInches(c.v[3]), W);
            EXPECT_GT(toInches(c.v[3]), W - 1.5);
        }

    // Three classes: one centred column.
    const auto barn = textsOn(printSet(year, 1, 2), 0);
    for (const char *name : {"Pole", "Frame", "Steel"}) {
        const Placed *c = findText(barn, QLatin1String(name));
        ASSERT_TRUE(c) << name;
        // A single column starts a quarter of the width in: 0.75 + 1.75 + 0.3 = 2.8 inches.
        EXPECT_NEAR(c->x, L + W / 4 + 0.3, 0.02) << name;
    }
    EXPECT_TRUE(findText(barn, QStringLiteral("1.  Select Type of Barn:  (Pick One)")));
    EXPECT_TRUE(findText(barn, QStringLiteral("D.  # of Units:")));
}

// Row heights are not stored as such, so they are measured as the distance between the component
// names of neighbouring rows.
TEST_F(WorksheetTest, ComponentRowsAreAsHighAsTheirTallestCell)
{
    const PageStore pages = printSet(year, 1, 1);
    const auto texts = textsOn(pages, 1);
    for (const char *h : {"Grade 1", "Grade 2", "Grade 3"})
        EXPECT_TRUE(findText(texts, QLatin1String(h))) << h;
    const double roof = findText(texts, QStringLiteral("Roof"))->y, walls = findText(texts, QStringLiteral("Walls"))->y;
    const double floors = findText(texts, QStringLiteral("Floors"))->y, doors = findText(texts, QStringLiteral("Doors"))->y;
    // Roof has only short cells, so the step from Roof to Walls is the height of a one-line row.
    // The step from Walls to Floors is the height of the row with the wrapped text.
    const double oneLineRow = walls - roof;
    EXPECT_NEAR(doors - floors, oneLineRow, 0.011);
    // The tall assembly text wraps over several lines: its row is that much higher.
    EXPECT_GT(floors - walls, 2.5 * oneLineRow - 0.2);
    EXPECT_TRUE(findText(texts, QStringLiteral("Walls grade 3")));
    // A short cell beside the tall one stays level with the component name instead of moving down
    // with the row's height.
    EXPECT_NEAR(findText(texts, QStringLiteral("Walls grade 3"))->y, walls, 0.011);
}

TEST_F(WorksheetTest, AdditionsUseExtendedItemsAndBuiltInsFollowHalfAnInchLower)
{
    const PageStore pages = printSet(year, 1, 1);
    ASSERT_EQ(pages.pageCount(), 4);
    const auto texts = textsOn(pages, 2);
    EXPECT_TRUE(findText(texts, QStringLiteral("Screened porch extended")));
    EXPECT_TRUE(findText(texts, QStringLiteral("Glazed porch extended")));
    EXPECT_FALSE(findText(texts, QStringLiteral("Plain porch standard")));
    EXPECT_TRUE(findText(texts, QStringLiteral("Cedar deck"))); // no extended items: the standard ones
    EXPECT_TRUE(findText(texts, QStringLiteral("Wood stove")));
    // The built-ins heading half an inch below the bottom of the last addition group.
    double lowest = 0;
    const orv::report::Drawing &d = pages.pages[2].drawing;
    const double builtIns = findText(texts, QStringLiteral("BUILDING BUILT-IN SYSTEMS INFORMATION"))->y;
    // Of the rectangles ending above the built-ins heading, the one reaching furthest down is the
    // bottom of the last addition group. Boxes of the built-ins section itself end below the
    // heading and are skipped.
    for (const orv::report::Command &c : d.commands)
        if (c.op == Op::Rect && toInches(c.v[3]) < builtIns)
            lowest = std::max(lowest, toInches(c.v[3]));
    EXPECT_GT(builtIns - lowest, 0.5);
    // The heading's y is its baseline, so the measured gap is half an inch plus the part of the
    // letters above the baseline; a quarter inch is allowed for that.
    EXPECT_LT(builtIns - lowest, 0.5 + 0.25);
}

TEST_F(WorksheetTest, LongGroupIsContinuedAndLongAdditionsPushBuiltInsToANewPage)
{
    const PageStore barn = printSet(year, 1, 2);
    // One page more than the usual four, because the 80 items fill the third page and run on to
    // the fourth.
    ASSERT_EQ(barn.pageCount(), 5);
    const QString continued =
        QStringLiteral("1.  (Continued) Enter Any Construction Additions-to-the-Building Items below (OPTIONAL):");
    EXPECT_EQ(pageOf(barn, QStringLiteral("Shed item 1")), 2);
    EXPECT_EQ(pageOf(barn, QStringLiteral("Shed item 80")), 3);
    EXPECT_EQ(pageOf(barn, continued), 3);
    // The group's name closes its box on both pages.
    EXPECT_TRUE(findText(textsOn(barn, 2), QStringLiteral("Sheds")));
    EXPECT_TRUE(findText(textsOn(barn, 3), QStringLiteral("Sheds")));
    EXPECT_TRUE(pageText(barn, 3).contains(QStringLiteral("Page 4 of Farm Structures - Barn")));
    EXPECT_TRUE(pageText(barn, 4).contains(QStringLiteral("Page 5 of Farm Structures - Barn")));
    // Every item once.
    int items = 0;
    for (int p = 0; p < barn.pageCount(); ++p)
        for (const Placed &t : textsOn(barn, p))
            items += t.text.startsWith(QStringLiteral("Shed item ")) ? 1 : 0;
    // An item lost at the page break would give fewer than 80, and one repeated after it would
    // give more.
    EXPECT_EQ(items, 80);

    const PageStore silo = printSet(year, 1, 3);
    // Here the additions fit on one page, and the fifth page comes from the built-ins, which start
    // a new page because the additions end too far down.
    ASSERT_EQ(silo.pageCount(), 5);
    EXPECT_EQ(pageOf(silo, QStringLiteral("Hopper item 48")), 2);
    const Placed *last = findText(textsOn(silo, 2), QStringLiteral("Hopper item 48"));
    EXPECT_GT(last->y, 0.75 + 7);
    EXPECT_EQ(pageOf(silo, QStringLiteral("BUILDING BUILT-IN SYSTEMS INFORMATION")), 3);
    EXPECT_LT(findText(textsOn(silo, 3), QStringLiteral("BUILDING BUILT-IN SYSTEMS INFORMATION"))->y, 1.0);
}

TEST_F(WorksheetTest, ItemTallerThanAPageGoesAloneOnAFreshPageCutAtTheContentBottom)
{
    const PageStore tower = printSet(year, 1, 4);
    const int before = pageOf(tower, QStringLiteral("Before the long one"));
    int longPage = -1;
    for (int p = 0; p < tower.pageCount(); ++p)
        for (const Placed &t : textsOn(tower, p))
            if (t.text == QStringLiteral("L") && longPage < 0)
                longPage = p;
    const int after = pageOf(tower, QStringLiteral("After the long one"));
    EXPECT_EQ(before, 2);
    EXPECT_EQ(longPage, 3);
    EXPECT_EQ(after, 4);
    // First page, components, three pages for the items before, in and after the long one, and the
    // notes.
    EXPECT_EQ(tower.pageCount(), 6); // and the notes page
    // Nothing of the item reaches the footer.
    const auto texts = textsOn(tower, longPage);
    const double footer = findText(texts, QStringLiteral("Page 4 of Farm Structures - Tower"))->y;
    int lines = 0;
    for (const Placed &t : texts)
        if (t.text == QStringLiteral("L")) {
            ++lines;
            EXPECT_LT(t.y, footer - 0.1);
        }
    // Part of the item must be printed, but not all 120 lines: what does not fit is cut off and
    // not continued on the next page.
    EXPECT_GT(lines, 20);
    EXPECT_LT(lines, 120);
}

// The drawing holds plain rectangles without labels, so each is recognised by its size and place,
// and the expected number of dots is worked out from the measured box.
TEST_F(WorksheetTest, NotesPageHasElevenRowsAndTheDotGridWithoutTheCompassCorner)
{
    const PageStore pages = printSet(year, 2, 1);
    ASSERT_EQ(pages.pageCount(), 4);
    const orv::report::Drawing &d = pages.pages[3].drawing;
    const double T = 0.75, L = 0.75, W = 7.0;
    int rows = 0, dots = 0;
    double diagramBottom = 0;
    std::vector<std::pair<double, double>> dotAt;
    for (const orv::report::Command &c : d.commands) {
        if (c.op != Op::Rect)
            continue;
        const double left = toInches(c.v[0]), top = toInches(c.v[1]), right = toInches(c.v[2]), bottom = toInches(c.v[3]);
        // Anything narrower than 0.05 inch is a dot. Of the rest, a height of 0.28125 inch
        // starting between 0.7 and 4 inches below the margin marks a note row, and a top 4.78125
        // inches below the margin marks the diagram box. Other rectangles are ignored.
        if (right - left < 0.05) {
            ++dots;
            dotAt.emplace_back(left, top);
        } else if (std::abs(bottom - top - 0.28125) < 0.011 && top > T + 0.7 && top < T + 4) {
            ++rows;
        } else if (std::abs(top - (T + 4.78125)) < 0.011) {
            diagramBottom = bottom;
        }
    }
    EXPECT_EQ(rows, 11);
    ASSERT_GT(diagramBottom, T + 8);
    const double D = diagramBottom - (T + 4.78125);
    // Dots stand 0.25 inch apart with none on the border, which gives 7 / 0.25 - 1 = 27 columns.
    // Were the box 3.5 inches high, there would be 13 rows.
    const int nr = int(std::lround(D / 0.25)) - 1, nc = int(std::lround(W / 0.25)) - 1;
    // The space left over is split evenly so that the grid is centred: across, (7 - 26 * 0.25) / 2
    // = 0.25 inch on each side.
    const double F = (D - (nr - 1) * 0.25) / 2, G = (W - (nc - 1) * 0.25) / 2;
    int corner = 0;
    // Counts the grid places inside the lower right corner, 1.5 inches wide and 1.25 high. Across,
    // 0.25 + c * 0.25 >= 5.5 holds from c = 21, so six columns are affected; in a box 3.5 inches
    // high the rows from 8 to 12 would be too, making 30 places.
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c)
            corner += F + r * 0.25 >= D - 1.25 && G + c * 0.25 >= W - 1.5 ? 1 : 0;
    EXPECT_EQ(nc, 27);
    EXPECT_GT(corner, 0);
    EXPECT_EQ(dots, nr * nc - corner);
    // The total alone would not show where the dots are missing, so each position is checked as
    // well.
    for (const auto &[x, y] : dotAt)
        EXPECT_FALSE(x >= L + W - 1.5 && y >= T + 4.78125 + D - 1.25 + 0.02) << x << "," << y;
    EXPECT_TRUE(findText(textsOn(pages, 3), QStringLiteral("Direction/Orientation")));
}

TEST_F(WorksheetTest, NoticeLineIsAnInstallationSetting)
{
    // Goes into the settings file in the temporary folder, after set-up and before printing, and
    // must then show on all four pages.
    orv::IniFile(WorkstationSettingsFile())
        .writeString(QStringLiteral("Installation"), QStringLiteral("WorksheetNotice"), QStringLiteral("Our own notice"));
    const PageStore pages = printSet(year, 2, 1);
    for (int p = 0; p < 4; ++p)
        EXPECT_TRUE(findText(textsOn(pages, p), QStringLiteral("Our own notice"))) << p;
}

// ---- the selection dialog

class WorksheetDialogTest : public WorksheetTest {
public:
    std::shared_ptr<const PageStore> previewed;
    int runs = 0;

    // Lets the print buttons run without a setup window or a preview window. The setup step picks
    // the preview and reports acceptance; the preview step keeps the pages and counts the run, so
    // a test can tell "not printed" from "printed again". Call it before any print button is
    // clicked.
    void capture(TTickSheetSelectDlg &dialog)
    {
        dialog.ReportSystem1->setupDialog = [](TDBReportSystem &s) {
            s.OutputDest = TReportDest::Preview;
            return true;
        };
        dialog.ReportSystem1->showPreview = [this](TDBReportSystem &, std::shared_ptr<const PageStore> pages) {
            previewed = std::move(pages);
            ++runs;
        };
    }
    QStringList listed(TTickSheetSelectDlg &dialog)
    {
        QStringList out;
        for (int i = 0; i < dialog.TypeList->count(); ++i)
            out << dialog.TypeList->item(i)->text();
        return out;
    }
};

TEST_F(WorksheetDialogTest, CategoryTabChangesTheTypeListAndBothCaptions)
{
    TTickSheetSelectDlg dialog;
    auto *tabs = dialog.findChild<orv::controls::TMagicDBTabSet *>(QStringLiteral("CategoryTabs"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("TypeList"));
    auto *one = dialog.findChild<QPushButton *>(QStringLiteral("PrintTypeBtn"));
    auto *category = dialog.findChild<QPushButton *>(QStringLiteral("PrintCategoryBtn"));
    auto *all = dialog.findChild<QPushButton *>(QStringLiteral("PrintAllBtn"));
    ASSERT_TRUE(tabs && list && one && category && all);
    // The runner calls this body in place of the modal loop, while the dialog is open and filled,
    // and Execute() returns the value given back here.
    orv::controls::ScopedModalRunner runner([&](QDialog &shown) {
        EXPECT_EQ(shown.windowTitle(), "Select Appraisal Worksheet for Printing");
        EXPECT_EQ(tabs->count(), 2);
        EXPECT_EQ(listed(dialog), (QStringList{"Cottages", "Barn", "Silo", "Tower", "Agricultural Storage and Processing Structure with Attached Equipment and Livestock Buildings"}));
        EXPECT_EQ(one->text(), "Print Cottages");
        EXPECT_EQ(category->text(), "Print All Farm Models");
        EXPECT_EQ(all->text(), "Print All Building Types and Models");
        tabs->setCurrentIndex(1);
        // Grabbing paints the tab set even though no window is on screen, so the switch has been
        // drawn before the list and captions are read.
        tabs->grab();
        EXPECT_EQ(listed(dialog), (QStringList{"Shop", "Office", "Depot"}));
        // Changing the category selects its first type, and the caption of the one-type button
        // follows the selection.
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(one->text(), "Print Shop");
        EXPECT_EQ(category->text(), "Print All Town Models");
        list->setCurrentRow(2);
        EXPECT_EQ(one->text(), "Print Depot");
        EXPECT_TRUE(one->isEnabled());
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(dialog.Execute(year), int(QDialog::Accepted));
}

TEST_F(WorksheetDialogTest, OneTypeAndOneCategoryRunBeforeDone)
{
    TTickSheetSelectDlg dialog;
    capture(dialog);
    orv::controls::ScopedModalRunner runner([&](QDialog &) {
        auto *tabs = dialog.findChild<orv::controls::TMagicDBTabSet *>(QStringLiteral("CategoryTabs"));
        tabs->setCurrentIndex(1);
        tabs->grab();
        dialog.TypeList->setCurrentRow(1);
        dialog.findChild<QPushButton *>(QStringLiteral("PrintTypeBtn"))->click();
        EXPECT_EQ(dialog.PrintMode(), 0);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(previewed->pageCount(), 4);
        EXPECT_TRUE(pageText(*previewed, 0).contains(QStringLiteral("Town Structures - Office")));

        // Every type of the category: three sets, a page break between sets, none at the end.
        dialog.findChild<QPushButton *>(QStringLiteral("PrintCategoryBtn"))->click();
        EXPECT_EQ(dialog.PrintMode(), 1);
        EXPECT_EQ(runs, 2);
        // Each set has four pages and numbers them from 1 again, so set n covers the stored pages
        // 4n to 4n + 3.
        EXPECT_EQ(previewed->pageCount(), 12);
        const char *types[] = {"Shop", "Office", "Depot"};
        for (int set = 0; set < 3; ++set) {
            const QString title = QStringLiteral("Town Structures - ") + QLatin1String(types[set]);
            EXPECT_TRUE(pageText(*previewed, set * 4).contains(QStringLiteral("Page 1 of ") + title)) << set;
            EXPECT_TRUE(pageText(*previewed, set * 4 + 3).contains(QStringLiteral("Page 4 of ") + title)) << set;
        }
        // A page break after the last set would leave a blank page at the end.
        EXPECT_FALSE(previewed->pages.back().drawing.commands.empty());
        dialog.DoneBtn->click();
        // Returns what the Done button set instead of a fixed value, so the check on Execute()
        // proves that the button accepts the dialog.
        return dialog.result();
    });
    EXPECT_EQ(dialog.Execute(year), int(QDialog::Accepted));
}

TEST_F(WorksheetDialogTest, EverythingAsksFirstAndNoPrintsNothing)
{
    TTickSheetSelectDlg dialog;
    capture(dialog);
    orv::controls::ScopedModalRunner runner([&](QDialog &) {
        // The answer has to be queued before the click, because the question is asked and answered
        // while the click is being handled.
        rec->pushAnswer(orv::mrNo);
        dialog.PrintAllBtn->click();
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(rec->shown().size(), 1u);
        EXPECT_TRUE(!rec->shown().empty() && rec->shown()[0].text.startsWith(QStringLiteral("Selecting this print option produces worksheets")));
        // Declining the question must not close the dialog as if the printing had been accepted.
        EXPECT_FALSE(dialog.isHidden() && dialog.result() == QDialog::Accepted);

        rec->pushAnswer(orv::mrYes);
        dialog.PrintAllBtn->click();
        EXPECT_EQ(dialog.PrintMode(), 2);
        EXPECT_EQ(runs, 1);
        // Farm: 4 + 5 + 5 + 6 + 4 pages; Town: three sets of 4.
        EXPECT_EQ(previewed->pageCount(), 24 + 12);
        EXPECT_TRUE(pageText(*previewed, previewed->pageCount() - 1).contains(QStringLiteral("Page 4 of Town Structures - Depot")));
        return int(QDialog::Accepted);
    });
    dialog.Execute(year);
}

TEST_F(WorksheetDialogTest, CategoryWithoutTypesDisablesTheOneTypeButton)
{
    add("STRUCCAT.DB", {{"CategoryIndex", 3}, {"Order", 3}, {"Description", QStringLiteral("Empty")}});
    // Set-up has already closed the tables, so the added category reopens one; it has to be
    // released again before the dialog reads it.
    written();
    TTickSheetSelectDlg dialog;
    capture(dialog);
    orv::controls::ScopedModalRunner runner([&](QDialog &) {
        dialog.CategoryTabs->setCurrentIndex(2);
        dialog.CategoryTabs->grab();
        EXPECT_EQ(dialog.TypeList->count(), 0);
        EXPECT_FALSE(dialog.PrintTypeBtn->isEnabled());
        // A disabled button ignores clicks, so the handler is called directly to show that it
        // prints nothing when no type is selected.
        dialog.PrintTypeClick();
        EXPECT_EQ(runs, 0);
        return int(QDialog::Accepted);
    });
    dialog.Execute(year);
}

} // namespace
