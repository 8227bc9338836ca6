#include "estimatesettings/Opcalc.h"

#include "appcore/Edition.h"
#include "areas/Listsave.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimatesettings/ScreenSupport.h"
#include "foundation/CommonData.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/Schemas.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "pricing/Dbpick.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using orv::dataui::FieldLink;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
constexpr int kTradeRole = Qt::UserRole;
constexpr int kSubtradeRole = Qt::UserRole + 1;
constexpr int kPictureRole = Qt::UserRole + 2;
constexpr int kClosedFolder = 0, kOpenFolder = 1, kSubtradePicture = 2;

const QString kTemplateError = QStringLiteral("MiniDB Error - Call ORVANE");

void setPicture(QTreeWidgetItem *node, int picture)
{
    static const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon,
                                                     QStyle::SP_FileIcon};
    node->setData(0, kPictureRole, picture);
    node->setIcon(0, QApplication::style()->standardIcon(pixmaps[picture]));
}

QTreeWidget *makeTree(QWidget *parent, const char *name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    tree->setIndentation(10);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

// Every node of a tree in display order (parents before their children).
QList<QTreeWidgetItem *> allNodes(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        nodes << top;
        for (int j = 0; j < top->childCount(); ++j)
            nodes << top->child(j);
    }
    return nodes;
}

} // namespace

