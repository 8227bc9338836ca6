/*
 * Builds the main window's menus, tool bar and shortcuts from constant tables, decides which
 * commands are shown and enabled, and holds the handlers of many of them. BuildCommands has to run
 * first, because the other functions find actions and buttons by the object names it sets.
 * FitWindowToEdition, ApplyLoginCommandStates and ApplyInstallationCommands then adjust texts and
 * visibility, while UpdateCommands derives the enabled states from the current drawer, the
 * selection and the open claim. Clicks reach their slots by name, and a handler shared by several
 * commands tells them apart by the sender's Tag property. The print commands share one frame:
 * preparePrint, a TForm_GPrint, then runPrintManager, which closes what was prepared.
 */
#include "app/main/MainForm.h"
#include "app/main/ToolPictures.h"

#include "appcore/AppException.h"
#include "appcore/AboutBox.h"
#include "appcore/Edition.h"
#include "app/prefs/Form_MTPref.h"
#include "app/prefs/Form_MTTips.h"
#include "claims/ClaimHistory.h"
#include "claims/NewCab.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimatesettings/EstimateSettingsScreens.h"
#include "controls/ModalRunner.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/SettingsFiles.h"
#include "foundation/DialogsLibrary.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/OrvaneReportForm.h"
#include "foundation/OutlineRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "lineitems/PriceChk.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "printing/GPrint.h"
#include "printing/MTQueue.h"
#include "pricing/GmtRoutines.h"
#include "pricing/PrintGmt.h"
#include "pricing/CrewScreen.h"
#include "pricing/DbEditor.h"
#include "pricing/DbListing.h"
#include "practice/ActivityLog.h"
#include "practice/DiaryLibrary.h"
#include "practice/PracticeScreens.h"
#include "pricing/TradeEditor.h"
#include "reports/ReportTemplates.h"
#include "reports/TemplateForm01.h"
#include "lineitems/Override.h"
#include "sketch/screens/DiagLibrary.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// ---- the command table ----

// Design state of a command; without flags a command is visible, enabled and unticked.
enum CommandState : unsigned {
    // Visibility and enabling are separate bits because they are separate properties of an action.
    // EmptyPDATrash1 carries both, 1 | 2 = 3, so showing it would still leave it disabled.
    Hidden = 1u << 0,
    Disabled = 1u << 1,
    Checkable = 1u << 2, // carries a check mark that its handler sets
    // Contains the Checkable bit, 4 | 8 = 12, so a ticked command needs just this flag. Test for
    // it with (state & Checked) == Checked: a plain state & Checked is also nonzero for RH, which
    // carries Checkable alone, 4.
    Checked = Checkable | 1u << 3,
    // The row creates a menu that later rows can name as their parent, so it needs a name of its
    // own.
    SubMenu = 1u << 4,
};

// One menu entry: a top-level menu (parent "MainMenu1"), a sub-menu, an item, or a
// separator (caption "-", named only where other code reaches it).
struct MenuRow {
    // Either kMainMenu, kPopupMenu or the name of a SubMenu row that stands earlier in the table,
    // since BuildCommands looks the parent up among the menus it has already created.
    const char *parent;
    // Becomes the object name of the action and, for a SubMenu row, of the menu too. command()
    // searches by it, so a rename has to be carried into the name lists of UpdateCommands,
    // FitWindowToEdition and the other state functions; enableCommands and showCommands skip an
    // unknown name without notice.
    const char *name;
    const char *caption;
    // The name of a slot of the window, written without parentheses. Sub-menus and separators have
    // nullptr, as a click on them starts nothing.
    const char *handler;
    // Copied to the action's Tag property, by which a shared handler knows which item was clicked:
    // mv1Click serves six View items and ToolMenu11Click three. Rows whose handler does not look
    // at it leave it 0.
    int tag;
    unsigned state;
};

// These two names serve both as parent keys in the table and as object names of the menu bar and
// the popup menu.
constexpr const char *kMainMenu = "MainMenu1";
constexpr const char *kPopupMenu = "OutlinePopupMenu";

