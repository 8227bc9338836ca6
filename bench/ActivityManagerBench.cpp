// The activity manager of a claim with 2,000 activities and 500 diary items: opening the
// document, recomputing the totals, one move within a date, and the time sheet to PDF.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/report/ReportExport.h"
#include "practice/ActivityManager.h"
#include "printing/Mtprtq.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

// Times the activity manager form against a temporary claim filled with generated activities and
// diary items. The claim is built on the first call of root() and then shared by all the
// benchmarks, each of which calls root() before it makes a form, because that call sets the
// current user and the folder table. The program also supplies the edition itself, fixed to
// Adjuster.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kActivities = 2000;
constexpr int kDiaryItems = 500;

// The members are destroyed in reverse order, so the claims table goes before the temporary folder
// that holds its file.
struct ActivityRoot {
    QTemporaryDir dir;
    std::unique_ptr<orv::ScopedMessageRecorder> messages = std::make_unique<orv::ScopedMessageRecorder>();
    std::unique_ptr<orv::db::Table> claims;

    ActivityRoot()
    {
        orv::bench::makeDataRoot(dir.path());
        CurrentUserName = QStringLiteral("BENCH");
        const QString claimDir = orv::bench::makeClaim(dir.path(), {"mtinv.*", "mtts.*", "mtdiary.*", "claims.*", "localpb.*"});
        const QDate first(2025, 1, 1);
        // Five activities a day, some with comments and some not billable.
        orv::bench::fill(claimDir, "MTTS.DB", kActivities, [first](orv::db::Table &t, int i) {
            orv::bench::set(t, "Date", first.addDays(i / 5));
            orv::bench::set(t, "SecIndex", 5.0 * (i + 1));
            orv::bench::set(t, "Description", QStringLiteral("Activity %1: telephone contact, inspection and notes").arg(i));
            if (i % 3 == 0)
                orv::bench::set(t, "Comments", QStringLiteral("Comment %1").arg(i));
            orv::bench::set(t, "Hours", 0.25 * (i % 8));
            orv::bench::set(t, "Miles", double(i % 40));
            orv::bench::set(t, "Photos", double(i % 12));
            orv::bench::set(t, "Tolls", 1.5);
            orv::bench::set(t, "Billable", i % 10 != 0);
        });
        orv::bench::fill(claimDir, "MTDIARY.DB", kDiaryItems, [first](orv::db::Table &t, int i) {
            orv::bench::set(t, "Start Day", QStringLiteral("Manual"));
            orv::bench::set(t, "Start Date", first);
            // The number of days and the due date are derived from the same i / 3 and must stay in
            // step: item 10 has 3 days and is due on 4 January.
            orv::bench::set(t, "Number of Days", double(i / 3));
            orv::bench::set(t, "Due Date", first.addDays(i / 3));
            orv::bench::set(t, "SecIndex", 5.0 * (i + 1));
            orv::bench::set(t, "Description", QStringLiteral("Diary item %1").arg(i));
        });
        orv::bench::fill(claimDir, "MTINV.DB", 1, [](orv::db::Table &t, int) {
            orv::bench::set(t, "Hourly", QStringLiteral("60.00"));
            orv::bench::set(t, "Mileage", QStringLiteral("0.45"));
            orv::bench::set(t, "Photo", QStringLiteral("1.50"));
        });
        claims = std::make_unique<orv::db::Table>(dir.path(), QStringLiteral("Claims.db"));
        claims->open();
        // FolderTable is only a plain pointer; the table stays owned by claims and must remain
        // open while a form is in use.
        FolderTable = claims.get();
    }
};

ActivityRoot &root()
{
    // A local static is built on the first call and not before main, and later calls reuse it
    // without filling the tables again.
    static ActivityRoot r;
    return r;
}

void BM_ActivityManagerOpens(benchmark::State &state)
{
    root();
    for (auto _ : state) {
        // The form is made and destroyed inside the loop, so its teardown is part of the measured
        // time.
        TForm_ToDO form(nullptr);
        form.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ActivityManagerOpens)->Unit(benchmark::kMillisecond);

void BM_ActivityTotals(benchmark::State &state)
{
    root();
    TForm_ToDO form(nullptr);
    form.show();
    QApplication::processEvents();
    for (auto _ : state)
        form.RecalcTotals();
}
BENCHMARK(BM_ActivityTotals)->Unit(benchmark::kMillisecond);

void BM_ActivityMove(benchmark::State &state)
{
    root();
    TForm_ToDO form(nullptr);
    form.show();
    QApplication::processEvents();
    form.Table_TS->first();
    // In the order of filling this is row 1002, and 1002 % 5 = 2 makes it the middle one of its
    // date, with two neighbours on either side.
    form.Table_TS->moveBy(kActivities / 2 + 2);
    bool up = true;
    for (auto _ : state) {
        (up ? form.SB_ActUp : form.SB_ActDown)->click();
        // Alternating the direction brings the activity back every second pass, so it never drifts
        // to the edge of its date however many passes run.
        up = !up;
    }
}
BENCHMARK(BM_ActivityMove)->Unit(benchmark::kMillisecond);

void BM_TimeSheetToPdf(benchmark::State &state)
{
    ActivityRoot &r = root();
    TForm_ToDO form(nullptr);
    const QString pdf = r.dir.filePath(QStringLiteral("timesheet.pdf"));
    // The setup must be in place before the click, since it sends the report to the PDF file.
    form.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
    for (auto _ : state)
        form.SB_ActPrint->click();
    // QFileInfo gives a size of 0 for a missing file too, so this catches both no file and an
    // empty one. The recorded messages then give the reason.
    if (QFileInfo(pdf).size() == 0)
        state.SkipWithError(("no PDF: " + (*r.messages)->texts().join(QLatin1Char('|'))).toStdString().c_str());
}
BENCHMARK(BM_TimeSheetToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
