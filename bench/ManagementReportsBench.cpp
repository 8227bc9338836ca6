// The reports over all claims: the diary report over 10,000 claims with five diary items
// each, computed for a range that takes every item (50,000 rows into the work table); the
// management report's sorted claim list over 100,000 claims; and a management report of
// six claim-row columns over 10,000 claims printed to PDF.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "controls/DateText.h"
#include "controls/VZMGDate.h"
#include "foundation/CurrentUser.h"
#include "platform/core/MessageService.h"
#include "platform/db/MemTable.h"
#include "platform/report/ReportExport.h"
#include "practice/MTAdHoc.h"
#include "practice/MTDiaryP.h"
#include "printing/Mtprtq.h"
#include "reports/ReportFieldCatalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

// Fills temporary data roots with generated claims and drives the report forms over them through
// their own controls, so that what is timed is the work a click sets off. Each benchmark gets its
// root from a function-local static before its loop starts, which keeps the filling out of the
// times. The forms are handed no path, so a root has to be made before the form that reads it. Row
// counts, or the size of the PDF, then show whether the work was really done.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// A data root of `claims` claims in one drawer; with `diaries`, each claim has its folder
// with a diary of five items.
struct ClaimsRoot {
    QTemporaryDir dir;
    // Lives as long as the root, so messages raised while the forms run are recorded instead of
    // waiting for an answer. It is declared after the folder and therefore goes before the folder
    // is removed.
    std::unique_ptr<orv::ScopedMessageRecorder> messages = std::make_unique<orv::ScopedMessageRecorder>();

    ClaimsRoot(int claims, bool diaries)
    {
        const QString root = dir.path();
        orv::bench::makeDataRoot(root);
        FillReportFieldCatalogue(root);
        CurrentUserName = QStringLiteral("BENCH");
        orv::bench::fill(root, "Boxes.db", 1, [](orv::db::Table &t, int) {
            orv::bench::set(t, "BoxID", 1);
            orv::bench::set(t, "BoxName", QStringLiteral("Bench"));
        });
        // Six unsorted names in mixed case, each joined to i % 997. As 6 and 997 share no factor,
        // a full name comes back only after 5,982 claims; among 100,000 claims each occurs 16 or
        // 17 times, which leaves ties for a second sort key to settle.
        static const char *const names[] = {"smith", "Jones", "adams", "Baker", "o'brien", "Young"};
        // Claimdir and ClaimSubdir must spell the same path as the diary copies below: claim index
        // 0 lies in KVWUSER/D1.KVD/C1.KVW. Policy numbers step by 7 and wrap at 100,000 (index
        // 14,286 gives 100,002, so P2), yet stay distinct up to 100,000 claims.
        orv::bench::fill(root, "Claims.db", claims, [](orv::db::Table &t, int i) {
            orv::bench::set(t, "ClaimId", i + 1);
            orv::bench::set(t, "BoxID", 1);
            orv::bench::set(t, "ClaimNumber", QStringLiteral("B-%1").arg(i + 1));
            orv::bench::set(t, "PolicyNumber", QStringLiteral("P%1").arg(i * 7 % 100000));
            orv::bench::set(t, "Primary Ins Last Name", QLatin1String(names[i % 6]) + QString::number(i % 997));
            orv::bench::set(t, "DateOfLoss", QDate(2025, 1, 1).addDays(i % 700));
            orv::bench::set(t, "TypeOfLoss", QStringLiteral("Wind"));
            orv::bench::set(t, "Billed", 100.0 + i % 50);
            orv::bench::set(t, "Claimdir", QStringLiteral("KVWUSER/D1.KVD"));
            orv::bench::set(t, "ClaimSubdir", QStringLiteral("C%1.KVW").arg(i + 1));
        });
        if (!diaries)
            return;
        // One diary table of five items, copied into every claim folder.
        const QString model = root + QStringLiteral("/model");
        QDir().mkpath(model);
        CopyEmptyClaimComponent(model, QStringLiteral("mtdiary.*"));
        // The due dates run from 1 to 13 March 2026 in steps of three days. Only the fifth item is
        // completed, so a full count has to take in completed items too.
        orv::bench::fill(model, "MTDIARY.DB", 5, [](orv::db::Table &t, int i) {
            orv::bench::set(t, "Due Date", QDate(2026, 3, 1).addDays(i * 3));
            orv::bench::set(t, "Description", QStringLiteral("Follow up %1 with the carrier").arg(i));
            orv::bench::set(t, "Completed", i == 4);
        });
        const QString table = orv::db::tablePath(model, QStringLiteral("MTDIARY.DB"));
        const QString file = QFileInfo(table).fileName();
        for (int i = 0; i < claims; ++i) {
            const QString folder = root + QStringLiteral("/KVWUSER/D1.KVD/C%1.KVW").arg(i + 1);
            QDir().mkpath(folder);
            QFile::copy(table, folder + QLatin1Char('/') + file);
        }
    }
};

