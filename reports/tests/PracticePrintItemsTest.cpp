/*
 * Prints the activity log and the invoice into an in-memory page store and checks the text of
 * their pages. A test first writes activities and invoice values into the tables of a temporary
 * claim folder; `print` then creates the item by its type, lets the test set its options, runs it
 * through the print list and returns one text per page. The pages of the latest run also stay in
 * `pages`, for checks that need the drawing commands or exact blanks. The edition, the product
 * hooks and the registered item classes are global, so SetUp and TearDown have to stay in step.
 */
#include "reports/ActLogPrint.h"
#include "reports/InvoicePrint.h"
#include "reports/NumberText.h"

#include "appcore/tests/TestEdition.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ProductHooks.h"
#include "foundation/UserPrefs.h"
#include "platform/report/PageStore.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "printing/PrintListRun.h"

#include <QCheckBox>
#include <QRegularExpression>

namespace {

using orv::report::ReportCanvas;

class PracticePrintItems : public ClaimFolderFixture {
public:
    // Replaced by each call of `print`, so read it before printing again.
    orv::report::PageStore pages;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        // Copies the empty tables the two items work on. The invoice table therefore starts
        // without a row, which the tests on an absent invoice count on.
        for (const char *mask : {"mtts.*", "mtinv.*", "localpb.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        // Fixes the version text at 2.6, which the expected form marks "ACT-1/2.6" and "INV-1/2.6"
        // end with.
        SetProductHooks({nullptr, nullptr, [] { return QStringLiteral("ORVANE Adjuster"); },
                         [] { return QStringLiteral("2.6"); }});
        RegisterPracticePrintItems();
    }
    void TearDown() override
    {
        // Undoes the global registrations and also sets the edition back, because tests that
        // switch to the contractor edition leave that to this method.
        UnregisterPrintItemClass(ptActivityLog);
        UnregisterPrintItemClass(ptInvoice);
        SetProductHooks({});
        TestEdition = Edition::Adjuster;
        ClaimFolderFixture::TearDown();
    }

    // Prints the item (after `configure` sets its options); the text of each page.
    template <typename Item>
    QStringList print(int type, const std::function<void(Item &)> &configure = {})
    {
        TSourceIdent ident{type, -1};
        std::unique_ptr<TForm_ORVPrint> item = CreatePrintItem(&ident);
        // CreatePrintItem returns the base form; the cast reaches the check boxes of the real
        // class, so that `configure` can set them before the run.
        Item *typed = dynamic_cast<Item *>(item.get());
        EXPECT_NE(typed, nullptr);
        if (configure)
            configure(*typed);
        ReportCanvas report;
        // The list gets a bare pointer while `item` keeps ownership, so `item` has to outlive this
        // call. The pages are taken from the report after the run has filled them.
        RunPrintList({item.get()}, report, [&report] { report.execute(); });
        pages = report.takePageStore();
        QStringList out;
        // Page ranges count from 1, while the returned list counts from 0: page 1 is out[0].
        for (int i = 1; i <= pages.pageCount(); ++i)
            out << orv::report::pagesAsText(pages, orv::report::PageRange(QString::number(i)));
        return out;
    }

    // Appends one activity through a table object of its own, posted before `print` reads the
    // file. `charges` takes any field of the table, comments and marks included; fields left out
    // stay unset.
    void addActivity(const QDate &date, const QString &description, FieldValues charges = {})
    {
        orv::db::Table t(claimDir, QStringLiteral("MTTS.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Date"))->setAsDate(date);
        t.fieldByName(QStringLiteral("Description"))->setAsString(description);
        for (const auto &[field, value] : charges)
            t.fieldByName(QLatin1String(field))->setValue(value);
        t.post();
    }

    // Opens the table through OpenClaimInvoice, since the copied MTINV.DB has no row at first, and
    // then edits the first row. A second call changes just the fields it names.
    void setInvoice(FieldValues values)
    {
        orv::db::Table t;
        OpenClaimInvoice(t, claimDir);
        t.first();
        t.edit();
        for (const auto &[field, value] : values)
            t.fieldByName(QLatin1String(field))->setValue(value);
        t.post();
    }

    // Opens the file anew each time, so the count shows what a print run has really stored.
    int invoiceRows() const
    {
        orv::db::Table t(claimDir, QStringLiteral("MTINV.DB"));
        t.open();
        return t.recordCount();
    }
};

// ---------------------------------------------------------------- number texts

struct NumberCase {
    double value;
    NumberTextKind kind;
    // `precision` is the number of significant digits, `digits` the number of decimals shown.
    int precision, digits;
    const char *text;
};

class NumberTexts : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTexts, Format)
{
    const NumberCase &c = GetParam();
    EXPECT_EQ(FormatNumberText(c.value, c.kind, c.precision, c.digits), QLatin1String(c.text));
}

// The value is rounded to its significant digits before the decimals are laid out: 123.456 at
// precision 4 becomes 123.5 and prints as 123.50. When the whole part alone has more digits than
// the precision, the text changes to scientific form, so 12345 at precision 4 gives 1.235E+04.
// Negative currency goes in parentheses.
INSTANTIATE_TEST_SUITE_P(Practice, NumberTexts,
                         ::testing::Values(NumberCase{2.5, NumberTextKind::Fixed, 7, 2, "2.50"},
                                           NumberCase{1234.5, NumberTextKind::Fixed, 7, 2, "1234.50"},
                                           NumberCase{1234.5, NumberTextKind::Number, 7, 2, "1,234.50"},
                                           NumberCase{12, NumberTextKind::Number, 4, 0, "12"},
                                           NumberCase{123.456, NumberTextKind::Fixed, 4, 2, "123.50"},
                                           NumberCase{-5, NumberTextKind::Currency, 7, 2, "($5.00)"},
                                           NumberCase{50, NumberTextKind::Currency, 7, 2, "$50.00"},
                                           NumberCase{12345, NumberTextKind::Fixed, 4, 2, "1.235E+04"}));

// ---------------------------------------------------------------- activity log

TEST_F(PracticePrintItems, EmptyLogPrintsTitlesAndAZeroTotalAndMakesTheInvoiceRow)
{
    // Makes sure the row counted after printing comes from the print run and not from SetUp.
    ASSERT_EQ(invoiceRows(), 0);
    const QStringList out = print<TForm_ActLogPrint>(ptActivityLog);
    ASSERT_EQ(out.size(), 1);
    for (const char *text : {"Adjuster Activity / Time Sheet", "Description of Activity", "Reports",
                             "Adjuster Activity / Time Sheet Totals", "Grand Totals", "$0.00", "ACT-1/2.6", "page 1"})
        EXPECT_TRUE(out[0].contains(QLatin1String(text))) << text;
    EXPECT_FALSE(out[0].contains(QStringLiteral("Hours :")));
    EXPECT_EQ(invoiceRows(), 1);
    orv::db::Table t(claimDir, QStringLiteral("MTINV.DB"));
    t.open();
    // The row made by the run is already marked for time and expense.
    EXPECT_TRUE(t.fieldByName(QStringLiteral("TandE Boolean"))->asBoolean());
}

TEST_F(PracticePrintItems, ChargesAndTheirPricedTotals)
{
    // The rates come from the invoice row and the quantities from the activities. Hours are 2.5 +
    // 1 = 3.5 at $50, or $175; 40 miles at $0.50 make $20; 12 photos at $2 make $24. With tolls of
    // $3.25 and other charges of $10 the grand total is $232.25.
    setInvoice({{"Hourly", 50.0}, {"Mileage", 0.5}, {"Photo", 2.0}});
    addActivity(QDate(2024, 3, 6), QStringLiteral("Inspected the roof"),
                {{"Hours", 2.5}, {"Miles", 40.0}, {"Photos", 12.0}, {"Phone", 0.0}, {"Tolls", 3.25}});
    addActivity(QDate(2024, 3, 7), QStringLiteral("Wrote the estimate"), {{"Hours", 1.0}, {"Other", 10.0}});
    const QString out = print<TForm_ActLogPrint>(ptActivityLog).join('\n');
    for (const char *text : {"03/06/2024", "Inspected the roof", "2.50", "40.00", "12", "3.25", "Wrote the estimate",
                             "Hours", "3.50", "$50.00", "$175.00", "Miles", "$20.00", "Photographs", "$24.00",
                             "Tolls", "Other Charges", "$10.00", "Grand Totals", "$232.25"})
        EXPECT_TRUE(out.contains(QLatin1String(text))) << text;
    // The phone charge was entered as 0, and a charge that comes to nothing gets no line in the
    // totals.
    EXPECT_FALSE(out.contains(QStringLiteral("Phone Charges")));
}

TEST_F(PracticePrintItems, CommentsFollowTheOptionAndTheActivitysMark)
{
    addActivity(QDate(2024, 3, 6), QStringLiteral("Called the insured"),
                {{"Comments", QStringLiteral("marked comment")}, {"Print in Notes", true}});
    addActivity(QDate(2024, 3, 7), QStringLiteral("Site visit"),
                {{"Comments", QStringLiteral("unmarked comment")}, {"Print in Notes", false}});
    // Printed without `configure`, so this also checks that the comment option is on by default.
    const QString on = print<TForm_ActLogPrint>(ptActivityLog).join('\n');
    EXPECT_TRUE(on.contains(QStringLiteral("marked comment")));
    // "unmarked comment" contains "marked comment", so the check above means something only
    // together with this one.
    EXPECT_FALSE(on.contains(QStringLiteral("unmarked comment")));
    const QString off = print<TForm_ActLogPrint>(ptActivityLog, [](TForm_ActLogPrint &i) { i.CB_Print->setChecked(false); })
                            .join('\n');
    EXPECT_FALSE(off.contains(QStringLiteral("marked comment")));
    EXPECT_TRUE(off.contains(QStringLiteral("Called the insured")));
}

TEST_F(PracticePrintItems, TwoColumnsHaveNoChargesOrTotals)
{
    addActivity(QDate(2024, 3, 6), QStringLiteral("Inspected"), {{"Hours", 2.5}});
    // The hours are stored all the same; the option removes both the charge columns and the totals
    // box from the page.
    const QString out =
        print<TForm_ActLogPrint>(ptActivityLog, [](TForm_ActLogPrint &i) { i.CB_2Col->setChecked(true); }).join('\n');
    EXPECT_TRUE(out.contains(QStringLiteral("Inspected")));
    EXPECT_FALSE(out.contains(QStringLiteral("2.50")));
    EXPECT_FALSE(out.contains(QStringLiteral("Hours")));
    EXPECT_FALSE(out.contains(QStringLiteral("Grand Totals")));
}

// A description longer than a page used to lose its lines past the page; now it goes on
// over the next pages with its date on each, every line printed once.
TEST_F(PracticePrintItems, ADescriptionLongerThanAPageGoesOnOverTheNextPages)
{
    QStringList lines;
    for (int i = 1; i <= 130; ++i)
        lines << QStringLiteral("Note line %1").arg(i);
    // A short entry before the long one makes the long one start partway down the page, and one
    // after it shows that printing carries on normally.
    addActivity(QDate(2024, 3, 6), QStringLiteral("Short first"));
    addActivity(QDate(2024, 3, 8), lines.join('\n'), {{"Hours", 1.0}});
    addActivity(QDate(2024, 3, 9), QStringLiteral("After the long one"));
    const QStringList out = print<TForm_ActLogPrint>(ptActivityLog);
    ASSERT_GE(out.size(), 3);
    const QString all = out.join('\n');
    int from = -1;
    for (int i = 1; i <= 130; ++i) {
        const QRegularExpression line(QStringLiteral("Note line %1(?!\\d)").arg(i));
        EXPECT_EQ(all.count(line), 1) << i;
        const int at = int(all.indexOf(line));
        // Each line has to be found after the one before it, which proves the order across page
        // breaks; `from` starts at -1 so that a match at position 0 would pass too.
        EXPECT_GT(at, from) << i;
        from = at;
    }
    EXPECT_TRUE(all.contains(QStringLiteral("After the long one")));
    // Every page that carries part of it carries its date; each page has its titles.
    for (int p = 0; p < out.size(); ++p) {
        EXPECT_TRUE(out[p].contains(QStringLiteral("Adjuster Activity / Time Sheet"))) << p;
        EXPECT_TRUE(out[p].contains(QStringLiteral("page %1").arg(p + 1))) << p;
        if (out[p].contains(QStringLiteral("Note line"))) {
            EXPECT_TRUE(out[p].contains(QStringLiteral("03/08/2024"))) << p;
        }
    }
    EXPECT_TRUE(out.last().contains(QStringLiteral("Grand Totals")));
}

// The totals box needs 2.1 inches above the bottom margin; a log that ends lower sends it
// to a page of its own.
TEST_F(PracticePrintItems, TotalsThatDoNotFitGoToTheNextPage)
{
    // Chosen so that all 21 visits still fit on the first page but leave too little room for the
    // box. A change in row height or margins may call for another count.
    for (int i = 0; i < 21; ++i)
        addActivity(QDate(2024, 3, 1).addDays(i), QStringLiteral("Visit %1").arg(i + 1), {{"Hours", 1.0}});
    const QStringList out = print<TForm_ActLogPrint>(ptActivityLog);
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out[0].contains(QStringLiteral("Visit 21")));
    EXPECT_TRUE(out[0].contains(QStringLiteral("Total On Next Page")));
    EXPECT_FALSE(out[0].contains(QStringLiteral("Grand Totals")));
    EXPECT_TRUE(out[1].contains(QStringLiteral("Grand Totals")));
    EXPECT_TRUE(out[1].contains(QStringLiteral("page 2")));
    EXPECT_FALSE(out[1].contains(QStringLiteral("Visit")));
}

