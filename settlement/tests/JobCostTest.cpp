// The job cost calculator on a claim with two estimates: the rows made on first opening,
// "Reset", an edited actual cost, the export and the printed statement.
#include "settlement/MTJobCst.h"

#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGrid.h"
#include "platform/report/ReportExport.h"
#include "platform/tableexchange/TableWizards.h"
#include "printing/Mtprtq.h"
#include "reports/TradeKeeper.h"
#include "reports/tests/JobCostTables.h"
#include "printing/tests/PreviewText.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace orv::test;

// Builds a cost database with subtrades 1.1, 1.2, 2.1 and 3.1, an estimate with known costs, and
// two estimate records. Members are destroyed in reverse order of declaration, so the registry
// goes before the database it points to. The globals DBRegistry and CurrentEstimate borrow from
// these members, and TearDown clears them before the members are freed.
class JobCostTest : public ClaimFolderFixture {
protected:
    QString costDb;
    std::unique_ptr<TKVWDatabase> database;
    std::unique_ptr<TKVWDBRegistry> registry;
    std::unique_ptr<TKVWEstimate> totals;
    std::unique_ptr<orv::db::Table> estimates;
    std::unique_ptr<TForm_MTJobCst> form;

    // The base class runs first because dir and claimDir come from it. A failed ASSERT in SetUp
    // makes the test framework skip the test body, so no test starts on a half-built claim.
    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        costDb = dir.file(QStringLiteral("Databases/db.1"));
        makeTradeTables(costDb, {{1, "Demolition", {{1, "Tear out"}, {2, "Haul"}}},
                                 {2, "Drywall", {{1, "Hang"}}},
                                 {3, "Paint", {{1, "Walls"}}}});
        database = std::make_unique<TKVWDatabase>(QStringLiteral("Test"), costDb, QString(), false);
        registry = std::make_unique<TKVWDBRegistry>(dir.file(QStringLiteral("NoDatabases")), QString(), QString(),
                                                    QString(), QString());
        // The database is selected by hand, pointer and flag together. The registry does not own
        // it; the fixture's database member does.
        registry->SelectedDatabase = database.get();
        registry->DatabaseSelected = true;
        DBRegistry = registry.get();
        // Trade 1: 100 + 0.0004; trade 2: 80; trade 3: nothing.
        totals = totalsWithCells(dir.file(QStringLiteral("scratch")), {{1, 1, 100}, {1, 2, 0.0004}, {2, 1, 80}});
        // The 0.0004 of subtrade 1.2 is not zero but rounds to $0.00 as text. That separates two
        // rules: the export offers the row, while the printed statement leaves it out.
        CurrentEstimate = totals.get();
        for (const char *mask : {"estimate.*", "localpb.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        estimates = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Estimate.db"));
        estimates->open();
        // Two estimates share the claim, so tests can show that work on 11 leaves the rows of 12
        // alone and the other way round.
        orv::test::addRow(*estimates, {{"UniqueTransaction", 11}, {"EstimateType", 2}});
        orv::test::addRow(*estimates, {{"UniqueTransaction", 12}, {"EstimateType", 2}});
    }
    // The form goes first because it was given a pointer to the estimates table. The modal runner
    // is cleared because tests install lambdas that refer to their own local variables.
    void TearDown() override
    {
        form.reset();
        orv::controls::SetModalRunner({});
        CurrentEstimate = nullptr;
        DBRegistry = nullptr;
        estimates.reset();
        ClaimFolderFixture::TearDown();
    }

    // The old form is closed before the cursor of the shared table moves. CreateForEstimate
    // receives no estimate number, so the record located here decides which estimate is opened. A
    // failed ASSERT leaves just this helper, with form empty.
    void openFor(int estimate)
    {
        form.reset();
        ASSERT_TRUE(estimates->locate(QStringLiteral("UniqueTransaction"), {estimate}));
        form = TForm_MTJobCst::CreateForEstimate(nullptr, estimates.get(), claimDir);
    }
    // The estimate's job cost rows: trade.subtrade -> actual cost.
    std::map<QString, double> rowsOf(int estimate, const char *field = "ActualCost") const
    {
        // A separate table object reads what has been posted to the claim folder, whatever filter
        // or unposted edit the form has. The map is keyed "trade.subtrade", so the Hang row of
        // trade 2 becomes "2.1".
        orv::db::Table t(claimDir, QStringLiteral("MTJobCst.db"));
        t.setFilter(QStringLiteral("EstimateID = %1").arg(estimate));
        t.setFiltered(true);
        t.open();
        std::map<QString, double> rows;
        for (t.first(); !t.eof(); t.next())
            rows[t.fieldByName(QStringLiteral("Trade"))->asString() + QLatin1Char('.') +
                 t.fieldByName(QStringLiteral("Subtrade"))->asString()] = t.fieldByName(QLatin1String(field))->asFloat();
        return rows;
    }
    // Selects the trade in the trades grid and sets the actual cost of its subtrade.
    void enterActual(int trade, int subtrade, double value)
    {
        // The trade has to be located first: the subtrade table holds the rows of the selected
        // trade, and subtrade number 1 occurs in each of the three trades.
        ASSERT_TRUE(form->TblTrades->locate(QStringLiteral("Trade"), {trade}));
        ASSERT_TRUE(form->TblMTJobCst->locate(QStringLiteral("Subtrade"), {subtrade}));
        form->TblMTJobCst->edit();
        form->TblMTJobCst->fieldByName(QStringLiteral("ActualCost"))->setAsFloat(value);
        // The new cost reaches the table, the keeper's totals and the footer through this post, so
        // callers can check them right after the helper returns.
        form->TblMTJobCst->post();
    }
    // In the trades grid, column 2 sums the estimated cost, column 3 the actual cost and column 4
    // the difference between them.
    QString footer(int column) const { return form->wwDBGrid1->gridModel()->footerText(column); }
    // The check box is set before the print button is clicked, because the statement takes its
    // layout from it.
    QString printed(bool subtrades)
    {
        form->CheckBox1->setChecked(subtrades);
        return PreviewText(*form->ReportSystem1, [this] { form->SpeedButton2->click(); });
    }
};

