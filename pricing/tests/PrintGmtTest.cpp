// The user cost book over a small catalogue with three levels, its GMT and a user copy of
// that GMT with changed prices.
#include "pricing/PrintGmt.h"

#include "estimate/tests/CostDbFixture.h"
#include "foundation/IniData.h"
#include "platform/db/TableOps.h"
#include "platform/report/PageStore.h"
#include "printing/Mtprtq.h"
#include "pricing/tests/PricingFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <map>

namespace {

using orv::test::ItemRow;
using orv::test::RepRow;

// The name does two jobs: book() selects the database by it, and the printed "Database Name" line
// must show it after a colon.
const QString kDb = QStringLiteral("Cost Book DB");

// The texts of each printed line of each page, a line's cells joined by "|" from left
// to right.
using PageLines = std::vector<QStringList>;

// Turns the drawing commands of a report back into readable lines, so the tests compare what lands
// on the paper and not how the form computed it. The result has one entry per page, also for a
// page without text.
std::vector<PageLines> linesOf(const orv::report::PageStore &store)
{
    std::vector<PageLines> pages;
    for (const orv::report::Page &page : store.pages) {
        // Both maps are ordered by key, which sorts the lines by baseline and the cells of a line
        // by x, whatever order the report drew them in. Texts drawn at the very same spot are
        // appended to one cell. Of a text command, v[0] is the x, v[1] the baseline and v[2] the
        // index into the texts of the page; an index out of range is skipped.
        std::map<int, std::map<int, QString>> rows; // baseline, x
        for (const orv::report::Command &c : page.drawing.commands)
            if (c.op == orv::report::Op::Text && c.v[2] >= 0 && c.v[2] < page.drawing.texts.size())
                rows[c.v[1]][c.v[0]] += page.drawing.texts[c.v[2]];
        PageLines lines;
        for (const auto &row : rows) {
            QStringList cells;
            for (const auto &cell : row.second)
                cells << cell.second;
            lines.push_back(cells);
        }
        pages.push_back(lines);
    }
    return pages;
}

// Each test prints from one database with two GMTs: gmt.0, selected as "Prices", and gmt.1, "User
// Copy", which holds an ID_ORIG.DB naming its source. A test goes through book(), which loads a
// GMT and opens the form, then sets options with pick() and the check boxes, and reads the result
// of print() with line() and contains().
class PrintGmtTest : public orv::test::PricingTest {
protected:
    QString dbDir;

    void makeDatabases() override
    {
        // The last number of a row is a bit mask of scopes in which bit n stands for scope n:
        // 0b10000110 gives Drywall the scopes 1, 2 and 7, and 0b1100 gives Carpet 2 and 3. Rows
        // without a mask are headings, and those are what the index lists. The number before the
        // mask picks the unit, printed as SF for 2, SQ for 6 and LF for 0.
        const std::vector<RepRow> reps = {
            {1, 100, 1, 0, QStringLiteral("Walls")},
            {2, 110, 2, 100, QStringLiteral("Drywall"), 2, 0b10000110},
            {3, 120, 2, 100, QStringLiteral("Wall Frames")},
            {4, 121, 3, 120, QStringLiteral("Studs")},
            {5, 122, 3, 120, QStringLiteral("Stud 2x4"), 0, 0b100},
            {6, 200, 1, 0, QStringLiteral("Floors")},
            {7, 205, 2, 200, QStringLiteral("Soft Floors")},
            {8, 210, 2, 200, QStringLiteral("Carpet"), 2, 0b1100},
            {9, 300, 1, 0, QStringLiteral("Roofing")},
            {10, 310, 2, 300, QStringLiteral("Shingles"), 6, 0b100},
        };
        // A row reads item, scope, material, equipment, labor hours and crew. With the crew CRP1
        // at 40 an hour, Drywall costs 0.1 x 40 = 4.00 at scope 1 and 10 + 1 + 0.5 x 40 = 31.00 at
        // scope 2. The rows must agree with the masks above, as each scope in a mask has its price
        // here.
        const std::vector<ItemRow> items = {
            {110, 1, 0, 0, 0.1, QStringLiteral("CRP1")},
            {110, 2, 10, 1, 0.5, QStringLiteral("CRP1")},
            {110, 7, 2, 0, 0, QString()},
            {122, 2, 5, 0, 0, QString()},
            {210, 2, 20, 0, 0, QString()},
            {210, 3, 25, 0, 0, QString()},
            {310, 2, 100, 0, 0, QString()},
        };
        dbDir = orv::test::makeCostDatabase(root, QStringLiteral("db.1"), kDb, reps, items,
                                            {{QStringLiteral("CRP1"), 40, 30}});
        // This has to run before the calls that touch gmt(1), because it makes that folder as a
        // copy of gmt.0. The copy is taken while the prices are still equal, so the two changes
        // below are the only price differences between the GMTs.
        orv::test::shapeCostDatabase(dbDir, QStringLiteral("BUILDING"), {QStringLiteral("User Copy")});
        setOwner(dbDir, "ORVANE");
        setOwner(gmt(0), "ORVANE");
        // The user's copy remembers where it came from and changes two prices.
        orv::db::copyTable(gmt(0), QStringLiteral("ID.DB"), gmt(1), QStringLiteral("ID_ORIG.DB"));
        // The owner is changed after ID_ORIG.DB was written, so ID.DB names SMITH while ID_ORIG.DB
        // keeps the name and owner of the source. The new prices make Drywall 12 + 1 + 20 = 33.00
        // at Replace and Carpet 26.00 at R/R.
        setOwner(gmt(1), "SMITH");
        setMaterial(gmt(1), 110, 2, 12);
        setMaterial(gmt(1), 210, 3, 26);
    }

