/*
 * Checks the window that lists a claim's estimate scores. The tests write score rows to a file in
 * a temporary folder, open the form on that folder, call FormShow to load them, and then read the
 * tree, the labels, the recorded messages and the text of a printed PDF. The printing fixture adds
 * a data root to the plain one. Three later tests have the scores built from a claim first, and so
 * cover the way from the estimate tables to the screen. FormShow has to run before a test looks
 * for rows in the tree.
 */
#include "audit/ClaimScore.h"
#include "audit/DataMine.h"
#include "audit/tests/AuditFixture.h"
#include "audit/tests/ScoreFile.h"
#include "appcore/ClaimCommandServices.h"
#include "controls/ModalRunner.h"
#include "foundation/DemoClaim.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/MemTable.h"
#include "platform/db/TableText.h"
#include "platform/report/ReportExport.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/TestSupport.h"
#include "printing/Mtprtq.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// One score row of a fixture file; empty optionals stay blank.
struct Row {
    int type;
    int category;
    int sub;
    // The texts are plain pointers, so they must outlive the row. String literals do; the paging
    // test keeps its made-up names in a static array for this reason.
    const char *categoryText;
    bool detailed;
    const char *item;
    const char *location = nullptr;
    const char *name = nullptr;
    std::optional<double> value;
    const char *param = nullptr;
    int score = 0;
};

// Appends and posts one record per row in the order of the vector.
void writeScoreFile(const QString &folder, const std::vector<Row> &rows)
{
    orv::test::writeScoreFile(folder, [&rows](orv::db::MemTable &t) {
        const auto set = [&t](const char *f, const QVariant &v) { orv::test::setScoreField(t, f, v); };
        for (const Row &r : rows) {
            t.append();
            set("EstType", r.type);
            set("CategoryID", r.category);
            set("SubCatID", r.sub);
            set("Category", QLatin1String(r.categoryText));
            set("DetailedItem", r.detailed);
            set("Item", QLatin1String(r.item));
            // Optional columns are set only when the row gives them, so the others stay as append
            // left them.
            if (r.location)
                set("Location", QLatin1String(r.location));
            if (r.name)
                set("Name", QLatin1String(r.name));
            if (r.value)
                set("Value", *r.value);
            if (r.param)
                set("ScoreParam", QLatin1String(r.param));
            set("Score", r.score);
            t.post();
        }
    });
}

// Building: a depreciation finding, three lump sums, the total; APS: one finding.
std::vector<Row> fixtureRows()
{
    // The depreciation row stands between two lump sums, so a tree with depreciation first and the
    // lump sums together proves that rows are grouped and ordered, not copied as they come. The
    // totals match the findings: 50 + 3 * 10 = 80 for type 2 and 25 for type 8. Type 9 has no row.
    return {
        {2, 9, 0, "Lump Sum", true, "Lump sum items", "Kitchen", "Sink", 12.0, "Per Occurrence", 10},
        {2, 1, 0, "Depreciation", false, "Total Depreciation as a percentage of the entire estimate", nullptr,
         nullptr, std::nullopt, "11 - 20%", 50},
        {2, 9, 0, "Lump Sum", true, "Lump sum items", "Bath", "Tub", 1234.5, "Per Occurrence", 10},
        {2, 9, 0, "Lump Sum", true, "Lump sum items", "Hall", "Door", 7.0, "Per Occurrence", 10},
        {2, 99, 0, "Score", false, "Total Score", nullptr, nullptr, std::nullopt, nullptr, 80},
        {8, 5, 0, "Tear Out", false, "Tear out as a percentage of total estimate", nullptr, nullptr, std::nullopt,
         "4 - 6", 25},
        {8, 99, 0, "Score", false, "Total Score", nullptr, nullptr, std::nullopt, nullptr, 25},
    };
}

class ClaimScore : public ::testing::Test {
protected:
    // Messages pile up for the whole test, so a test that loops has to clear them before each
    // round.
    orv::ScopedMessageRecorder messages;
    orv::test::TempDir dir;

