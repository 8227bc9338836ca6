/*
 * Drives the claim dialogs against one claims row that the fixture has opened for editing with a
 * 2024 policy term. The tests call the dialogs' handlers or click their buttons, then judge the
 * outcome by the DateOfLoss field, the dialog result and the messages collected in rec. The setup
 * chooser runs modally, so its test installs a runner that clicks a button and hands back the
 * result. Settings shared by the whole program, such as that runner and the view services, are put
 * back or emptied before the test ends.
 */
#include "claims/ClaimDialogs.h"

#include "appcore/DocumentForms.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "foundation/UserPrefs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Hands each test a dataset already in Edit state, so setLoss can assign DateOfLoss without
// starting an edit first.
class ClaimDialogsTest : public ClaimFolderFixture {
public:
    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        setRow(claims.get(), {{"PolicyFrom", QDate(2024, 1, 1)}, {"PolicyTo", QDate(2024, 12, 31)}});
        claims->edit();
    }
    void TearDown() override
    {
        // Cancel is called only when an edit is still pending, so a half-written row does not
        // reach the base teardown.
        if (claims->state() != orv::db::DataSetState::Browse)
            claims->cancel();
        ClaimFolderFixture::TearDown();
    }
    void setLoss(const QDate &date) { claims->fieldByName(QStringLiteral("DateOfLoss"))->setAsDate(date); }
};

TEST_F(ClaimDialogsTest, LossDateOutsideThePolicyTermIsSaid)
{
    TPropertyInfo dialog(nullptr);
    dialog.setLocalClaimSource(claims.get());
    EXPECT_EQ(dialog.windowTitle(), "Important Claim Dates");
    // Both ends of the term count as inside: 1 January and 31 December 2024 pass, and one day
    // beyond either end warns. A null date gives no message.
    const struct {
        QDate loss;
        bool warns;
    } cases[] = {{QDate(2024, 1, 1), false}, {QDate(2024, 12, 31), false}, {QDate(2025, 1, 1), true},
                 {QDate(2023, 12, 31), true}, {QDate(), false}};
    for (const auto &c : cases) {
        // Messages pile up in rec, so without this the null date case would still see the warning
        // from 31 December 2023.
        rec->clear();
        setLoss(c.loss);
        dialog.DateOfLossExit();
        EXPECT_EQ(rec->texts(), c.warns ? QStringList{QStringLiteral("Date of Loss is not within policy term.")}
                                         : QStringList{})
            << c.loss.toString().toStdString();
        // The date stays.
        EXPECT_EQ(claims->fieldByName(QStringLiteral("DateOfLoss"))->asDate(), c.loss);
    }
}

TEST_F(ClaimDialogsTest, DoneRefusesALossDateAfterToday)
{
    TPropertyInfo dialog(nullptr);
    dialog.setLocalClaimSource(claims.get());
    dialog.FormShow();
    // Tomorrow is the nearest date the check has to refuse. The refusal empties the field, and the
    // same dialog must then accept today.
    setLoss(QDate::currentDate().addDays(1));
    dialog.DoneClick();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Cannot enter future date into Date of Loss. Please Try again.")});
    EXPECT_TRUE(claims->fieldByName(QStringLiteral("DateOfLoss"))->isNull());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    rec->clear();
    setLoss(QDate::currentDate());
    dialog.DoneClick();
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The dataset is in Edit state even after Done has stored the row, so the date is read back
    // through a second Table that sees what reached Claims.db.
    EXPECT_EQ(claims->state(), orv::db::DataSetState::Edit);
    orv::db::Table check(root, QStringLiteral("Claims.db"));
    check.open();
    EXPECT_EQ(check.fieldByName(QStringLiteral("DateOfLoss"))->asDate(), QDate::currentDate());
}

TEST_F(ClaimDialogsTest, CancelDropsTheChanges)
{
    TPropertyInfo dialog(nullptr);
    dialog.setLocalClaimSource(claims.get());
    dialog.FormShow();
    setLoss(QDate(2024, 5, 5));
    dialog.CancelClick();
    EXPECT_TRUE(claims->fieldByName(QStringLiteral("DateOfLoss"))->isNull());
    // Cancel drops the date but returns the dataset in Edit state, the state in which the dialog
    // received it.
    EXPECT_EQ(claims->state(), orv::db::DataSetState::Edit);
}

