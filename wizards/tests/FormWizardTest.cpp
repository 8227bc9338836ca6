/*
 * Checks how a form wizard builds, shows, saves and frees its pages, by clicking its own buttons
 * and reading its state back. Small counting pages are registered under test names before each
 * test, so page lifetimes can be read from one shared set of counters. A test opens a wizard by
 * form name, which probes each page for its button and then makes the first page live. The last
 * two tests use the real P.I.L.R. pages instead and compare the answers stored in the form.
 */
#include "wizards/Formwizc.h"
#include "wizards/PILRWiz.h"
#include "wizards/FormWizards.h"
#include "wizards/ReportWizardPage.h"
#include "wizards/tests/WizardFormFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

// A page that counts how it was made and freed.
struct Counts {
    int madeLive = 0, madeForButton = 0, freedLive = 0;
};
Counts counts;

// The live flag given by the wizard tells a page made to be shown from one made just to supply its
// button. Each kind has its own counter, so a test can prove that pages are not all built live at
// opening.
class CountingPage : public TAbsWizAppForm {
public:
    CountingPage(QWidget *owner, bool live, int number) : TAbsWizAppForm(owner), m_live(live)
    {
        // The number goes into the object name, hint and button tip, so each can be traced to its
        // page: page 2 is CountingPage2 with "hint of page 2" and "button 2".
        setObjectName(QStringLiteral("CountingPage%1").arg(number));
        setToolTip(QStringLiteral("hint of page %1").arg(number));
        m_button = new QToolButton(this);
        m_button->setFixedSize(30, 25);
        m_button->setToolTip(QStringLiteral("button %1").arg(number));
        m_button->setIcon(WizardPageGlyph(number));
        ++(live ? counts.madeLive : counts.madeForButton);
    }
    // Pages made for their button are left out of the freed count, so freedLive can be compared
    // directly with madeLive.
    ~CountingPage() override
    {
        if (m_live)
            ++counts.freedLive;
    }
    QToolButton *GetWizardButton() override { return m_button; }

private:
    bool m_live;
    QToolButton *m_button;
};

// The number is captured by value, since the factory runs long after this call has returned.
TWizardPageFactory countingPage(int number)
{
    return [number](QWidget *owner, bool live) -> TAbsWizAppForm * { return new CountingPage(owner, live, number); };
}

class FormWizardTest : public WizardFormFixture {
public:
    // The base fixture is set up first and the counters are cleared before any wizard exists, so
    // each test counts from zero.
    void SetUp() override
    {
        WizardFormFixture::SetUp();
        counts = {};
        TFormWizardRow one;
        one.names = {QStringLiteral("ONE PAGE TEST")};
        one.pages = {countingPage(1)};
        RegisterFormWizard(one);
        TFormWizardRow three;
        three.names = {QStringLiteral("THREE PAGE TEST")};
        three.pages = {countingPage(1), countingPage(2), countingPage(3)};
        RegisterFormWizard(three);
        TFormWizardRow setup;
        setup.names = {QStringLiteral("SETUP TEST")};
        setup.caption = QStringLiteral("Claim Setup Wizard");
        setup.setupKeyword = true;
        setup.page0CaptionEmphasis = true;
        setup.pages = {countingPage(1), countingPage(2)};
        RegisterFormWizard(setup);
    }
    // The wizard goes first, because freeing its pages can still use the registered rows and the
    // base fixture. The names are then removed so that the next SetUp can register them again.
    void TearDown() override
    {
        wizard.reset();
        for (const char *name : {"ONE PAGE TEST", "THREE PAGE TEST", "SETUP TEST"})
            UnregisterFormWizard(QLatin1String(name));
        WizardFormFixture::TearDown();
    }

    std::unique_ptr<TFormWizard> wizard;

    // The new wizard is created before reset deletes the previous one, so a test that opens twice
    // briefly has both. Pending events are run so that checks see the window after it has been
    // shown.
    void open(const QString &name)
    {
        wizard.reset(TFormWizard::CreateForFormName(nullptr, name));
        wizard->show();
        QCoreApplication::processEvents();
    }
    // An empty string means no page is shown, which lets the unknown-name test compare without a
    // null check.
    QString shownPage() const { return wizard->ShownPage() ? wizard->ShownPage()->objectName() : QString(); }
};

