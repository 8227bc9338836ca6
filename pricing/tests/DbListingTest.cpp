/*
 * Drives the database listing end to end against a small cost database written to disk for each
 * test, then checks the text that was printed. The fixture writes the tables, loads them and hooks
 * the report system so that a run needs no user and leaves its pages in a shared field. Most tests
 * go through one helper that works the options dialog, runs the listing and returns the page
 * texts; others build the dialog directly and check its trees and the choices it yields. Expected
 * prices, names and units all come from the rows in the fixture, so a change there affects many
 * tests at once.
 */
#include "pricing/DbListing.h"
#include "pricing/tests/ListingTexts.h"
#include "platform/testsupport/InstalledTools.h"
#include "pricing/tests/PricingFixture.h"

#include "appcore/ProgInfo.h"
#include "platform/report/PageStore.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace orv::test {
namespace {

// The line break sits between the two sentences with no space beside it, so its removal shows up
// as "walls.Finish". The text is also long enough to need several printed lines.
constexpr const char *kSpec = "Hang and tape half inch gypsum board on walls.\r\nFinish the joints ready for paint, "
                              "sand smooth and clean up the work area when done with every part of the job.";

// A catalogue of two level-1 headings with level-2 and level-3 items below, priced in
// several scopes of two trades; crew LAB1 costs 30.00 an hour.
class DbListingTest : public PricingTest {
protected:
    // Both are set by makeDatabases(). The catalogue and trade tables lie in dbDir; the item
    // prices lie in its subdirectory gmtDir.
    QString dbDir, gmtDir;
    // Filled by the preview hook that SetUp() installs. It stays null until a run reaches the
    // preview.
    std::shared_ptr<const orv::report::PageStore> pages;
    TDBReportSystem system;

    // The order matters: makeCostDatabase() yields dbDir, gmtDir is derived from it, and setItem()
    // needs gmtDir as well as the item rows that already exist there.
    void makeDatabases() override
    {
        // The third and fourth values are the level and the parent's number: Half inch (3) lies
        // under Drywall (2), which lies under Walls (1). Shingles (5) lies under Roofing (4) and
        // has no level-3 item below it. The value after the name is the unit: 2 prints as SF, 6 as
        // SQ, and 25 has no abbreviation.
        const std::vector<RepRow> reps = {
            {1, 1, 1, 0, QStringLiteral("Walls"), 2},
            {2, 2, 2, 1, QStringLiteral("Drywall"), 25},
            {3, 3, 3, 2, QStringLiteral("Half inch"), 2, 0, 0x0081},
            {4, 4, 1, 0, QStringLiteral("Roofing"), 6},
            {5, 5, 2, 4, QStringLiteral("Shingles"), 6},
        };
        // Each row starts with the item number and scope and ends with the trade and subtrade. The
        // first row costs 1.00 + 0.1 hours x 30.00 = 4.00, the second 2.50 + 0.25 = 2.75. Item 1
        // has rows in scopes 4 and 9 so that tests can tell unchecked scopes from missing prices.
        std::vector<ItemRow> items = {
            {1, 1, 1.00, 0, 0.1, QStringLiteral("LAB1"), false, false, false, 4, 1, 1},
            {1, 2, 2.50, 0.25, 0, QString(), false, false, false, 4, 1, 2},
            {1, 4, 9.00, 0, 0, QString(), false, false, false, 4, 1, 1},
            {1, 9, 7.00, 0, 0, QString(), false, false, false, 4, 2, 1},
            {2, 2, 3.00, 0, 0, QString(), false, false, false, 4, 2, 1},
            {3, 2, 4.00, 0, 0, QString(), false, false, false, 4, 1, 1},
            {4, 6, 5.00, 0, 0, QString(), false, false, false, 4, 2, 2},
            {5, 3, 6.00, 0, 0, QString(), false, false, false, 4, 2, 1},
        };
        dbDir = makeCostDatabase(root, QStringLiteral("db.1"), QStringLiteral("Listing DB"), reps, items,
                                 {{QStringLiteral("LAB1"), 30, 20}});
        gmtDir = QDir(dbDir).filePath(QStringLiteral("gmt.0"));
        TableRows trades(dbDir, "TRADES.DB");
        trades.add({{"Trade", 1}, {"Name", QStringLiteral("Drywall Trade")}});
        trades.add({{"Trade", 2}, {"Name", QStringLiteral("Roofing Trade")}});
        TableRows subtrades(dbDir, "SUBTRADE.DB");
        subtrades.add({{"Trade", 1}, {"Subtrade", 1}, {"Name", QStringLiteral("Hang")}});
        subtrades.add({{"Trade", 1}, {"Subtrade", 2}, {"Name", QStringLiteral("Tape")}});
        subtrades.add({{"Trade", 2}, {"Subtrade", 1}, {"Name", QStringLiteral("Tear")}});
        // The empty name is deliberate test data: the dialog's tree shows a blank entry for this
        // subtrade, while the listing prints its number, "SUBTRADE: 2".
        subtrades.add({{"Trade", 2}, {"Subtrade", 2}, {"Name", QString()}});
        setItem(3, 2, {{"Tspec", QString::fromLatin1(kSpec)}});
        setItem(4, 6, {{"Book", QStringLiteral("RSM")}, {"Page", QStringLiteral("12")}, {"Make", QStringLiteral("Acme")},
                       {"Model", QStringLiteral("X1")}});
    }

