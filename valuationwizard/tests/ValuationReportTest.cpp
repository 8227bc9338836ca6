// The valuation report of the wizard: its summary, detailed and trade reports as printed
// text, page by page.

#include "SummaryPagesFixture.h"

#include "platform/report/PrintFile.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "valuationwizard/Vreport.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Tests print the report to a file and search its text, so they check wording and figures but not
// where anything stands on the page. Most change a few fields on top of the rows made in SetUp,
// call print() and look at the result.
class ValuationReportTest : public SummaryPagesFixture {
public:
    void SetUp() override
    {
        // The base makes the tables and must run first; the rows filled below are written into
        // them.
        SummaryPagesFixture::SetUp();
        setClaim({{"PolicyNumber", QStringLiteral("POL-1")}, {"ADJFirstName", QStringLiteral("Ann")},
                  {"ADJLastName", QStringLiteral("Adjuster")}, {"AdjCompanyPhone", QStringLiteral("555-0100")}});
        // The street holds a line break: the report is expected to show it as "1 Main St.  Rear",
        // with CR and LF each turned into one blank.
        setValuation({{"Owner First Name", QStringLiteral("Olga")},
                      {"Owner Last Name", QStringLiteral("Owner")},
                      {"Property Street", QStringLiteral("1 Main St.\r\nRear")},
                      {"Property City", QStringLiteral("Town")},
                      {"User Defined 2", QStringLiteral("555-0199")},
                      {"Building Year Built", 1990},
                      {"Building Depreciation", 10.0}});
        // Both tables stand on their first row before the engine recalculates, so the figures come
        // from the rows filled above. print() uses VCostForm1 without a null check, so the engine
        // has to exist before a test prints.
        values->first();
        claims->first();
        engine().UpdateAll();
    }

    // Prints the report as the dialog's OK does; the text of each page.
    QStringList print(const std::function<void(TValuationReportForm &)> &configure = {})
    {
        // The counter gives every print of a test its own file (report1.kvp, report2.kvp), so a
        // print that writes nothing cannot be mistaken for an earlier one.
        const QString file = dir.file(QStringLiteral("report%1.kvp").arg(++m_prints));
        TValuationReportForm form(nullptr);
        // The dialog is not run here, and it is Run() that normally decides whether the trade
        // report is offered; the button is therefore enabled by hand, by the same condition.
        form.RB_Trade->setEnabled(VCostForm1->HasTradeBreakdown());
        // The callback comes after the enabling and before OK, so it can check the button's state
        // as well as choose a report kind or hook a table.
        if (configure)
            configure(form);
        // Stands in for the printer setup dialog: it sends the output to the file and returns
        // true, as if the user had accepted.
        form.ReportSystem1->setupDialog = [file](TDBReportSystem &s) {
            s.OutputDest = TReportDest::File;
            s.OutputFileName = file;
            return true;
        };
        form.OKBtnClick();
        QStringList out;
        // A print that failed before writing leaves no file and gives an empty list; callers that
        // index the pages must check the size first.
        if (!QFile::exists(file))
            return out;
        const orv::report::PageStore pages = orv::report::loadPrintFile(file);
        // Page numbers start at 1 and the list at 0. Each page is converted with a range of just
        // itself, so out[0] is the text of page 1.
        for (int i = 1; i <= pages.pageCount(); ++i)
            out << orv::report::pagesAsText(pages, orv::report::PageRange(QString::number(i)));
        return out;
    }

private:
    int m_prints = 0;
};

// Does not stop at the first miss: each missing text is reported with the whole page, so one run
// shows all that is wrong.
void expectAll(const QString &page, std::initializer_list<const char *> texts)
{
    for (const char *t : texts)
        EXPECT_TRUE(page.contains(QLatin1String(t))) << t << "\n" << page.toStdString();
}

void expectNone(const QString &page, std::initializer_list<const char *> texts)
{
    for (const char *t : texts)
        EXPECT_FALSE(page.contains(QLatin1String(t))) << t;
}

