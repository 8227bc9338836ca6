// The claim set-up wizard over a large data root: 100,000 claims and 10,000 contacts (all
// of them carriers, the longest party list):
// - a page change of the wizard (the page left is saved, the next one made and shown);
// - a keystroke in the claim page's carrier lookup (the case-sensitive search of the list);
// - a scripted flood set-up from the first page to Finish: a policy chosen, three estimates
//   created, each given its database, GMT and typed location factors.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "appcore/NewDocumentRecords.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "platform/dataui/FieldLink.h"
#include "wizards/FloodWiz2.h"
#include "wizards/FloodWiz3.h"
#include "wizards/Floodw1b.h"
#include "wizards/FormWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/SetupParties.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

// One large data root, built on first use, serves all three timings, which drive the real wizard
// pages through their controls. Its constructor fills the tables, opens the claim and drawer
// tables, publishes them and the database registry through global pointers, and registers the
// wizards. The timings write to the same claim, so each one resets it before it makes its page or
// wizard. Signals that a user's typing or choosing would raise are emitted by hand, since setting
// a control from code does not raise them all. The global pointers are cleared by a function
// handed to the runner.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// Read once at start-up; a smaller number makes a quick trial run.
const int kClaims = qEnvironmentVariableIsSet("ORV_BENCH_CLAIMS") ? qEnvironmentVariableIntValue("ORV_BENCH_CLAIMS") : 100000;
constexpr int kContacts = 10000;

using orv::bench::fill;
using orv::bench::set;

// Holds the data root and everything the global pointers lead to. The folder is declared first and
// therefore removed last, after the tables and the registry have been destroyed.
struct LargeRoot {
    QTemporaryDir dir;
    QString root, claimDir;
    orv::db::Table claims, drawers;
    std::unique_ptr<TKVWDBRegistry> registry;

    LargeRoot()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        claimDir = orv::bench::makeClaim(root, {"localpb.*", "diary.*", "coverage.*"});
        EnsureClaimTables(claimDir);
        EnsureEstimateTables(claimDir);
        // One claim already exists from makeClaim, so one fewer is added and the ids begin at 2.
        // With 100,000 claims this writes 99,999 rows, with ids 2 to 100000. They are rows only:
        // no folders are made for them here.
        fill(root, "Claims.db", kClaims - 1, [](orv::db::Table &t, int i) {
            set(t, "ClaimId", i + 2);
            set(t, "ClaimNumber", QStringLiteral("B-%1").arg(i + 2));
            set(t, "Claimdir", QStringLiteral("KVWUSER/D1.KVD"));
            set(t, "ClaimSubdir", QStringLiteral("C%1.KVW").arg(i + 2));
        });
        const char *const roles[] = {"Agent", "AdjCompany", "Adjuster", "Contractor", "MT Bool", "Mortgagee"};
        // Every contact is a carrier and has one of the six other roles in turn. The numbers are
        // padded to five digits, so the names sort in numeric order from Company 00000 to Company
        // 09999, the name the keystroke timing types.
        fill(root, "MTADDS.DB", kContacts, [&roles](orv::db::Table &t, int i) {
            set(t, "ContactID", i + 1);
            set(t, "Company", QStringLiteral("Company %1").arg(i, 5, 10, QLatin1Char('0')));
            set(t, "Branch", QStringLiteral("Branch %1").arg(i % 40));
            set(t, "Last Name", QStringLiteral("Name %1").arg(i, 5, 10, QLatin1Char('0')));
            set(t, "Carrier", true);
            set(t, roles[i % 6], true);
        });
        // PolicyID 2 links this policy to the three coverage rows below.
        fill(root, "policies.db", 1, [](orv::db::Table &t, int) {
            set(t, "PolicyName", QStringLiteral("Flood Dwelling Form"));
            set(t, "PolicyID", 2);
        });
        const char *const coverages[] = {"Dwelling", "Contents", "Detached Garage"};
        fill(root, "covs.db", 3, [&coverages](orv::db::Table &t, int i) {
            set(t, "PolicyID", 2);
            set(t, "Unique", i + 1);
            set(t, "Parent", i == 2 ? 1 : 0);
            set(t, "Title", QStringLiteral("Cov"));
            set(t, "Description", QLatin1String(coverages[i]));
            set(t, "Limittype", 1);
        });
        orv::test::makeCostDatabase(root, QStringLiteral("db.1"), QStringLiteral("Building One"), {}, {}, {},
                                    QStringLiteral("Standard"));
        const QString contents = orv::test::makeCostDatabase(root, QStringLiteral("db.3"), QStringLiteral("Contents One"), {},
                                                             {}, {}, QStringLiteral("Contents Std"));
        {
            // Marks the second cost database as a contents one. The inner block closes the table
            // before the registry is made over the same root.
            orv::db::Table id(contents, QStringLiteral("ID.DB"));
            id.open();
            id.edit();
            id.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("CONTENTS"));
            id.post();
        }
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        // The registry is made after both cost databases exist. The global is a plain pointer;
        // ownership stays with the member.
        DBRegistry = registry.get();
        fill(root, "Boxes.db", 1, [](orv::db::Table &t, int) {
            set(t, "BoxID", 1);
            set(t, "BoxName", QStringLiteral("Bench"));
            set(t, "DataPath", QStringLiteral("D1.KVD"));
        });
        drawers.setDatabaseName(root);
        drawers.setTableName(QStringLiteral("Boxes.db"));
        drawers.open();
        CabinetTable = &drawers;
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("Claims.db"));
        claims.open();
        FolderTable = &claims;
        // Moves to the claim whose folder is claimDir. resetClaim edits whatever row is current,
        // so it depends on this position.
        claims.locate(QStringLiteral("ClaimId"), {1});
        // Has to come before a wizard is asked for by its form name.
        RegisterFormWizards();
    }

    // The claim as the new-claim command leaves it: no estimate, no coverage.
    void resetClaim()
    {
        claims.edit();
        claims.fieldByName(QStringLiteral("TypeOfPolicy"))->clear();
        claims.post();
        for (const char *table : {"Estimate.DB", "COVERAGE.DB"}) {
            orv::db::Table t(claimDir, QLatin1String(table));
            t.open();
            // Deletes the first row until none is left; a table that is already empty is passed
            // over.
            while (!t.isEmpty()) {
                t.first();
                t.deleteRecord();
            }
        }
    }
};

