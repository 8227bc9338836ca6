/*
 * Drives the main window's menu items and tool buttons by their object names and checks their
 * captions, their states and what happens when they are fired. SetUp() prepares a user, drawers
 * and claims, and start() builds the form over that data, so whatever the form must see while it
 * is being built has to be written first. Dialogs opened by a command are handled by the functions
 * put into scripts under the dialog's name, which therefore have to be set before fire(). What
 * happened is then read from dialogsRun, from the messages in rec, from the stored preferences and
 * from the global tables.
 */
#include "appcore/Edition.h"
#include "appcore/tests/TestEdition.h"
#include "app/main/ToolPictures.h"
#include "app/main/MainForm.h"
#include "app/main/tests/MainWindowFixture.h"
#include "foundation/WindowRoutines.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/OrvaneReportForm.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/DataRootFixture.h"
#include "estimate/CostDbTree.h"
#include "pricing/DbEditor.h"
#include "pricing/Dbpick.h"
#include "pricing/PrintGmt.h"
#include "printing/Mtprtq.h"
#include "platform/report/ReportExport.h"
#include "reports/ReportTemplates.h"
#include "reports/TemplateForm01.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using orv::db::Table;

// A logged-in main window over a drawer with two claims (the second one closed), an
// empty drawer and a claim in the trash.
class MainCommandsTest : public MainWindowFixture {
public:
    // Both helpers below stamp their rows with this id, so it has to be looked up before the first
    // drawer or claim is added; -1 marks the time before that.
    int userId = -1;

    // The form is not built here. A test can still change the edition, the ini files or the
    // databases and then call start() to get a window that was built with them.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        loginAs(kUser, kPassword);
        userId = userIdOf(kUser);
        addDrawer(QStringLiteral("Mine"), 11);
        addDrawer(QStringLiteral("Empty"), 12);
        // Claims 1 and 2 share the drawer that start() chooses, and they differ in the closed
        // flag. The rule for closed claims finds its record by ClaimId 2, and the rule for two
        // selected claims needs both rows.
        addClaim(1, 11, false);
        addClaim(2, 11, true);
        addClaim(3, TMainForm::kTrashDrawer, false);
    }

    // The two-argument form hides the one of the base class, so the base has to be named in the
    // call; without the qualifier three arguments would not compile here.
    void addDrawer(const QString &name, int boxId) { MainWindowFixture::addDrawer(name, boxId, userId); }
    void addClaim(int id, int boxId, bool closed)
    {
        // The claim number is made from the id, so id 2 becomes "F-2" and each claim of the
        // fixture can be told apart.
        appendRow(root, QStringLiteral("Claims.db"),
                  {{"ClaimId", id}, {"BoxID", boxId}, {"UserID", userId}, {"ClaimNumber", QStringLiteral("F-%1").arg(id)},
                   {"ClaimIsClosed", closed}});
    }

    // The window after the login, its drawer tabs loaded and the first drawer chosen.
    void start()
    {
        form = std::make_unique<TMainForm>();
        // A failed ASSERT leaves start() but not the test that called it, so after a failure here
        // the test still goes on with its next line.
        ASSERT_TRUE(StartupOK);
        // Set by hand because start() does not show the window; the tests work on a form that
        // stays hidden unless they call show() themselves.
        MainWindowShown = true;
        chooseDrawer(QStringLiteral("Mine"));
    }
    // Searches the whole object tree below the form, submenus included, and gives null for an
    // unknown name. The helpers below use that null to go on to the tool buttons, whereas a test
    // that dereferences the result directly needs a name that exists.
    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }
    QToolButton *button(const char *name) const { return form->findChild<QToolButton *>(QLatin1String(name)); }
    // An action is tried first and a tool button second, so one list of names can mix both kinds.
    // A name that fits neither records a failure of its own, so that a misspelt name cannot pass
    // as a disabled command just because false is returned.
    bool enabled(const char *name) const
    {
        if (QAction *a = action(name))
            return a->isEnabled();
        QToolButton *b = button(name);
        EXPECT_NE(b, nullptr) << name;
        return b && b->isEnabled();
    }
    // Looks the name up in the same order as enabled() does, and an unknown name fails here too.
    bool visible(const char *name) const
    {
        if (QAction *a = action(name))
            return a->isVisible();
        QToolButton *b = button(name);
        EXPECT_NE(b, nullptr) << name;
        // Asks for isHidden() and not for isVisible(), because a child of a window that was not
        // shown is not visible to Qt even when nothing has hidden it. For example, SBNotes counts
        // as shown here while the form itself is still off the screen.
        return b && !b->isHidden();
    }
    // Fires a command as the user does, enabling it first when the view has not.
    void fire(const char *name)
    {
        // Qt ignores trigger() and click() on a disabled command, hence the enabling first. A test
        // that uses fire() thus shows what a command does, not that the present view offers it;
        // the rule table further down covers the latter.
        if (QAction *a = action(name)) {
            a->setEnabled(true);
            a->trigger();
        } else {
            // This ASSERT leaves fire() only, which is enough to keep the null button from being
            // used in the two lines after it.
            ASSERT_NE(button(name), nullptr) << name;
            button(name)->setEnabled(true);
            button(name)->click();
        }
    }
    // Reads the shared ini file directly, with the user's name as the section, so a test sees what
    // was really stored and not what the form remembers. A key that is not there gives an empty
    // string.
    QString pref(const QString &key) const
    {
        return orv::IniFile(ResolvePath(root, QStringLiteral("UserP.ini"))).readString(kUser, key, QString());
    }
};

// ---- the table ----

struct MenuCase {
    const char *menu; // the menu that holds the item
    // The object name, by which both the tests and the fixture's helpers find the item.
    const char *name;
    // Compared whole, with the ampersands that mark the access keys, so moving an access key to
    // another letter fails the test as well.
    const char *caption;
};

