/*
 * Checks what a form of the claim prints, from the print item alone up to a PDF written by the
 * print manager. Each test starts from a posted "PROOF OF LOSS" form. It may change stored answers
 * or the lock, makes a print item through the registered print class, and compares the printed
 * text with the claim's values or the stored ones. The print item class and the claim print source
 * are registered outside the fixture, so set-up and tear-down must stay paired.
 */
#include "forms/Form02.h"
#include "forms/FormsPrint.h"
#include "forms/Formfrm1.h"
#include "forms/SelectFormDlg.h"
#include "forms/tests/ClaimFormFixture.h"
#include "forms/tests/PrintToPdf.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "platform/testsupport/InstalledTools.h"
#include "printing/GPrint.h"
#include "printing/PrintListRun.h"

#include "appcore/ClaimCommandServices.h"
#include "platform/core/Errors.h"

#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>

namespace {

constexpr int kId = 301;

class FormsPrintTest : public ClaimFormFixture {
public:
    void SetUp() override
    {
        // The base set-up comes first because the claim folder and `forms` come from it. The form
        // is copied while its row is still in insert state, and the post writes the row so that
        // the print item's own tables can find it.
        ClaimFormFixture::SetUp();
        RegisterFormsPrintItem();
        newRow(kId);
        TSelectFormDlg dialog;
        ASSERT_EQ(dialog.CreateFormByName(forms.get(), kId, QStringLiteral("PROOF OF LOSS")), 1);
        forms->post();
    }
    void TearDown() override
    {
        // Both registrations outlive the fixture object. The provider set in the PDF test captures
        // `this`, so it has to be dropped before the fixture goes.
        UnregisterPrintItemClass(ptForms);
        SetClaimPrintSourceProvider(nullptr);
        ClaimFormFixture::TearDown();
    }

    // Ownership moves from the base pointer to the derived one: the cast is checked first, then
    // `made` lets go so that one owner is left to delete the item. The local `forms` is the print
    // item and hides the fixture's table of that name.
    std::unique_ptr<TForm_FormsPrint> item(int id = kId)
    {
        TSourceIdent ident{ptForms, id};
        std::unique_ptr<TForm_ORVPrint> made = CreatePrintItem(&ident);
        auto *forms = dynamic_cast<TForm_FormsPrint *>(made.get());
        EXPECT_NE(forms, nullptr);
        made.release();
        return std::unique_ptr<TForm_FormsPrint>(forms);
    }

    // The pages of a run over the items, as text.
    QString run(const std::vector<TForm_ORVPrint *> &items, orv::report::PageStore *keep = nullptr)
    {
        orv::report::ReportCanvas report;
        RunPrintList(items, report, [&] { report.execute(); });
        orv::report::PageStore pages = report.takePageStore();
        // The text is taken before the store is moved into `keep`, as a moved-from store can't be
        // read for its pages.
        const QString text = orv::report::pagesAsText(pages);
        if (keep)
            *keep = std::move(pages);
        return text;
    }

    // Goes through a table of its own and posts, so the change is stored before a print item opens
    // its tables. An `integer3` of 1 marks the text as an override that a refill keeps; with 0 the
    // text can be replaced.
    void setItem(const QString &name, const QString &text, qint32 integer3)
    {
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("Index;ItemName"), {kId, name}));
        t.edit();
        t.fieldByName(QStringLiteral("Text"))->setValue(text);
        t.fieldByName(QStringLiteral("Integer3"))->setValue(integer3);
        t.post();
    }
    void lockForm(bool locked)
    {
        // An edit works on the current row, so the cursor is put on this form first.
        ASSERT_TRUE(forms->findKey({kId}));
        forms->edit();
        forms->fieldByName(QStringLiteral("LockForm"))->setValue(locked);
        forms->post();
    }
};

TEST_F(FormsPrintTest, TheItemHasNoOptionsAndNoHeaderOrFooter)
{
    auto form = item();
    EXPECT_EQ(form->PrintType, ptForms);
    EXPECT_EQ(form->RecordID, kId);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("No Options for Form Printing"));
    EXPECT_EQ(PrintItemClassName(ptForms), QStringLiteral("TForm_FormsPrint"));
    orv::report::ReportCanvas report;
    // Header and footer are called inside a real report run, since they draw on its canvas; the
    // page must still hold no text.
    report.onPrint = [&](orv::report::ReportCanvas &r) {
        form->PrintHeader(r);
        form->PrintFooter(r);
    };
    report.execute();
    EXPECT_EQ(orv::report::pagesAsText(report.takePageStore()).trimmed(), QString());
}

