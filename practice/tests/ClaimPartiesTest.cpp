/*
 * Checks how a contact is copied into a claim's numbered party slots, how such a slot is cleared
 * and edited, and how the picker dialog chooses the contact to copy. The tests open a slot with
 * slotView, run the routine, then compare the party row with the claim's own fields read by
 * claimText, and in places with the stored tables. A ScopedModalRunner callback stands in for the
 * user in modal dialogs. Questions are recorded in rec, and an answer has to be pushed there
 * before the call that asks. The picker tests build on the same base contact and add more around
 * it.
 */
#include "practice/ClaimParties.h"

#include "claims/LossInf.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Query.h"
#include "practice/AddrDetail.h"
#include "practice/MTPick1.h"
#include "practice/tests/PracticeFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using orv::db::DataSet;
using orv::db::Table;

namespace {

// One slot with its expected outcome: the code stored in MTIndex, the single kind flag left true,
// the routine that fills it, and the claim fields it must write. An empty claimFields, as for slot
// -6, means that none of the fields in kClaimFields may change.
struct SlotCase {
    int slot;
    const char *flag;
    void (*assign)(DataSet *, DataSet *);
    std::vector<std::pair<const char *, const char *>> claimFields; // claim field, expected
};

// Slots -7 and -8 share the flag "Mortgagee", so the flag alone does not identify a slot; the code
// does. The cases run in this order against one claim, so values written by earlier cases are
// still there when later ones run.
const std::vector<SlotCase> &slotCases()
{
    static const std::vector<SlotCase> cases = {
        {-1, "Carrier", AssignClaimCarrier, {{"Carrier", "Acme"}, {"CarrierBranch", "West"}, {"CarrierPhone", "555-1000"}}},
        {-2, "Agent", AssignClaimAgent, {{"Agency", "Acme"}, {"AgencyBranch", "West"}, {"AgencyPhone", "555-1000"}}},
        {-3, "AdjCompany", AssignClaimAdjCompany,
         {{"AdjCompany", "Acme"}, {"AdjCompanyBranch", "West"}, {"AdjCompanyPhone", "555-1000"}}},
        {-4, "Adjuster", AssignClaimAdjuster,
         {{"AdjLastName", "Smith"}, {"AdjFirstName", "Ann"}, {"AdjInitial", "Q"}, {"Adjssn", "111-22-3333"}}},
        {-5, "Contractor", AssignClaimContractor,
         {{"Contractor", "Acme"}, {"ContractorBranch", "West"}, {"ContractorPhone", "555-1000"}}},
        {-6, "MT Bool", AssignClaimEstimator, {}},
        {-7, "Mortgagee", AssignClaimMortgagee1, {{"Mortgagee1", "Acme"}}},
        {-8, "Mortgagee", AssignClaimMortgagee2, {{"Mortgagee2", "Acme"}}},
    };
    return cases;
}

// The union of the claimFields of the slot cases. A claim field missing here is not watched for
// unwanted changes, so a new entry in slotCases needs its fields added here too.
const char *const kClaimFields[] = {"Carrier",    "CarrierBranch",    "CarrierPhone",    "Agency",       "AgencyBranch",
                                    "AgencyPhone", "AdjCompany",      "AdjCompanyBranch", "AdjCompanyPhone", "AdjLastName",
                                    "AdjFirstName", "AdjInitial",     "Adjssn",          "Contractor",   "ContractorBranch",
                                    "ContractorPhone", "Mortgagee1",  "Mortgagee2"};

} // namespace

class ClaimPartiesTest : public PracticeFixture {
public:
    // Contact number returned by addContact; contactAt takes it to open that contact again.
    int acme = 0;
    void SetUp() override
    {
        PracticeFixture::SetUp();
        // The contact has both person and company values, so it can fill a person slot (Smith,
        // Ann) as well as a company slot (Acme, West). Its four kind flags also put it in the
        // picker's lists, which is why "Smith" and "Acme" turn up in the results expected further
        // down.
        acme = addContact({{"Last Name", "Smith"}, {"First Name", "Ann"}, {"MI", "Q"}, {"Ssn", "111-22-3333"},
                           {"Company", "Acme"}, {"Branch", "West"}, {"Phone 1", "555-1000"}, {"Hourly", 60.0},
                           {"Carrier", true}, {"Agent", true}, {"Adjuster", true}, {"Mortgagee", true}});
    }
    void TearDown() override
    {
        // The services are set through a free function and so outlive the fixture object. Emptying
        // them keeps a registration made in one test from reaching the next.
        SetLossInformationServices({});
        PracticeFixture::TearDown();
    }
};

