/*
 * Drives two depreciation rule editors, one working on an estimate and one on a cost database,
 * through their own widgets and then checks what they left in the tables. A test opens its data
 * through the shared fixture, creates the editor, and queues the answers to prompts and modal
 * dialogs before the click that asks for them. Rules are compared as text rows: scope or trade,
 * subtrade, name, then three numbers. These rows are read from the claim or database directory and
 * not from the editor's cursors, so a match shows that the edit was really posted.
 */
#include "areas/Listsave.h"
#include "estimatesettings/Depglob.h"
#include "estimatesettings/Deplocal.h"
#include "estimatesettings/tests/SettingsFixture.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"

#include <QGroupBox>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

using orv::test::appendRow;
using orv::test::editRow;
using orv::test::SettingsTest;

// ---------------------------------------------------------------- the local editor

class LocalDepEdit : public SettingsTest {
protected:
    // Created without a parent, so this pointer is the owner. In a reset with a Create call the
    // argument is evaluated first: the next editor is built while the previous one still exists.
    std::unique_ptr<TFLocalDepEdit> editor;

    // Flags and the optional line item are in place before the editor is created, so it starts on
    // the finished estimate. The line item matters at the exit: without one, even an accepted
    // change ends in mrCancel.
    void open(bool withLineItem = false, orv::test::FieldValues flags = {})
    {
        openBuildingEstimate(flags);
        if (withLineItem)
            addLineItem();
        editor.reset(TFLocalDepEdit::CreateForEstimate(nullptr, EstimateTable, claimDir));
    }
    // Rules of the estimate as the claim's Deps.db holds them.
    QStringList rules() const { return depRows(claimDir, "EstimateID", 1); }
    // The index is the button's id in the group: 0 none, 1 scope, 2 trade, 3 scope with age, 4
    // trade with age. click() runs the handler as a user's click does, and has no effect on a
    // disabled button.
    void chooseMethod(int index)
    {
        editor->MethodButtons->button(index)->click();
    }
    // Sets a percent of the first rule the cursor shows and posts it, as the grid does.
    void typePercent(orv::db::Table *cursor, const char *field, double value)
    {
        // Works on the editor's own cursor, so that the post counts as an edit made in the editor.
        cursor->first();
        cursor->edit();
        cursor->fieldByName(QLatin1String(field))->setAsFloat(value);
        cursor->post();
    }
    int done()
    {
        editor->BB_DoneClick();
        return editor->result();
    }
    // Stores a table in the cost database under `name` (typed) or a list entry.
    void store(const QString &name, bool fromList = false)
    {
        // The answer has to be installed before SpeedButton2Click, which opens the name dialog and
        // waits for it. With fromList the name must already be stored, since findText gives -1 for
        // an unknown one and that clears the selection.
        answerDialogs<TListSaveForm>(
            [name, fromList](TListSaveForm &list) {
                if (fromList)
                    list.cb->setCurrentIndex(list.cb->findText(name));
                else
                    list.cb->setEditText(name);
            },
            QDialog::Accepted);
        editor->SpeedButton2Click();
    }
    void recall(const QString &name)
    {
        answerDialogs<TDLGOpenBox>(
            [name](TDLGOpenBox &box) {
                const auto found = box.CabinetList->findItems(name, Qt::MatchExactly);
                // A failed assertion leaves this lambda but not the test that called recall.
                ASSERT_FALSE(found.isEmpty());
                box.CabinetList->setCurrentItem(found.first());
                box.OKBtnClick();
            },
            orv::mrOk);
        editor->SpeedButton1Click();
    }
};

TEST_F(LocalDepEdit, AnEstimateWithoutRulesOpensOnNoneWithThePlainExit)
{
    open();
    EXPECT_EQ(editor->MethodIndex(), 0);
    EXPECT_FALSE(editor->CBMatOnly->isEnabled());
    EXPECT_EQ(editor->RB1->text(), "Exit");
    EXPECT_TRUE(editor->RB1->isChecked());
    EXPECT_FALSE(editor->RB2->isEnabled());
    EXPECT_EQ(editor->windowTitle(), "Local Depreciation Table Editor");
    EXPECT_EQ(done(), orv::mrCancel);
}

