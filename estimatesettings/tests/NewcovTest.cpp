/*
 * Runs the coverage entry form and CopyPolicyCoverages against tables in test folders, then reads
 * Coverage.db back as short strings. The fixture seeds two policies, and each test opens the form
 * itself, so claim data, template rows and global settings can be put in place first. References
 * between coverages are compared by title rather than by number, which keeps the expectations free
 * of generated keys. Answers to message questions are queued before the call that asks them,
 * because the question is asked and answered inside that call.
 */
#include "appcore/Edition.h"
#include "claims/LossInf.h"
#include "estimatesettings/Newcov.h"
#include "estimatesettings/tests/SettingsFixture.h"
#include "platform/dataui/FieldLink.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using orv::test::appendRow;
using orv::test::editRow;
using orv::test::SettingsTest;

// One template row for covs.db. The three parent fields hold the unique number of another row, or
// 0 for none: {11, 12, 12, 13, "Other Str"} hangs under row 12, takes its limit from there too,
// and its deductible from row 13.
struct CovRow {
    int unique;
    int parent, limitParent, deductibleParent;
    const char *title;
};

class CoverageWorksheet : public SettingsTest {
protected:
    // Null until open(), so a test can change the claim or InstallationBrand before the form is
    // built.
    std::unique_ptr<TFNewCoverage> form;

    void SetUp() override
    {
        SettingsTest::SetUp();
        // The IDs 3 and 4 tie these names to the template rows that templateRows() writes with the
        // same PolicyID.
        appendRow(root, "policies.db", {{"PolicyName", QStringLiteral("HO-3")}, {"PolicyID", 3}});
        appendRow(root, "policies.db", {{"PolicyName", QStringLiteral("Other")}, {"PolicyID", 4}});
    }
    void TearDown() override
    {
        // The form is destroyed before the base class tears down the tables it works on.
        form.reset();
        // This global outlives the test. It is put back here rather than in the test that changes
        // it, because TearDown also runs after a failed assertion.
        InstallationBrand = 1;
        SettingsTest::TearDown();
    }
    // This member hides the using-declaration of the same name above, so the inner call must be
    // qualified; unqualified lookup would stop at this function and not find the one that takes a
    // table.
    static void appendRow(const QString &folder, const char *table, orv::test::FieldValues values)
    {
        orv::db::Table t(folder, QLatin1String(table));
        t.open();
        orv::test::appendRow(t, values);
    }
    // The limit follows from the unique number, so each row's amount is recognisable: row 12 gets
    // 12000.0. The deductible is 500.0 throughout.
    void templateRows(int policy, std::initializer_list<CovRow> rows)
    {
        for (const CovRow &r : rows)
            appendRow(root, "covs.db",
                      {{"PolicyID", policy}, {"Unique", r.unique}, {"Parent", r.parent}, {"Limitparent", r.limitParent},
                       {"Deductibleparent", r.deductibleParent}, {"Title", QLatin1String(r.title)},
                       {"Description", QStringLiteral("of ") + QLatin1String(r.title)}, {"Limittype", 1},
                       {"Limitamount", 1000.0 * r.unique}, {"Deductibletype", 1}, {"Deductibleamount", 500.0}});
    }
    void open()
    {
        // The new form is built before the assignment destroys an old one, so a test that opens
        // twice resets the form in between.
        form = std::make_unique<TFNewCoverage>();
        form->show();
    }
    // Coverage.db as "title:parent title/limit parent title/deductible parent title".
    QStringList coverages() const
    {
        orv::db::Table t(claimDir, QStringLiteral("Coverage.db"));
        t.open();
        // Two passes are needed: a row may refer to one further down, so all titles are collected
        // before any reference is turned into a name.
        QHash<int, QString> titles;
        for (t.first(); !t.eof(); t.next())
            titles.insert(t.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(),
                          t.fieldByName(QStringLiteral("Title"))->asString());
        // A reference to a row that does not exist stays a number, such as 601, so a dangling
        // reference shows up in the comparison instead of passing for none.
        const auto name = [&titles](int id) { return id == 0 ? QStringLiteral("-") : titles.value(id, QString::number(id)); };
        QStringList rows;
        for (t.first(); !t.eof(); t.next())
            rows << t.fieldByName(QStringLiteral("Title"))->asString() + QLatin1Char(':') +
                        name(t.fieldByName(QStringLiteral("Parent"))->asInteger()) + QLatin1Char('/') +
                        name(t.fieldByName(QStringLiteral("LimitParent"))->asInteger()) + QLatin1Char('/') +
                        name(t.fieldByName(QStringLiteral("DeductibleParent"))->asInteger());
        return rows;
    }
    void choosePolicy(const QString &name)
    {
        form->LUPolicy->setEditText(name);
        form->LUPolicyCloseUp();
    }
    QString claimText(const char *f) const { return FolderTable->fieldByName(QLatin1String(f))->asString(); }
};