// Runs the eight routines one after another on the same claim and takes a snapshot of the claim
// fields before each. In the pass for slot -2, for example, the three Agency fields must take the
// contact's values, while Carrier must still read "Acme" from the pass for slot -1.
TEST_F(ClaimPartiesTest, EachAssignRoutineFillsItsSlotAndOnlyItsClaimFields)
{
    for (const SlotCase &c : slotCases()) {
        Table *party = slotView(c.slot, c.flag);
        auto contact = contactAt(acme);
        QMap<QString, QString> before;
        for (const char *f : kClaimFields)
            before[QLatin1String(f)] = claimText(f);
        c.assign(contact.get(), party);
        EXPECT_EQ(party->fieldByName(QStringLiteral("MTIndex"))->asInteger(), c.slot);
        // The contact itself is flagged Carrier, Agent, Adjuster and Mortgagee, so copying its
        // flags unchanged would fail here: of the flags listed by ContactKindFlags, only the
        // slot's own may be true.
        for (const QString &flag : ContactKindFlags())
            EXPECT_EQ(party->fieldByName(flag)->asBoolean(), flag == QLatin1String(c.flag)) << c.slot << " " << flag.toStdString();
        EXPECT_EQ(text(party, "Company"), "Acme");
        EXPECT_EQ(party->state(), orv::db::DataSetState::Edit);
        for (const auto &[field, value] : c.claimFields) {
            EXPECT_EQ(claimText(field), QLatin1String(value)) << c.slot << " " << field;
            // Fields that were meant to change leave the snapshot, so the loop below compares just
            // the ones that had to stay as they were.
            before.remove(QLatin1String(field));
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(claimText(it.key().toLatin1().constData()), it.value()) << c.slot << " " << it.key().toStdString();
        // Every slot keeps one row.
        EXPECT_EQ(party->recordCount(), 1) << c.slot;
    }
    // The adjuster's rates went to the claim invoice.
    Table invoice(claimDir, QStringLiteral("MTINV.DB"));
    // A second Table on the claim's directory reads the invoice independently of the party view.
    // The 60.0 is the Hourly value given to the contact in SetUp.
    invoice.open();
    invoice.first();
    EXPECT_EQ(invoice.fieldByName(QStringLiteral("Hourly"))->asFloat(), 60.0);
    EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Edit);
}

// For nine slots, answers No first and Yes second on the same filled row. No must leave the party
// alone; Yes must blank its contents but keep the row with its MTIndex and kind flag, so that the
// slot can be found and filled again.
TEST_F(ClaimPartiesTest, ClearEmptiesTheSlotAfterItsQuestion)
{
    struct Case {
        int slot;
        const char *flag;
        const char *question;
    } cases[] = {
        {-1, "Carrier", "Clear All Carrier Information From This Claim"},
        {-2, "Agent", "Clear All Agency Information From This Claim"},
        {-3, "AdjCompany", "Clear All Adjusting Company Information From This Claim"},
        {-4, "Adjuster", "Clear All Adjuster Information From This Claim"},
        {-5, "Contractor", "Clear All Contractor Information From This Claim"},
        {-6, "MT Bool", "Clear All Estimator Information From This Claim"},
        {-7, "Mortgagee", "Clear All Mortgagee 1 Information From This Claim"},
        {-8, "Mortgagee", "Clear All Mortgagee 2 Information From This Claim"},
        {-9, "Other", "Clear All Other Information From This Claim"},
    };
    for (const Case &c : cases) {
        Table *party = slotView(c.slot, c.flag);
        auto contact = contactAt(acme);
        // The slot is filled by hand, because slotCases has no assign routine for -9. Flag and
        // code are set after the copy so that they are the slot's own, and the row is posted
        // before the claim fields are written from it.
        CopyContactToParty(contact.get(), party);
        party->fieldByName(QLatin1String(c.flag))->setAsBoolean(true);
        party->fieldByName(QStringLiteral("MTIndex"))->setAsInteger(c.slot);
        PostAndEdit(party);
        WriteClaimPartyFields(c.slot, party);

        // Drops the questions of the previous pass, so the list compared below holds exactly one
        // text.
        rec->clear();
        rec->pushAnswer(orv::mrNo);
        ClearClaimParty(c.slot, party);
        EXPECT_EQ(rec->texts(), QStringList({QLatin1String(c.question)})) << c.slot;
        EXPECT_EQ(text(party, "Company"), "Acme") << c.slot;

        rec->pushAnswer(orv::mrYes);
        ClearClaimParty(c.slot, party);
        // Rereads the rows, so the checks below see what the clear left in the table.
        party->refresh();
        EXPECT_EQ(party->recordCount(), 1) << c.slot;
        EXPECT_EQ(party->fieldByName(QStringLiteral("MTIndex"))->asInteger(), c.slot);
        EXPECT_TRUE(party->fieldByName(QLatin1String(c.flag))->asBoolean());
        for (const char *f : {"Company", "Last Name", "Hourly", "Phone 1"})
            EXPECT_EQ(text(party, f), "") << c.slot << f;
        // The lookup can give null for a code, and then there are no mirrored claim fields to
        // check. Otherwise the claim fields paired with this slot must have been blanked along
        // with the party row.
        if (const ClaimPartySlot *s = FindClaimPartySlot(c.slot)) {
            for (int i = 0; i < s->mirrorCount; ++i)
                EXPECT_EQ(claimText(s->mirrors[i].claimField), "") << c.slot;
        }
    }
    // A code outside the slots asks nothing.
    rec->clear();
    ClearClaimParty(-10, slotView(-1, "Carrier"));
    EXPECT_TRUE(rec->texts().isEmpty());
}