// The order of the rows is the order on screen, and it is also the order of creation, so a
// sub-menu's row has to precede the rows that name it as parent. Grid1 is a top-level entry
// without a menu: clicking it runs SBUpClick directly. Captions given here are defaults that the
// edition, the tool preferences and a locked estimate can replace.
constexpr MenuRow kMenuRows[] = {
    {kMainMenu, "N1", "&File", nullptr, 0, SubMenu},
    {"N1", "NewClaim1", "New Claim", "SpeedNewClaimClick", 0, 0},
    {"N1", "CloseClaim1", "Close Claim", "CloseClaim1Click", 0, 0},
    {"N1", "CopyClaim1", "Copy Claim", "CopyClaim1Click", 0, 0},
    {"N1", "DeleteClaim1", "Delete Claim", "DeleteClaim1Click", 0, 0},
    {"N1", "ArchiveClaim1", "Archive Claim", "ArchiveClaim1Click", 0, 0},
    {"N1", "UnarcClaim1", "Unarchive Claim", "UnarcClaim1Click", 0, 0},
    {"N1", "Find1", "&Find Claim...", "Find1Click", 0, 0},
    {"N1", "SelectAllClaimsinDrawer1", "Select All Claims in Drawer", "SelectAllClaimsinDrawer1Click", 0, 0},
    {"N1", nullptr, "-", nullptr, 0, 0},
    {"N1", "Print1", "Print", "Print1Click", 0, 0},
    {"N1", "Print4", "Print Claim Documents", nullptr, 0, SubMenu},
    {"Print4", "PrintLossControlSheet1", "Loss Control Sheet", "PrintLossControlSheet1Click", 0, 0},
    {"Print4", "PrintBlankDiagramSheet1", "Blank Diagram Sheet", "PrintBlankDiagramSheet1Click", 0, 0},
    {"Print4", "PrintBlankPhotosheet1", "Blank Photo Sheet", "PrintBlankPhotosheet1Click", 0, 0},
    {"Print4", "PrintBuildingEstimate1", "Building Estimate", "PrintBuildingEstimate1Click", 0, 0},
    {"Print4", "PrintAPSEstimate1", "A.P.S. Estimate", "PrintAPSEstimate1Click", 0, 0},
    {"Print4", "PrintContentsEstimate1", "Contents Estimate", "PrintContentsEstimate1Click", 0, 0},
    {"Print4", "PrintAL1", "A.L.E. Estimate", "PrintAL1Click", 0, 0},
    {"Print4", "PrintBlankContentsInvCtlSheet1", "Blank Contents Inventory Sheet", "PrintBlankContentsInvCtlSheet1Click", 0, 0},
    {"N1", "PrintBlankForm1", "Print Blank Form", "PrintBlankForm1Click", 0, 0},
    {"N1", "PrintQueue1", "Print Queue", "PrintQueue1Click", 0, 0},
    {"N1", "PrinterSetup1", "Printer Setup...", "PrinterSetup1Click", 0, 0},
    {"N1", nullptr, "-", nullptr, 0, 0},
    {"N1", "EmptyTrash1", "Empty Trash", "EmptyTrash1Click", 0, 0},
    {"N1", "EmptyPDATrash1", "Empty PDA Trash", "EmptyPDATrash1Click", 0, Hidden | Disabled},
    {"N1", nullptr, "-", nullptr, 0, 0},
    {"N1", "Exit1", "E&xit", "Exit1Click", 0, 0},
    {"N1", nullptr, "-", nullptr, 0, 0},
    {"N1", "mru1", "mru1", "mru1Click", 0, Hidden},
    {"N1", "mru2", "mru2", "mru2Click", 0, Hidden},
    {"N1", "mru3", "mru3", "mru3Click", 0, Hidden},

    {kMainMenu, "Drawer1", "&Drawer", nullptr, 0, SubMenu},
    {"Drawer1", "NewDrawer1", "New Drawer", "NewDrawer1Click", 0, 0},
    {"Drawer1", "DeleteDrawer1", "Delete Drawer", "DeleteDrawer1Click", 0, 0},
    {"Drawer1", "DrawerProperties1", "Drawer Properties...", "MenuItem4Click", 0, 0},

    {kMainMenu, "View1", "&View", nullptr, 0, SubMenu},
    {"View1", "mv1", "By Our File #", "mv1Click", 1, 0},
    {"View1", "mv2", "By Claim #", "mv1Click", 2, 0},
    {"View1", "mv3", "By Insured", "mv1Click", 3, 0},
    {"View1", "mv4", "By Policy Number", "mv1Click", 4, 0},
    {"View1", "mv6", "By Date of Loss", "mv1Click", 6, 0},
    {"View1", "mv8", "By Entry Order", "mv1Click", 10, 0},
    {"View1", nullptr, "-", nullptr, 0, 0},
    {"View1", "RH", "Right-Handed Main Screen", "RHClick", 0, Checkable},
    {"View1", "LH", "Left-Handed Main Screen", "LHClick", 0, Checked},
    {"View1", nullptr, "-", nullptr, 0, 0},
    {"View1", "MaximizeProgramonStartup1", "Maximize Program on Start-up", "MaximizeProgramonStartup1Click", 0, Checked},
    {"View1", "UseSetupWizard1", "Use Set-up Wizard", "UseSetupWizard1Click", 0, Checked},
    {"View1", "Preferences1", "Preferences...", "Preferences1Click", 0, 0},

    {kMainMenu, "Grid1", "&Grid", "SBUpClick", 0, 0},

    {kMainMenu, "Claim1", "Cl&aim", nullptr, 0, SubMenu},
    {"Claim1", "NewEstimate1", "New Building Estimate", "NewEstimate1Click", 0, 0},
    {"Claim1", "NewAPSEstimate1", "New A.P.S. Estimate", "NewAPSEstimate1Click", 0, 0},
    {"Claim1", "NewContentsEstimate1", "New Contents Estimate", "NewContentsEstimate1Click", 0, 0},
    {"Claim1", "NewALEEstimate1", "New ALE Estimate", "NewALEEstimate1Click", 0, 0},
    {"Claim1", "NewValuation1", "New Valuation", "NewValuation1Click", 0, 0},
    {"Claim1", "NewReport1", "New Report", "NewReport1Click", 0, 0},
    {"Claim1", "NewForm1", "New Form", "NewForm1Click", 0, 0},
    {"Claim1", "NewDiagram1", "New Diagram", "NewDiagram1Click", 0, 0},
    {"Claim1", "NewPhoto1", "New Photo", "NewPhoto1Click", 0, 0},
    {"Claim1", "NewScanDoc", "New Scanned Document", "NewScanDocClick", 0, 0},
    {"Claim1", "NewAttachment", "New Attachment", "NewAttachmentClick", 0, 0},
    {"Claim1", "NewNotebook1", "New Notebook", "NewNotebook1Click", 0, 0},

    {kMainMenu, "Manage1", "Ma&nage", nullptr, 0, SubMenu},
    {"Manage1", "GlobalActions1", "Global Activities...", "GlobalActions1Click", 0, 0},
    {"Manage1", "Export1", "Export Claim Info...", "Export1Click", 0, 0},
    {"Manage1", "Import1", "Import Claim Info...", "Import1Click", 0, 0},
    {"Manage1", "ImportQuenleyClaimInfo1", "Import Quenley Class Info", "ImportQuenleyClaimInfo1Click", 0, Hidden},
    {"Manage1", "AdhocReports1", "Management Reports...", "MTAdHoc1Click", 0, 0},
    {"Manage1", "ORVANEPreviewer1", "Previewer...", "ORVANEPreviewer1Click", 0, 0},
    {"Manage1", "DiaryReport1", "Diary Report...", "DiaryReport1Click", 0, 0},
    {"Manage1", "CostQuery1", "Cost Query", "CostQuery1Click", 0, 0},
    {"Manage1", "ImportVelixXML1", "Import XML Assignment", "ImportVelixXML1Click", 0, Hidden},
    {"Manage1", "ConnectToPDA1", "Connect to PDA...", "ConnectToPDA1Click", 0, Disabled},

    {kMainMenu, "N3", "&Communicate", nullptr, 0, SubMenu},
    {"N3", "SendEmail1", "Send Email", "SendEmail1Click", 0, 0},
    {"N3", "ReceiveEmail1", "Receive Email", "ReceiveEmail1Click", 0, 0},
    {"N3", "SetupConnection", "Email Connection Setup", "SetupConnectionClick", 0, 0},

    {kMainMenu, "Tools2", "Tools", nullptr, 0, SubMenu},
    {"Tools2", "rintV2AAppraisalWorksheets1", "Print V-2-A Appraisal Worksheets", "PrintV2AAppraisalWorksheets1Click", 0, 0},
    {"Tools2", "ExporttoMapping1", "Export to Mapping", "ExporttoMapping1Click", 0, 0},
    {"Tools2", "ExportDBsforPDA1", "Export DB's for PDA", "ExportDBsforPDA1Click", 0, Hidden},
    {"Tools2", "ORVANEWarehouseTools1", "ORVANE Warehouse Tools", "ORVANEWarehouseTools1Click", 0, Hidden},
    {"Tools2", "ORVANEWarehouseMessages1", "ORVANE Warehouse Messages", "ORVANEWarehouseMessages1Click", 0, Hidden},
    {"Tools2", "ClaimScore1", "Estimate Evaluation", "ClaimScore1Click", 0, Hidden},
    {"Tools2", "mnuExportExcel", "Export Contents Excel", "mnuExportExcelClick", 0, 0},
    {"Tools2", "NT6", "-", nullptr, 0, Hidden},
    {"Tools2", "ToolMenu11", "Tool Menu 1", "ToolMenu11Click", 1, Hidden},
    {"Tools2", "ToolMenu21", "Tool Menu 2", "ToolMenu11Click", 2, Hidden},
    {"Tools2", "ToolMenu31", "Tool Menu 3", "ToolMenu11Click", 3, Hidden},

    {kMainMenu, "Maintain1", "&Maintain", nullptr, 0, SubMenu},
    {"Maintain1", "AddressBook1", "Contacts...", "AddressBook1Click", 0, 0},
    {"Maintain1", "AppointmentBook1", "Appointment Book...", "AppointmentBook1Click", 0, 0},
    {"Maintain1", "AutoAct1", "Stored Activities...", "AutoAct1Click", 0, 0},
    {"Maintain1", "CustomRepairs1", "Custom Database Items...", "CustomRepairs1Click", 0, 0},
    {"Maintain1", "MaintainDiagramLibrary1", "Diagram Library...", "MaintainDiagramLibrary1Click", 0, 0},
    {"Maintain1", "DiaryGroups1", "Diary Groups...", "DiaryGroups1Click", 0, 0},
    {"Maintain1", "FeeSchedules1", "Fee Schedules...", "FeeSchedules1Click", 0, 0},
    {"Maintain1", "Reports2", "Template Reports...", "Reports1Click", 0, 0},
    {"Maintain1", "TemplateGroups1", "Template Reports Groups...", "TemplateGroups1Click", 0, 0},
    {"Maintain1", "mnu_Form_Templates", "Template Forms Groups...", "mnu_Form_TemplatesClick", 0, 0},
    {"Maintain1", "mnu_PhotoComments", "Photo Comments...", "mnu_PhotoCommentsClick", 0, 0},
    {"Maintain1", "EditDepreciationtables1", "Depreciation Tables...", "EditDepreciationtables1Click", 0, 0},
    {"Maintain1", "LineItems1", "Global Mod Tables", nullptr, 0, SubMenu},
    {"LineItems1", "AddModificationTable1", "New GMT", "AddModificationTable1Click", 0, 0},
    {"LineItems1", "EditGMT1", "Edit GMT", "EditGMT1Click", 0, 0},
    {"LineItems1", "DeleteGMT1", "Delete GMT", "DeleteGMT1Click", 0, 0},
    {"LineItems1", "RestoreGMT1", "Restore GMT", "RestoreGMT1Click", 0, 0},
    {"LineItems1", "ArchiveGMT1", "Archive GMT", "ArchiveGMT1Click", 0, 0},
    {"LineItems1", "UnarchiveGMT1", "Unarchive GMT", "UnarchiveGMT1Click", 0, 0},
    {"LineItems1", "PrintGMT1", "Print GMT Details", "PrintGMT1Click", 0, 0},
    {"LineItems1", "MTPrintGMT1", "Print User Cost Book", "MTPrintGMT1Click", 0, 0},

    {kMainMenu, "Tools1", "&Security", nullptr, 0, SubMenu},
    {"Tools1", "AddUser1", "Maintain User List...", "AddUser1Click", 0, 0},
    {"Tools1", "UserProperties1", "Change Password", "UserProperties1Click", 0, 0},

    {kMainMenu, "Help1", "&Help", nullptr, 0, SubMenu},
    {"Help1", "Contents1", "&Contents", "Contents1Click", 0, 0},
    {"Help1", "About1", "&About...", "About1Click", 0, 0},
    {"Help1", "Tips1", "&Tips...", "Tips1Click", 0, 0},
    {"Help1", "DTIandContentsTutorial1", "DTI - Contents Tutorial", "DTIandContentsTutorial1Click", 0, Hidden},

    {kMainMenu, "EditDatabase1", "ORVANE Only", nullptr, 0, SubMenu | Hidden},
    {"EditDatabase1", "EditLineItems1", "Edit Line Items", "LineItems1Click", 0, 0},
    {"EditDatabase1", "EditCrews1", "Edit Crews", "EditCrews1Click", 0, 0},
    {"EditDatabase1", "EditTrades1", "Edit Trades", "EditTrades1Click", 0, 0},
    {"EditDatabase1", "EditTips1", "Edit Tips", "EditTips1Click", 0, 0},

    {kPopupMenu, "New2", "New", "New1Click", 0, 0},
    {kPopupMenu, "Mnu_Templates", "Templates", "Mnu_TemplatesClick", 0, 0},
    {kPopupMenu, "Lock1", "Lock", "Lock1Click", 0, 0},
    {kPopupMenu, "Thumbnails1", "Thumbnails", "Thumbnails1Click", 0, 0},
    {kPopupMenu, "Restore2", "Restore", "Restore1Click", 0, 0},
    {kPopupMenu, "N4", "-", nullptr, 0, 0},
    {kPopupMenu, "Print3", "Print", "Print1Click", 0, 0},
    {kPopupMenu, "Delete2", "Delete", "Delete1Click", 0, 0},
    {kPopupMenu, "MultiDeleteMenu", "Multi Delete", "MultiDeleteMenuClick", 0, Hidden},
    {kPopupMenu, "Pack1", "Pack", "Pack1Click", 0, 0},
};