TEST_F(JobCostTest, FirstOpeningMakesOneRowPerSubtradeAndShowsTheFirstTrade)
{
    openFor(11);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Job Cost Calculator"));
    EXPECT_EQ(rowsOf(11), (std::map<QString, double>{{"1.1", 0}, {"1.2", 0}, {"2.1", 0}, {"3.1", 0}}));
    // Rows are made for the estimate that is opened; 12 stays without rows until it is opened
    // itself.
    EXPECT_TRUE(rowsOf(12).empty());
    EXPECT_EQ(form->TblTrades->recordCount(), 3);
    EXPECT_EQ(form->TblMTJobCst->recordCount(), 2); // trade 1's subtrades
    EXPECT_EQ(form->TblMTJobCst->fieldByName(QStringLiteral("Code"))->asString(), QStringLiteral("1.1"));
    EXPECT_EQ(form->TblMTJobCst->fieldByName(QStringLiteral("EstCost"))->asString(), QStringLiteral("$100.00"));
    // With an estimate of $100.00 and no actual cost the whole amount is profit, hence 100%. The
    // two trailing blanks belong to the expected text.
    EXPECT_EQ(form->TblMTJobCst->fieldByName(QStringLiteral("Profit"))->asString(), QStringLiteral("100%  "));
    EXPECT_EQ(form->TblTrades->fieldByName(QStringLiteral("Code"))->asString(), QStringLiteral("1.0"));
    // 100 + 0.0004 + 80 gives 180.0004, shown as $180.00.
    EXPECT_EQ(footer(2), QStringLiteral("$180.00"));
    // Selecting another trade shows its subtrades.
    ASSERT_TRUE(form->TblTrades->locate(QStringLiteral("Trade"), {2}));
    EXPECT_EQ(form->TblMTJobCst->recordCount(), 1);
    EXPECT_EQ(form->TblMTJobCst->fieldByName(QStringLiteral("ScreenName"))->asString(), QStringLiteral("Hang"));
    // Only the actual cost can be edited in the subtrade grid.
    orv::dataui::DataGridModel *grid = form->wwDBGrid2->gridModel();
    // Checks both directions: ActualCost must be editable and the other columns must not be. The
    // column number is printed on a mismatch.
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_EQ(grid->isColumnEditable(c), grid->columnFieldName(c) == QLatin1String("ActualCost")) << c;
    EXPECT_TRUE(form->wwDBGrid1->readOnly());
}