    // FormShow is left to the caller, because its return value is part of what several tests
    // check.
    std::unique_ptr<TForm_ClaimScore> form(const QString &folder)
    {
        return TForm_ClaimScore::CreateForClaim(nullptr, QStringLiteral("Sample, Pat Q"), QStringLiteral("POL-77"),
                                                QStringLiteral("CLM-1"), folder);
    }
    // findChild gives null when the object name or the type does not match, so the widget names
    // are something the tests depend on.
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QLatin1String(name));
    }
    // Prints the window's report into a PDF and gives its text.
    QString printed(TForm_ClaimScore &f)
    {
        const QString pdf = dir.file(QStringLiteral("score.pdf"));
        // Both prints of a test use the same file name. Without this removal a second print that
        // wrote nothing would pass on the text of the first.
        QFile::remove(pdf);
        // Must be in place before the click, since the click is what starts the printing.
        f.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
        child<QPushButton>(&f, "bbtnPrint")->click();
        // The -layout switch keeps the columns where they stand on the page, and the closing "-"
        // sends the text to standard output.
        return orv::test::runInstalledTool(QStringLiteral("pdftotext"),
                                           {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
};

// Follows the seven fixture rows into the tree: one top branch per estimate type that has rows,
// single findings directly below it, and the lump sums one level deeper under a row marked "List".
TEST_F(ClaimScore, TreeShowsGroupsListsAndDetailsButNoTotals)
{
    writeScoreFile(dir.path(), fixtureRows());
    auto f = form(dir.path());
    ASSERT_TRUE(f->FormShow());
    EXPECT_EQ(f->windowTitle(), "Estimate Evaluation");
    // None of the fixture rows carries a version, so this "1" does not come from them.
    EXPECT_EQ(child<QLabel>(f.get(), "lblVersion")->text(), "1");
    EXPECT_EQ(child<QLabel>(f.get(), "lblClaimNumber")->text(), "CLM-1");
    EXPECT_EQ(child<QLabel>(f.get(), "lblPolicyNumber")->text(), "POL-77");
    EXPECT_EQ(child<QLabel>(f.get(), "lblInsuredName")->text(), "Sample, Pat Q");
    auto *tree = child<QTreeWidget>(f.get(), "Tree");
    ASSERT_TRUE(tree);
    // Column 3 holds the score. It is hidden from the user but still filled, so its text can be
    // compared below.
    EXPECT_TRUE(tree->isColumnHidden(3));
    EXPECT_EQ(tree->columnWidth(1), 457);
    EXPECT_EQ(tree->headerItem()->text(2), "Parameter(s)");

    ASSERT_EQ(tree->topLevelItemCount(), 2); // no contents rows: no contents branch
    QTreeWidgetItem *building = tree->topLevelItem(0);
    EXPECT_EQ(building->text(0), "Building Estimate");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "A.P.S. Estimate");
    ASSERT_EQ(building->childCount(), 2); // depreciation, then the lump sums; no total
    QTreeWidgetItem *dep = building->child(0);
    EXPECT_EQ(dep->text(0), "Depreciation");
    EXPECT_EQ(dep->text(2), "11 - 20%");
    EXPECT_EQ(dep->text(3), "50");
    // A finding directly below an estimate branch has level 1, a line inside a list has level 2.
    EXPECT_EQ(f->TreeInfo(dep)->level, 1);
    QTreeWidgetItem *lumps = building->child(1);
    EXPECT_EQ(lumps->text(1), "Lump sum items");
    EXPECT_EQ(lumps->text(2), "List");
    // The list row shows no score of its own, not even the 30 points its three children add up to.
    EXPECT_EQ(lumps->text(3), "");
    ASSERT_EQ(lumps->childCount(), 3);
    // The three leading spaces belong to the text. The children keep the order of the file, and
    // 1234.5 is shown as $1,234.50, with two decimals and a thousands separator.
    EXPECT_EQ(lumps->child(0)->text(1), "   Kitchen -- Sink -- Amount:  $12.00");
    EXPECT_EQ(lumps->child(1)->text(1), "   Bath -- Tub -- Amount:  $1,234.50");
    EXPECT_EQ(f->TreeInfo(lumps->child(2))->level, 2);
    EXPECT_TRUE(building->isExpanded());
    // Both total rows have the category text "Score", so a walk over the items at every depth
    // shows that neither got in.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        EXPECT_NE((*it)->text(0), "Score");

    // Closing empties the tree, so item pointers such as building and lumps must not be used after
    // this call.
    f->FormClose();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ClaimScore, AMissingScoreFileWarnsAndCloses)
{
    auto f = form(dir.path());
    EXPECT_FALSE(f->FormShow());
    // The result is Accepted, the same as after the Done button. Only the false from FormShow
    // tells the two apart.
    EXPECT_EQ(f->result(), QDialog::Accepted);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].type, orv::MsgDlgType::Warning);
    EXPECT_EQ(messages->shown()[0].text,
              "The estimate evaluation results could not be found!\r\n\r\nThe results was not written! \r\n\r\n"
              "Please contact your system administrator to correct this problem.");
    EXPECT_EQ(child<QTreeWidget>(f.get(), "Tree")->topLevelItemCount(), 0);
}

