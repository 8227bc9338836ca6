/*
 * Prints the notebook and loss control items for a small claim and checks the text of the
 * resulting pages. Each test fills rows of the claim folder or the current claim, then printItem
 * creates the item by its type, runs it through the print list onto a canvas and returns one
 * string per page. The last test takes the other route, through the report system into a print
 * file. Item classes, product hooks, command services and the edition are global state, so the
 * fixture sets them up for a test and puts them back after it.
 */
#include "claims/ClaimPrintItems.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/tests/TestEdition.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "foundation/ProductHooks.h"
#include "platform/core/Errors.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "printing/PrintListRun.h"

#include <QRegularExpression>

namespace {

using orv::report::ReportCanvas;

class ClaimPrintItemsTest : public ClaimFolderFixture {
public:
    void SetUp() override
    {
        // The base goes first because it creates claimDir, which the copies below need, and makes
        // the claim current.
        ClaimFolderFixture::SetUp();
        // The base copies only the claims table; these add empty notebook, phone book and coverage
        // tables for the tests to fill.
        for (const char *mask : {"books.*", "localpb.*", "coverage.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        // The version hook's "2.6" is what the tests look for at the end of the form names, as in
        // "NBK-1/2.6".
        SetProductHooks({nullptr, nullptr, [] { return QStringLiteral("ORVANE Adjuster"); },
                         [] { return QStringLiteral("2.6"); }});
        // CreatePrintItem finds an item's class by its type, so this must come before the first
        // printItem call.
        RegisterClaimPrintItems();
    }
    void TearDown() override
    {
        UnregisterPrintItemClass(ptNoteBook);
        UnregisterPrintItemClass(ptLossControl);
        SetClaimCommandServices({});
        SetProductHooks({});
        // The contractor test changes this global; left as it was, it would change which sheet
        // later tests print.
        TestEdition = Edition::Adjuster;
        // Last, because it closes the tables and clears the current claim that the items print
        // from.
        ClaimFolderFixture::TearDown();
    }

    // Prints the item of `type` for `recordId` alone; the pages' texts.
    QStringList printItem(int type, int recordId)
    {
        TSourceIdent ident{type, recordId};
        std::unique_ptr<TForm_ORVPrint> item = CreatePrintItem(&ident);
        EXPECT_NE(item, nullptr);
        ReportCanvas report;
        // The list gets a plain pointer and `item` keeps ownership, so it has to live until the
        // run is over. The callback is what executes the report once the list has set it up.
        RunPrintList({item.get()}, report, [&report] { report.execute(); });
        const orv::report::PageStore pages = report.takePageStore();
        QStringList out;
        // Page numbers start at 1, so each pass asks for the one-page range "1", "2" and so on.
        for (int i = 1; i <= pages.pageCount(); ++i)
            out << orv::report::pagesAsText(pages, orv::report::PageRange(QString::number(i)));
        return out;
    }

    // Fills the three roles the loss control sheet looks up. A role without a row stops the print,
    // so tests of that sheet call this first.
    void addPhoneBook()
    {
        // Phone 3 is the number the sheet prints as a fax, here for the client.
        setPhoneBookRole("Carrier", {{"Company", QStringLiteral("Acme Mutual")}, {"Phone 3", QStringLiteral("(555) 100-0003")}});
        // Phone 1 holds an input mask with no digits, which must count as empty and not be printed
        // as it stands.
        setPhoneBookRole("Agent", {{"First Name", QStringLiteral("Ann")}, {"Last Name", QStringLiteral("Agent")},
                                   {"Phone 1", QStringLiteral("(   )   -")}, {"Phone 3", QStringLiteral("(555) 200-0003")}});
        setPhoneBookRole("Adjuster", {{"Phone 1", QStringLiteral("(555) 300-0001")}});
    }

    // The deductible type decides what the sheet shows: 1 prints the amount, 2 the percentage, and
    // 3 says it is included in the coverage given by `parent`. The percentage is 2.0 in every row,
    // whatever the type.
    void addCoverage(int id, const QString &description, double limit, int deductibleType, double amount = 0,
                     int parent = 0)
    {
        appendRow(claimDir, QStringLiteral("Coverage.db"),
                  {{"Description", description}, {"LimitAmount", limit},
                   {"DeductibleType", deductibleType}, {"DeductibleAmount", amount}, {"DeductiblePercent", 2.0},
                   {"DeductibleParent", parent}});
    }
};

// ---- notebook ----

TEST_F(ClaimPrintItemsTest, LongNotebookRepeatsItsHeaderOnEveryPage)
{
    QStringList lines;
    // Enough lines to run over one page, so that the repeated header and the page break can be
    // checked.
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Observation line %1").arg(i);
    appendRow(claimDir, QStringLiteral("Books.db"),
              {{"UniqueTransaction", 1001}, {"Description", QStringLiteral("Site visit")}, {"BookData", lines.join('\n')}});
    const QStringList pages = printItem(ptNoteBook, 1001);
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("CLAIM NOTEBOOK"))) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Site visit"))) << i;
        // Page numbers are printed from 1 while the list counts from 0.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page: %1").arg(i + 1))) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("NBK-1/2.6"))) << i;
    }
    const QString all = pages.join('\n');
    // Every line once, in order.
    int from = 0;
    for (int i = 1; i <= 120; ++i) {
        const QRegularExpression line(QStringLiteral("Observation line %1(?!\\d)").arg(i));
        EXPECT_EQ(all.count(line), 1) << i << all.toStdString();
        const int at = int(all.indexOf(line));
        EXPECT_GT(at, from) << i;
        from = at;
    }
}

