// The claim's own documents over a large data root: the loss information page opened on a
// claim of a claims list of 100,000 rows and an insured tab change there; packing a photo
// table of 500 photos (about 300 MB) of which 100 are marked deleted.

#include "BenchDataRoot.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "claims/LossInf.h"
#include "claims/MultiDelete.h"
#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

// Times three jobs on one claim's documents inside a large temporary data root: opening the loss
// information page, changing its insured tab, and packing the photo table. The shared root is
// built on first use and kept until the program ends, with the claims table standing on its middle
// row and published through FolderTable. The two page benchmarks open the form on the claim folder
// made there, while the pack benchmark rewrites that folder's photo table before timing each pass.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// ORV_BENCH_CLAIMS and ORV_BENCH_PHOTOS set other sizes.
const int kClaims = qEnvironmentVariableIsSet("ORV_BENCH_CLAIMS") ? qEnvironmentVariableIntValue("ORV_BENCH_CLAIMS") : 100000;
// Read during static initialisation, so the variable must be set before the program starts; text
// that is not a number counts as 0.
const int kPhotos = qEnvironmentVariableIsSet("ORV_BENCH_PHOTOS") ? qEnvironmentVariableIntValue("ORV_BENCH_PHOTOS") : 500;
// 614,400 bytes, so 500 photos hold 307,200,000 bytes of image data.
constexpr int kPhotoBytes = 600 * 1024;
constexpr int kMarkedEvery = 5; // 100 of 500

// Members are destroyed in reverse order, so the claims table goes before the temporary directory
// that holds its file.
struct LargeRoot {
    QTemporaryDir dir;
    QString root;
    QString claimDir;
    std::unique_ptr<orv::db::Table> claims;

    LargeRoot()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        makeBenchDataRoot(dir.path(), root, QStringLiteral("ADJUSTER"), QStringLiteral("bench-pass1"));
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        orv::db::Session::instance().setNetDir(QDir(root).filePath(QStringLiteral("Network")));
        const QString drawer = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD"));
        claimDir = QDir(drawer).filePath(QStringLiteral("50000.KVW"));
        QDir().mkpath(claimDir);
        {
            // The block ends the exclusive table's life before the same file is opened again below
            // for the benchmarks.
            orv::db::Table table(root, QStringLiteral("Claims.db"));
            table.setExclusive(true);
            table.open();
            orv::db::BulkWrite bulk(table, 5000);
            for (int c = 1; c <= kClaims; ++c) {
                table.append();
                table.fieldByName(QStringLiteral("ClaimId"))->setAsInteger(c);
                table.fieldByName(QStringLiteral("BoxID"))->setAsInteger(1);
                // Padded to six digits, so row 42 becomes F000042. The insured names repeat after
                // 997 rows: row 998 is "Insured 1" again.
                table.fieldByName(QStringLiteral("ClaimNumber"))->setAsString(QStringLiteral("F%1").arg(c, 6, 10, QLatin1Char('0')));
                table.fieldByName(QStringLiteral("Primary Ins Last Name"))->setAsString(QStringLiteral("Insured %1").arg(c % 997));
                table.fieldByName(QStringLiteral("Claimdir"))->setAsString(QStringLiteral("KVWUSER/1.KVD"));
                table.fieldByName(QStringLiteral("ClaimSubdir"))->setAsString(QStringLiteral("%1.KVW").arg(c));
                table.post();
                bulk.rowDone();
            }
            bulk.commit();
        }
        for (const char *mask : {"claims.*", "localpb.*", "diary.*", "image.*"})
            if (!CopyEmptyClaimComponent(claimDir, QLatin1String(mask)))
                std::fprintf(stderr, "the claim template lacks %s\n", mask);
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("Claims.db"));
        claims->open();
        // With 100,000 rows this looks up claim 50000, whose ClaimSubdir names the 50000.KVW
        // folder made above.
        claims->findKey({kClaims / 2});
        FolderTable = claims.get();
    }
};

