// The statement of loss over a claim with 20 estimates (the four kinds, with superseded
// copies of supplements): opening the generator, and one recalculation of the row and the
// recap. The activity log of 1,000 activities (about 40 pages) printed to PDF.

#include "BenchDataRoot.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CurrentUser.h"
#include "foundation/DemoClaim.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "printing/PrintListRun.h"
#include "reports/ActLogPrint.h"
#include "settlement/FSOL.h"

#include <QApplication>
#include "platform/core/Errors.h"
#include <cstdio>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Three timings share one claim, which is built on first use and kept until the program ends.
// Building it fills a temporary data root, adds estimates and activities to the demo claim, and
// sets the global user name and table pointers. Each timing asks for the claim before its loop
// starts, so the building stays out of the measured time. An exception of the program's own type
// ends the run with its text on stderr and exit code 1.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// Owns the temporary folder and the tables opened on it. Members are destroyed in reverse order,
// so dir, declared first, removes the folder only after both tables are gone. The global table
// pointers lead into this object, so it has to outlive every form that uses them.
struct SettledClaim {
    QTemporaryDir dir;
    QString claimDir;
    orv::db::Table claims, estimates;
    // Constructed before the constructor body runs, so it is already in place while the data root
    // and the claim are being made.
    orv::ScopedMessageRecorder messages;

    SettledClaim()
    {
        const QString root = QDir(dir.path()).filePath(QStringLiteral("root"));
        makeBenchDataRoot(dir.path(), root, QStringLiteral("BENCH"), QStringLiteral("bench"));
        // The alias and the user name are set before the demo claim is made. The name is the same
        // BENCH that the data root was made with.
        orv::db::Session::instance().setAlias(kDataRootAlias, root);
        CurrentUserName = QStringLiteral("BENCH");
        claimDir = MakeDemoClaimInDataRoot(root, CurrentUserName);
        // Both fillers open their tables in claimDir, so they can run only once the demo claim has
        // returned that folder.
        addEstimates();
        addActivities();
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("CLAIMS.DB"));
        claims.open();
        // Puts the table on a row before the global pointer hands it out as the current claim.
        claims.first();
        FolderTable = &claims;
        EstimateTable = &estimates;
    }

    // 17 more estimates: an A.L.E. estimate and superseded copies of every kind, each kind
    // charged to a coverage of its own.
    void addEstimates()
    {
        orv::db::Table coverage(claimDir, QStringLiteral("Coverage.db"));
        coverage.open();
        // No key is written for these rows. The estimates below refer to the coverages by the
        // numbers 1 to 4, so the order of the titles matters.
        for (const char *title : {"Coverage B - Other Structures", "Coverage C - Contents", "Coverage D - Loss of Use"}) {
            coverage.append();
            coverage.fieldByName(QStringLiteral("Title"))->setAsString(QLatin1String(title));
            coverage.fieldByName(QStringLiteral("LimitType"))->setAsInteger(1);
            coverage.fieldByName(QStringLiteral("LimitAmount"))->setAsFloat(50000);
            coverage.post();
        }
        orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
        t.open();
        int id = 5000;
        // The id is raised before use, so the 17 rows get 5001 to 5017. ACV is 80 percent of RCV:
        // an RCV of 1000 gives 800.
        auto add = [&t, &id](int type, int coverageKey, double rcv) {
            t.append();
            t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(++id);
            t.fieldByName(QStringLiteral("EstimateType"))->setAsInteger(type);
            t.fieldByName(QStringLiteral("Coverage"))->setAsInteger(coverageKey);
            t.fieldByName(QStringLiteral("ApplyCoverage"))->setAsBoolean(true);
            t.fieldByName(QStringLiteral("UseOnForms"))->setAsBoolean(true);
            t.fieldByName(QStringLiteral("RCV"))->setAsFloat(rcv);
            t.fieldByName(QStringLiteral("ACV"))->setAsFloat(rcv * 0.8);
            t.post();
        };
        add(10, 4, 4000);
        // The coverage runs through 1, 2, 3, 4 and round again, so each gets four of the 16 rows.
        // The amounts rise from 1000 to 1015, so no two of these rows are alike.
        for (int i = 0; i < 16; ++i)
            add(1000, 1 + i % 4, 1000 + i);
        // Every current estimate counts on the statement.
        for (t.first(); !t.eof(); t.next()) {
            const int type = t.fieldByName(QStringLiteral("EstimateType"))->asInteger();
            // Changes only the rows of types 8 and 9. The rows added above already carry their
            // coverage and the ApplyCoverage flag.
            if (type == 8 || type == 9) {
                t.edit();
                t.fieldByName(QStringLiteral("ApplyCoverage"))->setAsBoolean(true);
                t.fieldByName(QStringLiteral("Coverage"))->setAsInteger(type == 8 ? 2 : 3);
                t.post();
            }
        }
    }

    // 1,000 activities of one line each.
    void addActivities()
    {
        orv::db::Table t(claimDir, QStringLiteral("MTTS.DB"));
        t.open();
        for (int i = 0; i < 1000; ++i) {
            t.append();
            // Five activities share a day, so 1,000 rows cover 200 days: row 0 falls on January 1
            // and row 999 on July 19.
            t.fieldByName(QStringLiteral("Date"))->setAsDate(QDate(2026, 1, 1).addDays(i / 5));
            t.fieldByName(QStringLiteral("SecIndex"))->setAsFloat(i);
            t.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Call %1 with the insured").arg(i + 1));
            // Hours go from 0 to 1.75 in quarter steps, and the first activity of each day has 12
            // miles, so the columns hold both zero and other amounts.
            t.fieldByName(QStringLiteral("Hours"))->setAsFloat(0.25 * (i % 8));
            t.fieldByName(QStringLiteral("Miles"))->setAsFloat(i % 5 == 0 ? 12.0 : 0.0);
            t.post();
        }
    }
};

