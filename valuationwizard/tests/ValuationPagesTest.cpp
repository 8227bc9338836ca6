// The valuation wizard's pages 1 to 3 on the test year, and a valuation entered through
// them, left and opened again.

#include "WizardFixture.h"

#include "foundation/DataSetRoutines.h"
#include "platform/dataui/LookupComboLink.h"
#include "valuationwizard/FI2VWz2.h"
#include "valuationwizard/FI2VWz3.h"
#include "valuationwizard/FI2vw1.h"
#include "valuationwizard/Vrooms.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include "controls/VZTabSet.h"
#include "controls/XXDBLinM.h"

// Drives the wizard's first three pages against the fixture's tables and checks what reaches the
// stored rows, the widgets and the recorded messages. A test prepares the valuation row with
// setValuation, opens the wizard, changes fields or controls, and then calls a page's exit handler
// or moves to another page, which is when the pages do their checking and writing. An answer to an
// expected question has to be queued in rec before the step that asks it. Tests that loop over
// cases hide and free the wizard between rounds, because hiding it also runs the page's closing
// checks.
class ValuationPagesTest : public WizardFixture {
public:
    void SetUp() override
    {
        WizardFixture::SetUp();
        RegisterValuationWizard();
        const QString y = root + QStringLiteral("/2026V2A");
        // Prefix 200 belongs to a state other than ST, so it brings up the question about
        // correcting the state. Prefix 300 has a city but no state, and the zip test expects it to
        // be refused in the same words as 999.
        rows(y, "szipmod.db", {{{"Zip", QStringLiteral("200")}, {"State", QStringLiteral("OT")}, {"City", QStringLiteral("Far")}},
                               {{"Zip", QStringLiteral("300")}, {"City", QStringLiteral("Nowhere")}}});
        // MathValid starts out true so that a test can see a page clear it.
        rows(claimDir, "V2aUnits.db", {{{"ValuationID", kKey}, {"MathValid", true}}});
    }
    void TearDown() override
    {
        WizardFixture::TearDown();
        // An empty entry for each page kind replaces what RegisterValuationWizard put there, so
        // the registration does not carry over into tests that run later in the same process.
        for (ValuationPage kind : ValuationPageSequence(true))
            RegisterValuationPage(kind, {});
    }

    // Pages counts from zero, so page 1 is at index 0. The cast gives null when the slot is empty
    // or holds another page class. The wizard has to be open, since host is dereferenced without a
    // check.
    TFI2VWizForm1 *page1() { return qobject_cast<TFI2VWizForm1 *>(host->Pages.at(0).data()); }
    TFI2VWizForm2 *page2() { return qobject_cast<TFI2VWizForm2 *>(host->Pages.at(1).data()); }
    TFI2VWizForm3 *page3() { return qobject_cast<TFI2VWizForm3 *>(host->Pages.at(2).data()); }

    // Opens its own cursor on each call, so it sees the posted value and not the state of a page's
    // cursor. It reads the first row, which is enough because SetUp gives the table a single one.
    bool mathValid()
    {
        orv::db::Table t(claimDir, "V2aUnits.db");
        t.open();
        t.first();
        return t.fieldByName("MathValid")->asBoolean();
    }
    // Components priced for the valuation, each of quality `quality`.
    void addComponents()
    {
        engine().CreateNewValuation(3, false);
    }
};

// ---------------------------------------------------------------- page 1

TEST_F(ValuationPagesTest, TheZipIsCheckedAgainstTheYearsZipTable)
{
    // One zip entered over a valuation that starts with zip 10150 and city Town. The answer mrNone
    // means that no question is expected, and a null message means that nothing may be shown at
    // all.
    struct Case {
        const char *state; // the remembered state
        const char *zip;
        int answer;
        const char *message;
        const char *expectedZip, *expectedState, *expectedCity;
        bool invalidated;
    };
    // Zip 20010 has prefix 200, which belongs to OT. Over state ST the page asks: Yes takes OT and
    // Far, No brings back 10150. With no state remembered it takes both without asking. An unknown
    // prefix blanks the zip but keeps state and city. 10099 stays within ST, so only the city
    // changes, to Burg. MathValid is cleared just where the new zip is kept.
    const Case cases[] = {
        {"ST", "20010", orv::mrYes,
         "Zip codes beginning with 200\r\nare not valid for ST.  The correct\r\nstate is OT.  Use OT for state?", "20010",
         "OT", "Far", true},
        {"ST", "20010", orv::mrNo,
         "Zip codes beginning with 200\r\nare not valid for ST.  The correct\r\nstate is OT.  Use OT for state?", "10150",
         "ST", "Town", false},
        {"ST", "99912", orv::mrNone, "999 is not a valid zip code.", "", "ST", "Town", false},
        {"ST", "30012", orv::mrNone, "300 is not a valid zip code.", "", "ST", "Town", false},
        {"ST", "10099", orv::mrNone, nullptr, "10099", "ST", "Burg", true},
        {"", "20010", orv::mrNone, nullptr, "20010", "OT", "Far", true},
    };
    for (const Case &c : cases) {
        setValuation({{"Property State", QLatin1String(c.state)}, {"Property Zip", QStringLiteral("10150")},
                      {"BuildingNearestCity", QStringLiteral("Town")}});
        rows(claimDir, "V2aUnits.db", {});
        {
            // An earlier case may have cleared the flag, so it is set to true again before the
            // wizard opens.
            orv::db::Table t(claimDir, "V2aUnits.db");
            t.open();
            t.first();
            t.edit();
            t.fieldByName("MathValid")->setAsBoolean(true);
            t.post();
        }
        openWizard();
        // Drops whatever opening the wizard recorded, so the comparison below covers the zip check
        // alone.
        rec->clear();
        // An answer is queued only where a question is expected; one left over could be taken by a
        // later question.
        if (c.answer != orv::mrNone)
            rec->pushAnswer(c.answer);
        values->fieldByName("Property Zip")->setAsString(QLatin1String(c.zip));
        page1()->ZipEditExit();
        EXPECT_EQ(rec->texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList{}) << c.zip;
        EXPECT_EQ(stored("Property Zip").toString(), c.expectedZip) << c.zip;
        EXPECT_EQ(stored("Property State").toString(), c.expectedState) << c.zip;
        EXPECT_EQ(stored("BuildingNearestCity").toString(), c.expectedCity) << c.zip;
        EXPECT_EQ(mathValid(), !c.invalidated) << c.zip;
        // The wizard is hidden before it is freed so that its closing steps still run on live
        // pages. Then values goes back to the first row for the next case.
        host->hide();
        host.reset();
        values->first();
    }
}

