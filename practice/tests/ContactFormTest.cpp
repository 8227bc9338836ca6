/*
 * Drives the contact form over a new contact or a claim party and checks what reaches the tables.
 * openNew and openParty build the form directly on an open dataset, page finds controls on the
 * page now docked, and leaving a control commits its text to that dataset. Changing the tab
 * replaces the page, so controls have to be looked up again afterwards. What was really saved is
 * read back through separate Table objects once Done has run, and answers to questions are queued
 * in rec beforehand.
 */
#include "practice/AddrDetail.h"

#include "controls/dsEdit.h"
#include "foundation/DataRoot.h"
#include "practice/tests/PracticeFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QTabBar>

using orv::db::Table;

namespace {

// Finds a control by object name and type. A missing one is reported as a test failure with its
// name, and null is returned.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Sends the event straight to the widget, so its leave handling runs at once without the window
// having to be shown or hold the real focus.
void focusOut(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(w, &out);
}

void focusIn(QWidget *w)
{
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(w, &in);
}

} // namespace

class ContactFormTest : public PracticeFixture {
public:
    // The form is handed raw pointers to these tables, so it is declared after them and TearDown
    // destroys it first.
    std::unique_ptr<Table> users, contacts;
    std::unique_ptr<TForm_AddrDetail> form;

    void SetUp() override
    {
        PracticeFixture::SetUp();
        users = std::make_unique<Table>(root, QStringLiteral("CONTROL.DB"));
        users->open();
        // The form receives this table placed on the user ADJ.
        users->locate(QStringLiteral("UserName"), {QStringLiteral("ADJ")});
        contacts = std::make_unique<Table>(root, QStringLiteral("MTADDS.DB"));
        contacts->open();
    }
    void TearDown() override
    {
        form.reset();
        contacts.reset();
        users.reset();
        PracticeFixture::TearDown();
    }
    // The form over a new contact of the contact manager.
    void openNew()
    {
        // The new row stays unposted while the form is open, which is why a test can still drop it
        // with cancel.
        contacts->append();
        form.reset(TForm_AddrDetail::CreateForContact(nullptr, false, users.get(), contacts.get()));
    }
    void openParty(orv::db::Table *party)
    {
        // The true marks the row as a claim party, which enables the phone book button and locks
        // the category. When a form is already open, the new one is built before reset destroys
        // the old one.
        form.reset(TForm_AddrDetail::CreateForContact(nullptr, true, users.get(), party));
    }
    template <typename T>
    T *page(const char *name)
    {
        return child<T>(form->Page(), name);
    }
    // Opens the table afresh and reads its last row, so it sees posted values only and fits tests
    // whose contact is the last one added.
    QString stored(const char *field)
    {
        Table t(root, QStringLiteral("MTADDS.DB"));
        t.open();
        t.last();
        return t.fieldByName(QLatin1String(field))->asString();
    }
};

