/*
 * Prints the cost database as a listing: a dialog picks trades, scopes, levels and extra text, and
 * the rows of Reps.db come out as headings with the matching prices of one GMT's Items.db beneath
 * them. RunLineItemListing drives it: it copies the dialog's state into a TDbListingChoices, hangs
 * a DbListing on the report's two handlers, runs the report and takes the handlers off again. The
 * tables are read when the print handler runs, not at set-up. DbListing carries the last heading's
 * caption and page from row to row, so a price landing on a new page gets its heading repeated.
 */
#include "pricing/DbListing.h"

#include "appcore/ProgInfo.h"
#include "controls/ModalRunner.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "foundation/CurrentUser.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportCanvas.h"
#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <memory>
#include <unordered_map>
#include <vector>

using orv::db::Table;
using orv::report::BoxAll;
using orv::report::BoxLeft;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::MemoBuffer;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
// Tree items carry their trade number under the first role and their subtrade number under the
// second. Subtrade 0 marks a trade's own node, and the code below tells the two kinds of node
// apart by that value, not by depth.
constexpr int kTradeRole = Qt::UserRole;
constexpr int kSubtradeRole = Qt::UserRole + 1;

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption, bool on)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &hint = QString())
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // With autoDefault off, a focused button does not become the default one, so Enter stays with
    // the button that was given setDefault.
    b->setAutoDefault(false);
    return b;
}

// The node has no owner until the caller adds it to a tree or to a parent item.
QTreeWidgetItem *makeNode(const QString &text, int trade, int subtrade)
{
    auto *node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, kTradeRole, trade);
    node->setData(0, kSubtradeRole, subtrade);
    return node;
}

// Copies the text and the two numbers but not the children. The right-hand tree needs its own
// nodes because a QTreeWidgetItem can sit in one tree at a time.
QTreeWidgetItem *copyNode(const QTreeWidgetItem *from)
{
    return makeNode(from->text(0), TToolPrintDLG::NodeTrade(from), TToolPrintDLG::NodeSubtrade(from));
}

QTreeWidgetItem *tradeNode(QTreeWidget *tree, int trade)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (TToolPrintDLG::NodeTrade(tree->topLevelItem(i)) == trade)
            return tree->topLevelItem(i);
    return nullptr;
}

// Accepts a null trade and answers null, so the result of tradeNode can be passed straight in.
QTreeWidgetItem *subtradeNode(const QTreeWidgetItem *trade, int subtrade)
{
    for (int i = 0; trade && i < trade->childCount(); ++i)
        if (TToolPrintDLG::NodeSubtrade(trade->child(i)) == subtrade)
            return trade->child(i);
    return nullptr;
}

// The node must not be null and must already be in the tree; setSelected dereferences it without a
// test.
void selectNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    tree->setCurrentItem(node);
    node->setSelected(true);
}

} // namespace

// ---------------------------------------------------------------- TQuickTrade

void TQuickTrade::Add(int trade, int subtrade)
{
    // Trades count from 1 up to and including kTrades, subtrades from 0 up to but excluding
    // kSubtrades. A pair outside these ranges is dropped without a message, and slot 0 of m_sets
    // is not written.
    if (trade >= 1 && trade <= kTrades && subtrade >= 0 && subtrade < kSubtrades)
        m_sets[size_t(trade)].set(size_t(subtrade));
}

bool TQuickTrade::Contains(int trade, int subtrade) const
{
    // The range test stands before the lookup, so numbers read from a table may be passed
    // unchecked: a bad pair answers false instead of indexing outside m_sets.
    return trade >= 1 && trade <= kTrades && subtrade >= 0 && subtrade < kSubtrades &&
           m_sets[size_t(trade)].test(size_t(subtrade));
}

bool TQuickTrade::Empty() const
{
    for (const auto &set : m_sets)
        if (set.any())
            return false;
    return true;
}

// ---------------------------------------------------------------- the dialog

TToolPrintDLG::TToolPrintDLG(QWidget *parent, const QString &databaseDir) : QDialog(parent)
{
    // The order matters: build creates the trees, fillTrades fills the left one, and BitBtn6Click
    // copies it to the right, so the dialog starts with everything included.
    build();
    fillTrades(databaseDir);
    BitBtn6Click();
    // Including the trades one after another leaves the last one selected, so the selection goes
    // back to the top. The test covers an empty list, as when Trades.db did not open.
    if (TreeView2->topLevelItemCount() > 0)
        selectNode(TreeView2, TreeView2->topLevelItem(0));
}

TToolPrintDLG::~TToolPrintDLG() = default;

