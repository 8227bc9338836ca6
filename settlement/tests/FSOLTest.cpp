/*
 * Drives the statement of loss form through its widgets and checks what it shows, what it stores
 * and what it prints. A test that needs estimates fills the tables first and builds the form
 * afterwards, since the first tab is already filled when the constructor returns. Selecting a tab
 * switches one shared set of widgets to another row kind: tabs 0 to 3 work on kinds 2, 8, 9 and
 * 10, and tab 4 on the recap, kind 100. Typing or a copy button changes the stored row, which
 * solRow reads back.
 */
#include "settlement/FSOL.h"

#include "claims/LossInf.h"
#include "controls/ModalRunner.h"
#include "settlement/SOLPrint.h"

#include "estimate/tests/EstimateTestTables.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProductHooks.h"
#include "platform/dataui/FieldLink.h"
#include "platform/report/ReportExport.h"
#include "settlement/SOLLayout.h"
#include "settlement/tests/SOLFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// Leaves `form` empty in SetUp, so that each test decides what the tables hold before the
// constructor reads them.
class FSOLTest : public SOLFixture {
public:
    std::unique_ptr<TFSOL> form;

    void SetUp() override
    {
        SOLFixture::SetUp();
        // The hooks are global to the program, so TearDown has to replace them with empty ones.
        SetProductHooks({nullptr, nullptr, [] { return QStringLiteral("ORVANE Adjuster"); },
                         [] { return QStringLiteral("2.6"); }});
    }
    void TearDown() override
    {
        // The form goes first, while the hooks and the fixture it was built on are still in place.
        form.reset();
        SetProductHooks({});
        SOLFixture::TearDown();
    }

    template <typename T = QWidget>
    T *w(const char *name) const
    {
        // A wrong name or widget type gives null. The expectation reports the name but doesn't
        // stop the test, and the helpers below dereference the result at once, so they need names
        // that exist.
        T *found = form->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char *name) const { return w<QLabel>(name)->text(); }
    // Asks for isHidden rather than isVisible, because a child of a window that is not on screen
    // is never visible, even when nothing has hidden it.
    bool shown(const char *name) const { return !w(name)->isHidden(); }
    void click(const char *name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }
    void tab(int index) { form->TS1->setCurrentIndex(index); }

    // Types into an edit and leaves it.
    void type(const char *name, const QString &value)
    {
        auto *edit = w<QLineEdit>(name);
        edit->setText(value);
        // setText doesn't emit textEdited, so the signal is sent by hand to make the change count
        // as the user's. updateRecord and exited below then stand for leaving the edit.
        Q_EMIT edit->textEdited(value);
        auto *link = edit->findChild<orv::dataui::FieldLink *>();
        ASSERT_NE(link, nullptr);
        link->updateRecord();
        Q_EMIT link->exited();
    }

    void addEstimate(int id, int type, int coverageKey, orv::test::FieldValues more = {})
    {
        estimates->append();
        orv::test::setFields(*estimates, {{"UniqueTransaction", id}, {"EstimateType", type},
                                          {"Coverage", coverageKey}, {"ApplyCoverage", true},
                                          {"UseOnForms", true}});
        // Set after the defaults, so a field named in `more` wins over the value given above.
        orv::test::setFields(*estimates, more);
        estimates->post();
    }

    // A building estimate with replacement cost on an 80 % coinsurance of a small valuation.
    void buildingEstimate()
    {
        openEstimates();
        const int key = addCoverage(QStringLiteral("Coverage A"), QStringLiteral("Dwelling"), 100000, 500);
        // The figures agree with each other: 10,000 less 1,000 recoverable and 500 nonrecoverable
        // depreciation is the ACV of 8,500, and the valuation's 120,000 less 20,000 is 100,000.
        addEstimate(1001, 2, key,
                    {{"RCV", 10000.0}, {"Recoverable", 1000.0}, {"Nonrecoverable", 500.0}, {"ACV", 8500.0},
                     {"VRCV", 120000.0}, {"VDEP", 20000.0}, {"VACV", 100000.0}, {"RemovalProtection", 40.0},
                     {"RccApplies", true}, {"Coinsurance", 80.0}});
        const int ale = addCoverage(QStringLiteral("Coverage D"), QStringLiteral("Loss of Use"), 0, 0);
        addEstimate(1002, 10, ale, {{"RCV", 2500.0}, {"ACV", 2500.0}, {"payment", 600.0}});
        estimates->close();
    }
};

