// The form document view and the forms wizard on a form of 300 answers: opening the view
// (a fill that changes nothing, the field list of 300 rows, the render), an edit through
// "Edit Field Data" with the deferred refresh, a filter change; opening the forms wizard
// (the button bar built from pages made without loading) and a change of page (save,
// free, make, load).

#include "QtBenchMain.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/Edition.h"
#include "forms/Formedt1.h"
#include "forms/Formfrm1.h"
#include "forms/FormLibrary.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "wizards/FormWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/PILRWiz.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// Times the document view and the wizard on one shared form, number 900, in a temporary data root.
// The first call of claim() builds that root and registers the form services. The constructor
// creates the tables, adds the claim, points the global FolderTable at it and then writes the
// form, in that order because the later steps use the earlier ones. The view is given the form's
// number and folder directly, while the wizard is created from a form name, with the number set in
// FormWizardTransaction. main's clean-up step deletes the shared data.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using orv::db::Table;

// The number ties the form together: it is the UniqueTransaction of the form's row and the Index
// of its items.
constexpr int kForm = 900;
// The layout in makeForm has room for exactly this many: three columns of 100 rows.
constexpr int kAnswers = 300;

// A data root with one claim holding the loss register form of 300 answers: the answer
// names of the wizard's pages and more of the claim's own, three columns of rows.
struct OneClaim {
    // Members are destroyed in reverse order, so with the directory declared first, the claims
    // table is gone before its files are removed.
    QTemporaryDir dir;
    std::unique_ptr<Table> claims;
    orv::ScopedMessageRecorder messages;
    QString folder;

    OneClaim()
    {
        const QString root = dir.path();
        orv::db::Session::instance().setAlias(kDataRootAlias, root);
        CurrentUserName = QStringLiteral("BENCH");
        // This local table serves to create the file; the member opened below is the one that
        // stays open.
        Table claimList(root, QStringLiteral("CLAIMS.DB"));
        MakeRootTable(claimList, true);
        QDir(root).mkpath(QStringLiteral("Help"));
        orv::db::createTable(root + QStringLiteral("/Help"), QStringLiteral("kvwhelp.db"),
                             templateLayout(*findTemplateTable(TemplatePlace::Help, QStringLiteral("kvwhelp.db"))));
        folder = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD/C0.KVW"));
        QDir().mkpath(folder);
        // makeForm opens FORM.DB and FORMITEM.DB from this list, so they have to exist before it
        // runs.
        for (const char *name : {"FORM.DB", "FORMITEM.DB", "FORMEDIT.DB", "LOCALPB.DB", "Estimate.db", "Coverage.db",
                                 "INIDATA.DB", "Autoincs.db"}) {
            Table t(folder, QLatin1String(name));
            MakeClaimTable(t, true);
        }
        claims = std::make_unique<Table>(root, QStringLiteral("CLAIMS.DB"));
        claims->open();
        claims->append();
        claims->fieldByName(QStringLiteral("ClaimId"))->setValue(1);
        claims->fieldByName(QStringLiteral("ClaimNumber"))->setValue(QStringLiteral("BENCH-1"));
        // Claimdir and ClaimSubdir joined must give the path of the folder made above, relative to
        // the root.
        claims->fieldByName(QStringLiteral("Claimdir"))->setValue(QStringLiteral("KVWUSER/1.KVD"));
        claims->fieldByName(QStringLiteral("ClaimSubdir"))->setValue(QStringLiteral("C0.KVW"));
        claims->fieldByName(QStringLiteral("Primary Ins First Name"))->setValue(QStringLiteral("Ann"));
        claims->fieldByName(QStringLiteral("Primary Ins Last Name"))->setValue(QStringLiteral("Lee"));
        claims->post();
        // The global borrows the table; ownership stays with the member.
        FolderTable = claims.get();
        claims->first();
        makeForm();
        FormWizardTransaction = kForm;
    }
    // The body runs before the members are destroyed, so the global is cleared while the table
    // still exists.
    ~OneClaim() { FolderTable = nullptr; }

