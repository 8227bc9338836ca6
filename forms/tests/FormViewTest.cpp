/*
 * Drives the form view on a form written into a claim's tables and checks both sides of it: the
 * answers stored in FORMITEM.DB and the coloured list of fields on screen. A test writes its form
 * first and then calls open(), because showing the view is what fills the answers. Message boxes
 * are answered by queueing results in `rec` before the click that raises them, the field editor
 * through withModal. The list follows a change only after the deferred refresh of Timer1, so tests
 * wait for that timer before they read the rows again.
 */
#include "appcore/ClaimCommandServices.h"
#include "appcore/DocumentForms.h"
#include "forms/Form02.h"
#include "forms/Formedt1.h"
#include "forms/Formfrm1.h"
#include "forms/tests/FormViewFixture.h"
#include "foundation/IniData.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr int kForm = 50;
// The character with code 1, which stands before the tree node's text while the form is locked.
const QChar kLockMark(1);

class FormViewTest : public FormViewFixture {
public:
    QTreeWidget tree;
    // Owned by `tree`, its parent.
    QTreeWidgetItem *node = nullptr;
    // Declared after `tree`, so that it is destroyed before the tree it was given.
    std::unique_ptr<TFormForm01> view;

    void SetUp() override
    {
        FormViewFixture::SetUp();
        RegisterFillInFormServices();
        node = new QTreeWidgetItem(&tree, {QStringLiteral("VIEW TEST")});
        tree.setCurrentItem(node);
    }
    void TearDown() override
    {
        // The view goes first, while the claim and the wizard runner are still there.
        view.reset();
        // The runners capture locals of the test body by reference, and those are gone by now.
        SetFormWizardRunner({});
        FormViewFixture::TearDown();
    }

    // The form: an empty answer (10), a claim answer (11, CLAIM NUMBER), an overridden
    // claim answer (12), a typed answer (13) and one that cannot be edited (14).
    void addSampleForm(bool hasWizard = false, bool locked = false)
    {
        addForm(kForm, QStringLiteral("VIEW TEST"), hasWizard, locked);
        // A lone backslash is an answer without text; the list shows it red.
        addAnswer(kForm, 10, QStringLiteral("GET('REMARKS')"), QStringLiteral("\\"));
        addAnswer(kForm, 11, QStringLiteral("GET('CLAIM NUMBER')"), QStringLiteral("\\"), {{"Required", true}});
        // Integer3 marks the override: dropping it sets the field back to 0 and lets the fill
        // replace MINE.
        addAnswer(kForm, 12, QStringLiteral("GET('CLAIM NO')"), QStringLiteral("MINE\\"),
                  {{"Integer1", 1}, {"Integer3", 1}});
        addAnswer(kForm, 13, QStringLiteral("GET('NOTE')"), QStringLiteral("typed\\"));
        // With Logical2 set the answer gets no visible row, so HIDDEN is missing from the lists
        // the tests expect.
        addAnswer(kForm, 14, QStringLiteral("GET('HIDDEN')"), QStringLiteral("h\\"), {{"Logical2", true}});
    }

    void open()
    {
        // reset destroys the old view only after the new one has been made, so a test that shows
        // the form twice empties `view` first.
        view.reset(TFormForm01::CreateForForm(nullptr, &tree, QStringLiteral("form.db"), kForm, claimDir));
        view->resize(900, 700);
        view->show();
        QCoreApplication::processEvents();
    }

    // "name:colour" of the visible rows, top down.
    QStringList visibleRows() const
    {
        QList<QFrame *> rows;
        // isVisibleTo leaves out the state of the window itself, so only rows hidden within the
        // view are dropped.
        for (QFrame *row : view->FieldRows())
            if (row->isVisibleTo(view.get()))
                rows << row;
        std::sort(rows.begin(), rows.end(), [](QFrame *a, QFrame *b) { return a->y() < b->y(); });
        QStringList out;
        int top = 0;
        for (QFrame *row : rows) {
            // A hidden row must leave no gap: with rows 20 high, hiding the second puts the third
            // at 20 instead of 40.
            EXPECT_EQ(row->y(), top) << "rows stacked without gaps";
            top += row->height();
            const QColor c = row->property("StateColour").value<QColor>();
            // Lime is what remains: a colour other than the empty and the overridden one is
            // reported as lime.
            out << row->findChild<QLabel *>()->text() + QLatin1Char(':')
                       + (c == TFormForm01::kEmptyColour       ? QStringLiteral("red")
                          : c == TFormForm01::kOverriddenColour ? QStringLiteral("yellow")
                                                                : QStringLiteral("lime"));
        }
        return out;
    }