// Built by the first benchmark that asks for it, ahead of its timed loop, so filling the claims
// table is never part of a result.
LargeRoot &largeRoot()
{
    static LargeRoot root;
    return root;
}

void BM_OpenLossInformation(benchmark::State &state)
{
    LargeRoot &r = largeRoot();
    orv::ScopedMessageRecorder messages;
    for (auto _ : state) {
        std::unique_ptr<TForm_LossInf> page(TForm_LossInf::CreateInPanel(nullptr, nullptr, QStringLiteral("F"), r.claimDir));
        page->show();
        QApplication::processEvents();
        // The timed part ends once the pending events are handled; the check of the views and the
        // destruction of the page stay outside it.
        state.PauseTiming();
        if (!page->SlotView(-9) || !page->SlotView(-9)->active() || !messages->texts().isEmpty())
            state.SkipWithError("the page did not open its party views");
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLossInformation)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_InsuredTabChange(benchmark::State &state)
{
    LargeRoot &r = largeRoot();
    orv::ScopedMessageRecorder messages;
    std::unique_ptr<TForm_LossInf> page(TForm_LossInf::CreateInPanel(nullptr, nullptr, QStringLiteral("F"), r.claimDir));
    page->show();
    auto *tabs = page->findChild<QTabBar *>(QStringLiteral("TabSet1"));
    int tab = 0;
    for (auto _ : state) {
        // Runs 1, 2, 3, 0 and round again, so successive iterations never ask for the same tab,
        // which QTabBar would ignore.
        tab = (tab + 1) % 4;
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_InsuredTabChange)->Unit(benchmark::kMillisecond)->Iterations(40);

// A photo table of kPhotos photos, every kMarkedEvery-th marked deleted.
void makePhotoTable(const QString &claimDir)
{
    // A table left by the previous pass has already been packed, so it is dropped and filled
    // afresh from the empty template.
    if (orv::db::Table(claimDir, QStringLiteral("Image.db")).exists())
        orv::db::deleteTable(claimDir, QStringLiteral("Image.db"));
    CopyEmptyClaimComponent(claimDir, QStringLiteral("image.*"));
    orv::db::Table photos(claimDir, QStringLiteral("Image.db"));
    photos.setExclusive(true);
    photos.open();
    orv::db::BulkWrite bulk(photos, 50);
    QByteArray bytes(kPhotoBytes, '\0');
    for (int p = 1; p <= kPhotos; ++p) {
        // Changing one byte in 97 makes the photos differ at the cost of about 6,300 writes
        // instead of 614,400; the bytes between stay zero.
        for (int i = 0; i < bytes.size(); i += 97)
            bytes[i] = char(p + i);
        photos.append();
        // A negative number is the deletion mark: photo 5 is stored as -1005, photo 6 as 1006.
        photos.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(p % kMarkedEvery == 0 ? -(1000 + p) : 1000 + p);
        photos.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Photo %1").arg(p));
        photos.fieldByName(QStringLiteral("ImageData"))->setAsBytes(bytes);
        photos.post();
        bulk.rowDone();
    }
    bulk.commit();
}

void BM_PackPhotos(benchmark::State &state)
{
    LargeRoot &r = largeRoot();
    orv::ScopedMessageRecorder messages;
    for (auto _ : state) {
        state.PauseTiming();
        makePhotoTable(r.claimDir);
        // Declared inside the loop, so the dialog is destroyed after timing resumes and its
        // teardown counts in the result.
        TMultiDelete dialog(nullptr, 1);
        dialog.FormShow();
        state.ResumeTiming();
        if (!dialog.PackTable())
            state.SkipWithError("the pack failed");
        // The recorder keeps the wait window's caption, which shows that the pack announced
        // itself.
        if (messages->waitCaption() != QLatin1String("Packing Digital Photos"))
            state.SkipWithError("no busy window");
    }
}
BENCHMARK(BM_PackPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
