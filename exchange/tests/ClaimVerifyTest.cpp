// The pre-upload verification window, headless: which fields are missing and where the
// focus goes, the brands' pick lists, the loss-date and zip checks, the buttons, and what
// Cancel keeps.
#include "exchange/ClaimVerify.h"

#include "appcore/Edition.h"
#include "claims/tests/ClaimFolderFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Claim 1 is complete when each test begins: SetUp writes a value into all fourteen required
// fields, so a test names just the fields it wants blank or different.
class ClaimVerifyTest : public ClaimFolderFixture {
protected:
    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        fill({});
    }
    void TearDown() override
    {
        // InstallationBrand is a global that outlives the test, and the pick-list test ends with
        // it set to BrandTarvell. Without this reset, later tests would build their windows for
        // that brand.
        InstallationBrand = 0;
        ClaimFolderFixture::TearDown();
    }
    // Every required field filled, then `changes`.
    void fill(FieldValues changes)
    {
        const FieldValues all = {{"UsersClaimName", QStringLiteral("OF-1")},
                                 {"ClaimNumber", QStringLiteral("F-1")},
                                 {"PolicyNumber", QStringLiteral("P-1")},
                                 {"DateOfLoss", QDate(2024, 1, 2)},
                                 {"TypeOfPolicy", QStringLiteral("Homeowners")},
                                 {"TypeOfLoss", QStringLiteral("Fire")},
                                 {"ClaimType", 3},
                                 {"DReceived", QDate(2024, 1, 3)},
                                 {"DAssigned", QDate(2024, 1, 3)},
                                 {"Primary Ins Last Name", QStringLiteral("Smith")},
                                 {"LStreet", QStringLiteral("1 Main St")},
                                 {"LCity", QStringLiteral("Springfield")},
                                 {"LState", QStringLiteral("IL")},
                                 {"LZip", QStringLiteral("62701")}};
        // The row is written twice. The first write refills whatever an earlier fill blanked, the
        // second lays the changes over it, and a null QVariant blanks a field. So fill({{"LCity",
        // QVariant()}}) leaves thirteen fields filled and the city missing, whatever the test did
        // to the row before.
        setClaimRow(1, all);
        setClaimRow(1, changes);
    }
    // Reads through a table of its own opened on the claim folder, so it shows what was copied
    // there and not what the window or the claims list holds. It takes the first row without
    // looking at the id, and a blank field comes back as an empty string.
    QString folderValue(const char *field) const
    {
        orv::db::Table own(claimDir, QStringLiteral("Claims.db"));
        own.open();
        own.first();
        return own.fieldByName(QLatin1String(field))->asString();
    }
};

TEST_F(ClaimVerifyTest, TheFirstMissingFieldGetsTheFocusAndEveryMissingOneIsMarked)
{
    // Each row gives the field to blank, the focus code expected and the object name of the
    // control that should take the focus. The codes identify controls and are no ranking: with
    // ClaimType (7) and TypeOfLoss (8) both missing, the result is 8, because the loss type is
    // checked before the claim type.
    const std::tuple<const char *, int, const char *> cases[] = {
        {"UsersClaimName", 1, "DBEUsersClaimName"}, {"ClaimNumber", 2, "DBEClaimNumber"},
        {"PolicyNumber", 3, "DBEPolicyNumber"},     {"DateOfLoss", 4, "DBDLoss"},
        {"TypeOfPolicy", 9, "DBLCBPolicyType"},     {"TypeOfLoss", 8, "DBCBLossType"},
        {"ClaimType", 7, "DBCBClaimType"},          {"DReceived", 5, "DBDReceived"},
        {"DAssigned", 6, "DBDAssigned"},            {"Primary Ins Last Name", 10, "DBELastName"},
        {"LStreet", 11, "DBMStreet"},               {"LCity", 12, "DBECity"},
        {"LState", 13, "DBCBState"},                {"LZip", 14, "DBEZip"},
    };
    for (const auto &[field, code, control] : cases) {
        SCOPED_TRACE(field);
        fill({{field, QVariant()}});
        // A new window for each case keeps the marks of one round out of the next. FindClaim has
        // to load the row before CheckRequiredFields can judge it.
        TFormClaimVerify w(nullptr, false);
        ASSERT_TRUE(w.created());
        ASSERT_TRUE(w.FindClaim(1));
        w.CheckRequiredFields();
        EXPECT_EQ(w.FocusCode(), code);
        // This must be an ASSERT, since the next check dereferences the pointer.
        ASSERT_NE(w.FocusControl(), nullptr);
        EXPECT_EQ(w.FocusControl()->objectName(), QLatin1String(control));
        int marked = 0;
        // The focus tells only about the first missing field, so the labels are counted as well.
        // Each comparison adds 0 or 1, and a total of 1 means that no filled field was marked
        // along with the blank one.
        for (QLabel *label : w.Labels)
            marked += label->palette().color(QPalette::WindowText) == TFormClaimVerify::MissingColour();
        EXPECT_EQ(marked, 1);
        if (code == 10) { // the insured's first name and initial open with the last name
            EXPECT_EQ(w.DBEFirstName->palette().color(QPalette::Base), w.palette().color(QPalette::Base));
        }
    }
    // Two missing: the first in the order of checking wins; nothing missing, no focus.
    fill({{"ClaimType", QVariant()}, {"TypeOfLoss", QVariant()}});
    {
        TFormClaimVerify w(nullptr, false);
        ASSERT_TRUE(w.FindClaim(1));
        w.CheckRequiredFields();
        EXPECT_EQ(w.FocusCode(), 8);
    }
    fill({});
    TFormClaimVerify w(nullptr, false);
    ASSERT_TRUE(w.FindClaim(1));
    w.CheckRequiredFields();
    EXPECT_EQ(w.FocusCode(), 0);
    // An id with no row gives false, so a caller has to test the result before using the window.
    EXPECT_FALSE(w.FindClaim(99));
}