TOPEntry::TOPEntry(QWidget *owner, const QString &costDbFolder, std::function<void()> refillOwner)
    : TTotalPageDialog(owner), m_costDbFolder(costDbFolder), m_refillOwner(std::move(refillOwner))
{
    setObjectName(QStringLiteral("TOPEntry"));
    setWindowTitle(QStringLiteral("Overhead & Profit"));
    const bool contractor = CurrentEdition() == Edition::Contractor;
    m_source = new orv::dataui::DataSource(this);
    m_source->setObjectName(QStringLiteral("DSEstimate"));

    auto *page = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    SpeedButton8 = NamedButton(QStringLiteral("Delete"), QStringLiteral("SpeedButton8"),
                               QStringLiteral("Delete template from mini-database"));
    SpeedButton3 = NamedButton(QStringLiteral("Store"), QStringLiteral("SpeedButton3"),
                               QStringLiteral("Store all excluded trade settings as template"));
    SpeedButton4 = NamedButton(QStringLiteral("Clear List"), QStringLiteral("SpeedButton4"),
                               QStringLiteral("Clear Excluded Items from O&P"));
    SpeedButton5 =
        NamedButton(QStringLiteral("Recall"), QStringLiteral("SpeedButton5"), QStringLiteral("Recall Stored Item"));
    SBClaim = NamedButton(QStringLiteral("Done"), QStringLiteral("SBClaim"));
    SBClaim->setDefault(true);
    HelpBtn = NamedButton(QStringLiteral("Help"), QStringLiteral("HelpBtn"));
    for (QPushButton *b : {SpeedButton8, SpeedButton3, SpeedButton4, SpeedButton5})
        top->addWidget(b);
    top->addStretch(1);
    top->addWidget(SBClaim);
    top->addWidget(HelpBtn);
    page->addLayout(top);

    // The excluded trades.
    GBTrades = new QGroupBox(QStringLiteral("Trades Excluded from Overhead and Profit"), this);
    GBTrades->setObjectName(QStringLiteral("GBTrades"));
    auto *trees = new QGridLayout(GBTrades);
    LAllTrades = new QLabel(QStringLiteral("All Trades and Subtrades"), GBTrades);
    LAllTrades->setObjectName(QStringLiteral("LAllTrades"));
    LExcluded = new QLabel(QStringLiteral("Trades Excluded From O&&P"), GBTrades);
    LExcluded->setObjectName(QStringLiteral("LExcluded"));
    TradesInEst = makeTree(GBTrades, "TradesInEst");
    TradesExcluded = makeTree(GBTrades, "TradesExcluded");
    SpeedButton1 = NamedButton(QStringLiteral(">"), QStringLiteral("SpeedButton1"),
                               QStringLiteral("Move Selected Item to Excluded List"));
    SpeedButton2 = NamedButton(QStringLiteral("<"), QStringLiteral("SpeedButton2"),
                               QStringLiteral("Unselect Item from the Excluded List"));
    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(SpeedButton1);
    moves->addWidget(SpeedButton2);
    moves->addStretch(1);
    trees->addWidget(LAllTrades, 0, 0);
    trees->addWidget(LExcluded, 0, 2);
    trees->addWidget(TradesInEst, 1, 0);
    trees->addLayout(moves, 1, 1);
    trees->addWidget(TradesExcluded, 1, 2);
    page->addWidget(GBTrades, 1);

    // The settings.
    auto *settings = new QGridLayout;
    CBVar = new QCheckBox(contractor ? QStringLiteral("Variable Overhead && Profit Percentage")
                                     : QStringLiteral("Variable Overhead && Profit"),
                          this);
    CBVar->setObjectName(QStringLiteral("CBVar"));
    CBFixed = new QCheckBox(QStringLiteral("Fixed Overhead && Profit"), this);
    CBFixed->setObjectName(QStringLiteral("CBFixed"));
    CBCum = new QCheckBox(QStringLiteral("Cumulative"), this);
    CBCum->setObjectName(QStringLiteral("CBCum"));
    RGBasis = new QGroupBox(this);
    RGBasis->setObjectName(QStringLiteral("RGBasis"));
    BasisButtons = new QButtonGroup(this);
    auto *basis = new QVBoxLayout(RGBasis);
    const QString basisTexts[] = {QStringLiteral("Percentage of RCV"), QStringLiteral("Percentage of ACV"),
                                  QStringLiteral("Percentage of RCV && ACV")};
    for (int i = 0; i < 3; ++i) {
        auto *rb = new QRadioButton(basisTexts[i], RGBasis);
        rb->setObjectName(QStringLiteral("RGBasis%1").arg(i));
        BasisButtons->addButton(rb, i);
        basis->addWidget(rb);
    }
    auto edit = [this](const char *name, const char *field) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return std::pair{e, orv::dataui::linkLineEdit(e, m_source, QLatin1String(field))};
    };
    auto [eop, eopLink] = edit("EOP", "O_Percent");
    auto [epp, eppLink] = edit("EPP", "P_Percent");
    auto [eor, eorLink] = edit("EOR", "O_RCV");
    auto [eod, eodLink] = edit("EOD", "O_REC");
    auto [eoa, eoaLink] = edit("EOA", "O_ACV");
    auto [epr, eprLink] = edit("EPR", "P_RCV");
    auto [epd, epdLink] = edit("EPD", "P_REC");
    auto [epa, epaLink] = edit("EPA", "P_ACV");
    EOP = eop, EPP = epp, EOR = eor, EOD = eod, EOA = eoa, EPR = epr, EPD = epd, EPA = epa;
    for (QLineEdit *e : {EOA, EPA}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        PaintEntryBox(e, false);
    }
    for (FieldLink *l : {eopLink, eppLink})
        connect(l, &FieldLink::exited, this, &TOPEntry::EOPExit);
    for (FieldLink *l : {eorLink, eodLink, eprLink, epdLink})
        connect(l, &FieldLink::exited, this, &TOPEntry::EORChange);
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    LRCV = label("LRCV", QStringLiteral("RCV"));
    LDep = label("LDep", QStringLiteral("Depreciation"));
    LACV = label("LACV", QStringLiteral("ACV"));
    LOverhead = label("LOverhead", contractor ? QStringLiteral("Contractor Overhead Amount") : QStringLiteral("Overhead"));
    LProfit = label("LProfit", contractor ? QStringLiteral("Contractor Profit Amount") : QStringLiteral("Profit"));
    settings->addWidget(CBVar, 0, 0, 1, 2);
    settings->addWidget(label("LOPercent", QStringLiteral("Overhead %")), 1, 0);
    settings->addWidget(EOP, 1, 1);
    settings->addWidget(label("LPPercent", QStringLiteral("Profit %")), 2, 0);
    settings->addWidget(EPP, 2, 1);
    settings->addWidget(CBFixed, 3, 0, 1, 2);
    settings->addWidget(LRCV, 4, 1);
    settings->addWidget(LDep, 4, 2);
    settings->addWidget(LACV, 4, 3);
    settings->addWidget(LOverhead, 5, 0);
    settings->addWidget(EOR, 5, 1);
    settings->addWidget(EOD, 5, 2);
    settings->addWidget(EOA, 5, 3);
    settings->addWidget(LProfit, 6, 0);
    settings->addWidget(EPR, 6, 1);
    settings->addWidget(EPD, 6, 2);
    settings->addWidget(EPA, 6, 3);
    if (contractor) {
        // One column of amounts, "Cumulative" beside the profit percent.
        settings->addWidget(CBCum, 2, 2);
        for (QWidget *w : std::initializer_list<QWidget *>{RGBasis, LRCV, LDep, LACV, EOD, EPD, EOA, EPA})
            w->hide();
    } else {
        settings->addWidget(CBCum, 0, 2);
        settings->addWidget(RGBasis, 0, 3, 4, 1);
    }
    page->addLayout(settings);

    connect(SpeedButton1, &QPushButton::clicked, this, &TOPEntry::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TOPEntry::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TOPEntry::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TOPEntry::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TOPEntry::SpeedButton5Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &TOPEntry::SpeedButton8Click);
    connect(SBClaim, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(HelpBtn, &QPushButton::clicked, this, &TOPEntry::HelpBtnClick);
    connect(CBVar, &QCheckBox::clicked, this, &TOPEntry::CBVarClick);
    connect(CBFixed, &QCheckBox::clicked, this, &TOPEntry::CBFixedClick);
    connect(CBCum, &QCheckBox::clicked, this, &TOPEntry::CBCumClick);
    connect(BasisButtons, &QButtonGroup::idClicked, this, [this](int) { RGBasisClick(); });
    for (QTreeWidget *tree : {TradesInEst, TradesExcluded}) {
        tree->installEventFilter(this);
        connect(tree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *n) {
            if (NodeSubtrade(n) == 0)
                setPicture(n, kOpenFolder);
        });
        connect(tree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *n) {
            if (NodeSubtrade(n) == 0)
                setPicture(n, kClosedFolder);
        });
    }

    m_source->setDataSet(EstimateTable);
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
    buildAllTrades();
    loadExclusions();
    loadSettings();
    if (TradesExcluded->topLevelItemCount() > 0)
        SelectNode(TradesExcluded, TradesExcluded->topLevelItem(0));
    m_helpContext = GetHelpTopic(contractor ? QStringLiteral("O and P Overview Contractor")
                                            : QStringLiteral("O and P Overview KVW"));
    setProperty("helpContext", m_helpContext);
    ApplyOPChanges();
}

