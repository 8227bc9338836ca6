// The claim view: opening and leaving a claim, its enclosure tree (sections, documents,
// estimate pages, drawing, pop-up menu), the deferred click that opens the chosen node,
// and the document panel that docks one document form at a time.
#include "app/main/MainForm.h"
#include "app/main/ToolPictures.h"

#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "appcore/EstimateSupplements.h"
#include "appcore/NewDocumentRecords.h"
#include "claims/ClaimHistory.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/OutlineRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "pricing/Gchangep.h"
#include "scope/AreaOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <set>

namespace {

constexpr int kMsgId = 999;
// A node block holds one qint32, written by AddIdNode and read back by NodeId with memcpy, so this
// size and both copies have to change together.
constexpr std::size_t kNodeBlockSize = 4;
// Returned by the delegate's sizeHint whatever the content. A 16 pixel picture drawn 2 pixels
// below the row's top leaves 2 pixels under it.
constexpr int kRowHeight = 20;
constexpr int kIndentStep = 10;
// The size limit of a document that does not fill the work area. SizeDocumentPanel scales it, then
// widens it if the docked form needs more.
constexpr int kBoundedWidth = 560;
constexpr int kBoundedHeight = 424;
// Put in front of a node's caption when the document is locked or an earlier version. It is not
// drawn: the delegate strips it and uses it to pick picture 19 over 18.
const QChar kLockMark(1);

// These are page indexes of Vpager, so the numbers have to follow the order of its pages.
enum WorkPage { kGridPage = 0, kDocumentPage = 1, kWallPage = 2 };

// The document sections of the tree, in tree order.
struct ClaimSection {
    // The one number that ties a section together: the "Tag" of its table and of its tool button,
    // its index in treeImages() and, for the four estimate sections, the EstimateType of the rows
    // listed under it.
    int kind;
    // The four estimate sections name the same table, so FillSection has to tell their rows apart
    // by EstimateType.
    const char *table;
    const char *caption;
    const char *button;  // its new-document tool button
    const char *form;    // the class of its document form
    // True gives the docked form the whole work area, false the bounded size worked out in
    // SizeDocumentPanel.
    bool fillsPanel;
};
// BuildClaimTree walks this array from first to last, so its order is the order on screen. A kind
// is not a position here: kind 6 is the fifth entry. Look entries up with sectionOfKind.
constexpr ClaimSection kClaimSections[] = {
    {2, "estimate.db", "BUILDING ESTIMATE", "SBEstimate", "TECoverForm", false},
    {8, "estimate.db", "A. P. S. ESTIMATE", "SBAPS", "TECoverForm", false},
    {9, "estimate.db", "CONTENTS ESTIMATE", "SBUPP", "TECoverForm", false},
    {10, "estimate.db", "A. L. E. ESTIMATE", "SBale", "TForm_ALE", false},
    {6, "value.db", "SQFT VALUATIONS", "SBValuation", "TWizardControllerForm", true},
    {3, "report.db", "REPORTS", "SBReport", "TReportForm02", true},
    {4, "form.db", "FORMS", "SBForm", "TFormForm01", true},
    {7, "diags.db", "DIAGRAMS", "SBDiagram", "TForm_Diag32", true},
    {1, "image.db", "DIGITAL PHOTOS", "SBPhoto", "TImager", true},
    {16, "scndoc.db", "SCANNED DOCUMENTS", "SBDoc", "TScanDoc", true},
    {17, "ATTACHDOC.DB", "ATTACHED DOCUMENTS", "SBAttach", "TAttachFiles", true},
    {11, "books.db", "NOTEBOOKS", "SBNotes", "TNotepad", true},
};

// Returns nullptr for a number no section has, such as the 0 that sectionKind gives for a node
// without a table.
const ClaimSection *sectionOfKind(int kind)
{
    for (const ClaimSection &s : kClaimSections)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

// The claim-data pages, with the form each docks.
struct ClaimDataPage {
    // Negative, so that one node id can stand for either a page or a document: FillSection lists
    // documents with ids above zero, and the deferred click sends ids below zero to
    // OpenClaimDataNode.
    int id;
    const char *caption;
    const char *form;
};
constexpr ClaimDataPage kClaimDataPages[] = {
    {-1, "Loss Information", "TForm_LossInf"}, {-2, "Activity Log/Diary", "TForm_ToDO"},
    {-3, "Invoice/Billing", "TForm_MTInv"},    {-4, "Messages", "TfrmMessages"},
    {-5, "Claim History", "TForm_History"},
};

bool isContractor()
{
    return CurrentEdition() == Edition::Contractor;
}

// The claim-data pages this edition's tree shows: the contractor's file data has the
// first three.
int claimDataPageCount()
{
    // The contractor's count cuts the array after its third entry, so reordering kClaimDataPages
    // changes which pages that edition shows.
    return isContractor() ? 3 : int(std::size(kClaimDataPages));
}

// The form a claim-data page docks: the contractor's file information has its own.
QString claimDataForm(const ClaimDataPage &page)
{
    if (page.id == -1 && isContractor())
        return QStringLiteral("TLegalWizForm");
    return QLatin1String(page.form);
}

// The forms of an estimate's scope and total pages.
constexpr const char *kScopePageForm = "TPFScope";
constexpr const char *kTotalPageForm = "TPFTotalPage";

// The kinds kept in estimate.db. They are opened through the shared EstimateTable, and kinds 2, 8
// and 9 also get page nodes under an unlocked estimate.
bool isEstimateKind(int kind)
{
    return kind == 2 || kind == 8 || kind == 9 || kind == 10;
}

// Reads the kind from the table attached to the section node. "CLAIM DATA" has no table and gives
// 0, which matches no section.
int sectionKind(const QTreeWidgetItem *section)
{
    const QObject *table = TMainForm::NodeTable(section);
    return table ? table->property("Tag").toInt() : 0;
}

QString withoutLockMark(const QString &caption)
{
    return caption.startsWith(kLockMark) ? caption.mid(1) : caption;
}

// A plain child widget does not fill its own background, so without autoFillBackground the palette
// colour would not show.
void paint(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
}

// Opens a shared table of the estimating environment on the claim folder's table.
void pointSharedTable(orv::db::Table *table, const QString &folder, const QString &tableName)
{
    // The table is closed before its folder and name change, and a failure at either end aborts
    // the caller. Reopening loses the old row, so callers that need a certain record look it up
    // with findKey afterwards.
    AbortIfFailed(SafeClose(table, kMsgId));
    table->setDatabaseName(folder);
    table->setTableName(tableName);
    AbortIfFailed(SafeOpen(table, kMsgId));
}

// The pictures of the tree: 0 "CLAIM DATA", a section by its kind, 18 a document and 19 a
// locked document.
const QList<QPixmap> &treeImages()
{
    // Built once, on the first call, and shared from then on. QPixmap needs a running GUI
    // application, so this must not be called during static initialisation.
    static const QList<QPixmap> images = [] {
        QList<QPixmap> list;
        for (int i = 0; i < 20; ++i) {
            QPixmap picture(16, 16);
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            // A picture supplied for the index wins. Otherwise 18 and 19 are drawn by hand below,
            // and any other index stays transparent.
            if (const QPixmap kind = DocumentKindPicture(i); !kind.isNull()) {
                p.drawPixmap(0, 0, kind);
            } else if (i >= 18) {
                p.setPen(Qt::darkGray);
                p.setBrush(Qt::white);
                p.drawRect(3, 1, 10, 13);
                // Draws three text lines, at y = 4, 7 and 10, inside the sheet.
                for (int y = 4; y < 12; y += 3)
                    p.drawLine(5, y, 11, y);
                if (i == 19) {
                    p.setPen(QPen(Qt::darkRed, 1.5));
                    p.setBrush(Qt::red);
                    p.drawRect(8, 9, 6, 5);
                    p.setBrush(Qt::NoBrush);
                    // drawArc counts in sixteenths of a degree, so 180 * 16 is a half circle: the
                    // shackle above the lock body drawn at (8, 9).
                    p.drawArc(9, 5, 4, 7, 0, 180 * 16);
                }
            }
            list << picture;
        }
        return list;
    }();
    return images;
}

// The item of a model index of the tree (QTreeWidget keeps its own lookup protected).
QTreeWidgetItem *itemOf(const QTreeWidget *tree, const QModelIndex &index)
{
    // Climbs to the top level by recursion, then comes back down by row number. An estimate page
    // at level 4 takes three nested calls before its own row is looked up. An invalid index gives
    // nullptr.
    if (!index.isValid())
        return nullptr;
    if (!index.parent().isValid())
        return tree->topLevelItem(index.row());
    QTreeWidgetItem *parent = itemOf(tree, index.parent());
    return parent ? parent->child(index.row()) : nullptr;
}

// Draws the rows of the claim tree as the program always has: the claim node in black
// (open) or red (closed), the others with their picture, caption and connector lines.
class ClaimTreeDelegate : public QStyledItemDelegate {
public:
    explicit ClaimTreeDelegate(QTreeWidget *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width still comes from the base class; the height is fixed, which
        // setUniformRowHeights in SetupClaimView relies on.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QTreeWidgetItem *item = itemOf(m_tree, index);
        if (!item)
            return;
        // The row is taken from the left edge across the whole viewport instead of from
        // option.rect, because the indent is worked out below and the background has to cover the
        // full width.
        const QRect row(0, option.rect.top(), m_tree->viewport()->width(), option.rect.height());
        painter->save();
        painter->setFont(m_tree->font());
        // Level 1 is the claim, 2 a section or "CLAIM DATA", 3 a document or claim-data page, and
        // 4 a page of an estimate.
        const int level = OutlineLevel(item);
        const QString caption = withoutLockMark(item->text(0));
        if (level == 1) {
            // Read from the current folder row on each paint, so the colour follows the table
            // without rebuilding the tree. Without a usable row the status counts as 0, which
            // paints black.
            const int status = FolderTable && FolderTable->active() && !FolderTable->isEmpty()
                                   ? FolderTable->fieldByName(QStringLiteral("ClaimStatus"))->asInteger()
                                   : 0;
            // Status 1 and 3 are the closed states, "CLOSED" and "RE-CLOSED" in the list
            // BuildClaimTree uses for the caption.
            painter->fillRect(row, status == 1 || status == 3 ? Qt::red : Qt::black);
            QFont bold = m_tree->font();
            bold.setBold(true);
            painter->setFont(bold);
            painter->setPen(Qt::white);
            painter->drawText(row.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, caption);
            // This branch returns early, so it needs its own restore to match the save above.
            painter->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        QColor background = Qt::white, text = Qt::black;
        if (selected && m_tree->hasFocus()) {
            background = QColor(0, 0, 128);
            text = Qt::white;
        } else if (selected) {
            background = QColor(192, 192, 192);
        }
        painter->fillRect(row, background);
        // A section at level 2 starts 10 pixels in. While it is collapsed and has children it
        // moves one step further, to 20.
        int indent = (level - 1) * kIndentStep;
        if (item->childCount() > 0 && !item->isExpanded())
            indent += kIndentStep;
        int image = -1;
        // This node is recognised by its exact caption, so the text here has to stay the same as
        // the text BuildClaimTree gives it.
        if (item->text(0) == QLatin1String("CLAIM DATA") || item->text(0) == QLatin1String("FILE DATA")) {
            image = 0;
        } else if (level == 2) {
            image = sectionKind(item);
        } else if (level == 3) {
            // Documents of these kinds get a sheet picture, with a lock when the caption carries
            // the lock mark. Rows under the other sections, and the claim-data pages, keep image
            // -1 and are drawn without a picture.
            const int kind = sectionKind(item->parent());
            if (kind == 2 || kind == 3 || kind == 4 || kind == 8 || kind == 9)
                image = item->text(0).startsWith(kLockMark) ? 19 : 18;
        }
        const QList<QPixmap> &images = treeImages();
        if (image >= 0 && image < images.size()) {
            painter->drawPixmap(row.left() + indent, row.top() + 2, images.at(image));
            // Moves the caption past the picture. An expanded estimate at level 3 has its picture
            // at 20 and its text at 20 + 16 + 3 = 39.
            indent += images.at(image).width() + 3;
        }
        painter->setPen(text);
        // A long caption is cut at the row's edge. Clipping goes off again before the connector
        // lines are drawn.
        painter->setClipRect(row);
        painter->drawText(row.adjusted(indent, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, caption);
        painter->setClipping(false);
        DrawOutlineTreeLines(painter, m_tree, row, OutlineIndex(m_tree, item), true, kIndentStep);
        painter->restore();
    }

private:
    QTreeWidget *m_tree;
};

// Forwards the tree's mouse presses and key presses, and the work area's resizes.
class ClaimViewWatcher : public QObject {
public:
    explicit ClaimViewWatcher(TMainForm *form) : QObject(form), m_form(form)
    {
        // In a Qt scroll area mouse presses arrive at the viewport and key presses at the widget
        // itself, so the tree needs the filter on both.
        form->ODetails->viewport()->installEventFilter(this);
        form->ODetails->installEventFilter(this);
        form->PFolders->installEventFilter(this);
        form->pnClaim->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_form->ODetails->viewport() && event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A filter sees the press before the tree does, so DetailsOpenedByMouse is already set
            // when the press changes the current node.
            m_form->ODetailsMouseDown(mouse->button(), mouse->position().toPoint());
        } else if (watched == m_form->ODetails && event->type() == QEvent::KeyPress) {
            m_form->ODetailsKeyDown();
        } else if (watched == m_form->PFolders && event->type() == QEvent::Resize) {
            m_form->PFoldersResize();
        } else if (watched == m_form->pnClaim && event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_form->pnClaimClick();
        }
        // Nothing is swallowed: the watched widgets still handle the events themselves.
        return false;
    }

private:
    TMainForm *m_form;
};

} // namespace

// ---------------------------------------------------------------- set-up

void TMainForm::SetupClaimView()
{
    // The delegate paints the indent and the connector lines itself; Qt's own indentation and
    // decoration would come on top of them.
    ODetails->setIndentation(0);
    ODetails->setRootIsDecorated(false);
    ODetails->setUniformRowHeights(true);
    ODetails->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ODetails->setItemDelegate(new ClaimTreeDelegate(ODetails));
    // The pop-up menu is put up by ODetailsMouseDown on the right button press, not by a context
    // menu event.
    ODetails->setContextMenuPolicy(Qt::NoContextMenu);
    // The deferred click already expands and collapses nodes. Qt's own double-click toggle would
    // work against it.
    ODetails->setExpandsOnDoubleClick(false);

    Timer_TreeClick = new QTimer(this);
    Timer_TreeClick->setObjectName(QStringLiteral("Timer_TreeClick"));
    // Single shot with a restart in ODetailsClick: a run of quick choices, such as holding an
    // arrow key, opens just the node chosen when 250 ms pass without another one.
    Timer_TreeClick->setSingleShot(true);
    Timer_TreeClick->setInterval(250);
    connect(Timer_TreeClick, &QTimer::timeout, this, &TMainForm::Timer_TreeClickTimer);
    // A node chosen by mouse, keys or code, and a click on the chosen node again.
    connect(ODetails, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current)
            ODetailsClick();
    });
    // A click on a new node raises both signals. They restart the same timer, so the node is still
    // opened once.
    connect(ODetails, &QTreeWidget::itemClicked, this, &TMainForm::ODetailsClick);

