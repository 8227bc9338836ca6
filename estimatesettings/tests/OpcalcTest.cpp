/*
 * Exercises the form that excludes trades and subtrades from overhead and profit, mostly by
 * selecting tree nodes and calling the button handlers directly. The outcome is compared in
 * several places that must agree: the right tree, the IsExcluded flags in the claim's Trades.db
 * and the number of times the refill callback ran. Further tests cover the variable and fixed
 * modes and the named templates kept in the building database. open() comes first, as the helpers
 * use the form it builds, and a template dialog's answer is set before the click that shows the
 * dialog.
 */
#include "areas/Listsave.h"
#include "estimatesettings/Opcalc.h"
#include "estimatesettings/tests/SettingsFixture.h"
#include "platform/core/MessageService.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

using orv::test::editRow;
using orv::test::SettingsTest;

class OPEntryTest : public SettingsTest {
protected:
    std::unique_ptr<TOPEntry> form;
    // Counts the calls of the callback handed to the form, which shows how often an action made
    // the caller refresh.
    int refills = 0;
    orv::ScopedMessageRecorder messages;

    // The extra values go into the estimate before the form is built, so the form starts from
    // them, for example from a stored mode.
    void open(orv::test::FieldValues more = {})
    {
        openBuildingEstimate(more);
        // The callback captures this fixture, so the form must not outlive it; TearDown resets it.
        form = std::make_unique<TOPEntry>(nullptr, buildingDb, [this] { ++refills; });
    }
    void TearDown() override
    {
        form.reset();
        SettingsTest::TearDown();
    }
    // Subtrade 0 stands for the trade node itself, here and in move() and takeBack().
    QTreeWidgetItem *left(int trade, int subtrade) const
    {
        return TOPEntry::FindTradeNode(form->TradesInEst, trade, subtrade);
    }
    // Selects the node and then calls the handler, which works on the tree's current item.
    void move(int trade, int subtrade)
    {
        form->TradesInEst->setCurrentItem(left(trade, subtrade));
        form->SpeedButton1Click();
    }
    void takeBack(int trade, int subtrade)
    {
        form->TradesExcluded->setCurrentItem(TOPEntry::FindTradeNode(form->TradesExcluded, trade, subtrade));
        form->SpeedButton2Click();
    }
    // The right tree as "trade/subtrade" in display order.
    QStringList excludedNodes() const
    {
        QStringList out;
        for (int i = 0; i < form->TradesExcluded->topLevelItemCount(); ++i) {
            QTreeWidgetItem *t = form->TradesExcluded->topLevelItem(i);
            // A trade gets its own "/0" entry, so a trade node left behind without children would
            // still show in the list.
            out << QStringLiteral("%1/0").arg(TOPEntry::NodeTrade(t));
            for (int j = 0; j < t->childCount(); ++j)
                out << QStringLiteral("%1/%2").arg(TOPEntry::NodeTrade(t)).arg(TOPEntry::NodeSubtrade(t->child(j)));
        }
        return out;
    }
    // The claim's Trades.db rows of estimate 1 as "trade/subtrade/excluded".
    QStringList tradeRows() const
    {
        orv::db::Table t(claimDir, QStringLiteral("Trades.db"));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("EstimateID"))->asInteger() == 1)
                out << QStringLiteral("%1/%2/%3")
                           .arg(t.fieldByName(QStringLiteral("Trade"))->asInteger())
                           .arg(t.fieldByName(QStringLiteral("Subtrade"))->asInteger())
                           .arg(t.fieldByName(QStringLiteral("IsExcluded"))->asBoolean() ? 1 : 0);
        // Sorting as text makes the result independent of the order in which the rows were
        // written. The numbers used here have one digit, so this is also their numeric order.
        out.sort();
        return out;
    }
    QStringList tableRows(const char *table, const QStringList &fields) const
    {
        orv::db::Table t(buildingDb, QLatin1String(table));
        // A template table that does not exist yet counts as having no rows, so a test can check
        // that nothing was stored.
        if (!t.exists())
            return {};
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next()) {
            QStringList row;
            for (const QString &f : fields)
                row << t.fieldByName(f)->asString();
            out << row.join(QLatin1Char('/'));
        }
        return out;
    }
    // Answers the next template dialog: a typed name, or a list entry by name.
    void answerList(const QString &name, bool fromList, int result = QDialog::Accepted)
    {
        // The name is captured by value because the lambda runs later, when the dialog appears,
        // and the argument may be gone by then.
        answerDialogs<TListSaveForm>(
            [name, fromList](TListSaveForm &list) {
                // The two ways differ even for the same text: choosing an entry sets the current
                // index, while setEditText leaves the index alone. Storing depends on this, as a
                // chosen entry is replaced and a typed name makes a new template.
                if (fromList)
                    list.cb->setCurrentIndex(list.cb->findText(name));
                else
                    list.cb->setEditText(name);
            },
            result);
    }
    void store(const QString &name)
    {
        answerList(name, false);
        form->SpeedButton3Click();
    }
};