// Walks through the three tabs on one unsaved contact. Phone 5 is typed on the first page and
// checked after Done on the third, so the value has to live in the dataset and not in the page
// that was removed.
TEST_F(ContactFormTest, PagesDockOneAtATimeWithTheirSelectors)
{
    openNew();
    EXPECT_EQ(form->Page()->objectName(), "Form_MTAddrDB");
    EXPECT_TRUE(form->SBPhoneBook->isHidden()); // not a claim party
    EXPECT_TRUE(form->SB_Cancel->isHidden());

    // "Cellular" binds the phone to Phone 5 and Ext to Ext 5.
    page<QComboBox>("CBPhone")->setCurrentIndex(4);
    auto *phone = page<orv::controls::TdsEdit>("EPhone");
    phone->SetText(QStringLiteral("(555)123-4567"));
    focusOut(phone);
    typeAndLeave(page<QLineEdit>("EExt"), QStringLiteral("12"));
    // Done refuses a contact without a category, so one is ticked while the Business page is still
    // docked.
    form->Page()->findChild<QCheckBox *>(QStringLiteral("CBAgent"))->click();
    EXPECT_EQ(text(contacts.get(), "Phone 5"), "(555)123-4567");
    EXPECT_EQ(text(contacts.get(), "Ext 5"), "12");
    EXPECT_EQ(text(contacts.get(), "Phone 1"), "");

    // "Physical (Work)" binds the address edits to the first address.
    page<QComboBox>("CBAddress")->setCurrentIndex(1);
    typeAndLeave(page<QLineEdit>("ECity"), QStringLiteral("Dallas"));
    EXPECT_EQ(text(contacts.get(), "City 1"), "Dallas");
    EXPECT_EQ(text(contacts.get(), "City 2"), "");

    // The Personal page starts at the home phone; the Business page is gone.
    form->TabSet1->setCurrentIndex(1);
    EXPECT_EQ(form->Page()->objectName(), "Form_MTAddrDP");
    // Exactly one page object may remain, which shows that the earlier page was destroyed and not
    // just hidden.
    EXPECT_EQ(form->findChildren<TForm_MTAddrPage *>().size(), 1);
    EXPECT_EQ(page<QComboBox>("CBPhone")->currentText(), "Home Phone");
    EXPECT_EQ(page<orv::controls::TdsEdit>("EPhone")->Text(), QLatin1String(kEmptyPhoneMask));

    // The Other page: the social-security number and the user's captions.
    form->TabSet1->setCurrentIndex(2);
    EXPECT_EQ(page<QLineEdit>("EUserCaption1")->text(), "Badge");
    auto *ssn = page<orv::controls::TdsEdit>("ESSN");
    ssn->SetText(QStringLiteral("123-45-6789"));
    focusOut(ssn);
    EXPECT_EQ(text(contacts.get(), "SSN"), "123-45-6789");
    form->SB_DoneClick();
    EXPECT_EQ(form->result(), orv::mrOk);
    EXPECT_EQ(stored("Phone 5"), "(555)123-4567");
}

TEST_F(ContactFormTest, MailingCopiesDownIntoAnEmptyPhysicalAddress)
{
    // Item 0 edits the mailing address, stored in the fields ending in 2, and item 1 the physical
    // one, ending in 1. Only typing under item 0 with City 1 empty copies down: "Austin" then
    // lands in City 1, while a "Waco" already there stays.
    struct Case {
        int selected;       // address selector item
        const char *city1;  // before
        const char *expect; // City 1 after typing "Austin"
    } cases[] = {
        {0, "", "Austin"},      // Mailing, Physical empty: copied
        {0, "Waco", "Waco"},    // Physical set: kept
        {1, "", "Austin"},      // Physical selected: typed there directly
        {2, "", ""},            // Other selected: nothing copied
    };
    for (const Case &c : cases) {
        openNew();
        // Written straight to the dataset once the form is open, before the selector and the
        // typing act on it.
        contacts->fieldByName(QStringLiteral("City 1"))->setAsString(QLatin1String(c.city1));
        page<QComboBox>("CBAddress")->setCurrentIndex(c.selected);
        typeAndLeave(page<QLineEdit>("ECity"), QStringLiteral("Austin"));
        EXPECT_EQ(text(contacts.get(), "City 1"), QLatin1String(c.expect)) << c.selected << c.city1;
        form.reset();
        // Discards the appended row so that the next case starts from a blank contact. The form
        // using that row is destroyed first.
        contacts->cancel();
    }
    // Leaving the memo copies the street too.
    openNew();
    typeAndLeave(page<QPlainTextEdit>("MAddress"), QStringLiteral("1 Elm St"));
    focusOut(page<QPlainTextEdit>("MAddress"));
    EXPECT_EQ(text(contacts.get(), "Address 1"), "1 Elm St");
    EXPECT_EQ(text(contacts.get(), "Address 2"), "1 Elm St");
}

