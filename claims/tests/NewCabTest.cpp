/*
 * Exercises drawer file numbering, the drawer properties dialog and the two calls that open it,
 * ShowDrawerProperties and AddDrawer. A fixture builds a data root with one drawer row and shares
 * its open table with the dialog and the callers, so all of them work on one record buffer. The
 * dialog writes its edits into that buffer and leaves the row in edit state; the callers then post
 * or cancel. Dialog tests therefore check the buffer and the dataset state, while caller tests
 * also read the file through a second table. Messages go to a recorder whose answers must be
 * queued before the click that asks. Hooks and pointers are process-wide, so they are set up
 * before each test and reset after it.
 */
#include "claims/DrawerCostDatabase.h"
#include "claims/DrawerNumbering.h"
#include "claims/NewCab.h"
#include "controls/ModalRunner.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/ProductHooks.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using orv::db::DataSetState;
using orv::db::Table;

namespace {

// ------------------------------------------------------------------ the number rule

struct NumberCase {
    const char *prefix;
    int number;
    int width;
    const char *suffix;
    const char *expected;
};

TEST(GenerateDrawerFileNumber, PadsTheNumberToTheWidthWhenItFits)
{
    // The width is the least number of digits, not a limit: 5 at width 3 gets two zeros, 1234 at
    // width 3 stays whole. A width outside 0 to 9 replaces only the number with " ERROR ", so
    // prefix and suffix still frame it, as in "AB ERROR /S".
    const NumberCase cases[] = {
        {"AB", 5, 0, "", "AB5"},                    // no width: no zeros
        {"AB", 0, 0, "", "AB0"},                    // an empty start box counts as 0
        {"X", 7, 9, "-Z", "X000000007-Z"},          // the widest padding
        {"AB", 5, 3, "", "AB005"},                  //
        {"AB", 999, 3, "", "AB999"},                // exactly fills the width
        {"AB", 1234, 3, "", "AB1234"},              // too wide: written plainly
        {"", 2147483647, 9, "", "2147483647"},      // no overflow near the top of the range
        {"AB", -5, 3, "", "AB-5"},                  // a negative number keeps its sign
        {"AB", 5, 10, "/S", "AB ERROR /S"},         // width above 9
        {"AB", 5, -1, "", "AB ERROR "},             // width below 0
    };
    for (const NumberCase &c : cases)
        EXPECT_EQ(GenerateDrawerFileNumber(QLatin1String(c.prefix), c.number, c.width, QLatin1String(c.suffix)),
                  QLatin1String(c.expected))
            << c.prefix << " " << c.number << " width " << c.width;
}

// ------------------------------------------------------------------ the dialog

struct RunnerGuard {
    // SetModalRunner hands back the runner it replaces. Keeping that one lets the destructor
    // restore it even when an ASSERT leaves the test body early.
    explicit RunnerGuard(orv::controls::ModalRunner runner) : previous(orv::controls::SetModalRunner(std::move(runner))) {}
    ~RunnerGuard() { orv::controls::SetModalRunner(std::move(previous)); }
    orv::controls::ModalRunner previous;
};

// Looks the widget up by object name and type, since the caller tests receive only a QDialog. A
// wrong name or type records a failure but does not stop the test, and the callers use the pointer
// at once, so the names given must match the dialog's.
template <typename W>
W *child(QWidget &parent, const char *name)
{
    W *w = parent.findChild<W *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Replaces the text by key events rather than setText, so the dialog reacts after each key as it
// does for a user. Backspace on the selection empties the box first; an empty `text` therefore
// leaves the box empty instead of leaving the old value.
void type(QWidget &dialog, const char *box, const QString &text)
{
    QLineEdit *edit = child<QLineEdit>(dialog, box);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

class NewCabTest : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last: members go in reverse order, and the table and
    // registry below must be gone before the directory with their files.
    orv::test::TempDir dir;
    QString root;
    orv::ScopedMessageRecorder rec;
    // Owns the drawer table. CabinetTable only borrows this pointer, so it has to be cleared
    // before the fixture dies.
    std::unique_ptr<Table> cabinet;
    // Stays empty in this fixture; only NewCabRegistryTest fills it and points DBRegistry at it.
    std::unique_ptr<TKVWDBRegistry> registry;
    // Static because the edition hook is a lambda without captures. It is read at each call, so a
    // test can switch editions after SetUp, and SetUp has to reset it since the value outlives a
    // test.
    static inline bool contractor = false;

    // The demonstration cost database costs time to copy; only some tests want it.
    virtual bool withCostDatabase() const { return false; }

    // The order matters: the data root is copied before the table in it is opened, and the row is
    // posted before the table is published. withCostDatabase() is virtual and is called here
    // rather than in a constructor, so a derived fixture's answer counts.
    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root, QString(), QString(), withCostDatabase());
        orv::test::pointDataRootAt(root);
        cabinet = std::make_unique<Table>(root, QStringLiteral("Boxes.db"));
        cabinet->open();
        cabinet->append();
        // The starting point of the tests: numbering off, cost preferences on, Locked on. BoxID 1
        // is the key that stored() looks for, and fields not listed here, such as Prefix and
        // Suffix, start without a value from the test.
        const std::pair<const char *, QVariant> row[] = {
            {"BoxName", "First Drawer"}, {"BoxID", 1},      {"UserID", 7},          {"DataPath", "1.KVD"},
            {"AutoGen", false},          {"AutoNumber", 1}, {"FolderCount", 0},     {"UseTemplate", true},
            {"Locked", true},            {"B_UseFirst", false}, {"C_UseFirst", false}, {"B_MLF", 100.0},
            {"B_BASIS", "SYSTEM DEFAULT"},
        };
        for (const auto &[field, value] : row)
            cabinet->fieldByName(QLatin1String(field))->setValue(value);
        cabinet->post();
        // ShowDrawerProperties and AddDrawer take no table, so the current row of this one is what
        // they work on.
        CabinetTable = cabinet.get();
        contractor = false;
        ProductHooks hooks;
        hooks.contractorEdition = [] { return contractor; };
        SetProductHooks(hooks);
    }