// One tool button of SBPanel: flat, with its hint as tool tip and a short label for a
// glyph, in two rows of 22-pixel buttons.
struct ToolRow {
    const char *name;
    const char *hint;
    const char *handler;
    const char *label;
    // In unscaled pixels; BuildCommands passes it through ScaledRect. Neighbours within a group
    // lie kToolWidth apart, for example 57, 82 and 107, and a wider step such as 182 to 212 sets
    // off the next group.
    int left;
    // 0 for the upper row, 1 for the lower. The unscaled top is kToolTop + row * kToolHeight, so 1
    // + 0 * 22 = 1 or 1 + 1 * 22 = 23.
    int row;
    bool enabled; // at creation; the command-state refresh sets the rest
};

constexpr int kToolWidth = 25;
constexpr int kToolHeight = 22;
constexpr int kToolTop = 1;

constexpr ToolRow kToolRows[] = {
    {"SBClaim", "New Claim", "SpeedNewClaimClick", "Clm", 2, 0, true},
    {"SBDrawer", "New Drawer", "NewDrawer1Click", "Drw", 2, 1, true},
    {"SBUp", "Return To Claim Grid", "SBUpClick", "Up", 27, 0, false},
    {"SpeedButton1", "Exit System", "Exit1Click", "Exit", 27, 1, true},
    {"SBQuickReport", "Print", "Print1Click", "Prt", 212, 0, false},
    {"SBPsetup", "Printer Setup", "PrinterSetup1Click", "Set", 212, 1, true},
    {"SBEstimate", "New Building Estimate", "SBCoverageClick", "Bld", 57, 0, false},
    {"SBAPS", "New A.P.S. Estimate", "SBCoverageClick", "APS", 57, 1, false},
    {"SBUPP", "New Contents Estimate", "SBCoverageClick", "Cnt", 82, 0, false},
    {"SBale", "New ALE Estimate", "SBCoverageClick", "ALE", 82, 1, false},
    {"SBValuation", "New Valuation", "SBCoverageClick", "Val", 107, 0, false},
    {"SBReport", "New Report", "SBCoverageClick", "Rpt", 107, 1, false},
    {"SBForm", "New Form", "SBCoverageClick", "Frm", 132, 0, false},
    {"SBDiagram", "New Diagram", "SBCoverageClick", "Dia", 132, 1, false},
    {"SBPhoto", "New Image", "SBCoverageClick", "Img", 157, 0, false},
    {"SBDoc", "New Scanned Image", "SBCoverageClick", "Scn", 157, 1, false},
    {"SBAttach", "New Attachment", "SBCoverageClick", "Att", 182, 0, false},
    {"SBNotes", "New Notebook", "SBCoverageClick", "Nte", 182, 1, false},
    {"SBSend", "Send Email", "SendEmail1Click", "Snd", 242, 0, true},
    {"SBReceive", "Receive Email", "ReceiveEmail1Click", "Rcv", 242, 1, true},
    {"SBExport", "Export Claim Info", "Export1Click", "Exp", 267, 0, true},
    {"SBImport", "Import Claim Info", "Import1Click", "Imp", 267, 1, true},
    {"SBARC", "Archive Claims", "ArchiveClaim1Click", "Arc", 292, 0, true},
    {"SBUNARC", "Unarchive claims", "UnarcClaim1Click", "Unr", 292, 1, false},
    {"SBContacts", "Maintain Contact Book", "AddressBook1Click", "Adr", 322, 0, false},
    {"SBAppointments", "Maintain Appointment Book", "AppointmentBook1Click", "Apt", 322, 1, false},
    {"SBAutoact", "Maintain Automatic Actions", "AutoAct1Click", "Act", 347, 0, false},
    {"SBDiaryG", "Maintain Diary Item Groups", "DiaryGroups1Click", "Dry", 347, 1, false},
    {"SBFees", "Maintain Fee Schedules", "FeeSchedules1Click", "Fee", 372, 0, false},
    {"SBReports", "Maintain Template Reports", "Reports1Click", "Tpl", 372, 1, false},
    {"SBMax", "Maximize Work Area", "SBMaxClick", "Max", 402, 0, true},
    {"SBMin", "Minimize Work Area", "SBMinClick", "Min", 402, 1, true},
};

// The new-document buttons with their section kinds and "Cl&aim" items. Estimate kinds
// carry the supplement texts that a locked estimate of that kind gives them.
struct CoverageRow {
    const char *button;
    const char *item;
    // The number that a tree section's table carries as its Tag, which is how claimHoldsEstimate
    // recognises a section. For the estimate kinds it is also the argument of the ClaimHistory
    // queries.
    int kind;
    // Tested by its first character, so a row without supplements needs an empty text, not
    // nullptr. A non-empty text also makes UpdateCommands rewrite the item's caption and the
    // button's hint on each call.
    const char *supplement; // empty for kinds without supplements
};

constexpr CoverageRow kCoverageRows[] = {
    {"SBEstimate", "NewEstimate1", 2, "New Building Supplement"},
    {"SBAPS", "NewAPSEstimate1", 8, "New A.P.S. Supplement"},
    {"SBUPP", "NewContentsEstimate1", 9, "New Contents Supplement"},
    {"SBale", "NewALEEstimate1", 10, ""},
    {"SBValuation", "NewValuation1", 6, ""},
    {"SBReport", "NewReport1", 3, ""},
    {"SBForm", "NewForm1", 4, ""},
    {"SBDiagram", "NewDiagram1", 7, ""},
    {"SBPhoto", "NewPhoto1", 1, ""},
    {"SBDoc", "NewScanDoc", 16, ""},
    {"SBAttach", "NewAttachment", 17, ""},
    {"SBNotes", "NewNotebook1", 11, ""},
};

// Has to stay in capitals, because UpdateCommands upper-cases the program argument before
// comparing the two.
const char *const kMakerSwitch = "/MBYMPIAPUI";

// Calls `onClick` when the left button is released over the watched widget.
class ClickForwarder : public QObject {
public:
    // The watched widget becomes the parent and so owns the forwarder. That is why BuildCommands
    // can create one with new and keep no pointer: it goes away together with its widget.
    ClickForwarder(QWidget *watched, std::function<void()> onClick) : QObject(watched), m_onClick(std::move(onClick))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends the release to the widget that took the press, even when the pointer has since
        // left it. The rectangle test therefore lets the user cancel a click by dragging off the
        // widget before letting go. The cast to QWidget holds because the constructor installs the
        // filter on a widget.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            static_cast<QWidget *>(watched)->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            m_onClick();
        // Returning false lets the widget handle the event as well; the forwarder listens and
        // takes nothing away.
        return false;
    }

private:
    std::function<void()> m_onClick;
};

// Shows the window every key before the focused control gets it; the key goes on to the
// control in any case.
class KeyPreview : public QObject {
public:
    // The filter sits on the application and not on the window, since a filter on the window would
    // miss keys that a focused child control accepts. As a child of the form it is destroyed with
    // the form, which also removes the filter.
    explicit KeyPreview(TMainForm *form) : QObject(form), m_form(form) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key that no control takes travels up to the window; it is seen once, at the
        // control that had the focus (or at the window when nothing had).
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            const QWidget *focus = QApplication::focusWidget();
            // The window test leaves out keys typed in dialogs, which are windows of their own.
            // The focus test picks one delivery out of several: if an edit field ignores a key, Qt
            // offers the same key to its parents in turn, and those are not the focus widget, so
            // FormKeyDown runs once for the key press.
            if (widget->window() == m_form && (widget == focus || (!focus && widget == m_form)))
                m_form->FormKeyDown(static_cast<QKeyEvent *>(event)->key());
        }
        return false;
    }

private:
    TMainForm *m_form;
};

// The fields of the claim table in their contractor order, labels and widths.
struct ContractorColumn {
    // Looked up in FolderTable by this name; FitWindowToEdition passes over a field that the table
    // does not have.
    const char *field;
    const char *label;
};

// The position in this array becomes the field's index in the claim table, 0 for ClaimNumber up to
// 5 for UsersClaimName, so reordering the rows reorders the grid's columns.
constexpr ContractorColumn kContractorColumns[] = {
    {"ClaimNumber", "TOLK Office"},
    {"Primary Ins Last Name", "Client Last Name"},
    {"Primary Ins First Name", "First Name"},
    {"LStreet", "Property  Address"},
    {"PolicyNumber", "File #"},
    {"UsersClaimName", "Case #"},
};

// Where the contractor tool bar puts a button, in button widths and heights from the
// "New Contents Estimate" button, plus a gap in pixels.
struct ContractorPlace {
    const char *button;
    // Multiplied by the actual size of the SBUPP button, so the layout follows the scaled size,
    // while gap is in unscaled pixels and goes through ScaleX. SBQuickReport with 3, 0 and 5 lands
    // three button widths and a gap of 5 to the right of SBUPP, in the upper row.
    int widths;
    int heights;
    int gap;
};

constexpr ContractorPlace kContractorPlaces[] = {
    {"SBReport", 0, 1, 0},       {"SBPhoto", 1, 0, 0},         {"SBDoc", 1, 1, 0},
    {"SBNotes", 2, 1, 0},        {"SBQuickReport", 3, 0, 5},   {"SBPsetup", 3, 1, 5},
    {"SBARC", 4, 0, 10},         {"SBUNARC", 4, 1, 10},        {"SBImport", 5, 0, 15},
    {"SBExport", 5, 1, 15},      {"SBContacts", 6, 0, 20},     {"SBReports", 6, 1, 20},
    {"SBMax", 7, 0, 25},         {"SBMin", 7, 1, 25},
    // Left where it was designed, the attachment button would lie under the import
    // button; it takes the free place above the notebook button.
    {"SBAttach", 2, 0, 0},
};

} // namespace

