// The print manager's flood audit and the prompt answers it reads from the flood forms.

#include "printing/FormAnswers.h"
#include "printing/GPrint.h"

#include "estimate/EstimatingEnvironment.h"
#include "foundation/tests/ClaimFixture.h"
#include "printing/tests/PhoneBookRows.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/report/PageStore.h"
#include "platform/report/ReportExport.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks that the names in a prompt's GET and GETMONEY calls are paired by position with the
// stored answers. The flood audit depends on this pairing to read the form's check boxes.
TEST(PromptAnswers, NamesOfGetCallsAndTheirStoredAnswers)
{
    // Answers end in a backslash, with a line break between them. The third row has two names but
    // one answer, so the second value is empty and the lists stay equally long; it also reads the
    // doubled quote in Don''t as one. A GET inside a quoted text, or at the end of TARGET, is no
    // call, and CURRENCY yields no name.
    const struct {
        const char *prompt, *answers, *names, *values;
    } cases[] = {
        {"GET('A') + GET('B')", "x\\\r\ny\\\r\n", "A|B", "x|y"},
        {"'Policy ' + GET('POLICY NUMBER') + ' dated ' + getmoney('AMOUNT')", "P-1\\\r\n12.50\\", "POLICY NUMBER|AMOUNT",
         "P-1|12.50"},
        {"GET ('SEASONAL RESIDENCE X') + GET('Don''t')", "X\\", "SEASONAL RESIDENCE X|Don't", "X|"},
        {"'GET(''quoted'')' + TARGET('Z')", "", "", ""},
        {"CURRENCY('Total')", "5\\", "", ""},
    };
    for (const auto &c : cases) {
        QStringList names, values;
        TInterpreter2::ListPromptAnswers(QString::fromUtf8(c.prompt), QString::fromUtf8(c.answers), names, values);
        EXPECT_EQ(names.join('|'), QString::fromUtf8(c.names)) << c.prompt;
        EXPECT_EQ(values.join('|'), QString::fromUtf8(c.values)) << c.prompt;
        EXPECT_EQ(names.size(), values.size());
    }
    // The forms interpreter's own lister takes over once installed.
    TInterpreter2::SetPromptAnswerLister([](const QString &, const QString &, QStringList &n, QStringList &v) {
        // Returns N whatever the prompt says, so getting N for a prompt that asks for A shows that
        // the installed lister was used.
        n = QStringList{"N"};
        v = QStringList{"V"};
    });
    QStringList names, values;
    TInterpreter2::ListPromptAnswers(QStringLiteral("GET('A')"), QString(), names, values);
    EXPECT_EQ(names, QStringList{"N"});
    // The lister is process-wide. Left installed, it would also answer for the later tests that
    // read real prompts.
    TInterpreter2::SetPromptAnswerLister(nullptr);
}

// Builds a flood claim row by row and audits it. building(), coverage() and form() write the
// tables, audit() runs the checks on a new print manager, and the tests read its flags and
// FloodAuditItems(). The estimate reaches the checks through the global EstimateTable, so the row
// to be audited must be current there.
class FloodAuditTest : public orv::test::OneClaimDataRoot {
protected:
    orv::ScopedMessageRecorder messages;
    TClaimPrintSource source;
    // Owns the table that EstimateTable points to; the global holds only a plain pointer.
    std::unique_ptr<orv::db::Table> estimates;

    void SetUp() override
    {
        makeClaim({"CLAIMS.DB"}, {"Estimate.db", "Coverage.db", "Form.db", "FormItem.db", "LOCALPB.DB"},
                  {{"UsersClaimName", "FL-1"}, {"TypeOfPolicy", "Flood - NFIP"}});
        orv::test::addHeaderPhoneBook(claimDir);
        source.ClaimFolder = claimDir;
        // Returns a copy of the member at each call. The lambda captures the fixture, so TearDown
        // must remove it.
        SetClaimPrintSourceProvider([this] { return source; });
    }
    void TearDown() override
    {
        // Cleared before the table is destroyed, so the global does not point at a dead object.
        EstimateTable = nullptr;
        estimates.reset();
        SetClaimPrintSourceProvider(nullptr);
        OneClaimDataRoot::TearDown();
    }
    // The building estimate, current in EstimateTable.
    void building(orv::test::RowValues values)
    {
        estimates = openClaimTable("Estimate.db");
        estimates->append();
        // Set before the caller's values, so a test may override the number or the type by naming
        // the field again.
        estimates->fieldByName("UniqueTransaction")->setValue(3);
        estimates->fieldByName("EstimateType")->setValue(2);
        for (const auto &[name, value] : values)
            estimates->fieldByName(name)->setValue(value);
        estimates->post();
        // Set after the post, with the new row still current. Tests that later edit through
        // `estimates` change the same row that the audit reads.
        EstimateTable = estimates.get();
    }
    // The limit counts only for an estimate whose ApplyCoverage is true and whose Coverage is 1,
    // as the tests set them.
    void coverage(double limit)
    {
        auto t = openClaimTable("Coverage.db");
        orv::test::addRow(*t, {{"Title", "Building"}, {"ActualLimit", limit}});
    }
    // Adds a form and its items, tied by Index to the form's id and numbered from 1. Each pair is
    // a prompt expression and its stored answers, in the format that ListPromptAnswers splits.
    void form(int id, const char *description, std::initializer_list<std::pair<const char *, const char *>> items = {})
    {
        auto t = openClaimTable("Form.db");
        orv::test::addRow(*t, {{"UniqueTransaction", id}, {"Description", description}});
        auto fi = openClaimTable("FormItem.db");
        int n = 1;
        for (const auto &[prompt, text] : items)
            orv::test::addRow(*fi, {{"Index", id}, {"ItemIndex", n++}, {"Prompt", prompt}, {"Text", text}});
    }
    std::unique_ptr<TForm_GPrint> audit()
    {
        // A new print manager for each audit, so no flag from an earlier run can carry over.
        auto f = std::unique_ptr<TForm_GPrint>(TForm_GPrint::CreateForClaim(nullptr));
        f->RunFloodChecks();
        return f;
    }
    static QStringList firstLines(const QStringList &items)
    {
        QStringList out;
        // An item's text can start with a line break; skipping empty parts gets to the first real
        // line. value(0) gives an empty string for an item without text, where an index would be
        // out of range.
        for (const QString &t : items)
            out << t.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).value(0);
        return out;
    }
};