// Follows one edit from the dialog to the stored claim: text typed in the form reaches the party
// row, is mirrored to the claim field, and is posted, after which FolderTable is in edit state
// again.
TEST_F(ClaimPartiesTest, EditShowsTheContactFormThenMirrorsAndPostsTheClaim)
{
    Table *party = slotView(-5, "Contractor");
    QStringList shown;
    // The callback gets the dialog in place of a user, and the value it returns serves as the
    // dialog's result. SB_DoneClick sets that result, so it has to run before d.result() is read.
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        shown << d.objectName() + QLatin1Char(' ') + d.windowTitle();
        auto *form = qobject_cast<TForm_AddrDetail *>(&d);
        typeAndLeave(form->Page()->findChild<QLineEdit *>(QStringLiteral("ECompany")), QStringLiteral("Builders"));
        form->SB_DoneClick();
        return d.result();
    });
    EditClaimParty(nullptr, -5, party);
    EXPECT_EQ(shown, QStringList({"Form_AddrDetail Contact Information"}));
    EXPECT_EQ(claimText("Contractor"), "Builders");
    EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Edit);
    // Read through a separate Table, because FolderTable would show "Builders" even if the value
    // were still an unposted edit.
    Table claims(root, QStringLiteral("Claims.db"));
    claims.open();
    claims.first();
    EXPECT_EQ(text(&claims, "Contractor"), "Builders"); // posted

    // A slot whose view holds no row shows nothing and changes nothing.
    party->setFilter(QStringLiteral("MTIndex = 99"));
    // No row has MTIndex 99, so the view is now empty, and EditClaimParty has to return without
    // showing a dialog.
    party->first();
    shown.clear();
    EditClaimParty(nullptr, -5, party);
    EXPECT_TRUE(shown.isEmpty());
}

// ---------------------------------------------------------------- the picker

class PickerTest : public ClaimPartiesTest {
public:
    // One picker serves all picks of a test, so what it remembers between two PickParty calls,
    // such as the sort order, can be checked.
    std::unique_ptr<TForm_MTPick1> picker;
    void SetUp() override
    {
        ClaimPartiesTest::SetUp();
        // Names picked for the search cases: "smi" occurs inside Goldsmith but not at its start,
        // O'Brien and Say "Hi" put both quote characters into the data, and Smith_X contains a
        // pattern character literally.
        for (const char *name : {"Goldsmith", "O'Brien", "Say \"Hi\"", "Smith_X", "Smithers"})
            addContact({{"Last Name", name}, {"First Name", "Al"}, {"Adjuster", true}});
        addContact({{"Last Name", "Smithy"}, {"Other", true}}); // not an adjuster
        addContact({{"Company", "First Bank"}, {"Branch", "North"}, {"Mortgagee", true}});
        picker.reset(TForm_MTPick1::CreatePicker(nullptr));
    }
    void TearDown() override
    {
        picker.reset();
        ClaimPartiesTest::TearDown();
    }
    // Walks the picker's current result from first to last row. This moves the picker's own
    // cursor, so a test that accepts after listing narrows the list to one row first.
    QStringList listed(const char *field)
    {
        QStringList out;
        orv::db::Query *q = picker->Result();
        for (q->first(); !q->eof(); q->next())
            out << q->fieldByName(QLatin1String(field))->asString();
        return out;
    }
    // Runs PickParty; `work` acts on the shown dialog and gives its result.
    void pick(DataSet *party, int slot, const std::function<void()> &work)
    {
        orv::controls::ScopedModalRunner runner([&](QDialog &d) {
            work();
            return d.result();
        });
        picker->PickParty(party, slot, QString());
    }
};

