/*
 * Drives the set-up pages for estimates and for a whole job over fixture tables, and checks what
 * reaches the screen, the estimate rows, the claim and the saved user preferences. One fixture
 * opens single pages on their own; the other can also run a complete wizard from a form name.
 * Tests put the registry, estimates and preferences in place first, because a page takes its
 * starting state from them. They then act on the widgets, and often free the page before they read
 * stored rows or NewClaimWizardResult. Messages are read back from the recorder `rec`, which is
 * cleared where earlier messages would blur the check.
 */
#include "wizards/ConWiz.h"
#include "wizards/FloodWiz3.h"
#include "wizards/FormWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/tests/SetupWizardFixture.h"

#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "pricing/Locfacc.h"
#include "practice/ClaimParties.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QTest>

#include <QFile>

namespace {

class EstimateSetupPageTest : public SetupWizardFixture {
public:
    // Owned here rather than in the test body, so that a test ended early by a failed ASSERT still
    // has its page freed in TearDown.
    std::unique_ptr<TFlood_Wiz3> info;
    std::unique_ptr<TFlood_Wiz4> exits;

    // Pages go before the base fixture is taken down. Left to the member destructors they would be
    // freed only after TearDown, since googletest destroys the fixture object last, and a page
    // still works with the fixture's data when it closes.
    void TearDown() override
    {
        info.reset();
        exits.reset();
        SetupWizardFixture::TearDown();
    }
    // The mode selects the wording of the page: 1 gives "Dwelling Estimate Database" on the first
    // row, 2 gives "Building Estimate Database". The new page is built before the assignment frees
    // an old one, so a test that opens several resets `info` in between to keep two pages from
    // overlapping.
    void openInfo(int mode = 1)
    {
        info = std::make_unique<TFlood_Wiz3>(nullptr, mode, true);
        info->show();
    }
    void openExits(int mode)
    {
        exits = std::make_unique<TFlood_Wiz4>(nullptr, mode, true);
        exits->show();
    }
    // QComboBox emits `activated` for a user's choice but not for setCurrentIndex, so the signal
    // is sent by hand after the index is set. A text that is not in the list fails the ASSERT,
    // which leaves this helper but not the calling test.
    static void choose(QComboBox *list, const QString &text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
};

// With just an estimate of kind 2, the first row is live and the others have their lists or
// factors button disabled. The DepButton of an empty row stays enabled and answers with a message
// instead. The count at the end shows that opening and closing the page adds no estimate.
TEST_F(EstimateSetupPageTest, OnlyTheRowsWithAnEstimateAreEnabled)
{
    makeRegistry();
    addEstimate(2);
    openInfo();
    EXPECT_EQ(info->Row(0)->DatabaseLabel->text(), "Dwelling Estimate Database");
    EXPECT_TRUE(info->Row(0)->DatabaseList->isEnabled());
    EXPECT_FALSE(info->Row(1)->DatabaseList->isEnabled());
    EXPECT_FALSE(info->Row(2)->FactorsButton->isEnabled());
    EXPECT_TRUE(info->Row(2)->DepButton->isEnabled());
    rec->clear();
    info->Row(2)->DepButton->click();
    EXPECT_TRUE(rec->texts().contains("A Database and GMT Must Be Chosen"));
    info.reset();
    EXPECT_EQ(estimates().size(), 1u);
}

// Two sets of indexes are in play: kinds 2 and 9 sit on page rows 0 and 2, but are entries 0 and 1
// of the stored estimates. A list with a single database is preselected, and its GMT with it, and
// both reach the tables although the user chose nothing.
TEST_F(EstimateSetupPageTest, SingleDatabaseAndGmtArePreselectedAndStored)
{
    makeRegistry();
    addEstimate(2);
    addEstimate(9);
    openInfo(2);
    EXPECT_EQ(info->Row(0)->DatabaseLabel->text(), "Building Estimate Database");
    EXPECT_EQ(info->Row(0)->DatabaseList->count(), 1);
    EXPECT_EQ(info->Row(2)->DatabaseList->count(), 1);
    EXPECT_EQ(info->Row(0)->DatabaseList->currentText(), "Building One");
    EXPECT_EQ(info->Row(0)->GmtList->currentText(), "Standard");
    info.reset();
    const auto rows = estimates();
    EXPECT_EQ(rows[0].database, "Building One");
    EXPECT_EQ(rows[0].gmt, "Standard");
    EXPECT_EQ(rows[1].database, "Contents One");
    EXPECT_EQ(rows[1].gmt, "Contents Std");
}

TEST_F(EstimateSetupPageTest, DatabaseWithSeveralGmtsTakesItsDefault)
{
    // The registry now offers a second database and a second GMT. With more than one database
    // nothing is preselected, hence the index of -1 before the choice. The default GMT comes from
    // GMTNames.ini, keyed by the database name, and must be written before the page opens.
    makeRegistry({QStringLiteral("Second")}, true);
    orv::IniFile(QDir(root).filePath(QStringLiteral("GMTNames.ini"))).writeString(QStringLiteral("Building One"), QStringLiteral("GMT"),
                                                                           QStringLiteral("Second"));
    addEstimate(2);
    openInfo();
    EXPECT_EQ(info->Row(0)->DatabaseList->currentIndex(), -1);
    choose(info->Row(0)->DatabaseList, QStringLiteral("Building One"));
    EXPECT_EQ(info->Row(0)->GmtList->currentText(), "Second");
    EXPECT_EQ(info->View(0).fieldByName(QStringLiteral("GMTName"))->asString(), "Second");
    // Another database: the GMT of the first one is not among its GMTs and stays unselected.
    choose(info->Row(0)->DatabaseList, QStringLiteral("Building Two"));
    EXPECT_EQ(info->View(0).fieldByName(QStringLiteral("DatabaseName"))->asString(), "Building Two");
    EXPECT_EQ(info->Row(0)->GmtList->count(), 2);
    EXPECT_EQ(info->Row(0)->GmtList->currentIndex(), -1);
}

TEST_F(EstimateSetupPageTest, TypedFactorsAreUserOverridesAndTheDialogsAreNot)
{
    makeRegistry();
    addEstimate(2, {{"LFBasis", QStringLiteral("Zip 12345")}});
    openInfo();
    int shown = 0;
    // Answers the modal dialogs that the click opens, which would otherwise wait for a user. Just
    // the location factors dialog is counted, and it is rejected, so "Zip 12345" has to survive as
    // the basis.
    orv::controls::ScopedModalRunner runner([&shown](QDialog &dialog) {
        if (qobject_cast<TForm_LocFacC *>(&dialog))
            ++shown;
        return int(QDialog::Rejected);
    });
    info->Row(0)->FactorsButton->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(info->View(0).fieldByName(QStringLiteral("LFBasis"))->asString(), "Zip 12345");
    EXPECT_FALSE(info->Applying);
    QLineEdit *material = info->Row(0)->Material;
    // setText does not emit `textEdited`, the signal QLineEdit keeps for typing, so it is sent by
    // hand. That signal is what turns the basis into "User Override"; values filled in by the
    // program must not do so.
    material->setText(QStringLiteral("1.1"));
    Q_EMIT material->textEdited(material->text());
    EXPECT_EQ(info->View(0).fieldByName(QStringLiteral("LFBasis"))->asString(), "User Override");
    info.reset();
    EXPECT_EQ(estimates()[0].basis, "User Override");
}

TEST_F(EstimateSetupPageTest, QuenleyBrandLocksTheFactorsUnlessAllowed)
{
    struct Case {
        const char *ini; // null: no file
        bool locked;
        bool message;
    };
    makeRegistry();
    addEstimate(2);
    BrandKind = 4;
    const QString path = QDir(ProgramDir()).filePath(QStringLiteral("QYPath.ini"));
    // A file without ModLoc=1 locks the factors silently, and ModLoc=1 unlocks them. With no file
    // at all the factors stay open, but the message is shown.
    for (const Case &c : {Case{"[Allow]\nOther=1\n", true, false}, Case{"[Allow]\nModLoc=1\n", false, false},
                          Case{nullptr, false, true}}) {
        // The file of the previous round has to go first, or the case without a file would still
        // find it. The inner block closes the new file, and so flushes it, before the page reads
        // it.
        QFile::remove(path);
        if (c.ini) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        rec->clear();
        openInfo();
        EXPECT_EQ(info->Row(0)->Material->isReadOnly(), c.locked) << (c.ini ? c.ini : "none");
        EXPECT_EQ(rec->texts().contains("Unable to read QYPath.ini file. \r\nPlease contact Technical Support."), c.message);
        info.reset();
    }
    QFile::remove(path);
}

TEST_F(EstimateSetupPageTest, DestinationOptionsByModeAndThePreference)
{
    struct Case {
        int mode;
        QString stored;
        int chosen;
        QString storedAfter;
    };
    addEstimate(2);
    addEstimate(8);
    // A stored choice that the mode does not offer falls back to 1, and the fallback replaces the
    // preference. Stored "4" in mode 3 gives 1 and is saved as "1", while the same "4" in mode 2
    // stays 4.
    for (const Case &c : {Case{3, "4", 1, "1"}, Case{2, "4", 4, "4"}, Case{1, "5", 1, "1"}, Case{1, "2", 2, "2"}}) {
        WriteUserPrefString(QStringLiteral("FloodWizExitChoice"), c.stored);
        openExits(c.mode);
        EXPECT_EQ(exits->Choices->Chosen(), c.chosen) << c.mode << c.stored.toStdString();
        EXPECT_EQ(ReadUserPrefString(QStringLiteral("FloodWizExitChoice"), QString()), c.storedAfter);
        exits.reset();
        EXPECT_EQ(NewClaimWizardResult, c.chosen);
    }
    // The last case left "2" in the preference, yet in mode 3 the page settles on 1. The check
    // after SelectExitChoice(5) relies on that starting value.
    openExits(3);
    EXPECT_EQ(child<QLabel>(exits.get(), "Label_3")->text(), "Go To Building Estimate");
    EXPECT_TRUE(child<QRadioButton>(exits.get(), "RB_6")->isHidden());
    // A disabled option is ignored; an enabled one is chosen and remembered.
    exits->SelectExitChoice(5);
    EXPECT_EQ(exits->Choices->Chosen(), 1);
    exits->SelectExitChoice(3);
    EXPECT_EQ(exits->Choices->Chosen(), 3);
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("FloodWizExitChoice"), QString()), "3");
}