// Each row is checked from two sides: the item has to exist under its name with its caption, and
// the named menu has to list it among its own actions. An item that slipped into a neighbouring
// menu would keep its name and caption but fail the second check.
TEST_F(MainCommandsTest, EveryMenuHoldsItsItemsUnderTheirNamesAndCaptions)
{
    start();
    const MenuCase cases[] = {
        {"MainMenu1", "N1", "&File"},
        {"N1", "NewClaim1", "New Claim"},
        {"N1", "Find1", "&Find Claim..."},
        {"N1", "Print4", "Print Claim Documents"},
        {"Print4", "PrintAL1", "A.L.E. Estimate"},
        {"Print4", "PrintBlankContentsInvCtlSheet1", "Blank Contents Inventory Sheet"},
        {"N1", "PrinterSetup1", "Printer Setup..."},
        {"N1", "Exit1", "E&xit"},
        {"MainMenu1", "Drawer1", "&Drawer"},
        {"Drawer1", "DrawerProperties1", "Drawer Properties..."},
        {"MainMenu1", "View1", "&View"},
        {"View1", "mv6", "By Date of Loss"},
        {"View1", "LH", "Left-Handed Main Screen"},
        {"View1", "UseSetupWizard1", "Use Set-up Wizard"},
        {"MainMenu1", "Grid1", "&Grid"},
        {"MainMenu1", "Claim1", "Cl&aim"},
        {"Claim1", "NewScanDoc", "New Scanned Document"},
        {"MainMenu1", "Manage1", "Ma&nage"},
        {"Manage1", "AdhocReports1", "Management Reports..."},
        {"Manage1", "ConnectToPDA1", "Connect to PDA..."},
        {"MainMenu1", "N3", "&Communicate"},
        {"N3", "SetupConnection", "Email Connection Setup"},
        {"MainMenu1", "Tools2", "Tools"},
        {"Tools2", "rintV2AAppraisalWorksheets1", "Print V-2-A Appraisal Worksheets"},
        {"Tools2", "ToolMenu31", "Tool Menu 3"},
        {"MainMenu1", "Maintain1", "&Maintain"},
        {"Maintain1", "Reports2", "Template Reports..."},
        {"Maintain1", "LineItems1", "Global Mod Tables"},
        {"LineItems1", "MTPrintGMT1", "Print User Cost Book"},
        {"MainMenu1", "Tools1", "&Security"},
        {"Tools1", "UserProperties1", "Change Password"},
        {"MainMenu1", "Help1", "&Help"},
        {"Help1", "DTIandContentsTutorial1", "DTI - Contents Tutorial"},
        {"MainMenu1", "EditDatabase1", "ORVANE Only"},
        {"EditDatabase1", "EditTips1", "Edit Tips"},
        {"OutlinePopupMenu", "New2", "New"},
        {"OutlinePopupMenu", "Print3", "Print"},
        {"OutlinePopupMenu", "Pack1", "Pack"},
    };
    for (const MenuCase &c : cases) {
        // Adds the item's name to each failure inside the loop; without it a failed row would show
        // only the line and not which item was meant.
        SCOPED_TRACE(c.name);
        QAction *item = action(c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.caption));
        // The same name can belong to an action and to a menu widget. N1 is looked up as an action
        // in the first row and as a widget in the second, and the type given to findChild() keeps
        // the two apart.
        QWidget *menu = form->findChild<QWidget *>(QLatin1String(c.menu));
        ASSERT_NE(menu, nullptr);
        // A menu lists its direct entries only, so PrintAL1 has to be looked for in Print4 and
        // would not be found in N1, although N1 holds Print4.
        EXPECT_TRUE(menu->actions().contains(item));
    }
    // The separators that other code reaches by name.
    EXPECT_TRUE(action("NT6")->isSeparator());
    EXPECT_TRUE(action("N4")->isSeparator());

    struct ToolCase {
        const char *name;
        const char *hint;
    };
    const ToolCase tools[] = {{"SBClaim", "New Claim"},          {"SBUp", "Return To Claim Grid"},
                              {"SpeedButton1", "Exit System"},   {"SBPhoto", "New Image"},
                              {"SBDoc", "New Scanned Image"},    {"SBUNARC", "Unarchive claims"},
                              {"SBAutoact", "Maintain Automatic Actions"}, {"SBMin", "Minimize Work Area"}};
    for (const ToolCase &t : tools) {
        ASSERT_NE(button(t.name), nullptr) << t.name;
        EXPECT_EQ(button(t.name)->toolTip(), QString::fromUtf8(t.hint));
        EXPECT_TRUE(button(t.name)->autoRaise());
        // True at any depth below the panel, so a button may sit in a container inside it.
        EXPECT_TRUE(form->SBPanel->isAncestorOf(button(t.name)));
    }

    // Design states that nothing at start-up changes.
    EXPECT_FALSE(visible("EmptyPDATrash1"));
    EXPECT_FALSE(enabled("EmptyPDATrash1"));
    EXPECT_FALSE(visible("MultiDeleteMenu"));
    EXPECT_TRUE(button("SBMin")->isChecked());
    EXPECT_FALSE(button("SBMax")->isChecked());
    // The Tag is what a command works by, not decoration: a later test gives mv1 another Tag and
    // gets another sort order from the same item.
    EXPECT_EQ(action("mv8")->property("Tag").toInt(), 10);
    EXPECT_EQ(action("ToolMenu21")->property("Tag").toInt(), 2);
    EXPECT_EQ(form->findChild<QAction *>(QStringLiteral("Action_SwitchFocusToTree"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+T")));
}

// ---- the state rules ----

struct RuleCase {
    const char *view;
    // Runs after start() and before the command update, so it begins with the drawer "Mine" shown
    // and only has to make the difference that the case is about.
    std::function<void(MainCommandsTest &)> arrange;
    // Names that must be enabled, and below it those that must not be. A command in neither list
    // is not checked for that view, so leaving one out says nothing about it.
    QList<const char *> on;
    QList<const char *> off;
};

// A class of its own for the parameter, so that the plain tests can go on using the fixture
// without one.
class CommandRulesTest : public MainCommandsTest, public ::testing::WithParamInterface<int> {};

// Gives one row of the table, which is built at the first call and kept for the whole run. The
// index is not checked, so the range given to the test suite below has to match the number of
// rows; at present the valid values are 0 to 7.
const RuleCase &ruleCase(int i)
{
    static const RuleCase cases[] = {
        {"a drawer with claims",
         [](MainCommandsTest &) {},
         {"SpeedButton1", "SBPsetup", "SBClaim", "NewClaim1", "SBDrawer", "Drawer1", "DeleteDrawer1", "DrawerProperties1",
          "CopyClaim1", "CloseClaim1", "DeleteClaim1", "SBARC", "ArchiveClaim1", "SBUNARC", "Find1",
          "SelectAllClaimsinDrawer1", "SBExport", "Import1", "SBSend", "SBReceive", "PrintBlankForm1", "EmptyTrash1",
          "SBContacts", "SBReports", "View1", "Manage1", "N3", "Tools2", "Maintain1"},
         {"SBUp", "Grid1", "SBMax", "SBMin", "Print1", "SBQuickReport", "PrintLossControlSheet1", "SBEstimate",
          "NewEstimate1", "SBPhoto", "PrintBuildingEstimate1"}},
        {"a closed claim",
         [](MainCommandsTest &) { FolderTable->locate(QStringLiteral("ClaimId"), {2}); },
         {"CopyClaim1", "DeleteClaim1"},
         {"CloseClaim1"}},
        {"two selected claims",
         [](MainCommandsTest &t) {
             // Rows 0 and 1 are the two claims of the drawer "Mine". With more than one row
             // selected, commands for a single claim such as CopyClaim1 go off while DeleteClaim1
             // and the archive commands stay on.
             t.form->ClaimGrid->gridModel()->selectRow(0);
             t.form->ClaimGrid->gridModel()->selectRow(1);
         },
         {"SpeedButton1", "DeleteClaim1", "SBARC", "ArchiveClaim1", "EmptyTrash1", "SBContacts", "LineItems1"},
         {"SBClaim", "NewClaim1", "SBDrawer", "Drawer1", "DeleteDrawer1", "DrawerProperties1", "CopyClaim1",
          "CloseClaim1", "SBUNARC", "Find1", "SelectAllClaimsinDrawer1", "SBExport", "View1", "Manage1", "N3",
          "Tools2", "Maintain1"}},
        {"an empty drawer",
         [](MainCommandsTest &t) { t.chooseDrawer(QStringLiteral("Empty")); },
         {"SBClaim", "NewClaim1", "DrawerProperties1", "SBUNARC", "UnarcClaim1", "SBExport"},
         {"SBARC", "CloseClaim1", "CopyClaim1", "DeleteClaim1", "ArchiveClaim1", "Find1"}},
        {"all claims",
         [](MainCommandsTest &t) { t.chooseSystemView(0); },
         {"SBDrawer", "Drawer1", "SBARC", "ArchiveClaim1", "SBUNARC", "Find1", "EmptyTrash1"},
         {"SBClaim", "NewClaim1", "DrawerProperties1", "CopyClaim1", "CloseClaim1", "DeleteClaim1", "SBExport",
          "Export1", "SBSend"}},
        {"the claim view",
         [](MainCommandsTest &t) { t.form->Vpager->setCurrentIndex(1); },
         {"SpeedButton1", "SBPsetup", "SBUp", "Grid1", "SBMax", "SBMin", "Print1", "SBQuickReport",
          "PrintLossControlSheet1", "PrintBlankDiagramSheet1", "PrintBlankPhotosheet1",
          "PrintBlankContentsInvCtlSheet1"},
         {"SBClaim", "SBDrawer", "Drawer1", "View1", "Manage1", "SBARC", "Find1", "EmptyTrash1", "PrintBlankForm1",
          "SBContacts", "SBEstimate", "NewEstimate1", "SBPhoto", "PrintBuildingEstimate1", "PrintAL1"}},
        {"the claim view with a photo section",
         [](MainCommandsTest &t) {
             t.form->Vpager->setCurrentIndex(1);
             // The claim view alone leaves SBPhoto off, as the case before shows. This Tag on the
             // button is the one thing that differs here, and it switches on both the button and
             // its menu item NewPhoto1.
             t.button("SBPhoto")->setProperty("Tag", 5);
         },
         {"SBPhoto", "NewPhoto1"},
         {"SBEstimate", "NewEstimate1", "SBDoc"}},
        {"the trash in the claim view",
         [](MainCommandsTest &t) {
             t.chooseSystemView(1);
             t.form->Vpager->setCurrentIndex(1);
             // The same Tag as in the case before, but with the trash as the chosen view. The
             // photo commands must stay off all the same, so the trash has to win over the Tag.
             t.button("SBPhoto")->setProperty("Tag", 5);
         },
         {"SBUp", "Grid1"},
         {"SBPhoto", "NewPhoto1"}},
    };
    return cases[i];
}

// Builds the window, brings it into the state of one row and compares the commands with the two
// lists. Each row gets a fresh fixture, so the selection or Tag of one case does not reach the
// next.
TEST_P(CommandRulesTest, EachViewEnablesItsCommands)
{
    const RuleCase &c = ruleCase(GetParam());
    SCOPED_TRACE(c.view);
    start();
    c.arrange(*this);
    // The update is run by hand after the arrangement, so that the states read below belong to the
    // arranged view and do not depend on what the arrangement happened to set off.
    form->UpdateCommands();
    // EXPECT and not ASSERT, so one run reports all the commands that are wrong for this view.
    for (const char *name : c.on)
        EXPECT_TRUE(enabled(name)) << name;
    for (const char *name : c.off)
        EXPECT_FALSE(enabled(name)) << name;
}

// The end of the range is left out, so this gives the indexes 0 to 7 for the eight rows. A row
// added to the table is not run until the 8 is raised, and a larger number than there are rows
// would read past the table.
INSTANTIATE_TEST_SUITE_P(Views, CommandRulesTest, ::testing::Range(0, 8));

// Every tool button shows a picture, with what it does as its hint; the pictures are
// drawn by the program where the icon theme has none, and the claim tree's document kinds
// show the picture of their new-document button.
TEST_F(MainCommandsTest, EveryToolButtonShowsAPictureWithItsHint)
{
    start();
    const QList<QToolButton *> tools =
        button("SBClaim")->parentWidget()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    // The loop below passes on an empty list, so the least number of buttons is asserted first.
    // Only direct children were collected, which means that buttons moved into a nested container
    // would lower this count.
    ASSERT_GE(tools.size(), 32);
    for (const QToolButton *b : tools) {
        const std::string name = b->objectName().toStdString();
        EXPECT_FALSE(b->icon().isNull()) << name;
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
        EXPECT_FALSE(b->toolTip().isEmpty()) << name;
        // Asks the program's own drawing directly. The icon checked above may have come from the
        // icon theme and would then hide a button that has no drawn picture.
        EXPECT_FALSE(DrawnToolButtonPicture(b->objectName()).pixmap(16, 16).isNull()) << name;
    }
    EXPECT_EQ(button("SBClaim")->toolTip(), "New Claim");
    EXPECT_EQ(button("SBMin")->toolTip(), "Minimize Work Area");
    for (int kind : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 16, 17})
        EXPECT_FALSE(DocumentKindPicture(kind).isNull()) << kind;
    // A kind without a picture has to give a null icon and not some default one.
    EXPECT_TRUE(DocumentKindPicture(5).isNull());
}

// Both rules are followed through changes of a global or a form field with an update after each,
// so a command has to be able to go back off as well as come on.
TEST_F(MainCommandsTest, TheGlobalModTablesNeedLevelTenAndTheMakerSwitchShowsItsMenu)
{
    start();
    // The values lie on both sides of the limit: 9 is too low, 10 is just enough and 100 shows
    // that higher levels count too, so an exact comparison with 10 would fail.
    CurrentAccessLevel = 9;
    form->UpdateCommands();
    EXPECT_FALSE(enabled("LineItems1"));
    CurrentAccessLevel = 10;
    form->UpdateCommands();
    EXPECT_TRUE(enabled("LineItems1"));
    CurrentAccessLevel = 100;
    form->UpdateCommands();
    EXPECT_TRUE(enabled("LineItems1"));

    EXPECT_FALSE(visible("EditDatabase1"));
    form->FirstProgramArgument = QStringLiteral("/mbympiapui");
    form->UpdateCommands();
    EXPECT_TRUE(visible("EditDatabase1"));
    // This argument has one letter more at its end and is in capitals. It must not count, and the
    // menu that the argument before had brought up has to disappear at the next update.
    form->FirstProgramArgument = QStringLiteral("/MBYMPIAPUIX");
    form->UpdateCommands();
    EXPECT_FALSE(visible("EditDatabase1"));
}

// ---- the editions ----

TEST_F(MainCommandsTest, TheAdjusterEditionShowsItsCommandsAndColumns)
{
    start();
    form->FitWindowToEdition();
    for (const char *name : {"DTIandContentsTutorial1", "PrintAL1", "NewNotebook1", "GlobalActions1", "FeeSchedules1",
                             "SBAPS", "SBNotes", "SBAutoact", "N3", "Tools2", "mv3", "mv6"})
        EXPECT_TRUE(visible(name)) << name;
    EXPECT_EQ(action("NewClaim1")->text(), "New Claim");
    // The grid's columns take their title, width and visibility from the fields of this table, so
    // the column rules are checked on the fields and not on the grid.
    orv::db::Field *first = FolderTable->fieldByName(QStringLiteral("Primary Ins First Name"));
    EXPECT_EQ(first->displayLabel(), "First Name");
    EXPECT_EQ(first->displayWidth(), 10);
    EXPECT_TRUE(first->visible());
    EXPECT_TRUE(FolderTable->fieldByName(QStringLiteral("PolicyNumber"))->visible());
}

TEST_F(MainCommandsTest, TheContractorEditionSpeaksOfFilesAndHidesTheAdjustersCommands)
{
    // Has to stand before start(), so that the window is already built under this edition; it
    // stays in force until the test ends.
    ScopedTestEdition contractor(Edition::Contractor);
    start();
    // Taken before the fit because the fit widens this column by one; the two width checks at the
    // end of the test work from the old value.
    const int numberWidth = FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->displayWidth();
    form->FitWindowToEdition();

    EXPECT_EQ(action("NewClaim1")->text(), "New File");
    EXPECT_EQ(action("CloseClaim1")->text(), "Close File");
    EXPECT_EQ(action("CopyClaim1")->text(), "Copy File");
    EXPECT_EQ(action("UnarcClaim1")->text(), "Unarchive File");
    EXPECT_EQ(action("Find1")->text(), "Find File");
    EXPECT_EQ(action("SelectAllClaimsinDrawer1")->text(), "Select ALL In Drawer");
    EXPECT_EQ(action("Claim1")->text(), "The F&ile");
    // No two menus of the menu bar share a title.
    QStringList titles;
    for (QAction *menu : form->menuBar()->actions())
        if (menu->isVisible())
            titles << menu->text().remove(QLatin1Char('&'));
    // removeDuplicates() returns how many entries it took out, so 0 means that all titles differ.
    // The ampersands were removed before, since "&File" and "Fi&le" would look different as
    // strings but read the same to the user.
    EXPECT_EQ(titles.removeDuplicates(), 0) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(action("Export1")->text(), "Export File Info...");
    EXPECT_EQ(button("SBARC")->toolTip(), "Archive File File(s)");
    EXPECT_EQ(button("SBUNARC")->toolTip(), "Unarchive File File(s)");
    EXPECT_EQ(button("SBUp")->toolTip(), "File Grid");
    EXPECT_EQ(button("SBClaim")->toolTip(), "New File");

    // Caption and Tag have to change together, because the Tag decides on the sort order. If only
    // the caption changed, "By Client" would still sort the way the item did before.
    EXPECT_EQ(action("mv1")->text(), "By Client");
    EXPECT_EQ(action("mv1")->property("Tag").toInt(), 3);
    EXPECT_EQ(action("mv2")->text(), "By Office #");
    EXPECT_EQ(action("mv2")->property("Tag").toInt(), 1);
    EXPECT_EQ(action("mv4")->text(), "By File #");
    EXPECT_EQ(action("mv4")->property("Tag").toInt(), 4);

    for (const char *name : {"mv3", "mv6", "mv8", "Print4", "PrintBlankForm1", "UseSetupWizard1", "NewEstimate1",
                             "NewDiagram1", "CostQuery1", "N3", "Tools2", "AppointmentBook1", "Tips1",
                             "DTIandContentsTutorial1", "SBEstimate", "SBAPS", "SBSend", "SBFees", "SBAutoact"})
        EXPECT_FALSE(visible(name)) << name;
    for (const char *name : {"PrintContentsEstimate1", "NewContentsEstimate1", "NewPhoto1", "NewNotebook1",
                             "AddressBook1", "EditDepreciationtables1", "LineItems1", "Export1", "Import1", "SBClaim",
                             "SBUp", "SpeedButton1", "SBUPP", "SBNotes"})
        EXPECT_TRUE(visible(name)) << name;

    // The remaining buttons in two rows from the contents button.
    const QRect origin = button("SBUPP")->geometry();
    // The expected places are worked out from the size of the first button: a column is one button
    // width, the second row lies one button height lower, and some groups have an extra gap. With
    // a width of 25 and a scale of one, SBARC would stand at 53 + 4 * 25 + 10 = 163 and SBMin at
    // 53 + 7 * 25 + 25 = 253.
    const int left = ScaleX(53), top = ScaleY(1);
    EXPECT_EQ(origin.topLeft(), QPoint(left, top));
    EXPECT_EQ(button("SBReport")->pos(), QPoint(left, top + origin.height()));
    EXPECT_EQ(button("SBARC")->pos(), QPoint(left + 4 * origin.width() + ScaleX(10), top));
    EXPECT_EQ(button("SBMin")->pos(), QPoint(left + 7 * origin.width() + ScaleX(25), top + origin.height()));
    EXPECT_EQ(button("SBAttach")->pos(), QPoint(left + 2 * origin.width(), top));
    // No shown button of the tool bar lies over another.
    const QList<QToolButton *> tools =
        button("SBUPP")->parentWidget()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    // Hidden buttons are passed over because they may keep their old place under a shown one.
    // Buttons that merely touch do not intersect: one from 0 to 24 and the next from 25 are fine.
    for (const QToolButton *a : tools)
        for (const QToolButton *b : tools)
            if (a != b && !a->isHidden() && !b->isHidden()) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " over " << b->objectName().toStdString();
            }

    // Looked up by position and not by name, so the loop checks the order of the first six columns
    // together with their titles.
    const QStringList labels = {"TOLK Office", "Client Last Name", "First Name", "Property  Address", "File #", "Case #"};
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(FolderTable->field(i)->displayLabel(), labels[i]);
        EXPECT_TRUE(FolderTable->field(i)->visible());
    }
    EXPECT_FALSE(FolderTable->fieldByName(QStringLiteral("DateOfLoss"))->visible());
    EXPECT_EQ(FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->displayWidth(), numberWidth + 1);
    // The address column gives up what the number column takes, so the two add up to 68 - 24 = 44.
    // With an old number width of 12 they become 13 and 31.
    EXPECT_EQ(FolderTable->fieldByName(QStringLiteral("LStreet"))->displayWidth(), 68 - 24 - (numberWidth + 1));
    EXPECT_GE(FolderTable->fieldByName(QStringLiteral("Primary Ins First Name"))->displayWidth(), 10);
}

