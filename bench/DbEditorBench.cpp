// The line-item database editor over a catalogue of 50,000 items in three levels (100
// headings, 1,000 groups, 48,900 items) with about 100,000 priced scopes:
// - the editor made and shown on the loaded outline;
// - "Expand Level" twice, down to the deepest level, with the rows laid out;
// - closing after a move: every catalogue row renumbered in one transaction.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/CostDbTree.h"
#include "estimate/CostDbTreeModel.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "pricing/DbEditor.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>

// Times the line-item database editor against one large generated cost database. The database is
// built on first use, once main has made the application, and the benchmarks share it along with
// the global DBRegistry and CostDbOutline. Two of them open editors on the loaded outline and
// leave its order alone. The third moves a heading and closes the editor, which changes the stored
// rows, so it loads the database again before every round.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kHeadings = 100;
constexpr int kGroupsPerHeading = 10;
constexpr int kItemsPerGroup = 49;

// The temporary folder is declared first and so destroyed last, after the members that were set up
// on the database inside it.
struct LargeCatalogue {
    QTemporaryDir dir;
    QString root;
    QObject owner;
    int items = 0, scopes = 0;

    LargeCatalogue()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> prices;
        int unique = 0;
        // Numbers the rows from 1 in the order they are added and returns the number, which the
        // caller passes on as the parent of the next level. The name is formed before the
        // increment, so the first group, row 2, is called "Group 1".
        const auto add = [&](int level, int parent, const QString &name, int scopeSet) {
            ++unique;
            reps.push_back({double(unique), unique, level, parent, name, 2, scopeSet});
            return unique;
        };
        for (int h = 0; h < kHeadings; ++h) {
            const int heading = add(1, 0, QStringLiteral("Heading %1").arg(h), 0);
            for (int g = 0; g < kGroupsPerHeading; ++g) {
                const int group = add(2, heading, QStringLiteral("Group %1").arg(unique), 0b110);
                // Groups and items get two price rows each and headings none: 2 * (1,000 + 48,900)
                // = 99,800 scopes.
                prices.push_back({group, 1, 0, 0, 0.05, QStringLiteral("LAB1")});
                prices.push_back({group, 2, 3.10, 0.05, 0.04, QStringLiteral("CRP1")});
                // The first group of a heading has one item less, so a heading holds 48 + 9 * 49 =
                // 489 items and its subtree 1 + 10 + 489 = 500 rows. A hundred of them make
                // exactly 50,000.
                for (int i = 0; i < kItemsPerGroup - (g == 0 ? 1 : 0); ++i) {
                    const int item = add(3, group, QStringLiteral("Item %1").arg(unique), 0b110);
                    prices.push_back({item, 1, 0, 0, 0.05, QStringLiteral("LAB1")});
                    prices.push_back({item, 2, 3.10, 0.05, 0.04, QStringLiteral("CRP1")});
                }
            }
        }
        items = int(reps.size());
        scopes = int(prices.size());
        const QString db = orv::test::makeCostDatabase(root, QStringLiteral("db.large"), QStringLiteral("Large"), reps,
                                                       prices, {{QStringLiteral("LAB1"), 33, 22}, {QStringLiteral("CRP1"), 51.1, 34}});
        // A standard (read-only) GMT: the outline can be edited.
        orv::db::Table id(QDir(db).filePath(QStringLiteral("gmt.0")), QStringLiteral("ID.DB"));
        // The flag is posted and the table closed before the registry is made and the database
        // loaded.
        id.open();
        id.edit();
        id.fieldByName(QStringLiteral("ReadOnly"))->setValue(true);
        id.post();
        id.close();
        // load() goes through DBRegistry, so the registry has to exist before it is called.
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        KVWSetupPropertyEnvironment(&owner);
        load();
    }
    // Also called by BM_ReKeyOnClose, to start each round from the tables as the last round left
    // them.
    void load()
    {
        DBRegistry->Select(QStringLiteral("Large"), QStringLiteral("Prices"));
        LoadDatabase(false);
    }
};

LargeCatalogue &catalogue()
{
    static LargeCatalogue c;
    return c;
}

void BM_EditorShown(benchmark::State &state)
{
    LargeCatalogue &c = catalogue();
    for (auto _ : state) {
        TDBEditor editor;
        editor.show();
        QApplication::processEvents();
        // Asking for a rectangle makes the tree view carry out a layout it has put off, so that
        // work falls within the measured time.
        editor.Outline1->visualRect(editor.Outline1->currentIndex());
        state.PauseTiming();
        editor.CloseEditor();
        state.ResumeTiming();
    }
    state.counters["items"] = c.items;
    state.counters["scopes"] = c.scopes;
}
BENCHMARK(BM_EditorShown)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExpandToDeepestLevel(benchmark::State &state)
{
    catalogue();
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the editor can be destroyed while the clock is stopped.
        auto editor = std::make_unique<TDBEditor>();
        editor->show();
        QApplication::processEvents();
        state.ResumeTiming();
        // The first click opens the headings to show the groups, the second opens the groups to
        // show the items.
        editor->ExpandClick();
        editor->ExpandClick();
        QApplication::processEvents();
        // The last outline row is an item of the last group; asking for its rectangle forces the
        // layout of the expanded rows before the clock stops.
        const QModelIndex last = editor->OutlineModel()->IndexOf(CostDbOutline->ItemCount());
        editor->Outline1->visualRect(last);
        state.PauseTiming();
        // An item can only be visible if its group is expanded, so the parent of the last row is
        // tested. The value of the last round decides after the loop.
        shown = editor->Outline1->isExpanded(editor->OutlineModel()->IndexOf(CostDbOutline->ParentIndex(CostDbOutline->ItemCount())));
        editor.reset();
        state.ResumeTiming();
    }
    if (!shown)
        state.SkipWithError("the deepest level is not shown");
}
BENCHMARK(BM_ExpandToDeepestLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReKeyOnClose(benchmark::State &state)
{
    LargeCatalogue &c = catalogue();
    orv::ScopedMessageRecorder messages;
    for (auto _ : state) {
        state.PauseTiming();
        c.load();
        auto editor = std::make_unique<TDBEditor>();
        // The answer must be queued before the drop, which asks its question while it runs.
        messages->pushAnswer(orv::mrYes);
        // The second heading with its 500 rows before the first.
        const int second = 2 + CostDbOutline->SubtreeSize(2);
        // Index 2 is the first heading, and the next heading follows its subtree: 2 + 500 = 502.
        editor->Outline1DragDrop(second, 2);
        // Without a move the close would have no renumbering to time. The loop may be left early
        // because SkipWithError has been called first.
        if (!editor->StructureChanged()) {
            state.SkipWithError("nothing moved");
            break;
        }
        state.ResumeTiming();
        editor->CloseEditor();
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    // Only the drop's question was asked: the renumbering reported no failure.
    const QStringList shown = messages->texts().filter(QStringLiteral("Place at same level"));
    // The recorder lives across all rounds, so this compares every message shown with those that
    // are the drop's question; one other text makes the counts differ.
    if (shown.size() != messages->texts().size())
        state.SkipWithError(messages->texts().join(QLatin1Char('|')).toUtf8().constData());
    state.counters["rows"] = c.items;
}
BENCHMARK(BM_ReKeyOnClose)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The editor is a widget, which needs a QApplication rather than a QCoreApplication.
    return runQtBenchmarks<QApplication>(argc, argv);
}