    // Runs before the fixture's members are destroyed, so the global pointers are cleared while
    // their targets still exist. It also serves NewCabRegistryTest, which has no TearDown of its
    // own and relies on DBRegistry being cleared here.
    void TearDown() override
    {
        CabinetTable = nullptr;
        DBRegistry = nullptr;
        SetDialogServices(DialogServices{});
        SetDrawerCostDatabaseHooks({});
        SetProductHooks({});
        SetHelpViewer({});
        orv::test::pointDataRootAt(QString());
    }


    // Opens the file a second time, so it sees only what has been posted. An edit still pending in
    // `cabinet` does not show up here.
    QString stored(const char *field)
    {
        Table t(root, QStringLiteral("Boxes.db"));
        t.open();
        EXPECT_TRUE(t.locate(QStringLiteral("BoxID"), {1}));
        return t.fieldByName(QLatin1String(field))->asString();
    }

    // Reads through the table the dialog edits, so it includes changes that are not posted yet.
    // Comparing it with stored() tells an edited row from a saved one.
    QString buffer(const char *field) const { return cabinet->fieldByName(QLatin1String(field))->asString(); }
};

TEST_F(NewCabTest, TheDialogShowsTheDrawerRowWithItsCaptionsAndHints)
{
    TNewCab dlg(cabinet.get());
    dlg.show();
    EXPECT_EQ(dlg.DBEdit_BoxName->text(), "First Drawer");
    EXPECT_EQ(dlg.DBEdit_AutoNumber->text(), "1");
    EXPECT_FALSE(dlg.DBCheckBox_AutoGen->isChecked());
    EXPECT_TRUE(dlg.DBCheckBox_Locked->isChecked());
    EXPECT_EQ(dlg.DBEdit_B_BASIS->text(), "SYSTEM DEFAULT");
    EXPECT_TRUE(dlg.DBEdit_B_DB->isReadOnly());
    EXPECT_TRUE(dlg.DBEdit_C_MLF->isReadOnly());
    EXPECT_FALSE(dlg.DBEdit_BoxName->isReadOnly());

    EXPECT_EQ(dlg.DBEdit_FolderCount->toolTip(), "Auto-Number \"0\" fill width");
    EXPECT_EQ(dlg.DBCheckBox_Locked->toolTip(), "Uncheck this option to emulate scope 3 choosing scopes 1 and 2");
    EXPECT_EQ(dlg.Label_NextFile->text(), "Next Available File #:");
    EXPECT_EQ(dlg.GroupBox_Building->title(), "Building/A.P.S Options");
    EXPECT_EQ(dlg.GroupBox_Contents->title(), "Contents Options");
    // Caption and hint are joined with '|' so that one comparison covers both, and a mismatch
    // prints the whole pair.
    const std::pair<QPushButton *, const char *> buttons[] = {
        {dlg.Btn_Done, "Done|Accept Changes and Close"},
        {dlg.Btn_Cancel, "Cancel|Abort Changes and Exit"},
        {dlg.Btn_Help, "Help|Cabinet Help"},
        {dlg.Btn_BuildDB, "Build DB|Choose Building/A.P.S. Database"},
        {dlg.Btn_BuildLF, "Build LF|Set Building/A.P.S. Location Factors"},
        {dlg.Btn_UppDB, "UPP DB|Choose Contents Database"},
        {dlg.Btn_UppLF, "UPP LF|Set Contents Location Factors"},
    };
    for (const auto &[b, texts] : buttons)
        EXPECT_EQ(b->text() + "|" + b->toolTip(), QLatin1String(texts));
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(NewCabTest, AutoNumberingSwitchesTheFourBoxesAndTheSample)
{
    TNewCab dlg(cabinet.get());
    dlg.show();
    QLineEdit *boxes[] = {dlg.DBEdit_Prefix, dlg.DBEdit_AutoNumber, dlg.DBEdit_Suffix, dlg.DBEdit_FolderCount};
    // The colour is checked as well as the enabled flag: a switched-off box takes the
    // application's Button colour as its background, and a switched-on one the Base colour.
    // isVisible() is true only inside a shown window, which is why the dialog is shown before the
    // first call.
    auto expectState = [&](bool on) {
        const QColor colour = QApplication::palette().color(on ? QPalette::Base : QPalette::Button);
        for (QLineEdit *box : boxes) {
            EXPECT_EQ(box->isEnabled(), on) << box->objectName().toStdString();
            EXPECT_EQ(box->palette().color(QPalette::Base), colour) << box->objectName().toStdString();
        }
        EXPECT_EQ(dlg.Label_Sample->isVisible(), on);
    };
    expectState(false);
    EXPECT_EQ(dlg.Label_Sample->text(), "Auto-Naming Disabled");

    dlg.DBCheckBox_AutoGen->click();
    expectState(true);
    // The row has no prefix, suffix or width yet and AutoNumber is 1, so the sample is the bare
    // number.
    EXPECT_EQ(dlg.Label_Sample->text(), "1");
    EXPECT_EQ(cabinet->state(), DataSetState::Edit); // the click started the edit

    dlg.DBCheckBox_AutoGen->click();
    expectState(false);
    EXPECT_EQ(dlg.Label_Sample->text(), "Auto-Naming Disabled");
}

TEST_F(NewCabTest, TheSampleFollowsTheNumberingBoxes)
{
    struct Case {
        const char *prefix, *start, *suffix, *width, *sample;
        bool warned;
    };
    // The formatter's rules again, this time through the text boxes, where the start number and
    // the width can also be left empty; both then count as 0. With width 2 an empty start gives
    // "AB00".
    const Case cases[] = {
        {"AB", "5", "", "", "AB5", false},          // empty width: no zeros
        {"AB", "5", "", "0", "AB5", false},         //
        {"AB", "7", "-X", "9", "AB000000007-X", false},
        {"AB", "5", "", "3", "AB005", false},
        {"AB", "1234", "", "3", "AB1234", false},
        {"AB", "", "", "2", "AB00", false},         // empty start counts as 0
        {"AB", "5", "", "10", "AB ERROR ", true},
        {"AB", "5", "", "-1", "AB ERROR ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " width " + c.width);
        rec->clear();
        TNewCab dlg(cabinet.get());
        dlg.show();
        // The click toggles, so it turns numbering on only because each round starts from a row
        // with AutoGen false.
        dlg.DBCheckBox_AutoGen->click();
        type(dlg, "DBEdit_Prefix", QLatin1String(c.prefix));
        type(dlg, "DBEdit_Suffix", QLatin1String(c.suffix));
        type(dlg, "DBEdit_AutoNumber", QLatin1String(c.start));
        type(dlg, "DBEdit_FolderCount", QLatin1String(c.width));
        EXPECT_EQ(dlg.Label_Sample->text(), QLatin1String(c.sample));
        if (c.warned) {
            ASSERT_FALSE(rec->shown().empty());
            // Only the last message is compared. The boxes are typed key by key and the number of
            // messages on the way is left open.
            EXPECT_EQ(rec->shown().back().text, "Padding must be between 0 and 9");
            EXPECT_EQ(rec->shown().back().type, orv::MsgDlgType::Warning);
        } else {
            EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
        }
        // Drops this round's edit. Without it the next dialog would open on a row with AutoGen
        // already true, and its click would switch numbering off.
        cabinet->cancel();
    }
}

TEST_F(NewCabTest, AStartNumberThatIsNoNumberEndsTheSampleUpdateWithTheConversionError)
{
    TNewCab dlg(cabinet.get());
    dlg.show();
    dlg.DBCheckBox_AutoGen->click();
    type(dlg, "DBEdit_Prefix", "AB");
    type(dlg, "DBEdit_AutoNumber", "12");
    // Typed without clearing the box, so the text becomes "12x". The conversion fails before the
    // sample is rewritten, and the label keeps "AB12" from the last good number.
    QTest::keyClicks(dlg.DBEdit_AutoNumber, "x");
    EXPECT_EQ(dlg.Label_Sample->text(), "AB12");
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].kind, orv::ShownMessage::ExceptionBox);
    EXPECT_EQ(rec->shown()[0].text, "'12x' is not a valid integer value");

    // "Done" cannot store it either: the dialog stays.
    rec->clear();
    dlg.Btn_Done->click();
    // QDialog::Rejected is also the result of a dialog that has not finished, so the visibility
    // check below is what shows that it stayed open.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].kind, orv::ShownMessage::ExceptionBox);
}

