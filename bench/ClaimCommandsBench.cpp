// The claim commands over a large data root: a drawer of 100,000 claims and a drawer of
// 1,000 claims with their folders. Measures opening "Find Claim" and following each typed
// character, selecting every claim of the large drawer with the command refresh, moving
// the 1,000 claims into the trash and emptying the trash of them.

#include "BenchDataRoot.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "appcore/OrvaneApplication.h"
#include "app/main/MainForm.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/UserPrefs.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/dataui/SearchDialog.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

// Drives the real main window over one generated data root; both are built on first use and shared
// by the benchmarks. window() prepares the root, the aliases and the dialog answers before it
// creates the form. A find benchmark puts its steps into g_searchScript, and the dialog hook runs
// them while Find1Click is still in progress. The order of the cases matters at the end: moving
// claims uses up the small drawer and fills the trash that the last case empties.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

const int kClaims = qEnvironmentVariableIsSet("ORV_BENCH_CLAIMS") ? qEnvironmentVariableIntValue("ORV_BENCH_CLAIMS") : 100000;
constexpr int kSmallDrawer = 1000;
const QString kUser = QStringLiteral("ADJUSTER");
const QString kPassword = QStringLiteral("bench-pass1");

struct LargeRoot {
    QTemporaryDir dir;
    QString root;

    LargeRoot()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        // Comes first: the tables opened below lie in the root it makes, and the user id it
        // returns marks both drawers and all claims.
        const int userId = makeBenchDataRoot(dir.path(), root, kUser, kPassword);
        {
            orv::db::Table boxes(root, QStringLiteral("Boxes.db"));
            boxes.open();
            // Drawer 1 is the large one and drawer 2 the small one; the benchmarks reach them as
            // tabs 0 and 1.
            for (int d = 1; d <= 2; ++d) {
                boxes.append();
                boxes.fieldByName(QStringLiteral("BoxName"))->setAsString(d == 1 ? QStringLiteral("Large") : QStringLiteral("Small"));
                boxes.fieldByName(QStringLiteral("BoxID"))->setAsInteger(d);
                boxes.fieldByName(QStringLiteral("UserID"))->setAsInteger(userId);
                boxes.fieldByName(QStringLiteral("DataPath"))->setAsString(QStringLiteral("D%1.KVD").arg(d));
                boxes.post();
            }
        }
        const QString smallDrawer = ResolvePath(root, QStringLiteral("KVWUSER")) + QStringLiteral("/D2.KVD");
        QDir().mkpath(smallDrawer);
        orv::db::Table claims(root, QStringLiteral("Claims.db"));
        // Exclusive use has to be asked for before the table is opened.
        claims.setExclusive(true);
        claims.open();
        orv::db::BulkWrite bulk(claims, 5000);
        QElapsedTimer made;
        made.start();
        for (int c = 1; c <= kClaims + kSmallDrawer; ++c) {
            // With the default size, claims 1 to 100,000 go to the large drawer and 100,001 to
            // 101,000 to the small one.
            const bool small = c > kClaims;
            claims.append();
            claims.fieldByName(QStringLiteral("ClaimId"))->setAsInteger(c);
            claims.fieldByName(QStringLiteral("BoxID"))->setAsInteger(small ? 2 : 1);
            claims.fieldByName(QStringLiteral("UserID"))->setAsInteger(userId);
            // Padded to six digits, so that text order equals number order: claim 42 is F000042.
            claims.fieldByName(QStringLiteral("ClaimNumber"))->setAsString(QStringLiteral("F%1").arg(c, 6, 10, QLatin1Char('0')));
            // The names repeat: 997 different ones, each on about 100 claims of the large drawer.
            claims.fieldByName(QStringLiteral("Primary Ins Last Name"))->setAsString(QStringLiteral("Insured %1").arg(c % 997));
            // Scatters the policy numbers against the row order: claim 1 gets P7919, claim 13 gets
            // P2944. The product stays below 800 million at the default size, within an int.
            claims.fieldByName(QStringLiteral("PolicyNumber"))->setAsString(QStringLiteral("P%1").arg((c * 7919) % 100003));
            claims.fieldByName(QStringLiteral("ClaimDir"))->setAsString(small ? QStringLiteral("KVWUSER/D2.KVD")
                                                                                  : QStringLiteral("KVWUSER/D1.KVD"));
            claims.fieldByName(QStringLiteral("ClaimSubdir"))->setAsString(QStringLiteral("%1.KVW").arg(c));
            claims.post();
            bulk.rowDone();
            // Only the claims of the small drawer get folders on disk, as only they are moved and
            // deleted; those of the large drawer are rows alone.
            if (small) {
                const QString folder = smallDrawer + QStringLiteral("/%1.KVW").arg(c);
                QDir().mkpath(folder);
                CopyEmptyClaimComponent(folder, QStringLiteral("claims.*"));
                CopyEmptyClaimComponent(folder, QStringLiteral("history.*"));
            }
        }
        bulk.commit();
        // Goes to stderr, apart from results written to stdout.
        std::fprintf(stderr, "%d claims made in %lld ms\n", kClaims + kSmallDrawer, static_cast<long long>(made.elapsed()));
    }
};

