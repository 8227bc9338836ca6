/*
 * Exercises the repricing of an estimate's line items and the dialog that picks how it is done. A
 * run is driven by calling Timer1Timer directly: it works through the rows before it returns, so
 * the tests read the fields, the recap grid and the repricing mark right after it. Where the run
 * stops to ask, a queued handler on Prompting answers. Code that opens the window modally is
 * caught by a replacement modal runner that performs the run itself. The TDBChanger tests at the
 * end check its choices and the result code that each one gives.
 */
#include "controls/ModalRunner.h"
#include "controls/VZStGrid.h"
#include "estimate/EstimateTotals.h"
#include "estimate/LineItemValues.h"
#include "foundation/HigherServices.h"
#include "pricing/Gchangep.h"
#include "pricing/Gmtpick.h"
#include "pricing/PricingScreens.h"
#include "pricing/tests/RepricingFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <deque>

namespace {

using orv::test::editRow;
using orv::test::FieldValues;
using orv::test::RepricingTest;

// ---------------------------------------------------------------- the repricing run

enum class Kind { Database, Custom, OverriddenMaterial, OverriddenDepreciation, AllZero, Paid, DeletedArea };

struct RunCase {
    const char *name;
    quint8 mode;
    // In the cases below a set with the 1 in it (1, 29) can change the trade, 28 changes prices
    // but keeps the trade, and 2 touches depreciation only.
    int changeSet;
    int estimateType;
    Kind kind;
    double material;    // UCMaterial after the run
    int trade;          // Trade after the run
    double depreciation; // DepreciationPercent after the run
    double dbDepreciation;
};

class RepriceRun : public RepricingTest, public ::testing::WithParamInterface<RunCase> {};

// Each case writes one line item, runs once and reads the row back. Unless a case overrides them,
// rows start from material 10, trade 3 and depreciation 25, so those figures mean that nothing was
// taken over, while 12 and 5 are the new material and trade.
TEST_P(RepriceRun, TheModeAndChangeSetDecideWhatAnItemTakes)
{
    const RunCase &c = GetParam();
    estimate(c.estimateType);
    int unique = 1001;
    switch (c.kind) {
    case Kind::Database: lineItem(unique); break;
    // The assignment inside the call matters: the checks at the end look the row up by unique,
    // which must be the custom number here.
    case Kind::Custom: lineItem(unique = 100001, {{"LinkedToDatabase", false}}); break;
    // 15 differs from the database value of the row, which is what makes the material count as
    // overridden; no other field is set.
    case Kind::OverriddenMaterial: lineItem(unique, {{"UCMaterial", 15.0}}); break;
    case Kind::OverriddenDepreciation: lineItem(unique, {{"DepreciationPercent", 30.0}}); break;
    case Kind::AllZero:
        lineItem(unique, {{"DBUCMaterial", 0.0}, {"DBUCEquipment", 0.0}, {"DBUCLabor", 0.0}, {"DBUCUMH", 0.0}});
        break;
    case Kind::Paid: lineItem(unique, {{"ItemPaid", true}}); break;
    case Kind::DeletedArea: lineItem(unique, {{"Area", 2}}); break;
    }
    TGlobalChangeForm form;
    form.UpdateMode = c.mode;
    form.ChangeSet = c.changeSet;
    // Calling the timer slot directly runs everything to the end inside this call, so no event
    // loop is needed before the checks.
    form.Timer1Timer();
    EXPECT_TRUE(form.RunEnded());
    EXPECT_TRUE(form.BitBtn3->isEnabled());
    EXPECT_EQ(form.PB->value(), form.PB->maximum());
    EXPECT_EQ(itemValue(unique, "UCMaterial"), c.material);
    EXPECT_EQ(itemValue(unique, "Trade"), c.trade);
    EXPECT_EQ(itemValue(unique, "DepreciationPercent"), c.depreciation);
    EXPECT_EQ(itemValue(unique, "DBDepreciationPercent"), c.dbDepreciation);
    // A finished run has to give up the tables it worked with, so that later code finds AreaTable
    // null and RepairsTable closed.
    EXPECT_EQ(AreaTable, nullptr);
    EXPECT_FALSE(RepairsTable->active());
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
}

// The estimate has no depreciation rules, so a new depreciation is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepriceRun,
    ::testing::Values(
        RunCase{"DatabaseGmtAndFactors", 0, 29, 2, Kind::Database, 12, 5, 25, 25},
        RunCase{"DatabaseGmtOnly", 0, 1, 2, Kind::Database, 12, 5, 25, 25},
        RunCase{"DatabaseFactorsKeepTheTrade", 0, 28, 2, Kind::Database, 12, 3, 25, 25},
        RunCase{"DatabaseDepreciationOnly", 0, 2, 2, Kind::Database, 10, 3, 0, 0},
        RunCase{"CustomIsNotRepriced", 0, 29, 2, Kind::Custom, 10, 3, 25, 25},
        RunCase{"CustomTakesADepreciationOnlyRun", 0, 2, 2, Kind::Custom, 10, 3, 0, 0},
        RunCase{"OverriddenMaterialKeepsAllPricesInMode1", 1, 28, 2, Kind::OverriddenMaterial, 15, 3, 25, 25},
        RunCase{"OverriddenMaterialIsLostInMode0", 0, 28, 2, Kind::OverriddenMaterial, 12, 3, 25, 25},
        RunCase{"NotUpdatedDepreciationReadsOverridden", 1, 2, 2, Kind::OverriddenDepreciation, 10, 3, 30, 0},
        RunCase{"AllZeroDatabaseValuesAreNotRepriced", 0, 29, 2, Kind::AllZero, 10, 3, 25, 25},
        RunCase{"AllZeroDatabaseValuesTakeADepreciationOnlyRun", 0, 2, 2, Kind::AllZero, 10, 3, 0, 0},
        RunCase{"PaidContentsItemIsKept", 0, 29, 9, Kind::Paid, 10, 3, 25, 25},
        RunCase{"PaidBuildingItemIsRepriced", 0, 29, 2, Kind::Paid, 12, 5, 25, 25},
        RunCase{"ItemOfADeletedAreaIsSkipped", 0, 29, 2, Kind::DeletedArea, 10, 3, 25, 25},
        RunCase{"AnUnknownModeUpdatesNothing", 7, 29, 2, Kind::Database, 10, 3, 25, 25}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RepricingTest, ARepricedItemIsTotalledAndTheEstimateRetotalled)
{
    estimate(2);
    lineItem(1001, {{"DepreciationPercent", 0.0}, {"DBDepreciationPercent", 0.0}});
    TGlobalChangeForm form;
    form.UpdateMode = UpdateAll;
    form.ChangeSet = 29;
    form.Timer1Timer();
    EXPECT_EQ(itemValue(1001, "UCEquipment"), 2);
    EXPECT_EQ(itemValue(1001, "UCLabor"), 20);
    EXPECT_EQ(itemValue(1001, "DBCrewRate"), 40);
    // Material 12, equipment 2 and labor 20 make 34 a unit, and the quantity of 10 gives 340. With
    // depreciation at 0 the ACV is the same.
    EXPECT_EQ(itemValue(1001, "RCV"), 340);
    EXPECT_EQ(itemValue(1001, "ACV"), 340);
    // GetCell takes the column first and then the row: (1, 2) is the RCV column in the "Ending
    // Totals" row.
    auto *recap = form.SGRecap;
    EXPECT_EQ(recap->GetCell(0, 1), "Starting Totals");
    EXPECT_EQ(recap->GetCell(0, 2), "Ending Totals");
    EXPECT_EQ(recap->GetCell(0, 3), "Difference");
    EXPECT_EQ(recap->GetCell(1, 0), "RCV");
    EXPECT_EQ(recap->GetCell(2, 0), "Depreciation");
    EXPECT_EQ(recap->GetCell(1, 1), "$ 0.00");
    EXPECT_EQ(recap->GetCell(1, 2), "$ 340.00");
    EXPECT_EQ(recap->GetCell(1, 3), "$ 340.00");
    EXPECT_EQ(recap->GetCell(3, 2), "$ 340.00");
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("RCV"))->asFloat(), 340);

    // A second run changes nothing: every difference is zero.
    TGlobalChangeForm again;
    again.UpdateMode = UpdateAll;
    again.ChangeSet = 29;
    again.Timer1Timer();
    for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(again.SGRecap->GetCell(col, 3), "$ 0.00");
    EXPECT_EQ(again.SGRecap->GetCell(1, 1), "$ 340.00");
}