TEST_F(LocalDepEdit, ChoosingAMethodBuildsZeroedRulesAndDiscardsTheEnteredValues)
{
    open();
    chooseMethod(1);
    ASSERT_EQ(rules().size(), 9);
    EXPECT_EQ(rules().first(), "1/-1/TEAR OUT/0/0/0");
    typePercent(editor->Tbls, "Depreciation", 30);
    // No answer is queued for the replace question. The expected rows show that the switch goes
    // through all the same: nine scope rows, with the 30 just entered, give way to three zeroed
    // trade rows.
    chooseMethod(2);
    EXPECT_EQ(rules(), QStringList({"1/1/Framing/0/0/0", "1/2/Trim/0/0/0", "2/1/Hang/0/0/0"}));
    EXPECT_TRUE(editor->tradegrid->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->Tblt->recordCount(), 2); // the first trade's subtrades
}

TEST_F(LocalDepEdit, ReplacingEnteredRulesIsAskedFirstAndNoKeepsThem)
{
    const QString question = QStringLiteral("Changing the method replaces the depreciation rules of this estimate. Continue?");
    open();
    chooseMethod(1); // nothing to lose yet: no question
    EXPECT_FALSE(messages->texts().contains(question));
    typePercent(editor->Tbls, "Depreciation", 30);
    const QStringList entered = rules();
    // Guards the loop below: had the 30 not reached the table, comparing the rules with this
    // snapshot would prove little.
    ASSERT_NE(entered.first(), "1/-1/TEAR OUT/0/0/0");

    // Another method, the current one clicked again, and None. In these three cases the question
    // must come exactly once, and No must put the button back on method 1. Clearing the messages
    // on each pass allows the exact comparison.
    for (int other : {2, 1, 0}) {
        SCOPED_TRACE(other);
        messages->clear();
        messages->pushAnswer(orv::mrNo);
        chooseMethod(other);
        EXPECT_EQ(messages->texts(), QStringList{question});
        EXPECT_EQ(editor->MethodIndex(), 1);
        EXPECT_EQ(rules(), entered);
    }

    messages->clear();
    messages->pushAnswer(orv::mrYes);
    chooseMethod(2);
    EXPECT_EQ(messages->texts(), QStringList{question});
    EXPECT_EQ(editor->MethodIndex(), 2);
    EXPECT_EQ(rules(), QStringList({"1/1/Framing/0/0/0", "1/2/Trim/0/0/0", "2/1/Hang/0/0/0"}));
}

TEST_F(LocalDepEdit, APostedPercentMakesTheRulesUserDefinedAndOffersTheUpdateChoices)
{
    open(true, {{"DepByScope", true}, {"DepTableName", QStringLiteral("Stored")}});
    chooseMethod(1);
    // Choosing the method above is a change by itself. Clearing the flag leaves the post as the
    // one thing that can bring out the update choices.
    editor->RulesEdited = false; // as opened with rules
    typePercent(editor->Tbls, "Depreciation", 20);
    EXPECT_EQ(editor->TableName, "User Defined");
    EXPECT_FALSE(editor->RB1->isEnabled());
    EXPECT_EQ(editor->RB1->text(), "Accept New Factors and Exit");
    EXPECT_TRUE(editor->RB2->isEnabled());
    EXPECT_TRUE(editor->RB3->isEnabled());
    // With a line item in the estimate, plain acceptance is closed off and RB4 is preselected;
    // leaving it so gives mrYes.
    EXPECT_TRUE(editor->RB4->isChecked());
    EXPECT_EQ(done(), orv::mrYes);
    EXPECT_EQ(estimateText("DepTableName"), "User Defined");
    EXPECT_TRUE(estimateFlag("DepByScope"));
}

