/*
 * Checks the activity log in two layers: the plain calculations for totals, costs and row heights,
 * then the tables and windows of a claim. The claim tests first write rows to the log, the stored
 * list or the invoice, then open the document, click its buttons by object name and read back
 * labels and tables. A dialog opened by a click is worked by a ScopedModalRunner callback, and a
 * question takes its reply from the fixture's recorder. Both the runner and the answer must
 * therefore be in place before the click.
 */
#include "practice/ActivityManager.h"

#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGrid.h"
#include "practice/ActivityLog.h"
#include "practice/ActivityRows.h"
#include "practice/MTBill.h"
#include "practice/tests/ActivityFixture.h"
#include "printing/tests/PreviewText.h"
#include "platform/db/TableOps.h"
#include "reports/ActLogPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <array>
#include <limits>

using orv::db::Table;

// ---- the rules ----

TEST(ActivityRules, TotalsBoxTexts)
{
    struct Case {
        const char *name;
        // Hours, miles and photos come first and are priced by the three rates in the same order;
        // the other five are amounts of money that need no rate.
        ActivityAmounts sums;
        ActivityRates rates;
        const char *counts[3];
        // Costs are padded with blanks to six characters, and the total to nine after the dollar
        // sign. The comparison includes those blanks.
        const char *costs[8];
        const char *total;
    };
    const Case cases[] = {
        // 2.5 hours at 40 show as (03) with the cost 100.00.
        {"hours rounded up", {2.5, 0, 0, 0, 0, 0, 0, 0}, {40, 0, 0}, {"(03)", "(00)", "(00)"},
         {"100.00", "  0.00", "  0.00", "  0.00", "  0.00", "  0.00", "  0.00", "  0.00"}, "$   100.00"},
        {"7.25 hours", {7.25, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, {"(08)", "(00)", "(00)"},
         {"  0.00", "  0.00", "  0.00", "  0.00", "  0.00", "  0.00", "  0.00", "  0.00"}, "$     0.00"},
        // Priced terms unrounded in the total.
        {"all eight", {1.5, 33.3, 12, 4, 5, 6, 7, 8}, {60, 0.455, 1.5}, {"(02)", "(34)", "(12)"},
         {" 90.00", " 15.15", " 18.00", "  4.00", "  5.00", "  6.00", "  7.00", "  8.00"}, "$   153.15"},
        {"an empty rate prices at 0", {3, 10, 0, 0, 0, 0, 0, 0}, {0, 0.5, 0}, {"(03)", "(10)", "(00)"},
         {"  0.00", "  5.00", "  0.00", "  0.00", "  0.00", "  0.00", "  0.00", "  0.00"}, "$     5.00"},
    };
    // In "all eight" the priced terms are 1.5 x 60 = 90, 33.3 x 0.455 = 15.1515 and 12 x 1.5 = 18.
    // With the 30 of the other five amounts the sum is 153.1515, shown as 153.15. The counts round
    // up, so 33.3 miles read (34).
    for (const Case &c : cases) {
        const ActivityTotalsTexts t = ComputeActivityTotalsTexts(c.sums, c.rates);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t.counts[size_t(i)], QLatin1String(c.counts[i])) << c.name << i;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(t.costs[size_t(i)], QLatin1String(c.costs[i])) << c.name << i;
        EXPECT_EQ(t.total, QLatin1String(c.total)) << c.name;
    }
}

