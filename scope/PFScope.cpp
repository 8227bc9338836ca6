/*
 * Runs the estimate's scope screen: a tree of areas and groups beside a recap of money totals,
 * with buttons, a popup menu and drag and drop to add, scope, copy, clone, rename, move and delete
 * areas. The tree is borrowed from CurrentEstimate while the screen is open, and the areas table
 * is owned here but shared through the global AreaTable. A typical command puts AreaTable on the
 * highlighted node's record, changes the record, changes the tree to match, writes the tree
 * positions back and redraws the recap. The constructor opens the tables and puts EstimateTable in
 * edit; the first show takes over the tree, and closing or destruction hands everything back once.
 */
#include "scope/PFScope.h"

#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "areas/Dims.h"
#include "areas/Dims2.h"
#include "areas/MTCom1.h"
#include "areas/Roofing.h"
#include "controls/ModalRunner.h"
#include "estimate/AreaTable.h"
#include "estimate/ClaimFigures.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/SafeOps.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "foundation/waitloaddb.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "scope/AreaOps.h"
#include "scope/Fpvss.h"
#include "pricing/Dbpick.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDrag>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using orv::db::Field;

namespace {

constexpr int kMsgId = 999;
// Selects the claim counter from which appendNewArea draws the id of a new area, group, roof or
// elevation.
constexpr int kAreaCounter = 2;

bool isContractor()
{
    return CurrentEdition() == Edition::Contractor;
}

// The formatted text is trimmed because the amount labels do their own right alignment.
QString money(double value)
{
    return FloatToText(13, 2, value).trimmed();
}

// A missing table or column reads as 0, so the recap can add up a fixed list of columns without
// first checking that each one exists.
double estimateField(const char *name)
{
    const Field *f = EstimateTable ? EstimateTable->findField(QLatin1String(name)) : nullptr;
    return f ? f->asFloat() : 0;
}

// A missing flag counts as false, which makes ShowRecap fall back from the user's override to the
// ordinary figure.
bool estimateFlag(const char *name)
{
    const Field *f = EstimateTable ? EstimateTable->findField(QLatin1String(name)) : nullptr;
    return f && f->asBoolean();
}

using orv::Quietly;


} // namespace

// Shows or hides the caption, dollar sign and amount together. The null test covers a row that
// buildScreen has not filled. The method can be const because it changes the labels and not the
// row's pointers.
void TPFScope::RecapRow::setVisible(bool visible) const
{
    for (QLabel *l : {caption, dollar, amount})
        if (l)
            l->setVisible(visible);
}

TPFScope *TPFScope::CreateForEstimate(QWidget *owner, int estimateId, const QString &claimFolder)
{
    return new TPFScope(owner, estimateId, claimFolder);
}

// The widgets are built before anything else because ShowRecap, called near the end, writes into
// their labels. The tree is not taken over here but in FormShow, on the first show event.
TPFScope::TPFScope(QWidget *owner, int estimateId, const QString &claimFolder)
    : TOrvaneReportForm(owner), m_estimateId(estimateId), m_claimFolder(claimFolder)
{
    setObjectName(QStringLiteral("TPFScope"));
    buildScreen();
    m_areaTable = std::make_unique<TAreaTable>();
    m_areaTable->setObjectName(QStringLiteral("AreaTable"));
    m_areaTable->setDatabaseName(claimFolder);
    m_areaTable->setTableName(QStringLiteral("Areas.db"));
    // Code that works through the global AreaTable sees this screen's table from here on.
    // FormClose clears the pointer again before the table is destroyed.
    AreaTable = m_areaTable.get();
    AbortIfFailed(SafeOpen(AreaTable, kMsgId));
    RoofForDelete = new orv::db::Table(claimFolder, QStringLiteral("roofs.db"), this);
    // A RepairsTable that is already open is left as it is. One that is closed is pointed at this
    // claim but not opened; runScopeSheet does that when a sheet is needed.
    if (RepairsTable && !RepairsTable->active()) {
        RepairsTable->setDatabaseName(claimFolder);
        RepairsTable->setTableName(QStringLiteral("repairs.db"));
    }
    // The totals are brought up to date before the record goes into edit and before ShowRecap
    // reads its fields.
    RetotalEstimate();
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
    ShowRecap();
    // A failed lookup leaves the default topic in place, so help still has something to open.
    // BitBtn11Click reads the number back from the HelpContext property.
    int topic = kDefaultHelpTopic;
    orv::IgnoringFailures([&] { topic = GetHelpTopic(isContractor() ? QStringLiteral("Scope Contractor")
                                                                     : QStringLiteral("Scope KVW")); });
    setProperty("HelpContext", topic);
}

// An exception must not leave a destructor, so failures are swallowed. After a normal close this
// call does nothing, because FormClose does its work once.
TPFScope::~TPFScope()
{
    orv::IgnoringFailures([this] { FormClose(); });
}

void TPFScope::PrintDocument()
{
    // The areas print with the estimate report.
}

// Looked up on every call instead of being kept in a member, so it follows CurrentEstimate. It is
// null when no estimate is current, and callers have to allow for that.
TAreaTree *TPFScope::Tree() const
{
    return CurrentEstimate ? CurrentEstimate->Tree() : nullptr;
}

bool TPFScope::isContents() const
{
    return !IsNotContentsEstimate();
}

