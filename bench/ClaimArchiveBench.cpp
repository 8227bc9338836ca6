// Claim archives: archiving and restoring a claim of 500 photos (about 300 MB) against the
// zip and unzip programs doing the same work on the same folder in the same run, and
// archiving 100 ordinary claims through the archive dialog.

#include "bench/BenchProgram.h"
#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "claims/Arcdlg.h"
#include "foundation/DataRoot.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>

// Runs the archive dialog over one temporary data root, which data() builds on the first call and
// the later cases share. Its constructor leaves grid row 0 as the claim with the photos, rows 1 to
// 100 as ordinary claims, and an archive of row 0 that the restore and unzip cases read, so those
// do not depend on an archiving case having run. Archiving goes from a grid selection through
// TArcDialog to a file; restoring goes from that file into the Inbox folder. main keeps the
// message recorder alive around the run and hands over the callback that releases the root.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// A set variable that does not hold a number gives 0 photos, not 500.
const int kPhotos = qEnvironmentVariableIsSet("ORV_BENCH_PHOTOS") ? qEnvironmentVariableIntValue("ORV_BENCH_PHOTOS") : 500;
// 614,400 bytes, a multiple of 4, so filling the buffer as 32-bit words (153,600 of them) leaves
// no tail.
constexpr int kPhotoBytes = 600 * 1024;
constexpr int kClaims = 100;

struct Claims {
    // Members are destroyed in reverse order: grid, source and table go before `dir` deletes the
    // folder they work on.
    QTemporaryDir dir;
    QString root;
    QString bigDir;
    QString bigArchive;
    std::unique_ptr<orv::db::Table> claims;
    std::unique_ptr<orv::dataui::DataSource> source;
    std::unique_ptr<orv::dataui::DataGrid> grid;

    Claims()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        orv::db::Session::instance().setNetDir(QDir(root).filePath(QStringLiteral("Network")));
        const QString privateDir = QDir(dir.path()).filePath(QStringLiteral("private"));
        QDir().mkpath(privateDir);
        orv::db::Session::instance().setPrivateDir(privateDir);
        const QString empty = ResolvePath(root, QStringLiteral("Empty"));
        const QString drawer = ResolvePath(root, QStringLiteral("KVWUSER")) + QStringLiteral("/D1.KVD");