// Amounts no count holds (a damaged log) are refused with a clear error.
TEST(ActivityRules, TotalsOfAmountsNoCountHoldsAreRefused)
{
    // The first two values are finite but far beyond a 32-bit count, one on each side. NaN
    // compares false with any limit, so a range check has to be phrased so that it refuses NaN as
    // well.
    for (const double hours : {1e300, -1e12, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(ComputeActivityTotalsTexts({hours, 0, 0, 0, 0, 0, 0, 0}, {}), orv::EConvertError) << hours;
}

TEST(ActivityRules, CostOfAnActivity)
{
    const struct {
        ActivityAmounts amounts;
        ActivityRates rates;
        double cost;
    } cases[] = {
        // 150.00 + 18.00 + 18.00 + 8.00
        {{2.5, 40, 12, 0, 8, 0, 0, 0}, {60, 0.45, 1.5}, 194.00},
        // Each priced quantity is rounded to cents before it is added.
        {{0.333, 0.333, 0, 0, 0, 0, 0, 0}, {10, 10, 0}, 6.66},
        {{0, 0, 0, 1.25, 2, 3, 4, 5}, {0, 0, 0}, 15.25},
    };
    // The last five amounts are added as they stand: with rates of 0 the third case still costs
    // 1.25 + 2 + 3 + 4 + 5 = 15.25.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ActivityCost(c.amounts, c.rates), c.cost);
}

TEST(ActivityRules, RowPercentOfTheSpinners)
{
    // The sizes tested above 1 give 90 percent a step, so 3 gives 270. Size 1 is a full 100 and
    // not 90, which keeps one whole line visible.
    const std::pair<int, int> cases[] = {{1, 100}, {2, 180}, {3, 270}, {10, 900}};
    for (const auto &[size, percent] : cases)
        EXPECT_EQ(ActivityRowPercent(size), percent) << size;
}

// ---- on a claim ----

class ActivityTest : public ActivityFixture {
public:
    // A fixed day for the rows the tests write themselves. Rows that the program dates are
    // compared with the current date instead.
    inline static const QDate kDay{2026, 2, 10};

    // Writes one log row through a table of its own. `more` is applied after the date and the key,
    // so an entry there for either field would replace it.
    void addActivity(const QDate &date, double secIndex, FieldValues more = {})
    {
        Table t(claimDir, QStringLiteral("MTTS.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Date"))->setAsDate(date);
        t.fieldByName(QStringLiteral("SecIndex"))->setAsFloat(secIndex);
        for (const auto &[name, value] : more)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }
    // The stored list lies in the data root and not in the claim's folder, so these rows belong to
    // no claim until they are sent to one.
    void addStored(const char *description, FieldValues more = {})
    {
        Table t(root, QStringLiteral("MTACTION.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Description"))->setAsString(QLatin1String(description));
        for (const auto &[name, value] : more)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }
    // SecIndex of every log row in its order, with the descriptions.
    QStringList log()
    {
        Table t(claimDir, QStringLiteral("MTTS.DB"));
        t.open();
        // The expected lists in the tests depend on this index, which puts the rows of a date in
        // the order of their keys.
        t.setIndexName(QStringLiteral("MtDate"));
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(QStringLiteral("Description"))->asString() + QLatin1Char('@') +
                       QString::number(t.fieldByName(QStringLiteral("SecIndex"))->asFloat());
        return out;
    }
    // Call this before open(): the document reads the rates when it opens and then keeps the
    // invoice row in edit. The rates are given as text, and an empty text stands for a rate that
    // was not filled in.
    void setRates(const char *hourly, const char *mileage, const char *photo)
    {
        Table t;
        OpenClaimInvoice(t, claimDir);
        // The claim's invoice has a single row, so the first one is the row that carries the
        // rates.
        t.first();
        t.edit();
        t.fieldByName(QStringLiteral("Hourly"))->setAsString(QLatin1String(hourly));
        t.fieldByName(QStringLiteral("Mileage"))->setAsString(QLatin1String(mileage));
        t.fieldByName(QStringLiteral("Photo"))->setAsString(QLatin1String(photo));
        t.post();
    }
    // Page 0 is the activity log; the claim diary is page 1.
    void open() { openDocument(0); }
    // Needs open() first and the exact object name of a label, because findChild returns null when
    // nothing matches and the result is used at once.
    QString label(const char *name) { return form->findChild<QLabel *>(QLatin1String(name))->text(); }
    void click(const char *name) { form->findChild<QPushButton *>(QLatin1String(name))->click(); }
};

TEST_F(ActivityTest, MovesWithinADate)
{
    const QDate other = kDay.addDays(1);
    struct Case {
        const char *name;
        std::vector<std::pair<QDate, double>> rows; // in table order
        int current;
        bool up;
        double expected; // the current row's new SecIndex; 0: unchanged
    };
    // A row moves by taking a new key between its new neighbours. Up from 10, 20, 25 the third row
    // gets (10 + 20) / 2 = 15; with no second row of the same date above, 0 is the lower bound, so
    // 10 gives 5 and 8 gives 4. Down from 10, 20, 30 the first row gets (20 + 30) / 2 = 25. Rows
    // of another date never lend their keys, so the 50 of the day before has no effect.
    const Case cases[] = {
        {"second of a date up, none earlier", {{kDay, 10}, {kDay, 15}}, 1, true, 5},
        {"third up takes the midpoint", {{kDay, 10}, {kDay, 20}, {kDay, 25}}, 2, true, 15},
        {"up past the first row of the table halves it", {{kDay, 8}, {kDay, 9}}, 1, true, 4},
        {"up after another date's row", {{kDay.addDays(-1), 50}, {kDay, 10}, {kDay, 15}}, 2, true, 5},
        {"first of a date up stays", {{kDay.addDays(-1), 50}, {kDay, 10}}, 1, true, 0},
        {"first of the table up stays", {{kDay, 10}, {kDay, 15}}, 0, true, 0},
        {"down takes the midpoint", {{kDay, 10}, {kDay, 20}, {kDay, 30}}, 0, false, 25},
        {"down to the end of a date takes the next key", {{kDay, 10}, {kDay, 20}, {other, 5}}, 0, false, 105},
        {"down to the end of the table takes the next key", {{kDay, 10}, {kDay, 20}}, 0, false, 105},
        {"last of a date down stays", {{kDay, 10}, {other, 5}}, 0, false, 0},
        {"last of the table down stays", {{kDay, 10}}, 0, false, 0},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty log. The table of the previous pass has gone out of scope
        // by the time this runs.
        orv::db::emptyTable(claimDir, QStringLiteral("MTTS.DB"));
        Table t(claimDir, QStringLiteral("MTTS.DB"));
        t.open();
        for (const auto &[date, key] : c.rows)
            orv::test::addRow(t, {{"Date", date}, {"SecIndex", key}});
        // Set before the positioning below, because `current` counts from 0 in the order of this
        // index and not in the order in which the rows were added.
        t.setIndexName(QStringLiteral("MtDate"));
        t.first();
        t.moveBy(c.current);
        const double before = t.fieldByName(QStringLiteral("SecIndex"))->asFloat();
        // The record's own number, which does not depend on its place in the index. Comparing it
        // after the move shows that the cursor is still on the row that was moved.
        const qint64 row = t.bookmark().row;
        // With the counter at 100 the next key is 105, which the two moves to the end of a date
        // expect. Seeding again in each pass keeps a key drawn by one case from shifting the next.
        SeedActivitySecIndex(100);
        const bool moved = c.up ? MoveRowUp(&t, QStringLiteral("Date"))
                                : MoveRowDown(&t, QStringLiteral("Date"), NextActivitySecIndex);
        EXPECT_EQ(moved, c.expected != 0) << c.name;
        EXPECT_EQ(t.bookmark().row, row) << c.name;
        EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("SecIndex"))->asFloat(), c.expected != 0 ? c.expected : before)
            << c.name;
    }
}