// Runs all searches inside one shown dialog and never accepts, so the slot must still be empty
// afterwards. Smithy also begins with "smi" but is not flagged as an adjuster, so it must stay out
// of the lists.
TEST_F(PickerTest, SearchesByTheSlotsNamesWithTheUsersPatterns)
{
    // The text typed, whether it must match from the start, and the last names expected in order.
    // "smith_" needs one more character after "smith", which drops Smith but keeps Smith_X and
    // Smithers. "s%rs" spans the "mithe" in Smithers. Lower-case input finds capitalised names, so
    // case is ignored.
    struct Case {
        const char *first;
        bool startsWith;
        QStringList expected;
    } cases[] = {
        {"smi", false, {"Goldsmith", "Smith", "Smith_X", "Smithers"}},
        {"smi", true, {"Smith", "Smith_X", "Smithers"}},
        {"o'b", true, {"O'Brien"}},
        {"\"hi\"", false, {"Say \"Hi\""}},
        {"smith_", true, {"Smith_X", "Smithers"}}, // "_" is a wildcard
        {"s%rs", true, {"Smithers"}},
        {"nobody", false, {}},
    };
    Table *party = slotView(-4, "Adjuster");
    pick(party, -4, [&] {
        EXPECT_EQ(picker->windowTitle(), "Select Adjuster from Contact Manager");
        EXPECT_TRUE(picker->NameGrid->isVisibleTo(picker.get()));
        EXPECT_EQ(picker->Label1->text(), "Last Name");
        for (const Case &c : cases) {
            (c.startsWith ? picker->RBStarts : picker->RBContains)->click();
            // The second case types the same "smi" again, which QLineEdit does not report as a
            // change, so there the list has to follow the radio button alone.
            picker->Edit1->setText(QLatin1String(c.first));
            EXPECT_EQ(listed("Last Name"), c.expected) << c.first << c.startsWith;
        }
    });
    EXPECT_EQ(text(party, "Last Name"), ""); // nothing accepted
}

TEST_F(PickerTest, BothMortgageeSlotsListMortgageesByCompany)
{
    for (int slot : {-7, -8}) {
        Table *party = slotView(slot, "Mortgagee");
        pick(party, slot, [&] {
            EXPECT_EQ(picker->windowTitle(), "Select Mortgagee from Contact Manager");
            EXPECT_EQ(picker->Label1->text(), "Company");
            EXPECT_EQ(listed("Company"), QStringList({"Acme", "First Bank"}));
            // The second box searches the branch: "nor" fits North but not Acme's West. That
            // leaves a single row, so Accept can only take First Bank.
            picker->Edit2->setText(QStringLiteral("nor"));
            EXPECT_EQ(listed("Company"), QStringList({"First Bank"}));
            picker->BB_AcceptClick();
        });
        EXPECT_EQ(text(party, "Company"), "First Bank");
        EXPECT_EQ(party->fieldByName(QStringLiteral("MTIndex"))->asInteger(), slot);
        EXPECT_EQ(claimText(slot == -7 ? "Mortgagee1" : "Mortgagee2"), "First Bank");
    }
}