// ---- the handlers ----

TEST_F(MainCommandsTest, AViewOrderSortsTheGridAndIsRemembered)
{
    // A command has two effects here: the order is stored under "Main-Index" for the next start,
    // and the open table is sorted by it at once. Both are checked, since either could work
    // without the other.
    start();
    fire("mv6");
    EXPECT_EQ(pref("Main-Index"), "DateOfLoss");
    EXPECT_EQ(FolderTable->indexFieldNames().value(0), "DateOfLoss");
    fire("mv8");
    EXPECT_EQ(pref("Main-Index"), "ClaimID");
    // Compared in capitals because the preference spells the field "ClaimID" while the table's own
    // column is "ClaimId".
    EXPECT_EQ(FolderTable->indexFieldNames().value(0).toUpper(), "CLAIMID");
    fire("mv2");
    EXPECT_EQ(pref("Main-Index"), "UsersClaimName");

    // Only the Tag is changed, not the item, and the stored order follows it. This is what lets
    // the editions share one handler and give the same item another meaning.
    action("mv1")->setProperty("Tag", 3); // the contractor's "By Client"
    fire("mv1");
    EXPECT_EQ(pref("Main-Index"), "Primary Ins Last Name");
}

TEST_F(MainCommandsTest, TheSetupWizardItemFlipsItsTickAndStoresIt)
{
    start();
    QAction *wizard = action("UseSetupWizard1");
    // The rest of the test counts on the tick being set at the start: the first firing must store
    // FALSE and the second TRUE. From the other state both would come out reversed.
    ASSERT_TRUE(wizard->isChecked());
    fire("UseSetupWizard1");
    EXPECT_FALSE(wizard->isChecked());
    EXPECT_EQ(pref("UseSetUpWizard"), "FALSE");
    fire("UseSetupWizard1");
    EXPECT_TRUE(wizard->isChecked());
    EXPECT_EQ(pref("UseSetUpWizard"), "TRUE");
}