// Builds one set of widgets for both editions: buttons above the tree panel on the left, the recap
// on the right. The block at the end rewords and hides rows for the contractor edition, and
// FormShow later adjusts the screen to the kind of estimate.
void TPFScope::buildScreen()
{
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 3);
    auto *buttons = new QHBoxLayout;
    left->addLayout(buttons);
    // Buttons appear in the row in the order of these calls, and the returned pointer is kept so
    // that FormShow can hide or rename some of them.
    auto button = [&](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QLatin1String(hint));
        buttons->addWidget(b);
        return b;
    };
    BBClaim = button("BBClaim", "Area", "Add New Area/Category");
    BitBtn2 = button("BitBtn2", "Group", "New Group");
    BitBtn4 = button("BitBtn4", "Roof", "New Roof");
    BitBtnElev = button("BitBtnElev", "E lev.", "New Elevation");
    // The same value that the click handler below passes to BitBtn4Click to ask for an elevation
    // instead of a roof.
    BitBtnElev->setProperty("tag", 1);
    BitBtn5 = button("BitBtn5", "Scope", "Scope Area");
    BitBtn3 = button("BitBtn3", "Copy", "Copy Area");
    BitBtn7 = button("BitBtn7", "Clone", "Clone Area");
    BitBtn8 = button("BitBtn8", "Dims", "Edit Area Name or Dimensions");
    BitBtn9 = button("BitBtn9", "Notes", "Area/Group Notes");
    BitBtn6 = button("BitBtn6", "Delete", "Delete Area");
    BitBtn10 = button("BitBtn10", "Global", "Global Add/Delete/Update");
    BitBtn11 = button("BitBtn11", "Help", "Help");
    buttons->addStretch(1);
    connect(BBClaim, &QPushButton::clicked, this, &TPFScope::BBClaimClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TPFScope::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(0); });
    connect(BitBtnElev, &QPushButton::clicked, this, [this] { BitBtn4Click(1); });
    // The true argument says the request came from the button, so choosing a group gets an
    // explanation. The popup menu and the double click pass false and stay silent.
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(true); });
    connect(BitBtn6, &QPushButton::clicked, this, &TPFScope::BitBtn6Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TPFScope::BitBtn3Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TPFScope::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TPFScope::BitBtn8Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TPFScope::BitBtn9Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TPFScope::BitBtn10Click);
    connect(BitBtn11, &QPushButton::clicked, this, &TPFScope::BitBtn11Click);
    // Stays empty until attachTree places the estimate's tree in it.
    TreePanel = new QWidget(this);
    TreePanel->setObjectName(QStringLiteral("TreePanel"));
    new QVBoxLayout(TreePanel);
    TreePanel->layout()->setContentsMargins(0, 0, 0, 0);
    left->addWidget(TreePanel, 1);

    AreaPopup = new QMenu(this);
    AreaPopup->setObjectName(QStringLiteral("AreaPopup"));
    // Each menu entry calls the same handler as its button, so both act on the highlighted node.
    // The object name matters: FormShow finds Dims1 by it to change its text.
    auto item = [&](const char *name, const char *text, auto handler) {
        QAction *a = AreaPopup->addAction(QLatin1String(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
    };
    item("Scope1", "Scope", [this] { BitBtn5Click(false); });
    item("Delete1", "Delete", [this] { BitBtn6Click(); });
    item("Copy1", "Copy", [this] { BitBtn3Click(); });
    item("Clone1", "Clone", [this] { BitBtn7Click(); });
    item("Dims1", "Dims", [this] { BitBtn8Click(); });
    item("Notes1", "Notes", [this] { BitBtn9Click(); });

    RecapPanel = new QGroupBox(QStringLiteral("ESTIMATE RECAP"), this);
    RecapPanel->setObjectName(QStringLiteral("RecapPanel"));
    auto *recap = new QVBoxLayout(RecapPanel);
    main->addWidget(RecapPanel, 2);
    // Fills out in caption order, one grid line per row, and names the amount labels by prefix and
    // row number, for example AreaAmount0 to AreaAmount4. The index is not checked, so a panel
    // must not be given more captions than its array has rows.
    auto rows = [&](QGroupBox *panel, auto &out, std::initializer_list<const char *> captions, const char *prefix) {
        auto *grid = new QGridLayout(panel);
        int r = 0;
        for (const char *caption : captions) {
            RecapRow row;
            row.caption = new QLabel(QLatin1String(caption), panel);
            row.dollar = new QLabel(QStringLiteral("$"), panel);
            row.amount = new QLabel(panel);
            row.amount->setObjectName(QLatin1String(prefix) + QString::number(r));
            row.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(row.caption, r, 0);
            grid->addWidget(row.dollar, r, 1);
            grid->addWidget(row.amount, r, 2);
            out[size_t(r++)] = row;
        }
    };
    AreaPanel = new QGroupBox(QStringLiteral("HIGHLIGHTED AREA TOTALS"), RecapPanel);
    AreaPanel->setObjectName(QStringLiteral("AreaPanel"));
    rows(AreaPanel, AreaRows,
         {"Replacement Cost", "Recoverable Depr. ", "Nonrecoverable Depr. ", "Total Depreciation", "Actual Cash Value"},
         "AreaAmount");
    EstimatePanel = new QGroupBox(QStringLiteral("ESTIMATE TOTALS"), RecapPanel);
    EstimatePanel->setObjectName(QStringLiteral("EstimatePanel"));
    rows(EstimatePanel, EstimateRows,
         {"Replacement Cost", "Recoverable Depr. ", "Nonrecoverable Depr. ", "Total Depreciation", "Actual Cash Value",
          "Deductible", "Claim Amount", "Estimate Final Totals:"},
         "EstimateAmount");
    recap->addWidget(AreaPanel);
    recap->addWidget(EstimatePanel);
    SupplementPanel = new QGroupBox(QStringLiteral("SUPPLEMENT NOTE"), RecapPanel);
    SupplementPanel->setObjectName(QStringLiteral("SupplementPanel"));
    auto *note = new QVBoxLayout(SupplementPanel);
    auto *noteText = new QLabel(QStringLiteral("If any area in the estimate tree is moved in\n"
                                               "a supplemental estimate, it will be shown in the \n"
                                               "supplemental report as deleted from its original\n"
                                               "location and added to its new location."),
                                SupplementPanel);
    noteText->setObjectName(QStringLiteral("SupplementText"));
    note->addWidget(noteText);
    recap->addWidget(SupplementPanel);
    recap->addStretch(1);

    // The contractor edition uses the same eight estimate rows with other meanings. The caption
    // order here has to match the order in which ShowRecap fills the amounts, and the list needs
    // at least one caption for each row.
    if (isContractor()) {
        AreaRows[0].caption->setText(QStringLiteral("Area/Group Total:"));
        for (size_t r = 1; r < AreaRows.size(); ++r)
            AreaRows[r].setVisible(false);
        // One visible row needs little height, but the fixed height does not go below what the
        // layout asks for, so larger fonts are not cut off.
        AreaPanel->setFixedHeight(std::max(ScaleY(50), AreaPanel->minimumSizeHint().height()));
        const char *captions[] = {"Line Item Totals:", "Overhead:",   "Profit:",                "Taxes:",
                                  "Add-on Items:",     "Estimate Sub-Total:", "Deductible:", "Estimate Final Totals:"};
        for (size_t r = 0; r < EstimateRows.size(); ++r)
            EstimateRows[r].caption->setText(QLatin1String(captions[r]));
        RecapPanel->setMinimumWidth(RecapPanel->minimumWidth() + 5);
    }
}

// ---- showing and closing

void TPFScope::showEvent(QShowEvent *event)
{
    // Qt sends a show event each time the widget appears. The m_shown flag limits FormShow to the
    // first one, otherwise the tree would be attached and its signals connected again.
    TOrvaneReportForm::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The tree is handed back and pending edits are posted before the base class deals with the event.
void TPFScope::closeEvent(QCloseEvent *event)
{
    FormClose();
    TOrvaneReportForm::closeEvent(event);
}

// A group's picture depends on whether it is expanded, so this also runs on every expand and
// collapse. An item without totals gets an empty icon. The tree itself is not checked for null
// here, so callers must have one.
void TPFScope::setItemPicture(QTreeWidgetItem *item)
{
    TAreaTree *tree = Tree();
    const TKVWAreaTotals *totals = tree->Data(tree->NodeOf(item));
    if (!totals) {
        item->setIcon(0, QIcon());
        return;
    }
    switch (totals->AreaKind) {
    case akGroup:
        item->setIcon(0, style()->standardIcon(item->isExpanded() ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
        break;
    case akRoof: item->setIcon(0, QIcon(m_roofPicture)); break;
    case akElevation: item->setIcon(0, QIcon(m_elevationPicture)); break;
    default: item->setIcon(0, QIcon(m_areaPicture)); break;
    }
}

// Moves the estimate's tree widget into this screen and wires it up. The connections are kept in
// m_treeConnections so that detachTree can cut exactly these, since the tree goes back to its
// former parent when the screen closes.
void TPFScope::attachTree()
{
    TAreaTree *tree = Tree();
    if (!tree)
        return;
    // Has to be read before setParent replaces it; detachTree returns the tree to this widget.
    m_treeParent = tree->parentWidget();
    tree->setParent(TreePanel);
    TreePanel->layout()->addWidget(tree);
    tree->setIconSize(QSize(16, 16));
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setDragEnabled(false); // the drag is started by the mouse handlers below
    // Qt delivers the mouse and drag events of a scrolling view to its viewport, so both the drop
    // setting and the event filter go there and not on the tree.
    tree->viewport()->setAcceptDrops(true);
    tree->viewport()->installEventFilter(this);
    for (int n = 1; n <= tree->NodeCount(); ++n)
        setItemPicture(tree->Item(n));
    auto picture = [this](QTreeWidgetItem *item) { setItemPicture(item); };
    m_treeConnections = {
        connect(tree, &QTreeWidget::currentItemChanged, this, [this] { Outline1Click(); }),
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { BitBtn5Click(false); }),
        connect(tree, &QTreeWidget::itemExpanded, this, picture),
        connect(tree, &QTreeWidget::itemCollapsed, this, picture),
        connect(tree, &QWidget::customContextMenuRequested, this,
                [this, tree](const QPoint &pos) {
                    // A right click highlights the item under the pointer first, because the menu
                    // commands act on the highlighted node. A click on empty space keeps the
                    // current highlight.
                    if (QTreeWidgetItem *item = tree->itemAt(pos))
                        tree->setCurrentItem(item);
                    AreaPopup->popup(tree->viewport()->mapToGlobal(pos));
                }),
    };
    // Changing the parent hides a widget in Qt, so the tree has to be shown again.
    tree->show();
    tree->update();
}

// Reverses attachTree. The signals are cut first so that the changes made to the tree afterwards
// no longer reach this screen's handlers.
void TPFScope::detachTree()
{
    TAreaTree *tree = Tree();
    for (const QMetaObject::Connection &c : m_treeConnections)
        disconnect(c);
    m_treeConnections.clear();
    // If the tree was not attached, or has since been moved elsewhere, there is nothing to give
    // back.
    if (!tree || tree->parentWidget() != TreePanel)
        return;
    tree->viewport()->removeEventFilter(this);
    tree->viewport()->setAcceptDrops(false);
    tree->setContextMenuPolicy(Qt::DefaultContextMenu);
    tree->hide();
    for (int n = 1; n <= tree->NodeCount(); ++n)
        tree->Item(n)->setIcon(0, QIcon());
    TreePanel->layout()->removeWidget(tree);
    // Without this the tree would remain a child of TreePanel and be deleted along with it.
    tree->setParent(m_treeParent);
}

// Finishes the screen once the kind of estimate is known: hides what a contents estimate does not
// use, takes over the tree, decides which depreciation rows and which note to show, and then fills
// in the figures.
void TPFScope::FormShow()
{
    // A contents estimate loses the roof, elevation and global buttons, and its areas have a name
    // but no dimensions to edit, so the Dims commands are relabelled. dimsOf follows the same rule
    // when it picks a dialog.
    if (isContents()) {
        EstimatePanel->setTitle(isContractor() ? QStringLiteral("CONTENTS ESTIMATE TOTALS") : QStringLiteral("INVENTORY TOTALS"));
        for (QPushButton *b : {BitBtn4, BitBtnElev, BitBtn10})
            b->hide();
        BitBtn8->setText(QStringLiteral("Name"));
        BitBtn8->setToolTip(QStringLiteral("Edit Name"));
        AreaPopup->findChild<QAction *>(QStringLiteral("Dims1"))->setText(QStringLiteral("Edit Name"));
    } else {
        EstimatePanel->setTitle(QStringLiteral("ESTIMATE TOTALS"));
        BitBtn4->setEnabled(true);
    }
    // The pictures are loaded before attachTree because that call gives every existing node its
    // icon from them.
    m_roofPicture = QPixmap(ResolvePath(GraphicsDir, QStringLiteral("roof.bmp")));
    m_elevationPicture = QPixmap(ResolvePath(GraphicsDir, QStringLiteral("elev.bmp")));
    m_areaPicture = QPixmap(ResolvePath(GraphicsDir, QStringLiteral("outleaf.bmp")));
    attachTree();
    if (!isContractor()) {
        for (size_t r = 1; r < 5; ++r)
            AreaRows[r].setVisible(true);
        // Row 7 is the contractor edition's final total; in the other edition ShowRecap fills rows
        // 0 to 6.
        EstimateRows[7].setVisible(false);
        // Replacement-cost qualification: the depreciation rows only when it applies.
        const bool force = estimateFlag("ForceRCC");
        // When ForceRCC is set the rows are shown without looking at the coverage. Otherwise they
        // stay hidden unless the coverage record is found and passes the test below.
        bool shown = force;
        if (!force && estimateFlag("ApplyCoverage")) {
            orv::db::Table coverage(m_claimFolder, QStringLiteral("Coverage.db"));
            AbortIfFailed(SafeOpen(&coverage, kMsgId));
            SafeCloseScope closeCoverage(&coverage);
            if (coverage.findKey({int(estimateField("Coverage"))})) {
                const bool rcc = estimateFlag("RccApplies");
                // With Coinsurance 80 and VRCV 200000 the threshold is 160000.00. An ActualLimit
                // of 160000 qualifies, while 150000 does not and the rows stay hidden. A threshold
                // of 0 does not qualify, although every nonnegative limit would reach it.
                const double threshold = RoundPlaces(estimateField("Coinsurance") / 100 * estimateField("VRCV"), 2);
                const bool qualified = (coverage.fieldByName(QStringLiteral("ActualLimit"))->asFloat() >= threshold &&
                                        threshold > 0) ||
                                       force;
                shown = qualified && rcc;
            }
        }
        m_rccRows = shown;
        // These are the recoverable and nonrecoverable rows in both panels. The total depreciation
        // in row 3 stays visible either way.
        for (size_t r : {size_t(1), size_t(2)}) {
            AreaRows[r].setVisible(shown);
            EstimateRows[r].setVisible(shown);
        }
    }
    TEstimateTypeHistoryTotals history;
    // Contents is tested first, so a contents estimate uses 9 whatever IsAPSEstimate would answer.
    const int type = isContents() ? 9 : IsAPSEstimate() ? 8 : 2;
    GetEstimateTypeHistoryTotals(m_claimFolder, type, history);
    if (history.SupplementCount > 0) {
        SupplementPanel->findChild<QLabel *>(QStringLiteral("SupplementText"))->show();
        // The panel may have been laid out for smaller text, so it gets whichever is larger, the
        // scaled height or what its contents need.
        SupplementPanel->setFixedHeight(std::max(ScaleY(82), SupplementPanel->minimumSizeHint().height()));
        SupplementPanel->show();
    } else {
        // Without supplements the note takes no room (its title would be cut).
        SupplementPanel->setFixedHeight(1);
        SupplementPanel->findChild<QLabel *>(QStringLiteral("SupplementText"))->hide();
        SupplementPanel->hide();
    }
    // Nodes are numbered from 1 and 0 means no selection. With nothing selected the first node is
    // highlighted, so the area panel has something to show.
    if (Tree() && Tree()->NodeCount() > 0) {
        if (!Tree()->Selected())
            Tree()->SetSelected(1);
        Outline1Click();
    }
    // Outline1Click has already refreshed the recap when there are nodes. This call also covers an
    // empty tree, where the amounts have to be cleared.
    ShowRecap();
}

// Reached from closeEvent and again from the destructor. The flag is set before the work starts,
// so a close that is broken off by an error is not repeated by the second call.
void TPFScope::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    detachTree();
    // A failed post of the estimate is swallowed so that the areas table below still gets posted
    // and closed.
    orv::IgnoringFailures([] { SafePost(EstimateTable, kMsgId); });
    if (m_areaTable) {
        SafePost(m_areaTable.get(), kMsgId);
        SafeClose(m_areaTable.get(), kMsgId);
        // The global is cleared just when it still points at this table, so a pointer that has
        // since been set to another table is left alone.
        if (AreaTable == m_areaTable.get())
            AreaTable = nullptr;
        m_areaTable.reset();
    }
}

// ---- the recap

void TPFScope::ShowRecap()
{
    // An override flag makes the amount entered by the user replace the stored one; the deductible
    // below follows the same pattern.
    const double salvage = estimateFlag("ORSalvage") ? estimateField("UserSalvage") : estimateField("Salvage");
    double deductible = 0;
    if (estimateFlag("ORDeductible")) {
        deductible = estimateField("UserDeductible");
    } else {
        bool applies = false;
        double limit = 0;
        // A failed coverage lookup does not stop the recap from being drawn. The applies and limit
        // values are needed for the call and not used afterwards.
        orv::IgnoringFailures([&] { GetCurrentCoverageTerms(applies, limit, deductible); });
    }
    const double removal = estimateField("RemovalProtection");
    TAreaTree *tree = Tree();
    // Without areas every amount is blanked, the estimate's own totals included, and the method
    // stops before it changes which rows are visible.
    if (!tree || tree->NodeCount() == 0) {
        for (const RecapRow &r : AreaRows)
            r.amount->clear();
        for (const RecapRow &r : EstimateRows)
            r.amount->clear();
        return;
    }
    const TKVWAreaTotals *area = tree->Data(tree->Selected());
    // With no node highlighted the area rows keep their last text, while the estimate rows below
    // are still refreshed.
    if (area) {
        AreaRows[0].amount->setText(money(area->GetRCV(ckAll)));
        AreaRows[1].amount->setText(money(area->GetRecDep(ckAll)));
        AreaRows[2].amount->setText(money(area->GetNonRecDep(ckAll)));
        AreaRows[3].amount->setText(money(area->GetRecDep(ckAll) + area->GetNonRecDep(ckAll)));
        AreaRows[4].amount->setText(money(area->GetACV(ckAll)));
    }
    // Adds the named columns. A column the table lacks contributes 0.
    auto sum = [](std::initializer_list<const char *> names) {
        double total = 0;
        for (const char *n : names)
            total += estimateField(n);
        return total;
    };
    if (isContractor()) {
        // The order follows the contractor captions set in buildScreen: line items, overhead,
        // profit, taxes, add-on items.
        const double values[] = {estimateField("RCV"), estimateField("O_RCV"), estimateField("P_RCV"),
                                 estimateField("ST_RCV"), estimateField("ADD_RCV")};
        for (size_t r = 0; r < 5; ++r)
            EstimateRows[r].amount->setText(money(values[r]));
        // For line items 1000, overhead 100, profit 100, taxes 50, no add-ons and salvage 50 this
        // gives 1200. With a deductible of 500 the rows show 1200, 500 and a final 700. With a
        // deductible of 0 the sub-total and deductible rows disappear and the final row shows
        // 1200.
        const double subTotal = sum({"RCV", "O_RCV", "P_RCV", "ADD_RCV", "ST_RCV"}) - salvage;
        const bool withDeductible = deductible != 0;
        EstimateRows[5].setVisible(withDeductible);
        EstimateRows[6].setVisible(withDeductible);
        EstimateRows[7].setVisible(true);
        EstimateRows[5].amount->setText(money(subTotal));
        EstimateRows[6].amount->setText(money(deductible));
        EstimateRows[7].amount->setText(money(withDeductible ? subTotal - deductible : subTotal));
        return;
    }
    // This edition also includes the MCA columns, which the contractor sum leaves out. Salvage
    // comes off the replacement cost and the actual cash value, but not off the depreciation
    // figures.
    const double rcv = sum({"RCV", "MCA_RCV", "O_RCV", "P_RCV", "ADD_RCV", "ST_RCV"}) - salvage;
    const double rec = sum({"Recoverable", "MCA_REC", "O_REC", "P_REC", "ADD_REC", "ST_REC"});
    const double non = sum({"Nonrecoverable", "MCA_NON", "O_NON", "P_NON", "ADD_NON", "ST_NON"});
    const double acv = sum({"ACV", "MCA_ACV", "O_ACV", "P_ACV", "ADD_ACV", "ST_ACV"}) - salvage;
    EstimateRows[0].amount->setText(money(rcv));
    EstimateRows[1].amount->setText(money(rec));
    EstimateRows[2].amount->setText(money(non));
    EstimateRows[3].amount->setText(money(rec + non));
    EstimateRows[4].amount->setText(money(acv));
    EstimateRows[5].amount->setText(money(deductible));
    // The deductible can reduce the claim to 0 but not below, and removal protection is added
    // after that limit. An actual cash value of 400 with a deductible of 500 and removal of 50
    // gives 50, not -50.
    EstimateRows[6].amount->setText(money(std::max(acv - deductible, 0.0) + removal));
}

// ---- positions

bool TPFScope::locate(int node)
{
    // Moves AreaTable to the record of the given node. It returns false for a node without totals,
    // a missing table or an area id with no record, and in the first two cases the table's
    // position is left alone. Since the table is shared, each call changes the current record for
    // the other methods too.
    TAreaTree *tree = Tree();
    const TKVWAreaTotals *totals = tree ? tree->Data(node) : nullptr;
    return totals && AreaTable && AreaTable->findKey({totals->AreaID});
}

// Copies the shape of the tree into the area records, so it has to run after any change in order
// or nesting. Every node is rewritten because one insertion or move can shift the numbers of the
// nodes after it.
void TPFScope::SaveTreeOrder()
{
    TAreaTree *tree = Tree();
    if (!tree || !AreaTable)
        return;
    // Pending changes are posted first because the loop moves the table to other records.
    AbortIfFailed(SafePost(AreaTable, kMsgId));
    {
        orv::db::BulkWrite bulk(*m_areaTable);
        int prefix = 1;
        for (int i = 1; i <= tree->NodeCount(); ++i) {
            // A node without a record is skipped but still uses up its position, so OrderID can
            // have gaps where PagePrefix has none.
            if (!locate(i))
                continue;
            AbortIfFailed(SafeEdit(AreaTable, kMsgId));
            AreaTable->fieldByName(QStringLiteral("OrderID"))->setAsInteger(i);
            AreaTable->fieldByName(QStringLiteral("PagePrefix"))->setAsInteger(prefix);
            AreaTable->fieldByName(QStringLiteral("ParentID"))->setAsInteger(tree->Parent(i));
            AreaTable->fieldByName(QStringLiteral("Level"))->setAsInteger(tree->Level(i));
            SafePostOrAbort(AreaTable, kMsgId);
            bulk.rowDone();
            // A group receives the current prefix but does not use it up. For a group, a kitchen,
            // a bath and a roof in that order, OrderID runs 1, 2, 3, 4 and PagePrefix 1, 1, 2, 3.
            if (tree->Data(i)->AreaKind != akGroup)
                ++prefix;
        }
        // Reached once the loop has finished; a post that aborts leaves the block before the
        // commit.
        bulk.commit();
    }
    // The loop leaves the table on the last node it found, so it goes back to the highlighted one,
    // which later steps take to be the current record.
    locate(tree->Selected());
    CurrentEstimate->Retotal();
}

// Returns the highlighted node with AreaTable on its record, or 0 if there is none. The
// description is filled on success alone.
int TPFScope::locateHighlighted(QString &description)
{
    TAreaTree *tree = Tree();
    const int node = tree ? tree->Selected() : 0;
    if (!tree || !tree->Data(node) || !locate(node))
        return 0;
    description = AreaTable->fieldByName(QStringLiteral("Description"))->asString();
    return node;
}

// Shared ending for editing, deleting, copying and cloning. It also runs after most cancelled
// dialogs, which brings the table position and the recap back in line. The recap comes last
// because it reads the totals that the earlier steps refresh.
void TPFScope::closingSequence()
{
    CurrentEstimate->Retotal();
    SaveTreeOrder();
    RetotalEstimate();
    Outline1Click();
}

// Keeps AreaTable on the highlighted node's record. Besides the tree's own signal, other methods
// call this directly after changing the tree or the totals, to restore the position and redraw the
// recap.
void TPFScope::Outline1Click()
{
    TAreaTree *tree = Tree();
    if (tree && tree->Data(tree->Selected())) {
        locate(tree->Selected());
        BitBtn9->setEnabled(true);
    }
    ShowRecap();
}

// ---- new areas

void TPFScope::appendNewArea(bool group, bool roof, bool elevation, const QString &description)
{
    // Leaves the new record appended but not posted. The caller lets the user complete it and must
    // then either post or cancel it, and it adds the tree node after a successful post.
    AbortIfFailed(SafeAppend(AreaTable, kMsgId));
    auto set = [](const char *name, const QVariant &value) {
        // A column that the table does not have is skipped without an error.
        if (Field *f = AreaTable->findField(QLatin1String(name)))
            f->setValue(value);
    };
    set("UniqueTransaction", GetClaimAutoInc(kAreaCounter));
    set("IsGroup", group);
    set("IsRoof", roof);
    set("IsElevation", elevation);
    set("IsBasement", false);
    set("IsElevated", false);
    set("EstimateID", m_estimateId);
    set("Description", description);
    set("HighestPicked", 0);
    set("HighestCustom", 100000);
    set("HighestSplit", 200000);
    set("Pic1", 0);
    set("Pic2", 0);
    set("DrawMe", false);
}

// Adds the node for a record that has just been posted and is still current: the text is read from
// that record, and SaveTreeOrder has to find it by its id. A highlighted group takes the new node
// as a child. In every other case, even with an area inside a group highlighted, the node goes to
// the top level.
void TPFScope::placeNewNode(std::unique_ptr<TKVWAreaTotals> totals, bool asTopLevel)
{
    TAreaTree *tree = Tree();
    const int selected = tree->Selected();
    const bool intoGroup = !asTopLevel && tree->Data(selected) && tree->Data(selected)->AreaKind == akGroup;
    const QString text = AreaTable->fieldByName(QStringLiteral("Description"))->asString();
    // Parent 0 stands for the top level. Ownership of the totals passes to the tree here, so the
    // pointer must not be used afterwards.
    const int node = tree->AddChild(intoGroup ? selected : 0, text, std::move(totals));
    if (intoGroup)
        tree->Item(selected)->setExpanded(true);
    setItemPicture(tree->Item(node));
    tree->SetSelected(node);
    tree->update();
    // The node is selected before this call, because SaveTreeOrder returns the table to the
    // selected node when it is done.
    SaveTreeOrder();
    Outline1Click();
}

// Appends a record, lets the user fill it in, then posts it and adds the node. Nothing is added to
// the tree until the post has succeeded, so a cancel has just the record to undo.
void TPFScope::BBClaimClick()
{
    Quietly([this] {
        appendNewArea(false, false, false, QStringLiteral("Untitled Area"));
        bool accepted = false;
        if (!isContents()) {
            // The dialog is not handed a record. The new one is AreaTable's current record while
            // the dialog is open.
            const auto dims = NewAreaDimsScreen(this);
            accepted = orv::controls::ShowModal(*dims) == orv::mrOk;
        } else {
            QString name = QStringLiteral("Untitled Area");
            accepted = orv::Messages().inputQuery(QStringLiteral("New Area"), QStringLiteral("Enter Area Name"), name);
            // Names are cut to 40 characters here and in the other places where the user types
            // one.
            if (accepted)
                AreaTable->fieldByName(QStringLiteral("Description"))->setAsString(name.left(40));
        }
        if (!accepted) {
            // Drops the record that appendNewArea left unposted.
            AbortIfFailed(SafeCancel(AreaTable, kMsgId));
            return;
        }
        SafePostOrAbort(AreaTable, kMsgId);
        const int id = AreaTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        placeNewNode(std::make_unique<TKVWAreaTotals>(id, akArea), false);
    });
}

// Works like a new area but needs just a name, and the prompt is the same for every kind of
// estimate.
void TPFScope::BitBtn2Click()
{
    Quietly([this] {
        appendNewArea(true, false, false, QStringLiteral("Untitled Group"));
        QString name = QStringLiteral("Untitled Group");
        if (!orv::Messages().inputQuery(QStringLiteral("New Group"), QStringLiteral("Enter Group Name"), name)) {
            AbortIfFailed(SafeCancel(AreaTable, kMsgId));
            return;
        }
        AreaTable->fieldByName(QStringLiteral("Description"))->setAsString(name.left(40));
        SafePostOrAbort(AreaTable, kMsgId);
        const int id = AreaTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        // The true argument puts a new group at the top level even when another group is
        // highlighted. It can be dragged into that group afterwards.
        placeNewNode(std::make_unique<TKVWAreaTotals>(id, akGroup), true);
    });
}

// A tag of 1 creates an elevation and any other value a roof; both use the roofing screen.
void TPFScope::BitBtn4Click(int tag)
{
    Quietly([this, tag] {
        const bool elevation = tag == 1;
        // IsRoof is set for elevations too. That is how dimsOf later knows to open the roofing
        // screen for them, while IsElevation and the node's kind tell the two apart.
        appendNewArea(false, true, elevation, elevation ? QStringLiteral("Exterior Elevation") : QStringLiteral("Roof"));
        bool accepted = false;
        {
            // The inner block ends the roofing screen before the record is posted or cancelled.
            TRoofingScreen roofing(this);
            RoofingScreen = &roofing;
            accepted = orv::controls::ShowModal(roofing) == orv::mrOk;
        }
        if (!accepted) {
            AbortIfFailed(SafeCancel(AreaTable, kMsgId));
            return;
        }
        SafePostOrAbort(AreaTable, kMsgId);
        const int id = AreaTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        placeNewNode(std::make_unique<TKVWAreaTotals>(id, elevation ? akElevation : akRoof), false);
    });
}

// ---- scope sheet

void TPFScope::BitBtn5Click(bool button)
{
    // A group has no line items of its own to scope. Double clicking a group is also the usual way
    // to expand it, so the message appears for the button alone.
    TAreaTree *tree = Tree();
    const TKVWAreaTotals *totals = tree ? tree->Data(tree->Selected()) : nullptr;
    if (!totals)
        return;
    // runScopeSheet takes the area id from AreaTable's current record, so the table has to be on
    // the highlighted node first.
    locate(tree->Selected());
    if (totals->AreaKind == akGroup) {
        if (button)
            orv::Messages().messageDlg(QStringLiteral("You cannot scope a group."), orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    runScopeSheet(false);
}

void TPFScope::BitBtn10Click()
{
    TAreaTree *tree = Tree();
    if (!tree || tree->NodeCount() == 0) {
        orv::Messages().messageDlg(QStringLiteral("Global Mode Doesn't Work Until Areas Are Created"),
                                   orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    runScopeSheet(true);
}

// Marks the line items, opens the sheet's two item tables on repairs.db and shows the sheet. With
// global set it works on the items of the whole estimate, otherwise on those of the current area.
// The caller must already have put AreaTable on that area.
void TPFScope::runScopeSheet(bool global)
{
    TAreaTree *tree = Tree();
    // Can be null in global mode when no node is highlighted; the cleanup checks for that before
    // reloading.
    TKVWAreaTotals *totals = tree->Data(tree->Selected());
    if (!SelectEstimateDatabase(true))
        return;
    TAreaTable *areas = m_areaTable.get();
    // A closed or empty areas table gives id 0, and the item filter then becomes Area = 0.
    const int areaId = areas->active() && !areas->isEmpty()
                           ? areas->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger()
                           : 0;
    // Declared before the cleanup object and so destroyed after it, which lets the cleanup still
    // reach the sheet's tables.
    auto sheet = std::make_unique<TScopeSheet>(this);
    sheet->AreaTotals = totals;
    sheet->ClaimFolder = m_claimFolder;
    // Whatever ends the sheet, the marks go, the tables close and the totals follow the
    // line items.
    struct Finally {
        TPFScope *screen;
        TScopeSheet *sheet;
        TAreaTable *areas;
        TKVWAreaTotals *totals;
        bool global;
        ~Finally()
        {
            // Each stage ignores its own failures, so one that fails does not keep the later ones
            // from running, and no exception leaves the destructor. The marks are removed first,
            // while RepairsTable is still open.
            orv::IgnoringFailures([&] {
                if (global)
                    areas->ClearMarkedItems();
                else
                    areas->UnmarkAreaItems(RepairsTable);
            });
            for (orv::db::DataSet *t : {static_cast<orv::db::DataSet *>(RepairsTable),
                                        static_cast<orv::db::DataSet *>(sheet->vssItemTable),
                                        static_cast<orv::db::DataSet *>(sheet->VssItemTable2)})
                orv::IgnoringFailures([&] { SafeClose(t, kMsgId); });
            // A global change can touch any area, so the whole estimate is rebuilt. After a single
            // area, its own totals are reloaded and the lighter retotal follows. Outline1Click
            // then puts AreaTable back on the highlighted node and shows the new figures.
            orv::IgnoringFailures([&] {
                if (global)
                    CurrentEstimate->Build(screen->ClaimFolder());
                else if (totals)
                    totals->Load(GetClaimDir().isEmpty() ? screen->ClaimFolder() : GetClaimDir());
                if (global)
                    RetotalEstimate();
                else
                    RetotalCurrentEstimate();
                screen->Outline1Click();
            });
        }
    } finally{this, sheet.get(), areas, totals, global};
    Quietly([&] {
        // RepairsTable is shared, so it is closed and stripped of any index or filter set earlier.
        // A leftover filter would keep some items from being marked.
        RepairsTable->close();
        RepairsTable->setDatabaseName(m_claimFolder);
        RepairsTable->setTableName(QStringLiteral("repairs.db"));
        RepairsTable->setIndexName(QString());
        RepairsTable->setFiltered(false);
        RepairsTable->setFilter(QString());
        AbortIfFailed(SafeOpen(RepairsTable, kMsgId));
        if (Field *quantity = RepairsTable->findField(QStringLiteral("Quantity")))
            quantity->setDisplayFormat(QStringLiteral("#.#"));
        {
            BusyCursor busy;
            sheet->SetGlobalMode(global);
            if (global)
                areas->MarkEstimateItems(RepairsTable, m_estimateId);
            else
                areas->MarkAreaItems(RepairsTable);
            // Both tables read the same repairs.db as RepairsTable, but each has its own position
            // and filter.
            for (orv::db::Table *t : {sheet->vssItemTable, sheet->VssItemTable2}) {
                t->setDatabaseName(m_claimFolder);
                t->setTableName(QStringLiteral("repairs.db"));
                AbortIfFailed(SafeOpen(t, kMsgId));
                AbortIfFailed(SafeSetIndex(t, QStringLiteral("UserOrder"), kMsgId));
                // For a single area both tables are limited to it, for example by Area = 7. In
                // global mode the first table shows the items of all areas and the second alone
                // keeps the area filter.
                if (!global || t == sheet->VssItemTable2) {
                    t->setFilter(QStringLiteral("Area = ") + QString::number(areaId));
                    t->setFiltered(true);
                }
            }
        }
        sheet->setWindowTitle(global ? QStringLiteral("Virtual Scope Sheet - GLOBAL MODE")
                                     : QStringLiteral("Virtual Scope Sheet - ") +
                                           areas->fieldByName(QStringLiteral("Description"))->asString());
        // The result is ignored, because the cleanup does the same work however the sheet is
        // closed.
        orv::controls::ShowModal(*sheet);
    });
}

// ---- dimensions and names

void TPFScope::dimsOf(int node)
{
    // Opens the editor that suits the node: a name prompt for a group or a contents area, the
    // roofing screen for a roof or elevation, and the dimensions screen for the rest. The closing
    // sequence follows whether the user accepts or cancels.
    TAreaTree *tree = Tree();
    TKVWAreaTotals *totals = tree->Data(node);
    if (!totals || !locate(node))
        return;
    AbortIfFailed(SafeEdit(AreaTable, kMsgId));
    // Cancelling the prompt cancels the edit started above, so the record is not left in edit
    // state.
    auto rename = [&](const QString &caption) {
        QString name = AreaTable->fieldByName(QStringLiteral("Description"))->asString();
        if (orv::Messages().inputQuery(caption, QStringLiteral("Enter New Name"), name)) {
            AreaTable->fieldByName(QStringLiteral("Description"))->setAsString(name.left(40));
            SafePostOrAbort(AreaTable, kMsgId);
            // The text is read back from the field and not taken from the prompt, so the tree
            // shows the name as it was stored after being cut.
            tree->SetText(node, AreaTable->fieldByName(QStringLiteral("Description"))->asString());
        } else {
            AbortIfFailed(SafeCancel(AreaTable, kMsgId));
        }
    };
    if (totals->AreaKind == akGroup) {
        rename(QStringLiteral("Rename Group"));
    } else {
        // The height is taken before the dialog can change it, because RecomputeAreaQuantities
        // needs the old value. If a flat area of height 8 is turned into a vaulted one, the old
        // height passed on is still 8.
        const bool vaulted = AreaTable->fieldByName(QStringLiteral("IsVaulted"))->asBoolean();
        const double oldHeight = AreaTable->fieldByName(vaulted ? QStringLiteral("VaultHeight") : QStringLiteral("Height"))
                                     ->asFloat();
        const bool roof = AreaTable->fieldByName(QStringLiteral("IsRoof"))->asBoolean();
        // A roof keeps its roofing screen even in a contents estimate; just its other areas are
        // reduced to a rename.
        if (!roof && isContents()) {
            rename(QStringLiteral("Rename Area"));
        } else {
            bool accepted = false;
            if (roof) {
                TRoofingScreen roofing(this);
                RoofingScreen = &roofing;
                accepted = orv::controls::ShowModal(roofing) == orv::mrOk;
            } else {
                const auto dims = NewAreaDimsScreen(this);
                accepted = orv::controls::ShowModal(*dims) == orv::mrOk;
            }
            if (accepted) {
                // The new dimensions must be in the table before the quantities are recomputed and
                // the totals are loaded again.
                SafePostOrAbort(AreaTable, kMsgId);
                tree->SetText(node, AreaTable->fieldByName(QStringLiteral("Description"))->asString());
                RecomputeAreaQuantities(oldHeight);
                // Failing to load the totals aborts, which also skips the closing sequence.
                if (!totals->Load(m_claimFolder))
                    orv::SilentAbort();
            } else {
                AbortIfFailed(SafeCancel(AreaTable, kMsgId));
            }
        }
    }
    closingSequence();
}

void TPFScope::BitBtn8Click()
{
    TAreaTree *tree = Tree();
    if (tree && tree->Selected())
        dimsOf(tree->Selected());
}

// ---- delete, copy, clone

void TPFScope::BitBtn6Click()
{
    // Asks for confirmation, deletes the stored data and then the node. Paid items change the
    // wording of the question but do not prevent the deletion.
    TAreaTree *tree = Tree();
    const int node = tree ? tree->Selected() : 0;
    const TKVWAreaTotals *totals = tree ? tree->Data(node) : nullptr;
    if (!totals)
        return;
    const QString name = tree->Text(node);
    QString text;
    if (totals->AreaKind == akGroup) {
        text = GroupHasPaidItems(node) ? QStringLiteral("Group [") + name + QStringLiteral("] has PAID items.\r\n") +
                                             QStringLiteral("Are you sure you want to delete Entire Group [") + name +
                                             QStringLiteral("]?")
                                       : QStringLiteral("Delete Entire Group [") + name + QStringLiteral("]");
    } else {
        // AreaHasPaidItems takes no argument and depends on the current record, unlike
        // GroupHasPaidItems, which is given the node.
        locate(node);
        const char *kind = totals->AreaKind == akElevation ? "Elevation" : totals->AreaKind == akRoof ? "Roof" : "Area";
        text = AreaHasPaidItems() ? QLatin1String(kind) + QStringLiteral(" [") + name + QStringLiteral("] has PAID items.\r\n") +
                                        QStringLiteral("Are you sure you want to delete ") + QLatin1String(kind) +
                                        QStringLiteral(" [") + name + QStringLiteral("]?")
                                  : QStringLiteral("Delete ") + QLatin1String(kind) + QStringLiteral(" [") + name +
                                        QStringLiteral("]");
    }
    if (orv::Messages().messageDlg(text, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    const BusyCursor busy;
    // The stored data goes first, while the node number still identifies the area or group.
    // Removing the node renumbers those after it, and closingSequence then saves the new order.
    // The totals pointer must not be used after this.
    DeleteAreaNode(node);
    tree->DeleteNode(node);
    closingSequence();
}

// Copies the highlighted node, highlights the copy and opens its name or dimensions for editing.
void TPFScope::BitBtn3Click()
{
    TAreaTree *tree = Tree();
    QString description;
    const int node = locateHighlighted(description);
    if (!node)
        return;
    const TKVWAreaTotals *totals = tree->Data(node);
    // A value above 0 is the node number of the copy; -1 stays when the user declines.
    int copy = -1;
    if (totals->AreaKind == akGroup) {
        const QString question =
            GroupHasPaidItems(node)
                ? QStringLiteral("The copied from Group has PAID Items. \r\nThe new group(s)/area(s) items will not "
                                 "contain PAYMENT information\r\nDo you want to copy Group [") +
                      description + QStringLiteral("] Contents Also?")
                : QStringLiteral("Copy Group Contents Also ");
        // For a group the answer decides how much is copied: No still copies the group itself,
        // without its contents. For a single area further down, No copies nothing.
        const bool contents =
            orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes;
        TForm_WaitAnim *wait =
            ShowWaitAnim(contents ? QStringLiteral("Copying Group Area(s)") : QStringLiteral("Copying Area(s)"), aviCopyFiles);
        // Closes the wait window even when the copying below throws.
        struct Close {
            TForm_WaitAnim *w;
            ~Close() { CloseWaitAnim(w); }
        } close{wait};
        copy = contents ? CopyAreaTree(node, node, false) : CopyArea(node, node, false);
    } else {
        const QString question = AreaHasPaidItems()
                                     ? QStringLiteral("The copied from area has PAID Items. \r\nThe new area items will "
                                                      "not contain PAYMENT information\r\nAre you sure you want to COPY "
                                                      "Area [") +
                                           description + QStringLiteral("]?")
                                     : QStringLiteral("Are you sure you want to COPY Area [") + description +
                                           QStringLiteral("]");
        if (orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes)
            copy = CopyArea(node, node, false);
    }
    if (copy > 0) {
        setItemPicture(tree->Item(copy));
        // The nodes of a subtree have consecutive numbers. A group copied to node 5 with three
        // areas below it needs pictures for nodes 5 to 8.
        for (int n = copy; n <= tree->LastInSubtree(copy); ++n)
            setItemPicture(tree->Item(n));
        tree->SetSelected(copy);
    }
    closingSequence();
    // Comes after the closing sequence so that the copy's position is already saved when its
    // dialog opens. dimsOf then runs the closing sequence again for whatever the user changes.
    if (copy > 0)
        dimsOf(tree->Selected());
}

// Makes several copies in one go. The question about paid items is part of the prompt for the
// number, so Cancel there answers both.
void TPFScope::BitBtn7Click()
{
    TAreaTree *tree = Tree();
    QString description;
    const int node = locateHighlighted(description);
    if (!node)
        return;
    const TKVWAreaTotals *totals = tree->Data(node);
    const bool group = totals->AreaKind == akGroup;
    const QString tail = QStringLiteral("\r\n\r\n  Enter Number of Clones and click OK to accept,\r\n  else click CANCEL");
    QString caption = group ? QStringLiteral("Clone Group") : QStringLiteral("Clone Area");
    QString prompt = QStringLiteral("Enter Number of Clones");
    // The area test relies on locateHighlighted having put AreaTable on the node's record.
    if (group && GroupHasPaidItems(node))
        prompt = QStringLiteral("  The group to be cloned has PAID Items. \r\n  The new group(s)/area(s) items will not "
                                "contain PAYMENT information  \r\n  Are you sure you want to CLONE Group [") +
                 description + QStringLiteral("]?") + tail;
    else if (!group && AreaHasPaidItems())
        prompt = QStringLiteral("  The area to be cloned has PAID Items. \r\n  The new area(s) items will not contain "
                                "PAYMENT information  \r\n  Are you sure you want to CLONE Area [") +
                 description + QStringLiteral("]?") + tail;
    QString count = QStringLiteral("2");
    if (orv::Messages().inputQuery(caption, prompt, count)) {
        bool whole = false;
        // The text must be a whole number above 0 once outer spaces are removed. An entry of 3
        // with a trailing space gives three clones, while 2.5, 0 or -1 creates none and shows no
        // message.
        const int n = count.trimmed().toInt(&whole);
        if (whole && n > 0) {
            TWaitForm wait;
            wait.SetCaption(group ? QStringLiteral("Cloning Selected Group") : QStringLiteral("Cloning Selected Area"));
            wait.SetStep(1);
            wait.SetProgress(0, n);
            // The callback moves the progress bar from 0 to n as clones are finished. A result
            // above 0 is the node to highlight.
            const int last = CloneArea(node, n, [&wait, n](int done) { wait.SetProgress(done, n); });
            // A single node number comes back for possibly many new nodes, so the pictures are set
            // for the whole tree.
            for (int k = 1; k <= tree->NodeCount(); ++k)
                setItemPicture(tree->Item(k));
            if (last > 0)
                tree->SetSelected(last);
        }
    }
    closingSequence();
}

// ---- moving

bool TPFScope::eventFilter(QObject *watched, QEvent *event)
{
    // Handles dragging within the tree. A press remembers the node, a long enough move starts the
    // drag, and the drop passes both node numbers to AreaListDragDrop. Presses and short moves go
    // on to the base class, so ordinary clicking keeps working.
    TAreaTree *tree = Tree();
    if (!tree || watched != tree->viewport())
        return TOrvaneReportForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Any button but the left one stores 0, which keeps the move handler from starting a drag.
        m_dragSource = e->button() == Qt::LeftButton ? tree->NodeOf(tree->itemAt(e->position().toPoint())) : 0;
        m_pressPos = e->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Small movements during a click must not start a drag. With a start distance of 10
        // pixels, a move of 6 across and 4 down is just enough, because the two are added.
        if (m_dragSource && (e->buttons() & Qt::LeftButton) &&
            (e->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            auto *drag = new QDrag(tree);
            auto *data = new QMimeData;
            // The node number travels as text under a private format, by which the handlers below
            // recognise this kind of drag and refuse others.
            data->setData(QStringLiteral("application/x-orvane-area"), QByteArray::number(m_dragSource));
            drag->setMimeData(data);
            // Blocks until the drag ends, so the Drop case below runs inside this call. Qt deletes
            // the drag object, which owns the data.
            drag->exec(Qt::MoveAction);
            // Cleared so that further movement does not start the same drag again.
            m_dragSource = 0;
            tree->update();
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves the two cases.
        auto *e = static_cast<QDropEvent *>(event);
        if (!e->mimeData()->hasFormat(QStringLiteral("application/x-orvane-area")))
            return false;
        // Highlights the node under the pointer to show where the drop would land. This also
        // changes the selection, so AreaTable and the recap follow the pointer.
        if (QTreeWidgetItem *item = tree->itemAt(e->position().toPoint()))
            tree->setCurrentItem(item);
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (!e->mimeData()->hasFormat(QStringLiteral("application/x-orvane-area")))
            return false;
        const int source = e->mimeData()->data(QStringLiteral("application/x-orvane-area")).toInt();
        const int target = tree->NodeOf(tree->itemAt(e->position().toPoint()));
        e->setDropAction(Qt::CopyAction); // the tree itself moves nothing
        e->accept();
        Quietly([&] { AreaListDragDrop(source, target); });
        return true;
    }
    default:
        break;
    }
    return TOrvaneReportForm::eventFilter(watched, event);
}

// Moves one node into or beside another and saves the new order. Drops on empty space, on the node
// itself or inside its own subtree change nothing.
void TPFScope::AreaListDragDrop(int source, int target)
{
    TAreaTree *tree = Tree();
    if (!tree || !tree->Data(source) || !tree->Data(target) || source == target)
        return;
    // A group dropped into its own subtree: nothing moves.
    if (tree->IsInSubtree(target, source))
        return;
    // The calls below move AreaTable around, so the id of the current record is kept and looked up
    // again at the end.
    const int remembered = AreaTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    if (locate(source)) {
        AbortIfFailed(SafeEdit(AreaTable, kMsgId));
        if (Field *oldAid = AreaTable->findField(QStringLiteral("oldaid")))
            oldAid->setAsInteger(0);
        SafePostOrAbort(AreaTable, kMsgId);
    }
    // Node numbers change during the move, so the totals object is used to recognise the node
    // afterwards.
    const TKVWAreaTotals *moved = tree->Data(source);
    locate(target);
    if (tree->Data(target)->AreaKind == akGroup) {
        const QString question = QStringLiteral("Move [") + tree->Text(source) + QStringLiteral("] into Group Called [") +
                                 tree->Text(target) + QStringLiteral("]?");
        // Answering No does not cancel the move: the node is then placed relative to the group
        // instead of inside it, as when the target is a plain area.
        if (orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes)
            tree->MoveNode(source, target, 0);
        else
            tree->MoveNode(source, 0, target);
    } else {
        tree->MoveNode(source, 0, target);
    }
    // Finds the moved node under its new number and highlights it before the order is saved.
    for (int n = 1; n <= tree->NodeCount(); ++n)
        if (tree->Data(n) == moved)
            tree->SetSelected(n);
    SaveTreeOrder();
    AreaTable->findKey({remembered});
}

// ---- notes and help

void TPFScope::BitBtn9Click()
{
    // Edits the Notes field of the highlighted area or group. The record goes into edit before the
    // dialog opens and is posted when it closes, whatever the dialog returns.
    TAreaTree *tree = Tree();
    if (!tree || tree->NodeCount() == 0 || !locate(tree->Selected()))
        return;
    Quietly([&] {
        TMTCom1 notes(this);
        MTCom1 = &notes;
        notes.setWindowTitle(tree->Data(tree->Selected())->AreaKind == akGroup ? QStringLiteral("Group Notes")
                                                                                : QStringLiteral("Area Notes"));
        notes.SetEditField(QStringLiteral("Notes"));
        notes.SetDataSet(AreaTable);
        AbortIfFailed(SafeEdit(AreaTable, kMsgId));
        orv::controls::ShowModal(notes);
        SafePostOrAbort(AreaTable, kMsgId);
    });
}

void TPFScope::BitBtn11Click()
{
    // Shows the topic that the constructor stored for this edition.
    ShowHelpTopic(property("HelpContext").toInt());
}

// Lets the screen be opened by its form name. The request's document id is used as the estimate id
// and its claim directory as the folder holding the tables.
void RegisterScopeDocumentForms()
{
    RegisterDocumentForm(QStringLiteral("TPFScope"), [](const DocumentFormRequest &request) -> TOrvaneReportForm * {
        return TPFScope::CreateForEstimate(request.owner, request.documentId, request.claimDir);
    });
}