    connect(sbOpen, &QPushButton::clicked, this, &TMainForm::sbOpenClick);
    connect(ClaimGrid, &QAbstractItemView::doubleClicked, this, &TMainForm::ClaimGridDblClick);
    // The form is the watcher's QObject parent and deletes it, so no pointer is kept.
    new ClaimViewWatcher(this);

    // The document panel sits in the work area's top left corner, 3 pixels in.
    if (QLayout *layout = FP1->parentWidget()->layout()) {
        // SizeDocumentPanel takes 6 pixels off the width and height for these margins, 3 on each
        // side. Change both together.
        layout->setContentsMargins(3, 3, 3, 3);
        layout->setAlignment(FP1, Qt::AlignLeft | Qt::AlignTop);
    }
    // dockDocument and CloseShownDocument add the form to this layout and take it out again. With
    // no margins, the form covers the whole of FP1.
    auto *panelLayout = new QVBoxLayout(FP1);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    // A text already on the label is kept; this wording is the fallback for an empty one.
    if (auto *label = Panel_Message->findChild<QLabel *>(QStringLiteral("Panel_MessageText")); label && label->text().isEmpty())
        label->setText(isContractor() ? QStringLiteral("Double click a file, or press the button above, to open it.")
                                      : QStringLiteral("Double click a claim, or press the button above, to open it."));
}

