/*
 * Checks the routines that read and change the current claim's records: phone book roles,
 * contacts, invoice rates, the claim row, estimates, diary, coverage and macros. The fixtures
 * build on one another: a base makes the tables and the claim, and derived ones add phone book,
 * contact, rate, estimate or line item rows. The routines find their data through globals such as
 * FolderTable and through registered services, so a test sets these first and the teardown clears
 * them. Results are mostly read back through a separately opened Table, which shows that a change
 * was really posted.
 */
#include "foundation/ClaimRecords.h"

#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/Schemas.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

using orv::db::Session;
using orv::db::Table;
using orv::test::TempDir;

namespace {

using Values = orv::test::RowValues;
using orv::test::addRow;

// Same form as the text expected from GetEstimateDateText, with two-digit month and day: March 5,
// 2024 is 03/05/2024. It is worked out at each call, so it stands for the fallback date of that
// moment.
QString today()
{
    return QDate::currentDate().toString("MM/dd/yyyy");
}

// A data root with the tables these routines use and one claim, KVWUSER/1.KVD/2.KVW,
// current in FolderTable.
class ClaimRecordsTest : public orv::test::OneClaimDataRoot {
protected:
    // CLAIMS.DB has to be among the root tables because makeClaim opens it to add the claim's row.
    // CLVersion starts at 3, which the version tests count on: a bump gives 4, and an untouched
    // row still shows 3.
    void SetUp() override
    {
        makeClaim({"CLAIMS.DB", "MTADDS.DB", "MACROS.DB"},
                  {"LOCALPB.DB", "MTINV.DB", "MTDIARY.DB", "ESTIMATE.DB", "COVERAGE.DB", "AREAS.DB", "REPAIRS.DB"},
                  {{"ClaimId", 1}, {"ClaimNumber", "F-1"}, {"CLVersion", 3}, {"TypeOfPolicy", "Homeowners"}});
    }
    // The globals are cleared before the base teardown and before the fixture's own Table members
    // are destroyed, so no global points at a table that is gone. Resetting both service sets
    // keeps one test's lambdas from answering in the next.
    void TearDown() override
    {
        AreaTable = RepairsTable = nullptr;
        SetEstimatingServices({});
        SetDialogServices({});
        OneClaimDataRoot::TearDown();
    }
};

// ---------------------------------------------------------------- phone book

class ClaimPhoneBookTest : public ClaimRecordsTest {
protected:
    // One carrier and two adjusters, and no row for any other role. The second adjuster matters:
    // it shows that lookups take the first row, that a filter can pick the other one, and that an
    // assignment to an ambiguous role does nothing.
    void SetUp() override
    {
        ClaimRecordsTest::SetUp();
        auto pb = openClaimTable("LOCALPB.DB");
        addRow(*pb, {{"Last Name", "Brown"}, {"First Name", "Carla"}, {"MTIndex", 1}, {"Carrier", true},
                     {"Company", "Acme Insurance"}});
        // Several values here drive a formatting case: the lower-case initial must come out as a
        // capital with a period, the line break splits the address into two lines, and the two
        // phones hold the blank mark alone and before other text.
        addRow(*pb, {{"Last Name", "Smith"},
                     {"First Name", "John"},
                     {"MI", "q"},
                     {"MTIndex", 2},
                     {"Adjuster", true},
                     {"Company", "A Co"},
                     {"Address 2", "1 Main St\r\nSuite 5"},
                     {"Phone 3", QString(QChar(kPhoneBookBlankMark))},
                     {"Phone 5", QString(QChar(kPhoneBookBlankMark)) + "555"}});
        addRow(*pb, {{"Last Name", "Young"}, {"First Name", "Ann"}, {"MTIndex", 3}, {"Adjuster", true},
                     {"Company", "B Co"}});
    }
};

TEST_F(ClaimPhoneBookTest, FieldsOfTheRolesRow)
{
    // The last argument is a line index counted from 0. The address has two lines, so 0 and 1
    // return them and 2, past the end, gives empty text and not an error.
    EXPECT_EQ(GetClaimPhoneBookField("Adjuster", "Address 2", 0), "1 Main St");
    EXPECT_EQ(GetClaimPhoneBookField("Adjuster", "Address 2", 1), "Suite 5");
    EXPECT_EQ(GetClaimPhoneBookField("Adjuster", "Address 2", 2), "");
    EXPECT_EQ(GetClaimPhoneBookLineCount("Adjuster", "Address 2"), 2);
    EXPECT_EQ(GetClaimPhoneBookField("adjuster", "Last Name", 0), "Smith"); // the first adjuster row
    EXPECT_EQ(GetClaimPhoneBookField("Adjuster", "Phone 3", 0), "");        // the blank mark alone
    EXPECT_EQ(GetClaimPhoneBookField("Adjuster", "Phone 5", 0), "");        // starting with it
    EXPECT_EQ(GetClaimPhoneBookName("Adjuster"), "John Q. Smith");
    EXPECT_EQ(GetClaimPhoneBookName("Carrier"), "Carla Brown");

    // The returned Table belongs to the caller and already stands on the role's row. It is
    // read-only, so a caller that wants to change the entry must open the table itself.
    const std::unique_ptr<Table> entry = OpenClaimPhoneBookEntry("Carrier");
    EXPECT_TRUE(entry->active());
    EXPECT_TRUE(entry->readOnly());
    EXPECT_EQ(entry->fieldByName("Company")->asString(), "Acme Insurance");

    // The contractor edition narrows the rows first.
    EXPECT_EQ(GetFilteredClaimPhoneBookField("Adjuster", "Company = 'B Co'", "Last Name", 0), "Young");
    // An empty filter narrows nothing, so the first adjuster comes back, as in the unfiltered
    // call.
    EXPECT_EQ(OpenFilteredClaimPhoneBookEntry("Adjuster", "")->fieldByName("Last Name")->asString(), "Smith");
}

TEST_F(ClaimPhoneBookTest, ARoleWithoutARowOrThatIsNoRoleFieldIsAnError)
{
    // Agent is a real role flag but no row has it set; Last Name is a field but not a role; the
    // last two would change the meaning of a filter if they were joined into its text. Each must
    // end in the same message, with the role text as it was passed.
    for (const char *role : {"Agent", "NoSuchField", "Last Name", "Adjuster = TRUE or Carrier", "Adjuster]"}) {
        try {
            GetClaimPhoneBookField(role, "Last Name", 0);
            ADD_FAILURE() << role;
        } catch (const orv::Exception &e) {
            EXPECT_EQ(e.message(), QString("Invalid Phone Book Field - ") + role);
        }
    }
    // The role has rows, but none is left after the filter, and that counts as a missing entry
    // too.
    EXPECT_THROW(GetFilteredClaimPhoneBookField("Adjuster", "Company = 'None'", "Last Name", 0), orv::Exception);
    // A field that does not exist is the engine's error.
    EXPECT_THROW(GetClaimPhoneBookField("Adjuster", "NoSuchField", 0), orv::EDatabaseError);
    // With no current claim there is no folder to find a phone book in, and the lookup throws
    // instead of returning an empty name.
    FolderTable = nullptr;
    EXPECT_THROW(GetClaimPhoneBookName("Adjuster"), orv::Exception);
}

// A contact is blank when its fields hold nothing but the blank mark or spaces. MTIndex is set to
// 4 here and does not count as content, while a single real value, the branch, is enough to make
// the contact count as filled.
TEST_F(ClaimPhoneBookTest, BlankContacts)
{
    auto pb = openClaimTable("LOCALPB.DB");
    addRow(*pb, {{"MTIndex", 4}, {"Last Name", QString(QChar(kPhoneBookBlankMark))}, {"Company", " "}});
    ASSERT_TRUE(pb->locate("MTIndex", {4}));
    EXPECT_TRUE(IsBlankContact(pb.get()));
    pb->edit();
    pb->fieldByName("Branch")->setAsString("North");
    pb->post();
    EXPECT_FALSE(IsBlankContact(pb.get()));
}

// ---------------------------------------------------------------- contacts

class AssignContactTest : public ClaimPhoneBookTest {
protected:
    // The contact is flagged as adjuster and agent on purpose, so the tests can tell whether its
    // own flags leak into the claim's phone book. MTIndex is not given in the row but read back
    // after the post, while the cursor still stands on the new contact.
    void SetUp() override
    {
        ClaimPhoneBookTest::SetUp();
        Table contacts(root.path(), "MTADDS.DB");
        contacts.open();
        addRow(contacts, {{"Last Name", "Doe"},
                          {"First Name", "Jane"},
                          {"MI", "R"},
                          {"Ssn", "123-45-6789"},
                          {"Company", "Delta Adjusting"},
                          {"Branch", "East"},
                          {"Phone 1", "(555) 111-2222"},
                          {"Hourly", 75.0},
                          {"Adjuster", true},
                          {"Agent", true}});
        contactIndex = contacts.fieldByName("MTIndex")->asInteger();
        claims->edit(); // the caller has the claim row in edit mode
    }
    int contactIndex = 0;