int TToolPrintDLG::NodeTrade(const QTreeWidgetItem *node)
{
    // A null node gives 0, so callers can pass currentItem() or a search result without testing
    // it.
    return node ? node->data(0, kTradeRole).toInt() : 0;
}

int TToolPrintDLG::NodeSubtrade(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kSubtradeRole).toInt() : 0;
}

void TToolPrintDLG::build()
{
    setObjectName(QStringLiteral("ToolPrintDLG"));
    setWindowTitle(QStringLiteral("Database Printing Options"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a single border: not resized

    auto *trees = new QHBoxLayout;
    auto tree = [this](const char *name, const QString &caption, QHBoxLayout *into) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, this));
        auto *t = new QTreeWidget(this);
        t->setObjectName(QLatin1String(name));
        t->setHeaderHidden(true);
        t->setColumnCount(1);
        t->setMinimumSize(260, 220);
        // The dialog filters the events of both trees, which is how the space bar reaches
        // eventFilter.
        t->installEventFilter(this);
        column->addWidget(t);
        into->addLayout(column);
        return t;
    };
    TreeView1 = tree("TreeView1", QStringLiteral("All Trades and Subtrades"), trees);
    auto *moves = new QVBoxLayout;
    BitBtn1 = button(this, "BitBtn1", QStringLiteral(">"),
                     QStringLiteral("Move Selected Trade to Trades Included Listing (Right-side)"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("<"), QStringLiteral("Move Included Trade Back to Left-side"));
    BitBtn6 = button(this, "BitBtn6", QStringLiteral("Select All"), QStringLiteral("Select All Trades and SubTrades"));
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("Clear List"), QStringLiteral("Clear Trades Included Listing (Right-side)"));
    moves->addStretch();
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn6, BitBtn4})
        moves->addWidget(b);
    moves->addStretch();
    trees->addLayout(moves);
    TreeView2 = tree("TreeView2", QStringLiteral("Trades Included in DB Listing"), trees);
    layout->addLayout(trees);

    auto *boxes = new QHBoxLayout;
    auto group = [this, boxes](const char *name, const QString &caption) {
        auto *g = new QGroupBox(caption, this);
        g->setObjectName(QLatin1String(name));
        boxes->addWidget(g);
        return g;
    };
    GB1 = group("GB1", QStringLiteral("Levels To Include"));
    auto *levels = new QVBoxLayout(GB1);
    CBl1 = checkBox(GB1, QStringLiteral("CBl1"), QStringLiteral("Level 1"), true);
    CBl2 = checkBox(GB1, QStringLiteral("CBl2"), QStringLiteral("Level 2"), false);
    CBl3 = checkBox(GB1, QStringLiteral("CBl3"), QStringLiteral("Level 3"), false);
    BSelectLevels = button(GB1, "BSelectLevels", QStringLiteral("Select All"));
    for (QWidget *w : std::initializer_list<QWidget *>{CBl1, CBl2, CBl3, BSelectLevels})
        levels->addWidget(w);

    GB2 = group("GB2", QStringLiteral("Scopes To Include"));
    auto *scopes = new QGridLayout(GB2);
    for (int s = 1; s <= 9; ++s) {
        // Scopes 4, 5 and 9 start unchecked, the other six checked.
        const bool on = s != 4 && s != 5 && s != 9;
        CBs[size_t(s)] = checkBox(GB2, QStringLiteral("CBs%1").arg(s), ScopeScreenLabels[size_t(s)], on);
        // Five rows to a column: scope 5 lands in row 4 of column 0, scope 6 in row 0 of column 1,
        // scope 9 in row 3 of column 1. That leaves row 4 of column 1 free for the Select All
        // button.
        scopes->addWidget(CBs[size_t(s)], (s - 1) % 5, (s - 1) / 5);
    }
    BSelectScopes = button(GB2, "BSelectScopes", QStringLiteral("Select All"));
    scopes->addWidget(BSelectScopes, 4, 1);

    GB3 = group("GB3", QStringLiteral("Other Options"));
    auto *options = new QVBoxLayout(GB3);
    CBBook = checkBox(GB3, QStringLiteral("CBBook"), QStringLiteral("Book Info"), false);
    CBTrade = checkBox(GB3, QStringLiteral("CBTrade"), QStringLiteral("Trade Info"), true);
    CBuc = checkBox(GB3, QStringLiteral("CBuc"), QStringLiteral("Unit Cost Calc"), false);
    CBSpec = checkBox(GB3, QStringLiteral("CBSpec"), QStringLiteral("Text Spec."), false);
    BSelectOptions = button(GB3, "BSelectOptions", QStringLiteral("Select All"));
    for (QWidget *w : std::initializer_list<QWidget *>{CBBook, CBTrade, CBuc, CBSpec, BSelectOptions})
        options->addWidget(w);
    layout->addLayout(boxes);

    auto *bottom = new QHBoxLayout;
    BBClaim = button(this, "BBClaim", QStringLiteral("Print"), QStringLiteral("Print Database Listing"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("Cancel"), QStringLiteral("Cancel Database Printing"));
    // Enter therefore cancels rather than prints.
    BitBtn3->setDefault(true);
    BB_Help = button(this, "BB_Help", QStringLiteral("Help"));
    bottom->addStretch();
    for (QPushButton *b : {BBClaim, BitBtn3, BB_Help})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    connect(BBClaim, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(BB_Help, &QPushButton::clicked, this, &TToolPrintDLG::BB_HelpClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TToolPrintDLG::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TToolPrintDLG::BitBtn2Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TToolPrintDLG::BitBtn6Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TToolPrintDLG::BitBtn4Click);
    // The connections below take a copy of this lambda, since they outlive build().
    const auto checkAll = [](std::initializer_list<QCheckBox *> list) {
        for (QCheckBox *b : list)
            b->setChecked(true);
    };
    connect(BSelectLevels, &QPushButton::clicked, this, [this, checkAll] { checkAll({CBl1, CBl2, CBl3}); });
    connect(BSelectScopes, &QPushButton::clicked, this, [this] {
        for (int s = 1; s <= 9; ++s)
            CBs[size_t(s)]->setChecked(true);
    });
    connect(BSelectOptions, &QPushButton::clicked, this,
            [this, checkAll] { checkAll({CBBook, CBTrade, CBuc, CBSpec}); });
}

// Trades go in before subtrades because each subtrade is hung under a trade node that must already
// exist. If Trades.db does not open the tree stays empty; if only Subtrade.db fails, the trades
// stand without children.
void TToolPrintDLG::fillTrades(const QString &databaseDir)
{
    Table trades(databaseDir, QStringLiteral("Trades.db"));
    Table subtrades(databaseDir, QStringLiteral("Subtrade.db"));
    // SafeOpen answers true on failure. The closing scope is created after a successful open, so
    // it then closes the table on whichever path leaves the function.
    if (SafeOpen(&trades, kMsgId))
        return;
    SafeCloseScope closeTrades(&trades);
    for (trades.first(); !trades.eof(); trades.next())
        TreeView1->addTopLevelItem(makeNode(trades.fieldByName(QStringLiteral("Name"))->asString(),
                                            trades.fieldByName(QStringLiteral("Trade"))->asInteger(), 0));
    if (SafeOpen(&subtrades, kMsgId))
        return;
    SafeCloseScope closeSubtrades(&subtrades);
    for (subtrades.first(); !subtrades.eof(); subtrades.next()) {
        const int trade = subtrades.fieldByName(QStringLiteral("Trade"))->asInteger();
        // A subtrade whose trade number has no node in the tree is left out.
        if (QTreeWidgetItem *parent = tradeNode(TreeView1, trade))
            parent->addChild(makeNode(subtrades.fieldByName(QStringLiteral("Name"))->asString(), trade,
                                      subtrades.fieldByName(QStringLiteral("Subtrade"))->asInteger()));
    }
}

// Copies a node of the left tree to the right one without making duplicates. A subtrade brings its
// trade node along when that is not there yet; a trade brings all its subtrades. What is added
// becomes the selected node on the right.
void TToolPrintDLG::IncludeNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const int trade = NodeTrade(node), subtrade = NodeSubtrade(node);
    QTreeWidgetItem *right = tradeNode(TreeView2, trade);
    if (subtrade != 0) {
        if (subtradeNode(right, subtrade))
            return;
        if (!right) {
            // The trade node is made from the left parent. Should the node have no parent it
            // serves as the pattern itself, and the next line resets its subtrade to 0 so that it
            // counts as a trade node.
            right = copyNode(node->parent() ? node->parent() : node);
            right->setData(0, kSubtradeRole, 0);
            TreeView2->addTopLevelItem(right);
        }
        QTreeWidgetItem *added = copyNode(node);
        right->addChild(added);
        selectNode(TreeView2, added);
        return;
    }
    // Equal child counts are taken to mean that the whole trade is already there, which holds
    // because the right side is filled from the left without repeats. With 5 subtrades on the left
    // and 2 on the right the counts differ, so the 2 are discarded and all 5 copied in the left
    // tree's order.
    if (right && right->childCount() == node->childCount())
        return;
    if (!right) {
        right = copyNode(node);
        TreeView2->addTopLevelItem(right);
    } else {
        // takeChildren detaches the items and hands over their ownership, so they have to be
        // deleted here.
        qDeleteAll(right->takeChildren());
    }
    for (int i = 0; i < node->childCount(); ++i)
        right->addChild(copyNode(node->child(i)));
    selectNode(TreeView2, right);
}