// ---------------------------------------------------------------- opening a claim

void TMainForm::ClaimGridDblClick()
{
    // Nothing happens with several claims selected, without a current row, or while an earlier
    // call is still at work.
    if (OpenClaimBusy || SelectedClaimCount() > 1 || !FolderTable || !FolderTable->active() || FolderTable->isEmpty())
        return;
    ShowClaimStatusInCaption = true;
    OpenClaimBusy = true;
    // The destructor clears both flags on each way out of the function, including the early
    // returns and exceptions.
    struct Busy {
        TMainForm *form;
        ~Busy()
        {
            form->OpenClaimBusy = false;
            form->ResetTreeOnGridMouseUp = false;
        }
    } busy{this};

    // A view whose claims are not edited says so, while the user wants the drawer warnings.
    auto refuse = [this](const QString &warning) {
        // With the warnings switched off the claim is refused without a word, but the caption flag
        // is set back in either case.
        if (UseDrawerWarning)
            orv::Messages().messageDlg(warning, orv::MsgDlgType::Warning, orv::mbOK);
        ShowClaimStatusInCaption = false;
    };
    const int boxId = FolderTable->fieldByName(QStringLiteral("BoxID"))->asInteger();
    if (IsAllFilesTab()) {
        int tab = -1;
        // Each tab carries its drawer's BoxID as tab data. The test on tab in the loop condition
        // ends the search at the first match; -1 left over means no tab has this claim's drawer.
        for (int t = 0; t < TabSet1->count() && tab < 0; ++t)
            if (TabSet1->tabData(t).toInt() == boxId)
                tab = t;
        if (tab >= 0) {
            const QString question = QStringLiteral("Claims can not be edited from the All drawer.\r\n\r\nWould you like to edit "
                                                    "the claim from the ") +
                                     QLatin1Char('"') + TabSet1->tabText(tab) + QLatin1Char('"') +
                                     QStringLiteral(" drawer it is stored in?");
            // With the warnings off the question is skipped and counts as a yes, so the claim
            // opens from its own drawer at once.
            if (!UseDrawerWarning ||
                orv::Messages().messageDlg(question, orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo) == orv::mrYes) {
                GotoClaim(FolderTable->fieldByName(QStringLiteral("ClaimID"))->asInteger());
                // The nested call would return at its first test if the flag were still set. By
                // now GotoClaim has been asked to move to the claim, so the second run is meant to
                // meet it in its own drawer.
                OpenClaimBusy = false;
                ClaimGridDblClick();
            }
        } else {
            // Reached when no tab matches the BoxID. A drawer that is neither the trash nor the
            // inbox leaves the name between the quotes empty.
            const QString where = boxId == kTrashDrawer   ? QStringLiteral("Trash")
                                  : boxId == kInboxDrawer ? QStringLiteral("InBox")
                                                          : QString();
            refuse(QStringLiteral("Claims can not be edited from the All drawer.\r\n\r\nThe claim is in ") + QLatin1Char('"') +
                   where + QLatin1Char('"') + QStringLiteral(" drawer.") + QStringLiteral("\r") + QStringLiteral("\n") +
                   QStringLiteral("It must be moved to a user created drawer to be edited."));
        }
        return;
    }
    if (IsTrashTab()) {
        refuse(QStringLiteral("Claims can not be edited from the Trash drawer.\r\n\r\nThe claim must be moved into a user "
                              "created drawer to be edited."));
        return;
    }
    if (IsInboxTab()) {
        refuse(QStringLiteral("Claims in the Inbox drawer can not be edited.\r\n\r\nThe claim must be moved into a user "
                              "created drawer to be edited."));
        return;
    }

    const QString claimDir = GetClaimDir();
    // The lookup ignores case and returns the name as it stands on disk, which is then used to
    // remove the file.
    const QString marker = orv::db::findEntryNoCase(claimDir, QStringLiteral("Import_Claim.txt"));
    if (!marker.isEmpty()) {
        // A claim an import has just made is set up, not opened.
        if (ShowImpClaimWiz)
            SpeedNewClaimClick();
        // While the marker exists, a double click ends here instead of opening the claim. Its
        // removal is what lets the next double click open it, which is why a failed removal is
        // reported.
        QFile file(QDir(claimDir).filePath(marker));
        if (file.exists() && !file.remove())
            orv::Messages().messageDlg(file.errorString() + QStringLiteral("\r\n") +
                                           QStringLiteral("Error deleting Claim Import Text File.") + QStringLiteral("\r\n") +
                                           QStringLiteral("Please contact tech support.") + QStringLiteral("\r\n") +
                                           QStringLiteral("Folder - ") + claimDir,
                                       orv::MsgDlgType::Error, orv::mbOK);
        return;
    }

    const BusyCursor cursor;
    // Declared outside the try block so that the handler can tell whether there is a lock to give
    // back.
    bool locked = false;
    try {
        OpenClaimId = FolderTable->fieldByName(QStringLiteral("ClaimID"))->asInteger();
        locked = LockCurrentClaim();
        if (locked) {
            // The steps that work on the claim directory come before BuildClaimTree, which reads
            // the tables in that directory.
            BumpClaimVersion();
            CopyClaimRowToClaimDir();
            ReplaceClaimHistory(claimDir);
            FixEstimateOrigTypes(claimDir);
            BuildClaimTree();
            UpdateStatusBar();
            // Tree indexes run from 1 downwards through the nested nodes: the claim is 1, "CLAIM
            // DATA" 2 and its first page 3. Opening a claim therefore brings up that first page.
            if (OutlineItemCount(ODetails) >= 3)
                selectTreeItem(3);
        } else {
            SBUpClick();
        }
    } catch (...) {
        // A claim that could not be opened is not left locked.
        if (locked)
            orv::IgnoringFailures([this] { SBUpClick(); });
    }
}