TEST_F(ValuationPagesTest, AStateChangeMarksTheValuationAndClearsTheZipOnlyWithAZipTable)
{
    // The first round uses the fixture's year, which has a zip table. The second builds 1998V2A
    // without one and points the valuation at it, so the zip cannot be checked and a change of
    // state has to leave it alone.
    for (bool zipTable : {true, false}) {
        if (!zipTable) {
            makeYear(QStringLiteral("1998V2A"), {.zipFactors = false});
            // The year built here needs a row for OT, the state that is chosen below.
            rows(root + "/1998V2A", "STATES.DB", {{{"STATE", QStringLiteral("OT")}, {"Name", QStringLiteral("Other")}}});
            setValuation({{"DataYear", QStringLiteral("1998V2A")}, {"Property Zip", QStringLiteral("10150")}});
        }
        openWizard();
        TFI2VWizForm1 *page = page1();
        // Enter, change and exit are called in the order a user's focus would produce them.
        page->StateListEnter();
        page->StateList->setEditText("OT");
        values->fieldByName("Property State")->setAsString("OT");
        page->StateListExit();
        EXPECT_EQ(stored("BuildingNearestCity").toString(), "- State Average -");
        EXPECT_TRUE(stored("NewCategoryTypeClass").toBool());
        // With a zip table the old zip may belong to the former state, so it is emptied. Without
        // one 10150 stays.
        EXPECT_EQ(stored("Property Zip").toString(), zipTable ? "" : "10150");
        // Without the zip table leaving the zip edit checks nothing.
        rec->clear();
        // 99999 matches no prefix, so a message has to appear in the round with the zip table and
        // none in the other.
        values->fieldByName("Property Zip")->setAsString("99999");
        page->ZipEditExit();
        EXPECT_EQ(rec->texts().isEmpty(), !zipTable);
        host->hide();
        host.reset();
        values->first();
    }
}

TEST_F(ValuationPagesTest, APickedContactIsImportedIntoTheSlotAfterTheQuestionWhenTheSlotHeldOne)
{
    openWizard();
    TFI2VWizForm1 *page = page1();
    QComboBox *list = page->CarrierList;
    auto *link = list->findChild<orv::dataui::LookupComboLink *>();
    ASSERT_NE(link, nullptr);
    // Goes through a whole visit to the list: enter, choose a row through the lookup link, leave.
    // The import and its question come with this sequence, so each call stands for one complete
    // pick by the user.
    auto pick = [&](int row) {
        page->PartyListEnter(list);
        link->choose(row);
        page->PartyListExit(list);
    };
    // An empty slot takes the contact without asking.
    pick(0);
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_EQ(claim("Carrier").toString(), "Acme Mutual");
    EXPECT_EQ(claim("CarrierBranch").toString(), "West");
    EXPECT_EQ(page->PartyCursor(-1)->fieldByName("Phone 1")->asString(), "555-1000");
    // Picking the same contact again imports nothing.
    pick(0);
    EXPECT_TRUE(rec->texts().isEmpty());
    // Another contact asks; No puts the old name back.
    rec->pushAnswer(orv::mrNo);
    // Row 1 is Zenith Insurance while the slot holds Acme Mutual, so the question comes up. After
    // No the list text, the party cursor and the claim field must agree on Acme again.
    pick(1);
    EXPECT_EQ(rec->texts(), QStringList{"Import Selected Contact Information?"});
    EXPECT_EQ(list->currentText(), "Acme Mutual");
    EXPECT_EQ(page->PartyCursor(-1)->fieldByName("Company")->asString(), "Acme Mutual");
    EXPECT_EQ(claim("Carrier").toString(), "Acme Mutual");
    rec->clear();
    rec->pushAnswer(orv::mrYes);
    pick(1);
    EXPECT_EQ(rec->texts(), QStringList{"Import Selected Contact Information?"});
    EXPECT_EQ(claim("Carrier").toString(), "Zenith Insurance");
    // Acme's branch West must not stay behind under the new carrier's name.
    EXPECT_EQ(claim("CarrierBranch").toString(), "");
}