    QString gmt(int n) const { return QDir(dbDir).filePath(QStringLiteral("gmt.%1").arg(n)); }

    // Edits the single row of an ID.DB on disk. A registry that has already scanned the folder
    // needs a Rescan() to see the change; book() does one before it selects.
    static void setId(const QString &folder, const char *field, const QString &value)
    {
        orv::db::Table id(folder, QStringLiteral("ID.DB"));
        id.open();
        id.edit();
        id.fieldByName(QLatin1String(field))->setAsString(value);
        id.post();
    }
    static void setOwner(const QString &folder, const char *owner) { setId(folder, "Owner", QLatin1String(owner)); }

    // Overwrites the material price of one item and scope, which must already have a row. The
    // ASSERT leaves only this helper when there is none, so the caller runs on with the old price
    // and the test is marked as failed.
    static void setMaterial(const QString &gmtDir, int unique, int scope, double material)
    {
        orv::db::Table items(gmtDir, QStringLiteral("Items.db"));
        items.open();
        ASSERT_TRUE(items.locate(QStringLiteral("Unique;Scope"), {unique, scope}));
        items.edit();
        items.fieldByName(QStringLiteral("Material"))->setAsFloat(material);
        items.post();
    }

    // The loaded items are dropped while the registry and the estimating environment still stand;
    // the base class takes both down.
    void TearDown() override
    {
        ClearLoadedDb();
        PricingTest::TearDown();
    }

    // The book over a GMT of the database, loaded as the main window loads it, shown.
    std::unique_ptr<TForm_PrintGMT> book(const QString &gmtName = QStringLiteral("Prices"))
    {
        // Tests change ID.DB and ID_ORIG.DB after SetUp, so the registry is read anew before the
        // selection. The database must be loaded before the form is made, since the form is opened
        // over the loaded catalogue. A failed selection is reported but does not stop the test
        // here.
        registry->Rescan();
        EXPECT_TRUE(DBRegistry->Select(kDb, gmtName));
        LoadDatabase(true);
        auto f = std::make_unique<TForm_PrintGMT>();
        f->show();
        return f;
    }

    // Runs "Print" to the preview and gives the lines of each page.
    static std::vector<PageLines> print(TForm_PrintGMT &f)
    {
        // Two hooks stand in for the user: the first answers the setup dialog by choosing the
        // preview, the second catches the finished pages instead of showing them. The second one
        // writes to a local of this call, so it serves this click only, and each call of print()
        // installs a new pair.
        std::shared_ptr<const orv::report::PageStore> pages;
        f.ReportSystem1->setupDialog = [](TDBReportSystem &s) {
            s.OutputDest = TReportDest::Preview;
            return true;
        };
        f.ReportSystem1->showPreview = [&pages](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> p) {
            pages = std::move(p);
        };
        f.BB_Print->click();
        // The pages must have arrived by the time click() returns. If none came, the result is an
        // empty vector, which the callers check before they index a page.
        EXPECT_TRUE(pages);
        return pages ? linesOf(*pages) : std::vector<PageLines>();
    }

