/*
 * Shows an estimate's items as a tree of areas, with receipt, limit and payment values, and lets
 * the user edit receipts, pay marked items and print. BuildPaymentTree reads the repair rows into
 * TTreeInfo records, which m_infos owns and the tree nodes point to. From then on the check box
 * state of an item node tells whether it is paid, marked or without a receipt, and UpdateSummary
 * counts from that. Edits and payments go through one live query, RepQuery: select the row, change
 * it, post it, reload the record, close. Area sums are kept by taking an item out before its
 * values change and adding it back afterwards.
 */
#include "settlement/Payments.h"

#include "claims/ClaimScreenSupport.h"
#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "printing/Mtprtq.h"
#include "settlement/PayAll.h"
#include "settlement/PayEdit.h"
#include "settlement/HintedButton.h"
#include "platform/dataui/DataGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kMsgId = 999;
// The data role under which each tree node holds the address of its TTreeInfo; AddTreeNode writes
// it and Info reads it.
constexpr auto kInfoRole = Qt::UserRole + 1;

// Rounds money to cents. The limit code compares stored amounts with == and !=, which is only
// dependable because both sides have been through this rounding.
double R2(double v)
{
    return RoundPlaces(v, 2);
}

// Whole quantities lose their decimals, others get two: 3 gives "3", 2.5 gives "2.50". Zero and
// negative values give an empty cell.
QString quantityText(double q)
{
    // Written as a negated test so that NaN also ends up as an empty cell.
    if (!(q > 0))
        return QString();
    return q == std::floor(q) ? QString::number(q, 'f', 0) : QString::number(q, 'f', 2);
}

QString dateText(const QDate &d)
{
    return d.isValid() ? orv::controls::DateToText(d) : QString();
}

// The value column of each item value.
constexpr int kValueColumn[9] = {pcTotalCost, pcSalesTax,  pcTotalRCV, pcReceiptAmount, pcReceiptTax,
                                 pcReceiptTotal, pcLimit, pcACVPaid, pcRCAmount};
} // namespace

// Picks the limit of an item and hands back the automatic one through the optional pointer. The
// automatic limit is the receipt total, capped at the total RCV; without a receipt it is the total
// RCV. With an RCV of 108.00, a receipt of 86.40 gives 86.40, a receipt of 120.00 gives 108.00 and
// no receipt gives 108.00.
double PaymentLimit(double totalRCV, double receiptTotal, double itemLimit, double shadow, double *automatic)
{
    const double autoLimit = receiptTotal != 0 && !(receiptTotal > totalRCV) ? receiptTotal : totalRCV;
    if (automatic)
        *automatic = autoLimit;
    // A stored limit that differs from its shadow marks an override and wins over the automatic
    // one. With limit 95 and shadow 108 the result is 95; with both at 108 the automatic limit
    // applies.
    return shadow != itemLimit ? itemLimit : autoLimit;
}