TEST_F(ClaimDialogsTest, DateOfLossPickerGivesTheCalendarsDate)
{
    TDateOfLossPickerForm picker;
    EXPECT_EQ(picker.windowTitle(), "Enter Date of Loss");
    EXPECT_EQ(picker.MonthCalendar1->selectedDate(), QDate(2004, 2, 25));
    picker.MonthCalendar1->setSelectedDate(QDate(2024, 7, 4));
    picker.findChild<QPushButton *>(QStringLiteral("DoneBtn"))->click();
    // The text is month, day and year with leading zeros, so 4 July 2024 reads 07/04/2024.
    EXPECT_EQ(picker.Edit1->text(), "07/04/2024");
    EXPECT_EQ(picker.result(), QDialog::Accepted);
}

TEST_F(ClaimDialogsTest, ChooserButtonsGiveTheResultsTheMainWindowReads)
{
    // The chooser is reached through the shared services, so it must be registered first. The
    // empty set assigned at the end keeps the registration out of later tests.
    RegisterClaimSetupChoice();
    const struct {
        const char *button;
        // The codes do not follow from the button names: homeowners answers mrNo and commercial
        // mrOk, so a caller has to go by this table.
        int result;
    } cases[] = {{"HomeownersBtn", orv::mrNo},   {"CommercialBtn", orv::mrOk},  {"FloodBtn", orv::mrYes},
                 {"NoWizardBtn", orv::mrIgnore}, {"CancelBtn", orv::mrCancel}};
    for (bool importMode : {false, true})
        for (const auto &c : cases) {
            QString caption;
            bool jobsHidden = false;
            const auto previous = orv::controls::SetModalRunner([&](QDialog &d) {
                // The dialog must be shown first, because children of a hidden window report
                // isVisible as false and the job buttons would look hidden in any case. The
                // visible FloodBtn confirms that the window is up.
                d.show();
                caption = d.windowTitle();
                jobsHidden = !d.findChild<QPushButton *>(QStringLiteral("GeneralJobBtn"))->isVisible() &&
                             !d.findChild<QPushButton *>(QStringLiteral("InsuranceJobBtn"))->isVisible() &&
                             d.findChild<QPushButton *>(QStringLiteral("FloodBtn"))->isVisible();
                d.findChild<QPushButton *>(QLatin1String(c.button))->click();
                return d.result();
            });
            EXPECT_EQ(GetClaimViewServices().runClaimSetupChoice(nullptr, importMode), c.result) << c.button;
            // The runner captures locals of this iteration by reference, so it must be replaced
            // before they go out of scope.
            orv::controls::SetModalRunner(previous);
            EXPECT_EQ(caption, importMode ? "Import Setup Wizard" : "Claim Setup Wizard");
            EXPECT_TRUE(jobsHidden);
        }
    SetClaimViewServices({});
}

TEST_F(ClaimDialogsTest, ClaimsWarningForBothCounts)
{
    // The last two arguments are the total and the closed count; the open count is their
    // difference, here 600 - 100 = 500.
    EXPECT_EQ(TFormExcessiveClaims::Message(true, 600, 100),
              "The number of claims in the system are affecting performance.\r\nThere are currently 600 claims, of "
              "which 500 are open, and 100 are closed.\r\n \r\nIt is recommended that the claims that have not been "
              "accessed in a while be \r\narchived to speed up performance.");
    EXPECT_TRUE(TFormExcessiveClaims::Message(false, 300, 0)
                    .startsWith(QStringLiteral("The number of claims owned by you in the system are affecting "
                                               "performance.\r\nYou currently have 300 claims, of which 300 are open, "
                                               "and 0 are closed.")));
    // The check box is the opposite of show. With show true it starts clear, gets checked, and OK
    // must store false; with show false everything is reversed.
    for (bool show : {true, false}) {
        std::unique_ptr<TFormExcessiveClaims> form(TFormExcessiveClaims::CreateWithCounts(nullptr, true, show, 600, 100));
        EXPECT_EQ(form->windowTitle(), "Number of Claims Affecting Performance");
        auto *check = form->findChild<QCheckBox *>(QStringLiteral("DontShowCheck"));
        EXPECT_EQ(check->text(), "Don't show this again.");
        EXPECT_EQ(check->isChecked(), !show);
        check->setChecked(show); // the user turns it over
        form->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(ReadUserPrefBool(QStringLiteral("ShowExcessiveClaimWarn"), !show), !show);
    }
}

} // namespace
