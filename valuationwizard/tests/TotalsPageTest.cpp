// The valuation wizard's totals page on the test year's valuation, and the valuation report
// printed from it.

#include "SummaryPagesFixture.h"

#include "platform/report/PrintFile.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "valuationwizard/Vreport.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>

namespace {

using orv::controls::ScopedModalRunner;

// Checks the totals page against the engine behind it: the labels must carry the engine's own
// formatted texts, sit where the header height puts them, and be rebuilt when the page is shown
// again. Tests store their additions, valuation fields and claim fields first and then call
// page(), which opens the wizard if needed and moves to the totals page. Later changes to the data
// need another showing before the labels are compared. The last test follows the print button
// through the report dialog to a print file and reads its text back.
class TotalsPageTest : public SummaryPagesFixture {
public:
    TNI2VWizForm8 *page() { return showPage<TNI2VWizForm8>(ValuationPage::Totals); }

    // Turns a column of labels into a list, so one comparison covers the texts, their order and
    // their number.
    static QStringList texts(const std::vector<QLabel *> &labels)
    {
        QStringList out;
        for (QLabel *l : labels)
            out << l->text();
        return out;
    }
};

TEST_F(TotalsPageTest, ShowsTheRecalculatedValuationSectionBySection)
{
    addAddons(1, {{QStringLiteral("Porch"), 2500}});
    addAddons(2, {{QStringLiteral("Range"), 900}, {QStringLiteral("Hood"), 100}});
    // The deduction adds a fourth row to the three priced components, and the depreciation rate
    // feeds the depreciation and ACV figures checked below.
    setValuation({{"Building Depreciation", 12.5}, {"Subtract Basement Cost", true}});
    TNI2VWizForm8 *p = page();
    ASSERT_NE(p, nullptr);
    TVCostForm1 &e = *VCostForm1;
    EXPECT_EQ(texts(p->Components.left), (QStringList{"Foundations", "Framing", "Roofing", "Foundation"}));
    // Component positions count from 1 and labels from 0, so the second label pairs with position
    // 2. The addon getters below count from 0.
    EXPECT_EQ(p->Components.right[1]->text(), e.GetComponentCostTextByPos(2));
    EXPECT_TRUE(p->Components.right[3]->text().endsWith(')')); // the deduction
    EXPECT_EQ(texts(p->Additions.left), QStringList{e.GetAddonExpandedText(0)});
    EXPECT_EQ(texts(p->Additions.right), QStringList{e.GetAddonCostText(0)});
    EXPECT_EQ(p->Builtins.left.size(), 2u);
    // The components total takes the deduction in: 172,500.00 less 3.7 %.
    EXPECT_EQ(p->CompTotalValue->text(), e.GetTotalComponentCostText());
    // The literal amount pins the figure itself; the comparison above would also hold if the
    // engine and the page were wrong together. 3.7 % of 172,500.00 is 6,382.50, which leaves
    // 166,117.50.
    EXPECT_TRUE(p->CompTotalValue->text().startsWith("$166,117.50"));
    EXPECT_EQ(p->AddTotalValue->text(), e.GetTotalAddonCostText());
    EXPECT_EQ(p->BuiltinTotalValue->text(), e.GetTotalBuiltinCostText());
    EXPECT_EQ(p->StructureValue->text(), e.GetReplacementCostText());
    EXPECT_EQ(p->PerSqFtCaption->text(), "Per Sq. Ft.:");
    EXPECT_EQ(p->PerSqFtValue->text(), e.GetReplacementCostPerSqFtText());
    // The replacement cost appears twice, as the structure value of the upper part and again in
    // the bottom notebook, and both must show the same engine text.
    EXPECT_EQ(p->ReplacementValue->text(), e.GetReplacementCostText());
    EXPECT_EQ(p->ReplacementPerSqFt->text(), e.GetReplacementCostPerSqFtText() + " PSF");
    EXPECT_EQ(p->DepreciationValue->text(), e.GetDepreciationAmountText());
    EXPECT_EQ(p->DepreciationPercent->text(), "12.5 %");
    EXPECT_EQ(p->ACVValue->text(), e.GetDepreciatedValueText());
    EXPECT_EQ(p->ACVPerSqFt->text(), e.GetDepreciatedValuePerSqFtText() + " PSF");
    EXPECT_EQ(host->Label1->text(), "Valuation Summary. ");

    // The tabs switch the bottom notebook.
    EXPECT_EQ(p->TabSet1->tabText(1), "Insurance Values");
    EXPECT_EQ(p->Notebook1->currentIndex(), 0);
    p->TabSet1->setCurrentIndex(1);
    EXPECT_EQ(p->Notebook1->currentWidget(), p->InsurancePage);
}

TEST_F(TotalsPageTest, ThePerSquareFootCaptionFollowsTheStrategyAndTheCostData)
{
    struct Case {
        int type;
        const char *year, *caption;
    };
    // Type 2 words the caption for an average unit. The 2024V2A case leaves it empty, yet the
    // replacement cost is still shown and must match the engine.
    for (const Case &c : {Case{1, "2026V2A", "Per Sq. Ft.:"}, Case{2, "2026V2A", "Per Avg. Unit Sq. Ft.:"},
                          Case{1, "2024V2A", ""}}) {
        setValuation({{"Type", c.type}, {"DataYear", QString::fromLatin1(c.year)}, {"Building Units", 4}});
        values->first();
        // The page sequence depends on whether cost data is present, so page() looks for the
        // totals page by its kind and not by a fixed index.
        TNI2VWizForm8 *p = page();
        ASSERT_NE(p, nullptr) << c.type << c.year;
        EXPECT_EQ(p->PerSqFtCaption->text(), QLatin1String(c.caption)) << c.type << c.year;
        EXPECT_EQ(p->StructureValue->text(), VCostForm1->GetReplacementCostText());
        // page() opens the wizard only when it is not open, so hiding it here lets the next case
        // start from its own valuation values.
        host->hide();
    }
}

TEST_F(TotalsPageTest, RowsAreArrangedByTheHeaderHeight)
{
    // Six repeats make the text far too long for one line, which forces the wrapping measured
    // below.
    const QString longText = QStringLiteral("A covered porch with a long description that runs on ").repeated(6);
    addAddons(1, {{longText, 2500}, {QStringLiteral("Steps"), 300}});
    TNI2VWizForm8 *p = page();
    const int h = p->CompHeader->height();
    // The usable width is the scroll box less its frame on both sides, the extent of a scroll bar
    // and 4 pixels. The right-hand columns are measured back from this edge.
    const int width = p->ScrollBox1->width() - 2 * p->ScrollBox1->frameWidth()
                      - p->ScrollBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
    for (size_t i = 0; i < p->Components.left.size(); ++i) {
        // The row step is h * 5 / 4 in whole pixels, cut off before it is multiplied. With a
        // header 17 high the step is 21, so the fourth step lies at 84, where multiplying first
        // would give 85.
        EXPECT_EQ(p->Components.left[i]->y(), p->CompHeader->y() + int(i + 1) * (h * 5 / 4));
        EXPECT_EQ(p->Components.left[i]->x(), 2 * h);
        EXPECT_EQ(p->Components.right[i]->width(), 100);
        // The cost column is 100 wide and ends one header height short of the usable width.
        EXPECT_EQ(p->Components.right[i]->x() + 100, width - h);
    }
    // Three component rows take steps 1 to 3, as no basement deduction is set here, so the total
    // falls on step 4.
    EXPECT_EQ(p->CompTotalValue->y(), p->CompHeader->y() + 4 * (h * 5 / 4));
    EXPECT_EQ(p->AddHeader->y(), p->CompTotalValue->y() + h * 3 / 2);
    // The long description wraps; the next row starts below it, its cost on the first line.
    QLabel *first = p->Additions.left[0];
    QLabel *second = p->Additions.left[1];
    // More than twice the height of the one-line row proves that the text really wrapped;
    // otherwise the position checks below would say little.
    EXPECT_GT(first->height(), 2 * p->Additions.left[1]->height());
    EXPECT_EQ(p->Additions.right[0]->y(), first->y());
    // Addition rows are spaced by the height of the label above plus half a header, not by a fixed
    // step. With a header of 20 and a label of 60, the next row starts 70 lower.
    EXPECT_EQ(second->y(), first->y() + first->height() + h * 2 / 4);
    // The wrapped text must stop at least one header height before the cost column, so the two
    // never touch.
    EXPECT_LE(first->x() + first->width(), p->Additions.right[0]->x() - h);
    EXPECT_EQ(p->AddTotalValue->y(), second->y() + second->height() + h * 2 / 4);
    for (QLabel *value : {p->CompTotalValue, p->AddTotalValue, p->BuiltinTotalValue})
        EXPECT_EQ(value->x() + value->width(), width - h);
    // The captions of all three sections are lined up on the components total, which keeps them in
    // one column whatever their own amounts are.
    for (QLabel *caption : {p->CompTotalCaption, p->AddTotalCaption, p->BuiltinTotalCaption})
        EXPECT_EQ(caption->x() + caption->width(), p->CompTotalValue->x() - h);
    // Without built-ins the section is its header and its total.
    EXPECT_TRUE(p->Builtins.left.empty());
    // With no rows, the total follows the header by the same half-header gap that otherwise
    // separates it from the last row.
    EXPECT_EQ(p->BuiltinTotalValue->y(), p->BuiltinHeader->y() + p->BuiltinHeader->height() + h * 2 / 4);
}

// Every row the engine reports is shown, beyond the 50 pairs of a fixed store.
TEST_F(TotalsPageTest, ShowsEveryRowTheEngineReports)
{
    // Even numbers become additions and odd ones built-ins, 30 of each, so the 60 rows together
    // pass 50 while neither section does so alone.
    for (int i = 0; i < 60; ++i)
        addAddons(1 + i % 2, {{QStringLiteral("Item %1").arg(i), 10.0 + i}});
    TNI2VWizForm8 *p = page();
    EXPECT_EQ(p->Additions.left.size(), 30u);
    EXPECT_EQ(p->Builtins.left.size(), 30u);
    // One more and then 30 more bring the additions to 30 + 1 + 30 = 61, so now a single section
    // exceeds 50.
    addAddons(1, {{QStringLiteral("More"), 5}});
    for (int i = 0; i < 30; ++i)
        addAddons(1, {{QStringLiteral("Still more %1").arg(i), 1}});
    host->BackBtnClick();
    host->NextBtnClick(); // shown again: rebuilt from the engine
    // The page is fetched again after the round trip, so the checks do not depend on the earlier
    // pointer still being the shown page.
    p = qobject_cast<TNI2VWizForm8 *>(host->ShownPage());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Additions.left.size(), 61u);
    EXPECT_EQ(p->AddTotalValue->text(), VCostForm1->GetTotalAddonCostText());
}

