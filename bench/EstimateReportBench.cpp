// The estimate report of the sample claim scaled to 5,000 line items with notes in 200
// rooms (twenty groups), printed through the print manager to a PDF file: the option
// set-up, the body with its area headers, rows and sub-totals, and the PDF output.

#include "QtBenchMain.h"

#include "app/core/Edition.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DemoClaim.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "printing/EstimatePrint.h"
#include "printing/GPrint.h"
#include "platform/report/ReportExport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

struct ScaledClaim {
    QTemporaryDir dir;
    QString claimDir;
    orv::db::Table claims, estimate;
    orv::ScopedMessageRecorder messages;

    ScaledClaim()
    {
        const QString root = dir.path();
        orv::db::Session::instance().setAlias(kDataRootAlias, root);
        CurrentUserName = QStringLiteral("BENCH");
        claimDir = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD/2.KVW"));
        MakeDemoEstimateClaim(claimDir, 200, 25);
        orv::db::Table claimTable(root, QStringLiteral("CLAIMS.DB"));
        MakeRootTable(claimTable, true);
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("CLAIMS.DB"));
        claims.open();
        claims.append();
        claims.fieldByName(QStringLiteral("Claimdir"))->setValue(QStringLiteral("KVWUSER/1.KVD"));
        claims.fieldByName(QStringLiteral("ClaimSubdir"))->setValue(QStringLiteral("2.KVW"));
        claims.fieldByName(QStringLiteral("UsersClaimName"))->setValue(QStringLiteral("BENCH-1"));
        claims.post();
        FolderTable = &claims;
        estimate.setDatabaseName(claimDir);
        estimate.setTableName(QStringLiteral("Estimate.db"));
        estimate.open();
        EstimateTable = &estimate;
        SetClaimPrintSourceProvider([this] {
            TClaimPrintSource source;
            source.ClaimFolder = claimDir;
            source.Sections = {{2, {kDemoBuildingEstimateId}}};
            return source;
        });
        RegisterEstimatePrintItem();
    }
};

ScaledClaim &scaledClaim()
{
    static ScaledClaim claim;
    return claim;
}

int pdfPageCount(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// Prints the estimate into `file`, as PDF or as the engine's own print file.
void printEstimate(const QString &file, bool pdf)
{
    std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForKind(nullptr, 2));
    manager->ReportSystem1->setupDialog = [file, pdf](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = file;
        s.Renderer = pdf ? orv::report::findExportFormat(QStringLiteral("Adobe Acrobat Document (*.pdf)")) : nullptr;
        return true;
    };
    manager->BitBtn_PrintClick();
}

void BM_PrintScaledEstimateToPdf(benchmark::State &state)
{
    ScaledClaim &claim = scaledClaim();
    const QString pdf = QDir(claim.dir.path()).filePath(QStringLiteral("estimate.pdf"));
    for (auto _ : state)
        printEstimate(pdf, true);
    state.counters["pages"] = pdfPageCount(pdf);
    state.counters["messages"] = double(claim.messages->texts().size());
}
BENCHMARK(BM_PrintScaledEstimateToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same report recorded and saved as a print file: the report without the PDF writer.
void BM_PrintScaledEstimateToPrintFile(benchmark::State &state)
{
    ScaledClaim &claim = scaledClaim();
    const QString file = QDir(claim.dir.path()).filePath(QStringLiteral("estimate.KVP"));
    for (auto _ : state)
        printEstimate(file, false);
}
BENCHMARK(BM_PrintScaledEstimateToPrintFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Export Data" of the same estimate: the text output in export mode and its RTF file.
void BM_ExportScaledEstimateData(benchmark::State &state)
{
    ScaledClaim &claim = scaledClaim();
    const QString exportDir = QDir(claim.dir.path()).filePath(QStringLiteral("export"));
    {
        QFile ini(QDir(claim.dir.path()).filePath(QStringLiteral("QYPath.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[ProgDirInfo]\r\nPrtPath=%1\r\n").arg(exportDir).toUtf8());
    }
    SetProgramDir(claim.dir.path());
    BrandKind = kBrandQuenley;
    for (auto _ : state) {
        std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForClaim(nullptr));
        manager->ExportDataClick();
    }
    const QStringList files = QDir(exportDir).entryList(QDir::Files);
    state.counters["rtf_kb"] = files.isEmpty() ? 0 : double(QFileInfo(QDir(exportDir).filePath(files.first())).size()) / 1024;
    BrandKind = 0;
    SetProgramDir(QString());
}
BENCHMARK(BM_ExportScaledEstimateData)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