LargeRoot &largeRoot()
{
    static LargeRoot root;
    return root;
}

// What the search dialog does when the benchmark runs it.
std::function<void(QDialog &)> g_searchScript;

// Answers the splash and the login and hands the search dialog to the benchmark.
void answerDialogs()
{
    answerSplashAndLogin(kUser, kPassword, [](QDialog &d) {
        // The script runs only between a benchmark's setting and clearing it; without one the
        // search dialog is declined like any other dialog.
        if (d.objectName() != QLatin1String("SD1") || !g_searchScript)
            return false;
        g_searchScript(d);
        return true;
    });
}

// Kept apart from window() so that closeWindow() can look for the form without creating it.
std::unique_ptr<TMainForm> &windowHolder()
{
    static std::unique_ptr<TMainForm> form;
    return form;
}

TMainForm &window()
{
    std::unique_ptr<TMainForm> &form = windowHolder();
    if (!form) {
        LargeRoot &r = largeRoot();
        SetProgramDir(r.dir.path());
        SetupAliases(QLatin1String(kAdjusterAliasKey));
        RegisterEstimatingServices();
        // In place before the form is made, so that the splash and the login do not wait for a
        // user.
        answerDialogs();
        // Questions are answered Yes and messages recorded, not shown.
        static orv::ScopedMessageRecorder messages;
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        form = std::make_unique<TMainForm>();
        form->resize(1200, 800);
        form->show();
        // Lets the first showing finish here, before a benchmark starts its loop.
        QApplication::processEvents();
    }
    return *form;
}

void closeWindow()
{
    std::unique_ptr<TMainForm> &form = windowHolder();
    // No form exists when none of the benchmarks that ran asked for it.
    if (!form)
        return;
    WriteUserPrefBool(QStringLiteral("UseExitWarning"), true);
    form->close();
    form.reset();
}

// Calls the tab set's mouse handler and then changes the tab, and handles the pending events so
// that the grid has followed before the caller goes on.
void chooseDrawer(TMainForm &form, int tab)
{
    form.TabSet1MouseDown(QPoint(1, 1));
    form.SetTabIndex(form.TabSet1, tab);
    QApplication::processEvents();
}

void BM_FindOpens(benchmark::State &state)
{
    TMainForm &form = window();
    chooseDrawer(form, 0);
    // Rejecting the dialog lets Find1Click return, so each pass covers opening, first painting and
    // closing.
    g_searchScript = [](QDialog &d) {
        d.show();
        QApplication::processEvents(); // the first rows painted
        d.reject();
    };
    for (auto _ : state)
        form.Find1Click();
    // Cleared so that no later search dialog runs this script.
    g_searchScript = nullptr;
}
BENCHMARK(BM_FindOpens)->Unit(benchmark::kMillisecond)->Iterations(10);

