/*
 * Checks which repair databases and GMTs the selection dialog offers and preselects, and what the
 * routines around it leave behind in DBRegistry, the Estimate table and the cost tree. Fixture
 * state such as the open estimate, the drawer template and the default GMTs is put in place before
 * a form is built, because the expectations read its boxes straight after construction. Routines
 * that open the dialog themselves get their answer queued beforehand through answerDialogs.
 * Message boxes are read back from the fixture's messages object, so a test can check the exact
 * text or that nothing was shown.
 */
#include "pricing/Dbpick.h"
#include "pricing/tests/PricingFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

using orv::test::editRow;
using orv::test::PricingTest;

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// ---------------------------------------------------------------- creation

struct CreationCase {
    const char *name;
    int estimateType; // 0: no estimate open
    bool callerContents, callerBuilding;
    QStringList databases;
    const char *shownDb;
    const char *shownGmt;
};

class DbPickCreation : public PricingTest, public ::testing::WithParamInterface<CreationCase> {};

// An open estimate outranks the caller's flags: type 9 with only building requested still lists
// the contents database, and type 8 with only contents requested lists the two building ones.
TEST_P(DbPickCreation, TheKindsComeFromTheEstimateTypeAndTheStandardDatabaseIsPreselected)
{
    const CreationCase &c = GetParam();
    // This default is written for the building database alone, so "Second" is expected beside that
    // name and not beside the contents database.
    setDefaultGmt(QStringLiteral("ORVANE Commercial/Residential"), QStringLiteral("Second"));
    if (c.estimateType)
        openEstimate({{"UniqueTransaction", 1}, {"EstimateType", c.estimateType}});
    DBRegistry->ShowContents = c.callerContents;
    DBRegistry->ShowBuilding = c.callerBuilding;
    TDBPickForm form;
    EXPECT_EQ(items(form.CBDB), c.databases);
    EXPECT_EQ(form.CBDB->currentText(), QString::fromUtf8(c.shownDb));
    EXPECT_EQ(form.CBGMT->currentText(), QString::fromUtf8(c.shownGmt));
}

const QStringList kAll = {"ORVANE Commercial/Residential", "Other Building", "ORVANE Personal Property"};
const QStringList kBuilding = {"ORVANE Commercial/Residential", "Other Building"};
const QStringList kContents = {"ORVANE Personal Property"};