TEST_F(PracticePrintItems, OptionsRoundTripAndAMissingKeyIsOff)
{
    TForm_ActLogPrint item;
    item.CB_Print->setChecked(false);
    item.CB_2Col->setChecked(true);
    // The row serves just to provide a field to write the options into; it is cancelled at the end
    // and never posted.
    orv::db::Table t(root, QStringLiteral("Queue.db"));
    t.open();
    t.append();
    orv::db::Field &field = *t.fieldByName(QStringLiteral("MTFile"));
    item.SaveOptions(field);
    EXPECT_TRUE(field.asBytes().contains("[ORVPrint]"));
    EXPECT_TRUE(field.asBytes().contains("CB_2Col=TRUE"));
    TForm_ActLogPrint loaded;
    loaded.LoadOptions(field);
    EXPECT_FALSE(loaded.CB_Print->isChecked());
    EXPECT_TRUE(loaded.CB_2Col->isChecked());
    // `loaded` still has CB_2Col checked from the first load. That it goes off shows that loading
    // sets the box from the text instead of leaving it as it was.
    field.setAsBytes("[ORVPrint]\r\nCB_2Col=true\r\n");
    loaded.LoadOptions(field);
    EXPECT_FALSE(loaded.CB_Print->isChecked()); // missing
    EXPECT_FALSE(loaded.CB_2Col->isChecked());  // only exactly "TRUE"
    t.cancel();
}