TEST_F(ClaimPrintItemsTest, EmptyNotebookPrintsItsTitleAndAMissingOneNothing)
{
    // This row has no BookData at all, so the title must still print when the text is null.
    appendRow(claimDir, QStringLiteral("Books.db"), {{"UniqueTransaction", 1001}, {"Description", QStringLiteral("Blank")}});
    // A second notebook that is never asked for; its texts would show up if the item printed the
    // wrong row.
    appendRow(claimDir, QStringLiteral("Books.db"),
              {{"UniqueTransaction", 1002}, {"Description", QStringLiteral("Other")}, {"BookData", QStringLiteral("secret")}});
    const QStringList empty = printItem(ptNoteBook, 1001);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty[0].contains(QStringLiteral("CLAIM NOTEBOOK")));
    EXPECT_TRUE(empty[0].contains(QStringLiteral("Blank")));

    // No row has 1009. Joining the pages makes the checks hold whether the run gives no page or a
    // blank one.
    const QString missing = printItem(ptNoteBook, 1009).join('\n');
    EXPECT_FALSE(missing.contains(QStringLiteral("CLAIM NOTEBOOK")));
    EXPECT_FALSE(missing.contains(QStringLiteral("secret")));
    EXPECT_FALSE(missing.contains(QStringLiteral("Other")));
}

// ---- loss control sheet ----