TEST_F(ValuationPagesTest, TheClaimsBlankInsuredAndLossFieldsAreFilledAndFilledOnesKept)
{
    // LCity is filled in beforehand with a value that differs from the valuation's Town. It is the
    // one field that has to survive the copy.
    claims->edit();
    claims->fieldByName("LCity")->setAsString("Kept City");
    claims->post();
    setValuation({{"Owner Last Name", QStringLiteral("Smith")}, {"Owner First Name", QStringLiteral("Jo")},
                  {"Property City", QStringLiteral("Town")}, {"Property Street", QStringLiteral("1 Main St\r\nUnit 2")},
                  {"User Defined 1", QStringLiteral("(555)123-4567")}});
    openWizard();
    host->NextBtnClick(); // page 1 hidden
    // The copied values are still pending at this point: the claim table has been put into edit
    // state and not posted.
    EXPECT_TRUE(IsInEditMode(FolderTable));
    EXPECT_EQ(claim("Primary Ins Last Name").toString(), "Smith");
    EXPECT_EQ(claim("Primary Ins First Name").toString(), "Jo");
    EXPECT_EQ(claim("LStreet").toString(), "1 Main St\r\nUnit 2");
    EXPECT_EQ(claim("LCity").toString(), "Kept City");
    // The home phone comes from the valuation's field User Defined 1.
    EXPECT_EQ(claim("Primary Ins Home Phone").toString(), "(555)123-4567");
}

TEST_F(ValuationPagesTest, TheValuationsNameBecomesTheTextOfTheClaimTreesNode)
{
    QTreeWidget tree;
    auto *node = new QTreeWidgetItem(&tree, {QStringLiteral("Main house")});
    tree.setCurrentItem(node);
    openWizard();
    // The page follows the current item of this tree, so the node was made current before the tree
    // was handed over.
    host->ClaimOutline = &tree;
    EXPECT_EQ(page1()->DescriptionEdit->text(), "Main house");
    // A selected text would be replaced by the typed character. Dropping the selection and moving
    // the cursor to the end makes the key append to the name.
    page1()->DescriptionEdit->deselect();
    page1()->DescriptionEdit->end(false);
    QTest::keyClicks(page1()->DescriptionEdit, "!");
    EXPECT_EQ(node->text(0), "Main house!");
    page1()->DescriptionEdit->clear();
    // An empty name is not passed on to the tree, so the node keeps the last text it had.
    page1()->DescriptionChange(QString());
    EXPECT_EQ(node->text(0), "Main house!");
}

TEST_F(ValuationPagesTest, TheZipTakesDigitsOnlyAndTheStateUpperCase)
{
    openWizard();
    TFI2VWizForm1 *page = page1();
    page->ZipEdit->clear();
    // The letter, the dash and the space are dropped while typing, which leaves 9581 of the seven
    // characters.
    QTest::keyClicks(page->ZipEdit, "9a5-8 1");
    EXPECT_EQ(page->ZipEdit->text(), "9581");
    page->StateList->setEditText(QString());
    QTest::keyClicks(page->StateList->lineEdit(), "ot");
    // Only the beginning is compared, since the list may complete the typed letters to a longer
    // entry.
    EXPECT_TRUE(page->StateList->currentText().startsWith("OT")) << page->StateList->currentText().toStdString();
}

// ---------------------------------------------------------------- page 2