void TToolPrintDLG::BitBtn1Click()
{
    IncludeNode(TreeView1->currentItem());
}

void TToolPrintDLG::BitBtn2Click()
{
    // The item's destructor takes it out of the tree together with its children, and deleting null
    // does nothing when no item is current. Removing a trade's last subtrade leaves the bare trade
    // node, which adds nothing to Choices.
    delete TreeView2->currentItem();
}

void TToolPrintDLG::BitBtn6Click()
{
    // Clearing first makes the right side follow the left tree's order, whatever was moved across
    // before.
    BitBtn4Click();
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        IncludeNode(TreeView1->topLevelItem(i));
}

void TToolPrintDLG::BitBtn4Click()
{
    TreeView2->clear();
}

void TToolPrintDLG::BB_HelpClick()
{
    ShowHelpTopic(GetHelpTopic(QStringLiteral("DB Printing Options")));
}

// Turns the state of the controls into a plain value, so the listing does not depend on the dialog
// once it is closed.
TDbListingChoices TToolPrintDLG::Choices() const
{
    TDbListingChoices c;
    for (int s = 1; s <= 9; ++s)
        c.Scopes.set(size_t(s), CBs[size_t(s)]->isChecked());
    // With no level checked the listing keeps to level 1, as the dialog starts.
    c.DeepestLevel = CBl3->isChecked() ? 3 : CBl2->isChecked() ? 2 : 1;
    c.BookInfo = CBBook->isChecked();
    c.TradeInfo = CBTrade->isChecked();
    c.UnitCostCalc = CBuc->isChecked();
    c.TextSpec = CBSpec->isChecked();
    // The iterator visits trade nodes as well as subtrades. Trade nodes have s = 0, match neither
    // branch and are passed over; only subtrades are recorded.
    for (QTreeWidgetItemIterator it(TreeView2); *it; ++it) {
        const int t = NodeTrade(*it), s = NodeSubtrade(*it);
        // Subtrades 1 to 32 are accepted. A node with subtrade 33 shows the error box and is left
        // out while the loop goes on, so several such nodes give several boxes.
        if (t >= 1 && t <= TQuickTrade::kTrades && s >= 1 && s <= 32)
            c.Trades.Add(t, s);
        else if (s != 0)
            orv::Messages().messageDlg(QStringLiteral("Trade Limits Exceeded"), orv::MsgDlgType::Error, orv::mbOK);
    }
    return c;
}

