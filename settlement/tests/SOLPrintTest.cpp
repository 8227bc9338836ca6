/*
 * Prints statements of loss from rows of the statement table and checks the text of the resulting
 * pages. A test adds its rows through SOLFixture and then calls print(), which creates the
 * registered print item, runs it through RunPrintList on a ReportCanvas and returns one string per
 * page. Registration in SetUp has to come before print(), because CreatePrintItem finds the item
 * class that way. Tests join the pages when only the text matters and look at single pages when a
 * page break or the numbering does.
 */
#include "settlement/SOLPrint.h"

#include "estimate/tests/EstimateTestTables.h"
#include "foundation/ProductHooks.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "printing/PrintListRun.h"
#include "settlement/tests/SOLFixture.h"

#include <QRegularExpression>

namespace {

using orv::report::ReportCanvas;

// An item that prints one line on its own page.
class OtherItem : public TForm_ORVPrint {
public:
    void Print(ReportCanvas &report) override
    {
        report.home();
        report.print(QStringLiteral("Another item"));
    }
};

class SOLPrint : public SOLFixture {
public:
    void SetUp() override
    {
        SOLFixture::SetUp();
        // A fixed version keeps the printed mark "SOL-1/2.6" the same in any build.
        SetProductHooks({nullptr, nullptr, [] { return QStringLiteral("ORVANE Adjuster"); },
                         [] { return QStringLiteral("2.6"); }});
        RegisterSOLPrintItem();
    }
    void TearDown() override
    {
        // The registration and the hooks are not members of the fixture and would outlive it, so
        // they are taken back here before the claim folder goes.
        UnregisterPrintItemClass(ptStatementOfLoss);
        SetProductHooks({});
        SOLFixture::TearDown();
    }