TOPEntry::~TOPEntry() = default;

int TOPEntry::NodeTrade(const QTreeWidgetItem *node)
{
    return node->data(0, kTradeRole).toInt();
}

int TOPEntry::NodeSubtrade(const QTreeWidgetItem *node)
{
    return node->data(0, kSubtradeRole).toInt();
}

int TOPEntry::NodePicture(const QTreeWidgetItem *node)
{
    return node->data(0, kPictureRole).toInt();
}

void TOPEntry::UseContentsCaptions()
{
    GBTrades->setTitle(QStringLiteral("Categories Excluded from Overhead and Profit"));
    LAllTrades->setText(QStringLiteral("All Categories and Subcategories"));
    LExcluded->setText(QStringLiteral("Categories Excluded From O&&P"));
}

int TOPEntry::estimateId() const
{
    return EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
}

QTreeWidgetItem *TOPEntry::addNode(QTreeWidgetItem *parent, QTreeWidget *tree, const QString &text, int trade,
                                   int subtrade)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, kTradeRole, trade);
    node->setData(0, kSubtradeRole, subtrade);
    setPicture(node, subtrade == 0 ? kClosedFolder : kSubtradePicture);
    return node;
}

void TOPEntry::buildAllTrades()
{
    Table trades(m_costDbFolder, QStringLiteral("Trades.db"));
    Table subtrades(m_costDbFolder, QStringLiteral("Subtrade.db"));
    SafeCloseScope closeTrades(&trades), closeSubtrades(&subtrades);
    AbortIfFailed(SafeOpen(&trades, kMsgId));
    AbortIfFailed(SafeOpen(&subtrades, kMsgId));
    // The subtrades by trade, read once.
    std::map<int, std::vector<std::pair<int, QString>>> byTrade;
    for (subtrades.first(); !subtrades.eof(); subtrades.next())
        byTrade[subtrades.fieldByName(QStringLiteral("Trade"))->asInteger()].emplace_back(
            subtrades.fieldByName(QStringLiteral("Subtrade"))->asInteger(),
            subtrades.fieldByName(QStringLiteral("Name"))->asString());
    for (trades.first(); !trades.eof(); trades.next()) {
        const int trade = trades.fieldByName(QStringLiteral("Trade"))->asInteger();
        QTreeWidgetItem *node =
            addNode(nullptr, TradesInEst, trades.fieldByName(QStringLiteral("Name"))->asString(), trade, 0);
        for (const auto &[subtrade, name] : byTrade[trade])
            addNode(node, TradesInEst, name, trade, subtrade);
    }
}

