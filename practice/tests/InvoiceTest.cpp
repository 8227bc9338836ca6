/*
 * Follows the money of a claim from the invoice to the billing and onto paper. Hours, rates and
 * expenses sit in the claim's MTINV.DB row; the figures computed from them fill the three lines of
 * MTBILL.DB, whose totals go to the claim's record in FolderTable. The first tests check the
 * computation alone, the later ones drive the invoice screen, the billing screen and the printout.
 * Stored values are set before a screen is opened, answers and modal runners before the click that
 * needs them, and screens are destroyed before the base fixture is torn down.
 */
#include "practice/MTInv.h"

#include "areas/MTCom1.h"
#include "foundation/UserPrefs.h"
#include "practice/FeeSchedules.h"
#include "practice/MTBill.h"
#include "practice/tests/PracticeFixture.h"
#include "reports/ActLogPrint.h"
#include "printing/tests/PreviewText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

using orv::db::Table;

// ---- the figures ----

TEST(InvoiceFigures, TimeAndExpenseCostOfTheWorkedExample)
{
    InvoiceInputs in;
    in.hours = 10;
    in.hourly = 45;
    in.miles = 100;
    in.mileage = 0.35;
    in.photos = 24;
    in.photo = 1.25;
    in.phone = 12;
    in.misc = 30;
    // 10 hours at 45 are 450.00, 100 miles at 0.35 are 35.00 and 24 photos at 1.25 are 30.00;
    // phone 12 and misc 30 bring the sum to 557.00.
    EXPECT_DOUBLE_EQ(TimeAndExpenseCost(in), 557.00);
    in.scheduledFee = 500;
    in.misc = 75;
    // By schedule the cost is the scheduled fee of 500 plus misc 75. The hours, miles, photos and
    // phone still set in the same inputs must not count.
    EXPECT_DOUBLE_EQ(ScheduleCost(in), 575.00);
}