TEST_F(NewCabTest, DoneNeedsAPrefixWhileAutoNumberingIsOn)
{
    TNewCab dlg(cabinet.get());
    dlg.show();
    dlg.DBCheckBox_AutoGen->click();
    // Prefix is still empty here. The refusal is an information message and leaves numbering on,
    // so entering a prefix is enough for the second press of Done.
    dlg.Btn_Done->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(rec->texts(), QStringList{"If Auto-Naming Is Used, a Prefix Must Be Entered."});
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Information);

    type(dlg, "DBEdit_Prefix", "CL");
    dlg.Btn_Done->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(cabinet->state(), DataSetState::Edit); // the caller posts
}

// A new user's way through the dialog: the name is selected to be typed over, Enter
// presses Done, and a drawer without a name is refused with the old name kept in the row.
TEST_F(NewCabTest, TheNameIsSelectedEnterIsDoneAndABlankNameIsRefused)
{
    TNewCab dlg(cabinet.get());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // Focus is only reported for the active window. The test stops here if activation fails,
    // because the focus and selection checks would then say nothing about the dialog.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(QApplication::focusWidget(), dlg.DBEdit_BoxName);
    EXPECT_EQ(dlg.DBEdit_BoxName->selectedText(), "First Drawer");
    EXPECT_TRUE(dlg.Btn_Done->isDefault());

    // A name of spaces is refused just like an empty one. Return goes to the edit box and reaches
    // Done because that is the default button.
    for (const char *blank : {"", "   "}) {
        rec->clear();
        type(dlg, "DBEdit_BoxName", QLatin1String(blank));
        QTest::keyClick(dlg.DBEdit_BoxName, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible()) << '"' << blank << '"';
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(rec->texts(), QStringList{"Please Enter a Name for the Drawer."});
        EXPECT_EQ(stored("BoxName"), "First Drawer");
    }
    type(dlg, "DBEdit_BoxName", QStringLiteral("Alpha"));
    QTest::keyClick(dlg.DBEdit_BoxName, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Read from the buffer, not the file: accepting the dialog does not post the row.
    EXPECT_EQ(buffer("BoxName"), "Alpha");
}

TEST_F(NewCabTest, CancelAsksFirst)
{
    struct Case {
        bool escapeKey;
        int answer;
        bool closes;
    };
    // Both ways out, the button and Escape, are combined with both answers. Only Yes closes the
    // dialog, and the result is Rejected in all four cases, so visibility is what distinguishes
    // them.
    for (const Case c : {Case{false, orv::mrNo, false}, Case{false, orv::mrYes, true}, Case{true, orv::mrNo, false},
                         Case{true, orv::mrYes, true}}) {
        SCOPED_TRACE(std::to_string(c.escapeKey) + " " + std::to_string(c.answer));
        rec->clear();
        TNewCab dlg(cabinet.get());
        dlg.show();
        type(dlg, "DBEdit_BoxName", "Renamed");
        // Queued before the key or click, because the question is asked and answered while that
        // event is being handled.
        rec->pushAnswer(c.answer);
        if (c.escapeKey)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.Btn_Cancel->click();
        EXPECT_EQ(rec->texts(), QStringList{"Abort and Lose All Changes ?"});
        EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Confirmation);
        EXPECT_EQ(rec->shown()[0].buttons, orv::mbYes | orv::mbNo);
        EXPECT_EQ(dlg.isVisible(), !c.closes);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(cabinet->state(), DataSetState::Edit); // the caller cancels
        // Puts "First Drawer" back and leaves edit state, so that the next round starts from the
        // same row.
        cabinet->cancel();
    }
}