    // The statement printed by the print manager's item, after `before` when given.
    QStringList print(bool afterAnother = false)
    {
        TSourceIdent ident{ptStatementOfLoss, -1};
        std::unique_ptr<TForm_ORVPrint> item = CreatePrintItem(&ident);
        EXPECT_NE(dynamic_cast<TForm_SOLPrint *>(item.get()), nullptr);
        OtherItem other;
        // The list holds plain pointers; the items stay owned by this function and live until the
        // run is over.
        std::vector<TForm_ORVPrint *> items;
        if (afterAnother)
            items.push_back(&other);
        items.push_back(item.get());
        ReportCanvas report;
        // The callback has to execute the report, because the pages are taken from the canvas
        // right after the run.
        RunPrintList(items, report, [&report] { report.execute(); });
        const orv::report::PageStore pages = report.takePageStore();
        // Report pages count from 1 and the list from 0, so out[1] is the page marked "Page: 2".
        QStringList out;
        for (int i = 1; i <= pages.pageCount(); ++i)
            out << orv::report::pagesAsText(pages, orv::report::PageRange(QString::number(i)));
        return out;
    }
};

TEST_F(SOLPrint, SectionsWithDefaultHeadingsAndStoredFigures)
{
    setRow(claims.get(), {{"TypeOfPolicy", QStringLiteral("HO-3")}, {"PolicyNumber", QStringLiteral("P-77")},
                          {"PolicyFrom", QDate(2024, 1, 1)}, {"PolicyTo", QDate(2025, 1, 1)}});
    // Never recalculated: the stored derived figures print as they are.
    addSOLRow({{"EstimateType", 2}, {"CoverageAmount", 100000.0}, {"CoverageDeductible", 500.0},
               {"Replacement", QStringLiteral("YES")}, {"Vrcv", 200000.0}, {"Vdep", 1.0}, {"Vacv", 3.0},
               {"Rcv", 10000.0}, {"Dep", 1500.0}, {"Acv", 8500.0}, {"Rec", 1000.0}, {"Non", 500.0},
               {"Payable", 1234.0}, {"Advance1", 100.0}, {"PayableNow", 1134.0},
               {"ENotes", QStringLiteral("estimate remark")}});
    addSOLRow({{"EstimateType", 8}, {"Replacement", QStringLiteral("NO")}});
    // "Not Applicable" without figures counts as an empty row, while the "NO" of the row above is
    // enough to print its section.
    addSOLRow({{"EstimateType", 9}, {"Replacement", QStringLiteral("Not Applicable")}});
    addSOLRow({{"EstimateType", 10}, {"Rcv", 300.0}, {"Payable", 300.0}});
    // The row is not empty, since Rcv is 99; its zero coverage amount is what keeps the recap out.
    addSOLRow({{"EstimateType", 100}, {"CoverageAmount", 0.0}, {"Rcv", 99.0}});

    // The stored figures do not add up: 200,000 less a depreciation of 1 is not 3, and 8,500 less
    // the deductible of 500 is not 1,234. Finding $1,234.00 in the text therefore shows that the
    // amount was not worked out again.
    const QStringList out = print();
    const QString all = out.join('\n');
    for (const char *text : {"STATEMENT OF LOSS", "CLAIM RECAPITULATION", "Policy Information", "Policy Type:", "HO-3",
                             "Policy Number:", "P-77", "Policy Term:", "01/01/2024 to 01/01/2025", "Coverage A",
                             "$100,000.00", "Replacement Cost:", "YES", "Property Valuation", "$200,000.00",
                             "**Depreciation:", "Recoverable:", "Non-recoverable:", "$1,234.00",
                             "Less Advance on :", "CLAIM NOW PAYABLE:", "$1,134.00", "Estimate Comments:",
                             "estimate remark", "Coverage B", "NO", "Coverage D", "A.L.E. Total:", "Unlimited",
                             "SOL-1/2.6", "Page: 1"})
        EXPECT_TRUE(all.contains(QLatin1String(text))) << text;
    // Nothing worth printing on the contents row; a recap without coverage is left out.
    EXPECT_FALSE(all.contains(QStringLiteral("Coverage C")));
    EXPECT_FALSE(all.contains(QStringLiteral("Recap of Coverages")));
    // The A.L.E. row has no advances: no amount now payable of its own.
    EXPECT_EQ(all.count(QStringLiteral("CLAIM NOW PAYABLE:")), 1);
    EXPECT_FALSE(all.contains(QStringLiteral("(continued)")));
}

TEST_F(SOLPrint, CoverageHeadingsComeFromTheEstimatesAndTheRecapPrints)
{
    openEstimates();
    const int key = addCoverage(QStringLiteral("Coverage A"), QStringLiteral("Dwelling"), 100000, 500);
    estimates->append();
    // The estimate ties the two sides together: its EstimateType matches the statement row and its
    // Coverage holds the key of the new coverage, from which the heading gets "Dwelling".
    orv::test::setFields(*estimates, {{"UniqueTransaction", 1001}, {"EstimateType", 2}, {"Coverage", key},
                                      {"ApplyCoverage", true}, {"UseOnForms", true}});
    estimates->post();
    addSOLRow({{"EstimateType", 2}, {"CoverageAmount", 100000.0}, {"Rcv", 10.0}, {"Advance2", 5.0},
               {"AdvanceD2", QDate(2024, 2, 3)}});
    // No recap row is added by hand, so this has to run after the statement row is in the table
    // and before printing.
    BuildSOLRecap(claimDir);
    const QString all = print().join('\n');
    EXPECT_TRUE(all.contains(QStringLiteral("Coverage A - Dwelling")));
    // Advance2 has a date here. In the first test Advance1 has none, and the line stays "Less
    // Advance on :".
    EXPECT_TRUE(all.contains(QStringLiteral("Less Advance on 02/03/2024:")));
    EXPECT_TRUE(all.contains(QStringLiteral("Recap of Coverages")));
    EXPECT_TRUE(all.contains(QStringLiteral("Total Advances:")));
    // The statement has an advance but no adjustment, and the recap leaves out the total that has
    // nothing in it.
    EXPECT_FALSE(all.contains(QStringLiteral("Total Adjustments:")));
}

TEST_F(SOLPrint, AfterAnotherItemPagesRunOnWithoutPolicyInformation)
{
    addSOLRow({{"EstimateType", 2}, {"CoverageAmount", 10.0}});
    const QStringList out = print(true);
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out[0].contains(QStringLiteral("Another item")));
    EXPECT_TRUE(out[1].contains(QStringLiteral("STATEMENT OF LOSS")));
    // The policy block belongs to a statement that opens the report; here the statement starts on
    // the second page and only continues the page count.
    EXPECT_FALSE(out[1].contains(QStringLiteral("Policy Information")));
    EXPECT_TRUE(out[1].contains(QStringLiteral("Page: 2")));
}

TEST_F(SOLPrint, ASectionBrokenAcrossPagesRepeatsItsHeading)
{
    QStringList notes;
    for (int i = 1; i <= 90; ++i)
        notes << QStringLiteral("coverage note %1").arg(i);
    addSOLRow({{"EstimateType", 2}, {"CoverageAmount", 10.0}, {"CNotes", notes.join(QStringLiteral("\r\n"))}});
    addSOLRow({{"EstimateType", 9}, {"CoverageAmount", 20.0}});
    const QStringList out = print();
    ASSERT_GE(out.size(), 2);
    EXPECT_TRUE(out[0].contains(QStringLiteral("Policy Information")));
    EXPECT_FALSE(out[1].contains(QStringLiteral("Policy Information")));
    EXPECT_TRUE(out[1].contains(QStringLiteral("Coverage A (continued)")));
    EXPECT_TRUE(out[1].contains(QStringLiteral("Page: 2")));
    const QString all = out.join('\n');
    // The lookahead keeps "coverage note 1" from matching inside "coverage note 10". A count of
    // exactly one shows that the page break neither lost nor repeated a line.
    for (int i = 1; i <= 90; ++i)
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("coverage note %1(?!\\d)").arg(i))), 1) << i;
    // The second section is short and starts after the long one, so its heading must not be marked
    // as continued.
    EXPECT_FALSE(all.contains(QStringLiteral("Coverage C (continued)"))) << out.last().toStdString();
}

} // namespace
