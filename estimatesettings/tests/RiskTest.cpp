/*
 * Checks the coinsurance arithmetic by itself and then the risk screen that displays it. The
 * parameterized cases pass plain numbers to two free functions. The screen tests write a coverage
 * row and an estimate first, then create the dialog, which fills its widgets from them. The
 * estimate's current row is the shared state: handlers change it, the risk value is recomputed,
 * and the labels follow.
 */
#include "estimatesettings/Risk.h"
#include "estimatesettings/tests/SettingsFixture.h"
#include "foundation/UserPrefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using orv::test::appendRow;
using orv::test::editRow;
using orv::test::SettingsTest;

// ---------------------------------------------------------------- the figures

struct StatusCase {
    // Becomes part of the generated test name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char *name;
    bool coverage;
    double limit, value, coinsurance;
    bool clause, forced;
    const char *carried, *required, *status, *penalty;
};
class CoinsuranceFigures : public ::testing::TestWithParam<StatusCase> {};

TEST_P(CoinsuranceFigures, StatusAndPenalty)
{
    const StatusCase &c = GetParam();
    const CoinsuranceStatus s = ComputeCoinsuranceStatus(c.coverage, c.limit, c.value, c.coinsurance, c.clause, c.forced);
    EXPECT_EQ(s.carriedText, QLatin1String(c.carried));
    EXPECT_EQ(s.requiredText, QLatin1String(c.required));
    EXPECT_EQ(s.status, QLatin1String(c.status));
    EXPECT_EQ(s.penalty, QLatin1String(c.penalty));
}
// Required is value times percentage: 200,000 at 80 % gives 160,000. Carrying 150,000 leaves
// 10,000 missing, and 10,000 / 160,000 is the 6.25 % penalty. Forcing the status or dropping the
// clause changes the status text but not that penalty. Carrying exactly the required amount
// qualifies, and a percentage of 0 leaves the status undetermined.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoinsuranceFigures,
    ::testing::Values(
        StatusCase{"Short", true, 150000, 200000, 80, true, false, "$150,000.00", "$160,000.00", "Risk Does Not Qualify", "6.25 %"},
        StatusCase{"ShortForced", true, 150000, 200000, 80, true, true, "$150,000.00", "$160,000.00", "Risk Qualifies*", "6.25 %"},
        StatusCase{"Enough", true, 170000, 200000, 80, true, false, "$170,000.00", "$160,000.00", "Risk Qualifies", "No Penalty"},
        StatusCase{"ExactlyEnough", true, 160000, 200000, 80, true, false, "$160,000.00", "$160,000.00", "Risk Qualifies", "No Penalty"},
        StatusCase{"NoClause", true, 150000, 200000, 80, false, false, "$150,000.00", "$160,000.00", "Not Applicable", "6.25 %"},
        StatusCase{"NoClauseForced", true, 150000, 200000, 80, false, true, "$150,000.00", "$160,000.00", "Risk Qualifies**", "6.25 %"},
        StatusCase{"NoCoinsurance", true, 150000, 200000, 0, true, false, "$150,000.00", "$0.00", "Undetermined", "No Penalty"},
        StatusCase{"NoCoverage", false, 150000, 200000, 80, true, false, "No Coverage", "Not Applicable", "Not Applicable", "No Penalty"}),
    [](const auto &info) { return std::string(info.param.name); });

struct AreaCase {
    double total, cost, area, units, expected;
};
class ValuationArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ValuationArea, TheAreaOrTheAreaTimesTheUnitsThatMatchesTheCost)
{
    const AreaCase &c = GetParam();
    EXPECT_DOUBLE_EQ(ValuationSquareFeet(c.total, c.cost, c.area, c.units), c.expected);
}
// Total / cost is the area that the cost implies, here 3,000. With 1,499 and 2 units the product
// 2,998 is near enough and is returned; with 1,400 and 2 units the product 2,800 is too far off,
// so the plain area comes back. A cost of 0 gives nothing to match and also returns the plain
// area.
INSTANTIATE_TEST_SUITE_P(Cases, ValuationArea,
                         ::testing::Values(AreaCase{300000, 100, 1000, 3, 3000}, AreaCase{300000, 100, 1000, 1, 1000},
                                           AreaCase{300000, 100, 2999, 1, 2999}, AreaCase{300000, 100, 2997, 1, 2997},
                                           AreaCase{300000, 0, 1200, 2, 1200}, AreaCase{300000, 100, 1499, 2, 2998}, AreaCase{300000, 100, 1400, 2, 1400}));

