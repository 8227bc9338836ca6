// The estimate report of the sample claim scaled to 5,000 line items with notes in 200
// rooms (twenty groups), printed through the print manager to a PDF file: the option
// set-up, the body with its area headers, rows and sub-totals, and the PDF output; the
// same with the cover page, the rooms' dimensions and quantities, the totals block and
// the sign-off; and 50 rooms each with two 8-megapixel camera pictures. The report of
// about 400 and of about 1,000 pages is also measured side by side with a plain loop over
// Qt's PDF writer printing the same texts, and the ratio of the two is given.

#include "BenchAnchor.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "areas/AreaDiagram.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DemoClaim.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "printing/EstimatePrint.h"
#include "printing/GPrint.h"
#include "platform/report/PageStore.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportExport.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QRadioButton>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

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

    ScaledClaim(int rooms, int itemsPerRoom)
    {
        const QString root = dir.path();
        orv::db::Session::instance().setAlias(kDataRootAlias, root);
        CurrentUserName = QStringLiteral("BENCH");
        claimDir = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD/2.KVW"));
        MakeDemoEstimateClaim(claimDir, rooms, itemsPerRoom);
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
        estimate.setDatabaseName(claimDir);
        estimate.setTableName(QStringLiteral("Estimate.db"));
        estimate.open();
        RegisterEstimatePrintItem();
        RegisterAreaDiagramPrinting();
    }
    // Makes this claim the one the print manager prints.
    void activate()
    {
        orv::db::Session::instance().setAlias(kDataRootAlias, dir.path());
        FolderTable = &claims;
        EstimateTable = &estimate;
        SetClaimPrintSourceProvider([this] {
            TClaimPrintSource source;
            source.ClaimFolder = claimDir;
            source.Sections = {{2, {kDemoBuildingEstimateId}}};
            return source;
        });
    }
    // Every room measured: its main section, a closet with an opening, a window, and the
    // quantities; `plans` rooms also get their floor plan.
    void measureRooms(int plans)
    {
        orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
        orv::db::Table roofs(claimDir, QStringLiteral("Roofs.db"));
        areas.open();
        roofs.open();
        int sequence = 1000, planned = 0;
        for (areas.first(); !areas.eof(); areas.next()) {
            if (areas.fieldByName(QStringLiteral("IsGroup"))->asBoolean() ||
                areas.fieldByName(QStringLiteral("EstimateID"))->asInteger() != kDemoBuildingEstimateId)
                continue;
            const int area = areas.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
            areas.edit();
            for (auto [name, value] : {std::pair{"FloorSQFT", 168.0}, {"WallSQFT", 416.0}, {"LowerPerimeter", 52.0},
                                       {"UpperPerimeter", 52.0}, {"CeilingSQFT", 168.0}})
                areas.fieldByName(QLatin1String(name))->setValue(value);
            areas.fieldByName(QStringLiteral("drawme"))->setValue(planned++ < plans);
            areas.post();
            const struct {
                int type, level;
                const char *description;
                double m1, m2, m3, m4, m5;
            } sections[] = {{100, 1, "Room", 14, 12, 8, 0, 0},
                            {102, 2, "Closet", 2, 6, 8, 5, 6.6666},
                            {103, 2, "Window", 1, 4, 4, 3, 0}};
            int order = 0;
            for (const auto &c : sections) {
                roofs.append();
                roofs.fieldByName(QStringLiteral("Sequence"))->setValue(++sequence);
                roofs.fieldByName(QStringLiteral("Area"))->setValue(area);
                roofs.fieldByName(QStringLiteral("OrderID"))->setValue(++order);
                roofs.fieldByName(QStringLiteral("SectionType"))->setValue(c.type);
                roofs.fieldByName(QStringLiteral("Level"))->setValue(c.level);
                roofs.fieldByName(QStringLiteral("Description"))->setValue(QLatin1String(c.description));
                const double m[] = {c.m1, c.m2, c.m3, c.m4, c.m5};
                for (int i = 0; i < 5; ++i)
                    roofs.fieldByName(QStringLiteral("M%1").arg(i + 1))->setValue(m[i]);
                roofs.post();
            }
        }
    }
    // Two camera pictures in every room, each stored as its own Image.db row.
    void addRoomPictures()
    {
        QByteArray jpeg[2];
        for (int k = 0; k < 2; ++k) {
            QImage photo(3264, 2448, QImage::Format_RGB32);
            QPainter painter(&photo);
            for (int y = 0; y < photo.height(); y += 32)
                painter.fillRect(0, y, photo.width(), 32, QColor((y * 7 + k * 90) % 256, (y * 3) % 256, 120));
            painter.drawEllipse(400, 300, 2400, 1800);
            painter.end();
            QBuffer buffer(&jpeg[k]);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(90);
            writer.write(photo);
        }
        orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
        orv::db::Table images(claimDir, QStringLiteral("Image.db"));
        areas.open();
        images.open();
        int id = 0;
        for (areas.first(); !areas.eof(); areas.next()) {
            if (areas.fieldByName(QStringLiteral("IsGroup"))->asBoolean() ||
                areas.fieldByName(QStringLiteral("EstimateID"))->asInteger() != kDemoBuildingEstimateId)
                continue;
            areas.edit();
            for (int k = 0; k < 2; ++k) {
                images.append();
                images.fieldByName(QStringLiteral("UniqueTransaction"))->setValue(++id);
                images.fieldByName(QStringLiteral("ImageData"))->setAsBytes(jpeg[k]);
                images.fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("Photo %1").arg(id));
                images.fieldByName(QStringLiteral("Comment"))
                    ->setValue(QStringLiteral("Water stains along the outside wall, photo %1.").arg(id));
                images.post();
                areas.fieldByName(k == 0 ? QStringLiteral("pic1") : QStringLiteral("pic2"))->setValue(id);
            }
            areas.post();
        }
    }
};