// An empty name is stored as a placeholder but must not get in the user's way. The first half
// saves a contact with no names at all; the second reopens the same row and treats two boxes
// differently.
TEST_F(ContactFormTest, EmptyNamesAreStoredAsThePlaceholderAndShownBlank)
{
    openNew();
    page<QCheckBox>("CBCarrier")->click();
    form->SB_DoneClick();
    form.reset();
    for (const char *f : {"Last Name", "First Name", "Company", "Branch"})
        EXPECT_EQ(stored(f), NamePlaceholder()) << f;

    // Reopened, entering a name box shows it empty; leaving it empty keeps the placeholder,
    // a typed name replaces it.
    contacts->last();
    contacts->edit();
    form.reset(TForm_AddrDetail::CreateForContact(nullptr, false, users.get(), contacts.get()));
    auto *last = page<QLineEdit>("ELastName");
    focusIn(last);
    // Entering the box hides the stored placeholder, so typing starts from an empty text.
    EXPECT_EQ(last->text(), "");
    auto *company = page<QLineEdit>("ECompany");
    // Visited and left empty, so Company must go back to the placeholder, while the last name
    // typed next replaces its own.
    typeAndLeave(company, QString());
    typeAndLeave(last, QStringLiteral("Brown"));
    form->SB_DoneClick();
    EXPECT_EQ(stored("Last Name"), "Brown");
    EXPECT_EQ(stored("Company"), NamePlaceholder());
}

// The missing category is noticed from the third tab. The form must then switch to the first tab,
// where the category boxes are, and keep its result at 0 so that it does not close.
TEST_F(ContactFormTest, DoneWithoutACategoryStaysOpenOnTheBusinessPage)
{
    openNew();
    form->TabSet1->setCurrentIndex(2);
    form->SB_DoneClick();
    EXPECT_EQ(rec->texts(), QStringList({"You must select a Category for this contact."}));
    EXPECT_EQ(form->TabSet1->currentIndex(), 0);
    EXPECT_EQ(form->Page()->objectName(), "Form_MTAddrDB");
    EXPECT_EQ(form->result(), 0);
}

TEST_F(ContactFormTest, ClearKeepsThePartysSlotAndKind)
{
    Table *party = slotView(-4, "Adjuster");
    party->fieldByName(QStringLiteral("Last Name"))->setAsString(QStringLiteral("Doe"));
    party->fieldByName(QStringLiteral("Hourly"))->setAsFloat(50);
    openParty(party);
    EXPECT_FALSE(page<QCheckBox>("CBAdjuster")->isEnabled()); // the slot decides
    EXPECT_FALSE(form->SBPhoneBook->isHidden());
    rec->pushAnswer(orv::mrYes);
    form->SpeedButton1Click();
    EXPECT_EQ(rec->texts().last(), "Clear All Fields for this Contact from the Current Claim?");
    EXPECT_EQ(party->fieldByName(QStringLiteral("MTIndex"))->asInteger(), -4);
    EXPECT_TRUE(party->fieldByName(QStringLiteral("Adjuster"))->asBoolean());
    // The cleared rate reads as empty text, not as 0.
    EXPECT_EQ(text(party, "Hourly"), "");
    EXPECT_EQ(party->recordCount(), 1);
    rec->clear();
    // Done passes without the category message although the fields were cleared, because the
    // Adjuster flag survived.
    form->SB_DoneClick();
    EXPECT_EQ(form->result(), orv::mrOk);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();

    // Answered No, nothing is cleared.
    party->fieldByName(QStringLiteral("Last Name"))->setAsString(QStringLiteral("Roe"));
    openParty(party);
    rec->pushAnswer(orv::mrNo);
    form->SpeedButton1Click();
    EXPECT_EQ(text(party, "Last Name"), "Roe");
}