// Builds all widgets in code and connects them; no claim data is read here, that waits for
// FormShow.
TForm_Payments::TForm_Payments(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_Payments"));
    setWindowTitle(QStringLiteral("Schedule of deferred depreciation payments"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    ResizeScaled(this, 1100, 600);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    // Adds each button to the top row as it is created, so the order of these calls is the order
    // on screen.
    auto button = [&](const char *name, const char *caption, const char *hint) {
        return AddHintedButton(this, top, name, caption, hint);
    };
    BitBtn_edit = button("BitBtn_edit", "Edit Receipt / Payment",
                         "Enter or edit policyholder receipt information for highlighted item.");
    BitBtn_Pay = button("BitBtn_Pay", "Make a Payment",
                        "Pay and Lock all unpaid items that contain receipt information and are marked for payment");
    BitBtn_Print = button("BitBtn_Print", "Print Schedule", "Print current Schedule of RC Holdback Payments report");
    CB_MaxPayments = new QCheckBox(QStringLiteral("Max Screen on Start-up"), this);
    CB_MaxPayments->setObjectName(QStringLiteral("CB_MaxPayments"));
    top->addWidget(CB_MaxPayments);
    top->addStretch();
    HelpBtn = button("HelpBtn", "Help", "Total Page Help");
    BB_2 = button("BB_2", "Done", "Close Payment screen and return to Inventory Summary screen.");
    layout->addLayout(top);

    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setColumnCount(pcColumnCount);
    // The headings are matched to columns by position, so their order has to follow the pc column
    // constants.
    Tree->setHeaderLabels({QStringLiteral("Area"), QStringLiteral("Quantity"), QStringLiteral("Unit Cost"),
                           QStringLiteral("Total Cost"), QStringLiteral("Total Sales Tax"), QStringLiteral("Total RCV"),
                           QStringLiteral("ACV Paid to Date"), QStringLiteral("RC Amount Due/Paid"),
                           QStringLiteral("Final RCV Limit"), QStringLiteral("Insured Receipt Date"),
                           QStringLiteral("Receipt Item Amount"), QStringLiteral("Receipt Sales Tax Amount"),
                           QStringLiteral("Receipt Total"), QStringLiteral("Date RC Paid"), QStringLiteral("Our Check #")});
    Tree->setColumnWidth(pcArea, 320);
    QFont treeFont(QStringLiteral("Arial Narrow"));
    Tree->setFont(treeFont);
    orv::dataui::widenColumnsToHeadings(Tree);
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Tree, 1);

    auto *bottom = new QHBoxLayout;
    auto *legend = new QGroupBox(QStringLiteral("Schedule Legend"), this);
    legend->setObjectName(QStringLiteral("PanelLegend"));
    auto *lg = new QVBoxLayout(legend);
    for (const char *text : {"No Reciept Information", "Receipt Information Entered", "Item is marked for payment",
                             "Item Locked / Payment Made"})
        lg->addWidget(new QLabel(QLatin1String(text), legend));
    bottom->addWidget(legend);
    bottom->addStretch();
    auto *summary = new QGroupBox(QStringLiteral("Summary of Current RC Claim Status"), this);
    summary->setObjectName(QStringLiteral("PanelSummary"));
    auto *sg = new QGridLayout(summary);
    auto summaryRow = [&](int row, const char *caption, const char *name) {
        sg->addWidget(new QLabel(QLatin1String(caption), summary), row, 0);
        auto *value = new QLabel(summary);
        value->setObjectName(QLatin1String(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sg->addWidget(value, row, 1);
        return value;
    };
    LabelPaidCount = summaryRow(0, "Number of Items Paid:", "LabelPaidCount");
    LabelUnpaidCount = summaryRow(1, "Number of Items Unpaid:", "LabelUnpaidCount");
    LabelPaidToDate = summaryRow(2, "RC Amount Paid-to-Date:", "LabelPaidToDate");
    LabelAvailable = summaryRow(3, "RC Amount Still Available:", "LabelAvailable");
    bottom->addWidget(summary);
    layout->addLayout(bottom);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    EditItem1 = PopupMenu1->addAction(QStringLiteral("Edit Item"));
    EditItem1->setObjectName(QStringLiteral("EditItem1"));
    MarkallItems1 = PopupMenu1->addAction(QStringLiteral("Mark all Items"));
    MarkallItems1->setObjectName(QStringLiteral("MarkallItems1"));
    RemovePaymentInformation1 = PopupMenu1->addAction(QStringLiteral("Remove Payment Information"));
    RemovePaymentInformation1->setObjectName(QStringLiteral("RemovePaymentInformation1"));

    // Fires once after each showing: Timer1Timer stops it on its first tick.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    // Has no Qt parent; the unique_ptr owns it, so it must not be given one that would delete it
    // too.
    RepQuery = std::make_unique<orv::db::Query>();
    RepQuery->setObjectName(QStringLiteral("RepQuery"));

    auto reportSystem = [this](const char *name) {
        auto *s = new TDBReportSystem(this);
        s->setObjectName(QLatin1String(name));
        s->TitleSetup = QStringLiteral("Report Setup");
        s->Report.setOrientation(QPageLayout::Landscape);
        return s;
    };
    ReportSystem1 = reportSystem("ReportSystem1");
    ReportSystem1->Report.onNewPage = [this](orv::report::ReportCanvas &r) { ReportSystem1NewPage(r); };
    ReportSystem1->Report.onPrint = [this](orv::report::ReportCanvas &r) { ReportSystem1Print(r); };
    ReportSystem2 = reportSystem("ReportSystem2");
    ReportSystem2->Report.onNewPage = [this](orv::report::ReportCanvas &r) { ReportSystem2NewPage(r); };
    ReportSystem2->Report.onPrint = [this](orv::report::ReportCanvas &r) { ReportSystem2Print(r); };

    connect(BitBtn_edit, &QPushButton::clicked, this, &TForm_Payments::TreeDblClick);
    connect(BitBtn_Pay, &QPushButton::clicked, this, &TForm_Payments::BitBtn_PayClick);
    connect(BitBtn_Print, &QPushButton::clicked, this, &TForm_Payments::BitBtn_PrintClick);
    // Connected to toggled rather than clicked, so setting the box from code in Timer1Timer
    // maximizes the window as well.
    connect(CB_MaxPayments, &QCheckBox::toggled, this, &TForm_Payments::CB_MaxPaymentsClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TForm_Payments::HelpBtnClick);
    connect(BB_2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this] { TreeDblClick(); });
    connect(Tree, &QTreeWidget::itemChanged, this, &TForm_Payments::TreeItemChange);
    // The menu entries are shown or hidden before the menu opens. They act on the tree's current
    // item, not on the clicked position.
    connect(Tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(Tree->viewport()->mapToGlobal(pos));
    });
    connect(EditItem1, &QAction::triggered, this, &TForm_Payments::TreeDblClick);
    connect(MarkallItems1, &QAction::triggered, this, &TForm_Payments::MarkallItems1Click);
    connect(RemovePaymentInformation1, &QAction::triggered, this, &TForm_Payments::RemovePaymentInformation1Click);
    connect(Timer1, &QTimer::timeout, this, &TForm_Payments::Timer1Timer);
}

TForm_Payments::~TForm_Payments()
{
    FormClose();
}

// Spontaneous show events come from the window system, for instance when a minimized window is
// restored. They must not rebuild the tree, which would lose the marks the user has changed.
void TForm_Payments::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Accepting, rejecting and closing the dialog all pass through here. Stopping the timer keeps a
// late tick from showing a window that has just been closed.
void TForm_Payments::done(int result)
{
    Timer1->stop();
    QDialog::done(result);
}

// Loads the schedule for the current claim. The claim directory has to be set before
// BuildPaymentTree, which opens the repairs table in it.
void TForm_Payments::FormShow()
{
    m_helpContext = ScreenHelpTopic(QStringLiteral("Payments KVW"));
    setProperty("HelpContext", m_helpContext);
    m_claimDir = GetClaimDir();
    RepQuery->setDatabaseName(m_claimDir);
    BuildPaymentTree();
    Tree->expandAll();
    Timer1->start();
    PaidCount = UnpaidCount = MarkedCount = 0;
    PaidToDate = StillAvailable = PaymentDue = 0;
    LabelPaidCount->setText(QStringLiteral("0"));
    LabelUnpaidCount->setText(QStringLiteral("0"));
    LabelPaidToDate->setText(QStringLiteral("$0.00"));
    LabelAvailable->setText(QStringLiteral("$0.00"));
    // Paying stays off until the queued UpdateSummary has counted the marked items.
    BitBtn_Pay->setEnabled(false);
    // The check boxes set while the tree was built.
    m_summaryPosted = true;
    // While m_summaryPosted is true, TreeItemChange posts nothing more, so this one queued call
    // does the first count, once control is back in the event loop.
    QMetaObject::invokeMethod(this, [this] {
        m_summaryPosted = false;
        UpdateSummary();
    }, Qt::QueuedConnection);
}

// Clears the tree before the records, because the nodes hold bare addresses into m_infos.
void TForm_Payments::FormClose()
{
    if (Tree)
        Tree->clear();
    m_infos.clear();
}

// Returns the record behind a node, or null for a null node or one that has no record stored. The
// pointer is valid until m_infos is cleared, so it must not be kept across a rebuild.
TTreeInfo *TForm_Payments::Info(QTreeWidgetItem *node) const
{
    return node ? reinterpret_cast<TTreeInfo *>(node->data(0, kInfoRole).value<quintptr>()) : nullptr;
}

// Collects the item nodes (kind 3) in tree order, leaving out the root and the areas. Callers get
// their own list and can change nodes while walking it.
std::vector<QTreeWidgetItem *> TForm_Payments::ItemNodes() const
{
    std::vector<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (Info(*it) && Info(*it)->Kind == 3)
            nodes.push_back(*it);
    return nodes;
}

// Creates a node together with its record and links them both ways. Kind 0 is the estimate root, 1
// a group area, 2 another area and 3 a line item. A null parent makes a top-level node.
QTreeWidgetItem *TForm_Payments::AddTreeNode(QTreeWidgetItem *parent, int kind, const QString &title)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Tree);
    auto info = std::make_unique<TTreeInfo>();
    info->Node = node;
    info->Kind = kind;
    node->setData(0, kInfoRole, QVariant::fromValue(quintptr(info.get())));
    node->setText(pcArea, title);
    // Shading alternates by position among the siblings, so the first child of each parent has the
    // tinted background whatever the row above it looks like.
    const int position = parent ? parent->indexOfChild(node) : Tree->indexOfTopLevelItem(node);
    const QColor background = position % 2 == 0 ? QColor(254, 255, 221) : QColor(Qt::white);
    QColor color = Qt::black;
    if (kind == 0 || kind == 1)
        color = QColor(128, 0, 0);
    else if (kind == 2)
        color = QColor(0, 128, 0);
    QFont font = Tree->font();
    font.setBold(kind != 3);
    for (int c = 0; c < pcColumnCount; ++c) {
        node->setBackground(c, background);
        node->setForeground(c, color);
        node->setFont(c, font);
        if (c == pcReceiptDate || c == pcDatePaid)
            node->setTextAlignment(c, Qt::AlignCenter);
        else if (c != pcArea)
            node->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The record lives on the heap, so the address stored in the node stays good when the vector
    // grows.
    m_infos.push_back(std::move(info));
    return node;
}