TEST_F(FSOLTest, WithoutEstimatesEveryTabOffersNothingAndRowsAreFilledByHand)
{
    form = std::make_unique<TFSOL>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Statement of Loss Generator"));
    EXPECT_TRUE(form->NoEstimates());
    const QStringList captions{"  Building  ", "  A. P. S.   ", "  Contents  ", "  A. L. E.   ", "  Recap   "};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form->TS1->tabText(i), captions[i]);
    // Stops before tab 4, whose heading is the recap's own.
    for (int t = 0; t < 4; ++t) {
        tab(t);
        EXPECT_EQ(text("HeadingLabel"), QStringLiteral("No Coverage Defined For This Estimate")) << t;
        EXPECT_EQ(text("EstCoverageAmount"), QStringLiteral("$0.00"));
        EXPECT_EQ(text("EstReplacement"), QStringLiteral("Not Applicable"));
    }
    // Opening a kind made its row.
    for (int kind : {2, 8, 9, 10, 100})
        EXPECT_EQ(solRow(kind).Kind, kind) << kind;

    tab(0);
    type("DBCoverageAmount", QStringLiteral("1000"));
    type("DBRcv", QStringLiteral("1500"));
    const TSOLRow row = solRow(2);
    EXPECT_DOUBLE_EQ(row.CoverageAmount, 1000);
    // With no deductible entered, the 1,500 loss is cut to the 1,000 coverage, and the remaining
    // 500 becomes the excess.
    EXPECT_DOUBLE_EQ(row.Payable, 1000);
    EXPECT_DOUBLE_EQ(row.Excess, 500);
    EXPECT_DOUBLE_EQ(solRow(100).Rcv, 1500); // the recap follows
    EXPECT_EQ(text("DBExcess"), QStringLiteral("$500.00"));
}