// Two contacts share the last name, so the first name and initial decide that Jane is overwritten
// and not John. Her rate goes from 10 to 75, she keeps Agent and gains Adjuster, and the count
// stays at 2 because no row was added. The double quote in O"Doe checks that the search copes with
// it.
TEST_F(ContactFormTest, ContactsOverwritesTheMatchingPersonAndMergesKinds)
{
    const int doe = addContact({{"Last Name", "O\"Doe"}, {"First Name", "Jane"}, {"MI", "R"}, {"Agent", true},
                                {"Hourly", 10.0}});
    addContact({{"Last Name", "O\"Doe"}, {"First Name", "John"}, {"Adjuster", true}});
    Table *party = slotView(-4, "Adjuster");
    for (auto [f, v] : {std::pair{"Last Name", "O\"Doe"}, {"First Name", "Jane"}, {"MI", "R"}, {"Hourly", "75"}})
        party->fieldByName(QLatin1String(f))->setAsString(QLatin1String(v));
    openParty(party);
    rec->pushAnswer(orv::mrYes); // add to the contact manager
    rec->pushAnswer(orv::mrYes); // overwrite
    form->SBPhoneBookClick();
    EXPECT_EQ(rec->texts(), QStringList({"Add to Contact Manager", "Overwrite Matching Entry"}));
    auto contact = contactAt(doe);
    EXPECT_EQ(contact->fieldByName(QStringLiteral("Hourly"))->asFloat(), 75.0);
    EXPECT_TRUE(contact->fieldByName(QStringLiteral("Agent"))->asBoolean());    // kept
    EXPECT_TRUE(contact->fieldByName(QStringLiteral("Adjuster"))->asBoolean()); // added
    EXPECT_EQ(contact->recordCount(), 2);
    EXPECT_EQ(party->fieldByName(QStringLiteral("MTIndex"))->asInteger(), -4); // the party keeps its slot
}

// A carrier is matched by company and branch together. Acme East differs from the stored Acme
// West, so there is no overwrite question and a second row is added.
TEST_F(ContactFormTest, ContactsAddsACarrierWithoutAMatch)
{
    addContact({{"Company", "Acme"}, {"Branch", "West"}, {"Carrier", true}});
    Table *party = slotView(-1, "Carrier");
    party->fieldByName(QStringLiteral("Company"))->setAsString(QStringLiteral("Acme"));
    party->fieldByName(QStringLiteral("Branch"))->setAsString(QStringLiteral("East"));
    openParty(party);
    rec->pushAnswer(orv::mrYes);
    form->SBPhoneBookClick();
    EXPECT_EQ(rec->texts(), QStringList({"Add to Contact Manager"}));
    Table t(root, QStringLiteral("MTADDS.DB"));
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    ASSERT_TRUE(t.locate(QStringLiteral("Company;Branch"), {QStringLiteral("Acme"), QStringLiteral("East")}));
    EXPECT_TRUE(t.fieldByName(QStringLiteral("Carrier"))->asBoolean());
    // The party's own code is -1; copying it along would put a slot code into the contact manager.
    EXPECT_GT(t.fieldByName(QStringLiteral("MTIndex"))->asInteger(), 0); // a contact number of its own
    EXPECT_EQ(text(&t, "Last Name"), NamePlaceholder());

    // Answered No, nothing is added.
    rec->pushAnswer(orv::mrNo);
    form->SBPhoneBookClick();
    // Rereads the table, so that a row added through the form's own access would show up in the
    // count.
    t.refresh();
    EXPECT_EQ(t.recordCount(), 2);
}

TEST_F(ContactFormTest, TheOtherPageOfAnAdjusterPartyReappliesItsRates)
{
    Table *party = slotView(-4, "Adjuster");
    openParty(party);
    form->TabSet1->setCurrentIndex(2);
    typeAndLeave(page<QLineEdit>("EHourly"), QStringLiteral("85"));
    // Leaving the Other page is what applies the rate to the invoice; Done is never pressed here.
    form->TabSet1->setCurrentIndex(0);
    Table invoice(claimDir, QStringLiteral("MTINV.DB"));
    invoice.open();
    invoice.first();
    // Stops the test here if the invoice has no row, since there would be no rate to compare.
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(invoice.fieldByName(QStringLiteral("Hourly"))->asFloat(), 85.0);
}