// Rebuilds the tree in two passes: first the estimate and its areas, then the items of each area
// without children. Each item is added to the sums of all its ancestors as it is loaded, so no
// separate totalling pass is needed.
void TForm_Payments::BuildPaymentTree()
{
    m_building = true;
    // Restores the flag and repainting on every way out, including the early return and an abort
    // by exception. Left set, m_building would make TreeItemChange ignore every later change.
    struct Done {
        TForm_Payments *form;
        ~Done()
        {
            form->m_building = false;
            form->Tree->setUpdatesEnabled(true);
        }
    } done{this};
    Tree->setUpdatesEnabled(false);
    Tree->clear();
    m_infos.clear();
    const bool estimateOpen = EstimateTable && EstimateTable->active();
    m_estimateId = estimateOpen ? EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() : 0;
    QTreeWidgetItem *root = AddTreeNode(
        nullptr, 0, estimateOpen ? EstimateTable->fieldByName(QStringLiteral("Description"))->asString() : QString());
    TAreaTree *areas = CurrentEstimate ? CurrentEstimate->Tree() : nullptr;
    // Without a current estimate the tree consists of the root alone.
    if (!areas)
        return;
    // Area numbers start at 1, so slot 0 stays unused; a parent number of 0 means the area hangs
    // under the root. The lookup relies on parents being numbered before their children: a parent
    // not yet created would still be null here.
    std::vector<QTreeWidgetItem *> nodes(areas->NodeCount() + 1, nullptr);
    for (int n = 1; n <= areas->NodeCount(); ++n) {
        const TKVWAreaTotals *data = areas->Data(n);
        QTreeWidgetItem *parent = areas->Parent(n) ? nodes[areas->Parent(n)] : root;
        nodes[n] = AddTreeNode(parent, data && data->AreaKind == akGroup ? 1 : 2, areas->Text(n));
        Info(nodes[n])->Area = data ? data->AreaID : 0;
    }
    orv::db::Table repairs(m_claimDir, QStringLiteral("Repairs.db"));
    repairs.setIndexName(QStringLiteral("UserOrder"));
    AbortIfFailed(SafeOpen(&repairs, kMsgId));
    // The limits brought in step on loading are derived values (the next load writes them
    // again), so they are written in short batches rather than one durable post each.
    orv::db::BulkWrite limitWrites(repairs);
    m_limitWrites = &limitWrites;
    // LoadItemValues also runs after this function, for edits and payments. The pointer to the
    // local batch object therefore has to be null again on every exit, aborts included.
    struct Release {
        orv::db::BulkWrite *&writes;
        ~Release() { writes = nullptr; }
    } release{m_limitWrites};
    for (int n = 1; n <= areas->NodeCount(); ++n) {
        const int areaId = Info(nodes[n])->Area;
        // Only areas without children and with a positive ID are searched for items.
        if (areas->ChildCount(n) > 0 || areaId <= 0)
            continue;
        repairs.setRange({areaId}, {areaId});
        for (repairs.first(); !repairs.eof(); repairs.next()) {
            // The range selects by area alone, so rows belonging to other estimates are skipped
            // here.
            if (repairs.fieldByName(QStringLiteral("Estimate"))->asInteger() != m_estimateId)
                continue;
            QTreeWidgetItem *node = AddTreeNode(nodes[n], 3, QString());
            TTreeInfo &info = *Info(node);
            info.Unique = repairs.fieldByName(QStringLiteral("Unique"))->asInteger();
            info.Area = repairs.fieldByName(QStringLiteral("Area"))->asInteger();
            info.Scope = repairs.fieldByName(QStringLiteral("Scope"))->asInteger();
            info.Quantity = repairs.fieldByName(QStringLiteral("Quantity"))->asFloat();
            info.UnitCost = repairs.fieldByName(QStringLiteral("UCTotal"))->asFloat();
            LoadItemValues(info, repairs);
            // The cut to 100 characters applies to the name only; make and model are appended in
            // full afterwards.
            QString label = repairs.fieldByName(QStringLiteral("Name"))->asString().left(100);
            for (QChar &c : label)
                if (c.category() == QChar::Other_Control)
                    c = QLatin1Char(' ');
            const QString make = repairs.fieldByName(QStringLiteral("Make"))->asString();
            const QString model = repairs.fieldByName(QStringLiteral("Model"))->asString();
            if (!make.isEmpty()) {
                label += QStringLiteral(" - ") + make;
                if (!model.isEmpty())
                    label += QStringLiteral(" - ") + model;
            }
            info.Label = label;
            node->setText(pcArea, QString::number(info.TrackNumber) + QLatin1Char('-') + label);
            // Needs the values just loaded: the check state depends on the paid flag and the
            // receipt total. The ancestors are updated last, when the item's values are final.
            SetItemCheckState(node);
            AddToAncestors(node);
        }
    }
    // Writes out the last unfinished batch while the table is still open.
    limitWrites.commit();
    m_limitWrites = nullptr;
    AbortIfFailed(SafeClose(&repairs, kMsgId));
}

