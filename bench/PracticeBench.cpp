// The contact manager over 20,000 contacts: opening the list, a letter tab and a category
// change, a keystroke in the picker's search; and an address book of 5,000 contacts with
// every block printed to PDF. The invoice document of a claim with 20 estimates: opening it
// and one recalculation; "Maintain Schedules" over 500 schedules.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "platform/core/MessageService.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "practice/MTAddr.h"
#include "practice/MTPick1.h"
#include "practice/FeeSchedules.h"
#include "practice/MTInv.h"
#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>

#include <memory>

// Times the contact, invoice and fee schedule screens against tables filled beforehand in
// temporary folders. ContactsRoot and InvoiceRoot do the filling, and function-local statics keep
// them, so a root is built on first use and then shared by the benchmarks that ask for it. Those
// benchmarks fetch their root before the timed loop, which keeps the filling out of the figures.
// The roots also set process-wide state, CurrentUserName and FolderTable, so they have to outlive
// the forms opened over them.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kContacts = 20000;
// The printing benchmark fills a root of its own with this smaller number and leaves the 20,000
// contacts alone.
constexpr int kPrinted = 5000;

// A data root whose contact book holds `contacts` contacts of every kind, names spread
// over the alphabet.
struct ContactsRoot {
    QTemporaryDir dir;
    // As a member initializer this runs before the constructor body, so the recorder already
    // exists while the tables are being filled, and it lives as long as the root.
    std::unique_ptr<orv::ScopedMessageRecorder> messages = std::make_unique<orv::ScopedMessageRecorder>();