void TMainForm::sbOpenClick()
{
    // BuildClaimTree sets Tag 2 when it has built a tree, which makes this button hide it, and 0
    // when there is no claim to show, which makes a press do nothing. Tag 1 opens the selected
    // claim.
    switch (sbOpen->property("Tag").toInt()) {
    case 1:
        ClaimGridDblClick();
        break;
    case 2:
        ShowClaimStatusInCaption = false;
        SBUpClick();
        // The grid is back in view, so the caption is written again without the claim status.
        pnClaim->setText(ClaimCaption(ReadUserPrefString(QStringLiteral("Main-Index"), QStringLiteral("ClaimNumber")), false));
        TotalPageShown = false;
        break;
    default:
        break;
    }
}

void TMainForm::SBUpClick()
{
    try {
        // A maximized work area is restored first, as "Minimize Work Area" does.
        if (auto *minimize = findChild<QToolButton *>(QStringLiteral("SBMin")); !minimize->isChecked()) {
            minimize->setChecked(true);
            SBMinClick();
        }
        ODetails->setFocus();
        // The shown document is closed, with its pending edits posted, and the claim row is copied
        // before UnlockClaim gives the claim up. Keep the unlock after the steps that write.
        CloseShownDocument();
        CopyClaimRowToClaimDir();
        Vpager->setCurrentIndex(kGridPage);
        ClearDetailView();
        FreeClaimHistory();
        UnlockClaim();
        setProperty("helpContext", GetHelpTopic(QStringLiteral("AAA Main KVW")));
    } catch (...) {
    }
    // Outside the try block, so the commands are refreshed even when leaving the claim was cut
    // short.
    UpdateCommands();
}

// ---------------------------------------------------------------- the tree

bool TMainForm::AddIdNode(int id, QTreeWidgetItem *parent, const QString &caption)
{
    // The block is allocated before the item exists. If that fails no node is added, and
    // FillSection relies on the false result to avoid adding pages to the wrong document.
    void *block = nullptr;
    if (!AllocTrackedMem(block, kNodeBlockSize, QStringLiteral("NewOutlineAdd")))
        return false;
    const qint32 value = id;
    std::memcpy(block, &value, kNodeBlockSize);
    // Constructing the item with a parent appends it as the last child, which FillSection uses to
    // find it again.
    auto *item = new QTreeWidgetItem(parent, {caption});
    SetNodeBlock(item, block);
    return true;
}

// Returns -1 for a node without a block, such as the claim or a section. The first claim-data page
// has the same number, so check the node's level before acting on the result.
int TMainForm::NodeId(const QTreeWidgetItem *item)
{
    const void *block = NodeBlock(item);
    if (!block)
        return -1;
    qint32 value = 0;
    std::memcpy(&value, block, kNodeBlockSize);
    return value;
}

void TMainForm::AddEstimatePages(int kind, QTreeWidgetItem *document)
{
    // The page ids 2 and 3 are the ones Timer_TreeClickTimer and OpenEstimatePage test. They
    // repeat under each estimate, so a page is identified together with its parent's id. Kind 10
    // has no pages.
    if (kind == 2 || kind == 8) {
        AddIdNode(2, document, QStringLiteral("Scope of Damage"));
        AddIdNode(3, document, QStringLiteral("Total Page"));
    } else if (kind == 9) {
        AddIdNode(2, document, QStringLiteral("Inventory of Items"));
        AddIdNode(3, document, QStringLiteral("Inventory Summary"));
    }
}