TEST_F(TotalsPageTest, PrintValuationReportRunsTheReportOfTheWizard)
{
    setClaim({{"PolicyNumber", QStringLiteral("POL-7")}});
    TNI2VWizForm8 *p = page();
    const QString file = dir.file(QStringLiteral("valuation.kvp"));
    int runs = 0;
    ScopedModalRunner runner([&](QDialog &d) {
        auto *report = qobject_cast<TValuationReportForm *>(&d);
        EXPECT_NE(report, nullptr);
        // EXPECT does not stop the lambda, so a wrong dialog has to be cancelled here before the
        // null pointer is used.
        if (!report)
            return int(orv::mrCancel);
        ++runs;
        // The report dialog must belong to the wizard window it was started from.
        EXPECT_EQ(report->parent(), host.get());
        EXPECT_TRUE(report->RB_Trade->isEnabled());
        EXPECT_TRUE(report->RB_Detailed->isChecked());
        // Replaces the report's setup dialog: it sends the output to the file and returns true so
        // that printing goes on. The file name is captured by value, and the hook must be set
        // before OK is clicked, since the click runs the report.
        report->ReportSystem1->setupDialog = [file](TDBReportSystem &s) {
            EXPECT_EQ(s.TitleSetup, "Valuation Report Setup");
            s.OutputDest = TReportDest::File;
            s.OutputFileName = file;
            return true;
        };
        report->OKBtn->click();
        // Passes on the result the click has set, so the modal run ends as it would for a user.
        return report->result();
    });
    p->PrintReportBtn->click();
    // Guards the checks inside the lambda, which would be skipped without notice if the button
    // opened no dialog.
    EXPECT_EQ(runs, 1);
    const QString text = orv::report::pagesAsText(orv::report::loadPrintFile(file));
    EXPECT_TRUE(text.contains(QLatin1String("Building Valuation Report"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("POL-7")));
    // The disclaimer file written by the fixture has a %s in this sentence, which the report fills
    // with the year of the cost data.
    EXPECT_TRUE(text.contains(QLatin1String("Figures of the 2026 cost data.")));
    // The wizard goes on with its engine pointed at the valuation.
    EXPECT_EQ(VCostForm1->DatabaseKey(), kKey);
    EXPECT_TRUE(host->IsOpen());
}

} // namespace
