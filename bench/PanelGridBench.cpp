// The scope sheet's multi-record panel grid over 2,000 line items: scrolling from the
// first record to the last a page at a time, and a record at a time, with every step
// painted (offscreen).

#include "controls/DBShadow.h"
#include "controls/taDBMRO.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "QtBenchMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace orv;
using namespace orv::controls;

namespace {

// Measures how fast a panel grid scrolls and steps through a filled in-memory table, with the
// painting inside the timed loops. ScopeSheet puts the table, a record panel of linked editors and
// the grid that takes the panel on one data source. Each benchmark builds its own before its loop,
// so the filling and first showing stay out of the figures. One drives the grid through its scroll
// bar, the other moves the table's cursor. Both call repaint(), which paints before it returns,
// where queued update() calls could merge into one.
constexpr int kRecords = 2000;

// A building record panel as the scope sheet has it: labels, edits, a combo, shadow
// edits and memos, a check box and two buttons.
struct ScopeSheet {
    // Members are destroyed in reverse order: the form and its child widgets go first, then the
    // data source they are linked to, then the table under it. Keep this order, or widgets would
    // be torn down after the objects they are linked to.
    db::MemTable table;
    dataui::DataSource source{&table};
    QWidget form;
    TtaDBMRO *grid = nullptr;

    ScopeSheet()
    {
        table.addField(QStringLiteral("Name"), db::FieldType::Alpha, 60);
        table.addField(QStringLiteral("Qty"), db::FieldType::Number);
        table.addField(QStringLiteral("Unit"), db::FieldType::Alpha, 4);
        table.addField(QStringLiteral("Price"), db::FieldType::Money);
        table.addField(QStringLiteral("Make"), db::FieldType::Alpha, 30);
        table.addField(QStringLiteral("Taxed"), db::FieldType::Logical);
        table.addField(QStringLiteral("Notes"), db::FieldType::Memo);
        table.open();
        for (int i = 1; i <= kRecords; ++i) {
            table.append();
            table.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Remove and replace drywall, item %1").arg(i));
            table.fieldByName(QStringLiteral("Qty"))->setAsFloat(i * 1.5);
            table.fieldByName(QStringLiteral("Unit"))->setAsString(QStringLiteral("SF"));
            table.fieldByName(QStringLiteral("Price"))->setAsFloat(i * 0.37);
            // The remainder is nonzero for two rows in three: records 1 and 2 get an empty Make
            // and record 3 gets Acme, so 666 of the 2,000 records have one.
            table.fieldByName(QStringLiteral("Make"))->setAsString(i % 3 ? QString() : QStringLiteral("Acme"));
            table.fieldByName(QStringLiteral("Taxed"))->setAsBoolean(i % 2);
            table.fieldByName(QStringLiteral("Notes"))->setAsString(QStringLiteral("Note for line %1\nsecond line").arg(i));
            table.post();
        }
        table.first();

        form.resize(900, 700);
        auto *panel = new QFrame(&form);
        panel->setObjectName(QStringLiteral("BuildingMRO"));
        panel->resize(620, 84);
        auto *caption = new QLabel(QStringLiteral("Qty"), panel);
        caption->setGeometry(4, 4, 30, 16);
        auto *name = new TDBShadowMemo(panel);
        name->setObjectName(QStringLiteral("Erep"));
        name->setGeometry(40, 2, 300, 40);
        name->SetShadowText(QStringLiteral("Enter Repair Item"));
        name->SetDataSource(&source);
        name->SetDataField(QStringLiteral("Name"));
        // Capturing by reference holds because the lambda is called only inside this constructor.
        // The panel owns each edit as its parent, so no pointer is kept.
        const auto edit = [&](const char *field, QRect at) {
            auto *e = new QLineEdit(panel);
            e->setGeometry(at);
            dataui::linkLineEdit(e, &source, QString::fromLatin1(field));
        };
        edit("Qty", QRect(350, 2, 60, 21));
        edit("Price", QRect(420, 2, 80, 21));
        auto *unit = new QComboBox(panel);
        unit->addItems({QStringLiteral("SF"), QStringLiteral("LF"), QStringLiteral("EA")});
        unit->setGeometry(510, 2, 60, 21);
        dataui::linkComboBox(unit, &source, QStringLiteral("Unit"));
        auto *make = new TDBShadowEdit(panel);
        make->setGeometry(350, 30, 150, 21);
        make->SetShadowText(QStringLiteral("Enter Make"));
        make->SetDataSource(&source);
        make->SetDataField(QStringLiteral("Make"));
        auto *taxed = new QCheckBox(QStringLiteral("Tax"), panel);
        taxed->setGeometry(510, 30, 60, 21);
        dataui::linkCheckBox(taxed, &source, QStringLiteral("Taxed"));
        auto *notes = new TDBShadowMemo(panel);
        notes->setObjectName(QStringLiteral("ENotes"));
        notes->setGeometry(40, 44, 300, 36);
        notes->SetShadowText(QStringLiteral("Enter Comments/Notes"));
        notes->SetDataSource(&source);
        notes->SetDataField(QStringLiteral("Notes"));
        new QPushButton(QStringLiteral("..."), panel);
        (new QPushButton(QStringLiteral("X"), panel))->move(580, 2);

        grid = new TtaDBMRO(&form);
        grid->setObjectName(QStringLiteral("MRO"));
        grid->setGeometry(0, 0, 660, 690);
        grid->SetReadOnly(true);
        grid->SetOptions(dgConfirmDelete | dgCancelOnExit);
        grid->SetRecordPanel(panel);
        grid->SetDataSource(&source);
        form.show();
        // The timed repaints mean something only for a window on show. qFatal ends the process, so
        // a form that is never exposed yields no figures.
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("The form was not shown");
        // The first paint happens here, ahead of the timed loops.
        grid->viewport()->repaint();
    }
};

// A page at a time from the first record to the last (the scroll bar moves the record).
void BM_PanelGridScrollPages(benchmark::State &state)
{
    ScopeSheet s;
    QScrollBar *bar = s.grid->verticalScrollBar();
    qint64 pages = 0;
    for (auto _ : state) {
        // Each iteration starts again from the top; the jump back and its repaint are timed but
        // not counted in pages.
        bar->setValue(0);
        s.grid->viewport()->repaint();
        // Qt clamps a page step to the maximum, so the last step may be short and the loop still
        // ends: with a maximum of 100 and a page step of 30 the values are 30, 60, 90 and 100,
        // four pages.
        while (bar->value() < bar->maximum()) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            s.grid->viewport()->repaint();
            ++pages;
        }
    }
    state.counters["rows shown"] = double(s.grid->VisibleRowCount());
    // The count runs on over all iterations, and kAvgIterations divides it back to one pass: 600
    // pages in 3 iterations show as 200.
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kAvgIterations);
    state.counters["ms/page"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PanelGridScrollPages)->Unit(benchmark::kMillisecond);

// A record at a time (the Down key), the live panel following, every step painted.
void BM_PanelGridStepRecords(benchmark::State &state)
{
    ScopeSheet s;
    for (auto _ : state) {
        s.table.first();
        while (!s.table.eof()) {
            s.table.next();
            s.grid->viewport()->repaint();
        }
    }
    // Each iteration walks the whole table, so 3 iterations make 6,000 records, which kIsRate
    // divides by the measured time.
    state.counters["records/s"] = benchmark::Counter(double(kRecords) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PanelGridStepRecords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