TEST_F(OPEntryTest, BuildsTheCostDatabaseTreeWithNodeDataAndPictures)
{
    open();
    ASSERT_EQ(form->TradesInEst->topLevelItemCount(), 2);
    QTreeWidgetItem *carpentry = form->TradesInEst->topLevelItem(0);
    EXPECT_EQ(carpentry->text(0), QStringLiteral("Carpentry"));
    EXPECT_EQ(TOPEntry::NodeTrade(carpentry), 1);
    EXPECT_EQ(TOPEntry::NodeSubtrade(carpentry), 0);
    // The picture tells the kind and state of a node: 0 for a closed trade, 1 for an expanded
    // trade and 2 for a subtrade.
    EXPECT_EQ(TOPEntry::NodePicture(carpentry), 0);
    ASSERT_EQ(carpentry->childCount(), 2);
    EXPECT_EQ(carpentry->child(1)->text(0), QStringLiteral("Trim"));
    EXPECT_EQ(TOPEntry::NodeSubtrade(carpentry->child(1)), 2);
    EXPECT_EQ(TOPEntry::NodePicture(carpentry->child(1)), 2);
    carpentry->setExpanded(true);
    EXPECT_EQ(TOPEntry::NodePicture(carpentry), 1);
    carpentry->setExpanded(false);
    EXPECT_EQ(TOPEntry::NodePicture(carpentry), 0);
    EXPECT_TRUE(excludedNodes().isEmpty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Overhead & Profit"));
    // Creation retotals and refills once.
    EXPECT_EQ(refills, 1);
}

TEST_F(OPEntryTest, ShowsTheStoredExclusionsAndKeepsTheRowsOfOtherEstimates)
{
    {
        // The inner scope ends this table object before the form opens the same data.
        orv::db::Table t(claimDir, QStringLiteral("Trades.db"));
        t.open();
        orv::test::appendRow(t, {{"EstimateID", 1}, {"Trade", 1}, {"Subtrade", 2}, {"IsExcluded", true}, {"RCV", 50.0}});
        orv::test::appendRow(t, {{"EstimateID", 2}, {"Trade", 2}, {"Subtrade", 1}, {"IsExcluded", true}});
        // A subtrade that the cost database does not have is not shown.
        orv::test::appendRow(t, {{"EstimateID", 1}, {"Trade", 9}, {"Subtrade", 1}, {"IsExcluded", true}});
    }
    open();
    // One of the three rows is left: the second belongs to estimate 2, and trade 9 is not in the
    // cost database. Trade node 1/0 has no row and is added to hold 1/2.
    EXPECT_EQ(excludedNodes(), QStringList({"1/0", "1/2"}));
    EXPECT_EQ(form->TradesExcluded->currentItem(), form->TradesExcluded->topLevelItem(0));
    EXPECT_TRUE(form->TradesExcluded->topLevelItem(0)->isExpanded());
}

TEST_F(OPEntryTest, MovingATradeExcludesEverySubtradeAndNeverWritesSubtradeZero)
{
    open();
    move(1, 0);
    EXPECT_EQ(excludedNodes(), QStringList({"1/0", "1/1", "1/2"}));
    // The trade node exists only in the tree; the table gets a row for each of its two subtrades
    // and none for 1/0.
    EXPECT_EQ(tradeRows(), QStringList({"1/1/1", "1/2/1"}));
    // One call came from creating the form and one from the move, although the move wrote two
    // rows.
    EXPECT_EQ(refills, 2);
    // A created row carries zero money and no minimum charge.
    orv::db::Table t(claimDir, QStringLiteral("Trades.db"));
    t.open();
    // The values are matched to the field names by position: estimate 1, trade 1, subtrade 1.
    ASSERT_TRUE(t.locate(QStringLiteral("EstimateID;Trade;Subtrade"), {1, 1, 1}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("RCV"))->asFloat(), 0.0);
    EXPECT_FALSE(t.fieldByName(QStringLiteral("ApplyMinCharge"))->asBoolean());
}

TEST_F(OPEntryTest, RemovingTheLastSubtradeTakesItsTradeAndMovingTheTradeAgainRestoresAll)
{
    open();
    move(1, 0);
    takeBack(1, 2);
    EXPECT_EQ(excludedNodes(), QStringList({"1/0", "1/1"}));
    // Taking back clears the flag and leaves the row, so 1/2 stays in the table with 0.
    EXPECT_EQ(tradeRows(), QStringList({"1/1/1", "1/2/0"}));
    move(1, 0);
    EXPECT_EQ(excludedNodes(), QStringList({"1/0", "1/1", "1/2"}));
    // The existing row is flagged again; a second row for 1/2 would show up here as an extra
    // entry.
    EXPECT_EQ(tradeRows(), QStringList({"1/1/1", "1/2/1"}));
    takeBack(1, 1);
    takeBack(1, 2);
    // The trade node goes with its last subtrade, so no empty 1/0 is left.
    EXPECT_TRUE(excludedNodes().isEmpty());
    EXPECT_EQ(tradeRows(), QStringList({"1/1/0", "1/2/0"}));
    // A single subtrade brings its trade node along.
    move(2, 1);
    EXPECT_EQ(excludedNodes(), QStringList({"2/0", "2/1"}));
    // Taking back a trade node clears all its subtrades.
    takeBack(2, 0);
    EXPECT_TRUE(excludedNodes().isEmpty());
    EXPECT_EQ(tradeRows(), QStringList({"1/1/0", "1/2/0", "2/1/0"}));
}

TEST_F(OPEntryTest, SpaceMovesInTheLeftTreeAndRemovesInTheRightAndClearListEmptiesAll)
{
    open();
    form->TradesInEst->setCurrentItem(left(2, 0));
    // The event is sent straight to each tree, which needs no keyboard focus. sendEvent does not
    // take ownership, so one object on the stack serves both sends.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(form->TradesInEst, &space);
    EXPECT_EQ(excludedNodes(), QStringList({"2/0", "2/1"}));
    form->TradesExcluded->setCurrentItem(TOPEntry::FindTradeNode(form->TradesExcluded, 2, 1));
    QCoreApplication::sendEvent(form->TradesExcluded, &space);
    EXPECT_TRUE(excludedNodes().isEmpty());
    move(1, 0);
    move(2, 0);
    // Creating the form and the earlier moves have already raised the count, so only the
    // difference is checked.
    const int before = refills;
    form->SpeedButton4Click();
    EXPECT_TRUE(excludedNodes().isEmpty());
    EXPECT_EQ(tradeRows(), QStringList({"1/1/0", "1/2/0", "2/1/0"}));
    // Clearing three subtrades of two trades costs one refill, not one for each.
    EXPECT_EQ(refills, before + 1);
}

// The mode boxes: which box is clicked, from which stored mode.
struct ModeCase {
    const char *name;
    bool variableBefore;
    bool clickFixed;
    // The expected state after the click. In all four cases percentsEnabled equals variableAfter:
    // the enabled fields follow the stored mode, not the check marks.
    bool varChecked, fixedChecked, variableAfter, percentsEnabled;
};

class OPEntryModes : public OPEntryTest, public ::testing::WithParamInterface<ModeCase> {};

// Unchecking the active box leaves both boxes empty while the stored mode and the enabled fields
// stay as they were. In UncheckVariable the flag is still true and the percent fields are still
// open.
TEST_P(OPEntryModes, CheckingABoxSwitchesTheModeAndUncheckingStoresNothing)
{
    const ModeCase &c = GetParam();
    open({{"IsOPVariable", c.variableBefore}});
    EXPECT_EQ(form->CBVar->isChecked(), c.variableBefore);
    EXPECT_EQ(form->CBFixed->isChecked(), !c.variableBefore);
    (c.clickFixed ? form->CBFixed : form->CBVar)->click();
    EXPECT_EQ(form->CBVar->isChecked(), c.varChecked);
    EXPECT_EQ(form->CBFixed->isChecked(), c.fixedChecked);
    EXPECT_EQ(estimateFlag("IsOPVariable"), c.variableAfter);
    EXPECT_EQ(form->EOP->isEnabled(), c.percentsEnabled);
    EXPECT_EQ(form->CBCum->isEnabled(), c.percentsEnabled);
    EXPECT_EQ(form->RGBasis->isEnabled(), c.percentsEnabled);
    // The amount fields are enabled exactly when the percent fields are not.
    EXPECT_EQ(form->EOR->isEnabled(), !c.percentsEnabled);
    EXPECT_EQ(form->EPD->isEnabled(), !c.percentsEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OPEntryModes,
    ::testing::Values(ModeCase{"VariableToFixed", true, true, false, true, false, false},
                      ModeCase{"FixedToVariable", false, false, true, false, true, true},
                      ModeCase{"UncheckVariable", true, false, false, false, true, true},
                      ModeCase{"UncheckFixed", false, true, false, false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OPEntryTest, FixedAmountsStandAndOnlyTheirACVIsComputed)
{
    open({{"IsOPVariable", false}});
    for (auto [edit, text] : {std::pair{form->EOR, "100"}, std::pair{form->EOD, "20"}, std::pair{form->EPR, "50"}}) {
        // Selecting the old text makes the typed digits replace it instead of being added to it.
        // Typing also emits textEdited, which setText would not.
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(text));
    }
    form->EORChange();
    EXPECT_DOUBLE_EQ(EstimateTable->fieldByName(QStringLiteral("O_RCV"))->asFloat(), 100);
    // The entered 100 less the entered 20 gives 80. Nothing was entered to take off the 50 below,
    // so that amount stays whole.
    EXPECT_DOUBLE_EQ(EstimateTable->fieldByName(QStringLiteral("O_ACV"))->asFloat(), 80);
    EXPECT_DOUBLE_EQ(EstimateTable->fieldByName(QStringLiteral("P_ACV"))->asFloat(), 50);
}

TEST_F(OPEntryTest, CumulativeAndBasisAreStored)
{
    open({{"IsOPVariable", true}, {"OPBasis", 0}});
    form->CBCum->click();
    // The button's ID in the group is the value that ends up in OPBasis.
    form->BasisButtons->button(2)->click();
    EXPECT_TRUE(estimateFlag("IsOPCumulative"));
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("OPBasis"))->asInteger(), 2);
    form->done(orv::mrOk);
    // Closing the form must not leave the estimate in an open edit; Browse shows that the changes
    // were finished.
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
}

TEST_F(OPEntryTest, StoreRecallAndDeleteTemplates)
{
    open();
    // Recall and Delete without a template show nothing.
    int shown = 0;
    // The handler only counts, so a dialog that did appear would be noticed and would also be
    // answered.
    answerDialogs<TListSaveForm>([&shown](TListSaveForm &) { ++shown; }, QDialog::Accepted);
    form->SpeedButton5Click();
    form->SpeedButton8Click();
    EXPECT_EQ(shown, 0);

    store(QString());
    EXPECT_EQ(messages->texts(), QStringList({"Less Trade Macros Must Be Named."}));
    EXPECT_TRUE(tableRows("ltrades.db", {"Name"}).isEmpty());

    move(1, 0);
    store(QStringLiteral("Carpentry only"));
    const QStringList templates = tableRows("ltrades.db", {"Unique", "Name"});
    ASSERT_EQ(templates.size(), 1);
    // The part before the slash is the template's key. It is needed because the name alone stops
    // being unique further down.
    const QString first = templates[0].section(QLatin1Char('/'), 0, 0);
    EXPECT_EQ(tableRows("lsubs.db", {"KeyLink", "Trade", "Subtrade"}),
              QStringList({first + "/1/1", first + "/1/2"}));

    // A typed name equal to a stored one makes a second template of that name.
    takeBack(1, 0);
    move(2, 1);
    store(QStringLiteral("Carpentry only"));
    ASSERT_EQ(tableRows("ltrades.db", {"Name"}), QStringList({"Carpentry only", "Carpentry only"}));

    // Recall the first: the right tree and Trades.db follow.
    answerList(QStringLiteral("Carpentry only"), true);
    form->SpeedButton5Click();
    EXPECT_EQ(excludedNodes(), QStringList({"1/0", "1/1", "1/2"}));
    // Recall replaces the exclusions rather than adding to them: 2/1 was excluded before and now
    // has 0, while both carpentry rows are flagged again.
    EXPECT_EQ(tradeRows(), QStringList({"1/1/1", "1/2/1", "2/1/0"}));

    // Storing over a chosen entry replaces its links.
    takeBack(1, 1);
    answerList(QStringLiteral("Carpentry only"), true);
    form->SpeedButton3Click();
    // The first template had links for 1/1 and 1/2. With 1/1 taken back, storing over it leaves
    // one link, for 1/2.
    EXPECT_EQ(tableRows("lsubs.db", {"KeyLink", "Subtrade"}).filter(first + "/").size(), 1);

    // Delete leaves the template's links.
    const int links = int(tableRows("lsubs.db", {"KeyLink"}).size());
    answerList(QStringLiteral("Carpentry only"), true);
    form->SpeedButton8Click();
    EXPECT_EQ(tableRows("ltrades.db", {"Name"}).size(), 1);
    EXPECT_EQ(tableRows("lsubs.db", {"KeyLink"}).size(), links);
}

TEST_F(OPEntryTest, ARecalledSubtradeTheDatabaseNoLongerHasIsSkipped)
{
    open();
    move(1, 0);
    store(QStringLiteral("Old"));
    {
        // The subtrade is deleted after the template was stored, so the template still links to
        // 1/2.
        orv::db::Table subs(buildingDb, QStringLiteral("SUBTRADE.DB"));
        subs.open();
        ASSERT_TRUE(subs.locate(QStringLiteral("Trade;Subtrade"), {1, 2}));
        subs.deleteRecord();
    }
    // The old form goes first, so that the two never exist together; the new one is built from the
    // reduced cost database.
    form.reset();
    form = std::make_unique<TOPEntry>(nullptr, buildingDb, [this] { ++refills; });
    // The move above is still stored in Trades.db, so the new form would show 1/1 by itself.
    // Clearing the list makes sure that what appears next comes from the recall.
    form->SpeedButton4Click();
    answerList(QStringLiteral("Old"), true);
    form->SpeedButton5Click();
    EXPECT_EQ(excludedNodes(), QStringList({"1/0", "1/1"}));
}

TEST_F(OPEntryTest, ContentsCaptions)
{
    open();
    // The captions are switched on a form that is already built, so the call has to come after
    // open().
    form->UseContentsCaptions();
    EXPECT_EQ(form->GBTrades->title(), QStringLiteral("Categories Excluded from Overhead and Profit"));
    EXPECT_EQ(form->LAllTrades->text(), QStringLiteral("All Categories and Subcategories"));
    EXPECT_EQ(form->LExcluded->text(), QStringLiteral("Categories Excluded From O&&P"));
}

} // namespace