TEST_F(ActivityTest, SendingStoredActivities)
{
    struct Case {
        const char *name;
        std::vector<double> existing;
        std::vector<double> expected;
    };
    // Keys go on in steps of 5 from the largest one in the log, wherever that row stands: 10, 35,
    // 20 leads to 40, 45, 50. The count never starts below 0, so a log holding only -5 gives the
    // same keys as an empty one.
    const Case cases[] = {
        {"after 35", {10, 35, 20}, {40, 45, 50}},
        {"into an empty log", {}, {5, 10, 15}},
        {"negative keys count as 0", {-5}, {5, 10, 15}},
    };
    addStored("Inspect", {{"Hours", 2.0}, {"Billable", false}});
    addStored("Photos", {{"Photos", 12.0}});
    // This amount needs no rate, so it would show up in the total cost if sending worked one out.
    // That gives the check for 0 below its meaning.
    addStored("Report", {{"Official Reports", 25.0}});
    for (const Case &c : cases) {
        orv::db::emptyTable(claimDir, QStringLiteral("MTTS.DB"));
        Table logTable(claimDir, QStringLiteral("MTTS.DB"));
        logTable.open();
        for (double key : c.existing)
            orv::test::addRow(logTable, {{"Date", kDay}, {"SecIndex", key}});
        Table stored(root, QStringLiteral("MTACTION.DB"));
        stored.open();
        // The routine takes a list of chosen rows, as a grid selection would give it, so the
        // bookmarks are gathered in a pass of their own before anything is sent.
        QList<orv::db::Bookmark> all;
        for (stored.first(); !stored.eof(); stored.next())
            all << stored.bookmark();
        SendStoredActivities(&stored, all, &logTable);
        // The last row sent may still be pending here; posting it first makes sure that the loop
        // below reads it too.
        logTable.post();
        std::vector<double> keys;
        for (logTable.first(); !logTable.eof(); logTable.next()) {
            // The rows that stand for the existing log were added without a description, so this
            // skips them and leaves the sent ones.
            if (logTable.fieldByName(QStringLiteral("Description"))->asString().isEmpty())
                continue;
            keys.push_back(logTable.fieldByName(QStringLiteral("SecIndex"))->asFloat());
            EXPECT_EQ(logTable.fieldByName(QStringLiteral("Date"))->asDate(), QDate::currentDate()) << c.name;
            // Sent rows carry no cost.
            EXPECT_DOUBLE_EQ(logTable.fieldByName(QStringLiteral("Total cost"))->asFloat(), 0) << c.name;
        }
        EXPECT_EQ(keys, c.expected) << c.name;
    }
}