TEST_F(FormWizardTest, AOnePageWizardFinishesAtOnce)
{
    // The name is given in lower case on purpose: lookup ignores case, and WizardName holds the
    // upper-case form.
    open(QStringLiteral("one page test"));
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Forms Wizard"));
    EXPECT_EQ(wizard->WizardName, QStringLiteral("ONE PAGE TEST"));
    EXPECT_FALSE(wizard->BackBtn->isEnabled());
    EXPECT_TRUE(wizard->NextBtn->isEnabled());
    EXPECT_EQ(wizard->NextBtn->text(), QStringLiteral("Finish"));
    EXPECT_TRUE(wizard->NextBtn->isDefault());
    EXPECT_EQ(wizard->Label1->text(), QStringLiteral("hint of page 1"));
    // Even a single page is made twice, once for its button and once to be shown.
    EXPECT_EQ(counts.madeForButton, 1);
    EXPECT_EQ(counts.madeLive, 1);
    wizard->NextBtn->click();
    EXPECT_TRUE(wizard->Finished);
    EXPECT_FALSE(wizard->isVisible());
    // Finishing frees the live page at once, while the wizard object itself lives on in the
    // fixture.
    EXPECT_EQ(counts.freedLive, 1);
    EXPECT_TRUE(wizard->Pages.isEmpty());
}

TEST_F(FormWizardTest, AnUnknownNameGivesAnEmptyWizard)
{
    // The second name differs from a registered one by a trailing space, which shows that lookup
    // does not trim.
    for (const char *name : {"NO SUCH WIZARD", "ONE PAGE TEST "}) {
        SCOPED_TRACE(name);
        // Messages from the previous name are dropped, so the list must hold exactly one text and
        // front() belongs to this pass.
        rec->clear();
        open(QLatin1String(name));
        const QString expected =
            QStringLiteral("Invalid Form Name For Wizard [") + QString::fromLatin1(name).toUpper() + QLatin1Char(']');
        EXPECT_EQ(rec->texts(), QStringList{expected});
        EXPECT_EQ(rec->shown().front().type, orv::MsgDlgType::Error);
        EXPECT_EQ(shownPage(), QString());
        EXPECT_TRUE(wizard->Label1->text().isEmpty());
        EXPECT_FALSE(wizard->BackBtn->isEnabled());
        EXPECT_FALSE(wizard->NextBtn->isEnabled());
        EXPECT_EQ(wizard->ButtonPanel->height(), 1);
        wizard->CancelBtn->click();
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_FALSE(wizard->Finished);
    }
}

TEST_F(FormWizardTest, PageButtonsBackAndNext)
{
    open(QStringLiteral("THREE PAGE TEST"));
    ASSERT_EQ(wizard->PageButtons.size(), 3);
    EXPECT_EQ(wizard->Pages.size(), 3);
    EXPECT_EQ(counts.madeForButton, 3);
    EXPECT_EQ(counts.madeLive, 1);
    for (int i = 0; i < 3; ++i) {
        QAbstractButton *b = wizard->PageButtons[i];
        // Tag counts from 1, while CurrentPage and the PageButtons index count from 0.
        EXPECT_EQ(b->property("Tag").toInt(), i + 1);
        EXPECT_EQ(b->x(), 30 * i);
        EXPECT_EQ(b->toolTip(), QStringLiteral("button %1").arg(i + 1));
        EXPECT_EQ(b->isChecked(), i == 0);
        EXPECT_FALSE(b->icon().pixmap(20, 20, QIcon::Normal, QIcon::On).isNull());
    }
    EXPECT_EQ(wizard->ButtonPanel->height(), wizard->PageButtons[0]->height() + 4);
    EXPECT_EQ(wizard->NextBtn->text(), QStringLiteral("Next"));

    wizard->NextBtn->click();
    EXPECT_EQ(shownPage(), QStringLiteral("CountingPage2"));
    EXPECT_TRUE(wizard->BackBtn->isEnabled());
    EXPECT_TRUE(wizard->PageButtons[1]->isChecked());
    EXPECT_FALSE(wizard->PageButtons[0]->isChecked());
    EXPECT_EQ(counts.freedLive, 1);

    wizard->PageButtons[2]->click();
    EXPECT_EQ(shownPage(), QStringLiteral("CountingPage3"));
    EXPECT_EQ(wizard->CurrentPage, 2);
    EXPECT_EQ(wizard->NextBtn->text(), QStringLiteral("Finish"));
    EXPECT_EQ(wizard->Label1->text(), QStringLiteral("hint of page 3"));

    // The button of the page shown frees the page and makes it again.
    const int made = counts.madeLive;
    // Three live pages have been made by now and two freed, so made is 3. This click must raise
    // madeLive to 4 and freedLive to 3.
    wizard->PageButtons[2]->click();
    EXPECT_EQ(counts.madeLive, made + 1);
    EXPECT_EQ(counts.freedLive, made);

    wizard->BackBtn->click();
    EXPECT_EQ(shownPage(), QStringLiteral("CountingPage2"));

    // Without Close allowed the last page offers no Finish.
    wizard->SetCancelVisible(false);
    wizard->PageButtons[2]->click();
    EXPECT_EQ(wizard->NextBtn->text(), QStringLiteral("Next"));
    EXPECT_FALSE(wizard->NextBtn->isEnabled());
    EXPECT_FALSE(wizard->CancelBtn->isVisible());

    wizard->SetCancelVisible(true);
    wizard->SetBackEnabled(false);
    EXPECT_FALSE(wizard->BackBtn->isEnabled());
    // Page 3 has pages before it, yet a refresh must not turn Back on again after
    // SetBackEnabled(false).
    wizard->RefreshButtons();
    EXPECT_FALSE(wizard->BackBtn->isEnabled());
    wizard->close();
    EXPECT_EQ(counts.freedLive, counts.madeLive);
    EXPECT_FALSE(wizard->Finished);
}