// Fills a record from the current row of any data set with the repair fields: the table during the
// build, RepQuery after an edit or payment. It can also write to the row, so the row must be
// editable. Ancestor sums are not touched; the caller takes the old values out before and adds the
// new ones after.
void TForm_Payments::LoadItemValues(TTreeInfo &info, orv::db::DataSet &row)
{
    auto money = [&row](const char *field) { return R2(row.fieldByName(QLatin1String(field))->asFloat()); };
    TItemValues &v = info.Values;
    v[ivTotalCost] = money("RCV");
    v[ivSalesTax] = money("STAmount");
    // Worked example: cost 100.00 and tax 8.00 give an RCV of 108.00. A receipt of 80.00 plus 6.40
    // tax gives 86.40, which becomes the limit. With ACV paid of 70.00 plus 5.60, the RC amount is
    // 86.40 - 75.60 = 10.80.
    v[ivTotalRCV] = R2(v[ivTotalCost] + v[ivSalesTax]);
    v[ivReceiptAmount] = money("SpentAmt");
    v[ivReceiptTax] = money("SpentTax");
    v[ivReceiptTotal] = R2(v[ivReceiptAmount] + v[ivReceiptTax]);
    const double itemLimit = money("ItemLimit");
    const double shadow = money("ItemLimitShadow");
    const double limit = PaymentLimit(v[ivTotalRCV], v[ivReceiptTotal], itemLimit, shadow);
    // In the example above, a stored limit and shadow of 108.00 both become 86.40. Writing the two
    // together matters: changing only one would make the item look overridden from then on. Once
    // they match the computed limit, later loads write nothing.
    if (itemLimit == shadow && itemLimit != limit) {
        // Keeps the stored limit of an item that is not overridden in step with its receipt.
        AbortIfFailed(SafeEdit(&row, kMsgId));
        row.fieldByName(QStringLiteral("ItemLimit"))->setAsFloat(limit);
        row.fieldByName(QStringLiteral("ItemLimitShadow"))->setAsFloat(limit);
        AbortIfFailed(SafePost(&row, kMsgId));
        // Counts the row towards the current batch; outside the tree build there is no batch and
        // the post above stands on its own.
        if (m_limitWrites)
            m_limitWrites->rowDone();
    }
    v[ivLimit] = limit;
    v[ivACVPaid] = R2(money("ACV") + money("STACV"));
    v[ivRCAmount] = R2(limit - v[ivACVPaid]);
    info.ReceiptDate = row.fieldByName(QStringLiteral("DateOfReceipt"))->asDate();
    info.DatePaid = row.fieldByName(QStringLiteral("DatePaid"))->asDate();
    info.CheckNumber = row.fieldByName(QStringLiteral("CheckNumber"))->asString();
    info.Paid = row.fieldByName(QStringLiteral("ItemPaid"))->asBoolean();
    info.TrackNumber = row.fieldByName(QStringLiteral("RepUniqueID"))->asInteger();
    ShowNodeValues(info);
}