TEST_F(PracticePrintItems, ContractorTitles)
{
    // Set before printing, because the item is created inside `print`.
    TestEdition = Edition::Contractor;
    const QString out = print<TForm_ActLogPrint>(ptActivityLog).join('\n');
    EXPECT_TRUE(out.contains(QStringLiteral("Technician Activity / Time Sheet Totals")));
    EXPECT_FALSE(out.contains(QStringLiteral("Adjuster Activity")));
}

// ---------------------------------------------------------------- invoice

TEST_F(PracticePrintItems, InvoiceWithoutARowPrintsItsFrame)
{
    const QStringList out = print<TForm_InvoicePrint>(ptInvoice);
    ASSERT_EQ(out.size(), 1);
    for (const char *text : {"SERVICE INVOICE", "DATE", "OUR FILE NUMBER", "FROM:", "TO:", "INSURED",
                             "POLICY NUMBER", "CLAIM NUMBER", "TYPE OF LOSS", "DATE OF LOSS", "ADJUSTER",
                             "DATE RECEIVED", "DATE CLOSED", "CLAIM AMOUNT", "ITEM", "DESCRIPTION", "AMOUNT",
                             "Total Amount Due", "INV-1/2.6", "Invoice", "F-1"})
        EXPECT_TRUE(out[0].contains(QLatin1String(text))) << text;
    EXPECT_FALSE(out[0].contains(QStringLiteral("Services:")));
    // With no amounts entered even the total stays blank, not $0.00 as in the activity log.
    EXPECT_FALSE(out[0].contains(QStringLiteral("$")));
    EXPECT_EQ(invoiceRows(), 1);
}