    // Finds hidden rows too; null when no row has that label.
    QFrame *row(const QString &name) const
    {
        for (QFrame *r : view->FieldRows())
            if (r->findChild<QLabel *>()->text() == name)
                return r;
        return nullptr;
    }

    void waitForTimer1() const
    {
        // qWaitFor runs the event loop, without which the timer could not fire.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !view->Timer1->isActive(); }, orv::test::kPatientWaitMs));
    }

    int supplementLocks(bool locked) const
    {
        // Counts the rows of type 3 for the test's form whose Locked flag is `locked`; a claim
        // without the table has none.
        orv::db::Table t(claimDir, QStringLiteral("suplocks.db"));
        if (!t.exists())
            return 0;
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("LockedItem"))->asInteger() == kForm
                && t.fieldByName(QStringLiteral("LockType"))->asInteger() == 3
                && t.fieldByName(QStringLiteral("Locked"))->asBoolean() == locked)
                ++n;
        return n;
    }
};

TEST_F(FormViewTest, ShowingFillsTheFormAndListsItsFieldsByState)
{
    addSampleForm();
    open();
    // The fill keeps the override and supplies the claim number.
    EXPECT_EQ(item(kForm, 11, "Text").toString(), QStringLiteral("F-1\\\r\n"));
    // The fill ends its answers with a backslash and a line break; the override still has its bare
    // backslash, so it was not rewritten.
    EXPECT_EQ(item(kForm, 12, "Text").toString(), QStringLiteral("MINE\\"));
    EXPECT_EQ(visibleRows(), (QStringList{QStringLiteral("REMARKS:red"), QStringLiteral("CLAIM NUMBER:lime"),
                                          QStringLiteral("CLAIM NO:yellow"), QStringLiteral("NOTE:lime")}));
    // Item 11 is the one with Required set, which makes its label bold; Tag carries its ItemIndex.
    EXPECT_TRUE(row(QStringLiteral("CLAIM NUMBER"))->findChild<QLabel *>()->font().bold());
    EXPECT_EQ(row(QStringLiteral("CLAIM NUMBER"))->property("Tag").toInt(), 11);
    EXPECT_FALSE(view->Panel2->isVisibleTo(view.get()));
    EXPECT_TRUE(view->RefreshBtn->isEnabled());
    // The first rendering is already the smallest zoom.
    EXPECT_FALSE(view->ZoomOutBtn->isEnabled());
    EXPECT_GT(view->FitZoom(), 0);
    ASSERT_TRUE(view->Engine()->Pages());
    EXPECT_TRUE(orv::report::textDump(*view->Engine()->Pages()).contains(QLatin1String("\"F-1\"")));
}

TEST_F(FormViewTest, FiltersHideRowsByColour)
{
    addSampleForm();
    open();
    struct Case {
        bool empty, overridden, completed;
        QStringList rows;
    } cases[] = {
        {false, true, true, {"CLAIM NUMBER:lime", "CLAIM NO:yellow", "NOTE:lime"}},
        {true, false, true, {"REMARKS:red", "CLAIM NUMBER:lime", "NOTE:lime"}},
        {true, true, false, {"REMARKS:red", "CLAIM NO:yellow"}},
        {false, false, false, {}},
    };
    for (const Case &c : cases) {
        view->EmptyFieldsCheck->setChecked(c.empty);
        view->OverriddenFieldsCheck->setChecked(c.overridden);
        // setChecked emits no clicked signal, so the last box is set to the opposite and then
        // clicked: for completed = true it goes to false and the click turns it on. By then the
        // other two boxes have the values of the case.
        view->CompletedFieldsCheck->setChecked(!c.completed);
        view->CompletedFieldsCheck->click();
        EXPECT_EQ(visibleRows(), c.rows);
    }
}