TEST_F(FSOLTest, TheTabsLayouts)
{
    form = std::make_unique<TFSOL>();
    // The A.L.E. tab has no replacement, valuation, depreciation or salvage fields, so their
    // captions, edits and copy buttons must all be hidden, while the advance fields appear.
    tab(3);
    for (const char *hidden : {"CapReplacement", "DBReplacement", "SpeedButton5", "CapVrcv", "EstVdep", "DBVacv",
                               "CapDep", "DBRec", "DBNon", "CapAcv", "DBSalvage", "SpeedButton1", "DBRemprot"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    for (const char *visible : {"UnlimitedLabel", "SpeedButton2", "EstAdvance1", "DBAdvanceD1", "OnLabel2"})
        EXPECT_TRUE(shown(visible)) << visible;
    EXPECT_EQ(text("CapRcv"), QStringLiteral("ALE Total:"));
    EXPECT_TRUE(form->SpeedButton14->isEnabled());
    EXPECT_TRUE(form->SpeedButton16->isEnabled());

    // The recap offers no typing or copying: its edits are hidden, the copy buttons disabled, and
    // the advance captions become totals.
    tab(4);
    EXPECT_EQ(text("HeadingLabel"), QStringLiteral("Statement Of Loss Recap"));
    EXPECT_FALSE(form->SpeedButton11->isEnabled());
    EXPECT_FALSE(form->SpeedButton14->isEnabled());
    EXPECT_FALSE(form->SpeedButton16->isEnabled());
    EXPECT_EQ(form->SpeedButton15->text(), QStringLiteral("Recap"));
    EXPECT_EQ(form->SpeedButton15->toolTip(), QStringLiteral("Enter Notes For Recap"));
    EXPECT_EQ(text("CapAdvance1"), QStringLiteral("Total Advances:"));
    EXPECT_EQ(text("CapAdvance2"), QStringLiteral("Total Adjustments:"));
    for (const char *hidden : {"DBCoverageAmount", "SpeedButton3", "DBPayableNow", "DBAdvanceD1", "OnLabel1"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_TRUE(shown("EstPayableNow"));
    EXPECT_FALSE(shown("CapRec")); // no row holds "YES"

    // Returning to the first tab proves that a switch undoes what other tabs changed: the A.L.E.
    // tab had altered this caption, and the recap the button text.
    tab(0);
    EXPECT_EQ(text("CapRcv"), QStringLiteral("Estimate RCV:"));
    EXPECT_EQ(form->SpeedButton15->text(), QStringLiteral("Estimate"));
    EXPECT_FALSE(shown("UnlimitedLabel"));
    EXPECT_FALSE(shown("SpeedButton2"));
    EXPECT_FALSE(shown("DBRec")); // "Not Applicable" offered: no split
}

TEST_F(FSOLTest, CopyButtonsAndCopyAllStoreTheShownFigures)
{
    buildingEstimate();
    form = std::make_unique<TFSOL>();
    EXPECT_EQ(text("HeadingLabel"), QStringLiteral("Coverage A - Dwelling"));
    EXPECT_EQ(text("EstReplacement"), QStringLiteral("YES"));
    EXPECT_EQ(text("EstRcv"), QStringLiteral("$10,000.00"));
    // One depreciation figure is offered, the sum of both parts: 1,000 + 500.
    EXPECT_EQ(text("EstDep"), QStringLiteral("$1,500.00"));
    EXPECT_TRUE(shown("DBRec"));
    EXPECT_TRUE(shown("SpeedButton10"));
    EXPECT_FALSE(shown("EstRec")); // the estimate's split is copied, not shown

    // A single copy button stores its own figure at once, without the edit being left.
    click("SpeedButton3");
    EXPECT_DOUBLE_EQ(solRow(2).CoverageAmount, 100000);
    // This button stores the split as well as the total, so Rec, Non and Dep stay consistent.
    click("SpeedButton10");
    EXPECT_DOUBLE_EQ(solRow(2).Rec, 1000);
    EXPECT_DOUBLE_EQ(solRow(2).Non, 500);
    EXPECT_DOUBLE_EQ(solRow(2).Dep, 1500);

    // Copies the whole tab in one go, including the figures that have not been copied singly, such
    // as the deductible and the valuation.
    click("SpeedButton16");
    const TSOLRow row = solRow(2);
    EXPECT_DOUBLE_EQ(row.CoverageDeductible, 500);
    EXPECT_EQ(row.Replacement, QStringLiteral("YES"));
    EXPECT_DOUBLE_EQ(row.Vrcv, 120000);
    EXPECT_DOUBLE_EQ(row.Vdep, 20000);
    EXPECT_DOUBLE_EQ(row.Vacv, 100000);
    EXPECT_DOUBLE_EQ(row.Rcv, 10000);
    EXPECT_DOUBLE_EQ(row.Remprot, 40);
    // 10,000 less 1,500 depreciation is 8,500, less the 500 deductible is 8,000, plus 40 removal
    // protection is 8,040.
    EXPECT_DOUBLE_EQ(row.Payable, 8040);
    // One row holding "YES" is enough for the recap to say so, which is also what brings up its
    // depreciation split below.
    EXPECT_EQ(solRow(100).Replacement, QStringLiteral("YES"));
    tab(4);
    EXPECT_TRUE(shown("CapRec"));
    EXPECT_EQ(text("EstRec"), QStringLiteral("$1,000.00"));
    EXPECT_EQ(text("EstReplacement"), QStringLiteral("YES"));

    // The A.L.E. payments go into the first advance.
    tab(3);
    EXPECT_EQ(text("EstAdvance1"), QStringLiteral("$600.00"));
    click("SpeedButton2");
    click("SpeedButton9");
    const TSOLRow ale = solRow(10);
    EXPECT_DOUBLE_EQ(ale.Advance1, 600);
    EXPECT_DOUBLE_EQ(ale.Rcv, 2500);
    // 2,500 less the 600 already advanced leaves 1,900. The coverage was added with a limit of 0,
    // which here does not cap the amount.
    EXPECT_DOUBLE_EQ(ale.PayableNow, 1900);
}

TEST_F(FSOLTest, TypedReplacementWaitsForTheNextRecalculation)
{
    form = std::make_unique<TFSOL>();
    // Leaving this edit alone stores nothing; the text reaches the row together with the next
    // amount, whose entry triggers the recalculation.
    type("DBReplacement", QStringLiteral("Partial"));
    EXPECT_TRUE(solRow(2).Replacement.isEmpty());
    type("DBCoverageAmount", QStringLiteral("10"));
    EXPECT_EQ(solRow(2).Replacement, QStringLiteral("Partial"));
}

TEST_F(FSOLTest, PrintAsksAboutOverridesAndPrintsThePreview)
{
    form = std::make_unique<TFSOL>();
    // Nothing is offered without estimates, so a typed amount counts as an override and makes
    // printing ask first.
    type("DBCoverageAmount", QStringLiteral("1000"));
    std::shared_ptr<const orv::report::PageStore> preview;
    int runs = 0;
    // Stands in for the setup dialog: it counts the runs, chooses the preview and returns true to
    // go on, so no window waits for a user.
    form->DBReportSystem1->setupDialog = [&runs](TDBReportSystem &s) {
        ++runs;
        s.OutputDest = TReportDest::Preview;
        return true;
    };
    form->DBReportSystem1->showPreview = [&preview](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> p) {
        preview = std::move(p);
    };
    // Earlier messages are dropped so that the question is the one at index 0.
    rec->clear();
    rec->pushAnswer(orv::mrNo);
    click("SpeedButton17");
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_EQ(rec->texts()[0], QStringLiteral("The Statement Of Loss values have been overriden on the Building tab. "
                                              "Print anyway?"));
    // Answering no ends the print before the setup dialog is reached.
    EXPECT_EQ(runs, 0);

    rec->pushAnswer(orv::mrYes);
    click("SpeedButton17");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(form->DBReportSystem1->DefaultName, QStringLiteral("F-1 - SOL"));
    ASSERT_TRUE(preview);
    const QString text = orv::report::pagesAsText(*preview);
    EXPECT_TRUE(text.contains(QStringLiteral("STATEMENT OF LOSS")));
    EXPECT_TRUE(text.contains(QStringLiteral("$1,000.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Recap of Coverages")));
    // The view is back on its tab.
    EXPECT_TRUE(form->SOLTbl->filtered());
    // The report needs rows of several kinds, so the filter and the current row must be restored
    // afterwards, with the typed amount intact.
    EXPECT_EQ(solRow(2).CoverageAmount, 1000);
}

TEST_F(FSOLTest, ClosingPostsAndClosesTheTables)
{
    buildingEstimate();
    form = std::make_unique<TFSOL>();
    EXPECT_TRUE(EstimateTable->active());
    // The button closes the form, but `form` still owns the object, so its tables can be examined
    // afterwards.
    click("ExitBtn");
    EXPECT_FALSE(form->SOLTbl->active());
    EXPECT_FALSE(form->CoverageTable->active());
    EXPECT_FALSE(EstimateTable->active());
}

// The loss information page's "SOL" opens the generator modally; the print manager's
// type 14 is the statement.
TEST_F(FSOLTest, TheLossInformationPageAndThePrintManagerReachTheStatement)
{
    RegisterStatementOfLoss();
    QString shown;
    // Replaces the modal loop, which would otherwise block the test; it notes which dialog was
    // about to open and accepts it.
    const auto previous = orv::controls::SetModalRunner([&shown](QDialog &d) {
        shown = d.objectName() + QLatin1Char(' ') + d.windowTitle();
        d.accept();
        return d.result();
    });
    QLabel bar;
    {
        std::unique_ptr<TForm_LossInf> page(TForm_LossInf::CreateInPanel(nullptr, &bar, QStringLiteral("F-1"), claimDir));
        page->findChild<QPushButton *>(QStringLiteral("SOLBtn"))->click();
        page->FormClose();
    }
    EXPECT_EQ(shown, QStringLiteral("FSOL Statement of Loss Generator"));
    // The row exists although the dialog was accepted at once, so building the form was enough to
    // make it.
    EXPECT_EQ(solRow(2).Kind, 2);
    TSourceIdent ident{ptStatementOfLoss, -1};
    std::unique_ptr<TForm_ORVPrint> item = CreatePrintItem(&ident);
    EXPECT_NE(dynamic_cast<TForm_SOLPrint *>(item.get()), nullptr);
    // The runner, the services and the print class are global and would outlast this test, so they
    // are put back here.
    orv::controls::SetModalRunner(previous);
    SetLossInformationServices({});
    UnregisterPrintItemClass(ptStatementOfLoss);
}

} // namespace