    explicit ContactsRoot(int contacts)
    {
        orv::bench::makeDataRoot(dir.path());
        CurrentUserName = QStringLiteral("BENCH");
        static const char *const kinds[] = {"Carrier", "AdjCompany", "Adjuster", "Agent",
                                            "Contractor", "Other", "MT Bool", "Mortgagee"};
        orv::bench::fill(dir.path(), "MTADDS.DB", contacts, [](orv::db::Table &t, int i) {
            // 7 shares no factor with 26, so the initials pass through the whole alphabet before
            // repeating: rows 0 to 4 give A, H, O, V, C. The 11 used for the company does the same
            // in another order: A, L, W, H, S.
            const QChar first(u'A' + (i * 7) % 26);
            orv::bench::set(t, "Last Name", QString(first) + QStringLiteral("smith%1").arg(i));
            orv::bench::set(t, "First Name", QStringLiteral("Pat"));
            orv::bench::set(t, "Company", QString(QChar(u'A' + (i * 11) % 26)) + QStringLiteral("cme %1").arg(i));
            orv::bench::set(t, "Branch", QStringLiteral("Branch %1").arg(i % 40));
            orv::bench::set(t, "Address 2", QStringLiteral("%1 Main Street\nSuite %2").arg(i).arg(i % 300));
            orv::bench::set(t, "City 2", QStringLiteral("Springfield"));
            orv::bench::set(t, "State 2", QStringLiteral("IL"));
            orv::bench::set(t, "Zip 2", QStringLiteral("62701"));
            // Padded to four digits, so row 42 ends in 0042; row 12345 ends in 2345, the same
            // number as row 2345.
            orv::bench::set(t, "Phone 1", QStringLiteral("(555)010-%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
            orv::bench::set(t, "Email", QStringLiteral("pat%1@example.com").arg(i));
            orv::bench::set(t, "Hourly", 60.0);
            // One kind is set per contact, in turn, which gives each of the eight 2,500 of the
            // 20,000 contacts. The modulus has to match the length of kinds, whose entries are
            // used as field names.
            orv::bench::set(t, kinds[i % 8], true);
        });
    }
};

ContactsRoot &bigRoot()
{
    static ContactsRoot root(kContacts);
    return root;
}

void BM_ContactListOpens(benchmark::State &state)
{
    bigRoot();
    for (auto _ : state) {
        TForm_mtaddr list(nullptr);
        list.show();
        // Runs the events queued by show() within the timing. The form is destroyed at the end of
        // each iteration, so that is measured too.
        QApplication::processEvents();
        benchmark::DoNotOptimize(list.List()->recordCount());
    }
}
BENCHMARK(BM_ContactListOpens)->Unit(benchmark::kMillisecond);

void BM_ContactListLetterTab(benchmark::State &state)
{
    bigRoot();
    TForm_mtaddr list(nullptr);
    list.show();
    QApplication::processEvents();
    int tab = 0;
    for (auto _ : state) {
        list.TabSet1->setCurrentIndex(tab);
        QApplication::processEvents();
        // 5 shares no factor with 27, so the index visits 0 to 26 before repeating (0, 5, 10, 15,
        // 20, 25, 3, ...) and each step lands on another tab; setting the current index again
        // would change nothing.
        tab = (tab + 5) % 27;
    }
}
BENCHMARK(BM_ContactListLetterTab)->Unit(benchmark::kMillisecond);

void BM_ContactListCategory(benchmark::State &state)
{
    bigRoot();
    TForm_mtaddr list(nullptr);
    list.show();
    // Category 0 is clicked and its events are run before the loop, so this first listing is not
    // timed.
    list.Categories[0]->click();
    QApplication::processEvents();
    for (auto _ : state) {
        list.Categories[8]->click();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ContactListCategory)->Unit(benchmark::kMillisecond);

void BM_PickerKeystroke(benchmark::State &state)
{
    bigRoot();
    std::unique_ptr<TForm_MTPick1> picker(TForm_MTPick1::CreatePicker(nullptr));
    // The first keystroke of a search, which lists the most rows.
    orv::db::Table party(bigRoot().dir.path(), QStringLiteral("MTADDS.DB"));
    party.open();
    // The timing loop sits inside the modal handler, so the work PickParty does before its dialog
    // runs is not measured. The runner has to exist before PickParty is called below.
    orv::controls::ScopedModalRunner runner([&](QDialog &) {
        int i = 0;
        for (auto _ : state) {
            // Replaces the whole text with the next letter, a to z and then a again, so the text
            // differs from the one before and the edit reports a change each time.
            picker->Edit1->setText(QString(QChar(u'a' + i++ % 26)));
            QApplication::processEvents();
        }
        return 0;
    });
    picker->PickParty(&party, -1, QString());
}
BENCHMARK(BM_PickerKeystroke)->Unit(benchmark::kMillisecond);

void BM_AddressBookToPdf(benchmark::State &state)
{
    static ContactsRoot root(kPrinted);
    TForm_mtaddr list(nullptr);
    const QString pdf = root.dir.filePath(QStringLiteral("book.pdf"));
    // Supplies the PDF path in place of a setup dialog. The file lies in the root's temporary
    // folder and is removed with it.
    list.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
    AddressBookOptions all;
    all.business = all.personal = all.other = all.phones = all.breakLetters = true;
    for (auto _ : state)
        list.PrintAddressBook(all);
}
BENCHMARK(BM_AddressBookToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// A data root with 500 fee schedules of five rows each and one claim holding 20 estimates,
// the claim current in FolderTable.
struct InvoiceRoot {
    QTemporaryDir dir;
    std::unique_ptr<orv::ScopedMessageRecorder> messages = std::make_unique<orv::ScopedMessageRecorder>();
    // Declared after dir, so the table is destroyed before the temporary folder is removed.
    // FolderTable holds only a raw pointer to it.
    std::unique_ptr<orv::db::Table> claims;

    InvoiceRoot()
    {
        orv::bench::makeDataRoot(dir.path());
        CurrentUserName = QStringLiteral("BENCH");
        orv::bench::fill(dir.path(), "MTSchIdx.db", 500, [](orv::db::Table &t, int i) {
            orv::bench::set(t, "Schedule Name", QStringLiteral("Schedule %1").arg(i, 3, 10, QLatin1Char('0')));
        });
        orv::bench::fill(dir.path(), "MTSchDat.db", 2500, [](orv::db::Table &t, int i) {
            // Five consecutive rows share an index, from 1 to 500 over the 2,500 rows. Row 7, for
            // example, gets index 2, the range "Up to 30000" and a fee of 750.
            orv::bench::set(t, "Index", i / 5 + 1);
            orv::bench::set(t, "Range", QStringLiteral("Up to %1").arg((i % 5 + 1) * 10000));
            orv::bench::set(t, "Flag", 3);
            orv::bench::set(t, "Fee", 250.0 * (i % 5 + 1));
            orv::bench::set(t, "Percent", 5.0);
        });
        const QString claimDir =
            orv::bench::makeClaim(dir.path(), {"estimate.*", "coverage.*", "mtinv.*", "mtbill.*", "localpb.*", "claims.*"},
                                  [](orv::db::Table &t) { orv::bench::set(t, "Total Hours", 12.5); });
        orv::bench::fill(claimDir, "Estimate.db", 20, [](orv::db::Table &t, int i) {
            orv::bench::set(t, "UniqueTransaction", i + 1);
            // Every fourth estimate gets type 9 and the others type 2: of rows 0 to 19, rows 3, 7,
            // 11, 15 and 19 get 9.
            orv::bench::set(t, "EstimateType", i % 4 == 3 ? 9 : 2);
            orv::bench::set(t, "OrigEstType", i % 4 == 3 ? 9 : 2);
        });
        claims = std::make_unique<orv::db::Table>(dir.path(), QStringLiteral("Claims.db"));
        claims->open();
        FolderTable = claims.get();
    }
};

InvoiceRoot &invoiceRoot()
{
    static InvoiceRoot root;
    return root;
}

void BM_InvoiceOpens(benchmark::State &state)
{
    invoiceRoot();
    for (auto _ : state) {
        TForm_MTInv form(nullptr);
        form.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.EstimatesFigure());
    }
}
BENCHMARK(BM_InvoiceOpens)->Unit(benchmark::kMillisecond);

void BM_InvoiceRecalculation(benchmark::State &state)
{
    invoiceRoot();
    TForm_MTInv form(nullptr);
    form.show();
    QApplication::processEvents();
    int hours = 1;
    for (auto _ : state) {
        // The hours run 1 to 39, then 0, then 1 again, so each recalculation has a new value to
        // work from. The timer's handler is called directly, so no timer interval enters the
        // figure.
        form.EHours->setText(QString::number(hours++ % 40));
        form.Timer1Timer();
    }
}
BENCHMARK(BM_InvoiceRecalculation)->Unit(benchmark::kMillisecond);

void BM_MaintainSchedulesOpens(benchmark::State &state)
{
    invoiceRoot();
    for (auto _ : state) {
        std::unique_ptr<TForm_MTSchIdx> form(
            TForm_MTSchIdx::CreateWithTables(nullptr, QStringLiteral("MTSchDat.db"), QStringLiteral("MTSchIdx.db")));
        form->show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MaintainSchedulesOpens)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