TEST_F(FloodAuditTest, TheFiftyPercentRuleAndItsEdges)
{
    // Exactly half, 50,000 of 100,000, does not set the rule; one cent more does. A structure
    // value of 0.1 or less counts as none: 0.09 of 0.1 is 90 % yet gives false, while 0.1 of 0.11
    // gives true.
    const struct {
        double structure, estimate;
        bool rule;
    } cases[] = {{100000, 50000, false}, {100000, 50000.01, true}, {0.1, 0.09, false}, {0.11, 0.1, true}, {0, 10, false}};
    for (const auto &c : cases) {
        building({{"VRCV", c.structure}, {"VACV", c.structure}, {"RCV", c.estimate}});
        auto f = audit();
        EXPECT_EQ(f->FiftyPercentRule, c.rule) << c.structure << " " << c.estimate;
        EXPECT_DOUBLE_EQ(f->EstimateRCV, c.estimate);
        // Lets go of the global before the row is deleted, so that the next case starts with an
        // empty table and a new current row.
        EstimateTable = nullptr;
        estimates->first();
        estimates->deleteRecord();
    }
}

TEST_F(FloodAuditTest, EachItemAlone)
{
    // 1: half the structure's value and more.
    building({{"VRCV", 1000.0}, {"VACV", 1000.0}, {"RCV", 400.0}, {"O_RCV", 200.0}, {"ACV", 500.0}});
    // The estimate is the sum of RCV and O_RCV: 400 + 200 = 600, or 60 % of 1,000. The ACV of 500
    // stays under the structure's 1,000, so no other item appears.
    EXPECT_EQ(firstLines(audit()->FloodAuditItems()),
              QStringList{"The total building estimate amount ($600.00) is 50% or greater than the total replacement "
                          "cost ($1,000.00) of this structure."});

    // 4: the ACV over the structure's ACV, nothing else.
    estimates->edit();
    // Now 100 + 0 is only 10 % of the structure's 1,000, which drops the first item, while the ACV
    // of 60 exceeds the 50 set below.
    estimates->fieldByName("RCV")->setValue(100.0);
    estimates->fieldByName("O_RCV")->setValue(0.0);
    estimates->fieldByName("VACV")->setValue(50.0);
    estimates->fieldByName("ACV")->setValue(60.0);
    estimates->post();
    EXPECT_EQ(firstLines(audit()->FloodAuditItems()),
              QStringList{"The total ACV building estimate amount $60.00 is greater than the total ACV value of the "
                          "structure $50.00."});

    // 5: the RCV over the structure's only when replacement cost applies and qualifies.
    estimates->edit();
    estimates->fieldByName("VRCV")->setValue(1000.0);
    estimates->fieldByName("RCV")->setValue(1500.0);
    estimates->fieldByName("ACV")->setValue(10.0);
    estimates->post();
    auto f = audit();
    // 1,500 is over 1,000, so the flag is set at once, but the item is held back until replacement
    // cost both applies and qualifies.
    EXPECT_TRUE(f->RCVOverValue);
    EXPECT_EQ(firstLines(f->FloodAuditItems()).size(), 1); // only the 50 % rule
    coverage(900);
    estimates->edit();
    estimates->fieldByName("ApplyCoverage")->setValue(true);
    estimates->fieldByName("Coverage")->setValue(1);
    estimates->fieldByName("RCCApplies")->setValue(true);
    estimates->fieldByName("Coinsurance")->setValue(80.0);
    estimates->post();
    f = audit();
    EXPECT_TRUE(f->RCApplies);
    EXPECT_TRUE(f->RCQualifies); // 900 >= 1000 * 80 %
    // The 50 % item is still there, since 1,500 is also more than half of 1,000, so the new item
    // is looked for at the end of the list.
    EXPECT_EQ(firstLines(f->FloodAuditItems()).last(),
              QStringLiteral("The total RCV building estimate amount $1,500.00 is greater than the total RCV value of the "
                             "structure $1,000.00."));
}