TEST_F(MainCommandsTest, PreferencesTakeEffectWhenTheDialogCloses)
{
    start();
    // Written after start(), so the form was built without these values. That its two flags are
    // false after the command shows that the preferences are read again when the dialog closes.
    WriteUserPrefBool(QStringLiteral("UseDrawerWarning"), false);
    WriteUserPrefBool(QStringLiteral("ShowImpClaimWiz"), false);
    // Drops whatever start() may have recorded, so the empty list below speaks of this command
    // alone.
    rec->clear();
    fire("Preferences1");
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_EQ(dialogsRun.last(), "Form_MTPref");
    EXPECT_FALSE(form->UseDrawerWarning);
    EXPECT_FALSE(form->ShowImpClaimWiz);

    // The user switches both warnings on again, and gives the Tools menu a program.
    scripts[QStringLiteral("Form_MTPref")] = [](QDialog &d) {
        auto *list = d.findChild<QListWidget *>(QStringLiteral("CategoryList"));
        // Picks the category before touching its controls, as a user would have to. first() needs
        // a match, so a renamed category stops the test here.
        list->setCurrentItem(list->findItems(QStringLiteral("Warning Notices"), Qt::MatchExactly).first());
        d.findChild<QCheckBox *>(QStringLiteral("UseDrawerWarning"))->setChecked(true);
        d.findChild<QCheckBox *>(QStringLiteral("ShowImpClaimWiz"))->setChecked(true);
        list->setCurrentItem(list->findItems(QStringLiteral("Tools Menu"), Qt::MatchExactly).first());
        // Only the name is filled in and the command that belongs to it is left empty; this is the
        // half entry on which the message count below rests.
        d.findChild<QLineEdit *>(QStringLiteral("ToolM2Name"))->setText(QStringLiteral("Half Entry"));
        d.findChild<QPushButton *>(QStringLiteral("BitBtn_Done"))->click();
    };
    fire("Preferences1");
    EXPECT_TRUE(form->UseDrawerWarning);
    EXPECT_TRUE(form->ShowImpClaimWiz);
    EXPECT_TRUE(visible("ToolMenu21"));
    EXPECT_EQ(action("ToolMenu21")->text(), "Half Entry");
    EXPECT_EQ(rec->texts().size(), 1); // the half entry was refused with a message
}