TEST_F(PracticePrintItems, TimeAndExpenseWithNet)
{
    // Gross is 10 hours at $50 = $500 plus $30 tolls, $530 in all. Net takes 20% commission on the
    // services, $100, and 10% of the expenses, $3, so $103 is due to the adjuster.
    setInvoice({{"TandE Boolean", true}, {"Total Hours", 10.0}, {"Hourly", 50.0}, {"Commision", 20.0},
                {"Expense", 10.0}, {"Total Tolls", 30.0}, {"Time and Expense Cost", 530.0},
                {"Include in Notes", false}});
    // CB1 turns on the net column; the fee schedule test leaves it off and expects no "NET".
    const QString out =
        print<TForm_InvoicePrint>(ptInvoice, [](TForm_InvoicePrint &i) { i.CB1->setChecked(true); }).join('\n');
    for (const char *text : {"Services:", "10 Hours @ $50.00", "$500.00", "$100.00", "Tolls:", "$30.00", "$3.00",
                             "GROSS", "NET", "Commission:", "20%", "Expense:", "10%",
                             "Total Amount Due / Amount Due Adjuster", "$530.00", "$103.00"})
        EXPECT_TRUE(out.contains(QLatin1String(text))) << text;
    // The labels keep their four blanks, which set them off from the column line.
    const QString dump = orv::report::textDump(pages);
    for (const char *label : {"Services:    ", "Tolls:    ", "Commission:    ", "Expense:    "})
        EXPECT_TRUE(dump.contains(QLatin1String(label))) << label;
    EXPECT_FALSE(out.contains(QStringLiteral("Photographs:")));
}