TEST_F(RepricingTest, OverriddenItemsArePutToTheUserAndTheCloseBoxWaitsForTheRun)
{
    estimate(2);
    lineItem(1001, {{"UCMaterial", 15.0}});
    lineItem(1002, {{"UCMaterial", 16.0}, {"Name", "Second"}});
    lineItem(1003); // not overridden: no question
    TGlobalChangeForm form;
    form.UpdateMode = UpdatePromptOverridden;
    form.ChangeSet = 28;
    form.show();
    // Used in the order of the questions: Yes for item 1001, No for 1002.
    std::deque<QPushButton *> answers{form.BitBtn1, form.BitBtn2};
    QStringList asked;
    bool closeRefused = false;
    // Queued, because the signal comes from inside the run. The handler is then executed while the
    // run waits for an answer, so the click meets a form that is already waiting.
    QObject::connect(
        &form, &TGlobalChangeForm::Prompting, &form,
        [&] {
            asked << form.Erep->text() + QLatin1Char('/') + form.EArea->text() + QLatin1Char('/') + form.EQuant->text();
            EXPECT_TRUE(form.ORPanel->isEnabled());
            EXPECT_FALSE(form.BitBtn3->isEnabled());
            // Closing in the middle of a run must be refused: the form stays visible and goes on
            // running until the question is answered.
            form.close();
            closeRefused = form.isVisible() && form.Running();
            answers.front()->click();
            answers.pop_front();
        },
        Qt::QueuedConnection);
    form.Timer1Timer();
    EXPECT_EQ(asked, QStringList({"Drywall/Kitchen/10", "Second/Kitchen/10"})) << messages->texts().join('|').toStdString();
    EXPECT_TRUE(closeRefused);
    EXPECT_FALSE(form.ORPanel->isEnabled());
    EXPECT_TRUE(form.Erep->text().isEmpty());
    EXPECT_EQ(itemValue(1001, "UCMaterial"), 12); // Yes
    EXPECT_EQ(itemValue(1002, "UCMaterial"), 16); // No
    EXPECT_EQ(itemValue(1003, "UCMaterial"), 12);
    form.close();
    EXPECT_FALSE(form.isVisible()); // the run has ended
}

