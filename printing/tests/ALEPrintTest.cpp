// The A.L.E. worksheet: what it prints, the totals it stores, the coverage it holds.

#include "printing/ALEPrint.h"

#include "foundation/TemplateTables.h"
#include "foundation/tests/ClaimFixture.h"
#include "printing/tests/PhoneBookRows.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"

#include <QLabel>

#include <gtest/gtest.h>

using orv::report::ReportCanvas;

namespace {

// Gives each test a claim of its own with three expense categories: 1 Housing, 2 Laundry, 3 Food.
// A test adds estimate and item rows, prints through print(), and then checks the page text or the
// fields stored in Estimate.db.
class ALEPrintTest : public orv::test::OneClaimDataRoot {
protected:
    // Collects the messages of a test: print() adds them to the failure when a run throws, and the
    // missing-estimate test compares them.
    orv::ScopedMessageRecorder messages;

    void SetUp() override
    {
        makeClaim({"CLAIMS.DB"}, {"Estimate.db", "ALECATS.DB", "ALEITEMS.DB", "Coverage.db", "LOCALPB.DB"},
                  {{"UsersClaimName", "ALE-7"}});
        QDir().mkpath(root.file("Help"));
        // This table is not among those passed to makeClaim, so it is built here from its template
        // layout, without rows.
        orv::db::Table help(root.file("Help"), "kvwhelp.db");
        help.createTable(templateLayout(*findTemplateTable(TemplatePlace::Help, QStringLiteral("kvwhelp.db"))));
        orv::test::addHeaderPhoneBook(claimDir);
        auto cats = openClaimTable("ALECATS.DB");
        for (auto [id, name] : {std::pair{1, "Housing"}, {2, "Laundry"}, {3, "Food"}})
            orv::test::addRow(*cats, {{"Catid", id}, {"Category", name}});
    }
    // The id is set by hand so that items can refer to it as EstID. The given values are written
    // after the defaults and can override them.
    void addEstimate(int id, orv::test::RowValues values)
    {
        auto t = openClaimTable("Estimate.db");
        t->append();
        t->fieldByName("UniqueTransaction")->setValue(id);
        t->fieldByName("EstimateType")->setValue(10);
        t->fieldByName("Description")->setValue("Family ALE");
        for (const auto &[name, value] : values)
            t->fieldByName(name)->setValue(value);
        t->post();
    }
    // `cat` is a Catid from SetUp. `est` need not have a row in Estimate.db; one test relies on
    // that.
    void addItem(int cat, int est, const QString &title, double normal, double actual)
    {
        auto t = openClaimTable("ALEITEMS.DB");
        orv::test::addRow(*t, {{"CatID", cat}, {"EstID", est}, {"Title", title}, {"Normal", normal}, {"Actual", actual}});
    }
    QVariant estimateField(int id, const char *name)
    {
        // Opens the table anew, so the value comes from the posted row and not from anything the
        // print item held.
        auto t = openClaimTable("Estimate.db");
        EXPECT_TRUE(t->locate("UniqueTransaction", {id}));
        return t->fieldByName(name)->value();
    }
    // Prints the worksheet of estimate `id`; the text of its pages.
    QString print(int id, bool exportMode = false, const std::function<void()> &duringRun = {})
    {
        // The item is driven directly, without TPrintListRun: this helper hooks the print event
        // alone and calls BeginPrint and EndPrint itself.
        TForm_ALEPrint item;
        item.RecordID = id;
        item.PrintType = ptALE;
        item.ExportDataMode = exportMode;
        ReportCanvas report;
        report.onPrint = [&](ReportCanvas &r) {
            item.Print(r);
            // Runs after the body has printed but before EndPrint, so the callback sees the tables
            // as they are while the item is still active.
            if (duringRun)
                duringRun();
        };
        try {
            item.BeginPrint();
            report.execute();
            item.EndPrint();
        } catch (...) {
            // Records the collected messages before passing the exception on; otherwise the
            // failure would not show what the item had reported.
            ADD_FAILURE() << messages->texts().join(QLatin1Char('\n')).toStdString();
            throw;
        }
        // A form feed separates the pages, so a text without one is a single page.
        return orv::report::pagesAsText(report.takePageStore());
    }
    // Takes the first matching line and collapses its runs of blanks, so expected texts need not
    // follow the column spacing. Without a match the result is empty.
    static QString lineWith(const QString &text, const QString &needle)
    {
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.contains(needle))
                return line.simplified();
        return QString();
    }
};