// ---------------------------------------------------------------- the screen

class RiskScreen : public SettingsTest {
protected:
    std::unique_ptr<TPFRisk> risk;
    int coverageId = 0;

    void SetUp() override
    {
        SettingsTest::SetUp();
        orv::db::Table c(claimDir, QStringLiteral("Coverage.db"));
        c.open();
        appendRow(c, {{"Parent", 0}, {"LimitType", 1}, {"LimitAmount", 150000.0}});
        coverageId = c.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    }
    // Opens the dialog with 80 % coinsurance and the clause applying. Fields in `more` overwrite
    // those defaults before the dialog is created, so it starts with them.
    void open(orv::test::FieldValues more = {})
    {
        openBuildingEstimate({{"ApplyCoverage", true}, {"Coverage", coverageId}, {"Coinsurance", 80.0}, {"RccApplies", true}});
        if (more.size() > 0)
            editRow(*EstimateTable, more);
        risk.reset(TPFRisk::CreateForCover(nullptr, 0, claimDir));
        risk->show();
    }
    // Reads the current row, so a test sees what the dialog has written before it is closed.
    double est(const char *f) const { return EstimateTable->fieldByName(QLatin1String(f))->asFloat(); }
};

// One line of 2,000 square feet at 100.00 gives the value of 200,000 behind the 6.25 % penalty.
// Widget arrays count from 0 and estimate fields from 1, so evcost[0] edits VCost1.
TEST_F(RiskScreen, UserLinesGiveTheRiskValueAndTheStatus)
{
    open({{"VUser1", true}, {"VSQFT1", 2000.0}, {"VCost1", 100.0}});
    EXPECT_EQ(risk->windowTitle(), "Risk Information");
    EXPECT_EQ(est("VRCV"), 200000);
    EXPECT_EQ(risk->LCarried->text(), "$150,000.00");
    EXPECT_EQ(risk->LRequired->text(), "$160,000.00");
    EXPECT_EQ(risk->LStatus->text(), "Risk Does Not Qualify");
    EXPECT_EQ(risk->LPenalty->text(), "6.25 %");
    EXPECT_EQ(risk->evcost[0]->text(), "$100.000000");
    EXPECT_TRUE(risk->ECI->isEnabled());
    EXPECT_FALSE(risk->CBBasement->isVisibleTo(risk.get()));
    EXPECT_EQ(risk->CBTypeOfRisk->count(), 5);
    EXPECT_EQ(risk->CBRoof->itemText(7), "Foam");

    risk->EForce->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly.
    risk->EForceClick();
    EXPECT_EQ(risk->LStatus->text(), "Risk Qualifies*");

    // A typed cost with a dollar sign and a blank; then one that is no number.
    risk->evcost[0]->setText(QStringLiteral("$ 85.50"));
    // Leaving the entry stores the parsed cost, and the value follows: 2,000 x 85.50 = 171,000.
    risk->CostExit(0);
    EXPECT_EQ(est("VCost1"), 85.5);
    EXPECT_EQ(est("VRCV"), 171000);
    risk->evcost[0]->setText(QStringLiteral("abc"));
    risk->CostExit(0);
    // Text that is not a number brings one message, stores 0 and empties the entry.
    EXPECT_EQ(messages->texts(), QStringList{"Value must be a valid number"});
    EXPECT_EQ(est("VCost1"), 0);
    EXPECT_EQ(risk->evcost[0]->text(), "");

    risk->ClearLine(0);
    EXPECT_EQ(est("VSQFT1"), 0);
    EXPECT_EQ(est("VRCV"), 0);
    // The force box is still checked, so the status stays even with a value of 0.
    EXPECT_EQ(risk->LStatus->text(), "Risk Qualifies*");
}