    // Scopes count from 1 and CheckBoxes from 0, so scope 3 is CheckBoxes[2]. Boxes already ticked
    // stay ticked: a second call adds columns and does not replace the earlier choice.
    static void pick(TForm_PrintGMT &f, std::initializer_list<int> scopes)
    {
        for (int s : scopes)
            f.CheckBoxes[size_t(s - 1)]->setChecked(true);
    }

    // The line of a page whose first cell (after an empty indent) is `first`.
    static QStringList line(const PageLines &page, const QString &first)
    {
        // The first match wins and the comparison is exact. A line that is not there gives an
        // empty list, which is how the tests prove that a row was left out.
        for (const QStringList &l : page)
            if (!l.isEmpty() && l.front() == first)
                return l;
        return {};
    }
    // Compares whole cells with case, so "$31.00" does not match "$31.00 *", nor "Page 1" a cell
    // reading "page 1".
    static bool contains(const std::vector<PageLines> &pages, const QString &text)
    {
        for (const PageLines &p : pages)
            for (const QStringList &l : p)
                if (l.contains(text))
                    return true;
        return false;
    }
};

// Covers the rules between the controls without printing: a level can be chosen only when the one
// above it is, and no more than six scopes fit.
TEST_F(PrintGmtTest, TheDialogShowsItsControlsAndKeepsTheLevelChainAndSixScopes)
{
    auto f = book();
    EXPECT_EQ(f->windowTitle(), "Print Database Listing");
    EXPECT_EQ(f->findChild<QPushButton *>("BB_Location")->toolTip(), "Change Location Factors");
    EXPECT_EQ(f->findChild<QCheckBox *>("CheckBox1")->text(), "1 - TEAR OUT");
    EXPECT_EQ(f->findChild<QCheckBox *>("CheckBox9")->text(), "9 - IF SELECTED");
    EXPECT_TRUE(f->CB1->isChecked());
    EXPECT_FALSE(f->CB3->isEnabled());
    EXPECT_TRUE(f->CBIndex->isChecked());
    EXPECT_TRUE(f->findChild<QTreeWidget *>("GMTTree")->isHidden());
    EXPECT_TRUE(f->findChild<QListWidget *>("Picked")->isHidden());

    struct Step {
        QCheckBox *box;
        bool check;
        bool enabled2, enabled3, checked2, checked3;
    };
    // The steps run on one form and each starts from the state the step before it left. Switching
    // a level off also clears the levels below, and switching it on again does not bring their
    // ticks back: after the last step Level 2 is enabled but unticked.
    const Step steps[] = {
        {f->CB2, true, true, true, true, false},   // Level 2 frees Level 3
        {f->CB3, true, true, true, true, true},
        {f->CB2, false, true, false, false, false}, // and takes it back
        {f->CB1, false, false, false, false, false}, // Level 1 takes both
        {f->CB1, true, true, false, false, false},
    };
    for (const Step &s : steps) {
        s.box->setChecked(s.check);
        SCOPED_TRACE(s.box->objectName().toStdString() + (s.check ? " on" : " off"));
        EXPECT_EQ(f->CB2->isEnabled(), s.enabled2);
        EXPECT_EQ(f->CB3->isEnabled(), s.enabled3);
        EXPECT_EQ(f->CB2->isChecked(), s.checked2);
        EXPECT_EQ(f->CB3->isChecked(), s.checked3);
    }
    // From Level 1 alone, this button ticks the whole chain, which also enables Level 3.
    f->BitBtn1->click();
    EXPECT_TRUE(f->CB3->isEnabled() && f->CB3->isChecked() && f->CB2->isChecked());

    pick(*f, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(f->SE1->value(), 6);
    EXPECT_TRUE(messages->texts().isEmpty());
    // The seventh scope is refused: the box springs back, one message appears and the counter SE1
    // stays at 6. Unticking a chosen scope afterwards lowers it to 5.
    f->CheckBoxes[8]->click();
    EXPECT_FALSE(f->CheckBoxes[8]->isChecked());
    EXPECT_EQ(messages->texts(), QStringList{"Only six scopes will fit on the report."});
    EXPECT_EQ(f->SE1->value(), 6);
    f->CheckBoxes[0]->click();
    EXPECT_EQ(f->SE1->value(), 5);

    // Blanks take the index away; "Only Print Cost Overrides " the rest.
    f->CB_Blank->setChecked(true);
    EXPECT_FALSE(f->CBIndex->isEnabled() || f->CBIndex->isChecked());
    f->CB_Blank->setChecked(false);
    EXPECT_TRUE(f->CBIndex->isEnabled());
    // The index is offered again once blanks are off, but its tick was lost and has to be set by
    // hand.
    EXPECT_FALSE(f->CBIndex->isChecked());
}

// "Prices" has no ID_ORIG.DB, so there is nothing to compare with and the override options stay
// disabled.
TEST_F(PrintGmtTest, AGmtWithoutASourcePrintsPlainCostsInThePickedColumns)
{
    auto f = book();
    EXPECT_FALSE(f->HasSourceGMT());
    EXPECT_FALSE(f->CBox_CostOverrides->isEnabled());
    EXPECT_FALSE(f->CBox_PrintJustOverrides->isEnabled());
    EXPECT_FALSE(f->findChild<QLabel *>("Label1")->isEnabled());
    // Level 2 has to be ticked for item rows to print at all, as the form starts with Level 1
    // alone. Scopes 2 and 7 become the columns Replace and Finish.
    f->CB2->setChecked(true);
    pick(*f, {2, 7});
    f->CBox_CostOverrides->setChecked(true); // disabled: no marks all the same
    const auto pages = print(*f);
    ASSERT_EQ(pages.size(), 2u); // the book and its index
    const PageLines &p = pages[0];
    EXPECT_EQ(line(p, "Database Name"), QStringList({"Database Name", ": " + kDb, "Based On", ": User Override"}));
    EXPECT_EQ(line(p, "Price Table"),
              QStringList({"Price Table", ": Prices", "Location Factors", ": 100(L), 100(M), 100(E)"}));
    EXPECT_EQ(line(p, "Date Printed").size(), 2); // no mark-up row
    EXPECT_EQ(line(p, "Description"), QStringList({"Description", "Units", "Replace", "Finish"}));
    EXPECT_EQ(line(p, "Walls"), QStringList{"Walls"});
    // Replace is 10 material + 1 equipment + 0.5 h x 40 = 31.00; Finish is material 2 alone.
    EXPECT_EQ(line(p, "Drywall"), QStringList({"Drywall", "SF", "$31.00", "$2.00"}));
    // Carpet has no finish: eight blanks; the last node prints like any other.
    EXPECT_EQ(line(p, "Carpet"), QStringList({"Carpet", "SF", "$20.00", "        "}));
    EXPECT_EQ(line(p, "Shingles"), QStringList({"Shingles", "SQ", "$100.00", "        "}));
    EXPECT_TRUE(line(p, "Stud 2x4").isEmpty()); // level 3 is not asked for
    EXPECT_FALSE(contains(pages, "$31.00 *"));
    EXPECT_TRUE(contains({p}, "Page 1"));
}

// One form is printed three times with fewer options each time, which also shows that a print
// leaves nothing behind that disturbs the next.
TEST_F(PrintGmtTest, LevelsIndexAndBlanks)
{
    auto f = book();
    f->BitBtn1->click();
    pick(*f, {3});
    auto pages = print(*f);
    ASSERT_EQ(pages.size(), 2u);
    // Scope 3 has a price for Carpet alone. An item without a price at the chosen scope still gets
    // its row, with eight blanks in the cost column.
    EXPECT_EQ(line(pages[0], "Stud 2x4"), QStringList({"Stud 2x4", "LF", "        "}));
    EXPECT_EQ(line(pages[0], "Drywall"), QStringList({"Drywall", "SF", "        "}));
    EXPECT_EQ(line(pages[0], "Carpet"), QStringList({"Carpet", "SF", "$25.00"}));
    const PageLines &index = pages[1];
    EXPECT_EQ(line(index, "I N D E X"), QStringList{"I N D E X"});
    // The numbers count headings and pass over priced items: Drywall comes before Wall Frames
    // under Walls, yet Wall Frames is (1.1). The third cell is the page of the book on which the
    // heading stands.
    const QStringList expected[] = {{"(1.0) ", "Walls", "1"},     {"(1.1) ", "Wall Frames", "1"},
                                    {"(1.1.1) ", "Studs", "1"},   {"(2.0) ", "Floors", "1"},
                                    {"(2.1) ", "Soft Floors", "1"}, {"(3.0) ", "Roofing", "1"}};
    for (const QStringList &e : expected)
        EXPECT_EQ(line(index, e.front()), e);
    EXPECT_TRUE(contains({index}, "page 2"));
    EXPECT_TRUE(f->GMTTree->topLevelItemCount() == 0); // freed after the index

    // Levels 1 and 2: no level-3 rows, headings or index entries.
    f->CB3->setChecked(false);
    pages = print(*f);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(line(pages[0], "Studs").isEmpty());
    EXPECT_TRUE(line(pages[0], "Stud 2x4").isEmpty());
    EXPECT_FALSE(line(pages[0], "Wall Frames").isEmpty());
    EXPECT_TRUE(line(pages[1], "(1.1.1) ").isEmpty());
    EXPECT_EQ(line(pages[1], "(2.0) "), QStringList({"(2.0) ", "Floors", "1"}));

    // Blanks: no cost and no index.
    f->CB_Blank->setChecked(true);
    pages = print(*f);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(line(pages[0], "Carpet"), QStringList({"Carpet", "SF", "        "}));
    EXPECT_FALSE(contains(pages, "I N D E X"));
}

// The estimate carries a material factor of 150, and the listing must ignore it: with it, Drywall
// would come to 12 x 1.5 + 1 + 20 = 39.00 and not 33.00.
TEST_F(PrintGmtTest, ACopiedGmtMarksItsOverridesAndListsThemAlone)
{
    // An open estimate without burden changes nothing: both sides price labor at
    // CostPerManhour.
    openEstimate({{"UniqueTransaction", 7}, {"IncludeBurden", false}, {"LFMaterial", 150.0}, {"LFLabor", 100.0},
                  {"LFEquipment", 100.0}});
    auto f = book(QStringLiteral("User Copy"));
    ASSERT_TRUE(f->HasSourceGMT());
    EXPECT_TRUE(f->CBox_CostOverrides->isEnabled());
    EXPECT_TRUE(f->CBox_PrintJustOverrides->isEnabled());
    EXPECT_TRUE(f->findChild<QLabel *>("Label1")->isEnabled());
    // The source tree is built over the same catalogue, so both trees must hold the same number of
    // items for a price to be compared with its counterpart.
    EXPECT_EQ(f->SourceTree()->ItemCount(), CostDbOutline->ItemCount());

    f->CB2->setChecked(true);
    pick(*f, {1, 2, 3});
    f->CBox_CostOverrides->setChecked(true);
    auto pages = print(*f);
    ASSERT_FALSE(pages.empty());
    // The star marks a cost that differs from the source, here 33.00 against 31.00. Remove is 0.1
    // h x 40 = 4.00 in both GMTs and stays plain.
    EXPECT_EQ(line(pages[0], "Drywall"), QStringList({"Drywall", "SF", "$4.00", "$33.00 *", "        "}));
    EXPECT_EQ(line(pages[0], "Carpet"), QStringList({"Carpet", "SF", "        ", "$20.00", "$26.00 *"}));
    EXPECT_EQ(line(pages[0], "Shingles"), QStringList({"Shingles", "SQ", "        ", "$100.00", "        "}));

    // Only the overrides: every level-1 category, the differing items at every scope.
    f->CBox_PrintJustOverrides->setChecked(true);
    // The overrides-only listing fixes its own levels, scopes and columns, so the controls that
    // would choose them are disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{f->CB1, f->GB1, f->GroupBox1, f->CheckBoxes[4], f->CB_Blank,
                                                        f->CBIndex, f->CBox_CostOverrides})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    pages = print(*f);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(line(pages[0], "Description"), QStringList({"Description", "Units", "Scope", "GMT", "OrigGMT", "Diff"}));
    QStringList body;
    bool after = false;
    // Collects the rows below the column header. The flag is raised at the end of the pass, which
    // keeps the header itself out, and the footer is skipped by its texts.
    for (const QStringList &l : pages[0]) {
        const QString joined = l.join('|');
        if (after && !joined.contains("Page 1") && !joined.contains("ORVANE"))
            body << joined;
        after = after || (!l.isEmpty() && l.front() == "Description");
    }
    // Diff is GMT less OrigGMT: 33.00 - 31.00 = 2.00 and 26.00 - 25.00 = 1.00. Roofing has no
    // changed item and prints its heading all the same.
    EXPECT_EQ(body, QStringList({"Walls", "Drywall|SF|Replace|$33.00|$31.00|$2.00", "Floors",
                                 "Carpet|SF|R/R|$26.00|$25.00|$1.00", "Roofing"}));
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("LFMaterial"))->asFloat(), 150.0);

    f->CBox_PrintJustOverrides->setChecked(false);
    EXPECT_TRUE(f->CB3->isEnabled() && f->CBIndex->isEnabled() && f->CheckBoxes[4]->isEnabled());
}