TEST(InvoiceFigures, BillingFiguresOnBothBases)
{
    struct Case {
        const char *name;
        InvoiceInputs in;
        InvoiceBillingFigures expected;
    };
    // Percentages shared by the cases below. Of 1000.00 in services, 65% commission is 650.00; 10%
    // of that, 65.00, is held back as retainage, leaving 585.00 due now. Expenses are passed on in
    // full at 100.
    InvoiceInputs rates;
    rates.commission = 65;
    rates.retainage = 10;
    rates.expense = 100;
    InvoiceInputs schedule = rates; // services 1,000.00 and expenses 200.00 by fee schedule
    schedule.timeAndExpense = false;
    schedule.scheduledFee = 1000;
    schedule.misc = 200;
    schedule.hours = 99; // not on this basis
    schedule.hourly = 10;
    // 20 hours at 50 make 1000.00 and other 150 plus misc 50 make 200.00, so this basis has to
    // reach the same five figures as the schedule case.
    InvoiceInputs time = rates; // the same by time and expense
    time.hours = 20;
    time.hourly = 50;
    time.other = 150;
    time.misc = 50;
    time.scheduledFee = 777; // not on this basis
    InvoiceInputs priced = rates;
    priced.hours = 10;
    priced.hourly = 45;
    // The expenses are 35.00 for miles, 30.00 for photos, 12.00 for phone and 30.00 for misc,
    // 107.00 together. At an expense rate of 50 half of that is due.
    priced.miles = 100;
    priced.mileage = 0.35;
    priced.photos = 24;
    priced.photo = 1.25;
    priced.phone = 12;
    priced.misc = 30;
    priced.expense = 50;
    // The expected figures stand in the order services, expenses, net services due, retainage,
    // expenses due. The last case shows that default inputs yield plain zeros.
    const Case cases[] = {
        {"fee schedule", schedule, {1000, 200, 585, 65, 200}},
        {"time and expense", time, {1000, 200, 585, 65, 200}},
        // services 450.00, commission 292.50, retainage 29.25; expenses 107.00, half due.
        {"priced", priced, {450, 107, 263.25, 29.25, 53.50}},
        {"no rates", InvoiceInputs{}, {0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        const InvoiceBillingFigures f = ComputeInvoiceBillingFigures(c.in);
        EXPECT_DOUBLE_EQ(f.services, c.expected.services) << c.name;
        EXPECT_DOUBLE_EQ(f.expenses, c.expected.expenses) << c.name;
        EXPECT_DOUBLE_EQ(f.netServicesDue, c.expected.netServicesDue) << c.name;
        EXPECT_DOUBLE_EQ(f.retainage, c.expected.retainage) << c.name;
        EXPECT_DOUBLE_EQ(f.expensesDue, c.expected.expensesDue) << c.name;
    }
}

class InvoiceTest : public PracticeFixture {
public:
    std::unique_ptr<TForm_MTInv> form;
    // A fixed invoice date keeps the expected due dates independent of the day the tests run.
    inline static const QDate kInvoiced{2026, 3, 1};

    void TearDown() override
    {
        // The screen works on tables the base fixture sets up, so it has to go before the base
        // tears them down.
        form.reset();
        PracticeFixture::TearDown();
    }
    // With show false the form exists but has not been shown, which lets a test look at the state
    // before the first calculation.
    void open(bool show = true)
    {
        form = std::make_unique<TForm_MTInv>(nullptr);
        if (show)
            form->show();
    }
    void close()
    {
        // Closing first lets the form do its saving on close; the tests read the stored row after
        // this call.
        form->close();
        form.reset();
    }
    // Writes fields of the claim's invoice row (made when missing).
    void setInvoice(FieldValues values)
    {
        Table t;
        // Call this before open() so the screen starts from these values. The edit is posted
        // before the table goes out of scope, which makes it visible to the screen's own table.
        OpenClaimInvoice(t, claimDir);
        t.first();
        t.edit();
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }
    QVariant invoice(const char *field)
    {
        // Reads through a separate table, so it sees what has been posted and not what is still
        // being edited on the screen. figure() below reads the screen's own record instead.
        Table t(claimDir, QStringLiteral("MTINV.DB"));
        t.open();
        t.first();
        return t.fieldByName(QLatin1String(field))->value();
    }
    int invoiceRows()
    {
        Table t(claimDir, QStringLiteral("MTINV.DB"));
        t.open();
        return t.recordCount();
    }
    // A billing line's field, by position.
    QVariant bill(int line, const char *field)
    {
        // Provides the billing table for a claim that has none yet, so a line can be read before
        // any billing screen has run. Lines already filled survive the call, or the repeated reads
        // in the tests would lose their amounts.
        CopyEmptyClaimComponent(claimDir, QStringLiteral("mtbill.*"));
        Table t(claimDir, QStringLiteral("MTBILL.DB"));
        t.open();
        t.first();
        t.moveBy(line);
        return t.fieldByName(QLatin1String(field))->value();
    }
    void setClaim(FieldValues values)
    {
        // Writes straight into the current claim record of FolderTable, without an edit or post of
        // its own as in setInvoice.
        for (const auto &[name, value] : values)
            FolderTable->fieldByName(QLatin1String(name))->setValue(value);
    }
    // Takes the value from the open screen's record, posted or not, so it needs open() first.
    double figure(const char *field) { return form->InvTable->fieldByName(QLatin1String(field))->asFloat(); }
};

TEST_F(InvoiceTest, DueDatesFollowTheThreePreferences)
{
    WriteUserPrefString(QStringLiteral("R-Serv-Due"), QStringLiteral("30"));
    WriteUserPrefString(QStringLiteral("R-Ret-Due"), QStringLiteral("15"));
    WriteUserPrefString(QStringLiteral("R-Exp-Due"), QStringLiteral("soon"));
    // 30 days after 1 March is 31 March, and 15 days after is 16 March.
    EXPECT_EQ(BillingDueDate(kInvoiced, "R-Serv-Due"), QDate(2026, 3, 31));
    EXPECT_EQ(BillingDueDate(kInvoiced, "R-Ret-Due"), QDate(2026, 3, 16));
    EXPECT_EQ(BillingDueDate(kInvoiced, "R-Exp-Due"), kInvoiced); // not a number: 0 days
    // An invoice without a date has no due date either, whatever the preference says.
    EXPECT_FALSE(BillingDueDate(QDate(), "R-Serv-Due").isValid());
}

TEST_F(InvoiceTest, AClaimWithoutAnInvoiceRowGetsOneWithTheUsersBasisAndNote)
{
    // False selects the fee schedule as the basis for a new invoice row, which is page 1 of the
    // screen.
    WriteUserPrefBool(QStringLiteral("R-Basis"), false);
    WriteUserPrefString(QStringLiteral("R-Memo"), QStringLiteral("Payable in 30 days"));
    open();
    EXPECT_EQ(invoiceRows(), 1);
    EXPECT_TRUE(form->RB_Sch->isChecked());
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    EXPECT_EQ(form->InvTable->fieldByName(QStringLiteral("Comment"))->asString(), "Payable in 30 days");
    // The parties by the defaults, the invoice date today.
    EXPECT_EQ(form->InvTable->fieldByName(QStringLiteral("From"))->asString(), "Adjuster");
    EXPECT_EQ(form->InvTable->fieldByName(QStringLiteral("To"))->asString(), "Carrier / Client");
    EXPECT_EQ(FolderTable->fieldByName(QStringLiteral("Dinvoiced"))->asDate(), QDate::currentDate());
    close();
    // Opening again has to find the row made the first time and not add a second one.
    open();
    EXPECT_EQ(invoiceRows(), 1);
    close();
    // Read after closing, so the basis taken from the preference has been stored and not just
    // shown.
    EXPECT_FALSE(invoice("TandE Boolean").toBool());
}

TEST_F(InvoiceTest, AnUnknownPartyPreferenceLeavesTheFieldEmpty)
{
    // 3 stands for no known party, so From stays empty, while 1 for To gives the adjusting
    // company.
    WriteUserPrefString(QStringLiteral("R-From"), QStringLiteral("3"));
    WriteUserPrefString(QStringLiteral("R-To"), QStringLiteral("1"));
    open();
    EXPECT_EQ(form->InvTable->fieldByName(QStringLiteral("From"))->asString(), "");
    EXPECT_EQ(form->InvTable->fieldByName(QStringLiteral("To"))->asString(), "Adjusting Company");
}

TEST_F(InvoiceTest, TheTimerRecalculatesOnlyTheSelectedBasisAndNeverWhileGated)
{
    // The stored values give 500 + 75 = 575.00 by schedule and 10 x 45 + 75 = 525.00 by time and
    // expense.
    setInvoice({{"TandE Boolean", false}, {"Schedule Sub Total", 500.0}, {"Total Misc", 75.0}, {"Total Hours", 10.0},
                {"Hourly", 45.0}});
    open(false);
    form->Timer1Timer(); // not shown yet: nothing runs
    EXPECT_EQ(form->RecalcCount(), 0);
    form->show();
    // Showing the form calculates both bases once, whichever is selected. After that the timer
    // handles just the selected one.
    EXPECT_DOUBLE_EQ(figure("Schedule Cost"), 575.00);
    EXPECT_DOUBLE_EQ(figure("Time and Expense Cost"), 525.00);
    form->EHours->setText(QStringLiteral("20"));
    EXPECT_EQ(form->LStatusSch->text(), "Calculating");
    EXPECT_TRUE(form->Timer1->isActive());
    // The handler is called directly, so the test does not wait for the timer's interval.
    form->Timer1Timer();
    EXPECT_DOUBLE_EQ(figure("Time and Expense Cost"), 525.00); // fee schedule selected
    EXPECT_EQ(form->LStatusSch->text(), "");
    EXPECT_EQ(form->LStatusTandE->text(), "");
    // The change of basis lets the next tick use the 20 hours typed earlier: 20 x 45 + 75 =
    // 975.00.
    form->RB_TandE->click();
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    form->Timer1Timer();
    EXPECT_DOUBLE_EQ(figure("Time and Expense Cost"), 975.00);
    const int before = form->RecalcCount();
    // Once the form has been closed a late tick must not calculate again, so the count has to stay
    // where it was.
    form->FormClose();
    form->Timer1Timer();
    EXPECT_EQ(form->RecalcCount(), before);
    EXPECT_TRUE(invoice("TandE Boolean").toBool());
}

TEST_F(InvoiceTest, ImportsCopyTheActivityLogAfterTheirQuestion)
{
    // 1.005 has no exact binary form and is held slightly below its value, so simple rounding
    // would give 1.00. The import is expected to store 1.01.
    setClaim({{"Total Hours", 7.5}, {"Total Miles", 120.0}, {"Total Photos", 30.0}, {"Total Phone Bill", 4.25},
              {"Total Tolls", 3.0}, {"Total Parking", 9.0}, {"Total Reports", 15.0}, {"Total Other", 1.005}});
    open();
    EXPECT_EQ(form->LActivity[0]->text(), "7.50");
    // The single import copies its own figure without a question, which is why no answer is queued
    // and the miles stay at 0.
    form->BImport[0]->click();
    EXPECT_DOUBLE_EQ(figure("Total Hours"), 7.5);
    EXPECT_DOUBLE_EQ(figure("Total Miles"), 0);
    rec->pushAnswer(orv::mrNo);
    form->BB_ImportAll->click();
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Replace all values with the values from the Activity Log?")));
    EXPECT_DOUBLE_EQ(figure("Total Miles"), 0);
    rec->pushAnswer(orv::mrYes);
    form->BB_ImportAll->click();
    const std::pair<const char *, double> expected[] = {
        {"Total Hours", 7.5},  {"Total Miles", 120},  {"Total Photos", 30},  {"Total Phone Bill", 4.25},
        {"Total Tolls", 3},    {"Total Parking", 9},  {"Total Reports", 15}, {"Total Other", 1.01}};
    for (const auto &[field, value] : expected)
        EXPECT_DOUBLE_EQ(figure(field), value) << field;
    // Without estimates the estimates figure is 0.
    EXPECT_EQ(form->LEstTandE->text(), "$0.00");
    // Set to 5 beforehand so that the 0 afterwards shows the button really wrote the estimate
    // total.
    form->InvTable->fieldByName(QStringLiteral("Claim Amount"))->setAsFloat(5);
    form->BB_EstSch->click();
    EXPECT_DOUBLE_EQ(figure("Claim Amount"), 0);
}

TEST_F(InvoiceTest, PickingAScheduleStoresItsNameAndFee)
{
    {
        Table list(root, QStringLiteral("MTSchIdx.db"));
        list.open();
        orv::test::addRow(list, {{"Schedule Name", QStringLiteral("Roof")}});
        const int index = list.fieldByName(QStringLiteral("INDEX"))->asInteger();
        Table data(root, QStringLiteral("MTSchDat.db"));
        data.open();
        // Flag 3 takes the greater of fee and percentage. With the claim amount of 6000 set below,
        // 10% is 600, which beats 500.
        orv::test::addRow(data, {{"Index", index}, {"Flag", 3}, {"Fee", 500.0}, {"Percent", 10.0}});
    }
    setInvoice({{"TandE Boolean", false}, {"Claim Amount", 6000.0}});
    open();
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        // Roof is the one schedule in the list and so already chosen when the dialog opens; Done
        // accepts it.
        static_cast<TForm_SchPick &>(d).BB_Done->click();
        return d.result();
    });
    form->BB_Pick->click();
    EXPECT_EQ(form->InvTable->fieldByName(QStringLiteral("Schedule Name"))->asString(), "Roof");
    EXPECT_DOUBLE_EQ(figure("Schedule Sub Total"), 600);
}