// ---- building the commands ----

void TMainForm::BuildCommands()
{
    // The first entry is the program itself, so the first real argument is at index 1. It is kept
    // in a member because UpdateCommands consults it again on each refresh.
    const QStringList arguments = QCoreApplication::arguments();
    FirstProgramArgument = arguments.size() > 1 ? arguments.at(1) : QString();

    QMenuBar *bar = menuBar();
    bar->setObjectName(QLatin1String(kMainMenu));
    auto *popup = new QMenu(this);
    popup->setObjectName(QLatin1String(kPopupMenu));

    // Handlers are reached by name, so that a command finds the handler wherever in the
    // window it is defined; a name without a slot is a programming error.
    auto connectHandler = [this](QObject *source, const char *signal, const char *handler) {
        // The lookup needs the full signature, so "()" is appended and a handler has to be a slot
        // without parameters. The connected signals carry a bool, which Qt drops for a slot that
        // takes fewer arguments.
        const int slot = metaObject()->indexOfSlot(QByteArray(handler).append("()").constData());
        if (slot < 0) {
            // The command is still created, but without an effect. A misspelt handler name thus
            // shows up in the log and not as a failure at start-up.
            LogProgrammingError(QStringLiteral("the command %1 names no handler slot %2")
                                    .arg(source->objectName(), QLatin1String(handler)));
            return;
        }
        const QMetaObject *sourceMeta = source->metaObject();
        // Connecting through the meta-object keeps the normal signal and slot link, so sender()
        // works inside the handlers. mv1Click, ToolMenu11Click and Print1Click depend on that to
        // learn which command called them.
        connect(source, sourceMeta->method(sourceMeta->indexOfSignal(signal)), this, metaObject()->method(slot));
    };

    for (const MenuRow &row : kMenuRows) {
        // Held as QWidget because the menu bar and the menus both take an action through
        // QWidget::addAction, so the code below need not tell them apart.
        QWidget *parentMenu = nullptr;
        if (qstrcmp(row.parent, kPopupMenu) == 0)
            parentMenu = popup;
        else if (qstrcmp(row.parent, kMainMenu) == 0)
            parentMenu = bar;
        else
            parentMenu = findChild<QMenu *>(QLatin1String(row.parent));
        // Fails when a row names a parent that does not exist yet, for example when an item is
        // placed above its sub-menu's row.
        Q_ASSERT(parentMenu);
        const QString caption = QString::fromUtf8(row.caption);
        QAction *action = nullptr;
        if (row.state & SubMenu) {
            auto *menu = new QMenu(caption, parentMenu);
            // The menu and its menuAction get the same object name, the action's being set further
            // down. The two do not collide, because the parent lookup asks for a QMenu and
            // command() asks for a QAction. Through that action a whole menu can be disabled or
            // hidden like a single item.
            menu->setObjectName(QLatin1String(row.name));
            parentMenu->addAction(menu->menuAction());
            action = menu->menuAction();
        } else if (caption == QLatin1String("-")) {
            action = new QAction(parentMenu);
            action->setSeparator(true);
            parentMenu->addAction(action);
        } else {
            action = new QAction(caption, parentMenu);
            parentMenu->addAction(action);
        }
        // Unnamed separators cannot be reached by command(). NT6 is a named one because
        // UpdateToolMenu shows it together with the tool items.
        if (row.name)
            action->setObjectName(QLatin1String(row.name));
        action->setProperty("Tag", row.tag);
        action->setVisible(!(row.state & Hidden));
        action->setEnabled(!(row.state & Disabled));
        if (row.state & Checkable) {
            // The connection made here has to come before the handler's, since Qt runs slots in
            // the order they were connected. Take the ticked UseSetupWizard1: the click unticks
            // it, the lambda ticks it again, and the handler then sees the state from before the
            // click and flips it itself. With the order reversed, the lambda would undo what the
            // handler had set.
            action->setCheckable(true);
            action->setChecked((row.state & Checked) == Checked);
            // The handler owns the check mark: take back the tick that the click set.
            connect(action, &QAction::triggered, action, [action] { action->setChecked(!action->isChecked()); });
        }
        if (row.handler)
            connectHandler(action, "triggered(bool)", row.handler);
    }

    QWidget *tools = SBPanel;
    QFont glyphFont = tools->font();
    glyphFont.setPointSize(7);
    for (const ToolRow &row : kToolRows) {
        auto *button = new QToolButton(tools);
        button->setObjectName(QLatin1String(row.name));
        button->setToolTip(QString::fromUtf8(row.hint));
        // The label is not visible beside a picture, because the style set below is icon only. Qt
        // falls back to the text when a button's icon is null, so a button without a picture still
        // shows its short label, in the 7-point font that fits its width.
        button->setText(QString::fromUtf8(row.label));
        button->setFont(glyphFont);
        // A picture on the button; the hint says what it does.
        button->setIcon(ToolButtonPicture(button->objectName()));
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        // Placed in the desktop font's measure, as the forms are, so that the bar follows it.
        button->setGeometry(ScaledRect(row.left, kToolTop + row.row * kToolHeight, kToolWidth, kToolHeight));
        button->setEnabled(row.enabled);
        // 0 means that no tree section belongs to the button. newDocumentState reads this property
        // and keeps the new-document commands disabled until the tree has stored a node in it.
        button->setProperty("Tag", 0);
        connectHandler(button, "clicked(bool)", row.handler);
    }
    // A button group is exclusive by default, so checking SBMax unchecks SBMin and the reverse.
    // The pair thereby shows which of the two layouts is in force, without code in SBMaxClick or
    // SBMinClick. The loop below relies on both buttons having been created from kToolRows.
    auto *workArea = new QButtonGroup(tools);
    workArea->setObjectName(QStringLiteral("WorkAreaButtons"));
    for (const char *name : {"SBMax", "SBMin"}) {
        auto *button = tools->findChild<QToolButton *>(QLatin1String(name));
        button->setCheckable(true);
        workArea->addButton(button);
    }
    // The work area starts in the small layout. setChecked does not emit clicked, so SBMinClick
    // does not run here.
    tools->findChild<QToolButton *>(QStringLiteral("SBMin"))->setChecked(true);

    // These two labels call the handlers directly, so the enabled state of the matching menu items
    // has no say. For the drawer properties, MenuItem4Click does its own check for a system
    // drawer.
    new ClickForwarder(PLeftStatus, [this] { MenuItem4Click(); });
    new ClickForwarder(Trash, [this] { EmptyTrash1Click(); });

    auto *toTree = new QAction(this);
    toTree->setObjectName(QStringLiteral("Action_SwitchFocusToTree"));
    toTree->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // An action that is in no menu has to be added to a widget for its shortcut to work; adding it
    // to the window makes Ctrl+T available in the whole window.
    addAction(toTree);
    connect(toTree, &QAction::triggered, this, &TMainForm::Action_SwitchFocusToTreeExecute);
    new KeyPreview(this);
}

// ---- the command states ----