TEST_F(LocalDepEdit, SwitchingTheMethodAwayAndBackStillOffersTheUpdate)
{
    // The rules were rebuilt with zeros twice: the line items must be re-priced.
    open(true);
    chooseMethod(1);
    ASSERT_EQ(done(), orv::mrYes);
    editor.reset(TFLocalDepEdit::CreateForEstimate(nullptr, EstimateTable, claimDir));
    typePercent(editor->Tbls, "Depreciation", 40);
    // The 40 was posted without done(), and posting alone puts it in the claim's table. This third
    // editor therefore opens on an entered value but with no change of its own, as the Exit text
    // confirms.
    editor.reset(TFLocalDepEdit::CreateForEstimate(nullptr, EstimateTable, claimDir));
    ASSERT_EQ(editor->MethodIndex(), 1);
    ASSERT_EQ(editor->RB1->text(), "Exit");
    // Ends on the method it opened with, so comparing the first and last index would find no
    // difference. RulesChanged() must still be true, because the 40 is now 0.
    chooseMethod(2);
    chooseMethod(1);
    EXPECT_TRUE(editor->RulesChanged());
    EXPECT_TRUE(editor->RB4->isChecked());
    EXPECT_EQ(rules().first(), "1/-1/TEAR OUT/0/0/0");
    EXPECT_EQ(done(), orv::mrYes);
}

TEST_F(LocalDepEdit, AcceptingWithoutLineItemsSavesTheFactorsAndReturnsCancel)
{
    open();
    chooseMethod(3);
    // Without line items plain acceptance is the default. It saves the factors, yet returns
    // mrCancel because there is nothing to re-price.
    EXPECT_TRUE(editor->RB1->isChecked());
    EXPECT_EQ(editor->RB1->text(), "Accept New Factors and Exit");
    EXPECT_TRUE(editor->DBEdit1->isEnabled());
    EXPECT_EQ(done(), orv::mrCancel);
    EXPECT_TRUE(estimateFlag("DepByScope"));
    EXPECT_TRUE(estimateFlag("DepByAge"));
    EXPECT_EQ(estimateText("DepTableName"), "User Defined");
}

TEST_F(LocalDepEdit, AnUpdateChoiceWithoutChangesSavesNothing)
{
    open(true);
    // Forces an update choice with no change behind it. The exit has to go by what changed and not
    // by the checked button; a save would have written User Defined as the table name.
    editor->RB2->setEnabled(true);
    editor->RB2->setChecked(true);
    EXPECT_EQ(done(), orv::mrCancel);
    EXPECT_EQ(estimateText("DepTableName"), "");
}

TEST_F(LocalDepEdit, NoneDeletesTheRulesAndStoresUserDefinedWithoutFlags)
{
    // The seeded flags already describe method 3, so the second editor finds it again although the
    // first was not closed through done(). They also give None something to clear.
    open(false, {{"DepByScope", true}, {"DepByAge", true}, {"DepTableName", QStringLiteral("Old")}});
    chooseMethod(3);
    ASSERT_FALSE(rules().isEmpty());
    editor.reset(TFLocalDepEdit::CreateForEstimate(nullptr, EstimateTable, claimDir));
    ASSERT_EQ(editor->MethodIndex(), 3);
    chooseMethod(0);
    EXPECT_TRUE(rules().isEmpty());
    EXPECT_EQ(done(), orv::mrCancel);
    EXPECT_EQ(estimateText("DepTableName"), "User Defined");
    EXPECT_FALSE(estimateFlag("DepByScope"));
    EXPECT_FALSE(estimateFlag("DepByAge"));
}

