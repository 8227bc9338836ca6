// The add-ons store driven headless by component name: its rows of both modes, the cost
// kinds and bases, the description check, the computed payment, the templates of the
// data root and the flood limits over every estimate of the claim.
#include "appcore/tests/TestEdition.h"
#include "areas/Listsave.h"
#include "estimate/EstimateRetotal.h"
#include "estimatesettings/Addons.h"
#include "estimatesettings/tests/SettingsFixture.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QTableWidget>

namespace {

using orv::test::editRow;
using orv::test::SettingsTest;

// Each test starts on a building estimate of a homeowners claim, with no screen yet. A test that
// needs a flood policy, other estimate fields, stored rows or templates sets them up before it
// calls open(), so that the screen finds them when it is created.
class AddonsScreen : public SettingsTest {
protected:
    std::unique_ptr<TPFAddon> screen;
    // Counts the calls of the retotal callback given to the screen in open().
    int retotals = 0;

    void SetUp() override
    {
        SettingsTest::SetUp();
        openBuildingEstimate();
        editRow(*claims, {{"TypeOfPolicy", QStringLiteral("HOMEOWNERS")}});
    }
    void TearDown() override
    {
        // The screen goes first, while the estimate and the claim folder it works on are still set
        // up.
        screen.reset();
        SettingsTest::TearDown();
    }