TEST_F(ClaimScore, ADamagedScoreFileIsRefusedWithAClearError)
{
    // The first content lacks the "@LHC" mark that a built file starts with, the second has the
    // mark but no usable data after it. The second needs its length given, because it contains
    // zero bytes at which the constructor would otherwise stop; 20 counts 19 characters and the
    // closing zero.
    for (const QByteArray &bytes : {QByteArray("not a container"), QByteArray("@LHC\x10\0\0\0\1\2\3\4garbage", 20)}) {
        // The recorder lives as long as the test, so without this the second round would count two
        // messages.
        messages->clear();
        orv::test::writeFile(dir.file(QStringLiteral("Audit.asr")), bytes);
        auto f = form(dir.path());
        EXPECT_FALSE(f->FormShow());
        ASSERT_EQ(messages->shown().size(), 1u);
        EXPECT_EQ(messages->shown()[0].type, orv::MsgDlgType::Error);
        EXPECT_TRUE(messages->shown()[0].text.startsWith(QStringLiteral("The estimate evaluation results could not be read!")));
    }
}

// An empty folder name is no failure: FormShow returns true, whereas a folder without the score
// file makes it return false. The version label then shows "?".
TEST_F(ClaimScore, AnEmptyClaimFolderLoadsNothing)
{
    auto f = form(QString());
    EXPECT_TRUE(f->FormShow());
    EXPECT_EQ(child<QTreeWidget>(f.get(), "Tree")->topLevelItemCount(), 0);
    EXPECT_EQ(child<QLabel>(f.get(), "lblVersion")->text(), "?");
}

TEST_F(ClaimScore, HelpAndDone)
{
    writeScoreFile(dir.path(), fixtureRows());
    auto f = form(dir.path());
    f->FormShow();
    child<QPushButton>(f.get(), "BB_Help")->click();
    // The whole list is compared, so loading the form must not have raised a message before the
    // click.
    EXPECT_EQ(messages->texts(), QStringList({"The help for this screen needs to be written!"}));
    EXPECT_EQ(child<QPushButton>(f.get(), "BB_Help")->toolTip(), "Help on Estimate Evaluation");
    child<QPushButton>(f.get(), "ExitBtn")->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
}

// The report system keeps its defaults and queue in a data root.
class PrintedClaimScore : public ClaimScore {
protected:
    // Gives each printing test its own copy of the data root, made current before the form is
    // created.
    void SetUp() override
    {
        const QString root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
    }
    // The setting is made through a free function and is not tied to this object's life. Without
    // the reset a later test would still point at this test's folder.
    void TearDown() override { orv::test::pointDataRootAt(QString()); }
};

