// The claim grid on a table of 100,000 claims: opening it, and scrolling it from the first
// row to the last a page at a time with every page painted (offscreen).

#include "platform/dataui/DataGrid.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/db/tests/DbFixtures.h"
#include "QtBenchMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

using namespace orv::db;
using namespace orv::dataui;
using orv::dbtest::field;

namespace {

// Measures a grid bound to a large table through a data source, both with painting and by asking
// its model for cell text directly. The table is filled once and shared, while each benchmark
// opens its own table object and grid window on it. Opening is timed by building and destroying
// the whole grid in each pass; the reading and scrolling cases build it before the loop and time
// only the passes over the rows. Scrolling runs in the default order and in that of a secondary
// index through one common function.
constexpr int kClaims = 100000;

// A claim table of kClaims rows, made once for all benchmarks.
class ClaimTable {
public:
    ClaimTable()
    {
        TableDef def;
        def.fields << field("ClaimID", FieldType::Long) << field("ClaimNumber", FieldType::Alpha, 10)
                   << field("Primary Ins Last Name", FieldType::Alpha, 30)
                   << field("Primary Ins First Name", FieldType::Alpha, 20)
                   << field("PolicyNumber", FieldType::Alpha, 20) << field("UsersClaimName", FieldType::Alpha, 20)
                   << field("DateOfLoss", FieldType::Date) << field("DAssigned", FieldType::Date)
                   << field("DInspected", FieldType::Date) << field("DClosed", FieldType::Date)
                   << field("NewMessages", FieldType::Short);
        def.indexes << IndexDef{QString(), {"ClaimID"}, true, true, false, false}
                    << IndexDef{"ClaimNumber", {"ClaimNumber"}, false, false, true, false}
                    << IndexDef{"Primary Ins Last Name", {"Primary Ins Last Name"}, false, false, true, false};
        Table table(m_dir.path(), "CLAIMS.DB");
        table.createTable(def);
        // One transaction for the whole fill: this process holds the table exclusively.
        table.setExclusive(true);
        table.open();
        // The batch groups the posts below: rowDone reports each row as it is posted, and commit
        // after the loop stores what is still pending.
        BulkWrite bulk(table);
        const QDate base(2000, 1, 1);
        for (int i = 1; i <= kClaims; ++i) {
            table.append();
            table.fieldByName("ClaimID")->setAsInteger(i);
            // 7919 shares no factor with 100,000, so the numbers are all different but far from
            // ClaimID order: rows 1, 2 and 13 get C007919, C015838 and C002947. Reading by claim
            // number therefore jumps about the table. The largest product, 791,900,000, still fits
            // an int.
            table.fieldByName("ClaimNumber")->setAsString(QStringLiteral("C%1").arg((i * 7919) % kClaims, 6, 10, QLatin1Char('0')));
            table.fieldByName("Primary Ins Last Name")->setAsString(QStringLiteral("Insured %1").arg(i % 977));
            table.fieldByName("Primary Ins First Name")->setAsString(QStringLiteral("First %1").arg(i % 31));
            table.fieldByName("PolicyNumber")->setAsString(QStringLiteral("P-%1").arg(i));
            table.fieldByName("UsersClaimName")->setAsString(QStringLiteral("U%1").arg(i));
            table.fieldByName("DateOfLoss")->setAsDate(base.addDays(i % 7000));
            // Two days after the loss date of the same row. DInspected and DClosed are not set, so
            // the grid also has date columns without values.
            table.fieldByName("DAssigned")->setAsDate(base.addDays(i % 7000 + 2));
            table.fieldByName("NewMessages")->setAsInteger(i % 3);
            table.post();
            bulk.rowDone();
        }
        bulk.commit();
    }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Built on the first call, which the benchmarks make before their timed loops, so the fill is not
// measured.
ClaimTable &claims()
{
    static ClaimTable table;
    return table;
}

// Pairs each field name with its title in display order. ClaimID is the one field of the table
// that gets no column.
QList<GridColumn> claimColumns()
{
    const std::pair<const char *, const char *> columns[] = {
        {"ClaimNumber", "Our File #"},      {"Primary Ins Last Name", "Insured Last Name"},
        {"Primary Ins First Name", "First Name"}, {"PolicyNumber", "Policy #"},
        {"UsersClaimName", "Claim #"},      {"DateOfLoss", "Loss Date"},
        {"DAssigned", "Date Assigned"},     {"DInspected", "Date Inspected"},
        {"DClosed", "Date Closed"},         {"NewMessages", "New Messages"}};
    QList<GridColumn> out;
    for (const auto &[name, title] : columns) {
        GridColumn c;
        c.fieldName = QString::fromLatin1(name);
        c.title = QString::fromLatin1(title);
        out << c;
    }
    return out;
}

// The claim grid as the main window shows it.
struct ClaimGrid {
    // The members are declared in order of dependence: the source points to the table and the grid
    // to the source. Destruction runs the other way, so the grid goes first and does not outlive
    // its data.
    Table table{claims().folder(), "CLAIMS.DB"};
    DataSource source{&table};
    DataGrid grid;