void TToolPrintDLG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TreeView1->setFocus();
}

// Space moves the current entry: from the left tree it includes, in the right tree it removes.
// Returning true keeps the key from the tree's own handling; everything else goes to the base
// class.
bool TToolPrintDLG::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        if (watched == TreeView1) {
            BitBtn1Click();
            return true;
        }
        if (watched == TreeView2) {
            BitBtn2Click();
            TreeView2->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the page header

void PrintListingPageHeader(ReportCanvas &r, const QString &title, const QString &databaseLine)
{
    // The margins are worked out from the printer's minimum margins on every call, not from the
    // current ones, so repeating this for each page does not push them further in.
    const QMarginsF edge = r.minimumMargins();
    r.setMargins(edge.left() + 0.9, edge.top() + 0.5, edge.right() + 0.01, edge.bottom());
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    r.setBold(false);
    r.setPen(Qt::black);
    r.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    // The frame ends at the top edge plus 0.45 and the top margin was set at the edge plus 0.5,
    // which leaves a gap of 0.05 between the frame and the body.
    r.drawRect(r.leftMargin(), edge.top(), r.pageWidth() - r.rightMargin(), edge.top() + 0.45);
    // The title is joined straight to the company name, so it has to bring its own leading space.
    r.printXY(r.leftMargin() + 0.05, edge.top() + 0.15, GetCompanyName() + title);
    r.printRight(QStringLiteral("Page ") + QString::number(r.currentPage()), r.pageWidth() - (r.rightMargin() + 0.05));
    r.printXY(r.leftMargin() + 0.05, edge.top() + 0.3, databaseLine);
}

// ---------------------------------------------------------------- the listing

namespace {

// One row of Items.db that passed the scope and trade choice. No labor price is kept: it is worked
// out from umh and the crew's rate when printing. The description and book fields stay empty when
// their option is off.
struct PriceRow {
    int scope = 0, trade = 0, subtrade = 0;
    double material = 0, equipment = 0, umh = 0;
    QString crew, tspec, book, page, item, make, model;
};

// One row of Reps.db, kept in table order. The uom is an index into UOMNames and is range-checked
// where it is used.
struct Heading {
    int unique = 0, level = 1, uom = 0;
};

// One run: the catalogue's rows, the prices that pass the choice, the names.
class DbListing {
public:
    // The database line is fixed here from the outline loaded at this moment. Without an outline
    // or its header it is just the bare label, and the listing still prints.
    DbListing(const TDbListingChoices &choices, const QString &databaseDir, const QString &gmtDir)
        : m_choices(choices), m_databaseDir(databaseDir), m_gmtDir(gmtDir)
    {
        if (const TDBHeader *h = CostDbOutline ? CostDbOutline->Header() : nullptr)
            m_databaseLine = QStringLiteral("Database: ") + h->DatabaseName + QStringLiteral("  GMT: ") + h->GMTName;
        else
            m_databaseLine = QStringLiteral("Database: ");
    }

    void header(ReportCanvas &r) { PrintListingPageHeader(r, QStringLiteral(" Database Listing"), m_databaseLine); }

    // Reads the tables afresh, then prints headings in catalogue order with their prices under
    // them. The tab sets are measured from the margins, so the margins must be in place before
    // defineTabs runs.
    void print(ReportCanvas &r)
    {
        load();
        defineTabs(r);
        bool first = true;
        for (const Heading &h : m_headings) {
            // The first row is printed whatever its level. After it, rows deeper than the choice
            // are skipped together with their prices: with DeepestLevel 2, a level 3 item and its
            // prices do not appear.
            if (!first && h.level > m_choices.DeepestLevel)
                continue;
            first = false;
            printHeading(r, h);
            // A heading stands even when none of its prices passed the choice; it then has no rows
            // beneath it.
            const auto prices = m_prices.find(h.unique);
            if (prices == m_prices.end())
                continue;
            for (const PriceRow &p : prices->second)
                printPrice(r, h, p);
        }
    }

private:
    // Maps a level to its saved tab set: level 2 to set 3, level 3 to set 4, and any other level
    // to set 1. Set 2 is missing here because it belongs to the price rows. The numbers must match
    // those saved in defineTabs.
    static int headingTabs(int level) { return level == 2 ? 3 : level == 3 ? 4 : 1; }

    // Fills the headings and the filtered prices. A table that does not open ends the whole run
    // through SilentAbort; the lines after it rely on that call not returning.
    void load()
    {
        m_headings.clear();
        m_prices.clear();
        readNames();
        Table reps(m_databaseDir, QStringLiteral("Reps.db"));
        if (SafeOpen(&reps, kMsgId))
            orv::SilentAbort();
        {
            SafeCloseScope close(&reps);
            // Column positions are looked up once, because the rows come back as plain records
            // addressed by index.
            const int unique = reps.fieldByName(QStringLiteral("Unique"))->index();
            const int level = reps.fieldByName(QStringLiteral("Level"))->index();
            const int uom = reps.fieldByName(QStringLiteral("UOM"))->index();
            const int count = reps.recordCount();
            m_headings.reserve(size_t(count));
            // Reads in blocks: 4500 rows are fetched from 0, 2000 and 4000. The last request asks
            // for more rows than remain and relies on recordsAt returning just those that exist.
            for (int from = 0; from < count; from += kBlock)
                for (const orv::db::Record &row : reps.recordsAt(from, kBlock))
                    m_headings.push_back({row[size_t(unique)].toInt(), row[size_t(level)].toInt(), row[size_t(uom)].toInt()});
        }
        Table items(m_gmtDir, QStringLiteral("Items.db"));
        if (SafeOpen(&items, kMsgId))
            orv::SilentAbort();
        SafeCloseScope close(&items);
        const auto at = [&items](const char *name) { return size_t(items.fieldByName(QLatin1String(name))->index()); };
        const size_t unique = at("Unique"), scope = at("Scope"), trade = at("Trade"), subtrade = at("Subtrade"),
                     material = at("Material"), equipment = at("Equipment"), umh = at("UMH"), crew = at("Crew"),
                     tspec = at("Tspec"), book = at("Book"), page = at("Page"), item = at("Item"), make = at("Make"),
                     model = at("Model");
        const int count = items.recordCount();
        for (int from = 0; from < count; from += kBlock) {
            for (const orv::db::Record &row : items.recordsAt(from, kBlock)) {
                PriceRow p;
                p.scope = row[scope].toInt();
                p.trade = row[trade].toInt();
                p.subtrade = row[subtrade].toInt();
                // The scope range is tested before the Scopes lookup, and it also protects
                // printPrice, which uses the scope as an index into ScopeScreenLabels.
                if (p.scope < 1 || p.scope > 9 || !m_choices.Scopes.test(size_t(p.scope)) ||
                    !m_choices.Trades.Contains(p.trade, p.subtrade))
                    continue;
                p.material = row[material].toDouble();
                p.equipment = row[equipment].toDouble();
                p.umh = row[umh].toDouble();
                p.crew = row[crew].toString();
                // Texts are kept in memory only for the options chosen. memoText tests the same
                // flags, so a field skipped here is not printed as if it were blank.
                if (m_choices.TextSpec)
                    p.tspec = row[tspec].toString();
                if (m_choices.BookInfo) {
                    p.book = row[book].toString();
                    p.page = row[page].toString();
                    p.item = row[item].toString();
                    p.make = row[make].toString();
                    p.model = row[model].toString();
                }
                // Grouping by Unique keeps the order of Items.db within each item. A price whose
                // Unique has no row in Reps.db is held here but not reached by print.
                m_prices[row[unique].toInt()].push_back(std::move(p));
            }
        }
    }

    void readNames()
    {
        Table trades(m_databaseDir, QStringLiteral("Trades.db"));
        if (SafeOpen(&trades, kMsgId))
            orv::SilentAbort();
        {
            SafeCloseScope close(&trades);
            for (trades.first(); !trades.eof(); trades.next())
                m_tradeNames[trades.fieldByName(QStringLiteral("Trade"))->asInteger()] =
                    trades.fieldByName(QStringLiteral("Name"))->asString();
        }
        Table subtrades(m_databaseDir, QStringLiteral("Subtrade.db"));
        if (SafeOpen(&subtrades, kMsgId))
            orv::SilentAbort();
        SafeCloseScope close(&subtrades);
        // Trade and subtrade share one key: trade 7 with subtrade 12 becomes 712. The keys stay
        // distinct as long as subtrades are below 100, and memoText must build the key in the same
        // way.
        for (subtrades.first(); !subtrades.eof(); subtrades.next())
            m_subtradeNames[subtrades.fieldByName(QStringLiteral("Trade"))->asInteger() * 100 +
                            subtrades.fieldByName(QStringLiteral("Subtrade"))->asInteger()] =
                subtrades.fieldByName(QStringLiteral("Name"))->asString();
    }

    // Saves four tab sets that restoreTabs later recalls by number: sets 1, 3 and 4 for headings,
    // set 2 for price rows. All of them end at the right margin.
    void defineTabs(ReportCanvas &r)
    {
        const double left = r.leftMargin();
        const double w = r.pageWidth() - r.leftMargin() - r.rightMargin();
        const struct {
            int set;
            double indent, shade;
        } headings[] = {{1, 0, 50}, {3, 0.05, 35}, {4, 0.1, 20}};
        // The first cell gives up what the indent takes. With w = 7 and an indent of 0.05 the
        // cells are 4.70 and 2.25 wide, and 0.05 + 4.70 + 2.25 is 7 again.
        for (const auto &h : headings) {
            r.clearTabs();
            r.setTab(left + h.indent, Justify::Left, w - 2.25 - h.indent, 2, BoxAll, int(h.shade));
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 2.25, 2, BoxAll, int(h.shade));
            r.saveTabs(h.set);
        }
        r.clearTabs();
        // Scope, price and text. The indent and the first two cells use 0.12 + 0.6 + 0.5 = 1.22,
        // which is what the third cell subtracts from w. These cells have side borders only; the
        // horizontal line comes from drawTabRule in printPrice.
        r.setTab(left + 0.12, Justify::Right, 0.6, 2, BoxLeft | BoxRight);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 0.5, 2, BoxLeft | BoxRight);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, w - 1.22, 2, BoxLeft | BoxRight);
        r.saveTabs(2);
    }

    void useFont(ReportCanvas &r, double size)
    {
        r.setFontName(QStringLiteral("Arial"));
        r.setFontSize(size);
        r.adjustLine();
    }

    // Builds the heading text through the node that FindDBRepair returns; treeIndex is filled by
    // that call and handed on. An item without a node is still listed, marked with its Unique. The
    // unit follows in brackets when its index is in range and its name is not empty.
    QString caption(const Heading &h) const
    {
        int treeIndex = 0;
        QString text;
        if (const TDBRepair *node = FindDBRepair(h.unique, 0, treeIndex))
            GetScopeItemCaption(node, kNoScopeWord, treeIndex, text);
        else
            text = QStringLiteral("Bad Unique: ") + QString::number(h.unique);
        if (h.uom >= 0 && h.uom < kUOMCount && !UOMNames[size_t(h.uom)].isEmpty())
            text += QStringLiteral(" (") + UOMNames[size_t(h.uom)] + QLatin1Char(')');
        return text;
    }

    // Leaves the heading's tab set and font size active, so a caller going on with price rows must
    // restore set 2 and size 8.
    void headingRow(ReportCanvas &r, int level, const QString &text, const QString &id)
    {
        r.restoreTabs(headingTabs(level));
        useFont(r, 10);
        r.printTab(text);
        r.printTab(id);
        r.newLine();
    }

    void printHeading(ReportCanvas &r, const Heading &h)
    {
        // Caption and page are remembered for printPrice, which repeats the heading when a price
        // falls on a later page.
        m_caption = caption(h);
        headingRow(r, h.level, m_caption, QStringLiteral("ID: ") + QString::number(h.unique));
        m_headingPage = r.currentPage();
    }

    static QString number(double value, int decimals) { return QString::number(value, 'f', decimals); }

    // Joins the chosen extras, one to a line, in the order description, book, trade, unit cost.
    // With no option chosen the result is empty and the price row prints without text.
    QString memoText(const PriceRow &p)
    {
        QStringList parts;
        if (m_choices.TextSpec) {
            QString spec = p.tspec;
            // Line breaks inside the description are removed, so it forms one paragraph that is
            // wrapped to the column.
            spec.remove(QLatin1Char('\n')).remove(QLatin1Char('\v')).remove(QLatin1Char('\f')).remove(QLatin1Char('\r'));
            // A scope without a written description leaves no empty line.
            if (!spec.isEmpty())
                parts << spec;
        }
        if (m_choices.BookInfo) {
            // The PUB label appears even with an empty book, while the other four parts appear
            // only when they have a value.
            QString book = QStringLiteral("PUB: ") + p.book;
            const std::pair<const char *, const QString *> more[] = {
                {" PG: ", &p.page}, {" #: ", &p.item}, {" MAKE: ", &p.make}, {" MODEL:  ", &p.model}};
            for (const auto &[label, value] : more)
                if (!value->isEmpty())
                    book += QLatin1String(label) + *value;
            parts << book;
        }
        if (m_choices.TradeInfo) {
            const auto trade = m_tradeNames.find(p.trade);
            const auto subtrade = m_subtradeNames.find(p.trade * 100 + p.subtrade);
            // A name that is missing or empty is replaced by its number, so the line does not lose
            // the reference.
            parts << QStringLiteral("TRADE: ") +
                         (trade != m_tradeNames.end() && !trade->second.isEmpty() ? trade->second : QString::number(p.trade)) +
                         QStringLiteral("  SUBTRADE: ") +
                         (subtrade != m_subtradeNames.end() && !subtrade->second.isEmpty() ? subtrade->second
                                                                                        : QString::number(p.subtrade));
        }
        if (m_choices.UnitCostCalc) {
            const double rate = crewRate(p.crew);
            // With UMH 0.25 and a rate of 40 this reads 40.00 x 0.2500 and gives 10.00. The
            // product is rounded as in printPrice, so the labor shown here is the amount contained
            // in the printed price.
            parts << QStringLiteral("LABOR UC (") + p.crew + QLatin1Char('=') + number(rate, 2) + QStringLiteral(" x ") +
                         number(p.umh, 4) + QStringLiteral("): ") + number(RoundPlaces(p.umh * rate, 2), 2) +
                         QStringLiteral("  MATL UC: ") + number(p.material, 2) + QStringLiteral("  EQUIP UC: ") +
                         number(p.equipment, 2);
        }
        return parts.join(QLatin1Char('\n'));
    }

    // Asks GetCrewRate once for each crew code and remembers the answer for as long as the listing
    // exists. The test is for presence, not value, so a rate of 0 is remembered too.
    double crewRate(const QString &crew)
    {
        const auto found = m_crewRates.find(crew);
        if (found != m_crewRates.end())
            return found->second;
        return m_crewRates[crew] = GetCrewRate(crew);
    }

    // Prints one price with its text, first making sure that it fits on the page and has its
    // heading above it.
    void printPrice(ReportCanvas &r, const Heading &h, const PriceRow &p)
    {
        // The tab set and the font come before the measuring, since the number of memo lines
        // depends on column width and letter size.
        r.restoreTabs(2);
        useFont(r, 8);
        MemoBuffer memo(memoText(p));
        r.setMemoTabs(memo, 2, 2);
        // A row without text still takes one line for its scope and price, hence the minimum of 1.
        const int need = std::max(1, r.memoLines(memo));
        if (need > r.linesLeft())
            r.newPage(); // the row moves whole to the next page
        const int page = r.currentPage();
        // True when the page has turned since the heading was last printed, whether by newPage
        // just above or by an earlier row. The repeated heading carries no ID, and afterwards the
        // price row's tabs and font have to be set again.
        if (r.currentPage() > 1 && r.currentPage() != m_headingPage) {
            headingRow(r, h.level, m_caption + QStringLiteral(" - continued..."), QString());
            m_headingPage = r.currentPage();
            r.restoreTabs(2);
            useFont(r, 8);
        }
        // Labor is rounded before it is added. UMH 0.1234 at a rate of 30.5 is 3.7637, so 3.76;
        // with material 10 and equipment 1.50 the row shows 15.26.
        const double labor = RoundPlaces(p.umh * crewRate(p.crew), 2);
        r.printTab(p.scope == 9 ? QStringLiteral("Picked") : ScopeScreenLabels[size_t(p.scope)]);
        r.printTab(number(p.material + p.equipment + labor, 2));
        r.printTab(QString());
        // The row's cells are already out at this point, so the first memo line goes in by itself
        // and the later call prints what is left.
        if (memo.isEmpty())
            r.newLine();
        else
            r.printMemo(memo, 1, false);
        // A memo longer than a whole page goes on over the next pages.
        r.printMemo(memo, -1, true);
        r.drawTabRule(BoxTop);
        // When a long text ran on to another page, that page counts as having its heading, so the
        // next price there follows directly without a "continued" line.
        if (r.currentPage() != page)
            m_headingPage = r.currentPage();
    }

    static constexpr int kBlock = 2000;
    TDbListingChoices m_choices;
    QString m_databaseDir, m_gmtDir, m_databaseLine;
    std::vector<Heading> m_headings;
    std::unordered_map<int, std::vector<PriceRow>> m_prices;
    std::unordered_map<int, QString> m_tradeNames, m_subtradeNames;
    std::unordered_map<QString, double> m_crewRates;
    QString m_caption;
    // The page of the last heading, original or repeated; 0 until one has been printed.
    int m_headingPage = 0;
};

} // namespace