ScaledClaim &scaledClaim()
{
    static ScaledClaim claim(200, 25);
    claim.activate();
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
void printEstimate(const QString &file, bool pdf, const std::function<void(TForm_EstimatePrint &)> &options = {})
{
    std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForKind(nullptr, 2));
    if (options)
        options(*static_cast<TForm_EstimatePrint *>(manager->PrintList().front()));
    manager->ReportSystem1->setupDialog = [file, pdf](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = file;
        s.Renderer = pdf ? orv::report::findExportFormat(QStringLiteral("Adobe Acrobat Document (*.pdf)")) : nullptr;
        return true;
    };
    manager->BitBtn_PrintClick();
}

// Prints the claim's estimate to `name` in its folder as PDF with `checked` options set (the
// mold passes off), once per iteration, and counts the pages.
void measurePdf(benchmark::State &state, ScaledClaim &claim, const QString &name, std::initializer_list<QCheckBox *TForm_EstimatePrint::*> checked,
                const std::function<void(TForm_EstimatePrint &)> &more = {})
{
    claim.activate();
    const QString pdf = QDir(claim.dir.path()).filePath(name);
    auto options = [&](TForm_EstimatePrint &e) {
        for (QCheckBox *TForm_EstimatePrint::*box : checked) {
            (e.*box)->setEnabled(true);
            (e.*box)->setChecked(true);
        }
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
        if (more)
            more(e);
    };
    for (auto _ : state)
        printEstimate(pdf, true, options);
    state.counters["pages"] = pdfPageCount(pdf);
    state.counters["messages"] = double(claim.messages->texts().size());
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

// The same estimate at about 1,000 pages (480 rooms of 25 line items).
ScaledClaim &thousandPageClaim()
{
    static ScaledClaim claim(480, 25);
    claim.activate();
    return claim;
}

void BM_PrintThousandPageEstimateToPdf(benchmark::State &state)
{
    measurePdf(state, thousandPageClaim(), QStringLiteral("thousand.pdf"), {});
}
BENCHMARK(BM_PrintThousandPageEstimateToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

// The texts of a report as it recorded them, page by page, each at its place.
struct PlainText {
    double x, y;
    QString text;
};
using PlainPages = std::vector<std::vector<PlainText>>;

// Records the claim's estimate report (with `options` set) as a print file and reads its
// texts back.
PlainPages recordedTexts(ScaledClaim &claim, const std::function<void(TForm_EstimatePrint &)> &options = {})
{
    claim.activate();
    const QString recorded = QDir(claim.dir.path()).filePath(QStringLiteral("yardstick.KVP"));
    printEstimate(recorded, false, options);
    const orv::report::PageStore store = orv::report::loadPrintFile(recorded);
    PlainPages pages(size_t(store.pageCount()));
    static const QRegularExpression textLine(QStringLiteral("^text \\S+ (\\S+) (\\S+) \"(.*)\"$"));
    int page = -1;
    for (const QString &line : orv::report::textDump(store).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("page ")))
            ++page;
        const QRegularExpressionMatch m = textLine.match(line);
        if (m.hasMatch() && page >= 0 && page < int(pages.size()))
            pages[size_t(page)].push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return pages;
}

// The yardstick: the texts written by a plain loop over Qt's PDF writer (each at its place,
// in one font), as a program that only draws text would. Gives the number of texts.
size_t writePlainPdf(const PlainPages &pages, const QString &pdf)
{
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setResolution(600);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Arial"), 9));
    size_t texts = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const PlainText &t : pages[p]) {
            painter.drawText(QPointF(t.x * 600, t.y * 600), t.text);
            ++texts;
        }
    }
    return texts;
}

// The texts of the 400-page report by the plain loop.
void BM_PlainQtPdfLoopSameText(benchmark::State &state)
{
    ScaledClaim &claim = scaledClaim();
    const PlainPages pages = recordedTexts(claim);
    const QString pdf = QDir(claim.dir.path()).filePath(QStringLiteral("yardstick.pdf"));
    size_t texts = 0;
    for (auto _ : state)
        texts = writePlainPdf(pages, pdf);
    state.counters["pages"] = pdfPageCount(pdf);
    state.counters["texts"] = double(texts);
    if (texts == 0)
        state.SkipWithError("no text was read from the recorded report");
}
BENCHMARK(BM_PlainQtPdfLoopSameText)->Unit(benchmark::kMillisecond)->Iterations(3);