TEST_F(PracticePrintItems, FeeScheduleWithoutNetAndMiscellaneousLines)
{
    // The two miscellaneous lines are each half filled: the first has a description and a zero
    // amount, the second $50 and no description. Either half is enough for a line to print, hence
    // the count of 2 below. The schedule's $750 and the $50 make up the $800 total.
    setInvoice({{"TandE Boolean", false}, {"Schedule Sub Total", 750.0}, {"Schedule Name", QStringLiteral("Tier 2")},
                {"Schedule Cost", 800.0}, {"Misc Desc1", QStringLiteral("Courier")}, {"Misc1", 0.0},
                {"Misc2", 50.0}, {"Comment", QStringLiteral("Thank you\r\n2\r\n3\r\n4\r\nline five\r\nline six")},
                {"Include in Notes", true},
                {"Claim Amount", 12000.0}});
    const QString out = print<TForm_InvoicePrint>(ptInvoice).join('\n');
    for (const char *text : {"Fee Based on Tier 2", "$750.00", "Misc:    ", "Courier", "$50.00", "$800.00",
                             "Thank you", "$12,000.00"})
        EXPECT_TRUE(out.contains(QLatin1String(text))) << text;
    EXPECT_FALSE(out.contains(QStringLiteral("NET")));
    EXPECT_EQ(out.count(QStringLiteral("Misc:")), 2);
    // The comment box holds five lines.
    EXPECT_TRUE(out.contains(QStringLiteral("line five")));
    EXPECT_FALSE(out.contains(QStringLiteral("line six")));
}

