// The diagram library refilled over 500 diagrams in 50 categories of a new data root, and a
// print run of 20 diagrams of a claim, each with its calculation pages, to PDF.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/ClaimRecords.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/Schemas.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "printing/PrintListRun.h"
#include "sketch/KRDrawObjects.h"
#include "sketch/KRDrawStore.h"
#include "sketch/screens/Diag32.h"
#include "sketch/screens/DiagramPrint.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "sketch/screens/DiagLibrary.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>

// The edition this program runs as.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

// The number of iterations is left to the benchmark library, which may enter this function several
// times. Each entry makes its own data root and removes the alias at the end, so the next one can
// set it to a new folder.
static void BM_DiagramLibraryRefill(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    NewDataRoot r;
    r.folder = root;
    r.demoCostDatabase = false;
    MakeNewDataRoot(r);
    // The alias belongs to the whole session, and it has to point at the new root before code that
    // finds its tables through it runs.
    orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
    GetAliasDir(QStringLiteral("none"));
    {
        orv::db::Table cats(root, QStringLiteral("DiagLibCat.db"));
        orv::db::Table diagrams(root, QStringLiteral("DiagLib.db"));
        cats.open();
        diagrams.open();
        for (int c = 0; c < 50; ++c) {
            cats.append();
            // Two digits with a leading zero, as in "Category 07", so that sorting by text gives
            // the numeric order.
            cats.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Category %1").arg(c, 2, 10, QLatin1Char('0')));
            cats.fieldByName(QStringLiteral("UserID"))->setAsInteger(1);
            cats.post();
            // Read after the post, from the stored record, because the diagrams below refer to
            // their category by this number.
            const int id = cats.fieldByName(QStringLiteral("Unique"))->asInteger();
            for (int d = 0; d < 10; ++d) {
                diagrams.append();
                diagrams.fieldByName(QStringLiteral("Category"))->setAsInteger(id);
                diagrams.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Diagram %1").arg(d));
                diagrams.post();
            }
        }
    }
    // The same user number as in the categories above. User and access level are set before the
    // form is made, and the inner block has closed both tables by then.
    CurrentUserID = 1;
    CurrentAccessLevel = 10;
    TDiagLibraryForm form(nullptr, TDiagLibMode::Maintain);
    // Only the refill is timed; making the form is done before the loop.
    for (auto _ : state)
        form.Refill();
    state.counters["rows"] = form.GridDiagrams->rowCount();
    orv::db::Session::instance().removeAlias(QLatin1String(kDataRootAlias));
}
BENCHMARK(BM_DiagramLibraryRefill)->Unit(benchmark::kMillisecond);

