// The report templates over a data root with the shipped report-field catalogue and a
// claim whose folder holds every table the merge fields read:
// - a 300-page report whose every page prints the estimate page header, with the user's
//   custom header (text, a table of merge fields) and with the reserved space, recorded
//   and written to PDF: the difference is what the custom header adds to a print; and the
//   header drawn anew on each page, for comparison;
// - the template editor opening over 500 templates: the "Open Template" dialog, a
//   template opened and shown.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/TemplateTables.h"
#include "foundation/UserPrefs.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/core/MessageService.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/Rtf.h"
#include "printing/EstimatePrint.h"
#include "reports/Form_Header.h"
#include "reports/ReportFieldCatalogue.h"
#include "reports/ReportTemplates.h"
#include "reports/TemplateForm01.h"
#include "reports/tests/MergeFieldClaim.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextTable>

// It sits outside the unnamed namespace so that code in other translation units can link to it;
// all benchmarks in this program run as the Adjuster edition.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kPages = 300;
// The editor benchmark opens grid row 200, so this has to stay above 200.
constexpr int kTemplates = 500;

// Gives the RTF bytes that serve both as the user's stored header and as the contents of each
// template. The page is set before any text goes in.
QByteArray customHeader()
{
    using orv::richtext::RichDocument;
    RichDocument doc;
    doc.setPage(CustomHeaderPage());
    QTextCursor cursor(doc.body());
    cursor.insertText(QStringLiteral("Adjusters of the Midwest, Inc.  "));
    RichDocument::insertMergeField(cursor, QStringLiteral("FileNumber"), RichDocument::placeholderText(QStringLiteral("Our File Number")));
    QTextTable *table = cursor.insertTable(2, 3);
    // Filled row by row: i = 4 lands in row 1, column 1, which is ClaimNumber. The array, the loop
    // bound and the 2 by 3 table have to change together.
    const char *fields[] = {"InsuredName", "PolicyNumber", "DateOfLoss", "FileNumber", "ClaimNumber", "Carrier"};
    for (int i = 0; i < 6; ++i) {
        QTextCursor cell = table->cellAt(i / 3, i % 3).firstCursorPosition();
        RichDocument::insertMergeField(cell, QLatin1String(fields[i]), RichDocument::placeholderText(QLatin1String(fields[i])));
    }
    return orv::richtext::WriteRtf(doc);
}

// Member order matters on destruction: claims is declared after dir, so the table object goes
// before the temporary folder that holds its file is removed.
struct TemplatesRoot {
    orv::ScopedMessageRecorder messages; // nothing may wait for a user
    QTemporaryDir dir;
    QString root;
    orv::db::Table claims;

    TemplatesRoot()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        // The claim row added below names this same folder in two parts, "KVWUSER/1" and "c1"; the
        // path and the row must agree.
        const QString folder = QDir(root).filePath(QStringLiteral("KVWUSER/1/c1"));
        QDir().mkpath(folder);
        auto &session = orv::db::Session::instance();
        session.setAlias(QLatin1String(kDataRootAlias), root);
        session.setNetDir(QDir(root).filePath(QStringLiteral("Network")));
        GetAliasDir(QStringLiteral("none")); // forget the cached alias folder

        // The tables must exist before the catalogue is filled and before the appends below open
        // them.
        for (const char *table : {"CLAIMS.DB", "RPTFIELD.DB", "RFGROUPS.DB", "RPTTMPGR.DB", "RPTTMPL2.DB", "HEADER.DB"})
            orv::test::makeMergeFieldTable(root, table, SchemaGroup::Root);
        FillReportFieldCatalogue(root);
        // The help topics that the screens look up.
        const QString help = QDir(root).filePath(QStringLiteral("Help"));
        QDir().mkpath(help);
        orv::db::createTable(help, QStringLiteral("kvwhelp.db"),
                             templateLayout(*findTemplateTable(TemplatePlace::Help, QStringLiteral("kvwhelp.db"))));
        orv::test::makeMergeFieldClaimFolder(folder, QDate::currentDate());
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("CLAIMS.DB"));
        claims.open();
        orv::test::appendMergeFieldClaimRow(claims, 1, QStringLiteral("KVWUSER/1"), QStringLiteral("c1"));
        // The cursor has to stand on the claim's row before FolderTable hands the table to other
        // code.
        claims.first();
        // A borrowed pointer: claims belongs to the static fixture, so it stays valid until the
        // program ends.
        FolderTable = &claims;

        // Matches the UserID of the header row added next, which makes that header the current
        // user's.
        CurrentUserID = 1;
        orv::db::Table headers(root, QStringLiteral("HEADER.DB"));
        headers.open();
        headers.append();
        headers.fieldByName(QStringLiteral("UserID"))->setAsInteger(1);
        headers.fieldByName(QStringLiteral("Contents"))->setAsBytes(customHeader());
        headers.post();

        orv::db::Table groups(root, QStringLiteral("RPTTMPGR.DB"));
        groups.open();
        // The templates below use group indexes 1 and 2, one for each group added here.
        for (const char *name : {"Ungrouped Templates", "User Templates"}) {
            groups.append();
            groups.fieldByName(QStringLiteral("Group Name"))->setAsString(QLatin1String(name));
            groups.post();
        }
        orv::db::Table templates(root, QStringLiteral("RPTTMPL2.DB"));
        // Exclusive use is requested before the table opens, and the 500 posts then go into one
        // batch instead of being written one by one.
        templates.setExclusive(true);
        templates.open();
        templates.beginBatch();
        const QByteArray contents = customHeader();
        // Templates alternate between the groups: i = 0 goes to group 1, i = 1 to group 2, so each
        // gets 250. The zero-padded number keeps text order equal to numeric order, "Template
        // 0009" before "Template 0010".
        for (int i = 0; i < kTemplates; ++i) {
            templates.append();
            templates.fieldByName(QStringLiteral("TemplateGroupIndex"))->setAsInteger(1 + i % 2);
            templates.fieldByName(QStringLiteral("TemplateName"))->setAsString(QStringLiteral("Template %1").arg(i, 4, 10, QLatin1Char('0')));
            templates.fieldByName(QStringLiteral("Contents"))->setAsBytes(contents);
            templates.post();
        }
        templates.commitBatch();
        RegisterCustomHeader();
    }
};