// Writes a record's values into its node, for items and for the summed areas alike. Signals are
// blocked so that the text changes do not ask for a new summary.
void TForm_Payments::ShowNodeValues(TTreeInfo &info)
{
    QTreeWidgetItem *node = info.Node;
    const QSignalBlocker block(Tree);
    node->setText(pcQuantity, quantityText(info.Quantity));
    node->setText(pcUnitCost, info.UnitCost > 0 ? FormatMoneyText(info.UnitCost) : QString());
    // Values[i] goes to kValueColumn[i], so the table must list the columns in the order of the iv
    // indices.
    for (int i = 0; i < 9; ++i)
        node->setText(kValueColumn[i], FormatMoneyText(info.Values[i]));
    // Payment date and check number appear only for paid items, even if the row holds values in
    // those fields.
    node->setText(pcDatePaid, info.Paid ? dateText(info.DatePaid) : QString());
    node->setText(pcCheckNumber, info.Paid ? info.CheckNumber : QString());
    node->setText(pcReceiptDate, dateText(info.ReceiptDate));
}

// Derives the check box from the record. Paid: checked and locked. Unpaid with a receipt: checked
// and changeable, meaning marked for payment. Unpaid without a receipt: unchecked and locked. An
// item the user had unmarked is therefore marked again whenever this runs for it.
void TForm_Payments::SetItemCheckState(QTreeWidgetItem *node)
{
    const TTreeInfo *info = Info(node);
    if (!info || info->Kind != 3)
        return;
    // No itemChanged signal leaves the tree here, so callers that need new totals call
    // UpdateSummary themselves.
    const QSignalBlocker block(Tree);
    const bool enabled = !info->Paid && info->Values[ivReceiptTotal] != 0;
    node->setFlags(enabled ? node->flags() | Qt::ItemIsUserCheckable : node->flags() & ~Qt::ItemIsUserCheckable);
    node->setCheckState(pcArea, info->Paid || enabled ? Qt::Checked : Qt::Unchecked);
}