    // Writes the form's row and its item tree: a page, a block on the page, and the 300 answers in
    // the block.
    void makeForm() const
    {
        Table forms(folder, QStringLiteral("FORM.DB"));
        forms.open();
        forms.append();
        forms.fieldByName(QStringLiteral("UniqueTransaction"))->setValue(kForm);
        forms.fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("P.I.L.R."));
        forms.fieldByName(QStringLiteral("HasWizard"))->setValue(true);
        forms.post();
        QStringList names;
        // The names of the wizard's controls come first, so that its pages find their answers in
        // the form.
        for (const TReportPageTable *page : {&PILRPage1Table(), &PILRPage2Table(), &PILRPage3Table()})
            for (const TAnswerControl &c : page->controls)
                names << c.names;
        const QStringList claimNames = {QStringLiteral("CLAIM NUMBER"), QStringLiteral("INSURED NAME"),
                                        QStringLiteral("POLICY NUMBER"), QStringLiteral("DATE OF LOSS")};
        // Tops the list up to 300 with the four claim names in rotation. If the pages alone gave
        // more than 300, nothing would be added and the item loop would use the first 300.
        for (int i = 0; names.size() < kAnswers; ++i)
            names << claimNames[i % claimNames.size()];
        Table items(folder, QStringLiteral("FORMITEM.DB"));
        items.open();
        items.beginBatch();
        // Leaves the new row unposted, so the caller can set more fields on it and must then post
        // it.
        const auto add = [&items](int index, int parent, int type, double x1, double x2, double y1, double y2) {
            items.append();
            items.fieldByName(QStringLiteral("Index"))->setValue(kForm);
            items.fieldByName(QStringLiteral("ItemIndex"))->setValue(index);
            items.fieldByName(QStringLiteral("ParentIndex"))->setValue(parent);
            items.fieldByName(QStringLiteral("ItemType"))->setValue(type);
            items.fieldByName(QStringLiteral("X1"))->setValue(x1);
            items.fieldByName(QStringLiteral("X2"))->setValue(x2);
            items.fieldByName(QStringLiteral("Y1"))->setValue(y1);
            items.fieldByName(QStringLiteral("Y2"))->setValue(y2);
            items.fieldByName(QStringLiteral("Font"))->setValue(QStringLiteral("Arial"));
            items.fieldByName(QStringLiteral("FontSize"))->setValue(6);
        };
        // The page is item 1, without a parent, and measures 8.5 by 11. The block is item 2 on it,
        // 7.5 wide and 10 high.
        add(1, 0, 0, 0, 8.5, 0, 11);
        items.post();
        add(2, 1, 1, 0.5, 8, 0.5, 10.5);
        items.post();
        for (int i = 0; i < kAnswers; ++i) {
            // The division is between whole numbers and picks the column, the remainder picks the
            // row. Answer 137 gets x = 1 * 2.5 = 2.5 and y = 37 * 0.1 = 3.7. The last column ends
            // at 7.4 and the last row at 9.99, just inside the block's size.
            const double x = (i / 100) * 2.5, y = (i % 100) * 0.1;
            // Answers are numbered from 10, clear of the page and the block, and have the block as
            // parent.
            add(10 + i, 2, 5, x, x + 2.4, y, y + 0.09);
            items.fieldByName(QStringLiteral("Prompt"))->setValue(QStringLiteral("GET('%1')").arg(names[i]));
            items.fieldByName(QStringLiteral("Text"))->setValue(QStringLiteral("answer %1\\").arg(i));
            items.post();
        }
        items.commitBatch();
    }
};

OneClaim *g_claim = nullptr;

// The services are registered once, together with the data, however many benchmarks ask for the
// claim.
OneClaim &claim()
{
    if (!g_claim) {
        g_claim = new OneClaim;
        RegisterFillInFormServices();
        RegisterFormWizards();
    }
    return *g_claim;
}

// Returns the view after its pending events have been handled, so work queued by showing it counts
// as part of opening. The caller owns the view.
std::unique_ptr<TFormForm01> openView(const OneClaim &c)
{
    std::unique_ptr<TFormForm01> view(
        TFormForm01::CreateForForm(nullptr, nullptr, QStringLiteral("form.db"), kForm, c.folder));
    view->resize(1000, 800);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

void BM_OpenView(benchmark::State &state)
{
    OneClaim &c = claim();
    openView(c); // the first fill writes what the claim supplies
    for (auto _ : state) {
        auto view = openView(c);
        benchmark::DoNotOptimize(view->FieldRows().size());
        // Destroying the view is left out of the measured time.
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenView)->Unit(benchmark::kMillisecond);

void BM_EditWithDeferredRefresh(benchmark::State &state)
{
    OneClaim &c = claim();
    auto view = openView(c);
    int n = 0;
    QTimer answer;
    // A timer of zero interval fires whenever the event loop is otherwise idle, including the loop
    // a modal dialog runs. That lets it answer the edit dialog while the mouse press that opened
    // it is still being handled. When no such dialog is active, the cast gives null and nothing
    // happens.
    QObject::connect(&answer, &QTimer::timeout, [&n] {
        if (auto *dlg = qobject_cast<TFormFieldEditDlg *>(QApplication::activeModalWidget())) {
            // The counter makes each text different from the last, so every edit is a real change.
            dlg->DBMemo1->setPlainText(QStringLiteral("edited %1").arg(++n));
            dlg->OKBtn->click();
        }
    });
    answer.start(0);
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers the press directly and returns once the row has dealt with it. Row
        // 150 lies in the middle of the 300.
        QCoreApplication::sendEvent(view->FieldRows().at(150), &press);
        // Waits until the view's timer has stopped, which brings the deferred refresh into the
        // measured time.
        while (view->Timer1->isActive())
            QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_EditWithDeferredRefresh)->Unit(benchmark::kMillisecond);

void BM_FilterChange(benchmark::State &state)
{
    OneClaim &c = claim();
    auto view = openView(c);
    // A click flips the check box, so the iterations alternate between setting the filter and
    // lifting it, and the result is an average of both.
    for (auto _ : state)
        view->CompletedFieldsCheck->click();
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond);

void BM_OpenWizard(benchmark::State &state)
{
    claim();
    for (auto _ : state) {
        std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, QStringLiteral("P.I.L.R.")));
        wizard->show();
        QCoreApplication::processEvents();
        // Opening alone is measured; closing and destroying the wizard happen with the clock
        // stopped.
        state.PauseTiming();
        wizard->close();
        wizard.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWizard)->Unit(benchmark::kMillisecond);

void BM_WizardPageChange(benchmark::State &state)
{
    claim();
    std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, QStringLiteral("P.I.L.R.")));
    wizard->show();
    QCoreApplication::processEvents();
    int page = 0;
    for (auto _ : state) {
        // Goes round the three pages as 1, 2, 0, 1 and so on, so consecutive steps always ask for
        // a different page.
        page = (page + 1) % 3;
        // No events are processed here, so the time covers what GoToPage does before it returns.
        wizard->GoToPage(page);
    }
    wizard->close();
}
BENCHMARK(BM_WizardPageChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Runs the destructor of the shared data, if a benchmark made it, which also clears
    // FolderTable.
    return runQtBenchmarks<QApplication>(argc, argv, [] {
        delete g_claim;
        g_claim = nullptr;
    });
}
