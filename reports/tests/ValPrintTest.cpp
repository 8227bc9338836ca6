/*
 * Prints building valuations and checks the text of the resulting pages. The first fixture builds
 * a claim folder with one valuation, a cost data year and a disclaimer file; its tests price the
 * valuation through the cost engine, change a field or an option, and run the print item alone.
 * The second fixture puts the same item in a list with estimates and behind the print manager.
 * Print items come from a registry, so each fixture registers the valuation item in SetUp and
 * removes it in TearDown. The valuation table is reached through the global ValueTable, which must
 * point to a live table while printing.
 */
#include "reports/ValPrint.h"

#include "claims/tests/ClaimFolderFixture.h"
#include "estimate/EstimatingEnvironment.h"
#include "platform/core/Errors.h"
#include "platform/report/PageStore.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "printing/PrintListRun.h"
#include "valuation/tests/CostDataFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QRadioButton>

namespace {

using orv::report::ReportCanvas;
constexpr int kKey = CostDataFixture::kKey;

// One claim with one valuation. The order in a test is price(), then any changes to the stored
// rows, then print().
class ValPrint : public ClaimFolderFixture {
public:
    std::unique_ptr<orv::db::Table> values;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        // The valuation can print only if its data year matches this one; a test below changes
        // "DataYear" to show it.
        CostDataFixture::makeYearIn(root, QStringLiteral("2026V2A"), {});
        CostDataFixture::makeValuationTables(claimDir);
        // One "%s" for the data year among other percent signs. Passing this text to a
        // printf-style call would misread "% o" and "%d", so the report has to replace the one
        // marker and leave the rest.
        orv::test::writeFile(root + QStringLiteral("/disclmyy.txt"),
                             QByteArray("Costs of the %s data year; 100% of a figure is %d of nothing."));
        setRow(claims.get(), {{"PolicyNumber", QStringLiteral("POL-1")}, {"ADJFirstName", QStringLiteral("Ann")},
                              {"ADJLastName", QStringLiteral("Adjuster")}, {"AdjCompanyPhone", QStringLiteral("555-0100")}});
        values = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Value.db"));
        values->open();
        CostDataFixture::addValuation(*values);
        // The street holds a line break on purpose: CR and LF must each come out as a space,
        // giving "1 Main St.  Rear" on one line.
        setValuation({{"Owner First Name", QStringLiteral("Olga")},
                      {"Owner Last Name", QStringLiteral("Owner")},
                      {"Property Street", QStringLiteral("1 Main St.\r\nRear")},
                      {"Property City", QStringLiteral("Town")},
                      {"Property State", QStringLiteral("ST")},
                      {"Property Zip", QStringLiteral("10101")},
                      {"User Defined 2", QStringLiteral("555-0199")},
                      {"CategoryDescription", QStringLiteral("Residential")},
                      {"TypeDescription", QStringLiteral("One story")},
                      {"ClassDescription", QStringLiteral("Frame")},
                      {"Building Depreciation", 10.0}});
        ValueTable = values.get();
        RegisterValuationPrintItem();
    }

    void TearDown() override
    {
        // Registry entry, form and global pointer go before the table is released, so nothing is
        // left pointing at a closed table when the base fixture removes its own.
        UnregisterPrintItemClass(ptValuation);
        delete VCostForm1;
        ValueTable = nullptr;
        values.reset();
        ClaimFolderFixture::TearDown();
    }

    // Edits the first record, which is enough because the fixture adds a single valuation. When
    // called after price() it changes just the named fields and leaves the engine's stored figures
    // as they are.
    void setValuation(FieldValues v)
    {
        values->first();
        values->edit();
        for (const auto &[name, value] : v)
            values->fieldByName(QLatin1String(name))->setValue(value);
        values->post();
    }