// Adds the item's nine values to every ancestor up to the root, or takes them out when sign is -1.
// Taking out has to happen while the record still holds the values that were added, otherwise the
// sums drift.
void TForm_Payments::AddToAncestors(QTreeWidgetItem *node, int sign)
{
    const TTreeInfo *info = Info(node);
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent()) {
        TTreeInfo *up = Info(p);
        for (int i = 0; i < 9; ++i)
            up->Values[i] = R2(up->Values[i] + sign * info->Values[i]);
        ShowNodeValues(*up);
    }
}

bool TForm_Payments::ShowsCheckBox(QTreeWidgetItem *node) const
{
    const TTreeInfo *info = Info(node);
    return info && info->Kind == 3;
}

// Meaningful for item nodes only: a new QTreeWidgetItem is user-checkable by default, so area
// nodes have the flag too. IsMarked tests ShowsCheckBox first for that reason.
bool TForm_Payments::CheckEnabled(QTreeWidgetItem *node) const
{
    return node->flags() & Qt::ItemIsUserCheckable;
}

bool TForm_Payments::IsMarked(QTreeWidgetItem *node) const
{
    return ShowsCheckBox(node) && CheckEnabled(node) && node->checkState(pcArea) == Qt::Checked;
}

void TForm_Payments::UpdateSummary()
{
    PaidCount = UnpaidCount = MarkedCount = 0;
    PaidToDate = StillAvailable = PaymentDue = 0;
    for (QTreeWidgetItem *node : ItemNodes()) {
        const double rc = Info(node)->Values[ivRCAmount];
        const bool checked = node->checkState(pcArea) == Qt::Checked;
        if (checked && !CheckEnabled(node)) {
            ++PaidCount;
            PaidToDate = R2(PaidToDate + rc);
        } else {
            ++UnpaidCount;
            StillAvailable = R2(StillAvailable + rc);
            if (checked) {
                ++MarkedCount;
                PaymentDue = R2(PaymentDue + rc);
            }
        }
    }
    BitBtn_Pay->setEnabled(MarkedCount > 0);
    LabelPaidCount->setText(QString::number(PaidCount));
    LabelUnpaidCount->setText(QString::number(UnpaidCount));
    LabelPaidToDate->setText(FormatMoneyText(PaidToDate));
    LabelAvailable->setText(FormatMoneyText(StillAvailable));
}

// Folds a burst of item changes into one recount: the first change posts it, the others return
// until it has run.
void TForm_Payments::TreeItemChange(QTreeWidgetItem *, int)
{
    if (m_building || m_summaryPosted)
        return;
    // The summary runs once the tree has finished the change.
    m_summaryPosted = true;
    // With the form as context object, Qt drops the queued call if the form is destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        m_summaryPosted = false;
        UpdateSummary();
    }, Qt::QueuedConnection);
}