// Two ways to lose the source: its name is no longer found, or ID_ORIG.DB cannot be read. Both
// leave a book that prints without comparison.
TEST_F(PrintGmtTest, ASourceTheRegistryDoesNotKnowLeavesTheMarksOut)
{
    // The source named by ID_ORIG.DB is gone.
    setId(gmt(0), "Name", QStringLiteral("Renamed"));
    auto f = book(QStringLiteral("User Copy"));
    EXPECT_FALSE(f->HasSourceGMT());
    EXPECT_FALSE(f->CBox_CostOverrides->isEnabled());
    f.reset();

    // A damaged ID_ORIG.DB is refused with the table's error; the book still prints.
    {
        QFile orig(QDir(gmt(1)).filePath(QStringLiteral("ID_ORIG.DB")));
        ASSERT_TRUE(orig.open(QIODevice::WriteOnly | QIODevice::Truncate));
        orig.write(QByteArray(300, 'x'));
    }
    messages->clear();
    f = book(QStringLiteral("User Copy"));
    EXPECT_FALSE(f->HasSourceGMT());
    EXPECT_FALSE(f->CBox_PrintJustOverrides->isEnabled());
    EXPECT_FALSE(messages->texts().isEmpty());
    f->CB2->setChecked(true);
    pick(*f, {2});
    const auto pages = print(*f);
    ASSERT_FALSE(pages.empty());
    // The price is still the changed one, 33.00, but without a star, since there is no source to
    // compare it with.
    EXPECT_EQ(line(pages[0], "Drywall"), QStringList({"Drywall", "SF", "$33.00"}));
}