TEST_F(FormViewTest, ARowClickEditsTheFieldAndTheListFollows)
{
    addSampleForm();
    open();
    const bool shown = withModal(
        QStringLiteral("TFormFieldEditDlg"),
        [](QWidget *w) {
            auto *dlg = static_cast<TFormFieldEditDlg *>(w);
            dlg->DBMemo1->setPlainText(QStringLiteral("X-9"));
            dlg->OKBtn->click();
        },
        [this] { QTest::mouseClick(row(QStringLiteral("CLAIM NUMBER")), Qt::LeftButton); });
    EXPECT_TRUE(shown);
    // A click while the deferred refresh is pending is ignored.
    EXPECT_TRUE(view->Timer1->isActive());
    // The action only closes the editor, so that a click taken by mistake fails the test instead
    // of hanging it.
    EXPECT_FALSE(withModal(QStringLiteral("TFormFieldEditDlg"), [](QWidget *w) { w->close(); },
                           [this] { QTest::mouseClick(row(QStringLiteral("NOTE")), Qt::LeftButton); }));
    waitForTimer1();
    // The editor was given X-9 alone; the closing backslash is added when it is stored.
    EXPECT_EQ(item(kForm, 11, "Text").toString(), QStringLiteral("X-9\\"));
    EXPECT_TRUE(visibleRows().contains(QStringLiteral("CLAIM NUMBER:yellow")));
    // The override stays through the next showing's fill.
    view.reset();
    open();
    EXPECT_EQ(item(kForm, 11, "Text").toString(), QStringLiteral("X-9\\"));
}

TEST_F(FormViewTest, ZoomStaysBetweenTheFirstRenderingAndTwoHundred)
{
    addSampleForm();
    open();
    view->Engine()->SetZoom(180);
    // A step multiplies by 1.2, as the last zoom below shows, so 180 would become 216 and is held
    // at 200.
    view->ZoomInClick();
    EXPECT_DOUBLE_EQ(view->Engine()->GetZoom(), 200);
    EXPECT_FALSE(view->ZoomInBtn->isEnabled());
    // Starting a tenth above the smallest zoom, the step out must end on it exactly, not below.
    view->Engine()->SetZoom(view->FitZoom() * 1.1);
    view->ZoomOutClick();
    EXPECT_DOUBLE_EQ(view->Engine()->GetZoom(), view->FitZoom());
    EXPECT_FALSE(view->ZoomOutBtn->isEnabled());
    view->ZoomInClick();
    EXPECT_NEAR(view->Engine()->GetZoom(), view->FitZoom() * 1.2, 0.01);
    EXPECT_TRUE(view->ZoomOutBtn->isEnabled());
}

TEST_F(FormViewTest, LockAndUnlockWithEachAnswer)
{
    addSampleForm();
    open();
    view->LockCheck->click();
    // Locking shows in four places: the form's row, suplocks.db, the mark in the tree and the
    // disabled refresh button.
    EXPECT_TRUE(formField(kForm, "LockForm").toBool());
    EXPECT_EQ(supplementLocks(true), 1);
    EXPECT_EQ(node->text(0), kLockMark + QStringLiteral("VIEW TEST"));
    EXPECT_FALSE(view->RefreshBtn->isEnabled());

    // No: the form stays locked.
    rec->pushAnswer(orv::mrNo);
    view->LockCheck->click();
    // The click itself has cleared the box, so after No the view must check it again.
    EXPECT_TRUE(view->LockCheck->isChecked());
    EXPECT_TRUE(formField(kForm, "LockForm").toBool());
    EXPECT_FALSE(view->RefreshBtn->isEnabled());
    EXPECT_EQ(supplementLocks(false), 0);
    EXPECT_EQ(node->text(0), kLockMark + QStringLiteral("VIEW TEST"));

    // Yes, then Yes to dropping the overrides.
    rec->clear();
    rec->pushAnswer(orv::mrYes);
    rec->pushAnswer(orv::mrYes);
    view->LockCheck->click();
    // The recorder was cleared before this click, so the two texts are the questions of this
    // unlocking alone.
    ASSERT_EQ(rec->texts().size(), 2);
    EXPECT_TRUE(rec->texts()[0].startsWith(QStringLiteral("Unlocking this form will cause some\n")));
    EXPECT_FALSE(formField(kForm, "LockForm").toBool());
    EXPECT_EQ(supplementLocks(false), 1);
    EXPECT_EQ(node->text(0), QStringLiteral("VIEW TEST"));
    EXPECT_TRUE(view->RefreshBtn->isEnabled());
    // The override is gone and the answer filled anew: CLAIM NO gets the same F-1 as CLAIM NUMBER.
    EXPECT_EQ(item(kForm, 12, "Integer3").toInt(), 0);
    EXPECT_EQ(item(kForm, 12, "Text").toString(), QStringLiteral("F-1\\\r\n"));
    // Lets a pending refresh run while the view and the claim still exist.
    waitForTimer1();
}

TEST_F(FormViewTest, ALockedFormIsNotRefilledWhenShown)
{
    addSampleForm(false, true);
    open();
    // On an unlocked form the same answer would now hold F-1.
    EXPECT_EQ(item(kForm, 11, "Text").toString(), QStringLiteral("\\"));
    EXPECT_TRUE(view->LockCheck->isChecked());
    EXPECT_FALSE(view->RefreshBtn->isEnabled());
}