// Each typed character of a file number (through the shadow table's index), of an
// insured's name (read in the table's order) or of a name that no claim has (the whole
// table read), in turns.
void BM_FindFollowsATypedCharacter(benchmark::State &state)
{
    TMainForm &form = window();
    // Argument 0 searches by claim number, 1 by a name that exists, 2 by one that does not; 1 and
    // 2 use the same field.
    const bool byName = state.range(0) >= 1;
    const bool nobody = state.range(0) == 2;
    // The timed loop lies inside the script, so all passes share one open dialog and its opening
    // is not measured.
    g_searchScript = [&state, byName, nobody](QDialog &d) {
        auto &sd = dynamic_cast<orv::dataui::SearchDialog &>(d);
        d.show();
        QApplication::processEvents();
        sd.setSearchField(byName ? QStringLiteral("Primary Ins Last Name") : QStringLiteral("ClaimNumber"));
        auto *edit = sd.findChild<QLineEdit *>(QStringLiteral("SearchEdit"));
        int n = 0;
        for (auto _ : state) {
            // The multipliers jump about the table instead of walking it: n = 1, 2, 3 give Insured
            // 389, 778, 170, and n = 1 gives F007920. The 1 is added because claim numbers start
            // at 1.
            const QString target = nobody   ? QStringLiteral("Nobody By This Name")
                                   : byName ? QStringLiteral("Insured %1").arg((n * 389) % 997)
                                            : QStringLiteral("F%1").arg((n * 7919) % kClaims + 1, 6, 10, QLatin1Char('0'));
            // The typed length cycles from one character to the whole target. For n = 1 it is
            // "F0": "F" is set as text and "0" arrives as a key press. It is never empty, so
            // back() is valid.
            const QString typed = target.left(1 + n % target.size());
            ++n;
            edit->setText(typed.left(typed.size() - 1));
            edit->end(false);
            QTest::keyClick(edit, typed.back().toLatin1());
            QApplication::processEvents(); // the grid follows
        }
        // Ends the dialog after the last pass; until then Find1Click below does not return.
        d.reject();
    };
    form.Find1Click();
    g_searchScript = nullptr;
}
BENCHMARK(BM_FindFollowsATypedCharacter)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_SelectAllClaimsInDrawer(benchmark::State &state)
{
    TMainForm &form = window();
    chooseDrawer(form, 0);
    for (auto _ : state) {
        form.SelectAllClaimsinDrawer1Click();
        // Inside the timing, so that work the selection has queued counts as well.
        QApplication::processEvents();
        state.PauseTiming();
        if (form.ClaimGrid->gridModel()->selectedCount() != kClaims)
            state.SkipWithError("not every claim was selected");
        // Each pass has to start with nothing selected; checking and clearing are not timed.
        form.ClaimGrid->gridModel()->clearSelection();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAllClaimsInDrawer)->Unit(benchmark::kMillisecond)->Iterations(10);

// Runs once: the claims are in the trash afterwards.
void BM_MoveThousandClaimsToTheTrash(benchmark::State &state)
{
    TMainForm &form = window();
    for (auto _ : state) {
        state.PauseTiming();
        chooseDrawer(form, 1);
        // Rows 0 to 999, the whole small drawer.
        form.ClaimGrid->gridModel()->selectRange(0, form.ClaimGrid->gridModel()->rowCount() - 1);
        state.ResumeTiming();
        // Any question it asks through the message service is answered Yes by the recorder
        // installed in window().
        form.DeleteClaim1Click();
        QApplication::processEvents();
    }
    // Checked after the loop and so outside the timing: the trash has to hold exactly the small
    // drawer's claims.
    if (form.CountDrawerClaims(TMainForm::kTrashDrawer) != kSmallDrawer)
        state.SkipWithError("the claims did not all reach the trash");
}
BENCHMARK(BM_MoveThousandClaimsToTheTrash)->Unit(benchmark::kMillisecond)->Iterations(1);

// Relies on the benchmark registered before it for the thousand claims in the trash, and runs once
// because a second pass would find none.
void BM_EmptyATrashOfThousandClaims(benchmark::State &state)
{
    TMainForm &form = window();
    for (auto _ : state) {
        form.EmptyTrash1Click();
        QApplication::processEvents();
    }
    if (form.CountDrawerClaims(TMainForm::kTrashDrawer) != 0)
        state.SkipWithError("the trash is not empty");
}
BENCHMARK(BM_EmptyATrashOfThousandClaims)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // closeWindow destroys the form explicitly. Left to static destruction, it would outlive the
    // data root, which is constructed after the form's holder and so destroyed before it.
    return runQtBenchmarks<TOrvaneApplication>(argc, argv, &closeWindow);
}