TEST_F(FloodAuditTest, ThePreliminaryReportsAnswersAndTheProofOfLoss)
{
    // Both amounts are 1 % of the structure's value, which keeps the items about amounts out of
    // this test.
    building({{"VRCV", 1000.0}, {"VACV", 1000.0}, {"RCV", 10.0}, {"ACV", 10.0}, {"ForceRCC", true},
              {"RCCApplies", true}, {"ApplyCoverage", true}, {"Coverage", 1}});
    coverage(10);
    // The second answer of the first item, x, belongs to the seasonal box. The lone backslash of
    // the second item is an empty answer, so General Property counts as not checked.
    form(4, "NFIP Preliminary Report",
         {{"GET('Name') + GET('SEASONAL RESIDENCE X')", "Ann\\\r\nx\\\r\n"},
          {"GET('GEN PROP FORM X')", "\\"}});
    auto f = audit();
    EXPECT_TRUE(f->Seasonal);
    EXPECT_FALSE(f->GeneralProperty);
    EXPECT_FALSE(f->CoverageDiscrepancy); // no proof of loss yet
    // The seasonal answer alone is no issue; it becomes one when a proof of loss joins the claim.
    EXPECT_TRUE(f->FloodAuditItems().isEmpty());

    // The preliminary report and the estimate are unchanged, so the two new items come from adding
    // this form.
    form(5, "NFIP RC Proof of Loss");
    f = audit();
    EXPECT_TRUE(f->CoverageDiscrepancy);
    EXPECT_TRUE(f->RCQualifies); // forced
    EXPECT_TRUE(f->RCAdvisory);
    const QStringList items = f->FloodAuditItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].contains("the Occupancy Field has the \"Seasonal\" option checked."));
    EXPECT_FALSE(items[0].contains("General Property"));
    EXPECT_TRUE(items[1].startsWith("\r\nYou have a NFIP RC Proof of Loss"));
}

TEST_F(FloodAuditTest, NoIssueSaysSoAndAnIssuePrintsTheReport)
{
    building({{"VRCV", 1000.0}, {"VACV", 1000.0}, {"RCV", 100.0}, {"ACV", 100.0}});
    // Created without audit(), because the button has to run the checks itself.
    auto f = std::unique_ptr<TForm_GPrint>(TForm_GPrint::CreateForClaim(nullptr));
    f->Btn_Flood->click();
    EXPECT_EQ(messages->texts(), QStringList{"No Flood Audit item issues found at this time"});

    estimates->edit();
    // The ACV of 100 now exceeds 50. The RCV of 100 stays under the structure's 1,000, so the
    // report must not hold the RCV item.
    estimates->fieldByName("VACV")->setValue(50.0);
    estimates->post();
    std::shared_ptr<const orv::report::PageStore> pages;
    // Takes the place of the setup dialog: it chooses the preview, and returning true lets the
    // report go on without anyone at the screen.
    f->ReportSystem1->setupDialog = [](TDBReportSystem &s) {
        s.OutputDest = TReportDest::Preview;
        return true;
    };
    // Receives the finished pages in place of a preview window. The shared pointer keeps them
    // alive after the report call has returned.
    f->ReportSystem1->showPreview = [&pages](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> p) {
        pages = std::move(p);
    };
    messages->clear();
    f->FloodChecksClick();
    ASSERT_TRUE(pages);
    const QString text = orv::report::pagesAsText(*pages);
    EXPECT_TRUE(text.contains("Flood Claim Electronic Audit"));
    EXPECT_TRUE(text.contains("Item"));
    EXPECT_TRUE(text.contains("Description"));
    EXPECT_TRUE(text.contains("Flood Estimate Audit-1/")) << text.toStdString();
    EXPECT_TRUE(text.contains("Page: 1"));
    // The item's text starts with a line break: its number stands on the line above.
    const QStringList lines = text.split('\n');
    int at = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains("The total ACV building estimate amount $100.00"))
            at = i;
    // Must be above 0 and not just found, since the line before it is read next.
    ASSERT_GT(at, 0);
    EXPECT_EQ(lines[at - 1].simplified(), QStringLiteral("1"));
    EXPECT_FALSE(text.contains("The total RCV"));
    // The report's handlers are put back.
    EXPECT_FALSE(f->ReportSystem1->Report.onPrint);
    EXPECT_FALSE(f->ReportSystem1->Report.onPrintFooter);
}

} // namespace