TEST_F(CoverageWorksheet, AClaimWithoutCoveragesOpensWithBothGroupsDisabled)
{
    open();
    EXPECT_EQ(form->windowTitle(), "Coverage Entry Worksheet");
    for (QWidget *w : std::initializer_list<QWidget *>{form->ECTitle, form->ECdesc, form->ecdedtype, form->eclimit,
                                                       form->ecded, form->SpeedButton1, form->esdesc,
                                                       form->eslimittype, form->esdedtype, form->eslimit, form->esded,
                                                       form->eclimittype})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // isVisibleTo asks whether the widget would be seen if the form were, so the answer does not
    // depend on the form being on screen.
    EXPECT_FALSE(form->LStatus->isVisibleTo(form.get()));
}

TEST_F(CoverageWorksheet, ANewCoverageMakesTheClaimUserDefinedAndASubcoverageDrawsOnIt)
{
    open();
    form->SBClaimClick();
    EXPECT_EQ(claimText("TypeofPolicy"), "User Defined");
    EXPECT_EQ(coverages(), QStringList{"untitled:-/-/-"});
    EXPECT_TRUE(form->ECTitle->isEnabled());
    EXPECT_FALSE(form->esdesc->isEnabled());
    EXPECT_EQ(form->SpeedButton2->text(), "Click Here To Define Subcoverage");

    form->SpeedButton2Click();
    EXPECT_EQ(form->SpeedButton2->text(), "Click Here To Remove Subcoverage");
    EXPECT_TRUE(form->esdesc->isEnabled());
    EXPECT_FALSE(form->esded->isVisibleTo(form.get())); // a shared deductible
    // The coverage's title follows to its sub-coverage when the coverage is posted.
    form->CoverageTable->edit();
    form->CoverageTable->fieldByName(QStringLiteral("Title"))->setAsString(QStringLiteral("Dwelling"));
    form->CoverageTable->post();
    // The sub-coverage has a post of its own; coverages() reads through a separate table object
    // and should find the new title stored.
    form->SubcoverageTable->post();
    // The sub-coverage names its coverage three times: as parent, for the limit and for the
    // deductible.
    EXPECT_EQ(coverages(), QStringList({"Dwelling:-/-/-", "Dwelling:Dwelling/Dwelling/Dwelling"}));

    form->SpeedButton2Click();
    EXPECT_EQ(coverages(), QStringList{"Dwelling:-/-/-"});
    EXPECT_EQ(form->SpeedButton2->text(), "Click Here To Define Subcoverage");

    messages->pushAnswer(orv::mrYes);
    form->SpeedButton1Click();
    EXPECT_EQ(messages->texts().last(), "Delete [Dwelling - ]");
    EXPECT_TRUE(coverages().isEmpty());
    EXPECT_FALSE(form->ECTitle->isEnabled());
}

// The type is the data value of an entry in ecdedtype, not its position in the list.
struct DeductibleCase {
    int type;
    const char *caption;
    bool parentShown;
};
class CoverageDeductible : public CoverageWorksheet, public ::testing::WithParamInterface<DeductibleCase> {};

TEST_P(CoverageDeductible, TheDeductibleTypeDecidesTheEdit)
{
    open();
    form->SBClaimClick();
    // findData turns the type into an index. Setting the index in code does not emit activated,
    // the signal of a user's choice, so the handler is called directly.
    form->ecdedtype->setCurrentIndex(form->ecdedtype->findData(GetParam().type));
    form->ecdedtypeChange();
    EXPECT_EQ(form->LDed->text(), QLatin1String(GetParam().caption));
    EXPECT_EQ(form->ecdparent->isVisibleTo(form.get()), GetParam().parentShown);
    // Exactly one of the two edits shows: for type 3 the parent box takes the place of the amount.
    EXPECT_EQ(form->ecded->isVisibleTo(form.get()), !GetParam().parentShown);
}
INSTANTIATE_TEST_SUITE_P(Types, CoverageDeductible,
                         ::testing::Values(DeductibleCase{1, "Deductible Amount", false},
                                           DeductibleCase{2, "Deductible %", false},
                                           DeductibleCase{3, "Incl. In Coverage", true}));