// The local static is built by the first caller, whichever benchmark that is, so a filtered run
// still gets its claim.
SettledClaim &settledClaim()
{
    static SettledClaim claim;
    return claim;
}

void BM_OpenGenerator(benchmark::State &state)
{
    settledClaim();
    for (auto _ : state) {
        // The form is made, closed and destroyed within the iteration, so the time covers all
        // three.
        TFSOL form;
        form.FormClose();
    }
}
BENCHMARK(BM_OpenGenerator)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RecalculateRowAndRecap(benchmark::State &state)
{
    settledClaim();
    // One form serves all iterations: opening it comes before the timed loop and closing it after.
    TFSOL form;
    for (auto _ : state)
        form.RecalculateRow();
    form.FormClose();
}
BENCHMARK(BM_RecalculateRowAndRecap)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ActivityLogToPdf(benchmark::State &state)
{
    SettledClaim &claim = settledClaim();
    const QString pdf = QDir(claim.dir.path()).filePath(QStringLiteral("activities.pdf"));
    int pages = 0;
    for (auto _ : state) {
        // The item and the canvas are new in every iteration, so no pages carry over from the run
        // before.
        TForm_ActLogPrint item;
        orv::report::ReportCanvas report;
        RunPrintList({&item}, report, [&report] { report.execute(); });
        const orv::report::PageStore store = report.takePageStore();
        pages = store.pageCount();
        // Each iteration writes to the same path, so the size read after the loop is that of the
        // last PDF, as is the page count.
        orv::report::writePdf(store, pdf);
    }
    state.counters["pages"] = pages;
    state.counters["pdf_kb"] = double(QFile(pdf).size()) / 1024;
}
BENCHMARK(BM_ActivityLogToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    try {
        return runQtBenchmarks<QApplication>(argc, argv);
    } catch (const orv::Exception &e) {
        // A failed table operation has recorded its message.
        fprintf(stderr, "%s\n%s\n", qPrintable(e.message()),
                qPrintable(settledClaim().messages->texts().join(QLatin1Char('\n'))));
        return 1;
    }
}