// Traces one estimate from its items to the stored totals. Actual is 1200 + 500 = 1700 and normal
// is 300, so the expense total is 1400; the advance of 200 leaves a claim amount of 1200.
TEST_F(ALEPrintTest, TheWorksheetAndItsStoredTotals)
{
    addEstimate(5, {{"MonthlyFRV", 900.0}, {"FRVBasis", "Comparable homes"}, {"FRVSource", "Agent"},
                    {"InsuredIncome", 52000.0}, {"Residents", 4}, {"Payment", 200.0}, {"Notes", "Receipts attached"}});
    addItem(1, 5, "Hotel", 0, 1200);
    // Two ways to be hidden: this item drops out of a category that still shows Hotel, while
    // Laundromat is the sole item of Laundry and takes its heading with it.
    addItem(1, 5, "Storage unit", 0, 0);
    addItem(2, 5, "Laundromat", 0, 0);
    addItem(3, 5, "Meals", 300, 500);
    // Belongs to estimate 6. If items were not limited to the printed estimate, the totals would
    // read 350 and 1770.
    addItem(3, 6, "Other estimate's meals", 50, 70);

    const QString text = print(5);
    EXPECT_EQ(text.count(QLatin1Char('\f')), 0);
    EXPECT_TRUE(text.contains("Family ALE"));
    EXPECT_EQ(lineWith(text, "Insured Annual Income"), QStringLiteral("Insured Annual Income : $52,000.00"));
    EXPECT_EQ(lineWith(text, "Family Members"), QStringLiteral("Family Members Residing at Location : 4"));
    EXPECT_EQ(lineWith(text, "Monthly Fair Rental Value"), QStringLiteral("Monthly Fair Rental Value : $900.00"));
    EXPECT_EQ(lineWith(text, "Source of Fair"), QStringLiteral("Source of Fair Rental Value : Agent"));
    // Items without an amount are hidden, and a category with none of them too.
    EXPECT_EQ(lineWith(text, "Housing"), QStringLiteral("Housing NORMAL ACTUAL"));
    EXPECT_EQ(lineWith(text, "Hotel"), QStringLiteral("Hotel $0.00 $1,200.00"));
    EXPECT_FALSE(text.contains("Storage unit"));
    EXPECT_FALSE(text.contains("Laundry"));
    EXPECT_FALSE(text.contains("Other estimate"));
    // The text grid may put two lines of the totals on one row: each label has its amount.
    const auto has = [&text](const char *label, const char *amount) {
        return lineWith(text, QLatin1String(label)).contains(QLatin1String(amount));
    };
    EXPECT_TRUE(has("Normal vs. Actual Expense Totals:", "$300.00 $1,700.00"));
    EXPECT_TRUE(has("Deduct Normal Expenses:", "($300.00)"));
    EXPECT_TRUE(has("Additional Living Expense Total:", "$1,400.00"));
    EXPECT_TRUE(has("Less Previously Paid Advances:", "($200.00)"));
    EXPECT_TRUE(has("A.L.E. Claim Amount:", "$1,200.00"));
    EXPECT_FALSE(text.contains("Excess Over Limit"));
    EXPECT_TRUE(text.contains("Receipts attached"));
    EXPECT_TRUE(text.contains("ALE-1/"));
    EXPECT_TRUE(text.contains("Page: 1"));

    // The adjuster line is the page's last body line, just above the footer.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int adjuster = -1, footer = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("ADJUSTER: ___"))
            adjuster = i;
        if (lines[i].contains("ALE-1/"))
            footer = i;
    }
    // An ASSERT, because going on with -1 would index outside the list.
    ASSERT_GE(adjuster, 0);
    EXPECT_TRUE(lines[adjuster].contains("DATE: ___________________"));
    EXPECT_GT(footer, adjuster);
    // Holds when the line is among the last nine of the text.
    EXPECT_GT(adjuster, lines.size() - 10);

    // The stored ACV is the total before advances, 1400, not the claim amount of 1200.
    EXPECT_DOUBLE_EQ(estimateField(5, "RCV").toDouble(), 1700);
    EXPECT_DOUBLE_EQ(estimateField(5, "Nonrecoverable").toDouble(), 300);
    EXPECT_DOUBLE_EQ(estimateField(5, "ACV").toDouble(), 1400);
}

TEST_F(ALEPrintTest, TotalsAreClampedAtZeroAndFairRentalLinesNeedAValue)
{
    // The raw results would be 500 - 800 = -300 in the first case and 400 - 1000 = -600 in the
    // second; both must print as $0.00. The third stays positive: 400 - 150 = 250.
    struct Case {
        double normal, actual, payment;
        const char *total, *claim;
    } cases[] = {
        {800, 500, 0, "$0.00", "$0.00"},        // normal above actual
        {100, 500, 1000, "$400.00", "$0.00"},   // advances above the total
        {100, 500, 150, "$400.00", "$250.00"},
    };
    int id = 1;
    // The rows of earlier cases stay in the tables, so each case prints under an estimate id of
    // its own.
    for (const Case &c : cases) {
        addEstimate(id, {{"Payment", c.payment}});
        addItem(3, id, "Meals", c.normal, c.actual);
        const QString text = print(id);
        EXPECT_TRUE(lineWith(text, "Additional Living Expense Total:").contains(c.total)) << id;
        EXPECT_TRUE(lineWith(text, "Claim Amount").endsWith(c.claim)) << id;
        // No case sets MonthlyFRV, FRVBasis or FRVSource, so no fair rental line may appear.
        EXPECT_FALSE(text.contains("Fair Rental"));
        EXPECT_EQ(text.contains("Previously Paid"), c.payment > 0);
        ++id;
    }
}

