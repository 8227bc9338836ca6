// Fill-in forms filled from the claim: a form of 300 answers on a claim with estimates of
// the four kinds and every phone-book role, filled the first time (every item written)
// and refilled with nothing changed; a claim's 10 sample proofs of loss printed through the
// print manager to PDF; and the batch pattern, the sample proof of loss filled and printed
// for each of 1,000 claims into one PDF.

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

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using orv::db::Table;
using Values = std::initializer_list<std::pair<const char *, QVariant>>;

void addRow(const QString &folder, const char *table, Values values)
{
    Table t(folder, QLatin1String(table));
    t.open();
    t.append();
    for (const auto &[name, value] : values)
        t.fieldByName(QLatin1String(name))->setValue(value);
    t.post();
}

const char *const kClaimTables[] = {"FORM.DB", "FORMITEM.DB", "LOCALPB.DB", "Estimate.db", "Coverage.db", "INIDATA.DB"};

// A claim folder with a phone book of every role and estimates of the four kinds.
void makeClaimFolder(const QString &folder)
{
    QDir().mkpath(folder);
    for (const char *name : kClaimTables) {
        Table t(folder, QLatin1String(name));
        MakeClaimTable(t, true);
    }
    const std::pair<const char *, int> roles[] = {
        {"Carrier", -1}, {"Agent", -2}, {"AdjCompany", -3}, {"Adjuster", -4}, {"Contractor", -5}};
    for (const auto &[role, slot] : roles) {
        Table t(folder, QStringLiteral("LOCALPB.DB"));
        t.open();
        t.append();
        t.fieldByName(QLatin1String(role))->setValue(true);
        t.fieldByName(QStringLiteral("MTIndex"))->setValue(slot);
        t.fieldByName(QStringLiteral("First Name"))->setValue(QStringLiteral("Pat"));
        t.fieldByName(QStringLiteral("Last Name"))->setValue(QLatin1String(role));
        t.fieldByName(QStringLiteral("Company"))->setValue(QStringLiteral("Company of ") + QLatin1String(role));
        t.fieldByName(QStringLiteral("Address 2"))->setValue(QStringLiteral("1 Main St\r\nSuite 2"));
        t.fieldByName(QStringLiteral("City 2"))->setValue(QStringLiteral("Salem"));
        t.fieldByName(QStringLiteral("State 2"))->setValue(QStringLiteral("OR"));
        t.fieldByName(QStringLiteral("Zip 2"))->setValue(QStringLiteral("97301"));
        t.fieldByName(QStringLiteral("Phone 1"))->setValue(QStringLiteral("555-0100"));
        t.post();
    }
    int coverage = 0;
    for (int type : {2, 8, 9, 10}) {
        ++coverage;
        addRow(folder, "Coverage.db", {{"Parent", 0}, {"LimitType", 2}, {"LimitAmount", 50000.0 * coverage},
                                       {"DeductibleType", 1}, {"DeductibleAmount", 500.0}});
        addRow(folder, "Estimate.db", {{"UniqueTransaction", 10 + type}, {"EstimateType", type}, {"Coverage", coverage},
                                       {"ApplyCoverage", true}, {"UseOnForms", true}, {"RCV", 20000.0},
                                       {"Recoverable", 3000.0}, {"ACV", 17000.0}, {"VRCV", 150000.0},
                                       {"VACV", 120000.0}, {"EstUppRCV", 9000.0}, {"EstUppACV", 7000.0},
                                       {"TypeOfRisk", QStringLiteral("Single family")}, {"RCCApplies", true}});
    }
    ApplyCoverageLimits(folder);
}

// The data root with the form library and `count` claims, each in a folder of its own.
struct Claims {
    QTemporaryDir dir;
    std::unique_ptr<Table> claims;
    orv::ScopedMessageRecorder messages;
    std::vector<QString> folders;

    explicit Claims(int count)
    {
        const QString root = dir.path();
        orv::db::Session::instance().setAlias(kDataRootAlias, root);
        CurrentUserName = QStringLiteral("BENCH");
        for (const char *name : {"CLAIMS.DB"}) {
            Table t(root, QLatin1String(name));
            MakeRootTable(t, true);
        }
        FillFormLibrary(root);
        // The help topics that the library selection looks up.
        QDir(root).mkpath(QStringLiteral("Help"));
        orv::db::createTable(root + QStringLiteral("/Help"), QStringLiteral("kvwhelp.db"),
                             templateLayout(*findTemplateTable(TemplatePlace::Help, QStringLiteral("kvwhelp.db"))));
        const QString first = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD/C0.KVW"));
        makeClaimFolder(first);
        claims = std::make_unique<Table>(root, QStringLiteral("CLAIMS.DB"));
        claims->open();
        for (int i = 0; i < count; ++i) {
            const QString sub = QStringLiteral("C%1.KVW").arg(i);
            const QString folder = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD/") + sub);
            if (i > 0) {
                QDir().mkpath(folder);
                for (const QFileInfo &f : QDir(first).entryInfoList(QDir::Files))
                    QFile::copy(f.filePath(), folder + QLatin1Char('/') + f.fileName());
            }
            folders.push_back(folder);
            claims->append();
            claims->fieldByName(QStringLiteral("ClaimId"))->setValue(i + 1);
            claims->fieldByName(QStringLiteral("ClaimNumber"))->setValue(QStringLiteral("BENCH-%1").arg(i + 1));
            claims->fieldByName(QStringLiteral("Claimdir"))->setValue(QStringLiteral("KVWUSER/1.KVD"));
            claims->fieldByName(QStringLiteral("ClaimSubdir"))->setValue(sub);
            claims->fieldByName(QStringLiteral("Primary Ins First Name"))->setValue(QStringLiteral("Ann"));
            claims->fieldByName(QStringLiteral("Primary Ins Last Name"))->setValue(QStringLiteral("Lee %1").arg(i + 1));
            claims->fieldByName(QStringLiteral("LStreet"))->setValue(QStringLiteral("1 River Rd\r\nUnit 2"));
            claims->fieldByName(QStringLiteral("LCity"))->setValue(QStringLiteral("Dover"));
            claims->fieldByName(QStringLiteral("DateOfLoss"))->setValue(QDate(2024, 3, 5));
            claims->post();
        }
        FolderTable = claims.get();
        claims->first();
        RegisterFormsPrintItem();
    }
    ~Claims() { FolderTable = nullptr; }

