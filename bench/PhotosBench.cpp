// The claim's pictures: the thumbnail browser over a folder of camera photos (12-megapixel
// JPEG, made under the build folder on the first run), without and with current cached
// thumbnails; a 12-megapixel photo opened in the photo screen; a page change in a 50-page
// scanned TIFF. ORV_BENCH_THUMBS sets another photo count (default 500).

#include "BenchDataRoot.h"
#include "QtBenchMain.h"

#include "app/core/Edition.h"
#include "foundation/ClaimFiles.h"
#include "photos/Imager.h"
#include "photos/ThumbnailBrowser.h"
#include "platform/db/Session.h"
#include "platform/imaging/PictureLoader.h"

#include <tiffio.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

const int kThumbs = qEnvironmentVariableIsSet("ORV_BENCH_THUMBS") ? qEnvironmentVariableIntValue("ORV_BENCH_THUMBS") : 500;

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
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-photos"));
    QDir().mkpath(folder);
    for (int i = 0; i < kThumbs; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("img_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        if (!QFile::exists(path)) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(cameraJpeg(i));
        }
    }
    return folder;
}

struct Root {
    QTemporaryDir dir;
    QString root, claimDir, work;
    Root()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        makeBenchDataRoot(dir.path(), root, QStringLiteral("ADJUSTER"), QStringLiteral("bench-pass1"));
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        claimDir = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD/1.KVW"));
        QDir().mkpath(claimDir);
        CopyEmptyClaimComponent(claimDir, QStringLiteral("image.*"));
        work = QDir(dir.path()).filePath(QStringLiteral("private"));
        QDir().mkpath(work);
    }
};

Root &root()
{
    static Root r;
    return r;
}

void BM_ThumbnailsWithoutCache(benchmark::State &state)
{
    const QString folder = photoFolder();
    for (auto _ : state) {
        state.PauseTiming();
        QDir(root().work).removeRecursively();
        QDir().mkpath(root().work);
        state.ResumeTiming();
        TPreview_ThumbForm form(nullptr, QStringLiteral("ORVANE Photo Preview"), QStringLiteral("thumb.dat"), root().work);
        form.OpenFolder(folder);
        form.ShowPics();
        benchmark::DoNotOptimize(form.decodedCount());
    }
    state.counters["photos"] = kThumbs;
}

void BM_OpenFolderAndShowCachedThumbnails(benchmark::State &state)
{
    const QString folder = photoFolder();
    {
        TPreview_ThumbForm warm(nullptr, QStringLiteral("ORVANE Photo Preview"), QStringLiteral("thumb.dat"), root().work);
        warm.OpenFolder(folder);
        warm.ShowPics();
    }
    for (auto _ : state) {
        TPreview_ThumbForm form(nullptr, QStringLiteral("ORVANE Photo Preview"), QStringLiteral("thumb.dat"), root().work);
        form.OpenFolder(folder);
        form.ShowPics();
        if (form.decodedCount() != 0)
            state.SkipWithError("thumbnails were decoded again");
    }
}

void BM_OpenTwelveMegapixelPhoto(benchmark::State &state)
{
    {
        orv::db::Table t(root().claimDir, QStringLiteral("Image.db"));
        t.open();
        if (!t.findKey({1001})) {
            t.append();
            t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(1001);
            t.fieldByName(QStringLiteral("ImageData"))->setAsBytes(cameraJpeg(7));
            t.post();
        }
    }
    for (auto _ : state) {
        std::unique_ptr<TImager> form(
            TImager::CreateForPhoto(nullptr, nullptr, 1001, QStringLiteral("image.db"), root().claimDir));
        benchmark::DoNotOptimize(form->typeCode());
    }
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

void BM_TiffPageChange(benchmark::State &state)
{
    const QByteArray tiff = fiftyPageScan();
    if (orv::imaging::tiffPageInfo(tiff).pageCount != 50)
        state.SkipWithError("the scan has not 50 pages");
    int page = 0;
    for (auto _ : state) {
        page = (page + 17) % 50;
        benchmark::DoNotOptimize(orv::imaging::decodeTiffPage(tiff, page));
    }
}

BENCHMARK(BM_ThumbnailsWithoutCache)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenFolderAndShowCachedThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenTwelveMegapixelPhoto)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TiffPageChange)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
