/*
 * Runs the dialog in which a user picks the parts of a claim to print, orders them, sets their
 * options and prints them in one run. A source tells what the claim holds, and from it the form
 * fills a tree of available items whose nodes carry descriptors. Adding a node builds a print item
 * from its descriptor; the form owns the item, keyed by a node in the second tree, whose row order
 * is the printing order. Selecting that node docks the item's options in the side panel. Moves and
 * removals raise SuppressChange so that half-done changes dock nothing.
 */
#include "printing/GPrint.h"

#include "printing/PrintListRun.h"

#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/ProductHooks.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMsgId = 999;

// A function-local static is built on first use, so a provider can be installed even from another
// file's static initialiser.
std::function<TClaimPrintSource()> &sourceProvider()
{
    static std::function<TClaimPrintSource()> provider;
    return provider;
}

// The kinds that scanSections looks for. Kind 1 is not among them: buildAvailableList decides on
// photo sheets by the image table in the claim folder.
bool isPresenceKind(int kind)
{
    switch (kind) {
    case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 10: case 11: case 16: return true;
    default: return false;
    }
}

// The print type that a claim document kind preselects, and whether it names one document.
int typeOfKind(int kind, bool &isDocument)
{
    isDocument = false;
    switch (kind) {
    case 1: return ptPhotos;
    case 2: return ptBuildingEstimate;
    case 8: return ptAPSEstimate;
    case 9: return ptContentsEstimate;
    case 10: return ptALE;
    case 16: return ptScanDoc;
    case 3: isDocument = true; return ptReport;
    case 4: isDocument = true; return ptForms;
    case 6: isDocument = true; return ptValuation;
    case 7: isDocument = true; return ptDiagram;
    case 11: isDocument = true; return ptNoteBook;
    // Kind 0 and unknown kinds end here. No node with a descriptor has the type ptNone, so such a
    // kind preselects nothing.
    default: return ptNone;
    }
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &hint = QString())
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// showForm reads this once to decide whether the export button appears, so it has to be set before
// a form is created.
int BrandKind = 0;

void SetClaimPrintSourceProvider(std::function<TClaimPrintSource()> provider)
{
    sourceProvider() = std::move(provider);
}

TClaimPrintSource CurrentClaimPrintSource()
{
    if (sourceProvider())
        return sourceProvider()();
    // Without a provider just the claim folder is filled in, which is still enough for the items
    // that need no section, such as photo sheets.
    TClaimPrintSource source;
    source.ClaimFolder = GetClaimDir();
    return source;
}

// Turns free text into part of a file name. "A & B (rev. 2)" first becomes "A__AND__B__rev__2_"
// and then "A_AND_B_rev_2_": one leading underscore would be dropped, a trailing one stays.
QString CleanFileNamePart(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString s = text;
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    s.replace(QLatin1Char('&'), QLatin1String("_AND_"));
    for (QChar c : QStringLiteral("+-=*/\\()[]`\"'!:<>?|,."))
        s.replace(c, QLatin1Char('_'));
    // One pass halves a run of underscores, so two passes bring a run of up to four down to one.
    for (int pass = 0; pass < 2; ++pass)
        s.replace(QLatin1String("__"), QLatin1String("_"));
    if (s.startsWith(QLatin1Char('_')))
        s.remove(0, 1);
    return s;
}