TEST_F(ValuationReportTest, TheDetailedReportPrintsEveryPart)
{
    // Kind 1 is printed among the construction additions, kind 2 among the building systems and
    // equipment.
    addAddons(1, {{QStringLiteral("Porch"), 2500}});
    addAddons(2, {{QStringLiteral("Range"), 900}});
    const QStringList pages = print();
    // An assertion that ends the test, since pages[0] below would be out of range on an empty
    // list.
    ASSERT_EQ(pages.size(), 1);
    // The figures follow from each other: 172,500.00 + 2,500.00 + 900.00 = 175,900.00 replacement
    // value; 10 percent of it is 17,590.00, which leaves 158,310.00 actual cash value.
    expectAll(pages[0], {"Building Valuation Report", "Property Owner:", "Olga Owner", "Policy Number:", "POL-1",
                         "1 Main St.  Rear", "Appraiser:", "Ann Adjuster", "555-0100", "555-0199",
                         "Building Description", "Category:", "Residential", "Stories:", "Type:", "Frame",
                         "Year Built:", "1990", "Area:", "1500 Sq. Ft.", "Economic Age:", "Building Component",
                         "General Description", "Approximate Value", "Foundations", "2x4 studs at 16 in.", "$86,250.00",
                         "Total Components Value:  $172,500.00", "Construction Additions to the Building", "Porch",
                         "$2,500.00", "Total Construction Additions:  $2,500.00", "Building Systems and Equipment",
                         "Total Building Systems and Equipment:  $900.00", "Replacement Value:", "$175,900.00",
                         "Depreciation (10.00 %):", "$17,590.00", "Actual Cash Value:", "$158,310.00",
                         "Figures of the 2026 cost data."});
    expectNone(pages[0], {"(Cont.)", "Sub-Type:", "Avg Unit:"});
}

TEST_F(ValuationReportTest, TheSummaryLeavesTheDescriptionsOutAndKeepsTheTotal)
{
    const QStringList pages = print([](TValuationReportForm &f) {
        f.RB_Summary->setChecked(true);
        // With the insurance values off, the actual cash value must not be printed, though the
        // estimated totals still are.
        f.InsuranceValuesCheckBox->setChecked(false);
    });
    ASSERT_EQ(pages.size(), 1);
    expectAll(pages[0], {"Building Valuation Summary Report", "Framing", "Total Components Value:  $172,500.00",
                         "Total Building Estimated Value:", "Total Building Estimated Sq. Ft. Value:"});
    // No additions: neither their header nor their total line.
    expectNone(pages[0], {"2x4 studs", "Construction Additions", "Total Construction Additions",
                          "Building Systems and Equipment", "Actual Cash Value:"});
}

TEST_F(ValuationReportTest, TheTradeReportPrintsTheTradesInPlaceOfTheComponents)
{
    // The porch brings the replacement cost from 172,500.00 to 175,000.00. The trades share out
    // that whole sum, so the addition counts in the report though it is not named there.
    addAddons(1, {{QStringLiteral("Porch"), 2500}});
    const QStringList pages = print([](TValuationReportForm &f) {
        EXPECT_TRUE(f.RB_Trade->isEnabled());
        f.RB_Trade->setChecked(true);
    });
    ASSERT_EQ(pages.size(), 1);
    // 60 and 40 percent of the replacement cost, 175,000.00.
    expectAll(pages[0], {"Building Valuation Trade Report", "Building Trades", "Carpentry", "6.0", "$105,000.00",
                         "Roofing", "7.0", "$70,000.00", "Total:  $175,000.00", "Replacement Value:",
                         "Actual Cash Value:"});
    expectNone(pages[0], {"Total Components Value:", "Construction Additions", "Porch", "Foundations"});
}

TEST_F(ValuationReportTest, TradeIsOfferedOnlyWithATradeBreakdown)
{
    TValuationReportForm withTrades(nullptr);
    // Answers each modal dialog at once with its present result, so Run() returns without a user.
    // It must stay in scope for both calls of Run().
    orv::controls::ScopedModalRunner runner([](QDialog &d) { return int(d.result()); });
    withTrades.Run();
    EXPECT_TRUE(withTrades.RB_Trade->isEnabled());
    // The fixture's class 2 has no trade breakdown. A second form is made after the change, so
    // nothing of the first one's state is carried over.
    setValuation({{"Class", 2}});
    values->first();
    TValuationReportForm without(nullptr);
    without.Run();
    EXPECT_FALSE(without.RB_Trade->isEnabled());
    EXPECT_TRUE(without.RB_Detailed->isChecked());
}

TEST_F(ValuationReportTest, ComponentsWithoutCostAndUnusedDeductionsAreLeftOut)
{
    // An override of zero takes the component out of the sum as well as off the page: 172,500.00
    // less its 51,750.00 leaves the 120,750.00 that the basement deduction is worked from.
    setComponent(30, {{"UseOverride", true}, {"OverrideCost", 0.0}});
    setValuation({{"Subtract Basement Cost", true}});
    values->first();
    // The pages are joined, so the checks do not depend on where a page breaks.
    const QString p = print().join('\n');
    expectNone(p, {"Roofing", "Slab", "Adjustment"});
    expectAll(p, {"Foundation", "($4,467.75)"}); // 3.7 % of 120,750.00
}

