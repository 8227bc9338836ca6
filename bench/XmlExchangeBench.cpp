// The XML exchange: the cover page's package export of an estimate of 5,000 line items in
// 200 areas with 100 photos, the import of one assignment into the Inbox, and the mapping
// export's tree over 10,000 claims in 20 drawers.

#include "LargeEstimate.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "exchange/ExportMap.h"
#include "exchange/VelixDlg.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/XmlPackageFiles.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// Measures the XML exchange by working its dialogs as a user would: fill in the fields, click OK
// and look at the dialog's result. TVelixDlg serves both export and import, with ImportMode as the
// switch, while the mapping benchmark shows its own form. The dialogs receive their data through
// globals such as FolderTable and the data-root alias, so each benchmark points these at its own
// data before its loop. The data sets are built once, on first use, and kept for later
// repetitions.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace bench;

constexpr int kPhotos = 100;
constexpr int kClaims = 10000;
constexpr int kDrawers = 20;

// Points the data-root alias at `root` and forgets the folder that DataRoot() kept, as
// each benchmark works in a data root of its own.
void pointDataRootAt(const QString &root)
{
    orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
    // Called for its side effect, with the result dropped: asking for another alias displaces the
    // remembered folder, so that the next DataRoot() looks the alias up again. Without it a
    // benchmark could go on working in the data root of the one before.
    GetAliasDir(QStringLiteral("none"));
}