void TMainForm::BuildClaimTree()
{
    ClearDetailView();
    pnClaim->clear();
    // The tags go back to 0 first, so a button whose section is not reached below does not keep
    // the kind from an earlier tree.
    for (const ClaimSection &section : kClaimSections)
        if (QObject *button = findChild<QToolButton *>(QLatin1String(section.button)))
            button->setProperty("Tag", 0);

    const QString claimDir = GetClaimDir();
    // A row that is still being inserted, or a folder that is not a claim storage path, is treated
    // like having no claim.
    if (FolderTable && FolderTable->active() && FolderTable->state() != orv::db::DataSetState::Insert &&
        !FolderTable->isEmpty() && IsClaimStoragePath(claimDir)) {
        const QString word = isContractor() ? QStringLiteral("File") : QStringLiteral("Claim");
        static const char *const kStates[] = {"OPEN", "CLOSED", "RE-OPENED", "RE-CLOSED"};
        const int status = FolderTable->fieldByName(QStringLiteral("ClaimStatus"))->asInteger();
        QString caption = word + QStringLiteral(" Enclosures");
        // A status outside 0 to 3 just leaves the suffix off. Status 2 gives "Claim Enclosures
        // (RE-OPENED)".
        if (status >= 0 && status < int(std::size(kStates)))
            caption += QStringLiteral(" (") + QLatin1String(kStates[status]) + QLatin1Char(')');
        auto *claim = new QTreeWidgetItem(ODetails, {caption});
        auto *data = new QTreeWidgetItem(claim, {isContractor() ? QStringLiteral("FILE DATA") : QStringLiteral("CLAIM DATA")});
        for (int i = 0; i < claimDataPageCount(); ++i)
            AddIdNode(kClaimDataPages[i].id, data,
                      isContractor() && i == 0 ? QStringLiteral("File Information")
                                               : QLatin1String(kClaimDataPages[i].caption));
        pnClaim->setText(ClaimCaption(ReadUserPrefString(QStringLiteral("Main-Index"), QStringLiteral("ClaimNumber")),
                                      ShowClaimStatusInCaption));

        for (const ClaimSection &section : kClaimSections) {
            // The form is the table's QObject parent; the node holds a reference through
            // SetNodeTable. FillSection opens the table just for reading the section.
            auto *table = new orv::db::Table(claimDir, QLatin1String(section.table), this);
            // This tag is where sectionKind, FillSection and OpenDocument get the section's kind
            // from.
            table->setProperty("Tag", section.kind);
            auto *node = new QTreeWidgetItem(claim, {QLatin1String(section.caption)});
            SetNodeTable(node, table);
            if (QObject *button = findChild<QToolButton *>(QLatin1String(section.button)))
                button->setProperty("Tag", section.kind);
            try {
                FillSection(OutlineIndex(ODetails, node));
            } catch (const orv::Exception &e) {
                // The section's failure has been shown; the tree stays as far as it was built.
                if (!e.isSilent())
                    throw;
                break;
            }
        }
        ExpandOutlineToLevel(ODetails, 3);
        data->setExpanded(true);
        // 0 is no node's index, so the first node chosen in the new tree is taken as a new one and
        // opened, not toggled.
        LastOpenedNodeIndex = 0;
        TreeFullyExpanded = false;
        // Turns sbOpen into the button that hides the tree; see sbOpenClick.
        sbOpen->setProperty("Tag", 2);
        sbOpen->setText(QStringLiteral("HIDE ") + word + QStringLiteral(" Enclosure Tree"));
        paint(Panel3, QColor(0, 255, 0));
        sbOpen->setEnabled(true);
        Panel_Message->hide();
    } else {
        sbOpen->setProperty("Tag", 0);
        sbOpen->setText(isContractor() ? QStringLiteral("SHOW File Enclosure Tree") : QStringLiteral("SHOW Claim Enclosure Tree"));
        paint(Panel3, palette().color(QPalette::Button));
        sbOpen->setEnabled(false);
        Panel_Message->show();
    }
    UpdateCommands();
}

void TMainForm::FillSection(int sectionItem)
{
    QTreeWidgetItem *section = OutlineItem(ODetails, sectionItem);
    auto *table = qobject_cast<orv::db::Table *>(NodeTable(section));
    // A claim without this table is normal: the section simply stays empty.
    if (!table || !orv::db::tableExists(table->databaseName(), table->tableName()))
        return;
    AbortIfFailed(SafeOpen(table, kMsgId));
    const SafeCloseScope closer(table);

    const int kind = table->property("Tag").toInt();
    // The field objects are fetched once and follow the table's cursor, so they give the current
    // row's values on each pass of the loop.
    orv::db::Field *id = table->fieldByName(QStringLiteral("UniqueTransaction"));
    orv::db::Field *description = table->fieldByName(QStringLiteral("Description"));
    for (table->first(); !table->eof(); table->next()) {
        // Ids of zero or less are left out. Negative node ids are reserved for the claim-data
        // pages.
        if (id->asInteger() <= 0)
            continue;
        if (isEstimateKind(kind)) {
            // estimate.db serves four sections, and each lists the rows of its own type. Replaced
            // versions have a type of their own and come in through the chain below.
            if (table->fieldByName(QStringLiteral("EstimateType"))->asInteger() != kind)
                continue;
            // A locked estimate gets the lock mark and no page nodes, so opening it goes through
            // OpenDocument to the read-only total page.
            if (table->fieldByName(QStringLiteral("Locked"))->asBoolean()) {
                AddIdNode(id->asInteger(), section, kLockMark + description->asString());
            } else if (AddIdNode(id->asInteger(), section, description->asString())) {
                // AddIdNode has just appended the estimate, so the last child is the one that
                // needs the pages.
                AddEstimatePages(kind, section->child(section->childCount() - 1));
            }
            // The earlier versions, reached through the chain of parents.
            int parent = table->fieldByName(QStringLiteral("ParentID"))->asInteger();
            if (parent == 0)
                continue;
            // A second table object on the same file: locating the parents with the loop's own
            // table would move its cursor and upset the walk over the rows.
            orv::db::Table versions(table->databaseName(), table->tableName());
            versions.setFilter(QStringLiteral("EstimateType = ") + QString::number(kReplacedEstimate));
            versions.setFiltered(true);
            AbortIfFailed(SafeOpen(&versions, kMsgId));
            // A chain that loops back on itself is listed once.
            std::set<int> listed;
            // insert().second turns false on an id already seen. Parents 5, 2, 0 list versions 5
            // and 2; a chain 5, 2, 5 lists the same two and stops.
            while (parent != 0 && listed.insert(parent).second) {
                // The filter leaves replaced versions only, so a parent that is missing or of
                // another type ends the chain.
                if (!versions.locate(QStringLiteral("UniqueTransaction"), {parent}))
                    break;
                AddIdNode(parent, section, kLockMark + versions.fieldByName(QStringLiteral("Description"))->asString());
                parent = versions.fieldByName(QStringLiteral("ParentID"))->asInteger();
            }
            SafeClose(&versions, kMsgId);
        } else if (kind == 3 || kind == 4) {
            // The two tables name their lock column differently.
            const bool locked = table->fieldByName(kind == 3 ? QStringLiteral("Locked") : QStringLiteral("LockForm"))->asBoolean();
            AddIdNode(id->asInteger(), section, (locked ? QString(kLockMark) : QString()) + description->asString());
        } else {
            AddIdNode(id->asInteger(), section, description->asString());
        }
    }
}