// Gives an empty string when the user preference is off. Otherwise the parts are joined by
// underscores, and a part without data keeps its placeholder: claim "12-345" with no insured name
// starts "12_345_NoPrimIns_", followed by the time stamp.
QString PrintOutputFileName(const QDateTime &now)
{
    if (!ReadUserPrefBool(QStringLiteral("AutoCreateFN"), false))
        return QString();
    QString claimPart = QStringLiteral("NoUserClaimNumber");
    QString insuredPart = QStringLiteral("NoPrimIns");
    if (FolderTable && FolderTable->active()) {
        const QString claim = FolderTable->fieldByName(QStringLiteral("UsersClaimName"))->asString();
        if (!claim.isEmpty())
            claimPart = CleanFileNamePart(claim);
        if (!FolderTable->fieldByName(QStringLiteral("Primary Ins Last Name"))->asString().isEmpty())
            insuredPart = CleanFileNamePart(GetClaimPartyName(1, true));
    }
    return claimPart + QLatin1Char('_') + insuredPart + QLatin1Char('_') +
           now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// ---------------------------------------------------------------- the trees

TPrintTree::TPrintTree(TForm_GPrint *form, bool isDest, QWidget *parent)
    : QTreeWidget(parent), m_form(form), m_isDest(isDest)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // With this policy the tree emits customContextMenuRequested, to which buildForm connects the
    // popup menus.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

bool TPrintTree::accepts(QObject *source) const
{
    // The available list takes drops only from the print list; the print list from both.
    if (m_isDest)
        return source == m_form->TV_Dest || source == m_form->TV_Source;
    return source == m_form->TV_Dest;
}

void TPrintTree::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag from another program has a null source(), which matches neither tree and is refused.
    if (accepts(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPrintTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (accepts(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPrintTree::dropEvent(QDropEvent *event)
{
    auto *from = qobject_cast<QTreeWidget *>(event->source());
    if (!from || !accepts(from)) {
        event->ignore();
        return;
    }
    // The drag's data is not read: the dragged node is the current one of the tree it came from.
    // The target is null when the drop lands below the last row.
    QTreeWidgetItem *dragged = from->currentItem();
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // The form moves the nodes itself; the view must not.
    event->setDropAction(Qt::IgnoreAction);
    // Had the drag ended as a move, the tree it started from would delete its selected rows, and
    // with them nodes that serve as keys in m_items and m_idents.
    event->accept();
    if (m_isDest)
        m_form->TV_DestDragDrop(from, dragged, target);
    else
        m_form->TV_SourceDragDrop(from, dragged);
}

void TPrintTree::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, so the tree has finished its own selection handling before the
    // form sets the current node.
    QTreeWidget::mouseReleaseEvent(event);
    m_form->TreeMouseUp(this, itemAt(event->position().toPoint()));
}

// ---------------------------------------------------------------- the form

TForm_GPrint *TForm_GPrint::CreateForClaim(QWidget *owner)
{
    return new TForm_GPrint(owner, -1, -1, false, 0);
}

TForm_GPrint *TForm_GPrint::CreateForKind(QWidget *owner, int kind)
{
    return new TForm_GPrint(owner, kind, -1, false, 0);
}

TForm_GPrint *TForm_GPrint::CreateForDocument(QWidget *owner, int kind, qint32 recordId)
{
    return new TForm_GPrint(owner, kind, recordId, false, 0);
}

TForm_GPrint *TForm_GPrint::CreateForArea(QWidget *owner, int kind, bool singleArea, qint32 areaId)
{
    return new TForm_GPrint(owner, kind, -1, singleArea, areaId);
}

// A kind of -1 means that nothing is preselected, and a document id of -1 that no single document
// was asked for. The area values are copied into the descriptor of each available item.
TForm_GPrint::TForm_GPrint(QWidget *owner, int kind, qint32 documentId, bool singleArea, qint32 areaId)
    : QDialog(owner), Kind(kind), DocumentID(documentId), SingleArea(singleArea), AreaID(areaId)
{
    buildForm();
    // Every constructor but the plain one lets the user remove the preselected item.
    ExcludeBtn->setEnabled(kind != -1);
    // C++ does not run the destructor of an object whose constructor throws, so the trees and
    // print items are taken down here before the exception goes on.
    try {
        showForm();
    } catch (...) {
        freeAll();
        throw;
    }
}

TForm_GPrint::~TForm_GPrint()
{
    freeAll();
    if (PGTTable)
        SafeClose(PGTTable.get(), kMsgId);
}

// Undocking comes first because the docked item sits inside OptionFP while m_items owns it; it
// must leave the panel before it is destroyed.
void TForm_GPrint::freeAll()
{
    undock();
    // Clearing TV_Dest can report a change of the current node, and TV_DestChange must not dock an
    // item that is about to go.
    SuppressChange = true;
    // The trees forget their nodes before the items go.
    if (TV_Dest)
        TV_Dest->clear();
    m_items.clear();
    if (TV_Source)
        TV_Source->clear();
    m_idents.clear();
}

void TForm_GPrint::buildForm()
{
    setObjectName(QStringLiteral("Form_GPrint"));
    setWindowTitle(QStringLiteral("Global Print Screen"));
    setModal(true);
    // The form closes only through "Done".
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);

    // The lists, the options and the templates scroll in the body when the screen is
    // lower than they need (a large font, the taller options of some print items); the
    // buttons below stay in reach.
    auto *outer = new QVBoxLayout(this);
    auto *scroller = new QScrollArea(this);
    // fitToScreen finds the scroller by this name and uses the result without a null test, so both
    // places must keep the same text.
    scroller->setObjectName(QStringLiteral("BodyScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    Body = new QWidget(scroller);
    Body->setObjectName(QStringLiteral("Body"));
    scroller->setWidget(Body);
    outer->addWidget(scroller, 1);
    auto *main = new QHBoxLayout(Body);
    main->setContentsMargins(0, 0, 0, 0);

    // The two lists with their buttons.
    auto *lists = new QVBoxLayout;
    Label_Available = label(this, "Label_Available", QStringLiteral("Available Print Items"));
    TV_Source = new TPrintTree(this, false, this);
    TV_Source->setObjectName(QStringLiteral("TV_Source"));
    auto *moveButtons = new QHBoxLayout;
    IncludeBtn = button(this, "IncludeBtn", QStringLiteral(">"), QStringLiteral("Add Print Item"));
    ExcludeBtn = button(this, "ExcludeBtn", QStringLiteral("<"), QStringLiteral("Remove Print Item"));
    MoveUp = button(this, "MoveUp", QStringLiteral("Up"));
    MoveDown = button(this, "MoveDown", QStringLiteral("Down"));
    for (QPushButton *b : {IncludeBtn, ExcludeBtn, MoveUp, MoveDown})
        moveButtons->addWidget(b);
    Label_Selected = label(this, "Label_Selected", QStringLiteral("Selected Print Items"));
    TV_Dest = new TPrintTree(this, true, this);
    TV_Dest->setObjectName(QStringLiteral("TV_Dest"));
    lists->addWidget(Label_Available);
    lists->addWidget(TV_Source, 1);
    lists->addLayout(moveButtons);
    lists->addWidget(Label_Selected);
    lists->addWidget(TV_Dest, 1);
    main->addLayout(lists);

    // The options panel with its cover, the templates and the buttons.
    auto *right = new QVBoxLayout;
    Label_Options = label(this, "Label_Options", QStringLiteral("Print Options"));
    right->addWidget(Label_Options);
    OptionFP = new QWidget(this);
    OptionFP->setObjectName(QStringLiteral("OptionFP"));
    OptionFP->setMinimumSize(ScaledSize(385, 280));
    auto *dockLayout = new QVBoxLayout(OptionFP);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    // The cover is a child of OptionFP but not in its layout, so it can lie over the docked
    // options. BitBtn_PrintClick gives it the panel's full size.
    Panel_Hide = new QWidget(OptionFP);
    Panel_Hide->setObjectName(QStringLiteral("Panel_Hide"));
    auto *coverLayout = new QVBoxLayout(Panel_Hide);
    Label_Gen = label(Panel_Hide, "Label_Gen", QStringLiteral("Generating..."));
    Label_Gen->setAlignment(Qt::AlignCenter);
    coverLayout->addWidget(Label_Gen);
    Panel_Hide->setAutoFillBackground(true);
    Panel_Hide->hide();
    right->addWidget(OptionFP, 1);

    Label_Templates = label(this, "Label_Templates", QStringLiteral("Print Group Templates"));
    DBGrid_Templates = new QTableWidget(0, 1, this);
    DBGrid_Templates->setObjectName(QStringLiteral("DBGrid_Templates"));
    DBGrid_Templates->setHorizontalHeaderLabels({QStringLiteral("Description")});
    DBGrid_Templates->setColumnWidth(0, 330);
    DBGrid_Templates->setMaximumHeight(110);
    auto *templateButtons = new QHBoxLayout;
    BitBtn_New = button(this, "BitBtn_New", QStringLiteral("New"), QStringLiteral("Create and store a new print group template"));
    BitBtn_Store = button(this, "BitBtn_Store", QStringLiteral("Store"), QStringLiteral("Store and overwrite a print group template"));
    BitBtn_Recall = button(this, "BitBtn_Recall", QStringLiteral("Recall"), QStringLiteral("Recall a print group template."));
    BitBtn_Delete = button(this, "BitBtn_Delete", QStringLiteral("Delete"), QStringLiteral("Delete a print group template."));
    for (QPushButton *b : {BitBtn_New, BitBtn_Store, BitBtn_Recall, BitBtn_Delete})
        templateButtons->addWidget(b);
    connect(BitBtn_New, &QPushButton::clicked, this, &TForm_GPrint::BitBtn_NewClick);
    connect(BitBtn_Store, &QPushButton::clicked, this, &TForm_GPrint::BitBtn_StoreClick);
    connect(BitBtn_Recall, &QPushButton::clicked, this, &TForm_GPrint::BitBtn_RecallClick);
    connect(BitBtn_Delete, &QPushButton::clicked, this, &TForm_GPrint::BitBtn_DeleteClick);
    DBGrid_Templates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_Templates->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_Templates->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(DBGrid_Templates, &QTableWidget::cellDoubleClicked, this, &TForm_GPrint::BitBtn_RecallClick);
    right->addWidget(Label_Templates);
    right->addWidget(DBGrid_Templates);
    right->addLayout(templateButtons);

    auto *buttons = new QHBoxLayout;
    BitBtn_Print = button(this, "BitBtn_Print", QStringLiteral("Print"));
    Btn_Flood = button(this, "Btn_Flood", QStringLiteral("Flood Checks"));
    Btn_PrinttoFile = button(this, "Btn_PrinttoFile", QStringLiteral("Export Data"));
    BB_Help = button(this, "BB_Help", QStringLiteral("Help"));
    BB_Done = button(this, "BB_Done", QStringLiteral("Done"));
    for (QPushButton *b : {BitBtn_Print, Btn_Flood, Btn_PrinttoFile, BB_Help, BB_Done})
        buttons->addWidget(b);
    // Stays hidden unless showForm finds the brand that offers it.
    Btn_PrinttoFile->hide();
    main->addLayout(right, 1);
    outer->addLayout(buttons);

    PopupMenu_Add = new QMenu(this);
    PopupMenu_Add->setObjectName(QStringLiteral("PopupMenu_Add"));
    QAction *add = PopupMenu_Add->addAction(QStringLiteral("Add Print Item"));
    add->setObjectName(QStringLiteral("AddPrintItem1"));
    connect(add, &QAction::triggered, this, &TForm_GPrint::IncludeBtnClick);
    PopupMenu_Remove = new QMenu(this);
    PopupMenu_Remove->setObjectName(QStringLiteral("PopupMenu_Remove"));
    QAction *remove = PopupMenu_Remove->addAction(QStringLiteral("Remove Print Item"));
    remove->setObjectName(QStringLiteral("RemovePrintItem1"));
    connect(remove, &QAction::triggered, this, &TForm_GPrint::RemovePrintItemClick);
    connect(TV_Source, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu_Add->popup(TV_Source->viewport()->mapToGlobal(pos)); });
    connect(TV_Dest, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // applySingleAreaLayout switches this policy off for the print list; the test keeps the
        // removal menu from opening there.
        if (TV_Dest->contextMenuPolicy() == Qt::CustomContextMenu)
            PopupMenu_Remove->popup(TV_Dest->viewport()->mapToGlobal(pos));
    });

    connect(IncludeBtn, &QPushButton::clicked, this, &TForm_GPrint::IncludeBtnClick);
    connect(ExcludeBtn, &QPushButton::clicked, this, &TForm_GPrint::ExcludeBtnClick);
    connect(MoveUp, &QPushButton::clicked, this, &TForm_GPrint::MoveUpClick);
    connect(MoveDown, &QPushButton::clicked, this, &TForm_GPrint::MoveDownClick);
    connect(BitBtn_Print, &QPushButton::clicked, this, &TForm_GPrint::BitBtn_PrintClick);
    connect(BB_Help, &QPushButton::clicked, this, &TForm_GPrint::BB_HelpClick);
    connect(BB_Done, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_PrinttoFile, &QPushButton::clicked, this, &TForm_GPrint::ExportDataClick);
    connect(Btn_Flood, &QPushButton::clicked, this, &TForm_GPrint::FloodChecksClick);
    // This one connection drives the docking: whatever changes the current print node ends in
    // TV_DestChange, unless SuppressChange is set.
    connect(TV_Dest, &QTreeWidget::currentItemChanged, this, &TForm_GPrint::TV_DestChange);

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->setObjectName(QStringLiteral("ReportSystem1"));
    ReportSystem1->TitleSetup = QStringLiteral("Report Setup");
    ReportSystem1->TitleStatus = QStringLiteral("Report Status");
    ReportSystem1->TitlePreview = QStringLiteral("Report Preview");
    ReportSystem1->StatusFormat = QStringLiteral("Generating page %p");
    ReportSystem1->PrinterStatusFormat = QStringLiteral("Printing page %p");
    ReportSystem1->JobTitle = QStringLiteral("ReportPrinter Report");
    ReportSystem1->BLOBDataField = QStringLiteral("MTFile");
    ReportSystem1->JobDataField = QStringLiteral("MTName");
}

// The order matters: scanSections sets the ids and flags that buildAvailableList reads, and that
// call also fills the print list with the preselected item. The first node is selected last, once
// the list stands, so that its options get docked.
void TForm_GPrint::showForm()
{
    SuppressChange = false;
    if (BrandKind == kBrandQuenley)
        Btn_PrinttoFile->show();
    const TClaimPrintSource source = CurrentClaimPrintSource();
    scanSections(source);
    buildAvailableList(source);
    TV_Source->scrollToTop();
    if (SingleArea)
        applySingleAreaLayout();

    Btn_Flood->hide();
    FloodAllowed = false;
    // Flood checks need an open estimate that is neither a contents nor an APS one, and an open
    // folder with a flood policy. In single-area mode FloodAllowed can be true while the button
    // stays hidden.
    if (EstimateTable && EstimateTable->active() && IsNotContentsEstimate() && !IsAPSEstimate())
        FloodAllowed = FolderTable && FolderTable->active() && IsFloodPolicy();
    if (FloodAllowed && !SingleArea)
        Btn_Flood->show();
    openTemplates();
    selectFirstDest();
    // applySingleAreaLayout has already given its window a size of its own.
    if (!SingleArea)
        fitToScreen();
}

// The window as large as its body asks, within the screen it opens on: a body higher than
// the screen scrolls, the buttons stay.
void TForm_GPrint::fitToScreen()
{
    auto *scroller = findChild<QScrollArea *>(QStringLiteral("BodyScroller"));
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
    // The window's own frame and title are not known before it shows: room for both.
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 4;
    const QScreen *desktop = screen();
    // No sideways scroll bar where the screen is wide enough for the body; on a narrower
    // screen what the window would be over comes off the body's minimum, so the body
    // scrolls sideways too, never the buttons.
    const int widest = Body->minimumSizeHint().width() + bar;
    scroller->setMinimumWidth(widest);
    if (desktop) {
        // How far the window's least width, which counts the minimum just set, exceeds the screen.
        // With 1024 available and a frame of 8 there are 1008 to use; a window that needs 1100 is
        // 92 over, and a scroller minimum of 1000 drops to 908.
        const int over = minimumSizeHint().width() - (desktop->availableGeometry().width() - 2 * frame);
        if (over > 0)
            scroller->setMinimumWidth(std::max(0, widest - over));
    }
    const QSize body = Body->sizeHint().expandedTo(Body->minimumSizeHint());
    // What the window needs around the scroller: the button row, margins and spacing. Added to the
    // body's own size it gives the size at which nothing scrolls.
    const QSize chrome = sizeHint() - scroller->sizeHint();
    QSize want(body.width() + bar + chrome.width(), body.height() + chrome.height());
    if (desktop)
        want = want.boundedTo(desktop->availableGeometry().size() - QSize(2 * frame, 2 * title));
    // The minimum has the last word, so on a very small screen the window may be larger than the
    // bounded size.
    resize(want.expandedTo(minimumSizeHint()));
}

void TForm_GPrint::scanSections(const TClaimPrintSource &source)
{
    // Sections of other kinds, or without documents, are passed over. For the estimate kinds the
    // first id is kept, and a later section of the same kind replaces it; for the others a flag is
    // enough, since addDocumentGroup reads the documents from their table.
    for (const TClaimPrintSection &section : source.Sections) {
        if (!isPresenceKind(section.Kind) || section.DocumentIds.empty())
            continue;
        const qint32 first = section.DocumentIds.front();
        switch (section.Kind) {
        case 2: BuildingEstimateID = first; break;
        case 8: APSEstimateID = first; break;
        case 9: ContentsEstimateID = first; break;
        case 10: ALEEstimateID = first; break;
        case 3: HasReports = true; break;
        case 4: HasForms = true; break;
        case 6: HasValuations = true; break;
        case 7: HasDiagrams = true; break;
        case 11: HasNoteBooks = true; break;
        case 16: HasScanDocs = true; break;
        default: break;
        }
    }
}

QTreeWidgetItem *TForm_GPrint::addAvailable(QTreeWidgetItem *group, const QString &caption, int type,
                                            qint32 recordId, int kind, bool isDocument)
{
    QTreeWidgetItem *node = group ? new QTreeWidgetItem(group, {caption}) : new QTreeWidgetItem(TV_Source, {caption});
    if (type == ptNone)
        return node; // a group carries no descriptor
    // IdentOf finds the descriptor by node, and addToPrintList tells an item from a group by
    // whether there is one.
    m_idents[node] = TSourceIdent{type, recordId, SingleArea, AreaID};
    // The item the constructor asked for goes into the print list at once.
    bool kindNamesDocument = false;
    // A document must also match the requested id: with kind 3 and id 57 just the report with
    // record 57 is taken. Kind 3 with id -1 takes no report, because addDocumentGroup lists no
    // negative ids.
    if (Kind != -1 && typeOfKind(Kind, kindNamesDocument) == type && kind == Kind &&
        (!isDocument || recordId == DocumentID))
        addOneToPrintList(node, nullptr);
    return node;
}

void TForm_GPrint::addDocumentGroup(const QString &claimFolder, const QString &caption, const char *tableName,
                                    int type, int kind)
{
    // The group gets type ptNone and so no descriptor; its children carry the real type. The same
    // `kind` goes to each child, where it is compared with the kind the form was opened for.
    QTreeWidgetItem *group = addAvailable(nullptr, caption, ptNone, -1, kind, false);
    orv::db::Table table(claimFolder, QLatin1String(tableName));
    AbortIfFailed(SafeOpen(&table, kMsgId));
    for (table.first(); !table.eof(); table.next()) {
        const qint32 id = table.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        if (id >= 0)
            addAvailable(group, table.fieldByName(QStringLiteral("Description"))->asString(), type, id, kind, true);
    }
    AbortIfFailed(SafeClose(&table, kMsgId));
    group->setExpanded(true);
}

// The order of these calls is the order of the rows on screen. Items passed with kind 0 cannot be
// preselected, as typeOfKind has no case for 0.
void TForm_GPrint::buildAvailableList(const TClaimPrintSource &source)
{
    const bool contractor = IsContractorEdition();
    if (!contractor)
        addAvailable(nullptr, QStringLiteral("Statement Of Loss"), ptStatementOfLoss, -1, 0, false);
    // An id of -1 means that scanSections met no such estimate in the claim.
    if (BuildingEstimateID != -1)
        addAvailable(nullptr, QStringLiteral("Building Estimate"), ptBuildingEstimate, BuildingEstimateID, 2, false);
    if (ContentsEstimateID != -1)
        addAvailable(nullptr, QStringLiteral("Contents Estimate"), ptContentsEstimate, ContentsEstimateID, 9, false);
    if (APSEstimateID != -1)
        addAvailable(nullptr, QStringLiteral("APS Estimate"), ptAPSEstimate, APSEstimateID, 8, false);
    if (ALEEstimateID != -1)
        addAvailable(nullptr, QStringLiteral("ALE Estimates"), ptALE, ALEEstimateID, 10, false);
    if (HasValuations)
        addDocumentGroup(source.ClaimFolder, QStringLiteral("KV Valuations"), "Value.DB", ptValuation, 6);
    if (HasReports)
        addDocumentGroup(source.ClaimFolder, QStringLiteral("Reports"), "Report.DB", ptReport, 3);
    if (HasForms)
        addDocumentGroup(source.ClaimFolder, QStringLiteral("Forms"), "Form.DB", ptForms, 4);
    if (HasDiagrams)
        addDocumentGroup(source.ClaimFolder, QStringLiteral("Diagrams"), "Diags.DB", ptDiagram, 7);
    if (!source.ClaimFolder.isEmpty() && orv::db::tableExists(source.ClaimFolder, QStringLiteral("Image.db")))
        addAvailable(nullptr, QStringLiteral("Photo Sheets"), ptPhotos, -1, 1, false);
    if (HasScanDocs)
        addAvailable(nullptr, QStringLiteral("Scanned Document"), ptScanDoc, -1, 16, false);
    if (HasNoteBooks)
        addDocumentGroup(source.ClaimFolder, QStringLiteral("NoteBooks"), "Books.DB", ptNoteBook, 11);
    if (!contractor)
        addAvailable(nullptr, QStringLiteral("Loss Control Sheet"), ptLossControl, -1, 0, false);
    addAvailable(nullptr, QStringLiteral("Activity Log Summary"), ptActivityLog, -1, 0, false);
    addAvailable(nullptr, QStringLiteral("Invoice"), ptInvoice, -1, 0, false);
}

void TForm_GPrint::applySingleAreaLayout()
{
    const bool contents = EstimateTable && EstimateTable->active() && !IsNotContentsEstimate();
    setWindowTitle(QStringLiteral("Estimate Single Area Printer"));
    // The trees are hidden, not removed: TV_Dest still holds the preselected item, from which
    // docking and printing work as usual.
    for (QWidget *w : std::initializer_list<QWidget *>{TV_Source, TV_Dest, Btn_PrinttoFile, BitBtn_New, BitBtn_Store,
                                                       BitBtn_Recall, BitBtn_Delete, DBGrid_Templates, Label_Available,
                                                       Label_Selected, Label_Templates, MoveUp, MoveDown, IncludeBtn,
                                                       ExcludeBtn})
        w->hide();
    TV_Dest->setContextMenuPolicy(Qt::NoContextMenu);
    OptionFP->setMinimumSize(ScaledSize(385, contents ? 286 : 280));
    // The width of the hidden lists is taken off unless the window is too narrow to give it up. A
    // contents estimate gets a little more height, here and in the options panel.
    resize(width() > ScaleX(340) ? width() - ScaleX(340) : width(), ScaleY(contents ? 378 : 370));
}

// ---------------------------------------------------------------- the print list

std::vector<TForm_ORVPrint *> TForm_GPrint::PrintList() const
{
    // Printing follows the rows of the tree, not the order of m_items, so moving a node is all it
    // takes to change the print order. The pointers stay owned by m_items and end with their
    // nodes.
    std::vector<TForm_ORVPrint *> list;
    for (int i = 0; i < TV_Dest->topLevelItemCount(); ++i)
        if (TForm_ORVPrint *item = ItemOf(TV_Dest->topLevelItem(i)))
            list.push_back(item);
    return list;
}

TForm_ORVPrint *TForm_GPrint::ItemOf(QTreeWidgetItem *node) const
{
    auto it = m_items.find(node);
    return it == m_items.end() ? nullptr : it->second.get();
}

const TSourceIdent *TForm_GPrint::IdentOf(QTreeWidgetItem *node) const
{
    auto it = m_idents.find(node);
    return it == m_idents.end() ? nullptr : &it->second;
}

// The available node stays where it is and duplicates are not checked, so adding it twice gives
// two print items with separate options. A group node has no descriptor and yields null.
QTreeWidgetItem *TForm_GPrint::addOneToPrintList(QTreeWidgetItem *availableNode, QTreeWidgetItem *before)
{
    const TSourceIdent *ident = IdentOf(availableNode);
    return ident ? appendPrintItem(*ident, availableNode->text(0), before) : nullptr;
}

QTreeWidgetItem *TForm_GPrint::appendPrintItem(const TSourceIdent &ident, const QString &label,
                                               QTreeWidgetItem *before)
{
    // When no item can be built nothing is added, so a node in TV_Dest gets there with its item.
    // BitBtn_PrintClick counts on this when it uses a print index as a row index.
    std::unique_ptr<TForm_ORVPrint> item = CreatePrintItem(&ident);
    if (!item)
        return nullptr;
    item->hide();
    auto *node = new QTreeWidgetItem({label});
    const int at = before ? TV_Dest->indexOfTopLevelItem(before) : -1;
    // Stored before the node enters the tree, so that a change event raised by the insertion
    // already finds the item.
    m_items[node] = std::move(item);
    // Without `before`, or when it is not a row of the print list, the node goes to the end.
    if (at >= 0)
        TV_Dest->insertTopLevelItem(at, node);
    else
        TV_Dest->addTopLevelItem(node);
    return node;
}

QTreeWidgetItem *TForm_GPrint::addToPrintList(QTreeWidgetItem *availableNode, QTreeWidgetItem *before)
{
    QTreeWidgetItem *last = nullptr;
    if (IdentOf(availableNode)) {
        last = addOneToPrintList(availableNode, before);
    } else {
        // The children go in one after another before the same node, which keeps their order: A
        // and B dropped on X give A, X and then A, B, X. The last one added becomes the selected
        // one.
        for (int i = 0; i < availableNode->childCount(); ++i)
            if (QTreeWidgetItem *added = addOneToPrintList(availableNode->child(i), before))
                last = added;
    }
    if (last) {
        selectDest(last);
        ExcludeBtn->setEnabled(true);
    }
    return last;
}

// Whatever item is docked gets undocked, not just the one removed, so the caller has to select a
// node afterwards. SuppressChange ends up false, so this must not be called inside another
// suppressed stretch.
void TForm_GPrint::removeFromPrintList(QTreeWidgetItem *node)
{
    SuppressChange = true;
    undock();
    auto it = m_items.find(node);
    std::unique_ptr<TForm_ORVPrint> item;
    if (it != m_items.end()) {
        item = std::move(it->second);
        m_items.erase(it);
    }
    // Deleting the node takes it out of the tree, which then picks another current node; the
    // change is suppressed and left to the caller. The item itself goes last.
    delete node;
    item.reset();
    SuppressChange = false;
}

void TForm_GPrint::updateExclude()
{
    // This just switches the button off; addToPrintList switches it on again.
    if (TV_Dest->topLevelItemCount() == 0)
        ExcludeBtn->setEnabled(false);
}

void TForm_GPrint::IncludeBtnClick()
{
    QTreeWidgetItem *node = TV_Source->currentItem();
    if (!node)
        return;
    addToPrintList(node, nullptr);
    // The selection moves on: to the next sibling, or after a group's last child to the
    // group's next sibling.
    QTreeWidgetItem *parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : TV_Source->indexOfTopLevelItem(node);
    // Both lookups give null past the end, so after the last row of the tree the selection stays
    // put.
    QTreeWidgetItem *next = parent ? parent->child(index + 1) : TV_Source->topLevelItem(index + 1);
    if (!next && parent)
        next = TV_Source->topLevelItem(TV_Source->indexOfTopLevelItem(parent) + 1);
    if (next)
        TV_Source->setCurrentItem(next);
}

void TForm_GPrint::ExcludeBtnClick()
{
    QTreeWidgetItem *node = TV_Dest->currentItem();
    if (!node)
        return;
    const int index = TV_Dest->indexOfTopLevelItem(node);
    removeFromPrintList(node);
    // The node above becomes current, or the new first one if the top was removed: taking out
    // index 2 selects 1, taking out 0 selects the new 0. On an empty list the lookup is null and
    // selectDest does nothing.
    QTreeWidgetItem *select = index > 0 ? TV_Dest->topLevelItem(index - 1) : TV_Dest->topLevelItem(0);
    selectDest(select);
    updateExclude();
}

void TForm_GPrint::RemovePrintItemClick()
{
    QTreeWidgetItem *node = TV_Dest->currentItem();
    if (!node)
        return;
    // The question is asked here and not in ExcludeBtnClick, so it covers the menu and a drop on
    // the available list, while the button removes at once.
    if (orv::Messages().messageDlg(QStringLiteral("Remove ") + node->text(0) + QStringLiteral(" from Print List"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    removeFromPrintList(node);
    selectFirstDest();
    updateExclude();
}

void TForm_GPrint::MoveUpClick()
{
    QTreeWidgetItem *node = TV_Dest->currentItem();
    const int index = node ? TV_Dest->indexOfTopLevelItem(node) : -1;
    if (index <= 0)
        return;
    // Taking the node out makes another one current for a moment. With the change suppressed the
    // options on show stay docked, which is right because the same node becomes current again.
    SuppressChange = true;
    TV_Dest->takeTopLevelItem(index);
    TV_Dest->insertTopLevelItem(index - 1, node);
    TV_Dest->setCurrentItem(node);
    SuppressChange = false;
}

void TForm_GPrint::MoveDownClick()
{
    QTreeWidgetItem *node = TV_Dest->currentItem();
    const int index = node ? TV_Dest->indexOfTopLevelItem(node) : -1;
    if (index < 0 || index + 1 >= TV_Dest->topLevelItemCount())
        return;
    SuppressChange = true;
    // The neighbour below is lifted over the node instead of moving the node itself: from A, B, C
    // with A current, B is taken and put back at 0, giving B, A, C.
    QTreeWidgetItem *next = TV_Dest->takeTopLevelItem(index + 1);
    TV_Dest->insertTopLevelItem(index, next);
    TV_Dest->setCurrentItem(node);
    SuppressChange = false;
}

void TForm_GPrint::TV_DestDragDrop(QTreeWidget *from, QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    if (!dragged)
        return;
    // From the available list the new items go before the target, or to the end when the drop hit
    // no node.
    if (from == TV_Source) {
        addToPrintList(dragged, target);
        return;
    }
    if (from != TV_Dest || !target || target == dragged)
        return;
    // A print-list node dropped on another moves before it.
    SuppressChange = true;
    TV_Dest->takeTopLevelItem(TV_Dest->indexOfTopLevelItem(dragged));
    // The target's index is read after the dragged node is out, because the removal may have
    // shifted it: A dropped on C in A, B, C leaves B, C, where C is at 1, and gives B, A, C.
    TV_Dest->insertTopLevelItem(TV_Dest->indexOfTopLevelItem(target), dragged);
    TV_Dest->setCurrentItem(dragged);
    SuppressChange = false;
}

void TForm_GPrint::TV_SourceDragDrop(QTreeWidget *from, QTreeWidgetItem *dragged)
{
    if (from != TV_Dest || !dragged)
        return;
    // RemovePrintItemClick works on the current node, so the dragged one must be made current
    // first. The user can still refuse the removal there.
    TV_Dest->setCurrentItem(dragged);
    RemovePrintItemClick();
}

void TForm_GPrint::TreeMouseUp(QTreeWidget *tree, QTreeWidgetItem *node)
{
    // A click in either tree takes the cover off the options.
    Panel_Hide->hide();
    if (node)
        tree->setCurrentItem(node);
}

// ---------------------------------------------------------------- docking

void TForm_GPrint::undock()
{
    // With nothing docked this returns at once, so callers need no check of their own.
    if (!m_docked)
        return;
    OptionFP->layout()->removeWidget(m_docked);
    m_docked->hide();
    // The parent link serves the panel's layout only; m_items remains the owner.
    m_docked->setParent(nullptr);
    m_docked = nullptr;
}

// Overwrites m_docked without looking at it, so undock has to run first, as TV_DestChange does.
void TForm_GPrint::dock(TForm_ORVPrint *item)
{
    if (!item)
        return;
    item->setParent(OptionFP);
    // The item becomes an embedded widget instead of a window of its own. Changing parent or
    // window flags hides a widget in Qt, so show() must come after both.
    item->setWindowFlags(Qt::Widget);
    OptionFP->layout()->addWidget(item);
    item->show();
    // The panel's designed minimum would cap what the options need: it takes the larger.
    OptionFP->setMinimumSize(OptionFP->minimumSize().expandedTo(OptionFP->layout()->totalMinimumSize()));
    m_docked = item;
    // A newly shown item would otherwise lie over the cover while the print run switches from item
    // to item.
    Panel_Hide->raise();
}

void TForm_GPrint::selectDest(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // Setting the node that is already current emits no signal. That happens after a removal, when
    // the tree has chosen a new current node while changes were suppressed, so the docking is
    // started by hand.
    if (TV_Dest->currentItem() == node)
        TV_DestChange();
    else
        TV_Dest->setCurrentItem(node);
}

void TForm_GPrint::selectFirstDest()
{
    selectDest(TV_Dest->topLevelItem(0));
}

void TForm_GPrint::TV_DestChange()
{
    if (SuppressChange)
        return;
    QTreeWidgetItem *node = TV_Dest->currentItem();
    undock();
    TForm_ORVPrint *item = node ? ItemOf(node) : nullptr;
    // The text appears on the cover during a print run, so it names the item being generated. With
    // no current node the caption falls back to the general one and dock(nullptr) leaves the panel
    // empty.
    Label_Gen->setText(item ? QStringLiteral("Generating ") + node->text(0) : QStringLiteral("Generating..."));
    dock(item);
}

// ---------------------------------------------------------------- printing

void TForm_GPrint::BitBtn_PrintClick()
{
    ExportRun = false;
    const std::vector<TForm_ORVPrint *> items = PrintList();
    if (items.empty()) {
        orv::Messages().messageDlg(QStringLiteral("Nothing to print"), orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    // The cover is in no layout, so it gets the panel's present size before each run.
    Panel_Hide->setGeometry(OptionFP->rect());
    Panel_Hide->show();
    Panel_Hide->raise();
    try {
        // Written on each run, even when PrintOutputFileName returns an empty string, so a name
        // left by an earlier run does not linger. It stands inside the try, so a failed write also
        // takes the cover down.
        orv::IniFile(PrtDefltsIniPath())
            .writeString(CurrentUserName, QStringLiteral("PrintDefault_OutFileName"),
                         PrintOutputFileName(QDateTime::currentDateTime()));
        RunPrintList(items, ReportSystem1->Report,
                     [this] { ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID); },
                     [this](TPrintListRun &run) {
                         // Points at an object that RunPrintList passes by reference, so it is
                         // cleared on both ways out.
                         m_run = &run;
                         // As the run moves on, the matching node is selected, which docks that
                         // item's options and updates the cover's caption.
                         run.onItemChanged = [this](int index) { selectDest(TV_Dest->topLevelItem(index)); };
                     });
    } catch (...) {
        // A failed run leaves the form usable; the failure goes on to the application's
        // handler, which shows it unless it is the silent abort.
        m_run = nullptr;
        Panel_Hide->hide();
        selectFirstDest();
        throw;
    }
    m_run = nullptr;
    Panel_Hide->hide();
    selectFirstDest();
}

void TForm_GPrint::BB_HelpClick()
{
    // The topic is looked up by fixed text, not by the window title, which applySingleAreaLayout
    // changes, so both forms of the dialog open the same topic.
    ShowHelpTopic(GetHelpTopic(QStringLiteral("Global Print Screen")));
}