namespace {

// Looks for an action first and for a tool button second, and returns nullptr when the window has
// neither. Callers that pass literal names from the tables may use the result directly; the
// helpers below go through qobject_cast, which turns a null pointer into null and so skips the
// name.
QObject *command(const TMainForm &form, const char *name)
{
    if (auto *action = form.findChild<QAction *>(QLatin1String(name)))
        return action;
    return form.findChild<QToolButton *>(QLatin1String(name));
}

// Takes menu items and tool buttons in one list, so that the two forms of a command, such as
// SBClaim and NewClaim1, get the same state from one call.
void enableCommands(const TMainForm &form, std::initializer_list<const char *> names, bool enabled)
{
    for (const char *name : names) {
        QObject *c = command(form, name);
        if (auto *action = qobject_cast<QAction *>(c))
            action->setEnabled(enabled);
        else if (auto *button = qobject_cast<QToolButton *>(c))
            button->setEnabled(enabled);
    }
}

void showCommands(const TMainForm &form, std::initializer_list<const char *> names, bool visible)
{
    for (const char *name : names) {
        QObject *c = command(form, name);
        if (auto *action = qobject_cast<QAction *>(c))
            action->setVisible(visible);
        else if (auto *button = qobject_cast<QToolButton *>(c))
            button->setVisible(visible);
    }
}

// A menu caption or a tool-button hint.
void setCommandText(const TMainForm &form, const char *name, const QString &text)
{
    // An action's text is its caption in the menu, while a tool button shows a picture, so there
    // the text goes into the tool tip.
    QObject *c = command(form, name);
    if (auto *action = qobject_cast<QAction *>(c))
        action->setText(text);
    else if (auto *button = qobject_cast<QToolButton *>(c))
        button->setToolTip(text);
}

// What the command-state rules look at.
struct CommandView {
    bool gridView = true;      // the work area shows the claim grid
    bool userDrawer = false;   // a drawer of the user's is chosen, not ALL, TRASH or INBOX
    bool trash = false;
    bool multiSelection = false;
    bool gridAllowsMultiSelection = false;
    int userTabs = 0;
    // Starts as true and is cleared only after rows have been found, so a missing, closed or empty
    // claim table counts as having no claims.
    bool noClaims = true;      // the claim table shows no rows
    bool claimClosed = false;  // the current claim's ClaimIsClosed
};

// Takes one snapshot of the window before any rule is applied, so that the rules in UpdateCommands
// judge the same state. It reads and changes nothing, and it copes with a pager or a claim table
// that does not exist yet.
CommandView readView(const TMainForm &form)
{
    CommandView view;
    // Page 0 is the claim grid. A stacked widget without pages reports -1, and that, like a
    // missing pager, counts as the grid view.
    view.gridView = !form.Vpager || form.Vpager->currentIndex() <= 0;
    view.multiSelection = form.SelectedClaimCount() > 1;
    view.gridAllowsMultiSelection = form.ClaimGrid->multiSelect();
    view.userTabs = form.TabSet1->count();
    view.userDrawer = form.IsUserDrawerTab();
    view.trash = form.IsTrashTab();
    if (FolderTable && FolderTable->active() && !FolderTable->isEmpty()) {
        // The closed flag belongs to the table's current record, which exists only when there are
        // rows. Without the field, claimClosed stays false and closing the claim remains possible.
        view.noClaims = false;
        if (orv::db::Field *closed = FolderTable->findField(QStringLiteral("ClaimIsClosed")))
            view.claimClosed = closed->asBoolean();
    }
    return view;
}

// What the open claim offers a new document of a kind: whether its tree has that section
// (the tree gives each section's new-document button the section's node as Tag), and for
// an estimate kind whether the claim history asks for a supplement of a locked estimate.
// Without a claim history every estimate kind may be started and none is locked.
struct NewDocumentState {
    bool allowed = false;
    bool supplement = false;
};

// Combines two sources. The button's Tag says whether the open claim has the section at all, and
// the claim history can narrow that for estimates. Suppose kind 2 has its section and a locked
// estimate: even if CanCreateEstimate says no, the lock sets supplement and the command stays
// allowed, under its supplement text. Without the section the result is not allowed, whatever the
// history says.
NewDocumentState newDocumentState(const TMainForm &form, const CoverageRow &row)
{
    NewDocumentState state;
    const QObject *button = command(form, row.button);
    state.allowed = button && button->property("Tag").toInt() != 0;
    if (!ClaimHistory)
        return state;
    // Kinds with supplement texts may be started either as a new estimate or as a supplement to a
    // locked one. Kind 10 has no supplement text, so there the history's permission alone decides.
    // Other kinds, such as reports and photos, need nothing beyond their section.
    if (*row.supplement) {
        state.supplement = ClaimHistory->IsEstimateLocked(row.kind);
        state.allowed = state.allowed && (ClaimHistory->CanCreateEstimate(row.kind) || state.supplement);
    } else if (row.kind == 10) {
        state.allowed = state.allowed && ClaimHistory->CanCreateEstimate(row.kind);
    }
    return state;
}

// Whether the open claim's tree lists an estimate of `kind`.
bool claimHoldsEstimate(const TMainForm &form, int kind)
{
    // The Tag of sbOpen is 2 while a claim is open in the tree. At other times the tree's contents
    // say nothing about an open claim, so the answer is no.
    if (form.sbOpen->property("Tag").toInt() != 2)
        return false;
    for (int i = 0; i < form.ODetails->topLevelItemCount(); ++i)
        for (int j = 0; j < form.ODetails->topLevelItem(i)->childCount(); ++j) {
            const QTreeWidgetItem *section = form.ODetails->topLevelItem(i)->child(j);
            // The section is recognised by the Tag of its table and not by its caption. The first
            // section of the kind settles the answer: it counts only if it has at least one
            // document below it, so an empty section leaves the matching print command disabled.
            if (const QObject *table = TMainForm::NodeTable(section); table && table->property("Tag").toInt() == kind)
                return section->childCount() > 0;
        }
    return false;
}

} // namespace

// Works out the state of the commands afresh from one readView snapshot, so it can be called after
// any change without regard to the state before. Later calls override earlier ones, and the order
// therefore matters: the block for an empty drawer has to follow the general rules, as it takes
// back some of what they granted. A sub-menu in these lists stands for its whole menu, since a
// disabled menu action cannot be opened.
void TMainForm::UpdateCommands()
{
    const CommandView view = readView(*this);
    const bool grid = view.gridView;
    const bool claimView = !grid;
    const bool single = !view.multiSelection;
    // Many commands act on a claim in a drawer of the user's, so they need both such a drawer and
    // the grid on screen. With ALL, TRASH or INBOX chosen this is false.
    const bool userGrid = view.userDrawer && grid;

    enableCommands(*this, {"SpeedButton1", "SBPsetup"}, true);
    // These belong to an open claim: the way back to the grid, the work area buttons and the blank
    // sheets. They are the counterpart of the grid commands below, which are disabled while a
    // claim is shown.
    enableCommands(*this, {"SBUp", "SBMax", "SBMin", "Grid1", "PrintLossControlSheet1", "PrintBlankDiagramSheet1",
                       "PrintBlankPhotosheet1", "PrintBlankContentsInvCtlSheet1"},
               claimView);
    enableCommands(*this, {"SBClaim", "NewClaim1", "DrawerProperties1", "CopyClaim1", "SBExport", "Export1", "SBImport",
                       "Import1", "SBSend", "SBReceive"},
               userGrid && single);
    enableCommands(*this, {"SBDrawer", "NewDrawer1", "Drawer1"}, grid && single);
    enableCommands(*this, {"DeleteDrawer1"}, grid && single && view.userTabs > 0);
    enableCommands(*this, {"CloseClaim1"}, userGrid && single && !view.claimClosed);
    // Deleting and archiving leave out the single-selection condition, so they remain available
    // with several claims marked. Copying, closing and unarchiving require that no more than one
    // is marked.
    enableCommands(*this, {"DeleteClaim1"}, userGrid);
    enableCommands(*this, {"SBARC", "ArchiveClaim1"}, grid);
    enableCommands(*this, {"SBUNARC", "UnarcClaim1", "Find1"}, grid && single);
    enableCommands(*this, {"SelectAllClaimsinDrawer1"}, grid && single && view.gridAllowsMultiSelection);
    enableCommands(*this, {"SBQuickReport", "Print1"}, claimView && single);

    // The button and its menu item get the same state. A claim opened from the trash takes no new
    // documents, whatever its sections and history would allow.
    for (const CoverageRow &row : kCoverageRows) {
        const NewDocumentState state = newDocumentState(*this, row);
        enableCommands(*this, {row.button, row.item}, claimView && !view.trash && state.allowed);
        // The texts are written on every refresh and not just when a lock is found, because
        // otherwise "New Building Supplement" would remain after changing to a claim whose
        // estimate is not locked. The searches are used without a check for the end, so the item
        // and the button of a row with a supplement text must exist in kMenuRows and kToolRows.
        if (*row.supplement) {
            // The texts the table gives, or the supplement texts of a locked estimate.
            const auto *design = std::find_if(std::begin(kMenuRows), std::end(kMenuRows),
                                              [&row](const MenuRow &m) { return m.name && qstrcmp(m.name, row.item) == 0; });
            const auto *tool = std::find_if(std::begin(kToolRows), std::end(kToolRows),
                                            [&row](const ToolRow &t) { return qstrcmp(t.name, row.button) == 0; });
            setCommandText(*this, row.item, QString::fromUtf8(state.supplement ? row.supplement : design->caption));
            setCommandText(*this, row.button, QString::fromUtf8(state.supplement ? row.supplement : tool->hint));
        }
    }
    enableCommands(*this, {"PrintBuildingEstimate1"}, claimView && claimHoldsEstimate(*this, 2));
    enableCommands(*this, {"PrintAPSEstimate1"}, claimView && claimHoldsEstimate(*this, 8));
    enableCommands(*this, {"PrintContentsEstimate1"}, claimView && claimHoldsEstimate(*this, 9));
    enableCommands(*this, {"PrintAL1"}, claimView && claimHoldsEstimate(*this, 10));

    enableCommands(*this, {"PrintBlankForm1", "EmptyTrash1", "SBContacts", "SBAppointments", "SBAutoact", "SBDiaryG",
                       "SBFees", "SBReports"},
               grid);
    enableCommands(*this, {"View1", "Manage1", "N3", "Tools2", "Maintain1"}, grid && single);
    // Depends on the access level alone, but the Global Mod Tables sit inside Maintain1, so they
    // are out of reach whenever that menu is disabled.
    enableCommands(*this, {"LineItems1"}, CurrentAccessLevel >= 10);

    // With no rows there is no claim for these commands to work on. Take an empty user drawer in
    // the grid view: the rules above enable SBARC and DeleteClaim1, and this turns them off again,
    // while SBUNARC stays enabled, since bringing back an archived claim needs no row in the
    // drawer.
    if (view.userDrawer && view.noClaims)
        enableCommands(*this, {"SBARC", "CloseClaim1", "CopyClaim1", "DeleteClaim1", "ArchiveClaim1", "Find1"}, false);

    showCommands(*this, {"EditDatabase1"}, false);
    // The menu appears only when the first program argument equals kMakerSwitch, in capitals or
    // not. As the decision is made again on each refresh, showing the menu from elsewhere would
    // not last.
    showCommands(*this, {"EditDatabase1"}, FirstProgramArgument.toUpper() == QLatin1String(kMakerSwitch));
}

// ---- the edition, the login and the installation ----