TEST_F(JobCostTest, AnEditedActualCostMovesTheTradeAndTheFooter)
{
    openFor(11);
    enterActual(1, 1, 100);
    EXPECT_EQ(form->Keeper()->GetActualText("1"), QStringLiteral("$100.00"));
    // The second entry replaces the first. The trade must show 150, not 250, so the keeper has to
    // take back the old value when it adds the new one.
    enterActual(1, 1, 150);
    EXPECT_EQ(form->Keeper()->GetActualText("1"), QStringLiteral("$150.00"));
    // 100.0004 - 150 is -49.9996, which rounds to 50.00 and is shown in parentheses because it is
    // negative.
    EXPECT_EQ(form->Keeper()->GetVarianceText("1"), QStringLiteral("($50.00)"));
    EXPECT_EQ(footer(3), QStringLiteral("$150.00"));
    EXPECT_EQ(footer(4), QStringLiteral("$30.00"));
    ASSERT_TRUE(form->TblTrades->locate(QStringLiteral("Trade"), {1}));
    EXPECT_EQ(form->TblTrades->fieldByName(QStringLiteral("Actual"))->asString(), QStringLiteral("$150.00"));
    // Indexing the map would give 0 for an absent row, so the 150 also shows that the row exists.
    EXPECT_EQ(rowsOf(11)["1.1"], 150);
    // A negative cost is refused by the table and the row stays in edit.
    form->TblMTJobCst->edit();
    form->TblMTJobCst->fieldByName(QStringLiteral("ActualCost"))->setAsFloat(-5);
    EXPECT_THROW(form->TblMTJobCst->post(), orv::Exception);
    EXPECT_EQ(form->TblMTJobCst->state(), orv::db::DataSetState::Edit);
    // The refused value is still in the edit buffer. Cancelling drops it, and the stored 150 is
    // read back unchanged.
    form->TblMTJobCst->cancel();
    EXPECT_EQ(rowsOf(11)["1.1"], 150);
}

TEST_F(JobCostTest, ResetAsksAndLeavesTheOtherEstimatesRows)
{
    openFor(11);
    enterActual(2, 1, 70);
    openFor(12);
    enterActual(1, 2, 40);
    // Messages recorded so far are dropped, so the list compared below holds just the question
    // asked by "Reset".
    rec->clear();
    rec->pushAnswer(orv::mrNo);
    form->SpeedButton1->click();
    EXPECT_EQ(rec->texts(), QStringList({"This will reset all Actual Values to $0.00. Are you sure?"}));
    EXPECT_EQ(rowsOf(12)["1.2"], 40);
    // Each click asks again and needs its own answer. The first was No and kept the 40; this one
    // is Yes.
    rec->pushAnswer(orv::mrYes);
    form->SpeedButton1->click();
    // The reset sets the costs to zero but keeps the four rows.
    EXPECT_EQ(rowsOf(12), (std::map<QString, double>{{"1.1", 0}, {"1.2", 0}, {"2.1", 0}, {"3.1", 0}}));
    EXPECT_EQ(rowsOf(11)["2.1"], 70);
    EXPECT_EQ(form->Keeper()->GetTotalActualText(), QStringLiteral("$0.00"));
    EXPECT_EQ(footer(3), QStringLiteral("$0.00"));
    EXPECT_TRUE(form->wwDBGrid1->isEnabled());
}