// Both limits belong to the valid range: 0 and 100 pass silently, while -5 and 120 bring a
// warning. The value is kept either way.
struct WarningCase {
    double value;
    const char *warning; // empty: none
};
class LocalDepWarnings : public LocalDepEdit, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(LocalDepWarnings, OutOfRangeValuesAreWarnedAboutAndKept)
{
    open();
    chooseMethod(1);
    messages->clear();
    typePercent(editor->Tbls, "Depreciation", GetParam().value);
    const QString warning = QLatin1String(GetParam().warning);
    EXPECT_EQ(messages->texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
    // For 120 the expected start is 1/-1/TEAR OUT/120/. The closing slash keeps a longer number
    // from matching as well.
    EXPECT_TRUE(rules().first().startsWith(QStringLiteral("1/-1/TEAR OUT/%1/").arg(GetParam().value)));
}
INSTANTIATE_TEST_SUITE_P(Values, LocalDepWarnings,
                         ::testing::Values(WarningCase{120, "Depreciation value greater than 100% entered."},
                                           WarningCase{-5, "Depreciation value less than 0% entered."},
                                           WarningCase{100, ""}, WarningCase{0, ""}));

// One fill of trade 1. Buttons 3, 4 and 5 write the first, second and third number of a rule, so
// 2.5 typed for button 4 turns 1/1/Framing/0/0/0 into 1/1/Framing/0/2.5/0. The text abc is no
// number and must leave the zeros.
struct QuickFillCase {
    int method;
    int button; // 3, 4, 5
    const char *text;
    const char *firstTrade; // the rows of trade 1 after the fill
};
class LocalDepQuickFill : public LocalDepEdit, public ::testing::WithParamInterface<QuickFillCase> {};

TEST_P(LocalDepQuickFill, AllFillsTheShownSubtradesWithAValidNumberOnly)
{
    const QuickFillCase &c = GetParam();
    open();
    chooseMethod(c.method);
    messages->pushInput(QString::fromLatin1(c.text));
    (c.button == 3 ? editor->SpeedButton3 : c.button == 4 ? editor->SpeedButton4 : editor->SpeedButton5)->click();
    const QStringList all = rules();
    // The first two rows are trade 1, joined for one comparison. value(2) gives an empty string if
    // the third row is missing, so the test fails there instead of stopping on a bad index.
    EXPECT_EQ(all.mid(0, 2).join(QLatin1Char('|')), QLatin1String(c.firstTrade));
    EXPECT_EQ(all.value(2), "2/1/Hang/0/0/0"); // another trade is not shown: untouched
}
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalDepQuickFill,
    ::testing::Values(QuickFillCase{4, 3, "25", "1/1/Framing/25/0/0|1/2/Trim/25/0/0"},
                      QuickFillCase{4, 4, "2.5", "1/1/Framing/0/2.5/0|1/2/Trim/0/2.5/0"},
                      QuickFillCase{4, 5, "60", "1/1/Framing/0/0/60|1/2/Trim/0/0/60"},
                      QuickFillCase{2, 3, "15", "1/1/Framing/15/0/0|1/2/Trim/15/0/0"},
                      QuickFillCase{4, 3, "abc", "1/1/Framing/0/0/0|1/2/Trim/0/0/0"}));

TEST_F(LocalDepEdit, RecallFromAnEmptyStoreSaysSo)
{
    open();
    recall(QStringLiteral("none")); // the picker is never shown
    EXPECT_EQ(messages->texts(), QStringList{"No depreciation tables exist for chosen database."});
}

TEST_F(LocalDepEdit, StoreWithoutANameStoresNothingButSavesTheFactors)
{
    open();
    chooseMethod(1);
    // The refused name costs just the library entry: the database table stays empty, while the
    // estimate still gets its flag and table name.
    store(QString());
    EXPECT_EQ(messages->texts(), QStringList{"Tables Must Be Named."});
    orv::db::Table tables(buildingDb, QStringLiteral("DepTable.db"));
    tables.open();
    EXPECT_TRUE(tables.isEmpty());
    EXPECT_TRUE(estimateFlag("DepByScope"));
    EXPECT_EQ(estimateText("DepTableName"), "User Defined");
}