// Opens RepQuery on the row of one item and puts it in edit mode; true means ready to edit. The
// Safe calls report the other way round, true for failure, hence the negations here and at the
// callers. A query left open by an earlier failed step is closed first.
bool TForm_Payments::SelectItemRow(const TTreeInfo &info)
{
    if (RepQuery->active())
        RepQuery->close();
    RepQuery->setDatabaseName(m_claimDir);
    RepQuery->setSql(QStringLiteral("Select * from repairs where \"Unique\" = :U and Area = :A and Scope = :S"));
    RepQuery->setParam(QStringLiteral("U"), info.Unique);
    RepQuery->setParam(QStringLiteral("A"), info.Area);
    RepQuery->setParam(QStringLiteral("S"), info.Scope);
    // A live result is needed because the row is edited and posted through this query.
    RepQuery->setRequestLive(true);
    if (SafeOpen(RepQuery.get(), kMsgId))
        return false;
    return !SafeEdit(RepQuery.get(), kMsgId);
}

void TForm_Payments::TreeDblClick()
{
    QTreeWidgetItem *node = Tree->currentItem();
    if (!node || !ShowsCheckBox(node))
        return;
    EditNode(node);
}

// Runs the receipt editor on one item and brings record, check box, sums and summary up to date.
// The item's old values leave the ancestors first, and each failure path handled here puts them
// back before aborting.
void TForm_Payments::EditNode(QTreeWidgetItem *node)
{
    TTreeInfo &info = *Info(node);
    Tree->setUpdatesEnabled(false);
    struct Repaint {
        QTreeWidget *tree;
        ~Repaint() { tree->setUpdatesEnabled(true); }
    } repaint{Tree};
    SubtractFromAncestors(node);
    if (!SelectItemRow(info)) {
        // The item keeps its place in the sums.
        AddToAncestors(node);
        orv::SilentAbort();
    }
    {
        // The editor works directly on RepQuery's edit buffer, so the dialog's result only decides
        // between post and cancel. The inner block destroys the editor before the query is closed.
        TForm_PayEdit editor(this, RepQuery.get());
        if (orv::controls::ShowModal(editor) == QDialog::Accepted) {
            if (SafePost(RepQuery.get(), kMsgId)) {
                SafeCancel(RepQuery.get(), kMsgId);
                AddToAncestors(node);
                orv::SilentAbort();
            }
        } else {
            SafeCancel(RepQuery.get(), kMsgId);
        }
    }
    // Runs after a cancel too, rereading the row as it stands. It has to come before the close
    // because it reads from the query.
    LoadItemValues(info, *RepQuery);
    SafeClose(RepQuery.get(), kMsgId);
    SetItemCheckState(node);
    AddToAncestors(node);
    UpdateSummary();
    setProperty("HelpContext", m_helpContext);
}

QString TForm_Payments::ClaimNumber() const
{
    return FolderTable && FolderTable->active() ? FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString()
                                                : QString();
}

// Pays or previews all marked items. A preview takes the same path without writing to the rows,
// then shows the dialog again, so the user can preview repeatedly before accepting or cancelling.
void TForm_Payments::BitBtn_PayClick()
{
    if (MarkedCount == 0)
        return;
    TForm_PayAll dialog(this);
    dialog.LabelDue->setText(FormatMoneyText(PaymentDue));
    dialog.LabelCount->setText(QString::number(MarkedCount));
    int result;
    do {
        result = orv::controls::ShowModal(dialog);
        if (result != QDialog::Accepted && result != TForm_PayAll::mrPreview)
            break;
        Previewing = result == TForm_PayAll::mrPreview;
        if (Tree->topLevelItemCount() > 0) {
            TForm_WaitAnim *wait = ShowWaitAnim(QStringLiteral("Processing Payment"), 0);
            // Closes the wait window when the block ends, which is before the report starts, and
            // also when a failed payment aborts the loop.
            struct CloseWait {
                TForm_WaitAnim *w;
                ~CloseWait() { CloseWaitAnim(w); }
            } closeWait{wait};
            PayCheckNumber = dialog.EditCheck->text();
            // Today's date stays in force if the text from the dialog cannot be converted.
            QDate date = QDate::currentDate();
            try {
                date = orv::controls::TextToDate(dialog.EditDate->text());
            } catch (const orv::Exception &) {
            }
            PayDateText = orv::controls::DateToText(date);
            for (QTreeWidgetItem *node : ItemNodes()) {
                TTreeInfo &info = *Info(node);
                if (!IsMarked(node)) {
                    // Resets the flag left by an earlier payment or preview, so it holds for the
                    // items of this run only.
                    info.InThisPayment = false;
                    continue;
                }
                if (!Previewing) {
                    // A failure stops here: the items before this one stay paid.
                    AbortIfFailed(!SelectItemRow(info));
                    RepQuery->fieldByName(QStringLiteral("ItemPaid"))->setAsBoolean(true);
                    RepQuery->fieldByName(QStringLiteral("DatePaid"))->setAsDate(date);
                    // The row gets at most ten characters of the check number; PayCheckNumber
                    // keeps the full text.
                    RepQuery->fieldByName(QStringLiteral("CheckNumber"))->setAsString(PayCheckNumber.left(10));
                    SafePostOrAbort(RepQuery.get(), kMsgId);
                    // Refreshes the record, including its paid flag, but not the check box. The
                    // node thus still counts as marked until the loop after the report.
                    LoadItemValues(info, *RepQuery);
                    AbortIfFailed(SafeClose(RepQuery.get(), kMsgId));
                }
                info.InThisPayment = true;
            }
        }
        ReportSystem2->DefaultName =
            ClaimNumber() + (Previewing ? QStringLiteral(" -  Payment Preview") : QStringLiteral(" -  Payment Receipt"));
        ReportSystem2->ExecuteForUser(CurrentUserName, CurrentUserID);
        // After a real payment this turns the marked items into locked, paid ones. After a preview
        // they are still unpaid, so they stay marked and can be paid in the next round.
        for (QTreeWidgetItem *node : ItemNodes())
            if (IsMarked(node))
                SetItemCheckState(node);
        UpdateSummary();
    } while (result == TForm_PayAll::mrPreview);
    setProperty("HelpContext", m_helpContext);
}