    // Changes the named fields of one existing price row, found by item number and scope together.
    // The row must already be there. A failed locate ends only this helper, marking the test as
    // failed while the caller carries on.
    void setItem(int unique, int scope, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        orv::db::Table t(gmtDir, QStringLiteral("ITEMS.DB"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("Unique;Scope"), {unique, scope}));
        t.edit();
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }

    // The base set-up comes first because the database selected here is the one makeDatabases()
    // writes. Rows that a test adds later to REPS.DB are therefore not in the loaded tree unless
    // it loads again.
    void SetUp() override
    {
        PricingTest::SetUp();
        ASSERT_TRUE(DBRegistry->Select(QStringLiteral("Listing DB"), QStringLiteral("Prices")));
        LoadDatabase(true);
        // Stands in for the print setup dialog: it picks the preview as destination and returns
        // true to let the run go on. A test can replace it to send the report elsewhere, as the
        // PDF check does.
        system.setupDialog = [](TDBReportSystem &s) {
            s.OutputDest = TReportDest::Preview;
            return true;
        };
        // Takes shared ownership of the pages, so they can still be examined after
        // RunLineItemListing() has returned.
        system.showPreview = [this](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> p) {
            pages = std::move(p);
        };
    }
    void TearDown() override
    {
        // Undoes the load before the base class tears down, the reverse of the order in SetUp().
        ClearLoadedDb();
        PricingTest::TearDown();
    }