void TMainForm::FitWindowToEdition()
{
    // The adjuster edition keeps the captions and button places that BuildCommands took from the
    // tables, so this branch deals with visibility and two columns and returns. Everything below
    // it is the contractor edition, which calls a claim a file.
    if (CurrentEdition() == Edition::Adjuster) {
        showCommands(*this, {"PrintAPSEstimate1", "PrintLossControlSheet1", "PrintContentsEstimate1", "PrintAL1",
                           "NewAPSEstimate1", "NewContentsEstimate1", "NewALEEstimate1", "NewValuation1", "NewForm1",
                           "NewNotebook1", "GlobalActions1", "DiaryReport1", "AppointmentBook1", "AutoAct1",
                           "DiaryGroups1", "FeeSchedules1", "EditDepreciationtables1", "DTIandContentsTutorial1",
                           "SBAPS", "SBUPP", "SBale", "SBValuation", "SBForm", "SBNotes", "SBAppointments", "SBFees",
                           "SBDiaryG", "SBAutoact"},
                   true);
        if (FolderTable) {
            if (orv::db::Field *policy = FolderTable->findField(QStringLiteral("PolicyNumber")))
                policy->setVisible(true);
            if (orv::db::Field *first = FolderTable->findField(QStringLiteral("Primary Ins First Name"))) {
                first->setDisplayLabel(QStringLiteral("First Name"));
                first->setDisplayWidth(10);
                first->setVisible(true);
            }
        }
        return;
    }

    const QString w = QStringLiteral("File");
    showCommands(*this, {"SBClaim", "SBDrawer", "SBUp", "SpeedButton1"}, true);
    showCommands(*this, {"SBEstimate", "SBAPS", "SBale", "SBValuation", "SBForm", "SBDiagram", "SBSend", "SBReceive",
                       "SBDiaryG", "SBAppointments", "SBFees", "SBAutoact"},
               false);

    // The remaining buttons in two rows from the "New Contents Estimate" button.
    if (auto *contents = findChild<QToolButton *>(QStringLiteral("SBUPP"))) {
        // SBUPP is moved first because its new geometry is the origin for the other buttons. With
        // unscaled buttons of 25 by 22, the origin is 53, 1; SBNotes with 2 widths and 1 height
        // goes to 53 + 50 = 103 and 1 + 22 = 23, and SBImport with 5 widths and a gap of 15 goes
        // to 53 + 125 + 15 = 193 in the upper row.
        contents->move(ScaleX(53), ScaleY(1));
        const QRect origin = contents->geometry();
        for (const ContractorPlace &place : kContractorPlaces)
            if (auto *button = findChild<QToolButton *>(QLatin1String(place.button)))
                button->move(origin.left() + place.widths * origin.width() + ScaleX(place.gap),
                             origin.top() + place.heights * origin.height());
    }

    // Takes the verb from the caption in the table, not from the action's present text, so that
    // "Unarchive Claim" gives "Unarchive File" and a repeated run gives the same result. The
    // search result is used without a check, so the names listed here must exist in kMenuRows.
    for (const char *name : {"NewClaim1", "CloseClaim1", "CopyClaim1", "DeleteClaim1", "ArchiveClaim1", "UnarcClaim1"}) {
        const auto *design = std::find_if(std::begin(kMenuRows), std::end(kMenuRows),
                                          [name](const MenuRow &m) { return m.name && qstrcmp(m.name, name) == 0; });
        setCommandText(*this, name, QString::fromUtf8(design->caption).section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + w);
    }
    setCommandText(*this, "Find1", QStringLiteral("Find ") + w);
    setCommandText(*this, "SelectAllClaimsinDrawer1", QStringLiteral("Select ALL In Drawer"));
    // The first menu is already "File": the menu of the open file's documents takes the
    // name the claim view gives the open file, so that no two menus share a title.
    setCommandText(*this, "Claim1", QStringLiteral("The F&ile"));
    setCommandText(*this, "Export1", QStringLiteral("Export File Info..."));
    setCommandText(*this, "Import1", QStringLiteral("Import File Info..."));
    showCommands(*this, {"Export1", "Import1"}, true);

    setCommandText(*this, "mv1", QStringLiteral("By Client"));
    setCommandText(*this, "mv2", QStringLiteral("By Office #"));
    setCommandText(*this, "mv4", QStringLiteral("By File #"));
    // The new captions need other sort fields, and mv1Click chooses the field by Tag. "By Client"
    // therefore gets 3, which sorts by Primary Ins Last Name, and "By Office #" gets 1, which
    // sorts by ClaimNumber. A caption and its Tag have to be changed together.
    command(*this, "mv1")->setProperty("Tag", 3);
    command(*this, "mv2")->setProperty("Tag", 1);
    command(*this, "mv4")->setProperty("Tag", 4);
    // With Tag 3 moved to mv1, the item mv3 would offer the same sort order a second time.
    showCommands(*this, {"mv3", "mv6", "mv8"}, false);

    showCommands(*this, {"Print4", "PrintAPSEstimate1", "PrintLossControlSheet1", "PrintBuildingEstimate1", "PrintAL1",
                       "PrintBlankForm1", "UseSetupWizard1", "NewEstimate1", "NewAPSEstimate1", "NewALEEstimate1",
                       "NewValuation1", "NewForm1", "NewDiagram1", "GlobalActions1", "AdhocReports1",
                       "ORVANEPreviewer1", "DiaryReport1", "CostQuery1", "N3", "Tools2", "mnuExportExcel",
                       "MaintainDiagramLibrary1", "AppointmentBook1", "AutoAct1", "CustomRepairs1", "DiaryGroups1",
                       "FeeSchedules1", "Tips1", "DTIandContentsTutorial1"},
               false);
    showCommands(*this, {"PrintContentsEstimate1", "NewContentsEstimate1", "NewReport1", "NewPhoto1", "NewNotebook1",
                       "AddressBook1", "EditDepreciationtables1", "LineItems1"},
               true);

    if (FolderTable) {
        // Sets the index in ascending order, so that each field is put into its final place after
        // the ones to its left are already there.
        for (int i = 0; i < int(std::size(kContractorColumns)); ++i) {
            if (orv::db::Field *field = FolderTable->findField(QLatin1String(kContractorColumns[i].field))) {
                field->setDisplayLabel(QString::fromUtf8(kContractorColumns[i].label));
                field->setIndex(i);
                field->setVisible(true);
            }
        }
        orv::db::Field *number = FolderTable->findField(QStringLiteral("ClaimNumber"));
        orv::db::Field *last = FolderTable->findField(QStringLiteral("Primary Ins Last Name"));
        orv::db::Field *first = FolderTable->findField(QStringLiteral("Primary Ins First Name"));
        orv::db::Field *street = FolderTable->findField(QStringLiteral("LStreet"));
        // The added character is relative to the width the field has at the moment, so the result
        // depends on the starting widths, and running this again on the same fields widens them
        // further.
        for (const char *name : {"PolicyNumber", "UsersClaimName"})
            if (orv::db::Field *field = FolderTable->findField(QLatin1String(name)))
                field->setDisplayWidth(field->displayWidth() + 1);
        if (number)
            number->setDisplayWidth(number->displayWidth() + 1);
        if (last)
            last->setDisplayWidth(24);
        // The first-name column gives up twenty characters to the address, but never
        // shrinks below the adjuster edition's width.
        if (first)
            first->setDisplayWidth(std::max(first->displayWidth() - 20, 10));
        if (orv::db::Field *loss = FolderTable->findField(QStringLiteral("DateOfLoss")))
            loss->setVisible(false);
        // Has to come after the widths of number and last are settled, because the address column
        // gets what those two leave of 68 characters. If number had 10 and was widened to 11, the
        // address gets 68 - 24 - 11 = 33. If one of the three fields is missing, the width stays
        // as it was.
        if (street && last && number)
            street->setDisplayWidth(68 - last->displayWidth() - number->displayWidth());
    }

    setCommandText(*this, "SBUp", w + QStringLiteral(" Grid"));
    setCommandText(*this, "SBClaim", QStringLiteral("New ") + w);
    setCommandText(*this, "SBARC", QStringLiteral("Archive ") + w + QStringLiteral(" File(s)"));
    setCommandText(*this, "SBUNARC", QStringLiteral("Unarchive ") + w + QStringLiteral(" File(s)"));
    sbOpen->setText(QStringLiteral("SHOW ") + w + QStringLiteral(" Enclosure Tree"));
}

// Starts by hiding the three items and their separator, so that a tool whose name has been removed
// from the preferences disappears on the next call. A tool with a name but no command line is
// shown all the same. If only ToolM2Name is set, ToolMenu21 appears under that name below the
// separator, and its Tag of 2 leads ToolMenu11Click to ToolM2Edit.
void TMainForm::UpdateToolMenu()
{
    showCommands(*this, {"NT6", "ToolMenu11", "ToolMenu21", "ToolMenu31"}, false);
    bool any = false;
    const char *const items[] = {"ToolMenu11", "ToolMenu21", "ToolMenu31"};
    for (int i = 0; i < 3; ++i) {
        const QString name = ReadUserPrefString(QStringLiteral("ToolM%1Name").arg(i + 1), QString());
        if (name.isEmpty())
            continue;
        setCommandText(*this, items[i], name);
        showCommands(*this, {items[i]}, true);
        any = true;
    }
    showCommands(*this, {"NT6"}, any);
}