TEST_F(ValuationPagesTest, TheOutlineShowsTheCategorysTypesWithTheirClasses)
{
    openWizard();
    host->NextBtnClick();
    TFI2VWizForm2 *page = page2();
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(page->TabSet1->count(), 2);
    EXPECT_EQ(page->TabSet1->tabText(1), "Commercial");
    QTreeWidget *outline = page->Outline1;
    // Tabs are categories, top-level items are the types of the category, and their children are
    // the classes. The third type has no children, which is the case with class -1 further down.
    ASSERT_EQ(outline->topLevelItemCount(), 3);
    EXPECT_EQ(outline->topLevelItem(0)->text(0), "One Story");
    EXPECT_EQ(outline->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(outline->topLevelItem(2)->childCount(), 0);
    // The starting selection is the class item and not its type, so the parent is checked too.
    EXPECT_EQ(outline->currentItem()->text(0), "Frame");
    EXPECT_EQ(outline->currentItem()->parent()->text(0), "One Story");

    // Another category starts from the first class of its first type; coming back takes
    // the initial selection again.
    page->TabSet1->setCurrentIndex(1);
    EXPECT_EQ(outline->topLevelItem(0)->text(0), "Office");
    // A selection is category, type and class, counted from 1: the second tab with its first type
    // and first class is {2, 1, 1}.
    EXPECT_EQ(page->Current(), (TFI2VWizForm2::Selection{2, 1, 1}));
    page->TabSet1->setCurrentIndex(0);
    EXPECT_EQ(page->Current(), (TFI2VWizForm2::Selection{1, 1, 1}));
    // A type without classes.
    outline->setCurrentItem(outline->topLevelItem(2));
    // Class -1 stands for a type that has no classes.
    EXPECT_EQ(page->Current(), (TFI2VWizForm2::Selection{1, 3, -1}));
    outline->setCurrentItem(outline->topLevelItem(1));
    // Choosing a type that has classes moves on to its first class, so the current item becomes
    // the child Frame and not the type row itself.
    EXPECT_EQ(page->Current(), (TFI2VWizForm2::Selection{1, 2, 1}));
    EXPECT_EQ(outline->currentItem()->text(0), "Frame");
    page->TabSet1->setCurrentIndex(1);
    // Restore has to bring back the tab as well as the item, so it is pressed from the other
    // category.
    page->RestoreBtnClick();
    EXPECT_EQ(page->Current(), (TFI2VWizForm2::Selection{1, 1, 1}));
    EXPECT_EQ(page->TabSet1->currentIndex(), 0);
}

TEST_F(ValuationPagesTest, LeavingTheBuildingTypeWritesTheChoiceWithTheMiddleQualityHeading)
{
    struct Case {
        int tab, typeRow;
        TFI2VWizForm2::Selection expected;
        int quality;
        const char *qualityText, *type, *cls;
    };
    // Tab and row count from 0, the expected selection from 1, so tab 0 with row 1 is {1, 2, 1}.
    // The middle heading is the third both of five and of four. The first case stores 30 with the
    // text Level 3: the index is the value that belongs to the heading, not its position in the
    // list.
    const Case cases[] = {
        {0, 1, {1, 2, 1}, 30, "Level 3", "Two Story", "Frame"}, // five headings: the third
        {1, 0, {2, 1, 1}, 3, "Grade 3", "Office", "Steel"},     // four: also the third
        {0, 2, {1, 3, -1}, 3, "Average 3", "Cabin", ""},        // no heading: kept
        {0, 0, {1, 1, 1}, 3, "Average 3", "One Story", "Frame"}, // the heading of the quality
    };
    for (const Case &c : cases) {
        setValuation({{"QualityIndex", 3}, {"QualityDescription", QStringLiteral("Average 3")}, {"Building Area", 1500.0},
                      {"Building Story Height", 8.0}, {"NewCategoryTypeClass", false}});
        openWizard();
        host->NextBtnClick();
        TFI2VWizForm2 *page = page2();
        page->TabSet1->setCurrentIndex(c.tab);
        // Selecting the type row is enough, as the page goes on to the first class by itself.
        page->Outline1->setCurrentItem(page->Outline1->topLevelItem(c.typeRow));
        EXPECT_EQ(page->Current(), c.expected);
        host->NextBtnClick();
        EXPECT_EQ(stored("Category").toInt(), c.expected.category);
        EXPECT_EQ(stored("Type").toInt(), c.expected.type);
        EXPECT_EQ(stored("Class").toInt(), c.expected.cls);
        EXPECT_EQ(stored("TypeDescription").toString(), c.type);
        EXPECT_EQ(stored("ClassDescription").toString(), c.cls);
        EXPECT_EQ(stored("QualityIndex").toInt(), c.quality) << c.qualityText;
        EXPECT_EQ(stored("QualityDescription").toString(), c.qualityText);
        // The old dimensions do not carry over to the newly chosen type: the area becomes null and
        // the story height reads as 0.
        EXPECT_TRUE(stored("Building Area").isNull());
        EXPECT_EQ(stored("Building Story Height").toDouble(), 0);
        EXPECT_TRUE(stored("NewCategoryTypeClass").toBool());
        // No confirmation without components (the year prices only some of these types).
        EXPECT_FALSE(rec->texts().join(' ').contains("Accept building type change?"));
        host->hide();
        host.reset();
        rec->clear();
        values->first();
        // Puts the valuation back on the first type so that the next case starts from the same
        // selection.
        setValuation({{"Category", 1}, {"Type", 1}, {"Class", 1}, {"NewCategoryTypeClass", false}});
    }
}

TEST_F(ValuationPagesTest, ATypeChangeOverComponentsMustBeConfirmed)
{
    // The question guards existing components and their overrides, so there have to be some before
    // the wizard opens.
    addComponents();
    openWizard();
    host->NextBtnClick();
    TFI2VWizForm2 *page = page2();
    // Unchanged: nothing is written.
    host->NextBtnClick();
    EXPECT_EQ(stored("Building Area").toDouble(), 1500);
    EXPECT_TRUE(rec->texts().isEmpty());
    host->BackBtnClick();
    page->Outline1->setCurrentItem(page->Outline1->topLevelItem(0)->child(1));
    EXPECT_EQ(page->Current(), (TFI2VWizForm2::Selection{1, 1, 2}));
    // No undoes the selection and leaves class and area as they were, but the wizard still moves
    // on to page 3. That is why the Back button is needed before the second try.
    rec->pushAnswer(orv::mrNo);
    host->NextBtnClick();
    EXPECT_EQ(rec->texts(),
              QStringList{"Accept building type change?\r\nAcceptance will remove existing overrides (if any)"});
    EXPECT_EQ(stored("Class").toInt(), 1);
    EXPECT_EQ(page->Current(), (TFI2VWizForm2::Selection{1, 1, 1}));
    EXPECT_EQ(stored("Building Area").toDouble(), 1500);
    rec->clear();
    host->BackBtnClick();
    page->Outline1->setCurrentItem(page->Outline1->topLevelItem(0)->child(1));
    // This question is accepted with mrOk, unlike the zip question of page 1, which takes mrYes.
    rec->pushAnswer(orv::mrOk);
    host->NextBtnClick();
    EXPECT_EQ(stored("Class").toInt(), 2);
    EXPECT_EQ(stored("ClassDescription").toString(), "Masonry");
    EXPECT_TRUE(stored("NewCategoryTypeClass").toBool());
}

TEST_F(ValuationPagesTest, TheArrowKeysOfTheOutlineMoveBetweenTheCategories)
{
    openWizard();
    host->NextBtnClick();
    TFI2VWizForm2 *page = page2();
    // Only the release of the key is sent, and that is enough to change the category.
    QTest::keyRelease(page->Outline1, Qt::Key_Right);
    EXPECT_EQ(page->TabSet1->currentIndex(), 1);
    // The second tab is the last one, so another step to the right stays there and does not wrap
    // round.
    QTest::keyRelease(page->Outline1, Qt::Key_Right);
    EXPECT_EQ(page->TabSet1->currentIndex(), 1);
    EXPECT_EQ(page->Current().category, 2);
    QTest::keyRelease(page->Outline1, Qt::Key_Left);
    EXPECT_EQ(page->TabSet1->currentIndex(), 0);
    EXPECT_EQ(page->Current(), (TFI2VWizForm2::Selection{1, 1, 1}));
}

// ---------------------------------------------------------------- page 3

TEST_F(ValuationPagesTest, YearBuiltAndEconomicAgeGiveTheAgeAndTheDepreciation)
{
    openWizard();
    // GoToPage counts from zero, so 2 is page 3.
    host->GoToPage(2);
    TFI2VWizForm3 *page = page3();
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(page->QualityList->currentText(), "Average 3");
    const int year = QDate::currentDate().year();
    page->YearBuiltEdit->setText("1980");
    values->fieldByName("Building Year Built")->setAsInteger(1980);
    page->YearBuiltExit();
    // An economic age that was not entered takes over the year built. The edit shows a year, while
    // the stored field holds the age in years, the current year minus 1980.
    EXPECT_EQ(page->EconomicAgeEdit->text(), "1980");
    EXPECT_EQ(stored("Building Economic Age").toInt(), year - 1980);
    EXPECT_EQ(page->DepEdit->text(), QString::number(VCostForm1->GetDepreciationPercent(), 'g', 15));
    EXPECT_TRUE(page->RecalculatePending());
    page->EconomicAgeEdit->setText("1990");
    page->EconomicAgeExit();
    EXPECT_EQ(stored("Building Economic Age").toInt(), year - 1990);
    // A year in the future would give an age of -5, which is stored as 0.
    page->EconomicAgeEdit->setText(QString::number(year + 5));
    page->EconomicAgeExit();
    EXPECT_EQ(stored("Building Economic Age").toInt(), 0);

    // Without a quality the depreciation is refused.
    page->QualityList->setCurrentIndex(-1);
    page->CalcDeprBtnClick();
    page->EconomicAgeEdit->setText("1970");
    page->EconomicAgeExit();
    EXPECT_EQ(rec->texts(), (QStringList{"Please select initial quality before calculating depreciation.",
                                         "You must select initial building quality to \nallow automatic depreciation calculation."}));
    EXPECT_EQ(stored("Building Economic Age").toInt(), year - 1970);
}

// A year that is not a whole number would count the age from year 0 (the oldest
// depreciation, written silently): it is refused with a message naming the field, and
// the age and depreciation stay as they were.
TEST_F(ValuationPagesTest, AYearThatIsNotAWholeYearIsRefused)
{
    openWizard();
    host->GoToPage(2);
    TFI2VWizForm3 *page = page3();
    const int year = QDate::currentDate().year();
    // Valid entries first, so there is a known age and depreciation that the refused texts must
    // leave untouched.
    page->YearBuiltEdit->setText("1980");
    values->fieldByName("Building Year Built")->setAsInteger(1980);
    page->YearBuiltExit();
    const QString depreciation = page->DepEdit->text();
    const struct {
        bool economicAge;
        // The texts cover a letter inside the number, a fraction, a word, a capital O in place of
        // the last zero, and a comma.
        const char *text;
    } cases[] = {{true, "19a0"}, {true, "19.5"}, {true, "nine"}, {false, "198O"}, {false, "1,98"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        rec->clear();
        // Only the field under test holds the bad text, so the message can be traced to it by the
        // name it quotes.
        page->EconomicAgeEdit->setText(c.economicAge ? c.text : "");
        page->YearBuiltEdit->setText(c.economicAge ? "1980" : c.text);
        if (c.economicAge)
            page->EconomicAgeExit();
        else
            page->YearBuiltExit();
        EXPECT_EQ(rec->texts(), QStringList{c.economicAge ? "\"Economic Age\" must be a whole year."
                                                          : "\"Year Built\" must be a whole year."});
        EXPECT_EQ(stored("Building Economic Age").toInt(), year - 1980);
        EXPECT_EQ(page->DepEdit->text(), depreciation);
        // The same text left again is refused again.
        rec->clear();
        if (c.economicAge)
            page->EconomicAgeExit();
        else
            page->YearBuiltExit();
        EXPECT_EQ(rec->texts().size(), 1);
    }
}

TEST_F(ValuationPagesTest, TheSlabSizeIsRefusedBeyondTheBuilding)
{
    struct Case {
        int type;
        double area, units, slab;
        bool pct;
        const char *message;
    };
    // The limits themselves are allowed: 100 percent passes and 120 does not. Type 2 is priced per
    // unit, so its limit is area times units: 800 times 4 is 3200, which passes, while 3300 is
    // refused. For type 1 the limit is the plain area of 1500.
    const Case cases[] = {
        {1, 1500, 1, -5, false, "Building Slab Size is less than zero."},
        {1, 1500, 1, 120, true, "Building Slab Size is greater than 100%."},
        {1, 1500, 1, 100, true, nullptr},
        {1, 1500, 1, 1600, false, "Building Slab Size is greater than building area."},
        {2, 800, 4, 3200, false, nullptr},
        {2, 800, 4, 3300, false, "Building Slab Size is greater than building area."},
    };
    for (const Case &c : cases) {
        setValuation({{"Type", c.type}, {"Building Area", c.area}, {"Building Units", c.units}});
        openWizard();
        host->GoToPage(2);
        rec->clear();
        // Both fields are set before the check, since the percent flag decides whether the number
        // is compared with 100 or with the area.
        values->fieldByName("Building Slab Size")->setAsFloat(c.slab);
        values->fieldByName("Building Slab Size is Pct")->setAsBoolean(c.pct);
        EXPECT_EQ(page3()->SlabCheck(), c.message == nullptr) << c.slab;
        EXPECT_EQ(rec->texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList{}) << c.slab;
        host->hide();
        host.reset();
        values->first();
    }
}

TEST_F(ValuationPagesTest, AnAreaChangeSpreadsTheFloorsAndFillsTheStoryHeight)
{
    setValuation({{"Building Stories", 2}, {"Building Story Height", 0.0}});
    openWizard();
    host->GoToPage(2);
    TFI2VWizForm3 *page = page3();
    EXPECT_TRUE(page->StoryHeightEdit->isVisible());
    // An area of 1600 over two stories gives floors of 800 each, and the story height that was 0
    // is filled in with 8.
    values->fieldByName("Building Area")->setAsFloat(1600);
    page->AreaExit();
    EXPECT_EQ(stored("Building Story Height").toDouble(), 8);
    orv::db::Table floors(claimDir, "SFLOOR.DB");
    floors.open();
    // SFLOOR.DB is narrowed to this valuation, so that recordCount counts its floors alone.
    floors.setRange({kKey}, {kKey});
    ASSERT_EQ(floors.recordCount(), 2);
    floors.first();
    EXPECT_EQ(floors.fieldByName("FloorArea")->asFloat(), 800);
    // A change of the stories is spread when the page is left, and recalculates.
    host->activateWindow();
    // Focus and typed keys depend on an active window, so the test stops here if the window does
    // not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    page->StoriesEdit->setFocus();
    // Removes the old digit first; otherwise the 4 would be added to it.
    QTest::keyClick(page->StoriesEdit, Qt::Key_Backspace);
    QTest::keyClicks(page->StoriesEdit, "4");
    EXPECT_TRUE(page->SpreadPending());
    host->PageButtons.at(3)->click();
    // The page writes the floors through another cursor, so this one has to be read again before
    // counting.
    floors.refresh();
    EXPECT_EQ(stored("Building Stories").toInt(), 4);
    EXPECT_EQ(floors.recordCount(), 4);
    EXPECT_GT(stored("Building TC").toDouble(), -1);
}

TEST_F(ValuationPagesTest, AQualityChangeOverMixedComponentQualitiesMustBeConfirmed)
{
    addComponents();
    {
        orv::db::Table t(claimDir, "STRUVALU.DB");
        t.open();
        t.first();
        t.edit();
        // One component differs from the others after this, and such a mix is what makes the page
        // ask before it changes the quality.
        t.fieldByName("ComponentQuality")->setAsFloat(5);
        t.post();
    }
    // No has to come first. OK gives all components the same quality, after which there would be
    // nothing left to ask about.
    for (int answer : {orv::mrNo, orv::mrOk}) {
        openWizard();
        host->GoToPage(2);
        TFI2VWizForm3 *page = page3();
        page->QualityList->setCurrentIndex(page->QualityList->findText("Economy"));
        // The choice is stored as soon as the list changes, before the page is left. Answering No
        // therefore has to write the old quality back.
        EXPECT_EQ(stored("QualityIndex").toInt(), 1);
        rec->clear();
        rec->pushAnswer(answer);
        host->GoToPage(3);
        EXPECT_EQ(rec->texts(), QStringList{"Accept building quality change?\r\nAcceptance will remove existing overrides."});
        EXPECT_EQ(stored("QualityIndex").toInt(), answer == orv::mrNo ? 3 : 1);
        EXPECT_EQ(stored("QualityDescription").toString(), answer == orv::mrNo ? "Average 3" : "Economy");
        host->hide();
        host.reset();
        values->first();
    }
    // Applied: every component takes the quality ("Economy" has no digit: its index).
    orv::db::Table t(claimDir, "STRUVALU.DB");
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        EXPECT_EQ(t.fieldByName("ComponentQuality")->asFloat(), 1);
        EXPECT_EQ(t.fieldByName("ComponentText")->asString(), "Use Valuator Default Assemblies");
    }
    // All alike now: a change asks nothing.
    openWizard();
    host->GoToPage(2);
    // The valuation was left at Economy by the accepted change, so going back to Average 3 is a
    // real change, and it has to reach the components without a question.
    page3()->QualityList->setCurrentIndex(page3()->QualityList->findText("Average 3"));
    rec->clear();
    host->GoToPage(3);
    EXPECT_TRUE(rec->texts().isEmpty());
    t.refresh();
    t.first();
    EXPECT_EQ(t.fieldByName("ComponentQuality")->asFloat(), 3);
}

// A component the user added has no assembly text to take: a quality change keeps its
// description, while its quality follows the building's, so all still share one and the
// next change asks nothing either.
TEST_F(ValuationPagesTest, AQualityChangeKeepsTheDescriptionOfAUserComponent)
{
    addComponents();
    engine().AddComponent("Porch", "Screened porch, cedar", 1500);
    {
        orv::db::Table t(claimDir, "STRUVALU.DB");
        t.open();
        ASSERT_TRUE(t.findKey({kKey, kFirstUserComponent}));
        t.edit();
        // The added component gets the quality of the others; a differing one would count as a mix
        // and bring up the question.
        t.fieldByName("ComponentQuality")->setAsFloat(3);
        t.post();
    }
    // The second round also checks the first: it stays silent only if the change to Economy
    // reached the user's component too.
    for (const char *quality : {"Economy", "Average 3"}) {
        SCOPED_TRACE(quality);
        openWizard();
        host->GoToPage(2);
        page3()->QualityList->setCurrentIndex(page3()->QualityList->findText(quality));
        rec->clear();
        host->GoToPage(3);
        EXPECT_TRUE(rec->texts().isEmpty());
        host->hide();
        host.reset();
        values->first();
        orv::db::Table t(claimDir, "STRUVALU.DB");
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            // Economy has index 1 and Average 3 has index 3, so the first letter of the name is
            // enough to tell them apart.
            EXPECT_EQ(t.fieldByName("ComponentQuality")->asFloat(), quality[0] == 'E' ? 1 : 3);
            if (t.fieldByName("ComponentIndex")->asInteger() >= kFirstUserComponent) {
                EXPECT_EQ(t.fieldByName("ComponentText")->asString(), "Screened porch, cedar");
            }
        }
    }
}