TEST_F(PracticePrintItems, PartiesByRoleAndOwner)
{
    // The invoice names its parties by role. "Adjusting Company" leads to the phone book entry
    // with the AdjCompany role, while "Owner" leads to the primary insured in the claim folder's
    // own Claims.db.
    setPhoneBookRole("AdjCompany", {{"Company", QStringLiteral("Claims Co")},
                                    {"Address 2", QStringLiteral("1 Main St")},
                                    {"City 2", QStringLiteral("Springfield")},
                                    {"State 2", QStringLiteral("IL")},
                                    {"Zip 2", QStringLiteral("62701")},
                                    {"FTID", QStringLiteral("12-3456789")}});
    setPhoneBookRole("Adjuster", {{"First Name", QStringLiteral("Ann")}, {"Last Name", QStringLiteral("Adams")}});
    orv::db::Table own(claimDir, QStringLiteral("Claims.db"));
    own.open();
    // No state or zip is given, so the city line has just "Dover" to print. The owner prints first
    // name first, whereas the adjuster prints as "Adams, Ann".
    setRow(&own, {{"Primary Ins First Name", QStringLiteral("Pat")}, {"Primary Ins Last Name", QStringLiteral("Owner")},
                  {"Primary Ins Street", QStringLiteral("9 Elm Rd")}, {"Primary Ins City", QStringLiteral("Dover")}});
    setInvoice({{"From", QStringLiteral("Adjusting Company")}, {"To", QStringLiteral("Owner")}});
    const QString out = print<TForm_InvoicePrint>(ptInvoice).join('\n');
    for (const char *text : {"Claims Co", "1 Main St", "Springfield, IL 62701", "Fed. Tax ID : 12-3456789",
                             "Pat Owner", "9 Elm Rd", "Dover", "Adams, Ann"})
        EXPECT_TRUE(out.contains(QLatin1String(text))) << text;
}

TEST_F(PracticePrintItems, ShadingOffAndContractorLabels)
{
    // Counts fill commands in the latest `pages` each time it is called, so it has to follow the
    // print it is meant for.
    auto fills = [this] { return orv::report::textDump(pages).count(QRegularExpression(QStringLiteral("\\bfill "))); };
    print<TForm_InvoicePrint>(ptInvoice);
    EXPECT_GT(fills(), 0);
    // CB2 works in reverse: checking it takes the shading away.
    print<TForm_InvoicePrint>(ptInvoice, [](TForm_InvoicePrint &i) { i.CB2->setChecked(true); });
    EXPECT_EQ(fills(), 0);

    TestEdition = Edition::Contractor;
    const QString out = print<TForm_InvoicePrint>(ptInvoice).join('\n');
    for (const char *text : {"TOLK OFFICE", "CLIENT NAME", "FILE NUMBER", "CASE NUMBER", "BANKRUPTCY",
                             "VERIFICATION DATE", "TECHNICIAN", "OFFICE USE ONLY", "TOTAL ASSETS"})
        EXPECT_TRUE(out.contains(QLatin1String(text))) << text;
    // "FILE NUMBER" is also part of the adjuster edition's "OUR FILE NUMBER", so this check is
    // what shows that the label has changed.
    EXPECT_FALSE(out.contains(QStringLiteral("OUR FILE NUMBER")));
}

} // namespace