// Sets up a data root with one claim, stores 20 diagrams in it, and times printing them all as one
// list and writing the PDF. As above, the function may be entered several times, so it puts the
// shared state back at the end.
static void BM_DiagramPrintRunToPdf(benchmark::State &state)
{
    using namespace orv::sketch;
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    NewDataRoot r;
    r.folder = root;
    r.demoCostDatabase = false;
    MakeNewDataRoot(r);
    orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
    GetAliasDir(QStringLiteral("none"));
    const QString claimDir = root + QStringLiteral("/KVWUSER/1.KVD/2.KVW");
    // The folder must exist before the claim's tables can be created in it.
    QDir().mkpath(claimDir);
    for (const char *name : {"DIAGS.DB", "LOCALPB.DB"}) {
        orv::db::Table t(claimDir, QLatin1String(name));
        MakeClaimTable(t, true);
    }
    {
        // The page header's carrier, adjusting company and adjuster.
        orv::db::Table pb(claimDir, QStringLiteral("LOCALPB.DB"));
        pb.open();
        int index = 0;
        // Three address rows, numbered 1 to 3, each with one role flag set.
        for (const char *role : {"Carrier", "AdjCompany", "Adjuster"}) {
            pb.append();
            pb.fieldByName(QStringLiteral("MTIndex"))->setAsInteger(++index);
            pb.fieldByName(QLatin1String(role))->setAsBoolean(true);
            pb.fieldByName(QStringLiteral("Company"))->setAsString(QStringLiteral("Best Adjusters"));
            pb.post();
        }
    }
    orv::db::Table claims(root, QStringLiteral("CLAIMS.DB"));
    claims.open();
    claims.append();
    // Claimdir and ClaimSubdir together must give the path of claimDir below the root, since the
    // printed tables lie there.
    claims.fieldByName(QStringLiteral("Claimdir"))->setAsString(QStringLiteral("KVWUSER/1.KVD"));
    claims.fieldByName(QStringLiteral("ClaimSubdir"))->setAsString(QStringLiteral("2.KVW"));
    claims.post();
    // FolderTable points at a local table that must stay open and on this record during the print
    // run. It is set back to null below, before the table goes out of scope.
    FolderTable = &claims;

    // Each diagram: a floor plan of 200 walls with dimensions and 60 calculation groups.
    TKRCanvasSettings settings;
    settings.VirtualSize = 1200;
    settings.ScaleMode = true;
    TKRObjectList objects;
    for (int i = 0; i < 200; ++i) {
        auto o = TKRDrawObject::Create(otLine);
        // Start points lie between 100 and 899, and a wall adds at most 48 across and 36 down, so
        // all of them fit in the virtual size of 1200. Wall 5 runs from (285, 365) to (333, 401);
        // even-numbered walls are horizontal.
        const double x = 100 + (i * 37) % 800, y = 100 + (i * 53) % 800;
        o->SetPoints(x, y, x + 48, y + (i % 2) * 36);
        o->LineMode = i % 3 == 0 ? 1 : 0;
        o->Visible = true;
        objects.push_back(std::move(o));
    }
    // Turned into text once; all 20 records store the same bytes.
    const QByteArray drawing = DrawingToText(settings, objects);
    QStringList calc;
    // Three lines to a group: name, dimensions and result. Sixty groups give 180 lines, stored in
    // Calc with line breaks between them.
    for (int g = 0; g < 60; ++g)
        calc << QStringLiteral("Room %1").arg(g) << QStringLiteral("12' x 10'") << QStringLiteral("120");
    {
        orv::db::Table diags(claimDir, QStringLiteral("DIAGS.DB"));
        diags.open();
        for (int id = 1; id <= 20; ++id) {
            diags.append();
            // These numbers, 1 to 20, are the ones that the print forms below look for through
            // RecordID.
            diags.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(id);
            diags.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Floor %1").arg(id));
            diags.fieldByName(QStringLiteral("Scale"))->setAsFloat(kDiagramMarker);
            for (const char *f : {"PicX", "PicY", "Zoom"})
                diags.fieldByName(QLatin1String(f))->setAsFloat(1);
            diags.fieldByName(QStringLiteral("Orientation"))->setAsString(QStringLiteral("No Clue"));
            diags.fieldByName(QStringLiteral("DiagramBlob"))->setAsBytes(drawing);
            diags.fieldByName(QStringLiteral("Calc"))->setAsString(calc.join(QLatin1Char('\n')));
            diags.post();
        }
    }

    const QString pdf = dir.filePath(QStringLiteral("diagrams.pdf"));
    int pages = 0;
    for (auto _ : state) {
        // The forms belong to items, while list holds plain pointers to them in print order, so
        // items has to live until the run is over. Making the forms is part of the measured time.
        std::vector<std::unique_ptr<TForm_DiagramPrint>> items;
        std::vector<TForm_ORVPrint *> list;
        for (int id = 1; id <= 20; ++id) {
            items.push_back(std::make_unique<TForm_DiagramPrint>());
            items.back()->RecordID = id;
            list.push_back(items.back().get());
        }
        orv::report::ReportCanvas report;
        report.setPageSize(QSizeF(8.5, 11));
        // The callback produces the pages, so the page store is read only after this call returns.
        RunPrintList(list, report, [&report] { report.execute(); });
        pages = report.pageStore().pageCount();
        // Every round writes the same file again, and the page count reported is that of the last
        // round.
        orv::report::writePdf(report.pageStore(), pdf);
    }
    state.counters["pages"] = pages;
    FolderTable = nullptr;
    orv::db::Session::instance().removeAlias(QLatin1String(kDataRootAlias));
}
BENCHMARK(BM_DiagramPrintRunToPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The library form is a widget, so this program needs the full QApplication.
    return runQtBenchmarks<QApplication>(argc, argv);
}