TEST_F(NewCabTest, HelpOpensTheCabinetTopic)
{
    {
        // The inner scope closes the help table before the dialog is built. The topic number is
        // found through the screen name, so the name stored here must be the one the dialog uses.
        Table help(QDir(root).filePath("Help"), QStringLiteral("kvwhelp.db"));
        help.open();
        help.append();
        help.fieldByName("screen")->setAsString("Add Cabinet KVW");
        help.fieldByName("HelpTopic")->setAsInteger(4104);
        help.post();
    }
    orv::test::writeFile(HelpFilePath(), "help");
    int shownTopic = 0;
    // Replaces the real viewer and ignores the file path, so the help file's content is not read
    // by it. Returning true reports the topic as shown.
    SetHelpViewer([&](const QString &, int topic) {
        shownTopic = topic;
        return true;
    });
    TNewCab dlg(cabinet.get());
    EXPECT_EQ(dlg.HelpContext(), 4104);
    dlg.Btn_Help->click();
    EXPECT_EQ(shownTopic, 4104);
}

TEST_F(NewCabTest, TheCostPreferencesSwitchTheOptionGroups)
{
    // Preferences start switched off here, unlike the fixture's row, so that one click covers the
    // change to on. B_GMT is left empty to show that a box without text has no hint in either
    // state.
    cabinet->edit();
    cabinet->fieldByName("B_DB")->setAsString("Building One");
    cabinet->fieldByName("C_GMT")->setAsString("Contents GMT");
    cabinet->fieldByName("UseTemplate")->setAsBoolean(false);
    cabinet->post();

    TNewCab dlg(cabinet.get());
    dlg.show();
    QWidget *switched[] = {dlg.DBCheckBox_B_UseFirst, dlg.DBCheckBox_C_UseFirst, dlg.Btn_BuildDB,
                           dlg.Btn_BuildLF,           dlg.Btn_UppDB,             dlg.Btn_UppLF};
    auto expectState = [&](bool used) {
        for (QWidget *w : switched)
            EXPECT_EQ(w->isEnabled(), used) << w->objectName().toStdString();
        for (QGroupBox *g : {dlg.GroupBox_Building, dlg.GroupBox_Contents}) {
            // A group caption is black only while the preferences are used, so any other colour
            // counts as greyed.
            const QColor caption = g->palette().color(QPalette::WindowText);
            EXPECT_EQ(caption == QColor(Qt::black), used) << g->objectName().toStdString();
        }
        EXPECT_EQ(dlg.DBEdit_B_DB->toolTip(), used ? "Building One" : "");
        EXPECT_EQ(dlg.DBEdit_C_GMT->toolTip(), used ? "Contents GMT" : "");
        EXPECT_EQ(dlg.DBEdit_B_GMT->toolTip(), "");
    };
    expectState(false);
    dlg.DBCheckBox_UseTemplate->click();
    expectState(true);

    // While the preferences are used, a box's hint follows its text.
    cabinet->fieldByName("B_DB")->setAsString("Building Two");
    // The field was changed through the table and not by typing, so the hint has to follow the
    // data. With the preferences off, the same kind of change leaves the hint empty.
    EXPECT_EQ(dlg.DBEdit_B_DB->toolTip(), "Building Two");
    dlg.DBCheckBox_UseTemplate->click();
    expectState(false);
    cabinet->fieldByName("B_DB")->setAsString("Building One");
    EXPECT_EQ(dlg.DBEdit_B_DB->toolTip(), "");
}

