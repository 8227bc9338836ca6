/*
 * Tests the claim setup page against the tables and the message recorder of SetupWizardFixture. A
 * test typically prepares the claim row, opens the page, drives its handlers as a user's actions
 * would, and checks the live fields through claim(). It then closes the page and reads the stored
 * result through claimValue() or slotNames(). Answers to questions are queued in the recorder
 * before the action that asks them.
 */
#include "wizards/Floodw1b.h"
#include "wizards/SetupParties.h"
#include "wizards/tests/SetupWizardFixture.h"

#include "claims/PartySlots.h"
#include "foundation/DataSetRoutines.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTabBar>

namespace {

class ClaimSetupPageTest : public SetupWizardFixture {
public:
    std::unique_ptr<TForm_Floodw1b> page;

    // The page goes first because it works on the fixture's tables, which have to outlive it.
    void TearDown() override
    {
        page.reset();
        SetupWizardFixture::TearDown();
    }

    // Call close() before opening again: make_unique builds the new page before the assignment
    // destroys the old one, so two pages would work on the same claim for a moment.
    void open()
    {
        page = std::make_unique<TForm_Floodw1b>(nullptr, true);
        page->show();
    }
    void close() { page.reset(); }
    // Reads the current record of the shared FolderTable, so it shows edits while the page is
    // still open.
    orv::db::Field *claim(const char *name) { return FolderTable->fieldByName(QLatin1String(name)); }
    // Chooses the list row `row` of a party lookup as the user does and leaves it.
    static void choose(TPartyLookup *lookup, int row)
    {
        lookup->Enter();
        // Qt emits activated for a user's choice and not for a change made by code, so the signal
        // is sent by hand. Enter and Exit around it stand for the focus arriving and leaving.
        Q_EMIT lookup->Combo()->activated(row);
        lookup->Exit();
    }
};

TEST_F(ClaimSetupPageTest, ClaimTypeAndLossTypeListsFollowTheBrand)
{
    struct Case {
        int brand;
        int claimTypes;
        QString lastClaimType;
        bool ownLossTypes;
    };
    // The file is there for all three brands, so the 16 loss types expected of brands 0 and 6 also
    // show that they ignore it.
    QFile file(QDir(root).filePath(QStringLiteral("QYLossTypes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Avalanche is written last but expected first, so the test also covers the order in which the
    // list is shown.
    file.write("Wind\r\nEarthquake\r\nAvalanche\r\n");
    file.close();
    for (const Case &c : {Case{0, 10, "Demo/Testing", false}, Case{6, 6, "VOSK", false}, Case{4, 10, "Demo/Testing", true}}) {
        // Both brand variables are set before open() because the lists are checked as soon as the
        // page is up.
        InstallationBrand = c.brand;
        BrandKind = c.brand;
        open();
        EXPECT_EQ(page->ClaimTypeList->count(), c.claimTypes) << c.brand;
        EXPECT_EQ(page->ClaimTypeList->itemText(0), "N/A");
        EXPECT_EQ(page->ClaimTypeList->itemText(c.claimTypes - 1), c.lastClaimType);
        if (c.ownLossTypes) {
            EXPECT_EQ(page->LossTypeList->count(), 3);
            EXPECT_EQ(page->LossTypeList->itemText(0), "Avalanche");
        } else {
            ASSERT_EQ(page->LossTypeList->count(), 16) << c.brand;
            EXPECT_EQ(page->LossTypeList->itemText(0), "Burglary");
            EXPECT_EQ(page->LossTypeList->itemText(15), "Wind");
        }
        // The list shows the name and stores the code.
        page->ClaimTypeList->setCurrentIndex(c.claimTypes - 1);
        Q_EMIT page->ClaimTypeList->activated(c.claimTypes - 1);
        close();
        // The stored code need not be the list index: for brand 6 the last entry has index 5 and
        // stores 12, while for brands 0 and 4 index 9 stores 9.
        EXPECT_EQ(claimValue("ClaimType").toInt(), c.brand == 6 ? 12 : 9);
    }
}

// Tomorrow and today are the two sides of the limit: the first is cleared with a message, the
// second stays. The exit handler is called directly because the date is set on the field and not
// typed.
TEST_F(ClaimSetupPageTest, FutureLossDateIsRefusedAndTodayKept)
{
    open();
    claim("Dateofloss")->setAsDate(QDate::currentDate().addDays(1));
    rec->clear();
    page->XXDateDBEdit1Exit();
    EXPECT_TRUE(claim("Dateofloss")->isNull());
    EXPECT_TRUE(rec->texts().contains("Cannot enter future date into Date of Loss. Please Try again."));
    claim("Dateofloss")->setAsDate(QDate::currentDate());
    page->XXDateDBEdit1Exit();
    EXPECT_EQ(claim("Dateofloss")->asDate(), QDate::currentDate());
}

TEST_F(ClaimSetupPageTest, InsuredTabsRebindTheFieldsAndTheCaptionStyle)
{
    setClaimRow(1, {{"Primary Ins Last Name", QStringLiteral("Smith")}, {"Claimant_Last_Name", QStringLiteral("Jones")},
                    {"Primary Ins Home Phone", QStringLiteral("(555)111-2222")}});
    // Brings the row just written into the open table before the page reads it.
    FolderTable->refresh();
    open();
    auto *name = child<QLineEdit>(page.get(), "EILastName");
    auto *caption = page->findChildren<QLabel *>().at(0);
    Q_UNUSED(caption);
    EXPECT_EQ(name->text(), "Smith");
    EXPECT_EQ(page->PhoneEdits[0]->text(), "(555)111-2222");
    page->csTabControl1->setCurrentIndex(3);
    EXPECT_EQ(name->text(), "Jones");
    // The claimant has no phone in this row, so the box must show the empty mask and not the
    // number left from the first tab.
    EXPECT_EQ(page->PhoneEdits[0]->text(), QLatin1String(kEmptyPhoneMask));
    QLabel *nameCaption = nullptr;
    // The caption is found by its text. The assertion after the loop stops the test before a null
    // pointer is used if that text changes.
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->text() == "Last Name or Business:")
            nameCaption = l;
    ASSERT_NE(nameCaption, nullptr);
    EXPECT_FALSE(nameCaption->font().bold());
    page->csTabControl1->setCurrentIndex(0);
    EXPECT_EQ(name->text(), "Smith");
    EXPECT_TRUE(nameCaption->font().bold());
    EXPECT_EQ(nameCaption->palette().color(QPalette::WindowText), QColor(QRgb(kPrintedCaptionColour)));
}

TEST_F(ClaimSetupPageTest, AddressAndPhoneCopyRules)
{
    // The second insured's city is filled beforehand to show that a copy leaves existing values
    // alone.
    setClaimRow(1, {{"Secondary Ins City", QStringLiteral("Elsewhere")}});
    FolderTable->refresh();
    open();
    // The loss city fills only the empty primary city.
    typeAndLeave(child<QLineEdit>(page.get(), "elcity"), QStringLiteral("Springfield"));
    EXPECT_EQ(claim("Primary Ins City")->asString(), "Springfield");
    EXPECT_EQ(claim("Secondary Ins City")->asString(), "Elsewhere");
    // The loss street fills both empty streets.
    typeAndLeave(page->DBMemo1, QStringLiteral("1 Main St"));
    EXPECT_EQ(claim("Primary Ins Street")->asString(), "1 Main St");
    EXPECT_EQ(claim("Secondary Ins Street")->asString(), "1 Main St");
    // The primary home phone is copied to the second insured.
    page->PhoneEdits[0]->setText(QStringLiteral("(555)222-3333"));
    // Setting the text moves no focus, so the exit handler that stores and copies the number is
    // called here.
    page->PhoneExit(0);
    EXPECT_EQ(claim("Primary Ins Home Phone")->asString(), "(555)222-3333");
    EXPECT_EQ(claim("Secondary Ins Home Phone")->asString(), "(555)222-3333");
    // The empty mask puts the caret after the parenthesis.
    page->PhoneEdits[1]->setText(QLatin1String(kEmptyPhoneMask));
    page->PhoneEnter(page->PhoneEdits[1]);
    EXPECT_EQ(page->PhoneEdits[1]->cursorPosition(), 1);
}

// Slot -1 is the carrier and slot -2 the agency. The test covers the two ways out of a lookup:
// choosing a listed contact, which is copied into the phone book slot, and typing a name that is
// not listed.
TEST_F(ClaimSetupPageTest, PartyLookupImportsAChosenContactAndKeepsATypedName)
{
    open();
    TPartyLookup *carrier = page->Lookup(-1);
    ASSERT_NE(carrier, nullptr);
    // The list is filled before its rows are counted and chosen by number.
    carrier->EnsureList();
    ASSERT_EQ(carrier->Combo()->count(), 2);
    // An empty field: the chosen contact is copied without a question.
    rec->clear();
    choose(carrier, 0);
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_EQ(page->Slot(-1).Book->fieldByName(QStringLiteral("Company"))->asString(), "Carrier A");
    EXPECT_EQ(claim("Carrier")->asString(), "Carrier A");
    // Another contact: the question, and No brings the previous name back.
    rec->pushAnswer(orv::mrNo);
    choose(carrier, 1);
    EXPECT_TRUE(rec->texts().contains("Import Selected Contact Information?"));
    EXPECT_EQ(carrier->Combo()->currentText(), "Carrier A");
    EXPECT_EQ(page->Slot(-1).Book->fieldByName(QStringLiteral("Company"))->asString(), "Carrier A");
    // The case-sensitive search moves the cursor; a typed name not in the list is stored.
    carrier->Search(QStringLiteral("Carrier B"));
    EXPECT_EQ(carrier->CursorRow(), 1);
    carrier->Search(QStringLiteral("carrier a"));
    // Carrier A is row 0, so a search that ignored case would have moved the cursor from 1 to 0.
    EXPECT_EQ(carrier->CursorRow(), 1);
    TPartyLookup *agency = page->Lookup(-2);
    agency->Enter();
    agency->Combo()->setEditText(QStringLiteral("Walk-in Agency"));
    agency->Exit();
    close();
    EXPECT_EQ(slotNames(-2), QStringList{"Walk-in Agency"});
    EXPECT_EQ(claimValue("Agency").toString(), "Walk-in Agency");
    EXPECT_EQ(claimValue("Carrier").toString(), "Carrier A");
}

// The claim names a carrier that the phone book slot does not hold. Opening and closing the page
// without an edit is enough to blank the name, so the phone book decides.
TEST_F(ClaimSetupPageTest, ClaimPartyFieldsFollowThePhoneBookWhenSaved)
{
    setClaimRow(1, {{"Carrier", QStringLiteral("Stale Carrier")}});
    FolderTable->refresh();
    open();
    close();
    EXPECT_EQ(claimValue("Carrier").toString(), "");
}

TEST_F(ClaimSetupPageTest, SlotWithoutItsRowGetsAMarkedRowThatIsFoundAgain)
{
    {
        // The block closes this separate table object before the page opens.
        orv::db::Table book(claimDir, QStringLiteral("LocalPB.db"));
        book.open();
        // A located row is deleted and the search repeated until none is left, so several rows for
        // slot -1 would go as well.
        while (book.locate(QStringLiteral("MTIndex"), {-1}))
            book.deleteRecord();
    }
    open();
    TPartyLookup *carrier = page->Lookup(-1);
    carrier->Enter();
    carrier->Combo()->setEditText(QStringLiteral("Typed Carrier"));
    carrier->Exit();
    close();
    EXPECT_EQ(slotNames(-1), QStringList{"Typed Carrier"});
    open();
    EXPECT_EQ(page->Lookup(-1)->Combo()->currentText(), "Typed Carrier");
    close();
    // Still one row after the second opening: the row made for the typed name was found again and
    // not added twice.
    EXPECT_EQ(slotNames(-1).size(), 1);
    EXPECT_EQ(claimValue("Carrier").toString(), "Typed Carrier");
}

// Slots -7 and -8 are both mortgagees, so the role alone would match both and the book filter adds
// MTIndex. The carrier's filter needs the role alone, and the contact filter for -8 leaves the
// slot number out.
TEST_F(ClaimSetupPageTest, PartySlotFiltersTellSharedRolesApart)
{
    EXPECT_EQ(PartySlotBookFilter(-1), "Carrier = True");
    EXPECT_EQ(PartySlotBookFilter(-7), "(Mortgagee = True) and (MTIndex = -7)");
    EXPECT_EQ(PartySlotBookFilter(-8), "(Mortgagee = True) and (MTIndex = -8)");
    EXPECT_EQ(PartySlotContactFilter(-8), "Mortgagee = True");
    EXPECT_EQ(PartySlotBookFilter(-9), "(Other = True) and (MTIndex = -9)");
}

} // namespace
