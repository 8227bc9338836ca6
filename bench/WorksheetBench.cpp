// The blank appraisal worksheets over a generated cost-data year of 300 structure types
// (three categories of 100): the 100 worksheet sets of one category (about 600 pages)
// printed through the selection dialog's report run, with the report's progress, into a
// PDF file. The counters give the pages and the peak memory of the process.

#include "BenchMemory.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "valuation/CostDataTables.h"
#include "valuation/TSSelect.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

// Generates a year of cost data in a temporary folder and prints one category's blank worksheets
// from it. catalogue() builds the data on its first call, writing through Rows objects that commit
// when they go out of scope, so the tables are complete before a dialog opens them. The benchmark
// then directs the dialog's report to a PDF file and lets a modal runner press the print button in
// the user's place. Page count, file size and peak memory are read afterwards as counters.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kCategories = 3;
constexpr int kTypesPerCategory = 100;

// Writes one table in a single batch that lasts as long as the object: the constructor begins it
// and the destructor commits it. This spares a commit for each of the many thousand rows, but the
// rows are not committed until the object is gone.
class Rows {
public:
    Rows(const QString &folder, const char *name) : m_table(folder, QLatin1String(name))
    {
        m_table.setExclusive(true);
        m_table.open();
        m_table.beginBatch();
    }
    ~Rows() { m_table.commitBatch(); }
    // Appends one row from pairs of field name and value; fields that are not named are left as
    // append() made them.
    void add(std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        m_table.append();
        for (const auto &[field, value] : values)
            m_table.fieldByName(QLatin1String(field))->setValue(value);
        m_table.post();
    }

private:
    orv::db::Table m_table;
};

// Gives repeatable filler text, so that each run prints the same pages. As the step 3 divides 15,
// a text cycles through five words: seed 2 takes indexes 14, 2, 5, 8, 11 and then 14 again. The 15
// must match the length of kWords, and the seed must not be negative, or the index would leave the
// array.
QString words(int seed, int count)
{
    static const char *kWords[] = {"treated", "framing", "with", "sheathing", "and", "insulation", "finished",
                                   "in", "painted", "drywall", "over", "studs", "at", "sixteen", "inches"};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QLatin1String(kWords[(seed * 7 + i * 3) % 15]);
    return out.join(QLatin1Char(' '));
}

struct Catalogue {
    QTemporaryDir dir;
    QString root, year;
    orv::ScopedMessageRecorder messages;