// Built on the first call and shared by the benchmarks here. They call it ahead of their timed
// loops, so the setup never counts in a result.
TemplatesRoot &templatesRoot()
{
    static TemplatesRoot r;
    return r;
}

// 300 pages of 40 lines, each page starting with the estimate page header.
void printReport(benchmark::State &state, const QString &choice, bool cached)
{
    TemplatesRoot &r = templatesRoot();
    WriteUserPrefString(QStringLiteral("Header-Choice"), choice);
    // The printer is a shared setting. The uncached run replaces it, so it is put back at the end;
    // otherwise later benchmarks would go on drawing the header anew for each page.
    const auto saved = CustomPageHeaderPrinter();
    if (!cached)
        CustomPageHeaderPrinter() = [](orv::report::ReportCanvas &report) { return TForm_Header(nullptr, true).PrintOnReport(report); };
    const QString pdf = QDir(r.dir.path()).filePath(QStringLiteral("Estimate.pdf"));
    for (auto _ : state) {
        // A new canvas for each iteration, so that the page store starts empty and the page count
        // is that of one print.
        orv::report::ReportCanvas report;
        report.setPageSize(QSizeF(8.5, 11));
        report.onPrintHeader = [](orv::report::ReportCanvas &canvas) {
            canvas.setMargins(0.5, 0.5, 0.5, 0.5);
            PrintEstimatePageHeader(canvas);
        };
        report.onPrint = [](orv::report::ReportCanvas &canvas) {
            for (int page = 0; page < kPages; ++page) {
                // The first page needs no break: 300 pages take 299 calls.
                if (page)
                    canvas.newPage();
                for (int line = 0; line < 40; ++line) {
                    canvas.print(QStringLiteral("Line item %1 of page %2: remove and replace drywall").arg(line).arg(page + 1));
                    canvas.newLine();
                }
            }
        };
        // Drops messages left from the fixture's setup or an earlier run, so that the check after
        // the print sees only what this print reported.
        r.messages->clear();
        report.execute();
        orv::report::writePdf(report.pageStore(), pdf);
        if (!r.messages->texts().isEmpty())
            state.SkipWithError(r.messages->texts().first().toStdString().c_str());
        // Taken from the page store and not from kPages, so lines that spill onto extra pages
        // would show up in the counter.
        state.counters["pages"] = double(report.pageStore().pages.size());
    }
    CustomPageHeaderPrinter() = saved;
}

void BM_Estimate300PagesReservedHeader(benchmark::State &state) { printReport(state, QStringLiteral("0"), true); }
// Each repetition makes one full print, and only the aggregates over the five are reported.
BENCHMARK(BM_Estimate300PagesReservedHeader)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Estimate300PagesCustomHeader(benchmark::State &state) { printReport(state, QStringLiteral("1"), true); }
BENCHMARK(BM_Estimate300PagesCustomHeader)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// The header made anew on every page (screen created, merged, drawn).
void BM_Estimate300PagesCustomHeaderEachPage(benchmark::State &state) { printReport(state, QStringLiteral("1"), false); }
BENCHMARK(BM_Estimate300PagesCustomHeaderEachPage)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// The template editor from its creation until the chosen template is shown.
void BM_TemplateEditorOpens500Templates(benchmark::State &state)
{
    TemplatesRoot &r = templatesRoot();
    // Stands in for the user while the editor opens. Any dialog other than the template chooser is
    // rejected at once, so none can block the run; the chooser gets a row selected and its open
    // handler called, and returns the result that handler set.
    const auto saved = orv::controls::SetModalRunner([](QDialog &d) {
        auto *open = dynamic_cast<TOpenTemplateDlg *>(&d);
        if (!open)
            return int(QDialog::Rejected);
        // Rows count from 0, so this is the 201st template in the grid.
        open->TemplateGrid->setCurrentIndex(open->TemplateGrid->model()->index(200, 0));
        open->OpenBtnClick();
        return d.result();
    });
    r.messages->clear();
    for (auto _ : state) {
        TTemplateForm01 editor(nullptr);
        editor.show();
        QApplication::processEvents();
        // An editor without a template or with a recorded message would give a meaninglessly short
        // time, so it is reported as an error.
        if (!editor.hasTemplate() || !r.messages->texts().isEmpty())
            state.SkipWithError("no template opened");
        // Closing the editor is kept out of the measured time.
        state.PauseTiming();
        editor.close();
        state.ResumeTiming();
    }
    // The runner is shared by the whole program, so the earlier one is put back.
    orv::controls::SetModalRunner(saved);
}
BENCHMARK(BM_TemplateEditorOpens500Templates)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
