/*
 * Exercises fee schedules from the plain arithmetic up to the screens and the printout. The first
 * tests call free functions with fixed inputs; the others put rows into MTSchIdx.db (the list) and
 * MTSchDat.db (the rows, tied to the list by Index), click through the forms and then reread the
 * tables through separate Table objects, so what they check is stored data. Clicks that open a
 * modal dialog block, so a ScopedModalRunner has to be in place, or an answer queued with
 * rec->pushAnswer, before the click.
 */
#include "practice/FeeSchedules.h"

#include "foundation/DataRoot.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "practice/tests/PracticeFixture.h"
#include "printing/tests/PreviewText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using orv::db::Table;

// ---- the fee of a row ----

struct FeeCase {
    int flag;
    // percent is in percent units, not a fraction: 10 with an amount of 6000 means 600.00.
    double fee, percent, amount, expected;
};

TEST(ScheduledFee, FollowsTheRowsRuleAndRounding)
{
    // The two 2.3456 cases show that the order of rounding matters. On 1000 the stored percentage
    // gives 23.456, rounded to 23.46, while under the greater-of rule it first becomes 2.35 and so
    // gives 23.50.
    const FeeCase cases[] = {
        {ffFee, 500.004, 10, 4000, 500.00},
        {ffPercent, 0, 10, 6000, 600.00},
        {ffPercent, 0, 2.3456, 1000, 23.46},  // the percentage as stored
        {ffGreater, 0, 2.3456, 1000, 23.50},  // the percentage rounded to 2 places first
        {ffGreater, 500, 10, 4000, 500.00},   // the fee is the greater
        {ffGreater, 500, 10, 6000, 600.00},   // the percentage is the greater
        {ffGreater, 500, 10, 5000, 500.00},   // equal
        {0, 500, 10, 6000, 0},                // never saved through the entry
        {7, 500, 10, 6000, 0},                // unknown rule
    };
    // EXPECT_DOUBLE_EQ tolerates just the last few bits, so the rounding to cents must happen
    // inside ComputeScheduledFee: 500.004 has to come back as 500.00.
    for (const FeeCase &c : cases)
        EXPECT_DOUBLE_EQ(ComputeScheduledFee(c.flag, c.fee, c.percent, c.amount), c.expected)
            << c.flag << " " << c.percent << " " << c.amount;
}

TEST(ScheduledFee, DisplayTextFollowsTheRule)
{
    // Fee and percentage come in as text and appear as given, so the caller decides on the
    // decimals. Under the greater-of rule the percentage stands first.
    EXPECT_EQ(FeeDisplayText(ffFee, "500.00", "10"), "$500.00");
    EXPECT_EQ(FeeDisplayText(ffPercent, "500.00", "10"), "10%");
    EXPECT_EQ(FeeDisplayText(ffGreater, "500.00", "10"), "10% or $500.00");
}

// ---- the screens ----

class FeeScheduleTest : public PracticeFixture {
public:
    // A schedule with its rows (range, flag, fee, percent); its number.
    int addSchedule(const QString &name, std::initializer_list<std::tuple<const char *, int, double, double>> rows = {})
    {
        Table list(root, QStringLiteral("MTSchIdx.db"));
        list.open();
        orv::test::addRow(list, {{"Schedule Name", name}});
        // INDEX is not among the values given to addRow, so it is read back from the row just
        // added. This has to happen before the list moves, and the data rows below need the number
        // as their link.
        const int index = list.fieldByName(QStringLiteral("INDEX"))->asInteger();
        Table data(root, QStringLiteral("MTSchDat.db"));
        data.open();
        // Display is stored text, not worked out on reading, so it is built here from the same
        // values as the row. A fee of 500 becomes "500.00" and a percentage of 10 becomes "10",
        // which under rule 3 gives "10% or $500.00".
        for (const auto &[range, flag, fee, percent] : rows)
            orv::test::addRow(data, {{"Index", index},
                                     {"Range", QLatin1String(range)},
                                     {"Flag", flag},
                                     {"Fee", fee},
                                     {"Percent", percent},
                                     {"Display", FeeDisplayText(flag, QString::number(fee, 'f', 2), QString::number(percent))}});
        return index;
    }
    QStringList names()
    {
        // The names come in the table's own order, which is by name and not by entry: the delete
        // test adds Roof before Hail and expects Hail first.
        Table list(root, QStringLiteral("MTSchIdx.db"));
        list.open();
        QStringList out;
        for (list.first(); !list.eof(); list.next())
            out << text(&list, "Schedule Name");
        return out;
    }
    QStringList ranges(int index)
    {
        Table data(root, QStringLiteral("MTSchDat.db"));
        data.open();
        QStringList out;
        // The rows of different schedules share one table, so they are picked out by their Index.
        for (data.first(); !data.eof(); data.next())
            if (data.fieldByName(QStringLiteral("Index"))->asInteger() == index)
                out << text(&data, "Range");
        return out;
    }
    std::unique_ptr<TForm_MTSchIdx> maintain()
    {
        // The form is created without a parent, so the unique_ptr is its sole owner.
        return std::unique_ptr<TForm_MTSchIdx>(
            TForm_MTSchIdx::CreateWithTables(nullptr, QStringLiteral("MTSchDat.db"), QStringLiteral("MTSchIdx.db")));
    }
};

