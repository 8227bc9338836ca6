// The valuation wizard host: its page sequences, buttons, leave checks, the components
// rebuild, the page keys and the save when it is hidden. The pages are the fixture's plain
// pages here, so that only the host's own rules act.

#include "WizardFixture.h"

#include "appcore/DocumentForms.h"
#include "foundation/DataSetRoutines.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Keeps the order of Pages; a null entry gives an empty name, so a gap shows up in the comparison
// and does not crash the test.
QStringList pageNames(TWizardControllerForm *host)
{
    QStringList names;
    for (const auto &page : host->Pages)
        names << (page ? page->objectName() : QString());
    return names;
}

} // namespace

class ValuationWizardTest : public WizardFixture {};

TEST_F(ValuationWizardTest, MakesTheSevenPagesWithCostDataAndThreeWithout)
{
    TWizardControllerForm *w = openWizard();
    EXPECT_EQ(pageNames(w), (QStringList{"PlainPage1", "PlainPage2", "PlainPage3", "PlainPage4", "PlainPage5",
                                          "PlainPage6", "PlainPage7"}));
    EXPECT_EQ(w->PageButtons.size(), 7);
    EXPECT_TRUE(w->PageButtons.first()->isChecked());
    // The panel is sized from its buttons, with 4 pixels to spare.
    EXPECT_EQ(w->ButtonPanel->height(), w->PageButtons.first()->height() + 4);
    EXPECT_EQ(w->Label1->text(), "Enter Insurance and Property Info and Press Next");
    // Opening the wizard puts both the valuation row and the claim row into edit mode; the pages
    // write into them and hiding the wizard ends the edit.
    EXPECT_TRUE(IsInEditMode(ValueTable));
    EXPECT_TRUE(IsInEditMode(FolderTable));
    // No engine existed before, so the wizard made its own and has to free it.
    EXPECT_TRUE(w->EngineCreated());
    // Ends the edit and lets go of the engine before the data year is changed under the wizard.
    w->hide();

    setValuation({{"DataYear", QStringLiteral("2024V2A")}});
    w = openWizard();
    // Without cost data for the year only the property, components and totals pages remain. They
    // keep the numbers 1, 4 and 7, as a page's number belongs to its kind and not to its place in
    // the sequence.
    EXPECT_EQ(pageNames(w), (QStringList{"PlainPage1", "PlainPage4", "PlainPage7"}));
}

// The program registers a page for every kind; one missing is the program's fault, which
// the user is not shown: the wizard stops making its pages.
TEST_F(ValuationWizardTest, AKindWithoutARegisteredPageIsAProgrammingError)
{
    // Registering an empty function takes the kind's page away. SetUp registers all kinds again
    // for the next test.
    RegisterValuationPage(ValuationPage::Components, {});
    EXPECT_FALSE(IsValuationPageRegistered(ValuationPage::Components));
    // The host is made but not shown, so CreatePages can be called directly and its exception
    // caught here.
    host.reset(TWizardControllerForm::CreateForValuation(nullptr, kKey, claimDir));
    rec->clear();
    try {
        host->CreatePages();
        ADD_FAILURE() << "the sequence was made without its components page";
    } catch (const orv::Exception &e) {
        EXPECT_TRUE(e.isSilent());
    }
    // The pages made before the missing kind stay in the list; none after it is made.
    EXPECT_EQ(pageNames(host.get()), (QStringList{"PlainPage1", "PlainPage2", "PlainPage3"}));
    EXPECT_TRUE(rec->texts().isEmpty());
    // The host was never shown, so no hide will release the valuation; the test does it itself.
    host->ReleaseValuation();
}