void TOPEntry::loadExclusions()
{
    m_trades = std::make_unique<Table>(EstimateTable->databaseName(), QStringLiteral("Trades.db"));
    AbortIfFailed(SafeOpen(m_trades.get(), kMsgId));
    const int id = estimateId();
    std::vector<std::pair<int, int>> excluded;
    for (m_trades->first(); !m_trades->eof(); m_trades->next())
        if (m_trades->fieldByName(QStringLiteral("EstimateID"))->asInteger() == id &&
            m_trades->fieldByName(QStringLiteral("IsExcluded"))->asBoolean())
            excluded.emplace_back(m_trades->fieldByName(QStringLiteral("Trade"))->asInteger(),
                                  m_trades->fieldByName(QStringLiteral("Subtrade"))->asInteger());
    for (const auto &[trade, subtrade] : excluded)
        if (QTreeWidgetItem *node = FindTradeNode(TradesInEst, trade, subtrade))
            MoveToExcluded(node);
    TradesExcluded->expandAll();
}

void TOPEntry::loadSettings()
{
    Loading = true;
    const bool variable = EstimateTable->fieldByName(QStringLiteral("IsOPVariable"))->asBoolean();
    CBFixed->setChecked(!variable);
    CBVar->setChecked(variable);
    CBCum->setChecked(EstimateTable->fieldByName(QStringLiteral("IsOPCumulative"))->asBoolean());
    if (QAbstractButton *b = BasisButtons->button(EstimateTable->fieldByName(QStringLiteral("OPBasis"))->asInteger()))
        b->setChecked(true);
    SetFixedMode(CBFixed->isChecked());
    Loading = false;
}

void TOPEntry::FormShow()
{
    DisableSystemClose(this);
    CBVar->setFocus();
}

void TOPEntry::postEditedFields()
{
    for (FieldLink *link : findChildren<FieldLink *>())
        link->updateRecord();
}

void TOPEntry::ApplyOPChanges()
{
    if (!IsInEditMode(EstimateTable))
        return;
    postEditedFields();
    AbortIfFailed(SafePost(EstimateTable, kMsgId));
    RetotalEstimate();
    if (m_refillOwner)
        m_refillOwner();
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
}