// Paper and tree differ here: the report prints a "Contents Estimate" heading although the fixture
// has no type 9 row, while the tree leaves such a branch out. The report also writes "APS" where
// the tree has "A.P.S.".
TEST_F(PrintedClaimScore, PrintedReportHasTitleBlockFooterAndAllThreeTypes)
{
    writeScoreFile(dir.path(), fixtureRows());
    auto f = form(dir.path());
    ASSERT_TRUE(f->FormShow());
    EXPECT_EQ(f->ReportSystem1->TitleSetup, "Output Options");
    const QString text = printed(*f);
    // The amount is looked for with one space after the colon, though the tree line has two,
    // because this text has been through pdftotext.
    for (const char *expected : {"CLAIM SCORING REPORT", "Supervisor/Manager:", "Date of Report:", "CLM-1",
                                 "POL-77", "Sample, Pat Q", "Claim Scoring Version:", "Page Number 1",
                                 "Building Estimate", "Contents Estimate", "APS Estimate", "Lump sum items",
                                 "Kitchen -- Sink -- Amount: $12.00", "11 - 20%", "Parameter"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Total Score")));
    EXPECT_FALSE(text.contains(QLatin1String("Page Number 2")));
    // A second print starts its pages at 1 again.
    EXPECT_TRUE(printed(*f).contains(QLatin1String("Page Number 1")));
}

// Ninety findings of the same category, subcategory and item form one group that is too long for a
// page. Looking for item 89, the last one, shows that the end of the group was not cut off.
TEST_F(PrintedClaimScore, AGroupBrokenByAPageRepeatsItsHeading)
{
    std::vector<Row> rows;
    // Row keeps only a pointer to the name, so the bytes need a place that lasts until the file is
    // written. A QByteArray local to the loop would leave the rows with dangling pointers.
    static QByteArray names[90];
    for (int i = 0; i < 90; ++i) {
        names[i] = "Item number " + QByteArray::number(i);
        rows.push_back({2, 10, 10, "Scoping", true, "Use of custom scope [90]", "Room", names[i].constData(), 5.0,
                        "Per Occurrence", 25});
    }
    writeScoreFile(dir.path(), rows);
    auto f = form(dir.path());
    ASSERT_TRUE(f->FormShow());
    const QString text = printed(*f);
    EXPECT_TRUE(text.contains(QLatin1String("Page Number 2")));
    EXPECT_TRUE(text.contains(QLatin1String("Use of custom scope [90] (Continued)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Room -- Item: Item number 89")));
    // Every page repeats the title block.
    EXPECT_GE(text.count(QLatin1String("CLAIM SCORING REPORT")), 2);
}

// Tests the two functions that turn a row into text, without form or file. The cases share
// location, detail and value, so differences come only from category, subcategory and name.
TEST(ClaimScoreLines, TreeAndReportLines)
{
    struct Case {
        int category, sub;
        const char *name;
        const char *tree;
        const char *report;
    };
    // The same row can read differently in tree and report: 10/10 shows the cost only in the tree,
    // 10/17 the detail only in the report, and 13/1 gives 5.25 in the tree but 5 on paper. In
    // 17/6, 17/4 and 18/3 the report line keeps the three leading spaces. With the name "N/A here"
    // neither line shows the name.
    const Case cases[] = {
        {10, 10, "Sink", "   Loc -- Sink -- Cost:  $5.25", "Loc -- Item: Sink"},
        {10, 18, "Sink", "   Loc -- Det", "Loc -- Sink\r\nDet"},
        {10, 19, "Sink", "   Loc -- Sink -- Det", "Loc -- Item: Sink"},
        {10, 17, "Sink", "   Loc -- Item: Sink", "Loc -- Det"},
        {10, 22, "Sink", "   Loc -- Sink -- Cost:  $5.25", "Loc -- Sink -- Cost:  $5.25"},
        {17, 12, "Sink", "   Loc -- Sink -- Cost:  $5.25", "Loc -- Sink -- Cost:  $5.25"},
        {17, 6, "Sink", "   Loc -- Sink -- Cost:  $5.25", "   Loc -- Sink -- Cost:  $5.25"},
        {13, 1, "Sink", "   Sink -- Waste Percent: 5.25", "Sink -- Waste Percent:   5"},
        {9, 0, "Sink", "   Loc -- Sink -- Amount:  $5.25", "Loc -- Sink -- Amount:  $5.25"},
        {4, 2, "Sink", "   Loc -- Sink --   ( Cost Diff.  5.25%)", "Loc -- Sink\r\n     ( Cost Diff.:  5.25%)"},
        {17, 4, "Sink", "   Loc -- Sink --   ( Cost Diff.  5.25%)", "   Loc -- Sink --   ( Cost Diff.  5.25%)"},
        {14, 0, "Sink", "   Loc -- Cost:  $5.25", "Loc -- Cost:  $5.25"},
        {18, 3, "Total: $5.00", "   Loc -- Total: $5.00", "   Loc -- Total: $5.00"},
        {5, 0, "N/A here", "   Loc", "Loc"},
        {1, 1, "Sink", "   Loc -- Item: Sink", "Loc -- Item: Sink"},
    };
    for (const Case &c : cases) {
        TScoreRow r;
        r.categoryId = c.category;
        r.subCatId = c.sub;
        r.location = QStringLiteral("Loc");
        r.name = QLatin1String(c.name);
        r.detail = QStringLiteral("Det");
        r.value = 5.25;
        EXPECT_EQ(ScoreTreeLine(r), QLatin1String(c.tree)) << c.category << "/" << c.sub;
        EXPECT_EQ(ScoreReportLine(r), QLatin1String(c.report)) << c.category << "/" << c.sub;
    }
}

// Goes through the registered command instead of creating the form itself: the command builds the
// scores and then opens the dialog, which the runner below takes over.
TEST_F(ClaimScore, TheEvaluationServiceBuildsTheScoresAndShowsThem)
{
    orv::test::AuditClaim claim;
    claim.area(10, "Kitchen");
    claim.estimate(5, 2, 1000, 100, 0, 900);
    claim.item(5, 100001, 10, 2, 50, "Custom shelf");
    // A marker instead of a real file. It has to read the same at the end, and no Audit.adt may
    // appear, which shows that the command writes the scores only.
    orv::test::writeFile(QDir(claim.path()).filePath(QStringLiteral("Audit.ads")), "kept");
    RegisterEstimateEvaluation();
    ASSERT_TRUE(GetClaimCommandServices().evaluateEstimates);
    QStringList seen;
    // Runs in place of the dialog's own loop. The texts are collected here because the test never
    // gets hold of the form itself. Another kind of dialog leaves the list empty, and the checks
    // below then fail.
    orv::controls::ScopedModalRunner runner([&seen](QDialog &dialog) {
        auto *f = qobject_cast<TForm_ClaimScore *>(&dialog);
        if (!f)
            return int(QDialog::Rejected);
        f->FormShow();
        for (QTreeWidgetItemIterator it(f->Tree); *it; ++it)
            seen << (*it)->text(1);
        return int(QDialog::Accepted);
    });
    GetClaimCommandServices().evaluateEstimates(nullptr, 1, {QString(), QString(), QString()}, claim.path(),
                                                QStringLiteral("Ins"), QStringLiteral("Pol"), QStringLiteral("Clm"));
    // The number in brackets counts the findings: one custom item of 50 was added above.
    EXPECT_TRUE(seen.contains(QStringLiteral("Use of custom scope [1]"))) << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("   Kitchen -- Custom shelf -- Cost:  $50.00")));
    EXPECT_EQ(orv::test::readFile(QDir(claim.path()).filePath(QStringLiteral("Audit.ads"))), "kept");
    EXPECT_FALSE(QFileInfo::exists(QDir(claim.path()).filePath(QStringLiteral("Audit.adt"))));
    // The command services are shared by the whole program, so the entry is cleared for later
    // tests.
    SetClaimCommandServices({});
}

} // namespace