TEST_F(InvoiceTest, TheCloseCheckFillsANeverBilledClaimSilentlyAndAsksAfterAChange)
{
    // Services are 10 x 100 = 1000, half of it owed as commission and none held back. Other
    // expenses of 20 are passed on in full, so 500 + 20 = 520 goes to the claim as billed.
    setInvoice({{"Total Hours", 10.0}, {"Hourly", 100.0}, {"Commision", 50.0}, {"Total Other", 20.0}, {"Expense", 100.0}});
    open();
    // The billing lines have not been filled yet, so there is nothing to overwrite and the check
    // fills them without asking.
    EXPECT_TRUE(form->CloseDocument());
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    close();
    EXPECT_DOUBLE_EQ(bill(0, "Invoiced").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(bill(0, "Owed").toDouble(), 500);
    EXPECT_DOUBLE_EQ(bill(1, "Invoiced").toDouble(), 20);
    EXPECT_DOUBLE_EQ(FolderTable->fieldByName(QStringLiteral("Billed"))->asFloat(), 520);

    // Unchanged: nothing is asked.
    open();
    // The invoice still agrees with the billing lines filled above, so the check has no reason to
    // ask.
    EXPECT_TRUE(form->CloseDocument());
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    // A changed figure: the question, and No leaves the billing as it was.
    form->EHours->setText(QStringLiteral("12"));
    rec->pushAnswer(orv::mrNo);
    // The timer is not run between typing and this call, so the check has to notice the 12 hours
    // itself. Answering No still lets the document close.
    EXPECT_TRUE(form->CloseDocument());
    EXPECT_TRUE(rec->texts().contains(
        QStringLiteral("Data has changed that may effect billing. Would you like to go to the billing screen.")));
    EXPECT_DOUBLE_EQ(bill(0, "Invoiced").toDouble(), 1000);
    close();
}

TEST_F(InvoiceTest, AReadOnlyInvoiceChangesNothingAtTheCloseCheck)
{
    open();
    form->setBReadOnly(true);
    // A read-only invoice is refused here, and the services line must keep the kNeverBilled marker
    // that tells an unfilled line from one with an amount of 0.
    EXPECT_FALSE(form->CloseDocument());
    EXPECT_DOUBLE_EQ(bill(0, "Invoiced").toDouble(), kNeverBilled);
}

TEST_F(InvoiceTest, CancellingTheNotesKeepsTheFiguresTypedBefore)
{
    setInvoice({{"Comment", QStringLiteral("old note")}});
    open();
    // Put into the record but not posted, so the screen still has an open edit when the notes are
    // opened.
    form->InvTable->fieldByName(QStringLiteral("Total Hours"))->setAsFloat(12);
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        auto *notes = qobject_cast<TMTCom1 *>(&d);
        EXPECT_TRUE(notes);
        EXPECT_EQ(notes->windowTitle(), "Notes for Invoice");
        EXPECT_EQ(notes->CheckBox1->text(), "Print on Invoice");
        EXPECT_FALSE(notes->CheckBox1->isHidden());
        notes->DBMemo1->setPlainText(QStringLiteral("dropped"));
        // This button cancels the notes, so the text set above must not reach the Comment field.
        notes->BitBtn2->click();
        return d.result();
    });
    form->BB_NotesClick();
    EXPECT_DOUBLE_EQ(figure("Total Hours"), 12);
    EXPECT_EQ(form->InvTable->fieldByName(QStringLiteral("Comment"))->asString(), "old note");
    // The stored row already has the 12 hours: they were posted apart from the note, so cancelling
    // the note could not undo them.
    EXPECT_DOUBLE_EQ(invoice("Total Hours").toDouble(), 12);
}

