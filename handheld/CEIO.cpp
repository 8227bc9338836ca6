/*
 * Builds the handheld window and runs its claim drawers, drags and docking. One SQL query over the
 * claims table feeds the grid; a tab picks the drawer by setting the query's BOXID and running it
 * again. Dragging a row goes through a hidden hook widget: the window's event filter judges hovers
 * against a mask of allowed tabs, and a drop rewrites the claim's BOXID in the table and refreshes
 * the grid. The panel and its splitter can move into a site in the main form and back.
 * SetTableFolder and then OpenTables come before any claim work.
 */
#include "handheld/CEIO.h"

#include "handheld/HandheldTables.h"

#include "foundation/DataRoot.h"
#include "foundation/WindowRoutines.h"
#include "foundation/gImages.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// A QPointer turns null by itself when the window is deleted, which matters because the window
// deletes itself on close.
QPointer<TCEIO> CEIO;

namespace {

// Indexed by TPDAPageIndex, so the order here must match that enumeration and the page names in
// BuildPages.
const char *const kPageCaptions[kPDAPageCount] = {"PDA Loading", "PDA Interface", "PDA File Transfer",
                                                  "PDA Claim Management", "PDA Maintain Databases"};

// The drawer query's text, one line each as the handheld's own query has it.
const char *const kClaimsQuery =
    "SELECT C.CLAIMID, C.BOXID, C.KVACLAIM, C.USERID,\n"
    "((C.PLASTNM)+(', ')+(C.PFIRSTNM)+(' ')+(C.PINIT)) as PrimaryInsName,\n"
    "(C.POLICYNO) as PolicyNumber, (C.USRCLAIM) as UsersClaimName,\n"
    "(C.CLAIMNO) as ClaimNumber, (C.LSTREET) as LSTREET, (C.LDATE) as DateOfLoss\n"
    "FROM LookupCBClaims C\n"
    "WHERE C.BOXID=:BOXID AND (:SecurityLevel  = 10 or C.USERID = :UserID)\n"
    "ORDER BY PrimaryInsName";

constexpr int kTabStartMargin = 5;

// The format carries no data. Its presence on a drag only marks the drag as one started by the
// hook; SourceOf looks for it when Qt names no source.
const char *const kDragMime = "application/x-orvane-handheld-claim";

QLabel *statusPanel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(QStringLiteral("Connecting To PDA"), parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // Plain text keeps Qt from reading a status message with angle brackets as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

void showPlain(const QString &text)
{
    orv::Messages().showMessage(text);
}

// The splitter beside the docked panel: dragging it changes the panel's width.
class PanelSplitter : public QFrame {
public:
    PanelSplitter(QWidget *parent, QWidget *panel) : QFrame(parent), m_panel(panel)
    {
        setFixedWidth(4);
        setCursor(Qt::SplitHCursor);
        setFrameStyle(QFrame::VLine | QFrame::Raised);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Position and width are taken once at the press, and each move is measured from them.
        // Global coordinates are needed because the splitter itself moves while the panel is
        // resized.
        m_startX = e->globalPosition().toPoint().x();
        m_startWidth = m_panel->width();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // The panel lies to the right of the splitter, so moving left widens it: from width 300, a
        // move of 40 pixels to the left gives 340. A move of 100 to the right would give 200,
        // which is raised to 246, or to the layout's minimum if that is larger.
        if (e->buttons() & Qt::LeftButton)
            m_panel->setFixedWidth(
                std::max(m_panel->minimumSizeHint().width(), std::max(246, m_startWidth - (e->globalPosition().toPoint().x() - m_startX))));
    }

private:
    QWidget *m_panel;
    int m_startX = 0;
    int m_startWidth = 0;
};

} // namespace

// Returns 0 for a tab outside 0 to 3, including the -1 that TabAt gives for no tab.
// MoveClaimToDrawer takes 0 to mean that there is no drawer and does nothing.
int HandheldBoxOfTab(int tab)
{
    return tab >= 0 && tab < 4 ? HandheldBoxIDs[tab] : 0;
}

// ---------------------------------------------------------------- TFileTransferObj

TFileTransferItem::TFileTransferItem(std::unique_ptr<TFileTransferDataObj> data)
    : m_data(std::move(data))
{
}

TFileTransferObj::TFileTransferObj(QTreeWidget *tree)
    : m_tree(tree)
{
}

// The item owns its data and the tree owns the item, so nothing has to be freed here. The file
// name goes into column 1, since column 0 is kept for the tick that marks a finished file.
void TFileTransferObj::AddFile(const QString &sourceFolder, const QString &destFolder, quint8 direction,
                               const QString &fileName)
{
    auto data = std::make_unique<TFileTransferDataObj>();
    data->SourceFolder = sourceFolder;
    data->DestFolder = destFolder;
    data->FileName = fileName;
    data->Direction = direction;
    auto *item = new TFileTransferItem(std::move(data));
    item->setText(1, fileName);
    m_tree->addTopLevelItem(item);
    // The first draw is done only when the tree sits directly in a TCEIO window and is that
    // window's transfer list; with another tree the item keeps its default look.
    if (auto *window = qobject_cast<TCEIO *>(m_tree->window()); window && window->ElTFileTransfer == m_tree)
        window->ElTFileTransferItemDraw(item);
}

void TFileTransferObj::Clear()
{
    // Clearing the tree deletes its items together with their data, so pointers obtained from
    // Item() must not be used afterwards.
    m_tree->clear();
}

bool TFileTransferObj::Execute()
{
    // Without a handler the transfer counts as failed.
    return OnExecute ? OnExecute() : false;
}

int TFileTransferObj::Count() const
{
    return m_tree->topLevelItemCount();
}

TFileTransferItem *TFileTransferObj::Item(int index) const
{
    // The cast relies on AddFile being the one that fills the tree, because a plain
    // QTreeWidgetItem would be misread. An index out of range gives null.
    return static_cast<TFileTransferItem *>(m_tree->topLevelItem(index));
}

// ---------------------------------------------------------------- drag hook and hooks

TCEIODragDropHook::TCEIODragDropHook(TCEIOHooks *hooks)
    : m_hooks(hooks)
{
    setObjectName(QStringLiteral("CEIODragDropHook"));
    hide();
}

// Returns a reference to the one shared runner, so a caller can replace it, for instance to play a
// drag without a mouse. A replacement should call FinishDrag with the target; if it doesn't,
// BeginGridDrag ends the drag with no target.
std::function<void(TCEIODragDropHook &)> &TCEIODragDropHook::DragRunner()
{
    static std::function<void(TCEIODragDropHook &)> runner = [](TCEIODragDropHook &hook) {
        auto *drag = new QDrag(&hook);
        auto *mime = new QMimeData;
        mime->setData(QLatin1String(kDragMime), QByteArray());
        drag->setMimeData(mime);
        // exec() returns only when the drag is over. The drop event is therefore handled inside
        // this call, before FinishDrag reports the end, and m_dragging is still true while the
        // drop is handled.
        drag->exec(Qt::MoveAction);
        QObject *target = drag->target();
        // The end handler expects a point in the target's own coordinates. Without a widget as
        // target it gets 0, 0.
        const QPoint at = target && target->isWidgetType() ? static_cast<QWidget *>(target)->mapFromGlobal(QCursor::pos()) : QPoint();
        hook.FinishDrag(target, at.x(), at.y());
    };
    return runner;
}

void TCEIODragDropHook::BeginGridDrag(QWidget *grid, bool immediate, int threshold)
{
    Q_UNUSED(immediate);
    Q_UNUSED(threshold);
    // Mouse moves can keep arriving while a drag is running, so a repeated request for the same
    // grid must not start a second one.
    if (m_dragging && m_grid == grid)
        return;
    // The grid is stored before OnStartDrag runs, because the window's handler reads Grid() to
    // work out the allowed drawers. It is kept after the drag ends.
    m_grid = grid;
    m_dragging = true;
    if (OnStartDrag)
        OnStartDrag();
    DragRunner()(*this);
    // Covers a runner that returned without finishing, so that OnEndDrag still runs and the next
    // drag can start.
    if (m_dragging)
        FinishDrag(nullptr, 0, 0);
}

void TCEIODragDropHook::FinishDrag(QObject *target, int x, int y)
{
    if (!m_dragging)
        return;
    // Cleared before the handler is called, so a second FinishDrag, even one from inside the
    // handler, does nothing. OnEndDrag thus runs once per drag.
    m_dragging = false;
    if (OnEndDrag)
        OnEndDrag(target, x, y);
}

QObject *TCEIODragDropHook::SourceOf(const QDropEvent &event) const
{
    // Qt normally gives the hook here, as the QDrag was created with it. The fallback below
    // accepts a drag that has no source only while the hook is dragging and the data has its
    // format.
    if (QObject *source = event.source())
        return source;
    const QMimeData *mime = event.mimeData();
    return m_dragging && mime && mime->hasFormat(QLatin1String(kDragMime)) ? const_cast<TCEIODragDropHook *>(this) : nullptr;
}

TCEIOHooks::TCEIOHooks(QObject *owner)
    : QObject(owner)
    , DragDropHook(new TCEIODragDropHook(this))
{
    setObjectName(QStringLiteral("Hooks"));
}

// ---------------------------------------------------------------- the window

TCEIO *TCEIO::CreateForMainForm(QWidget *mainForm)
{
    // The window has no Qt parent and the main form is merely remembered, so its life is governed
    // by closing it or deleting it.
    auto *window = new TCEIO(mainForm);
    // Set before the events are processed, so that code run by those events already finds the
    // window through CEIO.
    CEIO = window;
    QCoreApplication::processEvents();
    return window;
}

TCEIO::TCEIO(QWidget *mainForm)
    : QWidget(nullptr)
    , Hooks(new TCEIOHooks(this))
    , MainForm(mainForm)
{
    setObjectName(QStringLiteral("CEIO"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlPDA = new QWidget(this);
    pnlPDA->setObjectName(QStringLiteral("pnlPDA"));
    pnlPDA->setMinimumSize(246, 453);
    splPDA = new PanelSplitter(this, pnlPDA);
    splPDA->setObjectName(QStringLiteral("splPDA"));
    layout->addWidget(splPDA);
    layout->addWidget(pnlPDA, 1);

    // The five tables must exist before the loop below, which reaches them through Table(tag). The
    // tag is the table's position there and also its bit in ModifiedTables.
    tblCBClaims = new orv::dbase::DbfDataSet(this);
    tblCBEstimates = new orv::dbase::DbfDataSet(this);
    tblCBAreas = new orv::dbase::DbfDataSet(this);
    tblCBRoofs = new orv::dbase::DbfDataSet(this);
    tblCBRepairTrx = new orv::dbase::DbfDataSet(this);
    const char *const tableNames[] = {"tblCBClaims", "tblCBEstimates", "tblCBAreas", "tblCBRoofs", "tblCBRepairTrx"};
    for (int tag = 0; tag < 5; ++tag) {
        orv::dbase::DbfDataSet *t = Table(tag);
        t->setObjectName(QLatin1String(tableNames[tag]));
        // The tag is captured by value, so each table keeps its own number after the loop has
        // moved on.
        t->afterPost = [this, tag](orv::db::DataSet &) { tblCBAfterModified(tag); };
        t->afterDelete = [this, tag](orv::db::DataSet &) { tblCBAfterModified(tag); };
    }
    xqryCBClaims = new orv::db::Query(this);
    xqryCBClaims->setObjectName(QStringLiteral("xqryCBClaims"));
    xqryCBClaims->setSql(QLatin1String(kClaimsQuery));
    xqryCBClaims->addDataSet(QStringLiteral("LookupCBClaims"), tblCBClaims);
    xqryCBClaims->setParam(QStringLiteral("BOXID"), kHandheldOutboxBox);
    // The query returns a claim when the level is 10 or the claim's USERID equals UserID. With
    // these starting values only claims of user 0 match, so both parameters have to be set for the
    // real user.
    xqryCBClaims->setParam(QStringLiteral("SecurityLevel"), 0);
    xqryCBClaims->setParam(QStringLiteral("UserID"), 0);
    DataSource1 = new orv::dataui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(xqryCBClaims);

    // Needs DataSource1, which the claim grid is attached to, and creates the tree that the
    // transfer list on the next line wraps. The three steps can't change places.
    BuildPages();
    FileTransferList = std::make_unique<TFileTransferObj>(ElTFileTransfer);

    // The hook was created without a widget parent. Making it a child of the window gives it an
    // owner, and it stays hidden because it serves only as the source of drags.
    Hooks->DragDropHook->setParent(this);
    Hooks->DragDropHook->hide();
    Hooks->DragDropHook->OnStartDrag = [this] { HookStartDrag(); };
    Hooks->DragDropHook->OnEndDrag = [this](QObject *target, int x, int y) { HookEndDrag(target, x, y); };

    // The logo of the loading page.
    const QString logo = ResolvePath(DataRoot(), QStringLiteral("Graphics/PDALogo.bmp"));
    const QPixmap picture(logo);
    if (!picture.isNull())
        Image1->setPixmap(picture);
}

TCEIO::~TCEIO()
{
    // The panels go back to the window before it goes (they are its children again).
    if (m_docked)
        UndockFromMainForm();
    // Released while the tree it points to still exists; the tree goes later, with the child
    // widgets.
    FileTransferList.reset();
    if (CEIO == this)
        CEIO = nullptr;
}

void TCEIO::BuildPages()
{
    auto *panelLayout = new QVBoxLayout(pnlPDA);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    pnClaim = new QLabel(PageCaption(piCEInterface), pnlPDA);
    pnClaim->setObjectName(QStringLiteral("pnClaim"));
    pnClaim->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnClaim->setAlignment(Qt::AlignCenter);
    pnClaim->setTextFormat(Qt::PlainText);
    panelLayout->addWidget(pnClaim);

    csNotebookPDA = new QTabWidget(pnlPDA);
    csNotebookPDA->setObjectName(QStringLiteral("csNotebookPDA"));
    // Only the program turns the pages: the tabs are neither shown nor usable.
    csNotebookPDA->tabBar()->setEnabled(false);
    csNotebookPDA->tabBar()->hide();
    panelLayout->addWidget(csNotebookPDA, 1);
    const char *const pageNames[kPDAPageCount] = {"tsLoading", "tsCEInterface", "tsFileTransfer", "tsClaimManagement",
                                                  "tsMaintainDatabase"};
    // The page's index in the notebook equals its TPDAPageIndex, which lets ShowPage and
    // GetPDAPageIndex convert by a plain cast.
    for (int i = 0; i < kPDAPageCount; ++i) {
        m_pages[i] = new QWidget;
        m_pages[i]->setObjectName(QLatin1String(pageNames[i]));
        csNotebookPDA->addTab(m_pages[i], QLatin1String(kPageCaptions[i]));
    }

    // Loading.
    {
        auto *l = new QVBoxLayout(m_pages[piLoading]);
        pnlLoadingStatus = statusPanel(m_pages[piLoading], "pnlLoadingStatus");
        Image1 = new QLabel(m_pages[piLoading]);
        Image1->setObjectName(QStringLiteral("Image1"));
        Image1->setScaledContents(true);
        Image1->setMinimumSize(200, 200);
        btnLoadingCancel = button(m_pages[piLoading], "btnLoadingCancel", "Cancel");
        l->addWidget(pnlLoadingStatus);
        l->addWidget(Image1, 1);
        l->addWidget(btnLoadingCancel);
    }
    // Device interface.
    {
        QWidget *p = m_pages[piCEInterface];
        auto *l = new QVBoxLayout(p);
        pnlInterfaceStatus = statusPanel(p, "pnlInterfaceStatus");
        l->addWidget(pnlInterfaceStatus);
        auto *infoLabel = new QLabel(QStringLiteral("PDA Info"), p);
        infoLabel->setObjectName(QStringLiteral("lblPDAInfo"));
        l->addWidget(infoLabel);
        auto *frame = new QFrame(p);
        frame->setObjectName(QStringLiteral("pnlPDAInfo"));
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto *grid = new QGridLayout(frame);
        const char *const captions[] = {"OS Version:",      "Processor type:",  "Memoryload:",      "Available memory:",
                                        "Total memory:",    "Battery life:",    "Vert. resolution:", "Horz. resolution:",
                                        "Bits per pixel:",  "Network present:"};
        const char *const names[] = {"lblOSVersion",      "lblProcessorType",  "lblMemoryLoad",   "lblAvailableMemory",
                                     "lblTotalMemory",    "lblBatteryLife",    "lblVertResolution", "lblHorzResolution",
                                     "lblBitsPerPixel",   "lblNetworkPresent"};
        QLabel **values[] = {&lblOSVersion,   &lblProcessorType,  &lblMemoryLoad,     &lblAvailableMemory, &lblTotalMemory,
                             &lblBatteryLife, &lblVertResolution, &lblHorzResolution, &lblBitsPerPixel,    &lblNetworkPresent};
        // The captions, object names and label pointers are parallel arrays of ten: a new row
        // needs an entry at the same place in all three, and a higher count here.
        for (int i = 0; i < 10; ++i) {
            grid->addWidget(new QLabel(QLatin1String(captions[i]), frame), i, 0);
            *values[i] = new QLabel(QStringLiteral("unknown"), frame);
            (*values[i])->setObjectName(QLatin1String(names[i]));
            grid->addWidget(*values[i], i, 1);
        }
        l->addWidget(frame);
        btnTransferClaims = button(p, "btnTransferClaims", "Transfer Claims");
        btnBackupDatabase = button(p, "btnBackupDatabase", "Backup Database");
        btnRestoreDatabase = button(p, "btnRestoreDatabase", "Restore Database");
        btnReinstallOrvaneOnPDA = button(p, "btnReinstallOrvaneOnPDA", "Reinstall Orvane on PDA");
        btnClose = button(p, "btnClose", "Close");
        // These start disabled and nothing in the window's own code enables them, so whoever
        // handles the connection has to.
        for (QPushButton *b : {btnTransferClaims, btnBackupDatabase, btnRestoreDatabase})
            b->setEnabled(false);
        for (QPushButton *b : {btnTransferClaims, btnBackupDatabase, btnRestoreDatabase, btnReinstallOrvaneOnPDA, btnClose})
            l->addWidget(b);
        l->addStretch(1);
    }
    // File transfer.
    {
        QWidget *p = m_pages[piFileTransfer];
        auto *l = new QVBoxLayout(p);
        pnlFileTransferStatus = statusPanel(p, "pnlFileTransferStatus");
        lblFileTransfer = new QLabel(p);
        lblFileTransfer->setObjectName(QStringLiteral("lblFileTransfer"));
        lblFileTransfer->setWordWrap(true);
        ElTFileTransfer = new QTreeWidget(p);
        ElTFileTransfer->setObjectName(QStringLiteral("ElTFileTransfer"));
        ElTFileTransfer->setColumnCount(2);
        ElTFileTransfer->setHeaderLabels({QString(), QStringLiteral("File Name")});
        ElTFileTransfer->setRootIsDecorated(false);
        ElTFileTransfer->setTextElideMode(Qt::ElideRight);
        ElTFileTransfer->setWordWrap(false);
        ElTFileTransfer->header()->resizeSection(0, 24);
        // Whether an item is bold depends on the selection, so a change redraws them all: the item
        // that lost the selection must go back to normal as well.
        connect(ElTFileTransfer, &QTreeWidget::itemSelectionChanged, this, [this] {
            for (int i = 0; i < ElTFileTransfer->topLevelItemCount(); ++i)
                ElTFileTransferItemDraw(ElTFileTransfer->topLevelItem(i));
        });
        pbFileTransfer = new QProgressBar(p);
        pbFileTransfer->setObjectName(QStringLiteral("pbFileTransfer"));
        pbFileTransfer->setRange(0, 100);
        pbFileTransfer->setValue(0);
        pbFileTransfer->setEnabled(false);
        btnFileTransferCancel = button(p, "btnFileTransferCancel", "Cancel");
        l->addWidget(pnlFileTransferStatus);
        l->addWidget(lblFileTransfer);
        l->addWidget(ElTFileTransfer, 1);
        l->addWidget(pbFileTransfer);
        l->addWidget(btnFileTransferCancel);
    }
    // Claim management.
    {
        QWidget *p = m_pages[piClaimManagement];
        auto *l = new QVBoxLayout(p);
        pnlClaimManagementStatus = statusPanel(p, "pnlClaimManagementStatus");
        auto *top = new QHBoxLayout;
        btnTransferDone = button(p, "btnTransferDone", "Done");
        imgTrash = new QLabel(p);
        imgTrash->setObjectName(QStringLiteral("imgTrash"));
        imgTrash->setFixedSize(32, 32);
        imgTrash->setScaledContents(true);
        imgTrash->setPixmap(dmImages()->TrashImageList.value(0));
        imgTrash->setAcceptDrops(true);
        // Drag and drop on the bin, the tabs and the grid is handled in eventFilter instead of in
        // subclasses. Each of the three must accept drops and have the filter installed, or Qt
        // won't deliver the drag events there.
        imgTrash->installEventFilter(this);
        top->addWidget(btnTransferDone);
        top->addStretch(1);
        top->addWidget(imgTrash);
        tsPDA = new QTabBar(p);
        tsPDA->setObjectName(QStringLiteral("tsPDA"));
        tsPDA->setShape(QTabBar::RoundedSouth);
        tsPDA->setExpanding(false);
        tsPDA->setUsesScrollButtons(false);
        tsPDA->setElideMode(Qt::ElideNone);
        // The position of a caption is the tab number used by HandheldBoxOfTab and by the bits of
        // AllowedDropTabs: Open is bit 0, Inbox 1, Outbox 2 and Trash 3.
        for (const char *caption : {"Open", "Inbox", "Outbox", "Trash"})
            tsPDA->addTab(QLatin1String(caption));
        tsPDA->setAcceptDrops(true);
        tsPDA->installEventFilter(this);
        // Connected after the tabs are added on purpose of order: the first addTab makes tab 0
        // current and emits currentChanged, which would run the query before the grid exists.
        connect(tsPDA, &QTabBar::currentChanged, this, [this](int tab) { tsPDAChange(tab); });
        dbgPDAClaimGrid = new orv::dataui::DataGrid(p);
        dbgPDAClaimGrid->setObjectName(QStringLiteral("dbgPDAClaimGrid"));
        dbgPDAClaimGrid->setReadOnly(true);
        dbgPDAClaimGrid->setRowSelect(true);
        dbgPDAClaimGrid->setTitleClickSorts(false);
        dbgPDAClaimGrid->setRowHeightPercent(115);
        dbgPDAClaimGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        dbgPDAClaimGrid->setColumns({orv::dataui::makeColumn(QStringLiteral("PrimaryInsName"), QStringLiteral("Insured Name"), 20),
                                     orv::dataui::makeColumn(QStringLiteral("PolicyNumber"), QStringLiteral("Policy #"), 10),
                                     orv::dataui::makeColumn(QStringLiteral("UsersClaimName"), QStringLiteral("Claim #"), 10),
                                     orv::dataui::makeColumn(QStringLiteral("ClaimNumber"), QStringLiteral("Our File #"), 10),
                                     orv::dataui::makeColumn(QStringLiteral("LSTREET"), QStringLiteral("Loss Address"), 20),
                                     orv::dataui::makeColumn(QStringLiteral("DateOfLoss"), QStringLiteral("Date of Loss"), 12)});
        dbgPDAClaimGrid->setDataSource(DataSource1);
        // Events over the rows of a scrolling view go to its viewport, so the filter and the drops
        // belong there and not on the grid itself.
        dbgPDAClaimGrid->viewport()->setAcceptDrops(true);
        dbgPDAClaimGrid->viewport()->installEventFilter(this);
        // With tracking off, moves arrive only while a button is held, which is all that starting
        // a drag needs.
        dbgPDAClaimGrid->viewport()->setMouseTracking(false);
        connect(dbgPDAClaimGrid, &orv::dataui::DataGrid::topRowChanged, dbgPDAClaimGrid->viewport(),
                qOverload<>(&QWidget::update));
        l->addWidget(pnlClaimManagementStatus);
        l->addLayout(top);
        l->addWidget(dbgPDAClaimGrid, 1);
        l->addWidget(tsPDA);
    }
    // Backup list.
    {
        QWidget *p = m_pages[piMaintainDatabase];
        auto *l = new QVBoxLayout(p);
        pnlMaintainDatabaseStatus = statusPanel(p, "pnlMaintainDatabaseStatus");
        lbMaintainDatabase = new QListWidget(p);
        lbMaintainDatabase->setObjectName(QStringLiteral("lbMaintainDatabase"));
        btnMaintainDatabaseRestore = button(p, "btnMaintainDatabaseRestore", "Restore!");
        btnMaintainDatabaseRestore->setEnabled(false);
        btnMaintainDatabaseClose = button(p, "btnMaintainDatabaseClose", "Close");
        l->addWidget(pnlMaintainDatabaseStatus);
        l->addWidget(lbMaintainDatabase, 1);
        l->addWidget(btnMaintainDatabaseRestore);
        l->addWidget(btnMaintainDatabaseClose);
    }
    connect(btnLoadingCancel, &QPushButton::clicked, this, &TCEIO::btnCloseClick);
    connect(btnClose, &QPushButton::clicked, this, &TCEIO::btnCloseClick);
    // Set directly and not through ShowPage, so the page callbacks don't run while the window is
    // being built.
    csNotebookPDA->setCurrentIndex(piCEInterface);
}

QString TCEIO::PageCaption(TPDAPageIndex page)
{
    // The page is used as an index without a check, so it must be a real page number.
    return QLatin1String(kPageCaptions[page]);
}

QLabel *TCEIO::StatusPanel(TPDAPageIndex page) const
{
    switch (page) {
    case piLoading: return pnlLoadingStatus;
    case piCEInterface: return pnlInterfaceStatus;
    case piFileTransfer: return pnlFileTransferStatus;
    case piClaimManagement: return pnlClaimManagementStatus;
    case piMaintainDatabase: return pnlMaintainDatabaseStatus;
    }
    return nullptr;
}

// The order defines the tags used across the window and has to agree with HandheldTables(), as
// SetTableFolder pairs the two by index. A tag outside 0 to 4 gives null.
orv::dbase::DbfDataSet *TCEIO::Table(int tag) const
{
    orv::dbase::DbfDataSet *const tables[] = {tblCBClaims, tblCBEstimates, tblCBAreas, tblCBRoofs, tblCBRepairTrx};
    return tag >= 0 && tag < 5 ? tables[tag] : nullptr;
}

void TCEIO::SetTableFolder(const QString &folder)
{
    // A table whose writing a kill cut short is put in place with its index first.
    orv::IgnoringFailures([&] { FinishHandheldTableWrites(folder); });
    const auto &layouts = HandheldTables();
    for (int tag = 0; tag < 5; ++tag) {
        orv::dbase::DbfDataSet *t = Table(tag);
        // An open table is closed before its file name changes, and it stays closed: OpenTables
        // has to be called afterwards.
        if (t->active())
            t->close();
        t->setFileName(layouts[size_t(tag)]->tablePath(folder));
    }
}

void TCEIO::OpenTables()
{
    for (int tag = 0; tag < 5; ++tag)
        if (!Table(tag)->active())
            Table(tag)->open();
}

void TCEIO::CloseTables()
{
    // The query reads from the claims table, so it is closed before the tables are. They follow in
    // the reverse of the order in which they were opened.
    if (xqryCBClaims->active())
        xqryCBClaims->close();
    for (int tag = 4; tag >= 0; --tag)
        if (Table(tag)->active())
            Table(tag)->close();
}

void TCEIO::DockIntoMainForm()
{
    // Without a main form or a PDADockSite in it the panels stay in this window and m_docked stays
    // false. OnDock is called in either case.
    QWidget *site = MainForm ? MainForm->findChild<QWidget *>(QStringLiteral("PDADockSite")) : nullptr;
    if (site) {
        QLayout *layout = site->layout();
        if (!layout) {
            layout = new QHBoxLayout(site);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        // The splitter sits at the panel's left, between the claim grid and the panel.
        if (!splPDA->isHidden()) {
            // Changing a widget's parent hides it, hence the show() after it is added. The
            // isHidden() test leaves a part alone that had been hidden deliberately.
            splPDA->setParent(site);
            layout->addWidget(splPDA);
            splPDA->show();
        }
        if (!pnlPDA->isHidden()) {
            pnlPDA->setParent(site);
            layout->addWidget(pnlPDA);
            pnlPDA->show();
        }
        site->show();
        m_docked = true;
    }
    if (Hooks->OnDock)
        Hooks->OnDock(this);
    QCoreApplication::processEvents();
}

void TCEIO::UndockFromMainForm()
{
    // Runs first, while the panels are still in their dock site.
    if (Hooks->OnUndock)
        Hooks->OnUndock(this);
    if (m_docked) {
        m_docked = false;
        // Read before the layout calls, because addWidget makes this window the parent again and
        // the site could no longer be found from the panel.
        QWidget *site = pnlPDA->parentWidget();
        layout()->addWidget(splPDA);
        layout()->addWidget(pnlPDA);
        if (site && site != this)
            site->hide();
    }
    // Blocks currentChanged, so going back to the Open tab doesn't close the query and run it
    // again for a panel that is being put away. The query keeps its old BOXID.
    const QSignalBlocker block(tsPDA);
    tsPDA->setCurrentIndex(0);
}

void TCEIO::btnCloseClick()
{
    UndockFromMainForm();
}

TPDAPageIndex TCEIO::GetPDAPageIndex() const
{
    return TPDAPageIndex(csNotebookPDA->currentIndex());
}

void TCEIO::ShowPage(TPDAPageIndex page)
{
    const TPDAPageIndex current = GetPDAPageIndex();
    // Asking for the page already shown triggers neither callback. Otherwise OnPageChanging runs
    // while the old page is still current and OnPageChanged after the switch.
    if (current == page)
        return;
    if (OnPageChanging)
        OnPageChanging(current, page);
    csNotebookPDA->setCurrentIndex(page);
    if (OnPageChanged)
        OnPageChanged(page);
}

void TCEIO::tsPDAChange(int tab)
{
    // The tab bar reports -1 when it has no current tab.
    if (tab == -1)
        return;
    if (xqryCBClaims->active())
        xqryCBClaims->close();
    // Only the parameter is set here. RefreshHandheldClaims remembers it while it looks into the
    // trash, and then opens the query with it.
    xqryCBClaims->setParam(QStringLiteral("BOXID"), HandheldBoxOfTab(tab));
    RefreshHandheldClaims();
}

// Runs the query twice: once on the trash drawer to choose the bin's picture, then on the drawer
// that was selected. It ends with the query open, the count shown and OnRefresh called.
void TCEIO::RefreshHandheldClaims()
{
    const BusyCursor busy;
    // Controls are switched off only if the caller hasn't done so, and only whoever switched them
    // off turns them on again. EmptyPDATrash relies on this when it calls here with them already
    // off.
    const bool disabledHere = !xqryCBClaims->controlsDisabled();
    if (disabledHere)
        xqryCBClaims->disableControls();
    if (xqryCBClaims->active())
        xqryCBClaims->close();
    // The selected drawer is kept aside, because the look into the trash overwrites the parameter.
    const QVariant box = xqryCBClaims->param(QStringLiteral("BOXID"));
    xqryCBClaims->setParam(QStringLiteral("BOXID"), kHandheldTrashBox);
    xqryCBClaims->open();
    // Picture 0 stands for an empty bin and picture 1 for one with claims. value() gives a null
    // pixmap instead of failing if the list is too short.
    imgTrash->setPixmap(dmImages()->TrashImageList.value(xqryCBClaims->isEmpty() ? 0 : 1));
    xqryCBClaims->close();
    xqryCBClaims->setParam(QStringLiteral("BOXID"), box);
    xqryCBClaims->open();
    // Puts the grid on the claim that the table stands on. A caller can therefore choose the row
    // to select by positioning tblCBClaims first, as EmptyPDATrash does.
    if (tblCBClaims->active() && !tblCBClaims->isEmpty())
        xqryCBClaims->locate(QStringLiteral("CLAIMID"), {tblCBClaims->fieldByName(QStringLiteral("CLAIMID"))->asInteger()});
    UpdateDrawerCount();
    if (Hooks->OnRefresh)
        Hooks->OnRefresh(this);
    if (disabledHere)
        xqryCBClaims->enableControls();
    dbgPDAClaimGrid->viewport()->update();
}

void TCEIO::UpdateDrawerCount()
{
    // A closed query counts as an empty drawer.
    const int count = xqryCBClaims->active() ? xqryCBClaims->recordCount() : 0;
    if (count == 0)
        pnlClaimManagementStatus->setText(QStringLiteral("Drawer is Empty"));
    else if (count == 1)
        pnlClaimManagementStatus->setText(QStringLiteral("1 File in Drawer"));
    else
        pnlClaimManagementStatus->setText(QString::number(count) + QStringLiteral(" Files in Drawer"));
}

// Deletes the trash drawer's claims from the claims table, one by one as the query lists them,
// then restores the drawer and the row the user was on. The query's user filter applies here too,
// so claims it hides are not deleted. tblCBClaims must be open.
void TCEIO::EmptyPDATrash()
{
    const BusyCursor busy;
    const bool disabledHere = !xqryCBClaims->controlsDisabled();
    if (disabledHere)
        xqryCBClaims->disableControls();
    QVariant current;
    // Remembered as a number, since closing the query loses its position. It stays invalid when no
    // row was current, and the table is then left where the loop put it.
    if (xqryCBClaims->active() && !xqryCBClaims->isEmpty())
        current = xqryCBClaims->fieldByName(QStringLiteral("CLAIMID"))->asInteger();
    if (xqryCBClaims->active())
        xqryCBClaims->close();
    const QVariant box = xqryCBClaims->param(QStringLiteral("BOXID"));
    xqryCBClaims->setParam(QStringLiteral("BOXID"), kHandheldTrashBox);
    xqryCBClaims->open();
    for (xqryCBClaims->first(); !xqryCBClaims->eof(); xqryCBClaims->next()) {
        const int id = xqryCBClaims->fieldByName(QStringLiteral("CLAIMID"))->asInteger();
        // The query supplies only the ids; the deletion is done on the table, whose afterDelete
        // handler marks it as modified. A claim that can't be found is reported and the loop goes
        // on with the next.
        if (tblCBClaims->locate(QStringLiteral("CLAIMID"), {id}))
            tblCBClaims->deleteRecord();
        else
            showPlain(QStringLiteral("Error - Could not Remove Claim."));
    }
    xqryCBClaims->close();
    xqryCBClaims->setParam(QStringLiteral("BOXID"), box);
    // RefreshHandheldClaims selects the row the table stands on, so the table goes back to the
    // remembered claim first.
    if (current.isValid())
        tblCBClaims->locate(QStringLiteral("CLAIMID"), {current});
    RefreshHandheldClaims();
    if (disabledHere)
        xqryCBClaims->enableControls();
}

// Returns the tab at a point, or -1 for the first five pixels, for empty space, and for a tab
// whose right edge reaches the end of the bar.
int TCEIO::TabAt(const QPoint &pos) const
{
    // The tabs start after a margin, and a tab cut off at the right end is not in view:
    // there the tab set scrolls instead.
    if (pos.x() < kTabStartMargin)
        return -1;
    const int tab = tsPDA->tabAt(pos);
    if (tab < 0 || tsPDA->tabRect(tab).right() >= tsPDA->width())
        return -1;
    return tab;
}

void TCEIO::ScrollTabs(int by)
{
    // The first visible tab stays between 0 and the last tab, so at least one remains in view.
    // With four tabs, scrolling by 1 from 3 stays at 3.
    m_firstTab = std::clamp(m_firstTab + by, 0, tsPDA->count() - 1);
    // Scrolling hides the tabs on the left. Tab numbers don't change, so the drawer numbers and
    // the mask bits still fit.
    for (int i = 0; i < tsPDA->count(); ++i)
        tsPDA->setTabVisible(i, i >= m_firstTab);
}

// Tells whether a drop would be accepted at this point, and scrolls the tabs as a side effect when
// the pointer rests at either end of the bar.
bool TCEIO::tsPDADragOver(QWidget *target, const QPoint &pos, QObject *source)
{
    TCEIODragDropHook *hook = Hooks->DragDropHook;
    // A grid can't be the target of its own drag, and neither can a widget that is itself the
    // source.
    if ((source == hook && target == hook->Grid()) || target == source)
        return false;
    if (target == tsPDA) {
        const int tab = TabAt(pos);
        // The tab's bit decides: with mask 0b1011, tab 2 is refused while 0, 1 and 3 are accepted.
        // Indexes above 7 are refused before the shift.
        if (tab >= 0)
            return source == hook && tab <= 7 && (AllowedDropTabs & (1u << tab));
        // Reached only when no complete tab lies under the pointer. Going left needs a hidden tab
        // there; going right needs a last tab that is cut off, within the final 20 pixels. Each
        // hover event scrolls by one tab at most.
        if (pos.x() < 5) {
            if (m_firstTab > 0)
                ScrollTabs(-1);
        } else if (pos.x() > tsPDA->width() - 20) {
            const int last = tsPDA->count() - 1;
            if (m_firstTab < last && tsPDA->tabRect(last).right() >= tsPDA->width())
                ScrollTabs(1);
        }
        return false;
    }
    // The bin stands for the Trash tab and so follows the same bit.
    if (target == imgTrash)
        return AllowedDropTabs & (1u << 3);
    // Drags from this grid were turned away above. For the rest, any allowed drawer will do.
    if (target == dbgPDAClaimGrid)
        return AllowedDropTabs != 0;
    return false;
}

void TCEIO::tsPDADragDrop(QWidget *target, const QPoint &pos, QObject *source)
{
    TCEIODragDropHook *hook = Hooks->DragDropHook;
    // Anything not started by the hook is ignored, such as files dragged in from another program.
    if (source != hook)
        return;
    const BusyCursor busy;
    // The grid where the drag began decides the action: a row of this window's grid changes its
    // drawer, while a drag from another grid is handed to OnDropDesktopClaims.
    if (hook->Grid() == dbgPDAClaimGrid)
        MoveClaimToDrawer(target, pos);
    else if (Hooks->OnDropDesktopClaims)
        Hooks->OnDropDesktopClaims(target, hook, pos.x(), pos.y());
}

void TCEIO::HookStartDrag()
{
    TCEIODragDropHook *hook = Hooks->DragDropHook;
    if (hook->Grid() == dbgPDAClaimGrid) {
        // Stays 0 when the query is closed or empty, which leads to the default case and allows no
        // drawer.
        int box = 0;
        if (xqryCBClaims->active() && !xqryCBClaims->isEmpty())
            box = xqryCBClaims->fieldByName(QStringLiteral("BOXID"))->asInteger();
        switch (box) {
        // Each mask leaves out the bit of the claim's own drawer, since moving it there would
        // change nothing. A claim in Open gets 0b1110: Inbox, Outbox and Trash.
        case kHandheldOpenBox: AllowedDropTabs = 0b1110; break;
        case kHandheldTrashBox: AllowedDropTabs = 0b0111; break;
        case kHandheldOutboxBox: AllowedDropTabs = 0b1011; break;
        case kHandheldInboxBox: AllowedDropTabs = 0b1101; break;
        default: AllowedDropTabs = 0; break;
        }
    }
    // Called after the mask is set, so a handler can still change it. For a drag from another grid
    // the code above leaves the mask alone, and the handler is the place to set it.
    if (Hooks->OnStartDrag) {
        QObject *dragObject = hook;
        Hooks->OnStartDrag(hook, &dragObject);
    }
}

void TCEIO::HookEndDrag(QObject *target, int x, int y)
{
    if (Hooks->OnEndDrag)
        Hooks->OnEndDrag(Hooks->DragDropHook, target, x, y);
}

// Moves the query's current claim by writing a new BOXID into the table. A drop on the grid, or
// beside the tabs, gives no drawer and is ignored.
void TCEIO::MoveClaimToDrawer(QWidget *target, const QPoint &pos)
{
    int box = 0;
    if (target == imgTrash) {
        box = kHandheldTrashBox;
    } else if (target == tsPDA) {
        const int tab = TabAt(pos);
        if (tab < 0)
            return;
        box = HandheldBoxOfTab(tab);
    }
    if (box == 0)
        return;
    pnlClaimManagementStatus->setText(QStringLiteral("Moving Claim"));
    // Painted at once, because the work below runs without returning to the event loop and the
    // text would otherwise not appear in time.
    pnlClaimManagementStatus->repaint();
    const int claimId = xqryCBClaims->active() && !xqryCBClaims->isEmpty()
                            ? xqryCBClaims->fieldByName(QStringLiteral("CLAIMID"))->asInteger()
                            : 0;
    // The query is only a view of the data, so the same claim has to be found in the table before
    // it can be edited.
    if (!tblCBClaims->locate(QStringLiteral("CLAIMID"), {claimId})) {
        showPlain(QStringLiteral("Error - Could not Locate Claim in Table."));
        return;
    }
    tblCBClaims->edit();
    tblCBClaims->fieldByName(QStringLiteral("BOXID"))->setAsInteger(box);
    // Posting runs afterPost, which sets the claims table's bit in ModifiedTables. The refresh
    // after it updates the grid, the count and the bin's picture.
    tblCBClaims->post();
    RefreshHandheldClaims();
}

void TCEIO::ElTFileTransferItemDraw(QTreeWidgetItem *item)
{
    // The cast requires an item created by AddFile.
    auto *entry = static_cast<TFileTransferItem *>(item);
    const TFileTransferDataObj *data = entry->Data();
    item->setHidden(!data);
    if (!data)
        return;
    QFont font = item->font(1);
    font.setBold(item->isSelected());
    item->setFont(1, font);
    item->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    item->setIcon(0, data->Done ? QIcon(style()->standardIcon(QStyle::SP_DialogApplyButton)) : QIcon());
}

void TCEIO::tblCBAfterModified(int tag)
{
    // One bit per table: a change to tag 3, the roofs table, sets 8. Bits are only added here, so
    // whoever acts on them has to clear them.
    ModifiedTables |= quint8(1u << tag);
}

void TCEIO::dbgPDAClaimGridMouseMove(const QPoint &pos, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton) || !xqryCBClaims->active() || xqryCBClaims->isEmpty())
        return;
    // A press on the empty area below the rows must not start a drag, as there would be no claim
    // under the pointer.
    if (!dbgPDAClaimGrid->indexAt(pos).isValid())
        return;
    // Doesn't return until the drag is over.
    Hooks->DragDropHook->BeginGridDrag(dbgPDAClaimGrid, false);
}

bool TCEIO::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *target = nullptr;
    if (watched == tsPDA || watched == imgTrash)
        target = static_cast<QWidget *>(watched);
    else if (watched == dbgPDAClaimGrid->viewport())
        target = dbgPDAClaimGrid;
    if (!target)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // One cast serves both events, as QDragEnterEvent derives from QDragMoveEvent. The answer
        // is given anew at each move, because it depends on the tab under the pointer.
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (tsPDADragOver(target, e->position().toPoint(), Hooks->DragDropHook->SourceOf(*e)))
            e->acceptProposedAction();
        else
            e->ignore();
        // Returning true keeps the widget's own drag handling from overriding the answer.
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        tsPDADragDrop(target, e->position().toPoint(), Hooks->DragDropHook->SourceOf(*e));
        e->acceptProposedAction();
        return true;
    }
    case QEvent::MouseMove:
        if (target == dbgPDAClaimGrid) {
            auto *e = static_cast<QMouseEvent *>(event);
            dbgPDAClaimGridMouseMove(e->position().toPoint(), e->buttons());
        }
        // Not consumed: the grid still gets the move for its own handling.
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