// A click on an option as the mouse makes it, while no option has the focus: the press
// focuses the button and shows the pointer beside it; the options stay where they were, so
// the release lands on the button pressed and the choice is made and remembered.
TEST_F(EstimateSetupPageTest, ADestinationClickedWithTheMouseIsChosen)
{
    WriteUserPrefString(QStringLiteral("FloodWizExitChoice"), QStringLiteral("1"));
    openExits(1);
    exits->activateWindow();
    // A widget gets the keyboard focus only in an active window, so the press could not focus the
    // button before this wait succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(exits.get()));
    auto *button = child<QRadioButton>(exits.get(), "RB_2");
    ASSERT_TRUE(button->isVisible());
    // The focus elsewhere than on an option, as when the wizard's own button has it: no
    // pointer shows.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QApplication::processEvents();
    const QRect before = button->geometry();
    // On its round mark: a radio button without a caption takes clicks there only.
    QStyleOptionButton mark;
    mark.initFrom(button);
    const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &mark, button);
    // The release comes where the press was on the screen; the button pressed takes it.
    const QPoint pressedAt = button->mapToGlobal(indicator.center());
    QTest::mousePress(button, Qt::LeftButton, {}, indicator.center());
    QApplication::processEvents();
    EXPECT_TRUE(child<QLabel>(exits.get(), "Hand_2")->isVisible());
    EXPECT_EQ(button->geometry(), before);
    // The release is mapped back from the screen point of the press. Had the button shifted when
    // the pointer label appeared, the mapped point would miss its mark and the click would not
    // count.
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->mapFromGlobal(pressedAt));
    EXPECT_EQ(exits->Choices->Chosen(), 2);
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("FloodWizExitChoice"), QString()), "2");
}