namespace {

TEST(DemonstrationClaim, IsEvaluatedAndShownPerEstimateType)
{
    orv::ScopedMessageRecorder messages;
    orv::test::TempDir dir;
    MakeDemoEstimateClaim(dir.path());
    orv::audit::TForm_DataMine engine;
    // Returns true on failure, hence ASSERT_FALSE. The three flags ask for Audit.ads, Audit.adt
    // and Audit.asr in turn.
    ASSERT_FALSE(engine.Build_DataMine_File(1, QStringLiteral("Audit"), dir.path(), {QString(), QString(), QString()},
                                            true, true, true));
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    const orv::test::AuditRows ads = orv::test::readAuditFile(dir.file(QStringLiteral("Audit.ads")));
    EXPECT_EQ(ads.column("Est_Type"), QStringList({"2", "8", "9"}));
    // A null count would read as 0 and fail here, so this also shows that the areas were counted
    // for each type.
    for (const QVariantMap &row : ads.rows)
        EXPECT_GT(row.value(QStringLiteral("Num_of_Areas")).toInt(), 0);
    auto form = TForm_ClaimScore::CreateForClaim(nullptr, QStringLiteral("Sample"), QStringLiteral("P"),
                                                 QStringLiteral("SAMPLE-0001"), dir.path());
    ASSERT_TRUE(form->FormShow());
    QStringList titles;
    for (int i = 0; i < form->Tree->topLevelItemCount(); ++i)
        titles << form->Tree->topLevelItem(i)->text(0);
    EXPECT_EQ(titles, QStringList({"Building Estimate", "Contents Estimate", "A.P.S. Estimate"}));
    EXPECT_GT(form->Tree->topLevelItem(0)->childCount(), 0);
}

} // namespace