    // Comparing the raw bytes of the file is stricter than comparing fields: it also covers
    // columns and rows that a test does not name.
    QByteArray phoneBookFile() const { return orv::test::readFile(claimDir + "/LOCALPB.DB"); }
};

TEST_F(AssignContactTest, TheContactReplacesTheRolesRowAndFillsTheClaimRow)
{
    // The role is given in lower case and still finds the Carrier flag. Exactly one row has that
    // flag, Brown's, so that row is overwritten in place.
    AssignContactToClaim("carrier", contactIndex);
    auto pb = openClaimTable("LOCALPB.DB");
    ASSERT_TRUE(pb->locate("Last Name", {"Doe"}));
    EXPECT_EQ(pb->fieldByName("MTIndex")->asInteger(), 1); // the row keeps its slot mark
    EXPECT_EQ(pb->fieldByName("Company")->asString(), "Delta Adjusting");
    EXPECT_EQ(pb->fieldByName("Hourly")->asFloat(), 75.0);
    // The contact's own Adjuster and Agent flags are true, yet the row ends with just the role it
    // was assigned to. If they were copied, the claim would gain a further adjuster, and later
    // assignments to that role would find more than one row.
    for (const char *flag : {"AdjCompany", "Adjuster", "Agent", "Contractor", "Other", "MT Bool"})
        EXPECT_FALSE(pb->fieldByName(flag)->asBoolean()) << flag;
    EXPECT_TRUE(pb->fieldByName("Carrier")->asBoolean());
    EXPECT_FALSE(pb->locate("Last Name", {"Brown"}));
    EXPECT_EQ(claims->fieldByName("Carrier")->asString(), "Delta Adjusting");
    EXPECT_EQ(claims->fieldByName("CarrierBranch")->asString(), "East");
    EXPECT_EQ(claims->fieldByName("CarrierPhone")->asString(), "(555) 111-2222");
    EXPECT_EQ(claims->state(), orv::db::DataSetState::Edit); // the caller posts

    // The person roles copy the person.
    auto other = openClaimTable("LOCALPB.DB");
    addRow(*other, {{"Last Name", "Zed"}, {"MTIndex", 9}, {"MT Bool", true}});
    // Closes this handle before the call, so the routine works on the table with the new row
    // posted and no other handle of this kind in use.
    other.reset();
    AssignContactToClaim("MT Bool", contactIndex);
    EXPECT_EQ(claims->fieldByName("AdjLastName")->asString(), ""); // the estimator is no claim party
}

// Young's adjuster flag is taken away first, which leaves Smith as the one adjuster row. With two
// such rows the assignment would do nothing, as the next test shows.
TEST_F(AssignContactTest, AnAdjusterFillsTheAdjustersName)
{
    auto pb = openClaimTable("LOCALPB.DB");
    pb->locate("Last Name", {"Young"});
    pb->edit();
    pb->fieldByName("Adjuster")->setAsBoolean(false);
    pb->post();
    pb.reset();
    AssignContactToClaim("Adjuster", contactIndex);
    EXPECT_EQ(claims->fieldByName("AdjLastName")->asString(), "Doe");
    EXPECT_EQ(claims->fieldByName("AdjFirstName")->asString(), "Jane");
    EXPECT_EQ(claims->fieldByName("AdjInitial")->asString(), "R");
    EXPECT_EQ(claims->fieldByName("Adjssn")->asString(), "123-45-6789");
    EXPECT_EQ(GetClaimPhoneBookField("Adjuster", "Last Name", 0), "Doe");
}

// An assignment is all or nothing: unless one contact and one role row are found, neither the
// phone book nor the claim row is touched. The call returns quietly in these cases and throws just
// for a text that is not a role.
TEST_F(AssignContactTest, NothingChangesWithoutExactlyOneContactAndOneRoleRow)
{
    struct Case {
        const char *role;
        int index; // 0: the contact
    } cases[] = {
        {"Carrier", -1},  // no contact chosen
        {"Carrier", 999}, // no such contact
        {"Adjuster", 0},  // two adjuster rows
        {"Agent", 0},     // no agent row
    };
    // Taken once before the loop, so a change made by any of the cases would also show up in the
    // ones after it and in the final check.
    const QByteArray before = phoneBookFile();
    for (const Case &c : cases) {
        // The case table cannot know the contact's index, so 0 is replaced by it here; -1 and 999
        // are passed on as they are.
        AssignContactToClaim(c.role, c.index ? c.index : contactIndex);
        EXPECT_EQ(phoneBookFile(), before) << c.role << " " << c.index;
        EXPECT_EQ(claims->fieldByName("Carrier")->asString(), "") << c.role;
        EXPECT_EQ(claims->fieldByName("AdjLastName")->asString(), "") << c.role;
    }
    // A role text that is no role flag never reaches a filter.
    for (const char *role : {"Company", "Carrier = TRUE or Adjuster", "Mortgagee"})
        EXPECT_THROW(AssignContactToClaim(role, contactIndex), orv::Exception) << role;
    EXPECT_EQ(phoneBookFile(), before);
}

// ---------------------------------------------------------------- rates

QString g_dialogCaption;
// The dialog lambda captures nothing and leaves its arguments in these globals. An empty list
// therefore means that no warning was shown since the last clear, which is why tests clear it
// before a second call.
QStringList g_dialogLines;

// Leaves Smith as the one adjuster, with known rates, and replaces the warning dialog by a
// recorder. The tests then change one side, adjuster or invoice, and copy to the other.
class InvoiceRatesTest : public ClaimPhoneBookTest {
protected:
    void SetUp() override
    {
        ClaimPhoneBookTest::SetUp();
        auto pb = openClaimTable("LOCALPB.DB");
        pb->locate("Last Name", {"Young"});
        pb->edit();
        pb->fieldByName("Adjuster")->setAsBoolean(false);
        pb->post();
        pb->locate("Last Name", {"Smith"});
        pb->edit();
        setRates(*pb, 10, 50, 2, 0.5, 5, 3);
        pb->post();
        g_dialogCaption.clear();
        g_dialogLines.clear();
        DialogServices dialogs;
        dialogs.showTextDialog = [](const QString &caption, const QStringList &lines) {
            g_dialogCaption = caption;
            g_dialogLines = lines;
        };
        SetDialogServices(dialogs);
    }
    // The phone book and the invoice table share these six field names, so one helper serves both.
    // The order of the parameters must stay the same as in rates() and adjusterRates, which are
    // compared position by position.
    static void setRates(Table &t, double commission, double hourly, double photo, double mileage, double expense,
                         double retainage)
    {
        t.fieldByName("Commision")->setAsFloat(commission);
        t.fieldByName("Hourly")->setAsFloat(hourly);
        t.fieldByName("Photo")->setAsFloat(photo);
        t.fieldByName("Mileage")->setAsFloat(mileage);
        t.fieldByName("Expense")->setAsFloat(expense);
        t.fieldByName("Retainage")->setAsFloat(retainage);
    }
    static std::vector<double> rates(Table &t)
    {
        std::vector<double> out;
        for (const char *name : {"Commision", "Hourly", "Photo", "Mileage", "Expense", "Retainage"})
            out.push_back(t.fieldByName(name)->asFloat());
        return out;
    }
    // All rates but the hourly one equal the adjuster's, so a call with anything other than 50
    // makes exactly one difference. The From text serves to show whether a later copy overwrites
    // the parties.
    void addInvoice(double hourly)
    {
        auto inv = openClaimTable("MTINV.DB");
        inv->append();
        setRates(*inv, 10, hourly, 2, 0.5, 5, 3);
        inv->fieldByName("From")->setAsString("Me");
        inv->post();
    }
    const std::vector<double> adjusterRates = {10, 50, 2, 0.5, 5, 3};
};

// The invoice table starts empty, and the copy itself adds the row. The preferences hold a number
// as text that selects the party: 1 gives Adjusting Company and 2 gives Carrier / Client.
TEST_F(InvoiceRatesTest, ANewInvoiceTakesTheAdjustersRatesAndTheReportParties)
{
    WriteUserPrefString("R-From", "1");
    WriteUserPrefString("R-To", "2");
    CopyAdjusterRatesToInvoice();
    auto inv = openClaimTable("MTINV.DB");
    ASSERT_EQ(inv->recordCount(), 1);
    EXPECT_EQ(rates(*inv), adjusterRates);
    EXPECT_EQ(inv->fieldByName("From")->asString(), "Adjusting Company");
    EXPECT_EQ(inv->fieldByName("To")->asString(), "Carrier / Client");
    EXPECT_TRUE(g_dialogLines.isEmpty()); // nothing billed yet

    // Without the preferences the parties stay empty.
    inv->deleteRecord();
    // Two ways to have no party: a preference that is missing, and one whose number, 7, selects
    // none. Both leave the field empty. The earlier invoice is deleted first because the parties
    // are filled in just for a new one.
    DeleteUserPref("R-From");
    WriteUserPrefString("R-To", "7");
    CopyAdjusterRatesToInvoice();
    inv->refresh();
    inv->first();
    EXPECT_EQ(inv->fieldByName("From")->asString(), "");
    EXPECT_EQ(inv->fieldByName("To")->asString(), "");
}

// The warning needs both a billed amount and a difference in rates: here 100 billed, and an hourly
// rate of 60 on the invoice against the adjuster's 50. It informs but does not ask, and the copy
// goes ahead.
TEST_F(InvoiceRatesTest, ChangedRatesOnABilledClaimWarnBeforeTheyAreCopied)
{
    addInvoice(60);
    setClaim({{"Billed", 100.0}});
    CopyAdjusterRatesToInvoice();
    EXPECT_EQ(g_dialogCaption, "Warning");
    ASSERT_EQ(g_dialogLines.size(), 11);
    EXPECT_EQ(g_dialogLines.first(), "Changes just made to invoicing rates or billing");
    EXPECT_EQ(g_dialogLines[7], "");
    EXPECT_EQ(g_dialogLines.last(), "COMMISSION REPORTS!");
    auto inv = openClaimTable("MTINV.DB");
    ASSERT_EQ(inv->recordCount(), 1);
    EXPECT_EQ(rates(*inv), adjusterRates);
    EXPECT_EQ(inv->fieldByName("From")->asString(), "Me"); // an existing invoice keeps its parties

    // The same rates again: no warning.
    g_dialogLines.clear();
    // The first call has already brought the invoice to 50, so nothing differs now, although the
    // claim is still billed.
    CopyAdjusterRatesToInvoice();
    EXPECT_TRUE(g_dialogLines.isEmpty());

    // Without a registered dialog the warning is a message with the same lines.
    addInvoice(99); // not the first row: the first one is compared and written
    SetDialogServices({});
    // The first invoice row holds 50 after the copy. It is set to 61 to bring back a difference,
    // since the 99 on the other row is not looked at.
    inv->first();
    inv->edit();
    inv->fieldByName("Hourly")->setAsFloat(61);
    inv->post();
    orv::ScopedMessageRecorder recorder;
    CopyAdjusterRatesToInvoice();
    ASSERT_EQ(recorder->shown().size(), 1u);
    EXPECT_EQ(recorder->shown()[0].caption, "Warning");
    EXPECT_TRUE(recorder->shown()[0].text.endsWith("COMMISSION REPORTS!"));
    // The routine writes through its own Table, so this one has to reread before it can see the
    // 50.
    inv->refresh();
    inv->first();
    EXPECT_EQ(inv->fieldByName("Hourly")->asFloat(), 50);
}

// The opposite direction: the invoice's hourly rate of 80 replaces Smith's 50. The row count stays
// at 3, so the adjuster's row is changed in place and none is added. The message depends on the
// billed amount being above zero.
TEST_F(InvoiceRatesTest, InvoiceRatesGoBackToTheAdjuster)
{
    addInvoice(80);
    setClaim({{"Billed", 100.0}});
    orv::ScopedMessageRecorder recorder;
    CopyInvoiceRatesToAdjuster();
    EXPECT_EQ(recorder->texts(), QStringList{"This may affect your already created Bill, please review it."});
    auto pb = openClaimTable("LOCALPB.DB");
    pb->locate("Last Name", {"Smith"});
    EXPECT_EQ(pb->fieldByName("Hourly")->asFloat(), 80);
    EXPECT_EQ(pb->recordCount(), 3);

    // Not billed: no warning.
    recorder->clear();
    setClaim({{"Billed", 0.0}});
    auto inv = openClaimTable("MTINV.DB");
    inv->edit();
    inv->fieldByName("Hourly")->setAsFloat(90);
    inv->post();
    CopyInvoiceRatesToAdjuster();
    EXPECT_TRUE(recorder->shown().empty());
    // The refresh rereads the rows and leaves the cursor on Smith, so no new locate is needed
    // before the check.
    pb->refresh();
    EXPECT_EQ(pb->fieldByName("Hourly")->asFloat(), 90);
}

// The claim is billed throughout, so a warning would appear if either routine went on to compare
// or copy. With one side missing, both must return without a message, a change or a new row.
TEST_F(InvoiceRatesTest, WithoutTheOtherSideNothingIsCopied)
{
    setClaim({{"Billed", 100.0}});
    orv::ScopedMessageRecorder recorder;
    // No invoice: the adjuster keeps the rates.
    CopyInvoiceRatesToAdjuster();
    auto pb = openClaimTable("LOCALPB.DB");
    pb->locate("Last Name", {"Smith"});
    EXPECT_EQ(rates(*pb), adjusterRates);
    EXPECT_EQ(pb->recordCount(), 3);

    // No adjuster: the invoice is neither made nor changed.
    pb->edit();
    pb->fieldByName("Adjuster")->setAsBoolean(false);
    pb->post();
    CopyAdjusterRatesToInvoice();
    EXPECT_TRUE(openClaimTable("MTINV.DB")->isEmpty());
    addInvoice(80);
    CopyInvoiceRatesToAdjuster();
    EXPECT_EQ(openClaimTable("LOCALPB.DB")->recordCount(), 3);
    EXPECT_TRUE(recorder->shown().empty());
    EXPECT_TRUE(g_dialogLines.isEmpty());
}

// The error is shown once, and the exception that follows is silent, so that code further up can
// end the command without reporting it again.
TEST_F(InvoiceRatesTest, AMissingTableIsReportedAndEndsTheCommandSilently)
{
    ASSERT_TRUE(QFile::remove(claimDir + "/MTINV.DB"));
    orv::ScopedMessageRecorder recorder;
    try {
        CopyAdjusterRatesToInvoice();
        ADD_FAILURE() << "no abort";
    } catch (const orv::Exception &e) {
        EXPECT_TRUE(e.isSilent());
    }
    ASSERT_EQ(recorder->shown().size(), 1u);
    EXPECT_EQ(recorder->shown()[0].type, orv::MsgDlgType::Error);
    EXPECT_FALSE(QFile::exists(claimDir + "/MTINV.DB")); // not made by opening it
}

// ---------------------------------------------------------------- claim row

TEST_F(ClaimRecordsTest, TheClaimRowIsCopiedIntoTheClaimFolder)
{
    // Without the folder's own claim table there is nothing to copy into.
    CopyClaimRowToClaimDir();
    EXPECT_FALSE(QFile::exists(claimDir + "/CLAIMS.DB"));

    // The routine fills this table but does not make it, so the test has to create it before the
    // first copy can have any effect.
    Table t(claimDir, "CLAIMS.DB");
    MakeClaimTable(t, true);
    setClaim({{"Carrier", "Acme"}});
    CopyClaimRowToClaimDir();
    // The second copy must replace the first. One row with Beta shows that; an added row would
    // give a count of 2.
    setClaim({{"Carrier", "Beta"}});
    CopyClaimRowToClaimDir();
    auto local = openClaimTable("CLAIMS.DB");
    ASSERT_EQ(local->recordCount(), 1);
    EXPECT_EQ(local->fieldByName("ClaimId")->asInteger(), 1);
    EXPECT_EQ(local->fieldByName("ClaimNumber")->asString(), "F-1");
    EXPECT_EQ(local->fieldByName("Carrier")->asString(), "Beta");

    // A claim row without its folder name copies nothing.
    setClaim({{"Carrier", "Gamma"}, {"ClaimSubdir", ""}});
    // ClaimSubdir is needed to find the claim's folder. With it empty, the copy is skipped and the
    // folder keeps Beta, although the claim row now says Gamma.
    CopyClaimRowToClaimDir();
    local->refresh();
    EXPECT_EQ(local->fieldByName("Carrier")->asString(), "Beta");
}

TEST_F(ClaimRecordsTest, VersionStampsOnTheClaimRow)
{
    // The claim row was not being edited, so the routine opens and posts the edit itself: the
    // state is Browse again, and a second Table reads the new version, 3 + 1 = 4.
    BumpClaimVersion();
    EXPECT_EQ(claims->state(), orv::db::DataSetState::Browse);
    Table other(root.path(), "CLAIMS.DB");
    other.open();
    EXPECT_EQ(other.fieldByName("CLVersion")->asInteger(), 4);
    EXPECT_EQ(other.fieldByName("CLVerDate")->asDate(), QDate::currentDate());

    // The caller's edit stays the caller's to post.
    claims->edit();
    claims->fieldByName("Carrier")->setAsString("Pending");
    // Here the row is already in edit mode, so the stamps join the pending changes and are not
    // posted. A post would also save the caller's unfinished Carrier value, which the caller may
    // still cancel, as happens below.
    SetClaimServerVersion(77, 9);
    EXPECT_EQ(claims->state(), orv::db::DataSetState::Edit);
    EXPECT_EQ(claims->fieldByName("SRVClaimID")->asInteger(), 77);
    EXPECT_EQ(claims->fieldByName("CLVersion")->asInteger(), 9);
    claims->cancel();

    // Failures are swallowed.
    claims->close();
    // Read-only mode is set while the table is closed and takes effect on reopening. Every edit
    // then fails, which gives the routines an error to swallow without a message and without
    // leaving the row in edit mode.
    claims->setReadOnly(true);
    claims->open();
    orv::ScopedMessageRecorder recorder;
    EXPECT_NO_THROW(BumpClaimVersion());
    EXPECT_NO_THROW(SetClaimServerVersion(1, 1));
    EXPECT_EQ(claims->state(), orv::db::DataSetState::Browse);
    EXPECT_TRUE(recorder->shown().empty());
    FolderTable = nullptr;
    EXPECT_NO_THROW(BumpClaimVersion());
}

TEST_F(ClaimRecordsTest, ServerVersionOfAClaimInAnotherTable)
{
    addRow(*claims, {{"ClaimId", 2}, {"CompanyUID", 5}, {"RegionUID", 6}, {"OfficeUID", 7}, {"DepartmentUID", 8},
                     {"EmployeeUID", 9}, {"CLVersion", 1}});
    // The row is found by ClaimId in the table of the given folder, not through FolderTable. The
    // last argument decides about the five organization fields: false keeps them, true sets them
    // to null.
    SetClaimServerVersionIn(root.path(), 2, 500, 12, false);
    Table t(root.path(), "CLAIMS.DB");
    t.open();
    ASSERT_TRUE(t.locate("ClaimId", {2}));
    EXPECT_EQ(t.fieldByName("SRVClaimID")->asInteger(), 500);
    EXPECT_EQ(t.fieldByName("CLVersion")->asInteger(), 12);
    EXPECT_EQ(t.fieldByName("CLVerDate")->asDate(), QDate::currentDate());
    EXPECT_EQ(t.fieldByName("CompanyUID")->asInteger(), 5);

    // The first argument may be an alias as well as a path; both lead to the same CLAIMS.DB here.
    SetClaimServerVersionIn(kDataRootAlias, 2, 501, 13, true);
    t.refresh();
    for (const char *name : {"CompanyUID", "RegionUID", "OfficeUID", "DepartmentUID", "EmployeeUID"})
        EXPECT_TRUE(t.fieldByName(name)->isNull()) << name;
    // Claim 1 has to stay as it was made, with version 3 and no server id, which shows that the
    // update was limited to the row asked for.
    ASSERT_TRUE(t.locate("ClaimId", {1}));
    EXPECT_TRUE(t.fieldByName("SRVClaimID")->isNull());
    EXPECT_EQ(t.fieldByName("CLVersion")->asInteger(), 3);

    // An id that no row has is ignored without an error.
    EXPECT_NO_THROW(SetClaimServerVersionIn(root.path(), 404, 1, 1, true));
}

// The policy counts as flood when its type begins with the word, in upper or lower case. So
// "flooded basement" matches, while "Homeowners flood" does not, because the word comes later. No
// current claim gives false.
TEST_F(ClaimRecordsTest, FloodPolicies)
{
    struct Case {
        const char *policy;
        bool flood;
    } cases[] = {
        {"Flood", true},     {"FLOOD - NFIP", true}, {"flooded basement", true}, {"Flo", false},
        {"Homeowners flood", false}, {"", false},
    };
    for (const Case &c : cases) {
        setClaim({{"TypeOfPolicy", c.policy}});
        EXPECT_EQ(IsFloodPolicy(), c.flood) << c.policy;
    }
    FolderTable = nullptr;
    EXPECT_FALSE(IsFloodPolicy());
}

// ---------------------------------------------------------------- estimates

class EstimateDefaultsTest : public ClaimRecordsTest {
protected:
    std::unique_ptr<Table> estimates;