TEST_F(NewCabTest, TheContractorEditionKeepsOnlyTheContentsOptionsAtTheTop)
{
    for (const bool isContractor : {false, true}) {
        SCOPED_TRACE(isContractor);
        contractor = isContractor;
        TNewCab dlg(cabinet.get());
        dlg.show();
        for (QWidget *w : {static_cast<QWidget *>(dlg.GroupBox_Building), static_cast<QWidget *>(dlg.Btn_BuildDB),
                           static_cast<QWidget *>(dlg.Btn_BuildLF)})
            EXPECT_EQ(w->isVisible(), !isContractor) << w->objectName().toStdString();
        EXPECT_TRUE(dlg.GroupBox_Contents->isVisible());
        // The cast relies on the dialog's top layout being a QVBoxLayout. The hidden building
        // group must remain in it: indexOf() gives -1 for a widget that is not there, and the
        // comparison below would then fail for the contractor edition.
        auto *layout = static_cast<QVBoxLayout *>(dlg.layout());
        EXPECT_EQ(layout->indexOf(dlg.GroupBox_Contents) < layout->indexOf(dlg.GroupBox_Building), isContractor);
        EXPECT_EQ(dlg.Btn_UppDB->text(), isContractor ? "Contents DB" : "UPP DB");
        EXPECT_EQ(dlg.Btn_UppLF->text(), isContractor ? "Contents LF" : "UPP LF");
    }
}