    // Prices the valuation as the wizard would: components at quality 3, the given
    // additions (kind 1) and built-ins (kind 2) as custom rows.
    void price(std::initializer_list<std::pair<int, double>> addons = {})
    {
        {
            // The inner scope closes the table again, so the custom rows are stored before the
            // engine starts pricing. With a quantity of 1, the unit cost is also the amount
            // printed.
            orv::db::Table t(claimDir, QStringLiteral("STADDON.DB"));
            t.open();
            for (const auto &[kind, cost] : addons)
                orv::test::addRow(t, {{"DBKey", kKey}, {"AddonBuiltinType", kind}, {"GroupIndex", -1},
                                      {"Description", QStringLiteral("Custom %1").arg(cost)}, {"Quantity", 1.0},
                                      {"UnitCost", cost}});
        }
        VCostEngineUse use;
        use->Reset();
        // Folder and key tell the engine which valuation to work on, so they are set before the
        // call that creates the figures.
        use->SetDatabaseName(claimDir);
        use->SetDatabasekey(kKey);
        use->CreateNewValuation(3, false);
        use->UpdateAll();
    }

    // Prints the valuation item; the text of each page.
    QStringList print(const std::function<void(TForm_ValPrint &)> &configure = {})
    {
        TSourceIdent ident{ptValuation, kKey};
        // Goes through the registry as a real print list does, so the registration is tested along
        // with the item.
        std::unique_ptr<TForm_ORVPrint> item = CreatePrintItem(&ident);
        auto *typed = dynamic_cast<TForm_ValPrint *>(item.get());
        EXPECT_NE(typed, nullptr);
        // Options are set after the item exists and before the run. Every call of print() makes a
        // new item, so a box changed for one print doesn't carry over to the next.
        if (configure)
            configure(*typed);
        ReportCanvas report;
        RunPrintList({item.get()}, report, [&report] { report.execute(); });
        orv::report::PageStore pages = report.takePageStore();
        QStringList out;
        // Page ranges count from 1, so the list index of a page is one less than its number.
        for (int i = 1; i <= pages.pageCount(); ++i)
            out << orv::report::pagesAsText(pages, orv::report::PageRange(QString::number(i)));
        return out;
    }
};

TEST_F(ValPrint, DetailedReportPrintsEveryPart)
{
    // The expected figures add up from here: components 172,500 + additions 2,500 + equipment 900
    // = 175,900 replacement value. Depreciation at 10% is 17,590, which leaves 158,310 as actual
    // cash value.
    price({{1, 2500}, {2, 900}});
    const QStringList pages = print();
    ASSERT_EQ(pages.size(), 1);
    const QString &p = pages[0];
    for (const char *text :
         {"Building Valuation Report", "Property Owner:", "Olga Owner", "Policy Number:", "POL-1", "1 Main St.  Rear",
          "Town, ST 10101", "Appraiser:", "Ann Adjuster", "555-0100", "555-0199", "Building Description",
          "Residential", "One story", "Sub-Type:", "Frame", "Area:", "1500 Sq. Ft.", "Building Component",
          "General Description", "Approximate Value", "Foundations", "2x4 studs at 16 in.", "$86,250.00",
          "Total Components Value:  $172,500.00", "Construction Additions to the Building", "Custom 2500",
          "$2,500.00", "Total Construction Additions:  $2,500.00", "Building Systems and Equipment",
          "Total Building Systems and Equipment:  $900.00", "Replacement Value:", "$175,900.00",
          "Replacement Sq. Ft. Value:", "Depreciation (10.00 %):", "$17,590.00", "Actual Cash Value:",
          "$158,310.00", "Actual Cash Sq. Ft. Value:",
          // The disclaimer's "%s" takes the data year; its other "%" stay as they are.
          "Costs of the 2026 data year; 100% of a figure is %d of nothing."})
        EXPECT_TRUE(p.contains(QLatin1String(text))) << text;
    // The continuation mark belongs to later pages, and this report fits on one.
    EXPECT_FALSE(p.contains(QStringLiteral("(Cont.)")));
}