TEST_F(ValuationWizardTest, ButtonsFollowTheCancelModeAndThePage)
{
    // Page is the index from 0, so 6 is the last of seven. The last three fields are what the Next
    // button must show.
    struct Case {
        bool cancelVisible, hideDone;
        int page;
        const char *text;
        bool enabled, visible;
    };
    // Only the last page differs. With Cancel visible it offers an enabled "Finish"; without
    // Cancel a disabled "Done", which hideDone also hides. On page 3 the button is enabled, so
    // hideDone has no effect there.
    const Case cases[] = {
        {true, false, 0, "Next", true, true},   {true, false, 6, "Finish", true, true},
        {false, false, 0, "Next", true, true},  {false, false, 6, "Done", false, true},
        {false, true, 6, "Done", false, false}, {false, true, 3, "Next", true, true},
    };
    for (const Case &c : cases) {
        TWizardControllerForm *w = openWizard(false);
        w->SetCancelVisible(c.cancelVisible);
        w->SetHideDoneIfDisabled(c.hideDone);
        // Set directly, which skips the leave checks and any rebuild; UpdateButtons then works
        // from the page and the two settings alone.
        w->CurrentPage = c.page;
        w->UpdateButtons();
        EXPECT_EQ(w->NextBtn->text(), c.text) << c.page << c.cancelVisible;
        EXPECT_EQ(w->NextBtn->isEnabled(), c.enabled) << c.page << c.cancelVisible;
        // isVisibleTo asks whether the button itself was hidden, whether or not the window is on
        // the screen.
        EXPECT_EQ(w->NextBtn->isVisibleTo(w), c.visible) << c.page << c.cancelVisible;
        EXPECT_EQ(w->CancelBtn->isVisibleTo(w), c.cancelVisible);
        EXPECT_EQ(w->BackBtn->isEnabled(), c.page > 0);
        w->hide();
    }
}

TEST_F(ValuationWizardTest, RefusesToLeaveAPageWhileWhatTheNextPagesNeedIsMissing)
{
    // From and to are page indexes from 0. The fields are written over valid defaults, so each
    // case has just the faults it lists.
    struct Case {
        const char *dataYear;
        Values fields;
        int from, to;
        const char *message; // null: allowed
    };
    // A zip needs three characters besides blanks: "10" is refused, "101" passes. The 1998 year
    // has no zip factors, so it asks for the state instead. Leaving page 2 is checked in both
    // directions, while a jump past a page names the form to go back to. From 1 to 2 a missing
    // area is allowed, because page 2 is where it is entered.
    const Case cases[] = {
        {"2026V2A", {{"Property Zip", QStringLiteral("10")}}, 0, 1, "Please enter a valid Property Zip before exiting."},
        {"2026V2A", {{"Property Zip", QStringLiteral("  \t")}}, 0, 1, "Please enter a valid Property Zip before exiting."},
        {"2026V2A", {{"Property Zip", QStringLiteral("101")}}, 0, 1, nullptr},
        {"1998V2A", {{"Property Zip", QString()}, {"Property State", QString()}}, 0, 1, "Please enter Property State before exiting."},
        {"1998V2A", {{"Property Zip", QString()}}, 0, 1, nullptr},
        // A year whose cost data is not installed asks for neither.
        {"2024V2A", {{"Property Zip", QString()}, {"Property State", QString()}}, 0, 1, nullptr},
        {"1997V2A", {{"Property Zip", QString()}, {"Property State", QString()}}, 0, 1, nullptr},
        {"2026V2A", {{"Building Area", 1.0}}, 2, 3, "Please enter Building Area before exiting."},
        {"2026V2A", {{"QualityIndex", -1}}, 2, 1, "Please select Quality of Construction before exiting."},
        {"2026V2A", {{"Building Story Height", 0.5}}, 2, 1, "Please enter Story Height before exiting."},
        {"2026V2A", {{"Property State", QString()}}, 0, 6,
         "Please enter Property State on the Valuation Information form before exiting."},
        {"2026V2A", {{"Building Area", 0.0}}, 1, 4,
         "Please enter Building Area on the Building Information form before exiting."},
        {"2026V2A", {{"QualityIndex", -1}}, 1, 3,
         "Please select Quality of Construction on the Building Information form before exiting."},
        {"2026V2A", {{"Building Area", 0.0}}, 1, 2, nullptr},
    };
    for (const Case &c : cases) {
        const bool installed = QLatin1String(c.dataYear) != QLatin1String("2024V2A") &&
                               QLatin1String(c.dataYear) != QLatin1String("1997V2A");
        // The 2026 year comes with the fixture; another installed year is made the first time a
        // case needs it and found on disk after that.
        if (installed && QLatin1String(c.dataYear) != QLatin1String("2026V2A") && !QDir(root + "/" + c.dataYear).exists())
            makeYear(QLatin1String(c.dataYear), {.zipFactors = false});
        // The year is written before the wizard opens, since opening decides by it which pages to
        // make.
        setValuation({{"DataYear", QLatin1String(c.dataYear)}});
        setValuation(c.fields);
        TWizardControllerForm *w = openWizard();
        // Drops anything recorded while opening, so that only the check's own message is compared.
        rec->clear();
        EXPECT_EQ(w->CheckPageExit(c.from, c.to), c.message == nullptr) << c.from << " " << c.to;
        EXPECT_EQ(rec->texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList{}) << c.from << " " << c.to;
        w->hide();
        host.reset();
        values->first();
        // Restores every field a case may have spoiled, or its fault would carry into the next
        // case. The year needs no reset, as each case sets its own.
        setValuation({{"Property Zip", QStringLiteral("10150")}, {"Property State", QStringLiteral("ST")},
                      {"Building Area", 1500.0}, {"QualityIndex", 3}, {"Building Story Height", 8.0}});
    }
}