TEST_F(FormsPrintTest, AnUnlockedFormIsRefilledKeepingOverrides)
{
    // The claim's own policy number is P-123. The flag of 1 makes USER-1 win over it, while the
    // name, address and money answers are filled from the claim.
    setItem(QStringLiteral("POLICY NUMBER"), QStringLiteral("USER-1\\\r\n"), 0x1);
    auto form = item();
    const QString text = run({form.get()});
    EXPECT_TRUE(text.contains(QStringLiteral("Ann Lee"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 River Rd, Unit 2, Dover, DE 19901")));
    EXPECT_TRUE(text.contains(QStringLiteral("USER-1")));
    EXPECT_FALSE(text.contains(QStringLiteral("P-123")));
    EXPECT_TRUE(text.contains(money(figuresOf(11).GrandREC))) << "recoverable depreciation";
    EXPECT_TRUE(text.contains(QStringLiteral("PROOF OF LOSS")));
    EXPECT_EQ(PrintFormVersion, 0);
}

TEST_F(FormsPrintTest, ALockedFormPrintsItsStoredAnswersUnchanged)
{
    // The flag is 0 here, so the lock alone keeps the stored name from being refilled as "Ann
    // Lee".
    setItem(QStringLiteral("INSURED NAME"), QStringLiteral("Stored Name\\\r\n"), 0);
    lockForm(true);
    const QStringList before = claimItems(kId);
    auto form = item();
    const QString text = run({form.get()});
    EXPECT_TRUE(text.contains(QStringLiteral("Stored Name")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ann Lee")));
    // Printing a locked form must not write back either: the item texts equal those read before
    // the run.
    EXPECT_EQ(claimItems(kId), before);
}

// A batch print goes on past an invalid money answer without a box: it prints as 0.
TEST_F(FormsPrintTest, AnInvalidMoneyAnswerStopsNoPrintRun)
{
    setItem(QStringLiteral("TOTAL RCV AMT."), QStringLiteral("lots\\\r\n"), 0);
    // The lock lets "lots" reach the printing step; an unlocked form would have the answer
    // refilled first.
    lockForm(true);
    auto form = item();
    // Drops messages from the preparation, so that what is recorded afterwards comes from the run.
    rec->clear();
    const QString text = run({form.get(), form.get()});
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("lots")));
}

TEST_F(FormsPrintTest, PrintingTwiceMakesAndFreesTheEngineEachTime)
{
    auto form = item();
    // The second round shows that EndPrint leaves nothing behind that stops another BeginPrint:
    // the engine, the current-form pointer and both tables are back to their idle state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form->BeginPrint();
        ASSERT_NE(form->Engine(), nullptr);
        EXPECT_EQ(orv::forms::CurrentFormProcessForm(), form->Engine());
        EXPECT_FALSE(form->ScrollBox1->isVisible());
        form->EndPrint();
        EXPECT_EQ(form->Engine(), nullptr);
        EXPECT_EQ(orv::forms::CurrentFormProcessForm(), nullptr);
        EXPECT_FALSE(form->FormTable->active());
        EXPECT_FALSE(form->FieldItemTable->active());
    }
    // The same item twice in one run prints the form twice.
    orv::report::PageStore pages;
    run({form.get(), form.get()}, &pages);
    EXPECT_EQ(pages.pageCount(), 2);
}

TEST_F(FormsPrintTest, AFailedBeginLeavesNothingOpen)
{
    // A form whose items do not start with a page cannot be built.
    {
        // The range holds just this form's items, so first() lands on its opening item, the page.
        // The block closes this table before the print item opens its own.
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        t.setRange({kId}, {kId});
        t.first();
        t.deleteRecord();
    }
    auto form = item();
    // BeginPrint has to undo its own partial work when it throws, because no EndPrint follows
    // here.
    EXPECT_THROW(form->BeginPrint(), orv::Exception);
    EXPECT_EQ(form->Engine(), nullptr);
    EXPECT_FALSE(form->FormTable->active());
    EXPECT_FALSE(form->FieldItemTable->active());
    EXPECT_EQ(PrintFormVersion, 0);
}

TEST_F(FormsPrintTest, ThePrintManagerPrintsTheFormToPdfWithTheClaimsValues)
{
    // The provider must be in place before the manager is made, since the manager builds its list
    // from it. Section 4 with record kId matches the arguments given to CreateForDocument, hence
    // one list entry.
    SetClaimPrintSourceProvider([this] {
        TClaimPrintSource source;
        source.ClaimFolder = claimDir;
        source.Sections = {{4, {kId}}};
        return source;
    });
    std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForDocument(nullptr, 4, kId));
    ASSERT_EQ(manager->PrintList().size(), 1u);
    const QString pdf = dir.file(QStringLiteral("form.pdf"));
    PrintListToPdf(*manager, pdf);
    ASSERT_GT(QFileInfo(pdf).size(), 0);
    // "-" sends the extracted text to standard output, where the helper collects it.
    const QString text = orv::test::runInstalledTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString &value : {QStringLiteral("Ann Lee"), QStringLiteral("P-123"), QStringLiteral("03/05/2024"),
                                 QStringLiteral("Bank A & Bank B"), QStringLiteral("Quay Adjusters"),
                                 QStringLiteral("Single family"), money(figuresOf(11).CoverageLimit)})
        EXPECT_TRUE(text.contains(value)) << value.toStdString() << "\n" << text.toStdString();
}

} // namespace