TEST_F(InvoiceTest, RatesAreCopiedToTheAdjusterAndPriceTheHours)
{
    setInvoice({{"Total Hours", 10.0}});
    open();
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        auto *rates = qobject_cast<TForm_MTInvRat *>(&d);
        EXPECT_TRUE(rates);
        rates->EHourly->setText(QStringLiteral("60"));
        // The field is set as well as the box, so the rate is in the record whether or not setText
        // on the box passes it on.
        rates->DS_Invoice->dataSet()->fieldByName(QStringLiteral("Hourly"))->setAsFloat(60);
        rates->BB_Done->click();
        return d.result();
    });
    form->BB_Rates->click();
    // The new rate is applied as soon as the dialog closes, without a timer tick: 10 hours at 60.
    EXPECT_DOUBLE_EQ(figure("Time and Expense Cost"), 600);
    Table book(claimDir, QStringLiteral("LocalPB.db"));
    book.open();
    // The adjuster is found in the claim's phone book under index -4, the same one the print test
    // uses. ASSERT keeps the next line from reading some other entry when there is none.
    ASSERT_TRUE(book.locate(QStringLiteral("MTIndex"), {-4}));
    EXPECT_DOUBLE_EQ(book.fieldByName(QStringLiteral("Hourly"))->asFloat(), 60);
}