TEST_F(ValPrint, SummaryOmitsDescriptionsAndEmptyGroupsPrintNothing)
{
    // No additions or built-ins, so both groups are empty and must not print even their headings
    // or a zero total.
    price();
    // A class of "All" says nothing about the building, so the "Sub-Type:" line is dropped; with
    // "Frame" in the test above it prints.
    setValuation({{"ClassDescription", QStringLiteral("All")}});
    const QStringList pages = print([](TForm_ValPrint &item) {
        item.RB_Summary->setChecked(true);
        // Without the insurance values the report ends with estimated totals, and depreciation and
        // actual cash value don't appear.
        item.InsuranceValuesCheckBox->setChecked(false);
    });
    ASSERT_EQ(pages.size(), 1);
    const QString &p = pages[0];
    EXPECT_TRUE(p.contains(QStringLiteral("Building Valuation Summary Report")));
    EXPECT_TRUE(p.contains(QStringLiteral("General Description")));
    EXPECT_TRUE(p.contains(QStringLiteral("Framing")));
    EXPECT_FALSE(p.contains(QStringLiteral("2x4 studs")));
    EXPECT_FALSE(p.contains(QStringLiteral("Sub-Type:")));
    EXPECT_FALSE(p.contains(QStringLiteral("Construction Additions")));
    EXPECT_FALSE(p.contains(QStringLiteral("Building Systems and Equipment")));
    EXPECT_TRUE(p.contains(QStringLiteral("Total Building Estimated Value:")));
    EXPECT_TRUE(p.contains(QStringLiteral("Total Building Estimated Sq. Ft. Value:")));
    EXPECT_FALSE(p.contains(QStringLiteral("Actual Cash Value:")));
}

TEST_F(ValPrint, ZeroComponentsAreLeftOutAndDeductionsPrintNegative)
{
    price();
    setValuation({{"Subtract Basement Cost", true}});
    {
        orv::db::Table t(claimDir, QStringLiteral("STRUVALU.DB"));
        t.open();
        // Overrides one component's cost with 0 after pricing. The print has to work from the
        // override: a cost of 0 that merely counted as "no override" would bring Roofing back.
        ASSERT_TRUE(t.locate(QStringLiteral("ComponentIndex"), {30}));
        t.edit();
        t.fieldByName(QStringLiteral("UseOverride"))->setAsBoolean(true);
        t.fieldByName(QStringLiteral("OverrideCost"))->setAsFloat(0);
        t.post();
    }
    const QString p = print().join(QLatin1Char('\n'));
    EXPECT_FALSE(p.contains(QStringLiteral("Roofing")));
    EXPECT_TRUE(p.contains(QStringLiteral("Foundation")));
    // The base shows that the override took effect: the components drop from 172,500.00 to
    // 120,750.00, and 3.7% of that is 4,467.75. On the full amount the deduction would be
    // 6,382.50. Parentheses mark it as negative.
    EXPECT_TRUE(p.contains(QStringLiteral("($4,467.75)"))); // 3.7 % of 120,750.00
}

TEST_F(ValPrint, AdjustmentFactorVerbiageFollowsItsBox)
{
    price();
    {
        // The engine is released at the end of this scope, before the print uses it. No pricing
        // call follows the change, so the factor has to be found by the print itself.
        VCostEngineUse use;
        use->Reset();
        use->SetDatabaseName(claimDir);
        use->SetDatabasekey(kKey);
        use->SetComponentAdjFactByPos(2, 12.5);
    }
    EXPECT_TRUE(print().join(QLatin1Char('\n')).contains(QStringLiteral("Component Adjustment Factor: 12.5%.")));
    // The first print leaves the box alone and shows the sentence, so the box is on by default.
    // Clearing it removes the sentence although the factor is still stored.
    EXPECT_FALSE(print([](TForm_ValPrint &item) { item.ChkBox_BaseAdj->setChecked(false); })
                     .join(QLatin1Char('\n'))
                     .contains(QStringLiteral("Component Adjustment Factor")));
}