// Clicking the column already sorted on reverses the order, and clicking another column starts it
// ascending. The second pick shows that the reversed order survives closing the dialog.
TEST_F(PickerTest, TitleClicksTurnTheOrderAndThePickerKeepsIt)
{
    Table *party = slotView(-1, "Carrier");
    // Added after the picker was created, so the list has to be read from the contacts when
    // PickParty runs.
    addContact({{"Company", "Zeta"}, {"Carrier", true}});
    pick(party, -1, [&] {
        EXPECT_EQ(listed("Company"), QStringList({"Acme", "Zeta"}));
        picker->TitleClick(QStringLiteral("Company"));
        EXPECT_FALSE(picker->SortAscending());
        EXPECT_EQ(listed("Company"), QStringList({"Zeta", "Acme"}));
        // Lets pending events run before the header's sort indicator is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(picker->CompanyGrid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    });
    pick(party, -1, [&] {
        EXPECT_FALSE(picker->SortAscending());
        EXPECT_EQ(listed("Company"), QStringList({"Zeta", "Acme"}));
        picker->TitleClick(QStringLiteral("Branch"));
        EXPECT_TRUE(picker->SortAscending());
        EXPECT_EQ(picker->SortField(), "Branch");
    });
}

// Three picks on one slot: empty, occupied and answered No, then occupied with nothing listed.
// Each relies on what the one before left behind, so their order matters.
TEST_F(PickerTest, AcceptAsksOnlyForAnOccupiedSlotAndWritesNothingWithoutAContact)
{
    Table *party = slotView(-4, "Adjuster");
    // Empty slot: no question.
    pick(party, -4, [&] {
        // The box follows the state of the slot when the picker opens: unchecked while the slot is
        // empty, checked once Goldsmith is in it.
        EXPECT_FALSE(picker->CB_Confirm->isChecked());
        picker->Edit1->setText(QStringLiteral("gold"));
        picker->BB_AcceptClick();
    });
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_EQ(text(party, "Last Name"), "Goldsmith");
    EXPECT_EQ(claimText("AdjLastName"), "Goldsmith");
    EXPECT_TRUE(party->fieldByName(QStringLiteral("Adjuster"))->asBoolean());

    // Occupied: No keeps the dialog open and writes nothing.
    pick(party, -4, [&] {
        EXPECT_TRUE(picker->CB_Confirm->isChecked());
        picker->Edit1->setText(QStringLiteral("smithers"));
        rec->pushAnswer(orv::mrNo);
        picker->BB_AcceptClick();
        // A result of 0 means the dialog was not closed by Accept. The callback then returns that
        // 0, and PickParty ends without writing.
        EXPECT_EQ(picker->result(), 0);
    });
    EXPECT_EQ(rec->texts(), QStringList({"Import Selected Contact Information into the Current Claim?"}));
    EXPECT_EQ(text(party, "Last Name"), "Goldsmith");

    // Nothing listed: Accept writes nothing, the slot keeps its party.
    rec->clear();
    pick(party, -4, [&] {
        picker->Edit1->setText(QStringLiteral("nobody"));
        rec->pushAnswer(orv::mrYes);
        picker->BB_AcceptClick();
        // Accept closes with mrOk even though no row is listed, so the result alone does not tell
        // that a contact was written.
        EXPECT_EQ(picker->result(), orv::mrOk);
    });
    EXPECT_EQ(text(party, "Last Name"), "Goldsmith");
    EXPECT_EQ(claimText("AdjLastName"), "Goldsmith");
}

TEST_F(PickerTest, EnterPicksAndClosesEscapeCloses)
{
    Table *party = slotView(-1, "Carrier");
    pick(party, -1, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the result can be checked on the next
        // line.
        QCoreApplication::sendEvent(picker->CompanyGrid, &escape);
        EXPECT_EQ(picker->result(), orv::mrCancel);
    });
    EXPECT_EQ(text(party, "Company"), "");
    pick(party, -1, [&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Acme is the only carrier among this fixture's contacts, so Enter has just that row to
        // pick.
        QCoreApplication::sendEvent(picker->CompanyGrid, &enter);
        EXPECT_EQ(picker->result(), orv::mrOk);
    });
    EXPECT_EQ(text(party, "Company"), "Acme");
    EXPECT_EQ(claimText("Carrier"), "Acme");
    EXPECT_EQ(claimText("CarrierPhone"), "555-1000");
}

TEST_F(PickerTest, TheLossInformationPageOpensThePickerAndTheContactForm)
{
    RegisterClaimPartyServices();
    // The page's own services stay.
    EXPECT_FALSE(bool(GetLossInformationServices().newCoverage));
    FolderTable->post();
    QLabel caption;
    // The page is given the address of caption, so caption is declared first and outlives it.
    std::unique_ptr<TForm_LossInf> page(TForm_LossInf::CreateInPanel(nullptr, &caption, QStringLiteral("F-1"), claimDir));
    QStringList shown;
    // One callback serves both dialogs and tells them apart by type. The slot starts empty, so
    // accepting Acme asks nothing, and the contact form then opens on the party just picked.
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        shown << d.windowTitle();
        if (auto *p = qobject_cast<TForm_MTPick1 *>(&d))
            p->BB_AcceptClick();
        else if (auto *f = qobject_cast<TForm_AddrDetail *>(&d))
            f->SB_DoneClick();
        return d.result();
    });
    page->findChild<QPushButton *>(QStringLiteral("CarrierPickBtn"))->click();
    page->findChild<QPushButton *>(QStringLiteral("CarrierBtn"))->click();
    EXPECT_EQ(shown, QStringList({"Select Carrier from Contact Manager", "Contact Information"}));
    EXPECT_EQ(page->SlotView(-1)->fieldByName(QStringLiteral("Company"))->asString(), "Acme");
    EXPECT_EQ(claimText("Carrier"), "Acme");
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    page.reset();
}