void TForm_Payments::BitBtn_PrintClick()
{
    ReportSystem1->DefaultName = ClaimNumber() + QStringLiteral(" -  Deferred Dep Payments");
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

void TForm_Payments::CB_MaxPaymentsClick()
{
    // The choice is stored at once, as "1" or "0", and read back by Timer1Timer the next time the
    // screen opens.
    WriteUserPrefString(QStringLiteral("Payments_Max_Screen"),
                        CB_MaxPayments->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (CB_MaxPayments->isChecked())
        showMaximized();
    else
        showNormal();
}

// Applies the stored preference once the window is up. Checking the box triggers
// CB_MaxPaymentsClick, which does the maximizing.
void TForm_Payments::Timer1Timer()
{
    Timer1->stop();
    if (ReadUserPrefInt(QStringLiteral("Payments_Max_Screen"), 0) == 1)
        CB_MaxPayments->setChecked(true);
}

void TForm_Payments::MarkallItems1Click()
{
    {
        // Blocks the signal of each single change; the one direct UpdateSummary below replaces
        // them.
        const QSignalBlocker block(Tree);
        for (QTreeWidgetItem *node : ItemNodes())
            if (CheckEnabled(node))
                node->setCheckState(pcArea, Qt::Checked);
    }
    UpdateSummary();
}

void TForm_Payments::PopupMenu1Popup()
{
    QTreeWidgetItem *node = Tree->currentItem();
    EditItem1->setVisible(node != nullptr);
    // Offered only for a paid item, recognised by a box that is checked but locked.
    RemovePaymentInformation1->setVisible(node && ShowsCheckBox(node) && !CheckEnabled(node)
                                          && node->checkState(pcArea) == Qt::Checked);
}

// Clears the payment fields, posts, and then opens the editor on the unlocked item. The removal is
// already stored by then, so cancelling the editor does not bring the payment back.
void TForm_Payments::RemovePaymentInformation1Click()
{
    QTreeWidgetItem *node = Tree->currentItem();
    if (!node || !ShowsCheckBox(node))
        return;
    if (!orv::AskYesNo(QStringLiteral("Remove all payment information and unlock this item?")))
        return;
    TTreeInfo &info = *Info(node);
    AbortIfFailed(!SelectItemRow(info));
    RepQuery->fieldByName(QStringLiteral("ItemPaid"))->setAsBoolean(false);
    RepQuery->fieldByName(QStringLiteral("DatePaid"))->clear();
    RepQuery->fieldByName(QStringLiteral("CheckNumber"))->clear();
    SafePostOrAbort(RepQuery.get(), kMsgId);
    AbortIfFailed(SafeClose(RepQuery.get(), kMsgId));
    // The record still holds the values last added to the ancestors, which is what EditNode
    // subtracts before it reloads the row.
    EditNode(node);
}

void TForm_Payments::HelpBtnClick()
{
    ShowHelpTopic(m_helpContext);
}

// Runs the schedule modally and returns when it is closed; the form and its records are freed on
// return.
void ShowPaymentSchedule(QWidget *owner)
{
    TForm_Payments form(owner);
    orv::controls::ShowModal(form);
}