TEST_F(ActivityTest, OpeningMakesTheInvoiceRowAndShowsBillableTotals)
{
    // Has to be written before the document opens, because the invoice row is created at that
    // moment and takes its basis from here.
    WriteUserPrefBool(QStringLiteral("R-Basis"), false);
    addActivity(kDay, 5, {{"Description", QStringLiteral("Billable")}, {"Hours", 2.5}, {"Phone", 3.0}, {"Billable", true}});
    // The 10 hours and the 50.00 of this row must not reach any label. What remains is 2.5 hours,
    // shown as (03), and 3.00 for the phone, which is the whole total as long as no hourly rate is
    // set.
    addActivity(kDay, 10, {{"Description", QStringLiteral("Not")}, {"Hours", 10.0}, {"Other", 50.0}, {"Billable", false}});
    open();
    // The new invoice row: basis from the preference, no rates (costs 0.00).
    Table inv(claimDir, QStringLiteral("MTINV.DB"));
    inv.open();
    EXPECT_EQ(inv.recordCount(), 1);
    EXPECT_FALSE(inv.fieldByName(QStringLiteral("TandE Boolean"))->asBoolean());
    EXPECT_EQ(label("LHours"), "(03)");
    EXPECT_EQ(label("LHoursCost"), "  0.00");
    EXPECT_EQ(label("LPhone"), "  3.00");
    EXPECT_EQ(label("LOther"), "  0.00");
    EXPECT_EQ(label("LInvoiceTotal"), "$     3.00");
    EXPECT_EQ(form->windowTitle(), "Activity Manager");
    EXPECT_EQ(form->PageControl1->tabText(0), "ACTIVITY LOG");
    EXPECT_EQ(form->PageControl1->tabText(1), "CLAIM DIARY");
}