INSTANTIATE_TEST_SUITE_P(
    Cases, DbPickCreation,
    ::testing::Values(CreationCase{"NoEstimateBothKinds", 0, true, true, kAll, "ORVANE Commercial/Residential", "Second"},
                      CreationCase{"NoEstimateContentsOnly", 0, true, false, kContents, "ORVANE Personal Property",
                                   "Contents Two"},
                      CreationCase{"ContentsEstimateOverridesTheCaller", 9, false, true, kContents,
                                   "ORVANE Personal Property", "Contents Two"},
                      CreationCase{"APSEstimateIsBuilding", 8, true, false, kBuilding, "ORVANE Commercial/Residential",
                                   "Second"},
                      CreationCase{"ALEEstimateOffersNothing", 10, true, true, {}, "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The stored name differs from the listed one in letter case only. The box must end on the listed
// spelling, and the GMT must come from the estimate, not from a default.
TEST_F(PricingTest, TheEstimatesPairIsPreselectedWhateverTheLetterCaseOfABuildingDatabase)
{
    openEstimate({{"UniqueTransaction", 1},
                  {"EstimateType", 2},
                  {"DatabaseName", "orvane COMMERCIAL/residential"},
                  {"GMTName", "Third"}});
    TDBPickForm form;
    EXPECT_EQ(form.CBDB->currentText(), "ORVANE Commercial/Residential");
    EXPECT_EQ(form.CBGMT->currentText(), "Third");
    EXPECT_EQ(form.windowTitle(), "Database Selection");
    EXPECT_EQ(form.OkBtn->text(), "Done");
    EXPECT_EQ(form.OkBtn->toolTip(), "Close Database Selection");
}

// Contents names are matched exactly, unlike building names. DBRegistry refuses the lower-case
// pair, and the form falls back to the standard contents database rather than leaving the box
// empty.
TEST_F(PricingTest, AContentsDatabaseIsFoundOnlyInItsOwnLetterCase)
{
    openEstimate({{"UniqueTransaction", 1},
                  {"EstimateType", 9},
                  {"DatabaseName", "orvane personal property"},
                  {"GMTName", "Contents Std"}});
    EXPECT_FALSE(DBRegistry->Select(QStringLiteral("orvane personal property"), QStringLiteral("Contents Std")));
    TDBPickForm form;
    EXPECT_EQ(form.CBDB->currentText(), "ORVANE Personal Property"); // the standard one, not the estimate's
}

// ---------------------------------------------------------------- database change

struct ChangeCase {
    const char *name;
    bool useTemplate;
    const char *templateDb;
    const char *templateGmt;
    const char *defaultGmt; // of "Other Building" in GMTNames.ini
    const char *expected;
};

class DbPickChange : public PricingTest, public ::testing::WithParamInterface<ChangeCase> {};

// The GMT for a newly chosen database is looked for in three steps: the drawer template if it is
// on and names that database, then the default GMT, then the last entry. Returning to the
// estimate's own database brings back the estimate's GMT.
TEST_P(DbPickChange, AnotherDatabaseTakesTheDrawerTemplateThenTheDefaultThenTheLastGmt)
{
    const ChangeCase &c = GetParam();
    editRow(*cabinet, {{"UseTemplate", c.useTemplate}, {"B_DB", c.templateDb}, {"B_GMT", c.templateGmt}});
    // An empty string means that no default is written at all, which is what leads to the last
    // entry.
    if (*c.defaultGmt)
        setDefaultGmt(QStringLiteral("Other Building"), QString::fromUtf8(c.defaultGmt));
    openEstimate({{"UniqueTransaction", 1},
                  {"EstimateType", 2},
                  {"DatabaseName", "ORVANE Commercial/Residential"},
                  {"GMTName", "Second"}});
    TDBPickForm form;
    // Changing the text from code sets off the same refill of CBGMT as a user's choice, and the
    // refill is complete when the call returns.
    form.CBDB->setCurrentText(QStringLiteral("Other Building"));
    EXPECT_EQ(items(form.CBGMT), QStringList({"A", "B"}));
    EXPECT_EQ(form.CBGMT->currentText(), QString::fromUtf8(c.expected));
    form.CBDB->setCurrentText(QStringLiteral("ORVANE Commercial/Residential"));
    EXPECT_EQ(form.CBGMT->currentText(), "Second"); // back to the estimate's own database
}

// With the list A, B, a template GMT of "Gone" gives B although the default is A: once the
// template applies, a missing GMT leads to the last entry and not on to the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbPickChange,
    ::testing::Values(ChangeCase{"TemplateGmt", true, "Other Building", "A", "B", "A"},
                      ChangeCase{"TemplateGmtMissingGivesTheLast", true, "Other Building", "Gone", "A", "B"},
                      ChangeCase{"TemplateOffUsesTheDefault", false, "Other Building", "B", "A", "A"},
                      ChangeCase{"TemplateOfAnotherDatabaseUsesTheDefault", true, "ORVANE Commercial/Residential",
                                 "B", "A", "A"},
                      ChangeCase{"NoDefaultGivesTheLast", false, "", "", "", "B"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PricingTest, WithoutAnEstimateTheDatabaseChangeTakesTheDefaultGmt)
{
    // The default is stored as "a" and must still select "A". Without a match the last entry B
    // would be shown, so the expected value proves that letter case is ignored.
    setDefaultGmt(QStringLiteral("Other Building"), QStringLiteral("a"));
    TDBPickForm form;
    form.CBDB->setCurrentText(QStringLiteral("Other Building"));
    EXPECT_EQ(form.CBGMT->currentText(), "A");
}

// ---------------------------------------------------------------- entry routines

TEST_F(PricingTest, PickEstimateDatabaseSelectsTheShownPairOnDoneAndClearsItOnCancel)
{
    answerDialogs<TDBPickForm>([](TDBPickForm &f) { f.CBDB->setCurrentText(QStringLiteral("Other Building")); },
                               QDialog::Accepted);
    EXPECT_TRUE(PickEstimateDatabase());
    EXPECT_TRUE(DBRegistry->Selected);
    EXPECT_EQ(DBRegistry->GetDatabaseName(), "Other Building");
    EXPECT_EQ(DBRegistry->GetGMTName(), "B");

    // Cancelling does more than return false: the pair selected by the first call is dropped as
    // well.
    answerDialogs<TDBPickForm>([](TDBPickForm &) {}, QDialog::Rejected);
    EXPECT_FALSE(PickEstimateDatabase());
    EXPECT_FALSE(DBRegistry->DatabaseSelected);
}

// Done on an empty list still counts as accepted, so the routine answers true with nothing
// selected. A caller that needs a database has to look at DBRegistry->Selected too.
TEST_F(PricingTest, AnALEEstimateOffersNoDatabaseAndDoneLeavesNothingSelected)
{
    openEstimate({{"UniqueTransaction", 1}, {"EstimateType", 10}});
    answerDialogs<TDBPickForm>([](TDBPickForm &f) { EXPECT_EQ(f.CBDB->count(), 0); }, QDialog::Accepted);
    EXPECT_TRUE(PickEstimateDatabaseOfKind(true, true));
    EXPECT_FALSE(DBRegistry->Selected);
}

struct MissingCase {
    const char *name;
    const char *database;
    const char *gmt;
    orv::MsgDlgType type;
    const char *text;
};

class SelectMissing : public PricingTest, public ::testing::WithParamInterface<MissingCase> {};

// A pair counts as named when either half is filled in. Such an estimate gets a message and a
// false answer, no pick is queued for it, and the tree stays empty despite the reload flag.
TEST_P(SelectMissing, ANamedButMissingPairSaysSoAndFails)
{
    const MissingCase &c = GetParam();
    openEstimate({{"UniqueTransaction", 1}, {"EstimateType", 2}, {"DatabaseName", c.database}, {"GMTName", c.gmt}});
    EXPECT_FALSE(SelectEstimateDatabase(true));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].type, c.type);
    EXPECT_EQ(messages->shown()[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(CostDbOutline->ItemCount(), 0);
}

// The GMT-only case has an empty name between the brackets. The two information cases differ in
// the database they tell the user to convert to: the shorter name, given in lower case and without
// a GMT, leads to the text without "/Residential".
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectMissing,
    ::testing::Values(
        MissingCase{"GmtDeleted", "Other Building", "Gone", orv::MsgDlgType::Error,
                    "GMT Not Found [Gone].\nChoose a Different One From The Estimate Cover Page"},
        MissingCase{"DatabaseGone", "Old Database", "A", orv::MsgDlgType::Error,
                    "Repair Database Not Found [Old Database].\nEstimate Cannot Be Accessed."},
        MissingCase{"OnlyTheGmtNamed", "", "A", orv::MsgDlgType::Error,
                    "Repair Database Not Found [].\nEstimate Cannot Be Accessed."},
        MissingCase{"VeltrumResidential", "Veltrum Commercial/Residential", "V1", orv::MsgDlgType::Information,
                    "Repair Database used was the \"Veltrum Commercial/Residential\".\r\n"
                    "Scoping can not be opened until the estimate has been converted\r\n"
                    "to use the \"Pellworth/ORVANE Commercial/Residential\" pricing database (GMT).\r\n\r\n"
                    "Choose the Pellworth/Orvane pricing database (GMT) from the \r\n"
                    "Building Estimate->Database button."},
        MissingCase{"VeltrumCommercial", "veltrum commercial", "", orv::MsgDlgType::Information,
                    "Repair Database used was the \"veltrum commercial\".\r\n"
                    "Scoping can not be opened until the estimate has been converted\r\n"
                    "to use the \"Pellworth/ORVANE Commercial\" pricing database (GMT).\r\n\r\n"
                    "Choose the Pellworth/Orvane pricing database (GMT) from the \r\n"
                    "Building Estimate->Database button."}),
    [](const auto &info) { return std::string(info.param.name); });

// Selecting and loading are separate: the registry follows the estimate on each call here, while
// the tree changes only when the flag is true.
TEST_F(PricingTest, TheTreeIsLoadedOnlyWithTheReloadFlagAndOnlyWhenItHoldsAnotherPair)
{
    openEstimate({{"UniqueTransaction", 1}, {"EstimateType", 2}, {"DatabaseName", "Other Building"}, {"GMTName", "A"}});
    EXPECT_TRUE(SelectEstimateDatabase(false));
    EXPECT_TRUE(DBRegistry->Selected);
    EXPECT_EQ(CostDbOutline->ItemCount(), 0);

    EXPECT_TRUE(SelectEstimateDatabase(true));
    ASSERT_GT(CostDbOutline->ItemCount(), 0);
    EXPECT_EQ(CostDbOutline->Header()->DatabaseName, "Other Building");
    EXPECT_EQ(CostDbOutline->Header()->GMTName, "A");

    // Another pair without the flag: selected, the tree stays.
    editRow(*EstimateTable, {{"GMTName", "B"}});
    EXPECT_TRUE(SelectEstimateDatabase(false));
    EXPECT_EQ(DBRegistry->GetGMTName(), "B");
    // The registry now says B and the tree still A; code that reads the tree must not assume that
    // the two agree.
    EXPECT_EQ(CostDbOutline->Header()->GMTName, "A");
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(PricingTest, AnEstimateWithoutAPairStoresThePickedOne)
{
    openEstimate({{"UniqueTransaction", 1}, {"EstimateType", 2}});
    EstimateTable->edit(); // the caller's pending edit stays pending
    answerDialogs<TDBPickForm>([](TDBPickForm &f) { f.CBDB->setCurrentText(QStringLiteral("Other Building")); },
                               QDialog::Accepted);
    EXPECT_TRUE(SelectEstimateDatabase(true));
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
    // The picked names sit in the edit buffer until this post. The second Table object below does
    // not share that buffer, so it shows what was really stored.
    EstimateTable->post();
    orv::db::Table stored(claimDir, QStringLiteral("Estimate.db"));
    stored.open();
    EXPECT_EQ(stored.fieldByName(QStringLiteral("DatabaseName"))->asString(), "Other Building");
    EXPECT_EQ(stored.fieldByName(QStringLiteral("GMTName"))->asString(), "B");
    EXPECT_EQ(CostDbOutline->Header()->DatabaseName, "Other Building");
}

struct IncompletePick {
    const char *name;
    int estimateType;
    int answer;
};

class SelectWithoutPair : public PricingTest, public ::testing::WithParamInterface<IncompletePick> {};

// A pick that is cancelled, or that ends without a database and GMT, stores nothing and
// fails, so that no caller goes on without a loaded database.
TEST_P(SelectWithoutPair, NothingIsStoredAndTheAnswerIsFalse)
{
    const IncompletePick &c = GetParam();
    openEstimate({{"UniqueTransaction", 1}, {"EstimateType", c.estimateType}});
    // The handler changes nothing, so type 2 is cancelled with its preselected pair still showing,
    // and type 10 is accepted with no database to show.
    answerDialogs<TDBPickForm>([](TDBPickForm &) {}, c.answer);
    EXPECT_FALSE(SelectEstimateDatabase(true));
    orv::db::Table stored(claimDir, QStringLiteral("Estimate.db"));
    stored.open();
    EXPECT_TRUE(stored.fieldByName(QStringLiteral("DatabaseName"))->isNull());
    EXPECT_TRUE(stored.fieldByName(QStringLiteral("GMTName"))->isNull());
    EXPECT_EQ(CostDbOutline->ItemCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectWithoutPair,
                         ::testing::Values(IncompletePick{"Cancelled", 2, QDialog::Rejected},
                                           IncompletePick{"TypeWithoutDatabases", 10, QDialog::Accepted}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- User GMT Update

TEST_F(PricingTest, TheUserGmtUpdateDialogHasItsOwnCaptionsAndInTheContractorEditionContentsOnly)
{
    {
        // No estimate is open, so all three databases are listed. The block ends this form's life
        // before the edition is switched.
        TGMTFixForm form;
        EXPECT_EQ(form.windowTitle(), "User GMT Update");
        EXPECT_EQ(form.Label1->text(), "Database Containing GMT To Update");
        EXPECT_EQ(form.Label2->text(), "User GMT To Update");
        EXPECT_EQ(form.OkBtn->text(), "Update");
        EXPECT_EQ(form.OkBtn->toolTip(), "Close Database Selection");
        EXPECT_EQ(form.CBDB->count(), 3);
    }
    contractor = true;
    TGMTFixForm form;
    EXPECT_EQ(items(form.CBDB), kContents);
    // Label2 is read after show(), so a caption replaced while showing would be noticed. The plain
    // pick form below does carry another Label2 text in this edition.
    form.show();
    EXPECT_EQ(form.Label2->text(), "User GMT To Update");
    TDBPickForm pick;
    pick.show();
    EXPECT_EQ(pick.Label2->text(), "Global Pricing Tables");
}

} // namespace