// The mark is kept per folder and estimate number and holds the mode and change set of the run. It
// is there while rows are being written and gone once the run ends, so a mark found on opening
// means that the run was cut short.
TEST_F(RepricingTest, AnEstimateIsMarkedWhileItsRepricingRunsAndAnUnfinishedOneIsOfferedAgain)
{
    estimate(2);
    lineItem(1001, {{"UCMaterial", 15.0}});
    lineItem(1002);
    const QString folder = EstimateTable->databaseName();
    const int id = EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    TGlobalChangeForm form;
    form.UpdateMode = UpdatePromptOverridden;
    form.ChangeSet = 28;
    form.show();
    // While the first rows are being written, a kill would leave the mark.
    std::optional<std::pair<quint8, int>> markDuringRun;
    QObject::connect(
        &form, &TGlobalChangeForm::Prompting, &form,
        [&] {
            markDuringRun = RepricingMark(folder, id);
            form.BitBtn1->click();
        },
        Qt::QueuedConnection);
    form.Timer1Timer();
    ASSERT_TRUE(markDuringRun);
    EXPECT_EQ(markDuringRun->first, UpdatePromptOverridden);
    EXPECT_EQ(markDuringRun->second, 28);
    EXPECT_FALSE(RepricingMark(folder, id)) << "a finished run leaves no mark";
    form.close();

    // A run cut short after its first rows: the mark and stale totals. Opening the
    // estimate offers the run again, which reprices the rest and retotals.
    lineItem(1003, {{"UCMaterial", 11.0}, {"Name", "Third"}});
    MarkRepricing(folder, id, UpdateAll, 29);
    messages->pushAnswer(orv::mrYes);
    QStringList runs;
    // Takes the place of the modal loop: the lambda receives the window, notes the mode and change
    // set it was given from the mark, and performs the run itself.
    orv::controls::SetModalRunner([&runs](QDialog &d) {
        auto *run = qobject_cast<TGlobalChangeForm *>(&d);
        EXPECT_TRUE(run);
        runs << QStringLiteral("%1 %2").arg(run->UpdateMode).arg(run->ChangeSet);
        run->Timer1Timer();
        return int(QDialog::Accepted);
    });
    OfferInterruptedRepricing();
    // The lambda refers to the local list runs, so it has to be taken out once the offer has
    // returned.
    orv::controls::SetModalRunner({});
    EXPECT_EQ(runs, QStringList{QStringLiteral("0 29")});
    EXPECT_TRUE(messages->texts().join('|').contains(QStringLiteral("did not finish")));
    EXPECT_EQ(itemValue(1003, "UCMaterial"), 12);
    EXPECT_FALSE(RepricingMark(folder, id));
    EstimateTable->refresh();
    // All three items now have material 12 and the same other prices, so the estimate total is
    // three times that of one item.
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("RCV"))->asFloat(), 3 * itemValue(1001, "RCV"));

    // Declined: the estimate is retotalled and stays marked.
    MarkRepricing(folder, id, UpdateAll, 29);
    messages->pushAnswer(orv::mrNo);
    OfferInterruptedRepricing();
    EXPECT_TRUE(RepricingMark(folder, id));
}