void SetupDbListing(ReportCanvas &report, const TDbListingChoices &choices, const QString &databaseDir,
                    const QString &gmtDir)
{
    // Both handlers share this object, which lives until the last of them is replaced or cleared.
    // It holds its own copy of the choices, so the caller's may go out of scope.
    auto listing = std::make_shared<DbListing>(choices, databaseDir, gmtDir);
    report.onPrintHeader = [listing](ReportCanvas &r) { listing->header(r); };
    report.onPrint = [listing](ReportCanvas &r) { listing->print(r); };
}

// Shows the options and runs the report. A null system means that a temporary one is used; a
// system passed in stays the caller's. Returns false when the dialog is cancelled or the run does
// not complete.
bool RunLineItemListing(QWidget *owner, const QString &databaseDir, const QString &gmtDir, TDBReportSystem *system)
{
    TDbListingChoices choices;
    {
        // The inner block destroys the dialog before the report starts; only the copied choices
        // survive it.
        TToolPrintDLG dialog(owner, databaseDir);
        if (orv::controls::ShowModal(dialog) != QDialog::Accepted)
            return false;
        choices = dialog.Choices();
    }
    // Declared outside the test so that the temporary system lives until the function returns.
    std::unique_ptr<TDBReportSystem> own;
    if (!system) {
        own = std::make_unique<TDBReportSystem>();
        system = own.get();
    }
    system->BLOBDataField = QStringLiteral("MTFile");
    system->JobDataField = QStringLiteral("MTName");
    SetupDbListing(system->Report, choices, databaseDir, gmtDir);
    bool done = false;
    orv::Quietly([&] {
        system->ExecuteForUser(CurrentUserName, CurrentUserID);
        // Reached only when ExecuteForUser returns normally, so a run that is left early, as by
        // SilentAbort in load, keeps done false.
        done = true;
    });
    // A caller's system outlives this call. Clearing the handlers releases the listing with all
    // its rows and keeps a later report on the same system from printing it again.
    system->Report.onPrint = nullptr;
    system->Report.onPrintHeader = nullptr;
    return done;
}