// The report to PDF against the plain loop writing its texts, side by side in the same run:
// every repetition prints the report and then writes the same texts by the loop. The time
// is the report's; the counters give the medians of both, wall and process CPU, and the
// ratio of the report's median to the loop's.
void reportAgainstPlainLoop(benchmark::State &state, ScaledClaim &claim, const QString &name)
{
    auto options = [](TForm_EstimatePrint &e) {
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
    };
    const PlainPages texts = recordedTexts(claim, options);
    const QString pdf = QDir(claim.dir.path()).filePath(name + QStringLiteral(".pdf"));
    const QString plainPdf = QDir(claim.dir.path()).filePath(name + QStringLiteral("-plain.pdf"));
    SideTimes report, plain;
    for (auto _ : state) {
        claim.activate();
        report.time([&] { printEstimate(pdf, true, options); });
        state.SetIterationTime(report.wall.back() / 1000.0);
        plain.time([&] { writePlainPdf(texts, plainPdf); });
    }
    state.counters["pages"] = pdfPageCount(pdf);
    setAnchorCounters(state, report, plain, "plain");
    state.counters["messages"] = double(claim.messages->texts().size());
}

void BM_EstimateReportAgainstPlainLoop(benchmark::State &state)
{
    reportAgainstPlainLoop(state, scaledClaim(), QStringLiteral("side-by-side"));
}
BENCHMARK(BM_EstimateReportAgainstPlainLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same at about 1,000 pages.
void BM_ThousandPageEstimateReportAgainstPlainLoop(benchmark::State &state)
{
    reportAgainstPlainLoop(state, thousandPageClaim(), QStringLiteral("thousand-side-by-side"));
}
BENCHMARK(BM_ThousandPageEstimateReportAgainstPlainLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same report recorded and saved as a print file: the report without the PDF writer.
void BM_PrintScaledEstimateToPrintFile(benchmark::State &state)
{
    ScaledClaim &claim = scaledClaim();
    const QString file = QDir(claim.dir.path()).filePath(QStringLiteral("estimate.KVP"));
    for (auto _ : state)
        printEstimate(file, false);
}
BENCHMARK(BM_PrintScaledEstimateToPrintFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same estimate with the cover page, every room's main dimensions (a third of them
// with their floor plan) and quantities, the totals block and the sign-off.
void BM_PrintScaledEstimateWithAllSectionsToPdf(benchmark::State &state)
{
    static ScaledClaim claim(200, 25);
    static const bool measured = (claim.measureRooms(66), true);
    (void)measured;
    using F = TForm_EstimatePrint;
    measurePdf(state, claim, QStringLiteral("sections.pdf"),
               {&F::CBCover, &F::CBInfo, &F::CBRecap, &F::CBEnote, &F::CBVital, &F::CBMain, &F::CBUOMs, &F::CBSOff});
}
BENCHMARK(BM_PrintScaledEstimateWithAllSectionsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same estimate with the total page and every appendix: excluded trades, the detailed
// trade breakdown over the demonstration cost database, the additional and non-deductible
// items and the group/area summary.
void BM_PrintScaledEstimateWithTotalPageAndAppendicesToPdf(benchmark::State &state)
{
    static ScaledClaim claim(200, 25);
    static std::unique_ptr<TKVWDBRegistry> registry;
    if (!registry) {
        MakeDemoCostDatabase(claim.dir.path());
        registry = std::make_unique<TKVWDBRegistry>(claim.dir.path(), QString(), QString(), QString(), QString());
    }
    DBRegistry = registry.get();
    using F = TForm_EstimatePrint;
    measurePdf(state, claim, QStringLiteral("appendices.pdf"),
               {&F::CBTPage, &F::CBSOff, &F::CBAddons, &F::CBRemprot, &F::CBLessTrades, &F::CBTrades, &F::CBAST},
               [](F &e) { e.RBDetailed->setChecked(true); });
    DBRegistry = nullptr;
}
BENCHMARK(BM_PrintScaledEstimateWithTotalPageAndAppendicesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// 50 rooms of two line items, each room with two 8-megapixel JPEG pictures, to PDF.
void BM_PrintRoomPicturesToPdf(benchmark::State &state)
{
    static ScaledClaim claim(50, 2);
    static const bool pictured = (claim.addRoomPictures(), true);
    (void)pictured;
    claim.activate();
    const QString pdf = QDir(claim.dir.path()).filePath(QStringLiteral("pictures.pdf"));
    auto options = [](TForm_EstimatePrint &e) {
        e.CBAreaPics->setChecked(true);
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
    };
    for (auto _ : state)
        printEstimate(pdf, true, options);
    state.counters["pages"] = pdfPageCount(pdf);
    state.counters["pdf_mb"] = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PrintRoomPicturesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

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