// The listing keeps its factors in a group of its own, "PrintGMT". The estimate's 110 and 105 must
// neither show up in the dialog nor be changed by it.
TEST_F(PrintGmtTest, LocationChangesOnlyTheListingsGroupWithAnEstimateOpen)
{
    openEstimate({{"UniqueTransaction", 7}, {"LFMaterial", 110.0}, {"LFLabor", 105.0}, {"LFEquipment", 100.0},
                  {"LFBasis", "Estimate"}});
    auto f = book();
    // The lambda holds this flag by reference, so the same dialog answer picks RB1 on the first
    // click and RB2 on the second.
    bool accept = false;
    answerDialogs<TForm_LocFacC>(
        [&accept](TForm_LocFacC &loc) {
            loc.show();
            EXPECT_EQ(loc.SettingsGroup, "PrintGMT");
            EXPECT_FALSE(loc.RB3->isEnabled());
            EXPECT_FALSE(loc.RB4->isEnabled());
            EXPECT_TRUE(loc.RB1->isEnabled());
            EXPECT_EQ(loc.LocationLabels[1]->text(), "Labor LF %");
            EXPECT_EQ(loc.TotalLabels[1]->text(), "Labor LF %");
            EXPECT_EQ(loc.EL1->text(), "100.00");
            loc.EM1->setText(QStringLiteral("20"));
            loc.EL2->setText(QStringLiteral("150.7"));
            (accept ? loc.RB2 : loc.RB1)->setChecked(true);
            loc.BB_Done->click();
        },
        QDialog::Accepted);
    f->BB_Location->click();
    // With RB1 chosen the typed values do not reach the listing, although the dialog was accepted;
    // with RB2 they do, and they are stored under "PrintGMT" too.
    EXPECT_EQ(f->Factors.markup[0], 0);
    accept = true;
    f->BB_Location->click();
    EXPECT_EQ(f->Factors.markup[0], 20);
    EXPECT_EQ(f->Factors.location[1], 150.7);
    EXPECT_EQ(TRootFactors::Read(QStringLiteral("PrintGMT")).markup[0], 20);
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("LFMaterial"))->asFloat(), 110.0);
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("LFBasis"))->asString(), "Estimate");

    // The runner would answer Accepted to any further modal dialog, so it is removed before
    // printing.
    orv::controls::SetModalRunner({});
    f->CB2->setChecked(true);
    pick(*f, {2});
    const auto pages = print(*f);
    ASSERT_FALSE(pages.empty());
    // The heading prints labor first, while the arrays hold material at 0 and labor at 1. It also
    // drops the fraction: 150.7 is shown as 150, yet the price below is reckoned with 150.7.
    EXPECT_EQ(line(pages[0], "Price Table")[3], ": 150(L), 100(M), 100(E)");
    EXPECT_EQ(line(pages[0], "Date Printed").mid(2), QStringList({"Mark-Up Factors", ": 0(L), 20(M), 0(E)"}));
    // Material 10 x 1.2, equipment 1, labor 0.5 h x round(40 x 1.507).
    EXPECT_EQ(line(pages[0], "Drywall"), QStringList({"Drywall", "SF", "$43.14"}));

    // A new dialog starts from the stored group.
    f.reset();
    auto again = book();
    // The material location factor of 100 with the stored mark-up of 20 makes 120.
    EXPECT_EQ(again->Factors.total(0), 120);
}

