/*
 * Drives the asset verification form against a claim folder built by the fixture, then reads the
 * claim tables back as text to see what the form stored. Each test opens the form in mode 0 for a
 * new file or mode 1 for an existing one, and mostly calls its enter, exit and close handlers
 * directly instead of moving the focus. Message boxes go through the fixture's recorder, where a
 * test queues its answer before the step that asks. Modal dialogs go to a runner that a test
 * installs, so nothing waits for a user.
 */
#include "contractor/legalwiz.h"

#include "appcore/DocumentForms.h"
#include "appcore/NewDocumentRecords.h"
#include "appcore/tests/TestEdition.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "controls/dsEdit.h"
#include "estimate/EstimatingEnvironment.h"
#include "platform/dataui/LookupComboLink.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class LegalWizTest : public ClaimFolderFixture {
protected:
    QObject environment;
    std::unique_ptr<ScopedTestEdition> edition;

    void SetUp() override
    {
        // The base set-up runs first because the steps below use its claimDir and root.
        ClaimFolderFixture::SetUp();
        edition = std::make_unique<ScopedTestEdition>(Edition::Contractor);
        KVWSetupPropertyEnvironment(&environment);
        EnsureClaimTables(claimDir);
        // Every file has its estimate tables from the day it was made.
        EnsureEstimateTables(claimDir);
        // The two firms differ in company and in branch, so a test can tell from either field
        // which one was imported.
        appendRow(root, QStringLiteral("MTADDS.DB"), {{"Company", "Acme Law"}, {"Branch", "North"}, {"Last Name", "A"}});
        appendRow(root, QStringLiteral("MTADDS.DB"), {{"Company", "Best Law"}, {"Branch", "South"}, {"Last Name", "B"}});
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the property environment is shut down while the
        // contractor edition still stands, and the fixture's folder goes last.
        orv::controls::SetModalRunner({});
        KVWShutDownPropertyEnvironment();
        edition.reset();
        ClaimFolderFixture::TearDown();
    }

    static QString claimText(const char *field) { return FolderTable->fieldByName(QLatin1String(field))->asString(); }

    // The rows of a claim table as "field=value" of one field.
    QStringList column(const char *table, const char *field) const
    {
        // Opens a Table of its own for each call, so walking to the end does not move a table the
        // form is using. An empty table gives an empty list.
        orv::db::Table t(claimDir, QLatin1String(table));
        t.open();
        QStringList values;
        for (t.first(); !t.eof(); t.next())
            values << t.fieldByName(QLatin1String(field))->asString();
        return values;
    }

    // Chooses the lookup row whose first column is `text`, as picking it in the list does.
    static void pick(QComboBox *list, const QString &text)
    {
        // A failed ASSERT leaves only this function, not the test that called it, and needs a
        // function that returns void.
        auto *link = list->findChild<orv::dataui::LookupComboLink *>();
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(link->search(text));
    }
};

TEST_F(LegalWizTest, ANewFileGetsOneContentsCoverageAndAContentsEstimate)
{
    AddDefaultCoverages(claimDir);
    // More than one coverage must exist beforehand, or the single "Coverage C" row below would not
    // prove that the others were removed.
    ASSERT_GT(column("Coverage.db", "title").size(), 1);
    {
        std::unique_ptr<TLegalWizForm> form(TLegalWizForm::CreateWithMode(nullptr, 0));
        form->show();
        EXPECT_TRUE(form->DoneBtn->isVisible());
        EXPECT_EQ(column("Coverage.db", "title"), QStringList{QStringLiteral("Coverage C")});
        EXPECT_EQ(column("Coverage.db", "description"), QStringList{QStringLiteral("Contents / U.P.P.")});
        EXPECT_EQ(column("Coverage.db", "limittype"), QStringList{QStringLiteral("1")});
        EXPECT_EQ(column("Coverage.db", "deductibletype"), QStringList{QStringLiteral("1")});
        EXPECT_EQ(column("Coverage.db", "limitamount"), QStringList{QStringLiteral("0")});
        // The coverage is already reset once the form is shown, but the contents estimate is
        // expected only after the close handler. The form is then destroyed at the end of the
        // block, before the estimate table is read.
        form->FormClose();
    }
    EXPECT_EQ(column("Estimate.db", "EstimateType"), QStringList{QStringLiteral("9")});
    EXPECT_EQ(column("Estimate.db", "ApplyCoverage"), QStringList{QStringLiteral("False")});
}