TEST_F(ActivityTest, NewEditDeleteAndTotals)
{
    // At these rates the 2.5 hours typed below cost 100.00 and the 40 miles 20.00, which makes the
    // total of 120.00.
    setRates("40.00", "0.50", "");
    open();
    // New: the detail on a new row dated today with the next key; Done saves it.
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        // The cast to a reference throws if some other dialog was opened, so a wrong window fails
        // here and not at a later check.
        auto &detail = dynamic_cast<TForm_TS &>(d);
        EXPECT_EQ(detail.DS_TS->dataSet()->fieldByName(QStringLiteral("Date"))->asDate(), QDate::currentDate());
        EXPECT_DOUBLE_EQ(detail.DS_TS->dataSet()->fieldByName(QStringLiteral("SecIndex"))->asFloat(), 5);
        // The second line is there for the delete question further down, which has to quote the
        // first line alone.
        detail.DBMemoDescription->setPlainText(QStringLiteral("Met the insured\nsecond line"));
        PracticeFixture::typeIn(detail.EHours, QStringLiteral("2.5"));
        PracticeFixture::typeIn(detail.EMiles, QStringLiteral("40"));
        detail.BB_Done->click();
        return d.result();
    });
    click("SB_ActNew");
    EXPECT_EQ(log(), QStringList({"Met the insured\nsecond line@5"}));
    EXPECT_EQ(label("LHours"), "(03)");
    EXPECT_EQ(label("LHoursCost"), "100.00");
    EXPECT_EQ(label("LMilesCost"), " 20.00");
    EXPECT_EQ(label("LInvoiceTotal"), "$   120.00");
    {
        // The cost is also stored in the log row itself, 100 + 20 = 120, and not just worked out
        // for the labels. The table is opened after Done so that it reads the saved row.
        Table t(claimDir, QStringLiteral("MTTS.DB"));
        t.open();
        t.first();
        EXPECT_EQ(t.fieldByName(QStringLiteral("Total cost"))->asString(), "120");
    }
    // Edit: not billable any more; the totals drop it.
    orv::controls::ScopedModalRunner edit([](QDialog &d) {
        // This runner is set up while the first one still exists and takes over from it, so the
        // Edit click reaches these steps.
        auto &detail = dynamic_cast<TForm_TS &>(d);
        detail.CB_Billable->click();
        detail.BB_Done->click();
        return d.result();
    });
    click("SB_ActEdit");
    // The row still has its hours and miles; it is the cleared Billable flag that takes them out
    // of the total.
    EXPECT_EQ(label("LInvoiceTotal"), "$     0.00");
    // Delete asks with the first line; No keeps, Yes deletes.
    rec->pushAnswer(orv::mrNo);
    click("SB_ActDelete");
    EXPECT_TRUE(rec->texts().contains("Delete \"Met the insured\" from Activity Log?")) << rec->texts().join('|').toStdString();
    // The row count shows that the answer No left the log as it was, since the question alone
    // would look the same in both cases.
    EXPECT_EQ(log().size(), 1);
    rec->pushAnswer(orv::mrYes);
    click("SB_ActDelete");
    EXPECT_TRUE(log().isEmpty());
    // Delete on an empty log asks nothing.
    rec->clear();
    click("SB_ActDelete");
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(ActivityTest, DetailChecksAndCancel)
{
    open();
    orv::controls::ScopedModalRunner runner([this](QDialog &d) {
        auto &detail = dynamic_cast<TForm_TS &>(d);
        // A refused Done leaves the dialog and its row in place, which lets the steps below go on
        // with the same activity.
        detail.BB_Done->click();
        EXPECT_EQ(rec->texts().last(), "Activities must have a Description.");
        detail.DBMemoDescription->setPlainText(QStringLiteral("Call"));
        // The date is cleared in the edit box as well as in the field, so that text left in the
        // box cannot supply it again.
        detail.DBDate->GetEditBox()->clear();
        detail.DS_TS->dataSet()->fieldByName(QStringLiteral("Date"))->clear();
        detail.BB_Another->click();
        EXPECT_EQ(rec->texts().last(), "Activities must have a Date.");
        EXPECT_TRUE(d.isVisible() || d.result() == 0);
        detail.BB_Cancel->click();
        return d.result();
    });
    click("SB_ActNew");
    // New had already started a row and a description was typed into it; Cancel has to take that
    // row away again.
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(ActivityTest, AnotherSavesAndStartsTheNextRow)
{
    open();
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        auto &detail = dynamic_cast<TForm_TS &>(d);
        detail.DBMemoDescription->setPlainText(QStringLiteral("First"));
        detail.BB_Another->click();
        // Another saves the row with key 5 and begins the next one in the same dialog, so the data
        // set now stands on a fresh row with 5 + 5 = 10.
        EXPECT_DOUBLE_EQ(detail.DS_TS->dataSet()->fieldByName(QStringLiteral("SecIndex"))->asFloat(), 10);
        detail.DBMemoDescription->setPlainText(QStringLiteral("Second"));
        detail.BB_Done->click();
        return d.result();
    });
    click("SB_ActNew");
    EXPECT_EQ(log(), QStringList({"First@5", "Second@10"}));
}

