/*
 * Drives the two policy setup pages over the tables of a test claim. Choosing a policy copies its
 * coverage template into the claim, typing a limit ticks the box of an estimate, and destroying a
 * live page creates the ticked estimates. The coverages can be read while a page is open, but the
 * estimates only after reset() has ended it. Further tests cover the policy dates, the page modes
 * and the locking once an estimate exists.
 */
#include "wizards/FloodWiz2.h"
#include "wizards/tests/SetupWizardFixture.h"

namespace {

// Holds one page of each kind as a member, so that a test can end a page in the middle and open a
// fresh one over the same claim.
class PolicySetupPageTest : public SetupWizardFixture {
public:
    std::unique_ptr<TFlood_Wiz2> flood;
    std::unique_ptr<TFlood_Wiz5> home;

    // The pages go first: a live page still writes to the claim while it is destroyed, so the
    // fixture's tables must outlast it.
    void TearDown() override
    {
        flood.reset();
        home.reset();
        SetupWizardFixture::TearDown();
    }

    void openFlood(bool live = true)
    {
        flood = std::make_unique<TFlood_Wiz2>(nullptr, live);
        flood->show();
    }
    // Mode 2 is used by the homeowner tests and mode 3 by the business test, which hides the
    // A.P.S. and A.L.E. fields.
    void openHome(int mode, bool live = true)
    {
        home = std::make_unique<TFlood_Wiz5>(nullptr, mode, live);
        home->show();
    }
    // Changing the index in code does not close the drop-down list, so the close-up handler is
    // called by hand. A failed ASSERT leaves only this helper; the calling test runs on.
    void choosePolicy(const QString &name)
    {
        const int index = flood->LUPolicy->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        flood->LUPolicy->setCurrentIndex(index);
        flood->LUPolicyCloseUp(index);
    }
    orv::db::Field *claim(const char *name) { return FolderTable->fieldByName(QLatin1String(name)); }
    QCheckBox *box(QWidget *page, const char *name) { return child<QCheckBox>(page, name); }
    QString message(QWidget *page) { return child<QLabel>(page, "PanelMessage")->text(); }
};

TEST_F(PolicySetupPageTest, FloodPolicyListShowsOnlyTheFloodPolicies)
{
    openFlood();
    QStringList names;
    for (int i = 0; i < flood->LUPolicy->count(); ++i)
        names << flood->LUPolicy->itemText(i);
    // Sorting makes the check independent of the order in which the list offers the policies.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Flood Dwelling Form", "Flood General Property", "Flood Residential Condo"}));
    EXPECT_EQ(message(flood.get()), "No Estimates Will be Auto-Created");
    // Without coverages the amounts and boxes are disabled.
    EXPECT_FALSE(child<QLineEdit>(flood.get(), "EdDwellingLimit")->isEnabled());
    EXPECT_FALSE(box(flood.get(), "CheckBox1")->isEnabled());
}

TEST_F(PolicySetupPageTest, DwellingAmountTicksItsBoxOnceAndTheDwellingFormTicksAps)
{
    openFlood();
    choosePolicy(QStringLiteral("Flood General Property"));
    EXPECT_EQ(claim("typeofpolicy")->asString(), "Flood General Property");
    typeAndLeave(child<QLineEdit>(flood.get(), "EdDwellingLimit"), QStringLiteral("1000"));
    EXPECT_TRUE(box(flood.get(), "CheckBox1")->isChecked());
    EXPECT_EQ(message(flood.get()), "Dwelling Estimate Will be Auto-Created");
    // Unticked by the user, it stays unticked.
    box(flood.get(), "CheckBox1")->click();
    EXPECT_FALSE(box(flood.get(), "CheckBox1")->isChecked());
    // The box is ticked automatically only once. A second amount must not undo the user's
    // decision, and the message must follow the box.
    typeAndLeave(child<QLineEdit>(flood.get(), "EdDwellingLimit"), QStringLiteral("2000"));
    EXPECT_FALSE(box(flood.get(), "CheckBox1")->isChecked());
    EXPECT_EQ(message(flood.get()), "No Estimates Will be Auto-Created");
    flood.reset();

    // A fresh page over the dwelling form with three coverage rows.
    openFlood();
    // One dwelling amount ticks both the dwelling and the A.P.S. box with this form. No contents
    // amount was typed, so the third box stays clear.
    choosePolicy(QStringLiteral("Flood Dwelling Form"));
    typeAndLeave(child<QLineEdit>(flood.get(), "EdDwellingLimit"), QStringLiteral("1000"));
    EXPECT_TRUE(box(flood.get(), "CheckBox1")->isChecked());
    EXPECT_TRUE(box(flood.get(), "CheckBox2")->isChecked());
    EXPECT_FALSE(box(flood.get(), "CheckBox3")->isChecked());
    EXPECT_EQ(message(flood.get()), "Dwelling, APS Estimates Will be Auto-Created");
}

TEST_F(PolicySetupPageTest, QuenleyBrandTicksNothing)
{
    // With this brand kind the same dwelling amount that ticks two boxes in the test above ticks
    // none.
    BrandKind = 4;
    openFlood();
    choosePolicy(QStringLiteral("Flood Dwelling Form"));
    typeAndLeave(child<QLineEdit>(flood.get(), "EdDwellingLimit"), QStringLiteral("1000"));
    typeAndLeave(child<QLineEdit>(flood.get(), "EdContentsLimit"), QStringLiteral("1000"));
    for (const char *name : {"CheckBox1", "CheckBox2", "CheckBox3"})
        EXPECT_FALSE(box(flood.get(), name)->isChecked()) << name;
}

TEST_F(PolicySetupPageTest, PolicyChangeRebuildsTheCoveragesWithTheirParents)
{
    openFlood();
    choosePolicy(QStringLiteral("Flood Dwelling Form"));
    EXPECT_EQ(coverages().size(), 3u);
    // The second policy replaces the first's rows without a question; its first row's
    // parent comes later in the template and still names the claim's own row.
    rec->clear();
    choosePolicy(QStringLiteral("Flood Residential Condo"));
    EXPECT_TRUE(rec->texts().isEmpty());
    const auto rows = coverages();
    ASSERT_EQ(rows.size(), 3u);
    // The parent is read as a description looked up through the claim's own rows. "Detached Unit"
    // is copied before "Dwelling Unit" exists, so its link can only be completed once the later
    // row is there.
    EXPECT_EQ(std::get<0>(rows[0]), "Detached Unit");
    EXPECT_EQ(std::get<1>(rows[0]), "Dwelling Unit");
    EXPECT_EQ(std::get<1>(rows[1]), "");
}

TEST_F(PolicySetupPageTest, TemplateOfSixtyRowsIsCopiedWhole)
{
    // Each row names the one before it as its parent: row 2 points to row 1, row 60 to row 59.
    // That gives a chain in which one wrong link or a cut-off copy shows.
    std::vector<TemplateRow> rows{{1, 0, "Dwelling", 0}};
    for (int i = 2; i <= 60; ++i)
        rows.push_back({i, i - 1, "Contents part", 0});
    {
        orv::db::Table p(root, QStringLiteral("policies.db"));
        p.open();
        // Policy 4 already exists in the test data. It and all its coverage rows go first, or the
        // new template would be mixed with the old one.
        ASSERT_TRUE(p.locate(QStringLiteral("PolicyID"), {4}));
        p.deleteRecord();
        orv::db::Table covs(root, QStringLiteral("covs.db"));
        covs.open();
        while (covs.locate(QStringLiteral("PolicyID"), {4}))
            covs.deleteRecord();
    }
    addPolicy(4, QStringLiteral("Flood Big Form"), rows);
    openFlood();
    choosePolicy(QStringLiteral("Flood Big Form"));
    const auto copied = coverages();
    ASSERT_EQ(copied.size(), 60u);
    // Indexes count from 0: copied[59] is row 60, whose parent is row 59, a "Contents part";
    // copied[1] is row 2, whose parent is "Dwelling".
    EXPECT_EQ(std::get<1>(copied[59]), "Contents part");
    EXPECT_EQ(std::get<1>(copied[1]), "Dwelling");
}

TEST_F(PolicySetupPageTest, LeavingCreatesTheTickedEstimatesLinkedToTheirCoverages)
{
    openFlood();
    choosePolicy(QStringLiteral("Flood Dwelling Form"));
    typeAndLeave(child<QLineEdit>(flood.get(), "EdDwellingLimit"), QStringLiteral("1000"));
    typeAndLeave(child<QLineEdit>(flood.get(), "EdContentsLimit"), QStringLiteral("500"));
    flood.reset();
    const auto rows = estimates();
    // The dwelling amount ticks dwelling and A.P.S., and the contents amount ticks contents, which
    // makes the kinds 2, 8 and 9 in this order.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, 2);
    EXPECT_TRUE(rows[0].rcc);
    EXPECT_EQ(rows[1].kind, 8);
    EXPECT_FALSE(rows[1].rcc);
    EXPECT_EQ(rows[2].kind, 9);
    for (const auto &r : rows)
        EXPECT_TRUE(r.applyCoverage);
    const auto covs = coverages();
    for (const auto &[description, parent, inUse] : covs)
        EXPECT_TRUE(inUse) << description.toStdString();
    // Leaving again creates nothing, and the page says so.
    openFlood();
    // Existing estimates lock the policy list, so the coverages they are linked to cannot be
    // replaced.
    EXPECT_EQ(message(flood.get()), "Estimates Already Created");
    EXPECT_FALSE(flood->LUPolicy->isEnabled());
    flood.reset();
    EXPECT_EQ(estimates().size(), 3u);
}

TEST_F(PolicySetupPageTest, PageCreatedForItsButtonCreatesNoEstimate)
{
    openFlood();
    choosePolicy(QStringLiteral("Flood Dwelling Form"));
    typeAndLeave(child<QLineEdit>(flood.get(), "EdDwellingLimit"), QStringLiteral("1000"));
    flood.reset();
    estimates();
    // The estimates of the live page exist; a page that is not live adds none.
    const size_t made = estimates().size();
    {
        orv::db::Table t(claimDir, QStringLiteral("Estimate.DB"));
        t.open();
        // Emptying the table matters: with estimates left over, the page would create nothing
        // anyway and the test would prove nothing about the live flag.
        while (!t.isEmpty()) {
            t.first();
            t.deleteRecord();
        }
    }
    openFlood(false);
    // The box is ticked on purpose, so that only the missing live flag can keep the estimate from
    // being made.
    box(flood.get(), "CheckBox1")->setChecked(true);
    flood.reset();
    EXPECT_EQ(made, 2u);
    EXPECT_TRUE(estimates().empty());
}

TEST_F(PolicySetupPageTest, PolicyDatesAndRangeWarning)
{
    struct Case {
        QDate start, expectedEnd;
    };
    // A policy runs for one year. The leap day has no counterpart in 2025, so 2/29/2024 ends on
    // 2/28/2025.
    for (const Case &c : {Case{{2024, 3, 15}, {2025, 3, 15}}, Case{{2024, 2, 29}, {2025, 2, 28}}}) {
        openHome(2);
        claim("PolicyTo")->clear();
        claim("PolicyFrom")->setAsDate(c.start);
        // The date was written straight into the field, so the exit handler is called by hand. The
        // end date was cleared before and is filled from the start date.
        home->EdolExit();
        EXPECT_EQ(claim("PolicyTo")->asDate(), c.expectedEnd);
        home.reset();
    }
    openHome(2);
    claim("Dateofloss")->setAsDate({2024, 6, 10});
    claim("PolicyFrom")->setAsDate({2024, 1, 1});
    claim("PolicyTo")->setAsDate({2024, 5, 31});
    home->RefreshAutoCreate();
    // The loss on 6/10 lies after the end on 5/31, so the warning shows; with the end moved to
    // 6/30 it lies inside the period. isHidden() reads the widget's own flag.
    EXPECT_FALSE(home->RangeWarning->isHidden());
    claim("PolicyTo")->setAsDate({2024, 6, 30});
    home->RefreshAutoCreate();
    EXPECT_TRUE(home->RangeWarning->isHidden());
}

TEST_F(PolicySetupPageTest, BusinessModeHidesApsAndAleAndViewsWithoutRowsLinkNothing)
{
    AddDefaultCoverages(claimDir);
    openHome(3);
    for (const char *name : {"EdAPSLimit", "EdALELimit", "CheckBox2", "CheckBox4", "CB_ALEUnlimited"})
        EXPECT_TRUE(child<QWidget>(home.get(), name)->isHidden()) << name;
    // The A.P.S. and A.L.E. views find no row: they show nothing and their boxes stay
    // clear and disabled, whatever the contents row holds.
    EXPECT_FALSE(home->View(TFlood_Wiz5::Aps).found);
    EXPECT_FALSE(box(home.get(), "CheckBox2")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(home.get(), "EdAPSLimit")->text(), "");
    typeAndLeave(child<QLineEdit>(home.get(), "EdBuildingLimit"), QStringLiteral("100000"));
    typeAndLeave(child<QLineEdit>(home.get(), "EdContentsLimit"), QStringLiteral("50000"));
    EXPECT_EQ(message(home.get()), "Building, Contents Estimates Will be Auto-Created");
    // setChecked also works on a hidden, disabled box. Even so, no estimate may follow, because
    // these views have no coverage row to link to.
    box(home.get(), "CheckBox2")->setChecked(true);
    box(home.get(), "CheckBox4")->setChecked(true);
    // The id is taken while the page still exists; the estimate it is compared with appears only
    // after reset().
    const int contents = home->View(TFlood_Wiz5::Contents).Id();
    home->RcClause->setChecked(true);
    home.reset();
    const auto rows = estimates();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, 2);
    EXPECT_EQ(rows[1].kind, 9);
    EXPECT_EQ(rows[1].coverage, contents);
    EXPECT_TRUE(rows[0].rcc && rows[1].rcc);
}

TEST_F(PolicySetupPageTest, HomeownerPageDeductibleTypeSwitchesTheField)
{
    addCoverage(QStringLiteral("Building"), 0);
    openHome(2);
    EXPECT_EQ(home->DeductibleCaption->text(), "Amount :");
    home->DeductibleType->setCurrentIndex(1);
    EXPECT_EQ(home->DeductibleCaption->text(), "Percent :");
    home->DeductibleType->setCurrentIndex(0);
    EXPECT_EQ(home->DeductibleCaption->text(), "Amount :");
}

TEST_F(PolicySetupPageTest, HomeownerPageWithAnEstimateIsLockedAndCreatesNothing)
{
    addCoverage(QStringLiteral("Building"), 1000);
    addEstimate(2, {{"RCCApplies", true}});
    openHome(2);
    EXPECT_TRUE(home->RcClause->isChecked());
    EXPECT_FALSE(home->LowerPanel->isEnabled());
    // Ticking in code gets past the disabled panel, so this shows that the existing estimate
    // itself stops the creation.
    box(home.get(), "CheckBox1")->setChecked(true);
    home.reset();
    EXPECT_EQ(estimates().size(), 1u);
}

} // namespace
