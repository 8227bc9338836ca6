// The drawer tabs and the claim grid of the main window: the views and their filters, the
// status bar and the caption bar, the grid's order, colours and stored layout, going to a
// claim, the recent claims, the multi-selection, and moving claims between drawers by
// dragging them onto a tab or the trash.
#include "app/main/MainForm.h"
#include "app/main/MainCommandSupport.h"

#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "app/security/SecurityGuard.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/OutlineRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/StringTable.h"
#include "foundation/UserPrefs.h"
#include "foundation/gImages.h"
#include "foundation/waitloaddb.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <set>

namespace {

constexpr int kMsgId = 999;
// Tree captions quoted in the claim hint are cut to this many characters; kRecentNameLength does
// the same for claim names in the recent claims menu.
constexpr int kTreeCaptionLength = 36;
constexpr int kRecentNameLength = 33;

// The claim grid's columns at design: field, width in characters, title.
struct ClaimColumn {
    const char *field;
    int width;
    const char *title;
};
constexpr ClaimColumn kClaimColumns[] = {
    {"ClaimNumber", 14, "Our File #"},
    {"Primary Ins Last Name", 24, "Insured Last Name"},
    {"Primary Ins First Name", 12, "First Name"},
    {"PolicyNumber", 17, "Policy #"},
    {"UsersClaimName", 12, "Claim #"},
    {"DateOfLoss", 12, "Loss Date"},
    {"DAssigned", 10, "Date Assigned"},
    {"DInspected", 10, "Date Inspected"},
    {"DClosed", 10, "Date Closed"},
};
constexpr ClaimColumn kNewMessagesColumn{"NewMessages", 5, "New Messages"};

// The grid fields whose place and width each user keeps.
struct GridPrefKeys {
    const char *entry;
    const char *position;
    const char *width;
};
constexpr GridPrefKeys kMainGridFieldNames[] = {
    {"ClaimNumber", "Main-Grid-ClaimNumber", "Main-Grid-ClaimNumberW"},
    {"PrimaryINSLastName", "Main-Grid-Insured", "Main-Grid-InsuredW"},
    {"PrimaryINSFirstName", "Main-Grid-InsuredFN", "Main-Grid-InsuredFNW"},
    {"PolicyNumber", "Main-Grid-Policy", "Main-Grid-PolicyW"},
    {"UsersClaimName", "Main-Grid-UserClaimName", "Main-Grid-UserClaimNameW"},
    {"DateOfLoss", "Main-Grid-DateOfLoss", "Main-Grid-DateOfLossW"},
    {"DAssigned", "Main-Grid-DAssigned", "Main-Grid-DAssignedW"},
    {"DInspected", "Main-Grid-DInspected", "Main-Grid-DInspectedW"},
    {"DClosed", "Main-Grid-DClosed", "Main-Grid-DClosedW"},
    {"NewMessages", "Main-Grid-NewMessages", "Main-Grid-NewMessagesW"},
    {"LStreet", "Main-Grid-LStreet", "Main-Grid-LStreetW"},
};

// Spaces are dropped and case is ignored before comparing, because the table says "Primary Ins
// Last Name" where the list has "PrimaryINSLastName". Returns null for a field whose layout is not
// kept, and callers skip such a field.
const GridPrefKeys *gridKeysOf(const QString &fieldName)
{
    QString bare = fieldName;
    bare.remove(QLatin1Char(' '));
    for (const GridPrefKeys &keys : kMainGridFieldNames)
        if (bare.compare(QLatin1String(keys.entry), Qt::CaseInsensitive) == 0)
            return &keys;
    return nullptr;
}

bool isContractor()
{
    return CurrentEdition() == Edition::Contractor;
}

// Gives an empty string when the claim table is missing, closed or empty, or has no such field, so
// that captions and hints can be put together without checking first.
QString claimText(const char *field)
{
    if (!FolderTable || !FolderTable->active() || FolderTable->isEmpty())
        return QString();
    const orv::db::Field *f = FolderTable->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// Text that is no number, including the empty text of a missing value, comes out as 0. Where 0 has
// a meaning of its own, as with ClaimStatus, test claimText for emptiness first.
int claimInt(const char *field)
{
    return claimText(field).toInt();
}

bool askYesNo(const QString &text)
{
    return orv::Messages().messageDlg(text, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes;
}

void information(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}

// The busy cursor while it lives.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Copying is
    // deleted because a second destructor would take off a cursor that another owner had set.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Writes where a claim now lives into the claim folder's own copy of its row.
void updateClaimFolderRow(const QString &claimDir, int userId, const QString &subDir, int boxId, const QString &claimFolder)
{
    // A folder without its own Claims.db has no copy to keep in step, which does not count as a
    // failure.
    if (!orv::db::tableExists(claimDir, QStringLiteral("Claims.db")))
        return;
    orv::db::Table own(claimDir, QStringLiteral("Claims.db"));
    // The Safe calls answer true when they failed, so it is the true branch that aborts. The same
    // reading holds for the edits, posts and deletes further down.
    if (SafeOpen(&own, kMsgId))
        orv::SilentAbort();
    if (!own.isEmpty()) {
        own.first();
        if (SafeEdit(&own, kMsgId))
            orv::SilentAbort();
        // A userId of -1 means that the claim keeps its owner, as in a move to the trash.
        if (userId != -1)
            own.fieldByName(QStringLiteral("UserID"))->setAsInteger(userId);
        // An empty subDir leaves the stored one as it is, while BoxID and ClaimDir are written
        // whatever their value.
        if (!subDir.isEmpty())
            own.fieldByName(QStringLiteral("ClaimSubDir"))->setAsString(subDir);
        own.fieldByName(QStringLiteral("BoxID"))->setAsInteger(boxId);
        own.fieldByName(QStringLiteral("ClaimDir"))->setAsString(claimFolder);
        if (SafePost(&own, kMsgId))
            orv::SilentAbort();
    }
    SafeClose(&own, kMsgId);
}

// Where the current claim row says the claim lives.
struct ClaimPlace {
    int userId = -1;
    int boxId = 0;
    QString claimDir, subDir;

    // Take this before MoveClaimToDrawer changes the row: postMovedClaim needs the old values to
    // write them back into the folder's copy.
    static ClaimPlace current()
    {
        ClaimPlace p;
        p.userId = FolderTable->fieldByName(QStringLiteral("UserID"))->asInteger();
        p.boxId = FolderTable->fieldByName(QStringLiteral("BoxID"))->asInteger();
        p.claimDir = FolderTable->fieldByName(QStringLiteral("ClaimDir"))->asString();
        p.subDir = FolderTable->fieldByName(QStringLiteral("ClaimSubDir"))->asString();
        return p;
    }
};

// Posts the current claim row after its folder was moved. When the row cannot be stored
// the folder goes back where the stored row says it is, so that row and folder agree.
bool postMovedClaim(const ClaimPlace &before)
{
    // GetClaimDir is asked twice, with SafeCancel in between. Here the row still holds the
    // unposted new place, so the answer is the folder the files are in now; after the cancel it is
    // the stored home. Reading both on the same side of the cancel would move the folder onto
    // itself.
    const QString movedTo = GetClaimDir();
    if (!SafePost(FolderTable, kMsgId))
        return true;
    SafeCancel(FolderTable, kMsgId);
    const QString home = GetClaimDir();
    QDir().mkpath(home);
    MoveClaimComponent(movedTo, home, QStringLiteral("*.*"));
    RemoveFolderOrDefer(movedTo);
    // The move had already written the new place into the folder's own copy, so that copy has to
    // be set back as well.
    updateClaimFolderRow(home, before.userId, before.subDir, before.boxId, before.claimDir);
    return false;
}

} // namespace

// ---------------------------------------------------------------- data sources

void TMainForm::ConnectDataSources()
{
    CabinetSource->setDataSet(CabinetTable);
    FolderSource->setDataSet(FolderTable);
    SetupClaimGridFields();
}

void TMainForm::SetupClaimGridFields()
{
    if (!FolderTable)
        return;
    // The grid shows the visible fields in field order: only its own columns are visible,
    // and they come first.
    for (orv::db::Field *f : FolderTable->fieldList())
        f->setVisible(false);
    // The New Messages column is left out of the contractor edition.
    QList<ClaimColumn> columns(std::begin(kClaimColumns), std::end(kClaimColumns));
    if (!isContractor())
        columns << kNewMessagesColumn;
    int position = 0;
    for (const ClaimColumn &c : columns) {
        orv::db::Field *f = FolderTable->findField(QLatin1String(c.field));
        // A field the table lacks is passed over without using up a position, so the visible
        // columns stay numbered 0, 1, 2 without gaps.
        if (!f)
            continue;
        f->setIndex(position++);
        f->setDisplayLabel(QString::fromUtf8(c.title));
        // Wide enough for its data and for its whole title.
        f->setDisplayWidth(std::max(c.width, ClaimGrid->widthForTitle(f->displayLabel())));
        f->setVisible(true);
    }
    // Comes after order, titles, widths and visibility are settled, since the grid builds its
    // columns from those field settings.
    ClaimGrid->setColumns({});
}

// ---------------------------------------------------------------- tab sets

int TMainForm::TabIndex(const QTabBar *tabSet) const
{
    return tabSet->property("tabIndex").toInt();
}

bool TMainForm::IsTabSetActive(const QTabBar *tabSet) const
{
    return tabSet->property("activeSet").toBool();
}

void TMainForm::SetTabSetActive(QTabBar *tabSet, bool active)
{
    tabSet->setProperty("activeSet", active);
    // Only the active set with a selected tab shows a current tab, in the window colour.
    // A tab bar always has a current tab of its own: in the other set it is drawn like
    // every other tab, so that the two sets never both show one.
    const bool lit = active && TabIndex(tabSet) >= 0;
    // The colours come from the window's palette each time the sheet is built, so a tab set takes
    // on a changed palette only at its next SetTabSetActive.
    const QPalette &colours = palette();
    QString style = QStringLiteral("QTabBar::tab { background: %1; color: %2; border: 1px solid %3; "
                                   "padding: 2px 10px; margin-top: 2px; }")
                        .arg(colours.color(QPalette::Button).name(), colours.color(QPalette::ButtonText).name(),
                             colours.color(QPalette::Mid).name());
    if (lit)
        style += QStringLiteral(" QTabBar::tab:selected { background: %1; color: %2; margin-top: 0px; }")
                     .arg(colours.color(QPalette::Base).name(), colours.color(QPalette::Text).name());
    tabSet->setStyleSheet(style);
}

// Marks one set active and the other not. It changes neither selected tab and filters nothing, so
// callers follow it with ReselectTab or SetTabIndex. It goes first because the status bar, filled
// in during a tab change, asks which set is active.
void TMainForm::ShowTabSets(bool userTabsActive)
{
    SetTabSetActive(TabSet1, userTabsActive);
    SetTabSetActive(TabSet2, !userTabsActive);
}

// The one way to change a selected tab. The change handler may refuse, and if it agrees it has
// already filtered the grid and refreshed the window by the time it returns. Returns false for a
// refusal or an index out of range; with three tabs, -1 to 2 are accepted, where -1 clears the
// selection.
bool TMainForm::SetTabIndex(QTabBar *tabSet, int index)
{
    // Nothing is filtered when the tab is selected already; use ReselectTab to force that.
    if (index == TabIndex(tabSet))
        return true;
    if (index < -1 || index >= tabSet->count())
        return false;
    const bool allowed = tabSet == TabSet1 ? TabSet1Change(index) : TabSet2Change(index);
    if (!allowed)
        return false;
    // Stored only after the handler agreed, so a refused change leaves the old tab selected. While
    // the handler runs, TabIndex still gives the old tab.
    tabSet->setProperty("tabIndex", index);
    if (index >= 0) {
        // The bar's own change signal is held back, since the handler for this change has run
        // already.
        const QSignalBlocker quiet(tabSet);
        tabSet->setCurrentIndex(index);
    }
    // Set again to its present value just to rebuild the style: whether a tab is drawn as current
    // depends on the index that has just changed.
    SetTabSetActive(tabSet, IsTabSetActive(tabSet));
    return true;
}

// Brings the selected drawer tab into view with one tab before it. With tab 5 selected, the bar
// runs to its end and then steps back until tab 4 is the first one shown.
void TMainForm::ScrollDrawerTabsToSelected()
{
    const int selected = TabIndex(TabSet1);
    QToolButton *back = nullptr, *forward = nullptr;
    for (QToolButton *arrow : TabSet1->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        (arrow->arrowType() == Qt::LeftArrow ? back : forward) = arrow;
    if (selected <= 0 || !back || !forward || forward->isHidden())
        return; // every tab is shown
    // The tab bar scrolls only by its arrows: to the end, then back one tab at a time;
    // each step back makes the tab before the first shown one the first.
    auto firstShown = [this] {
        // A tab scrolled off to the left has a negative left edge, so the first one at 0 or more
        // is the first that shows whole.
        for (int i = 0; i < TabSet1->count(); ++i)
            if (TabSet1->tabRect(i).left() >= 0)
                return i;
        return 0;
    };
    // The tab count bounds both loops, so they end even if an arrow stays enabled.
    for (int step = 0; step < TabSet1->count() && forward->isEnabled(); ++step)
        forward->click();
    for (int step = 0; step < TabSet1->count() && back->isEnabled() && firstShown() > selected - 1; ++step)
        back->click();
}

// With index -1 this just leaves the set without a selected tab. The change handler can still
// refuse while two or more claims are selected, and then the set stays at -1.
void TMainForm::ReselectTab(QTabBar *tabSet, int index)
{
    // Selecting the tab that is selected already would not filter the grid again.
    tabSet->setProperty("tabIndex", -1);
    SetTabIndex(tabSet, index);
}

bool TMainForm::IsUserDrawerTab() const
{
    return IsTabSetActive(TabSet1);
}

bool TMainForm::IsAllFilesTab() const
{
    // SystemTabIndex keeps its last value when the system tabs are cleared, because TabSet2Change
    // returns early for -1. It therefore means something only while TabSet2 is the active set, and
    // the trash and inbox tests below check the same.
    return IsTabSetActive(TabSet2) && SystemTabIndex == 0;
}

bool TMainForm::IsTrashTab() const
{
    return IsTabSetActive(TabSet2) && SystemTabIndex == 1;
}

bool TMainForm::IsInboxTab() const
{
    return IsTabSetActive(TabSet2) && SystemTabIndex == 2;
}

int TMainForm::SelectedClaimCount() const
{
    return ClaimGrid->gridModel()->selectedCount();
}

void TMainForm::AddDrawerTabs()
{
    while (TabSet1->count() > 0)
        TabSet1->removeTab(0);
    // No tab counts as selected after a rebuild, so a following SetTabIndex to 0 is a real change
    // and filters the grid.
    TabSet1->setProperty("tabIndex", -1);
    if (!CabinetTable || !CabinetTable->active())
        return;
    orv::db::Field *name = CabinetTable->fieldByName(QStringLiteral("BoxName"));
    orv::db::Field *box = CabinetTable->fieldByName(QStringLiteral("BoxID"));
    const QSignalBlocker quiet(TabSet1);
    // One tab for each cabinet row, in row order; GetDrawerOfTab relies on that to turn a tab
    // number back into a row. The loop leaves the table past its last row, so the caller has to
    // position it again.
    for (CabinetTable->first(); !CabinetTable->eof(); CabinetTable->next()) {
        const int tab = TabSet1->addTab(name->asString());
        // The BoxID travels with the tab so that GotoClaim can find a drawer's tab without
        // counting rows.
        TabSet1->setTabData(tab, box->asInteger());
    }
}

void TMainForm::LoadDrawerTabs(bool selectFirst)
{
    if (!CabinetTable || !CabinetTable->active())
        return;
    CabinetTable->setFiltered(false);
    CabinetTable->setFilter(QString());
    // A logged-in user sees just the drawers they own, unless the access level is 10, which sees
    // everyone's.
    if (Security1->isLoggedIn() && CurrentAccessLevel != 10) {
        CabinetTable->setFilter(QStringLiteral("UserID=") + QString::number(CurrentUserID));
        CabinetTable->setFiltered(true);
    }
    CabinetTable->first();
    AddDrawerTabs();
    // Without drawers the window falls back to All Files, the first system tab.
    if (CabinetTable->isEmpty()) {
        ShowTabSets(false);
        ReselectTab(TabSet2, 0);
    } else {
        ShowTabSets(true);
        SetTabIndex(TabSet2, -1);
        // Without selectFirst the drawer tabs are active but none is selected, and the caller is
        // left to pick one.
        if (selectFirst)
            SetTabIndex(TabSet1, 0);
    }
    CabinetTable->first();
}

// Tabs are numbered from 1 across both sets: first the drawers in row order, then all files, trash
// and inbox. With four drawers, 2 is the second drawer, 5 all files, 6 the trash and 7 the inbox.
// userId is written only for a drawer, so give it a fitting value before the call.
int TMainForm::GetDrawerOfTab(int n, bool stayOnRow, int &userId, QString &drawerFolder)
{
    const int count = CabinetTable && CabinetTable->active() ? CabinetTable->recordCount() : 0;
    if (n == count + 1) {
        drawerFolder.clear();
        return kAllDrawers;
    }
    if (n == count + 2) {
        drawerFolder = QStringLiteral("trash");
        return kTrashDrawer;
    }
    if (n > count + 2) {
        drawerFolder = QStringLiteral("inbox");
        return kInboxDrawer;
    }
    // The row is found by moving through the table, so the old place is marked first. With
    // stayOnRow the table is left on the drawer's row, which callers use to read its BoxName;
    // without it the old row is restored.
    const orv::db::Bookmark mark = CabinetTable->bookmark();
    CabinetTable->first();
    CabinetTable->moveBy(n - 1);
    const int box = CabinetTable->fieldByName(QStringLiteral("BoxID"))->asInteger();
    userId = CabinetTable->fieldByName(QStringLiteral("UserID"))->asInteger();
    drawerFolder = QStringLiteral("KVWUser/") + CabinetTable->fieldByName(QStringLiteral("DataPath"))->asString();
    if (!stayOnRow && mark.isValid() && CabinetTable->bookmarkValid(mark))
        CabinetTable->gotoBookmark(mark);
    return box;
}

bool TMainForm::TabSet1Change(int newTab)
{
    // Accepted without touching the view, so that one set can be cleared after the other has
    // filtered the grid. UserTabIndex keeps the last drawer shown.
    if (newTab < 0)
        return true; // clearing the selection
    // The view is not changed under a multiple selection. The user first drops it, for example
    // with a click on Panel1, and then changes tabs.
    if (SelectedClaimCount() >= 2)
        return false;
    UserTabIndex = newTab;
    ShowView(newTab + 1);
    return true;
}

bool TMainForm::TabSet2Change(int newTab)
{
    if (newTab < 0)
        return true;
    if (SelectedClaimCount() >= 2)
        return false;
    SystemTabIndex = newTab;
    // System tabs follow the drawers in the common numbering: with four drawers, system tab 1
    // becomes 1 + 4 + 1 = 6, the trash.
    ShowView(newTab + TabSet1->count() + 1);
    return true;
}

// Both change handlers end here. The filter comes first because the commands and the status bar
// are worked out from the claims it leaves.
void TMainForm::ShowView(int tabNumber)
{
    const BusyCursor busy;
    // The system views do not set an owner, so they filter by the current user.
    int owner = CurrentUserID;
    QString folder;
    // Stays on the drawer's row because UpdateStatusBar takes the drawer name from the current
    // cabinet row.
    const int box = GetDrawerOfTab(tabNumber, true, owner, folder);
    FilterClaimGrid(box, owner);
    UpdateCommands();
    ClearDetailView();
    UpdateStatusBar();
}

void TMainForm::TabSet1MouseDown(const QPoint &pos)
{
    SetTabSetActive(TabSet2, false);
    if (SelectedClaimCount() >= 2)
        return;
    // Made active before a tab is selected, since selecting one refreshes the status bar, which
    // words its text by the active set.
    SetTabSetActive(TabSet1, true);
    // Coming over from the system tabs no drawer is selected yet: the tab under the mouse is
    // taken, or the first one for a press beside the tabs.
    if (TabIndex(TabSet1) < 0 && TabSet1->count() > 0) {
        const int under = TabSet1->tabAt(pos);
        SetTabIndex(TabSet1, under >= 0 ? under : 0);
    }
    SetTabIndex(TabSet2, -1);
}

void TMainForm::TabSet2MouseDown(const QPoint &pos)
{
    Q_UNUSED(pos);
    SetTabSetActive(TabSet1, false);
    if (SelectedClaimCount() >= 2)
        return;
    SetTabSetActive(TabSet2, true);
    // Starts at All Files wherever the press was; the press handling in eventFilter then selects
    // the tab under the mouse.
    if (TabIndex(TabSet2) < 0)
        SetTabIndex(TabSet2, 0);
    SetTabIndex(TabSet1, -1);
}

// ---------------------------------------------------------------- filter and status bar

void TMainForm::FilterClaimGrid(int boxId, int userId)
{
    if (!FolderTable || !FolderTable->active())
        return;
    // Access level 10 sees the claims of all users in the system views.
    const bool allClaims = CurrentAccessLevel == 10;
    const QString ownClaims = QStringLiteral("(UserID = ") + QString::number(userId) + QLatin1Char(')');
    QString text;
    switch (boxId) {
    // For user 7 this gives "(UserID = 7) and (BoxID <> -400)". The -400 in these texts must stay
    // equal to kTrashDrawer, which is what a move to the trash stores in BoxID.
    case kAllDrawers:
        text = QStringLiteral("(BoxID <> -400)");
        if (!allClaims)
            text = ownClaims + QStringLiteral(" and ") + text;
        break;
    case kTrashDrawer:
        text = QStringLiteral("(BoxID = -400)");
        if (!allClaims)
            text += QStringLiteral(" and ") + ownClaims;
        break;
    default:
        // A drawer and the inbox are picked by BoxID alone, so the userId passed in plays no part
        // here.
        text = QStringLiteral("(BoxID = ") + QString::number(boxId) + QLatin1Char(')');
        break;
    }
    // The bound controls stay quiet until the end of the function, so the grid does not follow the
    // steps in between.
    const ControlsSuspended suspended(FolderTable);
    FolderTable->setFilter(text);
    FolderTable->setFiltered(true);
    if (!FolderTable->isEmpty())
        FolderTable->first();
}

void TMainForm::ShowNotice(const QString &text)
{
    // The work said may have brought claims in: the drawer's count is read again.
    if (FolderTable && FolderTable->active())
        orv::IgnoringFailures([] { FolderTable->refresh(); });
    UpdateStatusBar();
    PNoticeStatus->setText(text);
    PNoticeStatus->setToolTip(text);
    PNoticeStatus->setVisible(!text.isEmpty());
    // Starting a running timer sets it back to its full interval, so a second notice is not cut
    // short by the first one's time.
    NoticeTimer->start();
}

void TMainForm::UpdateStatusBar()
{
    // Tab changes made before the window is shown get here too, and are left without effect on the
    // status bar.
    if (!MainWindowShown)
        return;
    // The count covers the claims the present filter lets through, not the whole table.
    const int n = FolderTable && FolderTable->active() && !FolderTable->isEmpty() ? FolderTable->recordCount() : 0;
    QString none, one, many, label;
    if (IsTrashTab()) {
        none = QStringLiteral("Trash is Empty");
        one = QStringLiteral("1 File in the Trash");
        many = QStringLiteral(" Files in the Trash");
        label = QStringLiteral("Trash Can");
    } else if (IsInboxTab()) {
        none = QStringLiteral("Inbox is Empty");
        one = QStringLiteral("1 File in the Inbox");
        many = QStringLiteral(" Files in the Inbox");
        label = QStringLiteral("Inbox");
    } else if (IsAllFilesTab()) {
        none = QStringLiteral("No Files Exist");
        one = QStringLiteral("Total of 1 File");
        many = QStringLiteral(" Files");
        label = QStringLiteral("All Files");
    } else {
        none = QStringLiteral("Drawer is Empty");
        one = QStringLiteral("1 File in Drawer");
        many = QStringLiteral(" Files in Drawer");
        // The label comes from the current cabinet row, so the code that shows a drawer has to
        // leave CabinetTable on it.
        if (CabinetTable && CabinetTable->active() && !CabinetTable->isEmpty())
            label = CabinetTable->fieldByName(QStringLiteral("BoxName"))->asString();
    }
    if (n == 0)
        PLeftStatus->setText(none);
    else if (n == 1)
        PLeftStatus->setText(one);
    else
        PLeftStatus->setText((IsAllFilesTab() ? QStringLiteral("Total of ") : QString()) + QString::number(n) + many);

    // In the trash view the grid has counted the trash already; from any other view the count must
    // be asked for separately.
    const bool full = IsTrashTab() ? n > 0 : CountDrawerClaims(kTrashDrawer) > 0;
    const int image = full ? 1 : 0;
    Trash->setProperty("ImageIndex", image);
    const QList<QPixmap> &bins = dmImages()->TrashImageList;
    // An image list shorter than expected keeps the old picture instead of reading past its end.
    if (image < bins.size())
        Trash->setPixmap(bins[image]);

    const QString file = QStringLiteral("File");
    QString hint = QStringLiteral("\n File Information\n\n Drawer:         ") + label + QStringLiteral("\n");
    // The contractor edition shows PolicyNumber as the file number and ClaimNumber as the office,
    // so the same fields appear under other names than below.
    if (isContractor()) {
        hint += QStringLiteral(" Our ") + file + QStringLiteral(" #:     ") + claimText("PolicyNumber") + QStringLiteral("\n") +
                QStringLiteral(" Case #:        ") + claimText("UsersClaimName") + QStringLiteral("\n") +
                QStringLiteral(" Client:          ") + GetClaimPartyName(1, false) + QStringLiteral("\n") +
                QStringLiteral(" TOLK Office:       ") + claimText("ClaimNumber") + QStringLiteral("\n");
    } else {
        hint += QStringLiteral(" Our ") + file + QStringLiteral(" #:     ") + claimText("ClaimNumber") + QStringLiteral("\n") +
                QStringLiteral(" Client #:        ") + claimText("UsersClaimName") + QStringLiteral("\n") +
                QStringLiteral(" Insured:          ") + GetClaimPartyName(1, false) + QStringLiteral("\n") +
                QStringLiteral(" Policy #:       ") + claimText("PolicyNumber") + QStringLiteral("\n");
    }
    // Nodes down to level 2 are sections by themselves. A deeper one is named as the subsection,
    // and its parents are climbed until level 2 gives the section: from level 4 that takes two
    // steps.
    if (const QTreeWidgetItem *node = ODetails->currentItem()) {
        const QTreeWidgetItem *section = node;
        QString subsection;
        if (OutlineLevel(node) > 2) {
            subsection = node->text(0).left(kTreeCaptionLength);
            while (section && OutlineLevel(section) > 2)
                section = section->parent();
        }
        if (section)
            hint += QStringLiteral("\n ") + file + QStringLiteral(" Section: ") + section->text(0).left(kTreeCaptionLength);
        if (!subsection.isEmpty())
            hint += QStringLiteral("\n Subsection:  ") + subsection;
    }
    hint += QStringLiteral("\n");
    pnClaim->setToolTip(hint);
}

// The key is the field the grid is sorted by, so the caption shows the value the list is ordered
// on. In the standard edition an unlisted key falls back to the file number; in the contractor
// edition it leaves the text empty, with at most the status in front.
QString TMainForm::ClaimCaption(const QString &key, bool withStatus) const
{
    const QString k = key.toUpper();
    QString text;
    if (isContractor()) {
        if (k == QLatin1String("CLAIMNUMBER"))
            text = QStringLiteral("TOLK Office: ") + claimText("ClaimNumber");
        else if (k == QLatin1String("PRIMARY INS LAST NAME") || k == QLatin1String("LSTREET"))
            text = QStringLiteral("Client Last Name: ") + claimText("Primary Ins Last Name");
        else if (k == QLatin1String("POLICYNUMBER"))
            text = QStringLiteral("File Number: ") + claimText("PolicyNumber");
        else if (k == QLatin1String("USERSCLAIMNAME"))
            text = QStringLiteral("Case Number: ") + claimText("UsersClaimName");
    } else {
        if (k == QLatin1String("PRIMARY INS LAST NAME"))
            text = QStringLiteral("Insured Last Name: ") + claimText("Primary Ins Last Name");
        else if (k == QLatin1String("POLICYNUMBER"))
            text = QStringLiteral("Policy Number: ") + claimText("PolicyNumber");
        else if (k == QLatin1String("USERSCLAIMNAME"))
            text = QStringLiteral("Claim Number: ") + claimText("UsersClaimName");
        else if (k == QLatin1String("DATEOFLOSS"))
            text = QStringLiteral("Date of Loss: ") + claimText("DateOfLoss");
        else
            text = QStringLiteral("Our File Number: ") + claimText("ClaimNumber");
    }
    // The empty test has to come first: claimInt turns an empty status into 0, which would read as
    // OPEN.
    if (withStatus && !claimText("ClaimStatus").isEmpty()) {
        static const char *const kStatus[] = {" OPEN ) - ", " CLOSED ) - ", " RE-OPENED ) - ", "RE-CLOSED ) - "};
        const int status = claimInt("ClaimStatus");
        // Values outside 0 to 3 get no prefix. A status of 1 puts the CLOSED text in front of the
        // caption.
        if (status >= 0 && status < int(std::size(kStatus)))
            text = QStringLiteral("( ") + QLatin1String(kStatus[status]) + text;
    }
    return text;
}

void TMainForm::FolderSourceDataChange(orv::db::Field *field)
{
    if (!FolderTable || !FolderTable->active())
        return;
    // An empty view counts as claim -1, so the details of a claim that was open are cleared when
    // the last row goes.
    const int id = FolderTable->isEmpty() ? -1 : claimInt("ClaimId");
    // The details stay as they are while the row is still the open claim, so an edit or refresh of
    // that claim does not close them.
    if (id != OpenClaimId)
        ClearDetailView();
    pnClaim->setText(ClaimCaption(ReadUserPrefString(QStringLiteral("Main-Index"), QStringLiteral("ClaimNumber")),
                                  ShowClaimStatusInCaption));
    // With a field given, just that value changed and the counts still hold. No field means the
    // row or the whole list changed.
    if (!field)
        UpdateStatusBar();
}

void TMainForm::UpdateClock()
{
    // The C locale keeps the am and pm marks the same whatever language the system is set to.
    RkClockStatus1->setText(QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("hh:mm:ss ap  MM/dd/yyyy")));
}

// ---------------------------------------------------------------- order, colours, layout

void TMainForm::ClaimGridTitleButtonClick(int column, const QString &fieldName)
{
    Q_UNUSED(column);
    // A click on the title of one of these three date columns is ignored; Loss Date can still be
    // sorted.
    for (const char *unsorted : {"DInspected", "DClosed", "DAssigned"})
        if (fieldName.compare(QLatin1String(unsorted), Qt::CaseInsensitive) == 0)
            return;
    // The order stays as it is while several claims are selected, by the same rule that blocks tab
    // changes.
    if (SelectedClaimCount() >= 2 || !FolderTable || !FolderTable->active())
        return;
    const ControlsSuspended suspended(FolderTable);
    // If the grid cannot sort by this field, the stored preference keeps the last order that
    // worked.
    if (!ClaimGrid->gridModel()->sortByField(fieldName))
        return;
    // Read back when the layout is loaded and each time the caption is built, so it decides both
    // the start order and the caption's field.
    WriteUserPrefString(QStringLiteral("Main-Index"), fieldName);
    // A drawer's claims in this order then come from one index, without reading and
    // sorting the drawer's rows (on a large data root, most of a drawer change). Made once
    // per order; a data root that cannot be written works on, only slower.
    orv::IgnoringFailures([] {
        orv::db::ensureSearchIndex(FolderTable->databaseName(), FolderTable->tableName(), {QStringLiteral("BoxID")},
                                   FolderTable->indexName());
    });
}

void TMainForm::ApplySortPreference(const QString &fieldName)
{
    // The column number is not used by the handler, so -1 will do. The handler's checks apply here
    // too, and the preference is written again on success.
    ClaimGridTitleButtonClick(-1, fieldName);
}

int TMainForm::ClaimGridCalcTitleImage(const QString &fieldName) const
{
    if (!FolderTable || !FolderTable->active())
        return -1;
    // Image 0 marks each title whose field belongs to the current index, which may be more than
    // one; -1 means no image.
    return FolderTable->indexFieldNames().contains(fieldName, Qt::CaseInsensitive) ? 0 : -1;
}

void TMainForm::ClaimGridCalcCellColors(const orv::dataui::GridCell &cell, QColor &text, QColor &background,
                                        QFont &font) const
{
    Q_UNUSED(font);
    if (cell.selected) {
        text = Qt::white;
        background = QColor(0, 0, 128); // navy
    } else {
        text = Qt::black;
        // Stripes follow the place in the view: even rows white, odd rows yellow. The same claim
        // can therefore change colour when the grid scrolls.
        background = cell.visibleRow % 2 == 0 ? QColor(Qt::white) : QColor(Qt::yellow);
    }
}

void TMainForm::ClaimGridTopRowChanged()
{
    // Scrolling by one row swaps the stripe of each claim, so the whole view is painted again and
    // not just the rows that came in.
    ClaimGrid->viewport()->update();
}

void TMainForm::ClaimGridColWidthChanged()
{
    // A width drag reports every pixel; the layout is stored once the drag rests.
    auto *timer = findChild<QTimer *>(QStringLiteral("GridLayoutTimer"));
    // Made at the first width change and found by its object name after that. Each further change
    // starts its 300 ms again, so SaveGridColumns runs once, 300 ms after the last one.
    if (!timer) {
        timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("GridLayoutTimer"));
        timer->setSingleShot(true);
        timer->setInterval(300);
        connect(timer, &QTimer::timeout, this, &TMainForm::SaveGridColumns);
    }
    timer->start();
}

void TMainForm::ClaimGridColumnMoved()
{
    SaveGridColumns();
}

void TMainForm::SaveGridColumns()
{
    const orv::dataui::DataGridModel *model = ClaimGrid->gridModel();
    // The place stored is the column's number among all the columns shown, including those that
    // have no keys and are skipped.
    for (int c = 0; c < model->columnCount(); ++c) {
        const GridPrefKeys *keys = gridKeysOf(model->columnFieldName(c));
        if (!keys)
            continue;
        WriteUserPrefString(QLatin1String(keys->position), QString::number(c));
        WriteUserPrefString(QLatin1String(keys->width), QString::number(model->columnWidth(c)));
    }
}

void TMainForm::LoadGridColumns()
{
    if (!FolderTable || !FolderTable->active())
        return;
    {
        const ControlsSuspended suspended(FolderTable);
        const orv::dataui::DataGridModel *model = ClaimGrid->gridModel();
        QStringList order;
        // Starts from the order the grid has now, so columns without keys still have a place in
        // the list that is rearranged below.
        for (int c = 0; c < model->columnCount(); ++c)
            order << model->columnFieldName(c);
        QList<std::pair<QString, int>> unplaced; // a field without a stored place keeps its own
        QStringList placed;                      // "00003" "3" "=" name: sorts by the stored place
        for (int c = 0; c < order.size(); ++c) {
            const GridPrefKeys *keys = gridKeysOf(order[c]);
            orv::db::Field *field = FolderTable->findField(order[c]);
            if (!keys || !field)
                continue;
            const int position = ReadUserPrefInt(QLatin1String(keys->position), -1);
            // The width is applied whether or not a place was stored, and falls back to the
            // present width.
            field->setDisplayWidth(ReadUserPrefInt(QLatin1String(keys->width), model->columnWidth(c)));
            if (position == -1)
                unplaced.append({order[c], c});
            else
                placed << QStringLiteral("%1%2=%3").arg(position, 5, 10, QLatin1Char('0')).arg(position).arg(order[c]);
        }
        // This is a text sort, hence the padding to five digits: place 2 becomes "000022=" and
        // place 10 "0001010=", so 2 comes before 10. Unpadded, "10" would sort before "2".
        placed.sort();
        // The name is taken out before the index is limited, so the list is one shorter and its
        // size is the last valid insert position.
        auto moveTo = [&order](const QString &name, int index) {
            order.removeOne(name);
            order.insert(std::clamp(index, 0, int(order.size())), name);
        };
        // The rank after sorting is used, not the stored number, so gaps left by columns that no
        // longer exist close up.
        for (int i = 0; i < placed.size(); ++i)
            moveTo(placed[i].section(QLatin1Char('='), 1), i);
        // Put in last, so a field without a stored place gets its old position back. From A B C D
        // with C stored as 0 and A as 1, the first pass gives C A B D, and putting B back at 1
        // gives C B A D.
        for (const auto &[name, index] : unplaced)
            moveTo(name, index);
        // The grid shows the visible fields in field order.
        for (int i = 0; i < order.size(); ++i)
            if (orv::db::Field *field = FolderTable->findField(order[i]))
                field->setIndex(i);
        ClaimGrid->setColumns({});
        // The sort comes before going to the claim, so that the claim is found in the order that
        // will be shown.
        ApplySortPreference(ReadUserPrefString(QStringLiteral("Main-Index"), QStringLiteral("ClaimNumber")));
        // A user without a stored claim gets 0, which GotoClaim does not treat as "none": if no
        // claim has that key, it shows All Files.
        GotoClaim(ReadUserPrefInt(QStringLiteral("Main-Key"), 0));
    }
}

// ---------------------------------------------------------------- going to a claim

bool TMainForm::FindDrawerRowById(int boxId)
{
    if (!CabinetTable || !CabinetTable->active())
        return false;
    // A search that fails may leave the table on another row, so the old one is marked and
    // restored.
    const orv::db::Bookmark mark = CabinetTable->bookmark();
    if (FindDrawerRow(boxId))
        return true;
    if (mark.isValid() && CabinetTable->bookmarkValid(mark))
        CabinetTable->gotoBookmark(mark);
    return false;
}

// Searches just the claims the present filter shows, so select the claim's tab first. Returns
// false when the claim is not among them.
bool TMainForm::PositionOnClaim(int claimId)
{
    // The claim number is the list's unique key, so a search in the list's own order finds
    // the row the key search finds; going through the key's order would read the whole
    // drawer in that order (every claim's row of a large drawer) only to leave it again.
    return FolderTable->locate(QStringLiteral("ClaimId"), {claimId});
}

// Reads from the claim's own row which drawer it is in, shows that tab, then moves to the claim.
// The order matters: the active set first, then the tab, which filters the grid, and only then the
// position. An id of -1 means no claim and does nothing.
void TMainForm::GotoClaim(int claimId)
{
    if (claimId == -1 || !FolderTable || !FolderTable->active())
        return;
    // Only the claim's own row is selected: the whole table of a large data root took
    // longer to select than the rest of going to the claim.
    orv::db::Table lookup(FolderTable->databaseName(), FolderTable->tableName());
    lookup.setObjectName(QStringLiteral("GotoClaimTable"));
    // The same key at both ends leaves one row at most. The separate table is needed because
    // FolderTable's filter may be hiding the claim that is looked for.
    lookup.setRange({claimId}, {claimId});
    if (SafeOpen(&lookup, kMsgId))
        orv::SilentAbort();
    if (!lookup.isEmpty()) {
        const int box = lookup.fieldByName(QStringLiteral("BoxID"))->asInteger();
        if (box == kTrashDrawer || box == kInboxDrawer) {
            ShowTabSets(false);
            // System tab 1 is the trash and 2 the inbox. Reselecting filters again even if that
            // tab is showing already, so claims moved in since then appear.
            ReselectTab(TabSet2, box == kTrashDrawer ? 1 : 2);
            SetTabIndex(TabSet1, -1);
            PositionOnClaim(claimId);
            TabSet2->setFocus();
        } else {
            // CabinetTable holds just the drawers this user may see. A drawer missing from it
            // belongs to somebody else, so the owner is named and the view stays as it was.
            if (FindDrawerRowById(box)) {
                int tab = -1;
                // The tab is matched by the BoxID stored on it. If none matches, tab stays -1 and
                // no drawer is selected.
                for (int t = 0; t < TabSet1->count() && tab < 0; ++t)
                    if (TabSet1->tabData(t).toInt() == box)
                        tab = t;
                ShowTabSets(true);
                ReselectTab(TabSet1, tab);
                SetTabIndex(TabSet2, -1);
                PositionOnClaim(claimId);
                ClaimGrid->viewport()->update();
            } else {
                information(QStringLiteral("Desired File Belongs to ") + GetUserName(GetDrawerOwner(box)) + QStringLiteral("."));
            }
            TabSet1->setFocus();
        }
    } else {
        // The claim no longer exists, so All Files is shown without looking for a row.
        ShowTabSets(false);
        ReselectTab(TabSet2, 0);
        SetTabIndex(TabSet1, -1);
        TabSet2->setFocus();
    }
    SafeClose(&lookup, kMsgId);
    FolderTable->refresh();
}

void TMainForm::UpdateRecentClaimsMenu()
{
    for (int i = 0; i < int(MRUClaims.size()); ++i) {
        // Menu items are found by name and numbered from 1, while MRUClaims starts at 0: entry 0
        // belongs to "mru1".
        auto *item = findChild<QAction *>(QStringLiteral("mru%1").arg(i + 1));
        if (!item)
            continue;
        item->setText(QStringLiteral("&%1 ").arg(i + 1) + MRUClaims[size_t(i)].ClaimName.left(kRecentNameLength));
        // A key of -1 marks an unused entry. The items also hide unless the first page of Vpager
        // is showing, so VpagerPageChanged calls this again.
        item->setVisible(MRUClaims[size_t(i)].ClaimKey != -1 && Vpager->currentIndex() == 0);
    }
}

void TMainForm::RecentClaimClick(int entry)
{
    // An unused entry holds -1, which GotoClaim ignores.
    GotoClaim(MRUClaims[size_t(entry)].ClaimKey);
}

void TMainForm::mru1Click()
{
    RecentClaimClick(0);
}

void TMainForm::mru2Click()
{
    RecentClaimClick(1);
}

void TMainForm::mru3Click()
{
    RecentClaimClick(2);
}

void TMainForm::VpagerPageChanged()
{
    // The menu is left alone once shutdown has begun.
    if (!ShutdownStarted)
        UpdateRecentClaimsMenu();
    UpdateCommands();
}

// ---------------------------------------------------------------- selection and mouse

void TMainForm::Panel1Click()
{
    // A click here drops a multiple selection; with one claim or none it does nothing.
    if (SelectedClaimCount() < 2)
        return;
    ClaimGrid->gridModel()->clearSelection();
    ClaimGrid->viewport()->update();
    if (FolderTable && FolderTable->active())
        FolderTable->first();
    ClearDetailView();
    UpdateCommands();
}

void TMainForm::ClaimGridMouseUp()
{
    // A one-time switch: code that sets it to false keeps the details through the next release of
    // the mouse, after which it is true again.
    if (ResetTreeOnGridMouseUp) {
        UpdateCommands();
        ClearDetailView();
    }
    ResetTreeOnGridMouseUp = true;
}

void TMainForm::StartClaimDrag()
{
    // Disarmed before exec, which runs its own event loop and takes the mouse release for itself.
    // Left armed, the next mouse move could start a second drag.
    m_dragArmed = false;
    auto *drag = new QDrag(ClaimGrid);
    auto *mime = new QMimeData;
    // The drop code tests only that this format is present; the count is never read there. It is
    // at least 1 because a drag without a multiple selection carries the current claim.
    mime->setData(QLatin1String(kClaimDragMime), QByteArray::number(std::max(1, SelectedClaimCount())));
    // Qt hands the data over to the drag here and disposes of the drag object itself, so neither
    // is deleted in this function.
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

bool TMainForm::DragIsFromClaimGrid(const QMimeData *mime) const
{
    // The private format shows that a drag began in the claim grid; files or text dragged in from
    // elsewhere do not have it.
    return mime && mime->hasFormat(QLatin1String(kClaimDragMime));
}

// Returning true keeps an event from its widget and false lets the widget handle it too. The grid
// and Panel1 mostly get false, as the window just listens in, while the tabs and the trash get
// true for the events the window decides.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!ClaimGrid || !Trash)
        return QMainWindow::eventFilter(watched, event); // still being built
    // The handheld drag sees the events of these three widgets first and may take them before the
    // usual handling.
    if ((watched == ClaimGrid->viewport() || watched == TabSet1 || watched == TabSet2) && HandheldDragEvent(watched, event))
        return true;
    if (watched == ClaimGrid->viewport()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_dragStart = mouse->position().toPoint();
            // A press beside the rows does not arm a drag, so moving the mouse from there never
            // starts one.
            m_dragArmed = ClaimGrid->indexAt(m_dragStart).isValid();
        } else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && m_dragArmed && FolderTable &&
                   FolderTable->active() && !FolderTable->isEmpty() &&
                   (mouse->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            // The handheld drag is tried first; the normal claim drag starts only if it declines.
            // The move is then kept from the grid.
            if (!StartHandheldDrag())
                StartClaimDrag();
            return true;
        } else if (type == QEvent::MouseButtonRelease) {
            m_dragArmed = false;
            ClaimGridMouseUp();
        }
        return false;
    }
    if (watched == Panel1) {
        if (type == QEvent::MouseButtonRelease)
            Panel1Click();
        return false;
    }
    auto *tabs = qobject_cast<QTabBar *>(watched);
    // The cast gives null for any widget that is no tab bar, and a tab set not yet made is null as
    // well. Without the last test the two would match and be used below.
    if ((tabs == TabSet1 || tabs == TabSet2) && tabs) {
        switch (type) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return true;
            const QPoint pos = mouse->position().toPoint();
            // The set is made active first, then the tab under the mouse is selected. If the first
            // call chose that tab already, the second finds it selected and does nothing.
            tabs == TabSet1 ? TabSet1MouseDown(pos) : TabSet2MouseDown(pos);
            if (const int tab = tabs->tabAt(pos); tab >= 0)
                SetTabIndex(tabs, tab);
            // Kept from the tab bar, which would otherwise move its own current tab even where the
            // window refused the change.
            return true;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true; // tabs change only through a press, which the window judges
        case QEvent::KeyPress:
            switch (static_cast<QKeyEvent *>(event)->key()) {
            // Keys that would change the current tab from the keyboard, past the window's own
            // check, are swallowed; the others go through.
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Home:
            case Qt::Key_End:
                return true;
            default:
                return false;
            }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's drag enter event derives from the drag move event, so one cast serves both.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            const bool fromGrid = DragIsFromClaimGrid(drag->mimeData());
            const QPoint pos = drag->position().toPoint();
            const bool accepts = tabs == TabSet1 ? DrawersDragOver(pos, fromGrid) : TabSet2DragOver(pos, fromGrid);
            if (accepts)
                drag->acceptProposedAction();
            else if (type == QEvent::DragEnter && fromGrid)
                drag->accept(); // keep the moves coming: another tab may take it
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QPoint pos = drop->position().toPoint();
            const bool fromGrid = DragIsFromClaimGrid(drop->mimeData());
            // Asked again at the drop, since the mouse may have moved after the last answer. True
            // also means that a tab lies under the position, so tabAt below gives a valid index.
            if (tabs == TabSet1 && DrawersDragOver(pos, fromGrid)) {
                drop->acceptProposedAction();
                DropOnDrawerTab(TabSet1->tabAt(pos));
            } else if (tabs == TabSet2 && TabSet2DragOver(pos, fromGrid)) {
                drop->acceptProposedAction();
                DropOnTrash();
            }
            return true;
        }
        default:
            return false;
        }
    }
    if (watched == Trash) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (TrashDragOver(DragIsFromClaimGrid(drag->mimeData())))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (type == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (TrashDragOver(DragIsFromClaimGrid(drop->mimeData()))) {
                drop->acceptProposedAction();
                TrashDragDrop();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- drag and drop

bool TMainForm::DrawersDragOver(const QPoint &pos, bool fromClaimGrid)
{
    if (!fromClaimGrid)
        return false;
    const int tab = TabSet1->tabAt(pos);
    if (tab >= 0)
        return tab != TabIndex(TabSet1);
    // Beside the tabs near an edge the tabs scroll, one at a time with a pause.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // At most one scroll step in 250 ms; drag moves come far more often and would run the tabs to
    // the end at once.
    if (now - m_lastTabScroll < 250)
        return false;
    // The zones are the first 5 pixels and the last 20 of the bar. Neither one accepts a drop;
    // they just scroll.
    const bool left = pos.x() < 5;
    const bool right = pos.x() > TabSet1->width() - 20;
    if (!left && !right)
        return false;
    const QList<QToolButton *> arrows = TabSet1->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    for (QToolButton *arrow : arrows) {
        const bool pointsLeft = arrow->arrowType() == Qt::LeftArrow;
        // With left false the pointer must be in the right zone, so the arrow that does not point
        // left is the one wanted.
        if (arrow->isVisible() && arrow->isEnabled() && pointsLeft == left) {
            arrow->click();
            TabSet1->repaint();
            m_lastTabScroll = now;
            break;
        }
    }
    return false;
}

bool TMainForm::TrashDragOver(bool fromClaimGrid) const
{
    // While the trash is being shown its claims are there already, so dropping on it is refused.
    return fromClaimGrid && !IsTrashTab();
}

bool TMainForm::TabSet2DragOver(const QPoint &pos, bool fromClaimGrid) const
{
    // Of the system tabs only the trash, tab 1, takes claims; All Files and the inbox refuse them.
    return fromClaimGrid && TabSet2->tabAt(pos) == 1 && !IsTrashTab();
}

void TMainForm::DropOnDrawerTab(int tab)
{
    if (tab < 0 || tab >= TabSet1->count() || !FolderTable || !FolderTable->active() || FolderTable->isEmpty())
        return;
    int owner = -1;
    QString folder;
    // Tab numbers start at 1 here. The cabinet row is put back afterwards, because the view, and
    // with it the drawer name in the status bar, stays on the drawer the claims came from.
    const int box = GetDrawerOfTab(tab + 1, false, owner, folder);
    const QString caption = TabSet1->tabText(tab);
    if (SelectedClaimCount() >= 2)
        MoveSelectedClaims(box, owner, folder, QStringLiteral("Move Selected Claims to ") + caption,
                           QStringLiteral("Moving Selected Files"));
    else
        MoveCurrentClaim(box, owner, folder,
                         QStringLiteral("Move [") + claimText("ClaimNumber") + QStringLiteral("] to ") + caption);
}

void TMainForm::DropOnTrash()
{
    if (!FolderTable || !FolderTable->active() || FolderTable->isEmpty())
        return;
    const QString trash = QStringLiteral("trash");
    if (SelectedClaimCount() >= 2) {
        const bool contractor = isContractor();
        // The -1 keeps each claim's owner, and the owner is what decides whose trash view shows
        // it.
        MoveSelectedClaims(kTrashDrawer, -1, trash,
                           contractor ? QStringLiteral("Move Selected Files to the Trash")
                                      : QStringLiteral("Move Selected Claims to the Trash"),
                           contractor ? QStringLiteral("Moving Selected Files to the Trash")
                                      : QStringLiteral("Moving Selected Claims to the Trash"));
    } else {
        MoveCurrentClaim(kTrashDrawer, -1, trash,
                         QStringLiteral("Move [") + claimText("ClaimNumber") + QStringLiteral("] to Trash"));
    }
}

void TMainForm::TrashDragDrop()
{
    DropOnTrash();
}

// Asks once, then moves the marked claims one after another. A claim that cannot move is left
// where it is and the next one is tried, but a row that cannot be posted ends the whole run;
// claims moved before that stay moved.
void TMainForm::MoveSelectedClaims(int boxId, int userId, const QString &folder, const QString &question,
                                   const QString &waitCaption)
{
    if (!askYesNo(question))
        return;
    orv::dataui::DataGridModel *model = ClaimGrid->gridModel();
    {
        const ControlsSuspended suspended(FolderTable);
        const QList<orv::db::Bookmark> marks = model->selectedBookmarks();
        ProgressShown progress(waitCaption, int(marks.size()));
        for (const orv::db::Bookmark &mark : marks) {
            // A mark whose row is gone is skipped, though it still counts as progress.
            if (FolderTable->bookmarkValid(mark)) {
                FolderTable->gotoBookmark(mark);
                // Taken before the move rewrites the row, for postMovedClaim to fall back on.
                const ClaimPlace before = ClaimPlace::current();
                if (SafeEdit(FolderTable, kMsgId))
                    orv::SilentAbort();
                // The row was put into edit for the move, so a refused move has to cancel that
                // edit before going on to the next mark.
                if (!MoveClaimToDrawer(boxId, userId, folder))
                    SafeCancel(FolderTable, kMsgId);
                else if (!postMovedClaim(before))
                    orv::SilentAbort();
            }
            progress.advance();
        }
    }
    model->clearSelection();
    ClaimGrid->viewport()->update();
    UpdateStatusBar();
    ClearDetailView();
    UpdateCommands();
}

void TMainForm::MoveCurrentClaim(int boxId, int userId, const QString &folder, const QString &question)
{
    if (!askYesNo(question))
        return;
    {
        const ControlsSuspended suspended(FolderTable);
        const ClaimPlace before = ClaimPlace::current();
        if (SafeEdit(FolderTable, kMsgId))
            orv::SilentAbort();
        if (!MoveClaimToDrawer(boxId, userId, folder)) {
            // MoveClaimToDrawer has already told the user why, unless the claim could not be
            // locked, so no message is added here.
            SafeCancel(FolderTable, kMsgId);
        } else if (!postMovedClaim(before)) {
            // By this point postMovedClaim has put the files and the row back where they were;
            // what is left is to tell the user and stop.
            orv::Messages().messageDlg(QStringLiteral("Duplicate in Drawer!"), orv::MsgDlgType::Error, orv::mbOK);
            orv::SilentAbort();
        }
    }
    // The claim has normally left the view by now, so its details are closed and the count is made
    // again after the controls are released.
    ClearDetailView();
    UpdateCommands();
    UpdateStatusBar();
}

// Moves the claim's files and fills in the row, but does not post it. The caller must have the row
// in edit before the call, then post it on true or cancel it on false. On false the row's fields
// have not been changed.
bool TMainForm::MoveClaimToDrawer(int boxId, int userId, const QString &targetFolder)
{
    // From here on each way out has to release the lock first.
    if (!LockCurrentClaim())
        return false;
    const QString number = claimText("ClaimNumber");
    // Read before the fields below change, as afterwards GetClaimDir would answer with the new
    // place.
    const QString from = GetClaimDir();
    // Both ends must lie in claim storage, because files are moved and folders removed at both.
    if (!IsClaimStoragePath(targetFolder) || !IsClaimStoragePath(from)) {
        UnlockClaim();
        orv::Messages().messageDlg(QStringLiteral("Path Invalid for Move, Call ") + GetCompanyName() + QStringLiteral("."),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return false;
    }
    const QString inUse = QStringLiteral("Directory in Use, Try Again Later. File: ") + number;
    const QString target = ResolvePath(DataRoot(), targetFolder);
    QString subDir = FolderTable->fieldByName(QStringLiteral("ClaimSubDir"))->asString();
    // The claim keeps its subfolder name if that is free in the target. A claim without one, or
    // whose name is taken there, gets a new unique folder; otherwise two claims would be mixed in
    // one.
    if (subDir.isEmpty() || QFileInfo::exists(ResolvePath(target, subDir))) {
        subDir = CreateUniqueFolder(target, QStringLiteral(".KVW"));
    } else if (!QDir().mkpath(QDir(target).filePath(subDir))) {
        subDir.clear();
    }
    // Empty here means that no folder could be made, by either way.
    if (subDir.isEmpty()) {
        UnlockClaim();
        orv::Messages().messageDlg(inUse, orv::MsgDlgType::Warning, orv::mbOK);
        return false;
    }
    const QString to = ResolvePath(target, subDir);
    MoveClaimComponent(from, to, QStringLiteral("*.*"));
    UnlockClaim();

    // Whether the move worked is judged by what is left in the old folder, so one file that
    // another program holds open is enough to turn the whole move back.
    if (!IsFolderEmpty(from)) {
        // Something stayed behind: the claim stays whole where it was.
        MoveClaimComponent(to, from, QStringLiteral("*.*"));
        RemoveFolderOrDefer(to);
        orv::Messages().messageDlg(inUse, orv::MsgDlgType::Warning, orv::mbOK);
        return false;
    }
    RemoveFolderOrDefer(from);
    // The row is changed only now that the files have arrived, which keeps its fields untouched on
    // each failure above.
    if (userId != -1)
        FolderTable->fieldByName(QStringLiteral("UserID"))->setAsInteger(userId);
    FolderTable->fieldByName(QStringLiteral("ClaimSubDir"))->setAsString(subDir);
    FolderTable->fieldByName(QStringLiteral("BoxID"))->setAsInteger(boxId);
    FolderTable->fieldByName(QStringLiteral("ClaimDir"))->setAsString(targetFolder);
    // The folder's own copy is written before the caller posts the main row. If that post fails,
    // postMovedClaim writes the old place back.
    updateClaimFolderRow(to, userId, subDir, boxId, targetFolder);
    return true;
}

// ---------------------------------------------------------------- drawers

void TMainForm::NewDrawer1Click()
{
    QString name;
    AddDrawer(CurrentUserID, name);
    // AddDrawer answers through the name: empty or the cancel mark means that no drawer was made.
    if (name.isEmpty() || name == LoadStr(SCancelMark))
        return;
    CopyEmptyClaimComponent(GetDrawerDir(), QStringLiteral("boxes.*"));
    RefreshShadowBoxes();
    ShowDrawerTabsSelecting(name);
}

void TMainForm::ShowDrawerTabsSelecting(const QString &name)
{
    AddDrawerTabs();
    ShowTabSets(true);
    SetTabIndex(TabSet2, -1);
    // An unknown name falls back to the first drawer, and of two drawers with the same name the
    // first is taken. The tabs are rebuilt beforehand so that a new drawer has one.
    int tab = 0;
    for (int t = 0; t < TabSet1->count(); ++t)
        if (TabSet1->tabText(t) == name) {
            tab = t;
            break;
        }
    ReselectTab(TabSet1, tab);
}

void TMainForm::DeleteDrawer1Click()
{
    if (!IsUserDrawerTab() || TabIndex(TabSet1) < 0) {
        information(QStringLiteral("Cannot Delete a System Drawer."));
        return;
    }
    if (TabSet1->count() == 0) {
        information(QStringLiteral("No Drawers To Delete."));
        return;
    }
    // The view and the drawer row are taken from the selected tab, so that nothing but
    // this drawer's claims can be moved.
    int owner = CurrentUserID;
    QString folder;
    // The cabinet table stays on this drawer's row, from which the name for the question is read
    // below.
    const int box = GetDrawerOfTab(TabIndex(TabSet1) + 1, true, owner, folder);
    FilterClaimGrid(box, owner);
    const QString name = CabinetTable->fieldByName(QStringLiteral("BoxName"))->asString();
    const int n = FolderTable->isEmpty() ? 0 : FolderTable->recordCount();
    if (!askYesNo(n > 0 ? QStringLiteral("Move all files into the trash and delete [") + name + QLatin1Char(']')
                        : QStringLiteral("Delete [") + name + QLatin1Char(']')))
        return;
    if (n > 0) {
        const ControlsSuspended suspended(FolderTable);
        ProgressShown progress(QStringLiteral("Deleting Drawer"), n);
        // A claim that cannot move (locked elsewhere, folder in use) stays, and is not
        // tried again.
        std::set<int> stayed;
        orv::db::Field *id = FolderTable->fieldByName(QStringLiteral("ClaimId"));
        // Starts again at the first row each time, because a moved claim drops out of the filtered
        // view. With claims 11, 12 and 13 and 12 locked: 11 moves, 12 is put into stayed, 13 is
        // reached by skipping 12, and then the end of the table stops the loop.
        for (;;) {
            FolderTable->first();
            while (!FolderTable->eof() && stayed.count(id->asInteger()))
                FolderTable->next();
            if (FolderTable->eof())
                break;
            // Kept in a variable, as the row may have changed by the time the id is needed.
            const int claim = id->asInteger();
            const ClaimPlace before = ClaimPlace::current();
            if (SafeEdit(FolderTable, kMsgId))
                orv::SilentAbort();
            if (!MoveClaimToDrawer(kTrashDrawer, -1, QStringLiteral("trash"))) {
                SafeCancel(FolderTable, kMsgId);
                stayed.insert(claim);
            } else if (!postMovedClaim(before)) {
                orv::SilentAbort();
            }
            progress.advance();
        }
    }
    // The drawer goes only when no claim stayed in it. Its row is looked up again so that the
    // delete below falls on this drawer.
    if (FolderTable->isEmpty() && FindDrawerRowById(box)) {
        const QString dir = GetDrawerDir();
        // A drawer with a blank DataPath has no folder of its own to name, so then only the row is
        // deleted and no files are touched.
        if (!CabinetTable->fieldByName(QStringLiteral("DataPath"))->asString().trimmed().isEmpty() &&
            IsClaimStoragePath(dir)) {
            // Just the drawer's own two groups of files are deleted by name, before the folder
            // itself is removed.
            DeleteFilesByMask(dir, QStringLiteral("boxes.*"));
            DeleteFilesByMask(dir, QStringLiteral("inidata.*"));
            RemoveFolderOrDefer(dir);
        }
        if (SafeDelete(CabinetTable, kMsgId))
            orv::SilentAbort();
    }
    LoadDrawerTabs(true);
    // LoadDrawerTabs leaves the cabinet table on its first row, so the grid ends up on the first
    // remaining drawer.
    if (!CabinetTable->isEmpty())
        FilterClaimGrid(CabinetTable->fieldByName(QStringLiteral("BoxID"))->asInteger(), CurrentUserID);
}

// ---------------------------------------------------------------- window settings

void TMainForm::SetLeftPaneSide(bool right)
{
    auto *layout = qobject_cast<QBoxLayout *>(VPager2->parentWidget()->layout());
    if (!layout)
        return;
    // The pane is taken out before the count is read, so the count is the place after the last
    // remaining widget. With one other widget left, 1 puts the pane on its right and 0 on its
    // left.
    layout->removeWidget(VPager2);
    layout->insertWidget(right ? layout->count() : 0, VPager2);
}

void TMainForm::ApplyUserLayoutPrefs()
{
    // Any stored value other than "LEFT" puts the pane on the right; without a stored value it is
    // on the left.
    SetLeftPaneSide(ReadUserPrefString(QStringLiteral("MainOutlineLocation"), QStringLiteral("LEFT")) !=
                    QLatin1String("LEFT"));
    UseDrawerWarning = ReadUserPrefBool(QStringLiteral("UseDrawerWarning"), true);
}

void TMainForm::RHClick()
{
    PutLeftPane(true);
}

void TMainForm::LHClick()
{
    PutLeftPane(false);
}

// Sets both menu items together so that just one is checked, moves the pane at once, and stores
// the side for ApplyUserLayoutPrefs to read back.
void TMainForm::PutLeftPane(bool right)
{
    if (auto *item = findChild<QAction *>(QStringLiteral("RH")))
        item->setChecked(right);
    if (auto *item = findChild<QAction *>(QStringLiteral("LH")))
        item->setChecked(!right);
    SetLeftPaneSide(right);
    WriteUserPrefString(QStringLiteral("MainOutlineLocation"), right ? QStringLiteral("RIGHT") : QStringLiteral("LEFT"));
}

void TMainForm::MaximizeProgramonStartup1Click()
{
    auto *item = findChild<QAction *>(QStringLiteral("MaximizeProgramonStartup1"));
    if (!item)
        return;
    // Switches the check mark and stores the new state; the window itself is not resized here.
    item->setChecked(!item->isChecked());
    WriteUserPrefBool(QStringLiteral("MaximizeProgramonStartup1"), item->isChecked());
}