TEST_F(ValuationReportTest, APerUnitAreaPrintsTheAverageUnitArea)
{
    setValuation({{"Type", 2}, {"Building Units", 4}, {"Class", 1}});
    values->first();
    const QString p = print().join('\n');
    expectAll(p, {"Average Unit Area:", "1500 Sq. Ft. (4 Units)", "Average Unit Replacement Sq. Ft Value:"});
}

TEST_F(ValuationReportTest, LaterPagesRepeatTheHeaderAsContinued)
{
    // Forty components with descriptions of 228 characters each are more than one page holds.
    for (int i = 0; i < 40; ++i)
        VCostForm1->AddComponent(QStringLiteral("Extra %1").arg(i), QStringLiteral("A long description ").repeated(12), 100);
    const QStringList pages = print();
    ASSERT_GE(pages.size(), 2);
    expectAll(pages[1], {"Building Valuation Report (Cont.)", "Property Owner:", "Olga Owner", "Policy Number:"});
    expectNone(pages[1], {"Building Description", "Category:"});
    for (const QString &page : pages)
        EXPECT_TRUE(page.contains(QLatin1String("Figures of the 2026 cost data.")));
    // The totals close the report, so they belong on the last page and must not appear on the
    // first.
    EXPECT_TRUE(pages.last().contains(QLatin1String("Actual Cash Value:")));
    EXPECT_FALSE(pages.first().contains(QLatin1String("Actual Cash Value:")));
}

// The disclaimer is printed by the routine that the claim report's valuation prints with.
TEST_F(ValuationReportTest, ADisclaimerThatCannotBeFilledIsShownAndLeftOut)
{
    // Two ways to fail: the empty text stands for no file at all, the other for a file whose text
    // has no place for the year.
    for (const QByteArray &text : {QByteArray(), QByteArray("No year here.")}) {
        QFile::remove(root + QStringLiteral("/disclmyy.txt"));
        if (!text.isEmpty())
            orv::test::writeFile(root + QStringLiteral("/disclmyy.txt"), text);
        // Cleared on each pass, so that texts()[0] below is the message of this print.
        rec->clear();
        const QString p = print().join('\n');
        EXPECT_TRUE(p.contains(QLatin1String("Actual Cash Value:")));
        EXPECT_FALSE(p.contains(QLatin1String("No year here.")));
        ASSERT_FALSE(rec->texts().isEmpty());
        EXPECT_TRUE(rec->texts()[0].startsWith(QStringLiteral("Unexpected Exception:  ")));
    }
}

TEST_F(ValuationReportTest, AClaimNotFoundPrintsEmptyClaimFields)
{
    // Another claim is in the table; the current claim row is one the table lacks.
    orv::test::addRow(*claims, {{"ClaimId", 2}, {"PolicyNumber", QStringLiteral("OTHER-9")},
                                {"ADJLastName", QStringLiteral("Stranger")}});
    // This table has a row with ClaimId 999, while `claims` holds only 1 and 2; the report must
    // leave the fields blank and not fall back on whichever row `claims` stands on.
    orv::db::Table own(claimDir, QStringLiteral("claims.db"));
    MakeRootTable(own, true);
    own.open();
    orv::test::addRow(own, {{"ClaimId", 999}});
    own.first();
    FolderTable = &own;
    const QString p = print().join('\n');
    // Put back before `own` goes out of scope, or FolderTable would point to a destroyed table.
    FolderTable = claims.get();
    expectAll(p, {"Building Valuation Report", "Policy Number:", "Appraiser:"});
    expectNone(p, {"POL-1", "OTHER-9", "Ann Adjuster", "Stranger", "555-0100"});
}

TEST_F(ValuationReportTest, RowsThatCannotBePreparedPrintNothingOfAnEarlierPrint)
{
    // Leaves a row in the report's work table as an earlier print would, so that printing it would
    // show.
    rows(claimDir, "STRPTTMP.DB", {{{"ComponentName", QStringLiteral("Stale row")}, {"ComponentCost", QStringLiteral("$1.00 ")}}});
    rec->clear();
    const QString p = print([](TValuationReportForm &f) {
                          // Makes every post to the work table fail, so the rows of this print
                          // cannot be prepared.
                          f.ReportTempTable->beforePost = [](orv::db::DataSet &) {
                              throw orv::EDatabaseError(QStringLiteral("disk full"));
                          };
                      }).join('\n');
    expectNone(p, {"Stale row", "Building Valuation Report"});
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Unexpected exception in TValuationReportForm.ReportSystem1BeforePrint")))
        << rec->texts().join('|').toStdString();
}

} // namespace