TEST_F(LocalDepEdit, StoredRulesComeBackInAnotherEstimate)
{
    open();
    chooseMethod(4);
    messages->pushInput(QStringLiteral("30"));
    editor->SpeedButton3->click();
    editor->CBMatOnly->setChecked(true);
    store(QStringLiteral("Aged trades"));
    EXPECT_EQ(editor->TableName, "Aged trades");
    EXPECT_EQ(estimateText("DepTableName"), "Aged trades");
    EXPECT_EQ(depRows(buildingDb, "TableID", 1), rules());
    {
        orv::db::Table tables(buildingDb, QStringLiteral("DepTable.db"));
        tables.open();
        ASSERT_EQ(tables.recordCount(), 1);
        EXPECT_FALSE(tables.fieldByName(QStringLiteral("ByScope"))->asBoolean());
        EXPECT_TRUE(tables.fieldByName(QStringLiteral("ByAge"))->asBoolean());
        EXPECT_TRUE(tables.fieldByName(QStringLiteral("MaterialOnly"))->asBoolean());
    }
    // Storing again under the chosen name replaces the stored rows.
    messages->pushInput(QStringLiteral("45"));
    // 45 goes to the third number of trade 1, so its first row is now 1/1/Framing/30/0/45 while
    // Hang keeps its zeros.
    editor->SpeedButton5->click();
    store(QStringLiteral("Aged trades"), true);
    EXPECT_EQ(depRows(buildingDb, "TableID", 1), rules());
    // Kept as a copy, since rules() reads estimate 1 and the recall below is checked for estimate
    // 2.
    const QStringList stored = rules();
    editor->BB_DoneClick();

    // A second estimate of the claim recalls them; without a method it is not asked.
    appendRow(*EstimateTable, {{"UniqueTransaction", 2}, {"EstimateType", 2}, {"OrigEstType", 2}});
    messages->clear();
    // appendRow left the estimate table on the new row, so this editor works for estimate 2.
    editor.reset(TFLocalDepEdit::CreateForEstimate(nullptr, EstimateTable, claimDir));
    recall(QStringLiteral("Aged trades"));
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(depRows(claimDir, "EstimateID", 2), stored);
    EXPECT_EQ(editor->MethodIndex(), 4);
    EXPECT_TRUE(editor->CBMatOnly->isChecked());
    EXPECT_EQ(editor->TableName, "Aged trades");
    // Nothing was edited after the recall, so the name Aged trades survives the exit and does not
    // become User Defined.
    EXPECT_EQ(done(), orv::mrCancel);
    EXPECT_EQ(estimateText("DepTableName"), "Aged trades");

    // With a method chosen, recalling asks first; No keeps the rules.
    editor.reset(TFLocalDepEdit::CreateForEstimate(nullptr, EstimateTable, claimDir));
    chooseMethod(1);
    messages->pushAnswer(orv::mrNo);
    recall(QStringLiteral("Aged trades"));
    // last() is used because the method change before may have brought its own question. Nine rows
    // are the scope rules; a recall would have left three.
    EXPECT_EQ(messages->texts().last(), "Replace with [Aged trades]");
    EXPECT_EQ(depRows(claimDir, "EstimateID", 2).size(), 9);
}

TEST_F(LocalDepEdit, StoreAndRecallNeedACompleteDatabaseChoice)
{
    open();
    DBRegistry->ClearSelection();
    editor->SpeedButton2Click();
    editor->SpeedButton1Click();
    EXPECT_EQ(messages->texts(), QStringList({"A Database and GMT Must Be Chosen", "A Database and GMT Must Be Chosen"}));
}

// ---------------------------------------------------------------- the library editor

class GlobalDepEdit : public SettingsTest {
protected:
    std::unique_ptr<TFGlobalDepEdit> editor;
    void open() { editor.reset(TFGlobalDepEdit::CreateForDatabase(nullptr, buildingDb)); }
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < editor->LBTables->count(); ++i)
            names << editor->LBTables->item(i)->text();
        return names;
    }
    // Opens the table anew at each call, so it returns what has been saved and not what the editor
    // still holds. The marker for a missing row keeps it apart from an empty field.
    QString stored(int id, const char *field)
    {
        orv::db::Table t(buildingDb, QStringLiteral("DepTable.db"));
        t.open();
        return t.findKey({id}) ? t.fieldByName(QLatin1String(field))->asString() : QStringLiteral("<none>");
    }
};

TEST_F(GlobalDepEdit, AnEmptyLibraryLeavesOnlyNewDoneAndHelp)
{
    open();
    EXPECT_EQ(editor->windowTitle(), "Depreciation Table Editor");
    EXPECT_EQ(editor->LBTables->count(), 0);
    for (QWidget *w : std::initializer_list<QWidget *>{editor->ename, editor->CBMatOnly, editor->RGMethod,
                                                       editor->SBDelete, editor->SBCopy})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(editor->SBNew->isEnabled());
    EXPECT_TRUE(editor->SBExit->isEnabled());
}