    Catalogue()
    {
        root = dir.path();
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        year = root + QStringLiteral("/2027V2A");
        QDir().mkpath(year);
        // The table files have to exist before the Rows objects below open them.
        for (const TableSchema *s : CostDataSchemas())
            MakeCostDataTable(year, QLatin1String(s->fileName));
        // All nine writers stay open through the loops, so that the rows of one structure type can
        // go to several tables in turn. They commit when the constructor ends.
        Rows cats(year, "STRUCCAT.DB"), types(year, "STRUTYPE.DB"), classes(year, "STRUCLAS.DB"),
            strategy(year, "STCOSTR1.DB"), qualities(year, "STQLDESC.DB"), headers(year, "STCOMPHD.DB"),
            components(year, "STRUCOMP.DB"), texts(year, "STRUQUAL.DB"), kinds(year, "STABTYPE.DB");
        for (int c = 1; c <= kCategories; ++c) {
            cats.add({{"CategoryIndex", c}, {"Order", c}, {"Description", QStringLiteral("Category %1").arg(c)}});
            for (int t = 1; t <= kTypesPerCategory; ++t) {
                types.add({{"CategoryIndex", c}, {"TypeIndex", t}, {"Order", t},
                           {"Description", QStringLiteral("Model %1-%2 Buildings").arg(c).arg(t)}});
                // Gives 8 to 11 classes, so that the types differ in length: type 3 has 8 + 3 =
                // 11, type 4 has 8.
                for (int k = 1; k <= 8 + t % 4; ++k)
                    classes.add({{"CategoryIndex", c}, {"TypeIndex", t}, {"ClassIndex", k},
                                 {"Description", QStringLiteral("Class %1 construction").arg(k)}});
                strategy.add({{"Category", c}, {"Type", t}, {"Class", 1}, {"QualityLevel", 1}, {"AreaIsPerUnit", t % 5 == 0}});
                for (int q = 1; q <= 5; ++q) {
                    qualities.add({{"Category", c}, {"Type", t}, {"ClassIndex", 1}, {"QualityIndex", q},
                                   {"Description", QStringLiteral("Grade %1").arg(q)}});
                    headers.add({{"Category", c}, {"Type", t}, {"QualityIndex", q},
                                  {"Description", QStringLiteral("Quality %1").arg(q)}});
                }
                // Twelve components with a text for each of five qualities make 60 texts per type.
                // Their length varies from 8 to 16 words: component 4 at quality 5 gets 8 + 20 % 9
                // = 10.
                for (int k = 1; k <= 12; ++k) {
                    components.add({{"Category", c}, {"Type", t}, {"ComponentIndex", k},
                                    {"Description", QStringLiteral("Component %1").arg(k)}});
                    for (int q = 1; q <= 5; ++q)
                        texts.add({{"Category", c}, {"Type", t}, {"ComponentIndex", k}, {"QualityIndex", q},
                                   {"Description", words(k + q, 8 + (k * q) % 9)}});
                }
                // The 18 group numbers must match the groups written to STABGRP.DB below; the
                // split after group 10 is also the one that decides the number of items there.
                for (int g = 1; g <= 18; ++g)
                    kinds.add({{"Category", c}, {"Type", t}, {"GroupIndex", g}, {"AddonBuiltinType", g <= 10 ? 1 : 2}});
            }
        }
        Rows groups(year, "STABGRP.DB"), items(year, "STABITM.DB"), extended(year, "STABMITM.DB");
        for (int g = 1; g <= 18; ++g) {
            groups.add({{"GroupIndex", g}, {"Order", g}, {"Description", QStringLiteral("Group %1 items").arg(g)}});
            // Groups 1 to 10 have ten items and the others eight, 164 in all. Groups 6, 12 and 18
            // go to the STABMITM table, which takes 26 of them, and the other 138 go to STABITM.
            // The item texts have 4 to 15 words before their number is put in front.
            for (int i = 1; i <= (g <= 10 ? 10 : 8); ++i)
                (g % 6 == 0 ? extended : items)
                    .add({{"GroupIndex", g}, {"ItemIndex", i}, {"Order", i},
                          {"Description", QStringLiteral("Item %1: ").arg(i) + words(g + i, 4 + (g * i) % 12)}});
        }
    }
};

// Built on the first call and kept until the program ends, when the temporary folder is removed.
// The benchmark calls it before its loop, so the building is not timed.
Catalogue &catalogue()
{
    static Catalogue c;
    return c;
}

// One category's 100 worksheet sets through the dialog's report run into a PDF file.
void BM_CategoryWorksheetsToPdf(benchmark::State &state)
{
    Catalogue &c = catalogue();
    const QString pdf = c.dir.filePath(QStringLiteral("worksheets.pdf"));
    int pages = 0;
    for (auto _ : state) {
        TTickSheetSelectDlg dialog;
        dialog.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
        // Must be in place before Execute(), which shows the dialog modally and would otherwise
        // wait for a user. The function clicks the print button and then closes the dialog as
        // accepted.
        orv::controls::ScopedModalRunner runner([&](QDialog &) {
            dialog.PrintCategoryBtn->click();
            return int(QDialog::Accepted);
        });
        dialog.Execute(c.year);
        // Read after the run, when the current page is the last one printed and so gives the
        // number of pages. It has to be taken here, as the report goes with the dialog at the end
        // of the pass.
        pages = dialog.ReportSystem1->Report.currentPage();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
    // The peak belongs to the whole process, so it includes generating the catalogue and not just
    // the printing.
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(BM_CategoryWorksheetsToPdf)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