void TOPEntry::SetFixedMode(bool fixed)
{
    for (QWidget *w : std::initializer_list<QWidget *>{EOP, EPP}) {
        w->setEnabled(!fixed);
        PaintEntryBox(w, !fixed);
    }
    CBCum->setEnabled(!fixed);
    RGBasis->setEnabled(!fixed);
    for (QWidget *w : std::initializer_list<QWidget *>{EOR, EPR, EOD, EPD}) {
        w->setEnabled(fixed);
        PaintEntryBox(w, fixed);
    }
    EOA->setEnabled(fixed);
    EPA->setEnabled(fixed);
}

void TOPEntry::setModeFlag(bool variable)
{
    EstimateTable->fieldByName(QStringLiteral("IsOPVariable"))->setAsBoolean(variable);
    AbortIfFailed(SafePost(EstimateTable, kMsgId));
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
    SetFixedMode(!variable);
    ApplyOPChanges();
}

void TOPEntry::CBVarClick()
{
    orv::Quietly([this] {
        if (Loading || !IsInEditMode(EstimateTable) || !CBVar->isChecked())
            return;
        CBFixed->setChecked(false);
        setModeFlag(true);
    });
}

void TOPEntry::CBFixedClick()
{
    orv::Quietly([this] {
        if (Loading || !IsInEditMode(EstimateTable) || !CBFixed->isChecked())
            return;
        CBVar->setChecked(false);
        setModeFlag(false);
    });
}

void TOPEntry::CBCumClick()
{
    orv::Quietly([this] {
        if (Loading || !IsInEditMode(EstimateTable))
            return;
        EstimateTable->fieldByName(QStringLiteral("IsOPCumulative"))->setAsBoolean(CBCum->isChecked());
        ApplyOPChanges();
    });
}

void TOPEntry::RGBasisClick()
{
    orv::Quietly([this] {
        if (Loading || !IsInEditMode(EstimateTable))
            return;
        EstimateTable->fieldByName(QStringLiteral("OPBasis"))->setAsInteger(BasisButtons->checkedId());
        ApplyOPChanges();
    });
}

void TOPEntry::EOPExit()
{
    orv::Quietly([this] { ApplyOPChanges(); });
}

void TOPEntry::EORChange()
{
    orv::Quietly([this] { ApplyOPChanges(); });
}

QTreeWidgetItem *TOPEntry::FindTradeNode(QTreeWidget *tree, int trade, int subtrade)
{
    const QList<QTreeWidgetItem *> nodes = allNodes(tree);
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it)
        if (NodeTrade(*it) == trade && NodeSubtrade(*it) == subtrade)
            return *it;
    return nullptr;
}

void TOPEntry::SelectNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (node)
        tree->setCurrentItem(node);
}

void TOPEntry::SetTradeExclusion(int trade, int subtrade, bool excluded)
{
    // A trade is excluded through its subtrades only.
    if (subtrade == 0)
        return;
    const int id = estimateId();
    if (m_trades->locate(QStringLiteral("EstimateID;Trade;Subtrade"), {id, trade, subtrade})) {
        AbortIfFailed(SafeEdit(m_trades.get(), kMsgId));
        m_trades->fieldByName(QStringLiteral("IsExcluded"))->setAsBoolean(excluded);
        AbortIfFailed(SafePost(m_trades.get(), kMsgId));
        return;
    }
    if (!excluded)
        return;
    AbortIfFailed(SafeAppend(m_trades.get(), kMsgId));
    const std::pair<const char *, QVariant> values[] = {
        {"EstimateID", id}, {"Trade", trade},      {"Subtrade", subtrade},     {"IsExcluded", true},
        {"RCV", 0.0},       {"Recoverable", 0.0},  {"Nonrecoverable", 0.0},    {"ACV", 0.0},
        {"ApplyMinCharge", false}, {"MinChargeAdj", 0.0}};
    for (const auto &[field, value] : values)
        m_trades->fieldByName(QLatin1String(field))->setValue(value);
    AbortIfFailed(SafePost(m_trades.get(), kMsgId));
}