TEST_F(ValuationPagesTest, TheLocationTakesTheFirstCityOfTheZipPrefixOrOfTheState)
{
    struct Case {
        const char *year;
        const char *city; // the nearest city before
        const char *expected;
        bool zipPage;
    };
    // The text for the state average counts as no choice, just like an empty city, and is
    // replaced. With the zip table the city comes from the prefix of 10150. Without it the first
    // city of the state, Alpha, is taken.
    const Case cases[] = {
        {"2026V2A", "- State Average -", "Town", true}, // the zip prefix 101
        {"2026V2A", "Burg", "Burg", true},             // a city chosen is kept
        {"1998V2A", "- State Average -", "Alpha", false},
        {"1998V2A", "", "Alpha", false},
    };
    makeYear(QStringLiteral("1998V2A"), {.zipFactors = false});
    for (const Case &c : cases) {
        setValuation({{"DataYear", QLatin1String(c.year)}, {"BuildingNearestCity", QLatin1String(c.city)}});
        openWizard();
        host->GoToPage(2);
        TFI2VWizForm3 *page = page3();
        EXPECT_EQ(stored("BuildingNearestCity").toString(), c.expected) << c.year << c.city;
        EXPECT_EQ(page->LocationNotebook->currentWidget()->objectName(), c.zipPage ? "1999" : "1998");
        if (c.zipPage) {
            // One city for the prefix: shown as text, not as a list.
            EXPECT_TRUE(page->CityText->isVisible());
            EXPECT_FALSE(page->CityList1999->isVisible());
            // The label shows the city of the zip prefix even in the case where the stored city is
            // Burg.
            EXPECT_EQ(page->CityText->text(), "Town");
            EXPECT_EQ(page->ZipText->text(), "10150");
        } else {
            EXPECT_EQ(page->CityList1998->count(), 2);
        }
        EXPECT_EQ(page->AreaLabel->text(), "Total Area");
        host->hide();
        host.reset();
        values->first();
    }
    // A building priced per unit shows the unit's area; one without a base wall height no
    // story height.
    setValuation({{"DataYear", QStringLiteral("2026V2A")}, {"Type", 2}});
    openWizard();
    host->GoToPage(2);
    // Type 2 is priced per unit, so the same area field is labelled as the average of a unit
    // instead of the total.
    EXPECT_EQ(page3()->AreaLabel->text(), "Avg. Unit Area");
    EXPECT_TRUE(page3()->StoryHeightEdit->isVisible());
}

