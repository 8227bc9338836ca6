// Merge-field values over a data root of 1,000 claims, each folder holding a phone book
// with every party, estimates of four kinds with a coverage, billing, diary and
// statement-of-loss rows, and the shipped report-field catalogue:
// - a document of 200 merge fields of mixed kinds resolved for one claim (catalogue read,
//   every claim table opened once), beside the same fields each resolved on its own;
// - the claim data export's pattern: 40 fields for each of the 1,000 claims.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "foundation/DataRoot.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "reports/MergeFields.h"
#include "reports/ReportFieldCatalogue.h"
#include "reports/ReportFields.h"
#include "reports/tests/MergeFieldClaim.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kClaims = 1000;
constexpr int kDocumentFields = 200;
constexpr int kExportFields = 40;

struct ClaimsRoot {
    QTemporaryDir dir;
    QString root;
    orv::db::Table claims;
    std::vector<TReportField> catalogue;

    ClaimsRoot()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        const QString model = QDir(dir.path()).filePath(QStringLiteral("model"));
        QDir().mkpath(model);
        orv::test::makeMergeFieldClaimFolder(model, QDate::currentDate());
        const QStringList files = QDir(model).entryList(QDir::Files);

        QDir().mkpath(root);
        auto &session = orv::db::Session::instance();
        session.setAlias(QLatin1String(kDataRootAlias), root);
        session.setNetDir(QDir(root).filePath(QStringLiteral("Network")));
        GetAliasDir(QStringLiteral("none")); // forget the cached alias folder

        orv::test::makeMergeFieldTable(root, "CLAIMS.DB", SchemaGroup::Root);
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("CLAIMS.DB"));
        claims.setExclusive(true);
        claims.open();
        claims.beginBatch();
        for (int i = 1; i <= kClaims; ++i) {
            const QString sub = QStringLiteral("%1.CLM").arg(i);
            const QString folder = QDir(root).filePath(QStringLiteral("KVWUSER/1/") + sub);
            QDir().mkpath(folder);
            for (const QString &f : files)
                QFile::copy(QDir(model).filePath(f), QDir(folder).filePath(f));
            orv::test::appendMergeFieldClaimRow(claims, i, QStringLiteral("KVWUSER/1"), sub);
        }
        claims.commitBatch();
        claims.close();
        claims.setExclusive(false);
        claims.open();

        FillReportFieldCatalogue(root);
        orv::db::Table fields(root, QStringLiteral("RPTFIELD.DB"));
        fields.open();
        for (fields.first(); !fields.eof(); fields.next())
            catalogue.push_back(ReadReportField(&fields));
    }

    // `count` fields spread over the whole catalogue, so every kind and group is among them.
    std::vector<TReportField> spread(int count) const
    {
        std::vector<TReportField> picked;
        for (int i = 0; i < count; ++i)
            picked.push_back(catalogue[size_t(i) * catalogue.size() / size_t(count)]);
        return picked;
    }
};

ClaimsRoot &claimsRoot()
{
    static ClaimsRoot r;
    return r;
}

void BM_Document200Fields(benchmark::State &state)
{
    ClaimsRoot &r = claimsRoot();
    const std::vector<TReportField> fields = r.spread(kDocumentFields);
    r.claims.first();
    for (auto _ : state) {
        TMergeFieldResolver resolver(&r.claims);
        for (const TReportField &f : fields)
            benchmark::DoNotOptimize(resolver.resolve(f.FieldCode, f.FieldName));
    }
}
BENCHMARK(BM_Document200Fields)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

// The same 200 fields, each with a source of its own: every field opens its tables.
void BM_Document200FieldsEachOnItsOwn(benchmark::State &state)
{
    ClaimsRoot &r = claimsRoot();
    const std::vector<TReportField> fields = r.spread(kDocumentFields);
    r.claims.first();
    for (auto _ : state)
        for (const TReportField &f : fields) {
            TReportFieldSource source(&r.claims);
            benchmark::DoNotOptimize(GetReportFieldValue(f, source));
        }
}
BENCHMARK(BM_Document200FieldsEachOnItsOwn)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_Export40FieldsFor1000Claims(benchmark::State &state)
{
    ClaimsRoot &r = claimsRoot();
    const std::vector<TReportField> fields = r.spread(kExportFields);
    for (auto _ : state) {
        int claims = 0;
        for (r.claims.first(); !r.claims.eof(); r.claims.next(), ++claims) {
            TReportFieldSource source(&r.claims);
            for (const TReportField &f : fields)
                benchmark::DoNotOptimize(GetReportFieldValue(f, source));
        }
        state.counters["claims"] = claims;
    }
}
BENCHMARK(BM_Export40FieldsFor1000Claims)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