void TOPEntry::addChildren(QTreeWidgetItem *to, const QTreeWidgetItem *from)
{
    // The subtrades of a trade are written together.
    orv::db::BulkWrite batch(*m_trades);
    for (int i = 0; i < from->childCount(); ++i) {
        const QTreeWidgetItem *child = from->child(i);
        addNode(to, TradesExcluded, child->text(0), NodeTrade(child), NodeSubtrade(child));
        SetTradeExclusion(NodeTrade(child), NodeSubtrade(child), true);
        batch.rowDone();
    }
    batch.commit();
    to->setExpanded(true);
    SelectNode(TradesExcluded, to);
}

void TOPEntry::MoveToExcluded(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const int trade = NodeTrade(node), subtrade = NodeSubtrade(node);
    QTreeWidgetItem *present = FindTradeNode(TradesExcluded, trade, subtrade);
    if (!present) {
        if (subtrade != 0) {
            QTreeWidgetItem *tradeNode = FindTradeNode(TradesExcluded, trade, 0);
            if (!tradeNode)
                tradeNode = addNode(nullptr, TradesExcluded, node->parent() ? node->parent()->text(0) : QString(),
                                    trade, 0);
            QTreeWidgetItem *added = addNode(tradeNode, TradesExcluded, node->text(0), trade, subtrade);
            tradeNode->setExpanded(true);
            SetTradeExclusion(trade, subtrade, true);
            SelectNode(TradesExcluded, added);
        } else {
            addChildren(addNode(nullptr, TradesExcluded, node->text(0), trade, 0), node);
        }
        return;
    }
    // A trade of which some subtrades were taken back gets all of them again.
    if (subtrade == 0 && present->childCount() != node->childCount()) {
        qDeleteAll(present->takeChildren());
        addChildren(present, node);
    }
}

void TOPEntry::RemoveFromExcluded(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const int trade = NodeTrade(node), subtrade = NodeSubtrade(node);
    if (subtrade != 0) {
        SetTradeExclusion(trade, subtrade, false);
        QTreeWidgetItem *parent = node->parent();
        delete node;
        if (parent && parent->childCount() == 0)
            delete parent;
        return;
    }
    while (node->childCount() > 0) {
        QTreeWidgetItem *child = node->child(0);
        SetTradeExclusion(trade, NodeSubtrade(child), false);
        delete child;
    }
    delete node;
}

void TOPEntry::SpeedButton1Click()
{
    orv::Quietly([this] {
        if (QTreeWidgetItem *node = TradesInEst->currentItem())
            MoveToExcluded(node);
        ApplyOPChanges();
    });
}

void TOPEntry::SpeedButton2Click()
{
    orv::Quietly([this] {
        RemoveFromExcluded(TradesExcluded->currentItem());
        ApplyOPChanges();
    });
}

void TOPEntry::TradesKeyPress(QTreeWidget *tree, int key)
{
    if (key != Qt::Key_Space)
        return;
    orv::Quietly([this, tree] {
        if (tree == TradesInEst) {
            if (QTreeWidgetItem *node = TradesInEst->currentItem())
                MoveToExcluded(node);
        } else {
            RemoveFromExcluded(TradesExcluded->currentItem());
            TradesExcluded->setFocus();
        }
        ApplyOPChanges();
    });
}

bool TOPEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == TradesInEst || watched == TradesExcluded) &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        TradesKeyPress(static_cast<QTreeWidget *>(watched), Qt::Key_Space);
        return true;
    }
    return TTotalPageDialog::eventFilter(watched, event);
}

