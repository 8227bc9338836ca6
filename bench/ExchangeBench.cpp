// The claim data import from the running main window: a delimited file of 1,000 rows
// imported through "Import Claim Info..." into a drawer, one new claim per row with its
// folder, tables, fields and phone book.

#include "BenchDataRoot.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "appcore/OrvaneApplication.h"
#include "app/main/MainForm.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CurrentUser.h"
#include "foundation/UserPrefs.h"
#include "platform/core/MessageService.h"
#include "platform/tableexchange/TextExchange.h"
#include "reports/ReportFieldCatalogue.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTabBar>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

// Prepares a whole data root in a temporary directory, with a user, a drawer and a delimited file,
// then starts the main window on it and times the import command. The set-up comes first because
// the log-in, the drawer tab and the importer work from what it writes. One callback, handed over
// with the log-in, answers the dialogs that the import opens, so the run needs nobody at the
// keyboard. Afterwards the drawer's claims are counted, and a total that differs from the number
// of rows marks the result as an error.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// A value that is not a whole number reads as 0, which leaves just the heading line in the file.
const int kRows = qEnvironmentVariableIsSet("ORV_BENCH_ROWS") ? qEnvironmentVariableIntValue("ORV_BENCH_ROWS") : 1000;
const QString kUser = QStringLiteral("ADJUSTER");
const QString kPassword = QStringLiteral("bench-pass1");

// Searches the catalogue for the first entry of kind 1 on this column, ignoring case. A column
// without one gives an empty string, and so an empty heading in the file.
QString codeOfColumn(const char *column)
{
    for (const TCatalogueField &f : ShippedReportFields())
        if (f.kind == 1 && f.databaseField.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return f.code;
    return QString();
}

void BM_ImportThousandClaims(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).filePath(QStringLiteral("root"));
    const int userId = makeBenchDataRoot(dir.path(), root, kUser, kPassword);
    FillReportFieldCatalogue(root);
    {
        orv::db::Table boxes(root, QStringLiteral("Boxes.db"));
        boxes.open();
        boxes.append();
        boxes.fieldByName(QStringLiteral("BoxName"))->setAsString(QStringLiteral("Imports"));
        boxes.fieldByName(QStringLiteral("BoxID"))->setAsInteger(1);
        boxes.fieldByName(QStringLiteral("UserID"))->setAsInteger(userId);
        boxes.fieldByName(QStringLiteral("DataPath"))->setAsString(QStringLiteral("D1.KVD"));
        boxes.fieldByName(QStringLiteral("AutoGen"))->setAsBoolean(true);
        boxes.post();
    }
    // The folder name must match the drawer's DataPath above.
    QDir().mkpath(ResolvePath(root, QStringLiteral("KVWUSER")) + QStringLiteral("/D1.KVD"));
    QDir().mkpath(root + QStringLiteral("/ImpConf"));
    orv::exchange::SettingsFile(root + QStringLiteral("/ImpConf/BENCH.ini")).save(QStringLiteral("Bench"), {});
    const QString file = QDir(dir.path()).filePath(QStringLiteral("claims.csv"));
    {
        // The block closes the file, and so flushes it to disk, before the importer opens it.
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        // The order of these codes must match the order of the values in the rows below.
        out.write((QStringList{codeOfColumn("PolicyNumber"), codeOfColumn("Primary Ins Last Name"),
                               codeOfColumn("Primary Ins Home Phone"), codeOfColumn("DateOfLoss")}
                       .join(QLatin1Char(','))
                   + QStringLiteral("\r\n"))
                      .toUtf8());
        // Row 29 becomes P29,"Insured, 29",3135550029,03/02/2024. The day is 29 % 28 + 1 = 2, so
        // it stays within 1 to 28, and the comma in the name makes the quotes necessary.
        for (int r = 1; r <= kRows; ++r)
            out.write(QStringLiteral("P%1,\"Insured, %1\",313555%2,03/%3/2024\r\n").arg(r).arg(r % 10000, 4, 10, QLatin1Char('0')).arg(r % 28 + 1, 2, 10, QLatin1Char('0')).toUtf8());
    }

    SetProgramDir(dir.path());
    SetupAliases(QLatin1String(kAdjusterAliasKey));
    RegisterEstimatingServices();
    // The callback holds the file name by reference, so that string has to outlive the import.
    answerSplashAndLogin(kUser, kPassword, [&file](QDialog &d) {
        if (d.objectName() == QLatin1String("Form_ImpExpConf")) {
            d.findChild<QPushButton *>(QStringLiteral("ExitBtn"))->click();
            return true;
        }
        if (d.objectName() == QLatin1String("Importer2")) {
            d.findChild<QLineEdit *>(QStringLiteral("FileNameEdit"))->setText(file);
            d.findChild<QPushButton *>(QStringLiteral("RunBtn"))->click();
            return true;
        }
        return false;
    });
    orv::ScopedMessageRecorder messages;
    CurrentUserName = QStringLiteral("FIXCLAIMS");
    auto form = std::make_unique<TMainForm>();
    form->resize(1200, 800);
    form->show();
    QApplication::processEvents();
    form->TabSet1MouseDown(QPoint(1, 1));
    form->SetTabIndex(form->TabSet1, 0);
    QApplication::processEvents();

    for (auto _ : state) {
        form->Import1Click();
        // Events the import leaves in the queue are handled inside the timed step.
        QApplication::processEvents();
    }
    const int made = form->CountDrawerClaims(1);
    state.counters["claims"] = made;
    if (made != kRows) {
        std::fprintf(stderr, "%d claims made; messages: %s\n", made,
                     qPrintable(messages->texts().mid(0, 5).join(QLatin1Char('|'))));
        state.SkipWithError("not every row became a claim");
    }
    WriteUserPrefBool(QStringLiteral("UseExitWarning"), true);
    form->close();
    // The window is destroyed while the message recorder and the temporary directory still exist.
    form.reset();
}
// A single iteration, because a second import would add to the same drawer and upset the count.
BENCHMARK(BM_ImportThousandClaims)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<TOrvaneApplication>(argc, argv);
}