TEST_F(CoverageWorksheet, APolicyTemplateIsCopiedWithItsReferencesWhateverTheirOrder)
{
    // The sub-coverage comes before its parent, and the deductible parent after both.
    templateRows(3, {{11, 12, 12, 13, "Other Str"}, {12, 0, 0, 0, "Dwelling"}, {13, 0, 0, 0, "Contents"}});
    templateRows(4, {{21, 0, 0, 0, "Single"}});
    open();
    choosePolicy(QStringLiteral("HO-3"));
    EXPECT_EQ(claimText("TypeofPolicy"), "HO-3");
    // Row 11 names 12 and 13 ahead of both, so its references can't be settled from the rows
    // copied before it. The copies still keep the template's order.
    EXPECT_EQ(coverages(), QStringList({"Other Str:Dwelling/Dwelling/Contents", "Dwelling:-/-/-", "Contents:-/-/-"}));
    EXPECT_TRUE(form->ECTitle->isEnabled());
    // Coverage.db holds three rows, but the sub-coverage is not among the records of
    // CoverageTable.
    EXPECT_EQ(form->CoverageTable->recordCount(), 2);

    // Keeping the current coverages appends the template after them.
    messages->pushAnswer(orv::mrNo);
    choosePolicy(QStringLiteral("Other"));
    EXPECT_EQ(messages->texts().last(), "Remove Current Coverages");
    EXPECT_EQ(coverages().size(), 4);
    EXPECT_EQ(coverages().last(), "Single:-/-/-");
    // Removing them leaves the template alone.
    messages->pushAnswer(orv::mrYes);
    choosePolicy(QStringLiteral("HO-3"));
    // Had the removal touched covs.db, this second copy of HO-3 would come out short.
    EXPECT_EQ(coverages(), QStringList({"Other Str:Dwelling/Dwelling/Contents", "Dwelling:-/-/-", "Contents:-/-/-"}));
}

TEST_F(CoverageWorksheet, ALongTemplateIsCopiedWhole)
{
    QStringList titles;
    for (int i = 1; i <= 60; ++i)
        titles << QStringLiteral("C%1").arg(i);
    // The references span the whole template: the first row, 101, takes its deductible from the
    // last, 160, which in turn has 101 as its parent. Policy 9 needs no row in policies.db because
    // the copy function gets the number directly.
    for (int i = 1; i <= 60; ++i)
        appendRow(root, "covs.db",
                  {{"PolicyID", 9}, {"Unique", 100 + i}, {"Parent", i == 60 ? 101 : 0}, {"Limitparent", 0},
                   {"Deductibleparent", i == 1 ? 160 : 0}, {"Title", titles[i - 1]}});
    orv::db::Table coverage(claimDir, QStringLiteral("Coverage.db"));
    coverage.open();
    EXPECT_EQ(CopyPolicyCoverages(root, 9, coverage), 60);
    coverage.close();
    const QStringList all = coverages();
    ASSERT_EQ(all.size(), 60);
    EXPECT_EQ(all.first(), "C1:-/-/C60");
    EXPECT_EQ(all.last(), "C60:C1/-/-");
}

TEST_F(CoverageWorksheet, AReferenceOutsideTheCopiedPolicyBecomesNone)
{
    orv::db::Table coverage(claimDir, QStringLiteral("Coverage.db"));
    coverage.open();
    coverage.append();
    coverage.fieldByName(QStringLiteral("Title"))->setAsString(QStringLiteral("Unrelated"));
    coverage.post();
    // The test does not set this number itself, so it is read from the record after the post.
    const int unrelated = coverage.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    // The template names the claim's row by its number, and a row of another policy.
    templateRows(3, {{501, unrelated, unrelated, unrelated, "Orphan"}, {502, 601, 0, 501, "Child"}});
    templateRows(4, {{601, 0, 0, 0, "Elsewhere"}});
    EXPECT_EQ(CopyPolicyCoverages(root, 3, coverage), 2);
    coverage.close();
    // Orphan's references match a number in the claim but no row of policy 3, so they become none
    // instead of attaching it to Unrelated. Child loses parent 601, which belongs to policy 4, and
    // keeps 501, translated to Orphan's new number.
    EXPECT_EQ(coverages(), QStringList({"Unrelated:-/-/-", "Orphan:-/-/-", "Child:-/-/Orphan"}));
}

