/*
 * Checks the estimate cover page: its wording and controls, the dialogs its buttons open, and the
 * re-pricing that follows from their results. The fixture supplies the claim, the estimate row and
 * the database registry; the page is created over the current estimate row, so tests prepare that
 * row first. Modal dialogs go to a replaceable runner that notes their class and sets widgets in
 * place of a user, and re-pricing requests go to a hook that notes them as mode/set. A test then
 * compares these two records and the stored rows. The runner and hooks are global, which is why
 * they are installed before the click and the hooks are taken out again afterwards.
 */
#include "estimate/LineItemValues.h"
#include "estimatesettings/Deplocal.h"
#include "estimatesettings/Ecover.h"
#include "estimatesettings/Risk.h"
#include "estimatesettings/tests/SettingsFixture.h"
#include "platform/db/MemTable.h"
#include "platform/db/Table.h"
#include "platform/db/TableText.h"
#include "pricing/Dbpick.h"
#include "pricing/Gmtpick.h"
#include "pricing/Locfacc.h"
#include "pricing/Veltrum2KVAEst.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <iostream>

namespace {

using orv::test::appendRow;
using orv::test::editRow;
using orv::test::FieldValues;
using orv::test::SettingsTest;

// Writes the breakout list as the page expects to find it in the data root: an in-memory table is
// filled, numbered from 1, and saved as text. Both the definition and the data are written, so
// that the reader can rebuild the columns.
void writeBreakouts(const QString &root, const QStringList &names)
{
    orv::db::MemTable t;
    t.addField(QStringLiteral("Index"), orv::db::FieldType::Long);
    t.addField(QStringLiteral("ClmBrkOut"), orv::db::FieldType::Alpha, 24);
    t.open();
    int i = 1;
    for (const QString &n : names)
        appendRow(t, {{"Index", i++}, {"ClmBrkOut", n}});
    t.first();
    QFile f(QDir(root).filePath(QStringLiteral("ClmBrkOut.kbm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    orv::db::saveTableText(t, f, orv::db::mtfSaveData | orv::db::mtfSaveDef);
}

class CoverPage : public SettingsTest {
protected:
    std::unique_ptr<TECoverForm> page;
    QTreeWidget outline;
    QStringList changes; // the global changes run: "mode/set"
    QStringList shownDialogs;

    void SetUp() override
    {
        SettingsTest::SetUp();
        writeBreakouts(root, {QStringLiteral("Mold"), QStringLiteral("Storm")});
        // Records the request instead of running it. A text such as 1/28 means mode 1 with set 28,
        // and an empty list means that no re-pricing was asked for.
        SetGlobalChangeDialog([this](quint8 mode, int set) { changes << QStringLiteral("%1/%2").arg(mode).arg(set); });
        auto *node = new QTreeWidgetItem(&outline, {QStringLiteral("Dwelling")});
        // The page passes a typed name on to the tree's current item, so one has to be selected.
        outline.setCurrentItem(node);
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << messages->texts().join(QLatin1Char('|')).toStdString() << std::endl;
        // The page must go before the outline whose address it was given. Members are destroyed in
        // reverse order of declaration, so without this line the outline would go first.
        page.reset();
        // The installed function captures this fixture and must not outlive it.
        SetGlobalChangeDialog({});
        SettingsTest::TearDown();
    }

    void open(FieldValues more = {}, bool lineItem = false)
    {
        openBuildingEstimate(more);
        if (lineItem)
            addLineItem();
        openPage();
    }
    // Kept apart from open() so that a test can change the row or the files in between and create
    // the page again.
    void openPage()
    {
        page.reset(TECoverForm::CreateForEstimate(nullptr, &outline));
        page->show();
    }
    // Every modal dialog: records its class and answers through `work`.
    void answer(std::function<int(QDialog &)> work)
    {
        // The class name is noted before work runs, so a cancelled dialog still appears in the
        // record. The runner stays in place until the next call of answer; locals that work
        // captures by reference must live as long as dialogs can open.
        orv::controls::SetModalRunner([this, work](QDialog &d) {
            shownDialogs << QString::fromLatin1(d.metaObject()->className());
            return work(d);
        });
    }
    // Adds a coverage; returns its id.
    int addCoverage(bool inUse = false)
    {
        orv::db::Table c(claimDir, QStringLiteral("Coverage.db"));
        c.open();
        appendRow(c, {{"Parent", 0}, {"Title", QStringLiteral("Cov")}, {"Description", QStringLiteral("Dwelling")},
                      {"InUse", inUse}});
        // appendRow leaves the cursor on the new row, which is how the id given to it can be read
        // here.
        return c.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    }
    bool coverageInUse(int id)
    {
        orv::db::Table c(claimDir, QStringLiteral("Coverage.db"));
        c.open();
        // False also stands for a missing row, so a test that expects false should know that the
        // coverage exists.
        return c.findKey({id}) && c.fieldByName(QStringLiteral("InUse"))->asBoolean();
    }
};

TEST_F(CoverPage, ShowsTheEstimateWithItsWordingAndTheDepreciationSummary)
{
    open({{"EconomicAge", 12.6}});
    EXPECT_EQ(page->windowTitle(), "Dwelling");
    EXPECT_EQ(page->EName->text(), "Dwelling");
    EXPECT_EQ(page->LName->text(), "Estimate Name");
    EXPECT_EQ(page->LNotes->text(), "Estimate Cover Page Notes");
    EXPECT_TRUE(page->VelixBtn->isVisibleTo(page.get()));
    EXPECT_FALSE(page->GBContents->isVisibleTo(page.get()));
    EXPECT_TRUE(page->GBRisk->isVisibleTo(page.get()));
    EXPECT_EQ(page->LDepName->text(), "None");
    EXPECT_EQ(page->LDepMethod->text(), "None");
    EXPECT_TRUE(page->CBBurden->isEnabled());
    // The page keeps the row in edit state while it is open, because its controls write into it;
    // FormClose brings the table back to browsing.
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
    EXPECT_TRUE(CoverShown);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();

    // The name typed goes to the claim tree's node; the economic age gives the age.
    page->EName->setText(QStringLiteral("Main House"));
    page->ENameChange();
    EXPECT_EQ(outline.currentItem()->text(0), "Main House");
    page->DBE_EcoAgeExit();
    // 12.6 becomes 13: the economic age is rounded and not cut off.
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("Age"))->asFloat(), 13);

    page->FormClose();
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
}

TEST_F(CoverPage, AContentsInventoryHasItsOwnWording)
{
    openEstimate({{"UniqueTransaction", 1}, {"EstimateType", 9}, {"OrigEstType", 9}});
    openPage();
    EXPECT_EQ(page->LName->text(), "Inventory Name");
    EXPECT_EQ(page->LNotes->text(), "Inventory Cover Page Notes");
    EXPECT_EQ(page->SBDatabase->toolTip(), "Choose Database For This Inventory");
    EXPECT_FALSE(page->SBRisk->isVisibleTo(page.get()));
    EXPECT_FALSE(page->CBBurden->isVisibleTo(page.get()));
    EXPECT_FALSE(page->VelixBtn->isVisibleTo(page.get()));
    EXPECT_TRUE(page->GBContents->isVisibleTo(page.get()));
    EXPECT_FALSE(page->GBRisk->isVisibleTo(page.get()));
    EXPECT_FALSE(page->CBRcc->isEnabled());
    EXPECT_EQ(page->CBForceRcc->text(), "Insured Has RC Policy for Contents");
}

TEST_F(CoverPage, TheDepreciationSummaryNamesTheMethod)
{
    openBuildingEstimate({{"DepTableName", QStringLiteral("Stored")}, {"DepByScope", true}, {"DepByAge", true},
                          {"DepMatOnly", true}});
    {
        // Gives estimate 1 a rule to go with its flags. The block closes this cursor before the
        // page is created.
        orv::db::Table deps(claimDir, QStringLiteral("Deps.db"));
        deps.open();
        appendRow(deps, {{"EstimateID", 1}, {"ScopeOrTrade", 1}, {"Subtrade", -1}});
    }
    openPage();
    EXPECT_EQ(page->LDepName->text(), "Stored");
    EXPECT_EQ(page->LDepMethod->text(), "Scope with Age");
    EXPECT_TRUE(page->CBDepMatOnly->isChecked());
}

TEST_F(CoverPage, AFreeDatabaseChoiceSetsBothSwitchesAndAsksForTheFactors)
{
    open();
    QString gmt;
    answer([&gmt](QDialog &d) {
        if (auto *pick = qobject_cast<TDBPickForm *>(&d)) {
            pick->CBDB->setCurrentIndex(pick->CBDB->findText(QStringLiteral("Other Building")));
            // Run before CBGMT is read, since the choice of GMT depends on the database picked.
            pick->CBDBChange();
            gmt = pick->CBGMT->currentText();
            return int(QDialog::Accepted);
        }
        // The factor dialog is cancelled here, yet the database, the GMT and both switches are
        // expected to be stored: the choice made in the first dialog stands on its own.
        return int(orv::mrCancel);
    });
    page->SBDatabaseClick();
    EXPECT_EQ(shownDialogs, QStringList({"TDBPickForm", "TForm_LocFacC"}));
    EXPECT_EQ(estimateText("DatabaseName"), "Other Building");
    EXPECT_FALSE(gmt.isEmpty());
    EXPECT_EQ(estimateText("GMTName"), gmt);
    EXPECT_TRUE(estimateFlag("IncludeOP"));
    EXPECT_TRUE(estimateFlag("IncludeBurden"));
    EXPECT_TRUE(changes.isEmpty());

    // Cancel selects the estimate's own pair again.
    shownDialogs.clear();
    answer([](QDialog &) { return int(QDialog::Rejected); });
    page->SBDatabaseClick();
    EXPECT_EQ(shownDialogs, QStringList{"TDBPickForm"});
    // The selection is shared through the registry and not held by the page, so a cancelled pick
    // has to leave it on the pair stored in the estimate.
    EXPECT_EQ(DBRegistry->GetDatabaseName(), "Other Building");
    EXPECT_EQ(DBRegistry->GetGMTName(), gmt);
}

TEST_F(CoverPage, AVeltrumEstimateWithLineItemsOnlyOpensTheConversion)
{
    open({{"DatabaseName", QStringLiteral("Veltrum commercial")}}, true);
    answer([](QDialog &) { return int(orv::mrCancel); });
    // With line items present, this database name leads to the conversion dialog in place of the
    // usual GMT change. Cancelling it must ask for no re-pricing.
    page->SBDatabaseClick();
    EXPECT_EQ(shownDialogs, QStringList{"TFormVeltrum2KVAEst"});
    EXPECT_TRUE(changes.isEmpty());
}

// One run of the GMT change. The dialog's result picks the mode: mrOk gives 0, mrYes 1 and mrNo 2,
// while mrIgnore and mrCancel ask for nothing. The set shows what changed: 1 for the GMT alone and
// 29 when a factor changed too, against 28 for factors alone in the location test. With mrIgnore
// the factor dialog opens just for a different GMT, and that case also brings a message.
struct GmtCase {
    const char *name;
    int result;
    bool factorChanged;
    bool otherGmt;
    const char *dialogs;
    const char *changes;
    bool message;
};
class CoverPageGmt : public CoverPage, public ::testing::WithParamInterface<GmtCase> {};

TEST_P(CoverPageGmt, TheGmtChangeResultDecidesTheRepricing)
{
    const GmtCase &c = GetParam();
    open({}, true);
    answer([&c](QDialog &d) {
        if (auto *changer = qobject_cast<TDBChanger *>(&d)) {
            changer->CBGMT->setCurrentIndex(changer->CBGMT->findText(c.otherGmt ? QStringLiteral("Second")
                                                                                 : QStringLiteral("Standard")));
            // The two switches get opposite values, so storing one in place of the other would
            // show up below.
            changer->CBOP->setChecked(true);
            changer->CBBurden->setChecked(false);
            return c.result;
        }
        if (auto *factors = qobject_cast<TForm_LocFacC *>(&d)) {
            // Stands in for typing a new factor. The dialog returns mrOk in both cases, so the
            // flag alone decides between set 1 and set 29.
            factors->LaborChanged = c.factorChanged;
            return int(orv::mrOk);
        }
        return int(orv::mrCancel);
    });
    page->SBDatabaseClick();
    EXPECT_EQ(shownDialogs.join(QLatin1Char(',')), QLatin1String(c.dialogs));
    EXPECT_EQ(changes.join(QLatin1Char(',')), QLatin1String(c.changes));
    EXPECT_EQ(messages->texts().size(), c.message ? 1 : 0);
    // After a cancel the stored names and switches are left out of the comparison.
    if (c.result != orv::mrCancel) {
        EXPECT_EQ(estimateText("GMTName"), c.otherGmt ? "Second" : "Standard");
        EXPECT_TRUE(estimateFlag("IncludeOP"));
        EXPECT_FALSE(estimateFlag("IncludeBurden"));
    }
    // Whatever the result, cancel included, the row must be back in edit state so that the page
    // can go on writing to it.
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
}
INSTANTIATE_TEST_SUITE_P(
    Results, CoverPageGmt,
    ::testing::Values(GmtCase{"AllWithFactorChange", orv::mrOk, true, true, "TDBChanger,TForm_LocFacC", "0/29", false},
                      GmtCase{"AllNoFactorChange", orv::mrOk, false, true, "TDBChanger,TForm_LocFacC", "0/1", false},
                      GmtCase{"NotOverridden", orv::mrYes, true, true, "TDBChanger,TForm_LocFacC", "1/29", false},
                      GmtCase{"PromptNoFactorChange", orv::mrNo, false, false, "TDBChanger,TForm_LocFacC", "2/1", false},
                      GmtCase{"PreserveSameGmt", orv::mrIgnore, true, false, "TDBChanger", "", false},
                      GmtCase{"PreserveOtherGmt", orv::mrIgnore, true, true, "TDBChanger,TForm_LocFacC", "", true},
                      GmtCase{"Abort", orv::mrCancel, true, true, "TDBChanger", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

struct SupplementCase {
    const char *button;
    const char *question;
};
class CoverPageSupplement : public CoverPage, public ::testing::WithParamInterface<SupplementCase> {};

TEST_P(CoverPageSupplement, ASupplementAsksFirstAndNoLeavesEverything)
{
    open({{"IsSupplement", true}}, true);
    // A dialog that did open would be accepted and noted. The empty record below therefore shows
    // that No stopped the action before its dialog.
    answer([](QDialog &) { return int(orv::mrOk); });
    messages->pushAnswer(orv::mrNo);
    page->findChild<QPushButton *>(QLatin1String(GetParam().button))->click();
    ASSERT_FALSE(messages->shown().empty());
    EXPECT_EQ(messages->shown().front().text, QLatin1String(GetParam().question));
    EXPECT_TRUE(shownDialogs.isEmpty());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(estimateText("GMTName"), "Standard");
}
INSTANTIATE_TEST_SUITE_P(
    Buttons, CoverPageSupplement,
    ::testing::Values(
        SupplementCase{"SBDepTable", "This estimate is a supplemental estimate.\nChanging the Depreciation Table may "
                                     "affect items in the original estimate.\n\nContinue with Depreciation Table "
                                     "change(s) ?"},
        SupplementCase{"SBLocation", "This estimate is a supplemental estimate.\nChanging the Location Factors may "
                                     "affect items in the original estimate.\n\nContinue with Location Factor change ?"},
        SupplementCase{"SBDatabase", "This estimate is a supplemental estimate.\nChanging the GMT may affect items in "
                                     "the original estimate.\n\nContinue with GMT change ?"}));

// One exit code of the depreciation editor and the request it must lead to. With line items mrOk
// gives 0/2, mrYes 1/2 and mrNo 2/2; mrCancel gives nothing. Without line items nothing is
// requested, whatever the code.
struct DepTableCase {
    bool lineItems;
    int result;
    const char *changes;
};
class CoverPageDepTable : public CoverPage, public ::testing::WithParamInterface<DepTableCase> {};

TEST_P(CoverPageDepTable, TheEditorsResultIsReappliedOnlyToLineItems)
{
    open({}, GetParam().lineItems);
    answer([](QDialog &d) {
        if (auto *editor = qobject_cast<TFLocalDepEdit *>(&d)) {
            editor->MethodButtons->button(1)->click();
            // The runner answers in place of the editor's own exit, so the factors are saved by
            // hand. This is why the summary reads Scope even in the case that returns mrCancel.
            editor->SetFactors();
        }
        return GetParam().result;
    });
    page->SBDepTableClick();
    EXPECT_EQ(shownDialogs, QStringList{"TFLocalDepEdit"});
    EXPECT_EQ(changes.join(QLatin1Char(',')), QLatin1String(GetParam().changes));
    EXPECT_EQ(page->LDepMethod->text(), "Scope");
}
INSTANTIATE_TEST_SUITE_P(Results, CoverPageDepTable,
                         ::testing::Values(DepTableCase{false, orv::mrOk, ""}, DepTableCase{false, orv::mrNo, ""},
                                           DepTableCase{true, orv::mrOk, "0/2"}, DepTableCase{true, orv::mrYes, "1/2"},
                                           DepTableCase{true, orv::mrNo, "2/2"}, DepTableCase{true, orv::mrCancel, ""}));

TEST_F(CoverPage, DepTableAndLocationNeedTheDatabaseChoice)
{
    open();
    // Two stages are checked: no selection at all, then a database with a GMT name it does not
    // have. Each button has its own wording for both, and the expected list follows the order of
    // the four clicks.
    DBRegistry->ClearSelection();
    page->SBDepTableClick();
    page->SBLocationClick();
    DBRegistry->Select(QStringLiteral("ORVANE Commercial/Residential"), QStringLiteral("Nope"));
    page->SBDepTableClick();
    page->SBLocationClick();
    EXPECT_EQ(messages->texts(),
              QStringList({"A Database and Global Mod Table Must Be Chosen", "A Database and GMT Must Be Chosen",
                           "A Global Mod Table For Selected Database Must Be Chosen",
                           "A GMT For Selected Database Must Be Chosen"}));
}

TEST_F(CoverPage, LocationFactorsRepriceOnlyWhenAFactorChanged)
{
    open({}, true);
    bool changed = false;
    // Captured by reference, so setting it to true later changes the answer of the runner already
    // installed. Both visits return mrYes; the first must still ask for nothing, since the result
    // code alone does not mean that a factor changed.
    answer([&changed](QDialog &d) {
        static_cast<TForm_LocFacC &>(d).MaterialChanged = changed;
        return int(orv::mrYes);
    });
    page->SBLocationClick();
    EXPECT_TRUE(changes.isEmpty());
    changed = true;
    page->SBLocationClick();
    EXPECT_EQ(changes, QStringList{"1/28"});
}

TEST_F(CoverPage, TheCoverageIsReleasedWhileTheEstimateIsOpenAndHeldAfter)
{
    const int held = addCoverage(true);
    const int free = addCoverage();
    open({{"ApplyCoverage", true}, {"Coverage", held}});
    // Opening the page releases the estimate's own coverage. The lookup leaves out coverages in
    // use, so this is what keeps the current one in its own list and makes the count 2. Closing
    // marks it as in use again.
    EXPECT_FALSE(coverageInUse(held));
    EXPECT_EQ(page->CoverageTable()->recordCount(), 2);
    EXPECT_TRUE(page->Coveragelookup->isEnabled());
    EXPECT_TRUE(page->CBUseOnForms->isEnabled());
    page->FormClose();
    page.reset();
    EXPECT_TRUE(coverageInUse(held));

    // A second estimate of the claim is not offered the held coverage.
    appendRow(*EstimateTable, {{"UniqueTransaction", 2}, {"EstimateType", 2}, {"OrigEstType", 2}});
    openPage();
    EXPECT_EQ(page->CoverageTable()->recordCount(), 1);
    EXPECT_EQ(page->CoverageTable()->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), free);
    // The new estimate does not apply a coverage, so the lookup stays disabled, but one is free
    // and the box that turns it on is enabled.
    EXPECT_FALSE(page->Coveragelookup->isEnabled());
    EXPECT_TRUE(page->CBCov->isEnabled());
}

TEST_F(CoverPage, AnEstimateWhoseCoverageWasDeletedNoLongerAppliesIt)
{
    // No coverage with id 9 exists. The flag is checked again after closing, because the page
    // writes to the row then and could bring the old value back.
    open({{"ApplyCoverage", true}, {"Coverage", 9}});
    EXPECT_FALSE(estimateFlag("ApplyCoverage"));
    EXPECT_FALSE(page->CBCov->isEnabled()); // no coverage at all
    page->FormClose();
    EXPECT_FALSE(estimateFlag("ApplyCoverage"));
}

TEST_F(CoverPage, BreakingOutFillsMoldAndUncheckingDeletesTheSubEstimateRows)
{
    open();
    page->DBCheckBox1->setChecked(true);
    // setChecked does not raise clicked, so the handler is called by hand here. The later click()
    // calls change the box and run the handler in one step.
    page->DBCheckBox1Click();
    EXPECT_TRUE(estimateFlag("TrackMold"));
    EXPECT_EQ(estimateText("ClmBrkOut"), "Mold");
    EXPECT_TRUE(page->dbluClmBrkOut->isVisibleTo(page.get()));
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
    {
        orv::db::Table sub(claimDir, QStringLiteral("subest.db"));
        sub.open();
        for (int type : {1, 2, 3})
            appendRow(sub, {{"EstimateID", 1}, {"SubEstimateType", type}});
        // A row of another estimate with a type that will be deleted for estimate 1; it must
        // survive.
        appendRow(sub, {{"EstimateID", 2}, {"SubEstimateType", 1}});
    }
    const auto left = [this] {
        orv::db::Table sub(claimDir, QStringLiteral("subest.db"));
        sub.open();
        QStringList rows;
        for (sub.first(); !sub.eof(); sub.next())
            rows << QStringLiteral("%1/%2").arg(sub.fieldByName(QStringLiteral("EstimateID"))->asInteger())
                        .arg(sub.fieldByName(QStringLiteral("SubEstimateType"))->asInteger());
        return rows;
    };
    const QString question =
        QStringLiteral("Unchecking Break Out Items deletes the breakout sub-estimates of this estimate. Continue?");

    // No: the box stays checked and every row stays.
    messages->clear();
    messages->pushAnswer(orv::mrNo);
    page->DBCheckBox1->click();
    EXPECT_EQ(messages->texts(), QStringList{question});
    // The click had already unchecked the box when the question came, so No has to check it again.
    EXPECT_TRUE(page->DBCheckBox1->isChecked());
    EXPECT_TRUE(page->dbluClmBrkOut->isVisibleTo(page.get()));
    EXPECT_TRUE(EstimateTable->fieldByName(QStringLiteral("TrackMold"))->asBoolean());
    EXPECT_EQ(left(), QStringList({"1/1", "1/2", "1/3", "2/1"}));

    // Yes: the estimate's breakout rows go.
    messages->clear();
    messages->pushAnswer(orv::mrYes);
    page->DBCheckBox1->click();
    EXPECT_EQ(messages->texts(), QStringList{question});
    EXPECT_FALSE(page->DBCheckBox1->isChecked());
    EXPECT_FALSE(page->dbluClmBrkOut->isVisibleTo(page.get()));
    EXPECT_EQ(estimateText("ClmBrkOut"), "Mold");
    // Types 1 and 2 of estimate 1 are gone. Its type 3 row is no breakout row and stays, as does
    // the row of estimate 2.
    EXPECT_EQ(left(), QStringList({"1/3", "2/1"}));

    // Nothing left to lose: no question.
    page->DBCheckBox1->click();
    messages->clear();
    // The remaining 1/3 row must not bring the question back, since unchecking would not delete
    // it.
    page->DBCheckBox1->click();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_FALSE(page->DBCheckBox1->isChecked());
}

TEST_F(CoverPage, SpellCheckCorrectsTheNotesAndLearnsAWord)
{
    ASSERT_FALSE(orv::spell::InstalledDictionary(QStringLiteral("ENGLISH")).isEmpty())
        << "scripts/install-deps.sh installs the English dictionary";
    // The learned word is written to a file in this folder, so the folder has to exist before the
    // check runs.
    QDir().mkpath(QDir(root).filePath(QStringLiteral("editor")));
    open();
    page->ENotes->setPlainText(QStringLiteral("Hail damgae on the qwertzy ridge."));
    QStringList unknown;
    // The runner is global and captures locals of this test, so the previous one is kept and put
    // back right after the check.
    auto previous = orv::spell::SetSpellDialogRunner([&](orv::spell::TSpellDialog &dialog) {
        unknown << dialog.NotFoundWord->text();
        // The two unknown words take different ways: the first is replaced in the text, the second
        // is left as typed and added to the user's word list.
        if (dialog.NotFoundWord->text() == QLatin1String("damgae")) {
            dialog.ChangeTo->setText(QStringLiteral("damage"));
            return int(orv::spell::TSpellDialog::ChangeWord);
        }
        return int(orv::spell::TSpellDialog::AddWord);
    });
    page->BitBtn1->click();
    orv::spell::SetSpellDialogRunner(previous);
    EXPECT_EQ(unknown, QStringList({"damgae", "qwertzy"}));
    EXPECT_EQ(page->ENotes->toPlainText(), QStringLiteral("Hail damage on the qwertzy ridge."));
    EstimateTable->post(); // the edit's text goes into the row as it is posted
    EXPECT_EQ(estimateText("Notes"), QStringLiteral("Hail damage on the qwertzy ridge."));
    QFile words(QDir(root).filePath(QStringLiteral("editor/USERDCT.TXT")));
    ASSERT_TRUE(words.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(words.readAll()).contains(QStringLiteral("qwertzy")));
}

TEST_F(CoverPage, TheBreakoutNamesComeFromTheDataRootsFile)
{
    open({{"ClmBrkOut", QStringLiteral("Storm")}});
    ASSERT_EQ(page->BreakoutTable()->recordCount(), 2);
    // The list stands on the name stored in the estimate, which is the second entry, and not on
    // its first row.
    EXPECT_EQ(page->BreakoutTable()->fieldByName(QStringLiteral("ClmBrkOut"))->asString(), "Storm");
    EXPECT_EQ(page->dbluClmBrkOut->count(), 2);
    page.reset();

    QFile::remove(QDir(root).filePath(QStringLiteral("ClmBrkOut.kbm")));
    // The page reads the file while it is being created, so the file is removed between two pages.
    // A missing list is reported, but the page still opens with an empty table.
    openPage();
    EXPECT_EQ(messages->texts(),
              QStringList{"The Claim Breakout ComboBox table is missing.\r\n\r\nPlease call Orvane Technical Support."});
    EXPECT_EQ(page->BreakoutTable()->recordCount(), 0);
    page.reset();

    messages->clear();
    // The text breaks off inside the table definition, which must be told apart from a missing
    // file. The start of the message alone is compared.
    orv::test::writeFile(QDir(root).filePath(QStringLiteral("ClmBrkOut.kbm")), "\"@@TABLEDEF START@@\"\r\n\"Index=");
    openPage();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().first().startsWith("The Claim Breakout ComboBox table is damaged"));
    EXPECT_EQ(page->BreakoutTable()->recordCount(), 0);
}

TEST_F(CoverPage, XmlOpensTheRegisteredDialog)
{
    open();
    int shown = 0;
    SetVelixExportDialog([&shown](QWidget *) { ++shown; });
    page->VelixBtnClick();
    // The hook refers to the local counter, so it is taken out before the test ends.
    SetVelixExportDialog({});
    EXPECT_EQ(shown, 1);
}

TEST_F(CoverPage, RiskOpensTheRiskScreenOverTheRow)
{
    open();
    answer([](QDialog &d) {
        // The cast to a reference throws if some other dialog opens, so a wrong one cannot be
        // answered by mistake.
        auto &risk = dynamic_cast<TPFRisk &>(d);
        risk.CBTypeOfRisk->setCurrentIndex(1);
        EstimateTable->fieldByName(QStringLiteral("TypeOfRisk"))->setAsString(risk.CBTypeOfRisk->currentText());
        risk.done(orv::mrOk);
        return int(orv::mrOk);
    });
    page->SBRiskClick();
    EXPECT_EQ(shownDialogs, QStringList{"TPFRisk"});
    EXPECT_EQ(estimateText("TypeOfRisk"), "Commercial");
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
}

TEST_F(CoverPage, TheContractorEditionEditsTheInventorysCoverageTerms)
{
    // Set before the page is created, since the set of visible controls depends on it.
    contractor = true;
    const int id = addCoverage(true);
    openEstimate({{"UniqueTransaction", 1}, {"EstimateType", 9}, {"OrigEstType", 9}, {"ApplyCoverage", true},
                  {"Coverage", id}});
    openPage();
    for (QWidget *w : std::initializer_list<QWidget *>{page->CBCov, page->Coveragelookup, page->CBUseOnForms, page->CBRcc,
                                                       page->CBForceRcc, page->EUppRCV, page->EUppACV})
        EXPECT_FALSE(w->isVisibleTo(page.get())) << w->objectName().toStdString();
    EXPECT_TRUE(page->EDefaultST->isVisibleTo(page.get()));
    ASSERT_TRUE(page->ECoverageLimit->isVisibleTo(page.get()));
    EXPECT_EQ(page->LCoverage->text(), "Coverage:");
    // Goes through the page's own cursor, which stands on the inventory's coverage; FormClose has
    // to save the amount. The check afterwards opens the table again and looks the row up by id.
    page->CoverageTable()->fieldByName(QStringLiteral("LimitAmount"))->setAsFloat(42000);
    page->FormClose();
    orv::db::Table c(claimDir, QStringLiteral("Coverage.db"));
    c.open();
    ASSERT_TRUE(c.findKey({id}));
    EXPECT_EQ(c.fieldByName(QStringLiteral("LimitAmount"))->asFloat(), 42000);
    EXPECT_FALSE(c.fieldByName(QStringLiteral("InUse"))->asBoolean()); // not held again
    page.reset();

    // Points the inventory at an id that does not exist, so the page must show the notice in place
    // of coverage terms.
    editRow(*EstimateTable, {{"Coverage", id + 50}});
    openPage();
    EXPECT_TRUE(page->LNoCoverage->isVisibleTo(page.get()));
    EXPECT_EQ(page->LNoCoverage->text(), "\r\n\r\nNo Coverage Information\r\nTied To This Inventory");
    page->FormClose();
}

TEST_F(CoverPage, TheDatabaseNamesGetAHintOnlyWhenTheyDoNotFit)
{
    open({{"GMTName", QStringLiteral("Standard")}});
    page->resize(900, 700);
    // 60 pixels are too narrow for the long database name, while 400 hold the short GMT name. The
    // widths are set before ShowGMTHints because it compares the text with them.
    page->EDB->setFixedWidth(60);
    page->EGMT->setFixedWidth(400);
    page->ShowGMTHints();
    EXPECT_EQ(page->EDB->toolTip(), "ORVANE Commercial/Residential");
    EXPECT_EQ(page->EGMT->toolTip(), "");
}

} // namespace