void TOPEntry::SpeedButton4Click()
{
    orv::Quietly([this] {
        const QList<QTreeWidgetItem *> nodes = allNodes(TradesExcluded);
        for (auto it = nodes.crbegin(); it != nodes.crend(); ++it)
            SetTradeExclusion(NodeTrade(*it), NodeSubtrade(*it), false);
        TradesExcluded->clear();
        ApplyOPChanges();
    });
}

// ---------------------------------------------------------------- templates

void TOPEntry::openTemplateTable(Table &table)
{
    if (!table.exists())
        MakeCostDbTable(table, true);
    AbortIfFailed(SafeOpen(&table, kMsgId));
}

bool TOPEntry::findTemplate(Table &templates, const QString &name)
{
    for (templates.first(); !templates.eof(); templates.next())
        if (templates.fieldByName(QStringLiteral("Name"))->asString() == name)
            return true;
    DebugError(kTemplateError);
    return false;
}

bool TOPEntry::pickTemplate(Table &templates, const QString &caption, const QString &line1, const QString &line2)
{
    openTemplateTable(templates);
    if (templates.isEmpty())
        return false;
    TListSaveForm list(this);
    list.setWindowTitle(caption);
    list.cb->setEditable(false);
    list.cb->clear();
    for (templates.first(); !templates.eof(); templates.next())
        list.cb->addItem(templates.fieldByName(QStringLiteral("Name"))->asString());
    list.cb->setCurrentIndex(0);
    list.Message1->setText(line1);
    list.Message2->setText(line2);
    if (orv::controls::ShowModal(list) != QDialog::Accepted || list.cb->currentIndex() < 0)
        return false;
    return findTemplate(templates, list.cb->currentText());
}

void TOPEntry::SpeedButton3Click()
{
    orv::Quietly([this] {
        Table templates(m_costDbFolder, QStringLiteral("ltrades.db"));
        SafeCloseScope closing(&templates);
        openTemplateTable(templates);
        TListSaveForm list(this);
        list.setWindowTitle(QStringLiteral("Store O&P Template"));
        list.cb->setEditable(true);
        list.cb->clear();
        for (templates.first(); !templates.eof(); templates.next())
            list.cb->addItem(templates.fieldByName(QStringLiteral("Name"))->asString());
        list.cb->setCurrentIndex(-1);
        list.cb->setEditText(QString());
        if (list.cb->count() == 0) {
            list.Message1->setText(QStringLiteral("Enter a New Name for this O&&P/Less"));
            list.Message2->setText(QStringLiteral("Trades Macro."));
        } else {
            list.Message1->setText(QStringLiteral("Enter a Name for this O&&P/Less Trades"));
            list.Message2->setText(QStringLiteral("Macro, or choose one from the list."));
        }
        if (orv::controls::ShowModal(list) != QDialog::Accepted)
            return;
        const QString text = list.cb->currentText();
        const int index = list.cb->currentIndex();
        if (index >= 0 && list.cb->itemText(index) == text) {
            if (findTemplate(templates, text))
                SaveTemplateLinks(templates.fieldByName(QStringLiteral("Unique"))->asInteger());
            return;
        }
        if (text.isEmpty()) {
            orv::Messages().messageDlg(QStringLiteral("Less Trade Macros Must Be Named."),
                                       orv::MsgDlgType::Information, orv::mbOK);
            return;
        }
        AbortIfFailed(SafeAppend(&templates, kMsgId));
        templates.fieldByName(QStringLiteral("Name"))->setAsString(text.left(20));
        AbortIfFailed(SafePost(&templates, kMsgId));
        SaveTemplateLinks(int(templates.lastAutoinc()));
    });
}

