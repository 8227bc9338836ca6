// Fill-in forms filled from the claim: a form of 300 answers on a claim with estimates of
// the four kinds and every phone-book role, filled the first time (every item written)
// and refilled with nothing changed; a claim's 10 sample proofs of loss printed through the
// print manager to PDF; and the batch pattern, the sample proof of loss filled and printed
// for each of 1,000 claims into one PDF.

#include "BenchFormClaims.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/ClaimFigures.h"
#include "forms/ClaimFormFields.h"
#include "forms/FormLibrary.h"
#include "forms/Formfil1.h"
#include "forms/FormsPrint.h"
#include "forms/SelectFormDlg.h"
#include "forms/tests/PrintToPdf.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "platform/db/TableOps.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "printing/GPrint.h"
#include "printing/Mtprtq.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

// Times filling and printing on two sets of claims. The single-claim benchmarks share one claim,
// made at first use, that holds form 900 with its 300 answers and the sample forms 1 to 10. The
// fill benchmarks bring form 900 to the state they need before they measure, so they can run in
// any order or alone. The batch builds its own claims outside the timed loop and frees them when
// it returns. The shared claim lives until the clean-up step that main passes to the runner.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace benchforms;
using orv::db::Table;

// ---------------------------------------------------------------- 300 answers

constexpr int kBigForm = 900;
// The claim of the single-claim benchmarks, made at first use and freed before the
// application object goes.
Claims *g_oneClaim = nullptr;
// With 15 names over 300 items, each name is asked 20 times.
const char *const kNames[] = {"INSURED NAME", "LOSS ADDRESS 1 LINE", "POLICY NUMBER", "DATE OF LOSS",
                              "ADJUSTER NAME", "ADJUSTING FIRM ADDRESS", "CARRIER CONTACT", "AGENT NAME",
                              "CONTRACTOR MAILING ADDRESS", "TOTAL LOSS ACV", "TOTAL RCV AMT.", "ACV VALUE",
                              "BLDG. COVERAGE AMT.", "APS COVERAGE B", "ALL INSUREDS"};

// Writes the form's own row, then its items, tied to it by the same number in Index. The claim
// folder must already hold both tables.
void makeBigForm(const QString &folder)
{
    addRow(folder, "FORM.DB", {{"UniqueTransaction", kBigForm}, {"Description", QStringLiteral("PROOF OF LOSS")}});
    Table items(folder, QStringLiteral("FORMITEM.DB"));
    items.open();
    items.beginBatch();
    for (int i = 1; i <= 300; ++i) {
        items.append();
        items.fieldByName(QStringLiteral("Index"))->setValue(kBigForm);
        items.fieldByName(QStringLiteral("ItemIndex"))->setValue(i);
        items.fieldByName(QStringLiteral("ItemType"))->setValue(5);
        // The names are taken in turn by remainder: item 1 asks for "LOSS ADDRESS 1 LINE", item 15
        // wraps round to "INSURED NAME".
        items.fieldByName(QStringLiteral("Prompt"))
            ->setValue(QStringLiteral("GET('%1')").arg(QLatin1String(kNames[i % std::size(kNames)])));
        // The stored text is a single backslash, the same value clearAnswers puts back.
        items.fieldByName(QStringLiteral("Text"))->setValue(QStringLiteral("\\"));
        items.post();
    }
    items.commitBatch();
}

// Returns the big form's items to the text makeBigForm gave them, so that the next fill has
// answers to write again.
void clearAnswers(const QString &folder)
{
    Table items(folder, QStringLiteral("FORMITEM.DB"));
    items.open();
    // The range keeps the loop to form 900; the sample forms of the same claim keep their answers.
    items.setRange({kBigForm}, {kBigForm});
    items.beginBatch();
    for (items.first(); !items.eof(); items.next()) {
        items.edit();
        items.fieldByName(QStringLiteral("Text"))->setValue(QStringLiteral("\\"));
        items.fieldByName(QStringLiteral("Integer1"))->setValue(0);
        items.post();
    }
    items.commitBatch();
}

// Builds the shared claim on the first call and returns the same one afterwards. An exception
// while the forms are made ends the program with the recorded messages, since no benchmark could
// use a half-made claim.
Claims &oneClaim()
{
    if (!g_oneClaim) {
        g_oneClaim = new Claims(1);
        try {
            makeBigForm(g_oneClaim->folders.front());
            for (int id = 1; id <= 10; ++id)
                g_oneClaim->addSampleForm(g_oneClaim->folders.front(), id);
        } catch (...) {
            qFatal("%s", qPrintable(g_oneClaim->messages->texts().join(QLatin1Char('\n'))));
        }
    }
    return *g_oneClaim;
}