TEST_F(MainCommandsTest, TheTipOfTheDayFollowsStartUpUnlessSwitchedOffWhileTipsAlwaysShowIt)
{
    start();
    // Starts the timer by hand and lets the event loop run, since a timer does not fire without
    // it. The wait of 200 ms has to be longer than the timer's interval.
    form->TipsTimer->start();
    QTest::qWait(200);
    EXPECT_EQ(dialogsRun.count("Form_MTTips"), 1);
    EXPECT_FALSE(form->TipsTimer->isActive());

    WriteUserPrefBool(QStringLiteral("Tips-Show"), false);
    form->TipsTimer->start();
    QTest::qWait(200);
    // The count is still 1 although the timer ran again, so the stored preference held the dialog
    // back. The menu command after it raises the count to 2 with the same preference in place.
    EXPECT_EQ(dialogsRun.count("Form_MTTips"), 1);
    fire("Tips1");
    EXPECT_EQ(dialogsRun.count("Form_MTTips"), 2);
    fire("EditTips1");
    EXPECT_EQ(dialogsRun.last(), "Form_MTTipsE");
}

// SBMax hides the left pane in the claim view. The grid command then has to undo both things, the
// page and the hidden pane; otherwise the user would be back at the grid without the drawers.
TEST_F(MainCommandsTest, TheGridCommandReturnsToTheGridWithTheLeftPaneBack)
{
    start();
    form->Vpager->setCurrentIndex(1);
    form->UpdateCommands();
    fire("SBMax");
    EXPECT_TRUE(form->VPager2->isHidden());
    fire("Grid1");
    EXPECT_EQ(form->Vpager->currentIndex(), 0);
    EXPECT_FALSE(form->VPager2->isHidden());
    EXPECT_TRUE(button("SBMin")->isChecked());
    // Read without a call to UpdateCommands() in between, so going back to the grid has to bring
    // the command states up to date by itself.
    EXPECT_FALSE(enabled("SBUp"));
}

TEST_F(MainCommandsTest, CustomDatabaseItemsOpensTheUsersOwnItems)
{
    start();
    QString caption;
    QString lines;
    // The title and the table name are read while the dialog is open, because the global table
    // pointer is meant to point to the custom items during that time only.
    scripts[QStringLiteral("OverrideForm")] = [&](QDialog &d) {
        caption = d.windowTitle();
        lines = RepairsTable->tableName();
        d.accept();
    };
    orv::db::Table *before = RepairsTable;
    fire("CustomRepairs1");
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("OverrideForm")));
    EXPECT_EQ(caption, QStringLiteral("System Maintenance - Custom Line Items"));
    EXPECT_EQ(lines.compare(QStringLiteral("Custom.db"), Qt::CaseInsensitive), 0) << lines.toStdString();
    // The pointer has to be the same one as before the command, or later code would go on working
    // on the custom items.
    EXPECT_EQ(RepairsTable, before);
}

TEST_F(MainCommandsTest, ThePracticeCommandsOpenTheirWindowsAndExitSystemCloses)
{
    start();
    // The contact manager, the appointment book and the fee schedules open from their menu
    // items and tool buttons.
    const std::pair<const char *, const char *> practice[] = {{"AddressBook1", "Form_mtaddr"},
                                                              {"SBContacts", "Form_mtaddr"},
                                                              {"AppointmentBook1", "Form_MTApptBk"},
                                                              {"SBAppointments", "Form_MTApptBk"},
                                                              {"FeeSchedules1", "Form_MTSchIdx"},
                                                              {"SBFees", "Form_MTSchIdx"},
                                                              {"AutoAct1", "Form_action"},
                                                              {"SBAutoact", "Form_action"},
                                                              {"GlobalActions1", "Form_action"},
                                                              {"DiaryGroups1", "Form_MTDiaryM"},
                                                              {"SBDiaryG", "Form_MTDiaryM"},
                                                              {"DiaryReport1", "Form_MTDiaryP"},
                                                              {"AdhocReports1", "Form_MTAdHoc"}};
    // Both records are emptied before each command, so that a window opened by the menu item
    // cannot make the tool button after it pass.
    for (const auto &[command, window] : practice) {
        rec->clear();
        dialogsRun.clear();
        fire(command);
        EXPECT_TRUE(dialogsRun.contains(QLatin1String(window))) << command;
        EXPECT_TRUE(rec->texts().isEmpty()) << command;
    }
    // The print queue opens on the user's queue.
    rec->clear();
    fire("PrintQueue1");
    EXPECT_TRUE(dialogsRun.contains("Form_MTQueue"));
    EXPECT_TRUE(rec->texts().isEmpty());
    // The diagram library opens to be maintained.
    fire("MaintainDiagramLibrary1");
    EXPECT_TRUE(dialogsRun.contains("DiagLibraryForm"));
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();

    // "Exit System" closes the window (its question is switched off here).
    WriteUserPrefBool(QStringLiteral("UseExitWarning"), true);
    // Shown first because a window that was never shown is not visible anyway, and the check after
    // the command would then prove nothing.
    form->show();
    fire("SpeedButton1");
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(ShutdownStarted);
}