// ---- the billing screen ----

class BillingTest : public InvoiceTest {
public:
    std::unique_ptr<TForm_MTBill> screen;
    // Services, expenses, net services due, retainage and expenses due, the same figures the
    // schedule case above works out.
    InvoiceBillingFigures figures{1000, 200, 585, 65, 200};

    void SetUp() override
    {
        // The base has to run first because setClaim writes to the claim record it provides. Just
        // the services get a due period here, so the other lines fall due on the invoice date.
        InvoiceTest::SetUp();
        setClaim({{"Dinvoiced", kInvoiced}});
        WriteUserPrefString(QStringLiteral("R-Serv-Due"), QStringLiteral("30"));
    }
    void TearDown() override
    {
        // The screen is attached to FolderTable, so it is destroyed before the base fixture lets
        // go of its tables.
        screen.reset();
        InvoiceTest::TearDown();
    }
    void show(const InvoiceBillingFigures &f)
    {
        // The old screen goes first, so the new one starts from the stored lines and not beside
        // another open copy. Figures and DS_Claim must be set before show(), because showing the
        // screen is what fills the lines.
        screen.reset();
        screen = std::make_unique<TForm_MTBill>(nullptr);
        screen->Figures = f;
        screen->DS_Claim->setDataSet(FolderTable);
        screen->show();
    }
    double claim(const char *field) { return FolderTable->fieldByName(QLatin1String(field))->asFloat(); }
};