TEST_F(ValuationPagesTest, ClosingTheWizardOnTheBuildingInformationWarnsAndSkipsTheCommitWhatIsMissing)
{
    struct Case {
        Values fields;
        const char *warning;
    };
    // Each case makes one value unusable: no quality, an area that is above zero but still counts
    // as none, and a story height of 0.
    const Case cases[] = {
        {{{"QualityIndex", -1}}, "No quality selected.  Valuation will not be calculated."},
        {{{"Building Area", 0.5}}, "No area specified.  Valuation will not be calculated."},
        {{{"Building Story Height", 0.0}}, "No Story Height specified.  Valuation will not be calculated."},
    };
    setValuation({{"NewCategoryTypeClass", false}});
    for (const Case &c : cases) {
        openWizard();
        host->GoToPage(2);
        for (const auto &[name, value] : c.fields)
            values->fieldByName(QLatin1String(name))->setValue(value);
        // The flag marks a type change that still has to be worked into the components. With it
        // set, the absence of component rows below shows that the commit was skipped.
        values->fieldByName("NewCategoryTypeClass")->setAsBoolean(true);
        rec->clear();
        host->hide();
        EXPECT_EQ(rec->texts(), QStringList{QLatin1String(c.warning)});
        // Not committed: the components were not rebuilt.
        EXPECT_EQ(componentRows(), 0);
        host.reset();
        values->first();
        // Repairs the value this case spoiled, so that the next one has a single thing missing and
        // gives a single warning.
        setValuation({{"QualityIndex", 3}, {"Building Area", 1500.0}, {"Building Story Height", 8.0},
                      {"NewCategoryTypeClass", false}});
    }
}