TEST_F(FormViewTest, RefreshWithClaimDataDropsTheOverridesOnYesOnly)
{
    addSampleForm();
    open();
    rec->pushAnswer(orv::mrNo);
    view->RefreshBtn->click();
    EXPECT_EQ(item(kForm, 12, "Text").toString(), QStringLiteral("MINE\\"));
    rec->pushAnswer(orv::mrYes);
    view->RefreshBtn->click();
    EXPECT_EQ(rec->shown().back().type, orv::MsgDlgType::Confirmation);
    EXPECT_EQ(item(kForm, 12, "Text").toString(), QStringLiteral("F-1\\\r\n"));
    EXPECT_EQ(item(kForm, 12, "Integer3").toInt(), 0);
    // The table is up to date at once, the row's colour only after the deferred refresh.
    waitForTimer1();
    EXPECT_TRUE(visibleRows().contains(QStringLiteral("CLAIM NO:lime")));
}

TEST_F(FormViewTest, TheWizardPanelBlinksUntilTheWizardIsFinished)
{
    addSampleForm(true);
    // Written before the view opens. WizardState still gives 1 after the wizard was closed, and 2
    // once it was finished.
    IniDataWriteInteger(claimDir, QStringLiteral("FormS"), QStringLiteral("Trap-%1").arg(kForm), 1);
    bool finish = false;
    QString started;
    // The runner's result tells the view whether the wizard was finished; `finish` is captured by
    // reference, so changing it below changes the next run.
    SetFormWizardRunner([&](QWidget *, const QString &description) {
        started = description;
        EXPECT_EQ(FormWizardTransaction, kForm);
        return finish;
    });
    open();
    EXPECT_TRUE(view->Panel2->isVisibleTo(view.get()));
    EXPECT_EQ(view->Panel2->palette().color(QPalette::Window), TFormForm01::kEmptyColour);
    EXPECT_TRUE(view->Timer3->isActive());
    // The handler is called directly instead of waiting for the timer, so each call is one change
    // of colour: red, yellow, red.
    view->Timer3Timer();
    EXPECT_EQ(view->Panel2->palette().color(QPalette::Window), TFormForm01::kOverriddenColour);
    view->Timer3Timer();
    EXPECT_EQ(view->Panel2->palette().color(QPalette::Window), TFormForm01::kEmptyColour);

    // Closed: still blinking.
    view->FormWizardBtn->click();
    EXPECT_EQ(started, QStringLiteral("VIEW TEST"));
    EXPECT_EQ(view->WizardState(), 1);
    EXPECT_TRUE(view->Timer3->isActive());
    // Finished: lime and still.
    finish = true;
    view->FormWizardBtn->click();
    EXPECT_EQ(view->WizardState(), 2);
    EXPECT_EQ(view->Panel2->palette().color(QPalette::Window), TFormForm01::kCompletedColour);
    EXPECT_FALSE(view->Timer3->isActive());
    waitForTimer1();
}

// The wizard writes what it shows: on a locked form it is refused, as the field editor is.
TEST_F(FormViewTest, ALockedFormRefusesItsWizard)
{
    addSampleForm(true, true);
    bool started = false;
    // Returns true as well, so a runner called in spite of the lock would also report a finished
    // wizard.
    SetFormWizardRunner([&](QWidget *, const QString &) { return started = true; });
    open();
    ASSERT_TRUE(view->Panel2->isVisibleTo(view.get()));
    view->FormWizardBtn->click();
    EXPECT_FALSE(started);
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Form contents are locked!")});
    EXPECT_EQ(view->WizardState(), 0);
}

TEST_F(FormViewTest, TheClaimViewGetsTheViewForAFormDocument)
{
    addSampleForm();
    DocumentFormRequest request;
    request.claimTree = &tree;
    request.claimDir = claimDir;
    request.tableName = QStringLiteral("form.db");
    request.documentId = kForm;
    // The caller owns the returned form. It is never shown here; the test is about the class
    // chosen by name and the document number handed on to it.
    std::unique_ptr<TOrvaneReportForm> form(CreateDocumentForm(QStringLiteral("TFormForm01"), request));
    ASSERT_TRUE(qobject_cast<TFormForm01 *>(form.get()));
    EXPECT_EQ(static_cast<TFormForm01 *>(form.get())->FormId(), kForm);
}

} // namespace