// Picking a stored valuation copies its figures into the second line and turns its user flag off.
// A name outside the list turns the flag on again and unlocks the area.
TEST_F(RiskScreen, AStoredValuationFillsTheLineAndLocksItsEntries)
{
    int valuationId = 0;
    {
        orv::db::Table values(claimDir, QStringLiteral("Value.db"));
        values.open();
        appendRow(values, {{"UniqueTransaction", 7}, {"Description", QStringLiteral("Main house")},
                           {"Building TC", 300000.0}, {"Building CPSF", 100.0}, {"Building Area", 1000.0},
                           {"Building Units", 3.0}, {"Building Dep", 30000.0}});
        valuationId = values.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    }
    ASSERT_GT(valuationId, 0);
    open();
    ASSERT_EQ(risk->LUValue[1]->count(), 1);
    risk->ValuationCloseUp(1, 0);
    EXPECT_FALSE(EstimateTable->fieldByName(QStringLiteral("VUser2"))->asBoolean());
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("VID2"))->asInteger(), valuationId);
    // 1,000 square feet times 3 units matches 300,000 / 100, so the product is stored.
    EXPECT_EQ(est("VSQFT2"), 3000);
    EXPECT_EQ(est("VTotal2"), 300000);
    EXPECT_EQ(est("VDep2"), 30000);
    EXPECT_EQ(risk->evcost[1]->text(), "$100.000000");
    EXPECT_EQ(risk->LACV[1]->text(), "$270,000.00");
    EXPECT_TRUE(risk->ESQFT[1]->isReadOnly());
    // 80 % of 300,000 is 240,000, more than the 150,000 carried.
    EXPECT_EQ(risk->LStatus->text(), "Risk Does Not Qualify");

    risk->ValuationNotInList(1, QStringLiteral("Garage"));
    EXPECT_TRUE(EstimateTable->fieldByName(QStringLiteral("VUser2"))->asBoolean());
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("VDescription2"))->asString(), "Garage");
    EXPECT_FALSE(risk->ESQFT[1]->isReadOnly());
}

// The estimate still refers to a coverage with a limit of 150,000, but the cleared ApplyCoverage
// flag outweighs it.
TEST_F(RiskScreen, WithoutCoverageNothingIsRequired)
{
    open({{"ApplyCoverage", false}});
    EXPECT_EQ(risk->LCarried->text(), "No Coverage");
    EXPECT_EQ(risk->LRequired->text(), "Not Applicable");
    EXPECT_EQ(risk->LStatus->text(), "Not Applicable");
    EXPECT_EQ(risk->LPenalty->text(), "No Penalty");
    EXPECT_FALSE(risk->ECI->isEnabled());
    EXPECT_FALSE(risk->EForce->isEnabled());
}

// Does not use open(), which would make a building estimate. The line holds the same figures as in
// the first screen test, so the blank status and penalty come from the kind of estimate and not
// from missing numbers.
TEST_F(RiskScreen, AFloodApsEstimateShowsTheFloodRowsAndNoCoinsurance)
{
    editRow(*FolderTable, {{"TypeofPolicy", QStringLiteral("Flood - Dwelling")}});
    openEstimate({{"UniqueTransaction", 1}, {"EstimateType", 8}, {"OrigEstType", 8}, {"ApplyCoverage", true},
                  {"Coverage", coverageId}, {"Coinsurance", 80.0}, {"RccApplies", true}, {"VUser1", true},
                  {"VSQFT1", 2000.0}, {"VCost1", 100.0}});
    risk.reset(TPFRisk::CreateForCover(nullptr, 0, claimDir));
    risk->show();
    EXPECT_TRUE(risk->CBBasement->isVisibleTo(risk.get()));
    EXPECT_TRUE(risk->CBElevated->isVisibleTo(risk.get()));
    EXPECT_EQ(risk->GBCoinsurance->title(), "Replacement Cost / Co-Insurance Calculation Does Not Apply For APS");
    // Leaving an edit recomputes the figures, but the clause still does not apply.
    risk->EMainSQFTExit();
    EXPECT_FALSE(risk->ECI->isEnabled());
    EXPECT_FALSE(risk->EForce->isEnabled());
    EXPECT_EQ(risk->LStatus->text(), "");
    EXPECT_EQ(risk->LPenalty->text(), "");
}

TEST_F(RiskScreen, ConstructiveTotalLossIsKeptInTheClaimsFlags)
{
    open();
    EXPECT_FALSE(risk->CBConTotLoss->isChecked());
    risk->CBConTotLoss->setChecked(true);
    risk->done(orv::mrOk);
    // The default passed is false, so true can only come from the flag stored when the dialog
    // closed.
    EXPECT_TRUE(ReadExtraClaimFlag(QStringLiteral("Risk"), QStringLiteral("Con_Tot_Loss"), false));
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
    risk.reset(TPFRisk::CreateForCover(nullptr, 0, claimDir));
    risk->show();
    EXPECT_TRUE(risk->CBConTotLoss->isChecked());
}

} // namespace