void TMainForm::selectTreeItem(int index)
{
    if (QTreeWidgetItem *item = OutlineItem(ODetails, index)) {
        // setCurrentItem signals only a change of node. The explicit ODetailsClick also covers a
        // node that was current already. Either way the opening waits for the timer, so callers
        // return before the document is up.
        ODetails->setCurrentItem(item);
        ODetailsClick();
    }
}

void TMainForm::pnClaimClick()
{
    if (TreeFullyExpanded) {
        ODetails->collapseAll();
        ExpandOutlineToLevel(ODetails, 1);
    } else {
        ODetails->expandAll();
    }
    Action_SwitchFocusToTreeExecute();
    TreeFullyExpanded = !TreeFullyExpanded;
}

void TMainForm::ODetailsKeyDown()
{
    // OpenDocument reads this flag: after a choice by keyboard the focus goes back to the tree, so
    // the arrow keys keep working there.
    DetailsOpenedByMouse = false;
}

// ---------------------------------------------------------------- the deferred click

void TMainForm::ODetailsClick()
{
    // Restarting the interval replaces a click that has not been handled yet.
    Timer_TreeClick->stop();
    Timer_TreeClick->start();
}

void TMainForm::Timer_TreeClickTimer()
{
    Timer_TreeClick->stop();
    // A step below may run an event loop, as a message box does, and let the timer fire again.
    // That second run is dropped, so two documents are not opened inside each other.
    if (TreeClickBusy)
        return;
    TreeClickBusy = true;
    struct Busy {
        bool &flag;
        ~Busy() { flag = false; }
    } busy{TreeClickBusy};

    if (OutlineItemCount(ODetails) == 0 || !FolderTable || !FolderTable->active() || FolderTable->isEmpty() ||
        TreeClickSuppressed)
        return;
    QTreeWidgetItem *node = ODetails->currentItem();
    // The claim node itself opens nothing. Item 2, the claim data, is chosen in its place, which
    // starts the timer again for another pass.
    if (!node || OutlineLevel(node) < 2) {
        selectTreeItem(2);
        return;
    }
    const int index = OutlineIndex(ODetails, node);
    // Opens the node's first child too when that has children, and chooses the node two
    // places below (a section's first estimate's first page).
    auto expandDown = [this, node, index] {
        node->setExpanded(true);
        // With a section at index 8, its first estimate is 9 and that estimate's first page 10.
        // The page is opened by the next timer pass, not here.
        if (node->childCount() > 0 && node->child(0)->childCount() > 0) {
            node->child(0)->setExpanded(true);
            selectTreeItem(index + 2);
        }
    };
    // Choosing the open node again folds or unfolds it and leaves its document as it is.
    if (index == LastOpenedNodeIndex) {
        if (node->childCount() > 0) {
            if (node->isExpanded())
                node->setExpanded(false);
            else
                expandDown();
        }
        UpdateStatusBar();
        return;
    }

    LastOpenedNodeIndex = index;
    try {
        // Comes before anything new is opened: it posts and closes the shared tables that the next
        // document may point elsewhere. If it aborts, control goes to the handler below and no
        // other document is docked.
        CloseShownDocument();
        const int level = OutlineLevel(node);
        LastOpenedLevel = level;
        LastOpenedIndex = index;
        LastOpenedDocumentId = NodeId(node);
        if (level == 2) {
            Vpager->setCurrentIndex(kWallPage);
            setProperty("helpContext", GetHelpTopic(QStringLiteral("AAA Main KVW")));
        } else if (level == 3) {
            AddMRUClaim(FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString(),
                        FolderTable->fieldByName(QStringLiteral("ClaimID"))->asInteger());
            Vpager->setCurrentIndex(kDocumentPage);
            const int id = NodeId(node);
            // The sign of the id decides: below zero a claim-data page, otherwise a record of the
            // table attached to the parent section.
            if (id < 0) {
                DocumentFillsPanel = false;
                SizeDocumentPanel();
                OpenClaimDataNode(id);
            } else {
                OpenDocument(qobject_cast<orv::db::Table *>(NodeTable(node->parent())), id);
            }
            TotalPageShown = false;
        } else if (level == 4) {
            Vpager->setCurrentIndex(kDocumentPage);
            const int page = NodeId(node);
            if (page == 2) {
                DocumentFillsPanel = true;
                // Page 3 leaves this flag alone, because OpenEstimatePage still has to read it to
                // tell whether the same total page is being opened again.
                TotalPageShown = false;
            } else if (page == 3) {
                DocumentFillsPanel = false;
            }
            SizeDocumentPanel();
            OpenEstimatePage(NodeId(node->parent()), page);
        }
    } catch (const orv::Exception &e) {
        // A failed safe operation has shown its message; anything else is shown here.
        if (!e.isSilent())
            orv::Messages().showException(e.message());
    }
    // For a collapsed section this can move the choice on to the first estimate's first page. For
    // an estimate it just shows the pages, since they have no children.
    if (node->childCount() > 0 && !node->isExpanded())
        expandDown();
    UpdateStatusBar();
    UpdateCommands();
}

// ---------------------------------------------------------------- the document panel

QWidget *TMainForm::ShownDocument() const
{
    // Direct children only, so the widgets inside the docked form are not mistaken for documents.
    // The result is clear-cut because CloseShownDocument empties the panel before another form is
    // docked.
    const QList<QWidget *> docked = FP1->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return docked.isEmpty() ? nullptr : docked.first();
}

void TMainForm::dockDocument(QWidget *form)
{
    // setParent hides a widget, so the show() below is needed. The panel is sized once more
    // afterwards because the docked form's minimum size now counts.
    form->setParent(FP1);
    FP1->layout()->addWidget(form);
    form->show();
    SizeDocumentPanel();
    setProperty("helpContext", form->property("helpContext"));
}

void TMainForm::SizeDocumentPanel()
{
    int width = std::max(0, Vpager->width() - 6);
    int height = std::max(0, Vpager->height() - 6);
    if (!DocumentFillsPanel) {
        // The bounds are design pixels; a docked page whose text needs more gets it.
        QSize bound = ScaledSize(kBoundedWidth, kBoundedHeight);
        if (QWidget *docked = ShownDocument())
            bound = bound.expandedTo(docked->minimumSizeHint());
        // The work area is the upper limit in both directions. With 800 x 600 available and no
        // scaling, a bounded document gets 560 x 424; with 500 available, its width is 500.
        width = std::min(width, bound.width());
        height = std::min(height, bound.height());
    }
    FP1->setFixedSize(width, height);
}

