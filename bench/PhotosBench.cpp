// The claim's pictures, over a folder of 500 camera photos (12-megapixel JPEG) made under
// the build folder at the start of the run and removed at its end:
// - the thumbnail browser opening and listing the folder, showing its current cached
//   thumbnails, and "Show Pics" making every thumbnail without a cache (against plain Qt
//   making the same thumbnails on the same thread pool), with the time its stop button
//   takes to end a run;
// - a 12-megapixel photo opened in the photo screen;
// - photo sheets of all the photos, two a page, printed to PDF, with the peak memory of the
//   run;
// - a page change in a 50-page scanned TIFF in the scanned-document screen.
// ORV_BENCH_THUMBS sets another photo count (default 500).

#include "BenchAnchor.h"
#include "BenchDataRoot.h"
#include "BenchMemory.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "foundation/ClaimFiles.h"
#include "foundation/UserPrefs.h"
#include "photos/Imager.h"
#include "photos/PhotosPrint.h"
#include "photos/PrintOrderLists.h"
#include "photos/ScanDoc.h"
#include "photos/ThumbnailBrowser.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/TableOps.h"
#include "platform/imaging/PictureLoader.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "printing/PrintListRun.h"

#include <tiffio.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <memory>
#include <numeric>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

const int kPhotos = qEnvironmentVariableIsSet("ORV_BENCH_THUMBS") ? qEnvironmentVariableIntValue("ORV_BENCH_THUMBS") : 500;

// A 4000 x 3000 camera-like picture.
QByteArray cameraJpeg(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 120, 220));
    gradient.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 40; ++i)
        painter.fillRect((seed * 131 + i * 97) % 3800, (seed * 71 + i * 53) % 2800, 200, 200,
                         QColor::fromHsv((seed + i * 29) % 360, 180, 160));
    painter.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return out;
}

QString photoFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-photos"));
}