// A catalogue of 200 items runs over several pages. It lives in a database of its own, made after
// SetUp, so the registry must be scanned again and book(), which selects the small one, cannot be
// used.
TEST_F(PrintGmtTest, ALongBookNumbersItsPagesAndIndexesTheirCategories)
{
    std::vector<RepRow> reps;
    std::vector<ItemRow> items;
    orv::test::generateCatalogue(200, reps, items);
    const QString big = orv::test::makeCostDatabase(root, QStringLiteral("db.9"), QStringLiteral("Big"), reps, items,
                                                    {{QStringLiteral("CRP1"), 40, 30}});
    registry->Rescan();
    ASSERT_TRUE(DBRegistry->Select(QStringLiteral("Big"), QStringLiteral("Prices")));
    LoadDatabase(true);
    TForm_PrintGMT f;
    f.show();
    f.CB2->setChecked(true);
    pick(f, {1, 2});
    const auto pages = print(f);
    // At least three pages of book and one of index, which the checks below take to be the last
    // page.
    ASSERT_GE(pages.size(), 4u);
    EXPECT_TRUE(contains({pages[0]}, "Page 1"));
    EXPECT_TRUE(contains({pages[1]}, "page 2"));
    // Every page repeats the frame and the column header.
    EXPECT_EQ(line(pages[1], "Description"), QStringList({"Description", "Units", "Remove", "Replace"}));
    EXPECT_FALSE(line(pages[1], "Database Name").isEmpty());
    EXPECT_FALSE(line(pages.back(), "I N D E X").isEmpty());
    // The last category sits on a later page than the first, and the index says so.
    const QStringList last = line(pages.back(), "(4.0) ");
    ASSERT_EQ(last.size(), 3);
    EXPECT_EQ(last[1], "Category 151");
    EXPECT_GT(last[2].toInt(), 1);
    // Printed page numbers count from 1 and the vector from 0, hence the subtraction. The last
    // item must stand on the page right before the index.
    EXPECT_FALSE(line(pages[size_t(last[2].toInt() - 1)], "Category 151").isEmpty());
    EXPECT_FALSE(line(pages[pages.size() - 2], "Item 200").isEmpty());
}

} // namespace