TEST_F(ValPrint, LaterPagesRepeatTheHeaderAsContinued)
{
    price();
    {
        VCostEngineUse use;
        use->Reset();
        use->SetDatabaseName(claimDir);
        use->SetDatabasekey(kKey);
        // 40 rows, each with a description of 12 x 19 = 228 characters, are more than one page can
        // hold. The exact page count depends on the layout, so the test asks for at least two.
        for (int i = 0; i < 40; ++i)
            use->AddComponent(QStringLiteral("Extra %1").arg(i), QStringLiteral("A long description ").repeated(12), 100);
    }
    const QStringList pages = print();
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Building Valuation Report (Cont.)")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Property Owner:")));
    // The owner block repeats on the second page, while the building description stays on the
    // first. The disclaimer has to be on every page.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Building Description")));
    for (const QString &page : pages)
        EXPECT_TRUE(page.contains(QStringLiteral("Costs of the 2026 data year")));
}

TEST_F(ValPrint, DisclaimerThatCannotBeFilledIsShownAndLeftOut)
{
    price();
    // Two ways to fail: an empty entry stands for no file at all, the other for a file without the
    // "%s" marker. The old file is removed in both rounds, so the first one doesn't find the text
    // written by SetUp.
    for (const QByteArray &text : {QByteArray(), QByteArray("No year here.")}) {
        QFile::remove(root + QStringLiteral("/disclmyy.txt"));
        if (!text.isEmpty())
            orv::test::writeFile(root + QStringLiteral("/disclmyy.txt"), text);
        // Clears the messages of the round before, so the first text checked belongs to this
        // print. A bad disclaimer is reported but doesn't stop the report, and text without the
        // year isn't printed.
        rec->clear();
        const QString p = print().join(QLatin1Char('\n'));
        EXPECT_TRUE(p.contains(QStringLiteral("Actual Cash Value:")));
        EXPECT_FALSE(p.contains(QStringLiteral("No year here.")));
        ASSERT_FALSE(rec->texts().isEmpty());
        EXPECT_TRUE(rec->texts()[0].startsWith(QStringLiteral("Unexpected Exception:  ")));
    }
}

TEST_F(ValPrint, OptionsAreStoredAndLoaded)
{
    orv::db::Table t(root, QStringLiteral("Queue.db"));
    t.open();
    // The row exists only to provide a field that can be written to. It stays in append state
    // throughout and is cancelled at the end, so nothing reaches the queue.
    t.append();
    orv::db::Field &field = *t.fieldByName(QStringLiteral("MTFile"));
    struct Case {
        const char *kind, *values;
        bool summary, insurance;
    };
    // "1" selects the detailed report, while "0" and "2" both give the summary; the trade button
    // is never selected. The flag must be exactly "TRUE": "true" in lower case counts as off.
    for (const Case &c : {Case{"0", "TRUE", true, true}, Case{"1", "FALSE", false, false}, Case{"2", "TRUE", true, true},
                          Case{"1", "true", false, false}}) {
        field.setAsBytes(QByteArray("[ORVPrint]\r\nRadioGroup1=") + c.kind + "\r\nInsuranceValuesCheckBox=" + c.values
                         + "\r\n");
        TForm_ValPrint item;
        item.LoadOptions(field);
        EXPECT_EQ(item.RB_Summary->isChecked(), c.summary) << c.kind;
        EXPECT_EQ(item.InsuranceValuesCheckBox->isChecked(), c.insurance) << c.values;
        EXPECT_FALSE(item.RB_Trade->isChecked());
    }
    field.setAsBytes(QByteArray("[ORVPrint]\r\n"));
    // Missing keys don't leave the form as it was. A new item has the insurance values on, as the
    // detailed test shows by printing them without setting anything, yet loading an empty section
    // turns them off.
    TForm_ValPrint defaults;
    defaults.LoadOptions(field);
    EXPECT_TRUE(defaults.RB_Detailed->isChecked());
    EXPECT_FALSE(defaults.InsuranceValuesCheckBox->isChecked());

    TForm_ValPrint item;
    item.RB_Summary->setChecked(true);
    item.InsuranceValuesCheckBox->setChecked(false);
    // Replaces the text put in the field above. The adjustment box is not among the stored
    // options, so its state is lost between sessions.
    item.SaveOptions(field);
    const QByteArray text = field.asBytes();
    EXPECT_TRUE(text.contains("RadioGroup1=0"));
    EXPECT_TRUE(text.contains("InsuranceValuesCheckBox=FALSE"));
    EXPECT_FALSE(text.contains("ChkBox_BaseAdj"));
    t.cancel();
}