// The counterpart of the test above: the same default coverages, but mode 1 must neither reset
// them nor add an estimate.
TEST_F(LegalWizTest, AnExistingFileKeepsItsCoverageAndEstimates)
{
    AddDefaultCoverages(claimDir);
    EnsureEstimateTables(claimDir);
    const QStringList coverages = column("Coverage.db", "title");
    {
        std::unique_ptr<TLegalWizForm> form(TLegalWizForm::CreateWithMode(nullptr, 1));
        form->show();
        EXPECT_FALSE(form->DoneBtn->isVisible());
        // A widget has the focus only while its window is active, which a test run cannot count
        // on, so the check also passes for an inactive window.
        EXPECT_TRUE(form->ClientFirstEdit->hasFocus() || !form->isActiveWindow());
        form->CloseDocument();
    }
    EXPECT_EQ(column("Coverage.db", "title"), coverages);
    EXPECT_TRUE(column("Estimate.db", "EstimateType").isEmpty());
}

TEST_F(LegalWizTest, TheCaptionFollowsTheOfficeAndTheCityIsCopiedDown)
{
    // Both cities start empty so that the copy can be seen, while the primary state is filled so
    // that StateExit has a value it must keep.
    setRow(FolderTable, {{"Secondary Ins City", ""}, {"Primary Ins City", ""}, {"Primary Ins State", "PA"}});
    std::unique_ptr<TLegalWizForm> form(TLegalWizForm::CreateWithMode(nullptr, 1));
    form->show();
    form->OfficeEdit->setText(QStringLiteral("ABC"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Asset Verification Information - ABC"));
    typeAndLeave(form->CityEdit, QStringLiteral("Dover"));
    EXPECT_EQ(claimText("Primary Ins City"), QStringLiteral("Dover"));
    EXPECT_EQ(claimText("Secondary Ins City"), QStringLiteral("Dover"));
    // A state the insured has keeps it; the empty secondary one takes the loss state.
    FolderTable->fieldByName(QStringLiteral("LState"))->setAsString(QStringLiteral("DE"));
    form->StateExit();
    EXPECT_EQ(claimText("Primary Ins State"), QStringLiteral("PA"));
    EXPECT_EQ(claimText("Secondary Ins State"), QStringLiteral("DE"));
    // With 54 entries the last index is 53, so the two lines below check both ends of the list.
    EXPECT_EQ(form->StateCombo->count(), 54);
    EXPECT_EQ(form->StateCombo->itemText(0), QStringLiteral("AK"));
    EXPECT_EQ(form->StateCombo->itemText(53), QStringLiteral("WY"));
}

TEST_F(LegalWizTest, PickingALawFirmImportsItAndReplacingOneAsks)
{
    std::unique_ptr<TLegalWizForm> form(TLegalWizForm::CreateWithMode(nullptr, 1));
    form->show();
    // Enter, pick and exit follow the order in which a user's focus would cause them. No firm is
    // linked yet, so this first import must raise no question.
    form->LookupEnter(form->LawFirmCombo);
    pick(form->LawFirmCombo, QStringLiteral("Acme Law"));
    form->LookupExit(form->LawFirmCombo);
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_EQ(claimText("Carrier"), QStringLiteral("Acme Law"));
    EXPECT_EQ(claimText("CarrierBranch"), QStringLiteral("North"));

    form->LookupEnter(form->LawFirmCombo);
    pick(form->LawFirmCombo, QStringLiteral("Best Law"));
    // Queued before LookupExit, because the question is asked inside that call. Answering No must
    // leave Acme Law both in the form's entry and in the claim.
    rec->pushAnswer(orv::mrNo);
    form->LookupExit(form->LawFirmCombo);
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Import Selected Contact Information?")});
    EXPECT_EQ(form->LawFirmEntry()->fieldByName(QStringLiteral("Company"))->asString(), QStringLiteral("Acme Law"));
    EXPECT_EQ(claimText("Carrier"), QStringLiteral("Acme Law"));
}

TEST_F(LegalWizTest, StoredPhonesShowAndTabbingThroughKeepsThem)
{
    setRow(FolderTable, {{"Primary Ins Work Phone", "(555)201-3344"}, {"Primary Ins Home Phone", "(555)201-9988"}});
    std::unique_ptr<TLegalWizForm> form(TLegalWizForm::CreateWithMode(nullptr, 1));
    form->show();
    EXPECT_EQ(form->WorkPhoneEdit->Text(), QStringLiteral("(555)201-3344"));
    // Nothing is typed before the exit handlers run, so any change in the stored numbers would
    // come from the handlers alone.
    for (orv::controls::TdsEdit *box : {form->HomePhoneEdit, form->WorkPhoneEdit, form->FaxEdit})
        form->PhoneExit(box);
    EXPECT_EQ(claimText("Primary Ins Work Phone"), QStringLiteral("(555)201-3344"));
    EXPECT_EQ(claimText("Primary Ins Home Phone"), QStringLiteral("(555)201-9988"));
}

TEST_F(LegalWizTest, ThePartyButtonsReachTheContactRoutines)
{
    std::unique_ptr<TLegalWizForm> form(TLegalWizForm::CreateWithMode(nullptr, 1));
    form->show();
    // One answer is queued for each double click. No declines the clearing, and the recorded texts
    // show that the law firm label reaches the carrier slot and the technician label the adjuster
    // slot.
    rec->pushAnswer(orv::mrNo);
    QTest::mouseDClick(form->LawFirmLabel, Qt::LeftButton);
    rec->pushAnswer(orv::mrNo);
    QTest::mouseDClick(form->TechnicianLabel, Qt::LeftButton);
    ASSERT_EQ(rec->texts().size(), 2);
    EXPECT_TRUE(rec->texts().value(0).contains(QStringLiteral("Clear All Carrier Information From This Claim")));
    EXPECT_TRUE(rec->texts().value(1).contains(QStringLiteral("Clear All Adjuster Information From This Claim")));

    QStringList shown;
    // Takes the place of running each dialog: it notes the title and returns Rejected, as if the
    // user had cancelled. The titles are joined into the failure message.
    orv::controls::ScopedModalRunner runner([&shown](QDialog &d) {
        shown << d.windowTitle();
        return int(QDialog::Rejected);
    });
    form->AttorneyBtn->click();
    form->TechnicianBtn->click();
    EXPECT_EQ(shown.size(), 2) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(LegalWizTest, RegistrationRoutesTheInformationNodeAndTheNewFile)
{
    RegisterAssetVerificationScreen();
    EXPECT_TRUE(IsDocumentFormRegistered(QStringLiteral("TLegalWizForm")));
    ASSERT_NE(GetClaimViewServices().showAssetVerification, nullptr);
    bool shownModal = false;
    // The runner stands in for the modal loop, so it must press Done itself. The title is read
    // before that click, while the form is still open.
    orv::controls::ScopedModalRunner runner([&shownModal](QDialog &d) {
        shownModal = d.windowTitle().startsWith(QStringLiteral("Asset Verification Information - "));
        d.findChild<QPushButton *>(QStringLiteral("DoneBtn"))->click();
        return int(QDialog::Accepted);
    });
    // Goes through the registered service and not CreateWithMode. The estimate of type 9 found
    // afterwards shows that the new-file mode was used.
    GetClaimViewServices().showAssetVerification(nullptr);
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(column("Estimate.db", "EstimateType"), QStringList{QStringLiteral("9")});
    // The registrations outlast this test, so they are taken back here. The services are copied,
    // one entry is cleared and the copy is set again, which leaves the other entries as they were.
    RegisterDocumentForm(QStringLiteral("TLegalWizForm"), {});
    ClaimViewServices services = GetClaimViewServices();
    services.showAssetVerification = nullptr;
    SetClaimViewServices(services);
}

} // namespace