// The GMT is not among those of the database, so the run is given up before it changes a row.
// RunEnded stays false and BitBtn3 stays disabled, which leaves the close box as the way out;
// closing must therefore not wait for RunEnded.
TEST_F(RepricingTest, WithoutTheEstimatesPairTheRunDoesNotStartAndTheWindowStillCloses)
{
    estimate(2, "Deleted GMT");
    lineItem(1001);
    TGlobalChangeForm form;
    form.UpdateMode = UpdateAll;
    form.ChangeSet = 29;
    form.show();
    form.Timer1Timer();
    EXPECT_FALSE(form.RunEnded());
    EXPECT_FALSE(form.BitBtn3->isEnabled());
    EXPECT_EQ(itemValue(1001, "UCMaterial"), 10);
    form.close();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RepricingTest, TheContractorEditionShowsTheGlobalUpdateLayout)
{
    contractor = true;
    estimate(2);
    TGlobalChangeForm form;
    EXPECT_EQ(form.windowTitle(), "Global Update");
    EXPECT_EQ(form.SGRecap->GetCell(1, 0), "Estimate Totals");
    EXPECT_EQ(form.SGRecap->ColWidths(0), 141);
    EXPECT_EQ(form.SGRecap->ColWidths(1), 415);
    EXPECT_TRUE(form.SGRecap->isColumnHidden(2));
    EXPECT_TRUE(form.SGRecap->isColumnHidden(3));
    // isHidden is asked because the form is not shown: isVisible would be false for every child
    // then, hidden or not.
    EXPECT_TRUE(form.ERCV->isHidden());
    EXPECT_TRUE(form.edepp->isHidden());
    EXPECT_EQ(form.LabelACV->text(), "Estimate Line Item Total This Area:");
    EXPECT_FALSE(form.EACV->isHidden());
}

TEST_F(RepricingTest, RunGlobalChangeShowsTheRegisteredWindow)
{
    estimate(2);
    lineItem(1001);
    RegisterPriceDatabaseScreens();
    QStringList shown;
    orv::controls::SetModalRunner([&shown](QDialog &d) {
        auto *form = qobject_cast<TGlobalChangeForm *>(&d);
        EXPECT_TRUE(form);
        shown << d.windowTitle() + QStringLiteral(" %1 %2").arg(form->UpdateMode).arg(form->ChangeSet);
        form->Timer1Timer();
        return int(QDialog::Accepted);
    });
    RunGlobalChange(1, 28);
    EXPECT_EQ(shown, QStringList({"Global Change Progress 1 28"}));
    EXPECT_EQ(itemValue(1001, "UCMaterial"), 12);
    // Takes the registration out again, so that a later test does not find this one's dialog.
    SetGlobalChangeDialog({});
}

// ---------------------------------------------------------------- TDBChanger

class DBChangerTest : public RepricingTest {};

// The dialog compares its settings with those it opened with. While they are equal only RB1 can be
// chosen; a difference in the GMT or in CBBurden frees the others, and undoing it puts the choice
// back to RB1.
TEST_F(DBChangerTest, TheDialogOffersTheEstimatesGmtsAndOnlyAbortUntilSomethingChanges)
{
    estimate(2, "Old GMT");
    TDBChanger dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Global Modification Table Selection");
    EXPECT_EQ(dlg.DBName->text(), "Reprice DB");
    EXPECT_EQ(dlg.CBGMT->currentText(), "Old GMT");
    EXPECT_EQ(dlg.CBGMT->count(), 2);
    EXPECT_TRUE(dlg.CBBurden->isChecked());
    EXPECT_FALSE(dlg.CBOP->isVisible());
    EXPECT_TRUE(dlg.RB1->isChecked());
    for (QRadioButton *rb : {dlg.RB2, dlg.RB3, dlg.RB4, dlg.RB5})
        EXPECT_FALSE(rb->isEnabled());
    EXPECT_TRUE(dlg.Label11->text().startsWith("This option will return all the factors"));

    dlg.CBGMT->setCurrentText(QStringLiteral("New GMT"));
    for (QRadioButton *rb : {dlg.RB2, dlg.RB3, dlg.RB4, dlg.RB5})
        EXPECT_TRUE(rb->isEnabled());
    dlg.RB5->setChecked(true);
    EXPECT_TRUE(dlg.Label11->text().startsWith("This option replaces previous GPT"));

    // Back to what it opened with: only abort again.
    dlg.CBGMT->setCurrentText(QStringLiteral("Old GMT"));
    EXPECT_TRUE(dlg.RB1->isChecked());
    EXPECT_FALSE(dlg.RB5->isEnabled());
    dlg.CBBurden->setChecked(false);
    EXPECT_TRUE(dlg.RB2->isEnabled());
}