TEST_F(ValuationWizardTest, RebuildsTheComponentsOnTheNextPageChangeAfterATypeChangeWhateverTheDirection)
{
    TWizardControllerForm *w = openWizard();
    EXPECT_EQ(componentRows(), 0);
    // The mark asks for a rebuild; the next page change carries it out and clears it, so the
    // rebuild happens once.
    values->fieldByName("NewCategoryTypeClass")->setAsBoolean(true);
    w->NextBtnClick();
    EXPECT_EQ(w->CurrentPage, 1);
    EXPECT_EQ(componentRows(), 3);
    EXPECT_FALSE(stored("NewCategoryTypeClass").toBool());
    // The change of page must leave the row in edit mode, or the next page could not write to it.
    EXPECT_TRUE(IsInEditMode(ValueTable));

    // Without the mark nothing is rebuilt; with it, going back rebuilds as well.
    {
        // Empties the component table through a second table object, closed at the end of the
        // block, so that any row found later comes from a rebuild.
        orv::db::Table t(claimDir, "STRUVALU.DB");
        t.open();
        while (!t.isEmpty()) {
            t.first();
            t.deleteRecord();
        }
    }
    w->NextBtnClick();
    EXPECT_EQ(componentRows(), 0);
    values->fieldByName("NewCategoryTypeClass")->setAsBoolean(true);
    w->BackBtnClick();
    EXPECT_EQ(w->CurrentPage, 1);
    EXPECT_EQ(componentRows(), 3);
    // Going back again without the mark keeps the three rows: they are neither removed nor
    // doubled.
    w->BackBtnClick();
    EXPECT_EQ(w->CurrentPage, 0);
    EXPECT_EQ(componentRows(), 3);
}

TEST_F(ValuationWizardTest, ARefusedJumpKeepsTheCurrentPageAndItsButtonPressed)
{
    setValuation({{"Property Zip", QStringLiteral("1")}});
    TWizardControllerForm *w = openWizard();
    QAbstractButton *target = w->PageButtons.at(6);
    // A click presses a checkable button by itself, so after a refusal the host has to press the
    // old page's button again.
    target->click();
    EXPECT_EQ(w->CurrentPage, 0);
    EXPECT_TRUE(w->PageButtons.at(0)->isChecked());
    EXPECT_FALSE(target->isChecked());
    EXPECT_EQ(rec->texts(), QStringList{"Please enter a valid Property Zip before exiting."});
    EXPECT_EQ(w->Label1->text(), "Enter Insurance and Property Info and Press Next");

    // With the zip valid the same kind of jump succeeds, from page 0 straight to page 3.
    values->fieldByName("Property Zip")->setAsString("10150");
    w->PageButtons.at(3)->click();
    EXPECT_EQ(w->CurrentPage, 3);
    EXPECT_TRUE(w->PageButtons.at(3)->isChecked());
    EXPECT_FALSE(w->PageButtons.at(0)->isChecked());
    EXPECT_EQ(w->Label1->text(), "Review Building Components and Press Next");
}