TEST_F(BillingTest, TheFirstShowingFillsTheLinesAndLaterShowingsChangeNothing)
{
    show(figures);
    EXPECT_DOUBLE_EQ(bill(0, "Invoiced").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(bill(0, "Owed").toDouble(), 585);
    // 30 days after 1 March, from the preference set in SetUp.
    EXPECT_EQ(bill(0, "Owed Date").toDate(), QDate(2026, 3, 31));
    EXPECT_EQ(bill(0, "Invoiced Date").toDate(), kInvoiced);
    EXPECT_DOUBLE_EQ(bill(1, "Invoiced").toDouble(), 200);
    // No period was set for expenses, so they fall due on the invoice date itself.
    EXPECT_EQ(bill(1, "Owed Date").toDate(), kInvoiced);
    EXPECT_DOUBLE_EQ(bill(2, "Owed").toDouble(), 65);
    EXPECT_DOUBLE_EQ(bill(2, "Invoiced").toDouble(), kNeverBilled); // not used
    // The invoiced total leaves the retainage line out.
    EXPECT_EQ(screen->ETotInvoiced->text(), "$1,200.00");
    // Unlike the invoiced total, the owed total includes the retainage: 585 + 200 + 65 = 850.
    EXPECT_EQ(screen->ETotOwed->text(), "$850.00");
    EXPECT_DOUBLE_EQ(claim("Billed"), 850);
    EXPECT_DOUBLE_EQ(claim("Outstanding"), 850);
    EXPECT_TRUE(screen->LNotApplicable->isVisible());
    EXPECT_EQ(screen->LNotApplicable->text(), "Not Applicable");

    // These are the first figures doubled. The stored lines must stand, since just an import may
    // replace them.
    show({2000, 400, 1170, 130, 400});
    EXPECT_DOUBLE_EQ(bill(0, "Invoiced").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(bill(2, "Owed").toDouble(), 65);
    // What differs from the invoice now shows red; the retainage invoice never does.
    EXPECT_TRUE(screen->CellDiffers(0, 0));
    EXPECT_TRUE(screen->CellDiffers(0, 2));
    EXPECT_TRUE(screen->CellDiffers(2, 2));
    EXPECT_FALSE(screen->CellDiffers(2, 0));
    EXPECT_FALSE(screen->CellDiffers(0, 3)); // due dates still right
}

TEST_F(BillingTest, ImportAsksAndOverwritesTheAmountsButNeverThePayments)
{
    show(figures);
    screen->BillTable->first();
    screen->BillTable->edit();
    // A payment is recorded before the import to show that it survives while the amounts around it
    // change.
    screen->BillTable->fieldByName(QStringLiteral("Paid"))->setAsFloat(100);
    screen->BillTable->post();
    screen->Figures = {2000, 400, 1170, 130, 400};
    rec->pushAnswer(orv::mrNo);
    screen->BB_Import->click();
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Update Information from current Invoice and current Rates?")));
    EXPECT_DOUBLE_EQ(bill(0, "Owed").toDouble(), 585);
    rec->pushAnswer(orv::mrYes);
    screen->BB_Import->click();
    EXPECT_DOUBLE_EQ(bill(0, "Owed").toDouble(), 1170);
    EXPECT_DOUBLE_EQ(bill(2, "Owed").toDouble(), 130);
    EXPECT_DOUBLE_EQ(bill(0, "Paid").toDouble(), 100);
    EXPECT_FALSE(screen->CellDiffers(0, 2));
    // 1170 + 400 + 130 = 1700 is billed, and the payment of 100 leaves 1600 outstanding.
    EXPECT_DOUBLE_EQ(claim("Billed"), 1700);
    EXPECT_DOUBLE_EQ(claim("Outstanding"), 1600);
}

TEST_F(BillingTest, APaymentTypedByHandIsDatedTodayOnceAndUpdatesTheTotals)
{
    show(figures);
    // Borrowed from the screen, which keeps ownership. Using the screen's own table matters,
    // because the date and the totals follow from posting on it.
    orv::db::Table *lines = screen->BillTable.get();
    lines->first();
    lines->next();
    // The cursor is on the second line, the expenses. Posting 50 there takes the outstanding total
    // from 850 to 800.
    lines->edit();
    lines->fieldByName(QStringLiteral("Paid"))->setAsFloat(50);
    lines->post();
    EXPECT_EQ(bill(1, "Paid Date").toDate(), QDate::currentDate());
    EXPECT_EQ(screen->ETotPaid->text(), "$50.00");
    EXPECT_EQ(screen->ETotOutstanding->text(), "$800.00");
    EXPECT_DOUBLE_EQ(claim("Outstanding"), 800);
    lines->edit();
    // A date entered by hand replaces the automatic one, and the later payment must not set it
    // back to today.
    lines->fieldByName(QStringLiteral("Paid Date"))->setAsDate(QDate(2026, 4, 2));
    lines->post();
    lines->edit();
    lines->fieldByName(QStringLiteral("Paid"))->setAsFloat(80);
    lines->post();
    EXPECT_EQ(bill(1, "Paid Date").toDate(), QDate(2026, 4, 2));
    EXPECT_EQ(screen->ETotPaid->text(), "$80.00");
    EXPECT_DOUBLE_EQ(claim("Billed"), 850);
    // The 80 replaces the 50 and is not added to it: 850 - 80 = 770.
    EXPECT_DOUBLE_EQ(claim("Outstanding"), 770);
}

TEST_F(BillingTest, AClaimWithOneBillingLineGetsTheOthers)
{
    CopyEmptyClaimComponent(claimDir, QStringLiteral("mtbill.*"));
    {
        Table t(claimDir, QStringLiteral("MTBILL.DB"));
        t.open();
        // The empty table starts with three lines; removing the last twice leaves just the
        // services. The block closes the table before the screen opens it.
        t.last();
        t.deleteRecord();
        t.last();
        t.deleteRecord();
        EXPECT_EQ(t.recordCount(), 1);
    }
    show(figures);
    // The missing lines come back with their numbers 1 and 2 and are filled in the same showing.
    EXPECT_DOUBLE_EQ(bill(1, "Index").toDouble(), 1);
    EXPECT_DOUBLE_EQ(bill(2, "Index").toDouble(), 2);
    EXPECT_DOUBLE_EQ(bill(1, "Invoiced").toDouble(), 200);
    EXPECT_DOUBLE_EQ(bill(2, "Owed").toDouble(), 65);
}

// ---- the printed invoice ----

class InvoicePrintTest : public InvoiceTest {
public:
    QString print()
    {
        // Needs open() first. PreviewText performs the click and returns the report as text, which
        // the tests search.
        const QString out = PreviewText(*form->ReportSystem1, [this] { form->BB_Print->click(); });
        EXPECT_EQ(form->ReportSystem1->DefaultName, "F-1 - Invoice");
        return out;
    }
    static void expectAll(const QString &out, std::initializer_list<const char *> texts)
    {
        // A missing text is reported together with the whole printout, so a failure can be read
        // without running the preview by hand.
        for (const char *t : texts)
            EXPECT_TRUE(out.contains(QString::fromUtf8(t))) << t << "\n" << out.toStdString();
    }
};

TEST_F(InvoicePrintTest, TimeAndExpenseWithNetColumns)
{
    // The sender's name and tax number are taken from the phone book entry with index -4, not from
    // the invoice row.
    setPhoneBookRole("Adjuster", {{"First Name", QStringLiteral("Ann")}, {"Last Name", QStringLiteral("Lee")},
                                  {"FTID", QStringLiteral("12-345")}}, -4);
    setInvoice({{"TandE Boolean", true}, {"Total Hours", 10.0}, {"Hourly", 45.0}, {"Commision", 50.0},
                {"Total Photos", 24.0}, {"Photo", 1.25}, {"Expense", 100.0}, {"Total Tolls", 5.0},
                {"Misc1", 30.0}, {"Misc Desc1", QStringLiteral("Ladder")}, {"Total Misc", 30.0},
                {"From", QStringLiteral("Adjuster")}, {"To", QStringLiteral("Carrier / Client")}});
    open();
    // Typed on the screen and not saved yet: printed as shown.
    form->EHours->setText(QStringLiteral("12"));
    form->CB_PrintNet->setChecked(true);
    const QString out = print();
    expectAll(out, {"SERVICE INVOICE", "FROM:", "TO:", "Ann Lee", "Fed. Tax ID : 12-345", "GROSS", "NET",
                    "Services:", "12 Hours @ $45.00", "$540.00", "$270.00", "Photographs:", "$30.00", "Tolls:",
                    "Misc:", "Ladder", "Total Amount Due / Amount Due Adjuster", "INV-1/"});
    // No miles were entered, so their line is left out and not printed with a zero.
    EXPECT_FALSE(out.contains(QStringLiteral("Miles:")));
    // The text of the left column comes out before the right one, so the order of the two headings
    // shows which side each party is on.
    EXPECT_LT(out.indexOf(QStringLiteral("FROM:")), out.indexOf(QStringLiteral("TO:")));
}

TEST_F(InvoicePrintTest, FeeScheduleWithoutNetToTheOwnerAddressOnTheLeft)
{
    {
        Table claims(claimDir, QStringLiteral("Claims.db"));
        claims.open();
        claims.first();
        claims.edit();
        // With To set to "Owner" the recipient is read from these fields of the claim. The record
        // is posted and the table closed before the screen opens.
        claims.fieldByName(QStringLiteral("Primary Ins First Name"))->setAsString(QStringLiteral("Ora"));
        claims.fieldByName(QStringLiteral("Primary Ins Last Name"))->setAsString(QStringLiteral("Owner"));
        claims.fieldByName(QStringLiteral("Primary Ins City"))->setAsString(QStringLiteral("Springfield"));
        claims.post();
    }
    // False moves the recipient to the left side, the reverse of the layout in the test above.
    WriteUserPrefBool(QStringLiteral("R-ToAddrRight"), false);
    setInvoice({{"TandE Boolean", false}, {"Schedule Sub Total", 750.0}, {"Schedule Name", QStringLiteral("Roof")},
                {"Schedule Cost", 750.0}, {"To", QStringLiteral("Owner")}, {"Comment", QStringLiteral("Thank you")},
                {"Include in Notes", true}});
    open();
    const QString out = print();
    expectAll(out, {"AMOUNT", "Fee Based on Roof", "$750.00", "Total Amount Due", "Ora Owner", "Springfield",
                    "Thank you"});
    // The net box was left unchecked, so a single AMOUNT column takes the place of GROSS and NET.
    EXPECT_FALSE(out.contains(QStringLiteral("GROSS")));
    // "TO:" heads the left column.
    EXPECT_LT(out.indexOf(QStringLiteral("TO:")), out.indexOf(QStringLiteral("FROM:")));
}