TEST_F(ValPrint, ValuationOfOtherCostDataPrintsNothing)
{
    price();
    // Changed after pricing, so the valuation has figures but names a data year the fixture didn't
    // create. The item prints no page text and, unlike the disclaimer failure, shows no message.
    setValuation({{"DataYear", QStringLiteral("2026XYZ")}});
    rec->clear();
    const QString p = print().join(QLatin1Char('\n'));
    EXPECT_FALSE(p.contains(QStringLiteral("Building Valuation")));
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(ValPrint, ClaimRowNotFoundPrintsEmptyClaimFields)
{
    price();
    // The claim being printed is not in CLAIMS.DB: no other claim's figures may print.
    orv::db::Table own(claimDir, QStringLiteral("claims.db"));
    own.open();
    setRow(&own, {{"ClaimId", 999}});
    FolderTable = &own;
    const QString p = print().join(QLatin1Char('\n'));
    // The global must point back to the fixture's table before own goes out of scope. The report
    // still prints, just with the claim's fields left empty.
    FolderTable = claims.get();
    EXPECT_TRUE(p.contains(QStringLiteral("Building Valuation Report")));
    EXPECT_FALSE(p.contains(QStringLiteral("POL-1")));
    EXPECT_FALSE(p.contains(QStringLiteral("Ann Adjuster")));
    EXPECT_FALSE(p.contains(QStringLiteral("555-0100")));
}

TEST_F(ValPrint, ComponentListThatCannotBeRefilledPrintsNothingOfAnEarlierPrint)
{
    price();
    // Rows of an earlier print of another valuation.
    CostDataFixture::rows(claimDir, "STRPTTMP.DB",
                          {{{"ComponentName", QStringLiteral("Stale row")}, {"ComponentCost", QStringLiteral("$1.00 ")}}});
    rec->clear();
    const QString p = print([](TForm_ValPrint &item) {
                          // Runs before a record is written, so the exception stops the refill at
                          // its first row. The whole report has to be withheld, and the failure
                          // has to show as a message.
                          item.ReportTempTable->beforePost = [](orv::db::DataSet &) {
                              throw orv::EDatabaseError(QStringLiteral("disk full"));
                          };
                      }).join(QLatin1Char('\n'));
    EXPECT_FALSE(p.contains(QStringLiteral("Stale row")));
    EXPECT_FALSE(p.contains(QStringLiteral("Building Valuation Report")));
    EXPECT_FALSE(rec->texts().isEmpty());
}

} // namespace

// ---------------------------------------------------------------- in a print list

#include "printing/tests/EstimatePrintFixture.h"

namespace {

// Puts a valuation next to a building and a contents estimate in the same claim, to show that the
// items in one print list don't disturb each other. It repeats the setup of ValPrint because it
// builds on the estimate fixture instead.
class ValuationAmongEstimates : public EstimatePrintTest {
protected:
    std::unique_ptr<orv::db::Table> values;

    void SetUp() override
    {
        EstimatePrintTest::SetUp();
        CostDataFixture::makeYearIn(root.path(), QStringLiteral("2026V2A"), {});
        CostDataFixture::makeValuationTables(claimDir);
        orv::test::writeFile(root.file(QStringLiteral("disclmyy.txt")), QByteArray("Data of %s."));
        values = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Value.db"));
        values->open();
        CostDataFixture::addValuation(*values);
        ValueTable = values.get();
        // The building estimate carries the valuation.
        ASSERT_TRUE(estimates->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId}));
        estimates->edit();
        // Links the estimate to the valuation by key. The print uses this link to find the
        // estimate that gets the figures.
        estimates->fieldByName(QStringLiteral("VID1"))->setAsInteger(kKey);
        estimates->post();
        {
            VCostEngineUse use;
            use->Reset();
            use->SetDatabaseName(claimDir);
            use->SetDatabasekey(kKey);
            use->CreateNewValuation(3, false);
        }
        // Figures that the print's own write-back puts right.
        ASSERT_TRUE(estimates->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId}));
        estimates->edit();
        estimates->fieldByName(QStringLiteral("VTotal1"))->setAsFloat(0);
        estimates->post();
        RegisterValuationPrintItem();
    }
    void TearDown() override
    {
        UnregisterPrintItemClass(ptValuation);
        delete VCostForm1;
        ValueTable = nullptr;
        values.reset();
        EstimatePrintTest::TearDown();
    }

    // Like ValPrint::print, but for several items on one canvas, so the pages of the whole list
    // come out in print order.
    QStringList pagesOf(const std::vector<TForm_ORVPrint *> &list)
    {
        ReportCanvas report;
        RunPrintList(list, report, [&report] { report.execute(); });
        const orv::report::PageStore pages = report.takePageStore();
        QStringList out;
        for (int i = 1; i <= pages.pageCount(); ++i)
            out << orv::report::pagesAsText(pages, orv::report::PageRange(QString::number(i)));
        return out;
    }
};