void TMainForm::PFoldersResize()
{
    // Resizes during start-up are ignored until StartupOK is set.
    if (StartupOK)
        SizeDocumentPanel();
}

void TMainForm::CloseShownDocument()
{
    if (QWidget *form = ShownDocument()) {
        // CloseDocument is called on report forms alone; other forms go straight to close(). The
        // focus moves to the tree when it returns true.
        if (auto *document = qobject_cast<TOrvaneReportForm *>(form); document && document->CloseDocument())
            ODetails->setFocus();
        FP1->layout()->removeWidget(form);
        form->close();
        // Deleted at once: ShownDocument looks at the children of FP1, so a form left alive for
        // later deletion would still count as the shown one.
        delete form;
    }
    // The shared tables are dealt with after the form is gone, so edits it leaves in them while
    // closing are still posted.
    for (orv::db::Table *shared : {EstimateTable, ValueTable}) {
        if (!shared || !shared->active())
            continue;
        // A true result from SafePost stops everything here with a silent abort, before the table
        // is closed, so the caller does not go on to another document.
        if (IsInEditMode(shared) && SafePost(shared, kMsgId))
            orv::SilentAbort();
        AbortIfFailed(SafeClose(shared, kMsgId));
    }
}

void TMainForm::OpenDocument(orv::db::Table *section, int id)
{
    if (!section)
        return;
    const BusyCursor busy;

    const int kind = section->property("Tag").toInt();
    const ClaimSection *info = sectionOfKind(kind);
    if (!info)
        return;
    DocumentFormRequest request;
    request.owner = this;
    request.claimTree = ODetails;
    request.claimDir = GetClaimDir();
    request.tableName = section->tableName();
    request.documentId = id;

    // Set before sizing and docking, as both go by this flag.
    DocumentFillsPanel = info->fillsPanel;
    SizeDocumentPanel();
    if (isEstimateKind(kind)) {
        if (!EstimateTable)
            return;
        // The estimate forms work on the shared EstimateTable, not on the section's own table,
        // which is used for listing. If the id is no longer in the table, nothing is docked.
        pointSharedTable(EstimateTable, request.claimDir, QStringLiteral("Estimate.db"));
        if (!EstimateTable->findKey({id}))
            return;
        const bool locked = EstimateTable->fieldByName(QStringLiteral("Locked"))->asBoolean();
        // This kind has no total page, so a locked estimate opens in its usual form with readOnly
        // set.
        if (kind == 10) {
            request.readOnly = locked;
            dockDocument(CreateDocumentForm(QLatin1String(info->form), request));
        } else if (EstimateTable->fieldByName(QStringLiteral("EstimateType"))->asInteger() != kReplacedEstimate && !locked) {
            // An area copy that a kill cut short goes before the estimate's areas are read.
            orv::IgnoringFailures([] { RepairUnfinishedAreaCopy(EstimateTable->databaseName()); });
            ReplaceCurrentEstimate(EstimateTable);
            // A repricing that a kill cut short is offered again before the estimate is used.
            OfferInterruptedRepricing();
            // The service is an optional callback and may be empty, so it is tested before the
            // call.
            if (const auto check = GetClaimViewServices().checkFlood1stTime)
                check();
            dockDocument(CreateDocumentForm(QLatin1String(info->form), request));
        } else {
            // An earlier version or a locked estimate shows its total page, read-only.
            OpenEstimatePage(id, 3);
        }
    } else {
        // A form or a valuation does not use the loaded cost database: its files are let go.
        if (kind == 4 || kind == 6)
            ClearLoadedDb();
        // The shared estimate table is opened for a form without being placed on a particular
        // estimate.
        if (kind == 4 && EstimateTable)
            pointSharedTable(EstimateTable, request.claimDir, QStringLiteral("Estimate.db"));
        if (kind == 6) {
            if (!ValueTable)
                return;
            pointSharedTable(ValueTable, request.claimDir, QStringLiteral("Value.db"));
            // A valuation is docked only if its row exists and CheckValuationOrigin accepts it;
            // otherwise the panel stays empty.
            if (!ValueTable->findKey({id}) || !CheckValuationOrigin(ValueTable, false))
                return;
        }
        dockDocument(CreateDocumentForm(QLatin1String(info->form), request));
    }
    if (!DetailsOpenedByMouse)
        Action_SwitchFocusToTreeExecute();
}

QStringList TMainForm::DocumentFormClasses()
{
    // Collects the class names the Open functions here can ask CreateDocumentForm for, in this
    // edition. Add a new form here too. Duplicates go because three estimate sections share one
    // form.
    QStringList forms;
    for (const ClaimSection &section : kClaimSections)
        forms << QLatin1String(section.form);
    for (int i = 0; i < claimDataPageCount(); ++i)
        forms << claimDataForm(kClaimDataPages[i]);
    forms << QLatin1String(kScopePageForm) << QLatin1String(kTotalPageForm);
    forms.removeDuplicates();
    return forms;
}

void TMainForm::OpenClaimDataNode(int id)
{
    const BusyCursor busy;
    // The contractor's tree stops after page -3, so this page has no node there; a direct call is
    // turned away as well.
    if (id == -4 && isContractor())
        return;
    const ClaimDataPage *page = nullptr;
    for (const ClaimDataPage &p : kClaimDataPages)
        if (p.id == id)
            page = &p;
    if (!page)
        return;
    DocumentFormRequest request;
    request.owner = this;
    request.claimTree = ODetails;
    request.claimDir = GetClaimDir();
    request.documentId = id;
    // The first page keeps the bounded size its caller has set and is given the caption bar and
    // the claim node's text. The other pages fill the work area.
    if (id == -1) {
        request.captionBar = pnClaim;
        request.claimCaption = ODetails->topLevelItemCount() > 0 ? ODetails->topLevelItem(0)->text(0) : QString();
    } else {
        DocumentFillsPanel = true;
        SizeDocumentPanel();
    }
    dockDocument(CreateDocumentForm(claimDataForm(*page), request));
}