QString photoPath(int i)
{
    return QDir(photoFolder()).filePath(QStringLiteral("img_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
}

// The photo folder, made once per run.
const QString &photos()
{
    static const QString folder = [] {
        QDir().mkpath(photoFolder());
        std::vector<int> indexes(static_cast<size_t>(kPhotos));
        std::iota(indexes.begin(), indexes.end(), 0);
        QtConcurrent::blockingMap(indexes, [](int i) {
            if (QFile::exists(photoPath(i)))
                return;
            QFile file(photoPath(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(cameraJpeg(i));
        });
        return photoFolder();
    }();
    return folder;
}

struct Root {
    QTemporaryDir dir;
    QString root, claimDir, work;
    std::unique_ptr<orv::db::Table> claims;
    Root()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        makeBenchDataRoot(dir.path(), root, QStringLiteral("ADJUSTER"), QStringLiteral("bench-pass1"));
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        claimDir = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD/1.KVW"));
        QDir().mkpath(claimDir);
        for (const char *mask : {"claims.*", "image.*", "scndoc.*", "localpb.*"})
            CopyEmptyClaimComponent(claimDir, QLatin1String(mask));
        work = QDir(dir.path()).filePath(QStringLiteral("private"));
        QDir().mkpath(work);
        orv::db::Session::instance().setPrivateDir(work);
        {
            orv::db::Table t(root, QStringLiteral("Claims.db"));
            t.open();
            t.append();
            t.fieldByName(QStringLiteral("ClaimId"))->setAsInteger(1);
            t.fieldByName(QStringLiteral("BoxID"))->setAsInteger(1);
            t.fieldByName(QStringLiteral("ClaimNumber"))->setAsString(QStringLiteral("F-1"));
            t.fieldByName(QStringLiteral("Claimdir"))->setAsString(QStringLiteral("KVWUSER/1.KVD"));
            t.fieldByName(QStringLiteral("ClaimSubdir"))->setAsString(QStringLiteral("1.KVW"));
            t.post();
        }
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("Claims.db"));
        claims->open();
        claims->findKey({1});
        FolderTable = claims.get();
    }
    ~Root() { FolderTable = nullptr; }
    void clearThumbnails() const
    {
        QDir(work).removeRecursively();
        QDir().mkpath(work);
    }
};

Root &root()
{
    static Root r;
    return r;
}

std::unique_ptr<TPreview_ThumbForm> browser()
{
    WriteUserPrefString(QStringLiteral("ThumbNail-Dir"), photos());
    auto form = std::make_unique<TPreview_ThumbForm>(nullptr, QStringLiteral("ORVANE Photo Preview"),
                                                     QStringLiteral("thumb.dat"), root().work);
    form->resize(1000, 800);
    return form;
}

// Opening the browser lists the folder; no picture is read.
void BM_BrowserOpensAndLists(benchmark::State &state)
{
    photos();
    root().clearThumbnails();
    for (auto _ : state) {
        auto form = browser();
        if (form->files().size() != kPhotos)
            state.SkipWithError("the folder was not listed whole");
    }
    state.counters["photos"] = kPhotos;
}

// Every photo's thumbnail without a cache, against plain Qt making the same thumbnails on
// the same thread pool (QImageReader decoding at thumbnail size, in parallel): each
// iteration times both, wall-clock and the whole process's CPU time (the decoders run on
// other threads), and the counters give the medians and their ratios.
void BM_ThumbnailsWithoutCache(benchmark::State &state)
{
    photos();
    QStringList paths;
    for (int i = 0; i < kPhotos; ++i)
        paths << photoPath(i);
    const QSize size = TPreview_ThumbForm::ThumbnailSize();
    SideTimes ours, qt;
    for (auto _ : state) {
        state.PauseTiming();
        root().clearThumbnails();
        auto form = browser();
        state.ResumeTiming();
        ours.time([&] { form->ShowPics(); });
        state.PauseTiming();
        if (form->decodedCount() != kPhotos)
            state.SkipWithError("not every thumbnail was made");
        const QList<QImage> plain = qt.time([&] {
            return QtConcurrent::blockingMapped<QList<QImage>>(paths, [size](const QString &path) {
                QImageReader reader(path);
                reader.setScaledSize(size);
                return reader.read();
            });
        });
        if (std::any_of(plain.begin(), plain.end(), [size](const QImage &image) { return image.size() != size; }))
            state.SkipWithError("plain Qt did not make every thumbnail");
        state.ResumeTiming();
    }
    state.counters["photos"] = kPhotos;
    setAnchorCounters(state, ours, qt, "qt");
}

// The stop button pressed half a second into a run without cache: the time from the press
// until the run has ended.
void BM_StopButtonAnswers(benchmark::State &state)
{
    photos();
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        root().clearThumbnails();
        auto form = browser();
        auto *stop = form->findChild<QPushButton *>(QStringLiteral("StopBtn"));
        QElapsedTimer pressed;
        QTimer::singleShot(500, form.get(), [&] {
            pressed.start();
            stop->click();
        });
        form->ShowPics();
        const double ms = pressed.isValid() ? double(pressed.nsecsElapsed()) / 1e6 : -1;
        if (form->statusText() != QLatin1String("Canceled"))
            state.SkipWithError("the run was not stopped");
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
}

void BM_OpenFolderAndShowCachedThumbnails(benchmark::State &state)
{
    photos();
    {
        auto warm = browser();
        warm->ShowPics();
    }
    for (auto _ : state) {
        auto form = browser(); // the current thumbnails show at once
        if (form->thumbnailOf(QStringLiteral("img_0000.jpg")).isNull())
            state.SkipWithError("the cached thumbnails were not shown");
        form->ShowPics();
        if (form->decodedCount() != 0)
            state.SkipWithError("thumbnails were decoded again");
    }
}

// Row 1 of the claim's table `table` holding `data`.
void storeRowOne(const QString &table, const QByteArray &data)
{
    orv::db::Table t(root().claimDir, table);
    t.open();
    if (!t.findKey({1}))
        t.append();
    else
        t.edit();
    t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(1);
    t.fieldByName(QStringLiteral("ImageData"))->setAsBytes(data);
    t.post();
}

void BM_OpenTwelveMegapixelPhoto(benchmark::State &state)
{
    storeRowOne(QStringLiteral("Image.db"), cameraJpeg(7));
    orv::ScopedMessageRecorder messages;
    for (auto _ : state) {
        std::unique_ptr<TImager> form(TImager::CreateForPhoto(nullptr, nullptr, 1, QStringLiteral("image.db"), root().claimDir));
        if (form->typeCode() != QLatin1String("JPG"))
            state.SkipWithError("the photo did not open");
    }
}

// The peak of the process's resident memory since the last reset, in megabytes.
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Every photo of the folder in the claim, printed two a page through the print item into a
// PDF file.
void BM_PhotoSheetsToPdf(benchmark::State &state)
{
    {
        orv::db::Table t(root().claimDir, QStringLiteral("Image.db"));
        t.setExclusive(true);
        t.open();
        while (!t.isEmpty()) {
            t.first();
            t.deleteRecord();
        }
        orv::db::BulkWrite bulk(t, 50);
        for (int i = 0; i < kPhotos; ++i) {
            QFile file(photoPath(i));
            file.open(QIODevice::ReadOnly);
            t.append();
            t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(1001 + i);
            t.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Photo %1").arg(i + 1));
            t.fieldByName(QStringLiteral("ImageData"))->setAsBytes(file.readAll());
            t.fieldByName(QStringLiteral("TakenBy"))->setAsString(QStringLiteral("Adjuster"));
            t.fieldByName(QStringLiteral("Comment"))->setAsString(QStringLiteral("Roof, north slope"));
            t.post();
            bulk.rowDone();
        }
        bulk.commit();
    }
    const QString pdf = QDir(root().dir.path()).filePath(QStringLiteral("photos.pdf"));
    double peak = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        state.ResumeTiming();
        {
            TForm_PhotosPrint item;
            item.lists()->moveAll(item.lists()->source());
            item.perPage()->setCurrentText(QStringLiteral("2"));
            orv::report::ReportCanvas report;
            RunPrintList({&item}, report, [&report] { report.execute(); });
            pages = report.pageStore().pageCount();
            orv::report::writePdf(report.pageStore(), pdf);
        }
        state.PauseTiming();
        peak = std::max(peak, peakMemoryMB());
        QFile::remove(pdf);
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = peak;
}

// A 50-page scan: letter pages at 200 dots per inch, black and white, no compression.
QByteArray fiftyPageScan()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("scan.tif"));
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    const uint32_t w = 1698, h = 2200;
    std::vector<unsigned char> line((w + 7) / 8);
    for (int page = 0; page < 50; ++page) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, 50);
        for (uint32_t y = 0; y < h; ++y) {
            std::fill(line.begin(), line.end(), (y / 40 + page) % 7 == 0 ? 0xAA : 0x00);
            TIFFWriteScanline(tif, line.data(), y, 0);
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The page buttons of the scanned-document screen on a 50-page scan.
void BM_TiffPageChange(benchmark::State &state)
{
    storeRowOne(QStringLiteral("ScnDoc.db"), fiftyPageScan());
    orv::ScopedMessageRecorder messages;
    std::unique_ptr<TScanDoc> form(TScanDoc::CreateForDocument(nullptr, nullptr, 1, QStringLiteral("scndoc.db"), root().claimDir));
    if (form->pageCount() != 50)
        state.SkipWithError("the scan has not 50 pages");
    for (auto _ : state) {
        if (form->currentPage() + 1 == form->pageCount())
            form->FirstPageClick();
        else
            form->NextPageClick();
    }
}

void removePhotoFolder()
{
    QDir(photoFolder()).removeRecursively();
}

BENCHMARK(BM_BrowserOpensAndLists)->Unit(benchmark::kMillisecond)->Iterations(3);
// The thumbnails are decoded on the thread pool: the CPU figures are the whole process's
// (the columns Show Pics alone, the counters both sides).
BENCHMARK(BM_ThumbnailsWithoutCache)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);
BENCHMARK(BM_StopButtonAnswers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OpenFolderAndShowCachedThumbnails)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_OpenTwelveMegapixelPhoto)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PhotoSheetsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TiffPageChange)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv, removePhotoFolder);
}