    void SetUp() override
    {
        ClaimRecordsTest::SetUp();
        estimates = openClaimTable("ESTIMATE.DB");
    }
    // The settings differ from what an empty row would hold, so a copied value can be told from
    // one that was never set.
    void addEstimate(int id, int type, const char *database = "")
    {
        addRow(*estimates, {{"UniqueTransaction", id},
                            {"EstimateType", type},
                            {"DatabaseName", database},
                            {"GMTName", "Spring"},
                            {"LFMaterial", 101.5},
                            {"LFLabor", 102.0},
                            {"LFEquipment", 103.0},
                            {"LFBasis", "User"},
                            {"IncludeOP", true},
                            {"IncludeBurden", true}});
    }
};

// An estimate is prior when its id is lower and its kind is in the same group. Id 1000 has none
// below it; 1001 of kind 2 has 1000 of kind 8; 1002 of kind 9 finds just building estimates below;
// 1003 of kind 9 finds 1002.
TEST_F(EstimateDefaultsTest, PriorEstimatesOfTheSameGroup)
{
    addEstimate(1000, 8); // A.P.S.: the group of building estimates
    addEstimate(1001, 2);
    addEstimate(1002, 9);
    struct Case {
        int id, kind;
        bool prior;
    } cases[] = {
        {1000, 8, false}, {1000, 2, false}, {1001, 2, true}, {1005, 10, true}, // A.L.E. joins the building group
        {1002, 9, false}, {1003, 9, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasPriorEstimateOfKind(estimates.get(), c.id, c.kind), c.prior) << c.id << " " << c.kind;

    Table contentsOnly(claimDir, "ESTIMATE.DB");
    contentsOnly.open();
    // Empties the table through a second handle, then adds a single estimate of kind 9. Its id,
    // 2000, is lower than 2001, but its group is another one, so the answer must be false.
    while (!contentsOnly.isEmpty())
        contentsOnly.deleteRecord();
    addEstimate(2000, 9);
    EXPECT_FALSE(HasPriorEstimateOfKind(estimates.get(), 2001, 2)); // no building estimate yet
}

TEST_F(EstimateDefaultsTest, ANewEstimateTakesTheFirstOnesSettings)
{
    addEstimate(1000, 2, "Building DB");
    addEstimate(1001, 9, "Contents DB");
    estimates->append();
    estimates->fieldByName("UniqueTransaction")->setAsInteger(1002);
    estimates->fieldByName("EstimateType")->setAsInteger(2);
    // The new row is still unposted when its settings are filled in, so the search for the first
    // estimate must not move the cursor or post the row. Of the two candidates, 1000 is taken
    // because it is in the group of kind 2.
    CopyFirstEstimateSettings(estimates.get(), 1002, 2);
    EXPECT_EQ(estimates->fieldByName("DatabaseName")->asString(), "Building DB");
    EXPECT_EQ(estimates->fieldByName("GMTName")->asString(), "Spring");
    EXPECT_EQ(estimates->fieldByName("LFMaterial")->asFloat(), 101.5);
    EXPECT_EQ(estimates->fieldByName("LFLabor")->asFloat(), 102.0);
    EXPECT_EQ(estimates->fieldByName("LFEquipment")->asFloat(), 103.0);
    EXPECT_EQ(estimates->fieldByName("LFBasis")->asString(), "User");
    EXPECT_TRUE(estimates->fieldByName("IncludeOP")->asBoolean());
    EXPECT_TRUE(estimates->fieldByName("IncludeBurden")->asBoolean());
    estimates->cancel();

    // The first estimate of its group has nothing to take.
    ASSERT_TRUE(estimates->locate("UniqueTransaction", {1001}));
    estimates->edit();
    estimates->fieldByName("DatabaseName")->setAsString("Mine");
    // Estimate 1000 has a lower id but belongs to the building group, so for 1001 of kind 9 there
    // is no source and the value typed in before the call survives.
    CopyFirstEstimateSettings(estimates.get(), 1001, 9);
    EXPECT_EQ(estimates->fieldByName("DatabaseName")->asString(), "Mine");
    estimates->cancel();
}

// Today's date is the answer whenever no date can be read: no table, a closed table, an empty
// field or a table without the field. Callers thus get a usable text and no exception.
TEST_F(EstimateDefaultsTest, TheEstimatesDateAsText)
{
    EXPECT_EQ(GetEstimateDateText(nullptr), today());
    Table closed(claimDir, "ESTIMATE.DB");
    EXPECT_EQ(GetEstimateDateText(&closed), today());
    addEstimate(1000, 2);
    EXPECT_EQ(GetEstimateDateText(estimates.get()), today()); // empty date
    estimates->edit();
    estimates->fieldByName("DateOfEstimate")->setAsDate(QDate(2024, 3, 5));
    estimates->post();
    EXPECT_EQ(GetEstimateDateText(estimates.get()), "03/05/2024");
    EXPECT_EQ(GetEstimateDateText(claims.get()), today()); // no such field
}

// ---------------------------------------------------------------- diary, coverage, macros

TEST_F(ClaimRecordsTest, DiaryDueDatesFollowTheClaimDates)
{
    // Loss and inspection dates are set, the received date is not. A row whose start day names one
    // of these dates takes its start from the claim, and today's date stands in for the unset one,
    // even over the 2020 date in the row.
    setClaim({{"DateOfLoss", QDate(2024, 1, 10)}, {"DInspected", QDate(2024, 2, 1)}});
    auto diary = openClaimTable("MTDIARY.DB");
    // The due date is the start plus whole days: 2.5 counts as 2, so February 1 gives February 3,
    // and -1 goes back from July 1 to June 30. The lower-case "date of loss" is not recognized, so
    // that row keeps its own start date.
    struct Row {
        const char *startDay;
        QDate startDate;
        double days;
        QDate dueDate;
        QDate expectedStart, expectedDue;
    } rows[] = {
        {"Date of Loss", {}, 3, {}, QDate(2024, 1, 10), QDate(2024, 1, 13)},
        {"Date Recieved", QDate(2020, 1, 1), 5, {}, QDate::currentDate(), QDate::currentDate().addDays(5)},
        {"Date Inspected", {}, 2.5, {}, QDate(2024, 2, 1), QDate(2024, 2, 3)},
        {"Manual", QDate(2024, 5, 1), 10, {}, QDate(2024, 5, 1), QDate(2024, 5, 11)},
        {"Manual", {}, 4, QDate(2024, 6, 1), {}, QDate(2024, 6, 1)}, // no start: the due date stays
        {"date of loss", QDate(2024, 7, 1), -1, {}, QDate(2024, 7, 1), QDate(2024, 6, 30)},
    };
    for (const Row &r : rows)
        addRow(*diary, {{"Start Day", r.startDay},
                        {"Start Date", r.startDate},
                        {"Number of Days", r.days},
                        {"Due Date", r.dueDate}});
    diary.reset();
    RecalcDiaryDueDates();
    diary = openClaimTable("MTDIARY.DB");
    diary->first();
    // The rows are read back in the order in which they were added, so the two lists can be walked
    // side by side.
    for (const Row &r : rows) {
        EXPECT_EQ(diary->fieldByName("Start Date")->asDate(), r.expectedStart) << r.startDay;
        EXPECT_EQ(diary->fieldByName("Due Date")->asDate(), r.expectedDue) << r.startDay;
        diary->next();
    }

    // A claim without a diary has nothing to do.
    diary.reset();
    ASSERT_TRUE(QFile::remove(claimDir + "/MTDIARY.DB"));
    EXPECT_NO_THROW(RecalcDiaryDueDates());
}

TEST_F(ClaimRecordsTest, EveryCoverageGetsDeductibleTypeOne)
{
    auto coverage = openClaimTable("COVERAGE.DB");
    for (int type : {0, 2, 3})
        addRow(*coverage, {{"DeductibleType", type}, {"Title", "C"}});
    // Closed during the call, since the routine opens the table itself from the folder it is
    // given; reopening then reads what was stored.
    coverage->close();
    SetCoverageDeductibleType(claimDir);
    coverage->open();
    for (coverage->first(); !coverage->eof(); coverage->next())
        EXPECT_EQ(coverage->fieldByName("DeductibleType")->asInteger(), 1);
    EXPECT_EQ(coverage->recordCount(), 3);
}

// The registered service reads this list when it is called, so a test can change the marks between
// two saves without registering again.
std::vector<MarkedDbItem> g_marked;

class SaveMacroItemsTest : public ClaimRecordsTest {
protected:
    std::unique_ptr<Table> areas, repairs;

    void SetUp() override
    {
        ClaimRecordsTest::SetUp();
        areas = openClaimTable("AREAS.DB");
        addRow(*areas, {{"UniqueTransaction", 7}, {"Height", 8.0}, {"VaultHeight", 10.0}, {"IsVaulted", false}});
        repairs = openClaimTable("REPAIRS.DB");
        // Two line items qualify for the macro: those with unique 1 in area 7. The third belongs
        // to item 2, which is not marked, and the fourth lies in area 8, so each tests one reason
        // for being left out.
        struct Item {
            int unique, area, scope;
            double walls, height;
            int lti;
        } items[] = {
            {1, 7, 1, 4, 8.00005, 11}, {1, 7, 3, 2, 10, 12}, {2, 7, 1, 1, 8, 13}, {1, 8, 2, 1, 8, 14},
        };
        for (const Item &i : items)
            addRow(*repairs, {{"Unique", i.unique},
                              {"Area", i.area},
                              {"Scope", i.scope},
                              {"Walls", i.walls},
                              {"Height", i.height},
                              {"LastTreeIndex", i.lti}});
        AreaTable = areas.get();
        RepairsTable = repairs.get();

        g_marked.clear();
        MarkedDbItem one{1, 1, {}};
        // The array counts from 0 while scopes count from 1: index 0 is scope 1. Item 1 has scopes
        // 1 and 3 in the area, so the flag for scope 2 simply finds nothing.
        one.scopes[0] = one.scopes[1] = one.scopes[2] = true; // scope 2 has no line item in this area
        MarkedDbItem two{2, 0, {}};                           // no longer marked
        two.scopes[0] = true;
        g_marked = {one, two};
        EstimatingServices services;
        services.markedDbItems = [] { return g_marked; };
        SetEstimatingServices(services);

        Table macros(root.path(), "MACROS.DB");
        macros.open();
        // Old contents for macro 5, which a save must replace and not extend, and one row of macro
        // 6, which it must leave alone.
        addRow(macros, {{"MacroID", 5}, {"RUnique", 99}});
        addRow(macros, {{"MacroID", 5}, {"RUnique", 98}});
        addRow(macros, {{"MacroID", 6}, {"RUnique", 97}});
    }
    // RUnique, RScope, RLTI, Rwalls, RHeight of the macro's rows.
    std::vector<std::vector<double>> macroRows(int macroId)
    {
        Table macros(root.path(), "MACROS.DB");
        macros.open();
        std::vector<std::vector<double>> out;
        for (macros.first(); !macros.eof(); macros.next())
            if (macros.fieldByName("MacroID")->asInteger() == macroId)
                out.push_back({macros.fieldByName("RUnique")->asFloat(), macros.fieldByName("RScope")->asFloat(),
                               macros.fieldByName("RLTI")->asFloat(), macros.fieldByName("Rwalls")->asFloat(),
                               macros.fieldByName("RHeight")->asFloat()});
        return out;
    }
};

TEST_F(SaveMacroItemsTest, TheMacroHoldsTheMarkedItemsLineItemsOfTheArea)
{
    // The area is not vaulted, so item heights are compared with 8. The match allows a small
    // tolerance: 8.00005 counts as the area's height and is stored as 0, while 10 differs and is
    // kept.
    SaveMacroItems(5, 7);
    const std::vector<std::vector<double>> expected = {
        {1, 1, 11, 4, 0},  // the area's height: stored as 0
        {1, 3, 12, 2, 10}, // its own height
    };
    EXPECT_EQ(macroRows(5), expected);
    EXPECT_EQ(macroRows(6).size(), 1u); // other macros stay

    // A vaulted area compares with its vault height.
    areas->edit();
    areas->fieldByName("IsVaulted")->setAsBoolean(true);
    areas->post();
    SaveMacroItems(5, 7);
    // Now 10 is the height to compare with, so the two results swap: 8.00005 is stored as it is
    // and 10 becomes 0. Still having two rows also shows that the second save replaced the first.
    const std::vector<std::vector<double>> vaulted = {{1, 1, 11, 4, 8.00005}, {1, 3, 12, 2, 0}};
    EXPECT_EQ(macroRows(5), vaulted);

    // Nothing marked: the macro is emptied.
    g_marked.clear();
    SaveMacroItems(5, 7);
    EXPECT_TRUE(macroRows(5).empty());
}

// A row without a value in ItemPaid counts as unpaid, and so does an empty table. The cursor is
// moved to the last row before the final call, yet the search ends on item 3 and not 4, so it
// starts from the first row and stops at the first paid one.
TEST_F(ClaimRecordsTest, AnyItemPaidStopsAtThePaidItem)
{
    auto repairs = openClaimTable("REPAIRS.DB");
    EXPECT_FALSE(AnyItemPaid(repairs.get()));
    addRow(*repairs, {{"Unique", 1}, {"Area", 1}, {"Scope", 1}, {"ItemPaid", false}});
    addRow(*repairs, {{"Unique", 2}, {"Area", 1}, {"Scope", 1}});
    EXPECT_FALSE(AnyItemPaid(repairs.get()));
    addRow(*repairs, {{"Unique", 3}, {"Area", 1}, {"Scope", 1}, {"ItemPaid", true}});
    addRow(*repairs, {{"Unique", 4}, {"Area", 1}, {"Scope", 1}, {"ItemPaid", true}});
    repairs->last();
    EXPECT_TRUE(AnyItemPaid(repairs.get()));
    EXPECT_EQ(repairs->fieldByName("Unique")->asInteger(), 3);
}

} // namespace