TEST_F(ClaimPrintItemsTest, LossControlSheetRowsCoveragesAndRules)
{
    addPhoneBook();
    // The loss and mailing addresses are the same, to test that the second is left out. Both
    // streets have two lines, and CarrierPhone is a mask without digits.
    setRow(claims.get(), {{"AdjCompany", QStringLiteral("Quick Adjusters")},
                          {"Carrier", QStringLiteral("Acme Mutual")},
                          {"CarrierPhone", QStringLiteral("(   )   -")},
                          {"LStreet", QStringLiteral("12 Elm St\nUnit 4")},
                          {"LCity", QStringLiteral("Springfield")},
                          {"LState", QStringLiteral("IL")},
                          {"LZip", QStringLiteral("62701")},
                          {"Primary Ins Street", QStringLiteral("12 Elm St\nUnit 4")},
                          {"Primary Ins City", QStringLiteral("Springfield")},
                          {"Primary Ins State", QStringLiteral("IL")},
                          {"Primary Ins Zip", QStringLiteral("62701")},
                          {"Primary Ins Last Name", QStringLiteral("Doe")},
                          {"Primary Ins First Name", QStringLiteral("John")},
                          {"Primary Ins Work Phone", QStringLiteral("(555) 400-0001")},
                          {"Primary Ins Work Ext", QStringLiteral("12")},
                          {"Mortgagee1", QStringLiteral("First Bank")}});
    // The first four coverages take the four deductible types in turn, and the other four go past
    // the limit of six that the sheet prints.
    addCoverage(1, QStringLiteral("Dwelling"), 250000, 1, 500);
    // Type 3 with parent 1 makes the sheet name the first coverage, Dwelling, as the one this is
    // included in.
    addCoverage(2, QStringLiteral("Other Structures"), 25000, 3, 0, 1);
    addCoverage(3, QStringLiteral("Contents"), 100000, 2);
    addCoverage(4, QStringLiteral("Loss of Use"), 50000, 0);
    addCoverage(5, QStringLiteral("Cov Five"), 1, 0);
    addCoverage(6, QStringLiteral("Cov Six"), 1, 0);
    addCoverage(7, QStringLiteral("Cov Seven"), 1, 0);
    addCoverage(8, QStringLiteral("Cov Eight"), 1, 0);

    // The sheet is about the current claim and not about a single record, so no record id is
    // given.
    const QStringList pages = printItem(ptLossControl, -1);
    ASSERT_EQ(pages.size(), 1) << pages.join("\n====\n").toStdString();
    const QString sheet = pages[0];
    // Some texts are put together from several fields: "Doe, John" from last and first name, and
    // "(555) 400-0001 Ext: 12" from the work phone and its extension.
    for (const char *text : {"Quick Adjusters", "Adjuster Assignment", "Loss Control Sheet", "Our File #:", "F-1",
                             "Client:", "Acme Mutual", "Agent:", "Ann Agent", "Client Fax:", "(555) 100-0003",
                             "Agent Fax:", "(555) 200-0003", "Adjuster Phone:", "(555) 300-0001", "Insured:",
                             "Doe, John", "12 Elm St", "Unit 4", "Business Phone", "(555) 400-0001 Ext: 12",
                             "Dwelling", "$250,000.00", "Deductible:", "$500.00", "Incl. In Coverage", "Deductible %:",
                             "Cov Six", "Mortgagee 1:", "First Bank", "Date Contacted:", "___________________",
                             "Adjuster Notes:", "Loss Control-1/2.6"})
        EXPECT_TRUE(sheet.contains(QLatin1String(text))) << text << "\n" << sheet.toStdString();
    // The first six coverages only.
    EXPECT_FALSE(sheet.contains(QStringLiteral("Cov Seven")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("Cov Eight")));
    // An empty phone prints as nothing.
    EXPECT_FALSE(sheet.contains(QStringLiteral("(   )")));
    // The mailing address equals the loss address: printed once.
    EXPECT_EQ(sheet.count(QStringLiteral("Unit 4")), 1);
    EXPECT_EQ(sheet.count(QStringLiteral("Springfield")), 1);
    // The included coverage names the one it is part of: "Dwelling" twice.
    EXPECT_EQ(sheet.count(QStringLiteral("Dwelling")), 2);
    // Ruled lines fill the page to its last line.
    const QString rule(60, QLatin1Char('_'));
    EXPECT_GE(sheet.count(rule), 5);
    const QStringList lines = sheet.split(QLatin1Char('\n'));
    // With a regular expression, indexOf matches the whole string, so the pattern needs ".*" on
    // both sides to find a footer with other text on its line.
    const int footer = int(lines.indexOf(QRegularExpression(QStringLiteral(".*Loss Control-1/.*"))));
    int lastRule = -1;
    // No early exit: the last match is wanted, the lowest rule on the page.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(rule))
            lastRule = i;
    EXPECT_GT(lastRule, 0);
    EXPECT_LE(footer - lastRule, 4) << sheet.toStdString();
}