void BM_DiaryReportAllItems(benchmark::State &state)
{
    static ClaimsRoot root(10000, true);
    for (auto _ : state) {
        // Making and destroying the form falls within the measured time; only the row check is
        // left out of it.
        TForm_MTDiaryP form(nullptr);
        form.CBRange->setCurrentIndex(drAll);
        form.CBShowCompleted->setChecked(true);
        form.SB_ComputeClick();
        state.PauseTiming();
        // 10,000 claims times five items: this number has to follow any change to the root's
        // claims or to the diary model.
        if (form.WorkTable()->recordCount() != 50000)
            state.SkipWithError("not every item was copied");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DiaryReportAllItems)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

ClaimsRoot &bigRoot()
{
    static ClaimsRoot root(100000, false);
    return root;
}

void BM_ManagementClaimList(benchmark::State &state)
{
    // Called only so that the root exists before the form is made; the reference it returns is not
    // needed.
    bigRoot();
    TForm_MTAdHoc form(nullptr);
    form.CBSort1->setCurrentIndex(8); // insured name
    form.CBSort2->setCurrentIndex(6); // date of loss
    for (auto _ : state) {
        // click() emits clicked even when the button is already on, whereas setChecked(true) would
        // emit nothing from the second iteration on.
        form.RBAll->click();
        if (form.ClaimList()->recordCount() != 100000)
            state.SkipWithError("claims missing");
    }
}
BENCHMARK(BM_ManagementClaimList)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

void BM_ManagementReportToPdf(benchmark::State &state)
{
    static ClaimsRoot root(10000, false);
    TForm_MTAdHoc form(nullptr);
    // Six claim-row columns of the catalogue.
    orv::db::Table catalogue(root.dir.path(), QStringLiteral("RPTFIELD.DB"));
    catalogue.open();
    orv::db::Table columns(root.dir.path(), QStringLiteral("MTADHOCD.DB"));
    columns.open();
    // Raised by 10 before it is stored, so the six columns get 20, 30 and so on up to 70. A field
    // missing from the catalogue is skipped before the increment and leaves no gap.
    double order = 10;
    for (const char *field : {"ClaimNumber", "PolicyNumber", "Primary Ins Last Name", "DateOfLoss", "TypeOfLoss", "Billed"}) {
        if (!catalogue.locate(QStringLiteral("DatabaseField;FieldKind"), {QLatin1String(field), 1},
                              {.caseInsensitive = true}))
            continue;
        columns.append();
        for (const char *name : {"UniqueIndex", "FieldCode", "FieldName", "Database", "Table", "DatabaseField",
                                 "FieldKind", "DatabaseFieldType", "DatabaseFieldSize", "Justify", "Record"})
            orv::bench::set(columns, name, catalogue.fieldByName(QLatin1String(name))->value());
        orv::bench::set(columns, "Order", order += 10);
        // Ties the row to the group the open form is working on, which is why the form is made
        // before the columns.
        orv::bench::set(columns, "GroupNum", form.WorkingGroup());
        orv::bench::set(columns, "ColTitle", catalogue.fieldByName(QStringLiteral("FieldName"))->value());
        orv::bench::set(columns, "DisplayWidth", 1.2);
        // Both sides are wrapped because comparing the bare char pointers would compare addresses,
        // not text. Only the Billed column gets a running total.
        orv::bench::set(columns, "RunTotal", QLatin1String(field) == QLatin1String("Billed"));
        columns.post();
    }
    // The columns were written through a separate table object, so the form's own one has to read
    // them anew before printing.
    form.Columns()->refresh();
    form.RBAll->click();
    const QString pdf = root.dir.filePath(QStringLiteral("report.pdf"));
    // Supplies the PDF file as the print set-up, so that the Print click in the loop needs nobody
    // to answer a dialog.
    form.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
    for (auto _ : state)
        form.SB_Print->click();
    // QFileInfo gives size 0 for a file that does not exist, so a counter of 0 means no report was
    // written.
    state.counters["pdf_bytes"] = double(QFileInfo(pdf).size());
}
BENCHMARK(BM_ManagementReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