    void open(bool removalProtection)
    {
        // The callback plays the part of the caller: it counts the call, retotals the estimate and
        // puts the estimate row back into edit, so the screen can go on after it. The 1 is the
        // estimate whose rows are shown, the same number that addStored() and stored() use.
        screen = TPFAddon::CreateForEstimate(nullptr, claimDir, 1, removalProtection, [this] {
            ++retotals;
            RetotalEstimate();
            SafeEdit(EstimateTable, 999);
        });
        // A fatal assertion returns from open() only; the test that called it runs on.
        ASSERT_TRUE(screen);
    }
    template <typename T> T *child(const char *name) const
    {
        T *w = screen->findChild<T *>(QLatin1String(name));
        // The component name goes into the failure message, so a renamed control can be told from
        // the log.
        EXPECT_TRUE(w) << name;
        return w;
    }
    void click(const char *name) const { child<QAbstractButton>(name)->click(); }
    void type(const char *name, const QString &text) const
    {
        auto *e = child<QLineEdit>(name);
        e->setText(text);
        // setText() does not emit editingFinished(), so it is emitted by hand, as if the user had
        // left the box.
        emit e->editingFinished();
    }
    // Reads the current row of the screen's own table, with edits that are not posted yet;
    // stored() shows what has reached the file.
    double field(const char *name) const { return screen->Addons()->fieldByName(QLatin1String(name))->asFloat(); }
    int intField(const char *name) const { return screen->Addons()->fieldByName(QLatin1String(name))->asInteger(); }
    // Rows of Addons.db as "estimate/remprot/description/rcv", in storage order.
    QStringList stored() const
    {
        // A second table on the same file sees posted rows only, which lets a test tell a stored
        // value from one that is still being edited.
        orv::db::Table t(claimDir, QStringLiteral("Addons.db"));
        t.open();
        QStringList rows;
        // The flag prints as 0 or 1 and the amount without trailing zeros, so an ordinary item
        // Permit of 250.00 in estimate 1 reads 1/0/Permit/250.
        for (t.first(); !t.eof(); t.next())
            rows << QStringLiteral("%1/%2/%3/%4")
                        .arg(t.fieldByName(QStringLiteral("EstimateID"))->asInteger())
                        .arg(t.fieldByName(QStringLiteral("RemProt"))->asBoolean())
                        .arg(t.fieldByName(QStringLiteral("Description"))->asString())
                        .arg(t.fieldByName(QStringLiteral("RCV"))->asFloat());
        return rows;
    }
    // Puts a row into Addons.db behind the screen's back, for any estimate of the claim and either
    // mode.
    void addStored(int estimate, bool remProt, int mitigation, double rcv)
    {
        TableRows rows(claimDir, "Addons.db");
        // The counter is static and runs on from test to test, so each row added in one run gets a
        // Sequence of its own, from 5001 up.
        static int sequence = 5000;
        rows.add({{"Sequence", ++sequence}, {"EstimateID", estimate}, {"RemProt", remProt},
                  {"Mitigation", mitigation}, {"RCV", rcv}, {"Description", QStringLiteral("Stored")}});
    }
    // Templates live in the data root and not in the claim folder. The name is stored as the
    // description too, and the amount is 12.50 for each, which tells these templates from one
    // stored through the screen.
    void addTemplate(int unq, const char *name, bool remProt, int mitigation)
    {
        TableRows rows(root, "Mtaddons.db");
        rows.add({{"Unq", unq}, {"ItemName", QLatin1String(name)}, {"Description", QLatin1String(name)},
                  {"RCV", 12.5}, {"RemProt", remProt}, {"Mitigation", mitigation}});
    }
    QStringList templateNames() const
    {
        orv::db::Table t(root, QStringLiteral("Mtaddons.db"));
        t.open();
        QStringList names;
        for (t.first(); !t.eof(); t.next())
            names << t.fieldByName(QStringLiteral("ItemName"))->asString();
        return names;
    }
};

// ---------------------------------------------------------------- opening

struct OpenCase {
    const char *name;
    // The mode and the policy together choose the texts; the flood policy also brings up
    // RadioGroup1.
    bool removalProtection, flood;
    const char *caption, *newHint;
    bool costShown, paymentShown;
    int columns;
};

// Joins the screen fixture with the parameter, so each case runs on a claim and a screen of its
// own.
class AddonsOpening : public AddonsScreen, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(AddonsOpening, CreatesOneUntitledRowWithTheCaptionsOfTheMode)
{
    const OpenCase &c = GetParam();
    // The policy has to be changed before open(), because the texts are checked right after it.
    if (c.flood)
        editRow(*claims, {{"TypeOfPolicy", QStringLiteral("FLOOD")}});
    addStored(1, !c.removalProtection, 0, 40); // a row of the other mode is not shown
    open(c.removalProtection);
    EXPECT_EQ(screen->windowTitle(), QLatin1String(c.caption));
    EXPECT_EQ(child<QPushButton>("BitBtn1")->toolTip(), QLatin1String(c.newHint));
    // The screen is never shown here, so isVisible() would be false for every panel. isVisibleTo()
    // tells whether the panel would appear together with the screen.
    EXPECT_EQ(screen->CostPanel->isVisibleTo(screen.get()), c.costShown);
    EXPECT_EQ(screen->PaymentPanel->isVisibleTo(screen.get()), c.paymentShown);
    EXPECT_EQ(screen->RadioGroup1->isVisibleTo(screen.get()), c.flood);
    auto *grid = child<QTableWidget>("wwDBGrid1");
    // One row although the file already holds one: the stored row is of the other mode, so the
    // screen had none of its own and made the untitled one. It is an ASSERT because item(0, 0) is
    // read next.
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->columnCount(), c.columns);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Untitled Additional Item"));
    // The defaults of a new row. ApplyTo 1 is the base "RCV Before O&P", as the test of the
    // variable cost shows.
    EXPECT_EQ(intField("Trade"), 0);
    EXPECT_EQ(intField("Subtrade"), 0);
    EXPECT_EQ(intField("ApplyTo"), 1);
    EXPECT_TRUE(screen->Addons()->fieldByName(QStringLiteral("IncludeNotes"))->asBoolean());
    // The file is read once the screen is gone: the row of the other mode and the untitled row
    // make 2.
    screen.reset();
    EXPECT_EQ(stored().size(), 2);
}