TEST_F(JobCostTest, ExportWritesEveryEstimatedCostAndOffersTheRowsWithAmounts)
{
    openFor(11);
    // Trade 3 has no estimated cost, so this actual cost is what gets its row into the export.
    enterActual(3, 1, 25);
    // Stays at -1 if the dialog is never shown, which differs from a dialog offering no rows.
    int offered = -1;
    QString title, settings;
    form->exportDialogShown = [&](orv::exchange::TTableExportWizard &d) {
        offered = d.dataSet()->recordCount();
        title = d.windowTitle();
        settings = d.settingsFile();
    };
    // The dialog is turned down at once. The estimated costs checked below must therefore be in
    // the table even when the user abandons the export.
    orv::controls::SetModalRunner([](QDialog &d) {
        d.done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    form->SpeedButton3->click();
    EXPECT_EQ(title, QStringLiteral("Export Data"));
    EXPECT_EQ(settings, QDir(root).filePath(QStringLiteral("ExportJC.ini")));
    // 1.1 (100), 1.2 (0.0004), 2.1 (80) by their estimate, 3.1 by its actual cost.
    EXPECT_EQ(offered, 4);
    const auto estimated = rowsOf(11, "EstimatedCost");
    EXPECT_DOUBLE_EQ(estimated.at("1.1"), 100);
    EXPECT_DOUBLE_EQ(estimated.at("2.1"), 80);
    EXPECT_DOUBLE_EQ(estimated.at("3.1"), 0);
    // The view is back on the trade shown.
    EXPECT_EQ(form->TblMTJobCst->recordCount(), 1);
    // Four rows were offered across the trades, so the view had to be widened for the export and
    // then narrowed again to trade 3, the one selected by enterActual.
    EXPECT_EQ(form->TblMTJobCst->fieldByName(QStringLiteral("Trade"))->asInteger(), 3);
}

TEST_F(JobCostTest, TheStatementWithAndWithoutSubtrades)
{
    openFor(11);
    // Paint gets no actual cost here, unlike in the export test, so trade 3 has no amount at all
    // and must not be printed.
    enterActual(1, 1, 90);
    const QString full = printed(true);
    EXPECT_EQ(form->ReportSystem1->DefaultName, QStringLiteral("F-1 -  Job Cost"));
    EXPECT_TRUE(full.contains(QStringLiteral("Job Cost Statement"))) << full.toStdString();
    EXPECT_TRUE(full.contains(QStringLiteral("Trade Description")));
    EXPECT_TRUE(full.contains(QStringLiteral("Tear out")));
    EXPECT_TRUE(full.contains(QStringLiteral("Hang")));
    // The 0.0004 subtrade and the trade without amounts are left out.
    EXPECT_FALSE(full.contains(QStringLiteral("Haul")));
    EXPECT_FALSE(full.contains(QStringLiteral("Paint")));
    EXPECT_TRUE(full.contains(QStringLiteral("Job Cost Totals")));
    EXPECT_TRUE(full.contains(QStringLiteral("$180.00")));
    EXPECT_TRUE(full.contains(QStringLiteral("Job Cost-1/")));
    EXPECT_EQ(full.count(QStringLiteral("Demolition")), 2); // its trade row and its totals row

    // Without subtrades the detail rows disappear and Demolition is left with its single row in
    // the totals.
    const QString brief = printed(false);
    EXPECT_TRUE(brief.contains(QStringLiteral("Job Cost Totals")));
    EXPECT_FALSE(brief.contains(QStringLiteral("Tear out")));
    EXPECT_EQ(brief.count(QStringLiteral("Demolition")), 1);
    EXPECT_FALSE(brief.contains(QStringLiteral("Paint")));
    // The grids show the trade they showed.
    EXPECT_TRUE(form->wwDBGrid1->isVisibleTo(form.get()));
}

TEST_F(JobCostTest, DoneClosesTheTables)
{
    openFor(11);
    form->SB_ALDone->click();
    EXPECT_FALSE(form->TblMTJobCst->active());
    EXPECT_FALSE(form->TblTrades->active());
}

TEST_F(JobCostTest, LeavingTheSubtradeGridPostsTheEdit)
{
    openFor(11);
    form->show();
    form->activateWindow();
    // Focus changes reach the widgets only in an active window, so the test waits for that before
    // it moves the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->wwDBGrid2->setFocus();
    form->TblMTJobCst->edit();
    form->TblMTJobCst->fieldByName(QStringLiteral("ActualCost"))->setAsFloat(12);
    // Moving the focus to another control is the action under test; nothing here calls post.
    form->SB_Help->setFocus();
    EXPECT_EQ(form->TblMTJobCst->state(), orv::db::DataSetState::Browse);
    EXPECT_EQ(rowsOf(11)["1.1"], 12);
    EXPECT_EQ(footer(3), QStringLiteral("$12.00"));
}

TEST_F(JobCostTest, WithoutTheCostDatabasesTradesTheScreenIsNotShown)
{
    // The trades table is removed before the calculator opens, so the failure happens while the
    // screen is being prepared.
    QFile::remove(QDir(costDb).filePath(QStringLiteral("Trades.db")));
    ASSERT_TRUE(estimates->locate(QStringLiteral("UniqueTransaction"), {11}));
    rec->clear();
    bool shown = false;
    orv::controls::SetModalRunner([&shown](QDialog &) {
        shown = true;
        return int(QDialog::Accepted);
    });
    try {
        ShowJobCostCalculator(nullptr, estimates.get(), claimDir);
        ADD_FAILURE() << "no abort";
    } catch (const orv::Exception &e) {
        // The exception is silent because the user has already been told: exactly one message,
        // naming the table, is expected below.
        EXPECT_TRUE(e.isSilent());
    }
    EXPECT_FALSE(shown);
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].contains(QStringLiteral("Trades.db"))) << rec->texts()[0].toStdString();
}