TEST_F(ActivityTest, RecallAndStore)
{
    addStored("Travel", {{"Miles", 30.0}});
    // Key 35 is the largest in the log, so the recalled activity lands on 40. The second
    // description line again shows that the store question quotes the first line only.
    addActivity(kDay, 35, {{"Description", QStringLiteral("Inspection\nmore")}, {"Hours", 3.0}, {"Comments", QStringLiteral("c")}});
    open();
    // Recall sends the stored activity after the largest key.
    rec->pushAnswer(orv::mrYes);
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        auto &list = dynamic_cast<TForm_action &>(d);
        // isVisibleTo tells whether the button would show once its dialog does, so the check does
        // not depend on the dialog being on the screen.
        EXPECT_TRUE(list.SB_AAPost->isVisibleTo(&list));
        list.SB_AAPost->click();
        list.SB_AADone->click();
        return d.result();
    });
    click("SB_ActRecall");
    EXPECT_TRUE(rec->texts().contains("Add \"Travel\" to Activity Log?"));
    EXPECT_TRUE(log().contains("Travel@40")) << log().join('|').toStdString();
    // Store copies the current activity without date and comments.
    form->Table_TS->first();
    rec->pushAnswer(orv::mrYes);
    click("SB_ActStore");
    EXPECT_TRUE(rec->texts().contains("Add \"Inspection\" to Stored Activity List?"));
    Table stored(root, QStringLiteral("MTACTION.DB"));
    stored.open();
    ASSERT_EQ(stored.recordCount(), 2);
    stored.last();
    // The stored copy keeps both lines of the description, although the question quoted one.
    EXPECT_EQ(stored.fieldByName(QStringLiteral("Description"))->asString(), "Inspection\nmore");
    EXPECT_DOUBLE_EQ(stored.fieldByName(QStringLiteral("Hours"))->asFloat(), 3);
}

TEST_F(ActivityTest, RatesAreReadAgainAfterTheRatesDialog)
{
    addActivity(kDay, 5, {{"Hours", 2.0}});
    open();
    EXPECT_EQ(label("LHoursCost"), "  0.00");
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        auto &rates = dynamic_cast<TForm_MTInvRat &>(d);
        // The rate is written to the field and the callback returns without posting it. The
        // document then has to price the 2 hours at 55.50, which gives 111.00.
        rates.DS_Invoice->dataSet()->fieldByName(QStringLiteral("Hourly"))->setAsString(QStringLiteral("55.50"));
        return 1;
    });
    click("SB_ActRates");
    EXPECT_DOUBLE_EQ(form->Rates().hourly, 55.5);
    EXPECT_EQ(label("LHoursCost"), "111.00");
    // The invoice row stays in edit while the document is open.
    EXPECT_EQ(form->Table_Inv->state(), orv::db::DataSetState::Edit);
}

TEST_F(ActivityTest, ClosingWritesTheBillableTotalsToTheClaim)
{
    // The total is written with two decimals, so 1.234 hours become 1.23. The 9 hours of the next
    // row are not billable and stay out of it.
    addActivity(kDay, 5, {{"Hours", 1.234}, {"Tolls", 2.5}, {"Billable", true}});
    addActivity(kDay, 10, {{"Hours", 9.0}, {"Billable", false}});
    // No sum of this log comes to 77, so the value would stand out if closing left the field
    // alone.
    FolderTable->fieldByName(QStringLiteral("Total Hours"))->setAsFloat(77);
    open();
    form->SE_ActRows->setValue(3);
    // Destroying the form is what closes the document here: the totals go to the claim and the row
    // size to the user's preferences.
    form.reset();
    EXPECT_DOUBLE_EQ(FolderTable->fieldByName(QStringLiteral("Total Hours"))->asFloat(), 1.23);
    EXPECT_DOUBLE_EQ(FolderTable->fieldByName(QStringLiteral("Total Tolls"))->asFloat(), 2.5);
    EXPECT_DOUBLE_EQ(FolderTable->fieldByName(QStringLiteral("Total Other"))->asFloat(), 0);
    EXPECT_EQ(ReadUserPrefInt(QStringLiteral("ActLog-RowHeight"), 1), 3);
    // Also when nothing changed.
    FolderTable->edit();
    FolderTable->fieldByName(QStringLiteral("Total Hours"))->setAsFloat(77);
    open();
    form.reset();
    EXPECT_DOUBLE_EQ(FolderTable->fieldByName(QStringLiteral("Total Hours"))->asFloat(), 1.23);
}