TEST_F(CoverageWorksheet, APolicyWithoutTemplateLeavesTheCoverages)
{
    open();
    form->SBClaimClick();
    // The queued No keeps the existing coverage, and policy 4 has no rows in covs.db here, so
    // nothing is added.
    messages->pushAnswer(orv::mrNo);
    choosePolicy(QStringLiteral("Other"));
    EXPECT_EQ(coverages(), QStringList{"untitled:-/-/-"});
}

// An invalid QDate as the loss stands for a claim without a loss date. The name becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct TermCase {
    const char *name;
    QDate from, to, loss;
    bool message;
};
class CoverageTerm : public CoverageWorksheet, public ::testing::WithParamInterface<TermCase> {};

TEST_P(CoverageTerm, ALossOutsideThePolicyTermIsSaid)
{
    const TermCase &c = GetParam();
    editRow(*FolderTable, {{"policyfrom", c.from}, {"policyto", c.to}, {"Dateofloss", c.loss}});
    open();
    form->etoExit();
    // Comparing the whole list also proves that no other message came up.
    EXPECT_EQ(messages->texts(),
              c.message ? QStringList{"Date of Loss is not within policy term."} : QStringList());
}
// Both ends belong to the term: a loss on 2024-01-01 or 2025-01-01 passes, and one day outside
// either end is reported.
INSTANTIATE_TEST_SUITE_P(
    Dates, CoverageTerm,
    ::testing::Values(TermCase{"OnTheStart", {2024, 1, 1}, {2025, 1, 1}, {2024, 1, 1}, false},
                      TermCase{"OnTheEnd", {2024, 1, 1}, {2025, 1, 1}, {2025, 1, 1}, false},
                      TermCase{"DayBefore", {2024, 1, 1}, {2025, 1, 1}, {2023, 12, 31}, true},
                      TermCase{"DayAfter", {2024, 1, 1}, {2025, 1, 1}, {2025, 1, 2}, true},
                      TermCase{"NoLossDate", {2024, 1, 1}, {2025, 1, 1}, QDate(), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CoverageWorksheet, TheStartDateProposesTheEndOneYearLater)
{
    open();
    // The second pair covers the leap day: 2025 has no 29 February, so the proposed end is the
    // 28th.
    for (auto [from, to] : {std::pair{QDate(2024, 3, 15), QDate(2025, 3, 15)}, std::pair{QDate(2024, 2, 29), QDate(2025, 2, 28)}}) {
        FolderTable->edit();
        // The end is emptied first, so the date checked below comes from the handler and not from
        // the previous round.
        FolderTable->fieldByName(QStringLiteral("policyto"))->clear();
        FolderTable->fieldByName(QStringLiteral("policyfrom"))->setAsDate(from);
        form->efromExit();
        EXPECT_EQ(FolderTable->fieldByName(QStringLiteral("policyto"))->asDate(), to);
        FolderTable->post();
    }
}

TEST_F(CoverageWorksheet, AQuenleyInstallationShowsTheImportedStatus)
{
    InstallationBrand = BrandQuenley;
    open();
    EXPECT_EQ(form->LStatus->text(), "Unknown");
    form.reset();
    // The file is written between two forms, since the status is expected to change only with a
    // newly opened one; before it was written the text was "Unknown".
    orv::test::writeFile(QDir(claimDir).filePath(QStringLiteral("CovStatus.dat")), "[Coverage]\r\nStatus=Verified\r\n");
    open();
    EXPECT_TRUE(form->LStatus->isVisibleTo(form.get()));
    EXPECT_EQ(form->LStatus->text(), "Verified");
}

TEST_F(CoverageWorksheet, TheLossInformationPageReachesItAndTheCoveragesAreApplied)
{
    RegisterCoverageWorksheet();
    // A fatal check, because the call further down needs a function to be there.
    ASSERT_TRUE(bool(GetLossInformationServices().newCoverage));
    int shown = 0;
    answerDialogs<TFNewCoverage>([&shown](TFNewCoverage &) { ++shown; }, orv::mrOk);
    GetLossInformationServices().newCoverage(nullptr);
    EXPECT_EQ(shown, 1);
    // The services are global, so the registration is emptied to keep it from reaching later
    // tests.
    SetLossInformationServices({});
}

} // namespace