// ---------------------------------------------------------------- round trip

TEST_F(ValuationPagesTest, AValuationEnteredThroughThePagesIsThereWhenOpenedAgain)
{
    estimates = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Estimate.db"));
    estimates->open();
    // VID2 ties the valuation to slot 2 of this estimate, which is why the totals are looked for
    // in the fields ending in 2.
    orv::test::addRow(*estimates, {{"UniqueTransaction", 1}, {"VID2", kKey}});
    EstimateTable = estimates.get();
    // Starting from class 2 makes the choice of the frame class on page 2 a real change, and the
    // area of 0 has to be filled from the rooms.
    setValuation({{"QualityIndex", 3}, {"Building Area", 0.0}, {"Building Stories", 1}, {"Class", 2},
                  {"NewCategoryTypeClass", false}});

    // Page 1: name, owner, zip.
    openWizard();
    values->fieldByName("Description")->setAsString("Garage");
    values->fieldByName("Owner Last Name")->setAsString("Smith");
    values->fieldByName("Property Zip")->setAsString("10099");
    page1()->ZipEditExit();
    host->NextBtnClick();
    // Page 2: the frame class instead of the masonry one.
    page2()->Outline1->setCurrentItem(page2()->Outline1->topLevelItem(0)->child(0));
    host->NextBtnClick();
    // Page 3: rooms, two stories, the story height.
    TFI2VWizForm3 *page = page3();
    // Takes the place of the user in the modal room dialog. It must exist before the button is
    // clicked, because the click returns only after the dialog has ended with the result given
    // here.
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        auto &dialog = static_cast<TVRoomDlg &>(d);
        orv::db::Table *rooms = dialog.Rooms();
        rooms->locate("RoomName", {QStringLiteral("Kitchen")});
        rooms->edit();
        rooms->fieldByName("Width")->setAsFloat(20);
        rooms->fieldByName("Length")->setAsFloat(60);
        rooms->post();
        return int(QDialog::Accepted);
    });
    page->RoomsBtnClick();
    // The kitchen measures 20 by 60, which gives the 1200 that goes back into the building area.
    EXPECT_EQ(stored("Building Area").toDouble(), 1200);
    values->fieldByName("Building Story Height")->setAsFloat(8);
    values->fieldByName("Building Stories")->setAsInteger(2);
    // The stories were set directly in the field, so the exit handler is called to let the page
    // act on the change.
    page->UnitsExit();
    host->NextBtnClick();
    EXPECT_EQ(host->CurrentPage, 3);
    EXPECT_EQ(componentRows(), 3);
    // Another document opened: the wizard is hidden and freed.
    host->hide();
    host.reset();
    // Kept to compare with the total after the second opening.
    const double total = stored("Building TC").toDouble();
    EXPECT_GT(total, 0);

    // Closing and opening the table drops the cursor's state, so the checks below see what was
    // really stored. The cursor then has to be put back on the valuation by its key.
    values->close();
    values->open();
    ASSERT_TRUE(values->findKey({kKey}));
    openWizard();
    EXPECT_EQ(page1()->DescriptionEdit->text(), "Garage");
    EXPECT_EQ(stored("Owner Last Name").toString(), "Smith");
    EXPECT_EQ(stored("Property Zip").toString(), "10099");
    EXPECT_EQ(stored("BuildingNearestCity").toString(), "Burg");
    EXPECT_EQ(stored("Class").toInt(), 1);
    EXPECT_EQ(stored("ClassDescription").toString(), "Frame");
    EXPECT_EQ(stored("Building Area").toDouble(), 1200);
    EXPECT_EQ(stored("Building Stories").toInt(), 2);
    EXPECT_EQ(componentRows(), 3);
    orv::db::Table floors(claimDir, "SFLOOR.DB");
    floors.open();
    floors.setRange({kKey}, {kKey});
    EXPECT_EQ(floors.recordCount(), 2);
    orv::db::Table rooms(claimDir, "SROOMS.DB");
    rooms.open();
    ASSERT_TRUE(rooms.findKey({kKey, QStringLiteral("Kitchen")}));
    EXPECT_EQ(rooms.fieldByName("Width")->asFloat(), 20);
    EXPECT_EQ(claim("Primary Ins Last Name").toString(), "Smith");
    host->hide();
    // The carrying estimate's slot 2 holds the totals.
    estimates->refresh();
    estimates->first();
    EXPECT_EQ(estimates->fieldByName("VSQFT2")->asFloat(), 1200);
    EXPECT_EQ(estimates->fieldByName("VTotal2")->asFloat(), stored("Building TC").toDouble());
    // Opening the valuation and hiding the wizard again without a change must not alter the total.
    EXPECT_EQ(stored("Building TC").toDouble(), total);
}