// ---------------------------------------------------------------- the job set-up wizard

class JobSetupTest : public SetupWizardFixture {
public:
    std::unique_ptr<TFormWizard> wizard;
    void TearDown() override
    {
        wizard.reset();
        SetupWizardFixture::TearDown();
    }
    // The form wizards must be registered before one can be looked up by name. The wizard comes
    // back as a bare pointer without a parent, so `wizard` takes ownership.
    void run(const QString &kind)
    {
        RegisterFormWizards();
        wizard.reset(TFormWizard::CreateForFormName(nullptr, kind));
        wizard->show();
    }
    QWidget *shown() const { return wizard->ShownPage(); }
};

// The carrier is placed in the phone book before the wizard starts and is not visible on the page.
// Going on to the next page must still copy it into the claim, along with the contractor that was
// typed.
TEST_F(JobSetupTest, GeneralJobHidesTheInsuranceAndStillSavesTheParties)
{
    makeRegistry();
    setPhoneBookRole("Carrier", {{"Company", QStringLiteral("Hidden Carrier")}}, -1);
    run(QStringLiteral("GEN JOB"));
    EXPECT_EQ(wizard->windowTitle(), "New Job Set-up Wizard");
    EXPECT_TRUE(wizard->CancelBtn->isHidden());
    auto *page1 = qobject_cast<TForm_ConWiz1 *>(shown());
    ASSERT_NE(page1, nullptr);
    EXPECT_TRUE(page1->InsurancePanel->isHidden());
    for (const char *name : {"BB_Carrier", "BB_AdjCo", "BB_Adjuster", "BB_Agency"})
        EXPECT_TRUE(child<QWidget>(page1, name)->isHidden()) << name;
    EXPECT_FALSE(child<QWidget>(page1, "EMort1")->isHidden());
    typeAndLeave(child<QLineEdit>(page1, "EContractor"), QStringLiteral("Builder Co"));
    wizard->NextBtnClick();
    auto *page2 = qobject_cast<TForm_ConWiz2 *>(shown());
    ASSERT_NE(page2, nullptr);
    EXPECT_TRUE(page2->Deductibles[0]->isHidden());
    EXPECT_TRUE(page2->Deductibles[1]->isHidden());
    EXPECT_EQ(claimValue("Carrier").toString(), "Hidden Carrier");
    EXPECT_EQ(claimValue("Contractor").toString(), "Builder Co");
}