void TMainForm::OpenEstimatePage(int estimateId, int page)
{
    if (!EstimateTable)
        return;
    const BusyCursor busy;
    const QString claimDir = GetClaimDir();
    // Done again even when OpenDocument has just pointed the table here, because the deferred
    // click calls this directly after CloseShownDocument has closed it.
    pointSharedTable(EstimateTable, claimDir, QStringLiteral("Estimate.db"));
    if (!EstimateTable->findKey({estimateId}))
        return;
    // Every page of an estimate works on that estimate's totals, the read-only total page
    // of a locked estimate or an earlier version included.
    ReplaceCurrentEstimate(EstimateTable);
    if (DBRegistry)
        DBRegistry->Select(EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString(),
                           EstimateTable->fieldByName(QStringLiteral("GMTName"))->asString());
    // The original type is used because a replaced version's EstimateType holds kReplacedEstimate
    // and no longer says which kind it was.
    const int kind = EstimateTable->fieldByName(QStringLiteral("OrigEstType"))->asInteger();
    DocumentFormRequest request;
    request.owner = this;
    request.claimTree = ODetails;
    request.claimDir = claimDir;
    request.tableName = QStringLiteral("Estimate.db");
    request.documentId = estimateId;
    const ClaimViewServices &services = GetClaimViewServices();
    if (page == 2) {
        if (IsFloodPolicy()) {
            if (services.checkFlood1stTime)
                services.checkFlood1stTime();
            // For a contents estimate, one total at zero is enough: 1000 in EstUppRCV and 0 in
            // EstUppACV still brings up the inventory.
            if (kind == 9 && services.showContentsInventory &&
                (EstimateTable->fieldByName(QStringLiteral("EstUppRCV"))->asFloat() == 0 ||
                 EstimateTable->fieldByName(QStringLiteral("EstUppACV"))->asFloat() == 0))
                services.showContentsInventory();
        }
        dockDocument(CreateDocumentForm(QLatin1String(kScopePageForm), request));
    } else if (page == 3) {
        // Editing is allowed only when the estimate is neither a replaced version nor locked. Both
        // tests are needed, since either state alone makes it read-only.
        if (EstimateTable->fieldByName(QStringLiteral("EstimateType"))->asInteger() != kReplacedEstimate &&
            !EstimateTable->fieldByName(QStringLiteral("Locked"))->asBoolean()) {
            if (services.checkFlood1stTime)
                services.checkFlood1stTime();
            // Read before the two fields are updated below. Going from estimate 12's total page to
            // a section row and back gives true; visiting its scope page in between clears
            // TotalPageShown and gives false.
            request.reopenedTotalPage = TotalPageShown && TotalPageEstimateId == estimateId;
            dockDocument(CreateDocumentForm(QLatin1String(kTotalPageForm), request));
            TotalPageShown = true;
            TotalPageEstimateId = estimateId;
        } else {
            request.readOnly = true;
            dockDocument(CreateDocumentForm(QLatin1String(kTotalPageForm), request));
        }
    }
}

// ---------------------------------------------------------------- the pop-up menu

void TMainForm::ODetailsMouseDown(Qt::MouseButton button, const QPoint &pos)
{
    // Set for each button, ahead of the right-button test, so that a left click counts as opening
    // by mouse too.
    DetailsOpenedByMouse = true;
    if (button != Qt::RightButton || !FolderTable || !FolderTable->active() || FolderTable->isEmpty())
        return;
    auto *popup = findChild<QMenu *>(QStringLiteral("OutlinePopupMenu"));
    auto item = [this](const char *name) { return findChild<QAction *>(QLatin1String(name)); };
    if (!popup)
        return;
    // Undoes the "Supplement" caption an earlier pop-up may have left on the action.
    item("New2")->setText(QStringLiteral("New"));
    QTreeWidgetItem *node = ODetails->itemAt(pos);
    // The menu acts on the current node, so the node under the pointer is made current first. That
    // also starts the deferred click. A press on empty space keeps the node chosen before.
    if (node)
        ODetails->setCurrentItem(node);
    for (const char *hidden : {"Thumbnails1", "Pack1", "MultiDeleteMenu", "Lock1", "Mnu_Templates"})
        item(hidden)->setVisible(false);
    auto setStates = [&](bool newOn, bool restoreOn, bool printOn, bool deleteOn) {
        item("New2")->setEnabled(newOn);
        item("Restore2")->setEnabled(restoreOn);
        item("Print3")->setEnabled(printOn);
        item("Delete2")->setEnabled(deleteOn);
    };
    // Everything starts hidden or disabled, and each case below switches on what its node allows.
    // A node without a case, such as "CLAIM DATA" or an estimate page, keeps this state.
    setStates(false, false, false, false);
    node = ODetails->currentItem();
    const int level = node ? OutlineLevel(node) : 0;
    if (IsTrashTab() || !node) {
        // Nothing is offered in the trash.
    } else if (level == 2 && NodeTable(node)) {
        const int kind = sectionKind(node);
        const bool hasDocuments = node->childCount() > 0;
        switch (kind) {
        case 1:
            setStates(true, true, false, false);
            item("Thumbnails1")->setVisible(ThumbnailsAllowed);
            item("MultiDeleteMenu")->setVisible(hasDocuments);
            item("Pack1")->setVisible(true);
            break;
        case 2:
        case 8:
        case 9: {
            const QObject *newButton = findChild<QToolButton *>(QLatin1String(sectionOfKind(kind)->button));
            // New follows the section's tool button, so the menu and the toolbar agree on whether
            // an estimate can be added.
            const bool newOn = newButton && static_cast<const QWidget *>(newButton)->isEnabled();
            setStates(newOn, false, false, false);
            if (ClaimHistory && ClaimHistory->IsEstimateLocked(kind))
                item("New2")->setText(QStringLiteral("Supplement"));
            item("Lock1")->setVisible(true);
            // Lock is offered exactly when New is not.
            item("Lock1")->setEnabled(!newOn);
            break;
        }
        case 10: {
            const auto *newButton = findChild<QToolButton *>(QStringLiteral("SBale"));
            setStates(newButton && newButton->isEnabled(), false, false, false);
            item("Lock1")->setVisible(true);
            // Lock is shown for this kind but cannot be chosen.
            item("Lock1")->setEnabled(false);
            break;
        }
        case 4:
            setStates(true, true, false, false);
            item("Mnu_Templates")->setVisible(true);
            item("MultiDeleteMenu")->setVisible(hasDocuments);
            item("Pack1")->setVisible(true);
            break;
        case 6:
            setStates(true, true, false, false);
            break;
        default: // 3, 7, 11, 16, 17
            setStates(true, true, false, false);
            item("MultiDeleteMenu")->setVisible(hasDocuments);
            item("Pack1")->setVisible(true);
            break;
        }
    } else if (level == 3 && NodeId(node) >= 0) {
        const int kind = sectionKind(node->parent());
        // An estimate can be printed from here only if it has page nodes, which locked and earlier
        // versions lack. Delete stays off for all the estimate kinds.
        if (kind == 2 || kind == 8 || kind == 9)
            setStates(false, false, node->childCount() > 0, false);
        else if (kind == 10)
            setStates(false, false, true, false);
        else
            setStates(false, false, true, true);
    }
    // popup() returns at once and leaves the menu open. The position is in viewport coordinates,
    // as the watcher passed it, so it is mapped from the viewport and not from the tree.
    popup->popup(ODetails->viewport()->mapToGlobal(pos));
}