TEST_F(ClaimVerifyTest, TheBrandsPickLists)
{
    // The file is in place before the first window is built, so the 17 loss types found under
    // brand 0 also show that this brand does not take its list from it.
    orv::test::writeFile(QDir(root).filePath(QStringLiteral("QYLossTypes.txt")), "Mould\nSinkhole\n");
    {
        TFormClaimVerify w(nullptr, false);
        EXPECT_EQ(w.DBCBLossType->count(), 17);
        EXPECT_EQ(w.DBCBLossType->itemText(16), QStringLiteral("Sewer Back-up"));
        ASSERT_EQ(w.DBCBClaimType->count(), 10);
        EXPECT_EQ(w.DBCBClaimType->itemText(0), QStringLiteral("N/A\t0"));
        EXPECT_EQ(w.DBCBClaimType->itemText(9), QStringLiteral("Demo/Testing\t9"));
        // The text carries name, tab and code, while the item data holds the code alone. The row
        // index cannot stand in for the code: here row 9 is code 9, but in the Tarvell list below
        // row 3 is Lending, code 10.
        EXPECT_EQ(w.DBCBClaimType->itemData(9).toInt(), 9);
        EXPECT_EQ(w.DBCBState->count(), 54);
    }
    InstallationBrand = BrandQuenley;
    {
        TFormClaimVerify w(nullptr, false);
        EXPECT_EQ(w.DBCBLossType->count(), 2);
        EXPECT_EQ(w.DBCBLossType->itemText(1), QStringLiteral("Sinkhole"));
        // Read again each time the window is shown.
        orv::test::writeFile(QDir(root).filePath(QStringLiteral("QYLossTypes.txt")), "Ice Dam\n");
        // The window was built while the file held two loss types. It now holds one, so a count of
        // 1 after show proves the second reading.
        ASSERT_TRUE(w.FindClaim(1));
        w.show();
        EXPECT_EQ(w.DBCBLossType->count(), 1);
        w.CancelBtn->click();
    }
    InstallationBrand = BrandTarvell;
    TFormClaimVerify w(nullptr, false);
    QStringList types;
    for (int i = 0; i < w.DBCBClaimType->count(); ++i)
        types << w.DBCBClaimType->itemText(i);
    EXPECT_EQ(types, (QStringList{"N/A\t0", "Training\t5", "Demo/Testing\t9", "Lending\t10", "Property\t11", "VOSK\t12"}));
}

TEST_F(ClaimVerifyTest, TheLossDateAndZipChecks)
{
    TFormClaimVerify w(nullptr, false);
    ASSERT_TRUE(w.FindClaim(1));
    w.show();
    // The value is put straight into the field and the exit handler called by hand, in place of
    // typing and leaving the control. Tomorrow is the nearest date that is refused, and the
    // refusal also empties the field.
    w.ClaimsTable->fieldByName(QStringLiteral("DateOfLoss"))->setAsDate(QDate::currentDate().addDays(1));
    w.LossDateExit();
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("Cannot enter future date into Date of Loss. Please Try again."));
    EXPECT_TRUE(w.ClaimsTable->fieldByName(QStringLiteral("DateOfLoss"))->isNull());
    rec->clear();
    // Today is the other side of the limit and passes without a message. The recorder was cleared
    // first, or the refusal above would still be counted.
    w.ClaimsTable->fieldByName(QStringLiteral("DateOfLoss"))->setAsDate(QDate::currentDate());
    w.LossDateExit();
    EXPECT_TRUE(rec->shown().empty());

    // A letter is refused at the end or at the start, while the hyphen of a nine-digit zip is
    // accepted. An empty zip raises no message here, because CheckRequiredFields is what reports a
    // missing one.
    const std::pair<const char *, bool> zips[] = {{"6270A", true}, {"62701-1234", false}, {"", false}, {"A2701", true}};
    for (const auto &[zip, refused] : zips) {
        rec->clear();
        w.ClaimsTable->fieldByName(QStringLiteral("LZip"))->setAsString(QLatin1String(zip));
        w.ZipExit();
        EXPECT_EQ(!rec->shown().empty(), refused) << zip;
        if (refused) {
            EXPECT_EQ(rec->texts().value(0), QStringLiteral("The Insured Property Zipcode must contain numeric values. Please try again."));
        }
        // Unlike the loss date, a refused zip stays in the field, where the user can correct it.
        EXPECT_EQ(w.ClaimsTable->fieldByName(QStringLiteral("LZip"))->asString(), QLatin1String(zip));
    }
    w.CancelBtn->click();
}