TEST_F(FeeScheduleTest, UniqueNamesAreBuiltFromTheNameAsEntered)
{
    // The number is kept because the lookup needs it to tell a schedule's own row from another one
    // with the same name.
    const int roof = addSchedule(QStringLiteral("Roof"));
    addSchedule(QStringLiteral("Roof ( 1 ) "));
    addSchedule(QStringLiteral("Untitled"));
    const QString longest(40, QLatin1Char('L')); // the longest name the list holds
    addSchedule(longest);
    // The suffix " ( 1 ) " takes 7 characters, so the name is cut to 33 to keep the result within
    // 40. Adding the suffix without the cut would give 47.
    EXPECT_EQ(UniqueScheduleName(QStringLiteral("MTSchIdx.db"), longest, 999), QString(33, QLatin1Char('L')) + " ( 1 ) ");
    // The index 999 belongs to no schedule added here, so a match in the list counts as taken by
    // another. An empty or blank name turns into "Untitled" first and is then made unique like any
    // other name. The trailing space belongs to the stored name, so comparisons have to include
    // it.
    struct Case {
        const char *name;
        int index;
        const char *expected;
    } cases[] = {
        {"Roof", roof, "Roof"},              // a schedule keeps its own name
        {"Roof", 999, "Roof ( 2 ) "},        // the next free number, never "Roof ( 1 )  ( 1 ) "
        {"", 999, "Untitled ( 1 ) "},
        {"   ", 999, "Untitled ( 1 ) "},
        {"Hail", 999, "Hail"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UniqueScheduleName(QStringLiteral("MTSchIdx.db"), QLatin1String(c.name), c.index), c.expected) << c.name;
}

TEST_F(FeeScheduleTest, NewSavesTheListRowAtOnceAndDoneStoresAUniqueName)
{
    addSchedule(QStringLiteral("Roof"));
    auto form = maintain();
    int seenIndex = 0;
    // The runner stays installed for both clicks on New below, so the same steps run twice with
    // the same typed name, and seenIndex ends up with the second schedule's number.
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        auto *schedule = qobject_cast<TForm_MtSchDat *>(&d);
        EXPECT_TRUE(schedule);
        // The list row is saved already: it has its number.
        seenIndex = schedule->DS_List->dataSet()->fieldByName(QStringLiteral("INDEX"))->asInteger();
        schedule->EName->setText(QStringLiteral("Roof"));
        schedule->BB_Done->click();
        return orv::mrOk;
    });
    form->BB_New->click();
    EXPECT_GT(seenIndex, 0);
    EXPECT_EQ(names(), QStringList({"Roof", "Roof ( 1 ) "}));
    // Now both "Roof" and "Roof ( 1 ) " are taken, so the same entry has to move on to 2.
    form->BB_New->click();
    EXPECT_EQ(names(), QStringList({"Roof", "Roof ( 1 ) ", "Roof ( 2 ) "}));
}

TEST_F(FeeScheduleTest, FeeInformationStoresTheRuleAndItsDisplay)
{
    const int index = addSchedule(QStringLiteral("Roof"));
    auto form = maintain();
    struct Case {
        const char *radio;
        const char *expectedDisplay;
        int expectedFlag;
    } cases[] = {{"RB_Fee", "$500.00", 1}, {"RB_Percent", "10%", 2}, {"RB_Both", "10% or $500.00", 3}};
    for (const Case &c : cases) {
        // One runner serves two nested dialogs. Edit opens the schedule, whose New button opens
        // the fee entry while the first call is still running, so the lambda is entered again and
        // the cast tells which dialog it has.
        orv::controls::ScopedModalRunner runner([&](QDialog &d) {
            if (auto *schedule = qobject_cast<TForm_MtSchDat *>(&d)) {
                schedule->BB_New->click();
                schedule->BB_Done->click();
                return orv::mrOk;
            }
            auto *entry = qobject_cast<TForm_MTSchEnt *>(&d);
            EXPECT_TRUE(entry);
            // The radio button's name doubles as the range text, which gives each of the three
            // rows a different range.
            typeIn(entry->ERange, QLatin1String(c.radio));
            typeIn(entry->EFee, QStringLiteral("500"));
            typeIn(entry->EPercent, QStringLiteral("10"));
            // Both numbers are filled in for each rule, so the stored display shows that the
            // chosen rule decides which of them are used.
            entry->findChild<QRadioButton *>(QLatin1String(c.radio))->click();
            entry->BB_Done->click();
            return orv::mrOk;
        });
        form->BB_Edit->click();
    }
    Table data(root, QStringLiteral("MTSchDat.db"));
    data.open();
    int n = 0;
    for (data.first(); !data.eof(); data.next(), ++n) {
        // ASSERT leaves the test at a fourth row, before cases[n] would be read past its end.
        ASSERT_LT(n, 3);
        EXPECT_EQ(data.fieldByName(QStringLiteral("Index"))->asInteger(), index);
        EXPECT_EQ(text(&data, "Display"), cases[n].expectedDisplay);
        EXPECT_EQ(data.fieldByName(QStringLiteral("Flag"))->asInteger(), cases[n].expectedFlag);
    }
    EXPECT_EQ(n, 3);
}