// Maintain > "Template Reports..." opens the template editor, which makes a template that
// the reports' "Insert Template" then offers.
TEST_F(MainCommandsTest, TemplateReportsMakesATemplateForReports)
{
    start();
    Table groups(root, QStringLiteral("RPTTMPGR.DB"));
    groups.open();
    // Adds the group only when it is missing, so the test works whether or not the new data root
    // already brings it along.
    if (!groups.findKey({QStringLiteral("User Templates")}))
        appendRow(root, QStringLiteral("RPTTMPGR.DB"), {{"Group Name", QStringLiteral("User Templates")}});
    groups.close();
    // The two dialogs are nested: the click on NewBtn opens the second one while the first is
    // still running. Both functions therefore have to be in place before the command is fired.
    scripts[QStringLiteral("OpenTemplateDlg")] = [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("NewBtn"))->click(); };
    scripts[QStringLiteral("NewTemplateDlg")] = [](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("TemplateNameEdit"))->setText(QStringLiteral("Made In Editor"));
        d.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
    };
    fire("Reports2");
    // The editor is looked up after fire() has returned, so it has to be a window that stays open
    // beside the main form, as a child of it.
    auto *editor = form->findChild<TTemplateForm01 *>(QStringLiteral("TemplateForm01"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasTemplate());
    EXPECT_TRUE(editor->isVisible());
    // Read while the editor is still open, since its table is not to be used after close().
    const int group = editor->templateTable()->fieldByName(QStringLiteral("TemplateGroupIndex"))->asInteger();
    editor->close();
    EXPECT_TRUE(TemplateExists(group, QStringLiteral("Made In Editor")));
}

TEST_F(MainCommandsTest, TheStatusBarPartsRunTheirCommands)
{
    start();
    rec->clear();
    // The answer is queued before the click because the question is asked while the event is being
    // handled. With No the trash keeps its claim.
    rec->pushAnswer(orv::mrNo);
    // The casts give both pointers the same type; a braced list of two different pointer types
    // could not be looped over like this.
    for (QWidget *part : {static_cast<QWidget *>(form->PLeftStatus), static_cast<QWidget *>(form->Trash)}) {
        const QPointF inside(2, 2);
        QMouseEvent release(QEvent::MouseButtonRelease, inside, part->mapToGlobal(inside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // The release is sent straight to the widget, so the window need not be shown and the
        // handler has finished when the call returns. No press goes before it, so the parts have
        // to react to the release alone.
        QApplication::sendEvent(part, &release);
    }
    // The drawer panel opens the properties of the drawer shown; the trash asks whether to
    // empty it.
    EXPECT_EQ(dialogsRun.count("NewCab"), 1);
    EXPECT_EQ(rec->texts(), QStringList({"Delete all files in trash"}));
}

TEST_F(MainCommandsTest, TheToolItemsComeFromThePreferencesAndStartTheirPrograms)
{
    start();
    WriteUserPrefString(QStringLiteral("ToolM2Name"), QStringLiteral("Calculator"));
    // The space in the file name is deliberate: the command puts the path in quotes, and if they
    // were not respected touch would make other files and the check for this one would fail.
    const QString made = dir.file(QStringLiteral("tool ran"));
    WriteUserPrefString(QStringLiteral("ToolM2Edit"), QStringLiteral("touch \"%1\"").arg(made));
    form->UpdateToolMenu();
    EXPECT_FALSE(visible("ToolMenu11"));
    EXPECT_TRUE(visible("ToolMenu21"));
    EXPECT_EQ(action("ToolMenu21")->text(), "Calculator");
    EXPECT_FALSE(visible("ToolMenu31"));
    // The separator belongs to the tool items: it shows while at least one of them does and goes
    // with the last one, as the end of the test checks.
    EXPECT_TRUE(visible("NT6"));

    rec->clear();
    fire("ToolMenu21");
    // The tool runs as a process of its own, so its file may appear after fire() has returned. The
    // loop asks every 50 ms and gives up after 100 rounds, about 5 seconds.
    for (int i = 0; i < 100 && !QFile::exists(made); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(made));
    fire("ToolMenu11"); // no program set: nothing starts and nothing is said
    EXPECT_TRUE(rec->texts().isEmpty());
    fire("ORVANEPreviewer1"); // the previewer is not installed: that is said
    // An ASSERT, because the next line reads the first message and would go past the end of an
    // empty list.
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].startsWith("The previewer program could not be started:\n")) << rec->texts()[0].toStdString();
    rec->clear();

    // Only the name is cleared and the command stays stored, so the name alone decides whether the
    // item is shown.
    WriteUserPrefString(QStringLiteral("ToolM2Name"), QString());
    form->UpdateToolMenu();
    EXPECT_FALSE(visible("ToolMenu21"));
    EXPECT_FALSE(visible("NT6"));
}

TEST_F(MainCommandsTest, AToolCommandPutIntoTheSharedFileAfterTheUsersFirstStartIsNeverStarted)
{
    // One kept there from before the user's first start moves to the user's own file.
    const QString moved = dir.file(QStringLiteral("moved ran"));
    const QString planted = dir.file(QStringLiteral("planted ran"));
    // Written before start(), so these entries are already there when the user first starts the
    // program, and they are the ones that may move. The second pair is written to the same file
    // after start() and has to be without effect.
    orv::IniFile shared(path(QStringLiteral("UserP.ini")));
    shared.writeString(kUser, QStringLiteral("ToolM1Name"), QStringLiteral("Old Tool"));
    shared.writeString(kUser, QStringLiteral("ToolM1Edit"), QStringLiteral("touch \"%1\"").arg(moved));
    start();
    // The entry is moved and not copied: the command must no longer be found in the shared file
    // once the window is up.
    EXPECT_FALSE(orv::test::readFile(path(QStringLiteral("UserP.ini"))).contains("moved ran"));

    shared.writeString(kUser, QStringLiteral("ToolM2Name"), QStringLiteral("Calculator"));
    shared.writeString(kUser, QStringLiteral("ToolM2Edit"), QStringLiteral("touch \"%1\"").arg(planted));
    form->UpdateToolMenu();
    fire("ToolMenu11");
    fire("ToolMenu21");
    // Waiting for the first tool also shows that firing works here at all; without that the
    // missing second file would prove little.
    for (int i = 0; i < 100 && !QFile::exists(moved); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(moved));
    // That something does not happen can only be seen by giving it time, so a process started by
    // the second item gets another 300 ms to make its file.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(planted));
}

TEST_F(MainCommandsTest, TheLoginSetsTheTicksAndTheItemsOfALoggedInUser)
{
    start();
    // Written after start() and applied by calling the login step again, so the test can have
    // values that differ from those the window came up with.
    WriteUserPrefString(QStringLiteral("MainOutlineLocation"), QStringLiteral("RIGHT"));
    WriteUserPrefBool(QStringLiteral("UseSetUpWizard"), false);
    form->ApplyLoginCommandStates();
    EXPECT_TRUE(action("RH")->isChecked());
    EXPECT_FALSE(action("LH")->isChecked());
    EXPECT_FALSE(action("UseSetupWizard1")->isChecked());
    // No preference was written for this one, so this is the state a user gets without a stored
    // value.
    EXPECT_TRUE(action("MaximizeProgramonStartup1")->isChecked());
    for (const char *name : {"ImportVelixXML1", "ORVANEWarehouseTools1", "ORVANEWarehouseMessages1", "ClaimScore1"})
        EXPECT_TRUE(visible(name)) << name;
    EXPECT_TRUE(enabled("ConnectToPDA1"));
}