TEST_F(ValuationAmongEstimates, EachEstimatePrintsAsItDoesAlone)
{
    ASSERT_TRUE(estimates->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId}));
    auto building = item(ptBuildingEstimate, kDemoBuildingEstimateId);
    auto contents = item(ptContentsEstimate, kDemoContentsEstimateId);
    // The separate prints are the reference for the combined one. They use their own items; the
    // list below gets new ones, so no state kept inside an item can hide a difference.
    const QStringList buildingAlone = pagesOf({building.get()});
    const QStringList contentsAlone = pagesOf({contents.get()});
    ASSERT_FALSE(buildingAlone.isEmpty());
    ASSERT_FALSE(contentsAlone.isEmpty());

    ASSERT_TRUE(estimates->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId}));
    TSourceIdent ident{ptValuation, kKey};
    std::unique_ptr<TForm_ORVPrint> valuation = CreatePrintItem(&ident);
    auto building2 = item(ptBuildingEstimate, kDemoBuildingEstimateId);
    auto contents2 = item(ptContentsEstimate, kDemoContentsEstimateId);
    // The valuation stands between the two estimates, so anything it left changed would show in
    // the contents pages that follow it.
    const QStringList all = pagesOf({building2.get(), valuation.get(), contents2.get()});
    // The valuation takes one page. With three building pages, for example, it would be index 3
    // and the contents would start at index 4.
    ASSERT_EQ(all.size(), buildingAlone.size() + 1 + contentsAlone.size());
    EXPECT_EQ(all.mid(0, buildingAlone.size()), buildingAlone);
    EXPECT_TRUE(all[buildingAlone.size()].contains(QStringLiteral("Building Valuation Report")));
    EXPECT_EQ(all.mid(buildingAlone.size() + 1), contentsAlone);
    // The valuation's figures reached the estimate that carries it.
    orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
    t.open();
    ASSERT_TRUE(t.locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId}));
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("VTotal1"))->asFloat(), 172500);
}

} // namespace

namespace {

// The claim's "Print" command: the print manager's valuations print through the valuation item.
TEST_F(ValuationAmongEstimates, PrintManagerPrintsTheClaimsValuation)
{
    // Supplies the claim's documents as lists of keys by section. The building estimate is offered
    // too, so the list of one item below shows that the manager selects the requested document and
    // not everything in the claim.
    SetClaimPrintSourceProvider([this] {
        TClaimPrintSource source;
        source.ClaimFolder = claimDir;
        source.Sections = {{2, {kDemoBuildingEstimateId}}, {6, {kKey}}};
        return source;
    });
    std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForDocument(nullptr, 6, kKey));
    ASSERT_EQ(manager->PrintList().size(), 1u);
    EXPECT_NE(dynamic_cast<TForm_ValPrint *>(manager->PrintList().front()), nullptr);
    // The valuation has to print here with the same component total as when it is run directly. In
    // the disclaimer, data year 2026V2A appears as just 2026.
    const QString text = printText(*manager);
    EXPECT_TRUE(text.contains(QStringLiteral("Building Valuation Report")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total Components Value:  $172,500.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Data of 2026.")));
}

} // namespace