TEST_F(FeeScheduleTest, AnotherSavesAndStartsAFreshRowAndCancelDropsIt)
{
    const int index = addSchedule(QStringLiteral("Roof"));
    auto form = maintain();
    // As in the test above, the lambda runs once for the schedule and again, nested, for the fee
    // entry.
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        if (auto *schedule = qobject_cast<TForm_MtSchDat *>(&d)) {
            schedule->BB_New->click();
            schedule->BB_Done->click();
            return orv::mrOk;
        }
        auto *entry = qobject_cast<TForm_MTSchEnt *>(&d);
        typeIn(entry->ERange, QStringLiteral("0 - 5,000"));
        typeIn(entry->EFee, QStringLiteral("250"));
        // Another stores the row and leaves the same dialog open, so entry is still valid for the
        // second row. Cancel then has to drop that second row without touching the stored one.
        entry->BB_Another->click();
        typeIn(entry->ERange, QStringLiteral("dropped"));
        entry->BB_Cancel->click();
        return orv::mrCancel;
    });
    form->BB_Edit->click();
    EXPECT_EQ(ranges(index), QStringList({"0 - 5,000"}));
}

TEST_F(FeeScheduleTest, DeleteTakesTheSchedulesRowsAndOnlyThose)
{
    const int roof = addSchedule(QStringLiteral("Roof"), {{"a", 1, 10, 0}, {"b", 1, 20, 0}});
    const int hail = addSchedule(QStringLiteral("Hail"), {{"c", 1, 30, 0}});
    auto form = maintain();
    // Hail sorts before Roof, so the list has to be moved to Roof for Delete to act on it.
    form->ListTable->locate(QStringLiteral("Schedule Name"), {QStringLiteral("Roof")});
    // The No answer comes first, to show that nothing is removed and that the list stays on Roof
    // for the second click.
    rec->pushAnswer(orv::mrNo);
    form->BB_Delete->click();
    EXPECT_EQ(names(), QStringList({"Hail", "Roof"}));
    rec->pushAnswer(orv::mrYes);
    form->BB_Delete->click();
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Delete \"Roof\" from Schedule List?")));
    EXPECT_EQ(names(), QStringList({"Hail"}));
    EXPECT_TRUE(ranges(roof).isEmpty());
    EXPECT_EQ(ranges(hail), QStringList({"c"}));
    // The screen is closed before Wind is added and built again afterwards, so the new one opens
    // on the list with both remaining schedules.
    form.reset();

    // With several picked rows one question covers them all.
    addSchedule(QStringLiteral("Wind"), {{"d", 1, 1, 0}});
    form = maintain();
    auto *model = form->wwDBGrid1->gridModel();
    // Rows 0 and 1 are Hail and Wind, the whole list by now, which is why the names are expected
    // to be empty afterwards.
    model->selectRow(0, true);
    model->selectRow(1, true);
    rec->pushAnswer(orv::mrYes);
    form->BB_Delete->click();
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Delete selected Schedules from list?")));
    EXPECT_TRUE(names().isEmpty());
    EXPECT_TRUE(ranges(hail).isEmpty());
}