struct ChangerResult {
    const char *name;
    // Object name of the radio button, which the test looks up with findChild; the names set in
    // the dialog have to stay as they are.
    const char *choice;
    // Message box codes that stand for the choice, not for a reply to the question: mrNo here
    // means prompting for overridden items.
    int result;
    const char *question;
};

class DBChangerResults : public DBChangerTest, public ::testing::WithParamInterface<ChangerResult> {};

TEST_P(DBChangerResults, DoneAsksAndAnswersTheChoice)
{
    const ChangerResult &c = GetParam();
    estimate(2, "Old GMT");
    TDBChanger dlg;
    dlg.show();
    dlg.CBGMT->setCurrentText(QStringLiteral("New GMT"));
    dlg.findChild<QRadioButton *>(QString::fromUtf8(c.choice))->setChecked(true);
    // The first click gets No, which has to leave the dialog open; the second finds no queued
    // answer and the fixture's own reply lets it close.
    messages->pushAnswer(orv::mrNo);
    dlg.BB_Done->click();
    EXPECT_TRUE(dlg.isVisible());
    dlg.BB_Done->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), c.result);
    EXPECT_EQ(messages->shown().back().text, QString::fromUtf8(c.question));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DBChangerResults,
    ::testing::Values(ChangerResult{"UpdateAll", "RB2", orv::mrOk, "Update All Line Items in This Estimate And Exit"},
                      ChangerResult{"NotOverridden", "RB3", orv::mrYes, "Update Only Line Items Not Overridden And Exit"},
                      ChangerResult{"Prompt", "RB4", orv::mrNo, "Update All Items, Prompt For Overridden Items And Exit"},
                      ChangerResult{"Preserve", "RB5", orv::mrIgnore,
                                    "Preserve Estimate Pricing and Switch to New Settings And Exit"},
                      ChangerResult{"Abort", "RB1", orv::mrCancel, "Abort All Changes And Exit"}),
    [](const auto &info) { return std::string(info.param.name); });

// RB2 was picked before the GMT was set back, which resets the choice to abort. Closing by the box
// then asks the abort question and gives mrCancel, like Done with RB1.
TEST_F(DBChangerTest, AbortAfterAnUndoneChangeAndTheCloseBoxAnswerCancel)
{
    estimate(2, "Old GMT");
    TDBChanger dlg;
    dlg.show();
    dlg.CBGMT->setCurrentText(QStringLiteral("New GMT"));
    dlg.RB2->setChecked(true);
    dlg.CBGMT->setCurrentText(QStringLiteral("Old GMT"));
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), orv::mrCancel);
    EXPECT_EQ(messages->shown().back().text, "Abort All Changes And Exit");
}

struct InvalidCase {
    const char *name;
    bool estimateOpen;
    const char *database;
    const char *gmt;
    const char *shown;
    bool gmtEnabled;
};

class DBChangerInvalid : public DBChangerTest, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(DBChangerInvalid, AMissingDatabaseOrEstimateIsShownInTheDatabaseName)
{
    const InvalidCase &c = GetParam();
    if (c.estimateOpen) {
        estimate(2);
        editRow(*EstimateTable, {{"DatabaseName", c.database}, {"GMTName", c.gmt}});
    }
    TDBChanger dlg;
    EXPECT_EQ(dlg.DBName->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(dlg.CBGMT->isEnabled(), c.gmtEnabled);
    EXPECT_EQ(dlg.CBBurden->isEnabled(), c.gmtEnabled);
    EXPECT_EQ(dlg.CBGMT->currentIndex(), -1);
}

// "reprice db" is found in spite of its letter case and shown in the listed spelling. There only
// the GMT is missing, so its box stays enabled for a new choice; without a database there is
// nothing to choose from and both controls are disabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, DBChangerInvalid,
    ::testing::Values(InvalidCase{"GmtGone", true, "reprice db", "Gone", "Reprice DB", true},
                      InvalidCase{"DatabaseGone", true, "Gone DB", "Old GMT", "INVALID DATABASE NAME IN ESTIMATE", false},
                      InvalidCase{"NoEstimate", false, "", "", "INVALID ESTIMATE DATABASE - CALL ORVANE®.", false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