TEST_F(GlobalDepEdit, NewCopyRenameDeleteAndMethodChange)
{
    open();
    messages->pushInput(std::nullopt);
    editor->SBNewClick(); // cancelled
    EXPECT_EQ(editor->LBTables->count(), 0);
    messages->pushInput(QStringLiteral("Untitled Table"));
    editor->SBNewClick();
    EXPECT_EQ(listed(), QStringList{"Untitled Table"});
    // This editor has no None entry, so its indexes start one lower: 0 is scope, with nine rows,
    // and 1 is trade.
    EXPECT_EQ(editor->MethodIndex(), 0);
    EXPECT_EQ(depRows(buildingDb, "TableID", 1).size(), 9);
    EXPECT_EQ(stored(1, "ByScope"), "True");

    // By trade: zeroed subtrade rows at once; the method is saved when another table is chosen.
    editor->MethodButtons->button(1)->click();
    EXPECT_EQ(depRows(buildingDb, "TableID", 1), QStringList({"1/1/Framing/0/0/0", "1/2/Trim/0/0/0", "2/1/Hang/0/0/0"}));
    messages->pushInput(QStringLiteral("12"));
    editor->SpeedButton3->click();

    messages->pushInput(QStringLiteral("Copy of Untitled Table"));
    // Copying also moves the selection to the copy. Leaving the first table is what saves its
    // method, so its ByScope reads False from here on.
    editor->SBCopyClick();
    EXPECT_EQ(messages->shown().back().text, "Enter Name For New Table");
    EXPECT_EQ(listed(), QStringList({"Untitled Table", "Copy of Untitled Table"}));
    EXPECT_EQ(stored(1, "ByScope"), "False");
    EXPECT_EQ(depRows(buildingDb, "TableID", 2), depRows(buildingDb, "TableID", 1));
    EXPECT_EQ(depRows(buildingDb, "TableID", 2).first(), "1/1/Framing/12/0/0");
    EXPECT_EQ(editor->MethodIndex(), 1);

    // Renaming: the list at once, the table when another one is chosen.
    editor->ename->setText(QStringLiteral("Renamed"));
    // setText does not raise textEdited, so the field link is told by hand that the user changed
    // the text.
    editor->ename->findChild<orv::dataui::FieldLink *>()->userChanged();
    editor->ENameChange();
    EXPECT_EQ(listed().last(), "Renamed");
    editor->LBTables->setCurrentRow(0);
    // Setting the row from code is not a click, so the handler is called by hand. It leaves table
    // 2, which puts the new name into its row.
    editor->LBTablesClick();
    EXPECT_EQ(stored(2, "TableName"), "Renamed");

    messages->pushAnswer(orv::mrYes);
    editor->SBDeleteClick();
    EXPECT_EQ(messages->texts().last(), "Delete table [Untitled Table]");
    EXPECT_EQ(listed(), QStringList{"Renamed"});
    EXPECT_TRUE(depRows(buildingDb, "TableID", 1).isEmpty());
    EXPECT_EQ(stored(1, "TableName"), "<none>");
    messages->pushAnswer(orv::mrYes);
    // Deleting table 1 selected the remaining one, so the same handler now empties the library.
    // The editor must then fall back to no method at all, index -1.
    editor->SBDeleteClick();
    EXPECT_EQ(editor->LBTables->count(), 0);
    EXPECT_FALSE(editor->RGMethod->isEnabled());
    EXPECT_EQ(editor->MethodIndex(), -1);
    EXPECT_FALSE(editor->tradegrid->isVisibleTo(editor.get()));
    editor->SBExitClick();
    EXPECT_EQ(editor->result(), orv::mrOk);
}

TEST_F(GlobalDepEdit, AContentsDatabaseHasNoMaterialsOnlySwitch)
{
    DBRegistry->Select(QStringLiteral("ORVANE Personal Property"), QStringLiteral("Contents Std"));
    ASSERT_EQ(DBRegistry->SelectedKind, "CONTENTS");
    editor.reset(TFGlobalDepEdit::CreateForDatabase(nullptr, DBRegistry->GetDatabaseDir()));
    EXPECT_FALSE(editor->CBMatOnly->isVisibleTo(editor.get()));
    messages->pushInput(QStringLiteral("Contents table"));
    editor->SBNewClick();
    editor->FormClose();
    orv::db::Table t(DBRegistry->GetDatabaseDir(), QStringLiteral("DepTable.db"));
    t.open();
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_FALSE(t.fieldByName(QStringLiteral("MaterialOnly"))->asBoolean());
}

} // namespace