TEST_F(ALEPrintTest, ACategoryGoingOnToANewPageIsMarkedContinued)
{
    addEstimate(5, {});
    // Enough rows to overflow one page, each with an actual amount because items without one are
    // not printed.
    for (int i = 0; i < 90; ++i)
        addItem(1, 5, QStringLiteral("Night %1").arg(i + 1), 0, 100);
    const QString text = print(5);
    ASSERT_GE(text.count(QLatin1Char('\f')), 1);
    // Sections count from 0, so index 1 is the second page.
    const QString second = text.section(QLatin1Char('\f'), 1, 1);
    EXPECT_EQ(lineWith(second, "Housing"), QStringLiteral("Housing (Continued) NORMAL ACTUAL"));
    EXPECT_TRUE(second.contains("Page: 2"));
    EXPECT_TRUE(text.contains("Night 90"));
}

TEST_F(ALEPrintTest, TheCoverageIsHeldWhilePrintingAndAMissingOneIsDropped)
{
    {
        auto cov = openClaimTable("Coverage.db");
        orv::test::addRow(*cov, {{"Title", "Coverage D"}, {"InUse", true}, {"ActualLimit", 5000.0}});
    }
    // The table assigns the id when the row is added, so it is read back rather than assumed.
    const qint32 coverageId = [&] {
        auto cov = openClaimTable("Coverage.db");
        cov->first();
        return cov->fieldByName("UniqueTransaction")->asInteger();
    }();
    addEstimate(5, {{"ApplyCoverage", true}, {"Coverage", coverageId}});
    // Coverage.db has a single row, so an id 40 higher refers to no coverage.
    addEstimate(6, {{"ApplyCoverage", true}, {"Coverage", coverageId + 40}});
    addItem(3, 5, "Meals", 0, 100);

    // Starts as true so that the check below also fails if the callback never runs.
    bool inUseDuringRun = true;
    print(5, false, [&] {
        auto cov = openClaimTable("Coverage.db");
        cov->first();
        inUseDuringRun = cov->fieldByName("InUse")->asBoolean();
    });
    EXPECT_FALSE(inUseDuringRun);
    // After EndPrint the coverage must be in use again, and estimate 5 must still apply it.
    auto cov = openClaimTable("Coverage.db");
    cov->first();
    EXPECT_TRUE(cov->fieldByName("InUse")->asBoolean());
    EXPECT_TRUE(estimateField(5, "ApplyCoverage").toBool());

    print(6);
    // The flag is cleared in the stored row, not just ignored for this printout.
    EXPECT_FALSE(estimateField(6, "ApplyCoverage").toBool());
}

// Estimate 99 has an item with amounts but no row to store totals in. Row 5 is the only one in the
// table, so a write without a successful lookup would change its 11, 2 and 9. The run itself must
// end without an exception, leaving one message.
TEST_F(ALEPrintTest, AMissingEstimateRowWritesNoOtherEstimate)
{
    addEstimate(5, {{"RCV", 11.0}, {"Nonrecoverable", 2.0}, {"ACV", 9.0}});
    addItem(3, 99, "Meals", 300, 500);
    print(99);
    EXPECT_EQ(messages->texts(), QStringList{"Can not find ALE 99"});
    EXPECT_DOUBLE_EQ(estimateField(5, "RCV").toDouble(), 11);
    EXPECT_DOUBLE_EQ(estimateField(5, "Nonrecoverable").toDouble(), 2);
    EXPECT_DOUBLE_EQ(estimateField(5, "ACV").toDouble(), 9);
}

TEST_F(ALEPrintTest, TheFormAndItsRegistration)
{
    RegisterALEPrintItem();
    const TSourceIdent ident{ptALE, 5};
    auto item = CreatePrintItem(&ident);
    // The cast tells the registered class from the placeholder, which CreatePrintItem would return
    // without a registration.
    ASSERT_TRUE(dynamic_cast<TForm_ALEPrint *>(item.get()));
    EXPECT_EQ(item->windowTitle(), QStringLiteral("A.L.E.Worksheet"));
    EXPECT_EQ(item->findChild<QLabel *>("Label1")->text(), QStringLiteral("No Options for ALE Estimate Printing"));
    EXPECT_EQ(item->RecordID, 5);
    // The registry outlives the test, so the entry is taken out again for the tests that follow.
    UnregisterPrintItemClass(ptALE);
}

} // namespace