TEST_F(MainCommandsTest, TheQuenleyBrandDecidesOnTheGMTItems)
{
    start();
    const char *const gmtItems[] = {"AddModificationTable1", "EditGMT1", "DeleteGMT1",
                                    "RestoreGMT1", "ArchiveGMT1", "UnarchiveGMT1"};
    // The first pass runs before the test sets a brand and gives the state to compare with: the
    // GMT items show and the brand's own import item does not.
    form->ApplyInstallationCommands();
    EXPECT_TRUE(visible("EditGMT1"));
    EXPECT_FALSE(visible("ImportQuenleyClaimInfo1"));
    EXPECT_EQ(action("Print4")->text(), "Print Claim Documents");

    InstallationBrand = BrandQuenley;
    orv::IniFile(dir.file(QStringLiteral("QYPath.ini"))).writeInteger("Allow", "ModGMT", 1);
    form->ApplyInstallationCommands();
    for (const char *name : gmtItems)
        EXPECT_TRUE(visible(name)) << name;
    EXPECT_TRUE(visible("ImportQuenleyClaimInfo1"));

    // The same key turns from 1 to 0 between two calls, so the ini file has to be read at each
    // call and not once at the start. With 0 the items that change a GMT go away, while printing
    // one stays possible.
    orv::IniFile(dir.file(QStringLiteral("QYPath.ini"))).writeInteger("Allow", "ModGMT", 0);
    form->ApplyInstallationCommands();
    for (const char *name : gmtItems)
        EXPECT_FALSE(visible(name)) << name;
    EXPECT_TRUE(visible("PrintGMT1"));
    EXPECT_TRUE(rec->texts().isEmpty());

    // The edition is changed with the window already open; calling the same method again is enough
    // to bring the caption in line.
    ScopedTestEdition contractor(Edition::Contractor);
    form->ApplyInstallationCommands();
    EXPECT_EQ(action("Print4")->text(), "Print File Documents");
}

// A document that counts the Delete keys it is given.
class CountingDocument : public TOrvaneReportForm {
public:
    using TOrvaneReportForm::TOrvaneReportForm;
    void PrintDocument() override {}
    void DeleteKeyPressed() override { ++deletes; }
    int deletes = 0;
};

TEST_F(MainCommandsTest, KeysReachTheTreeAndTheShownDocument)
{
    start();
    // The page it is built on is the only link between the document and the form, so the form has
    // to find the shown document through that page.
    auto *document = new CountingDocument(form->FP1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Sent to the form itself and not to the document, so the count shows that the form passes the
    // key on. The letter sent next must not raise it.
    QApplication::sendEvent(form.get(), &del);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &other);
    EXPECT_EQ(document->deletes, 1);

    // Ctrl+T goes to the tree only while a claim is open, choosing the first page.
    auto *claim = new QTreeWidgetItem(form->ODetails, {QStringLiteral("Claim Enclosures (OPEN)")});
    new QTreeWidgetItem(claim, {QStringLiteral("CLAIM DATA")});
    QAction *toTree = form->findChild<QAction *>(QStringLiteral("Action_SwitchFocusToTree"));
    toTree->trigger();
    // With no claim open the command must leave the tree as it is, so nothing has become current.
    EXPECT_EQ(form->ODetails->currentItem(), nullptr);
    // This Tag stands for an open claim here; nothing else changes between the two firings of the
    // command.
    form->sbOpen->setProperty("Tag", 2);
    toTree->trigger();
    // The child and not the claim line above it has to become current, since the first page is
    // what the user wants to reach.
    EXPECT_EQ(form->ODetails->currentItem(), claim->child(0));
}

} // namespace

namespace {

// The GMT commands of "Maintain" > "Global Mod Tables" reach their screens.
TEST_F(MainCommandsTest, TheGmtCommandsReachTheirScreens)
{
    start();
    QStringList modes;
    // Both commands open the same dialog, and its title is what tells them apart. Collecting the
    // titles in a list checks that each opened it once, and in the right order.
    scripts[QStringLiteral("DBArcDialog")] = [&modes](QDialog &d) {
        modes << d.windowTitle();
        d.accept();
    };
    fire("ArchiveGMT1");
    fire("UnarchiveGMT1");
    EXPECT_EQ(modes, (QStringList{"Archive", "Unarchive"}));

    // Restore without archives says so; New GMT and Delete GMT end when cancelled.
    rec->clear();
    fire("RestoreGMT1");
    EXPECT_EQ(rec->texts(), QStringList{"Nothing Found To Restore"});
    rec->clear();
    // An input without a value stands for a cancelled question. It is queued first because the
    // command asks while fire() is running.
    rec->pushInput(std::nullopt);
    fire("AddModificationTable1");
    scripts[QStringLiteral("DBPickForm")] = [](QDialog &d) { d.reject(); };
    fire("DeleteGMT1");
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("DBPickForm")));
}

TEST_F(MainCommandsTest, DepreciationTablesEditsTheChosenDatabasesLibrary)
{
    MakeDemoCostDatabase(root);
    start();
    // The first round cancels the choice of a database, and the editor must then not open. The
    // script is replaced afterwards for the round that goes through.
    scripts[QStringLiteral("DBPickForm")] = [](QDialog &d) { d.reject(); };
    fire("EditDepreciationtables1");
    EXPECT_FALSE(dialogsRun.contains(QStringLiteral("TFGlobalDepEdit")));
    scripts[QStringLiteral("DBPickForm")] = [](QDialog &d) {
        // The cast is not checked, so it relies on this name being used by that class of dialog
        // only.
        auto &pick = static_cast<TDBPickForm &>(d);
        pick.CBDB->setCurrentIndex(pick.CBDB->findText(QLatin1String(kDemoCostDbName)));
        // findText() gives -1 for a name that is not in the list, which would leave nothing
        // selected. CBDBChange() is called afterwards so that the form takes over the chosen
        // database before it is accepted.
        pick.CBDBChange();
        d.accept();
    };
    QString shownFor;
    scripts[QStringLiteral("TFGlobalDepEdit")] = [&shownFor](QDialog &d) {
        shownFor = d.windowTitle();
        d.accept();
    };
    fire("EditDepreciationtables1");
    EXPECT_EQ(shownFor, "Depreciation Table Editor");
}

TEST_F(MainCommandsTest, PrintUserCostBookPrintsTheChosenDatabasesPriceBook)
{
    MakeDemoCostDatabase(root);
    start();
    scripts[QStringLiteral("DBPickForm")] = [](QDialog &d) {
        auto &pick = static_cast<TDBPickForm &>(d);
        pick.CBDB->setCurrentIndex(pick.CBDB->findText(QLatin1String(kDemoCostDbName)));
        pick.CBDBChange();
        d.accept();
    };
    QString text;
    scripts[QStringLiteral("Form_PrintGMT")] = [&text](QDialog &d) {
        auto &book = static_cast<TForm_PrintGMT &>(d);
        // Shown before the outline is counted, so that whatever the form does on being shown has
        // taken place.
        d.show();
        EXPECT_EQ(d.windowTitle(), "Print Database Listing");
        EXPECT_GT(CostDbOutline->ItemCount(), 1);
        book.CB2->setChecked(true);
        book.CheckBoxes[1]->setChecked(true);
        // Stands in for the printer dialog: it sends the output to the preview and returns true as
        // if the user had confirmed. Together with the function below, which keeps the pages as
        // text, the report runs without a printer and without a preview window.
        book.ReportSystem1->setupDialog = [](TDBReportSystem &s) {
            s.OutputDest = TReportDest::Preview;
            return true;
        };
        book.ReportSystem1->showPreview = [&text](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> p) {
            text = orv::report::pagesAsText(*p);
        };
        book.BB_Print->click();
        // The dialog is closed only after the report has run, since the text is collected during
        // the click.
        d.reject();
    };
    fire("MTPrintGMT1");
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("Form_PrintGMT")));
    EXPECT_TRUE(text.contains(QLatin1String(kDemoCostDbName)));
    EXPECT_TRUE(text.contains(QStringLiteral("Replace")));
    EXPECT_TRUE(text.contains(QStringLiteral("$")));
    EXPECT_EQ(pref(QStringLiteral("UserCostBook-DB")), QLatin1String(kDemoCostDbName));
    EXPECT_EQ(CostDbOutline->ItemCount(), 0); // the tree is freed again
}