TEST_F(ClaimPrintItemsTest, ADifferentMailingAddressIsPrintedAndAMissingRoleStopsThePrint)
{
    addPhoneBook();
    // Street and city both differ from the loss address, so the mailing address has to be printed
    // as well.
    setRow(claims.get(), {{"LStreet", QStringLiteral("12 Elm St")}, {"LCity", QStringLiteral("Springfield")},
                          {"Primary Ins Street", QStringLiteral("PO Box 9")}, {"Primary Ins City", QStringLiteral("Chicago")}});
    const QString sheet = printItem(ptLossControl, -1).join('\n');
    EXPECT_TRUE(sheet.contains(QStringLiteral("PO Box 9")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("Chicago")));

    {
        orv::db::Table pb(claimDir, QStringLiteral("LocalPB.db"));
        pb.open();
        // Deletes until locate finds nothing, so no adjuster row is left however many there were.
        while (pb.locate(QStringLiteral("Adjuster"), {true}))
            pb.deleteRecord();
    }
    try {
        printItem(ptLossControl, -1);
        // Reached only when nothing was thrown; the message check in the handler would otherwise
        // be skipped in silence.
        ADD_FAILURE() << "printed without the adjuster's row";
    } catch (const orv::Exception &e) {
        EXPECT_EQ(e.message(), "Invalid Phone Book Field - Adjuster");
    }
}

TEST_F(ClaimPrintItemsTest, ContractorItemPrintsTheEstimateAssignmentSheet)
{
    // The item type stays the same for both editions; this setting, made before the item is
    // created, picks the sheet.
    TestEdition = Edition::Contractor;
    addPhoneBook();
    // No index is passed, so the first row with this role is used, or a new one is added.
    setPhoneBookRole("MT Bool", {{"First Name", QStringLiteral("Eve")}, {"Last Name", QStringLiteral("Estimator")}});
    setPhoneBookRole("AdjCompany", {{"Company", QStringLiteral("Quick")}});
    setRow(claims.get(), {{"Contractor", QStringLiteral("Best Builders")}});
    const QString sheet = printItem(ptLossControl, -1).join('\n');
    for (const char *text : {"Best Builders", "ESTIMATE ASSIGNMENT SHEET", "CONTACT/CLIENT INFORMATION",
                             "MORTGAGE INFORMATION", "INSURANCE INFORMATION", "COMMENTS", "Eve Estimator",
                             "Estimate Assignment-1/2.6", "____________________"})
        EXPECT_TRUE(sheet.contains(QLatin1String(text))) << text << "\n" << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QStringLiteral("Loss Control Sheet")));
}

TEST_F(ClaimPrintItemsTest, StandAloneSheetPrintsUnderTheClaimsJobName)
{
    addPhoneBook();
    TDBReportSystem system;
    // The job name comes from the current claim's number, "F-1", so the claim must be current
    // before the report is prepared.
    TForm_PrtLCS::PrepareReport(system);
    EXPECT_EQ(system.DefaultName, "F-1 -  LCS");
    const QString file = dir.file(QStringLiteral("lcs.KVP"));
    // Takes the place of the setup dialog: it sends the output to a file and returns true to go on
    // with the print. The path is captured by value, so the callback holds its own copy.
    system.setupDialog = [file](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = file;
        return true;
    };
    system.ExecuteForUser(QStringLiteral("ADJ"), 1);
    // Reads the finished file back, which checks that the pages survive being stored as well as
    // being drawn.
    const QString text = orv::report::pagesAsText(orv::report::loadPrintFile(file));
    EXPECT_TRUE(text.contains(QStringLiteral("Loss Control Sheet")));
    EXPECT_TRUE(text.contains(QStringLiteral("Loss Control-1/2.6")));

    // TearDown empties the command services after each test, so this entry has to be filled again
    // for every test.
    EXPECT_TRUE(bool(GetClaimCommandServices().printLossControlSheet));
    EXPECT_EQ(PrintItemClassName(ptNoteBook), "TForm_NoteBookPrint");
    EXPECT_EQ(PrintItemClassName(ptLossControl), "TForm_LossControlPrint");
}

} // namespace