    // Copies the library's sample proof of loss into the current claim as form `id`.
    void addSampleForm(const QString &folder, int id)
    {
        Table forms(folder, QStringLiteral("FORM.DB"));
        forms.open();
        forms.append();
        forms.fieldByName(QStringLiteral("UniqueTransaction"))->setValue(id);
        forms.fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("Untitled Form"));
        TSelectFormDlg dialog;
        dialog.CreateFormByName(&forms, id, QStringLiteral("PROOF OF LOSS"));
        forms.post();
    }
};

// ---------------------------------------------------------------- 300 answers

constexpr int kBigForm = 900;
// The claim of the single-claim benchmarks, made at first use and freed before the
// application object goes.
Claims *g_oneClaim = nullptr;
const char *const kNames[] = {"INSURED NAME", "LOSS ADDRESS 1 LINE", "POLICY NUMBER", "DATE OF LOSS",
                              "ADJUSTER NAME", "ADJUSTING FIRM ADDRESS", "CARRIER CONTACT", "AGENT NAME",
                              "CONTRACTOR MAILING ADDRESS", "TOTAL LOSS ACV", "TOTAL RCV AMT.", "ACV VALUE",
                              "BLDG. COVERAGE AMT.", "APS COVERAGE B", "ALL INSUREDS"};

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
        items.fieldByName(QStringLiteral("Prompt"))
            ->setValue(QStringLiteral("GET('%1')").arg(QLatin1String(kNames[i % std::size(kNames)])));
        items.fieldByName(QStringLiteral("Text"))->setValue(QStringLiteral("\\"));
        items.post();
    }
    items.commitBatch();
}

void clearAnswers(const QString &folder)
{
    Table items(folder, QStringLiteral("FORMITEM.DB"));
    items.open();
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
    claims.claims->first();
    for (auto _ : state) {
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
        for (int g = 0; g < manager->TV_Source->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = manager->TV_Source->topLevelItem(g);
            for (int c = 0; c < group->childCount(); ++c)
                if (const TSourceIdent *ident = manager->IdentOf(group->child(c)); ident && ident->Type == ptForms && ident->RecordID != kBigForm)
                    forms.push_back(group->child(c));
        }
        for (QTreeWidgetItem *node : forms) {
            manager->TV_Source->setCurrentItem(node);
            manager->IncludeBtnClick();
        }
        PrintListToPdf(*manager, pdf);
        state.counters["forms"] = double(manager->PrintList().size());
    }
    SetClaimPrintSourceProvider(nullptr);
    state.counters["pdf bytes"] = double(QFileInfo(pdf).size());
}
BENCHMARK(BM_TenFormsToPdf)->Unit(benchmark::kMillisecond);

void BM_BatchOfClaimsToOnePdf(benchmark::State &state)
{
    const int count = int(state.range(0));
    Claims claims(count);
    for (const QString &folder : claims.folders)
        claims.addSampleForm(folder, 1);
    const QString pdf = claims.dir.filePath(QStringLiteral("batch.pdf"));
    for (auto _ : state) {
        orv::report::ReportCanvas report;
        report.onPrint = [&](orv::report::ReportCanvas &r) {
            bool first = true;
            for (claims.claims->first(); !claims.claims->eof(); claims.claims->next()) {
                if (!first)
                    r.newPage();
                first = false;
                TForm_FormsPrint item;
                item.RecordID = 1;
                item.BeginPrint();
                item.Print(r);
                item.EndPrint();
            }
        };
        report.execute();
        orv::report::writePdf(report.takePageStore(), pdf);
    }
    state.counters["claims"] = count;
    state.counters["pdf bytes"] = double(QFileInfo(pdf).size());
}
BENCHMARK(BM_BatchOfClaimsToOnePdf)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv, [] {
        delete g_oneClaim;
        g_oneClaim = nullptr;
    });
}
