// The user cost book of a 50,000-item catalogue with three levels (a category every 500
// rows, a sub-category every 50, items below), six priced scopes per item, printed on a
// user copy of the GMT with its cost overrides marked:
// - opening the dialog, which loads the source GMT's tree once;
// - the whole book with six scopes, all three levels and the index of categories to PDF.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "platform/db/TableOps.h"
#include "platform/report/ReportExport.h"
#include "pricing/PrintGmt.h"
#include "printing/Mtprtq.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

// Builds a large cost database and a user copy of its GMT in a temporary folder, then times the
// print form on them. The data is made once, by the first benchmark that asks for it, and stays
// selected in the global registry for the rest of the run. One benchmark creates and shows a new
// form in each timed pass; the other shows a single form before timing starts and times only the
// clicks on its print button. Both check their result after the loop and report an error if it is
// wrong.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kRows = 50000;

// Changes one field of the record that ID.DB stands on after opening; edit has to come before the
// assignment, and post stores it.
void setId(const QString &folder, const char *field, const QString &value)
{
    orv::db::Table id(folder, QStringLiteral("ID.DB"));
    id.open();
    id.edit();
    id.fieldByName(QLatin1String(field))->setAsString(value);
    id.post();
}

struct LargeCatalogue {
    QTemporaryDir dir;
    QString root;
    QObject owner;

    LargeCatalogue()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> items;
        reps.reserve(kRows);
        // Six scopes per row is an upper bound, since categories and groups get none: 100
        // categories and 900 groups leave 49,000 items with 294,000 scope rows.
        items.reserve(kRows * 6);
        int level1 = 0, level2 = 0;
        for (int i = 0; i < kRows; ++i) {
            const int unique = i + 1;
            // The test for 500 comes first because its multiples are multiples of 50 too: i = 500
            // makes a category, i = 550 a group.
            if (i % 500 == 0) {
                level1 = unique;
                reps.push_back({double(unique), unique, 1, 0, QStringLiteral("Category %1").arg(unique)});
            } else if (i % 50 == 0) {
                level2 = unique;
                reps.push_back({double(unique), unique, 2, level1, QStringLiteral("Group %1").arg(unique)});
            } else {
                // Bits 1 to 6 of the mask are set, the same numbers as the scopes added below.
                reps.push_back({double(unique), unique, 3, level2, QStringLiteral("Item %1").arg(unique), 2, 0b1111110});
                for (int scope = 1; scope <= 6; ++scope)
                    items.push_back({unique, scope, 1.0 + scope + (i % 97) / 10.0, 0.1, 0.05 * scope,
                                     scope % 2 ? QStringLiteral("LAB1") : QStringLiteral("CRP1")});
            }
        }
        const QString db = orv::test::makeCostDatabase(root, QStringLiteral("db.large"), QStringLiteral("Large"), reps,
                                                       items, {{QStringLiteral("LAB1"), 33, 22}, {QStringLiteral("CRP1"), 51.1, 34}});
        setId(db, "Owner", QStringLiteral("ORVANE"));
        const QString source = QDir(db).filePath(QStringLiteral("gmt.0"));
        const QString copy = QDir(db).filePath(QStringLiteral("gmt.1"));
        std::filesystem::copy(source.toStdString(), copy.toStdString(), std::filesystem::copy_options::recursive);
        // Taken from the source folder, so ID_ORIG.DB keeps the source's name while the copy's own
        // ID.DB is renamed next.
        orv::db::copyTable(source, QStringLiteral("ID.DB"), copy, QStringLiteral("ID_ORIG.DB"));
        setId(copy, "Name", QStringLiteral("User Copy"));
        {
            // Every tenth row of the copy has its own price.
            orv::db::Table prices(copy, QStringLiteral("Items.db"));
            prices.open();
            orv::db::BulkWrite batch(prices);
            int n = 0;
            for (prices.first(); !prices.eof(); prices.next()) {
                if (n++ % 10 == 0) {
                    prices.edit();
                    prices.fieldByName(QStringLiteral("Material"))->setAsFloat(9.99);
                    prices.post();
                }
                // Called for each row visited, changed or not.
                batch.rowDone();
            }
            batch.commit();
        }
        // The registry must exist before Select is called on it, and the load comes last so that
        // it follows the choice of the user copy.
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        KVWSetupPropertyEnvironment(&owner);
        DBRegistry->Select(QStringLiteral("Large"), QStringLiteral("User Copy"));
        LoadDatabase(true);
    }
};

LargeCatalogue &catalogue()
{
    static LargeCatalogue c;
    return c;
}

void BM_CostBookOpen(benchmark::State &state)
{
    catalogue();
    int sourceItems = 0;
    for (auto _ : state) {
        TForm_PrintGMT form;
        form.show();
        sourceItems = form.SourceTree() ? form.SourceTree()->ItemCount() : 0;
    }
    // The tree must hold 50,001 items, one more than the rows. A missing tree counts as 0 and
    // fails the same test.
    if (sourceItems != kRows + 1)
        state.SkipWithError("the source tree does not hold every item");
}
BENCHMARK(BM_CostBookOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CostBookToPdf(benchmark::State &state)
{
    LargeCatalogue &c = catalogue();
    TForm_PrintGMT form;
    form.show();
    form.BitBtn1->click();
    for (int i = 0; i < 6; ++i)
        form.CheckBoxes[size_t(i)]->setChecked(true);
    form.CBox_CostOverrides->setChecked(true);
    const QString file = QDir(c.dir.path()).filePath(QStringLiteral("book.pdf"));
    // The report takes its setup from this hook, so the PDF path has to be in place before the
    // first click on print.
    form.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(file);
    for (auto _ : state)
        form.BB_Print->click();
    // Each pass writes to the same path, so this is the size of the last book, or 0 if there is
    // none.
    state.counters["bytes"] = double(QFileInfo(file).size());
    if (!QFileInfo::exists(file))
        state.SkipWithError("no PDF was written");
    QFile::remove(file);
}
BENCHMARK(BM_CostBookToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