namespace {

// Every text of the tree, all columns.
QStringList treeTexts(QTreeWidget &tree)
{
    QStringList out;
    // The lambda calls itself, which needs a named std::function. An item's own columns come
    // before its children, so the texts follow the tree from top to bottom.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        for (int c = 0; c < item->columnCount(); ++c)
            out << item->text(c);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i));
    return out;
}

TEST_F(PrintedClaimScore, TheDemonstrationClaimsPricingTaxAndItemFindingsAreShownAndPrinted)
{
    // The claim gets a folder of its own, because the fixture's folder also holds the data root
    // and the PDF.
    const QString claimDir = dir.file(QStringLiteral("claim"));
    QDir().mkpath(claimDir);
    MakeDemoEstimateClaim(claimDir);
    {
        // The engine is gone at the end of this block, before the form opens the same folder. Only
        // the score file is asked for.
        orv::audit::TForm_DataMine engine;
        ASSERT_FALSE(engine.Build_DataMine_File(1, QStringLiteral("Audit"), claimDir, {QString(), QString(), QString()},
                                                false, false, true));
    }
    auto f = form(claimDir);
    ASSERT_TRUE(f->FormShow());
    const QStringList shown = treeTexts(*f->Tree);
    const QString printedText = printed(*f);
    // Its areas carry no length and width: no "even dimensions" finding.
    EXPECT_FALSE(shown.contains(QStringLiteral("Area dimensions in even or half foot increments")));
    // In the tree a whole cell must equal the finding, while the printed text is only searched for
    // it, so the tree check is the stricter one.
    for (const char *finding :
         {"Variance of cost override from original unit cost", "Use of Add-ons in estimate", "Deductible not taken",
          "Sales tax not applied to materials", "Pricing with even dollars (no cents)", "Number of times salvage used [1]"}) {
        EXPECT_TRUE(shown.contains(QLatin1String(finding))) << finding << "\n"
                                                            << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(printedText.contains(QLatin1String(finding))) << finding;
    }
}

} // namespace