        orv::db::Table list(root, QStringLiteral("Claims.db"));
        list.open();
        // Runs to kClaims inclusive, so 101 claims are made: n = 0 for the photos and 1 to 100 as
        // ordinary ones. archiveRows() counts on grid row n being claim n.
        for (int n = 0; n <= kClaims; ++n) {
            const QString sub = QStringLiteral("C%1.KVW").arg(n);
            const QString folder = QDir(drawer).filePath(sub);
            QDir().mkpath(folder);
            for (const QString &name : QDir(empty).entryList(QDir::Files))
                QFile::copy(QDir(empty).filePath(name), QDir(folder).filePath(name));
            list.append();
            orv::bench::set(list, "ClaimID", n + 1);
            orv::bench::set(list, "BoxID", 1);
            orv::bench::set(list, "ClaimNumber", QStringLiteral("F-%1").arg(n));
            orv::bench::set(list, "ClaimDir", QStringLiteral("KVWUSER/D1.KVD"));
            orv::bench::set(list, "ClaimSubDir", sub);
            list.post();
        }
        // Claim 0 holds the photos: picture bytes do not compress.
        bigDir = QDir(drawer).filePath(QStringLiteral("C0.KVW"));
        orv::db::Table images(bigDir, QStringLiteral("Image.db"));
        images.open();
        // One buffer serves all the photos; it is refilled before each row is posted.
        QByteArray photo(kPhotoBytes, '\0');
        for (int i = 0; i < kPhotos; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(photo.data()), kPhotoBytes / 4);
            images.append();
            orv::bench::set(images, "UniqueTransaction", i + 1);
            orv::bench::set(images, "Description", QStringLiteral("Photo %1").arg(i + 1));
            images.fieldByName(QStringLiteral("ImageData"))->setAsBytes(photo);
            images.post();
        }
        // Closed before the archive at the end of the constructor reads this folder.
        images.close();

        // Unlike `list`, this table outlives the constructor: the grid reads through it and
        // FolderTable points at it.
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("Claims.db"));
        claims->open();
        FolderTable = claims.get();
        source = std::make_unique<orv::dataui::DataSource>(claims.get());
        grid = std::make_unique<orv::dataui::DataGrid>();
        grid->setDataSource(source.get());
        // Needed by archiveRows(), which selects up to 100 rows at once.
        grid->setMultiSelect(true);
        bigArchive = QDir(dir.path()).filePath(QStringLiteral("big.KVZ"));
        archiveRows(0, 0, bigArchive);
    }

    // Archives the claims of grid rows `from` to `to` through the dialog.
    void archiveRows(int from, int to, const QString &name)
    {
        // Each call starts without an old archive of that name, and with no rows left selected
        // from the call before.
        QFile::remove(name);
        grid->gridModel()->clearSelection();
        grid->gridModel()->selectRange(from, to);
        // The dialog is never shown; its OK handler is called directly, so the work is done when
        // this method returns.
        TArcDialog dialog(nullptr, grid.get(), true);
        dialog.EArcName->setText(name);
        dialog.OKBtnClick();
    }
    // Returns an empty folder of that name, deleting what an earlier pass left. Otherwise unzip
    // would ask before overwriting files, and nobody is there to answer.
    QString fresh(const char *name) const
    {
        const QString out = QDir(dir.path()).filePath(QLatin1String(name));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        return out;
    }
    // Adds up the file sizes at every depth; the restore case uses the sum to tell whether the
    // photos arrived.
    qint64 inboxBytes() const
    {
        qint64 bytes = 0;
        QDirIterator it(ResolvePath(root, QStringLiteral("Inbox")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            bytes += it.fileInfo().size();
        }
        return bytes;
    }
    // Deletes the subfolders of the Inbox with their contents; files lying directly in it stay.
    void emptyInbox() const
    {
        const QString inbox = ResolvePath(root, QStringLiteral("Inbox"));
        for (const QString &sub : QDir(inbox).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(QDir(inbox).filePath(sub)).removeRecursively();
    }
};

// Points into the recorder that main owns; null until main sets it, which recorded() allows for.
orv::RecordingMessageService *recorder = nullptr;

QStringList recorded()
{
    return recorder ? recorder->texts() : QStringList();
}

// A holder outside data(), so that main's callback can destroy the root at a chosen moment.
std::unique_ptr<Claims> made;

Claims &data()
{
    if (!made)
        made = std::make_unique<Claims>();
    return *made;
}

void BM_ArchiveClaimOfPhotos(benchmark::State &state)
{
    // Fetched before the loop, so that building the root is not timed.
    Claims &c = data();
    const QString out = QDir(c.dir.path()).filePath(QStringLiteral("bench.KVZ"));
    for (auto _ : state)
        c.archiveRows(0, 0, out);
}
BENCHMARK(BM_ArchiveClaimOfPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZipClaimOfPhotos(benchmark::State &state)
{
    Claims &c = data();
    const QString out = QDir(c.dir.path()).filePath(QStringLiteral("bench.zip"));
    for (auto _ : state) {
        state.PauseTiming();
        // zip adds to an archive that exists, so the old one has to go for each pass to do the
        // full work.
        QFile::remove(out);
        state.ResumeTiming();
        // Run inside the claim folder on ".", so the entries carry paths relative to it.
        runBenchProgram(state, QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), out, QStringLiteral(".")}, c.bigDir);
    }
}
BENCHMARK(BM_ZipClaimOfPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreClaimOfPhotos(benchmark::State &state)
{
    Claims &c = data();
    for (auto _ : state) {
        state.PauseTiming();
        c.emptyInbox();
        state.ResumeTiming();
        TArcDialog dialog(nullptr, nullptr, false);
        dialog.EArcName->setText(c.bigArchive);
        dialog.SelectAllBtnClick();
        dialog.OKBtnClick();
        state.PauseTiming();
        // A lower bound, since the claim's other files count too: 500 photos need at least
        // 307,200,000 bytes. The product is taken in 64 bits because an int would overflow from
        // 3,496 photos on.
        if (c.inboxBytes() < qint64(kPhotos) * kPhotoBytes) {
            // Static, so that the pointer handed on stays valid after this block.
            static std::string why;
            why = ("the claim was not restored: " + recorded().join(QLatin1Char('|'))).toStdString();
            state.SkipWithError(why.c_str());
        }
        state.ResumeTiming();
    }
    c.emptyInbox();
}
BENCHMARK(BM_RestoreClaimOfPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnzipClaimOfPhotos(benchmark::State &state)
{
    Claims &c = data();
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = c.fresh("unzipped");
        state.ResumeTiming();
        runBenchProgram(state, QStringLiteral("unzip"), {QStringLiteral("-q"), c.bigArchive, QStringLiteral("-d"), out},
            c.dir.path());
    }
}
BENCHMARK(BM_UnzipClaimOfPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 ordinary claims through the dialog (its gauge moves with each claim).
void BM_Archive100Claims(benchmark::State &state)
{
    Claims &c = data();
    const QString out = QDir(c.dir.path()).filePath(QStringLiteral("hundred.KVZ"));
    // Starts at row 1 to leave out the claim with the photos.
    for (auto _ : state)
        c.archiveRows(1, kClaims, out);
}
BENCHMARK(BM_Archive100Claims)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    orv::ScopedMessageRecorder messages;
    recorder = &*messages;
    return runQtBenchmarks<QApplication>(argc, argv, [] {
        // Cleared first, as it points at the table that the next line destroys. The grid is a
        // widget and must go while the application object still exists.
        FolderTable = nullptr;
        made.reset();
    });
}