// The price-database screens as the tests script them.
struct PriceScreens {
    // What the database picker does when it opens, with the return value meaning confirmed or
    // cancelled. It must be set before a click that opens the picker, as calling an empty
    // std::function throws. install() does not reset it.
    static inline std::function<bool()> pick;
    // One entry per opened screen, in order, so a test can check both which screens came up and
    // that no other did.
    static inline QStringList calls;

    static void install()
    {
        calls.clear();
        DrawerCostDatabaseHooks hooks;
        // The flags are written as 1 or 0: the contents button gives "pick 1 0" and the building
        // button "pick 0 1".
        hooks.pickEstimateDatabaseOfKind = [](bool contents, bool building) {
            calls << QStringLiteral("pick %1 %2").arg(contents).arg(building);
            return pick();
        };
        // The first number is 1 when the owner is the dialog itself, found by its object name;
        // then come the kind as a number and the database name. "factors 1 0 ..." is thus the
        // building editor opened over this dialog.
        hooks.editDrawerLocationFactors = [](QWidget *owner, DrawerCostKind kind, const QString &database) {
            calls << QStringLiteral("factors %1 %2 %3")
                         .arg(owner && owner->objectName() == QLatin1String("NewCab"))
                         .arg(int(kind))
                         .arg(database);
        };
        SetDrawerCostDatabaseHooks(hooks);
    }
};

// The cost-database registry over a data root that holds the demonstration database.
class NewCabRegistryTest : public NewCabTest {
protected:
    bool withCostDatabase() const override { return true; }
    // The base SetUp has to run first because the registry is built over the data root it creates.
    void SetUp() override
    {
        NewCabTest::SetUp();
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        DBRegistry = registry.get();
    }
};