    // One list of texts for each page, for tests that care where a page breaks. Without pages the
    // result is empty, not an error.
    std::vector<QStringList> pageTexts() const
    {
        return pages ? listingPageTexts(*pages) : std::vector<QStringList>{};
    }
    // Runs the listing with the dialog worked by `choose` and gives the texts of its pages,
    // one a line.
    QString listing(const std::function<void(TToolPrintDLG &)> &choose = {})
    {
        // Some tests run several listings. Dropping the old pages first means that a run which
        // never reaches the preview returns an empty string and not the previous run's text.
        pages.reset();
        // The answer has to be arranged before the run, since the dialog opens inside
        // RunLineItemListing().
        answerDialogs<TToolPrintDLG>(
            [choose](TToolPrintDLG &d) {
                // With no `choose` the dialog is accepted with its defaults; calling an empty
                // std::function would throw.
                if (choose)
                    choose(d);
            },
            QDialog::Accepted);
        // A run is expected to succeed here, so the cancelling test cannot use this helper and
        // calls the function itself.
        EXPECT_TRUE(RunLineItemListing(nullptr, dbDir, gmtDir, &system));
        return pages ? listingTexts(*pages).join(QLatin1Char('\n')) : QString();
    }
    // Sets all three boxes, so earlier states and defaults do not matter. A level of 0 leaves none
    // checked.
    static void onlyLevel(TToolPrintDLG &d, int level)
    {
        d.CBl1->setChecked(level == 1);
        d.CBl2->setChecked(level == 2);
        d.CBl3->setChecked(level == 3);
    }
    // Flattens a tree into one string per node, parents before their children, with two spaces
    // before each node that has a parent. An unnamed subtrade thus becomes just "  ". The cast is
    // needed because Qt's iterator takes a non-const tree.
    static QStringList texts(const QTreeWidget *tree)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
            out << QString((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
        return out;
    }
};

TEST_F(DbListingTest, TheDialogStartsWithItsDefaultsAndEveryTradeIncluded)
{
    TToolPrintDLG d(nullptr, dbDir);
    EXPECT_EQ(d.windowTitle(), "Database Printing Options");
    EXPECT_TRUE(d.BitBtn3->isDefault());
    EXPECT_EQ(d.BBClaim->toolTip(), "Print Database Listing");
    EXPECT_TRUE(d.CBl1->isChecked());
    EXPECT_FALSE(d.CBl2->isChecked());
    EXPECT_FALSE(d.CBl3->isChecked());
    // Scopes are numbered from 1, and the check boxes and labels are indexed by that number
    // directly. Scopes 4, 5 and 9 start unchecked.
    for (int s = 1; s <= 9; ++s) {
        EXPECT_EQ(d.CBs[size_t(s)]->isChecked(), s != 4 && s != 5 && s != 9) << s;
        EXPECT_EQ(d.CBs[size_t(s)]->text(), ScopeScreenLabels[size_t(s)]);
    }
    EXPECT_EQ(d.CBs[1]->text(), "TEAR OUT");
    EXPECT_FALSE(d.CBBook->isChecked());
    EXPECT_TRUE(d.CBTrade->isChecked());
    EXPECT_FALSE(d.CBuc->isChecked());
    EXPECT_FALSE(d.CBSpec->isChecked());
    const QStringList all{"Drywall Trade", "  Hang", "  Tape", "Roofing Trade", "  Tear", "  "};
    EXPECT_EQ(texts(d.TreeView1), all);
    EXPECT_EQ(texts(d.TreeView2), all);
    EXPECT_EQ(d.TreeView2->currentItem(), d.TreeView2->topLevelItem(0));

    // After the three select buttons every box is checked, which gives nine scopes, a deepest
    // level of 3 and all four options. The trees are left alone and still include every trade.
    d.findChild<QPushButton *>(QStringLiteral("BSelectScopes"))->click();
    d.findChild<QPushButton *>(QStringLiteral("BSelectLevels"))->click();
    d.findChild<QPushButton *>(QStringLiteral("BSelectOptions"))->click();
    const TDbListingChoices c = d.Choices();
    EXPECT_EQ(c.Scopes.count(), 9u);
    EXPECT_EQ(c.DeepestLevel, 3);
    EXPECT_TRUE(c.BookInfo && c.TradeInfo && c.UnitCostCalc && c.TextSpec);
    EXPECT_TRUE(c.Trades.Contains(1, 2));
    EXPECT_TRUE(c.Trades.Contains(2, 2));
    EXPECT_FALSE(c.Trades.Contains(1, 0)); // trade nodes add nothing
}

TEST_F(DbListingTest, IncludingAndRemovingFollowTheRulesOfBothTrees)
{
    TToolPrintDLG d(nullptr, dbDir);
    // Empties the right-hand tree, so that the steps below start from nothing included.
    d.BitBtn4Click();
    EXPECT_EQ(d.TreeView2->topLevelItemCount(), 0);

    // A subtrade brings its trade along, with only that subtrade.
    d.TreeView1->setCurrentItem(d.TreeView1->topLevelItem(0)->child(1));
    d.BitBtn1Click();
    EXPECT_EQ(texts(d.TreeView2), (QStringList{"Drywall Trade", "  Tape"}));
    EXPECT_EQ(d.TreeView2->currentItem()->text(0), "Tape");
    d.BitBtn1Click(); // already there: nothing changes
    EXPECT_EQ(texts(d.TreeView2), (QStringList{"Drywall Trade", "  Tape"}));

    // The trade itself, with fewer subtrades on the right, takes all of them.
    d.TreeView1->setCurrentItem(d.TreeView1->topLevelItem(0));
    d.BitBtn1Click();
    EXPECT_EQ(texts(d.TreeView2), (QStringList{"Drywall Trade", "  Hang", "  Tape"}));
    EXPECT_EQ(d.TreeView2->currentItem()->text(0), "Drywall Trade");

    // The space key includes on the left and removes on the right.
    d.show();
    // Roofing Trade is not on the right yet, so the key adds it as a second top-level node. It
    // lands at index 1, which is the node removed next.
    d.TreeView1->setCurrentItem(d.TreeView1->topLevelItem(1));
    QTest::keyClick(d.TreeView1, Qt::Key_Space);
    EXPECT_EQ(d.TreeView2->topLevelItemCount(), 2);
    d.TreeView2->setCurrentItem(d.TreeView2->topLevelItem(1));
    QTest::keyClick(d.TreeView2, Qt::Key_Space);
    EXPECT_EQ(d.TreeView2->topLevelItemCount(), 1);

    // Every subtrade removed one by one: the trade stays and chooses nothing.
    while (d.TreeView2->topLevelItem(0)->childCount() > 0) {
        // Child 0 is taken each time because the remaining children move up after a removal.
        d.TreeView2->setCurrentItem(d.TreeView2->topLevelItem(0)->child(0));
        d.BitBtn2Click();
    }
    EXPECT_EQ(texts(d.TreeView2), QStringList{"Drywall Trade"});
    // Only subtrades count as chosen, so a trade node left without children contributes nothing.
    EXPECT_TRUE(d.Choices().Trades.Empty());

    d.BitBtn6Click();
    EXPECT_EQ(texts(d.TreeView2), texts(d.TreeView1));
}

TEST_F(DbListingTest, SubtradesBeyondTheLimitsAreLeftOutWithAnError)
{
    // Added before the dialog is built, because its constructor fills the trees from the tables.
    // Number 35 is over the limit; the check on subtrade 1 shows that the rest of the same trade
    // is still accepted.
    TableRows(dbDir, "SUBTRADE.DB").add({{"Trade", 1}, {"Subtrade", 35}, {"Name", QStringLiteral("Odd")}});
    TToolPrintDLG d(nullptr, dbDir);
    const TDbListingChoices c = d.Choices();
    EXPECT_EQ(messages->texts(), QStringList{"Trade Limits Exceeded"});
    EXPECT_FALSE(c.Trades.Contains(1, 35));
    EXPECT_TRUE(c.Trades.Contains(1, 1));
}

TEST_F(DbListingTest, TheDefaultsListLevelOneWithTheirPricesAndTradeNames)
{
    // A catalogue row added after the load is not in the loaded tree.
    TableRows(dbDir, "REPS.DB").add({{"Order", 9}, {"Unique", 9}, {"Level", 1}, {"Parent", 0}, {"UOM", 7}});
    const QString text = listing();
    // The added row has no name and is unknown to the loaded tree, so a substitute heading with
    // its number is printed. Its unit 7 still prints as EA.
    EXPECT_TRUE(text.contains(QStringLiteral("Bad Unique: 9 (EA)\nID: 9")));
    EXPECT_TRUE(text.contains(GetCompanyName() + QStringLiteral(" Database Listing")));
    EXPECT_TRUE(text.contains(QStringLiteral("Database: Listing DB  GMT: Prices")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Walls (SF)")));
    EXPECT_TRUE(text.contains(QStringLiteral("ID: 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Roofing (SQ)")));
    // Compares whole lines, because "Drywall" also occurs inside "Drywall Trade" in the trade
    // details.
    EXPECT_FALSE(text.split(QLatin1Char('\n')).contains(QStringLiteral("Drywall"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Shingles")));
    // Scopes 1, 2 and 6 of the level-1 items; not scope 4 nor 9.
    EXPECT_TRUE(text.contains(QStringLiteral("REPLACE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("4.00")));  // 1.00 + 0.1 x 30.00
    // 2.50 + 0.25 from item 1 in scope 2.
    EXPECT_TRUE(text.contains(QStringLiteral("2.75")));
    EXPECT_TRUE(text.contains(QStringLiteral("CLEAN")));
    EXPECT_FALSE(text.contains(QStringLiteral("REPAIR")));
    // "Picked" is what the listing prints for scope 9, which is unchecked by default although item
    // 1 has a price there.
    EXPECT_FALSE(text.contains(QStringLiteral("Picked")));
    EXPECT_TRUE(text.contains(QStringLiteral("TRADE: Drywall Trade  SUBTRADE: Hang")));
    EXPECT_TRUE(text.contains(QStringLiteral("TRADE: Drywall Trade  SUBTRADE: Tape")));
    EXPECT_TRUE(text.contains(QStringLiteral("TRADE: Roofing Trade  SUBTRADE: 2")));
    EXPECT_FALSE(text.contains(QStringLiteral("PUB: ")));
    EXPECT_FALSE(text.contains(QStringLiteral("LABOR UC")));

    // The heading's shaded tab and the price rows' 8-point font.
    const QString dump = orv::report::textDump(*pages);
    EXPECT_TRUE(dump.contains(QStringLiteral("fill "))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("font \"Arial\" 8 "))) << dump.toStdString();
}

TEST_F(DbListingTest, TheCheckedLevelsDecideTheHeadings)
{
    // The flags say whether the level-2 and level-3 headings are expected; the level-1 headings
    // are expected in every case.
    struct Case {
        int level; // 0: none checked
        bool level2, level3;
    };
    // With only level 3 checked, a line reading just "Drywall" is still expected, as Half inch
    // lies below it. "Shingles (SQ)" is not, and appears only when level 2 is checked. With no
    // level checked the result is the same as for level 1.
    for (const Case c : {Case{0, false, false}, Case{1, false, false}, Case{2, true, false}, Case{3, true, true}}) {
        const QString text = listing([c](TToolPrintDLG &d) { onlyLevel(d, c.level); });
        EXPECT_TRUE(text.contains(QStringLiteral("Walls (SF)"))) << c.level;
        EXPECT_TRUE(text.contains(QStringLiteral("Roofing (SQ)"))) << c.level;
        // Level 2 of unit 25 has no abbreviation; level 3 carries its ancestors' names.
        EXPECT_EQ(text.split(QLatin1Char('\n')).contains(QStringLiteral("Drywall")), c.level2 || c.level3) << c.level;
        EXPECT_EQ(text.contains(QStringLiteral("Shingles (SQ)")), c.level2) << c.level;
        EXPECT_EQ(text.contains(QStringLiteral("Half inch Drywall Walls (SF)")), c.level3) << c.level;
        EXPECT_EQ(text.contains(QStringLiteral("ID: 3")), c.level3) << c.level;
    }
}

TEST_F(DbListingTest, ScopeNineIsPickedAndTheDetailsFollowTheOptions)
{
    const QString text = listing([](TToolPrintDLG &d) {
        d.CBs[9]->setChecked(true);
        d.CBBook->setChecked(true);
        d.CBuc->setChecked(true);
        d.CBTrade->setChecked(false);
    });
    EXPECT_TRUE(text.contains(QStringLiteral("Picked")));
    EXPECT_FALSE(text.contains(QStringLiteral("IF SELECTED")));
    // These details were set on item 4 in scope 6, which is checked by default.
    EXPECT_TRUE(text.contains(QStringLiteral("PUB: RSM PG: 12 MAKE: Acme MODEL:  X1")));
    // The parts behind the 4.00 of item 1 in scope 1: 30.00 x 0.1 = 3.00 for labor plus 1.00 for
    // material.
    EXPECT_TRUE(text.contains(QStringLiteral("LABOR UC (LAB1=30.00 x 0.1000): 3.00  MATL UC: 1.00  EQUIP UC: 0.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("TRADE: ")));
}

TEST_F(DbListingTest, ATradeWithEverySubtradeRemovedPrintsNoPrices)
{
    const QString text = listing([](TToolPrintDLG &d) {
        // The pointer can be kept through the loop because a trade node stays in the tree when its
        // last subtrade is removed.
        QTreeWidgetItem *drywall = d.TreeView2->topLevelItem(0);
        while (drywall->childCount() > 0) {
            d.TreeView2->setCurrentItem(drywall->child(0));
            d.BitBtn2Click();
        }
    });
    // The heading of an item prints even when none of its prices do. Item 1's prices in scopes 1
    // and 2 belong to the two removed subtrades, while Roofing's price in scope 6 belongs to trade
    // 2 and remains.
    EXPECT_TRUE(text.contains(QStringLiteral("Walls (SF)")));
    EXPECT_FALSE(text.contains(QStringLiteral("Drywall Trade")));
    EXPECT_FALSE(text.contains(QStringLiteral("REPLACE")));
    EXPECT_FALSE(text.contains(QStringLiteral("2.75")));
    EXPECT_TRUE(text.contains(QStringLiteral("TRADE: Roofing Trade  SUBTRADE: 2")));
}

TEST_F(DbListingTest, AWrittenDescriptionPrintsAsOneWrappedRun)
{
    const QString text = listing([](TToolPrintDLG &d) {
        onlyLevel(d, 3);
        d.CBSpec->setChecked(true);
    });
    // The line break is gone ("walls.Finish") and the text wraps over several lines.
    EXPECT_TRUE(text.contains(QStringLiteral("walls.Finish"))) << text.toStdString();
    // Both characters of the line break are removed and nothing is put in their place, matching
    // the text expected on paper.
    const QString joined = QString::fromLatin1(kSpec).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // Gathers the printed lines that are pieces of the description. The length limit keeps out
    // short texts that would match by chance; an empty one is contained in every string. Joining
    // the pieces with single spaces must give the whole description back, which shows that no word
    // was lost, repeated or moved.
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.size() > 10 && joined.contains(line.trimmed()))
            lines << line.trimmed();
    EXPECT_GE(lines.size(), 2);
    EXPECT_EQ(lines.join(QLatin1Char(' ')), joined);
    // A scope without a written description starts its details on the row's first line.
    const auto baselineOf = [this](const QString &text) {
        for (const QString &line : orv::report::textDump(*pages).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("text ")) && line.endsWith(QLatin1Char('"') + text + QLatin1Char('"')))
                return line.section(QLatin1Char(' '), 3, 3);
        return QString();
    };
    // Checked first, since two texts that were both missing would otherwise compare as equal.
    EXPECT_FALSE(baselineOf(QStringLiteral("4.00")).isEmpty());
    EXPECT_EQ(baselineOf(QStringLiteral("4.00")), baselineOf(QStringLiteral("TRADE: Drywall Trade  SUBTRADE: Hang")));

    // The same through a PDF file.
    const QString pdf = dir.file(QStringLiteral("listing.pdf"));
    // Replaces the preview set-up from SetUp() for the rest of this test, so the next result is
    // read from the file and not from `pages`.
    system.setupDialog = TDBReportSystem::pdfFileSetup(pdf);
    listing([](TToolPrintDLG &d) {
        onlyLevel(d, 3);
        d.CBSpec->setChecked(true);
        d.CBs[9]->setChecked(true);
    });
    const QString fromPdf =
        orv::test::runInstalledTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(fromPdf.contains(QStringLiteral("Database Listing")));
    // Text extraction may reduce the two spaces between the parts to one, so either spacing is
    // accepted.
    EXPECT_TRUE(fromPdf.contains(QStringLiteral("Database: Listing DB GMT: Prices")) ||
                fromPdf.contains(QStringLiteral("Database: Listing DB  GMT: Prices")));
    EXPECT_TRUE(fromPdf.contains(QStringLiteral("Picked")));
    EXPECT_TRUE(fromPdf.contains(QStringLiteral("walls.Finish")));
    EXPECT_TRUE(fromPdf.contains(QStringLiteral("Half inch Drywall Walls (SF)")));
}

TEST_F(DbListingTest, CancellingTheDialogPrintsNothing)
{
    // The fixture is new for each test, so `pages` is still null unless this run itself shows a
    // preview.
    answerDialogs<TToolPrintDLG>([](TToolPrintDLG &) {}, QDialog::Rejected);
    EXPECT_FALSE(RunLineItemListing(nullptr, dbDir, gmtDir, &system));
    EXPECT_EQ(pages, nullptr);
}

// Many line items whose price rows take several lines each: a row that does not fit at
// the foot of a page moves whole to the next one, after its item's continued heading.
TEST_F(DbListingTest, ARowThatDoesNotFitMovesWholeAfterAContinuedHeading)
{
    // The catalogue is unloaded, extended and loaded again, so that the new items are in the
    // loaded tree and print under their own names.
    ClearLoadedDb();
    {
        // The inner block ends the life of both table objects before LoadDatabase() reads the
        // catalogue again.
        TableRows reps(dbDir, "REPS.DB");
        TableRows items(gmtDir, "ITEMS.DB");
        for (int i = 0; i < 30; ++i) {
            const int unique = 100 + i;
            // Orders from 10 and numbers from 100 stay clear of the five existing items. Bits 1 to
            // 3 of Scopes match the three scopes that get a price row below.
            reps.add({{"Order", 10 + i}, {"Unique", unique}, {"Level", 1}, {"Parent", 0},
                      {"Name", QStringLiteral("Item %1").arg(i)}, {"UOM", 7}, {"Scopes", 0b1110}});
            // The phrase is repeated 8 to 12 times, for example 8 + (0 + 1) % 5 = 9 for the first
            // row, so row heights vary. Item numbers have three digits and scopes one, so no
            // marker such as "Start100x1" is part of another and a plain search finds exactly one
            // row.
            for (int scope = 1; scope <= 3; ++scope)
                items.add({{"Unique", unique}, {"Scope", scope}, {"Trade", 1}, {"Subtrade", 1}, {"Material", 1.0},
                           {"Tspec", QStringLiteral("Start%1x%2 ").arg(unique).arg(scope) +
                                         QStringLiteral("words that fill the column ").repeated(8 + (i + scope) % 5) +
                                         QStringLiteral("End%1x%2").arg(unique).arg(scope)}});
        }
    }
    LoadDatabase(true);
    listing([](TToolPrintDLG &d) { d.CBSpec->setChecked(true); });
    ASSERT_NE(pages, nullptr);
    // With fewer pages there would be too few page breaks for the checks below to mean much.
    ASSERT_GT(pages->pageCount(), 2);
    int continued = 0;
    const std::vector<QStringList> byPage = pageTexts();
    for (int page = 1; page <= int(byPage.size()); ++page) {
        // A row that is absent from the page passes too, since both markers are then missing; only
        // a row split between pages makes the two searches differ.
        const QString all = byPage[size_t(page - 1)].join(QLatin1Char('\n'));
        // Every row starts and ends on the same page.
        for (int i = 0; i < 30; ++i)
            for (int scope = 1; scope <= 3; ++scope)
                EXPECT_EQ(all.contains(QStringLiteral("Start%1x%2").arg(100 + i).arg(scope)),
                          all.contains(QStringLiteral("End%1x%2").arg(100 + i).arg(scope)))
                    << page << " " << i << " " << scope;
        if (all.contains(QStringLiteral(" - continued..."))) {
            ++continued;
            // The continued heading comes before the page's first price row.
            const qsizetype heading = all.indexOf(QStringLiteral(" - continued..."));
            // A page with a continued heading must also hold a price row: without "Start" the
            // search gives -1 and the comparison fails.
            EXPECT_LT(heading, all.indexOf(QStringLiteral("Start")));
            EXPECT_GT(page, 1);
            // The line with an item's number may be missing from such a page; if there is one, it
            // must come after the continued heading.
            const qsizetype id = all.indexOf(QStringLiteral("ID: "));
            EXPECT_TRUE(id < 0 || id > heading);
        }
    }
    // Without this, the checks on continued headings could pass by never having run.
    EXPECT_GT(continued, 0);
}

// A written description longer than a whole page cannot move whole: it goes on over the
// following pages instead of moving on for ever.
TEST_F(DbListingTest, ARowLongerThanAPagePrintsOverSeveralPages)
{
    // The text comes to about 23,400 characters, 900 repeats of 26. It is set after the database
    // was loaded and is still expected in print, so no reload is needed for a description.
    setItem(1, 1, {{"Tspec", QStringLiteral("Start ") + QStringLiteral("many words of a long text ").repeated(900) +
                                 QStringLiteral("Finish")}});
    const QString text = listing([](TToolPrintDLG &d) { d.CBSpec->setChecked(true); });
    ASSERT_NE(pages, nullptr);
    EXPECT_GT(pages->pageCount(), 2);
    // "Finish" can only come from the end of the long text: the other description that contains
    // the word belongs to a level-3 item, and only level 1 is checked here.
    EXPECT_TRUE(text.contains(QStringLiteral("Finish")));
    // Roofing follows Walls in the catalogue, so its heading shows that the listing went on after
    // the long row.
    EXPECT_TRUE(text.contains(QStringLiteral("Roofing (SQ)")));
}

} // namespace
} // namespace orv::test