// Turns on commands that the table creates hidden or disabled and sets the check marks from the
// user's preferences. setChecked emits no triggered signal, so the handlers do not run and nothing
// is written back to the preferences here. The casts are used without a check, which requires that
// BuildCommands has created these items.
void TMainForm::ApplyLoginCommandStates()
{
    showCommands(*this, {"ImportVelixXML1", "ORVANEWarehouseTools1", "ORVANEWarehouseMessages1", "ClaimScore1"}, true);
    enableCommands(*this, {"ConnectToPDA1"}, true);
    const bool left = ReadUserPrefString(QStringLiteral("MainOutlineLocation"), QStringLiteral("LEFT")) == QLatin1String("LEFT");
    // LH and RH are two separate items and in no action group, so both marks have to be set; any
    // value other than LEFT ticks RH.
    qobject_cast<QAction *>(command(*this, "LH"))->setChecked(left);
    qobject_cast<QAction *>(command(*this, "RH"))->setChecked(!left);
    qobject_cast<QAction *>(command(*this, "UseSetupWizard1"))->setChecked(ReadUserPrefBool(QStringLiteral("UseSetUpWizard"), true));
    qobject_cast<QAction *>(command(*this, "MaximizeProgramonStartup1"))
        ->setChecked(ReadUserPrefBool(QStringLiteral("MaximizeProgramonStartup1"), true));
    ReadCommandPreferences();
}

void TMainForm::ApplyInstallationCommands()
{
    if (InstallationBrand == BrandQuenley) {
        const QString path = SettingsFilePath(QStringLiteral("QYPath.ini"));
        QFile file(path);
        // A file that exists but cannot be opened brings up the message and leaves the
        // modification table items visible. The ini file is consulted in the other cases,
        // including a missing file; there the default of 0 hides the items, so an installation has
        // to allow them expressly with a value other than 0.
        if (file.exists() && !file.open(QIODevice::ReadOnly)) {
            orv::Messages().messageDlg(QStringLiteral("Unable to read QYPath.ini file. \r\nPlease contact Technical Support."),
                                       orv::MsgDlgType::Error, orv::mbOK);
        } else if (orv::IniFile(path).readInteger(QStringLiteral("Allow"), QStringLiteral("ModGMT"), 0) == 0) {
            showCommands(*this, {"AddModificationTable1", "EditGMT1", "DeleteGMT1", "RestoreGMT1", "ArchiveGMT1", "UnarchiveGMT1"},
                       false);
        }
        showCommands(*this, {"ImportQuenleyClaimInfo1"}, true);
    }
    setCommandText(*this, "Print4", CurrentEdition() == Edition::Contractor ? QStringLiteral("Print File Documents")
                                                                      : QStringLiteral("Print Claim Documents"));
}

// Caches these two preferences in members. It runs at login and again after the preferences dialog
// has closed, which is how a change made there takes effect without a restart.
void TMainForm::ReadCommandPreferences()
{
    UseDrawerWarning = ReadUserPrefBool(QStringLiteral("UseDrawerWarning"), true);
    ShowImpClaimWiz = ReadUserPrefBool(QStringLiteral("ShowImpClaimWiz"), true);
}

// ---- commands of this window ----

QStringList TMainForm::CommandHandlers()
{
    // Returns the distinct handler names of both tables in the order of their first use. Menu rows
    // without a handler are skipped; the tool rows need no such test because each of them names
    // one. SpeedNewClaimClick, for example, is used by a menu item and a button but is listed
    // once.
    QStringList handlers;
    for (const MenuRow &row : kMenuRows)
        if (row.handler)
            handlers << QLatin1String(row.handler);
    for (const ToolRow &row : kToolRows)
        handlers << QLatin1String(row.handler);
    handlers.removeDuplicates();
    return handlers;
}

// Called by KeyPreview before the focused control gets the key, which the control still receives
// afterwards. Delete is therefore passed on to a report form only if one is found inside FP1;
// without the panel or the form nothing happens here.
void TMainForm::FormKeyDown(int key)
{
    if (key != Qt::Key_Delete)
        return;
    if (auto *panel = findChild<QWidget *>(QStringLiteral("FP1")))
        if (auto *document = panel->findChild<TOrvaneReportForm *>())
            document->DeleteKeyPressed();
}

void TMainForm::Exit1Click()
{
    // Goes through the window's close event, so whatever that event does or refuses applies to
    // this command as well.
    close();
}

void TMainForm::mv1Click()
{
    // The six sort items share this slot, and their Tag picks the field: 1 gives ClaimNumber,
    // while the 10 of "By Entry Order" falls to the default, ClaimID. A direct call without a
    // sender also ends there. FitWindowToEdition changes the Tags of some items, so the object
    // name does not tell which field is meant.
    const int tag = sender() ? sender()->property("Tag").toInt() : 0;
    QString field;
    switch (tag) {
    case 1: field = QStringLiteral("ClaimNumber"); break;
    case 2: field = QStringLiteral("UsersClaimName"); break;
    case 3: field = QStringLiteral("Primary Ins Last Name"); break;
    case 4: field = QStringLiteral("PolicyNumber"); break;
    case 6: field = QStringLiteral("DateOfLoss"); break;
    default: field = QStringLiteral("ClaimID"); break;
    }
    ClaimGridTitleButtonClick(-1, field);
}

void TMainForm::UseSetupWizard1Click()
{
    auto *item = qobject_cast<QAction *>(command(*this, "UseSetupWizard1"));
    // The click's own change has already been taken back by the lambda in BuildCommands, so this
    // one inversion is the real change, and the value saved next matches the mark on screen.
    item->setChecked(!item->isChecked());
    WriteUserPrefBool(QStringLiteral("UseSetUpWizard"), item->isChecked());
}

void TMainForm::Preferences1Click()
{
    {
        // The inner block destroys the dialog before the preferences are read again, so the new
        // values are read after the dialog is completely finished.
        TForm_MTPref prefs(this);
        orv::controls::ShowModal(prefs);
    }
    ReadCommandPreferences();
}

void TMainForm::SBMaxClick()
{
    // Enlarges the work area by hiding VPager2. The pressed look of the two buttons comes from
    // their group, not from here, so code that calls this slot or SBMinClick directly has to set
    // the check mark itself, as preparePrint does.
    VPager2->hide();
}

void TMainForm::SBMinClick()
{
    VPager2->show();
}

void TMainForm::Action_SwitchFocusToTreeExecute()
{
    // Only while a claim is open: its tree button then reads "HIDE ... Enclosure Tree".
    if (sbOpen->property("Tag").toInt() != 2)
        return;
    ODetails->setFocus();
    QTreeWidgetItem *claim = ODetails->topLevelItem(0);
    // Moves to the first section only when nothing or the claim itself is current. A user who was
    // already on a section or a document keeps that place when the focus comes back.
    if (claim && claim->childCount() > 0 && (!ODetails->currentItem() || ODetails->currentItem() == claim))
        ODetails->setCurrentItem(claim->child(0));
}

void TMainForm::ToolMenu11Click()
{
    const int tag = sender() ? sender()->property("Tag").toInt() : 1;
    // splitCommand separates the program from its arguments at spaces and keeps quoted parts
    // together: "tool -a file" becomes the program tool with the arguments -a and file. An unset
    // preference yields an empty list, and then nothing is started. Without a sender the first
    // tool is meant.
    const QStringList commandLine = QProcess::splitCommand(ReadUserPrefString(QStringLiteral("ToolM%1Edit").arg(tag), QString()));
    // Started and left alone: the program neither waits for the tool nor reports a failure.
    if (!commandLine.isEmpty())
        QProcess::startDetached(commandLine.first(), commandLine.mid(1));
}

void TMainForm::ORVANEPreviewer1Click()
{
    const QString previewer = PreviewerProgramPath();
    // The file is checked first and the start attempted only if it exists, so one message covers
    // both a missing program and one that the system could not start.
    if (!QFileInfo(previewer).isFile() || !QProcess::startDetached(previewer, {}))
        orv::Messages().messageDlg(QStringLiteral("The previewer program could not be started:\n")
                                       + QDir::toNativeSeparators(previewer),
                                   orv::MsgDlgType::Information, orv::mbOK);
}

void TMainForm::Contents1Click()
{
    ShowHelpTopic(0);
}

void TMainForm::About1Click()
{
    TAboutBox about(this);
    orv::controls::ShowModal(about);
}

void TMainForm::DTIandContentsTutorial1Click()
{
    const QString tutorial = ResolvePath(DataRoot(), QStringLiteral("help/DTI.hlp"));
    // The file is handed to the program that the desktop associates with it, so opening can fail
    // even though the file exists; both cases end in the same message.
    if (!QFileInfo(tutorial).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(tutorial)))
        orv::Messages().messageDlg(QStringLiteral("The help file could not be opened:\n") + QDir::toNativeSeparators(tutorial),
                                   orv::MsgDlgType::Information, orv::mbOK);
}

// ---- the print commands ----