TEST_F(ValuationWizardTest, PageKeysMoveAndPageDownOnTheLastPageClosesAndSaves)
{
    TWizardControllerForm *w = openWizard();
    // Page Up on the first page does nothing, and below Page Down with Shift is not taken as a
    // page key.
    QTest::keyClick(w->NextBtn, Qt::Key_PageUp);
    EXPECT_EQ(w->CurrentPage, 0);
    QTest::keyClick(w->NextBtn, Qt::Key_PageDown);
    EXPECT_EQ(w->CurrentPage, 1);
    QTest::keyClick(w->NextBtn, Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(w->CurrentPage, 1);
    // Five steps lead from page 1 to page 6. The key goes to the shown page here, so it must work
    // from there as well as from the button.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w->ShownPage(), Qt::Key_PageDown);
    EXPECT_EQ(w->CurrentPage, 6);
    EXPECT_FALSE(w->NextBtn->isVisibleTo(w));
    values->fieldByName("Building Economic Age")->setAsInteger(12);
    // Next is hidden on the last page of a docked wizard, but Page Down still closes it.
    QTest::keyClick(w->ShownPage(), Qt::Key_PageDown);
    // Runs the event loop until the wizard has closed, as the closing need not be finished when
    // the key press returns.
    QTRY_VERIFY(!w->IsOpen());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(IsInEditMode(ValueTable));
    EXPECT_FALSE(IsInEditMode(FolderTable));
    EXPECT_EQ(VCostForm1, nullptr);
    EXPECT_TRUE(w->Pages.isEmpty());
    // Reads the row again, so the checks see what was stored and not an old copy.
    values->refresh();
    EXPECT_EQ(stored("Building Economic Age").toInt(), 12);
    // The engine's write-back ran when it was freed.
    EXPECT_GT(stored("Building TC").toDouble(), 0);
}

TEST_F(ValuationWizardTest, LeavesABorrowedEngineToItsOwner)
{
    // An engine that exists before the wizard opens is used but not owned: EngineCreated stays
    // false and hiding leaves the pointer as it was.
    VCostForm1 = new TVCostForm1();
    TVCostForm1 *borrowed = VCostForm1;
    TWizardControllerForm *w = openWizard();
    EXPECT_FALSE(w->EngineCreated());
    w->hide();
    EXPECT_EQ(VCostForm1, borrowed);
}

TEST_F(ValuationWizardTest, TheClaimViewDocksTheWizardAndItSavesWhenItIsRemoved)
{
    // Registers the real pages over the plain ones, which is why the first page below is named
    // TFI2VWizForm1.
    RegisterValuationWizard();
    DocumentFormRequest request;
    request.claimDir = claimDir;
    request.documentId = kKey;
    std::unique_ptr<TOrvaneReportForm> form(CreateDocumentForm("TWizardControllerForm", request));
    auto *document = qobject_cast<TValuationDocumentForm *>(form.get());
    ASSERT_NE(document, nullptr);
    form->show();
    TWizardControllerForm *w = document->Wizard();
    EXPECT_TRUE(w->IsOpen());
    EXPECT_FALSE(w->CancelBtn->isVisibleTo(w));
    EXPECT_TRUE(w->HideDoneIfDisabled());
    EXPECT_EQ(w->Pages.first()->objectName(), "TFI2VWizForm1");
    values->fieldByName("Description")->setAsString("Garage");
    // The false result does not mean the wizard stayed open: the checks below find it closed and
    // the description saved.
    EXPECT_FALSE(form->CloseDocument());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(IsInEditMode(ValueTable));
    values->refresh();
    EXPECT_EQ(stored("Description").toString(), "Garage");
    // The form goes first, while its pages are still registered; then the real pages are taken out
    // so that they do not outlast this test.
    form.reset();
    for (ValuationPage kind : ValuationPageSequence(true))
        RegisterValuationPage(kind, {});
}
