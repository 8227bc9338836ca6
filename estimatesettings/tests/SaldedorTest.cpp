/*
 * Runs the override dialog for the salvage and deductible amounts against an estimate row. Tests
 * write folder and estimate fields, create the dialog in one of two modes, work its controls,
 * close it and look at the row, its edit state and the recorded messages. Opening puts the row in
 * edit; closing posts it in deductible mode, while salvage mode leaves it in edit. Policy type and
 * edition are set before the dialog is created, since they decide what it shows and enables.
 */
#include "appcore/tests/TestEdition.h"
#include "estimatesettings/Saldedor.h"
#include "estimatesettings/TotalPageDialogs.h"
#include "estimatesettings/tests/SettingsFixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using orv::test::editRow;
using orv::test::SettingsTest;

class OverrideDialog : public SettingsTest {
protected:
    std::unique_ptr<TSal_DedORForm> form;

    // The current amount has two sources: the deductible is passed in, while the salvage is the
    // 250.00 stored in the row. Extra fields are written before the form is created, so it opens
    // with them.
    void open(int mode, orv::test::FieldValues more = {}, double deductible = 500)
    {
        openBuildingEstimate({{"Salvage", 250.0}});
        if (more.size() > 0)
            editRow(*EstimateTable, more);
        form.reset(TSal_DedORForm::CreateOverride(nullptr, deductible, mode));
        form->show();
    }
    double est(const char *f) const { return EstimateTable->fieldByName(QLatin1String(f))->asFloat(); }
    int warnings() const
    {
        return int(messages->texts().count(QLatin1String(kDeductibleOverrideWarning)));
    }
};

TEST_F(OverrideDialog, DeductibleModeShowsTheCurrentDeductibleAsText)
{
    open(TSal_DedORForm::DeductibleMode, {}, 500);
    EXPECT_EQ(form->windowTitle(), "Deductible Amount Override");
    EXPECT_EQ(form->ECurrent->text(), "$ 500.00");
    EXPECT_TRUE(form->ECurrent->isReadOnly());
    EXPECT_EQ(form->EOR->text(), "Override Current Value");
    EXPECT_FALSE(form->LFlood->isVisibleTo(form.get()));
    EXPECT_FALSE(form->LCurrent2->isVisibleTo(form.get()));
    // Opening the form is enough to put the row in edit; nothing has been clicked yet.
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
    // Without an override the entries are closed; the box opens them.
    EXPECT_FALSE(form->ENew->isEnabled());
    EXPECT_FALSE(form->EReason->isEnabled());
    form->EOR->click();
    EXPECT_TRUE(form->ENew->isEnabled());
    EXPECT_TRUE(form->EReason->isEnabled());
}

// Closing with the box off resets the amount from 750 to 0, posts the row and gives no warning.
TEST_F(OverrideDialog, DeductibleOverrideOffClearsTheAmountButKeepsTheReason)
{
    open(TSal_DedORForm::DeductibleMode,
         {{"ORDeductible", true}, {"UserDeductible", 750.0}, {"WhyORDeductible", QStringLiteral("Per policy")}});
    EXPECT_TRUE(form->EOR->isChecked());
    EXPECT_TRUE(form->ENew->isEnabled());
    form->EOR->click();
    EXPECT_FALSE(form->ENew->isEnabled());
    form->BB_Done->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
    EXPECT_FALSE(estimateFlag("ORDeductible"));
    EXPECT_EQ(est("UserDeductible"), 0);
    EXPECT_EQ(estimateText("WhyORDeductible"), "Per policy");
    EXPECT_EQ(warnings(), 0);
}

TEST_F(OverrideDialog, DeductibleOverrideOnWarnsOnEveryClose)
{
    open(TSal_DedORForm::DeductibleMode);
    form->EOR->click();
    form->ENew->setFocus();
    form->ENew->setText(QStringLiteral("1000"));
    // setText does not emit textEdited, so the signal is sent by hand to pass for typing.
    emit form->ENew->textEdited(QStringLiteral("1000"));
    form->BB_Done->click();
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(messages->shown().back().type, orv::MsgDlgType::Warning);
    EXPECT_TRUE(estimateFlag("ORDeductible"));
    EXPECT_EQ(est("UserDeductible"), 1000);
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);

    // This round changes nothing, yet the stored override alone is enough to warn again.
    form.reset(TSal_DedORForm::CreateOverride(nullptr, 500, TSal_DedORForm::DeductibleMode));
    form->show();
    form->done(orv::mrOk);
    EXPECT_EQ(warnings(), 2);
    EXPECT_EQ(est("UserDeductible"), 1000);
}