LargeRoot &largeRoot()
{
    static LargeRoot r;
    return r;
}

// Acts out typing into a field and then leaving it. QLineEdit::setText does not emit textEdited,
// so the signal is sent by hand. If the edit has a field link, the link then stores the text in
// the record before it reports the exit. An edit without a link gets the text and the signal only.
void leave(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
    if (auto *link = edit->findChild<orv::dataui::FieldLink *>()) {
        link->updateRecord();
        Q_EMIT link->exited();
    }
}

void BM_PageChange(benchmark::State &state)
{
    LargeRoot &r = largeRoot();
    r.resetClaim();
    std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, QStringLiteral("FLOOD EST")));
    wizard->show();
    int page = 0;
    for (auto _ : state) {
        // Starts with page 1 and goes 1, 2, 3, 0, so 40 iterations visit each of the four pages
        // ten times.
        page = (page + 1) % 4;
        wizard->GoToPage(page);
        // Handles the pending events within the iteration, so the painting and layout they bring
        // count in the time.
        QApplication::processEvents();
    }
    wizard->hide();
    state.counters["claims"] = kClaims;
}
BENCHMARK(BM_PageChange)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_LookupKeystroke(benchmark::State &state)
{
    LargeRoot &r = largeRoot();
    r.resetClaim();
    TForm_Floodw1b page(nullptr, true);
    page.show();
    TPartyLookup *carrier = page.Lookup(-1);
    // The lookup is entered as by a user before its edit receives any text.
    carrier->Enter();
    QLineEdit *edit = carrier->Combo()->lineEdit();
    const QString typed = QStringLiteral("Company 09999");
    int n = 0;
    for (auto _ : state) {
        // Each keystroke extends the text by one letter, the last ones finding the list's end.
        const QString text = typed.left(1 + n++ % typed.size());
        edit->setText(text);
        Q_EMIT edit->textEdited(text);
    }
    state.counters["contacts"] = carrier->Combo()->count();
}
BENCHMARK(BM_LookupKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_ScriptedFloodSetup(benchmark::State &state)
{
    LargeRoot &r = largeRoot();
    for (auto _ : state) {
        // Emptying the tables is not part of the set-up, so the clock stands still for it.
        state.PauseTiming();
        r.resetClaim();
        state.ResumeTiming();
        std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, QStringLiteral("FLOOD EST")));
        wizard->show();
        wizard->NextBtnClick();
        // The casts depend on the page order: one step from the first page must show the policy
        // page, and one more the estimate page. On another page the cast gives null and the next
        // line would fail.
        auto *policy = qobject_cast<TFlood_Wiz2 *>(wizard->ShownPage());
        policy->LUPolicy->setCurrentIndex(0);
        // Setting the index from code does not close a drop-down list, so the handler for that is
        // called directly.
        policy->LUPolicyCloseUp(0);
        leave(policy->findChild<QLineEdit *>(QStringLiteral("EdDwellingLimit")), QStringLiteral("250000"));
        leave(policy->findChild<QLineEdit *>(QStringLiteral("EdContentsLimit")), QStringLiteral("100000"));
        wizard->NextBtnClick();
        auto *info = qobject_cast<TFlood_Wiz3 *>(wizard->ShownPage());
        for (int row = 0; row < 3; ++row) {
            TEstimateRowControls *controls = info->Row(row);
            // The activated signal comes only from a user's choice, so it is emitted here to
            // choose the first database in each row.
            Q_EMIT controls->DatabaseList->activated(0);
            controls->Material->setText(QStringLiteral("1.05"));
            Q_EMIT controls->Material->textEdited(controls->Material->text());
        }
        wizard->NextBtnClick();
        wizard->NextBtnClick();
        wizard->hide();
        // The result is checked in every iteration, so a run that stops short of Finish is
        // reported as an error and not as a time.
        if (NewClaimWizardResult != 1)
            state.SkipWithError("the wizard did not finish");
    }
    // Opened after the loop. Each run began with an empty table, so the count is that of the last
    // run alone, not the sum of all five.
    orv::db::Table estimates(r.claimDir, QStringLiteral("Estimate.DB"));
    estimates.open();
    state.counters["estimates"] = estimates.recordCount();
}
BENCHMARK(BM_ScriptedFloodSetup)->Unit(benchmark::kMillisecond)->Iterations(5);

// These pointers lead into the static data root, which is destroyed at program exit. Clearing them
// keeps them from pointing at destroyed tables.
void freeRoot()
{
    FolderTable = nullptr;
    CabinetTable = nullptr;
    DBRegistry = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv, &freeRoot);
}