    explicit ClaimGrid(const QString &index = QString())
    {
        // The index is chosen before opening, so the first rows fetched are already in its order.
        table.setIndexName(index);
        table.open();
        grid.setRowSelect(true);
        grid.setMultiSelect(true);
        grid.setRowHeightPercent(115);
        grid.setColumns(claimColumns());
        grid.setDataSource(&source);
        grid.resize(1000, 700);
        grid.show();
        // Painting needs an exposed window; without one the timings would mean nothing, so the
        // program stops here.
        if (!QTest::qWaitForWindowExposed(&grid))
            qFatal("The grid was not shown");
        // Paints at once instead of queuing an update, which puts the first page inside the time
        // measured for opening.
        grid.viewport()->repaint();
    }
};

void BM_ClaimGridOpen(benchmark::State &state)
{
    claims();
    for (auto _ : state) {
        // The grid is destroyed at the end of each pass, so closing it is part of the time.
        ClaimGrid g;
        benchmark::DoNotOptimize(g.grid.gridModel()->rowCount());
    }
}
BENCHMARK(BM_ClaimGridOpen)->Unit(benchmark::kMillisecond);

// Scrolls from the first row to the last, one page at a time, painting every page.
void scrollEndToEnd(benchmark::State &state, const QString &index)
{
    ClaimGrid g(index);
    QScrollBar *bar = g.grid.verticalScrollBar();
    qint64 pages = 0;
    for (auto _ : state) {
        bar->setValue(0);
        g.grid.viewport()->repaint();
        // A page step stops at the maximum, so the last step may be shorter and the loop still
        // ends. If all rows fit in the window, the maximum equals the start and no step is made.
        while (bar->value() < bar->maximum()) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            g.grid.viewport()->repaint();
            ++pages;
        }
    }
    // Counts page steps, not the first page painted at the top. This counter is divided by the
    // passes and the next by the time: 6,000 steps in 2 passes give 3,000 pages.
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kAvgIterations);
    state.counters["page/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.counters["rows/s"] = benchmark::Counter(double(kClaims) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    // Records fetched for each row scrolled over: 1 means one read per row and pass, and higher
    // values mean rows were fetched again.
    state.counters["read/row"] = double(g.grid.gridModel()->recordsRead()) / (double(kClaims) * double(state.iterations()));
}

// The data side alone: every cell of every page asked for its text, as a painting view
// asks, without drawing it.
void BM_ClaimGridReadEndToEnd(benchmark::State &state)
{
    ClaimGrid g;
    DataGridModel *model = g.grid.gridModel();
    // Whole rows only, as the division drops a row that is partly visible: a viewport of 690
    // pixels with rows of 23 gives 30.
    const int pageRows = g.grid.viewport()->height() / g.grid.verticalHeader()->defaultSectionSize();
    for (auto _ : state) {
        for (int top = 0; top < kClaims; top += pageRows) {
            // The last page may be short. With 30 rows to a page it starts at 99,990 and the
            // minimum ends it after ten rows.
            for (int r = top; r < std::min(kClaims, top + pageRows); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    benchmark::DoNotOptimize(model->data(model->index(r, c)));
        }
    }
    state.counters["rows/s"] = benchmark::Counter(double(kClaims) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClaimGridReadEndToEnd)->Unit(benchmark::kMillisecond);

void BM_ClaimGridScrollEndToEnd(benchmark::State &state)
{
    scrollEndToEnd(state, QString());
}
BENCHMARK(BM_ClaimGridScrollEndToEnd)->Unit(benchmark::kMillisecond);

// The same in the order of a secondary index (the claim number), as after a title click.
void BM_ClaimGridScrollEndToEndByClaimNumber(benchmark::State &state)
{
    scrollEndToEnd(state, QStringLiteral("ClaimNumber"));
}
BENCHMARK(BM_ClaimGridScrollEndToEndByClaimNumber)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