// With a flood policy and no stored override, the box and the entry group are both disabled, so
// there is no way to switch an override on here.
TEST_F(OverrideDialog, FloodClaimWithoutOverrideCannotStartOne)
{
    editRow(*FolderTable, {{"TypeofPolicy", QStringLiteral("Flood - Dwelling")}});
    open(TSal_DedORForm::DeductibleMode);
    EXPECT_TRUE(form->LFlood->isVisibleTo(form.get()));
    EXPECT_FALSE(form->EOR->isEnabled());
    EXPECT_FALSE(form->GBNew->isEnabled());
}

// An override that is already stored keeps the controls enabled, so it can still be removed. The
// policy text is in capitals and has no suffix here, so the flood check depends neither on case
// nor on the words after it.
TEST_F(OverrideDialog, FloodClaimWithAnOverrideCanStillChangeIt)
{
    editRow(*FolderTable, {{"TypeofPolicy", QStringLiteral("FLOOD")}});
    open(TSal_DedORForm::DeductibleMode, {{"ORDeductible", true}, {"UserDeductible", 300.0}});
    EXPECT_TRUE(form->LFlood->isVisibleTo(form.get()));
    EXPECT_TRUE(form->EOR->isEnabled());
    EXPECT_TRUE(form->GBNew->isEnabled());
    form->EOR->click();
    form->done(orv::mrOk);
    EXPECT_EQ(est("UserDeductible"), 0);
}

// Switching off drops the flag but keeps the 100 in UserSalvage, unlike the deductible, which is
// set to 0.
TEST_F(OverrideDialog, SalvageModeNeverWarnsNorClearsAndLeavesTheRowToTheRetotal)
{
    editRow(*FolderTable, {{"TypeofPolicy", QStringLiteral("Flood - Dwelling")}});
    open(TSal_DedORForm::SalvageMode, {{"ORSalvage", true}, {"UserSalvage", 100.0}});
    EXPECT_EQ(form->windowTitle(), "Salvage Amount Override");
    EXPECT_EQ(form->ECurrent->text(), "$250.00");
    // The flood rule is the deductible's only.
    EXPECT_FALSE(form->LFlood->isVisibleTo(form.get()));
    EXPECT_TRUE(form->EOR->isEnabled());
    form->EOR->click();
    form->done(orv::mrOk);
    EXPECT_EQ(warnings(), 0);
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
    EXPECT_FALSE(estimateFlag("ORSalvage"));
    EXPECT_EQ(est("UserSalvage"), 100);
}

struct ContractorCase {
    const char *name;
    // 0 opens the salvage mode and 1 the deductible mode, as the expected captions show.
    int mode;
    const char *caption;
};
class ContractorOverride : public OverrideDialog, public ::testing::WithParamInterface<ContractorCase> {};

TEST_P(ContractorOverride, UsesTheContractorTextsAndNoFloodRule)
{
    TestEdition = Edition::Contractor;
    // Without a flood policy the hidden label and the enabled box checked below would prove
    // nothing.
    editRow(*FolderTable, {{"TypeofPolicy", QStringLiteral("Flood - Dwelling")}});
    open(GetParam().mode);
    EXPECT_EQ(form->windowTitle(), QLatin1String(GetParam().caption));
    EXPECT_EQ(form->EOR->text(), "Add or Override Deductible");
    EXPECT_EQ(form->LCurrent->text(), "(Editable from the Adj Version Coverage Screen)");
    EXPECT_TRUE(form->LCurrent2->isVisibleTo(form.get()));
    EXPECT_EQ(form->LCurrent2->text(), "Current Value in Estimate");
    EXPECT_FALSE(form->LFlood->isVisibleTo(form.get()));
    EXPECT_TRUE(form->EOR->isEnabled());
    EXPECT_TRUE(form->GBNew->isEnabled());
}
INSTANTIATE_TEST_SUITE_P(Modes, ContractorOverride,
                         ::testing::Values(ContractorCase{"Salvage", 0, "Salvage Amount Override"},
                                           ContractorCase{"Deductible", 1, "Deductible Amount"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(OverrideDialog, TheTotalPageEntryRunsTheDialogModally)
{
    openBuildingEstimate();
    QString title;
    // Takes the place of the modal loop, which would wait for a user: it notes the title, closes
    // the dialog through done so that the row is posted, and returns at once.
    orv::controls::SetModalRunner([&title](QDialog &dialog) {
        title = dialog.windowTitle();
        static_cast<TTotalPageDialog &>(dialog).done(orv::mrOk);
        return int(orv::mrOk);
    });
    ShowSalvageDeductibleOverride(nullptr, 100, 1);
    EXPECT_EQ(title, "Deductible Amount Override");
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
}

} // namespace