TEST_F(NewCabRegistryTest, ChoosingADatabaseStoresItsNamesAndGoesOnToTheLocationFactors)
{
    PriceScreens::install();
    cabinet->edit();
    cabinet->fieldByName("C_DB")->setAsString("Old Contents");
    cabinet->fieldByName("C_GMT")->setAsString("Old GMT");
    cabinet->post();
    TNewCab dlg(cabinet.get());
    dlg.show();

    // Cancelled: nothing changes.
    PriceScreens::pick = [] { return false; };
    dlg.Btn_UppDB->click();
    // The single entry also proves that the location factors were not opened after the cancel.
    EXPECT_EQ(PriceScreens::calls, QStringList{"pick 1 0"});
    EXPECT_EQ(buffer("C_DB"), "Old Contents");

    // Confirmed without a selection: both names are emptied, no factors.
    PriceScreens::calls.clear();
    // The picker returns no names itself: the choice passes to the dialog through the registry's
    // selection. Confirming with that selection cleared is therefore a way to remove the database
    // from the drawer.
    PriceScreens::pick = [] {
        DBRegistry->ClearSelection();
        return true;
    };
    dlg.Btn_UppDB->click();
    EXPECT_EQ(PriceScreens::calls, QStringList{"pick 1 0"});
    EXPECT_EQ(buffer("C_DB"), "");
    EXPECT_EQ(buffer("C_GMT"), "");
    EXPECT_EQ(dlg.DBEdit_C_DB->text(), "");

    // Confirmed with a selection: the names go to the row and the factors follow.
    PriceScreens::calls.clear();
    // Select()'s own result serves as the confirmation, so a failed selection would look like a
    // cancel and the checks below would fail.
    PriceScreens::pick = [] { return DBRegistry->Select(kDemoCostDbName, kDemoGmtName); };
    dlg.Btn_BuildDB->click();
    EXPECT_EQ(PriceScreens::calls,
              (QStringList{"pick 0 1", QStringLiteral("factors 1 0 ") + kDemoCostDbName}));
    EXPECT_EQ(buffer("B_DB"), kDemoCostDbName);
    EXPECT_EQ(buffer("B_GMT"), kDemoGmtName);
    EXPECT_EQ(dlg.DBEdit_B_GMT->text(), kDemoGmtName);
    // The hint follows at once because the fixture's row has UseTemplate on.
    EXPECT_EQ(dlg.DBEdit_B_DB->toolTip(), kDemoCostDbName);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(NewCabRegistryTest, LocationFactorsNeedARegisteredDatabase)
{
    PriceScreens::install();
    cabinet->edit();
    cabinet->fieldByName("B_DB")->setAsString(kDemoCostDbName);
    cabinet->fieldByName("B_GMT")->setAsString(kDemoGmtName);
    // This name is not in the registry, while the building side below has a registered one. The
    // same dialog thus shows both outcomes.
    cabinet->fieldByName("C_DB")->setAsString("No Such Database");
    cabinet->post();
    TNewCab dlg(cabinet.get());
    dlg.show();

    dlg.Btn_UppLF->click();
    EXPECT_EQ(rec->texts(), QStringList{"A database must be chosen first."});
    EXPECT_TRUE(PriceScreens::calls.isEmpty());

    rec->clear();
    dlg.Btn_BuildLF->click();
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    EXPECT_EQ(PriceScreens::calls, QStringList{QStringLiteral("factors 1 0 ") + kDemoCostDbName});
    // The names in the row are selected in the registry on the way to the editor, without the
    // picker being opened.
    EXPECT_EQ(DBRegistry->GetGMTName(), kDemoGmtName); // the drawer's names were selected

    // Without any registry no database is registered.
    DBRegistry = nullptr;
    // Only the global pointer was cleared; the fixture still owns the registry. B_DB still names
    // the demonstration database, so the refusal comes from the registry's absence and not from
    // the name.
    rec->clear();
    dlg.Btn_BuildLF->click();
    EXPECT_EQ(rec->texts(), QStringList{"A database must be chosen first."});
}

// ------------------------------------------------------------------ the callers

TEST_F(NewCabTest, DrawerPropertiesPostsTheEditsAfterDone)
{
    bool inBuffer = false;
    // The runner takes the place of the modal loop: it gets the dialog that the caller built,
    // operates it and returns its result as the modal result.
    RunnerGuard guard([&](QDialog &d) {
        d.show();
        type(d, "DBEdit_BoxName", "Claims 2026");
        child<QCheckBox>(d, "DBCheckBox_AutoGen")->click();
        type(d, "DBEdit_Prefix", "CL-");
        type(d, "DBEdit_AutoNumber", "40");
        type(d, "DBEdit_FolderCount", "4");
        child<QCheckBox>(d, "DBCheckBox_Locked")->click();
        // AutoNumber 40 at width 4 gives "0040" behind the prefix "CL-".
        EXPECT_EQ(child<QLabel>(d, "Label_Sample")->text(), "CL-0040");
        child<QPushButton>(d, "Btn_Done")->click();
        // Every edit is in the record buffer before the dialog goes.
        inBuffer = buffer("BoxName") == "Claims 2026" && buffer("AutoGen") == "True" && buffer("Prefix") == "CL-"
                   && buffer("AutoNumber") == "40" && buffer("FolderCount") == "4" && buffer("Locked") == "False";
        // Done has been pressed but the caller has not posted yet, so the file still holds the old
        // name.
        EXPECT_EQ(stored("BoxName"), "First Drawer");
        return d.result();
    });
    EXPECT_TRUE(ShowDrawerProperties());
    EXPECT_TRUE(inBuffer) << buffer("AutoGen").toStdString() << " " << buffer("Locked").toStdString();
    EXPECT_EQ(cabinet->state(), DataSetState::Browse);
    EXPECT_EQ(stored("BoxName"), "Claims 2026");
    EXPECT_EQ(stored("Prefix"), "CL-");
    EXPECT_EQ(stored("AutoNumber"), "40");
    EXPECT_EQ(stored("FolderCount"), "4");
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(NewCabTest, DrawerPropertiesDropsTheEditsAfterCancel)
{
    RunnerGuard guard([&](QDialog &d) {
        d.show();
        type(d, "DBEdit_BoxName", "Renamed");
        rec->pushAnswer(orv::mrYes);
        child<QPushButton>(d, "Btn_Cancel")->click();
        return d.result();
    });
    EXPECT_FALSE(ShowDrawerProperties());
    EXPECT_EQ(cabinet->state(), DataSetState::Browse);
    // Back to the old name in the buffer as well, so the caller has cancelled the edit and not
    // merely left it unposted.
    EXPECT_EQ(buffer("BoxName"), "First Drawer");
    EXPECT_EQ(stored("BoxName"), "First Drawer");
}

TEST_F(NewCabTest, ADrawerRowThatCannotBePostedIsTakenOutOfEdit)
{
    // Another drawer already has the key that the edited row is given: the post fails.
    cabinet->append();
    cabinet->fieldByName("BoxName")->setAsString("Zeta Drawer");
    cabinet->fieldByName("BoxID")->setAsInteger(2);
    cabinet->fieldByName("UserID")->setAsInteger(7);
    cabinet->post();
    // Appending moved the table to the new row; the properties must open on BoxID 1 again.
    ASSERT_TRUE(cabinet->locate(QStringLiteral("BoxID"), {1}));
    RunnerGuard guard([&](QDialog &d) {
        d.show();
        type(d, "DBEdit_BoxName", "Zeta Drawer");
        // Set directly in the shared buffer. Name, BoxID and UserID now equal those of the second
        // drawer, and the clash only shows when the caller posts.
        cabinet->fieldByName("BoxID")->setAsInteger(2);
        child<QPushButton>(d, "Btn_Done")->click();
        return d.result();
    });
    // Starts false so that the check after the try block also fails when no exception arrives.
    bool silent = false;
    try {
        ShowDrawerProperties();
    } catch (const orv::Exception &e) {
        silent = e.isSilent();
    }
    EXPECT_TRUE(silent);
    // One message in all: the failed post has reported itself, and the exception that travels on
    // is marked silent.
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].startsWith("General Database Exception\nPost Table Name : Boxes.db"))
        << rec->texts()[0].toStdString();
    EXPECT_EQ(cabinet->state(), DataSetState::Browse);
    EXPECT_EQ(stored("BoxName"), "First Drawer");
}