TEST_F(FeeScheduleTest, PickGivesTheNameAndTheFeeOfTheChosenRow)
{
    addSchedule(QStringLiteral("Empty"));
    addSchedule(QStringLiteral("Roof"), {{"0 - 10,000", ffGreater, 500, 10}});
    QString name;
    // Starting at -1 makes it visible if the call returns without setting the fee.
    double fee = -1;
    {
        // The block ends this runner's life before the next one is installed.
        orv::controls::ScopedModalRunner runner([](QDialog &d) {
            auto *pick = qobject_cast<TForm_SchPick *>(&d);
            EXPECT_EQ(pick->LClaimAmount->text(), "Claim Amount:  $6,000.00");
            // The first name in name order is chosen first and has no rows.
            EXPECT_EQ(pick->CBSchedule->currentText(), "Empty");
            EXPECT_FALSE(pick->wwDBGrid1->isEnabled());
            // Entry 1 is Roof, by name order. Its row takes the greater of 500 and 10% of 6000,
            // which gives the 600 expected below.
            pick->CBSchedule->setCurrentIndex(1);
            EXPECT_TRUE(pick->wwDBGrid1->isEnabled());
            pick->BB_Done->click();
            return pick->result();
        });
        EXPECT_TRUE(PickFeeSchedule(nullptr, 6000, name, fee));
    }
    EXPECT_EQ(name, "Roof");
    EXPECT_DOUBLE_EQ(fee, 600);
    {
        // An empty schedule gives its name and no fee; Cancel is not accepted.
        orv::controls::ScopedModalRunner runner([](QDialog &d) {
            static_cast<TForm_SchPick &>(d).BB_Done->click();
            return d.result();
        });
        // name and fee still hold "Roof" and 600 from the first pick, so this also shows that both
        // are overwritten, the fee with 0.
        EXPECT_TRUE(PickFeeSchedule(nullptr, 6000, name, fee));
        EXPECT_EQ(name, "Empty");
        EXPECT_DOUBLE_EQ(fee, 0);
    }
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        static_cast<TForm_SchPick &>(d).BB_Cancel->click();
        return d.result();
    });
    EXPECT_FALSE(PickFeeSchedule(nullptr, 6000, name, fee));
}

TEST_F(FeeScheduleTest, TheScheduleOfTwoPagesRepeatsItsHeaderAndAnEmptyOnePrintsItsFrame)
{
    const int big = addSchedule(QStringLiteral("Big"));
    {
        Table data(root, QStringLiteral("MTSchDat.db"));
        data.open();
        // Sixty rows are enough to push the report onto a second page.
        for (int i = 1; i <= 60; ++i)
            orv::test::addRow(data, {{"Index", big}, {"Range", QStringLiteral("Range %1").arg(i)}, {"Flag", 1},
                                     {"Display", QStringLiteral("$%1.00").arg(i)}});
    }
    const int none = addSchedule(QStringLiteral("Nothing"));
    Table list(root, QStringLiteral("MTSchIdx.db"));
    list.open();
    auto print = [&](int index, const char *name) {
        // The form reads the schedule's name from the list's current row, so the list must stand
        // on the right schedule before it is attached to DS_List and printed.
        list.locate(QStringLiteral("Schedule Name"), {QLatin1String(name)});
        std::unique_ptr<TForm_MtSchDat> form(TForm_MtSchDat::CreateForSchedule(nullptr, index));
        form->DS_List->setDataSet(&list);
        const QString out = PreviewText(*form->ReportSystem1, [&] { form->BB_Print->click(); });
        EXPECT_EQ(form->ReportSystem1->DefaultName, QStringLiteral("FeeSch - ") + QLatin1String(name));
        return out;
    };
    const QString out = print(big, "Big");
    EXPECT_EQ(out.count(QStringLiteral("Fee Schedule name")), 1) << out.toStdString();
    // The header row on both pages, the title on the first only.
    const QStringList lines = out.split(QLatin1Char('\n'));
    // simplified() reduces runs of blanks to one, so the header matches whatever the column
    // spacing. Comparing the whole line keeps the title, which also contains "Fee", out of the
    // count.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QString &line) { return line.simplified() == QLatin1String("Range Fee"); }),
              2)
        << out.toStdString();
    // This mark is printed once on each page, so counting it counts the pages: two here, one for
    // the empty schedule.
    EXPECT_EQ(out.count(QStringLiteral("FeeSch-1/")), 2);
    EXPECT_TRUE(out.contains(QStringLiteral(": Big")));
    EXPECT_TRUE(out.contains(QStringLiteral("Range 60")));
    EXPECT_TRUE(out.contains(QStringLiteral("$60.00")));
    // The line break after "Range 1" keeps the search from matching "Range 10" to "Range 19".
    EXPECT_LT(out.indexOf(QStringLiteral("Range 1\n")), out.indexOf(QStringLiteral("Range 60")));

    const QString empty = print(none, "Nothing");
    EXPECT_EQ(empty.count(QStringLiteral("FeeSch-1/")), 1);
    EXPECT_TRUE(empty.contains(QStringLiteral("Fee Schedule name")));
    EXPECT_TRUE(empty.contains(QStringLiteral("Date Printed")));
    EXPECT_TRUE(empty.contains(QStringLiteral("Range")));
}

TEST_F(FeeScheduleTest, MaintainSchedulesRowIndicatorIsYellowWhileTheGridHasTheFocus)
{
    const auto form = maintain();
    // ASSERT stops the test here on null, since the next line dereferences the form.
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(indicatorColours(form->wwDBGrid1), std::make_pair(QColor(Qt::yellow), QColor(Qt::black)));
}