// Encodes a plain one-colour picture as JPEG in memory. The hue moves by 3 per photo, so the 100
// photos get hues from 0 to 297 and no two are alike; from photo 120 on they would repeat. A plain
// area compresses well, so these files are far smaller than real photos of that size.
QByteArray photoBytes(int i)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(i * 3 % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// The large estimate in a data root of its own, with the claim's phone book, activity log,
// room sections and photos, and the package templates.
LargeEstimate &exportData()
{
    // The flag keeps a second call, as in a repetition of the benchmark, from filling the same
    // tables again and doubling their rows.
    static bool made = false;
    LargeEstimate &e = largeEstimate();
    if (!made) {
        made = true;
        placeInDataRoot(e);
        WriteXmlPackageFiles(e.dir.path());
        // Creates the tables that the fills below write to, so it has to come first.
        for (const char *t : {"LocalPB.db", "Mtts.db", "Roofs.db", "image.db"})
            makeTable(e.claimDir, t);
        orv::bench::fill(e.claimDir, "LocalPB.db", 2, [](orv::db::Table &t, int i) {
            set(t, i == 0 ? "Carrier" : "Contractor", true);
            set(t, "MTIndex", i == 0 ? -1 : -5);
            set(t, "Company", i == 0 ? QStringLiteral("Harbor Mutual") : QStringLiteral("Quick Fix"));
        });
        orv::bench::fill(e.claimDir, "Mtts.db", 5, [](orv::db::Table &t, int i) {
            set(t, "Description", QStringLiteral("Status %1").arg(i));
            set(t, "Billable", false);
        });
        // Three sections for each area: row 7 belongs to area 1 + 7 / 3 = 3. The first section of
        // an area has type 100 and the other two 104, and M1 runs through 2, 3 and 4.
        orv::bench::fill(e.claimDir, "Roofs.db", kAreas * 3, [](orv::db::Table &t, int i) {
            set(t, "Sequence", i + 1);
            set(t, "OrderID", i + 1);
            set(t, "Area", 1 + i / 3);
            set(t, "SectionType", i % 3 == 0 ? 100 : 104);
            set(t, "Description", QStringLiteral("Section %1").arg(i));
            set(t, "M1", 2.0 + i % 3);
            set(t, "M2", 3.0);
            set(t, "M3", 8.0);
        });
        orv::bench::fill(e.claimDir, "image.db", kPhotos, [](orv::db::Table &t, int i) {
            set(t, "UniqueTransaction", i + 1);
            set(t, "Description", QStringLiteral("Photo %1").arg(i));
            set(t, "Comment", QStringLiteral("Taken at the loss"));
            // Each photo is encoded as its row is written, so the 100 pictures are never held in
            // memory together.
            t.fieldByName(QStringLiteral("ImageData"))->setValue(photoBytes(i));
        });
    }
    return e;
}

void BM_ExportEstimatePackage(benchmark::State &state)
{
    LargeEstimate &e = exportData();
    pointDataRootAt(e.dir.path());
    // The dialog is constructed with nothing but a null parent, so the claims list reaches it
    // through this global.
    FolderTable = &e.claims;
    orv::ScopedMessageRecorder messages;
    // Counted across repetitions too: each export writes a package file the earlier ones
    // did not, and an existing one is refused.
    static int n = 0;
    for (auto _ : state) {
        TVelixDlg dialog(nullptr);
        // Chosen before show(), so that the dialog appears in the right mode. In export mode Edit1
        // takes the package name; in import mode it takes the path of the file to read.
        dialog.ImportMode = false;
        dialog.show();
        dialog.ComboBox1->setCurrentIndex(1);
        dialog.Edit1->setText(QStringLiteral("package%1").arg(n++));
        // click() runs the connected slots before it returns, so the result can be tested at once.
        // A dialog that was not accepted still has the result Rejected, and Label2 then supplies
        // the error text.
        dialog.OKBtn->click();
        if (dialog.result() != QDialog::Accepted)
            state.SkipWithError(dialog.Label2->text().toUtf8().constData());
    }
    (void)e;
}
BENCHMARK(BM_ExportEstimatePackage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The text begins directly after the opening bracket, because an XML declaration must be the very
// first thing in a document; a line break before it would make the file malformed. The insured's
// address and the loss address differ, so the two can be told apart after an import.
const char kAssignment[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<VELIXDATA><ASSIGNMENTID>ASG-1</ASSIGNMENTID><ASSIGNMENT>
<INSURED><CONTACT><FIRSTNAME>Maria</FIRSTNAME><MIDDLENAME>L</MIDDLENAME><LASTNAME>Okafor</LASTNAME></CONTACT>
<ADDRESS><LINE1>12 Birch Lane</LINE1><CITY>Dover</CITY><STATE>DE</STATE><ZIP>19901</ZIP></ADDRESS></INSURED>
<LOSS><ADDRESS><LINE1>40 Mill Road</LINE1><CITY>Dover</CITY><STATE>DE</STATE><ZIP>19904</ZIP></ADDRESS>
<LOSSDATE>03/14/2024</LOSSDATE><LOSSTYPE>Wind</LOSSTYPE></LOSS>
<CARRIER><CARRIERID>C-55</CARRIERID><COMPANYNAME>Harbor Mutual</COMPANYNAME><CLAIMNUMBER>A123</CLAIMNUMBER>
<FILENUMBER>77</FILENUMBER><DEDUCTIBLE>500</DEDUCTIBLE></CARRIER>
<CONTRACTOR><CONTRACTORID>K-9</CONTRACTORID><COMPANYNAME>Quick Fix</COMPANYNAME></CONTRACTOR></ASSIGNMENT>
<ESTIMATE><GENERAL><ESTIMATEID>EST-42</ESTIMATEID></GENERAL><STATUS><TYPE>Assigned</TYPE></STATUS></ESTIMATE>
</VELIXDATA>
)";

// A new data root of the benchmark's own in `dir`.
QString makeRoot(const QTemporaryDir &dir)
{
    // The root lies inside `dir` and vanishes with it, so the caller has to keep `dir` for as long
    // as the root is used.
    const QString root = QDir(dir.path()).filePath(QStringLiteral("root"));
    NewDataRoot r;
    r.folder = root;
    MakeNewDataRoot(r);
    return root;
}

// The import's surroundings as the main window gives them: the claims list and the
// drawers open, and the estimating environment holding the building database the import
// prices with (the demonstration database under that name, its price list the default of
// GMTNames.ini), so that the location factors are looked up.
struct ImportData {
    // Declared first and so destroyed last: the registry and the tables are gone before their
    // folder is removed.
    QTemporaryDir dir;
    QString root, file;
    orv::db::Table claims, drawers;
    std::unique_ptr<TKVWDBRegistry> registry;

    ImportData()
    {
        root = makeRoot(dir);
        file = QDir(dir.path()).filePath(QStringLiteral("assignment.xml"));
        // Not closed explicitly: the file is flushed and closed when the constructor ends, and
        // nothing reads it before then.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(kAssignment);
        {
            // The inner block closes this table before the registry is made. Renaming the
            // demonstration database here is half of the set-up; the other half is the entry in
            // GMTNames.ini, whose section must have exactly the same name.
            orv::db::Table id(QDir(root).filePath(QStringLiteral("DB.DEMO")), QStringLiteral("ID.DB"));
            id.open();
            id.edit();
            set(id, "Name", QStringLiteral("Orvane Commercial/Residential"));
            id.post();
        }
        orv::IniFile(QDir(root).filePath(QStringLiteral("GMTNames.ini")))
            .writeString(QStringLiteral("Orvane Commercial/Residential"), QStringLiteral("GMT"), QLatin1String(kDemoGmtName));
        // Comes after the renaming and the GMTNames.ini entry, so that the registry is built over
        // a root that already holds both.
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("Claims.db"));
        claims.open();
        drawers.setDatabaseName(root);
        drawers.setTableName(QStringLiteral("Boxes.db"));
        drawers.open();
    }
};

void BM_ImportAssignment(benchmark::State &state)
{
    // Static, so repetitions share one data root. Nothing is cleared between passes either: the
    // same file is imported each time, and a later pass meets whatever the earlier ones left
    // behind.
    static ImportData d;
    pointDataRootAt(d.root);
    FolderTable = &d.claims;
    CabinetTable = &d.drawers;
    DBRegistry = d.registry.get();
    orv::ScopedMessageRecorder messages;
    for (auto _ : state) {
        TVelixDlg dialog(nullptr);
        dialog.ImportMode = true;
        dialog.show();
        dialog.Edit1->setText(d.file);
        dialog.OKBtn->click();
        if (dialog.result() != QDialog::Accepted) {
            // Joins the dialog's own text with the messages recorded during the run, as the cause
            // of a failure may stand in either.
            const QString why = dialog.Label2->text() + QLatin1Char(' ') + messages->texts().join(QLatin1Char('|'));
            state.SkipWithError(why.toUtf8().constData());
        }
    }
    // Clears the globals so that later code does not find this benchmark's tables and registry. A
    // failed pass does not return from the function, so these lines are reached in that case too.
    DBRegistry = nullptr;
    CabinetTable = nullptr;
    FolderTable = nullptr;
}
BENCHMARK(BM_ImportAssignment)->Unit(benchmark::kMillisecond)->Iterations(10);

// Twenty drawers with 500 claims each, all belonging to user 1.
struct MappingData {
    QTemporaryDir dir;
    QString root;

    MappingData()
    {
        root = makeRoot(dir);
        orv::bench::fill(root, "Boxes.db", kDrawers, [](orv::db::Table &t, int i) {
            set(t, "BoxID", i + 1);
            set(t, "BoxName", QStringLiteral("Drawer %1").arg(i + 1));
            set(t, "UserID", 1);
            set(t, "DataPath", QStringLiteral("%1.KVD").arg(i + 1));
        });
        // The claims are dealt out to the drawers in turn: row 45 becomes claim 46 in drawer 1 +
        // 45 % 20 = 6. Every third claim has a claimant's last name and the others an empty one,
        // so both cases occur in the tree.
        orv::bench::fill(root, "Claims.db", kClaims, [](orv::db::Table &t, int i) {
            set(t, "ClaimId", i + 1);
            set(t, "BoxID", 1 + i % kDrawers);
            set(t, "UserID", 1);
            set(t, "UsersClaimName", QStringLiteral("F-%1").arg(i + 1));
            set(t, "Primary Ins Last Name", QStringLiteral("Insured %1").arg(i));
            set(t, "LStreet", QStringLiteral("%1 Mill Road").arg(i));
            set(t, "LCity", QStringLiteral("Dover"));
            set(t, "Claimant_Last_Name", i % 3 == 0 ? QStringLiteral("Claimant") : QString());
        });
    }
};

void BM_MappingTree(benchmark::State &state)
{
    static MappingData d;
    pointDataRootAt(d.root);
    orv::ScopedMessageRecorder messages;
    // Must match the UserID written by MappingData, as the drawers and claims there belong to user
    // 1.
    CurrentUserID = 1;
    CurrentAccessLevel = 5;
    for (auto _ : state) {
        // A new form in each pass makes the tree load from the tables again; its construction and
        // destruction are part of the measured time.
        TForm_ExportMap form(nullptr);
        form.show();
        // Checks the top level alone, where the drawers stand; the number of claims below them is
        // not verified.
        if (form.Tree->topLevelItemCount() != kDrawers)
            state.SkipWithError("the tree does not show every drawer");
    }
}
BENCHMARK(BM_MappingTree)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// QApplication rather than QCoreApplication, since these benchmarks show dialogs.
int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