TEST_F(ActivityTest, DescriptionsShowWholeWithTheRowSizeAsTheLeastHeight)
{
    // Eight repeats make one unbroken line far wider than the grid at a form width of 900, so it
    // has to wrap.
    const QString words = QStringLiteral("Walked the roof with the contractor and measured the damaged slopes ").repeated(8);
    addActivity(kDay, 5, {{"Description", QStringLiteral("Short")}});
    addActivity(kDay, 10, {{"Description", QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix")}});
    addActivity(kDay, 15, {{"Description", words}});
    open();
    form->resize(900, 600);
    auto *grid = form->DBGrid_Act;
    // Pending events are handled before the heights are read, because the grid lays out and fits
    // its rows through the event loop.
    const auto heights = [grid] {
        QApplication::processEvents();
        return std::array<int, 3>{grid->rowHeight(0), grid->rowHeight(1), grid->rowHeight(2)};
    };
    const int line = grid->fontMetrics().lineSpacing();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    // Row size 1: each row as tall as its text; the long line is wrapped, not cut.
    auto h = heights();
    EXPECT_LT(h[0], 2 * line);
    EXPECT_GE(h[1], 6 * line);
    EXPECT_GE(h[2], 2 * line);
    // A larger row size raises the short rows only; no row is made shorter than its text.
    form->SE_ActRows->setValue(5);
    // Multiplying before dividing by 100 keeps the fraction in whole-number arithmetic: 270
    // percent of 15 is 40, while 270 / 100 taken first would be cut to 2 and give 30.
    const int least = grid->fontMetrics().height() * ActivityRowPercent(5) / 100;
    const auto big = heights();
    EXPECT_EQ(big[0], least);
    EXPECT_GE(big[1], std::max(least, h[1]));
    EXPECT_GE(big[2], std::max(least, h[2]));
    // And back.
    form->SE_ActRows->setValue(1);
    // The heights must come back exactly, which shows that they are worked out anew for each row
    // size and not merely raised.
    EXPECT_EQ(heights(), h);
}

TEST_F(ActivityTest, RowsScrolledIntoSightAreFittedToo)
{
    // Sixty rows do not fit into a form 400 high, so the last one is out of sight at first. It
    // alone has four lines, and its key of 300 puts it at the end.
    constexpr int kRows = 60;
    for (int i = 0; i < kRows; ++i)
        addActivity(kDay, 5.0 * (i + 1), {{"Description", i + 1 == kRows ? QStringLiteral("a\nb\nc\nd") : QStringLiteral("x")}});
    open();
    form->resize(900, 400);
    QApplication::processEvents();
    auto *grid = form->DBGrid_Act;
    ASSERT_EQ(grid->model()->rowCount(), kRows);
    grid->scrollToBottom();
    // Rows that scroll into view are fitted through the event loop, so events are run once more
    // before the height is read.
    QApplication::processEvents();
    EXPECT_GE(grid->rowHeight(kRows - 1), 4 * grid->fontMetrics().lineSpacing());
}

TEST_F(ActivityTest, TheFocusedGridsIndicatorIsYellow)
{
    open();
    // Both grids are checked, although the document was opened on the log page.
    for (orv::dataui::DataGrid *grid : {form->DBGrid_Act, form->DBGrid_Diary})
        EXPECT_EQ(indicatorColours(grid), std::make_pair(QColor(Qt::yellow), QColor(Qt::black))) << grid->objectName().toStdString();
}

TEST_F(ActivityTest, TimeSheetFromTheDocument)
{
    setRates("50.00", "", "");
    addActivity(kDay, 5, {{"Description", QStringLiteral("Site visit")}, {"Hours", 2.0}});
    open();
    // The click is handed over as a callback so that the preview it produces can be caught and
    // turned into text.
    const QString full = PreviewText(*form->ReportSystem1, [this] { click("SB_ActPrint"); });
    EXPECT_TRUE(full.contains("Adjuster Activity / Time Sheet Totals")) << full.toStdString();
    EXPECT_TRUE(full.contains("Site visit"));
    EXPECT_EQ(form->ReportSystem1->DefaultName, "F-1 - Activity Log");
    // The two-column form lists the activities but leaves out the totals, which is why the same
    // log is printed a second time.
    form->CB_2Col->setChecked(true);
    const QString two = PreviewText(*form->ReportSystem1, [this] { click("SB_ActPrint"); });
    EXPECT_TRUE(two.contains("Site visit"));
    EXPECT_FALSE(two.contains("Totals")) << two.toStdString();
}

// ---- stored activities from the main window ----

TEST_F(ActivityTest, GlobalActivitiesWithAnEmptyDrawerAndWithAClaim)
{
    addStored("Phone call", {{"Phone", 4.0}});
    // A second drawer without claims, next to the fixture's own drawer "Mine". It provides the
    // case in which there is no claim to send to.
    appendRow(root, QStringLiteral("Boxes.db"), {{"BoxID", 2}, {"BoxName", QStringLiteral("Empty")}, {"UserID", 1}});
    // In mode 1 the list offers a drawer and a claim as the target of a send, so no activity
    // document has to be open.
    TForm_action list(nullptr, 1);
    EXPECT_EQ(list.CB_Drawer->count(), 2);
    list.CB_Drawer->setCurrentIndex(list.CB_Drawer->findText("Empty"));
    EXPECT_EQ(list.CB_Claim->currentText(), "Drawer Empty");
    // No answer is queued for this click: without a claim the send stops at the message and asks
    // nothing.
    list.SB_AAPost->click();
    EXPECT_EQ(rec->texts().last(), "You must select a Claim to place the action(s) in.");
    list.CB_Drawer->setCurrentIndex(list.CB_Drawer->findText("Mine"));
    EXPECT_EQ(list.CB_Claim->currentText(), "F-1");
    rec->pushAnswer(orv::mrYes);
    list.SB_AAPost->click();
    EXPECT_EQ(log(), QStringList({"Phone call@5"}));
}

TEST_F(ActivityTest, StoredActivitiesDetailAndDelete)
{
    // Mode 2 is for maintaining the stored list; the same window then sends nothing to a claim, as
    // the end of the test shows.
    TForm_action list(nullptr, 2);
    orv::controls::ScopedModalRunner runner([this](QDialog &d) {
        auto &detail = dynamic_cast<TForm_ActDet &>(d);
        detail.BB_Done->click();
        EXPECT_EQ(rec->texts().last(), "Activities must have a Description.");
        detail.DBMemoDescription->setPlainText(QStringLiteral("Estimate"));
        // Another saves "Estimate" and starts the next row, and Done saves "Supplement", so a
        // single dialog leaves two stored rows.
        detail.BB_Another->click();
        detail.DBMemoDescription->setPlainText(QStringLiteral("Supplement"));
        detail.BB_Done->click();
        return d.result();
    });
    list.SB_AANew->click();
    Table stored(root, QStringLiteral("MTACTION.DB"));
    stored.open();
    EXPECT_EQ(stored.recordCount(), 2);
    // Delete works on the list's current row, so the cursor is put on "Estimate" first.
    list.DBGrid1->gridModel()->dataSet()->first();
    rec->pushAnswer(orv::mrYes);
    list.SB_AADelete->click();
    EXPECT_TRUE(rec->texts().contains("Delete \"Estimate\" from Activity Log?"));
    // The row was deleted through the list's own table, so this second table reads its rows again
    // before they are counted.
    stored.refresh();
    EXPECT_EQ(stored.recordCount(), 1);
    // Mode 2 sends nothing.
    rec->clear();
    list.SB_AAPost->click();
    EXPECT_TRUE(rec->texts().isEmpty());
}
