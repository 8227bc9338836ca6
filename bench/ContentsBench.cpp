// The contents screens over a vendor Query table of 200,000 models:
// - taking the delivered Query.dbf into the engine (once);
// - a model-number search after its timer, and a search by classification, type and five
//   features;
// - the replacement choice opening on 5,000 offers.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "contents/DataWare.h"
#include "contents/FReplace.h"
#include "contents/VendorDemo.h"
#include "contents/VendorTables.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/WorkstationSettings.h"
#include "platform/core/MessageService.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/dbase/DbfTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

// Times the contents screens on a generated vendor folder: taking in the delivered Query.dbf, two
// kinds of search over it, and the replacement choice. The vendor folder is built once and shared,
// and both searches drive the real search form through ElectronicsSearch, which takes in the
// tables, silences the pause and picks the electronics page. The search benchmarks call the form's
// handlers directly, so no typing delay is measured. The replacement benchmark needs no vendor
// folder, as its offers are made in memory.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kModels = 200000;
constexpr int kOffers = 5000;

// A demo vendor folder whose Query table is replaced by a generated one of kModels rows, all in a
// temporary directory that lasts until the program ends.
struct LargeVendor {
    QTemporaryDir dir;
    QString folder;

    LargeVendor()
    {
        // The alias and the settings file are pointed into the temporary directory before the demo
        // tables are made, which keeps the run off the workstation's own data.
        orv::db::Session::instance().setAlias(kDataRootAlias, dir.path());
        SetWorkstationSettingsFile(dir.filePath(QStringLiteral("Workstation.ini")));
        CurrentUserName = QStringLiteral("BENCH");
        folder = dir.filePath(QStringLiteral("DataWare/Version.1"));
        MakeDemoVendorTables(folder);
        // Without this the demo's small Query.db would stand beside the large Query.dbf written
        // below.
        QFile::remove(QDir(folder).filePath(QStringLiteral("Query.db")));
        QList<orv::dbase::DbfField> fields;
        // The order of these calls is the column order, and the rows below are filled by position:
        // 11 plain columns, then C1 to C20, then F1 to F20, 51 in all.
        auto field = [&](const char *name, char type, int width, int decimals = 0) {
            fields << orv::dbase::DbfField{QLatin1String(name), type, width, decimals};
        };
        field("CAT", 'C', 1);
        field("TYPE", 'C', 4);
        field("MFG", 'C', 4);
        field("MFGDESC", 'C', 30);
        field("TYPEDESC", 'C', 30);
        field("MODEL", 'C', 20);
        field("YR", 'C', 4);
        field("LIST", 'N', 10, 2);
        field("QCOST", 'N', 10, 2);
        field("REPL", 'C', 20);
        field("NDR", 'C', 1);
        for (int n = 1; n <= 20; ++n)
            field(QByteArray("C" + QByteArray::number(n)).constData(), 'C', 4);
        for (int n = 1; n <= 20; ++n)
            field(QByteArray("F" + QByteArray::number(n)).constData(), 'C', 4);
        orv::dbase::DbfWriter writer(QDir(folder).filePath(QStringLiteral("Query.dbf")), fields);
        // Televisions of 20 makers; each model holds the screen size and four more of ten
        // features, so a search for five features finds a share of them.
        for (int i = 0; i < kModels; ++i) {
            // Model 1234 gets maker M14, number ZT-001234, a LIST of 434 and a QCOST of 524.
            std::vector<QVariant> row{QStringLiteral("T"), QStringLiteral("TV"), QStringLiteral("M%1").arg(i % 20),
                                      QStringLiteral("Maker %1").arg(i % 20), QStringLiteral("Color Television"),
                                      QStringLiteral("ZT-%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("2001"),
                                      100.0 + i % 900, 90.0 + i % 800, QString(), QString()};
            row.push_back(QStringLiteral("SZ"));
            // C2 to C5 take their codes from integer division: model 1234 gets K9, K4, K2 and K1.
            // The remaining slots stay empty but must still be pushed to keep the F columns in
            // place.
            for (int n = 2; n <= 20; ++n)
                row.push_back(n <= 5 ? QStringLiteral("K%1").arg((i / n + n) % 10) : QString());
            // F1 holds the value for the SZ code in C1, as F2 to F5 hold "Y" for the codes in C2
            // to C5.
            row.push_back(QStringLiteral("32"));
            for (int n = 2; n <= 20; ++n)
                row.push_back(n <= 5 ? QStringLiteral("Y") : QString());
            writer.append(row);
        }
        writer.finish();
        // Describes the codes K0 to K9 used in the rows; the five-feature search picks its list
        // entries by these "Feature" texts.
        TableRows features(folder, "Feature.db");
        for (int k = 0; k < 10; ++k)
            features.add({{"Type", "TV"}, {"CODE", QStringLiteral("K%1").arg(k)}, {"SCNX", "Y"},
                          {"CODEDESC", QStringLiteral("Feature %1").arg(k)}});
    }
};

LargeVendor &largeVendor()
{
    static LargeVendor v;
    return v;
}

// The search screen on the large vendor folder, electronics chosen, answering "Know
// Model #?"; the pause behind the wait window takes no time while it is open.
struct ElectronicsSearch {
    orv::ScopedMessageRecorder messages;
    TForm_DataWare *search;
    explicit ElectronicsSearch(bool knowModel)
    {
        // Taken in here as well, so a search benchmark also works when it is run alone through a
        // filter.
        TakeInVendorTables(largeVendor().folder);
        SetDatawarePause([](int) {});
        search = new TForm_DataWare;
        search->CBCategoryChange(dcElectronics);
        (knowModel ? search->Pages[dcElectronics].rbModelYes : search->Pages[dcElectronics].rbModelNo)->click();
    }
    ~ElectronicsSearch()
    {
        // The form goes before the pause is put back, so the replacement covers its whole life.
        delete search;
        SetDatawarePause({});
    }
};

void BM_TakeInQueryTable(benchmark::State &state)
{
    LargeVendor &v = largeVendor();
    for (auto _ : state) {
        const QStringList taken = TakeInVendorTables(v.folder);
        benchmark::DoNotOptimize(taken);
    }
}
// Registered ahead of the searches, which make the same call, so that the timed call is the first
// one on the fresh Query.dbf.
BENCHMARK(BM_TakeInQueryTable)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ModelNumberSearch(benchmark::State &state)
{
    ElectronicsSearch open(true);
    TForm_DataWare &search = *open.search;
    // 100 of the generated numbers begin with this text, ZT-199900 to ZT-199999.
    search.Pages[dcElectronics].eModel->setText(QStringLiteral("ZT-1999"));
    for (auto _ : state)
        search.Timer1Timer();
    state.counters["rows"] = search.ResultsQuery(dcElectronics)->recordCount();
}
BENCHMARK(BM_ModelNumberSearch)->Unit(benchmark::kMillisecond);

void BM_FiveFeatureSearch(benchmark::State &state)
{
    ElectronicsSearch open(false);
    TForm_DataWare &search = *open.search;
    // The steps follow the screen's order, and the type is looked up after ClassChosen has run. A
    // text that is not found gives index -1, which leaves the box without a choice.
    search.CBClass->setCurrentIndex(search.CBClass->findText(QStringLiteral("TELEVISION")));
    search.ClassChosen();
    search.CBType->setCurrentIndex(search.CBType->findText(QStringLiteral("Color Television")));
    search.TypeChosen();
    search.KnowMfgClick(false);
    QListWidget *list = search.CLBFeatures;
    // Four of the ten features and the screen size.
    int checked = 0;
    for (int i = 0; i < list->count() && checked < 5; ++i)
        if (list->item(i)->text() == QLatin1String("32 Inch Screen") || list->item(i)->text().startsWith(QLatin1String("Feature"))) {
            // Ticking an item makes the list emit itemChanged; blocking it keeps handlers from
            // running during setup, before the timed searches.
            const QSignalBlocker block(list);
            list->item(i)->setCheckState(Qt::Checked);
            ++checked;
        }
    for (auto _ : state)
        search.FeatureSearch();
    // Reported so that a run which found fewer than five features to tick can be told apart.
    state.counters["features"] = checked;
    state.counters["rows"] = search.ResultsQuery(dcElectronics)->active() ? search.ResultsQuery(dcElectronics)->recordCount() : 0;
}
BENCHMARK(BM_FiveFeatureSearch)->Unit(benchmark::kMillisecond);

void BM_ReplacementChoiceOpens(benchmark::State &state)
{
    TReplaceRequest request;
    double sum = 0;
    for (int i = 0; i < kOffers; ++i) {
        // Prices rise from 5.00 to 504.90, so the first and last offers give the minimum and
        // maximum; the average comes to about 254.95.
        const double price = 5 + i * 0.1;
        request.offers.push_back({QStringLiteral("Source %1").arg(i % 10), QStringLiteral("Item %1").arg(i),
                                  QStringLiteral("Maker %1").arg(i % 40), QStringLiteral("P-%1").arg(i),
                                  QStringLiteral("Category %1").arg(i % 30), price});
        sum += price;
    }
    request.minval = request.offers.front().price;
    request.maxval = request.offers.back().price;
    request.avgval = sum / kOffers;
    for (auto _ : state) {
        // The form is built and destroyed inside the timed loop, so both count; it is not shown.
        std::unique_ptr<TFReplace> form(TFReplace::CreateWithPrices(nullptr, request));
        benchmark::DoNotOptimize(form->CurrentRow());
    }
}
BENCHMARK(BM_ReplacementChoiceOpens)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