TEST_F(JobSetupTest, InsuranceJobCreatesOneEstimateOfEachKindAndGoesToIt)
{
    makeRegistry();
    WriteUserPrefString(QStringLiteral("ConWizExitChoice"), QStringLiteral("5"));
    run(QStringLiteral("INS JOB"));
    auto *page1 = qobject_cast<TForm_ConWiz1 *>(shown());
    ASSERT_NE(page1, nullptr);
    EXPECT_FALSE(page1->InsurancePanel->isHidden());
    // The work phone shows the empty mask even after a home number.
    FolderTable->fieldByName(QStringLiteral("Primary Ins Home Phone"))->setAsString(QStringLiteral("(555)111-2222"));
    page1->EPhoneChange();
    EXPECT_EQ(page1->PhoneEdit->text(), "(555)111-2222");
    page1->PhoneKind->setCurrentIndex(1);
    EXPECT_EQ(page1->PhoneEdit->text(), QLatin1String(kEmptyPhoneMask));
    EXPECT_FALSE(page1->ExtEdit->isHidden());
    // Passing the first page twice must not create a second pair of estimates; the exact count of
    // two near the end checks this.
    wizard->NextBtnClick();
    wizard->BackBtnClick();
    wizard->NextBtnClick();
    auto *page2 = qobject_cast<TForm_ConWiz2 *>(shown());
    ASSERT_NE(page2, nullptr);
    EXPECT_EQ(page2->Row(0)->DatabaseLabel->text(), "Building Estimate Database");
    // Deductibles: 250 sets the override, 0 clears it.
    page2->Deductibles[0]->setText(QStringLiteral("250"));
    page2->DeductibleChange(0);
    EXPECT_TRUE(page2->View(0).fieldByName(QStringLiteral("ORDeductible"))->asBoolean());
    page2->Deductibles[0]->setText(QStringLiteral("0"));
    page2->DeductibleChange(0);
    EXPECT_FALSE(page2->View(0).fieldByName(QStringLiteral("ORDeductible"))->asBoolean());
    rec->clear();
    FolderTable->refresh();
    wizard->NextBtnClick();
    auto *page3 = qobject_cast<TForm_ConWiz3 *>(shown());
    ASSERT_NE(page3, nullptr);
    EXPECT_EQ(page3->Choices->Chosen(), 5);
    EXPECT_EQ(wizard->NextBtn->text(), "Finish");
    wizard->NextBtnClick();
    EXPECT_TRUE(wizard->Finished);
    wizard->hide();
    EXPECT_EQ(NewClaimWizardResult, 5);
    const auto rows = estimates();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, 2);
    EXPECT_EQ(rows[1].kind, 9);
    EXPECT_EQ(rows[0].database, "Building One");
    EXPECT_EQ(rows[1].gmt, "Contents Std");
}