TEST_F(ClaimVerifyTest, CancelKeepsATypedValueInTheClaimsListButNotInTheClaimFolder)
{
    fill({{"PolicyNumber", QVariant()}});
    claims->refresh();
    ASSERT_TRUE(claims->locate(QStringLiteral("ClaimId"), {1}));
    // The copy takes no id, so the claims list is put on claim 1 first. The claim folder now has a
    // blank policy number too, which lets the last check of this part show that Cancel copied
    // nothing.
    CopyClaimRowToClaimDir();
    {
        TFormClaimVerify w(nullptr, false);
        ASSERT_TRUE(w.FindClaim(1));
        w.CheckRequiredFields();
        w.show();
        w.ClaimsTable->fieldByName(QStringLiteral("PolicyNumber"))->setAsString(QStringLiteral("POL-9"));
        w.CancelBtn->click();
        EXPECT_TRUE(w.Cancelled);
    }
    claims->refresh();
    ASSERT_TRUE(claims->locate(QStringLiteral("ClaimId"), {1}));
    // The window edits the claims list's own row, and Cancel does not roll that back; what it
    // holds back is the copy to the claim folder.
    EXPECT_EQ(claims->fieldByName(QStringLiteral("PolicyNumber"))->asString(), QStringLiteral("POL-9"));
    EXPECT_EQ(folderValue("PolicyNumber"), QString());

    // OK with a field still missing says so and stays; filled, OK copies the row across.
    fill({{"LCity", QVariant()}});
    TFormClaimVerify w(nullptr, false);
    ASSERT_TRUE(w.FindClaim(1));
    w.CheckRequiredFields();
    w.show();
    w.OKBtn->click();
    // The recorder has not been cleared in this test, so index 0 also shows that the earlier
    // Cancel raised no message.
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("Please fill in all required data. \r\nData required is marked in RED."));
    EXPECT_TRUE(w.isVisible());
    w.ClaimsTable->fieldByName(QStringLiteral("LCity"))->setAsString(QStringLiteral("Peoria"));
    // The test does not call CheckRequiredFields again after filling the city, so OK has to look
    // at the fields afresh. Only then does it close the window and copy the row.
    w.OKBtn->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Cancelled);
    EXPECT_EQ(folderValue("LCity"), QStringLiteral("Peoria"));
}

TEST_F(ClaimVerifyTest, TheIgnoreButtonsFollowTheWarehousesSetting)
{
    fill({{"LCity", QVariant()}});
    {
        TFormClaimVerify w(nullptr, false);
        // The window is never shown in this block, so isVisible would be false whatever the
        // setting. isVisibleTo asks whether the button would appear if its window did.
        EXPECT_FALSE(w.IgnoreBtn->isVisibleTo(&w));
        EXPECT_FALSE(w.IgnoreAllBtn->isEnabled());
        EXPECT_EQ(w.LblInstructions->text(),
                  QStringLiteral("Click OK once you have entered all required fields.\r\nClick CANCEL to skip uploading this claim."));
    }
    {
        TFormClaimVerify w(nullptr, true);
        EXPECT_TRUE(w.IgnoreBtn->isVisibleTo(&w));
        EXPECT_TRUE(w.LblInstructions->text().startsWith(QStringLiteral("Click IGNORE to bypass Verifcation for this claim")));
        ASSERT_TRUE(w.FindClaim(1));
        w.show();
        // The city is still missing, yet the dialog is accepted: Ignore passes over the required
        // fields. Both ignore buttons leave Cancelled false, so GetIgnoreAll is what tells them
        // apart.
        w.IgnoreBtn->click();
        EXPECT_FALSE(w.Cancelled);
        EXPECT_FALSE(w.GetIgnoreAll());
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
    TFormClaimVerify w(nullptr, true);
    ASSERT_TRUE(w.FindClaim(1));
    w.show();
    w.IgnoreAllBtn->click();
    EXPECT_FALSE(w.Cancelled);
    EXPECT_TRUE(w.GetIgnoreAll());
}

} // namespace