// "Edit GMT" edits a user GMT and refuses a read-only one; the maker's "Edit Line Items"
// opens any GMT with its outline editable.
TEST_F(MainCommandsTest, EditGmtAndEditLineItemsOpenTheLineItemEditor)
{
    const QString demo = MakeDemoCostDatabase(root);
    const QString userGmt = QDir(demo).filePath(QStringLiteral("GMT.1"));
    // A second GMT is made by copying the demonstration one, which is read-only. Name, owner and
    // the read-only flag are then changed in the copy, so the database offers one GMT that may be
    // edited and one that may not.
    orv::test::copyFolder(QDir(demo).filePath(QStringLiteral("GMT.0")), userGmt);
    {
        // The table lives in a block of its own, so it is closed again before the window starts
        // and reads the same folder.
        Table id(userGmt, QStringLiteral("ID.DB"));
        id.open();
        id.edit();
        id.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("My Prices"));
        id.fieldByName(QStringLiteral("Owner"))->setAsString(kUser);
        id.fieldByName(QStringLiteral("ReadOnly"))->setValue(false);
        id.post();
    }
    start();
    // Has the list of databases read again, so that the copied GMT can be found by its new name.
    DBRegistry->Rescan();
    const auto pick = [](const QString &gmt) {
        // The name is captured by value because the function runs later, when the argument of
        // pick() no longer exists.
        return [gmt](QDialog &d) {
            auto &p = static_cast<TDBPickForm &>(d);
            p.CBDB->setCurrentIndex(p.CBDB->findText(QLatin1String(kDemoCostDbName)));
            p.CBDBChange();
            // Looked up only after CBDBChange(), so that the name is sought among the GMTs of the
            // database just chosen.
            p.CBGMT->setCurrentIndex(p.CBGMT->findText(gmt));
            d.accept();
        };
    };
    QString caption;
    bool locked = false;
    int rows = 0;
    // Everything is read while the editor is open, because the outline is emptied once the command
    // has ended.
    scripts[QStringLiteral("DBEditor")] = [&](QDialog &d) {
        caption = d.windowTitle();
        locked = static_cast<TDBEditor &>(d).StructureLocked();
        rows = CostDbOutline->ItemCount();
        d.accept();
    };
    scripts[QStringLiteral("DBPickForm")] = pick(QLatin1String(kDemoGmtName));
    rec->clear();
    // The demonstration GMT is read-only: the message has to come and the editor has to stay
    // closed.
    fire("EditGMT1");
    EXPECT_EQ(rec->texts(), QStringList{"Read-Only Global Mod Tables Cannot Be Edited."});
    EXPECT_FALSE(dialogsRun.contains(QStringLiteral("DBEditor")));

    scripts[QStringLiteral("DBPickForm")] = pick(QStringLiteral("My Prices"));
    fire("EditGMT1");
    EXPECT_EQ(caption, QStringLiteral("Maintain - ") + QLatin1String(kDemoCostDbName) + QStringLiteral(" - My Prices"));
    EXPECT_TRUE(locked);
    EXPECT_GT(rows, 1);
    EXPECT_EQ(CostDbOutline->ItemCount(), 0);

    scripts[QStringLiteral("DBPickForm")] = pick(QLatin1String(kDemoGmtName));
    // Cleared so that a caption left from the round before cannot pass for a new one. The lock
    // flag needs no reset: it is still true, and the check expects false.
    caption.clear();
    rec->clear();
    fire("EditLineItems1");
    EXPECT_EQ(caption, QStringLiteral("Maintain - ") + QLatin1String(kDemoCostDbName) + QStringLiteral(" - ") +
                           QLatin1String(kDemoGmtName));
    EXPECT_FALSE(locked);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

// "Print GMT Details" on the demonstration database reaches the listing's options, with
// its trades, and remembers the pick.
TEST_F(MainCommandsTest, PrintGmtDetailsOpensTheListingOptionsOfTheChosenDatabase)
{
    MakeDemoCostDatabase(root);
    start();
    scripts[QStringLiteral("DBPickForm")] = [](QDialog &d) {
        auto &pick = static_cast<TDBPickForm &>(d);
        pick.CBDB->setCurrentIndex(pick.CBDB->findText(QLatin1String(kDemoCostDbName)));
        pick.CBDBChange();
        d.accept();
    };
    // Starts at 0, so the check for more than none also fails when the dialog never opened. The
    // trades are counted before the dialog is closed, while its tree still exists.
    int includedTrades = 0;
    scripts[QStringLiteral("ToolPrintDLG")] = [&includedTrades](QDialog &d) {
        includedTrades = d.findChild<QTreeWidget *>(QStringLiteral("TreeView2"))->topLevelItemCount();
        d.reject();
    };
    rec->clear();
    fire("PrintGMT1");
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("ToolPrintDLG")));
    EXPECT_GT(includedTrades, 0);
    EXPECT_EQ(pref(QStringLiteral("PrintGMT-DB")), QLatin1String(kDemoCostDbName));
    // The script chooses a database but no GMT, so this is the one the dialog had selected by
    // itself. Both names are stored although the listing was cancelled.
    EXPECT_EQ(pref(QStringLiteral("PrintGMT-GMT")), QLatin1String(kDemoGmtName));
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
}

// On a contents database with a replacement master the editor's closing steps run after the
// listing: the regeneration is offered.
TEST_F(MainCommandsTest, PrintGmtDetailsOfAContentsDatabaseOffersTheReplacementRegeneration)
{
    MakeDemoContentsDatabase(root);
    start();
    scripts[QStringLiteral("DBPickForm")] = [](QDialog &d) {
        auto &pick = static_cast<TDBPickForm &>(d);
        pick.CBDB->setCurrentIndex(pick.CBDB->findText(QLatin1String(kDemoContentsDbName)));
        pick.CBDBChange();
        d.accept();
    };
    scripts[QStringLiteral("ToolPrintDLG")] = [](QDialog &d) { d.reject(); };
    rec->clear();
    // Queued beforehand because the question comes while fire() is still running; No keeps the
    // regeneration from being started.
    rec->pushAnswer(orv::mrNo);
    fire("PrintGMT1");
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("ToolPrintDLG")));
    // The listing itself was cancelled and the question is asked nevertheless, so the closing
    // steps must not depend on something having been printed. Comparing the whole list also makes
    // sure that no other message came up.
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Would You Like to Re-generate Replacement Database ?")});
}

} // namespace
