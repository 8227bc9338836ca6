/*
 * Reprices the line items of the open estimate from its cost database, showing progress and the
 * totals before and after. UpdateMode and ChangeSet must be set before the window is shown,
 * because showing it starts a timer whose first tick calls run(). That method visits the rows one
 * by one; repriceCurrentItem, decideUpdate and prompt all work on the row where the shared
 * RepairsTable then stands. A mark file in the claim folder covers the time between the first
 * write and the final totals, and OfferInterruptedRepricing looks for it later. finishRun closes
 * the tables after success and failure alike.
 */
#include "pricing/Gchangep.h"

#include "appcore/AppException.h"
#include "controls/ModalRunner.h"
#include "controls/VZStGrid.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/CostLookupMemo.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "foundation/Formatting.h"
#include "foundation/CommonData.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/ProductHooks.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "pricing/Dbpick.h"
#include "pricing/PricingCommon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <unordered_set>

namespace {

// Rows written per transaction: the run posts every line item once, and short batches
// keep other workstations waiting only briefly.
constexpr int kRowsPerBatch = 50;

double num(const orv::db::DataSet *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->asFloat();
}

int integer(const orv::db::DataSet *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->asInteger();
}

void setNum(orv::db::DataSet *t, const char *name, double value)
{
    t->fieldByName(QLatin1String(name))->setAsFloat(value);
}

// A quantity as "#.#" shows it: one decimal at most, no trailing ".0", no leading zero.
QString hashDotHash(double value)
{
    // Examples: 12.0 gives "12", 0.5 gives ".5" and -0.5 gives "-.5". The ".0" has to go first:
    // "0.0" becomes "0", whereas dropping its leading zero first would leave nothing after the
    // chop. A small negative value that rounds to "-0.0" ends as "-0" and is shown as "0".
    QString text = QString::number(RoundPlaces(value, 1), 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace

TGlobalChangeForm::TGlobalChangeForm(QWidget *parent) : QDialog(parent)
{
    // FormCreate writes into the grid and clears the prompt fields, so build has to run before it.
    build();
    m_helpContext = GetHelpTopic(IsContractorEdition() ? QStringLiteral("Global Change Proc Contractor")
                                                       : QStringLiteral("Global Change Proc KVW"));
    FormCreate();
}

TGlobalChangeForm::~TGlobalChangeForm() = default;

void TGlobalChangeForm::build()
{
    const bool contractor = IsContractorEdition();
    setObjectName(QStringLiteral("GlobalChangeForm"));
    setWindowTitle(contractor ? QStringLiteral("Global Update") : QStringLiteral("Global Change Progress"));
    auto *layout = new QVBoxLayout(this);
    SGRecap = new orv::controls::TMagicStringGrid(this);
    SGRecap->setObjectName(QStringLiteral("SGRecap"));
    SGRecap->SetColCount(4);
    SGRecap->SetRowCount(4);
    SGRecap->SetDefaultCellFormat({orv::controls::cfRight});
    SGRecap->setFixedSize(560, 4 * 24 + 4);
    layout->addWidget(SGRecap);
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setValue(0);
    layout->addWidget(PB);

    ORPanel = new QWidget(this);
    ORPanel->setObjectName(QStringLiteral("ORPanel"));
    auto *grid = new QGridLayout(ORPanel);
    // The fields are children of ORPanel, which is how clearPrompt finds them all without a list.
    // They are read-only because the prompt shows an item and does not edit it.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(ORPanel);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    EArea = edit("EArea");
    EQuant = edit("EQuant");
    Erep = edit("Erep");
    euom = edit("euom");
    ENotes = edit("ENotes");
    EUC = edit("EUC");
    ERCV = edit("ERCV");
    EDep = edit("EDep");
    edepp = edit("edepp");
    EACV = edit("EACV");
    grid->addWidget(new QLabel(QStringLiteral("Area Name:"), ORPanel), 0, 0);
    grid->addWidget(EArea, 0, 1, 1, 5);
    grid->addWidget(EQuant, 1, 0);
    grid->addWidget(euom, 1, 1);
    grid->addWidget(Erep, 1, 2, 1, 3);
    grid->addWidget(EUC, 1, 5);
    grid->addWidget(ENotes, 2, 0, 1, 6);
    LabelRCV = new QLabel(QStringLiteral("RCV:"), ORPanel);
    LabelDep = new QLabel(QStringLiteral("DEP:"), ORPanel);
    LabelPercent = new QLabel(QStringLiteral("%:"), ORPanel);
    LabelACV = new QLabel(QStringLiteral("ACV:"), ORPanel);
    LabelACV->setObjectName(QStringLiteral("LabelACV"));
    grid->addWidget(LabelRCV, 3, 0);
    grid->addWidget(ERCV, 3, 1);
    grid->addWidget(LabelDep, 3, 2);
    grid->addWidget(EDep, 3, 3);
    grid->addWidget(LabelPercent, 3, 4);
    grid->addWidget(edepp, 3, 5);
    grid->addWidget(LabelACV, 4, 0, 1, 2);
    grid->addWidget(EACV, 4, 2);
    Label6 = new QLabel(QStringLiteral("Update This Item?"), ORPanel);
    Label6->setObjectName(QStringLiteral("Label6"));
    BitBtn1 = new QPushButton(QStringLiteral("&Yes"), ORPanel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&No"), ORPanel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    grid->addWidget(Label6, 5, 0, 1, 3);
    grid->addWidget(BitBtn1, 5, 4);
    grid->addWidget(BitBtn2, 5, 5);
    layout->addWidget(ORPanel);
    // The contractor edition shows a single total, so the RCV and depreciation fields are hidden;
    // prompt still fills them.
    if (contractor) {
        for (QWidget *w : std::initializer_list<QWidget *>{ERCV, EDep, edepp, LabelRCV, LabelDep, LabelPercent})
            w->hide();
        LabelACV->setText(QStringLiteral("Estimate Line Item Total This Area:"));
        LabelACV->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    BitBtn3 = new QPushButton(QStringLiteral("&Done"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Done stays disabled until finishRun, so it cannot close the window during a run.
    BitBtn3->setEnabled(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BitBtn3);
    layout->addLayout(bottom);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The first tick comes a second after the window is shown. The timer repeats, so Timer1Timer
    // has to stop it.
    Timer1->setInterval(1000);
    Timer1->setSingleShot(false);

    connect(Timer1, &QTimer::timeout, this, &TGlobalChangeForm::Timer1Timer);
    // Yes and No only set a flag here; prompt adds its own connections to end its wait. Done
    // closes the dialog.
    connect(BitBtn1, &QPushButton::clicked, this, &TGlobalChangeForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TGlobalChangeForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);
}

// Gives RCV, depreciation and ACV in the order of the grid's columns 1 to 3. Depreciation is the
// sum of the recoverable and the nonrecoverable part. With no estimate open all three are zero.
std::array<double, 3> TGlobalChangeForm::estimateTotals() const
{
    if (!EstimateIsOpen())
        return {};
    return {num(EstimateTable, "RCV"), num(EstimateTable, "Recoverable") + num(EstimateTable, "Nonrecoverable"),
            num(EstimateTable, "ACV")};
}

void TGlobalChangeForm::writeRecapRow(int row, const std::array<double, 3> &values)
{
    // Column 0 holds the row captions, hence the shift by one: values[0] goes to column 1, and
    // 1234.5 is shown as "$ 1234.50".
    for (int col = 1; col <= 3; ++col)
        SGRecap->SetCell(col, row, QStringLiteral("$ ") + QString::number(values[size_t(col - 1)], 'f', 2));
}

void TGlobalChangeForm::FormCreate()
{
    // The starting totals must be taken now, since the run overwrites them in the estimate.
    m_start = estimateTotals();
    const bool contractor = IsContractorEdition();
    SGRecap->SetCell(0, 1, QStringLiteral("Starting Totals"));
    SGRecap->SetCell(0, 2, QStringLiteral("Ending Totals"));
    SGRecap->SetCell(0, 3, QStringLiteral("Difference"));
    SGRecap->SetCell(1, 0, contractor ? QStringLiteral("Estimate Totals") : QStringLiteral("RCV"));
    SGRecap->SetCell(2, 0, QStringLiteral("Depreciation"));
    SGRecap->SetCell(3, 0, QStringLiteral("ACV"));
    writeRecapRow(1, m_start);
    if (contractor) {
        // Depreciation and ACV get width 0 and are hidden as well. The two remaining columns take
        // 141 + 415 = 556 of the grid's 560 pixels.
        const int widths[] = {141, 415, 0, 0};
        for (int col = 0; col < 4; ++col) {
            SGRecap->SetColWidths(col, widths[col]);
            SGRecap->setColumnHidden(col, widths[col] == 0);
        }
    } else {
        // The caption column gets what three columns of 120 leave, less 6 pixels: 560 - 366 = 194.
        SGRecap->SetColWidths(0, SGRecap->width() - 366);
        for (int col = 1; col < 4; ++col)
            SGRecap->SetColWidths(col, 120);
    }
    clearPrompt();
}

void TGlobalChangeForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the window again neither restarts a run in progress nor repeats one that has ended.
    if (!m_running && !m_ended && !Timer1->isActive())
        Timer1->start();
}

void TGlobalChangeForm::closeEvent(QCloseEvent *event)
{
    // The run cannot be cancelled: the window stays until it has ended.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape comes in through reject and not through closeEvent, so the run has to be guarded here
// too.
void TGlobalChangeForm::reject()
{
    if (!m_running)
        QDialog::reject();
}

void TGlobalChangeForm::BitBtn1Click()
{
    // prompt reads this flag after its event loop has ended.
    m_yes = true;
}

void TGlobalChangeForm::BitBtn2Click()
{
    m_no = true;
}

void TGlobalChangeForm::Timer1Timer()
{
    // Stopped before anything else: run() processes events, and another tick could otherwise
    // arrive in the middle of it.
    Timer1->stop();
    if (m_running || m_ended)
        return;
    try {
        run();
    } catch (const std::exception &e) {
        // The tables are closed and m_running is cleared before the error is reported, so the
        // window can be closed afterwards. The repricing mark is not removed here, so an
        // interrupted run is still found later.
        finishRun();
        AppException(this, e);
    }
}

// The order matters: select the pair and load its tree, open the tables, collect the rows, write
// the mark, reprice, retotal, and only then remove the mark. An exception on the way leaves
// through Timer1Timer, which does the closing.
void TGlobalChangeForm::run()
{
    if (!EstimateIsOpen() || !DBRegistry || !RepairsTable)
        return;
    DBRegistry->Select(EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString(),
                       EstimateTable->fieldByName(QStringLiteral("GMTName"))->asString());
    if (!DBRegistry->Selected)
        return;
    // From here on the window refuses to close, and finishRun will count this as a run that has
    // ended.
    m_running = true;
    SelectEstimateDatabase(true);

    const QString claimFolder = EstimateTable->databaseName();
    // The global AreaTable holds the table before it is opened, so finishRun can delete it even
    // when a later step throws.
    auto *areas = new TAreaTable;
    AreaTable = areas;
    areas->setDatabaseName(claimFolder);
    areas->setTableName(QStringLiteral("Areas.db"));
    AbortIfFailed(SafeOpen(areas, 999));
    // The area ids are gathered once, so the test for each line item needs no search in the table.
    std::unordered_set<int> areaIds;
    for (areas->first(); !areas->eof(); areas->next())
        areaIds.insert(integer(areas, "UniqueTransaction"));

    // The table is closed before its folder and name are changed, then opened on the claim
    // folder's own file.
    AbortIfFailed(SafeClose(RepairsTable, 999));
    RepairsTable->setDatabaseName(claimFolder);
    RepairsTable->setTableName(QStringLiteral("Repairs.db"));
    AbortIfFailed(SafeOpen(RepairsTable, 999));
    // For an estimate with id 12 the filter reads "Estimate = 12". The count for the progress bar
    // is taken while it is on, so it covers this estimate's rows only.
    RepairsTable->setFilter(QStringLiteral("Estimate = %1").arg(integer(EstimateTable, "UniqueTransaction")));
    RepairsTable->setFiltered(true);
    PB->setMaximum(RepairsTable->recordCount());
    PB->setValue(0);
    RepairsTable->fieldByName(QStringLiteral("Quantity"))->setDisplayFormat(QStringLiteral("#.#"));

    const bool contents = !IsNotContentsEstimate();
    // Each catalogue item and crew is read from the database once for the whole run.
    const CostLookupMemo lookups;
    // The estimate's rows are visited through their bookmarks with the filter off: a post
    // on a filtered table reads its whole selection again.
    std::vector<orv::db::Bookmark> rows;
    rows.reserve(size_t(PB->maximum()));
    for (RepairsTable->first(); !RepairsTable->eof(); RepairsTable->next())
        rows.push_back(RepairsTable->bookmark());
    RepairsTable->setFiltered(false);
    // Rows are committed in batches and the totals follow only at the end: until then the
    // estimate carries a mark that its next opening finds (a kill leaves it half-repriced).
    const int estimateId = integer(EstimateTable, "UniqueTransaction");
    // The mode and the change set are stored with the mark so that a repeat can use the same
    // settings. It must be written before the first row is posted.
    MarkRepricing(claimFolder, estimateId, UpdateMode, ChangeSet);
    // An empty optional means that no batch is open, which is the case while a prompt waits.
    std::optional<orv::db::BulkWrite> batch;
    batch.emplace(*RepairsTable, kRowsPerBatch);
    int done = 0;
    for (const orv::db::Bookmark &row : rows) {
        RepairsTable->gotoBookmark(row);
        // In a contents estimate, items that are paid or have PrintTextSpec set are left alone. In
        // any estimate, an item whose area is not in the area table is left alone too.
        const bool skip = (contents && (RepairsTable->fieldByName(QStringLiteral("ItemPaid"))->asBoolean()
                                        || RepairsTable->fieldByName(QStringLiteral("PrintTextSpec"))->asBoolean()))
                          || !areaIds.count(integer(RepairsTable, "Area"));
        if (!skip) {
            const bool custom = IsCustomLineItem(RepairsTable);
            // This foresees whether decideUpdate may ask the user. A custom item without a
            // depreciation change is excluded, because repriceCurrentItem returns before asking
            // about it.
            const bool mayPrompt = UpdateMode == UpdatePromptOverridden && !(custom && !(ChangeSet & ChangeDepreciation));
            if (mayPrompt && !notOverridden())
                batch.reset(); // nobody waits on the table while the user decides
            repriceCurrentItem();
            // After a prompt the batch is gone, so that row was posted on its own and a new batch
            // starts for the rows that follow.
            if (batch)
                batch->rowDone();
            else
                batch.emplace(*RepairsTable, kRowsPerBatch);
        }
        PB->setValue(++done);
        // Lets the window repaint now and then: with 250 rows this happens after rows 100 and 200.
        // Closing is refused meanwhile through m_running.
        if (done % 100 == 0)
            QCoreApplication::processEvents();
    }
    // The last batch, which may hold fewer than 50 rows, has to be finished before the totals are
    // built from the items.
    batch.reset();
    PB->setValue(PB->maximum());

    // The estimate object is created or rebuilt from the repriced rows first, so that
    // RetotalEstimate does not work from the old ones.
    if (!CurrentEstimate)
        ReplaceCurrentEstimate(EstimateTable);
    else
        CurrentEstimate->Build(claimFolder);
    RetotalEstimate();
    // Removed only after the retotal, so a stop at any earlier point leaves the mark in place.
    ClearRepricingMark(claimFolder, estimateId);
    m_end = estimateTotals();
    writeRecapRow(2, m_end);
    // Ending minus starting: 1000 before and 950 after is shown as "$ -50.00".
    writeRecapRow(3, {m_end[0] - m_start[0], m_end[1] - m_start[1], m_end[2] - m_start[2]});
    finishRun();
}

// Works on the row where RepairsTable stands and posts it at most once. A custom item can only
// have its depreciation renewed; other items take their values from the matching node of the item
// tree. An item that is not to be updated may still get a new database depreciation.
void TGlobalChangeForm::repriceCurrentItem()
{
    orv::db::Table *items = RepairsTable;
    if (IsCustomLineItem(items)) {
        if (!(ChangeSet & ChangeDepreciation) || !decideUpdate())
            return;
        AbortIfFailed(SafeEdit(items, 999));
        // A custom item has no node to ask, so its own trade, subtrade and age decide the
        // depreciation, with 0 for the scope.
        const double dep = GetDepreciation(0, integer(items, "Trade"), integer(items, "SubTrade"), num(items, "Age"));
        setNum(items, "DepreciationPercent", dep);
        setNum(items, "DBDepreciationPercent", dep);
        TotalLineItem(items, true);
        SafePostOrAbort(items, 999);
        return;
    }
    const int scope = integer(items, "Scope");
    int treeIndex = integer(items, "LastTreeIndex");
    if (decideUpdate()) {
        AbortIfFailed(SafeEdit(items, 999));
        // When the tree has no such item its costs stay as they are, but the line is still
        // totalled and posted.
        if (const TDBRepair *node = FindDBRepair(integer(items, "Unique"), integer(items, "OrigUnique"), treeIndex)) {
            // Each value is read from the GMT once, however many changes want it.
            std::optional<double> material, equipment;
            auto setMaterial = [&] {
                if (!material)
                    material = node->GetMaterialCost(scope);
                // The database field and the field in use get the same value, which drops any cost
                // the user had entered.
                setNum(items, "DBUCMaterial", *material);
                setNum(items, "UCMaterial", *material);
            };
            auto setEquipment = [&] {
                if (!equipment)
                    equipment = node->GetEquipmentCost(scope);
                setNum(items, "DBUCEquipment", *equipment);
                setNum(items, "UCEquipment", *equipment);
            };
            bool laborSet = false;
            // ChangePrices and ChangeLabor can both be set and would both call this; the flag
            // makes the second call do nothing. Crew, hours and rate are stored with the labor
            // cost so that they stay in step.
            auto setLabor = [&] {
                if (laborSet)
                    return;
                laborSet = true;
                const QString crew = node->GetCrew(scope);
                setNum(items, "DBUCUMH", node->GetUMH(scope));
                items->fieldByName(QStringLiteral("DBCrew"))->setAsString(crew);
                setNum(items, "DBCrewRate", GetCrewRate(crew));
                const double labor = node->GetLaborCost(scope);
                setNum(items, "DBUCLabor", labor);
                setNum(items, "UCLabor", labor);
            };
            std::optional<int> trade, subtrade;
            // Both changes need the trade. They are the only places below that read these two
            // optionals, so neither is ever read while empty.
            if (ChangeSet & (ChangePrices | ChangeDepreciation)) {
                trade = node->GetTrade(scope);
                subtrade = node->GetSubtrade(scope);
            }
            if (ChangeSet & ChangePrices) {
                items->fieldByName(QStringLiteral("DBTrade"))->setAsInteger(*trade);
                items->fieldByName(QStringLiteral("Trade"))->setAsInteger(*trade);
                items->fieldByName(QStringLiteral("DBSubTrade"))->setAsInteger(*subtrade);
                items->fieldByName(QStringLiteral("SubTrade"))->setAsInteger(*subtrade);
                setEquipment();
                setMaterial();
                setLabor();
            }
            if (ChangeSet & ChangeDepreciation) {
                // The trade comes from the database, not from the item. With ChangeDepreciation
                // alone the item's own trade fields are not altered.
                const double dep = GetDepreciation(scope, *trade, *subtrade, num(items, "Age"));
                setNum(items, "DepreciationPercent", dep);
                setNum(items, "DBDepreciationPercent", dep);
            }
            if (ChangeSet & ChangeMaterial)
                setMaterial();
            if (ChangeSet & ChangeEquipment)
                setEquipment();
            if (ChangeSet & ChangeLabor)
                setLabor();
        }
        // The values follow in the same post.
        TotalLineItem(items, true);
        SafePostOrAbort(items, 999);
    } else if (ChangeSet & ChangeDepreciation) {
        // Not updated: the new database depreciation makes the item read as overridden.
        if (const TDBRepair *node = FindDBRepair(integer(items, "Unique"), integer(items, "OrigUnique"), treeIndex)) {
            // Only the database percentage is written. The percentage in use and the amounts stay,
            // so no new total is needed.
            AbortIfFailed(SafeEdit(items, 999));
            setNum(items, "DBDepreciationPercent",
                   GetDepreciation(scope, node->GetTrade(scope), node->GetSubtrade(scope), num(items, "Age")));
            SafePostOrAbort(items, 999);
        }
    }
}

// Looks only at what the run would change: with ChangeMaterial alone, an item whose labor cost was
// overridden still counts as not overridden. ChangePrices covers unit cost, trade, subtrade and
// depreciation together. With no change chosen the answer is true.
bool TGlobalChangeForm::notOverridden() const
{
    orv::db::Table *items = RepairsTable;
    bool result = true;
    if (ChangeSet & ChangePrices)
        result = result && !IsUnitCostOverridden(items) && !IsTradeOverridden(items)
                 && !IsTradeOrSubtradeOverridden(items) && !IsDepreciationOverridden(items);
    if (ChangeSet & ChangeDepreciation)
        result = result && !IsDepreciationOverridden(items);
    if (ChangeSet & ChangeMaterial)
        result = result && !IsMaterialCostOverridden(items);
    if (ChangeSet & ChangeEquipment)
        result = result && !IsEquipmentCostOverridden(items);
    if (ChangeSet & ChangeLabor)
        result = result && !IsLaborCostOverridden(items);
    return result;
}

bool TGlobalChangeForm::decideUpdate()
{
    orv::db::Table *items = RepairsTable;
    // A sum of practically zero means the item carries no database costs, so it is not updated
    // unless depreciation is the only change. The small tolerance stands in for an exact
    // comparison of floating-point values. ChangePrices together with ChangeDepreciation still
    // refuses such an item.
    const double databaseValues = num(items, "DBUCEquipment") + num(items, "DBUCLabor") + num(items, "DBUCMaterial")
                                  + num(items, "DBUCUMH");
    if (std::fabs(databaseValues) < 0.000001 && ChangeSet != ChangeDepreciation)
        return false;
    switch (UpdateMode) {
    case UpdateAll:
        return true;
    case UpdateNotOverridden:
        return notOverridden();
    case UpdatePromptOverridden:
        // The user is asked only when something was overridden; other items are updated without a
        // question.
        return notOverridden() || prompt();
    default:
        return false;
    }
}

// Shows the current item in the panel and waits in an event loop of its own until Yes or No is
// clicked. The caller has ended its write batch before this, so the wait holds up nobody else.
bool TGlobalChangeForm::prompt()
{
    orv::db::Table *items = RepairsTable;
    QPalette red = ORPanel->palette();
    red.setColor(QPalette::Window, Qt::red);
    ORPanel->setAutoFillBackground(true);
    ORPanel->setPalette(red);
    ORPanel->setEnabled(true);
    if (AreaTable)
        AreaTable->locate(QStringLiteral("UniqueTransaction"), {integer(items, "Area")});
    EArea->setText(AreaTable ? AreaTable->fieldByName(QStringLiteral("Description"))->asString() : QString());
    EQuant->setText(hashDotHash(num(items, "Quantity")));
    Erep->setText(items->fieldByName(QStringLiteral("Name"))->asString());
    euom->setText(items->fieldByName(QStringLiteral("UOM"))->asString());
    ENotes->setText(items->fieldByName(QStringLiteral("Notes"))->asString());
    EUC->setText(FloatToText(0, 2, num(items, "UCTotal")));
    ERCV->setText(FloatToText(0, 2, num(items, "RCV")));
    EDep->setText(FloatToText(0, 2, num(items, "Depreciation")));
    edepp->setText(FloatToText(0, 2, num(items, "DepreciationPercent")));
    EACV->setText(FloatToText(0, 2, num(items, "ACV")));
    // Takes off the grey that clearPrompt gave the fields.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->setPalette(QPalette());
    BitBtn1->setEnabled(true);
    BitBtn2->setEnabled(true);
    // An answer left over from the previous item would otherwise decide this one without a wait.
    m_yes = m_no = false;
    QFont plain = Label6->font();
    plain.setBold(false);
    Label6->setFont(plain);

    QEventLoop wait;
    QTimer blink;
    blink.setInterval(1000);
    bool bold = false;
    // The lambda refers to the local `bold`. That holds because `blink` is local too and is
    // destroyed with this call, so no tick can come later.
    connect(&blink, &QTimer::timeout, this, [this, &bold] {
        bold = !bold;
        QFont f = Label6->font();
        f.setBold(bold);
        Label6->setFont(f);
        Label6->setContentsMargins(bold ? 5 : 15, 0, 0, 0);
    });
    const auto quit = [&wait] { wait.quit(); };
    const QMetaObject::Connection yes = connect(BitBtn1, &QPushButton::clicked, &wait, quit);
    const QMetaObject::Connection no = connect(BitBtn2, &QPushButton::clicked, &wait, quit);
    blink.start();
    // A receiver of this signal may click a button right away. quit() has no effect on a loop that
    // is not yet running, so the flags are tested first; without that test exec() would wait for a
    // click that has already happened.
    emit Prompting();
    if (!m_yes && !m_no)
        wait.exec();
    disconnect(yes);
    disconnect(no);
    const bool answer = m_yes;
    clearPrompt();
    return answer;
}

void TGlobalChangeForm::clearPrompt()
{
    for (QLineEdit *e : ORPanel->findChildren<QLineEdit *>()) {
        e->clear();
        QPalette grey = e->palette();
        // The fields take the window's background and so look inactive between prompts. The
        // buttons are disabled as well, so no click can be made while nothing is asked.
        grey.setColor(QPalette::Base, palette().color(QPalette::Window));
        e->setPalette(grey);
    }
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    ORPanel->setAutoFillBackground(false);
    ORPanel->setPalette(QPalette());
    ORPanel->setEnabled(false);
}

// Called at the normal end of a run and after an exception, so it copes with tables that are
// missing. RepairsTable is shared and is only closed, with its filter removed for the next user;
// AreaTable was made by run() and is deleted.
void TGlobalChangeForm::finishRun()
{
    if (RepairsTable) {
        RepairsTable->setFiltered(false);
        RepairsTable->setFilter(QString());
        SafeClose(RepairsTable, 999);
    }
    if (AreaTable) {
        SafeClose(AreaTable, 999);
        // The global pointer is null before the object goes, so nothing can reach the deleted
        // table through it.
        delete std::exchange(AreaTable, nullptr);
    }
    // m_ended is set only if a run had really begun; it keeps showEvent from starting another.
    if (m_running) {
        m_running = false;
        m_ended = true;
    }
    BitBtn3->setEnabled(true);
}

namespace {

QString repricingMarkPath(const QString &claimFolder, int estimateId)
{
    // Each estimate has its own mark in the claim folder: id 12 gives "Reprice12.mrk".
    return QDir(claimFolder).filePath(QStringLiteral("Reprice%1.mrk").arg(estimateId));
}

} // namespace

void MarkRepricing(const QString &claimFolder, int estimateId, quint8 mode, int changeSet)
{
    // The content is two decimal numbers and a line end: mode 2 with change set 5 is written as "2
    // 5". RepricingMark relies on the single blank between them.
    orv::WriteFileReplacing(repricingMarkPath(claimFolder, estimateId),
                            QByteArray::number(mode) + ' ' + QByteArray::number(changeSet) + '\n', orv::kInstallationFile);
}

void ClearRepricingMark(const QString &claimFolder, int estimateId)
{
    // A mark that does not exist is no error; the remove then simply fails.
    QFile::remove(repricingMarkPath(claimFolder, estimateId));
}

// Nothing is returned when the file cannot be opened, which is the normal case of an estimate with
// no interrupted run. Otherwise the caller gets a usable mode and change set, whatever the file
// holds.
std::optional<std::pair<quint8, int>> RepricingMark(const QString &claimFolder, int estimateId)
{
    QFile file(repricingMarkPath(claimFolder, estimateId));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "2 5" with its line end is trimmed and split into two parts. An empty file gives one empty
    // part, so neither number is accepted and the fallback below applies.
    const QList<QByteArray> parts = file.readAll().trimmed().split(' ');
    bool modeOk = false, setOk = false;
    const int mode = parts.size() == 2 ? parts[0].toInt(&modeOk) : 0;
    const int changeSet = parts.size() == 2 ? parts[1].toInt(&setOk) : 0;
    // A mark whose settings cannot be read still marks the estimate: the run asks for all.
    if (!modeOk || !setOk || mode < 0 || mode > UpdatePromptOverridden)
        return std::pair<quint8, int>{UpdatePromptOverridden, ChangePrices | ChangeDepreciation};
    return std::pair<quint8, int>{quint8(mode), changeSet};
}

void OfferInterruptedRepricing()
{
    if (!EstimateIsOpen())
        return;
    const QString claimFolder = EstimateTable->databaseName();
    const int estimateId = integer(EstimateTable, "UniqueTransaction");
    const auto mark = RepricingMark(claimFolder, estimateId);
    if (!mark)
        return;
    if (orv::Messages().messageDlg(QStringLiteral("The last repricing of this estimate did not finish: some of its line "
                                                  "items are repriced and others are not.\r\rRun the repricing again now?"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo, 0)
        == orv::mrYes) {
        // Runs with the settings of the interrupted run. The new run writes the mark again and
        // removes it when it gets to its end.
        ShowGlobalChange(mark->first, mark->second);
        return;
    }
    // Not run again: the totals at least follow the line items as they stand; the mark
    // stays until a repricing finishes.
    ReplaceCurrentEstimate(EstimateTable);
    // Needs the estimate object just replaced, so that the totals come from the rows as they are
    // now.
    RetotalEstimate();
}

void ShowGlobalChange(quint8 mode, int changeSet)
{
    TGlobalChangeForm form;
    // Both settings must be in place before the form is shown, since showing it starts the timer
    // that begins the run. The call returns when the window is closed.
    form.UpdateMode = mode;
    form.ChangeSet = changeSet;
    orv::controls::ShowModal(form);
}