// The last two cases differ in the policy alone: panels and columns stay the same while the texts
// change. The lambda makes the case name part of the test name, so a name has to be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Modes, AddonsOpening,
    ::testing::Values(OpenCase{"Addons", false, false, "Additional Items Store", "Create New Additional Item", true,
                               false, 4},
                      OpenCase{"NonDeductible", true, false, "Non-Deductible Item Entry",
                               "Create New Non-Deductible Item", false, true, 2},
                      OpenCase{"FloodProtection", true, true, "Protection / Removal Items (No Deductible Applied)",
                               "Create New Protection / Removal Item", false, true, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AddonsScreen, WithoutASelectableDatabaseNothingOpens)
{
    // With no database selected and an estimate that names one called Gone, the factory has
    // nothing to select and returns null. It is called directly, because open() asserts that there
    // is a screen.
    DBRegistry->ClearSelection();
    editRow(*EstimateTable, {{"DatabaseName", QStringLiteral("Gone")}});
    EXPECT_FALSE(TPFAddon::CreateForEstimate(nullptr, claimDir, 1, false, {}));
}

TEST_F(AddonsScreen, ContractorLayoutKeepsOneAmountAndTwoBases)
{
    // The edition is switched before open(), since the captions and the columns of the finished
    // screen are checked.
    TestEdition = Edition::Contractor;
    open(true);
    // The screen was opened in the removal mode, yet this edition expects the title that the
    // ordinary mode has elsewhere.
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Additional Items Store"));
    EXPECT_EQ(screen->LRCV->text(), QStringLiteral("Amount:"));
    EXPECT_EQ(child<QLabel>("LPercentOf")->text(), QStringLiteral("% of Estimate"));
    EXPECT_TRUE(child<QLineEdit>("EDEP")->isHidden());
    EXPECT_TRUE(child<QCheckBox>("RBACVBefore")->isHidden());
    EXPECT_EQ(child<QCheckBox>("RBRCVAfter")->text(), QStringLiteral("After  O&P"));
    auto *grid = child<QTableWidget>("wwDBGrid1");
    // An ASSERT, because horizontalHeaderItem(1) would be null in a grid of fewer columns.
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Estimate Total"));
}

// ---------------------------------------------------------------- money

TEST_F(AddonsScreen, FixedAmountIsPostedAndRetotalledAtOnce)
{
    open(false);
    type("EDescription", QStringLiteral("Permit"));
    type("ERCV", QStringLiteral("250.00"));
    type("EDEP", QStringLiteral("50.00"));
    // Only a lower bound: how many of the three boxes cause a retotal is left open.
    EXPECT_GE(retotals, 1);
    // The payment is the cost less the depreciation: 250.00 - 50.00 = 200.00.
    EXPECT_EQ(child<QLineEdit>("EACV")->text(), QStringLiteral("200.00"));
    // The screen is still open here, so the row was posted by leaving the boxes and not by
    // closing.
    EXPECT_EQ(stored(), QStringList({"1/0/Permit/250"}));
    // This sum is written by the retotal in the callback; it holds the full 250.00, before
    // depreciation.
    EXPECT_DOUBLE_EQ(EstimateTable->fieldByName(QStringLiteral("ADD_RCV"))->asFloat(), 250.0);
    EXPECT_EQ(child<QTableWidget>("wwDBGrid1")->item(0, 3)->text(), QStringLiteral("200.00"));
}

TEST_F(AddonsScreen, VariableCostStoresApplyToOneAndTheBoxesActAsOneChoice)
{
    open(false);
    // Starts from 4, so that the 1 expected below must come from the click on CheckBox2 and cannot
    // be the default of a new row.
    screen->Addons()->fieldByName(QStringLiteral("ApplyTo"))->setAsInteger(4);
    click("CheckBox2");
    EXPECT_TRUE(screen->Addons()->fieldByName(QStringLiteral("IsVariableCost"))->asBoolean());
    EXPECT_EQ(intField("ApplyTo"), 1);
    // A variable cost is entered as a percentage, so the amount box locks and the percent box
    // opens.
    EXPECT_FALSE(child<QLineEdit>("ERCV")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>("EPercent")->isEnabled());
    struct Step {
        const char *box;
        // The stored number does not follow the order of the tags: RCV before is 1, ACV before 2,
        // RCV after 3 and ACV after 4.
        int applyTo;
        const char *checked;
    };
    // Tags 0..3 are RCV before, RCV after, ACV before, ACV after; unchecking the checked
    // box falls back to "RCV Before O&P".
    for (const Step s : {Step{"RBRCVAfter", 3, "RBRCVAfter"}, Step{"RBACVBefore", 2, "RBACVBefore"},
                         Step{"RBACVAfter", 4, "RBACVAfter"}, Step{"RBACVAfter", 1, "RBRCVBefore"}}) {
        // The fourth step clicks the box that the third one checked, which unchecks it.
        click(s.box);
        EXPECT_EQ(intField("ApplyTo"), s.applyTo) << s.box;
        // All four boxes are looked at after each click, so an old box left checked beside the new
        // one fails the test.
        for (const char *b : {"RBRCVBefore", "RBRCVAfter", "RBACVBefore", "RBACVAfter"})
            EXPECT_EQ(child<QCheckBox>(b)->isChecked(), qstrcmp(b, s.checked) == 0) << s.box << " " << b;
    }
    // CheckBox1 is the way back to a fixed cost: it clears the flag and opens the amount box
    // again.
    click("CheckBox1");
    EXPECT_FALSE(screen->Addons()->fieldByName(QStringLiteral("IsVariableCost"))->asBoolean());
    EXPECT_TRUE(child<QLineEdit>("ERCV")->isEnabled());
}

TEST_F(AddonsScreen, ComputedPaymentIsHoursAtTheMinimumWagePlusMaterial)
{
    open(true);
    EXPECT_DOUBLE_EQ(screen->MinWage(), 5.15);
    EXPECT_TRUE(child<QLineEdit>("ECRCV")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("EMinHrs")->isEnabled());
    // The check box turns a typed payment into a computed one: the amount box locks and the hours
    // open. It comes before the typing, which fills boxes that belong to the computed payment.
    click("DBCheckBox1");
    EXPECT_FALSE(child<QLineEdit>("ECRCV")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>("EMinHrs")->isEnabled());
    type("EDescription", QStringLiteral("Tarp"));
    type("EMinHrs", QStringLiteral("10"));
    type("EProtMaterial", QStringLiteral("20.00"));
    // 10 hours at 5.15 are 51.50, and 20.00 of material make 71.50.
    EXPECT_DOUBLE_EQ(field("RCV"), 10 * 5.15 + 20);
    // The retotal puts a row of this mode into RemovalProtection; a row of the ordinary mode goes
    // into ADD_RCV.
    EXPECT_DOUBLE_EQ(EstimateTable->fieldByName(QStringLiteral("RemovalProtection"))->asFloat(), 71.5);
}

// ---------------------------------------------------------------- rows

TEST_F(AddonsScreen, DeletingTheOnlyRowLeavesANewUntitledRow)
{
    open(false);
    type("EDescription", QStringLiteral("Permit"));
    // Kept to show that the row is replaced by a new one and not merely blanked.
    const int before = intField("Sequence");
    // The answer is queued first, because the question is asked and answered inside click().
    messages->pushAnswer(orv::mrYes);
    click("BitBtn2");
    EXPECT_EQ(messages->texts().value(0), QStringLiteral("Delete Additional Item Entry: Permit"));
    EXPECT_NE(intField("Sequence"), before);
    screen.reset();
    // Exactly one row is left, so Permit is gone from the file and its successor has been stored.
    EXPECT_EQ(stored(), QStringList({"1/0/Untitled Additional Item/0"}));
}

TEST_F(AddonsScreen, ThePopUpMenuDeletesAndTheListPostsOnEntry)
{
    open(false);
    // Unlike most tests here this one shows the screen, as the focus and the selected text are set
    // on show.
    screen->show();
    // On show the description takes the keys with its text selected.
    EXPECT_EQ(screen->focusWidget(), child<QLineEdit>("EDescription"));
    EXPECT_TRUE(child<QLineEdit>("EDescription")->hasSelectedText());

    // Entering the list posts the row being edited: what was typed is stored at once.
    auto *description = child<QLineEdit>("EDescription");
    description->setText(QStringLiteral("Permit"));
    emit description->editingFinished();
    auto *list = child<QTableWidget>("wwDBGrid1");
    // The focus events are sent straight to the list, so its handlers run whether or not the
    // window is active.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(list, &in);
    // Read while the screen is still open, so only entering the list can have stored the title.
    EXPECT_EQ(stored(), QStringList({"1/0/Permit/0"}));
    // The colour of the selected row tells whether the list has the keys: yellow with the focus,
    // black without.
    EXPECT_EQ(list->palette().color(QPalette::Highlight), QColor(Qt::yellow));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(list, &out);
    EXPECT_EQ(list->palette().color(QPalette::Highlight), QColor(Qt::black));

    // The pop-up menu's Delete is the button's.
    QAction *popupDelete = list->findChild<QAction *>(QStringLiteral("PopupDelete"));
    ASSERT_NE(popupDelete, nullptr);
    // The store action only has to exist; its work is tested through the button.
    ASSERT_NE(list->findChild<QAction *>(QStringLiteral("PopupStore")), nullptr);
    messages->pushAnswer(orv::mrYes);
    popupDelete->trigger();
    EXPECT_EQ(messages->texts().value(0), QStringLiteral("Delete Additional Item Entry: Permit"));
    screen.reset();
    EXPECT_EQ(stored(), QStringList({"1/0/Untitled Additional Item/0"}));
}

struct DescriptionCase {
    const char *name;
    const char *description;
    const char *rcv;
    // Whether Done may close the screen; when false, a message is expected as well.
    bool closes;
};

class AddonsDescriptionCheck : public AddonsScreen, public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(AddonsDescriptionCheck, AnAmountNeedsATitle)
{
    const DescriptionCase &c = GetParam();
    open(false);
    type("EDescription", QLatin1String(c.description));
    type("ERCV", QLatin1String(c.rcv));
    // Drops what the typing may have caused, so that only the messages of ExitBtnClick() are
    // counted.
    messages->clear();
    EXPECT_EQ(screen->ExitBtnClick(), c.closes);
    // A message appears exactly when closing is refused.
    EXPECT_EQ(messages->texts().isEmpty(), c.closes);
    if (!c.closes) {
        EXPECT_EQ(messages->texts().value(0), QStringLiteral("Please enter the appropriate \"Description\"\r\nfor this item."));
        // Nor may the cursor move to a new row.
        click("BitBtn1");
        // BitBtn1 would add a second row; the same check stops it, so the count stays at 1.
        EXPECT_EQ(child<QTableWidget>("wwDBGrid1")->rowCount(), 1);
        // The amount is left as it was, which shows that the title alone was in the way.
        type("EDescription", QStringLiteral("Permit"));
        EXPECT_TRUE(screen->ExitBtnClick());
    }
}

// An amount of 0 may keep the default title, while a single cent already needs one of the user's
// own. The default title is recognised in any mix of capitals and small letters.
INSTANTIATE_TEST_SUITE_P(Cases, AddonsDescriptionCheck,
                         ::testing::Values(DescriptionCase{"ZeroKeepsUntitled", "Untitled Additional Item", "0", true},
                                           DescriptionCase{"CentNeedsTitle", "Untitled Additional Item", "0.01", false},
                                           DescriptionCase{"AnyLetterCase", "UNTITLED additional ITEM", "5", false},
                                           DescriptionCase{"Empty", "", "5", false},
                                           DescriptionCase{"Titled", "Permit", "5", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AddonsScreen, NewAndGridMoveBetweenRows)
{
    open(false);
    type("EDescription", QStringLiteral("First"));
    click("BitBtn1");
    type("EDescription", QStringLiteral("Second"));
    auto *grid = child<QTableWidget>("wwDBGrid1");
    ASSERT_EQ(grid->rowCount(), 2);
    // SelectRow() tells whether the move was made; the description box then has to follow the
    // current row, back from Second to First.
    EXPECT_TRUE(screen->SelectRow(0));
    EXPECT_EQ(child<QLineEdit>("EDescription")->text(), QStringLiteral("First"));
}

// ---------------------------------------------------------------- templates

TEST_F(AddonsScreen, StoreNeedsANameAndATypedNameAddsASecondTemplate)
{
    addTemplate(1, "Permit", false, 0);
    open(false);
    type("EDescription", QStringLiteral("City permit"));
    type("ERCV", QStringLiteral("75"));
    QString typed;
    // The handler holds `typed` by reference and runs each time the dialog opens, so one handler
    // serves both clicks: nothing is typed on the first, Permit on the second.
    answerDialogs<TListSaveForm>([&](TListSaveForm &d) { d.cb->setEditText(typed); }, orv::mrOk);
    click("BitBtn4");
    EXPECT_EQ(messages->texts().value(0), QStringLiteral("Addon Items Must Be Named."));
    // The refused store leaves the templates as they were.
    EXPECT_EQ(templateNames(), QStringList({"Permit"}));
    typed = QStringLiteral("Permit");
    click("BitBtn4");
    // A typed name that is already taken does not replace the old template; a second one is added
    // beside it.
    EXPECT_EQ(templateNames(), QStringList({"Permit", "Permit"}));
    // Recalled into a new row, the template's values come back.
    answerDialogs<TListSaveForm>([](TListSaveForm &d) {
        // Item 1 is the second template, the one just stored from the screen.
        d.RkTabbedListBox1->setCurrentItem(d.RkTabbedListBox1->topLevelItem(1));
    }, orv::mrOk);
    click("BitBtn5");
    EXPECT_EQ(child<QTableWidget>("wwDBGrid1")->rowCount(), 2);
    // The values tell the two templates of the same name apart: the one made by addTemplate() has
    // the description Permit and 12.50, the stored one City permit and 75.00.
    EXPECT_EQ(child<QLineEdit>("EDescription")->text(), QStringLiteral("City permit"));
    EXPECT_DOUBLE_EQ(field("RCV"), 75.0);
}

TEST_F(AddonsScreen, ContentsRecallListsOnlyPropertyRemovalTemplates)
{
    editRow(*EstimateTable, {{"EstimateType", 9}, {"OrigEstType", 9}});
    addTemplate(1, "Haul", true, 0);
    addTemplate(2, "Board up", true, 1);
    addTemplate(3, "Permit", false, 0);
    open(true);
    QStringList listed;
    // The list is read from inside the handler, because the dialog exists only while it is open.
    // It is then cancelled, so nothing is recalled.
    answerDialogs<TListSaveForm>([&](TListSaveForm &d) {
        for (int i = 0; i < d.RkTabbedListBox1->topLevelItemCount(); ++i)
            listed << d.RkTabbedListBox1->topLevelItem(i)->text(0);
    }, orv::mrCancel);
    click("BitBtn5");
    // Board up drops out because its Mitigation is 1, Permit because it is not a removal template.
    EXPECT_EQ(listed, QStringList({"Haul"}));
}

TEST_F(AddonsScreen, DeleteRemovesTheChosenTemplateOnYes)
{
    addTemplate(1, "Haul", true, 0);
    addTemplate(2, "Permit", false, 0);
    open(false);
    answerDialogs<TListSaveForm>([](TListSaveForm &d) {
        // Item 1 is Permit, so Haul stands before it: the ordinary mode lists a removal template
        // here too.
        d.RkTabbedListBox1->setCurrentItem(d.RkTabbedListBox1->topLevelItem(1));
    }, orv::mrOk);
    // The first round answers No and must leave both templates; the second repeats the same choice
    // with Yes.
    messages->pushAnswer(orv::mrNo);
    click("BitBtn6");
    EXPECT_EQ(templateNames(), QStringList({"Haul", "Permit"}));
    messages->pushAnswer(orv::mrYes);
    click("BitBtn6");
    // The last message is read because the question of the first round is still in the list. Both
    // halves say Permit, as addTemplate() uses the name for the description too.
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Delete: Permit\tPermit"));
    EXPECT_EQ(templateNames(), QStringList({"Haul"}));
}

// ---------------------------------------------------------------- flood limits

struct LimitCase {
    const char *name;
    double removal, protective; // over two estimates of the claim
    double removalLimit, protectiveLimit; // 0: no limit row
    const char *question;
};

class FloodLimits : public AddonsScreen, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FloodLimits, CountEveryEstimateOfTheClaim)
{
    const LimitCase &c = GetParam();
    // The removal amount is split over two estimates, so a sum over one of them would find only
    // half: 500.01 of 1000.02, which is within the limit.
    addStored(1, true, 0, c.removal / 2);
    addStored(2, true, 0, c.removal / 2);
    // Mitigation 1 counts as a protective measure and 0 as property removal.
    addStored(2, true, 1, c.protective);
    addStored(2, false, 1, 99999); // an ordinary add-on never counts
    {
        // The braces end the life of the table writer before FloodLimitQuestion() reads the
        // limits.
        TableRows covs(root, "covs.db");
        // The protective limit is the row with Unique -1, the removal limit the one with -2. A
        // case with 0 adds no row, and the default of 1000.00 applies.
        if (c.protectiveLimit > 0)
            covs.add({{"PolicyID", -1}, {"Unique", -1}, {"Limitamount", c.protectiveLimit}});
        if (c.removalLimit > 0)
            covs.add({{"PolicyID", -1}, {"Unique", -2}, {"Limitamount", c.removalLimit}});
    }
    EXPECT_EQ(FloodLimitQuestion(claimDir, root), QLatin1String(c.question));
}

// A total equal to its limit passes; 1000.02 is over it. When both are exceeded there is one
// question, with the protective figures first. The texts are compared to the letter, line breaks
// included.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloodLimits,
    ::testing::Values(LimitCase{"DefaultsPassAtTheLimit", 1000.00, 1000.00, 0, 0, ""},
                      LimitCase{"DefaultRemovalExceeded", 1000.02, 0, 0, 0,
                                "Property Removal Limit Exceeeded.\nTotal: $1000.02  Limit: $1000.00, Exit Anyway ?"},
                      LimitCase{"ProtectiveOverItsRow", 0, 600, 0, 500,
                                "Protective Measures Limit Exceeeded.\nTotal: $600.00  Limit: $500.00, Exit Anyway ?"},
                      LimitCase{"Both", 3000, 2500, 2000, 1500,
                                "Protective Measures and Property Removal Limits Exceeeded.\nTotal: $2500.00  Limit: "
                                "$1500.00 (Protective)\nTotal: $3000.00  Limit: $2000.00 (Removal)\nExit Anyway ?"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AddonsScreen, DoneUnderAFloodPolicyAsksAndStaysOpenUnlessYes)
{
    editRow(*claims, {{"TypeOfPolicy", QStringLiteral("FLOOD")}});
    // The row belongs to estimate 2 while the screen is open on estimate 1, so Done has to look at
    // the whole claim. 1500 is over the default limit of 1000.
    addStored(2, true, 0, 1500);
    open(true);
    messages->pushAnswer(orv::mrNo);
    EXPECT_FALSE(screen->ExitBtnClick());
    EXPECT_TRUE(messages->texts().value(0).startsWith(QStringLiteral("Property Removal Limit Exceeeded.")));
    // The question comes again on each try to close; the earlier No is not remembered.
    messages->pushAnswer(orv::mrYes);
    EXPECT_TRUE(screen->ExitBtnClick());
}

TEST_F(AddonsScreen, DoneWithoutAFloodPolicyNeverChecksLimits)
{
    // The same row that raises the question under a flood policy; only the policy differs, and no
    // answer is queued.
    addStored(2, true, 0, 1500);
    open(true);
    EXPECT_TRUE(screen->ExitBtnClick());
    EXPECT_TRUE(messages->texts().isEmpty());
}

} // namespace