// The preference asks for choice 5, but the claim has no estimate to go to. The page falls back to
// 1, overwrites the preference, and reports 1 as the result once it is freed.
TEST_F(JobSetupTest, JobExitChoiceWithoutTheEstimateFallsBackToTheGrid)
{
    WriteUserPrefString(QStringLiteral("ConWizExitChoice"), QStringLiteral("5"));
    auto page = std::make_unique<TForm_ConWiz3>(nullptr, 1, true);
    page->show();
    EXPECT_EQ(page->Choices->Chosen(), 1);
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("ConWizExitChoice"), QString()), "1");
    page.reset();
    EXPECT_EQ(NewClaimWizardResult, 1);
}

TEST_F(JobSetupTest, MissingGmtAndDatabaseMessages)
{
    makeRegistry({QStringLiteral("Second")});
    addEstimate(2, {{"DatabaseName", QStringLiteral("Building One")}});
    auto page = std::make_unique<TForm_ConWiz2>(nullptr, 1, true);
    page->show();
    rec->clear();
    page->Row(0)->FactorsButton->click();
    // Called directly instead of through the button, because click() on a disabled button does
    // nothing. Row 0 has a database but no GMT, row 1 has neither, so the two messages differ and
    // their order is checked too.
    page->Row(1)->LocationFactorsClick();
    EXPECT_EQ(rec->texts(), (QStringList{"A Global Mod Table For Selected Database Must Be Chosen",
                                         "A Database and Global Mod Table Must Be Chosen"}));
    page.reset();
}

} // namespace

namespace {

TEST_F(JobSetupTest, AltDownPicksThePartyExceptForTheContractor)
{
    auto page = std::make_unique<TForm_ConWiz1>(nullptr, 1, true);
    page->show();
    QStringList captions;
    orv::controls::ScopedModalRunner runner([&captions](QDialog &dialog) {
        captions << dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    // Both fields get the same key, but a single caption must be recorded, that of party -6 for
    // the estimator. sendEvent returns after the event is handled, so a dialog opened by the key
    // has already been answered when the count is read.
    for (const char *name : {"EEstimator", "EContractor"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
        QApplication::sendEvent(child<QLineEdit>(page.get(), name), &press);
    }
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions.first(), PartyPickerCaption(-6));
    // The contractor's button still picks.
    child<QPushButton>(page.get(), "SB_Contractor")->click();
    ASSERT_EQ(captions.size(), 2);
    EXPECT_EQ(captions.last(), PartyPickerCaption(-5));
    page.reset();
}

} // namespace