void BM_FirstFill(benchmark::State &state)
{
    Claims &claims = oneClaim();
    const QString folder = claims.folders.front();
    // Puts the shared claim table on its first record, wherever an earlier benchmark left it.
    claims.claims->first();
    for (auto _ : state) {
        // Clearing rewrites 300 rows, so it is kept out of the measured time.
        state.PauseTiming();
        clearAnswers(folder);
        state.ResumeTiming();
        orv::forms::FillFormWithClaimData(folder, kBigForm, true, orv::forms::GetClaimFormFieldValue);
    }
}
BENCHMARK(BM_FirstFill)->Unit(benchmark::kMillisecond);

void BM_RefillUnchanged(benchmark::State &state)
{
    Claims &claims = oneClaim();
    const QString folder = claims.folders.front();
    claims.claims->first();
    // This untimed fill writes the answers, which leaves the timed ones with nothing new to store.
    orv::forms::FillFormWithClaimData(folder, kBigForm, true, orv::forms::GetClaimFormFieldValue);
    for (auto _ : state)
        orv::forms::FillFormWithClaimData(folder, kBigForm, true, orv::forms::GetClaimFormFieldValue);
}
BENCHMARK(BM_RefillUnchanged)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- printing

void BM_TenFormsToPdf(benchmark::State &state)
{
    Claims &claims = oneClaim();
    const QString folder = claims.folders.front();
    claims.claims->first();
    // The provider is set before the print manager is created and holds its own copy of the folder
    // name. The ten numbers are the sample forms oneClaim added.
    SetClaimPrintSourceProvider([folder] {
        TClaimPrintSource source;
        source.ClaimFolder = folder;
        source.Sections = {{4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
        return source;
    });
    const QString pdf = claims.dir.filePath(QStringLiteral("ten.pdf"));
    for (auto _ : state) {
        std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForClaim(nullptr));
        // The ten proofs of loss on the print list, as the user includes them one by one.
        std::vector<QTreeWidgetItem *> forms;
        // The nodes are gathered before any is included, so this walk does not depend on what
        // including does to the tree.
        for (int g = 0; g < manager->TV_Source->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = manager->TV_Source->topLevelItem(g);
            // A child without an ident is passed over, and so is form 900, which lies in the same
            // claim but is not one of the sample forms.
            for (int c = 0; c < group->childCount(); ++c)
                if (const TSourceIdent *ident = manager->IdentOf(group->child(c)); ident && ident->Type == ptForms && ident->RecordID != kBigForm)
                    forms.push_back(group->child(c));
        }
        for (QTreeWidgetItem *node : forms) {
            // IncludeBtnClick takes no argument, so the node has to be made current first.
            manager->TV_Source->setCurrentItem(node);
            manager->IncludeBtnClick();
        }
        PrintListToPdf(*manager, pdf);
        // Shows in the results how many entries were really on the print list.
        state.counters["forms"] = double(manager->PrintList().size());
    }
    // Removes the provider so that later benchmarks do not get this claim's forms.
    SetClaimPrintSourceProvider(nullptr);
    // The iterations print to the same path, so this is the size of the last file.
    state.counters["pdf bytes"] = double(QFileInfo(pdf).size());
}
BENCHMARK(BM_TenFormsToPdf)->Unit(benchmark::kMillisecond);

void BM_BatchOfClaimsToOnePdf(benchmark::State &state)
{
    const int count = int(state.range(0));
    // Making the claims and their forms comes before the loop and is not part of the time.
    Claims claims(count);
    for (const QString &folder : claims.folders)
        claims.addSampleForm(folder, 1);
    const QString pdf = claims.dir.filePath(QStringLiteral("batch.pdf"));
    for (auto _ : state) {
        claims.printEachClaimsForm(1, pdf);
    }
    state.counters["claims"] = count;
    state.counters["pdf bytes"] = double(QFileInfo(pdf).size());
}
BENCHMARK(BM_BatchOfClaimsToOnePdf)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Deleting a null pointer does nothing, so this also works when a filter leaves out the
    // single-claim benchmarks.
    return runQtBenchmarks<QApplication>(argc, argv, [] {
        delete g_oneClaim;
        g_oneClaim = nullptr;
    });
}