void TOPEntry::SaveTemplateLinks(int templateId)
{
    Table links(m_costDbFolder, QStringLiteral("lsubs.db"));
    SafeCloseScope closing(&links);
    openTemplateTable(links);
    for (links.first(); !links.eof();) {
        if (links.fieldByName(QStringLiteral("KeyLink"))->asInteger() == templateId)
            AbortIfFailed(SafeDelete(&links, kMsgId));
        else
            links.next();
    }
    for (QTreeWidgetItem *node : allNodes(TradesExcluded)) {
        if (NodeSubtrade(node) == 0)
            continue;
        AbortIfFailed(SafeAppend(&links, kMsgId));
        links.fieldByName(QStringLiteral("KeyLink"))->setAsInteger(templateId);
        links.fieldByName(QStringLiteral("Trade"))->setAsInteger(NodeTrade(node));
        links.fieldByName(QStringLiteral("Subtrade"))->setAsInteger(NodeSubtrade(node));
        AbortIfFailed(SafePost(&links, kMsgId));
    }
}

void TOPEntry::SpeedButton5Click()
{
    orv::Quietly([this] {
        Table templates(m_costDbFolder, QStringLiteral("ltrades.db"));
        SafeCloseScope closing(&templates);
        if (!pickTemplate(templates, QStringLiteral("Recall O&P Template"), QString(),
                          QStringLiteral("Select a Stored O&&P/Less Trades Template")))
            return;
        LoadTemplate(templates.fieldByName(QStringLiteral("Unique"))->asInteger());
        ApplyOPChanges();
    });
}

void TOPEntry::LoadTemplate(int templateId)
{
    struct Retotal {
        TOPEntry *form;
        ~Retotal() { orv::IgnoringFailures([this] { form->ApplyOPChanges(); }); }
    } retotal{this};
    Table links(m_costDbFolder, QStringLiteral("lsubs.db"));
    SafeCloseScope closing(&links);
    openTemplateTable(links);
    while (TradesExcluded->topLevelItemCount() > 0)
        RemoveFromExcluded(TradesExcluded->topLevelItem(0));
    std::vector<std::pair<int, int>> wanted;
    for (links.first(); !links.eof(); links.next())
        if (links.fieldByName(QStringLiteral("KeyLink"))->asInteger() == templateId)
            wanted.emplace_back(links.fieldByName(QStringLiteral("Trade"))->asInteger(),
                                links.fieldByName(QStringLiteral("Subtrade"))->asInteger());
    // A subtrade that the cost database no longer has is skipped.
    for (const auto &[trade, subtrade] : wanted)
        if (QTreeWidgetItem *node = FindTradeNode(TradesInEst, trade, subtrade))
            MoveToExcluded(node);
}

void TOPEntry::SpeedButton8Click()
{
    orv::Quietly([this] {
        Table templates(m_costDbFolder, QStringLiteral("ltrades.db"));
        SafeCloseScope closing(&templates);
        // The template's lsubs.db rows stay.
        if (pickTemplate(templates, QStringLiteral("Delete O&P Template"),
                         QStringLiteral("Select a Stored O&&P/Less Trades"), QStringLiteral("Template To Be Deleted")))
            AbortIfFailed(SafeDelete(&templates, kMsgId));
    });
}

void TOPEntry::HelpBtnClick()
{
    ShowHelpTopic(m_helpContext);
}

void TOPEntry::FormClose()
{
    hide();
    TradesInEst->clear();
    TradesExcluded->clear();
    postEditedFields();
    AbortIfFailed(SafePost(EstimateTable, kMsgId));
    if (m_trades) {
        if (IsInEditMode(m_trades.get()))
            AbortIfFailed(SafePost(m_trades.get(), kMsgId));
        AbortIfFailed(SafeClose(m_trades.get(), kMsgId));
        m_trades.reset();
    }
}

bool ShowOverheadProfitEntry(QWidget *owner, bool contents, std::function<void()> refillOwner)
{
    if (!SelectEstimateDatabase(false) || !DBRegistry)
        return false;
    TOPEntry form(owner, DBRegistry->GetDatabaseDir(), std::move(refillOwner));
    if (contents)
        form.UseContentsCaptions();
    orv::controls::ShowModal(form);
    return true;
}