TEST_F(NewCabTest, ANewDrawerIsPostedAfterDone)
{
    // Done before AddDrawer, which then brings up the properties dialog for the row it appended.
    // TearDown resets the dialog services.
    RegisterDrawerPropertiesDialog();
    QString seenName;
    RunnerGuard guard([&](QDialog &d) {
        d.show();
        seenName = child<QLineEdit>(d, "DBEdit_BoxName")->text();
        type(d, "DBEdit_BoxName", "Second Drawer");
        child<QPushButton>(d, "Btn_Done")->click();
        return d.result();
    });
    QString name;
    AddDrawer(7, name);
    EXPECT_EQ(seenName, "Untitled Drawer"); // the appended row's defaults
    // The name comes back through the reference argument and is the one typed in the dialog, not
    // the default the row was appended with.
    EXPECT_EQ(name, "Second Drawer");
    EXPECT_EQ(cabinet->state(), DataSetState::Browse);
    EXPECT_EQ(cabinet->recordCount(), 2);

    Table t(root, QStringLiteral("Boxes.db"));
    t.open();
    EXPECT_TRUE(t.locate(QStringLiteral("BoxName"), {QStringLiteral("Second Drawer")}));
    // Adding a drawer also makes its folder under KVWUSER; DataPath in the posted row holds the
    // folder's name.
    EXPECT_TRUE(QFileInfo(QDir(root).filePath("KVWUSER/" + t.fieldByName("DataPath")->asString())).isDir());
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

} // namespace