namespace {

constexpr int kPrintMsgId = 999;

// The open claim's document sections as the claim tree shows them.
TClaimPrintSource claimPrintSource(const TMainForm &form)
{
    TClaimPrintSource source;
    // The folder is filled in even when the tree is empty; the loop condition tests the claim
    // node, so without one the list of sections simply stays empty. Sections without a table are
    // left out, while a section without documents is kept with an empty list of ids.
    source.ClaimFolder = GetClaimDir();
    const QTreeWidgetItem *claim = form.ODetails->topLevelItem(0);
    for (int i = 0; claim && i < claim->childCount(); ++i) {
        const QTreeWidgetItem *node = claim->child(i);
        const QObject *table = TMainForm::NodeTable(node);
        if (!table)
            continue;
        TClaimPrintSection section;
        section.Kind = table->property("Tag").toInt();
        for (int d = 0; d < node->childCount(); ++d)
            section.DocumentIds.push_back(TMainForm::NodeId(node->child(d)));
        source.Sections.push_back(std::move(section));
    }
    return source;
}

// Gets the work area and the estimate table ready for the print manager; false when the
// claim tree cannot take the focus.
bool preparePrint(TMainForm &form)
{
    auto *maximize = form.findChild<QToolButton *>(QStringLiteral("SBMax"));
    if (maximize && maximize->isChecked()) {
        // setChecked changes the pressed look through the button group but emits no clicked
        // signal, so SBMinClick is called separately to bring VPager2 back.
        if (auto *minimize = form.findChild<QToolButton *>(QStringLiteral("SBMin")))
            minimize->setChecked(true);
        form.SBMinClick();
    }
    if (!form.ODetails->isEnabled())
        return false;
    form.ODetails->setFocus();
    form.CloseShownDocument();
    form.Vpager->setCurrentIndex(2); // the blank page
    form.setProperty("helpContext", GetHelpTopic(QStringLiteral("AAA Main KVW")));
    form.SizeDocumentPanel();
    const QString claimDir = GetClaimDir();
    // The shared estimate table is pointed at the open claim's folder. It is closed first, because
    // the database and table names are set on a closed table, and each close or open is checked by
    // AbortIfFailed. Without a claim folder or an Estimate.db the table is left as it is.
    if (!claimDir.isEmpty() && EstimateTable && orv::db::tableExists(claimDir, QStringLiteral("Estimate.db"))) {
        ClearLoadedDb();
        AbortIfFailed(SafeClose(EstimateTable, kPrintMsgId));
        EstimateTable->setDatabaseName(claimDir);
        EstimateTable->setTableName(QStringLiteral("Estimate.db"));
        AbortIfFailed(SafeOpen(EstimateTable, kPrintMsgId));
    }
    // The lambda holds a reference to the form and reads the tree each time it is asked, so the
    // print manager gets the sections as they are at that moment. runPrintManager removes it
    // again, so the reference is not kept beyond the print command.
    SetClaimPrintSourceProvider([&form] { return claimPrintSource(form); });
    return true;
}

// Shows the print manager modally and frees it, then the ending every print command
// shares: the estimate table closes and the tree opens its current node again.
void runPrintManager(TMainForm &form, TForm_GPrint *manager)
{
    {
        // Takes ownership of the manager, although the form was passed to its creator. The inner
        // block deletes it before the provider is cleared and the table closed, so both are still
        // available to the manager while it is being destroyed.
        std::unique_ptr<TForm_GPrint> owned(manager);
        orv::controls::ShowModal(*owned);
    }
    SetClaimPrintSourceProvider(nullptr);
    AbortIfFailed(SafeClose(EstimateTable, kPrintMsgId));
    // Forgets which node was opened last before calling the tree's click handler. preparePrint
    // closed the document on show and switched to the blank page, and this pair of lines brings
    // the current node's view back.
    form.LastOpenedNodeIndex = -1;
    form.Timer_TreeClickTimer();
}

// The print commands for one estimate kind differ in the number alone. The manager is created
// after preparePrint, so the provider and the estimate table are in place when its creation
// starts.
void printEstimateKind(TMainForm &form, int kind)
{
    if (!preparePrint(form))
        return;
    runPrintManager(form, TForm_GPrint::CreateForKind(&form, kind));
}

} // namespace

void TMainForm::Print1Click()
{
    // The same slot serves the tool button, the File menu and the popup menu. The button prints
    // the claim as a whole, while the menu items look at the document that was opened last.
    const bool fromToolButton = sender() && sender()->objectName() == QLatin1String("SBQuickReport");
    if (!preparePrint(*this))
        return;
    TForm_GPrint *manager = nullptr;
    // Level 3 is a document, whose parent node is its section; the section's table gives the kind.
    // For another level, or a node that can no longer be found, section stays null and the whole
    // claim is offered.
    const QTreeWidgetItem *node = LastOpenedLevel == 3 ? OutlineItem(ODetails, LastOpenedIndex) : nullptr;
    const QObject *section = node && node->parent() ? NodeTable(node->parent()) : nullptr;
    const int kind = section ? section->property("Tag").toInt() : 0;
    if (fromToolButton || !section) {
        manager = TForm_GPrint::CreateForClaim(this);
    } else {
        // Some kinds are printed as a whole section and others as the single document. With a
        // document open in a section of kind 3, the manager is created for that document by
        // LastOpenedDocumentId; in a section of kind 2 it covers the kind, and kind 17 falls to
        // the default, the whole claim.
        switch (kind) {
        case 1: case 2: case 8: case 9: case 10: case 16:
            manager = TForm_GPrint::CreateForKind(this, kind);
            break;
        case 3: case 4: case 6: case 7: case 11:
            manager = TForm_GPrint::CreateForDocument(this, kind, LastOpenedDocumentId);
            break;
        default:
            manager = TForm_GPrint::CreateForClaim(this);
            break;
        }
    }
    runPrintManager(*this, manager);
}
// The kinds passed by these four commands are the ones UpdateCommands hands to claimHoldsEstimate
// when it enables them, so a changed number has to be changed in both places.
void TMainForm::PrintBuildingEstimate1Click() { printEstimateKind(*this, 2); }
void TMainForm::PrintAPSEstimate1Click() { printEstimateKind(*this, 8); }
void TMainForm::PrintContentsEstimate1Click() { printEstimateKind(*this, 9); }
void TMainForm::PrintAL1Click() { printEstimateKind(*this, 10); }
void TMainForm::PrintQueue1Click() { TForm_MTQueue::ShowQueue(this); }
void TMainForm::MenuItem4Click()
{
    // The check is needed here as well as in UpdateCommands, because a click on PLeftStatus calls
    // this slot without passing through the menu item.
    if (!IsUserDrawerTab()) {
        orv::Messages().messageDlg(QStringLiteral("Cannot Modify a System Drawer."), orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    if (ShowDrawerProperties())
        RefreshShadowBoxes();
    // The tabs are shown again whether or not the dialog reported a change. The name is read from
    // the cabinet table after the dialog, so a drawer renamed there is selected under its new
    // name.
    ShowDrawerTabsSelecting(CabinetTable->fieldByName(QStringLiteral("BoxName"))->asString());
}
void TMainForm::GlobalActions1Click() { ShowGlobalActivities(this); }
void TMainForm::MTAdHoc1Click() { ShowManagementReports(this); }
void TMainForm::DiaryReport1Click() { ShowDiaryReport(this); }
void TMainForm::CostQuery1Click() { ShowCostQuery(this); }
void TMainForm::AddressBook1Click() { ShowContactManager(this); }
void TMainForm::AppointmentBook1Click() { ShowAppointmentBook(this); }
void TMainForm::AutoAct1Click() { ShowStoredActivities(this); }
void TMainForm::CustomRepairs1Click() { MaintainCustomItemsScreen(this); }
void TMainForm::MaintainDiagramLibrary1Click() { ShowDiagramLibrary(this); }
void TMainForm::DiaryGroups1Click() { ShowDiaryGroups(this); }
void TMainForm::FeeSchedules1Click() { ShowFeeSchedules(this); }
void TMainForm::Reports1Click() { ShowTemplateEditor(this); }
void TMainForm::TemplateGroups1Click() { ShowTemplateGroups(this); }
void TMainForm::mnu_Form_TemplatesClick() { CreateFormsTemplate(); }
void TMainForm::mnu_PhotoCommentsClick() { EditPhotoComments(); }
void TMainForm::EditDepreciationtables1Click() { EditDepreciationTables(this); }
void TMainForm::AddModificationTable1Click() { AddModificationTable(); }
void TMainForm::EditGMT1Click() { EditGMT(this); }
void TMainForm::DeleteGMT1Click() { DeleteCurrentGMT(); }
void TMainForm::RestoreGMT1Click() { RestoreGMT(); }
// One dialog serves both directions: true archives and false, in the next handler, unarchives.
void TMainForm::ArchiveGMT1Click() { ShowGMTArchiveDialog(this, true); }
void TMainForm::UnarchiveGMT1Click() { ShowGMTArchiveDialog(this, false); }
void TMainForm::PrintGMT1Click()
{
    // Through the line item editor, never shown: its print runs on what it has open and its
    // closing steps (the replacement regeneration of a contents database) run after it.
    RunCostDatabaseCommand(2, [this] {
        // The editor lives inside the callback, so it is created and destroyed while
        // RunCostDatabaseCommand is still running it.
        TDBEditor editor(this);
        editor.PrintPreviewClick();
    });
}
void TMainForm::MTPrintGMT1Click()
{
    RunCostDatabaseCommand(1, [this] {
        TForm_PrintGMT book(this);
        orv::controls::ShowModal(book);
    });
}
void TMainForm::Tips1Click()
{
    TForm_MTTips tips(this);
    orv::controls::ShowModal(tips);
}

void TMainForm::TipsTimerTimer()
{
    // Stopped before the tips open, because a modal dialog runs its own event loop, in which a
    // repeating timer would fire again and open the tips a second time. A user without the
    // Tips-Show setting gets the tips.
    TipsTimer->stop();
    if (ReadUserPrefBool(QStringLiteral("Tips-Show"), true))
        Tips1Click();
}
void TMainForm::LineItems1Click() { EditLineItems(this); }
void TMainForm::EditCrews1Click() { EditCrews(this); }
void TMainForm::EditTrades1Click() { EditTrades(this); }
void TMainForm::EditTips1Click()
{
    TForm_MTTipsE editor(this);
    orv::controls::ShowModal(editor);
}
