/*
 * Builds the fixed widget tree of the main window and leaves the pointers in the form's members.
 * BuildLayout lays the frame from top to bottom, then has BuildLeftPane and BuildWorkArea fill the
 * body; BuildWorkArea in turn calls BuildStatusBar. The data sources come after those calls
 * because the claim grid must exist before it can take its source. Clicks, drags, selection
 * changes and timer ticks are only wired here, to slots and to the window's event filter. Each
 * widget gets a Qt parent, so the tree is freed with the window.
 */
#include "app/main/MainForm.h"

#include "appcore/Edition.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "foundation/gImages.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A height or width of 0 means "not fixed": the layout then decides that dimension. The object
// name is set so that the widget can be found by name.
QWidget *panel(QWidget *parent, const char *name, int height = 0, int width = 0)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QLatin1String(name));
    if (height > 0)
        p->setFixedHeight(height);
    if (width > 0)
        p->setFixedWidth(width);
    return p;
}

// A width of 0 leaves the panel free to stretch, as the left and the notice panels of the status
// bar need.
QLabel *statusPanel(QWidget *parent, const char *name, int width)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

// Constructing the layout with its owner also installs it there. A widget holds one layout, so
// call this once for each owner.
template <typename Layout> Layout *bareLayout(QWidget *owner)
{
    auto *layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// A plain child widget does not paint its palette background by itself. Without autoFillBackground
// the colour would have no effect and whatever lies beneath would show through.
void fill(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
}

QLabel *noticeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Runs once, before anything that uses the member widgets. The vertical order is the tool bar
// panel, the claim caption, then the body, which has the stretch and so takes the remaining
// height.
void TMainForm::BuildLayout()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("MainClient"));
    setCentralWidget(client);
    auto *clientLayout = bareLayout<QVBoxLayout>(client);

    // The tool bar panel: the tool buttons go in by the commands; the logo sits at its right.
    SBPanel = panel(client, "SBPanel", ScaleY(47));
    auto *toolLayout = bareLayout<QHBoxLayout>(SBPanel);
    // The stretch keeps the logo at the right edge; a button has to be inserted ahead of it to
    // stand at the left.
    toolLayout->addStretch(1);
    plogo = panel(SBPanel, "plogo", 0, 120);
    Animate1 = new QLabel(plogo);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setAlignment(Qt::AlignCenter);
    // The picture comes from the resource set that GetResourceDllName names. A missing one gives a
    // null pixmap and the label stays empty. Otherwise it is fitted into 120 by 45 with its
    // proportions kept: 240 by 60 becomes 120 by 30.
    const QPixmap logo(QStringLiteral(":/") + GetResourceDllName() + QStringLiteral("/Logo_BMP.png"));
    if (!logo.isNull())
        Animate1->setPixmap(logo.scaled(plogo->width(), 45, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    bareLayout<QHBoxLayout>(plogo)->addWidget(Animate1);
    toolLayout->addWidget(plogo);
    clientLayout->addWidget(SBPanel);

    PFolders = panel(client, "PFolders");
    clientLayout->addWidget(PFolders, 1);
    auto *foldersLayout = bareLayout<QVBoxLayout>(PFolders);

    Panel4 = panel(PFolders, "Panel4", 26);
    pnClaim = new QLabel(Panel4);
    pnClaim->setObjectName(QStringLiteral("pnClaim"));
    // Plain text keeps a caption containing something like "<b>" from being taken for rich text.
    pnClaim->setTextFormat(Qt::PlainText);
    pnClaim->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnClaim->setAlignment(Qt::AlignCenter);
    bareLayout<QHBoxLayout>(Panel4)->addWidget(pnClaim);
    foldersLayout->addWidget(Panel4);

    auto *body = new QWidget(PFolders);
    body->setObjectName(QStringLiteral("MainBody"));
    auto *bodyLayout = bareLayout<QHBoxLayout>(body);
    foldersLayout->addWidget(body, 1);

    BuildLeftPane(body);
    BuildWorkArea(body);
    // The builders only create the two stacks; they enter the body here, the pane first and so at
    // the left. Only the work area has a stretch factor, so it takes all the width that the fixed
    // pane leaves.
    bodyLayout->addWidget(VPager2);
    bodyLayout->addWidget(Vpager, 1);
    // The place at the right edge where the handheld panel docks while a handheld is
    // connected; the handheld window fills it.
    auto *pdaDockSite = new QWidget(body);
    pdaDockSite->setObjectName(QStringLiteral("PDADockSite"));
    // A hidden widget takes no room in a layout, so the work area reaches the right edge until
    // this one is shown.
    pdaDockSite->hide();
    bodyLayout->addWidget(pdaDockSite);

    CabinetSource = new orv::dataui::DataSource(this);
    CabinetSource->setObjectName(QStringLiteral("CabinetSource"));
    FolderSource = new orv::dataui::DataSource(this);
    FolderSource->setObjectName(QStringLiteral("FolderSource"));
    ClaimGrid->setDataSource(FolderSource);
    connect(FolderSource, &orv::dataui::DataSource::dataChange, this, &TMainForm::FolderSourceDataChange);

    ClockTimer = new QTimer(this);
    ClockTimer->setObjectName(QStringLiteral("ClockTimer"));
    ClockTimer->setInterval(1000);
    connect(ClockTimer, &QTimer::timeout, this, &TMainForm::UpdateClock);
    ClockTimer->start();
    // The timer first fires a full second after its start, so the first update is made directly.
    UpdateClock();
}

// One page with three bands: the button panel (33 high), the tree area, which stretches, and
// Panel2 (18 high). The tree area holds two layers, the multi-select notice and the tree panel
// above it.
void TMainForm::BuildLeftPane(QWidget *parent)
{
    VPager2 = new QStackedWidget(parent);
    VPager2->setObjectName(QStringLiteral("VPager2"));
    VPager2->setFixedWidth(206);
    auto *page = panel(VPager2, "Main");
    VPager2->addWidget(page);
    auto *pageLayout = bareLayout<QVBoxLayout>(page);

    Panel3 = panel(page, "Panel3", 33);
    Panel3->setAutoFillBackground(true);
    sbOpen = new QPushButton(QStringLiteral("Enclosure Tree Disabled"), Panel3);
    sbOpen->setObjectName(QStringLiteral("sbOpen"));
    sbOpen->setProperty("Tag", 0);
    sbOpen->setEnabled(false);
    auto *panel3Layout = bareLayout<QHBoxLayout>(Panel3);
    // Replaces the zero margins of bareLayout: of the panel's 33 pixels the button gets 33 - 3 - 3
    // = 27.
    panel3Layout->setContentsMargins(3, 3, 3, 3);
    panel3Layout->addWidget(sbOpen);
    pageLayout->addWidget(Panel3);

    // The notice of the multi-select mode lies under the tree panel; it shows when the
    // tree panel hides.
    Panel1 = panel(page, "Panel1");
    fill(Panel1, Qt::white);
    auto *panel1Layout = new QGridLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    auto *notice = new QWidget(Panel1);
    auto *noticeLayout = bareLayout<QVBoxLayout>(notice);
    noticeLayout->addStretch(1);
    auto *clickHere = new QPushButton(QStringLiteral("CLICK HERE"), notice);
    clickHere->setObjectName(QStringLiteral("MultiSelectButton"));
    // The button accepts its own mouse presses, so they do not travel up to Panel1 and its event
    // filter; it needs this connection to do the same job.
    connect(clickHere, &QPushButton::clicked, this, &TMainForm::Panel1Click);
    noticeLayout->addWidget(clickHere, 0, Qt::AlignHCenter);
    noticeLayout->addWidget(noticeLabel(notice, "MultiSelectExitLabel", QStringLiteral("TO EXIT")));
    noticeLayout->addWidget(noticeLabel(notice, "MultiSelectModeLabel", QStringLiteral("MULTI-SELECT MODE")));
    noticeLayout->addStretch(1);
    // A click anywhere on the notice leaves the multi-select mode.
    Panel1->installEventFilter(this);
    panel1Layout->addWidget(notice, 0, 0);

    Panel_Tree = panel(Panel1, "Panel_Tree");
    // The opaque white is what hides the notice lying in the same grid cell.
    fill(Panel_Tree, Qt::white);
    auto *treeLayout = bareLayout<QVBoxLayout>(Panel_Tree);
    Panel_Message = panel(Panel_Tree, "Panel_Message");
    Panel_Message->setVisible(false);
    auto *message = new QLabel(Panel_Message);
    message->setObjectName(QStringLiteral("Panel_MessageText"));
    message->setWordWrap(true);
    bareLayout<QVBoxLayout>(Panel_Message)->addWidget(message);
    treeLayout->addWidget(Panel_Message);
    ODetails = new QTreeWidget(Panel_Tree);
    ODetails->setObjectName(QStringLiteral("ODetails"));
    ODetails->setHeaderHidden(true);
    ODetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    treeLayout->addWidget(ODetails, 1);
    panel1Layout->addWidget(Panel_Tree, 0, 0); // over the notice
    pageLayout->addWidget(Panel1, 1);

    Panel2 = panel(page, "Panel2", 18);
    pageLayout->addWidget(Panel2);

    // At login any stored side other than "LEFT" puts the pane at the right.
    SetLeftPaneSide(false);
}

// The order of the addWidget calls fixes the page numbers of Vpager, so a new page belongs at the
// end.
void TMainForm::BuildWorkArea(QWidget *parent)
{
    Vpager = new QStackedWidget(parent);
    Vpager->setObjectName(QStringLiteral("Vpager"));

    auto *gridPage = panel(Vpager, "Main");
    auto *gridLayout = bareLayout<QVBoxLayout>(gridPage);
    ClaimGrid = new orv::dataui::DataGrid(gridPage);
    ClaimGrid->setObjectName(QStringLiteral("ClaimGrid"));
    ClaimGrid->setReadOnly(true);
    ClaimGrid->setRowSelect(true);
    ClaimGrid->setMultiSelect(true);
    // The grid does not sort by itself on a title click; the click goes to
    // ClaimGridTitleButtonClick instead.
    ClaimGrid->setTitleClickSorts(false);
    ClaimGrid->setRowHeightPercent(115);
    ClaimGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    ClaimGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ClaimGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ClaimGrid->setCellColorHook([this](const orv::dataui::GridCell &cell, QColor &text, QColor &background, QFont &font) {
        ClaimGridCalcCellColors(cell, text, background, font);
    });
    // Mouse and drag events of an item view arrive at its viewport, so a filter on the grid itself
    // would miss them.
    ClaimGrid->viewport()->installEventFilter(this);
    connect(ClaimGrid, &orv::dataui::DataGrid::titleClicked, this, &TMainForm::ClaimGridTitleButtonClick);
    connect(ClaimGrid, &orv::dataui::DataGrid::columnWidthChanged, this, &TMainForm::ClaimGridColWidthChanged);
    connect(ClaimGrid, &orv::dataui::DataGrid::columnMoved, this, &TMainForm::ClaimGridColumnMoved);
    connect(ClaimGrid, &orv::dataui::DataGrid::topRowChanged, this, &TMainForm::ClaimGridTopRowChanged);
    connect(ClaimGrid->gridModel(), &orv::dataui::DataGridModel::selectionChanged, this, [this] {
        // Entering or leaving the multi-select mode changes the tree panel and the commands.
        const bool many = SelectedClaimCount() >= 2;
        // A hidden tree panel marks the multi-select mode, so this acts only when the mode
        // changes. Going from 1 to 2 claims compares true with false and runs; going from 2 to 3
        // compares true with true and does nothing. isHidden() is used because isVisible() is also
        // false while another page is showing.
        if (many != Panel_Tree->isHidden()) {
            ClearDetailView();
            UpdateCommands();
        }
    });
    gridLayout->addWidget(ClaimGrid, 1);

    PTabset = panel(gridPage, "PTabset", 21);
    auto *tabLayout = bareLayout<QHBoxLayout>(PTabset);
    TabSet1 = new QTabBar(PTabset);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setUsesScrollButtons(true);
    TabSet1->setExpanding(false);
    TabSet1->setDrawBase(false);
    TabSet2 = new QTabBar(PTabset);
    TabSet2->setObjectName(QStringLiteral("TabSet2"));
    TabSet2->setShape(QTabBar::RoundedSouth);
    TabSet2->setDrawBase(false);
    // The order matters: ShowView numbers these tabs after the user's own. With three drawer tabs,
    // "ALL" is 4, "TRASH" 5 and "INBOX" 6.
    for (const char *caption : {"ALL", "TRASH", "INBOX"})
        TabSet2->addTab(QLatin1String(caption));
    for (QTabBar *tabs : {TabSet1, TabSet2}) {
        // QTabBar makes its first tab current by itself, as "ALL" already is here. The separate
        // property can say that no tab is selected yet.
        tabs->setProperty("tabIndex", -1);
        tabs->setAcceptDrops(true);
        // The filter sees presses and drags before the tab bar does, which lets the window refuse
        // a tab change. Drag events arrive only because drops are accepted.
        tabs->installEventFilter(this);
        SetTabSetActive(tabs, false);
    }
    tabLayout->addWidget(TabSet1, 1);
    // The designed width, or what the three tabs need in the workstation's font.
    TabSet2->setFixedWidth(std::max(135, TabSet2->sizeHint().width()));
    tabLayout->addWidget(TabSet2);
    gridLayout->addWidget(PTabset);

    BuildStatusBar(gridPage);
    gridLayout->addWidget(PStatus);
    Vpager->addWidget(gridPage);

    auto *blank = panel(Vpager, "Blank");
    FP1 = panel(blank, "FP1");
    bareLayout<QVBoxLayout>(blank)->addWidget(FP1);
    Vpager->addWidget(blank);

    auto *splash = panel(Vpager, "Splash");
    FpPanel1x = panel(splash, "FpPanel1x");
    // Without the picture the splash page keeps its ordinary background.
    const QPixmap wall(QStringLiteral(":/") + GetResourceDllName() + QStringLiteral("/Wall_BMP.png"));
    if (!wall.isNull()) {
        FpPanel1x->setAutoFillBackground(true);
        QPalette pal = FpPanel1x->palette();
        pal.setBrush(QPalette::Window, QBrush(wall)); // tiled
        FpPanel1x->setPalette(pal);
    }
    bareLayout<QVBoxLayout>(splash)->addWidget(FpPanel1x);
    Vpager->addWidget(splash);
    // Connected last on purpose: adding the first page to an empty stack already emits
    // currentChanged, which would run the handler while the window is half built.
    connect(Vpager, &QStackedWidget::currentChanged, this, &TMainForm::VpagerPageChanged);
}

// The parts are created in one order but placed by the addWidget calls at the end, which alone
// decide their sequence on the bar.
void TMainForm::BuildStatusBar(QWidget *parent)
{
    PStatus = panel(parent, "PStatus", 20);
    auto *layout = bareLayout<QHBoxLayout>(PStatus);
    PLeftStatus = statusPanel(PStatus, "PLeftStatus", 0);
    PLeftStatus->setToolTip(QStringLiteral("Click Here To Change Drawer Properties"));
    PTrashStatus = panel(PStatus, "PTrashStatus", 0, 20);
    Trash = new QLabel(PTrashStatus);
    Trash->setObjectName(QStringLiteral("Trash"));
    Trash->setAlignment(Qt::AlignCenter);
    Trash->setAcceptDrops(true);
    Trash->installEventFilter(this);
    // Records which picture of the list is shown, matching the first one set below.
    Trash->setProperty("ImageIndex", 0);
    const QList<QPixmap> &bins = dmImages()->TrashImageList;
    // An empty image list leaves the label blank; first() must not be called on an empty list.
    if (!bins.isEmpty())
        Trash->setPixmap(bins.first());
    bareLayout<QHBoxLayout>(PTrashStatus)->addWidget(Trash);
    PNoticeStatus = statusPanel(PStatus, "PNoticeStatus", 0);
    PNoticeStatus->hide();
    PRightStatus = statusPanel(PStatus, "PRightStatus", 126);
    RkClockStatus1 = statusPanel(PStatus, "RkClockStatus1", 132);
    RkClockStatus1->setAlignment(Qt::AlignCenter);
    // Replaces the width given at creation when the font needs more: a sample measuring 140 pixels
    // gives 152, one measuring 100 stays at 132.
    RkClockStatus1->setFixedWidth(
        std::max(132, RkClockStatus1->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 am  00/00/0000")) + 12));
    layout->addWidget(PLeftStatus, 1);
    // Hidden, the notice leaves all the free width to the left panel. Shown, it takes about two
    // thirds: on a bar 878 wide with the clock at 132, 600 pixels are free, about 200 for the left
    // panel and 400 for the notice.
    layout->addWidget(PNoticeStatus, 2);
    layout->addWidget(PTrashStatus);
    layout->addWidget(PRightStatus);
    layout->addWidget(RkClockStatus1);
}