TEST_F(FormWizardTest, ASetupKeywordHidesCloseForTheWholeRun)
{
    open(QStringLiteral("SETUP TEST"));
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Claim Setup Wizard"));
    EXPECT_FALSE(wizard->CancelBtn->isVisible());
    // The setup keyword hides the button but leaves CancelAllowed true, which is why the last page
    // still offers Finish here, unlike after SetCancelVisible(false).
    EXPECT_TRUE(wizard->CancelAllowed);
    EXPECT_TRUE(wizard->Label1->font().bold());
    wizard->NextBtn->click();
    EXPECT_FALSE(wizard->Label1->font().bold());
    EXPECT_EQ(wizard->NextBtn->text(), QStringLiteral("Finish"));
    EXPECT_FALSE(wizard->CancelBtn->isVisible());
}

TEST_F(FormWizardTest, CloseSavesThePageShownLikeFinish)
{
    // SetUp registers just the counting wizards, so the P.I.L.R. one has to be added here.
    RegisterFormWizards();
    makeForm(QStringLiteral("P.I.L.R."), {{QStringLiteral("MAIDEN NAME"), QStringLiteral("Old")}});
    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish);
        open(QStringLiteral("P.I.L.R."));
        EXPECT_EQ(shownPage(), QStringLiteral("TPILR_Wiz1"));
        auto *edit = wizard->ShownPage()->findChild<QLineEdit *>(QStringLiteral("Edit12"));
        ASSERT_TRUE(edit);
        // The form is made once for both passes, so the second starts with "By Close" stored.
        // Different texts keep it from passing on the first pass's answer.
        const QString typed = finish ? QStringLiteral("By Finish") : QStringLiteral("By Close");
        edit->setText(typed);
        if (finish) {
            // Leaving the page frees it, so edit must not be used after this click. The field is
            // looked up again on the new page, whose text can come only from what was saved.
            wizard->PageButtons[2]->click();
            wizard->PageButtons[0]->click();
            EXPECT_EQ(wizard->ShownPage()->findChild<QLineEdit *>(QStringLiteral("Edit12"))->text(), typed);
            wizard->PageButtons[2]->click();
            wizard->NextBtn->click();
        } else {
            wizard->CancelBtn->click();
        }
        EXPECT_EQ(wizard->Finished, finish);
        EXPECT_EQ(answer(QStringLiteral("MAIDEN NAME")), typed);
    }
}

// A locked form is read-only to its wizard as to its field editor: a page freed after
// typing, or untouched (which would rewrite its check answers in the page's own form),
// leaves every answer and override bit as stored.
TEST_F(FormWizardTest, APageOfALockedFormSavesNothing)
{
    makeForm(QStringLiteral("P.I.L.R."), {{QStringLiteral("MAIDEN NAME"), QStringLiteral("Old")},
                                          {QStringLiteral("INSURED NAME LFM"), QStringLiteral("Smith, Pat")},
                                          {QStringLiteral("DWELLING X"), QStringLiteral("Y")}});
    {
        // The inner block closes the table before the pages are made, so they find the lock
        // already posted.
        orv::db::Table t(claimDir, QStringLiteral("FORM.DB"));
        t.open();
        ASSERT_TRUE(t.findKey({kForm}));
        t.edit();
        t.fieldByName(QStringLiteral("LockForm"))->setValue(true);
        t.post();
    }
    {
        // The pages are made live without a wizard, and the end of the block destroys them, which
        // is the moment a page would save.
        TPILR_Wiz1 typedInto(nullptr, true);
        get<QLineEdit>(&typedInto, QStringLiteral("Edit12"))->setText(QStringLiteral("New"));
        get<QLineEdit>(&typedInto, QStringLiteral("Edit11"))->setText(QStringLiteral("Jones, Sam"));
    }
    { TPILR_Wiz2 untouched(nullptr, true); }
    EXPECT_EQ(answers({QStringLiteral("MAIDEN NAME"), QStringLiteral("INSURED NAME LFM"), QStringLiteral("DWELLING X")}),
              (QStringList{QStringLiteral("Old"), QStringLiteral("Smith, Pat"), QStringLiteral("Y")}));
    // Typing a different insured name would mark the answer as overridden, so the bit is checked
    // apart from the text.
    EXPECT_FALSE(overridden(QStringLiteral("INSURED NAME LFM")));
}

} // namespace
